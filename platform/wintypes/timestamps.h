// The system's time stamps and their conversions: UTC time stamps (100-ns
// ticks since 1 January 1601 UTC, a FILETIME's count), Unix time stamps
// (microseconds since 1 January 1970 UTC), milliseconds and seconds counted
// from 1601, and the local-time types `CTime` and `COleDateTime`. "Now" is
// the wall clock of wintypes::GetClock(), so tests set it; local time and
// daylight saving follow the system's time-zone rules (TZ). Any thread;
// only GetSpan keeps shared state.
#pragma once

#include "platform/wintypes/timetypes.h"

// Ticks between 1601 and 1970, and microseconds between them.
constexpr ULONGLONG kUtcTicksAt1970 = 116444736000000000ull;
constexpr ULONGLONG kUnixMicrosecondsBefore1970 = 11644473600000000ull;

// The wall clock as a UTC time stamp.
ULONGLONG GetCurrentTimeUTC();
// The wall clock as a Unix time stamp.
ULONGLONG GetCurrentTimeUnix();
// The wall clock as a CTime.
CTime NowTime();
// The current local time, to the second; invalid when it cannot be converted.
COleDateTime NowTimeODT();

// t / 10 - 11644473600000000, and (u + 11644473600000000) × 10; unsigned
// arithmetic, so a tick count that is a whole number of microseconds comes
// back unchanged.
ULONGLONG TimeUTC2TimeUnix(ULONGLONG t);
ULONGLONG TimeUnix2TimeUTC(ULONGLONG u);
// Milliseconds counted from 1601.
LONGLONG TimeUTC2MilliSeconds(ULONGLONG t);
ULONGLONG MilliSeconds2TimeUTC(LONGLONG ms);
// Seconds since 1601, with the fraction.
double TimeUTC2Seconds(ULONGLONG t);

// The local time of a UTC time stamp, the part below the second kept;
// invalid when it lies outside the dates an OLE value can hold.
COleDateTime TimeUTC2ODT(ULONGLONG t);
// The value taken as local time, as a UTC time stamp (daylight saving
// decided by the system; in the hour repeated at its end the system picks
// one of the two instants). An invalid value, or one before 1601, gives 0.
ULONGLONG ODT2TimeUTC(const COleDateTime& value);

// The local time of a CTime; invalid when it cannot be broken down or
// converted. TimeToOle also asserts "bTimeOk" then.
COleDateTime Time2OleDateTime(const CTime& time);
COleDateTime TimeToOle(const CTime& time);
// The same local instant as a CTime when the value lies in the years 1971
// to 2999; otherwise the zero CTime.
CTime OleDateTime2Time(const COleDateTime& value);
// Asserts "bTimeOk" when the value cannot be read; the same local instant
// as a CTime from 1900 on (raising CAtlException E_INVALIDARG where the
// system cannot represent it), else the zero CTime.
CTime OleToTime(const COleDateTime& value);
// Whether the CTime can be broken down into local time.
bool IsTimeValid(const CTime& time);

// Midnight of the value's date; invalid when it cannot be converted back.
COleDateTime ExtractDate(const COleDateTime& value);
// Local midnight of the time's local date; the zero CTime when the time
// cannot be broken down. Raises CAtlException like CTime's constructor.
CTime ExtractDate(const CTime& time);
// 13 July 1994 at the time's local hour and minute, seconds 0; raises
// CAtlException E_FAIL when the time cannot be broken down.
CTime ExtractTOD(const CTime& time);

// Interval timing on the system's monotonic high-resolution counter.
// GetSpan(true) stores the reading and returns 0; GetSpan(false) returns the
// microseconds since the stored reading (truncated to an int) and stores the
// new one. The first call ever stores a reading first.
int GetSpan(bool reset);
// The counter in seconds.
double GetTimePrecision();
