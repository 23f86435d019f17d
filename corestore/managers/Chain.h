// CChain: a set of item identifiers, ordered by the identifiers' bytes, each
// held once: the base of the chains of links, the bookmarks and the static
// items of search folders. CChainIterator walks the tree in pre-order and
// stops at the chain's items. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/NodeIterator.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/QBXID.h"

#include <set>

class CChain {
public:
    using const_iterator = std::set<CQBXID>::const_iterator;

    CChain() = default;
    CChain(const CChain&) = default;
    CChain& operator=(const CChain&) = default;
    virtual ~CChain() = default;

    // False when already held.
    bool Add(const CQBXID& id) { return m_IDs.insert(id).second; }
    // False when not held.
    bool Remove(const CQBXID& id) { return m_IDs.erase(id) != 0; }
    bool Have(const CQBXID& id) const { return m_IDs.count(id) != 0; }
    unsigned GetCount() const { return static_cast<unsigned>(m_IDs.size()); }
    void Append(const CChain& other) { m_IDs.insert(other.m_IDs.begin(), other.m_IDs.end()); }
    void Clear() { m_IDs.clear(); }
    // When the old identifier is held, the new one takes its place.
    virtual bool ReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // Appends the identifiers in the chain's order; raises "NULL !=
    // pNodeIDList" for a null list. The number appended.
    int FillNodeIDList(CNodeIDList* pNodeIDList) const;
    const_iterator begin() const { return m_IDs.begin(); }
    const_iterator end() const { return m_IDs.end(); }
    // Raises with the failed expectation.
    static void Test();

private:
    std::set<CQBXID> m_IDs;
};

class CChainIterator : public CNodeIterator {
public:
    explicit CChainIterator(const CChain* pChain) : CNodeIterator(nullptr), m_pChain(pChain) {}
    using CNodeIterator::operator=;
    CChainIterator& operator=(const CChainIterator& other);
    // The next (previous) item of the tree that the chain holds; an item
    // that is the only one stays.
    CChainIterator& operator++() override;
    CChainIterator& operator--() override;

protected:
    const CChain* m_pChain;

private:
    template <class Step>
    void StepUntilHeld(Step step);
};
