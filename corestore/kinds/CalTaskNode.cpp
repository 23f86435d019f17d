/*
 * Keeps a calendar task inside a tree item and moves it between memory and its stored bytes. The
 * item's identifier and the task's must stay equal, so each constructor, a new task and a read all
 * end in AttachTask, which also points the task back at the item. Both load routes meet in
 * ReadTask: a task that reads replaces the current one, while a failure leaves a default task plus
 * the original bytes. While those bytes are held, both save routes emit them instead of the task,
 * until SetTask or a successful read drops them.
 */
#include "corestore/kinds/CalTaskNode.h"

#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"

namespace {

constexpr char kSource[] = "CalTaskNode";

CComPtr<IStream> MemoryStream(const std::string& bytes)
{
    return CreateMemoryStream(bytes.data(), bytes.size());
}

}  // namespace

CCalendarTaskNode::CCalendarTaskNode()
{
    AttachTask();
}

CCalendarTaskNode::CCalendarTaskNode(const CQBXID& id) : CElement(id)
{
    AttachTask();
}

// The kept bytes go along, so that a copy of an unreadable task still saves the original data.
// Attaching comes last because the copied task must belong to this item, not to the source.
CCalendarTaskNode::CCalendarTaskNode(const CCalendarTaskNode& other) : CElement(other), m_Task(other.m_Task)
{
    m_KeptBytes = other.m_KeptBytes;
    AttachTask();
}

void CCalendarTaskNode::AttachTask()
{
    m_Task.SetID(GetID());
    m_Task.SetTaskNode(this);
    m_Task.SetOwner(this);
}

void CCalendarTaskNode::SetTask(const CTask& task)
{
    m_Task = task;
    m_KeptBytes.reset();
    AttachTask();
}

// Both identifiers change together; changing only the element's would break the equality that
// AttachTask sets up.
void CCalendarTaskNode::SetID(const CQBXID& id)
{
    CElement::SetID(id);
    m_Task.SetID(id);
}

CCalendarTopicNode* CCalendarTaskNode::GetParentTopic() const
{
    return dynamic_cast<CCalendarTopicNode*>(GetParent());
}

// Climbs two levels, from the parent to its own parent, which must be a CCalendarTopic. A detached
// item, or one under another kind of node, yields null, and CopyTaskData then takes its path
// without a calendar.
CCalendarNode* CCalendarTaskNode::GetCalendar() const
{
    CNode* pParent = GetParent();
    auto* pTopic = pParent ? dynamic_cast<CCalendarTopic*>(pParent->GetParent()) : nullptr;
    return pTopic ? pTopic->GetCalendar() : nullptr;
}

CNode* CCalendarTaskNode::GetNodeForView()
{
    return GetCalendar();
}

bool CCalendarTaskNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pTask = dynamic_cast<const CCalendarTaskNode*>(pOther);
    return pTask && m_Task.IsSimilarTo(pTask->m_Task, bDeep);
}

std::string CCalendarTaskNode::GetCaptionPrefix() const
{
    std::string prefix;
    if (m_Task.IsAllDay()) {
        CCalendarTopicNode* pTopic = GetParentTopic();
        if (pTopic && pTopic->GetDateBegin().IsValid())
            prefix = WinDateTime::GetDate(pTopic->GetDateBegin(), 0);
    } else {
        const COleDateTime& begin = m_Task.GetBegin();
        // CTime counts from 1970, so earlier years get no time in the caption.
        if (begin.GetStatus() == COleDateTime::valid && begin.GetYear() >= 1970) {
            try {
                CTime local(begin.GetYear(), begin.GetMonth(), begin.GetDay(), begin.GetHour(), begin.GetMinute(),
                            begin.GetSecond());
                prefix = " " + WinDateTime::GetTime(local);
            } catch (const CAtlException&) {
                // A time the system cannot represent shows no time.
            }
        }
    }
    if (GetCaption().empty())
        prefix += " Untitled";
    return prefix;
}

bool CCalendarTaskNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions*)
{
    if (source.GetNodeType() != NT_CALENDAR_TASK)
        return false;
    const auto* pTaskNode = dynamic_cast<const CCalendarTaskNode*>(&source);
    corestore::RaiseUnless(pTaskNode != nullptr, "NULL != pTaskNode", kSource);
    return CopyTaskData(*pTaskNode);
}

bool CCalendarTaskNode::CopyTaskData(const CCalendarTaskNode& source)
{
    if (!CElement::CopyNodeData(source, nullptr)) {
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    // Inside a calendar the change goes through ChangeTask, with a copy that carries this item's
    // identifier and no item pointer, rather than straight into m_Task.
    if (CCalendarNode* pCalendar = GetCalendar()) {
        CTask copy(source.m_Task);
        copy.SetID(GetID());
        copy.SetTaskNode(nullptr);
        pCalendar->ChangeTask(copy);
        return true;
    }
    SetTask(source.m_Task);
    return true;
}

// --- Stored forms ------------------------------------------------------------------------------

void CCalendarTaskNode::ReadTask(CQBXStreamHelper& sh, const std::string& whole)
{
    try {
        m_Task.Load(sh);
        m_KeptBytes.reset();
    } catch (...) {
        _brtrace_("The task of %s does not read; it is kept as it was stored\n", GetID().GetIDString().c_str());
        m_Task = CTask();
        // Setting this on the default task makes the check below mark the item as corrupted, just
        // as for a task that loaded with a repaired rule.
        m_Task.SetRuleRepaired(true);
        m_KeptBytes = whole;
    }
    AttachTask();
    if (m_Task.IsRuleRepaired())
        SetCorruptedOnLoad(true);
}

int CCalendarTaskNode::DisarmProgramsFromOutside(CNode& subtree)
{
    int nDisarmed = 0;
    if (auto* pTaskNode = dynamic_cast<CCalendarTaskNode*>(&subtree)) {
        if (pTaskNode->m_KeptBytes && pTaskNode->m_KeptBytes->size() >= 4) {
            // Bytes this build cannot read may still hold a program a later
            // one reads: they carry the mark too (bit 0 of the marks word).
            (*pTaskNode->m_KeptBytes)[0] = static_cast<char>((*pTaskNode->m_KeptBytes)[0] | 0x1);
        }
        // The answer counts only what DisarmExec reports; marking kept bytes alone adds nothing.
        if (pTaskNode->m_Task.DisarmExec())
            ++nDisarmed;
    }
    for (int i = 0; i < subtree.GetChildrenAllCount(); ++i)
        if (CNode* pChild = subtree.GetNodeAll(i))
            nDisarmed += DisarmProgramsFromOutside(*pChild);
    return nDisarmed;
}

void CCalendarTaskNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // Tests for presence, not content: kept bytes that are empty write nothing, and the default
    // task is still not saved in their place.
    if (m_KeptBytes) {
        if (!m_KeptBytes->empty())
            sh.Write(m_KeptBytes->data(), static_cast<unsigned long>(m_KeptBytes->size()));
        return;
    }
    m_Task.Save(sh);
}

void CCalendarTaskNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    // The task stands at the end of the common data: what it takes is the
    // rest of the stream up to the end of its stated length.
    const DWORD start = sh.GetPos();
    std::uint64_t rest = sh.GetRemaining();
    std::uint64_t extent = rest;
    if (rest >= 8) {
        std::int32_t version = 0, length = 0;
        sh >> version >> length;
        // The length excludes the 8 bytes of version and length. With 100 bytes left, a length of
        // 40 gives an extent of 48; 95 exceeds 92, so all 100 are taken, as for a negative length.
        if (length >= 0 && static_cast<std::uint64_t>(length) <= rest - 8)
            extent = 8 + static_cast<std::uint64_t>(length);
        // The two header fields belong to the task's form, so the block is read again from its
        // start.
        sh.Seek(start);
    }
    std::vector<BYTE> bytes = sh.ReadBlock(extent, "nRead == nExtent");
    std::string whole(bytes.begin(), bytes.end());
    // The task loads from its own stream, so a failed read cannot disturb the outer position,
    // which already stands after the block.
    CQBXStreamHelper own(sh.GetSaveLoad(), MemoryStream(whole));
    ReadTask(own, whole);
}

std::string CCalendarTaskNode::GetTaskBlock() const
{
    if (m_KeptBytes)
        return *m_KeptBytes;
    CQBXStreamHelper sh(nullptr, MemoryStream(std::string()));
    m_Task.Save(sh);
    std::string bytes(sh.GetSize(), '\0');
    // Saving leaves the position at the end; without going back, the read would find no bytes.
    sh.Seek(0);
    if (!bytes.empty())
        sh.Read(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return bytes;
}

void CCalendarTaskNode::SetTaskBlock(const std::string& bytes)
{
    CQBXStreamHelper sh(nullptr, MemoryStream(bytes));
    ReadTask(sh, bytes);
}
