/*
 * Keeps reminders by item identifier, acts on those whose due time has passed, and stores them in
 * one stream per root. A reminder's setters and its assignment open a change event around the
 * write, and the manager marks the item's file dirty when that event ends. CheckTicklers takes a
 * due reminder out of the map before it shows the message, raises the item's level and, if asked,
 * moves the item to its recorded place. Loading reads each record into a detached reminder first
 * and copies it into a registered one only when its item lies under the root being loaded.
 */
#include "corestore/managers/TicklerManager.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"
#include "widgetkit/dMessage.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr char kSource[] = "TicklerManager";
// Set in the stream's flags when an identifier stands between the flags and the count; a reader
// must consume it before it can read the count.
constexpr std::int32_t kFlagTopic = 0x1;
// Identifier 16, due time 12, move flag 1 and three identifiers of the place 48, together 77
// bytes. The last done time and the recur days are not part of a record. A change to what
// CTicklerData::Save writes must change this sum too, or LoadRecords refuses the stream.
constexpr std::uint64_t kRecordSize = 16 + 12 + 1 + 3 * 16;


// The caller keeps the returned event alive while it changes the data, so the change lies within
// the event.
std::unique_ptr<CQBEvent> Event(CQBX* pQBX, CQBEvent::Type type, std::unique_ptr<CQBEvObj> pObj)
{
    return std::make_unique<CQBEvent>(pQBX, type, std::move(pObj), false, true);
}

}  // namespace

// --- The recorded place ------------------------------------------------------------------

bool CNodeNeighbourLocation::FindInsertPosition(CQBX& doc, CNode*& pParent, int& index) const
{
    // Both results are reset first, so a failure leaves a null parent and -1. True means only that
    // the parent was found; the index can still be -1, and the caller has to handle that.
    pParent = nullptr;
    index = -1;
    if (m_ParentID.IsNull())
        return false;
    pParent = doc.GetNodeByID(m_ParentID, true, true);
    if (!pParent)
        return false;
    int next = -1, prev = -1;
    for (int i = 0; i < pParent->GetChildrenCount(0); ++i) {
        const CNode* pChild = pParent->GetNode(i, 0);
        if (!pChild)
            continue;
        if (!m_NextID.IsNull() && pChild->GetID() == m_NextID)
            next = i;
        if (!m_PrevID.IsNull() && pChild->GetID() == m_PrevID)
            prev = i;
    }
    // The place counts only while both neighbours still stand side by side. With the previous one
    // at 2 and the next one at 3 the index is 3; with another child between them, at 2 and 4, it
    // stays -1.
    if (next >= 0 && prev >= 0 && prev + 1 == next)
        index = next;
    return true;
}

// --- One reminder ------------------------------------------------------------------------

std::unique_ptr<CQBEvent> CTicklerData::CreateEventA(int type) const
{
    // Reminders made with a null manager, such as the working copies in LoadRecords and
    // CheckTicklers, change without an event.
    if (!m_pManager)
        return nullptr;
    // A reminder does not know its item, so the manager finds the identifier by the reminder's
    // address. One that is not in the map gets null and hence no event.
    CQBXID id = m_pManager->GetIDByData(this);
    CQBX* pQBX = m_pManager->GetQBX();
    if (id.IsNull() || !pQBX)
        return nullptr;
    return Event(pQBX, static_cast<CQBEvent::Type>(type), std::make_unique<CQBEvID>(id));
}

CTicklerData& CTicklerData::operator=(const CTicklerData& other)
{
    if (this == &other)
        return *this;
    // Compared first, so that assigning equal values raises no event and leaves the file unmarked.
    // Otherwise one event covers all five fields. The manager pointer is not taken over: the
    // target stays with its own manager.
    bool bSame = IsSameTime(m_DueTime, other.m_DueTime) && IsSameTime(m_LastDoneTime, other.m_LastDoneTime) &&
                 m_bMove == other.m_bMove && m_nRecurDays == other.m_nRecurDays && m_Location == other.m_Location;
    if (bSame)
        return *this;
    std::unique_ptr<CQBEvent> pEvent = CreateEventA(CQBEvent::ET_TICKLER_CHANGED);
    m_DueTime = other.m_DueTime;
    m_LastDoneTime = other.m_LastDoneTime;
    m_bMove = other.m_bMove;
    m_nRecurDays = other.m_nRecurDays;
    m_Location = other.m_Location;
    return *this;
}

template <class T, class Same>
bool CTicklerData::Change(T& field, const T& value, Same same)
{
    if (same(field, value))
        return false;
    // Held until the function returns, so the field has its new value when the event ends and
    // OnEventEnd marks the file.
    std::unique_ptr<CQBEvent> pEvent = CreateEventA(CQBEvent::ET_TICKLER_CHANGED);
    field = value;
    return true;
}

bool CTicklerData::SetDueTime(const COleDateTime& time)
{
    return Change(m_DueTime, time, IsSameTime);
}

bool CTicklerData::SetLastDoneTime(const COleDateTime& time)
{
    return Change(m_LastDoneTime, time, IsSameTime);
}

bool CTicklerData::SetMoveToTopOfSelector(bool bMove)
{
    return Change(m_bMove, bMove, std::equal_to<bool>());
}

bool CTicklerData::SetRecurDays(int days)
{
    return Change(m_nRecurDays, static_cast<std::int32_t>(days), std::equal_to<std::int32_t>());
}

void CTicklerData::SetNodeNeighbourLocation(const CNode* pNode)
{
    m_Location = CNodeNeighbourLocation();
    const CNode* pParent = pNode ? pNode->GetParent() : nullptr;
    if (!pParent)
        return;
    m_Location.m_ParentID = pParent->GetID();
    // Indexes refer to child list 0, the one FindInsertPosition searches. The item at index 2 of 5
    // records the children at 1 and 3; a first child keeps a null previous neighbour, a last child
    // a null next one.
    const long index = pParent->GetIndexOf(*pNode, 0);
    const int last = pParent->GetChildrenCount(0) - 1;
    if (index > 0)
        m_Location.m_PrevID = pParent->GetNode(static_cast<int>(index - 1), 0)->GetID();
    if (index >= 0 && index < last)
        m_Location.m_NextID = pParent->GetNode(static_cast<int>(index + 1), 0)->GetID();
}

void CTicklerData::Load(CQBXStreamHelper& sh)
{
    COleDateTime due;
    bool bMove = false;
    CQBXID parent, next, prev;
    // Same order as in Save, with the next neighbour before the previous one. The fields are set
    // directly, without a change event.
    sh >> due >> bMove >> parent >> next >> prev;
    m_DueTime = due;
    m_bMove = bMove;
    m_Location.m_ParentID = CElementPropertyManager::Remapped(parent, sh.GetSaveLoad(), false);
    m_Location.m_NextID = CElementPropertyManager::Remapped(next, sh.GetSaveLoad(), false);
    m_Location.m_PrevID = CElementPropertyManager::Remapped(prev, sh.GetSaveLoad(), false);
}

void CTicklerData::Save(CQBXStreamHelper& sh) const
{
    auto remapped = [&sh](const CQBXID& id) { return CElementPropertyManager::Remapped(id, sh.GetSaveLoad(), true); };
    sh << m_DueTime << m_bMove << remapped(m_Location.m_ParentID) << remapped(m_Location.m_NextID)
       << remapped(m_Location.m_PrevID);
}

// --- The manager --------------------------------------------------------------------------

CTicklerManager::~CTicklerManager() = default;

void CTicklerManager::OnEventEnd(const CQBEvent* pEvent)
{
    CElementPropertyManager::OnEventEnd(pEvent);
    // This is where a changed reminder reaches its file: the setters only raise the event.
    // Creating and deleting treat the file themselves.
    if (pEvent && pEvent->GetType() == CQBEvent::ET_TICKLER_CHANGED)
        SetDirtyClosestFile(pEvent->ExtractEventNodeID());
}

CTicklerData* CTicklerManager::CreateTickler(const CQBXID& id)
{
    auto it = m_Ticklers.find(id);
    if (it != m_Ticklers.end()) {
        // Execution goes on after this assertion, and the caller gets the existing reminder with
        // its old values.
        corestore::Assert("!HaveTickler (id)", kSource, __LINE__);
    } else {
        std::unique_ptr<CQBEvent> pEvent =
            m_pQBX ? Event(m_pQBX, CQBEvent::ET_TICKLER_CREATED, std::make_unique<CQBEvID>(id)) : nullptr;
        it = m_Ticklers.emplace(id, std::unique_ptr<CTicklerData>(new CTicklerData(this))).first;
    }
    AddProperty(id);
    return it->second.get();
}

void CTicklerManager::DeleteTickler(const CQBXID& id)
{
    auto it = m_Ticklers.find(id);
    if (it == m_Ticklers.end())
        return;
    {
        std::unique_ptr<CQBEvent> pEvent =
            m_pQBX ? Event(m_pQBX, CQBEvent::ET_TICKLER_DELETED, std::make_unique<CQBEvID>(id)) : nullptr;
        // Destroys the reminder, so pointers handed out by GetTickler or CreateTickler for this
        // item end here. The event closes with the block, before the file is marked.
        m_Ticklers.erase(it);
    }
    SetDirtyClosestFile(id);
}

CTicklerData* CTicklerManager::GetTickler(const CQBXID& id)
{
    auto it = m_Ticklers.find(id);
    return it == m_Ticklers.end() ? nullptr : it->second.get();
}

const CTicklerData* CTicklerManager::GetTickler(const CQBXID& id) const
{
    auto it = m_Ticklers.find(id);
    return it == m_Ticklers.end() ? nullptr : it->second.get();
}

// A linear search by address, run for each change of a registered reminder; null when the data is
// not in the map.
CQBXID CTicklerManager::GetIDByData(const CTicklerData* pData) const
{
    for (const auto& [id, pRecord] : m_Ticklers) {
        if (pRecord.get() == pData)
            return id;
    }
    return CQBXID();
}

bool CTicklerManager::SetTicklerTime(const CQBXID& id, const COleDateTime& time)
{
    // A time without valid status means no reminder. The answer is true even if there was none to
    // delete.
    if (time.GetStatus() != COleDateTime::valid) {
        DeleteTickler(id);
        return true;
    }
    CTicklerData* pTickler = GetTickler(id);
    if (!pTickler) {
        pTickler = CreateTickler(id);
        corestore::RaiseUnless(pTickler != nullptr, "NULL != pTickler", kSource);
        pTickler->SetDueTime(time);
        COleDateTime none;
        none.SetStatus(COleDateTime::null);
        pTickler->SetLastDoneTime(none);
        pTickler->SetMoveToTopOfSelector(false);
        pTickler->SetRecurDays(0);
    }
    // For a reminder just created this repeats the time set above and changes nothing. For an
    // existing one it is the only change, so its move flag and recorded place survive a new time.
    pTickler->SetDueTime(time);
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    // Due raises the level to 2 when a reminder goes off; a new time puts it back to 0.
    if (auto* pElement = dynamic_cast<CElement*>(m_pQBX->GetNodeByID(id, true, true)))
        pElement->SetTodoLevel(0);
    return true;
}

bool CTicklerManager::IsDue(const CTicklerData& data, const COleDateTime& now)
{
    // Both times must be valid before they are compared. The comparison is strict: a reminder for
    // 10:00:00 is not yet due at exactly 10:00:00.
    return now.GetStatus() == COleDateTime::valid && data.GetDueTime().GetStatus() == COleDateTime::valid &&
           data.GetDueTime() < now;
}

std::vector<CQBXID> CTicklerManager::GetDueTicklers() const
{
    std::vector<CQBXID> due;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    for (const auto& [id, pRecord] : m_Ticklers) {
        if (IsDue(*pRecord, now))
            due.push_back(id);
    }
    return due;
}

void CTicklerManager::CheckTicklers()
{
    // The identifiers are copied because the loop erases from the map and Due may lead to further
    // changes there. Each one is looked up again, and the clock read again, as its reminder may be
    // gone or have a later time by then.
    std::vector<CQBXID> ids;
    for (const auto& entry : m_Ticklers)
        ids.push_back(entry.first);
    for (const CQBXID& id : ids) {
        auto it = m_Ticklers.find(id);
        if (it == m_Ticklers.end() || !IsDue(*it->second, COleDateTime::GetCurrentTime()))
            continue;
        // Due needs the values after the reminder has been erased. The null manager keeps the
        // assignment from raising a change event.
        CTicklerData copy(nullptr);
        copy = *it->second;
        CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(id, true, false) : nullptr;
        if (!pNode || !dynamic_cast<CElement*>(pNode)) {
            m_Ticklers.erase(it);
            continue;
        }
        {
            CQBEvent due(m_pQBX, CQBEvent::ET_TICKLER_DUE, std::make_unique<CQBEvNode>(pNode), false, true);
            // Erased before Due runs, so that a check started meanwhile does not find the same
            // reminder and report it twice.
            m_Ticklers.erase(it);
            SetDirtyClosestFile(id);
            Due(id, copy);
            // Due may have moved the item into another file. The first call marks the file it was
            // in, this one the file it is in now.
            SetDirtyClosestFile(id);
        }
    }
}

void CTicklerManager::Due(const CQBXID& id, const CTicklerData& copy)
{
    corestore::RaiseUnless(m_pQBX != nullptr, "NULL != pQBX", kSource);
    auto* pElement = dynamic_cast<CElement*>(m_pQBX->GetNodeByID(id, true, false));
    if (!pElement)
        return;
    std::string caption = pElement->GetTextForDisplayCaption(true);
    MessageInfoThreadSafe("Tickler alarm:\"" + caption + "\"");
    pElement->SetTodoLevel(2);
    if (!copy.GetMoveToTopOfSelector())
        return;
    // The top of the root element is the target unless the recorded parent still exists. With that
    // parent, the item goes to the recorded index, or to 0 when the neighbours no longer adjoin.
    CNode* pTarget = m_pQBX->GetRootElement();
    int index = 0;
    CNode* pParent = nullptr;
    int found = -1;
    if (copy.GetNodeNeighbourLocation().FindInsertPosition(*m_pQBX, pParent, found)) {
        // A recorded parent that is no element gives null here, and the item then stays where it
        // is instead of going to the root.
        pTarget = dynamic_cast<CElement*>(pParent);
        index = found < 0 ? 0 : found;
    }
    auto* pTargetElement = dynamic_cast<CElement*>(pTarget);
    if (!pTargetElement || pTargetElement->IsReadOnly() || pTargetElement->CanAcceptNode(pElement))
        return;
    pTargetElement->AcceptNodeFrom(index, pElement, DROPEFFECT_MOVE, nullptr);
}

// --- The stream ------------------------------------------------------------------------------

void CTicklerManager::Load(CSaveLoad& p, unsigned n)
{
    // Checked here because LoadRecords uses the document without a test.
    corestore::RaiseUnless(p.GetQBX() != nullptr, "NULL != pQBX", kSource);
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(p, sh); });
}

void CTicklerManager::LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    CNode* pFile = p.GetNode();
    CQBX* pQBX = p.GetQBX();
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    std::int32_t flags = 0;
    sh >> flags;
    CQBXID topic;
    if (flags & kFlagTopic)
        sh >> topic;
    std::uint32_t count = 0;
    // The count is multiplied in 64 bits, so a huge one cannot wrap to a matching size. Two
    // records require exactly 154 bytes left.
    sh >> count;
    // A stream that holds more or less than its records is not ours to
    // rewrite: it is kept as it came.
    corestore::RaiseUnless(count * kRecordSize == sh.GetRemaining(), "nCount * 77 == nRemaining",
                           "The reminders' count does not match their stream", kSource);
    bool bDropped = false;
    // The topic was read above but takes effect only after the size check, so a refused stream
    // changes nothing in the document. A topic that is not under this root is dropped, and the
    // file is marked for saving without it.
    if (flags & kFlagTopic) {
        topic = Remapped(topic, &p, false);
        CNode* pTopic = pQBX->GetNodeByID(topic, true, true);
        if (pTopic && pTopic->IsSelfOrDescendantOf(pFile))
            pQBX->SetTicklersNode(topic);
        else
            bDropped = true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        CQBXID id;
        sh >> id;
        id = Remapped(id, &p, false);
        CTicklerData scratch(nullptr);
        // Read before the item is looked up: a skipped record must still be consumed, or the next
        // one would start in the wrong place.
        scratch.Load(sh);
        CNode* pNode = pQBX->GetNodeByID(id, true, true);
        if (!pNode || !pNode->IsSelfOrDescendantOf(pFile))
            continue;
        *CreateTickler(id) = scratch;
    }
    // Has to come last, since creating and assigning the reminders above marks the file dirty
    // although it only repeats what the file holds.
    if (p.IsFile())
        SetFileDirty(pFile->GetID(), bDropped);
}

bool CTicklerManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    const CElement* pTopic = p.GetQBX()->GetTicklersNode();
    const bool bTopic = pTopic && CanSaveProperty(pTopic->GetID(), pRoot, pFile, &p);
    // Gathered before writing, as the count precedes the records and StartRecords must know
    // whether there is anything to store; a topic alone is enough.
    std::vector<CQBXID> ids;
    for (const auto& entry : m_Ticklers) {
        if (CanSaveProperty(entry.first, pRoot, pFile, &p))
            ids.push_back(entry.first);
    }
    CQBXStreamHelper sh;
    if (!StartRecords(p, n, bTopic || !ids.empty(), sh))
        return false;
    sh << static_cast<std::int32_t>(bTopic ? kFlagTopic : 0);
    if (bTopic)
        sh << Remapped(pTopic->GetID(), &p, true);
    sh << static_cast<std::uint32_t>(ids.size());
    for (const CQBXID& id : ids) {
        sh << Remapped(id, &p, true);
        m_Ticklers.at(id)->Save(sh);
    }
    // Reached only once the records are written; the early return above leaves the file's mark as
    // it was.
    if (p.IsFile())
        SetFileDirty(file, false);
    return true;
}
