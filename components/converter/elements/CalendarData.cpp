/*
 * Loads, stores and converts a calendar: its tasks with their recurrences, and a diary of one text
 * per day. The archive's version picks the layout, and the store side has to write its fields in
 * the order the load side takes them. A task packs its settings and the presence of its optional
 * parts into one word, and the task and diary lists carry no count but end with an empty entry.
 * Loaded tasks are repaired or dropped before they join the list. Conversion out files both tasks
 * and diary texts as calendar tasks; conversion in fills the task list alone.
 */
#include "components/converter/elements/CalendarData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "platform/logbook/logbook.h"
#include "platform/planner/planner.h"

#include <algorithm>
#include <ctime>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
QBX_IMPLEMENT_SERIAL(CCalendarData, CCollectionData, 0)

namespace {

bool Bit(DWORD word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

// Takes a mask, whereas Bit takes a bit number.
void SetBit(DWORD& word, DWORD mask, bool on)
{
    word = on ? (word | mask) : (word & ~mask);
}

// Midnight (local time) of an old date in seconds; false when it is no date
// local time can express.
bool MidnightSeconds(DWORD date, LONGLONG& seconds)
{
    const CDate d = OldDateOf(date);
    if (!d.IsValid())
        return false;
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 9 March 2005 becomes 105, 2, 9. The -1 in
    // tm_isdst lets mktime work out daylight saving for that date.
    local.tm_year = d.GetYear() - 1900;
    local.tm_mon = d.GetMonth() - 1;
    local.tm_mday = d.GetDay();
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1))
        return false;
    seconds = t;
    return true;
}

// The local date of a time stamp as an old date; 0 when none.
DWORD OldDateOfStamp(LONGLONG seconds)
{
    const COleDateTime t = LocalOleTime(seconds);
    if (t.GetStatus() != COleDateTime::valid)
        return 0;
    return CDate(t.GetYear(), t.GetMonth(), t.GetDay()).AsDWORD();
}

bool IsStampValid(LONGLONG seconds)
{
    return LocalOleTime(seconds).GetStatus() == COleDateTime::valid;
}

DWORD Yesterday()
{
    CDate today;
    today.SetToday();
    CDate d;
    // Goes through the day number so that the first of a month steps back into the month before.
    d.FromScalar(today.GetScalar() - 1);
    return d.AsDWORD();
}

}  // namespace

CDate OldDateOf(DWORD value)
{
    CDate d;
    d.FromDWORD(value);
    return d;
}

// ---- CDWordArray ------------------------------------------------------------------------

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_values.size()));
        for (DWORD value : m_values)
            ar << value;
        return;
    }
    const DWORD n = ar.ReadCount();
    m_values.clear();
    // Grown as the values come: a count beyond the bytes runs short first.
    for (DWORD i = 0; i < n; ++i) {
        DWORD value = 0;
        ar >> value;
        m_values.push_back(value);
    }
}

// ---- CRecur ----------------------------------------------------------------------------------

CRecur::CRecur(CTask* pTask) : m_pTask(pTask)
{
    // The task owns the recurrence and must stay at the same address while it lives:
    // MakePlannerRule and ApplyExceptions read its start time through this pointer.
    QBX_ASSERT(pTask != nullptr);
}

void CRecur::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CRecur::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        // The low three bits hold the kind, the high five the interval. Below 88 the byte stands
        // twice; the reader drops the second.
        ar << m_byRule;
        if (v < 88)
            ar << m_byRule;
        ar << m_dwUntil << m_dwLastDone;
        WORD data = m_wData;
        // Kind 2 has five week bits and then seven weekday bits, but the layout below 88 has four
        // week bits. The weekdays move down one bit and the fifth week becomes the fourth: 0x30,
        // the fifth Sunday, is written as 0x18.
        if (GetKind() == 2 && v < 88) {
            data = static_cast<WORD>((m_wData & 0xF) | ((m_wData >> 1) & ~0xF));
            if (m_wData & 0x10)
                data |= 0x08;
        }
        ar << data;
        if (v >= 58)
            ar.WriteObject(m_pExceptions.get());
    } else {
        ar >> m_byRule;
        if (v < 88) {
            BYTE copy = 0;
            ar >> copy;
        }
        WORD data = 0;
        ar >> m_dwUntil >> m_dwLastDone >> data;
        // Undoes the move: the four week bits stay and the rest is doubled, so 0x18 comes back as
        // 0x28, the fourth Sunday. The rule byte must have been read already, as the kind comes
        // from it.
        if (GetKind() == 2 && v < 88)
            data = static_cast<WORD>((data & 0xF) + 2 * (data & 0xFFF0));
        m_wData = data;
        m_pExceptions.reset();
        if (v >= 58) {
            std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CDWordArray));
            m_pExceptions.reset(static_cast<CDWordArray*>(object.release()));
        }
    }
    QBX_CONVLOG("Finished CRecur::Serialize");
}

// A recurrence without end must carry kNoEnd in m_dwUntil, as 0 is refused there. A zero in
// m_dwLastDone is allowed and stands for no date.
bool CRecur::IsValid() const
{
    if (GetEvery() < 1 || GetKind() > 5)
        return false;
    if (m_dwUntil == 0 || !OldDateOf(m_dwUntil).IsValid())
        return false;
    return m_dwLastDone == 0 || OldDateOf(m_dwLastDone).IsValid();
}

// Kind 0 is daily, 1 weekly, 2 monthly on a weekday of a given week, 3 monthly on a day number, 4
// yearly on a date and 5 the last day of the month. A null result makes CTask::ConvertOut leave
// the task as a single one.
std::unique_ptr<CBCGPRecurrenceBaseRule> CRecur::MakePlannerRule() const
{
    if (!m_pTask) {
        QBX_ASSERT(false && "pTask");
        return nullptr;
    }
    const int every = GetEvery();
    const int kind = GetKind();
    if (kind > 5) {
        QBX_ASSERT(false && "FALSE");
        return nullptr;
    }
    const COleDateTime begin = LocalOleTime(m_pTask->m_tBegin);
    // The rule gets the date only, at midnight; CTask::ConvertOut adds the time of day with
    // SetTimeInterval.
    auto start = [&](CBCGPRecurrenceBaseRule& rule) {
        rule.SetDateStart(COleDateTime(begin.GetYear(), begin.GetMonth(), begin.GetDay(), 0, 0, 0));
    };
    auto limit = [&](CBCGPRecurrenceBaseRule& rule) {
        if (m_dwUntil == kNoEnd) {
            rule.SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_NONE);
            return;
        }
        const CDate until = OldDateOf(m_dwUntil);
        rule.SetLimitDate(COleDateTime(until.GetYear(), until.GetMonth(), until.GetDay(), 0, 0, 0));
        rule.SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
    };
    // Indexed by the kind, so the order matters; the check above keeps the index at 5 or less.
    // Kinds 2, 3 and 5 share the monthly rule and part further down.
    static constexpr DWORD kRuleOfKind[] = {BCGP_PLANNER_RULE_DAILY,   BCGP_PLANNER_RULE_WEEKLY,
                                            BCGP_PLANNER_RULE_MONTHLY, BCGP_PLANNER_RULE_MONTHLY,
                                            BCGP_PLANNER_RULE_YEARLY,  BCGP_PLANNER_RULE_MONTHLY};
    std::unique_ptr<CBCGPRecurrenceBaseRule> pRule = CBCGPRecurrenceBaseRule::CreateRule(kRuleOfKind[kind]);
    if (kind == 0) {
        auto* pDaily = dynamic_cast<CBCGPRecurrenceRuleDaily*>(pRule.get());
        if (!pDaily) {
            QBX_ASSERT(false && "pDailyRule");
            return nullptr;
        }
        pDaily->SetType(BCGP_REC_RULE_DAILY_TYPE_DAY);
        pDaily->SetSpan(every);
        start(*pDaily);
        limit(*pDaily);
        return pRule;
    }
    if (kind == 1) {
        auto* pWeekly = dynamic_cast<CBCGPRecurrenceRuleWeekly*>(pRule.get());
        if (!pWeekly) {
            QBX_ASSERT(false && "pWeeklyRule");
            return nullptr;
        }
        // Without a weekday the rule would have no day to fall on. The mask 0x3E, Monday to
        // Friday, becomes 0x1F in the shift below.
        if ((m_wData & 0x7F) == 0) {
            QBX_CONVLOG("A weekly recurrence without weekdays is dropped");
            return nullptr;
        }
        start(*pWeekly);
        pWeekly->SetSpan(every);
        limit(*pWeekly);
        // Old bits 1-6 (Monday to Saturday) become bits 0-5, Sunday bit 6.
        pWeekly->SetDays(((m_wData >> 1) & 0x3F) | ((m_wData & 0x01) << 6));
        return pRule;
    }
    if (kind == 4) {
        auto* pYearly = dynamic_cast<CBCGPRecurrenceRuleYearly*>(pRule.get());
        if (!pYearly) {
            QBX_ASSERT(false && "pYearlyRule");
            return nullptr;
        }
        // Bits 0 to 3 hold the month and bits 4 to 8 the day: 0x193 is month 3, day 25. The
        // interval is not used for this kind.
        const int month = m_wData & 15;
        const int day = (m_wData >> 4) & 31;
        if (month < 1 || month > 12 || day < 1) {
            QBX_CONVLOG("A yearly recurrence on no date is dropped");
            return nullptr;
        }
        start(*pYearly);
        limit(*pYearly);
        pYearly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAY);
        pYearly->SetDayMonth(month);
        pYearly->SetDay(day);
        return pRule;
    }
    auto* pMonthly = dynamic_cast<CBCGPRecurrenceRuleMonthly*>(pRule.get());
    if (!pMonthly) {
        QBX_ASSERT(false && "pMonthlyRule");
        return nullptr;
    }
    start(*pMonthly);
    limit(*pMonthly);
    if (kind == 3) {
        pMonthly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAY);
        pMonthly->SetDay(m_wData & 31);
        pMonthly->SetDaySpan(every);
        return pRule;
    }
    pMonthly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
    if (kind == 5) {
        pMonthly->SetDayTypeDay(BCGP_REC_RULE_DAYTYPE_LAST);
        pMonthly->SetDayTypeWeekDay(BCGP_REC_RULE_DAYTYPE_DAY);
        pMonthly->SetDayTypeSpan(every);
        return pRule;
    }
    // The highest week bit decides; the fifth week is the fourth.
    int week = BCGP_REC_RULE_DAYTYPE_FIRST;
    // The rule takes one week, so with the bits of the first and second week set, 0x03, the second
    // is used.
    if (m_wData & 0x18)
        week = BCGP_REC_RULE_DAYTYPE_FOURTH;
    else if (m_wData & 0x04)
        week = BCGP_REC_RULE_DAYTYPE_THIRD;
    else if (m_wData & 0x02)
        week = BCGP_REC_RULE_DAYTYPE_SECOND;
    // Sunday first, then Saturday (8) down to Monday (3); none gives Monday.
    int weekday = BCGP_REC_RULE_DAYTYPE_MONDAY;
    if (m_wData & 0x20) {
        weekday = BCGP_REC_RULE_DAYTYPE_SUNDAY;
    } else {
        // With Monday (bit 6) and Wednesday (bit 8) set, the loop stops at bit 8 and gives 8 - 3 =
        // 5, Wednesday; Monday is lost.
        for (int bit = 11; bit >= 6; --bit) {
            if (m_wData & (1u << bit)) {
                weekday = bit - 3;
                break;
            }
        }
    }
    pMonthly->SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(week));
    pMonthly->SetDayTypeWeekDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(weekday));
    pMonthly->SetDaySpan(every);
    pMonthly->SetDayTypeSpan(every);
    return pRule;
}

// Returns false when the rule has no old form. Some fields may have been set by then, so the
// caller must discard the object, as CTask::ConvertIn does.
bool CRecur::FromPlannerRule(const CBCGPRecurrence& recurrence, const ::CTask& source)
{
    const CBCGPRecurrenceBaseRule* pRule = recurrence.GetRule();
    if (!pRule)
        return false;
    int kind = 0;
    WORD data = 0;
    switch (pRule->GetID()) {
    case BCGP_PLANNER_RULE_DAILY:
        kind = 0;
        // Every working day: weekly, Monday to Friday.
        if (static_cast<const CBCGPRecurrenceRuleDaily*>(pRule)->GetType() == BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS) {
            kind = 1;
            data = 0x3E;
        }
        break;
    case BCGP_PLANNER_RULE_WEEKLY: {
        kind = 1;
        // The planner counts from Monday in bit 0, the old mask from Sunday.
        const DWORD days = static_cast<const CBCGPRecurrenceRuleWeekly*>(pRule)->GetDays();
        // The inverse of the shift in MakePlannerRule: 0x1F, Monday to Friday, gives 0x3E, and
        // Sunday alone, 0x40, gives 0x01.
        data = static_cast<WORD>(((days << 1) & 0x7E) | ((days >> 6) & 0x01));
        break;
    }
    case BCGP_PLANNER_RULE_MONTHLY: {
        const auto* pMonthly = static_cast<const CBCGPRecurrenceRuleMonthly*>(pRule);
        if (pMonthly->GetForm() == CBCGPRecurrenceRuleMonthly::ON_DAY) {
            kind = 3;
            data = static_cast<WORD>(pMonthly->GetDay() & 31);
        } else if (pMonthly->GetWeekday() == 0) {
            // Of the day kinds only the last day has an old form.
            if (pMonthly->GetDayTypeWeekDay() != BCGP_REC_RULE_DAYTYPE_DAY ||
                pMonthly->GetDayTypeDay() != BCGP_REC_RULE_DAYTYPE_LAST)
                return false;
            kind = 5;
        } else {
            // The last week has no old form nearer than the fifth.
            kind = 2;
            // Weeks 1 to 5 take bits 0 to 4, and weekdays 1 (Sunday) to 7 take bits 5 to 11. The
            // second Tuesday is 0x02 with 0x80, so 0x82.
            data = static_cast<WORD>((1u << (std::clamp(pMonthly->GetWeek(), 1, 5) - 1)) |
                                     (1u << (4 + std::clamp(pMonthly->GetWeekday(), 1, 7))));
        }
        break;
    }
    case BCGP_PLANNER_RULE_YEARLY: {
        const auto* pYearly = static_cast<const CBCGPRecurrenceRuleYearly*>(pRule);
        if (pYearly->GetType() != BCGP_REC_RULE_MONTHLY_TYPE_DAY)
            return false;
        kind = 4;
        data = static_cast<WORD>((pYearly->GetMonth() & 15) | ((pYearly->GetDay() & 31) << 4));
        break;
    }
    default:
        return false;
    }
    // A yearly rule, and the working-day rule that was turned into a weekly one, get an interval
    // of 1. Others are limited to 31, the most that five bits can hold: every 45 days becomes
    // every 31.
    const bool bEveryOne = kind == 4 || (kind == 1 && pRule->GetID() == BCGP_PLANNER_RULE_DAILY);
    const int every = bEveryOne ? 1 : std::clamp(pRule->GetEvery(), 1, 31);
    // Every second week gives 1 | (2 << 3) = 0x11.
    m_byRule = static_cast<BYTE>(kind | (every << 3));
    m_wData = data;
    switch (pRule->GetLimitType()) {
    case BCGP_RECURRENCE_RULE_LIMIT_NONE:
        m_dwUntil = kNoEnd;
        break;
    case BCGP_RECURRENCE_RULE_LIMIT_DATE: {
        const COleDateTime& until = pRule->GetLimitDate();
        m_dwUntil = CDate(until.GetYear(), until.GetMonth(), until.GetDay()).AsDWORD();
        break;
    }
    default: {
        // A count of occurrences ends on the date of the last one.
        COleDateTime last = pRule->GetFirstOccurrence();
        // Starts from the first occurrence, so a count of 3 steps twice. A date of 0.0 means that
        // the rule has no further day, and the last one found is then used.
        for (int i = 1; i < pRule->GetLimitCount() && last.m_dt != 0.0; ++i) {
            const COleDateTime next = pRule->GetNextEventDay(last);
            if (next.m_dt == 0.0)
                break;
            last = next;
        }
        if (last.m_dt == 0.0)
            return false;
        m_dwUntil = CDate(last.GetYear(), last.GetMonth(), last.GetDay()).AsDWORD();
        break;
    }
    }
    if (!OldDateOf(m_dwUntil).IsValid())
        return false;
    m_dwLastDone = source.GetLastDone().IsValid() ? source.GetLastDone().AsDWORD() : 0;
    const COleDateTime& begin = source.GetStart();
    // Cancelled days are stored as distances from the start date: a start on 3 March and a
    // cancelled 10 March give 7.
    const long origin = CDate(begin.GetYear(), begin.GetMonth(), begin.GetDay()).GetScalar();
    m_pExceptions.reset();
    if (!recurrence.GetExceptionDays().empty()) {
        m_pExceptions = std::make_unique<CDWordArray>();
        for (long day : recurrence.GetExceptionDays())
            m_pExceptions->m_values.push_back(static_cast<DWORD>(day - origin));
    }
    return true;
}

// Works on the recurrence the target already holds, so SetRecurrenceRule must have run first. The
// offsets count from the task's start date, as FromPlannerRule writes them.
void CRecur::ApplyExceptions(::CTask& target) const
{
    if (!m_pExceptions || m_pExceptions->m_values.empty())
        return;
    CBCGPRecurrence* pRecurrence = target.GetRecurrence();
    if (!pRecurrence || !m_pTask) {
        QBX_ASSERT(false && "pRecurrence");
        return;
    }
    const COleDateTime begin = LocalOleTime(m_pTask->m_tBegin);
    const CDate origin(begin.GetYear(), begin.GetMonth(), begin.GetDay());
    CBCGPAppointmentPropertyList props;
    target.GetProperties(props);
    for (DWORD offset : m_pExceptions->m_values) {
        // Stored as a signed count of days; the date must come after the
        // origin, yet is applied all the same.
        const long days = static_cast<LONG>(offset);
        QBX_ASSERT(days > 0 && "date > origin");
        CDate date;
        date.FromScalar(origin.GetScalar() + days);
        if (!date.IsValid())
            continue;
        if (!pRecurrence->DoException(COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0), props,
                                      false))
            QBX_CONVLOG("A cancelled day is no occurrence: " << days);
    }
}

// ---- CTask -----------------------------------------------------------------------------------

CTask::CTask() = default;
CTask::~CTask() = default;

// Moves the word's bits to their places in m_dwFlags: bit 0 (done), 4 to 6 (warning unit), 7 to 14
// (amount) and 15 (alarm). A warning of 15 minutes, 0x790 in the word, becomes 0xF0200 in the
// flags.
void CTask::SetAlarmFields(DWORD word, int v)
{
    SetBit(m_dwFlags, TF_DONE, Bit(word, 0));
    m_dwFlags = (m_dwFlags & ~TF_WARN_UNIT) | (((word >> 4) & 7u) << 9);
    m_dwFlags = (m_dwFlags & ~TF_WARN_AMOUNT) | (((word >> 7) & 0xFFu) << 16);
    SetBit(m_dwFlags, TF_ALARM, Bit(word, 15));
    // Up to 62 an alarm counts only with a warning unit, and the unit is kept only with bit 16
    // set. Bit 3 switches both off.
    if (v <= 62) {
        if (GetWarnUnit() == 0)
            m_dwFlags &= ~TF_ALARM;
        else if (!Bit(word, 16))
            m_dwFlags &= ~TF_WARN_UNIT;
        if (Bit(word, 3)) {
            m_dwFlags &= ~TF_ALARM;
            m_dwFlags &= ~TF_WARN_UNIT;
        }
    }
}

void CTask::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CTask::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        Store(ar, v);
        QBX_CONVLOG("Finished CTask::Serialize");
        return;
    }
    if (v >= 57)
        LoadCurrent(ar, v);
    else
        LoadOld(ar, v);
    // Fix-ups of every layout.
    if (m_pRecur && v <= 80) {
        if (m_pRecur->GetKind() == 1)
            m_pRecur->m_wData &= static_cast<WORD>(~0x180);
        else if (m_pRecur->GetKind() == 2)
            m_pRecur->m_wData &= static_cast<WORD>(~0x3000);
    }
    if (v <= 62 && (m_dwFlags & TF_DONE) && !m_pRecur)
        m_dwFlags &= ~(TF_ALARM | TF_WARN_UNIT);
    if (v < 70 && m_pRecur && m_pRecur->m_dwLastDone == 0 && ((m_dwFlags & TF_ALARM) || GetWarnUnit() != 0))
        m_pRecur->m_dwLastDone = Yesterday();
    if (v >= 93)
        ar >> m_strSecond;
    QBX_CONVLOG("Finished CTask::Serialize");
}

void CTask::LoadCurrent(CArchive& ar, int v)
{
    DWORD word = 0;
    // The bits of word say which optional parts follow. Each part must be read in the order below
    // even if its value is dropped, or the next field starts at the wrong byte.
    ar >> m_strNote >> word;
    SetBit(m_dwFlags, TF_ALLDAY, Bit(word, 1));
    SetAlarmFields(word, v);
    m_dwFlags = (m_dwFlags & ~TF_VALUE) | ((word >> 17) & 0x1F);
    SetBit(m_dwFlags, TF_SWITCH8, Bit(word, 22));
    if (v >= 93)
        m_dwFlags = (m_dwFlags & ~TF_SWITCHES_24) | (((word >> 30) & 3u) << 24);
    // No note and no reference together mark the end of the task list.
    SetBit(m_dwFlags, TF_EMPTY, m_strNote.empty() && !Bit(word, 23));
    if (v >= 74 && Bit(word, 25)) {
        ar >> m_dwReserved1;
        if (v < 76) {
            DWORD dropped = 0;
            ar >> dropped;
        }
        if (v >= 86)
            ar >> m_dwReserved2;
    }
    if (IsAllDay()) {
        DWORD date = 0;
        ar >> date;
        LONGLONG midnight = -1;
        if (!MidnightSeconds(date, midnight))
            midnight = -1;   // no valid time: the repair drops the task
        m_tBegin = m_tEnd = midnight;
    } else {
        ar >> m_tBegin >> m_tEnd;
    }
    if (Bit(word, 2)) {
        m_pRecur = std::make_unique<CRecur>(this);
        m_pRecur->Serialize(ar);
    }
    if (Bit(word, 23))
        ar >> m_dwReference;
    if (v >= 72 && Bit(word, 24)) {
        QBX_CONVLOG("Trying CExec::Serialize");
        RaiseUnreadablePart("program of a task", "CTask::Serialize");
    }
    if (v >= 80 && Bit(word, 26)) {
        QBX_CONVLOG("Read SyncAttr");
        m_pSyncAttributes = std::make_unique<std::array<BYTE, 28>>();
        for (BYTE& b : *m_pSyncAttributes)
            ar >> b;
    }
    m_dwSwitches = (word >> 27) & 3u;
    // A missing count means 0; Store leaves the count out in that case.
    if (Bit(word, 29))
        ar >> m_dwCount;
    else
        m_dwCount = 0;
}

void CTask::LoadOld(CArchive& ar, int v)
{
    // Here the times come before the note, and an all-day task has both of them as well.
    ar >> m_tBegin >> m_tEnd;
    if (v < 48) {
        // Written in the zone of UTC+8 (a bias of -480 minutes).
        std::time_t now = std::time(nullptr);
        std::tm local{};
        if (::localtime_r(&now, &local)) {
            const long bias = -local.tm_gmtoff / 60;
            m_tBegin += (bias - 480) * 60LL;
            m_tEnd += (bias - 480) * 60LL;
        }
    }
    DWORD word = 0;
    ar >> m_strNote >> word;
    SetBit(m_dwFlags, TF_ALLDAY, Bit(word, 1));
    SetAlarmFields(word, v);
    if (v >= 53) {
        m_dwFlags = (m_dwFlags & ~TF_VALUE) | ((word >> 17) & 0x1F);
        SetBit(m_dwFlags, TF_SWITCH8, Bit(word, 22));
        SetBit(m_dwFlags, TF_EMPTY, m_strNote.empty() && !Bit(word, 23));
    } else {
        // Before 53 the value is one bit narrower, so the bits after it stand one place lower: the
        // switch at 21 and the reference bit, tested from 52, at 22.
        m_dwFlags = (m_dwFlags & ~TF_VALUE) | ((word >> 17) & 0x0F);
        SetBit(m_dwFlags, TF_SWITCH8, Bit(word, 21));
        SetBit(m_dwFlags, TF_EMPTY, m_strNote.empty() && !(v >= 52 && Bit(word, 22)));
    }
    // The alarm is turned on for all-day tasks of this layout. From 53 a missing warning becomes
    // unit 1 with amount 5, which ConvertOut reads as five minutes.
    if (IsAllDay()) {
        m_dwFlags |= TF_ALARM;
        if (v >= 53 && GetWarnUnit() == 0)
            m_dwFlags = (m_dwFlags & ~(TF_WARN_UNIT | TF_WARN_AMOUNT)) | (1u << 9) | (5u << 16);
    }
    if (Bit(word, 2))
        LoadOldRecurrence(ar, v);
    if ((v >= 53 && Bit(word, 23)) || (v >= 52 && v < 53 && Bit(word, 22)))
        ar >> m_dwReference;
}

void CTask::LoadOldRecurrence(CArchive& ar, int v)
{
    QBX_CONVLOG((v >= 53 ? "Recurring" : "Recurrng2"));
    m_pRecur = std::make_unique<CRecur>(this);
    WORD rule = 0, data = 0;
    DWORD until = 0;
    // Sixteen bits hold the rule, of which the low byte is kept. Unlike CRecur::Serialize, this
    // reads no last-done date and no exception list.
    ar >> rule >> until >> data;
    m_pRecur->m_byRule = static_cast<BYTE>(rule & 0xFF);
    if (v < 43) {
        // Seconds since 1970: the date of that time.
        until = OldDateOfStamp(static_cast<LONG>(until));
    }
    m_pRecur->m_dwUntil = until;
    m_pRecur->m_wData = data;
    // With no date in the record, a done task is taken as done up to yesterday.
    if (m_dwFlags & TF_DONE)
        m_pRecur->m_dwLastDone = Yesterday();
}

void CTask::Store(CArchive& ar, int v)
{
    // A blank note without a reference would end the list early for the reader, so a real task
    // gets a space. The task in memory changes too.
    if (!IsEmpty() && m_dwReference == 0 && m_strNote.empty())
        m_strNote = " ";
    // Puts each value where LoadCurrent looks for it. The version tests keep the bits of later
    // parts clear in older archives.
    DWORD word = 0;
    word |= Bit(m_dwFlags, 7) ? 1u : 0u;
    word |= IsAllDay() ? 2u : 0u;
    word |= m_pRecur ? 4u : 0u;
    word |= ((m_dwFlags >> 9) & 7u) << 4;
    word |= ((m_dwFlags >> 16) & 0xFFu) << 7;
    word |= Bit(m_dwFlags, 26) ? (1u << 15) : 0u;
    word |= (m_dwFlags & TF_VALUE) << 17;
    word |= Bit(m_dwFlags, 8) ? (1u << 22) : 0u;
    word |= m_dwReference ? (1u << 23) : 0u;
    if (v >= 74)
        word |= 1u << 25;
    if (v >= 80 && m_pSyncAttributes)
        word |= 1u << 26;
    if (v >= 83) {
        word |= (m_dwSwitches & 3u) << 27;
        if (m_dwCount > 0)
            word |= 1u << 29;
    }
    if (v >= 93)
        word |= ((m_dwFlags >> 24) & 3u) << 30;
    ar << m_strNote << word;
    // The parts follow in the order LoadCurrent reads them, and an optional part is written
    // exactly when its bit is set.
    if (Bit(word, 25)) {
        ar << m_dwReserved1;
        if (v < 76)
            ar << static_cast<DWORD>(0);
        if (v >= 86)
            ar << m_dwReserved2;
    }
    if (IsAllDay())
        ar << OldDateOfStamp(m_tBegin);
    else
        ar << m_tBegin << m_tEnd;
    if (m_pRecur)
        m_pRecur->Serialize(ar);
    if (m_dwReference)
        ar << m_dwReference;
    if (Bit(word, 26)) {
        for (BYTE b : *m_pSyncAttributes)
            ar << b;
    }
    if (Bit(word, 29))
        ar << m_dwCount;
    if (v >= 93)
        ar << m_strSecond;
}

// The end is ignored for an all-day task. The note may hold tab, line feed and carriage return but
// no other character below 32.
bool CTask::IsValid() const
{
    if (!IsStampValid(m_tBegin))
        return false;
    if (!IsAllDay() && (!IsStampValid(m_tEnd) || m_tEnd < m_tBegin))
        return false;
    if (m_pRecur && !m_pRecur->IsValid())
        return false;
    return std::none_of(m_strNote.begin(), m_strNote.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Repairs what it can: an end before the begin moves to five minutes after it, so 1000 and 400
// become 1000 and 1300, and an invalid recurrence is removed. Control characters in the note are
// left and do not cost the task. False means a time that cannot be expressed.
bool CTask::MakeValid()
{
    if (!IsStampValid(m_tBegin) || (!IsAllDay() && !IsStampValid(m_tEnd)))
        return false;
    if (!IsAllDay() && m_tEnd < m_tBegin)
        m_tEnd = m_tBegin + 5 * 60;
    if (m_pRecur && !m_pRecur->IsValid())
        m_pRecur.reset();
    return true;
}

HRESULT CTask::ConvertOut(::CTask& target) const
{
    QBX_CONVLOG("Starting CTask::ConvertOut");
    const COleDateTime begin = LocalOleTime(m_tBegin);
    // An all-day task has no end of its own, so it is given one hour.
    const COleDateTime end = IsAllDay() ? begin + COleDateTimeSpan(0, 1, 0, 0) : LocalOleTime(m_tEnd);
    target.SetInterval(begin, end);
    target.SetNote(m_strNote);
    target.SetAllDay(IsAllDay());
    target.SetAlarm(Bit(m_dwFlags, 26));
    target.SetIsDone(Bit(m_dwFlags, 7), CDate());
    target.SetShowTaskInSelector(Bit(m_dwSwitches, 1));
    target.SetEMailByAlarm(Bit(m_dwSwitches, 0));
    const int amount = GetWarnAmount();
    // The span stays zero for unit 0 or 5, and then no warning is set. Unit 4 counts weeks, so an
    // amount of 2 gives 14 days.
    COleDateTimeSpan span(0.0);
    switch (GetWarnUnit()) {
    case 1: span = COleDateTimeSpan(0, 0, amount, 0); break;
    case 2: span = COleDateTimeSpan(0, amount, 0, 0); break;
    case 3: span = COleDateTimeSpan(amount, 0, 0, 0); break;
    case 4: span = COleDateTimeSpan(amount * 7, 0, 0, 0); break;
    default: break;   // 5: the explicit span is never stored
    }
    if (span.m_span > 0)
        target.SetWarning(span);
    if (m_pRecur) {
        // The order matters: the rule gets its time interval before it goes to the target, and the
        // exceptions need the target's recurrence. Without a rule the task stays single.
        if (std::unique_ptr<CBCGPRecurrenceBaseRule> pRule = m_pRecur->MakePlannerRule()) {
            const COleDateTimeSpan start(0, begin.GetHour(), begin.GetMinute(), begin.GetSecond());
            COleDateTimeSpan duration = end - begin;
            if (duration.m_span < 0)
                duration = COleDateTimeSpan(0, 1, 0, 0);
            pRule->SetTimeInterval(start, duration);
            target.SetRecurrenceRule(*pRule);
            m_pRecur->ApplyExceptions(target);
            CDate today;
            today.SetToday();
            target.SetLastDone(today);
        }
    }
    QBX_CONVLOG("Finished CTask::ConvertOut");
    return S_OK;
}

HRESULT CTask::ConvertIn(const ::CTask& source)
{
    QBX_CONVLOG("CTask::ConvertIn");
    std::int64_t begin = 0, end = 0;
    // Both times go through locals, so the task is unchanged when either cannot be expressed. The
    // calendar's conversion stops on this error.
    if (!SecondsOfLocalTime(source.GetStart(), begin) || !SecondsOfLocalTime(source.GetFinish(), end)) {
        QBX_CONVLOG("A task's time cannot be written");
        return E_INVALIDARG;
    }
    m_tBegin = begin;
    m_tEnd = end;
    m_strNote = source.GetNote();
    SetBit(m_dwFlags, TF_ALLDAY, source.IsAllDay());
    SetBit(m_dwFlags, TF_ALARM, source.GetAlarm());
    SetBit(m_dwFlags, TF_DONE, source.GetIsDone(CDate()));
    if (source.HaveExec())
        QBX_CONVLOG("A task's program is not written into the old file");
    // The planner's rule as the old recurrence the import makes it from; a
    // rule without an old form gives the default recurrence, which the old
    // reader drops.
    m_pRecur.reset();
    if (source.IsRecurrence()) {
        m_pRecur = std::make_unique<CRecur>(this);
        // A new object is made because a rule refused halfway may have filled some fields of the
        // first.
        if (!source.GetRecurrence() || !m_pRecur->FromPlannerRule(*source.GetRecurrence(), source))
            m_pRecur = std::make_unique<CRecur>(this);
    }
    m_dwFlags &= ~TF_EMPTY;
    QBX_CONVLOG("CTask::ConvertIn Ok");
    return S_OK;
}

// ---- The diary -----------------------------------------------------------------------------

void COneDayDiaryEntry::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COneDayDiaryEntry::Serialize ");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        // From 86 a flag word comes first; its bit 0 tells that a task follows the text.
        if (v >= 86)
            ar << static_cast<DWORD>(m_pTask ? 1 : 0);
        ar << m_dwDate << m_strText;
        if (v >= 86 && m_pTask)
            m_pTask->Serialize(ar);
    } else {
        DWORD flags = 0;
        if (v >= 86)
            ar >> flags;
        ar >> m_dwDate >> m_strText;
        if (Bit(flags, 0)) {
            m_pTask = std::make_unique<CTask>();
            m_pTask->Serialize(ar);
        }
    }
    QBX_CONVLOG("Finished COneDayDiaryEntry::Serialize ");
}

// Needs the entries in ascending date order. Returns the place of the date or, if it is absent,
// where it would go: with dates 10 and 20, 15 gives 1 and 30 gives 2, both with bExact false.
std::size_t CDiaryArray::FindDate(DWORD date, bool& bExact) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), date,
                               [](const std::unique_ptr<COneDayDiaryEntry>& e, DWORD d) { return e->m_dwDate < d; });
    bExact = it != m_entries.end() && (*it)->m_dwDate == date;
    return static_cast<std::size_t>(it - m_entries.begin());
}

void CDiaryArray::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDiaryArray::Serialize ");
    if (ar.IsStoring()) {
        for (const auto& entry : m_entries) {
            // Empty texts are left out because an empty text ends the list, which is why a default
            // entry is written last.
            if (!entry->m_strText.empty())
                entry->Serialize(ar);
        }
        COneDayDiaryEntry terminator;
        terminator.Serialize(ar);
    } else if (CElementData::GetVersion(ar) >= 67) {
        CConverterParameters& params = GetConverterParameters();
        for (;;) {
            if (params.ConvertMgr.IsCancelled())
                break;
            auto entry = std::make_unique<COneDayDiaryEntry>();
            entry->Serialize(ar);
            if (entry->m_strText.empty())
                break;
            // Keeps the order FindDate needs. If a date occurs twice, the later entry replaces the
            // earlier one.
            bool bExact = false;
            const std::size_t at = FindDate(entry->m_dwDate, bExact);
            if (bExact)
                m_entries[at] = std::move(entry);
            else
                m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        }
    }
    QBX_CONVLOG("Finished CDiaryArray::Serialize ");
}

// ---- CCalendarData ---------------------------------------------------------------------

CCalendarData::CCalendarData()
{
    m_dwFlagsB = (m_dwFlagsB & ~FB_BACKGROUND) | 16u;
}

CCalendarData::~CCalendarData() = default;

// The mark is kept in the shared conversion parameters, not in the calendar, so at most one
// calendar has it.
bool CCalendarData::IsMainCalendar() const
{
    CConverterParameters* params = GetConverterParametersRaw();
    return params && params->MainCalendar == this;
}

void CCalendarData::SetMainCalendar(bool bMain)
{
    CConverterParameters& params = GetConverterParameters();
    if (bMain)
        params.MainCalendar = this;
    else if (params.MainCalendar == this)
        params.MainCalendar = nullptr;
}

void CCalendarData::SerializeTaskList(CArchive& ar, std::vector<std::unique_ptr<CTask>>& tasks)
{
    QBX_CONVLOG("Starting CTaskList::Serialize");
    if (ar.IsStoring()) {
        for (const auto& task : tasks) {
            // An empty task would end the list for the reader, so it is skipped; the default task
            // written last is that end.
            if (!task->IsEmpty())
                task->Serialize(ar);
        }
        CTask terminator;
        terminator.Serialize(ar);
    } else {
        CConverterParameters& params = GetConverterParameters();
        for (;;) {
            if (params.ConvertMgr.IsCancelled())
                break;
            auto task = std::make_unique<CTask>();
            task->Serialize(ar);
            if (task->IsEmpty())
                break;
            // MakeValid runs only for a task that fails IsValid; if it cannot repair the task, the
            // task is freed here.
            if (task->IsValid() || task->MakeValid())
                tasks.push_back(std::move(task));
        }
    }
    QBX_CONVLOG("Finished CTaskList::Serialize");
}

void CCalendarData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CCalendarData::Serialize");
    const int v = GetVersion(ar);
    SerializeTaskList(ar, m_tasks);
    // These two versions hold a second task list, which is read and thrown away. When storing, the
    // local list is empty, so just its end mark is written.
    if (v == 74 || v == 75) {
        std::vector<std::unique_ptr<CTask>> dropped;
        SerializeTaskList(ar, dropped);
    }
    m_diary.Serialize(ar);
    if (ar.IsStoring()) {
        BYTE flags = 0;
        flags |= m_bSwitch0 ? 0x01 : 0;
        if (v >= 74 && IsMainCalendar())
            flags |= 0x02;
        // Bit 2 announces m_nValueB, which follows the flags.
        if (v > 74)
            flags |= 0x04;
        flags |= m_bSwitch3 ? 0x08 : 0;
        if (v >= 74 && m_bSwitch5)
            flags |= 0x20;
        ar << static_cast<WORD>(m_nValueA) << m_tStamp << flags;
        if (flags & 0x04)
            ar << static_cast<DWORD>(m_nValueB);
    } else {
        // Below 43 two 64-bit stamps come first, and the second is kept. From 37 to 42 the stamp
        // read further on replaces it.
        if (v < 43) {
            LONGLONG first = 0;
            ar >> first >> m_tStamp;
        }
        WORD valueA = 0;
        ar >> valueA;
        // Anything above 998 is replaced: 1200 becomes 500.
        m_nValueA = valueA > 998 ? 500 : valueA;
        if (v >= 37)
            ar >> m_tStamp;
        BYTE flags = 0;
        if (v >= 44)
            ar >> flags;
        m_bSwitch0 = Bit(flags, 0);
        // Below 44 there is no flag byte, so this switch defaults to on, while m_bSwitch0 above is
        // off.
        m_bSwitch3 = v >= 44 ? Bit(flags, 3) : true;
        if (v >= 74) {
            DWORD valueB = 500;
            if (Bit(flags, 2))
                ar >> valueB;
            m_nValueB = static_cast<int>(valueB);
            // The first calendar marked as main wins; a later one does not replace it.
            if (Bit(flags, 1) && !GetConverterParameters().MainCalendar)
                SetMainCalendar(true);
            m_bSwitch5 = Bit(flags, 5);
        }
        if (v >= 75 && Bit(flags, 4)) {
            // The handheld's date book table has no reader here: its length
            // is not known, so nothing after it could be read.
            QBX_CONVLOG("Dummy CCalendarPPGate::SerializeTable");
            _brtrace_("Dummy CCalendarPPGate::SerializeTable\n");
            RaiseUnreadablePart("handheld date book", "CCalendarData::Serialize");
        }
    }
    QBX_CONVLOG("Finished CCalendarData::Serialize");
}

HRESULT CCalendarData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_CALENDAR, pNode);
}

HRESULT CCalendarData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pCalendar = dynamic_cast<CCalendarNode*>(pNode);
    if (!pCalendar)
        return E_FAIL;
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CCalendarData::ConvertOutCalendar: Superclass import failed");
        return hr;
    }
    QBX_CONVLOG("Starting CCalendarData::ConvertOutCalendar");
    QBX_CONVLOG("Task number is" << m_tasks.size());
    for (const auto& task : m_tasks) {
        QBX_CONVLOG("Converting task");
        if (task->IsEmpty())
            continue;
        ::CTask current;
        task->ConvertOut(current);
        // A task that cannot be filed fails the whole calendar, while a diary text that cannot is
        // logged and skipped.
        if (!pCalendar->InsertTask(current)) {
            QBX_CONVLOG("A task could not be filed");
            return E_FAIL;
        }
    }
    QBX_CONVLOG("Diary records number is" << m_diary.m_entries.size());
    for (std::size_t i = 0; i < m_diary.m_entries.size(); ++i) {
        QBX_CONVLOG("Converting diary record #" << i << "; Diary get; Text get; Date get");
        const COneDayDiaryEntry& entry = *m_diary.m_entries[i];
        LONGLONG midnight = 0;
        if (!MidnightSeconds(entry.m_dwDate, midnight)) {
            QBX_CONVLOG("Converting diary record - TRY...CATCH#" << i);
            continue;
        }
        const COleDateTime day = LocalOleTime(midnight);
        ::CTask current;
        // A diary text becomes an all-day task whose begin and end are the same midnight, without
        // an alarm.
        current.SetInterval(day, day);
        current.SetAllDay(true);
        CString text = entry.m_strText;
        // Each pair of carriage return and line feed becomes one space, and the search goes on
        // behind that space.
        for (std::size_t at = text.find("\r\n"); at != CString::npos; at = text.find("\r\n", at + 1))
            text.replace(at, 2, " ");
        current.SetNote(text);
        current.SetAlarm(false);
        QBX_CONVLOG("; Data set" << i);
        if (!pCalendar->InsertTask(current)) {
            QBX_CONVLOG("Converting diary record - TRY...CATCH#" << i);
            continue;
        }
    }
    QBX_CONVLOG("Finished CCalendarData::ConvertOutCalendar");
    return hr;
}

HRESULT CCalendarData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CCalendarData::ConvertInCalendar");
    auto* pCalendar = dynamic_cast<CCalendarNode*>(pNode);
    if (!pCalendar) {
        QBX_ASSERT(false && "pCalendarNode");
        return E_FAIL;
    }
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CCalendarData::ConvertInCalendar Failed: " << hr);
        return hr;
    }
    CapTaskNode list;
    pCalendar->AddTaskList(list);
    for (CCalendarTaskNode* pTaskNode : list) {
        if (!pTaskNode) {
            QBX_ASSERT(false && "pTaskNode");
            continue;
        }
        auto task = std::make_unique<CTask>();
        // One task whose time cannot be written fails the conversion; the tasks before it stay in
        // m_tasks.
        hr = task->ConvertIn(pTaskNode->GetTask());
        if (FAILED(hr)) {
            QBX_CONVLOG("CCalendarData::ConvertInCalendar Failed: " << hr);
            return hr;
        }
        m_tasks.push_back(std::move(task));
    }
    QBX_CONVLOG("CCalendarData::ConvertInCalendar Ok");
    return hr;
}

}  // namespace old_qb
