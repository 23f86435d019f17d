/*
 * Drives message targets across threads through blocking sends, queued posts, timers, quit
 * requests and thread messages, then checks the clock that timers depend on. A target belongs to
 * the thread that created it, so its handler runs when that thread pumps, and other threads act as
 * senders. RunMessageLoop runs until quit, PumpMessages handles what is ready and returns a count,
 * and PumpUntil stops on a condition or a time limit. Handlers capture test locals by reference,
 * so each `ui` target is destroyed before those locals go out of scope.
 */
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/winthread.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Numbers from WM_USER up are private to the application, so they cannot clash with system
// messages such as WM_TIMER or WM_DESTROY.
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kBack = WM_USER + 2;
constexpr UINT kNumber = WM_USER + 3;
constexpr UINT kStop = WM_USER + 4;

// A worker thread with a target of its own and a loop, stopped on destruction.
class Worker {
public:
    explicit Worker(WNDPROC handler)
    {
        std::promise<HWND> made;
        auto ready = made.get_future();
        m_thread = std::thread([&made, handler = std::move(handler)]() mutable {
            HWND window = CreateMessageWindow(std::move(handler));
            made.set_value(window);
            wintypes::RunMessageLoop();
        });
        m_window = ready.get();
        m_threadId = GetWindowThreadProcessId(m_window, nullptr);
    }
    ~Worker()
    {
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Window() const { return m_window; }
    DWORD ThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
};

TEST(Messages, RegisteredNamesGiveOneNumberPerName)
{
    UINT save = RegisterWindowMessage("WM_QBX_SAVE_NODE");
    // Registered names are numbered from 0xC000, clear of the WM_USER range used above.
    EXPECT_GE(save, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("WM_QBX_SAVE_NODE"), save);
    EXPECT_EQ(RegisterWindowMessage("wm_qbx_save_node"), save);
    UINT other = RegisterWindowMessage("WM_QBX_REQUEST_PASSWORD");
    EXPECT_NE(other, save);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    UINT fromThread = 0;
    // The name table is shared by the threads of the process, so another thread must get the same
    // number.
    std::thread([&] { fromThread = RegisterWindowMessage("WM_QBX_SAVE_NODE"); }).join();
    EXPECT_EQ(fromThread, save);
}

TEST(Messages, SendFromWorkerReturnsTheHandlersResultOnTheUiLoop)
{
    DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> handledOn{0};
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kAsk) {
            handledOn = GetCurrentThreadId();
            // With wp 4 and lp 2 this gives 42, which shows that both parameters and the result
            // cross the thread boundary.
            return static_cast<LRESULT>(wp * 10 + static_cast<WPARAM>(lp));
        }
        return 0;
    });
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        answer = SendMessage(ui, kAsk, 4, 2);
        // Posted after the send has returned, so the loop below cannot stop before the answer is
        // stored.
        PostMessage(ui, kStop, 0, 0);
    });
    bool stopped = false;
    MSG msg;
    // The worker's send blocks until this thread pumps, so the loop has to come before the join;
    // joining first would leave both threads waiting.
    while (!stopped && GetMessage(&msg)) {
        if (msg.message == kStop)
            stopped = true;
        DispatchMessage(&msg);
    }
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(handledOn.load(), uiThread);
    DestroyWindow(ui);
}

TEST(Messages, HandlerSendingBackToTheSenderDoesNotDeadlock)
{
    // The worker's own target answers "back" requests.
    std::atomic<int> backCalls{0};
    std::atomic<HWND> uiWindow{nullptr};
    DWORD mainThread = GetCurrentThreadId();
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kAsk) {
            // Sends back to the worker's target while the worker waits on us.
            HWND workerWindow = reinterpret_cast<HWND>(lp);
            // The worker is itself blocked in SendMessage at this point, so its wait must still
            // serve sends to its own targets, or both threads would hang. The value goes from 20
            // to 40 in the worker's handler and comes back as 41 after the addition.
            LRESULT inner = SendMessage(workerWindow, kBack, wp, 0);
            return inner + 1;
        }
        return 0;
    });
    uiWindow = ui;
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Created on the worker so that kBack is handled on that thread; the handler checks this
        // by comparing thread ids.
        HWND mine = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == kBack) {
                ++backCalls;
                EXPECT_NE(GetCurrentThreadId(), mainThread);
                return static_cast<LRESULT>(wp * 2);
            }
            return 0;
        });
        answer = SendMessage(uiWindow.load(), kAsk, 20, reinterpret_cast<LPARAM>(mine));
        done = true;
        // An empty message that gives the pump something to wake for, so it tests the condition
        // again now that `done` is set.
        PostMessage(uiWindow.load(), WM_NULL, 0, 0);
    });
    ASSERT_TRUE(wintypes::PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(answer.load(), 41);
    EXPECT_EQ(backCalls.load(), 1);
    DestroyWindow(ui);
}

TEST(Messages, PostedMessagesArriveInOrderPerSender)
{
    std::vector<std::pair<int, WPARAM>> received;
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kNumber)
            received.emplace_back(static_cast<int>(lp), wp);
        return 0;
    });
    constexpr int kSenders = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([ui, s] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(ui, kNumber, static_cast<WPARAM>(i), s));
        });
    }
    // Posting does not wait for the handler, so the senders can finish before anything is pumped,
    // leaving 4 * 2000 = 8000 messages queued.
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(wintypes::PumpMessages(), kSenders * kEach);
    ASSERT_EQ(received.size(), static_cast<size_t>(kSenders * kEach));
    // Holds the next value due from each sender. Messages of different senders may interleave
    // freely; only the order within one sender is checked.
    std::vector<WPARAM> next(kSenders, 0);
    for (auto& [sender, value] : received) {
        EXPECT_EQ(value, next[sender]);
        next[sender] = value + 1;
    }
    DestroyWindow(ui);
}

TEST(Messages, SendToAFinishedThreadsTargetAnswersZero)
{
    HWND orphan = nullptr;
    // The join guarantees that the owning thread has ended before the handle is used.
    std::thread([&] { orphan = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; }); })
        .join();
    EXPECT_FALSE(IsWindow(orphan));
    // The handler would have returned 7, so 0 shows that it did not run.
    EXPECT_EQ(SendMessage(orphan, kAsk, 0, 0), 0);
    EXPECT_FALSE(PostMessage(orphan, kAsk, 0, 0));
}

TEST(Messages, PendingSendIsAnsweredWhenTheTargetThreadEnds)
{
    std::promise<HWND> made;
    std::promise<void> release;
    auto releaseFuture = release.get_future();
    std::thread owner([&] {
        HWND window = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
        made.set_value(window);
        releaseFuture.wait();   // never pumps: the send stays pending
    });
    HWND window = made.get_future().get();
    // The async policy starts the send on another thread at once; a deferred one would not run
    // until get().
    auto answer = std::async(std::launch::async, [window] { return SendMessage(window, kAsk, 0, 0); });
    // A timeout shows the send is still pending, so the later 0 comes from the owner ending and
    // not from an early refusal.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    owner.join();
    EXPECT_EQ(answer.get(), 0);
}

TEST(Messages, OnlyTheOwnerDestroysATarget)
{
    std::atomic<int> destroyed{0};
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_DESTROY)
            ++destroyed;
        return 0;
    });
    // Starts as TRUE so that the check below passes only if the call really stored FALSE.
    BOOL fromOther = TRUE;
    {
        testsupport::CExpectedAssertions expected({"DestroyWindow called from a thread that does not own"});
        std::thread([&] { fromOther = DestroyWindow(ui); }).join();
        EXPECT_EQ(expected.Seen().size(), 1u);
    }
    EXPECT_FALSE(fromOther);
    EXPECT_TRUE(IsWindow(ui));
    PostMessage(ui, kNumber, 0, 0);
    EXPECT_TRUE(DestroyWindow(ui));
    // A count of one shows that the refused call from the other thread did not deliver WM_DESTROY.
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_FALSE(IsWindow(ui));
    EXPECT_EQ(wintypes::PumpMessages(), 0);   // the posted message went with it
}

TEST(Messages, TimersFireOnTheManualClock)
{
    wintypes::CScopedManualClock clock;
    std::vector<UINT_PTR> fired;
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_TIMER)
            fired.push_back(wp);
        return 0;
    });
    SetTimer(ui, 7, 100, nullptr);
    int procCalls = 0;
    // Without a window the caller's id is not used: the returned one identifies the timer and is
    // needed to kill it. Expiry calls the function instead of sending WM_TIMER to a target.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 250, [&](HWND, UINT, UINT_PTR, DWORD) { ++procCalls; });
    EXPECT_NE(threadTimer, 0u);
    EXPECT_EQ(wintypes::PumpMessages(), 0);
    clock.Advance(99);
    EXPECT_EQ(wintypes::PumpMessages(), 0);
    clock.Advance(1);
    EXPECT_EQ(wintypes::PumpMessages(), 1);
    EXPECT_EQ(fired, std::vector<UINT_PTR>{7});
    // The clock is now at 250 ms: timer 7 is due for the second time, at 200, and the 250 ms timer
    // for the first.
    clock.Advance(150);
    wintypes::PumpMessages();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(procCalls, 1);
    ASSERT_TRUE(wintypes::GetNextTimerDue().has_value());
    EXPECT_TRUE(KillTimer(ui, 7));
    EXPECT_FALSE(KillTimer(ui, 7));
    // At 1250 ms the thread timer has passed 500, 750, 1000 and 1250, yet its count rises by just
    // one, because missed periods merge into a single call.
    clock.Advance(1000);
    wintypes::PumpMessages();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(procCalls, 2);
    KillTimer(nullptr, threadTimer);
    DestroyWindow(ui);
}

TEST(Messages, QuitEndsTheLoopAfterEarlierPosts)
{
    std::vector<int> order;
    HWND ui = CreateMessageWindow([&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == kNumber)
            order.push_back(static_cast<int>(wp));
        return 0;
    });
    PostMessage(ui, kNumber, 1, 0);
    PostQuitMessage(3);
    // Posted after the quit request but still delivered: quit is reported once the posted messages
    // have run out, so the order is 1, 2 and the loop then returns 3.
    PostMessage(ui, kNumber, 2, 0);
    EXPECT_EQ(wintypes::RunMessageLoop(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    DestroyWindow(ui);
}

TEST(Messages, WakeHandlerHearsArrivalsFromOtherThreads)
{
    // Atomic because the wake handler may run on the posting thread.
    std::atomic<int> wakes{0};
    wintypes::SetQueueWakeHandler([&] { ++wakes; });
    HWND ui = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    std::thread([ui] { PostMessage(ui, kNumber, 0, 0); }).join();
    EXPECT_GE(wakes.load(), 1);
    // Removed before `wakes` goes out of scope, since the handler holds a reference to it.
    wintypes::SetQueueWakeHandler(nullptr);
    wintypes::PumpMessages();
    DestroyWindow(ui);
}

TEST(Messages, ThreadMessagesReachTheThreadsHandlerOnlyWhileItIsInstalled)
{
    std::vector<int> heard;
    wintypes::SetThreadMessageHandler([&](const MSG& msg) {
        // Thread messages carry no window, so the null check keeps targeted messages out of the
        // list.
        if (msg.message == kNumber && msg.hwnd == nullptr)
            heard.push_back(static_cast<int>(msg.wParam));
    });
    EXPECT_TRUE(PostThreadMessage(GetCurrentThreadId(), kNumber, 1, 0));
    // From another thread, and a message with a target, which stays its own.
    const DWORD ui = GetCurrentThreadId();
    // Joined before pumping, so 2 is queued behind 1 and the expected order is fixed.
    std::thread([ui] { PostThreadMessage(ui, kNumber, 2, 0); }).join();
    int targeted = 0;
    HWND window = CreateMessageWindow([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        targeted += msg == kNumber;
        return 0;
    });
    PostMessage(window, kNumber, 3, 0);
    wintypes::PumpMessages();
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(targeted, 1);
    wintypes::SetThreadMessageHandler(nullptr);
    // With the handler removed, this message is pumped but not heard, so the list stays at two
    // entries.
    PostThreadMessage(GetCurrentThreadId(), kNumber, 4, 0);
    wintypes::PumpMessages();
    EXPECT_EQ(heard.size(), 2u);
    DestroyWindow(window);
}

class CountingThread : public CWinThread {
public:
    std::atomic<int> numbers{0};
    // Runs on the new thread for messages its loop retrieves. TRUE marks a message as consumed, so
    // it goes no further; FALSE leaves it to normal dispatch.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == kNumber) {
            numbers += static_cast<int>(msg->wParam);
            return TRUE;
        }
        return FALSE;
    }
    // The value returned here ends up in m_nExitCode, so the test sees 9 and not the 0 posted with
    // WM_QUIT.
    int ExitInstance() override { return 9; }
};

TEST(Messages, WinThreadRunsItsLoopUntilQuit)
{
    CountingThread thread;
    // The object lives on the stack and is read after the thread ends, so the thread must not
    // delete it.
    thread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_FALSE(thread.CreateThread());
    EXPECT_TRUE(thread.PostThreadMessage(kNumber, 5, 0));
    EXPECT_TRUE(thread.PostThreadMessage(kNumber, 6, 0));
    // Queued behind the two numbers, so both are added, 5 + 6 = 11, before the loop ends.
    EXPECT_TRUE(thread.PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_TRUE(thread.WaitForExit(10000));
    EXPECT_EQ(thread.numbers.load(), 11);
    EXPECT_EQ(thread.m_nExitCode, 9);
}

}  // namespace

namespace {

TEST(Clock, ManualClockMovesBothScalesAndTheWallClockAlone)
{
    wintypes::CScopedManualClock clock;
    std::uint64_t ms = GetTickCount64();
    std::uint64_t utc = wintypes::GetClock().NowUtcTicks();
    EXPECT_EQ(utc, wintypes::CManualClock::kStartUtcTicks);
    clock.Advance(1500);
    EXPECT_EQ(GetTickCount64(), ms + 1500);
    // Wall time counts in 100 ns ticks, 10000 to the millisecond, so 1500 ms adds 15000000.
    EXPECT_EQ(wintypes::GetClock().NowUtcTicks(), utc + 15000000);
    clock.SetUtcTicks(utc - 10000000);   // set back by a second
    // Elapsed time must ignore changes to the wall clock, or setting it back would delay running
    // timers.
    EXPECT_EQ(GetTickCount64(), ms + 1500);
}

TEST(Clock, SystemWallClockIsAfter2026)
{
    // Reads the real clock, so the machine's date must lie beyond the manual clock's starting
    // point.
    EXPECT_GT(wintypes::GetClock().NowUtcTicks(), wintypes::CManualClock::kStartUtcTicks);
}

}  // namespace
