// The hooks of the window above the planner: each reaction once, when its
// gesture or change happens, and the parent's notifications beside them.
#include "platform/plannerui/tests/plannerfixture.h"

#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// Hook calls are written down as short strings in the order they come, and the tests compare that
// list, the parent's notifications and the storage after a change. The PlannerHooks fixture joins
// a planner to one such recorder. Changes are made through the planner's methods or by messages
// sent to it, without real input. The recorder also steers the planner: its answer to a key
// decides whether the planner handles that key itself.
class CRecordingHooks : public CBCGPPlannerHooks {
public:
    std::vector<std::string> calls;
    BOOL takeKeys = FALSE;
    void OnAppointmentAdded(CBCGPAppointment*) override { calls.push_back("added"); }
    void OnAppointmentUpdated(CBCGPAppointment*) override { calls.push_back("updated"); }
    void OnAppointmentDeleted(CBCGPAppointment*) override { calls.push_back("deleted"); }
    void OnSelectAppointment(CBCGPAppointment*, BOOL selected) override
    {
        calls.push_back(selected ? "selected" : "unselected");
    }
    BOOL OnDblClkCtrl(UINT, CPoint) override
    {
        calls.push_back("double-click");
        return TRUE;
    }
    BOOL OnKeyDownCtrl(UINT key, UINT, UINT) override
    {
        // The key is noted whether or not it is taken, by its decimal code: VK_DELETE gives "key
        // 46".
        calls.push_back("key " + std::to_string(key));
        return takeKeys;
    }
    void OnTypeChanged(int oldType, int newType) override
    {
        calls.push_back("type " + std::to_string(oldType) + ">" + std::to_string(newType));
    }
    void OnDateChanged() override { calls.push_back("date"); }
};

class PlannerHooks : public ::testing::Test {
protected:
    PlannerHooks()
    {
        f.Planner().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
        f.Planner().SetDate(At(2026, 3, 4), FALSE);
        // Attached last, so the type and date set here leave no entries and a test begins with an
        // empty list.
        f.Planner().SetHooks(&hooks);
    }
    CPlannerFixture f;
    CRecordingHooks hooks;
};

TEST_F(PlannerHooks, ChangesSelectionTypeAndDate)
{
    auto p = std::make_unique<CBCGPAppointment>(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist");
    CBCGPAppointment* app = f.Planner().AddAppointment(std::move(p));
    f.Planner().SelectAppointment(app, TRUE, FALSE);
    f.Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    f.Planner().SetDate(At(2026, 4, 2), FALSE);
    f.Planner().SetDate(At(2026, 3, 4), FALSE);
    ASSERT_TRUE(f.Planner().RemoveAppointment(app));
    // The types appear by number, day as 0 and month as 3, and both date changes are noted. The
    // parent hears of the adding and the removal, but not of the selection, the type or the dates.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"added", "selected", "type 0>3", "date", "date", "deleted"}));
    EXPECT_EQ(f.parent.Names(), (std::vector<std::string>{"add", "remove"}));
}

TEST_F(PlannerHooks, KeysGoToTheHookFirst)
{
    CBCGPAppointment* app = f.Add(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist");
    f.Planner().SelectAppointment(app, TRUE, FALSE);
    // Drops the entries made by the preparation, so that the key stands alone in the list.
    hooks.calls.clear();
    hooks.takeKeys = TRUE;
    f.Planner().SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"key 46"}));
    // The hook took the key, so the appointment is still stored.
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 1u);
    // A hook that leaves the key lets the planner delete the selection.
    hooks.takeKeys = FALSE;
    f.Planner().SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 0u);
    // One removal for two presses: the taken key never reached the parent.
    EXPECT_EQ(f.parent.Names(), (std::vector<std::string>{"remove"}));
}

TEST_F(PlannerHooks, ARefusedRemovalKeepsTheAppointment)
{
    CBCGPAppointment* app = f.Add(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist");
    // Minus one refuses the removal, in contrast to the zero used for an occurrence in the next
    // test.
    f.parent.removeAnswer = -1;
    EXPECT_FALSE(f.Planner().RemoveAppointment(app));
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 1u);
}

TEST_F(PlannerHooks, AnOccurrenceRemovedWithAnswerZeroIsCancelledInItsSeries)
{
    auto series = std::make_unique<CBCGPAppointment>(At(2026, 3, 2, 8), At(2026, 3, 2, 9), "Standup");
    CBCGPRecurrenceRuleDaily rule;
    rule.SetDateStart(At(2026, 3, 2));
    // Starts at 8:00 and lasts one hour, the same as the series' own first times.
    rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 1, 0, 0));
    series->SetRecurrenceRule(rule);
    CBCGPAppointment* pSeries = f.Planner().AddAppointment(std::move(series));
    const CBCGPAppointmentArray& shown = f.Planner().GetCurrentView()->GetQueryedAppointments();
    // The day view shows 4 March alone, so the daily series yields one occurrence; the check also
    // guards the index below.
    ASSERT_EQ(shown.GetSize(), 1u);
    f.parent.removeAnswer = 0;
    EXPECT_TRUE(f.Planner().RemoveAppointment(shown[0]));
    // The one stored item is the series. The occurrence was never stored itself, so its removal
    // becomes an exception for 4 March, and the view no longer shows it.
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 1u);
    EXPECT_TRUE(pSeries->GetRecurrence()->IsException(At(2026, 3, 4)));
    EXPECT_EQ(f.Planner().GetCurrentView()->GetQueryedAppointments().GetSize(), 0u);
}

TEST_F(PlannerHooks, ToolTipTellsAnAppointmentWhoseTextDoesNotFit)
{
    f.Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    f.Add(At(2026, 3, 4, 9), At(2026, 3, 4, 10),
          "A description far too long for the narrow box of a month cell, so it is cut");
    f.Planner().SetShowToolTip(1);
    // The tip needs the drawing's answer: paint once into a memory DC.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 700, 520);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    f.Planner().DrawTo(&dc, CRect(0, 0, 700, 520));
    dc.SelectObject(old);
    const auto& pieces = f.Planner().GetCurrentView()->GetPieces();
    ASSERT_EQ(pieces.size(), 1u);
    // Set during drawing, when the text is found not to fit its box; the mouse move below depends
    // on it.
    EXPECT_TRUE(pieces[0].ds.m_bToolTipNeeded);
    const CRect r = pieces[0].ds.m_rect;
    f.Planner().SendMessage(WM_MOUSEMOVE, 0, MakePointParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The tip puts the date and the times before the whole description, not the cut one.
    EXPECT_EQ(f.Planner().GetToolTipText(), "2026-03-04 09:00-10:00 A description far too long for the narrow box of a "
                                            "month cell, so it is cut");
    // Thirty pixels below the box the mouse is off the appointment, and the tip's text is emptied.
    f.Planner().SendMessage(WM_MOUSEMOVE, 0, MakePointParam(r.left, r.bottom + 30));
    EXPECT_EQ(f.Planner().GetToolTipText(), "");
}

}  // namespace
