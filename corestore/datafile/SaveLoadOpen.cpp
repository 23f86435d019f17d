// CSaveLoad: opening a data file, reaching its root storage and its node
// streams, identifier remapping and the access checks.
#include "corestore/datafile/SaveLoad.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/NodePath.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/events/QBXMessages.h"
#include "plaintools/StringUtils.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/comerror.h"
#include "platform/wintypes/unicode.h"
#include "corestore/events/EventScope_p.h"
#include "platform/wintypes/date.h"
#include "plaintools/FileHelpers.h"
#include "plaintools/WinDateTime.h"
#include "wintools/DocumentsFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSource = "SaveLoad";
// Attempts at reading a consistent image of a file another process holds.
constexpr int kSnapshotAttempts = 5;
// An image this large is used while it is checked.
constexpr std::uint64_t kUsedWhileChecked = std::uint64_t{1} << 20;

// Reads the file into a new block of its size: the block the storage is
// then opened on, so that a large file is not copied on its way there.
HGLOBAL ReadIntoBlock(const std::string& path, std::uint64_t* length)
{
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!hGlobal)
        return nullptr;
    auto grow = [hGlobal](std::size_t n) -> char* {
        if (!GlobalReAlloc(hGlobal, n, GMEM_MOVEABLE))
            return nullptr;
        char* p = static_cast<char*>(GlobalLock(hGlobal));
        GlobalUnlock(hGlobal);
        return p;
    };
    if (fsutil::ReadFileInto(path, std::numeric_limits<std::uint64_t>::max() - 1, grow, length) != 0 ||
        !GlobalReAlloc(hGlobal, static_cast<std::size_t>(*length), GMEM_MOVEABLE)) {
        GlobalFree(hGlobal);
        return nullptr;
    }
    return hGlobal;
}

// Whether the file, read again, still holds these bytes and no more: a
// piece at a time, so that a large file is not held twice. False when it
// cannot be read.
bool StillHolds(const std::string& path, std::string_view bytes, bool* same)
{
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0)
        return false;
    // No larger than the file: a megabyte zeroed between the two reads of a
    // small file kept them apart long enough for a save to fall between.
    std::vector<char> piece(std::min<std::size_t>(std::size_t{1} << 20, bytes.size() + 1));
    std::uint64_t at = 0;
    for (;;) {
        std::size_t got = 0;
        if (file->ReadAt(at, piece.data(), piece.size(), &got) != 0)
            return false;
        if (got > bytes.size() - at || std::memcmp(piece.data(), bytes.data() + at, got) != 0) {
            *same = false;
            return true;
        }
        at += got;
        if (got < piece.size()) {
            *same = at == bytes.size();
            return true;
        }
    }
}

}  // namespace

HRESULT CSaveLoad::OpenSnapshot(const std::string& path, CComPtr<IStorage>& pStorage, CComPtr<ILockBytes>* pImage,
                                const std::function<void(IStorage*, ILockBytes*)>& whileChecked)
{
    for (int i = 0; i < kSnapshotAttempts; ++i) {
        std::uint64_t length = 0;
        HGLOBAL hGlobal = ReadIntoBlock(path, &length);
        if (!hGlobal)
            return STG_E_SHAREVIOLATION;
        CComPtr<ILockBytes> pBytes;
        ILockBytes* pRawBytes = nullptr;
        HRESULT hr = CreateILockBytesOnHGlobal(hGlobal, TRUE, &pRawBytes);
        pBytes.Attach(pRawBytes);
        if (FAILED(hr)) {
            GlobalFree(hGlobal);
            return hr;
        }
        bool bSame = false;
        bool bRead = false;
        const char* p = static_cast<const char*>(GlobalLock(hGlobal));
        CComPtr<IStorage> pOpened;
        auto use = [&] {
            IStorage* pRaw = nullptr;
            hr = StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRaw);
            pOpened.Attach(pRaw);
            if (SUCCEEDED(hr) && whileChecked)
                whileChecked(pOpened, pBytes);
        };
        // A large image is used on a thread of its own while this one
        // checks it (both only read the block); the check starts at once
        // either way, so that a commit has no more time to fall between the
        // reads.
        std::thread user;
        if (whileChecked && length >= kUsedWhileChecked) {
            try {
                user = std::thread(use);
            } catch (const std::system_error&) {
            }
        }
        bRead = StillHolds(path, std::string_view(p, static_cast<std::size_t>(length)), &bSame);
        if (user.joinable())
            user.join();
        else if (bRead && bSame)
            use();
        GlobalUnlock(hGlobal);
        if (!bRead)
            return STG_E_SHAREVIOLATION;
        if (!bSame)
            continue;
        pStorage = pOpened;
        if (SUCCEEDED(hr) && pImage)
            *pImage = pBytes;
        return hr;
    }
    return STG_E_SHAREVIOLATION;
}

HRESULT CSaveLoad::OpenRoot(const std::string& path, DWORD mode, CComPtr<IStorage>& pStorage)
{
    std::u16string name = Utf8ToUtf16(path);
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    IStorage* pRaw = nullptr;
    HRESULT hr = StgOpenStorageEx(name.c_str(), mode, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                  reinterpret_cast<void**>(&pRaw));
    pStorage.Attach(pRaw);
    return hr;
}

CFileNode* CSaveLoad::GetFileNode() const
{
    return dynamic_cast<CFileNode*>(m_pNode);
}

std::string CSaveLoad::GetFilePath() const
{
    if (!m_pNode)
        return {};
    CFileNode* pFile = GetFileNode();
    if (!pFile) {
        corestore::Assert("pFile != NULL", kSource, __LINE__);
        return {};
    }
    return pFile->GetFilePath();
}

namespace {

std::string ResolvedOrAsIs(const std::string& path)
{
    std::string resolved;
    return fsutil::GetFileSystem().ResolvePath(path, &resolved) == 0 ? resolved : path;
}

}  // namespace

std::string CSaveLoad::GetCorruptedPath(const std::string& path)
{
    return ResolvedOrAsIs(path) + ".copy";
}

std::string CSaveLoad::GetBackupPath(const std::string& path)
{
    return ResolvedOrAsIs(path) + ".bak";
}

bool CSaveLoad::GetTraceLoadingFile() const
{
    CQBX* pQBX = GetQBX();
    return pQBX && pQBX->GetOptions() && pQBX->GetOptions()->GetFlag("SavingGroup", "TraceLoadingFile");
}

void CSaveLoad::Init(bool bClearNames)
{
    m_bLazy = false;
    m_bForceCompleteSave = false;
    m_nStreamVersion = -1;
    m_nSavingVersion = SV_MaxSupported;
    if (bClearNames) {
        m_StreamNames.Clear();
        m_DeletedStreams.clear();
    }
    CloseStorage();
}

IStorage* CSaveLoad::ReopenedStorage()
{
    if (!m_Storage.IsValid() && !m_csReopenPath.empty()) {
        if (IsRememberedFileReplaced(m_csReopenPath)) {
            _brtrace_("%s was replaced since it was read: not opened again\n", m_csReopenPath.c_str());
            return nullptr;
        }
        CComPtr<IStorage> pStorage;
        DWORD mode = m_bInspectOnly ? (STGM_DIRECT | STGM_READ | STGM_SHARE_DENY_NONE)
                                    : (STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
        HRESULT hr = OpenRoot(m_csReopenPath, mode, pStorage);
        if (FAILED(hr)) {
            corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
        } else {
            m_Storage = pStorage.get();
            CFileNode* pFile = GetFileNode();
            if (CQBXEncryptedStorage::IsStorageEncrypted(pStorage) &&
                (!pFile || !InstallCipher(pFile->GetPassword())))
                m_Storage.Release();
        }
    }
    return m_Storage.Get();
}

void CSaveLoad::RememberIdentity(const std::string& path)
{
    m_bReopenIdentity = fsutil::GetFileSystem().GetIdentity(path, &m_nReopenDevice, &m_nReopenInode) == 0;
}

void CSaveLoad::RememberIdentity(IStorage* pStorage, const std::string& path)
{
    // The file the storage reads, not whatever its path names by now.
    if (SUCCEEDED(StgGetFileIdentity(CQBXEncryptedStorageWrapper::Unwrap(pStorage), &m_nReopenDevice,
                                     &m_nReopenInode))) {
        m_bReopenIdentity = true;
        return;
    }
    RememberIdentity(path);
}

bool CSaveLoad::IsRememberedFileReplaced(const std::string& path) const
{
    std::uint64_t device = 0, inode = 0;
    return m_bReopenIdentity && fsutil::GetFileSystem().GetIdentity(path, &device, &inode) == 0 &&
           (device != m_nReopenDevice || inode != m_nReopenInode);
}

bool CSaveLoad::IsOpenFileReplaced() const
{
    const std::string path = m_csReopenPath.empty() ? GetFilePath() : m_csReopenPath;
    return !path.empty() && IsRememberedFileReplaced(path);
}

void CSaveLoad::TellFileReplaced(const std::string& path, const std::string& beside)
{
    std::string text = "Can't save " + path + ": another program put a file in its place since it was read";
    if (!beside.empty())
        text += "; that file stays as it is, and the changes were saved to " + beside;
    KeepFailure(Failure::Replaced, text);
    if (m_bBackupOnSave)
        ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK);
}

bool CSaveLoad::InstallCipher(const std::string& password, Failure* pFailure, std::string* pText)
{
    auto fail = [&](Failure eFailure, const std::string& text) {
        if (pFailure)
            *pFailure = eFailure;
        if (pText)
            *pText = text;
        return false;
    };
    IStorage* pRaw = CQBXEncryptedStorageWrapper::Unwrap(m_Storage.Get());
    const std::string path = m_csReopenPath.empty() && GetFileNode() ? GetFileNode()->GetFilePath() : m_csReopenPath;
    const EMarker eMarker = CQBXEncryptedStorage::ReadMarker(pRaw);
    if (eMarker == EMarker::Newer || eMarker == EMarker::Damaged)
        return fail(eMarker == EMarker::Newer ? Failure::Newer : Failure::Damaged,
                    CQBXEncryptedStorage::MarkerText(eMarker, path));
    if (!pRaw || password.empty())
        return fail(Failure::Encrypted, "The data file " + path + " is encrypted: a password is needed");
    CQBXEncryptedStorage test;
    bool bUpper = false;
    if (!test.IsPasswordValid(pRaw, password, &bUpper))
        return fail(Failure::Encrypted, "Password is not valid.");
    CComPtr<IStorage> pWrapper;
    pWrapper.Attach(new CQBXEncryptedStorageWrapper(nullptr, pRaw));
    auto* pRoot = CQBXEncryptedStorageWrapper::AsRoot(pWrapper);
    bool bKey = false;
    if (bUpper) {
        std::string upper = MakeUpperText(password);
        bKey = pRoot->SetPassword(upper);
        ui::ClearSecret(upper);
    } else {
        bKey = pRoot->SetPassword(password);
    }
    if (!bKey || !pRoot->GetData()->HasProvider())
        return fail(Failure::Other, "The data file " + path + " cannot be deciphered here");
    // A stream added, dropped or put back from another copy is damage.
    std::vector<std::u16string> damaged;
    if (!pRoot->CheckTree(&damaged)) {
        if (damaged.empty())
            return fail(Failure::Damaged,
                        "The data file " + path + " is damaged: its encrypted streams are not the ones it lists");
        std::string names;
        for (const std::u16string& name : damaged)
            names += (names.empty() ? "\"" : ", \"") + Utf16ToUtf8(name) + "\"";
        const std::string text = "The data file " + path + " is damaged: its encrypted stream" +
                                 (damaged.size() > 1 ? "s " : " ") + names + " do" +
                                 (damaged.size() > 1 ? "" : "es") + " not read as written";
        // The tree lost: what the other streams hold is for a recovery,
        // which reads them past the damaged ones.
        if (std::find(damaged.begin(), damaged.end(), u"TREE") != damaged.end())
            m_bTreeUnreadable = true;
        if (!m_bReadPastDamagedStreams)
            return fail(Failure::Damaged, text);
        NoteDamage(text);
    }
    SetStorage(pWrapper);
    return true;
}

void CSaveLoad::KeepFailure(Failure eFailure, const std::string& text)
{
    m_eFailure = eFailure;
    m_csFailureText = text;
    _brtrace_("%s\n", text.c_str());
}

void CSaveLoad::TellFailure(Failure eFailure, const std::string& text, const std::string& shown)
{
    KeepFailure(eFailure, text);
    if (m_bTellFailures)
        ::MessageBox(nullptr, (shown.empty() ? text : shown).c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
}

// The description of what the reader found damaged is the thread's pending
// error object's, which stays for whoever shows it next.
std::pair<CSaveLoad::Failure, std::string> CSaveLoad::DescribeOpenFailure(const std::string& path, HRESULT hr,
                                                                          bool bWriter)
{
    fsutil::FileStatus status;
    const bool bStatus = fsutil::GetFileSystem().GetStatus(path, true, &status) == 0;
    const bool bIsFolder = bStatus && status.type == fsutil::FileType::Folder;
    if (bStatus && fsutil::IsSpecialFile(status.type))
        return {Failure::SpecialFile, path + " is " + fsutil::DescribeFileType(status.type) + ", not a data file"};
    switch (hr) {
    case STG_E_FILENOTFOUND: return {Failure::NotFound, "No data file at " + path};
    case STG_E_PATHNOTFOUND: return {Failure::NoFolder, "No such folder: " + fsutil::FolderOf(path)};
    case STG_E_ACCESSDENIED: {
        if (bIsFolder)
            return {Failure::IsFolder, path + " is a folder, not a data file"};
        std::string text = std::string("Permission denied: the data file ") + path + " cannot be " +
                           (bWriter ? "written" : "read");
        // A writer needs the folder too: say so when the file alone would do.
        fsutil::IFileSystem& fs = fsutil::GetFileSystem();
        const std::string folder = fsutil::FolderOf(path);
        if (bWriter && fs.CheckWritable(path) == 0 && fs.CheckWritable(folder) != 0)
            text += ": its folder " + folder + " is read-only";
        return {Failure::AccessDenied, text};
    }
    case STG_E_FILEALREADYEXISTS: return {Failure::NotADataFile, path + " is not a data file"};
    case STG_E_SHAREVIOLATION:
    case STG_E_LOCKVIOLATION: return {Failure::Busy, "The data file " + path + " is in use by another process"};
    default: break;
    }
    std::string description;
    IErrorInfo* pInfo = nullptr;
    if (::GetErrorInfo(0, &pInfo) == S_OK && pInfo) {
        description = _com_error(hr, pInfo, true).Description();
        ::SetErrorInfo(0, pInfo);
        pInfo->Release();
    }
    char code[16];
    std::snprintf(code, sizeof code, "%#x", static_cast<unsigned>(hr));
    if (!description.empty())
        return {Failure::Damaged, "The data file " + path + " is damaged: " + description};
    return {Failure::Other, "Cannot open the data file " + path + " (error " + code + ")"};
}

namespace {

// Whether the root storage holds an element only a data file has: its main
// stream, or, in one whose main stream was lost, its tree, stream map or
// edit state. A compound file of another program (a document of a word
// processor, say) holds none of them.
bool HasDataFileSignature(IStorage* pStorage)
{
    for (const char16_t* name : {u"MAIN", u"TREE", u"StreamMap", u"EditState"}) {
        CComPtr<IStream> pStream;
        const HRESULT hr = pStorage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
        if (SUCCEEDED(hr) || hr == STG_E_ACCESSDENIED || hr == STG_E_SHAREVIOLATION)
            return true;
    }
    return false;
}

}  // namespace

EMarker CSaveLoad::ReadMarkerToInspect(const std::string& path)
{
    ForgetMarkerStorage();
    CComPtr<IStorage> pStorage;
    if (FAILED(OpenRoot(path, STGM_DIRECT | STGM_READ | STGM_SHARE_DENY_NONE, pStorage)))
        return EMarker::None;
    const EMarker eMarker = CQBXEncryptedStorage::ReadMarker(pStorage.get());
    if (eMarker == EMarker::None && m_bInspectOnly) {
        m_csHandedOverPath = path;
        m_pHandedOver = std::move(pStorage);
    }
    return eMarker;
}

HRESULT CSaveLoad::OpenForWriting(const std::string& path, CComPtr<IStorage>& pStorage)
{
    // Readers stay welcome; another writer is waited for a while.
    const DWORD mode = STGM_TRANSACTED | STGM_SHARE_DENY_WRITE | STGM_READWRITE;
    constexpr DWORD kRetryMs = 20;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        HRESULT hr = OpenRoot(path, mode, pStorage);
        if ((hr != STG_E_SHAREVIOLATION && hr != STG_E_LOCKVIOLATION) || GetTickCount64() - start >= m_nBusyWaitMs)
            return hr;
        ::Sleep(kRetryMs);
    }
}

bool CSaveLoad::Open(bool bAnnounce, const char* pPassword, bool bShowErrors, bool bDirect)
{
    if (m_Storage.IsValid())
        corestore::Assert("pCurrentStorage == nullptr", kSource, __LINE__);
    if (!m_bFile) {
        corestore::Assert("m_bFile", kSource, __LINE__);
        return false;
    }
    CFileNode* pFile = GetFileNode();
    corestore::RaiseUnless(pFile, "pFile != nullptr", kSource);
    ClearFailure();

    corestore::CEventScope announce;
    if (bAnnounce && GetQBX())
        announce.Open(GetQBX(), CQBEvent::ET_FILE_OPENED, std::make_unique<CQBEvNode>(pFile));

    const std::string path = pFile->GetFilePath();
    CComPtr<IStorage> pStorage;
    HRESULT hr = E_FAIL;
    const DWORD readOnlyMode = STGM_DIRECT | STGM_READ | STGM_SHARE_DENY_NONE;
    bool bReopenable = false;
    CComPtr<IStorage> pHandedOver = std::move(m_pHandedOver);
    if (m_bInspectOnly && pHandedOver && m_csHandedOverPath == path) {
        pStorage = std::move(pHandedOver);
        hr = S_OK;
        bReopenable = true;
        pFile->SetFileOpenReadOnly(true);
    } else if (m_bInspectOnly) {
        hr = OpenRoot(path, readOnlyMode, pStorage);
        // Its contents can be read again later, as they are read here; not
        // those of a snapshot of a file another opener holds.
        bReopenable = SUCCEEDED(hr);
        if (hr == STG_E_SHAREVIOLATION)
            hr = OpenSnapshot(path, pStorage, nullptr);
        if (SUCCEEDED(hr))
            pFile->SetFileOpenReadOnly(true);
    } else if (m_bHeldForWriting) {
        hr = OpenForWriting(path, pStorage);
    } else {
        DWORD mode;
        if (pFile->IsShared())
            mode = STGM_TRANSACTED | STGM_SHARE_DENY_WRITE | STGM_READWRITE;
        else if (bDirect)
            mode = STGM_DIRECT | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
        else
            mode = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
        hr = OpenRoot(path, mode, pStorage);
        if (!m_bPersistentStorage && hr == STG_E_SHAREVIOLATION) {
            hr = OpenRoot(path, readOnlyMode, pStorage);
            if (hr == STG_E_SHAREVIOLATION)
                hr = OpenSnapshot(path, pStorage, nullptr);
            if (SUCCEEDED(hr)) {
                pFile->SetShared(true);
                pFile->SetFileReadOnly(true);
            }
        } else if (hr == STG_E_ACCESSDENIED) {
            hr = OpenRoot(path, readOnlyMode, pStorage);
            if (SUCCEEDED(hr)) {
                pFile->SetShared(true);
                pFile->SetFileOpenReadOnly(true);
            }
        }
    }
    bool bResult = SUCCEEDED(hr);
    if (bResult && !HasDataFileSignature(pStorage.get())) {
        // Never read as a damaged data file: its recovery would make an empty
        // one, and a save would replace the other program's file.
        const std::string text = path + " is not a data file (a compound file of another program)";
        if (bShowErrors)
            TellFailure(Failure::NotADataFile, text);
        else
            KeepFailure(Failure::NotADataFile, text);
        pStorage.Release();
        pFile->SetOpen(false);
        return false;
    }
    if (bResult) {
        m_Storage = pStorage.get();
        RememberIdentity(pStorage.get(), path);
        if (bReopenable || (!pFile->IsShared() && !pFile->IsFileReadOnly()))
            m_csReopenPath = path;
    } else {
        _brtrace_("FileOpenError:%i\n", static_cast<int>(hr));
        auto [eFailure, text] = DescribeOpenFailure(path, hr, !m_bInspectOnly);
        KeepFailure(eFailure, text);
        if (bShowErrors && m_bTellFailures)
            FileError("Error opening ", path.c_str(), hr);
    }

    if (bResult && CQBXEncryptedStorage::IsStorageEncrypted(m_Storage.Get())) {
        std::string password = pPassword ? pPassword : "";
        if (password.empty())
            password = pFile->GetPassword();
        Failure eFailure = Failure::Encrypted;
        std::string text;
        if (!InstallCipher(password, &eFailure, &text)) {
            m_Storage.Release();
            m_csReopenPath.clear();
            if (bShowErrors)
                TellFailure(eFailure, text);
            else
                KeepFailure(eFailure, text);
            bResult = false;
        } else {
            pFile->SetPassword(password);
            pFile->SetEncrypted(true);
        }
        ui::ClearSecret(password);
    }

    if (bResult) {
        bool bEdited = true;
        COleDateTime date;
        bool bRead = GetEditState(bEdited, date);
        m_bClosedProperly = bRead && !bEdited;
        GetNeedBackup(m_bNeedBackup);
        if ((bEdited || !bRead) && !m_bInspectOnly && !pFile->IsFileReadOnly())
            SetEditState(false);
        m_bStorageDirty = false;
        if (!m_bInspectOnly && !pFile->IsFileReadOnly())
            FindLeftovers(path, true, GetQBX() ? GetQBX()->GetOptions() : nullptr);
    }
    pFile->SetOpen(bResult);
    return bResult;
}

// --- Node streams ------------------------------------------------------------------

CComPtr<IStream> CSaveLoad::OpenStreamByGUID(const CQBXID& id, bool bCreate, unsigned nIndex)
{
    IStorage* pStorage = ReopenedStorage();
    if (!pStorage) {
        _brtrace_("Storage Object is NULL!\n");
        corestore::Raise("Storage Object is NULL!", nullptr, kSource, __LINE__);
    }
    std::string name;
    if (!m_StreamNames.GetStreamName(name, id, !bCreate)) {
        _brtrace_("Failed to find stream name for node %s\n", id.GetIDString().c_str());
        return {};
    }
    if (nIndex != 0)
        name = CQBXStreamNameDispatcher::FormatAuxiliaryName(name, static_cast<int>(nIndex));
    std::u16string wide = Utf8ToUtf16(name);
    CComPtr<IStream> pStream;
    if (!bCreate) {
        HRESULT hr = pStorage->OpenStream(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
        if (FAILED(hr)) {
            _brtrace_("Failed to open stream \"%s\". Error code = %x\n", name.c_str(), static_cast<unsigned>(hr));
            return {};
        }
        return pStream;
    }
    HRESULT hr = pStorage->OpenStream(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStream);
    if (FAILED(hr)) {
        hr = pStorage->CreateStream(wide.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
        if (hr == STG_E_FILEALREADYEXISTS) {
            _brtrace_("CSL::ONS_FAE\n");
            HRESULT hr2 = pStorage->DestroyElement(wide.c_str());
            if (FAILED(hr2))
                corestore::Assert("SUCCEEDED(hr2)", kSource, __LINE__);
            HRESULT hr3 = pStorage->CreateStream(wide.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
            if (FAILED(hr3))
                corestore::Assert("SUCCEEDED(hr3)", kSource, __LINE__);
            return pStream;
        }
    }
    if (pStream)
        SetStorageDirty(true);
    return pStream;
}

bool CSaveLoad::OpenNodeStream(const CQBXID& id, bool bCreate, CQBXStreamHelper& sh, unsigned nIndex)
{
    CComPtr<IStream> pStream = OpenStreamByGUID(id, bCreate, nIndex);
    if (!pStream) {
        corestore::Assert("NULL != pStream", kSource, __LINE__);
        return false;
    }
    sh.SetStream(pStream);
    sh.SetSaveLoad(this);
    if (bCreate) {
        sh.SetStreamVersion(m_nSavingVersion);
    } else {
        sh.SetStreamVersion(-1);
        if (sh.GetSize() >= 16)
            sh.SetStreamVersion(ReadNodeStreamVersion(sh));
    }
    return true;
}

bool CSaveLoad::NodeStreamExists(const CQBXID& id)
{
    std::string name;
    return m_StreamNames.GetExistingStreamName(name, id);
}

bool CSaveLoad::CheckStreamName(const CQBXID& id)
{
    std::string name;
    return m_StreamNames.GetStreamName(name, id, true);
}

// --- Identifiers -----------------------------------------------------------------

bool CSaveLoad::RemapID(CQBXID& id, bool bSaving, bool bBackward) const
{
    if (!bSaving && bBackward)
        return m_LoadingRemap.FindKeyOf(id, id);
    const std::map<CQBXID, CQBXID>& table = bSaving ? m_SavingRemap : m_LoadingRemap.Forward();
    if (!bBackward) {
        auto it = table.find(id);
        if (it == table.end())
            return false;
        id = it->second;
        return true;
    }
    for (const auto& [key, value] : table) {
        if (value == id) {
            id = key;
            return true;
        }
    }
    return false;
}

bool CSaveLoad::RemapPath(CNodePath& path, bool bSaving) const
{
    CQBXID id = path.GetTargetNodeID();
    if (id.IsNull() || !RemapID(id, bSaving, false))
        return false;
    path.ReplaceTargetNodeID(id);
    return true;
}

bool CSaveLoad::ShouldRemapIDs() const
{
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return false;
    auto* pRoot = dynamic_cast<CFileNode*>(pQBX->GetRootElement());
    // The document's own main file loaded into its root item is no copy.
    if (!pRoot || pRoot == m_pNode)
        return false;
    std::vector<CQBXID> roots;
    try {
        const_cast<CSaveLoad*>(this)->ReadStorageHeader(m_Storage.Get(), roots, 2, nullptr);
    } catch (const CQBXException&) {
        return false;
    }
    if (roots.size() != 1)
        return false;
    if (roots[0] == pRoot->GetID() || roots[0] == pRoot->GetInternalFileID())
        return true;
    std::vector<CFileNode*> files;
    pQBX->GetSaveLoadManager().GetFileByPath({}, files);
    for (CFileNode* pOther : files) {
        if (pOther == m_pNode)
            continue;
        if ((pOther->GetID() == roots[0] || pOther->GetInternalFileID() == roots[0]) &&
            pOther->GetFilePath() != GetFilePath())
            return true;
    }
    return false;
}

void CSaveLoad::LogRemapping() const
{
    CFileNode* pFile = GetFileNode();
    if (!pFile && m_pNode)
        pFile = m_pNode->GetClosestFile(false);
    if (!pFile)
        return;
    CTime now = CTime::GetCurrentTime();
    const std::string line = WinDateTime::GetDate(CDate(now), 0) + ' ' + WinDateTime::GetTime(now) + "\n" +
                             pFile->GetFilePath() + "\n";
    // A note of the remapping only: a disk that refuses it fails nothing.
    fsutil::AppendToFile(GetQBDocumentsDirectory() + "/remapID.log", line, 0666);
}

// --- Access ----------------------------------------------------------------------

namespace {

bool FileExists(const std::string& path, int& nError)
{
    fsutil::FileStatus status;
    nError = fsutil::GetFileSystem().GetStatus(path, true, &status);
    return nError == 0;
}

std::string AccessText(const char* pVerb, const std::string& path, int nError)
{
    return std::string(pVerb) + path + "\r\n" + "The file or directoty is not accessible\n" + "Error " +
           std::to_string(nError) + ": " + std::strerror(nError);
}

}  // namespace

bool CSaveLoad::TestRead()
{
    std::string path = GetFilePath();
    int nError = 0;
    if (!path.empty() && !FileExists(path, nError)) {
        std::string text = AccessText("Can't read ", path, nError);
        ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK);
        return false;
    }
    return true;
}

bool CSaveLoad::CheckAccessToFile()
{
    std::string path = GetFilePath();
    int nError = 0;
    if (!path.empty() && !FileExists(path, nError)) {
        std::string text = AccessText("Can't save ", path, nError);
        _brtrace_("%s", text.c_str());
        ++m_nFailedAccessChecks;
        if (m_bBackupOnSave)
            ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK);
        else if (HWND hMain = GetMainWindow())
            ::SendMessage(hMain, WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR, static_cast<WPARAM>(m_nFailedAccessChecks),
                          reinterpret_cast<LPARAM>(text.c_str()));
        return false;
    }
    // Written in place, the changes would go into bytes never read; through
    // a handle still held, into a file that no name reaches any more, and
    // lost when it is let go.
    if (IsRememberedFileReplaced(m_csReopenPath.empty() ? path : m_csReopenPath)) {
        TellFileReplaced(path);
        return false;
    }
    _brtrace_("File exists\n");
    m_nFailedAccessChecks = 0;
    return true;
}
