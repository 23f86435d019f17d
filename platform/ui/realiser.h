// The window realiser: what puts the windows of wnd.h on a screen. The
// windows keep all their state here (place, style, text, content) and stay
// headless unless a realiser is installed; the desktop program and the GUI
// tests install one, which gives each window a peer when it is made
// (CWnd::CreateEx) and drops the peer when the window goes. A window tells its
// peer what changed; the peer reads the window's state and shows it, and
// turns the user's input into the window's messages (sent through the message
// layer). Which peer a window gets is the realiser's choice, by the window's
// class name (CWnd::GetWindowClassName), its style and its parent; a realiser
// may let others add kinds of their own. User-interface thread only.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/messages.h"

#include <memory>
#include <string>

class CWnd;
class CDialog;
struct HMENU__;
using HMENU = HMENU__*;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint{};
};

namespace ui {

// What changed in a window, for its peer to show.
enum class PeerChange {
    Place,        // the window's rectangle
    Visibility,   // WS_VISIBLE
    Text,
    Style,        // style or extended style
    Enabled,      // WS_DISABLED
    Icon,
    Content,      // a control's items, range, position, selection or check
    Scroll,       // the scroll bars' information
    Menu,         // a frame's menu, or the commands it shows
    Focus,        // the window took the keyboard focus
    Ended,        // a modal dialog ended (EndDialog): its loop is over
    Parent,       // a child window moved to another parent (SetParent)
};

class IWindowPeer {
public:
    virtual ~IWindowPeer() = default;
    virtual void OnChanged(PeerChange change) = 0;
    // Asks for a paint of the rectangle (client coordinates), or of all.
    virtual void Invalidate(const RECT* rect, bool erase) = 0;
    // Paints what is invalid at once.
    virtual void UpdateNow() = 0;
    // The DC for the paint that is going on (WM_PAINT), null outside one.
    virtual HDC BeginPaint(PAINTSTRUCT& paint) = 0;
    virtual void EndPaint(const PAINTSTRUCT& paint) = 0;
    // A frame's commands: their update states changed.
    virtual void ShowCommandState(UINT id, const CommandState& state) = 0;
    // A question about what the face shows (where an edit's character
    // stands, say): true with the answer, false when the window answers it
    // itself.
    virtual bool AnswerQuery(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
        (void)result;
        return false;
    }
};

class IWindowRealiser {
public:
    virtual ~IWindowRealiser() = default;
    // A peer for the window CreateEx has just made, or null to keep it
    // headless.
    virtual std::unique_ptr<IWindowPeer> Realise(CWnd& window) = 0;
    // The work area (the screen less the desktop's bars) of the monitor
    // nearest the window (null: the primary monitor), in screen coordinates.
    virtual RECT GetWorkArea(HWND nearWindow) = 0;
    // Where the child window shows on the screen, in screen coordinates;
    // false when the realiser does not show it. The toolkit's frames hold
    // their children below their own menu and tool bars, which the window's
    // rectangle does not count.
    virtual bool GetScreenRect(HWND child, RECT& rect) { (void)child; (void)rect; return false; }
    // Shows a context menu of the commands at the screen point and returns
    // the command picked, 0 when none.
    virtual UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) = 0;
    // The pointer's place on the screen; false when the realiser has no
    // pointer of its own. Setting moves it.
    virtual bool GetCursorPos(POINT& point) { (void)point; return false; }
    virtual bool SetCursorPos(POINT point) { (void)point; return false; }
    // Runs the toolkit's loop until input may have come; false when the
    // realiser has no loop to wait on (nothing more will come).
    virtual bool WaitForInput() { return false; }
    // Brings a top-level window that was just shown onto the screen at once,
    // for a caller that keeps the loop busy meanwhile (the box of a long
    // piece of work): the toolkit's pending events run, but no input. False
    // when the realiser has no window for it.
    virtual bool ShowNow(HWND window) { (void)window; return false; }
};

// The installed realiser, null when windows stay headless.
IWindowRealiser* GetWindowRealiser();
// Installs a realiser for the windows made from now on; it must outlive
// them. Null removes it.
void SetWindowRealiser(IWindowRealiser* realiser);

// The work area near the window, as the realiser knows it; without one the
// whole screen (SM_CXSCREEN x SM_CYSCREEN).
RECT GetWorkArea(HWND nearWindow);
// Where the window shows on the screen, as the realiser knows it; without
// one (or for a top-level window) its window rectangle.
RECT GetScreenRect(HWND window);
// The realiser's WaitForInput; false without one.
bool WaitForInput();
// The realiser's ShowNow; false without one.
bool ShowNow(HWND window);

}  // namespace ui
