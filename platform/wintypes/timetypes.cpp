/*
 * Implements the date and time types and the qbxtime helpers beneath them. CTime counts seconds
 * since 1970 and gets its local parts from the C library. COleDateTime holds a double of days
 * since 30 December 1899 and gets its parts from CDate's day numbers, without any time zone.
 * Before that epoch the fraction of such a double still counts forward through the day, so
 * arithmetic and ordering first go through OleToLinear, and sums return through LinearToOle.
 * Failures travel as a status, a null pointer or an out-of-range part; CTime's constructor from
 * parts raises an exception instead.
 */
#include "platform/wintypes/timetypes.h"

#include "platform/wintypes/clock.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/timeconvert_p.h"

#include <cmath>
#include <vector>

CAtlException::CAtlException(HRESULT hr) : m_hr(hr), m_text(GetSystemMessageText(hr)) {}

void AtlThrow(HRESULT hr)
{
    throw CAtlException(hr);
}

namespace qbxtime {
namespace {

// In the day numbering of CDate::ymd2scalar, so subtracting it turns a day number into the whole
// part of an OLE value.
constexpr long kOleEpochScalar = 693594;   // 30 December 1899
constexpr int kFirstOleYear = 100;
constexpr int kLastOleYear = 9999;

}  // namespace

bool BreakDownLocal(LONGLONG seconds, struct tm& out) noexcept
{
    time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

bool BreakDownUtc(LONGLONG seconds, struct tm& out) noexcept
{
    time_t t = static_cast<time_t>(seconds);
    return gmtime_r(&t, &out) != nullptr;
}

bool LocalToSeconds(int year, int month, int day, int hour, int minute, int second, int dst,
                    LONGLONG& out) noexcept
{
    // Far outside every calendar the program handles; keeps tm_year in range.
    if (year < -1000000 || year > 1000000)
        return false;
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    // mktime also normalises the parts: 31 April comes back as 1 May. Callers that want such dates
    // refused must check the day against its month themselves.
    time_t result = mktime(&parts);
    if (result == static_cast<time_t>(-1)) {
        // -1 is also one second before 1970: tell it from a failure by the
        // parts that mktime normalised.
        struct tm check {};
        if (!BreakDownLocal(-1, check) || check.tm_year != parts.tm_year || check.tm_mon != parts.tm_mon ||
            check.tm_mday != parts.tm_mday || check.tm_hour != parts.tm_hour ||
            check.tm_min != parts.tm_min || check.tm_sec != parts.tm_sec)
            return false;
    }
    out = static_cast<LONGLONG>(result);
    return true;
}

bool OleToParts(double value, bool roundToSecond, OleParts& out) noexcept
{
    // A coarse bound first so that the casts below stay defined.
    if (!std::isfinite(value) || value < -700000.0 || value > 3000000.0)
        return false;
    double days = std::trunc(value);
    // The size of the fraction is the time of day on both sides of the epoch. For -1.25 the day is
    // -1, 29 December 1899, and 0.25 × 86400 = 21600 seconds, which is 06:00, not 18:00 of the day
    // before.
    double secondOfDay = std::fabs(value - days) * 86400.0;
    LONGLONG scalar = kOleEpochScalar + static_cast<LONGLONG>(days);
    LONGLONG seconds;
    LONGLONG ticks = 0;
    if (roundToSecond) {
        seconds = std::llround(secondOfDay);
    } else {
        // A double holds a present-day value to about half a microsecond:
        // finer digits would be noise.
        LONGLONG micro = std::llround(secondOfDay * 1e6);
        seconds = micro / 1000000;
        // For 1234567 microseconds, seconds becomes 1 and ticks 2345670.
        ticks = micro % 1000000 * 10;
    }
    // Rounding can reach the end of the day: 86399.6 seconds become 86400, which is midnight of
    // the next day. Adding a day is right before the epoch too, because the time of day runs
    // forward there as well.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++scalar;
    }
    int y, m, d;
    CDate::scalar2ymd(static_cast<long>(scalar), y, m, d);
    // This is the exact limit; it comes after the carry, so a value rounded up into the year 10000
    // is refused as well.
    if (y < kFirstOleYear || y > kLastOleYear)
        return false;
    out.year = y;
    out.month = m;
    out.day = d;
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    out.ticks = ticks;
    // Day number 0 falls on a Sunday in this count. The epoch checks it: 693594 % 7 = 6, plus 1
    // gives 7, a Saturday.
    out.dayOfWeek = static_cast<int>(scalar % 7) + 1;
    out.dayOfYear = static_cast<int>(scalar - CDate::ymd2scalar(y, 1, 1)) + 1;
    return true;
}

bool PartsToOle(int year, int month, int day, int hour, int minute, double seconds, double& out) noexcept
{
    // The order matters: dpm is asked only once year and month are known to be in range. The test
    // on seconds is written as a negation so that NaN fails it too.
    if (year < kFirstOleYear || year > kLastOleYear || month < 1 || month > 12 || day < 1 ||
        day > CDate::dpm(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        !(seconds >= 0.0 && seconds < 60.0))
        return false;
    double n = static_cast<double>(CDate::ymd2scalar(year, month, day) - kOleEpochScalar);
    double fraction = (hour * 3600.0 + minute * 60.0 + seconds) / 86400.0;
    // Before the epoch the time of day is subtracted, to match OleToParts: 28 December 1899 at
    // 18:00 has n = -2 and becomes -2.75. The epoch day itself has n = 0 and adds.
    out = n >= 0 ? n + fraction : n - fraction;
    return true;
}

double OleToLinear(double value) noexcept
{
    if (value >= 0)
        return value;
    double days = std::trunc(value);
    // Turns the fraction round so that later instants have larger numbers: -1.25, 06:00 on 29
    // December, becomes -1 + 0.25 = -0.75. Values between -1 and 0 mean the epoch day, so -0.25
    // and 0.25 both give 0.25.
    return days - (value - days);
}

double LinearToOle(double days) noexcept
{
    if (days >= 0)
        return days;
    // floor, not trunc, finds the day that the instant belongs to: -0.75 gives day -1 and fraction
    // 0.25, hence -1.25 again.
    double whole = std::floor(days);
    double fraction = days - whole;
    return fraction == 0 ? whole : whole - fraction;
}

}  // namespace qbxtime

using namespace qbxtime;

// --- CTimeSpan

CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
    : m_timeSpan(seconds + 60 * (minutes + 60 * (hours + LONGLONG(24) * days)))
{
}

// --- CTime

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // Parts out of range raise E_FAIL, while an instant that cannot be stored raises E_INVALIDARG
    // below. The day is checked only against 31, so 31 April passes and becomes 1 May in
    // LocalToSeconds.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        AtlThrow(E_FAIL);
    LONGLONG t = 0;
    if (!LocalToSeconds(year, month, day, hour, minute, second, dst, t) || t < 0 || t > kMaxTime)
        AtlThrow(E_INVALIDARG);
    m_time = t;
}

CTime CTime::GetCurrentTime() noexcept
{
    ULONGLONG ticks = wintypes::GetClock().NowUtcTicks();
    return static_cast<LONGLONG>(ticks / kTicksPerSecond) - kEpochSeconds;
}

struct tm* CTime::GetLocalTm(struct tm* out) const noexcept
{
    // Every part getter and Format come through here, so a time outside 0 to kMaxTime has no
    // parts, even where the C library could break it down.
    if (m_time < 0 || m_time > kMaxTime || !BreakDownLocal(m_time, *out))
        return nullptr;
    return out;
}

struct tm* CTime::GetGmtTm(struct tm* out) const noexcept
{
    if (m_time < 0 || m_time > kMaxTime || !BreakDownUtc(m_time, *out))
        return nullptr;
    return out;
}

int CTime::GetYear() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_year + 1900 : 0;
}

int CTime::GetMonth() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_mon + 1 : 0;
}

int CTime::GetDay() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_mday : 0;
}

int CTime::GetHour() const noexcept
{
    struct tm parts;
    // Failure is -1 here and for minutes and seconds, because 0 is a real value for them; year,
    // month, day and weekday use 0. ExtractTOD relies on the -1 being refused by the constructor.
    return GetLocalTm(&parts) ? parts.tm_hour : -1;
}

int CTime::GetMinute() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_min : -1;
}

int CTime::GetSecond() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_sec : -1;
}

int CTime::GetDayOfWeek() const noexcept
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_wday + 1 : 0;
}

std::string CTime::Format(const char* format) const
{
    struct tm parts;
    if (!format || !*format || !GetLocalTm(&parts))
        return {};
    std::vector<char> buffer(128);
    for (;;) {
        size_t n = strftime(buffer.data(), buffer.size(), format, &parts);
        // strftime returns 0 both when the buffer is too small and when the result is empty, so
        // the two cannot be told apart. The buffer grows fourfold from 128 up to 131072 bytes, and
        // a 0 at that size gives an empty string.
        if (n > 0 || buffer.size() > 65536)
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

// --- COleDateTimeSpan

COleDateTimeSpan::COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
    : m_span(days + (hours + (minutes + seconds / 60.0) / 60.0) / 24.0)
{
}

namespace {

// The whole span is rounded once, before it is divided into parts, so that the parts agree. Two
// hours stored a hair too small still make 7200 seconds and not 1:59:59. The bound keeps llround
// within its range; spans beyond it, infinities and NaN count as 0.
LONGLONG RoundedSeconds(double days)
{
    double s = days * 86400.0;
    if (!std::isfinite(s) || std::fabs(s) > 9.0e15)
        return 0;
    return std::llround(s);
}

}  // namespace

LONG COleDateTimeSpan::GetDays() const noexcept
{
    return static_cast<LONG>(RoundedSeconds(m_span) / 86400);
}

LONG COleDateTimeSpan::GetHours() const noexcept
{
    // Division and remainder keep the sign of the span: -1.5 days are -129600 seconds, giving -1
    // from GetDays and -12 here.
    return static_cast<LONG>(RoundedSeconds(m_span) / 3600 % 24);
}

LONG COleDateTimeSpan::GetMinutes() const noexcept
{
    return static_cast<LONG>(RoundedSeconds(m_span) / 60 % 60);
}

LONG COleDateTimeSpan::GetSeconds() const noexcept
{
    return static_cast<LONG>(RoundedSeconds(m_span) % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const noexcept
{
    COleDateTimeSpan result(m_span + other.m_span);
    if (m_status != valid || other.m_status != valid)
        result.m_status = invalid;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const noexcept
{
    COleDateTimeSpan result(m_span - other.m_span);
    if (m_status != valid || other.m_status != valid)
        result.m_status = invalid;
    return result;
}

// --- COleDateTime

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() noexcept
{
    COleDateTime result;
    struct tm parts;
    if (!BreakDownLocal(CTime::GetCurrentTime().GetTime(), parts)) {
        result.m_status = invalid;
        return result;
    }
    result.SetDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                       parts.tm_sec);
    return result;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept
{
    double value = 0;
    if (PartsToOle(year, month, day, hour, minute, second, value)) {
        m_dt = value;
        m_status = valid;
    } else {
        // A refused date leaves 0 behind, not the previous value, so the status is what tells it
        // from a real 30 December 1899.
        m_dt = 0;
        m_status = invalid;
    }
    return m_status;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& out) const noexcept
{
    OleParts parts;
    if (m_status != valid || !OleToParts(m_dt, true, parts))
        return false;
    out.wYear = static_cast<WORD>(parts.year);
    out.wMonth = static_cast<WORD>(parts.month);
    out.wDay = static_cast<WORD>(parts.day);
    // SYSTEMTIME counts weekdays from Sunday = 0, OleParts from Sunday = 1.
    out.wDayOfWeek = static_cast<WORD>(parts.dayOfWeek - 1);
    out.wHour = static_cast<WORD>(parts.hour);
    out.wMinute = static_cast<WORD>(parts.minute);
    out.wSecond = static_cast<WORD>(parts.second);
    out.wMilliseconds = 0;
    return true;
}

namespace {

// Serves all the part getters through a pointer to member. Each call splits the value afresh,
// rounded to the second, so the getters agree with one another and with GetAsSystemTime. The
// answer is -1 for a value that is not valid or not readable.
template <typename Part>
int OlePart(const COleDateTime& value, Part part)
{
    OleParts parts;
    if (value.GetStatus() != COleDateTime::valid || !OleToParts(value.m_dt, true, parts))
        return -1;
    return parts.*part;
}

}  // namespace

int COleDateTime::GetYear() const noexcept { return OlePart(*this, &OleParts::year); }
int COleDateTime::GetMonth() const noexcept { return OlePart(*this, &OleParts::month); }
int COleDateTime::GetDay() const noexcept { return OlePart(*this, &OleParts::day); }
int COleDateTime::GetHour() const noexcept { return OlePart(*this, &OleParts::hour); }
int COleDateTime::GetMinute() const noexcept { return OlePart(*this, &OleParts::minute); }
int COleDateTime::GetSecond() const noexcept { return OlePart(*this, &OleParts::second); }
int COleDateTime::GetDayOfWeek() const noexcept { return OlePart(*this, &OleParts::dayOfWeek); }
int COleDateTime::GetDayOfYear() const noexcept { return OlePart(*this, &OleParts::dayOfYear); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const noexcept
{
    // The sum is taken on the straight line. Half a day after -1.25 is -0.75 + 0.5 = -0.25 there,
    // which returns as -1.75, 18:00 on the same day; adding to the raw value would land on the
    // next day.
    COleDateTime result(LinearToOle(OleToLinear(m_dt) + span.m_span));
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid)
        result.m_status = invalid;
    return result;
}

std::string COleDateTime::Format(const char* format) const
{
    if (m_status != valid || !format)
        return {};
    std::tm tm {};
    tm.tm_year = GetYear() - 1900;
    tm.tm_mon = GetMonth() - 1;
    tm.tm_mday = GetDay();
    tm.tm_hour = GetHour();
    tm.tm_min = GetMinute();
    tm.tm_sec = GetSecond();
    tm.tm_wday = GetDayOfWeek() - 1;
    tm.tm_yday = GetDayOfYear() - 1;
    char text[256] = {};
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const noexcept
{
    COleDateTimeSpan negative(-span.m_span);
    // The status is carried over by hand, so that operator+ still sees a span that is not valid.
    negative.m_status = span.m_status;
    return *this + negative;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const noexcept
{
    COleDateTimeSpan result(OleToLinear(m_dt) - OleToLinear(other.m_dt));
    if (m_status != valid || other.m_status != valid)
        result.m_status = COleDateTimeSpan::invalid;
    return result;
}

bool COleDateTime::operator==(const COleDateTime& other) const noexcept
{
    // Two values that share a status other than valid are equal whatever m_dt holds. Valid ones
    // must match to the last bit; IsSameTime is the comparison with tolerance.
    return m_status == other.m_status && (m_status != valid || m_dt == other.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& other) const noexcept
{
    // Raw values would order wrongly within a day before the epoch: -1.75 is 18:00 and -1.25 is
    // 06:00 of the same day.
    return OleToLinear(m_dt) < OleToLinear(other.m_dt);
}

bool IsSameTime(const COleDateTime& a, const COleDateTime& b) noexcept
{
    // Two null values count as the same time, but two invalid ones do not, unlike with operator==.
    if (a.GetStatus() == COleDateTime::null && b.GetStatus() == COleDateTime::null)
        return true;
    if (a.GetStatus() != COleDateTime::valid || b.GetStatus() != COleDateTime::valid)
        return false;
    // Values for one second reached by different arithmetic may differ in their last digits, so
    // anything closer than half a second matches.
    return std::fabs((a - b).m_span) < 0.5 / 86400.0;
}
