#include "corestore/tree/NodeVector.h"

#include "corestore/tree/Node.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"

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
        if (pChild->GetChildrenAllCount() == 0)
            this->push_back(pChild);
        else
            AddTree(pChild);
    }
}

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
        out.push_back(pNode);
    }
}
