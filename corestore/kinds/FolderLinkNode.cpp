#include "corestore/kinds/FolderLinkNode.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FolderWatch.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/search/SearchFilter.h"
#include "corestore/search/SearchKey.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "wintools/TextHelpers.h"

#include <cstring>
#include <unordered_map>

namespace {

constexpr char kSource[] = "FolderLinkNode";

struct FolderEntry {
    std::string name;
    bool bFolder;
};

// The path of an entry of the folder.
std::string EntryPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsLinkKind(NODETYPE type)
{
    return type == NT_FOLDER_LINK || type == NT_FILE_MANAGER || type == NT_FILE_LINK;
}

// A path with its ASCII letters lowered: paths that differ only so are one.
std::string LowerPath(std::string path)
{
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
}

// Whether an entry is a folder: a link counts as what it points at, a link
// that leads nowhere (or into a loop) as a file.
bool IsFolderEntry(const std::string& path)
{
    fsutil::FileStatus status;
    return fsutil::GetFileSystem().GetStatus(path, true, &status) == 0 && status.type == fsutil::FileType::Folder;
}

// Every entry but "." and "..", hidden ones too, in the order the disk gives
// them; false when the folder cannot be read.
bool ReadFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    if (fsutil::GetFileSystem().ListFolder(folder, &names) != 0)
        return false;
    for (std::string& name : names) {
        const bool bFolder = IsFolderEntry(EntryPath(folder, name));
        entries.push_back({std::move(name), bFolder});
    }
    return true;
}

// Whether the folder has any entry; a folder that cannot be read has none.
bool HasEntries(const std::string& folder)
{
    std::vector<std::string> names;
    return fsutil::GetFileSystem().ListFolder(folder, &names) == 0 && !names.empty();
}

}  // namespace

// --- Folder links ----------------------------------------------------------------------

CFolderLinkNode::CFolderLinkNode(const CFolderLinkNode& other) : CElement(other), m_csPath(other.m_csPath) {}

bool CFolderLinkNode::IsChildCompatible(NODETYPE type) const
{
    return type == NT_FOLDER_LINK || type == NT_FILE_LINK;
}

void CFolderLinkNode::SetFilePath(const std::string& path)
{
    if (path == m_csPath)
        return;
    SetStoredPath(path);
    if (!IsLoading())
        SetDirty(true, true, true);
}

void CFolderLinkNode::SetStoredPath(const std::string& path)
{
    m_csPath = path;
    SetState(kValidated | kListed, false);
}

bool CFolderLinkNode::IsFolderExist() const
{
    fsutil::FileStatus status;
    return !m_csPath.empty() && fsutil::GetFileSystem().GetStatus(m_csPath, true, &status) == 0 &&
           status.type == fsutil::FileType::Folder;
}

bool CFolderLinkNode::IsLinkBroken()
{
    Validate();
    return IsState(kBroken);
}

bool CFolderLinkNode::IsFolderEmpty()
{
    Validate();
    return IsState(kEmpty);
}

void CFolderLinkNode::SetState(unsigned long flags, bool on)
{
    m_dwState = on ? (m_dwState | flags) : (m_dwState & ~flags);
}

void CFolderLinkNode::EnableUpdate()
{
    if (IsUpdateEnabled()) {
        corestore::Assert("!IsUpdateEnabled()", kSource, __LINE__);
        return;
    }
    --m_nUpdateCounter;
}

void CFolderLinkNode::Validate()
{
    if (IsState(kValidated))
        return;
    SetState(kEmpty, true);
    SetState(kBroken, !IsFolderExist());
    if (!IsState(kBroken)) {
        if (!IsState(kListed))
            SetState(kEmpty, !HasEntries(m_csPath));
        else
            SetState(kEmpty, GetChildrenCount() == 0);
    }
    SetState(kValidated, true);
}

CElement* CFolderLinkNode::IsCached(const std::string& path) const
{
    const CNodeCollection& children = GetChildren(0);
    const std::string wanted = LowerPath(path);
    for (long i = 0; i < children.GetCount(); ++i) {
        CNode* pNode = children.GetNode(i);
        corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
        if (!IsLinkKind(pNode->GetNodeType()))
            continue;
        auto* pElement = static_cast<CElement*>(pNode);
        if (LowerPath(pElement->GetFilePath()) == wanted)
            return pElement;
    }
    return nullptr;
}

CFolderLinkNode* CFolderLinkNode::SearchFolderByName(const std::string& name) const
{
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pFolder = dynamic_cast<CFolderLinkNode*>(children.GetNode(i));
        if (pFolder && pFolder->GetCaption() == name)
            return pFolder;
    }
    return nullptr;
}

CFileManagerNode* CFolderLinkNode::GetFileManager()
{
    for (CNode* p = this; p; p = p->GetParent()) {
        if (auto* pManager = dynamic_cast<CFileManagerNode*>(p))
            return pManager;
    }
    return nullptr;
}

bool CFolderLinkNode::IsExpanded(const CFolderLinkNode& child, CQBXContext* pContext, const CQBFilter* pFilter)
{
    // Neither search folders nor selector contexts keep an expanded state
    // yet; a folder the user opened is the one that was listed.
    (void)pContext;
    (void)pFilter;
    return child.IsState(kListed);
}

void CFolderLinkNode::DeleteChild(CNode* pChild)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX && pQBX->GetDeletionMgr(), "NULL != pDeletionMgr", kSource);
    CNodeVector nodes;
    nodes.push_back(pChild);
    pQBX->GetDeletionMgr()->DeleteNodes(&nodes, false, true, static_cast<Undo::UndoAction>(0));
}

void CFolderLinkNode::DeleteAllChildren()
{
    if (GetChildrenCount() > 0)
        ClearChildren();
}

bool CFolderLinkNode::UpdateChanges(bool bRefresh, CQBXContext* pContext, const CQBFilter* pFilter, bool bList)
{
    if (!IsUpdateEnabled())
        return false;
    DisableUpdate();
    struct CEnable {
        CFolderLinkNode* p;
        ~CEnable() { p->EnableUpdate(); }
    } enable {this};
    if (bRefresh)
        SetState(kValidated | kListed, false);
    else
        bRefresh = !IsState(kListed);
    if (!bList) {
        Validate();
        if (IsState(kBroken)) {
            DeleteAllChildren();
            SetState(kListed, true);
        }
        return !IsState(kBroken);
    }
    if (!IsFolderExist()) {
        DeleteAllChildren();
        SetState(kBroken | kEmpty | kValidated | kListed, true);
        return false;
    }
    SetState(kBroken, false);
    SetState(kValidated, true);
    if (IsState(kListed)) {
        SetState(kEmpty, GetChildrenCount() == 0);
        return true;
    }
    return ListEntries(bRefresh, pContext, pFilter);
}

bool CFolderLinkNode::ListEntries(bool bRefresh, CQBXContext* pContext, const CQBFilter* pFilter)
{
    std::vector<FolderEntry> entries;
    if (!ReadFolder(m_csPath, entries)) {
        DeleteAllChildren();
        SetState(kBroken | kEmpty, true);
        return false;
    }
    // The children there are, last first: subfolders listed in their turn,
    // file links whose file went away removed.
    for (int i = GetChildrenCount() - 1; i >= 0; --i) {
        CNode* pChild = GetChildren(0).GetNode(i);
        if (auto* pFolder = dynamic_cast<CFolderLinkNode*>(pChild)) {
            if (!pFolder->UpdateChanges(bRefresh, pContext, pFilter, IsExpanded(*pFolder, pContext, pFilter)))
                DeleteChild(pFolder);
        } else if (auto* pFile = dynamic_cast<CFileLinkNode*>(pChild)) {
            if (!pFile->IsFileExist())
                DeleteChild(pFile);
        }
    }
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX != NULL", kSource);
    // The children by path, case ignored, as IsCached finds them (the first
    // of a path wins), so that a large folder is not searched per entry.
    std::unordered_map<std::string, CElement*> cached;
    for (int i = GetChildrenCount() - 1; i >= 0; --i) {
        CNode* pNode = GetChildren(0).GetNode(i);
        corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
        if (IsLinkKind(pNode->GetNodeType())) {
            auto* pElement = static_cast<CElement*>(pNode);
            cached[LowerPath(pElement->GetFilePath())] = pElement;
        }
    }
    for (const FolderEntry& entry : entries) {
        const std::string path = EntryPath(m_csPath, entry.name);
        const std::string key = LowerPath(path);
        if (auto it = cached.find(key); it != cached.end()) {
            const bool bFolderLink = dynamic_cast<CFolderLinkNode*>(it->second) != nullptr;
            if (bFolderLink == entry.bFolder)
                continue;
            DeleteChild(it->second);
            cached.erase(it);
        }
        CElement* pNew = nullptr;
        if (entry.bFolder) {
            auto* pFolder = dynamic_cast<CFolderLinkNode*>(pQBX->CreateNode(NT_FOLDER_LINK, true));
            corestore::RaiseUnless(pFolder != nullptr, "pFolder != NULL", kSource);
            pFolder->CElement::SetCaption(entry.name);
            pFolder->SetFilePath(path);
            pFolder->UpdateChanges(bRefresh, pContext, pFilter, false);
            pNew = pFolder;
        } else {
            auto* pFile = dynamic_cast<CFileLinkNode*>(pQBX->CreateNode(NT_FILE_LINK, true));
            corestore::RaiseUnless(pFile != nullptr, "pFile != NULL", kSource);
            pFile->CElement::SetCaption(entry.name);
            pFile->SetFilePath(path);
            pNew = pFile;
        }
        GetChildren(0).Add(pNew);
        cached.emplace(key, pNew);
    }
    SetState(kListed, true);
    SetState(kEmpty, GetChildrenCount() == 0);
    return true;
}

bool CFolderLinkNode::OnExpand(CQBXContext* pContext, const CQBFilter* pFilter)
{
    if (!IsExpandable())
        return false;
    return UpdateChanges(false, pContext, pFilter, true);
}

void CFolderLinkNode::SetCaption(const std::string& caption)
{
    std::string path = m_csPath;
    if (!Rename(caption, path))
        return;
    SetFilePath(path);
    CElement::SetCaption(caption);
}

bool CFolderLinkNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pLink = dynamic_cast<const CFolderLinkNode*>(pOther);
    return pLink && pLink->GetNodeType() == GetNodeType() && CElement::IsDataEqual(pOther, bDeep) &&
           m_csPath == pLink->m_csPath;
}

bool CFolderLinkNode::IsSimilarTo(const CNode* pOther, bool /*bDeep*/, bool bStrict) const
{
    const auto* pLink = dynamic_cast<const CFolderLinkNode*>(pOther);
    return CElement::IsSimilarTo(pOther, false, bStrict) && pLink && m_csPath == pLink->m_csPath;
}

unsigned CFolderLinkNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_csPath.size());
}

unsigned CFolderLinkNode::GetDiskSizeEstimateV() const
{
    return CElement::GetDiskSizeEstimateV() + GetStringDiskSizeEstimate(m_csPath);
}

void CFolderLinkNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << m_csPath;
}

void CFolderLinkNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::string path;
    sh >> path;
    // Through the virtual setter, so that a loaded file manager watches.
    SetFilePath(path);
}

bool CFolderLinkNode::FillSearchKeyBody(CSearchKey& key)
{
    return key.AddSearchText(m_csPath);
}

int CFolderLinkNode::AddToSearchFilter(CSearchFilter& scope, int parent)
{
    const bool bIn = scope.IsInSearchFilter(*this);
    const bool bInside = parent == -1 || scope.IsSearchInside(*this);
    if ((GetChildrenCount() == 0 || !bInside) && !bIn && parent != -1)
        return 0;
    if (bInside)
        UpdateChanges(true, nullptr, nullptr, true);
    return CElement::AddToSearchFilter(scope, parent);
}

bool CFolderLinkNode::Copy_CF_HDROP(HGLOBAL& hGlobal)
{
    Validate();
    if (IsState(kBroken))
        return false;
    return CFileLinkNode::MakeShellFileList(m_csPath, hGlobal);
}

void CFolderLinkNode::GetAvailableFORMATETCs(CFORMATETCVector& formats) const
{
    // Validating changes only the cached flags.
    auto* pSelf = const_cast<CFolderLinkNode*>(this);
    pSelf->Validate();
    if (!IsState(kBroken))
        formats.push_back(kinds::GlobalFormatEtc(CF_HDROP));
}

bool CFolderLinkNode::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    return kinds::OfferShellFileList(pSource, format, [this](HGLOBAL& h) { return Copy_CF_HDROP(h); }, kSource);
}

bool CFolderLinkNode::RenderData(const FORMATETC& format, STGMEDIUM& medium)
{
    return kinds::RenderShellFileList(
        format, medium, "CFolderLinkNode", [this](HGLOBAL& h) { return Copy_CF_HDROP(h); }, false, kSource);
}

// --- The watch list ----------------------------------------------------------------------

int CFileSystemNotificationController::Add(CFileManagerNode* pItem)
{
    if (!pItem || pItem->GetHandle() < 0 || GetCount() >= kMaxWatches)
        return -1;
    m_Items.push_back(pItem);
    m_Handles.push_back(pItem->GetHandle());
    return GetCount() - 1;
}

void CFileSystemNotificationController::Remove(CFileManagerNode* pItem)
{
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i] == pItem) {
            m_Items.erase(m_Items.begin() + static_cast<long>(i));
            m_Handles.erase(m_Handles.begin() + static_cast<long>(i));
            return;
        }
    }
}

void CFileSystemNotificationController::Process()
{
    if (m_Items.empty())
        return;
    kinds::IFolderWatcher& watcher = kinds::GetFolderWatcher();
    const int index = watcher.Poll(m_Handles);
    if (index < 0)
        return;
    if (index >= GetCount()) {
        corestore::Assert("dwRes >= WAIT_OBJECT_0 && dwRes < WAIT_OBJECT_0 + m_nobjCount", kSource, __LINE__);
        return;
    }
    watcher.Rearm(m_Handles[static_cast<std::size_t>(index)]);
    m_Items[static_cast<std::size_t>(index)]->Refresh();
}

// --- File managers -----------------------------------------------------------------------

CFileSystemNotificationController CFileManagerNode::s_fsnc;

CFileManagerNode::CFileManagerNode(const CFileManagerNode& other)
    : CFolderLinkNode(other), m_FolderSettings(other.m_FolderSettings)
{
    StartWatch();
}

CFileManagerNode::~CFileManagerNode()
{
    Unwatch();
    SetHeldInterface(nullptr);
}

void CFileManagerNode::SetHeldInterface(IUnknown* pHeld)
{
    // The same object again brings a reference of its own: one goes.
    IUnknown* pOld = m_pHeld;
    m_pHeld = pHeld;
    if (pOld)
        pOld->Release();
}

void CFileManagerNode::Unwatch()
{
    if (m_hNotification < 0)
        return;
    kinds::GetFolderWatcher().Close(m_hNotification);
    s_fsnc.Remove(this);
    m_hNotification = -1;
}

void CFileManagerNode::StartWatch()
{
    if (GetFilePath().empty())
        return;
    m_hNotification = kinds::GetFolderWatcher().Watch(GetFilePath());
    if (m_hNotification >= 0 && s_fsnc.Add(this) < 0) {
        // Past the most that are watched: listed only when expanded or searched.
        kinds::GetFolderWatcher().Close(m_hNotification);
        m_hNotification = -1;
    }
}

void CFileManagerNode::SetFilePath(const std::string& path)
{
    if (path == GetFilePath() && m_hNotification >= 0)
        return;
    Unwatch();
    CFolderLinkNode::SetFilePath(path);
    StartWatch();
}

void CFileManagerNode::SetFolderSettings(const FOLDERSETTINGS& settings)
{
    if (settings.ViewMode != m_FolderSettings.ViewMode || settings.fFlags != m_FolderSettings.fFlags)
        m_FolderSettings = settings;
}

void CFileManagerNode::Refresh()
{
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return;
    // No context keeps an expanded state or a search folder yet.
    const bool bExpanded = IsState(kListed);
    try {
        CQBEvent event(pQBX, CQBEvent::ET_FILE_MANAGER_REFRESHED, std::make_unique<CQBEvNode>(this), false, true);
        UpdateChanges(true, nullptr, nullptr, bExpanded);
    } catch (const CQBXException& e) {
        ::MessageBox(nullptr, e.GetErrorMessage().c_str(), "File Manager", MB_OK | MB_ICONERROR);
    }
}
