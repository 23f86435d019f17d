// Hit codes as a table over each view, for weeks that start on Monday and
// on Sunday: the time bar, each date part, an appointment's body and both
// edges, and outside; with the date each point stands for.
#include "platform/plannerui/tests/plannerfixture.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// A table of gestureless points is put to the planner, which must name the hit code, the date and
// whether an appointment lies there. Rows builds the table twice, for weeks starting on Monday and
// on Sunday; for each row a HitSetup makes a fresh planner, and the row's function then picks the
// point from that planner's own rectangles. Points are therefore never fixed pixels, apart from
// the one outside. Two further tests check the geometry itself: box heights against rows, and the
// span of the month grid. A date that is not valid is written as "none", which the table uses for
// points outside the days.
std::string Text(const COleDateTime& t)
{
    if (t.GetStatus() != COleDateTime::valid)
        return "none";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return buf;
}

struct HitSetup {
    CPlannerFixture f;
    CBCGPAppointment* pTimed = nullptr;
    CBCGPAppointment* pLong = nullptr;
    // Everything that shapes the layout is set first and the layout is done last, so the
    // rectangles handed out afterwards fit the row's view and first day.
    HitSetup(int type, int firstDay)
    {
        CBCGPPlannerManagerCtrl& p = f.Planner();
        p.SetFirstDayOfWeek(firstDay);
        p.SetTimeDelta(BCGP_PLANNER_TIME_DELTA_30, FALSE);
        // Wednesday 4 March 2026.
        pTimed = f.Add(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist");
        // An all-day appointment over several days, there so that the strip and the cells are
        // tested with something else in them.
        pLong = f.Add(At(2026, 3, 3), At(2026, 3, 6), "Fair", true);
        p.SetDate(At(2026, 3, 4), FALSE);
        p.SetType(type, FALSE);
        p.AdjustLayout(FALSE);
    }
    CBCGPPlannerView& View() { return *f.Planner().GetCurrentView(); }
    CRect Timed() { return View().GetAppointmentRect(pTimed); }
    // The index counts from the first day shown, not from Monday; at() throws when it is out of
    // range.
    CRect Day(int i) { return View().GetDayRects().at(static_cast<std::size_t>(i)); }
};

struct HitRow {
    std::string name;
    int type;
    int firstDay;   // 0 Sunday, 1 Monday
    // A function and not a point, because the table is built before any planner exists and the
    // rectangles come only with the row's HitSetup.
    std::function<CPoint(HitSetup&)> point;
    int hit;
    const char* date;   // the date under the point, "none" outside the days
};

CPoint Mid(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class PlannerHits : public ::testing::TestWithParam<HitRow> {};

TEST_P(PlannerHits, CodeAndDate)
{
    const HitRow& row = GetParam();
    HitSetup s(row.type, row.firstDay);
    const CPoint point = row.point(s);
    EXPECT_EQ(s.f.Planner().HitTest(point), row.hit) << "at " << point.x << "," << point.y;
    EXPECT_EQ(Text(s.View().GetDateFromPoint(point)), row.date);
    // Relies on the order of the codes: the body and both edges have to number from this one
    // upwards, and the other codes in the table below it.
    if (row.hit >= BCGP_PLANNER_HITTEST_APPOINTMENT)
        EXPECT_NE(s.f.Planner().GetAppointmentFromPoint(point), nullptr);
    else
        EXPECT_EQ(s.f.Planner().GetAppointmentFromPoint(point), nullptr);
}

const int kDay = BCGP_PLANNER_TYPE_DAY, kWork = BCGP_PLANNER_TYPE_WORK_WEEK, kWeek = BCGP_PLANNER_TYPE_WEEK,
          kMonth = BCGP_PLANNER_TYPE_MONTH;

CPoint DayHeader(HitSetup& s)
{
    auto& v = dynamic_cast<CBCGPPlannerViewDay&>(s.View());
    return Mid(v.GetHeaderRect());
}
CPoint DayAllDay(HitSetup& s)
{
    auto& v = dynamic_cast<CBCGPPlannerViewDay&>(s.View());
    // Beside the all-day appointment, in the strip's last pixel row.
    return CPoint(v.GetAllDayRect().right - 3, v.GetAllDayRect().bottom - 1);
}
CPoint TimeBar(HitSetup& s)
{
    auto& v = dynamic_cast<CBCGPPlannerViewDay&>(s.View());
    return Mid(v.GetTimeBarRect());
}
// The slot of 11:30 on the view's first day (scrolled to 9:00).
CPoint Slot1130(HitSetup& s)
{
    // The work week rows come here too, so that view must also be a CBCGPPlannerViewDay; a cast of
    // a reference throws when the type does not fit.
    auto& v = dynamic_cast<CBCGPPlannerViewDay&>(s.View());
    // Row 23 at 30 minutes each is 11:30.
    const CRect slot = v.GetSlotRect(0, 23);
    return CPoint(slot.right - 3, slot.top + 2);
}
// Three quarters down, not the middle: in the day view the box covers the 9:00 and 9:30 rows, and
// this point falls clearly in the second, hence the expected 09:30.
CPoint Body(HitSetup& s) { return CPoint(Mid(s.Timed()).x, s.Timed().top + s.Timed().Height() * 3 / 4); }
CPoint TopEdge(HitSetup& s) { return CPoint(Mid(s.Timed()).x, s.Timed().top + 1); }
// Still inside the 9:30 row, so the date under the finish edge is 09:30 and not the finish time of
// 10:00.
CPoint BottomEdge(HitSetup& s) { return CPoint(Mid(s.Timed()).x, s.Timed().bottom - 2); }
CPoint LeftEdge(HitSetup& s) { return CPoint(s.Timed().left + 1, Mid(s.Timed()).y); }
CPoint RightEdge(HitSetup& s) { return CPoint(s.Timed().right - 2, Mid(s.Timed()).y); }
CPoint Outside(HitSetup&) { return CPoint(-5, -5); }
// Three pixels below the cell's top lies in its caption.
CPoint Caption(HitSetup& s, int day) { return CPoint(Mid(s.Day(day)).x, s.Day(day).top + 3); }
// Three pixels above the cell's bottom lies below the appointments, so the empty cell is hit.
CPoint Cell(HitSetup& s, int day) { return CPoint(Mid(s.Day(day)).x, s.Day(day).bottom - 3); }
CPoint MonthHeader(HitSetup& s)
{
    return Mid(dynamic_cast<CBCGPPlannerViewMonth&>(s.View()).GetHeaderRect());
}

std::vector<HitRow> Rows()
{
    std::vector<HitRow> rows;
    for (int first : {1, 0}) {
        const bool monday = first == 1;
        auto add = [&](const char* name, int type, std::function<CPoint(HitSetup&)> point, int hit, const char* date) {
            // The prefix keeps the names apart, since each case is added once for either first
            // day.
            rows.push_back({std::string(monday ? "Monday_" : "Sunday_") + name, type, first, std::move(point), hit, date});
        };
        add("DayHeader", kDay, DayHeader, BCGP_PLANNER_HITTEST_HEADER, "2026-03-04 00:00");
        add("DayAllDayStrip", kDay, DayAllDay, BCGP_PLANNER_HITTEST_HEADER_ALLDAY, "2026-03-04 00:00");
        add("DayTimeBar", kDay, TimeBar, BCGP_PLANNER_HITTEST_TIMEBAR, "none");
        add("DaySlot", kDay, Slot1130, BCGP_PLANNER_HITTEST_CLIENT, "2026-03-04 11:30");
        add("DayBody", kDay, Body, BCGP_PLANNER_HITTEST_APPOINTMENT, "2026-03-04 09:30");
        add("DayTopEdge", kDay, TopEdge, BCGP_PLANNER_HITTEST_APPOINTMENT_START, "2026-03-04 09:00");
        add("DayBottomEdge", kDay, BottomEdge, BCGP_PLANNER_HITTEST_APPOINTMENT_FINISH, "2026-03-04 09:30");
        add("DayOutside", kDay, Outside, BCGP_PLANNER_HITTEST_NOWHERE, "none");
        // The work week runs Monday to Friday whatever the first day.
        add("WorkWeekMondaySlot", kWork, Slot1130, BCGP_PLANNER_HITTEST_CLIENT, "2026-03-02 11:30");
        add("WorkWeekBody", kWork, Body, BCGP_PLANNER_HITTEST_APPOINTMENT, "2026-03-04 09:30");
        // The week around 4 March starts on Monday the 2nd or on Sunday the 1st, and so ends on
        // the 8th or the 7th.
        add("WeekFirstCaption", kWeek, [](HitSetup& s) { return Caption(s, 0); }, BCGP_PLANNER_HITTEST_DAY_CAPTION,
            monday ? "2026-03-02 00:00" : "2026-03-01 00:00");
        add("WeekLastCell", kWeek, [](HitSetup& s) { return Cell(s, 6); }, BCGP_PLANNER_HITTEST_CLIENT,
            monday ? "2026-03-08 00:00" : "2026-03-07 00:00");
        add("WeekBody", kWeek, Body, BCGP_PLANNER_HITTEST_APPOINTMENT, "2026-03-04 00:00");
        add("WeekStartEdge", kWeek, LeftEdge, BCGP_PLANNER_HITTEST_APPOINTMENT_START, "2026-03-04 00:00");
        add("WeekFinishEdge", kWeek, RightEdge, BCGP_PLANNER_HITTEST_APPOINTMENT_FINISH, "2026-03-04 00:00");
        add("WeekOutside", kWeek, Outside, BCGP_PLANNER_HITTEST_NOWHERE, "none");
        add("MonthWeekdayNames", kMonth, MonthHeader, BCGP_PLANNER_HITTEST_HEADER, "none");
        // 1 March 2026 is a Sunday. A grid with Sunday first starts on that day, one with Monday
        // first has to go back to 23 February.
        add("MonthFirstCaption", kMonth, [](HitSetup& s) { return Caption(s, 0); }, BCGP_PLANNER_HITTEST_DAY_CAPTION,
            monday ? "2026-02-23 00:00" : "2026-03-01 00:00");
        // Ten days after the grid's first: 23 February gives 5 March, 1 March gives the 11th.
        add("MonthCell", kMonth, [](HitSetup& s) { return Cell(s, 10); }, BCGP_PLANNER_HITTEST_CLIENT,
            monday ? "2026-03-05 00:00" : "2026-03-11 00:00");
        add("MonthBody", kMonth, Body, BCGP_PLANNER_HITTEST_APPOINTMENT, "2026-03-04 00:00");
        add("MonthOutside", kMonth, Outside, BCGP_PLANNER_HITTEST_NOWHERE, "none");
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Views, PlannerHits, ::testing::ValuesIn(Rows()), RowName<HitRow>);

// The pieces stand where their times are: 9:00 to 10:00 at a 30-minute
// step covers two rows from the 9:00 row, and a zero-length appointment
// takes one row, the shortest the view shows, and is hit there.
TEST(PlannerHitsGeometry, DayPiecesFollowTheirTimes)
{
    HitSetup s(kDay, 1);
    auto& v = dynamic_cast<CBCGPPlannerViewDay&>(s.View());
    const CRect slot9 = v.GetSlotRect(0, 18);
    EXPECT_EQ(s.Timed().top, slot9.top);
    // A box stays one pixel short of its rows: with rows of 20 pixels, two rows give 39.
    EXPECT_EQ(s.Timed().Height(), 2 * v.GetRowHeight() - 1);

    CBCGPAppointment* pZero = s.f.Add(At(2026, 3, 4, 11), At(2026, 3, 4, 11), "Call");
    // The view's appointments are queried again and then laid out, in this order, so that the new
    // one has a box to measure.
    s.f.Planner().QueryAppointments();
    s.f.Planner().AdjustLayout(FALSE);
    const CRect zero = v.GetAppointmentRect(pZero);
    EXPECT_EQ(zero.Height(), v.GetRowHeight() - 1);
    EXPECT_EQ(s.f.Planner().GetAppointmentFromPoint(Mid(zero)), pZero);
}

TEST(PlannerHitsGeometry, MonthShowsTheWeeksOfTheMonth)
{
    for (int first : {0, 1}) {
        HitSetup s(kMonth, first);
        CBCGPPlannerView& v = s.View();
        // GetDayOfWeek counts Sunday as 1, while the first day is set with Sunday as 0, hence the
        // added one.
        EXPECT_EQ(v.GetDateStart().GetDayOfWeek(), first + 1);
        EXPECT_FALSE(At(2026, 3, 1) < v.GetDateStart());
        EXPECT_FALSE(v.GetDateEnd() < At(2026, 3, 31));
        EXPECT_EQ(v.GetViewDuration() % 7, 0);
        // Six weeks at most. March 2026 takes five from Sunday the 1st, 35 days, and six from
        // Monday 23 February, 42 days.
        EXPECT_LT(v.GetViewDuration(), 7 * 7);
    }
}

}  // namespace
