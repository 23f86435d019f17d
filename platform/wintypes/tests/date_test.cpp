/*
 * Checks the calendar date type against independent references: Python's ordinals, ISO weeks and
 * strftime, plus plain day counting written here. Fixed cases cover what those do not reach, such
 * as null and impossible dates, refused changes, and conversion to and from CTime and
 * COleDateTime. Results that depend on the zone, clock or locale are taken under objects that set
 * these for a scope, and refused input is checked through recorded assertions or the exception's
 * code.
 */
#include "platform/wintypes/date.h"
#include "platform/wintypes/userlocale.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using timetest::CAssertions;
using timetest::CScopedTimeZone;

namespace {

// Writes the parts without padding or validation, so an impossible date can still be compared and
// shown, as "2024-2-31". PythonStrftime also passes this form to its script, which splits it at
// the hyphens; a negative year would not parse there.
std::string Parts(const CDate& d)
{
    return std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" + std::to_string(d.GetDay());
}

// Every date of years 1 to 9999 with Python's date.toordinal, in date order.
struct PythonOrdinal {
    int year, month, day;
    long ordinal;
};

// Reads eight-byte little-endian records from the reference script: a 16-bit year, a byte each for
// month and day, and a 32-bit ordinal. A pipe that cannot be opened gives an empty list, which the
// caller's count check reports.
std::vector<PythonOrdinal> ReadPythonOrdinals()
{
    std::string command = std::string("/usr/bin/python3 ") + ORDINAL_REFERENCE_SCRIPT;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::vector<PythonOrdinal> out;
    out.reserve(3652059);
    unsigned char record[8];
    // A partial record ends the loop, so output that was cut short shows up as too few rows.
    while (std::fread(record, 1, sizeof record, pipe) == sizeof record) {
        PythonOrdinal row;
        // The year 2024 arrives as E8 07: 0xE8 + 0x07 * 256 = 2024.
        row.year = static_cast<std::int16_t>(record[0] | (record[1] << 8));
        row.month = static_cast<std::int8_t>(record[2]);
        row.day = static_cast<std::int8_t>(record[3]);
        // The top byte is widened to unsigned before its shift, because a value of 128 or more
        // shifted by 24 does not fit a signed int.
        row.ordinal = static_cast<std::int32_t>(record[4] | (record[5] << 8) | (record[6] << 16) |
                                                (static_cast<std::uint32_t>(record[7]) << 24));
        out.push_back(row);
    }
    ::pclose(pipe);
    return out;
}

}  // namespace

TEST(DateOrdinals, EveryDateOfYears1To9999MatchesPythonBothWays)
{
    std::vector<PythonOrdinal> rows = ReadPythonOrdinals();
    ASSERT_EQ(rows.size(), 3652059u) << "the reference script did not run";
    // This date is moved by one increment per row, so ++ is checked over the same range as the two
    // conversions, including each month and year end.
    CDate walking(1, 1, 1);
    int failures = 0;
    for (const PythonOrdinal& row : rows) {
        long scalar = CDate::ymd2scalar(row.year, row.month, row.day);
        int y = 0, m = 0, d = 0;
        CDate::scalar2ymd(row.ordinal, y, m, d);
        CDate date(row.year, row.month, row.day);
        bool ok = scalar == row.ordinal && y == row.year && m == row.month && d == row.day && date.IsValid() &&
                  walking == date;
        // Every mismatch is counted but the first five are printed, since one fault could
        // otherwise produce millions of messages.
        if (!ok && ++failures <= 5)
            ADD_FAILURE() << row.year << "-" << row.month << "-" << row.day << ": ours " << scalar << ", back "
                          << y << "-" << m << "-" << d << ", walked to " << Parts(walking) << "; Python "
                          << row.ordinal;
        ++walking;
    }
    EXPECT_EQ(failures, 0);
    // The increment after the last row, 9999-12-31, carries the walking date past the reference's
    // range.
    EXPECT_EQ(Parts(walking), "10000-1-1");
}

TEST(DateCalendar, FirstDayOfTheEraAndLeapDays)
{
    CDate first(1, 1, 1);
    // Day number 1 is 1 January of year 1, the same origin as Python's toordinal, so the two can
    // be compared without an offset.
    EXPECT_EQ(first.GetScalar(), 1);
    // Weekdays count from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(first.GetDayOfWeek(), 2);   // Monday
    EXPECT_TRUE(CDate(2000, 12, 31).IsValid());
    EXPECT_TRUE(CDate(2000, 2, 29).IsValid());
    EXPECT_FALSE(CDate(1900, 2, 29).IsValid());
    EXPECT_FALSE(CDate(2023, 4, 31).IsValid());
    EXPECT_FALSE(CDate(2023, 0, 1).IsValid());
    EXPECT_FALSE(CDate().IsValid());
    EXPECT_TRUE(CDate::IsLeap(2000));
    EXPECT_FALSE(CDate::IsLeap(1900));
    EXPECT_TRUE(CDate::IsLeap(-4));    // remainders truncate toward zero
    EXPECT_FALSE(CDate::IsLeap(-1));
    EXPECT_EQ(CDate::dpm(2024, 2), 29);
    EXPECT_EQ(CDate::dpm(2023, 2), 28);
    EXPECT_EQ(CDate(2024, 3, 5).GetDayOfWeek(), 3);   // a Tuesday
}

TEST(DateStoredForm, FourBytesLittleEndianAndSignedOrder)
{
    CDate date(2024, 3, 5);
    // The day is the low byte, the month the next and the year the high word: 5 March 2024 packs
    // to 0x07E80305.
    EXPECT_EQ(date.AsDWORD(), 5u + 256u * 3 + 65536u * 2024);
    CDate back;
    back.FromDWORD(date.AsDWORD());
    EXPECT_EQ(back, date);
    CDate negative(-1, 12, 31);
    // Year -1 fills the high word with ones, so unpacking has to extend the sign; otherwise it
    // would come back as 65535.
    EXPECT_EQ(negative.AsDWORD() >> 16, 0xFFFFu);
    back.FromDWORD(negative.AsDWORD());
    EXPECT_EQ(back.GetYear(), -1);
    // Years compare as signed numbers. Comparing the packed values as unsigned would put year -1
    // after every positive year.
    EXPECT_TRUE(negative < CDate());
    EXPECT_TRUE(CDate() < CDate(1, 1, 1));
    EXPECT_TRUE(CDate(2024, 2, 29) < CDate(2024, 3, 1));
    EXPECT_TRUE(CDate(2024, 3, 1) < CDate(2024, 3, 2));
    EXPECT_TRUE(CDate(2023, 12, 31) < CDate(2024, 1, 1));
    EXPECT_TRUE(CDate().IsNull());
    EXPECT_TRUE(!CDate());
    EXPECT_FALSE(!date);
}

struct DayStep {
    const char* name;
    CDate start;
    int days;
    CDate expected;
};

class DateDayArithmetic : public ::testing::TestWithParam<DayStep> {};

// Each case goes through three operators: adding the days, subtracting their negative in place,
// and taking the difference of the two dates, which must give the step back with its sign.
TEST_P(DateDayArithmetic, AddsDaysMonthByMonth)
{
    const DayStep& step = GetParam();
    EXPECT_EQ(Parts(step.start + step.days), Parts(step.expected));
    CDate inPlace = step.start;
    inPlace -= -step.days;
    EXPECT_EQ(Parts(inPlace), Parts(step.expected));
    EXPECT_EQ(step.expected - step.start, step.days);
}

// Two cases rest on 2024 having 366 days. Going back 366 days from 1 March 2024 crosses 29
// February and lands on 1 March 2023; from 30 December 2023, 2 days reach 1 January 2024 and 366
// more reach 1 January 2025.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateDayArithmetic,
    ::testing::Values(DayStep{"EndOfJanuaryPlusOne", CDate(2024, 1, 31), 1, CDate(2024, 2, 1)},
                      DayStep{"FirstOfMarchMinusOneInALeapYear", CDate(2024, 3, 1), -1, CDate(2024, 2, 29)},
                      DayStep{"FirstOfMarchMinusOne", CDate(2023, 3, 1), -1, CDate(2023, 2, 28)},
                      DayStep{"BackAWholeLeapYear", CDate(2024, 3, 1), -366, CDate(2023, 3, 1)},
                      DayStep{"AcrossTwoYearEnds", CDate(2023, 12, 30), 368, CDate(2025, 1, 1)},
                      DayStep{"ZeroDays", CDate(2024, 2, 29), 0, CDate(2024, 2, 29)},
                      DayStep{"ToTheFirstDayOfTheEra", CDate(1, 1, 31), -30, CDate(1, 1, 1)}),
    [](const ::testing::TestParamInfo<DayStep>& info) { return std::string(info.param.name); });

TEST(DateDayArithmetic, AgreesWithTheDayNumberOverRandomSteps)
{
    // The seed is fixed, so a failing step comes up again on the next run with the same library.
    std::mt19937 random(20240305);
    // A step of 40000 days is about 110 years, so results stay roughly between 1490 and 2510, well
    // inside the years whose day numbers are checked against Python.
    std::uniform_int_distribution<long> anyDay(CDate::ymd2scalar(1600, 1, 1), CDate::ymd2scalar(2400, 12, 31));
    std::uniform_int_distribution<int> anyStep(-40000, 40000);
    for (int i = 0; i < 5000; ++i) {
        CDate start;
        start.FromScalar(anyDay(random));
        int n = anyStep(random);
        CDate expected;
        expected.FromScalar(start.GetScalar() + n);
        // The sum found by the date's own addition is compared with one found through day numbers,
        // so the two methods check each other.
        ASSERT_EQ(Parts(start + n), Parts(expected)) << Parts(start) << " + " << n;
        ASSERT_EQ((start + n) - start, n);
    }
}

TEST(DateDayArithmetic, NextAndPreviousDay)
{
    CDate date(2023, 12, 31);
    // The postfix forms return the date as it was before the step, the prefix forms the date after
    // it.
    CDate old = date++;
    EXPECT_EQ(Parts(old), "2023-12-31");
    EXPECT_EQ(Parts(date), "2024-1-1");
    EXPECT_EQ(Parts(--date), "2023-12-31");
    CDate leap(2024, 2, 28);
    EXPECT_EQ(Parts(++leap), "2024-2-29");
    EXPECT_EQ(Parts(++leap), "2024-3-1");
    CDate march(2024, 3, 1);
    old = march--;
    EXPECT_EQ(Parts(old), "2024-3-1");
    EXPECT_EQ(Parts(march), "2024-2-29");
    CDate january(2024, 1, 1);
    EXPECT_EQ(Parts(--january), "2023-12-31");
}

TEST(DateMonths, AddMonthKeepsTheDayAndCarriesYears)
{
    CDate date(2024, 1, 31);
    date.AddMonth(1);
    // The day is not clamped to the new month's length, so the result can be a date that does not
    // exist; a caller has to test IsValid.
    EXPECT_EQ(Parts(date), "2024-2-31");
    EXPECT_FALSE(date.IsValid());
    CDate december(2023, 12, 15);
    // Month 12 + 13 = 25, which is two years and month 1.
    december.AddMonth(13);
    EXPECT_EQ(Parts(december), "2025-1-15");
    CDate exact(2023, 6, 1);
    // Month 6 + 18 = 24 is an exact multiple of 12. It must become December of 2024, not month 0
    // of 2025.
    exact.AddMonth(18);
    EXPECT_EQ(Parts(exact), "2024-12-1");
}

TEST(DateMonths, RefusedPartsAssertAndKeepTheDate)
{
    CAssertions assertions;
    CDate january(2024, 1, 10);
    // Months do not borrow from the year: January minus one would be month 0, which is refused and
    // leaves the date as it was.
    january.AddMonth(-1);
    EXPECT_EQ(Parts(january), "2024-1-10");
    CDate date(2023, 2, 10);
    date.SetDay(29);
    EXPECT_EQ(Parts(date), "2023-2-10");
    date.SetDay(0);
    date.SetMonth(13);
    EXPECT_EQ(Parts(date), "2023-2-10");
    date.SetDay(28);
    date.SetMonth(4);
    EXPECT_EQ(Parts(date), "2023-4-28");
    // The recorded expressions are compared as text, in the order they failed. Changing even the
    // spacing of the asserted conditions in the date code breaks this test. The first entry comes
    // from AddMonth, the others from the two SetDay calls and SetMonth(13).
    EXPECT_EQ(assertions.Expressions(),
              (std::vector<std::string>{"m >= 1 && m <= 12", "d <= CDate::dpm (Year, Month) && d >= 1",
                                        "d <= CDate::dpm (Year, Month) && d >= 1", "m >= 1 && m <= 12"}));
}

TEST(DateFormat, CodesWithEnglishNames)
{
    CScopedUserLocale english;
    // %D is the day without a leading zero. %w counts from 0 for Sunday, so Tuesday gives 2 here
    // although GetDayOfWeek gives 3.
    EXPECT_EQ(CDate(2024, 3, 5).Format("%A %d.%m.%Y (%a %b %D %y %w) 100%%"),
              "Tuesday 05.03.2024 (Tue Mar 5 24 2) 100%");
    EXPECT_EQ(CDate(2024, 12, 31).Format("%B %b %A"), "December Dec Tuesday");
    EXPECT_EQ(CDate(5, 1, 1).Format("%Y %y"), "0005 05");
    // The sign stands before the padded digits, and the two-digit year keeps it.
    EXPECT_EQ(CDate(-5, 1, 1).Format("%Y %y"), "-0005 -05");
    // An unknown code and a percent sign at the end are copied through unchanged.
    EXPECT_EQ(CDate(2024, 3, 5).Format("%q %"), "%q %");
}

// Python's strftime under the locale, one line per date of the list.
std::vector<std::string> PythonStrftime(const char* locale, const std::string& pattern, const std::vector<CDate>& dates)
{
    // The script stands inside double quotes on the shell's command line, so it may hold no double
    // quote or dollar sign. The pattern goes in single quotes for the same reason. After the
    // locale and the pattern, each further argument is one date and yields one output line.
    std::string script = "import locale, sys, datetime\n"
                         "locale.setlocale(locale.LC_TIME, sys.argv[1])\n"
                         "for arg in sys.argv[3:]:\n"
                         "    y, m, d = map(int, arg.split('-'))\n"
                         "    print(datetime.date(y, m, d).strftime(sys.argv[2]))\n";
    std::string command = "/usr/bin/python3 -c \"" + script + "\" " + locale + " '" + pattern + "'";
    for (const CDate& d : dates)
        command += " " + Parts(d);
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[512];
    // A line longer than the buffer would come back as two entries and upset the caller's count.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    ::pclose(pipe);
    return lines;
}

struct LocaleNamesCase {
    const char* name;
    const char* locale;
};

class DateFormatLocaleNames : public ::testing::TestWithParam<LocaleNamesCase> {};

// Every day of a week and the first of every month of a leap year, with the
// names of the locale the user runs in.
TEST_P(DateFormatLocaleNames, MatchPythonStrftime)
{
    CSystemUserLocale locale(GetParam().locale);
    ASSERT_TRUE(locale.GetMonthName(3).has_value()) << GetParam().locale << " is not installed (scripts/setup)";
    // Installed only after the check above, so a machine without this locale leaves the test with
    // the user locale unchanged.
    SetUserLocale(&locale);
    std::vector<CDate> dates;
    for (int day = 1; day <= 7; ++day)
        dates.emplace_back(2024, 1, day);
    // The 29th exists in each month of 2024, February included, so Python accepts all twelve
    // dates.
    for (int month = 1; month <= 12; ++month)
        dates.emplace_back(2024, month, 29);
    // %D is left out because strftime gives a whole date for it, where Format gives the bare day.
    const std::string pattern = "%A|%a|%B|%b|%d|%m|%Y|%y|%%";
    std::vector<std::string> expected = PythonStrftime(GetParam().locale, pattern, dates);
    ASSERT_EQ(expected.size(), dates.size()) << "python3 did not run";
    for (std::size_t i = 0; i < dates.size(); ++i)
        EXPECT_EQ(dates[i].Format(pattern.c_str()), expected[i]) << Parts(dates[i]);
    // English is asked for by name whatever the locale.
    EXPECT_EQ(CDate(2024, 3, 5).Format("%A %B", CDate::Names::English), "Tuesday March");
    SetUserLocale(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locales, DateFormatLocaleNames,
                         ::testing::Values(LocaleNamesCase {"C", "C.UTF-8"}, LocaleNamesCase {"German", "de_DE.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateFormat, InvalidDatesAssertAndGiveNothing)
{
    CAssertions assertions;
    EXPECT_EQ(CDate().Format("%Y"), "");
    EXPECT_EQ(CDate(2024, 2, 30).Format("%Y"), "");
    // One entry per call: the null date and 30 February each fail the same check and return an
    // empty string.
    EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{"bValid", "bValid"}));
}

TEST(DateFormat, OutputStopsAtItsLimit)
{
    CScopedUserLocale english;
    std::string pattern;
    // The full text would be 4000 * 9 = 36000 characters, well past the limit. The 31744 that are
    // kept are 3527 whole names and one more character, so the cut may fall inside a name.
    for (int i = 0; i < 4000; ++i)
        pattern += "%B";   // "September" each
    std::string out = CDate(2024, 9, 1).Format(pattern.c_str());
    EXPECT_EQ(out.size(), 31744u);
    EXPECT_EQ(out.substr(0, 18), "SeptemberSeptember");
}

// An nth of 1 to 4 counts from the start of the month, 5 and 9 give the last such weekday, and 10
// gives the last one whose Sunday-to-Saturday week ends within the month. Weekdays run from 1 for
// Sunday to 7.
struct NthCase {
    const char* name;
    int year, month, nth, dayOfWeek;
    int expected;
};

class DateNthWeekday : public ::testing::TestWithParam<NthCase> {};

TEST_P(DateNthWeekday, DayOfTheMonth)
{
    CScopedTimeZone zone("Europe/Berlin");
    const NthCase& c = GetParam();
    EXPECT_EQ(DayOfNthDOW(c.year, c.month, c.nth, c.dayOfWeek), c.expected);
}

// The Sundays of March 2024 are 3, 10, 17, 24 and 31. The week of the 31st ends on 6 April, so 9
// gives 31 but 10 gives 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateNthWeekday,
    ::testing::Values(NthCase{"LastSundayOfMarch2024", 2024, 3, 9, 1, 31},
                      NthCase{"LastSundayWhoseWeekStaysInMarch2024", 2024, 3, 10, 1, 24},
                      NthCase{"FirstFridayOfMarch2024", 2024, 3, 1, 6, 1},
                      NthCase{"SecondSundayOfMarch2024", 2024, 3, 2, 1, 10},
                      NthCase{"FifthTuesdayOfFebruary2024IsTheFourth", 2024, 2, 5, 3, 27},
                      NthCase{"FifthTuesdayOfApril2024", 2024, 4, 5, 3, 30},
                      NthCase{"LastSaturdayOfAWeekInsideNovember2025", 2025, 11, 10, 7, 29},
                      NthCase{"FourthThursdayOfNovember2023", 2023, 11, 4, 5, 23}),
    [](const ::testing::TestParamInfo<NthCase>& info) { return std::string(info.param.name); });

// Lists each weekday's dates by stepping through the month, then compares the computed answers
// with that list.
TEST(DateNthWeekday, AgreesWithCountingDaysInEveryMonthAcrossYearEnds)
{
    CScopedTimeZone zone("America/New_York");
    for (int year = 1999; year <= 2032; ++year) {
        for (int month = 1; month <= 12; ++month) {
            int days = CDate::dpm(year, month);
            for (int dow = 1; dow <= 7; ++dow) {
                std::vector<int> hits;
                for (int d = 1; d <= days; ++d)
                    if (CDate(year, month, d).GetDayOfWeek() == dow)
                        hits.push_back(d);
                // Every month has at least 28 days, so each weekday occurs four times and these
                // four entries exist.
                for (int nth = 1; nth <= 4; ++nth)
                    ASSERT_EQ(DayOfNthDOW(year, month, nth, dow), hits[nth - 1]) << year << "-" << month;
                ASSERT_EQ(DayOfNthDOW(year, month, 5, dow), hits.back());
                ASSERT_EQ(DayOfNthDOW(year, month, 9, dow), hits.back());
                int lastInside = 0;   // the last hit whose Saturday is in the month
                for (int d : hits)
                    if (d - dow + 7 <= days)
                        lastInside = d;
                ASSERT_EQ(DayOfNthDOW(year, month, 10, dow), lastInside) << year << "-" << month << " " << dow;
            }
        }
    }
}

TEST(DateNthWeekday, RaisesForYearsBefore1900AndBadMonths)
{
    CScopedTimeZone zone("Europe/Berlin");
    // Refused arguments raise E_FAIL. The 1950 case below passes that check and fails later, when
    // the day is turned into a time, hence its different code.
    for (auto [year, month] : {std::pair{1899, 5}, std::pair{2024, 0}, std::pair{2024, 13}}) {
        try {
            DayOfNthDOW(year, month, 1, 1);
            ADD_FAILURE() << year << "-" << month << " did not raise";
        } catch (const CAtlException& e) {
            EXPECT_EQ(e.m_hr, E_FAIL);
        }
    }
    // The first of January 1950 lies before the times the system represents.
    try {
        DayOfNthDOW(1950, 1, 1, 1);
        ADD_FAILURE() << "1950 did not raise";
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, E_INVALIDARG);
    }
}

namespace {

// Week numbers on weeks that start on firstDay (0 = Sunday): week 1 is the
// first week with at least `need` days in the year; days after the last
// such week of a year belong to week 1 of the next when that week has
// enough days there.
int ReferenceWeek(const CDate& date, int need, int firstDay = 0)
{
    auto firstWeekStart = [need, firstDay](int year) {
        long jan1 = CDate::ymd2scalar(year, 1, 1);
        // Day 1 was a Monday, so a day number modulo 7 is the weekday with Sunday as 0. This steps
        // back from 1 January to the start of its week; the second modulo keeps the step from
        // being negative.
        long start = jan1 - ((jan1 - firstDay) % 7 + 7) % 7;
        return 7 - (jan1 - start) >= need ? start : start + 7;
    };
    long s = date.GetScalar();
    long next = firstWeekStart(date.GetYear() + 1);
    // The last days of December can already lie in the next year's week 1, so that is tested
    // first.
    if (s >= next)
        return 1;
    long start = firstWeekStart(date.GetYear());
    // The recursion goes one level deep: 31 December lies before this year's first week and after
    // the start of its own year's.
    if (s < start)
        return ReferenceWeek(CDate(date.GetYear() - 1, 12, 31), need, firstDay);
    return static_cast<int>((s - start) / 7) + 1;
}

// Python's ISO week (date.isocalendar) of every day from 1 January 1900 to
// 31 December 2100, a byte a day.
std::string ReadPythonIsoWeeks()
{
    // Week numbers reach 53 at most, so one byte holds each; the position of a byte is the number
    // of days since 1 January 1900.
    const char* command = "/usr/bin/python3 -c \"import datetime, sys\n"
                          "d = datetime.date(1900, 1, 1)\n"
                          "out = bytearray()\n"
                          "while d.year <= 2100:\n"
                          "    out.append(d.isocalendar()[1])\n"
                          "    d += datetime.timedelta(days=1)\n"
                          "sys.stdout.buffer.write(bytes(out))\n\"";
    std::string weeks;
    FILE* pipe = ::popen(command, "r");
    if (!pipe)
        return weeks;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        weeks.append(buffer, n);
    ::pclose(pipe);
    return weeks;
}

}  // namespace

TEST(DateWeekNumber, SundayWeeksAgreeWithCountingAcrossYearEnds)
{
    // Each pair is a rule and the days its first week needs in the year: rule 0 takes the week
    // holding 1 January, rule 1 needs four days, rule 2 a full seven.
    for (auto [rule, need] : {std::pair{1, 4}, std::pair{2, 7}, std::pair{0, 1}}) {
        for (CDate date(1995, 1, 1); date < CDate(2035, 1, 1); ++date)
            ASSERT_EQ(date.GetWeekNumber(rule, 0), ReferenceWeek(date, need))
                << Parts(date) << " rule " << rule;
    }
}

// The first day of the week moves where each year's first week begins.
TEST(DateWeekNumber, WeeksStartingOnAnyDayAgreeWithCountingAcrossYearEnds)
{
    for (int firstDay = 1; firstDay < 7; ++firstDay)
        for (auto [rule, need] : {std::pair{1, 4}, std::pair{2, 7}, std::pair{0, 1}}) {
            for (CDate date(1995, 1, 1); date < CDate(2035, 1, 1); ++date)
                ASSERT_EQ(date.GetWeekNumber(rule, firstDay), ReferenceWeek(date, need, firstDay))
                    << Parts(date) << " rule " << rule << " first day " << firstDay;
        }
}

// Weeks from Monday whose first has four days or more are ISO 8601's.
TEST(DateWeekNumber, MondayWeeksOfFourDaysAreTheIsoWeeksOfPython)
{
    const std::string weeks = ReadPythonIsoWeeks();
    // The expected size is 73414 days, both ends included. Checking it first keeps a missing or
    // cut-off Python run from passing with fewer comparisons.
    ASSERT_EQ(weeks.size(), static_cast<std::size_t>(CDate::ymd2scalar(2100, 12, 31) - CDate::ymd2scalar(1900, 1, 1) + 1))
        << "the reference script did not run";
    CDate date(1900, 1, 1);
    for (unsigned char week : weeks) {
        ASSERT_EQ(date.GetWeekNumber(1, 1), int(week)) << Parts(date);
        ++date;
    }
}

TEST(DateWeekNumber, FirstOfJanuary2021BelongsToTheLastWeekOf2020)
{
    CDate jan1(2021, 1, 1);   // a Friday
    EXPECT_EQ(jan1.GetWeekNumber(1, 0), CDate(2020, 12, 31).GetWeekNumber(1, 0));
    EXPECT_EQ(jan1.GetWeekNumber(1, 0), 53);
    // Monday-first weeks of 2020 end with week 53 as in ISO 8601.
    EXPECT_EQ(jan1.GetWeekNumber(1, 1), 53);
    EXPECT_EQ(CDate(2021, 1, 4).GetWeekNumber(1, 1), 1);
    // Under rule 0 the week of 1 January is week 1 even when most of it lies in the old year.
    EXPECT_EQ(jan1.GetWeekNumber(0, 0), 1);
}

TEST(DateRange, InRangeNeedsADate)
{
    CDate from(2024, 1, 1), to(2024, 12, 31);
    EXPECT_TRUE(CDate(2024, 1, 1).InRange(from, to));
    EXPECT_TRUE(CDate(2024, 12, 31).InRange(from, to));
    EXPECT_FALSE(CDate(2025, 1, 1).InRange(from, to));
    // The null date is refused although it equals the lower bound; both bounds otherwise count as
    // inside.
    EXPECT_FALSE(CDate().InRange(CDate(), to));
    EXPECT_EQ(CDate(2024, 12, 25).IsHoliday(), 0);
    EXPECT_EQ(CDate(2024, 12, 25).GetHolidayName(), "");
}

TEST(DateFromTime, LocalCalendarDateOfACTime)
{
    // 23:30 UTC is 00:30 on 6 March in Berlin and 18:30 on 5 March in New York, so the same
    // instant gives two dates.
    CTime lateEvening(timetest::UtcSeconds(2024, 3, 5, 23, 30));
    {
        CScopedTimeZone zone("Europe/Berlin");
        EXPECT_EQ(Parts(CDate(lateEvening)), "2024-3-6");
        EXPECT_TRUE(CDate(2024, 3, 6) == lateEvening);
    }
    {
        CScopedTimeZone zone("America/New_York");
        EXPECT_EQ(Parts(CDate(lateEvening)), "2024-3-5");
        EXPECT_TRUE(CDate(2024, 3, 6) != lateEvening);
    }
    // A time of zero stands for no time and gives the null date, not 1 January 1970.
    EXPECT_TRUE(CDate(CTime()).IsNull());
}

TEST(DateFromTime, UnreadableTimesGiveTheNullDateAndAssertOnAssignment)
{
    CAssertions assertions;
    // One second past the largest time: construction turns it into the null date silently, while
    // assignment below does the same and also asserts.
    CTime beyond(CTime::kMaxTime + 1);
    EXPECT_TRUE(CDate(beyond).IsNull());
    CDate date(2024, 3, 5);
    date = CTime();
    EXPECT_TRUE(date.IsNull());
    EXPECT_TRUE(assertions.Expressions().empty());
    // Filled again first, so the null date afterwards is the work of the assignment.
    date = CDate(2024, 3, 5);
    date = beyond;
    EXPECT_TRUE(date.IsNull());
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string>{"ptm"});
}

TEST(DateFromOle, NearZeroAndInvalidValues)
{
    // Values within a fraction of a second of zero count as no date. At 0.0001, about 8.6 seconds,
    // the value is already a moment on 30 December 1899.
    EXPECT_TRUE(CDate(COleDateTime(0.000001)).IsNull());
    EXPECT_TRUE(CDate(COleDateTime(-0.000005)).IsNull());
    EXPECT_EQ(Parts(CDate(COleDateTime(0.0001))), "1899-12-30");
    // In a negative value the whole part is the day and the fraction still counts forward, so
    // -1.25 is 06:00 on 29 December, not a time on the 28th.
    EXPECT_EQ(Parts(CDate(COleDateTime(-1.25))), "1899-12-29");
    EXPECT_EQ(Parts(CDate(COleDateTime(45356.75))), "2024-3-5");
    COleDateTime invalid(45356.0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_TRUE(CDate(invalid).IsNull());
    CDate assigned;
    // Assignment differs from construction here: it stores -1 in each part instead of giving the
    // null date, so the packed form is all ones.
    assigned = invalid;
    EXPECT_EQ(Parts(assigned), "-1--1--1");
    EXPECT_EQ(assigned.AsDWORD(), 0xFFFFFFFFu);
    EXPECT_FALSE(assigned.IsValid());
    // A value no date can be read from gives -1 for each part.
    EXPECT_EQ(Parts(CDate(COleDateTime(1e7))), "-1--1--1");
    assigned = COleDateTime(0.0000001);
    EXPECT_TRUE(assigned.IsNull());
}

TEST(DateToOle, MidnightOrZero)
{
    // The null date becomes a valid zero, whereas a date with impossible parts, or one before year
    // 100, becomes a value marked invalid.
    COleDateTime zero = CDate();
    EXPECT_EQ(zero.m_dt, 0.0);
    EXPECT_EQ(zero.GetStatus(), COleDateTime::valid);
    COleDateTime value = CDate(2024, 3, 5);
    EXPECT_EQ(value.m_dt, 45356.0);
    EXPECT_EQ(value.GetStatus(), COleDateTime::valid);
    COleDateTime before = CDate(1899, 12, 29);
    EXPECT_EQ(before.m_dt, -1.0);
    COleDateTime impossible = CDate(2023, 2, 30);
    EXPECT_EQ(impossible.GetStatus(), COleDateTime::invalid);
    COleDateTime tooEarly = CDate(99, 12, 31);
    EXPECT_EQ(tooEarly.GetStatus(), COleDateTime::invalid);
}

TEST(DateToTime, LocalMidnightOrRaises)
{
    CScopedTimeZone zone("Europe/Berlin");
    CTime midnight = CDate(2024, 7, 1);
    // Berlin is two hours ahead of UTC in July, so its midnight is 22:00 UTC on the day before.
    EXPECT_EQ(midnight.GetTime(), timetest::UtcSeconds(2024, 6, 30, 22));
    CTime none = CDate();
    EXPECT_EQ(none.GetTime(), 0);
    // Parts out of range, or a year before 1900, raise E_FAIL. The second loop uses real dates
    // whose local midnight lies outside the supported times, and those raise E_INVALIDARG.
    for (CDate bad : {CDate(1899, 12, 31), CDate(2024, 13, 1), CDate(2024, 1, 32), CDate(2024, 1, 0)}) {
        try {
            CTime t = bad;
            ADD_FAILURE() << Parts(bad) << " gave " << t.GetTime();
        } catch (const CAtlException& e) {
            EXPECT_EQ(e.m_hr, E_FAIL) << Parts(bad);
        }
    }
    for (CDate unrepresented : {CDate(1969, 12, 31), CDate(3001, 1, 2)}) {
        try {
            CTime t = unrepresented;
            ADD_FAILURE() << Parts(unrepresented) << " gave " << t.GetTime();
        } catch (const CAtlException& e) {
            EXPECT_EQ(e.m_hr, E_INVALIDARG) << Parts(unrepresented);
        }
    }
}

TEST(DateJoin, DateAtTheHourAndMinuteOfATime)
{
    CScopedTimeZone zone("America/New_York");
    CTime afternoon(timetest::UtcSeconds(2024, 1, 15, 20, 45, 33));   // 15:45:33 local
    // The local hour and minute are carried over and the seconds dropped. 15:45 is then read in
    // July's offset of four hours, which gives 19:45 UTC, although the source time was five hours
    // behind.
    CTime joined = CDate(2024, 7, 4) & afternoon;
    EXPECT_EQ(joined.GetTime(), timetest::UtcSeconds(2024, 7, 4, 19, 45));   // 15:45 daylight time
    EXPECT_EQ(JoinDateAndTime(CDate(2024, 7, 4), afternoon).GetTime(), joined.GetTime());
    CTime fromSpan = CDate(2024, 1, 15) & CTimeSpan(2, 25, 70, 9);   // 3 days 2:10:09 in all
    // The 70 minutes carry one hour: 2 * 24 + 25 + 1 = 74 hours, and 74 % 24 = 2. Whole days of
    // the span do not move the date.
    EXPECT_EQ(fromSpan.GetHour(), (2 * 24 + 25 + 1) % 24);
    EXPECT_EQ(fromSpan.GetMinute(), 10);
    EXPECT_EQ(fromSpan.GetSecond(), 0);
    try {
        CDate(2024, 7, 4) & CTime(-1);   // a time without a local hour
        ADD_FAILURE() << "did not raise";
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, E_FAIL);
    }
}

TEST(DateToday, LocalAndUtcDatesOfTheClock)
{
    wintypes::CScopedManualClock clock;
    // Half past eleven at night UTC is already the next day in Berlin, so Today, which is local,
    // and SetToday, which is UTC, must differ by a day.
    clock.SetUtcTicks(timetest::UtcTicks(2024, 3, 5, 23, 30));
    CScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(Parts(Today()), "2024-3-6");
    CDate utc;
    utc.SetToday();
    EXPECT_EQ(Parts(utc), "2024-3-5");
}

TEST(DaySpan, CountsDays)
{
    CDaySpan span;
    EXPECT_EQ(span.GetDays(), 0);
    span = 5L;
    span += 3;
    span -= 10;
    EXPECT_EQ(static_cast<long>(span), -2);
    // The postfix step returns -2 and leaves -1; the prefix step below brings it back to -2.
    CDaySpan old = span++;
    EXPECT_EQ(old.GetDays(), -2);
    EXPECT_EQ((--span).GetDays(), -2);
    CDaySpan copy(span);
    EXPECT_EQ(copy.GetDays(), -2);
}
