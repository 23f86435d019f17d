// CBCGCalendarTask and CTask: a calendar task is one appointment of the
// planner (platform/planner) with the program's own additions: a location
// and a memo, an alarm switch, an advance warning, a snooze delay, the dates
// on which it was last done, last warned and on which its alarm job last
// ran, a program to run and a mail to send at the alarm, and a switch that
// shows it as an item of its own. Each task lives in a task item
// (CCalendarTaskNode), whose identifier it carries; the calendar files and
// changes tasks, the calendar manager asks each whether an alarm or a
// warning is due. Times are local wall-clock times. A value; the thread that
// owns the model uses it.
//
// Archive form (CTask::Serialize), little-endian:
//   the appointment's own form (planner.h)
//   text    location, text memo (MFC's string form)
//   uint32  flags (bits 0, 1 and 13 to 31 are 0; others raise badSchema):
//           0x4    alarm
//           0x8    no recurrence and done: the date is not stored and reads
//                  as the begin's
//           0x10   a program record follows
//           0x20   shown in the Selector
//           0x40   snooze minutes follow (stored when above 0)
//           0x80   no recurrence and the alarm job done: read as the begin's date
//           0x100  the alarm job's date follows (set and not 0x80)
//           0x200  the done date follows (set and not 0x8)
//           0x400  the last warning's date follows
//           0x800  the warning span follows (when there is a warning)
//           0x1000 mailed at the alarm
//   int32   snooze minutes                        with 0x40
//   16      identifier (Data1, Data2, Data3 little-endian, then Data4)
//   the program record (CalExec.h)                with 0x10
//   uint32  alarm job's date as CDate stores it   with 0x100
//   uint32  done date                             with 0x200
//   uint32  last warning's date                   with 0x400
//   span    warning: int32 status, double days    with 0x800
// A stored date that is neither null nor a real date raises badSchema.
//
// Stream form (Save, Load; the task item's data): int32 marks, int32 n, then
// the n bytes of the archive form; the archive must end exactly there. The
// marks are 0 but for bit 0: the program record came from outside and stays
// off (CalExec.h). Older readers read the word and ignore it.
#pragma once

#include "corestore/kinds/CalExec.h"
#include "corestore/tree/Content.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/date.h"
#include "platform/planner/planner.h"

#include <cstdint>
#include <memory>
#include <string>

class CCalendarTaskNode;
class CQBXStreamHelper;

// The kind of a due alarm of a task.
enum EAlarmType : std::int32_t {
    AT_NO_ALARM = 0,
    AT_WARNING = 1,   // the advance notice has come
    AT_ALARM = 2,     // the begin, moved later by the snooze, has come
};

// The properties of a task beside the appointment's (planner.h).
enum CALENDAR_TASK_PROPERTY : DWORD {
    CTP_LOCATION = 8,            // text
    CTP_MEMO = 9,                // text
    CTP_ALARM = 10,              // 0 or 1
    CTP_SHOW_IN_SELECTOR = 12,   // 0 or 1
    CTP_EMAIL_BY_ALARM = 13,     // 0 or 1
    CTP_SNOOZE = 14,             // minutes
    CTP_JOB_AT_ALARM_DONE = 16,  // date-time at midnight, when set
    CTP_LAST_DONE = 17,          // date-time at midnight, when set
    CTP_LAST_WARNING = 18,       // date-time at midnight, when set
    CTP_WARNING = 19,            // span, when there is a warning
};

class CBCGCalendarTask : public CBCGPAppointment {
public:
    CBCGCalendarTask() = default;
    CBCGCalendarTask(const COleDateTime& start, const COleDateTime& finish, const std::string& description,
                     COLORREF background, COLORREF foreground, COLORREF duration)
        : CBCGPAppointment(start, finish, description, background, foreground, duration)
    {
    }

    const std::string& GetLocation() const { return m_strLocation; }
    const std::string& GetMemo() const { return m_strMemo; }
    // Change the text only when it differs; true when it did.
    bool SetLocation(const std::string& text);
    bool SetMemo(const std::string& text);
    // Set when loading had to repair the recurrence rule, or when the task
    // could not be read at all. Not stored.
    bool IsRuleRepaired() const { return m_bRuleRepaired; }
    void SetRuleRepaired(bool bRepaired) { m_bRuleRepaired = bRepaired; }

    // The appointment, then location and memo. Loading repairs: a clone's
    // recurrence is dropped; a rule starting before 1 January 1910 starts
    // then, a monthly rule on day 0 falls on day 1 (each sets the repaired
    // switch).
    void Serialize(CArchive& ar) override;
    // The appointment's properties, then location and memo.
    void GetProperties(CBCGPAppointmentPropertyList& props) const override;
    void SetProperties(const CBCGPAppointmentPropertyList& props) override;

private:
    void RepairRule();

    std::string m_strLocation;
    std::string m_strMemo;
    bool m_bRuleRepaired = false;
};

class CTask : public CBCGCalendarTask, public CContent {
public:
    // No identifier, no task item, snooze 0, alarm on, every date null, a
    // valid zero warning (no warning), both switches off, no program.
    CTask();
    CTask(const COleDateTime& begin, const COleDateTime& finish, const std::string& note, COLORREF background,
          COLORREF foreground, COLORREF duration);
    // The identifier, then what assignment copies.
    CTask(const CTask& other);
    // Everything the archive form holds (the identifier included), through
    // the archive: the task item and the alarm range stay this task's, and
    // a loaded rule is repaired as a load from a file is. The tickler mark
    // is copied too.
    CTask& operator=(const CTask& other);
    ~CTask() override;

    std::unique_ptr<CBCGPAppointment> Clone() const override;

    // --- Identity -----------------------------------------------------------
    const CQBXID& GetID() const { return m_ID; }
    void SetID(const CQBXID& id) { m_ID = id; }
    CCalendarTaskNode* GetTaskNode() const { return m_pTaskNode; }
    void SetTaskNode(CCalendarTaskNode* pNode) { m_pTaskNode = pNode; }

    // --- Times --------------------------------------------------------------
    const COleDateTime& GetBegin() const { return GetStart(); }
    const COleDateTime& GetEnd() const { return GetFinish(); }
    // A new begin keeping the duration; a new end keeping the duration (the
    // begin moves).
    void SetBegin(const COleDateTime& begin);
    void SetEnd(const COleDateTime& end);
    // The begin moves to that day by whole days, keeping its time of day and
    // the duration.
    void SetDate(const CDate& date);
    // Begin and finish valid and the finish strictly after the begin.
    bool Valid() const;

    const std::string& GetNote() const { return GetDescription(); }
    void SetNote(const std::string& note) { SetDescription(note); }

    // --- Alarm, warning, snooze --------------------------------------------------
    bool GetAlarm() const { return m_bAlarm; }
    // For a task without recurrence the alarm job's date is cleared too.
    void SetAlarm(bool bAlarm);
    const COleDateTimeSpan& GetWarning() const { return m_Warning; }
    void SetWarning(const COleDateTimeSpan& warning) { m_Warning = warning; }
    void ClearWarning() { m_Warning = COleDateTimeSpan(0.0); }
    // False for a null span, true for an invalid one, else true unless the
    // span lies within half a second of zero.
    bool IsWarning() const;
    int GetSnooze() const { return m_nSnooze; }
    void SetSnooze(int minutes) { m_nSnooze = minutes; }
    bool IsSnooze() const { return m_nSnooze > 0; }
    // The days over which an alarm of this task is going on; true when the
    // start is set.
    bool GetAlarmDate(CDate& start, CDate& end) const;
    void SetAlarmDate(const CDate& start, const CDate& end);
    void ClearAlarm() { SetAlarmDate(CDate(), CDate()); }
    // False without a range; true for the null date; with an open range only
    // its start; else whether the date lies in it.
    bool IsAlarmed(const CDate& date) const;

    // --- Done dates ----------------------------------------------------------------
    const CDate& GetLastDone() const { return m_LastDone; }
    // Nothing when equal. A later date raises the last warning and the alarm
    // job's date to it when they are earlier; an earlier one (null too)
    // becomes all three.
    void SetLastDone(const CDate& date);
    const CDate& GetLastWarning() const { return m_LastWarning; }
    void SetLastWarning(const CDate& date) { m_LastWarning = date; }
    void ClearLastWarning() { m_LastWarning = CDate(); }
    bool GetJobAtAlarmDone() const { return !m_JobAtAlarmDone.IsNull(); }
    const CDate& GetJobAtAlarmDoneDate() const { return m_JobAtAlarmDone; }
    void SetJobAtAlarmDone(const CDate& date) { m_JobAtAlarmDone = date; }
    // True: the begin's date; false: null.
    void SetJobAtAlarmDone(bool bDone);
    // The alarm job's date becomes the done date.
    void OnTaskChanged() { m_JobAtAlarmDone = m_LastDone; }
    // Without recurrence: done when the done date is set. With recurrence:
    // for the null date when the done date is set, else when the done date
    // is set and not before the date.
    bool GetIsDone(const CDate& date) const;
    // Without recurrence the done date becomes the begin's (or null); with
    // recurrence the date (or, undone, the occurrence before that day).
    void SetIsDone(bool bDone, const CDate& date);

    // --- Switches and the program -------------------------------------------------
    bool GetEMailByAlarm() const { return m_bEMailByAlarm; }
    void SetEMailByAlarm(bool bMail) { m_bEMailByAlarm = bMail; }
    bool GetShowTaskInSelector() const { return m_bShowInSelector; }
    void SetShowTaskInSelector(bool bShow) { m_bShowInSelector = bShow; }
    // In memory only: the mark of a task that shows a diary entry.
    bool GetIsTickler() const { return m_bTickler; }
    void SetIsTickler(bool bTickler) { m_bTickler = bTickler; }
    bool HaveExec() const { return m_pExec != nullptr; }
    // Asserts "m_pExec != NULL" without a record and answers an empty one.
    const CCalExec& GetExec() const;
    void SetExec(const CCalExec& exec);
    void ClearExec() { m_pExec.reset(); }
    // Switches the program record off and marks it as come from outside;
    // false when the task has none.
    bool DisarmExec();

    // --- Comparison and order ------------------------------------------------------
    // Alarm and mail switches, alarm range, alarm job's date, begin and
    // finish (equal when both null, or both valid within half a second),
    // snooze, done date, note and the background and foreground colours.
    bool IsSimilarTo(const CTask& other, bool bUnused) const;
    // The order of every task list, never 0: by begin when both are valid
    // and differ, else by identifier bytes; 1 for two tasks of one
    // identifier.
    static int CompareTaskOrder(const CTask& a, const CTask& b);

    // --- Alarms -------------------------------------------------------------------
    // The alarm due at the moment, and in `when` the begin of the occurrence
    // concerned (zero for none). The snooze puts the moment back.
    EAlarmType CheckAlarm(const COleDateTime& now, COleDateTime& when) const;
    // The date (at midnight) of the last occurrence whose begin lies strictly
    // before the moment; zero when none does. Asserts "pRecur" without a
    // recurrence and "pRule" without its rule.
    COleDateTime GetRecurDateBefore(const COleDateTime& moment) const;

    // --- Properties, archive, stream ------------------------------------------------
    void GetProperties(CBCGPAppointmentPropertyList& props) const override;
    void SetProperties(const CBCGPAppointmentPropertyList& props) override;
    void Serialize(CArchive& ar) override;
    void Save(CQBXStreamHelper& sh) const;
    // Raises CQBXException naming the defect for a stream or an archive that
    // does not read; the task is then in an unknown state.
    void Load(CQBXStreamHelper& sh);
    // The archive form as bytes, and a task read from them.
    std::string GetArchiveBytes() const;
    void SetArchiveBytes(const std::string& bytes);

private:
    CQBXID m_ID;
    CCalendarTaskNode* m_pTaskNode = nullptr;
    int m_nSnooze = 0;
    bool m_bAlarm = true;
    CDate m_JobAtAlarmDone;
    CDate m_LastDone;
    CDate m_LastWarning;
    COleDateTimeSpan m_Warning;
    bool m_bShowInSelector = false;
    bool m_bEMailByAlarm = false;
    CDate m_AlarmStart;
    CDate m_AlarmEnd;
    std::unique_ptr<CCalExec> m_pExec;
    bool m_bTickler = false;
};
