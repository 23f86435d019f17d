/*
 * Keeps a record of where an item stood and when it came into the bin, and uses it to put the item
 * back or to delete it once it is too old. AcceptNode notes the place before the insert and stores
 * it after; OnBeforeChildRemoved drops it. The map m_Records is the state these steps share: the
 * lookups copy out of it, RestoreNode uses link 0 and TestAge the deletion time. Saving and
 * loading share one field order and one version test, so they have to change together.
 */
#include "corestore/kinds/RecycleBinNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/tree/NodeCollection.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr char kSource[] = "RecycleBinNode";
// The records are in the bin's common data from this stream version on.
constexpr int kFirstVersionWithRecords = 1021;
constexpr kinds::KindRange kBinChildren[] = {{1, 2}, {4, 12}, {26, 27}, {37, 37}, {41, 53}, {56, 59}};

}  // namespace

// --- Records -------------------------------------------------------------------------------

CRecycleBinNode::CRecycleLink::CRecycleLink(const CElement& parent, long nIndex)
    : m_ParentID(parent.GetID()), m_nIndexInParent(nIndex), m_csCaption(parent.GetCaption())
{
}

CRecycleBinNode::CRecycleLink::CRecycleLink(const CNode& node)
{
    const CNode* pParent = node.GetParent();
    if (!pParent) {
        _brassert_("pParent", kSource, __LINE__);
        return;
    }
    m_nIndexInParent = pParent->GetIndexOf(node, 0);
    if (pParent->GetParent()) {
        m_ParentID = pParent->GetID();
        if (auto* pElement = dynamic_cast<const CElement*>(pParent))
            m_csCaption = pElement->GetCaption();
    }
}

CRecycleBinNode::CRecycleInfo::CRecycleInfo() : m_DeletedTime(COleDateTime::GetCurrentTime()) {}

void CRecycleBinNode::CRecycleInfo::CreateForNode(const CNode& node)
{
    m_Links.clear();
    // The walk ends at the node without a parent, which gets no link itself. An item at index 3 of
    // a folder that is child 0 of the root gives two links: the folder's identifier with 3, then a
    // null identifier with 0.
    for (const CNode* p = &node; p && p->GetParent(); p = p->GetParent())
        m_Links.emplace_back(*p);
}

void CRecycleBinNode::CRecycleMap::Save(CQBXStreamHelper& sh) const
{
    // Counts and indexes go out as 32-bit values, so the layout does not depend on the size of
    // long or size_t. Load reads the fields in this same order.
    sh << static_cast<std::int32_t>(size());
    for (const auto& [id, info] : *this) {
        sh << id << static_cast<std::int32_t>(info.GetLinks().size());
        for (const CRecycleLink& link : info.GetLinks())
            sh << link.GetParentID() << static_cast<std::int32_t>(link.GetIndexInParent()) << link.GetCaption();
        sh << info.GetDeletedTime();
    }
}

void CRecycleBinNode::CRecycleMap::Load(CQBXStreamHelper& sh)
{
    clear();
    std::int32_t nRecords = 0;
    sh >> nRecords;
    // A negative count raises before the loop; the map has been emptied by then, so the former
    // records are gone.
    corestore::RaiseUnless(nRecords >= 0, "nRecords >= 0", kSource);
    for (std::int32_t i = 0; i < nRecords; ++i) {
        CQBXID id;
        std::int32_t nLinks = 0;
        sh >> id >> nLinks;
        corestore::RaiseUnless(nLinks >= 0, "nLinks >= 0", kSource);
        CRecycleInfo info;
        for (std::int32_t k = 0; k < nLinks; ++k) {
            CQBXID parentID;
            std::int32_t nIndex = 0;
            std::string caption;
            sh >> parentID >> nIndex >> caption;
            CRecycleLink& link = info.GetLinks().emplace_back();
            link.SetParentID(parentID);
            link.SetIndexInParent(nIndex);
            link.SetCaption(caption);
        }
        COleDateTime deleted;
        sh >> deleted;
        info.SetDeletedTime(deleted);
        // The record has been read to its end before the test for a duplicate, so dropping it
        // leaves the stream at the start of the next one. emplace keeps the record already there.
        bool bOk = emplace(id, std::move(info)).second;
        if (!bOk)
            _brassert_("bOk", kSource, __LINE__);
    }
}

// --- The item --------------------------------------------------------------------------------

bool CRecycleBinNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    auto* pBin = dynamic_cast<const CRecycleBinNode*>(pOther);
    // The records take no part: two bins with different records can still compare equal.
    return pBin && pBin->m_nDaysToDeleteContent == m_nDaysToDeleteContent;
}

bool CRecycleBinNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::InRanges(type, kBinChildren, static_cast<int>(std::size(kBinChildren)));
}

CNode* CRecycleBinNode::AcceptNode(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo)
{
    // The place is taken before the insert, since a move gives the node a new parent and its old
    // position could no longer be read from it. With a null source the record has a time but no
    // links.
    CRecycleInfo info;
    if (pSrc)
        info.CreateForNode(*pSrc);
    CNode* pAccepted = CElement::AcceptNode(pSrc, pos, effect, pInfo);
    // A bin's row also takes items before or after it (a move by Ctrl and
    // an arrow): those stay outside and are no deletions to record.
    if (pAccepted && pAccepted->GetParent() == this) {
        bool bStored = m_Records.emplace(pAccepted->GetID(), std::move(info)).second;
        if (!bStored)
            _brassert_("result.second", kSource, __LINE__);
        SetDirty(true, true, true);
    }
    return pAccepted;
}

void CRecycleBinNode::OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin)
{
    if (pChild && m_Records.erase(pChild->GetID()) > 0)
        SetDirty(true, true, true);
    CElement::OnBeforeChildRemoved(pChild, inBin);
}

void CRecycleBinNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() >= kFirstVersionWithRecords)
        m_Records.Save(sh);
}

void CRecycleBinNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    // An older stream has no such block, and reading one would consume the data that follows. The
    // records then stay as they were.
    if (sh.GetStreamVersion() >= kFirstVersionWithRecords)
        m_Records.Load(sh);
}

bool CRecycleBinNode::CanCopyNodeData()
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

// --- Records by item ---------------------------------------------------------------------

bool CRecycleBinNode::AddNodeRecycleInfo(const CNode& node)
{
    CRecycleInfo info;
    info.CreateForNode(node);
    bool bStored = m_Records.emplace(node.GetID(), std::move(info)).second;
    if (bStored)
        SetDirty(true, true, true);
    return bStored;
}

void CRecycleBinNode::PushBackRecycleInfo(const CQBXID& id, const CQBXID& parentID, long nIndex,
                                          const std::string& caption)
{
    // A missing record is made by operator[] and dated now by the constructor of CRecycleInfo.
    // Links have to be pushed from the item's own place upwards, because RestoreNode takes link 0
    // as that place.
    CRecycleLink& link = m_Records[id].GetLinks().emplace_back();
    link.SetParentID(parentID);
    link.SetIndexInParent(nIndex);
    link.SetCaption(caption);
}

void CRecycleBinNode::ClearRecycleInfo(const CQBXID& id)
{
    m_Records.erase(id);
}

bool CRecycleBinNode::FindRecycleInfo(const CQBXID& id, CRecycleInfo& out) const
{
    auto it = m_Records.find(id);
    if (it == m_Records.end())
        return false;
    out = it->second;
    return true;
}

bool CRecycleBinNode::GetDeletionTime(const CQBXID& id, COleDateTime& out) const
{
    auto it = m_Records.find(id);
    if (it == m_Records.end())
        return false;
    out = it->second.GetDeletedTime();
    return true;
}

int CRecycleBinNode::GetRecycleInfoSize(const CQBXID& id) const
{
    auto it = m_Records.find(id);
    // 0 stands both for no record and for a record without links; FindRecycleInfo tells the two
    // apart.
    return it == m_Records.end() ? 0 : static_cast<int>(it->second.GetLinks().size());
}

bool CRecycleBinNode::GetRecycleLink(const CQBXID& id, CRecycleLink& out, int k) const
{
    auto it = m_Records.find(id);
    if (it == m_Records.end() || k < 0 || k >= static_cast<int>(it->second.GetLinks().size()))
        return false;
    out = it->second.GetLinks()[static_cast<std::size_t>(k)];
    return true;
}

bool CRecycleBinNode::GetRecycleParams(const CQBXID& id, int k, CQBXID& parentID, long& nIndex,
                                       std::string& caption) const
{
    CRecycleLink link;
    if (!GetRecycleLink(id, link, k))
        return false;
    parentID = link.GetParentID();
    nIndex = link.GetIndexInParent();
    caption = link.GetCaption();
    return true;
}

void CRecycleBinNode::SetRecycleMap(CRecycleMap records)
{
    m_Records = std::move(records);
}

// --- Emptying ------------------------------------------------------------------------------

int CRecycleBinNode::TestAge(const CNode& node)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        _brassert_("pQBX", kSource, __LINE__);
        return -1;
    }
    const CQBXOptions* pOptions = pQBX->GetOptions();
    if (!pOptions) {
        _brassert_("pOptions", kSource, __LINE__);
        return -1;
    }
    // The options are checked before the records, so with automatic deletion off a pass makes no
    // records and does not mark the bin dirty.
    if (!pOptions->GetFlag("AppGroup", "AutoDeleteRecycled"))
        return -1;
    long nDays = pOptions->GetNumber("AppGroup", "AutoDeleteRecycledDays");
    if (nDays <= 0) {
        _brassert_("0 < nDays", kSource, __LINE__);
        return -1;
    }
    auto it = m_Records.find(node.GetID());
    if (it == m_Records.end()) {
        // The item's waiting time starts with this test: with 30 days set, it becomes due more
        // than 30 days from now.
        AddNodeRecycleInfo(node);
        return 0;
    }
    // Whole seconds: the times are kept to the second, and a double sum of
    // days would blur the boundary.
    COleDateTimeSpan age = COleDateTime::GetCurrentTime() - it->second.GetDeletedTime();
    // The age must exceed the limit: with 30 days that is 30 * 86400 = 2592000 seconds, so an age
    // of 2592000 gives 0 and 2592001 gives 1. The product is formed in long long because a large
    // number of days would overflow a 32-bit long.
    return std::llround(age.GetTotalSeconds()) > static_cast<long long>(nDays) * 86400 ? 1 : 0;
}

bool CRecycleBinNode::ShouldBeRemoved(const CNode& node)
{
    return TestAge(node) == 1;
}

bool CRecycleBinNode::DeleteOldRecycled()
{
    return DeleteOldRecycled(GetChildren(0));
}

bool CRecycleBinNode::DeleteOldRecycled(CNodeCollection& collection)
{
    bool bContinue = true;
    // Going down from the last index keeps the indexes still to be visited valid when a deletion
    // shortens the collection.
    for (long i = collection.GetCount() - 1; i >= 0 && bContinue; --i) {
        CNode* pNode = collection.GetNode(i);
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            continue;
        }
        if (TestAge(*pNode) == 1) {
            bContinue = GetQBX()->DeleteNode(pNode->GetID(), false, true, static_cast<Undo::UndoAction>(0));
            continue;
        }
        // Children of an item that stays are tested as well. TestAge makes records for nested
        // items too, so the map can hold items that are not direct children of the bin.
        bContinue = DeleteOldRecycled(pNode->GetChildren(0));
    }
    return bContinue;
}

// --- Restoring -----------------------------------------------------------------------------

CNode* CRecycleBinNode::RestoreNode(const CQBXID& id)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    CNode* pNode = pQBX->GetNodeByID(id, true, true);
    if (!pNode || pNode->GetParent() != this)
        return nullptr;
    CRecycleLink link;
    // The link is copied out before the move, because OnBeforeChildRemoved erases the record when
    // the item leaves the bin.
    bool bRecorded = GetRecycleLink(id, link, 0);
    CElement* pTarget = nullptr;
    if (bRecorded && !link.GetParentID().IsNull())
        pTarget = dynamic_cast<CElement*>(pQBX->GetNodeByID(link.GetParentID(), true, true));
    // A nonzero result of CanAcceptNode counts as a refusal here, so it is tested without a
    // negation.
    if (pTarget && (pTarget->IsSelfOrDescendantOfRecycleBin() || pTarget->CanAcceptNode(pNode)))
        pTarget = nullptr;
    if (!pTarget) {
        pTarget = pQBX->GetRootElement();
        if (!pTarget || pTarget->CanAcceptNode(pNode))
            return nullptr;
    }
    long nIndex = bRecorded ? link.GetIndexInParent() : 0;
    // The target may have fewer children now than the recorded index needs: 7 with 3 children
    // becomes 3, one past the last. The recorded index is also used when the root stands in for
    // the former parent; without a record the item goes to 0.
    nIndex = std::clamp<long>(nIndex, 0, pTarget->GetChildrenCount(pTarget->GetActiveChildrenCollection()));
    return pTarget->AcceptNodeFrom(static_cast<int>(nIndex), pNode, DROPEFFECT_MOVE, nullptr);
}
