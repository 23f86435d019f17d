/*
 * Works out on which days a repeating appointment falls and stores appointments in an archive.
 * Dates become whole day numbers through Split and go back through Midnight, so the calendar
 * arithmetic is done on integers. Each kind of rule supplies two matching functions, Occurrence
 * for the k-th day and CountOnOrBefore for how many have passed; the base rule builds searching,
 * limits and membership on them. A recurrence owns one rule and a sorted list of excepted days,
 * and an appointment asks both when it makes clones. Reading checks stored values and raises
 * badSchema for those it refuses.
 */
#include "platform/planner/planner.h"

#include "platform/wintypes/date.h"
#include "platform/wintypes/codepage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr std::int32_t kVersion = 1;
// Rules carry a version of their own, apart from the appointment's. The reader accepts both
// numbers, and the second one adds fields at the end of a rule.
constexpr std::int32_t kRuleVersion2 = 2;
// These bits tell the reader which optional parts follow the fixed fields of an appointment.
constexpr DWORD kFlagRecurrence = 0x1;
constexpr DWORD kFlagClone = 0x2;
constexpr DWORD kFlagExceptions = 0x4;
// OLE dates that can be read: 1 January 100 to 31 December 9999.
constexpr double kFirstOleDay = -657434.0;
constexpr double kLastOleDay = 2958466.0;
constexpr long kSecondsPerDay = 86400;
// GetRecurrenceClones stops after this many.
constexpr std::size_t kMaxClones = 100000;

// Callers rely on this not returning: they go on to use the value just checked without an else
// branch.
[[noreturn]] void BadSchema()
{
    throw CArchiveException(CArchiveException::badSchema);
}

// The day number of OLE date 0. Adding it to an OLE day gives the scale CDate uses, on which day 1
// is a Monday.
long OleEpoch()
{
    static const long s_nEpoch = CDate::ymd2scalar(1899, 12, 30);
    return s_nEpoch;
}

// A valid date-time as its day number and second of the day, rounded to the
// second; false for anything else.
bool Split(const COleDateTime& t, long& day, long& second)
{
    // The finite test cannot be left to the range tests, since both comparisons are false for a
    // NaN and would let it through.
    if (t.GetStatus() != COleDateTime::valid || !std::isfinite(t.m_dt) || t.m_dt < kFirstOleDay ||
        t.m_dt >= kLastOleDay + 1)
        return false;
    // In an OLE date the fraction runs forward from midnight even when the number is negative,
    // hence trunc and fabs instead of floor. -1.25 is 06:00 on day -1: whole is -1 and the seconds
    // are 0.25 * 86400 = 21600.
    double whole = std::trunc(t.m_dt);
    long long seconds = std::llround(std::fabs(t.m_dt - whole) * kSecondsPerDay);
    day = OleEpoch() + static_cast<long>(whole);
    // Rounding can reach a full day. 1.999999 gives 86399.91 seconds, which round to 86400 and
    // become second 0 of day 2.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    second = static_cast<long>(seconds);
    return true;
}

// The inverse of Split for a day without a time.
COleDateTime Midnight(long day)
{
    return COleDateTime(static_cast<double>(day - OleEpoch()));
}

long SpanSeconds(const COleDateTimeSpan& span)
{
    // Rounded, not cut off, because a fraction of a day such as 1/3 has no exact double and could
    // otherwise come out a second short.
    return static_cast<long>(std::llround(span.m_span * kSecondsPerDay));
}

// 0 Sunday to 6 Saturday.
int Weekday0(long day)
{
    // The remainder of a negative number is negative or zero in C++, so 7 is added before the
    // second remainder. Day -1 gives -1, then 6, a Saturday.
    return static_cast<int>((day % 7 + 7) % 7);
}

// Division rounding down, where C++ rounds towards zero: -1 / 7 is 0, but the result here is -1.
// The week and month arithmetic needs this for days or months before its origin.
long FloorDiv(long a, long b)
{
    long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Numbers months without a break across years, so that an interval in months is plain addition.
// March 2024 is 2024 * 12 + 2 = 24290; DayInPeriod of the monthly rule turns it back.
long MonthIndex(long day)
{
    int y = 0, m = 0, d = 0;
    CDate::scalar2ymd(day, y, m, d);
    return static_cast<long>(y) * 12 + (m - 1);
}

int YearOf(long day)
{
    int y = 0, m = 0, d = 0;
    CDate::scalar2ymd(day, y, m, d);
    return y;
}

// Working days counted from day 1 (a Monday) up to and including a day, and
// the day on which the n-th (from 1) of them falls.
long WorkingDaysUpTo(long day)
{
    // x counts from 0 at Monday. Full weeks give five each, and the current week gives at most
    // five, so a weekend adds nothing: day 6, a Saturday, gives 5, and day 8, the next Monday,
    // gives 5 + 1 = 6.
    const long x = day - 1;
    const long weeks = FloorDiv(x, 7);
    return 5 * weeks + std::min(x - 7 * weeks + 1, 5L);
}

long NthWorkingDay(long n)
{
    // Undoes WorkingDaysUpTo for working days. The sixth has one full week before it and falls on
    // 1 + 7 + 0 = day 8.
    const long weeks = FloorDiv(n - 1, 5);
    return 1 + 7 * weeks + (n - 1 - 5 * weeks);
}

// The weekly mask between its Monday-first form and the archive's
// Sunday-first one.
DWORD SundayFirst(DWORD mondayFirst)
{
    // Monday to Saturday move up one bit and Sunday wraps from bit 6 to bit 0. Monday with Sunday,
    // 0x41, becomes 0x03.
    return ((mondayFirst << 1) & 0x7E) | ((mondayFirst >> 6) & 1);
}

DWORD MondayFirst(DWORD sundayFirst)
{
    // The exact reverse for the seven day bits: 0x03 becomes 0x41 again.
    return ((sundayFirst >> 1) & 0x3F) | ((sundayFirst & 1) << 6);
}

bool IsDayOfKind(long day, BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY kind)
{
    const int w = Weekday0(day);
    switch (kind) {
    case BCGP_REC_RULE_DAYTYPE_DAY: return true;
    case BCGP_REC_RULE_DAYTYPE_WEEKDAY: return w != 0 && w != 6;
    case BCGP_REC_RULE_DAYTYPE_WEEKENDDAY: return w == 0 || w == 6;
    // The single weekdays run from Monday to Sunday, so Sunday comes out as 7 % 7 = 0, which is
    // what Weekday0 gives for it.
    default: return w == (kind - BCGP_REC_RULE_DAYTYPE_MONDAY + 1) % 7;
    }
}

// Stricter than the operator it calls, which also accepts dates marked invalid or null. Used where
// a real day is required.
void ReadValidDate(CArchive& ar, COleDateTime& date)
{
    ar >> date;
    long day = 0, second = 0;
    if (!Split(date, day, second))
        BadSchema();
}

}  // namespace

// --- Archive forms ------------------------------------------------------------

CArchive& operator<<(CArchive& ar, const COleDateTime& value)
{
    // Status first, then the day number: 4 + 8 bytes. The reading operator must keep the same
    // order.
    return ar << static_cast<LONG>(value.GetStatus()) << value.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& value)
{
    LONG status = 0;
    double days = 0;
    ar >> status >> days;
    if (status < COleDateTime::valid || status > COleDateTime::null)
        BadSchema();
    // A number that is not finite is refused only under a valid status, as the other states do not
    // rely on it.
    if (status == COleDateTime::valid && !std::isfinite(days))
        BadSchema();
    value = COleDateTime(days);
    // Set after construction, so that the stored status replaces whatever the constructor derived
    // from the number.
    value.SetStatus(static_cast<COleDateTime::DateTimeStatus>(status));
    return ar;
}

CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& value)
{
    return ar << static_cast<LONG>(value.GetStatus()) << value.m_span;
}

CArchive& operator>>(CArchive& ar, COleDateTimeSpan& value)
{
    LONG status = 0;
    double days = 0;
    ar >> status >> days;
    if (status < COleDateTimeSpan::valid || status > COleDateTimeSpan::null)
        BadSchema();
    // The same rule as for dates: the number must be finite if the span claims to be valid.
    if (status == COleDateTimeSpan::valid && !std::isfinite(days))
        BadSchema();
    value = COleDateTimeSpan(days);
    value.SetStatus(static_cast<COleDateTimeSpan::DateTimeSpanStatus>(status));
    return ar;
}

// --- Rules ----------------------------------------------------------------------

CBCGPRecurrenceBaseRule::CBCGPRecurrenceBaseRule()
    : m_dtStart(2000, 1, 1, 0, 0, 0), m_spanStart(0.0), m_spanDuration(1.0 / 24)
{
}

// Gives a rule with default settings that the caller then fills, usually by Serialize. An unknown
// id gives null, which the appointment's reader treats as damage.
std::unique_ptr<CBCGPRecurrenceBaseRule> CBCGPRecurrenceBaseRule::CreateRule(DWORD id)
{
    switch (id) {
    case BCGP_PLANNER_RULE_DAILY: return std::make_unique<CBCGPRecurrenceRuleDaily>();
    case BCGP_PLANNER_RULE_WEEKLY: return std::make_unique<CBCGPRecurrenceRuleWeekly>();
    case BCGP_PLANNER_RULE_MONTHLY: return std::make_unique<CBCGPRecurrenceRuleMonthly>();
    case BCGP_PLANNER_RULE_YEARLY: return std::make_unique<CBCGPRecurrenceRuleYearly>();
    default: return nullptr;
    }
}

void CBCGPRecurrenceBaseRule::SetDateStart(const COleDateTime& date)
{
    long day = 0, second = 0;
    // Drops the time of day, which is held apart in m_spanStart. A date that Split refuses is kept
    // as it is, so the searches later fail on it and report no occurrence.
    m_dtStart = Split(date, day, second) ? Midnight(day) : date;
}

void CBCGPRecurrenceBaseRule::SetTimeInterval(const COleDateTimeSpan& start, const COleDateTimeSpan& duration)
{
    m_spanStart = start;
    m_spanDuration = duration;
}

void CBCGPRecurrenceBaseRule::SetLimitDate(const COleDateTime& date)
{
    long day = 0, second = 0;
    // The limit is a whole day and inclusive: an occurrence on that day still belongs to the
    // series.
    m_dtLimit = Split(date, day, second) ? Midnight(day) : date;
}

long CBCGPRecurrenceBaseRule::StartDay() const
{
    // Gives 0 if the start cannot be split, which looks like an ordinary day. The base class
    // therefore checks m_dtStart with Split before it calls anything that ends up here.
    long day = 0, second = 0;
    Split(m_dtStart, day, second);
    return day;
}

long CBCGPRecurrenceBaseRule::LimitedCount() const
{
    // LONG_MAX stands for no count limit, so callers can compare or take the minimum without a
    // special case. A negative count means no occurrences.
    if (m_Limit == BCGP_RECURRENCE_RULE_LIMIT_COUNT)
        return m_nLimitCount < 0 ? 0 : m_nLimitCount;
    return LONG_MAX;
}

long CBCGPRecurrenceBaseRule::CountWithLimits(long day) const
{
    // Both kinds of limit become a cap on the number of occurrences. A daily rule limited to 10
    // gives min(15, 10) = 10 on its fifteenth day; a limit date caps it at the count reached on
    // that date.
    long n = std::min(CountOnOrBefore(day), LimitedCount());
    if (m_Limit == BCGP_RECURRENCE_RULE_LIMIT_DATE) {
        long limit = 0, second = 0;
        // A limit date that cannot be read ends the series before it begins, instead of leaving it
        // without end.
        if (!Split(m_dtLimit, limit, second))
            return 0;
        n = std::min(n, CountOnOrBefore(limit));
    }
    return n;
}

void CBCGPRecurrenceBaseRule::CorrectStart()
{
    // Counted without the limits: a count limit counts from the first.
    long start = 0, second = 0;
    if (!HasOccurrences() || !Split(m_dtStart, start, second))
        return;
    // A monthly rule for the 15th that starts on 20 January is moved to start on 15 February.
    m_dtStart = Midnight(Occurrence(0));
}

COleDateTime CBCGPRecurrenceBaseRule::GetFirstOccurrence() const
{
    // GetNextEventDay looks strictly after its argument, so the search begins a day early to let
    // the start day itself qualify.
    return GetNextEventDay(m_dtStart - COleDateTimeSpan(1.0));
}

COleDateTime CBCGPRecurrenceBaseRule::GetNextEventDay(const COleDateTime& dtPrev) const
{
    long prev = 0, second = 0, start = 0;
    if (!Split(dtPrev, prev, second) || !Split(m_dtStart, start, second))
        return COleDateTime();
    if (!HasOccurrences())
        return COleDateTime();
    // The number of occurrences up to prev is also the zero-based index of the next one. With a
    // daily rule from day 10 and prev 12, k is 3 and Occurrence(3) is day 13. For a prev before
    // the start k is 0, the first occurrence.
    long k = CountOnOrBefore(prev);
    if (k >= LimitedCount())
        return COleDateTime();
    long next = Occurrence(k);
    long limit = 0;
    // The limit day is compared with the day found, so next == limit still passes. The default
    // date is returned once the series is over.
    if (m_Limit == BCGP_RECURRENCE_RULE_LIMIT_DATE && (!Split(m_dtLimit, limit, second) || next > limit))
        return COleDateTime();
    return Midnight(next);
}

COleDateTime CBCGPRecurrenceBaseRule::GetLastEventBefore(const COleDateTime& moment) const
{
    long day = 0, second = 0, start = 0, unused = 0;
    if (!Split(moment, day, second) || !Split(m_dtStart, start, unused))
        return COleDateTime();
    // The event on the day of the moment counts only if it began earlier than the moment. With a
    // start at 09:00, asking at 09:00 exactly looks back to the day before.
    long last = SpanSeconds(m_spanStart) < second ? day : day - 1;
    long n = CountWithLimits(last);
    return n > 0 ? Midnight(Occurrence(n - 1)) : COleDateTime();
}

bool CBCGPRecurrenceBaseRule::IsOccurrence(const COleDateTime& date) const
{
    long day = 0, second = 0, start = 0;
    if (!Split(date, day, second) || !Split(m_dtStart, start, second))
        return false;
    // A day belongs to the series if the count rises by one on it. The limits are inside both
    // counts: past the end they are equal and the difference is 0.
    return CountWithLimits(day) - CountWithLimits(day - 1) == 1;
}

void CBCGPRecurrenceBaseRule::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version is chosen once and handed to SerializeKind, so the header and the fields
        // that follow cannot disagree.
        const std::int32_t version = NeedsVersion2() ? kRuleVersion2 : kVersion;
        ar << version << m_dtStart << m_spanStart << m_spanDuration << static_cast<LONG>(m_nEvery)
           << static_cast<LONG>(m_Limit) << static_cast<LONG>(m_nLimitCount) << m_dtLimit;
        SerializeKind(ar, version);
        return;
    }
    LONG version = 0, every = 0, limit = 0, count = 0;
    ar >> version;
    if (version != kVersion && version != kRuleVersion2)
        BadSchema();
    ReadValidDate(ar, m_dtStart);
    ar >> m_spanStart >> m_spanDuration >> every >> limit >> count >> m_dtLimit;
    // The start time must lie within one day, 0 to 86399 seconds. It is tested after rounding, so
    // a span that rounds up to 86400 is refused too.
    long startSeconds = SpanSeconds(m_spanStart);
    if (m_spanStart.GetStatus() != COleDateTimeSpan::valid || startSeconds < 0 || startSeconds >= kSecondsPerDay)
        BadSchema();
    // Spans are in days here. A duration of zero is accepted, a negative one is not.
    if (m_spanDuration.GetStatus() != COleDateTimeSpan::valid || m_spanDuration.m_span < 0 ||
        m_spanDuration.m_span > 3650)
        BadSchema();
    // An interval below 1 must not get in, because the counting functions divide by it.
    if (every < 1 || limit < BCGP_RECURRENCE_RULE_LIMIT_NONE || limit > BCGP_RECURRENCE_RULE_LIMIT_DATE)
        BadSchema();
    long limitDay = 0, unused = 0;
    // The limit date is read in every case but has to be a real day only when the rule is limited
    // by date.
    if (limit == BCGP_RECURRENCE_RULE_LIMIT_DATE && !Split(m_dtLimit, limitDay, unused))
        BadSchema();
    m_nEvery = every;
    m_Limit = static_cast<BCGP_RECURRENCE_RULE_LIMIT>(limit);
    m_nLimitCount = count;
    SerializeKind(ar, version);
}

// Daily

std::unique_ptr<CBCGPRecurrenceBaseRule> CBCGPRecurrenceRuleDaily::CreateCopy() const
{
    return std::make_unique<CBCGPRecurrenceRuleDaily>(*this);
}

long CBCGPRecurrenceRuleDaily::Occurrence(long k) const
{
    // Counting up to the day before the start makes k = 0 the first working day on or after it.
    // For a start on Saturday, day 6, five have passed, and the sixth is Monday, day 8. The
    // interval plays no part in this form.
    if (m_Type == BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS)
        return NthWorkingDay(WorkingDaysUpTo(StartDay() - 1) + k + 1);
    return StartDay() + k * GetEvery();
}

long CBCGPRecurrenceRuleDaily::CountOnOrBefore(long day) const
{
    long start = StartDay();
    if (day < start)
        return 0;
    if (m_Type == BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS)
        return WorkingDaysUpTo(day) - WorkingDaysUpTo(start - 1);
    // The + 1 counts the start day. From day 10 every 3 days, day 17 gives 7 / 3 + 1 = 3, for days
    // 10, 13 and 16.
    return (day - start) / GetEvery() + 1;
}

void CBCGPRecurrenceRuleDaily::SerializeKind(CArchive& ar, std::int32_t version)
{
    // A version 1 record has no field for the type, so nothing may be read or written here; m_Type
    // keeps its value.
    if (version < kRuleVersion2)
        return;
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_Type);
        return;
    }
    LONG type = 0;
    ar >> type;
    if (type < BCGP_REC_RULE_DAILY_TYPE_DAY || type > BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS)
        BadSchema();
    m_Type = static_cast<BCGP_REC_RULE_DAILY_TYPE>(type);
}

// Weekly

std::unique_ptr<CBCGPRecurrenceBaseRule> CBCGPRecurrenceRuleWeekly::CreateCopy() const
{
    return std::make_unique<CBCGPRecurrenceRuleWeekly>(*this);
}

void CBCGPRecurrenceRuleWeekly::SetFirstDayOfWeek(int weekday)
{
    // 1 is Sunday and 7 is Saturday. WeekStart and Offsets subtract 1 from it and count on it
    // being in range.
    m_nFirstDay = std::clamp(weekday, 1, 7);
}

std::vector<long> CBCGPRecurrenceRuleWeekly::Offsets() const
{
    // The chosen weekdays as distances from the first day of the week, in rising order. Friday is
    // bit 4: it has offset 4 in a week that starts on Monday (m_nFirstDay 2) and offset 5 in one
    // that starts on Sunday.
    std::vector<long> offsets;
    for (long i = 0; i < 7; ++i) {
        // Monday-first: weekday w (0 Sunday) is bit (w + 6) % 7.
        if (m_dwDays & (1u << ((m_nFirstDay - 1 + i + 6) % 7)))
            offsets.push_back(i);
    }
    return offsets;
}

long CBCGPRecurrenceRuleWeekly::WeekStart(long day) const
{
    // Steps back to the latest first day of the week, zero days if this is one. With weeks from
    // Monday, a Sunday goes back (0 - 1 + 7) % 7 = 6 days.
    return day - (Weekday0(day) - (m_nFirstDay - 1) + 7) % 7;
}

long CBCGPRecurrenceRuleWeekly::Occurrence(long k) const
{
    std::vector<long> offsets = Offsets();
    const long m = static_cast<long>(offsets.size());
    // With no weekday chosen there is no k-th day. The value lies beyond all real dates and is
    // halved so that adding to it does not overflow at once.
    if (m == 0)
        return LONG_MAX / 2;
    const long start = StartDay();
    const long w0 = WeekStart(start);
    long first = 0;
    // Skips the chosen weekdays of the first week that lie before the start. c0 is what remains of
    // that week, and it can be 0.
    while (first < m && w0 + offsets[static_cast<std::size_t>(first)] < start)
        ++first;
    const long c0 = m - first;
    if (k < c0)
        return w0 + offsets[static_cast<std::size_t>(first + k)];
    // After the first week each active week holds m occurrences. Take Monday and Thursday every 2
    // weeks from Wednesday, day 3, with weeks from Monday: w0 is 1 and c0 is 1, for day 4. For k =
    // 2, rest is 1 and period is 1, which gives 1 + 14 + 3 = day 18.
    long rest = k - c0;
    long period = rest / m + 1;
    return w0 + period * 7 * GetEvery() + offsets[static_cast<std::size_t>(rest % m)];
}

long CBCGPRecurrenceRuleWeekly::CountOnOrBefore(long day) const
{
    std::vector<long> offsets = Offsets();
    const long m = static_cast<long>(offsets.size());
    const long start = StartDay();
    if (m == 0 || day < start)
        return 0;
    const long w0 = WeekStart(start);
    long first = 0;
    while (first < m && w0 + offsets[static_cast<std::size_t>(first)] < start)
        ++first;
    const long c0 = m - first;
    const long ws = WeekStart(day);
    // Weeks are counted between week starts, so the division is exact. Only a week whose distance
    // is a multiple of the interval is active.
    const long week = (ws - w0) / 7;
    const long period = week / GetEvery();
    const bool bActive = week % GetEvery() == 0;
    // Counts the chosen days of the current week up to and including day. The first week begins at
    // first, to leave out the days before the start.
    auto upTo = [&](long from) {
        long n = 0;
        for (long i = from; i < m; ++i)
            n += ws + offsets[static_cast<std::size_t>(i)] <= day ? 1 : 0;
        return n;
    };
    if (period == 0)
        return bActive ? upTo(first) : c0;
    // The first week plus the full active weeks before this period. Continuing the example of days
    // 4, 15 and 18, day 16 is in period 1: before is 1 + 0 and upTo(0) adds day 15, giving 2. In
    // an inactive week the period's active week is already over, so all m are added.
    long before = c0 + (period - 1) * m;
    return before + (bActive ? upTo(0) : m);
}

void CBCGPRecurrenceRuleWeekly::SerializeKind(CArchive& ar, std::int32_t)
{
    if (ar.IsStoring()) {
        // The mask is turned round only at the archive; in memory it stays Monday-first. Both
        // versions hold the same fields.
        ar << SundayFirst(m_dwDays) << static_cast<LONG>(m_nFirstDay);
        return;
    }
    DWORD days = 0;
    LONG first = 0;
    ar >> days >> first;
    // Bits above the seven days are refused, but a mask with no day at all is accepted.
    if ((days & ~0x7Fu) != 0 || first < 1 || first > 7)
        BadSchema();
    m_dwDays = MondayFirst(days);
    m_nFirstDay = first;
}

// Months and years

long CBCGPRecurrencePeriodRule::Skip() const
{
    // 1 if the day that belongs to the start's own period falls before the start and so is not
    // part of the series.
    const long start = StartDay();
    return DayInPeriod(PeriodOf(start)) < start ? 1 : 0;
}

long CBCGPRecurrencePeriodRule::Occurrence(long k) const
{
    // The skipped period counts as a full step of the interval, so the phase is kept. For the 10th
    // of every second month from 15 January, the first occurrence is 10 March, not 10 February.
    return DayInPeriod(PeriodOf(StartDay()) + (k + Skip()) * GetEvery());
}

long CBCGPRecurrencePeriodRule::CountOnOrBefore(long day) const
{
    const long start = StartDay();
    if (day < start)
        return 0;
    const long p0 = PeriodOf(start);
    // Finds the last period on the interval's grid that has begun, then steps back if its day is
    // still to come. In the example of the 10th, 5 May gives 4 / 2 = 2, back to 1 because 10 May
    // is later, and 1 + 1 - 1 = 1, for 10 March.
    long period = (PeriodOf(day) - p0) / GetEvery();
    if (DayInPeriod(p0 + period * GetEvery()) > day)
        --period;
    return std::max(0L, period + 1 - Skip());
}

void CBCGPRecurrencePeriodRule::SetDayTypeDay(BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY ordinal)
{
    // Clamped as an integer, because a caller may have cast any number to the enum. DayOfType
    // needs the ordinal to be in range.
    m_DayTypeDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(
        std::clamp<std::int32_t>(ordinal, BCGP_REC_RULE_DAYTYPE_FIRST, BCGP_REC_RULE_DAYTYPE_LAST));
}

void CBCGPRecurrencePeriodRule::SetDayTypeWeekDay(BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY kind)
{
    m_DayTypeWeekDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(
        std::clamp<std::int32_t>(kind, BCGP_REC_RULE_DAYTYPE_DAY, BCGP_REC_RULE_DAYTYPE_SUNDAY));
}

long CBCGPRecurrencePeriodRule::DayOfType(int year, int month) const
{
    const long first = CDate::ymd2scalar(year, month, 1);
    const long last = first + CDate::dpm(year, month) - 1;
    if (m_DayTypeDay == BCGP_REC_RULE_DAYTYPE_LAST) {
        // The last one is found from the end of the month, as a month can hold four or five of the
        // same weekday. The last working day of a month ending on a Sunday is two steps back.
        long day = last;
        while (!IsDayOfKind(day, m_DayTypeWeekDay))
            --day;
        return day;
    }
    // Every kind has at least four days in a month but the weekend days
    // (eight or more), so the ordinal always falls inside it.
    long day = first;
    // n goes up only on days of the right kind, because && skips the n++ on the others. Ordinals
    // count from 0: the second weekend day of a month that begins on a Friday passes the 2nd with
    // n = 0 and stops at the 3rd with n = 1.
    for (int n = 0;; ++day) {
        if (IsDayOfKind(day, m_DayTypeWeekDay) && n++ == m_DayTypeDay)
            return day;
    }
}

// Monthly

std::unique_ptr<CBCGPRecurrenceBaseRule> CBCGPRecurrenceRuleMonthly::CreateCopy() const
{
    return std::make_unique<CBCGPRecurrenceRuleMonthly>(*this);
}

void CBCGPRecurrenceRuleMonthly::SetType(BCGP_REC_RULE_MONTHLY_TYPE type)
{
    // Each form has its own interval: the active one is in GetEvery and the other waits in
    // m_nOtherSpan. Switching swaps them, so with 3 active and 1 waiting a switch makes 1 active,
    // and switching back brings the 3 again. The early return keeps a repeated call from swapping.
    const Form form = type == BCGP_REC_RULE_MONTHLY_TYPE_DAY ? ON_DAY : ON_WEEKDAY;
    if (form == m_Form)
        return;
    const int other = m_nOtherSpan;
    m_nOtherSpan = GetEvery();
    m_Form = form;
    SetEvery(other);
}

void CBCGPRecurrenceRuleMonthly::SetDaySpan(int span)
{
    // The interval goes to the active slot or to the waiting one, so a span can be set before its
    // form is chosen.
    if (m_Form == ON_DAY)
        SetEvery(span);
    else
        m_nOtherSpan = std::max(span, 1);
}

void CBCGPRecurrenceRuleMonthly::SetDayTypeSpan(int span)
{
    if (m_Form == ON_WEEKDAY)
        SetEvery(span);
    else
        m_nOtherSpan = std::max(span, 1);
}

void CBCGPRecurrenceRuleMonthly::SetWeekday(int week, int weekday)
{
    // Switching the form would bring in the other interval, so the current one is saved first and
    // put back afterwards.
    const int every = GetEvery();
    SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
    SetEvery(every);
    SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(std::clamp(week, 1, 5) - 1));
    // 1 Sunday to 7 Saturday into 3 Monday to 9 Sunday.
    const int w = std::clamp(weekday, 1, 7);
    SetDayTypeWeekDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(w == 1 ? 9 : w + 1));
}

int CBCGPRecurrenceRuleMonthly::GetWeekday() const
{
    // The kinds below Monday (any day, working day, weekend day) are no single weekday and give 0.
    // The rest map back from 3 Monday to 9 Sunday into 1 Sunday to 7 Saturday.
    if (m_DayTypeWeekDay < BCGP_REC_RULE_DAYTYPE_MONDAY)
        return 0;
    return m_DayTypeWeekDay == BCGP_REC_RULE_DAYTYPE_SUNDAY ? 1 : m_DayTypeWeekDay - 1;
}

long CBCGPRecurrenceRuleMonthly::PeriodOf(long day) const
{
    return MonthIndex(day);
}

long CBCGPRecurrenceRuleMonthly::DayInPeriod(long monthIndex) const
{
    // Takes the month index apart again: 24290 gives the year 2024 and the month 24290 - 24288 + 1
    // = 3.
    const int year = static_cast<int>(FloorDiv(monthIndex, 12));
    const int month = static_cast<int>(monthIndex - static_cast<long>(year) * 12 + 1);
    // Day 31 becomes 30 in April, so a short month still has its occurrence. The clamp to 1 to 31
    // is needed here because SerializeKind takes m_nDay from the archive without a range check.
    if (m_Form == ON_DAY)
        return CDate::ymd2scalar(year, month, 1) + std::min(std::clamp(m_nDay, 1, 31), CDate::dpm(year, month)) - 1;
    return DayOfType(year, month);
}

void CBCGPRecurrenceRuleMonthly::SerializeKind(CArchive& ar, std::int32_t version)
{
    if (ar.IsStoring()) {
        // Version 1 has no day kinds: its weekday field then holds Monday.
        const int weekday = GetWeekday() == 0 ? 2 : GetWeekday();
        ar << static_cast<LONG>(m_Form) << static_cast<LONG>(m_nDay) << static_cast<LONG>(GetWeek())
           << static_cast<LONG>(weekday);
        if (version >= kRuleVersion2)
            ar << static_cast<LONG>(m_DayTypeWeekDay);
        return;
    }
    LONG form = 0, day = 0, week = 0, weekday = 0, kind = 0;
    ar >> form >> day >> week >> weekday;
    // The week and weekday are checked for both forms, since they are stored even when the rule
    // goes by the day of the month.
    if (form < ON_DAY || form > ON_WEEKDAY || week < 1 || week > 5 || weekday < 1 || weekday > 7)
        BadSchema();
    if (version >= kRuleVersion2) {
        ar >> kind;
        if (kind < BCGP_REC_RULE_DAYTYPE_DAY || kind > BCGP_REC_RULE_DAYTYPE_SUNDAY)
            BadSchema();
    }
    m_Form = static_cast<Form>(form);
    m_nDay = day;
    m_DayTypeDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(week - 1);
    // The old weekday field sets the kind first, and a version 2 record then overrides it with the
    // exact one. The interval waiting in m_nOtherSpan is not in the record and stays as it was.
    m_DayTypeWeekDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(weekday == 1 ? 9 : weekday + 1);
    if (version >= kRuleVersion2)
        m_DayTypeWeekDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(kind);
}

// Yearly

std::unique_ptr<CBCGPRecurrenceBaseRule> CBCGPRecurrenceRuleYearly::CreateCopy() const
{
    return std::make_unique<CBCGPRecurrenceRuleYearly>(*this);
}

void CBCGPRecurrenceRuleYearly::SetDate(int month, int day)
{
    // Month and day are clamped apart from each other, so 31 February can be held. DayInPeriod
    // shortens the day for each year.
    SetDayMonth(month);
    SetDay(day);
}

void CBCGPRecurrenceRuleYearly::SetDayMonth(int month)
{
    m_nMonth = std::clamp(month, 1, 12);
}

void CBCGPRecurrenceRuleYearly::SetDay(int day)
{
    m_nDay = std::clamp(day, 1, 31);
}

void CBCGPRecurrenceRuleYearly::SetDayTypeMonth(int month)
{
    m_nTypeMonth = std::clamp(month, 1, 12);
}

long CBCGPRecurrenceRuleYearly::PeriodOf(long day) const
{
    return YearOf(day);
}

long CBCGPRecurrenceRuleYearly::DayInPeriod(long year) const
{
    const int y = static_cast<int>(year);
    // The two forms keep separate months: m_nTypeMonth for the ordinal form, m_nMonth for a fixed
    // date.
    if (m_Type != BCGP_REC_RULE_MONTHLY_TYPE_DAY)
        return DayOfType(y, m_nTypeMonth);
    // A rule for 29 February falls on the 28th in 2023 and on the 29th again in 2024, as m_nDay
    // itself is not changed.
    return CDate::ymd2scalar(y, m_nMonth, std::min(m_nDay, CDate::dpm(y, m_nMonth)));
}

void CBCGPRecurrenceRuleYearly::SerializeKind(CArchive& ar, std::int32_t version)
{
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_nMonth) << static_cast<LONG>(m_nDay);
        if (version >= kRuleVersion2)
            ar << static_cast<LONG>(m_Type) << static_cast<LONG>(m_DayTypeDay) << static_cast<LONG>(m_DayTypeWeekDay)
               << static_cast<LONG>(m_nTypeMonth);
        return;
    }
    // The starting values stand in for the fields a version 1 record lacks, so that the one range
    // check below serves both versions.
    LONG month = 0, day = 0, type = 0, ordinal = 0, kind = BCGP_REC_RULE_DAYTYPE_MONDAY, typeMonth = 1;
    ar >> month >> day;
    if (version >= kRuleVersion2)
        ar >> type >> ordinal >> kind >> typeMonth;
    if (month < 1 || month > 12 || day < 1 || day > 31 || type < BCGP_REC_RULE_MONTHLY_TYPE_DAY ||
        type > BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE || ordinal < BCGP_REC_RULE_DAYTYPE_FIRST ||
        ordinal > BCGP_REC_RULE_DAYTYPE_LAST || kind < BCGP_REC_RULE_DAYTYPE_DAY ||
        kind > BCGP_REC_RULE_DAYTYPE_SUNDAY || typeMonth < 1 || typeMonth > 12)
        BadSchema();
    m_nMonth = month;
    m_nDay = day;
    m_Type = static_cast<BCGP_REC_RULE_YEARLY_TYPE>(type);
    m_DayTypeDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(ordinal);
    m_DayTypeWeekDay = static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(kind);
    m_nTypeMonth = typeMonth;
}

// --- Recurrence -------------------------------------------------------------------

CBCGPRecurrence::CBCGPRecurrence(const CBCGPRecurrence& other)
    : m_pRule(other.m_pRule ? other.m_pRule->CreateCopy() : nullptr), m_Exceptions(other.m_Exceptions)
{
}

CBCGPRecurrence& CBCGPRecurrence::operator=(const CBCGPRecurrence& other)
{
    if (this != &other) {
        // The rule is copied, not shared, so changing one recurrence leaves the other alone.
        m_pRule = other.m_pRule ? other.m_pRule->CreateCopy() : nullptr;
        m_Exceptions = other.m_Exceptions;
    }
    return *this;
}

bool CBCGPRecurrence::DoException(const COleDateTime& date, const CBCGPAppointmentPropertyList&, bool)
{
    long day = 0, second = 0;
    // Only a day the rule really yields can be excepted. The rule knows nothing of exceptions, so
    // doing the same day twice succeeds both times and is stored once.
    if (!m_pRule || !Split(date, day, second) || !m_pRule->IsOccurrence(Midnight(day)))
        return false;
    AddExceptionDay(day);
    return true;
}

bool CBCGPRecurrence::IsException(const COleDateTime& date) const
{
    long day = 0, second = 0;
    // The binary search depends on the order that AddExceptionDay keeps.
    return Split(date, day, second) && std::binary_search(m_Exceptions.begin(), m_Exceptions.end(), day);
}

void CBCGPRecurrence::AddExceptionDay(long day)
{
    // Inserts in place and drops duplicates, so the list stays sorted whatever order the days
    // arrive in.
    auto it = std::lower_bound(m_Exceptions.begin(), m_Exceptions.end(), day);
    if (it == m_Exceptions.end() || *it != day)
        m_Exceptions.insert(it, day);
}

// --- Property list ----------------------------------------------------------------

const CBCGPAppointmentProperty* CBCGPAppointmentPropertyList::Get(DWORD id) const
{
    // Points at the stored value, not a copy, and is null if the property was not added.
    auto it = m_Properties.find(id);
    return it == m_Properties.end() ? nullptr : &it->second;
}

// --- Appointment ---------------------------------------------------------------------

CBCGPAppointment::CBCGPAppointment(const COleDateTime& start, const COleDateTime& finish,
                                   const std::string& description, COLORREF background, COLORREF foreground,
                                   COLORREF duration)
    : m_dtStart(start), m_dtFinish(finish), m_strDescription(description), m_clrBackground(background),
      m_clrForeground(foreground), m_clrDuration(duration)
{
}

CBCGPAppointment::CBCGPAppointment(const CBCGPAppointment& other)
    : m_dtStart(other.m_dtStart), m_dtFinish(other.m_dtFinish), m_strDescription(other.m_strDescription),
      m_bAllDay(other.m_bAllDay), m_clrBackground(other.m_clrBackground), m_clrForeground(other.m_clrForeground),
      m_clrDuration(other.m_clrDuration),
      m_pRecurrence(other.m_pRecurrence ? std::make_unique<CBCGPRecurrence>(*other.m_pRecurrence) : nullptr),
      m_bClone(other.m_bClone), m_dtClone(other.m_dtClone), m_nRecurrenceID(other.m_nRecurrenceID),
      m_Images(other.m_Images)
{
}

// Written out by hand because the owned recurrence needs a deep copy. A new member has to be added
// here and in the copy constructor, or copies will lose it.
CBCGPAppointment& CBCGPAppointment::operator=(const CBCGPAppointment& other)
{
    if (this == &other)
        return *this;
    m_dtStart = other.m_dtStart;
    m_dtFinish = other.m_dtFinish;
    m_strDescription = other.m_strDescription;
    m_bAllDay = other.m_bAllDay;
    m_clrBackground = other.m_clrBackground;
    m_clrForeground = other.m_clrForeground;
    m_clrDuration = other.m_clrDuration;
    m_pRecurrence = other.m_pRecurrence ? std::make_unique<CBCGPRecurrence>(*other.m_pRecurrence) : nullptr;
    m_bClone = other.m_bClone;
    m_dtClone = other.m_dtClone;
    m_nRecurrenceID = other.m_nRecurrenceID;
    m_Images = other.m_Images;
    return *this;
}

void CBCGPAppointment::AddImage(int image, bool bAppend)
{
    if (bAppend)
        m_Images.push_back(image);
    else
        m_Images.insert(m_Images.begin(), image);
}

std::unique_ptr<CBCGPAppointment> CBCGPAppointment::Clone() const
{
    return std::make_unique<CBCGPAppointment>(*this);
}

void CBCGPAppointment::SetInterval(const COleDateTime& start, const COleDateTime& finish)
{
    m_dtStart = start;
    m_dtFinish = finish;
    // A clone carries a copy of the series' recurrence, but moving the clone must not move that
    // rule.
    CBCGPRecurrenceBaseRule* pRule = m_pRecurrence && !m_bClone ? m_pRecurrence->GetRule() : nullptr;
    long day = 0, second = 0;
    // Without a readable start the appointment's own dates have changed but the rule keeps its old
    // ones.
    if (!pRule || !Split(start, day, second))
        return;
    pRule->SetDateStart(Midnight(day));
    // A finish that is not valid or lies before the start gives a duration of zero; the rule's
    // reader refuses negative ones.
    COleDateTimeSpan duration = finish.GetStatus() == COleDateTime::valid ? finish - start : COleDateTimeSpan(0.0);
    if (duration.m_span < 0)
        duration = COleDateTimeSpan(0.0);
    // The time of day goes in as a fraction of a day: 09:00 is 32400 / 86400 = 0.375.
    pRule->SetTimeInterval(COleDateTimeSpan(static_cast<double>(second) / kSecondsPerDay), duration);
}

void CBCGPAppointment::SetRecurrenceRule(const CBCGPRecurrenceBaseRule& rule)
{
    // The caller keeps its rule and this takes a copy. The recurrence is new, so earlier
    // exceptions are gone, and the appointment's own interval is reset from the rule.
    m_pRecurrence = std::make_unique<CBCGPRecurrence>(rule.CreateCopy());
    m_bClone = false;
    m_dtStart = rule.GetDateStart() + rule.GetTimeStart();
    m_dtFinish = m_dtStart + rule.GetDuration();
}

void CBCGPAppointment::RemoveRecurrence()
{
    m_pRecurrence.reset();
    m_bClone = false;
    m_dtClone = COleDateTime();
}

std::unique_ptr<CBCGPAppointment> CBCGPAppointment::CreateRecurrenceClone(const COleDateTime& date) const
{
    const CBCGPRecurrenceBaseRule* pRule = m_pRecurrence ? m_pRecurrence->GetRule() : nullptr;
    long day = 0, second = 0;
    // Null for an appointment with no rule, for one that is itself a clone, and for a day outside
    // the series or excepted from it.
    if (!pRule || m_bClone || !Split(date, day, second) || !pRule->IsOccurrence(date) ||
        m_pRecurrence->IsException(date))
        return nullptr;
    // The copy brings the recurrence along. m_bClone is what stops the clone from producing clones
    // of its own.
    std::unique_ptr<CBCGPAppointment> pClone = Clone();
    pClone->m_bClone = true;
    // A class whose copy goes through its archive form loses the number.
    pClone->m_nRecurrenceID = m_nRecurrenceID;
    pClone->m_dtClone = Midnight(day);
    pClone->m_dtStart = Midnight(day) + pRule->GetTimeStart();
    pClone->m_dtFinish = pClone->m_dtStart + pRule->GetDuration();
    return pClone;
}

std::vector<std::unique_ptr<CBCGPAppointment>> CBCGPAppointment::GetRecurrenceClones(const COleDateTime& from,
                                                                                     const COleDateTime& to) const
{
    std::vector<std::unique_ptr<CBCGPAppointment>> clones;
    const CBCGPRecurrenceBaseRule* pRule = m_pRecurrence ? m_pRecurrence->GetRule() : nullptr;
    long first = 0, last = 0, second = 0;
    if (!pRule || m_bClone || !Split(from, first, second) || !Split(to, last, second))
        return clones;
    // The zero date ends the series (so no series holds 30 December 1899).
    COleDateTime date = pRule->GetNextEventDay(Midnight(first - 1));
    while (date.m_dt != 0.0 && clones.size() < kMaxClones) {
        long day = 0;
        if (!Split(date, day, second) || day > last)
            break;
        // An excepted day gives null and is passed over; the search still moves on from it.
        if (std::unique_ptr<CBCGPAppointment> pClone = CreateRecurrenceClone(date))
            clones.push_back(std::move(pClone));
        date = pRule->GetNextEventDay(date);
    }
    return clones;
}

void CBCGPAppointment::GetProperties(CBCGPAppointmentPropertyList& props) const
{
    props.Add(BCGP_APPOINTMENT_PROPERTY_DATE_START, m_dtStart);
    props.Add(BCGP_APPOINTMENT_PROPERTY_DATE_FINISH, m_dtFinish);
    props.Add(BCGP_APPOINTMENT_PROPERTY_DESCRIPTION, m_strDescription);
    // The flag and the colours go in as long, and SetProperties has to ask for them under that
    // same type.
    props.Add(BCGP_APPOINTMENT_PROPERTY_ALLDAY, static_cast<long>(m_bAllDay ? 1 : 0));
    props.Add(BCGP_APPOINTMENT_PROPERTY_CLR_BACKGROUND, static_cast<long>(m_clrBackground));
    props.Add(BCGP_APPOINTMENT_PROPERTY_CLR_FOREGROUND, static_cast<long>(m_clrForeground));
    props.Add(BCGP_APPOINTMENT_PROPERTY_CLR_DURATION, static_cast<long>(m_clrDuration));
}

void CBCGPAppointment::SetProperties(const CBCGPAppointmentPropertyList& props)
{
    const auto* pStart = props.GetAs<COleDateTime>(BCGP_APPOINTMENT_PROPERTY_DATE_START);
    const auto* pFinish = props.GetAs<COleDateTime>(BCGP_APPOINTMENT_PROPERTY_DATE_FINISH);
    // The dates go through SetInterval so that the rule follows them. If just one was given, the
    // other keeps its current value; properties that are absent change nothing.
    if (pStart || pFinish)
        SetInterval(pStart ? *pStart : m_dtStart, pFinish ? *pFinish : m_dtFinish);
    if (const auto* pText = props.GetAs<std::string>(BCGP_APPOINTMENT_PROPERTY_DESCRIPTION))
        m_strDescription = *pText;
    if (const auto* pAllDay = props.GetAs<long>(BCGP_APPOINTMENT_PROPERTY_ALLDAY))
        m_bAllDay = *pAllDay != 0;
    if (const auto* pColor = props.GetAs<long>(BCGP_APPOINTMENT_PROPERTY_CLR_BACKGROUND))
        m_clrBackground = static_cast<COLORREF>(*pColor);
    if (const auto* pColor = props.GetAs<long>(BCGP_APPOINTMENT_PROPERTY_CLR_FOREGROUND))
        m_clrForeground = static_cast<COLORREF>(*pColor);
    if (const auto* pColor = props.GetAs<long>(BCGP_APPOINTMENT_PROPERTY_CLR_DURATION))
        m_clrDuration = static_cast<COLORREF>(*pColor);
}

void CBCGPAppointment::Serialize(CArchive& ar)
{
    const CBCGPRecurrenceBaseRule* pRule = m_pRecurrence ? m_pRecurrence->GetRule() : nullptr;
    if (ar.IsStoring()) {
        // Testing pRule first also guards the use of m_pRecurrence. Exceptions are written only
        // along with a rule, as the reader demands.
        const bool bExceptions = pRule && !m_pRecurrence->GetExceptionDays().empty();
        DWORD flags = (pRule ? kFlagRecurrence : 0) | (m_bClone ? kFlagClone : 0) | (bExceptions ? kFlagExceptions : 0);
        // The fixed fields come first, then the clone's date, the rule and the exceptions as the
        // flags say. Reading follows the same order, so any change must be made on both sides.
        ar << kVersion << m_dtStart << m_dtFinish << m_strDescription << m_bAllDay << m_clrBackground
           << m_clrForeground << m_clrDuration << flags;
        if (m_bClone)
            ar << m_dtClone;
        if (pRule) {
            ar << pRule->GetID();
            // Serialize is not const because it also loads. On a storing archive it only reads the
            // rule.
            const_cast<CBCGPRecurrenceBaseRule*>(pRule)->Serialize(ar);
        }
        if (bExceptions) {
            ar << static_cast<DWORD>(m_pRecurrence->GetExceptionDays().size());
            for (long day : m_pRecurrence->GetExceptionDays())
                ar << Midnight(day);
        }
        return;
    }
    LONG version = 0;
    ar >> version;
    if (version != kVersion)
        BadSchema();
    DWORD flags = 0;
    ar >> m_dtStart >> m_dtFinish >> m_strDescription >> m_bAllDay >> m_clrBackground >> m_clrForeground >>
        m_clrDuration >> flags;
    // We write UTF-8; older writers wrote the legacy code page.
    m_strDescription = StoredBytesToUtf8(m_strDescription);
    // An unknown bit would announce a part of unknown length, after which nothing could be read in
    // step.
    if ((flags & ~(kFlagRecurrence | kFlagClone | kFlagExceptions)) != 0 ||
        ((flags & kFlagExceptions) && !(flags & kFlagRecurrence)))
        BadSchema();
    m_bClone = (flags & kFlagClone) != 0;
    // The object may have been in use before, so the old clone date and recurrence are cleared
    // even if the record has none.
    m_dtClone = COleDateTime();
    if (m_bClone)
        ReadValidDate(ar, m_dtClone);
    m_pRecurrence.reset();
    if (flags & kFlagRecurrence) {
        DWORD id = 0;
        ar >> id;
        std::unique_ptr<CBCGPRecurrenceBaseRule> pNew = CBCGPRecurrenceBaseRule::CreateRule(id);
        if (!pNew)
            BadSchema();
        // The rule is read completely before the recurrence takes it, so a record that throws here
        // leaves no recurrence behind.
        pNew->Serialize(ar);
        m_pRecurrence = std::make_unique<CBCGPRecurrence>(std::move(pNew));
    }
    if (flags & kFlagExceptions) {
        DWORD n = 0;
        ar >> n;
        // Each takes 12 bytes: a count beyond what is left is damage, found
        // when the reading runs short.
        for (DWORD i = 0; i < n; ++i) {
            COleDateTime date;
            ReadValidDate(ar, date);
            long day = 0, second = 0;
            // The result needs no check, as ReadValidDate has just split the same date.
            Split(date, day, second);
            // Exceptions are written as midnights, so a time of day here means a damaged record.
            if (second != 0)
                BadSchema();
            // Goes through the sorted insert, so a record with days out of order or repeated still
            // gives a list IsException can search.
            m_pRecurrence->AddExceptionDay(day);
        }
    }
}
