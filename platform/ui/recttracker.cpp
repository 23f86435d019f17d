/*
 * Draws, hit-tests and drags a rectangle. Drawing and hit-testing both take the handle places from
 * HandleRect, so what is painted is what can be grabbed. Track and TrackRubberBand end in
 * TrackHandle, a nested loop that pulls input through NextInput and rewrites m_rect until the
 * button goes up or the drag is cancelled. m_rect is live meanwhile, so a window that draws the
 * tracker when it paints shows the drag in progress.
 */
#include "platform/ui/recttracker.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/realiser.h"

#include <algorithm>

namespace {

constexpr UINT kMouseFirst = WM_MOUSEMOVE;
constexpr UINT kMouseLast = WM_MOUSELAST;
constexpr UINT kKeyFirst = WM_KEYDOWN;
constexpr UINT kKeyLast = 0x0109;

// The next input for a tracking loop; false when none will come.
bool NextInput(MSG& message)
{
    for (;;) {
        // Captured input goes first, then queued mouse messages, then keys, so a queued Escape is
        // seen after the queued mouse moves. The wait below is reached only when all three are
        // empty, and the loop then looks again, since a wait may end without input.
        if (ui::TakeCapturedInput(&message) || PeekMessage(&message, nullptr, kMouseFirst, kMouseLast, PM_REMOVE) ||
            PeekMessage(&message, nullptr, kKeyFirst, kKeyLast, PM_REMOVE))
            return true;
        if (!ui::WaitForInput())
            return false;
    }
}

// The message's point in the window's client coordinates.
CPoint PointIn(const MSG& message, CWnd* wnd)
{
    POINT at{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    // The position in lParam belongs to the window the message was sent to, so a message for
    // another window is converted by way of the screen. A handle without a permanent window is
    // taken as already in wnd's coordinates.
    CWnd* target = CWnd::FromHandlePermanent(message.hwnd);
    if (target && target != wnd) {
        target->ClientToScreen(&at);
        wnd->ScreenToClient(&at);
    }
    return CPoint(at.x, at.y);
}

CRect Normalized(CRect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

// Handles lie within the edges, or with resizeOutside just beyond them. For a rectangle 10,10 to
// 110,60 and size 6, hitTop starts at x = 10 + (100 - 6) / 2 = 57 and y = 10, or y = 4 when
// outside; hitBottomRight starts at 104,54, or 110,60 when outside. A hit that is no handle gives
// an empty rectangle.
CRect CRectTracker::HandleRect(int hit) const
{
    CRect r = Normalized(m_rect);
    const int size = m_nHandleSize;
    const int outside = (m_nStyle & resizeOutside) ? size : 0;
    int x = 0, y = 0;
    switch (hit) {
    case hitTopLeft: x = r.left - outside; y = r.top - outside; break;
    case hitTopRight: x = r.right - size + outside; y = r.top - outside; break;
    case hitBottomRight: x = r.right - size + outside; y = r.bottom - size + outside; break;
    case hitBottomLeft: x = r.left - outside; y = r.bottom - size + outside; break;
    case hitTop: x = r.left + (r.Width() - size) / 2; y = r.top - outside; break;
    case hitRight: x = r.right - size + outside; y = r.top + (r.Height() - size) / 2; break;
    case hitBottom: x = r.left + (r.Width() - size) / 2; y = r.bottom - size + outside; break;
    case hitLeft: x = r.left - outside; y = r.top + (r.Height() - size) / 2; break;
    default: return CRect();
    }
    return CRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(RECT* rect) const
{
    CRect r = Normalized(m_rect);
    if ((m_nStyle & resizeOutside) && m_nHandleSize > 0)
        r.InflateRect(m_nHandleSize, m_nHandleSize);
    *rect = r;
}

void CRectTracker::Draw(CDC* dc) const
{
    if (!dc)
        return;
    CRect r = Normalized(m_rect);
    if (r.IsRectEmpty())
        return;
    HDC hdc = dc->GetSafeHdc();
    // Dotted wins when both frame styles are set.
    if (m_nStyle & dottedLine) {
        DrawFocusRect(hdc, &r);
    } else if (m_nStyle & solidLine) {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Right and bottom are exclusive, so the far edges start one pixel back to keep the frame
        // inside the rectangle.
        const RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                               {r.left, r.bottom - 1, r.right, r.bottom},
                               {r.left, r.top, r.left + 1, r.bottom},
                               {r.right - 1, r.top, r.right, r.bottom}};
        for (const RECT& e : edges)
            FillRect(hdc, &e, black);
    }
    if (m_nHandleSize > 0 && (m_nStyle & (resizeInside | resizeOutside))) {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Relies on the eight handle hits running without a gap from hitTopLeft (0) to hitLeft
        // (7); HitTest does too.
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit) {
            const CRect h = HandleRect(hit);
            FillRect(hdc, &h, black);
        }
    }
}

int CRectTracker::HitTest(CPoint point) const
{
    // Handles are tried before the inside because resizeInside handles overlap it. Where handles
    // overlap on a small rectangle the lower number wins, so a corner beats a side.
    if (m_nHandleSize > 0 && (m_nStyle & (resizeInside | resizeOutside)))
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
            if (HandleRect(hit).PtInRect(point))
                return hit;
    CRect r = Normalized(m_rect);
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

UINT CRectTracker::CursorIdOf(int hit) const
{
    switch (hit) {
    case hitTop:
    case hitBottom: return IDC_SIZENS;
    case hitLeft:
    case hitRight: return IDC_SIZEWE;
    case hitMiddle: return IDC_HAND;
    default: return IDC_ARROW;
    }
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const
{
    // hitTest is the window's hit code, not a TrackerHit; the tracker's own hit is worked out
    // below from the pointer.
    if (!wnd || hitTest != HTCLIENT)
        return FALSE;
    POINT at{};
    GetCursorPos(&at);
    wnd->ScreenToClient(&at);
    const int hit = HitTest(CPoint(at.x, at.y));
    if (hit == hitNothing)
        return FALSE;
    ::SetCursor(LoadStandardCursor(CursorIdOf(hit)));
    return TRUE;
}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd*)
{
    const int hit = HitTest(point);
    if (hit == hitNothing)
        return FALSE;
    return TrackHandle(hit, wnd, point, allowInvert);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert)
{
    // Starts as an empty rectangle at the point and drags its bottom right corner. From 50,50 to
    // 30,80 this gives 50,50,30,80 with allowInvert and 30,50,50,80 without. A cancel goes back to
    // the empty rectangle, not to the one before the call.
    m_rect = CRect(point.x, point.y, point.x, point.y);
    if (!TrackHandle(hitBottomRight, wnd, point, allowInvert))
        return FALSE;
    // A drag straight along one axis has no area and counts as FALSE.
    return m_rect.left != m_rect.right && m_rect.top != m_rect.bottom ? TRUE : FALSE;
}

BOOL CRectTracker::TrackHandle(int hit, CWnd* wnd, CPoint point, BOOL allowInvert)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return FALSE;
    const CRect saved = m_rect;
    wnd->SetCapture();
    const ui::CCapturedInputTracker tracking;
    bool done = false, cancelled = false;
    // If another window takes the capture, the loop ends with neither flag set, which is why the
    // test after it also looks at done.
    while (!done && !cancelled && CWnd::GetCapture() == wnd) {
        MSG message{};
        if (!NextInput(message)) {
            cancelled = true;
            break;
        }
        const UINT m = message.message;
        if ((m == WM_KEYDOWN && message.wParam == VK_ESCAPE) || m == WM_RBUTTONDOWN) {
            cancelled = true;
            break;
        }
        // Other mouse messages and keys are already off the queue and are dropped here.
        if (m != WM_MOUSEMOVE && m != WM_LBUTTONUP)
            continue;
        const CPoint at = PointIn(message, wnd);
        // Each move is measured from the press and applied to the saved rectangle, so steps do not
        // add up and the handle keeps its edge after a flip. Dragging the left edge of 10..110 by
        // 120 gives 130..110, normalised to 110..130; the next move starts from 10..110 again.
        const int dx = at.x - point.x, dy = at.y - point.y;
        CRect r = saved;
        switch (hit) {
        case hitMiddle: r.OffsetRect(dx, dy); break;
        case hitTopLeft: r.left += dx; r.top += dy; break;
        case hitTopRight: r.right += dx; r.top += dy; break;
        case hitBottomRight: r.right += dx; r.bottom += dy; break;
        case hitBottomLeft: r.left += dx; r.bottom += dy; break;
        case hitTop: r.top += dy; break;
        case hitRight: r.right += dx; break;
        case hitBottom: r.bottom += dy; break;
        case hitLeft: r.left += dx; break;
        default: break;
        }
        if (!allowInvert)
            r = Normalized(r);
        m_rect = r;
        wnd->Invalidate(FALSE);
        // Tested after the update, so the place of the release counts too.
        if (m == WM_LBUTTONUP)
            done = true;
    }
    // Released only while still held here, or a new owner would lose its capture.
    if (CWnd::GetCapture() == wnd)
        ReleaseCapture();
    if (cancelled || !done) {
        m_rect = saved;
        return FALSE;
    }
    return m_rect.left != saved.left || m_rect.top != saved.top || m_rect.right != saved.right ||
                   m_rect.bottom != saved.bottom
               ? TRUE
               : FALSE;
}
