/*
 * Keeps two lists of undo steps, newest at the front, and passes a step's batch between them as it
 * is run. Start and End nest: the outermost pair opens and closes one batch at the front of the
 * undo list, and Add, called directly or from OnEventBegin, puts records into it. A lock count
 * makes Start, End and Add do nothing; a busy count makes OnEventBegin ignore events while the
 * manager itself runs or destroys records. The event handlers also purge records whose item was
 * deleted or whose filter or folder changed outside a step.
 */
#include "corestore/managers/UndoManager.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/Node.h"
#include "corestore/Raise_p.h"

#include <memory>

namespace {
constexpr char kSource[] = "UndoManager";

// The form and database kinds: inserting one into another is no step of its own.
bool IsFormBase(const CNode* pNode)
{
    return dynamic_cast<const CFormBase*>(pNode) != nullptr;
}
}  // namespace

// The list owns its batches, so code that takes one out must delete it or hand it to another list.
CUndoManager::CUndoList::~CUndoList()
{
    for (CUndoBatch* pBatch : *this)
        delete pBatch;
}

// Only the outermost call creates a batch and decides its action and whether events are recorded;
// a nested call just raises the count, so its action and bRecord are ignored.
void CUndoManager::Start(Undo::UndoAction action, bool bRecord, bool bRememberCurrent)
{
    if (IsLocked())
        return;
    // Locked while the batch is set up, so a Start, End or Add reached from here does nothing.
    CountUp lock(m_nLockCount);
    if (m_nStartCount == 0) {
        m_bRecording = bRecord;
        m_UndoList.push_front(new CUndoBatch(m_pQBX, action));
    }
    ++m_nStartCount;
    if (bRememberCurrent && !m_UndoList.empty())
        m_UndoList.front()->RememberCurrentItem();
}

void CUndoManager::End(bool bDiscard)
{
    if (IsLocked())
        return;
    if (m_nStartCount < 1) {
        _brassert_("m_startCount > 0", kSource, __LINE__);
        return;
    }
    // An inner End only lowers the count, and its bDiscard has no effect: with an outer step open,
    // a failed Add goes from 2 back to 1 and the batch survives.
    if (--m_nStartCount > 0)
        return;
    CountUp busy(m_nBusyCount);
    m_bRecording = false;
    // A discarded or empty step leaves the redo list alone; only a step that is kept makes the
    // redo steps invalid.
    if (!m_UndoList.empty() && (bDiscard || m_UndoList.front()->IsEmpty())) {
        CUndoBatch* pBatch = m_UndoList.front();
        m_UndoList.pop_front();
        delete pBatch;
    } else {
        DestroyAll(m_RedoList);
    }
}

// Works alone or inside an open step. Alone, its own Start and End make a batch with this single
// record; inside one, the record joins the open batch, whose action stays that of the outer Start.
bool CUndoManager::Add(Undo::UndoAction action, const CQBXID* pID1, const CQBXID* pID2)
{
    if (IsLocked())
        return false;
    Start(action, false, false);
    bool bAdded = false;
    if (!m_UndoList.empty()) {
        CNode* pFirst = pID1 && m_pQBX ? m_pQBX->GetNodeByID(*pID1, false, true) : nullptr;
        CNode* pSecond = pID2 && m_pQBX ? m_pQBX->GetNodeByID(*pID2, false, true) : nullptr;
        if (action == Undo::UA_INSERT && pFirst && pSecond && IsFormBase(pFirst) && IsFormBase(pSecond)) {
            End(true);
            return false;
        }
        CUndoBatch* pBatch = m_UndoList.front();
        if (CUndo* pRecord = CUndo::Create(action, m_pQBX)) {
            if (pRecord->Init(pID1, pID2)) {
                pBatch->SetRecordSelectStatus(*pRecord);
                pBatch->PushFront(pRecord);
                bAdded = true;
            } else {
                // A record's destructor may delete an item it keeps outside the tree; the busy
                // count keeps OnEventBegin from reacting to that.
                CountUp busy(m_nBusyCount);
                delete pRecord;
            }
        }
    }
    End(!bAdded);
    return bAdded;
}

// Leaves the step open with a start count of 1: Start makes it 1, and Add raises it to 2 and
// lowers it again. Recording is off, so events add nothing until EndEditing closes the step.
void CUndoManager::StartEditing(Undo::UndoAction action, const CQBXID* pID)
{
    if (m_nStartCount != 0)
        return;
    Start(action, false, false);
    m_bEditing = true;
    Add(action, pID, nullptr);
}

void CUndoManager::EndEditing()
{
    if (m_nStartCount != 1 || !m_bEditing)
        return;
    bool bDiscard = true;
    if (!m_UndoList.empty()) {
        CUndo* pRecord = m_UndoList.front()->Front();
        // An edit that changed nothing is dropped, which also preserves the redo list.
        bDiscard = !pRecord || pRecord->IsUnchanged();
    }
    End(bDiscard);
    m_bEditing = false;
}

bool CUndoManager::Run(CUndoList& from, CUndoList& to, bool bUndo, bool bKeep)
{
    // The lock stops the changes made by the running records from being recorded as new steps.
    // Both counts are declared before pBatch, so they are still raised when a failed or unwanted
    // batch is destroyed on return.
    CountUp lock(m_nLockCount);
    CountUp busy(m_nBusyCount);
    if (from.empty())
        return false;
    std::unique_ptr<CUndoBatch> pBatch(from.front());
    // The batch leaves its list before it runs, so a step that fails is lost and not offered
    // again.
    from.pop_front();
    if (!pBatch->Execute(bUndo, bKeep))
        return false;
    // After Execute the batch holds the opposite records, so the same object serves as the step in
    // the other list.
    if (bKeep)
        to.push_front(pBatch.release());
    return true;
}

bool CUndoManager::Undo(bool bKeepRedo)
{
    return Run(m_UndoList, m_RedoList, true, bKeepRedo);
}

bool CUndoManager::Redo()
{
    return Run(m_RedoList, m_UndoList, false, true);
}

// Removes just the newest record of the newest step; the batch stays in the list even when this
// empties it.
void CUndoManager::RejectLastUndo()
{
    if (m_UndoList.empty() || m_UndoList.front()->IsEmpty())
        return;
    CountUp busy(m_nBusyCount);
    delete m_UndoList.front()->PopFront();
}

void CUndoManager::DestroyAll(CUndoList& list)
{
    CountUp busy(m_nBusyCount);
    while (!list.empty()) {
        CUndoBatch* pBatch = list.front();
        // Unlinked before deletion, so the list never holds a batch that is being destroyed.
        list.pop_front();
        if (!pBatch) {
            _brassert_("pUndoBatch", kSource, __LINE__);
            continue;
        }
        delete pBatch;
    }
}

void CUndoManager::ClearAll()
{
    _brtrace_("UM::CA\n");
    DestroyAll(m_UndoList);
    DestroyAll(m_RedoList);
    if (!m_UndoList.empty() || !m_RedoList.empty())
        _brassert_("empty()", kSource, __LINE__);
    _brtrace_("UM::CA End\n");
}

const char* CUndoManager::GetUndoDescription() const
{
    return m_UndoList.empty() ? nullptr : Undo::GetDescription(m_UndoList.front()->GetAction());
}

const char* CUndoManager::GetRedoDescription() const
{
    return m_RedoList.empty() ? nullptr : Undo::GetDescription(m_RedoList.front()->GetAction());
}

void CUndoManager::Unlock()
{
    if (!IsLocked()) {
        _brassert_("IsLocked()", kSource, __LINE__);
        return;
    }
    --m_nLockCount;
}

void CUndoManager::SetSelectStatus(const CQBXID& id, bool bSelected, bool bCurrent, short position, bool bClearOthers)
{
    if (!m_UndoList.empty())
        m_UndoList.front()->SetSelectStatus(id, bSelected, bCurrent, position, bClearOthers);
}

void CUndoManager::ClearSelectStatus()
{
    if (!m_UndoList.empty())
        m_UndoList.front()->ClearSelectStatus();
}

void CUndoManager::OnNodeDeleted(CUndoList& list, const CQBXID& id, Undo::UndoAction action)
{
    for (auto it = list.begin(); it != list.end();) {
        if (!*it) {
            _brassert_("*it", kSource, __LINE__);
            it = list.erase(it);
            continue;
        }
        CUndoBatch* pBatch = *it;
        if (action == 0 || pBatch->GetAction() == action) {
            pBatch->OnNodeDeleted(id);
            // An emptied batch is removed unless it is at the front, because the front of the undo
            // list may be the open step that Add and End still work on; End discards it if it
            // stays empty.
            if (pBatch->IsEmpty() && it != list.begin()) {
                it = list.erase(it);
                delete pBatch;
                continue;
            }
        }
        ++it;
    }
}

void CUndoManager::OnNodeDeleted(const CQBXID& id, Undo::UndoAction action)
{
    CountUp busy(m_nBusyCount);
    OnNodeDeleted(m_UndoList, id, action);
    OnNodeDeleted(m_RedoList, id, action);
}

void CUndoManager::OnFilterContentChanged(CUndoList& list, const CQBXID& id)
{
    for (auto it = list.begin(); it != list.end();) {
        // One record naming the filter condemns the whole batch, the front one included. The event
        // path gets here only with no step open, so no open batch is destroyed.
        if (!*it || (*it)->AnyRefersToFilter(id)) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void CUndoManager::OnFilterContentChanged(const CQBXID& id)
{
    CountUp busy(m_nBusyCount);
    OnFilterContentChanged(m_UndoList, id);
    OnFilterContentChanged(m_RedoList, id);
}

// Finds the record that further items can join: the newest one of the front batch, provided the
// batch has one of the two actions and the record names this filter or folder.
CUndoFilter* CUndoManager::OpenFilterRecord(const CQBXID& filter, Undo::UndoAction a1, Undo::UndoAction a2) const
{
    if (m_UndoList.empty())
        return nullptr;
    CUndoBatch* pBatch = m_UndoList.front();
    if (pBatch->GetAction() != a1 && pBatch->GetAction() != a2)
        return nullptr;
    auto* pRecord = dynamic_cast<CUndoFilter*>(pBatch->Front());
    return pRecord && pRecord->GetFilter() == filter ? pRecord : nullptr;
}

void CUndoManager::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent != NULL", kSource, __LINE__);
        return;
    }
    const int type = pEvent->GetType();
    if (m_nBusyCount > 0 || type < 7 || type > 83)
        return;
    // Deletions are handled even when locked or with no step open, since records anywhere in
    // either list may name the item.
    if (type == CQBEvent::ET_NODE_DELETED) {
        CQBXID id = pEvent->ExtractEventNodeID();
        if (!id.IsNull())
            OnNodeDeleted(id, Undo::UA_NONE);
        return;
    }
    // Recording needs a step opened with bRecord true; steps opened by Add or StartEditing pass
    // false.
    const bool bOpen = !IsLocked() && m_nStartCount > 0 && m_bRecording;
    if (!bOpen)
        return;
    if (type == CQBEvent::ET_UNDOABLE_OPERATION) {
        auto* pObj = dynamic_cast<const CQBEvUndo*>(pEvent->GetObj());
        if (!pObj) {
            _brassert_("pObj->GetType() == CQBEvObj::EOT_UNDO", kSource, __LINE__);
            return;
        }
        CQBXID first = pObj->GetID1();
        CQBXID second = pObj->GetID2();
        Add(pObj->GetAction(), &first, second.IsNull() ? nullptr : &second);
        return;
    }
    // Each item event extends the open record instead of making a new one, so adding three items
    // to a folder gives one record with three identifiers.
    if (type == CQBEvent::ET_FOLDER_ITEM_ADDED || type == CQBEvent::ET_FOLDER_ITEM_REMOVED) {
        auto* pObj = dynamic_cast<const CQBEvFolder*>(pEvent->GetObj());
        if (!pObj)
            return;
        if (CUndoFilter* pRecord = OpenFilterRecord(pObj->GetFolderID(), Undo::UA_ADD_TO_FOLDER, Undo::UA_REMOVE_FROM_FOLDER);
            pRecord && !pObj->GetNodeID().IsNull())
            pRecord->AddItem(pObj->GetNodeID());
        return;
    }
    if (type == CQBEvent::ET_FILTER_ITEM_ADDED || type == CQBEvent::ET_FILTER_ITEM_REMOVED) {
        auto* pObj = dynamic_cast<const CQBEvIDs*>(pEvent->GetObj());
        if (!pObj)
            return;
        if (CUndoFilter* pRecord = OpenFilterRecord(pObj->GetID2(), Undo::UA_ADD_TO_FILTER, Undo::UA_REMOVE_FROM_FILTER);
            pRecord && !pObj->GetID1().IsNull())
            pRecord->AddItem(pObj->GetID1());
    }
}

void CUndoManager::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent != NULL", kSource, __LINE__);
        return;
    }
    switch (pEvent->GetType()) {
    case CQBEvent::ET_FOLDER_ITEM_ADDED:
    case CQBEvent::ET_FOLDER_ITEM_REMOVED:
    case CQBEvent::ET_FOLDER_DELETED:
    case CQBEvent::ET_FOLDER_CLEARED:
        // Inside a step the change belongs to the step's own record; outside one nothing recorded
        // it, so steps that refer to the folder no longer fit its content.
        if (m_nStartCount == 0 && !IsLocked()) {
            if (auto* pObj = dynamic_cast<const CQBEvFolder*>(pEvent->GetObj()))
                OnFilterContentChanged(pObj->GetFolderID());
        }
        break;
    case CQBEvent::ET_FILTER_CHANGED:
        if (m_nStartCount == 0 && !IsLocked())
            OnFilterContentChanged(pEvent->ExtractEventNodeID());
        break;
    case CQBEvent::ET_TICKLER_DUE: {
        CQBXID id = pEvent->ExtractEventNodeID();
        // Only batches whose action is UA_TICKLER forget the item; other steps on it remain
        // usable.
        if (!id.IsNull())
            OnNodeDeleted(id, Undo::UA_TICKLER);
        break;
    }
    default: break;
    }
}
