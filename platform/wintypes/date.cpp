/*
 * Implements a calendar date kept as separate year, month and day, with conversions, arithmetic,
 * week numbers and formatting. Weekdays and week numbers go through a scalar, a running day count
 * in which 1 January of year 1 is 1, and ymd2scalar and scalar2ymd convert to and from it. Adding
 * days and stepping work on the parts directly, with dpm giving the month lengths. Conversions
 * from the time types map a zero time to the null date.
 */
#include "platform/wintypes/date.h"

#include "platform/wintypes/userlocale.h"
#include "platform/logbook/logbook.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
// February is chosen by the year at each lookup, never stored here.
const int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr size_t kMaxFormatLength = 31744;

void StepMonthForward(int& year, int& month)
{
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

void StepMonthBack(int& year, int& month)
{
    if (--month < 1) {
        month = 12;
        --year;
    }
}

// A number with at least `width` digits; a minus sign goes before them.
void AppendNumber(std::string& out, long value, int width)
{
    // The sign is not counted in the width: -5 with width 2 gives "-05".
    std::string digits = std::to_string(std::labs(value));
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

// --- construction from the time types

CDate::CDate(const CTime& time) noexcept
{
    struct tm parts;
    if (time.GetTime() != 0 && time.GetLocalTm(&parts))
        Set(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

CDate& CDate::operator=(const CTime& time) noexcept
{
    // Cleared first, so that a zero time or a failed conversion leaves the null date and not the
    // old value.
    Set(0, 0, 0);
    if (time.GetTime() == 0)
        return *this;
    struct tm parts;
    if (!time.GetLocalTm(&parts)) {
        _brassert_("ptm", __FILE__, __LINE__);
        return *this;
    }
    Set(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return *this;
}

namespace {

bool WithinHalfSecondOfZero(double value)
{
    // The value is in days, so 0.5 / 86400 is half a second; a value this close to zero stands for
    // the null date.
    return value > -0.5 / 86400 && value < 0.5 / 86400;
}

}  // namespace

CDate::CDate(const COleDateTime& value) noexcept
{
    if (value.GetStatus() != COleDateTime::valid || WithinHalfSecondOfZero(value.m_dt))
        return;
    Set(value.GetYear(), value.GetMonth(), value.GetDay());
}

CDate& CDate::operator=(const COleDateTime& value) noexcept
{
    // An invalid value is stored as -1, -1, -1, which keeps it apart from the null date; the
    // constructor above stores nothing in either case.
    if (value.GetStatus() != COleDateTime::valid)
        Set(-1, -1, -1);
    else if (WithinHalfSecondOfZero(value.m_dt))
        Set(0, 0, 0);
    else
        Set(value.GetYear(), value.GetMonth(), value.GetDay());
    return *this;
}

// --- parts

DWORD CDate::AsDWORD() const noexcept
{
    // Day is in the low byte, month in the next, year in the upper 16 bits: 15 March 2024 gives
    // 0x07E8030F. The casts to BYTE and WORD stop a negative part from spreading its sign bits
    // over the others.
    return static_cast<DWORD>(static_cast<BYTE>(Day)) | (static_cast<DWORD>(static_cast<BYTE>(Month)) << 8) |
           (static_cast<DWORD>(static_cast<WORD>(Year)) << 16);
}

void CDate::FromDWORD(DWORD value) noexcept
{
    Day = static_cast<signed char>(value & 0xFF);
    Month = static_cast<signed char>((value >> 8) & 0xFF);
    Year = static_cast<short>(value >> 16);
}

void CDate::FromScalar(long scalar) noexcept
{
    int y, m, d;
    scalar2ymd(scalar, y, m, d);
    Set(y, m, d);
}

void CDate::SetMonth(int m) noexcept
{
    if (m >= 1 && m <= 12)
        Month = static_cast<signed char>(m);
    else
        _brassert_("m >= 1 && m <= 12", __FILE__, __LINE__);
}

void CDate::SetDay(int d) noexcept
{
    // The limit comes from the year and month already stored, so those must be set before the day.
    if (d <= dpm(Year, Month) && d >= 1)
        Day = static_cast<signed char>(d);
    else
        _brassert_("d <= CDate::dpm (Year, Month) && d >= 1", __FILE__, __LINE__);
}

void CDate::SetToday() noexcept
{
    struct tm parts;
    if (CTime::GetCurrentTime().GetGmtTm(&parts))
        Set(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    else
        Set(0, 0, 0);
}

CDate Today() noexcept
{
    return CDate(CTime::GetCurrentTime());
}

// --- calendar

bool CDate::IsValid() const noexcept
{
    return !IsNull() && Month >= 1 && Month <= 12 && Day >= 1 && Day <= dpm(Year, Month);
}

bool CDate::IsLeap(int year) noexcept
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Returns 0 for a month outside 1 to 12, so that IsValid and SetDay accept no day in it.
int CDate::dpm(int year, int month) noexcept
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2)
        return IsLeap(year) ? 29 : 28;
    return kDaysPerMonth[month - 1];
}

// Counts the days of the years 1 to y, leap days included: y2d(4) is 1460 + 1 = 1461.
long CDate::y2d(int y) noexcept
{
    long years = y;
    return 365 * years + years / 4 - years / 100 + years / 400;
}

// Counts the days before month m as if February had 30: 0 for January, 31 for February, 61 for
// March. Callers take the surplus off again.
int CDate::m2d(int m) noexcept
{
    return (3057 * m - 3007) / 100;
}

long CDate::ymd2scalar(int y, int m, int d) noexcept
{
    long scalar = d + m2d(m);
    // Removes the surplus of the 30-day February. For 1 March 2024: 1 + 61 - 1 = 61, plus
    // y2d(2023) = 738885, gives 738946.
    if (m > 2)
        scalar -= IsLeap(y) ? 1 : 2;
    return scalar + y2d(y - 1);
}

void CDate::scalar2ymd(long scalar, int& y, int& m, int& d) noexcept
{
    // Estimates the year from the 146097 days in 400 years; the loop then raises it to the year
    // that holds the day. For 738946 the estimate is 2023 and the loop stops at 2024.
    long long year = static_cast<long long>(scalar) * 400 / 146097;
    y = static_cast<int>(year);
    while (y2d(y) < scalar)
        ++y;
    long n = scalar - y2d(y - 1);
    // Puts the day of the year back on the scale with a 30-day February. In 2024 day 61 becomes
    // 62, which gives month 3 and day 62 - 61 = 1; day 60 stays 60 and gives 29 February.
    if (n > 59) {
        n += 2;
        if (IsLeap(y))
            n -= n > 62 ? 1 : 2;
    }
    m = static_cast<int>((100 * n + 3007) / 3057);
    d = static_cast<int>(n - m2d(m));
}

int CDate::GetDayOfWeek() const noexcept
{
    long s = GetScalar();
    // The result runs from 1 for Sunday to 7 for Saturday: 738946 leaves remainder 5, so 1 March
    // 2024 gives 6, Friday. Adding 7 keeps the remainder from being negative.
    return static_cast<int>((s % 7 + 7) % 7) + 1;
}

int CDate::GetWeekNumber(int rule, int firstDay) const noexcept
{
    // The least number of days a week must have in the year to count as its first: 4 for rule 1, 7
    // for rule 2, otherwise 1. firstDay is on the scale of the scalar's remainder by 7, where 1 is
    // Monday.
    int e = rule == 1 ? 4 : (rule == 2 ? 7 : 1);
    long jan1 = y2d(Year - 1) + 1;
    // Days of 1 January's week before it, counted from the week's first day.
    long w = ((jan1 - firstDay) % 7 + 7) % 7;
    long s = GetScalar();
    long k = s - jan1;
    long t = ((s - firstDay) % 7 + 7) % 7;
    // The date lies in 1 January's week, and that week has too few days in this year, so it takes
    // the number of the previous year's last week. With rule 1 and Monday first, 1 January 2023
    // has w = 6 and gives 52.
    if (k < 7 - w && w > 7 - e)
        return CDate(Year - 1, 12, 31).GetWeekNumber(rule, firstDay);
    // The left side is the number of days left in the year. If enough of this week falls in the
    // next year, it is week 1 there: 30 December 2024 under rule 1 with Monday first has 1 < 7 - 4
    // - 0.
    if (364 + (IsLeap() ? 1 : 0) - k < 7 - e - t)
        return 1;
    long week = (w + k) / 7 + 1;
    // A short opening week belongs to the previous year, so the count starts one week later.
    if (w > 7 - e)
        --week;
    return static_cast<int>(week);
}

bool CDate::InRange(const CDate& from, const CDate& to) const noexcept
{
    // Both ends are included.
    return !IsNull() && from <= *this && *this <= to;
}

bool CDate::operator==(const CTime& time) const noexcept
{
    CDate other(time);
    return Year == other.Year && Month == other.Month && Day == other.Day;
}

// --- arithmetic

CDate& CDate::operator+=(int n) noexcept
{
    long long a = static_cast<long long>(Day) + n;
    int year = Year;
    int month = Month;
    // No month is shorter than 28 days, so a day from 1 to 28 needs no month lookup. 31 January
    // 2024 plus 30 gives 61, less 31 is 30 in February, less 29 is 1 March.
    if (a < 29) {
        while (a <= 0) {
            // Steps first, because the days to add are those of the month being entered: 1 March
            // 2024 minus 1 gives 0, then 29 February.
            StepMonthBack(year, month);
            a += dpm(year, month);
        }
    } else {
        while (a > dpm(year, month)) {
            a -= dpm(year, month);
            StepMonthForward(year, month);
        }
    }
    Set(year, month, static_cast<int>(a));
    return *this;
}

CDate CDate::operator+(int n) const noexcept
{
    CDate result = *this;
    result += n;
    return result;
}

CDate& CDate::operator++() noexcept
{
    int year = Year;
    int month = Month;
    if (Day > 27 && Day == dpm(year, month)) {
        StepMonthForward(year, month);
        Set(year, month, 1);
    } else {
        Day = static_cast<signed char>(Day + 1);
    }
    return *this;
}

CDate CDate::operator++(int) noexcept
{
    CDate old = *this;
    ++*this;
    return old;
}

CDate& CDate::operator--() noexcept
{
    if (Day == 1) {
        int year = Year;
        int month = Month;
        StepMonthBack(year, month);
        Set(year, month, dpm(year, month));
    } else {
        Day = static_cast<signed char>(Day - 1);
    }
    return *this;
}

CDate CDate::operator--(int) noexcept
{
    CDate old = *this;
    --*this;
    return old;
}

void CDate::AddMonth(int n) noexcept
{
    int m = Month + n;
    if (m > 12) {
        Year = static_cast<short>(Year + (m - 1) / 12);
        // Counting from m - 1 keeps December in its own year: 24 gives one year and month 12, 14
        // gives one year and month 2.
        m = (m - 1) % 12 + 1;
    }
    SetMonth(m);
}

// --- joining with a time of day and converting

CTime CDate::operator&(const CTime& time) const
{
    return CTime(Year, Month, Day, time.GetHour(), time.GetMinute(), 0);
}

CTime CDate::operator&(const CTimeSpan& span) const
{
    // Whole days in the span are dropped: 26 hours 30 minutes gives 02:30 on this date. Seconds
    // are set to 0.
    return CTime(Year, Month, Day, static_cast<int>(span.GetTotalHours() % 24),
                 static_cast<int>(span.GetTotalMinutes() % 60), 0);
}

CTime JoinDateAndTime(const CDate& date, const CTime& time)
{
    return date & time;
}

CDate::operator COleDateTime() const noexcept
{
    if (IsNull())
        return COleDateTime(0.0);
    COleDateTime value(Year, Month, Day, 0, 0, 0);
    // Reads the parts back and marks the value invalid if any differs, so a date that the
    // conversion changed is not passed on as a valid one.
    if (value.GetStatus() == COleDateTime::valid &&
        (value.GetYear() != Year || value.GetMonth() != Month || value.GetDay() != Day || value.GetHour() != 0 ||
         value.GetMinute() != 0 || value.GetSecond() != 0))
        value.SetStatus(COleDateTime::invalid);
    return value;
}

CDate::operator CTime() const
{
    if (IsNull())
        return CTime();
    return CTime(Year, Month, Day, 0, 0, 0);
}

// Returns the day of the month of the nth given weekday, 1 being Sunday. 5 and 9 ask for the last
// one, 10 for the last one whose week, Sunday to Saturday, ends within the month. The second
// Sunday of March 2024, which begins on a Friday (6), is 1 + 14 - 6 + 1 = 10.
int DayOfNthDOW(int year, int month, int nth, int dayOfWeek)
{
    if (year < 1900 || month < 1 || month > 12)
        AtlThrow(E_FAIL);
    int n = (nth == 9 || nth == 10) ? 5 : nth;
    int first = CTime(year, month, 1, 0, 0, 0).GetDayOfWeek();
    for (;;) {
        int day = dayOfWeek + 7 * n - first + 1;
        if (dayOfWeek >= first)
            day -= 7;
        int last = nth < 5 ? 0 : CDate::dpm(year, month);
        if (n == 5 && last < day) {
            n = 4;
            continue;
        }
        // day - dayOfWeek + 7 is the Saturday of that week. For Sunday 31 March 2024 it is 37,
        // past the month's end, so the loop goes back to the 24th.
        if (nth == 10 && last < day - dayOfWeek + 7) {
            --n;
            continue;
        }
        return day;
    }
}

// --- text

std::string CDate::Format(const char* pattern, Names names) const
{
    if (!IsValid()) {
        _brassert_("bValid", __FILE__, __LINE__);
        return {};
    }
    std::string out;
    if (!pattern)
        return out;
    int weekday = GetDayOfWeek() - 1;
    std::string dayName = kDayNames[weekday];
    std::string dayShort = dayName.substr(0, 3);
    std::string monthName = kMonthNames[Month - 1];
    std::string monthShort = monthName.substr(0, 3);
    if (names == Names::Locale) {
        const IUserLocale& locale = GetUserLocale();
        // Each name falls back on its own to the English one when the locale has none.
        dayName = locale.GetDayName(weekday + 1).value_or(dayName);
        dayShort = locale.GetDayAbbreviation(weekday + 1).value_or(dayShort);
        monthName = locale.GetMonthName(Month).value_or(monthName);
        monthShort = locale.GetMonthAbbreviation(Month).value_or(monthShort);
    }
    for (const char* p = pattern; *p && out.size() < kMaxFormatLength; ++p) {
        // A '%' at the very end has no letter after it and is copied as it is.
        if (*p != '%' || p[1] == 0) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case '%': out += '%'; break;
        case 'A': out += dayName; break;
        case 'a': out += dayShort; break;
        case 'B': out += monthName; break;
        case 'b': out += monthShort; break;
        case 'd': AppendNumber(out, Day, 2); break;
        case 'D': AppendNumber(out, Day, 1); break;
        case 'm': AppendNumber(out, Month, 2); break;
        case 'Y': AppendNumber(out, Year, 4); break;
        case 'y': AppendNumber(out, Year % 100, 2); break;
        case 'w': AppendNumber(out, weekday, 1); break;
        default:
            out += '%';
            out += *p;
            break;
        }
    }
    // The loop checks the length only before each item, so a last name or number can run past the
    // limit and is cut here.
    if (out.size() > kMaxFormatLength)
        out.resize(kMaxFormatLength);
    return out;
}
