// CNodeMap, the document's index from identifier to item (items not
// owned), and CNodeConversionMap, the record of which copy was made from
// which source while items are copied. Both are ordered by the identifiers'
// bytes (CQBXID::operator<) and copied by value. They never raise; the
// thread that owns the model uses them.
#pragma once

#include "corestore/tree/QBXID.h"

#include <map>

class CNode;

class CNodeMap {
public:
    // Asserts "!ID.IsNull()" for the null identifier and
    // "!pExistingNode || pExistingNode == pNode" when the identifier names
    // another item; sets the entry anyway.
    void SetAt(const CQBXID& id, CNode* pNode);
    CNode* Lookup(const CQBXID& id) const;
    void RemoveKey(const CQBXID& id) { m_Map.erase(id); }
    std::size_t GetCount() const { return m_Map.size(); }
    const std::map<CQBXID, CNode*>& GetMap() const { return m_Map; }

private:
    std::map<CQBXID, CNode*> m_Map;
};

class CNodeConversionMap {
public:
    void SetAt(const CQBXID& source, const CQBXID& destination) { m_Map[source] = destination; }
    bool FindDestinationID(const CQBXID& source, CQBXID& destination) const;
    // The first source, in key order, mapped to the destination.
    bool FindSourceID(const CQBXID& destination, CQBXID& source) const;
    void RemoveKey(const CQBXID& source) { m_Map.erase(source); }
    void Clear() { m_Map.clear(); }
    std::size_t GetCount() const { return m_Map.size(); }

private:
    std::map<CQBXID, CQBXID> m_Map;
};
