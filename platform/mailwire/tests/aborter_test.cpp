// The process-wide aborter and the mailer's two named events, across threads.
#include "platform/mailwire/mailwire.h"

#include "platform/wintypes/kernelobjects.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class Aborter : public ::testing::Test {
protected:
    void SetUp() override { CMailAborter::ResetAborter(); }
    void TearDown() override { CMailAborter::ResetAborter(); }
};

TEST_F(Aborter, StaysAbortedFromTheSignalUntilReset)
{
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    ASSERT_NE(abort, nullptr);
    ASSERT_TRUE(SetEvent(abort));
    // The request event resets itself once taken; the aborter keeps the state.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CMailAborter::IsProcessAborted());
    EXPECT_EQ(WaitForSingleObject(abort, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CMailAborter::ResetAborter();
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
    CloseHandle(abort);
}

TEST_F(Aborter, ARequestTheMailerWithdrewIsNotTaken)
{
    // The mailer resets the request once the wait for the end is over; a
    // transfer that starts later must not see the old request.
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    SetEvent(abort);
    ResetEvent(abort);
    CloseHandle(abort);
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
}

TEST_F(Aborter, TheMailerWaitsForTheEndOfTheAbortedTransfer)
{
    // The mailer's side, as it aborts and waits.
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, CMailAborter::kAbortFinishedEventName);
    ResetEvent(finished);

    // A transfer thread that polls the aborter as a session does, then ends
    // the way the mail threads end.
    std::thread transfer([] {
        while (!CMailAborter::IsProcessAborted())
            std::this_thread::yield();
        CMailAborter::ResetAborter();
        CMailAborter::OnAbortFinish();
    });
    SetEvent(abort);
    EXPECT_EQ(WaitForSingleObject(finished, 10000), WAIT_OBJECT_0);
    transfer.join();
    ResetEvent(abort);
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
    CloseHandle(finished);
    CloseHandle(abort);
}

TEST_F(Aborter, SeenByEveryThread)
{
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    SetEvent(abort);
    ASSERT_TRUE(CMailAborter::IsProcessAborted());
    bool seen[4] = {};
    std::vector<std::thread> threads;
    for (bool& s : seen)
        threads.emplace_back([&s] { s = CMailAborter::IsProcessAborted(); });
    for (std::thread& t : threads)
        t.join();
    for (bool s : seen)
        EXPECT_TRUE(s);
    CloseHandle(abort);
}

}  // namespace
