#include "wintools/CallBackThread.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace {

// Real time a worker may take before a test gives up; never reached when
// all is well. The jobs' own time runs on the manual clock.
constexpr DWORD kPatienceMs = 20000;

// What a test job did and how it is to behave; outlives the job.
struct Probe {
    std::atomic<int> launchAsks{0};
    std::atomic<int> runs{0};
    std::atomic<int> finishes{0};
    std::atomic<int> abandons{0};
    std::atomic<bool> destroyed{false};
    std::atomic<DWORD> runThread{0};
    std::atomic<DWORD> finishThread{0};

    int allowedLaunches = INT_MAX;   // OnLaunch refuses after this many
    int finishResult = 0;            // non-zero: what OnFinish answers
    bool abandonInRun = false;
    bool gated = false;              // the run waits until Open

    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void WaitAtGate()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

class TestJob : public CCallBackThread {
public:
    TestJob(Probe& probe, int loopMs, int timeoutMs = 0) : m_probe(probe)
    {
        SetLoop(loopMs);
        m_nTimeout = timeoutMs;
    }
    ~TestJob() override
    {
        WaitForThreadFinish();
        m_probe.destroyed = true;
    }

    using CCallBackThread::GetUptime;
    void JoinOwnerList(CIntrusiveList<CCallBackThread>& list) { list.PushBack(m_ownerLink); }

protected:
    bool OnLaunch() override { return ++m_probe.launchAsks <= m_probe.allowedLaunches; }
    void OnRun() override
    {
        m_probe.runThread = GetCurrentThreadId();
        ++m_probe.runs;
        if (m_probe.gated)
            m_probe.WaitAtGate();
        if (m_probe.abandonInRun)
            Abandom();
    }
    int OnFinish() override
    {
        m_probe.finishThread = GetCurrentThreadId();
        ++m_probe.finishes;
        int base = CCallBackThread::OnFinish();
        return m_probe.finishResult ? m_probe.finishResult : base;
    }
    void OnAbandom() override { ++m_probe.abandons; }

private:
    Probe& m_probe;
};

class JobTest : public ::testing::Test {
public:
    // One poll: the clock moves on 100 ms and the hidden window's timer fires.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            m_clock.Advance(100);
            wintypes::PumpMessages();
        }
    }
    // Handles messages (the ends of runs) until the predicate holds.
    void PumpUntil(const std::function<bool()>& predicate)
    {
        ASSERT_TRUE(wintypes::PumpUntil(predicate, kPatienceMs));
    }

    wintypes::CScopedManualClock m_clock;
    timetest::CAssertions m_assertions;

protected:
    void TearDown() override { CCallBackThread::Destroy(); }
};

TEST(WorkerJobMessage, IsRegisteredUnderItsName)
{
    EXPECT_GE(WM_QBX_THREAD_FINISH, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("WM_QBX_THREAD_FINISH"), WM_QBX_THREAD_FINISH);
}

struct FirstTickCase {
    const char* name;
    int loopMs;
    bool launched;
};

void PrintTo(const FirstTickCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstTick : public JobTest, public ::testing::WithParamInterface<FirstTickCase> {};

TEST_P(FirstTick, LaunchesANeverLaunchedJobUnlessItsLoopIsNegative)
{
    Probe probe;
    probe.allowedLaunches = 1;
    auto* job = new TestJob(probe, GetParam().loopMs);
    wintypes::PumpMessages();
    EXPECT_EQ(probe.launchAsks, 0);
    Tick();
    if (GetParam().launched) {
        EXPECT_GE(probe.launchAsks, 1);
        PumpUntil([&] { return probe.finishes == 1; });
        EXPECT_EQ(probe.runs, 1);
    } else {
        Tick(50);
        EXPECT_EQ(probe.launchAsks, 0);
        EXPECT_EQ(probe.runs, 0);
    }
    EXPECT_FALSE(probe.destroyed);
    delete job;
}

INSTANTIATE_TEST_SUITE_P(WorkerJobs, FirstTick,
                         ::testing::Values(FirstTickCase{"LoopZero", 0, true},
                                           FirstTickCase{"LoopPositive", 5000, true},
                                           FirstTickCase{"LoopNegative", -1, false}),
                         [](const ::testing::TestParamInfo<FirstTickCase>& info) { return std::string(info.param.name); });

TEST_F(JobTest, RunsOnAWorkerAndEndsOnTheUserInterfaceThread)
{
    Probe probe;
    auto* job = new TestJob(probe, -1);
    EXPECT_TRUE(job->Launch());
    EXPECT_TRUE(job->IsRunning());
    PumpUntil([&] { return probe.finishes == 1; });
    EXPECT_NE(probe.runThread, GetCurrentThreadId());
    EXPECT_EQ(probe.finishThread, GetCurrentThreadId());
    EXPECT_FALSE(job->IsRunning());
    EXPECT_TRUE(job->IsFinished());
    delete job;
}

TEST_F(JobTest, LoopZeroStartsAgainAsSoonAsEachEndIsHandled)
{
    Probe probe;
    probe.allowedLaunches = 3;
    auto* job = new TestJob(probe, 0);
    Tick();
    PumpUntil([&] { return probe.finishes == 3; });
    wintypes::PumpMessages();
    // Three runs on one tick; the fourth was asked for at once and refused.
    EXPECT_EQ(probe.runs, 3);
    EXPECT_EQ(probe.launchAsks, 4);
    EXPECT_FALSE(job->IsRunning());
    delete job;
}

TEST_F(JobTest, NonRepeatingJobStaysIdleAfterItsRun)
{
    Probe probe;
    auto* job = new TestJob(probe, -1);
    job->Launch();
    PumpUntil([&] { return probe.finishes == 1; });
    Tick(50);
    EXPECT_FALSE(probe.destroyed);
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(probe.launchAsks, 1);
    EXPECT_EQ(probe.abandons, 0);
    delete job;
    EXPECT_TRUE(probe.destroyed);
}

struct LoopCase {
    const char* name;
    int loopMs;   // a whole number of ticks
};

void PrintTo(const LoopCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoopBoundary : public JobTest, public ::testing::WithParamInterface<LoopCase> {};

// An uptime exactly equal to the loop interval makes the job due; the
// uptime is measured against 2026's wall clock, where seconds as doubles
// would lose the last millisecond.
TEST_P(LoopBoundary, JobIsDueWhenTheUptimeEqualsTheLoop)
{
    const int loop = GetParam().loopMs;
    Probe probe;
    auto* job = new TestJob(probe, loop);
    Tick();
    PumpUntil([&] { return probe.finishes == 1; });
    for (int uptime = 100; uptime < loop; uptime += 100) {
        Tick();
        EXPECT_EQ(probe.launchAsks, 1) << "launched again at " << uptime << " ms";
    }
    Tick();
    EXPECT_EQ(probe.launchAsks, 2);
    PumpUntil([&] { return probe.finishes == 2; });
    delete job;
}

INSTANTIATE_TEST_SUITE_P(WorkerJobs, LoopBoundary,
                         ::testing::Values(LoopCase{"OneTick", 100}, LoopCase{"TwoTicks", 200},
                                           LoopCase{"SevenTicks", 700}, LoopCase{"NineteenTicks", 1900}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

struct TimeoutCase {
    const char* name;
    int timeoutMs;
};

void PrintTo(const TimeoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimeoutBoundary : public JobTest, public ::testing::WithParamInterface<TimeoutCase> {};

// An idle job times out at the first tick at which more than its time-out
// has passed since its last launch, not at the tick that equals it.
TEST_P(TimeoutBoundary, IdleJobIsFreedOnlyAfterMoreThanItsTimeout)
{
    const int timeout = GetParam().timeoutMs;
    Probe probe;
    auto* job = new TestJob(probe, -1, timeout);
    job->Launch();
    PumpUntil([&] { return probe.finishes == 1; });
    for (int uptime = 100;; uptime += 100) {
        Tick();
        if (uptime <= timeout) {
            ASSERT_FALSE(probe.destroyed) << "freed at " << uptime << " ms";
            continue;
        }
        EXPECT_TRUE(probe.destroyed) << "still alive at " << uptime << " ms";
        break;
    }
    EXPECT_EQ(probe.abandons, 1);
}

INSTANTIATE_TEST_SUITE_P(WorkerJobs, TimeoutBoundary,
                         ::testing::Values(TimeoutCase{"OneTick", 100}, TimeoutCase{"TwoTicks", 200},
                                           TimeoutCase{"BetweenTicks", 250}),
                         [](const ::testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

// Thirty days of milliseconds do not fit an int; the uptime must not wrap
// into a negative number that never passes the time-out.
TEST_F(JobTest, JobIdleForMonthsStillTimesOut)
{
    Probe neverLaunched;
    Probe launched;
    auto* idle = new TestJob(neverLaunched, -1, 1000);
    auto* job = new TestJob(launched, -1, 1000);
    job->Launch();
    PumpUntil([&] { return launched.finishes == 1; });
    m_clock.Advance(30ull * 24 * 3600 * 1000);
    wintypes::PumpMessages();
    EXPECT_TRUE(launched.destroyed);
    EXPECT_EQ(launched.abandons, 1);
    // A job never launched has no uptime, so no time-out applies to it.
    EXPECT_FALSE(neverLaunched.destroyed);
    delete idle;
}

TEST_F(JobTest, RunningJobPastItsTimeoutIsOnlyCancelled)
{
    Probe probe;
    probe.gated = true;
    auto* job = new TestJob(probe, -1, 200);
    job->Launch();
    Tick(3);
    EXPECT_TRUE(job->IsCancel());
    EXPECT_TRUE(job->IsRunning());
    EXPECT_FALSE(probe.destroyed);
    EXPECT_EQ(probe.abandons, 0);
    probe.Open();
    PumpUntil([&] { return probe.finishes == 1; });
    EXPECT_FALSE(probe.destroyed);
    // Now idle and past its time-out: the next tick frees it.
    Tick();
    EXPECT_TRUE(probe.destroyed);
    EXPECT_EQ(probe.abandons, 1);
}

TEST_F(JobTest, ClockSetBackRestartsTheUptime)
{
    Probe probe;
    auto* job = new TestJob(probe, 200);
    EXPECT_EQ(job->GetUptime(), -1);
    Tick();
    PumpUntil([&] { return probe.finishes == 1; });
    m_clock.Advance(50);
    EXPECT_EQ(job->GetUptime(), 50);

    m_clock.SetUtcTicks(m_clock.NowUtcTicks() - 3600ull * 10000000);
    EXPECT_EQ(job->GetUptime(), 0);
    m_clock.Advance(30);
    EXPECT_EQ(job->GetUptime(), 30);
    // Due 200 ms after the clock went back, not an hour later.
    Tick();
    EXPECT_EQ(probe.launchAsks, 1);
    Tick();
    EXPECT_EQ(probe.launchAsks, 2);
    PumpUntil([&] { return probe.finishes == 2; });
    delete job;
}

TEST_F(JobTest, LaunchInMainThreadRunsOnTheCallingThread)
{
    Probe probe;
    auto* job = new TestJob(probe, -1);
    EXPECT_TRUE(job->LaunchInMainThread());
    EXPECT_EQ(probe.runThread, GetCurrentThreadId());
    EXPECT_EQ(probe.finishes, 1);
    EXPECT_FALSE(job->IsRunning());
    EXPECT_TRUE(job->IsFinished());
    EXPECT_FALSE(job->IsAbandom());
    EXPECT_EQ(job->GetUptime(), 0);
    Tick(3);
    EXPECT_FALSE(probe.destroyed);
    delete job;
}

// One way of abandoning a job; each ends with the job freed.
struct AbandonCase {
    const char* name;
    std::function<void(JobTest&, Probe&)> abandon;
};

void PrintTo(const AbandonCase& c, std::ostream* out)
{
    *out << c.name;
}

class AbandonOnce : public JobTest, public ::testing::WithParamInterface<AbandonCase> {};

TEST_P(AbandonOnce, CallsOnAbandomExactlyOnce)
{
    Probe probe;
    GetParam().abandon(*this, probe);
    EXPECT_TRUE(probe.destroyed);
    EXPECT_EQ(probe.abandons, 1);
}

INSTANTIATE_TEST_SUITE_P(
    WorkerJobs, AbandonOnce,
    ::testing::Values(
        AbandonCase{"OwnerAbandonsAnIdleJob",
                    [](JobTest& t, Probe& p) {
                        auto* job = new TestJob(p, -1);
                        job->Launch();
                        t.PumpUntil([&] { return p.finishes == 1; });
                        job->Abandom();
                        job->Abandom();
                        t.Tick(2);
                    }},
        AbandonCase{"TimeOutOfAnIdleJob",
                    [](JobTest& t, Probe& p) {
                        auto* job = new TestJob(p, -1, 100);
                        job->Launch();
                        t.PumpUntil([&] { return p.finishes == 1; });
                        t.Tick(3);
                    }},
        AbandonCase{"EndOfRunAnswersNonZero",
                    [](JobTest& t, Probe& p) {
                        p.finishResult = 1;
                        (new TestJob(p, 0))->Launch();
                        t.PumpUntil([&] { return p.destroyed.load(); });
                        t.Tick(2);
                    }},
        AbandonCase{"RunAbandonsItself",
                    [](JobTest& t, Probe& p) {
                        p.abandonInRun = true;
                        auto* job = new TestJob(p, 0);
                        job->Launch();
                        job->WaitForThreadFinish();
                        wintypes::PumpMessages();
                        EXPECT_EQ(p.finishes, 0);   // an abandoned run's end is not handled
                        EXPECT_TRUE(job->IsRunning());
                        t.Tick(2);
                        EXPECT_FALSE(p.destroyed);   // the poll leaves a running job alone
                        job->Abandom();
                        delete job;
                    }},
        AbandonCase{"AbandonedWhileItsEndIsOnTheWay",
                    [](JobTest& t, Probe& p) {
                        auto* job = new TestJob(p, 0);
                        job->Launch();
                        job->WaitForThreadFinish();
                        job->Abandom();
                        t.PumpUntil([&] { return p.destroyed.load(); });
                    }},
        AbandonCase{"LaunchOnTheCallingThreadRefused",
                    [](JobTest& t, Probe& p) {
                        p.allowedLaunches = 0;
                        auto* job = new TestJob(p, -1);
                        EXPECT_FALSE(job->LaunchInMainThread());
                        job->Abandom();
                        t.Tick();
                    }},
        AbandonCase{"RunOnTheCallingThreadAnswersNonZero",
                    [](JobTest& t, Probe& p) {
                        p.finishResult = 1;
                        auto* job = new TestJob(p, -1);
                        EXPECT_TRUE(job->LaunchInMainThread());
                        t.Tick();
                    }},
        AbandonCase{"TwoThreadsAbandonAtOnce",
                    [](JobTest& t, Probe& p) {
                        auto* job = new TestJob(p, -1);
                        std::thread first([job] { job->Abandom(); });
                        std::thread second([job] { job->Abandom(); });
                        first.join();
                        second.join();
                        t.Tick();
                    }}),
    [](const ::testing::TestParamInfo<AbandonCase>& info) { return std::string(info.param.name); });

TEST_F(JobTest, FreedJobLeavesItsOwnersListToo)
{
    CIntrusiveList<CCallBackThread> owned;
    Probe probe;
    probe.finishResult = 1;
    auto* job = new TestJob(probe, -1);
    job->JoinOwnerList(owned);
    EXPECT_EQ(owned.GetCount(), 1);
    job->Launch();
    PumpUntil([&] { return probe.destroyed.load(); });
    EXPECT_TRUE(owned.IsEmpty());
}

// An owner that frees a running job without abandoning it leaves a finish
// message behind for a job that is gone.
TEST_F(JobTest, EndOfAFreedJobIsDropped)
{
    Probe probe;
    auto* job = new TestJob(probe, -1);
    job->Launch();
    job->WaitForThreadFinish();
    delete job;
    wintypes::PumpMessages();
    EXPECT_EQ(probe.finishes, 0);
    EXPECT_EQ(m_assertions.Expressions(), (std::vector<std::string>{"a finished job that no longer exists"}));
}

TEST_F(JobTest, WorkerEndingAfterTheWindowIsGonePostsNothing)
{
    Probe probe;
    probe.gated = true;
    auto* job = new TestJob(probe, -1);
    job->Launch();
    CCallBackThread::Destroy();
    probe.Open();
    job->WaitForThreadFinish();
    wintypes::PumpMessages();
    EXPECT_EQ(probe.finishes, 0);
    EXPECT_EQ(m_assertions.Expressions(), (std::vector<std::string>{"s_pThreadMessageWnd"}));
    job->Abandom();
    delete job;
}

}  // namespace
