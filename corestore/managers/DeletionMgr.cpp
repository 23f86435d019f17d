#include "corestore/managers/DeletionMgr.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/events/ReleasedTree.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/Raise_p.h"

#include <algorithm>
#include <optional>

namespace {
constexpr char kSource[] = "DeletionMgr";
}  // namespace

void CDeletionMgr::OnEventBegin(const CQBEvent* pEvent)
{
    CNode* pFile = m_pQBX ? m_pQBX->ReleasedBy(pEvent) : nullptr;
    if (!pFile)
        return;
    std::vector<CNode*> bins;
    for (CRecycleBinNode* pBin : m_RecycleBins) {
        if (pBin != pFile && pBin->IsSelfOrDescendantOf(pFile))
            bins.push_back(pBin);
    }
    KeepRecycleBins(bins, false);
}

void CDeletionMgr::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent", kSource, __LINE__);
        return;
    }
    if (pEvent->GetType() == CQBEvent::ET_FILE_LOADING) {
        // A data file's items loaded without an event each are announced by
        // the end of its loading.
        if (const std::vector<CNode*>* pItems = pEvent->ExtractEventSubtree())
            KeepRecycleBins(*pItems, true);
        return;
    }
    if (pEvent->GetType() != CQBEvent::ET_NODE_INSERTED && pEvent->GetType() != CQBEvent::ET_NODE_REMOVED)
        return;
    auto* pObj = dynamic_cast<CQBEvNode*>(pEvent->GetObj());
    if (!pObj) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return;
    }
    KeepRecycleBins(pObj->GetAllNodes(), pEvent->GetType() == CQBEvent::ET_NODE_INSERTED);
}

void CDeletionMgr::KeepRecycleBins(const std::vector<CNode*>& nodes, bool bInserted)
{
    for (CNode* pNode : nodes) {
        if (!pNode || pNode->GetNodeType() != NT_RECYCLE)
            continue;
        auto* pRecycleBin = dynamic_cast<CRecycleBinNode*>(pNode);
        corestore::RaiseUnless(pRecycleBin != nullptr, "NULL != pRecycleBin", kSource);
        if (bInserted) {
            // A bin a load inserted with its own event is met again at the
            // end of the load.
            if (std::find(m_RecycleBins.begin(), m_RecycleBins.end(), pRecycleBin) == m_RecycleBins.end())
                m_RecycleBins.push_back(pRecycleBin);
        } else {
            m_RecycleBins.erase(std::remove(m_RecycleBins.begin(), m_RecycleBins.end(), pRecycleBin),
                                m_RecycleBins.end());
            if (pRecycleBin->GetID() == m_ActiveRecycleBin)
                m_ActiveRecycleBin.SetNull();
        }
    }
}

std::string CDeletionMgr::GetNewRecycleBinCaption() const
{
    if (m_RecycleBins.empty())
        return "Recycle Bin";
    return "Recycle Bin " + std::to_string(m_RecycleBins.size());
}

bool CDeletionMgr::DeleteNode(CQBXID id, bool bSave, bool bNoRecycleBin, Undo::UndoAction action)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    CNode* pNode = m_pQBX->GetNodeByID(id, false, true);
    if (!pNode)
        return false;
    auto* pElement = dynamic_cast<CElement*>(pNode);
    bool bInBin = pElement && pElement->IsSelfOrDescendantOfRecycleBin();
    CUndoManager* pUndo = &m_pQBX->GetUndoManager();
    if (m_bDeleteToRecycleBin && !bNoRecycleBin && !bInBin) {
        CUndoBracket bracket(pUndo, Undo::UA_DELETE_TO_BIN, true);
        return MoveToRecycleBin(id);
    }
    CUndoBracket bracket(pUndo, action, true);
    return FullyDelete(id, bSave, action);
}

bool CDeletionMgr::DeleteNodes(CNodeVector* pNodes, bool bSave, bool bNoRecycleBin, Undo::UndoAction action)
{
    corestore::RaiseUnless(pNodes != nullptr, "NULL != pNodes", kSource);
    // One undo step for all of them.
    CUndoBracket bracket(m_pQBX ? &m_pQBX->GetUndoManager() : nullptr,
                         m_bDeleteToRecycleBin && !bNoRecycleBin ? Undo::UA_DELETE_TO_BIN : action, true);
    // Every item is tried; the answer tells whether all of them went.
    bool bAll = true;
    for (auto it = pNodes->rbegin(); it != pNodes->rend(); ++it) {
        CNode* pNode = *it;
        corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
        if (!DeleteNode(pNode->GetID(), bSave, bNoRecycleBin, action))
            bAll = false;
    }
    return bAll;
}

bool CDeletionMgr::MoveToRecycleBin(CQBXID id)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    CNode* pNode = m_pQBX->GetNodeByID(id, false, false);
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    CRecycleBinNode* pBin = GetActiveRecycleBin(true);
    // A bin that lies in the item (a topic holding it) cannot take it, and
    // the deletion would do nothing.
    if (pBin && pBin->IsSelfOrDescendantOf(pNode))
        pBin = ActivateRecycleBinOutside(pNode);
    if (!pBin || pBin->CanAcceptNode(pNode))
        return false;
    return pBin->AcceptNode(pNode, IP_HOT_SPOT, DROPEFFECT_MOVE, nullptr) != nullptr;
}

CRecycleBinNode* CDeletionMgr::GetActiveRecycleBin(bool bCreate)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    if (m_ActiveRecycleBin.IsNull() && bCreate) {
        CElement* pRoot = m_pQBX->GetRootElement();
        corestore::RaiseUnless(pRoot != nullptr, "NULL != pRoot", kSource);
        // The walk would visit every item of a file that has no bin yet.
        CNode* pFound = CRecycleBinNode::AnyExists() ? pRoot->FindNodeByType(NT_RECYCLE, false, false) : nullptr;
        auto* pFoundBin = dynamic_cast<CRecycleBinNode*>(pFound);
        corestore::RaiseUnless(pFoundBin != nullptr || pFound == nullptr, "(NULL != pRecycleBin) || (NULL == pRecycleNode)",
                               kSource);
        if (pFoundBin) {
            m_ActiveRecycleBin = pFoundBin->GetID();
        } else {
            MakeRecycleBin(pRoot);
        }
    }
    if (m_ActiveRecycleBin.IsNull())
        return nullptr;
    CNode* pRecycleBinNode = m_pQBX->GetNodeByID(m_ActiveRecycleBin, false, true);
    corestore::RaiseUnless(pRecycleBinNode != nullptr, "NULL != pRecycleBinNode", kSource);
    corestore::RaiseUnless(pRecycleBinNode->GetNodeType() == NT_RECYCLE, "NT_RECYCLE == pRecycleBinNode->GetNodeType()",
                           kSource);
    auto* pRecycleBin = dynamic_cast<CRecycleBinNode*>(pRecycleBinNode);
    corestore::RaiseUnless(pRecycleBin != nullptr, "NULL != pRecycleBin", kSource);
    return pRecycleBin;
}

CRecycleBinNode* CDeletionMgr::MakeRecycleBin(CElement* pRoot)
{
    if (m_pQBX->ReadOnlyAccess(pRoot->GetID()) || pRoot->CanAccept(NT_RECYCLE))
        return nullptr;
    CNode* pNewNode = m_pQBX->CreateNode(NT_RECYCLE, true);
    corestore::RaiseUnless(pNewNode != nullptr, "NULL != pNewRecycleNode", kSource);
    auto* pNewBin = dynamic_cast<CRecycleBinNode*>(pNewNode);
    corestore::RaiseUnless(pNewBin != nullptr, "NULL != pNewRecycleBin", kSource);
    pRoot->GetChildren(0).Insert(0, pNewBin);
    m_ActiveRecycleBin = pNewBin->GetID();
    // Named after it entered the tree, so that it counts itself.
    pNewBin->SetCaption(GetNewRecycleBinCaption());
    return pNewBin;
}

CRecycleBinNode* CDeletionMgr::ActivateRecycleBinOutside(const CNode* pNode)
{
    CElement* pRoot = m_pQBX->GetRootElement();
    corestore::RaiseUnless(pRoot != nullptr, "NULL != pRoot", kSource);
    for (CRecycleBinNode* pBin : m_RecycleBins) {
        // The list may still name a bin that left the tree inside an item
        // kept for undo.
        if (pBin->IsSelfOrDescendantOf(pRoot) && !pBin->CanAcceptNode(pNode)) {
            m_ActiveRecycleBin = pBin->GetID();
            return pBin;
        }
    }
    return MakeRecycleBin(pRoot);
}

void CDeletionMgr::SetActiveRecycleBin(CRecycleBinNode* pRecycleBin)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != m_pQBX", kSource);
    if (!pRecycleBin) {
        m_ActiveRecycleBin.SetNull();
        return;
    }
    corestore::RaiseUnless(pRecycleBin == m_pQBX->GetNodeByID(pRecycleBin->GetID(), false, true),
                           "pRecycleBin == m_pQBX->GetNodeByID(pRecycleBin->GetID())", kSource);
    m_ActiveRecycleBin = pRecycleBin->GetID();
}

bool CDeletionMgr::FullyDelete(CQBXID id, bool bSave, Undo::UndoAction action)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    CNode* pNode = m_pQBX->GetNodeByID(id, false, true);
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    if (const CFileNode* pFile = pNode->IsFile())
        m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), bSave, false, true);
    // With an action the undo manager records the item while it still
    // stands in its place, and keeps it for undo once it is out.
    CQBEvent undo(m_pQBX, CQBEvent::ET_UNDOABLE_OPERATION, std::make_unique<CQBEvUndo>(action, &id), true, true);
    if (action != Undo::UA_NONE) {
        if (auto* pElement = dynamic_cast<CElement*>(pNode))
            pElement->MakeSureLoadedDeep(false, -1);
        undo.Begin();
    }
    if (!m_pQBX->RemoveNode(id, true)) {
        if (action != Undo::UA_NONE)
            undo.End();
        return false;
    }
    if (action == Undo::UA_NONE)
        return DeleteNode(pNode, bSave, true);
    undo.End();
    return true;
}

bool CDeletionMgr::DeleteNode(CNode* pNode, bool bSave, bool bRecursive)
{
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    corestore::RaiseUnless(m_pQBX == pNode->GetQBX(), "pQBX == pNode->GetQBX()", kSource);
    if (const CFileNode* pFile = pNode->IsFile())
        m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), bSave, false, true);
    if (bRecursive) {
        for (int i = pNode->GetChildrenAllCount() - 1; i >= 0; --i) {
            CNode* pChild = pNode->GetNodeAll(i);
            if (!m_pQBX->IsProcessing(CQBEvent::ET_RELEASE_DOCUMENT)) {
                bool bOkRemove = pNode->RemoveChild(pChild);
                if (!bOkRemove)
                    _brassert_("bOkRemove", kSource, __LINE__);
            }
            bool bOk = DeleteNode(pChild, bSave, true);
            corestore::RaiseUnless(bOk, "bOk", kSource);
        }
    }
    {
        auto pObj = std::make_unique<CQBEvNode>(pNode);
        CQBEvNode* pPayload = pObj.get();
        CQBEvent event(m_pQBX, CQBEvent::ET_NODE_DELETED, std::move(pObj), false, true);
        m_pQBX->DeleteNodeObject(pNode);
        pPayload->SetNode(nullptr);
    }
    return true;
}

void CDeletionMgr::ReleaseChildren(CNode* pNode)
{
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    corestore::RaiseUnless(m_pQBX == pNode->GetQBX(), "pQBX == pNode->GetQBX()", kSource);
    // The items below, parents before children, as the release gathered
    // them when it is this one's; the data files below close first: they
    // let go of their own items, and the items are gathered again without
    // them. Most trees hold none.
    std::vector<CNode*> gathered;
    const std::vector<CNode*>* pBelow = nullptr;
    const CQBEvent* pReleasing = m_pQBX->FindOpen(CQBEvent::ET_TREE_RELEASING);
    auto* pTree = pReleasing ? dynamic_cast<const CQBEvReleasedTree*>(pReleasing->GetObj()) : nullptr;
    if (pTree && pTree->GetID() == pNode->GetID() && !pTree->HasDataFileBelow()) {
        pBelow = &pTree->GetItems();
    } else if (CollectBelow(*pNode, true, gathered)) {
        std::vector<CNode*> outer;
        CollectBelow(*pNode, false, outer);
        for (CNode* pItem : outer) {
            if (const CFileNode* pFile = pItem->IsFile())
                m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), false, false, true);
        }
        CollectBelow(*pNode, true, gathered);
    }
    const std::vector<CNode*>& below = pBelow ? *pBelow : gathered;
    if (auto* pElement = dynamic_cast<CElement*>(pNode))
        pElement->ForgetDescendants();
    for (unsigned c = 0; c < pNode->GetNumOfChildrenCollections(); ++c)
        pNode->GetChildren(c).ForgetAll();
    // Items and their index entries lie all over memory: the ones a few
    // steps ahead are asked for early.
    constexpr std::size_t kAhead = 8;
    // Tombstones swept in one pass over the index pay when the items are
    // a good part of it; a few items leave their entries one by one.
    std::optional<CNodeMap::CBulkRemoval> bulk;
    if (below.size() * 4 >= m_pQBX->m_NodeMap.GetCount())
        bulk.emplace(m_pQBX->m_NodeMap);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        CNode* pItem = *it;
        if (static_cast<std::size_t>(below.rend() - it) > 2 * kAhead) {
            // Its destruction reads the whole item, not its first line alone.
            const auto* pAhead = reinterpret_cast<const char*>(it[2 * kAhead]);
            for (std::size_t line = 0; line < sizeof(CElement); line += 64)
                __builtin_prefetch(pAhead + line);
            m_pQBX->m_NodeMap.Prefetch(it[kAhead]->GetID());
        }
        for (unsigned c = 0; c < pItem->GetNumOfChildrenCollections(); ++c)
            pItem->GetChildren(c).ForgetAll();
        if (!pItem->IsFile()) {
            m_pQBX->DeleteNodeObject(pItem);
            continue;
        }
        auto pObj = std::make_unique<CQBEvNode>(pItem);
        CQBEvNode* pPayload = pObj.get();
        CQBEvent event(m_pQBX, CQBEvent::ET_NODE_DELETED, std::move(pObj), false, true);
        m_pQBX->DeleteNodeObject(pItem);
        pPayload->SetNode(nullptr);
    }
}

bool CDeletionMgr::DeleteNodeRaw(CNode* pNode, bool bSave, bool bRecursive)
{
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    // Collections do not own their items: a recursive delete of an item
    // outside the tree needs its child lists as they are to find them.
    bool bOk = m_pQBX->RemoveNode(pNode->GetID(), bRecursive);
    corestore::RaiseUnless(bOk, "bOk", kSource);
    bOk = DeleteNode(pNode, bSave, bRecursive);
    corestore::RaiseUnless(bOk, "bOk", kSource);
    return true;
}
