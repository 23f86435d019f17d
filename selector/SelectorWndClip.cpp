// The Selector's clipboard commands for whole items: copy and cut of the
// selected rows through the document's clipboard manager, paste of what the
// clipboard offers under the target row, and the insertion of pasted items
// through the host in one undo step.
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/oledata.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/dMessage.h"

#include <algorithm>

namespace {

bool IsIdle(const CQBX* pQBX)
{
    return pQBX && (pQBX->GetState().GetWord() & 0x7) == 0;
}

bool IsFileContainer(const CSelectorItem* pRow)
{
    return pRow && (pRow->GetNodeType() == NT_FOLDER_LINK || pRow->GetNodeType() == NT_FILE_MANAGER);
}

bool RowReadOnly(const CSelectorItem* pRow)
{
    const auto* pElement = pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
    return pElement && pElement->GetReadOnly() != nullptr;
}

// The formats a paste can make items of, best first.
bool ClipboardOffersItems(CClipboardManager& clipboard)
{
    using F = CClipboardManager;
    for (F::FormatIndex index : {F::CF_QBX_ELEMENT, F::CF_QBX_RTF, F::CF_QBX_EMBEDDED_OBJECT, F::CF_QBX_LINK_SOURCE,
                                 F::CF_QBX_FILE_CONTENTS, F::CF_QBX_URL, F::CF_QBX_HTML, F::CF_QBX_MULTIPLE})
        if (IsClipboardFormatAvailable(clipboard.GetFormat(index)))
            return true;
    for (UINT cf : {UINT(CF_TEXT), UINT(CF_DIB), UINT(CF_HDROP)})
        if (IsClipboardFormatAvailable(cf))
            return true;
    return false;
}

}  // namespace

int CSelectorWnd::GetPasteTargetRow() const
{
    const int nRef = GetSelectedCount() > 1 ? GetCurrentIndex() : GetLastSelectedIndex();
    const CSelectorItem* pRef = GetItem(nRef);
    if (!pRef)
        return -1;
    if (GetSelectedCount() == 1 && pRef->IsExpanded())
        return nRef;
    return GetIndexOf(pRef->GetParent());
}

bool CSelectorWnd::CanCopyCut(bool bCut) const
{
    if (m_lockExternalEvents != 0 || !m_pQBX || !m_pDoc)
        return false;
    if (!IsIdle(m_pQBX))
        return !bCut;
    if (GetSelectedCount() == 0)
        return false;
    if (!bCut)
        return true;
    if (GetCurrentIndex() == 0)
        return false;
    CNodeIDArray ids;
    GetSelectedIDs(ids);
    for (const CQBXID& id : ids) {
        const auto* pElement = dynamic_cast<const CElement*>(m_pQBX->GetNodeByID(id, true, true));
        if (pElement && pElement->LockedFromDelete())
            return false;
    }
    return true;
}

void CSelectorWnd::OnCopyCut(bool bCut)
{
    const int nCurrent = GetCurrentIndex();
    const CSelectorItem* pRow = GetItem(nCurrent);
    if (!pRow || !pRow->GetParent() || !m_pQBX)
        return;
    CNode* pCurrentNode = pRow->GetNode();
    if (!pCurrentNode)
        return;
    const CSelectorItem* pParentRow = pRow->GetParent();
    const bool bFileContainer = IsFileContainer(pParentRow);
    if (bCut && RowReadOnly(pParentRow))
        return;
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    if (!clipboard.ConfirmCopyCut())
        return;
    ExitEditMode(false);
    CNodeIDArray ids;
    GetSelectedIDs(ids);
    CNodeVector nodes;
    for (const CQBXID& id : ids) {
        CNode* pNode = m_pQBX->GetNodeByID(id, true, true);
        auto* pElement = dynamic_cast<CElement*>(pNode);
        if (!pNode)
            continue;
        if (pElement && !pElement->MakeSureLoadedDeep(false, -1))
            return;
        nodes.push_back(pNode);
    }
    if (nodes.empty())
        return;
    CNode* pFormerParent = pCurrentNode->GetParent();
    const bool bDelete = bCut && !bFileContainer;
    if (pFormerParent && pFormerParent->IsConvertOnCopyChild()) {
        // The parent's children travel as one converted item.
        CNode* pConverted = pFormerParent->ConvertOnCopyChild(nodes, false);
        if (!pConverted)
            return;
        const bool bCopied = clipboard.Copy(pConverted, bCut);
        m_pQBX->DiscardNewNode(pConverted);
        if (!bCopied)
            return;
    } else if (!(nodes.size() > 1 ? clipboard.Copy(nodes, true, bCut) : clipboard.Copy(nodes.front(), bCut))) {
        return;
    }
    if (bDelete) {
        LockRedraw();
        m_pQBX->DeleteNodes(&nodes, false, true, Undo::UA_CUT, true);
        UnlockRedraw();
    }
    clipboard.SetLastCLIPFORMAT(0);
    if (bCut)
        SaveNode(pFormerParent);
}

bool CSelectorWnd::CanPaste(UINT nCommand) const
{
    if (m_lockExternalEvents != 0 || !m_pQBX || !m_pDoc || !IsIdle(m_pQBX) || GetSelectedCount() == 0)
        return false;
    const CSelectorItem* pTarget = GetItem(GetPasteTargetRow());
    if (!pTarget || RowReadOnly(pTarget))
        return false;
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    if (IsFileContainer(pTarget))
        return nCommand == kCmdPaste && (IsClipboardFormatAvailable(CF_HDROP) ||
                                         IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_FILE_CONTENTS)));
    if (nCommand == kCmdPastePlainText)
        return IsClipboardFormatAvailable(CF_TEXT) != 0;
    return ClipboardOffersItems(clipboard);
}

int CSelectorWnd::Paste(UINT nCommand, CNode* pParent, int nIndex, CLIPFORMAT cf, bool bAsAttachments, COleDataObject* pData)
{
    if (!m_pDoc || !m_pQBX || GetSelectedCount() == 0)
        return 0;
    bool bPlainText = nCommand == kCmdPastePlainText;
    if (nCommand == kCmdTransport)
        bPlainText = m_pQBX->GetOptions() && m_pQBX->GetOptions()->GetFlag("ShooterGroup", "ShooterPasteAsPlainText");
    const CSelectorItem* pTarget = GetItem(GetPasteTargetRow());
    if (!pTarget || RowReadOnly(pTarget))
        return 0;
    CNode* pTargetNode = pTarget->GetNode();
    if (!pTargetNode)
        return 0;
    ExitEditMode(false);
    const bool bTransport = nCommand == kCmdTransport;
    const Undo::UndoAction action = bTransport ? Undo::UA_TRANSPORTER : Undo::UA_PASTE;
    CNode* pParentItem = pParent ? pParent : m_pDoc->GetInsertionParent();
    if (!pParentItem)
        pParentItem = pTargetNode;
    const NODETYPE parentType = pParentItem->GetNodeType();
    if (parentType == NT_DATABASE || parentType == NT_FORM)
        bPlainText = false;
    COleDataObject clipboardData;
    if (!pData) {
        if (!clipboardData.AttachClipboard())
            return 1;
        pData = &clipboardData;
    }
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    if (bPlainText)
        cf = CF_TEXT;
    if (parentType == NT_FOLDER_LINK || parentType == NT_FILE_MANAGER) {
        const auto* pElement = dynamic_cast<const CElement*>(pParentItem);
        if (pElement)
            clipboard.PasteAsFiles(pData, pElement->GetFilePath());
    } else if (!pData->IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_COLUMN)) &&
               !pData->IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_CELL))) {
        CNodeVector nodes;
        if (clipboard.PasteAsNodes(pData, pTargetNode, nodes, bAsAttachments, cf) > 0) {
            for (CNode* pNode : nodes)
                if (auto* pElement = dynamic_cast<CElement*>(pNode))
                    pElement->SetTreeDirty();
            if (nodes.size() == 1 && !bTransport)
                CheckTab(dynamic_cast<CElement*>(nodes.front()), dynamic_cast<const CElement*>(pParentItem));
            InsertNodes(nodes, action, bTransport, pParent ? pParent : pParentItem, nIndex < 0 ? 0 : nIndex);
        }
    }
    // Columns and cells go into grids, which the Selector does not show.
    if (pData == &clipboardData)
        clipboardData.Release();
    clipboard.ClearLastClipboard_File();
    return 1;
}

int CSelectorWnd::InsertNodes(CNodeVector& nodes, Undo::UndoAction action, bool bTransport, CNode* pTarget, int nIndex)
{
    if (nodes.empty() || !m_pDoc || !m_pQBX)
        return 0;
    CUndoManager& undo = m_pQBX->GetUndoManager();
    LockRedraw();
    DisableAutoSort();
    undo.Start(action, true, true);
    const bool bSetTodo = bTransport && m_pQBX->GetOptions() &&
                          m_pQBX->GetOptions()->GetFlag("ShooterGroup", "ShooterSetTodoToTransportedItems");
    int nInserted = 0;
    CNode* pLast = nullptr;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        CNode* pNode = *it;
        if (bSetTodo)
            if (auto* pElement = dynamic_cast<CElement*>(pNode))
                pElement->SetTodoLevel(static_cast<TodoLevel>(2));
        CNode* pResult = bTransport ? m_pDoc->InsertNodeAt(pNode, pTarget, nIndex, 0)
                         : pTarget  ? m_pDoc->InsertNodeInto(pNode, pTarget, 0)
                                    : m_pDoc->InsertNodeAtCurrent(pNode, nullptr, 0);
        if (!pResult)
            continue;
        ++nInserted;
        if (pResult != pNode) {
            m_pQBX->DeleteNode(pNode->GetID(), true, true, Undo::UA_NONE);
            *it = pResult;
        }
        SaveNode(pResult);
        if (!pLast)
            pLast = pResult;
    }
    EnableAutoSort();
    if (pLast) {
        const CSelectorItem* pTargetRow = pTarget ? GetItem(GetItemIndexByNodeID(pTarget->GetID())) : nullptr;
        if (!bTransport || (pTargetRow && pTargetRow->IsExpanded()))
            m_pDoc->MakeNodeCurrent(pLast->GetID());
        undo.SetSelectStatus(pLast->GetID(), true, true, 0, false);
    }
    UnlockRedraw();
    undo.End(false);
    return nInserted;
}

bool CSelectorWnd::CheckTab(CElement* pItem, const CElement* pParent) const
{
    if (!pItem || !pParent || pItem->GetCaption().find('\t') == std::string::npos || pParent->GetGridHeaderNode())
        return false;
    const unsigned collection = pParent->GetActiveChildrenCollection();
    for (int i = 0; i < pParent->GetChildrenCount(collection); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(pParent->GetNode(i, collection));
        if (pChild && pChild != pItem && pChild->GetCaption().find('\t') != std::string::npos)
            return false;
    }
    if (!pParent->IsRootNode()) {
        dlgMessage box(TRUE);
        box.SetText("The data that you are trying to insert contains Tab characters which may result in creating "
                    "unwanted Selector Columns.\r\n\r\nWould you like to replace all Tab characters with spaces?\r\n");
        box.SetIcon(IDI_QUESTION);
        box.AddButton("&Yes", static_cast<UINT>(IDYES), TRUE);
        box.AddButton("&No", static_cast<UINT>(IDNO), FALSE);
        // Any answer but No (Esc too) replaces.
        if (box.DoModal() == IDNO)
            return true;
    }
    std::string caption = pItem->GetCaption();
    std::replace(caption.begin(), caption.end(), '\t', ' ');
    pItem->SetCaption(caption);
    return true;
}
