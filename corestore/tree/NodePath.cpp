/*
 * Holds a path as one identifier and edits, tests and streams it without keeping a pointer to the
 * item. The document is asked only in TruncateToValid, so a path can outlive its item until then.
 */
#include "corestore/tree/NodePath.h"

#include "corestore/tree/Node.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "platform/logbook/logbook.h"

#include <vector>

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
    // An empty path matches a null oldID and then takes newID, unlike ReplaceTargetNodeID, which
    // leaves an empty path alone.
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

void CNodePath::Save(CQBXStreamHelper& sh) const
{
    if (m_TargetID.IsNull()) {
        sh << std::int32_t {0};
        return;
    }
    sh << std::int32_t {1} << m_TargetID;
}

void CNodePath::Load(CQBXStreamHelper& sh)
{
    // Emptied before reading, so a read that raises leaves no old target behind.
    m_TargetID.SetNull();
    std::int32_t count = 0;
    sh >> count;
    if (count <= 0)
        return;
    // The count is widened before the multiplication, so a large one can't overflow 32 bits. A
    // count of 3 reads 48 bytes, and the target is bytes 32 to 47.
    std::vector<BYTE> chain = sh.ReadBlock(static_cast<std::uint64_t>(count) * 16, "nRead==nSize");
    m_TargetID = CQBXID(GUID::FromBytes(chain.data() + chain.size() - 16));
}
