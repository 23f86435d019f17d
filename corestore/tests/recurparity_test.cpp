// The recurrence rules against python3-dateutil: for generated rules of
// every form that an rrule can say (the planner's rules and CCalRecur, from
// month ends and 29 February, with counts, end dates and exceptions), ten
// years of occurrences under two time zones must be dateutil's; the walk of
// CCalRecur must agree with OccursOn day by day, and the planner's next
// occurrence with its test of a day. Then the rules' own edge cases as rows.
#include "corestore/kinds/CalRecur.h"
#include "corestore/kinds/CalendarTask.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "foundation/QBXException.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zero-padded year-month-day, the form in which CheckRows compares our dates with the oracle's as
// plain strings. RecurRow also reads it back with sscanf to make its exceptions.
std::string Text(const CDate& d)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.GetYear(), d.GetMonth(), d.GetDay());
    return buffer;
}

// Adds quotation marks and escapes nothing, so the text must hold no quotation mark, backslash or
// control character of its own. The row names and dates given here hold none.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A JSON array without spaces: 1 and 15 give [1,15], and no values give [].
std::string Ints(const std::vector<int>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

// Our weekday (1 Sunday to 7 Saturday) as dateutil counts (0 Monday).
int Dateutil(int weekday)
{
    // Adding 5 is going back 2 modulo 7: Sunday 1 gives 6, Monday 2 gives 0, Saturday 7 gives 12 %
    // 7 = 5.
    return (weekday + 5) % 7;
}

// Bit 0 of the mask is Sunday and bit 6 Saturday. 0x22 has bits 1 and 5, so w is 2 and 6, and the
// result is 0 and 4: Monday and Friday.
std::vector<int> WeekdaysOf(unsigned mask)
{
    std::vector<int> out;
    for (int w = 1; w <= 7; ++w) {
        if (mask & (1u << (w - 1)))
            out.push_back(Dateutil(w));
    }
    return out;
}

// The days of a month a clamped day stands for: itself, or for 29 to 31
// the last of 28 up to it that the month has.
std::string ClampedDay(int day)
{
    if (day <= 28)
        return "\"bymonthday\":" + Ints({day});
    // For day 31 the list is 28, 29, 30, 31 and bysetpos -1 takes the last one that exists: 31 in
    // January, 30 in April, 28 in February 2023. A bare bymonthday of 31 would skip the short
    // months instead.
    std::vector<int> days;
    for (int d = 28; d <= day; ++d)
        days.push_back(d);
    return "\"bymonthday\":" + Ints(days) + ",\"bysetpos\":[-1]";
}

// The closing brace must stay the last character: RecurRow and PlannerRow insert the until date or
// the count just before it. The parts are finished JSON members, joined by commas and without one
// at either end.
std::string Spec(const char* freq, int interval, const std::string& parts)
{
    std::string out = "{\"freq\":" + Quoted(freq) + ",\"interval\":" + std::to_string(interval);
    if (!parts.empty())
        out += "," + parts;
    return out + "}";
}

// One rule in two forms: as JSON for the oracle and as two closures over our own rule object. The
// closures hold the rule by shared pointer, so a row can be copied and moved while the list grows.
struct ParityRow {
    std::string name;
    CDate start;
    CDate end;                   // of the window
    // More than one where a weekday rule is joined with the first or last day of the month. The
    // occurrences are then those of all the rules together.
    std::vector<std::string> specs;
    bool bStartOccurs = false;   // the start is an occurrence whatever the rule says
    // Days taken out of the result, which RecurRow also enters as exceptions in our rule.
    std::vector<CDate> exdates;
    // Our occurrences in the window, and what our day test says of each day.
    std::function<std::vector<std::string>()> walk;
    std::function<std::vector<std::string>()> days;
};

// All rows go into one array, so that a single run of the oracle answers the whole list.
std::string Json(const std::vector<ParityRow>& rows)
{
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParityRow& r = rows[i];
        out += (i ? "," : "") + std::string("{\"name\":") + Quoted(r.name) + ",\"start\":" + Quoted(Text(r.start)) +
               ",\"end\":" + Quoted(Text(r.end)) + ",\"rules\":[";
        for (std::size_t j = 0; j < r.specs.size(); ++j)
            out += (j ? "," : "") + r.specs[j];
        out += "],\"rdate\":" + std::string(r.bStartOccurs ? "true" : "false") + ",\"exdates\":[";
        for (std::size_t j = 0; j < r.exdates.size(); ++j)
            out += (j ? "," : "") + Quoted(Text(r.exdates[j]));
        out += "]}";
    }
    return out + "]";
}

std::map<std::string, std::vector<std::string>> RunOracle(const std::vector<ParityRow>& rows)
{
    // A fresh folder for this run's input file.
    std::string folder = testsupport::MakeTempFolder("rrule");
    std::string input = folder + "/rules.json";
    testsupport::WriteFile(input, Json(rows));
    std::string output;
    int rc = testsupport::RunProcess({QBX_PYTHON3, QBX_RRULE_ORACLE, input}, &output);
    // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
    // After a failed run the output is still parsed, and CheckRows stops if the number of answers
    // is wrong.
    EXPECT_EQ(rc, 0) << output;
    std::map<std::string, std::vector<std::string>> answers;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, date;
        words >> name;
        // Looking the name up makes its entry even if no date follows on the line. A rule without
        // occurrences thus still counts as answered when CheckRows compares the sizes.
        std::vector<std::string>& dates = answers[name];
        while (words >> date)
            dates.push_back(date);
    }
    return answers;
}

// --- CCalRecur's rows ------------------------------------------------------------

// The owners of the rules, kept while the rows are checked.
std::vector<std::unique_ptr<CTask>>& Owners()
{
    // CCalRecur is given a raw pointer to its task, and the closures of a row hold the rule but
    // not the task. The list must therefore outlive the rows; the test clears it once they are
    // checked.
    static std::vector<std::unique_ptr<CTask>> s_Owners;
    return s_Owners;
}

// Builds the rule and its closures. The data word is what the rule kind needs (weekday mask, day,
// or month and day), untilYears sets the end date, and an exceptEvery of 0 means no exceptions.
ParityRow RecurRow(const std::string& name, const CDate& begin, RECURTYPE kind, int every, WORD data, int untilYears,
                   std::vector<std::string> specs, int exceptEvery = 0)
{
    auto pOwner = std::make_unique<CTask>();
    // Nine in the morning, so that the rule has a begin with a time of day while the comparisons
    // are by whole days.
    pOwner->SetBegin(static_cast<COleDateTime>(begin) + COleDateTimeSpan(0, 9, 0, 0));
    auto pRecur = std::make_shared<CCalRecur>(pOwner.get());
    // Must come before the kind and the interval. The call replaces the whole packed value, whose
    // low byte holds those two, and with the data shifted by 8 that byte is 0. Called last, it
    // would wipe both.
    pRecur->SetRecurData(static_cast<DWORD>(data) << 8);
    pRecur->SetRecurType(kind);
    pRecur->SetEvery(every);
    // A begin on 29 February would give a date that doesn't exist in most years, such as 29
    // February 2027, so February dates are set to the 28th.
    CDate until(begin.GetYear() + untilYears, begin.GetMonth(), begin.GetMonth() == 2 ? 28 : begin.GetDay());
    pRecur->SetUntil(until);
    // The window closes ten years on, with the same care for February. An until 12 years on lies
    // behind it, and one 3 years on ends the rule inside it.
    CDate end(begin.GetYear() + 10, begin.GetMonth(), begin.GetMonth() == 2 ? 28 : begin.GetDay());
    ParityRow row;
    row.name = name;
    row.start = begin;
    row.end = end;
    // The walk below lists the begin whether or not the rule matches it. Wednesday 13 March 2024
    // is thus the first date even of a rule for Mondays and Fridays.
    row.bStartOccurs = true;
    for (std::string& spec : specs) {
        // Goes in before the closing brace, and into each rule of the row, since they all end on
        // the same date.
        spec.insert(spec.size() - 1, ",\"until\":" + Quoted(Text(until)));
        row.specs.push_back(spec);
    }
    auto walk = [pRecur, begin, end] {
        // The traversal yields the dates after the one it is filled for, so the begin is put in by
        // hand.
        std::vector<std::string> dates {Text(begin)};
        RECURTRAVERSALSTRUCT rt;
        pRecur->FillRecurTraversalFor(rt, begin);
        // Ends at the null date that follows the last occurrence, or at the first date behind the
        // window. The 5000 is a stop for a walk that doesn't move on: ten years of single days are
        // about 3654 dates, so it cuts no correct answer.
        for (CDate d = pRecur->GetNextOccurrence(rt); !d.IsNull() && d <= end && dates.size() < 5000;
             d = pRecur->GetNextOccurrence(rt))
            dates.push_back(Text(d));
        return dates;
    };
    if (exceptEvery > 0) {
        // Every exceptEvery-th occurrence after the first becomes an exception.
        std::vector<std::string> all = walk();
        // The list was taken before the first exception is entered, so the positions don't shift.
        // Position 0, the begin, is left alone. Every third day from 31 January 2024 with
        // exceptEvery 4 first loses position 4, which is 12 February.
        for (std::size_t i = static_cast<std::size_t>(exceptEvery); i < all.size(); i += static_cast<std::size_t>(exceptEvery)) {
            int y = 0, m = 0, d = 0;
            std::sscanf(all[i].c_str(), "%d-%d-%d", &y, &m, &d);
            pRecur->ExceptOn(CDate(y, m, d), true);
            row.exdates.emplace_back(y, m, d);
        }
    }
    row.walk = walk;
    // Asks about every day of the window on its own, without a traversal. Both ends are included,
    // as they are in the walk. Exceptions entered above are seen by both closures, since they
    // share the rule.
    row.days = [pRecur, begin, end] {
        std::vector<std::string> dates;
        for (CDate d = begin; d <= end; ++d) {
            if (pRecur->OccursOn(d))
                dates.push_back(Text(d));
        }
        return dates;
    };
    // Moving the unique pointer leaves the task at its address, so the pointer that the rule got
    // earlier stays good.
    Owners().push_back(std::move(pOwner));
    return row;
}

// Ends of long and short months, a leap day, a year's end, and one ordinary Wednesday in the
// middle of a month.
const CDate kStarts[] = {CDate(2024, 1, 31), CDate(2024, 2, 29), CDate(2023, 12, 31), CDate(2021, 11, 30),
                         CDate(2024, 3, 13)};

std::vector<ParityRow> RecurRows()
{
    std::vector<ParityRow> rows;
    int n = 0;
    // The running number keeps names unique, which the map of answers and its size check depend
    // on. Names must also hold no spaces, because RunOracle takes the first word of a line as the
    // name.
    auto name = [&](const char* kind) { return std::string("recur_") + kind + "_" + std::to_string(n++); };
    for (const CDate& begin : kStarts) {
        // 12 years puts the end date behind the window, 3 years puts it inside.
        for (int years : {12, 3}) {
            for (int every : {1, 3, 10})
                rows.push_back(RecurRow(name("daily"), begin, RT_DAILY, every, 0, years,
                                        {Spec("DAILY", every, "")}, every == 3 ? 4 : 0));
            // Monday and Friday, Sunday alone, Sunday with Saturday, and Monday to Friday. The
            // wkst of 6 starts the week on Sunday, which decides the result once weeks are
            // skipped: with 0x41 and an interval of 2, a Sunday and the Saturday six days after it
            // are in the same week.
            for (WORD mask : {0x22, 0x01, 0x41, 0x3E}) {
                for (int every : {1, 2, 3})
                    rows.push_back(RecurRow(name("weekly"), begin, RT_WEEKLY, every, mask, years,
                                            {Spec("WEEKLY", every, "\"byweekday\":" + Ints(WeekdaysOf(mask)) +
                                                                       ",\"wkst\":6")}));
            }
            // Bits 0x80 and 0x100 on a weekly rule limit its weekdays to the first and the last
            // seven days of the month. The interval then counts months, hence MONTHLY in the spec.
            for (WORD mask : {0x20, 0x0A}) {
                for (WORD weeks : {0x80, 0x100, 0x180}) {
                    for (int every : {1, 2}) {
                        std::vector<int> days;
                        if (weeks & 0x80)
                            days.insert(days.end(), {1, 2, 3, 4, 5, 6, 7});
                        // Negative days count from the month's end, so -7 to -1 are the 25th to
                        // the 31st in January and the 22nd to the 28th in February 2023.
                        if (weeks & 0x100)
                            days.insert(days.end(), {-7, -6, -5, -4, -3, -2, -1});
                        rows.push_back(RecurRow(name("monthweeks"), begin, RT_WEEKLY, every,
                                                static_cast<WORD>(mask | weeks), years,
                                                {Spec("MONTHLY", every, "\"byweekday\":" + Ints(WeekdaysOf(mask)) +
                                                                            ",\"bymonthday\":" + Ints(days))}));
                    }
                }
            }
            // Bit w stands for days 7w + 1 to 7w + 7, not for calendar weeks. 0x0A is therefore
            // the days 8 to 14 and 22 to 28, and 0x10 the days from 29 on.
            for (WORD weeks : {0x01, 0x0A, 0x10, 0x15}) {
                for (WORD weekdays : {0x04, 0x41}) {
                    for (WORD ends : {0x0000, 0x1000, 0x2000}) {
                        for (int every : {1, 2}) {
                            std::vector<int> days;
                            for (int w = 0; w < 5; ++w) {
                                if (weeks & (1u << w)) {
                                    // The fifth block would run from 29 to 35 and is cut at 31.
                                    // Days that a month lacks simply don't match.
                                    for (int d = 7 * w + 1; d <= std::min(7 * w + 7, 31); ++d)
                                        days.push_back(d);
                                }
                            }
                            // The weekday rule comes first and the month's first or last day is
                            // added as a rule of its own. A day that fits two of them, such as a
                            // Tuesday the 1st, must still come once, since the day test lists it
                            // once.
                            std::vector<std::string> specs {Spec("MONTHLY", every, "\"byweekday\":" +
                                                                                   Ints(WeekdaysOf(weekdays)) +
                                                                                   ",\"bymonthday\":" + Ints(days))};
                            if (ends & 0x1000)
                                specs.push_back(Spec("MONTHLY", every, "\"bymonthday\":[1]"));
                            if (ends & 0x2000)
                                specs.push_back(Spec("MONTHLY", every, "\"bymonthday\":[-1]"));
                            // The word holds the weeks in bits 0 to 4, the weekdays in bits 5 to
                            // 11 and the month ends in bits 12 and 13. Weeks 0x15, weekdays 0x41
                            // and end 0x1000 give 0x1835.
                            rows.push_back(RecurRow(name("monthdays"), begin, RT_MONTHLY_WEEKDAYS, every,
                                                    static_cast<WORD>(weeks | (weekdays << 5) | ends), years, specs));
                        }
                    }
                }
            }
            // The month ends without weeks or weekdays: the word has no other bits, and the
            // weekday rule is left out of the specs.
            for (WORD ends : {0x1000, 0x2000, 0x3000}) {
                for (int every : {1, 2, 3}) {
                    std::vector<std::string> specs;
                    if (ends & 0x1000)
                        specs.push_back(Spec("MONTHLY", every, "\"bymonthday\":[1]"));
                    if (ends & 0x2000)
                        specs.push_back(Spec("MONTHLY", every, "\"bymonthday\":[-1]"));
                    rows.push_back(RecurRow(name("monthends"), begin, RT_MONTHLY_WEEKDAYS, every, ends, years, specs));
                }
            }
            // Here the word is just the day. Days from 29 up fall back to the month's last day, as
            // ClampedDay writes it for dateutil; the rows for the 15th also get exceptions.
            for (int day : {1, 15, 28, 29, 30, 31}) {
                for (int every : {1, 2, 12})
                    rows.push_back(RecurRow(name("monthday"), begin, RT_MONTHLY_DAY, every, static_cast<WORD>(day),
                                            years, {Spec("MONTHLY", every, ClampedDay(day))}, day == 15 ? 3 : 0));
            }
            // The month lies in the low four bits and the day above them: 29 February is 2 | (29
            // << 4) = 0x1D2. In a common year that date must come on 28 February.
            for (auto [month, day] : {std::pair {2, 29}, {1, 31}, {4, 30}, {12, 25}, {2, 28}}) {
                for (int every : {1, 2, 4})
                    rows.push_back(RecurRow(name("yearly"), begin, RT_YEARLY, every,
                                            static_cast<WORD>(month | (day << 4)), years,
                                            {Spec("YEARLY", every, "\"bymonth\":" + Ints({month}) + "," +
                                                                       ClampedDay(day))}));
            }
        }
    }
    return rows;
}

// --- The planner's rows ----------------------------------------------------------------

ParityRow PlannerRow(const std::string& name, const CDate& start, std::shared_ptr<CBCGPRecurrenceBaseRule> pRule,
                     std::string spec, int limit)
{
    pRule->SetDateStart(static_cast<COleDateTime>(start));
    // Ten years on, with February moved to the 28th as in RecurRow.
    CDate end(start.GetYear() + 10, start.GetMonth(), start.GetMonth() == 2 ? 28 : start.GetDay());
    // A limit of 0 leaves the rule open, 1 ends it after 13 occurrences, and 2 on 30 June four
    // years after the start's year. The same limit goes into the spec, before its closing brace.
    if (limit == 1) {
        pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
        pRule->SetLimitCount(13);
        spec.insert(spec.size() - 1, ",\"count\":13");
    } else if (limit == 2) {
        CDate until(start.GetYear() + 4, 6, 30);
        pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
        pRule->SetLimitDate(static_cast<COleDateTime>(until));
        spec.insert(spec.size() - 1, ",\"until\":" + Quoted(Text(until)));
    }
    ParityRow row;
    row.name = name;
    row.start = start;
    row.end = end;
    row.specs = {spec};
    // Unlike CCalRecur's walk this one starts with the rule's own first occurrence. The start is
    // not listed unless the rule matches it, so bStartOccurs stays false, and a count of 13 counts
    // matching days.
    row.walk = [pRule, end] {
        std::vector<std::string> dates;
        // A zero m_dt is the planner's sign that no occurrence is left. The other two stops work
        // as in RecurRow.
        for (COleDateTime d = pRule->GetFirstOccurrence(); d.m_dt != 0 && CDate(d) <= end && dates.size() < 5000;
             d = pRule->GetNextEventDay(d))
            dates.push_back(Text(CDate(d)));
        return dates;
    };
    // The planner's test of a day, asked for the whole window including both ends. It has to
    // respect the count and the end date too, or it would list more days than the walk.
    row.days = [pRule, start, end] {
        std::vector<std::string> dates;
        for (CDate d = start; d <= end; ++d) {
            if (pRule->IsOccurrence(static_cast<COleDateTime>(d)))
                dates.push_back(Text(d));
        }
        return dates;
    };
    return row;
}

std::vector<ParityRow> PlannerRows()
{
    std::vector<ParityRow> rows;
    int n = 0;
    auto name = [&](const char* kind) { return std::string("planner_") + kind + "_" + std::to_string(n++); };
    for (const CDate& start : kStarts) {
        // Each form of rule is run open, with a count and with an end date.
        for (int limit : {0, 1, 2}) {
            for (int every : {1, 2, 7}) {
                auto p = std::make_shared<CBCGPRecurrenceRuleDaily>();
                p->SetEvery(every);
                rows.push_back(PlannerRow(name("daily"), start, p, Spec("DAILY", every, ""), limit));
            }
            // Bit 0 is Sunday here, as WeekdaysOf wants it, and the planner's copy moves Sunday to
            // bit 6. Monday and Friday, 0x22, become 0x11, and Sunday alone, 0x01, becomes 0x40.
            for (DWORD mask : {0x22u, 0x01u, 0x7Fu, 0x14u}) {
                for (int every : {1, 2, 3}) {
                    // Weeks starting on Monday (2) and on Sunday (1). The spec must name the same
                    // first day, or rules that skip weeks would differ in the weeks they keep.
                    for (int first : {2, 1}) {
                        auto p = std::make_shared<CBCGPRecurrenceRuleWeekly>();
                        p->SetEvery(every);
                        // The planner's mask counts from Monday.
                        p->SetDays(((mask >> 1) & 0x3F) | ((mask & 1) << 6));
                        p->SetFirstDayOfWeek(first);
                        rows.push_back(PlannerRow(name("weekly"), start, p,
                                                  Spec("WEEKLY", every, "\"byweekday\":" + Ints(WeekdaysOf(mask)) +
                                                                            ",\"wkst\":" +
                                                                            std::to_string(Dateutil(first))),
                                                  limit));
                    }
                }
            }
            for (int day : {1, 15, 29, 30, 31}) {
                for (int every : {1, 3}) {
                    auto p = std::make_shared<CBCGPRecurrenceRuleMonthly>();
                    p->SetEvery(every);
                    p->SetDay(day);
                    rows.push_back(PlannerRow(name("monthday"), start, p, Spec("MONTHLY", every, ClampedDay(day)), limit));
                }
            }
            // Week 5 means the last such weekday of the month, hence -1 in the spec. That differs
            // from CCalRecur's fifth week, which is days 29 to 31 and may be missing. The second
            // Wednesday is written [[2,2]], the last Sunday [[6,-1]].
            for (int week = 1; week <= 5; ++week) {
                for (int weekday : {1, 4}) {
                    for (int every : {1, 2}) {
                        auto p = std::make_shared<CBCGPRecurrenceRuleMonthly>();
                        p->SetEvery(every);
                        p->SetWeekday(week, weekday);
                        std::string nth = "[[" + std::to_string(Dateutil(weekday)) + "," +
                                          std::to_string(week == 5 ? -1 : week) + "]]";
                        rows.push_back(PlannerRow(name("monthweekday"), start, p,
                                                  Spec("MONTHLY", every, "\"bynweekday\":" + nth), limit));
                    }
                }
            }
            {
                // The span of 3 is set while the spec says interval 1, so the row differs from
                // dateutil as soon as the span has an effect.
                auto p = std::make_shared<CBCGPRecurrenceRuleDaily>();
                p->SetType(BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS);
                p->SetSpan(3);   // not used by every working day
                rows.push_back(PlannerRow(name("workdays"), start, p, Spec("DAILY", 1, "\"byweekday\":[0,1,2,3,4]"),
                                          limit));
            }
            // The second form: ordinal (0 first ... 4 last) of a day kind.
            const std::pair<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY, const char*> kinds[] = {
                {BCGP_REC_RULE_DAYTYPE_DAY, "[0,1,2,3,4,5,6]"},
                {BCGP_REC_RULE_DAYTYPE_WEEKDAY, "[0,1,2,3,4]"},
                {BCGP_REC_RULE_DAYTYPE_WEEKENDDAY, "[5,6]"},
                {BCGP_REC_RULE_DAYTYPE_MONDAY, "[0]"},
                {BCGP_REC_RULE_DAYTYPE_SUNDAY, "[6]"}};
            for (int ordinal = BCGP_REC_RULE_DAYTYPE_FIRST; ordinal <= BCGP_REC_RULE_DAYTYPE_LAST; ++ordinal) {
                // bysetpos counts from 1 and from -1 at the end, so ordinals 0 to 3 become 1 to 4
                // and the last becomes -1. It picks from the month's days of the given kind:
                // ordinal 1 with Monday to Friday is the month's second working day.
                const std::string pos = std::to_string(ordinal == BCGP_REC_RULE_DAYTYPE_LAST ? -1 : ordinal + 1);
                for (auto [kind, weekdays] : kinds) {
                    auto p = std::make_shared<CBCGPRecurrenceRuleMonthly>();
                    p->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
                    p->SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(ordinal));
                    p->SetDayTypeWeekDay(kind);
                    // This is the span that counts for this form, and the spec has the interval 2.
                    // If the 5 set next were used, the months would be wrong.
                    p->SetDayTypeSpan(2);
                    p->SetDaySpan(5);   // the other form's span
                    rows.push_back(PlannerRow(name("monthkind"), start, p,
                                              Spec("MONTHLY", 2, std::string("\"byweekday\":") + weekdays +
                                                                     ",\"bysetpos\":[" + pos + "]"),
                                              limit));
                    auto y = std::make_shared<CBCGPRecurrenceRuleYearly>();
                    y->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
                    y->SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(ordinal));
                    y->SetDayTypeWeekDay(kind);
                    // The third day of a kind is looked for in February and the other ordinals in
                    // November, so a month of 28 or 29 days is tried as well.
                    y->SetDayTypeMonth(ordinal == 2 ? 2 : 11);
                    rows.push_back(PlannerRow(name("yearkind"), start, y,
                                              Spec("YEARLY", 1, "\"bymonth\":[" + std::to_string(ordinal == 2 ? 2 : 11) +
                                                                    "],\"byweekday\":" + weekdays + ",\"bysetpos\":[" +
                                                                    pos + "]"),
                                              limit));
                }
            }
            // The interval counts from the start's year even if the date has already passed in it.
            // From 29 February 2024 with an interval of 3, 31 January comes first in 2027.
            for (auto [month, day] : {std::pair {2, 29}, {1, 31}, {6, 15}}) {
                for (int every : {1, 3}) {
                    auto p = std::make_shared<CBCGPRecurrenceRuleYearly>();
                    p->SetEvery(every);
                    p->SetDate(month, day);
                    rows.push_back(PlannerRow(name("yearly"), start, p,
                                              Spec("YEARLY", every, "\"bymonth\":" + Ints({month}) + "," +
                                                                        ClampedDay(day)),
                                              limit));
                }
            }
        }
    }
    return rows;
}

// The name becomes part of the test's name, where gtest allows no slash, so it is kept apart from
// the zone's identifier.
struct Zone {
    const char* name;
    const char* tz;
};

class RecurrenceParity : public ::testing::TestWithParam<Zone> {};

void CheckRows(const std::vector<ParityRow>& rows)
{
    std::map<std::string, std::vector<std::string>> expected = RunOracle(rows);
    // Must stop here: the lookups below would make an empty list for a missing answer and report
    // our correct dates as wrong. The return leaves this function alone, so the caller still
    // clears the owners.
    ASSERT_EQ(expected.size(), rows.size()) << "python3-dateutil did not answer every rule";
    int failures = 0;
    for (const ParityRow& row : rows) {
        std::vector<std::string> walked = row.walk();
        std::vector<std::string> days = row.days();
        // Two comparisons cover three lists: the walk against dateutil, and the day test against
        // the walk.
        if (walked != expected[row.name] || days != walked) {
            ++failures;
            // Five rows are printed in full, while the count goes on for the total at the end.
            if (failures <= 5) {
                // Shows the first 12 dates and, if there are more, how many there are in all.
                auto join = [](const std::vector<std::string>& v) {
                    std::string s;
                    for (std::size_t i = 0; i < v.size() && i < 12; ++i)
                        s += v[i] + " ";
                    return s + (v.size() > 12 ? "... (" + std::to_string(v.size()) + ")" : "");
                };
                ADD_FAILURE() << row.name << " " << row.specs.front() << "\n  ours:     " << join(walked)
                              << "\n  days:     " << join(days) << "\n  dateutil: " << join(expected[row.name]);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_P(RecurrenceParity, CalRecurWalksAsDateutil)
{
    // Set before the rows are built and held to the end of the test. Both zones have daylight
    // saving time, where a local day can last 23 or 25 hours; a step of 24 hours in local time
    // could miss or repeat a date there.
    timetest::CScopedTimeZone zone(GetParam().tz);
    CheckRows(RecurRows());
    // The rows were a temporary of the line above and are gone by now, and the rules with them, so
    // no rule is left pointing to a task that is freed here.
    Owners().clear();
}

TEST_P(RecurrenceParity, PlannerRulesAsDateutil)
{
    timetest::CScopedTimeZone zone(GetParam().tz);
    // The planner's rules are held by the rows alone and have no owner task, so there is nothing
    // to clear.
    CheckRows(PlannerRows());
}

INSTANTIATE_TEST_SUITE_P(Zones, RecurrenceParity,
                         ::testing::Values(Zone {"Berlin", "Europe/Berlin"}, Zone {"NewYork", "America/New_York"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- CCalRecur's own cases -------------------------------------------------------------------

struct EdgeCase {
    const char* name;
    CDate begin;
    RECURTYPE kind;
    int every;
    // The data word as RecurRow takes it, not yet shifted.
    WORD data;
    std::vector<std::string> walk;   // the occurrences after the begin
};

class RecurrenceEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RecurrenceEdge, WalksAsWrittenDown)
{
    const EdgeCase& c = GetParam();
    // Declared before the rule, so that it is destroyed after it.
    CTask owner;
    owner.SetBegin(static_cast<COleDateTime>(c.begin));
    CCalRecur recur(&owner);
    // Before the kind and the interval, for the reason given in RecurRow.
    recur.SetRecurData(static_cast<DWORD>(c.data) << 8);
    recur.SetRecurType(c.kind);
    recur.SetEvery(c.every);
    // Far enough away that no case ends because of its until date.
    recur.SetUntil(CDate(2100, 1, 1));
    RECURTRAVERSALSTRUCT rt;
    recur.FillRecurTraversalFor(rt, c.begin);
    std::vector<std::string> walked;
    // Takes as many dates as the case lists and no more, since the rules themselves run on until
    // 2100.
    while (walked.size() < c.walk.size())
        walked.push_back(Text(recur.GetNextOccurrence(rt)));
    EXPECT_EQ(walked, c.walk);
}

// With Monday and Friday every two weeks from Wednesday 3 January 2024, the begin's own week
// counts as the first. Friday the 5th is in it, the week of the 7th is skipped, and the 15th and
// 19th follow. The monthly and yearly cases show that a day cut to a short month's end is not
// kept: after 29 February 2024 comes 31 March, and 29 February returns in 2020.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecurrenceEdge,
    ::testing::Values(
        EdgeCase {"Day31FromJanuaryInALeapYear", CDate(2024, 1, 31), RT_MONTHLY_DAY, 1, 31,
                  {"2024-02-29", "2024-03-31", "2024-04-30"}},
        EdgeCase {"Day31FromJanuaryInACommonYear", CDate(2023, 1, 31), RT_MONTHLY_DAY, 1, 31,
                  {"2023-02-28", "2023-03-31"}},
        EdgeCase {"Every12FromDecember", CDate(2023, 12, 10), RT_MONTHLY_DAY, 12, 10, {"2024-12-10", "2025-12-10"}},
        EdgeCase {"Yearly29February", CDate(2016, 2, 29), RT_YEARLY, 1, 2 | (29 << 4),
                  {"2017-02-28", "2018-02-28", "2019-02-28", "2020-02-29"}},
        EdgeCase {"MondayAndFridayEveryTwoFromWednesday", CDate(2024, 1, 3), RT_WEEKLY, 2, 0x22,
                  {"2024-01-05", "2024-01-15", "2024-01-19", "2024-01-29"}},
        EdgeCase {"LastDayEveryTwoFromTheFifth", CDate(2024, 1, 5), RT_MONTHLY_WEEKDAYS, 2, 0x2000,
                  {"2024-01-31", "2024-03-31", "2024-05-31"}},
        // The last Friday on the 31st of an odd month must not make the first
        // Friday of the even month after it an occurrence.
        EdgeCase {"LastWeekOnTheMonthsLastDayEveryTwo", CDate(2024, 5, 3), RT_WEEKLY, 2, 0x20 | 0x180,
                  {"2024-05-31", "2024-07-05", "2024-07-26"}},
        // A fifth Monday: none in February of a common year, nor in a month
        // whose days 29 to 31 hold no Monday.
        EdgeCase {"FifthMondayOnly", CDate(2023, 1, 30), RT_MONTHLY_WEEKDAYS, 1, 0x10 | (0x02 << 5),
                  {"2023-05-29", "2023-07-31", "2023-10-30"}}),
    RowName<EdgeCase>);

// The task begins at midnight. Callers must store it in a variable before they make a rule,
// because the rule takes its address.
CTask Owner(const CDate& begin)
{
    CTask owner;
    owner.SetBegin(static_cast<COleDateTime>(begin));
    return owner;
}

TEST(RecurrenceRules, AnEveryOfZeroOrANullUntilIsNotValid)
{
    CTask owner = Owner(CDate(2024, 1, 1));
    CCalRecur recur(&owner);
    // The interval is already 1 in a new rule, so kind and until are enough to make it valid.
    recur.SetRecurType(RT_DAILY);
    recur.SetUntil(CDate(2025, 1, 1));
    EXPECT_TRUE(recur.IsValid());
    recur.SetEvery(0);
    EXPECT_FALSE(recur.IsValid());
    recur.SetEvery(1);
    recur.SetUntil(CDate());
    EXPECT_FALSE(recur.IsValid());
    // An invalid rule doesn't even occur on its begin, and a traversal of it ends at once with a
    // null date.
    EXPECT_FALSE(recur.OccursOn(CDate(2024, 1, 1)));
    RECURTRAVERSALSTRUCT rt;
    recur.FillRecurTraversalFor(rt, CDate(2024, 1, 1));
    EXPECT_TRUE(recur.GetNextOccurrence(rt).IsNull());
    recur.SetUntil(CDate(2025, 1, 1));
    recur.SetRecurType(RT_UNDEFINED_RULE);
    // The unknown kind passes IsValid, so it gets as far as OccursOn, which has to deal with it:
    // it asserts and answers false. The capture collects that assertion so the test can compare
    // its text.
    EXPECT_TRUE(recur.IsValid());
    timetest::CAssertions assertions;
    EXPECT_FALSE(recur.OccursOn(CDate(2024, 1, 2)));
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string> {"0"});
}

TEST(RecurrenceRules, PackedDataHoldsTheRuleByteAndTheDataWord)
{
    CTask owner = Owner(CDate(2024, 1, 1));
    CCalRecur recur(&owner);
    EXPECT_EQ(recur.GetRecurType(), RT_NONE);
    EXPECT_EQ(recur.GetEvery(), 1);
    // The low byte 0x1C is 00011 100 in binary: the lower three bits are the kind, 4, and the
    // upper five the interval, 3. The two bytes above it are the data word, 0x2A5B.
    recur.SetRecurData(0x2A5B1Cu);
    EXPECT_EQ(recur.GetRecurType(), 4);
    EXPECT_EQ(recur.GetEvery(), 3);
    EXPECT_EQ(recur.GetRecurData(), 0x2A5B1Cu);
    // The largest interval that five bits hold: 31 * 8 + 4 is 252, or 0xFC. The kind beside it
    // must not change.
    recur.SetEvery(31);
    EXPECT_EQ(recur.GetRecurType(), 4);
    EXPECT_EQ(recur.GetRecurData() & 0xFFu, 0xFCu);
}

std::string Saved(const CCalRecur& recur)
{
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    CQBXStreamHelper sh(nullptr, pStream);
    recur.Save(sh);
    std::string bytes(sh.GetSize(), '\0');
    // Saving left the position at the end, so it goes back to the start before the bytes are read.
    sh.Seek(0);
    sh.Read(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return bytes;
}

void LoadInto(CCalRecur& recur, const std::string& bytes)
{
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    ULONG n = 0;
    pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    CQBXStreamHelper sh(nullptr, pStream);
    // The bytes were written through the same stream, whose position is now behind them; without
    // the seek, Load would find nothing to read.
    sh.Seek(0);
    recur.Load(sh);
}

TEST(RecurrenceRules, ExceptionsSkipAndTheLastOneTakesTheListAway)
{
    CTask owner = Owner(CDate(2024, 1, 1));
    CCalRecur recur(&owner);
    recur.SetRecurType(RT_DAILY);
    recur.SetEvery(2);
    recur.SetUntil(CDate(2024, 12, 31));
    // The begin can't be excepted: the call is accepted but makes no list.
    recur.ExceptOn(CDate(2024, 1, 1), true);
    EXPECT_EQ(recur.GetExceptions(), nullptr);
    recur.ExceptOn(CDate(2024, 1, 5), true);
    recur.ExceptOn(CDate(2024, 1, 3), true);
    ASSERT_NE(recur.GetExceptions(), nullptr);
    // Exceptions are kept as days after the begin, sorted although the 5th was entered before the
    // 3rd: 3 January is 2 and 5 January is 4.
    EXPECT_EQ(*recur.GetExceptions(), (std::vector<std::int32_t> {2, 4}));
    RECURTRAVERSALSTRUCT rt;
    recur.FillRecurTraversalFor(rt, CDate(2024, 1, 1));
    // The rule's next dates would be the 3rd and the 5th. Both are exceptions, so the walk has to
    // pass two in a row.
    EXPECT_EQ(Text(recur.GetNextOccurrence(rt)), "2024-01-07");
    EXPECT_FALSE(recur.OccursOn(CDate(2024, 1, 3)));

    std::string bytes = Saved(recur);
    // has-exceptions, rule byte, data word, until, done, count, two offsets.
    ASSERT_EQ(bytes.size(), 4u + 1 + 2 + 4 + 4 + 4 + 8);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    // An interval of 2 in the upper five bits is 2 << 3 = 0x10, with the kind bits at zero for a
    // daily rule.
    EXPECT_EQ(static_cast<BYTE>(bytes[4]), 0x10);
    CCalRecur back(&owner);
    LoadInto(back, bytes);
    // Comparing saved bytes checks all that is stored, without asking for each value.
    EXPECT_EQ(Saved(back), bytes);

    recur.ExceptOn(CDate(2024, 1, 3), false);
    recur.ExceptOn(CDate(2024, 1, 5), false);
    // Taking back the last exception leaves no list at all rather than an empty one, so the saved
    // mark is zero again.
    EXPECT_EQ(recur.GetExceptions(), nullptr);
    EXPECT_EQ(Saved(recur).substr(0, 4), std::string(4, '\0'));
    // Makes a list with room for three entries. A second call would replace a list in use, so it
    // raises.
    EXPECT_EQ(recur.CreateException(3).size(), 3u);
    EXPECT_THROW(recur.CreateException(3), CQBXException) << "only without a list";
}

struct DamagedRecur {
    const char* name;
    std::string bytes;
};

class RecurrenceStreamDamage : public ::testing::TestWithParam<DamagedRecur> {};

TEST_P(RecurrenceStreamDamage, RaisesAndKeepsTheRule)
{
    CTask owner = Owner(CDate(2024, 1, 1));
    CCalRecur recur(&owner);
    recur.SetRecurType(RT_YEARLY);
    recur.SetUntil(CDate(2030, 1, 1));
    // The rule's state as bytes. The equality at the end holds only if a failed Load changes
    // nothing of what is saved, even when the damage comes late in the stream.
    std::string before = Saved(recur);
    EXPECT_THROW(LoadInto(recur, GetParam().bytes), CQBXException);
    EXPECT_EQ(Saved(recur), before);
}

// The part before the count: mark (4 bytes), rule byte 0x08 for a daily rule with interval 1, data
// word (2), until (4) and done (4). The length 15 is given because the text holds zero bytes, at
// which it would otherwise end.
const std::string kHead("\x01\x00\x00\x00\x08\x00\x00\x01\x01\xE8\x07\x00\x00\x00\x00", 15);

// Ten bytes end inside the until date. The large count is followed by a single offset, so it has
// to be checked against what the stream still holds. The offsets 5 and 5 show that equal
// neighbours are refused too: they must rise strictly.
INSTANTIATE_TEST_SUITE_P(
    Bytes, RecurrenceStreamDamage,
    ::testing::Values(DamagedRecur {"CutInTheDates", kHead.substr(0, 10)},
                      DamagedRecur {"CountBeyondTheStream", kHead + std::string("\xFF\xFF\xFF\x0F\x01\x00\x00\x00", 8)},
                      DamagedRecur {"NegativeCount", kHead + std::string("\xFF\xFF\xFF\xFF", 4)},
                      DamagedRecur {"OffsetsOutOfOrder",
                                    kHead + std::string("\x02\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00", 12)},
                      DamagedRecur {"MarkNeitherZeroNorOne", std::string("\x02\x00\x00\x00", 4) + kHead.substr(4)}),
    RowName<DamagedRecur>);

}  // namespace
