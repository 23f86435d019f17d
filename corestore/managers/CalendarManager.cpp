/*
 * Tracks the calendars of a document, names one of them the main calendar and runs the alarms of
 * their tasks. OnIdleCheckAlarm paces the checks; CheckAlarm gathers due tasks and hands each to
 * StartAlarm, which runs the task's jobs and may make it the current alarm, held in m_idAlarmTask
 * until StopAlarm. Tasks are passed by identifier and looked up with ID2Task again after steps
 * that may change the tree. The tree events keep the calendar list current, and a data file stores
 * nothing but the identifier of the main calendar.
 */
#include "corestore/managers/CalendarManager.h"

#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/tree/Element.h"
#include "corestore/kinds/CalExec.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "platform/wintypes/messages.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr char kSource[] = "CalendarManager";
// Set in the record's flags when an identifier follows them.
constexpr std::int32_t kFlagMain = 0x1;

// Whole seconds from a to b. Both are whole seconds, so the difference is
// rounded: as days it is a fraction a hair off the true count.
long long SecondsBetween(const COleDateTime& a, const COleDateTime& b)
{
    return std::llround((b - a).GetTotalSeconds());
}

bool IsSet(const COleDateTime& t)
{
    // A default COleDateTime is valid and holds 0, so the status alone would not tell a time never
    // set from a real one.
    return t.GetStatus() == COleDateTime::valid && t.m_dt != 0;
}

// The whole text as a decimal number other than 0, capped so that the beep
// counter cannot overflow; 0 otherwise.
LONG BeepCount(const std::string& text)
{
    if (text.empty())
        return 0;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return 0;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        // Digits past the cap are still checked but no longer added: "12345678" stops at 1234567
        // and is clamped to 1000000, while "12345678x" still gives 0.
        if (n < 1000000)
            n = n * 10 + (text[i] - '0');
    }
    if (text[0] == '-')
        n = -n;
    return static_cast<LONG>(std::clamp<long long>(n, -1000000, 1000000));
}

std::string AlarmTimeText(const COleDateTime& t)
{
    if (t.GetStatus() != COleDateTime::valid)
        return std::string();
    std::string date = WinDateTime::GetDate(CDate(t), 0);
    // The seconds are dropped: an alarm at 09:30:45 is shown as 09:30.
    std::string time = WinDateTime::GetTime(CTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), 0));
    if (date.empty())
        return time;
    return time.empty() ? date : date + " " + time;
}

}  // namespace

// Shared by the managers of the process: SoundTheCalendarAlarm adds to it and AlarmBeepCallback
// counts it down through a pointer, which stays valid because the variable is static.
LONG CCalendarManager::s_nPendingBeeps = 0;

UINT CCalendarManager::GiveCalendarAlarmMessage()
{
    // Windows gives the same number to whoever registers the same text, so the receiving window
    // must use exactly this string.
    static const UINT s_nMessage = RegisterWindowMessage("WM_QBX_GIVE_CALENDAR_ALARM");
    return s_nMessage;
}

UINT CCalendarManager::SendSimpleMailMessage()
{
    // The spelling of the text is the message's identity; a receiver that registers another
    // spelling gets another number.
    static const UINT s_nMessage = RegisterWindowMessage("WM_QBX_SEND_SIMLE_MAIL_MESSAGE");
    return s_nMessage;
}

CQBXOptions* CCalendarManager::Options() const
{
    return m_pQBX ? m_pQBX->GetOptions() : nullptr;
}

// --- Calendars -------------------------------------------------------------------------------

CCalendarNode* CCalendarManager::GetMainCalendar() const
{
    // Null also when the identifier is set but its node is not found or is no calendar. The
    // overload below answers from the identifier alone, so it can return true where this one
    // returns null.
    if (m_MainCalendarID.IsNull() || !m_pQBX)
        return nullptr;
    return dynamic_cast<CCalendarNode*>(m_pQBX->GetNodeByID(m_MainCalendarID, true, true));
}

bool CCalendarManager::GetMainCalendar(CQBXID& id) const
{
    id = m_MainCalendarID;
    return !id.IsNull();
}

void CCalendarManager::GetCalendarList(std::vector<CCalendarNode*>& out) const
{
    out.clear();
    if (!m_pQBX)
        return;
    // The main calendar comes first, even if the list does not hold it, and the loop skips it so
    // that it appears once.
    CCalendarNode* pMain = GetMainCalendar();
    if (pMain)
        out.push_back(pMain);
    for (const CQBXID& id : m_calendarList) {
        auto* pCalendar = dynamic_cast<CCalendarNode*>(m_pQBX->GetNodeByID(id, true, true));
        if (pCalendar && pCalendar != pMain)
            out.push_back(pCalendar);
    }
}

void CCalendarManager::SetMainCalendar(const CQBXID& id)
{
    if (id == m_MainCalendarID)
        return;
    // Done before the identifier is replaced: the file of the former main calendar has to be saved
    // as well, so that Save can drop its record.
    if (!m_MainCalendarID.IsNull())
        SetDirtyClosestFile(m_MainCalendarID);
    m_MainCalendarID = id;
    if (!id.IsNull())
        SetDirtyClosestFile(id);
}

void CCalendarManager::AddCalendars(const std::vector<CNode*>& nodes, bool bTakeMain)
{
    for (CNode* pNode : nodes) {
        if (!pNode || pNode->GetNodeType() != NT_CALENDAR)
            continue;
        m_calendarList.insert(pNode->GetID());
        // Asked anew for each calendar, so that a main calendar set for an earlier node is kept.
        if (bTakeMain && m_pQBX && !m_pQBX->GetMainCalendar())
            m_pQBX->SetMainCalendar(pNode->GetID());
    }
}

void CCalendarManager::OnEventBegin(const CQBEvent* pEvent)
{
    CElementPropertyManager::OnEventBegin(pEvent);
    if (!pEvent)
        return;
    // A closing data file lets go of its items without a removal each. They
    // are many and the calendars few: each calendar, and the alarm's task,
    // is asked whether it lies below the file.
    if (const CNode* pTop = m_pQBX ? m_pQBX->ReleasedBy(pEvent) : nullptr) {
        auto released = [&](const CQBXID& id) {
            const CNode* pNode = m_pQBX->GetNodeByID(id, false, true);
            // The file's own node does not count as released, only what lies below it.
            return pNode && pNode != pTop && pNode->IsSelfOrDescendantOf(pTop);
        };
        for (auto it = m_calendarList.begin(); it != m_calendarList.end();)
            it = released(*it) ? m_calendarList.erase(it) : std::next(it);
        if (!m_idAlarmTask.IsNull() && released(m_idAlarmTask))
            StopAlarm();
        return;
    }
    if (pEvent->GetType() == CQBEvent::ET_NODE_REMOVED) {
        auto* pObj = dynamic_cast<CQBEvNode*>(pEvent->GetObj());
        if (!pObj) {
            _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
            return;
        }
        for (CNode* pNode : pObj->GetAllNodes()) {
            if (!pNode)
                continue;
            if (!m_idAlarmTask.IsNull() && pNode->GetID() == m_idAlarmTask)
                StopAlarm();
            if (pNode->GetNodeType() != NT_CALENDAR)
                continue;
            // Erased before a successor is picked, so a removed main calendar cannot succeed
            // itself. When the list is empty, m_MainCalendarID keeps its value.
            m_calendarList.erase(pNode->GetID());
            if (pNode->GetID() == m_MainCalendarID && !m_calendarList.empty() && m_pQBX)
                m_pQBX->SetMainCalendar(*m_calendarList.begin());
        }
        return;
    }
    // Unpinning the window of the calendar that holds the current alarm's task counts as turning
    // that alarm off. Windows of other calendars leave it alone.
    if (pEvent->GetType() == CQBEvent::ET_WINDOW_UNPINNING && IsAlarm()) {
        auto* pObj = dynamic_cast<CQBEvWnd*>(pEvent->GetObj());
        CNode* pNode = pObj ? pObj->GetNode() : nullptr;
        CTask* pTask = nullptr;
        CCalendarNode* pCalendar = nullptr;
        if (pNode && pNode->GetNodeType() == NT_CALENDAR && ID2Task(m_idAlarmTask, pTask, pCalendar) &&
            pCalendar == pNode)
            PreventAlarmFromOccuringAgain(m_idAlarmTask, m_dateAlarm, m_eAlarmType);
    }
}

void CCalendarManager::OnEventEnd(const CQBEvent* pEvent)
{
    CElementPropertyManager::OnEventEnd(pEvent);
    if (!pEvent)
        return;
    if (pEvent->GetType() == CQBEvent::ET_FILE_LOADING) {
        // The items of a loaded data file come without an insertion event
        // each; its own stream has named its main calendar by now.
        if (const std::vector<CNode*>* pItems = pEvent->ExtractEventSubtree())
            AddCalendars(*pItems, false);
        return;
    }
    if (pEvent->GetType() != CQBEvent::ET_NODE_INSERTED)
        return;
    auto* pObj = dynamic_cast<CQBEvNode*>(pEvent->GetObj());
    if (!pObj) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return;
    }
    // A calendar inserted while a data file loads joins the list but does not claim the main
    // place, which the file's own stream decides.
    AddCalendars(pObj->GetAllNodes(), !(m_pQBX && m_pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING)));
}

// --- Alarms ------------------------------------------------------------------------------------

void CCalendarManager::OnIdleCheckAlarm()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    if (m_nLockCheckAlarm > 0)
        return;
    // Stays -1 until a first check has been made, and then the wait for typing below does not
    // apply.
    long long nSinceLast = -1;
    if (IsSet(m_odtLastCheck) && IsSet(m_odtNextCheck)) {
        if (now < m_odtNextCheck)
            return;
        nSinceLast = SecondsBetween(m_odtLastCheck, now);
    }
    CQBXOptions* pOptions = Options();
    if (pOptions && pOptions->GetShowCalendarOnAlarm() && m_pQBX) {
        const COleDateTime& typed = m_pQBX->GetWhenLastKeyPressed();
        // Holds the alarm back while the user types, but not for long. With the last check 12
        // seconds ago and a key pressed 2 seconds ago it waits; once 31 seconds have passed it
        // checks despite the typing. Seconds are whole, so 3.1 lets 3 count as recent. The next
        // check time is left as it is, so the following idle call tries again.
        if (typed.GetStatus() == COleDateTime::valid && typed.m_dt != 0 && SecondsBetween(typed, now) < 3.1 &&
            nSinceLast >= 0 && nSinceLast <= 30)
            return;
    }
    CheckAlarm(false);
    m_odtLastCheck = now;
    // Counted from the time taken on entry, so a slow check does not push the next one back.
    m_odtNextCheck = now + COleDateTimeSpan(0, 0, 0, 10);
    SoundTheCalendarAlarm(false);
}

void CCalendarManager::CheckAlarm(bool bUserRequest)
{
    if (bUserRequest) {
        // Keeps the idle check away for 30 seconds while the user deals with the answer. The
        // current alarm is stopped first, because StartAlarm shows the task to the user only when
        // no alarm is current.
        SnoozeCheckAlarm(30);
        if (IsAlarm())
            StopAlarm();
    }
    if (!m_pQBX)
        return;
    std::vector<CCalendarNode::CAlarmedTask> alarms;
    for (const CQBXID& id : m_calendarList) {
        // Caught per calendar, so that an exception from one does not keep the others from being
        // checked.
        try {
            auto* pCalendar = dynamic_cast<CCalendarNode*>(m_pQBX->GetNodeByID(id, true, false));
            if (!pCalendar || pCalendar->IsSelfOrDescendantOfRecycleBin())
                continue;
            pCalendar->CheckAlarms(alarms, false);
        } catch (...) {
            _brtrace_("crash in CCalendarManager::CheckAlarm\n");
        }
    }
    if (alarms.empty())
        return;
    // The earliest alarm becomes the primary one, which may sound and show its calendar. For
    // 09:30, 09:00 and 09:00 it is the second, as a tie keeps the one found first. A time that is
    // not valid displaces nothing.
    std::size_t primary = 0;
    for (std::size_t i = 1; i < alarms.size(); ++i) {
        if (alarms[primary].m_odtAlarm.GetStatus() == COleDateTime::valid &&
            alarms[i].m_odtAlarm.GetStatus() == COleDateTime::valid && alarms[i].m_odtAlarm < alarms[primary].m_odtAlarm)
            primary = i;
    }
    // The records point into the tasks, which the first start may move:
    // each start finds its task again by identifier.
    StartAlarm(alarms[primary].m_TaskID, alarms[primary].m_odtAlarm, alarms[primary].m_eType, true, bUserRequest);
    // With an alarm already current, these tasks run their jobs and are marked but do not sound.
    // After a user request the primary one has not become current, so the first of these that can
    // be started does, silently.
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        if (i != primary)
            StartAlarm(alarms[i].m_TaskID, alarms[i].m_odtAlarm, alarms[i].m_eType, false, false);
    }
}

// Works in three stages: the jobs of the task, then the claim to be the current alarm, then the
// marks on the task itself. A null or unknown identifier ends it quietly. The primary alarm is the
// one that may sound, blink and show the calendar; a user request shows the task and turns its
// alarm off.
void CCalendarManager::StartAlarm(const CQBXID& idTask, const COleDateTime& odtAlarm, EAlarmType eType,
                                  bool bPrimary, bool bUserRequest)
{
    if (!m_pQBXFrame)
        corestore::Assert("m_pQBXFrame", kSource, __LINE__);
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    if (!ID2Task(idTask, pTask, pCalendar))
        return;
    const CDate date(odtAlarm);
    const bool bInSelector = pTask->GetShowTaskInSelector();
    // These flags only note what to do at the end, since the steps between may replace the task
    // that pTask points to. At most one of them is set.
    bool bMark = false;
    bool bClear = false;
    if (!pTask->IsAlarmed(CDate())) {
        pTask->SetSnooze(0);
        if (bUserRequest)
            bClear = true;
        else
            bMark = true;
    }
    CQBXOptions* pOptions = Options();
    if (eType == AT_ALARM) {
        const CDate& done = pTask->GetJobAtAlarmDoneDate();
        // The jobs run once per alarm date. If they were done for the 5th, another start for the
        // 5th skips them, and one for the 6th runs them.
        if (!done.IsNull() && !(done < date)) {
            if (bUserRequest)
                PreventAlarmFromOccuringAgain(idTask, date, eType);
        } else {
            // Recorded before the jobs start, so a second start for the same date during the mail
            // or the program finds them done.
            pTask->SetJobAtAlarmDone(date);
            if (pOptions && pOptions->GetEMailTask() && pTask->GetEMailByAlarm())
                SendTaskByEMail(pTask);
            if (pOptions && pOptions->GetExecTask() && pTask->HaveExec())
                ExecTask(&pTask->GetExec());
            // A task shown in the selector gets a topic at the front of the root instead of a
            // current alarm, for example "Call back (date time)". Its alarm is turned off and the
            // method ends here.
            if (bInSelector) {
                if (auto* pTopic = dynamic_cast<CElement*>(m_pQBX->CreateNode(NT_TOPIC, true))) {
                    std::string caption = pTask->GetNote();
                    const std::string when = AlarmTimeText(odtAlarm);
                    if (!when.empty())
                        caption += " (" + when + ")";
                    pTopic->SetCaption(caption);
                    pTopic->SetTodoLevel(2);
                    m_pQBX->GetRootElement()->InsertNode(0, pTopic, 0);
                }
                PreventAlarmFromOccuringAgain(idTask, date, eType);
                return;
            }
            if (bUserRequest)
                PreventAlarmFromOccuringAgain(idTask, date, eType);
        }
    } else if (bUserRequest) {
        PreventAlarmFromOccuringAgain(idTask, date, eType);
    }
    // Turning the alarm off may have filed the task anew.
    if (!ID2Task(idTask, pTask, pCalendar))
        return;
    // One alarm is current at a time. While another one is, this task skips the block and gets
    // only its marks below.
    if (!IsAlarm()) {
        if (bUserRequest) {
            ShowCalendarAndSelectTask(idTask, odtAlarm);
            if (!ID2Task(idTask, pTask, pCalendar))
                return;
        } else {
            // Set before anything is posted or shown, so that code reacting to the alarm finds its
            // task, date and kind in place.
            m_idAlarmTask = idTask;
            m_dateAlarm = date;
            m_eAlarmType = eType;
            PostCommand(kAlarmStartedCommand);
            if (bPrimary) {
                SoundTheCalendarAlarm(true);
                if (pOptions && pOptions->GetAlarmTaskBarBlink())
                    BlinkTaskBar();
                // A selector task can still arrive here, with a warning or with jobs already done
                // for the date; its calendar is not brought up.
                if (pOptions && pOptions->GetShowCalendarOnAlarm() && !bInSelector) {
                    ShowCalendarAndSelectTask(idTask, odtAlarm);
                    if (!ID2Task(idTask, pTask, pCalendar))
                        return;
                }
            }
            // Does the work of bMark, which is therefore cleared.
            pTask->SetAlarmDate(date, CDate());
            bMark = false;
        }
    }
    if (bMark)
        pTask->SetAlarmDate(date, CDate());
    if (bClear)
        pTask->ClearAlarm();
    if (CCalendarTaskNode* pTaskNode = pTask->GetTaskNode())
        pTaskNode->SetDirty(true, false, true);
}

void CCalendarManager::StopAlarm()
{
    if (m_pQBXFrame)
        m_pQBXFrame->SetTrayIcon(9, 2, 1, 500, nullptr, nullptr, kAlarmTip);
    PostCommand(kAlarmStoppedCommand);
    // The date and the kind keep their old values; they have meaning only while this identifier is
    // not null. The command above is posted, so it is handled after the identifier has been
    // cleared.
    m_idAlarmTask = CQBXID();
}

void CCalendarManager::PostCommand(UINT command) const
{
    // Posted and not sent, so the caller finishes its own changes before the command is handled.
    // Without a main window the command is dropped.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, command, 0);
}

void CCalendarManager::SnoozeAlarm(int nMinutes, const CQBXID& idTask)
{
    // A null identifier means the task of the current alarm.
    const CQBXID id = idTask.IsNull() ? m_idAlarmTask : idTask;
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    if (!ID2Task(id, pTask, pCalendar))
        return;
    CTask copy(*pTask);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The snooze is stored as minutes from the task's begin, not from now. For a task begun at
    // 09:00 and snoozed at 09:20 for 5 minutes it is 25; for one that begins at 10:00, snoozed at
    // 09:40, it is -15.
    double minutes = (now - pTask->GetBegin()).GetTotalMinutes() + nMinutes;
    // Half a second away from zero before the fraction is cut: 24.995 minutes becomes about 25.003
    // and then 25, not 24.
    minutes += minutes < 0 ? -0.5 / 60 : 0.5 / 60;
    minutes = std::trunc(minutes);
    // Clamped first, because converting a double outside the range of int is undefined.
    const int nSnooze = static_cast<int>(std::clamp<double>(minutes, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
    copy.SetAlarm(true);
    copy.SetIsDone(false, CDate());
    CCalendarTaskNode* pTaskNode = pCalendar->ChangeTask(copy);
    // Set on the node that ChangeTask returns, as the old pTask may no longer be the filed task.
    if (pTaskNode)
        pTaskNode->GetTask().SetSnooze(nSnooze);
}

void CCalendarManager::SnoozeCheckAlarm(int nSeconds)
{
    // Takes effect only once an idle check has been made, since OnIdleCheckAlarm ignores this time
    // until the last check is set too.
    m_odtNextCheck = COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 0, 0, nSeconds);
}

bool CCalendarManager::SoundTheCalendarAlarm(bool bFirstTime)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    CQBXOptions* pOptions = Options();
    if (!bFirstTime) {
        if (!IsAlarm() || !pOptions || !pOptions->GetRepeatAlarm())
            return false;
        // A current alarm repeats its sound no sooner than 300 seconds after the last one;
        // OnIdleCheckAlarm asks far more often than that.
        if (IsSet(m_odtLastSound) && SecondsBetween(m_odtLastSound, now) < 300)
            return false;
    }
    // Three beeps unless the options say otherwise.
    std::string sound = "3";
    if (pOptions)
        pOptions->GetAlarmBeeps(sound);
    // The setting is either a number of beeps or a sound file. "3" adds 3 to the counter, while
    // "ding.wav" gives 0 and is played as a file, as is the text "0". A negative number lowers the
    // counter.
    if (LONG nBeeps = BeepCount(sound)) {
        // Never past what the counter holds, however often it is added to.
        s_nPendingBeeps = static_cast<LONG>(std::clamp<long long>(
            static_cast<long long>(s_nPendingBeeps) + nBeeps, -1000000, 1000000));
    } else if (!PlaySoundA(sound.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT | SND_FILENAME)) {
        // SND_NODEFAULT keeps Windows from putting its default sound in place of one it cannot
        // find, so this beep stands in.
        MessageBeep(MB_ICONEXCLAMATION);
    }
    // Handed over at the first sound only; a repeat just adds to the counter that the callback
    // already uses.
    if (bFirstTime && m_pQBXFrame)
        m_pQBXFrame->SetTrayIcon(9, 3, 2, 500, &CCalendarManager::AlarmBeepCallback, &s_nPendingBeeps, kAlarmTip);
    m_odtLastSound = now;
    return true;
}

LRESULT CCalendarManager::AlarmBeepCallback(WPARAM, LPARAM state, LONG* pCounter)
{
    // One beep for each call with state 0, so a counter of 3 is used up after three such calls.
    if (state == 0 && pCounter && *pCounter > 0) {
        // SND_SYNC returns when the sound has ended, which keeps successive beeps from cutting
        // each other off.
        if (!PlaySoundA("SystemExclamation", nullptr, SND_ALIAS | SND_SYNC))
            MessageBeep(MB_ICONEXCLAMATION);
        --*pCounter;
    }
    return 1;
}

void CCalendarManager::PreventAlarmFromOccuringAgain(const CQBXID& idTask, const CDate& date, EAlarmType eType)
{
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    if (!ID2Task(idTask, pTask, pCalendar))
        return;
    CTask copy(*pTask);
    if (eType == AT_ALARM) {
        // A recurring task is marked done for this date alone, so its later dates still give an
        // alarm. A single task has no later date, and its alarm is switched off.
        if (copy.IsRecurrence()) {
            copy.SetIsDone(true, date);   // raises the last warning with it
        } else {
            // The begin has passed: its advance warning would only come
            // after the alarm that was just turned off.
            copy.SetAlarm(false);
            copy.ClearWarning();
        }
    } else {
        // Turns off the advance warning only; the alarm at the task's begin stays on.
        if (copy.IsRecurrence())
            copy.SetLastWarning(date);
        else
            copy.ClearWarning();
    }
    // May file the task anew, so a caller holding a task pointer must look it up again afterwards.
    pCalendar->ChangeTask(copy);
}

void CCalendarManager::UnLockCheckAlarm()
{
    if (m_nLockCheckAlarm <= 0)
        corestore::Assert("m_nLockCheckAlarm > 0", kSource, __LINE__);
    // The lock is a count: after two locks, idle checks resume with the second unlock.
    --m_nLockCheckAlarm;
}

CTask* CCalendarManager::GetAlarmTask() const
{
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    return ID2Task(m_idAlarmTask, pTask, pCalendar) ? pTask : nullptr;
}

CCalendarNode* CCalendarManager::GetAlarmCalendar() const
{
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    return ID2Task(m_idAlarmTask, pTask, pCalendar) ? pCalendar : nullptr;
}

// Returns true only with both results set; on false both are null. The task pointer leads into the
// node, so it must not be kept across a change to the tree.
bool CCalendarManager::ID2Task(const CQBXID& idTask, CTask*& pTask, CCalendarNode*& pCalendar) const
{
    pTask = nullptr;
    pCalendar = nullptr;
    if (idTask.IsNull() || !m_pQBX)
        return false;
    auto* pTaskNode = dynamic_cast<CCalendarTaskNode*>(m_pQBX->GetNodeByID(idTask, true, true));
    if (!pTaskNode)
        return false;
    pCalendar = pTaskNode->GetCalendar();
    if (!pCalendar) {
        corestore::Assert("pCalendar", kSource, __LINE__);
        return false;
    }
    pTask = &pTaskNode->GetTask();
    return true;
}

// --- Jobs ------------------------------------------------------------------------------------------

bool CCalendarManager::ExecTask(const CCalExec* pExec) const
{
    if (!pExec || (pExec->GetApplicationName().empty() && pExec->GetCommandLineA().empty()))
        return false;
    return pExec->Start();
}

bool CCalendarManager::SendTaskByEMail(const CTask* pTask) const
{
    CQBXOptions* pOptions = Options();
    if (!pTask || !pOptions)
        return false;
    const CCalendarOptions& options = pOptions->GetCalendarOptions();
    CSimpleMailRequest request;
    request.m_strTo = options.GetEMailTask_Address();
    std::string body = options.GetEMailTask_MessageBody();
    // An address and a body are required; an empty subject is accepted.
    if (request.m_strTo.empty() || body.empty())
        return false;
    std::string subject = options.GetEMailTask_Subject();
    const COleDateTime& begin = pTask->GetBegin();
    const std::string date = WinDateTime::GetDate(CDate(begin), 0);
    const std::string time =
        WinDateTime::GetTime(CTime(begin.GetYear(), begin.GetMonth(), begin.GetDay(), begin.GetHour(), begin.GetMinute(), 0));
    // Replaced one after the other, with the note first, so "@Date" or "@Time" inside a note is
    // filled in as well.
    for (std::string* pText : {&body, &subject}) {
        *pText = SubStringReplace(*pText, "@Task", pTask->GetNote());
        *pText = SubStringReplace(*pText, "@Date", date);
        *pText = SubStringReplace(*pText, "@Time", time);
    }
    // Done after the replacement, so that line breaks brought in by the note are converted too.
    body = SubStringReplace(body, "\r\n", "\r");
    request.m_strSubject = subject;
    request.m_strBody = body;
    // Without a main window nobody takes the mail: it is not sent.
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain)
        return false;
    // Sent and not posted, because the request lives on this stack and must outlast its handling.
    // True says that the message was delivered to the window, not that a mail went out.
    pMain->SendMessage(SendSimpleMailMessage(), reinterpret_cast<WPARAM>(&request), 0);
    return true;
}

// --- Showing -----------------------------------------------------------------------------------------

void CCalendarManager::ShowCalendar(CCalendarNode* pCalendar) const
{
    if (m_pQBXFrame)
        m_pQBXFrame->ShowNode(pCalendar);
}

void CCalendarManager::ShowCalendarAndSelectTask(const CQBXID& idTask, const COleDateTime& odtAlarm)
{
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    if (!ID2Task(idTask, pTask, pCalendar))
        return;
    CCalendarAlarmRequest request;
    request.m_bShow = 1;
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(GiveCalendarAlarmMessage(), reinterpret_cast<WPARAM>(&request), 0);
    // The answer may have changed the tree.
    if (!ID2Task(idTask, pTask, pCalendar))
        return;
    CCalendarViewDataManager& views = m_pQBX->GetViewDataManager().GetCalendarViewData();
    // Asked before CreateViewData, after which the calendar would have view data in either case.
    const bool bCreated = !views.Have(pCalendar->GetID());
    CCalendarViewData* pView = views.CreateViewData(pCalendar->GetID());
    pView->m_CurrentDate = CDate(odtAlarm);
    pView->m_CurrentTask = idTask;
    // Follows the date and the task, so that listeners read the finished view data; the calendar
    // is shown after that.
    views.Notify(pCalendar->GetID(), bCreated);
    ShowCalendar(pCalendar);
    // The event object lives for this one statement, after the calendar has been shown.
    if (CCalendarTaskNode* pTaskNode = pTask->GetTaskNode())
        CQBEvent show(m_pQBX, CQBEvent::ET_SHOW_CALENDAR_TASK, std::make_unique<CQBEvNode>(pTaskNode), false, true);
}

void CCalendarManager::BlinkTaskBar() const
{
    CCalendarAlarmRequest request;
    request.m_bBlink = 1;
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(GiveCalendarAlarmMessage(), reinterpret_cast<WPARAM>(&request), 0);
}

void CCalendarManager::Load(CSaveLoad& p, unsigned n)
{
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecord(p, sh); });
}

void CCalendarManager::LoadRecord(CSaveLoad& p, CQBXStreamHelper& sh)
{
    CNode* pFile = p.GetNode();
    CQBX* pQBX = p.GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    std::int32_t flags = 0;
    sh >> flags;
    bool bDropped = false;
    if (flags & kFlagMain) {
        CQBXID id;
        sh >> id;
        // The identifier ends the record, so leftover bytes mean that the stream is not what it
        // claims to be.
        corestore::RaiseUnless(sh.GetRemaining() == 0, "nRemaining == 0",
                               "The calendar manager's stream holds more than its record", kSource);
        // The stored identifier must be remapped before the tree can be searched for it.
        p.RemapID(id, false, false);
        CNode* pNode = pQBX->GetNodeByID(id, true, true);
        // Only a calendar inside the loaded file is accepted. The member is set directly, as
        // SetMainCalendar would mark files as changed merely for being read.
        if (pNode && pNode->GetNodeType() == NT_CALENDAR && pNode->IsSelfOrDescendantOf(pFile))
            m_MainCalendarID = id;
        else
            bDropped = true;
    }
    // If the stored calendar was rejected, the file stays marked as changed, so that a later save
    // can replace the record.
    if (p.IsFile())
        SetFileDirty(pFile->GetID(), bDropped);
}

bool CCalendarManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CCalendarNode* pMain = GetMainCalendar();
    // The record belongs to the file that holds the main calendar. Any other file loses its
    // stream, which clears an old record after the main calendar has moved elsewhere.
    if (!pMain || !CanSaveProperty(pMain->GetID(), pRoot, pRoot->GetClosestFile(true), &p)) {
        DestroyStream(p, n);
        if (p.IsFile())
            SetFileDirty(file, false);
        return false;
    }
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    // Remapped in a copy, so the identifier used in memory stays as it is.
    CQBXID id = pMain->GetID();
    p.RemapID(id, true, false);
    sh << kFlagMain << id;
    // Reached only after the record is written; if no stream could be created, the mark stays.
    if (p.IsFile())
        SetFileDirty(file, false);
    return true;
}
