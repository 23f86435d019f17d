#include "corestore/kinds/ShortcutNode.h"

#include "corestore/document/QBX.h"

CShortcutNode& CShortcutNode::operator=(const CShortcutNode& other)
{
    m_pTarget = other.m_pTarget;
    m_TargetID = other.m_TargetID;
    m_bTracked = other.m_bTracked;
    return *this;
}

void CShortcutNode::SetTarget(const CNode* pTarget)
{
    m_pTarget = const_cast<CNode*>(pTarget);
    m_TargetID = pTarget ? pTarget->GetID() : CQBXID();
    CQBX* pQBX = GetQBX();
    m_bTracked = pTarget && pQBX && pQBX->GetNodeByID(m_TargetID, false, true) == pTarget;
}

CNode* CShortcutNode::GetShortcut() const
{
    if (!m_pTarget)
        return nullptr;
    // The plain pointer outlives a deleted target: a target of the
    // shortcut's document counts only while its identifier still names it.
    CQBX* pQBX = GetQBX();
    if (m_bTracked && pQBX)
        return pQBX->GetNodeByID(m_TargetID, false, true) == m_pTarget ? m_pTarget : nullptr;
    return m_bTracked ? nullptr : m_pTarget;
}

bool CShortcutNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    SetTarget(&source);
    if (const auto* pElement = dynamic_cast<const CElement*>(&source))
        SetCaption(pElement->GetCaption());
    return true;
}
