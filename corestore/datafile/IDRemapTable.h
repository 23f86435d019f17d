// CIDRemapTable: identifiers a data file names items by, and the identifiers
// those items have in the document. Searched both ways: the reverse search
// comes once for every item whose content is read, so it is indexed too.
#pragma once

#include "corestore/tree/QBXID.h"

#include <map>
#include <set>
#include <utility>

class CIDRemapTable {
public:
    using Map = std::map<CQBXID, CQBXID>;

    void Set(const CQBXID& key, const CQBXID& value)
    {
        auto [it, bInserted] = m_Forward.try_emplace(key, value);
        if (!bInserted) {
            m_Backward.erase({it->second, key});
            it->second = value;
        }
        m_Backward.insert({value, key});
    }
    void Clear()
    {
        m_Forward.clear();
        m_Backward.clear();
    }

    const Map& Forward() const { return m_Forward; }
    bool empty() const { return m_Forward.empty(); }
    Map::const_iterator begin() const { return m_Forward.begin(); }
    Map::const_iterator end() const { return m_Forward.end(); }
    Map::const_iterator find(const CQBXID& key) const { return m_Forward.find(key); }

    // The first key (in key order) that maps to the value.
    bool FindKeyOf(const CQBXID& value, CQBXID& key) const
    {
        auto it = m_Backward.lower_bound({value, CQBXID()});
        if (it == m_Backward.end() || it->first != value)
            return false;
        key = it->second;
        return true;
    }

private:
    Map m_Forward;
    std::set<std::pair<CQBXID, CQBXID>> m_Backward;   // (value, key)
};
