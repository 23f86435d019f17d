// The one clock that time-outs, timers, delays and progress checks read: a
// monotonic millisecond count, and beside it the wall clock as UTC ticks
// (which the user can set back). Tests install a manual clock and advance
// it, so nothing waits on real time; advancing wakes every message queue so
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
    // The wall clock: 100-nanosecond ticks since 1 January 1601 UTC.
    virtual std::uint64_t NowUtcTicks() const = 0;
    // Lets the time pass: the system's clock waits, a manual one moves on.
    virtual void Wait(std::uint64_t ms);
};

// The installed clock; the system's monotonic clock unless a test set one.
IClock& GetClock();
// Installs a clock, which must outlive its use; null restores the system's.
void SetClock(IClock* clock);

// A clock that moves only when told to. Advancing moves both scales; the
// wall clock can also be set on its own (as when the user sets it back).
// It starts at 1 January 2026 00:00 UTC.
class CManualClock : public IClock {
public:
    static constexpr std::uint64_t kStartUtcTicks = 134116992000000000ull;
    explicit CManualClock(std::uint64_t startMs = 1000000) : m_nNow(startMs), m_nUtc(kStartUtcTicks) {}
    std::uint64_t NowMs() const override { return m_nNow.load(); }
    std::uint64_t NowUtcTicks() const override { return m_nUtc.load(); }
    void Advance(std::uint64_t ms);
    void Wait(std::uint64_t ms) override { Advance(ms); }
    void Set(std::uint64_t ms);
    void SetUtcTicks(std::uint64_t ticks);

private:
    std::atomic<std::uint64_t> m_nNow;
    std::atomic<std::uint64_t> m_nUtc;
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
// Waits the milliseconds on the installed clock (a manual clock is advanced
// and nothing waits).
void Sleep(DWORD ms);
