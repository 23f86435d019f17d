// The planner stand-in: the rules' arithmetic against a walk over every day,
// the limits, clones, the property list and the archive form.
#include "platform/planner/planner.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a moment with seconds fixed at zero. Left at midnight it compares equal to the plain day
// values that the rules return, which the tests rely on when they compare `m_dt` directly.
COleDateTime Day(int y, int m, int d, int hour = 0, int minute = 0)
{
    return COleDateTime(y, m, d, hour, minute, 0);
}

// Turns a date into comparable text and drops the time of day, so a check through it says nothing
// about hours. Day(2024, 1, 10, 13, 0) and Day(2024, 1, 10) both give "2024-01-10".
std::string Text(const COleDateTime& t)
{
    // The rules answer a value of 0 for "no such occurrence". It gets a word of its own here, so a
    // failed check does not print it as a real date.
    if (t.m_dt == 0)
        return "none";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return buffer;
}

// One row of the rule table. `name` becomes part of the test's name through RowName.
struct RuleCase {
    const char* name;
    // A factory instead of a finished rule: googletest copies its parameters, and a unique_ptr
    // cannot be copied. Each test run thus gets a fresh rule.
    std::function<std::unique_ptr<CBCGPRecurrenceBaseRule>()> make;
    // Its length also sets how far the test walks, so two dates check two steps and six dates
    // check six.
    std::vector<std::string> first;   // the first occurrences
};

// The rule helpers return the base type, because the tests drive every rule through the common
// interface. A caller that needs a setter of the derived type casts back to the type made here.
std::unique_ptr<CBCGPRecurrenceBaseRule> Daily(int every, COleDateTime start)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleDaily>();
    p->SetEvery(every);
    p->SetDateStart(start);
    return p;
}

// `days` is a bit mask with Monday in bit 0: 0x11 is Monday and Friday, 0x02 Tuesday, 0x60
// Saturday and Sunday. `firstDay` counts from Sunday as 1, so the default 2 starts weeks on
// Monday. This matters for steps of more than one week, since it decides where a week that counts
// ends.
std::unique_ptr<CBCGPRecurrenceBaseRule> Weekly(int every, DWORD days, COleDateTime start, int firstDay = 2)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleWeekly>();
    p->SetEvery(every);
    p->SetDays(days);
    p->SetFirstDayOfWeek(firstDay);
    p->SetDateStart(start);
    return p;
}

// A `day` that a month does not have falls on that month's last day: 31 gives 2024-02-29 and
// 2024-04-30 in the table below.
std::unique_ptr<CBCGPRecurrenceBaseRule> MonthlyDay(int every, int day, COleDateTime start)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    p->SetEvery(every);
    p->SetDay(day);
    p->SetDateStart(start);
    return p;
}

// `week` 5 stands for the last such weekday of the month, and `weekday` counts from Sunday as 1.
// The pair (5, 6) is the last Friday and (2, 3) the second Tuesday.
std::unique_ptr<CBCGPRecurrenceBaseRule> MonthlyWeekday(int every, int week, int weekday, COleDateTime start)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    p->SetEvery(every);
    p->SetWeekday(week, weekday);
    p->SetDateStart(start);
    return p;
}

// The form that counts days of a kind, such as the last working day. SetType has to choose it
// explicitly, and the step goes through SetDayTypeSpan, where the other monthly helpers use
// SetEvery.
std::unique_ptr<CBCGPRecurrenceBaseRule> MonthlyKind(int every, BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY ordinal,
                                                     BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY kind, COleDateTime start)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    p->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
    p->SetDayTypeSpan(every);
    p->SetDayTypeDay(ordinal);
    p->SetDayTypeWeekDay(kind);
    p->SetDateStart(start);
    return p;
}

// 29 February falls on the 28th in a year without it, as the row that starts in 2016 shows:
// 2017-02-28, and 2020-02-29 again.
std::unique_ptr<CBCGPRecurrenceBaseRule> Yearly(int every, int month, int day, COleDateTime start)
{
    auto p = std::make_unique<CBCGPRecurrenceRuleYearly>();
    p->SetEvery(every);
    p->SetDate(month, day);
    p->SetDateStart(start);
    return p;
}

// The fixture holds no state, since each test makes its rule from the parameter.
class PlannerRule : public ::testing::TestWithParam<RuleCase> {};

// The first occurrences as written down, and for four years every day asked
// both ways: whether it is one, and the next after it and the last before it
// agree with the list walked day by day.
TEST_P(PlannerRule, ArithmeticAgreesWithTheDays)
{
    // First check: follow the chain from GetFirstOccurrence through GetNextEventDay. It ends at
    // the expected length or at a value of 0, so a rule that stops early shows up as a shorter
    // list.
    auto pRule = GetParam().make();
    std::vector<std::string> walked;
    for (COleDateTime d = pRule->GetFirstOccurrence(); d.m_dt != 0 && walked.size() < GetParam().first.size();
         d = pRule->GetNextEventDay(d))
        walked.push_back(Text(d));
    EXPECT_EQ(walked, GetParam().first);

    // Second check: collect the days that IsOccurrence accepts and use them as the reference for
    // both search methods. The search arithmetic is thereby measured against the plain yes-or-no
    // question.
    std::vector<double> days;
    COleDateTime start = pRule->GetDateStart();
    // The walk begins 40 days ahead of the start date, so that the searches are also asked from
    // days before the series.
    for (int i = -40; i < 4 * 366; ++i) {
        COleDateTime d(start.m_dt + i);
        if (pRule->IsOccurrence(d))
            days.push_back(d.m_dt);
    }
    // Without any day the index below would have nothing to point at, and the comparisons would be
    // meaningless.
    ASSERT_FALSE(days.empty());
    // Index of the first collected day after `d`. It just moves forward, because both the days and
    // `d` ascend.
    std::size_t next = 0;
    // This walk stops 400 days short of the collected range, which leaves room for a next
    // occurrence behind the last days asked.
    for (int i = -40; i < 4 * 366 - 400; ++i) {
        COleDateTime d(start.m_dt + i);
        // The comparison includes equality: asked on an occurrence, GetNextEventDay has to give
        // the following one, not the same day.
        while (next < days.size() && days[next] <= d.m_dt)
            ++next;
        // A fatal check, because `days[next]` would otherwise read behind the list.
        ASSERT_LT(next, days.size());
        EXPECT_EQ(pRule->GetNextEventDay(d).m_dt, days[next]) << Text(d);
        // At the rule's time of day an occurrence of that day does not lie
        // strictly before the moment; a second later it does.
        COleDateTime at = d + pRule->GetTimeStart();
        // If `d` is itself an occurrence, the answer is the one before it, or 0 when there is
        // none. With 2024-02-27, 03-01 and 03-04 and `d` at 03-01, `next` is 2 and the expected
        // value is 02-27.
        double before = next > 0 && days[next - 1] == d.m_dt ? (next > 1 ? days[next - 2] : 0) : (next > 0 ? days[next - 1] : 0);
        EXPECT_EQ(pRule->GetLastEventBefore(at).m_dt, before) << Text(d);
        // One second later the occurrence on `d` counts as past. In the same example the expected
        // value becomes 03-01.
        double upTo = next > 0 ? days[next - 1] : 0;
        EXPECT_EQ(pRule->GetLastEventBefore(at + COleDateTimeSpan(0, 0, 0, 1)).m_dt, upTo) << Text(d);
    }
}

// The rows pick out edges: month ends, leap days, a start that lies behind the period's own
// occurrence, and steps above one. A step is counted from the start's period even if that period
// yields nothing: every second month on the 15th from 2024-01-20 begins on 2024-03-15.
INSTANTIATE_TEST_SUITE_P(
    Rules, PlannerRule,
    ::testing::Values(
        RuleCase {"DailyEveryThree", [] { return Daily(3, Day(2024, 2, 27)); },
                  {"2024-02-27", "2024-03-01", "2024-03-04"}},
        RuleCase {"WeeklyMondayFridayEveryTwoFromWednesday",
                  [] { return Weekly(2, 0x11, Day(2024, 1, 3)); },
                  {"2024-01-05", "2024-01-15", "2024-01-19", "2024-01-29"}},
        RuleCase {"WeeklySundayWeeksFromSunday", [] { return Weekly(1, 0x60, Day(2024, 1, 7), 1); },
                  {"2024-01-07", "2024-01-13", "2024-01-14", "2024-01-20"}},
        RuleCase {"MonthlyOn31Clamps", [] { return MonthlyDay(1, 31, Day(2024, 1, 31)); },
                  {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}},
        RuleCase {"MonthlyOn15FromLaterInTheMonth", [] { return MonthlyDay(2, 15, Day(2024, 1, 20)); },
                  {"2024-03-15", "2024-05-15"}},
        RuleCase {"MonthlyLastFriday", [] { return MonthlyWeekday(1, 5, 6, Day(2024, 1, 1)); },
                  {"2024-01-26", "2024-02-23", "2024-03-29"}},
        RuleCase {"MonthlySecondTuesdayEveryThree", [] { return MonthlyWeekday(3, 2, 3, Day(2024, 1, 10)); },
                  {"2024-04-09", "2024-07-09", "2024-10-08"}},
        RuleCase {"YearlyOn29February", [] { return Yearly(1, 2, 29, Day(2016, 2, 29)); },
                  {"2016-02-29", "2017-02-28", "2018-02-28", "2019-02-28", "2020-02-29"}},
        RuleCase {"YearlyEveryTwoFromAfterTheDay", [] { return Yearly(2, 3, 1, Day(2024, 6, 1)); },
                  {"2026-03-01", "2028-03-01"}},
        RuleCase {"DailyEveryWorkingDayFromSaturday",
                  [] {
                      // The step of 4 is there to be ignored: once the type is set to weekdays,
                      // the expected days follow one another. 2024-03-02 is a Saturday, so the
                      // first is Monday 03-04.
                      auto p = Daily(4, Day(2024, 3, 2));
                      static_cast<CBCGPRecurrenceRuleDaily&>(*p).SetType(BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS);
                      return p;
                  },
                  {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07", "2024-03-08", "2024-03-11"}},
        RuleCase {"MonthlyLastWorkingDay",
                  [] { return MonthlyKind(1, BCGP_REC_RULE_DAYTYPE_LAST, BCGP_REC_RULE_DAYTYPE_WEEKDAY, Day(2024, 1, 1)); },
                  {"2024-01-31", "2024-02-29", "2024-03-29", "2024-04-30", "2024-05-31", "2024-06-28"}},
        RuleCase {"MonthlySecondWeekendDayEveryTwo",
                  [] { return MonthlyKind(2, BCGP_REC_RULE_DAYTYPE_SECOND, BCGP_REC_RULE_DAYTYPE_WEEKENDDAY, Day(2024, 6, 2)); },
                  {"2024-06-02", "2024-08-04", "2024-10-06"}},
        RuleCase {"MonthlyFourthDayFromLaterInTheMonth",
                  [] { return MonthlyKind(1, BCGP_REC_RULE_DAYTYPE_FOURTH, BCGP_REC_RULE_DAYTYPE_DAY, Day(2024, 1, 5)); },
                  {"2024-02-04", "2024-03-04"}},
        RuleCase {"YearlyLastSundayOfOctober",
                  [] {
                      // The month and day given here are overridden by the day-type settings
                      // below. The start lies after October 2024, so the first occurrence is in
                      // 2025.
                      auto p = Yearly(1, 1, 1, Day(2024, 11, 1));
                      auto& y = static_cast<CBCGPRecurrenceRuleYearly&>(*p);
                      y.SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
                      y.SetDayTypeDay(BCGP_REC_RULE_DAYTYPE_LAST);
                      y.SetDayTypeWeekDay(BCGP_REC_RULE_DAYTYPE_SUNDAY);
                      y.SetDayTypeMonth(10);
                      return p;
                  },
                  {"2025-10-26", "2026-10-25", "2027-10-31"}}),
    RowName<RuleCase>);

// One rule goes through three limits in turn, which also checks that a new limit replaces the
// effect of the one before.
TEST(PlannerLimits, CountAndDateEndTheSeries)
{
    auto pRule = Daily(1, Day(2024, 1, 1));
    pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
    // The start day counts as the first occurrence: three of them are 1, 2 and 3 January, and
    // nothing follows the 3rd.
    pRule->SetLimitCount(3);
    EXPECT_EQ(Text(pRule->GetNextEventDay(Day(2024, 1, 2))), "2024-01-03");
    EXPECT_EQ(Text(pRule->GetNextEventDay(Day(2024, 1, 3))), "none");
    // A search backwards from far behind the end has to land on the last occurrence within the
    // limit, not on the day before the moment asked.
    EXPECT_EQ(Text(pRule->GetLastEventBefore(Day(2030, 1, 1))), "2024-01-03");
    EXPECT_FALSE(pRule->IsOccurrence(Day(2024, 1, 4)));

    pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
    // The limit carries a time of day on purpose. Its day is still part of the series, and the day
    // after it is not.
    pRule->SetLimitDate(Day(2024, 1, 10, 13, 0));
    EXPECT_EQ(Text(pRule->GetLimitDate()), "2024-01-10");
    EXPECT_TRUE(pRule->IsOccurrence(Day(2024, 1, 10)));
    EXPECT_EQ(Text(pRule->GetNextEventDay(Day(2024, 1, 10))), "none");
    EXPECT_EQ(Text(pRule->GetLastEventBefore(Day(2024, 5, 1))), "2024-01-10");

    pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
    // A count of zero is an empty series, not an unlimited one.
    pRule->SetLimitCount(0);
    EXPECT_EQ(Text(pRule->GetFirstOccurrence()), "none");
    EXPECT_EQ(Text(pRule->GetLastEventBefore(Day(2030, 1, 1))), "none");
}

// With an empty mask no weekday can ever match, so every search has to answer "none" by itself.
TEST(PlannerLimits, AWeeklyRuleWithoutDaysHasNoOccurrence)
{
    auto pRule = Weekly(1, 0, Day(2024, 1, 1));
    EXPECT_EQ(Text(pRule->GetFirstOccurrence()), "none");
    EXPECT_EQ(Text(pRule->GetLastEventBefore(Day(2025, 1, 1))), "none");
    EXPECT_FALSE(pRule->IsOccurrence(Day(2024, 1, 1)));
}

// The value inside still holds 2024-05-01, a day with occurrences on both sides. The answer of 0
// must therefore come from the status and not from the number.
TEST(PlannerLimits, AMomentThatIsNotValidHasNothingBefore)
{
    auto pRule = Daily(1, Day(2024, 1, 1));
    COleDateTime invalid(Day(2024, 5, 1));
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(pRule->GetLastEventBefore(invalid).m_dt, 0);
    EXPECT_EQ(pRule->GetNextEventDay(invalid).m_dt, 0);
}

// Start and finish are kept in step with the rule in both directions: setting a rule rewrites the
// interval, and setting an interval rewrites the rule's start date, time and duration.
TEST(PlannerAppointment, ARuleMovesTheIntervalAndTheIntervalMovesTheRule)
{
    CBCGPAppointment appointment(Day(2024, 1, 1, 8, 0), Day(2024, 1, 1, 9, 0), "Standup");
    auto pRule = Daily(1, Day(2024, 3, 4));
    // Start at 9:30 and a duration of 15 minutes, hence the finish at 9:45 checked below. The 8:00
    // to 9:00 given at construction is replaced.
    pRule->SetTimeInterval(COleDateTimeSpan(0, 9, 30, 0), COleDateTimeSpan(0, 0, 15, 0));
    appointment.SetRecurrenceRule(*pRule);
    EXPECT_TRUE(appointment.IsRecurrence());
    EXPECT_EQ(appointment.GetStart().GetHour(), 9);
    EXPECT_EQ(appointment.GetStart().GetMinute(), 30);
    EXPECT_EQ(Text(appointment.GetStart()), "2024-03-04");
    EXPECT_EQ(appointment.GetFinish().GetMinute(), 45);

    appointment.SetInterval(Day(2024, 3, 6, 7, 0), Day(2024, 3, 6, 8, 0));
    const CBCGPRecurrenceBaseRule* pNow = appointment.GetRecurrence()->GetRule();
    EXPECT_EQ(Text(pNow->GetDateStart()), "2024-03-06");
    EXPECT_NEAR(pNow->GetTimeStart().GetTotalHours(), 7.0, 1e-9);
    EXPECT_NEAR(pNow->GetDuration().GetTotalHours(), 1.0, 1e-9);
    // Removing the recurrence keeps the interval last set and does not bring back the one from
    // before the rule.
    appointment.RemoveRecurrence();
    EXPECT_FALSE(appointment.IsRecurrence());
    EXPECT_EQ(Text(appointment.GetStart()), "2024-03-06");
}

// 2024-01-01 is a Monday and the rule asks for Tuesdays, so the series' start date is not an
// occurrence itself.
TEST(PlannerAppointment, ClonesAreOccurrencesOfTheirOwn)
{
    CBCGPAppointment appointment;
    auto pRule = Weekly(1, 0x02, Day(2024, 1, 1));   // Tuesdays
    pRule->SetTimeInterval(COleDateTimeSpan(0, 14, 0, 0), COleDateTimeSpan(0, 2, 0, 0));
    appointment.SetRecurrenceRule(*pRule);
    appointment.SetDescription("Choir");
    // A Wednesday is no occurrence, and the caller gets a null pointer instead of a clone on a
    // nearby day.
    EXPECT_EQ(appointment.CreateRecurrenceClone(Day(2024, 1, 3)), nullptr);
    // The hour asked for is ignored: 18:00 on a matching day still gives a clone from 14:00 to
    // 16:00, the rule's own time.
    auto pClone = appointment.CreateRecurrenceClone(Day(2024, 1, 9, 18, 0));
    ASSERT_NE(pClone, nullptr);
    EXPECT_TRUE(pClone->IsRecurrenceClone());
    EXPECT_TRUE(pClone->IsRecurrence());
    EXPECT_EQ(Text(pClone->GetCloneDate()), "2024-01-09");
    EXPECT_EQ(pClone->GetStart().GetHour(), 14);
    EXPECT_EQ(pClone->GetFinish().GetHour(), 16);
    EXPECT_EQ(pClone->GetDescription(), "Choir");
    // 16 January would be an occurrence of the series. The refusal is due to the clone, which
    // cannot be cloned in turn.
    EXPECT_EQ(pClone->CreateRecurrenceClone(Day(2024, 1, 16)), nullptr);
    // Moving a clone leaves the series where it is.
    pClone->SetInterval(Day(2024, 1, 10, 9, 0), Day(2024, 1, 10, 10, 0));
    EXPECT_EQ(Text(pClone->GetRecurrence()->GetRule()->GetDateStart()), "2024-01-01");

    // Both ends of the range are included, since 9 and 30 January are Tuesdays and both are
    // expected.
    std::vector<std::string> dates;
    for (const auto& p : appointment.GetRecurrenceClones(Day(2024, 1, 9), Day(2024, 1, 30)))
        dates.push_back(Text(p->GetStart()));
    EXPECT_EQ(dates, (std::vector<std::string> {"2024-01-09", "2024-01-16", "2024-01-23", "2024-01-30"}));
}

// Reads an appointment out into a property list, then applies a list that holds just some changes.
// Properties that the list leaves out keep their values, as the unchanged start at 10:00 shows.
TEST(PlannerAppointment, PropertiesGoBothWays)
{
    CBCGPAppointment appointment(Day(2024, 5, 1, 10, 0), Day(2024, 5, 1, 11, 0), "Dentist", 0x0000FF, 0x00FF00,
                                 0xFF0000);
    CBCGPAppointmentPropertyList props;
    appointment.GetProperties(props);
    EXPECT_EQ(props.GetCount(), 7u);
    // GetAs answers null for a missing property or another type, so this check is fatal: the next
    // line dereferences the result.
    ASSERT_NE(props.GetAs<std::string>(BCGP_APPOINTMENT_PROPERTY_DESCRIPTION), nullptr);
    EXPECT_EQ(*props.GetAs<std::string>(BCGP_APPOINTMENT_PROPERTY_DESCRIPTION), "Dentist");
    EXPECT_EQ(*props.GetAs<long>(BCGP_APPOINTMENT_PROPERTY_CLR_FOREGROUND), 0x00FF00);

    CBCGPAppointmentPropertyList change;
    change.Add(BCGP_APPOINTMENT_PROPERTY_DATE_FINISH, Day(2024, 5, 1, 12, 0));
    change.Add(BCGP_APPOINTMENT_PROPERTY_ALLDAY, 1L);
    change.Add(BCGP_APPOINTMENT_PROPERTY_DESCRIPTION, 5L);   // the wrong kind is left alone
    appointment.SetProperties(change);
    EXPECT_EQ(appointment.GetStart().GetHour(), 10);
    EXPECT_EQ(appointment.GetFinish().GetHour(), 12);
    EXPECT_TRUE(appointment.IsAllDay());
    EXPECT_EQ(appointment.GetDescription(), "Dentist");
}

// Gives the archive form as bytes, which the tests compare, damage and load again.
std::string Store(CBCGPAppointment& appointment)
{
    CMemFile file;
    {
        // The archive buffers what it is given. The inner block ends it, and so flushes it, before
        // the file's length is taken.
        CArchive ar(&file, CArchive::store);
        appointment.Serialize(ar);
    }
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Takes the bytes by value, because CMemFile wants a writable buffer and works directly on this
// one. The archive is declared after the file, so it is destroyed first.
void Load(CBCGPAppointment& appointment, std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    appointment.Serialize(ar);
}

// Stores each form of rule, loads it into an empty appointment and stores that again. Equal bytes
// show that no stored setting was lost or altered on the way.
TEST(PlannerArchive, EveryRuleAndTheCloneMarkComeBack)
{
    std::vector<std::unique_ptr<CBCGPRecurrenceBaseRule>> rules;
    rules.push_back(Daily(4, Day(2023, 12, 31)));
    // The mask 0x6A has bits 1, 3, 5 and 6: Tuesday, Thursday, Saturday and Sunday. The weeks
    // start on Sunday here, which differs from the helper's default.
    rules.push_back(Weekly(3, 0x6A, Day(2024, 1, 2), 1));
    rules.push_back(MonthlyDay(5, 30, Day(2024, 1, 30)));
    rules.push_back(MonthlyWeekday(2, 5, 1, Day(2024, 1, 1)));
    rules.push_back(MonthlyKind(3, BCGP_REC_RULE_DAYTYPE_THIRD, BCGP_REC_RULE_DAYTYPE_WEEKENDDAY, Day(2024, 1, 1)));
    rules.push_back(Daily(1, Day(2024, 1, 6)));
    static_cast<CBCGPRecurrenceRuleDaily&>(*rules.back()).SetType(BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS);
    rules.push_back(Yearly(1, 5, 5, Day(2024, 1, 1)));
    {
        auto& y = static_cast<CBCGPRecurrenceRuleYearly&>(*rules.back());
        y.SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
        y.SetDayTypeDay(BCGP_REC_RULE_DAYTYPE_SECOND);
        y.SetDayTypeWeekDay(BCGP_REC_RULE_DAYTYPE_WEEKDAY);
        y.SetDayTypeMonth(9);
    }
    rules.push_back(Yearly(7, 2, 29, Day(2024, 2, 29)));
    rules.back()->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
    rules.back()->SetLimitDate(Day(2100, 1, 1));
    // The first and the last rule carry a limit, one by count and one by date, and the rest have
    // none.
    rules.front()->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
    rules.front()->SetLimitCount(12);
    for (const auto& pRule : rules) {
        pRule->SetTimeInterval(COleDateTimeSpan(0, 6, 45, 0), COleDateTimeSpan(1, 2, 0, 0));
        CBCGPAppointment source(Day(2024, 1, 1), Day(2024, 1, 2), "B\xC3\xBCro");
        source.SetAllDay(true);
        source.SetBackgroundColor(0x123456);
        source.SetRecurrenceRule(*pRule);
        std::string bytes = Store(source);
        CBCGPAppointment copy;
        Load(copy, bytes);
        EXPECT_EQ(Store(copy), bytes) << pRule->GetID();
        ASSERT_TRUE(copy.IsRecurrence());
        const CBCGPRecurrenceBaseRule* pBack = copy.GetRecurrence()->GetRule();
        EXPECT_EQ(pBack->GetID(), pRule->GetID());
        EXPECT_EQ(pBack->GetLimitType(), pRule->GetLimitType());
        // A day far behind the short series. Twelve occurrences every fourth day from 2023-12-31
        // end on 2024-02-13, so a lost limit would give a different last occurrence.
        COleDateTime probe = Day(2030, 7, 1);
        EXPECT_EQ(pBack->GetLastEventBefore(probe).m_dt, pRule->GetLastEventBefore(probe).m_dt);
        EXPECT_EQ(copy.GetDescription(), "B\xC3\xBCro");
        EXPECT_TRUE(copy.IsAllDay());
        EXPECT_EQ(copy.GetBackgroundColor(), 0x123456u);
        // A clone has an archive form too: its mark and the day it stands for must survive the
        // same trip.
        auto pClone = copy.CreateRecurrenceClone(pBack->GetFirstOccurrence());
        ASSERT_NE(pClone, nullptr);
        CBCGPAppointment cloneCopy;
        Load(cloneCopy, Store(*pClone));
        EXPECT_TRUE(cloneCopy.IsRecurrenceClone());
        EXPECT_EQ(cloneCopy.GetCloneDate().m_dt, pBack->GetFirstOccurrence().m_dt);
    }
}

// A daily rule with a step of 7 gives the Mondays 1, 8, 15, 22 and 29 January. Two are cancelled,
// and the gaps have to survive storing, loading and assignment.
TEST(PlannerExceptions, CancelledOccurrencesLeaveTheSeriesAndComeBackFromTheArchive)
{
    CBCGPAppointment source(Day(2024, 1, 1, 9, 0), Day(2024, 1, 1, 10, 0), "weekly");
    source.SetRecurrenceRule(*Daily(7, Day(2024, 1, 1)));
    CBCGPRecurrence* pRecurrence = source.GetRecurrence();
    ASSERT_NE(pRecurrence, nullptr);
    CBCGPAppointmentPropertyList props;
    source.GetProperties(props);
    // One date is given with the occurrence's time and the next at midnight. Both cancel their
    // day, so the day alone decides.
    EXPECT_TRUE(pRecurrence->DoException(Day(2024, 1, 8, 9, 0), props, FALSE));
    EXPECT_TRUE(pRecurrence->DoException(Day(2024, 1, 15), props, FALSE));
    // A day that is no occurrence cannot be cancelled.
    EXPECT_FALSE(pRecurrence->DoException(Day(2024, 1, 9), props, FALSE));
    // Joins the start dates of January into one string, so that a whole series compares in a
    // single check.
    auto dates = [](const CBCGPAppointment& a) {
        std::string out;
        for (const auto& pClone : a.GetRecurrenceClones(Day(2024, 1, 1), Day(2024, 1, 31)))
            out += Text(pClone->GetStart()) + " ";
        return out;
    };
    EXPECT_EQ(dates(source), "2024-01-01 2024-01-22 2024-01-29 ");
    EXPECT_EQ(source.CreateRecurrenceClone(Day(2024, 1, 8)), nullptr);
    CBCGPAppointment copy;
    Load(copy, Store(source));
    EXPECT_EQ(dates(copy), dates(source));
    CBCGPAppointment assigned;
    assigned = copy;
    EXPECT_EQ(dates(assigned), dates(source));
    // Without exceptions the form is the one written before they existed.
    CBCGPAppointment plain(source);
    plain.GetRecurrence()->RemoveExceptions();
    // The flags: after version, two date-times, "weekly", all-day, three colours.
    EXPECT_EQ((static_cast<BYTE>(Store(plain)[4 + 12 + 12 + 7 + 1 + 12]) & 0x4), 0);
    // "weekly" takes 7 bytes, a length byte and six letters, which puts the flags at 4 + 12 + 12 +
    // 7 + 1 + 12 = 48. Bit 0x4 is set when cancelled dates follow.
    EXPECT_EQ((static_cast<BYTE>(Store(source)[4 + 12 + 12 + 7 + 1 + 12]) & 0x4), 0x4);
}

TEST(PlannerExceptions, AnExceptionThatIsNoMidnightOrWithoutARecurrenceIsDamage)
{
    CBCGPAppointment source(Day(2024, 1, 1, 9, 0), Day(2024, 1, 1, 10, 0), "x");
    source.SetRecurrenceRule(*Daily(1, Day(2024, 1, 1)));
    CBCGPAppointmentPropertyList props;
    ASSERT_TRUE(source.GetRecurrence()->DoException(Day(2024, 1, 3), props, FALSE));
    std::string bytes = Store(source);
    // The last date-time's double: one more second past midnight.
    std::string noon = bytes;
    // The cancelled date is the last thing written, so its double fills the final 8 bytes. Copying
    // through memcpy avoids reading a double at an unaligned address.
    double value = 0;
    std::memcpy(&value, noon.data() + noon.size() - 8, 8);
    // Dates count in days, so 0.5 moves midnight to noon, and a cancelled date with a time of day
    // has to be refused.
    value += 0.5;
    std::memcpy(noon.data() + noon.size() - 8, &value, 8);
    CBCGPAppointment copy;
    EXPECT_THROW(Load(copy, noon), CArchiveException);
    // A count beyond the bytes runs short.
    std::string cut = bytes.substr(0, bytes.size() - 6);
    EXPECT_THROW(Load(copy, cut), CArchiveException);
}

// The question mark is a placeholder of one byte. Overwriting it with 0xFC, u-umlaut in the
// Western Windows code page, keeps the stored text length right and leaves bytes that are not
// valid UTF-8.
TEST(PlannerArchive, ADescriptionInTheLegacyCodePageReadsAsUtf8)
{
    CBCGPAppointment source(Day(2024, 1, 1), Day(2024, 1, 2), "B?ro");
    std::string bytes = Store(source);
    std::size_t at = bytes.find("B?ro");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = '\xFC';
    CBCGPAppointment copy;
    Load(copy, bytes);
    EXPECT_EQ(copy.GetDescription(), "B\xC3\xBCro");
}

// One way to spoil a stored appointment, with the cause that the loader has to report for it.
struct DamageCase {
    const char* name;
    // An offset from the end reaches the rule's fields without counting what precedes them: 8 is
    // the week and 4 the weekday.
    std::size_t offset;   // of the byte changed, counted from the end when `fromEnd`
    bool fromEnd;
    // The value 0xEE is a signal and not a byte to write: the test then cuts the data at the
    // offset. A row that needs to write 0xEE itself would need another marker.
    BYTE value;
    int cause;
};

class PlannerArchiveDamage : public ::testing::TestWithParam<DamageCase> {};

// The source is a monthly rule by weekday, so the stored form ends with the week and weekday
// fields that some rows spoil.
TEST_P(PlannerArchiveDamage, RaisesTheArchiveError)
{
    CBCGPAppointment source(Day(2024, 1, 1, 9, 0), Day(2024, 1, 1, 10, 0), "x");
    source.SetRecurrenceRule(*MonthlyWeekday(1, 2, 3, Day(2024, 1, 1)));
    std::string bytes = Store(source);
    const DamageCase& c = GetParam();
    // The result is both the index of the changed byte and, for a cut, the number of bytes that
    // remain.
    std::size_t at = c.fromEnd ? bytes.size() - c.offset : c.offset;
    if (c.value == 0xEE)
        bytes.resize(at);
    else
        bytes[at] = static_cast<char>(c.value);
    CBCGPAppointment copy;
    // Loading must fail by CArchiveException. An exception of another type is not caught here and
    // makes googletest fail the test.
    try {
        Load(copy, bytes);
        FAIL() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, c.cause);
    }
}

// The last 16 bytes: form, day, week and weekday of the monthly rule. The
// rule identifier stands behind the 4 + 12 + 12 + 2 + 1 + 12 + 4 bytes
// of the appointment.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PlannerArchiveDamage,
    ::testing::Values(DamageCase {"Version", 0, false, 2, CArchiveException::badSchema},
                      DamageCase {"StartStatus", 4, false, 7, CArchiveException::badSchema},
                      DamageCase {"UnknownFlag", 46, false, 0x07, CArchiveException::badSchema},
                      DamageCase {"UnknownRule", 50, false, 9, CArchiveException::badSchema},
                      DamageCase {"WeekOutOfRange", 8, true, 6, CArchiveException::badSchema},
                      DamageCase {"WeekdayOutOfRange", 4, true, 0, CArchiveException::badSchema},
                      DamageCase {"CutInTheRule", 3, true, 0xEE, CArchiveException::endOfFile},
                      DamageCase {"CutBehindTheText", 30, false, 0xEE, CArchiveException::endOfFile}),
    RowName<DamageCase>);

}  // namespace
