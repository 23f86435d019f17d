#include "platform/wintypes/timestamps.h"

#include "platform/wintypes/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeStamps, CurrentTimeFollowsTheInstalledClock)
{
    wintypes::CScopedManualClock clock;
    EXPECT_EQ(GetCurrentTimeUTC(), wintypes::CManualClock::kStartUtcTicks);
    clock.Advance(1500);
    EXPECT_EQ(GetCurrentTimeUTC(), wintypes::CManualClock::kStartUtcTicks + 15000000u);
    // The wall clock set back by the user is what the time stamp shows.
    clock.SetUtcTicks(116444736000000000ull);
    EXPECT_EQ(GetCurrentTimeUTC(), 116444736000000000ull);
}

TEST(TimeStamps, SystemClockIsNearTheSystemTime)
{
    // 1 January 2020 and 1 January 2200 as UTC time stamps.
    EXPECT_GT(GetCurrentTimeUTC(), 132223104000000000ull);
    EXPECT_LT(GetCurrentTimeUTC(), 189025920000000000ull);
}

TEST(TimeStamps, SecondsKeepTheFraction)
{
    EXPECT_DOUBLE_EQ(TimeUTC2Seconds(0), 0.0);
    EXPECT_DOUBLE_EQ(TimeUTC2Seconds(10000000), 1.0);
    EXPECT_DOUBLE_EQ(TimeUTC2Seconds(15000000), 1.5);
    // 1 January 1970 is 11644473600 seconds after 1601.
    EXPECT_DOUBLE_EQ(TimeUTC2Seconds(116444736000000000ull), 11644473600.0);
}

}  // namespace
