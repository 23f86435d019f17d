// CSaveLoad: closing a data file, its storage, the ".bak" copy and the
// ".copy" of a damaged file.
#include "corestore/datafile/SaveLoad.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/ReleasedTree.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kSource = "SaveLoad";

}  // namespace

int CSaveLoad::CopyDataFile(const std::string& from, const std::string& to)
{
    // The backup's name is ours: a link someone put there is not followed.
    fsutil::SaveOptions options;
    options.bOwnName = true;
    // The copy is the file's owner's, whoever makes it.
    fsutil::FileStatus source;
    if (fsutil::GetFileSystem().GetStatus(from, true, &source) == 0)
        options.pOwnerOf = &source;
    const int error = fsutil::CopyFile(from, to, options);
    if (error != 0)
        _brtrace_("Cannot copy %s to %s: %s\n", from.c_str(), to.c_str(), std::strerror(error));
    return error;
}

std::string CSaveLoad::CopyAside(const std::string& path)
{
    // More copies than this of one file are not made: something is wrong.
    constexpr int kMaxCopies = 1000;
    std::string bytes;
    if (int error = fsutil::ReadFile(path, &bytes, std::numeric_limits<std::uint64_t>::max() - 1); error != 0) {
        _brtrace_("Cannot read %s to copy it: %s\n", path.c_str(), std::strerror(error));
        return {};
    }
    fsutil::SaveOptions options;
    options.bKeepExisting = true;
    options.bOwnName = true;
    fsutil::FileStatus source;
    if (fsutil::GetFileSystem().GetStatus(path, true, &source) == 0)
        options.pOwnerOf = &source;
    for (int n = 0; n < kMaxCopies; ++n) {
        const std::string copy = GetCorruptedPath(path) + (n == 0 ? std::string() : std::to_string(n));
        std::string kept;
        int error = fsutil::ReadFile(copy, &kept, bytes.size());
        if (error == 0 && kept == bytes)
            return copy;
        if (error != ENOENT)
            continue;
        error = fsutil::ReplaceFile(copy, bytes, options);
        if (error == 0)
            return copy;
        if (error != EEXIST) {
            _brtrace_("Cannot copy %s to %s: %s\n", path.c_str(), copy.c_str(), std::strerror(error));
            return {};
        }
    }
    _brtrace_("%s has %d copies already\n", path.c_str(), kMaxCopies);
    return {};
}

bool CSaveLoad::Close(bool bSave, bool bBackupOnExit)
{
    if (!m_bFile) {
        corestore::Assert("m_bFile", kSource, __LINE__);
        return false;
    }
    CFileNode* pFile = GetFileNode();
    corestore::RaiseUnless(pFile, "pFile != NULL", kSource);
    if (!pFile->IsOpen())
        return false;
    CQBX* pQBX = GetQBX();
    if (bSave && (IsStorageOpen() || !m_csReopenPath.empty()) && !pFile->IsFileReadOnly() && !m_bInspectOnly) {
        try {
            HRESULT hr = Save(false, true, -1, nullptr, false);
            if (FAILED(hr)) {
                _brtrace_("Can't save %s\n", pFile->GetFilePath().c_str());
                return false;
            }
        } catch (const CQBXException& e) {
            std::string text = "Can't save " + pFile->GetFilePath();
            e.ReportError(nullptr, text.c_str(), false);
            return false;
        }
    }
    if (bBackupOnExit && !m_bInspectOnly && pQBX && !pQBX->IsQuickQuitModeOn() && pQBX->GetOptions() &&
        pQBX->GetOptions()->GetFlag("SavingGroup", "SavingAutoBakOnExit") && !pFile->WasSavedManually())
        CreareBackup();

    if (pQBX)
        pQBX->StartFileClosing(pFile);
    {
        _brtrace_("\nSL::IFC");
        corestore::CEventScope closing;
        if (pQBX)
            closing.Open(pQBX, CQBEvent::ET_FILE_CLOSING, std::make_unique<CQBEvNode>(pFile));
        m_nFailedSavings = 0;
        m_bLazy = false;
        m_bForceCompleteSave = false;
        m_bTreeChanged = false;
        m_nStreamVersion = -1;
        m_nSavingVersion = SV_MaxSupported;
        m_StreamNames.Clear();
        m_DeletedStreams.clear();
        CloseStorage();
        if (pQBX && !pQBX->GetDeleteNodesOnClose()) {
            for (int i = 0; i < pFile->GetChildrenCount(0); ++i) {
                if (auto* pChild = dynamic_cast<CFileNode*>(pFile->GetNode(i, 0)))
                    pQBX->GetSaveLoadManager().CloseFile(pChild, true, false, true);
            }
        } else if (pQBX) {
            // The file's items go at once, inside the one event of the
            // release; they are gathered once, with it, for its receivers
            // and the deletion.
            corestore::CEventScope releasing;
            releasing.Open(pQBX, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvReleasedTree>(*pFile));
            if (pFile->GetChildrenAllCount() > 0 && pQBX->GetDeletionMgr())
                pQBX->ReleaseChildren(pFile);
        }
        pFile->SetOpen(false);
        pFile->SetFileOpenReadOnly(false);
    }
    if (pQBX)
        pQBX->StopFileClosing(pFile);
    return true;
}

void CSaveLoad::ReleaseAttachmentStorage()
{
    if (!m_AttachmentStorage.IsValid())
        return;
    if (!m_bInspectOnly) {
        HRESULT hr = m_AttachmentStorage.Get()->Commit(STGC_ONLYIFCURRENT);
        if (FAILED(hr))
            CQBXException::RaiseError(hr, "Cannot commit the attachment storage", kSource, -1);
    }
    m_AttachmentStorage.Release();
}

void CSaveLoad::CloseStorage()
{
    if (m_bPersistentStorage)
        return;
    try {
        ReleaseAttachmentStorage();
        if (m_Storage.IsValid()) {
            if (m_bInspectOnly) {
                m_Storage.Release();
            } else {
                if (m_bConsolidateOnClose) {
                    m_bConsolidateOnClose = false;
                    // What was committed into a file that another program's
                    // took the place of since is copied beside it instead.
                    bool bReplaced = m_bFile && IsOpenFileReplaced();
                    if (!bReplaced) {
                        CheckStructure();
                        HRESULT hr = m_Storage.Get()->Commit(STGC_CONSOLIDATE |
                                                             (GetSecureDataDeletion() ? STGC_WIPEFREE : 0));
                        // The store refuses to put its copy over another's
                        // file; a copy of its own that it put in place stays
                        // this file's, whatever failed after it.
                        bReplaced = hr == STG_E_NOTCURRENT && m_bFile && IsOpenFileReplaced();
                        if (FAILED(hr) && !bReplaced)
                            CQBXException::RaiseError(hr, "Cannot consolidate storage", kSource, -1);
                    }
                    if (bReplaced) {
                        CommitChanges();
                        KeepBesideReplaced(true);
                    }
                }
                CommitChanges();
                m_Storage.Release();
            }
        }
        m_csReopenPath.clear();
        // A consolidation put a copy in the file's place: no file is remembered.
        m_bReopenIdentity = false;
        m_bStorageDirty = false;
    } catch (const CQBXException& e) {
        e.ReportError(nullptr, "Error on closing storage\n", false);
    }
}

void CSaveLoad::DiscardChanges()
{
    m_AttachmentStorage.Release();
    if (m_Storage.IsValid()) {
        m_Storage.Get()->Revert();
        m_Storage.Release();
    }
    m_csReopenPath.clear();
    m_bReopenIdentity = false;
    m_bStorageDirty = false;
}

bool CSaveLoad::ReleaseStorage(bool bTestOnly)
{
    if (bTestOnly)
        return IsStorageOpen();
    // A writer held to its file keeps it until it closes.
    if (m_csReopenPath.empty() || !IsStorageOpen() || m_bHeldForWriting)
        return false;
    // What was written is committed before the handle goes: a transacted
    // storage released without commit would drop it. The attachment
    // storage goes with its root: kept, it would stand for the released
    // root, and what was done in it after a reopening would be lost.
    ReleaseAttachmentStorage();
    CommitChanges();
    // The file read is the one opened, not whatever the path names now.
    if (!m_bReopenIdentity)
        RememberIdentity(m_csReopenPath);
    m_Storage.Release();
    return true;
}

bool CSaveLoad::ReopenStorage()
{
    CFileNode* pFile = GetFileNode();
    if (!pFile)
        return false;
    std::string keep = m_csReopenPath;
    m_Storage.Release();
    m_csReopenPath.clear();
    if (!Open(false, pFile->GetPassword().c_str(), false, false)) {
        pFile->SetOpen(true);
        m_csReopenPath = keep;
        return false;
    }
    return true;
}

bool CSaveLoad::CreareBackup()
{
    CFileNode* pFile = GetFileNode();
    if (!pFile || !m_bNeedBackup)
        return true;
    _brtrace_("Creating backup 1");
    const std::string path = pFile->GetFilePath();
    const std::string backup = GetBackupPath(path);
    if (pFile->GetChildrenCount(0) == 0)
        _brtrace_(" EMPTY FILE!!!");
    // Another program's file put in the place of the one read is not this
    // file's backup: the last backup stays.
    if (IsOpenFileReplaced()) {
        m_csBackupFailure = "No backup of " + path + " was made: another program put a file in its place since it "
                            "was read, and " + backup + " stays as it was";
        _brtrace_("%s\n", m_csBackupFailure.c_str());
        return false;
    }
    const int error = CopyDataFile(path, backup);
    _brtrace_(" end\n");
    if (error == 0) {
        m_csBackupFailure.clear();
        pFile->SetNeedBackup(false);
        SetNeedBackup(false);
        return true;
    }
    // The file itself is not touched by a failed copy; the user must know
    // that the copy to go back to is missing or older.
    fsutil::FileStatus status;
    const bool bOld = fsutil::GetFileSystem().GetStatus(backup, true, &status) == 0 &&
                      status.type == fsutil::FileType::Regular;
    m_csBackupFailure = "No backup of " + path + " could be made in " + backup + ": " + std::strerror(error) +
                        (bOld ? ". The backup there is still the one made before."
                              : ". There is no backup of the file.");
    _brtrace_("%s\n", m_csBackupFailure.c_str());
    if (m_bTellFailures)
        ::MessageBox(nullptr, m_csBackupFailure.c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
    return false;
}

HRESULT CSaveLoad::SaveCorrupted()
{
    CFileNode* pFile = GetFileNode();
    if (!pFile || !pFile->IsOpen() || !(IsStorageOpen() || !m_csReopenPath.empty()))
        return E_FAIL;
    _brtrace_("<SaveCorrupted>");
    m_nSavedFromMenu = 0;
    if (CopyAside(pFile->GetFilePath()).empty())
        corestore::Assert("bCopyOk", kSource, __LINE__);
    HRESULT hr = E_FAIL;
    try {
        hr = Save(true, true, -1, nullptr, false);
    } catch (const CQBXException& e) {
        std::string text = "Can't save " + pFile->GetFilePath();
        e.ReportError(nullptr, text.c_str(), false);
        hr = E_FAIL;
    }
    _brtrace_("</SaveCorrupted>\n");
    return hr;
}
