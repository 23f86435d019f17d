// CCalendarNode (NT_CALENDAR, "Calendar"): the root of one calendar, whose
// children are its year topics. Tasks are added, changed and removed only
// through it (InsertTask, ChangeTask, RemoveTask), which files them under
// the topic of their begin date; the calendar manager asks it for the due
// alarms (CheckAlarms). One calendar of a document may be its main calendar
// and one the calendar kept in step with a handheld. The thread that owns
// the model uses it.
#pragma once

#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/CalendarTopicItem.h"
#include "corestore/tree/Element.h"

#include <vector>

class CCalendarNode : public CCalendarTopicItem<CElement> {
public:
    // One due alarm as CheckAlarms reports it.
    struct CAlarmedTask {
        bool m_bRaised = false;           // the task's alarm was raised already
        EAlarmType m_eType = AT_NO_ALARM;
        CQBXID m_TaskID;
        COleDateTime m_odtAlarm;          // the begin of the occurrence concerned
        CTask* m_pTask = nullptr;         // inside the calendar's task item
        CCalendarNode* m_pCalendar = nullptr;
    };

    // While true (at start), nothing a calendar does to its task items is
    // recorded for undo; while false, each InsertTask, ChangeTask and
    // RemoveTask is one undo step.
    static bool s_bSuspendUndo;

    CCalendarNode() = default;
    explicit CCalendarNode(const CQBXID& id) : CCalendarTopicItem(id) {}
    CCalendarNode(const CCalendarNode& other) = default;

    CNode* Duplicate() const override { return new CCalendarNode(*this); }
    NODETYPE GetNodeType() const override { return NT_CALENDAR; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    // Its tasks are loaded before the search enters them.
    int AddToSearchFilter(CSearchFilter& scope, int parent) override;
    std::string NodeTypeName() const override { return "Calendar"; }

    // --- Tasks ---------------------------------------------------------------------------
    CCalendarTaskNode* InsertTask(const CTask& task) { return ChangeTask(task); }
    // Files a copy of the task (a task of the calendar by its identifier is
    // changed and moved to its day, inside ET_TASK_CHANGED; another is added)
    // and answers its task item; null on failure. A new begin clears the
    // done, warning and alarm-job dates; the filed task's alarm mark and
    // snooze are cleared; ET_TASK_LIST_REFRESH follows. The going alarm of the
    // task is stopped first. With undo on (SuspendUndo), a change records a
    // copy of the task item as it was and an insertion the new item.
    CCalendarTaskNode* ChangeTask(const CTask& task);
    bool RemoveTask(const CQBXID& id) { return RemoveTaskFromSelector(id); }
    // Appends the tasks whose warning or alarm is due now (the clock seam's
    // local time), leaving out those already raised when asked. An exception
    // of one task is traced ("Crash on check alarm\n") and the next checked.
    bool CheckAlarms(std::vector<CAlarmedTask>& list, bool bSkipRaised);

    static bool SuspendUndo(bool bSuspend);
    static bool IsSuspendUndo() { return s_bSuspendUndo; }
    // The levels become the calendar alone.
    static void AdjustCalendarTopicLevel();
    static CTask* CreateIndependentTask() { return new CTask(); }
    static void DeleteIndependentTask(CTask* pTask) { delete pTask; }

    // --- The document's calendars --------------------------------------------------------
    bool IsMainCalendar() const;
    // On: this becomes the main calendar; off: the document has none when it
    // was this one.
    void SetMainCalendar(bool bMain);
    // The calendar kept in step with a handheld device, the same way. Both
    // raise "NULL != pQBX" outside a document.
    bool IsSyncedWithHandheld() const;
    void SetSyncedWithHandheld(bool bSynced);

    // --- The topic logic --------------------------------------------------------------------
    CCalendarNode* GetCalendar() override { return this; }
    CCalendarTaskNode* GetTaskNode(const CQBXID& id) override;
    int IsTaskRelatedToTopic(const CTask&) const override { return 0; }
    ECalendarTopicType GetTaskLevelType() const override { return CTT_CALENDAR; }
    CCalendarTaskNode* InsertTaskNode(int index, CCalendarTaskNode* pTaskNode) override;
    bool RemoveTaskNode(int index) override;

    // --- Item overrides ------------------------------------------------------------------------
    bool IsChildCompatible(NODETYPE type) const override { return type == NT_CALENDAR_TOPIC; }
    bool IsChildCompatibleForLoad(NODETYPE type) const override { return IsChildCompatible(type); }
    bool HasContent() const override { return false; }
    bool IsDataEqual(const CNode*, bool) const override { return false; }
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    static bool CanCopyNodeData(const CNode& source);
    int GetSearchElementType() const override { return 19; }
    int GetSearchContentType() const override { return 11; }
};
