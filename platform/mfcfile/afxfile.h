// MFC's file objects, for code that reads and writes through one: CFile on
// a disk file (through fsutil's seam, its share modes held against every
// other open of the file, compound files included), CMemFile on a growable block of the C heap, and CSharedFile on
// a block of movable global memory (the form the clipboard and OLE data
// transfer hand over). Failures of Open are reported by its result; every
// other failure is raised as a CFileException (thrown by value). An object is
// used by one thread at a time.
#pragma once

#include "platform/storage/storage.h"

#include <memory>
#include <string>

namespace fsutil {
class IFile;
}

class CFileException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, LONG osError, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }

    int m_cause = none;
    // errno of the failed call, or 0.
    LONG m_lOsError = 0;
    std::string m_strFileName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        // With modeCreate: an existing file is kept as it is, not truncated.
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Closes the file when it is open, raising nothing.
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens a disk file; the path is UTF-8. The share flags hold against
    // other opens (compatibility mode is exclusive, as on Windows): a
    // conflict gives sharingViolation. Opening for writing a file whose mode
    // bits allow no writing gives accessDenied, for the superuser too.
    // modeCreate makes a missing file and empties an existing one (not with
    // modeNoTruncate) once the share check passed. False (with the cause in
    // error when given) on failure.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    // Closes without raising.
    virtual void Abort();

    // Reads up to count bytes at the position; fewer at the end.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes at the position, growing the file as needed.
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();

    // A position before the start raises badSeek; past the end is allowed.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Cuts or extends (with zero bytes) the file; the position is kept.
    virtual void SetLength(ULONGLONG newLength);

    const std::string& GetFilePath() const { return m_strFileName; }

    // Non-null while the file is open (for memory files: always).
    HANDLE m_hFile = nullptr;

protected:
    [[noreturn]] void RaiseFileError(int cause, int osError) const;

private:
    // The open file, raising invalidFile when none is.
    fsutil::IFile& OpenFile() const;

    std::unique_ptr<fsutil::IFile> m_pFile;
    ULONGLONG m_nPosition = 0;
    std::string m_strFileName;
};

// A file in a block of the C heap that grows in steps of growBytes (a
// growBytes of 0 makes the block fixed: writing past it raises diskFull).
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    // Over the caller's block, which stays the caller's; the file's length
    // is the block's size.
    CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    ~CMemFile() override;

    BOOL Open(const char*, UINT, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG newLength) override;

    // Takes the caller's block as the file's (growBytes 0: fixed); the
    // caller's until Detach.
    void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // Gives the block back (the caller frees a block the file allocated with
    // free) and leaves the file empty.
    BYTE* Detach();

protected:
    // The block management that CSharedFile replaces with global memory.
    virtual BYTE* Alloc(size_t bytes);
    virtual BYTE* Realloc(BYTE* block, size_t bytes);
    virtual void Free(BYTE* block);

    void GrowFile(ULONGLONG newLength);

    UINT m_nGrowBytes = 1024;
    ULONGLONG m_nPosition = 0;
    ULONGLONG m_nBufferSize = 0;
    ULONGLONG m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};

// A memory file on movable global memory. Detach hands out the block's
// handle (the file forgets it); SetHandle takes a block whose length is its
// size; with allowGrow false the block is the caller's and is never resized
// or freed.
class CSharedFile : public CMemFile {
public:
    explicit CSharedFile(UINT allocFlags = GMEM_MOVEABLE | GMEM_SHARE, UINT growBytes = 4096);
    ~CSharedFile() override;

    HGLOBAL Detach();
    void SetHandle(HGLOBAL hGlobalMemory, BOOL allowGrow = TRUE);
    void Close() override;

protected:
    BYTE* Alloc(size_t bytes) override;
    BYTE* Realloc(BYTE* block, size_t bytes) override;
    void Free(BYTE* block) override;

private:
    void ReleaseBlock();

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory = nullptr;
    BOOL m_bAllowGrow = TRUE;
};
