/*
 * Changes the tasks of one calendar, collects their due alarms and keeps the document's choice of
 * main and handheld calendar. ChangeTask is the central path: it looks up the task item by
 * identifier, prepares a copy of the task, records undo, files the copy and then resets the alarm
 * state of the filed task. CheckAlarms walks the task list and hands out pointers into the same
 * task items. The undo switch is static, so it holds for all calendars and their topics at once.
 */
#include "corestore/kinds/CalendarNode.h"

#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"

#include <memory>

namespace {
constexpr char kSource[] = "CalendarNode";
}

bool CCalendarNode::s_bSuspendUndo = true;

// Returns the former state, so that a caller can put it back afterwards and nested suspensions do
// not switch undo on too early.
bool CCalendarNode::SuspendUndo(bool bSuspend)
{
    bool bWas = s_bSuspendUndo;
    s_bSuspendUndo = bSuspend;
    return bWas;
}

// Entry 0 stays on and the other four go off. GetCaptionName of a topic then finds its own level
// off and uses its longest pattern.
void CCalendarNode::AdjustCalendarTopicLevel()
{
    for (int i = 0; i < 5; ++i)
        s_abCalendarTopic[i] = i == 0;
}

// --- Tasks --------------------------------------------------------------------------------

CCalendarTaskNode* CCalendarNode::ChangeTask(const CTask& task)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CCalendarManager& manager = pQBX->GetCalendarManager();
    // A task without an identifier cannot be the one sounding, so the null test keeps it from
    // matching a null alarm identifier.
    if (manager.IsAlarm() && !task.GetID().IsNull() && manager.GetAlarmTaskID() == task.GetID())
        manager.StopAlarm();
    CCalendarTaskNode* pPrevious = GetTaskNode(task.GetID());
    CTask copy(task);
    // The old begin must be compared before filing, which may replace the task held by the item.
    // When a task moves from Monday to Tuesday, marks saying that Monday was handled would silence
    // Tuesday's alarm; with the same begin they are kept.
    if (pPrevious && !IsSameTime(pPrevious->GetTask().GetBegin(), copy.GetBegin())) {
        copy.SetLastDone(CDate());
        copy.SetJobAtAlarmDone(CDate());
        copy.ClearLastWarning();
    }
    CCalendarTaskNode* pTaskNode = nullptr;
    // With undo on, the change is one undo step: a copy of the task item as
    // it was (undoing files it again through here), or the insertion.
    CUndoManager* pUndo = IsSuspendUndo() ? nullptr : &pQBX->GetUndoManager();
    if (pPrevious) {
        if (pUndo) {
            const CQBXID id = pPrevious->GetID();
            pUndo->Add(Undo::UA_EDIT, &id, nullptr);
        }
        // The event object lives to the end of this block and so spans the filing. The undo entry
        // comes before it because it must hold the item as it was.
        CQBEvent changed(pQBX, CQBEvent::ET_TASK_CHANGED, std::make_unique<CQBEvNode>(pPrevious), false, true);
        pTaskNode = InsertTaskToSelector(copy);
    } else {
        CUndoBracket bracket(pUndo, Undo::UA_INSERT, true);
        pTaskNode = InsertTaskToSelector(copy);
    }
    if (!pTaskNode) {
        corestore::Assert("pTaskNode", kSource, __LINE__);
        return nullptr;
    }
    pTaskNode->SetDirty(true, true, true);
    // From here on the work is on the task inside the item, no longer on the local copy.
    CTask& filed = pTaskNode->GetTask();
    CDate start, end;
    if (filed.GetAlarmDate(start, end))
        filed.ClearAlarm();
    if (filed.GetSnooze() > 0)
        filed.SetSnooze(0);
    CQBEvent refresh(pQBX, CQBEvent::ET_TASK_LIST_REFRESH, std::make_unique<CQBEvNode>(pTaskNode), false, true);
    return pTaskNode;
}

// Entries are appended, so the caller's list is not emptied first. Each holds a pointer to the
// task inside its item and is of use only while that item exists.
bool CCalendarNode::CheckAlarms(std::vector<CAlarmedTask>& list, bool bSkipRaised)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const CapTaskNode& tasks = GetTaskList();
    for (CCalendarTaskNode* pTaskNode : tasks) {
        try {
            CTask& task = pTaskNode->GetTask();
            // A null date asks IsAlarmed whether there is an alarm mark at all, whatever its days.
            const bool bRaised = task.IsAlarmed(CDate());
            if (bSkipRaised && bRaised)
                continue;
            COleDateTime when;
            EAlarmType type = task.CheckAlarm(now, when);
            if (type == AT_NO_ALARM)
                continue;
            // A due alarm must name its occurrence; one that still has the default time is
            // asserted and left out.
            if (IsSameTime(when, COleDateTime())) {
                corestore::Assert("odtAlarm != COleDateTime ()", kSource, __LINE__);
                continue;
            }
            list.push_back(CAlarmedTask {bRaised, type, task.GetID(), when, &task, this});
        } catch (...) {
            _brtrace_("Crash on check alarm\n");
        }
    }
    return true;
}

// --- The document's calendars ---------------------------------------------------------------

bool CCalendarNode::IsMainCalendar() const
{
    CQBX* pQBX = GetQBX();
    return pQBX && pQBX->GetMainCalendar() == this;
}

// Switching off clears the document's setting only if this calendar holds it, so another main
// calendar stays in place.
void CCalendarNode::SetMainCalendar(bool bMain)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    if (bMain)
        pQBX->SetMainCalendar(GetID());
    else if (IsMainCalendar())
        pQBX->SetMainCalendar(CQBXID());
}

bool CCalendarNode::IsSyncedWithHandheld() const
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    return pQBX->GetHandheldCalendarID() == GetID();
}

void CCalendarNode::SetSyncedWithHandheld(bool bSynced)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    if (bSynced)
        pQBX->SetHandheldCalendarID(GetID());
    else if (pQBX->GetHandheldCalendarID() == GetID())
        pQBX->SetHandheldCalendarID(CQBXID());
}

// --- The topic logic ------------------------------------------------------------------------

CCalendarTaskNode* CCalendarNode::GetTaskNode(const CQBXID& id)
{
    CQBX* pQBX = GetQBX();
    CNode* pNode = pQBX ? pQBX->GetNodeByID(id, false, true) : CNode::GetNodeByID(id);
    // The document's map covers more than this calendar, so an item found there must also lie
    // below it. Finding an item of another kind raises instead of giving null.
    if (!pNode || pNode == this || !pNode->IsSelfOrDescendantOf(this))
        return nullptr;
    auto* pTaskNode = dynamic_cast<CCalendarTaskNode*>(pNode);
    corestore::RaiseUnless(pTaskNode != nullptr, "pTaskNode != NULL", kSource);
    return pTaskNode;
}

// An item that already has a parent is moved, a new one is inserted. No undo is recorded here,
// whereas the topic's version records its own.
CCalendarTaskNode* CCalendarNode::InsertTaskNode(int index, CCalendarTaskNode* pTaskNode)
{
    corestore::RaiseUnless(pTaskNode != nullptr, "pTaskNode != NULL", kSource);
    if (pTaskNode->GetParent())
        MoveNode(index, pTaskNode);
    else
        GetChildren(0).Insert(index, pTaskNode);
    InvalidateTaskList();
    return pTaskNode;
}

bool CCalendarNode::RemoveTaskNode(int index)
{
    // An index without a child answers false and leaves children and task list alone.
    if (!GetNode(index, 0))
        return false;
    GetChildren(0).RemoveItem(index);
    InvalidateTaskList();
    return true;
}

// --- Item overrides -----------------------------------------------------------------------

bool CCalendarNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    CElement::IsSimilarTo(pOther, true, bStrict);
    return false;
}

bool CCalendarNode::CanCopyNodeData(const CNode&)
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

