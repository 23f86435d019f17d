/*
 * Holds the data of a calendar task, decides when its alarm or warning is due and turns it into
 * bytes and back. The archive form is the centre: Save and Load wrap it for the document stream,
 * and copying a task writes one archive and reads it into the other. Three dates steer the alarms:
 * last done, last warning and the day of the job at the alarm, and SetLastDone keeps them in step.
 * CheckAlarm only reads this state, so an alarm stays due until a caller changes it.
 */
#include "corestore/kinds/CalendarTask.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "platform/wintypes/codepage.h"

#include <cmath>
#include <string>

namespace {

constexpr char kSource[] = "CalendarTask";

// These bits are part of the stored form and must keep their values. Some are plain yes or no
// values, others say that a field follows in the archive.
constexpr DWORD kFlagAlarm = 0x4;
// For a task without recurrence the done date is not written: this bit alone says it is done, and
// loading takes the begin date. kFlagJobDoneIsBegin does the same for the job date.
constexpr DWORD kFlagDoneIsBegin = 0x8;
constexpr DWORD kFlagExec = 0x10;
// The stream form's marks word.
constexpr std::int32_t kMarkExecFromOutside = 0x1;
constexpr DWORD kFlagShowInSelector = 0x20;
constexpr DWORD kFlagSnooze = 0x40;
constexpr DWORD kFlagJobDoneIsBegin = 0x80;
constexpr DWORD kFlagJobDone = 0x100;
constexpr DWORD kFlagLastDone = 0x200;
constexpr DWORD kFlagLastWarning = 0x400;
constexpr DWORD kFlagWarning = 0x800;
constexpr DWORD kFlagEMail = 0x1000;
// The union of the archive bits above, 0x4 to 0x1000. A new flag must be added here too, or
// Serialize rejects every archive that carries it.
constexpr DWORD kKnownFlags = 0x1FFC;

// Date-times count in days, so half a second is 0.5 / 86400. Smaller values are treated as zero,
// which absorbs rounding in the fractions.
constexpr double kHalfSecond = 0.5 / 86400.0;

// A null date is accepted as "not set"; any other value must be a real day, or the archive is
// refused.
CDate ReadDate(CArchive& ar)
{
    DWORD value = 0;
    ar >> value;
    CDate date;
    date.FromDWORD(value);
    if (!date.IsNull() && !date.IsValid())
        throw CArchiveException(CArchiveException::badSchema);
    return date;
}

COleDateTime AtMidnight(const CDate& date)
{
    return static_cast<COleDateTime>(date);
}

// The time of day of a date-time as a span.
COleDateTimeSpan TimeOfDay(const COleDateTime& t)
{
    return COleDateTimeSpan(0, t.GetHour(), t.GetMinute(), t.GetSecond());
}

}  // namespace

// --- CBCGCalendarTask --------------------------------------------------------------

bool CBCGCalendarTask::SetLocation(const std::string& text)
{
    // The result tells whether the text changed; setting the same text again gives false.
    if (text == m_strLocation)
        return false;
    m_strLocation = text;
    return true;
}

bool CBCGCalendarTask::SetMemo(const std::string& text)
{
    if (text == m_strMemo)
        return false;
    m_strMemo = text;
    return true;
}

void CBCGCalendarTask::Serialize(CArchive& ar)
{
    // Cleared only on loading, so the mark describes the latest load and storing leaves it alone.
    if (ar.IsLoading())
        m_bRuleRepaired = false;
    CBCGPAppointment::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strLocation << m_strMemo;
        return;
    }
    ar >> m_strLocation >> m_strMemo;
    // We write UTF-8; older writers wrote the legacy code page.
    m_strLocation = StoredBytesToUtf8(m_strLocation);
    m_strMemo = StoredBytesToUtf8(m_strMemo);
    // Comes last, because it needs the recurrence that the base class has just loaded.
    RepairRule();
}

// Brings a loaded recurrence rule into a usable range. A start before 1 January 1910 becomes that
// day, and a monthly rule on day 0 becomes day 1; both may apply to one rule. A rule that needs
// neither is left untouched and the mark stays off.
void CBCGCalendarTask::RepairRule()
{
    if (!IsRecurrence())
        return;
    // A clone stands for a single occurrence, so it loses its recurrence and is then treated as a
    // plain task.
    if (IsRecurrenceClone()) {
        RemoveRecurrence();
        return;
    }
    CBCGPRecurrence* pRecurrence = GetRecurrence();
    if (!pRecurrence) {
        corestore::Assert("pRecurrence", kSource, __LINE__);
        return;
    }
    CBCGPRecurrenceBaseRule* pRule = pRecurrence->GetRule();
    if (!pRule) {
        corestore::Assert("pRule", kSource, __LINE__);
        return;
    }
    const COleDateTime earliest(1910, 1, 1, 0, 0, 0);
    const bool bEarly = pRule->GetDateStart() < earliest;
    const auto* pMonthly = dynamic_cast<const CBCGPRecurrenceRuleMonthly*>(pRule);
    const bool bDayZero = pMonthly && pMonthly->GetID() == BCGP_PLANNER_RULE_MONTHLY &&
                          pMonthly->GetForm() == CBCGPRecurrenceRuleMonthly::ON_DAY && pMonthly->GetDay() == 0;
    if (!bEarly && !bDayZero)
        return;
    m_bRuleRepaired = true;
    // The corrections go into a copy, which SetRule then puts in place of the old rule. The cast
    // below relies on the copy having the same type as the rule tested above.
    std::unique_ptr<CBCGPRecurrenceBaseRule> pCopy = pRule->CreateCopy();
    if (bEarly)
        pCopy->SetDateStart(earliest);
    if (bDayZero)
        static_cast<CBCGPRecurrenceRuleMonthly&>(*pCopy).SetDay(1);
    pRecurrence->SetRule(*pCopy);
}

void CBCGCalendarTask::GetProperties(CBCGPAppointmentPropertyList& props) const
{
    CBCGPAppointment::GetProperties(props);
    props.Add(CTP_LOCATION, m_strLocation);
    props.Add(CTP_MEMO, m_strMemo);
}

void CBCGCalendarTask::SetProperties(const CBCGPAppointmentPropertyList& props)
{
    CBCGPAppointment::SetProperties(props);
    // A property missing from the list leaves its text as it is.
    if (const auto* pText = props.GetAs<std::string>(CTP_LOCATION))
        SetLocation(*pText);
    if (const auto* pText = props.GetAs<std::string>(CTP_MEMO))
        SetMemo(*pText);
}

// --- CTask: construction and copies --------------------------------------------------

CTask::CTask() : m_Warning(0.0) {}

CTask::CTask(const COleDateTime& begin, const COleDateTime& finish, const std::string& note, COLORREF background,
             COLORREF foreground, COLORREF duration)
    : CBCGCalendarTask(begin, finish, note, background, foreground, duration), m_Warning(0.0)
{
}

// The bases start out empty and the assignment fills in everything, so the rules for copying stand
// in one place.
CTask::CTask(const CTask& other) : CBCGCalendarTask(), CContent(), m_ID(other.m_ID), m_Warning(0.0)
{
    *this = other;
}

// Copies by writing the other task to an archive and reading it here. Only what Serialize stores
// is carried over, so a new field must be added there or copied by hand like m_bTickler. The
// loading rules apply too: a done task without recurrence gets its begin date as done date.
CTask& CTask::operator=(const CTask& other)
{
    if (this == &other)
        return *this;
    SetArchiveBytes(other.GetArchiveBytes());
    m_bTickler = other.m_bTickler;
    // The archive form does not hold the mark of a program from outside.
    if (other.m_pExec && other.m_pExec->IsFromOutside())
        DisarmExec();
    return *this;
}

CTask::~CTask() = default;

std::unique_ptr<CBCGPAppointment> CTask::Clone() const
{
    return std::make_unique<CTask>(*this);
}

// --- Times -------------------------------------------------------------------------------

void CTask::SetBegin(const COleDateTime& begin)
{
    // The length is measured before the interval changes. A task from 10:00 to 11:30 set to begin
    // at 14:00 ends at 15:30.
    COleDateTimeSpan duration = GetFinish() - GetStart();
    SetInterval(begin, begin + duration);
}

void CTask::SetEnd(const COleDateTime& end)
{
    // The counterpart of SetBegin: the end is given and the begin follows at the old distance.
    COleDateTimeSpan duration = GetFinish() - GetStart();
    SetInterval(end - duration, end);
}

// Moves the task to another day and keeps its time of day and length. From 3 May 14:30 to 5 May
// adds two days and gives 5 May 14:30. Without a begin date there is no difference to add, so the
// begin is built from midnight plus the time of day. An invalid date changes nothing.
void CTask::SetDate(const CDate& date)
{
    CDate from(GetBegin());
    if (!date.IsValid())
        return;
    if (from.IsNull()) {
        SetBegin(AtMidnight(date) + TimeOfDay(GetBegin()));
        return;
    }
    SetBegin(GetBegin() + COleDateTimeSpan(static_cast<double>(date - from)));
}

bool CTask::Valid() const
{
    // The end must lie after the begin, so a task of zero length is not valid.
    return GetBegin().GetStatus() == COleDateTime::valid && GetEnd().GetStatus() == COleDateTime::valid &&
           GetBegin() < GetEnd();
}

// --- Alarm, warning, done dates ---------------------------------------------------------

void CTask::SetAlarm(bool bAlarm)
{
    m_bAlarm = bAlarm;
    // Without recurrence, setting the alarm, on or off, forgets that its job was done. A recurring
    // task keeps the date, which belongs to one of its occurrences.
    if (!IsRecurrence())
        m_JobAtAlarmDone = CDate();
}

// A span of zero means no warning, and less than half a second counts as zero. The sign does not
// matter.
bool CTask::IsWarning() const
{
    switch (m_Warning.GetStatus()) {
    case COleDateTimeSpan::null: return false;
    case COleDateTimeSpan::invalid: return true;
    default: return std::fabs(m_Warning.m_span) >= kHalfSecond;
    }
}

bool CTask::GetAlarmDate(CDate& start, CDate& end) const
{
    start = m_AlarmStart;
    end = m_AlarmEnd;
    return !m_AlarmStart.IsNull();
}

void CTask::SetAlarmDate(const CDate& start, const CDate& end)
{
    m_AlarmStart = start;
    m_AlarmEnd = end;
}

// No start means no mark, and a null date asks only whether there is one. Without an end the mark
// covers its start day alone. With 3 to 5 May, both the 3rd and the 5th are marked and the 6th is
// not.
bool CTask::IsAlarmed(const CDate& date) const
{
    if (m_AlarmStart.IsNull())
        return false;
    if (date.IsNull())
        return true;
    if (m_AlarmEnd.IsNull())
        return date == m_AlarmStart;
    return m_AlarmStart <= date && date <= m_AlarmEnd;
}

// Moving forward raises the warning and job dates to the new day but never lowers them: with a
// warning at 12 May, done on 11 May leaves the warning as it is. Moving back sets both to the new
// date, so that later occurrences can warn and run their job again. A null date clears all three.
void CTask::SetLastDone(const CDate& date)
{
    if (date == m_LastDone)
        return;
    if (date > m_LastDone) {
        if (m_LastWarning < date)
            m_LastWarning = date;
        if (m_JobAtAlarmDone < date)
            m_JobAtAlarmDone = date;
    } else {
        m_LastWarning = date;
        m_JobAtAlarmDone = date;
    }
    m_LastDone = date;
}

// The job date is the task's begin day, or null to let the job count as not done.
void CTask::SetJobAtAlarmDone(bool bDone)
{
    m_JobAtAlarmDone = bDone ? CDate(GetBegin()) : CDate();
}

// For a recurring task the last done date closes all occurrences up to it: with 10 May, the 9th
// and 10th are done and the 11th is open. Without recurrence, or without a date, a done date of
// whatever day is enough.
bool CTask::GetIsDone(const CDate& date) const
{
    if (!IsRecurrence() || date.IsNull())
        return !m_LastDone.IsNull();
    return !m_LastDone.IsNull() && !(m_LastDone < date);
}

void CTask::SetIsDone(bool bDone, const CDate& date)
{
    if (!IsRecurrence()) {
        SetLastDone(bDone ? CDate(GetBegin()) : CDate());
        return;
    }
    // Reopening an occurrence moves the last done date back to an earlier one, which reopens the
    // later ones as well.
    SetLastDone(bDone ? date : CDate(GetRecurDateBefore(AtMidnight(date))));
}

// Without a program the caller gets a shared empty one after the assertion, so the reference can
// be read in either case.
const CCalExec& CTask::GetExec() const
{
    static const CCalExec s_None;
    if (!m_pExec) {
        corestore::Assert("m_pExec != NULL", kSource, __LINE__);
        return s_None;
    }
    return *m_pExec;
}

void CTask::SetExec(const CCalExec& exec)
{
    // An existing object is overwritten in place, so a reference taken from GetExec stays valid
    // and shows the new values.
    if (m_pExec)
        *m_pExec = exec;
    else
        m_pExec = std::make_unique<CCalExec>(exec);
}

// --- Comparison --------------------------------------------------------------------------

bool CTask::IsSimilarTo(const CTask& other, bool) const
{
    // The identifier takes no part, so two separate tasks can be similar. Begin and end are
    // compared through IsSameTime instead of exact equality.
    return m_bAlarm == other.m_bAlarm && m_bEMailByAlarm == other.m_bEMailByAlarm &&
           m_AlarmStart == other.m_AlarmStart && m_AlarmEnd == other.m_AlarmEnd &&
           m_JobAtAlarmDone == other.m_JobAtAlarmDone && IsSameTime(GetBegin(), other.GetBegin()) &&
           IsSameTime(GetEnd(), other.GetEnd()) && m_nSnooze == other.m_nSnooze && m_LastDone == other.m_LastDone &&
           GetNote() == other.GetNote() && GetBackgroundColor() == other.GetBackgroundColor() &&
           GetForegroundColor() == other.GetForegroundColor();
}

int CTask::CompareTaskOrder(const CTask& a, const CTask& b)
{
    const COleDateTime& ta = a.GetBegin();
    const COleDateTime& tb = b.GetBegin();
    // Times are compared only if both are valid. Otherwise, and for equal begins, the identifiers
    // decide, which gives simultaneous tasks a steady order.
    if (ta.GetStatus() == COleDateTime::valid && tb.GetStatus() == COleDateTime::valid) {
        if (ta < tb)
            return -1;
        if (tb < ta)
            return 1;
    }
    return a.GetID() < b.GetID() ? -1 : 1;
}

// --- Alarms --------------------------------------------------------------------------------

EAlarmType CTask::CheckAlarm(const COleDateTime& now, COleDateTime& when) const
{
    // The default time stands for "no occurrence" and is what the caller sees with AT_NO_ALARM.
    // Whenever something is due, it becomes the begin of the occurrence, for a warning too.
    when = COleDateTime();
    const bool bWarning = IsWarning();
    if (!m_bAlarm && !bWarning)
        return AT_NO_ALARM;
    COleDateTime t = now;
    // Snooze is in minutes and a day has 1440, so the clock is set back by that share of a day.
    // With a begin at 10:00 and a snooze of 10, the time used at 10:05 is 9:55 and nothing is due;
    // at 10:10 it is 10:00 and the alarm is.
    if (m_nSnooze > 0)
        t = t - COleDateTimeSpan(m_nSnooze / 1440.0);
    if (!IsRecurrence()) {
        if (!m_LastDone.IsNull())
            return AT_NO_ALARM;
        const COleDateTime& begin = GetBegin();
        // The alarm is tested before the warning, so once the begin is reached a task with both
        // reports the alarm.
        if (m_bAlarm && (begin < t || IsSameTime(t, begin))) {
            when = begin;
            return AT_ALARM;
        }
        // A warning of one hour for a begin at 10:00 is due from 9:00 on.
        COleDateTime notice = begin - m_Warning;
        if (bWarning && (notice < t || IsSameTime(t, notice))) {
            when = begin;
            return AT_WARNING;
        }
        return AT_NO_ALARM;
    }
    // Clones stay silent, since the alarms of a series are worked out from its rule.
    if (IsRecurrenceClone())
        return AT_NO_ALARM;
    const CBCGPRecurrence* pRecurrence = GetRecurrence();
    if (!pRecurrence) {
        corestore::Assert("pRecur", kSource, __LINE__);
        return AT_NO_ALARM;
    }
    const CBCGPRecurrenceBaseRule* pRule = pRecurrence->GetRule();
    if (!pRule) {
        corestore::Assert("pRule", kSource, __LINE__);
        return AT_NO_ALARM;
    }
    const COleDateTimeSpan time = pRule->GetTimeStart();
    if (m_bAlarm) {
        COleDateTime d = GetRecurDateBefore(t);
        // A zero date-time means there was no occurrence yet. Otherwise the alarm is due while the
        // last done date lies before the day of the latest occurrence: done on 4 May, the one of 5
        // May still reports.
        if (d.m_dt != 0 && (m_LastDone.IsNull() || m_LastDone < CDate(d))) {
            when = d + time;
            return AT_ALARM;
        }
    }
    if (bWarning) {
        // Looking ahead by the warning span finds the occurrence that is about to come: at 8:15
        // with a one-hour warning the search runs from 9:15 and meets one at 9:00. It is checked
        // against the last warning date, which SetLastDone raises as well, so a done occurrence
        // does not warn.
        COleDateTime d = GetRecurDateBefore(t + m_Warning);
        if (d.m_dt != 0 && (m_LastWarning.IsNull() || m_LastWarning < CDate(d))) {
            when = d + time;
            return AT_WARNING;
        }
    }
    return AT_NO_ALARM;
}

COleDateTime CTask::GetRecurDateBefore(const COleDateTime& moment) const
{
    const CBCGPRecurrence* pRecurrence = GetRecurrence();
    if (!pRecurrence) {
        corestore::Assert("pRecur", kSource, __LINE__);
        return COleDateTime();
    }
    // A moment of about zero is an unset date-time, which has nothing before it. The default value
    // returned is what CheckAlarm reads as no occurrence.
    if (moment.GetStatus() == COleDateTime::valid && std::fabs(moment.m_dt) < kHalfSecond)
        return COleDateTime();
    const CBCGPRecurrenceBaseRule* pRule = pRecurrence->GetRule();
    if (!pRule) {
        corestore::Assert("pRule", kSource, __LINE__);
        return COleDateTime();
    }
    return pRule->GetLastEventBefore(moment);
}

// --- Properties ------------------------------------------------------------------------------

void CTask::GetProperties(CBCGPAppointmentPropertyList& props) const
{
    CBCGCalendarTask::GetProperties(props);
    props.Add(CTP_ALARM, static_cast<long>(m_bAlarm ? 1 : 0));
    props.Add(CTP_SHOW_IN_SELECTOR, static_cast<long>(m_bShowInSelector ? 1 : 0));
    props.Add(CTP_EMAIL_BY_ALARM, static_cast<long>(m_bEMailByAlarm ? 1 : 0));
    props.Add(CTP_SNOOZE, static_cast<long>(m_nSnooze));
    // Dates go into the list as midnight date-times, and only when set, so a reader must take a
    // missing entry as "no date".
    if (!m_JobAtAlarmDone.IsNull())
        props.Add(CTP_JOB_AT_ALARM_DONE, AtMidnight(m_JobAtAlarmDone));
    if (!m_LastDone.IsNull())
        props.Add(CTP_LAST_DONE, AtMidnight(m_LastDone));
    if (!m_LastWarning.IsNull())
        props.Add(CTP_LAST_WARNING, AtMidnight(m_LastWarning));
    if (IsWarning())
        props.Add(CTP_WARNING, m_Warning);
}

void CTask::SetProperties(const CBCGPAppointmentPropertyList& props)
{
    CBCGCalendarTask::SetProperties(props);
    // Each entry is applied only if it is present, so a partial list changes just the fields it
    // names. A date missing from the list is therefore not cleared.
    if (props.IsEmpty())
        return;
    if (const auto* p = props.GetAs<long>(CTP_ALARM))
        m_bAlarm = *p != 0;
    if (const auto* p = props.GetAs<long>(CTP_SHOW_IN_SELECTOR))
        m_bShowInSelector = *p != 0;
    if (const auto* p = props.GetAs<long>(CTP_EMAIL_BY_ALARM))
        m_bEMailByAlarm = *p != 0;
    if (const auto* p = props.GetAs<long>(CTP_SNOOZE))
        m_nSnooze = static_cast<int>(*p);
    if (const auto* p = props.GetAs<COleDateTime>(CTP_JOB_AT_ALARM_DONE))
        m_JobAtAlarmDone = CDate(*p);
    if (const auto* p = props.GetAs<COleDateTime>(CTP_LAST_DONE))
        m_LastDone = CDate(*p);
    if (const auto* p = props.GetAs<COleDateTime>(CTP_LAST_WARNING))
        m_LastWarning = CDate(*p);
    if (const auto* p = props.GetAs<COleDateTimeSpan>(CTP_WARNING))
        m_Warning = *p;
}

// --- Archive and stream ------------------------------------------------------------------------

void CTask::Serialize(CArchive& ar)
{
    CBCGCalendarTask::Serialize(ar);
    // Asked only after the base class has run: on loading, the recurrence is not known earlier,
    // and the repair of a clone may have removed it.
    const bool bRecurrence = IsRecurrence();
    if (ar.IsStoring()) {
        // A task without recurrence occurs once, so its done and job days are its begin day and a
        // bit is enough. A recurring task writes the actual dates, using the other pair of flags.
        const bool bDoneIsBegin = !bRecurrence && !m_LastDone.IsNull();
        const bool bJobIsBegin = !bRecurrence && !m_JobAtAlarmDone.IsNull();
        DWORD flags = 0;
        flags |= m_bAlarm ? kFlagAlarm : 0;
        flags |= bDoneIsBegin ? kFlagDoneIsBegin : 0;
        flags |= m_pExec ? kFlagExec : 0;
        flags |= m_bShowInSelector ? kFlagShowInSelector : 0;
        flags |= m_nSnooze > 0 ? kFlagSnooze : 0;
        flags |= bJobIsBegin ? kFlagJobDoneIsBegin : 0;
        flags |= !m_JobAtAlarmDone.IsNull() && !bJobIsBegin ? kFlagJobDone : 0;
        flags |= !m_LastDone.IsNull() && !bDoneIsBegin ? kFlagLastDone : 0;
        flags |= !m_LastWarning.IsNull() ? kFlagLastWarning : 0;
        flags |= IsWarning() ? kFlagWarning : 0;
        flags |= m_bEMailByAlarm ? kFlagEMail : 0;
        // The flags come first because they tell the reader which fields follow. Alarm, selector
        // and snooze together give 0x4 | 0x20 | 0x40 = 0x64. The reading part below must take the
        // fields in exactly the order they are written here.
        ar << flags;
        if (flags & kFlagSnooze)
            ar << static_cast<LONG>(m_nSnooze);
        BYTE guid[16];
        m_ID.GetGuid().ToBytes(guid);
        ar.Write(guid, sizeof guid);
        if (m_pExec)
            m_pExec->Serialize(ar);
        if (flags & kFlagJobDone)
            ar << m_JobAtAlarmDone.AsDWORD();
        if (flags & kFlagLastDone)
            ar << m_LastDone.AsDWORD();
        if (flags & kFlagLastWarning)
            ar << m_LastWarning.AsDWORD();
        if (flags & kFlagWarning)
            ar << m_Warning;
        return;
    }
    DWORD flags = 0;
    ar >> flags;
    // An unknown bit could announce a field this code cannot skip, and everything after it would
    // be misread, so loading stops here.
    if ((flags & ~kKnownFlags) != 0)
        throw CArchiveException(CArchiveException::badSchema);
    m_bAlarm = (flags & kFlagAlarm) != 0;
    m_bShowInSelector = (flags & kFlagShowInSelector) != 0;
    m_bEMailByAlarm = (flags & kFlagEMail) != 0;
    // Fields without a flag are reset, so nothing of the task's former state survives a load.
    m_nSnooze = 0;
    if (flags & kFlagSnooze) {
        LONG snooze = 0;
        ar >> snooze;
        m_nSnooze = snooze;
    }
    BYTE guid[16];
    if (ar.Read(guid, sizeof guid) != sizeof guid)
        throw CArchiveException(CArchiveException::endOfFile);
    m_ID = CQBXID(GUID::FromBytes(guid));
    m_pExec.reset();
    if (flags & kFlagExec) {
        // Read into a local object first, so that an exception in the middle leaves the task with
        // no program instead of half of one.
        auto pExec = std::make_unique<CCalExec>();
        pExec->Serialize(ar);
        m_pExec = std::move(pExec);
    }
    // The base class has already loaded the times, so the begin day can stand in for the dates
    // stored only as a bit.
    const CDate beginDate(GetBegin());
    m_JobAtAlarmDone = CDate();
    if (flags & kFlagJobDone)
        m_JobAtAlarmDone = ReadDate(ar);
    else if ((flags & kFlagJobDoneIsBegin) && !bRecurrence)
        m_JobAtAlarmDone = beginDate;
    m_LastDone = CDate();
    if (flags & kFlagLastDone)
        m_LastDone = ReadDate(ar);
    else if ((flags & kFlagDoneIsBegin) && !bRecurrence)
        m_LastDone = beginDate;
    m_LastWarning = (flags & kFlagLastWarning) ? ReadDate(ar) : CDate();
    m_Warning = COleDateTimeSpan(0.0);
    if (flags & kFlagWarning)
        ar >> m_Warning;
}

std::string CTask::GetArchiveBytes() const
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        // Serialize serves both directions and so is not const; the cast lets a const task use its
        // storing half.
        const_cast<CTask*>(this)->Serialize(ar);
        // Closing flushes the archive's buffer into the file, so the length taken below covers all
        // bytes.
        ar.Close();
    }
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void CTask::SetArchiveBytes(const std::string& bytes)
{
    // CMemFile wants a writable buffer, so it gets a copy that lives as long as the archive.
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    // Left-over bytes mean that the data and this form do not match, even if every field could be
    // read.
    if (ar.GetRemaining() != 0)
        throw CArchiveException(CArchiveException::badSchema);
}

// Answers whether there was a program to mark; without one nothing happens.
bool CTask::DisarmExec()
{
    if (!m_pExec)
        return false;
    m_pExec->DisarmFromOutside();
    return true;
}

void CTask::Save(CQBXStreamHelper& sh) const
{
    std::string bytes = GetArchiveBytes();
    // The mark travels beside the archive bytes, which have no place for it.
    const std::int32_t marks = m_pExec && m_pExec->IsFromOutside() ? kMarkExecFromOutside : 0;
    sh << marks << static_cast<std::int32_t>(bytes.size());
    if (!bytes.empty())
        sh.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

void CTask::Load(CQBXStreamHelper& sh)
{
    std::int32_t marks = 0, length = 0;
    sh >> marks >> length;
    // Checked before the cast to an unsigned type, where -1 would turn into an enormous length.
    corestore::RaiseUnless(length >= 0, "nLength >= 0", "The task's archive has a negative length", kSource);
    std::vector<BYTE> block = sh.ReadBlock(static_cast<std::uint64_t>(length), "nRead == nLength");
    try {
        SetArchiveBytes(std::string(block.begin(), block.end()));
    } catch (const CArchiveException& e) {
        // Callers reading a document stream get a CQBXException, with the archive's cause number
        // kept in the text.
        std::string details = "The task's archive does not read (archive error " + std::to_string(e.m_cause) + ")";
        CQBXException::RaiseError("CArchiveException", details.c_str(), kSource, __LINE__);
    }
    // Applied after the archive is read, because loading replaces the program object and a mark
    // set earlier would be lost.
    if ((marks & kMarkExecFromOutside) != 0)
        DisarmExec();
}
