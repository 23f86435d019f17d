/*
 * Keeps folders in a map by identifier, which owns them, and a separate vector with the
 * identifiers of the visible ones in display order. Lookups by position go through the vector into
 * the map, so an identifier in the vector needs its folder in the map. Changes to folders and
 * their static items mostly happen inside a local CQBEvent, and item changes also mark the data
 * file that stores the item. Folder definitions travel through ReadWriteINI, while static items
 * travel through Save and LoadRecords, which can create a hidden folder for a record that matches
 * no known one. Because loaded records are matched to existing folders, the settings should be
 * read before data files are loaded.
 */
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/NodePayload_p.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/search/Folder.h"
#include "corestore/tree/Node.h"
#include "profilestore/IniFile.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "FolderMgr";
// More folders than a person keeps; a larger count in the settings is damage.
constexpr int kMaxFolders = 4096;

// The default null item serves events about a whole folder; the item events pass both identifiers.
std::unique_ptr<CQBEvFolder> Payload(const CQBXID& folder, const CQBXID& item = CQBXID())
{
    return std::make_unique<CQBEvFolder>(folder, item);
}

}  // namespace

CFolderMgr::CFolderMgr() : CElementPropertyManager(SP_PARENT_FILE)
{
}

CFolderMgr::~CFolderMgr()
{
    // A destructor is noexcept by default, so an exception that left it would end the process; it
    // is traced here instead.
    try {
        m_mapFolders.clear();
    } catch (...) {
        _brtrace_("Crash in ~CFolderMgr\n");
    }
}

// Reports the missing folder and hands back null, so that a caller can return the result directly
// and go on along its null path.
CFolder* CFolderMgr::MissingFolder() const
{
    corestore::Assert("pFolder != NULL", kSource, __LINE__);
    return nullptr;
}

// The map keeps ownership: the pointer holds only until the folder is deleted or the map is
// cleared. An unknown identifier gives a plain null without an assert, since callers use this to
// ask whether a folder exists.
CFolder* CFolderMgr::GetFolder(const CQBXID& id) const
{
    auto it = m_mapFolders.find(id);
    return it != m_mapFolders.end() ? it->second.get() : nullptr;
}

// Valid positions run from 0 to the count minus 1; anything else asserts and gives null. The
// wrappers below that take a position lean on this check and only test the pointer.
CFolder* CFolderMgr::GetVisibleFolder(int position) const
{
    if (position < 0 || position >= GetVisibleFolderCount())
        return MissingFolder();
    return GetFolder(m_aVisible[static_cast<std::size_t>(position)]);
}

// A hidden folder gives null here although GetFolder would find it.
CFolder* CFolderMgr::GetVisibleFolder(const CQBXID& id) const
{
    return GetVisibleFolderPosition(id) >= 0 ? GetFolder(id) : nullptr;
}

// Unlike GetVisibleFolder, a position out of range is no error here and gives a null identifier.
CQBXID CFolderMgr::GetVisibleFolderID(int position) const
{
    if (position < 0 || position >= GetVisibleFolderCount())
        return CQBXID();
    return m_aVisible[static_cast<std::size_t>(position)];
}

// Searches the vector from the front, and -1 stands for both an unknown and a hidden folder.
int CFolderMgr::GetVisibleFolderPosition(const CQBXID& id) const
{
    auto it = std::find(m_aVisible.begin(), m_aVisible.end(), id);
    return it != m_aVisible.end() ? static_cast<int>(it - m_aVisible.begin()) : -1;
}

std::string CFolderMgr::GetVisibleFolderUIName(int position) const
{
    const CFolder* pFolder = GetVisibleFolder(position);
    return pFolder ? pFolder->GetUIName() : std::string();
}

bool CFolderMgr::HasVisibleFolderConditions(int position) const
{
    const CFolder* pFolder = GetVisibleFolder(position);
    return pFolder && pFolder->GetConditionCount() != 0;
}

bool CFolderMgr::HasVisibleFolderStaticItems(int position) const
{
    const CFolder* pFolder = GetVisibleFolder(position);
    return pFolder && pFolder->GetCount() != 0;
}

// False also comes back for a bad position, so it does not prove that the folder holds something.
bool CFolderMgr::IsVisibleFolderEmpty(int position) const
{
    const CFolder* pFolder = GetVisibleFolder(position);
    return pFolder && pFolder->IsEmpty();
}

// Names are compared exactly. A caller that renames a folder can pass its identifier as skip, so
// that the folder does not collide with itself.
CFolder* CFolderMgr::FindFolderByName(const std::string& name, const CQBXID& skip) const
{
    for (const auto& [id, pFolder] : m_mapFolders)
        if (id != skip && pFolder->GetName() == name)
            return pFolder.get();
    return nullptr;
}

void CFolderMgr::InsertVisibleFolder(CFolder* pFolder, int position)
{
    if (!pFolder) {
        MissingFolder();
        return;
    }
    // Ownership is taken before anything that can throw, so the folder is freed if a later step
    // raises.
    std::unique_ptr<CFolder> owned(pFolder);
    owned->SetHidden(false);
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_ADDED, Payload(owned->GetID()), false, true);
    // The identifier is copied out first because owned is null after the move into the map. It
    // should be new to the map: an equal one would replace, and so destroy, the folder held under
    // it.
    const CQBXID id = owned->GetID();
    m_mapFolders[id] = std::move(owned);
    // A position outside the list is pulled to its ends: with 3 visible folders, -1 inserts at 0
    // and 9 appends at 3.
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, GetVisibleFolderCount()));
    m_aVisible.insert(m_aVisible.begin() + static_cast<std::ptrdiff_t>(at), id);
}

void CFolderMgr::AddHiddenFolder(CFolder* pFolder)
{
    if (!pFolder) {
        MissingFolder();
        return;
    }
    std::unique_ptr<CFolder> owned(pFolder);
    owned->SetHidden(true);
    {
        // The inner block ends the event before the special folder is looked at, so that folder's
        // own event is not nested in this one.
        CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_ADDED, Payload(owned->GetID()), false, true);
        const CQBXID id = owned->GetID();
        m_mapFolders[id] = std::move(owned);
    }
    SetSpecialFolderForHiddenFolders();
}

// Raises for an unknown folder and for one that is not hidden, so callers must test first, as
// MakeAllVisible does. The folder goes to the end of the visible list.
bool CFolderMgr::MakeFolderVisible(const CQBXID& id)
{
    CFolder* pFolder = GetFolder(id);
    corestore::RaiseUnless(pFolder != nullptr, "pFolder != NULL", kSource);
    corestore::RaiseUnless(pFolder->IsHidden(), "pFolder->IsHidden()", kSource);
    pFolder->SetHidden(false);
    if (GetVisibleFolderPosition(id) >= 0)
        return false;
    m_aVisible.push_back(id);
    // Must come after the push_back, because the check compares the sizes of the map and the
    // visible list.
    SetSpecialFolderForHiddenFolders();
    return true;
}

bool CFolderMgr::MakeAllVisible()
{
    // The identifiers are gathered first, because MakeFolderVisible may add or delete the special
    // folder and so change the map during the walk.
    std::vector<CQBXID> hidden;
    for (const auto& [id, pFolder] : m_mapFolders)
        if (pFolder->IsHidden())
            hidden.push_back(id);
    bool bAny = false;
    // The call stands before the "|| bAny": the other way round, the first success would
    // short-circuit the remaining calls.
    for (const CQBXID& id : hidden)
        bAny = MakeFolderVisible(id) || bAny;
    return bAny;
}

// Empties the folder item by item, so that each item's data file is marked, then drops it from the
// visible list and from the map.
void CFolderMgr::DeleteFolder(const CQBXID& id)
{
    CFolder* pFolder = GetFolder(id);
    if (!pFolder) {
        MissingFolder();
        return;
    }
    // Read now, since the folder is gone by the time it is needed. Deleting a visible folder
    // shrinks map and list alike and leaves the number of hidden ones as it was, so only a hidden
    // normal folder calls for a new look at the special one.
    const bool bHiddenNormal = pFolder->IsHidden() && pFolder->GetSpecialFolderType() == CFolder::SFT_NORMAL;
    {
        CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_DELETED, Payload(id), false, true);
        // A copy, because each removal changes the range that begin and end describe.
        const std::vector<CQBXID> items(pFolder->begin(), pFolder->end());
        for (std::size_t i = 0; i < items.size(); ++i)
            RemoveSingleStaticItemFromFolder(pFolder, items[i], i + 1 == items.size());
        if (int position = GetVisibleFolderPosition(id); position >= 0)
            m_aVisible.erase(m_aVisible.begin() + position);
        m_mapFolders.erase(id);
    }
    if (bHiddenNormal)
        SetSpecialFolderForHiddenFolders();
}

void CFolderMgr::DeleteVisibleFolder(int position)
{
    if (CFolder* pFolder = GetVisibleFolder(position))
        DeleteFolder(pFolder->GetID());
}

// True only if at least one item went; an empty folder still gets its ET_FOLDER_CLEARED event but
// returns false.
bool CFolderMgr::ClearVisibleFolder(int position)
{
    CFolder* pFolder = GetVisibleFolder(position);
    if (!pFolder)
        return false;
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_CLEARED, Payload(pFolder->GetID()), false, true);
    // Copied for the same reason as in DeleteFolder: the removals change the folder being walked.
    const std::vector<CQBXID> items(pFolder->begin(), pFolder->end());
    bool bAny = false;
    for (std::size_t i = 0; i < items.size(); ++i)
        bAny = RemoveSingleStaticItemFromFolder(pFolder, items[i], i + 1 == items.size()) || bAny;
    return bAny;
}

bool CFolderMgr::AddSingleStaticItemToFolder(CFolder* pFolder, const CQBXID& id, bool bLast)
{
    // A duplicate is turned away before the event is made, so it neither notifies anyone nor marks
    // a file.
    if (!pFolder || pFolder->Have(id))
        return false;
    // The event object lives to the end of the method, so the change falls between its
    // construction and its destruction. bLast lets a caller mark the final step of a series.
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_ITEM_ADDED, Payload(pFolder->GetID(), id), false, bLast);
    pFolder->Add(id);
    AddProperty(id);
    return true;
}

bool CFolderMgr::RemoveSingleStaticItemFromFolder(CFolder* pFolder, const CQBXID& id, bool bLast)
{
    if (!pFolder || !pFolder->Have(id))
        return false;
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_ITEM_REMOVED, Payload(pFolder->GetID(), id), false, bLast);
    pFolder->Remove(id);
    // The item's record in its data file no longer matches the folder, so that file has to be
    // saved again.
    SetDirtyClosestFile(id);
    return true;
}

bool CFolderMgr::AddStaticItemsToVisibleFolder(int position, const CNodeIDArray& ids)
{
    CFolder* pFolder = GetVisibleFolder(position);
    if (!pFolder)
        return false;
    bool bAny = false;
    // Runs from the last identifier to the first, so index 0 carries the bLast mark: three items
    // go in as 2, 1, 0. The test comes before the decrement, so the unsigned index does not wrap
    // within the body and an empty array does nothing.
    for (std::size_t i = ids.size(); i-- > 0;)
        bAny = AddSingleStaticItemToFolder(pFolder, ids[i], i == 0) || bAny;
    return bAny;
}

bool CFolderMgr::RemoveStaticItemsFromVisibleFolder(int position, const CNodeIDArray& ids)
{
    CFolder* pFolder = GetVisibleFolder(position);
    if (!pFolder)
        return false;
    bool bAny = false;
    for (std::size_t i = ids.size(); i-- > 0;)
        bAny = RemoveSingleStaticItemFromFolder(pFolder, ids[i], i == 0) || bAny;
    return bAny;
}

bool CFolderMgr::MoveVisibleFolder(int from, int to, bool bAnnounce)
{
    const int size = GetVisibleFolderCount();
    if (from < 0 || from >= size) {
        corestore::Assert("fromPos < size", kSource, __LINE__);
        return false;
    }
    // A target past the end means the last place. Only from is asserted; a negative target or one
    // equal to from is quietly refused.
    to = std::min(to, size - 1);
    if (to < 0 || to == from)
        return false;
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_MOVED,
                   std::make_unique<CQBEvFolder>(static_cast<unsigned>(from), static_cast<unsigned>(to)), !bAnnounce,
                   true);
    // Copied before the erase, which shifts the entries behind it. After the erase the folder goes
    // in at index to, which is its final place: in A B C D, moving 0 to 2 gives B C A D, and
    // moving 3 to 1 gives A D B C.
    const CQBXID id = m_aVisible[static_cast<std::size_t>(from)];
    m_aVisible.erase(m_aVisible.begin() + from);
    m_aVisible.insert(m_aVisible.begin() + to, id);
    return true;
}

bool CFolderMgr::MoveVisibleFolder(const CQBXID& id, const CQBXID& before, bool bAnnounce)
{
    const int from = GetVisibleFolderPosition(id);
    // A null second identifier aims at the last index, 3 in a list of 4. An identifier that is not
    // visible gives -1 and the move is refused.
    const int to = before.IsNull() ? GetVisibleFolderCount() - 1 : GetVisibleFolderPosition(before);
    if (from < 0 || to < 0)
        return false;
    return MoveVisibleFolder(from, to, bAnnounce);
}

bool CFolderMgr::ActivateVisibleFolder(int position, CNode*) const
{
    return GetVisibleFolder(position) != nullptr;
}

bool CFolderMgr::GetFilterFromVisibleFolder(int position, CQBFilter& filter, CNode* pNode) const
{
    CFolder* pFolder = GetVisibleFolder(position);
    return pFolder && m_pQBX && pFolder->GetFilter(*m_pQBX, filter, pNode);
}

CQBXID CFolderMgr::GetNextStaticItemOfVisibleFolder(int position, const CQBXID& id) const
{
    const CFolder* pFolder = GetVisibleFolder(position);
    if (!pFolder || !m_pQBX)
        return CQBXID();
    CNode* pFrom = m_pQBX->GetNodeByID(id, true, true);
    if (!pFrom) {
        corestore::Assert("pFromNode != NULL", kSource, __LINE__);
        return CQBXID();
    }
    // The iterator is bound to the folder first, then set on the start node, then stepped once.
    CChainIterator it(pFolder);
    it = pFrom;
    ++it;
    CNode* pNext = *it;
    // A step that ends on nothing or back on the start node, as with a lone item, gives a null
    // identifier, so a caller that repeats the call gets no item twice in a row.
    return pNext && pNext != pFrom ? pNext->GetID() : CQBXID();
}

void CFolderMgr::VisibleFolderModifyed(int position)
{
    CFolder* pFolder = GetVisibleFolder(position);
    if (!pFolder)
        return;
    CQBEvent event(m_pQBX, CQBEvent::ET_FOLDER_CHANGED, Payload(pFolder->GetID()), false, true);
    // Each data file repeats the folder's name and identifier in its own record, so a changed
    // folder concerns the file of each static item.
    for (const CQBXID& id : *pFolder)
        SetDirtyClosestFile(id);
}

void CFolderMgr::CreateDuplicates(const CQBXID& newID, const CQBXID& sourceID)
{
    // Gathered before anything is added, because each addition sends an event, and the map must
    // not change under an open walk.
    std::vector<CFolder*> holding;
    for (const auto& entry : m_mapFolders)
        if (entry.second->Have(sourceID))
            holding.push_back(entry.second.get());
    for (CFolder* pFolder : holding)
        AddSingleStaticItemToFolder(pFolder, newID, true);
}

int CFolderMgr::GetIndexOfSpecialFolderForHiddenFolders() const
{
    for (int i = 0; i < GetVisibleFolderCount(); ++i)
        if (const CFolder* pFolder = GetFolder(m_aVisible[static_cast<std::size_t>(i)]);
            pFolder && pFolder->GetSpecialFolderType() == CFolder::SFT_HIDDEN_FOLDERS)
            return i;
    return -1;
}

bool CFolderMgr::SetSpecialFolderForHiddenFolders()
{
    // The difference of the two sizes is the number of hidden folders: 5 in the map and 4 visible
    // means one is hidden. The special folder counts in both and does not disturb this.
    const bool bHidden = m_mapFolders.size() > m_aVisible.size();
    const int special = GetIndexOfSpecialFolderForHiddenFolders();
    if (special >= 0 && !bHidden) {
        DeleteFolder(m_aVisible[static_cast<std::size_t>(special)]);
        return true;
    }
    if (special < 0 && bHidden) {
        AddVisibleFolder(new CFolder(CFolder::SFT_HIDDEN_FOLDERS));
        return true;
    }
    return false;
}

bool CFolderMgr::HaveProperty(const CQBXID& item) const
{
    for (const auto& entry : m_mapFolders)
        if (entry.second->Have(item))
            return true;
    return false;
}

bool CFolderMgr::HoldsNoProperty() const
{
    for (const auto& entry : m_mapFolders)
        if (entry.second->GetCount() != 0)
            return false;
    return true;
}

// The file is marked even when no folder held the item, since the results of the removals are not
// looked at.
void CFolderMgr::RemoveProperty(const CQBXID& item)
{
    for (auto& entry : m_mapFolders)
        entry.second->Remove(item);
    SetDirtyClosestFile(item);
}

void CFolderMgr::Copy(const CFolderMgr& other)
{
    m_mapFolders.clear();
    CElementPropertyManager::Copy(other);
    // Each folder is cloned, so the two managers share no folder object and either may change its
    // own.
    for (const auto& [id, pFolder] : other.m_mapFolders)
        m_mapFolders[id] = std::make_unique<CFolder>(*pFolder);
    m_aVisible = other.m_aVisible;
}

void CFolderMgr::ClearFolders()
{
    // Both containers are emptied together, or the visible list would name folders that no longer
    // exist.
    m_mapFolders.clear();
    m_aVisible.clear();
    ClearAll();
}

void CFolderMgr::OnEventEnd(const CQBEvent* pEvent)
{
    // The base sees the event first, even a null one, which only the code below turns away.
    CElementPropertyManager::OnEventEnd(pEvent);
    if (!pEvent)
        return;
    if (pEvent->GetType() == CQBEvent::ET_FILE_CLOSING) {
        const CQBEvNode* pObj = NodePayload(pEvent);
        if (!pObj)
            return;
        _brtrace_("\nFM::FC");
        const CQBXID file = pObj->GetID();
        // DeleteFolder changes the map, so the folders to drop are noted first and deleted after
        // the walk.
        std::vector<CQBXID> gone;
        for (auto& [id, pFolder] : m_mapFolders) {
            // A folder made from several data files stays until the last of them closes: each
            // closing takes one file from its set, and only an empty set lets it go.
            pFolder->GetDataFiles().erase(file);
            if (pFolder->IsHidden() && pFolder->GetDataFiles().empty() && pFolder->IsEmpty())
                gone.push_back(id);
        }
        _brtrace_("Q");
        for (const CQBXID& id : gone)
            DeleteFolder(id);
        _brtrace_("W\n");
    }
}

// Only visible folders are written, so hidden ones exist in the settings only through the data
// files that name them. One method serves both directions, so that the keys cannot drift apart.
void CFolderMgr::ReadWriteINI(CIniFile& ini)
{
    const bool bStoring = ini.IsStoring();
    if (!bStoring) {
        m_mapFolders.clear();
        m_aVisible.clear();
    }
    ini.SetSection("Folders");
    int count = GetVisibleFolderCount();
    ini.Serialize("NumberOfFolders", count, 0);
    // Bounds a damaged count before the loop relies on it: -3 becomes 0 and 100000 becomes 4096.
    // When storing, the count is the real one and stays.
    if (!bStoring)
        count = std::clamp(count, 0, kMaxFolders);
    for (int i = 0; i < count; ++i) {
        const std::string section = "Folder" + std::to_string(i);
        if (bStoring) {
            CFolder* pFolder = GetVisibleFolder(i);
            if (!pFolder)
                continue;
            ini.SetSection(section);
            CQBXID id = pFolder->GetID();
            id.ReadWriteINI(ini, "FolderID");
            pFolder->ReadWriteINI(ini, section);
            continue;
        }
        // A gap in the numbering is skipped, and the later sections are still read.
        if (!ini.HasSection(section))
            continue;
        ini.SetSection(section);
        CQBXID id;
        id.ReadWriteINI(ini, "FolderID");
        // A null or repeated identifier gets a fresh one, since the map can hold only one folder
        // under each.
        if (id.IsNull() || GetFolder(id))
            id.Create();
        auto pFolder = std::make_unique<CFolder>(id);
        pFolder->ReadWriteINI(ini, section);
        // A second folder of the same name is dropped and freed by its unique_ptr. LoadRecords
        // looks folders up by name first, so names need to stay distinct.
        if (FindFolderByName(pFolder->GetName()))
            continue;
        AddVisibleFolder(pFolder.release());
    }
}

bool CFolderMgr::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    // Collected before the stream is begun, because StartRecords has to be told whether there are
    // any records. The map's order makes equal contents give equal records.
    std::vector<std::pair<const CFolder*, std::vector<CQBXID>>> records;
    for (const auto& [id, pFolder] : m_mapFolders) {
        std::vector<CQBXID> items;
        // Only items that belong to the file being saved are taken; the folder's other items are
        // left to their own files.
        for (const CQBXID& item : *pFolder)
            if (CanSaveProperty(item, pRoot, pFile, &p))
                items.push_back(Remapped(item, &p, true));
        if (!items.empty())
            records.emplace_back(pFolder.get(), std::move(items));
    }
    CQBXStreamHelper sh;
    if (!StartRecords(p, n, !records.empty(), sh))
        return false;
    for (const auto& [pFolder, items] : records) {
        sh << static_cast<std::int32_t>(items.size());
        sh.Write(pFolder->GetName());
        sh << pFolder->GetID();
        for (const CQBXID& item : items)
            sh << item;
    }
    // Written records have at least one item, so a count of 0 is free to mark the end.
    sh << std::int32_t(0);
    // Reached only after the terminator is written; the earlier return leaves the file's dirty
    // mark alone.
    if (p.IsFile())
        SetFileDirty(file, false);
    return true;
}

// Adds the records to the folders already present, matching by name first and then by identifier.
// If the settings hold "Work" under another identifier than the data file does, the items join the
// existing "Work".
void CFolderMgr::LoadRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh, int fileVersion, bool bOpenFile,
                             const CQBXID& file)
{
    LoadStreamVersion(sh, fileVersion < 1 ? 1 : fileVersion);
    for (;;) {
        std::int32_t count = 0;
        sh >> count;
        if (count == 0)
            break;
        // Each item takes 16 bytes, so a count of 10 needs at least 160 left. The product is made
        // in 64 bits, since 200,000,000 * 16 would overflow an int32.
        corestore::RaiseUnless(count > 0 && static_cast<std::uint64_t>(count) * 16 <= sh.GetRemaining(), "0 < nCount",
                               "A folder's count of items does not match its stream", kSource);
        std::string name;
        sh.Read(name);
        CQBXID id;
        sh >> id;
        CFolder* pFolder = FindFolderByName(name);
        if (!pFolder)
            pFolder = GetFolder(id);
        // Only opening a file may create folders; otherwise the record's items are read and
        // dropped.
        if (!pFolder && bOpenFile) {
            CQBXID made = id;
            if (made.IsNull() || GetFolder(made))
                made.Create();
            auto pNew = std::make_unique<CFolder>(made);
            pNew->SetName(name);
            pFolder = pNew.get();
            // release hands the folder to the manager, and pFolder stays usable because the map
            // holds it by pointer.
            AddHiddenFolder(pNew.release());
        }
        // The items are read even without a folder to put them in, or the next record would start
        // at the wrong place.
        for (std::int32_t i = 0; i < count; ++i) {
            CQBXID item;
            sh >> item;
            if (pFolder)
                AddSingleStaticItemToFolder(pFolder, Remapped(item, pSaveLoad, false), i + 1 == count);
        }
        // Notes which data file keeps the hidden folder alive; OnEventEnd takes the note back when
        // that file closes.
        if (pFolder && pFolder->IsHidden() && bOpenFile && !file.IsNull())
            pFolder->GetDataFiles().insert(file);
    }
    if (bOpenFile && !file.IsNull())
        SetFileDirty(file, false);
}

void CFolderMgr::Load(CSaveLoad& p, unsigned n)
{
    corestore::RaiseUnless(p.GetQBX() != nullptr, "NULL != pQBX", kSource);
    const CQBXID file = p.GetNode() ? p.GetNode()->GetID() : CQBXID();
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) {
        LoadRecords(&p, sh, p.GetStreamVersion(), p.IsFile(), file);
    });
    // Reading is no change by the user, so the mark is cleared here as well, in case LoadRecords
    // did not get as far as its own reset.
    if (p.IsFile())
        SetFileDirty(file, false);
}
