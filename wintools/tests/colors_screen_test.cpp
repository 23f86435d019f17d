// The colour rules of the item windows on colours of our own, and the
// screen's facts for the rich-text windows.
#include "wintools/ColorFunctions.h"
#include "wintools/ScreenMetrics.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

// The comparison is by index, so a table that held one colour twice would fail for one of the two
// entries.
TEST(NearestStandardColorTable, EveryEntryIsItsOwnNearestByItsChannels)
{
    for (int i = 0; i < kStandardColorCount; ++i) {
        const COLORREF c = GetStandardColor(i);
        EXPECT_EQ(FindNearestStandardColor(GetRValue(c), GetGValue(c), GetBValue(c)), i);
    }
}

struct ContrastRow {
    const char* name;
    COLORREF background;
    COLORREF text;
};

class ContrastTextColor : public ::testing::TestWithParam<ContrastRow> {};

TEST_P(ContrastTextColor, FollowsTheGreenAlone)
{
    EXPECT_EQ(GetContrastTextColor(GetParam().background), GetParam().text);
}

// The first two rows pin the edge: green 191 still gives white text though red and blue are 255,
// and green 192 gives black though both are 0.
INSTANTIATE_TEST_SUITE_P(Colours, ContrastTextColor,
                         ::testing::Values(ContrastRow{"greenJustBelow", RGB(255, 191, 255), RGB(255, 255, 255)},
                                           ContrastRow{"greenAtTheEdge", RGB(0, 192, 0), RGB(0, 0, 0)},
                                           ContrastRow{"brightMagenta", RGB(250, 100, 250), RGB(255, 255, 255)},
                                           ContrastRow{"limeOnDark", RGB(17, 200, 3), RGB(0, 0, 0)},
                                           ContrastRow{"navy", RGB(0, 0, 90), RGB(255, 255, 255)}),
                         RowName<ContrastRow>);

TEST(ScreenUnits, OneObjectOnTheScreenWithItsResolutionAndMargins)
{
    // The metrics object is shared by the tests and stays owned by the library, so nothing here
    // deletes it.
    CScreenMetrics* metrics = GetScreenUnits();
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(GetScreenUnits(), metrics);
    ASSERT_NE(metrics->GetSafeHdc(), nullptr);
    EXPECT_EQ(metrics->GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    // A separate screen DC gives the expected resolution, so the stored fields are not compared
    // with themselves.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(metrics->m_nPixelsPerInchX, GetDeviceCaps(screen, LOGPIXELSX));
    EXPECT_EQ(metrics->m_nPixelsPerInchY, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    // The margins are in twips, 1440 to the inch: 1.25 inches left and right, 1 inch top and
    // bottom.
    EXPECT_EQ(metrics->m_rectPageMargin, CRect(1800, 1440, 1800, 1440));
    EXPECT_TRUE(metrics->m_bNewShell);
    // An inch of twips is the resolution in pixels.
    EXPECT_EQ(MulDiv(1440, metrics->m_nPixelsPerInchY, 1440), metrics->m_nPixelsPerInchY);
}

TEST(ScreenUnits, ViewsComeAndGoOnceEach)
{
    CScreenMetrics* metrics = GetScreenUnits();
    // The handles are made-up numbers, compared here as values; no window stands behind them.
    const auto a = reinterpret_cast<HWND>(0x1001), b = reinterpret_cast<HWND>(0x1002);
    metrics->AddView(a);
    metrics->AddView(b);
    metrics->AddView(a);
    metrics->AddView(nullptr);
    // The second a and the null leave no entry, and the order of the first additions is kept.
    EXPECT_EQ(metrics->m_views, (std::vector<HWND>{a, b}));
    metrics->RemoveView(a);
    metrics->RemoveView(a);
    EXPECT_EQ(metrics->m_views, (std::vector<HWND>{b}));
    // The list must end empty, because the object outlives this test and the comparisons above
    // count on an empty start.
    metrics->RemoveView(b);
    EXPECT_TRUE(metrics->m_views.empty());
}

}  // namespace
