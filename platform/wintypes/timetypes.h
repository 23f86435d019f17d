// The time types the date code and its callers share: `CTime` (seconds since
// 1970 UTC), `CTimeSpan` (seconds), `COleDateTime` (days since 30 December
// 1899 as a double, with a status) and `COleDateTimeSpan` (days as a double),
// with the semantics callers of the ATL types expect. Local time and daylight
// saving come from the system's time-zone rules (TZ). Building a `CTime` from
// parts raises `CAtlException`; nothing else here raises. Values only: any
// thread.
#pragma once

#include "platform/wintypes/hresult.h"
#include "platform/wintypes/wintypes.h"

#include <ctime>
#include <exception>
#include <string>

// The error of the time conversions: an HRESULT (E_FAIL for a part out of
// range, E_INVALIDARG for a time the system cannot represent, E_OUTOFMEMORY).
// Callers catch this type; it is never turned into a CQBXException.
class CAtlException : public std::exception {
public:
    explicit CAtlException(HRESULT hr);
    operator HRESULT() const noexcept { return m_hr; }
    // The system's text of the code.
    const char* what() const noexcept override { return m_text.c_str(); }

    HRESULT m_hr;

private:
    std::string m_text;
};

[[noreturn]] void AtlThrow(HRESULT hr);

// A signed count of seconds.
class CTimeSpan {
public:
    CTimeSpan() noexcept = default;
    CTimeSpan(LONGLONG seconds) noexcept : m_timeSpan(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept;

    LONGLONG GetTimeSpan() const noexcept { return m_timeSpan; }
    LONGLONG GetDays() const noexcept { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
    LONG GetHours() const noexcept { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
    LONG GetMinutes() const noexcept { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
    LONG GetSeconds() const noexcept { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }

    CTimeSpan operator+(CTimeSpan other) const noexcept { return m_timeSpan + other.m_timeSpan; }
    CTimeSpan operator-(CTimeSpan other) const noexcept { return m_timeSpan - other.m_timeSpan; }
    CTimeSpan& operator+=(CTimeSpan other) noexcept { m_timeSpan += other.m_timeSpan; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) noexcept { m_timeSpan -= other.m_timeSpan; return *this; }
    friend auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;

private:
    LONGLONG m_timeSpan = 0;
};

// An instant as seconds since 1 January 1970 UTC; zero means no time. The
// instants the system represents run from 1 January 1970 00:00:00 to
// 31 December 3000 23:59:59 UTC; outside them a time cannot be broken down
// and the part getters give their failure values.
class CTime {
public:
    static constexpr LONGLONG kMaxTime = 32535215999;   // 3000-12-31 23:59:59 UTC

    CTime() noexcept = default;
    CTime(LONGLONG time) noexcept : m_time(time) {}
    // Local time; dst < 0 lets the system decide daylight saving, 0 standard
    // time, > 0 daylight time. Raises E_FAIL when the year is before 1900 or
    // a part lies outside month 1-12, day 1-31, hour 0-23, minute and second
    // 0-59; E_INVALIDARG when the instant lies outside the represented range.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    // The current wall clock (wintypes::GetClock), to the second.
    static CTime GetCurrentTime() noexcept;

    LONGLONG GetTime() const noexcept { return m_time; }
    // Breaks the time down; null when it lies outside the represented range.
    struct tm* GetLocalTm(struct tm* out) const noexcept;
    struct tm* GetGmtTm(struct tm* out) const noexcept;

    // Local parts; 0 (year, month, day, weekday) or -1 (hour, minute,
    // second) when the time cannot be broken down. Weekday 1 = Sunday.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;

    // strftime of the local time; empty when it cannot be broken down.
    std::string Format(const char* format) const;

    CTime operator+(CTimeSpan span) const noexcept { return m_time + span.GetTimeSpan(); }
    CTime operator-(CTimeSpan span) const noexcept { return m_time - span.GetTimeSpan(); }
    CTimeSpan operator-(CTime other) const noexcept { return m_time - other.m_time; }
    CTime& operator+=(CTimeSpan span) noexcept { m_time += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) noexcept { m_time -= span.GetTimeSpan(); return *this; }
    friend auto operator<=>(const CTime&, const CTime&) = default;

private:
    LONGLONG m_time = 0;
};

using DATE = double;

// A signed count of days as a double, with a status.
class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() noexcept = default;
    COleDateTimeSpan(double days) noexcept : m_span(days) {}
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept;

    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }
    double GetTotalDays() const noexcept { return m_span; }
    double GetTotalHours() const noexcept { return m_span * 24; }
    double GetTotalMinutes() const noexcept { return m_span * 24 * 60; }
    double GetTotalSeconds() const noexcept { return m_span * 24 * 3600; }
    // The whole days, and the parts of the rest (rounded to the second).
    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const noexcept;
    bool operator==(const COleDateTimeSpan& other) const noexcept { return m_span == other.m_span; }
    bool operator<(const COleDateTimeSpan& other) const noexcept { return m_span < other.m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;
};

// Days since 30 December 1899 at midnight; the fraction is the time of day.
// A negative value keeps a positive time fraction: -1.25 is 29 December 1899
// at 06:00. Dates from 1 January 100 to 31 December 9999 can be read.
class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() noexcept = default;
    COleDateTime(DATE value) noexcept : m_dt(value) {}
    // Invalid status when a part is out of range (year 100-9999, the day
    // within its month, hour 0-23, minute and second 0-59).
    COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;

    // The current local time, to the second.
    static COleDateTime GetCurrentTime() noexcept;

    // Sets the value from parts; returns 0 on success, 1 when invalid.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
    int SetDate(int year, int month, int day) noexcept { return SetDateTime(year, month, day, 0, 0, 0); }

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // The parts, rounded to the nearest second; false (parts left alone)
    // when the status is not valid or the value lies outside the readable
    // dates. The getters give -1 then. Weekday 1 = Sunday.
    bool GetAsSystemTime(SYSTEMTIME& out) const noexcept;
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;
    int GetDayOfYear() const noexcept;
    // strftime of the moment as it stands (no time zone), the C locale's
    // names; empty for a moment that is not valid.
    std::string Format(const char* format) const;

    // Arithmetic and comparisons on the time line (so that -1.25 lies
    // before -1.0); the result of arithmetic on an invalid value is invalid.
    COleDateTime operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTimeSpan operator-(const COleDateTime& other) const noexcept;
    bool operator==(const COleDateTime& other) const noexcept;
    bool operator<(const COleDateTime& other) const noexcept;
    bool operator>(const COleDateTime& other) const noexcept { return other < *this; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

// Two date-times are the same moment for the model: both null, or both
// valid and less than half a second apart (two invalid ones are not).
bool IsSameTime(const COleDateTime& a, const COleDateTime& b) noexcept;
