/*
 * Gives disk files the IStream interface, so that code written for the streams of a compound file
 * can read and write them as well. CreateFileStream checks the mode, opens the file through the
 * installed file system and hands it to a CFileStreamImpl, which keeps the position itself and
 * passes it along with each read and write. CStreamFile holds such a stream, or one attached from
 * elsewhere, together with its path and the wish to delete the file on closing. CopyStream works
 * on two streams of whatever kind and needs Seek, Stat, SetSize and CopyTo from them.
 */
#include "corestore/datafile/FileStream.h"

#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/kernelobjects.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"
#include "platform/wintypes/timestamps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kSource = "FileStream";
constexpr ULONG kCopyChunk = 10240;

FILETIME ToFileTime(std::int64_t nanoseconds)
{
    // A FILETIME counts steps of 100 nanoseconds from the year 1601, so the nanoseconds since 1970
    // are divided by 100 and moved by the distance between the two epochs. One second,
    // 1,000,000,000 ns, becomes 10,000,000 ticks on top of kUtcTicksAt1970.
    return FILETIME::FromUInt64(kUtcTicksAt1970 + static_cast<ULONGLONG>(nanoseconds / 100));
}

// A stream over a file of the installed file system, with a position of its
// own; the access bits of the mode say what it may do.
class CFileStreamImpl final : public CRefCounted<IStream> {
public:
    // The low two bits of the mode are a number and not flags: 0 reads, 1 writes, 2 does both.
    // That is why they are compared whole. The remaining value, 3, leaves both booleans false, and
    // the stream then refuses Read and Write alike.
    CFileStreamImpl(std::unique_ptr<fsutil::IFile> file, std::string name, DWORD mode)
        : m_pFile(std::move(file)),
          m_Name(std::move(name)),
          m_Mode(mode),
          m_bRead((mode & 3) == STGM_READ || (mode & 3) == STGM_READWRITE),
          m_bWrite((mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppObject) override
    {
        return Answer(riid, ppObject, {&IID_IStream, &IID_ISequentialStream});
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!Open() || !m_bRead)
            return E_FAIL;
        std::size_t done = 0;
        // A read that comes up short is still S_OK and moves the position by what really came. The
        // caller learns of the end of the file from the count alone; CopyTo below takes a count of
        // zero as the end.
        if (m_pFile->ReadAt(m_nPos, pv, cb, &done) != 0)
            return E_FAIL;
        m_nPos += done;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(done);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!Open() || !m_bWrite || m_pFile->WriteAt(m_nPos, pv, cb) != 0)
            return E_FAIL;
        // WriteAt reports no count of its own, so its success stands for the whole block. After a
        // failure the position is unchanged and the reported count stays 0.
        m_nPos += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        // The origins are numbered 0 to 2 (start, current, end), so one comparison turns the
        // unknown ones away. The start needs no branch below because base is 0 already.
        if (!Open() || dwOrigin > STREAM_SEEK_END)
            return E_FAIL;
        std::int64_t base = 0;
        if (dwOrigin == STREAM_SEEK_CUR) {
            base = static_cast<std::int64_t>(m_nPos);
        } else if (dwOrigin == STREAM_SEEK_END) {
            std::uint64_t size = 0;
            if (m_pFile->GetSize(&size) != 0)
                return E_FAIL;
            base = static_cast<std::int64_t>(size);
        }
        // Nothing compares the result with the size, so a position past the end is accepted. One
        // before the start is refused and the old position kept: from the end of a 100-byte file,
        // a move of -120 gives -20 and E_FAIL.
        const std::int64_t pos = base + dlibMove.QuadPart;
        if (pos < 0)
            return E_FAIL;
        m_nPos = static_cast<std::uint64_t>(pos);
        if (plibNewPosition)
            plibNewPosition->QuadPart = m_nPos;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override
    {
        if (!Open() || !m_bWrite || m_pFile->SetSize(libNewSize.QuadPart) != 0)
            return E_FAIL;
        // The position goes to the new end, whereas IStream::SetSize usually leaves the seek
        // pointer alone. A caller that wants to write from the start has to seek after this call,
        // as CopyStream does.
        m_nPos = libNewSize.QuadPart;
        return S_OK;
    }
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead)
            pcbRead->QuadPart = 0;
        if (pcbWritten)
            pcbWritten->QuadPart = 0;
        if (!pstm) {
            _brassert_("NULL != pstm", kSource, __LINE__);
            return STG_E_INVALIDPOINTER;
        }
        Open();
        // Only the low 32 bits of the count are used, as the format's own
        // callers never copy 4 GB at once.
        ULONG nLeft = cb.LowPart;
        if (nLeft == 0)
            return S_OK;
        std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kCopyChunk]);
        if (!buffer)
            return STG_E_INSUFFICIENTMEMORY;
        HRESULT hr = S_OK;
        ULONGLONG nRead = 0;
        ULONGLONG nWritten = 0;
        // A request for 25000 bytes runs as 10240, 10240 and 4520. A source that ends early is no
        // error: hr stays S_OK and pcbRead tells how much there was.
        while (nLeft > 0) {
            ULONG nChunk = 0;
            if (FAILED(Read(buffer.get(), std::min(nLeft, kCopyChunk), &nChunk)) || nChunk == 0)
                break;
            nRead += nChunk;
            ULONG nDone = 0;
            hr = pstm->Write(buffer.get(), nChunk, &nDone);
            // Counted before hr is looked at, so that the bytes a failing write still managed to
            // store are reported too.
            nWritten += nDone;
            if (FAILED(hr))
                break;
            // A destination that takes less than it was given without failing would otherwise lose
            // the rest unnoticed, so the short count is turned into an error.
            if (nDone != nChunk) {
                hr = STG_E_MEDIUMFULL;
                break;
            }
            nLeft -= nChunk;
        }
        if (pcbRead)
            pcbRead->QuadPart = nRead;
        if (pcbWritten)
            pcbWritten->QuadPart = nWritten;
        return hr;
    }
    // CopyStream calls Commit on its destination without looking at the answer, so this refusal
    // does not fail a copy into a file.
    HRESULT Commit(DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT Revert() override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT Clone(IStream** ppstm) override
    {
        if (ppstm)
            *ppstm = nullptr;
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (!pstatstg) {
            _brassert_("NULL != pstatstg", kSource, __LINE__);
            return STG_E_INVALIDPOINTER;
        }
        *pstatstg = STATSTG {};
        if (!Open())
            return E_FAIL;
        std::uint64_t size = 0;
        if (m_pFile->GetSize(&size) != 0)
            return E_FAIL;
        // The times are those of the name it was opened by.
        fsutil::FileStatus status;
        fsutil::GetFileSystem().GetStatus(m_Name, true, &status);
        if (!(grfStatFlag & STATFLAG_NONAME)) {
            std::u16string wide = Utf8ToUtf16(m_Name);
            // The name is the caller's to free with CoTaskMemFree, hence the COM allocator. One
            // more unit than the text is allocated for the closing zero.
            auto* pName = static_cast<char16_t*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
            if (!pName)
                return STG_E_INSUFFICIENTMEMORY;
            std::copy(wide.begin(), wide.end(), pName);
            pName[wide.size()] = 0;
            pstatstg->pwcsName = pName;
        }
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = size;
        pstatstg->mtime = ToFileTime(status.modified);
        pstatstg->ctime = ToFileTime(status.changed);
        pstatstg->atime = ToFileTime(status.accessed);
        pstatstg->grfMode = m_Mode;
        return S_OK;
    }

private:
    ~CFileStreamImpl() override = default;
    bool Open() const
    {
        if (!m_pFile)
            _brassert_("NULL != m_hFile", kSource, __LINE__);
        return m_pFile != nullptr;
    }

    std::unique_ptr<fsutil::IFile> m_pFile;
    std::string m_Name;
    DWORD m_Mode;
    bool m_bRead;
    bool m_bWrite;
    std::uint64_t m_nPos = 0;
};

}  // namespace

HRESULT CreateFileStream(const char* pFileName, DWORD mode, IStream** ppStream)
{
    if (!ppStream) {
        _brassert_("NULL != lppStm", kSource, __LINE__);
        return STG_E_INVALIDPOINTER;
    }
    *ppStream = nullptr;
    if (!pFileName) {
        _brassert_("NULL != lpszFilename", kSource, __LINE__);
        return E_FAIL;
    }
    fsutil::OpenMode openMode = fsutil::OpenMode::Read;
    switch (mode & 3) {
    case STGM_READ: break;
    case STGM_WRITE:
    case STGM_READWRITE: openMode = fsutil::OpenMode::ReadWrite; break;
    default:
        // Neither reads nor writes will be allowed.
        _brassert_("false", kSource, __LINE__);
        // Creating would empty a file that the stream could then neither read nor write, so this
        // is refused. Without STGM_CREATE the file is opened for reading, and the stream made from
        // it still answers Seek and Stat.
        if (mode & STGM_CREATE)
            return E_FAIL;
        break;
    }
    switch (mode & 0x70) {
    case 0:
    case STGM_SHARE_EXCLUSIVE:
    case STGM_SHARE_DENY_WRITE:
    case STGM_SHARE_DENY_READ:
    case STGM_SHARE_DENY_NONE: break;
    default: _brassert_("false", kSource, __LINE__); break;
    }
    // This overrides the choice made from the access bits: with STGM_CREATE the file is opened for
    // creation even when the mode asks for reading alone.
    if (mode & STGM_CREATE)
        openMode = fsutil::OpenMode::CreateAlways;
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(pFileName, openMode, &file) != 0)
        return E_FAIL;
    if ((mode & STGM_CREATE) && file->SetSize(0) != 0)
        return E_FAIL;
    auto* pStream = new (std::nothrow) CFileStreamImpl(std::move(file), pFileName, mode);
    if (!pStream)
        return STG_E_INSUFFICIENTMEMORY;
    *ppStream = pStream;
    return S_OK;
}

// --- CStreamFile ---------------------------------------------------------------

CStreamFile::~CStreamFile()
{
    Close();
}

BOOL CStreamFile::Open(const char* pFileName, unsigned flags, CFileException* pError)
{
    if (!pFileName) {
        _brassert_("NULL != lpszFileName", kSource, __LINE__);
        return FALSE;
    }
    // Closing comes first and deletes the earlier file if it was opened with kDeleteOnClose. When
    // the new file then fails to open, the object is left without a stream.
    Close();
    bool bDelete = (flags & kDeleteOnClose) != 0;
    CComPtr<IStream> pStream;
    HRESULT hr = CreateFileStream(pFileName, flags & ~kDeleteOnClose, &pStream);
    if (FAILED(hr)) {
        SetLastError(static_cast<DWORD>(hr));
        if (pError) {
            pError->m_hResult = hr;
            pError->m_strFileName = pFileName;
        }
        return FALSE;
    }
    if (!pStream)
        _brassert_("NULL != lpStm", kSource, __LINE__);
    m_pStream = pStream;
    m_strFileName = pFileName;
    m_bDeleteOnClose = bDelete;
    return TRUE;
}

CComPtr<IStream> CStreamFile::Detach()
{
    // The path and the delete mark stay behind, but Close returns at once when no stream is
    // attached, so it does not delete the file whose stream was detached.
    CComPtr<IStream> pStream = m_pStream;
    m_pStream.Release();
    return pStream;
}

void CStreamFile::Close()
{
    if (!m_pStream)
        return;
    // The reference goes before the file is removed, so that the file is closed by then if nobody
    // else holds the stream.
    m_pStream.Release();
    if (m_bDeleteOnClose) {
        if (m_strFileName.empty())
            _brassert_("!m_strFileName.IsEmpty()", kSource, __LINE__);
        else
            fsutil::GetFileSystem().Remove(m_strFileName);
    }
    m_bDeleteOnClose = false;
}

bool CStreamFile::CopyStream(IStream* pSource, IStream* pDestination, bool bRewind)
{
    if (!pDestination) {
        _brassert_("NULL != lpDst", kSource, __LINE__);
        return false;
    }
    // After the assertion a missing source counts as an empty one: its size stays 0, and with
    // bRewind the destination ends up cut to nothing.
    if (!pSource)
        _brassert_("NULL != lpSrc", kSource, __LINE__);
    LARGE_INTEGER zero {};
    if (pSource)
        pSource->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (bRewind)
        pDestination->Seek(zero, STREAM_SEEK_SET, nullptr);
    STATSTG stat;
    ULARGE_INTEGER sourceSize {};
    if (pSource) {
        HRESULT hr = pSource->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(hr)) {
            SetLastError(static_cast<DWORD>(hr));
            return false;
        }
        sourceSize = stat.cbSize;
    }
    HRESULT hr = pDestination->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) {
        SetLastError(static_cast<DWORD>(hr));
        return false;
    }
    // A destination that is too small is grown first, so a lack of room shows before old content
    // is overwritten. The second Seek is needed because SetSize of a file stream moves the
    // position to the end.
    if (bRewind && stat.cbSize.QuadPart < sourceSize.QuadPart) {
        pDestination->Seek(zero, STREAM_SEEK_SET, nullptr);
        hr = pDestination->SetSize(sourceSize);
        if (FAILED(hr)) {
            SetLastError(static_cast<DWORD>(hr));
            return false;
        }
        pDestination->Seek(zero, STREAM_SEEK_SET, nullptr);
        pDestination->Commit(STGC_DEFAULT);
    }
    if (pSource) {
        hr = pSource->CopyTo(pDestination, sourceSize, nullptr, nullptr);
        if (FAILED(hr)) {
            SetLastError(static_cast<DWORD>(hr));
            return false;
        }
    }
    // Cuts off what a longer old content left behind the copy: 500 bytes copied over 800 still
    // leave 800 until this call.
    if (bRewind)
        pDestination->SetSize(sourceSize);
    return true;
}
