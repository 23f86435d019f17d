// The list view control in report view, as MFC's CListCtrl wraps it:
// columns with a heading and a width, items with a text per column and a
// value of the caller's (item data), the extended styles, and the custom
// drawing by which a parent paints cells itself (NM_CUSTOMDRAW through
// WM_NOTIFY, as Windows asks it). A headless list keeps all of it; painting
// runs the custom-draw exchange into any DC, so what a parent draws can be
// read back by pixel. User-interface thread only.
#pragma once

#include "platform/ui/accessible.h"
#include "platform/ui/listviewstates.h"
#include "platform/ui/notifycodes.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVSIL_SMALL = 1;
// What a click (NM_CLICK, NM_DBLCLK) tells: the row (-1 below the rows) and
// the column.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
};
// An item's states changed (NMLISTVIEW, uChanged LVIF_STATE), told after
// the change.
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVIF_STATE = 0x0008;
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    LPARAM lParam = 0;
};
// Editing an item's label: the parent hears the beginning (an answer other
// than 0 stops it) and the end, with the text typed, or null when the edit
// was cancelled; an answer other than 0 to the end takes the text as the
// label.
constexpr UINT LVN_BEGINLABELEDIT = static_cast<UINT>(-105);
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-106);
struct LVITEM {
    UINT mask = 0;
    int iItem = -1;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    const char* pszText = nullptr;
    LPARAM lParam = 0;
};
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr int LVIR_BOUNDS = 0;

// The custom-draw exchange: the stages the parent hears and its answers.
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_SUBITEM = 0x00020000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc{};
    DWORD_PTR dwItemSpec = 0;   // the item's index
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;     // the item's data
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

struct LVFINDINFO {
    UINT flags = 0;
    const char* psz = nullptr;
    LPARAM lParam = 0;
};

class CEdit;
class CImageList;

class CListCtrl : public CWnd, public ui::IAccessibleRows {
public:
    CListCtrl();
    ~CListCtrl() override;

    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 17;

    const char* GetWindowClassName() const override { return "SysListView32"; }

    // The new column's index (at most the count); width -1 fits the heading.
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    std::string GetColumnHeading(int column) const;

    // The new item's index (at most the count), -1 for a negative one.
    int InsertItem(int item, const char* text);
    // With the picture of that number in the small image list.
    int InsertItem(int item, const char* text, int image);
    int GetItemImage(int item) const;
    // The list of the items' small pictures (the caller keeps it); the one
    // before is answered.
    CImageList* SetImageList(CImageList* list, int type);
    CImageList* GetImageList(int type) const { return type == LVSIL_SMALL ? m_pSmallImages : nullptr; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    BOOL SetItemText(int item, int subItem, const char* text);
    // "" for an item or column that is not there.
    std::string GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    // The first item after start (-1: from the first) whose data
    // (LVFI_PARAM) or first text (LVFI_STRING, ASCII case ignored) matches;
    // -1 for none.
    int FindItem(const LVFINDINFO* find, int start = -1) const;

    // The item's states of the mask (LVIS_SELECTED, LVIS_FOCUSED); 0 for an
    // item that is not there.
    UINT GetItemState(int item, UINT mask) const;
    // Sets the states of the mask; item -1: every item. One item at most
    // has the focus, and a LVS_SINGLESEL list one selected item at most.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetSelectedCount() const;
    // The first item after start (-1: from the first) that has the states
    // the flags ask (LVNI_SELECTED, LVNI_FOCUSED; LVNI_ALL: any); -1 for none.
    int GetNextItem(int start, unsigned flags) const;

    DWORD GetExtendedStyle() const { return m_dwExtendedStyle; }
    // Answers the styles before.
    DWORD SetExtendedStyle(DWORD styles);

    // A cell's place in the list's client area: rows under the header, the
    // columns side by side. FALSE for an item or column that is not there.
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;

    // The row under the point of the client area; -1 on the header or
    // below the rows.
    int HitTest(CPoint point) const;

    // The rows scroll under the header: the first row shown, how many fit
    // wholly, and scrolling so that a row is seen (wholly, unless partly
    // is enough).
    int GetTopIndex() const { return m_nTopIndex; }
    int GetCountPerPage() const;
    BOOL EnsureVisible(int item, BOOL partialOK);

    // Starts editing the item's label in an edit over its first cell,
    // holding its text, all selected and focused (the parent may change
    // the edit's text while it hears LVN_BEGINLABELEDIT). Return or the
    // focus leaving ends the edit with the text, Escape cancels it. Null
    // when the item is not there or the parent refused.
    CEdit* EditLabel(int item);
    // The edit while a label is edited, else null.
    CEdit* GetEditControl() const;
    // Ends the edit as Escape does.
    void CancelEditLabel();

    // Paints the list into the DC through the custom-draw exchange with
    // the parent: a cell the parent skipped keeps what the parent drew,
    // the others get their text.
    void Paint(HDC dc);

    // A screen reader reads each row as its first column's text, the other
    // columns under their headings as its description; the focused row is
    // the current one.
    int GetAccessibleRowCount() override { return GetItemCount(); }
    BOOL GetAccessibleRow(int row, ui::AccessibleRow& out) override;
    int GetAccessibleCurrentRow() override { return GetNextItem(-1, LVNI_FOCUSED); }
    int GetAccessibleRowAt(POINT point) override { return HitTest(CPoint(point.x, point.y)); }

protected:
    void OnPaint() override;
    // A click selects and focuses the row under the pointer (with Ctrl in
    // a list of many selections it toggles the row instead; below the rows
    // it clears the selection); then a click and a double click are told
    // to the parent (NM_CLICK, NM_DBLCLK with the row under the pointer).
    // Selected rows are painted in the highlight colours.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // The arrows, the page keys, Home and End move the focused row (and
    // the selection with it) and keep it in sight; F2 edits the focused
    // row's label in a list of editable labels.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    class CLabelEdit;
    friend class CLabelEdit;
    // Ends the label edit: with the text typed, or cancelled.
    void EndLabelEdit(bool keep);
    // The columns' headings in the strip above the rows.
    void PaintHeader(HDC dc) const;
    void SetTopIndex(int top);
    // The vertical bar shows while the rows do not all fit.
    void UpdateScrollBar();
    LRESULT Notify(NMLVCUSTOMDRAW& draw, DWORD stage) const;
    void NotifyClick(UINT code, CPoint point);

    struct Column {
        std::string heading;
        int format = LVCFMT_LEFT;
        int width = 0;
    };
    struct Item {
        std::vector<std::string> texts;
        DWORD_PTR data = 0;
        int image = -1;
        UINT state = 0;
    };
    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    DWORD m_dwExtendedStyle = 0;
    CImageList* m_pSmallImages = nullptr;
    int m_nTopIndex = 0;
    std::unique_ptr<CLabelEdit> m_pLabelEdit;
    int m_nEditedItem = -1;
    // Edits that ended while their own handler ran; freed at the next edit.
    std::vector<std::unique_ptr<CLabelEdit>> m_retired;
};
