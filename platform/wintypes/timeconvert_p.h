// Internal to the date code of wintypes: breaking instants down into local
// and UTC parts through the system's time-zone rules, and splitting OLE date
// values into parts and back. Not for other libraries. Any thread (the
// system's time-zone state is read, never written).
#pragma once

#include "platform/wintypes/wintypes.h"

#include <ctime>

namespace qbxtime {

// 100-ns ticks per second, and the seconds from 1601 to 1970.
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kEpochSeconds = 11644473600;

// Local or UTC parts of seconds since 1970, for any instant the C library
// can break down.
bool BreakDownLocal(LONGLONG seconds, struct tm& out) noexcept;
bool BreakDownUtc(LONGLONG seconds, struct tm& out) noexcept;
// Seconds since 1970 of a local time; dst as tm_isdst (-1: the system
// decides). False when the C library cannot represent it.
bool LocalToSeconds(int year, int month, int day, int hour, int minute, int second, int dst,
                    LONGLONG& out) noexcept;

// The parts of an OLE date value. `ticks` is the part of the second below
// the whole seconds, in 100-ns ticks (0 when rounded to the second).
struct OleParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0;   // 1 = Sunday
    int dayOfYear = 0;   // 1 = 1 January
    LONGLONG ticks = 0;
};

// Splits a value of a readable date (years 100 to 9999); roundToSecond
// rounds to the nearest second as the system's variant-time conversion does,
// otherwise the part below the second is kept in ticks, rounded to the
// microsecond.
bool OleToParts(double value, bool roundToSecond, OleParts& out) noexcept;
// The value of parts within the readable dates and their ranges (the day
// within its month); seconds may carry a fraction.
bool PartsToOle(int year, int month, int day, int hour, int minute, double seconds, double& out) noexcept;

// OLE date values on a straight time line (days since the epoch, negative
// before it) and back.
double OleToLinear(double value) noexcept;
double LinearToOle(double days) noexcept;

}  // namespace qbxtime
