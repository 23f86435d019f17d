// The register's work over all its data files: reloading one read-only or
// writable, closing and saving those below an item, letting idle files go,
// pending commits and confidential copies of every open file.
#include "corestore/datafile/SaveLoadManager.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "platform/wintypes/timetypes.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr const char* kSource = "SaveLoadManager";

CFileNode* FileOf(const std::shared_ptr<CSaveLoad>& p)
{
    return p ? dynamic_cast<CFileNode*>(p->GetNode()) : nullptr;
}

// Whole minutes since the item was last used; 0 for a time to come (the
// clock set back).
long long IdleMinutes(const CFileNode& file)
{
    const long long seconds = static_cast<long long>(CTime::GetCurrentTime().GetTime()) -
                              static_cast<long long>(file.GetLastAccess().GetTime());
    return seconds > 0 ? seconds / 60 : 0;
}

// Copies of the register's entries: a save or close may add or remove some.
std::vector<std::shared_ptr<CSaveLoad>> Entries(const std::map<CQBXID, std::shared_ptr<CSaveLoad>>& files)
{
    std::vector<std::shared_ptr<CSaveLoad>> entries;
    for (const auto& [id, p] : files)
        entries.push_back(p);
    return entries;
}

bool IsBelow(const CNode* pNode, const CNode* pAbove)
{
    for (const CNode* p = pNode ? pNode->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p == pAbove)
            return true;
    }
    return false;
}

}  // namespace

bool CSaveLoadManager::ReloadFile(CFileNode* pFile, bool bReadOnly, bool bInteractive, const char* pPassword)
{
    corestore::RaiseUnless(pFile, "pFile != NULL", kSource);
    if (pFile->IsOpen() && pFile->IsFileReadOnly() && !bReadOnly) {
        // Read from disk again, writable: what is loaded of a read-only file
        // was never changed, so nothing is saved.
        CloseFile(pFile, false, false, true);
        pFile->SetFileReadOnly(false);
        return LoadFile(pFile, nullptr, true, bInteractive, pPassword, false) && !pFile->IsFileReadOnly();
    }
    if (pFile->IsOpen() && !pFile->IsFileReadOnly() && bReadOnly) {
        // The files below go first, each saved whole before it lets go of its
        // file; the scan starts again after each, as saving may register or
        // forget files.
        for (bool bFound = true; bFound;) {
            bFound = false;
            for (const auto& [id, p] : m_Files) {
                CFileNode* pNested = FileOf(p);
                if (!pNested || !pNested->IsOpen() || pNested->IsFileReadOnly() || !IsBelow(pNested, pFile))
                    continue;
                std::shared_ptr<CSaveLoad> pHeld = p;
                pNested->MakeSureLoadedDeep(false, 0);
                if (FAILED(SaveFile(pNested, false, true, -1, false)))
                    return false;
                pHeld->CloseStorage();
                pNested->SetFileReadOnly(true);
                bFound = true;
                break;
            }
        }
        std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
        if (!p)
            return false;
        pFile->MakeSureLoadedDeep(false, 0);
        if (FAILED(SaveFile(pFile, false, true, -1, false)))
            return false;
        p->CloseStorage();
    }
    pFile->SetFileReadOnly(bReadOnly);
    if (!pFile->IsOpen())
        return LoadFile(pFile, nullptr, !bReadOnly, bInteractive, pPassword, false);
    return true;
}

void CSaveLoadManager::CloseFilesInside(CNode* pNode, bool bSave)
{
    for (bool bClosed = true; bClosed;) {
        bClosed = false;
        for (const std::shared_ptr<CSaveLoad>& p : Entries(m_Files)) {
            CFileNode* pFile = FileOf(p);
            if (pFile && pFile->IsOpen() && IsBelow(pFile, pNode) && CloseFile(pFile, bSave, false, true)) {
                bClosed = true;
                break;
            }
        }
    }
}

bool CSaveLoadManager::SaveDescendants(CFileNode& file)
{
    bool bResult = true;
    for (const std::shared_ptr<CSaveLoad>& p : Entries(m_Files)) {
        CFileNode* pFile = FileOf(p);
        // A storage let go while idle counts: it opens again for the save.
        if (pFile && pFile->IsOpen() && (p->IsStorageOpen() || !p->GetRememberedPath().empty()) &&
            IsBelow(pFile, &file) &&
            FAILED(p->Save(false, true, -1, nullptr, false)))
            bResult = false;
    }
    return bResult;
}

bool CSaveLoadManager::AreDescendantsDirty(const CFileNode& file) const
{
    for (const std::shared_ptr<CSaveLoad>& p : Entries(m_Files)) {
        CFileNode* pFile = FileOf(p);
        if (pFile && pFile->IsOpen() && IsBelow(pFile, &file) &&
            (p->IsTreeChanged() || CSaveLoad::IsTreeDirty(pFile)))
            return true;
    }
    return false;
}

bool CSaveLoadManager::AutoCloseInactiveFiles()
{
    CQBX* pQBX = GetQBX();
    for (const std::shared_ptr<CSaveLoad>& p : Entries(m_Files)) {
        CFileNode* pFile = FileOf(p);
        if (!p->IsFile() || !pFile || !pFile->IsOpen() || (pQBX && pQBX->GetRootElement() == pFile))
            continue;
        const BYTE method = pFile->GetReleaseIdleMethod();
        if (method == 0)
            continue;
        if (IdleMinutes(*pFile) < pFile->GetReleaseIdleMinutes() && !(pFile->IsShared() && pFile->IsFileReadOnly()))
            continue;
        if (pQBX) {
            CQBEvent event(pQBX, CQBEvent::ET_FILE_AUTO_CLOSING, std::make_unique<CQBEvNode>(pFile), false, true);
            if (event.IsReturnFlag())
                continue;
        }
        if (method == 1) {
            CloseFile(pFile, true, false, true);
        } else if (method == 2 && !pFile->IsFileReadOnly()) {
            if (!ReloadFile(pFile, true, true, nullptr))
                corestore::Assert("ReloadFile", kSource, __LINE__);
        }
    }
    return true;
}

void CSaveLoadManager::ReleaseStorage(bool bForce)
{
    for (const auto& [id, p] : m_Files) {
        CFileNode* pFile = FileOf(p);
        if (!p || !p->IsFile() || !pFile || !pFile->IsOpen())
            continue;
        // The files in use keep their handles; the idle ones let theirs go.
        if (bForce || IdleMinutes(*pFile) >= kReleaseStorageMinutes)
            p->ReleaseStorage(false);
    }
}

void CSaveLoadManager::CommitPendingChanges()
{
    for (const auto& [id, p] : m_Files) {
        if (p && p->IsCommitPending())
            p->CommitChanges();
    }
}

bool CSaveLoadManager::SaveConfidentialFileAs(CFileNode* pFile, const std::string& path, long nVersion)
{
    if (!pFile) {
        corestore::Assert("pFile != NULL", kSource, __LINE__);
        return false;
    }
    if (path.empty()) {
        corestore::Assert("!sConfidentialPath.IsEmpty ()", kSource, __LINE__);
        return false;
    }
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    if (!p) {
        corestore::Assert("p != NULL", kSource, __LINE__);
        return false;
    }
    return p->SaveConfidential(path, nVersion);
}

bool CSaveLoadManager::SaveConfidentialAll(const std::string& folder, int, std::vector<std::string>* pWritten)
{
    CQBX* pQBX = GetQBX();
    std::unique_ptr<CQBX::State::MaskLock> lock;
    if (pQBX)
        lock = std::make_unique<CQBX::State::MaskLock>(pQBX->GetState(), CQBX::State::kSavingAll);
    // Every name is settled before anything is written: a copy renumbers
    // nothing of the register, but a save may add entries to it.
    std::vector<std::pair<std::shared_ptr<CSaveLoad>, std::string>> copies;
    int nCounter = 1;
    for (const auto& [id, p] : m_Files) {
        CFileNode* pFile = FileOf(p);
        if (!pFile || !pFile->IsOpen())
            continue;
        const bool bMain = pQBX && pQBX->GetRootElement() == pFile;
        const int n = bMain ? 0 : nCounter++;
        const std::string name = "Tech " + std::to_string(n) + std::filesystem::path(pFile->GetFilePath()).extension().string();
        copies.emplace_back(p, (std::filesystem::path(folder) / name).string());
    }
    bool bResult = true;
    for (const auto& [p, path] : copies) {
        CFileNode* pFile = FileOf(p);
        if (!pFile || !pFile->IsOpen())
            continue;
        bool bWritten = false;
        try {
            bWritten = SaveConfidentialFileAs(pFile, path, -1);
        } catch (const CQBXException& e) {
            e.ReportError(nullptr, ("Can't save " + path).c_str(), false);
        }
        if (bWritten && pWritten)
            pWritten->push_back(path);
        bResult = bResult && bWritten;
    }
    return bResult;
}
