// CNodeMap, the document's index from identifier to item (items not
// owned), a hash table: it is asked for every item a file names, and no
// caller needs its order. CNodeConversionMap, the record of which copy was
// made from which source while items are copied, ordered by the
// identifiers' bytes (CQBXID::operator<), whose first source for a
// destination is the one that sorts first. Both are copied by value. They
// never raise; the thread that owns the model uses them.
#pragma once

#include "corestore/tree/QBXID.h"

#include <cstddef>
#include <map>
#include <unordered_map>

class CNode;

class CNodeMap {
public:
    // Asserts "!ID.IsNull()" for the null identifier and
    // "!pExistingNode || pExistingNode == pNode" when the identifier names
    // another item; sets the entry anyway.
    void SetAt(const CQBXID& id, CNode* pNode);
    // The entry of an identifier that names no item yet, made empty for the
    // item to come; null, and nothing changed, when it names one already.
    // The entry stays valid while the map grows.
    CNode** Claim(const CQBXID& id)
    {
        auto [it, bEntered] = m_Map.try_emplace(id, nullptr);
        return bEntered ? &it->second : nullptr;
    }
    CNode* Lookup(const CQBXID& id) const;
    void RemoveKey(const CQBXID& id) { m_Map.erase(id); }
    std::size_t GetCount() const { return m_Map.size(); }
    // Room for that many more entries without growing.
    void Reserve(std::size_t nMore) { m_Map.reserve(m_Map.size() + nMore); }
    using Map = std::unordered_map<CQBXID, CNode*, CQBXIDHash>;
    const Map& GetMap() const { return m_Map; }

private:
    Map m_Map;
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
