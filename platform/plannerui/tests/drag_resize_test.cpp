// The planner worked by QTest on the Qt face, offscreen: an appointment
// dragged down a slot in the day view and across days in the week view,
// resized at both edges, and drags cancelled by Esc and by WM_CANCELMODE;
// the parent's notifications in order, one change each, none after a
// cancel. Range selection by a drag and by Shift with the arrows.
#include "platform/plannerui/tests/plannerfixture.h"

#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// Real mouse and key events go through QTest to the planner's widget, and the outcome is read back
// as appointment times, parent notes and the selected range. SetUp builds a shown planner with one
// appointment on 4 March 2026 from 9:00 to 10:00. A test then picks a view, asks it for rectangles
// and feeds points from them to Drag. The view must be set before the rectangles are read, since
// each view lays the same appointment out differently. Times are compared as text, so that a
// failure prints a readable date.
std::string Text(const COleDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute(), t.GetSecond());
    return buf;
}

QPoint Q(const CPoint& p) { return QPoint(p.x, p.y); }

class PlannerDrag : public ::testing::Test {
protected:
    // Qt needs its application object before the first QWidget exists, so it is ensured once,
    // ahead of the fixtures.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    void SetUp() override
    {
        m_pFixture = std::make_unique<CPlannerFixture>();
        // With a 30-minute step a day has 48 rows and row n starts at n half hours: row 18 is
        // 9:00. The slot numbers and the row-high drags below rest on this.
        Planner().SetTimeDelta(BCGP_PLANNER_TIME_DELTA_30, FALSE);
        m_pApp = m_pFixture->Add(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist");
        Planner().SetDate(At(2026, 3, 4), FALSE);
        QWidget* top = uiqt::GetWidget(m_pFixture->parent);
        ASSERT_NE(top, nullptr);
        top->show();
        // Showing a window takes effect through the event loop, so the loop runs until the widget
        // reports itself visible; the tests send their mouse events after that.
        ASSERT_TRUE(testsupport::RunQtUntil([top] { return top->isVisible(); }));
        m_pWidget = uiqt::GetWidget(Planner());
        ASSERT_NE(m_pWidget, nullptr);
    }
    // m_pApp and m_pWidget must not be used after this, since what they point to goes with the
    // fixture.
    void TearDown() override { m_pFixture.reset(); }

    CBCGPPlannerManagerCtrl& Planner() { return m_pFixture->Planner(); }
    // Asked anew at each call, because SetType brings in another view object; a reference taken
    // before SetType must not be kept.
    CBCGPPlannerView& View() { return *Planner().GetCurrentView(); }
    // The rectangle belongs to the present layout and has to be read again after a scroll, a
    // resize or a change of view.
    CRect AppRect() { return View().GetAppointmentRect(m_pApp); }
    std::vector<std::string> Notes() { return m_pFixture->parent.Names(); }

    // Presses at from, moves in steps to to, and releases there.
    void Drag(CPoint from, CPoint to, bool release = true)
    {
        QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(from));
        for (int i = 1; i <= 4; ++i) {
            // The product is taken before the division, so the fourth step lands exactly on the
            // target whatever the rounding. From y 100 to 130 the moves go to 107, 115, 122 and
            // 130, and the release then adds no further movement.
            const CPoint at(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            QTest::mouseMove(m_pWidget, Q(at));
        }
        // Without the release the button stays down and the drag is still running when Drag
        // returns, which the cancelling tests need.
        if (release)
            QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(to));
    }

    // Declared before the fixture, so it is constructed first and destroyed after it.
    uiqt::CQtFace m_face;
    std::unique_ptr<CPlannerFixture> m_pFixture;
    CBCGPAppointment* m_pApp = nullptr;
    QWidget* m_pWidget = nullptr;
};

TEST_F(PlannerDrag, DownASlotInTheDayView)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    const CRect r = AppRect();
    const int row = View().GetRowHeight();
    // The middle of the box is clear of both edges, so the press starts a move and not a resize.
    const CPoint from((r.left + r.right) / 2, r.top + r.Height() / 2);
    // One row down is 30 minutes: 9:00 to 10:00 becomes 9:30 to 10:30, with the length kept.
    Drag(from, CPoint(from.x, from.y + row));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update", "update"}));
    ASSERT_EQ(m_pFixture->parent.notes.size(), 2u);
    // Before the change the parent sees the old times, after it the new.
    EXPECT_EQ(Text(m_pFixture->parent.notes[0].start), "2026-03-04 09:00:00");
    EXPECT_EQ(Text(m_pFixture->parent.notes[1].start), "2026-03-04 09:30:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:30:00");
    EXPECT_FALSE(Planner().IsCaptured());
}

TEST_F(PlannerDrag, AcrossDaysInTheWeekView)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK);
    const CRect r = AppRect();
    // Wednesday's cell is the third of the left column; Thursday heads the right.
    const CRect thursday = View().GetDayRects().at(3);
    const CPoint from(r.left + r.Width() / 2, r.top + r.Height() / 2);
    // The week view moves by whole days. The height of the drop inside Thursday's cell does not
    // matter, and the appointment keeps its 9:00 to 10:00.
    Drag(from, CPoint(thursday.left + thursday.Width() / 2, thursday.top + thursday.Height() / 2));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update", "update"}));
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-05 09:00:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-05 10:00:00");
}

TEST_F(PlannerDrag, ResizedAtBothEdges)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    // From 7:00, so that 8:30 is in view.
    dynamic_cast<CBCGPPlannerViewDay&>(View()).SetFirstViewRow(14);
    // The layout is redone for the new first row before the box is measured; otherwise the press
    // would aim at the old place.
    Planner().AdjustLayout(TRUE);
    const int row = View().GetRowHeight();
    CRect r = AppRect();
    const int x = (r.left + r.right) / 2;
    // One pixel inside the top is the start edge. A row upwards takes 30 minutes off the start,
    // 9:00 to 8:30, and leaves the finish alone.
    Drag(CPoint(x, r.top + 1), CPoint(x, r.top + 1 - row));
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 08:30:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:00:00");
    // The box has grown with the new start, so the finish edge is taken from a fresh rectangle.
    r = AppRect();
    Drag(CPoint(x, r.bottom - 2), CPoint(x, r.bottom - 2 + row));
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 08:30:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:30:00");
    // Two drags give two full pairs; the four moves within a drag send nothing of their own.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update", "update", "before-update", "update"}));
}

TEST_F(PlannerDrag, WeekEdgesResizeByDays)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK);
    CRect r = AppRect();
    const CRect thursday = View().GetDayRects().at(3);
    // Two pixels inside the right side is the finish edge in this view. One day to the right moves
    // the finish to 5 March and keeps its 10:00.
    Drag(CPoint(r.right - 2, r.top + r.Height() / 2), CPoint(thursday.left + 20, thursday.top + thursday.Height() / 2));
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 09:00:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-05 10:00:00");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update", "update"}));
}

TEST_F(PlannerDrag, AStartDraggedPastTheFinishStopsThere)
{
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK);
    const CRect r = AppRect();
    const CRect friday = View().GetDayRects().at(4);
    Drag(CPoint(r.left + 1, r.top + r.Height() / 2), CPoint(friday.left + 20, friday.top + friday.Height() / 2));
    // Friday would put the start at 9:00 on 6 March, past the finish at 10:00 on the 4th. It is
    // held at the finish, which leaves a zero-length appointment, and the parent is still told of
    // the change.
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 10:00:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:00:00");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update", "update"}));
}

TEST_F(PlannerDrag, TheDayViewsBarScrollsItsRows)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    auto& day = dynamic_cast<CBCGPPlannerViewDay&>(View());
    SCROLLINFO info;
    ASSERT_TRUE(Planner().GetScrollInfo(SB_VERT, &info));
    // The range counts rows from 0, so the last of the 48 half hours is 47.
    EXPECT_EQ(info.nMax, 47);
    EXPECT_EQ(info.nPos, 18);   // the first working hour, 9:00
    EXPECT_EQ(static_cast<int>(info.nPage), day.GetVisibleRows());
    // The bar is a Qt child of the planner's widget, so it is looked up by type; findChild gives
    // null when there is none.
    auto* bar = m_pWidget->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(day.GetFirstViewRow(), 19);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page is the number of visible rows, and the position stops at the top: from row 19, a page
    // of 10 leads to 9 and a page of 24 to 0.
    EXPECT_EQ(day.GetFirstViewRow(), std::max(0, 19 - day.GetVisibleRows()));
    // The appointments' places follow the rows.
    EXPECT_EQ(AppRect().top, day.GetSlotRect(0, 18).top);
    // The bar lies over the right edge; the days stop short of it.
    EXPECT_LE(day.GetDayRects().back().right, m_pWidget->width() - bar->width());
}

TEST_F(PlannerDrag, EscapeCancelsAndNothingIsTold)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    const CRect r = AppRect();
    const int row = View().GetRowHeight();
    const CPoint from((r.left + r.right) / 2, r.top + r.Height() / 2);
    Drag(from, CPoint(from.x, from.y + 2 * row), false);
    // Makes sure a drag is really under way; without it the checks after Esc would pass even if
    // the press had started nothing.
    ASSERT_TRUE(Planner().IsDragging());
    QTest::keyClick(m_pWidget, Qt::Key_Escape);
    EXPECT_FALSE(Planner().IsCaptured());
    // The button comes up after the cancel, as it would under a user's hand, and this late release
    // must not apply the move.
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(CPoint(from.x, from.y + 2 * row)));
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 09:00:00");
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:00:00");
    EXPECT_EQ(Planner().GetChangeOperation(), BCGP_PLANNER_CHANGE_OPERATION_NONE);
}

TEST_F(PlannerDrag, CancelModeCancelsAResize)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    const CRect r = AppRect();
    const int x = (r.left + r.right) / 2;
    // The press is on the finish edge, and the button is left down so that the resize is still
    // open when the message arrives.
    Drag(CPoint(x, r.bottom - 2), CPoint(x, r.bottom + 60), false);
    ASSERT_TRUE(Planner().IsDragging());
    Planner().SendMessage(WM_CANCELMODE);
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(CPoint(x, r.bottom + 60)));
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Text(m_pApp->GetFinish()), "2026-03-04 10:00:00");
}

TEST_F(PlannerDrag, ParentThatRefusesKeepsTheAppointment)
{
    // A nonzero answer to the first notification refuses the change, so the second one is never
    // sent and the times stay.
    m_pFixture->parent.beforeUpdateAnswer = 1;
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    const CRect r = AppRect();
    const CPoint from((r.left + r.right) / 2, r.top + r.Height() / 2);
    Drag(from, CPoint(from.x, from.y + View().GetRowHeight()));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"before-update"}));
    EXPECT_EQ(Text(m_pApp->GetStart()), "2026-03-04 09:00:00");
}

TEST_F(PlannerDrag, RangeSelectionByDragAndByShiftArrows)
{
    Planner().SetType(BCGP_PLANNER_TYPE_DAY);
    auto& day = dynamic_cast<CBCGPPlannerViewDay&>(View());
    // Row 22 is 11:00 and row 24 is 12:00; column 0 is the day view's single day.
    const CRect s11 = day.GetSlotRect(0, 22), s12 = day.GetSlotRect(0, 24);
    Drag(CPoint(s11.right - 3, s11.top + 2), CPoint(s12.right - 3, s12.top + 2));
    EXPECT_EQ(Text(Planner().GetSelectionStart()), "2026-03-04 11:00:00");
    // The row under the drag's end belongs to the range, which closes one second before the next
    // row: the 12:00 row ends at 12:29:59.
    EXPECT_EQ(Text(Planner().GetSelectionEnd()), "2026-03-04 12:29:59");
    EXPECT_TRUE(Notes().empty());

    const CRect s14 = day.GetSlotRect(0, 28);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(CPoint(s14.right - 3, s14.top + 2)));
    QTest::keyClick(m_pWidget, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_pWidget, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Text(Planner().GetSelectionStart()), "2026-03-04 14:00:00");
    // The click selects the 14:00 row, and two steps down take the moving end to the 15:00 row,
    // whose last second is 15:29:59. The start stays as the anchor.
    EXPECT_EQ(Text(Planner().GetSelectionEnd()), "2026-03-04 15:29:59");
    // An arrow without Shift starts again at the moved end.
    QTest::keyClick(m_pWidget, Qt::Key_Up);
    // The moved end stood on the 15:00 row, so one step up gives the 14:30 row alone.
    EXPECT_EQ(Text(Planner().GetSelectionStart()), "2026-03-04 14:30:00");
    EXPECT_EQ(Text(Planner().GetSelectionEnd()), "2026-03-04 14:59:59");
}

TEST_F(PlannerDrag, MonthShiftArrowsSelectDays)
{
    Planner().SetType(BCGP_PLANNER_TYPE_MONTH);
    // The grid starts on Monday 23 February, so index 10 is 5 March.
    const CRect cell = View().GetDayRects().at(10);
    // The cell's lower right corner keeps the click off the day's caption.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(CPoint(cell.right - 4, cell.bottom - 4)));
    EXPECT_EQ(Text(Planner().GetSelectionStart()), "2026-03-05 00:00:00");
    QTest::keyClick(m_pWidget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_pWidget, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Text(Planner().GetSelectionStart()), "2026-03-05 00:00:00");
    // Right goes one day on to the 6th and Down a week further to the 13th; the range closes with
    // that day's last second.
    EXPECT_EQ(Text(Planner().GetSelectionEnd()), "2026-03-13 23:59:59");
}

// In-place editing on the Qt face: a click on the text of the selected
// appointment opens the editor (child 2) over it; a click elsewhere, Esc or
// a second appointment do not change the text unless Enter keeps it.
struct InPlaceRow {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    bool selectFirst;     // the appointment is selected before the click
    const char* typed;    // typed into the editor when it opened
    Qt::Key end;          // the key that ends the editing
    bool opens;
    // This and the notes are compared only in rows where the editor opens.
    const char* description;
    std::vector<std::string> notes;
};

// Takes the shown planner and its appointment from PlannerDrag and adds the row as a parameter.
class PlannerInPlace : public PlannerDrag, public ::testing::WithParamInterface<InPlaceRow> {};

TEST_P(PlannerInPlace, OpensOnTheSecondClickAndEndsByItsKey)
{
    const InPlaceRow& row = GetParam();
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK);
    const CRect r = AppRect();
    // Ten pixels in from the right is over the box but clear of its finish edge, where a press
    // would begin a resize.
    const QPoint text(r.right - 10, r.top + r.Height() / 2);
    if (row.selectFirst)
        QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, text);
    ASSERT_EQ(Planner().GetSelectedAppointmentsCount(), row.selectFirst ? 1 : 0);
    // In the row without a first selection this click merely selects, and no editor appears.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, text);
    CEdit* pEdit = Planner().GetInPlaceEdit();
    EXPECT_EQ(pEdit != nullptr, row.opens);
    if (!pEdit)
        return;
    EXPECT_EQ(Planner().GetDlgItem(2), pEdit);
    QWidget* editor = uiqt::GetWidget(*pEdit);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The typing replaces the old description instead of joining it: the Enter row ends with the
    // typed word alone.
    QTest::keyClicks(editor, row.typed);
    QTest::keyClick(editor, row.end);
    // The end key closes the editor, so neither pEdit nor editor may be used from here on.
    EXPECT_EQ(Planner().GetInPlaceEdit(), nullptr);
    EXPECT_EQ(m_pApp->GetDescription(), row.description);
    EXPECT_EQ(Notes(), row.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, PlannerInPlace,
    ::testing::Values(InPlaceRow{"FirstClickOnlySelects", false, "", Qt::Key_Escape, false, "Dentist", {}},
                      InPlaceRow{"EscapeKeepsTheText", true, "Orthodontist", Qt::Key_Escape, true, "Dentist", {}},
                      InPlaceRow{"EnterKeepsTheTyping", true, "Orthodontist", Qt::Key_Return, true, "Orthodontist",
                                 {"before-update", "update"}}),
    [](const ::testing::TestParamInfo<InPlaceRow>& info) { return std::string(info.param.name); });

}  // namespace
