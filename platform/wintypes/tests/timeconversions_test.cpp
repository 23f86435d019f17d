/*
 * Tests the conversions between 100 ns ticks since 1601, microseconds since 1970, CTime and local
 * OLE dates. Fixed instants pin down the epochs, zone offsets and error results, and random
 * instants from fixed seeds are sent there and back to bound the loss. Results that pass through
 * local time depend on the process time zone, so those tests install a CScopedTimeZone before
 * converting. Tests of the current time likewise install a manual clock first.
 */
#include "platform/wintypes/timestamps.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

using timetest::CAssertions;
using timetest::CScopedTimeZone;
using timetest::UtcSeconds;
using timetest::UtcTicks;

namespace {

// The last tick of 31 December 9999 UTC.
const ULONGLONG kLastTick = UtcTicks(9999, 12, 31, 23, 59, 59) + 9999999;

// Turns a raised CAtlException into its HRESULT, and a normal return into S_OK, so both can be
// compared with EXPECT_EQ. Exceptions of other types pass through and fail the test.
HRESULT Raised(const std::function<void()>& call)
{
    try {
        call();
        return S_OK;
    } catch (const CAtlException& e) {
        return e;
    }
}

// Whether the local wall time of the instant is one that occurs at two
// instants (the repeated hour at the end of daylight saving, or a zone
// moving its clocks back): such times cannot come back from local time.
bool IsRepeatedLocalTime(LONGLONG seconds)
{
    // Breaks the instant down to local parts and lets mktime build it again. With tm_isdst at -1
    // mktime has to pick one of the two instants itself, so a repeated time shows up when it picks
    // the other one. An instant that can't be broken down counts as repeated too, and the caller
    // skips it.
    struct tm parts;
    time_t t = static_cast<time_t>(seconds);
    if (!localtime_r(&t, &parts))
        return true;
    parts.tm_isdst = -1;
    return mktime(&parts) != t;
}

}  // namespace

TEST(TimeStampEpochs, The1601And1970EpochsMapOntoEachOther)
{
    // The distance between the epochs is 11644473600 seconds, at 10000000 ticks a second.
    EXPECT_EQ(TimeUTC2TimeUnix(116444736000000000ull), 0u);
    EXPECT_EQ(TimeUnix2TimeUTC(0), 116444736000000000ull);
    EXPECT_EQ(kUtcTicksAt1970, UtcTicks(1970, 1, 1));
    EXPECT_EQ(TimeUTC2TimeUnix(UtcTicks(2024, 3, 5, 10)), static_cast<ULONGLONG>(UtcSeconds(2024, 3, 5, 10)) * 1000000);
}

TEST(TimeStampEpochs, MicrosecondsAndTicksComeBackExactly)
{
    std::mt19937_64 random(1601);
    std::uniform_int_distribution<ULONGLONG> anyTick(0, kLastTick);
    std::uniform_int_distribution<ULONGLONG> anyMicrosecond(0, TimeUTC2TimeUnix(kLastTick));
    for (int i = 0; i < 100000; ++i) {
        // A microsecond is ten ticks, so the last digit is cleared first; otherwise the way back
        // could not give the same number.
        ULONGLONG ticks = anyTick(random) / 10 * 10;
        ASSERT_EQ(TimeUnix2TimeUTC(TimeUTC2TimeUnix(ticks)), ticks);
        ULONGLONG micro = anyMicrosecond(random);
        ASSERT_EQ(TimeUTC2TimeUnix(TimeUnix2TimeUTC(micro)), micro);
        // Below the microsecond the tick count is cut, never rounded.
        ASSERT_EQ(TimeUTC2TimeUnix(ticks + 9), TimeUTC2TimeUnix(ticks));
    }
    // Before 1970 the unsigned count wraps, and still comes back.
    ASSERT_EQ(TimeUnix2TimeUTC(TimeUTC2TimeUnix(120)), 120u);
}

TEST(TimeStampEpochs, MillisecondsAndSecondsCountFrom1601)
{
    // The extra 12345678 ticks are 1.2345678 s. In milliseconds that is 1234, and the remaining
    // 5678 ticks are lost on the way back, while the conversion to seconds keeps them in the
    // fraction.
    ULONGLONG ticks = UtcTicks(2024, 3, 5) + 12345678;
    EXPECT_EQ(TimeUTC2MilliSeconds(ticks), static_cast<LONGLONG>(ticks / 10000));
    EXPECT_EQ(MilliSeconds2TimeUTC(TimeUTC2MilliSeconds(ticks)), ticks / 10000 * 10000);
    EXPECT_DOUBLE_EQ(TimeUTC2Seconds(ticks), static_cast<double>(UtcSeconds(2024, 3, 5) + 11644473600) + 1.2345678);
    EXPECT_EQ(TimeUTC2Seconds(kUtcTicksAt1970), 11644473600.0);
}

TEST(TimeStampNow, TheWallClockOfTheInjectedClock)
{
    wintypes::CScopedManualClock clock;
    ULONGLONG ticks = UtcTicks(2024, 7, 1, 12, 0, 0) + 1234567;
    clock.SetUtcTicks(ticks);
    EXPECT_EQ(GetCurrentTimeUTC(), ticks);
    EXPECT_EQ(GetCurrentTimeUnix(), TimeUTC2TimeUnix(ticks));
    // CTime holds whole seconds, so the 1234567 ticks (about 0.12 s) are dropped.
    EXPECT_EQ(NowTime().GetTime(), UtcSeconds(2024, 7, 1, 12));
    CScopedTimeZone zone("America/New_York");
    // Noon UTC in July is 08:00 in New York, four hours behind under daylight saving.
    COleDateTime now = NowTimeODT();
    EXPECT_EQ(now.GetHour(), 8);
    EXPECT_EQ(now.GetDay(), 1);
    EXPECT_EQ(now.GetSecond(), 0);
}

struct ZoneCase {
    // Used as the test name suffix, where GoogleTest doesn't accept the slash of a zone name.
    const char* name;
    const char* zone;
};

class TimeStampOle : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TimeStampOle, LocalTimeOfKnownInstants)
{
    CScopedTimeZone zone(GetParam().zone);
    bool berlin = std::string(GetParam().zone) == "Europe/Berlin";
    COleDateTime summer = TimeUTC2ODT(UtcTicks(2024, 7, 1, 12));
    ASSERT_EQ(summer.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(summer.GetHour(), berlin ? 14 : 8);
    // OLE day 45474 is 1 July 2024, and the fraction is the local hour over 24, not the UTC hour.
    EXPECT_DOUBLE_EQ(summer.m_dt, 45474.0 + (berlin ? 14 : 8) / 24.0);
    COleDateTime winter = TimeUTC2ODT(UtcTicks(2024, 1, 15, 12));
    EXPECT_EQ(winter.GetHour(), berlin ? 13 : 7);
    EXPECT_EQ(ODT2TimeUTC(summer), UtcTicks(2024, 7, 1, 12));
    EXPECT_EQ(ODT2TimeUTC(winter), UtcTicks(2024, 1, 15, 12));
    // Half a second survives both ways.
    COleDateTime half = TimeUTC2ODT(UtcTicks(2024, 7, 1, 12) + 5000000);
    // Ten ticks are one microsecond. Doubles near 45474 are about 6.3 ticks apart, so an exact
    // match can't be expected.
    EXPECT_NEAR(static_cast<double>(ODT2TimeUTC(half)), static_cast<double>(UtcTicks(2024, 7, 1, 12) + 5000000), 10);
}

// Sends random instants of [from, to) through local OLE values and back and
// back, allowing for what a double can hold when allowResolution is set.
void CheckRoundTrips(int fromYear, int toYear, bool allowResolution)
{
    std::mt19937_64 random(1899 + fromYear);
    // Starts on 2 January so that New York, behind UTC, is already in fromYear by local time.
    std::uniform_int_distribution<LONGLONG> anySecond(UtcSeconds(fromYear, 1, 2), UtcSeconds(toYear, 1, 1));
    std::uniform_int_distribution<LONGLONG> anyTick(0, 9999999);
    int repeated = 0;
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        LONGLONG seconds = anySecond(random);
        if (IsRepeatedLocalTime(seconds)) {
            ++repeated;
            continue;
        }
        // Time stamps of a whole number of microseconds.
        ULONGLONG ticks = static_cast<ULONGLONG>(seconds + 11644473600) * 10000000 + anyTick(random) / 10 * 10;
        COleDateTime value = TimeUTC2ODT(ticks);
        ASSERT_EQ(value.GetStatus(), COleDateTime::valid) << "ticks " << ticks;
        ULONGLONG back = ODT2TimeUTC(value);
        // The unsigned subtraction wraps when back is the smaller one, and the cast turns that
        // into a small negative difference.
        LONGLONG difference = static_cast<LONGLONG>(back - ticks);
        // Half the spacing of doubles near the value, in ticks.
        double resolution = std::nextafter(std::fabs(value.m_dt), 1e300) - std::fabs(value.m_dt);
        // The spacing is in days, and 86400e7 is the number of ticks in a day. Near 45474 this
        // allows 3 + 6 = 9 ticks; in the year 9999, where doubles are about 402 ticks apart, it
        // allows 201 + 6 = 207.
        LONGLONG allowed = allowResolution ? static_cast<LONGLONG>(resolution * 86400e7 / 2) + 6 : 10;
        ASSERT_LE(std::llabs(difference), allowed) << "ticks " << ticks;
    }
    // Guards against a test that skips nearly everything. The limit is 200 of 100000, while one
    // hour a year would give about 11.
    EXPECT_LT(repeated, count / 500);   // an hour a year and little else
}

TEST_P(TimeStampOle, RoundTripsWithinAMicrosecondOutsideRepeatedHours)
{
    CScopedTimeZone zone(GetParam().zone);
    // Up to 2258 a double holds an OLE date to better than a microsecond.
    CheckRoundTrips(1601, 2250, false);
}

TEST_P(TimeStampOle, RoundTripsWithinTheResolutionOfTheValueOverAllOleDates)
{
    CScopedTimeZone zone(GetParam().zone);
    CheckRoundTrips(1601, 9999, true);
}

TEST_P(TimeStampOle, TheRepeatedHourAtTheEndOfDaylightSaving)
{
    CScopedTimeZone zone(GetParam().zone);
    bool berlin = std::string(GetParam().zone) == "Europe/Berlin";
    // 02:30 (Berlin) or 01:30 (New York) local happens twice on these days.
    ULONGLONG first = berlin ? UtcTicks(2024, 10, 27, 0, 30) : UtcTicks(2024, 11, 3, 5, 30);
    // One hour later in UTC, after the clocks have gone back, so the wall clock shows the same
    // time again.
    ULONGLONG second = first + 3600ull * 10000000;
    COleDateTime a = TimeUTC2ODT(first);
    COleDateTime b = TimeUTC2ODT(second);
    EXPECT_EQ(a.m_dt, b.m_dt);   // the same wall clock
    ULONGLONG back = ODT2TimeUTC(a);
    // The local value no longer tells which of the two instants it came from, so either answer is
    // accepted.
    EXPECT_TRUE(back == first || back == second);
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeStampOle,
                         ::testing::Values(ZoneCase{"Berlin", "Europe/Berlin"},
                                           ZoneCase{"NewYork", "America/New_York"}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST(TimeStampOle, ValuesNoOleDateHolds)
{
    CScopedTimeZone zone("UTC");
    COleDateTime first = TimeUTC2ODT(0);
    EXPECT_EQ(first.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(first.GetYear(), 1601);
    EXPECT_EQ(TimeUTC2ODT(UtcTicks(10000, 1, 1, 0, 0, 1)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(TimeUTC2ODT(~0ull).GetStatus(), COleDateTime::invalid);
    // 45000.0 is a readable date, so the result 0 below comes from the status alone.
    COleDateTime invalid(45000.0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(ODT2TimeUTC(invalid), 0u);
    EXPECT_EQ(ODT2TimeUTC(COleDateTime(-200000.0)), 0u);   // 1352, before 1601
    EXPECT_EQ(ODT2TimeUTC(COleDateTime(1e9)), 0u);
}

TEST(TimeStampCTime, OleValuesOfACTime)
{
    CScopedTimeZone zone("Europe/Berlin");
    CTime t(UtcSeconds(2024, 3, 5, 17, 0, 0));
    COleDateTime v = Time2OleDateTime(t);
    EXPECT_EQ(v.GetStatus(), COleDateTime::valid);
    // 17:00 UTC is 18:00 in Berlin in winter, three quarters of day 45356.
    EXPECT_DOUBLE_EQ(v.m_dt, 45356.75);
    EXPECT_EQ(TimeToOle(t).m_dt, v.m_dt);
    // Both functions return an invalid date for a negative time, but TimeToOle also asserts. The
    // list is checked between the two calls to show that the first one adds nothing.
    CAssertions assertions;
    EXPECT_EQ(Time2OleDateTime(CTime(-1)).GetStatus(), COleDateTime::invalid);
    EXPECT_TRUE(assertions.Expressions().empty());
    EXPECT_EQ(TimeToOle(CTime(-1)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string>{"bTimeOk"});
}

TEST(TimeStampCTime, OleDateTime2TimeTakesOnlyYears1971To2999)
{
    CScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(OleDateTime2Time(COleDateTime(1970, 6, 1, 12, 0, 0)).GetTime(), 0);
    EXPECT_EQ(OleDateTime2Time(COleDateTime(3000, 1, 1, 0, 0, 0)).GetTime(), 0);
    // Local midnight in Berlin is 23:00 UTC of the day before, so the first accepted year starts
    // at an instant still in 1970 by UTC.
    EXPECT_EQ(OleDateTime2Time(COleDateTime(1971, 1, 1, 0, 0, 0)).GetTime(), UtcSeconds(1970, 12, 31, 23));
    EXPECT_EQ(OleDateTime2Time(COleDateTime(45356.75)).GetTime(), UtcSeconds(2024, 3, 5, 17));
    COleDateTime invalid(45356.75);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(OleDateTime2Time(invalid).GetTime(), 0);
}

TEST(TimeStampCTime, OleToTimeFrom1900AndWhereTheSystemCannotFollow)
{
    CScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(OleToTime(COleDateTime(45356.75)).GetTime(), UtcSeconds(2024, 3, 5, 17));
    // A date before 1900 gives time 0 quietly. From 1900 on, a date that CTime can't represent
    // raises E_INVALIDARG instead, as 1950 does below.
    EXPECT_EQ(OleToTime(COleDateTime(1899, 12, 31, 12, 0, 0)).GetTime(), 0);
    EXPECT_EQ(Raised([] { OleToTime(COleDateTime(1950, 1, 1, 0, 0, 0)); }), E_INVALIDARG);
    EXPECT_EQ(Raised([] { OleToTime(COleDateTime(3001, 1, 2, 0, 0, 0)); }), E_INVALIDARG);
    CAssertions assertions;
    COleDateTime invalid(45356.75);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(OleToTime(invalid).GetTime(), 0);
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string>{"bTimeOk"});
}

TEST(TimeStampCTime, ExtractingDatesAndTimesOfDay)
{
    CScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(ExtractDate(COleDateTime(45356.75)).m_dt, 45356.0);
    // In an OLE date the fraction counts forward even on negative days, so -1.25 is 06:00 on day
    // -1. The fraction has to be cut towards zero; rounding down would give -2, the day before.
    EXPECT_EQ(ExtractDate(COleDateTime(-1.25)).m_dt, -1.0);
    COleDateTime invalid(45356.75);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(ExtractDate(invalid).GetStatus(), COleDateTime::invalid);

    // The day the clocks go forward: local midnight is still standard time.
    CTime evening(UtcSeconds(2024, 3, 31, 20, 15, 42));
    EXPECT_EQ(ExtractDate(evening).GetTime(), UtcSeconds(2024, 3, 30, 23));
    EXPECT_EQ(ExtractDate(CTime(-5)).GetTime(), 0);
    // Midnight of New Year 1970 in Berlin lies before the epoch.
    EXPECT_EQ(Raised([] { ExtractDate(CTime(1800)); }), E_INVALIDARG);

    CTime tod = ExtractTOD(evening);   // 22:15 local
    // The time of day is carried on a fixed date, 13 July 1994, and the 42 seconds are dropped.
    EXPECT_EQ(tod.GetYear(), 1994);
    EXPECT_EQ(tod.GetMonth(), 7);
    EXPECT_EQ(tod.GetDay(), 13);
    EXPECT_EQ(tod.GetHour(), 22);
    EXPECT_EQ(tod.GetMinute(), 15);
    EXPECT_EQ(tod.GetSecond(), 0);
    // Unlike ExtractDate, which gives 0 for a negative time, this raises.
    EXPECT_EQ(Raised([] { ExtractTOD(CTime(-5)); }), E_FAIL);

    EXPECT_TRUE(IsTimeValid(evening));
    EXPECT_FALSE(IsTimeValid(CTime(-5)));
    EXPECT_FALSE(IsTimeValid(CTime(CTime::kMaxTime + 1)));
}

TEST(TimeStampSpan, ResetGivesZeroAndSpansNeverRunBackwards)
{
    // Read before the reset, and again after the span is taken, so the two readings enclose the
    // measured stretch and give its upper limit in microseconds.
    double before = GetTimePrecision();
    EXPECT_EQ(GetSpan(true), 0);
    // Volatile, so the compiler can't remove the loop that lets time pass.
    volatile double sink = 0;
    for (int i = 0; i < 200000; ++i)
        sink = sink + i;
    int span = GetSpan(false);
    double after = GetTimePrecision();
    EXPECT_GE(span, 0);
    EXPECT_LE(span, static_cast<int>((after - before) * 1e6) + 1);
    EXPECT_GE(after, before);
    EXPECT_EQ(GetSpan(true), 0);
}
