#include "corestore/managers/DeletionMgr.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"

#include <algorithm>

namespace {
constexpr char kSource[] = "DeletionMgr";

[[noreturn]] void RaiseDeletion(const char* condition, const char* message, int line)
{
    corestore::Raise(condition, message, kSource, line);
}
}  // namespace

void CDeletionMgr::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent", kSource, __LINE__);
        return;
    }
    if (pEvent->GetType() != CQBEvent::ET_NODE_INSERTED && pEvent->GetType() != CQBEvent::ET_NODE_REMOVED)
        return;
    auto* pObj = dynamic_cast<CQBEvNode*>(pEvent->GetObj());
    if (!pObj) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return;
    }
    for (CNode* pNode : pObj->GetAllNodes()) {
        if (!pNode || pNode->GetNodeType() != NT_RECYCLE)
            continue;
        auto* pRecycleBin = dynamic_cast<CRecycleBinNode*>(pNode);
        if (!pRecycleBin)
            RaiseDeletion("NULL != pRecycleBin", nullptr, __LINE__);
        if (pEvent->GetType() == CQBEvent::ET_NODE_INSERTED) {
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
    if (!m_pQBX)
        RaiseDeletion("NULL != pQBX", nullptr, __LINE__);
    CNode* pNode = m_pQBX->GetNodeByID(id, false, true);
    if (!pNode)
        return false;
    auto* pElement = dynamic_cast<CElement*>(pNode);
    bool bInBin = pElement && pElement->IsSelfOrDescendantOfRecycleBin();
    if (m_bDeleteToRecycleBin && !bNoRecycleBin && !bInBin)
        RaiseDeletion("bNoRecycleBin", "Moving items into the recycle bin is not available", __LINE__);
    return FullyDelete(id, bSave, action);
}

bool CDeletionMgr::DeleteNodes(CNodeVector* pNodes, bool bSave, bool bNoRecycleBin, Undo::UndoAction action)
{
    if (!pNodes)
        RaiseDeletion("NULL != pNodes", nullptr, __LINE__);
    for (auto it = pNodes->rbegin(); it != pNodes->rend(); ++it) {
        CNode* pNode = *it;
        if (!pNode)
            RaiseDeletion("NULL != pNode", nullptr, __LINE__);
        DeleteNode(pNode->GetID(), bSave, bNoRecycleBin, action);
    }
    return true;
}

bool CDeletionMgr::FullyDelete(CQBXID id, bool bSave, Undo::UndoAction action)
{
    if (!m_pQBX)
        RaiseDeletion("NULL != pQBX", nullptr, __LINE__);
    CNode* pNode = m_pQBX->GetNodeByID(id, false, true);
    if (!pNode)
        RaiseDeletion("NULL != pNode", nullptr, __LINE__);
    if (action != 0)
        RaiseDeletion("0 == action", "Deleting with an undo record is not available", __LINE__);
    if (const CFileNode* pFile = pNode->IsFile())
        m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), bSave, false, true);
    if (!m_pQBX->RemoveNode(id, true))
        return false;
    return DeleteNode(pNode, bSave, true);
}

bool CDeletionMgr::DeleteNode(CNode* pNode, bool bSave, bool bRecursive)
{
    if (!pNode)
        RaiseDeletion("NULL != pNode", nullptr, __LINE__);
    if (m_pQBX != pNode->GetQBX())
        RaiseDeletion("pQBX == pNode->GetQBX()", nullptr, __LINE__);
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
            if (!bOk)
                RaiseDeletion("bOk", nullptr, __LINE__);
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

bool CDeletionMgr::DeleteNodeRaw(CNode* pNode, bool bSave, bool bRecursive)
{
    if (!pNode)
        RaiseDeletion("NULL != pNode", nullptr, __LINE__);
    if (!m_pQBX)
        RaiseDeletion("NULL != pQBX", nullptr, __LINE__);
    bool bOk = m_pQBX->RemoveNode(pNode->GetID(), false);
    if (!bOk)
        RaiseDeletion("bOk", nullptr, __LINE__);
    bOk = DeleteNode(pNode, bSave, bRecursive);
    if (!bOk)
        RaiseDeletion("bOk", nullptr, __LINE__);
    return true;
}
