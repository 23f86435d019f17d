/*
 * Stresses the reference count from eight threads at once and checks that the object is deleted
 * exactly once, by the last Release. The deletion counter is atomic and outlives the object.
 */
#include "platform/wintypes/refcounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const IID IID_IShared = {0x5A3C0004, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};

struct IShared : IUnknown {};

class CShared final : public CRefCounted<IShared> {
public:
    explicit CShared(std::atomic<int>& deletions) : m_deletions(deletions) {}
    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IShared}); }

private:
    ~CShared() override { ++m_deletions; }
    std::atomic<int>& m_deletions;
};

TEST(RefCountedThreads, ReferencesTakenAndDroppedOnManyThreadsDeleteOnceAtTheEnd)
{
    std::atomic<int> deletions{0};
    IShared* object = new CShared(deletions);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Taken here, before the thread starts, so the count doesn't depend on when the thread
        // first runs.
        object->AddRef();   // each thread's own reference, dropped last
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                object->AddRef();
                object->Release();
            }
            object->Release();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins just the creator's reference is left, so the next Release returns 0.
    EXPECT_EQ(deletions.load(), 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(deletions.load(), 1);
}

}  // namespace
