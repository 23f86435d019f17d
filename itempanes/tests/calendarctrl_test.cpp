// The calendar's planner control: the clipboard that falls back to the
// plain appointments of the selected range, cut and delete of exactly
// those, a paste into another control at another date, the in-place
// editor taking cut, copy and paste while it exists, a damaged block that
// pastes nothing, the query without series and the blink timer.
#include "itempanes/calendar/BCGPCalendarCtrl.h"

#include "corestore/kinds/CalendarTask.h"
#include "platform/plannerui/tests/plannerfixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompt.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// An empty string comes back both when the clipboard cannot be opened and when its text is empty,
// so a test comparing with "" cannot tell the two apart.
std::string ClipboardText()
{
    std::string text;
    if (OpenClipboard(nullptr)) {
        text = GlobalBlockBytes(GetClipboardData(CF_TEXT));
        CloseClipboard();
    }
    // A text block ends in a zero byte, and std::string would count that in comparisons with
    // literals. Without a zero, find gives npos and substr keeps the whole string.
    return text.substr(0, text.find('\0'));
}

// The planner's own format is binary, so the bytes are returned whole. Cutting at the first zero,
// as for text, could lose most of the block.
std::string ClipboardPlannerBytes()
{
    std::string bytes;
    if (OpenClipboard(nullptr)) {
        bytes = GlobalBlockBytes(GetClipboardData(CBCGPPlannerManagerCtrl::GetClipboardFormat()));
        CloseClipboard();
    }
    return bytes;
}

// Leaves the given format as the clipboard's only content. A failed ASSERT_TRUE returns from this
// helper alone; the calling test goes on.
void PutClipboard(UINT format, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The block belongs to the clipboard after this call, so it is not freed here.
    SetClipboardData(format, GlobalBlockOf(bytes.data(), bytes.size()));
    CloseClipboard();
}

std::unique_ptr<CBCGPAppointment> Task(const COleDateTime& start, const COleDateTime& finish, const char* text)
{
    return std::make_unique<CTask>(start, finish, text, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                                   BCGP_PLANNER_DEFAULT_COLOR);
}

// Sorted, so that expectations do not depend on the order in storage. A series is stored as one
// appointment and is listed once, however many days it covers.
std::vector<std::string> Descriptions(const CBCGPPlannerManagerCtrl& planner)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < planner.GetStorage().GetCount(); ++i)
        out.push_back(planner.GetStorage().GetAt(i)->GetDescription());
    std::sort(out.begin(), out.end());
    return out;
}

// The appointment of the description that the current view shows.
CBCGPAppointment* Shown(CBCGPPlannerManagerCtrl& planner, const std::string& description)
{
    // Searches what the view has queried, not the storage: an appointment outside the visible
    // dates gives null. The pointer stays the planner's and must not be deleted by the caller.
    const CBCGPAppointmentArray& shown = planner.GetCurrentView()->GetQueryedAppointments();
    for (std::size_t i = 0; i < shown.GetSize(); ++i)
        if (shown[i]->GetDescription() == description)
            return shown[i];
    return nullptr;
}

// Control A starts with three plain appointments and a daily series, with 4 March 2026 selected;
// control B starts empty at 10 March. Each has its own parent that records notifications.
class CalendarCtrl : public ::testing::Test {
protected:
    CalendarCtrl() : m_A(std::make_unique<CBCGPCalendarCtrl>()), m_B(std::make_unique<CBCGPCalendarCtrl>())
    {
        // The parent hears nothing while the data is filled in, so its record starts empty and the
        // tests can compare the exact list of notifications. Lunch goes in before Dentist, so the
        // order of adding differs from the order of start.
        A().SetNotifyParent(FALSE);
        A().AddAppointment(Task(At(2026, 3, 4, 14), At(2026, 3, 4, 15), "Lunch"));
        A().AddAppointment(Task(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist"));
        A().AddAppointment(Task(At(2026, 3, 5, 9), At(2026, 3, 5, 10), "Next day"));
        auto series = Task(At(2026, 3, 1, 8), At(2026, 3, 1, 8, 30), "Standup");
        CBCGPRecurrenceRuleDaily rule;
        rule.SetDateStart(At(2026, 3, 1));
        // The first span is the start within the day, 08:00, the second the length, 30 minutes.
        // The series therefore also has occurrences on 4, 5 and 7 March, which the tests rely on.
        rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
        series->SetRecurrenceRule(rule);
        A().AddAppointment(std::move(series));
        A().SetNotifyParent(TRUE);
        A().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
        A().SetDate(At(2026, 3, 4), FALSE);
        A().SetSelection(At(2026, 3, 4), At(2026, 3, 4), FALSE);
        B().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
        B().SetDate(At(2026, 3, 10), FALSE);
        // The clipboard is shared by all tests in the process, so content left by an earlier one
        // is removed here.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // The cast holds because the constructor gives both fixtures a CBCGPCalendarCtrl; it must
    // change along with the type created there.
    CBCGPCalendarCtrl& A() { return static_cast<CBCGPCalendarCtrl&>(m_A.Planner()); }
    CBCGPCalendarCtrl& B() { return static_cast<CBCGPCalendarCtrl&>(m_B.Planner()); }

    // Records message boxes instead of showing them. Declared before the two controls, it is
    // destroyed after them and still catches a message from their destruction.
    ui::CScopedHeadlessPrompt m_prompt;
    CPlannerFixture m_A;
    CPlannerFixture m_B;
};

TEST_F(CalendarCtrl, CopyWithNothingSelectedTakesThePlainAppointmentsOfTheRange)
{
    // The fallback to the date range applies only while no appointment is selected.
    ASSERT_EQ(A().GetSelectedAppointmentsCount(), 0);
    EXPECT_TRUE(A().IsEditCopyEnabled());
    EXPECT_TRUE(A().EditCopy());
    // In order of their start; the series' occurrence is left out.
    EXPECT_EQ(ClipboardText(), "2026-03-04 09:00-10:00 Dentist\r\n2026-03-04 14:00-15:00 Lunch");
    EXPECT_EQ(Descriptions(A()), (std::vector<std::string>{"Dentist", "Lunch", "Next day", "Standup"}));
}

// In the month view the paste moves by whole days: from 4 to 10 March is six days, so 09:00 and
// 14:00 stay. Measured from 09:00 to the given midnight, Dentist would land at 00:00 instead.
TEST_F(CalendarCtrl, PasteIntoAnotherControlMovesByTheDifference)
{
    ASSERT_TRUE(A().EditCopy());
    ASSERT_TRUE(B().EditPaste(At(2026, 3, 10)));
    ASSERT_EQ(B().GetStorage().GetCount(), 2u);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < 2; ++i) {
        const CBCGPAppointment* p = B().GetStorage().GetAt(i);
        EXPECT_NE(dynamic_cast<const CTask*>(p), nullptr);
        got.push_back(plannerui::GetClipboardText(*p));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"2026-03-10 09:00-10:00 Dentist", "2026-03-10 14:00-15:00 Lunch"}));
    EXPECT_EQ(m_B.parent.Names(), (std::vector<std::string>{"add", "add"}));
    // The pasted appointments are the selection.
    EXPECT_EQ(B().GetSelectedAppointmentsCount(), 2);
}

// In the day view the earliest start lands on the given time: 4 March 09:00 to 10 March 11:30 is
// six days and 2:30 hours, which takes Lunch from 14:00 to 16:30.
TEST_F(CalendarCtrl, PasteAtATimeMovesByTheExactDifference)
{
    ASSERT_TRUE(A().EditCopy());
    B().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    ASSERT_TRUE(B().EditPaste(At(2026, 3, 10, 11, 30)));
    std::vector<std::string> got;
    for (std::size_t i = 0; i < B().GetStorage().GetCount(); ++i)
        got.push_back(plannerui::GetClipboardText(*B().GetStorage().GetAt(i)));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"2026-03-10 11:30-12:30 Dentist", "2026-03-10 16:30-17:30 Lunch"}));
}

TEST_F(CalendarCtrl, CutRemovesExactlyThePlainAppointmentsOfTheRange)
{
    EXPECT_TRUE(A().EditCut());
    EXPECT_EQ(Descriptions(A()), (std::vector<std::string>{"Next day", "Standup"}));
    EXPECT_EQ(m_A.parent.Names(), (std::vector<std::string>{"remove", "remove"}));
    // A cut that left its operation running would make later cuts, deletes and pastes in this
    // control fail.
    EXPECT_EQ(A().GetChangeOperation(), BCGP_PLANNER_CHANGE_OPERATION_NONE);
    EXPECT_TRUE(B().EditPaste(At(2026, 3, 10)));
    EXPECT_EQ(Descriptions(B()), (std::vector<std::string>{"Dentist", "Lunch"}));
}

TEST_F(CalendarCtrl, DeleteSelectionLeavesTheClipboard)
{
    // Five bytes: the four letters and the terminating zero.
    PutClipboard(CF_TEXT, std::string("kept", 5));
    EXPECT_TRUE(A().DeleteSelection());
    EXPECT_EQ(Descriptions(A()), (std::vector<std::string>{"Next day", "Standup"}));
    EXPECT_EQ(ClipboardText(), "kept");
}

TEST_F(CalendarCtrl, NothingIsCutPastedOrDeletedWhileAnotherChangeRuns)
{
    ASSERT_TRUE(A().EditCopy());
    ASSERT_TRUE(A().UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION_DRAG));
    EXPECT_FALSE(A().EditCut());
    EXPECT_FALSE(A().DeleteSelection());
    EXPECT_FALSE(A().EditPaste(At(2026, 3, 20)));
    // The refused calls must not end the drag, which belongs to someone else.
    EXPECT_EQ(A().GetChangeOperation(), BCGP_PLANNER_CHANGE_OPERATION_DRAG);
    EXPECT_EQ(Descriptions(A()), (std::vector<std::string>{"Dentist", "Lunch", "Next day", "Standup"}));
    A().UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION_NONE, TRUE);
    EXPECT_TRUE(A().EditPaste(At(2026, 3, 20)));
    EXPECT_EQ(A().GetChangeOperation(), BCGP_PLANNER_CHANGE_OPERATION_NONE);
    // The four stored at the start and the two pasted.
    EXPECT_EQ(A().GetStorage().GetCount(), 6u);
}

TEST_F(CalendarCtrl, ARangeWithOnlyASeriesCannotBeCopied)
{
    // On 7 March there is only an occurrence of Standup, and occurrences do not count as plain
    // appointments.
    A().SetSelection(At(2026, 3, 7), At(2026, 3, 7), FALSE);
    EXPECT_FALSE(A().IsEditCopyEnabled());
    EXPECT_FALSE(A().EditCopy());
    EXPECT_FALSE(A().DeleteSelection());
}

TEST_F(CalendarCtrl, SelectedAppointmentsAreCopiedRatherThanTheRange)
{
    // Next day lies on 5 March, outside the selected range, so its text on the clipboard can only
    // come from the selected appointment.
    CBCGPAppointment* pNext = Shown(A(), "Next day");
    ASSERT_NE(pNext, nullptr);
    A().SelectAppointment(pNext, TRUE, FALSE);
    ASSERT_TRUE(A().EditCopy());
    EXPECT_EQ(ClipboardText(), "2026-03-05 09:00-10:00 Next day");
}

TEST_F(CalendarCtrl, QueryStoredAppointmentsCanLeaveOutSeries)
{
    CBCGPAppointmentArray all, plain;
    A().QueryStoredAppointments(all, At(2026, 3, 4), At(2026, 3, 5), FALSE);
    A().QueryStoredAppointments(plain, At(2026, 3, 4), At(2026, 3, 5), TRUE);
    // Dentist, Lunch and the Standup occurrence of 4 March. The end is a moment, midnight at the
    // start of 5 March, so that day's 08:00 and 09:00 appointments are not included.
    EXPECT_EQ(all.GetSize(), 3u);
    EXPECT_EQ(plain.GetSize(), 2u);
}

// The function receives the bytes of a good block and returns those to paste; the name becomes
// part of the test's name.
struct DamagedRow {
    const char* name;
    std::function<std::string(std::string)> damage;
};

class CalendarCtrlDamaged : public CalendarCtrl, public ::testing::WithParamInterface<DamagedRow> {};

// A damaged or cut block pastes nothing, shows the message, and the
// operation ends.
TEST_P(CalendarCtrlDamaged, PastesNothingAndSaysSo)
{
    ASSERT_TRUE(A().EditCopy());
    // The good block is read and damaged before PutClipboard runs, since arguments are evaluated
    // first; PutClipboard then empties the clipboard.
    PutClipboard(CBCGPPlannerManagerCtrl::GetClipboardFormat(), GetParam().damage(ClipboardPlannerBytes()));
    EXPECT_FALSE(B().EditPaste(At(2026, 3, 10)));
    // The paste is all or nothing: even when the first record is whole and only the second is cut,
    // the first is not added.
    EXPECT_EQ(B().GetStorage().GetCount(), 0u);
    EXPECT_TRUE(m_B.parent.notes.empty());
    EXPECT_EQ(B().GetChangeOperation(), BCGP_PLANNER_CHANGE_OPERATION_NONE);
    const auto records = m_prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, kPlannerPasteFailedText);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CalendarCtrlDamaged,
    ::testing::Values(DamagedRow{"CutInTheSecondRecord", [](std::string s) { return s.substr(0, s.size() - 3); }},
                      DamagedRow{"CutInTheHeader", [](std::string s) { return s.substr(0, 7); }},
                      DamagedRow{"CountTooHigh",
                                 [](std::string s) {
                                     // Raises the count to 3 while the block holds the two records
                                     // copied from A.
                                     s[8] = 3;
                                     return s;
                                 }},
                      DamagedRow{"NotABlock", [](std::string) { return std::string("plain text"); }}),
    RowName<DamagedRow>);

// In-place editing: while the editor (child 2) exists, cut, copy and paste
// act on its text and the planner's data stay as they are.
struct EditorRow {
    // Each act also checks its own return value; the test compares the texts afterwards.
    const char* name;
    std::function<void(CBCGPCalendarCtrl&)> act;
    const char* editorText;     // after the act
    const char* clipboardText;  // after the act
};

class CalendarCtrlEditor : public CalendarCtrl, public ::testing::WithParamInterface<EditorRow> {};

TEST_P(CalendarCtrlEditor, ClipboardGoesToTheEditor)
{
    const EditorRow& row = GetParam();
    CBCGPAppointment* pApp = Shown(A(), "Dentist");
    ASSERT_NE(pApp, nullptr);
    A().SelectAppointment(pApp, TRUE, FALSE);
    A().AdjustLayout(FALSE);
    ASSERT_TRUE(A().EditAppointmentInPlace(pApp));
    CEdit* pEdit = A().GetInPlaceEdit();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(A().GetDlgItem(2), pEdit);
    // Only text is on the clipboard now, so planner bytes found after the act would mean that the
    // planner had copied an appointment.
    PutClipboard(CF_TEXT, std::string("Clip", 5));
    pEdit->SetSel(0, 3);   // "Den"
    row.act(A());
    EXPECT_EQ(pEdit->GetWindowText(), row.editorText);
    EXPECT_EQ(ClipboardText(), row.clipboardText);
    EXPECT_TRUE(ClipboardPlannerBytes().empty());
    // Even after a cut or paste in the editor the appointment keeps its description, because the
    // text is only taken over when editing ends with Enter.
    EXPECT_EQ(pApp->GetDescription(), "Dentist");
    EXPECT_TRUE(m_A.parent.notes.empty());
    EXPECT_EQ(Descriptions(A()), (std::vector<std::string>{"Dentist", "Lunch", "Next day", "Standup"}));
}

// Copy, cut and paste return false although they worked on the editor's text: the result speaks of
// appointments. Delete changes neither the planner nor the editor. With "Den" selected in
// "Dentist", cut leaves "tist" and paste gives "Cliptist".
INSTANTIATE_TEST_SUITE_P(
    Acts, CalendarCtrlEditor,
    ::testing::Values(EditorRow{"Copy", [](CBCGPCalendarCtrl& c) { EXPECT_FALSE(c.EditCopy()); }, "Dentist", "Den"},
                      EditorRow{"Cut", [](CBCGPCalendarCtrl& c) { EXPECT_FALSE(c.EditCut()); }, "tist", "Den"},
                      EditorRow{"Paste", [](CBCGPCalendarCtrl& c) { EXPECT_FALSE(c.EditPaste()); }, "Cliptist", "Clip"},
                      EditorRow{"Delete", [](CBCGPCalendarCtrl& c) { EXPECT_FALSE(c.DeleteSelection()); }, "Dentist",
                                "Clip"},
                      EditorRow{"CanCopy", [](CBCGPCalendarCtrl& c) { EXPECT_TRUE(c.IsEditCopyEnabled()); }, "Dentist",
                                "Clip"}),
    RowName<EditorRow>);

TEST_F(CalendarCtrl, EscapeEndsTheEditorWithoutAChangeAndEnterKeepsTheText)
{
    CBCGPAppointment* pApp = Shown(A(), "Dentist");
    ASSERT_NE(pApp, nullptr);
    A().SelectAppointment(pApp, TRUE, FALSE);
    ASSERT_TRUE(A().EditAppointmentInPlace(pApp));
    A().GetInPlaceEdit()->SetWindowText("Changed");
    // The key ends the editor and GetInPlaceEdit gives null afterwards, so the pointer is fetched
    // anew for each use rather than kept.
    A().GetInPlaceEdit()->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(A().GetInPlaceEdit(), nullptr);
    EXPECT_EQ(A().GetDlgItem(2), nullptr);
    EXPECT_EQ(pApp->GetDescription(), "Dentist");
    EXPECT_TRUE(m_A.parent.notes.empty());

    ASSERT_TRUE(A().EditAppointmentInPlace(pApp));
    A().GetInPlaceEdit()->SetWindowText("Orthodontist");
    A().GetInPlaceEdit()->SendMessage(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(A().GetInPlaceEdit(), nullptr);
    EXPECT_EQ(pApp->GetDescription(), "Orthodontist");
    // Only Enter notifies the parent, once before the change and once after it; Escape left the
    // record empty.
    EXPECT_EQ(m_A.parent.Names(), (std::vector<std::string>{"before-update", "update"}));
}

TEST_F(CalendarCtrl, BlinkPhaseRepaintsAtTheStepsTo800AndTo0)
{
    std::vector<int> phases;
    std::vector<int> repaintedAt;
    for (int i = 0; i < 14; ++i) {
        const int before = A().GetInvalidateCount();
        // The timer message is sent directly, so the test needs no waiting. Each one adds 100 to
        // the phase, and the step after 1300 returns to 0.
        A().SendMessage(WM_TIMER, CBCGPCalendarCtrl::kBlinkTimer);
        phases.push_back(A().GetBlinkPhase());
        if (A().GetInvalidateCount() != before)
            repaintedAt.push_back(A().GetBlinkPhase());
    }
    EXPECT_EQ(phases, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 0}));
    // Of 14 ticks only the eighth and the last repaint, where the blink changes state; the others
    // just count.
    EXPECT_EQ(repaintedAt, (std::vector<int>{800, 0}));
    EXPECT_TRUE(A().IsBlinkOn());
}

}  // namespace
