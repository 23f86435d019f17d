/*
 * Checks event objects and the waits on them, across handles and threads. Manual-reset events stay
 * signalled until reset, while a successful wait consumes an auto-reset signal, and the expected
 * results follow from that difference. Zero timeouts poll the current state; the 10000 ms ones
 * bound how long a waiter thread can block.
 */
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/kernelobjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Events, NamedManualResetEventReleasesAWaiterOnAnotherThread)
{
    HANDLE mine = CreateEvent(nullptr, TRUE, FALSE, "QuillboxTestAbort");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] {
        HANDLE theirs = OpenEvent(SYNCHRONIZE, FALSE, "QuillboxTestAbort");
        result = WaitForSingleObject(theirs, 10000);
        CloseHandle(theirs);
    });
    // This may run before the waiter has opened the event; the manual-reset signal persists, so
    // either order ends the wait.
    EXPECT_TRUE(SetEvent(mine));
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    // Manual reset: stays signalled until reset.
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(mine));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    CloseHandle(mine);
}

TEST(Events, SameNameGivesTheSameEvent)
{
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, "QuillboxTestShared");
    // Asks for auto-reset and signalled, but gets a second handle to the existing event, whose
    // settings stay as they were.
    HANDLE b = CreateEvent(nullptr, FALSE, TRUE, "QuillboxTestShared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(a, b);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);   // the first one's state holds
    SetEvent(b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "QuillboxTestShared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Events, AutoResetReleasesOneWaiterPerSignal)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                ++released;
        });
    }
    SetEvent(event);
    // The first signal must be consumed before the second is set: setting an already signalled
    // event adds nothing, and one waiter would stay blocked. The sleep below gives a wrongly
    // released second waiter time to show up.
    while (released.load() < 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 1);
    SetEvent(event);
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, WaitForSeveral)
{
    HANDLE events[3] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr),
                        CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[2]);
    // The result carries the index of the signalled event, here 2. The wait does not reset it, so
    // the wait for all three lacks just events 0 and 1.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), WAIT_TIMEOUT);
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE event : events)
        CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(events[0]));
}

}  // namespace
