// The notice that the wall clock was set (the user or a time service moved
// it, or a test set its manual clock): the handlers run at once on the
// thread that noticed, which may be any thread. The system's clock is
// watched while a CSystemClockWatch lives: a timer on the wall clock that
// the kernel cancels whenever the clock is set (Linux's timerfd with
// TFD_TIMER_CANCEL_ON_SET), waited on by a thread of the watch.
#pragma once

#include <functional>
#include <thread>

namespace wintypes {

// A number that removes the handler again.
int AddWallClockSetHandler(std::function<void()> handler);
// Once it returns the handler runs no more.
void RemoveWallClockSetHandler(int cookie);
// Runs every handler (under the handlers' lock: a handler must not add or
// remove one).
void NotifyWallClockSet();

class CSystemClockWatch {
public:
    CSystemClockWatch();
    ~CSystemClockWatch();
    CSystemClockWatch(const CSystemClockWatch&) = delete;
    CSystemClockWatch& operator=(const CSystemClockWatch&) = delete;

    // False when the system gave no such timer (nothing is watched).
    bool IsWatching() const { return m_thread.joinable(); }

private:
    void Run();

    int m_nTimer = -1;
    int m_nStop = -1;
    std::thread m_thread;
};

}  // namespace wintypes
