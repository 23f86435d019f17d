// Calendar tasks on the PDF printer, read back with pdftotext -bbox: each
// under its own month header, its line with the day, the time range, the
// ticked box when it is done and "(recur) " before the description of a
// recurring one; a long description wrapped inside its column. The topic's
// appointment storage; calendar topics; calendars through their window in
// both layouts.
#include "itempanes/AppointmentStorage2.h"
#include "itempanes/CalendarPrintViews.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/tests/PrintViewsFixture.h"

#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "platform/gdi/gdi.h"
#include "platform/planner/planner.h"

#include "tests/support/testpdf.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::CPdfWord;
using testsupport::Words;

class CalendarPrintViews : public printviewstest::PrintViewsTest {
protected:
    CalendarPrintViews() { m_pEnvironment->m_bPrintCaptions = 0; }

    CCalendarTaskNode* AddTask(const std::string& description, int day, bool done)
    {
        auto* pTask = static_cast<CCalendarTaskNode*>(Add(m_pTopic, NT_CALENDAR_TASK, description.substr(0, 10)));
        CTask& task = pTask->GetTask();
        task.SetInterval(COleDateTime(2026, 3, day, 9, 0, 0), COleDateTime(2026, 3, day, 10, 30, 0));
        task.SetDescription(description);
        if (done)
            task.SetIsDone(true, CDate());
        return pTask;
    }
};

// A done task and a recurring one of the same month: each its own month
// header and day label, the mark on the done one only, "(recur) " before
// the recurring one's description.
TEST_F(CalendarPrintViews, EachTaskPrintsItsHeaderItsLineAndItsMarks)
{
    CCalendarTaskNode* pDone = AddTask("Sow beans", 14, true);
    CCalendarTaskNode* pRecurring = AddTask("Water", 16, false);
    CBCGPRecurrenceRuleWeekly rule;
    rule.SetDateStart(COleDateTime(2026, 3, 16, 0, 0, 0));
    pRecurring->GetTask().SetRecurrenceRule(rule);
    pRecurring->GetTask().SetInterval(COleDateTime(2026, 3, 16, 9, 0, 0), COleDateTime(2026, 3, 16, 10, 30, 0));

    const std::string text = testsupport::ReadPdfText(PrintJob({pDone, pRecurring}, "tasks"));
    const std::vector<std::string> words = Words(text);
    const std::vector<std::string> expected = {"March,", "'26", "14",      "Sat",   "09:00", "-", "10:30", "\xE2\x98\x91",
                                               "Sow",    "beans", "March,", "'26",  "16",    "Mon", "09:00", "-",
                                               "10:30",  "(recur)", "Water"};
    EXPECT_EQ(words.size(), expected.size()) << text;
    for (const std::string& word : expected)
        EXPECT_EQ(std::count(words.begin(), words.end(), word), std::count(expected.begin(), expected.end(), word))
            << word << "\n" << text;
    // The mark stands left of the description.
    const auto mark = std::find(words.begin(), words.end(), "\xE2\x98\x91");
    const auto sow = std::find(words.begin(), words.end(), "Sow");
    EXPECT_TRUE(mark < sow) << text;
}

// A long description wraps inside the description column; the next task
// comes below all of its lines.
TEST_F(CalendarPrintViews, ALongDescriptionWrapsInItsColumn)
{
    std::string description;
    for (int i = 1; i <= 60; ++i)
        description += (i > 1 ? " " : "") + std::string("Beet") + std::to_string(i);
    CCalendarTaskNode* pLong = AddTask(description, 20, false);
    CCalendarTaskNode* pNext = AddTask("Harvest", 21, false);
    m_pEnvironment->m_bAllowMultiple = 1;
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(PrintJob({pLong, pNext}, "long"));
    double left = 1e9, bottom = 0, firstTop = -1;
    int lines = 0;
    for (int i = 1; i <= 60; ++i) {
        auto found = std::find_if(words.begin(), words.end(),
                                  [&](const CPdfWord& w) { return w.text == "Beet" + std::to_string(i); });
        ASSERT_NE(found, words.end()) << i;
        left = std::min(left, found->xMin);
        if (found->yMax > bottom + 1)
            ++lines;
        bottom = std::max(bottom, found->yMax);
        if (firstTop < 0)
            firstTop = found->yMin;
    }
    EXPECT_GT(lines, 2) << "wrapped";
    auto first = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.text == "Beet1"; });
    EXPECT_NEAR(left, first->xMin, 0.5) << "every line starts in the description column";
    auto harvest = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.text == "Harvest"; });
    ASSERT_NE(harvest, words.end());
    EXPECT_TRUE(harvest->page > first->page || harvest->yMin > bottom);
}

}  // namespace

// --- The calendar topic's storage -------------------------------------------------------

namespace {

struct CStored {
    COleDateTime start, finish;
    const char* description;
    bool bAllDay = false;
    bool bWeekly = false;   // on Mondays from its start
};

std::unique_ptr<CBCGPAppointment> MakeAppointment(const CStored& stored)
{
    auto pApp = std::make_unique<CBCGPAppointment>(stored.start, stored.finish, stored.description);
    pApp->SetAllDay(stored.bAllDay);
    if (stored.bWeekly) {
        CBCGPRecurrenceRuleWeekly rule;
        rule.SetDateStart(COleDateTime(stored.start.GetYear(), stored.start.GetMonth(), stored.start.GetDay(), 0, 0, 0));
        pApp->SetRecurrenceRule(rule);
        pApp->SetInterval(stored.start, stored.finish);
    }
    return pApp;
}

// "description day hh:mm" of each appointment, in the array's order.
std::vector<std::string> Listed(const CBCGPAppointmentArray& result)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < result.GetSize(); ++i)
        out.push_back(result[i]->GetDescription() + " " + result[i]->GetStart().Format("%d %H:%M"));
    return out;
}

COleDateTime M(int month, int day, int hour = 0, int minute = 0) { return COleDateTime(2026, month, day, hour, minute, 0); }

}  // namespace

// The query's cases: the occurrences of a series once each; what began
// before the range and reaches into it; what ends at the range's first
// midnight (an all-day one excepted); a day's order by start hour and
// minute, equal ones as they came; a range of one day.
TEST(CalendarPrintViewsStorage, QueryRangeCases)
{
    struct Case {
        const char* name;
        std::vector<CStored> stored;
        COleDateTime from, to;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a weekly series in its month",
         {{M(3, 2, 9), M(3, 2, 10), "Swim", false, true}},
         M(3, 1), M(3, 31),
         {"Swim 02 09:00", "Swim 09 09:00", "Swim 16 09:00", "Swim 23 09:00", "Swim 30 09:00"}},
        {"began before the range and reaches into it",
         {{M(2, 27, 10), M(3, 1, 10), "Trip"}}, M(3, 1), M(3, 31), {"Trip 27 10:00"}},
        {"ends at the range's first midnight",
         {{M(2, 27, 10), M(3, 1, 0), "Late"}}, M(3, 1), M(3, 31), {}},
        {"an all-day one ending there",
         {{M(2, 27, 0), M(3, 1, 0), "Fair", true}}, M(3, 1), M(3, 31), {"Fair 27 00:00"}},
        {"ended before the range",
         {{M(2, 20, 10), M(2, 22, 10), "Gone"}}, M(3, 1), M(3, 31), {}},
        {"a day by start hour and minute, equals as they came",
         {{M(3, 5, 14), M(3, 5, 15), "C"}, {M(3, 5, 9, 30), M(3, 5, 10), "B"}, {M(3, 5, 9), M(3, 5, 10), "A1"},
          {M(3, 5, 9), M(3, 5, 10), "A2"}},
         M(3, 1), M(3, 31), {"A1 05 09:00", "A2 05 09:00", "B 05 09:30", "C 05 14:00"}},
        {"the last day is in, the next is not",
         {{M(3, 31, 23), M(3, 31, 23, 30), "Last"}, {M(4, 1, 0), M(4, 1, 1), "Next"}}, M(3, 1), M(3, 31),
         {"Last 31 23:00"}},
        {"a range of one day",
         {{M(3, 4, 9), M(3, 4, 10), "Before"}, {M(3, 5, 9), M(3, 5, 10), "On"}, {M(3, 2, 8), M(3, 2, 9), "Series", false, true}},
         M(3, 5), M(3, 5), {"On 05 09:00"}},
    };
    for (const Case& c : cases) {
        CBCGPAppointmentStorage2 storage;
        for (const CStored& stored : c.stored)
            EXPECT_TRUE(storage.AddAppointment(MakeAppointment(stored).release())) << c.name;
        CBCGPAppointmentArray result;
        result.Add(nullptr);   // emptied first
        storage.QueryRange(result, c.from, c.to);
        EXPECT_EQ(Listed(result), c.expected) << c.name;
    }
}

// Removing takes an appointment out of its day (the storage is empty
// again); refiling follows a changed start; an appointment not filed where
// the old date says is refused without force and keeps its times.
TEST(CalendarPrintViewsStorage, RemoveAndRefile)
{
    CBCGPAppointmentStorage2 storage;
    storage.SetAutoDelete(false);
    CBCGPAppointment moved(M(3, 5, 9), M(3, 5, 10), "Moved"), other(M(3, 6, 9), M(3, 6, 10), "Other");
    ASSERT_TRUE(storage.AddAppointment(&moved));
    ASSERT_TRUE(storage.AddAppointment(&other));
    moved.SetInterval(M(3, 20, 9), M(3, 20, 10));
    EXPECT_TRUE(storage.RefileAppointment(&moved, M(3, 5, 9), FALSE));
    CBCGPAppointmentArray result;
    storage.QueryRange(result, M(3, 5), M(3, 5));
    EXPECT_TRUE(result.IsEmpty()) << "no longer filed under its old day";
    storage.QueryRange(result, M(3, 20), M(3, 20));
    EXPECT_EQ(Listed(result), std::vector<std::string>{"Moved 20 09:00"});

    EXPECT_FALSE(storage.RefileAppointment(&other, M(3, 9, 9), FALSE)) << "not filed on 9 March";
    EXPECT_EQ(other.GetStart().Format("%d %H:%M"), "06 09:00") << "its times kept";

    EXPECT_TRUE(storage.RemoveAppointment(&moved));
    EXPECT_FALSE(storage.RemoveAppointment(&moved)) << "removed once";
    EXPECT_FALSE(storage.IsEmpty());
    EXPECT_TRUE(storage.RemoveAppointment(&other));
    EXPECT_TRUE(storage.IsEmpty());
}

// A series is numbered; an occurrence removed through the storage cancels
// its date in the series, so the next query leaves it out.
TEST(CalendarPrintViewsStorage, AnOccurrenceRemovedCancelsItsDate)
{
    CBCGPAppointmentStorage2 storage;
    CBCGPAppointment* pSeries = MakeAppointment({M(3, 2, 9), M(3, 2, 10), "Swim", false, true}).release();
    ASSERT_TRUE(storage.AddAppointment(pSeries));
    EXPECT_NE(pSeries->GetRecurrenceID(), 0u);
    EXPECT_EQ(storage.FindRecurrence(pSeries->GetRecurrenceID()), pSeries);
    EXPECT_TRUE(storage.IsEmpty()) << "series are not counted";
    std::unique_ptr<CBCGPAppointment> pClone = pSeries->CreateRecurrenceClone(M(3, 9));
    ASSERT_NE(pClone, nullptr);
    EXPECT_TRUE(storage.RemoveAppointment(pClone.release()));
    CBCGPAppointmentArray result;
    storage.QueryRange(result, M(3, 1), M(3, 16));
    EXPECT_EQ(Listed(result), (std::vector<std::string>{"Swim 02 09:00", "Swim 16 09:00"}));
}

// --- Calendars and calendar topics on the PDF printer ---------------------------------

namespace {

class CalendarPrintViewsCalendar : public printviewstest::PrintViewsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    CalendarPrintViewsCalendar()
    {
        m_pEnvironment->m_bPrintCaptions = 0;
        m_pEnvironment->m_bAllowMultiple = 1;
        m_pCalendar = static_cast<CCalendarNode*>(Add(m_pTopic, NT_CALENDAR, "Plans"));
    }

    CCalendarTaskNode* Insert(const COleDateTime& start, const COleDateTime& finish, const std::string& text,
                              bool weekly = false)
    {
        CTask task(start, finish, text, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR);
        if (weekly) {
            CBCGPRecurrenceRuleWeekly rule;
            rule.SetDateStart(COleDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0));
            task.SetRecurrenceRule(rule);
            task.SetInterval(start, finish);
        }
        CCalendarTaskNode* pNode = m_pCalendar->InsertTask(task);
        EXPECT_NE(pNode, nullptr) << text;
        return pNode;
    }

    // The topic of that level above the task's item.
    static CCalendarTopicNode* TopicOf(CNode* pTask, int level)
    {
        for (CNode* p = pTask ? pTask->GetParent() : nullptr; p; p = p->GetParent())
            if (auto* pTopic = dynamic_cast<CCalendarTopicNode*>(p); pTopic && pTopic->GetTopicType() == level)
                return pTopic;
        return nullptr;
    }

    CCalendarNode* m_pCalendar = nullptr;
};

std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The words of the PDF line by line, each line left to right (pdftotext's
// own order takes the columns one by one).
std::string LineText(const std::string& path)
{
    std::vector<CPdfWord> words = testsupport::ReadPdfWords(path);
    std::stable_sort(words.begin(), words.end(), [](const CPdfWord& a, const CPdfWord& b) {
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
    });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t end = i + 1;
        while (end < words.size() && words[end].page == words[i].page && std::fabs(words[end].yMin - words[i].yMin) < 2)
            ++end;
        std::stable_sort(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(end),
                         [](const CPdfWord& a, const CPdfWord& b) { return a.xMin < b.xMin; });
        for (; i < end; ++i)
            out.push_back(words[i].text);
    }
    return Joined(out);
}

}  // namespace

// A month topic: each Monday of a weekly series once, under its day; the
// one that began in February and runs into March; a day's appointments by
// start, a day label on each other start, once for equal starts; nothing
// of April.
TEST_F(CalendarPrintViewsCalendar, AMonthTopicListsItsDaysAppointmentsAndOccurrences)
{
    CCalendarTaskNode* pFirst = Insert(M(3, 16, 8), M(3, 16, 8, 30), "Alpha");
    // The same start, a later end: the list sorts it after Alpha.
    Insert(M(3, 16, 8), M(3, 16, 9), "Beta");
    Insert(M(3, 16, 14), M(3, 16, 15), "Gamma");
    Insert(M(3, 2, 9), M(3, 2, 10), "Swim", true);
    Insert(M(2, 27, 10), M(3, 1, 10), "Trip");
    Insert(M(2, 27, 10), M(3, 1, 0), "Late");
    Insert(M(4, 1, 10), M(4, 1, 11), "April");
    CCalendarTopicNode* pMonth = TopicOf(pFirst, CCalendarTopic::CTT_MONTH);
    ASSERT_NE(pMonth, nullptr);
    ASSERT_EQ(pMonth->GetBeginDate(), CDate(2026, 3, 1));

    EXPECT_EQ(LineText(PrintJob({pMonth}, "month")),
              "February, '26 27 Fri 10:00 - 10:00 Trip "
              "March, '26 02 Mon 09:00 - 10:00 (recur) Swim 09 Mon 09:00 - 10:00 (recur) Swim "
              "16 Mon 08:00 - 08:30 Alpha 08:00 - 09:00 Beta 16 Mon 09:00 - 10:00 (recur) Swim "
              "16 Mon 14:00 - 15:00 Gamma 23 Mon 09:00 - 10:00 (recur) Swim 30 Mon 09:00 - 10:00 (recur) Swim");
}

// A topic whose calendar has no tasks prints its caption alone, and the
// job goes on.
TEST_F(CalendarPrintViewsCalendar, ATopicOfACalendarWithoutTasksPrintsItsCaption)
{
    m_pEnvironment->m_bPrintCaptions = 1;
    auto* pTopic = static_cast<CCalendarTopicNode*>(Make(NT_CALENDAR_TOPIC));
    pTopic->SetTypeDate(CCalendarTopic::CTT_YEAR, CDate(2026, 3, 1));
    ASSERT_TRUE(m_pCalendar->InsertTopicNode(0, pTopic));
    ASSERT_EQ(pTopic->GetParent(), m_pCalendar);
    CElement* pAfter = AddNote(m_pTopic, "After", "Still printed");
    const std::string text = testsupport::ReadPdfText(PrintJob({pTopic, pAfter}, "empty"));
    EXPECT_EQ(Joined(Words(text)), pTopic->GetCaption() + " After Still printed");
}

namespace {

// The provider of a desktop with the calendar's window open.
class COpenCalendarWindow : public CPrintViewsByKind {
public:
    COpenCalendarWindow(CQBX& document, CQBXContext* context, CCalendarWnd& window)
        : CPrintViewsByKind(document, context), m_Window(window)
    {
    }

protected:
    CElementWnd* FindWindow(const CNode& node) override
    {
        return &node == m_Window.GetCalendarNode() ? &m_Window : nullptr;
    }

private:
    CCalendarWnd& m_Window;
};

class CalendarPrintViewsWindow : public CalendarPrintViewsCalendar {
protected:
    CalendarPrintViewsWindow()
    {
        const char* names[] = {"Jan5", "Mar2", "Sun15", "Wed18", "Sat21", "Sun22", "Apr1"};
        const COleDateTime starts[] = {M(1, 5, 10), M(3, 2, 10), M(3, 15, 10), M(3, 18, 10),
                                       M(3, 21, 10), M(3, 22, 10), M(4, 1, 10)};
        for (int i = 0; i < 7; ++i)
            Insert(starts[i], starts[i] + COleDateTimeSpan(0, 1, 0, 0), names[i]);
        Insert(M(12, 31, 22), M(12, 31, 23), "Dec31");
        Insert(COleDateTime(2027, 1, 1, 10, 0, 0), COleDateTime(2027, 1, 1, 11, 0, 0), "Next");
        EXPECT_TRUE(m_Host.CreateEx(0, WS_POPUP, "Desk", CRect(0, 0, 900, 700), nullptr, 0));
        m_Window.SetNode(m_pCalendar);
        EXPECT_TRUE(m_Window.Create(WS_CHILD | WS_VISIBLE, 0, CRect(0, 0, 880, 600), &m_Host, 100));
        CBCGCalendarView* pView = m_Window.GetCalendarView();
        EXPECT_NE(pView, nullptr);
        m_pPlanner = pView ? &pView->GetCalendarCtrl() : nullptr;
        if (m_pPlanner) {
            m_pPlanner->SetFirstDayOfWeek(1);
            m_pPlanner->SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
            m_pPlanner->SetDate(M(3, 18), FALSE);
        }
    }
    ~CalendarPrintViewsWindow() override
    {
        if (m_Window.GetSafeHwnd())
            m_Window.DestroyWindow();
        if (m_Host.GetSafeHwnd())
            m_Host.DestroyWindow();
    }

    // The calendar printed with the layout and range; the document hears
    // nothing of it.
    std::string PrintCalendar(bool graphic, long range, const std::string& name, bool bExpectPrinted = true)
    {
        m_DefaultOptions.SetFlag("Calendar", "CalendarPrintGraphicLayout", graphic);
        m_DefaultOptions.SetNumber("Calendar", "CalendarPrintRange", range);
        COpenCalendarWindow provider(m_Doc, Context(), m_Window);
        ClearEvents();
        const std::string path = m_Folder + "/" + name + ".pdf";
        EXPECT_EQ(printviewstest::PrintToPdf(m_Doc, m_Environments, provider, {m_pCalendar}, path), bExpectPrinted)
            << name;
        EXPECT_EQ(Events(), std::vector<std::string>()) << "printing raised events";
        return path;
    }

    // The words among the tasks' names, in order.
    static std::vector<std::string> Tasks(const std::string& text)
    {
        static const std::set<std::string> names = {"Jan5", "Mar2", "Sun15", "Wed18", "Sat21", "Sun22",
                                                    "Apr1", "Dec31", "Next"};
        std::vector<std::string> out;
        for (const std::string& word : Words(text))
            if (names.count(word))
                out.push_back(word);
        return out;
    }

    CWnd m_Host;
    CCalendarWnd m_Window;
    CBCGPPlannerManagerCtrl* m_pPlanner = nullptr;
};

}  // namespace

// The simple layout's ranges from the planner's date, Wednesday 18 March,
// in a week view from Monday: the year, the month, the week from Sunday,
// the day, everything, what the planner shows, and a value out of range.
TEST_F(CalendarPrintViewsWindow, TheSimpleLayoutsRanges)
{
    ASSERT_NE(m_pPlanner, nullptr);
    using V = std::vector<std::string>;
    const struct {
        long range;
        V expected;
    } rows[] = {
        {0, {"Jan5", "Mar2", "Sun15", "Wed18", "Sat21", "Sun22", "Apr1", "Dec31"}},
        {1, {"Mar2", "Sun15", "Wed18", "Sat21", "Sun22"}},
        {2, {"Sun15", "Wed18", "Sat21"}},
        {3, {"Wed18"}},
        {4, {"Jan5", "Mar2", "Sun15", "Wed18", "Sat21", "Sun22", "Apr1", "Dec31", "Next"}},
        {5, {"Wed18", "Sat21", "Sun22"}},
        {6, {}},
    };
    for (const auto& row : rows) {
        const std::string text = testsupport::ReadPdfText(PrintCalendar(false, row.range, "range" + std::to_string(row.range)));
        EXPECT_EQ(Tasks(text), row.expected) << "range " << row.range << "\n" << text;
    }
    EXPECT_EQ(m_pPlanner->GetType(), BCGP_PLANNER_TYPE_WEEK);
    EXPECT_EQ(m_pPlanner->GetDate().Format("%Y-%m-%d"), "2026-03-18");
}

// Everything: a month header for each month with appointments, half a
// line below the last entry, each day's label on its line.
TEST_F(CalendarPrintViewsWindow, MonthHeadersAndDayLabels)
{
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(PrintCalendar(false, 4, "headers"));
    std::vector<std::string> headers;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text.back() == ',' && words[i + 1].text.front() == '\'')
            headers.push_back(words[i].text + " " + words[i + 1].text);
    EXPECT_EQ(headers, (std::vector<std::string>{"January, '26", "March, '26", "April, '26", "December, '26",
                                                 "January, '27"}));
    // "18 Wed" on the line of Wed18, left of its time.
    auto at = [&](const std::string& text) {
        return std::find_if(words.begin(), words.end(), [&](const CPdfWord& w) { return w.text == text; });
    };
    auto task = at("Wed18");
    ASSERT_NE(task, words.end());
    auto day = std::find_if(words.begin(), words.end(), [&](const CPdfWord& w) {
        return w.text == "18" && std::fabs(w.yMin - task->yMin) < 2 && w.page == task->page;
    });
    ASSERT_NE(day, words.end()) << "the day's label on its line";
    EXPECT_EQ((day + 1)->text, "Wed");
    EXPECT_LT(day->xMax, task->xMin);
    // The header of March lies half a line more below January's last
    // entry than one line.
    auto january = at("Jan5"), march = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) {
        return w.text == "March,";
    });
    ASSERT_NE(march, words.end());
    const double line = january->yMax - january->yMin;
    EXPECT_GT(march->yMin - january->yMin, 1.3 * line);
}

// The graphic layout: the week printed from a month view, then the
// planner back in its type and on its date; the year a page a month, each
// month's appointments on its page; everything a page for each month from
// the first appointment's to the last one's; a range out of range fails.
TEST_F(CalendarPrintViewsWindow, TheGraphicLayoutsTypesAndIntervals)
{
    ASSERT_NE(m_pPlanner, nullptr);
    m_pPlanner->SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    const std::string week = PrintCalendar(true, 2, "week");
    EXPECT_EQ(testsupport::ReadPdfInfo(week).pages, 1);
    EXPECT_EQ(Tasks(testsupport::ReadPdfText(week)), (std::vector<std::string>{"Wed18", "Sat21", "Sun22"}));
    EXPECT_EQ(m_pPlanner->GetType(), BCGP_PLANNER_TYPE_MONTH) << "the type comes back";

    const std::string year = PrintCalendar(true, 0, "year");
    ASSERT_EQ(testsupport::ReadPdfInfo(year).pages, 12);
    const std::pair<int, const char*> onPage[] = {{1, "Jan5"}, {3, "Wed18"}, {4, "Apr1"}, {12, "Dec31"}};
    for (const auto& [page, task] : onPage) {
        const std::vector<std::string> tasks = Tasks(testsupport::ReadPdfText(year, page, page));
        EXPECT_NE(std::find(tasks.begin(), tasks.end(), task), tasks.end()) << task << " on page " << page;
    }
    EXPECT_EQ(m_pPlanner->GetType(), BCGP_PLANNER_TYPE_MONTH);
    EXPECT_EQ(m_pPlanner->GetDate().Format("%Y-%m-%d"), "2026-03-18") << "the date comes back";

    const std::string all = PrintCalendar(true, 4, "all");
    ASSERT_EQ(testsupport::ReadPdfInfo(all).pages, 13) << "January 2026 to January 2027";
    const std::vector<std::string> last = Tasks(testsupport::ReadPdfText(all, 13, 13));
    EXPECT_NE(std::find(last.begin(), last.end(), "Next"), last.end());
    EXPECT_EQ(m_pPlanner->GetDate().Format("%Y-%m-%d"), "2026-03-18");

    PrintCalendar(true, 6, "none", false);
}

// The week of a date runs from its Sunday to its Saturday, at the date's
// time of day, for every day of the week.
TEST(CalendarPrintViewsWeek, TheWeekRunsFromSundayToSaturday)
{
    for (int day = 15; day <= 21; ++day) {
        const COleDateTime date = M(3, day, 10, 30);
        EXPECT_EQ(CCalendarPrintView::GetWeekStart(date).Format("%a %d %H:%M"), "Sun 15 10:30") << day;
        EXPECT_EQ(CCalendarPrintView::GetWeekEnd(date).Format("%a %d %H:%M"), "Sat 21 10:30") << day;
    }
}
