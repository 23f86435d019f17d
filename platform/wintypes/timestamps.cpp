/*
 * Converts between tick counts, Unix microseconds, CTime and COleDateTime, and measures intervals.
 * Conversions between counts are plain integer arithmetic. Those to and from the date types pass
 * through broken-down local time, using the helpers of qbxtime, and report failure as an invalid
 * COleDateTime, a zero CTime or a 0 stamp. GetSpan alone keeps state between calls, under a mutex.
 */
#include "platform/wintypes/timestamps.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/timeconvert_p.h"

#include <chrono>
#include <mutex>

using namespace qbxtime;

ULONGLONG GetCurrentTimeUTC()
{
    return wintypes::GetClock().NowUtcTicks();
}

ULONGLONG GetCurrentTimeUnix()
{
    return TimeUTC2TimeUnix(GetCurrentTimeUTC());
}

CTime NowTime()
{
    return CTime::GetCurrentTime();
}

COleDateTime NowTimeODT()
{
    return COleDateTime::GetCurrentTime();
}

ULONGLONG TimeUTC2TimeUnix(ULONGLONG t)
{
    // The digit below the microsecond is dropped. A stamp before 1970 wraps round to a huge value,
    // which TimeUnix2TimeUTC wraps back again.
    return t / 10 - kUnixMicrosecondsBefore1970;
}

ULONGLONG TimeUnix2TimeUTC(ULONGLONG u)
{
    return (u + kUnixMicrosecondsBefore1970) * 10;
}

LONGLONG TimeUTC2MilliSeconds(ULONGLONG t)
{
    return static_cast<LONGLONG>(t / 10000);
}

ULONGLONG MilliSeconds2TimeUTC(LONGLONG ms)
{
    return static_cast<ULONGLONG>(ms) * 10000;
}

double TimeUTC2Seconds(ULONGLONG t)
{
    return static_cast<double>(t) / static_cast<double>(kTicksPerSecond);
}

namespace {

COleDateTime InvalidOle()
{
    COleDateTime value;
    value.SetStatus(COleDateTime::invalid);
    return value;
}

COleDateTime OleFromParts(const struct tm& parts, double fraction)
{
    double value = 0;
    if (!PartsToOle(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                    parts.tm_sec + fraction, value))
        return InvalidOle();
    return COleDateTime(value);
}

}  // namespace

COleDateTime TimeUTC2ODT(ULONGLONG t)
{
    // Whole seconds and remainder are split while still integers: present-day tick counts exceed
    // 2^53, so a double could not hold them exactly.
    LONGLONG seconds = static_cast<LONGLONG>(t / kTicksPerSecond) - kEpochSeconds;
    double fraction = static_cast<double>(t % kTicksPerSecond) / kTicksPerSecond;
    struct tm parts;
    if (!BreakDownLocal(seconds, parts))
        return InvalidOle();
    return OleFromParts(parts, fraction);
}

ULONGLONG ODT2TimeUTC(const COleDateTime& value)
{
    OleParts parts;
    if (value.GetStatus() != COleDateTime::valid || !OleToParts(value.m_dt, false, parts))
        return 0;
    LONGLONG seconds = 0;
    if (!LocalToSeconds(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, -1, seconds))
        return 0;
    seconds += kEpochSeconds;
    // A negative count would turn into a huge stamp in the unsigned cast below.
    if (seconds < 0)
        return 0;
    return static_cast<ULONGLONG>(seconds) * kTicksPerSecond + static_cast<ULONGLONG>(parts.ticks);
}

COleDateTime Time2OleDateTime(const CTime& time)
{
    struct tm parts;
    if (!time.GetLocalTm(&parts))
        return InvalidOle();
    return OleFromParts(parts, 0);
}

COleDateTime TimeToOle(const CTime& time)
{
    COleDateTime value = Time2OleDateTime(time);
    if (value.GetStatus() != COleDateTime::valid)
        _brassert_("bTimeOk", __FILE__, __LINE__);
    return value;
}

CTime OleDateTime2Time(const COleDateTime& value)
{
    SYSTEMTIME st;
    // The year bounds keep the constructor from raising near its lower limit: midnight on 1
    // January 1970 east of Greenwich lies before second 0.
    if (!value.GetAsSystemTime(st) || st.wYear < 1971 || st.wYear > 2999 || st.wMonth < 1 || st.wMonth > 12 ||
        st.wDay < 1 || st.wDay > 31)
        return CTime();
    return CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

CTime OleToTime(const COleDateTime& value)
{
    SYSTEMTIME st;
    if (!value.GetAsSystemTime(st)) {
        _brassert_("bTimeOk", __FILE__, __LINE__);
        return CTime();
    }
    // The constructor raises E_FAIL for years before 1900, so these leave early. Years up to 1969
    // go on and end in its E_INVALIDARG.
    if (st.wYear < 1900)
        return CTime();
    return CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

bool IsTimeValid(const CTime& time)
{
    struct tm parts;
    return time.GetLocalTm(&parts) != nullptr;
}

COleDateTime ExtractDate(const COleDateTime& value)
{
    SYSTEMTIME st;
    // The value is read rounded to the second, so 23:59:59.7 yields the following day.
    if (!value.GetAsSystemTime(st))
        return InvalidOle();
    return static_cast<COleDateTime>(CDate(st.wYear, st.wMonth, st.wDay));
}

CTime ExtractDate(const CTime& time)
{
    struct tm parts;
    if (!time.GetLocalTm(&parts))
        return CTime();
    return CTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, 0, 0, 0);
}

CTime ExtractTOD(const CTime& time)
{
    // With one fixed date, results compare by clock time alone. GetHour gives -1 for a time that
    // cannot be broken down, and the constructor turns that into E_FAIL.
    return CTime(1994, 7, 13, time.GetHour(), time.GetMinute(), 0);
}

namespace {

double CounterSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::mutex g_spanMutex;
bool g_bSpanStarted = false;
double g_spanReading = 0;

}  // namespace

int GetSpan(bool reset)
{
    std::lock_guard lock(g_spanMutex);
    // Read under the lock, so that readings are stored in the order they were taken and no span
    // comes out negative.
    double now = CounterSeconds();
    if (!g_bSpanStarted) {
        g_bSpanStarted = true;
        g_spanReading = now;
    }
    if (reset) {
        g_spanReading = now;
        return 0;
    }
    double micro = (now - g_spanReading) * 1e6;
    g_spanReading = now;
    // An int holds about 35.8 minutes of microseconds. Longer spans are capped, since casting a
    // larger double to int is undefined.
    return micro >= 2147483647.0 ? 2147483647 : static_cast<int>(micro);
}

double GetTimePrecision()
{
    return CounterSeconds();
}
