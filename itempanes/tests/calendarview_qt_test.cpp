// The calendar view on the Qt face, offscreen, over a data file made by
// qbx: the tasks load into the planner, a drag down one slot of the day
// view is one change of the task item and one undo step, and the new begin
// is what a fresh process reads after the save; removals of a series, of
// one occurrence and of a locked task; what a double click on empty cells
// hands the dialog in each view; Delete without a question; the captions
// against GNU date's text in two locales.
#include "itempanes/calendar/AppointmentDlg.h"
#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/RecurrenceConfirmDlg.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/userlocale.h"

#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Minutes are the finest unit here, so two times that differ in seconds give the same text; a
// caller that cares about seconds has to add them itself. The fixed layout lets tests compare
// against plain literals.
std::string Text(const COleDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return buf;
}

QPoint Q(const CPoint& p) { return QPoint(p.x, p.y); }

// Runs the qbx program and gives back the last line it printed, after stripping trailing line
// ends: "a\nb\n" yields "b", and output without a line break comes back whole. A nonzero exit is
// recorded with EXPECT, so the caller carries on with whatever was printed.
std::string Qbx(const std::vector<std::string>& args)
{
    std::vector<std::string> argv {QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    EXPECT_EQ(testsupport::RunProcess(argv, &output), 0) << output;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
}

// Searches by note from the front, so the first of several equal notes wins. The match is turned
// into its node through the identifier, and nullptr means that no task carries the note, which the
// tests use as proof of a removal.
CCalendarTaskNode* TaskNamed(CCalendarNode& calendar, const std::string& note)
{
    for (int i = 0; i < calendar.GetTaskCount(); ++i)
        if (calendar.GetTaskAt(i).GetNote() == note)
            return calendar.GetTaskNode(calendar.GetTaskAt(i).GetID());
    return nullptr;
}

// Fixture that joins a real data file, its main calendar and a planner window. SetUp prepares the
// file and the options, Show builds the window on request, and TearDown takes the window side
// apart before the members are destroyed. Tests may change the calendar between SetUp and Show, so
// that the planner first loads the changed state.
class CalendarViewRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    void SetUp() override
    {
        // The file is made by separate qbx runs and then opened here, so the tests start from
        // stored data and not from objects built in memory. Dentist and Lunch lie on different
        // days, so a day view on either date has one of them.
        m_Path = testsupport::MakeTempFolder("road") + "/road.qbx";
        Qbx({"new", m_Path});
        Qbx({"add", m_Path, "--kind", "task", "--begin", "2030-05-01 09:00", "--end", "2030-05-01 10:00", "--text",
             "Dentist"});
        Qbx({"add", m_Path, "--kind", "task", "--begin", "2030-05-02 12:00", "--end", "2030-05-02 13:00", "--text",
             "Lunch"});
        m_QBXOptions.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("attachments"));
        m_pFile = std::make_unique<CDataFileDocument>(&m_QBXOptions, CDataFileDocument::Access::Edit,
                                                      CDataFileDocument::Reports::ToCaller);
        ASSERT_TRUE(m_pFile->Open(m_Path)) << m_pFile->GetFailureText();
        m_pCalendar = m_pFile->GetDocument().GetCalendarManager().GetMainCalendar();
        ASSERT_NE(m_pCalendar, nullptr);
        // A day view row stands for 30 minutes with this delta. The drag test depends on it: one
        // row down must mean 09:00 becoming 09:30.
        m_Options.SetDefaults();
        m_Options.SetPlannerType(BCGP_PLANNER_TYPE_DAY);
        m_Options.SetDayTimeDelta(BCGP_PLANNER_TIME_DELTA_30);
        // The calendar code gets the address of a fixture member here, so TearDown has to withdraw
        // it before the fixture goes away.
        SetCalendarOptions(&m_Options);
    }

    // The window: a host with the template's frame and view, on a date.
    void Show(int type, const COleDateTime& date)
    {
        // The type reaches the view through the options alone, since nothing below passes it on;
        // it therefore has to be set before the template creates the view.
        m_Options.SetPlannerType(type);
        ASSERT_TRUE(m_Host.CreateEx(0, WS_POPUP | WS_VISIBLE, "Calendar", CRect(0, 0, 760, 560), nullptr, 0));
        m_pTemplate = std::make_unique<CDocTemplate>(
            0, [] { return std::make_unique<CBCGCalendarDoc>(); }, [] { return std::make_unique<CFrameWnd>(); },
            [] { return std::make_unique<CBCGCalendarView>(); });
        m_pDoc = static_cast<CBCGCalendarDoc*>(m_pTemplate->CreateNewDocument());
        // Calendar and date range are given to the document before the frame and view exist, so
        // they are in place when InitialUpdateFrame runs the first update.
        m_pDoc->SetCalendar(m_pCalendar);
        m_pDoc->SetDateRange(date, date);
        CFrameWnd* pFrame = m_pTemplate->CreateNewFrame(m_pDoc, &m_Host, CRect(0, 0, 760, 560));
        ASSERT_NE(pFrame, nullptr);
        m_pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
        m_pView = m_pDoc->GetCalendarViews().at(0);
        Planner().SetDate(date, TRUE);
        QWidget* top = uiqt::GetWidget(m_Host);
        ASSERT_NE(top, nullptr);
        top->show();
        // Mouse and key events are sent to the widget later, so the test waits for the window to
        // be really visible instead of relying on show() having taken effect.
        ASSERT_TRUE(testsupport::RunQtUntil([top] { return top->isVisible(); }));
        // This is the planner's own widget and not the host's: the rectangles and points the
        // planner reports can then be used as event positions without conversion.
        m_pWidget = uiqt::GetWidget(Planner());
        ASSERT_NE(m_pWidget, nullptr);
    }

    void TearDown() override
    {
        // The template goes first, while the host window that parents its frame still exists. A
        // test that never called Show has neither, which reset() and the handle check both allow.
        m_pTemplate.reset();
        if (m_Host.GetSafeHwnd())
            m_Host.DestroyWindow();
        SetCalendarOptions(nullptr);
        // The undo switch is static and outlives the fixture, so it is put back to its resting
        // state, suspended, for the next test in this process.
        CCalendarNode::SuspendUndo(true);
    }

    // Goes through m_pView, so it may be used only after Show has filled that pointer.
    CBCGPCalendarCtrl& Planner() { return m_pView->GetCalendarCtrl(); }
    // Searches what the current view has queried, not the planner's whole storage. An appointment
    // can thus be stored and still give nullptr here, for instance because it lies on another day
    // or because its occurrence was cancelled.
    CBCGPAppointment* Shown(const std::string& description)
    {
        const CBCGPAppointmentArray& apps = Planner().GetCurrentView()->GetQueryedAppointments();
        for (std::size_t i = 0; i < apps.GetSize(); ++i)
            if (apps[i]->GetDescription() == description)
                return apps[i];
        return nullptr;
    }
    // Tests take this count before and after an action and compare the difference, so steps from
    // their own preparation do not matter.
    std::size_t UndoSteps() { return m_pFile->GetDocument().GetUndoManager().GetUndoList().size(); }

    // Members are destroyed in reverse order, so the face, declared first, outlives the windows
    // and the document below it.
    uiqt::CQtFace m_face;
    // Stands in for the user: tests queue a script per expected dialog, and its return value
    // becomes the button pressed.
    ui::CScopedHeadlessPrompt m_prompt;
    std::string m_Path;
    testsupport::CFakeOptions m_QBXOptions;
    // Holds a pointer to m_QBXOptions, which is declared above it and therefore lives longer.
    std::unique_ptr<CDataFileDocument> m_pFile;
    // Belongs to the document inside m_pFile and is not to be deleted here.
    CCalendarNode* m_pCalendar = nullptr;
    CCalendarOptions m_Options;
    CWnd m_Host;
    std::unique_ptr<CDocTemplate> m_pTemplate;
    CBCGCalendarDoc* m_pDoc = nullptr;
    CBCGCalendarView* m_pView = nullptr;
    QWidget* m_pWidget = nullptr;
};

TEST_F(CalendarViewRoad, ADragDownOneSlotIsOneChangeAndOneUndoStepAndIsSaved)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 1, 0, 0, 0));
    // The storage holds both tasks although the view is on a single day.
    EXPECT_EQ(Planner().GetStorage().GetCount(), 2u);
    EXPECT_FALSE(m_pDoc->IsModified());
    CBCGPAppointment* pApp = Shown("Dentist");
    ASSERT_NE(pApp, nullptr);
    // The planner's appointments are CTask objects, which is what carries the identifier linking
    // them to the calendar's task items.
    const CQBXID id = static_cast<CTask*>(pApp)->GetID();
    EXPECT_EQ(id, TaskNamed(*m_pCalendar, "Dentist")->GetID());

    const std::size_t before = UndoSteps();
    const CRect r = Planner().GetCurrentView()->GetAppointmentRect(pApp);
    ASSERT_FALSE(r.IsRectEmpty());
    const int row = Planner().GetCurrentView()->GetRowHeight();
    // The grip is half a row below the top edge and centred across, inside the 09:00 slot and away
    // from the borders. Moving by one full row height lands on the same spot of the 09:30 slot.
    const CPoint from((r.left + r.right) / 2, r.top + row / 2);
    const CPoint to(from.x, from.y + row);
    QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(from));
    // The pointer travels in quarters, for a row of 20 pixels at 5, 10, 15 and 20, so the last
    // move is already at the release point. Were each move written to the model, the undo count
    // below would grow by more than one.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(m_pWidget, Q(CPoint(from.x, from.y + row * i / 4)));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(to));

    // The node is looked up again by the old identifier: a drag done as remove and insert under a
    // new identifier would fail here even with the right times.
    CCalendarTaskNode* pNode = m_pCalendar->GetTaskNode(id);
    ASSERT_NE(pNode, nullptr) << "the same task item";
    EXPECT_EQ(Text(pNode->GetTask().GetBegin()), "2030-05-01 09:30");
    EXPECT_EQ(Text(pNode->GetTask().GetEnd()), "2030-05-01 10:30");
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_FALSE(m_pView->IsUpdatingModel());
    EXPECT_TRUE(CCalendarNode::IsSuspendUndo()) << "the switch came back";
    EXPECT_TRUE(m_pDoc->IsModified());

    ASSERT_TRUE(m_pFile->GetDocument().GetUndoManager().Undo(true));
    // Fetched afresh after the undo, so the test does not depend on the node object having
    // survived it.
    pNode = m_pCalendar->GetTaskNode(id);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(Text(pNode->GetTask().GetBegin()), "2030-05-01 09:00");
    ASSERT_TRUE(m_pFile->GetDocument().GetUndoManager().Redo());
    EXPECT_EQ(Text(m_pCalendar->GetTaskNode(id)->GetTask().GetBegin()), "2030-05-01 09:30");

    // The redo above left the task at 09:30, and that is the state saved. Reading it back in this
    // process could be answered from memory, hence the second process.
    ASSERT_EQ(m_pFile->Save(), S_OK);
    // The path travels in the environment because the child is this same test program, started
    // with a filter for the reader test. The variable is removed afterwards so that the reader
    // skips itself when its turn comes in this process.
    setenv("QBX_ROAD_FILE", m_Path.c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/proc/self/exe", "--gtest_filter=CalendarViewRoadReader.*"}, &output), 0)
        << output;
    unsetenv("QBX_ROAD_FILE");
    EXPECT_NE(output.find("task Dentist 2030-05-01 09:30"), std::string::npos) << output;
    EXPECT_NE(output.find("task Lunch 2030-05-02 12:00"), std::string::npos) << output;
}

// Run by the test above in a process of its own: the begins of the saved
// file's tasks.
TEST(CalendarViewRoadReader, PrintsTheSavedBegins)
{
    // In an ordinary run of the whole program the variable is missing and the test counts as
    // skipped, not failed.
    const char* path = std::getenv("QBX_ROAD_FILE");
    if (!path)
        GTEST_SKIP() << "run by CalendarViewRoad with a file";
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("attachments"));
    CDataFileDocument file(&options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(file.Open(path)) << file.GetFailureText();
    CCalendarNode* pCalendar = file.GetDocument().GetCalendarManager().GetMainCalendar();
    ASSERT_NE(pCalendar, nullptr);
    // The parent test searches for these exact lines, so the format here and the strings there
    // must change together.
    for (int i = 0; i < pCalendar->GetTaskCount(); ++i)
        std::printf("task %s %s\n", pCalendar->GetTaskAt(i).GetNote().c_str(),
                    Text(pCalendar->GetTaskAt(i).GetBegin()).c_str());
}

// One removal and its expected outcome. The counts start from three task items: Dentist, Lunch and
// the Standup series that the test adds.
struct RemoveRow {
    const char* name;
    const char* description;   // the appointment removed
    bool occurrence;           // an occurrence of the series on 2030-05-03
    bool lock;                 // its task item locked from deletion
    int choice;                // the confirmation: 1 this occurrence, 0 the series, -1 Cancel, -2 none
    // What stays afterwards: the task items, the series' cancelled dates,
    // the planner's appointments, the undo steps added.
    int tasksAfter;
    std::size_t exceptionsAfter;
    std::size_t plannerAfter;
    std::size_t undoAdded;
};

class CalendarViewRemoval : public CalendarViewRoad, public ::testing::WithParamInterface<RemoveRow> {};

TEST_P(CalendarViewRemoval, ReachesTheModelAsOneStepOrNotAtAll)
{
    const RemoveRow& row = GetParam();
    {
        // The series goes into the calendar before Show, so the planner loads it like any stored
        // task. Its undo step, if any, comes before the count is taken.
        CTask series(COleDateTime(2030, 5, 1, 8, 0, 0), COleDateTime(2030, 5, 1, 8, 30, 0), "Standup",
                     BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        CBCGPRecurrenceRuleDaily rule;
        rule.SetDateStart(COleDateTime(2030, 5, 1, 0, 0, 0));
        rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
        series.SetRecurrenceRule(rule);
        ASSERT_NE(m_pCalendar->InsertTask(series), nullptr);
    }
    if (row.lock)
        TaskNamed(*m_pCalendar, row.description)->SetLockedForDelete(true);
    // On 3 May neither Dentist nor Lunch takes place, and the series appears as an occurrence
    // generated from its rule, which the IsRecurrenceClone check confirms. The plain tasks are
    // removed on 1 May, where Dentist lies.
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, row.occurrence ? 3 : 1, 0, 0, 0));
    const CQBXID seriesID = TaskNamed(*m_pCalendar, "Standup")->GetID();
    CBCGPAppointment* pApp = Shown(row.description);
    ASSERT_NE(pApp, nullptr);
    ASSERT_EQ(pApp->IsRecurrenceClone(), row.occurrence);
    // Choices 1 and 0 answer with OK and differ in the radio button, -1 cancels, and -2 queues
    // nothing because no question is expected for a task outside a series.
    if (row.choice >= 0)
        m_prompt.QueueDialogScript([&row](CDialog& dialog) {
            // The cast to a reference throws if another kind of dialog comes up, so a wrong
            // question cannot pass unnoticed.
            auto& confirm = dynamic_cast<CRecurrenceConfirmDlg&>(dialog);
            EXPECT_FALSE(confirm.IsOpenForm());
            EXPECT_EQ(confirm.GetSubject(), "Standup");
            confirm.SetRadio(row.choice == 1);
            return IDOK;
        });
    else if (row.choice == -1)
        m_prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    const std::size_t before = UndoSteps();
    const int tasksBefore = m_pCalendar->GetTaskCount();
    Planner().RemoveAppointment(pApp, TRUE, TRUE);

    // With three tasks at the start this comes down to tasksAfter: for PlainTask, 3 - 3 + 2 gives
    // 2.
    EXPECT_EQ(m_pCalendar->GetTaskCount(), tasksBefore - 3 + row.tasksAfter);
    CCalendarTaskNode* pSeries = m_pCalendar->GetTaskNode(seriesID);
    // A series that is gone and a series without cancelled dates both count as zero; the task
    // count above tells the two apart.
    const std::size_t exceptions =
        pSeries && pSeries->GetTask().GetRecurrence() ? pSeries->GetTask().GetRecurrence()->GetExceptionDays().size() : 0;
    EXPECT_EQ(exceptions, row.exceptionsAfter);
    // A series is a single entry in the storage however many days it covers, so cancelling one
    // occurrence leaves the count at 3.
    EXPECT_EQ(Planner().GetStorage().GetCount(), row.plannerAfter);
    EXPECT_EQ(UndoSteps(), before + row.undoAdded);
    if (row.exceptionsAfter == 1) {
        EXPECT_EQ(Shown("Standup"), nullptr) << "the occurrence is gone from the planner too";
    }
    EXPECT_TRUE(CCalendarNode::IsSuspendUndo());
}

// OneOccurrence keeps all three tasks and gains one cancelled date, while OccurrenceThenSeries
// loses the series and so ends with 2 tasks and no dates. Cancel and the locked task must leave
// everything as it was, including the undo list.
INSTANTIATE_TEST_SUITE_P(
    PlannerModelRoad, CalendarViewRemoval,
    ::testing::Values(RemoveRow {"PlainTask", "Dentist", false, false, -2, 2, 0, 2, 1},
                      RemoveRow {"OneOccurrence", "Standup", true, false, 1, 3, 1, 3, 1},
                      RemoveRow {"OccurrenceThenSeries", "Standup", true, false, 0, 2, 0, 2, 1},
                      RemoveRow {"OccurrenceCancelled", "Standup", true, false, -1, 3, 0, 3, 0},
                      RemoveRow {"LockedTask", "Dentist", false, true, -2, 3, 0, 3, 0}),
    [](const ::testing::TestParamInfo<RemoveRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What the appointment dialog was handed, as text.
struct Handed {
    // Counts the dialogs seen, so a dialog that never opened and one that opened twice both show
    // up.
    int runs = 0;
    std::string start, finish;
    bool allDay = false;
    bool isNew = false;
};

class CalendarViewEdges : public CalendarViewRoad {
protected:
    // The next dialog records what it got and is cancelled.
    void RecordNextDialog()
    {
        // The values are copied out while the dialog is running, since the appointment is reached
        // through the dialog. Cancelling then lets the caller check that nothing was added.
        m_prompt.QueueDialogScript([this](CDialog& dialog) {
            auto& dlg = dynamic_cast<CAppointmentDlg&>(dialog);
            ++m_Handed.runs;
            m_Handed.start = Text(dlg.GetAppointment().GetStart());
            // The seconds are appended without padding, so a full minute ends in ":0" and the end
            // of a day in ":59". They separate an end at 23:59:59 from one at 23:59:00.
            m_Handed.finish = Text(dlg.GetAppointment().GetFinish()) + ":" +
                              std::to_string(dlg.GetAppointment().GetFinish().GetSecond());
            m_Handed.allDay = dlg.GetAppointment().IsAllDay();
            // New means that the planner's storage does not hold this very object yet.
            m_Handed.isNew = Planner().GetStorage().Contains(&dlg.GetAppointment()) == false;
            return IDCANCEL;
        });
    }
    Handed m_Handed;
};

struct DoubleClickRow {
    const char* name;
    int type;
    // Where: the day and, in the day views, the slot's time.
    int day, hour, minute;
    const char* start;
    const char* finish;
    bool allDay;
};

class CalendarViewDoubleClick : public CalendarViewEdges, public ::testing::WithParamInterface<DoubleClickRow> {};

TEST_P(CalendarViewDoubleClick, OnAnEmptyCellHandsTheDialogANewAppointment)
{
    const DoubleClickRow& row = GetParam();
    Show(row.type, COleDateTime(2030, 5, row.day, 0, 0, 0));
    const COleDateTime at(2030, 5, row.day, row.hour, row.minute, 0);
    CBCGPPlannerView& view = *Planner().GetCurrentView();
    // The point of the cell: found through the view's own map of points.
    CPoint point(-1, -1);
    const CRect client = view.GetAppsRect();
    // Scans the view in steps of 7 by 2 pixels and keeps the first point that belongs to the
    // wanted time, lies in the client part and has no appointment under it. No pixel positions are
    // written into the test, so a change of layout does not break it.
    for (int y = client.top + 1; y < client.bottom && point.x < 0; y += 2)
        for (int x = client.left + 1; x < client.right && point.x < 0; x += 7) {
            const COleDateTime d = view.GetDateFromPoint(CPoint(x, y));
            const int hit = view.HitTest(CPoint(x, y));
            // The times are compared as exact values, so the view must return the start of the
            // cell and not some moment inside it. The point taken is 3 pixels lower, off the
            // cell's upper edge.
            if (d.GetStatus() == COleDateTime::valid && d.m_dt == at.m_dt && hit == BCGP_PLANNER_HITTEST_CLIENT &&
                !view.GetAppointmentFromPoint(CPoint(x, y)))
                point = CPoint(x, y + 3);
        }
    ASSERT_GE(point.x, 0) << "no empty cell of " << Text(at);
    const std::size_t before = Planner().GetStorage().GetCount();
    RecordNextDialog();
    // The plain click comes first, as with a real mouse, and must not open the dialog itself: one
    // run is expected for both calls together.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(point));
    QTest::mouseDClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, Q(point));
    EXPECT_EQ(m_Handed.runs, 1);
    EXPECT_TRUE(m_Handed.isNew);
    EXPECT_EQ(m_Handed.start, row.start);
    EXPECT_EQ(m_Handed.finish, row.finish);
    EXPECT_EQ(m_Handed.allDay, row.allDay);
    EXPECT_EQ(Planner().GetStorage().GetCount(), before) << "a cancelled new appointment is not added";
}

// For the Day row the selected slot ends at 10:59:59, and one second more gives 11:00:00, written
// "11:00:0". The month row keeps its 23:59:59, because the selection is passed on unchanged there.
INSTANTIATE_TEST_SUITE_P(
    CalendarViewEdgeCases, CalendarViewDoubleClick,
    ::testing::Values(
        // The day views: the slot's times, the end one second after the
        // selection's last second.
        DoubleClickRow {"Day", BCGP_PLANNER_TYPE_DAY, 6, 10, 30, "2030-05-06 10:30", "2030-05-06 11:00:0", false},
        DoubleClickRow {"WorkWeek", BCGP_PLANNER_TYPE_WORK_WEEK, 7, 14, 0, "2030-05-07 14:00", "2030-05-07 14:30:0", false},
        // The week and month views: all day, the selection as it is.
        DoubleClickRow {"Week", BCGP_PLANNER_TYPE_WEEK, 8, 0, 0, "2030-05-08 00:00", "2030-05-08 23:59:59", true},
        DoubleClickRow {"Month", BCGP_PLANNER_TYPE_MONTH, 15, 0, 0, "2030-05-15 00:00", "2030-05-15 23:59:59", true}),
    [](const ::testing::TestParamInfo<DoubleClickRow>& info) { return std::string(info.param.name); });

TEST_F(CalendarViewEdges, ANewAppointmentOfTheMonthViewRunsAnHourFromTheFirstWorkingHourOrAllDay)
{
    Show(BCGP_PLANNER_TYPE_MONTH, COleDateTime(2030, 5, 15, 0, 0, 0));
    // The number reads as hours and minutes, not as a decimal fraction: 8.30 means 08:30, which is
    // the start expected below, and the end follows one hour later.
    Planner().SetWorkingHourMinuteInterval(8.30, 17.0, FALSE);
    Planner().SetSelection(COleDateTime(2030, 5, 15, 0, 0, 0), COleDateTime(2030, 5, 15, 0, 0, 0), FALSE);
    RecordNextDialog();
    // A null appointment asks for a new one, with its times taken from the planner's selection.
    m_pView->EditAppointment(nullptr, Planner().GetDate(), FALSE, FALSE);
    EXPECT_EQ(m_Handed.start, "2030-05-15 08:30");
    EXPECT_EQ(m_Handed.finish, "2030-05-15 09:30:0");
    EXPECT_FALSE(m_Handed.allDay);
    // Over two days, swapped: all day from the earlier.
    Planner().SetSelection(COleDateTime(2030, 5, 17, 0, 0, 0), COleDateTime(2030, 5, 16, 0, 0, 0), FALSE);
    RecordNextDialog();
    m_pView->EditAppointment(nullptr, Planner().GetDate(), FALSE, FALSE);
    EXPECT_EQ(m_Handed.start, "2030-05-16 00:00");
    EXPECT_EQ(m_Handed.finish, "2030-05-17 23:59:59");
    EXPECT_TRUE(m_Handed.allDay);
}

TEST_F(CalendarViewEdges, SavingTheDialogAddsTheNewTaskToTheCalendar)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 6, 0, 0, 0));
    // The selection gives the new task its start, 15:00, as the dialog script fills in nothing but
    // the subject.
    Planner().SetSelection(COleDateTime(2030, 5, 6, 15, 0, 0), COleDateTime(2030, 5, 6, 15, 0, 0), FALSE);
    m_prompt.QueueDialogScript([](CDialog& dialog) {
        // The subject the user types; Save and Close writes it.
        dialog.SetDlgItemText(CAppointmentDlg::kSubjectId, "Call back");
        return IDOK;
    });
    const std::size_t before = UndoSteps();
    m_pView->EditAppointment(nullptr, Planner().GetDate(), FALSE, FALSE);
    CCalendarTaskNode* pNode = TaskNamed(*m_pCalendar, "Call back");
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(Text(pNode->GetTask().GetBegin()), "2030-05-06 15:00");
    CBCGPAppointment* pShown = Shown("Call back");
    // The planner shows its own object beside the calendar's node. Without the shared identifier a
    // later change in the planner could not find its task item.
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(static_cast<CTask*>(pShown)->GetID(), pNode->GetID()) << "the copy took the new item's identifier";
    EXPECT_EQ(UndoSteps(), before + 1);
    // One undo takes the whole insertion back, matching the single step counted above.
    ASSERT_TRUE(m_pFile->GetDocument().GetUndoManager().Undo(true));
    EXPECT_EQ(TaskNamed(*m_pCalendar, "Call back"), nullptr);
}

TEST_F(CalendarViewEdges, ARecurringTaskSavedStaysTheSameTaskItem)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 1, 0, 0, 0));
    CBCGPAppointment* pApp = Shown("Dentist");
    ASSERT_NE(pApp, nullptr);
    const CQBXID id = static_cast<CTask*>(pApp)->GetID();
    // The script turns the single task into a daily series at its old time, 09:00 for one hour, so
    // the recurrence is the one thing that changes.
    m_prompt.QueueDialogScript([](CDialog& dialog) {
        CBCGPRecurrenceRuleDaily rule;
        rule.SetDateStart(COleDateTime(2030, 5, 1, 0, 0, 0));
        rule.SetTimeInterval(COleDateTimeSpan(0, 9, 0, 0), COleDateTimeSpan(0, 1, 0, 0));
        dynamic_cast<CAppointmentDlg&>(dialog).SetRecurrenceRule(&rule);
        return IDOK;
    });
    m_pView->EditAppointment(pApp, Planner().GetDate(), FALSE, FALSE);
    CCalendarTaskNode* pNode = m_pCalendar->GetTaskNode(id);
    ASSERT_NE(pNode, nullptr) << "the same identifier";
    // Identifier, task count and storage count together show that the task was changed in place,
    // with no series added next to the old item.
    EXPECT_TRUE(pNode->GetTask().IsRecurrence());
    EXPECT_EQ(m_pCalendar->GetTaskCount(), 2) << "no second item";
    EXPECT_EQ(Planner().GetStorage().GetCount(), 2u);
}

TEST_F(CalendarViewEdges, AnEmptyCalendarShowsTodayAndHasNoRange)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 1, 0, 0, 0));
    // With notification off, the removal stays inside the planner and the view is not told of it;
    // the calendar's tasks are not the subject here. It is switched on again before the view is
    // questioned.
    Planner().SetNotifyParent(FALSE);
    Planner().RemoveAllAppointments(FALSE);
    Planner().SetNotifyParent(TRUE);
    // Both start as valid dates, so the null status checked below must have been written by the
    // call.
    COleDateTime earliest(1.0), latest(1.0);
    m_pView->GetAppointmentsDateRange(earliest, latest);
    EXPECT_EQ(earliest.GetStatus(), COleDateTime::null);
    EXPECT_EQ(latest.GetStatus(), COleDateTime::null);
    CBCGPAppointmentArray list;
    // An empty result still counts as success: the return value is TRUE and the list is simply
    // empty.
    EXPECT_TRUE(m_pView->GetAppointmentsInRange(COleDateTime(2030, 1, 1, 0, 0, 0), COleDateTime(2031, 1, 1, 0, 0, 0), list));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(CalendarViewEdges, TheDeleteKeyRemovesTheSelectionWithoutAQuestion)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 1, 0, 0, 0));
    CBCGPAppointment* pApp = Shown("Dentist");
    ASSERT_NE(pApp, nullptr);
    // The key acts on the selection, so the appointment has to be selected first.
    Planner().SelectAppointment(pApp, TRUE, TRUE);
    // The number of recorded prompts must stay the same, which proves that no question was put,
    // whatever its answer would have been.
    const std::size_t asked = m_prompt.GetRecords().size();
    QTest::keyClick(m_pWidget, Qt::Key_Delete);
    EXPECT_EQ(m_prompt.GetRecords().size(), asked) << "no question";
    EXPECT_EQ(TaskNamed(*m_pCalendar, "Dentist"), nullptr);
    EXPECT_EQ(Planner().GetStorage().GetCount(), 1u);
}

TEST_F(CalendarViewEdges, LeavingTheDayViewKeepsItsFirstRowInTheCalendarsViewData)
{
    Show(BCGP_PLANNER_TYPE_DAY, COleDateTime(2030, 5, 1, 0, 0, 0));
    // Show was called with the day type, which is what makes this cast valid.
    auto& day = static_cast<CBCGPPlannerViewDay2&>(*Planner().GetCurrentView());
    day.SetFirstViewRow(6);
    day.AdjustLayout(FALSE);
    // Changing the type is the moment at which the day view's state is stored: row 6 goes to the
    // first value and the 30 minute delta to the second.
    Planner().SetType(BCGP_PLANNER_TYPE_WEEK, TRUE);
    CCalendarViewData* pData = m_pView->GetViewData();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_nWindowValue1, 6);
    EXPECT_EQ(pData->m_nWindowValue2, BCGP_PLANNER_TIME_DELTA_30);
    EXPECT_EQ(m_Options.GetPlannerType(), BCGP_PLANNER_TYPE_WEEK) << "the options follow the view's type";
}

// The expected caption is described as formats and dates for GNU date, so no translated month
// names have to be kept in the test.
struct CaptionRow {
    const char* name;
    int type;
    int y, m, d;
    // GNU date's format of the first and (empty: none) the last date shown.
    const char* firstFormat;
    const char* firstDate;
    const char* lastFormat;
    const char* lastDate;
};

// The locale is set through env for the child alone, leaving this process untouched. The line end
// that date prints is cut off, as the caption has none.
std::string GnuDate(const char* locale, const char* format, const char* date)
{
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/env", std::string("LC_ALL=") + locale, "/bin/date", "-d", date,
                                       std::string("+") + format},
                                      &output),
              0);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

class CalendarViewCaption : public CalendarViewEdges, public ::testing::WithParamInterface<CaptionRow> {};

TEST_P(CalendarViewCaption, EqualsGnuDatesTextInTwoLocales)
{
    const CaptionRow& row = GetParam();
    // With this setting the expected weeks run from Monday to Sunday: 8 May 2030 is a Wednesday,
    // so its week is 6 to 12 May. It is set before Show so that the view is built with it.
    m_Options.SetFirstDayOfWeek(1);
    Show(row.type, COleDateTime(row.y, row.m, row.d, 0, 0, 0));
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        CSystemUserLocale names(locale);
        // The locale object lives for one pass of the loop and is registered by address, so it is
        // withdrawn at the end of the pass, before it is destroyed.
        SetUserLocale(&names);
        // The caption is built again under the new locale; otherwise the text from the previous
        // one would be compared.
        m_pView->UpdateCaption();
        std::string expected = GnuDate(locale, row.firstFormat, row.firstDate);
        // An empty last format means a caption with one date and no dash, as for a single day or a
        // month.
        if (*row.lastFormat)
            expected += " - " + GnuDate(locale, row.lastFormat, row.lastDate);
        EXPECT_EQ(m_pView->GetCaptionText(), expected) << locale;
        SetUserLocale(nullptr);
    }
    CCalendarViewData* pData = m_pView->GetViewData();
    ASSERT_NE(pData, nullptr);
    // The stored date is the one the planner was set to, not the first day shown: 8 May for
    // WeekInAYear, although its caption begins with 6 May.
    EXPECT_EQ(pData->m_CurrentDate, CDate(row.y, row.m, row.d)) << "the view data take the planner's date";
}

// In the C locale WeekInAYear reads "6 May - 12 May" without a year, while the week across the
// year end names both: "31 December 2029 - 6 January 2030". March is a useful month because its
// German name, "März", has a letter outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    CalendarViewEdgeCases, CalendarViewCaption,
    ::testing::Values(CaptionRow {"OneDay", BCGP_PLANNER_TYPE_DAY, 2030, 5, 6, "%-d %B %Y", "2030-05-06", "", ""},
                      CaptionRow {"WeekInAYear", BCGP_PLANNER_TYPE_WEEK, 2030, 5, 8, "%-d %B", "2030-05-06", "%-d %B",
                                  "2030-05-12"},
                      CaptionRow {"WeekAcrossTheYearEnd", BCGP_PLANNER_TYPE_WEEK, 2030, 1, 1, "%-d %B %Y",
                                  "2029-12-31", "%-d %B %Y", "2030-01-06"},
                      CaptionRow {"WorkWeek", BCGP_PLANNER_TYPE_WORK_WEEK, 2030, 5, 8, "%-d %B", "2030-05-06",
                                  "%-d %B", "2030-05-10"},
                      CaptionRow {"Month", BCGP_PLANNER_TYPE_MONTH, 2030, 3, 12, "%B %Y", "2030-03-12", "", ""}),
    [](const ::testing::TestParamInfo<CaptionRow>& info) { return std::string(info.param.name); });

}  // namespace
