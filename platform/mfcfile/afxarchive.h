// MFC's archive: a buffered reader or writer of binary values on a CFile,
// in one direction chosen at construction. Values are little-endian; the
// archive's buffer reaches the file on Flush and Close (and on
// destruction, which raises nothing). Reading from a storing archive, or
// writing to a loading one, raises CArchiveException (writeOnly or
// readOnly); reading past the end raises endOfFile. The file's own
// CFileException passes through. One thread at a time.
#pragma once

#include "platform/mfcfile/afxfile.h"

#include <string>
#include <vector>

class CArchiveException {
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };
    explicit CArchiveException(int cause = none, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    int m_cause;
    std::string m_strFileName;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // The file must outlive the archive.
    CArchive(CFile* file, UINT mode);
    // Flushes a storing archive, swallowing any failure.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_nMode == store; }
    bool IsLoading() const { return m_nMode == load; }
    CFile* GetFile() const { return m_pFile; }

    void Write(const void* buffer, UINT count);
    // Reads up to count bytes; fewer at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Flush();
    // Flushes and detaches from the file.
    void Close();

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(SHORT value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(DWORD value);
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(SHORT& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(DWORD& value);

private:
    void ReadExactly(void* buffer, UINT count);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_pending;   // bytes not yet written (storing)
};
