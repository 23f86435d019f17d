#include "platform/wintypes/clock.h"

#include "platform/wintypes/messages.h"

#include <chrono>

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
};

CSteadyClock g_steadyClock;
std::atomic<IClock*> g_clock{&g_steadyClock};

}  // namespace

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
    WakeAllQueues();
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
    return static_cast<DWORD>(wintypes::GetClock().NowMs());
}
