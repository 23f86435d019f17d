// Disk, heap and global-memory files.
#include "platform/mfcfile/afxfile.h"

#include "platform/fsutil/fsutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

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

CFile::CFile() = default;

CFile::~CFile() = default;

void CFile::RaiseFileError(int cause, int osError) const
{
    throw CFileException(cause, osError, m_strFileName);
}

namespace {

fsutil::ShareLocks ShareLocksOf(UINT openFlags)
{
    fsutil::ShareLocks locks;
    locks.bRead = (openFlags & 3) != CFile::modeWrite;
    locks.bWrite = (openFlags & 3) != CFile::modeRead;
    switch (openFlags & 0x70) {
    case CFile::shareDenyWrite:
        locks.bDenyWrite = true;
        break;
    case CFile::shareDenyRead:
        locks.bDenyRead = true;
        break;
    case CFile::shareDenyNone:
        break;
    default:   // exclusive, and compatibility mode as Windows treats it
        locks.bDenyRead = locks.bDenyWrite = true;
        break;
    }
    return locks;
}

}  // namespace

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    const std::string path = fileName ? fileName : "";
    auto fail = [&](int cause, int osError) {
        if (error)
            *error = CFileException(cause, osError, path);
        return FALSE;
    };
    if (m_pFile)
        return fail(CFileException::genericException, 0);
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    const fsutil::ShareLocks locks = ShareLocksOf(openFlags);
    if (locks.bWrite) {
        // The mode bits count for the superuser too: a read-only file stays so.
        int writable = fs.CheckWritable(path);
        if (writable != 0 && !(writable == ENOENT && (openFlags & modeCreate)))
            return fail(CauseOfErrno(writable), writable);
    }
    fsutil::OpenMode mode = !locks.bWrite ? fsutil::OpenMode::Read : fsutil::OpenMode::ReadWrite;
    if (openFlags & modeCreate)
        mode = fsutil::OpenMode::CreateAlways;
    std::unique_ptr<fsutil::IFile> file;
    int result = fs.Open(path, mode, &file);
    if (result != 0)
        return fail(CauseOfErrno(result), result);
    result = fsutil::TakeShareLocks(*file, locks);
    if (result == EAGAIN)
        return fail(CFileException::sharingViolation, result);
    if (result != 0)
        return fail(CFileException::lockViolation, result);
    // Truncated only once the share check has passed.
    if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && (result = file->SetSize(0)) != 0)
        return fail(CauseOfErrno(result), result);
    m_pFile = std::move(file);
    m_nPosition = 0;
    m_strFileName = path;
    m_hFile = reinterpret_cast<HANDLE>(this);
    return TRUE;
}

void CFile::Close()
{
    // The seam's files report nothing on closing: what was written reached
    // the file system with each write.
    m_pFile.reset();
    m_hFile = nullptr;
}

void CFile::Abort()
{
    m_pFile.reset();
    m_hFile = nullptr;
}

fsutil::IFile& CFile::OpenFile() const
{
    if (!m_pFile)
        RaiseFileError(CFileException::invalidFile, EBADF);
    return *m_pFile;
}

UINT CFile::Read(void* buffer, UINT count)
{
    fsutil::IFile& file = OpenFile();
    std::size_t read = 0;
    if (int error = file.ReadAt(m_nPosition, buffer, count, &read); error != 0)
        RaiseFileError(CauseOfErrno(error), error);
    m_nPosition += read;
    return static_cast<UINT>(read);
}

void CFile::Write(const void* buffer, UINT count)
{
    fsutil::IFile& file = OpenFile();
    if (count == 0)
        return;
    if (int error = file.WriteAt(m_nPosition, buffer, count); error != 0)
        RaiseFileError(CauseOfErrno(error), error);
    m_nPosition += count;
}

void CFile::Flush()
{
    if (!m_pFile)
        return;
    if (int error = m_pFile->Sync(); error != 0)
        RaiseFileError(CauseOfErrno(error), error);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    OpenFile();
    LONGLONG base = 0;
    if (from == current)
        base = static_cast<LONGLONG>(m_nPosition);
    else if (from == end)
        base = static_cast<LONGLONG>(GetLength());
    if ((offset < 0 && base < -offset) || (offset > 0 && base > std::numeric_limits<LONGLONG>::max() - offset))
        RaiseFileError(CFileException::badSeek, EINVAL);
    m_nPosition = static_cast<ULONGLONG>(base + offset);
    return m_nPosition;
}

ULONGLONG CFile::GetPosition() const
{
    OpenFile();
    return m_nPosition;
}

ULONGLONG CFile::GetLength() const
{
    std::uint64_t size = 0;
    if (int error = OpenFile().GetSize(&size); error != 0)
        RaiseFileError(CauseOfErrno(error), error);
    return size;
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (int error = OpenFile().SetSize(newLength); error != 0)
        RaiseFileError(CauseOfErrno(error), error);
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
