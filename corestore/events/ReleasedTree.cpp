#include "corestore/events/ReleasedTree.h"

#include "corestore/Raise_p.h"
#include "corestore/tree/Node.h"

#include <utility>

namespace {
constexpr char kSource[] = "QBEvObj";
}  // namespace

bool CollectBelow(CNode& top, bool bEnterFiles, std::vector<CNode*>& below)
{
    below.clear();
    bool bFiles = false;
    auto push = [&](CNode* p) {
        for (int i = p->GetChildrenAllCount() - 1; i >= 0; --i) {
            CNode* pChild = p->GetNodeAll(i);
            corestore::RaiseUnless(pChild != nullptr, "NULL != pNode", kSource);
            below.push_back(pChild);
        }
    };
    push(&top);
    // The items lie all over memory: the one a few steps ahead is asked for early.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < below.size(); ++i) {
        if (i + kAhead < below.size())
            __builtin_prefetch(below[i + kAhead]);
        CNode* pItem = below[i];
        const bool bFile = pItem->IsFile() != nullptr;
        bFiles = bFiles || bFile;
        if (bEnterFiles || !bFile)
            push(pItem);
    }
    return bFiles;
}

QBX_IMPLEMENT_FIXED_ALLOC(CQBEvReleasedTree, kQBXPoolBlockSize)

CQBEvReleasedTree::SGathered CQBEvReleasedTree::Gather(CNode& top)
{
    SGathered gathered;
    gathered.bFiles = CollectBelow(top, true, gathered.items);
    // Counted as CalcTreeSize (false) counts: a data file below without its
    // items. Without one that is every item; with one the tree is counted.
    gathered.nTreeSize = static_cast<std::uint32_t>(gathered.bFiles ? top.CalcTreeSize(false)
                                                                     : 1 + static_cast<long>(gathered.items.size()));
    return gathered;
}

CQBEvReleasedTree::CQBEvReleasedTree(CNode& top) : CQBEvReleasedTree(top, Gather(top)) {}

CQBEvReleasedTree::CQBEvReleasedTree(CNode& top, SGathered&& gathered)
    : CQBEvTree(top.GetID(), gathered.nTreeSize),
      m_Items(std::move(gathered.items)),
      m_bFilesBelow(gathered.bFiles)
{
}
