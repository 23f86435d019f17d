/*
 * Sends the global tick counts and sleeps through one replaceable clock pointer. GetTickCount64,
 * GetTickCount and Sleep ask GetClock at each call, so a clock installed by SetClock takes effect
 * from the next call on. Installing a clock, or moving a manual clock's millisecond count, ends by
 * waking the message queues; setting only its UTC ticks runs the wall-clock handlers instead.
 */
#include "platform/wintypes/clock.h"

#include "platform/wintypes/clockset.h"
#include "platform/wintypes/messages.h"

#include <chrono>
#include <thread>

namespace wintypes {
namespace {

class CSteadyClock final : public IClock {
public:
    std::uint64_t NowMs() const override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::uint64_t NowUtcTicks() const override
    {
        using namespace std::chrono;
        // 100-ns ticks from 1601 to 1970.
        constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
        auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
        return kEpochDifference + static_cast<std::uint64_t>(since1970 / 100);
    }
};

CSteadyClock g_steadyClock;
std::atomic<IClock*> g_clock{&g_steadyClock};

}  // namespace

void IClock::Wait(std::uint64_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

IClock& GetClock()
{
    return *g_clock.load();
}

void SetClock(IClock* clock)
{
    g_clock.store(clock ? clock : &g_steadyClock);
    WakeAllQueues();
}

void CManualClock::Advance(std::uint64_t ms)
{
    m_nNow.fetch_add(ms);
    // One millisecond is 10,000 ticks of 100 ns, so advancing by 5 adds 50,000 here.
    m_nUtc.fetch_add(ms * 10000);
    WakeAllQueues();
}

void CManualClock::SetUtcTicks(std::uint64_t ticks)
{
    m_nUtc.store(ticks);
    NotifyWallClockSet();
}

void CManualClock::Set(std::uint64_t ms)
{
    m_nNow.store(ms);
    WakeAllQueues();
}

}  // namespace wintypes

ULONGLONG GetTickCount64()
{
    return wintypes::GetClock().NowMs();
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(wintypes::GetClock().NowMs());
}

void Sleep(DWORD ms)
{
    wintypes::GetClock().Wait(ms);
}
