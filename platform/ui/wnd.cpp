/*
 * Keeps window objects working as plain data (place, style, text, children) that an optional
 * on-screen peer mirrors. One table guarded by a mutex maps handles to objects and holds the
 * focus, the foreground and the captured input. Messages sent to a handle reach WindowProc, which
 * turns them into virtual handler calls; state changes go the other way, stored first and then
 * told to the peer through NotifyPeer. Dialogs build on this: CreateFromTemplate makes the window
 * and its controls, DoModal runs the loop and destroys them, and the DDX functions move values
 * between controls and members. The table's mutex is not recursive, so nothing that looks a window
 * up may run while it is held.
 */
#include "platform/ui/wnd.h"

#include "platform/ui/controls.h"
#include "platform/ui/mouseactivate.h"
#include "platform/ui/shell.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/timechange.h"
#include "platform/ui/window.h"
#include "platform/wintypes/activatemessages.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cxxabi.h>
#include <deque>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <typeinfo>
#include <unordered_map>

namespace {

// State shared by the whole process. The queue in captured belongs to the window in capture: it is
// emptied whenever the capture changes hands or ends, so no window takes input meant for another.
struct WindowTable {
    std::mutex mutex;   // the table only: windows themselves belong to one thread
    std::unordered_map<HWND, CWnd*> windows;
    HWND focus = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    std::deque<MSG> captured;
    int trackers = 0;   // loops that take the captured input themselves
};

// The table is made on first use and never deleted, so a window destroyed while static objects are
// being torn down still finds it.
WindowTable& GetTable()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

// One of the table's windows (the focus, the foreground, the capture).
HWND ReadTable(HWND WindowTable::*field)
{
    // The lock ends with this call. Callers hand the result to FromHandlePermanent, which takes
    // the same mutex and would deadlock if it were still held.
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.*field;
}

// The frame around the client area of a window of that style.
void GetFrame(DWORD style, DWORD exStyle, int& left, int& top, int& right, int& bottom)
{
    left = top = right = bottom = 0;
    // WS_CAPTION is two bits, one of them WS_BORDER, so both must be set: a plain border alone
    // must not count as a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        left = right = GetSystemMetrics(SM_CXDLGFRAME);
        bottom = GetSystemMetrics(SM_CYDLGFRAME);
        top = bottom + GetSystemMetrics(SM_CYCAPTION);
    } else if (style & WS_CHILD) {
        // A top-level window's frame is the desktop's; a child's border and
        // sunken edge lie inside its rectangle, drawn by its peer.
        if (style & WS_BORDER) {
            left = right = GetSystemMetrics(SM_CXBORDER);
            top = bottom = GetSystemMetrics(SM_CYBORDER);
        }
        // The edge adds to the border: with a border of 1 and an edge of 2, each side of the frame
        // is 3.
        if (exStyle & WS_EX_CLIENTEDGE) {
            left += GetSystemMetrics(SM_CXEDGE);
            right += GetSystemMetrics(SM_CXEDGE);
            top += GetSystemMetrics(SM_CYEDGE);
            bottom += GetSystemMetrics(SM_CYEDGE);
        }
    }
}

// Stands for the whole screen. It is never created, so it has no handle and is not in the table.
class CDesktopWnd : public CWnd {
};

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // A window still open here was not ended by DestroyWindow. The derived parts of the object are
    // gone already, so WM_DESTROY can only reach CWnd's own handlers, and PostNcDestroy is not
    // called.
    if (m_hWnd) {
        HWND window = m_hWnd;
        ::DestroyWindow(window);
        DropPeer();
        Detach();
    }
    // Children that outlive their parent are kept, not destroyed. Without this their own Detach
    // would later search the child list of a deleted object.
    for (CWnd* child : m_children)
        child->m_pParent = nullptr;
    // A program that makes a new main window after this one (a second
    // frame, another run in the same process) must not reach the old one.
    if (AfxGetMainWnd() == this)
        AfxSetMainWnd(nullptr);
}

void CWnd::DropPeer()
{
    // The peer goes before the window does: what it sends while it goes
    // reaches no handler (the target is gone already).
    std::unique_ptr<ui::IWindowPeer> peer = std::move(m_pPeer);
    // m_pPeer is null by now, so a NotifyPeer or Invalidate caused by the peer's own end finds no
    // peer instead of a half-destroyed one.
    peer.reset();
}

void CWnd::NotifyPeer(ui::PeerChange change)
{
    // While m_bPeerUpdating is set a change is stored but not told to the peer, so an update does
    // not come back to it as a new change.
    if (m_pPeer && !m_bPeerUpdating)
        m_pPeer->OnChanged(change);
}

BOOL CWnd::CreateEx(DWORD exStyle, DWORD style, const std::string& text, const RECT& rect, CWnd* parent, UINT id)
{
    // An object holds one window at a time; it can be created again once Detach has cleared the
    // handle.
    if (m_hWnd)
        return FALSE;
    // All fields are set before the handle exists, because the realiser and the WM_CREATE handler
    // below already read them.
    m_dwExStyle = exStyle;
    // Giving a parent makes the window a child whatever the style says. A dialog that is to stay
    // top-level therefore has to pass null.
    m_dwStyle = style | (parent ? WS_CHILD : 0);
    m_strText = text;
    m_rect = rect;
    m_nID = id;
    m_nShowCmd = SW_SHOWNORMAL;
    m_nPlacementFlags = 0;
    m_pParent = parent;
    if (parent)
        parent->m_children.push_back(this);
    // The handler keeps a pointer to this object, so the object must stay where it is for as long
    // as the handle lives.
    m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(message, wParam, lParam);
    });
    {
        // The lock is confined to this block: the realiser and the OnCreate handlers may look
        // windows up, which locks the table again.
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.windows[m_hWnd] = this;
    }
    // Without a realiser there is no peer, and the window works on its stored state alone.
    if (ui::IWindowRealiser* realiser = ui::GetWindowRealiser())
        m_pPeer = realiser->Realise(*this);
    CREATESTRUCT create;
    create.hwndParent = parent ? parent->GetSafeHwnd() : nullptr;
    create.id = id;
    create.x = rect.left;
    create.y = rect.top;
    create.cx = rect.right - rect.left;
    create.cy = rect.bottom - rect.top;
    create.style = m_dwStyle;
    // Points into m_strText, so it holds only during WM_CREATE and only until the text is changed.
    create.lpszName = m_strText.c_str();
    create.dwExStyle = exStyle;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // A window that deletes itself is gone after this: nothing of it is
        // touched again.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Null means either a refusal or that there was no parent before. The rectangle is left as it is
// and now counts from the new parent's client area: a child at (10, 10) goes from (110, 60) on the
// screen to (310, 60) when the client origin changes from (100, 50) to (300, 50).
CWnd* CWnd::SetParent(CWnd* parent)
{
    CWnd* previous = m_pParent;
    // A parent taken from the window's own descendants would close a ring, and every walk up the
    // parents, as in IsChild, would run for ever.
    if (!m_hWnd || !(m_dwStyle & WS_CHILD) || parent == this || (parent && IsChild(parent)))
        return nullptr;
    if (parent == previous)
        return previous;
    if (previous) {
        auto& siblings = previous->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_pParent = parent;
    if (parent)
        parent->m_children.push_back(this);
    NotifyPeer(ui::PeerChange::Parent);
    return previous;
}

BOOL CWnd::IsChild(const CWnd* window) const
{
    // The walk starts at the parent, so a window is not its own child; null gives FALSE.
    for (const CWnd* w = window ? window->m_pParent : nullptr; w; w = w->m_pParent) {
        if (w == this)
            return TRUE;
    }
    return FALSE;
}

namespace {

// Gathers in tab order: each child before its own children, siblings in the order they were added.
// A container that is no stop itself still has its children visited.
void CollectTabStops(const CWnd& parent, std::vector<CWnd*>& out)
{
    for (CWnd* child : parent.GetChildren()) {
        const DWORD style = child->GetStyle();
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            out.push_back(child);
        CollectTabStops(*child, out);
    }
}

}  // namespace

CWnd* CWnd::GetNextDlgTabItem(const CWnd* control, BOOL previous) const
{
    std::vector<CWnd*> stops;
    CollectTabStops(*this, stops);
    if (stops.empty())
        return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), control);
    // A null control, or one that is no stop, begins at the end the search comes from: the first
    // stop going forward, the last going back.
    if (at == stops.end())
        return previous ? stops.back() : stops.front();
    const std::size_t i = static_cast<std::size_t>(at - stops.begin());
    const std::size_t n = stops.size();
    // Both directions wrap round. The index is unsigned, so n is added before 1 is taken away:
    // with 3 stops, back from stop 0 is (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

// Picks the best top-level window under the point, then goes down through the children to the
// innermost one. Hidden windows are passed over; null when nothing visible lies there.
CWnd* CWnd::WindowFromPoint(POINT point)
{
    std::vector<CWnd*> tops;
    {
        // Only the pointers are collected under the lock; the tests of place and visibility run
        // after it is released.
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        for (const auto& [handle, window] : table.windows) {
            if (!window->m_pParent || !(window->m_dwStyle & WS_CHILD))
                tops.push_back(window);
        }
    }
    auto contains = [point](const CWnd* window) {
        if (!window->IsWindowVisible())
            return false;
        CRect place;
        window->GetWindowRect(&place);
        return place.PtInRect(point);
    };
    CWnd* found = nullptr;
    auto area = [](const CWnd* window) {
        CRect place;
        window->GetWindowRect(&place);
        // Widened before multiplying, so that the area of a very large window does not overflow an
        // int.
        return static_cast<long long>(place.Width()) * place.Height();
    };
    for (CWnd* window : tops) {
        if (!contains(window))
            continue;
        if (!found) {
            found = window;
            continue;
        }
        bool topmost = (window->m_dwExStyle & WS_EX_TOPMOST) != 0;
        bool foundTopmost = (found->m_dwExStyle & WS_EX_TOPMOST) != 0;
        // The table keeps no stacking order, so a rule stands in for it: topmost beats not
        // topmost, and otherwise the smaller window wins. Of two plain windows of 800 by 600 and
        // 200 by 100, the second (20000 against 480000) is taken, but a topmost one of 800 by 600
        // beats both.
        if (topmost != foundTopmost ? topmost : area(window) < area(found))
            found = window;
    }
    while (found) {
        CWnd* inner = nullptr;
        // Searched from the back, so where siblings overlap the one added last counts as the upper
        // one.
        for (auto it = found->m_children.rbegin(); it != found->m_children.rend() && !inner; ++it) {
            if (((*it)->m_dwStyle & WS_CHILD) && contains(*it))
                inner = *it;
        }
        if (!inner)
            break;
        found = inner;
    }
    return found;
}

// Ends the children first, then the handle, the peer and the table entry. FALSE when there is no
// window, so a second call does no harm. Each child's own Detach takes it off m_children, which is
// what ends the loop.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // A child's end may end (and delete) a sibling too: the list is read
    // afresh each time (a child that goes leaves it).
    while (!m_children.empty())
        m_children.front()->DestroyWindow();
    // WM_DESTROY reaches OnDestroy through the target's handler.
    ::DestroyWindow(m_hWnd);
    DropPeer();
    Detach();
    // This comes last because an override may delete the object; after it only a constant is
    // returned.
    PostNcDestroy();
    return TRUE;
}

// Takes the window out of everything that could still lead to it: the table, the focus, foreground
// and capture, and the parent's list. The handle is cleared last, since the steps before it still
// search by it.
void CWnd::Detach()
{
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.windows.erase(m_hWnd);
        if (table.focus == m_hWnd)
            table.focus = nullptr;
        if (table.foreground == m_hWnd)
            table.foreground = nullptr;
        if (table.capture == m_hWnd) {
            table.capture = nullptr;
            table.captured.clear();
        }
    }
    if (m_pParent) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParent = nullptr;
    }
    m_hWnd = nullptr;
}

int CWnd::SetDlgCtrlID(UINT id)
{
    UINT old = m_nID;
    m_nID = id;
    return static_cast<int>(old);
}

// Finds a window only between its registration in CreateEx and its Detach; null for every other
// handle. It locks the table, so it must not be called with the mutex held.
CWnd* CWnd::FromHandlePermanent(HWND window)
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.windows.find(window);
    return found == table.windows.end() ? nullptr : found->second;
}

std::vector<CWnd*> ui::WindowsOfThisThread()
{
    // A window belongs to the thread its handle reports, whichever thread is asking.
    const DWORD thread = GetCurrentThreadId();
    std::vector<CWnd*> found;
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [hwnd, window] : table.windows)
        if (GetWindowThreadProcessId(hwnd, nullptr) == thread)
            found.push_back(window);
    return found;
}

CWnd* CWnd::GetDesktopWindow()
{
    static CDesktopWnd* desktop = new CDesktopWnd;
    // The size is read afresh at each call, so a change of the screen size shows up, while the
    // pointer given out stays the same.
    desktop->m_rect = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return desktop;
}

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* window = this;
    // Ends at the first window that is not a child or has no parent, so a top-level window returns
    // itself.
    while ((window->m_dwStyle & WS_CHILD) && window->m_pParent)
        window = window->m_pParent;
    return const_cast<CWnd*>(window);
}

// Looks at direct children only, not at theirs. When ids repeat, the child added first is found.
CWnd* CWnd::GetDlgItem(UINT id) const
{
    for (CWnd* child : m_children) {
        if (child->m_nID == id)
            return child;
    }
    return nullptr;
}

// Works together with GetWindowRect up the chain of parents: a child's origin needs its screen
// place, which needs its parent's origin. A top window at (100, 50) with a frame of 3 on the left
// and 25 on top has its origin at (103, 75), and a child at (10, 10) in it lies at (113, 85) on
// the screen.
CPoint CWnd::GetClientOrigin() const
{
    CRect window;
    GetWindowRect(&window);
    int left, top, right, bottom;
    GetFrame(m_dwStyle, m_dwExStyle, left, top, right, bottom);
    return CPoint(window.left + left, window.top + top);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    CRect place = m_rect;
    // m_rect is in screen coordinates for a top-level window and in the parent's client
    // coordinates for a child, so only a child's is shifted.
    if (m_pParent && (m_dwStyle & WS_CHILD)) {
        CPoint origin = m_pParent->GetClientOrigin();
        place = CRect(place.left + origin.x, place.top + origin.y, place.right + origin.x, place.bottom + origin.y);
    }
    *rect = place;
}

void CWnd::ScreenToClient(RECT* rect) const
{
    if (!rect)
        return;
    CPoint origin = GetClientOrigin();
    *rect = CRect(rect->left - origin.x, rect->top - origin.y, rect->right - origin.x, rect->bottom - origin.y);
}

void CWnd::ClientToScreen(RECT* rect) const
{
    if (!rect)
        return;
    CPoint origin = GetClientOrigin();
    *rect = CRect(rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y);
}

void CWnd::ScreenToClient(POINT* point) const
{
    if (!point)
        return;
    CPoint origin = GetClientOrigin();
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ClientToScreen(POINT* point) const
{
    if (!point)
        return;
    CPoint origin = GetClientOrigin();
    point->x += origin.x;
    point->y += origin.y;
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    int left, top, right, bottom;
    GetFrame(m_dwStyle, m_dwExStyle, left, top, right, bottom);
    *rect = CRect(0, 0, std::max(0, m_rect.Width() - left - right), std::max(0, m_rect.Height() - top - bottom));
}

// The two flags are independent: a move keeps the size, and a resize keeps the top left corner,
// which may just have been moved. The object sends itself no WM_SIZE or WM_MOVE here; only the
// peer is told.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!(flags & SWP_NOMOVE)) {
        int width = m_rect.Width();
        int height = m_rect.Height();
        m_rect = CRect(x, y, x + width, y + height);
    }
    if (!(flags & SWP_NOSIZE))
        m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + cx, m_rect.top + cy);
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == wndTopMost)
            m_dwExStyle |= WS_EX_TOPMOST;
        else if (insertAfter == wndNoTopMost)
            m_dwExStyle &= ~WS_EX_TOPMOST;
        NotifyPeer(ui::PeerChange::Style);
    }
    // Told once, after both steps, so the peer does not see a half-changed rectangle.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        NotifyPeer(ui::PeerChange::Place);
    if (flags & SWP_SHOWWINDOW) {
        m_dwStyle |= WS_VISIBLE;
        NotifyPeer(ui::PeerChange::Visibility);
    }
    return TRUE;
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    m_rect = CRect(x, y, x + width, y + height);
    // The repaint flag only adds to a count; the peer learns of the new place either way.
    if (repaint)
        ++m_nRepaints;
    NotifyPeer(ui::PeerChange::Place);
    return TRUE;
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    return MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    if (!placement || !m_hWnd)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = m_nPlacementFlags;
    placement->showCmd = m_nShowCmd;
    // The same coordinates as m_rect: the parent's client area for a child, the screen for a
    // top-level window. SetWindowPlacement takes them back unchanged.
    placement->rcNormalPosition = m_rect;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    if (!placement || !m_hWnd)
        return FALSE;
    m_nPlacementFlags = placement->flags;
    m_nShowCmd = placement->showCmd;
    m_rect = placement->rcNormalPosition;
    // Any command other than SW_HIDE makes the window visible, including minimised and maximised
    // ones.
    if (placement->showCmd == SW_HIDE)
        m_dwStyle &= ~WS_VISIBLE;
    else
        m_dwStyle |= WS_VISIBLE;
    NotifyPeer(ui::PeerChange::Place);
    NotifyPeer(ui::PeerChange::Visibility);
    return TRUE;
}

// A bit given in both remove and add ends up set. Only bits that really flipped are reported:
// style 6 with remove 2 and add 1 becomes 5, and 6 ^ 5 = 3 marks the two low bits as changed.
// WM_ENABLE is not sent from here; EnableWindow does that.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    DWORD style = (m_dwStyle & ~remove) | add;
    DWORD changes = style ^ m_dwStyle;
    m_dwStyle = style;
    if (changes)
        NotifyPeer(ui::PeerChange::Style);
    if (changes & WS_VISIBLE)
        NotifyPeer(ui::PeerChange::Visibility);
    if (changes & WS_DISABLED)
        NotifyPeer(ui::PeerChange::Enabled);
    return changes ? TRUE : FALSE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    DWORD style = (m_dwExStyle & ~remove) | add;
    BOOL changed = style != m_dwExStyle;
    m_dwExStyle = style;
    if (changed)
        NotifyPeer(ui::PeerChange::Style);
    return changed;
}

// Returns whether the window was visible before. Hiding leaves m_nShowCmd alone, so
// GetWindowPlacement still gives the last command that showed the window.
BOOL CWnd::ShowWindow(int command)
{
    BOOL wasVisible = IsWindowVisible();
    if (command == SW_HIDE) {
        m_dwStyle &= ~WS_VISIBLE;
    } else {
        m_dwStyle |= WS_VISIBLE;
        m_nShowCmd = static_cast<UINT>(command);
    }
    NotifyPeer(ui::PeerChange::Visibility);
    return wasVisible;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    BOOL wasDisabled = IsWindowEnabled() ? FALSE : TRUE;
    if (enable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    // The peer and the WM_ENABLE handler hear only of a real change. The new style is stored by
    // then, so a handler that asks gets the new state.
    if (wasDisabled != (enable ? FALSE : TRUE)) {
        NotifyPeer(ui::PeerChange::Enabled);
        if (m_hWnd)
            SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

void CWnd::SetWindowText(const std::string& text)
{
    // Setting the same text again ends here, so a text that goes round between the window and its
    // peer does not keep going.
    if (text == m_strText)
        return;
    m_strText = text;
    NotifyPeer(ui::PeerChange::Text);
}

void CWnd::SetDlgItemText(UINT id, const std::string& text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(UINT id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

// Goes straight to the peer, so m_bPeerUpdating does not hold it back. A null rectangle is passed
// on as it is; the count rises even without a peer.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    ++m_nInvalidates;
    if (m_pPeer)
        m_pPeer->Invalidate(rect, erase != FALSE);
}

void CWnd::UpdateWindow()
{
    if (m_pPeer)
        m_pPeer->UpdateNow();
}

// 0, the value for failure, when there is no window to receive WM_TIMER.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    return m_hWnd ? ::SetTimer(m_hWnd, id, elapseMs) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Offers the message to its target and then to each parent up to the first window that is not a
// child; the first TRUE stops the walk. The window is used again after a FALSE, so a handler that
// deletes its window must return TRUE.
BOOL CWnd::WalkPreTranslateTree(MSG* message)
{
    if (!message)
        return FALSE;
    for (CWnd* window = FromHandlePermanent(message->hwnd); window;
         window = (window->GetStyle() & WS_CHILD) ? window->GetParent() : nullptr) {
        if (window->PreTranslateMessage(message))
            return TRUE;
    }
    return FALSE;
}

CWnd* CWnd::SetFocus()
{
    // Read before the lock is taken, since GetFocus locks the table itself.
    CWnd* previous = GetFocus();
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.focus = m_hWnd;
    }
    // The lock is released by now, so the peer may ask for the focus while it handles this. No
    // WM_SETFOCUS is sent from here, and a window that already has the focus tells its peer
    // nothing.
    if (previous != this)
        NotifyPeer(ui::PeerChange::Focus);
    return previous;
}

void CWnd::ClearFocus()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.focus = nullptr;
}

CWnd* CWnd::GetFocus()
{
    return FromHandlePermanent(ReadTable(&WindowTable::focus));
}

BOOL CWnd::SetForegroundWindow()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.foreground = m_hWnd;
    return m_hWnd ? TRUE : FALSE;
}

CWnd* CWnd::SetCapture()
{
    HWND previous;
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        // Capturing again from the same window keeps the input still waiting for it; a change of
        // window drops it.
        previous = std::exchange(table.capture, m_hWnd);
        if (previous != m_hWnd)
            table.captured.clear();
    }
    // Looked up only after the block has released the lock. Null when nothing had the capture.
    return FromHandlePermanent(previous);
}

CWnd* CWnd::GetCapture()
{
    return FromHandlePermanent(ReadTable(&WindowTable::capture));
}

// Ends the capture whichever window holds it, together with the input not yet taken.
BOOL ReleaseCapture()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.capture = nullptr;
    table.captured.clear();
    return TRUE;
}

// Counted rather than flagged, so that tracking loops may nest: when an inner one ends, the outer
// one still counts. Each lives as long as its loop.
ui::CCapturedInputTracker::CCapturedInputTracker()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    ++table.trackers;
}

ui::CCapturedInputTracker::~CCapturedInputTracker()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    --table.trackers;
}

bool ui::IsCapturedInputTracked()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.trackers > 0;
}

void ui::QueueCapturedInput(const MSG& message)
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The test and the push share one lock, so a release cannot slip in between and leave a
    // message in the queue of no window. Input without a capture is dropped.
    if (table.capture)
        table.captured.push_back(message);
}

// Gives out the oldest message first. When none waits, the caller's message is left untouched.
bool ui::TakeCapturedInput(MSG* message)
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.captured.empty())
        return false;
    *message = table.captured.front();
    table.captured.pop_front();
    return true;
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandlePermanent(ReadTable(&WindowTable::foreground));
}

// One icon serves both the large and the small size, so the flag is ignored here and in GetIcon.
HICON CWnd::SetIcon(HICON icon, BOOL)
{
    HICON previous = m_hIcon;
    m_hIcon = icon;
    if (previous != icon)
        NotifyPeer(ui::PeerChange::Icon);
    return previous;
}

HICON CWnd::GetIcon(BOOL) const
{
    return m_hIcon;
}

// Unpacks each message and calls its handler. An override of a handler changes one reaction;
// messages not listed go to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read as signed 16-bit values, because points left of or above the origin are negative: a low
    // word of 0xFFF6 is -10. It is computed for every message but means a point only for those
    // that carry one.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: OnSize(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))); return 0;
    case WM_MOVE: OnMove(point.x, point.y); return 0;
    case WM_SETFOCUS: OnSetFocus(FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 0;
    // Keys pressed with Alt held arrive as the system messages and share the handlers of ordinary
    // keys.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKeyDown(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKeyUp(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_CHAR:
        OnChar(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, point); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return 0;
    case WM_MOUSEWHEEL:
        // The distance is signed: a high word of 0xFF88 is -120, one notch towards the user.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_CONTEXTMENU: OnContextMenu(FromHandlePermanent(reinterpret_cast<HWND>(wParam)), point); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wParam)); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A control's scrolling is offered back to it first, as MFC reflects it.
        CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        LRESULT result = 0;
        // Only a direct child is asked, and a TRUE from it keeps the message from the parent's own
        // scroll handler.
        if (control && control->GetParent() == this && control->OnChildNotify(message, wParam, lParam, &result))
            return result;
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), HIWORD(wParam), control);
        else
            OnVScroll(LOWORD(wParam), HIWORD(wParam), control);
        return 0;
    }
    case WM_CLOSE: OnClose(); return 0;
    case WM_SETTEXT:
        // A null text clears the window's text.
        SetWindowText(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case WM_SETCURSOR:
        return OnSetCursor(FromHandlePermanent(reinterpret_cast<HWND>(wParam)),
                           LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    case WM_CTLCOLORSTATIC: {
        LRESULT result = 0;
        CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        // The control itself gets the first chance to choose its colours; its result goes back as
        // the answer.
        if (control && control->GetParent() == this && control->OnChildNotify(message, wParam, lParam, &result))
            return result;
        return DefWindowProc(message, wParam, lParam);
    }
    default: return DefWindowProc(message, wParam, lParam);
    }
}

// Gives 0 for everything but WM_MOUSEACTIVATE.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A child lets its parent decide first, as the platform does.
    if (message == WM_MOUSEACTIVATE) {
        CWnd* parent = GetParent();
        // The parent's own default asks its parent in turn, so the question climbs to the
        // outermost window and the first answer other than 0 from above wins. Only when nobody
        // above answers does this window activate.
        if (parent && (GetStyle() & WS_CHILD) && parent->GetSafeHwnd())
            if (const LRESULT answer = parent->SendMessage(message, wParam, lParam))
                return answer;
        return MA_ACTIVATE;
    }
    return 0;
}

namespace ui {

// Asks the pressed window as the platform does before a click: the top-level window in wParam, and
// in lParam the hit test in the low word and the button message in the high word. TRUE means the
// press must not be delivered; an unknown handle eats nothing.
bool IsPressEatenByMouseActivate(HWND window, UINT buttonMessage)
{
    CWnd* pressed = CWnd::FromHandlePermanent(window);
    if (!pressed)
        return false;
    CWnd* top = pressed->GetTopLevelParent();
    const LRESULT answer = pressed->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->GetSafeHwnd() : window),
                                                MAKELPARAM(HTCLIENT, buttonMessage));
    return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

}  // namespace ui

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}

// FALSE means the control did not handle its own notification, and the parent goes on with it.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

// The handle is only stored; nothing here frees the old or the new font. With redraw off the peer
// is not told, which suits a font set before the window exists.
void CWnd::SetFont(HFONT font, BOOL redraw)
{
    m_hFont = font;
    if (redraw)
        NotifyPeer(ui::PeerChange::Content);
}

namespace {
// Each thread has a cursor of its own, so setting it in one leaves the others as they were.
thread_local HCURSOR t_cursor = nullptr;
}  // namespace

// A standard cursor's handle is its id: nothing to load or free.
HCURSOR LoadStandardCursor(UINT id)
{
    if (id != IDC_ARROW && id != IDC_HAND && id != IDC_SIZEWE && id != IDC_SIZENS && id != IDC_CROSS && id != IDC_SIZEALL)
        return nullptr;
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
}

// The way back from a handle to its id. The same list of ids decides, so null or any handle not on
// it gives 0.
UINT GetStandardCursorId(HCURSOR cursor)
{
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cursor));
    return LoadStandardCursor(id) ? id : 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return std::exchange(t_cursor, cursor);
}

HCURSOR GetCursor()
{
    return t_cursor;
}

namespace {
// The position last set by SetCursorPos, used when there is no realiser or it cannot tell the
// position.
POINT t_cursorPos{0, 0};
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    ui::IWindowRealiser* realiser = ui::GetWindowRealiser();
    if (!realiser || !realiser->GetCursorPos(*point))
        *point = t_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    t_cursorPos = POINT{x, y};
    if (ui::IWindowRealiser* realiser = ui::GetWindowRealiser())
        realiser->SetCursorPos(t_cursorPos);
    return TRUE;
}

// A control is asked first through OnChildNotify; what it leaves goes on to the command map
// through OnCmdMsg.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menus send 0 and accelerators 1 in the high word; a control sends its
    // notification code, of which only a click counts as a command.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam != 0) {
        CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        LRESULT ignored = 0;
        if (control && control->GetParent() == this && control->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    // With wParam 0x00010064 and no control, the id is 100 and the code 1, an accelerator, so it
    // runs as a command. The same wParam with a control's handle in lParam is a notification and
    // gives FALSE.
    if (code != 0 && !(code == 1 && lParam == 0))
        return FALSE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    return CCmdTarget::OnCmdMsg(id, code, extra, info);
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    return 0;
}

// When DestroyWindow is the cause, the children are gone by now but the window's own handle and
// peer still exist.
void CWnd::OnDestroy()
{
}

// The last call DestroyWindow makes on the object, with handle and peer gone. An object on the
// heap that owns itself may delete itself in an override.
void CWnd::PostNcDestroy()
{
}

void CWnd::OnPaint()
{
    // Nothing is drawn, but making and ending the paint context still runs BeginPaint and
    // EndPaint, which completes the paint cycle.
    CPaintDC dc(this);
}

// These do nothing, so a message without an override counts as handled and WindowProc answers 0.
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnContextMenu(CWnd*, CPoint) {}
void CWnd::OnHScroll(UINT, UINT, CWnd*) {}
void CWnd::OnVScroll(UINT, UINT, CWnd*) {}

void CWnd::OnDropFiles(HANDLE drop)
{
    // The drop handle must be released once by whoever handles the message, so an override that
    // does not call this has to do it itself.
    DragFinish(drop);
}

void CWnd::OnClose()
{
    // An override of PostNcDestroy may have deleted the object by the time this returns.
    DestroyWindow();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    // The area to paint starts as the whole client area, not just the part that was invalidated.
    if (wnd)
        wnd->GetClientRect(&paint->rcPaint);
    if (wnd && wnd->GetPeer()) {
        // A peer may decline by giving null; the window's ordinary device context is used then, as
        // for a window without a peer.
        if (HDC dc = wnd->GetPeer()->BeginPaint(*paint))
            return paint->hdc = dc;
    }
    return paint->hdc = ::GetDC(window);
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (wnd && wnd->GetPeer() && paint->hdc) {
        wnd->GetPeer()->EndPaint(*paint);
        return TRUE;
    }
    ::ReleaseDC(window, paint->hdc);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* window) : m_pWnd(window)
{
    Attach(BeginPaint(window ? window->GetSafeHwnd() : nullptr, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // The context belongs to the painting, so the base class lets go of it before EndPaint gives
    // it back; otherwise it would still hold a handle that is no longer its own.
    Detach();
    EndPaint(m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr, &m_ps);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    // A brush keeps its first colour; a second call is refused.
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    m_color = color;
    return TRUE;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateName(MAKEINTRESOURCE(templateId))
{
}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_pParentWnd(parent), m_templateName(templateName)
{
}

// Shared by DoModal and Create. It makes the window hidden, fills it with controls, lets
// OnInitDialog set them up and places the focus; the style goes back so that the caller can decide
// about showing it. On an exception everything made so far is undone.
BOOL CDialog::CreateFromTemplate(DWORD& style)
{
    HINSTANCE module = AfxFindResourceHandle(m_templateName.Get(), RT_DIALOG);
    const DialogTemplate* found = FindDialogTemplate(module, m_templateName.Get());
    if (!found)
        return FALSE;
    // A copy, so the rest does not depend on the found template staying in place while handlers
    // run.
    const DialogTemplate dialog = *found;
    // Must come before MapDialogRect below, which converts with these units.
    m_dialogUnits = ui::GetDialogUnits(dialog);
    int left, top, right, bottom;
    GetFrame(dialog.style, 0, left, top, right, bottom);
    // A child dialog (a page of another) is placed in its parent's client.
    const bool bChild = (dialog.style & WS_CHILD) && m_pParentWnd && m_pParentWnd->GetSafeHwnd();
    CRect origin(0, 0, 0, 0);
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd() && !bChild)
        m_pParentWnd->GetWindowRect(&origin);
    CRect client(dialog.x, dialog.y, dialog.x + dialog.cx, dialog.y + dialog.cy);
    MapDialogRect(&client);
    int x = origin.left + client.left;
    int y = origin.top + client.top;
    // The template gives the client size, so the frame is added around it: 200 by 100 with a frame
    // of 3, 25, 3 and 3 makes a window of 206 by 128, and GetClientRect gives 200 by 100 again.
    CRect place(x, y, x + client.Width() + left + right, y + client.Height() + top + bottom);

    // Reset before anything is created, because OnInitDialog may already call EndDialog and
    // DoModal has to see that.
    m_bEnded = false;
    m_nModalResult = -1;
    style = dialog.style;
    // Kept hidden so that it is not seen before its controls are in place. A top-level dialog
    // passes no parent, since CreateEx would turn it into a child.
    if (!CreateEx(0, dialog.style & ~WS_VISIBLE, dialog.caption, place, bChild ? m_pParentWnd : nullptr, 0))
        return FALSE;
    try {
        m_templateControls.clear();
        CreateTemplateControls(dialog);
        // TRUE leaves the focus to the dialog manager: on the first control
        // the Tab key stops at, its text selected as a field's is, unless
        // the dialog moved it to one of its controls itself.
        if (OnInitDialog()) {
            CWnd* focus = GetFocus();
            // Focus on the dialog or on one of its direct children is kept as OnInitDialog left
            // it; focus anywhere else, or none, moves into the dialog.
            if (!focus || (focus != this && focus->GetParent() != this)) {
                if (CWnd* first = GetNextDlgTabItem(nullptr)) {
                    first->SetFocus();
                    // 0 to -1 selects the whole text, so typing replaces it.
                    if (auto* field = dynamic_cast<CEdit*>(first))
                        field->SetSel(0, -1);
                } else {
                    SetFocus();
                }
            }
        }
    } catch (...) {
        // The windows end while the control objects still exist; only then are the objects freed.
        DestroyWindow();
        m_templateControls.clear();
        throw;
    }
    return TRUE;
}

// Returns the value given to EndDialog, or -1 when the dialog could not be made. Members are used
// after DestroyWindow, so a modal dialog must not delete itself in PostNcDestroy.
INT_PTR CDialog::DoModal()
{
    m_bModeless = false;
    DWORD style = 0;
    if (!CreateFromTemplate(style))
        return -1;
    try {
        // A dialog ended in OnInitDialog is never shown; its result is returned at once.
        if (!m_bEnded) {
            ShowWindow(SW_SHOW);
            RunModalLoop();
        }
    } catch (...) {
        DestroyWindow();
        m_templateControls.clear();
        throw;
    }
    DestroyWindow();
    m_templateControls.clear();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (GetSafeHwnd())
        return FALSE;
    m_templateName = CResName(MAKEINTRESOURCE(templateId));
    // A null parent leaves the one given to the constructor in force.
    if (parent)
        m_pParentWnd = parent;
    m_bModeless = true;
    DWORD style = 0;
    if (!CreateFromTemplate(style))
        return FALSE;
    // CreateFromTemplate made the window hidden, so the template's visible style is carried out
    // here.
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::CreateTemplateControls(const DialogTemplate& dialog)
{
    m_templateControls = ui::CreateTemplateControls(*this, dialog, m_dialogUnits);
}

// Fits an open dialog to a dialog font whose units have changed. Controls still where the template
// put them are placed from the template again; moved ones are scaled in proportion. FALSE when
// there is no window or template, a unit is unknown, or nothing changed.
bool CDialog::FollowDialogFont()
{
    HINSTANCE module = AfxFindResourceHandle(m_templateName.Get(), RT_DIALOG);
    const DialogTemplate* found = FindDialogTemplate(module, m_templateName.Get());
    if (!GetSafeHwnd() || !found)
        return false;
    const SIZE was = m_dialogUnits;
    const SIZE now = ui::GetDialogUnits(*found);
    if (was.cx <= 0 || was.cy <= 0 || now.cx <= 0 || now.cy <= 0 || (was.cx == now.cx && was.cy == now.cy))
        return false;
    const DialogTemplate& dialog = *found;
    auto scaled = [&](const CRect& place) {
        return CRect(MulDiv(place.left, now.cx, was.cx), MulDiv(place.top, now.cy, was.cy),
                     MulDiv(place.right, now.cx, was.cx), MulDiv(place.bottom, now.cy, was.cy));
    };
    // The template's place of the rectangle at the old units, at the new.
    auto templated = [&](const CRect& place, int x, int y, int cx, int cy, CRect& moved) {
        CRect there(x, y, x + cx, y + cy);
        ui::MapDialogUnits(&there, was);
        if (there != place)
            return false;
        moved = CRect(x, y, x + cx, y + cy);
        ui::MapDialogUnits(&moved, now);
        return true;
    };
    // Goes over a copy of the list, so that a move which changes the children does not upset the
    // loop.
    for (CWnd* child : std::vector<CWnd*>(GetChildren())) {
        CRect place;
        child->GetWindowRect(&place);
        ScreenToClient(&place);
        CRect moved = scaled(place);
        // The scaled place stands unless an item matches. Id and place must both agree, since
        // several items may share an id.
        for (const DialogItemTemplate& item : dialog.items)
            if (item.id == child->GetDlgCtrlID() && templated(place, item.x, item.y, item.cx, item.cy, moved))
                break;
        child->MoveWindow(moved, FALSE);
    }
    m_dialogUnits = now;
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    CRect grown = scaled(client);
    templated(client, 0, 0, dialog.cx, dialog.cy, grown);
    // The frame, window less client, does not grow with the font: 206 - 200 + 233 gives a width of
    // 239.
    SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + grown.Width(),
                 window.Height() - client.Height() + grown.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
    return true;
}

void CDialog::MapDialogRect(RECT* rect) const
{
    CSize units = m_dialogUnits;
    // Before a template has set the units, the system's base units serve: width in the low word,
    // height in the high word.
    if (units.cx <= 0 || units.cy <= 0) {
        LONG base = GetDialogBaseUnits();
        units = CSize(LOWORD(static_cast<DWORD>(base)), HIWORD(static_cast<DWORD>(base)));
    }
    ui::MapDialogUnits(rect, units);
}

// Puts the caller's control object in place of the one made from the template, with the same
// place, styles, text, font and id. The caller keeps ownership of it: it does not join the list of
// controls. An object that already has a window is refused.
BOOL ui::SubclassTemplateControl(CWnd& parent, std::vector<std::unique_ptr<CWnd>>& controls, UINT id, CWnd* control)
{
    if (!control || control->GetSafeHwnd())
        return FALSE;
    auto found = std::find_if(controls.begin(), controls.end(),
                              [id](const std::unique_ptr<CWnd>& c) { return c->GetDlgCtrlID() == id; });
    if (found == controls.end())
        return FALSE;
    CWnd& made = **found;
    CRect place;
    made.GetWindowRect(&place);
    parent.ScreenToClient(&place);
    DWORD style = made.GetStyle();
    DWORD exStyle = made.GetExStyle();
    std::string text = made.GetWindowText();
    HFONT font = made.GetFont();
    // Everything needed has been copied out by now. The window ends before erase deletes its
    // object, and after that the reference must not be used.
    made.DestroyWindow();
    controls.erase(found);
    // Set before the window is made, so the peer starts with the right font; there is none to tell
    // yet.
    control->SetFont(font, FALSE);
    if (!control->CreateEx(exStyle, style, text, place, &parent, id))
        return FALSE;
    control->PreSubclassWindow();
    return TRUE;
}

BOOL CDialog::SubclassDlgItem(UINT id, CWnd* control)
{
    return ui::SubclassTemplateControl(*this, m_templateControls, id, control);
}

void DDX_Control(CDataExchange* exchange, UINT id, CWnd& control)
{
    // Runs on every exchange in either direction, but only the first does anything: afterwards the
    // control has its window.
    if (!exchange || control.GetSafeHwnd())
        return;
    if (auto* dialog = dynamic_cast<CDialog*>(exchange->m_pDlgWnd))
        dialog->SubclassDlgItem(id, &control);
}

void DDX_Text(CDataExchange* exchange, UINT id, std::string& value)
{
    CWnd* control = exchange ? exchange->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control)
        return;
    // The flag gives the direction: true reads the control into the value, false writes the value
    // to the control. A missing control leaves the value as it was.
    if (exchange->m_bSaveAndValidate)
        value = control->GetWindowText();
    else
        control->SetWindowText(value);
}

void DDX_Check(CDataExchange* exchange, UINT id, int& value)
{
    // A control of another class counts as missing, and the value is left alone.
    auto* button = exchange ? dynamic_cast<CButton*>(exchange->m_pDlgWnd->GetDlgItem(id)) : nullptr;
    if (!button)
        return;
    if (exchange->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

namespace {

// A list's or combo box's selected index, both kept as GetCurSel/SetCurSel.
template <class Box>
void ExchangeIndex(CDataExchange* exchange, UINT id, int& value)
{
    auto* box = exchange ? dynamic_cast<Box*>(exchange->m_pDlgWnd->GetDlgItem(id)) : nullptr;
    if (!box)
        return;
    if (exchange->m_bSaveAndValidate)
        value = box->GetCurSel();
    else
        box->SetCurSel(value);
}

}  // namespace

void DDX_LBIndex(CDataExchange* exchange, UINT id, int& value)
{
    ExchangeIndex<CListBox>(exchange, id, value);
}

void DDX_CBIndex(CDataExchange* exchange, UINT id, int& value)
{
    ExchangeIndex<CComboBox>(exchange, id, value);
}

// The value is the position in the group, not an id. The group is the run of consecutive ids from
// the first one, up to a missing id, a control that is no radio button, or a later one with
// WS_GROUP. With buttons 100, 101 and 102 and a new group at 103, a check on 102 gives 2; -1 means
// none, and writing it clears all three.
void DDX_Radio(CDataExchange* exchange, UINT id, int& value)
{
    if (!exchange)
        return;
    auto isRadio = [](const CButton* button) {
        DWORD type = button->GetButtonStyle();
        return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    };
    std::vector<CButton*> group;
    for (UINT next = id;; ++next) {
        auto* button = dynamic_cast<CButton*>(exchange->m_pDlgWnd->GetDlgItem(next));
        if (!button || !isRadio(button) || (next != id && (button->GetStyle() & WS_GROUP)))
            break;
        group.push_back(button);
    }
    if (group.empty())
        return;
    if (exchange->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->GetCheck() == BST_CHECKED)
                value = static_cast<int>(i);
        }
        return;
    }
    for (size_t i = 0; i < group.size(); ++i)
        group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CDialog::OnInitDialog()
{
    // FALSE copies the members into the controls, so values set before the dialog opens appear in
    // it. An override that skips this call has to do so itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

// Only records the result and tells the peer. The window and its controls stay until DoModal
// destroys them, so a handler may still use them after this call.
void CDialog::EndDialog(int result)
{
    m_bEnded = true;
    m_nModalResult = result;
    NotifyPeer(ui::PeerChange::Ended);
}

void CDialog::OnClose()
{
    // Closing counts as cancelling. A modal dialog is thus destroyed by DoModal after its loop,
    // not by CWnd::OnClose in the middle of it.
    OnCancel();
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    // The old default button loses its look before m_nDefId is overwritten, as that id is the only
    // way to find it. A control that is the default already keeps it.
    if (CWnd* previous = GetDlgItem(m_nDefId); previous && previous != control)
        previous->ModifyStyle(BS_DEFPUSHBUTTON, 0);
    control->ModifyStyle(0, BS_DEFPUSHBUTTON);
    SetDefID(control->GetDlgCtrlID());
}

void CDialog::RunModalLoop()
{
    // DoModal destroys the dialog as soon as this returns.
    ui::GetPrompt().RunDialog(*this);
}

// Replaces CWnd's handling: ids other than these two get FALSE without going to OnChildNotify or
// OnCmdMsg. A derived dialog has to handle its own ids first and may leave the rest to this.
BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

std::string GetRuntimeClassName(const CObject& object)
{
    // The object's actual class, not CObject, because the type of a polymorphic reference is
    // looked up at run time.
    const char* mangled = typeid(object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The readable name was allocated with malloc, so it is freed with free, which also accepts
    // the null of a failed call.
    std::free(demangled);
    size_t scope = name.rfind("::");
    // ui::CPage gives "class CPage". A name with template arguments is left whole, since the last
    // :: may lie inside them: cutting Box<ui::A> there would leave "A>".
    if (scope != std::string::npos && name.find('<') == std::string::npos)
        name.erase(0, scope + 2);
    return "class " + name;
}
