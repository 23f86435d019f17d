/*
 * Tests a buffer that gathers the bytes a control streams out and hands a given text back in
 * pieces. The method names take the control's side of the exchange: ReadFromBuffer takes bytes in,
 * while WriteToBuffer fills the caller's array, and both return the number of bytes moved, with 0
 * for a refusal or the end. The memory comes from a heap object passed to the constructor, so the
 * tests use one that logs each size asked for and can refuse, which makes the growth steps
 * visible.
 */
#include "itempanes/StreamCallback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A heap that records the sizes asked for and refuses above a limit.
class CLimitedHeap : public CStreamHeap {
public:
    explicit CLimitedHeap(std::size_t limit) : m_nLimit(limit) {}
    void* Alloc(std::size_t bytes) override
    {
        m_vSizes.push_back(bytes);
        // A request for no bytes still gets one, so a null result is not mistaken for a harmless
        // empty block.
        return bytes > m_nLimit ? nullptr : std::calloc(1, bytes ? bytes : 1);
    }
    void* ReAlloc(void* block, std::size_t bytes) override
    {
        m_vSizes.push_back(bytes);
        // A refusal does not touch the old block, just as a failed realloc leaves it valid. The
        // buffer can therefore keep its contents.
        return bytes > m_nLimit ? nullptr : std::realloc(block, bytes);
    }
    void Free(void* block) override
    {
        ++m_nFrees;
        std::free(block);
    }
    std::size_t m_nLimit;
    std::vector<std::size_t> m_vSizes;
    int m_nFrees = 0;
};

// The pattern repeats every 23 bytes, which does not divide 4096, so a piece stored at the wrong
// offset shows up in the comparison.
std::string Bytes(std::size_t n, char seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i % 23);
    return s;
}

TEST(StreamCallback, StreamingOutPast512KiBGrowsInStepsOfAtLeastThat)
{
    CLimitedHeap heap(SIZE_MAX);
    // The inner scope destroys the buffer before the heap's counters are read, so its final Free
    // is included.
    std::string expected;
    {
        CStreamCallback buffer(&heap);
        // The control streams in pieces of 4 KiB, then one large piece.
        for (int i = 0; i < 200; ++i) {
            std::string piece = Bytes(4096, static_cast<char>('a' + i % 3));
            ASSERT_EQ(buffer.ReadFromBuffer(piece.data(), 4096), 4096u);
            expected += piece;
        }
        std::string large = Bytes(700000, 'K');
        ASSERT_EQ(buffer.ReadFromBuffer(large.data(), static_cast<std::uint32_t>(large.size())), large.size());
        expected += large;
        EXPECT_EQ(buffer.GetData(), expected);
        EXPECT_EQ(buffer.GetPosition(), expected.size());
    }
    ASSERT_EQ(heap.m_vSizes.size(), 3u);
    EXPECT_EQ(heap.m_vSizes[0], 0x80000u);
    EXPECT_EQ(heap.m_vSizes[1], 0x80000u * 2);                 // grown by the least step
    EXPECT_EQ(heap.m_vSizes[2], 0x80000u * 2 + 700000);        // grown by the piece
    // Growing goes through ReAlloc, so three requests end in a single Free.
    EXPECT_EQ(heap.m_nFrees, 1);
}

TEST(StreamCallback, AFirstPieceLargerThanTheInitialSizeGetsABlockOfItsOwnSize)
{
    CLimitedHeap heap(SIZE_MAX);
    CStreamCallback buffer(&heap);
    std::string large = Bytes(600000, 'x');
    EXPECT_EQ(buffer.ReadFromBuffer(large.data(), 600000), 600000u);
    ASSERT_EQ(heap.m_vSizes.size(), 1u);
    EXPECT_EQ(heap.m_vSizes[0], 600000u);
}

TEST(StreamCallback, ABlockThatCannotGrowKeepsWhatItHolds)
{
    CLimitedHeap heap(0x80000);
    CStreamCallback buffer(&heap);
    // Ten bytes of the block stay free and the heap refuses more than 0x80000. The piece of 100 is
    // turned away whole, not cut to the ten that would fit, and the later piece of 10 fills the
    // block exactly.
    std::string first = Bytes(0x80000 - 10, 'f');
    ASSERT_EQ(buffer.ReadFromBuffer(first.data(), static_cast<std::uint32_t>(first.size())), first.size());
    std::string more = Bytes(100, 'm');
    EXPECT_EQ(buffer.ReadFromBuffer(more.data(), 100), 0u);
    EXPECT_EQ(buffer.GetData(), first);
    // Small pieces that still fit go on.
    EXPECT_EQ(buffer.ReadFromBuffer(more.data(), 10), 10u);
    EXPECT_EQ(buffer.GetData(), first + more.substr(0, 10));
}

TEST(StreamCallback, WithoutAHeapNothingIsBuffered)
{
    CStreamCallback buffer(nullptr);
    EXPECT_EQ(buffer.ReadFromBuffer("abc", 3), 0u);
    EXPECT_FALSE(buffer.SetData("abc"));
    char out[4];
    EXPECT_EQ(buffer.WriteToBuffer(out, 4), 0u);
}

TEST(StreamCallback, StreamingInHandsOutThePiecesAndThenNothing)
{
    CLimitedHeap heap(SIZE_MAX);
    CStreamCallback buffer(&heap);
    char out[8];
    EXPECT_EQ(buffer.WriteToBuffer(out, 8), 0u);   // nothing set
    ASSERT_TRUE(buffer.SetData("0123456789abc"));
    std::string read;
    std::uint32_t n;
    // The 13 characters come out as 5, 5 and 3, and then 0 ends the loop. Further calls keep
    // answering 0.
    while ((n = buffer.WriteToBuffer(out, 5)) != 0)
        read.append(out, n);
    EXPECT_EQ(read, "0123456789abc");
    EXPECT_EQ(buffer.WriteToBuffer(out, 5), 0u);
    ASSERT_TRUE(buffer.SetData(""));
    EXPECT_EQ(buffer.WriteToBuffer(out, 5), 0u);
}

}  // namespace
