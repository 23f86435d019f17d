// Calendars, their date topics and task items: filing by date, captions by
// the locale against Python's strftime, changes and moves of tasks, drops
// of topics, the due alarms, the view data by version, and the items through
// a data file and back, damaged ones included.
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/userlocale.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

COleDateTime At(int y, int m, int d, int hour = 0, int minute = 0)
{
    return COleDateTime(y, m, d, hour, minute, 0);
}

// The end is worked out from the begin: a task at 9:00 with the default 30 minutes ends at 9:30.
// The three colours are left at the planner's default.
CTask MakeTask(const COleDateTime& begin, const std::string& note, int minutes = 30)
{
    CTask task(begin, begin + COleDateTimeSpan(0, 0, minutes, 0), note, BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    return task;
}

using testsupport::Outline;

// Gives each test a document with one calendar, "Work", under a fixed user locale. The locale and
// the table of topic levels are global to the process, so the fixture puts both back when the test
// ends, and a derived fixture may change either of them freely.
class CalendarTest : public testsupport::ModelTest {
protected:
    CalendarTest()
    {
        // The locale comes first, so that nothing done with the calendar from here on depends on
        // the settings of the machine.
        m_Locale.SetUp();
        m_pCalendar = dynamic_cast<CCalendarNode*>(Add(m_Doc.GetRootElement(), NT_CALENDAR, "Work"));
    }
    ~CalendarTest() override
    {
        // The level table is static and shared by all tests in the process; a layout left behind
        // here would change the topics and captions of the tests that follow.
        for (int i = 0; i < 5; ++i)
            CCalendarTopic::s_abCalendarTopic[i] = m_abLevels[i];
    }

    // Files a new task and returns the item the calendar made for it. The task passed in is a
    // temporary, so a test reads and changes the task through the returned item.
    CCalendarTaskNode* File(const COleDateTime& begin, const std::string& note)
    {
        return m_pCalendar->InsertTask(MakeTask(begin, note));
    }

    // Holds the locale object for as long as it is the user locale. The destructor body runs
    // before m_Fixed is destroyed, so the global setting is withdrawn while the object it points
    // to still exists.
    struct EnglishLocale {
        void SetUp() { SetUserLocale(&m_Fixed); }
        ~EnglishLocale() { SetUserLocale(nullptr); }
        CFixedUserLocale m_Fixed;
    } m_Locale;
    // These initialisers run before the constructor's body and before any test's body, so they
    // catch the table as it was before a test could change it.
    bool m_abLevels[5] = {CCalendarTopic::s_abCalendarTopic[0], CCalendarTopic::s_abCalendarTopic[1],
                          CCalendarTopic::s_abCalendarTopic[2], CCalendarTopic::s_abCalendarTopic[3],
                          CCalendarTopic::s_abCalendarTopic[4]};
    CCalendarNode* m_pCalendar = nullptr;
};

TEST_F(CalendarTest, AFirstTaskMakesItsYearMonthAndDay)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 9, 0), "Dentist");
    ASSERT_NE(pTask, nullptr);
    // The outline puts children in brackets and commas between siblings. A day's caption has a
    // comma of its own, so "05, Sunday" is one topic and not two.
    EXPECT_EQ(Outline(m_pCalendar), "2017(March(05, Sunday(Dentist)))");
    auto* pYear = dynamic_cast<CCalendarTopicNode*>(m_pCalendar->GetNode(0));
    ASSERT_NE(pYear, nullptr);
    EXPECT_EQ(pYear->GetTopicType(), CCalendarTopic::CTT_YEAR);
    EXPECT_EQ(pYear->GetDateBegin(), CDate(2017, 1, 1));
    EXPECT_EQ(pYear->GetDateEnd(), CDate(2017, 12, 31));
    auto* pMonth = pYear->GetTopicAt(0);
    // A topic spans its whole period, whatever tasks it holds: the single task on the 5th still
    // gives a month from the 1st to the 31st.
    EXPECT_EQ(pMonth->GetDateBegin(), CDate(2017, 3, 1));
    EXPECT_EQ(pMonth->GetDateEnd(), CDate(2017, 3, 31));
    auto* pDay = pTask->GetParentTopic();
    ASSERT_NE(pDay, nullptr);
    EXPECT_TRUE(pDay->IsBottomTopic());
    EXPECT_EQ(pDay->GetDateBegin(), CDate(2017, 3, 5));
    EXPECT_EQ(pTask->GetCalendar(), m_pCalendar);
    EXPECT_EQ(pTask->GetNodeForView(), m_pCalendar);
    // The link runs both ways: the filed task bears its item's identifier and points back to the
    // item.
    EXPECT_EQ(pTask->GetTask().GetID(), pTask->GetID());
    EXPECT_EQ(pTask->GetTask().GetTaskNode(), pTask);
    EXPECT_EQ(m_pCalendar->GetCaptionSuffix(), "(1)");
    EXPECT_EQ(pYear->GetCaptionSuffix(), "(1)");
}

TEST_F(CalendarTest, TasksOfADayStandInTheirOrderAndDaysInTheirs)
{
    // Filed out of order on purpose: nine, seven, eleven, then an earlier day and an earlier year.
    // Each has to be put at its sorted place among the tasks, days or years already there.
    File(At(2017, 3, 5, 9, 0), "Nine");
    File(At(2017, 3, 5, 7, 0), "Seven");
    File(At(2017, 3, 5, 11, 0), "Eleven");
    File(At(2017, 3, 1, 11, 0), "First");
    File(At(2016, 2, 29, 8, 0), "Leap");
    EXPECT_EQ(Outline(m_pCalendar),
              "2016(February(29, Monday(Leap))),2017(March(01, Wednesday(First),05, Sunday(Seven,Nine,Eleven)))");
    auto* pFebruary = dynamic_cast<CCalendarTopicNode*>(m_pCalendar->GetNode(0)->GetNode(0));
    // 2016 is a leap year, so the end of February has to be worked out from the year.
    EXPECT_EQ(pFebruary->GetDateEnd(), CDate(2016, 2, 29));
    EXPECT_EQ(m_pCalendar->GetTaskCount(), 5);
    // The index runs through all topics in the order of the outline: 0 is the task of 2016, 4 the
    // last one of 5 March 2017, and 5 is one past the end and throws.
    EXPECT_EQ(m_pCalendar->GetTaskAt(0).GetNote(), "Leap");
    EXPECT_EQ(m_pCalendar->GetTaskAt(4).GetNote(), "Eleven");
    EXPECT_THROW(m_pCalendar->GetTaskAt(5), CQBXException);
}

TEST_F(CalendarTest, ANewBeginMovesTheItemAndClearsTheDoneDates)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 9, 0), "Dentist");
    // This is a copy, so the item sees nothing of the changes until ChangeTask is called. The copy
    // keeps the identifier, and the call returns the item that was there before.
    CTask done = pTask->GetTask();
    done.SetIsDone(true, CDate());
    done.SetNote("Dentist, done");
    ASSERT_EQ(m_pCalendar->ChangeTask(done), pTask) << "the same item";
    EXPECT_FALSE(pTask->GetTask().GetLastDone().IsNull()) << "only the note changed";
    EXPECT_EQ(pTask->GetCaption(), "Dentist, done");

    CTask moved = pTask->GetTask();
    // From 5 March to 2 April: the item has to change its day and month, while the pointer to it
    // stays good. The done date belonged to the old begin and is dropped with it.
    moved.SetBegin(At(2017, 4, 2, 10, 0));
    // Forgets the events of the filing and of the first change, so that those checked below come
    // from this move alone.
    ClearEvents();
    ASSERT_EQ(m_pCalendar->ChangeTask(moved), pTask);
    EXPECT_TRUE(pTask->GetTask().GetLastDone().IsNull());
    // The day the task left stays in the outline without children; a move does not tidy up empty
    // topics.
    EXPECT_EQ(Outline(m_pCalendar), "2017(March(05, Sunday),April(02, Sunday(Dentist, done)))");
    std::vector<std::string> changed = EventsOf({CQBEvent::ET_TASK_CHANGED, CQBEvent::ET_TASK_LIST_REFRESH});
    EXPECT_EQ(changed, Brackets({CQBEvent::ET_TASK_CHANGED, CQBEvent::ET_TASK_LIST_REFRESH}));

    ClearEvents();
    File(At(2017, 4, 3, 10, 0), "New");
    EXPECT_EQ(EventsOf({CQBEvent::ET_TASK_CHANGED}), std::vector<std::string>()) << "a new task is no change";
}

TEST_F(CalendarTest, TheFiledTaskLosesItsAlarmMarkAndSnooze)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 9, 0), "Dentist");
    // The marks are set directly on the item's own task, and that same object is then passed to
    // ChangeTask. The begin is untouched, so the clearing cannot be put down to a move to another
    // day.
    pTask->GetTask().SetAlarmDate(CDate(2017, 3, 5), CDate());
    pTask->GetTask().SetSnooze(15);
    m_pCalendar->ChangeTask(pTask->GetTask());
    CDate start, end;
    EXPECT_FALSE(pTask->GetTask().GetAlarmDate(start, end));
    EXPECT_EQ(pTask->GetTask().GetSnooze(), 0);
}

TEST_F(CalendarTest, RemovingATaskLeavesItsDay)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 9, 0), "Dentist");
    CQBXID unknown;
    // A freshly made identifier belongs to no task, and removing it reports false and does not
    // throw.
    unknown.Create();
    EXPECT_FALSE(m_pCalendar->RemoveTask(unknown));
    EXPECT_TRUE(m_pCalendar->RemoveTask(pTask->GetID()));
    EXPECT_EQ(Outline(m_pCalendar), "2017(March(05, Sunday))");
    EXPECT_EQ(m_pCalendar->GetTaskCount(), 0);
}

TEST_F(CalendarTest, ADroppedDayMovesItsTasksByTheDaysBetween)
{
    File(At(2017, 3, 5, 9, 0), "Nine");
    File(At(2017, 3, 5, 14, 30), "Half past two");
    File(At(2017, 3, 7, 8, 0), "There");
    auto* pMarch = dynamic_cast<CCalendarTopicNode*>(m_pCalendar->GetNode(0)->GetNode(0));
    CCalendarTopicNode* pFifth = pMarch->GetTopicAt(0);
    CCalendarTopicNode* pSeventh = pMarch->GetTopicAt(1);
    // A null result means the drop is allowed; otherwise the result is the text that says why not.
    // A day may go onto another day, but not onto a month or a year, not even those it stands in.
    EXPECT_EQ(pSeventh->CanAcceptNode(pFifth), nullptr);
    EXPECT_STREQ(pMarch->CanAcceptNode(pFifth), "Can't Drag");
    EXPECT_STREQ(dynamic_cast<CCalendarTopicNode*>(m_pCalendar->GetNode(0))->CanAcceptNode(pFifth), "Can't Drag");
    // Taken before the drop, because the moved day no longer exists afterwards and pFifth must not
    // be used again.
    const CQBXID fifth = pFifth->GetID();

    // From the 5th to the 7th is two days, and each task's begin is moved by that much. The time
    // of day stays, so 14:30 on the 5th becomes 14:30 on the 7th.
    ASSERT_NE(pSeventh->AcceptNodeFrom(0, pFifth, DROPEFFECT_MOVE, nullptr), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(fifth, false, true), nullptr) << "the moved day is gone";
    EXPECT_EQ(Outline(m_pCalendar), "2017(March(07, Tuesday(There,Nine,Half past two)))");
    std::vector<std::string> times;
    for (int i = 0; i < pSeventh->GetTopicSize(); ++i) {
        const COleDateTime& begin = pSeventh->GetTaskNodeAt(i)->GetTask().GetBegin();
        // The numbers are not padded, so eight o'clock on the 7th reads "7 8:0". The task already
        // there at 8:00 comes first, followed by the two that were moved in.
        times.push_back(std::to_string(begin.GetDay()) + " " + std::to_string(begin.GetHour()) + ":" +
                        std::to_string(begin.GetMinute()));
    }
    EXPECT_EQ(times, (std::vector<std::string> {"7 8:0", "7 9:0", "7 14:30"}));
}

TEST_F(CalendarTest, AnInsertedTopicIsDissolvedIntoItsTasks)
{
    File(At(2017, 3, 5, 9, 0), "Nine");
    auto* pOther = dynamic_cast<CCalendarNode*>(Add(m_Doc.GetRootElement(), NT_CALENDAR, "Home"));
    pOther->InsertTask(MakeTask(At(2020, 1, 2, 10, 0), "Elsewhere"));
    // The whole year topic is handed over, not the task. Its task is filed anew by its own date,
    // which builds 2020, January and 02 in the receiving calendar and leaves the other one with an
    // empty outline.
    CNode* pYear = pOther->GetNode(0);
    ASSERT_NE(m_pCalendar->InsertNode(0, pYear, 0), nullptr);
    EXPECT_EQ(Outline(pOther), "");
    EXPECT_EQ(Outline(m_pCalendar), "2017(March(05, Sunday(Nine))),2020(January(02, Thursday(Elsewhere)))");
}

TEST_F(CalendarTest, CheckAlarmsLeavesOutRaisedAlarmsWhenAsked)
{
    wintypes::CScopedManualClock clock;
    // The two begins lie far apart, in 2000 and 2990, so any clock between them makes exactly one
    // task due.
    CTask due = MakeTask(At(2000, 1, 1, 9, 0), "Past");
    CCalendarTaskNode* pDue = m_pCalendar->InsertTask(due);
    m_pCalendar->InsertTask(MakeTask(At(2990, 1, 1, 9, 0), "Future"));
    std::vector<CCalendarNode::CAlarmedTask> alarms;
    m_pCalendar->CheckAlarms(alarms, false);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].m_TaskID, pDue->GetID());
    EXPECT_EQ(alarms[0].m_eType, AT_ALARM);
    EXPECT_FALSE(alarms[0].m_bRaised);
    EXPECT_EQ(alarms[0].m_pCalendar, m_pCalendar);
    // Marks the alarm of 1 January 2000 as already raised. With true the task is then left out;
    // with false it is still listed, but with m_bRaised set.
    pDue->GetTask().SetAlarmDate(CDate(2000, 1, 1), CDate());
    // Emptied by hand, so that the check for an empty list cannot trip over the entry from the
    // first call.
    alarms.clear();
    m_pCalendar->CheckAlarms(alarms, true);
    EXPECT_TRUE(alarms.empty());
    m_pCalendar->CheckAlarms(alarms, false);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_TRUE(alarms[0].m_bRaised);
}

TEST_F(CalendarTest, MainAndHandheldSwitchesClearOnlyTheirOwn)
{
    auto* pOther = dynamic_cast<CCalendarNode*>(Add(m_Doc.GetRootElement(), NT_CALENDAR, "Home"));
    m_pCalendar->SetMainCalendar(true);
    EXPECT_TRUE(m_pCalendar->IsMainCalendar());
    // Switching off a calendar that is not the main one must not take the role from the one that
    // is; the handheld switch below follows the same rule.
    pOther->SetMainCalendar(false);
    EXPECT_TRUE(m_pCalendar->IsMainCalendar());
    m_pCalendar->SetMainCalendar(false);
    EXPECT_FALSE(m_pCalendar->IsMainCalendar());
    m_pCalendar->SetSyncedWithHandheld(true);
    pOther->SetSyncedWithHandheld(false);
    EXPECT_TRUE(m_pCalendar->IsSyncedWithHandheld());
    m_pCalendar->SetSyncedWithHandheld(false);
    // With no calendar chosen, the document holds a null identifier.
    EXPECT_TRUE(m_Doc.GetHandheldCalendarID().IsNull());
}

TEST_F(CalendarTest, ATaskItemsNewIdentifierIsItsTasks)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 9, 0), "Dentist");
    CQBXID fresh;
    fresh.Create();
    // The identifier is held twice, by the item and by its task. Both have to change together, or
    // the calendar could no longer find the task under the new one.
    m_Doc.ReplaceNodeID(pTask->GetID(), fresh);
    EXPECT_EQ(pTask->GetTask().GetID(), fresh);
    EXPECT_EQ(m_pCalendar->GetTaskNode(fresh), pTask);
}

TEST_F(CalendarTest, AnUntitledTaskShowsItsTimeAndUntitled)
{
    CCalendarTaskNode* pTask = File(At(2017, 3, 5, 14, 5), "");
    // 14:05 is shown on the twelve-hour clock, and a blank stands in for the missing first digit
    // of the hour. "Untitled" appears because the note is empty.
    EXPECT_EQ(pTask->GetCaptionPrefix(), " 2:05PM Untitled");
    CTask allDay = pTask->GetTask();
    // A task for the whole day has no time worth showing, so the prefix becomes the date; with a
    // note to show, "Untitled" goes too.
    allDay.SetAllDay(true);
    allDay.SetNote("Holiday");
    m_pCalendar->ChangeTask(allDay);
    EXPECT_EQ(pTask->GetCaptionPrefix(), "3/5/2017");
}

// --- Captions against Python's strftime ---------------------------------------------------

struct CaptionLocale {
    const char* name;
    // Used on both sides of the comparison: it names the locale for CSystemUserLocale here and for
    // Python's setlocale.
    const char* locale;
};

// Formats all items in a single Python process and returns one line for each, in the order given.
// The arguments after the locale are pairs of a pattern and a date, which is why the script starts
// at index 2 and goes on in steps of two.
std::vector<std::string> Strftime(const char* locale, const std::vector<std::pair<std::string, CDate>>& items)
{
    std::string script = "import locale, sys, datetime\n"
                         "locale.setlocale(locale.LC_TIME, sys.argv[1])\n"
                         "for i in range(2, len(sys.argv), 2):\n"
                         "    y, m, d = map(int, sys.argv[i + 1].split('-'))\n"
                         "    print(datetime.date(y, m, d).strftime(sys.argv[i]))\n";
    std::vector<std::string> argv {QBX_PYTHON3, "-c", script, locale};
    for (const auto& [pattern, date] : items) {
        argv.push_back(pattern);
        // Written without padding, as in 2024-2-4; the script splits at the hyphens and reads
        // plain numbers, so no zeros are needed.
        argv.push_back(std::to_string(date.GetYear()) + "-" + std::to_string(date.GetMonth()) + "-" +
                       std::to_string(date.GetDay()));
    }
    std::string output;
    // Only an expectation, so a failed run is reported and the lines that did arrive are still
    // returned for the caller to compare.
    EXPECT_EQ(testsupport::RunProcess(argv, &output), 0);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Builds on CalendarTest for its clean-up, since the test below rewrites the level table and swaps
// the user locale.
class CalendarCaptions : public CalendarTest, public ::testing::WithParamInterface<CaptionLocale> {};

// Every level under every level above it that the table allows, for the
// days of a week and a month of every length.
TEST_P(CalendarCaptions, AreStrftimeOfTheLocale)
{
    // A local object, so it must not stay the user locale beyond this function; the last line of
    // the test puts the fixture's locale back. The assertion comes before the switch, so leaving
    // early there is harmless to the setting.
    CSystemUserLocale locale(GetParam().locale);
    ASSERT_TRUE(locale.GetMonthName(1).has_value()) << GetParam().locale << " is not installed (scripts/setup)";
    SetUserLocale(&locale);
    // One setting of the level table with the captions it should give. A topic's caption has to
    // supply what no level above it says: with no month level, 4 March 2024 reads "04 March,
    // Monday", and with no year level either, "04 March 2024, Monday". A null month means that the
    // layout has no month topics to check.
    struct Layout {
        bool levels[5];
        const char* month;
        const char* day;
    };
    const Layout layouts[] = {{{true, true, true, false, true}, "%B", "%d, %A"},
                              {{true, true, true, true, true}, "%B", "%A, %d"},
                              {{true, true, false, false, true}, nullptr, "%d %B, %A"},
                              {{true, false, true, false, true}, "%B %Y", "%d, %A"},
                              {{true, false, false, false, true}, nullptr, "%d %B %Y, %A"}};
    std::vector<std::pair<std::string, CDate>> expected;
    std::vector<std::string> ours;
    for (const Layout& layout : layouts) {
        for (int i = 0; i < 5; ++i)
            CCalendarTopic::s_abCalendarTopic[i] = layout.levels[i];
        for (int day = 1; day <= 7; ++day) {
            for (int month : {2, 3, 4, 12}) {
                // The days are 4, 8 and so on up to 28. They exist in February too, and because
                // they are four apart, the seven of them fall on seven different weekdays.
                CDate date(2024, month, day * 4);
                CCalendarTopicNode* pTopic = dynamic_cast<CCalendarTopicNode*>(Make(NT_CALENDAR_TOPIC));
                pTopic->SetTypeDate(CCalendarTopic::CTT_DAY, date);
                // Both lists grow in step, and position alone pairs a caption with its pattern and
                // date. A push to one without the other would shift every later comparison.
                ours.push_back(pTopic->GetCaption());
                expected.emplace_back(layout.day, date);
                if (layout.month) {
                    pTopic->SetTypeDate(CCalendarTopic::CTT_MONTH, date);
                    ours.push_back(pTopic->GetCaption());
                    expected.emplace_back(layout.month, date);
                }
                // Entry 1 of the table stands for the year level; without it there is no year
                // topic whose caption could be checked.
                if (layout.levels[1]) {
                    pTopic->SetTypeDate(CCalendarTopic::CTT_YEAR, date);
                    ours.push_back(pTopic->GetCaption());
                    expected.emplace_back("%Y", date);
                }
            }
        }
    }
    std::vector<std::string> theirs = Strftime(GetParam().locale, expected);
    EXPECT_EQ(ours, theirs);
    SetUserLocale(&m_Locale.m_Fixed);
}

INSTANTIATE_TEST_SUITE_P(Locales, CalendarCaptions,
                         ::testing::Values(CaptionLocale {"C", "C.UTF-8"}, CaptionLocale {"German", "de_DE.UTF-8"}),
                         RowName<CaptionLocale>);

// --- View data ----------------------------------------------------------------------------------

CComPtr<IStream> NewStream()
{
    CComPtr<IStream> pStream;
    // The stream allocates its own memory, and TRUE makes it free that memory on its last release,
    // so callers have nothing to clean up.
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    return pStream;
}

struct ViewDataCase {
    const char* name;
    int version;
    // The exact number of bytes the version must write, spelt out in the table below as a sum of
    // the parts.
    std::size_t size;
};

class CalendarViewDataVersions : public ::testing::TestWithParam<ViewDataCase> {};

// Saves view data, checks the size, and loads it into a second object under the same version
// number. Version 1005 takes 44 bytes; 1006 and 1104 take 46, the two extra ones being the word
// that holds the switches.
TEST_P(CalendarViewDataVersions, StoreTheSwitchesFrom1006)
{
    CCalendarViewData data;
    data.m_CurrentDate = CDate(2024, 5, 6);
    data.m_odtRangeBegin = At(2024, 5, 1);
    data.m_odtRangeEnd = At(2024, 5, 31);
    data.m_CurrentTask.Create();
    // Only switches 0 and 3 are set here. Switches 1 and 2 keep their initial values, on and off,
    // as the stored word further down shows.
    data.m_abSwitches[0] = false;
    data.m_abSwitches[3] = true;
    data.m_nWindowValue1 = 7;
    CQBXStreamHelper sh(nullptr, NewStream());
    data.Save(sh, GetParam().version);
    EXPECT_EQ(sh.GetSize(), GetParam().size);
    sh.Seek(0);
    CCalendarViewData back;
    back.Load(sh, GetParam().version);
    EXPECT_EQ(back.m_CurrentDate, data.m_CurrentDate);
    EXPECT_EQ(back.m_odtRangeEnd.m_dt, data.m_odtRangeEnd.m_dt);
    EXPECT_EQ(back.m_CurrentTask, data.m_CurrentTask);
    EXPECT_EQ(back.m_nWindowValue1, 0) << "not stored";
    // An older stream has no word for the switches, and loading it turns all four on, switch 2
    // included, although that one starts switched off.
    const bool bOld = GetParam().version < 1006;
    EXPECT_EQ(back.m_abSwitches[0], bOld);
    EXPECT_TRUE(back.m_abSwitches[1]);
    EXPECT_EQ(back.m_abSwitches[2], bOld);
    EXPECT_TRUE(back.m_abSwitches[3]);
    if (!bOld) {
        sh.Seek(0);
        std::int16_t word = 0;
        sh >> word;
        // The word stands at the front of the stream, with switch i in bit i: 1 and 3 are on,
        // which gives binary 1010.
        EXPECT_EQ(word, 0b1010);
    }
    sh.Seek(0);
    // Everything but the last byte. A stream that ends early must throw and not pass for a
    // complete one.
    std::vector<BYTE> cut = sh.ReadBlock(GetParam().size - 1, "cut");
    CQBXStreamHelper shortStream(nullptr, NewStream());
    shortStream.Write(cut.data(), static_cast<unsigned long>(cut.size()));
    shortStream.Seek(0);
    EXPECT_THROW(back.Load(shortStream, GetParam().version), CQBXException);
}

INSTANTIATE_TEST_SUITE_P(Versions, CalendarViewDataVersions,
                         ::testing::Values(ViewDataCase {"Version1005", 1005, 4 + 12 + 12 + 16},
                                           ViewDataCase {"Version1006", 1006, 2 + 4 + 12 + 12 + 16},
                                           ViewDataCase {"Version1104", 1104, 2 + 4 + 12 + 12 + 16}),
                         RowName<ViewDataCase>);

// --- Through a data file --------------------------------------------------------------------------

struct FileCase {
    const char* name;
    // Handed unchanged to Create, where it picks the kind of data file to write.
    int version;
};

// Every test gets a folder of its own, and the headless prompt stays in force for the whole test,
// so no question can hold it up.
class CalendarFile : public ::testing::TestWithParam<FileCase> {
protected:
    CalendarFile() : m_Path(testsupport::MakeTempFolder("calfile") + "/cal.wd3") {}
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path;
};

// A calendar whose tasks differ in every part the archive keeps comes back
// as it went, topics and all, in both families of data files.
TEST_P(CalendarFile, TasksAndTopicsComeBack)
{
    // Declared outside the block because the first document is destroyed at its end. What is read
    // back can then only come from the file.
    std::vector<std::pair<CQBXID, std::string>> stored;
    std::string outline;
    {
        CDataFileDocument doc;
        auto* pCalendar = dynamic_cast<CCalendarNode*>(doc.GetDocument().CreateNode(NT_CALENDAR, true));
        pCalendar->SetCaption("Work");
        doc.GetFileItem()->AddNode(pCalendar);
        CTask plain = MakeTask(At(2017, 3, 5, 9, 0), "Plain");
        // The last letter of the note takes two bytes in UTF-8, so this also covers text beyond
        // ASCII. The task ends at 23:45, still on the same day.
        CTask rich = MakeTask(At(2018, 6, 30, 23, 15), "Rich \xC3\xA4");
        rich.SetLocation("Room 2");
        rich.SetMemo("memo");
        rich.SetWarning(COleDateTimeSpan(0, 1, 0, 0));
        rich.SetEMailByAlarm(true);
        rich.SetShowTaskInSelector(true);
        rich.SetSnooze(5);
        CCalExec exec;
        exec.SetApplicationName("/bin/true");
        rich.SetExec(exec);
        CTask recurring;
        CBCGPRecurrenceRuleWeekly rule;
        rule.SetDays(0x11);   // Monday and Friday
        // 7 January 2019 is a Monday and the done date, 1 March 2019, a Friday, so both fall on
        // days of the rule.
        rule.SetDateStart(At(2019, 1, 7));
        rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 45, 0));
        recurring.SetRecurrenceRule(rule);
        recurring.SetNote("Weekly");
        recurring.SetLastDone(CDate(2019, 3, 1));
        for (CTask* pTask : {&plain, &rich, &recurring}) {
            CCalendarTaskNode* pNode = pCalendar->InsertTask(*pTask);
            ASSERT_NE(pNode, nullptr);
            // The bytes are taken from the filed task, not from the local one, because filing
            // gives the task the identifier of its item.
            stored.emplace_back(pNode->GetID(), pNode->GetTask().GetArchiveBytes());
        }
        outline = Outline(pCalendar);
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    auto* pCalendar = dynamic_cast<CCalendarNode*>(doc.GetFileItem()->GetNode(0));
    ASSERT_NE(pCalendar, nullptr);
    // Loads everything below the calendar first, so that the outline and the search by identifier
    // see the full tree.
    pCalendar->MakeSureLoadedDeep(false, -1);
    EXPECT_EQ(Outline(pCalendar), outline);
    for (const auto& [id, bytes] : stored) {
        CCalendarTaskNode* pNode = pCalendar->GetTaskNode(id);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->GetTask().GetID(), id);
        // Comparing the archive bytes covers every part the archive keeps at once, without a check
        // for each field.
        EXPECT_EQ(pNode->GetTask().GetArchiveBytes(), bytes);
        EXPECT_FALSE(pNode->IsCorruptedOnLoad());
    }
    auto* pDay = dynamic_cast<CCalendarTopicNode*>(pCalendar->GetTaskNode(stored[0].first)->GetParent());
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->GetTopicType(), CCalendarTopic::CTT_DAY);
    EXPECT_EQ(pDay->GetDateBegin(), CDate(2017, 3, 5));
    EXPECT_EQ(pCalendar->GetTaskCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Versions, CalendarFile,
                         ::testing::Values(FileCase {"ItemTree", -1}, FileCase {"NodeStreams", 1102}),
                         RowName<FileCase>);

TEST(CalendarTaskBlock, ADamagedTaskIsShownAsADefaultOneAndKeptAsItWas)
{
    CQBX doc;
    auto* pNode = dynamic_cast<CCalendarTaskNode*>(doc.CreateNode(NT_CALENDAR_TASK, true));
    ASSERT_NE(pNode, nullptr);
    // The length is given because the data begins with zero bytes, at which a plain C string would
    // end: 8 bytes in front and 6 letters make 14.
    std::string damaged("\x00\x00\x00\x00\x06\x00\x00\x00" "garbag", 14);
    pNode->SetTaskBlock(damaged);
    // The item copes with an unreadable block in two ways: it shows a default task under its own
    // identifier, and it keeps the bytes so that writing returns them unaltered.
    EXPECT_TRUE(pNode->IsCorruptedOnLoad());
    EXPECT_TRUE(pNode->GetTask().IsRuleRepaired());
    EXPECT_TRUE(pNode->GetTask().GetAlarm()) << "a default task";
    EXPECT_EQ(pNode->GetTask().GetID(), pNode->GetID());
    EXPECT_EQ(pNode->GetTaskBlock(), damaged);
    // Given a task, the item writes the task.
    pNode->SetTask(MakeTask(At(2024, 1, 1, 9, 0), "Now mine"));
    // The kept bytes are dropped as soon as the item has a real task; otherwise the next save
    // would write the damaged block over it.
    EXPECT_EQ(pNode->GetKeptTaskBytes(), nullptr);
    EXPECT_NE(pNode->GetTaskBlock(), damaged);
    CQBXStreamHelper sh(nullptr, NewStream());
    std::string block = pNode->GetTaskBlock();
    sh.Write(block.data(), static_cast<unsigned long>(block.size()));
    sh.Seek(0);
    CTask back;
    back.Load(sh);
    EXPECT_EQ(back.GetNote(), "Now mine");
}

TEST(CalendarTaskBlock, ADamagedTaskGoesBackToTheFileAsItCame)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("damaged") + "/cal.wd3";
    // The literal is split because b, a and d are hexadecimal digits and would be read as part of
    // the last escape. The length is 8 bytes and 3 letters, 11 in all.
    const std::string damaged("\x00\x00\x00\x00\x03\x00\x00\x00" "bad", 11);
    CQBXID id;
    {
        CDataFileDocument doc;
        auto* pCalendar = dynamic_cast<CCalendarNode*>(doc.GetDocument().CreateNode(NT_CALENDAR, true));
        doc.GetFileItem()->AddNode(pCalendar);
        CCalendarTaskNode* pNode = pCalendar->InsertTask(MakeTask(At(2024, 1, 1, 9, 0), "x"));
        // InsertTask needs a proper task, so the item is filed with one first and the damaged
        // block is put in its place before the file is written.
        pNode->SetTaskBlock(damaged);
        id = pNode->GetID();
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    // The first round reads the file made by Create, and the second reads what the first one
    // saved. The bytes must therefore survive being loaded and saved again, not just the first
    // writing.
    for (int round = 0; round < 2; ++round) {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
        auto* pNode = dynamic_cast<CCalendarTaskNode*>(doc.Find(id));
        ASSERT_NE(pNode, nullptr);
        EXPECT_TRUE(pNode->IsCorruptedOnLoad());
        ASSERT_NE(pNode->GetKeptTaskBytes(), nullptr);
        EXPECT_EQ(*pNode->GetKeptTaskBytes(), damaged);
        EXPECT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
}

TEST(CalendarTaskBlock, ARepairedRuleMarksTheItemForTheNextSave)
{
    CQBX doc;
    CTask old;
    CBCGPRecurrenceRuleDaily rule;
    // A start in 1901 is earlier than loading accepts. Save still writes it as it is, which yields
    // a block that can be read but needs repair.
    rule.SetDateStart(At(1901, 1, 1));
    old.SetRecurrenceRule(rule);
    CQBXStreamHelper sh(nullptr, NewStream());
    old.Save(sh);
    // The string is sized to the whole stream before reading, since Read fills memory that must
    // already be there.
    std::string block(sh.GetSize(), '\0');
    sh.Seek(0);
    sh.Read(block.data(), static_cast<unsigned long>(block.size()));
    auto* pNode = dynamic_cast<CCalendarTaskNode*>(doc.CreateNode(NT_CALENDAR_TASK, true));
    pNode->SetTaskBlock(block);
    // The flag is set as for a damaged block, but no bytes are kept: the task could be read, its
    // start was raised from 1901 to 1910, and the repaired task is what the item now holds.
    EXPECT_TRUE(pNode->IsCorruptedOnLoad());
    EXPECT_EQ(pNode->GetKeptTaskBytes(), nullptr) << "a repaired task is the item's own";
    EXPECT_EQ(pNode->GetTask().GetRecurrence()->GetRule()->GetDateStart().GetYear(), 1910);
}

}  // namespace
