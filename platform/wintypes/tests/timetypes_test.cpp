/*
 * Tests CTime, CTimeSpan, COleDateTime and COleDateTimeSpan: building from parts, reading parts
 * back, arithmetic, and what bad input gives. CTime holds a UTC instant and applies the process
 * time zone when it is built from or read as parts, so those tests install a CScopedTimeZone
 * first. An OLE date holds its calendar value directly and reports failure through its status or a
 * -1, where the CTime constructor raises. Tables of cases drive the parameterised tests, and a
 * last test covers AtlThrow.
 */
#include "platform/wintypes/timetypes.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <string>

using timetest::CScopedTimeZone;
using timetest::UtcSeconds;

namespace {

// Gives the HRESULT the CTime constructor raises for these parts, or S_OK if it raises nothing, so
// that the table can list success and failure alike.
HRESULT RaisedBy(int year, int month, int day, int hour, int minute, int second)
{
    try {
        CTime t(year, month, day, hour, minute, second);
        (void)t;
        return S_OK;
    } catch (const CAtlException& e) {
        return e;
    }
}

}  // namespace

struct TimeParts {
    const char* name;
    int year, month, day, hour, minute, second;
    HRESULT expected;
};

class TimeFromParts : public ::testing::TestWithParam<TimeParts> {};

// Two errors are told apart. E_FAIL means a part is outside its own range, such as month 13 or a
// year before 1900. E_INVALIDARG means the parts are in range but the instant isn't representable:
// midnight of 1 January 1970 in Berlin is -3600 seconds.
TEST_P(TimeFromParts, RaisesForPartsOutOfRangeAndUnrepresentedTimes)
{
    CScopedTimeZone zone("Europe/Berlin");
    const TimeParts& p = GetParam();
    EXPECT_EQ(RaisedBy(p.year, p.month, p.day, p.hour, p.minute, p.second), p.expected);
}

// The day is checked against 1 to 31 and not against the month, so 31 February passes. The upper
// limit lies between the two late cases: 01:00 on 1 January 3001 in Berlin is midnight UTC, one
// second past CTime::kMaxTime.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeFromParts,
    ::testing::Values(TimeParts{"Year1899", 1899, 12, 31, 12, 0, 0, E_FAIL},
                      TimeParts{"MonthZero", 2024, 0, 1, 0, 0, 0, E_FAIL},
                      TimeParts{"Month13", 2024, 13, 1, 0, 0, 0, E_FAIL},
                      TimeParts{"DayZero", 2024, 1, 0, 0, 0, 0, E_FAIL},
                      TimeParts{"Day32", 2024, 1, 32, 0, 0, 0, E_FAIL},
                      TimeParts{"Hour24", 2024, 1, 1, 24, 0, 0, E_FAIL},
                      TimeParts{"Minute60", 2024, 1, 1, 0, 60, 0, E_FAIL},
                      TimeParts{"Second60", 2024, 1, 1, 0, 0, 60, E_FAIL},
                      TimeParts{"NegativeHour", 2024, 1, 1, -1, 0, 0, E_FAIL},
                      TimeParts{"Year1950", 1950, 6, 1, 12, 0, 0, E_INVALIDARG},
                      TimeParts{"MidnightOfNewYear1970BeforeTheEpochInUtc", 1970, 1, 1, 0, 0, 0, E_INVALIDARG},
                      TimeParts{"OneHourIntoTheEpoch", 1970, 1, 1, 1, 0, 0, S_OK},
                      TimeParts{"LastRepresentedDay", 3000, 12, 31, 12, 0, 0, S_OK},
                      TimeParts{"AfterTheLastRepresentedSecond", 3001, 1, 1, 1, 0, 0, E_INVALIDARG},
                      TimeParts{"ThirtyFirstOfFebruaryRollsOver", 2024, 2, 31, 0, 0, 0, S_OK}),
    [](const ::testing::TestParamInfo<TimeParts>& info) { return std::string(info.param.name); });

TEST(TimeLocal, DaylightSavingDecidedByTheSystem)
{
    CScopedTimeZone zone("Europe/Berlin");
    // Berlin is one hour ahead of UTC in January and two in July, so the same wall time gives
    // 11:00 and 10:00 UTC.
    EXPECT_EQ(CTime(2024, 1, 15, 12, 0, 0).GetTime(), UtcSeconds(2024, 1, 15, 11));
    EXPECT_EQ(CTime(2024, 7, 15, 12, 0, 0).GetTime(), UtcSeconds(2024, 7, 15, 10));
    // 02:30 on the morning the clocks go forward does not exist; it moves on.
    CTime skipped(2024, 3, 31, 2, 30, 0);
    EXPECT_EQ(skipped.GetHour(), 3);
    EXPECT_EQ(skipped.GetMinute(), 30);
    CTime forced(2024, 7, 15, 12, 0, 0, 0);   // standard time asked for
    // Noon is read with the winter offset of one hour although daylight saving is in force in
    // July, so the result is 11:00 UTC and not 10:00.
    EXPECT_EQ(forced.GetTime(), UtcSeconds(2024, 7, 15, 11));
}

TEST(TimeLocal, PartsInEachZone)
{
    // Built before a zone is set, because the instant doesn't depend on one. The same object then
    // reads as 00:30 on the 6th in Berlin and 18:30 on the 5th in New York.
    CTime t(UtcSeconds(2024, 3, 5, 23, 30, 15));
    {
        CScopedTimeZone zone("Europe/Berlin");
        EXPECT_EQ(t.GetYear(), 2024);
        EXPECT_EQ(t.GetMonth(), 3);
        EXPECT_EQ(t.GetDay(), 6);
        EXPECT_EQ(t.GetHour(), 0);
        EXPECT_EQ(t.GetMinute(), 30);
        EXPECT_EQ(t.GetSecond(), 15);
        // Days count from 1 for Sunday.
        EXPECT_EQ(t.GetDayOfWeek(), 4);   // Wednesday
        EXPECT_EQ(t.Format("%Y-%m-%d %H:%M"), "2024-03-06 00:30");
    }
    {
        CScopedTimeZone zone("America/New_York");
        EXPECT_EQ(t.GetDay(), 5);
        EXPECT_EQ(t.GetHour(), 18);
        // The UTC breakdown ignores the installed zone, so the hour is 23 again.
        struct tm utc;
        ASSERT_NE(t.GetGmtTm(&utc), nullptr);
        EXPECT_EQ(utc.tm_hour, 23);
    }
}

TEST(TimeLocal, TimesOutsideTheRangeCannotBeBrokenDown)
{
    CScopedTimeZone zone("Europe/Berlin");
    // The values one second below and one second above the range CTime can break down.
    for (LONGLONG outside : {LONGLONG(-1), CTime::kMaxTime + 1}) {
        CTime t(outside);
        struct tm parts;
        EXPECT_EQ(t.GetLocalTm(&parts), nullptr);
        EXPECT_EQ(t.GetYear(), 0);
        EXPECT_EQ(t.GetMonth(), 0);
        EXPECT_EQ(t.GetDay(), 0);
        // Hour, minute and second report failure as -1 because 0 is a real value for them. The
        // date parts can use 0, which no month or day has.
        EXPECT_EQ(t.GetHour(), -1);
        EXPECT_EQ(t.GetMinute(), -1);
        EXPECT_EQ(t.GetSecond(), -1);
        EXPECT_EQ(t.GetDayOfWeek(), 0);
        EXPECT_EQ(t.Format("%Y"), "");
    }
    EXPECT_EQ(CTime(CTime::kMaxTime).GetYear(), 3001);   // 00:59:59 on 1 January in Berlin
}

TEST(TimeLocal, CurrentTimeReadsTheWallClock)
{
    wintypes::CScopedManualClock clock;
    // One tick short of the next second, to show that the current time is cut and not rounded up.
    clock.SetUtcTicks(timetest::UtcTicks(2024, 3, 5, 10, 20, 30) + 9999999);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), UtcSeconds(2024, 3, 5, 10, 20, 30));
    CScopedTimeZone zone("Europe/Berlin");
    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    // Compared exactly: the OLE value is built from whole seconds, here 11:20:30 in Berlin,
    // without the fraction of the clock.
    EXPECT_EQ(now.m_dt, 45356.0 + (11 * 3600 + 20 * 60 + 30) / 86400.0);
}

TEST(TimeSpan, PartsAndArithmetic)
{
    CTimeSpan span(3, 4, 5, 6);
    // 3 days and 4 hours are 76 hours, and the whole span is 273906 seconds.
    EXPECT_EQ(span.GetTotalSeconds(), ((3 * 24 + 4) * 60 + 5) * 60 + 6);
    EXPECT_EQ(span.GetDays(), 3);
    EXPECT_EQ(span.GetHours(), 4);
    EXPECT_EQ(span.GetMinutes(), 5);
    EXPECT_EQ(span.GetSeconds(), 6);
    EXPECT_EQ(span.GetTotalHours(), 76);
    CTimeSpan negative(-90);
    // Division goes towards zero, so -90 seconds is -1 minute and -30 seconds, and both parts keep
    // the sign.
    EXPECT_EQ(negative.GetTotalMinutes(), -1);
    EXPECT_EQ(negative.GetSeconds(), -30);
    CTime t(1000);
    EXPECT_EQ((t + span).GetTime(), 1000 + span.GetTotalSeconds());
    EXPECT_EQ(((t + span) - t).GetTotalSeconds(), span.GetTotalSeconds());
    EXPECT_TRUE(CTime(5) < CTime(6));
    EXPECT_TRUE(CTimeSpan(-1) < CTimeSpan(0));
}

struct OleCase {
    const char* name;
    double value;
    int year, month, day, hour, minute, second, dayOfWeek;
    // Can differ from the value read: -0.5 and 0.5 both mean noon on day 0, and the parts build
    // 0.5.
    double built;   // the value the parts build
};

class OleDateParts : public ::testing::TestWithParam<OleCase> {};

TEST_P(OleDateParts, ReadsAndBuildsTheSameValue)
{
    const OleCase& c = GetParam();
    COleDateTime v(c.value);
    EXPECT_EQ(v.GetYear(), c.year);
    EXPECT_EQ(v.GetMonth(), c.month);
    EXPECT_EQ(v.GetDay(), c.day);
    EXPECT_EQ(v.GetHour(), c.hour);
    EXPECT_EQ(v.GetMinute(), c.minute);
    EXPECT_EQ(v.GetSecond(), c.second);
    EXPECT_EQ(v.GetDayOfWeek(), c.dayOfWeek);
    COleDateTime built(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(built.GetStatus(), COleDateTime::valid);
    // Half a second, as a fraction of a day. The parts hold whole seconds, so a value such as
    // 45356.99999999, under a millisecond before midnight, reads and builds as the next day.
    EXPECT_NEAR(built.m_dt, c.built, 0.5 / 86400);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OleDateParts,
    ::testing::Values(OleCase{"Epoch", 0.0, 1899, 12, 30, 0, 0, 0, 7, 0.0},
                      OleCase{"NegativeDayKeepsAPositiveTime", -1.25, 1899, 12, 29, 6, 0, 0, 6, -1.25},
                      OleCase{"NegativeValueOfTheEpochDay", -0.5, 1899, 12, 30, 12, 0, 0, 7, 0.5},
                      OleCase{"NoonOfNewYear1900", 2.5, 1900, 1, 1, 12, 0, 0, 2, 2.5},
                      OleCase{"FifthOfMarch2024At18", 45356.75, 2024, 3, 5, 18, 0, 0, 3, 45356.75},
                      OleCase{"RoundsUpToTheNextDay", 45356.99999999, 2024, 3, 6, 0, 0, 0, 4, 45357.0},
                      OleCase{"FirstReadableDay", -657434.0, 100, 1, 1, 0, 0, 0, 6, -657434.0},
                      OleCase{"LastReadableSecond", 2958465.0 + 86399.0 / 86400, 9999, 12, 31, 23, 59, 59, 6, 2958465.0 + 86399.0 / 86400}),
    [](const ::testing::TestParamInfo<OleCase>& info) { return std::string(info.param.name); });

TEST(OleDate, UnreadableAndInvalidValues)
{
    // The first two lie one day outside the readable range, which runs from 1 January 100 to 31
    // December 9999. The huge ones would not fit an integer day number.
    for (double outside : {-657435.0, 2958466.0, 1e300, -1e300}) {
        COleDateTime v(outside);
        EXPECT_EQ(v.GetStatus(), COleDateTime::valid);   // stored as given
        EXPECT_EQ(v.GetYear(), -1) << outside;
        EXPECT_EQ(v.GetHour(), -1) << outside;
        SYSTEMTIME st;
        EXPECT_FALSE(v.GetAsSystemTime(st));
    }
    COleDateTime invalid(45356.0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(invalid.GetDay(), -1);
    // A date that doesn't exist gives an invalid status here, where CTime lets 31 February roll
    // over. Each entry breaks one rule: the day of the month, the lowest year, the highest year,
    // the month and the hour.
    for (auto [y, m, d, h] : {std::tuple{2023, 2, 29, 0}, std::tuple{99, 12, 31, 0}, std::tuple{10000, 1, 1, 0},
                              std::tuple{2024, 13, 1, 0}, std::tuple{2024, 1, 1, 24}}) {
        COleDateTime v(y, m, d, h, 0, 0);
        EXPECT_EQ(v.GetStatus(), COleDateTime::invalid) << y << "-" << m << "-" << d << " " << h;
    }
}

TEST(OleDate, ArithmeticAndOrderRunOnTheTimeLine)
{
    COleDateTime morning(-1.25);   // 29 December 1899 06:00
    COleDateTime midnight(-1.0);   // 29 December 1899 00:00
    // As plain numbers -1.25 is less than -1.0, yet it is the later time, so comparing m_dt
    // directly would give the wrong order for negative days.
    EXPECT_TRUE(midnight < morning);
    EXPECT_TRUE(morning > midnight);
    EXPECT_NEAR((morning - midnight).GetTotalHours(), 6.0, 1e-9);
    // On the time line -1.25 stands at -1 + 0.25 = -0.75; adding a day gives 0.25.
    COleDateTime later = morning + COleDateTimeSpan(1.0);
    EXPECT_NEAR(later.m_dt, 0.25, 1e-12);   // 30 December 06:00
    COleDateTime back = later - COleDateTimeSpan(1, 6, 0, 0);
    EXPECT_NEAR(back.m_dt, -1.0, 1e-12);
    // 0.25 - 0.5 is -0.25 on the time line, which is day -1 plus 0.75 and is therefore stored as
    // -1.75.
    COleDateTime evening = COleDateTime(0.25) - COleDateTimeSpan(0.5);
    EXPECT_NEAR(evening.m_dt, -1.75, 1e-12);   // 29 December 18:00
    EXPECT_EQ(evening.GetHour(), 18);
    COleDateTime invalid(5.0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    // The numbers are equal, so the difference in status alone makes the comparison false.
    EXPECT_FALSE(invalid == COleDateTime(5.0));
    EXPECT_TRUE(COleDateTime(5.0) == COleDateTime(5.0));
}

TEST(OleDateSpan, PartsRoundToTheSecond)
{
    COleDateTimeSpan span(2, 3, 4, 5);
    EXPECT_EQ(span.GetDays(), 2);
    EXPECT_EQ(span.GetHours(), 3);
    EXPECT_EQ(span.GetMinutes(), 4);
    EXPECT_EQ(span.GetSeconds(), 5);
    EXPECT_NEAR(span.GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5, 1e-6);
    // Less than a millisecond short of a day. Rounding to the second comes before the split into
    // parts, so it carries into the day and doesn't show as 24 hours.
    COleDateTimeSpan almostADay(0.99999999);
    EXPECT_EQ(almostADay.GetDays(), 1);
    EXPECT_EQ(almostADay.GetHours(), 0);
    EXPECT_EQ((span - span).GetTotalDays(), 0.0);
    EXPECT_TRUE(COleDateTimeSpan(-1.0) < span);
}

TEST(AtlException, CarriesTheHresult)
{
    try {
        AtlThrow(E_OUTOFMEMORY);
    } catch (const CAtlException& e) {
        EXPECT_EQ(static_cast<HRESULT>(e), E_OUTOFMEMORY);
        EXPECT_NE(std::string(e.what()), "");
        // Leaves from inside the handler, so the failure below is reached only if AtlThrow returns
        // without raising.
        return;
    }
    ADD_FAILURE() << "nothing raised";
}
