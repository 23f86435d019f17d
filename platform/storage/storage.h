// Structured storage: compound files (the published compound file binary
// format) on disk, on movable global memory and on any ILockBytes, seen
// through the IStorage, IStream, IEnumSTATSTG and ILockBytes interfaces.
// Files are written with 4096-byte sectors when the creation options ask for
// them, lock bytes with 512-byte sectors; both sector sizes are read.
// The objects of one compound file are used by one thread at a time; files
// on different roots are independent. The global-memory functions may be
// called from any thread.
#pragma once

#include "platform/wintypes/comerror.h"

#include <cstdint>

// ---- Integers of 64 bits as the interfaces pass them ----------------------

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A null-terminated list of element names.
using SNB = LPOLESTR*;

// ---- Modes and flags ------------------------------------------------------

constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_SIMPLE = 0x08000000;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_PRIORITY = 0x00040000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
constexpr DWORD STGM_NOSCRATCH = 0x00100000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;

constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD STGC_OVERWRITE = 1;
constexpr DWORD STGC_ONLYIFCURRENT = 2;
constexpr DWORD STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4;
constexpr DWORD STGC_CONSOLIDATE = 8;
// Ours: after the commit, every sector and mini sector that the committed
// state does not use is overwritten with zeros (and the file's unused end with
// them before it is cut off), so that bytes of deleted or rewritten streams do
// not stay in the file. Only while no other opener has the file (another may
// still read an older state); it takes the place of STGC_CONSOLIDATE, whose
// copy would leave the old bytes in the replaced file.
constexpr DWORD STGC_WIPEFREE = 0x100;

constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STATFLAG_NOOPEN = 2;

constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGTY_LOCKBYTES = 3;
constexpr DWORD STGTY_PROPERTY = 4;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr DWORD STGMOVE_MOVE = 0;
constexpr DWORD STGMOVE_COPY = 1;

constexpr DWORD LOCK_WRITE = 1;
constexpr DWORD LOCK_EXCLUSIVE = 2;
constexpr DWORD LOCK_ONLYONCE = 4;

constexpr DWORD STGFMT_STORAGE = 0;
constexpr DWORD STGFMT_FILE = 3;
constexpr DWORD STGFMT_ANY = 4;
constexpr DWORD STGFMT_DOCFILE = 5;

// ---- Element description --------------------------------------------------

struct STATSTG {
    // The element's name from the task allocator (CoTaskMemAlloc); the
    // receiver frees it. Null when STATFLAG_NONAME was given.
    LPOLESTR pwcsName = nullptr;
    DWORD type = 0;  // STGTY_...
    ULARGE_INTEGER cbSize{};
    FILETIME mtime{};
    FILETIME ctime{};
    FILETIME atime{};
    DWORD grfMode = 0;
    DWORD grfLocksSupported = 0;
    CLSID clsid{};
    DWORD grfStateBits = 0;
    DWORD reserved = 0;
};

struct STGOPTIONS {
    USHORT usVersion = 1;
    USHORT reserved = 0;
    ULONG ulSectorSize = 512;  // 512 or 4096
    const WCHAR* pwcsTemplateFile = nullptr;
};

// ---- Interfaces -------------------------------------------------------------
// Every method returns an HRESULT and never throws. Out pointers are set to
// null (or 0) first. Counts returned through an out pointer may be skipped by
// passing null.

struct ISequentialStream : IUnknown {
    // Reads up to cb bytes; fewer (down to 0) at the end of the data: a short
    // read is reported through the count, never padded.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

// A stream of an open storage. Position and size are 64-bit; a stream opened
// write-only refuses Read with STG_E_ACCESSDENIED, one opened read-only
// refuses Write and SetSize. Writing past the end, or SetSize beyond it, fills
// the bytes between with zeros. Once the storage that opened it is released
// or reverted, or the element is destroyed, every call gives STG_E_REVERTED.
struct IStream : ISequentialStream {
    // STREAM_SEEK_SET takes the move as unsigned; a position before the start
    // gives STG_E_INVALIDFUNCTION and leaves the position.
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    // Copies cb bytes (or up to the end) from the position to pstm's position.
    virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                           ULARGE_INTEGER* pcbWritten) = 0;
    // Streams of a compound file have no transaction of their own: Commit
    // hands buffered bytes to the storage, Revert does nothing.
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    // Region locks are not offered by compound file streams:
    // STG_E_INVALIDFUNCTION.
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    // A second object on the same data with a position of its own.
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

// Walks the elements of one storage, in the order in which the storage
// keeps them (by name length, then by name ignoring letter case). The names
// are those of the elements when the walk was started or last reset.
struct IEnumSTATSTG : IUnknown {
    // S_OK when celt elements were given, S_FALSE when fewer.
    virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

protected:
    ~IEnumSTATSTG() = default;
};

// A storage: a folder of named streams and storages.
//
// Names: 1 to 31 UTF-16 units without '/', '\', ':' or '!', else
// STG_E_INVALIDNAME. Names keep their letter case; lookups ignore it.
// Streams and storages are opened with STGM_SHARE_EXCLUSIVE (else
// STG_E_INVALIDFLAG) and each element can be open once: opening or replacing
// an element that is open gives STG_E_ACCESSDENIED. Access beyond the
// storage's own (writing into a read-only storage) gives STG_E_ACCESSDENIED.
// A missing element gives STG_E_FILENOTFOUND; creating one that exists
// without STGM_CREATE gives STG_E_FILEALREADYEXISTS (with STGM_CREATE the old
// element, stream or storage, is destroyed first).
//
// Transactions: a root opened with STGM_TRANSACTED keeps its changes to
// itself (every object of that root sees them at once) until Commit; Revert,
// or releasing the root without Commit, discards them (the file's bytes stay
// as they were). A root opened direct writes stream bytes through to the
// medium as they leave a small buffer; its structure (elements, sizes) is
// written by Commit and when the root is released. After a crash a direct
// file opens with the structure of its last Commit (or of its creation):
// streams not written since hold their bytes, a stream written since may
// hold old bytes, new ones or a mix, and what was created since is gone.
// Storages below a root share its transaction (STGM_TRANSACTED on them gives
// STG_E_INVALIDFLAG). Releasing or reverting a storage makes every element
// opened through it give STG_E_REVERTED.
struct IStorage : IUnknown {
    virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                  IStorage** ppstg) = 0;
    // pstgPriority and snbExclude are not offered: STG_E_INVALIDPARAMETER
    // when given.
    virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                DWORD reserved, IStorage** ppstg) = 0;
    // Copies every element (and the class) into pstgDest, which may be any
    // storage: a stream replaces one of the same name there, a storage is
    // merged into one of the same name. Elements named in snbExclude, and
    // streams or storages when IID_IStream or IID_IStorage is in
    // rgiidExclude, are left out. Copying into a storage below this one gives
    // STG_E_ACCESSDENIED.
    virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
    // Copies one element to pstgDest under a new name and, with
    // STGMOVE_MOVE, destroys it here.
    virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                  DWORD grfFlags) = 0;
    // On a transacted root: writes the changes so that the medium holds
    // either the old or the new state whatever happens meanwhile (new sectors
    // first, the header last, flushed before and after). STGC_ONLYIFCURRENT
    // gives STG_E_NOTCURRENT when another opener committed since this one
    // opened or last committed. STGC_CONSOLIDATE on a file also compacts it
    // (a new file written beside it replaces it) when no other opener has it
    // open. On a direct root: flushes. Below the root: S_OK, the changes
    // belong to the root's transaction.
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
    // Destroys a stream, or a storage with everything below it; elements
    // that are open become reverted.
    virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
    // Null times are left as they are. The format keeps times for storages
    // only; for a stream the call succeeds and keeps nothing.
    virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                    const FILETIME* pmtime) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    // The root's name is the path it was opened with (null on lock bytes).
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~IStorage() = default;
};

// A flat array of bytes under a compound file.
struct ILockBytes : IUnknown {
    virtual HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER cb) = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~ILockBytes() = default;
};

extern const IID IID_ISequentialStream;
extern const IID IID_IStream;
extern const IID IID_IStorage;
extern const IID IID_IEnumSTATSTG;
extern const IID IID_ILockBytes;

// ---- Compound files on disk -----------------------------------------------
//
// Sharing: the access and share bits of a root open hold against every other
// open of the same file, in this process or another (open file description
// locks): a conflicting open gives STG_E_SHAREVIOLATION. A read-only opener
// beside a transacted writer (deny-write or deny-none) sees the file as it was
// committed when it opened, whatever the writer commits later. A write open of
// a file that is not writable, or that lies in a folder that is not writable,
// gives STG_E_ACCESSDENIED (the mode bits count even for the superuser).
// Direct roots with write access must be STGM_SHARE_EXCLUSIVE.
//
// Failures: a missing file STG_E_FILENOTFOUND, a missing folder
// STG_E_PATHNOTFOUND, a file that is not a compound file
// STG_E_FILEALREADYEXISTS, a damaged header STG_E_INVALIDHEADER, other damage
// (a sector, chain, directory entry or size that does not fit the file)
// STG_E_DOCFILECORRUPT; a full disk STG_E_MEDIUMFULL. Damage also leaves a
// description in the thread's error slot (GetErrorInfo), e.g. "The compound
// file is damaged: FAT chain loops at offset 0x1200", and in the trace. Every
// function here that opens or creates a root empties the slot first.

// Creates a compound file. STGM_CREATE replaces an existing file, otherwise an
// existing file gives STG_E_FILEALREADYEXISTS. A null name makes a temporary
// file in the private temporary folder, which needs STGM_DELETEONRELEASE;
// STGM_DELETEONRELEASE removes the file when the root is released. stgfmt is
// STGFMT_DOCFILE or STGFMT_STORAGE; pStgOptions chooses the sector size (512
// when null). riid must be IID_IStorage.
HRESULT StgCreateStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs,
                           STGOPTIONS* pStgOptions, void* pSecurityDescriptor, REFIID riid, void** ppObjectOpen);
// Opens a compound file; the options are not needed (the file knows its
// sector size).
HRESULT StgOpenStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs,
                         STGOPTIONS* pStgOptions, void* reserved2, REFIID riid, void** ppObjectOpen);
// pstgPriority and snbExclude must be null (STG_E_INVALIDPARAMETER).
HRESULT StgOpenStorage(const WCHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, an error when it cannot
// be read.
HRESULT StgIsStorageFile(const WCHAR* pwcsName);
// Ours: the device and inode of the file that a root storage opened on a file
// reads and writes (after a consolidation, the copy's), whatever its path
// names now. E_NOTIMPL for a root on memory or lock bytes, E_INVALIDARG for
// anything but a root of this library.
HRESULT StgGetFileIdentity(IStorage* pRoot, std::uint64_t* device, std::uint64_t* inode);

// ---- Compound files on lock bytes -----------------------------------------

// A new, empty compound file with 512-byte sectors on the lock bytes, which
// the root holds a reference to.
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);
HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt);

// ---- Movable global memory --------------------------------------------------
// A block of bytes reached through a handle. GlobalLock gives its address and
// counts locks; GlobalReAlloc may move it (locked or not), so the address is
// taken again after every reallocation. Invalid handles give 0 or null.

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of the size (0 allowed); null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// Resizes the block and returns its handle (the same one), or null with the
// block unchanged. GMEM_ZEROINIT zeros the bytes added.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
size_t GlobalSize(HGLOBAL hMem);
// The block's address (null for an empty block), counting one lock.
void* GlobalLock(HGLOBAL hMem);
// TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL hMem);
// Null on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL hMem);

// Lock bytes over a block: a null handle makes a new empty block. The size is
// the block's size at creation; the block grows as the lock bytes do (it may
// be larger than the data: Stat gives the size). fDeleteOnRelease frees the
// block when the lock bytes are released.
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
// The block under lock bytes made by CreateILockBytesOnHGlobal; E_INVALIDARG
// for other lock bytes.
HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal);
// A stream over a block, in the same way; its size is the block's size at
// creation. Writing may leave the block larger than the stream (Stat gives
// the stream's size). Clones share the block and its size.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// other streams.
HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);
