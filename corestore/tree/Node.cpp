/*
 * Gives tree items their base behaviour: identity, the parent link, one own collection of
 * children, and copying, searching, comparing and size estimates over the tree below. Questions
 * about position climb the parent pointers, while searches and counts descend recursively through
 * GetNodeAll. Size estimates are cached with 0 meaning "not computed", so a change has to go
 * through ResetSizes, which clears the caches and raises an event when m_pQBX is set and no file
 * is loading or closing. Several methods here only raise or assert and leave the real work to
 * derived kinds.
 */
#include "corestore/tree/Node.h"

#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DefaultFilter.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/tree/Element.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"
#include "corestore/document/TempListHold_p.h"

#include <cmath>

namespace {
constexpr char kSource[] = "Node";
}  // namespace

CNode::CNode()
{
    CQBXID id;
    id.Create();
    Initialize(id);
}

CNode::CNode(const CQBXID& id)
{
    // A null identifier is replaced by a fresh one, so an item built here does not start with a
    // null identity.
    CQBXID use = id;
    if (use.IsNull())
        use.Create();
    Initialize(use);
}

// The copy gets its own new identifier and starts without parent and children; DuplicateTree adds
// the copied children afterwards.
CNode::CNode(const CNode& other) : CContentOwner()
{
    CQBXID id;
    id.Create();
    Initialize(id);
    // Has to follow Initialize, which clears the pointer. Since it is still null while Initialize
    // resets the sizes, no size event is raised for a half-built item.
    m_pQBX = other.m_pQBX;
}

void CNode::Initialize(const CQBXID& id)
{
    m_pQBX = nullptr;
    m_Children.SetParent(this);
    m_pParent = nullptr;
    m_ID = id;
    ResetSizes(true, false);
    // Clears bit 0 only; the other copy flags keep their values.
    m_nCopyFlags &= static_cast<std::uint8_t>(~1u);
}

CNode::~CNode() = default;

void CNode::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    // Comes before the quiet test, so a QN_VIEW_QUIET change still reaches SetFileNotIdle but
    // leaves the sizes alone and tells no ancestor.
    SetFileNotIdle();
    if (notification == QN_VIEW_QUIET)
        return;
    ResetSizes(true, false);
    // Each ancestor is told directly, with this item as the changed one, not the child on the
    // path. The base OnChildContentChanged therefore resets only its own item and need not climb
    // again.
    for (CNode* p = m_pParent; p; p = p->m_pParent)
        p->OnChildContentChanged(this, notification, pNtf);
}

CNode* CNode::Duplicate() const
{
    // A kind that is to be copied must override this; the base cannot know which class to build.
    corestore::Raise("false", nullptr, kSource, __LINE__);
}

// Copies this item first, records its identifier pair if a map is given, then copies the children
// of collection 0 recursively and adds them to the copy. The item must have m_pQBX set, because
// that creates the duplicate.
CNode* CNode::DuplicateTree(CNodeConversionMap* pMap, const CCopyingNodesOptions* pOptions) const
{
    CQBX* pQBX = m_pQBX;
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    corestore::CTempListHold hold;
    CNode* pResult = pQBX->CreateDuplicate(this, pOptions);
    corestore::RaiseUnless(pResult != nullptr, "NULL != pResult", kSource);
    if (pMap)
        AppendConversionMap(*pResult, *pMap);
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        const CNode* pChild = children.GetNode(i);
        corestore::RaiseUnless(pChild != nullptr, "NULL != pChild", kSource);
        // The block works for one copy only: the child is left out and its flag cleared, so the
        // next copy includes it again.
        if (pChild->GetBlockFromCopy1Time()) {
            pChild->SetBlockFromCopy1Time(false);
            continue;
        }
        CNode* pNewChild = pChild->DuplicateTree(pMap, pOptions);
        corestore::RaiseUnless(pNewChild != nullptr, "NULL != pNewChild", kSource);
        pResult->GetChildren(0).Add(pNewChild);
    }
    return pResult;
}

CNodeCollection& CNode::GetChildren(unsigned index)
{
    // This base has a single collection. Any other index asserts, and if the assertion returns,
    // the caller still gets m_Children.
    if (index != 0)
        _brassert_("0 == index", kSource, __LINE__);
    return m_Children;
}

const CNodeCollection& CNode::GetChildren(unsigned index) const
{
    // The cast selects the non-const overload; without it this method would call itself.
    return const_cast<CNode*>(this)->GetChildren(index);
}

int CNode::GetChildrenAllCount() const
{
    return static_cast<int>(m_Children.GetCount());
}

CNode* CNode::GetNodeAll(int position)
{
    return m_Children.GetNode(position);
}

const CNode* CNode::GetNodeAll(int position) const
{
    return const_cast<CNode*>(this)->GetNodeAll(position);
}

int CNode::FindIndex(const CNode* pNode, int start, unsigned collection) const
{
    if (start < 0)
        start = 0;
    // Collection 0 reads m_Children directly, whereas -1 asks GetChildren(0), which matters where
    // a kind answers that call with another collection.
    if (collection == 0)
        return static_cast<int>(m_Children.FindIndex(pNode, start));
    if (collection == static_cast<unsigned>(-1))
        return static_cast<int>(GetChildren(0).FindIndex(pNode, start));
    return static_cast<int>(GetChildren(collection).FindIndex(pNode, start));
}

void CNode::SetParent(CNode* pParent)
{
    // An item that is its own parent would make the parent walks in this class endless. Only the
    // pointer is stored; the parent's collection is not touched.
    if (pParent == this)
        _brassert_("this!=pParent", kSource, __LINE__);
    m_pParent = pParent;
}

bool CNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!pOther || pOther->GetNodeType() != GetNodeType())
        return false;
    // A shallow comparison is satisfied by equal types; the base has no data of its own to
    // compare.
    if (!bDeep)
        return true;
    int n = GetChildrenAllCount();
    if (n != pOther->GetChildrenAllCount())
        return false;
    // Children are compared by position, so the same children in another order count as different.
    // The count check above keeps index i valid on both sides.
    for (int i = 0; i < n; ++i) {
        const CNode* pOtherNode = pOther->GetNodeAll(i);
        corestore::RaiseUnless(pOtherNode != nullptr, "NULL != pOtherNode", kSource);
        const CNode* pChild = GetNodeAll(i);
        if (!pChild || !pChild->IsDataEqual(pOtherNode, true))
            return false;
    }
    return true;
}

// Walks like IsDataEqual but asks IsSimilarTo of the children. The base does not use bStrict
// itself; it only passes it down to overrides.
bool CNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!pOther || pOther->GetNodeType() != GetNodeType())
        return false;
    if (!bDeep)
        return true;
    int n = GetChildrenAllCount();
    if (n != pOther->GetChildrenAllCount())
        return false;
    for (int i = 0; i < n; ++i) {
        const CNode* pChildNode = GetNodeAll(i);
        corestore::RaiseUnless(pChildNode != nullptr, "NULL != pChildNode", kSource);
        const CNode* pOtherNode = pOther->GetNodeAll(i);
        corestore::RaiseUnless(pOtherNode != nullptr, "NULL != pOtherNode", kSource);
        if (!pChildNode->IsSimilarTo(pOtherNode, bDeep, bStrict))
            return false;
    }
    return true;
}

bool CNode::FillFrom(const CNode&, const CCopyingNodesOptions*)
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

bool CNode::AppendChildren(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    // A search folder shown by the default context limits the copy.
    const CQBFilter* pFilter = contexts::GetDefaultFolderFilter(m_pQBX);
    const CNodeCollection& children = source.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        const CNode* pChild = children.GetNode(i);
        corestore::RaiseUnless(pChild != nullptr, "NULL != pChild", kSource);
        // Only direct children of the source are tested here; one that passes is handed over for
        // copying as a whole tree.
        if (pFilter && !pFilter->IsInFilter(pChild->GetID()))
            continue;
        CNode* pNewChild = m_pQBX->CreateTreeDuplicate(*pChild, nullptr, pOptions);
        corestore::RaiseUnless(pNewChild != nullptr, "NULL != pNewChild", kSource);
        m_Children.Add(pNewChild);
    }
    return true;
}

bool CNode::IsChildCompatible(NODETYPE) const
{
    return false;
}

bool CNode::IsChildCompatibleForLoad(NODETYPE) const
{
    return false;
}

const char* CNode::CanAccept(NODETYPE type) const
{
    // The type must lie above NT_UNKNOWN and may equal NT_LASTTYPE; anything else raises instead
    // of being refused.
    corestore::RaiseUnless(NT_UNKNOWN < type && NT_LASTTYPE >= type,
                           "(NT_UNKNOWN < type ) && (NT_LASTTYPE >= type)", kSource);
    // Null means accepted; otherwise the result is the reason for the refusal. CanAcceptNode keeps
    // the same convention.
    return IsChildCompatible(type) ? nullptr : "Item type is incompatible";
}

const char* CNode::CanAcceptNode(const CNode* pNode) const
{
    if (!pNode)
        return "Item is null";
    if (const char* pReason = CanAccept(pNode->GetNodeType()))
        return pReason;
    // Asks whether this item lies inside pNode. With A > B > C, putting A into C is refused, since
    // C is below A and the parent chain would become a loop.
    if (IsSelfOrDescendantOf(pNode))
        return "Can't add item into itself";
    return nullptr;
}

const char* CNode::CanAcceptDataObject(COleDataObject*) const
{
    return nullptr;
}

CNode* CNode::AcceptNode(CNode*, InsertPos, unsigned long, COleDragInfo*)
{
    _brassert_("!\"CNode::AcceptNode\"", kSource, __LINE__);
    return nullptr;
}

CNode* CNode::AcceptNodeFrom(int, CNode*, unsigned long, COleDragInfo*)
{
    _brassert_("!\"CNode::AcceptNodeFrom\"", kSource, __LINE__);
    return nullptr;
}

CNode* CNode::ConvertOnCopyChild(CNodeVector&, bool)
{
    return nullptr;
}

CNode* CNode::InsertNode(int position, CNode* pNode, unsigned collection)
{
    CNodeCollection& NodeCollection = collection == 0 ? m_Children : GetChildren(collection);
    // A position equal to the count is allowed and appends, which is how AddNode works. With 3
    // children, 0 to 3 are valid and 4 raises.
    corestore::RaiseUnless(0 <= position && NodeCollection.GetCount() >= position,
                           "0 <= iChild && NodeCollection.GetCount() >= iChild", kSource);
    NodeCollection.Insert(position, pNode);
    return pNode;
}

CNode* CNode::MoveNode(int, CNode*)
{
    _brassert_("!\"CNode::MoveNode\"", kSource, __LINE__);
    return nullptr;
}

bool CNode::CanChangeProperty(ELEM_PROPERTY) const
{
    return false;
}

bool CNode::GetBoolProperty(ELEM_PROPERTY) const
{
    return false;
}

void CNode::SetBoolProperty(ELEM_PROPERTY, bool)
{
    // CanChangeProperty answers false for any property in this base, so a kind that allows a
    // change has to override both.
    corestore::Raise("false", nullptr, kSource, __LINE__);
}

bool CNode::CanBeMovedOut() const
{
    // The question climbs through the ancestors, where an override can refuse. Without a parent
    // the item cannot be moved out.
    return m_pParent ? m_pParent->CanDescendantNodeBeMovedOut(this) : false;
}

bool CNode::CanDescendantNodeBeMovedOut(const CNode* pDescendant) const
{
    // The item asked about must lie strictly below this one; passing this item itself raises.
    corestore::RaiseUnless(pDescendant && pDescendant->IsSelfOrDescendantOf(this) && pDescendant != this,
                           "pDescendant->IsSelfOrDescendantOf(this) && (pDescendant != this)", kSource);
    // Reaching the top without a refusal means yes.
    return m_pParent ? m_pParent->CanDescendantNodeBeMovedOut(pDescendant) : true;
}

long CNode::GetTreeDepth() const
{
    long deepest = 0;
    for (int i = GetChildrenAllCount() - 1; i >= 0; --i) {
        const CNode* pNode = GetNodeAll(i);
        corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
        long depth = pNode->GetTreeDepth();
        if (depth > deepest)
            deepest = depth;
    }
    // A leaf has depth 1; an item with a child and a grandchild below it has depth 3.
    return 1 + deepest;
}

void CNode::GetNodesAtLevel(long level, CNodeVector& out, ChildrenType type, int collection) const
{
    GetNodesAtLevelFrom(level, 0, out, type, collection);
}

// The depth argument is that of this item below the starting one, so its children lie at depth +
// 1. Level 1 yields the direct children of the start, and level 0 yields nothing because the start
// itself is not tested.
void CNode::GetNodesAtLevelFrom(long level, long depth, CNodeVector& out, ChildrenType type, int collection) const
{
    auto visit = [&](const CNode* pChild) {
        corestore::RaiseUnless(pChild != nullptr, "NULL != pNode", kSource);
        if (depth + 1 == level)
            out.push_back(const_cast<CNode*>(pChild));
        // The kind of collection is passed on and resolved anew at each item, so CT_DEFAULT can
        // mean a different index further down.
        pChild->GetNodesAtLevelFrom(level, depth + 1, out, type, collection);
    };
    auto collectionWalk = [&](unsigned index) {
        const CNodeCollection& c = index == 0 ? m_Children : GetChildren(index);
        for (long i = 0; i < c.GetCount(); ++i)
            visit(c.GetNode(i));
    };
    switch (type) {
    case CT_DEFAULT: collectionWalk(ChildrenCollectionIdxByDefault()); break;
    case CT_OWN: collectionWalk(0); break;
    case CT_ALL:
        for (int i = 0; i < GetChildrenAllCount(); ++i)
            visit(GetNodeAll(i));
        break;
    case CT_GIVEN:
        // The check runs at each item the walk reaches, so the given collection number has to
        // exist on all of them, not just on the start.
        if (!(static_cast<int>(GetNumOfChildrenCollections()) > collection))
            _brassert_("(int)GetNumOfChildrenCollections() > nChildrenIndex", kSource, __LINE__);
        collectionWalk(static_cast<unsigned>(collection));
        break;
    case CT_SYNC: collectionWalk(ChildrenCollectionForSync()); break;
    default: _brassert_("FALSE", kSource, __LINE__); break;
    }
}

bool CNode::CanBeRemoved(const CNode* pMainNode) const
{
    if (!IsRootNode())
        return true;
    // A root item is not removable. It may be asked about only for itself; meeting a root below
    // another item being removed raises.
    corestore::RaiseUnless(!pMainNode || pMainNode == this, "NULL == pMainNode", kSource);
    return false;
}

bool CNode::RemoveChild(CNode* pNode)
{
    return m_Children.RemoveItem(pNode);
}

bool CNode::MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position)
{
    return m_Children.MoveItemInsideSameFile(node, destination, position);
}

void CNode::RemoveChildren()
{
    // Runs from the last child to the first so that a removal does not shift the positions still
    // to be visited.
    for (int i = GetChildrenAllCount() - 1; i >= 0; --i)
        RemoveChild(GetNodeAll(i));
}

void CNode::OnAfterChildAdded(CNode*, InRecycleBin)
{
    // A new child changes the tree totals but not this item's own disk size, so that cache is
    // kept. Ancestors are not reset from here.
    ResetSizes(false, false);
}

void CNode::OnBeforeChildRemoved(CNode*, InRecycleBin)
{
    ResetSizes(false, false);
}

void CNode::OnChildContentChanged(CNode*, QBX_NOTIFICATION, QBXNtf*)
{
    ResetSizes(false, false);
}

bool CNode::CanMoveChildren() const
{
    _brassert_("!\"CNode::CanMoveChildren\"", kSource, __LINE__);
    return false;
}

unsigned CNode::GetTreeDiskSizeEstimate(bool bFilesCounted) const
{
    // The totals with and without files are cached separately. A total of 0 reads as not computed
    // and is worked out again on the next call.
    unsigned& cache = bFilesCounted ? m_nTreeDiskSizeFiles : m_nTreeDiskSize;
    if (cache == 0)
        cache = GetDiskSizeEstimate() + m_Children.GetTreeDiskSizeEstimate(bFilesCounted);
    return cache;
}

void CNode::SetFileNotIdle()
{
    // The base only passes the call up; it ends without effect at the top unless an override on
    // the way acts on it.
    if (m_pParent)
        m_pParent->SetFileNotIdle();
}

bool CNode::CopyNodeData(const CNode&, const CCopyingNodesOptions*)
{
    return true;
}

CNode* CNode::AddNode(CNode* pNode)
{
    return InsertNode(static_cast<int>(m_Children.GetCount()), pNode, 0);
}

int CNode::GetChildrenCount(unsigned collection) const
{
    return static_cast<int>(collection == 0 ? m_Children.GetCount() : GetChildren(collection).GetCount());
}

CNode* CNode::GetNode(int position, unsigned collection)
{
    return collection == 0 ? m_Children.GetNode(position) : GetChildren(collection).GetNode(position);
}

const CNode* CNode::GetNode(int position, unsigned collection) const
{
    return const_cast<CNode*>(this)->GetNode(position, collection);
}

long CNode::GetIndexOf(const CNode& node, unsigned collection) const
{
    return FindIndex(&node, 0, collection);
}

long CNode::GetIndexesOf(const CNode& node, unsigned& collection) const
{
    // The first collection that holds the item wins. When none does, the result is -1 and the
    // caller's collection variable stays unchanged.
    for (unsigned c = 0; c < GetNumOfChildrenCollections(); ++c) {
        int pos = FindIndex(&node, 0, c);
        if (pos >= 0) {
            collection = c;
            return pos;
        }
    }
    return -1;
}

CNode* CNode::GetLeftSibling()
{
    if (!m_pParent)
        return nullptr;
    // Looks in the parent's own collection 0 only; an item held in another collection asserts and
    // gets null.
    int iPos = m_pParent->FindIndex(this, 0, 0);
    if (iPos < 0) {
        _brassert_("iPos >= 0", kSource, __LINE__);
        return nullptr;
    }
    return iPos == 0 ? nullptr : m_pParent->GetNode(iPos - 1, 0);
}

CNode* CNode::GetRightSibling()
{
    if (!m_pParent)
        return nullptr;
    int iPos = m_pParent->FindIndex(this, 0, 0);
    if (iPos < 0) {
        _brassert_("iPos >= 0", kSource, __LINE__);
        return nullptr;
    }
    // With 3 children, the item at position 2 has no right sibling, since 2 + 1 reaches the count.
    return iPos + 1 >= m_pParent->GetChildrenCount(0) ? nullptr : m_pParent->GetNode(iPos + 1, 0);
}

// Searches depth first, the item before its children, and returns the first match.
CNode* CNode::GetNodeByID(const CQBXID& id)
{
    if (m_ID == id)
        return this;
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        if (CNode* pChild = GetNodeAll(i)) {
            if (CNode* pFound = pChild->GetNodeByID(id))
                return pFound;
        }
    }
    return nullptr;
}

const CNode* CNode::GetNodeByID(const CQBXID& id) const
{
    return const_cast<CNode*>(this)->GetNodeByID(id);
}

void CNode::GetNodes(NODETYPE type, CNodeVector& out, bool bSkipRecycleBin) const
{
    if (GetNodeType() == type)
        out.push_back(const_cast<CNode*>(this));
    // Comes after the type test, so a recycle bin can itself be collected while its contents are
    // skipped.
    if (bSkipRecycleBin && GetNodeType() == NT_RECYCLE)
        return;
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        const CNode* pNode = GetNodeAll(i);
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            continue;
        }
        pNode->GetNodes(type, out, bSkipRecycleBin);
    }
}

CNode* CNode::FindNodeByType(NODETYPE type, bool bSkipRecycleBin, bool bSkipSelf)
{
    if (!bSkipSelf && GetNodeType() == type)
        return this;
    if (bSkipRecycleBin && GetNodeType() == NT_RECYCLE)
        return nullptr;
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        CNode* pNode = GetNodeAll(i);
        corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
        // Passes false for bSkipSelf, so only the starting item is exempt from the type test.
        if (CNode* pFound = pNode->FindNodeByType(type, bSkipRecycleBin, false))
            return pFound;
    }
    return nullptr;
}

const CNode* CNode::FindNodeByType(NODETYPE type, bool bSkipRecycleBin, bool bSkipSelf) const
{
    return const_cast<CNode*>(this)->FindNodeByType(type, bSkipRecycleBin, bSkipSelf);
}

CNode* CNode::FindParentByType(NODETYPE type)
{
    for (CNode* p = m_pParent; p; p = p->m_pParent) {
        if (p->GetNodeType() == type)
            return p;
        // The root is tested before the walk stops, so it can be the result, but nothing above it
        // can. GetClosestFileNode has no such stop.
        if (p->IsRootNode())
            break;
    }
    return nullptr;
}

const CNode* CNode::FindParentByType(NODETYPE type) const
{
    return const_cast<CNode*>(this)->FindParentByType(type);
}

CNode* CNode::GetClosestFileNode(bool bIncludeSelf)
{
    for (CNode* p = bIncludeSelf ? this : m_pParent; p; p = p->m_pParent) {
        if (p->IsFile())
            return p;
    }
    return nullptr;
}

const CNode* CNode::GetClosestFileNode(bool bIncludeSelf) const
{
    return const_cast<CNode*>(this)->GetClosestFileNode(bIncludeSelf);
}

CFileNode* CNode::GetClosestFile(bool bIncludeSelf)
{
    CNode* p = GetClosestFileNode(bIncludeSelf);
    // IsFile returns a const pointer even for a non-const item, hence the cast.
    return p ? const_cast<CFileNode*>(p->IsFile()) : nullptr;
}

const CFileNode* CNode::GetClosestFile(bool bIncludeSelf) const
{
    const CNode* p = GetClosestFileNode(bIncludeSelf);
    return p ? p->IsFile() : nullptr;
}

const CNode* CNode::IsSelfOrDescendantOf(const CNode* pNode) const
{
    if (!pNode)
        return nullptr;
    if (pNode == this)
        return this;
    // Returns the ancestor or self that is a direct child of pNode, not pNode. With A > B > C,
    // asking C about A gives B; callers here use the result only as a yes or no.
    for (const CNode* p = this; p->m_pParent; p = p->m_pParent) {
        if (p->m_pParent == pNode)
            return p;
    }
    return nullptr;
}

bool CNode::IsSelfOrDescendantOrParentOf(const CNode& node) const
{
    return IsSelfOrDescendantOf(&node) || node.IsSelfOrDescendantOf(this);
}

bool CNode::CanBeRemovedRecursive(const CNode* pMainNode) const
{
    if (!CanBeRemoved(pMainNode))
        return false;
    // The item on which the removal began is passed down unchanged, so that each CanBeRemoved can
    // tell whether it is the main item or merely lies below it.
    const CNode* pAsk = pMainNode ? pMainNode : this;
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        const CNode* pNode = GetNodeAll(i);
        corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
        if (!pNode->CanBeRemovedRecursive(pAsk))
            return false;
    }
    return true;
}

long CNode::CalcTreeSize(bool bIncludeFiles) const
{
    long n = 1;
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        const CNode* pNode = GetNodeAll(i);
        if (!pNode)
            continue;
        // A file child that is not to be opened counts as one item. For an item holding a note and
        // a file with 5 leaf items, the result is 3 without files and 1 + 1 + 6 = 8 with them. The
        // starting item is not tested.
        if (pNode->IsFile() && !bIncludeFiles)
            ++n;
        else
            n += pNode->CalcTreeSize(bIncludeFiles);
    }
    return n;
}

void CNode::ClearChildren()
{
    if (!m_pQBX)
        return;
    // Works on a separate list of the children, because deleting them changes m_Children.
    CNodeVector nodes(m_Children);
    CDeletionMgr* pDeletionMgr = m_pQBX->GetDeletionMgr();
    corestore::RaiseUnless(pDeletionMgr != nullptr, "NULL != pDeletionMgr", "QBX");
    pDeletionMgr->DeleteNodes(&nodes, false, true, static_cast<Undo::UndoAction>(0));
}

void CNode::AppendConversionMap(const CNode& copy, CNodeConversionMap& map) const
{
    map.SetAt(m_ID, copy.m_ID);
    // DuplicateTree descends only into collection 0, so the children of collection 1 that the copy
    // already has are mapped here.
    if (GetNumOfChildrenCollections() <= 1 || copy.GetChildren(1).GetCount() == 0)
        return;
    const CNodeCollection& source = GetChildren(1);
    const CNodeCollection& destination = copy.GetChildren(1);
    // Pairs are formed by position, so unequal counts would tie identifiers to the wrong items;
    // then only the item's own pair stays in the map.
    if (destination.GetCount() != source.GetCount()) {
        _brassert_("NodeCopy.GetChildren(1).GetCount() == GetChildren(1).GetCount()", kSource, __LINE__);
        return;
    }
    for (long i = 0; i < source.GetCount(); ++i) {
        const CNode* pSourceChild = source.GetNode(i);
        const CNode* pDestinationChild = destination.GetNode(i);
        if (!pSourceChild) {
            _brassert_("pSourceChild", kSource, __LINE__);
            continue;
        }
        if (!pDestinationChild) {
            _brassert_("pDestinationChild", kSource, __LINE__);
            continue;
        }
        map.SetAt(pSourceChild->m_ID, pDestinationChild->m_ID);
    }
}

unsigned CNode::GetMemSizeEstimate(bool bWithObject) const
{
    return GetMemSizeEstimateV() + (bWithObject ? GetMemSizeEstimateItself() : 0);
}

unsigned CNode::GetDiskSizeEstimate() const
{
    // As with the tree totals, 0 means not computed; ResetSizes clears it only when bDiskToo is
    // set.
    if (m_nDiskSize == 0)
        m_nDiskSize = GetDiskSizeEstimateV();
    return m_nDiskSize;
}

unsigned CNode::GetTreeMemSizeEstimate(bool bWithObject, bool bFilesCounted) const
{
    // Asks for its own part with false and adds the object size separately, so it is counted once.
    // Children are counted with their objects whatever bWithObject says.
    return GetMemSizeEstimate(false) + m_Children.GetTreeMemSizeEstimate(true, bFilesCounted) +
           (bWithObject ? GetMemSizeEstimateItself() : 0);
}

unsigned CNode::GetRelativeSiblingSize(bool bFilesCounted, unsigned budget) const
{
    // A single child takes the whole budget, as does an item without a parent.
    if (!m_pParent || m_pParent->m_Children.GetCount() == 1)
        return budget;
    double parentSize = m_pParent->GetTreeDiskSizeEstimate(bFilesCounted);
    if (parentSize <= 0)
        return budget;
    // Computed in double, so size times budget does not overflow unsigned. With a parent total of
    // 1000, an own total of 250 and a budget of 80, the share is 20.
    double share = static_cast<double>(GetTreeDiskSizeEstimate(bFilesCounted)) * budget / parentSize;
    // Rounds half up, 20.5 to 21; the result is then capped at the budget.
    unsigned scaled = static_cast<unsigned>(std::floor(share + 0.5));
    return scaled < budget ? scaled : budget;
}

void CNode::ResetSizes(bool bDiskToo, bool bAncestorsToo)
{
    m_nTreeDiskSize = 0;
    m_nTreeDiskSizeFiles = 0;
    if (bDiskToo)
        m_nDiskSize = 0;
    // No event is raised while a file loads or closes, or before m_pQBX is set; the caches are
    // cleared in those cases too.
    if (m_pQBX && !m_pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING) &&
        !m_pQBX->IsProcessing(CQBEvent::ET_FILE_CLOSING)) {
        CQBEvent event(m_pQBX, CQBEvent::ET_SIZES_RESET, std::make_unique<CQBEvNode>(this), false, true);
    }
    // The flag bDiskToo travels along, so a full reset also drops the own disk size of each
    // ancestor.
    if (bAncestorsToo && m_pParent)
        m_pParent->ResetSizes(bDiskToo, true);
}

void CNode::ResetSizesDeep()
{
    // Own disk sizes are kept throughout the subtree; only the cached totals are dropped, each
    // item going through its own ResetSizes.
    ResetSizes(false, false);
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        if (CNode* pNode = GetNodeAll(i))
            pNode->ResetSizesDeep();
    }
}

bool CNode::CopyNodeDataWithNotify(const CNode& source)
{
    auto pProperty = std::make_unique<CQBEvNode>(this);
    pProperty->GetPropertyList().push_back(EP_ITEM_DATA);
    // Both event objects are created before the copying and live until the method returns, so they
    // enclose it. They are destroyed in reverse order, the ET_DATA_REPLACED one first.
    CQBEvent changed(m_pQBX, CQBEvent::ET_PROPERTY_CHANGED, std::move(pProperty), false, true);
    CQBEvent replaced(m_pQBX, CQBEvent::ET_DATA_REPLACED, std::make_unique<CQBEvNode>(this), false, true);
    return CopyNodeData(source, nullptr);
}
