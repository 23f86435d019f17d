/*
 * Connects windows with their drop targets and gives access to the source that runs drags. A
 * registry keyed by window handle lets FromWindow find a target, whose entry points look up the
 * window object, turn the screen point into client coordinates and run the overridables; the base
 * versions of these refuse the drop. Without a window object, enter, over and drop answer
 * DROPEFFECT_NONE. Outgoing drags go through one replaceable source, by default a headless one
 * that replays queued effects.
 */
#include "platform/ui/dragdrop.h"

#include <map>

int COleDropTarget::nScrollInset = 11;
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;
int COleDropSource::nDragMinDist = 2;

namespace {

// The registered targets by window (user-interface thread).
std::map<HWND, COleDropTarget*>& Targets()
{
    // Allocated once and not freed, so a target destroyed during program exit can still revoke
    // itself.
    static auto* targets = new std::map<HWND, COleDropTarget*>;
    return *targets;
}

CPoint ClientPoint(HWND window, POINT screen)
{
    CPoint point(screen.x, screen.y);
    if (CWnd* wnd = CWnd::FromHandlePermanent(window))
        wnd->ScreenToClient(&point);
    return point;
}

}  // namespace

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* window)
{
    // One target serves one window and the reverse: m_hWnd refuses a second window, the registry
    // lookup a second target.
    if (!window || !window->GetSafeHwnd() || m_hWnd || Targets().count(window->GetSafeHwnd()))
        return FALSE;
    m_hWnd = window->GetSafeHwnd();
    Targets()[m_hWnd] = this;
    // Told after the entry is in, so that a peer calling FromWindow from here finds the target.
    window->NotifyPeer(ui::PeerChange::Style);
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    Targets().erase(m_hWnd);
    if (CWnd* window = CWnd::FromHandlePermanent(m_hWnd))
        window->NotifyPeer(ui::PeerChange::Style);
    m_hWnd = nullptr;
}

COleDropTarget* COleDropTarget::FromWindow(HWND window)
{
    auto found = Targets().find(window);
    return found == Targets().end() ? nullptr : found->second;
}

DROPEFFECT COleDropTarget::DragEnter(COleDataObject* data, DWORD keyState, POINT screen)
{
    CWnd* window = CWnd::FromHandlePermanent(m_hWnd);
    if (!window)
        return DROPEFFECT_NONE;
    const CPoint point = ClientPoint(m_hWnd, screen);
    m_nTimerID = 0xFFFF;
    DROPEFFECT effect = OnDragScroll(window, keyState, point);
    // A scrolling answer such as COPY | SCROLL is returned as it is, and OnDragEnter is not asked.
    if (!(effect & DROPEFFECT_SCROLL))
        effect = OnDragEnter(window, data, keyState, point);
    return effect;
}

DROPEFFECT COleDropTarget::DragOver(COleDataObject* data, DWORD keyState, POINT screen)
{
    CWnd* window = CWnd::FromHandlePermanent(m_hWnd);
    if (!window)
        return DROPEFFECT_NONE;
    const CPoint point = ClientPoint(m_hWnd, screen);
    DROPEFFECT effect = OnDragScroll(window, keyState, point);
    if (!(effect & DROPEFFECT_SCROLL))
        effect = OnDragOver(window, data, keyState, point);
    return effect;
}

void COleDropTarget::DragLeave()
{
    if (CWnd* window = CWnd::FromHandlePermanent(m_hWnd))
        OnDragLeave(window);
    m_nTimerID = 0xFFFF;
}

DROPEFFECT COleDropTarget::Drop(COleDataObject* data, DWORD keyState, POINT screen, DROPEFFECT allowed)
{
    CWnd* window = CWnd::FromHandlePermanent(m_hWnd);
    if (!window)
        return DROPEFFECT_NONE;
    const CPoint point = ClientPoint(m_hWnd, screen);
    m_nTimerID = 0xFFFF;
    // The default is what the drag over the place last proposed.
    DROPEFFECT effect = OnDragOver(window, data, keyState, point) & allowed & ~DROPEFFECT_SCROLL;
    // With OnDragOver answering MOVE | SCROLL and COPY | MOVE allowed, effect is 2 (MOVE).
    // OnDropEx gets both that default and the full allowed set.
    DROPEFFECT result = OnDropEx(window, data, effect, allowed, point);
    // As a DWORD, -1 is 0xFFFFFFFF. OnDrop then runs if some effect is left, and its FALSE turns
    // the result into DROPEFFECT_NONE.
    if (result == static_cast<DROPEFFECT>(-1))
        result = effect != DROPEFFECT_NONE && OnDrop(window, data, effect, point) ? effect : DROPEFFECT_NONE;
    return result;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

namespace ui {
namespace {

IDragSource* g_source = nullptr;

CHeadlessDragSource& DefaultSource()
{
    static auto* source = new CHeadlessDragSource;
    return *source;
}

}  // namespace

DROPEFFECT CHeadlessDragSource::DoDragDrop(const COleDataSource& data, DROPEFFECT allowed)
{
    m_records.push_back({data.GetFormats(), allowed});
    if (m_effects.empty())
        return DROPEFFECT_NONE;
    DROPEFFECT effect = m_effects.front();
    m_effects.pop_front();
    // A scripted effect is used up even if the mask removes it: MOVE (2) against an allowed COPY
    // (1) answers 0.
    return effect & allowed;
}

IDragSource& GetDragSource()
{
    return g_source ? *g_source : DefaultSource();
}

void SetDragSource(IDragSource* source)
{
    g_source = source;
}

}  // namespace ui
