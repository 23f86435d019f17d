// CCalendarTopicNode (NT_CALENDAR_TOPIC, "Calendar Topic"): a date topic of
// a calendar, a note with a level (year, month, week or day) and the days it
// covers, holding topics of the next level or, at the bottom level, the
// task items of the tasks that begin on its day. Its caption names its
// dates by the user's locale. Shared filing and drop handling:
// CalendarTopic.h. The thread that owns the model uses it.
//
// Node stream (up to version 1102), behind the note's extra data: byte
// level, CDate begin, CDate end. From 1103 the item tree's calendar-topic
// block holds the note's block and the three values.
#pragma once

#include "corestore/kinds/CalendarTopicItem.h"
#include "corestore/kinds/NoteNode.h"

class CCalendarTopicNode : public CCalendarTopicItem<CNoteNode> {
public:
    CCalendarTopicNode() = default;
    explicit CCalendarTopicNode(const CQBXID& id) : CCalendarTopicItem(id) {}
    // The note and the three values; an empty list to be built.
    CCalendarTopicNode(const CCalendarTopicNode& other);

    CNode* Duplicate() const override { return new CCalendarTopicNode(*this); }
    NODETYPE GetNodeType() const override { return NT_CALENDAR_TOPIC; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Calendar Topic"; }

    int GetTopicType() const { return m_nLevel; }
    void SetTopicType(int level) { m_nLevel = level; }
    const CDate& GetDateBegin() const { return m_DateBegin; }
    void SetDateBegin(const CDate& date) { m_DateBegin = date; }
    const CDate& GetDateEnd() const { return m_DateEnd; }
    void SetDateEnd(const CDate& date) { m_DateEnd = date; }
    // The level, the days it covers for the date (a year, a month, the day;
    // a week keeps its days) and the caption of GetCaptionName.
    void SetTypeDate(int level, const CDate& date);
    // By CDate::Format of the begin: a year "%Y"; a month "%B" below a year,
    // else "%B %Y"; a week nothing; a day "%A, %d" below a week, "%d, %A"
    // below a month, "%d %B, %A" below a year, else "%d %B %Y, %A".
    std::string GetCaptionName() const;

    // --- The topic logic ----------------------------------------------------------------
    CCalendarNode* GetCalendar() override;
    CCalendarTaskNode* GetTaskNode(const CQBXID& id) override;
    CDate GetBeginDate() const override { return m_DateBegin; }
    CDate GetEndDate() const override { return m_DateEnd; }
    int IsTaskRelatedToTopic(const CTask& task) const override;
    ECalendarTopicType GetTaskLevelType() const override { return static_cast<ECalendarTopicType>(m_nLevel); }
    // Undo (ET_UNDOABLE_OPERATION, action 12 move or 5 insert) unless
    // CCalendarNode::s_bSuspendUndo; raises "pTaskNode != NULL" for none.
    CCalendarTaskNode* InsertTaskNode(int index, CCalendarTaskNode* pTaskNode) override;
    // Records the removal with the undo manager unless undo is suspended.
    bool RemoveTaskNode(int index) override;

    // --- Item overrides ---------------------------------------------------------------------
    // The element's refusal; else none at the bottom level and "Can't Drag"
    // above it.
    const char* CanAcceptNode(const CNode* pNode) const override;
    bool IsChildCompatible(NODETYPE type) const override;
    bool IsChildCompatibleForLoad(NODETYPE type) const override { return IsChildCompatible(type); }
    // The calendar above.
    CNode* GetNodeForView() override;
    bool IsOnlyParentView() const override { return true; }
    bool IsExpandable() const override { return true; }
    bool CanMoveChildren() const override { return true; }
    bool CanBeHotSpot() const override { return false; }
    bool CanBePinUp() const override { return false; }
    bool CanBeTodo() const override { return false; }
    bool CanBeSentToRecycleBin() const override { return false; }
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // Not supported: raise "FALSE".
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    static bool CanCopyNodeData(const CNode& source);
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

private:
    std::int32_t m_nLevel = -1;
    CDate m_DateBegin;
    CDate m_DateEnd;
};
