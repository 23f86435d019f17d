// CSelectorItem: one row of the Selector. It names its item by identifier
// and finds it through the document each time; it knows its parent row, its
// level and the item's kind, and whether the item can expand, is expanded,
// is read-only and must have its drawing rebuilt.
#pragma once

#include "corestore/tree/NodeType.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>

class CQBX;
class CNode;

class CSelectorItem {
public:
    CSelectorItem(const CNode& node, CSelectorItem* pParent, bool bExpanded, CQBX* pQBX);
    CSelectorItem(const CSelectorItem&) = delete;
    CSelectorItem& operator=(const CSelectorItem&) = delete;

    CQBX* GetQBX() const { return m_pQBX; }
    const CQBXID& GetNodeID() const { return m_id; }
    // The item, or null when it is gone from the tree.
    CNode* GetNode() const;
    CSelectorItem* GetParent() const { return m_pParent; }
    int GetIndent() const { return m_nLevel; }
    NODETYPE GetNodeType() const { return static_cast<NODETYPE>(m_nodeType); }

    bool IsModified() const { return m_bModified; }
    void SetModified() { m_bModified = true; m_nDrawWidth = 0; }
    void ClearModified() { m_bModified = false; }
    bool IsExpandable() const { return m_bExpandable; }
    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool bExpanded) { m_bExpanded = bExpanded; SetModified(); }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; SetModified(); }
    // The parent's column information changes with a new child.
    void SetParentModified();

    int GetDrawWidth() const { return m_nDrawWidth; }
    void SetDrawWidth(int nWidth) { m_nDrawWidth = static_cast<std::int16_t>(nWidth); }

    // The row shows another item (its identifier changed).
    void UpdateNodeID(const CQBXID& id) { m_id = id; SetModified(); }
    // Where the row refers to the old identifier, the new one.
    void ReplaceID(const CQBXID& oldID, const CQBXID& newID);

private:
    CQBX* m_pQBX;
    CQBXID m_id;
    CSelectorItem* m_pParent;
    std::int16_t m_nLevel;
    std::int16_t m_nDrawWidth = 0;
    std::int16_t m_nodeType;
    bool m_bModified = true;
    bool m_bExpandable;
    bool m_bExpanded;
    bool m_bReadOnly;
};
