// The Selector's clipboard commands: copy and cut of the selected rows (or
// of a grid's column or cell, as a list of texts) through the document's
// clipboard manager, paste of what the clipboard offers under the target
// row or into a grid's cells, and the insertion of pasted items through the
// host in one undo step.
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GridHeader.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/oledata.h"
#include "selector/PasteSpecialDlg.h"
#include "selector/SelectorItem.h"
#include "selector/cells/GridCells.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/ChoiceDialogs.h"
#include "widgetkit/dMessage.h"

#include <algorithm>

namespace {

// A missing document counts as busy, and so does one with any of the three low bits of its state
// word set. Higher bits don't matter: a word of 8 is idle, a word of 4 is not.
bool IsIdle(const CQBX* pQBX)
{
    return pQBX && (pQBX->GetState().GetWord() & 0x7) == 0;
}

// These parents hold files, so the commands treat them apart: a cut leaves the nodes in place, and
// a paste goes through PasteAsFiles instead of making items.
bool IsFileContainer(const CSelectorItem* pRow)
{
    return pRow && (pRow->GetNodeType() == NT_FOLDER_LINK || pRow->GetNodeType() == NT_FILE_MANAGER);
}

// A non-null GetReadOnly() marks the row. A null row, or one whose node is no CElement, gives
// false, so callers that need a row must test for null themselves.
bool RowReadOnly(const CSelectorItem* pRow)
{
    const auto* pElement = pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
    return pElement && pElement->GetReadOnly() != nullptr;
}

const CElement* RowElement(const CSelectorItem* pRow)
{
    return pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
}

// A row whose children's captions are split into cells: as painted, else
// as the model says (a row not yet painted has no column widths).
bool IsGridRow(const CSelectorItem* pRow)
{
    if (!pRow)
        return false;
    if (pRow->IsSelectorGrid(false))
        return true;
    const CElement* pElement = RowElement(pRow);
    return pElement && pElement->IsSelectorGrid();
}

// The leading header cells of the grid row's children.
int GridHeaderCells(const CSelectorItem* pRow)
{
    if (!pRow)
        return 0;
    // The result splits the window's column numbers. With 2 header cells, columns 0 and 1 are
    // header fields and column 2 is cell 0 of the tab-separated caption.
    if (pRow->GetGridHeaderSize() > 0)
        return pRow->GetGridHeaderSize();
    const CElement* pElement = RowElement(pRow);
    // HasGridHeader() is tested before GetGridHeaderPtr() is dereferenced; keep that order.
    if (pElement && pElement->GetGridHeaderNode() && pElement->HasGridHeader())
        return pElement->GetGridHeaderPtr()->GetVisibleSize();
    return 0;
}

bool IsGridHeaderRow(const CSelectorItem* pRow)
{
    return pRow && pRow->GetNodeType() == NT_GRID_HEADER;
}

// The range test relies on the mail node types being numbered without a gap or a stranger between
// NT_EMAIL and NT_EMAIL_11.
bool IsMailRow(const CSelectorItem* pRow)
{
    return pRow && pRow->GetNodeType() >= NT_EMAIL && pRow->GetNodeType() <= NT_EMAIL_11;
}

bool ConfirmOkCancel(const char* pText)
{
    return AfxMessageBox(pText, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The formats a paste can make items of, best first.
bool ClipboardOffersItems(CClipboardManager& clipboard)
{
    using F = CClipboardManager;
    for (F::FormatIndex index : {F::CF_QBX_ELEMENT, F::CF_QBX_RTF, F::CF_QBX_EMBEDDED_OBJECT, F::CF_QBX_LINK_SOURCE,
                                 F::CF_QBX_FILE_CONTENTS, F::CF_QBX_URL, F::CF_QBX_HTML, F::CF_QBX_MULTIPLE,
                                 F::CF_QBX_SELECTOR_COLUMN, F::CF_QBX_SELECTOR_CELL})
        if (IsClipboardFormatAvailable(clipboard.GetFormat(index)))
            return true;
    // Windows converts between related formats on request, so text put there only as Unicode is
    // found as CF_TEXT and a bitmap as CF_DIB.
    for (UINT cf : {UINT(CF_TEXT), UINT(CF_DIB), UINT(CF_HDROP)})
        if (IsClipboardFormatAvailable(cf))
            return true;
    return false;
}

}  // namespace

// With several rows selected the target is the current row's parent, even if the current row is
// open. A single open row is its own target, and a single closed row gives its parent. Without a
// reference row the result is -1, for which callers rely on GetItem giving null.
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
    // A busy document can still be copied from, but a cut would change the tree and has to wait.
    if (!IsIdle(m_pQBX))
        return !bCut;
    if (GetSelectedCount() == 0)
        return false;
    if (!bCut)
        return true;
    // Row 0 can't be cut. OnCopyCut also turns away any row that has no parent.
    if (GetCurrentIndex() == 0)
        return false;
    CNodeIDArray ids;
    GetSelectedIDs(ids);
    // One item locked against deletion refuses the cut of the whole selection. IDs that don't
    // resolve to a CElement don't block it.
    for (const CQBXID& id : ids) {
        const auto* pElement = dynamic_cast<const CElement*>(m_pQBX->GetNodeByID(id, true, true));
        if (pElement && pElement->LockedFromDelete())
            return false;
    }
    return true;
}

// Works in two ways: as cells, through CopyCutCells, or as whole items, which are first collected,
// then copied, and deleted last. Everything that can refuse the command comes before the delete.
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
    // A cut takes children away from the parent, so a read-only parent refuses it while a copy
    // goes on.
    if (bCut && RowReadOnly(pParentRow))
        return;
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    if (!clipboard.ConfirmCopyCut())
        return;
    ExitEditMode(false);
    // In a grid the user may take one column or one cell instead.
    int nMode = CColumnModeDlg::Item;
    const int nSelected = GetSelectedCount();
    // A cut in a header column skips the question and takes whole items, since header cells are
    // not part of the caption. With 2 header cells, column 1 cuts items at once and column 2 asks
    // first. A copy asks in both.
    if (IsGridRow(pParentRow) && !bFileContainer && (!bCut || m_nCurrentColumn >= GridHeaderCells(pParentRow))) {
        const std::string verb = bCut ? "Cut" : "Copy";
        CColumnModeDlg choice("Choose Data To " + verb, " " + verb + " ",
                              nSelected > 1 ? std::string() : "&" + GetNodeTypeName(pCurrentNode->GetNodeType()),
                              nSelected, 0, 0);
        if (choice.DoModal() != IDOK || choice.GetMode() < 0)
            return;
        nMode = choice.GetMode();
    }
    if (nMode == CColumnModeDlg::WholeColumn || nMode == CColumnModeDlg::Cell) {
        // False means the cut was refused, and the remembered clipboard format is then left alone.
        if (CopyCutCells(bCut, nMode, pParentRow, pCurrentNode)) {
            clipboard.SetLastCLIPFORMAT(0);
            if (bCut)
                SaveNode(pCurrentNode->GetParent());
        }
        return;
    }
    CNodeIDArray ids;
    GetSelectedIDs(ids);
    CNodeVector nodes;
    for (const CQBXID& id : ids) {
        CNode* pNode = m_pQBX->GetNodeByID(id, true, true);
        auto* pElement = dynamic_cast<CElement*>(pNode);
        if (!pNode)
            continue;
        // Items are copied with their children, so each must be loaded in full first. One failure
        // ends the command before the clipboard is touched.
        if (pElement && !pElement->MakeSureLoadedDeep(false, -1))
            return;
        nodes.push_back(pNode);
    }
    if (nodes.empty())
        return;
    // Read before the delete below, because the parent is still needed for SaveNode when the
    // current node may be gone.
    CNode* pFormerParent = pCurrentNode->GetParent();
    const bool bDelete = bCut && !bFileContainer;
    if (pFormerParent && pFormerParent->IsConvertOnCopyChild()) {
        // The parent's children travel as one converted item.
        CNode* pConverted = pFormerParent->ConvertOnCopyChild(nodes, false);
        if (!pConverted)
            return;
        // The result is kept so that the temporary converted node is discarded whether or not the
        // copy succeeded.
        const bool bCopied = clipboard.Copy(pConverted, bCut);
        m_pQBX->DiscardNewNode(pConverted);
        if (!bCopied)
            return;
    } else if (!(nodes.size() > 1 ? clipboard.Copy(nodes, true, bCut) : clipboard.Copy(nodes.front(), bCut))) {
        // A failed copy stops here, ahead of the delete, so a cut doesn't remove items that never
        // reached the clipboard.
        return;
    }
    if (bDelete) {
        LockRedraw();
        // All cut nodes go in one call under UA_CUT, with redrawing held back until they are gone.
        m_pQBX->DeleteNodes(&nodes, false, true, Undo::UA_CUT, true);
        UnlockRedraw();
    }
    clipboard.SetLastCLIPFORMAT(0);
    if (bCut)
        SaveNode(pFormerParent);
}

// Deletes nothing itself: it settles what is to be deleted, asking in a grid, and fires the
// matching command for the host to carry out.
void CSelectorWnd::OnDelete()
{
    const CSelectorItem* pRow = GetCurrentItem();
    if (!pRow)
        return;
    CNode* pNode = pRow->GetNode();
    if (!pNode)
        QBX_RAISE("pNode != NULL");
    const CSelectorItem* pParent = pRow->GetParent();
    const int nSelected = GetSelectedCount();
    const bool bWithChildren =
        pRow->IsExpanded() && pNode->GetChildrenCount(pNode->GetActiveChildrenCollection()) > 0;
    const auto* pElement = dynamic_cast<const CElement*>(pNode);
    int nMode = CColumnModeDlg::Item;
    // A single open row with children skips both the parent's read-only test and the grid
    // question, and is deleted as an item.
    if (!(nSelected == 1 && bWithChildren)) {
        if (!pParent)
            return;
        // A read-only parent protects its children, except for a single item that lies in the
        // recycle bin.
        if (pParent->IsReadOnly() && !(nSelected == 1 && pElement && pElement->IsInRecycleBin()))
            return;
        // The question needs a column that may be deleted. For a single row the row must be
        // writable too; otherwise the item mode stands without asking.
        const bool bAsk = IsGridRow(pParent) && (nSelected > 1 || !RowReadOnly(pRow)) && CanDeleteColumn(pParent);
        if (bAsk) {
            // In a grid the user may delete a column, a cell or a link only.
            CLinkMgr& links = m_pQBX->GetLinkMgr();
            int nLinks = 0;
            CNodeIDArray ids;
            GetSelectedIDs(ids);
            // The dialog gets the number of selected items that have a link, not the number of
            // links: an item with three links adds 1.
            for (const CQBXID& id : ids)
                nLinks += links.HaveLink(id) ? 1 : 0;
            const bool bHeaderColumn = m_nCurrentColumn < GridHeaderCells(pParent);
            CColumnModeDlg choice("Choose Data To Delete", " Delete ",
                                  nSelected > 1 ? std::string() : "&" + GetNodeTypeName(pNode->GetNodeType()),
                                  nSelected, nSelected == 1 && bHeaderColumn ? 1 : 0, nLinks);
            if (choice.DoModal() != IDOK || choice.GetMode() < 0)
                return;
            nMode = choice.GetMode();
        }
    }
    // The table is indexed by the dialog's mode, so its order must follow the mode values.
    // Negative modes have already returned above.
    static constexpr SEL_COMMAND kCommands[] = {SEL_DELETE_ITEM, SEL_GRID_COLUMN, SEL_DELETE_CELL, SEL_DELETE_LINK};
    // Taken before the command is fired, since the command may delete pNode.
    CNode* pFormerParent = pNode->GetParent();
    FireCommand(kCommands[nMode]);
    SaveNode(pFormerParent);
}

// Returns false only when a cut is refused. An empty list or a failed clipboard copy returns true
// but leaves the cells as they were.
bool CSelectorWnd::CopyCutCells(bool bCut, int nMode, const CSelectorItem* pParentRow, CNode* pCurrentNode)
{
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    const CLIPFORMAT cf = clipboard.GetFormat(nMode == CColumnModeDlg::WholeColumn
                                                  ? CClipboardManager::CF_QBX_SELECTOR_COLUMN
                                                  : CClipboardManager::CF_QBX_SELECTOR_CELL);
    const int nParent = GetIndexOf(pParentRow);
    const bool bSeveral = GetSelectedCount() > 1;
    auto* pCurrent = dynamic_cast<CElement*>(pCurrentNode);
    if (!pCurrent)
        QBX_RAISE("pElem != NULL");
    // Checked over the whole selection before anything is copied, so a refused cut changes neither
    // the clipboard nor the rows.
    if (bSeveral && bCut) {
        for (int c : ChildRows(nParent)) {
            const CElement* pElement = RowElement(GetItem(c));
            if (IsSelected(c) && pElement && pElement->IsReadOnly()) {
                MessageStop("The requested Cut operation needs to modify all selected items.It is impossible since some "
                            "of these items are Read-Only");
                return false;
            }
        }
    }
    // Cutting a column ends in deleting it, so the same test applies as for the delete command.
    if (!bSeveral && bCut && nMode == CColumnModeDlg::WholeColumn && !CanDeleteColumn(pParentRow))
        return false;
    std::vector<std::string> texts;
    if (!bSeveral && nMode == CColumnModeDlg::Cell) {
        texts.push_back(pCurrent->GetCell(m_nCurrentColumn));
    } else {
        // A column takes every data row; several rows take the selected ones.
        for (int c : ChildRows(nParent)) {
            const CSelectorItem* pRow = GetItem(c);
            // With several rows selected, column and cell modes gather the same texts, one per
            // selected data row. They differ in the clipboard format and in what a cut removes.
            if (IsGridHeaderRow(pRow) || (bSeveral && !IsSelected(c)))
                continue;
            const CElement* pElement = RowElement(pRow);
            if (!pElement)
                QBX_RAISE("pElem != NULL");
            // GetCell takes the window's column with the header cells counted in, unlike
            // DeleteCell in ChangeCurrentCells, which takes the caption's own cell number.
            texts.push_back(pElement->GetCell(m_nCurrentColumn));
        }
    }
    if (texts.empty() || !clipboard.Copy(texts, cf))
        return true;
    if (!bCut)
        return true;
    // A cell cut empties the selected cells here and keeps the column. A column cut is handed to
    // the recipients as a command.
    if (nMode == CColumnModeDlg::Cell)
        ClearCurrentCells();
    else
        m_recipients.FireSelectorCommand(SEL_GRID_COLUMN, pCurrent->GetID(), nullptr);
    return true;
}

// Gives the data rows of the current row's grid and, in nCell, the caption cell under the current
// column. The list is empty when there is no grid, when the column is a header one, or when a row
// to be changed is read-only. nCell has a meaning only if rows come back.
std::vector<CElement*> CSelectorWnd::CurrentGridRows(bool bSelectedOnly, int& nCell) const
{
    std::vector<CElement*> rows;
    const int nCurrent = GetCurrentIndex();
    const CSelectorItem* pRow = GetItem(nCurrent);
    const CSelectorItem* pGrid = pRow ? pRow->GetParent() : nullptr;
    if (!pGrid || !m_pQBX || !IsGridRow(pGrid))
        return rows;
    // The header cells come from the item's fields, not from its caption.
    nCell = m_nCurrentColumn - GridHeaderCells(pGrid);
    // With 2 header cells, column 3 gives cell 1, while column 1 gives -1 and no rows.
    if (nCell < 0)
        return rows;
    for (int c : ChildRows(GetIndexOf(pGrid))) {
        const CSelectorItem* pChild = GetItem(c);
        // The current row is taken even if it isn't selected; the grid header and mail rows never
        // are.
        if (IsGridHeaderRow(pChild) || IsMailRow(pChild) || (bSelectedOnly && c != nCurrent && !IsSelected(c)))
            continue;
        auto* pElement = dynamic_cast<CElement*>(pChild->GetNode());
        if (!pElement)
            continue;
        // One read-only row refuses the whole change.
        if (RowReadOnly(pChild))
            return {};
        rows.push_back(pElement);
    }
    return rows;
}

// Shared by clearing and column removal. With bWithSeparator the cell goes along with its tab and
// later cells move left; without it only the text goes and the columns keep their places.
bool CSelectorWnd::ChangeCurrentCells(bool bSelectedOnly, Undo::UndoAction action, bool bWithSeparator)
{
    int nCell = 0;
    const std::vector<CElement*> rows = CurrentGridRows(bSelectedOnly, nCell);
    if (rows.empty())
        return false;
    CUndoManager& undo = m_pQBX->GetUndoManager();
    LockRedraw();
    undo.Start(action, false, false);
    bool bChanged = false;
    for (CElement* pElement : rows) {
        const std::string& caption = pElement->GetCaptionInfo().GetCaption();
        // A caption with n tabs has cells 0 to n. "a\tb" has one tab, so cell 1 exists and cell 2
        // doesn't, and the row is passed over for cell 2.
        const bool bHasCell = std::count(caption.begin(), caption.end(), '\t') >= nCell;
        // Clearing skips cells that are already empty, so they add nothing to the undo step.
        // Removing a column must still take an empty cell, for its tab.
        if (!bHasCell || (!bWithSeparator && pElement->GetCaptionInfo().GetCell(nCell).empty()))
            continue;
        const CQBXID id = pElement->GetID();
        // Added before DeleteCell, while the item still has its old caption.
        undo.Add(action, &id, nullptr);
        // DeleteCell stands left of the ||, so it runs for every row; the other way round it would
        // stop after the first change.
        bChanged = pElement->DeleteCell(nCell, bWithSeparator) || bChanged;
        UpdateItem(GetItemIndexByNodeID(id), false);
    }
    // End is told whether nothing was changed, so a step without effect is marked as such.
    undo.End(!bChanged);
    UnlockRedraw();
    return bChanged;
}

bool CSelectorWnd::ClearCurrentCells()
{
    return ChangeCurrentCells(true, Undo::UA_CAPTION, false);
}

// Removes caption columns only. CanDeleteColumn may allow a header column, but CurrentGridRows
// then gives no rows and the result is false.
bool CSelectorWnd::DeleteCurrentColumn()
{
    const CSelectorItem* pRow = GetCurrentItem();
    if (!pRow || !pRow->GetParent() || !CanDeleteColumn(pRow->GetParent()))
        return false;
    return ChangeCurrentCells(false, Undo::UA_DELETE_COLUMN, true);
}

bool CSelectorWnd::CanDeleteColumn(const CSelectorItem* pGrid) const
{
    if (!pGrid)
        QBX_RAISE("pGrid != NULL");
    // A header column may go only while another header cell remains and a single row is selected.
    if (m_nCurrentColumn < GridHeaderCells(pGrid))
        return GridHeaderCells(pGrid) > 1 && GetSelectedCount() == 1;
    bool bData = false;
    // One read-only child refuses the column for the whole grid. At least one data row is needed,
    // so a grid with only header or mail rows gives false.
    for (int c : ChildRows(GetIndexOf(pGrid))) {
        const CSelectorItem* pRow = GetItem(c);
        if (RowReadOnly(pRow))
            return false;
        bData = bData || (!IsGridHeaderRow(pRow) && !IsMailRow(pRow));
    }
    return bData;
}

bool CSelectorWnd::CanPaste(UINT nCommand) const
{
    if (m_lockExternalEvents != 0 || !m_pQBX || !m_pDoc || !IsIdle(m_pQBX) || GetSelectedCount() == 0)
        return false;
    const CSelectorItem* pTarget = GetItem(GetPasteTargetRow());
    if (!pTarget || RowReadOnly(pTarget))
        return false;
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    // A file container takes only the ordinary paste command, and only when files or file contents
    // are offered.
    if (IsFileContainer(pTarget))
        return nCommand == kCmdPaste && (IsClipboardFormatAvailable(CF_HDROP) ||
                                         IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_FILE_CONTENTS)));
    if (nCommand == kCmdPastePlainText)
        return IsClipboardFormatAvailable(CF_TEXT) != 0;
    return ClipboardOffersItems(clipboard);
}

void CSelectorWnd::OnPasteSpecial()
{
    if (!m_pQBX || !CanPaste(kCmdPasteSpecial))
        return;
    std::vector<SPasteSpecialEntry> entries = GetPasteSpecialEntries(
        m_pQBX->GetClipboardManager(), [](UINT format) { return IsClipboardFormatAvailable(format) != 0; });
    if (entries.empty()) {
        MessageStop("The clipboard holds nothing that can be pasted in a special way.");
        return;
    }
    CPasteSpecialDlg dialog(std::move(entries));
    if (dialog.DoModal() != IDOK)
        return;
    const SPasteSpecialEntry& chosen = dialog.GetChosen();
    // The chosen entry belongs to the dialog, which lives until Paste returns. No parent and index
    // -1 leave the place to Paste.
    Paste(kCmdPasteSpecial, nullptr, -1, static_cast<CLIPFORMAT>(chosen.format), chosen.asAttachments);
}

// Returns 0 when the paste is refused or declined. A 1 doesn't prove that anything was inserted:
// it is also returned when the clipboard can't be opened or no items could be made.
int CSelectorWnd::Paste(UINT nCommand, CNode* pParent, int nIndex, CLIPFORMAT cf, bool bAsAttachments, COleDataObject* pData)
{
    if (!m_pDoc || !m_pQBX || GetSelectedCount() == 0)
        return 0;
    bool bPlainText = nCommand == kCmdPastePlainText;
    // Transported data has no plain text command of its own, so an option decides it.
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
    // The caller's parent comes first, then the document's insertion parent, then the target row's
    // node.
    CNode* pParentItem = pParent ? pParent : m_pDoc->GetInsertionParent();
    if (!pParentItem)
        pParentItem = pTargetNode;
    const NODETYPE parentType = pParentItem->GetNodeType();
    if (parentType == NT_DATABASE || parentType == NT_FORM)
        bPlainText = false;
    COleDataObject clipboardData;
    // Data passed in by the caller stays the caller's. Only an object attached here is released,
    // which is what the later comparisons with &clipboardData are for.
    if (!pData) {
        if (!clipboardData.AttachClipboard())
            return 1;
        pData = &clipboardData;
    }
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    // Plain text overrides any format the caller chose.
    if (bPlainText)
        cf = CF_TEXT;
    if (parentType == NT_FOLDER_LINK || parentType == NT_FILE_MANAGER) {
        const auto* pElement = dynamic_cast<const CElement*>(pParentItem);
        if (pElement)
            clipboard.PasteAsFiles(pData, pElement->GetFilePath());
    } else if (pData->IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_COLUMN)) ||
               pData->IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_CELL))) {
        // Column or cell data goes into cells even if a particular format was asked for, because
        // this branch doesn't look at cf.
        const int nSelected = GetSelectedCount();
        const int nResult = PasteColumnOrCell(pData, nSelected > 1 ? GetCurrentIndex() : GetLastSelectedIndex(),
                                              GetPasteTargetRow(), nCommand);
        if (pData == &clipboardData)
            clipboardData.Release();
        clipboard.ClearLastClipboard_File();
        return nResult;
    } else {
        CNodeVector nodes;
        // The new items have no data file above them until they are
        // inserted: while they are made (their attachments and embedded
        // files placed), the parent's data file is theirs.
        struct CParentFileWhileMade {
            CSaveLoadManager& files;
            ~CParentFileWhileMade() { files.SetCustomParentFile(nullptr); }
        } parentFile{m_pQBX->GetSaveLoadManager()};
        parentFile.files.SetCustomParentFile(pParentItem->GetClosestFile(true));
        const int nMade = clipboard.PasteAsNodes(pData, pTargetNode, nodes, bAsAttachments, cf);
        // Cleared before the insertion, when the items get a real place in the tree. The
        // destructor does the same if making them throws.
        parentFile.files.SetCustomParentFile(nullptr);
        if (nMade > 0) {
            for (CNode* pNode : nodes)
                if (auto* pElement = dynamic_cast<CElement*>(pNode))
                    pElement->SetTreeDirty();
            // Only a single pasted item is checked for tabs, and before it is inserted, so a
            // changed caption is the one that goes in.
            if (nodes.size() == 1 && !bTransport)
                CheckTab(dynamic_cast<CElement*>(nodes.front()), dynamic_cast<const CElement*>(pParentItem));
            InsertNodes(nodes, action, bTransport, pParent ? pParent : pParentItem, nIndex < 0 ? 0 : nIndex);
        }
    }
    if (pData == &clipboardData)
        clipboardData.Release();
    clipboard.ClearLastClipboard_File();
    return 1;
}

// Finds the grid and cell, gathers the rows, lets PlanPaste refuse, and only then reads the texts
// and asks the user. All changes come after the last question, in one undo step.
int CSelectorWnd::PasteColumnOrCell(COleDataObject* pData, int nReferenceRow, int nTargetRow, UINT nCommand)
{
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    const bool bCell = pData->IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_CELL)) != 0;
    const CSelectorItem* pReference = GetItem(nReferenceRow);
    if (!pReference)
        return 0;
    // Into an open row's children at their first data column; else into
    // the reference row's grid at the current column (a column after it).
    int nGridRow = nReferenceRow, nDataColumn = 0, nNewColumn = m_nCurrentColumn;
    bool bFromReference = false;
    if (!pReference->IsExpanded()) {
        nGridRow = nTargetRow;
        // With 2 header cells and current column 3, a cell goes into caption cell 1. A column goes
        // into cell 2, and column 4 becomes the current one. A missing grid row is harmless here,
        // as GridHeaderCells gives 0 for null; the check follows below.
        nDataColumn = m_nCurrentColumn - GridHeaderCells(GetItem(nGridRow));
        if (!bCell) {
            ++nDataColumn;
            ++nNewColumn;
        }
        // A cell paste into the reference row's own grid starts at that row. Otherwise filling
        // starts from the first gathered row.
        bFromReference = bCell;
    }
    if (!GetItem(nGridRow))
        return 0;
    // Only the ID is kept for the end, as the rows are updated before it is used.
    const CQBXID referenceID = pReference->GetNode() ? pReference->GetNode()->GetID() : CQBXID();
    std::vector<gridcells::Row> rows;
    std::size_t nFirst = 0;
    for (int c : ChildRows(nGridRow)) {
        const CSelectorItem* pRow = GetItem(c);
        auto* pElement = dynamic_cast<CElement*>(pRow->GetNode());
        if (!pElement)
            QBX_RAISE("pElem != NULL");
        if (bFromReference && c == nReferenceRow)
            nFirst = rows.size();
        // Header and mail rows are listed too, marked as not data, and nFirst counts them in.
        rows.push_back({pElement, !IsGridHeaderRow(pRow) && !IsMailRow(pRow), RowReadOnly(pRow)});
    }
    const gridcells::Plan plan = gridcells::PlanPaste(rows, nFirst);
    if (plan.refusal == gridcells::Refusal::ReadOnly) {
        MessageStop("The Selector Grid where you are going to paste contains Read-Only item(s).\nOperation canceld");
        return 0;
    }
    if (plan.refusal == gridcells::Refusal::NoPlace) {
        MessageStop("There is no place to paste into.\nOperation cancelled.");
        return 0;
    }
    std::vector<std::string> texts;
    if (!clipboard.PasteAsColumnOrCell(pData, texts))
        return 1;
    // Compares the rows available with the texts offered: a longer column would be cut off, a
    // shorter one would expand the grid's. Cancel returns before anything is changed.
    switch (gridcells::QuestionFor(plan.nRows, texts.size(), bCell)) {
    case gridcells::Question::Larger:
        if (!ConfirmOkCancel("The Column being pasted is larger in height than the existing one and will be "
                             "truncated.\nDo you still wish to paste?"))
            return 0;
        break;
    case gridcells::Question::Smaller:
        if (!ConfirmOkCancel("The Column being pasted is smaller in height than the existing one and will be "
                             "expanded.\nDo you still wish to paste?"))
            return 0;
        break;
    case gridcells::Question::None:
        break;
    }

    const Undo::UndoAction action = nCommand == kCmdTransport ? Undo::UA_TRANSPORTER : Undo::UA_PASTE;
    CUndoManager& undo = m_pQBX->GetUndoManager();
    LockRedraw();
    DisableAutoSort();
    undo.Start(action, false, false);
    for (int c = GetFirstChild(nGridRow); IsValidIndex(c); c = GetNextSibling(c))
        Collapse(c, false);
    // Fill calls back with an element so that it joins the undo step, as a caption change for a
    // cell or as a column paste.
    gridcells::Fill(rows, nFirst, nDataColumn, bCell, texts, [&](CElement& element) {
        const CQBXID id = element.GetID();
        undo.Add(bCell ? Undo::UA_CAPTION : Undo::UA_PASTE_COLUMN, &id, nullptr);
    });
    UpdateCollection(nGridRow, true);
    // Belongs inside the undo step, so it must come before End. It names the reference item and
    // the column that will be current.
    if (!referenceID.IsNull())
        undo.SetSelectStatus(referenceID, true, true, static_cast<short>(nNewColumn), false);
    undo.End(false);
    EnableAutoSort();
    // New captions may change a sorted grid's order.
    if (AutoSorted(*GetItem(nGridRow)))
        RebuildCollection(nGridRow);
    UnlockRedraw();
    // Differs only after a column was pasted beside the current one; the selection then moves to
    // the new column.
    if (nNewColumn != m_nCurrentColumn)
        SetCurrentColumn(nNewColumn, true, true);
    return 1;
}

// Returns the number of items inserted. On return the vector holds the nodes that are really in
// the tree, even where the document put another node in place of the one given.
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
    // Runs backwards because a transport inserts each item at the same index. For A, B, C at index
    // 0, C goes in first, then B, then A, which leaves A, B, C.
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
        // The document answered with a different node, so the one made for the paste is surplus
        // and is deleted without an undo record.
        if (pResult != pNode) {
            m_pQBX->DeleteNode(pNode->GetID(), true, true, Undo::UA_NONE);
            *it = pResult;
        }
        SaveNode(pResult);
        // As the loop runs backwards, the first success is the last item in the pasted order; that
        // one becomes current.
        if (!pLast)
            pLast = pResult;
    }
    EnableAutoSort();
    if (pLast) {
        const CSelectorItem* pTargetRow = pTarget ? GetItem(GetItemIndexByNodeID(pTarget->GetID())) : nullptr;
        // An ordinary paste moves to the new item. A transport does so only if the target's row is
        // shown and open.
        if (!bTransport || (pTargetRow && pTargetRow->IsExpanded()))
            m_pDoc->MakeNodeCurrent(pLast->GetID());
        undo.SetSelectStatus(pLast->GetID(), true, true, 0, false);
    }
    UnlockRedraw();
    undo.End(false);
    return nInserted;
}

// Stops a single tabbed caption from turning a plain list into a grid. False means there was
// nothing to settle; true means that the user kept the tabs or that they were replaced.
bool CSelectorWnd::CheckTab(CElement* pItem, const CElement* pParent) const
{
    // A parent with a grid header already has columns, so tabs are expected there.
    if (!pItem || !pParent || pItem->GetCaption().find('\t') == std::string::npos || pParent->GetGridHeaderNode())
        return false;
    const unsigned collection = pParent->GetActiveChildrenCollection();
    for (int i = 0; i < pParent->GetChildrenCount(collection); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(pParent->GetNode(i, collection));
        // Another child with a tab means that the list is already split into columns, and the new
        // item may keep its own.
        if (pChild && pChild != pItem && pChild->GetCaption().find('\t') != std::string::npos)
            return false;
    }
    // Under the root the question is skipped and the tabs are replaced at once.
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
    // Each tab becomes one space, so "a\tb" turns into "a b" and the caption keeps its length.
    std::replace(caption.begin(), caption.end(), '\t', ' ');
    pItem->SetCaption(caption);
    return true;
}
