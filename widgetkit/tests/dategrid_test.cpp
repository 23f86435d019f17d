// The date grid without a display: its layout and points as tables, the
// first cell of every kind of month, month and year arithmetic at the
// month ends and the range's ends, the year chooser, the header dates, the
// holiday bits against Debian's python3 for every month it shows, the
// month and day header bars, and the picker's marks on a memory DC.
#include "widgetkit/CalendarHeader.h"
#include "widgetkit/DateWnd.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/tests/mainwindow_testutil.h"

#include "foundation/QBXException.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/testprocess.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Dates are compared as this text so that a failure shows them readably. Nothing is padded, so a
// literal has to be written 2023-5-7, and a point outside the grid can be compared with the word
// null.
std::string Text(const CDate& d)
{
    if (d.IsNull())
        return "null";
    return std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" + std::to_string(d.GetDay());
}

// The grid with what its owner and derived classes reach.
class CTestGrid : public CDateWnd {
public:
    using CDateWnd::GetWeekDate;
    using CDateWnd::SetViewableDate;
    using CDateWnd::SyncView;
    std::vector<CRect>& DiaryRects() { return m_arrDiaryRects; }
    // A derived grid that scrolls its view freely.
    bool m_bFree = false;

protected:
    // Asked by the grid each time, so a test can turn free scrolling on by the field alone. With
    // true, the arrows and choosers move the view and leave the selection where it is.
    bool AllowFreeScrolling() override { return m_bFree; }
};

// The parent: keeps the notifications it is sent.
class CGridParent : public CMainWindow {
public:
    // As large as the widest grid that the tests make, which is 900 pixels.
    CGridParent() : CMainWindow(900, 700) {}
    struct Notice {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Notice> m_notices;

protected:
    // Keeps both words unchanged, so that a test can check the packing of control id and code as
    // well as the sender's handle. TRUE marks the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_notices.push_back({wParam, lParam});
        return TRUE;
    }
};

class DateGrid : public ::testing::Test {
protected:
    // The layout switch is set before Create, so the window is built for it from the start. The
    // grid fills the client area from (0, 0), so expected positions can be computed from width and
    // height alone. The control id 77 comes back in the low word of each date notification.
    void Make(int width, int height, bool enhanced = false)
    {
        m_grid.IncludeEnhancements = enhanced;
        ASSERT_TRUE(m_grid.Create(0, CRect(0, 0, width, height), &m_parent, 77));
    }
    // Declared before the grid, so it is destroyed after it and the child window goes first.
    CGridParent m_parent;
    CTestGrid m_grid;
};

// ---- The first cell ---------------------------------------------------------------

struct FirstCellRow {
    const char* name;
    int firstDay;     // 0 Sunday
    CDate first;      // the first of a month
    // How many days of the previous month stand ahead of the first.
    int daysBefore;
};

// Each row of the table gets its own grid, so a first day of the week that one row sets cannot
// reach the next.
class DateGridFirstCell : public DateGrid, public ::testing::WithParamInterface<FirstCellRow> {};

TEST_P(DateGridFirstCell, ShowsTheDaysBeforeTheFirstThatTheRuleGives)
{
    const FirstCellRow& row = GetParam();
    Make(700, 500);
    m_grid.SetFirstDayOfWeek(row.firstDay);
    // CalcDate0 takes the first of a month and gives the date of the top left cell. Fewer than two
    // days before the first bring one more week. With Sunday first, a month that begins on Sunday
    // shows 0 + 7 = 7, one on Monday 1 + 7 = 8, one on Tuesday only 2.
    const CDate first = m_grid.CalcDate0(row.first);
    EXPECT_EQ(row.first - first, row.daysBefore);
    // GetDayOfWeek counts from 1 for Sunday and the setting from 0, hence the one taken off.
    // Whatever the number of days before, the first column must hold the chosen weekday.
    EXPECT_EQ(first.GetDayOfWeek() - 1, row.firstDay);
}

// 2023 has months beginning on every weekday: January Sunday, May Monday,
// August Tuesday, March Wednesday, June Thursday, September Friday, April
// Saturday.
INSTANTIATE_TEST_SUITE_P(
    Months, DateGridFirstCell,
    ::testing::Values(FirstCellRow{"SundayFirstOnSunday", 0, {2023, 1, 1}, 7},
                      FirstCellRow{"SundayFirstOnMonday", 0, {2023, 5, 1}, 8},
                      FirstCellRow{"SundayFirstOnTuesday", 0, {2023, 8, 1}, 2},
                      FirstCellRow{"SundayFirstOnWednesday", 0, {2023, 3, 1}, 3},
                      FirstCellRow{"SundayFirstOnThursday", 0, {2023, 6, 1}, 4},
                      FirstCellRow{"SundayFirstOnFriday", 0, {2023, 9, 1}, 5},
                      FirstCellRow{"SundayFirstOnSaturday", 0, {2023, 4, 1}, 6},
                      FirstCellRow{"MondayFirstOnSunday", 1, {2023, 1, 1}, 6},
                      FirstCellRow{"MondayFirstOnMonday", 1, {2023, 5, 1}, 7},
                      FirstCellRow{"MondayFirstOnTuesday", 1, {2023, 8, 1}, 8},
                      FirstCellRow{"MondayFirstOnWednesday", 1, {2023, 3, 1}, 2},
                      FirstCellRow{"SaturdayFirstOnSunday", 6, {2023, 1, 1}, 1},
                      FirstCellRow{"SaturdayFirstOnMonday", 6, {2023, 5, 1}, 2},
                      FirstCellRow{"SaturdayFirstOnSaturday", 6, {2023, 4, 1}, 7},
                      FirstCellRow{"SaturdayFirstOnFriday", 6, {2023, 9, 1}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The setting needs no window, so Make is not called. Negative values need care, since the
// remainder in C++ keeps the sign: -15 % 7 is -1, and only adding 7 gives the 6 expected here.
TEST_F(DateGrid, TakesTheFirstDayOfTheWeekModuloSeven)
{
    for (auto [given, kept] : {std::pair{7, 0}, {8, 1}, {-1, 6}, {13, 6}, {-15, 6}, {3, 3}}) {
        m_grid.SetFirstDayOfWeek(given);
        EXPECT_EQ(m_grid.GetFirstDayOfWeek(), kept) << given;
    }
}

// ---- Geometry ------------------------------------------------------------------------

struct GeometryRow {
    const char* name;
    int width;
    int height;
    bool enhanced;
    bool weekly;
    // A seventh of the width, rounded down, but at least four pixels.
    int cellWidth;
    // Half of what seven cells leave over. It is negative when the cells at their least width are
    // wider than the window.
    int gridLeft;
};

class DateGridGeometry : public DateGrid, public ::testing::WithParamInterface<GeometryRow> {};

TEST_P(DateGridGeometry, LaysTheGridOutInTheClientArea)
{
    const GeometryRow& row = GetParam();
    Make(row.width, row.height, row.enhanced);
    // The weekly view exists only in the enhanced layout, so a weekly row must also be an enhanced
    // one.
    if (row.weekly)
        m_grid.SetWeeklyView(true);
    EXPECT_EQ(m_grid.GetCellWidth(), row.cellWidth);
    EXPECT_EQ(m_grid.GetGridLeft(), row.gridLeft);
    const int toolbar = m_grid.hhToolbar();
    const int header = m_grid.hhBlackMonthlyHeader();
    EXPECT_EQ(toolbar, m_grid.GetToolBar().GetDefaultSize().cy);
    EXPECT_GT(toolbar, 15);
    EXPECT_EQ(header, row.enhanced ? 30 : 0);
    // What remains for the cells after the weekday names, the month bar, the toolbar and two more
    // pixels.
    const int available = row.height - m_grid.GetDOWHeight() - header - toolbar - 2;
    const int rows = row.weekly ? 1 : 6;
    // With at least five pixels for each row, the height is shared out and the remainder goes
    // above the cells as extra space. 437 pixels for six rows give 72 each and 5 extra. The extra
    // is therefore smaller than the number of rows.
    if (available >= 5 * rows) {
        EXPECT_EQ(m_grid.GetRowHeight() * rows + m_grid.GetExtraTop(), available);
        EXPECT_LT(m_grid.GetExtraTop(), rows);
    } else {
        // Below that the rows stay at four pixels. 27 pixels for six rows give 4 each and 3 extra;
        // 10 pixels give 4 each and no extra, and the rows then reach beyond the window's end.
        EXPECT_EQ(m_grid.GetRowHeight(), 4);
        EXPECT_EQ(m_grid.GetExtraTop(), std::max(0, available - 4 * rows));
    }
    // hhTotal is the height of everything above the first row of cells, so it is also the y of
    // that row.
    EXPECT_EQ(m_grid.hhTotal(), toolbar + m_grid.GetExtraTop() + m_grid.GetDOWHeight() + header + 2);
    // The names sit below half of the extra space, so the band that holds it looks balanced.
    EXPECT_EQ(m_grid.hhDOWTextTop(), header + toolbar + m_grid.GetExtraTop() / 2 + 1);
    if (row.enhanced) {
        CRect bar;
        m_grid.GetMonthlyHeader()->GetWindowRect(&bar);
        // GetWindowRect gives screen coordinates, while the expected rectangle is in the grid's
        // client area: the full width and 30 pixels directly under the toolbar.
        m_grid.ScreenToClient(&bar);
        EXPECT_EQ(bar, CRect(0, toolbar, row.width, toolbar + 30));
    }
}

// 703 / 7 is 100 with 3 left over, so the grid begins at 1. 640 / 7 is 91, and again 3 are left
// over. A width of 20 would give cells of 2; at four pixels each they take 28, so the left edge is
// (20 - 28) / 2 = -4. 300 / 7 is 42, which leaves 6 and a left edge of 3.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DateGridGeometry,
    ::testing::Values(GeometryRow{"Exact", 700, 500, false, false, 100, 0},
                      GeometryRow{"CentredWithMargins", 703, 517, false, false, 100, 1},
                      GeometryRow{"Enhanced", 640, 480, true, false, 91, 1},
                      GeometryRow{"WeeklyOneRow", 640, 480, true, true, 91, 1},
                      GeometryRow{"NarrowGetsFourPixelCells", 20, 300, false, false, 4, -4},
                      GeometryRow{"LowGetsFourPixelRows", 300, 60, false, false, 42, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DateGrid, MapsPointsToDatesAndTheirPlaces)
{
    Make(703, 517);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    const CDate first = m_grid.GetFirstCell();
    // 1 May 2023 is a Monday, so eight days stand before it. The points below are all counted from
    // this date.
    ASSERT_EQ(Text(first), "2023-4-23");
    const int top = m_grid.hhTotal();
    const int rowHeight = m_grid.GetRowHeight();
    // The middle of the third row, whose first cell lies 14 days after the grid's first.
    const int rowTwo = top + 2 * rowHeight + rowHeight / 2;
    // The right margin (2 pixels) and the left one (1) take the row's
    // nearest day, never the next row's.
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(702, rowTwo))), Text(first + 20));
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(0, rowTwo))), Text(first + 14));
    // (150 - 1) / 100 is column 1, so the date is 14 + 1 = 15 days after the first cell.
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(150, rowTwo))), Text(first + 15));
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(-1, rowTwo))), "null");
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(150, top - 1))), "null");
    // The height is 517, so the last line of the window is 516 and this point is already outside.
    // Outside points give a null date, not the nearest one.
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(150, 517))), "null");
    EXPECT_EQ(m_grid.Map2Where(CPoint(10, top - 1)), 0);
    // Map2Where tells the cells (1) from what lies above them (0), and the line at hhTotal()
    // already belongs to the cells.
    EXPECT_EQ(m_grid.Map2Where(CPoint(10, top)), 1);
    EXPECT_EQ(m_grid.Map2Where(CPoint(10, 0)), 0);
    const CRect cell = m_grid.Map2Rect(CDate(2023, 5, 17));
    // 17 May is 24 days after 23 April, which is row 3 and column 3: the left edge is 1 + 3 * 100.
    // The rows are counted from hhTotal() in the same way. The next check goes back from a point
    // in this rectangle to the date.
    EXPECT_EQ(cell, CRect(1 + 3 * 100, top + 3 * rowHeight, 1 + 4 * 100, top + 4 * rowHeight));
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(cell.left + 50, cell.top + rowHeight / 2))), "2023-5-17");
}

TEST_F(DateGrid, TheWeeklyViewShowsTheSelectedRowOnly)
{
    Make(700, 400, true);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    m_grid.SetWeeklyView(true);
    // 24 days after the first cell, hence 24 / 7 = 3. The row's number keeps counting within the
    // month's grid, although it is now the only row on screen.
    EXPECT_EQ(m_grid.GetWeekRow(), 3);
    const int top = m_grid.hhTotal();
    EXPECT_EQ(m_grid.GetRowHeight() + m_grid.GetExtraTop(),
              400 - m_grid.GetDOWHeight() - 30 - m_grid.hhToolbar() - 2);
    // The row begins 3 * 7 = 21 days after 23 April, on 14 May. The last line of the window still
    // belongs to it, since this one row takes the whole height.
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(50, top + 1))), "2023-5-14");
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(650, 399))), "2023-5-20");
    // In the month view the cell would begin three rows lower; here the row's number must not move
    // it down.
    EXPECT_EQ(m_grid.Map2Rect(CDate(2023, 5, 17)).top, top);
}

TEST_F(DateGrid, WeeklyViewNeedsTheEnhancedLayoutAndSplitModeChangesNothingWithout)
{
    // Must be alive before the call that provokes the assertion. SetWeeklyView both reports it and
    // throws.
    testsupport::CExpectedAssertions provoked({"IncludeEnhancements"});   // on purpose
    Make(700, 400);
    EXPECT_THROW(m_grid.SetWeeklyView(true), CQBXException);
    // The refusal comes before the mode is changed, so the grid is still in the month view.
    EXPECT_FALSE(m_grid.InWeeklyView());
    m_grid.SetSplitMode(false);
    EXPECT_TRUE(m_grid.InSplitMode());
}

TEST_F(DateGrid, TheViewButtonsShowTheModeAndTheSplitButtonItsHint)
{
    Make(900, 500, true);
    // The cast fails for a missing button or one of another class. That is recorded as a failure
    // and answered with false, so the comparison that follows does not read through a null
    // pointer.
    auto pressed = [&](UINT id) {
        auto* button = dynamic_cast<CFlatButton*>(m_grid.GetToolBar().GetDlgItem(id));
        EXPECT_NE(button, nullptr) << id;
        return button && button->GetAlwaysPressed();
    };
    struct Row {
        CDateWnd::VIEWMODE mode;
        UINT shown;
        const char* hint;
    };
    const Row rows[] = {{CDateWnd::VIEW_WEEKLY, dategrid::ID_WEEKLY_VIEW, "Show Weekly and Daily views"},
                        {CDateWnd::VIEW_DAILY, dategrid::ID_DAILY_VIEW, ""},
                        {CDateWnd::VIEW_MONTHLY, dategrid::ID_MONTHLY_VIEW, "Show Monthly and Daily views"}};
    for (const Row& row : rows) {
        m_grid.SetViewMode(row.mode);
        // Each round looks at all three buttons, so one left pressed from the mode before is found
        // too.
        for (UINT id : {dategrid::ID_DAILY_VIEW, dategrid::ID_WEEKLY_VIEW, dategrid::ID_MONTHLY_VIEW})
            EXPECT_EQ(pressed(id), id == row.shown) << row.mode << " " << id;
        EXPECT_EQ(m_grid.GetToolTip().GetText(&m_grid.GetSplitModeButton()), row.hint);
    }
}

TEST_F(DateGrid, TheRightHandButtonsStandAtTheBarsEndAndTheWeekCaptionGivesWay)
{
    Make(900, 500, true);
    CRect today, split, caption;
    m_grid.GetToolBar().GetDlgItem(dategrid::ID_TODAY)->GetWindowRect(&today);
    // Turned into the toolbar's own coordinates, where its right end equals the grid's width. The
    // button ends ten pixels before it.
    m_grid.GetToolBar().ScreenToClient(&today);
    EXPECT_EQ(today.right, 900 - 10);
    EXPECT_TRUE(m_grid.GetWeekCaption().IsWindowVisible());
    m_grid.MoveWindow(0, 0, 300, 500);
    // SendMessage returns only when the layout is done, so the rectangles can be read at once.
    m_grid.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 500));
    m_grid.GetSplitModeButton().GetWindowRect(&split);
    m_grid.GetWeekCaption().GetWindowRect(&caption);
    // Both rectangles are in screen coordinates and can be compared directly. They overlap at this
    // width, which is the reason the caption is hidden.
    EXPECT_GT(caption.right, split.left);
    EXPECT_FALSE(m_grid.GetWeekCaption().IsWindowVisible());
    m_grid.GetToolBar().GetDlgItem(dategrid::ID_TODAY)->GetWindowRect(&today);
    m_grid.GetToolBar().ScreenToClient(&today);
    EXPECT_EQ(today.right, 300 - 10);
}

// ---- Date arithmetic ------------------------------------------------------------------

struct StepRow {
    const char* name;
    CDate selected;
    bool year;   // chYear, else chMonth
    // Months or years to go, negative for back.
    int step;
    CDate expected;
};

class DateGridSteps : public DateGrid, public ::testing::WithParamInterface<StepRow> {};

TEST_P(DateGridSteps, KeepTheDayCutToTheMonthWithinTheRange)
{
    const StepRow& row = GetParam();
    Make(700, 500);
    // chMonth and chYear are given no day, so the one they keep comes from the selection. It has
    // to be set first.
    m_grid.SetDate(row.selected, false);
    int year = row.selected.GetYear();
    int month = row.selected.GetMonth();
    // Year and month are handed over as variables that the call moves on, and the checks below
    // read them again. A refused step must leave them as they were. chYear has no month to change.
    const CDate got = row.year ? m_grid.chYear(year, row.step) : m_grid.chMonth(year, month, row.step);
    EXPECT_EQ(Text(got), Text(row.expected));
    EXPECT_EQ(year, row.expected.GetYear());
    if (!row.year) {
        EXPECT_EQ(month, row.expected.GetMonth());
    }
}

// Cutting the day takes the month reached: 30 November 2020 and three months give 28 February
// 2021. 2000 is a leap year because it divides by 400, so 29 February 1996 and four years keep the
// 29th. Steps before January 1971 or after December 2035 give back the selected date.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateGridSteps,
    ::testing::Values(StepRow{"JanuaryEndToLeapFebruary", {2012, 1, 31}, false, 1, {2012, 2, 29}},
                      StepRow{"JanuaryEndToFebruary", {2013, 1, 31}, false, 1, {2013, 2, 28}},
                      StepRow{"MarchEndBackToLeapFebruary", {2012, 3, 31}, false, -1, {2012, 2, 29}},
                      StepRow{"DecemberIntoJanuary", {2000, 12, 31}, false, 1, {2001, 1, 31}},
                      StepRow{"JanuaryIntoDecember", {1999, 1, 31}, false, -1, {1998, 12, 31}},
                      StepRow{"ThreeMonthsAcrossTheYear", {2020, 11, 30}, false, 3, {2021, 2, 28}},
                      StepRow{"BeforeTheRangeStaysInJanuary1971", {1971, 1, 15}, false, -1, {1971, 1, 15}},
                      StepRow{"AfterTheRangeStaysInDecember2035", {2035, 12, 10}, false, 1, {2035, 12, 10}},
                      StepRow{"LeapDayToNextYear", {2012, 2, 29}, true, 1, {2013, 2, 28}},
                      StepRow{"LeapDayFourYearsBack", {2016, 2, 29}, true, -4, {2012, 2, 29}},
                      StepRow{"Year2000IsLeap", {1996, 2, 29}, true, 4, {2000, 2, 29}},
                      StepRow{"YearBeforeTheRange", {1971, 6, 1}, true, -1, {1971, 6, 1}},
                      StepRow{"YearAfterTheRange", {2035, 3, 3}, true, 1, {2035, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DateGrid, TheYearChooserListsTheYearsAroundTheShownOneCutAtTheRange)
{
    Make(700, 500);
    struct Row {
        CDate date;
        int first;
        int last;
    };
    // Six years on either side of the shown one, cut at 1971 and 2035. 1972 would begin at 1966
    // and is cut to 1971 to 1978, eight entries; 2033 ends at 2035 and has nine; 2000 has all
    // thirteen.
    for (const Row& row : {Row{{1972, 3, 1}, 1971, 1978}, Row{{2033, 3, 1}, 2027, 2035}, Row{{2000, 3, 1}, 1994, 2006}}) {
        m_grid.SetDate(row.date, false);
        CComboBox& years = m_grid.GetYearChooser();
        ASSERT_EQ(years.GetCount(), row.last - row.first + 1) << Text(row.date);
        std::string text;
        years.GetLBText(0, text);
        EXPECT_EQ(text, std::to_string(row.first));
        years.GetLBText(years.GetCount() - 1, text);
        EXPECT_EQ(text, std::to_string(row.last));
        years.GetLBText(years.GetCurSel(), text);
        EXPECT_EQ(text, std::to_string(row.date.GetYear()));
        // The month entries count from 0, so March is 2.
        EXPECT_EQ(m_grid.GetMonthChooser().GetCurSel(), 2);
        EXPECT_EQ(m_grid.GetMonthChooser().GetCount(), 12);
    }
}

TEST_F(DateGrid, DatesOutsideTheRangeAreIgnoredNotWrapped)
{
    Make(700, 500);
    m_grid.SetDate(CDate(2035, 12, 31), false);
    // The last two are no dates at all. They must be refused and not carried over into January of
    // the next year. The selection stands at the last allowed day, so any wrapping would show.
    for (const CDate& outside : {CDate(2036, 1, 1), CDate(1970, 12, 31), CDate(2035, 12, 32), CDate(2035, 13, 1)}) {
        m_grid.SetDate(outside, true);
        EXPECT_EQ(Text(m_grid.GetDate()), "2035-12-31");
    }
    // The calls asked for a notification by passing true, but a refused date changes nothing and
    // tells nobody.
    EXPECT_TRUE(m_parent.m_notices.empty());
    // Narrowing the range does not move a selection that now lies outside it. Only a later date
    // within the range does.
    m_grid.SetMinMax(CDate(2000, 1, 1), CDate(2000, 12, 31));
    m_grid.SetDate(CDate(2001, 1, 1), true);
    EXPECT_EQ(Text(m_grid.GetDate()), "2035-12-31");
    m_grid.SetDate(CDate(2000, 6, 1), true);
    EXPECT_EQ(Text(m_grid.GetDate()), "2000-6-1");
}

TEST_F(DateGrid, TheHeaderDatePrefersTheSelectionInTheShownMonthOrWeek)
{
    Make(700, 500, true);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    // With the selection's month on view, both forms give the selection itself.
    EXPECT_EQ(Text(m_grid.GetWeekDate(true)), "2023-5-17");
    EXPECT_EQ(Text(m_grid.GetWeekDate(false)), "2023-5-17");
    m_grid.SetViewableDate(CDate(2023, 7, 9));
    // The view is now July and the selection is still in May. The first form falls back to the
    // first of the shown month, the second to the date that was made viewable.
    EXPECT_EQ(Text(m_grid.GetWeekDate(true)), "2023-7-1");
    EXPECT_EQ(Text(m_grid.GetWeekDate(false)), "2023-7-9");
    m_grid.SyncView(true);
    m_grid.SetWeeklyView(true);
    // In the weekly view the first form again prefers the selection, since its week is shown. The
    // second gives the day that the week begins with, Sunday 14 May.
    EXPECT_EQ(Text(m_grid.GetWeekDate(true)), "2023-5-17");
    EXPECT_EQ(Text(m_grid.GetWeekDate(false)), "2023-5-14");
}

TEST_F(DateGrid, FreeScrollingMovesTheViewAndLeavesTheSelection)
{
    m_grid.m_bFree = true;
    Make(700, 500, true);
    m_grid.SetDate(CDate(2023, 5, 3), false);
    m_parent.m_notices.clear();
    // The grid is taken to show a month when its first cell is the one that CalcDate0 gives for
    // it, so the selection plays no part in the answer.
    auto shows = [&](CDate month) { return Text(m_grid.GetFirstCell()) == Text(m_grid.CalcDate0(month)); };
    struct Row {
        UINT id;
        CDate month;
    };
    const Row rows[] = {{dategrid::ID_INC_MONTH, {2023, 6, 1}}, {dategrid::ID_DEC_MONTH, {2023, 5, 1}},
                        {dategrid::ID_DEC_MONTH, {2023, 4, 1}}, {dategrid::ID_INC_YEAR, {2024, 4, 1}},
                        {dategrid::ID_DEC_YEAR, {2023, 4, 1}}, {dategrid::ID_INC_MONTH, {2023, 5, 1}}};
    for (const Row& row : rows) {
        // Sent and not posted, so the view has moved when the call returns. The rows build on each
        // other: each month follows from the one before.
        m_grid.SendMessage(WM_COMMAND, row.id, 0);
        EXPECT_TRUE(shows(row.month)) << row.id << " " << Text(m_grid.GetFirstCell());
    }
    // The chooser shows the chosen month only.
    m_grid.GetMonthChooser().SetCurSel(7);
    // Setting the entry from code does not send the change message, as in Windows, so the test
    // sends it with the control id in the low word and the code in the high word. Entry 7 is
    // August.
    m_grid.SendMessage(WM_COMMAND, MAKEWPARAM(dategrid::IDC_MONTH, CBN_SELCHANGE), 0);
    EXPECT_TRUE(shows(CDate(2023, 8, 1))) << Text(m_grid.GetFirstCell());
    m_grid.GetMonthChooser().SetCurSel(4);
    m_grid.SendMessage(WM_COMMAND, MAKEWPARAM(dategrid::IDC_MONTH, CBN_SELCHANGE), 0);
    ASSERT_TRUE(shows(CDate(2023, 5, 1)));
    // Week by week, across the month's first and last rows: May 2023's grid
    // begins on 23 April, April's on 26 March.
    m_grid.SetWeeklyView(true);
    m_grid.SyncView(true);
    // 3 May is ten days after 23 April, so it lies in row 1. The week walk below starts there, on
    // 30 April.
    ASSERT_EQ(m_grid.GetWeekRow(), 1);
    // The Sunday of the shown week: the month's first cell and seven days for each row above it.
    auto week = [&] { return Text(m_grid.GetFirstCell() + 7 * m_grid.GetWeekRow()); };
    const char* const back[] = {"2023-4-23", "2023-4-16", "2023-4-9"};
    for (const char* expected : back) {
        // The same month buttons step by a week once the weekly view is on. From 23 April, row 0
        // of May's grid, the next step back leaves that grid: 16 April is row 3 of April's, which
        // begins on 26 March.
        m_grid.SendMessage(WM_COMMAND, dategrid::ID_DEC_MONTH, 0);
        EXPECT_EQ(week(), expected);
    }
    EXPECT_TRUE(shows(CDate(2023, 4, 1)));
    // Forward again over the same border. No week may be shown twice or left out, although both
    // grids contain the weeks around the month's end.
    const char* const on[] = {"2023-4-16", "2023-4-23", "2023-4-30", "2023-5-7", "2023-5-14"};
    for (const char* expected : on) {
        m_grid.SendMessage(WM_COMMAND, dategrid::ID_INC_MONTH, 0);
        EXPECT_EQ(week(), expected);
    }
    EXPECT_TRUE(shows(CDate(2023, 5, 1)));
    // Back to the week of the selection (30 April to 6 May); June chosen
    // there gives 3 June, whose week begins in May: the view goes a week on.
    m_grid.SendMessage(WM_COMMAND, dategrid::ID_DEC_MONTH, 0);
    m_grid.SendMessage(WM_COMMAND, dategrid::ID_DEC_MONTH, 0);
    ASSERT_EQ(week(), "2023-4-30");
    m_grid.GetMonthChooser().SetCurSel(5);
    m_grid.SendMessage(WM_COMMAND, MAKEWPARAM(dategrid::IDC_MONTH, CBN_SELCHANGE), 0);
    // June's grid begins on 28 May, so 4 June is its row 1.
    EXPECT_TRUE(shows(CDate(2023, 6, 1)));
    EXPECT_EQ(week(), "2023-6-4");
    // After all these moves the selection is where it was set, and the parent was not told of any
    // of them.
    EXPECT_EQ(Text(m_grid.GetDate()), "2023-5-3");
    EXPECT_TRUE(m_parent.m_notices.empty());
}

// ---- The month header bar --------------------------------------------------------------

TEST_F(DateGrid, TheMonthlyBarNamesMonthsAndWeeksAcrossMonthsAndYears)
{
    Make(700, 500, true);
    CBlackMonthlyHeader& bar = *m_grid.GetMonthlyHeader();
    struct Row {
        CDate date;
        bool week;
        // Steps from the bar's date: months, or weeks when the flag is set.
        int n;
        const char* text;
    };
    // A month step goes by the month alone, so 31 January and one gives February and does not run
    // over into March. A week is the seven days from the given date, whatever its weekday. What
    // both ends share is written once: two years on 29 December 2026, two months on 27 February, a
    // single month on 8 March.
    const Row rows[] = {
        {{2012, 1, 31}, false, 0, "January, 2012"},
        {{2012, 1, 31}, false, 1, "February, 2012"},
        {{2012, 1, 31}, false, -1, "December, 2011"},
        {{2012, 11, 30}, false, 3, "February, 2013"},
        {{2026, 12, 29}, true, 0, "December 29, 2026 - January 4, 2027"},
        {{2026, 2, 27}, true, 0, "February 27 - March 5, 2026"},
        {{2026, 3, 8}, true, 0, "March 8 - 14, 2026"},
        {{2026, 3, 8}, true, -1, "March 1 - 7, 2026"},
        {{2026, 3, 8}, true, 1, "March 15 - 21, 2026"},
    };
    for (const Row& row : rows) {
        bar.SetDate(row.date, row.week);
        EXPECT_EQ(bar.GetHeaderString(row.n), row.text) << Text(row.date) << " " << row.n;
    }
    bar.SetDate(CDate(2026, 3, 8), true);
    EXPECT_EQ(bar.GetPrevButton().GetWindowText(), "Previous Week");
    EXPECT_EQ(bar.GetDateButton().GetWindowText(), "March 8 - 14, 2026");
    // The hint on an arrow is the text that the bar would show after that step.
    EXPECT_EQ(m_grid.GetToolTip().GetText(&bar.GetNextButton()), "March 15 - 21, 2026");
    EXPECT_EQ(m_grid.GetToolTip().GetText(&bar.GetDateButton()), "Click here to change week");
}

TEST_F(DateGrid, TheMonthlyBarStepsMonthsWithTheDayCut)
{
    Make(700, 500, true);
    CBlackMonthlyHeader& bar = *m_grid.GetMonthlyHeader();
    struct Row {
        CDate date;
        int n;
        CDate expected;
    };
    // The bar's own arithmetic is not tied to the grid's range: 1900 works too, and is no leap
    // year because it divides by 100 and not by 400. 15 January 2012 less three months crosses
    // into October 2011.
    const Row rows[] = {
        {{2012, 1, 31}, 1, {2012, 2, 29}}, {{2013, 1, 31}, 1, {2013, 2, 28}},  {{2012, 12, 15}, 1, {2013, 1, 15}},
        {{2012, 1, 15}, -3, {2011, 10, 15}}, {{2000, 3, 31}, -1, {2000, 2, 29}}, {{1900, 3, 31}, -1, {1900, 2, 28}},
        {{2011, 11, 30}, 3, {2012, 2, 29}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Text(bar.AddMonth(row.date, row.n)), Text(row.expected)) << Text(row.date) << " " << row.n;
    bar.SetDate(CDate(2012, 1, 31), true);
    // With the bar in week mode the same call counts weeks: 31 January and 14 days give 14
    // February.
    EXPECT_EQ(Text(bar.AddMonth(CDate(2012, 1, 31), 2)), "2012-2-14");
}

TEST_F(DateGrid, TheMonthlyBarsCommandsStepTheGridByUpToThree)
{
    Make(700, 500, true);
    CBlackMonthlyHeader& bar = *m_grid.GetMonthlyHeader();
    m_grid.SetDate(CDate(2012, 1, 31), false);
    struct Row {
        UINT id;
        const char* expected;
    };
    // Each row starts from the date that the one before left behind. 31 January and three months
    // is cut to 30 April, and three back gives 30 January: a day once cut does not come back. The
    // steps in order are 3, -3, 1, -1, 1, -1, 0 and 2 months.
    const Row rows[] = {
        {40019, "2012-4-30"}, {40013, "2012-1-30"}, {40034, "2012-2-29"}, {40029, "2012-1-29"},
        {40017, "2012-2-29"}, {40015, "2012-1-29"}, {40016, "2012-1-29"}, {40018, "2012-3-29"},
    };
    for (const Row& row : rows) {
        // The command goes to the bar, not to the grid. The grid's date and the bar's date must
        // then agree, so the step has gone to the grid and come back as the bar's new date.
        bar.SendMessage(WM_COMMAND, row.id, 0);
        EXPECT_EQ(Text(m_grid.GetDate()), row.expected) << row.id;
        EXPECT_EQ(Text(bar.GetDate()), row.expected) << row.id;
    }
    // Each step told the parent, the one of no months too.
    ASSERT_EQ(m_parent.m_notices.size(), 8u);
    EXPECT_EQ(m_parent.m_notices[0].wParam, MAKEWPARAM(77, dategrid::DWN_DATECHANGED));
    EXPECT_EQ(m_parent.m_notices[0].lParam, reinterpret_cast<LPARAM>(m_grid.GetSafeHwnd()));
    const std::string before = Text(m_grid.GetDate());
    // An id that the bar does not know as a step leaves the selection alone.
    bar.SendMessage(WM_COMMAND, 40040, 0);
    EXPECT_EQ(Text(m_grid.GetDate()), before);
}

// ---- Holidays ---------------------------------------------------------------------------------

std::string Bits(const BYTE bits[6])
{
    // Two hex digits for each of the six bytes and the closing zero. Each snprintf writes its own
    // zero, which the next one overwrites. Byte 0 comes first in the text, so the first pair holds
    // cells 0 to 7, with cell 0 as its lowest bit.
    char text[13];
    for (int i = 0; i < 6; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bits[i]);
    return text;
}

// The rules written again from the calendars' descriptions in python, on
// dateutil's Easter, convertdate's Hebrew calendar and the calendar
// module's weekdays, for each month of the range with Sunday first.
const char* const kHolidayScript = R"PY(
import calendar, datetime, sys
from convertdate import hebrew
from dateutil import easter

def nth(y, m, k, w):   # w: 0 Monday .. 6 Sunday as the calendar module counts
    days = [d for d in range(1, calendar.monthrange(y, m)[1] + 1) if calendar.weekday(y, m, d) == w]
    if k == 9:
        return days[-1]
    if k == 10:   # in the last week, Sunday to Saturday, that lies in the month
        last = calendar.monthrange(y, m)[1]
        return [d for d in days if d + (5 - w) % 7 <= last][-1]
    return days[k - 1]

MON, WED, THU, SUN = 0, 2, 3, 6

def starts(y, sets):
    out = []   # (date, days)
    if sets & 1:
        rh = datetime.date(*hebrew.to_gregorian(y + 3761, hebrew.TISHRI, 1))
        out += [(rh - datetime.timedelta(193), 2), (rh - datetime.timedelta(113), 2),
                (datetime.date(*hebrew.to_gregorian(y + 3760, hebrew.NISAN, 15)), 8),
                (rh, 2), (rh + datetime.timedelta(9), 1), (rh + datetime.timedelta(14), 2),
                (datetime.date(*hebrew.to_gregorian(y + 3761, hebrew.KISLEV, 25)), 8)]
    e = easter.easter(y)
    if sets & 2:
        out += [(datetime.date(y, 5, nth(y, 5, 9, MON) - 7), 1), (datetime.date(y, 7, 1), 1),
                (datetime.date(y, 12, 26), 1), (e + datetime.timedelta(1), 1)]
    if sets & 4:
        fixed = [(1, 1), (2, 14), (3, 17), (7, 4), (10, 31), (11, 11), (12, 25)]
        rules = [(1, 3, MON), (2, 3, MON), (4, 1, SUN), (4, 10, WED), (5, 2, SUN), (5, 9, MON),
                 (6, 3, SUN), (9, 1, MON), (10, 2, MON), (10, 9, SUN), (11, 4, THU)]
        out += [(datetime.date(y, m, d), 1) for m, d in fixed]
        out += [(datetime.date(y, m, nth(y, m, k, w)), 1) for m, k, w in rules]
        out += [(datetime.date(y, 11, nth(y, 11, 1, MON) + 1), 1)]
        out += [(e - datetime.timedelta(n), 1) for n in (0, 2, 46, 7)]
    return out

for y in range(1971, 2036):
    for m in range(1, 13):
        first = datetime.date(y, m, 1)
        w = (first.weekday() + 1) % 7   # 0 Sunday
        back = w + (7 if w < 2 else 0)
        cell0 = first - datetime.timedelta(back)
        for sets in (1, 2, 4, 7):
            bits = 0
            for year in {cell0.year, (cell0 + datetime.timedelta(41)).year}:
                for start, days in starts(year, sets):
                    i = (start - cell0).days
                    if 0 <= i < 42:
                        for b in range(i, min(i + days, 48)):
                            bits |= 1 << b
            print(y, m, sets, cell0.isoformat(), bits.to_bytes(6, 'little').hex())
)PY";

TEST(HolidaysEveryYear, TheGridsBitsEqualPythonsInEveryMonthOfTheRange)
{
    std::string output;
    // Needs python3 with the convertdate and dateutil modules. If the script fails, its output
    // becomes the message of the failed assertion.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", kHolidayScript}, &output), 0) << output;
    std::istringstream lines(output);
    int year = 0, month = 0, sets = 0, count = 0;
    std::string cell0, expected;
    // CalcDate0 needs no window, and a new grid starts its weeks on Sunday, as the script does.
    CDateWnd layout;
    while (lines >> year >> month >> sets >> cell0 >> expected) {
        ++count;
        const CDate first = layout.CalcDate0(CDate(year, month, 1));
        char iso[32];
        // Padded to match Python's isoformat. A difference in the first cell would shift all the
        // bits, so it is checked before them.
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", first.GetYear(), first.GetMonth(), first.GetDay());
        ASSERT_EQ(iso, cell0) << year << "-" << month;
        BYTE bits[6];
        // The sets are tried one by one and then all together, so a fault in one set is not hidden
        // by days that another set marks too.
        dategrid::ComputeHolidayBits(first, static_cast<BYTE>(sets), bits);
        ASSERT_EQ(Bits(bits), expected) << year << "-" << month << " sets " << sets;
    }
    // 65 years, 12 months and 4 choices of sets make 3120 lines. Without this check a script that
    // printed nothing would let the test pass.
    EXPECT_EQ(count, 65 * 12 * 4);
}

TEST(HolidaysEveryYear, December1990MarksChanukahChristmasBoxingDayAndNewYearOnly)
{
    BYTE bits[6];
    // 1 December 1990 is a Saturday, so six days stand before it.
    const CDate first(1990, 11, 25);
    dategrid::ComputeHolidayBits(first, 7, bits);
    std::vector<std::string> marked;
    // Cell i is bit i % 8 of byte i / 8: 25 December is cell 30, which is bit 6 of byte 3. Six
    // bytes hold 48 bits, and the last six belong to no cell, so the loop ends at 42.
    for (int i = 0; i < 42; ++i)
        if ((bits[i / 8] >> (i % 8)) & 1)
            marked.push_back(Text(first + i));
    const std::vector<std::string> expected = {"1990-12-12", "1990-12-13", "1990-12-14", "1990-12-15",
                                               "1990-12-16", "1990-12-17", "1990-12-18", "1990-12-19",
                                               "1990-12-25", "1990-12-26", "1991-1-1"};
    EXPECT_EQ(marked, expected);
}

TEST(HolidaysEveryYear, AHolidayBegunBeforeTheFirstCellIsNotMarkedOneRunningPastTheEndIsToTheLastByte)
{
    BYTE bits[6];
    // Passover 2024 ran from 23 to 30 April; the May grid begins on 28 April.
    dategrid::ComputeHolidayBits(CDate(2024, 4, 28), dategrid::HOLIDAYS_JEWISH, bits);
    // The first day lies five cells before the grid. The holiday is left out as a whole, although
    // its last days are on view.
    EXPECT_EQ(Bits(bits), "000000000000");
    // Chanukah 2010 began on 2 December, cell 39 of the November grid (24
    // October to 4 December): cells 39 to 41 and the unused bits after them.
    dategrid::ComputeHolidayBits(CDate(2010, 10, 24), dategrid::HOLIDAYS_JEWISH, bits);
    // Eight days from cell 39 are bits 39 to 46. Cell 39 is the top bit of byte 4, hence 80; the
    // other seven are the low bits of byte 5, hence 7f.
    EXPECT_EQ(Bits(bits), "00000000807f");
    // Outside the years the old tables held, the movable days still count:
    // Easter 1975 on 30 March, Good Friday on 28 March, in the March grid
    // that begins on 23 February.
    dategrid::ComputeHolidayBits(CDate(1975, 2, 23), dategrid::HOLIDAYS_US, bits);
    for (const CDate& day : {CDate(1975, 3, 30), CDate(1975, 3, 28)}) {
        // Easter is cell 35 and Good Friday cell 33, bits 3 and 1 of byte 4.
        const int cell = static_cast<int>(day - CDate(1975, 2, 23));
        EXPECT_TRUE((bits[cell / 8] >> (cell % 8)) & 1) << Text(day);
    }
}

TEST_F(DateGrid, MarksTheHolidaysOfTheShownMonthWhenItChanges)
{
    // Set before the window is made, so that the sets are known when the month changes and the
    // bits are worked out.
    m_grid.m_bHolidaySets = dategrid::HOLIDAYS_US;
    Make(700, 500);
    m_grid.SetDate(CDate(1990, 12, 5), false);
    BYTE bits[6];
    dategrid::ComputeHolidayBits(m_grid.GetFirstCell(), dategrid::HOLIDAYS_US, bits);
    EXPECT_EQ(Bits(m_grid.GetHolidayBits()), Bits(bits));
    // Without this, two empty results would count as equal.
    EXPECT_NE(Bits(bits), "000000000000");
}

// ---- The day header bar -----------------------------------------------------------------

class CDayParent : public CMainWindow {
public:
    CDayParent() : CMainWindow(600, 200) {}
    std::vector<UINT> m_ids;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Only the command id is kept, in the order of arrival.
        m_ids.push_back(LOWORD(wParam));
        return TRUE;
    }
};

TEST(DailyHeader, ShowsTheDateAndItsNeighboursAndHandsItsStepsToItsParent)
{
    CDayParent parent;
    CToolTipCtrl tip;
    tip.Create(&parent);
    CBlackDailyHeader bar;
    // The bar is given the hint window before it is created, and that window is declared first, so
    // it outlives the bar.
    bar.SetToolTip(&tip);
    ASSERT_TRUE(bar.Create(&parent, CRect(0, 0, 600, 30)));
    EXPECT_EQ(bar.GetWindowText(), "BlackDailyHeader");
    EXPECT_EQ(bar.GetDlgCtrlID(), 1u);
    bar.SetDate(CDate(2026, 3, 1));
    EXPECT_EQ(bar.GetDateButton().GetWindowText(), "Sunday, March 1, 2026");
    // The neighbours are whole dates worked out across the month's end: the day before Sunday 1
    // March 2026 is 28 February.
    EXPECT_EQ(tip.GetText(&bar.GetPrevButton()), "Saturday, February 28, 2026");
    EXPECT_EQ(tip.GetText(&bar.GetNextButton()), "Monday, March 2, 2026");
    EXPECT_EQ(bar.GetPrevButton().GetWindowText(), "Previous Day");
    bar.SendMessage(WM_COMMAND, 40028, 0);
    bar.SendMessage(WM_COMMAND, 40033, 0);
    // The bar hands on only the ids that it knows as steps. This one must not reach the parent, so
    // two ids are expected after three messages.
    bar.SendMessage(WM_COMMAND, 40040, 0);
    EXPECT_EQ(parent.m_ids, (std::vector<UINT>{40028, 40033}));
}

// As the desktop does: the move, then WM_SIZE.
void Resize(CWnd& window, int width, int height)
{
    // Moving changes the rectangle and the message sent after it does the layout, so a caller can
    // read the buttons' places straight away.
    window.MoveWindow(0, 0, width, height);
    window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

TEST(HeaderBars, ANarrowBarShowsOnlyTheArrowsAndGetsItsTextsBackWhenWidened)
{
    CDayParent parent;
    CBlackDailyHeader bar;
    ASSERT_TRUE(bar.Create(&parent, CRect(0, 0, 600, 30)));
    bar.SetDate(CDate(2026, 3, 1));
    EXPECT_FALSE(bar.IsCompact());
    Resize(bar, 120, 30);
    EXPECT_TRUE(bar.IsCompact());
    // The captions are taken off in the compact state, so the bar must know them in order to put
    // them back when it is widened.
    EXPECT_EQ(bar.GetPrevButton().GetWindowText(), "");
    EXPECT_EQ(bar.GetNextButton().GetWindowText(), "");
    CRect prev, next, date;
    bar.GetPrevButton().GetWindowRect(&prev);
    bar.GetNextButton().GetWindowRect(&next);
    bar.GetDateButton().GetWindowRect(&date);
    // The three buttons stand edge to edge and fill the 120 pixels, with no gap and no overlap.
    // Only differences and shared edges are compared, so screen coordinates serve here.
    EXPECT_EQ(prev.right, date.left);
    EXPECT_EQ(date.right, next.left);
    EXPECT_EQ(next.right - prev.left, 120);
    Resize(bar, 600, 30);
    EXPECT_FALSE(bar.IsCompact());
    EXPECT_EQ(bar.GetPrevButton().GetWindowText(), "Previous Day");
    EXPECT_EQ(bar.GetNextButton().GetWindowText(), "Next Day");
}

TEST(HeaderBars, ADailyBarWithoutAParentReportsAndGoesOn)
{
    testsupport::CExpectedAssertions provoked({"pParent != NULL"});   // on purpose
    CBlackDailyHeader bar;
    // Made with CreateEx as a popup, because the bar's own Create takes a parent.
    ASSERT_TRUE(bar.CreateEx(0, WS_POPUP, "BlackDailyHeader", CRect(0, 0, 300, 30), nullptr, 0));
    // The step has nobody to go to. It is reported as an assertion, and the message still returns
    // normally.
    EXPECT_NO_THROW(bar.SendMessage(WM_COMMAND, 40028, 0));
}

// ---- The picker's marks on a memory DC -------------------------------------------------------

bool MarkFifteenthAndTwentieth(CDate date, int, void* data)
{
    // The data pointer must lead to a living int. It counts how often the picker asks, which the
    // test compares with the number of cells.
    ++*static_cast<int*>(data);
    return date.GetMonth() == 5 && (date.GetDay() == 15 || date.GetDay() == 20);
}

class DatePickerMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the named colours back to their defaults, so the expected frame colour does not
        // depend on what ran before.
        ResetOurColors();
        // The same size as the bitmap, so a cell's client coordinates are also its pixel
        // coordinates in the picture.
        ASSERT_TRUE(m_picker.Create(0, CRect(0, 0, 700, 500), &m_parent, 5));
        m_picker.SetDate(CDate(2023, 5, 3), false);
        m_dc.CreateCompatibleDC(nullptr);
        ASSERT_TRUE(m_bitmap.CreateCompatibleBitmap(&m_dc, 700, 500));
        // Painting goes to the selected bitmap, so this has to come before any Paint or GetPixel.
        m_dc.SelectObject(&m_bitmap);
    }
    COLORREF At(int x, int y) { return GetPixel(m_dc.GetSafeHdc(), x, y); }
    CGridParent m_parent;
    CDatePickerWnd m_picker;
    CDC m_dc;
    CBitmap m_bitmap;
};

TEST_F(DatePickerMarks, AMarkingFunctionFramesExactlyTheMarkedCells)
{
    int asked = 0;
    m_picker.m_pfnIsMarked = MarkFifteenthAndTwentieth;
    m_picker.m_pMarkData = &asked;
    m_picker.Paint(&m_dc, CRect(0, 0, 700, 500));
    // One question for each of the 42 cells, days of the neighbouring months included.
    EXPECT_EQ(asked, 42);
    const COLORREF frame = GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND);
    for (int day = 1; day <= 31; ++day) {
        const CRect cell = m_picker.Map2Rect(CDate(2023, 5, day));
        const bool marked = day == 15 || day == 20;
        // The frame is the cell's outermost ring; the fill inside it stays.
        EXPECT_EQ(At(cell.left, cell.top + cell.Height() / 2) == frame, marked) << day;
        // Right and bottom of a rectangle lie just outside it, so the last pixel is one less. Left
        // edge, corner and bottom edge are tried for each day; two pixels in, the fill must be
        // free of the frame's colour.
        EXPECT_EQ(At(cell.right - 1, cell.bottom - 1) == frame, marked) << day;
        EXPECT_EQ(At(cell.left + cell.Width() / 2, cell.bottom - 1) == frame, marked) << day;
        EXPECT_NE(At(cell.left + 2, cell.bottom - 3), frame) << day;
    }
}

bool MarkFifteenthThrowOnTenth(CDate date, int, void*)
{
    // May's grid runs from 23 April to 3 June, so this happens for one cell in each paint.
    if (date.GetDay() == 10)
        throw std::runtime_error("no answer");
    return date.GetMonth() == 5 && date.GetDay() == 15;
}

TEST_F(DatePickerMarks, AMarkingFunctionThatThrowsLeavesTheCellUnmarkedAndIsTracedOnce)
{
    int traces = 0;
    // The sink is registered for as long as the token lives. It refers to the local counter, which
    // is declared first and so outlives it.
    logbook::CSinkToken sink([&traces](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Trace && line.text.find("marking function") != std::string::npos)
            ++traces;
    });
    m_picker.m_pfnIsMarked = MarkFifteenthThrowOnTenth;
    m_picker.Paint(&m_dc, CRect(0, 0, 700, 500));
    // The second paint meets the same exception again. If the trace were written at each failure,
    // the count would be two.
    m_picker.Paint(&m_dc, CRect(0, 0, 700, 500));
    const COLORREF frame = GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND);
    const CRect thrown = m_picker.Map2Rect(CDate(2023, 5, 10));
    const CRect marked = m_picker.Map2Rect(CDate(2023, 5, 15));
    EXPECT_NE(At(thrown.left, thrown.top + 10), frame);
    // The 15th is drawn after the 10th, so its frame shows that the exception did not end the
    // painting.
    EXPECT_EQ(At(marked.left, marked.top + 10), frame);
    EXPECT_EQ(traces, 1);
}

TEST_F(DatePickerMarks, WithoutOnePaintsInTheCalendarEntriesColours)
{
    // No marking function has been set, so the picker has nobody to ask and paints only the plain
    // grid's colours.
    m_picker.Paint(&m_dc, CRect(0, 0, 700, 500));
    const CRect selected = m_picker.Map2Rect(CDate(2023, 5, 3));
    // Not focused: the inactive highlight of the plain grid.
    EXPECT_EQ(At(selected.left + 2, selected.bottom - 3), GetSysColor(COLOR_INACTIVECAPTION));
    const CRect plain = m_picker.Map2Rect(CDate(2023, 5, 10));
    EXPECT_EQ(At(plain.left + 2, plain.bottom - 3), GetSysColor(COLOR_WINDOW));
    const CRect other = m_picker.Map2Rect(CDate(2023, 6, 2));
    // 2 June stands in the last row of May's grid and has the fill of another month.
    EXPECT_EQ(At(other.left + 2, other.bottom - 3), GetSysColor(COLOR_SCROLLBAR));
    // The weekday band in the button background of the calendar entries.
    EXPECT_EQ(At(3, m_picker.hhToolbar() + 2), GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
}

}  // namespace
