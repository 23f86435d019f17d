/*
 * Ties a row to its item: the constructor copies the identifier, kind and flags, and later lookups
 * go through the document. Levels count from the parent row, so a top row is 0 and its child 1. A
 * change of the row's own identifier marks it for rebuilding.
 */
#include "selector/SelectorItem.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"

namespace {

bool IsReadOnlyItem(const CNode& node)
{
    const auto* pElement = dynamic_cast<const CElement*>(&node);
    return pElement && pElement->IsReadOnly();
}

}  // namespace

CSelectorItem::CSelectorItem(const CNode& node, CSelectorItem* pParent, bool bExpanded, CQBX* pQBX)
    : m_pQBX(pQBX),
      m_id(node.GetID()),
      m_pParent(pParent),
      m_nLevel(static_cast<std::int16_t>(pParent ? pParent->m_nLevel + 1 : 0)),
      m_nodeType(static_cast<std::int16_t>(node.GetNodeType())),
      m_bExpandable(node.IsExpandable()),
      m_bExpanded(bExpanded),
      m_bReadOnly(IsReadOnlyItem(node))
{
}

CNode* CSelectorItem::GetNode() const
{
    // A row built without a document, like GetElementIcon's scratch row, has no item to find.
    return m_pQBX ? m_pQBX->GetNodeByID(m_id, true, true) : nullptr;
}

void CSelectorItem::SetParentModified()
{
    if (m_pParent)
        m_pParent->SetModified();
}

void CSelectorItem::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    if (m_id == oldID) {
        m_id = newID;
        SetModified();
    }
    for (CQBXID& id : m_hotSpots)
        if (id == oldID)
            id = newID;
}
