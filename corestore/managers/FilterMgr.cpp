/*
 * Edits, walks and stores subsets of the item tree. A filter changes its own map of identifiers to
 * data words, then SetOwnerModified sets the modified flag of the manager that owns it and, unless
 * told to be quiet, raises a change event. Save reads that flag to decide whether the stream must
 * be written again, so a stored value changed without it can be lost. The manager keys each filter
 * by the filter's own identifier, which therefore has to stay fixed while the manager holds it.
 * Loading runs through LoadStream to LoadRecords, which merges records into the filters already
 * held.
 */
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodePayload_p.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/tree/Node.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "FilterMgr";

// Every item of the subtree, the item first, children of all collections.
template <class Visit>
void WalkAll(CNode* pNode, Visit visit)
{
    // An explicit stack replaces recursion, so a deep tree can't exhaust the call stack.
    std::vector<CNode*> stack{pNode};
    while (!stack.empty()) {
        CNode* p = stack.back();
        stack.pop_back();
        visit(p);
        // Children are pushed last to first so that the first one is popped first, which gives
        // document order: parent, then each child with its whole subtree.
        for (int i = p->GetChildrenAllCount() - 1; i >= 0; --i)
            if (CNode* pChild = p->GetNodeAll(i))
                stack.push_back(pChild);
    }
}

}  // namespace

// --- CQBFilter -------------------------------------------------------------------------

CQBFilter::CQBFilter(CFilterMgr* pOwner, const CQBXID& id) : m_idFilter(id), m_pOwner(pOwner)
{
    if (m_idFilter.IsNull())
        m_idFilter.Create();
}

// The copy needs its own identifier because the manager's map is keyed by it. The current path,
// search text and name are not copied and start empty.
CQBFilter::CQBFilter(const CQBFilter& other)
    : m_mapData(other.m_mapData),
      m_eType(other.m_eType),
      m_idFolder(other.m_idFolder),
      m_pOwner(other.m_pOwner),
      m_aSearchTextKey(other.m_aSearchTextKey)
{
    m_idFilter.Create();
}

// Identifier and owner stay as they are, so a filter held by a manager can be assigned to without
// breaking its key. Path and search texts also stay. Assigning a filter to itself copies nothing
// but still reports a change.
CQBFilter& CQBFilter::operator=(const CQBFilter& other)
{
    if (this != &other) {
        m_mapData = other.m_mapData;
        m_eType = other.m_eType;
        m_idFolder = other.m_idFolder;
    }
    SetOwnerModified();
    return *this;
}

CQBX* CQBFilter::GetQBX() const
{
    return m_pOwner ? m_pOwner->GetQBX() : nullptr;
}

void CQBFilter::SetOwnerModified(bool bNoEvent)
{
    if (!m_pOwner)
        return;
    // The flag is set before the event is made, so whatever handles the event already finds the
    // manager modified.
    m_pOwner->SetModified(true);
    if (!bNoEvent)
        CQBEvent event(GetQBX(), CQBEvent::ET_FILTER_CHANGED, std::make_unique<CQBEvID>(m_idFilter), false, true);
}

void CQBFilter::RaiseItemEvent(int type, const CQBXID& item)
{
    if (m_pOwner)
        CQBEvent event(GetQBX(), static_cast<CQBEvent::Type>(type), std::make_unique<CQBEvIDs>(item, m_idFilter),
                       false, true);
}

// The emplace both tests and inserts. A new entry turns the filter into a manual one; bNoEvent
// holds back the item event only, and the change event still follows. An entry already present
// keeps its data and the filter its type, and the owner is marked without an event.
void CQBFilter::AddNode(const CQBXID& id, const CFilterData* pData, bool bNoEvent)
{
    if (m_mapData.emplace(id, pData ? *pData : CFilterData()).second) {
        m_eType = FT_MANUAL;
        if (!bNoEvent)
            RaiseItemEvent(CQBEvent::ET_FILTER_ITEM_ADDED, id);
        SetOwnerModified();
    } else {
        SetOwnerModified(true);
    }
}

// Each item added goes through AddNode and so raises its own events. An item already in the filter
// is skipped, but its children are still walked. With bForm the start item is added whatever its
// kind, and below it the walk follows fields only, so a non-field child cuts off its whole
// subtree.
void CQBFilter::AddNodeTree(CNode* pNode, const CFilterData* pData, bool bForm)
{
    if (!pNode)
        return;
    std::vector<CNode*> stack{pNode};
    while (!stack.empty()) {
        CNode* p = stack.back();
        stack.pop_back();
        if (!IsInFilter(p->GetID()))
            AddNode(p->GetID(), pData);
        for (int i = p->GetChildrenAllCount() - 1; i >= 0; --i) {
            CNode* pChild = p->GetNodeAll(i);
            if (!pChild) {
                corestore::Assert("pChildren", kSource, __LINE__);
                continue;
            }
            if (!bForm || pChild->IsField())
                stack.push_back(pChild);
        }
    }
}

// With bNoEvent the type is left alone as well as the item event, while the change event is still
// raised. An identifier not in the filter changes nothing.
void CQBFilter::RemoveNode(const CQBXID& id, bool bNoEvent)
{
    if (m_mapData.erase(id) == 0)
        return;
    if (!bNoEvent) {
        m_eType = FT_MANUAL;
        RaiseItemEvent(CQBEvent::ET_FILTER_ITEM_REMOVED, id);
    }
    SetOwnerModified();
}

void CQBFilter::Clear()
{
    // Remembered before the map is emptied, since only a filter that held items becomes manual and
    // reports a change. Folder and current path survive.
    const bool bHeld = !m_mapData.empty();
    m_mapData.clear();
    m_aSearchTextKey.clear();
    m_sSearchText.clear();
    if (bHeld) {
        m_eType = FT_MANUAL;
        SetOwnerModified();
    }
}

void CQBFilter::Complement(CNode* pBase)
{
    if (!pBase) {
        CQBX* pQBX = GetQBX();
        pBase = pQBX ? pQBX->GetRootElement() : nullptr;
    }
    // The result is built apart because IsInFilter must read the old map throughout the walk. A
    // filter {A, B} over a subtree A, B, C, D becomes {C, D}; entries outside the subtree are
    // dropped too, as the map is replaced whole.
    std::map<CQBXID, CFilterData> result;
    if (!pBase) {
        corestore::Assert("pBase != NULL", kSource, __LINE__);
    } else {
        WalkAll(pBase, [&](CNode* p) {
            if (!IsInFilter(p->GetID()))
                result.emplace(p->GetID(), CFilterData());
        });
    }
    m_mapData.swap(result);
    SetOwnerModified();
}

CQBFilter& CQBFilter::operator|=(const CQBFilter& other)
{
    bool bAdded = false;
    // The emplace stands left of the || so that it runs for every entry; the other way round, the
    // first success would stop all later insertions. Entries in both filters keep this filter's
    // data.
    for (const auto& [id, data] : other.m_mapData)
        bAdded = m_mapData.emplace(id, data).second || bAdded;
    if (bAdded)
        SetOwnerModified();
    return *this;
}

// Entries in both filters take the other filter's data word: {A: 1, B: 1} combined with {B: 3}
// leaves {B: 3}.
CQBFilter& CQBFilter::operator&=(const CQBFilter& other)
{
    const std::size_t before = m_mapData.size();
    std::map<CQBXID, CFilterData> kept;
    for (const auto& [id, data] : m_mapData) {
        auto it = other.m_mapData.find(id);
        if (it != other.m_mapData.end())
            kept.emplace(id, it->second);
    }
    m_mapData.swap(kept);
    if (m_mapData.size() != before)
        SetOwnerModified();
    return *this;
}

CQBFilter& CQBFilter::operator-=(const CQBFilter& other)
{
    bool bRemoved = false;
    // As in the union, the erase comes before the || so that it is never short-circuited.
    for (const auto& entry : other.m_mapData)
        bRemoved = m_mapData.erase(entry.first) != 0 || bRemoved;
    if (bRemoved)
        SetOwnerModified();
    return *this;
}

bool CQBFilter::IsExpandedInFilter(const CQBXID& id) const
{
    auto it = m_mapData.find(id);
    return it != m_mapData.end() && it->second.IsExpanded();
}

// For an absent item, out gets the default word, which reads as expanded. Callers must test the
// return value to tell this from a real entry.
bool CQBFilter::GetFilterData(const CQBXID& id, CFilterData& out) const
{
    auto it = m_mapData.find(id);
    out = it != m_mapData.end() ? it->second : CFilterData();
    return it != m_mapData.end();
}

void CQBFilter::SetExpandedInFilter(const CQBXID& id, bool bExpanded)
{
    auto it = m_mapData.find(id);
    if (it == m_mapData.end() || it->second.IsExpanded() == bExpanded)
        return;
    it->second.SetExpanded(bExpanded);
    // Expansion is stored with the filter, so the owner is marked, but the set of items is the
    // same and no change event is raised.
    SetOwnerModified(true);
}

int CQBFilter::GetFilterSize(const CNode* pNode) const
{
    if (!pNode) {
        corestore::Assert("pNode != NULL", kSource, __LINE__);
        return 0;
    }
    int count = 0;
    // Only collection 0 is counted, whereas IsEmptyInFilter looks at all collections, so a size of
    // 0 does not prove that the item is empty in the filter.
    const CNodeCollection& children = pNode->GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        if (const CNode* pChild = children.GetNode(i); pChild && IsInFilter(pChild->GetID()))
            ++count;
    return count;
}

bool CQBFilter::IsEmptyInFilter(const CNode* pNode) const
{
    if (!pNode)
        return true;
    for (int i = 0; i < pNode->GetChildrenAllCount(); ++i)
        if (const CNode* pChild = pNode->GetNodeAll(i); pChild && IsInFilter(pChild->GetID()))
            return false;
    return true;
}

// Uses a temporary iterator, which stays on its start when nothing further qualifies. A result
// equal to pNode therefore means there is no next item, not null.
CNode* CQBFilter::GetNextNode(CNode* pNode, bool bMatchedOnly) const
{
    CFilterIterator it(this, bMatchedOnly, pNode);
    ++it;
    return *it;
}

// The identifiers come in the map's sort order, not in tree order.
int CQBFilter::FillNodeIDArray(CNodeIDArray& out) const
{
    out.clear();
    for (const auto& entry : m_mapData)
        out.push_back(entry.first);
    return static_cast<int>(out.size());
}

void CQBFilter::SetType(FilterType type)
{
    if (m_eType != type) {
        m_eType = type;
        SetOwnerModified(true);
    }
}

void CQBFilter::SetFolderID(const CQBXID& id)
{
    if (m_idFolder != id) {
        m_idFolder = id;
        SetOwnerModified(true);
    }
}

void CQBFilter::SetCurrentNodePath(const CNodePath& path)
{
    if (m_pathCurrent != path) {
        m_pathCurrent = path;
        SetOwnerModified(true);
    }
}

void CQBFilter::SetSearchTextKey(const std::vector<std::string>& texts)
{
    if (texts.size() >= kMaxStoredTexts)
        corestore::Assert("nSize < 10", kSource, __LINE__);
    // The list is kept at any length here, but SaveRecords writes only the first kMaxStoredTexts,
    // so later ones don't survive a save and load.
    if (m_aSearchTextKey != texts) {
        m_aSearchTextKey = texts;
        SetOwnerModified(true);
    }
}

bool CQBFilter::TruncatePathToValid()
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !m_pathCurrent.TruncateToValid(pQBX))
        return false;
    SetOwnerModified(true);
    return true;
}

// Moves every use of the old identifier (folder, path and map entry) to the new one and marks the
// owner once, without an event.
bool CQBFilter::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    bool bChanged = false;
    if (m_idFolder == oldID) {
        m_idFolder = newID;
        bChanged = true;
    }
    // The path's replacement stands first so that it runs even when the folder has already
    // changed.
    bChanged = m_pathCurrent.ReplaceID(oldID, newID) || bChanged;
    if (auto it = m_mapData.find(oldID); it != m_mapData.end()) {
        // The data is copied out because erasing the entry ends the iterator's life. If newID
        // already has an entry, emplace leaves that one as it is and the old data is dropped.
        const CFilterData data = it->second;
        m_mapData.erase(it);
        m_mapData.emplace(newID, data);
        bChanged = true;
    }
    if (bChanged)
        SetOwnerModified(true);
    return bChanged;
}

void CQBFilter::Validate(bool bCollapseEmpty)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        corestore::Assert("pQBX != NULL", kSource, __LINE__);
        return;
    }
    CElement* pRoot = pQBX->GetRootElement();
    if (pRoot && !IsInFilter(pRoot->GetID()))
        AddNode(pRoot->GetID());
    // The loop runs over a copy because its body adds to m_mapData. Ancestors and headers added on
    // the way are not visited themselves; they enter with the default word, shown expanded.
    const std::map<CQBXID, CFilterData> snapshot = m_mapData;
    for (const auto& [id, data] : snapshot) {
        CNode* pNode = pQBX->GetNodeByID(id, true, true);
        // An identifier the document can't resolve stays in the map; SaveRecords leaves it out
        // when writing.
        if (!pNode)
            continue;
        if (auto* pElement = dynamic_cast<CElement*>(pNode))
            if (CNode* pHeader = pElement->GetGridHeaderNode(); pHeader && !IsInFilter(pHeader->GetID()))
                AddNode(pHeader->GetID());
        // An unopened data file is collapsed whatever bCollapseEmpty says. The root is exempt from
        // the empty rule.
        if (data.IsExpanded()) {
            auto* pFile = dynamic_cast<CFileNode*>(pNode);
            if (pFile && !pFile->IsOpen())
                SetExpandedInFilter(id, false);
            else if (bCollapseEmpty && pNode != pRoot && IsEmptyInFilter(pNode))
                SetExpandedInFilter(id, false);
        }
        // The climb goes on past ancestors already present, since one higher up may still be
        // missing. With X under A under the root and only X and the root held, A is added.
        for (CNode* pUp = pNode->GetParent(); pUp; pUp = pUp->GetParent())
            if (!IsInFilter(pUp->GetID()))
                AddNode(pUp->GetID());
    }
}

// --- CFilterIterator -------------------------------------------------------------------

bool CFilterIterator::Stops(const CNode* pNode) const
{
    // With matched only, an entry with word 1 (expanded, shown as an ancestor) is passed over,
    // while words 2 and 3 stop the walk.
    CFilterData data;
    return m_pFilter->GetFilterData(pNode->GetID(), data) && (!m_bMatchedOnly || data.IsMatched());
}

// The walk ends at an item that qualifies, when the tree runs out, or on coming round to the
// start; the last test prevents an endless loop if no item qualifies. Running out puts the
// iterator back on its start, so it never becomes null by stepping.
template <class Step>
void CFilterIterator::StepUntil(Step step)
{
    if (!m_pCurrent || !m_pFilter)
        return;
    CNode* pStart = m_pCurrent;
    do {
        m_pCurrent = step(m_pCurrent);
    } while (m_pCurrent && m_pCurrent != pStart && !Stops(m_pCurrent));
    if (!m_pCurrent)
        m_pCurrent = pStart;
}

CFilterIterator& CFilterIterator::operator++()
{
    StepUntil([](CNode* p) { return CNodeIterator::GetNext(p); });
    return *this;
}

CFilterIterator& CFilterIterator::operator--()
{
    StepUntil([](CNode* p) { return CNodeIterator::GetPrevious(p); });
    return *this;
}

// --- CFilterMgr ------------------------------------------------------------------------

CFilterMgr::~CFilterMgr()
{
    // An exception leaving a destructor would end the program, so it is caught and only traced.
    try {
        m_mapFilters.clear();
    } catch (...) {
        _brtrace_("Crash in ~CFilterMgr\n");
    }
}

CQBFilter* CFilterMgr::CreateFilter()
{
    auto pFilter = std::make_unique<CQBFilter>(this);
    // The plain pointer is taken before the move empties pFilter. The manager keeps ownership, and
    // the pointer is good until the filter is removed or cleared.
    CQBFilter* p = pFilter.get();
    m_mapFilters.emplace(p->GetID(), std::move(pFilter));
    m_bModified = true;
    return p;
}

CQBFilter* CFilterMgr::CreateFilter(const CQBFilter& source)
{
    auto pFilter = std::make_unique<CQBFilter>(source);
    // The copy constructor took over the source's owner, which may be another manager or none, so
    // it is set to this one; otherwise later edits would mark the wrong manager.
    pFilter->m_pOwner = this;
    CQBFilter* p = pFilter.get();
    m_mapFilters.emplace(p->GetID(), std::move(pFilter));
    m_bModified = true;
    return p;
}

CQBFilter* CFilterMgr::CreateFilter(const CQBXID& id)
{
    // A null identifier is refused because the filter's constructor would replace it with a new
    // one, and the map key would then differ from the filter's own identifier.
    if (id.IsNull() || m_mapFilters.count(id))
        return nullptr;
    auto pFilter = std::make_unique<CQBFilter>(this, id);
    CQBFilter* p = pFilter.get();
    m_mapFilters.emplace(id, std::move(pFilter));
    m_bModified = true;
    return p;
}

CQBFilter* CFilterMgr::GetFilter(const CQBXID& id) const
{
    auto it = m_mapFilters.find(id);
    return it != m_mapFilters.end() ? it->second.get() : nullptr;
}

void CFilterMgr::RemoveFilter(const CQBXID& id)
{
    m_mapFilters.erase(id);
    m_bModified = true;
}

void CFilterMgr::ClearFilters(const std::set<CQBXID>& keep)
{
    for (auto it = m_mapFilters.begin(); it != m_mapFilters.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        // The erase returns the next valid iterator; incrementing the erased one would be
        // undefined.
        it = m_mapFilters.erase(it);
        m_bModified = true;
    }
}

void CFilterMgr::Clear()
{
    if (!m_mapFilters.empty())
        m_bModified = true;
    m_mapFilters.clear();
}

// Searches by address, not content, in time linear in the number of filters. A filter not held
// here gives a null identifier.
CQBXID CFilterMgr::GetIDByData(const CQBFilter* pFilter) const
{
    for (const auto& [id, p] : m_mapFilters)
        if (p.get() == pFilter)
            return id;
    return CQBXID();
}

void CFilterMgr::OnEventEnd(const CQBEvent* pEvent)
{
    CElementPropertyManager::OnEventEnd(pEvent);
    if (pEvent && pEvent->GetType() != CQBEvent::ET_NODE_DELETED)
        return;
    const CQBEvNode* pObj = NodePayload(pEvent);
    if (!pObj)
        return;
    const CQBXID item = pObj->GetID();
    // Erases from the map directly rather than through RemoveNode, so the filter's type stays and
    // no item event is raised. Each filter that held the item raises one change event.
    for (auto& entry : m_mapFilters)
        if (entry.second->m_mapData.erase(item) != 0)
            entry.second->SetOwnerModified();
}

void CFilterMgr::SaveRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int32_t>(m_mapFilters.size());
    for (const auto& [id, pFilter] : m_mapFilters) {
        sh << id;
        if (!pFilter) {
            corestore::Assert("pFilter != NULL", kSource, __LINE__);
            // The filter count is already written, so a missing filter still needs a full record:
            // type 0, null folder, empty path, no items, no texts. Without it the reader would
            // take the next record's bytes for this one.
            sh << static_cast<std::uint8_t>(0) << CQBXID() << CNodePath() << std::int32_t(0) << std::int32_t(0);
            continue;
        }
        sh << static_cast<std::uint8_t>(pFilter->m_eType) << pFilter->m_idFolder;
        // Remapping is done on a copy, so saving leaves the live filter's path untouched.
        CNodePath path = pFilter->m_pathCurrent;
        path.ReplaceID(path.GetTargetNodeID(), Remapped(path.GetTargetNodeID(), pSaveLoad, true));
        sh << path;
        // Entries are gathered first because their count precedes them in the stream and is known
        // only after unresolved items are dropped. One byte is enough for the expanded and matched
        // bits, 0x1 and 0x2.
        std::vector<std::pair<CQBXID, std::uint8_t>> entries;
        if (CQBX* pQBX = pFilter->GetQBX())
            for (const auto& [item, data] : pFilter->m_mapData)
                if (pQBX->GetNodeByID(item, true, true))
                    entries.emplace_back(Remapped(item, pSaveLoad, true), static_cast<std::uint8_t>(data.GetWord()));
        sh << static_cast<std::int32_t>(entries.size());
        for (const auto& [item, byte] : entries)
            sh << item << byte;
        const std::size_t k = std::min(pFilter->m_aSearchTextKey.size(), CQBFilter::kMaxStoredTexts);
        sh << static_cast<std::int32_t>(k);
        for (std::size_t i = 0; i < k; ++i)
            sh.Write(pFilter->m_aSearchTextKey[i]);
    }
}

bool CFilterMgr::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    corestore::RaiseUnless(p.GetNode() != nullptr, "NULL != p.GetNode()", kSource);
    // A stream that did not read goes back as it came until a filter changes.
    const CQBXID file = p.GetNode()->GetID();
    if (GetKeptStream(file, n)) {
        if (!m_bModified)
            return WriteKeptStream(p, n);
        // The filters have changed, so the kept stream is out of date and must not be written back
        // in place of the new one.
        ForgetStream(file, n);
    }
    if (!bForce && p.IsFile() && !m_bModified)
        return false;
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    SaveRecords(&p, sh);
    // Only a save to a data file settles the changes. Any other target leaves the flag set, so the
    // next file save still writes them.
    if (p.IsFile())
        m_bModified = false;
    return true;
}

void CFilterMgr::LoadRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh, int fileVersion)
{
    LoadStreamVersion(sh, fileVersion < 1 ? 1 : fileVersion);
    std::int32_t count = 0;
    sh >> count;
    // Each record takes at least 16 + 1 + 16 + 4 + 4 + 4 bytes.
    corestore::RaiseUnless(count >= 0 && static_cast<std::uint64_t>(count) * 45 <= sh.GetRemaining(), "0 <= nCount",
                           "The filters' count does not match their stream", kSource);
    for (std::int32_t i = 0; i < count; ++i) {
        CQBXID id;
        sh >> id;
        // A filter already held under this identifier is merged into: it keeps its type, folder
        // and path, takes the stream's items over its own, and has the stream's texts appended.
        CQBFilter* pFilter = GetFilter(id);
        const bool bNew = pFilter == nullptr;
        if (bNew)
            pFilter = id.IsNull() ? CreateFilter() : CreateFilter(id);
        if (!pFilter) {
            corestore::Assert("pFilter != NULL", kSource, __LINE__);
            corestore::Raise("pFilter != NULL", "A filter could not be made", kSource, __LINE__);
        }
        std::uint8_t type = 0;
        CQBXID folder;
        CNodePath path;
        sh >> type >> folder >> path;
        if (bNew) {
            // A type byte above 2 is read as manual, so a value outside the enumeration never
            // reaches m_eType.
            pFilter->m_eType = type <= CQBFilter::FT_SEARCH ? static_cast<CQBFilter::FilterType>(type)
                                                            : CQBFilter::FT_MANUAL;
            pFilter->m_idFolder = folder;
            path.ReplaceID(path.GetTargetNodeID(), Remapped(path.GetTargetNodeID(), pSaveLoad, false));
            pFilter->m_pathCurrent = path;
        }
        std::int32_t entries = 0;
        sh >> entries;
        // An entry takes 16 + 1 = 17 bytes, so 34 bytes left allow at most 2 entries. Widening to
        // 64 bits before multiplying keeps a huge count from wrapping round and passing the test.
        corestore::RaiseUnless(entries >= 0 && static_cast<std::uint64_t>(entries) * 17 <= sh.GetRemaining(),
                               "0 <= nEntries", "A filter's count of items does not match its stream", kSource);
        for (std::int32_t e = 0; e < entries; ++e) {
            CQBXID item;
            std::uint8_t byte = 0;
            sh >> item >> byte;
            pFilter->m_mapData[Remapped(item, pSaveLoad, false)] = CFilterData(byte);
        }
        std::int32_t texts = 0;
        sh >> texts;
        corestore::RaiseUnless(texts >= 0 && static_cast<std::size_t>(texts) <= CQBFilter::kMaxStoredTexts,
                               "nTexts <= 10", "A filter holds more search texts than are stored", kSource);
        for (std::int32_t t = 0; t < texts; ++t) {
            std::string text;
            sh.Read(text);
            pFilter->m_aSearchTextKey.push_back(text);
        }
    }
}

void CFilterMgr::LoadStream(CSaveLoad& p, unsigned n, bool bAdditional)
{
    CQBX* pQBX = p.GetQBX();
    const bool bOwn = p.IsFile() && !bAdditional;
    if (bOwn) {
        m_bModified = true;
        // Only the root's stream starts from an empty set; streams of other data files add to what
        // is held.
        if (pQBX && p.GetNode() == pQBX->GetRootElement())
            Clear();
    }
    try {
        LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(&p, sh, p.GetStreamVersion()); });
    } catch (...) {
        // Creating filters while reading sets the flag, so it is reset on failure too. Save can
        // then write a kept stream back as it came instead of treating the half-read filters as a
        // change.
        if (bOwn)
            m_bModified = false;
        throw;
    }
    if (bOwn)
        m_bModified = false;
}

void CFilterMgr::Load(CSaveLoad& p, unsigned n)
{
    LoadStream(p, n, false);
}

void CFilterMgr::LoadAdditional(CSaveLoad& p, unsigned n)
{
    LoadStream(p, n, true);
}
