// The planner's storage: a query lays out plain appointments and expands
// each series through platform/planner's rules, equal to the occurrences the
// rule itself gives, with cancelled dates left out.
#include "platform/plannerui/plannerstorage.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

COleDateTime At(int y, int m, int d, int h = 0, int min = 0) { return COleDateTime(y, m, d, h, min, 0); }

std::string DayText(const COleDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return buf;
}

// The appointment's own times are the same for each rule. The tests take the expected starts from
// the rule, so an occurrence at 9:00 for a rule that says 14:30 would be found.
std::unique_ptr<CBCGPAppointment> Series(const CBCGPRecurrenceBaseRule& rule, const std::string& text)
{
    auto p = std::make_unique<CBCGPAppointment>(At(2026, 1, 5, 9), At(2026, 1, 5, 10), text);
    p->SetRecurrenceRule(rule);
    return p;
}

// The starts of the occurrences the rule gives itself from `from` to `to`
// (exclusive), walked by GetNextEventDay.
std::vector<std::string> RuleOccurrences(const CBCGPRecurrenceBaseRule& rule, const COleDateTime& from,
                                         const COleDateTime& to, const std::set<std::string>& skip = {})
{
    std::vector<std::string> out;
    // GetNextEventDay gives a day after its argument, so the walk begins one day early to let an
    // occurrence on `from` itself count. A zero date means that the rule has no more days.
    COleDateTime day = rule.GetNextEventDay(from - COleDateTimeSpan(1.0));
    while (day.m_dt != 0.0 && day < to) {
        const COleDateTime start = day + rule.GetTimeStart();
        // The skip set holds days at midnight, such as "2026-02-04 00:00", not the starts with
        // their time of day.
        if (!skip.count(DayText(day)))
            out.push_back(DayText(start));
        day = rule.GetNextEventDay(day);
    }
    return out;
}

// Keeps the array's order, so comparing the result also checks how the query sorts.
std::vector<std::string> Starts(const CBCGPAppointmentArray& array)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < array.GetSize(); ++i)
        out.push_back(DayText(array[i]->GetStart()));
    return out;
}

// Holds a function and not a rule because gtest copies the rows and a unique_ptr cannot be copied.
// Each test thus gets a fresh rule.
struct SeriesRow {
    const char* name;
    std::function<std::unique_ptr<CBCGPRecurrenceBaseRule>()> rule;
};

std::unique_ptr<CBCGPRecurrenceBaseRule> Weekly()
{
    auto p = std::make_unique<CBCGPRecurrenceRuleWeekly>();
    p->SetDateStart(At(2026, 1, 5));
    p->SetTimeInterval(COleDateTimeSpan(0, 9, 0, 0), COleDateTimeSpan(0, 1, 0, 0));
    p->SetDays(0x01 | 0x04 | 0x10);   // Monday, Wednesday, Friday
    // Counted from the week of 5 January, the weeks with occurrences start on 5 January, 19
    // January, 2 February and so on.
    p->SetEvery(2);
    return p;
}

std::unique_ptr<CBCGPRecurrenceBaseRule> Monthly()
{
    auto p = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    p->SetDateStart(At(2026, 1, 5));
    p->SetTimeInterval(COleDateTimeSpan(0, 14, 30, 0), COleDateTimeSpan(0, 0, 45, 0));
    // In 2026 this gives 28 February, 31 March and 30 April.
    p->SetDay(31);   // a shorter month uses its last day
    return p;
}

std::unique_ptr<CBCGPRecurrenceBaseRule> MonthlyLastFriday()
{
    auto p = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    p->SetDateStart(At(2026, 1, 5));
    p->SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 2, 0, 0));
    p->SetWeekday(5, 6);
    return p;
}

class StorageSeries : public ::testing::TestWithParam<SeriesRow> {};

TEST_P(StorageSeries, QueryEqualsTheRulesOwnOccurrences)
{
    const auto rule = GetParam().rule();
    CBCGPAppointmentStorage storage;
    storage.Add(Series(*rule, "series"));
    // Falls on a Monday that the weekly rule also uses, one hour before its 9:00 occurrence, so
    // the query has to merge plain appointments and occurrences by time.
    storage.Add(std::make_unique<CBCGPAppointment>(At(2026, 3, 2, 8), At(2026, 3, 2, 9), "plain"));
    const COleDateTime from = At(2026, 2, 1), to = At(2026, 8, 1);
    CBCGPAppointmentArray array;
    storage.Query(array, from, to);

    std::vector<std::string> expected = RuleOccurrences(*rule, from, to);
    expected.push_back("2026-03-02 08:00");
    // The texts run from year to minute with leading zeros, so sorting them as strings sorts them
    // by time.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Starts(array), expected);
    for (std::size_t i = 0; i < array.GetSize(); ++i) {
        if (array[i]->GetDescription() == "plain") {
            // A plain appointment belongs to no series; an occurrence is a clone that leads back
            // to the stored series, which was added first and so is at index 0.
            EXPECT_EQ(array.GetSeries(array[i]), nullptr);
            continue;
        }
        EXPECT_TRUE(array[i]->IsRecurrenceClone());
        EXPECT_EQ(array.GetSeries(array[i]), storage.GetAt(0));
    }
}

TEST_P(StorageSeries, ACancelledOccurrenceIsSkipped)
{
    const auto rule = GetParam().rule();
    CBCGPAppointmentStorage storage;
    CBCGPAppointment* pSeries = storage.Add(Series(*rule, "series"));
    const COleDateTime from = At(2026, 2, 1), to = At(2026, 8, 1);
    std::vector<std::string> all = RuleOccurrences(*rule, from, to);
    // With at least three occurrences, the cancelled one has a neighbour on each side that must
    // stay.
    ASSERT_GE(all.size(), 3u);
    // The second occurrence in the range is cancelled.
    const COleDateTime second = rule->GetNextEventDay(rule->GetNextEventDay(from - COleDateTimeSpan(1.0)));
    // The exception is named by the day, without the time of day. For the weekly rule the two
    // steps from 31 January give 2 and then 4 February, so the 4th is cancelled.
    ASSERT_TRUE(pSeries->GetRecurrence()->DoException(second, CBCGPAppointmentPropertyList(), true));

    CBCGPAppointmentArray array;
    storage.Query(array, from, to);
    EXPECT_EQ(Starts(array), RuleOccurrences(*rule, from, to, {DayText(second)}));
    // Exactly one occurrence is gone, so the cancellation did not take others with it.
    EXPECT_EQ(array.GetSize(), all.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Rules, StorageSeries,
                         ::testing::Values(SeriesRow{"WeeklyEveryOtherWeekThreeDays", Weekly},
                                           SeriesRow{"MonthlyOnThe31st", Monthly},
                                           SeriesRow{"MonthlyLastFriday", MonthlyLastFriday}),
                         RowName<SeriesRow>);

// One plain appointment and whether the query for the one-day range must return it.
struct RangeRow {
    const char* name;
    COleDateTime start, finish;
    bool in;
};

class StorageRange : public ::testing::TestWithParam<RangeRow> {};

// The range is 2026-03-02 00:00 to 2026-03-03 00:00.
TEST_P(StorageRange, PlainAppointmentsMeetTheRangeOrNot)
{
    const RangeRow& row = GetParam();
    CBCGPAppointmentStorage storage;
    storage.Add(std::make_unique<CBCGPAppointment>(row.start, row.finish, "a"));
    CBCGPAppointmentArray array;
    storage.Query(array, At(2026, 3, 2), At(2026, 3, 3));
    EXPECT_EQ(array.GetSize(), row.in ? 1u : 0u);
}

// The range holds its start but not its end. An appointment that ends exactly at the start stays
// out, as does one that begins at the end. One without length needs a rule of its own: it counts
// at the start of the range although it also ends there, but not at the end.
INSTANTIATE_TEST_SUITE_P(
    Edges, StorageRange,
    ::testing::Values(RangeRow{"Inside", At(2026, 3, 2, 9), At(2026, 3, 2, 10), true},
                      RangeRow{"EndsAtTheRangesStart", At(2026, 3, 1, 22), At(2026, 3, 2), false},
                      RangeRow{"ReachesIn", At(2026, 3, 1, 22), At(2026, 3, 2, 1), true},
                      RangeRow{"StartsAtTheRangesEnd", At(2026, 3, 3), At(2026, 3, 3, 1), false},
                      RangeRow{"ZeroLengthAtTheStart", At(2026, 3, 2), At(2026, 3, 2), true},
                      RangeRow{"ZeroLengthAtTheEnd", At(2026, 3, 3), At(2026, 3, 3), false},
                      RangeRow{"CoversTheRange", At(2026, 3, 1), At(2026, 3, 5), true}),
    RowName<RangeRow>);

TEST(Storage, AnOccurrenceThatBeganTheDayBeforeReachesIn)
{
    auto rule = std::make_unique<CBCGPRecurrenceRuleDaily>();
    rule->SetDateStart(At(2026, 3, 1));
    // Runs from 22:00 to 02:00 the next day. The occurrence of 4 March reaches two hours into the
    // range, while that of 3 March ends on the 4th and stays out. An expansion that only looked at
    // days inside the range would miss the first.
    rule->SetTimeInterval(COleDateTimeSpan(0, 22, 0, 0), COleDateTimeSpan(0, 4, 0, 0));
    CBCGPAppointmentStorage storage;
    storage.Add(Series(*rule, "night"));
    CBCGPAppointmentArray array;
    storage.Query(array, At(2026, 3, 5), At(2026, 3, 6));
    EXPECT_EQ(Starts(array), (std::vector<std::string>{"2026-03-04 22:00", "2026-03-05 22:00"}));
}

TEST(Storage, RemoveAndDetachOnlyWhatItHolds)
{
    CBCGPAppointmentStorage storage;
    CBCGPAppointment* p = storage.Add(std::make_unique<CBCGPAppointment>(At(2026, 3, 2, 9), At(2026, 3, 2, 10), "a"));
    // Never added, so the storage must refuse it and keep its count.
    CBCGPAppointment other;
    EXPECT_FALSE(storage.Remove(&other));
    EXPECT_EQ(storage.GetCount(), 1u);
    EXPECT_TRUE(storage.Remove(p));
    EXPECT_EQ(storage.GetCount(), 0u);
    // Adding null is allowed: it stores nothing and gives null back.
    EXPECT_EQ(storage.Add(nullptr), nullptr);
}

}  // namespace
