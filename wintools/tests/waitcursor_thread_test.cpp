#include "wintools/WaitCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ProgressHelperThreads, UpdateFromAnotherThreadLeavesTheBar)
{
    ui::CRecordingFrame frame;
    CQBXProgressHelper helper;
    helper.SetQBXFrame(&frame);
    helper.Start("Copying", 0, 10, 5);
    std::thread worker([&] { helper.Update(5); });
    worker.join();
    EXPECT_EQ(frame.GetProgressPosition(), 0u);
    helper.Update(5);
    EXPECT_EQ(frame.GetProgressPosition(), 1u);
    helper.End();
}

TEST(CounterThreads, CountsLiveInstancesFromManyThreads)
{
    std::atomic<LONG> number{0};
    std::atomic<LONG> highest{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                CCounter outer(number);
                CCounter inner(number);
                LONG now = number.load();
                LONG seen = highest.load();
                while (now > seen && !highest.compare_exchange_weak(seen, now)) {
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(number.load(), 0);
    EXPECT_GE(highest.load(), 2);
}

}  // namespace
