/*
 * Carries OLE drag and drop between a window and the CDnd object that handles it. On the receiving
 * side, _DndRegister makes a drop target that forwards enter, over, scroll, pre-drop and drop
 * calls to its owner's Dnd methods, whose defaults refuse everything, then adjusts accepted
 * effects by the modifier keys. On the sending side, CanStartDrag captures the mouse and runs its
 * own message loop until the pointer leaves a start rectangle or the gesture ends. The two sides
 * share static state: the tick at which a drag began, which DndPreDrop checks, and the mouse
 * buttons last seen held.
 */
#include "widgetkit/Dnd.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"

DWORD CDnd::dwStartDrag = 0;
DWORD CDnd::s_dwLastMouseState = 0;

namespace {

constexpr DWORD kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
// The messages of the mouse and of the keyboard.
constexpr UINT kMouseFirst = WM_MOUSEMOVE;
constexpr UINT kMouseLast = WM_MOUSEWHEEL;
constexpr UINT kKeyFirst = WM_KEYDOWN;
constexpr UINT kKeyLast = 0x0109;
// A drop sooner than this after the drag's start is taken for a slip.
constexpr DWORD kDropGuardMs = 200;

// A state with no button down is skipped, so the last held buttons stay readable after the release
// that causes a drop.
void KeepButtons(DWORD keyState)
{
    if (keyState & kButtons)
        CDnd::s_dwLastMouseState = keyState & kButtons;
}

}  // namespace

BOOL CDnd::DndIsLinkAllowed(COleDataObject* data)
{
    if (!data) {
        _brassert_("NULL != pDataObject", __FILE__, __LINE__);
        return FALSE;
    }
    // Registering the same format name gives the same number in every process, so an offer from
    // another program matches too.
    static const UINT linkSource = RegisterClipboardFormatA("Link Source");
    return data->IsDataAvailable(static_cast<CLIPFORMAT>(linkSource));
}

DROPEFFECT CDnd::DndEnter(COleDataObject*, CPoint)
{
    return DROPEFFECT_NONE;
}

void CDnd::DndLeave()
{
}

DROPEFFECT CDnd::DndDrag(COleDataObject*, CPoint)
{
    return DROPEFFECT_NONE;
}

void CDnd::DndEffect(DROPEFFECT, CPoint)
{
}

BOOL CDnd::DndScroll(UINT, CPoint)
{
    return FALSE;
}

BOOL CDnd::DndDrop(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT CDnd::DndPreDrop(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // The unsigned difference stays right when the tick count wraps: a start at 0xFFFFFFF0 and a
    // drop at 0x00000010 give 32 ms, which is refused.
    if (static_cast<DWORD>(GetTickCount() - dwStartDrag) < kDropGuardMs)
        return DROPEFFECT_NONE;
    // In MFC, -1 from OnDropEx means "not handled here", and the framework goes on to call OnDrop.
    return static_cast<DROPEFFECT>(-1);
}

// The caller owns the returned target and gives it back through _DndRevoke; null means
// registration failed and nothing is left to free.
CDndDropTarget* CDnd::_DndRegister(CWnd* window)
{
    auto* target = new CDndDropTarget;
    if (!target->Register(this, window)) {
        delete target;
        return nullptr;
    }
    return target;
}

void CDnd::_DndRevoke(CDndDropTarget* target)
{
    if (!target) {
        _brassert_("NULL != pDropTarget", __FILE__, __LINE__);
        return;
    }
    target->Revoke();
    delete target;
}

BOOL CDndDropTarget::Register(CDnd* owner, CWnd* window)
{
    if (!window)
        _brassert_("NULL != pWnd", __FILE__, __LINE__);
    m_bAmDragging = false;
    m_pDnd = owner;
    if (!m_pDnd)
        _brassert_("NULL != m_pDnd", __FILE__, __LINE__);
    return COleDropTarget::Register(window);
}

DROPEFFECT CDndDropTarget::DndEffectFromKeys(DWORD keyState, DROPEFFECT effect)
{
    if (m_pDnd)
        KeepButtons(keyState);
    // The link test must precede the Ctrl test, which would otherwise claim Ctrl+Shift. Where
    // links are not allowed, Ctrl+Shift therefore gives a copy.
    if (m_bLinkAllowed && (keyState & MK_CONTROL) && (keyState & MK_SHIFT))
        return DROPEFFECT_LINK;
    if (keyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    if (keyState & (MK_SHIFT | MK_ALT))
        return DROPEFFECT_MOVE;
    return effect;
}

DROPEFFECT CDndDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point)
{
    if (!m_pDnd)
        return DROPEFFECT_NONE;
    // Kept for the whole drag, because OnDragScroll must choose an effect without being given the
    // data object.
    m_bLinkAllowed = m_pDnd->DndIsLinkAllowed(data);
    m_bAmDragging = true;
    DROPEFFECT effect = m_pDnd->DndEnter(data, point);
    return effect == DROPEFFECT_NONE ? effect : DndEffectFromKeys(keyState, effect);
}

DROPEFFECT CDndDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point)
{
    if (!m_pDnd)
        return DROPEFFECT_NONE;
    // An over call without a preceding enter runs the entry first, so the owner sees DndEnter
    // before DndDrag and the link flag belongs to this data.
    if (!m_bAmDragging)
        OnDragEnter(window, data, keyState, point);
    DROPEFFECT effect = m_pDnd->DndDrag(data, point);
    // A refusal returns before the keys are looked at; otherwise holding Ctrl would turn it into a
    // copy.
    if (effect == DROPEFFECT_NONE)
        return effect;
    effect = DndEffectFromKeys(keyState, effect);
    m_pDnd->DndEffect(effect, point);
    return effect;
}

void CDndDropTarget::OnDragLeave(CWnd*)
{
    m_bAmDragging = false;
    if (m_pDnd)
        m_pDnd->DndLeave();
}

DROPEFFECT CDndDropTarget::OnDropEx(CWnd*, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                    CPoint point)
{
    return m_pDnd ? m_pDnd->DndPreDrop(data, dropDefault, dropList, point) : DROPEFFECT_NONE;
}

BOOL CDndDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    if (!m_bAmDragging)
        _brassert_("m_bAmDragging", __FILE__, __LINE__);
    if (!m_pDnd)
        return FALSE;
    BOOL dropped = m_pDnd->DndDrop(data, effect, point);
    // OLE sends no leave call after a drop, so the owner's cleanup in DndLeave is run from here.
    m_pDnd->DndLeave();
    return dropped;
}

UINT CDndDropTarget::GetScrollMode(CPoint point) const
{
    CWnd* window = CWnd::FromHandlePermanent(m_hWnd);
    if (!window) {
        _brassert_("NULL != pWnd", __FILE__, __LINE__);
        return DNDSCROLL_NONE;
    }
    CRect client;
    window->GetClientRect(&client);
    CRect inner = client;
    inner.InflateRect(-nScrollInset, -nScrollInset);
    // Scrolling applies in the band between the two rectangles. With an inset of 11 in a 100 by
    // 100 client, inner spans 11 to 89: (5, 50) scrolls left, (95, 95) right and down, (50, 50)
    // not at all.
    if (!client.PtInRect(point) || inner.PtInRect(point))
        return DNDSCROLL_NONE;
    UINT mode = 0;
    if (point.x < inner.left)
        mode |= DNDSCROLL_LEFT;
    else if (point.x >= inner.right)
        mode |= DNDSCROLL_RIGHT;
    if (point.y < inner.top)
        mode |= DNDSCROLL_UP;
    else if (point.y >= inner.bottom)
        mode |= DNDSCROLL_DOWN;
    if (mode == 0)
        _brassert_("0 != mode", __FILE__, __LINE__);
    return mode;
}

DROPEFFECT CDndDropTarget::OnDragScroll(CWnd*, DWORD keyState, CPoint point)
{
    const UINT mode = GetScrollMode(point);
    if (mode == DNDSCROLL_NONE) {
        m_nTimerID = DNDSCROLL_NONE;
        return DROPEFFECT_NONE;
    }
    const DWORD now = GetTickCount();
    BOOL scrolled = FALSE;
    // m_nTimerID holds the mode of the previous call. Entering the band or changing direction just
    // restarts the wait with nScrollDelay; after the first scroll attempt the shorter-lived
    // nScrollInterval applies.
    if (mode != m_nTimerID) {
        m_dwLastTick = now;
        m_nScrollDelay = nScrollDelay;
    } else if (static_cast<DWORD>(now - m_dwLastTick) > m_nScrollDelay) {
        if (m_pDnd)
            scrolled = m_pDnd->DndScroll(mode, point);
        m_dwLastTick = now;
        m_nScrollDelay = nScrollInterval;
    }
    m_nTimerID = mode;
    if (m_pDnd)
        KeepButtons(keyState);
    DROPEFFECT effect;
    if (m_bLinkAllowed && (keyState & MK_CONTROL) && (keyState & MK_SHIFT))
        effect = DROPEFFECT_LINK;
    else if (keyState & MK_CONTROL)
        effect = DROPEFFECT_COPY;
    else
        effect = DROPEFFECT_MOVE;
    return scrolled ? effect | DROPEFFECT_SCROLL : effect;
}

DROPEFFECT CDndDataSource::StartDrag(DROPEFFECT allowed, COleDropSource*)
{
    return ui::GetDragSource().DoDragDrop(*this, allowed);
}

BOOL CDndDropSource::CanStartDrag(const RECT* startRect)
{
    CRect start;
    if (startRect) {
        start = *startRect;
    } else {
        POINT cursor{};
        GetCursorPos(&cursor);
        start = CRect(cursor.x, cursor.y, cursor.x, cursor.y);
    }
    // An empty rectangle grows by nDragMinDist on each side, so small jitters start no drag. An
    // all-zero one stays empty and contains no point, so the first movement starts the drag.
    const bool allZero = start.left == 0 && start.top == 0 && start.right == 0 && start.bottom == 0;
    if (start.IsRectEmpty() && !allZero)
        start.InflateRect(nDragMinDist, nDragMinDist);
    m_rectStartDrag = start;
    CWnd* main = AfxGetMainWnd();
    if (!main)
        main = CWnd::FromHandlePermanent(GetMainWindow());
    return OnBeginDrag(main);
}

BOOL CDndDropSource::OnBeginDrag(CWnd* window)
{
    m_bDragStarted = FALSE;
    m_dwButtonCancel = 0;
    m_dwButtonDrop = 0;
    // The button already held becomes the one that drops and the opposite one cancels; left wins
    // if both are down.
    if (GetKeyState(VK_LBUTTON) < 0) {
        m_dwButtonDrop |= MK_LBUTTON;
        m_dwButtonCancel |= MK_RBUTTON;
    } else if (GetKeyState(VK_RBUTTON) < 0) {
        m_dwButtonDrop |= MK_RBUTTON;
        m_dwButtonCancel |= MK_LBUTTON;
    }
    if (!window || !window->GetSafeHwnd())
        return FALSE;
    window->SetCapture();
    const ui::CCapturedInputTracker tracking;
    // Losing the capture to another window also ends the wait, without a drag.
    while (!m_bDragStarted && CWnd::GetCapture() == window) {
        MSG message{};
        // Short-circuiting takes at most one message per pass, captured input first. Messages
        // taken here are not dispatched, so no window handles them.
        const bool taken = ui::TakeCapturedInput(&message) ||
                           PeekMessage(&message, nullptr, kMouseFirst, kMouseLast, PM_REMOVE) ||
                           PeekMessage(&message, nullptr, kKeyFirst, kKeyLast, PM_REMOVE);
        if (!taken) {
            if (!ui::WaitForInput())
                break;
            continue;
        }
        const UINT m = message.message;
        // Any button change or Escape leaves m_bDragStarted false, so the caller is told that no
        // drag began.
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ||
            m == WM_MBUTTONDOWN || m == WM_MBUTTONUP || (m == WM_KEYDOWN && message.wParam == VK_ESCAPE))
            break;
        // Where the pointer was: a mouse message's own point, else the
        // pointer now.
        POINT at{};
        CWnd* target = CWnd::FromHandlePermanent(message.hwnd);
        if (m >= kMouseFirst && m <= kMouseLast && target) {
            at = POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            target->ClientToScreen(&at);
        } else {
            GetCursorPos(&at);
        }
        // The start rectangle is in screen coordinates, hence the conversion above.
        if (!m_rectStartDrag.PtInRect(at))
            m_bDragStarted = TRUE;
    }
    // Another window may hold the capture by now, and releasing it would take it from that window.
    if (CWnd::GetCapture() == window)
        ReleaseCapture();
    if (m_bDragStarted)
        CDnd::dwStartDrag = GetTickCount();
    return m_bDragStarted;
}
