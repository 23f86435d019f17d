// The search hit map: its layout for sizes and counts of our own (the
// edge cases among them), a reset before the match bitmap raising and one
// posted from another thread ending inside the handler, and a search
// thread's reports: every cell as reported, the batches put on the surface
// one block a row, nothing drawn on the search thread, and the items the
// user went through drawn as done.
#include "foundation/QBXException.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/SearchMap.h"
#include "tests/support/rows.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 800, 600), nullptr, 0); }
};

// A match bitmap of two halves: green for a hit, grey for the rest.
class CMatchBitmap {
public:
    CMatchBitmap()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateCompatibleBitmap(dc, 20, 10);
        HGDIOBJ old = SelectObject(dc, m_hBitmap);
        FillSolidRect(dc, CRect(0, 0, 10, 10), kHit);
        FillSolidRect(dc, CRect(10, 0, 20, 10), kMiss);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ~CMatchBitmap() { DeleteObject(m_hBitmap); }
    static constexpr COLORREF kHit = RGB(0, 200, 0);
    static constexpr COLORREF kMiss = RGB(150, 150, 150);
    HBITMAP m_hBitmap;
};

// The map's window for a client area of the size: the cells are laid out
// in the client, inside the map's sunken edge.
CRect MapRect(int width, int height)
{
    const int x = GetSystemMetrics(SM_CXEDGE), y = GetSystemMetrics(SM_CYEDGE);
    return CRect(0, 0, width + 2 * x, height + 2 * y);
}

struct LayoutRow {
    const char* name;
    int width, height, items;
    int cols, rows, side;
};

class SearchMapLayout : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(SearchMapLayout, CellsFollowTheAreaPerItem)
{
    const LayoutRow& row = GetParam();
    CParent parent;
    CMatchBitmap match;
    CSearchMap map;
    ASSERT_TRUE(map.Create(MapRect(row.width, row.height), &parent));
    CRect client;
    map.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, row.width, row.height));
    EXPECT_EQ(map.GetDlgCtrlID(), 4040u);
    EXPECT_EQ(map.GetWindowText(), "Search Map");
    map.SetMatchBitmap(match.m_hBitmap);
    map.Reset(row.items);
    EXPECT_EQ(map.GetColumns(), row.cols);
    EXPECT_EQ(map.GetRows(), row.rows);
    EXPECT_EQ(map.GetCellWidth(), row.side);
    EXPECT_EQ(map.GetCellHeight(), row.side);
    EXPECT_EQ(map.GetSearchCount(), row.items == 0 ? 1 : row.items);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SearchMapLayout,
    ::testing::Values(LayoutRow{"manyItemsGetOnePixelCells", 100, 20, 1000, 100, 10, 1},
                      LayoutRow{"fewItemsGetSquaresOfAtMost33", 300, 100, 10, 9, 2, 33},
                      LayoutRow{"zeroItemsLayOutOne", 300, 100, 0, 9, 1, 33},
                      LayoutRow{"onePixelCellsStopAtTheBottom", 50, 4, 1000, 50, 4, 1},
                      LayoutRow{"areaOfFiveIsStillSquares", 50, 10, 100, 25, 4, 2},
                      LayoutRow{"narrowWindowIsOnePixel", 2, 200, 10, 2, 5, 1},
                      LayoutRow{"windowWithoutWidthKeepsAColumn", 0, 50, 10, 1, 10, 1}),
    RowName<LayoutRow>);

TEST(SearchMap, AResetBeforeTheMatchBitmapRaisesAndAPostedOneEndsInItsHandler)
{
    CParent parent;
    CSearchMap map;
    ASSERT_TRUE(map.Create(CRect(0, 0, 100, 20), &parent));
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            assertions.push_back(line.expression);
    });
    EXPECT_THROW(map.Reset(10), CQBXException);
    EXPECT_FALSE(map.HasBuffer());
    std::thread other([&map] { map.SafeReset(10); });
    other.join();
    EXPECT_NO_THROW(wintypes::PumpMessages());
    EXPECT_EQ(assertions, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_THROW(SearchCallBack(nullptr, 0, true, false), CQBXException);
}

class SearchMapThreads : public ::testing::Test {
protected:
    SearchMapThreads()
    {
        m_map.Create(MapRect(100, 20), &m_parent);
        m_map.SetMatchBitmap(m_match.m_hBitmap);
    }
    static bool IsHitOf(int i) { return i % 7 == 0 || i % 11 == 3; }
    // The window's thread pumps until the condition holds (ten seconds at
    // most of the system's clock).
    bool PumpUntil(const std::function<bool()>& condition)
    {
        return wintypes::PumpUntil(condition, 10000);
    }

    CParent m_parent;
    CMatchBitmap m_match;
    CSearchMap m_map;
};

TEST_F(SearchMapThreads, ReportsFromAWorkerLeaveEveryCellAsReportedAndDrawARowInOneBlock)
{
    constexpr int kItems = 10000;
    m_map.Reset(kItems);   // one-pixel cells: 100 a row, 20 rows
    ASSERT_EQ(m_map.GetColumns(), 100);
    const int rows = m_map.GetRows();
    std::atomic<bool> done{false};
    std::thread worker([this, &done] {
        for (int i = 0; i < kItems; ++i)
            SearchCallBack(&m_map, i, IsHitOf(i), false);
        done = true;
    });
    const bool all = PumpUntil([&] { return done && m_map.GetSearched() == kItems && wintypes::PumpMessages() == 0; });
    worker.join();
    wintypes::PumpMessages();
    ASSERT_TRUE(all);
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(m_map.IsHit(i), IsHitOf(i)) << i;
    EXPECT_EQ(m_map.GetForeignDraws(), 0);
    // Only the first 20 rows fit; each was put on the surface in one block.
    EXPECT_EQ(m_map.GetBlockCount(), rows);
    HDC surface = m_map.GetSurface();
    EXPECT_EQ(GetPixel(surface, 0, 0), RGB(0, 255, 0));    // item 0, a hit
    EXPECT_EQ(GetPixel(surface, 1, 0), RGB(0, 0, 0));      // item 1, a miss
    EXPECT_EQ(GetPixel(surface, 3, 0), RGB(0, 255, 0));    // item 3, a hit
}

TEST_F(SearchMapThreads, TheLastItemHandsOverAPartRowAndGoneThroughHitsDrawAsDone)
{
    const CRect place = MapRect(300, 100);
    m_map.SetWindowPos(nullptr, 0, 0, place.Width(), place.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_map.Reset(10);   // 9 squares of 33 a row, 2 rows
    ASSERT_EQ(m_map.GetCellWidth(), 33);
    std::thread worker([this] {
        for (int i = 0; i < 10; ++i)
            SearchCallBack(&m_map, i, i == 0 || i == 9, false);
    });
    ASSERT_TRUE(PumpUntil([&] { return m_map.GetSearched() == 10; }));
    worker.join();
    wintypes::PumpMessages();
    HDC surface = m_map.GetSurface();
    EXPECT_EQ(GetPixel(surface, 5, 5), CMatchBitmap::kHit);       // item 0
    EXPECT_EQ(GetPixel(surface, 38, 5), CMatchBitmap::kMiss);     // item 1
    EXPECT_EQ(GetPixel(surface, 5, 38), CMatchBitmap::kHit);      // item 9, the part row
    // The user goes to item 0: a sent report, which returns once it is
    // drawn; it is done now, the later hit still a hit.
    std::thread user([this] { SearchCallBack(&m_map, 0, true, true); });
    ASSERT_TRUE(PumpUntil([&] { return m_map.GetProcessed() == 1 && GetPixel(surface, 5, 5) == CMatchBitmap::kMiss; }));
    user.join();
    EXPECT_EQ(GetPixel(surface, 5, 38), CMatchBitmap::kHit);
    // The same items searched again: nothing reported yet.
    m_map.ResetKey();
    EXPECT_EQ(m_map.GetSearched(), 0);
    EXPECT_EQ(m_map.GetProcessed(), -1);
    EXPECT_FALSE(m_map.IsHit(0));
    EXPECT_EQ(m_map.GetForeignDraws(), 0);
}

}  // namespace
