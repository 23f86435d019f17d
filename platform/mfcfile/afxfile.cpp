// Disk, heap and global-memory files.
#include "platform/mfcfile/afxfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int CauseOfErrno(int error)
{
    switch (error) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return CFileException::badPath;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return CFileException::accessDenied;
    case EBADF:
        return CFileException::invalidFile;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return CFileException::diskFull;
    case EIO:
        return CFileException::hardIO;
    default:
        return CFileException::genericException;
    }
}

// The handle that marks a memory file as open.
HANDLE MemoryHandle(CFile* file) { return static_cast<HANDLE>(file); }

}  // namespace

// ---- CFile -----------------------------------------------------------------

CFile::~CFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

void CFile::RaiseFileError(int cause, int osError) const
{
    throw CFileException(cause, osError, m_strFileName);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (m_nFd >= 0) {
        if (error)
            *error = CFileException(CFileException::genericException, 0, fileName ? fileName : "");
        return FALSE;
    }
    int flags = O_CLOEXEC;
    switch (openFlags & 3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    default:
        flags |= O_RDWR;
        break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    int fd = ::open(fileName ? fileName : "", flags, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CauseOfErrno(errno), errno, fileName ? fileName : "");
        return FALSE;
    }
    m_nFd = fd;
    m_strFileName = fileName;
    m_hFile = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
    return TRUE;
}

void CFile::Close()
{
    if (m_nFd < 0)
        return;
    int fd = m_nFd;
    m_nFd = -1;
    m_hFile = nullptr;
    if (::close(fd) != 0)
        RaiseFileError(CauseOfErrno(errno), errno);
}

void CFile::Abort()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    m_hFile = nullptr;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    UINT done = 0;
    auto* out = static_cast<BYTE*>(buffer);
    while (done < count) {
        ssize_t n = ::read(m_nFd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseFileError(CauseOfErrno(errno), errno);
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    UINT done = 0;
    const auto* in = static_cast<const BYTE*>(buffer);
    while (done < count) {
        ssize_t n = ::write(m_nFd, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseFileError(n < 0 ? CauseOfErrno(errno) : CFileException::diskFull, n < 0 ? errno : ENOSPC);
        done += static_cast<UINT>(n);
    }
}

void CFile::Flush()
{
    if (m_nFd >= 0 && ::fsync(m_nFd) != 0 && errno != EINVAL)
        RaiseFileError(CauseOfErrno(errno), errno);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t at = ::lseek(m_nFd, static_cast<off_t>(offset), whence);
    if (at < 0)
        RaiseFileError(CFileException::badSeek, errno);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    off_t at = ::lseek(m_nFd, 0, SEEK_CUR);
    if (at < 0)
        RaiseFileError(CFileException::badSeek, errno);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    struct stat st {};
    if (::fstat(m_nFd, &st) != 0)
        RaiseFileError(CauseOfErrno(errno), errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (m_nFd < 0)
        RaiseFileError(CFileException::invalidFile, EBADF);
    if (newLength > static_cast<ULONGLONG>(std::numeric_limits<off_t>::max()) ||
        ::ftruncate(m_nFd, static_cast<off_t>(newLength)) != 0)
        RaiseFileError(newLength > static_cast<ULONGLONG>(std::numeric_limits<off_t>::max())
                           ? CFileException::diskFull
                           : CauseOfErrno(errno),
                       errno);
}

// ---- CMemFile --------------------------------------------------------------

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) { m_hFile = MemoryHandle(this); }

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    m_hFile = MemoryHandle(this);
    Attach(buffer, bufferSize, growBytes);
}

CMemFile::~CMemFile()
{
    // The derived class's block functions are gone by now: CSharedFile
    // releases its own block in its destructor.
    if (m_lpBuffer && m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

BOOL CMemFile::Open(const char*, UINT, CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::genericException, 0);
    return FALSE;
}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Abort() { Close(); }

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    Close();
    m_lpBuffer = buffer;
    m_nBufferSize = bufferSize;
    m_nFileSize = growBytes == 0 ? bufferSize : 0;
    m_nGrowBytes = growBytes;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return block;
}

BYTE* CMemFile::Alloc(size_t bytes) { return static_cast<BYTE*>(std::malloc(bytes)); }
BYTE* CMemFile::Realloc(BYTE* block, size_t bytes) { return static_cast<BYTE*>(std::realloc(block, bytes)); }
void CMemFile::Free(BYTE* block) { std::free(block); }

void CMemFile::GrowFile(ULONGLONG newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0 || newLength > std::numeric_limits<size_t>::max() / 2)
        RaiseFileError(CFileException::diskFull, ENOSPC);
    ULONGLONG size = std::max<ULONGLONG>(m_nBufferSize, m_nGrowBytes);
    while (size < newLength)
        size += std::max<ULONGLONG>(m_nGrowBytes, size / 2);
    BYTE* block = m_lpBuffer ? Realloc(m_lpBuffer, static_cast<size_t>(size)) : Alloc(static_cast<size_t>(size));
    if (!block)
        RaiseFileError(CFileException::diskFull, ENOMEM);
    m_lpBuffer = block;
    m_nBufferSize = size;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    UINT n = static_cast<UINT>(std::min<ULONGLONG>(count, m_nFileSize - m_nPosition));
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    ULONGLONG endAt = m_nPosition + count;
    GrowFile(endAt);
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(m_nPosition - m_nFileSize));
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = endAt;
    m_nFileSize = std::max(m_nFileSize, endAt);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == current ? static_cast<LONGLONG>(m_nPosition)
                    : from == end   ? static_cast<LONGLONG>(m_nFileSize)
                                    : 0;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<LONGLONG>::max() - offset))
        RaiseFileError(CFileException::badSeek, EINVAL);
    m_nPosition = static_cast<ULONGLONG>(base + offset);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    GrowFile(newLength);
    if (newLength > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(newLength - m_nFileSize));
    m_nFileSize = newLength;
}

// ---- CSharedFile -----------------------------------------------------------

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes) : CMemFile(growBytes), m_nAllocFlags(allocFlags) {}

CSharedFile::~CSharedFile() { ReleaseBlock(); }

void CSharedFile::ReleaseBlock()
{
    if (m_hGlobalMemory) {
        if (m_lpBuffer)
            GlobalUnlock(m_hGlobalMemory);
        if (m_bAllowGrow)
            GlobalFree(m_hGlobalMemory);
    }
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CSharedFile::Close() { ReleaseBlock(); }

BYTE* CSharedFile::Alloc(size_t bytes)
{
    HGLOBAL block = GlobalAlloc(m_nAllocFlags, bytes);
    if (!block)
        return nullptr;
    auto* address = static_cast<BYTE*>(GlobalLock(block));
    if (!address) {
        GlobalFree(block);
        return nullptr;
    }
    m_hGlobalMemory = block;
    return address;
}

BYTE* CSharedFile::Realloc(BYTE*, size_t bytes)
{
    if (!m_bAllowGrow)
        return nullptr;
    GlobalUnlock(m_hGlobalMemory);
    HGLOBAL block = GlobalReAlloc(m_hGlobalMemory, bytes, GMEM_MOVEABLE);
    auto* address = static_cast<BYTE*>(GlobalLock(m_hGlobalMemory));
    return block ? address : nullptr;
}

void CSharedFile::Free(BYTE*) { ReleaseBlock(); }

HGLOBAL CSharedFile::Detach()
{
    HGLOBAL block = m_hGlobalMemory;
    if (block && m_lpBuffer)
        GlobalUnlock(block);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAllowGrow = TRUE;
    return block;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL allowGrow)
{
    Close();
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = static_cast<BYTE*>(GlobalLock(hGlobalMemory));
    m_nBufferSize = m_nFileSize = m_lpBuffer ? GlobalSize(hGlobalMemory) : 0;
    m_nPosition = 0;
    m_bAllowGrow = allowGrow;
    m_bAutoDelete = TRUE;
    if (!allowGrow)
        m_nGrowBytes = 0;
}
