// The calendar window keeping its planner in step with the item tree, over
// two windows on one calendar and one on another: removing a topic takes
// exactly its tasks' appointments out of both and carries nothing back; a
// task item inserted from elsewhere comes in once, and again not at all; a
// task's alarm display follows it; unpinning stops only the own
// calendar's alarm; setting the clock redraws every planner. The view's
// commands: their states per view type, the context menu per place, Delete
// of a selection holding a locked task, Set Done on an occurrence, and the
// days the calendar bar hands over.
#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/tests/calendar_file.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/timechange.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "tests/support/qtpopup.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each date made here lies in 2030, when 6 May and 3 June are Mondays. At(5, 6, 9) is 6 May 2030,
// nine in the morning.
COleDateTime At(int month, int day, int hour) { return COleDateTime(2030, month, day, hour, 0, 0); }

// Counts the item removals the document announces.
class CRemovals : public CQBEventReceiver {
public:
    // Only the begin phase is counted, so a removal adds one however its end is reported. A null
    // event and every other event type leave the count alone.
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        if (pEvent && (pEvent->GetType() == CQBEvent::ET_NODE_REMOVED))
            ++count;
    }
    void OnEventEnd(const CQBEvent*) override {}
    int count = 0;
};

// The windows' container: a click into a window activates it there.
class CContainer : public CWnd, public IElementContainer {
public:
    // The fixed origin stands for a container that is not scrolled, so the rectangles given to the
    // windows are their places in the host.
    POINT GetScrollOrigin() const override { return POINT{0, 0}; }
    void ActivateWindow(CElementWnd*) override {}
    void EnsureVisible(CElementWnd*) override {}
};

// Windows 0 and 1 show Home, window 2 shows Work, and the tests address them by these indexes.
// Home starts with four tasks (6, 7 and 8 May, 3 June) and Work with one on 6 May. Both calendars
// belong to one file, so the windows hear the events of one document and each has to tell its own
// calendar's apart.
class CalendarWindows : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the Qt application already exists when the
    // members that stand on it are constructed.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
    // That is why TearDown asks for each window handle before it destroys anything.
    void SetUp() override
    {
        ASSERT_TRUE(m_File.Create("wnd", "windows.qbx"));
        m_pHome = m_File.MakeCalendar("Home");
        m_pWork = m_File.MakeCalendar("Work");
        ASSERT_TRUE(m_pHome && m_pWork);
        // The tasks go in before any window opens, so the planners meet them while loading and not
        // through insertion events. The identifiers land in day order: m_May[0] is 6 May, m_May[2]
        // is 8 May.
        for (int day : {6, 7, 8})
            m_May.push_back(m_pHome->InsertTask(Task(At(5, day, 9), "May " + std::to_string(day)))->GetID());
        m_June = m_pHome->InsertTask(Task(At(6, 3, 9), "June 3"))->GetID();
        m_Work = m_pWork->InsertTask(Task(At(5, 6, 10), "Work"))->GetID();
        m_Options.SetDefaults();
        // The options are handed over by address and must be in place before the windows are
        // created. TearDown takes the pointer back, since m_Options dies with the fixture.
        SetCalendarOptions(&m_Options);
        ASSERT_TRUE(m_Host.CreateEx(0, WS_POPUP, "Calendars", CRect(0, 0, 900, 700), nullptr, 0));
        // The order of this list fixes the window indexes: 0 and 1 for Home, 2 for Work. A test
        // that opens a further window gets index 3.
        for (CCalendarNode* calendar : {m_pHome, m_pHome, m_pWork})
            ASSERT_NE(OpenWindow(calendar), nullptr);
        // Joined last, so the count starts at zero with the calendars filled and the windows open;
        // nothing from the set-up is in it.
        m_File.Document().AddReceiver(&m_Removals);
    }
    // One more window on the calendar; null when it has no planner.
    CCalendarWnd* OpenWindow(CCalendarNode* calendar)
    {
        auto wnd = std::make_unique<CCalendarWnd>();
        // The node and the container are set before Create, because the planner is built and
        // filled during creation.
        wnd->SetNode(calendar);
        wnd->SetContainer(&m_Host);
        // The child identifiers run on from 100 with the number of windows kept: 100, 101, 102
        // after set-up. A window that fails here is not kept, and its unique_ptr frees it on
        // return.
        if (!wnd->Create(WS_CHILD | WS_VISIBLE, 0, CRect(0, 0, 880, 600), &m_Host,
                         static_cast<UINT>(100 + m_Windows.size())) ||
            !wnd->GetCalendarView())
            return nullptr;
        m_Windows.push_back(std::move(wnd));
        // The fixture keeps ownership. When the vector grows it moves the unique_ptrs and not the
        // windows, so pointers returned earlier stay valid until TearDown.
        return m_Windows.back().get();
    }
    void TearDown() override
    {
        // The receiver leaves first, so the closing of the windows is not reported to it, and
        // while the document it is registered with still exists.
        m_File.Document().RemoveReceiver(&m_Removals);
        // The handles are destroyed before the objects are freed, and the children before their
        // host. A window that a test has already destroyed has no handle and is passed over.
        for (auto& wnd : m_Windows)
            if (wnd->GetSafeHwnd())
                wnd->DestroyWindow();
        m_Windows.clear();
        if (m_Host.GetSafeHwnd())
            m_Host.DestroyWindow();
        SetCalendarOptions(nullptr);
    }

    // The task lasts one hour, the span being days, hours, minutes, seconds: a begin of 9:00 gives
    // an end of 10:00. All three colours are left at the planner's default.
    static CTask Task(const COleDateTime& begin, const std::string& note)
    {
        return CTask(begin, begin + COleDateTimeSpan(0, 1, 0, 0), note, BCGP_PLANNER_DEFAULT_COLOR,
                     BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    }
    // The tasks a window's planner holds, by note.
    std::multiset<std::string> Shown(std::size_t window)
    {
        // A multiset keeps doubles, so an appointment inserted twice shows as a count of 2 and
        // fails a comparison that a plain set would pass.
        std::multiset<std::string> notes;
        const CBCGPAppointmentStorage& storage = m_Windows[window]->GetCalendarView()->GetCalendarCtrl().GetStorage();
        for (std::size_t i = 0; i < storage.GetCount(); ++i)
            notes.insert(storage.GetAt(i)->GetDescription());
        return notes;
    }
    // Finds the planner's own copy of a task, which is a different object from the task in the
    // item tree; the identifier links the two. Entries that are no CTask are skipped, and null
    // means that the window does not show the task. The first match ends the search, so doubles
    // have to be looked for with Shown.
    CTask* CopyIn(std::size_t window, const CQBXID& id)
    {
        const CBCGPAppointmentStorage& storage = m_Windows[window]->GetCalendarView()->GetCalendarCtrl().GetStorage();
        for (std::size_t i = 0; i < storage.GetCount(); ++i)
            if (auto* task = dynamic_cast<CTask*>(storage.GetAt(i)); task && task->GetID() == id)
                return task;
        return nullptr;
    }
    // Climbs from the task's item through its parents to the first topic of the wanted level, such
    // as the month. The task is looked up in Home only; an unknown task or a missing level gives
    // null.
    CCalendarTopicNode* TopicOf(const CQBXID& task, int level)
    {
        CNode* node = m_pHome->GetTaskNode(task);
        for (; node; node = node->GetParent())
            if (auto* topic = dynamic_cast<CCalendarTopicNode*>(node); topic && topic->GetTopicType() == level)
                return topic;
        return nullptr;
    }

    // The first member is built first and destroyed last, so the Qt face is there for the whole
    // life of the windows and the host declared below it.
    uiqt::CQtFace m_face;
    // Stands in for the user at message boxes and dialogs: a test queues the answer or the script
    // beforehand and reads afterwards what was asked.
    ui::CScopedHeadlessPrompt m_prompt;
    calendartest::CCalendarFile m_File;
    CCalendarNode* m_pHome = nullptr;
    CCalendarNode* m_pWork = nullptr;
    std::vector<CQBXID> m_May;
    CQBXID m_June, m_Work;
    CCalendarOptions m_Options;
    CContainer m_Host;
    // Declared after the host, so that even without TearDown's explicit order the windows would go
    // before their parent.
    std::vector<std::unique_ptr<CCalendarWnd>> m_Windows;
    CRemovals m_Removals;
};

// What windows 0 and 1 show after set-up. A test compares against the whole set, so a task lost
// and a task too many both fail.
const std::multiset<std::string> kAllHome{"May 6", "May 7", "May 8", "June 3"};

// One removal in the tree has to empty three appointments out of each Home planner, without the
// planners treating that loss as deletions by the user.
TEST_F(CalendarWindows, RemovingATopicTakesExactlyItsTasksOutOfEveryWindowOfItsCalendar)
{
    ASSERT_EQ(Shown(0), kAllHome);
    ASSERT_EQ(Shown(1), kAllHome);
    CCalendarTopicNode* may = TopicOf(m_May[0], CCalendarTopic::CTT_MONTH);
    ASSERT_NE(may, nullptr);
    // The June task must hang under another month topic; otherwise removing May would take it too
    // and the expected remainder would be wrong.
    ASSERT_EQ(TopicOf(m_June, CCalendarTopic::CTT_MONTH) == may, false);
    ASSERT_TRUE(m_File.Document().RemoveNode(may->GetID(), false));
    EXPECT_EQ(Shown(0), std::multiset<std::string>{"June 3"});
    EXPECT_EQ(Shown(1), std::multiset<std::string>{"June 3"});
    EXPECT_EQ(Shown(2), std::multiset<std::string>{"Work"}) << "another calendar's window";
    // Removing the topic is announced once, though it holds three tasks shown in two windows. A
    // window that answered by removing the items itself would push the count above 1.
    EXPECT_EQ(m_Removals.count, 1) << "the windows carried nothing back";
    EXPECT_NE(m_pHome->GetTaskNode(m_June), nullptr);
}

// The removal reaches the Home windows as well, since they listen to the same document, but it
// names an item that is not in their calendar.
TEST_F(CalendarWindows, RemovingATaskOfAnotherCalendarLeavesThePlannerAsItWas)
{
    ASSERT_TRUE(m_pWork->RemoveTask(m_Work));
    EXPECT_EQ(Shown(0), kAllHome);
    EXPECT_EQ(Shown(1), kAllHome);
    EXPECT_TRUE(Shown(2).empty());
}

TEST_F(CalendarWindows, ATaskInsertedFromElsewhereComesInOnceInEachWindow)
{
    // Inserted straight into the calendar, with no window taking part, so both Home planners can
    // learn of it only from the document's event.
    const CQBXID id = m_pHome->InsertTask(Task(At(5, 20, 14), "Pasted"))->GetID();
    for (std::size_t w : {0u, 1u}) {
        std::multiset<std::string> expected = kAllHome;
        expected.insert("Pasted");
        EXPECT_EQ(Shown(w), expected) << w;
        ASSERT_NE(CopyIn(w, id), nullptr);
    }
    EXPECT_EQ(Shown(2), std::multiset<std::string>{"Work"});

    // The same item announced again (a move keeps its identifier): no
    // second copy.
    CCalendarTaskNode* node = m_pHome->GetTaskNode(id);
    ASSERT_NE(node, nullptr);
    {
        // The braces end the event's life before the counts are read, so its whole announcement is
        // over by then. The item is already in the planners, and only a match by identifier can
        // keep a second copy out.
        CQBEvent again(&m_File.Document(), CQBEvent::ET_NODE_INSERTED, std::make_unique<CQBEvNode>(node), false,
                       true);
    }
    EXPECT_EQ(Shown(0).count("Pasted"), 1u);
    EXPECT_EQ(Shown(1).count("Pasted"), 1u);
}

// The window that makes the task puts it in its own planner and also receives the document's
// insertion event for it. A count of 1 there shows that the two ways do not add up.
TEST_F(CalendarWindows, ATaskMadeInOneWindowsPlannerIsOnceInBoth)
{
    CBCGCalendarView* view = m_Windows[0]->GetCalendarView();
    view->GetCalendarCtrl().SetSelection(At(5, 9, 15), At(5, 9, 15), FALSE);
    // The script has to be queued first, because the dialog opens and closes inside
    // EditAppointment. The text it sets in control 422 comes back as the note of the new task.
    m_prompt.QueueDialogScript([](CDialog& dialog) {
        dialog.SetDlgItemText(422, "Made here");
        return IDOK;
    });
    // A null appointment asks for a new one instead of editing one that exists.
    view->EditAppointment(nullptr, At(5, 9, 0), FALSE, FALSE);
    EXPECT_EQ(Shown(0).count("Made here"), 1u) << "the view's own insertion";
    EXPECT_EQ(Shown(1).count("Made here"), 1u) << "the other window hears of it";
    EXPECT_EQ(Shown(2).count("Made here"), 0u);
}

TEST_F(CalendarWindows, AnAlarmDisplayEventSetsOrClearsTheCopysAlarmRange)
{
    CCalendarTaskNode* node = m_pHome->GetTaskNode(m_May[1]);
    ASSERT_NE(node, nullptr);
    // Changes the task in the tree only. The planners hold copies, so they know nothing of the
    // alarm until the event below is sent.
    node->GetTask().SetAlarmDate(CDate(2030, 5, 7), CDate(2030, 5, 7));
    // Each call builds an event about the same item and drops it on return, so the announcement is
    // complete before the next check. The event says only which task to look at; whether the copy
    // gains or loses its alarm comes from the task's state at that moment.
    auto announce = [&] {
        CQBEvent refresh(&m_File.Document(), CQBEvent::ET_TASK_LIST_REFRESH, std::make_unique<CQBEvNode>(node),
                         false, true);
    };
    announce();
    CDate start, end;
    for (std::size_t w : {0u, 1u}) {
        // The copy is looked up afresh for each window and must exist before its alarm is read.
        ASSERT_NE(CopyIn(w, m_May[1]), nullptr);
        EXPECT_TRUE(CopyIn(w, m_May[1])->GetAlarmDate(start, end)) << w;
        EXPECT_EQ(start, CDate(2030, 5, 7));
    }
    node->GetTask().ClearAlarm();
    announce();
    for (std::size_t w : {0u, 1u})
        EXPECT_FALSE(CopyIn(w, m_May[1])->GetAlarmDate(start, end)) << w;
}

// The three calls are ordered so that the alarm is still running before each: pinning, then
// unpinning the Work window, and only then a Home window. Were the last one first, the other two
// would have nothing left to stop.
TEST_F(CalendarWindows, UnpinningStopsOnlyTheAlarmOfTheWindowsOwnCalendar)
{
    CCalendarManager& manager = m_File.Document().GetCalendarManager();
    // The manager keeps a pointer to this local frame, so it is cleared at the end of the test,
    // before the frame goes out of scope.
    ui::CRecordingFrame frame;
    manager.SetQBXFrame(&frame);
    manager.StartAlarm(m_May[0], At(5, 6, 9), AT_ALARM, true, false);
    ASSERT_TRUE(manager.IsAlarm());
    ASSERT_EQ(manager.GetAlarmCalendar(), m_pHome);
    m_Windows[0]->OnSetPinupMode(true);
    EXPECT_TRUE(manager.IsAlarm()) << "pinning never stops it";
    m_Windows[2]->OnSetPinupMode(false);
    EXPECT_TRUE(manager.IsAlarm()) << "another calendar's window";
    // Window 1 and not window 0, which was the one pinned: what counts is the calendar that the
    // alarm belongs to, and either Home window may stop it.
    m_Windows[1]->OnSetPinupMode(false);
    EXPECT_FALSE(manager.IsAlarm());
    manager.SetQBXFrame(nullptr);
}

TEST_F(CalendarWindows, ActivatingATaskInMonthViewShowsItsDayAndSelectsIt)
{
    CBCGCalendarView* view = m_Windows[0]->GetCalendarView();
    CBCGPCalendarCtrl& planner = view->GetCalendarCtrl();
    // Starting from the month view makes the change of type visible. In day view already, the
    // check for the day type would hold without ActivateNode doing anything.
    planner.SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    CCalendarTaskNode* node = m_pHome->GetTaskNode(m_May[2]);
    ASSERT_NE(node, nullptr);
    m_Windows[0]->ActivateNode(node);
    EXPECT_EQ(planner.GetType(), BCGP_PLANNER_TYPE_DAY);
    EXPECT_EQ(planner.GetDate().GetDay(), 8);
    ASSERT_EQ(planner.GetSelectedAppointmentsCount(), 1);
    // The cast relies on the single selected entry being one of the calendar's tasks. The
    // identifier is compared and not the pointer, because the planner selects its own copy.
    EXPECT_EQ(static_cast<CTask*>(planner.GetSelectedAppointments()[0])->GetID(), m_May[2]);
}

}  // namespace

// ---- The view's commands ------------------------------------------------------------------

namespace cmd = calendarcmd;

// What the update route gives a command of the view.
CommandState StateOf(CBCGCalendarView& view, UINT id)
{
    CCmdUI ui;
    ui.Reset(id);
    ui.DoUpdate(&view, TRUE);
    return ui.GetState();
}

// One row per view type with the states expected in it. The clocks column serves two commands, the
// clocks and the end time, which are enabled together.
struct StateRow {
    // Becomes the suffix of the test's name, where only letters and digits may stand; hence
    // WorkWeek in one word.
    const char* name;
    int type;
    bool timeSteps, compress, clocks, thisDay;
};

class CalendarCommandStates : public CalendarWindows, public ::testing::WithParamInterface<StateRow> {};

TEST_P(CalendarCommandStates, FollowTheViewType)
{
    const StateRow& row = GetParam();
    CBCGCalendarView& view = *m_Windows[0]->GetCalendarView();
    view.GetCalendarCtrl().SetType(row.type, FALSE);
    // The seven time steps have consecutive identifiers starting with the 60-minute one, and all
    // of them must agree with the row.
    for (UINT step = cmd::kTimeStep60; step <= cmd::kTimeStep60 + 6; ++step)
        EXPECT_EQ(StateOf(view, step).enabled, row.timeSteps) << step;
    EXPECT_EQ(StateOf(view, cmd::kCompressWeekend).enabled, row.compress);
    EXPECT_EQ(StateOf(view, cmd::kShowClocks).enabled, row.clocks);
    EXPECT_EQ(StateOf(view, cmd::kShowEndTime).enabled, row.clocks);
    EXPECT_EQ(StateOf(view, cmd::kGotoThisDay).enabled, row.thisDay);
    // Relies on the view commands having the same order as the planner types, which run from 0 to
    // 3. Exactly one of the four may be checked, the one whose offset equals the row's type.
    for (int type = 0; type < 4; ++type) {
        const CommandState state = StateOf(view, cmd::kViewDay + static_cast<UINT>(type));
        EXPECT_TRUE(state.radio);
        EXPECT_EQ(state.check, type == row.type ? 1 : 0) << type;
    }
    EXPECT_TRUE(StateOf(view, cmd::kToday).enabled);
    EXPECT_TRUE(StateOf(view, cmd::kGotoDate).enabled);
    // No appointment has been selected in this test, so commands that work on one are off in each
    // view type, while making a new one stays possible.
    EXPECT_FALSE(StateOf(view, cmd::kOpen).enabled) << "nothing selected";
    EXPECT_FALSE(StateOf(view, cmd::kSetDone).enabled);
    EXPECT_TRUE(StateOf(view, cmd::kNewAppointment).enabled);
}

// Time steps go with the two views that have time slots, the clocks and "this day" with the two
// that show days as cells, and compressing the weekend with the month alone.
INSTANTIATE_TEST_SUITE_P(CalendarWindows, CalendarCommandStates,
                         ::testing::Values(StateRow{"Day", BCGP_PLANNER_TYPE_DAY, true, false, false, false},
                                           StateRow{"WorkWeek", BCGP_PLANNER_TYPE_WORK_WEEK, true, false, false, false},
                                           StateRow{"Week", BCGP_PLANNER_TYPE_WEEK, false, false, true, true},
                                           StateRow{"Month", BCGP_PLANNER_TYPE_MONTH, false, true, true, true}),
                         [](const ::testing::TestParamInfo<StateRow>& info) { return std::string(info.param.name); });

// A point of the planner with that hit code (any appointment's for the
// appointment code); (-1, -1) when there is none.
CPoint PointOfHit(CBCGPCalendarCtrl& planner, int code)
{
    CRect client;
    planner.GetClientRect(&client);
    for (int y = client.top + 1; y < client.bottom; y += 3)
        for (int x = client.left + 1; x < client.right; x += 5) {
            const int hit = planner.HitTest(CPoint(x, y));
            // An appointment reports its code plus something of its own, so anything from the
            // appointment code upwards counts as one. The other codes must match exactly.
            if (hit == code || (code == BCGP_PLANNER_HITTEST_APPOINTMENT && hit >= code))
                return CPoint(x, y);
        }
    return CPoint(-1, -1);
}

// One place of one view with the menu that belongs there; a menu of 0 means that none is to open.
struct MenuRow {
    const char* name;
    int type;
    int hit;
    UINT menu;
};

class CalendarContextMenus : public CalendarWindows, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(CalendarContextMenus, ByHitCodeAndViewType)
{
    const MenuRow& row = GetParam();
    CBCGCalendarView& view = *m_Windows[0]->GetCalendarView();
    CBCGPCalendarCtrl& planner = view.GetCalendarCtrl();
    planner.SetType(row.type, FALSE);
    // 8 May has a task from the set-up, so in day view there is an appointment for the scan to
    // find.
    planner.SetDate(At(5, 8, 0), TRUE);
    const CPoint found = PointOfHit(planner, row.hit);
    ASSERT_GE(found.x, 0) << "no point of hit " << row.hit;
    // The date is set to zero first, so that a value other than zero afterwards can only come from
    // ContextMenuAt.
    view.SetContextDate(COleDateTime(0.0));
    EXPECT_EQ(view.ContextMenuAt(found), row.menu);
    // The date is checked for hits from the header up to, but not including, an appointment. The
    // month header falls out as well, since its row expects no menu.
    if (row.menu && row.hit >= BCGP_PLANNER_HITTEST_HEADER && row.hit < BCGP_PLANNER_HITTEST_APPOINTMENT) {
        EXPECT_NE(static_cast<double>(view.GetContextDate()), 0.0) << "the date under the point";
    }
}

// The same hit code leads to different menus by view: a header gives one menu in day view, another
// in the work week and none in the month, and the client area gives slots, week or month menus.
INSTANTIATE_TEST_SUITE_P(
    CalendarWindows, CalendarContextMenus,
    ::testing::Values(MenuRow{"DayAppointment", BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_HITTEST_APPOINTMENT, cmd::kMenuAppointment},
                      MenuRow{"DayTimeBar", BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_HITTEST_TIMEBAR, cmd::kMenuSlots},
                      MenuRow{"DayHeader", BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_HITTEST_HEADER, cmd::kMenuDayHeaders},
                      MenuRow{"DaySlots", BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_HITTEST_CLIENT, cmd::kMenuSlots},
                      MenuRow{"WorkWeekHeader", BCGP_PLANNER_TYPE_WORK_WEEK, BCGP_PLANNER_HITTEST_HEADER,
                              cmd::kMenuWorkWeekHeaders},
                      MenuRow{"WorkWeekSlots", BCGP_PLANNER_TYPE_WORK_WEEK, BCGP_PLANNER_HITTEST_CLIENT, cmd::kMenuSlots},
                      MenuRow{"WeekDays", BCGP_PLANNER_TYPE_WEEK, BCGP_PLANNER_HITTEST_CLIENT, cmd::kMenuWeek},
                      MenuRow{"MonthDays", BCGP_PLANNER_TYPE_MONTH, BCGP_PLANNER_HITTEST_CLIENT, cmd::kMenuMonth},
                      MenuRow{"MonthHeader", BCGP_PLANNER_TYPE_MONTH, BCGP_PLANNER_HITTEST_HEADER, 0u}),
    [](const ::testing::TestParamInfo<MenuRow>& info) { return std::string(info.param.name); });

// The pictures of the entries of the menu the view shows at the planner's
// point (a null image for an entry without one); the menu is closed.
std::map<std::string, QImage> ContextMenuPictures(CBCGCalendarView& view, CPoint point)
{
    std::map<std::string, QImage> pictures;
    view.GetCalendarCtrl().ClientToScreen(&point);
    testsupport::WithPopup(
        [&] {
            view.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.GetSafeHwnd()),
                             MAKELPARAM(point.x, point.y));
        },
        [&](QMenu& menu) {
            for (QAction* action : menu.actions())
                if (!action->isSeparator())
                    pictures[action->text().toStdString()] =
                        action->icon().isNull() ? QImage() : action->icon().pixmap(16, 16).toImage();
        });
    return pictures;
}

// Finds the button by its tip. With no tool bar or no such tip the image is null, which callers
// have to check before they compare.
QImage ToolBarPicture(CCalendarFrame& frame, const std::string& tip)
{
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(frame.GetToolBar()));
    for (QAction* action : toolbar ? toolbar->actions() : QList<QAction*>{})
        if (action->toolTip().toStdString() == tip)
            return action->icon().pixmap(16, 16).toImage();
    return QImage();
}

// The context menus show the pictures the tool bars give their commands:
// the "New" entries of the menu-only bar, Delete the Planner bar's; an
// entry that no bar pictures shows none.
TEST_F(CalendarWindows, ContextMenusShowTheToolBarsPicturesOfTheirCommands)
{
    // The host must be on screen and laid out before points of the planner can be scanned and
    // menus opened over it.
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    CBCGCalendarView& view = *m_Windows[0]->GetCalendarView();
    CBCGPCalendarCtrl& planner = view.GetCalendarCtrl();
    planner.SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    planner.SetDate(At(5, 6, 0), TRUE);

    const CPoint timeBar = PointOfHit(planner, BCGP_PLANNER_HITTEST_TIMEBAR);
    ASSERT_GE(timeBar.x, 0);
    std::map<std::string, QImage> pictures = ContextMenuPictures(view, timeBar);
    // Reading a missing key from the map would add a null image, which looks like an entry without
    // a picture. The count shows first that the entry is in the menu.
    ASSERT_EQ(pictures.count("New &Appointment"), 1u);
    const QImage single = pictures["New &Appointment"];
    const QImage recurring = pictures["New Recurring A&ppointment"];
    EXPECT_FALSE(single.isNull());
    EXPECT_FALSE(recurring.isNull());
    EXPECT_NE(single, recurring);
    EXPECT_TRUE(pictures["New All Day &Event"].isNull()) << "no bar pictures it";
    EXPECT_TRUE(pictures["&30 Minutes"].isNull());

    // 6 May is the day on view, so the appointment met here is that day's task from the set-up.
    const CPoint appointment = PointOfHit(planner, BCGP_PLANNER_HITTEST_APPOINTMENT);
    ASSERT_GE(appointment.x, 0);
    pictures = ContextMenuPictures(view, appointment);
    ASSERT_EQ(pictures.count("&Delete"), 1u);
    const QImage toolBarDelete = ToolBarPicture(*m_Windows[0]->GetCalendarFrame(), "Delete");
    ASSERT_FALSE(toolBarDelete.isNull());
    EXPECT_EQ(pictures["&Delete"], toolBarDelete) << "the Planner bar's picture";
    EXPECT_TRUE(pictures["&Open"].isNull());
}

TEST_F(CalendarWindows, DeletingASelectionWithALockedTaskWarnsAndDeletesNothing)
{
    CBCGCalendarView& view = *m_Windows[0]->GetCalendarView();
    CBCGPCalendarCtrl& planner = view.GetCalendarCtrl();
    // The second call adds to the selection and does not replace it, as the count of 2 below
    // confirms.
    for (const CQBXID& id : {m_May[0], m_May[1]})
        planner.SelectAppointment(CopyIn(0, id), TRUE, FALSE);
    ASSERT_EQ(planner.GetSelectedAppointmentsCount(), 2);
    // The lock is set on the item in the tree and not on the planner's copy, so the command has to
    // look up the item behind each selected appointment before it deletes the first.
    m_pHome->GetTaskNode(m_May[1])->SetLockedForDelete(true);
    view.SendMessage(WM_COMMAND, cmd::kDeleteConfirmed, 0);
    ASSERT_FALSE(m_prompt.GetRecords().empty());
    EXPECT_EQ(m_prompt.GetRecords().back().text, cmd::kLockedWarning);
    EXPECT_EQ(Shown(0), kAllHome) << "the unlocked one stays too";
    EXPECT_NE(m_pHome->GetTaskNode(m_May[0]), nullptr);

    // Unlocked: the question for two, answered Yes.
    m_pHome->GetTaskNode(m_May[1])->SetLockedForDelete(false);
    // Queued before the command, because the question is asked and answered while SendMessage is
    // still running.
    m_prompt.QueueAnswer(IDYES);
    view.SendMessage(WM_COMMAND, cmd::kDeleteConfirmed, 0);
    EXPECT_EQ(m_prompt.GetRecords().back().text, "Delete 2 selected appointments?");
    EXPECT_EQ(m_pHome->GetTaskNode(m_May[0]), nullptr);
    EXPECT_EQ(m_pHome->GetTaskNode(m_May[1]), nullptr);
    EXPECT_EQ(Shown(1), (std::multiset<std::string>{"May 8", "June 3"})) << "the other window follows";
}

TEST_F(CalendarWindows, SetDoneOnAnOccurrenceMarksTheSeriesForThatDateInPlace)
{
    CTask series = Task(At(5, 1, 8), "Standup");
    CBCGPRecurrenceRuleDaily rule;
    rule.SetDateStart(At(5, 1, 0));
    // The first span is the time of day and the second the length: each occurrence begins at 8:00
    // and lasts 30 minutes.
    rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
    series.SetRecurrenceRule(rule);
    const CQBXID id = m_pHome->InsertTask(series)->GetID();
    CBCGCalendarView& view = *m_Windows[0]->GetCalendarView();
    CBCGPCalendarCtrl& planner = view.GetCalendarCtrl();
    planner.SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    // The third day of the series, so the appointment found is an occurrence made from the rule
    // and not the one the series starts with.
    planner.SetDate(At(5, 3, 0), TRUE);
    CBCGPAppointment* occurrence = nullptr;
    // Occurrences are made for the days on view and are found in the view's queried appointments.
    // The storage that Shown and CopyIn read holds the series itself.
    const CBCGPAppointmentArray& apps = planner.GetCurrentView()->GetQueryedAppointments();
    for (std::size_t i = 0; i < apps.GetSize(); ++i)
        if (apps[i]->GetDescription() == "Standup")
            occurrence = apps[i];
    ASSERT_NE(occurrence, nullptr);
    ASSERT_TRUE(occurrence->IsRecurrenceClone());
    planner.SelectAppointment(occurrence, TRUE, FALSE);
    view.SendMessage(WM_COMMAND, cmd::kSetDone, 0);
    // Looked up again by the old identifier. Had the command replaced the series by a new task, or
    // split the day off, this would be null or the checks below would fail: done on the 3rd, not
    // on the 4th, still recurring.
    CCalendarTaskNode* node = m_pHome->GetTaskNode(id);
    ASSERT_NE(node, nullptr) << "the same task item";
    EXPECT_TRUE(node->GetTask().GetIsDone(CDate(2030, 5, 3)));
    EXPECT_FALSE(node->GetTask().GetIsDone(CDate(2030, 5, 4)));
    EXPECT_TRUE(node->GetTask().IsRecurrence());
    int copies = 0;
    // A window whose copy had been exchanged for a task with another identifier would add nothing
    // here.
    for (std::size_t w : {0u, 1u})
        copies += CopyIn(w, id) ? 1 : 0;
    EXPECT_EQ(copies, 2) << "each window keeps one copy";
}

TEST_F(CalendarWindows, TheCalendarBarHandsARunOfDaysAndRefusesALongerOne)
{
    CCalendarBar& bar = m_Windows[0]->GetCalendarFrame()->GetCalendarBar();
    auto* doc = m_Windows[0]->GetCalendarView()->GetCalendarDoc();
    ASSERT_NE(doc, nullptr);
    // The document's range is what the planner shows. It is read after the bar's call to prove
    // that the run was handed on and not merely marked in the bar.
    EXPECT_TRUE(bar.SelectDays(CDate(2030, 5, 6), CDate(2030, 5, 10)));
    EXPECT_EQ(doc->GetRangeStart().GetDay(), 6);
    EXPECT_EQ(doc->GetRangeEnd().GetDay(), 10);
    // Both ends count: 31 days of May and 4 of June make 35, the longest run accepted. One day
    // more is refused as a whole and not shortened, so the range from this line must still stand
    // afterwards.
    EXPECT_TRUE(bar.SelectDays(CDate(2030, 5, 1), CDate(2030, 6, 4))) << "35 days";
    EXPECT_FALSE(bar.SelectDays(CDate(2030, 5, 1), CDate(2030, 6, 5))) << "36 days";
    EXPECT_EQ(doc->GetRangeEnd().GetMonth(), 6);
    EXPECT_EQ(doc->GetRangeEnd().GetDay(), 4) << "the refused run changed nothing";
}

// The calendar bar's grid as a user meets it: clicks, Shift with a click
// or the arrows, a week number, and a run that would grow past the limit.
class CalendarBarGrid : public CalendarWindows {
protected:
    // The base set-up has to be called by name. Its ASSERTs return only from the base method, so
    // the failure is asked for here before Bar() reaches into the first window.
    void SetUp() override
    {
        CalendarWindows::SetUp();
        if (HasFatalFailure())
            return;
        m_Host.ShowWindow(SW_SHOW);
        // Turns the grid to May 2030, the month in which the tests below click.
        Bar().ShowDate(CDate(2030, 5, 15));
        m_pWidget = uiqt::GetWidget(Bar().GetCalendarWindow());
        ASSERT_NE(m_pWidget, nullptr);
        QApplication::processEvents();
        // An empty rectangle would put the clicks below at a meaningless point, so the layout must
        // have given the cells some height first.
        ASSERT_GT(Bar().GetDayRect(CDate(2030, 5, 15)).Height(), 4) << "the grid is laid out";
    }
    CCalendarBar& Bar() { return m_Windows[0]->GetCalendarFrame()->GetCalendarBar(); }
    CBCGCalendarDoc& Doc() { return *m_Windows[0]->GetCalendarView()->GetCalendarDoc(); }
    // The cell rectangles are used directly as positions in the grid's widget. The date has to be
    // on the page now shown.
    QPoint CentreOf(const CDate& date)
    {
        const CRect cell = Bar().GetDayRect(date);
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    // Both queues are drained, first Qt's and then the platform layer's, so that what the click
    // set off has reached the document before the test reads it.
    void Click(const QPoint& at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseClick(m_pWidget, Qt::LeftButton, keys, at);
        QApplication::processEvents();
        wintypes::PumpMessages();
    }
    void Click(const CDate& date, Qt::KeyboardModifiers keys = Qt::NoModifier) { Click(CentreOf(date), keys); }
    // The bar's own idea of the run, as month/day..month/day, such as "5/6..5/10". Handed gives
    // the document's range in the same form, so a test can tell a choice that was marked from one
    // that was also passed on.
    std::string Chosen()
    {
        CDate first, last;
        Bar().GetChosenDays(first, last);
        return Day(first) + ".." + Day(last);
    }
    std::string Handed() { return Day(CDate(Doc().GetRangeStart())) + ".." + Day(CDate(Doc().GetRangeEnd())); }
    static std::string Day(const CDate& date)
    {
        return std::to_string(date.GetMonth()) + "/" + std::to_string(date.GetDay());
    }
    // A pixel inside the cell, clear of its day number (drawn at the top right).
    QRgb FillOf(const QImage& picture, const CDate& date)
    {
        const CRect cell = Bar().GetDayRect(date);
        return picture.pixel(cell.left + 2, cell.bottom - 2);
    }

    QWidget* m_pWidget = nullptr;
};

TEST_F(CalendarBarGrid, ClicksShiftAndArrowsChooseTheRunTheDocumentShows)
{
    struct Step {
        const char* what;
        CDate date;
        Qt::KeyboardModifiers keys;
        const char* run;
    };
    // The steps build on each other. The plain click on 6 May sets the anchor, and both Shift
    // clicks measure from it: the 10th gives 6 to 10, and the 2nd gives 2 to 6, dropping the days
    // after the anchor.
    const Step steps[] = {
        {"a click", CDate(2030, 5, 6), Qt::NoModifier, "5/6..5/6"},
        {"Shift+click later", CDate(2030, 5, 10), Qt::ShiftModifier, "5/6..5/10"},
        {"Shift+click before the anchor", CDate(2030, 5, 2), Qt::ShiftModifier, "5/2..5/6"},
        {"a plain click starts anew", CDate(2030, 5, 20), Qt::NoModifier, "5/20..5/20"},
    };
    for (const Step& step : steps) {
        Click(step.date, step.keys);
        EXPECT_EQ(Chosen(), step.run) << step.what;
        EXPECT_EQ(Handed(), step.run) << step.what;
    }
    // Shift keeps the anchor on the 20th and moves the other end: one day right to the 21st, then
    // a week down to the 28th.
    QTest::keyClick(m_pWidget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_pWidget, Qt::Key_Down, Qt::ShiftModifier);
    wintypes::PumpMessages();
    EXPECT_EQ(Chosen(), "5/20..5/28") << "Shift with the arrows";
    EXPECT_EQ(Handed(), "5/20..5/28");
    // Without Shift the move starts from the end that moved last, the 28th, and not from the
    // anchor, and the run shrinks to that one day, the 27th.
    QTest::keyClick(m_pWidget, Qt::Key_Left);
    wintypes::PumpMessages();
    EXPECT_EQ(Chosen(), "5/27..5/27") << "an arrow alone";

    // The run is drawn as the selection, the days beside it are not.
    Click(CDate(2030, 5, 6));
    Click(CDate(2030, 5, 10), Qt::ShiftModifier);
    // The fill of the first day serves as the measure: a middle day and the last day must match
    // it, and the neighbours on both sides, the 5th and the 11th, must not.
    const QImage picture = m_pWidget->grab().toImage();
    EXPECT_EQ(FillOf(picture, CDate(2030, 5, 8)), FillOf(picture, CDate(2030, 5, 6)));
    EXPECT_EQ(FillOf(picture, CDate(2030, 5, 10)), FillOf(picture, CDate(2030, 5, 6)));
    EXPECT_NE(FillOf(picture, CDate(2030, 5, 11)), FillOf(picture, CDate(2030, 5, 6)));
    EXPECT_NE(FillOf(picture, CDate(2030, 5, 5)), FillOf(picture, CDate(2030, 5, 6)));

    // The planner following the run leaves it chosen.
    Bar().ShowDate(CDate(2030, 5, 7));
    EXPECT_EQ(Chosen(), "5/6..5/10");
    Bar().ShowDate(CDate(2030, 5, 22));
    EXPECT_EQ(Chosen(), "5/22..5/22") << "a date outside the run replaces it";
}

TEST_F(CalendarBarGrid, ARunStopsAtTheLimitAndAWeekNumberChoosesItsRow)
{
    // Forward with the mouse: the run ends 35 days after its first day,
    // and the grid turns to the month of that end.
    Click(CDate(2030, 5, 1));
    // 1 May plus 39 days is 9 June, which would make a run of 40 days. Unlike SelectDays, which
    // refuses, the grid cuts the run to 35 days, ending on 4 June.
    Click(CDate(2030, 5, 1) + 39, Qt::ShiftModifier);
    EXPECT_EQ(Chosen(), "5/1..6/4") << "35 days at most";
    EXPECT_EQ(Handed(), "5/1..6/4");
    // Backwards with the keys, a week at a time, from the last of May (in
    // the first row of June's grid).
    Click(CDate(2030, 5, 31));
    EXPECT_EQ(Chosen(), "5/31..5/31");
    // Four steps up reach 3 May, still within the limit. The fifth would reach 26 April, a run of
    // 36 days, so the run stops at 27 April, 34 days before 31 May, and the sixth step changes
    // nothing.
    for (int week = 0; week < 6; ++week)
        QTest::keyClick(m_pWidget, Qt::Key_Up, Qt::ShiftModifier);
    wintypes::PumpMessages();
    EXPECT_EQ(Chosen(), "4/27..5/31") << "and backwards";
    EXPECT_EQ(Handed(), "4/27..5/31");

    // Read only now, because the clicks and keys above have turned the grid to other months.
    const CDate first = Bar().GetFirstShownDay();
    // Week numbers on (the default): a column at the left; its third row
    // chooses that row's seven days.
    ASSERT_TRUE(Bar().ShowsWeekNumbers());
    // Fourteen days after the first shown day is the first cell of the third row. Its rectangle is
    // kept as it is now and used again after the column has gone.
    const CRect cell = Bar().GetDayRect(first + 14);
    ASSERT_GT(Bar().GetWeekNumberWidth(), 6) << "room for the column";
    // Three pixels to the left of the row's first day, which lies inside the week number column as
    // long as that is more than 6 wide.
    Click(QPoint(cell.left - 3, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(Chosen(), Day(first + 14) + ".." + Day(first + 20));
    EXPECT_EQ(Handed(), Chosen());

    // Off: the grid takes the whole width again and the column is gone.
    m_Options.SetWeekNumbers(0);
    Bar().ApplyCalendarOptions(m_Options);
    QApplication::processEvents();
    EXPECT_FALSE(Bar().ShowsWeekNumbers());
    EXPECT_LT(Bar().GetDayRect(first + 14).left, cell.left);
    // The same point on the screen as before. The first day's cell has moved left over it, so the
    // click now chooses one day and not seven.
    Click(QPoint(cell.left - 3, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(Chosen(), Day(first + 14) + ".." + Day(first + 14)) << "the first day's column, no week";
}

// Gradient fill shades the header band from a light tint down to the
// header colour; the days below stay as they were.
TEST_F(CalendarBarGrid, GradientFillShadesTheHeaderBandOnly)
{
    // Repainted before each picture, so that the picture shows the options just applied.
    const auto grab = [this] {
        m_pWidget->repaint();
        return m_pWidget->grab().toImage();
    };
    // The picture with the default options is the reference for everything below, which is why the
    // gradient must be off here.
    const QImage flat = grab();
    ASSERT_FALSE(Bar().FillsWithGradient());
    m_Options.SetGradientFill(1);
    Bar().ApplyCalendarOptions(m_Options);
    const QImage shaded = grab();
    EXPECT_TRUE(Bar().FillsWithGradient());
    const int daysTop = Bar().GetDayRect(Bar().GetFirstShownDay()).top;
    const int x = Bar().GetWeekNumberWidth() / 2;   // clear of the day names
    int changed = 0;
    // Looks at the 16 pixel rows above the first day, or fewer if the grid starts nearer the top,
    // and counts those that differ from the flat picture. At least four must.
    for (int y = std::max(0, daysTop - 16); y < daysTop; ++y)
        changed += flat.pixel(x, y) != shaded.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 3) << "the band is shaded";
    // In the flat picture the points 12 and 2 pixels above the days have one colour, so a
    // difference between them in the shaded picture comes from the gradient alone.
    ASSERT_EQ(flat.pixel(x, daysTop - 12), flat.pixel(x, daysTop - 2)) << "both points in the flat band";
    const QColor top(shaded.pixel(x, daysTop - 12)), bottom(shaded.pixel(x, daysTop - 2));
    EXPECT_GT(top.lightness(), bottom.lightness()) << "light at the top";
    // Samples one pixel in each seventh row, 40 to the right of the column used above, down to the
    // bottom of the grid.
    for (int y = daysTop; y < flat.height(); y += 7)
        ASSERT_EQ(flat.pixel(x + 40, y), shaded.pixel(x + 40, y)) << "a day's row at " << y;
    // Switching back must give the whole picture again, pixel for pixel, so nothing of the
    // gradient may stay behind.
    m_Options.SetGradientFill(0);
    Bar().ApplyCalendarOptions(m_Options);
    EXPECT_EQ(grab(), flat) << "off again: as before";
}

TEST_F(CalendarBarGrid, WeekNumbersFollowTheFirstDayOfTheWeek)
{
    // ISO weeks for a Monday start, the week holding 1 January first for
    // any other start; the number stands beside the row holding the date.
    struct Row {
        CDate date;
        int firstDay;
        int week;
    };
    // The last two kinds worked through: with a Sunday start, 3 January 2026 ends the week of 1
    // January and the 4th begins week 2. In 2022, 1 January is a Saturday and alone in week 1 of
    // its year, 2 January begins week 2, and 51 weeks later 31 December closes week 53.
    const Row rows[] = {
        {CDate(2026, 1, 1), 1, 1},    // a Thursday: ISO week 1
        {CDate(2027, 1, 1), 1, 53},   // a Friday: the last week of 2026
        {CDate(2021, 1, 3), 1, 53},   // a Sunday, still ISO week 53 of 2020
        {CDate(2030, 12, 30), 1, 1},  // a Monday of ISO week 1 of 2031
        {CDate(2026, 1, 3), 0, 1},    // Saturday: the week holding 1 January
        {CDate(2026, 1, 4), 0, 2},
        {CDate(2022, 12, 31), 0, 53},
    };
    for (const Row& row : rows) {
        // The first day of the week decides which date the grid begins with, so the option is
        // applied before the date is shown and the row is worked out.
        m_Options.SetFirstDayOfWeek(row.firstDay);
        Bar().ApplyCalendarOptions(m_Options);
        Bar().ShowDate(row.date);
        // Whole weeks from the first shown day give the row, counted from 0: a date 9 days after
        // it stands in row 9 / 7 = 1.
        const long row0 = (row.date - Bar().GetFirstShownDay()) / 7;
        EXPECT_EQ(Bar().GetShownWeekNumber(static_cast<int>(row0)), row.week)
            << Day(row.date) << "/" << row.date.GetYear() << " first day " << row.firstDay;
    }
}

// Dragging a docking bar's slider resizes the bar, and the planner and
// the other bar make room: nothing overlaps, nothing is left bare.
TEST_F(CalendarWindows, DraggingASliderResizesItsBarAndTheRestMakesRoom)
{
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    CCalendarFrame& frame = *m_Windows[0]->GetCalendarFrame();
    CWnd* view = frame.GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    // Windows report their place on the screen; turned into the frame's coordinates, the places of
    // different children can be compared with each other.
    const auto placeOf = [&frame](CWnd& window) {
        CRect place;
        window.GetWindowRect(&place);
        frame.ScreenToClient(&place);
        return place;
    };
    struct Drag {
        const char* bar;
        CBCGPDockingControlBar* docked;
        QPoint by;
    };
    // The property bar at the right is pulled 40 to the left and the calendar bar at the bottom 30
    // up, so both grow. The second drag starts from the layout the first one left, which is why
    // the places are measured anew in each round.
    const Drag drags[] = {{"property bar", &frame.GetPropertyBar(), QPoint(-40, 0)},
                          {"calendar bar", &frame.GetCalendarBar(), QPoint(0, -30)}};
    for (const Drag& drag : drags) {
        CBCGPSlider* slider = drag.docked->GetDefaultSlider();
        ASSERT_NE(slider, nullptr) << drag.bar;
        QWidget* handle = uiqt::GetWidget(*slider);
        ASSERT_NE(handle, nullptr) << drag.bar;
        const CRect bar = placeOf(*drag.docked);
        const CRect planner = placeOf(*view);
        const CRect properties = placeOf(frame.GetPropertyBar());
        const QPoint from(handle->width() / 2, handle->height() / 2);
        // The handle moves with the bar's edge: the hand's points are kept
        // on the screen.
        const QPoint start = handle->mapToGlobal(from);
        const QPoint end = start + drag.by;
        // Sends an event for a fixed point on the screen and works out the handle's own
        // coordinates at that moment. Once the bar follows the move, the handle lies elsewhere,
        // and a position kept in its coordinates would count the movement twice.
        const auto send = [handle](QEvent::Type type, const QPoint& screen, Qt::MouseButton button,
                                   Qt::MouseButtons held) {
            QMouseEvent event(type, handle->mapFromGlobal(screen), screen, button, held, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // A move names no button of its own but reports the left one as held; without that it
        // would be a mere hover and no drag.
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        wintypes::PumpMessages();
        const CRect barAfter = placeOf(*drag.docked);
        const CRect plannerAfter = placeOf(*view);
        // The bar grows against the direction of the pull: by.x() of -40 gives 40 more in width,
        // and the zero in the other direction asks for an unchanged height.
        EXPECT_EQ(barAfter.Width() - bar.Width(), -drag.by.x()) << drag.bar;
        EXPECT_EQ(barAfter.Height() - bar.Height(), -drag.by.y()) << drag.bar;
        // The planner's edge goes along with the pull, -40 at the right or -30 at the bottom, so
        // the room the bar gains is what the planner gives up.
        EXPECT_EQ(plannerAfter.right - planner.right, drag.by.x()) << drag.bar << ": the planner makes room";
        EXPECT_EQ(plannerAfter.bottom - planner.bottom, drag.by.y()) << drag.bar;
        // Touching edges are allowed, overlapping ones are not. The property bar must also still
        // end above the calendar bar, which the second drag has made taller.
        EXPECT_LE(plannerAfter.right, placeOf(frame.GetPropertyBar()).left) << drag.bar;
        EXPECT_LE(placeOf(frame.GetPropertyBar()).bottom, placeOf(frame.GetCalendarBar()).top) << drag.bar;
        EXPECT_EQ(placeOf(frame.GetPropertyBar()).top, properties.top) << drag.bar << ": below the caption still";
    }
}

// Each button of the tool bar has a picture of its own, its name as tip.
TEST_F(CalendarWindows, TheToolBarShowsAPictureOfItsOwnForEachButton)
{
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(m_Windows[0]->GetCalendarFrame()->GetToolBar()));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    std::vector<std::string> tips;
    std::vector<QImage> pictures;
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator())
            continue;
        tips.push_back(action->toolTip().toStdString());
        ASSERT_FALSE(action->icon().isNull()) << tips.back();
        pictures.push_back(action->icon().pixmap(16, 16).toImage());
    }
    // The comparison covers the order too, so a button moved within the bar fails as one missing
    // would.
    EXPECT_EQ(tips, (std::vector<std::string>{"New", "Delete", "Today", "Day", "Work Week", "Week", "Month"}));
    // Every pair is compared once, 21 for seven buttons, so a picture used twice is reported with
    // the names of both.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << tips[i] << " and " << tips[j];
}

// How many pixels of the widget, as drawn now, have the colour.
int PixelsOf(QWidget& widget, QRgb colour)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// The button under the pointer shows its hot picture (the picture on its
// light ground), and its own again once the pointer leaves.
TEST_F(CalendarWindows, TheToolBarButtonUnderThePointerShowsItsHotPicture)
{
    // The other windows lie on top of the first.
    for (std::size_t i = 1; i < m_Windows.size(); ++i)
        m_Windows[i]->ShowWindow(SW_HIDE);
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(m_Windows[0]->GetCalendarFrame()->GetToolBar()));
    ASSERT_NE(toolbar, nullptr);
    // Two buttons that are always enabled (a disabled one shows its
    // disabled picture whatever the pointer does).
    QWidget* today = nullptr;
    QWidget* day = nullptr;
    for (QAction* action : toolbar->actions()) {
        if (action->toolTip() == "Today")
            today = toolbar->widgetForAction(action);
        if (action->toolTip() == "Day")
            day = toolbar->widgetForAction(action);
    }
    ASSERT_TRUE(today && day);
    ASSERT_TRUE(today->isEnabled() && day->isEnabled());
    const QRgb ground = qRgb(0xB4, 0xCD, 0xF0);
    // No pixel may have this colour beforehand; then the pixels counted later come from the hot
    // picture alone.
    ASSERT_EQ(PixelsOf(*today, ground), 0) << "its own picture";
    // Through the window, as the window system moves the pointer: Qt
    // tells the widgets it enters and leaves.
    const auto pointAt = [](QWidget* button) {
        // The position is given in the top-level window and not in the button, as the event goes
        // to the window and Qt finds the widget below it.
        QTest::mouseMove(button->window()->windowHandle(), button->mapTo(button->window(), button->rect().center()));
        QApplication::processEvents();
    };
    pointAt(today);
    ASSERT_TRUE(today->underMouse());
    EXPECT_GE(PixelsOf(*today, ground), 40) << "the hot picture";
    EXPECT_EQ(PixelsOf(*day, ground), 0) << "only the button under the pointer";
    pointAt(day);
    // Moving on to the other button is also the leaving of this one, so both changes are seen with
    // one step.
    EXPECT_EQ(PixelsOf(*today, ground), 0) << "its own again";
    EXPECT_GE(PixelsOf(*day, ground), 40);
}

// A right click on the widget's point; once the menu shows, its entries
// are read (with their check marks) and the one of the text picked.
std::vector<std::string> RightClickAndPick(QWidget& widget, QPoint at, const std::string& entry)
{
    std::vector<std::string> entries;
    testsupport::PickFromPopup(
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
            QApplication::sendEvent(&widget, &event);
        },
        [&](QMenu& menu) {
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                entries.push_back(action->text().toStdString() + (action->isChecked() ? " [x]" : " [ ]"));
                if (action->text().toStdString() == entry)
                    chosen = action;
            }
            return chosen;
        });
    // The picked command may be posted, so both queues are drained; callers can look at its result
    // straight away.
    QCoreApplication::processEvents();
    wintypes::PumpMessages();
    return entries;
}

// A bar closed by its box comes back from the tool bar's menu, which
// shows which bars are on.
TEST_F(CalendarWindows, TheToolBarsMenuBringsAHiddenBarBack)
{
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    CCalendarFrame& frame = *m_Windows[0]->GetCalendarFrame();
    ASSERT_TRUE(frame.GetPropertyBar().IsWindowVisible());
    // The command works as a switch: the bar is visible at first, so sending it once hides the
    // bar.
    frame.SendMessage(WM_COMMAND, ID_VIEW_CALENDAR_BAR, 0);
    ASSERT_FALSE(frame.GetCalendarBar().IsWindowVisible());
    QWidget* toolbar = uiqt::GetWidget(frame.GetToolBar());
    ASSERT_NE(toolbar, nullptr);
    // The hidden bar is unchecked in the list because the entries were read before the pick
    // brought it back.
    EXPECT_EQ(RightClickAndPick(*toolbar, QPoint(5, 5), "Ca&lendar Bar"),
              (std::vector<std::string>{"Ca&lendar Bar [ ]", "&Properties Bar [x]", " [ ]", "&Customize... [ ]"}));
    EXPECT_TRUE(frame.GetCalendarBar().IsWindowVisible()) << "the bar is back";
}

// The tips of the buttons from left to right, without the separators. With no tool bar the list is
// empty, which matches none of the expected ones.
std::vector<std::string> ToolBarTips(CCalendarFrame& frame)
{
    std::vector<std::string> tips;
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(frame.GetToolBar()));
    for (QAction* action : toolbar ? toolbar->actions() : QList<QAction*>{})
        if (!action->isSeparator())
            tips.push_back(action->toolTip().toStdString());
    return tips;
}

// A missing tool bar gives a style that no test here expects, so it shows as a failed comparison
// and not as a crash.
Qt::ToolButtonStyle ToolBarStyle(CCalendarFrame& frame)
{
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(frame.GetToolBar()));
    return toolbar ? toolbar->toolButtonStyle() : Qt::ToolButtonFollowStyle;
}

// The open customisation sheet's window, null when none shows.
QWidget* CustomizeSheet()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Customize")
            return widget;
    return nullptr;
}

// The sheet's list whose first entry has the text.
QListWidget* SheetList(QWidget& sheet, const QString& first)
{
    for (QListWidget* list : sheet.findChildren<QListWidget*>())
        if (list->count() > 0 && list->item(0)->text() == first)
            return list;
    return nullptr;
}

// The first button with exactly this text is clicked, the ampersand included. A missing one is
// recorded as a failure, but the test goes on.
void ClickSheetButton(QWidget& sheet, const QString& text)
{
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (button->text() == text) {
            // Near the left edge: a check box answers only on its box and text.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
            wintypes::PumpMessages();
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The sheet that the tool bar's menu opens hides, shows and orders the
// Planner bar's buttons and switches their text labels on; a new window
// on the calendar opens with the bar as the user left it, and Reset
// brings the resource's buttons back.
TEST_F(CalendarWindows, TheCustomizeSheetShapesTheToolBarAndANewWindowKeepsIt)
{
    // The bar's shape is kept through the workspace, under a key of the tests' own. The workspace
    // must be set before the sheet is used, or there would be no place for a new window to find
    // the shape.
    CBCGPWorkspace workspace;
    workspace.SetRegistryKey("Software\\QuillboxTests\\CalendarToolBar");
    SetWorkspace(&workspace);
    // Takes the pointer back on each way out of the test, a failed ASSERT included. Declared after
    // the workspace, it is destroyed first, so the pointer is cleared while the workspace still
    // exists.
    struct SWorkspaceGone {
        ~SWorkspaceGone() { SetWorkspace(nullptr); }
    } gone;
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    CCalendarFrame& frame = *m_Windows[0]->GetCalendarFrame();
    const std::vector<std::string> defaults{"New", "Delete", "Today", "Day", "Work Week", "Week", "Month"};
    ASSERT_EQ(ToolBarTips(frame), defaults);
    QWidget* toolbar = uiqt::GetWidget(frame.GetToolBar());
    ASSERT_NE(toolbar, nullptr);
    RightClickAndPick(*toolbar, QPoint(5, 5), "&Customize...");
    QWidget* sheet = CustomizeSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet shows";
    // Both lists are looked up now, while "New" heads the bar's list; later "Today" stands first.
    // The pointers are used for the rest of this sheet.
    QListWidget* current = SheetList(*sheet, "New");
    QListWidget* available = SheetList(*sheet, "Separator");
    ASSERT_TRUE(current && available);
    ASSERT_EQ(available->count(), 1) << "every button is on the bar";

    // The text must occur exactly once in the list. The message queue is drained so that the sheet
    // knows of the new choice before a button is clicked.
    const auto choose = [](QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
        wintypes::PumpMessages();
    };
    choose(current, "Delete");
    ClickSheetButton(*sheet, "<- &Remove");
    choose(current, "Today");
    ClickSheetButton(*sheet, "<- &Remove");
    EXPECT_EQ(ToolBarTips(frame), (std::vector<std::string>{"New", "Day", "Work Week", "Week", "Month"}));
    // Up by one place puts Month before Week.
    choose(current, "Month");
    ClickSheetButton(*sheet, "Move &Up");
    // Add puts the entry chosen on the left in front of the one chosen on the right, so Today
    // lands before New and becomes the first button.
    choose(available, "Today");
    choose(current, "New");
    ClickSheetButton(*sheet, "&Add ->");
    const std::vector<std::string> shaped{"Today", "New", "Day", "Work Week", "Month", "Week"};
    EXPECT_EQ(ToolBarTips(frame), shaped);
    ASSERT_EQ(ToolBarStyle(frame), Qt::ToolButtonIconOnly);
    // Measured before the labels are switched on. The same number serves the second window below,
    // whose bar starts with labels and has no earlier height of its own.
    const int iconsOnly = toolbar->height();
    const int line = QFontMetrics(toolbar->font()).height();
    ClickSheetButton(*sheet, "Show text &labels");
    EXPECT_EQ(ToolBarStyle(frame), Qt::ToolButtonTextUnderIcon);
    // The labels show whole: the bar grows by their line at once.
    EXPECT_GE(toolbar->height() - iconsOnly, line);
    ClickSheetButton(*sheet, "Close");
    EXPECT_EQ(CustomizeSheet(), nullptr);

    // Opened after the sheet has closed, so it can have the shape only from what was kept and not
    // from the first window's live bar.
    CCalendarWnd* again = OpenWindow(m_pHome);
    ASSERT_NE(again, nullptr);
    QApplication::processEvents();
    CCalendarFrame& newFrame = *again->GetCalendarFrame();
    EXPECT_EQ(ToolBarTips(newFrame), shaped) << "the new window keeps the user's bar";
    EXPECT_EQ(ToolBarStyle(newFrame), Qt::ToolButtonTextUnderIcon);
    ASSERT_NE(uiqt::GetWidget(newFrame.GetToolBar()), nullptr);
    EXPECT_GE(uiqt::GetWidget(newFrame.GetToolBar())->height() - iconsOnly, line);

    newFrame.SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
    wintypes::PumpMessages();
    sheet = CustomizeSheet();
    ASSERT_NE(sheet, nullptr);
    ClickSheetButton(*sheet, "&Reset");
    EXPECT_EQ(ToolBarTips(newFrame), defaults);
    ClickSheetButton(*sheet, "Close");
    // The reset was made in the second window's sheet. A further new window with the default
    // buttons shows that it replaced the kept shape and did not only change the bar on view.
    CCalendarWnd* third = OpenWindow(m_pHome);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(ToolBarTips(*third->GetCalendarFrame()), defaults) << "the reset is kept too";
}

// A sheet whose calendar window closed under it works on no bar and
// closes as usual.
TEST_F(CalendarWindows, ASheetOutlivingItsWindowTouchesNoBar)
{
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    m_Windows[0]->GetCalendarFrame()->SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
    wintypes::PumpMessages();
    // A QPointer turns null when Qt deletes the sheet, so the checks below may ask for it
    // whichever way the window's end went.
    QPointer<QWidget> sheet = CustomizeSheet();
    ASSERT_NE(sheet, nullptr);
    m_Windows[0]->DestroyWindow();
    QApplication::processEvents();
    // Two outcomes are accepted: the sheet went with its window, or it is still there. In the
    // second case its buttons are pressed with no bar behind them, and it must then close.
    if (sheet && sheet->isVisible()) {
        ClickSheetButton(*sheet, "&Reset");
        ClickSheetButton(*sheet, "Show text &labels");
        ClickSheetButton(*sheet, "Close");
    }
    EXPECT_EQ(CustomizeSheet(), nullptr);
    // The other window's bar still has its default buttons, so nothing done in the sheet was
    // passed to a bar that it was not opened for.
    EXPECT_EQ(ToolBarTips(*m_Windows[1]->GetCalendarFrame()),
              (std::vector<std::string>{"New", "Delete", "Today", "Day", "Work Week", "Week", "Month"}));
}

// The property bar's own menu (on its title) hides it or folds it to the
// edge: the planner takes the room it leaves.
TEST_F(CalendarWindows, APropertyBarHiddenOrFoldedByItsMenuLeavesItsRoomToThePlanner)
{
    m_Host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    CCalendarFrame& frame = *m_Windows[0]->GetCalendarFrame();
    CWnd* view = frame.GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    // Only the right edge matters here, in the frame's coordinates, so that it can be compared
    // with the client rectangle.
    const auto rightOf = [&frame](CWnd& window) {
        CRect place;
        window.GetWindowRect(&place);
        frame.ScreenToClient(&place);
        return place.right;
    };
    CRect client;
    frame.GetClientRect(&client);
    CCalendarPropertyBar& bar = frame.GetPropertyBar();
    QWidget* title = uiqt::GetWidget(bar);
    ASSERT_NE(title, nullptr);
    // The bar takes more than 100 pixels at the right to begin with; only then do the checks below
    // show that the planner gained room.
    ASSERT_LT(rightOf(*view), client.right - 100);
    RightClickAndPick(*title, QPoint(20, 5), "&Auto Hide");
    EXPECT_TRUE(bar.IsAutoHideMode());
    EXPECT_EQ(rightOf(*view), client.right - CBCGPAutoHideToolBar::kThickness) << "beside the bar's strip";
    // Unfolds the bar again by code. The size message repeats the frame's present size, which
    // makes it lay out its children anew before the hiding is tried.
    bar.SetAutoHideMode(FALSE, CBRS_ALIGN_RIGHT);
    frame.SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
    ASSERT_LT(rightOf(*view), client.right - 100);
    RightClickAndPick(*title, QPoint(20, 5), "&Hide");
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_EQ(rightOf(*view), client.right) << "the whole width";
}

TEST_F(CalendarWindows, SettingTheWallClockRedrawsEveryPlannerThroughItsFrame)
{
    // Has to exist before the notice is sent, as it is what passes the change on to the windows.
    ui::CTimeChangeBroadcaster broadcaster;
    QCoreApplication::processEvents();
    const auto counts = [this] {
        std::vector<int> invalidated;
        for (auto& wnd : m_Windows)
            invalidated.push_back(wnd->GetCalendarView()->GetCalendarCtrl().GetInvalidateCount());
        return invalidated;
    };
    // Redraws still waiting from the set-up are worked off first, so they cannot be mistaken later
    // for the answer to the clock.
    wintypes::PumpMessages();
    const std::vector<int> before = counts();
    // As the system's clock watch tells it, from its own thread; the
    // notice is handled when the queue is next drained.
    std::thread([] { wintypes::NotifyWallClockSet(); }).join();
    wintypes::PumpMessages();
    const std::vector<int> after = counts();
    for (std::size_t i = 0; i < m_Windows.size(); ++i)
        EXPECT_GT(after[i], before[i]) << "window " << i;
}
