// CCalendarManager: the per-document manager of calendars and of task
// alarms. It keeps the identifiers of the calendars of the document (from
// the insertion and removal events and the loading of data files), which of
// them is the main calendar, and the one alarm that is going on; it finds
// the due alarms and warnings of the tasks, gives them (sound, tray icon,
// task-bar blink, the calendar shown), runs their jobs (program, mail),
// snoozes and stops them. The main calendar is stored in the stream
// "CALENDAR_MANAGER" of the data file that holds it (save mode 0). The
// thread that owns the model uses it; the host calls OnIdleCheckAlarm from
// its idle processing and OnClickAlarmIcon when the alarm icon is clicked.
//
// The host is reached through the document's options (CQBXOptions), the
// frame (CQBXFrame: ShowNode, SetTrayIcon), the sound seam
// (platform/ui/sound.h) and the calling thread's main window
// (AfxGetMainWnd), which is sent the registered messages below and posted
// WM_COMMAND kAlarmStartedCommand and kAlarmStoppedCommand.
//
// Stream "CALENDAR_MANAGER%d" (little-endian):
//   header   from saving version 2: "CALENDAR_MANAGER", a zero byte, int32
//            version
//   int32    flags: bit 0 the main calendar's identifier follows (written 1)
//   16       the main calendar, through the data file's remap tables
// A file without a main calendar of its own has no such stream. A named
// calendar that is not in the file is dropped, and the stream is rewritten
// at the next save. A stream that does not read, or holds more than that,
// raises (the data file's
// loading reports it) and goes back to the file unchanged while the main
// calendar does not change.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/date.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CCalExec;
class CCalendarNode;
class CTask;
class CQBXFrame;
class CQBXOptions;
// Defined with the calendar's tasks (kinds/CalendarTask.h).
enum EAlarmType : std::int32_t;

// Sent to the main window with a pointer to it as wParam (lParam 0); the
// receiver reads it during the send.
struct CCalendarAlarmRequest {
    CQBXID m_ID;           // always null from the calendar manager
    std::int32_t m_n = 0;  // always 0
    BYTE m_bShow = 0;      // bring the main window forward, the calendar is shown
    BYTE m_bBlink = 0;     // blink the task bar
};

// Sent to the main window with a pointer to it as wParam (lParam 0): the
// host sends the mail.
struct CSimpleMailRequest {
    std::string m_strTo;
    std::string m_strSubject;
    std::string m_strBody;
};

class CCalendarManager : public CElementPropertyManager {
public:
    // The commands posted to the main window when an alarm starts going on
    // and when it stops.
    static constexpr UINT kAlarmStartedCommand = 42916;
    static constexpr UINT kAlarmStoppedCommand = 42917;
    // The tip of the alarm's tray icon.
    static constexpr char kAlarmTip[] = "Click this icon to view and turn off current alarm";
    // The registered messages (RegisterWindowMessage).
    static UINT GiveCalendarAlarmMessage();
    static UINT SendSimpleMailMessage();

    CCalendarManager() : CElementPropertyManager(SP_PARENT_FILE) {}
    // Its alarms live in the items themselves: no item has a property here,
    // so a closing file's items are not asked about one by one.
    bool HoldsNoProperty() const override { return true; }

    void SetQBXFrame(CQBXFrame* pFrame) { m_pQBXFrame = pFrame; }
    CQBXFrame* GetQBXFrame() const { return m_pQBXFrame; }

    std::string GetStreamName() const override { return "CALENDAR_MANAGER"; }
    // Raise "NULL != p.GetNode()" and "NULL != pRootNode".
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // Inserted calendars join the list (the first becomes main when there
    // is none); removed ones leave it (a removed main calendar hands over
    // to the smallest identifier left); removing the alarm's task stops the
    // alarm; a window leaving pin-up mode on the alarm's calendar turns the
    // alarm off.
    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

    // --- Calendars ----------------------------------------------------------------------------
    // The remembered main calendar when it is a calendar of the document's
    // tree; else null.
    CCalendarNode* GetMainCalendar() const;
    bool GetMainCalendar(CQBXID& id) const;
    // Remembers the calendar (null: none); the data files of the old and the
    // new one are to be saved.
    void SetMainCalendar(const CQBXID& id);
    // The main calendar first, then the other calendars of the list that
    // are in the tree, by ascending identifier.
    void GetCalendarList(std::vector<CCalendarNode*>& out) const;
    const std::set<CQBXID>& GetCalendarIDs() const { return m_calendarList; }

    // --- Alarms ---------------------------------------------------------------------------------
    // From the host's idle processing: at most every 10 seconds, deferred
    // while the user types (by at most 30 seconds), never while locked.
    void OnIdleCheckAlarm();
    // Collects the due alarms of every calendar and starts them, the
    // earliest first. A user request stops the going alarm first and turns
    // off what it finds.
    void CheckAlarm(bool bUserRequest);
    void OnClickAlarmIcon() { CheckAlarm(true); }
    void StartAlarm(const CQBXID& idTask, const COleDateTime& odtAlarm, EAlarmType eType, bool bPrimary,
                    bool bUserRequest);
    void StopAlarm();
    // The alarm comes again the minutes after now; a null identifier is the
    // going alarm's task.
    void SnoozeAlarm(int nMinutes, const CQBXID& idTask);
    // The next idle check comes the seconds after now at the earliest.
    void SnoozeCheckAlarm(int nSeconds);
    // Plays the alarm sound (the first time, or again every 300 seconds
    // while the repeat option is on); true when it played.
    bool SoundTheCalendarAlarm(bool bFirstTime);
    // A recurring task is done on the date (alarm) or warned (warning); a
    // simple one loses its alarm or its warning.
    void PreventAlarmFromOccuringAgain(const CQBXID& idTask, const CDate& date, EAlarmType eType);
    void LockCheckAlarm() { ++m_nLockCheckAlarm; }
    void UnLockCheckAlarm();
    bool IsCheckAlarmLocked() const { return m_nLockCheckAlarm > 0; }

    // --- The going alarm ----------------------------------------------------------------------
    bool IsAlarm() const { return !m_idAlarmTask.IsNull(); }
    const CQBXID& GetAlarmTaskID() const { return m_idAlarmTask; }
    const CDate& GetAlarmDate() const { return m_dateAlarm; }
    EAlarmType GetAlarmType() const { return m_eAlarmType; }
    CTask* GetAlarmTask() const;
    CCalendarNode* GetAlarmCalendar() const;
    // The task of a task item and its calendar; false (both null) for an
    // identifier that names no task item of the tree.
    bool ID2Task(const CQBXID& idTask, CTask*& pTask, CCalendarNode*& pCalendar) const;

    // --- Jobs -------------------------------------------------------------------------------------
    // Starts a task's program (CCalExec::Start); false for a null record and
    // for one without application and command line.
    bool ExecTask(const CCalExec* pExec) const;
    // Hands the task's mail (the calendar options' address, subject and
    // body with @Task, @Date and @Time put in) to the host; false without
    // an address or a body.
    bool SendTaskByEMail(const CTask* pTask) const;

    // --- Showing ------------------------------------------------------------------------------------
    void ShowCalendar(CCalendarNode* pCalendar) const;
    void ShowCalendarAndSelectTask(const CQBXID& idTask, const COleDateTime& odtAlarm);

    // The beeps of the alarm sound still to come, one per call of the tray
    // icon's callback; shared by every document of the process.
    static LONG s_nPendingBeeps;
    // The tray icon's callback: with state 0 and beeps pending, plays one
    // ("SystemExclamation", else the exclamation beep). Always 1.
    static LRESULT AlarmBeepCallback(WPARAM wParam, LPARAM state, LONG* pCounter);

protected:
    void BlinkTaskBar() const;

private:
    void LoadRecord(CSaveLoad& p, CQBXStreamHelper& sh);
    CQBXOptions* Options() const;
    void AddCalendars(const std::vector<CNode*>& nodes, bool bTakeMain);
    void PostCommand(UINT command) const;

    CQBXFrame* m_pQBXFrame = nullptr;
    std::set<CQBXID> m_calendarList;
    CQBXID m_MainCalendarID;
    CQBXID m_idAlarmTask;
    CDate m_dateAlarm;
    EAlarmType m_eAlarmType {};   // AT_NO_ALARM
    COleDateTime m_odtLastCheck;
    COleDateTime m_odtNextCheck;
    COleDateTime m_odtLastSound;
    int m_nLockCheckAlarm = 0;
};
