// CSaveLoad: saving a data file in place or completely, the dirty tests and
// the writing of items and streams.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/datafile/QBXEncryptedStorage.h"

#include "corestore/events/EventScope_p.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/Raise_p.h"
#include "corestore/document/TempListHold_p.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/fsutil/fsutil.h"
#include "platform/wintypes/unicode.h"

#include <cstring>
#include <functional>

namespace {

constexpr const char* kSource = "SaveLoad";
constexpr char16_t kTreeStream[] = u"TREE";
constexpr int SV_1101 = 1101;

bool GetSavingOption(const CQBX* pQBX, const char* pKey)
{
    return pQBX && pQBX->GetOptions() && pQBX->GetOptions()->GetFlag("SavingGroup", pKey);
}

// The kept-stream managers in the order they are written.
std::vector<CElementPropertyManager*> SaveOrder(CQBX& doc)
{
    return {&doc.GetTicklerManager(),   &doc.GetFolderMgr(),    &doc.GetBookmarkMgr(),
            &doc.GetLinkMgr(),          &doc.GetNumberManager(), &doc.GetDefaultTemplates(),
            &doc.GetTemplates(),        &doc.GetViewDataManager(), &doc.GetCalendarManager(),
            &doc.GetRubberStamps()};
}

bool IsDataFileKind(const CNode* pNode)
{
    return pNode->GetNodeType() == NT_FILE || pNode->GetNodeType() == NT_ROOT;
}

// The root and the items stored with it: a data file within keeps its own.
void ForEachItemOfFile(CElement* pRoot, const std::function<void(CElement*)>& fn)
{
    CElement::TraverseElements(pRoot, [&](CElement* pElement) {
        if (pElement != pRoot && IsDataFileKind(pElement))
            return false;
        fn(pElement);
        return true;
    });
}

}  // namespace

// --- What changed --------------------------------------------------------------------

bool CSaveLoad::IsDirty(const CNode& node) const
{
    auto* pElement = dynamic_cast<const CElement*>(&node);
    if (!pElement) {
        corestore::Assert("pElement", kSource, __LINE__);
        return false;
    }
    if (node.GetNodeType() == NT_FILE && &node != m_pNode) {
        auto* pFile = dynamic_cast<const CFileNode*>(&node);
        if (!pFile) {
            corestore::Assert("pFileNode", kSource, __LINE__);
            return false;
        }
        return pFile->IsDirtyInParentFile();
    }
    return pElement->IsDirty();
}

bool CSaveLoad::ShouldSave(const CNode& node) const
{
    if (IsDirty(node))
        return true;
    auto* pElement = dynamic_cast<const CElement*>(&node);
    if (!pElement || !pElement->ShouldSaveChildren(this))
        return false;
    for (int i = 0; i < node.GetChildrenAllCount(); ++i) {
        const CNode* pChild = node.GetNodeAll(i);
        if (!pChild) {
            corestore::Assert("pChildNode", kSource, __LINE__);
            continue;
        }
        if (ShouldSave(*pChild))
            return true;
    }
    return false;
}

bool CSaveLoad::IsTreeDirty(const CElement* pRoot)
{
    // A data file within counts by its record here: what it holds goes with
    // its own file's save, and would keep this file dirty after every save.
    bool bDirty = false;
    CElement::TraverseElements(pRoot, [&bDirty, pRoot](const CElement* pElement) {
        const bool bNested = pElement != pRoot && IsDataFileKind(pElement);
        if ((bNested && pElement->GetNodeType() == NT_FILE) ? pElement->IsDirtyInParentFile() : pElement->IsDirty())
            bDirty = true;
        return !bDirty && !bNested;
    });
    return bDirty;
}

bool CSaveLoad::AreTreesDirty(const std::vector<CElement*>& roots)
{
    for (const CElement* pRoot : roots) {
        if (IsTreeDirty(pRoot))
            return true;
    }
    return false;
}

bool CSaveLoad::HaveDataToSave(const CNodeVector* pRoots)
{
    if (m_nStreamVersion < SV_1101)
        return true;
    if (m_bTreeChanged)
        return true;
    CNodeVector roots;
    if (pRoots)
        roots = *pRoots;
    else if (m_pNode)
        roots.push_back(m_pNode);
    CQBX* pQBX = GetQBX();
    for (CNode* pRoot : roots) {
        if (!pRoot)
            continue;
        if (ShouldSave(*pRoot))
            return true;
        if (!m_bFile)
            return true;
        if (pQBX) {
            for (CElementPropertyManager* pManager : SaveOrder(*pQBX)) {
                if (pManager != &pQBX->GetRubberStamps() && pManager->IsFileDirty(pRoot->GetID()))
                    return true;
            }
            if (pQBX->GetContextManager().ShouldSave(*this, pRoot))
                return true;
        }
    }
    return false;
}

// --- Choosing the way -------------------------------------------------------------------

HRESULT CSaveLoad::Save(bool bForceComplete, bool bCheckAccess, int nVersion, const char* pPath,
                        bool bCompleteRequest)
{
    CFileNode* pFile = GetFileNode();
    if (m_bInspectOnly || (pFile && pFile->IsFileReadOnly() && !pPath))
        return STG_E_ACCESSDENIED;
    if (m_bFile && pFile)
        FindLeftovers(pFile->GetFilePath(), true, GetQBX() ? GetQBX()->GetOptions() : nullptr);
    const int V = m_nStreamVersion;
    int W = nVersion;
    if (W < 0)
        W = (m_bFile && pFile && pFile->IsSaveInPreviousVersion()) ? 1024 : m_nSavingVersion;
    const bool bComplete = bForceComplete || bCompleteRequest || m_bForceCompleteSave || W < V || pPath ||
                           (V > 0 && V != W && V < SV_MaxSupported && W >= SV_MaxSupported);
    if (!bComplete && !ReopenedStorage()) {
        // A save in place needs the file: one whose storage cannot be had
        // again is not saved, and says so.
        if (!HaveDataToSave(nullptr) && !m_bCommitPending)
            return S_OK;
        if (!bCheckAccess) {
            std::string text = "The data file " + GetFilePath() + " cannot be reached";
            corestore::Raise("GetStorage()!=NULL", text.c_str(), kSource, __LINE__);
        }
    }
    // Another program's file in the place of the one read is neither
    // written over nor written into (its bytes are not this file's): the
    // changes go beside it, from the file still held.
    if (m_bFile && pFile && !pPath && m_Storage.IsValid() && IsOpenFileReplaced()) {
        if (!bComplete && !HaveDataToSave(nullptr) && !m_bCommitPending)
            return S_OK;
        return KeepBesideReplaced(false);
    }
    if (m_nSavedFromMenu && GetSavingOption(GetQBX(), "SavingCreateBak"))
        CreareBackup();
    if (!bComplete && !HaveDataToSave(nullptr) && !m_bCommitPending) {
        _brtrace_("Nothing to save\n");
        return S_OK;
    }
    if (m_bFile)
        CheckFileLocation(pPath);
    if (bCheckAccess) {
        if (!CanCommit())
            return E_FAIL;
        m_bCommitPending = false;
    }
    _brtrace_("File saving started\n");
    corestore::CTempListHold hold;
    m_nSavingVersion = W;
    corestore::CEventScope saving;
    if (m_bFile && GetQBX() && m_pNode)
        saving.Open(GetQBX(), bCompleteRequest ? CQBEvent::ET_FILE_SAVING_COMPLETE : CQBEvent::ET_FILE_SAVING,
                    std::make_unique<CQBEvTree>(m_pNode->GetID(),
                                                static_cast<std::uint32_t>(m_pNode->CalcTreeSize(false))));
    if (bComplete) {
        std::string target = pPath ? pPath : GetFilePath();
        if (target.empty()) {
            corestore::Assert("len > 0", kSource, __LINE__);
            return E_FAIL;
        }
        // A complete save writes the tree's items only: the names of the
        // items gone must not be written with them.
        ForgetDeletedStreams();
        HRESULT hr = SaveComplete(target.c_str(), nVersion);
        if (SUCCEEDED(hr))
            m_bForceCompleteSave = false;
        return hr;
    }
    m_nStreamVersion = m_nSavingVersion;
    m_bCompleteSaving = false;
    try {
        DestroyDeletedStreams();
        if (m_nSavingVersion <= SV_1102)
            SaveNodesV10(false, false, nullptr, false);
        else
            SaveNodesV11(false, false, nullptr, false);
    } catch (...) {
        RevertFailedSave();
        throw;
    }
    m_bConsolidateOnClose = true;
    CommitChanges();
    return S_OK;
}

void CSaveLoad::RevertFailedSave()
{
    // What the save wrote so far (a new tree over items not yet written)
    // must never be committed, by a later commit or on closing. Items it
    // marked saved are in no committed stream, so the next save writes
    // them all.
    m_AttachmentStorage.Release();
    if (m_Storage.IsValid())
        m_Storage.Get()->Revert();
    m_bStorageDirty = false;
    m_bForceCompleteSave = true;
}

namespace {

// Puts what a storage holds in place of what another held, in the other's
// transaction: the other file keeps its inode, and with it its other names,
// its owner and its attributes.
HRESULT ReplaceStorageContents(IStorage* pFrom, IStorage* pTo)
{
    // An encrypted file's streams go over as they are stored, enciphered;
    // the wrapper of the target then reads its table of lengths anew.
    CQBXEncryptedStorageWrapper* pWrapper = CQBXEncryptedStorageWrapper::AsRoot(pTo);
    pFrom = CQBXEncryptedStorageWrapper::Unwrap(pFrom);
    pTo = CQBXEncryptedStorageWrapper::Unwrap(pTo);
    if (pWrapper)
        pWrapper->GetData()->ForgetLengths();
    std::vector<std::u16string> names;
    for (CStorageElementItr it(pTo); it.IsValid(); it.Next())
        names.push_back(Utf8ToUtf16(it.GetName()));
    for (const std::u16string& name : names) {
        if (HRESULT hr = pTo->DestroyElement(name.c_str()); FAILED(hr))
            return hr;
    }
    if (HRESULT hr = pFrom->CopyTo(0, nullptr, nullptr, pTo); FAILED(hr))
        return hr;
    return pTo->Commit(STGC_DEFAULT);
}

}  // namespace

HRESULT CSaveLoad::SaveComplete(const char* pPath, long nVersion)
{
    corestore::CEventScope complete;
    if (GetQBX())
        complete.Open(GetQBX(), CQBEvent::ET_FILE_SAVED_COMPLETE, nullptr);
    if (!m_bFile) {
        corestore::Assert("m_bFile", kSource, __LINE__);
        return S_OK;
    }
    CFileNode* pFile = GetFileNode();
    if (!pFile) {
        corestore::Assert("pFile!=nullptr", kSource, __LINE__);
        return E_FAIL;
    }
    const std::string target = pPath;
    const std::string oldPath = pFile->GetFilePath();
    const std::string oldReopenPath = m_csReopenPath.empty() ? oldPath : m_csReopenPath;
    const bool bHadFile = IsStorageOpen() || !m_csReopenPath.empty();
    // The file renamed over is the one read: another program's file put in
    // its place would be lost, and its bodies read as this file's.
    const bool bOverRead = bHadFile && (target == oldPath || target == oldReopenPath);
    if (bOverRead && IsRememberedFileReplaced(target)) {
        TellFileReplaced(target);
        m_bForceCompleteSave = true;
        return E_FAIL;
    }
    // Every content is read, and the old file stays open until the new one
    // is in its place: no other writer changes it meanwhile.
    CComPtr<IStorage> pOld(bHadFile ? ReopenedStorage() : nullptr);
    if (auto* pElement = dynamic_cast<CElement*>(m_pNode))
        pElement->MakeSureLoadedDeep(false, 0);
    // A file read under new identifiers is written anew under them, and
    // opens the next time as a file of its own.
    ForgetRemappedIDs();
    if (nVersion >= 0)
        m_nSavingVersion = static_cast<int>(nVersion);
    m_StreamNames.ReorderNames();

    // Whatever fails from here on leaves the item's path, and the way back
    // to its file, as they were; the next save is complete again. The
    // changed items it wrote went nowhere: they are changed again.
    std::vector<CElement*> changed;
    auto restore = [&]() {
        SetStorage(pOld.get());
        m_bCompleteSaving = false;
        m_bForceCompleteSave = true;
        for (CElement* pElement : changed)
            pElement->SetDirty(true, false, false);
        if (pFile->GetFilePath() != oldPath)
            pFile->SetFilePath(oldPath);
        m_csReopenPath = bHadFile ? oldReopenPath : std::string();
    };

    pFile->SetFilePath(target);
    // The new file is made beside the target and renamed over it only when
    // it is whole: until then the old file stays as it was.
    fsutil::SaveOptions saving;
    saving.newFileMode = 0666;
    saving.pFixedSuffix = ".temp";
    // A confidential copy's name is ours, not the user's link to follow.
    saving.bOwnName = m_nConfidentialMode == 1;
    // The file read is replaced only while the path still names it; a free
    // name beside is taken only while it is free.
    saving.bSameTarget = bOverRead;
    saving.bKeepExisting = m_bSavingBeside;
    fsutil::CSaveFile file(target, saving);
    std::unique_ptr<fsutil::IFile> pReplaced;
    auto fail = [&](const char* pStep) {
        _brtrace_("\nCannot save %s (%s): %s\n", target.c_str(), pStep, std::strerror(file.GetError()));
        restore();
        return HRESULT_FROM_ERRNO(file.GetError());
    };
    if (!file.Open())
        return fail("the new file cannot be made");
    const std::string temp = file.GetNewPath();
    CComPtr<IStorage> pNew;
    HRESULT hr = CreateFileStorage(temp, pNew);
    if (FAILED(hr)) {
        _brtrace_("\nStgCreateDocfile failed, hr=%x; path=%s; ", static_cast<unsigned>(hr), temp.c_str());
        restore();
        return hr;
    }
    SetStorage(pNew.get());
    if (pFile->IsEncrypted() && pOld && CQBXEncryptedStorage::IsStorageEncrypted(pOld)) {
        // No plain copy of an encrypted file's content is written: without
        // its password the save is refused.
        CQBXEncryptedStorage cipher;
        if (pFile->GetPassword().empty() || !cipher.CopyMarker(pOld, pNew, pFile->GetPassword()) ||
            !InstallCipher(pFile->GetPassword())) {
            _brtrace_("\nAn encrypted file is not saved without its password: %s\n", target.c_str());
            SetStorage(nullptr);
            pNew.Release();
            file.Discard();
            restore();
            return E_ACCESSDENIED;
        }
    }
    m_csReopenPath.clear();
    m_nStreamVersion = m_nSavingVersion;
    m_bCompleteSaving = true;
    if (auto* pRoot = dynamic_cast<CElement*>(m_pNode)) {
        ForEachItemOfFile(pRoot, [&changed](CElement* pElement) {
            if (pElement->IsDirty())
                changed.push_back(pElement);
        });
    }
    bool bWritten = false;
    try {
        if (m_nSavingVersion <= SV_1102)
            bWritten = SaveNodesV10(true, true, nullptr, false);
        else
            bWritten = SaveNodesV11(true, true, nullptr, false);
        m_bConsolidateOnClose = false;
        CommitChanges();
    } catch (...) {
        // The new file goes with the object; the old one stays.
        restore();
        throw;
    }
    SetStorage(nullptr);
    m_bCompleteSaving = false;
    if (!bWritten) {
        corestore::Assert("bOk", kSource, __LINE__);
        restore();
        return E_FAIL;
    }
    if (bOverRead && IsRememberedFileReplaced(target)) {
        // Put there while the new file was written.
        file.Discard();
        restore();
        return KeepBesideReplaced(false);
    }
    if (file.MustWriteInPlace()) {
        // The target has other names or an owner this user cannot give a
        // new file: it takes the new contents in its own transaction.
        CComPtr<IStorage> pWritten;
        hr = WriteInPlace(file.GetTargetPath(), pNew.get(), pOld, oldReopenPath, pWritten);
        if (FAILED(hr)) {
            _brtrace_("\nCannot save %s in place: %x\n", target.c_str(), static_cast<unsigned>(hr));
            restore();
            return hr;
        }
        pNew.Release();
        file.Discard();
        if (pOld && pWritten == pOld) {
            // The file's own storage took the contents: it stays the root.
            SetStorage(pOld.get());
            m_csReopenPath = target;
            return S_OK;
        }
        if (m_nConfidentialMode != 1)
            RememberIdentity(file.GetTargetPath());
    } else {
        pNew.Release();
        // The replaced file's bytes are wiped through a handle held across
        // the rename: once renamed over, it has no name left to open.
        fsutil::IFileSystem& fs = fsutil::GetFileSystem();
        if (GetSecureDataDeletion())
            fs.Open(file.GetTargetPath(), fsutil::OpenMode::ReadWrite, &pReplaced);
        std::uint64_t newDevice = 0, newInode = 0, device = 0, inode = 0;
        const bool bNewIdentity = fs.GetIdentity(temp, &newDevice, &newInode) == 0;
        const bool bCommitted = file.Commit();
        // The renamed file is this document's own from now on, also when a
        // step after the rename failed and the file read stays remembered.
        if ((bCommitted || bOverRead) && m_nConfidentialMode != 1 && bNewIdentity &&
            fs.GetIdentity(target, &device, &inode) == 0 && device == newDevice && inode == newInode) {
            m_bReopenIdentity = true;
            m_nReopenDevice = newDevice;
            m_nReopenInode = newInode;
        }
        if (!bCommitted) {
            pReplaced.reset();
            if (file.GetError() == ESTALE && bOverRead) {
                // Put there between the last look and the rename.
                restore();
                return KeepBesideReplaced(false);
            }
            return fail("the new file cannot replace the old one");
        }
    }
    if (m_nConfidentialMode == 1) {
        // A copy: the document goes on with the file it holds, which no
        // other writer may change before it is written back.
        SetStorage(pOld.get());
        pFile->SetFilePath(oldPath);
        m_csReopenPath = bHadFile ? oldReopenPath : std::string();
    } else if (!Open(false, pFile->GetPassword().c_str(), false, false)) {
        // The new file is opened before the old one is let go, so that no
        // other writer comes between; when it cannot be, it is in place and
        // the storage comes back on its next use.
        m_csReopenPath = target;
        pFile->SetOpen(true);
    }
    pOld.Release();
    if (pReplaced && !fsutil::OverwriteWithZeros(*pReplaced))
        _brtrace_("\nThe replaced file of %s could not be overwritten\n", target.c_str());
    return S_OK;
}

HRESULT CSaveLoad::CreateFileStorage(const std::string& path, CComPtr<IStorage>& pStorage)
{
    std::u16string wide = Utf8ToUtf16(path);
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    IStorage* pRaw = nullptr;
    HRESULT hr = StgCreateStorageEx(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                    STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                    reinterpret_cast<void**>(&pRaw));
    pStorage.Attach(pRaw);
    return hr;
}

std::vector<std::string> CSaveLoad::FindLeftovers(const std::string& path, bool bRemove, const CQBXOptions* pOptions)
{
    std::vector<std::string> found;
    auto look = [&](const std::string& target, const std::vector<std::string>& suffixes) {
        for (const std::string& leftover : fsutil::FindDeadTemporaries(target, suffixes, bRemove))
            found.push_back(leftover);
    };
    std::string resolved;
    if (fsutil::GetFileSystem().ResolvePath(path, &resolved) != 0)
        resolved = path;
    look(path, {".temp"});
    if (resolved != path)
        look(resolved, {".temp"});
    // The copies made of the file: a killed copying leaves its temporary
    // beside the copy.
    look(GetBackupPath(resolved), {});
    look(GetCorruptedPath(resolved), {});
    if (pOptions) {
        const CBackupSettings settings = CBackupSettings::Read(pOptions);
        if (!settings.m_Folder.empty()) {
            for (long n = 0; n < std::min(std::max(settings.m_nCount, settings.m_nHanoiSets), 1000L); ++n)
                look(CSecBackupManager::GetBackupName(settings.m_Folder, path, int(n)), {});
        }
    }
    for (const std::string& leftover : found)
        _brtrace_("%s %s, left by a save that was killed\n", bRemove ? "Removed" : "Found", leftover.c_str());
    return found;
}

std::string CSaveLoad::GetFreeNameBeside(const std::string& path)
{
    // The longest name most file systems take, in bytes.
    constexpr std::size_t kMaxName = 255;
    const std::string folder = fsutil::FolderOf(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    const bool bExtension = dot != std::string::npos && dot > 0;
    const std::string extension = bExtension ? name.substr(dot) : std::string();
    const std::string stem = bExtension ? name.substr(0, dot) : name;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    for (int n = 2; n < 1000; ++n) {
        const std::string number = " (" + std::to_string(n) + ")";
        std::string shortened = stem;
        while (!shortened.empty() && shortened.size() + number.size() + extension.size() > kMaxName)
            shortened.pop_back();
        // A character cut in two is cut off whole.
        while (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0xC0) == 0x80)
            shortened.pop_back();
        if (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0xC0) == 0xC0)
            shortened.pop_back();
        const std::string candidate = (folder == "/" ? "/" : folder + "/") + shortened + number + extension;
        fsutil::FileStatus status;
        if (fs.GetStatus(candidate, false, &status) == ENOENT)
            return candidate;
    }
    return {};
}

HRESULT CSaveLoad::KeepBesideReplaced(bool bCommitted)
{
    const std::string path = GetFilePath();
    const std::string beside = GetFreeNameBeside(path);
    bool bKept = false;
    if (!beside.empty() && m_Storage.IsValid()) {
        if (bCommitted) {
            bKept = SUCCEEDED(CopyStorageTo(beside));
        } else {
            m_bSavingBeside = true;
            try {
                bKept = SUCCEEDED(SaveComplete(beside.c_str(), -1));
            } catch (const CQBXException& e) {
                _brtrace_("Cannot save %s beside it: %s\n", path.c_str(), e.GetErrorMessage().c_str());
            }
            m_bSavingBeside = false;
        }
    }
    TellFileReplaced(path, bKept ? beside : std::string());
    return E_FAIL;
}

HRESULT CSaveLoad::CopyStorageTo(const std::string& target)
{
    fsutil::SaveOptions options;
    options.newFileMode = 0666;
    options.bKeepExisting = true;
    fsutil::CSaveFile file(target, options);
    if (!file.Open())
        return HRESULT_FROM_ERRNO(file.GetError());
    CComPtr<IStorage> pCopy;
    HRESULT hr = CreateFileStorage(file.GetNewPath(), pCopy);
    if (SUCCEEDED(hr)) {
        // An encrypted file's streams go over as they are stored, enciphered.
        hr = CQBXEncryptedStorageWrapper::Unwrap(m_Storage.Get())->CopyTo(0, nullptr, nullptr, pCopy);
        if (SUCCEEDED(hr))
            hr = pCopy->Commit(STGC_DEFAULT);
    }
    pCopy.Release();
    if (FAILED(hr)) {
        file.Discard();
        return hr;
    }
    return file.Commit() ? S_OK : HRESULT_FROM_ERRNO(file.GetError());
}

HRESULT CSaveLoad::WriteInPlace(const std::string& target, IStorage* pNew, CComPtr<IStorage>& pOld,
                                const std::string& oldPath, CComPtr<IStorage>& pTarget)
{
    // The old file's own storage when it is the target and takes changes in
    // a transaction (it holds the file already); else the target opened so.
    std::uint64_t device = 0, inode = 0, oldDevice = 0, oldInode = 0;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    const bool bSame = pOld && fs.GetIdentity(target, &device, &inode) == 0 &&
                       fs.GetIdentity(oldPath, &oldDevice, &oldInode) == 0 && device == oldDevice &&
                       inode == oldInode;
    if (bSame) {
        STATSTG st;
        if (SUCCEEDED(pOld->Stat(&st, STATFLAG_NONAME)) && (st.grfMode & STGM_TRANSACTED) &&
            (st.grfMode & 3) != STGM_READ)
            pTarget = pOld;
        else
            pOld.Release();
    }
    if (!pTarget) {
        if (HRESULT hr = OpenRoot(target, STGM_TRANSACTED | STGM_SHARE_DENY_WRITE | STGM_READWRITE, pTarget);
            FAILED(hr))
            return hr;
    }
    return ReplaceStorageContents(pNew, pTarget.get());
}

// --- The writers -------------------------------------------------------------------------

CQBXID CSaveLoad::PrepareSavingFile()
{
    m_SavingRemap.clear();
    CQBXID id = m_pNode ? m_pNode->GetID() : CQBXID();
    CFileNode* pFile = GetFileNode();
    if (!m_bFile || !pFile)
        return id;
    CQBXID internal = pFile->GetInternalFileID();
    if (internal.IsNull()) {
        internal.Create();
        pFile->SetInternalFileID(internal);
    }
    m_SavingRemap[id] = internal;
    m_LoadingRemap.Set(internal, id);
    return internal;
}

bool CSaveLoad::WriteItem(CElement* pElement, const CQBXID& id, bool bAll)
{
    pElement->MakeSureLoaded();
    CQBXStreamHelper sh;
    if (!OpenNodeStream(id, true, sh, 0))
        corestore::Raise("bOpened", nullptr, kSource, __LINE__);
    pElement->Save(sh, bAll);
    // What an older, longer record left behind the new one goes.
    DWORD nEnd = sh.GetPos();
    if (nEnd < sh.GetSize()) {
        ULARGE_INTEGER size {};
        size.QuadPart = nEnd;
        sh.GetStream()->SetSize(size);
    }
    return true;
}

bool CSaveLoad::SaveElementRecursive(CElement* pRoot, bool bAll, const CQBXID& id, bool bTreeSaved)
{
    bool bWritten = false;
    CElement::TraverseElements(pRoot, [&](CElement* pElement) {
        const bool bOwn = pElement == m_pNode || !IsDataFileKind(pElement);
        if (pElement->HasContent()) {
            if (bAll || IsDirty(*pElement)) {
                CQBXID streamID = (pElement == m_pNode && !id.IsNull()) ? id : pElement->GetID();
                bWritten = WriteItem(pElement, streamID, bAll) || bWritten;
            }
        } else if (bTreeSaved && bOwn && pElement->IsDirty()) {
            // Whole in the tree just written: no item stream would ever
            // clear its mark.
            pElement->SetDirty(false, true, true);
        }
        return bOwn;
    });
    return bWritten;
}

bool CSaveLoad::SaveNode(const CQBXID& id, CNode* pNode, bool bAll, unsigned long parts, bool)
{
    auto* pElement = dynamic_cast<CElement*>(pNode);
    if (!pElement) {
        corestore::Assert("pElement", kSource, __LINE__);
        return false;
    }
    bool bWritten = false;
    if ((parts & 3) && (bAll || IsDirty(*pNode))) {
        corestore::CEventScope progress;
        if (GetQBX())
            progress.Open(GetQBX(), m_eSaveEventType, std::make_unique<CQBEvNode>(pNode));
        const bool bTreeFamily = m_nStreamVersion >= SV_1103;
        if (bTreeFamily) {
            // The common data of the tree family live in "TREE": it is due
            // at the next save, whatever the node stream holds.
            m_bTreeChanged = true;
            if (pElement->HasContent())
                WriteItem(pElement, id, bAll);
            else
                pElement->SetDirty(false, true, true);
        } else {
            WriteItem(pElement, id, bAll);
        }
        bWritten = true;
    }
    if ((parts & 4) && pElement->ShouldSaveChildren(this)) {
        // Every collection: a form's fields are saved with it.
        for (int i = 0; i < pNode->GetChildrenAllCount(); ++i) {
            CNode* pChild = pNode->GetNodeAll(i);
            if (!pChild) {
                corestore::Assert("pChildNode", kSource, __LINE__);
                continue;
            }
            bWritten = SaveNode(pChild->GetID(), pChild, bAll, 7, false) || bWritten;
        }
    }
    if (bWritten) {
        SetNeedBackup(true);
        if (!m_bStorageDirty) {
            m_bStorageDirty = true;
            SetEditState(true);
        }
    }
    return bWritten;
}

bool CSaveLoad::SaveNode(CNode* pNode, bool bAll, unsigned long parts)
{
    CQBXID id = pNode ? pNode->GetID() : CQBXID();
    if (pNode && pNode == m_pNode && GetFileNode()) {
        id = GetFileNode()->GetInternalFileID();
        if (id.IsNull() || m_SavingRemap.empty())
            id = PrepareSavingFile();
    }
    m_bCompleteSaving = false;
    return SaveNode(id, pNode, bAll, parts, false);
}

void CSaveLoad::SaveTreeFromBuffer(const std::vector<BYTE>& buffer)
{
    CComPtr<IStream> pStream = CreateStateStream(kTreeStream, "Cannot create TREE stream");
    CQBXStreamHelper sh(this, pStream);
    try {
        sh << static_cast<std::int32_t>(buffer.size());
    } catch (const CQBXException& e) {
        CQBXException::RaiseError(e, "Cannot write size of tree", kSource, -1);
    }
    try {
        if (!buffer.empty())
            sh.Write(buffer.data(), static_cast<unsigned long>(buffer.size()));
    } catch (const CQBXException& e) {
        CQBXException::RaiseError(e, "Cannot write tree", kSource, -1);
    }
    HRESULT hr = pStream->Commit(STGC_OVERWRITE);
    if (FAILED(hr))
        CQBXException::RaiseError(hr, "Cannot commit tree", kSource, -1);
}

void CSaveLoad::SaveTree(const std::vector<CElement*>& roots)
{
    if (roots.empty())
        return;
    CTreeSerializer writer(roots, this);
    writer.SetTranslation(m_SavingRemap);
    writer.ReuseSegments(m_pTreeSegments);
    SaveTreeFromBuffer(writer.WriteTree());
    m_pTreeSegments = writer.TakeSegments();
}

bool CSaveLoad::SaveManagers(bool bAll, unsigned long nRoot)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !m_pNode)
        return false;
    bool bWritten = false;
    auto save = [&](CElementPropertyManager& manager) {
        const bool bSaved = manager.Save(*this, static_cast<unsigned>(nRoot), bAll);
        bWritten = bSaved || bWritten;
        return bSaved;
    };
    for (CElementPropertyManager* pManager : SaveOrder(*pQBX)) {
        // The phone copy carries the to-do marks the tickler keeps.
        if (save(*pManager) && pManager == &pQBX->GetTicklerManager()) {
            if (CFileNode* pFile = GetFileNode(); pFile && pFile->IsAndroidFile())
                pFile->SetAndroidFileDirty(true);
        }
    }
    if (!m_bFile || m_pNode == pQBX->GetRootElement()) {
        save(pQBX->GetFilterManager());
        bWritten = pQBX->GetContextManager().Save(this, static_cast<unsigned>(nRoot), bAll) || bWritten;
    }
    return bWritten;
}

void CSaveLoad::SaveContext(const CQBXID& id, bool bForce, bool bTailOnly, unsigned n)
{
    CQBX* pQBX = GetQBX();
    CQBXContext* pContext = pQBX ? pQBX->GetContextManager().GetContext(id) : nullptr;
    if (!pContext || (!bForce && !pContext->IsContextDirty()))
        return;
    CComPtr<IStream> pStream = OpenStreamByGUID(id, true, n);
    corestore::RaiseUnless(pStream != nullptr, "pStream!=NULL", kSource);
    CQBXStreamHelper sh(this, pStream);
    sh.SetStreamVersion(m_nSavingVersion);
    pContext->Save(sh, bForce, bTailOnly);
    pContext->SetContextDirty(false);
    SetStorageDirty(true);
}

bool CSaveLoad::SaveNodesV11(bool bAll, bool, const CNodeVector* pRoots, bool)
{
    if (!ReopenedStorage()) {
        corestore::Assert("NULL != GetStorage()", kSource, __LINE__);
        corestore::Raise("GetStorage()!=NULL", nullptr, kSource, __LINE__);
    }
    if (pRoots && m_bFile)
        corestore::Assert("pNodes == NULL", kSource, __LINE__);
    std::vector<CElement*> roots;
    if (pRoots) {
        for (CNode* pNode : *pRoots)
            roots.push_back(dynamic_cast<CElement*>(pNode));
    } else {
        roots.push_back(dynamic_cast<CElement*>(m_pNode));
    }
    SetStorageDirty(true);
    // The data file's own identifier is in its tree record: it is given
    // before the tree is written.
    if (CFileNode* pFile = GetFileNode(); pFile && m_bFile && pFile->GetInternalFileID().IsNull()) {
        CQBXID internal;
        internal.Create();
        pFile->SetInternalFileID(internal);
    }
    bool bWritten = false;
    if (bAll || AreTreesDirty(roots) || m_bTreeChanged) {
        SaveTree(roots);
        m_bTreeChanged = false;
        bWritten = true;
    }
    const bool bTreeSaved = bWritten && !IsTemporary();
    std::vector<CQBXID> ids;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (pRoots)
            m_pNode = roots[i];
        CQBXID id = PrepareSavingFile();
        ids.push_back(id);
        bWritten = SaveElementRecursive(roots[i], bAll, id, bTreeSaved) || bWritten;
        bWritten = SaveManagers(bAll, static_cast<unsigned long>(i + 1)) || bWritten;
    }
    if (bWritten) {
        CComPtr<IStream> pMain = OpenMainStream();
        WriteMainStreamHeader(pMain);
        WriteMainGuids(pMain, ids);
        pMain->Commit(STGC_DEFAULT);
    }
    if (m_StreamNames.IsDirty() || m_StreamNames.IsSavedWithHistory())
        m_StreamNames.SaveNames(true);
    SetEditState(false);
    CheckStructure();
    return bWritten;
}

bool CSaveLoad::SaveNodesV10(bool bAll, bool, const CNodeVector* pRoots, bool bWithoutLoading)
{
    if (!ReopenedStorage()) {
        corestore::Assert("NULL != GetStorage()", kSource, __LINE__);
        corestore::Raise("GetStorage()!=NULL", nullptr, kSource, __LINE__);
    }
    SetStorageDirty(true);
    CNodeVector roots;
    if (pRoots)
        roots = *pRoots;
    else
        roots.push_back(m_pNode);
    std::vector<CQBXID> ids;
    std::vector<std::pair<CQBXID, CNode*>> order;
    for (CNode* pRoot : roots) {
        if (pRoots)
            m_pNode = pRoot;
        ids.push_back(PrepareSavingFile());
        order.emplace_back(ids.back(), pRoot);
    }
    {
        CComPtr<IStream> pMain = OpenMainStream();
        WriteMainStreamHeader(pMain);
        WriteMainGuids(pMain, ids);
    }
    bool bWritten = false;
    unsigned long i = 1;
    for (auto& [id, pRoot] : order) {
        if (pRoots)
            m_pNode = pRoot;
        bWritten = SaveNode(id, pRoot, bAll, 7, bWithoutLoading) || bWritten;
        bWritten = SaveManagers(bAll, i++) || bWritten;
    }
    if (m_StreamNames.IsDirty() || m_StreamNames.IsSavedWithHistory())
        m_StreamNames.SaveNames(true);
    SetEditState(false);
    CheckStructure();
    return bWritten;
}

void CSaveLoad::CheckStructure()
{
    if (!KeyStreamsExists()) {
        corestore::Assert("bStructureOk", kSource, __LINE__);
        _brtrace_("\nStorage structure damaged!\n");
    }
}

void CSaveLoad::CommitChanges()
{
    if (m_Storage.IsValid() && m_bStorageDirty && !m_bInspectOnly) {
        m_bStorageDirty = false;
        CheckStructure();
        HRESULT hr = m_Storage.Get()->Commit(STGC_ONLYIFCURRENT | (GetSecureDataDeletion() ? STGC_WIPEFREE : 0));
        if (FAILED(hr)) {
            m_bStorageDirty = true;
            CQBXException::RaiseError(hr, "Cannot commit storage", kSource, -1);
        }
    }
    m_bCommitPending = false;
}

bool CSaveLoad::GetSecureDataDeletion() const
{
    return GetSavingOption(GetQBX(), "SecureDataDeletion");
}

bool CSaveLoad::CanCommit()
{
    if (!CheckAccessToFile())
        return false;
    IStorage* pStorage = m_Storage.Get();
    if (!pStorage || FAILED(pStorage->Commit(STGC_ONLYIFCURRENT)))
        return ReopenStorage();
    return true;
}

void CSaveLoad::ForceImmediateSave(bool bForce)
{
    m_bForceCompleteSave = bForce;
    CFileNode* pFile = GetFileNode();
    if (!pFile && m_pNode)
        pFile = m_pNode->GetClosestFile(false);
    if (pFile)
        pFile->SetForceSaving(bForce);
}

// --- Streams ----------------------------------------------------------------------------

bool CSaveLoad::DeleteNodeStream(const CQBXID& id, unsigned nIndex)
{
    std::string name;
    if (!m_StreamNames.GetStreamName(name, id, true))
        return false;
    if (nIndex != 0)
        name = CQBXStreamNameDispatcher::FormatAuxiliaryName(name, static_cast<int>(nIndex));
    std::u16string wide = Utf8ToUtf16(name);
    HRESULT hr = DestroyElement(wide.c_str());
    if (FAILED(hr))
        CQBXException::RaiseError(hr, "Cannot delete unused context stream", kSource, -1);
    return true;
}

void CSaveLoad::DeleteStream(const CQBXID& id)
{
    std::string name;
    if (m_StreamNames.GetExistingStreamName(name, id) && !m_bInspectOnly)
        m_DeletedStreams.insert(id);
    else
        m_StreamNames.ClearStreamName(id);
}

void CSaveLoad::DeleteStreams(const CNode& subtree)
{
    DeleteStream(subtree.GetID());
    if (subtree.IsFile())
        return;
    for (int i = 0; i < subtree.GetChildrenAllCount(); ++i) {
        if (const CNode* pChild = subtree.GetNodeAll(i))
            DeleteStreams(*pChild);
    }
}

std::vector<CQBXID> CSaveLoad::TakeDeletedStreams()
{
    std::vector<CQBXID> gone;
    CQBX* pQBX = GetQBX();
    const CFileNode* pFile = GetFileNode();
    for (const CQBXID& id : m_DeletedStreams) {
        // An item put back (an undone deletion) keeps its stream.
        const CNode* pBack = pQBX ? pQBX->GetNodeByID(id, true, true) : nullptr;
        if (!pBack || pBack->GetClosestFile(false) != pFile)
            gone.push_back(id);
    }
    m_DeletedStreams.clear();
    return gone;
}

void CSaveLoad::ForgetDeletedStreams()
{
    for (const CQBXID& id : TakeDeletedStreams())
        m_StreamNames.ClearStreamName(id);
}

void CSaveLoad::ForgetRemappedIDs()
{
    // Whatever the file named under an identifier that its item no longer
    // has in the document is written under the new one: the old names go,
    // and only the root keeps a translation.
    const CFileNode* pFile = GetFileNode();
    const CQBXID internal = pFile ? pFile->GetInternalFileID() : CQBXID();
    for (const auto& [inFile, inDocument] : m_LoadingRemap) {
        if (inFile != inDocument && inFile != internal)
            m_StreamNames.ClearStreamName(inFile);
    }
    m_LoadingRemap.Clear();
    PrepareSavingFile();
}

void CSaveLoad::DestroyDeletedStreams()
{
    if (m_DeletedStreams.empty())
        return;
    const std::vector<CQBXID> gone = TakeDeletedStreams();
    // A storage let go after loading is opened again: the item's stream must
    // leave the file with the item, or its bytes stay behind in it.
    IStorage* pStorage = gone.empty() ? nullptr : ReopenedStorage();
    for (const CQBXID& id : gone) {
        std::string name;
        if (pStorage && m_StreamNames.GetExistingStreamName(name, id)) {
            std::u16string wide = Utf8ToUtf16(name);
            HRESULT hr = pStorage->DestroyElement(wide.c_str());
            if (FAILED(hr))
                _brtrace_("\nDestroyElement failed, hr=%x\n", static_cast<unsigned>(hr));
            else
                SetStorageDirty(true);
        }
        m_StreamNames.ClearStreamName(id);
    }
}

// --- Appending to a closed data file ---------------------------------------------------

bool CSaveLoad::AppendNodesToClosedFile(const CNodeVector& items)
{
    if (items.empty())
        return false;
    m_SavingRemap.clear();
    m_LoadingRemap.Clear();
    std::vector<CQBXID> roots;
    VersionInfo info;
    ReadStorageHeader(ReopenedStorage(), roots, -1, &info);
    m_StreamNames.LoadNames();
    bool bResult = false;
    if (roots.size() == 1) {
        PrepareLoadingFile(roots.front());
        PrepareSavingFile();
        if (info.m_nStreamVersion > SV_1102) {
            for (CNode* pItem : items) {
                auto* pElement = dynamic_cast<CElement*>(pItem);
                if (!pElement)
                    continue;
                pElement->MakeSureLoadedDeep(false, 0);
                SaveElementRecursive(pElement, true, CQBXID());
            }
            AppendNodesToSavedTree(items);
        } else {
            for (CNode* pItem : items) {
                if (auto* pElement = dynamic_cast<CElement*>(pItem))
                    pElement->MakeSureLoadedDeep(false, 0);
                SaveNode(pItem->GetID(), pItem, true, 7, false);
            }
            PrependRootChildren(roots.front(), items);
        }
        m_StreamNames.SaveNames(false);
        bResult = true;
    }
    SetStorageDirty(true);
    return bResult;
}

// --- A compound file in memory -------------------------------------------------------

CComPtr<IStorage> CSaveLoad::SaveToStorage(const CNodeVector& items)
{
    if (GetStorage())
        corestore::Assert("GetStorage() == NULL", kSource, __LINE__);
    CComPtr<IStorage> pRoot;
    try {
        CComPtr<ILockBytes> pBytes;
        HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
        if (FAILED(hr)) {
            _brtrace_("hRes1=%i;", static_cast<int>(hr));
            CQBXException::RaiseError(hr, "CreateILockBytesOnHGlobal", kSource, __LINE__);
        }
        hr = StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pRoot);
        if (FAILED(hr)) {
            _brtrace_("hRes2=%i;", static_cast<int>(hr));
            CQBXException::RaiseError(hr, "StgCreateDocfileOnILockBytes", kSource, __LINE__);
        }
        SetStorage(pRoot);
        m_SavingRemap.clear();
        m_LoadingRemap.Clear();
        for (CNode* pItem : items) {
            m_pNode = pItem;
            auto* pElement = dynamic_cast<CElement*>(pItem);
            if (!pElement)
                corestore::Raise("m_pNode != NULL", nullptr, kSource, __LINE__);
            pElement->MakeSureLoadedDeep(false, 0);
        }
        m_nStreamVersion = m_nSavingVersion;
        m_bCompleteSaving = true;
        bool bSaveOk = m_nSavingVersion < SV_1103 ? SaveNodesV10(true, true, &items, true)
                                                   : SaveNodesV11(true, true, &items, true);
        m_bConsolidateOnClose = true;
        CommitChanges();
        if (!bSaveOk)
            corestore::Assert("bSaveOk", kSource, __LINE__);
    } catch (const CQBXException& e) {
        _brtrace_("crash in CSaveLoad::SaveToStorage\n");
        e.ReportError(nullptr, "Can't save to Storage", false);
        pRoot.Release();
    } catch (const std::exception& e) {
        _brtrace_("crash in CSaveLoad::SaveToStorage: %s\n", e.what());
        pRoot.Release();
    }
    m_bCompleteSaving = false;
    SetStorage(nullptr);
    return pRoot;
}

void CSaveLoad::AppendNodesToSavedTree(const CNodeVector& items)
{
    std::vector<BYTE> tree = LoadTreeToBuffer();
    if (tree.empty())
        return;
    std::vector<CElement*> elements;
    for (CNode* pItem : items) {
        if (auto* pElement = dynamic_cast<CElement*>(pItem))
            elements.push_back(pElement);
    }
    CTreeSerializer serializer(this);
    serializer.AppendToTree(tree, elements);
    if (!tree.empty())
        SaveTreeFromBuffer(tree);
}

void CSaveLoad::PrependRootChildren(const CQBXID& root, const CNodeVector& items)
{
    CQBXStreamHelper sh;
    if (!OpenNodeStream(root, true, sh, 0))
        corestore::Raise("bOpened", nullptr, kSource, __LINE__);
    sh.Seek(0);
    std::int32_t nChildrenOffset = 0;
    std::int32_t nContentOffset = 0;
    sh >> nChildrenOffset >> nContentOffset;
    std::vector<CQBXID> children;
    for (CNode* pItem : items)
        children.push_back(pItem->GetID());
    if (nChildrenOffset != 0) {
        corestore::RaiseUnless(nChildrenOffset >= 16 && static_cast<DWORD>(nChildrenOffset) <= sh.GetSize(),
                               "nChildrenOffset <= size", "The children list lies outside the node stream", kSource);
        sh.Seek(static_cast<unsigned long>(nChildrenOffset));
        std::int32_t nCount = 0;
        sh >> nCount;
        corestore::RaiseUnless(nCount >= 0 && static_cast<std::uint64_t>(nCount) * 16 <= sh.GetRemaining(),
                               "nCount <= remaining", "The children list is longer than its stream", kSource);
        for (std::int32_t i = 0; i < nCount; ++i) {
            CQBXID child;
            sh >> child;
            children.push_back(child);
        }
    }
    corestore::RaiseUnless(nContentOffset >= 16 && static_cast<DWORD>(nContentOffset) <= sh.GetSize(),
                           "nContentOffset <= size", "The content offset lies outside the node stream", kSource);
    sh.Seek(static_cast<unsigned long>(nContentOffset));
    std::vector<BYTE> content = sh.ReadBlock(sh.GetRemaining(), "pContent != nullptr");
    // Without a list, the new one goes where the content began.
    const std::int32_t nListAt = nChildrenOffset != 0 ? nChildrenOffset : nContentOffset;
    sh.Seek(static_cast<unsigned long>(nListAt));
    sh << static_cast<std::int32_t>(children.size());
    for (const CQBXID& child : children)
        sh << child;
    const auto nNewContent = static_cast<std::int32_t>(sh.GetPos());
    if (!content.empty())
        sh.Write(content.data(), static_cast<unsigned long>(content.size()));
    sh.Seek(0);
    sh << nListAt << nNewContent;
}

bool CSaveLoad::SaveConfidential(const std::string& path, long nVersion)
{
    CFileNode* pFile = GetFileNode();
    if (path.empty())
        corestore::Assert("!sConfidentialPath.IsEmpty ()", kSource, __LINE__);
    if (!pFile || path.empty() || !m_bFile)
        return false;
    if (FAILED(Save(false, true, -1, nullptr, false)))
        return false;
    // The file stays open, and held, through both saves below.
    if (auto* pElement = dynamic_cast<CElement*>(m_pNode); pElement && IsStorageOpen())
        pElement->MakeSureLoadedDeep(false, 0);
    const std::string own = pFile->GetFilePath();
    const int nSaving = m_nSavingVersion;
    bool bOk = true;
    m_nConfidentialMode = 1;
    try {
        bOk = SUCCEEDED(SaveComplete(path.c_str(), nVersion));
    } catch (...) {
        m_nConfidentialMode = 0;
        pFile->SetFilePath(own);
        throw;
    }
    m_nConfidentialMode = 0;
    // The copy renumbered the stream names: the file is written anew under
    // its own name, so that its names and its streams agree again.
    pFile->SetOpen(false);
    pFile->SetFilePath(own);
    const bool bBack = SUCCEEDED(SaveComplete(own.c_str(), nVersion));
    pFile->SetFilePath(own);
    pFile->SetOpen(true);
    m_nSavingVersion = nSaving;
    m_bForceCompleteSave = true;
    return bOk && bBack;
}
