// Windows and dialogs without a display, in the shape of MFC's CWnd and
// CDialog: a window is a message target of the message layer with a place,
// a style, a text and child controls, all kept here; a modal dialog runs
// through the prompt seam (prompt.h), which shows it (the desktop program)
// or answers it by script (headless). The logic of the program's dialogs
// (what they lay out, store and return) thus runs and is tested headless.
// Screen coordinates for top-level windows, the parent's client
// coordinates for child controls. User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/prompt.h"
#include "platform/ui/realiser.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/messages.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
// Shown without taking the focus (a tip).
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD DS_MODALFRAME = 0x80;

// Button styles and notifications.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr UINT BN_CLICKED = 0;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Edit styles and notifications.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;

// Static styles.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr UINT STN_CLICKED = 0;

// A parent asks for a static control's colours and font: the control's DC
// in wParam, its window in lParam; a brush answers, null leaves the defaults.
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT CTLCOLOR_STATIC = 6;
// The system's colours changed (every window is told).
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
// A drag or a capture is to end (a button press on a tip, a dialog that
// opens).
constexpr UINT WM_CANCELMODE = 0x001F;
// Which keys a control wants from its dialog: DLGC_... bits.
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT DLGC_BUTTON = 0x2000;
// A character typed with Alt (a mnemonic).
constexpr UINT WM_SYSCHAR = 0x0106;
// The mouse messages, WM_MOUSEMOVE up to the horizontal wheel.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSELAST = 0x020D;
// The pointer is over the window: wParam its window, lParam's low word the
// hit (HTCLIENT), its high word the mouse message; TRUE when a cursor was set.
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT HTCLIENT = 1;

// The standard cursors, by the ids of their resources.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_HAND = 32649;
// The pointer that resizes across (west-east) and up and down.
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
// The cross (a pen's pointer) and the four-way arrow (panning).
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZEALL = 32646;
// Null for an id that is not a standard cursor.
HCURSOR LoadStandardCursor(UINT id);
// The id of a standard cursor; 0 for none.
UINT GetStandardCursorId(HCURSOR cursor);
// The cursor the user-interface thread shows now; answers the one before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The size argument of WM_SIZE.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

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

// What WM_CREATE hands the window (lParam): the arguments of its creation.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    UINT id = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CWnd;

namespace ui {
// Lets the object take over the template control of the id among those
// made for the parent: the control made goes, and the object is created in
// its place with its style, text and font, as MFC's subclassing does.
// FALSE when there is no such control, the object is null or exists
// already, or creation fails.
BOOL SubclassTemplateControl(CWnd& parent, std::vector<std::unique_ptr<CWnd>>& controls, UINT id, CWnd* control);
}  // namespace ui

inline const CWnd* const wndTopMost = reinterpret_cast<const CWnd*>(static_cast<std::uintptr_t>(-1));
inline const CWnd* const wndNoTopMost = reinterpret_cast<const CWnd*>(static_cast<std::uintptr_t>(-2));

class CWnd : public CCmdTarget {
public:
    CWnd();
    // Destroys the window when it still exists (without PostNcDestroy).
    ~CWnd() override;

    // Makes the window: top-level when parent is null (rect in screen
    // coordinates), else a child control of the parent with the id (rect in
    // the parent's client coordinates), owned by the parent. FALSE when it
    // exists already. With a realiser installed the window gets its peer
    // here, after its state is set; then WM_CREATE reaches OnCreate, and
    // when that answers -1 the window is destroyed again and FALSE answered.
    BOOL CreateEx(DWORD exStyle, DWORD style, const std::string& text, const RECT& rect, CWnd* parent, UINT id);
    // WM_DESTROY reaches OnDestroy (children first), then the window is gone
    // and PostNcDestroy runs. FALSE when there is no window.
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd of a handle made by CreateEx, or null.
    static CWnd* FromHandlePermanent(HWND window);
    // The desktop: the whole screen (SM_CXSCREEN x SM_CYSCREEN).
    static CWnd* GetDesktopWindow();
    // The class of the window as Windows names its controls ("Button",
    // "Edit", "Static", "ListBox", "ComboBox", ...); "" for a window of its
    // own drawing. The realiser picks the peer by it.
    virtual const char* GetWindowClassName() const { return ""; }

    CWnd* GetParent() const { return m_pParent; }
    // The top-level window above this one (itself when it is one).
    CWnd* GetTopLevelParent() const;
    UINT GetDlgCtrlID() const { return m_nID; }
    // Gives the window another id; answers the old one.
    int SetDlgCtrlID(UINT id);
    // The child control with the id, or null.
    CWnd* GetDlgItem(UINT id) const;
    const std::vector<CWnd*>& GetChildren() const { return m_children; }
    // Makes the child window a child of another window (its place stays in
    // client coordinates, now the new parent's), or of none for a null
    // parent; answers the old parent, null for a window that is not a child.
    CWnd* SetParent(CWnd* parent);
    // Whether the window lies below this one.
    BOOL IsChild(const CWnd* window) const;
    // The dialog's tab order: the next (or previous) window after control,
    // among the windows below this one that are tab stops, visible and
    // enabled, in the order they were made (children after their parent),
    // round the end. The first (last) when control is not one of them; null
    // when there are none.
    CWnd* GetNextDlgTabItem(const CWnd* control, BOOL previous = FALSE) const;
    // The deepest visible window at the screen point: among the top-level
    // windows one that stays on top first, else the smallest; then down
    // through its visible children, the last made first. Null over none.
    static CWnd* WindowFromPoint(POINT point);

    void GetWindowRect(RECT* rect) const;
    // The area inside the frame: a window with a caption loses the caption
    // and the dialog frames; a child window its border (WS_BORDER, a pixel)
    // and its sunken edge (WS_EX_CLIENTEDGE, two pixels).
    void GetClientRect(RECT* rect) const;
    // Between screen coordinates and this window's client coordinates.
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ClientToScreen(POINT* point) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    // FALSE for a null rectangle.
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    // The number of moves asked to repaint.
    int GetRepaintCount() const { return m_nRepaints; }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    // The show command of the placement (SW_SHOWNORMAL, SW_SHOWMAXIMIZED...).
    UINT GetShowCommand() const { return m_nShowCmd; }

    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const { return (m_dwStyle & WS_VISIBLE) != 0; }
    // The previous state: TRUE when the window was disabled. A change sends
    // WM_ENABLE (wParam the new state).
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return (m_dwStyle & WS_DISABLED) == 0; }

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const { return m_strText; }
    void SetDlgItemText(UINT id, const std::string& text);
    std::string GetDlgItemText(UINT id) const;

    // The keyboard focus of the process: a window or null.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // The focus went to something that is no window: none holds it.
    static void ClearFocus();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    // The window that takes the mouse (the previous one answered); while it
    // does, a realiser hands the user's mouse and key input to the
    // captured-input queue (ui::TakeCapturedInput) instead of the windows.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // The icon of a static control or of the window.
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    // The font the window's text is shown in (the caller keeps it); null for
    // the default.
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const { return m_hFont; }

    // Sets the fields the mask names, keeps the page within the range and
    // the position within the range less the page, and answers the
    // position; a redraw is counted when asked.
    int SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollRedrawCount(int bar) const;
    // Whether the bar stays (disabled) when it has nothing to scroll.
    bool IsScrollDisabledWhenIdle(int bar) const;

    // Paints: a realised window paints the rectangle (client coordinates)
    // when it next can, or at once; a headless one only counts the request.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    int GetInvalidateCount() const { return m_nInvalidates; }

    // The screen's DC (a window has no surface of its own here).
    HDC GetDC() const { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) const { return ::ReleaseDC(m_hWnd, dc); }

    // The window's own timers, through the message layer (WM_TIMER to
    // OnTimer).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Before a message from the user reaches its window, the window and its
    // parents may take it (a frame translates its accelerators); TRUE when
    // taken.
    virtual BOOL PreTranslateMessage(MSG* message);
    // PreTranslateMessage of the window of the message and of its parents,
    // innermost first; TRUE when one took it.
    static BOOL WalkPreTranslateTree(MSG* message);

    // Routes the command as MFC's CWnd does: the window's own map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    // The peer that shows the window, null while it is headless.
    ui::IWindowPeer* GetPeer() const { return m_pPeer.get(); }
    // While one lives, changes made to the window are not told to its peer:
    // the peer uses it to bring the window in line with what the user did.
    class CPeerUpdate {
    public:
        explicit CPeerUpdate(CWnd& window) : m_window(window), m_bSaved(window.m_bPeerUpdating)
        {
            window.m_bPeerUpdating = true;
        }
        ~CPeerUpdate() { m_window.m_bPeerUpdating = m_bSaved; }
        CPeerUpdate(const CPeerUpdate&) = delete;
        CPeerUpdate& operator=(const CPeerUpdate&) = delete;

    private:
        CWnd& m_window;
        bool m_bSaved;
    };

    HWND m_hWnd = nullptr;

protected:
    // The messages of the window's target reach here; the standard messages
    // go to the handlers below, the rest to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: the command (menu 0, accelerator 1, or a control's
    // notification) routed through OnCmdMsg; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_CREATE: the window exists (with its peer); -1 undoes the creation.
    virtual int OnCreate(LPCREATESTRUCT create);
    virtual void OnDestroy();
    // After the window is gone; an object that deletes itself does it here.
    virtual void PostNcDestroy();
    // The handlers of the standard messages; each does nothing here unless
    // it says otherwise. Points are in client coordinates; flags are MK_...
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnSetFocus(CWnd* oldFocus);
    virtual void OnKillFocus(CWnd* newFocus);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT character, UINT repeat, UINT flags);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    // TRUE when the wheel was used; delta in 120ths of a notch.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnTimer(UINT_PTR id);
    // Screen coordinates; (-1, -1) when the keyboard asked.
    virtual void OnContextMenu(CWnd* window, CPoint screenPoint);
    // A list of files dropped on a window with WS_EX_ACCEPTFILES; the
    // handler owns the block and frees it (DragFinish).
    virtual void OnDropFiles(HANDLE drop);
    virtual void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
    // The user asks to close the window: here it is destroyed.
    virtual void OnClose();
    // TRUE when it set the cursor.
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    // A control's message to its parent (a WM_COMMAND notification,
    // WM_CTLCOLORSTATIC) offered back to the control first, as MFC reflects
    // it; TRUE (with the result) when the control took it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A dialog's control was just taken over by this object (SubclassDlgItem).
    virtual void PreSubclassWindow() {}
    friend class CDialog;
    friend class COleDropTarget;
    friend BOOL ui::SubclassTemplateControl(CWnd&, std::vector<std::unique_ptr<CWnd>>&, UINT, CWnd*);

    // Tells the peer (if any) what changed.
    void NotifyPeer(ui::PeerChange change);

private:
    void Detach();
    void DropPeer();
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
    HFONT m_hFont = nullptr;
    int m_nRepaints = 0;
    int m_nInvalidates = 0;
    struct Bar {
        SCROLLINFO info;
        bool disableNoScroll = false;
        int redraws = 0;
    };
    Bar* BarOf(int bar);
    const Bar* BarOf(int bar) const;
    Bar m_bars[3];
    std::unique_ptr<ui::IWindowPeer> m_pPeer;
    bool m_bPeerUpdating = false;
};

// MFC's DC of a paint (WM_PAINT): BeginPaint when made, EndPaint when gone.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    CWnd* m_pWnd;
};

BOOL ReleaseCapture();

namespace ui {
// The user's input while a window holds the capture, oldest first, for a
// loop that tracks it (a drag's start) while such a loop runs; otherwise a
// face sends the mouse input to the window that holds the capture, in its
// client coordinates, as on the platform.
void QueueCapturedInput(const MSG& message);
bool TakeCapturedInput(MSG* message);
// Marks a loop that takes the captured input itself, for its lifetime.
class CCapturedInputTracker {
public:
    CCapturedInputTracker();
    ~CCapturedInputTracker();
    CCapturedInputTracker(const CCapturedInputTracker&) = delete;
    CCapturedInputTracker& operator=(const CCapturedInputTracker&) = delete;
};
bool IsCapturedInputTracked();
}  // namespace ui

// The pointer's place on the screen: the realiser's pointer when it has
// one, else the place last set (the point (0, 0) at first).
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// The paint of a window (its peer's DC while the peer paints; the screen's
// DC, which draws nothing, for a headless window).
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Client coordinates packed into a mouse message's lParam, and back.
inline LPARAM MakePointParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}
inline int GET_X_LPARAM(LPARAM lParam) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))); }
inline int GET_Y_LPARAM(LPARAM lParam) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))); }


// A static control (a text or an icon).
class CStatic : public CWnd {
public:
    const char* GetWindowClassName() const override { return "Static"; }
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
    // Makes the window from the template, modeless (the controls, then
    // OnInitDialog), shown when the template's style is visible; it lives
    // until DestroyWindow. A template of WS_CHILD style makes a child of
    // the parent, placed in the parent's client area. FALSE when the template is nowhere or the window
    // exists.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Whether the window was made by Create: it shows when shown, with no
    // modal loop.
    bool IsModeless() const { return m_bModeless; }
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
    const char* GetWindowClassName() const override { return "#32770"; }
    // Dialog units of the dialog's font to pixels (width units of a quarter,
    // height units of an eighth of the font's base units).
    void MapDialogRect(RECT* rect) const;
    CSize GetDialogUnits() const { return m_dialogUnits; }
    // Lays the open dialog out again in its font's units as they are now,
    // after the desktop's font changed (the peer shows the font itself):
    // its client and each child grow or shrink as the units do. A child
    // where a control of the template stands, and a client of the
    // template's size, go where the template puts them at the new units,
    // so that a change and its reverse leave them where they were; what the
    // dialog placed itself is scaled. Children first, then the dialog's own
    // size, so that a dialog that lays out its children on WM_SIZE has the
    // last word. False, nothing moved, when the units are those it was laid
    // out in (a face of the template's own) or it has no template.
    bool FollowDialogFont();
    // Puts the control in place of the template's control of that id (its
    // place, style and text), as MFC's subclassing does; FALSE when the
    // template made no such control or the control exists already.
    BOOL SubclassDlgItem(UINT id, CWnd* control);

    // The dialog's own help topic (MFC's m_nIDHelp).
    UINT m_nIDHelp = 0;

protected:
    // The loop between OnInitDialog and the window's end: the prompt seam
    // shows the dialog until EndDialog.
    virtual void RunModalLoop();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The close box cancels, as Escape does.
    void OnClose() override;

    CWnd* m_pParentWnd = nullptr;
    CResName m_templateName;

private:
    // The window, its controls and OnInitDialog, from m_templateName; the
    // template's style is answered. FALSE when there is none or the window
    // could not be made.
    BOOL CreateFromTemplate(DWORD& style);
    void CreateTemplateControls(const DialogTemplate& dialog);

    bool m_bEnded = false;
    bool m_bModeless = false;
    int m_nModalResult = -1;
    UINT m_nDefId = IDOK;
    CSize m_dialogUnits{0, 0};
    // The controls the template made, destroyed with the window.
    std::vector<std::unique_ptr<CWnd>> m_templateControls;
};

// Makes a dialog template's control id a member's, as MFC's DDX_Control:
// while filling the dialog, the member takes the template's control.
void DDX_Control(CDataExchange* exchange, UINT id, CWnd& control);
// The exchanges of a value with the dialog's control of that id, as MFC's:
// a control the dialog does not have leaves the value as it is.
// The text of any control.
void DDX_Text(CDataExchange* exchange, UINT id, std::string& value);
// A check box's state (BST_...).
void DDX_Check(CDataExchange* exchange, UINT id, int& value);
// A list box's selected index (-1: none).
void DDX_LBIndex(CDataExchange* exchange, UINT id, int& value);
// A combo box's selected index (-1: none).
void DDX_CBIndex(CDataExchange* exchange, UINT id, int& value);
// The index of the checked button of a radio group: the button of the id
// and the radio buttons of the ids that follow it, up to the next one that
// starts a group (WS_GROUP) or is not a radio button; -1 when none is
// checked.
void DDX_Radio(CDataExchange* exchange, UINT id, int& value);

// The class name of an object as the type information prints it, without
// namespaces: "class " followed by the most-derived class name.
std::string GetRuntimeClassName(const CObject& object);
