// CCalendarTopic: what a calendar (CCalendarNode) and its date topics
// (CCalendarTopicNode) share. A calendar keeps its tasks in a tree of
// topics: years under the calendar, months under them, days under those, and
// under each day the task items of the tasks that begin on it, in task
// order. This logic knows the levels, keeps the cached list of the task
// items of the subtree, files a task into the right topic (making the topics
// that are missing), and dissolves topics and task items inserted, dropped
// or copied into a calendar or topic into their tasks. Topics are made on
// demand; the model never deletes them by itself. The thread that owns the
// model uses it.
#pragma once

#include "platform/wintypes/date.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <vector>

class CCalendarNode;
class CCalendarTaskNode;
class CCalendarTopicNode;
class CElement;
class CNode;
class CTask;
class COleDragInfo;
template <class T>
class CTemplNodeVector;
using CNodeVector = CTemplNodeVector<class CNode>;

// A topic as the item it is (for code that sees only this header).
CNode* CalendarTopicAsNode(CCalendarTopicNode* pTopic);

// The task items of a subtree in task order (CTask::CompareTaskOrder; a
// begin that is not valid sorts after the valid ones), each once. The list
// does not own the items.
class CapTaskNode {
public:
    void Insert(CCalendarTaskNode* pNode);
    // Every item of the other list, in order.
    void Merge(const CapTaskNode& other);
    void Clear() { m_Nodes.clear(); }
    std::size_t size() const { return m_Nodes.size(); }
    bool empty() const { return m_Nodes.empty(); }
    CCalendarTaskNode* operator[](std::size_t i) const { return m_Nodes[i]; }
    auto begin() const { return m_Nodes.begin(); }
    auto end() const { return m_Nodes.end(); }
    // Whether a comes before b.
    static bool Before(const CCalendarTaskNode* a, const CCalendarTaskNode* b);

private:
    std::vector<CCalendarTaskNode*> m_Nodes;
};

class CCalendarTopic {
public:
    enum ECalendarTopicType : std::int32_t {
        CTT_CALENDAR = 0,
        CTT_YEAR = 1,
        CTT_MONTH = 2,
        CTT_WEEK = 3,
        CTT_DAY = 4,
    };
    // The levels in use, by level: calendar, year, month and day; not week.
    static bool s_abCalendarTopic[5];
    // For the windows; the model does not read it.
    static bool s_bShowAllTopic;

    virtual ~CCalendarTopic() = default;

    // The calendar above: the calendar itself, or what the parent topic
    // answers; null when there is none.
    virtual CCalendarNode* GetCalendar() = 0;
    // Marks the list to be built again, up to the calendar.
    virtual void InvalidateTaskList();
    virtual void ValidateTaskList() { m_bTaskListValid = true; }
    // The task item of the identifier below this one; null when there is no
    // such item. Raises "pTaskNode != NULL" for an item of another kind.
    virtual CCalendarTaskNode* GetTaskNode(const CQBXID& id) = 0;
    virtual CDate GetBeginDate() const { return CDate(); }
    virtual CDate GetEndDate() const { return CDate(); }
    // -1 when the task begins before this topic's days, 1 after, else 0.
    virtual int IsTaskRelatedToTopic(const CTask& task) const = 0;
    virtual ECalendarTopicType GetTaskLevelType() const = 0;
    virtual bool RemoveTaskNode(int index) = 0;
    virtual CCalendarTaskNode* InsertTaskNode(int index, CCalendarTaskNode* pTaskNode) = 0;
    virtual bool RemoveTopicNode(int index) = 0;
    virtual bool InsertTopicNode(int index, CCalendarTopicNode* pTopic) = 0;

    // --- Levels ------------------------------------------------------------------
    // No level in use lies below this one. Assert
    // "s_abCalendarTopic[eCalendarTopicType]" for a level not in use.
    bool IsBottomTopic() const;
    // The nearest level in use above / below, or -1.
    int GetUpTopic() const;
    int GetDownTopic() const;

    // --- Children (collection 0) -------------------------------------------------------
    int GetTopicSize();
    CCalendarTopicNode* GetTopicAt(int index);
    CCalendarTaskNode* GetTaskNodeAt(int index);

    // --- The task list -------------------------------------------------------------------
    int GetTaskCount();
    // Raises "pTaskNode != NULL" outside the list.
    CTask& GetTaskAt(int index);
    // Adds this topic's task items to the list; answers this topic's count.
    int AddTaskList(CapTaskNode& list);
    void CreateTaskList();
    const CapTaskNode& GetTaskList();

    // --- Filing ---------------------------------------------------------------------------
    // Files a copy of the task under the topic of its begin date, making
    // the topics that are missing; answers its task item (null on failure).
    CCalendarTaskNode* InsertTaskToSelector(const CTask& task);
    // Takes the task item of the identifier out of its topic; false when
    // there is none. The topic stays, even empty.
    bool RemoveTaskFromSelector(const CQBXID& id);
    // Moves a task that came with a topic beginning on sourceBegin (null: it
    // came alone) to this topic, keeping its place among the topic's days.
    bool AdaptTask(CTask& task, const CDate& sourceBegin) const;

    // The bodies of the calendar's and the topics' InsertNode,
    // AcceptNodeFrom and ConvertOnCopyChild.
    CNode* InsertNodeRaw(int index, CNode* pNode, unsigned flags);
    CNode* AcceptNodeFromRaw(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo);
    CNode* ConvertOnCopyChildRaw(CNodeVector& children, bool bRemap);

protected:
    CCalendarTopic() = default;
    // A copy starts with an empty list to be built.
    CCalendarTopic(const CCalendarTopic&) {}
    CCalendarTopic& operator=(const CCalendarTopic& other);

    // The item this logic belongs to.
    virtual CElement* GetTopicElement() = 0;
    virtual const CElement* GetTopicElement() const = 0;
    bool IsTaskListValid() const { return m_bTaskListValid; }
    void SetTaskListInvalid() { m_bTaskListValid = false; }

private:
    // The tasks a source brings: a calendar's or topic's list with its begin
    // date, or a task item alone; false for anything else.
    static bool CollectTasks(CNode* pSource, CapTaskNode& tasks, CDate& sourceBegin);

    bool m_bTaskListValid = false;
    CapTaskNode m_TaskList;
};
