/*
 * Moves OLE storages and streams between an archive and global memory as counted byte runs, and
 * offers a disk file as a COM stream. While a CStgContainer serializes, it is the current
 * container; each CContainedInStg it loads reads its id, gets from that container a sub-storage
 * named after the id, then copies its unpacked blob there. The id must therefore come before the
 * blob, and the items must let go of their sub-storages before the container drops its compound
 * file. Separately, CFileStream keeps a position over a positionless file, and CStreamFile turns
 * its HRESULTs into MFC exceptions.
 */
#include "components/converter/elements/Containers.h"

#include "components/converter/ConverterLog.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CContained, CObject, 0)
QBX_IMPLEMENT_SERIAL(CContainedInStg, CContained, 0)

namespace {

constexpr std::size_t kBlobStep = 1 << 16;
// Set for the duration of CStgContainer::Serialize. Items reach their container through it while
// loading, since the archive creates them without passing a container.
CStgContainer* g_pCurrentContainer = nullptr;

}  // namespace

// The buffer grows by at most kBlobStep before the archive has to deliver those bytes. A count of
// 150000 is read as 65536, 65536 and 18928 bytes. A count of 0 reads nothing and returns an empty
// vector.
std::vector<BYTE> ReadBlob(CArchive& ar, DWORD* count)
{
    ar >> *count;
    std::vector<BYTE> bytes;
    for (std::size_t done = 0; done < *count;) {
        std::size_t step = std::min<std::size_t>(*count - done, kBlobStep);
        bytes.resize(done + step);
        if (ar.Read(bytes.data() + done, static_cast<UINT>(step)) != step)
            throw CArchiveException(CArchiveException::endOfFile);
        done += step;
    }
    return bytes;
}

namespace {

// Copies the bytes into a new global block. The caller owns the handle until a stream or lock
// bytes object created with the delete-on-release argument takes it over.
HGLOBAL ToGlobal(const std::vector<BYTE>& bytes)
{
    // The block must be movable, because the OLE functions that build streams and lock bytes on
    // global memory require it.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (!handle)
        throw std::bad_alloc();
    // An empty block has no bytes to lock or copy.
    if (!bytes.empty()) {
        void* p = GlobalLock(handle);
        QBX_ASSERT(p != nullptr);
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(handle);
    }
    return handle;
}

// The size comes from the caller and not from GlobalSize, because the allocator may round a block
// up and the surplus must not reach the archive. A size of 0 writes the count alone.
void WriteGlobal(CArchive& ar, HGLOBAL handle, DWORD size)
{
    QBX_ASSERT(handle != nullptr);
    ar << size;
    if (size == 0)
        return;
    const void* p = GlobalLock(handle);
    QBX_ASSERT(p != nullptr);
    ar.Write(p, size);
    GlobalUnlock(handle);
}

// Stat gives the size; failures leave errno's place with the code.
bool SizeOf(IStream* stream, ULONGLONG* size)
{
    STATSTG stat;
    // STATFLAG_NONAME spares an allocated name that would have to be freed here.
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return false;
    *size = stat.cbSize.QuadPart;
    return true;
}

}  // namespace

// ---- Items ----------------------------------------------------------------------

void CContained::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dwID;
    else
        ar >> m_dwID;
}

// The name depends on the id alone, so the id must be set before the sub-storage is created.
std::string CContained::GetStorageName() const
{
    return "Item " + std::to_string(m_dwID);
}

bool CContained::NewID()
{
    QBX_ASSERT(static_cast<DWORD>(-1) == m_dwID);
    QBX_ASSERT(nullptr != m_pContainer);
    if (!m_pContainer)
        return false;
    // The container scans its items for a free id but does not record the result, so the id is
    // stored here.
    m_dwID = m_pContainer->GetNextID();
    return m_dwID > 0;
}

// The container keeps the bare pointer and its RemoveAll deletes it, so an item added this way
// must come from new.
CContainedInStg::CContainedInStg(CContainer* pContainer)
{
    if (pContainer)
        pContainer->Add(this);
}

// Gives back the reference that OpenSubStorage placed in m_lpStg.
CContainedInStg::~CContainedInStg()
{
    if (m_lpStg)
        m_lpStg->Release();
}

void CContainedInStg::Serialize(CArchive& ar)
{
    // The base record goes first: loading the storage needs the id for the sub-storage's name.
    CContained::Serialize(ar);
    if (ar.IsStoring())
        StoreStorage(ar);
    else
        LoadStorage(ar);
}

DWORD CContainedInStg::StoreStorage(CArchive&)
{
    return 0;
}

// Works only while a CStgContainer is serializing; otherwise there is no current container and
// m_lpStg stays as it was.
void CContainedInStg::OpenStorage()
{
    CStgContainer* pContainer = CStgContainer::GetCurrent();
    QBX_ASSERT(nullptr != pContainer);
    if (!pContainer)
        return;
    pContainer->OpenSubStorage(this);
    QBX_ASSERT(nullptr != GetStg());
}

// Unpacks the blob into a temporary storage in memory, then copies its contents into the item's
// own sub-storage. The blob is read even when the item got no sub-storage, so the archive still
// stands at the next record; the result is then 0.
DWORD CContainedInStg::LoadStorage(CArchive& ar)
{
    OpenStorage();
    IStorage* temporary = nullptr;
    DWORD count = LoadStorageFromArchive(ar, &temporary, nullptr);
    QBX_ASSERT(temporary != nullptr);
    DWORD result = 0;
    if (m_lpStg && temporary) {
        // With nothing excluded, CopyTo takes over the sub-storages and streams as well as the top
        // level.
        HRESULT hr = temporary->CopyTo(0, nullptr, nullptr, m_lpStg);
        QBX_ASSERT(SUCCEEDED(hr));
        result = count;
    }
    if (temporary)
        temporary->Release();
    return result;
}

// ---- Containers -----------------------------------------------------------------------

CContainer::~CContainer()
{
    // The items are deleted only by RemoveAll.
    m_items.clear();
}

// Sets both directions of the link; NewID depends on the back pointer.
void CContainer::Add(CContained* pItem)
{
    m_items.push_back(pItem);
    pItem->m_pContainer = this;
}

// Gives the first item with that id, or null when there is none. An id of 0 is asserted against.
CContained* CContainer::FindByID(DWORD id) const
{
    QBX_ASSERT(id > 0);
    for (CContained* item : m_items) {
        if (item && item->m_dwID == id)
            return item;
    }
    return nullptr;
}

// The limit of 99 applies to where the search starts, not to the id it returns. With the counter
// at 99 and ids 99 and 100 taken, the result is 101 and the counter becomes 102; the next call
// then starts again from 1.
DWORD CContainer::GetNextID()
{
    if (static_cast<LONG>(m_dwNextID) > 99)
        m_dwNextID = 1;
    DWORD candidate = m_dwNextID;
    for (;;) {
        bool taken = false;
        for (CContained* item : m_items) {
            if (!item)
                break;
            if (item->m_dwID == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken)
            break;
        // A taken id restarts the scan of the whole list with the next number, because the items
        // are in no particular id order.
        ++candidate;
    }
    m_dwNextID = candidate + 1;
    QBX_ASSERT(0 != candidate);
    return candidate;
}

void CContainer::RemoveAll()
{
    for (CContained* item : m_items)
        delete item;
    m_items.clear();
    m_dwNextID = 1;
}

// Loading appends to the items already in the list. The id counter is not part of the record;
// GetNextID steps over the loaded ids by looking at the items themselves.
void CContainer::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CContainer::Serialize");
    if (ar.IsLoading()) {
        DWORD count = 0;
        ar >> count;
        QBX_CONVLOG("Objects number is " << count);
        for (DWORD i = 0; i < count; ++i) {
            QBX_CONVLOG("Serializing object " << i);
            std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CContained));
            QBX_ASSERT(nullptr != object);
            // A null object cannot stand in the list, so it ends the load as a bad class.
            if (!object)
                throw CArchiveException(CArchiveException::badClass);
            // From here the list holds the item and RemoveAll deletes it. Items read before a
            // later failure stay in the list.
            m_items.push_back(static_cast<CContained*>(object.release()));
        }
    } else {
        ar << static_cast<DWORD>(m_items.size());
        for (CContained* item : m_items) {
            QBX_ASSERT(nullptr != item);
            ar.WriteObject(item);
        }
    }
    QBX_CONVLOG("Finished CContainer::Serialize");
}

CStgContainer::~CStgContainer()
{
    ReleaseStorage();
}

CStgContainer* CStgContainer::GetCurrent()
{
    return g_pCurrentContainer;
}

// The previous container is put back on both the normal and the exception path, so a container
// serialized inside another one's record leaves the outer one current again.
void CStgContainer::Serialize(CArchive& ar)
{
    CStgContainer* previous = g_pCurrentContainer;
    g_pCurrentContainer = this;
    try {
        CContainer::Serialize(ar);
    } catch (...) {
        g_pCurrentContainer = previous;
        throw;
    }
    g_pCurrentContainer = previous;
}

void CStgContainer::RemoveAll()
{
    // The items go first: their destructors release the sub-storages, which belong to the compound
    // file released next.
    CContainer::RemoveAll();
    ReleaseStorage();
    QBX_ASSERT(nullptr == m_lpStg);
}

// The null name makes OLE pick a temporary file. On failure m_lpStg is null, which OpenSubStorage
// tests afterwards.
void CStgContainer::GetStorage()
{
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    IStorage* storage = nullptr;
    HRESULT hr = StgCreateStorageEx(nullptr,
                                    STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE |
                                        STGM_READWRITE,
                                    STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                    reinterpret_cast<void**>(&storage));
    if (hr != S_OK) {
        QBX_ASSERT(hr == S_OK);
        _brtrace_("\nCStgContainer::GetStorage failed: %x\n", static_cast<unsigned>(hr));
        m_lpStg = nullptr;
        return;
    }
    m_lpStg = storage;
}

void CStgContainer::ReleaseStorage()
{
    if (m_lpStg) {
        m_lpStg->Release();
        m_lpStg = nullptr;
    }
}

// The compound file is made on first need, so a container whose items ask for no storage creates
// none.
void CStgContainer::OpenSubStorage(CContainedInStg* pObject)
{
    QBX_ASSERT(nullptr != pObject);
    if (!pObject)
        return;
    if (!m_lpStg)
        GetStorage();
    if (!m_lpStg) {
        QBX_ASSERT(nullptr != m_lpStg);
        return;
    }
    // OLE names are UTF-16, while GetStorageName gives UTF-8.
    std::u16string name = Utf8ToUtf16(pObject->GetStorageName());
    IStorage* sub = nullptr;
    HRESULT hr = m_lpStg->CreateStorage(reinterpret_cast<const OLECHAR*>(name.c_str()),
                                        STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &sub);
    QBX_ASSERT(SUCCEEDED(hr) && nullptr != sub);
    if (pObject->GetStg())
        pObject->GetStg()->Release();
    // GetStg returns a reference to the item's pointer, so this assignment hands the new
    // sub-storage, with its reference, to the item. After a failure the item holds null.
    pObject->GetStg() = SUCCEEDED(hr) ? sub : nullptr;
}

// ---- Moving blobs -----------------------------------------------------------------------

DWORD LoadStorageFromArchive(CArchive& ar, IStorage** storage, ILockBytes** lockBytesOut)
{
    QBX_ASSERT(nullptr != storage);
    *storage = nullptr;
    if (lockBytesOut)
        *lockBytesOut = nullptr;
    if (!ar.IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    DWORD count = 0;
    std::vector<BYTE> bytes = ReadBlob(ar, &count);
    QBX_ASSERT(0 < count);
    HGLOBAL handle = ToGlobal(bytes);
    ILockBytes* lockBytes = nullptr;
    // TRUE makes the lock bytes free the global block on their last release. Only when this call
    // fails does the block still have to be freed by hand.
    HRESULT hr = CreateILockBytesOnHGlobal(handle, TRUE, &lockBytes);
    if (FAILED(hr)) {
        GlobalFree(handle);
        throw CArchiveException(CArchiveException::genericException);
    }
    hr = StgIsStorageILockBytes(lockBytes);
    QBX_ASSERT(hr == S_OK);
    if (hr == S_OK)
        hr = StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage);
    // StgIsStorageILockBytes answers S_FALSE for bytes that are not a compound file. That is a
    // success code, so FAILED alone would let it through.
    if (FAILED(hr) || hr != S_OK) {
        lockBytes->Release();
        // Not a compound file: the archive's reading ends here.
        throw CArchiveException(CArchiveException::genericException);
    }
    // The opened storage holds its own reference to the lock bytes, so releasing ours leaves the
    // memory alive until the storage goes.
    if (lockBytesOut)
        *lockBytesOut = lockBytes;
    else
        lockBytes->Release();
    return count;
}

// The caller receives the stream with its one reference, and the stream owns the global block.
DWORD LoadStreamFromArchive(CArchive& ar, IStream** stream)
{
    QBX_ASSERT(nullptr != stream);
    *stream = nullptr;
    if (!ar.IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    DWORD count = 0;
    std::vector<BYTE> bytes = ReadBlob(ar, &count);
    HGLOBAL handle = ToGlobal(bytes);
    HRESULT hr = CreateStreamOnHGlobal(handle, TRUE, stream);
    if (FAILED(hr)) {
        GlobalFree(handle);
        throw CArchiveException(CArchiveException::genericException);
    }
    ULARGE_INTEGER size{};
    // A stream on global memory starts with the block's size, which may be rounded up. Setting the
    // blob's count gives it the exact length.
    size.QuadPart = count;
    (*stream)->SetSize(size);
    return count;
}

// The lock bytes must lie on global memory, since the image is taken straight from their block.
void SaveLockBytesToArchive(CArchive& ar, ILockBytes* lockBytes)
{
    if (!ar.IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
    QBX_ASSERT(S_OK == StgIsStorageILockBytes(lockBytes));
    STATSTG stat;
    lockBytes->Stat(&stat, STATFLAG_NONAME);
    QBX_ASSERT(0 == stat.cbSize.HighPart);
    // The blob's count has 32 bits, so an image of 4 GB or more cannot be written.
    if (stat.cbSize.HighPart != 0)
        throw CArchiveException(CArchiveException::genericException);
    HGLOBAL handle = nullptr;
    if (FAILED(GetHGlobalFromILockBytes(lockBytes, &handle)))
        throw CArchiveException(CArchiveException::genericException);
    WriteGlobal(ar, handle, static_cast<DWORD>(stat.cbSize.LowPart));
}

// A stream on global memory is written straight from its block, leaving its position alone. Other
// streams, such as CFileStream, are rewound and read whole into a buffer, which leaves them at
// their end.
void SaveStreamToArchive(CArchive& ar, IStream* stream)
{
    if (!ar.IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
    if (!stream) {
        ar << static_cast<DWORD>(0);
        return;
    }
    ULONGLONG size = 0;
    if (!SizeOf(stream, &size) || size > 0xFFFFFFFFu)
        throw CArchiveException(CArchiveException::genericException);
    HGLOBAL handle = nullptr;
    if (SUCCEEDED(GetHGlobalFromStream(stream, &handle)) && handle) {
        WriteGlobal(ar, handle, static_cast<DWORD>(size));
        return;
    }
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    ULONG read = 0;
    if (size && (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(size), &read)) || read != size))
        throw CArchiveException(CArchiveException::genericException);
    // The count is written after the read has succeeded, so a failed read leaves no count without
    // its bytes in the archive.
    ar << static_cast<DWORD>(size);
    ar.Write(bytes.data(), static_cast<UINT>(size));
}

// The source is rewound in both modes; whole decides only about the destination. Copying 5 bytes
// over an 8-byte destination in whole mode writes 5 and then cuts it to 5, while without whole
// they go in at its current position.
bool CopyStream(IStream* source, IStream* destination, bool whole)
{
    QBX_ASSERT(nullptr != destination);
    QBX_ASSERT(nullptr != source);
    if (!destination) {
        errno = 0;
        return false;
    }
    LARGE_INTEGER zero{};
    if (source)
        source->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (whole)
        destination->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONGLONG sourceSize = 0, destinationSize = 0;
    if ((source && !SizeOf(source, &sourceSize)) || !SizeOf(destination, &destinationSize))
        return false;
    ULARGE_INTEGER size{};
    size.QuadPart = sourceSize;
    // A destination that is too short is grown first, so a lack of space shows before bytes are
    // copied.
    if (whole && destinationSize < sourceSize) {
        if (FAILED(destination->SetSize(size)))
            return false;
        destination->Seek(zero, STREAM_SEEK_SET, nullptr);
        // The result is ignored on purpose of the streams here: CFileStream answers Commit with
        // "unimplemented", and that must not fail the copy.
        destination->Commit(STGC_DEFAULT);
    }
    if (source && FAILED(source->CopyTo(destination, size, nullptr, nullptr)))
        return false;
    // Removes what a longer destination still holds behind the copied bytes.
    if (whole && FAILED(destination->SetSize(size)))
        return false;
    return true;
}

// ---- Disk file streams ------------------------------------------------------------------

namespace {

// The file is read and written at explicit offsets, so the stream keeps the position itself and
// moves it only after a successful call. The file closes when the last reference goes.
class CFileStream final : public CRefCounted<IStream> {
public:
    CFileStream(std::unique_ptr<fsutil::IFile> file, std::string name, UINT flags)
        : m_pFile(std::move(file)), m_strName(std::move(name)), m_nFlags(flags)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_ISequentialStream, &IID_IStream});
    }
    // Reaching the end is not an error: the call returns S_OK with a smaller count, or 0, and
    // callers must look at the count.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        std::size_t read = 0;
        if (m_pFile->ReadAt(m_nPosition, pv, cb, &read) != 0)
            return E_FAIL;
        m_nPosition += read;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(read);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (m_pFile->WriteAt(m_nPosition, pv, cb) != 0)
            return E_FAIL;
        m_nPosition += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    // An origin other than current or end counts from the start. With a size of 100, moving by -10
    // from the end gives 90. A target below 0 fails and leaves the position alone; one beyond the
    // end is accepted.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        LONGLONG base = 0;
        if (origin == STREAM_SEEK_CUR) {
            base = static_cast<LONGLONG>(m_nPosition);
        } else if (origin == STREAM_SEEK_END) {
            std::uint64_t size = 0;
            if (m_pFile->GetSize(&size) != 0)
                return E_FAIL;
            base = static_cast<LONGLONG>(size);
        }
        LONGLONG target = base + move.QuadPart;
        if (target < 0)
            return E_FAIL;
        m_nPosition = static_cast<ULONGLONG>(target);
        if (newPosition)
            newPosition->QuadPart = m_nPosition;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        return m_pFile->SetSize(size.QuadPart) == 0 ? S_OK : E_FAIL;
    }
    // Copies from the current position in pieces of up to 10240 bytes, so 25000 bytes go as 10240,
    // 10240 and 4520. A source that ends early still gives S_OK, and the two totals are reported
    // even after a failure.
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!pstm) {
            QBX_ASSERT(nullptr != pstm);
            return STG_E_INVALIDPOINTER;
        }
        ULONGLONG totalRead = 0, totalWritten = 0;
        HRESULT hr = S_OK;
        if (cb.LowPart != 0 || cb.HighPart != 0) {
            std::vector<BYTE> buffer(10240);
            ULONGLONG left = cb.QuadPart;
            while (left > 0) {
                ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(left, buffer.size()));
                ULONG read = 0;
                hr = Read(buffer.data(), n, &read);
                if (FAILED(hr) || read == 0)
                    break;
                totalRead += read;
                ULONG written = 0;
                hr = pstm->Write(buffer.data(), read, &written);
                if (FAILED(hr))
                    break;
                totalWritten += written;
                // A short write that reports success would lose bytes unnoticed, so it becomes a
                // "medium full" error.
                if (written < read) {
                    hr = STG_E_MEDIUMFULL;
                    break;
                }
                left -= read;
            }
        }
        if (pcbRead)
            pcbRead->QuadPart = totalRead;
        if (pcbWritten)
            pcbWritten->QuadPart = totalWritten;
        return hr;
    }
    HRESULT Commit(DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT Revert() override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    // Unless STATFLAG_NONAME is given, the name is allocated with CoTaskMemAlloc and the caller
    // must free it. The size is fetched first, so a failure there has no name to clean up.
    HRESULT Stat(STATSTG* pstatstg, DWORD flags) override
    {
        QBX_ASSERT(nullptr != pstatstg);
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        *pstatstg = STATSTG{};
        std::uint64_t size = 0;
        if (m_pFile->GetSize(&size) != 0)
            return E_FAIL;
        if (!(flags & STATFLAG_NONAME)) {
            std::u16string name = Utf8ToUtf16(m_strName);
            // The extra character is the terminating zero, which the copy below includes.
            auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(char16_t)));
            if (!copy)
                return STG_E_INSUFFICIENTMEMORY;
            std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(char16_t));
            pstatstg->pwcsName = reinterpret_cast<LPOLESTR>(copy);
        }
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = size;
        pstatstg->grfMode = m_nFlags;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return STG_E_UNIMPLEMENTEDFUNCTION; }

private:
    std::unique_ptr<fsutil::IFile> m_pFile;
    std::string m_strName;
    UINT m_nFlags;
    ULONGLONG m_nPosition = 0;
};

}  // namespace

HRESULT CreateFileStream(const std::string& fileName, UINT openFlags, IStream** stream)
{
    QBX_ASSERT(nullptr != stream);
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    fsutil::OpenMode mode = fsutil::OpenMode::Read;
    // The low two bits hold MFC's access mode. Write-only access is opened as read-write, and the
    // value 3 asserts and stays with reading.
    switch (openFlags & 3) {
    case CFile::modeRead:
        break;
    case CFile::modeWrite:
    case CFile::modeReadWrite:
        mode = fsutil::OpenMode::ReadWrite;
        break;
    default:
        QBX_ASSERT(false);
        break;
    }
    // Creating takes precedence over the access mode chosen above.
    if (openFlags & CFile::modeCreate)
        mode = fsutil::OpenMode::CreateAlways;
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(fileName, mode, &file) != 0)
        return E_FAIL;
    if ((openFlags & CFile::modeCreate) && file->SetSize(0) != 0)
        return E_FAIL;
    *stream = new (std::nothrow) CFileStream(std::move(file), fileName, openFlags);
    return *stream ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

CStreamFile::~CStreamFile()
{
    Abort();
}

BOOL CStreamFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    QBX_ASSERT(nullptr != fileName);
    if (!fileName)
        return FALSE;
    m_bDeleteOnClose = (openFlags & modeDeleteOnClose) != 0;
    // This bit belongs to this class alone, so it is removed before the flags reach the stream.
    openFlags &= ~modeDeleteOnClose;
    IStream* stream = nullptr;
    HRESULT hr = CreateFileStream(fileName, openFlags, &stream);
    if (FAILED(hr)) {
        if (error)
            *error = CFileException(CFileException::genericException, hr, fileName);
        errno = ENOENT;
        return FALSE;
    }
    m_pStream = stream;
    m_strFileName = fileName;
    // MFC treats a file with a handle as open. The object's own address serves as that mark; it is
    // not a system handle and must not be passed to system calls.
    m_hFile = reinterpret_cast<HANDLE>(this);
    return TRUE;
}

// A second call finds no stream and does nothing more than clear the handle, so the destructor may
// follow an explicit Close.
void CStreamFile::Close()
{
    if (m_pStream) {
        // The stream goes before the removal, so that its file is closed by then, provided nobody
        // else holds a reference taken from GetStream.
        m_pStream->Release();
        m_pStream = nullptr;
        if (m_bDeleteOnClose) {
            QBX_ASSERT(!m_strFileName.empty());
            fsutil::GetFileSystem().Remove(m_strFileName);
        }
    }
    m_hFile = nullptr;
}

// Abort also deletes a delete-on-close file, and the destructor comes through here.
void CStreamFile::Abort()
{
    Close();
}

// A short count at the end of the file is returned to the caller; an exception means no open
// stream or a failed read.
UINT CStreamFile::Read(void* buffer, UINT count)
{
    ULONG read = 0;
    if (!m_pStream || FAILED(m_pStream->Read(buffer, count, &read)))
        throw CFileException(CFileException::genericException, 0, m_strFileName);
    return read;
}

void CStreamFile::Write(const void* buffer, UINT count)
{
    ULONG written = 0;
    // Write has no return value, so a short write must be raised as an exception too.
    if (!m_pStream || FAILED(m_pStream->Write(buffer, count, &written)) || written != count)
        throw CFileException(CFileException::genericException, 0, m_strFileName);
}

ULONGLONG CStreamFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER move{};
    move.QuadPart = offset;
    ULARGE_INTEGER position{};
    // MFC's begin, current and end have the same values as the stream origins (0, 1 and 2), so
    // from is passed on unchanged.
    if (!m_pStream || FAILED(m_pStream->Seek(move, from, &position)))
        throw CFileException(CFileException::badSeek, 0, m_strFileName);
    return position.QuadPart;
}

// A move by 0 from the current position changes nothing and reports where the stream stands.
ULONGLONG CStreamFile::GetPosition() const
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER position{};
    if (!m_pStream || FAILED(m_pStream->Seek(zero, STREAM_SEEK_CUR, &position)))
        throw CFileException(CFileException::badSeek, 0, m_strFileName);
    return position.QuadPart;
}

ULONGLONG CStreamFile::GetLength() const
{
    ULONGLONG size = 0;
    if (!m_pStream || !SizeOf(m_pStream, &size))
        throw CFileException(CFileException::genericException, 0, m_strFileName);
    return size;
}

// The stream's position stays where it was, even when the file is cut before it.
void CStreamFile::SetLength(ULONGLONG newLength)
{
    ULARGE_INTEGER size{};
    size.QuadPart = newLength;
    if (!m_pStream || FAILED(m_pStream->SetSize(size)))
        throw CFileException(CFileException::genericException, 0, m_strFileName);
}

}  // namespace old_qb
