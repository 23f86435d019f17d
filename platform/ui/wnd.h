// Windows and dialogs without a display, in the shape of MFC's CWnd and
// CDialog: a window is a message target of the message layer with a place,
// a style, a text and child controls, all kept here; a modal dialog runs
// through the prompt seam (prompt.h), which shows it (the desktop program)
// or answers it by script (headless). The logic of the program's dialogs
// (what they lay out, store and return) thus runs and is tested headless.
// Screen coordinates for top-level windows, the parent's client
// coordinates for child controls. User-interface thread only.
#pragma once

#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/cobject.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/messages.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;

constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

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

class CWnd;
inline const CWnd* const wndTopMost = reinterpret_cast<const CWnd*>(static_cast<std::uintptr_t>(-1));
inline const CWnd* const wndNoTopMost = reinterpret_cast<const CWnd*>(static_cast<std::uintptr_t>(-2));

class CWnd : public CObject {
public:
    CWnd();
    // Destroys the window when it still exists (without PostNcDestroy).
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Makes the window: top-level when parent is null (rect in screen
    // coordinates), else a child control of the parent with the id (rect in
    // the parent's client coordinates), owned by the parent. FALSE when it
    // exists already.
    BOOL CreateEx(DWORD exStyle, DWORD style, const std::string& text, const RECT& rect, CWnd* parent, UINT id);
    // WM_DESTROY reaches OnDestroy (children first), then the window is gone
    // and PostNcDestroy runs. FALSE when there is no window.
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd of a handle made by CreateEx, or null.
    static CWnd* FromHandlePermanent(HWND window);
    // The desktop: the whole screen (SM_CXSCREEN x SM_CYSCREEN).
    static CWnd* GetDesktopWindow();

    CWnd* GetParent() const { return m_pParent; }
    UINT GetDlgCtrlID() const { return m_nID; }
    // The child control with the id, or null.
    CWnd* GetDlgItem(UINT id) const;
    const std::vector<CWnd*>& GetChildren() const { return m_children; }

    void GetWindowRect(RECT* rect) const;
    // The area inside the frame: a window with a caption loses the caption
    // and the dialog frames, one with a border only the frames.
    void GetClientRect(RECT* rect) const;
    // Between screen coordinates and this window's client coordinates.
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    // FALSE for a null rectangle.
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    // The number of moves asked to repaint.
    int GetRepaintCount() const { return m_nRepaints; }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);

    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const { return (m_dwStyle & WS_VISIBLE) != 0; }

    void SetWindowText(const std::string& text) { m_strText = text; }
    std::string GetWindowText() const { return m_strText; }

    // The keyboard focus of the process: a window or null.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();

    // The icon of a static control or of the window.
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;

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

    HWND m_hWnd = nullptr;

protected:
    // The messages of the window's target reach here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnDestroy();
    // After the window is gone; an object that deletes itself does it here.
    virtual void PostNcDestroy();

private:
    void Detach();
    // The screen position of the client area's top left corner.
    CPoint GetClientOrigin() const;

    CWnd* m_pParent = nullptr;
    std::vector<CWnd*> m_children;        // owned by their creators, not here
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    CRect m_rect;                         // the normal (restored) place
    UINT m_nShowCmd = SW_SHOWNORMAL;
    UINT m_nPlacementFlags = 0;
    std::string m_strText;
    HICON m_hIcon = nullptr;
    int m_nRepaints = 0;
    struct Bar {
        SCROLLINFO info;
        bool disableNoScroll = false;
        int redraws = 0;
    };
    Bar* BarOf(int bar);
    const Bar* BarOf(int bar) const;
    Bar m_bars[3];
};

// A static control (a text or an icon).
class CStatic : public CWnd {
};

// A solid brush of one colour.
class CBrush {
public:
    // FALSE when it was made already.
    BOOL CreateSolidBrush(COLORREF color);
    bool IsCreated() const { return m_bCreated; }
    COLORREF GetColor() const { return m_color; }

private:
    bool m_bCreated = false;
    COLORREF m_color = 0;
};

// The state of a data exchange: reading the controls (save and validate)
// or filling them.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

class CDialog : public CWnd {
public:
    CDialog() = default;
    CDialog(UINT templateId, CWnd* parent = nullptr);
    CDialog(const char* templateName, CWnd* parent = nullptr);

    // Makes the window from the template (found in the current resource
    // module first, AfxFindResourceHandle), runs OnInitDialog and the modal
    // loop, destroys the window and returns what EndDialog was given; -1
    // when the template is nowhere.
    virtual INT_PTR DoModal();
    // Fills the controls (UpdateData(FALSE)); TRUE lets the dialog manager
    // place the focus.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* exchange);
    // UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Ends the modal loop with the result (once the current handler returns).
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nModalResult; }
    // The default push button's id when the dialog sets one (DM_SETDEFID).
    void SetDefID(UINT id) { m_nDefId = id; }
    UINT GetDefID() const { return m_nDefId; }
    // Makes the control the focus and the default control.
    void GotoDlgCtrl(CWnd* control);
    // The template's name, for whoever shows the dialog.
    const CResName& GetTemplateName() const { return m_templateName; }

    // The dialog's own help topic (MFC's m_nIDHelp).
    UINT m_nIDHelp = 0;

protected:
    // The loop between OnInitDialog and the window's end: the prompt seam
    // shows the dialog until EndDialog.
    virtual void RunModalLoop();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;
    CResName m_templateName;

private:
    bool m_bEnded = false;
    int m_nModalResult = -1;
    UINT m_nDefId = IDOK;
};

// The class name of an object as the type information prints it, without
// namespaces: "class " followed by the most-derived class name.
std::string GetRuntimeClassName(const CObject& object);
