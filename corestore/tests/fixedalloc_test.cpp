#include "corestore/events/FixedAlloc.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"

#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

TEST(FixedAlloc, GivesDistinctAlignedElementsAcrossBlocks)
{
    CFixedAlloc pool(24, 8);
    std::vector<void*> taken;
    std::set<void*> distinct;
    for (int i = 0; i < 50; ++i) {
        void* p = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, i, 24);
        taken.push_back(p);
        distinct.insert(p);
    }
    EXPECT_EQ(distinct.size(), 50u);
    EXPECT_EQ(pool.GetOutstanding(), 50u);
    // No element overlaps another: each still holds what was written.
    for (int i = 0; i < 50; ++i) {
        auto* bytes = static_cast<unsigned char*>(taken[i]);
        for (int b = 0; b < 24; ++b)
            ASSERT_EQ(bytes[b], static_cast<unsigned char>(i));
    }
    for (void* p : taken)
        pool.Free(p);
    EXPECT_EQ(pool.GetOutstanding(), 0u);
}

TEST(FixedAlloc, ReusesWhatWasGivenBack)
{
    CFixedAlloc pool(40, 64);
    void* first = pool.Alloc();
    pool.Free(first);
    EXPECT_EQ(pool.Alloc(), first);
    pool.Free(first);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetOutstanding(), 0u);
}

TEST(FixedAlloc, AnotherSizeAssertsAndUsesTheHeap)
{
    CFixedAlloc pool(16, 4);
    testsupport::CLogCapture log;
    void* p = pool.AllocChecked(100, "Sample", 7);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 100);
    auto lines = log.AssertionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].expression, "size == s_alloc.GetAllocSize()");
    EXPECT_EQ(lines[0].file, "Sample");
    EXPECT_EQ(pool.GetOutstanding(), 0u);
    pool.FreeChecked(p, 100);
    EXPECT_EQ(pool.GetOutstanding(), 0u);
}

// A payload that adds fields but no pool of its own.
class CWiderID : public CQBEvID {
public:
    explicit CWiderID(const CQBXID& id) : CQBEvID(id) { std::memset(m_extra, 0x5A, sizeof m_extra); }
    char m_extra[96];
};

TEST(FixedAlloc, DerivedPayloadWithoutItsOwnPoolStillWorks)
{
    testsupport::CLogCapture log;
    std::size_t before = CQBEvID::s_alloc.GetOutstanding();
    CQBXID id;
    id.Create();
    std::unique_ptr<CQBEvObj> payload(new CWiderID(id));
    EXPECT_TRUE(log.HasAssertion("size == s_alloc.GetAllocSize()"));
    EXPECT_EQ(CQBEvID::s_alloc.GetOutstanding(), before);
    EXPECT_EQ(static_cast<CQBEvID*>(payload.get())->GetID(), id);
    payload.reset();
    EXPECT_EQ(CQBEvID::s_alloc.GetOutstanding(), before);
}

TEST(FixedAlloc, EveryPayloadClassHasAPoolOfItsOwn)
{
    testsupport::CLogCapture log;
    std::size_t ids = CQBEvID::s_alloc.GetOutstanding();
    std::size_t trees = CQBEvTree::s_alloc.GetOutstanding();
    {
        auto tree = std::make_unique<CQBEvTree>(CQBXID(), 3u);
        EXPECT_EQ(CQBEvTree::s_alloc.GetOutstanding(), trees + 1);
        EXPECT_EQ(CQBEvID::s_alloc.GetOutstanding(), ids);
        EXPECT_EQ(CQBEvTree::s_alloc.GetAllocSize(), sizeof(CQBEvTree));
    }
    EXPECT_EQ(CQBEvTree::s_alloc.GetOutstanding(), trees);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(FixedAlloc, HeapEventsComeFromTheEventPool)
{
    std::size_t before = CQBEvent::s_alloc.GetOutstanding();
    auto* event = new CQBEvent(nullptr, CQBEvent::ET_NODE_CREATED, nullptr, false, true);
    EXPECT_EQ(CQBEvent::s_alloc.GetOutstanding(), before + 1);
    delete event;
    EXPECT_EQ(CQBEvent::s_alloc.GetOutstanding(), before);
}

}  // namespace
