/*
 * Implements the storage, stream and enumerator objects that callers hold, as thin layers over one
 * CompoundFile. The objects of a root share a CRootContext with the file, the root's name and a
 * table of open elements by id, while each object keeps only its own id, mode and parent. Calls
 * check reverted state, arguments and access before they reach the file. Open objects form a tree
 * through parent and children links, and releasing, reverting or destroying a node marks
 * everything opened below it as reverted before the file changes or closes. MakeRootStorage starts
 * such a tree and takes over the file.
 */
#include "platform/storage/objects_p.h"

#include "platform/storage/comobject_p.h"
#include "platform/storage/streamops_p.h"

#include <algorithm>
#include <cstring>
#include <new>

// QueryInterface and the exclusion list of CopyTo compare against these values, so they must stay
// equal to the published interface identifiers that callers use.
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3A}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumSTATSTG = {0x0000000D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ILockBytes = {0x0000000A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace storage {

namespace {

// Bounds the memory CopyStreamInto uses, whatever the length of the stream, and keeps each piece
// well within the ULONG count that IStream::Write takes.
constexpr std::size_t kCopyChunk = 64 * 1024;

// Returns null when the allocation fails. The extra unit is for the terminator: a name of 3 units
// takes (3 + 1) * 2 = 8 bytes.
LPOLESTR CopyName(const std::u16string& name)
{
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return nullptr;
    std::memcpy(out, name.data(), name.size() * sizeof(OLECHAR));
    out[name.size()] = 0;
    return out;
}

// What an element of a storage may be opened or created with.
HRESULT CheckElementMode(DWORD mode, bool create)
{
    // The literals 3 and 0x70 cover the access and share fields. The remaining names are listed so
    // that a known but unsupported flag passes this test and gets its own answer below.
    constexpr DWORD known = 3 | 0x70 | STGM_CREATE | STGM_TRANSACTED | STGM_DELETEONRELEASE | STGM_NOSCRATCH |
                            STGM_NOSNAPSHOT | STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE | STGM_DIRECT_SWMR;
    if ((mode & ~known) || (mode & 3) == 3)
        return STG_E_INVALIDFLAG;
    // The share field is compared as a whole, not bit by bit, because its values overlap:
    // STGM_SHARE_DENY_READ (0x30) contains the bit of STGM_SHARE_EXCLUSIVE (0x10). A mode of 0x12
    // passes, 0x32 and 0x02 do not.
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE)
        return STG_E_INVALIDFLAG;
    if (mode & STGM_DELETEONRELEASE)
        return STG_E_INVALIDFUNCTION;
    if (mode & (STGM_TRANSACTED | STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE | STGM_DIRECT_SWMR))
        return STG_E_INVALIDFLAG;
    // STGM_CREATE means "replace what is there", which has no sense when opening. STGM_NOSCRATCH
    // and STGM_NOSNAPSHOT get through all the tests and have no effect here.
    if (!create && (mode & STGM_CREATE))
        return STG_E_INVALIDFLAG;
    return S_OK;
}

// A copy by value of what Stat reports about an entry. It holds no reference to the directory, so
// an enumerator can keep it while elements are renamed or destroyed.
struct ElementInfo {
    std::u16string name;
    DWORD type = 0;
    std::uint64_t size = 0;
    std::uint64_t ctime = 0;
    std::uint64_t mtime = 0;
    CLSID clsid{};
    DWORD stateBits = 0;
};

ElementInfo InfoOf(const Entry& e)
{
    ElementInfo info;
    info.name = e.name;
    info.type = e.IsStorage() ? STGTY_STORAGE : STGTY_STREAM;
    // A storage reports size 0, so whatever its entry holds in the size field does not reach
    // callers.
    info.size = e.IsStorage() ? 0 : e.size;
    info.ctime = e.ctime;
    info.mtime = e.mtime;
    info.clsid = e.clsid;
    info.stateBits = e.stateBits;
    return info;
}

// Clears the whole structure first, so a failed name allocation leaves pwcsName null and the
// caller has nothing to free. The access time is not filled in and stays zero.
HRESULT FillStat(const ElementInfo& info, DWORD mode, DWORD flags, STATSTG* st)
{
    *st = STATSTG{};
    if (!(flags & STATFLAG_NONAME)) {
        st->pwcsName = CopyName(info.name);
        if (!st->pwcsName)
            return STG_E_INSUFFICIENTMEMORY;
    }
    st->type = info.type;
    st->cbSize.QuadPart = info.size;
    st->ctime = FILETIME::FromUInt64(info.ctime);
    st->mtime = FILETIME::FromUInt64(info.mtime);
    st->grfMode = mode;
    st->clsid = info.clsid;
    st->grfStateBits = info.stateBits;
    return S_OK;
}

class CStorage;

// A stream object is an element id plus a position. The bytes and the size live in the file, so
// several objects on the same id see each other's writes at once.
class CStream final : public CRefCounted<IStream>, public COpenElement {
public:
    CStream(std::shared_ptr<CRootContext> context, std::uint32_t id, DWORD mode, COpenElement* parent)
        : COpenElement(std::move(context), id, mode, parent)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_ISequentialStream, &IID_IStream});
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (m_bReverted)
            return STG_E_REVERTED;
        // A null buffer is refused even for cb 0, unlike in Write, which accepts null when there
        // is nothing to write.
        if (!pv)
            return STG_E_INVALIDPOINTER;
        if (!CanRead())
            return STG_E_ACCESSDENIED;
        std::size_t got = 0;
        HRESULT hr = File().Read(m_id, m_nPosition, pv, cb, &got);
        // The position moves by what was delivered, even when the read failed partway, so position
        // and reported count always agree.
        m_nPosition += got;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(got);
        return hr;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (m_bReverted)
            return STG_E_REVERTED;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!CanWrite())
            return STG_E_ACCESSDENIED;
        if (cb == 0)
            return S_OK;
        HRESULT hr = File().Write(m_id, m_nPosition, pv, cb);
        // A failed write reports 0 bytes and leaves the position alone, although part of the data
        // may have reached the file. On success the count is the full cb; there is no partial
        // success.
        if (FAILED(hr))
            return hr;
        m_nPosition += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        // The size is fetched at each call, so seeking from the end uses the current end even
        // after a clone has grown or cut the stream.
        return SeekPosition(m_nPosition, File().Get(m_id).size, dlibMove, dwOrigin, plibNewPosition);
    }

    HRESULT SetSize(ULARGE_INTEGER libNewSize) override
    {
        if (HRESULT hr = Usable(Need::Write); FAILED(hr))
            return hr;
        return File().SetSize(m_id, libNewSize.QuadPart);
    }

    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (HRESULT hr = Usable(Need::Read); FAILED(hr))
            return hr;
        // CopyToStream pulls the data through this function. It advances this stream's position
        // piece by piece, so after a failure in the target the position stands behind the last
        // bytes read, not the last bytes written.
        auto read = [this](void* buffer, std::size_t want, std::size_t* got) {
            HRESULT hr = File().Read(m_id, m_nPosition, buffer, want, got);
            m_nPosition += *got;
            return hr;
        };
        return CopyToStream(read, pstm, cb, pcbRead, pcbWritten);
    }

    HRESULT Commit(DWORD grfCommitFlags) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        // 15 is the sum of the four standard STGC flags (1, 2, 4 and 8). STGC_WIPEFREE (0x100) is
        // refused here because it concerns the whole file; only a storage's Commit takes it.
        if (grfCommitFlags & ~DWORD{15})
            return STG_E_INVALIDFLAG;
        // Only a direct file has something to push out now. In a transacted file the stream's
        // changes wait for the root's Commit, so success here does not mean that they are on the
        // medium.
        if (CanWrite() && File().GetMode() == CompoundFile::Mode::Direct)
            return File().FlushPages();
        return S_OK;
    }

    HRESULT Revert() override { return m_bReverted ? STG_E_REVERTED : S_OK; }

    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return m_bReverted ? STG_E_REVERTED : STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return m_bReverted ? STG_E_REVERTED : STG_E_INVALIDFUNCTION;
    }

    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (HRESULT hr = CheckStatRequest(pstatstg, grfStatFlag); FAILED(hr))
            return hr;
        return FillStat(InfoOf(File().Get(m_id)), m_mode, grfStatFlag, pstatstg);
    }

    HRESULT Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (m_bReverted)
            return STG_E_REVERTED;
        // The clone becomes a sibling under the same parent and is registered under the same id.
        // It bypasses OpenElement, whose test for an open element would refuse it. The element
        // counts as open until both objects are gone.
        auto* clone = new (std::nothrow) CStream(m_pContext, m_id, m_mode, m_pParent);
        if (!clone)
            return STG_E_INSUFFICIENTMEMORY;
        clone->m_nPosition = m_nPosition;
        *ppstm = clone;
        return S_OK;
    }

private:
    ~CStream() override = default;

    // May lie beyond the end of the stream. It belongs to this object alone; a clone starts with a
    // copy of it.
    std::uint64_t m_nPosition = 0;
};

class CEnum;

// Sub-storages and the root use the same class. The root is the object without a parent whose id
// is CompoundFile::kRoot; both tests are needed, because a reverted sub-storage has lost its
// parent too.
class CStorage final : public CRefCounted<IStorage>, public COpenElement {
public:
    CStorage(std::shared_ptr<CRootContext> context, std::uint32_t id, DWORD mode, COpenElement* parent)
        : COpenElement(std::move(context), id, mode, parent)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IStorage}); }

    // Only a root answers; a released one has no file.
    HRESULT GetFileIdentity(std::uint64_t* device, std::uint64_t* inode)
    {
        if (m_pParent || m_id != CompoundFile::kRoot)
            return E_INVALIDARG;
        if (m_bReverted || !m_pContext->file)
            return STG_E_REVERTED;
        return File().GetFileIdentity(device, inode);
    }

    HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        std::uint32_t id = 0;
        HRESULT hr = CreateElement(pwcsName, grfMode, cfb::kTypeStream, &id);
        return Hand<CStream>(hr, id, grfMode, ppstm);
    }

    HRESULT OpenStream(const OLECHAR* pwcsName, void*, DWORD grfMode, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        std::uint32_t id = 0;
        HRESULT hr = OpenElement(pwcsName, grfMode, cfb::kTypeStream, &id);
        return Hand<CStream>(hr, id, grfMode, ppstm);
    }

    HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD, IStorage** ppstg) override
    {
        if (!ppstg)
            return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        std::uint32_t id = 0;
        HRESULT hr = CreateElement(pwcsName, grfMode, cfb::kTypeStorage, &id);
        return Hand<CStorage>(hr, id, grfMode, ppstg);
    }

    HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD,
                        IStorage** ppstg) override
    {
        if (!ppstg)
            return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        if (pstgPriority || snbExclude)
            return STG_E_INVALIDPARAMETER;
        std::uint32_t id = 0;
        HRESULT hr = OpenElement(pwcsName, grfMode, cfb::kTypeStorage, &id);
        return Hand<CStorage>(hr, id, grfMode, ppstg);
    }

    HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override
    {
        // IDs and names can be excluded only at this level: CopyContent passes no exclusions on
        // when it goes down, so a stream named in snbExclude is still copied when it lies inside a
        // sub-storage.
        if (m_bReverted)
            return STG_E_REVERTED;
        if (!pstgDest || (ciidExclude && !rgiidExclude))
            return STG_E_INVALIDPOINTER;
        if (!CanRead())
            return STG_E_ACCESSDENIED;
        bool skipStreams = false, skipStorages = false;
        for (DWORD i = 0; i < ciidExclude; ++i) {
            skipStreams = skipStreams || rgiidExclude[i] == IID_IStream;
            skipStorages = skipStorages || rgiidExclude[i] == IID_IStorage;
        }
        // This storage itself counts as below it, so copying onto itself is refused as well.
        // Otherwise the copy would add elements to the very tree it is walking.
        if (IsBelowThis(pstgDest, m_id))
            return STG_E_ACCESSDENIED;
        try {
            std::vector<std::u16string> excluded;
            // Names are turned into the same key form that CopyContent builds for each element, so
            // the two can be compared directly. The list ends at its null entry; a null list
            // excludes nothing.
            for (SNB name = snbExclude; name && *name; ++name)
                excluded.push_back(NameKey(*name));
            return CopyContent(m_id, pstgDest, skipStreams, skipStorages, excluded);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }

    HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                          DWORD grfFlags) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        if (!pstgDest)
            return STG_E_INVALIDPOINTER;
        if (grfFlags != STGMOVE_MOVE && grfFlags != STGMOVE_COPY)
            return STG_E_INVALIDFLAG;
        HRESULT hr = CheckElementName(pwcsName);
        if (SUCCEEDED(hr))
            hr = CheckElementName(pwcsNewName);
        if (FAILED(hr))
            return hr;
        // A copy only needs read access here, since the target checks its own. A move also
        // destroys the source and therefore needs write access to this storage.
        if (!CanRead() || (grfFlags == STGMOVE_MOVE && !CanWrite()))
            return STG_E_ACCESSDENIED;
        std::uint32_t id = 0;
        hr = File().Find(m_id, pwcsName, &id);
        if (FAILED(hr))
            return hr;
        // For a storage this stops it from being copied into itself or its own descendants. An
        // open element may be copied but not moved, since moving would revert the object someone
        // is using.
        if (IsBelowThis(pstgDest, id) || (grfFlags == STGMOVE_MOVE && m_pContext->IsOpen(id)))
            return STG_E_ACCESSDENIED;
        try {
            hr = CopyElement(id, pstgDest, pwcsNewName);
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        if (SUCCEEDED(hr) && grfFlags == STGMOVE_MOVE)
            hr = DestroyElement(pwcsName);
        return hr;
    }

    HRESULT Commit(DWORD grfCommitFlags) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        if (grfCommitFlags & ~(DWORD{15} | STGC_WIPEFREE))
            return STG_E_INVALIDFLAG;
        // After this test only the root remains. A sub-storage answers S_OK without writing
        // anything, so a caller who needs the data on the medium must commit the root.
        if (m_pParent || m_id != CompoundFile::kRoot)
            return S_OK;  // the root's transaction holds the changes
        return File().Commit(grfCommitFlags);
    }

    HRESULT Revert() override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        if (m_pParent || File().GetMode() != CompoundFile::Mode::Transacted)
            return S_OK;
        // The children go first because their ids belong to the state that is about to be
        // discarded. The root object itself is not marked and can be used again right away;
        // everything below it has to be reopened.
        RevertChildren();
        return File().Revert();
    }

    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** ppenum) override;

    HRESULT DestroyElement(const OLECHAR* pwcsName) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        HRESULT hr = CheckElementName(pwcsName);
        if (FAILED(hr))
            return hr;
        if (!CanWrite())
            return STG_E_ACCESSDENIED;
        std::uint32_t id = 0;
        hr = File().Find(m_id, pwcsName, &id);
        if (FAILED(hr))
            return hr;
        // Objects on the element or below it must be marked while the entries still exist, for
        // IsWithin needs the tree to find them, and a live object must not keep an id that has
        // been removed.
        RevertOpenWithin(id);
        File().Remove(id);
        return S_OK;
    }

    HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        HRESULT hr = CheckElementName(pwcsOldName);
        if (SUCCEEDED(hr))
            hr = CheckElementName(pwcsNewName);
        if (FAILED(hr))
            return hr;
        if (!CanWrite())
            return STG_E_ACCESSDENIED;
        std::uint32_t id = 0, other = 0;
        hr = File().Find(m_id, pwcsOldName, &id);
        if (FAILED(hr))
            return hr;
        // Finding the new name is the error here, so the result of this lookup is tested the other
        // way round from the one above.
        if (SUCCEEDED(File().Find(m_id, pwcsNewName, &other)))
            return STG_E_FILEALREADYEXISTS;
        if (m_pContext->IsOpen(id))
            return STG_E_ACCESSDENIED;
        return File().Rename(id, pwcsNewName);
    }

    HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME*,
                            const FILETIME* pmtime) override
    {
        if (HRESULT hr = Usable(Need::Write); FAILED(hr))
            return hr;
        // Without a name the times are set on this storage itself. The access time parameter is
        // left unnamed because it is not kept.
        std::uint32_t id = m_id;
        if (pwcsName) {
            HRESULT hr = CheckElementName(pwcsName);
            if (SUCCEEDED(hr))
                hr = File().Find(m_id, pwcsName, &id);
            if (FAILED(hr))
                return hr;
        }
        File().SetTimes(id, pctime, pmtime);
        return S_OK;
    }

    HRESULT SetClass(REFCLSID clsid) override
    {
        if (HRESULT hr = Usable(Need::Write); FAILED(hr))
            return hr;
        File().SetClass(m_id, clsid);
        return S_OK;
    }

    HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override
    {
        if (HRESULT hr = Usable(Need::Write); FAILED(hr))
            return hr;
        File().SetStateBits(m_id, grfStateBits, grfMask);
        return S_OK;
    }

    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (HRESULT hr = CheckStatRequest(pstatstg, grfStatFlag); FAILED(hr))
            return hr;
        try {
            ElementInfo info = InfoOf(File().Get(m_id));
            if (m_id == CompoundFile::kRoot)
                info.name = m_pContext->name;
            HRESULT hr = FillStat(info, m_mode, grfStatFlag, pstatstg);
            // A root without a name must report null, but FillStat allocates a string holding only
            // the terminator for an empty name. It is freed here and replaced by null. With
            // STATFLAG_NONAME the pointer is already null.
            if (SUCCEEDED(hr) && m_id == CompoundFile::kRoot && m_pContext->name.empty() && pstatstg->pwcsName) {
                CoTaskMemFree(pstatstg->pwcsName);
                pstatstg->pwcsName = nullptr;
            }
            return hr;
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }

    // The elements as they are now, for the enumerator.
    HRESULT Snapshot(std::vector<ElementInfo>* elements) const
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        try {
            elements->clear();
            for (std::uint32_t id : File().ChildrenOf(m_id))
                elements->push_back(InfoOf(File().Get(id)));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }

private:
    ~CStorage() override
    {
        // Only the root closes the file; a sub-storage just leaves the tree in the base
        // destructor. Children may outlive the root and keep the context alive, so they must be
        // marked before the file pointer becomes null, or their next call would go through it.
        if (!m_pParent && m_id == CompoundFile::kRoot && !m_bReverted) {
            RevertChildren();
            m_pContext->file->Close();
            m_pContext->file.reset();
        }
    }

    // The object for an element that was found or made (found: the result
    // of that), opened through this storage.
    template <class Object, class Interface>
    HRESULT Hand(HRESULT found, std::uint32_t id, DWORD mode, Interface** out)
    {
        // STGM_CREATE is dropped from the stored mode, since it describes the request and not the
        // open object; Stat then does not report it. The new object gets this storage as its
        // parent, which registers it as open.
        if (FAILED(found))
            return found;
        *out = new (std::nothrow) Object(m_pContext, id, mode & ~STGM_CREATE, this);
        return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
    }

    HRESULT CheckAccessFor(DWORD mode) const
    {
        // Read-write has to pass both tests: with access 2, neither exception applies, so the
        // storage must be readable and writable. STGM_READ asks only for the first, STGM_WRITE
        // only for the second.
        const DWORD access = mode & 3;
        if ((access != STGM_WRITE && !CanRead()) || (access != STGM_READ && !CanWrite()))
            return STG_E_ACCESSDENIED;
        return S_OK;
    }

    // What a request to create or open an element below this storage must
    // pass before the element is looked at.
    HRESULT CheckElementRequest(const OLECHAR* name, DWORD mode, bool create) const
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        HRESULT hr = CheckElementName(name);
        if (SUCCEEDED(hr))
            hr = CheckElementMode(mode, create);
        if (SUCCEEDED(hr))
            hr = CheckAccessFor(mode);
        return hr;
    }

    HRESULT CreateElement(const OLECHAR* name, DWORD mode, std::uint8_t type, std::uint32_t* id)
    {
        HRESULT hr = CheckElementRequest(name, mode, true);
        // Creating changes this storage even when the new element is asked for with STGM_READ,
        // which CheckAccessFor would let through on a read-only storage.
        if (SUCCEEDED(hr) && !CanWrite())
            hr = STG_E_ACCESSDENIED;
        if (FAILED(hr))
            return hr;
        std::uint32_t existing = 0;
        if (SUCCEEDED(File().Find(m_id, name, &existing))) {
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            // Replacing follows a stricter rule than DestroyElement: an open element is refused
            // here, while DestroyElement reverts its objects and goes on.
            if (m_pContext->IsOpen(existing))
                return STG_E_ACCESSDENIED;
            RevertOpenWithin(existing);
            File().Remove(existing);
        }
        return File().Add(m_id, name, type, id);
    }

    HRESULT OpenElement(const OLECHAR* name, DWORD mode, std::uint8_t type, std::uint32_t* id)
    {
        HRESULT hr = CheckElementRequest(name, mode, false);
        if (SUCCEEDED(hr))
            hr = File().Find(m_id, name, id);
        if (FAILED(hr))
            return hr;
        const Entry& e = File().Get(*id);
        // An element of the other kind counts as missing. CopyContent relies on this: opening a
        // name held by a stream as a storage gives STG_E_FILENOTFOUND, and the stream is then
        // replaced.
        if ((type == cfb::kTypeStream) == e.IsStorage())
            return STG_E_FILENOTFOUND;
        if (m_pContext->IsOpen(*id))
            return STG_E_ACCESSDENIED;
        return S_OK;
    }

    // Whether a storage is one of ours, of this file, at or below the element.
    bool IsBelowThis(IStorage* other, std::uint32_t element) const
    {
        // The cast gives null for a storage of another implementation, which cannot lie in this
        // file. A reverted storage is left out because its id may no longer mean anything; its own
        // methods refuse the copy.
        auto* mine = dynamic_cast<CStorage*>(other);
        return mine && mine->m_pContext == m_pContext && !mine->m_bReverted && File().IsWithin(mine->m_id, element);
    }

    void RevertOpenWithin(std::uint32_t element)
    {
        // The objects are collected first because RevertTree erases from the table being walked.
        // Reverting does not delete objects, so the collected pointers stay valid, and one already
        // marked through its parent returns at once.
        std::vector<COpenElement*> doomed;
        for (auto& [id, list] : m_pContext->opens)
            if (File().IsWithin(id, element))
                doomed.insert(doomed.end(), list.begin(), list.end());
        for (COpenElement* open : doomed)
            open->RevertTree();
    }

    HRESULT CopyStreamInto(std::uint32_t id, IStream* out)
    {
        std::vector<std::uint8_t> chunk(kCopyChunk);
        // The size is read once and limits the loop. A stream of 150000 bytes goes over in pieces
        // of 65536, 65536 and 18928 when each read is filled.
        const std::uint64_t size = File().Get(id).size;
        for (std::uint64_t offset = 0; offset < size;) {
            std::size_t got = 0;
            HRESULT hr = File().Read(id, offset, chunk.data(), chunk.size(), &got);
            if (FAILED(hr))
                return hr;
            if (got == 0)
                break;
            ULONG put = 0;
            hr = out->Write(chunk.data(), static_cast<ULONG>(got), &put);
            if (FAILED(hr))
                return hr;
            // A target that accepts fewer bytes without an error is taken as full, so a shortened
            // copy is not reported as success.
            if (put != got)
                return STG_E_MEDIUMFULL;
            offset += got;
        }
        return S_OK;
    }

    HRESULT CopyElement(std::uint32_t id, IStorage* dest, const OLECHAR* name)
    {
        // With STGM_CREATE an existing target element of that name is destroyed first. This
        // function therefore replaces; merging is done by CopyContent before it gets here.
        const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        if (!File().Get(id).IsStorage()) {
            IStream* out = nullptr;
            HRESULT hr = dest->CreateStream(name, mode, 0, 0, &out);
            if (FAILED(hr))
                return hr;
            hr = CopyStreamInto(id, out);
            out->Release();
            return hr;
        }
        IStorage* sub = nullptr;
        HRESULT hr = dest->CreateStorage(name, mode, 0, 0, &sub);
        if (FAILED(hr))
            return hr;
        hr = CopyContent(id, sub, false, false, {});
        sub->Release();
        return hr;
    }

    HRESULT CopyContent(std::uint32_t from, IStorage* dest, bool skipStreams, bool skipStorages,
                        const std::vector<std::u16string>& excluded)
    {
        // The class is copied even when the exclusions leave out every element. State bits and
        // times are not carried over.
        HRESULT hr = dest->SetClass(File().Get(from).clsid);
        if (FAILED(hr))
            return hr;
        for (std::uint32_t id : File().ChildrenOf(from)) {
            const Entry& e = File().Get(id);
            if ((e.IsStorage() ? skipStorages : skipStreams) ||
                std::find(excluded.begin(), excluded.end(), NameKey(e.name)) != excluded.end())
                continue;
            // The name is copied because the target may be another storage of the same file, where
            // adding elements can change the directory that e refers to.
            const std::u16string name = e.name;
            if (!e.IsStorage()) {
                hr = CopyElement(id, dest, name.c_str());
            } else {
                // A storage of the same name is merged into, anything else replaced.
                IStorage* sub = nullptr;
                hr = dest->OpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub);
                if (SUCCEEDED(hr)) {
                    hr = CopyContent(id, sub, false, false, {});
                    // Only a missing storage leads to a new one. Other failures, such as the
                    // target being open already (STG_E_ACCESSDENIED), end the copy and leave what
                    // was copied so far in the target.
                    sub->Release();
                } else if (hr == STG_E_FILENOTFOUND) {
                    hr = CopyElement(id, dest, name.c_str());
                }
            }
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
};

// Walks a snapshot instead of the live directory, so creating or destroying elements during the
// walk cannot disturb it. The reference to the storage keeps that object alive, and with it an
// open root's file, until the enumerator is released.
class CEnum final : public CRefCounted<IEnumSTATSTG> {
public:
    explicit CEnum(CStorage* storage) : m_pStorage(storage) { m_pStorage->AddRef(); }

    // Kept apart from the constructor so that a failure can be returned; a new enumerator is empty
    // until this has succeeded.
    HRESULT Load() { return m_pStorage->Snapshot(&m_elements); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_IEnumSTATSTG});
    }

    HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched)
            *pceltFetched = 0;
        if (!rgelt)
            return STG_E_INVALIDPOINTER;
        // Without a count the caller could not tell how many entries were filled, so it may be
        // left out only when at most one is asked for.
        if (celt > 1 && !pceltFetched)
            return STG_E_INVALIDPARAMETER;
        ULONG fetched = 0;
        while (fetched < celt && m_nNext < m_elements.size()) {
            HRESULT hr = FillStat(m_elements[m_nNext], 0, STATFLAG_DEFAULT, &rgelt[fetched]);
            if (FAILED(hr)) {
                // The reported count is still 0 at this point, so the caller would not free the
                // names already given out.
                for (ULONG i = 0; i < fetched; ++i)
                    CoTaskMemFree(rgelt[i].pwcsName);
                return hr;
            }
            ++fetched;
            ++m_nNext;
        }
        if (pceltFetched)
            *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }

    HRESULT Skip(ULONG celt) override
    {
        // m_nNext never exceeds the number of elements, so the subtraction cannot wrap. With 5
        // elements and m_nNext at 3, skipping 4 moves to 5 and gives S_FALSE; skipping 2 also
        // moves to 5 but gives S_OK.
        std::size_t left = m_elements.size() - m_nNext;
        m_nNext += std::min<std::size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }

    HRESULT Reset() override
    {
        // Set before loading, so the position fits the list even if Load fails. On a reverted
        // storage Load returns before it touches the list, and the old snapshot can be walked
        // again from the start.
        m_nNext = 0;
        return Load();
    }

    HRESULT Clone(IEnumSTATSTG** ppenum) override
    {
        if (!ppenum)
            return STG_E_INVALIDPOINTER;
        *ppenum = nullptr;
        auto* clone = new (std::nothrow) CEnum(m_pStorage);
        if (!clone)
            return STG_E_INSUFFICIENTMEMORY;
        try {
            // The clone takes over this snapshot rather than loading a new one, so both walk the
            // same elements even if the storage has changed since.
            clone->m_elements = m_elements;
        } catch (const std::bad_alloc&) {
            clone->Release();
            return STG_E_INSUFFICIENTMEMORY;
        }
        clone->m_nNext = m_nNext;
        *ppenum = clone;
        return S_OK;
    }

private:
    ~CEnum() override { m_pStorage->Release(); }

    CStorage* m_pStorage;
    std::vector<ElementInfo> m_elements;
    std::size_t m_nNext = 0;
};

// Defined down here because it needs the complete CEnum, which in turn needs the complete
// CStorage.
HRESULT CStorage::EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** ppenum)
{
    if (!ppenum)
        return STG_E_INVALIDPOINTER;
    *ppenum = nullptr;
    if (m_bReverted)
        return STG_E_REVERTED;
    if (!CanRead())
        return STG_E_ACCESSDENIED;
    auto* walker = new (std::nothrow) CEnum(this);
    if (!walker)
        return STG_E_INSUFFICIENTMEMORY;
    HRESULT hr = walker->Load();
    if (FAILED(hr)) {
        walker->Release();
        return hr;
    }
    *ppenum = walker;
    return S_OK;
}

}  // namespace

bool CRootContext::IsOpen(std::uint32_t id) const
{
    auto it = opens.find(id);
    return it != opens.end() && !it->second.empty();
}

COpenElement::COpenElement(std::shared_ptr<CRootContext> context, std::uint32_t id, DWORD mode, COpenElement* parent)
    : m_pContext(std::move(context)), m_id(id), m_mode(mode), m_pParent(parent)
{
    // A root has no parent and is not entered in the table, so IsOpen speaks only of elements
    // opened through a storage.
    if (m_pParent) {
        m_pParent->m_children.push_back(this);
        m_pContext->opens[m_id].push_back(this);
    }
}

COpenElement::~COpenElement()
{
    // A reverted object has already been taken out of both lists, and its former parent may be
    // gone, so nothing may be touched then. Otherwise the objects opened through this one are
    // marked before it leaves the lists.
    if (!m_bReverted) {
        RevertChildren();
        if (m_pParent) {
            auto& siblings = m_pParent->m_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            auto& list = m_pContext->opens[m_id];
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            if (list.empty())
                m_pContext->opens.erase(m_id);
        }
    }
}

void COpenElement::RevertTree()
{
    // When a storage and a stream opened through it are both to be reverted, the storage marks the
    // stream on its way down, and the stream's own turn ends here.
    if (m_bReverted)
        return;
    RevertChildren();
    if (m_pParent) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& list = m_pContext->opens[m_id];
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // An id without open objects is removed from the table, so the table does not grow with
        // every element that was once open.
        if (list.empty())
            m_pContext->opens.erase(m_id);
        m_pParent = nullptr;
    }
    m_bReverted = true;
}

void COpenElement::RevertChildren()
{
    // The list is moved out and then cleared, since a moved-from vector has no guaranteed content.
    // The destructor may call this a second time and must then find it empty.
    std::vector<COpenElement*> children = std::move(m_children);
    m_children.clear();
    for (COpenElement* child : children) {
        // The parent link is cut because the parent may be deleted before the child. The
        // grandchildren are handled next, and the flag set last makes the child's later destructor
        // skip all unregistering.
        child->m_pParent = nullptr;
        child->RevertChildren();
        auto& list = m_pContext->opens[child->m_id];
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
        if (list.empty())
            m_pContext->opens.erase(child->m_id);
        child->m_bReverted = true;
    }
}

HRESULT MakeRootStorage(std::unique_ptr<CompoundFile> file, const std::u16string& name, DWORD mode,
                        IStorage** storage)
{
    *storage = nullptr;
    std::shared_ptr<CRootContext> context;
    try {
        context = std::make_shared<CRootContext>();
        context->name = name;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    // From here the context owns the file, so if the root object cannot be allocated, the file is
    // destroyed together with the context on return.
    context->file = std::move(file);
    auto* root = new (std::nothrow) CStorage(context, CompoundFile::kRoot, mode & ~STGM_CREATE, nullptr);
    if (!root)
        return STG_E_INSUFFICIENTMEMORY;
    *storage = root;
    return S_OK;
}

}  // namespace storage

HRESULT StgGetFileIdentity(IStorage* pRoot, std::uint64_t* device, std::uint64_t* inode)
{
    // A null pointer and a storage of another implementation both give null here and end in
    // E_INVALIDARG. Sub-storages pass the cast and are turned away by the method itself.
    auto* root = dynamic_cast<storage::CStorage*>(pRoot);
    if (!root || !device || !inode)
        return E_INVALIDARG;
    return root->GetFileIdentity(device, inode);
}
