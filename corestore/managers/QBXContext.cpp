/*
 * Keeps the state that selector and view store per item path, along with the current paths,
 * filter, automatic sorting and window placements, and carries it through a stream. Records sit in
 * two maps keyed by the path's target item. Callers borrow context objects that point at a record,
 * or at none while the item has no stored state. A lent object stays in m_Active until its last
 * release and then goes to a free list for reuse. Because these objects hold raw record pointers,
 * they are rebound or told before a record is erased. Save and Load must keep the same field
 * order.
 */
#include "corestore/managers/QBXContext.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/tree/Node.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"

#include <iterator>

namespace {
constexpr char kSource[] = "QBXContext";
constexpr char kHeaderName[] = "CQBXContext";
constexpr int kHeaderFrom = 1019;   // versions above it write the header
// From this version on, view records are neither written nor read, so SaveRecords and LoadRecords
// must test it alike.
constexpr int kViewRecordsBefore = 1003;

// Properties whose change re-sorts folders sorted by caption.
bool ChangesCaptionOrder(int property)
{
    switch (property) {
    case 1: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 39: case 45: case 47: case 48:
        return true;
    default:
        return false;
    }
}

// The path comes in by value, so a record keeps its own identifiers in memory while the stream
// gets the remapped copy. Without a CSaveLoad the path passes through unchanged.
CNodePath Remapped(CNodePath path, CSaveLoad* pSaveLoad, bool bSaving)
{
    if (pSaveLoad)
        pSaveLoad->RemapPath(path, bSaving);
    return path;
}

// The data file's saving version; without one the helper's, else the newest.
int SavingVersion(const CQBXStreamHelper& sh)
{
    if (sh.GetSaveLoad())
        return sh.GetSaveLoad()->GetSavingVersion();
    const int version = sh.GetStreamVersion();
    return version > 0 ? version : CSaveLoadManager::m_nMaxSupportedVersion;
}
}  // namespace

CQBXContext::CQBXContext(CQBX* pQBX, const CQBXID& id) : m_ID(id), m_pQBX(pQBX)
{
    if (m_ID.IsNull())
        m_ID.Create();
    m_AutoSort.SetQBX(pQBX);
}

CQBXContext::~CQBXContext()
{
    if (!m_Active.empty())
        corestore::Assert("m_listActiveContexts.empty()", kSource, __LINE__);
    // Objects still lent lose their parent: they must not reach back.
    for (auto& p : m_Active)
        p->Initialize(nullptr, p->GetNodePath(), nullptr);
    Clear();
    ClearCashe();
}

int CQBXContext::GetFilesMode() const
{
    // The low three bits hold a signed mode from -4 to 3: SetFilesMode(-1) stores 7, and 7 - 8
    // gives -1 back.
    int mode = static_cast<int>(m_dwFlags & 0x7);
    return mode >= 4 ? mode - 8 : mode;
}

void CQBXContext::SetFilesMode(int mode)
{
    m_dwFlags = (m_dwFlags & ~0x7u) | (static_cast<std::uint32_t>(mode) & 0x7u);
}

void CQBXContext::SetWindowPlacements(const char* pText)
{
    std::string text = pText ? pText : "";
    if (text != m_sWindowPlacements) {
        m_sWindowPlacements = std::move(text);
        m_bDirty = true;
    }
}

void CQBXContext::Rebind(CContext& context, QBX_CONTEXT* pRecord, const CNodePath& path)
{
    // The borrowers keep their locks while the object moves to another record; putting the count
    // back keeps their later ReleaseContext calls in balance.
    const unsigned nLock = context.GetLockCount();
    context.Initialize(pRecord, path, this);
    context.SetLockCount(nLock);
}

// --- Records and lending --------------------------------------------------------------

template <class Map>
typename Map::const_iterator CQBXContext::Find(const Map& map, const CNodePath& path)
{
    // Several paths can end at one item, so the key narrows the search to that item's records and
    // the full path decides among them.
    auto [first, last] = map.equal_range(path.GetTargetNodeID());
    for (auto it = first; it != last; ++it) {
        if (it->second->m_Path == path)
            return it;
    }
    return map.end();
}

SELECTOR_CONTEXT* CQBXContext::GetSelectorContextData(const CNodePath& path) const
{
    auto it = Find(m_Selector, path);
    return it == m_Selector.end() ? nullptr : it->second.get();
}

VIEW_CONTEXT* CQBXContext::GetViewContextData(const CNodePath& path) const
{
    auto it = Find(m_View, path);
    return it == m_View.end() ? nullptr : it->second.get();
}

SELECTOR_CONTEXT* CQBXContext::CreateSelectorContextData(const CNodePath& path)
{
    if (SELECTOR_CONTEXT* p = GetSelectorContextData(path))
        return p;
    auto record = std::make_unique<SELECTOR_CONTEXT>();
    record->m_Path = path;
    // The record is owned through a unique_ptr, so this pointer stays valid while the map changes
    // around it, until its own entry is erased.
    SELECTOR_CONTEXT* p = m_Selector.emplace(path.GetTargetNodeID(), std::move(record))->second.get();
    ShareNewRecord(COT_SELECTOR, p);
    return p;
}

VIEW_CONTEXT* CQBXContext::CreateViewContextData(const CNodePath& path)
{
    if (VIEW_CONTEXT* p = GetViewContextData(path))
        return p;
    auto record = std::make_unique<VIEW_CONTEXT>();
    record->m_Path = path;
    VIEW_CONTEXT* p = m_View.emplace(path.GetTargetNodeID(), std::move(record))->second.get();
    ShareNewRecord(COT_VIEW, p);
    return p;
}

void CQBXContext::ShareNewRecord(CONTEXT_TYPE type, QBX_CONTEXT* pRecord)
{
    // Objects lent for the same item show the one record.
    for (auto& p : m_Active) {
        // An object lent before the item had stored state holds no record. It is attached here, so
        // that it and later borrowers work on the same data; objects that already have a record
        // are passed over.
        if (p->GetType() == type && !p->GetRecord() && p->GetNodePath() == pRecord->m_Path)
            Rebind(*p, pRecord, p->GetNodePath());
    }
}

template <class Object, class Record>
Object* CQBXContext::Lend(std::deque<std::unique_ptr<CContext>>& free, Record* pRecord, const CNodePath& path)
{
    std::unique_ptr<CContext> pObject;
    // Free objects are taken from the front and come back at the end in ReleaseContext. Each list
    // holds one type, chosen there by GetType, which makes the downcast below valid.
    if (!free.empty()) {
        pObject = std::move(free.front());
        free.pop_front();
    } else {
        pObject = std::make_unique<Object>();
        pObject->SetOwner(this);
    }
    pObject->Initialize(pRecord, path, this);
    pObject->Lock();
    auto* p = static_cast<Object*>(pObject.get());
    m_Active.push_back(std::move(pObject));
    return p;
}

CSelectorContext* CQBXContext::GetSelectorContext(const CNodePath& path)
{
    // Each call lends another object, even for a path that is already lent, so each needs its own
    // ReleaseContext.
    return Lend<CSelectorContext>(m_FreeSelector, GetSelectorContextData(path), path);
}

CSelectorContext* CQBXContext::GetSelectorContext(const CNode* pNode)
{
    return pNode ? GetSelectorContext(CNodePath(pNode)) : nullptr;
}

CViewContext* CQBXContext::GetViewContext(const CNodePath& path)
{
    _brtrace_("GetViewContext\n");
    return Lend<CViewContext>(m_FreeView, GetViewContextData(path), path);
}

unsigned CQBXContext::ReleaseContext(CContext* pContext)
{
    if (!pContext)
        return 0;
    // Earlier releases only count down. After the last one the caller must drop the pointer,
    // because the object is then reused or destroyed.
    if (pContext->GetLockCount() > 1) {
        pContext->SetLockCount(pContext->GetLockCount() - 1);
        return pContext->GetLockCount();
    }
    auto it = std::find_if(m_Active.begin(), m_Active.end(), [&](const auto& p) { return p.get() == pContext; });
    if (it == m_Active.end()) {
        corestore::Assert("pContext is lent", kSource, __LINE__);
        return 0;
    }
    // Still lent while it tells this context that its record goes.
    if (pContext->GetRecord() && pContext->IsEqualDefault())
        pContext->SetToDefault();
    // Ownership is taken out first, since erasing the entry alone would destroy the object. If the
    // free list is full, pObject destroys it on return.
    std::unique_ptr<CContext> pObject = std::move(*it);
    m_Active.erase(it);
    pObject->SetLockCount(0);
    auto& free = pObject->GetType() == COT_SELECTOR ? m_FreeSelector : m_FreeView;
    if (free.size() < kMaxFreeContexts)
        free.push_back(std::move(pObject));
    return 0;
}

std::size_t CQBXContext::GetFreeContextCount(CONTEXT_TYPE type) const
{
    return type == COT_SELECTOR ? m_FreeSelector.size() : m_FreeView.size();
}

std::size_t CQBXContext::GetFirstContextPosition(CONTEXT_TYPE type) const
{
    corestore::RaiseUnless(type == COT_SELECTOR || type == COT_VIEW, "eType==COT_SELECTOR || eType==COT_VIEW",
                           kSource);
    return 0;
}

CContext* CQBXContext::GetNextContext(CONTEXT_TYPE type, std::size_t& position)
{
    if (type == COT_SELECTOR) {
        if (position >= m_Selector.size())
            return nullptr;
        // The position counts entries from the front of the map, so adding or removing a record
        // between calls shifts what it names. Each object handed out is lent and has to be
        // released by the caller.
        auto it = std::next(m_Selector.begin(), static_cast<long>(position++));
        return Lend<CSelectorContext>(m_FreeSelector, it->second.get(), it->second->m_Path);
    }
    if (position >= m_View.size())
        return nullptr;
    auto it = std::next(m_View.begin(), static_cast<long>(position++));
    return Lend<CViewContext>(m_FreeView, it->second.get(), it->second->m_Path);
}

void CQBXContext::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    if (static_cast<std::int32_t>(notification) == QN_CONTEXT_SET_TO_DEFAULT && pNtf) {
        // The notification carries an identifier, so the sender is looked up among the lent
        // objects; ReleaseContext therefore lets an object report before it leaves m_Active.
        auto it = std::find_if(m_Active.begin(), m_Active.end(),
                               [&](const auto& p) { return p->GetID() == pNtf->m_ID; });
        if (it != m_Active.end()) {
            CContext& sender = **it;
            // Asked before the record goes, since losing it may change the answer. A sender that
            // already equalled the defaults gives up a redundant record, so the owner is told but
            // the context is not marked dirty.
            const bool bDefault = sender.IsEqualDefault();
            _brtrace_("cd1");
            OnContextSetToDefault(sender.GetType(), CNodePath(sender.GetNodePath()));
            if (bDefault) {
                NotifyOwner(notification, pNtf);
                return;
            }
        }
    }
    m_bDirty = true;
    NotifyOwner(notification, pNtf);
}

void CQBXContext::OnContextSetToDefault(CONTEXT_TYPE type, const CNodePath& path)
{
    _brtrace_("cd2");
    // Lent objects hear of it while the record still exists; erasing first would leave their
    // record pointers dangling.
    for (auto& p : m_Active)
        p->OnContextSetToDefault(type, path);
    _brtrace_("cd3");
    if (type == COT_SELECTOR) {
        if (auto it = Find(m_Selector, path); it != m_Selector.end())
            m_Selector.erase(it);
    } else if (type == COT_VIEW) {
        if (auto it = Find(m_View, path); it != m_View.end())
            m_View.erase(it);
    }
    _brtrace_("cd5");
}

// --- Item state --------------------------------------------------------------------------

bool CQBXContext::IsNodeExpanded(const CQBXID& item) const
{
    if (!m_pQBX) {
        corestore::Assert("pQBX != NULL", kSource, __LINE__);
        return false;
    }
    // A filter keeps its own expansion state, so an item may be open there and closed in the
    // records. A filter that is not found counts as collapsed.
    if (IsFiltering()) {
        const CQBFilter* pFilter = m_pQBX->GetFilterManager().GetFilter(m_FilterID);
        return pFilter && pFilter->IsExpandedInFilter(item);
    }
    CNodePath path;
    path.SetTargetNodeID(item);
    const SELECTOR_CONTEXT* pRecord = GetSelectorContextData(path);
    return pRecord && (pRecord->m_nState & SELECTOR_CONTEXT::kExpanded) != 0;
}

bool CQBXContext::GetActiveFolderID(CQBXID& out) const
{
    if (!IsFiltering() || !m_pQBX)
        return false;
    const CQBFilter* pFilter = m_pQBX->GetFilterManager().GetFilter(m_FilterID);
    if (!pFilter || pFilter->GetType() != CQBFilter::FT_FOLDER)
        return false;
    out = pFilter->GetFolderID();
    return true;
}

bool CQBXContext::TruncatePathsToValid()
{
    // Both calls run before the results are joined; with the calls inside the || a true from the
    // first would skip the second path.
    bool bCurrent = m_CurrentPath.TruncateToValid(m_pQBX);
    bool bWorkspace = m_WorkspacePath.TruncateToValid(m_pQBX);
    return bCurrent || bWorkspace;
}

bool CQBXContext::IsAtOrBelow(const CQBXID& item, const CNode* pTop) const
{
    for (const CNode* p = m_pQBX ? m_pQBX->GetNodeByID(item, false, true) : nullptr; p; p = p->GetParent()) {
        if (p == pTop)
            return true;
    }
    return false;
}

void CQBXContext::RemoveNodeContexts(const CNodePath& path, bool bSubtree)
{
    for (auto& p : m_Active) {
        p->OnContextSetToDefault(COT_SELECTOR, path);
        p->OnContextSetToDefault(COT_VIEW, path);
    }
    if (auto it = Find(m_Selector, path); it != m_Selector.end())
        m_Selector.erase(it);
    if (auto it = Find(m_View, path); it != m_View.end())
        m_View.erase(it);
    if (!bSubtree || !m_pQBX)
        return;
    // The subtree is recognised through the parent links, so the top item must still be in the
    // document; otherwise just the exact path is dropped.
    const CNode* pTop = m_pQBX->GetNodeByID(path.GetTargetNodeID(), false, true);
    if (!pTop)
        return;
    auto below = [&](auto& map, CONTEXT_TYPE type) {
        for (auto it = map.begin(); it != map.end();) {
            // The test goes by target item, so records under other paths to the same items go as
            // well. The iterator returned by erase keeps the walk valid.
            if (IsAtOrBelow(it->first, pTop)) {
                for (auto& p : m_Active)
                    p->OnContextSetToDefault(type, it->second->m_Path);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    below(m_Selector, COT_SELECTOR);
    below(m_View, COT_VIEW);
}

void CQBXContext::RemoveOrphans()
{
    if (!m_pQBX)
        return;
    // The paths are copied out first, because RemoveNodeContexts erases from the maps walked here,
    // and with a record goes its own path. A path found in both maps is listed twice; the second
    // removal finds nothing.
    std::vector<CNodePath> gone;
    for (const auto& [id, p] : m_Selector)
        if (!m_pQBX->PathExists(p->m_Path))
            gone.push_back(p->m_Path);
    for (const auto& [id, p] : m_View)
        if (!m_pQBX->PathExists(p->m_Path))
            gone.push_back(p->m_Path);
    for (const CNodePath& path : gone)
        RemoveNodeContexts(path, false);
}

void CQBXContext::ReplaceNodeID(const CNodePath& path, const CQBXID& newID)
{
    CNodePath newPath;
    if (const CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(newID, false, true) : nullptr)
        newPath = CNodePath(pNode);
    else
        newPath.SetTargetNodeID(newID);
    auto move = [&](auto& map) {
        auto it = Find(map, path);
        if (it == map.end())
            return;
        // The key is the target identifier, so the record has to leave the map and return under
        // the new one. Moving the unique_ptr keeps the record's address, so lent objects are found
        // by pointer and rebound with the new path.
        auto record = std::move(map.extract(it).mapped());
        record->m_Path = newPath;
        for (auto& p : m_Active) {
            if (p->GetRecord() == record.get())
                Rebind(*p, record.get(), newPath);
        }
        map.emplace(newID, std::move(record));
    };
    move(m_Selector);
    move(m_View);
    if (m_CurrentPath == path)
        m_CurrentPath = newPath;
    if (m_WorkspacePath == path)
        m_WorkspacePath = newPath;
}

void CQBXContext::CreateDuplicates(const CNodePath& newPath, const CNodePath& oldPath)
{
    if (const SELECTOR_CONTEXT* pOld = GetSelectorContextData(oldPath)) {
        SELECTOR_CONTEXT copy = *pOld;
        SELECTOR_CONTEXT* pNew = CreateSelectorContextData(newPath);
        pNew->Assign(copy);
        corestore::RaiseUnless(m_pQBX != nullptr, "pQBX", kSource);
        const CNode* pNode = m_pQBX->GetNodeByID(newPath.GetTargetNodeID(), false, true);
        corestore::RaiseUnless(pNode != nullptr, "pNode", kSource);
        // The new item need not offer the collection that was active in the old one, so an invalid
        // index falls back to the new item's default. This needs the node in the document, hence
        // the checks above.
        if (!pNode->IsValidChildrenCollection(static_cast<unsigned>(pNew->m_nActiveCollection)))
            pNew->m_nActiveCollection = static_cast<std::int32_t>(pNode->ChildrenCollectionIdxByDefault());
    }
    if (const VIEW_CONTEXT* pOld = GetViewContextData(oldPath)) {
        VIEW_CONTEXT copy = *pOld;
        CreateViewContextData(newPath)->Assign(copy);
    }
}

void CQBXContext::Clear()
{
    // Objects still lent keep their path and lose only the record, so when a full Load creates a
    // record for the same path, ShareNewRecord attaches them again.
    for (auto& p : m_Active)
        Rebind(*p, nullptr, p->GetNodePath());
    m_Selector.clear();
    m_View.clear();
}

void CQBXContext::ClearCashe()
{
    m_FreeSelector.clear();
    m_FreeView.clear();
}

void CQBXContext::Copy(const CQBXContext* pOther, bool bFull)
{
    if (!pOther)
        return;
    if (bFull) {
        // Records for the same path are overwritten, and those this context holds for other paths
        // stay, since nothing is cleared first.
        for (const auto& [id, p] : pOther->m_Selector)
            CreateSelectorContextData(p->m_Path)->Assign(*p);
        for (const auto& [id, p] : pOther->m_View)
            CreateViewContextData(p->m_Path)->Assign(*p);
    }
    m_sName = pOther->m_sName;
    m_dwFlags = pOther->m_dwFlags;
    m_nFilterFlags = pOther->m_nFilterFlags;
    m_CurrentPath = pOther->m_CurrentPath;
    m_WorkspacePath = pOther->m_WorkspacePath;
    m_sWindowPlacements = pOther->m_sWindowPlacements;
    // The filter is not shared: a full copy makes a new one from the other's, which must be found
    // in this context's document, and a partial copy ends without a filter.
    m_FilterID = CQBXID();
    if (!bFull || pOther->m_FilterID.IsNull())
        return;
    corestore::RaiseUnless(m_pQBX != nullptr, "pQBX != NULL", kSource);
    const CQBFilter* pOld = m_pQBX->GetFilterManager().GetFilter(pOther->m_FilterID);
    corestore::RaiseUnless(pOld != nullptr, "pOldFilter != NULL", kSource);
    const CQBFilter* pNew = m_pQBX->GetFilterManager().CreateFilter(*pOld);
    corestore::RaiseUnless(pNew != nullptr, "pNewFilter != NULL", kSource);
    m_FilterID = pNew->GetID();
}

void CQBXContext::Integrate(const CQBXContext& other)
{
    auto merge = [&](auto& mine, const auto& theirs, CONTEXT_TYPE type) {
        for (const auto& [id, p] : theirs) {
            // The other's record replaces every record this context keeps for the item.
            for (auto& q : m_Active) {
                // Matching by item rather than by path goes with erase(id) below, which drops the
                // item's records under all paths; objects pointing at them must be detached first.
                if (q->GetNodePath().GetTargetNodeID() == id && q->GetType() == type)
                    Rebind(*q, nullptr, q->GetNodePath());
            }
            mine.erase(id);
            auto copy = std::make_unique<std::remove_reference_t<decltype(*p)>>();
            copy->m_Path = p->m_Path;
            copy->Assign(*p);
            mine.emplace(id, std::move(copy));
        }
    };
    merge(m_Selector, other.m_Selector, COT_SELECTOR);
    merge(m_View, other.m_View, COT_VIEW);
    m_AutoSort.Integrate(other.m_AutoSort);
}

bool CQBXContext::NeedAutosort(const CNode& node, int property) const
{
    const CNode* pParent = node.GetParent();
    if (!pParent || !m_AutoSort.HaveAutoSort(pParent->GetID()))
        return false;
    switch (m_AutoSort.GetAutoSortData(pParent->GetID()).GetSortBy()) {
    case CAutoSortData::SB_CAPTION:
        return ChangesCaptionOrder(property);
    // Any change to an item can move its size or modification time, so the property is not looked
    // at for these orders.
    case CAutoSortData::SB_TREE_SIZE:
    case CAutoSortData::SB_MODIFICATION_TIME:
        return true;
    case CAutoSortData::SB_TICKLER_DUE_TIME:
        return property == 1;
    default:
        return false;
    }
}

// --- Stream ---------------------------------------------------------------------------------

void CQBXContext::SaveRecords(CQBXStreamHelper& sh, std::int32_t& nSelector, std::int32_t& nView)
{
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    // A transfer storage carries none: its reader holds other items.
    if (pSaveLoad && !pSaveLoad->IsFile())
        return;
    for (const auto& [id, p] : m_Selector) {
        sh << Remapped(p->m_Path, pSaveLoad, true) << p->m_nState << p->m_nActiveCollection;
        ++nSelector;
    }
    if (SavingVersion(sh) >= kViewRecordsBefore)
        return;
    for (const auto& [id, p] : m_View) {
        sh << Remapped(p->m_Path, pSaveLoad, true) << p->m_rcWindow << p->m_ptOrigin
           << static_cast<std::int32_t>(p->m_dwFlags) << static_cast<std::int32_t>(p->m_nPinupBarId);
        ++nView;
    }
}

void CQBXContext::Save(CQBXStreamHelper& sh, bool bForce, bool bTailOnly)
{
    RemoveOrphans();
    if (!bForce && !m_bDirty)
        return;
    if (SavingVersion(sh) > kHeaderFrom) {
        std::vector<BYTE> header = CElementPropertyManager::MakeNamedHeader(kHeaderName, SavingVersion(sh));
        sh.Write(header.data(), static_cast<unsigned long>(header.size()));
    }
    const DWORD start = sh.GetPos();
    if (!bTailOnly) {
        // Three placeholders of 4 bytes, for the end offset and the two counts, which are known
        // only after the records are written. With start at 40 the records begin at 52, and the
        // seek back to 40 fills all three in.
        sh << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
        std::int32_t nSelector = 0, nView = 0;
        SaveRecords(sh, nSelector, nView);
        sh << static_cast<std::uint8_t>(m_nFilterFlags) << m_FilterID;
        sh << Remapped(m_CurrentPath, sh.GetSaveLoad(), true) << Remapped(m_WorkspacePath, sh.GetSaveLoad(), true);
        sh << m_sWindowPlacements;
        m_AutoSort.Write(sh);
        const DWORD end = sh.GetPos();
        sh.Seek(start);
        sh << static_cast<std::int32_t>(end) << nSelector << nView;
        sh.Seek(end);
    } else {
        // Tail-only saving relies on a body already stored at this place. Its end offset leads
        // past the records and settings to the name and flags, which alone are written again.
        sh.Seek(start);
        std::int32_t end = 0;
        sh >> end;
        corestore::RaiseUnless(end >= static_cast<std::int32_t>(start) && static_cast<DWORD>(end) <= sh.GetSize(),
                               "nEnd <= nSize", "The context's end offset lies outside its stream", kSource);
        sh.Seek(static_cast<unsigned long>(end));
    }
    sh << m_sName << static_cast<std::uint8_t>(m_dwFlags);
    m_bDirty = false;
}

void CQBXContext::LoadRecords(CQBXStreamHelper& sh, int version, std::int32_t nSelector, std::int32_t nView)
{
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    // The smallest record: an empty path (4), a state (1), a collection (4).
    corestore::RaiseUnless(nSelector >= 0 && static_cast<std::uint64_t>(nSelector) * 9 <= sh.GetRemaining(),
                           "nSelector <= nRemaining", "The context's record count does not match its stream", kSource);
    for (std::int32_t i = 0; i < nSelector; ++i) {
        CNodePath path;
        std::uint8_t state = 0;
        std::int32_t collection = 0;
        sh >> path >> state >> collection;
        path = Remapped(path, pSaveLoad, false);
        // All fields are read before a record is skipped, so the stream stays aligned. The first
        // record for a path wins, and on a partial Load those already in memory win over the
        // stream's.
        if (!path.IsValid() || GetSelectorContextData(path))
            continue;
        SELECTOR_CONTEXT* p = CreateSelectorContextData(path);
        p->m_nState = state;
        p->m_nActiveCollection = collection;
    }
    if (version >= kViewRecordsBefore)
        return;
    // A view record takes at least 4 bytes for an empty path, 24 for rectangle and origin, and 4
    // each for flags and bar: 36 in all, so ten records need 360.
    corestore::RaiseUnless(nView >= 0 && static_cast<std::uint64_t>(nView) * 36 <= sh.GetRemaining(),
                           "nView <= nRemaining", "The context's record count does not match its stream", kSource);
    for (std::int32_t i = 0; i < nView; ++i) {
        CNodePath path;
        VIEW_CONTEXT record;
        std::int32_t flags = 0, bar = 0;
        sh >> path >> record.m_rcWindow >> record.m_ptOrigin >> flags >> bar;
        path = Remapped(path, pSaveLoad, false);
        // View records are also dropped when the document lacks their path; selector records with
        // such a path are kept until RemoveOrphans runs in the next Save.
        if (!path.IsValid() || GetViewContextData(path) || !m_pQBX || !m_pQBX->PathExists(path))
            continue;
        record.m_dwFlags = static_cast<std::uint32_t>(flags);
        record.m_nPinupBarId = static_cast<std::uint32_t>(bar);
        CreateViewContextData(path)->Assign(record);
    }
}

void CQBXContext::Load(CQBXStreamHelper& sh, bool, bool bFull)
{
    if (bFull)
        Clear();
    const int version = CElementPropertyManager::ReadNamedHeader(kHeaderName, sh, sh.GetStreamVersion());
    std::int32_t end = 0, nSelector = 0, nView = 0;
    sh >> end >> nSelector >> nView;
    LoadRecords(sh, version, nSelector, nView);
    // A partial load takes the records and stops here, so the name, flags, filter, paths and
    // sorting of this context stay as they were.
    if (!bFull) {
        m_bDirty = false;
        return;
    }
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    // The remaining fields go into locals in the order Save writes them, and the members are set
    // only after the last read, so an exception midway leaves those members unchanged.
    std::uint8_t filterFlags = 0, flags = 0;
    CQBXID filter;
    CNodePath current, workspace;
    std::string placements, name;
    CAutoSortManager sorts;
    sorts.SetQBX(m_pQBX);
    sh >> filterFlags >> filter >> current >> workspace >> placements;
    sorts.Read(sh);
    sh >> name >> flags;
    m_nFilterFlags = filterFlags;
    m_FilterID = filter;
    // The stream may name a filter that the document lacks. One is created under the same
    // identifier, so that later lookups by m_FilterID have something to find.
    if (m_pQBX && !filter.IsNull() && !m_pQBX->GetFilterManager().GetFilter(filter))
        m_pQBX->GetFilterManager().CreateFilter(filter);
    m_CurrentPath = Remapped(current, pSaveLoad, false);
    m_WorkspacePath = Remapped(workspace, pSaveLoad, false);
    m_sWindowPlacements = placements;
    m_AutoSort = sorts;
    m_sName = name;
    m_dwFlags = flags;
    m_bDirty = false;
}
