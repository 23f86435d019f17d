// The calendar manager on the manual clock: the throttle of the idle check
// and how typing defers it, the lock, due alarms given, clicked and turned
// off, tasks shown in the Selector, snoozing, the alarm sound, the mail of a
// task, and the calendar list and main calendar from the model's events.
// The host is a recording frame, a main window that records what it is sent
// and posted, and the headless sound player.
#include "corestore/managers/CalendarManager.h"

#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/tests/support/CalendarSettings.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/wintypes/userlocale.h"
#include "plaintools/WinDateTime.h"
#include "corestore/kinds/CalExec.h"
#include "platform/ui/frame.h"
#include "platform/ui/opener.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives local wall-clock time. Under the fixture's UTC zone it names the same moment as SetNow
// with the same numbers; under another zone, as in AlarmsDst, the two differ by the zone's offset.
COleDateTime At(int y, int m, int d, int hour, int minute, int second = 0)
{
    return COleDateTime(y, m, d, hour, minute, second);
}

using timetest::UtcTicks;

// Calendar options of these lines of the section "Calendar".
CCalendarOptions ReadCalendarOptions(const std::string& text)
{
    // With an empty text the section has a header and no entries, so every value read from it is
    // the option's default. A test therefore lists just the entries it wants to differ.
    return testsupport::ReadCalendarSettings("\r\n[Calendar]\r\n" + text);
}

// The document keeps a pointer to the options, not a copy. A test that installs a local object of
// this type must put m_Options back before the local one goes out of scope.
class CAlarmOptions : public testsupport::CFakeOptions {
public:
    // Returned by reference, so assigning m_Calendar after construction, as the tests do, is
    // enough to change what the manager reads.
    const CCalendarOptions& GetCalendarOptions() const override { return m_Calendar; }
    CCalendarOptions m_Calendar = ReadCalendarOptions("");
};

// The host's frame and main window, writing into one log.
class CAlarmFrame : public ui::CRecordingFrame {
public:
    // The log belongs to the fixture and is shared with CAlarmWindow, so calls to the frame and
    // messages to the window appear in one sequence whose order the tests can compare.
    explicit CAlarmFrame(std::vector<std::string>& log) : m_log(log) {}
    void ShowNode(CNode* pNode) override
    {
        // The cast gives null both for a null node and for a node that is no element; either is
        // logged as "?" instead of being dereferenced.
        auto* pElement = dynamic_cast<CElement*>(pNode);
        m_log.push_back("ShowNode " + (pElement ? pElement->GetCaption() : std::string("?")));
    }
    void SetTrayIcon(int a, int b, int c, UINT period, TrayIconCallback callback, LONG* pCounter,
                     const std::string& tip) override
    {
        // The pointers are logged merely as present or absent, since their values would change
        // from run to run. An alarm starting with an icon reads "9,3,2,500,callback,counter", one
        // stopping reads "9,2,1,500,none,none".
        m_log.push_back("SetTrayIcon " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                        std::to_string(period) + (callback ? ",callback" : ",none") + (pCounter ? ",counter" : ",none"));
        m_tip = tip;
        // Kept so that a test can play the part of the tray timer and call the callback with its
        // counter itself; no real timer runs here.
        m_callback = callback;
        m_pCounter = pCounter;
    }
    std::vector<std::string>& m_log;
    std::string m_tip;
    TrayIconCallback m_callback = nullptr;
    LONG* m_pCounter = nullptr;
};

// Stands in for the application's main window and answers the manager's messages itself. A message
// it doesn't know goes on to CWnd, so window creation works as usual.
class CAlarmWindow : public CWnd {
public:
    explicit CAlarmWindow(std::vector<std::string>& log) : m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Commands are posted, so they arrive when Log() pumps the queue. In the log they
        // therefore stand after everything that was sent or called directly, even if they were
        // posted earlier.
        if (message == WM_COMMAND) {
            m_log.push_back("command " + std::to_string(wParam));
            return 0;
        }
        if (message == CCalendarManager::GiveCalendarAlarmMessage()) {
            auto* pRequest = reinterpret_cast<const CCalendarAlarmRequest*>(wParam);
            // A word is added for each field that is set. An expected "give alarm show" thus also
            // states that the request has no blink, no identifier, no m_n and no lParam.
            m_log.push_back(std::string("give alarm") + (pRequest->m_bShow ? " show" : "") +
                            (pRequest->m_bBlink ? " blink" : "") + (pRequest->m_ID.IsNull() ? "" : " id") +
                            (pRequest->m_n ? " n" : "") + (lParam ? " lparam" : ""));
            return 0;
        }
        if (message == CCalendarManager::SendSimpleMailMessage()) {
            // The request is reached through a pointer in wParam that is the sender's, so it is
            // copied now; a test looks at it after the call has returned.
            m_mails.push_back(*reinterpret_cast<const CSimpleMailRequest*>(wParam));
            m_log.push_back("mail");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string>& m_log;
    std::vector<CSimpleMailRequest> m_mails;
};

// Holds one calendar, "Work", and a clock starting at 2026-03-02 08:00. Time moves only when a
// test sets it, so a check's result follows from the instants written in the test.
class CalendarManagerTest : public testsupport::ModelTest {
protected:
    CalendarManagerTest() : m_Frame(m_log), m_Window(m_log)
    {
        // The fixed locale decides how dates and times are written, which lets tests compare texts
        // such as "3/2/2026 9:00AM" on any machine.
        SetUserLocale(&m_Locale);
        WinDateTime::Initialize();
        m_Window.CreateEx(0, WS_OVERLAPPEDWINDOW, "Main", CRect(0, 0, 100, 100), nullptr, 0);
        // The manager reaches its host through the main window. Without one, SendTaskByEMail
        // fails, as the mail test below shows by setting it to null.
        AfxSetMainWnd(&m_Window);
        m_Doc.SetOptions(&m_Options);
        Manager().SetQBXFrame(&m_Frame);
        // Added after the options and the frame are in place. As the first calendar inserted it
        // also becomes the document's main calendar, on which the calendar tests rely.
        m_pCalendar = dynamic_cast<CCalendarNode*>(Add(m_Doc.GetRootElement(), NT_CALENDAR, "Work"));
        // The counter is static and outlives the fixture, so it is cleared here and again in the
        // destructor; otherwise beeps left by one test would be counted in the next.
        CCalendarManager::s_nPendingBeeps = 0;
        SetNow(2026, 3, 2, 8, 0);
    }
    ~CalendarManagerTest() override
    {
        // The window, options and locale are members of this class and are destroyed before the
        // base class's document. The pointers to them are withdrawn first, so nothing later in the
        // teardown reaches a dead object.
        AfxSetMainWnd(nullptr);
        m_Doc.SetOptions(nullptr);
        SetUserLocale(nullptr);
        CCalendarManager::s_nPendingBeeps = 0;
    }

    CCalendarManager& Manager() { return m_Doc.GetCalendarManager(); }
    void SetNow(int y, int m, int d, int hour, int minute, int second = 0)
    {
        m_Clock.SetUtcTicks(UtcTicks(y, m, d, hour, minute, second));
    }
    // A tick is 100 nanoseconds, so a second is 10,000,000 ticks: advancing by 5 adds 50,000,000.
    void AdvanceSeconds(int seconds) { m_Clock.SetUtcTicks(m_Clock.NowUtcTicks() + seconds * 10000000ull); }

    // Files a simple half-hour task, in "Work" when no calendar is given. Tests keep the
    // identifier rather than the node or its task and look the task up afresh through TaskOf.
    CCalendarTaskNode* File(const COleDateTime& begin, const std::string& note, CCalendarNode* pCalendar = nullptr)
    {
        CTask task(begin, begin + COleDateTimeSpan(0, 0, 30, 0), note, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        return (pCalendar ? pCalendar : m_pCalendar)->InsertTask(task);
    }
    // Looks the task up anew on each call, so it shows the state after the manager's changes. An
    // unknown identifier fails the test but yields an empty static task, so that the remaining
    // expectations can still run without a null pointer.
    CTask& TaskOf(const CQBXID& id)
    {
        CTask* pTask = nullptr;
        CCalendarNode* pCalendar = nullptr;
        EXPECT_TRUE(Manager().ID2Task(id, pTask, pCalendar));
        static CTask s_none;
        return pTask ? *pTask : s_none;
    }
    // What happened since the last call, the posted commands delivered.
    std::vector<std::string> Log()
    {
        // Pumping comes before the swap so that posted commands belong to this call's result. The
        // swap leaves m_log empty, so the next call reports only what is new; a call whose result
        // is ignored discards the setup's entries.
        wintypes::PumpMessages();
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }

    // The order of these members counts: m_log precedes the frame and the window, which hold
    // references to it, and so outlives both. The zone and the clock come before them too and are
    // put back after they are gone.
    CFixedUserLocale m_Locale;
    timetest::CScopedTimeZone m_Zone {"UTC"};
    wintypes::CScopedManualClock m_Clock;
    ui::CScopedHeadlessSoundPlayer m_Sound;
    CAlarmOptions m_Options;
    std::vector<std::string> m_log;
    CAlarmFrame m_Frame;
    CAlarmWindow m_Window;
    CCalendarNode* m_pCalendar = nullptr;
};

using Calls = std::vector<std::string>;

// The later task is filed first, so the choice must come from the begin times and not from the
// order of insertion. At 9:10 both tasks are overdue when the first check runs.
TEST_F(CalendarManagerTest, TheEarlierOfTwoDueTasksSoundsAndTheClickTurnsItOffAndStartsTheOther)
{
    const CQBXID late = File(At(2026, 3, 2, 9, 5), "Later")->GetID();
    const CQBXID early = File(At(2026, 3, 2, 9, 0), "Earlier")->GetID();
    Log();
    SetNow(2026, 3, 2, 9, 10);
    Manager().OnIdleCheckAlarm();
    EXPECT_EQ(Manager().GetAlarmTaskID(), early);
    EXPECT_EQ(Manager().GetAlarmType(), AT_ALARM);
    EXPECT_EQ(Manager().GetAlarmDate(), CDate(2026, 3, 2));
    // Starting the alarm sets the blinking icon, tells the main window twice, shows the calendar
    // and posts 42916. The second task leaves no entry of its own, although it is marked as
    // alarmed below.
    EXPECT_EQ(Log(), (Calls {"SetTrayIcon 9,3,2,500,callback,counter", "give alarm blink", "give alarm show",
                           "ShowNode Work", "command 42916"}));
    EXPECT_EQ(m_Frame.m_tip, "Click this icon to view and turn off current alarm");
    EXPECT_TRUE(TaskOf(early).IsAlarmed(CDate()));
    EXPECT_TRUE(TaskOf(late).IsAlarmed(CDate()));   // only marked
    EXPECT_TRUE(TaskOf(late).GetAlarm());

    // The default sound "3": three system beeps, one per call of the icon's callback.
    ASSERT_NE(m_Frame.m_callback, nullptr);
    // Five calls meet three pending beeps: the first three each play one, the last two find none
    // left and play nothing. The callback still answers 1 each time.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_Frame.m_callback(0, 0, m_Frame.m_pCounter), 1);
    std::vector<ui::CHeadlessSoundPlayer::Record> sounds = m_Sound.GetRecords();
    ASSERT_EQ(sounds.size(), 3u);
    for (const auto& sound : sounds) {
        EXPECT_EQ(sound.kind, ui::CHeadlessSoundPlayer::Kind::Alias);
        EXPECT_EQ(sound.path, "SystemExclamation");
    }

    // A second check within ten seconds does nothing; after them nothing new goes on.
    AdvanceSeconds(5);
    // At 9:10:05 the throttle rejects the check. The one at 9:10:15 is allowed, but both tasks are
    // already marked as alarmed, so it starts nothing.
    Manager().OnIdleCheckAlarm();
    AdvanceSeconds(10);
    Manager().OnIdleCheckAlarm();
    EXPECT_EQ(Log(), Calls {});

    // Stops the current alarm, turns its task off and goes straight on to the other marked task,
    // without a check in between.
    Manager().OnClickAlarmIcon();
    EXPECT_EQ(Manager().GetAlarmTaskID(), late);
    // The stop gives the icon change and 42917, the new start gives the rest and 42916. No second
    // blinking icon and no "give alarm blink" appear, since the follow-up alarm starts quietly.
    EXPECT_EQ(Log(), (Calls {"SetTrayIcon 9,2,1,500,none,none", "give alarm show", "ShowNode Work", "command 42917",
                           "command 42916"}));
    EXPECT_FALSE(TaskOf(early).GetAlarm());   // a simple task's alarm is switched off
    EXPECT_TRUE(TaskOf(late).GetAlarm());
    EXPECT_EQ(m_Sound.GetRecords().size(), 3u);   // the next one goes on silently
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, 0);

    // The click also holds the next check back by 30 seconds.
    AdvanceSeconds(20);
    Manager().OnClickAlarmIcon();
    EXPECT_FALSE(TaskOf(late).GetAlarm());
    EXPECT_FALSE(Manager().IsAlarm());
    Log();
    // Sixty seconds exceed the 30-second hold left by the click, so this check really runs and
    // finds both tasks switched off.
    AdvanceSeconds(60);
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_EQ(Log(), Calls {});
}

// The view data of a calendar doesn't exist until it is first needed. The alarm creates it and
// fills in the date and the task, so the calendar can open on the right page without the user
// having seen it before.
TEST_F(CalendarManagerTest, TheCalendarShownForAnAlarmOpensOnItsDateWithTheTaskCurrent)
{
    SetNow(2026, 3, 4, 8, 0);
    const CQBXID id = File(At(2026, 3, 4, 9, 0), "Review")->GetID();
    CCalendarViewDataManager& views = m_Doc.GetViewDataManager().GetCalendarViewData();
    EXPECT_EQ(views.GetViewData(m_pCalendar->GetID()), nullptr);
    SetNow(2026, 3, 4, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_EQ(Manager().GetAlarmTaskID(), id);
    const CCalendarViewData* pView = views.GetViewData(m_pCalendar->GetID());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_CurrentDate, CDate(2026, 3, 4));
    EXPECT_EQ(pView->m_CurrentTask, id);
    // The window's own switches keep their defaults.
    EXPECT_TRUE(pView->m_abSwitches[0]);
    EXPECT_FALSE(pView->m_abSwitches[2]);
}

// Here the topic takes the place of the alarm: the check creates it and turns the task's alarm off
// in one go, with no icon, sound or posted command.
TEST_F(CalendarManagerTest, ATaskShownInTheSelectorBecomesATopicAndNothingSounds)
{
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Call the bank", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetShowTaskInSelector(true);
    const CQBXID id = m_pCalendar->InsertTask(task)->GetID();
    Log();
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_EQ(Log(), Calls {});
    EXPECT_TRUE(m_Sound.GetRecords().empty());
    // The topic is placed before the existing children of the root, ahead of the "Work" calendar
    // that the fixture added.
    auto* pTopic = dynamic_cast<CElement*>(m_Doc.GetRootElement()->GetChildren(0).GetNode(0));
    ASSERT_NE(pTopic, nullptr);
    EXPECT_EQ(pTopic->GetNodeType(), NT_TOPIC);
    EXPECT_EQ(pTopic->GetCaption(), "Call the bank (3/2/2026 9:00AM)");
    EXPECT_EQ(pTopic->GetTodoLevel(), 2);
    EXPECT_FALSE(TaskOf(id).GetAlarm());
    // The count is taken after the first check, so the comparison shows that a later check creates
    // no second topic for the same task.
    const long count = m_Doc.GetRootElement()->GetChildren(0).GetCount();
    AdvanceSeconds(60);
    Manager().OnIdleCheckAlarm();
    EXPECT_EQ(m_Doc.GetRootElement()->GetChildren(0).GetCount(), count);
}

// For a recurring task a click marks one occurrence as done and leaves the alarm flag set.
// Switching the flag off, as for a simple task, would silence every later occurrence as well.
TEST_F(CalendarManagerTest, ARecurringAlarmTurnedOffComesAgainAtItsNextOccurrence)
{
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Standup", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    CBCGPRecurrenceRuleDaily rule;
    rule.SetDateStart(At(2026, 3, 2, 0, 0));
    // The first span is the time of day counted from midnight, here 9:00, and the second is the
    // duration of 30 minutes.
    rule.SetTimeInterval(COleDateTimeSpan(0, 9, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
    task.SetRecurrenceRule(rule);
    const CQBXID id = m_pCalendar->InsertTask(task)->GetID();
    SetNow(2026, 3, 2, 9, 0, 30);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    Manager().OnClickAlarmIcon();
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_TRUE(TaskOf(id).GetIsDone(CDate(2026, 3, 2)));
    EXPECT_TRUE(TaskOf(id).GetAlarm());
    // Ten seconds before the next occurrence the check finds nothing due. The following one comes
    // 20 seconds later, so the ten-second throttle cannot be what hides or delays the alarm.
    SetNow(2026, 3, 3, 8, 59, 50);
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());
    SetNow(2026, 3, 3, 9, 0, 10);
    Manager().OnIdleCheckAlarm();
    EXPECT_TRUE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmDate(), CDate(2026, 3, 3));
}

// The clock is moved second by second while a key press is recorded at every step. The second at
// which the alarm appears then shows exactly how long a check was put off.
TEST_F(CalendarManagerTest, ChecksComeAtMostEveryTenSecondsAndTypingDefersThemAtMostThirty)
{
    const CQBXID id = File(At(2026, 3, 2, 9, 0), "Dentist")->GetID();
    SetNow(2026, 3, 2, 8, 59, 0);
    Manager().OnIdleCheckAlarm();   // the first check: nothing due
    SetNow(2026, 3, 2, 9, 0, 5);
    Manager().OnIdleCheckAlarm();   // 65 s later: due
    ASSERT_TRUE(Manager().IsAlarm());
    Manager().OnClickAlarmIcon();
    // A second task while the user types without pause.
    const CQBXID other = File(At(2026, 3, 2, 9, 10, 20), "Typing")->GetID();
    SetNow(2026, 3, 2, 9, 10, 0);
    // A delay of 0 lifts any hold left by the earlier click, so the check on the next line runs at
    // 9:10:00 and becomes the starting point for the count below.
    Manager().SnoozeCheckAlarm(0);
    Manager().OnIdleCheckAlarm();   // the last check: 9:10:00, nothing due
    EXPECT_FALSE(Manager().IsAlarm());
    int firstAlarmSecond = -1;
    for (int second = 1; second <= 60; ++second) {
        SetNow(2026, 3, 2, 9, 10, second);
        // Written before the check, so the last key press is always zero seconds old when the
        // manager looks at it, as with a user who never pauses.
        m_Doc.SetWhenLastKeyPressed(COleDateTime::GetCurrentTime());
        Manager().OnIdleCheckAlarm();
        if (Manager().IsAlarm()) {
            firstAlarmSecond = second;
            break;
        }
    }
    // Checks while typing wait until 30 seconds have passed since the last one.
    EXPECT_EQ(firstAlarmSecond, 31);
    EXPECT_EQ(Manager().GetAlarmTaskID(), other);
    (void)id;

    // Without the show-calendar option typing defers nothing.
    CAlarmOptions quiet;
    // The deferral exists because showing the calendar would disturb someone who is typing. With
    // that option off, just the ten-second throttle remains.
    quiet.m_Calendar = ReadCalendarOptions("ShowCalendarOnAlarm=0\r\n");
    m_Doc.SetOptions(&quiet);
    Manager().OnClickAlarmIcon();
    // Begins five seconds after the check at 9:12:00. At 9:12:09 it is due but the throttle holds
    // it back; at 9:12:10 exactly ten seconds have passed, which is enough.
    File(At(2026, 3, 2, 9, 12, 5), "Quiet");
    SetNow(2026, 3, 2, 9, 12, 0);
    Manager().SnoozeCheckAlarm(0);
    Manager().OnIdleCheckAlarm();
    SetNow(2026, 3, 2, 9, 12, 9);
    m_Doc.SetWhenLastKeyPressed(COleDateTime::GetCurrentTime());
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());   // within ten seconds
    SetNow(2026, 3, 2, 9, 12, 10);
    m_Doc.SetWhenLastKeyPressed(COleDateTime::GetCurrentTime());
    Manager().OnIdleCheckAlarm();
    EXPECT_TRUE(Manager().IsAlarm());
    // The local options are about to be destroyed while the document lives on, so its pointer must
    // go back to the fixture's object.
    m_Doc.SetOptions(&m_Options);
}

// Locks are counted: after two locks and one unlock the check is still off. The clock stands still
// between the two checks, so the second can succeed only if the locked one was not recorded as the
// last check.
TEST_F(CalendarManagerTest, LockedChecksDoNothingUntilEveryLockIsUndone)
{
    File(At(2026, 3, 2, 9, 0), "Dentist");
    SetNow(2026, 3, 2, 9, 1);
    Manager().LockCheckAlarm();
    Manager().LockCheckAlarm();
    Manager().UnLockCheckAlarm();
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());
    Manager().UnLockCheckAlarm();
    Manager().OnIdleCheckAlarm();
    EXPECT_TRUE(Manager().IsAlarm());
}

TEST_F(CalendarManagerTest, SnoozingStopsTheAlarmAndBringsItBackTheMinutesLater)
{
    const CQBXID id = File(At(2026, 3, 2, 9, 0), "Dentist")->GetID();
    SetNow(2026, 3, 2, 9, 2);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    Log();
    // A null identifier stands for the alarm now going on. An identifier that no task has is
    // treated differently and changes nothing, as AnUnknownTaskChangesNothing shows.
    Manager().SnoozeAlarm(5, CQBXID());
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_EQ(Log(), (Calls {"SetTrayIcon 9,2,1,500,none,none", "command 42917"}));
    // The snooze is counted from the task's begin, not from the moment of the call: 2 minutes
    // since 9:00 plus the 5 asked for give 7, so the alarm returns at 9:07.
    EXPECT_EQ(TaskOf(id).GetSnooze(), 7);
    // The mark must be cleared, because a task already marked as alarmed is not raised again by a
    // check.
    EXPECT_FALSE(TaskOf(id).IsAlarmed(CDate()));
    // Checks every ten seconds from 9:02:10 to 9:06:50. The steps are wide enough for the
    // throttle, so each check runs and none of them may raise the alarm early.
    for (int second = 10; second < 300; second += 10) {
        SetNow(2026, 3, 2, 9, 2, 0);
        AdvanceSeconds(second);
        Manager().OnIdleCheckAlarm();
        ASSERT_FALSE(Manager().IsAlarm()) << second;
    }
    SetNow(2026, 3, 2, 9, 7, 0);
    Manager().OnIdleCheckAlarm();
    EXPECT_TRUE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmTaskID(), id);
    EXPECT_EQ(TaskOf(id).GetSnooze(), 0);   // a raised alarm's snooze starts again
}

TEST_F(CalendarManagerTest, AnAlarmTurnedOffTakesTheWarningOfASimpleTaskWithIt)
{
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Train", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetWarning(COleDateTimeSpan(0, 0, 15, 0));
    const CQBXID id = m_pCalendar->InsertTask(task)->GetID();
    // Both the warning time, 8:45, and the begin, 9:00, have passed. The check reports the alarm
    // and not the missed warning, and turning it off must clear the warning too, or that could
    // still be given afterwards.
    SetNow(2026, 3, 2, 9, 10);   // the warning was never given
    Manager().OnIdleCheckAlarm();
    ASSERT_EQ(Manager().GetAlarmType(), AT_ALARM);
    Manager().OnClickAlarmIcon();
    EXPECT_FALSE(TaskOf(id).IsWarning());
    AdvanceSeconds(60);
    Manager().OnIdleCheckAlarm();
    EXPECT_FALSE(Manager().IsAlarm());
}

TEST_F(CalendarManagerTest, AnUnknownTaskChangesNothing)
{
    CQBXID unknown;
    // Create makes an identifier that is not null but belongs to no task. A null one would take a
    // different path in SnoozeAlarm, where it means the current alarm.
    unknown.Create();
    Manager().StartAlarm(unknown, At(2026, 3, 2, 9, 0), AT_ALARM, true, false);
    Manager().SnoozeAlarm(5, unknown);
    Manager().PreventAlarmFromOccuringAgain(unknown, CDate(2026, 3, 2), AT_ALARM);
    Manager().ShowCalendarAndSelectTask(unknown, At(2026, 3, 2, 9, 0));
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmTask(), nullptr);
    EXPECT_EQ(Manager().GetAlarmCalendar(), nullptr);
    // The empty log shows that the calls give up before touching the icon, the calendar display or
    // the main window, not merely that no alarm is left at the end.
    EXPECT_EQ(Log(), Calls {});
}

// The reverse of the test with the missed warning: a click during the warning period, which starts
// at 8:45, removes just the warning and leaves the alarm set for 9:00.
TEST_F(CalendarManagerTest, ASimpleTasksWarningIsClearedAndItsAlarmStillComes)
{
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Train", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetWarning(COleDateTimeSpan(0, 0, 15, 0));
    const CQBXID id = m_pCalendar->InsertTask(task)->GetID();
    SetNow(2026, 3, 2, 8, 46);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmType(), AT_WARNING);
    Manager().OnClickAlarmIcon();
    EXPECT_FALSE(TaskOf(id).IsWarning());
    EXPECT_TRUE(TaskOf(id).GetAlarm());
    SetNow(2026, 3, 2, 9, 0, 30);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmType(), AT_ALARM);
}

// --- The sound ----------------------------------------------------------------------------------

struct SoundCase {
    const char* name;
    // The test replaces "@file" with a path made at run time, which is why this can't be a fixed
    // path in the table.
    std::string text;       // the alarm sound ("@file" names a file that is there)
    // In each case exactly one of the three expected numbers is above zero, because the setting
    // selects one kind of sound.
    LONG beeps;             // pending beeps after the first sound
    int files;              // sound files played
    int messageBeeps;       // exclamation beeps
};

class AlarmSound : public CalendarManagerTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(AlarmSound, IsBeepsAFileOrTheExclamationBeep)
{
    const std::string folder = testsupport::MakeTempFolder("calsound");
    std::string text = GetParam().text;
    if (text == "@file") {
        // The file has to exist, as a missing one is answered with the exclamation beep. Its
        // content doesn't matter much, since the headless player records the request instead of
        // sounding it.
        text = folder + "/ring.wav";
        testsupport::WriteFile(text, "RIFF");
    }
    CAlarmOptions options;
    options.m_Calendar = ReadCalendarOptions("AlarmBeeps=" + text + "\r\nRepeatAlarm=1\r\n");
    m_Doc.SetOptions(&options);
    File(At(2026, 3, 2, 9, 0), "Dentist");
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    // Nobody has called the icon's callback yet, so the full number is still pending; the beeps
    // themselves would be played by later calls.
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, GetParam().beeps);
    int files = 0;
    int beeps = 0;
    for (const auto& record : m_Sound.GetRecords()) {
        // An attempt that the player refused has a false answer and isn't counted, so trying a
        // missing file doesn't pass for having played one.
        if (record.kind == ui::CHeadlessSoundPlayer::Kind::File && record.answer) {
            ++files;
            EXPECT_EQ(record.path, text);
            // SND_ASYNC lets the check return while the sound plays. SND_NODEFAULT keeps the
            // system from playing its own sound for a missing file, which leaves the fallback to
            // the manager.
            EXPECT_EQ(record.flags, SND_ASYNC | SND_NODEFAULT | SND_FILENAME);
        }
        if (record.kind == ui::CHeadlessSoundPlayer::Kind::Beep) {
            ++beeps;
            EXPECT_EQ(record.flags, MB_ICONEXCLAMATION);
        }
    }
    EXPECT_EQ(files, GetParam().files);
    EXPECT_EQ(beeps, GetParam().messageBeeps);
    m_Doc.SetOptions(&m_Options);
}

// "0" asks for no beeps and falls back to one exclamation beep. A number far beyond the range of
// LONG is limited to 1,000,000; it neither overflows nor gets taken for a file name.
INSTANTIATE_TEST_SUITE_P(Cases, AlarmSound,
                         ::testing::Values(SoundCase {"Three", "3", 3, 0, 0}, SoundCase {"File", "@file", 0, 1, 0},
                                           SoundCase {"Zero", "0", 0, 0, 1},
                                           SoundCase {"NoFile", "/nonexistent/ring.wav", 0, 0, 1},
                                           SoundCase {"Huge", "99999999999999999999999", 1000000, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The callback is never called here, so no pending beep is used up and the counter shows how often
// the sound was started: 2 after the first time, 2 + 2 = 4 after the second.
TEST_F(CalendarManagerTest, ARepeatedSoundComesEveryFiveMinutesWhileTheAlarmGoesOn)
{
    CAlarmOptions options;
    options.m_Calendar = ReadCalendarOptions("AlarmBeeps=2\r\nRepeatAlarm=1\r\n");
    m_Doc.SetOptions(&options);
    File(At(2026, 3, 2, 9, 0), "Dentist");
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, 2);
    // Twenty-nine checks reach 290 seconds after the first sound, still short of the 300 needed;
    // the next step reaches them exactly and starts the sound again.
    for (int i = 0; i < 29; ++i) {
        AdvanceSeconds(10);
        Manager().OnIdleCheckAlarm();
    }
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, 2);   // 290 s
    AdvanceSeconds(10);
    Manager().OnIdleCheckAlarm();
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, 4);   // 300 s
    Manager().StopAlarm();
    AdvanceSeconds(600);
    Manager().SnoozeCheckAlarm(0);
    // With the alarm stopped there is nothing to sound, however much time has passed, so the call
    // answers false and leaves the counter at 4.
    EXPECT_FALSE(Manager().SoundTheCalendarAlarm(false));
    EXPECT_EQ(CCalendarManager::s_nPendingBeeps, 4);
    m_Doc.SetOptions(&m_Options);
}

// --- Jobs -------------------------------------------------------------------------------------------

TEST_F(CalendarManagerTest, TheMailOfATaskHasEveryPlaceholderReplaced)
{
    CAlarmOptions options;
    options.m_Calendar = ReadCalendarOptions(
        "EMailTask=1\r\nEMailTask_Address=me@example.org\r\n"
        "EMailTask_Subject=@Task at @Time, @Task\r\n");
    m_Doc.SetOptions(&options);
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Dentist", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    // Mail needs two switches: this one on the task and EMailTask in the settings. The next test
    // shows that the task's switch alone sends nothing.
    task.SetEMailByAlarm(true);
    m_pCalendar->InsertTask(task);
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_EQ(m_Window.m_mails.size(), 1u);
    EXPECT_EQ(m_Window.m_mails[0].m_strTo, "me@example.org");
    // The subject names @Task twice to show that every occurrence is replaced, not just the first.
    // @Time is the begin of the task, 9:00, and not the 9:01 of the check.
    EXPECT_EQ(m_Window.m_mails[0].m_strSubject, "Dentist at 9:00AM, Dentist");
    // The default body: "@Task\r\n\r\nThe task begins on @Date at @Time."
    EXPECT_EQ(m_Window.m_mails[0].m_strBody, "Dentist\r\rThe task begins on 3/2/2026 at 9:00AM.");
    // The job is done once for the occurrence.
    Manager().OnClickAlarmIcon();
    // Clicking the alarm away finishes the occurrence without sending its mail a second time.
    EXPECT_EQ(m_Window.m_mails.size(), 1u);
    m_Doc.SetOptions(&m_Options);
}

TEST_F(CalendarManagerTest, MailWithoutAnAddressOrWithTheOptionOffIsNotSent)
{
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Dentist", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetEMailByAlarm(true);
    EXPECT_FALSE(Manager().SendTaskByEMail(&task));   // no address
    CAlarmOptions off;
    off.m_Calendar = ReadCalendarOptions("EMailTask_Address=me@example.org\r\n");
    m_Doc.SetOptions(&off);
    // SendTaskByEMail itself doesn't look at EMailTask, which is off here, and so it sends. The
    // option is honoured on the path from the idle check, as the end of this test shows.
    EXPECT_TRUE(Manager().SendTaskByEMail(&task));
    AfxSetMainWnd(nullptr);
    EXPECT_FALSE(Manager().SendTaskByEMail(&task));   // nobody to take it
    AfxSetMainWnd(&m_Window);
    // Removes the mail sent by the direct call above, so that the final check sees just what the
    // alarm itself sends.
    m_Window.m_mails.clear();
    m_pCalendar->InsertTask(task);
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    EXPECT_TRUE(Manager().IsAlarm());
    EXPECT_TRUE(m_Window.m_mails.empty());   // EMailTask is off
    m_Doc.SetOptions(&m_Options);
}

struct ExecCase {
    const char* name;
    const char* settings;
    std::size_t opened;   // times the task's document reaches the opener
};

class AlarmJobs : public CalendarManagerTest, public ::testing::WithParamInterface<ExecCase> {};

// A task's program runs at its alarm only when the settings say so, once
// for the occurrence (here a document, which goes to the desktop's opener).
TEST_P(AlarmJobs, RunTheTasksProgramAsTheSettingsSay)
{
    // Records what would be opened for as long as it lives, so no desktop program is started by
    // the test.
    ui::CScopedRecordingOpener opener;
    CAlarmOptions options;
    options.m_Calendar = ReadCalendarOptions(GetParam().settings);
    m_Doc.SetOptions(&options);
    const std::string document = testsupport::MakeTempFolder("caljob") + "/agenda.txt";
    testsupport::WriteFile(document, "agenda");
    CTask task(At(2026, 3, 2, 9, 0), At(2026, 3, 2, 9, 30), "Meeting", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    CCalExec exec;
    exec.SetExecEnabled(true);
    // The name given is a document and not a program, so running it goes through the opener, where
    // it can be counted.
    exec.SetApplicationName(document);
    task.SetExec(exec);
    m_pCalendar->InsertTask(task);
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    AdvanceSeconds(20);
    // The check 20 seconds later and the click are two further occasions on which the job could
    // wrongly run again for the same occurrence.
    Manager().OnIdleCheckAlarm();
    Manager().OnClickAlarmIcon();
    // The vector constructor repeats the path the given number of times: one entry for "On", an
    // empty list for "Off".
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>(GetParam().opened, document));
    m_Doc.SetOptions(&m_Options);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlarmJobs,
                         ::testing::Values(ExecCase {"On", "ExecTask=1\r\n", 1}, ExecCase {"Off", "ExecTask=0\r\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Calendars -----------------------------------------------------------------------------------------

TEST_F(CalendarManagerTest, CalendarsFollowTheirInsertionAndRemoval)
{
    EXPECT_EQ(m_Doc.GetMainCalendar(), m_pCalendar);   // the first inserted calendar
    // The folder is still outside the tree while the calendars are added to it. They enter the
    // model together when it joins the root, so a single insertion must register every calendar
    // beneath it.
    CElement* pFolder = Make(NT_TOPIC, "Folder");
    auto* pHome = dynamic_cast<CCalendarNode*>(Add(pFolder, NT_CALENDAR, "Home"));
    auto* pClub = dynamic_cast<CCalendarNode*>(Add(pFolder, NT_CALENDAR, "Club"));
    m_Doc.GetRootElement()->AddNode(pFolder);
    EXPECT_EQ(Manager().GetCalendarIDs().size(), 3u);
    EXPECT_EQ(m_Doc.GetMainCalendar(), m_pCalendar);

    std::vector<CCalendarNode*> list;
    Manager().GetCalendarList(list);
    ASSERT_EQ(list.size(), 3u);
    // The main calendar leads the list whatever its identifier; the others follow in ascending
    // order of theirs.
    EXPECT_EQ(list[0], m_pCalendar);
    EXPECT_TRUE(list[1]->GetID() < list[2]->GetID());

    // Removing the main calendar hands over to the smallest identifier left.
    const CQBXID smallest = std::min(pHome->GetID(), pClub->GetID());
    // Removed items stay the document's, which deletes them at the end.
    m_Doc.GetRootElement()->GetChildren(0).RemoveItem(m_pCalendar);
    EXPECT_EQ(m_Doc.GetMainCalendar()->GetID(), smallest);
    // Removing another calendar leaves the main one; removing the last one
    // leaves the main identifier as it was.
    CCalendarNode* pOther = pHome->GetID() == smallest ? pClub : pHome;
    CCalendarNode* pLast = pHome->GetID() == smallest ? pHome : pClub;
    pFolder->GetChildren(0).RemoveItem(pOther);
    EXPECT_EQ(m_Doc.GetMainCalendar(), pLast);
    pFolder->GetChildren(0).RemoveItem(pLast);
    // With no calendar left there is nothing to hand over to. The set is empty, yet
    // GetMainCalendar still succeeds and gives the last identifier, so a caller can't conclude
    // from its success that the calendar exists.
    EXPECT_TRUE(Manager().GetCalendarIDs().empty());
    CQBXID kept;
    EXPECT_TRUE(Manager().GetMainCalendar(kept));
    const CQBXID main = smallest;
    EXPECT_EQ(kept, main);
}

TEST_F(CalendarManagerTest, AClosingDataFileTakesItsCalendarsAndItsGoingAlarmAlong)
{
    CElement* pFile = Add(m_Doc.GetRootElement(), NT_FILE, "Other");
    auto* pCalendar = dynamic_cast<CCalendarNode*>(Add(pFile, NT_CALENDAR, "Away"));
    // The identifier is copied before the release, so the expectations at the end don't have to
    // touch the calendar node.
    const CQBXID calendar = pCalendar->GetID();
    File(At(2026, 3, 2, 9, 0), "Flight", pCalendar);
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_EQ(Manager().GetAlarmCalendar(), pCalendar);
    Log();
    {
        // The event lives in its own block around ReleaseChildren and has ended before the
        // expectations run. The manager gets the file's identifier from it and finds the calendars
        // lying below that node.
        CQBEvent releasing(&m_Doc, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvTree>(pFile->GetID(), 5), false,
                           true);
        m_Doc.ReleaseChildren(pFile);
    }
    EXPECT_FALSE(Manager().IsAlarm());
    // The alarm is stopped in the same way as by hand, with the icon reset and 42917 posted, so
    // the host isn't left showing an alarm whose calendar is gone.
    EXPECT_EQ(Log(), (Calls {"SetTrayIcon 9,2,1,500,none,none", "command 42917"}));
    EXPECT_EQ(Manager().GetCalendarIDs().count(calendar), 0u);
    EXPECT_EQ(Manager().GetCalendarIDs().count(m_pCalendar->GetID()), 1u);
}

// The counterpart of the test before: only calendars below the closing file may be dropped. An
// alarm going on in "Work", outside the file, must continue without a single call to the host.
TEST_F(CalendarManagerTest, AClosingDataFileLeavesTheCalendarsAndTheAlarmOutsideIt)
{
    CElement* pFile = Add(m_Doc.GetRootElement(), NT_FILE, "Other");
    auto* pAway = dynamic_cast<CCalendarNode*>(Add(pFile, NT_CALENDAR, "Away"));
    const CQBXID away = pAway->GetID();
    // Due at 10:00, so at 9:01 it cannot compete with "Flight", and the alarm surely belongs to
    // the calendar outside the file.
    File(At(2026, 3, 2, 10, 0), "Later, away", pAway);
    // A calendar beside the file whose identifier sorts around the one inside.
    CElement* pFolder = Add(m_Doc.GetRootElement(), NT_TOPIC, "Folder");
    const CQBXID home = Add(pFolder, NT_CALENDAR, "Home")->GetID();
    File(At(2026, 3, 2, 9, 0), "Flight", m_pCalendar);
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_EQ(Manager().GetAlarmCalendar(), m_pCalendar);
    ASSERT_EQ(Manager().GetCalendarIDs().size(), 3u);
    Log();
    {
        CQBEvent releasing(&m_Doc, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvTree>(pFile->GetID(), 3), false,
                           true);
        m_Doc.ReleaseChildren(pFile);
    }
    EXPECT_TRUE(Manager().IsAlarm());
    EXPECT_EQ(Manager().GetAlarmCalendar(), m_pCalendar);
    EXPECT_EQ(Log(), Calls {});
    EXPECT_EQ(Manager().GetCalendarIDs(), (std::set<CQBXID> {m_pCalendar->GetID(), home}));
    EXPECT_EQ(Manager().GetCalendarIDs().count(away), 0u);
}

TEST_F(CalendarManagerTest, RemovingTheAlarmsTaskStopsTheAlarmAndAnUnpinnedCalendarTurnsItOff)
{
    const CQBXID id = File(At(2026, 3, 2, 9, 0), "Dentist")->GetID();
    SetNow(2026, 3, 2, 9, 1);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    {
        // No click is involved: the event alone, naming the calendar whose window is being
        // unpinned, turns off the alarm of that calendar's task.
        CQBEvent unpin(&m_Doc, CQBEvent::ET_WINDOW_UNPINNING, std::make_unique<CQBEvWnd>(nullptr, m_pCalendar),
                       false, true);
    }
    EXPECT_FALSE(TaskOf(id).GetAlarm());
    EXPECT_FALSE(Manager().IsAlarm());   // changing the task stops its alarm

    // The copy keeps the task's identifier, so ChangeTask replaces the existing task. With the
    // flag set again the overdue task is raised once more by the next check.
    CTask again(TaskOf(id));
    again.SetAlarm(true);
    m_pCalendar->ChangeTask(again);
    AdvanceSeconds(30);
    Manager().OnIdleCheckAlarm();
    ASSERT_TRUE(Manager().IsAlarm());
    Log();
    // Removing the task takes effect on the alarm at once, without waiting for an idle check;
    // otherwise the manager would hold the identifier of a task that no longer exists.
    EXPECT_TRUE(m_pCalendar->RemoveTask(id));
    EXPECT_FALSE(Manager().IsAlarm());
    EXPECT_EQ(Log(), (Calls {"SetTrayIcon 9,2,1,500,none,none", "command 42917"}));
}

}  // namespace

namespace {

// --- Daylight-saving changes ----------------------------------------------------------------------

struct DstCase {
    const char* name;
    const char* zone;
    // Written as year-month-day because the text goes unchanged to the Python script and is also
    // taken apart by sscanf.
    const char* first;   // the first day driven through, three days in all
    int hour, minute;    // the task's time of day
    int warning;         // minutes of advance warning (0: none)
};

class AlarmsDst : public CalendarManagerTest, public ::testing::WithParamInterface<DstCase> {};

// Under the zone, a daily task with alarm (and warning) is given at the UTC
// instants Python's zoneinfo gives for its local time, once per occurrence,
// checked every ten seconds and each alarm clicked away at once.
TEST_P(AlarmsDst, ComeAtTheInstantsOfTheLocalTime)
{
    const DstCase& row = GetParam();
    // Replaces the fixture's UTC zone for the length of this test. The clock keeps counting in
    // UTC, while the task's begin is read as local time in this zone.
    timetest::CScopedTimeZone zone(row.zone);
    char minute[8];
    std::snprintf(minute, sizeof minute, "%02d:%02d", row.hour, row.minute);
    std::string output;
    // The expected instants come from a separate process with its own time zone rules, so an error
    // in the code under test cannot appear on both sides of the comparison.
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, QBX_ALARM_INSTANTS, row.zone, row.first, "3", minute,
                                       std::to_string(row.warning)},
                                      &output),
              0);
    std::vector<std::pair<char, long long>> expected;
    for (const std::string& line : testsupport::SplitLines(output)) {
        // A line is a kind letter, a separator and the instant in seconds since 1970. Anything
        // shorter, such as an empty last line, holds no instant and is skipped.
        if (line.size() > 2)
            expected.emplace_back(line[0], std::stoll(line.substr(2)));
    }
    // Three days give three alarms, or six entries when each has a warning. Checking this first
    // keeps an empty output from the script from passing as a match.
    ASSERT_EQ(expected.size(), row.warning ? 6u : 3u);

    int y = 0, m = 0, d = 0;
    ASSERT_EQ(std::sscanf(row.first, "%d-%d-%d", &y, &m, &d), 3);
    // The series starts on 1 January, well before the days driven through, so its start lies on
    // the other side of at least one clock change in the autumn cases.
    CTask task(At(2026, 1, 1, row.hour, row.minute), At(2026, 1, 1, row.hour, row.minute) + COleDateTimeSpan(0, 0, 30, 0),
               "Pills", BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    CBCGPRecurrenceRuleDaily rule;
    rule.SetDateStart(At(2026, 1, 1, 0, 0));
    rule.SetTimeInterval(COleDateTimeSpan(0, row.hour, row.minute, 0), COleDateTimeSpan(0, 0, 30, 0));
    task.SetRecurrenceRule(rule);
    if (row.warning)
        task.SetWarning(COleDateTimeSpan(0, 0, row.warning, 0));
    // Marks a single date, the day before the first. An older occurrence raised as overdue would
    // add to the alarms collected and break the comparison of the counts.
    task.SetIsDone(true, CDate(y, m, d) - 1);   // what came before is done
    m_pCalendar->InsertTask(task);

    // From midnight UTC of the day before to the end of the third day.
    const long long begin = static_cast<long long>((UtcTicks(y, m, d, 0, 0) / 10000000ull) - 11644473600ull) - 86400;
    const long long end = begin + 4 * 86400;
    std::vector<std::pair<char, long long>> given;
    // Steps of ten seconds are the shortest the throttle lets through. A click holds checks back
    // for 30 seconds, which does no harm here because an alarm follows its warning by 15 minutes.
    for (long long t = begin; t < end; t += 10) {
        m_Clock.SetUtcTicks((static_cast<std::uint64_t>(t) + 11644473600ull) * 10000000ull);
        Manager().OnIdleCheckAlarm();
        if (Manager().IsAlarm()) {
            // Uses the same letters as the script's output, so kind and instant can be compared
            // entry by entry.
            given.emplace_back(Manager().GetAlarmType() == AT_WARNING ? 'W' : 'A', t);
            Manager().OnClickAlarmIcon();
            // Fails as soon as a click leads straight into another alarm, which would mean that
            // two were due at once.
            ASSERT_FALSE(Manager().IsAlarm());
        }
    }
    ASSERT_EQ(given.size(), expected.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(given[i].first, expected[i].first) << i;
        // The first check after the instant (a begin is due once passed).
        EXPECT_GE(given[i].second, expected[i].second) << i;
        // Checks fall on multiples of ten seconds and the instants on whole minutes. A begin at
        // 9:00:00 is not yet passed at that very check, so the alarm comes at 9:00:10, the latest
        // time allowed.
        EXPECT_LE(given[i].second, expected[i].second + 10) << i;
    }
}

// Each range begins the day before the clocks change, so the change falls on the middle day with
// an ordinary day on either side. In the skipped cases 2:30 doesn't exist on that day; in the
// repeated ones the time occurs twice, yet just one warning and one alarm are expected.
INSTANTIATE_TEST_SUITE_P(
    Zones, AlarmsDst,
    ::testing::Values(DstCase {"BerlinSpringAtNine", "Europe/Berlin", "2026-03-28", 9, 0, 15},
                      DstCase {"BerlinAutumnAtNine", "Europe/Berlin", "2026-10-24", 9, 0, 15},
                      DstCase {"NewYorkSpringAtNine", "America/New_York", "2026-03-07", 9, 0, 15},
                      DstCase {"NewYorkAutumnAtNine", "America/New_York", "2026-10-31", 9, 0, 15},
                      DstCase {"BerlinSkippedHour", "Europe/Berlin", "2026-03-28", 2, 30, 0},
                      DstCase {"BerlinRepeatedHour", "Europe/Berlin", "2026-10-24", 2, 30, 15},
                      DstCase {"NewYorkSkippedHour", "America/New_York", "2026-03-07", 2, 30, 0},
                      DstCase {"NewYorkRepeatedHour", "America/New_York", "2026-10-31", 1, 30, 15}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
