// List boxes and combo boxes that hold a list of texts, on the windows of
// platform/ui/wnd.h, and the main window of a thread: each thread has one
// of its own (AfxGetMainWnd). A window is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/geometry.h"

#include <string>
#include <vector>

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

// List and combo box styles and the notifications their parents get.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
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

// A list box's or combo box's list of texts, with the selected item (-1
// for none).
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

private:
    std::vector<std::string> m_items;
    int m_nCurSel = -1;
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
