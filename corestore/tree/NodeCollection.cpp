/*
 * Keeps a node's children as an ordered list of plain pointers and carries out the changes to it.
 * Insert and RemoveItem take the full path: an event when the parent hangs in the document's tree,
 * the list change, the child's parent pointer, word to the ancestors, then the dirty mark on the
 * parent. Sort and the move between collections are built on that path, while the raw, loading,
 * RemoveAt and ReplaceItem routes leave parts of it out. Searches by pointer start from a place
 * hint stored in the node, which the changes here refresh. Removal never destroys a node; it only
 * detaches it.
 */
#include "corestore/tree/NodeCollection.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/tree/Element.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/tree/ModelCounters_p.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/SortData.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr char kSource[] = "NodeCollection";

// Inserting and removing pass false for the record flag, and replacing a child passes true. A
// collection without a parent has nothing to mark.
void MarkDirty(CNode* pParent, bool bRecordChanged)
{
    if (pParent)
        AsElement(pParent)->SetDirty(true, true, bRecordChanged);
}

// Asked once for all the ancestors that are told of the node.
InRecycleBin InRecycleBinOf(const CNode* pNode)
{
    if (!pNode)
        return InRecycleBin::Unknown;
    return AsElement(pNode)->IsInRecycleBin() ? InRecycleBin::Yes : InRecycleBin::No;
}
}  // namespace

CQBX* CNodeCollection::GetDocument() const
{
    return m_pParent ? m_pParent->GetQBX() : nullptr;
}

// The root itself counts as in the tree. A branch still being built outside it, or a document
// without a root, gives false, and then Insert and RemoveItem open no event.
bool CNodeCollection::ParentInTree(const CQBX* pQBX) const
{
    const CElement* pRoot = pQBX->GetRootElement();
    return pRoot && m_pParent && m_pParent->IsSelfOrDescendantOf(pRoot);
}

CNode* CNodeCollection::GetNode(long position) const
{
    corestore::RaiseUnless(position >= 0 && position < GetCount(),
                           "nIndex < GetCount() && nIndex>=0", "Invalid argument", kSource);
    return m_Nodes[static_cast<std::size_t>(position)];
}

void CNodeCollection::Place(const CNode* pNode, std::size_t position)
{
    // The hint field has 24 bits, so a position above 16777215 is stored as that value instead of
    // wrapping round to a small one.
    constexpr std::size_t kMost = (1u << 24) - 1;
    if (pNode)
        pNode->m_nPlaceHint = static_cast<std::uint32_t>(std::min(position, kMost));
}

long CNodeCollection::Locate(const CNode* pNode) const
{
    const std::size_t n = m_Nodes.size();
    if (n == 0 || !pNode)
        return -1;
    // From where the item stood when last placed or found, in runs that
    // double on each side: an item a few changes moved is found soon, and a
    // far one by plain scans.
    const std::size_t hint = std::min<std::size_t>(pNode->m_nPlaceHint, n - 1);
    std::size_t examined = 1;
    std::size_t found = m_Nodes[hint] == pNode ? hint : CChildList::kNone;
    std::size_t lo = hint;
    std::size_t hi = hint + 1;
    // The stretch from lo up to but not including hi has been examined and grows on both sides
    // until it covers the list. With 10 nodes, hint 5 and the node at 8: position 5, then 6, then
    // 4, then a run of two over 7 and 8 finds it, with 5 examined.
    for (std::size_t run = 1; found == CChildList::kNone && (lo > 0 || hi < n); run *= 2) {
        const std::size_t end = std::min(n, hi + run);
        found = m_Nodes.FindForward(pNode, hi, end);
        examined += (found == CChildList::kNone ? end : found + 1) - hi;
        if (found != CChildList::kNone)
            break;
        hi = end;
        const std::size_t begin = lo > run ? lo - run : 0;
        found = m_Nodes.FindBackward(pNode, begin, lo);
        examined += lo - (found == CChildList::kNone ? begin : found);
        lo = begin;
    }
    corestore::Count(corestore::GetModelCounters().m_nChildrenExamined, examined);
    if (found == CChildList::kNone)
        return -1;
    Place(pNode, found);
    // A change before this item moved its neighbours as far: siblings
    // walked or removed in order are then each found at their hint.
    if (found + 1 < n)
        Place(m_Nodes[found + 1], found + 1);
    if (found > 0)
        Place(m_Nodes[found - 1], found - 1);
    return static_cast<long>(found);
}

long CNodeCollection::FindIndex(const CNode* pNode, int start) const
{
    // A node stands at most once in the tree: where it is tells whether it
    // stands at or after the start.
    long position = Locate(pNode);
    // An absent node gives -1, which fails the test too, as the start is raised to at least 0. A
    // node at 2 sought from 3 also gives -1.
    return position >= std::max(start, 0) ? position : -1;
}

long CNodeCollection::Add(CNode* pNode)
{
    long position = GetCount();
    return Insert(position, pNode) ? position : -1;
}

bool CNodeCollection::Insert(long position, CNode* pNode)
{
    CQBX* pQBX = GetDocument();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
    corestore::RaiseUnless(position >= 0 && position <= GetCount(), "0 <= nIndex && nIndex <= GetCount()", kSource);
    // Position 0 belongs to the grid header when the parent has one, so a node asked to go first
    // lands at 1, behind it.
    if (position == 0) {
        auto* pElement = dynamic_cast<CElement*>(m_pParent);
        if (pElement && pElement->GetGridHeaderNode())
            position = 1;
    }
    {
        // The scope object is destroyed at the closing brace, so the list, the parent pointer and
        // the ancestors are up to date by then, and the dirty mark follows outside it.
        corestore::CEventScope event;
        if (ParentInTree(pQBX))
            event.Open(pQBX, CQBEvent::ET_NODE_INSERTED, std::make_unique<CQBEvNode>(pNode, pNode));
        m_Nodes.Insert(static_cast<std::size_t>(position), pNode);
        Place(pNode, static_cast<std::size_t>(position));
        AddNodePreprocessing(pNode);
    }
    // Children put in while a file is loading are no change by the user's side of the model, so
    // the parent stays unmarked.
    if (!pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING))
        MarkDirty(m_pParent, false);
    return true;
}

// Fills the list only: no parent pointer, event, ancestor call or dirty mark, so the caller
// answers for those. Null entries are accepted.
bool CNodeCollection::AddRaw(CNode* const* pNodes, int n)
{
    if (n < 1)
        return false;
    for (int i = 0; i < n; ++i) {
        Place(pNodes[i], m_Nodes.size());
        m_Nodes.PushBack(pNodes[i]);
    }
    return true;
}

// Sets the parent pointer as well, but raises no event, resets no ancestor sizes and marks nothing
// dirty. The node must not be null.
void CNodeCollection::AddLoaded(CNode* pNode)
{
    Place(pNode, m_Nodes.size());
    m_Nodes.PushBack(pNode);
    pNode->SetParent(m_pParent);
}

// Null entries are skipped, so the output can gain fewer identifiers than the collection has
// positions.
void CNodeCollection::AppendIDs(CNodeIDList& out) const
{
    m_Nodes.ForEach([&](CNode* pNode) {
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            return;
        }
        out.push_back(pNode->GetID());
    });
}

bool CNodeCollection::RemoveItem(long position)
{
    corestore::RaiseUnless(position < GetCount() && position >= 0, "nIndex < GetCount() && nIndex>=0", kSource);
    CQBX* pQBX = GetDocument();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    CNode* pNode = m_Nodes[static_cast<std::size_t>(position)];
    {
        corestore::CEventScope event;
        // The event carries the parent separately because the node's own parent pointer is null by
        // the time the block ends.
        if (ParentInTree(pQBX))
            event.Open(pQBX, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvNode>(pNode, pNode, m_pParent));
        // Asked while the node still has its parent; the ancestors are then told before the erase,
        // with the child still in the list.
        const InRecycleBin inBin = InRecycleBinOf(pNode);
        for (CNode* p = m_pParent; p; p = p->GetParent())
            p->OnBeforeChildRemoved(pNode, inBin);
        m_Nodes.Erase(static_cast<std::size_t>(position));
        RemoveNodePreprocessing(pNode);
    }
    MarkDirty(m_pParent, false);
    return true;
}

bool CNodeCollection::RemoveItem(const CNode* pNode)
{
    corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
    long position = Locate(pNode);
    if (position < 0)
        return false;
    return RemoveItem(position);
}

void CNodeCollection::RemoveAll()
{
    // Going from the end keeps the remaining positions valid, and each child gets its own event
    // and ancestor calls.
    for (long i = GetCount() - 1; i >= 0; --i)
        RemoveItem(i);
}

// Drops the list entry alone: the node keeps its parent pointer and nobody is told. A position out
// of range is ignored.
void CNodeCollection::RemoveAt(long position)
{
    if (position >= 0 && position < GetCount())
        m_Nodes.Erase(static_cast<std::size_t>(position));
}

CNode* CNodeCollection::ReplaceItem(long position, CNode* pNode)
{
    corestore::RaiseUnless(position < GetCount() && position >= 0, "nIndex < GetCount() && nIndex>=0", kSource);
    CNode* pOld = m_Nodes[static_cast<std::size_t>(position)];
    m_Nodes.Set(static_cast<std::size_t>(position), pNode);
    // The old node is detached before the new one is attached, so replacing a node by itself still
    // leaves its parent set. A null replacement leaves an empty slot.
    if (pOld)
        pOld->SetParent(nullptr);
    if (pNode) {
        Place(pNode, static_cast<std::size_t>(position));
        pNode->SetParent(m_pParent);
    }
    MarkDirty(m_pParent, true);
    return pOld;
}

// The checks assert and return false before anything has changed. The position counts the
// destination's children after the node has left: moving A to the end of A, B, C within one
// collection takes position 2, not 3.
bool CNodeCollection::MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position)
{
    CQBX* pQBX = node.GetQBX();
    if (!pQBX) {
        _brassert_("NULL != pQBX", kSource, __LINE__);
        return false;
    }
    auto* pSrcParent = dynamic_cast<CElement*>(node.GetParent());
    if (!pSrcParent) {
        _brassert_("pSrcParent", kSource, __LINE__);
        return false;
    }
    if (pSrcParent != m_pParent) {
        _brassert_("pSrcParent == GetParent()", kSource, __LINE__);
        return false;
    }
    long nIndex = FindIndex(&node);
    if (!(nIndex < GetCount() && nIndex >= 0)) {
        _brassert_("nIndex < GetCount() && nIndex>=0", kSource, __LINE__);
        return false;
    }
    {
        CQBEvent event(pQBX, CQBEvent::ET_NODE_MOVED_OUT, std::make_unique<CQBEvNode>(&node, &node), false, true);
        const InRecycleBin inBin = InRecycleBinOf(&node);
        for (CNode* p = m_pParent; p; p = p->GetParent())
            p->OnBeforeChildRemoved(&node, inBin);
        m_Nodes.Erase(static_cast<std::size_t>(nIndex));
        node.SetParent(nullptr);
    }
    pSrcParent->SetDirty(true, true, false);
    return destination.Insert(position, &node);
}

void CNodeCollection::Sort(const CSortData& sortData)
{
    // The sorted copy holds the nodes while the collection is emptied. They are then added back
    // one by one through Insert, so a sort sends removals and insertions and not a single reorder.
    CNodeVector nodes(*this);
    nodes.Sort(sortData);
    CQBX* pQBX = GetDocument();
    if (!pQBX && !m_Nodes.empty() && m_Nodes[0])
        pQBX = m_Nodes[0]->GetQBX();
    // The lock spans just the removal, and both ways out of it, normal and by exception, release
    // it.
    if (pQBX)
        pQBX->GetSaveLoadManager().LockRemoving();
    try {
        RemoveAll();
    } catch (...) {
        if (pQBX)
            pQBX->GetSaveLoadManager().UnlockRemoving();
        throw;
    }
    if (pQBX)
        pQBX->GetSaveLoadManager().UnlockRemoving();
    for (CNode* pNode : nodes) {
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            continue;
        }
        Add(pNode);
    }
}

unsigned CNodeCollection::GetMemSizeEstimate(bool bWithObject) const
{
    // Counts the slots reserved, not those filled: with 8-byte pointers, a capacity of 10 gives 80
    // even for three children.
    unsigned size = static_cast<unsigned>(m_Nodes.Capacity() * sizeof(CNode*));
    if (bWithObject)
        size += sizeof(*this);
    return size;
}

unsigned CNodeCollection::GetTreeDiskSizeEstimate(bool bFilesCounted) const
{
    // An empty collection still counts 4. Items of 100 and 50 beside a data file of 1000 give 154,
    // or 1154 with files counted; the file adds its own size on disk, and its subtree is not
    // walked.
    unsigned size = 4;
    m_Nodes.ForEach([&](CNode* pNode) {
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            return;
        }
        if (!pNode->IsFile())
            size += pNode->GetTreeDiskSizeEstimate(bFilesCounted);
        else if (bFilesCounted)
            size += pNode->GetSizeOnDisk();
    });
    return size;
}

unsigned CNodeCollection::GetTreeMemSizeEstimate(bool bWithObject, bool bFilesCounted) const
{
    unsigned size = GetMemSizeEstimate(bWithObject);
    m_Nodes.ForEach([&](CNode* pNode) {
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            return;
        }
        // Unlike the disk estimate, a counted data file is walked like any other child. The object
        // flag affects this collection alone; children are asked with true.
        if (!pNode->IsFile() || bFilesCounted)
            size += pNode->GetTreeMemSizeEstimate(true, bFilesCounted);
    });
    return size;
}

void CNodeCollection::AddNodePreprocessing(CNode* pNode)
{
    if (!m_pParent) {
        _brassert_("m_pParent", kSource, __LINE__);
        return;
    }
    // The parent must be set first, so that the recycle bin question and the ancestors' handlers
    // see the node in its new place.
    pNode->SetParent(m_pParent);
    const InRecycleBin inBin = InRecycleBinOf(pNode);
    for (CNode* p = m_pParent; p; p = p->GetParent())
        p->OnAfterChildAdded(pNode, inBin);
}

void CNodeCollection::RemoveNodePreprocessing(CNode* pNode)
{
    pNode->SetParent(nullptr);
}

// Begins the removal event for this one node without ending it, and RecursiveFireAfterNodeRemoved
// ends it through a second event object built from the same arguments. Neither walks the subtree,
// so descendants need calls of their own.
bool CNodeCollection::RecursiveFireBeforeNodeRemoved(CNode* pNode, CNode* pMainNode, CNode* pMainParent)
{
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    CQBX* pQBX = pNode->GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CQBEvent event(pQBX, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvNode>(pNode, pMainNode, pMainParent),
                   true, true);
    event.Begin();
    return true;
}

void CNodeCollection::RecursiveFireAfterNodeRemoved(CNode* pNode, CNode* pMainNode, CNode* pMainParent)
{
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    CQBX* pQBX = pNode->GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CQBEvent event(pQBX, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvNode>(pNode, pMainNode, pMainParent),
                   true, true);
    event.End();
}
