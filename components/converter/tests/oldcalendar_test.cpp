// Old calendars: Python-built calendars at the versions where the calendar,
// task, recurrence or diary records change, imported into current calendars
// (tasks of the planner with rules and cancelled days, diary days as
// all-day tasks), their series against python3-dateutil, and an exported
// calendar read by the builder's reader.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/CalendarData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "platform/mfcfile/afxfile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using convtest::CImport;

// Seconds of a local date and time.
long long Local(int y, int m, int d, int hour = 0, int minute = 0)
{
    // Month and day go in as people write them; the subtractions turn them into the tm form, in
    // which years count from 1900 and months from 0.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hour;
    t.tm_min = minute;
    // With -1 mktime works out for itself whether daylight saving applies on that date; a 0 would
    // move summer dates by an hour in zones that have it.
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
}

// Wraps the given fields into a file recipe whose root has one child, a calendar. The fields are
// pasted in as raw JSON members after a comma, so they must start without one and must not be
// empty.
std::string CalendarRecipe(int version, const std::string& calendarFields)
{
    return "{\"version\": " + std::to_string(version) +
           ", \"root\": {\"caption\": \"R\", \"children\": [{\"kind\": \"calendar\", \"caption\": \"Kalender\", " +
           calendarFields + "}]}}";
}

// The imported calendar's tasks in the calendar's order.
std::vector<const CTask*> TasksOf(CImport& import, CCalendarNode*& pCalendar)
{
    // Sets pCalendar to null and returns an empty list when the root's first child is not a
    // calendar, so callers test pCalendar or the count first. The pointers lead to the tasks held
    // by the calendar's nodes and are not copies: import has to outlive them.
    std::vector<const CTask*> tasks;
    pCalendar = dynamic_cast<CCalendarNode*>(import.File().GetFileItem()->GetNode(0, 0));
    if (!pCalendar)
        return tasks;
    pCalendar->MakeSureLoaded();
    CapTaskNode list;
    pCalendar->AddTaskList(list);
    for (CCalendarTaskNode* pNode : list)
        tasks.push_back(&pNode->GetTask());
    return tasks;
}

// Finds the first task whose note matches exactly, or null. The tests give each task its own note,
// so the note serves as the key, and a null also proves that a task was not imported.
const CTask* ByNote(const std::vector<const CTask*>& tasks, const std::string& note)
{
    for (const CTask* pTask : tasks) {
        if (pTask->GetNote() == note)
            return pTask;
    }
    return nullptr;
}

// The date alone as text, zero-padded, so that dates compare as strings and a failed check prints
// them readably. The time of day is dropped here and checked through Hm.
std::string Ymd(const COleDateTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return buffer;
}

// Hours and minutes only; seconds play no part in the comparisons.
std::string Hm(const COleDateTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.GetHour(), t.GetMinute());
    return buffer;
}

// ---- The ladder -------------------------------------------------------------------------------

struct LadderRow {
    std::string name;
    int version;
};

class OldCalendarLadder : public ::testing::TestWithParam<LadderRow> {};

// Runs one and the same recipe through every version of the ladder: build the old file, import it,
// check the tasks, export and read the export again. What differs between versions is expressed by
// the conditions on v, not by separate recipes.
TEST_P(OldCalendarLadder, ReadsWhatItsVersionHoldsAndExportsItsTasks)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("calladder");
    const long long begin = Local(2021, 3, 4, 9, 30);
    const long long end = Local(2021, 3, 4, 11, 0);
    // Three tasks for three cases: a timed one with a warning of 3 in unit 2, an all-day one whose
    // begin and end are the same midnight, and a weekly one. The weekly task starts on Monday 1
    // March 2021, and its data value 2 is the Monday bit.
    std::string tasks = "\"tasks\": [{\"note\": \"Termin\", \"begin\": " + std::to_string(begin) +
                        ", \"end\": " + std::to_string(end) + ", \"alarm\": 1, \"unit\": 2, \"amount\": 3, "
                        "\"bit16\": 1, \"reference\": 7}, "
                        "{\"note\": \"Ganzer Tag\", \"allday\": [2021, 3, 5], \"begin\": " +
                        std::to_string(Local(2021, 3, 5)) + ", \"end\": " + std::to_string(Local(2021, 3, 5)) +
                        "}, {\"note\": \"Woche\", \"begin\": " + std::to_string(Local(2021, 3, 1, 8)) +
                        ", \"end\": " + std::to_string(Local(2021, 3, 1, 9)) +
                        ", \"recur\": {\"kind\": 1, \"every\": 1, \"until\": [2021, 3, 31], \"data\": 2, "
                        "\"until_seconds\": " + std::to_string(Local(2021, 3, 31, 12)) + "}}]";
    // The days stand in reverse date order, and the first text holds a line break, which the
    // import has to turn into a single blank: the note is looked up below as "zwei Worte".
    const std::string diary = ", \"diary\": [{\"date\": [2021, 3, 9], \"text\": \"zwei\\r\\nWorte\"}, "
                              "{\"date\": [2021, 3, 8], \"text\": \"früher\"}]";
    // This task has a note of its own so that its absence after the import can be checked by name
    // and not only by the count.
    const std::string second = ", \"second_tasks\": [{\"note\": \"fort\", \"begin\": " + std::to_string(begin) +
                               ", \"end\": " + std::to_string(end) + "}]";
    // The diary and second list bring their own leading commas, so they can only follow the tasks.
    const std::string recipe = CalendarRecipe(v, tasks + diary + second);
    convtest::BuildOldFile(recipe, folder + "/old.wd2");

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CCalendarNode* pCalendar = nullptr;
    std::vector<const CTask*> imported = TasksOf(import, pCalendar);
    // Checked before the count, since a missing calendar would otherwise show up only as an empty
    // task list.
    ASSERT_NE(pCalendar, nullptr);
    EXPECT_EQ(pCalendar->GetCaption(), "Kalender");
    // Three tasks, and the two diary days from 67; the second list of 74
    // and 75 is dropped.
    ASSERT_EQ(imported.size(), v >= 67 ? 5u : 3u);
    EXPECT_EQ(ByNote(imported, "fort"), nullptr);

    const CTask* pTimed = ByNote(imported, "Termin");
    ASSERT_NE(pTimed, nullptr);
    // Below 48 the stamps were written in the zone of UTC+8.
    long long shift = 0;
    if (v < 48) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        // tm_gmtoff counts seconds east of UTC and is taken at the moment of the run. On a machine
        // set to UTC the shift is (0 - 480) * 60 = -28800 seconds, so the begin at 09:30 is
        // expected at 01:30 of the same day.
        shift = (-local.tm_gmtoff / 60 - 480) * 60;
    }
    const COleDateTime expectedBegin = old_qb::LocalOleTime(begin + shift);
    EXPECT_EQ(Ymd(pTimed->GetBegin()) + " " + Hm(pTimed->GetBegin()),
              Ymd(expectedBegin) + " " + Hm(expectedBegin));
    // m_span counts days, so times 24 and 60 gives minutes: 09:30 to 11:00 is 90. The shift moves
    // both ends alike and leaves the length as it was. The tolerance absorbs the rounding of
    // fractions of a day held as doubles.
    EXPECT_NEAR((pTimed->GetEnd() - pTimed->GetBegin()).m_span * 24 * 60, 90.0, 0.01);
    EXPECT_FALSE(pTimed->IsAllDay());
    // Up to 62 a warning counts only with bit 16; three hours before.
    EXPECT_TRUE(pTimed->GetAlarm());
    EXPECT_NEAR(pTimed->GetWarning().m_span * 24, 3.0, 0.001);

    const CTask* pAllDay = ByNote(imported, "Ganzer Tag");
    ASSERT_NE(pAllDay, nullptr);
    EXPECT_TRUE(pAllDay->IsAllDay());
    // Below 48 the shift can change the day itself: on a machine set to UTC, midnight of 5 March
    // less eight hours is 16:00 on 4 March, so 2021-03-04 is expected. From 48 on the date has to
    // come through unchanged.
    EXPECT_EQ(Ymd(pAllDay->GetBegin()), v < 48 ? Ymd(old_qb::LocalOleTime(Local(2021, 3, 5) + shift)) : "2021-03-05");
    // Below 57 an all-day task comes with its alarm on (from 53 five
    // minutes ahead).
    EXPECT_EQ(pAllDay->GetAlarm(), v < 57);

    const CTask* pWeekly = ByNote(imported, "Woche");
    ASSERT_NE(pWeekly, nullptr);
    ASSERT_TRUE(pWeekly->IsRecurrence());
    // The window asked for covers the whole year, wider than the series on both sides, so the
    // first and last Monday come from the rule's own start and end. The until date, 31 March, is a
    // Wednesday, which makes 29 March the last occurrence.
    std::string mondays;
    for (const auto& pClone : pWeekly->GetRecurrenceClones(COleDateTime(2021, 1, 1, 0, 0, 0),
                                                           COleDateTime(2021, 12, 31, 0, 0, 0)))
        mondays += Ymd(pClone->GetStart()) + " ";
    EXPECT_EQ(mondays, "2021-03-01 2021-03-08 2021-03-15 2021-03-22 2021-03-29 ");

    if (v >= 67) {
        const CTask* pDiary = ByNote(imported, "zwei Worte");
        ASSERT_NE(pDiary, nullptr);
        EXPECT_TRUE(pDiary->IsAllDay());
        EXPECT_FALSE(pDiary->GetAlarm());
        EXPECT_EQ(Ymd(pDiary->GetBegin()), "2021-03-09");
        ASSERT_NE(ByNote(imported, "früher"), nullptr);
    }

    // Written at 93: the builder's reader finds every task again.
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // The notes are looked up with their quotes, so that a longer note containing the same word
    // cannot match. For the weekly task the number after the note is the packed rule, kind 1 plus
    // every 1 shifted left by three: 1 + 8 = 9.
    const std::string json = convtest::RunBuilder({"calendar", folder + "/out.wd2"});
    for (const CTask* pTask : imported)
        EXPECT_NE(json.find("\"" + pTask->GetNote() + "\""), std::string::npos) << pTask->GetNote() << "\n" << json;
    // The recurring task goes out with its rule: weekly (1), every 1.
    EXPECT_NE(json.find("\"Woche\" 9 "), std::string::npos) << json;
}

// Most rows stand in pairs on either side of a change, such as 47 and 48, 56 and 57 or 66 and 67.
// A new condition on v in the test needs both its neighbours here, or one of its branches goes
// unchecked.
INSTANTIATE_TEST_SUITE_P(Rows, OldCalendarLadder,
                         ::testing::Values(LadderRow{"V45", 45}, LadderRow{"V47", 47},
                                           LadderRow{"V48", 48}, LadderRow{"V52", 52}, LadderRow{"V53", 53},
                                           LadderRow{"V56", 56}, LadderRow{"V57", 57}, LadderRow{"V58", 58},
                                           LadderRow{"V62", 62}, LadderRow{"V63", 63}, LadderRow{"V66", 66},
                                           LadderRow{"V67", 67}, LadderRow{"V73", 73}, LadderRow{"V74", 74},
                                           LadderRow{"V75", 75}, LadderRow{"V76", 76}, LadderRow{"V80", 80},
                                           LadderRow{"V81", 81}, LadderRow{"V86", 86}, LadderRow{"V87", 87},
                                           LadderRow{"V88", 88}, LadderRow{"V90", 90}, LadderRow{"V93", 93}),
                         RowName<LadderRow>);

// ---- Series against python3-dateutil -------------------------------------------------------

struct SeriesRow {
    // Serves as the task's note, as the oracle's name for the series and as the key of the
    // expected results. It must be unique and free of blanks, because the oracle's answer is split
    // at the first blank.
    const char* name;
    // For kind 1 data holds weekday bits from Sunday = 1: 34 is 2 + 32, Monday and Friday. For
    // kind 2 the low five bits choose the week and the bits from 32 up the weekday, again from
    // Sunday: 130 is 2 + 128, the second Tuesday, and 1040 is 16 + 1024, the fifth Friday, which
    // is expected as the fourth.
    const char* recur;    // the old recurrence (JSON)
    // Weekdays count from Monday = 0 here, unlike in the old data. The cancelled days are left
    // out, since the test derives them from recur and hands them over as exdates.
    const char* oracle;   // the rrule of the same series (rrule_oracle.py)
};

// Every task begins on Monday 1 March 2021 at 08:00 and lasts an hour; the
// cancelled days count from that date.
const SeriesRow kSeries[] = {
    {"DailyEveryThreeUntil", R"({"kind": 0, "every": 3, "until": [2022, 6, 30], "exceptions": [3, 9]})",
     R"({"freq": "DAILY", "interval": 3, "until": "2022-06-30"})"},
    {"WeeklyMondayFridayEveryTwo", R"({"kind": 1, "every": 2, "until": "never", "data": 34, "exceptions": [14]})",
     R"({"freq": "WEEKLY", "interval": 2, "byweekday": [0, 4], "wkst": 0})"},
    {"WeeklySundaySaturday", R"({"kind": 1, "every": 1, "until": [2022, 1, 31], "data": 65})",
     R"({"freq": "WEEKLY", "byweekday": [5, 6], "wkst": 0, "until": "2022-01-31"})"},
    {"MonthlySecondTuesday", R"({"kind": 2, "every": 1, "until": "never", "data": 130, "exceptions": [35]})",
     R"({"freq": "MONTHLY", "bynweekday": [[1, 2]]})"},
    {"MonthlyFifthFridayIsTheFourth", R"({"kind": 2, "every": 2, "until": "never", "data": 1040})",
     R"({"freq": "MONTHLY", "interval": 2, "bynweekday": [[4, 4]]})"},
    {"MonthlyThirdSundayUntil", R"({"kind": 2, "every": 1, "until": [2022, 9, 30], "data": 36})",
     R"({"freq": "MONTHLY", "bynweekday": [[6, 3]], "until": "2022-09-30"})"},
    {"MonthlyOnTheFifteenthEveryTwo", R"({"kind": 3, "every": 2, "until": "never", "data": 15, "exceptions": [14]})",
     R"({"freq": "MONTHLY", "interval": 2, "bymonthday": [15]})"},
    {"YearlyTwelfthMarchEveryNIgnored", R"({"kind": 4, "every": 5, "until": "never", "data": 195})",
     R"({"freq": "YEARLY", "bymonth": [3], "bymonthday": [12]})"},
    {"MonthlyLastDay", R"({"kind": 5, "every": 1, "until": "never", "exceptions": [30]})",
     R"({"freq": "MONTHLY", "bymonthday": [-1]})"},
};

// The cancelled days of a row as dates.
std::vector<std::string> ExceptionDates(const std::string& recur)
{
    std::vector<std::string> out;
    // The search text must appear in the row exactly like this, blank included; it is 15
    // characters long, which is the offset used to reach the first number. A row without it has no
    // cancelled days.
    const std::size_t at = recur.find("\"exceptions\": [");
    if (at == std::string::npos)
        return out;
    std::istringstream in(recur.substr(at + 15));
    long days = 0;
    char sep = 0;
    // Reads a number and then the character after it; a comma goes on to the next number, the
    // closing bracket ends the loop. An empty list fails at the first read and gives no dates.
    while (in >> days) {
        CDate date;
        // The numbers are days after 1 March 2021: 3 and 9 become 4 and 10 March, both of them
        // dates of the series that runs every three days.
        date.FromScalar(CDate(2021, 3, 1).GetScalar() + days);
        out.push_back(Ymd(COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0)));
        if (!(in >> sep) || sep != ',')
            break;
    }
    return out;
}

void CheckSeries(const std::vector<const CTask*>& imported, std::map<std::string, std::string>& expected);

struct SeriesVersion {
    std::string name;
    int version;
};

class OldCalendarRrule : public ::testing::TestWithParam<SeriesVersion> {};

// Each row of kSeries feeds two inputs, a task in the old file and a rule for the oracle, so both
// sides describe the same series. The imported tasks are checked against the oracle's dates, then
// exported, imported once more and checked against the same dates.
TEST_P(OldCalendarRrule, OccurrencesOverTwoYearsAreDateutilsWithoutTheCancelledDays)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("calrrule");
    std::string tasks = "\"tasks\": [";
    std::string oracle = "[";
    for (const SeriesRow& row : kSeries) {
        // The opening text of tasks is 10 characters long, so this is false for the first row only
        // and puts a separator before every later one in both lists.
        if (tasks.size() > 11) {
            tasks += ", ";
            oracle += ", ";
        }
        tasks += "{\"note\": \"" + std::string(row.name) + "\", \"begin\": " + std::to_string(Local(2021, 3, 1, 8)) +
                 ", \"end\": " + std::to_string(Local(2021, 3, 1, 9)) + ", \"recur\": " + row.recur + "}";
        std::string exdates;
        for (const std::string& date : ExceptionDates(row.recur))
            exdates += (exdates.empty() ? "\"" : ", \"") + date + "\"";
        // The start and end dates here are the same window that CheckSeries asks the planner for;
        // change them together, or the two lists of dates will differ.
        oracle += "{\"name\": \"" + std::string(row.name) + "\", \"start\": \"2021-03-01\", \"end\": \"2023-02-28\", "
                  "\"rules\": [" + row.oracle + "], \"exdates\": [" + exdates + "]}";
    }
    tasks += "]";
    oracle += "]";
    convtest::BuildOldFile(CalendarRecipe(v, tasks), folder + "/old.wd2");
    {
        // The inner block closes the stream, so the rules are written out in full before the
        // Python process opens the file.
        std::ofstream out(folder + "/rules.json");
        out << oracle;
    }
    std::map<std::string, std::string> expected;
    {
        std::string output;
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", RRULE_ORACLE, folder + "/rules.json"}, &output), 0);
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            // An answer is the name, a blank, then the dates separated by blanks. A line without a
            // blank is a series with no dates; it is stored as empty and fails later in
            // CheckSeries.
            const std::size_t blank = line.find(' ');
            expected[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
        }
    }
    ASSERT_EQ(expected.size(), std::size(kSeries)) << "python3-dateutil did not answer every series";

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CCalendarNode* pCalendar = nullptr;
    std::vector<const CTask*> imported = TasksOf(import, pCalendar);
    ASSERT_EQ(imported.size(), std::size(kSeries));
    // A failed ASSERT inside CheckSeries leaves only that function, so the export part below still
    // runs.
    CheckSeries(imported, expected);

    // Exported, each rule goes out as the old recurrence it came from and
    // reads back as the same series.
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // A second, separate import, so that nothing from the first one can stand in for what the
    // exported file lacks. From here on pCalendar points into this one.
    CImport again;
    ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
    std::vector<const CTask*> back = TasksOf(again, pCalendar);
    ASSERT_EQ(back.size(), std::size(kSeries));
    CheckSeries(back, expected);
}

// Compares the series as one string of dates per row. The map cannot be const because operator[]
// is used on it, which adds an empty entry for an unknown name.
void CheckSeries(const std::vector<const CTask*>& imported, std::map<std::string, std::string>& expected)
{
    for (const SeriesRow& row : kSeries) {
        // Adds the row's name to any failure below, as the loop shares its checks among all
        // series.
        SCOPED_TRACE(row.name);
        const CTask* pTask = ByNote(imported, row.name);
        ASSERT_NE(pTask, nullptr);
        ASSERT_TRUE(pTask->IsRecurrence());
        std::string days;
        for (const auto& pClone : pTask->GetRecurrenceClones(COleDateTime(2021, 3, 1, 0, 0, 0),
                                                             COleDateTime(2023, 2, 28, 0, 0, 0))) {
            // Joined with single blanks to match the form of the oracle's answer, so missing,
            // extra or misplaced dates all show in one comparison.
            days += (days.empty() ? "" : " ") + Ymd(pClone->GetStart());
            // The time of day has to stay the same on every occurrence, also across changes to and
            // from daylight saving.
            EXPECT_EQ(Hm(pClone->GetStart()), "08:00");
            EXPECT_EQ(Hm(pClone->GetFinish()), "09:00");
        }
        // Two empty strings would compare equal, so a series without any expected date has to fail
        // on its own.
        EXPECT_FALSE(expected[row.name].empty());
        EXPECT_EQ(days, expected[row.name]);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, OldCalendarRrule,
                         ::testing::Values(SeriesVersion{"V58", 58}, SeriesVersion{"V87", 87},
                                           SeriesVersion{"V88", 88}, SeriesVersion{"V93", 93}),
                         RowName<SeriesVersion>);


// ---- The rule each old kind becomes, by its setters --------------------------------------

struct RuleRow {
    const char* name;
    int kind;
    int every;
    // Its meaning depends on the kind: weekday bits for 1, week and weekday bits for 2, the day of
    // the month for 3. Kind 4 packs the month into the low four bits and the day above them: 0x0C3
    // is month 3, day 12. The rows of kinds 0 and 5 leave it at 0.
    WORD data;
    // The rule's settings as text: id, then the kind's own fields.
    const char* rule;
};

// Turns a rule into one line of text, so that a row can state all settings at once and a failure
// shows the whole rule. The casts pick the part that belongs to the rule's actual class.
std::string Describe(const CBCGPRecurrenceBaseRule& rule)
{
    std::string out = std::to_string(rule.GetID()) + " every " + std::to_string(rule.GetEvery());
    if (const auto* p = dynamic_cast<const CBCGPRecurrenceRuleDaily*>(&rule))
        out += " type " + std::to_string(p->GetType());
    if (const auto* p = dynamic_cast<const CBCGPRecurrenceRuleWeekly*>(&rule)) {
        char mask[8];
        // The planner's mask starts with Monday at 0x01 and ends with Sunday at 0x40, while the
        // old one starts with Sunday. Old 0x41, Sunday and Saturday, thus becomes 0x40 + 0x20 =
        // 0x60.
        std::snprintf(mask, sizeof mask, "0x%02X", static_cast<unsigned>(p->GetDays()));
        out += std::string(" days ") + mask;
    }
    if (const auto* p = dynamic_cast<const CBCGPRecurrenceRuleMonthly*>(&rule)) {
        out += " type " + std::to_string(p->GetType());
        // A monthly rule names either a fixed day or an ordinal with a kind of day, and only the
        // fields of its own type are printed. Ordinals count from 0, so 3 is the fourth and 4 the
        // last; kinds 3 to 9 run from Monday to Sunday, and 0 is any day.
        if (p->GetType() == BCGP_REC_RULE_MONTHLY_TYPE_DAY)
            out += " day " + std::to_string(p->GetDay());
        else
            out += " ordinal " + std::to_string(p->GetDayTypeDay()) + " kind " + std::to_string(p->GetDayTypeWeekDay());
    }
    if (const auto* p = dynamic_cast<const CBCGPRecurrenceRuleYearly*>(&rule))
        out += " type " + std::to_string(p->GetType()) + " month " + std::to_string(p->GetDayMonth()) + " day " +
               std::to_string(p->GetDay());
    return out;
}

class OldRecurrenceRule : public ::testing::TestWithParam<RuleRow> {};

// Works without a file: it fills the old record directly and converts it, first without an end and
// then with one.
TEST_P(OldRecurrenceRule, BecomesThePlannerRuleOfItsKind)
{
    const RuleRow& row = GetParam();
    // The record keeps a pointer to its task, so the task is declared first and outlives it. The
    // rule's start date comes from this begin.
    old_qb::CTask owner;
    owner.m_tBegin = Local(2021, 3, 1, 8);
    old_qb::CRecur recur(&owner);
    // The kind takes the low three bits and the interval the five above, which leaves room for
    // intervals up to 31. Kind 1 with every 2 gives 1 + 16 = 17.
    recur.m_byRule = static_cast<BYTE>(row.kind | (row.every << 3));
    recur.m_wData = row.data;
    recur.m_dwUntil = old_qb::CRecur::kNoEnd;
    std::unique_ptr<CBCGPRecurrenceBaseRule> pRule = recur.MakePlannerRule();
    ASSERT_NE(pRule, nullptr);
    EXPECT_EQ(Describe(*pRule), row.rule);
    EXPECT_EQ(pRule->GetLimitType(), BCGP_RECURRENCE_RULE_LIMIT_NONE);
    EXPECT_EQ(Ymd(pRule->GetDateStart()), "2021-03-01");
    // Any other until date is an end by that date at its midnight.
    recur.m_dwUntil = (2022u << 16) | (5u << 8) | 7u;
    // The rule has to be made anew, because the one from before was built from the old until
    // value. The date is packed with the year in the upper 16 bits and month and day in one byte
    // each, here 7 May 2022.
    pRule = recur.MakePlannerRule();
    EXPECT_EQ(pRule->GetLimitType(), BCGP_RECURRENCE_RULE_LIMIT_DATE);
    EXPECT_EQ(Ymd(pRule->GetLimitDate()), "2022-05-07");
    EXPECT_EQ(Hm(pRule->GetLimitDate()), "00:00");
}

// The kind 2 rows fix the choices where the bits are not a single week and weekday: of several
// weeks the later one counts, the fifth becomes the fourth, Sunday wins over Monday, and with no
// bits set the result is the first Monday.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OldRecurrenceRule,
    ::testing::Values(RuleRow {"DailyEveryFour", 0, 4, 0, "1 every 4 type 0"},
                      RuleRow {"WeeklySundaySaturday", 1, 1, 0x41, "2 every 1 days 0x60"},
                      RuleRow {"WeeklyMonday", 1, 2, 0x02, "2 every 2 days 0x01"},
                      RuleRow {"WeeklySunday", 1, 1, 0x01, "2 every 1 days 0x40"},
                      RuleRow {"MonthlyFourthWeekBit", 2, 1, 0x08 | 0x40, "3 every 1 type 1 ordinal 3 kind 3"},
                      RuleRow {"MonthlyFifthWeekBit", 2, 1, 0x10 | 0x80, "3 every 1 type 1 ordinal 3 kind 4"},
                      RuleRow {"MonthlySecondAndThirdWeek", 2, 3, 0x06 | 0x800, "3 every 3 type 1 ordinal 2 kind 8"},
                      RuleRow {"MonthlyNoWeekNoWeekday", 2, 1, 0, "3 every 1 type 1 ordinal 0 kind 3"},
                      RuleRow {"MonthlySundayWinsOverMonday", 2, 1, 0x01 | 0x20 | 0x40, "3 every 1 type 1 ordinal 0 kind 9"},
                      RuleRow {"MonthlyDay", 3, 2, 17, "3 every 2 type 0 day 17"},
                      RuleRow {"YearlyIgnoresEvery", 4, 5, 0x0C3, "4 every 1 type 0 month 3 day 12"},
                      RuleRow {"MonthlyLastDay", 5, 2, 0, "3 every 2 type 1 ordinal 4 kind 0"}),
    RowName<RuleRow>);

}  // namespace
