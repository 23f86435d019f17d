/*
 * Checks memory blocks reached through a handle, whose bytes are used between a lock and its
 * unlock, and covers zero filling, growth and the null and zero-sized edges.
 */
#include "platform/wintypes/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, ZeroInitialisedBlockKeepsItsSizeAndBytes)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0);
    std::memcpy(bytes, "abc", 3);
    // FALSE means success here: the lock count has dropped to zero, so no lock remains.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(std::memcmp(GlobalLock(block), "abc", 3), 0);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsTheFirstBytesAndZeroesTheRest)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), "xyz", 3);
    GlobalUnlock(block);
    // The handle must survive the resize, since the code below locks and frees it; zeroing applies
    // to the added bytes 3 to 7 alone.
    ASSERT_EQ(GlobalReAlloc(block, 8, GMEM_ZEROINIT), block);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(std::memcmp(bytes, "xyz", 3), 0);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(bytes[i], 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(GlobalMemory, NullAndEmptyBlocks)
{
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    HGLOBAL empty = GlobalAlloc(GHND, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    GlobalFree(empty);
}

}  // namespace
