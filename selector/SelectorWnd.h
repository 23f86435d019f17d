// CSelectorWnd: the tree-and-list window over one document's item tree. Its
// rows (CSelectorItem) are the visible items in depth-first order: a row's
// collection is the run of rows after it with a greater level, and only an
// expanded row has child rows. The window keeps the rows in step with the
// model's events, keeps the current row and the selection on its row view
// (the owner-data list, whose count always equals the number of rows),
// answers the keys, and remembers the items made current for Back and
// Forward. It never owns items: rows name them by identifier.
//
// A window of the window layer: made headless, or with its peer (the screen
// face, which paints the rows through a row view of its own) when a realiser
// is installed; the user's keys and focus reach it as the window's messages.
// Tests drive it headless over a row view of their own. User-interface
// thread only.
#pragma once

#include "corestore/document/QBXDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEventSender.h"
#include "corestore/managers/Undo.h"
#include "corestore/tree/Node.h"
#include "corestore/tree/NodeVector.h"
#include "platform/wintypes/timetypes.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/wnd.h"
#include "selector/SelectorEdit.h"
#include "selector/SelectorEvents.h"
#include "selector/SelectorRowView.h"
#include "widgetkit/Dnd.h"
#include "widgetkit/MenuOwner.h"

#include <cstdint>
#include <functional>
#include <memory>

// The e-mail kinds (plain, HTML, rich text).
constexpr bool SelectorIsEMailKind(NODETYPE type)
{
    return type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11;
}
#include <string>
#include <vector>

class CMenu;
class CQBX;
class CQBXContext;
class CQBFilter;
class CQBXFrame;
class CNode;
class CSelectorItem;
class CSelectorEdit;
class CElement;
class COleDataObject;
class COleDataSource;

class CSelectorWnd : public CWnd,
                     public CDnd,
                     public CQBEventReceiver,
                     public CContextEvents,
                     public CQBXMenuOwner,
                     private ISelectorRowNotify {
public:
    // The realiser gives windows of this class the Selector's face.
    static constexpr const char* kWindowClassName = "QbxSelector";

    // Over a row view of the window's own until a face lends one.
    CSelectorWnd();
    // The view must outlive the window.
    explicit CSelectorWnd(CSelectorRowView& view);
    ~CSelectorWnd() override;
    CSelectorWnd(const CSelectorWnd&) = delete;
    CSelectorWnd& operator=(const CSelectorWnd&) = delete;

    const char* GetWindowClassName() const override { return kWindowClassName; }
    // A child window of the parent; with a realiser installed its face is
    // made here. FALSE when it exists already.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID);
    // The face's row view takes the rows' states over (null: back to the
    // view the window was made over); it must outlive its use.
    void SetRowView(CSelectorRowView* pView);

    // ---- binding ----
    void SetDocument(CQBXDocument* pDoc);
    CQBXDocument* GetDocument() const { return m_pDoc; }
    CQBX* GetQBX() const { return m_pQBX; }
    void SetContextID(const CQBXID& id) { m_idContext = id; }
    const CQBXID& GetContextID() const { return m_idContext; }
    // The window's context, else the document's default one; null for a
    // document without contexts.
    CQBXContext* GetContext() const;
    // While filtering the filter's bit, else the recorded state; false for
    // an identifier without item.
    bool IsExpanded(const CQBXID& id) const;
    // Whether the context shows its filter instead of the whole tree; false
    // without a context.
    bool IsFiltering() const;
    // The context's (else the current context's) filter, made and named in
    // the context when it has none.
    CQBFilter* GetFilter(CQBXContext* pContext = nullptr) const;
    // The item matched the search that made the filter.
    bool HasSearchKey(const CQBXID& id) const;

    // The text a row shows for its item (null: the item's own caption).
    void SetCaptionSource(std::function<std::string(const CNode&)> source) { m_captionSource = std::move(source); }
    std::string GetRowCaption(const CNode& node) const;
    // Where the context menu's commands go that the Selector does not
    // answer itself (null: nowhere).
    void SetCommandSink(std::function<void(UINT)> sink) { m_commandSink = std::move(sink); }
    void ForwardCommand(UINT nCommand) const
    {
        if (m_commandSink)
            m_commandSink(nCommand);
    }

    void AddEventRecipient(CSelectorEvents* pR) { m_recipients.AddRecipient(pR); }
    void RemoveEventRecipient(CSelectorEvents* pR) { m_recipients.RemoveRecipient(pR); }
    CSelectorEventInformer& GetSelectorEventInformer() { return m_recipients; }

    // ---- rows ----
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    CSelectorItem* GetItem(int i) const;
    int GetIndexOf(const CSelectorItem* pItem) const;
    // Searches from start to the end, then from 0; -1 when no row shows it.
    int GetItemIndexByNodeID(const CQBXID& id, int nStart = 0) const;
    // Searches outward from the hint, the nearest rows first; -1 when no
    // row shows it.
    int FindRowNear(const CQBXID& id, int nHint) const;
    // Rows in the row's collection.
    int CalcChildren(int i) const;
    int GetChildrenCount(const CQBXID& id) const;
    int GetChildrenIDs(int i, CNodeIDArray& ids) const;
    bool HasVisibleChildren(int i) const { return IsValidIndex(GetFirstChild(i)); }
    int GetFirstChild(int i) const;
    int GetLastChild(int i) const;
    int GetNextSibling(int i) const { return FindSibling(i, 1); }
    int GetPrevSibling(int i) const { return FindSibling(i, -1); }
    // The rows the searches and walks above have looked at, in all (a
    // measure of their work that does not depend on the machine's speed).
    std::uint64_t GetRowsVisited() const { return m_nRowsVisited; }
    // A row is brought up to date: the rows marked by the last
    // UpdateCollection may no longer all be marked.
    void ForgetMarkedCollection() { m_nMarkedFirst = m_nMarkedLast = -1; }

    // ---- locks ----
    void LockRedraw();
    void UnlockRedraw();
    bool IsRedrawLocked() const { return m_lockRedraw != 0; }
    void LockExternalEvents() { ++m_lockExternalEvents; }
    void UnlockExternalEvents() { if (m_lockExternalEvents > 0) --m_lockExternalEvents; }
    bool IsExternalEventsLocked() const { return m_lockExternalEvents != 0; }
    void DisableAutoSort() { ++m_disableAutoSort; }
    void EnableAutoSort();
    bool IsAutoSortDisabled() const { return m_disableAutoSort > 0; }

    // ---- structure ----
    bool Expand(int i, bool bMakeCurrent);
    bool Expand(const CQBXID& id, bool bMakeCurrent) { return Expand(GetItemIndexByNodeID(id), bMakeCurrent); }
    int Collapse(int i, bool bMakeCurrent);
    void SetAllExpanded(int i, bool bExpand);
    void RebuildAll(bool bSelectFirst);
    // The open row's children read again; the item (else the current one)
    // current again.
    void RebuildCollection(int i, const CNode* pMakeCurrent = nullptr);
    void UpdateItem(int i, bool bRedraw);
    void UpdateCollection(int i, bool bRedraw);
    void UpdateAll();
    void RedrawItem(int i);
    void RedrawCollection(int i, bool bAll);
    void RemoveNodeFromSelector(const CQBXID& id, const CNode* pParent);
    void RemoveNodesFromSelector(const CNodeIDArray& ids, const CNode* pParent);
    // With the context's filter (or the one given): an item not in it gets
    // no row.
    int InsertCollection(CNode* pNode, CSelectorItem* pParentRow, int nIndex, bool bUseContextFilter,
                         const CQBFilter* pFilter = nullptr);
    // The children the filter holds; the context's filter while filtering
    // when none is given.
    int InsertChildren(int i, CNode* pNode = nullptr);
    int InsertChildren(int i, const CQBFilter* pFilter, CNode* pNode);
    int ReinsertChildren(int i);
    int RemoveChildren(int i);
    void DeleteSelectorItems(int nFirst, int n);
    void Clear();
    void OnCountChanged() { m_pView->SetItemCount(GetCount()); }

    // ---- model events ----
    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;
    void OnContextChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    void OnAfterNodeAddedToTree(CNode* pNode);
    void OnAfterNodeRemovedFromTree(const CNode* pNode, const CNode* pParent);
    void OnAfterElemPropertyChanged(ELEM_PROPERTY property, CNode* pNode);
    void OnAfterElemPropertyChangedExt(const CQBXID& id, bool bWholeCollection);
    void OnNodeIDChanged(const CQBXID& oldID, const CQBXID& newID);
    // The rows of the filter; its current item (else row 0) current.
    void OnSetFilterOn();
    // The whole tree again. Mode 0 makes nothing current, 1 keeps the
    // current item, 2 goes to the context's current item.
    enum OffMode { OFF_PLAIN = 0, OFF_KEEP_CURRENT = 1, OFF_CONTEXT_CURRENT = 2 };
    void OnSetFilterOff(OffMode mode);
    void OnReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // Rows of folder links and file managers, and those the context sorts
    // automatically, keep their children sorted.
    bool AutoSorted(const CSelectorItem& row) const;
    // The item's children in the order the rows show them: the active
    // collection, sorted when the context sorts the item automatically
    // (and sorting is not suspended).
    CNodeVector GetSortedChildren(CNode& node) const;
    // Count 1 or 3 scrolls the current row into view (3 also forgets the
    // wish); 1. Any other count fits the column to the widest painted row
    // in view (at least the client width), applies a waiting horizontal
    // scroll and moves the caption editor; 0.
    int OnIdle(long nCount);

    // ---- vertical scrolling ----
    // The first row shown, and scrolling so that a row is first (as far as
    // the rows below it fill the page).
    int GetTopRow() const;
    void SetTopRow(int nRow);

    // ---- horizontal scrolling ----
    // The position within the column; 0 when the column fits.
    int GetHScrollPos() const;
    // The bar's minimum, maximum, page and position; false when the column
    // fits the client area.
    bool GetHScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const;
    // The horizontal bar moved the view by dx pixels: editing ends first,
    // keeping the text.
    void OnHScroll(int dx);
    // The scroll the idle pass applies once the column is wide enough; -1
    // for none.
    int GetPendingHScroll() const { return m_nPendingHScroll; }
    // Where the caption editor of the row goes, in client x: from the
    // caption's start to the row's right end, both less the scroll
    // position. False for no row.
    bool GetEditRect(int nRow, int& left, int& right);

    // ---- current item and selection ----
    int GetCurrentIndex() const;
    CSelectorItem* GetCurrentItem() const { return GetItem(GetCurrentIndex()); }
    CNode* GetCurrentNode() const;
    bool GetCurrentNodeID(CQBXID& id) const;
    int GetSelectedCount() const { return m_pView->GetSelectedCount(); }
    bool IsMultiSelect() const { return GetSelectedCount() > 1; }
    bool IsSelected(int i) const { return m_pView->GetItemState(i, LVIS_SELECTED) != 0; }
    int GetFirstSelectedIndex() const { return m_pView->GetNextItem(-1, LVNI_SELECTED); }
    int GetLastSelectedIndex() const;
    int GetSelectedIDs(CNodeIDArray& ids) const;
    int GetAnchor() const { return m_nAnchor; }
    int GetRangeEnd() const { return m_nRangeEnd; }
    int MakeCurrent(int i);
    int MakeCurrent(const CQBXID& id, bool bForce);
    bool MakeCenter(const CQBXID& id);
    bool Select(int i, bool bFocus);
    bool Deselect(int i);
    void ClearSelection();
    bool CanMultiSelect(int i) const;
    bool IsGroupSelected(bool bAnchored) const;
    bool MultiSelectSingle(int i);
    bool MultiSelect(int i, bool bExtend);
    void OnSelectAll();
    bool CanSelectAll() const;
    // The Selector got the focus: its frame and its document are told, and
    // the help topic becomes the Selector's page.
    void OnSetFocus();

    // ---- commands ----
    // The delete command: the recipients are asked to delete the selected
    // items (command 1) unless their parent row is read-only.
    void OnDelete();
    bool CanDelete() const;
    // The current column's cell of every selected row of the current row's
    // grid (the current row alone when it is not selected) is emptied in one
    // undo step; false when nothing changed.
    bool ClearCurrentCells();
    // The current column leaves every data row of the current row's grid,
    // the cells after it moving left, in one undo step; false when the
    // column may not be deleted or nothing changed.
    bool DeleteCurrentColumn();

    // ---- keys ----
    // Answers true when the key was one of the Selector's.
    bool OnKeyDown(unsigned nKey, bool bShift, bool bControl, bool bAlt);

    // ---- caption editing ----
    // Opens the editor on the current row's caption; false when it cannot.
    bool EnterEditMode(bool bSelectAll = false);
    // Closes the editor, storing its text (one undo step) unless cancelled.
    void ExitEditMode(bool bCancel);
    bool InEditMode() const { return m_pEdit != nullptr; }
    CSelectorEdit* GetSelectorEditCtrl() const { return m_pEdit.get(); }
    const CQBXID& GetEditedID() const { return m_idEdited; }
    // A key pressed in the editor: false when the Selector consumed it,
    // true when the editor should process it.
    bool OnKeyFromEdit(unsigned nKey, bool bShift, bool bControl);
    // After a key the Selector took from the editor: the idle pass and a
    // repaint, as after its own keys.
    void AfterEditKey();
    // The edit-caption command and its state.
    void OnEditCaption() { EnterEditMode(); }
    bool CanEditCaption() const;
    // What the editor is shown in (it asks with WM_CTLCOLOREDIT): the
    // edited item's caption colour (its own one of the 16, else "Selector
    // Text", also for an item gone) on the Selector's background, whose
    // brush is the answer, kept until the next question.
    HBRUSH OnCtlColorEdit(HDC dc);
    // The editor's font: the Selector font for a current caption without
    // attributes, else one made from it bold, italic, struck out or
    // underlined as the caption is (kept until the attributes change).
    HFONT GetEditFont();
    // The recipients hear of a new line after the current item, with the
    // text (kept by the caller) for it; nothing without a current row.
    void CreateNewLine(const char* pText);
    void OnUpdateNewLine(CCmdUI* pCmdUI);
    // While editing, the editor's commands come first.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // Upper (or lower) case of the edited text, else of the current
    // item's caption with one undo step.
    void UpperLowerCase(bool bLower);
    // A click on the current row's caption edits it 1.1 double-click times
    // later (when "SelectorEditCaptionOnClick" is on) unless another click
    // comes first; the timer's number.
    static constexpr unsigned kDelayedEditTimer = 3001;
    void OnCaptionClicked(int nRow, bool bWasCurrent);
    void SetDelayedEdit();
    void ResetDelayedEdit();
    void OnTimer(unsigned nID);
    // Tells the main window an item changed (WM_QBX_SAVE_NODE).
    void SaveNode(CNode* pNode);

    // ---- clipboard ----
    static constexpr UINT kCmdCopy = 57634;
    static constexpr UINT kCmdCut = 57635;
    static constexpr UINT kCmdPaste = 57637;
    static constexpr UINT kCmdPasteAgain = 42958;
    static constexpr UINT kCmdPastePlainText = 40104;
    static constexpr UINT kCmdPasteSpecial = 57639;
    static constexpr UINT kCmdTransport = 42806;
    // The selected items onto the clipboard; a cut then deletes them (one
    // undo step "Cut") unless their parent holds files.
    void OnCopyCut(bool bCut);
    bool CanCopyCut(bool bCut) const;
    // New items of what the data object (else the clipboard) offers, under
    // the parent (else the one the host names); 1 when the paste ran, 0
    // when it was refused.
    int Paste(UINT nCommand, CNode* pParent = nullptr, int nIndex = -1, CLIPFORMAT cf = 0, bool bAsAttachments = false,
              COleDataObject* pData = nullptr);
    bool CanPaste(UINT nCommand) const;
    // The ways the clipboard can be pasted, in a dialog; the one chosen is
    // pasted as Paste does. No embedded or linked objects: the desktop has
    // no OLE.
    void OnPasteSpecial();
    // Inserts the items through the host, last first, in one undo step;
    // the number inserted.
    int InsertNodes(CNodeVector& nodes, Undo::UndoAction action, bool bTransport, CNode* pTarget, int nIndex);
    // Tabs in a pasted caption under a parent that is no grid: replaced by
    // blanks unless the user says No (without asking under the root).
    bool CheckTab(CElement* pItem, const CElement* pParent) const;
    // Whether the current column of the grid row may be deleted (by a cut
    // of a whole column).
    bool CanDeleteColumn(const CSelectorItem* pGrid) const;

    // ---- moves ----
    // Puts the selected items at the position relative to the target row
    // (moved or copied by the effect) in one undo step; 1 when it ran, 0
    // when it was refused before anything changed.
    int AcceptSelection(CSelectorItem* pTarget, InsertPos pos, unsigned long effect, bool bDropEvents);
    enum class MoveCommand { Up, Down, Top, Bottom, Left, Right, IntoPrevious, IntoNext };
    // The command's state: the document idle and a target found.
    bool CanMove(MoveCommand command) const;
    void OnMove(MoveCommand command);
    // The target rows, -1 for none; the left and right modes: 0 the plain
    // move, 1 and 2 the moves of children or siblings that ask first.
    int GetMoveUpDownTarget(bool bDown) const;
    int GetMoveTopBottomTarget(bool bBottom) const;
    int GetMoveLeftTarget(int& nMode) const;
    int GetMoveRightTarget(int& nMode) const;
    int GetMoveIntoTarget(bool bNext) const;

    // ---- drag and drop ----
    // The face's pixels the drop positions are worked out in.
    struct CRowMetrics {
        int nRowHeight = 17;
        int nIndentBase = 4;   // left of level 0
        int nIndentStep = 16;
        int nCellWidth = 16;   // the icon (or expander) before the caption
    };
    void SetRowMetrics(const CRowMetrics& metrics) { m_metrics = metrics; }
    const CRowMetrics& GetRowMetrics() const { return m_metrics; }
    int RowFromPoint(int y) const;
    int GetRowTop(int nRow) const;
    int GetCaptionStart(int nRow) const;
    static constexpr InsertPos kAbove = 0x02000000;
    static constexpr InsertPos kNoDropPosition = 0xFFFFFFFF;
    static constexpr unsigned long kDropEffectLink = DROPEFFECT_LINK;
    // The position a point over the row means; kNoDropPosition for none.
    InsertPos DndGetDropPosition(int nRow, int x, int y) const;
    InsertPos DndGetLeftDropPosition(int nRow, int x) const;
    // The drop row, position and parent row for a point; null for none.
    CSelectorItem* DndHelper(int x, int y, int& nRow, InsertPos& pos, CSelectorItem*& pParent) const;
    // Null when the row takes the item (or, without one, the data) at the
    // position, else why not.
    const char* CanRowAccept(int nRow, const CNode* pItem, COleDataObject* pData, InsertPos pos) const;
    // Whether a drop there is allowed; the status text says why not.
    bool DndValidPosition(int nRow, COleDataObject* pData, InsertPos pos);
    const std::string& GetDndStatus() const { return m_dndStatus; }
    unsigned long GetDefaultDropEffect(const CSelectorItem& parent, COleDataObject* pData) const;
    // The window takes drops through a drop target of its own (made when
    // the window is); whether it has one.
    BOOL ConnectToOleDragging();
    void DisconnectFromOleDragging();
    CDndDropTarget* GetDropTarget() const { return m_pDropTarget; }
    // What the drop target asks while something is dragged over the window
    // (client points). Rows dragged from this window may be linked, other
    // data when it says so. The effects proposed are those of no key held:
    // the drop target applies the keys.
    BOOL DndIsLinkAllowed(COleDataObject* pData) override;
    DROPEFFECT DndEnter(COleDataObject* pData, CPoint point) override;
    DROPEFFECT DndDrag(COleDataObject* pData, CPoint point) override;
    void DndLeave() override;
    void DndHideTracker();
    // Scrolls one row height in the direction bits where the list allows,
    // hiding the mark first; TRUE when it scrolled.
    BOOL DndScroll(UINT nDirection, CPoint point) override;
    // The mark to paint: its row, where its bar starts, and whether it is
    // the pair of arrows of a drop into the row.
    bool GetDndMark(int& nRow, int& xBar, bool& bArrows) const;
    // Refuses (none) a drop within 200 ms of the drag's start or onto a row
    // whose item may not be written; else -1, on to the drop.
    DROPEFFECT DndPreDrop(COleDataObject* pData, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point) override;
    // TRUE when something was moved, copied or made; the Control key held
    // makes outside files attachments.
    BOOL DndDrop(COleDataObject* pData, DROPEFFECT effect, CPoint point) override;
    // A drag of a row out of the window: the effects allowed (0: none),
    // the data source (the caller deletes it) and the end.
    unsigned long GetAllowedDragEffects(int nRow) const;
    COleDataSource* BeginDragOf(int nRow);
    void EndDrag();
    // A move with the left button down, dx and dy from the press, while the
    // document is busy: no drag can start; past 5 pixels the user is told
    // why, the first time and then at most once a minute. False while the
    // document is idle.
    bool RefuseDragWhileBusy(int dx, int dy);
    static constexpr ULONGLONG kDragAlertPeriodMs = 60 * 1000;
    int GetDragOrigin() const { return m_nDragOrigin; }

    // ---- fonts, colours and row metrics ----
    // The Selector font; every row is re-measured and re-laid out.
    void SetFont(const LOGFONTA& font, bool bRedraw);
    // The font the options name (group "Font", "SelectorFont"); 1.
    int OnSetSelectorFont();
    const LOGFONTA& GetCharLogFont() const { return m_logFont; }
    HFONT GetCharFont() const { return m_hFont; }
    int GetCharHeight() const { return m_nCharHeight; }
    int GetExternalLeading() const { return m_nExternalLeading; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    // Pixels per tree level.
    int GetIndent() const { return m_nIndent; }
    int GetSizeBarWidth() const { return m_nSizeBarWidth; }
    // The row gap and the larger of the text and the icon cell.
    int GetItemHeight() const;
    // The row at a height of the window's client area, or -1.
    int GetRowAt(int y) const;
    // Whether the row shows an expander (it is open, or has something to
    // open), and its square in the client area; false for a row out of
    // view.
    bool RowHasExpander(int nRow) const;
    bool GetExpanderRect(int nRow, RECT& rc) const;
    // Where a row's caption text starts in the client area (after the
    // horizontal scroll).
    int GetCaptionLeft(int nRow);
    COLORREF GetForegroundColor() const;
    COLORREF GetHighlightColor() const;
    COLORREF GetHighlightTextColor() const;
    COLORREF GetBackgroundColor() const;
    COLORREF GetBorderColor() const;
    // The window's width, as the last OnSize told it.
    int GetClientWidth() const { return m_nClientWidth; }
    // Size bars depend on the width; dividers span it.
    void OnSize(int cx, int cy);
    // The font for caption attribute bits (kept until other bits are asked
    // for); the Selector font for 0.
    HFONT GetAttributeFont(unsigned bits);
    // A DC that measures text, the Selector font selected.
    HDC GetMeasureDC();
    // A flag option of the document's options; false without them.
    bool GetBoolOption(const char* group, const char* key) const;
    // The data file's item is open (its file loaded).
    bool IsOpenInSelector(const CNode& fileItem) const;

    // ---- the icon strip ----
    static constexpr UINT kIconStripResource = 3000;
    // Cuts the strip into icons and masks once; inverted on a dark
    // background.
    bool LoadBitmaps(UINT id);
    void DeleteBitmaps();
    int GetIconCount() const { return m_nIcons; }
    bool IconsInverted() const { return m_bIconsInverted; }
    // The DCs holding every cell side by side (cell n at x = n * 16): the
    // colour images and the masks (white where transparent); null before
    // LoadBitmaps.
    HDC GetIconDC() const { return m_hIconDC; }
    HDC GetMaskDC() const { return m_hMaskDC; }
    // Draws the icon of the cell (0 for icon number 1) with its top left at
    // (x, y) of the DC: on a screen of more device pixels (see
    // SetDevicePixelRatio) the strip drawn at that ratio through the DC's
    // painter, so that the icon has the device's detail; else through the
    // masks, as a bitmap is drawn. LoadBitmaps first.
    void DrawIcon(HDC dc, int nCell, int x, int y) const;

    // ---- painting ----
    // The off-screen row a row is painted into before it is copied once.
    class CRowPaintBuffer {
    public:
        CRowPaintBuffer() = default;
        ~CRowPaintBuffer();
        CRowPaintBuffer(const CRowPaintBuffer&) = delete;
        CRowPaintBuffer& operator=(const CRowPaintBuffer&) = delete;
        bool Create(int width, int height);
        // Grows, never shrinks.
        void EnsureSize(int width, int height);
        void CopyTo(HDC dc, int x, int y, int width, int height, int xSrc) const;
        HDC GetDC() const { return m_hDC; }
        int GetWidth() const { return m_nWidth; }
        int GetHeight() const { return m_nHeight; }

    private:
        HDC m_hDC = nullptr;
        HBITMAP m_hBitmap = nullptr;
        HGDIOBJ m_hOld = nullptr;
        int m_nWidth = 0;
        int m_nHeight = 0;
    };
    CRowPaintBuffer& GetRowBuffer() { return m_rowBuffer; }
    // Paints the row into the DC at the rectangle through the row buffer;
    // the width copied (0 when nothing was painted).
    int DrawItem(HDC dc, int nRow, const RECT& rcItem, bool bFocus);
    // The device pixels to a logical one of the DC the rows are painted on
    // next. Above 1 (a high-density screen, a scale factor) rows are drawn
    // straight onto the DC rather than through the row buffer, whose pixels
    // are the logical ones, and icons come from the strip drawn at the
    // ratio: text and icons then show at the screen's own resolution.
    void SetDevicePixelRatio(double ratio) { m_dDevicePixelRatio = ratio; }
    void DrawFocus(HDC dc, const RECT& rc, bool bSelected, bool bFocus) const;
    // Lays out the row now (before it is painted), so that its caption's
    // place is known.
    void UpdateRow(int nRow);
    // The row's item when a size bar goes beside it: the current row's
    // siblings only, no fields, dividers or rows under folder links.
    const CNode* CanHaveSizeBar(const CSelectorItem* pRow) const;
    // The grid column the current row's cell highlight is on.
    int GetCurrentColumn() const { return m_nCurrentColumn; }
    // The columns of the grid the row's children form (0: no grid), as
    // painted, else as their captions say.
    int GetGridColumnCount(const CSelectorItem* pParent) const;
    // The caption cell under x (client coordinates) of a row in a grid;
    // -1 when x is on none.
    int GetCaptionCellAt(int nRow, int x) const;
    // After a click on the row at x: the clicked cell's column; elsewhere
    // in a row of the same grid as the row current before, the column as
    // far as the grid has it; else column 0.
    void SetColumnOnClick(int nRow, int x, int nPreviousRow);
    void SetCurrentColumn(int nColumn) { m_nCurrentColumn = nColumn; }
    // With bScroll the view scrolls so that the current row's column is
    // seen (column 0: back to the left edge); a column past the column
    // width waits for the idle pass. bClampToGrid keeps it within the
    // parent's columns.
    void SetCurrentColumn(int nColumn, bool bScroll, bool bClampToGrid);

    // ---- icons and tips ----
    int GetElementIcon(const CElement* pElem) const;
    std::string GetSelectorIconTip(int nIcon, const CElement* pElem) const;
    std::string GetReadOnlyTip(const CElement* pElem) const;
    std::string GetFileTipName(const CElement* pElem) const;
    // The tip of the auto-sort icon: how the item sorts its children.
    std::string GetAutoSortTip(const CElement* pElem) const;
    // The tip of the painted row at x (when "SelectorShowIconTips" is on):
    // the icon's, else the whole caption of a row wider than the window;
    // empty for none.
    std::string GetTipAt(int nRow, int x) const;

    // ---- context menu and the commands on the current row ----
    static constexpr UINT kCmdUpperCase = 42796;
    static constexpr UINT kCmdLowerCase = 42797;
    static constexpr UINT kCmdTextColor = 40490;
    // The caption colour picker of the context menu.
    static constexpr UINT kCmdCaptionColorPicker = 40047;
    static constexpr UINT kCmdExpandCollapseAll = 42948;
    static constexpr UINT kCmdSpelling = 40369;
    static constexpr UINT kCmdSwitchWorkspace = 42800;
    // The host's frame, whose menus the context menu is made of.
    void SetFrame(CQBXFrame* pFrame) { m_pFrame = pFrame; }
    CQBXFrame* GetFrame() const { return m_pFrame; }
    // The right click (or, at -1, -1, the menu key on the current row) at
    // a point of the window: the menu is shown through the row view unless
    // the point lies more than 100 pixels into its column and right of it;
    // whether it was shown.
    bool OnContextMenu(int x, int y);
    // The row and grid column a menu is built for.
    void SetMenuLocation(int nRow, int nColumn)
    {
        m_nMenuRow = nRow;
        m_nMenuColumn = nColumn;
    }
    // The base menu with the kind's menus before and after it, pruned for
    // the row's item; FALSE without frame, row or item.
    BOOL CreatePopupMenu(CMenu& menu) override;
    // The menu is about to show: its caption colour command becomes a
    // colour picker; whether it did.
    BOOL OnShowPopupMenu(HMENU menu) override;
    // No commands of its own for a ribbon or floating bar: 0.
    int GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) override;
    // The caption colour the frame's colour button holds, as the nearest
    // standard colour (white-less "none" clears it).
    void OnTextColor();
    // The same for a colour picked (the colour of the picker's command).
    void ApplyCaptionColor(COLORREF color);
    bool CanTextColor() const;
    // The current row and its whole subtree opened, or closed when open.
    void OnExpandCollapseAll();
    bool CanExpandCollapseAll() const;
    // The spelling of the current caption, checked in place as the options
    // of topic and document captions say; true when the command is done
    // here, false when it goes on to the item's window (a topic, note or
    // e-mail, which the host is asked to show).
    bool OnSpellcheck();
    bool CanSpellcheck() const;
    // The current item's window is shown.
    void OnSwitchSelectorWorkspace();

    // ---- browse history ----
    void AddToBrowseUndo(const CQBXID& id);
    void AddToBrowseRedo(const CQBXID& id);
    void OnBrowseUndo();
    void OnBrowseRedo();
    bool CanBrowseUndo() const { return m_lockExternalEvents == 0 && !m_browseBack.empty(); }
    bool CanBrowseRedo() const { return m_lockExternalEvents == 0 && !m_browseForward.empty(); }
    const std::vector<CQBXID>& GetBrowseBack() const { return m_browseBack; }
    const std::vector<CQBXID>& GetBrowseForward() const { return m_browseForward; }
    // The entries of the history dialog: each item visited that still
    // exists, once, the most recent visit first.
    std::vector<CQBXID> GetBrowseHistory() const;
    // The history dialog; the item picked is made current.
    void OnBrowseHistory();
    bool CanBrowseHistory() const { return m_lockExternalEvents == 0; }
    // Changed after the window was made (the history's changed-only box).
    bool IsChangedSinceCreated(const CElement& elem) const;
    void SetTimeCreated(const COleDateTime& time) { m_timeCreated = time; }

protected:
    // The keys (with Alt too) and the focus, as the window's messages.
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    // A character typed while no caption is edited: the host hears of it
    // in upper case (WM_QBX_SELECTOR_KEY_PRESSED); E starts editing.
    void OnChar(UINT nChar, UINT nRepeat, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldFocus) override;
    // The mouse, as the window's messages: a press picks, extends or
    // opens a row, a move far enough from it drags the rows, a release on
    // the current caption may edit it; the wheel scrolls the rows.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // The middle button's press, which the window layer has no handler
    // for.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) override;
    void OnContextMenu(CWnd* pWnd, CPoint point) override;
    // The window takes drops from its making to its end.
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    // A key that cannot act.
    virtual void Beep();
    // An item handed over by a drop, with its former parent.
    virtual void OnItemDropped(const CQBXID& id, const CQBXID& formerParentID);
    // The editor moves to another row (Up, Down, Left, Right at the ends).
    void MoveEditTo(int nTarget, int nCaret);
    // Backspace at the start (backwards) or Delete at the end: the row and
    // its neighbour are joined into one item after the question.
    void JoinFromEdit(bool bBackwards);
    CSelectorRowView& GetView() const { return *m_pView; }

private:
    // Where the rows stand in view, the current one, and whose siblings
    // they are (the rows show the current row's siblings' size bars).
    struct CRowsPlace {
        int nTop = 0, nHPos = 0, nCount = 0, nColumn = 0, nCurrent = -1;
        const CSelectorItem* pParent = nullptr;
    };
    CRowsPlace GetRowsPlace() const;
    // After a key: every row is painted again, unless the key only moved the
    // current row (pBefore, its place before) among the same siblings and
    // scrolled less than a page; then the rows it changed are enough.
    void PaintAfterKey(const CRowsPlace* pBefore);
    bool IsDraggedRow(const CSelectorItem& row) const;
    // The drag's status text in the frame's status bar, else the face's.
    void ShowDndStatus();
    bool DropAt(COleDataObject* pData, DROPEFFECT effect, int x, int y, bool bControl);
    // The row's item; a row without one is a broken invariant.
    CNode* RowNode(int i) const;
    // The item of the row a left or right move starts from (a row with a
    // parent row), else null; and whether its modes 1 and 2 apply.
    CNode* SideMoveNode(int r) const;
    bool HasSideMoveModes(int r) const;
    // The row a paste puts its items under: the reference row when alone
    // and open, else its parent row; -1 for none.
    int GetPasteTargetRow() const;
    // A grid's column or cell copy or cut (mode 1 or 2 of the column-mode
    // choice); false when it stopped before its end.
    bool CopyCutCells(bool bCut, int nMode, const CSelectorItem* pParentRow, CNode* pCurrentNode);
    // The writable items of the current row's grid (the selected ones and
    // the current one, or every data row) and the caption cell of the
    // current column; none when a row of them is read-only.
    std::vector<CElement*> CurrentGridRows(bool bSelectedOnly, int& nCell) const;
    // Deletes the current column's cell of those rows (its text alone, or
    // with its separator) in one undo step of the action.
    bool ChangeCurrentCells(bool bSelectedOnly, Undo::UndoAction action, bool bWithSeparator);
    // The texts of a column or cell copy into the grid at the reference
    // row; 1 when the paste ran, 0 when it was refused.
    int PasteColumnOrCell(COleDataObject* pData, int nReferenceRow, int nTargetRow, UINT nCommand);
    InsertPos ResolvePosition(const CSelectorItem& target, InsertPos pos) const;
    void MoveTopBottom(bool bBottom);
    void MoveLeft();
    void MoveRight();
    void SelectRows(const std::vector<int>& rows);
    // The rows handed to row r at the position in one undo step "Move";
    // r current afterwards.
    void MoveRowsAround(int r, const std::vector<int>& rows, InsertPos pos);
    std::vector<int> ChildRows(int i) const;
    std::vector<int> NextSiblingRows(int i) const;
    void OnRowStateChanged(int nRow, unsigned oldState, unsigned newState) override;
    bool SetExpanded(const CQBXID& id, bool bExpand);
    void SetSubtreeExpanded(CNode* pNode, bool bExpand);
    void ShiftMarksOnInsert(int nIndex);
    // Keep the marked collection's rows in step with n rows that came in at
    // (or left from) the index.
    void ShiftMarkedOnInsert(int nIndex, int n);
    void ShiftMarkedOnDelete(int nFirst, int n);
    // The row of the node, the marked collection's parent row tried first.
    int FindCollectionRow(const CQBXID& id, int nStart = 0) const;
    // A database switched between its records and its fields.
    void OnRecordModeChanged(CNode* pNode);
    // The rows of the node's shown children and of their open descendants,
    // in order, under the row.
    void CollectChildRows(CSelectorItem* pRow, CNode& node, const CQBFilter* pFilter,
                          std::vector<std::unique_ptr<CSelectorItem>>& out);
    // The context's filter while filtering, else none.
    CQBFilter* GetActiveFilter() const;
    void SetSubtreeExpandedInFilter(CQBFilter& filter, CNode* pNode, bool bExpand);
    void CollapseForSelection(int i, int& nTarget);
    void FireCommand(SEL_COMMAND command);
    // Plain (or, with extend, a range to) the row; false when it cannot.
    bool ProcessSelect(int i, bool bExtend);
    // The nearest row after (step 1) or before (-1) with the same parent row.
    int FindSibling(int i, int nStep) const;
    // Makes current the last entry of the list whose item exists, dropping
    // the entries of items gone; MakeCurrent's result, or kBrowseRanOut.
    static constexpr int kBrowseRanOut = -2;
    int BrowseTo(std::vector<CQBXID>& list);

    void ResetMetrics();
    // The Selector font with the attribute bits, kept in hKept until other
    // bits are asked for; the Selector font for 0 or when it cannot be made.
    HFONT KeptAttributeFont(HFONT& hKept, unsigned& nKeptBits, unsigned bits);
    HMENU LoadHostMenu(UINT id) const;
    // The idle pass after the user's input: the current row into view, and
    // the rows painted again (only those a move changed when given where
    // the rows stood before it).
    void AfterInput(const CRowsPlace* pBefore = nullptr);
    // A press of another button than the left: the focus, nothing picked.
    void OnOtherButtonDown();
    // The press a drag or a delayed caption edit may follow.
    CPoint m_pressAt;
    int m_nPressRow = -1;
    bool m_bClickOnCurrentCaption = false;
    bool m_bRowDragging = false;
    // The wheel's turn short of a step.
    int m_nWheelRest = 0;

    // The rows' states while no face lends its view.
    CSelectorRowView m_ownView;
    CSelectorRowView* m_pMadeOver;   // the view the window was made over
    CSelectorRowView* m_pView;
    std::vector<std::unique_ptr<CSelectorItem>> m_items;
    LOGFONTA m_logFont{};
    HFONT m_hFont = nullptr;
    HFONT m_hAttributeFont = nullptr;
    unsigned m_nAttributeBits = 0;
    HDC m_hMeasureDC = nullptr;
    HGDIOBJ m_hMeasureOldFont = nullptr;
    int m_nCellWidth = 16;
    int m_nCellHeight = 16;
    int m_nCharHeight = 16;
    int m_nExternalLeading = 0;
    int m_nRowGap = 1;
    int m_nIndent = 10;
    int m_nSizeBarWidth = 100;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nCurrentColumn = 0;
    int m_nPendingHScroll = -1;
    CQBXID m_idLastIdleEdited;
    int m_nIcons = 0;
    bool m_bIconsInverted = false;
    // The strip loaded is the program's own (kIconStripResource).
    bool m_bStripOwn = false;
    HDC m_hIconDC = nullptr;
    HDC m_hMaskDC = nullptr;
    HGDIOBJ m_hIconOld = nullptr;
    HGDIOBJ m_hMaskOld = nullptr;
    CRowPaintBuffer m_rowBuffer;
    double m_dDevicePixelRatio = 1;
    CQBXFrame* m_pFrame = nullptr;
    std::function<std::string(const CNode&)> m_captionSource;
    std::function<void(UINT)> m_commandSink;
    int m_nMenuRow = -1;
    int m_nMenuColumn = 0;
    COleDateTime m_timeCreated = COleDateTime::GetCurrentTime();
    int m_nAnchor = -1;
    int m_nRangeEnd = -1;
    CQBXID m_idContext;
    unsigned m_lockExternalEvents = 0;
    unsigned m_lockRedraw = 0;
    unsigned m_nDeleting = 0;
    mutable std::uint64_t m_nRowsVisited = 0;
    // The rows of the collection UpdateCollection marked last, from its
    // parent's row to its last row, kept while all of them stay marked:
    // a run of removals or insertions under one parent marks them once.
    int m_nMarkedFirst = -1;
    int m_nMarkedLast = -1;
    // Where the last row left or came in: the next one of a run is near.
    int m_nRowHint = 0;
    // The item leaving now from under a collapsed row.
    CQBXID m_idLeavingUnshown;
    CQBX* m_pQBX = nullptr;
    CQBXDocument* m_pDoc = nullptr;
    CSelectorEventInformer m_recipients;
    bool m_bLongOperation = false;
    std::vector<CQBXID> m_browseBack;
    std::vector<CQBXID> m_browseForward;
    int m_nBrowsing = 0;
    int m_disableAutoSort = 0;
    CQBXID m_idLastCurrent;
    bool m_bEnsureVisible = false;
    CRowMetrics m_metrics;
    int m_nDragOrigin = -1;
    CSelectorItem* m_pDndRow = nullptr;
    CSelectorItem* m_pDndParent = nullptr;
    InsertPos m_dndPos = 0;
    bool m_bDndMarkShown = false;
    CDndDropTarget* m_pDropTarget = nullptr;
    std::string m_dndStatus;
    bool m_bDelayedEdit = false;
    CQBXID m_idClicked;
    std::unique_ptr<CSelectorEdit> m_pEdit;
    HFONT m_hEditFont = nullptr;
    unsigned m_nEditFontBits = 0;
    HBRUSH m_hEditBrush = nullptr;
    bool m_bDragAlertShown = false;
    ULONGLONG m_nLastDragAlert = 0;   // when the busy alert was last shown
    CQBXID m_idEdited;
    std::string m_textBeforeEdit;
};
