// CNodePath: the remembered position of an item, held as the identifier of
// that item (its target); the empty path holds the null identifier. A value
// type, copied freely; the thread that owns the model uses it.
//
// Only the part that the model events read is here; the path is made from
// an item, stored and read back by the node classes, which come with them.
#pragma once

#include "corestore/QBXID.h"

class CNodePath {
public:
    // The empty path.
    CNodePath() = default;

    CQBXID GetTargetNodeID() const { return m_TargetID; }
    // 1 when the target is set, else 0.
    int GetLength() const { return m_TargetID.IsNull() ? 0 : 1; }
    bool IsValid() const { return !m_TargetID.IsNull(); }

    bool operator==(const CNodePath& other) const { return m_TargetID == other.m_TargetID; }
    bool operator!=(const CNodePath& other) const { return !(*this == other); }

private:
    CQBXID m_TargetID;
};
