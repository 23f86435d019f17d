// File streams: moving disk files into and out of the streams of a data file.
// IFileStream is an IStream over a file of fsutil's installed file system
// (CreateFileStream opens it); CStreamFile is a file object over an attached
// IStream that opens disk files through IFileStream and can delete its file
// when it is closed. The access
// bits of the mode are honoured; the share bits are checked for validity but,
// as POSIX files have no share modes, do not keep other openers out. A file
// stream is used by one thread.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <string>

// Opens (STGM_CREATE: creates or truncates) the file with the access of the
// mode's low bits. S_OK with the new stream (one reference for the caller),
// E_FAIL when the file does not open, STG_E_INVALIDPOINTER without an out
// pointer.
HRESULT CreateFileStream(const char* pFileName, DWORD mode, IStream** ppStream);

// What a failed CStreamFile::Open reports.
struct CFileException {
    HRESULT m_hResult = S_OK;
    std::string m_strFileName;
};

class CStreamFile {
public:
    // Asks Open to delete the file when it is closed; not passed on.
    static constexpr unsigned kDeleteOnClose = 0x04000000;

    CStreamFile() = default;
    // Closes, deleting the file when that was asked for.
    ~CStreamFile();
    CStreamFile(const CStreamFile&) = delete;
    CStreamFile& operator=(const CStreamFile&) = delete;

    // Opens the file as a file stream and attaches it. FALSE on failure: the
    // code becomes the thread's last error and goes into the exception when
    // one is given.
    BOOL Open(const char* pFileName, unsigned flags, CFileException* pError);
    // Releases the stream and, when asked at Open, deletes the file.
    void Close();

    void Attach(IStream* pStream) { m_pStream = CComPtr<IStream>(pStream); }
    CComPtr<IStream> Detach();
    IStream* GetStream() const { return m_pStream; }
    const std::string& GetFilePath() const { return m_strFileName; }

    // Copies the whole source into the destination from its start; with
    // bRewind the destination is written from its start and cut to the
    // source's size. False (the last error set) on failure.
    static bool CopyStream(IStream* pSource, IStream* pDestination, bool bRewind);

private:
    CComPtr<IStream> m_pStream;
    std::string m_strFileName;
    bool m_bDeleteOnClose = false;
};
