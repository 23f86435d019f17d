// The system colours and metrics: the headless scheme and what replaces it.
#include "platform/wintypes/sysmetrics.h"

#include <gtest/gtest.h>

namespace {

TEST(SysColors, ReplacedOneByOneAndUnknownIndicesPassedOver)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(window, RGB(255, 255, 255));
    // The unknown indices 99 and -1 sit between two known ones, to show that the call still
    // succeeds and still applies the entry after them.
    const int indices[] = {COLOR_WINDOW, 99, -1, COLOR_HIGHLIGHT};
    const COLORREF colours[] = {0xFF102030, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    ASSERT_TRUE(SetSysColors(4, indices, colours));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00102030u) << "the top byte is no colour";
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(7, 8, 9));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(GetSysColor(-1), 0u);
    // A negative count or a missing array is refused, while a count of zero succeeds without
    // arrays.
    EXPECT_FALSE(SetSysColors(-1, indices, colours));
    EXPECT_FALSE(SetSysColors(1, nullptr, colours));
    EXPECT_TRUE(SetSysColors(0, nullptr, nullptr));
    // The colours outlast the test, so COLOR_WINDOW, at indices[0], goes back to white.
    const COLORREF white = RGB(255, 255, 255);
    SetSysColors(1, indices, &white);
}

TEST(SystemMetrics, OnlyKnownIndicesAreSet)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // Icon width and height are separate entries, so the height stays 32. The width is put back at
    // the end for later tests.
    ASSERT_TRUE(SetSystemMetrics(SM_CXICON, 48));
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 48);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_FALSE(SetSystemMetrics(12345, 1));
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    SetSystemMetrics(SM_CXICON, 32);
}

}  // namespace
