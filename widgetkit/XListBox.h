// XListBox: the shared owner-drawn list box. Each row holds an object the
// list owns (a heap std::string by default) whose text is shown as a line
// of the line format below: text bytes (32 and up, UTF-8) interleaved with
// command bytes 1 to 22 that change colours and fonts, set indents and tab
// origins, place the list's bitmaps (which also act as the row's buttons,
// getBtnIDByHitPoint), draw separators and colour boxes and mark a
// highlighted span. A command whose parameters run past the line's end
// ends the line; an unknown command is traced and skipped. Rows are drawn
// into one shared buffer (CDrawBuffer) and copied to the screen. On top of
// the list box: a remembered selection that derived classes may refuse
// row by row (OnSelect), keys that skip refused rows, Delete, a double
// click told to the parent, a drag gesture with four states, counted
// switching off of drawing, bitmaps cut from strips with generated masks,
// and in-place editing of the selected row (XEdit), whose wrapped lines
// the row keeps as soft breaks (byte 10) beside its hard breaks (byte 13).
// User-interface thread only; the shared buffer, end position and
// focus rectangle assume that no two lines are drawn at once.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/accessible.h"
#include "platform/ui/window.h"
#include "widgetkit/Dnd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XEdit;

// The memory DC every line is drawn into: screen-compatible, starting at
// 40 x 200 pixels and only ever growing.
class CDrawBuffer : public CDC {
public:
    CDrawBuffer();
    ~CDrawBuffer() override;
    // The buffer, at least width x height (each side grown to the larger).
    CDrawBuffer* Prepare(int width, int height);
    // Copies the top-left width x height to the DC at (x, y).
    void CopyTo(CDC* destination, int x, int y, int width, int height);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    int m_nHeight = 0;
    int m_nWidth = 0;
};

// A new bitmap of the screen's colour depth into the holder; FALSE when it
// cannot be made.
BOOL CreateScreenBitmap(CBitmap& bitmap, int width, int height);

class XListBox : public CListBox, public CDnd, public ui::IAccessibleRows {
public:
    // The in-place editor's control id.
    static constexpr UINT kEditControlId = 42805;

    XListBox();
    ~XListBox() override;

    // The list box with the style plus WS_CLIPCHILDREN, LBS_WANTKEYBOARDINPUT,
    // LBS_USETABSTOPS and owner drawing (variable with IsVariableHeight);
    // WM_CREATE runs Initialize.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Takes the place of a dialog's (or dialog bar's) list box, with its
    // place and style plus those Create adds; whether that worked.
    BOOL SubclassXListBox(UINT id, CWnd* parent);
    // Extra item height 1, the stock system font, drag state 0.
    virtual void Initialize();

    // ---- Rows ----
    // The list owns the object from here on (freed when adding fails);
    // the control's answer.
    virtual int Add(void* object);
    virtual int Insert(int index, void* object);
    // The remaining count; -1 when OnDelete refuses.
    int Delete(int index);
    void ResetContent();
    // Frees a row's object (the base class's: a std::string).
    virtual void DeletePtr(void* object);
    virtual void* GetAt(int index) const;
    // The row's text; purpose 1 when it is wanted for editing.
    virtual std::string GetStringAt(int index, int purpose = 0) const;
    virtual void GetAsString(int index, std::string& text) const;
    // Replace the object (the old one freed); neither redraws nor
    // re-measures the row.
    virtual BOOL SetStringAt(int index, const std::string& text);
    virtual void SetAt(int index, void* object);
    int GetCount() const { return m_nSize; }
    void InvalidateItem(int index);
    bool IsItemVisible(int index) const;
    // The row under the point (client coordinates), -1 for none.
    int idxMapRow(CPoint point) const;
    // -1 when the row is the selection already or OnSelect refuses it.
    int SetCurSel(int index);
    int GetCurrentSelection() const { return m_nCurSel; }

    // ---- Bitmaps (numbered from 0 here, from 1 in lines) ----
    virtual int AddBitmap(UINT imageId, UINT maskId = 0);
    virtual BOOL AddBitmaps(UINT stripId, int cellWidth, int cellHeight = 0);
    virtual void DeleteBitmap(int index);
    virtual CBitmap* GetBitmap(int index, BOOL mask) const;
    virtual int GetNBitmaps() const { return static_cast<int>(m_images.size()); }
    BOOL GetInvertBitmaps() const { return m_bInvertBitmaps; }
    void SetInvertBitmaps(BOOL invert) { m_bInvertBitmaps = invert; }

    // ---- Fonts and tabs ----
    virtual void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() { return &m_font; }
    int GetCharHeight() const { return m_nCharHeight; }
    int GetExternalLeading() const { return m_nExternalLeading; }
    int GetAveCharWidth() const { return m_nAveCharWidth; }
    void SetExtraItemHeight(int pixels) { m_nExtraItemHeight = pixels; }
    void SetTabStops(const int& distance);
    void SetTabStops(int count, const int* stops);
    void SetTabStops() {}
    int GetNextTabPosition(int x, int tabs, BOOL dialogUnits) const;

    // ---- Drawing ----
    // False switches drawing off once more, true on once less; at 0 the
    // list is invalidated and the size bar valid. Whether drawing is on.
    BOOL SetRedraw(BOOL redraw = TRUE);
    bool DrawingEnabled() const { return m_nRedrawCount == 0; }
    int GetRedrawOffCount() const { return m_nRedrawCount; }
    BOOL IsSizeBarValid() const { return m_bSizeBarValid; }
    void SetSizeBarValid(BOOL valid) { m_bSizeBarValid = valid; }

    // ---- The line format ----
    // Draws the line at (0, 0); flags bit 0: highlighted.
    void DrawLine(CDC* dc, CSize size, std::string_view text, WORD flags, int item, BOOL sizeBar);
    virtual int MeasureString(std::string_view text);
    virtual int GetLineHeight(std::string_view text);
    int GetLineExtent(int item);
    // The 1-based number of the row's bitmap under the point, -1 for none.
    int getBtnIDByHitPoint(CPoint point);
    // The shared end position and focus rectangle of the last drawn line.
    static CPoint GetLastLineEnd();
    static CRect GetLastFocusRect();
    // The shared buffer (made on first use).
    static CDrawBuffer& GetDrawBuffer();

    // The text a line shows, without its commands: tabs as spaces, the
    // lines after the first joined by spaces in a multi-line list.
    std::string GetShownText(std::string_view line);

    // ---- What a screen reader reads: the rows' shown texts ----
    int GetAccessibleRowCount() override { return GetCount(); }
    BOOL GetAccessibleRow(int row, ui::AccessibleRow& out) override;
    int GetAccessibleCurrentRow() override { return CListBox::GetCurSel(); }
    int GetAccessibleRowAt(POINT point) override { return idxMapRow(CPoint(point.x, point.y)); }

    // ---- Dragging and OLE ----
    bool IsDragging() const { return m_nDragState == 3; }
    int GetDragState() const { return m_nDragState; }
    BOOL ConnectToOleDragging();
    void DisconnectFromOleDragging();
    DROPEFFECT DndEnter(COleDataObject* data, CPoint point) override;
    void DndLeave() override;
    BOOL DndScroll(UINT direction, CPoint point) override;
    virtual void DndInvertTracker(const RECT* rect);

    // ---- In-place editing ----
    virtual void EnterEditMode(UINT character = 0, BOOL keyDown = FALSE);
    virtual void ExitEditMode();
    // Ends the edit, the text from the caret on into tail, the text before
    // it kept in the row; without an edit tail is emptied and TRUE answered.
    virtual BOOL ExitEditModeSplit(std::string& tail);
    virtual void UpdateEdit();
    virtual void UpdateEditPlacement();
    virtual XEdit* CreateEditAt(int index);
    virtual void GetEditRect(RECT* rect);
    virtual BOOL IsEditMultiLine() { return TRUE; }
    XEdit* GetEdit() const { return m_pEdit.get(); }
    int GetEditIdx() const { return m_nEditIdx; }
    BOOL IsEditing() const { return m_bEditing; }
    // The editor's keys and characters (TRUE: on to the editor).
    virtual BOOL OnKeyFromEdit(UINT& key);
    virtual BOOL OnCharFromEdit(UINT& character) { (void)character; return TRUE; }
    virtual BOOL AfterEditCharProcessing(UINT& character) { (void)character; return TRUE; }
    virtual CFont* GetEditFont() { return &m_font; }
    virtual BOOL CanEdit() { return TRUE; }
    virtual BOOL ValidEditKey(UINT key);
    virtual int GetEditUnitsPerTab() { return 32; }


    // ---- Colours ----
    virtual COLORREF GetHighlightColor();
    virtual COLORREF GetHighlightTextColor();
    virtual COLORREF GetInactiveHighlightColor() { return GetHighlightColor(); }
    virtual COLORREF GetInactiveHighlightTextColor() { return GetHighlightTextColor(); }
    virtual COLORREF GetBackgroundColor();
    virtual COLORREF GetForegroundColor();
    virtual COLORREF GetGrayColor();
    virtual COLORREF GetBorderColor();
    virtual COLORREF GetItemBgColor(void* object, int item) { (void)object; (void)item; return GetBackgroundColor(); }
    virtual COLORREF GetItemFgColor(void* object, int item) { (void)object; (void)item; return GetForegroundColor(); }

    // The owner-draw hooks of the list box.
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    int CompareItem(LPCOMPAREITEMSTRUCT compareItem) override;
    void DeleteItem(LPDELETEITEMSTRUCT deleteItem) override;

protected:
    // Hooks of derived classes, with the base class's answers.
    virtual BOOL OnSelect(int item);
    virtual BOOL OnDelete(int item) { (void)item; return TRUE; }
    virtual BOOL ShowSelectionOutOfFocus() { return TRUE; }
    virtual BOOL IsVariableHeight() { return TRUE; }
    virtual void DrawItemSizeBar(CDC* dc, const CRect& rect, int item) { (void)dc; (void)rect; (void)item; }
    virtual void DrawFocus(CDC* dc, const CRect& rect, UINT state);
    virtual BOOL ShowSelectionOnWholeLine() { return TRUE; }
    virtual int GetUnitsPerTab() { return 28; }
    virtual void GetDragRect(int item, RECT* rect);
    virtual BOOL StartDrag(int item) { (void)item; return FALSE; }
    virtual BOOL DragOver(CPoint point) { (void)point; return TRUE; }
    virtual void DropOver(CPoint point, int item) { (void)point; (void)item; }
    virtual void AbortDragging();
    virtual BOOL AllowScrollDuringDrag() { return TRUE; }
    virtual void OleHideInsertionPoint() {}
    // Adds the extended style; CREATESTRUCT as CreateEx will take it.
    virtual BOOL PreCreateWindow(CREATESTRUCT& create) { (void)create; return TRUE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newFocus) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnEraseBkgnd(CDC* dc);

    // The control's own selection read again when it is unset (-2).
    int ReadCurrentSelection();
    // The height a row of this text takes (with the extra item height).
    int MeasureRow(std::string_view text);

    int m_nCurSel = -2;
    int m_nSize = 0;
    int m_nDragState = 0;
    int m_nDragItem = -1;
    CPoint m_dragStart{0, 0};

private:
    struct LineState;
    // The style plus what every list of this class has.
    DWORD StyleOfOwnList(DWORD style);
    // The tallest bitmap of the text (16 with command 18) and its lines,
    // up to the first break unless breaks are counted.
    int ScanHeights(std::string_view text, bool countBreaks, int* lines);
    // The font of a command 12 attribute (0: the list's own).
    CFont* GetAttributeFont(BYTE attribute);
    void DrawBitmap(CDC* dc, LineState& state, int number, bool over);
    void PrepareHiddenLine(int item, int height);
    // What rows and messages do to an open in-place edit.
    void OnRowInserted(int index);
    void OnRowDeleted(int index, int height);
    void OnRowGoing(int index);
    bool OnEditPress(int item);
    bool OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnEditResize();
    void OnEditScrolled();
    void EndEditWithoutSaving();
    // The editor's text in item form, and the caret positions mapped onto it.
    std::string ReadEditText(int* selStart = nullptr, int* selEnd = nullptr);
    // Closes the editor window; the object lives on until the next edit (a
    // key in the editor may end the edit from inside the editor).
    void CloseEditor();

    std::vector<int> m_tabStops{-1, 50};
    std::vector<std::unique_ptr<CBitmap>> m_images;
    std::vector<std::unique_ptr<CBitmap>> m_masks;
    // The in-place editor's background (WM_CTLCOLOREDIT), remade on each ask.
    CGdiObject m_editBrush;
    BOOL m_bSizeBarValid = FALSE;
    BOOL m_bInvertBitmaps = FALSE;
    int m_nRedrawCount = 0;
    int m_nCharHeight = 0;
    int m_nExternalLeading = 0;
    int m_nExtraItemHeight = 0;
    int m_nAveCharWidth = 1;
    CFont m_font;
    CFont m_attributeFont;
    BYTE m_chCachedAttribute = 0;
    bool m_bHitSearching = false;
    int m_nHitBitmap = -1;
    CPoint m_hitPoint{0, 0};
    BOOL m_bOleDragInside = FALSE;
    CDndDropTarget* m_pDropTarget = nullptr;
    DWORD m_nOwnerThread;
    BOOL m_bEditing = FALSE;
    std::unique_ptr<XEdit> m_pEdit;
    std::unique_ptr<XEdit> m_pClosedEdit;
    int m_nEditIdx = -1;
    int m_nEditLineCount = 0;
    std::string m_strEditStartText;
};
