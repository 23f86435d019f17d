// The per-document managers that mark items for a role by identifier: the
// templates (stream "TEMPLATES"), the rubber stamps ("STAMPS") and the reply
// notes (in memory only, while the document is open). Save mode 0: a mark is
// stored in the data file above the item.
//
// "TEMPLATES" and "STAMPS", one per root item (after the manager header):
//   int32 count, then count identifiers (16 bytes each), ascending
// Identifiers go through the data file's remapping both ways.
//
// The thread that owns the model uses them.
#pragma once

#include "corestore/events/QBEvent.h"
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/QBXID.h"

#include <set>

class CQBXStreamHelper;

// The shared body: an ordered set of identifiers, each addition and removal
// in a model event of the manager's type with the identifier as payload.
class CItemSetManager : public CElementPropertyManager {
public:
    using const_iterator = std::set<CQBXID>::const_iterator;

    CItemSetManager(const char* pStreamName, CQBEvent::Type added, CQBEvent::Type removed, bool bStored)
        : CElementPropertyManager(SP_PARENT_FILE), m_pStreamName(pStreamName), m_eAdded(added), m_eRemoved(removed),
          m_bStored(bStored)
    {
    }

    std::string GetStreamName() const override { return m_pStreamName; }
    bool HaveProperty(const CQBXID& id) const override { return m_IDs.count(id) != 0; }
    bool HoldsNoProperty() const override { return m_IDs.empty(); }
    // Takes the identifier out (nothing when it is not in).
    void RemoveProperty(const CQBXID& id) override { Remove(id); }
    unsigned GetSize() const { return static_cast<unsigned>(m_IDs.size()); }
    const_iterator begin() const { return m_IDs.begin(); }
    const_iterator end() const { return m_IDs.end(); }

    // Reads and writes the records of root n (a manager that is not
    // stored reads and writes nothing). Save answers whether it wrote;
    // with no record to write the stream goes.
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

protected:
    // False when the identifier is in already (no event).
    bool Add(const CQBXID& id);
    // False when it is not in (no event).
    bool Remove(const CQBXID& id);
    // The index-th identifier in ascending order; null past the end.
    CQBXID GetID(unsigned index) const;

private:
    void ReadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

    const char* m_pStreamName;
    CQBEvent::Type m_eAdded;
    CQBEvent::Type m_eRemoved;
    bool m_bStored;
    std::set<CQBXID> m_IDs;
};

class CTemplates : public CItemSetManager {
public:
    CTemplates() : CItemSetManager("TEMPLATES", CQBEvent::ET_TEMPLATE_ADDED, CQBEvent::ET_TEMPLATE_REMOVED, true) {}
    bool AddTemplate(const CQBXID& id) { return Add(id); }
    bool RemoveTemplate(const CQBXID& id) { return Remove(id); }
    bool IsTemplate(const CQBXID& id) const { return HaveProperty(id); }
    CQBXID GetTemplateID(unsigned index) const { return GetID(index); }
};
