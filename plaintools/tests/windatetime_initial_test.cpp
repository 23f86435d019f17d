// The layouts before Initialize: nothing in this process reads the locale's
// layouts, so scanning runs on the built-in 'm/d/yy'.
#include "plaintools/WinDateTime.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"
#include "platform/wintypes/userlocale.h"

#include <gtest/gtest.h>

#include <string>

// The values are static members shared by the whole process, so these checks hold only while no
// other test here has called Initialize or GetTime, which read the locale.
TEST(DateLayoutsBeforeInitialize, BuiltInValues)
{
    EXPECT_EQ(WinDateTime::descShortDate, "m/d/yy");
    EXPECT_EQ(WinDateTime::sdateFormat, "%02d/%02d/%02d");
    EXPECT_EQ(WinDateTime::smdyFormat, 0);
    EXPECT_EQ(WinDateTime::charMonth, 0);
    EXPECT_EQ(WinDateTime::sShortYear, 1);
    EXPECT_EQ(WinDateTime::ldateFormat, "%A, %b %d, %d");
    EXPECT_EQ(WinDateTime::lmdyFormat, 0);
    EXPECT_EQ(WinDateTime::lShortYear, 0);
    EXPECT_EQ(WinDateTime::incMonth, 0);
    EXPECT_EQ(WinDateTime::TimeFormat, 0);
    EXPECT_EQ(WinDateTime::iTLZero, 1);
    EXPECT_EQ(WinDateTime::sAMIndicator, "AM");
    EXPECT_EQ(WinDateTime::sPMIndicator, "PM");
    EXPECT_EQ(WinDateTime::timeFormat, "");
    // The separator is still 0, yet the scans below accept slashes.
    EXPECT_EQ(WinDateTime::DateSeparator, 0);
    EXPECT_EQ(WinDateTime::TimeSeparator, 0);
}

// The cursor position is checked for failed scans too: "2/30/24" gives no date but still moves the
// cursor by 7.
struct InitialScan {
    const char* name;
    const char* text;
    const char* expected;   // year-month-day, or "" for no date
    int consumed;           // bytes the cursor moves
};

class DateLayoutsBeforeInitialize : public ::testing::TestWithParam<InitialScan> {};

TEST_P(DateLayoutsBeforeInitialize, ScansTheBuiltInLayout)
{
    CScopedUserLocale locale;   // English month names, layouts not read
    // The fixed clock is what turns "12/25" into 2026-12-25; with the real clock the expected year
    // would change.
    wintypes::CScopedManualClock clock;   // 1 January 2026 UTC
    timetest::CScopedTimeZone zone("Europe/Berlin");
    const InitialScan& c = GetParam();
    const char* cursor = c.text;
    CDate date = WinDateTime::ScanDate(cursor);
    std::string parts = date.IsNull() ? "" : std::to_string(date.GetYear()) + "-" + std::to_string(date.GetMonth()) + "-" +
                                                 std::to_string(date.GetDay());
    EXPECT_EQ(parts, c.expected);
    EXPECT_EQ(cursor - c.text, c.consumed);
    // Scanning must not load the locale's layout on its own, or later rows would run on another
    // one.
    EXPECT_EQ(WinDateTime::descShortDate, "m/d/yy");
}

// Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950, while 999 stays as written.
// The consumed counts show when a scan gives up. Month 13 ends it after two bytes and day 32 in
// "1/32/24" after four, but 30 February is refused only once the year is read, after all seven
// bytes, since a day's validity depends on month and year.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateLayoutsBeforeInitialize,
    ::testing::Values(InitialScan{"TwoDigitYear2007", "12/25/07", "2007-12-25", 8},
                      InitialScan{"FortyNineIsThisCentury", "12/25/49", "2049-12-25", 8},
                      InitialScan{"FiftyIsTheLastCentury", "12/25/50", "1950-12-25", 8},
                      InitialScan{"ThirtiethOfFebruary", "2/30/24", "", 7},
                      InitialScan{"NoYearAtTheEndTakesTheCurrentYear", "12/25", "2026-12-25", 5},
                      InitialScan{"NoYearBeforeMoreText", "12/25 ", "", 5},
                      InitialScan{"MonthName", "Dec/25/2020", "2020-12-25", 11},
                      InitialScan{"StopsBehindTheDate", "1/2/03 and more", "2003-1-2", 6},
                      InitialScan{"Empty", "", "", 0},
                      InitialScan{"MonthThirteen", "13/1/24", "", 2},
                      InitialScan{"DayThirtyTwo", "1/32/24", "", 4},
                      InitialScan{"YearAfter3000", "1/2/3001", "", 8},
                      InitialScan{"ThreeDigitYearStays", "1/2/999", "999-1-2", 7},
                      InitialScan{"LeapDay2024", "2/29/24", "2024-2-29", 7},
                      InitialScan{"NoLeapDay2023", "2/29/23", "", 7},
                      InitialScan{"NoDigits", "abc", "", 0},
                      InitialScan{"MissingDay", "12/", "", 3},
                      InitialScan{"HugeNumbersSaturate", "99999999999999999999/1/1", "", 20}),
    [](const ::testing::TestParamInfo<InitialScan>& info) { return std::string(info.param.name); });
