// The date grid on the Qt face, offscreen: what a grab shows of a month
// (the days before the first, right-aligned numbers, the selection's
// active and inactive colours, other months, holidays, inverted text,
// weekday names by width), the keys, the toolbar and the mouse by QTest,
// each notification's code and window arriving before the input returns,
// and the drops it takes. A screenshot goes to build/screenshots/.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/CalendarHeader.h"
#include "widgetkit/DateWnd.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/qtwait.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Tests compare dates through this text, so a failed check prints the dates themselves. Month and
// day are not padded, so expected literals must read 2023-5-3 and not 2023-05-03, and a null date
// compares as the word null.
std::string Text(const CDate& d)
{
    if (d.IsNull())
        return "null";
    return std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" + std::to_string(d.GetDay());
}

// QRgb keeps red in the higher byte and COLORREF keeps it in the lowest, so the channels are taken
// apart and put together again, and alpha is dropped. QRgb 0xFFC8BE5A becomes RGB(200, 190, 90),
// which is 0x005ABEC8.
COLORREF ToColor(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. RGB(240, 240, 240) lies 45 from white. The byte values are promoted to int before the
// subtraction, so a negative difference does not wrap.
int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The using lines make the two drop handlers callable from a test without a real drag. Both
// switches are read at each paint, so a test sets them before the picture it wants to look at.
class CTestGrid : public CDateWnd {
public:
    using CDateWnd::DndDrag;
    using CDateWnd::DndEnter;
    // A derived grid's diary places: the top-left quarter of each cell.
    bool m_bDiaryRects = false;
    // A text colour that contrasts badly with the window colour.
    bool m_bPaleText = false;

protected:
    COLORREF GetTextColor() override { return m_bPaleText ? RGB(240, 240, 240) : CDateWnd::GetTextColor(); }
    void DrawDate(CDC* dc, CDate date, const CRect& cell, std::vector<CRect>& diary, const CDayLine& line) override
    {
        // The base class draws first and the extra place is appended afterwards, so whatever the
        // base put into the list stays. The places come into being only by painting, and a test
        // that clicks on one has to paint beforehand. A cell of 100 by 80 gives a place of 50 by
        // 40.
        CDateWnd::DrawDate(dc, date, cell, diary, line);
        if (m_bDiaryRects)
            diary.push_back(CRect(cell.left, cell.top, cell.left + cell.Width() / 2, cell.top + cell.Height() / 2));
    }
};

class CGridParent : public CMainWindow {
public:
    // Wide enough for the grid, which ends at x 710, and for a second small window to the right of
    // it that can take the focus.
    CGridParent() : CMainWindow(760, 560) {}
    // One WM_COMMAND as it arrived, with the grid's date at that moment. The date shows whether
    // the grid had already changed when it told its parent; reading it after the input would not.
    struct Notice {
        WPARAM wParam;
        LPARAM lParam;
        std::string dateThen;
    };
    std::vector<Notice> m_notices;
    // Not owned. It is null until Make sets it, and until then a notice is kept with an empty
    // date.
    CTestGrid* m_pGrid = nullptr;

protected:
    // Runs inside the grid's own notification call, so the date is read before control returns to
    // the grid. TRUE marks the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_notices.push_back({wParam, lParam, m_pGrid ? Text(m_pGrid->GetDate()) : ""});
        return TRUE;
    }
};

class DateGridQt : public ::testing::Test {
protected:
    // Qt allows no widget before the application object exists, so this runs once ahead of the
    // suite's first fixture.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // The switches are set before Create, so that the window is built with them in place. Control
    // id 77 is the one that Codes expects in each notice. A failed ASSERT in here leaves only
    // Make, not the test that called it.
    void Make(bool enhanced = false, BYTE holidays = 0)
    {
        m_grid.IncludeEnhancements = enhanced;
        m_grid.m_bHolidaySets = holidays;
        m_parent.m_pGrid = &m_grid;
        ASSERT_TRUE(m_grid.Create(0, CRect(10, 10, 710, 510), &m_parent, 77));
        QWidget* main = uiqt::GetWidget(m_parent);
        main->show();
        // Showing a window takes effect through events, so the loop is run until Qt reports the
        // window visible, before focus or input is tried.
        ASSERT_TRUE(testsupport::RunQtUntil([main] { return main->isVisible(); }));
        m_widget = uiqt::GetWidget(m_grid);
        ASSERT_NE(m_widget, nullptr);
    }
    // Pending events are handled first, so that a resize, a focus change or a new palette has
    // reached the widget before it is rendered. The pixels are then read at the grid's client
    // coordinates.
    QImage Grab()
    {
        QApplication::processEvents();
        return m_widget->grab().toImage();
    }
    // A pixel of the cell's fill, away from its number.
    COLORREF Fill(const QImage& image, CDate date)
    {
        const CRect cell = m_grid.Map2Rect(date);
        // The numbers stand at the right, so three pixels in from the bottom left corner there is
        // only fill. For a cell from (100, 200) to (200, 280) the pixel read is (103, 277).
        return ToColor(image.pixel(cell.left + 3, cell.bottom - 3));
    }
    // The rectangle is asked for at each call, so the point follows the view: after the grid has
    // moved to another month the same date has another centre.
    CPoint Centre(CDate date)
    {
        const CRect cell = m_grid.Map2Rect(date);
        return CPoint(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2);
    }
    QPoint At(CDate date)
    {
        const CPoint p = Centre(date);
        return QPoint(p.x, p.y);
    }
    void Clear() { m_parent.m_notices.clear(); }
    // Unpacks notices sent in the usual control form, with the control id in the low word, the
    // code in the high word and the window handle in lParam. Id and handle are checked on the way.
    // The diary command comes in another form, so tests that expect it read m_notices directly.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const auto& n : m_parent.m_notices) {
            EXPECT_EQ(LOWORD(n.wParam), 77u);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(m_grid.GetSafeHwnd()));
            codes.push_back(HIWORD(n.wParam));
        }
        return codes;
    }

    // Members are built in this order and destroyed in reverse: the grid goes before its parent,
    // and the face outlives both windows.
    uiqt::CQtFace m_face;
    CGridParent m_parent;
    CTestGrid m_grid;
    QWidget* m_widget = nullptr;
};

// ---- What a month looks like ---------------------------------------------------------

TEST_F(DateGridQt, MonthGridsShowTheDaysBeforeTheFirstForEveryFirstDayAndEveryWeekday)
{
    Make();
    const COLORREF phantom = GetSysColor(COLOR_SCROLLBAR);
    // The test counts cells by their fill, so it would prove nothing if days of other months
    // looked like days of the shown one.
    ASSERT_NE(phantom, GetSysColor(COLOR_WINDOW));
    // 2023's months begin on every weekday.
    const int months[] = {1, 5, 8, 3, 6, 9, 4};
    for (int firstDay = 0; firstDay < 7; ++firstDay) {
        m_grid.SetFirstDayOfWeek(firstDay);
        for (int month : months) {
            // Another month first, so that the first cell is worked out anew.
            m_grid.SetDate(CDate(2022, 7, 15), false);
            m_grid.SetDate(CDate(2023, month, 15), false);
            const CDate first(2023, month, 1);
            const int w = first.GetDayOfWeek() - 1;
            // With w counted from 0 for Sunday, the first stands w - firstDay cells in, and a week
            // is added when that is below two. Sunday first, Monday 1 May 2023: 1 is below 2, so 1
            // + 7 = 8 days. Tuesday 1 August 2023: 2 days. Monday first, Sunday 1 January 2023: 0
            // - 1 + 7 = 6. The result lies between 1 and 8.
            const int expected = w - firstDay + (w < firstDay + 2 ? 7 : 0);
            // The arithmetic is settled before the picture is looked at, so a later failure in
            // this round points to the painting.
            ASSERT_EQ(first - m_grid.GetFirstCell(), expected) << firstDay << " " << month;
            const QImage image = Grab();
            // Walks from the first cell until the fill changes, which should happen at the first
            // of the month. The selected 15th lies two weeks further on and cannot end the count
            // early, and the limit of 14 ends the walk if the fill does not change.
            int before = 0;
            for (CDate d = m_grid.GetFirstCell(); Fill(image, d) == phantom && before < 14; ++d)
                ++before;
            EXPECT_EQ(before, expected) << "first day " << firstDay << ", month " << month;
            EXPECT_EQ(Fill(image, first), GetSysColor(COLOR_WINDOW));
        }
    }
}

// An inactive highlight of its own, so that the two selections differ.
class CScopedInactivePalette {
public:
    // The application's palette is copied before it is changed, so the destructor can put it back
    // for later tests in the same process. The events are run so that the change is delivered
    // before any window is made.
    CScopedInactivePalette() : m_saved(QApplication::palette())
    {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 190, 90));
        QApplication::setPalette(palette);
        QApplication::processEvents();
    }
    ~CScopedInactivePalette() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_F(DateGridQt, AGrabShowsNumbersSelectionOtherMonthsAndHolidaysInTheirColours)
{
    CScopedInactivePalette palette;
    // If both colours were equal, the check after the focus has gone would pass even with a
    // selection that did not change.
    ASSERT_NE(GetSysColor(COLOR_INACTIVECAPTION), GetSysColor(COLOR_HIGHLIGHT));
    Make(false, dategrid::HOLIDAYS_US);
    m_grid.SetDate(CDate(2023, 12, 13), false);
    m_grid.SetFocus();
    QApplication::processEvents();
    QImage image = Grab();
    EXPECT_TRUE(m_grid.HaveFocus());
    EXPECT_EQ(Fill(image, CDate(2023, 12, 13)), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Fill(image, CDate(2023, 12, 14)), GetSysColor(COLOR_WINDOW));
    // December 2023 begins on a Friday, so its grid runs from 26 November to 6 January. 30
    // November is cell 4 and 2 January is cell 37, which puts one day of each neighbouring month
    // on view.
    EXPECT_EQ(Fill(image, CDate(2024, 1, 2)), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(Fill(image, CDate(2023, 11, 30)), GetSysColor(COLOR_SCROLLBAR));
    // Numbers stand at the right of their cells; the holiday's in its colour.
    auto ink = [&](CDate date, COLORREF color, int tolerance, int& left, int& right) {
        const CRect cell = m_grid.Map2Rect(date);
        // The start values describe an empty span, so a cell without matching pixels is reported
        // as false. A cell from 100 to 200 starts with left 200 and right 99; a single match at
        // 180 makes both 180.
        left = cell.right;
        right = cell.left - 1;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (Distance(ToColor(image.pixel(x, y)), color) <= tolerance) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right >= left;
    };
    int left = 0, right = 0;
    const CRect cell = m_grid.Map2Rect(CDate(2023, 12, 14));
    // The edges of letters are blended with the fill, so a tolerance is needed. The ink must end
    // within six pixels of the right edge and begin beyond the middle of the cell.
    ASSERT_TRUE(ink(CDate(2023, 12, 14), GetSysColor(COLOR_WINDOWTEXT), 60, left, right));
    EXPECT_GE(right, cell.right - 6);
    EXPECT_GT(left, cell.left + cell.Width() / 2);
    // 25 December is not selected, so highlight colour in its cell can only be its number. The
    // 26th, which is no holiday of the US set, must have none.
    ASSERT_TRUE(ink(CDate(2023, 12, 25), GetSysColor(COLOR_HIGHLIGHT), 40, left, right));
    EXPECT_FALSE(ink(CDate(2023, 12, 26), GetSysColor(COLOR_HIGHLIGHT), 40, left, right));
    // The focus goes: the selection turns to the inactive colours.
    CWnd other;
    // Stands beyond the grid's right edge, so it can take the focus without covering a cell that
    // is read afterwards.
    other.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(720, 10, 750, 40), &m_parent, 9);
    other.SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(m_grid.HaveFocus());
    image = Grab();
    EXPECT_EQ(Fill(image, CDate(2023, 12, 13)), GetSysColor(COLOR_INACTIVECAPTION));
    // The directory is made if it is not there yet; mkpath also succeeds when it exists, so
    // repeated runs are fine.
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(QBX_SCREENSHOT_DIR "/dategrid_month.png")));
}

TEST_F(DateGridQt, BadlyContrastingTextIsInverted)
{
    // Set before Make, so that the first paint already uses the pale text.
    m_grid.m_bPaleText = true;
    Make();
    m_grid.SetDate(CDate(2023, 5, 3), false);
    const QImage image = Grab();
    // Pale text on the window colour comes out dark; on the other months'
    // darker fill it contrasts and stays pale.
    auto dark = [&](CDate date) {
        // The pale text has a grey value of 240, so a pixel below 100 can only come from text that
        // was turned dark, or from something else dark in the cell. The count of zero for 1 June
        // shows that no dark border adds to it.
        const CRect cell = m_grid.Map2Rect(date);
        int count = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ++count;
        return count;
    };
    // 10 May is an ordinary day on the window colour. 1 June is cell 39 of the same grid, which
    // begins on 23 April, and has the darker fill.
    EXPECT_GT(dark(CDate(2023, 5, 10)), 5);
    EXPECT_EQ(dark(CDate(2023, 6, 1)), 0);
}

TEST_F(DateGridQt, WeekdayNamesAreLongInWideCellsAndOneLetterInNarrowOnes)
{
    Make();
    m_grid.SetDate(CDate(2023, 5, 3), false);
    auto inkWidth = [&] {
        const QImage image = Grab();
        // The colour of the band itself, taken just under the toolbar in the corner of the first
        // column. In the compact layout no month bar lies between the toolbar and the band.
        const COLORREF band = ToColor(image.pixel(m_grid.GetGridLeft() + 3, m_grid.hhToolbar() + 3));
        const int top = m_grid.hhDOWTextTop();
        // Impossible limits stand for no ink: if nothing is found, the width comes out as -1 -
        // 10000 + 1 = -10000, and the check for more than zero fails.
        int left = 10000, right = -1;
        // Only the first column is searched, without two pixels at either side, so the cell's
        // edges do not count as ink. A 10 pixel cell leaves the six columns 2 to 7.
        for (int y = top; y < m_grid.hhTotal() - 1; ++y)
            for (int x = m_grid.GetGridLeft() + 2; x < m_grid.GetGridLeft() + m_grid.GetCellWidth() - 2; ++x)
                if (Distance(ToColor(image.pixel(x, y)), band) > 120) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    const int wide = inkWidth();
    // As the user or a layout resizes it.
    m_widget->resize(70, 500);
    QApplication::processEvents();
    // 70 pixels over seven columns give 10 each. The assertion makes sure that the grid took up
    // the new size before the narrow name is measured.
    ASSERT_EQ(m_grid.GetCellWidth(), 10);
    const int narrow = inkWidth();
    EXPECT_GT(wide, 14);
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, 10);
}

// ---- Keys --------------------------------------------------------------------------------

struct KeyRow {
    // Becomes the end of the test's name, so it must be unique and made only of characters that
    // gtest accepts, without spaces.
    const char* name;
    CDate start;
    Qt::Key key;
    bool control;
    CDate expected;   // null: unchanged
};

// Each row runs as a test of its own on a fresh grid and parent.
class DateGridKeys : public DateGridQt, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(DateGridKeys, MoveTheSelectionWithinTheRangeAndTellTheParentAtOnce)
{
    const KeyRow& row = GetParam();
    Make();
    m_grid.SetDate(row.start, false);
    Clear();
    // keyClick delivers press and release before it returns. No events are run between it and the
    // checks, so a notification that was merely posted would be missed and the test would fail.
    QTest::keyClick(m_widget, row.key, row.control ? Qt::ControlModifier : Qt::NoModifier);
    const CDate expected = row.expected.IsNull() ? row.start : row.expected;
    EXPECT_EQ(Text(m_grid.GetDate()), Text(expected));
    if (row.expected.IsNull()) {
        EXPECT_TRUE(m_parent.m_notices.empty());
    } else {
        // A change is told exactly once, and a key that changes nothing is not told at all.
        ASSERT_EQ(Codes(), std::vector<UINT>{dategrid::DWN_DATECHANGED});
        EXPECT_EQ(m_parent.m_notices[0].dateThen, Text(expected));
        // The view followed.
        EXPECT_EQ(Text(m_grid.GetFirstCell()), Text(m_grid.CalcDate0(expected)));
    }
}

// The range runs from 1 January 1971 to 31 December 2035, and a step that would leave it is
// refused, not shortened. Up from 7 January 1971 would reach 31 December 1970, so the date stays;
// from 8 January it reaches the 1st. With Control the step is a month or a year and the day is
// cut: 31 March 2023 goes to 28 February, 29 February 2024 to 28 February 2023.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateGridKeys,
    ::testing::Values(KeyRow{"RightToTheLastDay", {2035, 12, 30}, Qt::Key_Right, false, {2035, 12, 31}},
                      KeyRow{"RightOnTheLastDay", {2035, 12, 31}, Qt::Key_Right, false, {}},
                      KeyRow{"DownToTheLastDay", {2035, 12, 24}, Qt::Key_Down, false, {2035, 12, 31}},
                      KeyRow{"DownPastTheLastDay", {2035, 12, 25}, Qt::Key_Down, false, {}},
                      KeyRow{"LeftOnTheFirstDay", {1971, 1, 1}, Qt::Key_Left, false, {}},
                      KeyRow{"UpPastTheFirstDay", {1971, 1, 7}, Qt::Key_Up, false, {}},
                      KeyRow{"UpToTheFirstDay", {1971, 1, 8}, Qt::Key_Up, false, {1971, 1, 1}},
                      KeyRow{"LeftAcrossTheMonthEnd", {2023, 3, 1}, Qt::Key_Left, false, {2023, 2, 28}},
                      KeyRow{"RightAcrossTheYearEnd", {2023, 12, 31}, Qt::Key_Right, false, {2024, 1, 1}},
                      KeyRow{"ControlLeftToTheEndOfFebruary", {2023, 3, 31}, Qt::Key_Left, true, {2023, 2, 28}},
                      KeyRow{"ControlRightToTheLeapDay", {2024, 1, 31}, Qt::Key_Right, true, {2024, 2, 29}},
                      KeyRow{"ControlUpFromTheLeapDay", {2024, 2, 29}, Qt::Key_Up, true, {2023, 2, 28}},
                      KeyRow{"ControlDownInTheLastYear", {2035, 5, 5}, Qt::Key_Down, true, {}},
                      KeyRow{"ControlLeftInTheFirstMonth", {1971, 1, 20}, Qt::Key_Left, true, {}},
                      KeyRow{"OtherKeysChangeNothing", {2023, 5, 5}, Qt::Key_A, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DateGridQt, HomeSelectsTodayAndPageUpTogglesTheWeeklyView)
{
    Make(true);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    QTest::keyClick(m_widget, Qt::Key_Home);
    EXPECT_EQ(Text(m_grid.GetDate()), Text(Today()));
    // Home moved the selection to today, so the known date is set again before the week row is
    // checked.
    m_grid.SetDate(CDate(2023, 5, 17), false);
    QTest::keyClick(m_widget, Qt::Key_PageUp);
    EXPECT_TRUE(m_grid.InWeeklyView());
    // The grid begins on 23 April and 17 May is 24 days later, so 24 / 7 gives row 3. That row
    // starts on 14 May, which the weekly view shows in its first cell.
    EXPECT_EQ(m_grid.GetWeekRow(), 3);
    EXPECT_EQ(Text(m_grid.Map2Date(CPoint(5, m_grid.hhTotal() + 2))), "2023-5-14");
    QTest::keyClick(m_widget, Qt::Key_PageUp);
    EXPECT_FALSE(m_grid.InWeeklyView());
}

TEST_F(DateGridQt, PageUpInTheCompactLayoutIsReportedAndChangesNothing)
{
    // Must exist before the key is pressed, because it announces the assertion that the key
    // provokes.
    testsupport::CExpectedAssertions provoked({"IncludeEnhancements"});   // on purpose
    Make(false);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    QTest::keyClick(m_widget, Qt::Key_PageUp);
    EXPECT_FALSE(m_grid.InWeeklyView());
    // The grid still answers.
    QTest::keyClick(m_widget, Qt::Key_Right);
    EXPECT_EQ(Text(m_grid.GetDate()), "2023-5-18");
}

// ---- The toolbar ----------------------------------------------------------------------------

class DateGridToolbar : public DateGridQt {
protected:
    // Works on the button's own widget, so its hover and press handling run as well. Qt's events
    // and the posted window messages are both run after each step, because a command may travel
    // through either. The capture is released at the end so that the next click is not drawn to
    // this button.
    void Click(UINT id)
    {
        CWnd* button = m_grid.GetToolBar().GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        QWidget* widget = uiqt::GetWidget(*button);
        ASSERT_NE(widget, nullptr) << id;
        // The pointer comes over the button before it presses, as a hand's does.
        QTest::mouseMove(widget, QPoint(3, 3));
        QApplication::processEvents();
        wintypes::PumpMessages();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QApplication::processEvents();
        wintypes::PumpMessages();
        ReleaseCapture();
    }
};

TEST_F(DateGridToolbar, MonthAndYearButtonsStepTheSelection)
{
    Make();
    struct Row {
        UINT id;
        CDate start;
        CDate expected;
        int notices;
    };
    // The day is cut to the month reached: 31 January 2023 and one month give 28 February, 29
    // February 2012 and one year give 28 February 2013. After December 2035 there is no month to
    // go to, so neither the date nor the parent's list changes.
    const Row rows[] = {
        {dategrid::ID_INC_MONTH, {2023, 1, 31}, {2023, 2, 28}, 1},
        {dategrid::ID_DEC_MONTH, {2023, 3, 31}, {2023, 2, 28}, 1},
        {dategrid::ID_INC_MONTH, {2035, 12, 10}, {2035, 12, 10}, 0},
        // Back from January 1971 the date stays, and still the parent hears.
        {dategrid::ID_DEC_MONTH, {1971, 1, 15}, {1971, 1, 15}, 1},
        {dategrid::ID_INC_YEAR, {2012, 2, 29}, {2013, 2, 28}, 1},
        {dategrid::ID_DEC_YEAR, {2000, 6, 15}, {1999, 6, 15}, 1},
    };
    for (const Row& row : rows) {
        m_grid.SetDate(row.start, false);
        Clear();
        Click(row.id);
        EXPECT_EQ(Text(m_grid.GetDate()), Text(row.expected)) << row.id;
        EXPECT_EQ(static_cast<int>(m_parent.m_notices.size()), row.notices) << row.id;
    }
    // With continuous update the previous month is told twice.
    m_grid.SetContinuousUpdate(true);
    m_grid.SetDate(CDate(2023, 3, 31), false);
    Clear();
    Click(dategrid::ID_DEC_MONTH);
    EXPECT_EQ(Codes(), (std::vector<UINT>{dategrid::DWN_DATECHANGED, dategrid::DWN_DATECHANGED}));
}

TEST_F(DateGridToolbar, TheChoosersPickMonthAndYearWithTheDayCut)
{
    Make();
    m_grid.SetDate(CDate(2024, 1, 31), false);
    // qobject_cast yields null for any other kind of widget, so the assertions below also prove
    // that the choosers are real combo boxes.
    auto* months = qobject_cast<QComboBox*>(uiqt::GetWidget(m_grid.GetMonthChooser()));
    auto* years = qobject_cast<QComboBox*>(uiqt::GetWidget(m_grid.GetYearChooser()));
    ASSERT_NE(months, nullptr);
    ASSERT_NE(years, nullptr);
    Clear();
    // Down picks the next entry, from January to February. The 31st is cut to the 29th because
    // 2024 is a leap year; the later step to 2025 cuts it to the 28th.
    QTest::keyClick(months, Qt::Key_Down);
    QApplication::processEvents();
    wintypes::PumpMessages();
    EXPECT_EQ(Text(m_grid.GetDate()), "2024-2-29");
    EXPECT_EQ(Codes(), std::vector<UINT>{dategrid::DWN_DATECHANGED});
    QTest::keyClick(years, Qt::Key_Down);
    QApplication::processEvents();
    wintypes::PumpMessages();
    EXPECT_EQ(Text(m_grid.GetDate()), "2025-2-28");
    EXPECT_EQ(years->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(months->currentText(), QStringLiteral("Feb"));
}

TEST_F(DateGridToolbar, DiaryAndSplitModeButtons)
{
    Make(true);
    m_grid.SetDate(CDate(2023, 5, 17), false);
    Clear();
    Click(dategrid::ID_DIARY);
    ASSERT_EQ(m_parent.m_notices.size(), 1u);
    // This notice carries the bare command with a zero lParam, not a control id and a code, so
    // Codes would reject it.
    EXPECT_EQ(m_parent.m_notices[0].wParam, static_cast<WPARAM>(dategrid::ID_OPEN_DIARY));
    EXPECT_EQ(m_parent.m_notices[0].lParam, 0);
    Clear();
    ASSERT_TRUE(m_grid.InSplitMode());
    Click(dategrid::ID_SPLIT_MODE);
    EXPECT_FALSE(m_grid.InSplitMode());
    EXPECT_FALSE(m_grid.GetSplitModeButton().GetAlwaysPressed());
    Click(dategrid::ID_SPLIT_MODE);
    EXPECT_TRUE(m_grid.InSplitMode());
    EXPECT_TRUE(m_grid.GetSplitModeButton().GetAlwaysPressed());
    // Split mode is a matter of the grid's own view: both switches leave the parent's list empty.
    EXPECT_TRUE(m_parent.m_notices.empty());
    EXPECT_EQ(m_grid.GetWeekCaption().GetWindowText(), "Week " + std::to_string(m_grid.GetWeekNumber()));
}

// ---- The mouse ---------------------------------------------------------------------------------

TEST_F(DateGridQt, APressNotifiesAtOnceAndAgainAtTheRelease)
{
    Make();
    m_grid.SetDate(CDate(2023, 5, 3), false);
    Clear();
    QTest::mousePress(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 5, 10)));
    // Checked while the button is still down. The release that follows adds a second notice
    // although the date is the same.
    EXPECT_EQ(Codes(), std::vector<UINT>{dategrid::DWN_DATECHANGED});
    EXPECT_EQ(m_parent.m_notices[0].dateThen, "2023-5-10");
    QTest::mouseRelease(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 5, 10)));
    EXPECT_EQ(Codes(), (std::vector<UINT>{dategrid::DWN_DATECHANGED, dategrid::DWN_DATECHANGED}));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(DateGridQt, WithContinuousUpdateADragNotifiesEveryNewDate)
{
    Make();
    m_grid.SetContinuousUpdate(true);
    m_grid.SetDate(CDate(2023, 5, 3), false);
    Clear();
    QTest::mousePress(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 5, 10)));
    QTest::mouseMove(m_widget, At(CDate(2023, 5, 11)));
    // Three pixels further on, still within 11 May, so this move must not add a notice. The three
    // that count are the press on the 10th and the first arrival on the 11th and the 12th; the
    // release adds none here.
    QTest::mouseMove(m_widget, At(CDate(2023, 5, 11)) + QPoint(3, 0));
    QTest::mouseMove(m_widget, At(CDate(2023, 5, 12)));
    QTest::mouseRelease(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 5, 12)));
    EXPECT_EQ(Codes(), std::vector<UINT>(3, dategrid::DWN_DATECHANGED));
    EXPECT_EQ(Text(m_grid.GetDate()), "2023-5-12");
}

TEST_F(DateGridQt, ADragOntoTheNextMonthKeepsTheViewUntilTheRelease)
{
    Make();
    m_grid.SetDate(CDate(2023, 5, 3), false);
    const CDate first = m_grid.GetFirstCell();
    QTest::mousePress(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 5, 31)));
    QTest::mouseMove(m_widget, At(CDate(2023, 6, 2)));
    EXPECT_EQ(Text(m_grid.GetDate()), "2023-6-2");
    // If the view changed during the drag, the cells would shift under the pointer and the next
    // move would mean another date.
    EXPECT_EQ(Text(m_grid.GetFirstCell()), Text(first));
    // The point is worked out before the release is sent, so it still comes from May's layout.
    // Only afterwards does the grid start at June's first cell, 28 May.
    QTest::mouseRelease(m_widget, Qt::LeftButton, Qt::NoModifier, At(CDate(2023, 6, 2)));
    EXPECT_EQ(Text(m_grid.GetFirstCell()), Text(m_grid.CalcDate0(CDate(2023, 6, 1))));
}

TEST_F(DateGridQt, ADoubleClickInADiaryPlaceOpensTheDiaryElsewhereItIsTold)
{
    m_grid.m_bDiaryRects = true;
    Make();
    m_grid.SetDate(CDate(2023, 5, 3), false);
    // Painting fills the list of diary places; without it the double click would find none.
    Grab();
    const CRect cell = m_grid.Map2Rect(CDate(2023, 5, 10));
    // Counts by the whole wParam, because a double click can also bring notices of a changed date,
    // which do not matter here.
    auto told = [&](WPARAM wParam) {
        return std::count_if(m_parent.m_notices.begin(), m_parent.m_notices.end(),
                             [wParam](const CGridParent::Notice& n) { return n.wParam == wParam; });
    };
    const WPARAM doubleClick = MAKEWPARAM(77, dategrid::DWN_DBLCLK);
    Clear();
    QTest::mouseDClick(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(cell.left + 4, cell.top + 4));
    EXPECT_EQ(told(dategrid::ID_OPEN_DIARY), 1);
    EXPECT_EQ(told(doubleClick), 0);
    Clear();
    QTest::mouseDClick(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 4, cell.bottom - 4));
    EXPECT_EQ(told(dategrid::ID_OPEN_DIARY), 0);
    EXPECT_EQ(told(doubleClick), 1);
    ReleaseCapture();
}

TEST_F(DateGridQt, DropsAreCopiesOverTheGridAndNoneElsewhere)
{
    Make();
    // Entering is answered with a copy even at (5, 5), which is over the toolbar. While dragging,
    // the point decides: hhTotal() is the first line of the cells, and one pixel above it the
    // answer is none.
    EXPECT_EQ(m_grid.DndEnter(nullptr, CPoint(5, 5)), DROPEFFECT_COPY);
    EXPECT_EQ(m_grid.DndDrag(nullptr, CPoint(100, m_grid.hhTotal() + 5)), DROPEFFECT_COPY);
    EXPECT_EQ(m_grid.DndDrag(nullptr, CPoint(100, 3)), DROPEFFECT_NONE);
    EXPECT_EQ(m_grid.DndDrag(nullptr, CPoint(100, m_grid.hhTotal() - 1)), DROPEFFECT_NONE);
}

}  // namespace
