/*
 * Keeps the one installed realiser in an atomic pointer and passes the free functions on to it,
 * each with an answer of its own when none is installed. The realiser is not owned here.
 */
#include "platform/ui/realiser.h"

#include "platform/ui/wnd.h"

#include "platform/wintypes/sysmetrics.h"

#include <atomic>

namespace ui {
namespace {
std::atomic<IWindowRealiser*> g_realiser{nullptr};
}

IWindowRealiser* GetWindowRealiser()
{
    return g_realiser.load();
}

void SetWindowRealiser(IWindowRealiser* realiser)
{
    g_realiser.store(realiser);
}

RECT GetWorkArea(HWND nearWindow)
{
    if (IWindowRealiser* realiser = GetWindowRealiser())
        return realiser->GetWorkArea(nearWindow);
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT GetScreenRect(HWND window)
{
    RECT rect{};
    // A realiser that answers false falls through to the window's own rectangle; a handle without
    // a permanent window leaves the zero rectangle.
    if (IWindowRealiser* realiser = GetWindowRealiser(); realiser && realiser->GetScreenRect(window, rect))
        return rect;
    if (CWnd* wnd = CWnd::FromHandlePermanent(window))
        wnd->GetWindowRect(&rect);
    return rect;
}

bool WaitForInput()
{
    IWindowRealiser* realiser = GetWindowRealiser();
    return realiser && realiser->WaitForInput();
}

bool ShowNow(HWND window)
{
    IWindowRealiser* realiser = GetWindowRealiser();
    return realiser && realiser->ShowNow(window);
}

}  // namespace ui
