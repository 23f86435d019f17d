#include "corestore/tree/NodeMap.h"

#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "NodeMap";
}  // namespace

void CNodeMap::SetAt(const CQBXID& id, CNode* pNode)
{
    if (id.IsNull())
        _brassert_("!ID.IsNull()", kSource, __LINE__);
    auto [it, bEntered] = m_Map.try_emplace(id, pNode);
    if (!bEntered && it->second != pNode) {
        _brassert_("!pExistingNode || pExistingNode == pNode", kSource, __LINE__);
        it->second = pNode;
    }
}

CNode* CNodeMap::Lookup(const CQBXID& id) const
{
    auto it = m_Map.find(id);
    return it == m_Map.end() ? nullptr : it->second;
}

bool CNodeConversionMap::FindDestinationID(const CQBXID& source, CQBXID& destination) const
{
    auto it = m_Map.find(source);
    if (it == m_Map.end())
        return false;
    destination = it->second;
    return true;
}

bool CNodeConversionMap::FindSourceID(const CQBXID& destination, CQBXID& source) const
{
    for (const auto& [from, to] : m_Map) {
        if (to == destination) {
            source = from;
            return true;
        }
    }
    return false;
}
