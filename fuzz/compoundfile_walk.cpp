/*
 * Runs one input through the compound file code in two passes over the same in-memory block: a
 * read-only pass that reads everything, then a transacted pass that adds a stream, commits and
 * reopens. LockBytesOver makes the block, Walk goes down through the storages and ReadStream
 * drains each stream it meets. Input that does not open counts as success. Once it has opened, a
 * failure to change or reopen it gives false, while a stream of the wrong length traps on the
 * spot.
 */
#include "fuzz/compoundfile_walk.h"

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <cstring>
#include <vector>

namespace {

// Reads in blocks of 4096 until a read gives nothing: 5000 bytes come as 4096, 904 and 0. A read
// that fails midway leaves the total short and so traps too.
void ReadStream(IStream* stream)
{
    STATSTG st;
    if (stream->Stat(&st, STATFLAG_NONAME) != S_OK)
        return;
    std::vector<std::uint8_t> buffer(4096);
    ULONG got = 0;
    std::uint64_t total = 0;
    while (stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got) == S_OK && got > 0)
        total += got;
    if (total != st.cbSize.QuadPart)
        __builtin_trap();  // a stream must read as long as it says it is
}

// Reads everything below a storage; gives the number of elements seen.
int Walk(IStorage* storage)
{
    CComPtr<IEnumSTATSTG> walker;
    if (storage->EnumElements(0, nullptr, 0, &walker) != S_OK)
        return 0;
    int seen = 0;
    STATSTG st;
    ULONG fetched = 0;
    while (walker->Next(1, &st, &fetched) == S_OK && fetched == 1) {
        ++seen;
        const DWORD mode = STGM_READ | STGM_SHARE_EXCLUSIVE;
        if (st.type == STGTY_STREAM) {
            CComPtr<IStream> stream;
            if (storage->OpenStream(st.pwcsName, nullptr, mode, 0, &stream) == S_OK)
                ReadStream(stream);
        } else {
            CComPtr<IStorage> sub;
            if (storage->OpenStorage(st.pwcsName, nullptr, mode, nullptr, 0, &sub) == S_OK)
                seen += Walk(sub);
        }
        // The enumerator allocates the name for its caller, so it is freed here, after the open
        // calls have used it.
        CoTaskMemFree(st.pwcsName);
    }
    return seen;
}

ILockBytes* LockBytesOver(const std::uint8_t* data, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    if (size) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    ILockBytes* bytes = nullptr;
    // TRUE hands the block to the new object, which frees it on its last release; only when this
    // call fails is the block still ours to free.
    if (CreateILockBytesOnHGlobal(block, TRUE, &bytes) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    return bytes;
}

}  // namespace

bool WalkCompoundFile(const std::uint8_t* data, std::size_t size)
{
    CComPtr<ILockBytes> bytes;
    // Attach takes over the reference LockBytesOver returns without adding one.
    bytes.Attach(LockBytesOver(data, size));
    if (!bytes)
        return true;
    {
        CComPtr<IStorage> root;
        if (StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root) != S_OK)
            return true;
        Walk(root);
    }
    // What opened can be changed, committed and read again.
    {
        // The read-only root is released by now; each exclusive open follows the end of the one
        // before.
        CComPtr<IStorage> root;
        const DWORD rw = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        if (StgOpenStorageOnILockBytes(bytes.get(), nullptr, rw | STGM_TRANSACTED, nullptr, 0, &root) != S_OK)
            return false;
        CComPtr<IStream> stream;
        if (root->CreateStream(u"fuzz", STGM_CREATE | rw, 0, 0, &stream) != S_OK)
            return false;
        static const std::uint8_t bytesToWrite[5000] = {1};
        if (stream->Write(bytesToWrite, sizeof bytesToWrite, nullptr) != S_OK)
            return false;
        // In transacted mode the new stream reaches the bytes only with this commit.
        if (root->Commit(STGC_DEFAULT) != S_OK)
            return false;
    }
    CComPtr<IStorage> again;
    if (StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &again) != S_OK)
        return false;
    Walk(again);
    CComPtr<IStream> written;
    if (again->OpenStream(u"fuzz", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &written) != S_OK)
        return false;
    STATSTG st;
    return written->Stat(&st, STATFLAG_NONAME) == S_OK && st.cbSize.QuadPart == 5000;
}
