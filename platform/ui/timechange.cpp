/*
 * Turns a clock notice that may come on another thread into messages on the window thread: the
 * registered handler merely posts to a message window, and OnNotice broadcasts when the thread's
 * loop dispatches that post.
 */
#include "platform/ui/timechange.h"

#include "platform/ui/framewnd.h"
#include "platform/ui/wnd.h"

#include <algorithm>

namespace ui {
namespace {

LRESULT OnNotice(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_TIMECHANGE)
        BroadcastTimeChange();
    return 0;
}

}  // namespace

void BroadcastTimeChange()
{
    std::vector<HWND> topLevel, frames;
    for (CWnd* window : WindowsOfThisThread()) {
        if (!window->GetParent())
            topLevel.push_back(window->GetSafeHwnd());
        else if (dynamic_cast<CFrameWnd*>(window))
            frames.push_back(window->GetSafeHwnd());
    }
    // A handler may close windows: each is looked up again before it hears.
    for (const std::vector<HWND>* list : {&topLevel, &frames})
        for (HWND hwnd : *list)
            if (CWnd* window = CWnd::FromHandlePermanent(hwnd))
                window->SendMessage(WM_TIMECHANGE, 0, 0);
}

CTimeChangeBroadcaster::CTimeChangeBroadcaster() : m_hTarget(CreateMessageWindow(&OnNotice))
{
    // The lambda copies the handle rather than capturing this, so the notifying thread reads no
    // member of the object.
    const HWND target = m_hTarget;
    m_nCookie = wintypes::AddWallClockSetHandler([target] { PostMessage(target, WM_TIMECHANGE, 0, 0); });
}

CTimeChangeBroadcaster::~CTimeChangeBroadcaster()
{
    // The handler goes before the window it posts to.
    wintypes::RemoveWallClockSetHandler(m_nCookie);
    DestroyWindow(m_hTarget);
}

}  // namespace ui
