/*
 * Works out every step from the parent pointers and positions in the tree as it stands, so the
 * cursor keeps just the current item and no stack. Forward, it goes down first, then right, then
 * up through GetRight; backward, it goes left and down to the end through GetLast, else up. For a
 * top T with children A (child A1) and B, ++ gives T, A, A1, B, T and -- the reverse.
 */
#include "corestore/tree/NodeIterator.h"

#include "corestore/tree/Node.h"
#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "NodeIterator";
}  // namespace

CNodeIterator& CNodeIterator::operator=(CNode* pNode)
{
    m_pCurrent = pNode;
    return *this;
}

CNodeIterator& CNodeIterator::operator=(const CNodeIterator& other)
{
    m_pCurrent = other.m_pCurrent;
    return *this;
}

CNodeIterator& CNodeIterator::operator++()
{
    if (m_pCurrent)
        m_pCurrent = GetNext(m_pCurrent);
    return *this;
}

CNodeIterator& CNodeIterator::operator--()
{
    if (m_pCurrent)
        m_pCurrent = GetPrevious(m_pCurrent);
    return *this;
}

CNodeIterator& CNodeIterator::operator+=(int n)
{
    if (m_pCurrent && n >= 0) {
        // The bound is inclusive: n = 2 runs for i = 0, 1 and 2, three steps. Each goes through
        // the virtual ++, so a derived cursor's own stepping applies.
        for (int i = 0; i <= n; ++i)
            ++*this;
    }
    return *this;
}

CNodeIterator& CNodeIterator::operator-=(int n)
{
    if (m_pCurrent && n >= 0) {
        for (int i = 0; i <= n; ++i)
            --*this;
    }
    return *this;
}

CNode* CNodeIterator::GetNext(CNode* pCurrent)
{
    if (!pCurrent) {
        _brassert_("pCurrent", kSource, __LINE__);
        return nullptr;
    }
    if (pCurrent->GetChildrenCount(0) > 0)
        return pCurrent->GetNode(0, 0);
    if (CNode* pRight = GetRight(pCurrent))
        return pRight;
    // Nothing lies to the right, so the walk wraps. A lone item without parent or children answers
    // itself.
    CNode* pTop = pCurrent;
    while (pTop->GetParent())
        pTop = pTop->GetParent();
    return pTop;
}

CNode* CNodeIterator::GetRight(CNode* pNode)
{
    if (!pNode || !pNode->GetParent())
        return nullptr;
    CNode* pParent = pNode->GetParent();
    int iPos = pParent->FindIndex(pNode, 0, 0);
    if (iPos < 0) {
        // The null reads to GetNext like the end of the tree, so it goes on at the top.
        _brassert_("iPos >= 0", kSource, __LINE__);
        return nullptr;
    }
    if (iPos + 1 < pParent->GetChildrenCount(0))
        return pParent->GetNode(iPos + 1, 0);
    return GetRight(pParent);
}

CNode* CNodeIterator::GetPrevious(CNode* pCurrent)
{
    if (!pCurrent)
        return nullptr;
    CNode* pParent = pCurrent->GetParent();
    if (!pParent) {
        int n = pCurrent->GetChildrenCount(0);
        // The top has no sibling to step back to, so it wraps to the deepest last item.
        return n == 0 ? pCurrent : GetLast(pCurrent->GetNode(n - 1, 0));
    }
    int iPos = pParent->FindIndex(pCurrent, 0, 0);
    if (iPos < 0) {
        _brassert_("iPos >= 0", kSource, __LINE__);
        return nullptr;
    }
    // In pre-order a parent comes directly before its first child.
    if (iPos == 0)
        return pParent;
    return GetLast(pParent->GetNode(iPos - 1, 0));
}

CNode* CNodeIterator::GetLast(CNode* pNode)
{
    while (pNode && pNode->GetChildrenCount(0) > 0)
        pNode = pNode->GetNode(pNode->GetChildrenCount(0) - 1, 0);
    return pNode;
}
