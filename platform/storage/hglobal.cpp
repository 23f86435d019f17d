// Movable global memory, and lock bytes and streams over it.
#include "platform/storage/storage.h"

#include "platform/storage/comobject_p.h"
#include "platform/storage/streamops_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// What an HGLOBAL points to. The handle is the address of this header, not of the data, so it
// stays the same when GlobalReAlloc moves the data. data is null exactly while size is 0. The lock
// count only feeds GlobalUnlock's result: it holds back neither GlobalReAlloc nor GlobalFree, so a
// pointer from GlobalLock is good only until one of them runs.
struct GlobalBlock {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    unsigned locks = 0;
};

// Guards the set of live blocks and the headers in it. It is not recursive: code that holds it
// must not call GlobalSize, GlobalLock or the other Global functions, which take it themselves.
std::mutex g_blocksMutex;
std::unordered_set<GlobalBlock*>& Blocks()
{
    // Allocated once and never destroyed, so handles can still be looked up and freed while other
    // static objects are being torn down.
    static auto* blocks = new std::unordered_set<GlobalBlock*>;
    return *blocks;
}

// The block behind a handle, or null for a handle that is not one. The
// caller holds g_blocksMutex.
GlobalBlock* Find(HGLOBAL handle)
{
    // The cast pointer is only compared with the set's members, not followed, so a handle that was
    // already freed or never was one can be asked about.
    auto* block = static_cast<GlobalBlock*>(handle);
    return Blocks().count(block) ? block : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block)
        return nullptr;
    // A block of 0 bytes is a valid handle without data; GlobalReAlloc can give it data later.
    if (dwBytes) {
        block->data = static_cast<std::uint8_t*>(std::malloc(dwBytes));
        if (!block->data) {
            delete block;
            return nullptr;
        }
        if (uFlags & GMEM_ZEROINIT)
            std::memset(block->data, 0, dwBytes);
    }
    block->size = dwBytes;
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    // The insertion allocates and may throw; the block is undone here so that the caller sees the
    // same null as for any other lack of memory.
    try {
        Blocks().insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block->data);
        delete block;
        return nullptr;
    }
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags)
{
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    GlobalBlock* block = Find(hMem);
    if (!block)
        return nullptr;
    // Handled apart because realloc with size 0 differs between C libraries. The handle stays
    // valid and empty.
    if (dwBytes == 0) {
        std::free(block->data);
        block->data = nullptr;
        block->size = 0;
        return hMem;
    }
    // The result goes into a local first: when realloc fails, the old data is still allocated and
    // the block keeps its pointer and size.
    auto* data = static_cast<std::uint8_t*>(std::realloc(block->data, dwBytes));
    if (!data)
        return nullptr;
    // Only the added part is cleared: growing from 8 to 20 bytes zeroes bytes 8 to 19. It needs
    // the old size, so block->size is updated afterwards.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > block->size)
        std::memset(data + block->size, 0, dwBytes - block->size);
    block->data = data;
    block->size = dwBytes;
    return hMem;
}

size_t GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    GlobalBlock* block = Find(hMem);
    // 0 stands for an empty block as well as for an unknown handle; callers that must tell them
    // apart use Find.
    return block ? block->size : 0;
}

void* GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    GlobalBlock* block = Find(hMem);
    if (!block)
        return nullptr;
    // An empty block is counted as locked too, though the pointer returned for it is null.
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    GlobalBlock* block = Find(hMem);
    if (!block || block->locks == 0)
        return FALSE;
    --block->locks;
    // TRUE means that locks remain. After two GlobalLock calls the first unlock gives TRUE and the
    // second FALSE; FALSE also answers an unknown handle or one that is not locked.
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_blocksMutex);
    GlobalBlock* block = Find(hMem);
    // Success is null, and failure hands the handle back, so the result is not to be taken for a
    // new handle.
    if (!block)
        return hMem;
    Blocks().erase(block);
    std::free(block->data);
    delete block;
    return nullptr;
}

namespace {

// A block with a size of its own, which may be less than the block's.
struct HGlobalBytes {
    // The handle, its ownership and the logical size, shared through a shared_ptr by a stream and
    // its clones. size never exceeds GlobalSize(handle) as long as the block is resized only
    // through this struct; bytes between the two are spare and may hold old data.
    HGLOBAL handle = nullptr;
    bool bDeleteOnRelease = false;
    std::uint64_t size = 0;

    // Runs when the last object sharing these bytes goes, so releasing one clone does not take the
    // memory from the others.
    ~HGlobalBytes()
    {
        if (bDeleteOnRelease)
            GlobalFree(handle);
    }

    // Makes the block hold at least n bytes; spare room when asked.
    HRESULT Reserve(std::uint64_t n, bool spare)
    {
        // Besides fitting n into size_t, the limit protects the sum below: there have is less than
        // n, so have + have / 2 cannot overflow.
        if (n > SIZE_MAX / 2)
            return STG_E_MEDIUMFULL;
        std::size_t have = GlobalSize(handle);
        if (n <= have)
            return S_OK;
        std::size_t want = static_cast<std::size_t>(n);
        // Growing by half keeps a run of small writes from reallocating each time: with 1000
        // bytes, a need for 1001 makes 1500, while a need for 4000 makes 4000.
        if (spare)
            want = std::max(want, have + have / 2);
        if (!GlobalReAlloc(handle, want, GMEM_MOVEABLE))
            return STG_E_MEDIUMFULL;
        return S_OK;
    }

    HRESULT ReadAt(std::uint64_t offset, void* out, ULONG cb, ULONG* read) const
    {
        *read = 0;
        // Reading at or past the end succeeds with 0 bytes; it also keeps size - offset below from
        // wrapping around.
        if (offset >= size)
            return S_OK;
        // Cut at the logical size, not the block's: size 10, offset 8 and cb 5 give 2 bytes. The
        // minimum is taken in 64 bits before the cast, and cannot exceed cb.
        ULONG take = static_cast<ULONG>(std::min<std::uint64_t>(cb, size - offset));
        void* data = GlobalLock(handle);
        if (take && data)
            std::memcpy(out, static_cast<std::uint8_t*>(data) + offset, take);
        GlobalUnlock(handle);
        *read = take;
        return S_OK;
    }

    HRESULT WriteAt(std::uint64_t offset, const void* in, ULONG cb, bool spare)
    {
        // An empty write leaves the size alone even when the offset lies past the end.
        if (cb == 0)
            return S_OK;
        // Checked before the addition, so that end cannot wrap to a small number and pass Reserve.
        if (offset > UINT64_MAX - cb)
            return STG_E_MEDIUMFULL;
        const std::uint64_t end = offset + cb;
        HRESULT hr = Reserve(end, spare);
        if (FAILED(hr))
            return hr;
        // Locked only after Reserve, which may move the data.
        auto* data = static_cast<std::uint8_t*>(GlobalLock(handle));
        // A write past the end zeroes the gap, as spare room may hold old bytes. With size 4, 3
        // bytes at offset 10 clear bytes 4 to 9 and make the size 13.
        if (offset > size)
            std::memset(data + size, 0, static_cast<std::size_t>(offset - size));
        std::memcpy(data + offset, in, cb);
        GlobalUnlock(handle);
        // Overwriting inside the data must not shorten it.
        size = std::max(size, end);
        return S_OK;
    }

    // With exact the block itself becomes n bytes, also when shrinking. Without it the block only
    // grows, and a smaller n just lowers the logical size.
    HRESULT Resize(std::uint64_t n, bool exact)
    {
        if (exact) {
            if (n > SIZE_MAX / 2)
                return STG_E_MEDIUMFULL;
            if (n != GlobalSize(handle) && !GlobalReAlloc(handle, static_cast<std::size_t>(n), GMEM_MOVEABLE))
                return STG_E_MEDIUMFULL;
        } else {
            HRESULT hr = Reserve(n, false);
            if (FAILED(hr))
                return hr;
        }
        // Needed even when the block did not grow: after a cut from 100 to 10 bytes without exact,
        // growing to 50 would otherwise bring back the old bytes 10 to 49.
        if (n > size) {
            auto* data = static_cast<std::uint8_t*>(GlobalLock(handle));
            std::memset(data + size, 0, static_cast<std::size_t>(n - size));
            GlobalUnlock(handle);
        }
        size = n;
        return S_OK;
    }

    // The nameless statistics of an object of the type over these bytes.
    HRESULT Stat(DWORD type, STATSTG* out) const
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = STATSTG{};
        out->type = type;
        out->cbSize.QuadPart = size;
        return S_OK;
    }
};

// Each call makes a separate HGlobalBytes, so two objects created over one handle share the memory
// but keep sizes of their own; only Clone shares the size. A null handle means a new, empty block.
HRESULT MakeBytes(HGLOBAL handle, BOOL deleteOnRelease, std::shared_ptr<HGlobalBytes>* bytes)
{
    bool made = false;
    if (!handle) {
        handle = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!handle)
            return E_OUTOFMEMORY;
        made = true;
    } else {
        // The lock ends with this branch, before GlobalSize below takes the same mutex.
        std::lock_guard<std::mutex> lock(g_blocksMutex);
        if (!Find(handle))
            return E_INVALIDARG;
    }
    try {
        *bytes = std::make_shared<HGlobalBytes>();
    } catch (const std::bad_alloc&) {
        // Only a block made here is freed; on this failure the caller's handle stays the caller's.
        if (made)
            GlobalFree(handle);
        return E_OUTOFMEMORY;
    }
    (*bytes)->handle = handle;
    (*bytes)->bDeleteOnRelease = deleteOnRelease != FALSE;
    (*bytes)->size = GlobalSize(handle);
    return S_OK;
}

// Lock bytes over the shared bytes. Writes ask for no spare room and SetSize is exact, so growth
// makes the block just as large as the data needs.
class CHGlobalLockBytes final : public storage::CRefCounted<ILockBytes> {
public:
    explicit CHGlobalLockBytes(std::shared_ptr<HGlobalBytes> bytes) : m_pBytes(std::move(bytes)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_ILockBytes}); }

    HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        ULONG read = 0;
        // A null buffer is fine as long as nothing is asked for.
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        HRESULT hr = m_pBytes->ReadAt(ulOffset.QuadPart, pv, cb, &read);
        if (pcbRead)
            *pcbRead = read;
        return hr;
    }
    HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        // Zeroed first, so that every failure below reports 0 bytes written.
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        HRESULT hr = m_pBytes->WriteAt(ulOffset.QuadPart, pv, cb, false);
        if (SUCCEEDED(hr) && pcbWritten)
            *pcbWritten = cb;
        return hr;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER cb) override { return m_pBytes->Resize(cb.QuadPart, true); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* pstatstg, DWORD) override { return m_pBytes->Stat(STGTY_LOCKBYTES, pstatstg); }

    HGLOBAL Handle() const { return m_pBytes->handle; }

private:
    ~CHGlobalLockBytes() override = default;
    std::shared_ptr<HGlobalBytes> m_pBytes;
};

// A stream adds a position to the shared bytes. Its writes reserve spare room, so GlobalSize of
// its handle can exceed the size Stat reports; code that takes the handle should get the length
// from Stat.
class CHGlobalStream final : public storage::CRefCounted<IStream> {
public:
    explicit CHGlobalStream(std::shared_ptr<HGlobalBytes> bytes) : m_pBytes(std::move(bytes)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_ISequentialStream, &IID_IStream});
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        ULONG read = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        HRESULT hr = m_pBytes->ReadAt(m_nPosition, pv, cb, &read);
        // Moves by what was read, not by cb, so the position stops at the end of the data.
        m_nPosition += read;
        if (pcbRead)
            *pcbRead = read;
        return hr;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        HRESULT hr = m_pBytes->WriteAt(m_nPosition, pv, cb, true);
        if (FAILED(hr))
            return hr;
        // Reached only on success; a failed write leaves the position where it was.
        m_nPosition += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        return storage::SeekPosition(m_nPosition, m_pBytes->size, dlibMove, dwOrigin, plibNewPosition);
    }
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override { return m_pBytes->Resize(libNewSize.QuadPart, false); }
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        // Reads through the stream's own position, so copying advances it like Read does. The cast
        // relies on CopyToStream asking for pieces that fit a ULONG.
        auto read = [this](void* buffer, std::size_t want, std::size_t* got) {
            ULONG count = 0;
            HRESULT hr = m_pBytes->ReadAt(m_nPosition, buffer, static_cast<ULONG>(want), &count);
            m_nPosition += count;
            *got = count;
            return hr;
        };
        return storage::CopyToStream(read, pstm, cb, pcbRead, pcbWritten);
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* pstatstg, DWORD) override { return m_pBytes->Stat(STGTY_STREAM, pstatstg); }
    HRESULT Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        // The clone shares bytes and size, so a write through one shows in the other, but from
        // here on each moves its own position.
        auto* clone = new (std::nothrow) CHGlobalStream(m_pBytes);
        *ppstm = clone;
        if (!clone)
            return E_OUTOFMEMORY;
        clone->m_nPosition = m_nPosition;
        return S_OK;
    }

    HGLOBAL Handle() const { return m_pBytes->handle; }

private:
    ~CHGlobalStream() override = default;
    std::shared_ptr<HGlobalBytes> m_pBytes;
    std::uint64_t m_nPosition = 0;
};

}  // namespace

namespace {

// Object comes first because callers name it, while Interface is deduced from the out pointer.
template <class Object, class Interface>
HRESULT CreateOver(HGLOBAL hGlobal, BOOL fDeleteOnRelease, Interface** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    std::shared_ptr<HGlobalBytes> bytes;
    HRESULT hr = MakeBytes(hGlobal, fDeleteOnRelease, &bytes);
    if (FAILED(hr))
        return hr;
    *out = new (std::nothrow) Object(std::move(bytes));
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class Object, class Interface>
HRESULT HandleFrom(Interface* object, HGLOBAL* phglobal)
{
    if (!phglobal)
        return E_INVALIDARG;
    *phglobal = nullptr;
    // Accepts only objects of this file's own class; another implementation of the interface, or
    // null, gives a null result here and E_INVALIDARG. The handle handed out still belongs to the
    // object's bytes and is freed with them if they were created to delete on release.
    auto* mine = dynamic_cast<Object*>(object);
    if (!mine)
        return E_INVALIDARG;
    *phglobal = mine->Handle();
    return S_OK;
}

}  // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt)
{
    return CreateOver<CHGlobalLockBytes>(hGlobal, fDeleteOnRelease, pplkbyt);
}

HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal)
{
    return HandleFrom<CHGlobalLockBytes>(plkbyt, phglobal);
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm)
{
    return CreateOver<CHGlobalStream>(hGlobal, fDeleteOnRelease, ppstm);
}

HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal)
{
    return HandleFrom<CHGlobalStream>(pstm, phglobal);
}
