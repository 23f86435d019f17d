// CCalendarTaskNode (NT_CALENDAR_TASK, "Calendar Task"): the item that holds
// one calendar task under a day topic of a calendar. Its task's identifier
// is always the item's and the task points back at the item. It opens in
// its calendar's window; its caption is the task's note with the time (or,
// for an all-day task, the date) in front. The thread that owns the model
// uses it.
//
// Stored: the task's stream form (CTask::Save) as the item's extra data in
// node streams up to version 1102, and as the bytes of the item tree's
// calendar-task block from 1103. A task that does not read becomes a
// default task and the item is marked corrupted on load; its bytes are kept
// and written back unchanged until the item is given another task, so that
// nothing unread is lost.
#pragma once

#include "corestore/kinds/CalendarTask.h"
#include "corestore/tree/Element.h"

#include <optional>
#include <string>

class CCalendarNode;
class CCalendarTopicNode;

class CCalendarTaskNode : public CElement {
public:
    CCalendarTaskNode();
    explicit CCalendarTaskNode(const CQBXID& id);
    // The element's copy, then the task (its identifier this item's).
    CCalendarTaskNode(const CCalendarTaskNode& other);

    CNode* Duplicate() const override { return new CCalendarTaskNode(*this); }
    NODETYPE GetNodeType() const override { return NT_CALENDAR_TASK; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Calendar Task"; }

    CTask& GetTask() { return m_Task; }
    const CTask& GetTask() const { return m_Task; }
    CTask& GetContent() { return m_Task; }
    // Takes the task (through its assignment), with this item's identifier.
    void SetTask(const CTask& task);
    void Copy(const CCalendarTaskNode& other) { SetTask(other.m_Task); }

    // Items that came from outside (a mail, the local-mail stack, another
    // program's paste or drop) keep no program that could run: every task
    // item in the subtree, the root too, has its program record switched
    // off and marked (CalExec.h), kept bytes of a task that did not read
    // included. Answers how many records were disarmed.
    static int DisarmProgramsFromOutside(CNode& subtree);

    CCalendarTopicNode* GetParentTopic() const;
    // The calendar that holds the item (through the topic two levels up), or
    // null.
    CCalendarNode* GetCalendar() const;
    CNode* GetNodeForView() override;
    bool IsOnlyParentView() const override { return true; }
    bool IsExpandable() const override { return false; }
    bool HasContent() const override { return false; }
    bool CanBeHotSpot() const override { return false; }
    bool CanBePinUp() const override { return false; }
    bool CanBeTodo() const override { return false; }
    bool CanBeSentToRecycleBin() const override { return false; }
    int GetSearchElementType() const override { return 19; }
    // The task's note, memo and location.
    bool FillSearchKeyBody(CSearchKey& key) override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // The begin's time (all-day: the topic's date) by the user's locale;
    // " Untitled" after it for an empty caption.
    std::string GetCaptionPrefix() const override;

    // The task of another task item: the element's data first, then the
    // task filed anew in this item's calendar (or, outside one, taken as it
    // is). Raises "NULL != pTaskNode" for a source of kind NT_CALENDAR_TASK that is no
    // task item.
    bool CopyTaskData(const CCalendarTaskNode& source);

    // --- Stored forms ------------------------------------------------------------------
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    // The bytes of the item tree's block, and the item read from them.
    std::string GetTaskBlock() const;
    void SetTaskBlock(const std::string& bytes);
    // The bytes kept of a task that did not read, or null.
    const std::string* GetKeptTaskBytes() const { return m_KeptBytes ? &*m_KeptBytes : nullptr; }

protected:
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    void SetID(const CQBXID& id) override;

private:
    // The loading of the task's stream form: a damaged task is kept as
    // bytes and shown as a default one.
    void ReadTask(CQBXStreamHelper& sh, const std::string& whole);
    void AttachTask();

    CTask m_Task;
    std::optional<std::string> m_KeptBytes;
};
