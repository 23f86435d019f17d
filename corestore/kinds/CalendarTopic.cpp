/*
 * Files tasks into a tree of dated topics and gives each topic a sorted list of the tasks beneath
 * it. The list is a cache: a topic builds it on demand from the lists of its child topics, or from
 * its own task items at the bottom level, and an invalidation climbs to the calendar. A shared
 * table of switches says which levels exist. Filing walks down those levels, creating topics that
 * are lacking. Dropped or copied nodes are first flattened to a list of tasks, then handed to the
 * calendar to file.
 */
#include "corestore/kinds/CalendarTopic.h"

#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/Raise_p.h"

#include <algorithm>
#include <memory>

namespace {
constexpr char kSource[] = "CalendarTopic";
}

// Indexed by level, 0 the topmost and 4 the lowest. Levels that are off are skipped in both
// directions: with these values the level below 2 is 4 and the level above 4 is 2.
bool CCalendarTopic::s_abCalendarTopic[5] = {true, true, true, false, true};
bool CCalendarTopic::s_bShowAllTopic = false;

// --- The task list -----------------------------------------------------------------------

bool CapTaskNode::Before(const CCalendarTaskNode* a, const CCalendarTaskNode* b)
{
    const CTask& ta = a->GetTask();
    const CTask& tb = b->GetTask();
    // Tasks with a valid begin come first, because mixing the two kinds would make the order
    // circular. Take A at 10:00 with identifier 3, B at 11:00 with identifier 1 and C without a
    // valid begin and identifier 2: A precedes B by time, B precedes C and C precedes A by
    // identifier. Sorting and binary search need an order without such a ring.
    const bool bValidA = ta.GetBegin().GetStatus() == COleDateTime::valid;
    const bool bValidB = tb.GetBegin().GetStatus() == COleDateTime::valid;
    if (bValidA != bValidB)
        return bValidA;
    // The identifier test makes two items of one identifier equivalent, neither before the other,
    // whatever the comparison answers for them.
    return CTask::CompareTaskOrder(ta, tb) < 0 && ta.GetID() != tb.GetID();
}

void CapTaskNode::Insert(CCalendarTaskNode* pNode)
{
    // The binary search relies on the list being sorted already. A begin changed while its item is
    // in the list therefore calls for a rebuild.
    auto it = std::lower_bound(m_Nodes.begin(), m_Nodes.end(), pNode, Before);
    if (it != m_Nodes.end() && *it == pNode)
        return;
    m_Nodes.insert(it, pNode);
}

void CapTaskNode::Merge(const CapTaskNode& other)
{
    // Both lists must be sorted. The result goes to a vector of its own because std::merge may not
    // write over its inputs; an item present in both lists comes out as neighbours, which
    // std::unique reduces to one.
    std::vector<CCalendarTaskNode*> merged;
    merged.reserve(m_Nodes.size() + other.m_Nodes.size());
    std::merge(m_Nodes.begin(), m_Nodes.end(), other.m_Nodes.begin(), other.m_Nodes.end(), std::back_inserter(merged),
               Before);
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    m_Nodes.swap(merged);
}

CCalendarTopic& CCalendarTopic::operator=(const CCalendarTopic& other)
{
    // Only the cached list and its validity are copied. The pointers still refer to the task items
    // of the other topic; no item is duplicated.
    m_bTaskListValid = other.m_bTaskListValid;
    m_TaskList = other.m_TaskList;
    return *this;
}

void CCalendarTopic::InvalidateTaskList()
{
    m_bTaskListValid = false;
    // The lists above contain this one's tasks, so they become stale too. The climb ends at the
    // calendar, or earlier at a parent that is not a topic.
    CElement* pSelf = GetTopicElement();
    if (pSelf->GetNodeType() == NT_CALENDAR)
        return;
    if (auto* pParent = dynamic_cast<CCalendarTopic*>(pSelf->GetParent()))
        pParent->InvalidateTaskList();
}

void CCalendarTopic::CreateTaskList()
{
    if (m_bTaskListValid)
        return;
    m_TaskList.Clear();
    CElement* pSelf = GetTopicElement();
    const bool bBottom = IsBottomTopic();
    std::vector<CCalendarTaskNode*> tasks;
    for (int i = pSelf->GetChildrenCount(0) - 1; i >= 0; --i) {
        CNode* pChild = pSelf->GetNode(i, 0);
        if (bBottom) {
            if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pChild))
                tasks.push_back(pTask);
        } else if (auto* pTopic = dynamic_cast<CCalendarTopic*>(pChild)) {
            // Recursion: the child brings its own list up to date first, so one call at the top
            // refreshes every stale list below it.
            const CapTaskNode& list = pTopic->GetTaskList();
            tasks.insert(tasks.end(), list.begin(), list.end());
        }
    }
    // Sorting first lets the insertions below land at or near the end, where few elements have to
    // move; the insertion also passes over an item already at its place.
    std::sort(tasks.begin(), tasks.end(), CapTaskNode::Before);
    for (CCalendarTaskNode* pTask : tasks)
        m_TaskList.Insert(pTask);
    ValidateTaskList();
}

const CapTaskNode& CCalendarTopic::GetTaskList()
{
    // The reference is to the cache itself, which a later rebuild clears and refills. Copy the
    // list before doing anything that files or removes tasks.
    CreateTaskList();
    return m_TaskList;
}

int CCalendarTopic::GetTaskCount()
{
    return static_cast<int>(GetTaskList().size());
}

CTask& CCalendarTopic::GetTaskAt(int index)
{
    const CapTaskNode& list = GetTaskList();
    // A negative index or one past the end becomes null here and is rejected by the next check,
    // before anything is dereferenced.
    CCalendarTaskNode* pTaskNode =
        index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : nullptr;
    corestore::RaiseUnless(pTaskNode != nullptr, "pTaskNode != NULL", kSource);
    return pTaskNode->GetTask();
}

int CCalendarTopic::AddTaskList(CapTaskNode& list)
{
    const CapTaskNode& own = GetTaskList();
    list.Merge(own);
    // The count is that of this topic's tasks, not of those newly added: with 3 own tasks, 2 of
    // them already in the list, the list grows by 1 and the answer is 3.
    return static_cast<int>(own.size());
}

// --- Levels ----------------------------------------------------------------------------------

bool CCalendarTopic::IsBottomTopic() const
{
    return GetDownTopic() < 0;
}

int CCalendarTopic::GetUpTopic() const
{
    const int level = GetTaskLevelType();
    if (level < 0 || level > 4 || !s_abCalendarTopic[level])
        corestore::Assert("s_abCalendarTopic[eCalendarTopicType]", kSource, __LINE__);
    // The clamp keeps the table index in range if the assertion returns: level 9 starts the search
    // at 4. From level 0 the loop does not run and the answer is -1, no level above.
    for (int up = std::min(level, 5) - 1; up >= 0; --up) {
        if (s_abCalendarTopic[up])
            return up;
    }
    return -1;
}

int CCalendarTopic::GetDownTopic() const
{
    const int level = GetTaskLevelType();
    if (level < 0 || level > 4 || !s_abCalendarTopic[level])
        corestore::Assert("s_abCalendarTopic[eCalendarTopicType]", kSource, __LINE__);
    // Level 4 has nothing below it and gives -1, which is what marks a bottom topic. A level under
    // -1 is raised so that the search starts at index 0.
    for (int down = std::max(level, -1) + 1; down <= 4; ++down) {
        if (s_abCalendarTopic[down])
            return down;
    }
    return -1;
}

// --- Children ------------------------------------------------------------------------------------

int CCalendarTopic::GetTopicSize()
{
    return GetTopicElement()->GetChildrenCount(0);
}

CCalendarTopicNode* CCalendarTopic::GetTopicAt(int index)
{
    // Null when the child is not a topic, so callers that loop over the children must test the
    // result.
    return dynamic_cast<CCalendarTopicNode*>(GetTopicElement()->GetNode(index, 0));
}

CCalendarTaskNode* CCalendarTopic::GetTaskNodeAt(int index)
{
    return dynamic_cast<CCalendarTaskNode*>(GetTopicElement()->GetNode(index, 0));
}

// --- Filing --------------------------------------------------------------------------------------

CCalendarTaskNode* CCalendarTopic::InsertTaskToSelector(const CTask& task)
{
    // Each call handles one level: a bottom topic files the task itself, any other passes it to
    // the child topic that covers it. The result is the item holding the task, or null when a node
    // could not be made or placed.
    CElement* pSelf = GetTopicElement();
    CQBX* pQBX = pSelf->GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    const int count = pSelf->GetChildrenCount(0);
    if (IsBottomTopic()) {
        // An item that already holds this task is reused, found through the task or else by
        // identifier in the calendar; a new one is created only when both fail.
        CCalendarTaskNode* pNode = task.GetTaskNode();
        if (!pNode) {
            CCalendarNode* pCalendar = GetCalendar();
            pNode = pCalendar ? pCalendar->GetTaskNode(task.GetID()) : nullptr;
        }
        // The place is before the first sibling that sorts later, else the end: between 9:00 and
        // 11:00, a task at 10:00 gets place 1. The task's own item is passed over, since its old
        // position must not decide the new one.
        int place = count;
        for (int i = 0; i < count; ++i) {
            auto* pChild = dynamic_cast<CCalendarTaskNode*>(pSelf->GetNode(i, 0));
            if (pChild && pChild != pNode && CTask::CompareTaskOrder(pChild->GetTask(), task) > 0) {
                place = i;
                break;
            }
        }
        if (!pNode)
            pNode = dynamic_cast<CCalendarTaskNode*>(pQBX->CreateNode(NT_CALENDAR_TASK, true));
        if (!pNode)
            return nullptr;
        pNode->SetTask(task);
        pNode->SetCaption(task.GetNote());
        return InsertTaskNode(place, pNode);
    }
    int place = count;
    for (int i = 0; i < count; ++i) {
        auto* pTopic = dynamic_cast<CCalendarTopicNode*>(pSelf->GetNode(i, 0));
        if (!pTopic)
            continue;
        // 0 means the topic covers the task, a negative answer that the task belongs before it.
        // The scan stops at the first negative answer, so it depends on the child topics standing
        // in date order.
        const int related = pTopic->IsTaskRelatedToTopic(task);
        if (related == 0)
            return pTopic->InsertTaskToSelector(task);
        if (related < 0) {
            place = i;
            break;
        }
    }
    const int next = GetDownTopic();
    if (next < 0 || next == GetTaskLevelType()) {
        corestore::Assert("eNextType != eCalendarTopicType", kSource, __LINE__);
        return nullptr;
    }
    const CDate date(task.GetBegin());
    if (!date.IsValid()) {
        corestore::Assert("bDateValid", kSource, __LINE__);
        return nullptr;
    }
    auto* pTopic = dynamic_cast<CCalendarTopicNode*>(pQBX->CreateNode(NT_CALENDAR_TOPIC, true));
    if (!pTopic)
        return nullptr;
    // Level and date are set before the topic enters the tree, and the recursion below needs the
    // level to tell whether it has reached the bottom.
    pTopic->SetTypeDate(next, date);
    if (!InsertTopicNode(place, pTopic))
        return nullptr;
    return pTopic->InsertTaskToSelector(task);
}

bool CCalendarTopic::RemoveTaskFromSelector(const CQBXID& id)
{
    CCalendarTaskNode* pTaskNode = GetTaskNode(id);
    if (!pTaskNode)
        return false;
    CNode* pParent = pTaskNode->GetParent();
    if (!pParent) {
        corestore::Assert("pTaskNode->GetParent ()", kSource, __LINE__);
        return false;
    }
    auto* pTopic = dynamic_cast<CCalendarTopic*>(pParent);
    if (!pTopic) {
        corestore::Assert("pCalendarTopic", kSource, __LINE__);
        return false;
    }
    // The item may lie several levels down, so the removal is done by its direct parent, whose
    // child index it needs.
    pTopic->RemoveTaskNode(static_cast<int>(pParent->GetIndexOf(*pTaskNode, 0)));
    return true;
}

bool CCalendarTopic::AdaptTask(CTask& task, const CDate& sourceBegin) const
{
    const CDate own = GetBeginDate();
    if (own.IsNull())
        return true;
    // Tasks from a topic keep their distance from its first day: moved from a topic beginning 3
    // March to one beginning 10 March, a task on 5 March lands on 12 March. Without a source date
    // the task goes to this topic's own first day. A topic without a begin date leaves the task as
    // it is.
    if (sourceBegin.IsNull())
        task.SetDate(own);
    else
        task.SetDate(CDate(task.GetBegin()) + static_cast<int>(own - sourceBegin));
    return true;
}

// --- Items put into a calendar or topic ---------------------------------------------------------

bool CCalendarTopic::CollectTasks(CNode* pSource, CapTaskNode& tasks, CDate& sourceBegin)
{
    // Reset on each call, and left null for a single task, which AdaptTask takes as having no
    // offset to keep. The task list, by contrast, accumulates over calls. A null source matches
    // neither cast and gives false.
    sourceBegin = CDate();
    if (auto* pTopic = dynamic_cast<CCalendarTopic*>(pSource)) {
        pTopic->AddTaskList(tasks);
        sourceBegin = pTopic->GetBeginDate();
        return true;
    }
    if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pSource)) {
        tasks.Insert(pTask);
        return true;
    }
    return false;
}

CNode* CCalendarTopic::InsertNodeRaw(int, CNode* pNode, unsigned)
{
    CapTaskNode tasks;
    CDate sourceBegin;
    if (!CollectTasks(pNode, tasks, sourceBegin))
        return nullptr;
    CCalendarNode* pCalendar = GetCalendar();
    if (!pCalendar)
        return nullptr;
    // The list holds pointers that filing moves: file from a copy of it.
    std::vector<CCalendarTaskNode*> order(tasks.begin(), tasks.end());
    CCalendarTaskNode* pLast = nullptr;
    for (CCalendarTaskNode* pTask : order) {
        // This changes the source's own task, not a copy. The position passed in is ignored, as
        // the date decides where a task goes.
        AdaptTask(pTask->GetTask(), sourceBegin);
        pLast = pCalendar->ChangeTask(pTask->GetTask());
    }
    // A source topic is deleted only after the loop, because the pointers in the copied list were
    // gathered from beneath it. A single task item is not deleted here.
    if (dynamic_cast<CCalendarTopic*>(pNode)) {
        if (CQBX* pQBX = GetTopicElement()->GetQBX())
            pQBX->DeleteNodeRaw(pNode, false, true);
    }
    return pLast;
}

CNode* CCalendarTopic::AcceptNodeFromRaw(int, CNode* pSrc, unsigned long effect, COleDragInfo*)
{
    CElement* pAsNode = GetTopicElement();
    if (!pAsNode->IsExpandable())
        corestore::Assert("pAsNode->IsExpandable()", kSource, __LINE__);
    if (pAsNode->IsReadOnly()) {
        corestore::Assert("!pAsNode->IsReadOnly()", kSource, __LINE__);
        return nullptr;
    }
    CQBX* pQBX = pAsNode->GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CapTaskNode tasks;
    CDate sourceBegin;
    if (!pSrc || !CollectTasks(pSrc, tasks, sourceBegin))
        return nullptr;
    // The copies are made before the source is deleted below, since the collected pointers refer
    // to items in or under it. Dates are adapted on the copies, so a source that stays keeps its
    // own.
    std::vector<CCalendarTaskNode*> duplicates;
    for (CCalendarTaskNode* pTask : tasks) {
        auto* pCopy = dynamic_cast<CCalendarTaskNode*>(pQBX->CreateDuplicate(pTask, nullptr));
        if (!pCopy)
            continue;
        AdaptTask(pCopy->GetTask(), sourceBegin);
        duplicates.push_back(pCopy);
    }
    // Taken by value now, because the source node must not be read once it is deleted.
    const CQBXID sourceID = pSrc->GetID();
    if (effect == DROPEFFECT_MOVE) {
        if (pSrc->GetParent()) {
            // The event object lives to the end of this block and so spans the deletion. A source
            // without a parent is deleted without such an event.
            CQBEvent undo(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
                          std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(7), &sourceID), false, true);
            pQBX->DeleteNode(sourceID, true, true, static_cast<Undo::UndoAction>(0));
        } else {
            pQBX->DeleteNode(sourceID, true, true, static_cast<Undo::UndoAction>(0));
        }
    } else if (effect == DROPEFFECT_COPY && !pSrc->GetParent()) {
        // A copied source that hangs in a tree stays there; one without a parent is removed after
        // a copy as well.
        pQBX->DeleteNode(sourceID, true, true, static_cast<Undo::UndoAction>(0));
    }
    CCalendarNode* pCalendar = GetCalendar();
    CCalendarTaskNode* pLast = nullptr;
    // The previous setting is kept and put back after the loop, so a caller that had set it finds
    // it unchanged.
    const bool bWasSuspended = CCalendarNode::SuspendUndo(false);
    for (CCalendarTaskNode* pCopy : duplicates) {
        if (pCalendar)
            pLast = pCalendar->InsertTask(pCopy->GetTask());
        // Filing made the calendar's own item; the duplicate was only the
        // moved task's carrier.
        pQBX->DeleteNodeRaw(pCopy, false, true);
    }
    CCalendarNode::SuspendUndo(bWasSuspended);
    return pLast;
}

CNode* CCalendarTopic::ConvertOnCopyChildRaw(CNodeVector& children, bool bRemap)
{
    CElement* pSelf = GetTopicElement();
    CQBX* pQBX = pSelf->GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CCalendarNode* pCalendar = GetCalendar();
    auto* pNewCalendar = pCalendar ? dynamic_cast<CCalendarNode*>(pQBX->CreateDuplicate(pCalendar, nullptr)) : nullptr;
    if (!pNewCalendar) {
        corestore::Assert("pNewCalendar", kSource, __LINE__);
        return nullptr;
    }
    // The children are gathered into one list before any copying, so a task chosen both by itself
    // and through its topic is copied once.
    CapTaskNode tasks;
    for (CNode* pChild : children) {
        // The begin date is not needed: the tasks keep their dates in the new calendar.
        CDate unused;
        if (!CollectTasks(pChild, tasks, unused)) {
            corestore::Assert("false", kSource, __LINE__);
            return nullptr;
        }
    }
    for (CCalendarTaskNode* pTask : tasks) {
        auto* pCopy = dynamic_cast<CCalendarTaskNode*>(pQBX->CreateDuplicate(pTask, nullptr));
        if (!pCopy)
            continue;
        CCalendarTaskNode* pFiled = pNewCalendar->ChangeTask(pCopy->GetTask());
        pQBX->DeleteNodeRaw(pCopy, false, true);
        // The item that holds the copy in the new calendar takes the
        // source's identifier later.
        if (bRemap && pFiled)
            pQBX->PushSwapNodeID(pTask->GetID(), pFiled->GetID());
    }
    return pNewCalendar;
}
