/*
 * Works out the dates on which a task repeats, from a rule byte, a data word, an until date and a
 * list of excepted days. OccursOn tests a single date through Matches. GetNextOccurrence walks
 * forward instead, on a traversal record that FillRecurTraversalFor prepares and Step advances;
 * for rules with weekdays inside months, Step tries day after day with Matches. Both ways have to
 * give the same dates, so a change to a rule belongs in Matches and in Step.
 */
#include "corestore/kinds/CalRecur.h"

#include "corestore/kinds/CalendarTask.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "CalRecur";
// A walk of the month forms that finds no day in this many of the months
// it may fall in ends (no rule of them is that sparse).
constexpr int kMaxMonthsSearched = 400;

// Months from b's month to d's.
long Months(const CDate& d, const CDate& b)
{
    // The days play no part: 31 January to 1 February is one month. The result is negative when d
    // lies in an earlier month than b.
    return d.GetMonth() + 12L * (d.GetYear() - b.GetYear()) - b.GetMonth();
}

CDate Plus(const CDate& date, long days)
{
    CDate out;
    out.FromScalar(date.GetScalar() + days);
    return out;
}

// The month n months after the date's (1 to 12, with the year carried).
void AddMonths(const CDate& date, int n, int& year, int& month)
{
    year = date.GetYear();
    month = date.GetMonth() + n;
    // November plus 14 gives 25: the year grows by (25 - 13) / 12 + 1 = 2 and the month becomes 24
    // % 12 + 1 = 1, January. A sum of 12 stays December of the same year.
    if (month > 12) {
        year += (month - 13) / 12 + 1;
        month = (month - 1) % 12 + 1;
    }
}

CDate DayOfMonth(int year, int month, int day)
{
    // A day the month does not have becomes its last day: 31 in April gives the 30th.
    return CDate(year, month, std::min(day, CDate::dpm(year, month)));
}

}  // namespace

CCalRecur::CCalRecur(const CTask* pTask) : m_pTask(pTask)
{
    if (!pTask)
        corestore::Assert("NULL != pTask", kSource, __LINE__);
}

CCalRecur::CCalRecur(const CCalRecur& other) : CCalRecur(other, other.m_pTask) {}

CCalRecur::CCalRecur(const CCalRecur& other, const CTask* pTask)
    : m_pTask(pTask), m_nRule(other.m_nRule), m_Until(other.m_Until), m_LastDone(other.m_LastDone),
      m_pExceptions(other.m_pExceptions ? std::make_unique<std::vector<std::int32_t>>(*other.m_pExceptions) : nullptr),
      m_wData(other.m_wData)
{
    if (!pTask)
        corestore::Assert("NULL != pTask", kSource, __LINE__);
}

CCalRecur& CCalRecur::operator=(const CCalRecur& other)
{
    if (this == &other)
        return *this;
    // The task comes along with the rule, so the begin date is from now on the one of the other's
    // task.
    m_pTask = other.m_pTask;
    m_nRule = other.m_nRule;
    m_Until = other.m_Until;
    m_LastDone = other.m_LastDone;
    m_pExceptions = other.m_pExceptions ? std::make_unique<std::vector<std::int32_t>>(*other.m_pExceptions) : nullptr;
    m_wData = other.m_wData;
    return *this;
}

CCalRecur::~CCalRecur() = default;

void CCalRecur::SetRecurData(DWORD value)
{
    // The low byte is the rule, the next two are its data and the top byte is dropped: 0x00123405
    // gives rule 0x05 and data 0x1234.
    m_nRule = static_cast<BYTE>(value & 0xFF);
    m_wData = static_cast<WORD>((value >> 8) & 0xFFFF);
}

CDate CCalRecur::GetBegin() const
{
    // Asked of the task each time and not kept here. Moving the task therefore moves the
    // exceptions with it, as they are day offsets from this date.
    return m_pTask ? CDate(m_pTask->GetBegin()) : CDate();
}

// --- Exceptions -------------------------------------------------------------------

std::vector<std::int32_t>& CCalRecur::CreateException(std::size_t size)
{
    // An existing list must not be replaced. The new one holds zeros, which the caller has to
    // overwrite with ascending offsets, since the lookups depend on that order.
    corestore::RaiseUnless(m_pExceptions == nullptr, "m_pExceptions == NULL", kSource);
    m_pExceptions = std::make_unique<std::vector<std::int32_t>>(size, 0);
    return *m_pExceptions;
}

bool CCalRecur::IsException(const CDate& date) const
{
    if (!m_pExceptions)
        return false;
    const long offset = date - GetBegin();
    for (std::int32_t entry : *m_pExceptions) {
        if (entry == offset)
            return true;
        // The offsets ascend, so the first larger one ends the search.
        if (entry > offset)
            return false;
    }
    return false;
}

void CCalRecur::ExceptOn(const CDate& date, bool on)
{
    const CDate begin = GetBegin();
    // The begin date cannot be excepted; OccursOn accepts it before it looks at the exceptions.
    if (date == begin)
        return;
    const auto offset = static_cast<std::int32_t>(date - begin);
    if (!m_pExceptions) {
        if (!on)
            return;
        m_pExceptions = std::make_unique<std::vector<std::int32_t>>();
    }
    std::vector<std::int32_t>& list = *m_pExceptions;
    if (list.empty()) {
        if (on)
            list.push_back(offset);
        return;
    }
    // Finds the place that keeps the list ascending: with {7, 21}, offset 14 goes in before 21.
    auto it = std::lower_bound(list.begin(), list.end(), offset);
    if (it != list.end() && *it == offset) {
        if (on)
            return;
        list.erase(it);
        // Removing the last offset drops the list as well, so Save writes the mark 0 and no count.
        if (list.empty())
            m_pExceptions.reset();
        return;
    }
    if (!on)
        return;
    if (it != list.end() && *it <= offset)
        corestore::Assert("idx == size || (long) m_pExceptions->GetAt (idx) > d", kSource, __LINE__);
    list.insert(it, offset);
}

// --- Occurrences -----------------------------------------------------------------------

bool CCalRecur::IsValid() const
{
    // The until date is required, while a null last-done date is allowed.
    return GetEvery() >= 1 && GetRecurType() <= RT_UNDEFINED_RULE && !m_Until.IsNull() && m_Until.IsValid() &&
           (m_LastDone.IsNull() || m_LastDone.IsValid());
}

bool CCalRecur::Matches(const CDate& d, const CDate& b) const
{
    // d is the day asked about and b the begin date. The until date and the exceptions are left to
    // the callers. An interval below 1 is refused because it is the divisor in the tests below.
    const int every = GetEvery();
    if (every < 1)
        return false;
    const long n = d - b;
    const long months = Months(d, b);
    const int dim = d.GetDaysPerMonth();
    const int weekday = d.GetDayOfWeek();
    switch (GetRecurType()) {
    case RT_DAILY: return n % every == 0;
    case RT_WEEKLY: {
        const bool bDay = (m_wData & (1u << (weekday - 1))) != 0;
        // Weeks are counted from the one that holds the begin date and change at weekday 1. With a
        // begin on weekday 5 and every 2, day 3 lies in week (4 + 3) / 7 = 1 and is out; day 10
        // lies in week 2 and is in if its weekday is marked.
        if (!(m_wData & (kFirstWeekOfMonth | kLastWeekOfMonth)))
            return ((b.GetDayOfWeek() - 1 + n) / 7) % every == 0 && bDay;
        if (months % every != 0 || !bDay)
            return false;
        // The first seven days hold the first of each weekday, the last seven the last of each. In
        // a month of 30 days the last seven start at the 24th, since 30 - 24 = 6. The two ranges
        // cannot overlap.
        if (d.GetDay() <= 7)
            return (m_wData & kFirstWeekOfMonth) != 0;
        if (dim - d.GetDay() < 7)
            return (m_wData & kLastWeekOfMonth) != 0;
        return false;
    }
    case RT_MONTHLY_WEEKDAYS: {
        if (months % every != 0)
            return false;
        // Either of the two special days is enough by itself, so they are tested before empty week
        // or weekday masks refuse the date.
        if ((m_wData & m_bFirstDayOnMonth) && d.GetDay() == 1)
            return true;
        if ((m_wData & m_bLastDayOnMonth) && d.GetDay() == dim)
            return true;
        const unsigned weeks = m_wData & 0x1F;
        const unsigned weekdays = (m_wData >> 5) & 0x7F;
        if (!weeks || !weekdays)
            return false;
        // Day 15 is in week 14 / 7 + 1 = 3. Week 5 covers the days from the 29th on, so it is not
        // the same as the last seven days.
        const int week = (d.GetDay() - 1) / 7 + 1;
        return (weeks & (1u << (week - 1))) && (weekdays & (1u << (weekday - 1)));
    }
    case RT_MONTHLY_DAY: {
        const int day = std::min(static_cast<int>(m_wData & 31), dim);
        if (d.GetDay() != day || months % every != 0)
            return false;
        // In the begin month the rule's day counts only if it lies after the begin day.
        return months != 0 || b.GetDay() < day;
    }
    case RT_YEARLY: {
        // The low four bits hold the month and the next five the day: 0x1D2 is day 29 of month 2.
        const int month = m_wData & 0xF;
        if (d.GetMonth() != month)
            return false;
        // A shorter month (February of a common year) uses its last day, as
        // the walk does.
        const int day = std::min(static_cast<int>((m_wData >> 4) & 31), dim);
        const int years = d.GetYear() - b.GetYear();
        if (d.GetDay() != day || years % every != 0)
            return false;
        // In the begin year the rule's date has to lie after the begin date; the month decides
        // first, then the day.
        if (years != 0 || b.GetMonth() < month)
            return true;
        return b.GetMonth() == month && b.GetDay() < day;
    }
    default:
        corestore::Assert("0", kSource, __LINE__);
        return false;
    }
}

bool CCalRecur::OccursOn(const CDate& date) const
{
    const CDate begin = GetBegin();
    if (date < begin || date > m_Until)
        return false;
    // The begin date is an occurrence even when the rule itself would not give it, so this stands
    // before the exceptions and Matches.
    if (date == begin)
        return true;
    if (IsException(date))
        return false;
    return date.IsValid() && Matches(date, begin);
}

bool CCalRecur::FillProgram(std::int16_t* program, std::int16_t& last, WORD mask, int value, const char* pAssertion)
{
    int n = 0;
    // Writes the marked values in ascending order and behind them a negative step back to the
    // first. Mask 0x12 gives {2, 5, -2}: reading on past 5 meets -2 at index 2 and lands on index
    // 0.
    for (int v = 1; v <= 7; ++v) {
        if (mask & (1u << (v - 1)))
            program[n++] = static_cast<std::int16_t>(v);
    }
    if (n == 0) {
        corestore::Assert("nDays > 0", kSource, __LINE__);
        return false;
    }
    program[n] = static_cast<std::int16_t>(-n);
    int i = 0;
    while (i < n && value > program[i])
        ++i;
    // A value that is in the list needs no extra entry; the walk starts at its place.
    if (i < n && program[i] == value) {
        last = static_cast<std::int16_t>(i);
        return true;
    }
    // A value outside the list gets a way in behind the loop, used once. For 3 with {2, 5, -2},
    // index 3 holds 3 and index 4 holds 1 - 4 = -3, which leads to index 1, the 5. For 6 the step
    // is -4, back to the 2.
    last = static_cast<std::int16_t>(n + 1);
    program[n + 1] = static_cast<std::int16_t>(value);
    if (i < n) {
        program[n + 2] = static_cast<std::int16_t>(i - (n + 2));
        if (program[i] <= value)
            corestore::Assert(pAssertion, kSource, __LINE__);
    } else {
        program[n + 2] = static_cast<std::int16_t>(-(n + 2));
    }
    return false;
}

void CCalRecur::FillRecurTraversalFor(RECURTRAVERSALSTRUCT& rt, const CDate& date) const
{
    if (date.IsNull())
        corestore::Assert("UndefinedDate != date", kSource, __LINE__);
    // The rules without a case below need nothing but this date.
    rt.Date = date;
    const int dow = date.GetDayOfWeek();
    switch (GetRecurType()) {
    case RT_WEEKLY: FillProgram(rt.Day, rt.LastDay, m_wData & 0x7F, dow, "rt.Day[i + rt.Day[i]] > DOW"); break;
    case RT_MONTHLY_WEEKDAYS: {
        const WORD weeks = m_wData & 0x1F;
        const WORD weekdays = (m_wData >> 5) & 0x7F;
        if (!weeks || !weekdays) {
            if (!(m_wData & (m_bFirstDayOnMonth | m_bLastDayOnMonth)))
                corestore::Assert("Monthly.m_bFirstDayOnMonth || Monthly.m_bLastDayOnMonth", kSource, __LINE__);
            break;
        }
        const int wom = (date.GetDay() - 1) / 7 + 1;
        const bool bWeekMatched = FillProgram(rt.Week, rt.LastWeek, weeks, wom, "rt.Week[i + rt.Week[i]] > WOM");
        FillProgram(rt.Day, rt.LastDay, weekdays, dow, "rt.Day[i + rt.Day[i]] > DOW");
        // In a week the rule does not name, the next weekday has to be the first of the list,
        // whatever today is. This replaces the position FillProgram has just set, so it must come
        // after it. With all seven weekdays marked the entries reach index 9, the last that
        // AdvanceWeekday reads.
        if (!bWeekMatched) {
            int n = 0;
            while (n < 8 && rt.Day[n] > 0)
                ++n;
            rt.LastDay = static_cast<std::int16_t>(n + 1);
            rt.Day[n + 1] = static_cast<std::int16_t>(dow);
            rt.Day[n + 2] = static_cast<std::int16_t>(-(n + 2));
        }
        break;
    }
    default: break;
    }
}

void CCalRecur::AdvanceWeekday(RECURTRAVERSALSTRUCT& rt, int& prev, int& next)
{
    // An index outside the ten entries reads as 0, which the range tests in Step turn into the end
    // of the walk.
    auto at = [&](int index) { return index >= 0 && index < 10 ? rt.Day[index] : 0; };
    prev = at(rt.LastDay);
    int index = rt.LastDay + 1;
    if (at(index) == 0)
        corestore::Assert("0 != rt.Day[rt.LastDay]", kSource, __LINE__);
    // A negative entry is a distance, not a weekday. With {2, 5, -2} and LastDay 1, prev is 5,
    // index 2 holds -2, and next becomes the 2 at index 0.
    if (at(index) < 0)
        index += at(index);
    rt.LastDay = static_cast<std::int16_t>(index);
    next = at(index);
    if (!(next > 0 && next < 8))
        corestore::Assert("NextDOW > 0 && NextDOW < 8", kSource, __LINE__);
}

bool CCalRecur::Step(RECURTRAVERSALSTRUCT& rt) const
{
    // Moves the date to the next one the rule gives, or returns false to end the walk. Exceptions
    // are not looked at here.
    const int every = GetEvery();
    if (every < 1)
        return false;
    CDate& date = rt.Date;
    switch (GetRecurType()) {
    case RT_DAILY: date = Plus(date, every); return true;
    case RT_WEEKLY:
        if (!(m_wData & (kFirstWeekOfMonth | kLastWeekOfMonth))) {
            int prev = 0, next = 0;
            AdvanceWeekday(rt, prev, next);
            // AdvanceWeekday reports a bad position with Assert and still returns, so its results
            // are tested before they are used.
            if (!(next > 0 && next < 8) || !(prev > 0 && prev < 8))
                return false;
            // A later weekday is in the same week. Otherwise the week changes: from 5 to 2 with
            // every 2 it is 14 - 5 + 2 = 11 days. A single marked weekday gives prev equal to next
            // and so 7 * every days.
            date = Plus(date, next > prev ? next - prev : 7L * every - prev + next);
            return true;
        }
        break;   // the month form: by the days below
    case RT_MONTHLY_WEEKDAYS:
        if (!(m_wData & 0x1F) || !((m_wData >> 5) & 0x7F)) {
            const bool bFirst = (m_wData & m_bFirstDayOnMonth) != 0;
            const bool bLast = (m_wData & m_bLastDayOnMonth) != 0;
            if (!bFirst && !bLast) {
                corestore::Assert("dateFirstOrLastDay != UndefinedDate", kSource, __LINE__);
                return false;
            }
            // The last day of the current month comes first if it is still ahead. With both marks
            // and every 1 the walk goes 1 March, 31 March, 1 April.
            if (bLast && date.GetDay() < date.GetDaysPerMonth()) {
                date = CDate(date.GetYear(), date.GetMonth(), date.GetDaysPerMonth());
                return true;
            }
            int year = 0, month = 0;
            AddMonths(date, every, year, month);
            date = CDate(year, month, bFirst ? 1 : CDate::dpm(year, month));
            return true;
        }
        break;   // weekdays in weeks: by the days below
    case RT_MONTHLY_DAY: {
        const int wanted = m_wData & 31;
        // Shortened to the month's length. Without this, 30 April with a wanted day of 31 would
        // look as if its day were still to come, and the walk would stand still.
        const int day = std::min(wanted, date.GetDaysPerMonth());
        if (date.GetDay() < day) {
            date.Set(date.GetYear(), date.GetMonth(), day);
            return true;
        }
        int year = 0, month = 0;
        AddMonths(date, every, year, month);
        // Starts from the rule's day and not from the current one, so 31 January goes to the end
        // of February and then to 31 March.
        date = DayOfMonth(year, month, wanted);
        return true;
    }
    case RT_YEARLY: {
        const int month = m_wData & 0xF;
        const int day = (m_wData >> 4) & 31;
        // Four bits can also hold 0 and 13 to 15, which are no months.
        if (month < 1 || month > 12)
            return false;
        // The rule's date may still be ahead this year, by month or by day; otherwise the walk
        // goes on by the interval. The day is compared after shortening, since 28 February of a
        // common year already is the date for day 29.
        if (date.GetMonth() < month) {
            date = DayOfMonth(date.GetYear(), month, day);
        } else if (date.GetMonth() == month &&
                   date.GetDay() < std::min(day, CDate::dpm(date.GetYear(), month))) {
            date = DayOfMonth(date.GetYear(), month, day);
        } else {
            date = DayOfMonth(date.GetYear() + every, month, day);
        }
        return true;
    }
    default: corestore::Assert("0", kSource, __LINE__); return false;
    }
    // The days of the months the rule can fall in, one after another: the
    // next day after the current one that the rule gives, or a day after
    // the until date.
    if ((m_wData & 0x7F) == 0 && GetRecurType() == RT_WEEKLY)
        return false;
    const CDate begin = GetBegin();
    CDate day = Plus(date, 1);
    int nMonths = 0;
    while (!(day > m_Until)) {
        // The second modulo keeps the rest between 0 and every - 1 even for a day before the begin
        // month.
        const long rest = ((Months(day, begin) % every) + every) % every;
        if (rest != 0) {
            int year = 0, month = 0;
            // Goes straight to the first day of the next month the rule can fall in: with every 3
            // and a rest of 1 that is two months on. Counting from day 1 keeps the whole of that
            // month in the search.
            AddMonths(CDate(day.GetYear(), day.GetMonth(), 1), static_cast<int>(every - rest), year, month);
            day = CDate(year, month, 1);
            continue;
        }
        if (Matches(day, begin))
            break;
        CDate next = Plus(day, 1);
        // Counts a month when the search leaves it without a hit; months jumped over above are not
        // counted.
        if (next.GetMonth() != day.GetMonth() && ++nMonths >= kMaxMonthsSearched)
            return false;
        day = next;
    }
    date = day;
    // Brings the positions in the two lists in line with the date found. The loop ends at the
    // first entry that is not positive, so the way-in entries behind it are not searched.
    for (int i = 0; i < 10 && rt.Day[i] > 0; ++i) {
        if (rt.Day[i] == day.GetDayOfWeek())
            rt.LastDay = static_cast<std::int16_t>(i);
    }
    const int week = (day.GetDay() - 1) / 7 + 1;
    for (int i = 0; i < 10 && rt.Week[i] > 0; ++i) {
        if (rt.Week[i] == week)
            rt.LastWeek = static_cast<std::int16_t>(i);
    }
    return true;
}

CDate CCalRecur::GetNextOccurrence(RECURTRAVERSALSTRUCT& rt) const
{
    if (rt.Date.IsNull()) {
        corestore::Assert("UndefinedDate != rt.Date", kSource, __LINE__);
        return CDate();
    }
    if (!m_Until.IsValid())
        return CDate();
    // An excepted date is stepped over, but rt stays on it, so the next step goes on from there.
    // The until date itself still counts. rt keeps the returned date, and a further call gives the
    // one after it.
    for (;;) {
        // A walk that left the calendar (a day or month the rule cannot
        // have) ends.
        if (!rt.Date.IsValid() || !Step(rt) || !rt.Date.IsValid() || rt.Date > m_Until)
            return CDate();
        if (m_pExceptions && IsException(rt.Date))
            continue;
        return rt.Date;
    }
}

// --- Stream form ---------------------------------------------------------------------------

void CCalRecur::Save(CQBXStreamHelper& sh) const
{
    // The mark goes first because Load needs it to know whether a count and offsets follow the
    // fixed fields.
    sh << static_cast<std::int32_t>(m_pExceptions ? 1 : 0) << m_nRule << static_cast<std::int16_t>(m_wData)
       << m_Until << m_LastDone;
    if (!m_pExceptions)
        return;
    sh << static_cast<std::int32_t>(m_pExceptions->size());
    for (std::int32_t offset : *m_pExceptions)
        sh << offset;
}

void CCalRecur::Load(CQBXStreamHelper& sh)
{
    std::int32_t has = 0;
    BYTE rule = 0;
    std::int16_t data = 0;
    CDate until, done;
    // Read into locals, in the order Save writes them, so that nothing in the object changes
    // before the checks are done.
    sh >> has >> rule >> data >> until >> done;
    corestore::RaiseUnless(has == 0 || has == 1, "bHasExceptions == 0 || bHasExceptions == 1",
                           "The recurrence's exception mark is neither 0 nor 1", kSource);
    std::unique_ptr<std::vector<std::int32_t>> pExceptions;
    if (has) {
        std::int32_t count = 0;
        sh >> count;
        // Tested before the memory is taken: an offset needs 4 bytes, so with 10 bytes left a
        // count of 3 is refused. The product is formed in 64 bits and cannot overflow.
        corestore::RaiseUnless(count >= 0 && static_cast<std::uint64_t>(count) * 4 <= sh.GetRemaining(),
                               "nCount * 4 <= nRemaining", "The recurrence's exception count exceeds its stream",
                               kSource);
        pExceptions = std::make_unique<std::vector<std::int32_t>>(static_cast<std::size_t>(count));
        for (std::int32_t& offset : *pExceptions)
            sh >> offset;
        // Looks for a neighbour pair that does not ascend, so {7, 7} is refused as well as {9, 3}.
        // IsException and ExceptOn search on the strength of this order.
        corestore::RaiseUnless(std::adjacent_find(pExceptions->begin(), pExceptions->end(),
                                                  [](std::int32_t a, std::int32_t b) { return a >= b; }) ==
                                   pExceptions->end(),
                               "m_pExceptions ascending", "The recurrence's exceptions are out of order", kSource);
        // An empty list becomes none, the same state ExceptOn leaves after removing the last
        // offset.
        if (pExceptions->empty())
            pExceptions.reset();
    }
    // Reached only when all checks have passed; a load that raises leaves the old rule in place.
    m_nRule = rule;
    m_wData = static_cast<WORD>(data);
    m_Until = until;
    m_LastDone = done;
    m_pExceptions = std::move(pExceptions);
}
