// The one clock that time-outs, timers, delays and progress checks read: a
// monotonic millisecond count. Tests install a manual clock and advance it,
// so nothing waits on real time; advancing wakes every message queue so
// that timers due by then fire at the next pump. Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <atomic>
#include <cstdint>

namespace wintypes {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale; only differences mean anything.
    virtual std::uint64_t NowMs() const = 0;
};

// The installed clock; the system's monotonic clock unless a test set one.
IClock& GetClock();
// Installs a clock, which must outlive its use; null restores the system's.
void SetClock(IClock* clock);

// A clock that moves only when told to.
class CManualClock : public IClock {
public:
    explicit CManualClock(std::uint64_t startMs = 1000000) : m_nNow(startMs) {}
    std::uint64_t NowMs() const override { return m_nNow.load(); }
    void Advance(std::uint64_t ms);
    void Set(std::uint64_t ms);

private:
    std::atomic<std::uint64_t> m_nNow;
};

// Installs a manual clock for the lifetime of the object.
class CScopedManualClock : public CManualClock {
public:
    explicit CScopedManualClock(std::uint64_t startMs = 1000000) : CManualClock(startMs) { SetClock(this); }
    ~CScopedManualClock() override { SetClock(nullptr); }
};

}  // namespace wintypes

// Milliseconds of the installed clock.
ULONGLONG GetTickCount64();
DWORD GetTickCount();
