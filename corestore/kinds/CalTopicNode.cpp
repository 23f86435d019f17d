/*
 * Gives a date topic its span of days and its caption, files task items under it, and stores its
 * level and dates. SetTypeDate turns one date into the first and last day of a level. Those two
 * days then serve both the caption and IsTaskRelatedToTopic, which tells on which side of the
 * topic a task begins. Inserting or removing a task item records undo unless CCalendarNode
 * suspends it, changes the child list and then invalidates the task list.
 */
#include "corestore/kinds/CalTopicNode.h"

#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/Raise_p.h"

#include <memory>

namespace {

constexpr char kSource[] = "CalendarTopicNode";

// The topic's item of an identifier below it, as the calendar and the
// topics find it: through the document's map, then whether it lies below.
CCalendarTaskNode* FindTaskNode(CElement& self, const CQBXID& id)
{
    CQBX* pQBX = self.GetQBX();
    CNode* pNode = pQBX ? pQBX->GetNodeByID(id, false, true) : self.GetNodeByID(id);
    // An identifier that is not found, is the topic's own or lies in another branch gives null.
    // That of a topic below this one passes here and raises at the cast check.
    if (!pNode || pNode == &self || !pNode->IsSelfOrDescendantOf(&self))
        return nullptr;
    auto* pTaskNode = dynamic_cast<CCalendarTaskNode*>(pNode);
    corestore::RaiseUnless(pTaskNode != nullptr, "pTaskNode != NULL", kSource);
    return pTaskNode;
}

}  // namespace

CNode* CalendarTopicAsNode(CCalendarTopicNode* pTopic)
{
    return pTopic;
}

CCalendarTopicNode::CCalendarTopicNode(const CCalendarTopicNode& other)
    : CCalendarTopicItem(other), m_nLevel(other.m_nLevel), m_DateBegin(other.m_DateBegin), m_DateEnd(other.m_DateEnd)
{
}

// Level and days are set before the caption, because GetCaptionName reads both. The month of 15
// February 2024 runs from 1 to 29 February, its last day taken from CDate::dpm.
void CCalendarTopicNode::SetTypeDate(int level, const CDate& date)
{
    m_nLevel = level;
    switch (level) {
    case CTT_YEAR:
        m_DateBegin = CDate(date.GetYear(), 1, 1);
        m_DateEnd = CDate(date.GetYear(), 12, 31);
        break;
    case CTT_MONTH:
        m_DateBegin = CDate(date.GetYear(), date.GetMonth(), 1);
        m_DateEnd = CDate(date.GetYear(), date.GetMonth(), CDate::dpm(date.GetYear(), date.GetMonth()));
        break;
    case CTT_DAY:
        m_DateBegin = date;
        m_DateEnd = date;
        break;
    default: break;
    }
    SetCaption(GetCaptionName());
}

// The caption leaves out what the topic above already names. Friday 15 March 2024 reads "15,
// Friday" below a month, "15 March, Friday" below a year and "15 March 2024, Friday" when no level
// above applies. The range test keeps the level, which starts at -1, from indexing outside the
// table.
std::string CCalendarTopicNode::GetCaptionName() const
{
    const int up = m_nLevel >= 0 && m_nLevel <= 4 && s_abCalendarTopic[m_nLevel] ? GetUpTopic() : -1;
    const char* pattern = nullptr;
    switch (m_nLevel) {
    case CTT_YEAR: pattern = "%Y"; break;
    case CTT_MONTH: pattern = up == CTT_YEAR ? "%B" : "%B %Y"; break;
    case CTT_DAY:
        pattern = up == CTT_WEEK ? "%A, %d" : up == CTT_MONTH ? "%d, %A" : up == CTT_YEAR ? "%d %B, %A" : "%d %B %Y, %A";
        break;
    default: return {};
    }
    return m_DateBegin.Format(pattern);
}

// A topic asks its parent, which may be another topic doing the same, up to the calendar, which
// returns itself. Without such a parent the answer is null.
CCalendarNode* CCalendarTopicNode::GetCalendar()
{
    auto* pParent = dynamic_cast<CCalendarTopic*>(GetParent());
    return pParent ? pParent->GetCalendar() : nullptr;
}

CCalendarTaskNode* CCalendarTopicNode::GetTaskNode(const CQBXID& id)
{
    return FindTaskNode(*this, id);
}

// Only the begin counts, and both end days belong to the topic. A task from 31 March to 2 April
// gives 0 for March and -1 for April.
int CCalendarTopicNode::IsTaskRelatedToTopic(const CTask& task) const
{
    const CDate begin(task.GetBegin());
    if (begin < m_DateBegin)
        return -1;
    if (begin > m_DateEnd)
        return 1;
    return 0;
}

CCalendarTaskNode* CCalendarTopicNode::InsertTaskNode(int index, CCalendarTaskNode* pTaskNode)
{
    corestore::RaiseUnless(pTaskNode != nullptr, "pTaskNode != NULL", kSource);
    // Taken before the change, as it picks both the undo action and the call that moves or
    // inserts.
    const bool bMove = pTaskNode->GetParent() != nullptr;
    {
        std::unique_ptr<CQBEvent> pUndo;
        if (!CCalendarNode::IsSuspendUndo() && GetQBX()) {
            const CQBXID item = pTaskNode->GetID();
            const CQBXID topic = GetID();
            pUndo = std::make_unique<CQBEvent>(
                GetQBX(), CQBEvent::ET_UNDOABLE_OPERATION,
                std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(bMove ? 12 : 5), &item, &topic), false, true);
        }
        if (bMove)
            MoveNode(index, pTaskNode);
        else
            GetChildren(0).Insert(index, pTaskNode);
    }
    InvalidateTaskList();
    return pTaskNode;
}

bool CCalendarTopicNode::RemoveTaskNode(int index)
{
    CNode* pChild = GetNode(index, 0);
    if (!pChild)
        return false;
    // Recorded before RemoveItem, while the item is still in the list. Outside a document there is
    // no undo manager and nothing is recorded.
    if (!CCalendarNode::IsSuspendUndo() && GetQBX()) {
        const CQBXID item = pChild->GetID();
        GetQBX()->GetUndoManager().Add(Undo::UA_DELETE, &item, nullptr);
    }
    GetChildren(0).RemoveItem(index);
    InvalidateTaskList();
    return true;
}

const char* CCalendarTopicNode::CanAcceptNode(const CNode* pNode) const
{
    if (const char* pRefusal = CNoteNode::CanAcceptNode(pNode))
        return pRefusal;
    return IsBottomTopic() ? nullptr : "Can't Drag";
}

bool CCalendarTopicNode::IsChildCompatible(NODETYPE type) const
{
    return type == NT_CALENDAR_TOPIC || type == NT_CALENDAR_TASK;
}

CNode* CCalendarTopicNode::GetNodeForView()
{
    return GetCalendar();
}

bool CCalendarTopicNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    return CNoteNode::IsSimilarTo(pOther, true, bStrict);
}

bool CCalendarTopicNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

bool CCalendarTopicNode::CanCopyNodeData(const CNode&)
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

void CCalendarTopicNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    CNoteNode::SaveCommonExtraData(sh);
    sh << static_cast<BYTE>(m_nLevel) << m_DateBegin << m_DateEnd;
}

void CCalendarTopicNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    CNoteNode::LoadCommonExtraData(sh);
    // The level is stored as one byte, so it is read into a BYTE first; reading it straight into
    // the 32-bit field would take bytes of the begin date.
    BYTE level = 0;
    sh >> level >> m_DateBegin >> m_DateEnd;
    m_nLevel = level;
}
