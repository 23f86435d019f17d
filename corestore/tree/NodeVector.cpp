/*
 * Flattens subtrees into vectors, turns identifiers back into items and checks a group of items
 * for overlap. The vectors hold plain pointers, so their contents are good only while the items
 * live.
 */
#include "corestore/tree/NodeVector.h"

#include "corestore/tree/Node.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/ModelCounters_p.h"

#include <unordered_set>

namespace {
constexpr char kSource[] = "NodeVector";
}  // namespace

template <class T>
void CTemplNodeVector<T>::AddTree(T* pNode)
{
    this->push_back(pNode);
    int n = pNode->GetChildrenAllCount();
    for (int i = 0; i < n; ++i) {
        T* pChild = pNode->GetNodeAll(i);
        if (!pChild) {
            _brassert_("pNode", kSource, __LINE__);
            _brtrace_("Failed assing Node to Tree\n");
            continue;
        }
        // A leaf is appended directly, which spares a call and gives the same order; the recursion
        // is as deep as the tree.
        if (pChild->GetChildrenAllCount() == 0)
            this->push_back(pChild);
        else
            AddTree(pChild);
    }
}

// AddTree's body is visible only here, so these instantiations supply it to the other users of the
// header.
template class CTemplNodeVector<CNode>;
template class CTemplNodeVector<const CNode>;

void CNodeIDArray::FillList(CNodeIDList& out) const
{
    out.clear();
    out.insert(out.end(), begin(), end());
}

void CNodeIDArray::GetNodes(CQBX* pQBX, CNodeVector& out) const
{
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    out.clear();
    for (const CQBXID& id : *this) {
        CNode* pNode = pQBX->GetNodeByID(id, true, true);
        if (!pNode) {
            _brassert_("NULL != pNode", kSource, __LINE__);
            continue;
        }
        // Skipped identifiers leave no gap, so positions in the result can differ from those in
        // the array.
        out.push_back(pNode);
    }
}

long FindNestedItem(const CNodeVector& items)
{
    std::unordered_set<const CNode*> given, above;
    std::uint64_t steps = 0;
    long found = -1;
    for (std::size_t i = 0; i < items.size() && found < 0; ++i) {
        const CNode* pItem = items[i];
        // The first test catches a repeat, the second an item above an earlier one: with A1 below
        // A, the list A1, A answers 1 here, while A, A1 answers 1 in the climb below. Items must
        // not be null.
        if (given.count(pItem) || above.count(pItem)) {
            found = static_cast<long>(i);
            break;
        }
        // An ancestor marked already has its own ancestors marked, and none
        // of them was given, or an earlier item would have clashed.
        for (const CNode* p = pItem->GetParent(); p; p = p->GetParent()) {
            ++steps;
            if (given.count(p)) {
                found = static_cast<long>(i);
                break;
            }
            // Siblings share their climb: 1000 of them with 5 ancestors take 5 steps for the first
            // and one for each other, 1004 in all.
            if (!above.insert(p).second)
                break;
        }
        given.insert(pItem);
    }
    corestore::Count(corestore::GetModelCounters().m_nAncestorSteps, steps);
    return found;
}
