// WM_TIMECHANGE as the platform sends it when the wall clock was set: to
// every top-level window of the user-interface thread and to the frame
// windows inside them (a frame passes it on to its view as it sees fit).
// User-interface thread only, apart from the notice the broadcaster takes
// from any thread.
#pragma once

#include "platform/wintypes/clockset.h"
#include "platform/wintypes/messages.h"

#include <memory>
#include <vector>

class CWnd;

constexpr UINT WM_TIMECHANGE = 0x001E;

namespace ui {

// The windows of the calling thread, in no particular order (kept beside
// the window table, wnd.cpp).
std::vector<CWnd*> WindowsOfThisThread();

// Sends WM_TIMECHANGE to the calling thread's top-level windows, then to
// its frame windows that have a parent.
void BroadcastTimeChange();

// While it lives, the wall clock being set (the system's, or a test's
// manual clock) is told to the thread that made it, which broadcasts
// WM_TIMECHANGE once its loop runs.
class CTimeChangeBroadcaster {
public:
    CTimeChangeBroadcaster();
    ~CTimeChangeBroadcaster();
    CTimeChangeBroadcaster(const CTimeChangeBroadcaster&) = delete;
    CTimeChangeBroadcaster& operator=(const CTimeChangeBroadcaster&) = delete;

    bool IsWatchingSystemClock() const { return m_watch.IsWatching(); }

private:
    HWND m_hTarget = nullptr;
    int m_nCookie = 0;
    wintypes::CSystemClockWatch m_watch;
};

}  // namespace ui
