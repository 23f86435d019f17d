#include "corestore/datafile/FileStream.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/kernelobjects.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/TimeStamps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kSource = "FileStream";
constexpr ULONG kCopyChunk = 10240;

FILETIME ToFileTime(const struct timespec& ts)
{
    ULONGLONG ticks = kUtcTicksAt1970 + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull +
                      static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return FILETIME::FromUInt64(ticks);
}

class CFileStreamImpl final : public CRefCounted<IStream> {
public:
    CFileStreamImpl(int fd, std::string name, DWORD mode) : m_fd(fd), m_Name(std::move(name)), m_Mode(mode) {}

    HRESULT QueryInterface(REFIID riid, void** ppObject) override
    {
        return Answer(riid, ppObject, {&IID_IStream, &IID_ISequentialStream});
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!Open())
            return E_FAIL;
        ULONG done = 0;
        while (done < cb) {
            ssize_t n = ::read(m_fd, static_cast<BYTE*>(pv) + done, cb - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return E_FAIL;
            if (n == 0)
                break;
            done += static_cast<ULONG>(n);
        }
        if (pcbRead)
            *pcbRead = done;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!Open())
            return E_FAIL;
        ULONG done = 0;
        while (done < cb) {
            ssize_t n = ::write(m_fd, static_cast<const BYTE*>(pv) + done, cb - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return E_FAIL;
            done += static_cast<ULONG>(n);
        }
        if (pcbWritten)
            *pcbWritten = done;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        if (!Open())
            return E_FAIL;
        int whence = dwOrigin == STREAM_SEEK_SET ? SEEK_SET : dwOrigin == STREAM_SEEK_CUR ? SEEK_CUR : SEEK_END;
        if (dwOrigin > STREAM_SEEK_END)
            return E_FAIL;
        off_t pos = ::lseek(m_fd, static_cast<off_t>(dlibMove.QuadPart), whence);
        if (pos < 0)
            return E_FAIL;
        if (plibNewPosition)
            plibNewPosition->QuadPart = static_cast<ULONGLONG>(pos);
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override
    {
        if (!Open())
            return E_FAIL;
        auto size = static_cast<off_t>(libNewSize.QuadPart);
        if (::lseek(m_fd, size, SEEK_SET) < 0 || ::ftruncate(m_fd, size) != 0)
            return E_FAIL;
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
        while (nLeft > 0) {
            ULONG nChunk = 0;
            if (FAILED(Read(buffer.get(), std::min(nLeft, kCopyChunk), &nChunk)) || nChunk == 0)
                break;
            nRead += nChunk;
            ULONG nDone = 0;
            hr = pstm->Write(buffer.get(), nChunk, &nDone);
            nWritten += nDone;
            if (FAILED(hr))
                break;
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
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return E_FAIL;
        if (!(grfStatFlag & STATFLAG_NONAME)) {
            std::u16string wide = Utf8ToUtf16(m_Name);
            auto* pName = static_cast<char16_t*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
            if (!pName)
                return STG_E_INSUFFICIENTMEMORY;
            std::copy(wide.begin(), wide.end(), pName);
            pName[wide.size()] = 0;
            pstatstg->pwcsName = pName;
        }
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = static_cast<ULONGLONG>(st.st_size);
        pstatstg->mtime = ToFileTime(st.st_mtim);
        pstatstg->ctime = ToFileTime(st.st_ctim);
        pstatstg->atime = ToFileTime(st.st_atim);
        pstatstg->grfMode = m_Mode;
        return S_OK;
    }

private:
    ~CFileStreamImpl() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open() const
    {
        if (m_fd < 0)
            _brassert_("NULL != m_hFile", kSource, __LINE__);
        return m_fd >= 0;
    }

    int m_fd;
    std::string m_Name;
    DWORD m_Mode;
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
    int flags = O_CLOEXEC;
    switch (mode & 3) {
    case STGM_READ: flags |= O_RDONLY; break;
    case STGM_WRITE: flags |= O_WRONLY; break;
    case STGM_READWRITE: flags |= O_RDWR; break;
    default:
        _brassert_("false", kSource, __LINE__);
        flags |= O_PATH;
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
    if (mode & STGM_CREATE) {
        if (flags & O_PATH)
            return E_FAIL;
        flags |= O_CREAT | O_TRUNC;
    }
    int fd = ::open(pFileName, flags, 0666);
    if (fd < 0)
        return E_FAIL;
    auto* pStream = new (std::nothrow) CFileStreamImpl(fd, pFileName, mode);
    if (!pStream) {
        ::close(fd);
        return STG_E_INSUFFICIENTMEMORY;
    }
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
    CComPtr<IStream> pStream = m_pStream;
    m_pStream.Release();
    return pStream;
}

void CStreamFile::Close()
{
    if (!m_pStream)
        return;
    m_pStream.Release();
    if (m_bDeleteOnClose) {
        if (m_strFileName.empty())
            _brassert_("!m_strFileName.IsEmpty()", kSource, __LINE__);
        else
            ::unlink(m_strFileName.c_str());
    }
    m_bDeleteOnClose = false;
}

bool CStreamFile::CopyStream(IStream* pSource, IStream* pDestination, bool bRewind)
{
    if (!pDestination) {
        _brassert_("NULL != lpDst", kSource, __LINE__);
        return false;
    }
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
    if (bRewind)
        pDestination->SetSize(sourceSize);
    return true;
}
