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

// The calling thread's main window (null until set); the window must
// outlive the setting.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);

// A list box's or combo box's list of texts.
class CListBox : public CWnd {
public:
    void ResetContent() { m_items.clear(); }
    // The new item's index.
    int AddString(const char* text);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The item's length, LB_ERR (text untouched) for an index outside.
    int GetText(int index, std::string& text) const;

private:
    std::vector<std::string> m_items;
};

class CComboBox : public CWnd {
public:
    void ResetContent() { m_items.clear(); }
    int AddString(const char* text);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetLBText(int index, std::string& text) const;

private:
    std::vector<std::string> m_items;
};
