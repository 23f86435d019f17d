// Windows as a model for the code that places them and fills them: CWnd
// with its rectangle on the screen and its scroll bars, and list boxes and
// combo boxes that hold a list of texts. The desktop program later maps the
// model onto its toolkit's widgets. Each thread has a main window of its
// own (AfxGetMainWnd). A window is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/wintypes/geometry.h"

#include <string>
#include <vector>

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
static_assert(sizeof(SCROLLINFO) == 28, "SCROLLINFO keeps the Windows layout");

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The rectangle on the screen.
    void GetWindowRect(RECT* rect) const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    // The number of moves asked to repaint.
    int GetRepaintCount() const { return m_nRepaints; }

    // Sets the fields the mask names, keeps the page within the range and
    // the position within the range less the page, and answers the
    // position; a redraw is counted when asked.
    int SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollRedrawCount(int bar) const;
    // Whether the bar stays (disabled) when it has nothing to scroll.
    bool IsScrollDisabledWhenIdle(int bar) const;

    // The screen's DC (a window has no surface of its own here).
    HDC GetDC() const { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) const { return ::ReleaseDC(m_hWnd, dc); }

    // A message target, when the window has one.
    HWND m_hWnd = nullptr;

private:
    struct Bar {
        SCROLLINFO info;
        bool disableNoScroll = false;
        int redraws = 0;
    };
    Bar* BarOf(int bar);
    const Bar* BarOf(int bar) const;

    CRect m_rcWindow;
    int m_nRepaints = 0;
    Bar m_bars[3];
};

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
