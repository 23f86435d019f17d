// The entry points that open and create root storages.
#include "platform/storage/damage_p.h"
#include "platform/storage/objects_p.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/unicode.h"

#include <cstring>

namespace storage {
namespace {

// The STGM flags taken apart. The fields are to be relied on only after ParseRootMode gave S_OK,
// as it may fail with some of them already set.
struct RootMode {
    ShareMode share;
    bool bTransacted = false;
    bool bDeleteOnRelease = false;
    bool bCreate = false;
};

// Checks the flags in steps that all fail with STG_E_INVALIDFLAG, then splits them. For instance
// 0x12, direct read and write with exclusive sharing, passes and denies others both reading and
// writing; 0x42, the same access with nothing denied, fails unless STGM_TRANSACTED is added.
HRESULT ParseRootMode(DWORD mode, bool creating, RootMode* out)
{
    constexpr DWORD known = 3 | 0x70 | STGM_TRANSACTED | STGM_CREATE | STGM_DELETEONRELEASE | STGM_NOSCRATCH |
                            STGM_NOSNAPSHOT | STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE | STGM_DIRECT_SWMR;
    const DWORD access = mode & 3;
    const DWORD share = mode & 0x70;
    // The two access bits leave 3 without a meaning, and the three share bits leave room for
    // values above STGM_SHARE_DENY_NONE; both are refused here. A share of 0 passes and denies
    // nothing.
    if ((mode & ~known) || access == 3 || share > STGM_SHARE_DENY_NONE)
        return STG_E_INVALIDFLAG;
    // These flags are known, but no root storage here is opened with them.
    if (mode & (STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE | STGM_DIRECT_SWMR))
        return STG_E_INVALIDFLAG;
    if (!creating && (mode & STGM_CREATE))
        return STG_E_INVALIDFLAG;
    if (creating && access == STGM_READ)
        return STG_E_INVALIDFLAG;
    out->bTransacted = (mode & STGM_TRANSACTED) != 0;
    // A direct writer changes the file in place, so it must have it to itself. Readers and
    // transacted writers may share.
    if (!out->bTransacted && access != STGM_READ && share != STGM_SHARE_EXCLUSIVE)
        return STG_E_INVALIDFLAG;
    out->share.bRead = access != STGM_WRITE;
    out->share.bWrite = access != STGM_READ;
    out->share.bDenyRead = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ;
    out->share.bDenyWrite = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_WRITE;
    out->bDeleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
    out->bCreate = (mode & STGM_CREATE) != 0;
    return S_OK;
}

// Copies unit by unit up to the terminator. Null gives an empty string, which becomes the name of
// a temporary root.
std::u16string NameOf(const WCHAR* name)
{
    std::u16string text;
    if (name)
        for (; *name; ++name)
            text.push_back(*name);
    return text;
}

// Stored paths may carry Windows separators.
std::string PathOf(const WCHAR* name)
{
    std::string path = Utf16ToUtf8(NameOf(name));
    // Replacing single bytes works on UTF-8, since a backslash byte never occurs inside a longer
    // sequence. "a\b.stg" becomes "a/b.stg", while the name given to the root keeps its backslash.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

CompoundFile::Mode ModeOf(const RootMode& mode)
{
    return mode.bTransacted ? CompoundFile::Mode::Transacted : CompoundFile::Mode::Direct;
}

// Ownership moves down a chain: the store goes into the compound file, and that into the root
// storage. A failure at any step returns that step's error, and what is still held here is
// released by the unique_ptr.
HRESULT OpenFileRoot(const WCHAR* name, DWORD grfMode, IStorage** storage)
{
    RootMode mode;
    HRESULT hr = ParseRootMode(grfMode, false, &mode);
    if (FAILED(hr))
        return hr;
    if (!name)
        return STG_E_INVALIDNAME;
    std::unique_ptr<FileStore> store;
    hr = FileStore::Open(PathOf(name), mode.share, FileStore::Creation::OpenExisting, mode.bDeleteOnRelease, &store);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<CompoundFile> file;
    // Only damage found in here can fill the record that ForgetDamage cleared; errors of the steps
    // before it concern flags, name or file access.
    hr = CompoundFile::Open(std::move(store), ModeOf(mode), mode.share.bWrite, &file);
    if (FAILED(hr))
        return hr;
    return MakeRootStorage(std::move(file), NameOf(name), grfMode, storage);
}

}  // namespace
}  // namespace storage

using namespace storage;

HRESULT StgCreateStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs,
                           STGOPTIONS* pStgOptions, void*, REFIID riid, void** ppObjectOpen)
{
    ForgetDamage();
    if (!ppObjectOpen)
        return STG_E_INVALIDPOINTER;
    *ppObjectOpen = nullptr;
    if ((stgfmt != STGFMT_DOCFILE && stgfmt != STGFMT_STORAGE) || grfAttrs != 0)
        return STG_E_INVALIDPARAMETER;
    // IStorage is the only interface handed out, so the pointer stored below needs no
    // QueryInterface.
    if (riid != IID_IStorage)
        return E_NOINTERFACE;
    // Used when no options come; they can choose 4096 instead, and any other size is refused.
    std::uint32_t sectorSize = 512;
    if (pStgOptions) {
        if ((pStgOptions->usVersion != 1 && pStgOptions->usVersion != 2) ||
            (pStgOptions->ulSectorSize != 512 && pStgOptions->ulSectorSize != 4096) || pStgOptions->pwcsTemplateFile)
            return STG_E_INVALIDPARAMETER;
        sectorSize = pStgOptions->ulSectorSize;
    }
    RootMode mode;
    HRESULT hr = ParseRootMode(grfMode, true, &mode);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<FileStore> store;
    if (pwcsName) {
        // STGM_CREATE allows an existing file to be truncated; without it the store is asked for a
        // new file only.
        hr = FileStore::Open(PathOf(pwcsName), mode.share,
                             mode.bCreate ? FileStore::Creation::CreateOrTruncate : FileStore::Creation::CreateNew,
                             mode.bDeleteOnRelease, &store);
    } else {
        // Without a name there is no path to share or to choose a creation rule for, so only the
        // transaction mode and the access flags matter from here on.
        hr = FileStore::OpenTemporary(&store);
    }
    if (FAILED(hr))
        return hr;
    std::unique_ptr<CompoundFile> file;
    hr = CompoundFile::Create(std::move(store), sectorSize, ModeOf(mode), &file);
    if (FAILED(hr)) {
        // What was made of the file is not a compound file.
        if (pwcsName)
            GetFileSystem().Remove(PathOf(pwcsName));
        return hr;
    }
    // A typed local, because a void** cannot be passed as an IStorage**.
    IStorage* root = nullptr;
    hr = MakeRootStorage(std::move(file), NameOf(pwcsName), grfMode, &root);
    *ppObjectOpen = root;
    return hr;
}

HRESULT StgOpenStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs, STGOPTIONS*, void*,
                         REFIID riid, void** ppObjectOpen)
{
    ForgetDamage();
    if (!ppObjectOpen)
        return STG_E_INVALIDPOINTER;
    *ppObjectOpen = nullptr;
    // Opening also takes STGFMT_ANY, which creating refuses, as a new file needs a definite
    // format.
    if ((stgfmt != STGFMT_DOCFILE && stgfmt != STGFMT_STORAGE && stgfmt != STGFMT_ANY) || grfAttrs != 0)
        return STG_E_INVALIDPARAMETER;
    if (riid != IID_IStorage)
        return E_NOINTERFACE;
    IStorage* root = nullptr;
    HRESULT hr = OpenFileRoot(pwcsName, grfMode, &root);
    *ppObjectOpen = root;
    return hr;
}

HRESULT StgOpenStorage(const WCHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD,
                       IStorage** ppstgOpen)
{
    ForgetDamage();
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    // Neither a priority storage nor a list of excluded elements is supported; both must be null.
    if (pstgPriority || snbExclude)
        return STG_E_INVALIDPARAMETER;
    return OpenFileRoot(pwcsName, grfMode, ppstgOpen);
}

// Looks at the leading signature only, so S_OK does not promise that the file opens. It parses no
// structure and reports no damage, and so leaves the thread's record alone.
HRESULT StgIsStorageFile(const WCHAR* pwcsName)
{
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    std::unique_ptr<IFile> file;
    int error = GetFileSystem().Open(PathOf(pwcsName), OpenMode::Read, &file);
    if (error != 0)
        return StgFromErrno(error, false);
    std::uint8_t bytes[sizeof cfb::kSignature] = {};
    std::size_t got = 0;
    error = file->ReadAt(0, bytes, sizeof bytes, &got);
    if (error != 0)
        return StgFromErrno(error, false);
    // A file shorter than the signature, even an empty one, is S_FALSE and not an error.
    return got == sizeof bytes && std::memcmp(bytes, cfb::kSignature, sizeof bytes) == 0 ? S_OK : S_FALSE;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD, IStorage** ppstgOpen)
{
    ForgetDamage();
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!plkbyt)
        return STG_E_INVALIDPOINTER;
    RootMode mode;
    HRESULT hr = ParseRootMode(grfMode, true, &mode);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<ByteStore> store(new (std::nothrow) LockBytesStore(plkbyt));
    if (!store)
        return STG_E_INSUFFICIENTMEMORY;
    // The counterpart of creating a new file only: without STGM_CREATE, lock bytes that already
    // hold data are refused before anything is written.
    if (!mode.bCreate) {
        std::uint64_t size = 0;
        hr = store->GetSize(&size);
        if (FAILED(hr))
            return hr;
        if (size != 0)
            return STG_E_FILEALREADYEXISTS;
    }
    std::unique_ptr<CompoundFile> file;
    // There is no options argument here, so the sectors are always 512 bytes.
    hr = CompoundFile::Create(std::move(store), 512, ModeOf(mode), &file);
    if (FAILED(hr))
        return hr;
    // Lock bytes have no path, so the root gets an empty name.
    return MakeRootStorage(std::move(file), {}, grfMode, ppstgOpen);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD,
                                   IStorage** ppstgOpen)
{
    ForgetDamage();
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!plkbyt)
        return STG_E_INVALIDPOINTER;
    if (pstgPriority || snbExclude)
        return STG_E_INVALIDPARAMETER;
    RootMode mode;
    HRESULT hr = ParseRootMode(grfMode, false, &mode);
    if (FAILED(hr))
        return hr;
    // The nothrow form gives null when memory runs out, which is turned into an HRESULT instead of
    // an exception crossing this interface.
    std::unique_ptr<ByteStore> store(new (std::nothrow) LockBytesStore(plkbyt));
    if (!store)
        return STG_E_INSUFFICIENTMEMORY;
    std::unique_ptr<CompoundFile> file;
    hr = CompoundFile::Open(std::move(store), ModeOf(mode), mode.share.bWrite, &file);
    if (FAILED(hr))
        return hr;
    return MakeRootStorage(std::move(file), {}, grfMode, ppstgOpen);
}

// The same signature test as StgIsStorageFile, but errors are passed on as the lock bytes gave
// them.
HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt)
{
    if (!plkbyt)
        return STG_E_INVALIDPOINTER;
    std::uint8_t bytes[sizeof cfb::kSignature] = {};
    ULONG got = 0;
    ULARGE_INTEGER at;
    at.QuadPart = 0;
    HRESULT hr = plkbyt->ReadAt(at, bytes, sizeof bytes, &got);
    if (FAILED(hr))
        return hr;
    // The count is compared first: bytes that were not read are still zero from the initialization
    // and must not decide the answer.
    return got == sizeof bytes && std::memcmp(bytes, cfb::kSignature, sizeof bytes) == 0 ? S_OK : S_FALSE;
}
