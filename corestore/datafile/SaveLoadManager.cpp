/*
 * Keeps one CSaveLoad per file node in a map keyed by node ID, and routes opening, loading,
 * saving, closing and reverting of data files through that map. Node events keep the map in step:
 * creation adds an entry, an ID change moves it, deletion drops it. Most calls first resolve a
 * node to its CSaveLoad with GetSaveLoad, then let that object work on the storage. Loading builds
 * on opening, and reverting builds on closing and loading, so the open state of the node and its
 * password have to be right between those steps. Answers about converting files are kept for the
 * whole process, outside the class.
 */
#include "corestore/datafile/SaveLoadManager.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/events/QBXMessages.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/dMessage.h"

#include <algorithm>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr const char* kSource = "SaveLoadManager";

// The answer of the process to converting damaged or uncleanly closed
// files: asked once, then kept.
bool s_bIntegrityAsked = false;
// Taken from the first corrupted or uncleanly closed file that LoadFile meets, and reused for
// later files until ResetProcessAnswers clears it.
bool s_bIntegrityAnswer = false;
// This flag and the next carry an answer from one file to the next during a context switch. A
// question asked outside such a switch clears both.
bool s_bOKToAll = false;
bool s_bNotToAll = false;

// Compares byte by byte, so case folding covers what tolower does with single bytes, not
// multi-byte characters. The sizes are compared first because std::equal takes no end for b and
// would read past a shorter one.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower on a negative char value is undefined behaviour, and
               // bytes above 127 are negative where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

CSaveLoadManager::CSaveLoadManager() = default;
CSaveLoadManager::~CSaveLoadManager() = default;

// The flags are file-scope statics, so this resets them for every manager in the process. The next
// file that needs an answer then decides afresh.
void CSaveLoadManager::ResetProcessAnswers()
{
    s_bIntegrityAsked = s_bIntegrityAnswer = s_bOKToAll = s_bNotToAll = false;
}

void CSaveLoadManager::UnlockRemoving()
{
    // An unlock without a matching lock is asserted and otherwise ignored, so that the count does
    // not go below zero and swallow a later lock.
    if (m_nRemovingLock <= 0) {
        corestore::Assert("m_lockRemoving > 0", kSource, __LINE__);
        return;
    }
    --m_nRemovingLock;
}

// Deletion is handled at the start of the event, the other changes in OnEventEnd. The deleted item
// may be a plain node or a file: its stream is deleted through each registered file, and an entry
// under its own ID is dropped.
void CSaveLoadManager::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent || pEvent->GetType() != CQBEvent::ET_NODE_DELETED)
        return;
    auto* pObj = dynamic_cast<const CQBEvNode*>(pEvent->GetObj());
    if (!pObj)
        return;
    CQBXID id = pObj->GetID();
    for (auto& [fileID, pSaveLoad] : m_Files) {
        // The entry of the deleted item itself is passed over, because it is erased as a whole
        // just below.
        if (fileID != id && pSaveLoad)
            pSaveLoad->DeleteStream(id);
    }
    // Does nothing for an item that is not a file. Code still holding the shared pointer keeps the
    // CSaveLoad alive past this point.
    m_Files.erase(id);
    // A custom parent that goes is never used after it.
    if (m_pCustomParentFile && m_pCustomParentFile->GetID() == id)
        m_pCustomParentFile = nullptr;
}

void CSaveLoadManager::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent)
        return;
    switch (pEvent->GetType()) {
    case CQBEvent::ET_NODE_CREATED:
        // A payload of another type, or none, casts to null and the event is ignored.
        // AppendToClosedFile depends on a new file node being registered, since it looks the entry
        // up without creating one.
        if (auto* pObj = dynamic_cast<const CQBEvNode*>(pEvent->GetObj())) {
            if (auto* pFile = dynamic_cast<CFileNode*>(pObj->GetNode()))
                CreateSaveLoad(pFile);
        }
        break;
    case CQBEvent::ET_NODE_ID_REPLACED:
        // The data file of an item whose identifier changed follows it.
        if (auto* pIDs = dynamic_cast<const CQBEvIDs*>(pEvent->GetObj())) {
            auto it = m_Files.find(pIDs->GetID1());
            if (it != m_Files.end()) {
                // The copy keeps the CSaveLoad alive while it is in neither slot; without it the
                // erase could destroy the object. An entry already under the new ID is replaced.
                std::shared_ptr<CSaveLoad> p = it->second;
                m_Files.erase(it);
                m_Files[pIDs->GetID2()] = p;
            }
        }
        break;
    default:
        break;
    }
}

// Returns the existing entry only if it belongs to this very node object. Another node with the
// same ID gets a fresh CSaveLoad that takes over the slot, while holders of the old one keep it.
std::shared_ptr<CSaveLoad> CSaveLoadManager::CreateSaveLoad(CFileNode* pFile)
{
    if (!pFile)
        return nullptr;
    auto it = m_Files.find(pFile->GetID());
    if (it != m_Files.end() && it->second && it->second->GetNode() == pFile)
        return it->second;
    auto p = std::make_shared<CSaveLoad>(pFile, GetQBX(), true, false);
    m_Files[pFile->GetID()] = p;
    return p;
}

// Resolves in three steps: the node itself if it is a file that is open (or bAlsoClosed is set),
// then its closest file, then the custom parent file. With bAlsoClosed false, a closed file node
// therefore resolves to another file, not to its own entry. The result is null when no step gives
// a registered file.
std::shared_ptr<CSaveLoad> CSaveLoadManager::GetSaveLoad(const CNode* pNode, bool bAlsoClosed) const
{
    if (!pNode)
        return nullptr;
    const CFileNode* pFile = pNode->IsFile();
    if (!pFile || !(pFile->IsOpen() || bAlsoClosed))
        pFile = pNode->GetClosestFile(false);
    if (!pFile)
        pFile = m_pCustomParentFile;
    if (!pFile)
        return nullptr;
    // Uses find, not the index operator, so that a lookup does not leave an empty entry behind.
    auto it = m_Files.find(pFile->GetID());
    return it == m_Files.end() ? nullptr : it->second;
}

// An empty path matches every registered file node. Otherwise case is ignored, so "/a/Data.x"
// finds "/a/data.x" too. Closed files are included, and the count returned equals the size of the
// vector.
int CSaveLoadManager::GetFileByPath(const std::string& path, std::vector<CFileNode*>& files) const
{
    files.clear();
    for (const auto& [id, pSaveLoad] : m_Files) {
        auto* pFile = pSaveLoad ? dynamic_cast<CFileNode*>(pSaveLoad->GetNode()) : nullptr;
        if (pFile && (path.empty() || EqualNoCase(pFile->GetFilePath(), path)))
            files.push_back(pFile);
    }
    return static_cast<int>(files.size());
}

// Several nodes may carry the same path, and the first open one is returned. An empty path asks
// whether any registered file is open, because of how GetFileByPath treats it.
const CFileNode* CSaveLoadManager::IsFileAlreadyOpen(const std::string& path) const
{
    std::vector<CFileNode*> files;
    GetFileByPath(path, files);
    for (const CFileNode* pFile : files)
        if (pFile->IsOpen())
            return pFile;
    return nullptr;
}

// Looks from the other side: for each registered file it climbs the parent chain until it meets
// the given file. Nesting at any depth counts, and the file itself does not.
bool CSaveLoadManager::HaveEnclosedFiles(const CFileNode& file) const
{
    for (const auto& [id, pSaveLoad] : m_Files) {
        const CNode* pNode = pSaveLoad ? pSaveLoad->GetNode() : nullptr;
        if (!pNode || pNode == &file)
            continue;
        for (const CNode* pAbove = pNode->GetParent(); pAbove; pAbove = pAbove->GetParent())
            if (pAbove == &file)
                return true;
    }
    return false;
}

bool CSaveLoadManager::ReopenNodeStorage(const CNode* pNode)
{
    // With closed files left out, a node in a closed file can resolve to the file around it or to
    // the custom parent file, and that storage is the one reopened.
    std::shared_ptr<CSaveLoad> pSaveLoad = GetSaveLoad(pNode, false);
    return pSaveLoad && pSaveLoad->ReopenStorage();
}

// Raises if the node is null, already open or not registered, so callers check the open state
// first. An ordinary refusal, such as a path already open in another node or a password not given,
// returns false before the storage is touched.
bool CSaveLoadManager::OpenFile(CFileNode* pFile, bool bInteractive, const char* pPassword, bool bAnnounce,
                                bool bDirect)
{
    corestore::RaiseUnless(pFile, "pFile != NULL", kSource);
    corestore::RaiseUnless(!pFile->IsOpen(), "false", "The data file is open already", kSource);
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    corestore::RaiseUnless(p != nullptr, "p != NULL", kSource);
    std::vector<CFileNode*> same;
    GetFileByPath(pFile->GetFilePath(), same);
    // Two nodes must not have the same path open at once. The comparison ignores case, so paths
    // differing only in case also block each other.
    for (CFileNode* pOther : same) {
        if (pOther != pFile && pOther->IsOpen()) {
            if (bInteractive) {
                std::string text = pFile->GetFilePath() +
                                   "\n\nThis file is already open somewhere else in the Selector.\nClick OK to go "
                                   "to this file.";
                ::MessageBox(nullptr, text.c_str(), nullptr, MB_OKCANCEL);
            }
            return false;
        }
    }
    std::string password = pPassword ? pPassword : "";
    bool bEncrypted = false, bOk = true;
    // Without interaction the password goes to Open as given, and nobody is asked for a better
    // one. bEncrypted and bOk are only needed to satisfy the call.
    if (bInteractive && !GetPassword(pFile, bEncrypted, bOk, password))
        return false;
    bool bOpened = p->Open(bAnnounce, password.c_str(), true, bDirect);
    // Wipes this local copy once Open is done with it; the caller's string is untouched.
    ui::ClearSecret(password);
    return bOpened;
}

// Tries the candidates in order: the password passed in, the one stored on the node, then one
// requested from the main window. Each is checked against the file. A file that is not encrypted
// returns true with the password unchanged; for an encrypted one, true means the password now
// holds the value that passed.
bool CSaveLoadManager::GetPassword(const CFileNode* pFile, bool& bEncrypted, bool& bOk, std::string& password,
                                   bool bTell, bool* pTried)
{
    if (pTried)
        *pTried = false;
    bOk = true;
    bEncrypted = false;
    const std::string path = pFile->GetFilePath();
    if (!CQBXEncryptedStorage::IsFileEncrypted(path))
        return true;
    bOk = false;
    bEncrypted = true;
    // No password opens a file of a newer scheme or a damaged marker: it is
    // not asked for.
    if (std::string text = CQBXEncryptedStorage::MarkerText(CQBXEncryptedStorage::ReadMarker(path), path);
        !text.empty()) {
        if (bTell)
            ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK);
        return false;
    }
    CQBXEncryptedStorage cipher;
    bool bUpper = false;
    if (!cipher.IsPasswordValid(path, password, &bUpper)) {
        ui::ClearSecret(password);
        // The candidate that failed is replaced by the one on the node, which may come from an
        // earlier step such as RevertFile.
        password = pFile->GetPassword();
        if (!cipher.IsPasswordValid(path, password, &bUpper))
            ui::ClearSecret(password);
        else
            bOk = true;
    } else {
        bOk = true;
    }
    if (bOk)
        return true;
    if (HWND hMain = GetMainWindow()) {
        // The string serves both ways: it carries the path to the window and brings the password
        // back. Without bGiven the path itself could be mistaken for an answer.
        std::string answer = path;
        bool bGiven = false;
        // SendMessage returns only after the window has handled the message, so the addresses of
        // these locals stay valid. A posted message would leave them dangling.
        SendMessage(hMain, WM_QBX_REQUEST_PASSWORD, reinterpret_cast<WPARAM>(&answer), reinterpret_cast<LPARAM>(&bGiven));
        if (bGiven)
            password = answer;
        ui::ClearSecret(answer);
    }
    // An empty password is refused without a check and leaves *pTried false, so a caller can tell
    // a missing answer from a wrong one.
    if (password.empty()) {
        if (bTell)
            ::MessageBox(nullptr, "Password can not be empty.", nullptr, MB_OK);
        return false;
    }
    if (!cipher.IsPasswordValid(path, password, &bUpper)) {
        ui::ClearSecret(password);
        if (pTried)
            *pTried = true;
        if (bTell)
            ::MessageBox(nullptr, "Password is not valid.", nullptr, MB_OK);
        return false;
    }
    bOk = true;
    return true;
}

// Outside a context switch each file gets its own question. During one, several files may load in
// a row, so an answer for all files is remembered and used for those that follow.
bool CSaveLoadManager::ConfirmLoadingOldVersionFile(const CFileNode* pFile)
{
    std::string text = "File: " + pFile->GetFilePath() + "\r\n" +
                       "Your data will be converted into a newer format and cannot be read by earlier versions\r\n"
                       "This may take few minutes.\r\n";
    CQBX* pQBX = GetQBX();
    if (!pQBX || !pQBX->IsProcessing(CQBEvent::ET_CONTEXT_SWITCH)) {
        int answer = ::MessageBox(nullptr, text.c_str(), nullptr, MB_OKCANCEL | MB_ICONQUESTION);
        // A single question ends an earlier run, so old answers for all files do not reach the
        // next context switch.
        s_bOKToAll = s_bNotToAll = false;
        return answer == IDOK;
    }
    if (s_bNotToAll)
        return false;
    int reply = ConfirmOKtoALL(text, s_bOKToAll, "OK to &All Files", "&Not To All Files", nullptr, true);
    // This reply is remembered, and the check above then refuses the remaining files of the switch
    // without asking.
    if (reply == 7) {
        s_bNotToAll = true;
        return false;
    }
    return reply == 1 || s_bOKToAll;
}

// Runs in stages: find or create the entry, open the storage, read the flags, confirm an old
// version, load the tree, then decide whether the file must be rewritten. Failures after opening
// close the file again, and the reason, where there is one, stays on the CSaveLoad for the caller
// to read.
bool CSaveLoadManager::LoadFile(CFileNode* pFile, const char* pPath, bool bFreeAfterLoading, bool bInteractive,
                                const char* pPassword, bool bAdditional)
{
    corestore::RaiseUnless(pFile, "pFile != nullptr", kSource);
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    if (!p)
        p = CreateSaveLoad(pFile);
    // A storage already open for the same path is used again and OpenFile is skipped. An open file
    // given another path, or open without a storage, raises on the next line. This path comparison
    // is case-sensitive, unlike GetFileByPath.
    bool bKeep = (!pPath || pFile->GetFilePath() == pPath) && p->GetPersistentStorage();
    corestore::RaiseUnless(!pFile->IsOpen() || bKeep, "!bOpen || pPersistentStorage", kSource);
    if (pPath)
        pFile->SetFilePath(pPath);
    // The path has to be on the node by now, because OpenFile reads it from there.
    if (!bKeep && !OpenFile(pFile, bInteractive, pPassword, true, true))
        return false;
    if (pFile->IsFileReadOnly() || pFile->IsShared())
        bFreeAfterLoading = false;
    int nVersion = -1;
    p->ReadFileFlags(pFile, nVersion);
    const bool bInspect = p->IsInspectOnly();
    // Version 0 is not counted as older here but still satisfies bConvert below. If the maximum
    // were 10, a file of version 9 would be confirmed and converted, one of version 0 converted
    // without a question, and -1 neither.
    const bool bOlder = nVersion < m_nMaxSupportedVersion && nVersion > 0 && !pFile->IsSaveInPreviousVersion();
    // The entry is not forgotten on closing, so the failure noted here can still be read from it.
    // Returns false so that a caller can write it as one return statement.
    auto refuse = [&](CSaveLoad::Failure eFailure, const std::string& text) {
        p->KeepFailure(eFailure, text);
        CloseFile(pFile, false, false, false);
        return false;
    };
    // Asked before the tree is read, so a refusal costs nothing and the file is closed unsaved. A
    // non-interactive load skips the question and goes on.
    if (!bInspect && bOlder && bInteractive && !ConfirmLoadingOldVersionFile(pFile)) {
        CloseFile(pFile, false, false, false);
        return false;
    }
    CNode* pRoot = p->LoadSingleNode(true, CSaveLoad::LNM_FILE, !p->GetClosedProperlyInPreviousSession(), bAdditional);
    if (!pRoot) {
        corestore::Assert("FALSE", kSource, __LINE__);
        // A reason already recorded while reading is more exact, so the general text is used only
        // when there is none.
        if (p->GetFailure() == CSaveLoad::Failure::None)
            p->KeepFailure(CSaveLoad::Failure::Damaged, "The items of the data file " + pFile->GetFilePath() +
                                                            " cannot be read");
        CloseFile(pFile, false, false, false);
        return false;
    }
    bool bConvert = nVersion >= 0 && nVersion < m_nMaxSupportedVersion && !pFile->IsSaveInPreviousVersion();
    if (p->IsCorrupted() || !p->GetClosedProperlyInPreviousSession()) {
        if (!s_bIntegrityAsked) {
            s_bIntegrityAnswer = p->IsCorrupted();
            s_bIntegrityAsked = true;
        }
        if (s_bIntegrityAnswer)
            bConvert = true;
    }
    // Comes after both reasons for converting, so it overrides them: a file opened read-only or
    // for inspection is not rewritten.
    if (bInspect || pFile->IsFileReadOnly())
        bConvert = false;
    if (bConvert) {
        // A conversion or repair rewrites the whole file from what was
        // read: one that would leave items behind is not made.
        const std::string path = pFile->GetFilePath();
        // Checked before the other two refusals, because lost items are the most serious reason
        // and should be the one reported.
        if (p->GetMissingItems() > 0)
            return refuse(CSaveLoad::Failure::Damaged,
                          "The data file " + path + " is damaged: " + std::to_string(p->GetMissingItems()) +
                              " of the items its stream map names cannot be read, and rewriting it would lose them; "
                              "it was left as it is");
        if (p->IsCorrupted() && p->IsRewriteRefused())
            return refuse(CSaveLoad::Failure::NeedsRepair, p->DescribeDamage() + "; it was left as it is");
        if (bOlder && p->IsRewriteRefused())
            return refuse(CSaveLoad::Failure::NeedsConversion,
                          "The data file " + path + " is of version " + CSaveLoad::FormatVersion(nVersion) +
                              " and has to be converted to version " + CSaveLoad::FormatVersion(m_nMaxSaveVersion) +
                              " before it is changed; it was left as it is");
    }
    // A conversion saves the complete file, so its items must be in memory first, even if the
    // caller wants them freed. Without a conversion they are loaded only when they are to stay and
    // are not read on demand.
    if ((!bFreeAfterLoading && !p->IsLoadOnDemand()) || bConvert)
        pFile->MakeSureLoadedDeep(false, 0);
    if (bConvert) {
        // The old bytes are kept first, or the file is not rewritten.
        if (CSaveLoad::CopyAside(pFile->GetFilePath()).empty()) {
            corestore::Assert("bCopyOk", kSource, __LINE__);
            return refuse(CSaveLoad::Failure::Other, "No copy of the data file " + pFile->GetFilePath() +
                                                         " could be kept beside it, so it was not rewritten");
        }
        HRESULT hr = p->Save(true, true, -1, nullptr, false);
        if (FAILED(hr))
            corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
        pFile->SetLastUpdateTime(CTime::GetCurrentTime());
        // Undoes the deep load made for the conversion when the caller did not want the items
        // kept.
        if (bFreeAfterLoading)
            pFile->MakeSureFreeDeep();
    }
    // Loading on demand keeps the storage for the items read later.
    if (!p->IsLoadOnDemand()) {
        if (pFile->IsFileReadOnly() || bInspect)
            p->CloseStorage();
        else
            p->ReleaseStorage(false);
    }
    // A file that loads with no children gets a copy kept beside it. This is extra caution: the
    // result is not looked at, and the load succeeds either way.
    if (!bConvert && !bInspect && !pFile->IsFileReadOnly() && pFile->GetChildrenCount(0) == 0 && nVersion >= 0)
        CSaveLoad::CopyAside(pFile->GetFilePath());
    return true;
}

// Returns false for a file that is not open, without an assert. After a successful close the
// password is removed from the node, so anyone who reopens the file must supply it again. If the
// close fails, the password and the map entry both stay.
bool CSaveLoadManager::CloseFile(CFileNode* pFile, bool bSave, bool bForget, bool bCloseFlag)
{
    corestore::RaiseUnless(pFile, "pFile != NULL", kSource);
    if (!pFile->IsOpen())
        return false;
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    corestore::RaiseUnless(p != nullptr, "p != NULL", kSource);
    bool bResult = p->Close(bSave, bCloseFlag);
    if (bResult) {
        pFile->SetPassword({});
        // The local shared pointer keeps the CSaveLoad alive until this method returns, although
        // the map has let it go.
        if (bForget)
            m_Files.erase(pFile->GetID());
    } else {
        corestore::Assert("bResult", kSource, __LINE__);
    }
    return bResult;
}

HRESULT CSaveLoadManager::SaveFile(CFileNode* pFile, bool bForceComplete, bool bCheckAccess, long nVersion,
                                   bool bCompleteRequest)
{
    if (!pFile) {
        corestore::Assert("pFile != NULL", kSource, __LINE__);
        return E_FAIL;
    }
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    if (!p) {
        corestore::Assert("p != NULL", kSource, __LINE__);
        return E_FAIL;
    }
    HRESULT hr = p->Save(bForceComplete, bCheckAccess, static_cast<int>(nVersion), nullptr, bCompleteRequest);
    // The update time moves only when a complete save was requested and succeeded; a partial save
    // leaves it alone.
    if (SUCCEEDED(hr) && bCompleteRequest)
        pFile->SetLastUpdateTime(CTime::GetCurrentTime());
    return hr;
}

bool CSaveLoadManager::SaveFileAs(CFileNode* pFile, const char* pPath, long nVersion)
{
    if (!pFile) {
        corestore::Assert("pFile != NULL", kSource, __LINE__);
        return false;
    }
    if (!pPath) {
        corestore::Assert("pPath != NULL", kSource, __LINE__);
        return false;
    }
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    if (!p) {
        corestore::Assert("p != NULL", kSource, __LINE__);
        return false;
    }
    // A file that has a path is first saved in place, and if that fails nothing is written to the
    // new path. A file without one goes straight to the complete save below.
    if (!pFile->GetFilePath().empty() && FAILED(p->Save(false, true, static_cast<int>(nVersion), nullptr, false)))
        return false;
    return SUCCEEDED(p->Save(true, true, static_cast<int>(nVersion), pPath, false));
}

// Saves the open files one after another. A failure, returned or thrown, is noted on that file and
// makes the result false, but the remaining files are still saved.
bool CSaveLoadManager::SaveAllFiles(bool bFromMenu, HWND, int, bool bComplete, bool bMinorChanges)
{
    CQBX* pQBX = GetQBX();
    // Held in a pointer so that the state can be left alone when there is no CQBX. The lock lasts
    // until the method returns, on any path.
    std::unique_ptr<CQBX::State::MaskLock> lock;
    if (pQBX)
        lock = std::make_unique<CQBX::State::MaskLock>(pQBX->GetState(), CQBX::State::kSavingAll);
    bool bResult = true;
    // Copies: a save may add or remove entries.
    std::vector<std::shared_ptr<CSaveLoad>> files;
    for (auto& [id, p] : m_Files)
        files.push_back(p);
    for (const std::shared_ptr<CSaveLoad>& p : files) {
        auto* pFile = p ? dynamic_cast<CFileNode*>(p->GetNode()) : nullptr;
        if (!pFile || !pFile->IsOpen())
            continue;
        // Open is not enough: the file needs a storage open, a remembered path or an earlier
        // failed save, which gives that file another try.
        if (!(p->IsStorageOpen() || !p->GetRememberedPath().empty() || p->GetFailedSavings() >= 1))
            continue;
        try {
            p->SetSavedFromMenu(bFromMenu ? 1 : 0);
            p->SetDirtyEvenWithMinorChanges(bMinorChanges);
            int nVersion = pFile->IsSaveInPreviousVersion() ? GetLastV10FileVersion() : -1;
            HRESULT hr = p->Save(bComplete, true, nVersion, nullptr, bComplete);
            if (FAILED(hr)) {
                p->SetSavingFailed(true);
                bResult = false;
            } else {
                _brtrace_("File saved\n");
            }
            if (bComplete)
                pFile->MakeSureFreeDeep();
            if (bFromMenu) {
                pFile->SetSavedManually(true);
                p->SetSavedFromMenu(0);
            }
            p->SetDirtyEvenWithMinorChanges(true);
        } catch (const CQBXException& e) {
            p->SetSavingFailed(true);
            bResult = false;
            std::string text = "Can't save " + pFile->GetFilePath();
            e.ReportError(nullptr, text.c_str(), bFromMenu || bMinorChanges);
            // Only a save not started from the menu is reported to the main window. The text is
            // passed by address, which works because SendMessage waits for the handler.
            if (HWND hMain = bFromMenu ? nullptr : GetMainWindow()) {
                const std::string told = "Error: " + text + "\r\n" + e.GetErrorMessage() + "\r\n";
                ::SendMessage(hMain, WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR, static_cast<WPARAM>(p->GetFailedSavings()),
                              reinterpret_cast<LPARAM>(told.c_str()));
            }
        }
    }
    return bResult;
}

// Writes a single node into the storage of its file. With a commit value other than Commit::Now
// the caller must call CommitSavedNodes afterwards, which lets several nodes share one commit.
bool CSaveLoadManager::SaveNode(CNode* pNode, Commit commit)
{
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pNode, true);
    if (!p || !p->ReopenedStorage())
        return false;
    bool bResult = p->SaveNode(pNode, false, 7);
    if (bResult) {
        if (auto* pElement = dynamic_cast<CElement*>(pNode))
            pElement->SetDirty(false, true, true);
        if (commit == Commit::Now)
            CommitSavedNodes(pNode);
    }
    return bResult;
}

void CSaveLoadManager::CommitSavedNodes(CNode* pNode)
{
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pNode, true);
    if (!p || !p->ReopenedStorage())
        return;
    // Changed stream names are written before the commit, so that the names and the streams they
    // refer to are committed together.
    if (p->GetStreamNameDispatcher().IsDirty())
        p->GetStreamNameDispatcher().SaveNames(false);
    p->CommitChanges();
}

bool CSaveLoadManager::GetNodeAttachmentFolder(std::string& folder, const CNode* pNode) const
{
    // Cleared first, so a false return leaves an empty string and not a value from an earlier
    // call.
    folder.clear();
    std::shared_ptr<CSaveLoad> pSaveLoad = GetSaveLoad(pNode, true);
    if (!pSaveLoad)
        return false;
    folder = pSaveLoad->GetNodeAttachmentFolder(pNode);
    return true;
}

// Works through a temporary file node that is deleted at the end, whether or not the append
// worked. Copies of the items are written, so the originals stay where they are. The result is
// true only once the commit has gone through.
bool CSaveLoadManager::AppendToClosedFile(const std::string& path, const CNodeVector& items)
{
    CQBX* pQBX = GetQBX();
    auto* pFile = pQBX ? dynamic_cast<CFileNode*>(pQBX->CreateNode(NT_FILE, false)) : nullptr;
    if (!pFile) {
        corestore::Assert("pFile != nullptr", kSource, __LINE__);
        return false;
    }
    pFile->SetFilePath(path);
    std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true);
    bool bResult = false;
    if (!p) {
        corestore::Assert("p != nullptr", kSource, __LINE__);
    } else {
        p->SetMerge(true);
        // Interactive, so a password may be asked for. It also refuses a path that another node
        // has open, and then nothing is appended.
        if (OpenFile(pFile, true, pFile->GetPassword().c_str(), true, false)) {
            CNodeVector copies;
            try {
                int nVersion = -1;
                // A file another program holds opens read-only: nothing is appended.
                if (!pFile->IsFileReadOnly() && p->ReadFileFlags(pFile, nVersion) && nVersion > 0 &&
                    nVersion <= CSaveLoad::SV_MaxSupported) {
                    // The new items are written in the version the file already has, so one file
                    // does not end up holding two formats.
                    p->SetStreamVersion(nVersion);
                    p->SetSavingVersion(nVersion);
                    bool bCopied = true;
                    // All or nothing: with three items of which the second is null, one copy
                    // exists when the loop stops and none is appended.
                    for (CNode* pItem : items) {
                        CNode* pCopy = pItem ? pQBX->CreateTreeDuplicate(*pItem, nullptr, nullptr) : nullptr;
                        if (!pCopy) {
                            bCopied = false;
                            break;
                        }
                        copies.push_back(pCopy);
                    }
                    if (bCopied && p->AppendNodesToClosedFile(copies)) {
                        // The file is whole again, as after a save; committed
                        // here, so that a failure is seen (closing only
                        // reports one).
                        p->SetEditState(false);
                        p->CommitChanges();
                        // Reached only if CommitChanges did not throw; any earlier exit leaves the
                        // result false and leads to DiscardChanges.
                        bResult = true;
                    }
                }
            } catch (const CQBXException& e) {
                _brtrace_("Cannot append to %s: %s\n", path.c_str(), e.GetErrorMessage().c_str());
                bResult = false;
            }
            // A failed commit is not made by the close after all: the
            // caller is told nothing was appended, and may try again.
            if (!bResult)
                p->DiscardChanges();
            // Closes without saving, because the commit above has already written what was to be
            // written. The copies are deleted only after this.
            CloseFile(pFile, false, false, true);
            if (!copies.empty())
                pQBX->DeleteNodes(&copies, false, true, static_cast<Undo::UndoAction>(0), false);
        }
    }
    // pQBX cannot be null here, since the temporary node could only have come from it.
    pQBX->DeleteNode(pFile->GetID(), false, true, static_cast<Undo::UndoAction>(0));
    return bResult;
}

// Builds a path ending in .plf that differs from the input. "data.qb" gives "data.plf", "data."
// gives "data.plf", and "data" gives "data.plf".
std::string CSaveLoadManager::MakePLFPath(const std::string& path)
{
    if (path.empty()) {
        corestore::Assert("0 != *baseName", kSource, __LINE__);
        return path;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // Appends when there is no real short extension: no dot, a dot that belongs to a folder as in
    // "a.b/file", or four or more characters after the dot. "data.json" has 9 - 4 = 5 and becomes
    // "data.json.plf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot >= 5)
        return path + ".plf";
    if (dot + 1 == path.size())
        return path + "plf";
    std::string result = path;
    // The length test comes first and guarantees that dot + 2 and dot + 3 are inside the string.
    // Raising the first letter keeps the result apart from the input: "x.plf" becomes "x.qlf",
    // where replacing the extension would give the same name back.
    if (path.size() - dot == 4 && std::tolower(static_cast<unsigned char>(path[dot + 2])) == 'l' &&
        std::tolower(static_cast<unsigned char>(path[dot + 3])) == 'f') {
        result[dot + 1] = static_cast<char>(result[dot + 1] + 1);
        return result;
    }
    return path.substr(0, dot + 1) + "plf";
}

namespace {

// The two files change names in one step, so that neither is ever without
// a name. 0 or an errno (a file system that cannot exchange gives EINVAL).
int ExchangeFiles(const std::string& a, const std::string& b)
{
    // RENAME_EXCHANGE needs both paths to exist on the same file system. errno is read at once,
    // before another call can change it.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// Whether the file at the path loads whole in a document of its own,
// read-only, with every content read and checked; why not, when it does
// not. The password it took is kept.
bool LoadsWhole(const std::string& path, CQBXOptions* pOptions, std::string& password, std::string& why)
{
    // Loads into a separate document with inspect access and reports sent to the caller, so the
    // check leaves the open data file alone and a fault comes back as text in why.
    CDataFileDocument scratch(pOptions, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    scratch.GetFileItem()->SetPassword(password);
    try {
        if (!scratch.Open(path, CDataFileDocument::Questions::DontAsk)) {
            why = scratch.GetFailureText();
            return false;
        }
        CSaveLoad& file = scratch.GetSaveLoad();
        // Faults found in the contents are added to the damage noted while loading, so the single
        // IsCorrupted test below covers both.
        for (const std::string& fault : scratch.CheckContents())
            file.NoteDamage(fault);
        if (file.IsCorrupted()) {
            why = file.DescribeDamage();
            return false;
        }
        // Streams that could not be read are checked separately from corruption. Only the first is
        // named, which is enough to reject the file.
        if (!file.GetUnreadStreams().empty()) {
            const CSaveLoad::UnreadStream& stream = file.GetUnreadStreams().front();
            why = "The data file " + path + " is damaged: its stream \"" + stream.m_Name + "\" cannot be read" +
                  (stream.m_Why.empty() ? std::string() : " (" + stream.m_Why + ")");
            return false;
        }
    } catch (const CQBXException& e) {
        why = "The data file " + path + " is damaged: " + e.GetDescription();
        return false;
    } catch (const std::exception& e) {
        why = "The data file " + path + " is damaged: " + e.what();
        return false;
    }
    // Written back only on success, so after a failed check the caller still has the password it
    // passed in.
    password = scratch.GetFileItem()->GetPassword();
    return true;
}

}  // namespace

// With a source, puts it in the place of the data file and loads it; without one, reloads the data
// file from disk. With bKeepCurrent the old data file ends up under the name of the source.
bool CSaveLoadManager::RevertFile(CFileNode* pFile, const char* pSource, bool bKeepCurrent)
{
    if (!pFile) {
        corestore::Assert("pFile", kSource, __LINE__);
        return false;
    }
    const std::string path = pFile->GetFilePath();
    const std::string source = pSource ? pSource : "";
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    fsutil::FileStatus status;
    // A source that is named but not found counts as no source, so the call becomes a plain reload
    // as long as the data file exists.
    const bool bSource = !source.empty() && fs.GetStatus(source, true, &status) == 0;
    // Must come after the source is looked up: both calls fill the same status, and the file type
    // test below needs the one of the data file.
    const bool bCurrent = fs.GetStatus(path, true, &status) == 0;
    if (!bSource && !bCurrent)
        return false;
    // A pipe, a socket, a device or a folder at the path is not the data file
    // to revert: it stays.
    if (bCurrent && status.type != fsutil::FileType::Regular) {
        if (std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true))
            p->KeepFailure(fsutil::IsSpecialFile(status.type) ? CSaveLoad::Failure::SpecialFile
                                                              : CSaveLoad::Failure::IsFolder,
                           path + " is " + fsutil::DescribeFileType(status.type) + ", not a data file");
        return false;
    }
    // The source is loaded and checked whole before anything is replaced:
    // one that does not serve leaves the data file as it is.
    std::string password = pFile->GetPassword();
    // LoadsWhole may replace password with the one the source needs. This copy keeps the one of
    // the current file, for loading it again if the exchange fails.
    std::string own = password;
    // The destructor wipes both copies on every way out of the method, early returns and
    // exceptions included.
    struct Cleared {
        std::string& a;
        std::string& b;
        ~Cleared()
        {
            ui::ClearSecret(a);
            ui::ClearSecret(b);
        }
    } cleared{password, own};
    if (bSource) {
        std::string why;
        // A source equal to the path is refused without being loaded. why is then still empty,
        // which selects the text about the data file itself further down.
        const bool bServes = source != path && LoadsWhole(source, GetQBX()->GetOptions(), password, why);
        if (!bServes) {
            _brtrace_("RevertFile: %s is not a data file that can take the place of %s\n", source.c_str(),
                      path.c_str());
            if (std::shared_ptr<CSaveLoad> p = GetSaveLoad(pFile, true))
                p->KeepFailure(CSaveLoad::Failure::Damaged, why.empty() ? source + " is the data file itself" : why);
            return false;
        }
    }
    // The storage is closed, unsaved, before the names change. Closing also removes the password
    // from the node, so the one for the source is set again below.
    CloseFile(pFile, false, false, false);
    if (bSource) {
        // The source opens with the password it was checked with.
        pFile->SetPassword(password);
        int error = 0;
        // An exchange needs two existing files. If there is no current data file, the source is
        // simply renamed even when bKeepCurrent is set.
        if (bKeepCurrent && bCurrent) {
            // Both names stay taken at every moment: the files change
            // places in one step.
            error = ExchangeFiles(source, path);
        } else {
            // The data file goes only as the source takes its name.
            error = fs.Rename(source, path);
        }
        // Syncing the folder makes the change of names last through a crash, and a failure here is
        // handled like a failed rename.
        if (!error)
            error = fs.SyncFolder(fsutil::FolderOf(path));
        if (error) {
            // The data file is loaded again as it stands, and the revert
            // reported as failed.
            corestore::Assert("RevertFile", kSource, __LINE__);
            _brtrace_("RevertFile: cannot put %s in the place of %s: %s\n", source.c_str(), path.c_str(),
                      std::strerror(error));
            pFile->SetPassword(own);
            LoadFile(pFile, nullptr, true, true, nullptr, false);
            return false;
        }
    }
    // The null path makes LoadFile take the one already on the node, which now names the file put
    // in place.
    return LoadFile(pFile, nullptr, true, true, nullptr, false);
}

// The writer belongs to no file node and lives only for this call. Detach hands the reference to
// the caller, who must release the storage.
IStorage* CSaveLoadManager::SaveToStorage(const CNodeVector& items, CQBEvent::Type type, bool)
{
    CSaveLoad writer(nullptr, GetQBX(), false, true);
    writer.SetMerge(true);
    writer.SetSaveEventType(type);
    CComPtr<IStorage> pStorage = writer.SaveToStorage(items);
    return pStorage.Detach();
}

// Takes over the caller's reference, so the caller must not release the storage afterwards. A
// block that cannot be read gives 0 and adds nothing to items.
int CSaveLoadManager::LoadFromStorage(IStorage* pStorage, CNode* pParent, CNodeVector& items, int nMaxRoots)
{
    CComPtr<IStorage> pHeld;
    // Attach does not add a reference, so the smart pointer releases the caller's own one on
    // return, even after an exception.
    pHeld.Attach(pStorage);
    // Gives the reader the file around the parent; without a parent it reads with no file.
    CNode* pFile = pParent ? pParent->GetClosestFileNode(true) : nullptr;
    CSaveLoad reader(pFile, GetQBX(), false, true);
    reader.SetMerge(true);
    reader.SetTellFailures(false);
    reader.SetStorage(pHeld);
    CNodeVector loaded;
    int nRoots = 0;
    try {
        nRoots = reader.LoadMultipleNodes(false, loaded, CSaveLoad::LNM_STORAGE, false, nMaxRoots, false);
    } catch (const CQBXException& e) {
        _brtrace_("CSaveLoadManager::LoadFromStorage: %s\n", e.GetErrorMessage().c_str());
        nRoots = 0;
        loaded.clear();
    } catch (const std::exception& e) {
        // A damaged block (a tree that does not inflate) is no item to paste.
        _brtrace_("CSaveLoadManager::LoadFromStorage: %s\n", e.what());
        nRoots = 0;
        loaded.clear();
    }
    reader.SetStorage(nullptr);
    // The items are new to whichever file takes them: none of their node
    // streams is there, so every one of them is due at its next save, a
    // form's fields (in its other collection) too.
    for (CNode* pItem : loaded) {
        CElement::TraverseElements(dynamic_cast<CElement*>(pItem), [](CElement* pElement) {
            pElement->SetDirty(true, false, true);
            return true;
        });
    }
    // Appends, so what the caller already had in items stays. The return value is the number of
    // roots the reader reported, not the size of items.
    items.insert(items.end(), loaded.begin(), loaded.end());
    return nRoots;
}

int CSaveLoadManager::LoadFromStorage(IStorage* pStorage, CNode* pParent, CNodeVector& items)
{
    if (!pStorage) {
        corestore::Assert("pStorage != nullptr", kSource, __LINE__);
        return 0;
    }
    // Passes -1 as the limit on roots, where the single-item overload below passes 1.
    return LoadFromStorage(pStorage, pParent, items, -1);
}

CNode* CSaveLoadManager::LoadFromStorage(IStorage* pStorage, CNode* pParent)
{
    if (!pStorage) {
        corestore::Assert("pStorage != NULL", kSource, __LINE__);
        return nullptr;
    }
    CNodeVector items;
    // Returns a node only when exactly one root was read. The local vector starts empty, so its
    // front is an item from this storage.
    return LoadFromStorage(pStorage, pParent, items, 1) == 1 ? items.front() : nullptr;
}
