// List boxes and combo boxes that hold a list of texts, on the windows of
// platform/ui/wnd.h, and the main window of a thread: each thread has one
// of its own (AfxGetMainWnd). A window is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/geometry.h"

#include <string>
#include <vector>

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

// List and combo box styles and the notifications their parents get.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr int LB_ERRSPACE = -2;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
// The edit text changed and is about to show (before CBN_EDITCHANGE).
constexpr UINT CBN_EDITUPDATE = 6;

// The calling thread's main window (null until set); the window must
// outlive the setting.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);

// The records of an owner-drawn list's rows (ODT_LISTBOX): its height
// asked for, two rows compared (the first the one being placed), a row
// going.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODS_GRAYED = 0x0002;
struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    UINT_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
struct COMPAREITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    HWND hwndItem = nullptr;
    UINT itemID1 = 0;
    UINT_PTR itemData1 = 0;
    UINT itemID2 = 0;
    UINT_PTR itemData2 = 0;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;
struct DELETEITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    HWND hwndItem = nullptr;
    UINT_PTR itemData = 0;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

// A list box's or combo box's list of texts, with the selected item (-1
// for none). Every row also holds the caller's item data. A list with
// LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE shows rows of its own
// drawing: each row has a height (one common height in a fixed list),
// rows are added as item data (AddItemData; placed by CompareItem with
// LBS_SORT, measured by MeasureItem in a variable list), a row going is
// told to DeleteItem, and the list paints its rows from the top index
// down through DrawItem, scrolls (WS_VSCROLL), and moves its selection by
// the arrow, page, home and end keys and the mouse, as the platform's
// list box does (LBN_SELCHANGE and LBN_DBLCLK with LBS_NOTIFY).
class CListBox : public CWnd {
public:
    const char* GetWindowClassName() const override { return "ListBox"; }
    void ResetContent();
    // The new item's index.
    int AddString(const char* text);
    // Inserts before the index (-1: at the end); the new item's index, LB_ERR
    // for an index outside.
    int InsertString(int index, const char* text);
    // The number of items left, LB_ERR for an index outside.
    int DeleteString(int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The item's length, LB_ERR (text untouched) for an index outside.
    int GetText(int index, std::string& text) const;
    const std::vector<std::string>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_nCurSel; }
    // LB_ERR for an index outside (the selection goes; -1 too).
    int SetCurSel(int index);

    bool IsOwnerDrawn() const { return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // A row of item data (an owner-drawn list's, which keeps no text):
    // the new row's index, LB_ERR for an index outside.
    int AddItemData(DWORD_PTR data);
    int InsertItemData(int index, DWORD_PTR data);
    // LB_ERR for an index outside.
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // A variable list's row height; a fixed list's common height (any
    // index). LB_ERR for an index outside a variable list.
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetTopIndex() const { return m_nTopIndex; }
    // Scrolls the row to the top as far as the rows below allow.
    int SetTopIndex(int index);
    // The row's rectangle in client coordinates (above the client area for
    // rows above the top index); LB_ERR for an index outside.
    int GetItemRect(int index, RECT* rect) const;
    // The row under the point: low word its index; high word 1 when the
    // point is outside every row (the nearest row given).
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;

    // An owner-drawn list's hooks; here: nothing, the height kept, 0, nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) { (void)drawItem; }
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem) { (void)measureItem; }
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItem) { (void)compareItem; return 0; }
    virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItem) { (void)deleteItem; }

protected:
    // An owner-drawn list's own handling; others leave these to CWnd.
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    int InsertRow(int index, const char* text, DWORD_PTR data);
    // Rows that fit wholly from the top index down.
    int GetVisibleRows(int top) const;
    // The scroll bar's range, page and position follow the rows.
    void UpdateScrollBar();
    // The row becomes the selection, scrolled into view; LBN_SELCHANGE.
    void SelectFromUser(int index);
    void EnsureVisible(int index);

    std::vector<std::string> m_items;
    std::vector<DWORD_PTR> m_data;
    std::vector<int> m_heights;
    int m_nCurSel = -1;
    int m_nTopIndex = 0;
    int m_nCommonHeight = 16;
};

class CComboBox : public CWnd {
public:
    const char* GetWindowClassName() const override { return "ComboBox"; }
    void ResetContent();
    int AddString(const char* text);
    // As the list box's: the new item's index; the number of items left;
    // CB_ERR for an index outside.
    int InsertString(int index, const char* text);
    int DeleteString(int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetLBText(int index, std::string& text) const;
    const std::vector<std::string>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_nCurSel; }
    // CB_ERR for an index outside (the selection goes; -1 too); the edit
    // text becomes the item's.
    int SetCurSel(int index);
    // Selects the first item after start (-1: from the first) that begins
    // with the text, ASCII case ignored, searching round the end; its index,
    // or CB_ERR (the selection stays) when none does.
    int SelectString(int start, const char* text);
    // The edit field's selection in characters: the start in the low word,
    // the end in the high word; CB_ERR for a combo box without one.
    DWORD GetEditSel() const;
    // end -1: to the end of the text; start -1 removes the selection.
    BOOL SetEditSel(int start, int end);
    // The user moved the selection of the edit field (the face).
    void TakeEditSel(int start, int end)
    {
        m_nEditStart = start;
        m_nEditEnd = end;
    }

private:
    std::vector<std::string> m_items;
    int m_nCurSel = -1;
    int m_nEditStart = 0;
    int m_nEditEnd = 0;
};
