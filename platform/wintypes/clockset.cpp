/*
 * Tells registered handlers that the wall clock was set. A process-wide table maps cookies to
 * handlers, and one mutex guards adding, removing and running them. NotifyWallClockSet runs them
 * for a direct caller or for the watch's thread, which sleeps in poll on two descriptors: a timer
 * that reports a change of the clock and an event that tells the thread to end.
 */
#include "platform/wintypes/clockset.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace wintypes {
namespace {

struct Handlers {
    std::mutex mutex;
    std::map<int, std::function<void()>> byCookie;
    int next = 1;
};

Handlers& GetHandlers()
{
    // Allocated at first use and never destroyed, so a thread still running during static
    // destruction finds a valid mutex and map.
    static Handlers* handlers = new Handlers;
    return *handlers;
}

// Far ahead on the wall clock: the timer is there only to be cancelled.
bool Arm(int timer)
{
    itimerspec far{};
    far.it_value.tv_sec = static_cast<time_t>(std::time(nullptr)) + 10L * 365 * 24 * 3600;
    return timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}

}  // namespace

int AddWallClockSetHandler(std::function<void()> handler)
{
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    const int cookie = handlers.next++;
    handlers.byCookie.emplace(cookie, std::move(handler));
    return cookie;
}

void RemoveWallClockSetHandler(int cookie)
{
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    handlers.byCookie.erase(cookie);
}

void NotifyWallClockSet()
{
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    for (const auto& [cookie, handler] : handlers.byCookie)
        handler();
}

CSystemClockWatch::CSystemClockWatch()
{
    m_nTimer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    m_nStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nTimer >= 0 && m_nStop >= 0 && Arm(m_nTimer))
        m_thread = std::thread([this] { Run(); });
}

CSystemClockWatch::~CSystemClockWatch()
{
    if (m_thread.joinable()) {
        // The write makes m_nStop readable, which ends the poll in Run. The join must come before
        // the closes, since the thread uses both descriptors until it returns.
        const std::uint64_t one = 1;
        (void)!write(m_nStop, &one, sizeof one);
        m_thread.join();
    }
    if (m_nTimer >= 0)
        close(m_nTimer);
    if (m_nStop >= 0)
        close(m_nStop);
}

void CSystemClockWatch::Run()
{
    for (;;) {
        pollfd waits[2] = {{m_nTimer, POLLIN, 0}, {m_nStop, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (!waits[0].revents)
            continue;
        std::uint64_t expirations = 0;
        const ssize_t got = read(m_nTimer, &expirations, sizeof expirations);
        // ECANCELED means the clock was set; a successful read means only that the far time was
        // reached, which needs a new arming but no notice.
        const bool set = got < 0 && errno == ECANCELED;
        // A cancelled timer stays cancelled until armed again.
        if (!Arm(m_nTimer))
            return;
        // Comes after the arming, so that a clock set while the handlers run cancels the new timer
        // and is seen at the next poll.
        if (set)
            NotifyWallClockSet();
    }
}

}  // namespace wintypes
