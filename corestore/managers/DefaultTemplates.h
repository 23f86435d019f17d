// CDefaultTemplates: for each of 14 item kinds, the template item that is the
// default for new items of that kind; save mode 0. Copied by value (the
// document hands out copies). The thread that owns the model uses it.
//
// Slots: 0 topic, 1 note, 2 HTML note, 3 calendar, 4 database, 5 plain-text
// e-mail, 6 HTML e-mail, 7 RTF e-mail, 8 form, 9 unused, 10 delivery, 11
// group delivery, 12 divider, 13 e-mail filter.
//
// "DEFAULTTEMPLATES", one per root item (after the manager header):
//   int32 count, then per record the identifier (16 bytes) and the int32
//   slot, in slot order. A slot above 13 is ignored; a slot already filled
//   keeps its item (the data file loaded first wins).
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/NodeType.h"

#include <array>

class CNode;

class CDefaultTemplates : public CElementPropertyManager {
public:
    static constexpr unsigned kSlots = 14;

    CDefaultTemplates() : CElementPropertyManager(SP_PARENT_FILE) {}

    std::string GetStreamName() const override { return "DEFAULTTEMPLATES"; }
    // The slot of the kind; kSlots for a kind without one.
    static unsigned GetSlot(NODETYPE type);
    bool CanTypeBeDefault(NODETYPE type) const { return GetSlot(type) < kSlots; }
    // The default template of the kind; the null identifier when none.
    CQBXID GetTemplateID(NODETYPE type) const;
    bool HasDefaultTemplate(NODETYPE type) const { return !GetTemplateID(type).IsNull(); }
    bool IsDefaultTemplate(const CQBXID& id) const { return HaveProperty(id); }
    // Raises "pNode != NULL" for no item.
    bool IsNodeDefaultTemplate(const CNode* pNode) const;
    // Makes the item the default of its kind (the one before stops being
    // it), or stops it being that; nothing for a kind without a slot. Each
    // change in a model event of ET_DEFAULT_TEMPLATE_CHANGED.
    void SetDefaultTemplate(CNode* pNode, bool bSet);

    bool HaveProperty(const CQBXID& id) const override;
    bool HoldsNoProperty() const override;
    // Empties every slot that holds the identifier.
    void RemoveProperty(const CQBXID& id) override;
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

private:
    void ReadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

    std::array<CQBXID, kSlots> m_Defaults {};
};
