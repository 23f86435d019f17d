// `CDate`, the calendar date of the whole system (a day without a time of
// day in four bytes), with day arithmetic on the proleptic Gregorian day
// number in which 1 January of year 1 is day 1, and `CDaySpan`, a signed
// count of days. Setters that take parts do not check them: `IsValid` tells
// a real date. Values only; any thread (the only shared data are constant
// tables). The locale text forms live in WinDateTime.h.
#pragma once

#include "platform/wintypes/timetypes.h"

#include <string>

class CDate {
public:
    // The null date (all four bytes zero).
    CDate() noexcept = default;
    CDate(int year, int month, int day) noexcept { Set(year, month, day); }
    // The local date of the time; a zero time, or one that cannot be broken
    // down, gives the null date.
    CDate(const CTime& time) noexcept;
    // An invalid value, or one within half a second of zero, gives the null
    // date; parts that cannot be read become -1.
    CDate(const COleDateTime& value) noexcept;

    // As the constructors, except that a non-zero time that cannot be broken
    // down asserts "ptm", and that an invalid value stores 255/255/-1.
    CDate& operator=(const CTime& time) noexcept;
    CDate& operator=(const COleDateTime& value) noexcept;

    void Set(int year, int month, int day) noexcept
    {
        Year = static_cast<short>(year);
        Month = static_cast<signed char>(month);
        Day = static_cast<signed char>(day);
    }

    // Day + 256 × Month + 65536 × Year (the stored form).
    DWORD AsDWORD() const noexcept;
    void FromDWORD(DWORD value) noexcept;
    long GetScalar() const noexcept { return ymd2scalar(Year, Month, Day); }
    void FromScalar(long scalar) noexcept;

    int GetDay() const noexcept { return Day; }
    int GetMonth() const noexcept { return Month; }
    int GetYear() const noexcept { return Year; }
    void SetYear(int year) noexcept { Year = static_cast<short>(year); }
    // Asserts and keeps the date when the month is not 1 to 12.
    void SetMonth(int m) noexcept;
    // Asserts and keeps the date when the day is not within the month.
    void SetDay(int d) noexcept;
    // Today in UTC, from the wall clock.
    void SetToday() noexcept;

    bool IsNull() const noexcept { return AsDWORD() == 0; }
    bool operator!() const noexcept { return IsNull(); }
    bool IsValid() const noexcept;
    bool IsLeap() const noexcept { return IsLeap(Year); }
    static bool IsLeap(int year) noexcept;
    // Days of the month (1 to 12) of a year.
    static int dpm(int year, int month) noexcept;
    int GetDaysPerMonth() const noexcept { return dpm(Year, Month); }

    // Days of years 1 to y; days before month m in a year with a February
    // of 30 days; the day number of a date, and back.
    static long y2d(int y) noexcept;
    static int m2d(int m) noexcept;
    static long ymd2scalar(int y, int m, int d) noexcept;
    static void scalar2ymd(long scalar, int& y, int& m, int& d) noexcept;

    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const noexcept;
    // rule 1: the first week has at least four days; 2: the first full
    // week; otherwise the week of 1 January. firstDay 0 = Sunday.
    int GetWeekNumber(int rule, int firstDay) const noexcept;
    bool InRange(const CDate& from, const CDate& to) const noexcept;
    int IsHoliday() const noexcept { return 0; }
    std::string GetHolidayName() const { return {}; }

    bool operator==(const CDate& other) const noexcept { return AsDWORD() == other.AsDWORD(); }
    bool operator!=(const CDate& other) const noexcept { return !(*this == other); }
    // The local date of the time.
    bool operator==(const CTime& time) const noexcept;
    bool operator!=(const CTime& time) const noexcept { return !(*this == time); }
    // Ordering compares the stored forms as signed numbers.
    bool operator<(const CDate& other) const noexcept { return Signed() < other.Signed(); }
    bool operator<=(const CDate& other) const noexcept { return Signed() <= other.Signed(); }
    bool operator>(const CDate& other) const noexcept { return Signed() > other.Signed(); }
    bool operator>=(const CDate& other) const noexcept { return Signed() >= other.Signed(); }

    // Day arithmetic walks month by month.
    CDate operator+(int n) const noexcept;
    CDate operator-(int n) const noexcept { return *this + (-n); }
    CDate& operator+=(int n) noexcept;
    CDate& operator-=(int n) noexcept { return *this += -n; }
    // This minus other, in days.
    long operator-(const CDate& other) const noexcept { return GetScalar() - other.GetScalar(); }
    CDate& operator++() noexcept;
    CDate operator++(int) noexcept;
    CDate& operator--() noexcept;
    CDate operator--(int) noexcept;
    // Adds months, carrying whole years; the day stays as it is.
    void AddMonth(int n) noexcept;

    // This date at the local hour and minute of the time (seconds 0); raises
    // CAtlException as the conversion to CTime does.
    CTime operator&(const CTime& time) const;
    // This date at the span's hours modulo 24 and minutes modulo 60.
    CTime operator&(const CTimeSpan& span) const;

    // The null date gives 0 (valid); otherwise midnight, invalid when the
    // date cannot be converted exactly.
    operator COleDateTime() const noexcept;
    // The null date gives the zero time; otherwise local midnight. Raises
    // CAtlException E_FAIL before 1900 or for parts out of range,
    // E_INVALIDARG when the system cannot represent the time.
    operator CTime() const;
    // The short locale layout.
    explicit operator std::string() const;
    // The locale layout of a style (0 short, else long).
    std::string AsString(int style) const;
    // Which names %A, %a, %B and %b give.
    enum class Names {
        Locale,    // the user's locale's (UserLocale.h), English where it has none
        English,   // English whatever the locale
    };
    // %% %A %a %B %b %d %D %m %Y %y %w; an invalid date asserts "bValid" and
    // gives the empty text.
    std::string Format(const char* pattern, Names names = Names::Locale) const;

    // The first date in [from, to] in the text, read in the short locale
    // layout at a digit: its offset in bytes, or -1.
    static int FindDate(const char* text, CDate from, CDate to);
    static bool HasDateRange(const char* text, CDate from, CDate to);

    signed char Day = 0;
    signed char Month = 0;
    short Year = 0;

private:
    std::int32_t Signed() const noexcept { return static_cast<std::int32_t>(AsDWORD()); }
};

// Today's local date; the null date when the clock cannot be broken down.
CDate Today() noexcept;
// The date at the local hour and minute of the time.
CTime JoinDateAndTime(const CDate& date, const CTime& time);
// Day of the month of the nth (1-4; 5 or 9 the last; 10 the last whose
// Sunday-to-Saturday week lies inside the month) weekday (1 = Sunday).
// Raises CAtlException E_FAIL before 1900 or for a month out of range.
int DayOfNthDOW(int year, int month, int nth, int dayOfWeek);

class CDaySpan {
public:
    CDaySpan() noexcept = default;
    CDaySpan(long days) noexcept : m_nDays(static_cast<std::int32_t>(days)) {}
    CDaySpan& operator=(long days) noexcept { m_nDays = static_cast<std::int32_t>(days); return *this; }
    CDaySpan& operator++() noexcept { ++m_nDays; return *this; }
    CDaySpan operator++(int) noexcept { CDaySpan old = *this; ++m_nDays; return old; }
    CDaySpan& operator--() noexcept { --m_nDays; return *this; }
    CDaySpan operator--(int) noexcept { CDaySpan old = *this; --m_nDays; return old; }
    CDaySpan& operator+=(long days) noexcept { m_nDays += static_cast<std::int32_t>(days); return *this; }
    CDaySpan& operator-=(long days) noexcept { m_nDays -= static_cast<std::int32_t>(days); return *this; }
    long GetDays() const noexcept { return m_nDays; }
    operator long() const noexcept { return m_nDays; }

private:
    std::int32_t m_nDays = 0;
};
