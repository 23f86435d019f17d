// The process's clipboard: who may open it, what it owns.
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Copies the text with its closing zero into a new block, which the caller owns until the
// clipboard accepts it.
HGLOBAL Block(const char* text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
    GlobalUnlock(block);
    return block;
}

}  // namespace

TEST(Clipboard, OneThreadAtATimeAndOnlyWhileOpen)
{
    EXPECT_EQ(SetClipboardData(CF_TEXT, Block("x")), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    // Starts as true, so the test passes only if the thread ran and all three of its calls failed.
    bool elsewhere = true;
    std::thread other([&] {
        elsewhere = OpenClipboard(nullptr) != FALSE || EmptyClipboard() != FALSE || CloseClipboard() != FALSE;
    });
    // The join orders the thread's write before the read below, so a plain bool is enough.
    other.join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST(Clipboard, BlocksBelongToTheClipboardUntilEmptied)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL first = Block("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    HGLOBAL second = Block("second");
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
    // The first block was freed when it was replaced.
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_TRUE(CloseClipboard());
    // Asking for a format works while the clipboard is closed; fetching the data, two lines below,
    // does not.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(CF_TEXT);
    EXPECT_EQ(got, second);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "second");
    GlobalUnlock(got);
    EXPECT_TRUE(EmptyClipboard());
    // A size of 0 shows that emptying freed the block, so a handle from GetClipboardData must not
    // be used past that point.
    EXPECT_EQ(GlobalSize(second), 0u);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
}
