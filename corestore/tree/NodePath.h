// CNodePath: the remembered position of an item, held as the identifier of
// that item (its target); the empty path holds the null identifier. It has
// no root part (older files stored the chain from the root down; readers
// take its last identifier). A value type, copied freely; it never raises.
// The thread that owns the model uses it.
//
// Stream record: int32 count (1 with a target, 0 empty), then count
// identifiers of 16 bytes; the reader takes the last.
#pragma once

#include "corestore/tree/QBXID.h"
#include "platform/wintypes/wintypes.h"

#include <string>

class CNode;
class CQBX;
class CQBXStreamHelper;

class CNodePath {
public:
    // The empty path.
    CNodePath() = default;
    // The item's identifier (empty for null).
    explicit CNodePath(const CNode* pNode);
    CNodePath(const CNodePath& other) = default;
    CNodePath& operator=(const CNodePath& other) = default;
    void Copy(const CNodePath& other) { *this = other; }

    // Target := the item's identifier; true when that is not null.
    bool CreateNodePath(const CNode* pNode);
    CQBXID GetTargetNodeID() const { return m_TargetID; }
    // Asserts "false"; the null identifier.
    CQBXID GetRootNodeID() const;
    // 1 when the target is set, else 0.
    int GetLength() const { return m_TargetID.IsNull() ? 0 : 1; }
    bool IsValid() const { return !m_TargetID.IsNull(); }
    bool IsLocal() const { return GetLength() < 3; }

    bool Equal(const CNodePath& other) const { return m_TargetID == other.m_TargetID; }
    bool operator==(const CNodePath& other) const { return Equal(other); }
    bool operator!=(const CNodePath& other) const { return !Equal(other); }

    // Target := new when it was old; true then.
    bool ReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // The path names that item (none for the null identifier).
    void SetTargetNodeID(const CQBXID& id) { m_TargetID = id; }
    // A path with a target takes the identifier (true); an empty one stays.
    bool ReplaceTargetNodeID(const CQBXID& id);
    // Asserts "false"; false.
    bool ReplaceRootNodeID(const CQBXID& id);
    // Empties the path; false.
    bool RemovePath();
    // Empties a path whose target the document does not hold; true then.
    bool TruncateToValid(CQBX* pQBX);
    // Empty, or the target's braced text.
    std::string ToString() const;

    void Save(CQBXStreamHelper& sh) const;
    // Empties the path, then reads it; a count of 0 or less leaves it empty.
    // A record shorter than its count raises through the helper.
    void Load(CQBXStreamHelper& sh);

private:
    CQBXID m_TargetID;
};

inline CQBXStreamHelper& operator<<(CQBXStreamHelper& sh, const CNodePath& path)
{
    path.Save(sh);
    return sh;
}
inline CQBXStreamHelper& operator>>(CQBXStreamHelper& sh, CNodePath& path)
{
    path.Load(sh);
    return sh;
}
