#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Payloads are made on the model's thread, but a pool is process-wide and
// must stay whole when another thread makes a silent event meanwhile.
TEST(PoolThreads, ConcurrentPayloadsKeepThePoolWhole)
{
    std::size_t before = CQBEvID::s_alloc.GetOutstanding();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            CQBXID id(GUID{static_cast<DWORD>(t + 1), 0, 0, {}});
            std::vector<std::unique_ptr<CQBEvent>> held;
            for (int i = 0; i < 2000; ++i) {
                held.push_back(std::make_unique<CQBEvent>(nullptr, CQBEvent::ET_VIEW_DATA_CHANGED,
                                                          std::make_unique<CQBEvID>(id), false, true));
                if (held.size() > 16)
                    held.erase(held.begin());
                ASSERT_EQ(held.back()->ExtractEventNodeID(), id);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(CQBEvID::s_alloc.GetOutstanding(), before);
}

}  // namespace
