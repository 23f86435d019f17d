/*
 * Makes, changes and stores a path that consists of one identifier. The record is a 32-bit count,
 * 0 or 1 as written here, followed by that many 16-byte identifiers. Load also takes longer
 * records and keeps the last identifier as the target. No root is held, so the root functions only
 * log and give an empty result.
 */
#include "corestore/NodePath.h"

#include "corestore/ByteRecord_p.h"
#include "corestore/Node.h"
#include "corestore/QBX.h"
#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "NodePath";
}  // namespace

CNodePath::CNodePath(const CNode* pNode)
{
    CreateNodePath(pNode);
}

bool CNodePath::CreateNodePath(const CNode* pNode)
{
    m_TargetID = pNode ? pNode->GetID() : CQBXID();
    return !m_TargetID.IsNull();
}

CQBXID CNodePath::GetRootNodeID() const
{
    _brassert_("false", kSource, __LINE__);
    return CQBXID();
}

bool CNodePath::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    if (m_TargetID != oldID)
        return false;
    m_TargetID = newID;
    return true;
}

bool CNodePath::ReplaceTargetNodeID(const CQBXID& id)
{
    if (m_TargetID.IsNull())
        return false;
    m_TargetID = id;
    return true;
}

bool CNodePath::ReplaceRootNodeID(const CQBXID&)
{
    _brassert_("false", kSource, __LINE__);
    return false;
}

bool CNodePath::RemovePath()
{
    m_TargetID.SetNull();
    return false;
}

// True means that the path was cut: its item is no longer found in the document. An empty path, a
// null document and an item still present all give false.
bool CNodePath::TruncateToValid(CQBX* pQBX)
{
    if (m_TargetID.IsNull() || !pQBX)
        return false;
    if (pQBX->GetNodeByID(m_TargetID, false, true))
        return false;
    m_TargetID.SetNull();
    return true;
}

std::string CNodePath::ToString() const
{
    return m_TargetID.IsNull() ? std::string() : m_TargetID.GetIDString();
}

void CNodePath::Save(std::vector<BYTE>& out) const
{
    corestore::CByteWriter w(out);
    if (m_TargetID.IsNull()) {
        w.I32(0);
        return;
    }
    w.I32(1);
    w.Guid(m_TargetID.GetGuid());
}

bool CNodePath::Load(const std::vector<BYTE>& in, std::size_t& offset)
{
    corestore::CByteReader r(in, offset);
    // A count of 0 or less loads as the empty path. On failure neither the target nor the caller's
    // offset changes.
    std::int32_t count = r.I32();
    if (r.Failed())
        return false;
    CQBXID target;
    if (count > 0) {
        // Checked before the loop, and by division so that a large count cannot overflow: with 32
        // bytes left, 32 / 16 = 2 refuses a count of 3.
        if (r.Remaining() / 16 < static_cast<std::size_t>(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            target = CQBXID(r.Guid());
    }
    m_TargetID = target;
    // The caller's next record starts here: an offset of 0 becomes 20 after one identifier, 4
    // after none.
    offset = r.GetPos();
    return true;
}
