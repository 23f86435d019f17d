#include "platform/storage/bytestore_p.h"

#include "platform/fsutil/fsutil.h"
#include "platform/storage/cfbformat_p.h"
#include "platform/fsutil/fsutil.h"
#include "platform/xdg/xdgdirs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace storage {

namespace {

// Lock bytes of a file, in the range other implementations also keep free
// of data. Every open holds shared locks on the bytes of what it does and
// what it denies (a read-only open can place no other kind). Openers pass
// the gate, writers one at a time and readers together, while they check
// and place those locks; a writer that replaces the file holds it shut.
constexpr std::uint64_t kLockGate = cfb::kRangeLockOffset;
// kLockGate + 1 to + 4: what an open does and denies (fsutil::TakeShareLocks),
// where plain files place them too.
constexpr std::uint64_t kLockHasRead = kLockGate + 1;
static_assert(kLockHasRead == fsutil::kShareLockBytes);
constexpr std::uint64_t kLockCommit = kLockGate + 5;
constexpr std::uint64_t kLockReserve = kLockGate + 6;

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

HRESULT StgFromErrno(int error, bool writing)
{
    switch (error) {
    case 0: return S_OK;
    case ENOENT: return STG_E_FILENOTFOUND;
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return STG_E_ACCESSDENIED;
    case EEXIST: return STG_E_FILEALREADYEXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return STG_E_MEDIUMFULL;
    case EMFILE:
    case ENFILE: return STG_E_TOOMANYOPENFILES;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: return STG_E_LOCKVIOLATION;
    case ENAMETOOLONG: return STG_E_INVALIDNAME;
    default: return writing ? STG_E_WRITEFAULT : STG_E_READFAULT;
    }
}

HRESULT ByteStore::ReserveSectors(std::uint32_t sectorSize, std::uint32_t count, std::uint32_t minFirst,
                                  std::uint32_t* first)
{
    std::uint64_t size = 0;
    HRESULT hr = GetSize(&size);
    if (FAILED(hr))
        return hr;
    std::uint64_t held = size <= sectorSize ? 0 : (size + sectorSize - 1) / sectorSize - 1;
    std::uint64_t start = std::max<std::uint64_t>(held, minFirst);
    if (start + count > cfb::MAXREGSECT)
        return STG_E_MEDIUMFULL;
    hr = SetSize((start + count + 1) * sectorSize);
    if (FAILED(hr))
        return hr;
    *first = static_cast<std::uint32_t>(start);
    return S_OK;
}

HRESULT ByteStore::BeginReplacement(std::unique_ptr<ByteStore>* replacement)
{
    replacement->reset();
    return S_FALSE;
}

HRESULT ByteStore::FinishReplacement(std::unique_ptr<ByteStore>, std::unique_ptr<ByteStore>* result)
{
    result->reset();
    return E_UNEXPECTED;
}

// ---- Memory ----------------------------------------------------------------

HRESULT MemoryStore::ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read)
{
    *read = 0;
    if (offset >= m_bytes.size())
        return S_OK;
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_bytes.size() - offset));
    std::memcpy(buffer, m_bytes.data() + offset, take);
    *read = take;
    return S_OK;
}

HRESULT MemoryStore::WriteAt(std::uint64_t offset, const void* buffer, std::size_t n)
{
    if (n == 0)
        return S_OK;
    try {
        if (offset + n > m_bytes.size())
            m_bytes.resize(static_cast<std::size_t>(offset + n));
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    } catch (const std::length_error&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    std::memcpy(m_bytes.data() + offset, buffer, n);
    return S_OK;
}

HRESULT MemoryStore::GetSize(std::uint64_t* size)
{
    *size = m_bytes.size();
    return S_OK;
}

HRESULT MemoryStore::SetSize(std::uint64_t size)
{
    try {
        m_bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    } catch (const std::length_error&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

// ---- Lock bytes --------------------------------------------------------------

LockBytesStore::LockBytesStore(ILockBytes* lockBytes) : m_pLockBytes(lockBytes)
{
    m_pLockBytes->AddRef();
}

LockBytesStore::~LockBytesStore()
{
    m_pLockBytes->Release();
}

HRESULT LockBytesStore::ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read)
{
    *read = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (*read < n) {
        ULONG want = static_cast<ULONG>(std::min<std::size_t>(n - *read, 0x40000000));
        ULONG got = 0;
        ULARGE_INTEGER at;
        at.QuadPart = offset + *read;
        HRESULT hr = m_pLockBytes->ReadAt(at, out + *read, want, &got);
        if (FAILED(hr))
            return hr;
        *read += std::min<ULONG>(got, want);
        if (got < want)
            break;
    }
    return S_OK;
}

HRESULT LockBytesStore::WriteAt(std::uint64_t offset, const void* buffer, std::size_t n)
{
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ULONG want = static_cast<ULONG>(std::min<std::size_t>(n - done, 0x40000000));
        ULONG put = 0;
        ULARGE_INTEGER at;
        at.QuadPart = offset + done;
        HRESULT hr = m_pLockBytes->WriteAt(at, in + done, want, &put);
        if (FAILED(hr))
            return hr;
        if (put != want)
            return STG_E_MEDIUMFULL;
        done += want;
    }
    return S_OK;
}

HRESULT LockBytesStore::GetSize(std::uint64_t* size)
{
    STATSTG st;
    HRESULT hr = m_pLockBytes->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    if (st.pwcsName)
        CoTaskMemFree(st.pwcsName);
    *size = st.cbSize.QuadPart;
    return S_OK;
}

HRESULT LockBytesStore::SetSize(std::uint64_t size)
{
    ULARGE_INTEGER at;
    at.QuadPart = size;
    return m_pLockBytes->SetSize(at);
}

HRESULT LockBytesStore::Flush(bool)
{
    return m_pLockBytes->Flush();
}

HRESULT LockBytesStore::BeginReplacement(std::unique_ptr<ByteStore>* replacement)
{
    *replacement = std::make_unique<MemoryStore>();
    return S_OK;
}

HRESULT LockBytesStore::FinishReplacement(std::unique_ptr<ByteStore> replacement, std::unique_ptr<ByteStore>* result)
{
    // Memory does not outlive a crash, so the copy goes over the old bytes.
    result->reset();
    auto* memory = dynamic_cast<MemoryStore*>(replacement.get());
    if (!memory)
        return E_UNEXPECTED;
    const auto& bytes = memory->Bytes();
    HRESULT hr = WriteAt(0, bytes.data(), bytes.size());
    if (SUCCEEDED(hr))
        hr = SetSize(bytes.size());
    if (SUCCEEDED(hr))
        hr = Flush(true);
    return hr;
}

// ---- Files ---------------------------------------------------------------------

HRESULT FileStore::Open(const std::string& path, const ShareMode& mode, Creation creation, bool deleteOnRelease,
                        std::unique_ptr<FileStore>* store)
{
    IFileSystem& fs = GetFileSystem();
    const std::string folder = FolderOf(path);
    if (mode.bWrite) {
        int error = fs.CheckWritable(folder);
        if (error == ENOENT || error == ENOTDIR)
            return STG_E_PATHNOTFOUND;
        if (error != 0)
            return STG_E_ACCESSDENIED;
        if (creation != Creation::CreateNew) {
            error = fs.CheckWritable(path);
            if (error == ENOENT && creation == Creation::OpenExisting)
                return STG_E_FILENOTFOUND;
            if (error != 0 && error != ENOENT)
                return STG_E_ACCESSDENIED;
        }
    }
    OpenMode openMode = OpenMode::Read;
    switch (creation) {
    case Creation::OpenExisting: openMode = mode.bWrite ? OpenMode::ReadWrite : OpenMode::Read; break;
    case Creation::CreateNew: openMode = OpenMode::CreateNew; break;
    case Creation::CreateOrTruncate: openMode = OpenMode::CreateAlways; break;
    }

    // A pipe, a socket or a device is no compound file: it is not opened
    // (an open could wait, or do what the device does when opened).
    fsutil::FileStatus status;
    if (fs.GetStatus(path, true, &status) == 0 && fsutil::IsSpecialFile(status.type))
        return STG_E_INVALIDFUNCTION;

    // A file this open makes and then cannot use is not left behind.
    std::uint64_t device = 0, inode = 0;
    const bool existed = fs.GetIdentity(path, &device, &inode) == 0;
    struct Cleanup {
        IFileSystem& fs;
        const std::string& path;
        bool bArmed;
        ~Cleanup()
        {
            if (bArmed)
                fs.Remove(path);
        }
    } cleanup{fs, path, false};

    // A file replaced by rename while we waited at its gate is opened again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::unique_ptr<FileStore> opened(new (std::nothrow) FileStore);
        if (!opened)
            return STG_E_INSUFFICIENTMEMORY;
        int error = fs.Open(path, openMode, &opened->m_pFile);
        if (error == ENOENT)
            return fs.GetIdentity(folder, &device, &inode) == 0 ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
        if (error != 0)
            return StgFromErrno(error, false);
        // Put in the file's place since it was looked at.
        if (opened->m_pFile->GetStatus(&status) != 0 || fsutil::IsSpecialFile(status.type))
            return STG_E_INVALIDFUNCTION;
        cleanup.bArmed = !existed;
        opened->m_path = path;
        opened->m_mode = mode;

        // Writers pass the gate one at a time, readers together; a writer
        // replacing the file holds it closed.
        error = opened->m_pFile->Lock(kLockGate, 1, mode.bWrite ? LockKind::Exclusive : LockKind::Shared, true);
        if (error != 0)
            return StgFromErrno(error == EAGAIN ? ENOLCK : error, false);
        std::uint64_t dev1 = 0, ino1 = 0, dev2 = 0, ino2 = 0;
        if (opened->m_pFile->GetIdentity(&dev1, &ino1) != 0 || fs.GetIdentity(path, &dev2, &ino2) != 0 ||
            dev1 != dev2 || ino1 != ino2) {
            if (openMode == OpenMode::CreateNew)
                openMode = OpenMode::CreateAlways;
            continue;
        }
        HRESULT hr = opened->TakeShareLocks();
        opened->m_pFile->Unlock(kLockGate, 1);
        if (FAILED(hr))
            return hr;
        if (creation == Creation::CreateOrTruncate) {
            error = opened->m_pFile->SetSize(0);
            if (error != 0)
                return StgFromErrno(error, true);
        }
        opened->m_bDeleteOnRelease = deleteOnRelease;
        *store = std::move(opened);
        cleanup.bArmed = false;
        return S_OK;
    }
    return STG_E_LOCKVIOLATION;
}

HRESULT FileStore::OpenTemporary(std::unique_ptr<FileStore>* store)
{
    std::string folder;
    try {
        folder = xdg::GetPrivateTempFolder();
    } catch (const std::exception&) {
        return STG_E_ACCESSDENIED;
    }
    std::unique_ptr<FileStore> opened(new (std::nothrow) FileStore);
    if (!opened)
        return STG_E_INSUFFICIENTMEMORY;
    int error = GetFileSystem().OpenTemporary(folder, &opened->m_pFile);
    if (error != 0)
        return StgFromErrno(error, true);
    opened->m_mode = ShareMode{true, true, true, true};
    *store = std::move(opened);
    return S_OK;
}

HRESULT FileStore::TakeShareLocks()
{
    fsutil::ShareLocks locks{m_mode.bRead, m_mode.bWrite, m_mode.bDenyRead, m_mode.bDenyWrite};
    int error = fsutil::TakeShareLocks(*m_pFile, locks, kLockHasRead);
    return error == 0 ? S_OK : error == EAGAIN ? STG_E_SHAREVIOLATION : STG_E_LOCKVIOLATION;
}

FileStore::~FileStore()
{
    if (m_bGateHeld && m_pFile)
        m_pFile->Unlock(kLockGate, 1);
    if (m_bDeleteOnRelease && !m_path.empty() && m_pFile) {
        std::uint64_t dev1 = 0, ino1 = 0, dev2 = 0, ino2 = 0;
        IFileSystem& fs = GetFileSystem();
        if (m_pFile->GetIdentity(&dev1, &ino1) == 0 && fs.GetIdentity(m_path, &dev2, &ino2) == 0 && dev1 == dev2 &&
            ino1 == ino2)
            fs.Remove(m_path);
    }
}

HRESULT FileStore::ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read)
{
    return StgFromErrno(m_pFile->ReadAt(offset, buffer, n, read), false);
}

HRESULT FileStore::WriteAt(std::uint64_t offset, const void* buffer, std::size_t n)
{
    return StgFromErrno(m_pFile->WriteAt(offset, buffer, n), true);
}

HRESULT FileStore::GetSize(std::uint64_t* size)
{
    return StgFromErrno(m_pFile->GetSize(size), false);
}

HRESULT FileStore::SetSize(std::uint64_t size)
{
    return StgFromErrno(m_pFile->SetSize(size), true);
}

HRESULT FileStore::Flush(bool durable)
{
    return durable ? StgFromErrno(m_pFile->Sync(), true) : S_OK;
}

HRESULT FileStore::LockCommit(bool exclusive)
{
    if (m_path.empty())
        return S_OK;
    int error = m_pFile->Lock(kLockCommit, 1, exclusive ? LockKind::Exclusive : LockKind::Shared, true);
    return error == 0 ? S_OK : STG_E_LOCKVIOLATION;
}

void FileStore::UnlockCommit()
{
    if (!m_path.empty())
        m_pFile->Unlock(kLockCommit, 1);
}

bool FileStore::OthersPresent()
{
    if (m_path.empty())
        return false;
    bool conflict = true;
    if (m_pFile->TestLock(kLockHasRead, 2, LockKind::Exclusive, &conflict) != 0)
        return true;
    return conflict;
}

HRESULT FileStore::ReserveSectors(std::uint32_t sectorSize, std::uint32_t count, std::uint32_t minFirst,
                                  std::uint32_t* first)
{
    if (m_path.empty())
        return ByteStore::ReserveSectors(sectorSize, count, minFirst, first);
    if (m_pFile->Lock(kLockReserve, 1, LockKind::Exclusive, true) != 0)
        return STG_E_LOCKVIOLATION;
    HRESULT hr = ByteStore::ReserveSectors(sectorSize, count, minFirst, first);
    m_pFile->Unlock(kLockReserve, 1);
    return hr;
}

HRESULT FileStore::BeginReplacement(std::unique_ptr<ByteStore>* replacement)
{
    replacement->reset();
    if (m_path.empty())
        return S_FALSE;
    // A file with other names keeps its inode: a copy renamed over one name
    // would leave the others behind.
    fsutil::FileStatus status;
    if (m_pFile->GetStatus(&status) != 0 || status.links > 1)
        return S_FALSE;
    // Through a link, the file it names is replaced and the link stays.
    if (GetFileSystem().ResolvePath(m_path, &m_replaced) != 0)
        return S_FALSE;
    // Newcomers wait at the gate until the copy is in place, then see that
    // the path names another file and open that one.
    if (m_pFile->Lock(kLockGate, 1, LockKind::Exclusive, true) != 0)
        return STG_E_LOCKVIOLATION;
    m_bGateHeld = true;
    if (OthersPresent()) {
        m_pFile->Unlock(kLockGate, 1);
        m_bGateHeld = false;
        return S_FALSE;
    }
    // The copy is a temporary of the save's, under a name of its own and
    // held while it lives: one left by a killed compaction is known as such.
    std::unique_ptr<FileStore> copy;
    HRESULT hr = STG_E_FILEALREADYEXISTS;
    for (int attempt = 0; attempt < 16 && hr == STG_E_FILEALREADYEXISTS; ++attempt) {
        m_replacement = fsutil::MakeTemporaryName(m_replaced);
        hr = Open(m_replacement, m_mode, Creation::CreateNew, false, &copy);
        if (SUCCEEDED(hr) && fsutil::HoldTemporary(*copy->m_pFile) == EAGAIN) {
            copy.reset();
            hr = STG_E_FILEALREADYEXISTS;
        }
    }
    if (FAILED(hr)) {
        m_replacement.clear();
        AbandonReplacement(nullptr);
        return hr;
    }
    // The copy takes what the file's entry carries (owner, group, ACLs and
    // other attributes, permission bits); where it cannot, the file stays.
    if (fsutil::GiveEntry(*m_pFile, *copy->m_pFile) != 0) {
        AbandonReplacement(std::move(copy));
        return S_FALSE;
    }
    *replacement = std::move(copy);
    return S_OK;
}

HRESULT FileStore::FinishReplacement(std::unique_ptr<ByteStore> replacement, std::unique_ptr<ByteStore>* result)
{
    result->reset();
    auto* copy = dynamic_cast<FileStore*>(replacement.get());
    if (!copy)
        return E_UNEXPECTED;
    IFileSystem& fs = GetFileSystem();
    // Another program's file put in this one's place stays: the copy would
    // take its name.
    std::uint64_t device = 0, inode = 0, ownDevice = 0, ownInode = 0;
    if (fs.GetIdentity(m_replaced, &device, &inode) != 0 || m_pFile->GetIdentity(&ownDevice, &ownInode) != 0 ||
        device != ownDevice || inode != ownInode) {
        AbandonReplacement(std::move(replacement));
        return STG_E_NOTCURRENT;
    }
    int error = fs.Rename(copy->m_path, m_replaced);
    if (error != 0) {
        AbandonReplacement(std::move(replacement));
        return StgFromErrno(error, true);
    }
    // The copy is the file now, no temporary.
    copy->m_pFile->Unlock(fsutil::kTemporaryLockByte, 1);
    m_replacement.clear();
    copy->m_path = m_path;
    copy->m_bDeleteOnRelease = m_bDeleteOnRelease;
    m_bDeleteOnRelease = false;
    error = fs.SyncFolder(FolderOf(m_replaced));
    // The copy is in place whatever the folder's flush says: from now on it
    // is the file.
    *result = std::move(replacement);
    return StgFromErrno(error, true);
}

void FileStore::AbandonReplacement(std::unique_ptr<ByteStore> replacement)
{
    // The name goes while the copy is still held.
    if (!m_replacement.empty())
        GetFileSystem().Remove(m_replacement);
    m_replacement.clear();
    replacement.reset();
    if (m_bGateHeld) {
        m_pFile->Unlock(kLockGate, 1);
        m_bGateHeld = false;
    }
}

}  // namespace storage
