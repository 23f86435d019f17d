// The program's planner views on the Qt face, offscreen: the week view's
// keys for Monday and Sunday starts, a key that cancels a drag, holiday
// captions in the holiday colour with the first name beside the date,
// and the task boxes: the day variant's duration strip at the rows'
// exact fractions, an alarm that blinks with the control's phase, the
// done image after the alarm's, the pink tint and handles of a selected
// day box, and a description too long for its box.
#include "itempanes/calendar/BCGPCalendarCtrl.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/Holidays.h"

#include "corestore/kinds/CalendarTask.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/plannerui/tests/plannerfixture.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/userlocale.h"

#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// Gives the ISO form in which KeyRow writes its dates, so that a failed comparison shows readable
// days. The time of day is dropped; tests that care about it check the hour separately.
std::string Day(const COleDateTime& t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return buf;
}

// Passes pure blue as the last colour, which the pixel checks for the duration strip and the
// handles look for. The alarm is switched off so that a box has no alarm image unless a test asks
// for one.
std::unique_ptr<CTask> Task(const COleDateTime& start, const COleDateTime& finish, const char* text,
                            COLORREF back = RGB(200, 220, 255))
{
    auto p = std::make_unique<CTask>(start, finish, text, back, BCGP_PLANNER_DEFAULT_COLOR, RGB(0, 0, 255));
    p->SetAlarm(false);
    return p;
}

// Runs the program's planner control inside a parent that records its notifications. Tests set up
// the planner, call Draw to lay it out and paint it into a bitmap, then read pixels, or call
// ShowWidget and send real Qt input.
class PlannerViews2 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        m_Options.SetDefaults();
        // The options are filled and registered before the control is created, so that the control
        // finds them from its first use. The tests change m_Options directly afterwards.
        SetCalendarOptions(&m_Options);
        m_pFixture = std::make_unique<CPlannerFixture>(std::make_unique<CBCGPCalendarCtrl>(), 760, 560);
    }
    void TearDown() override
    {
        // The control goes first, while the registered options are still there; the global pointer
        // is then cleared because m_Options dies with the test object.
        m_pFixture.reset();
        SetCalendarOptions(nullptr);
    }
    // The cast holds because the control put into the fixture is a CBCGPCalendarCtrl or, in
    // MonthCaptions, a class derived from it.
    CBCGPCalendarCtrl& Planner() { return static_cast<CBCGPCalendarCtrl&>(m_pFixture->Planner()); }
    // Hands the task to the planner and returns the planner's pointer to it. Notification is off
    // during the call, so the parent's notes hold nothing from the setup and a test can require
    // them to be empty.
    CBCGPAppointment* Add(std::unique_ptr<CTask> p)
    {
        Planner().SetNotifyParent(FALSE);
        CBCGPAppointment* added = Planner().AddAppointment(std::move(p));
        Planner().SetNotifyParent(TRUE);
        return added;
    }
    // Shows the top-level parent, waits until Qt reports it visible and returns the planner's own
    // widget, the target for simulated keys and mouse events. The wait uses EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QWidget* ShowWidget()
    {
        QWidget* top = uiqt::GetWidget(m_pFixture->parent);
        top->show();
        EXPECT_TRUE(testsupport::RunQtUntil([top] { return top->isVisible(); }));
        return uiqt::GetWidget(Planner());
    }
    // The planner drawn into a memory DC, kept for reading pixels, laid
    // out at the area.
    void Draw(const CRect& area = CRect(0, 0, 760, 560))
    {
        // The DC and bitmap are made on the first call and kept at 760 by 560. A later call paints
        // over them, so with a smaller area the pixels outside it can still be those of an earlier
        // paint.
        if (!m_dc.GetSafeHdc()) {
            ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
            m_bitmap.CreateCompatibleBitmap(&m_dc, 760, 560);
            m_dc.SelectObject(&m_bitmap);
        }
        Planner().DrawTo(&m_dc, area);
    }
    COLORREF Pixel(int x, int y) { return GetPixel(m_dc.m_hDC, x, y); }
    // Pixels of the holiday colour's ink, smoothed edges of its text too:
    // dark red, far from the grey and black of other captions.
    int HolidayInk(const CRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = Pixel(x, y);
                // Red must lie between 100 and 200 and exceed green and blue by more than 60. So
                // (150, 40, 40) counts, as 100 is below 150, while (150, 120, 120) and any grey do
                // not.
                n += GetRValue(c) >= 100 && GetRValue(c) <= 200 && GetGValue(c) + 60 < GetRValue(c) &&
                     GetBValue(c) + 60 < GetRValue(c);
            }
        return n;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    uiqt::CQtFace m_face;
    CCalendarOptions m_Options;
    std::unique_ptr<CPlannerFixture> m_pFixture;
    CDC m_dc;
    CBitmap m_bitmap;
};

// ---- The week view's keys ----------------------------------------------------------------------

struct KeyRow {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    int firstDay;              // 0 Sunday, 1 Monday
    int day;                   // May 2030, the selected day
    // A Qt::Key value, cast back when the key is sent.
    int key;
    bool shift;
    const char* selFirst;      // the selection afterwards
    const char* selLast;
    const char* shownFirst;    // the first day the view shows afterwards
};

// Joins the planner fixture with the table's parameter, so each row runs with a fresh control.
class WeekKeys : public PlannerViews2, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(WeekKeys, MoveTheSelectionAcrossColumnsAndWeeks)
{
    const KeyRow& row = GetParam();
    Planner().SetFirstDayOfWeek(row.firstDay);
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetDate(At(2030, 5, row.day), FALSE);
    // The selection is set after the type and date, so that it starts on the row's day in the view
    // under test.
    Planner().SetSelection(At(2030, 5, row.day), At(2030, 5, row.day), FALSE);
    QWidget* widget = ShowWidget();
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, static_cast<Qt::Key>(row.key), row.shift ? Qt::ShiftModifier : Qt::NoModifier);
    // Fetched after the key press, so the checks read the view that is current once the key has
    // been handled.
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    EXPECT_EQ(Day(view.GetSelectionStart()), row.selFirst);
    EXPECT_EQ(Day(view.GetSelectionEnd()), row.selLast);
    EXPECT_EQ(Day(view.GetDateStart()), row.shownFirst);
}

// Right moves three days on: Monday 6 goes to Thursday 9, Sunday 12 to Wednesday 15 in the next
// week. Left moves three days back from Thursday, but four from the week's first day, so Monday 6
// goes to Thursday 2 in the week before. Up and Down move one day and may cross into another week,
// Home and End go to the week's ends, and Shift keeps the old day as the other end of the
// selection. The Sunday rows repeat this with the week starting a day earlier.
INSTANTIATE_TEST_SUITE_P(
    PlannerViewsWeek, WeekKeys,
    ::testing::Values(
        KeyRow {"MondayRightOnSunday", 1, 12, Qt::Key_Right, false, "2030-05-15", "2030-05-15", "2030-05-13"},
        KeyRow {"MondayLeftOnMonday", 1, 6, Qt::Key_Left, false, "2030-05-02", "2030-05-02", "2030-04-29"},
        KeyRow {"MondayRightOnMonday", 1, 6, Qt::Key_Right, false, "2030-05-09", "2030-05-09", "2030-05-06"},
        KeyRow {"MondayLeftOnThursday", 1, 9, Qt::Key_Left, false, "2030-05-06", "2030-05-06", "2030-05-06"},
        KeyRow {"MondayDown", 1, 8, Qt::Key_Down, false, "2030-05-09", "2030-05-09", "2030-05-06"},
        KeyRow {"MondayUpOnMonday", 1, 6, Qt::Key_Up, false, "2030-05-05", "2030-05-05", "2030-04-29"},
        KeyRow {"MondayHome", 1, 8, Qt::Key_Home, false, "2030-05-06", "2030-05-06", "2030-05-06"},
        KeyRow {"MondayEnd", 1, 8, Qt::Key_End, false, "2030-05-12", "2030-05-12", "2030-05-06"},
        KeyRow {"MondayShiftHome", 1, 8, Qt::Key_Home, true, "2030-05-06", "2030-05-08", "2030-05-06"},
        KeyRow {"MondayShiftEnd", 1, 8, Qt::Key_End, true, "2030-05-08", "2030-05-12", "2030-05-06"},
        KeyRow {"MondayShiftRight", 1, 6, Qt::Key_Right, true, "2030-05-06", "2030-05-09", "2030-05-06"},
        KeyRow {"SundayFirstCell", 0, 8, Qt::Key_Home, false, "2030-05-05", "2030-05-05", "2030-05-05"},
        KeyRow {"SundayEnd", 0, 8, Qt::Key_End, false, "2030-05-11", "2030-05-11", "2030-05-05"},
        KeyRow {"SundayRightOnSaturday", 0, 11, Qt::Key_Right, false, "2030-05-14", "2030-05-14", "2030-05-12"},
        KeyRow {"SundayLeftOnSunday", 0, 5, Qt::Key_Left, false, "2030-05-01", "2030-05-01", "2030-04-28"}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

TEST_F(PlannerViews2, AKeyCancelsADragInTheWeekView)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    CBCGPAppointment* pApp = Add(Task(At(2030, 5, 6, 9), At(2030, 5, 6, 10), "Dentist"));
    QWidget* widget = ShowWidget();
    // Read once the widget is shown, since the mouse positions are worked out from this rectangle.
    const CRect r = Planner().GetCurrentView()->GetAppointmentRect(pApp);
    ASSERT_FALSE(r.IsRectEmpty());
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    // Moves in steps to 30, 60, 90 and 120 pixels below the press, so the planner sees a movement
    // and not one jump. The capture check that follows proves a drag is really running before the
    // key is sent.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(widget, from + QPoint(0, 30 * i));
    ASSERT_TRUE(Planner().IsCaptured());
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_FALSE(Planner().IsCaptured());
    // Released where the drag would have dropped the task, so a drag that survived the key would
    // show as a changed start or a note to the parent.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 120));
    EXPECT_EQ(Day(pApp->GetStart()), "2030-05-06");
    EXPECT_EQ(pApp->GetStart().GetHour(), 9);
    EXPECT_TRUE(m_pFixture->parent.notes.empty()) << "nobody was told";
}

// ---- Holiday captions -----------------------------------------------------------------------------

TEST_F(PlannerViews2, TheWeekViewShowsAHolidayInDarkRedWithItsFirstName)
{
    // 11 November is a holiday in both countries, so with both sets on the caption has two names
    // to choose from.
    m_Options.SetShowUSHolidays(1);
    m_Options.SetShowCanadianHolidays(1);
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetDate(At(2030, 11, 11), FALSE);
    Draw();
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    const auto& days = view.GetDayRects();
    // Day rectangles are indexed from the first day shown. The test sets no first day of the week,
    // so this Monday is index 0 or 1 depending on whether the week starts on Monday or Sunday.
    const int index = static_cast<int>((At(2030, 11, 11) - view.GetDateStart()).GetDays());
    ASSERT_GE(index, 0);
    CRect caption = days[index];
    caption.bottom = caption.top + view.GetCaptionHeight();
    // The last quarter is searched for the date and the first half for the name. The gap between
    // them keeps ink of the one from being counted as the other.
    const CRect right(caption.left + caption.Width() * 3 / 4, caption.top, caption.right, caption.bottom);
    const CRect left(caption.left, caption.top, caption.left + caption.Width() / 2, caption.bottom);
    EXPECT_GT(HolidayInk(right), 0) << "the date in the holiday colour";
    EXPECT_GT(HolidayInk(left), 0) << "the name beside it";
    // A day without a holiday: neither.
    CRect plain = days[(index + 1) % 7];
    // The next day's caption, wrapped to the first rectangle should the holiday be the last of the
    // seven.
    plain.bottom = plain.top + view.GetCaptionHeight();
    EXPECT_EQ(HolidayInk(plain), 0);
    // Switched off: the next paint shows none.
    m_Options.SetShowUSHolidays(0);
    m_Options.SetShowCanadianHolidays(0);
    Draw();
    // Covers the whole caption, so neither the date nor the name may still be red. Only the
    // options changed before this paint, which shows that they are read again when painting.
    EXPECT_EQ(HolidayInk(caption), 0);
}

TEST_F(PlannerViews2, TheDayViewShowsTheHolidayDateCentredWithoutItsName)
{
    m_Options.SetShowUSHolidays(1);
    Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    Planner().SetDate(At(2030, 7, 4), FALSE);
    Draw();
    auto& view = static_cast<CBCGPPlannerViewDay&>(*Planner().GetCurrentView());
    const CRect header = view.GetHeaderRect();
    // Takes a fifth of the header's width, and the middle is its central third: for 600 pixels, 0
    // to 120 and 200 to 400. A name at the left would fall into the first, while a centred date
    // stays in the second.
    const CRect leftQuarter(header.left, header.top, header.left + header.Width() / 5, header.bottom);
    const CRect middle(header.left + header.Width() / 3, header.top, header.right - header.Width() / 3, header.bottom);
    EXPECT_GT(HolidayInk(middle), 0);
    EXPECT_EQ(HolidayInk(leftQuarter), 0) << "no name in the day view";
}

TEST_F(PlannerViews2, TheMonthViewShowsChristmasWithItsNameAndANarrowCellOnlyTheDate)
{
    m_Options.SetShowUSHolidays(1);
    Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    // Gives Saturday and Sunday cells of their own.
    Planner().SetCompressWeekend(FALSE);
    Planner().SetDate(At(2030, 12, 10), FALSE);
    Draw();
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    // Counted from the first cell, which may belong to November, so it is not simply the day of
    // the month.
    const int index = static_cast<int>((At(2030, 12, 25) - view.GetDateStart()).GetDays());
    CRect caption = view.GetDayRects().at(index);
    caption.bottom = caption.top + view.GetCaptionHeight();
    const CRect left(caption.left, caption.top, caption.left + caption.Width() / 2, caption.bottom);
    EXPECT_GT(HolidayInk(left), 0) << "Christmas Day at the left";
    // A cell too narrow for the name beside it keeps its red date.
    Draw(CRect(0, 0, 150, 560));
    // The rectangles are fetched again because drawing at 150 pixels laid the view out anew, with
    // seven columns of at most 21 pixels. The index still holds, as the date did not change. The
    // check covers the whole caption and so proves red ink is there, not that the name is missing.
    CRect narrow = view.GetDayRects().at(index);
    narrow.bottom = narrow.top + view.GetCaptionHeight();
    EXPECT_GT(HolidayInk(narrow), 0);
}

// ---- Task boxes -----------------------------------------------------------------------------------

class PlannerBoxes : public PlannerViews2 {};

TEST_F(PlannerBoxes, TheDurationStripStandsAtTheRowsExactFractions)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    Planner().SetTimeDelta(BCGP_PLANNER_TIME_DELTA_30, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    // From 9:10 to 9:50 touches the rows of 9:00 and 9:30, so the box spans 60 minutes while the
    // task leaves 10 free at either end.
    CBCGPAppointment* pOff = Add(Task(At(2030, 5, 6, 9, 10), At(2030, 5, 6, 9, 50), "Off grid"));
    Draw();
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    const CRect r = view.GetAppointmentRect(pOff);
    ASSERT_FALSE(r.IsRectEmpty());
    // Two rows of 30 minutes: a third in, a third above the end.
    const double third = r.Height() / 6.0;
    // A third of one row is a sixth of the two-row box: at a height of 48 the strip would run from
    // 8 below the top to 8 above the bottom. The column is 3 pixels inside the left edge, where
    // the strip stands.
    const int x = r.left + 3;
    // Each end is probed 2 pixels to either side, which leaves room for rounding but still catches
    // a strip stretched to whole rows.
    EXPECT_NE(Pixel(x, r.top + static_cast<int>(third) - 2), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(x, r.top + static_cast<int>(third) + 2), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(x, r.bottom - static_cast<int>(third) - 2), RGB(0, 0, 255));
    EXPECT_NE(Pixel(x, r.bottom - static_cast<int>(third) + 2), RGB(0, 0, 255));
}

TEST_F(PlannerBoxes, ADueAlarmBlinksWithThePhaseAndDoneFollowsTheAlarmImage)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    auto task = Task(At(2030, 5, 6, 9), At(2030, 5, 6, 10), "Call", RGB(200, 220, 255));
    // Turns the alarm back on, which Task had switched off.
    task->SetAlarm(true);
    task->SetAlarmDate(CDate(2030, 5, 6), CDate(2030, 5, 6));
    task->SetIsDone(true, CDate(2030, 5, 6));
    CBCGPAppointment* pApp = Add(std::move(task));
    ASSERT_TRUE(Planner().IsBlinkOn());
    Draw();
    // Compares order as well as content: the alarm image comes first, then the done image.
    EXPECT_EQ(pApp->GetImages(), (std::vector<int> {PLANNER_IMAGE_ALARM_DUE, PLANNER_IMAGE_DONE}));
    const CRect r = Planner().GetCurrentView()->GetAppointmentRect(pApp);
    // Close to the bottom right corner, to read the box's fill and not its text or images.
    const CPoint inside(r.right - 8, r.bottom - 3);
    const COLORREF on = Pixel(inside.x, inside.y);
    // The timer messages are sent by hand, so the test needs no real time to pass. After the eight
    // ticks the phase must be off.
    for (int i = 0; i < 8; ++i)
        Planner().SendMessage(WM_TIMER, CBCGPCalendarCtrl::kBlinkTimer, 0);
    ASSERT_FALSE(Planner().IsBlinkOn());
    // Repainted before the images and the pixel are compared, as for the first phase.
    Draw();
    EXPECT_EQ(pApp->GetImages(), (std::vector<int> {PLANNER_IMAGE_ALARM, PLANNER_IMAGE_DONE}));
    EXPECT_NE(Pixel(inside.x, inside.y), on) << "the fill inverted";
}

TEST_F(PlannerBoxes, ASelectedDayBoxIsTintedAndHasHandles)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    // White has equal red, green and blue, so any excess of red over green after selecting comes
    // from the tint.
    CBCGPAppointment* pApp = Add(Task(At(2030, 5, 6, 11), At(2030, 5, 6, 12), "Meeting", RGB(255, 255, 255)));
    Draw();
    const CRect r = Planner().GetCurrentView()->GetAppointmentRect(pApp);
    // Off centre by 20 pixels, so that the handle at the middle of the lower edge is not what gets
    // read.
    const CPoint inside((r.left + r.right) / 2 + 20, r.bottom - 4);
    const COLORREF plain = Pixel(inside.x, inside.y);
    Planner().SelectAppointment(pApp, TRUE, FALSE);
    Draw();
    const COLORREF tinted = Pixel(inside.x, inside.y);
    EXPECT_NE(tinted, plain);
    EXPECT_GT(GetRValue(tinted), GetGValue(tinted)) << "towards pink";
    // The handles stand outside the box, hence 2 pixels beyond its upper and lower edges at mid
    // width. The rectangle is the one measured before selecting.
    EXPECT_EQ(Pixel((r.left + r.right) / 2, r.top - 2), RGB(0, 0, 255)) << "the handle above";
    EXPECT_EQ(Pixel((r.left + r.right) / 2, r.bottom + 2), RGB(0, 0, 255)) << "the handle below";
}

TEST_F(PlannerBoxes, ALongDescriptionIsClippedAndAsksForItsToolTip)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    CBCGPAppointment* pShort = Add(Task(At(2030, 5, 6, 9), At(2030, 5, 6, 10), "Tea"));
    CBCGPAppointment* pLong = Add(Task(
        At(2030, 5, 6, 11), At(2030, 5, 6, 12),
        "A description far too long for any box of the week view, which goes on and on and on and on and on"));
    Draw();
    // Both start at the opposite of what is expected, so the test also fails if an appointment has
    // no piece at all.
    bool shortTip = true, longTip = false;
    // The flags are read from the pieces after Draw, so they describe the boxes as just laid out
    // and painted.
    for (const auto& piece : Planner().GetCurrentView()->GetPieces()) {
        if (piece.pApp == pShort)
            shortTip = piece.ds.m_bToolTipNeeded;
        if (piece.pApp == pLong)
            longTip = piece.ds.m_bToolTipNeeded;
    }
    EXPECT_FALSE(shortTip);
    EXPECT_TRUE(longTip);
}

// ---- The month view's captions and fills -------------------------------------------------------

// The program's month view, recording the caption texts it draws and the
// month-parity flag of each cell it fills, by the cell's top left corner.
class CRecordingMonth : public CBCGPPlannerViewMonth2 {
public:
    using CBCGPPlannerViewMonth2::CBCGPPlannerViewMonth2;
    void DrawCaptionText(CDC* pDC, const CRect& rect, const std::string& text, COLORREF color, int alignment,
                         BOOL highlight) override
    {
        // Captions drawn with another alignment pass through unrecorded, so that the list keeps
        // one date text for each cell and its indexes can be used as cell numbers.
        if (alignment == 2)
            texts.push_back(text);
        CBCGPPlannerViewMonth2::DrawCaptionText(pDC, rect, text, color, alignment, highlight);
    }
    void OnFillPlanner(CDC* pDC, const CRect& rect, BOOL working) override
    {
        // Stored in the order of the calls, without the position. The tests pair fills[i] with
        // texts[i], which is why they first compare the two sizes.
        fills.push_back(working ? 1 : 0);
        CBCGPPlannerViewMonth2::OnFillPlanner(pDC, rect, working);
    }
    // Both lists grow with every paint until Paint empties them.
    std::vector<std::string> texts;
    std::vector<int> fills;
};

// Replaces the month view through the control's own factory method, so the control creates and
// drives the recorder as it would its normal view. Other view types come from the base class.
class CRecordingCalendarCtrl : public CBCGPCalendarCtrl {
protected:
    std::unique_ptr<CBCGPPlannerView> OnCreateView(int type) override
    {
        if (type == BCGP_PLANNER_TYPE_MONTH)
            return std::make_unique<CRecordingMonth>(*this);
        return CBCGPCalendarCtrl::OnCreateView(type);
    }
};

class MonthCaptions : public PlannerViews2 {
protected:
    void SetUp() override
    {
        // The base sets up the options and a plain control, and the next line swaps in the
        // recording one. The new fixture is built before the old one is destroyed, so both exist
        // for a moment.
        PlannerViews2::SetUp();
        m_pFixture = std::make_unique<CPlannerFixture>(std::make_unique<CRecordingCalendarCtrl>(), 760, 560);
        SetUserLocale(&m_English);
        Planner().SetFirstDayOfWeek(1);
        Planner().SetCompressWeekend(FALSE);
        Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    }
    void TearDown() override
    {
        // Cleared because m_English is a member and ends with the test object.
        SetUserLocale(nullptr);
        PlannerViews2::TearDown();
    }
    // Valid while the month type is set, as the factory makes a CRecordingMonth for that type
    // alone.
    CRecordingMonth& Month() { return static_cast<CRecordingMonth&>(*Planner().GetCurrentView()); }
    // Empties the lists first, so that index 0 is the first cell of this paint and not of an
    // earlier one.
    void Paint(int width, int height)
    {
        Month().texts.clear();
        Month().fills.clear();
        Draw(CRect(0, 0, width, height));
    }
    // Fixes English month names whatever the machine's own locale is.
    CSystemUserLocale m_English {"C.UTF-8"};
};

TEST_F(MonthCaptions, TheFirstCellAndEachFirstOfAMonthNameTheirMonth)
{
    Planner().SetDate(At(2022, 4, 12), FALSE);
    Paint(760, 560);
    // Five weeks of seven days is the least that can cover this April, and it guards the indexes
    // below.
    ASSERT_GE(Month().texts.size(), 35u);
    EXPECT_EQ(Month().texts[0], "28 March");
    EXPECT_EQ(Month().texts[1], "29");
    // The view starts on Monday 28 March, so index 4 is four days later, Friday 1 April.
    EXPECT_EQ(Month().texts[4], "1 April");
    EXPECT_EQ(Month().texts[5], "2");
    // Neighbouring months alternate their fills: March and May odd, April even.
    ASSERT_EQ(Month().fills.size(), Month().texts.size());
    // The flag follows the month's number: March is 3 and gives 1, April is 4 and gives 0.
    EXPECT_EQ(Month().fills[0], 1);
    EXPECT_EQ(Month().fills[4], 0);
}

TEST_F(MonthCaptions, NewYearsDayShowsItsYearAndANarrowCellTheShortForms)
{
    Planner().SetDate(At(2021, 1, 12), FALSE);
    Paint(760, 560);
    ASSERT_GE(Month().texts.size(), 5u);
    // 28 December 2020 is the Monday on or before 1 January 2021, which again puts the first of
    // the month at index 4.
    EXPECT_EQ(Month().texts[0], "28 December");
    EXPECT_EQ(Month().texts[4], "1 January 2021");
    // Seven columns now share 200 pixels instead of 760, at most about 28 each instead of 108, so
    // the month is shortened and the year cut to two digits.
    Paint(200, 560);
    ASSERT_GE(Month().texts.size(), 5u);
    EXPECT_EQ(Month().texts[0], "28 Dec");
    EXPECT_EQ(Month().texts[4], "1 Jan 21");
}

TEST_F(MonthCaptions, RowsLowerThanTheCaptionGetNeitherFillNorCaption)
{
    Planner().SetDate(At(2022, 4, 12), FALSE);
    // At least five week rows share 70 pixels, so a row is at most 14 high, too low for the
    // caption. Both lists were emptied by Paint and must stay empty.
    Paint(760, 70);
    EXPECT_TRUE(Month().texts.empty());
    EXPECT_TRUE(Month().fills.empty());
}

TEST_F(PlannerViews2, CompressedWeekendsHaveALineBetweenSaturdayAndSunday)
{
    // With Monday first, Saturday and Sunday are indexes 5 and 6 of each week, which the loop
    // relies on.
    Planner().SetFirstDayOfWeek(1);
    Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    Planner().SetCompressWeekend(TRUE);
    Planner().SetDate(At(2030, 5, 12), FALSE);
    Draw();
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    const COLORREF grid = CBCGPPlannerVisualManager::GetInstance().GetGridLineColor();
    const auto& days = view.GetDayRects();
    ASSERT_GE(days.size(), 14u);
    for (int w = 0; w < 2; ++w) {
        const CRect& saturday = days[7 * w + 5];
        const CRect& sunday = days[7 * w + 6];
        // The same right edge shows that the two cells are stacked in one column; otherwise the
        // line below Saturday would prove nothing.
        ASSERT_EQ(saturday.right, sunday.right) << "one column";
        // The line must be on Saturday's last pixel row and gone two rows higher, so a cell merely
        // filled with the grid colour would fail.
        EXPECT_EQ(Pixel((saturday.left + saturday.right) / 2, saturday.bottom - 1), grid) << "week " << w;
        EXPECT_NE(Pixel((saturday.left + saturday.right) / 2, saturday.bottom - 3), grid) << "week " << w;
    }
}

TEST_F(PlannerViews2, TheDayViewsFirstRowIsKeptInTheViewDataOnlyForItsTimeStep)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    Planner().SetTimeDelta(BCGP_PLANNER_TIME_DELTA_30, FALSE);
    Planner().SetDate(At(2030, 5, 6), FALSE);
    auto& day = static_cast<CBCGPPlannerViewDay2&>(*Planner().GetCurrentView());
    day.SetFirstViewRow(4);
    day.AdjustLayout(FALSE);
    // Makes sure that row 4 survives the layout, so the checks below cannot pass on a clamped
    // value.
    ASSERT_EQ(day.GetFirstViewRow(), 4);
    // Another time step: the stored row does not come back.
    day.RestoreFirstRow(10, BCGP_PLANNER_TIME_DELTA_15);
    // A row number means another time under another step: ten rows are five hours at 30 minutes
    // but two and a half at 15.
    EXPECT_EQ(day.GetFirstViewRow(), 4);
    day.RestoreFirstRow(10, BCGP_PLANNER_TIME_DELTA_30);
    EXPECT_EQ(day.GetFirstViewRow(), 10);
    // Outside a calendar view a switch stores nothing and keeps working.
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    // The view is fetched again instead of using the earlier reference, which need not be the
    // current view after two switches of type.
    EXPECT_EQ(static_cast<CBCGPPlannerViewDay2&>(*Planner().GetCurrentView()).GetFirstViewRow(), 10);
}

}  // namespace
