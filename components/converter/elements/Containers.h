// Raw content that old items kept as OLE storages and streams, and that an
// old data file carries inside its archive as counted runs of bytes: the
// containers of numbered items (CContainer, CStgContainer) whose items keep
// their content in a sub-storage "Item %lu" of a temporary compound file in
// the private temporary folder; the moving of a storage or a stream between
// an archive and global memory; and a stream over a disk file with its MFC
// file. Runs on the converting thread (the current storage container is one
// process-wide value).
//
// | record           | content                                                  |
// |------------------|----------------------------------------------------------|
// | CContainer       | u32 count, then that many objects by their class tags    |
// | CContained       | u32 id                                                   |
// | CContainedInStg  | the CContained record, then (loading) a storage blob     |
// | storage blob     | u32 n, then n bytes: the image of a compound file        |
// | stream blob      | u32 n, then n bytes of stream content (0: no stream)     |
//
// A blob's count is checked against what the archive holds as it is read:
// a count the data does not hold ends in the archive's end-of-file error.
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/storage/storage.h"

#include <list>
#include <string>
#include <vector>

namespace old_qb {

class CContainer;

class CContained : public CObject {
    QBX_DECLARE_SERIAL(CContained)
public:
    CContained() = default;
    ~CContained() override = default;

    void Serialize(CArchive& ar) override;
    // "Item %lu" with the id.
    virtual std::string GetStorageName() const;
    // Takes the container's next id; true when it is above 0.
    virtual bool NewID();
    virtual int GetTypeNumber() const { return 32; }

    DWORD m_dwID = 0;
    CContainer* m_pContainer = nullptr;
};

class CContainedInStg : public CContained {
    QBX_DECLARE_SERIAL(CContainedInStg)
public:
    CContainedInStg() = default;
    // Appended to the container's list.
    explicit CContainedInStg(CContainer* pContainer);
    ~CContainedInStg() override;

    void Serialize(CArchive& ar) override;
    int GetTypeNumber() const override { return 33; }
    // Writes nothing (a derived class that keeps content writes its blob).
    virtual DWORD StoreStorage(CArchive& ar);
    // Reads the storage blob into the item's sub-storage; its byte count
    // when the item has one, else 0.
    virtual DWORD LoadStorage(CArchive& ar);
    IStorage*& GetStg() { return m_lpStg; }
    // Asks the current storage container for the item's sub-storage.
    void OpenStorage();

private:
    IStorage* m_lpStg = nullptr;
};

class CContainer {
public:
    CContainer() = default;
    virtual ~CContainer();
    CContainer(const CContainer&) = delete;
    CContainer& operator=(const CContainer&) = delete;

    virtual void Serialize(CArchive& ar);
    // Deletes every item and starts the ids again at 1.
    virtual void RemoveAll();
    // From the counter, the first id no item carries (the counter goes back
    // to 1 once it passed 99).
    virtual DWORD GetNextID();

    void Add(CContained* pItem);
    CContained* FindByID(DWORD id) const;
    const std::list<CContained*>& GetItems() const { return m_items; }

protected:
    std::list<CContained*> m_items;
    DWORD m_dwNextID = 1;
};

class CStgContainer : public CContainer {
public:
    CStgContainer() = default;
    ~CStgContainer() override;

    // The record, with this container the current storage container.
    void Serialize(CArchive& ar) override;
    void RemoveAll() override;
    // Makes the container's compound file (a temporary, gone when released).
    virtual void GetStorage();
    virtual void ReleaseStorage();
    // Creates the item's sub-storage and hands it to the item.
    virtual void OpenSubStorage(CContainedInStg* pObject);
    IStorage* GetStorageObject() const { return m_lpStg; }

    // The container whose record is being read or written, or null.
    static CStgContainer* GetCurrent();

private:
    IStorage* m_lpStg = nullptr;
};

// A blob's bytes (u32 count, then the bytes), read in steps so that a count
// the data does not hold costs no more than one step; a short blob raises
// the archive's end of file.
std::vector<BYTE> ReadBlob(CArchive& ar, DWORD* count);
// A storage blob into a storage on movable global memory (opened read-write
// and exclusive); its lock bytes to *lockBytes when asked. The byte count.
DWORD LoadStorageFromArchive(CArchive& ar, IStorage** storage, ILockBytes** lockBytes);
// A stream blob into a stream on global memory; a count of 0 gives an empty
// stream. The byte count.
DWORD LoadStreamFromArchive(CArchive& ar, IStream** stream);
// A compound file's image from lock bytes on global memory, as a storage blob.
void SaveLockBytesToArchive(CArchive& ar, ILockBytes* lockBytes);
// A stream as a stream blob; null writes a count of 0.
void SaveStreamToArchive(CArchive& ar, IStream* stream);
// Copies the source into the destination: rewinding both when whole (and
// cutting the destination to the source's size), else appending at the
// destination's position. False (the error in errno's place) on a failure.
bool CopyStream(IStream* source, IStream* destination, bool whole);
inline bool CopyWholeStream(IStream* source, IStream* destination)
{
    return CopyStream(source, destination, true);
}

// A COM stream over a disk file (through fsutil's seam), opened with MFC's
// open flags; S_OK and one reference, or the failure.
HRESULT CreateFileStream(const std::string& fileName, UINT openFlags, IStream** stream);

// An MFC file over a file stream; bit 26 of the open flags deletes the file
// when it is closed.
class CStreamFile : public CFile {
public:
    static constexpr UINT modeDeleteOnClose = 1u << 26;

    CStreamFile() = default;
    ~CStreamFile() override;

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    IStream* GetStream() const { return m_pStream; }
    static bool CopyStream(IStream* source, IStream* destination, bool whole)
    {
        return old_qb::CopyStream(source, destination, whole);
    }

private:
    IStream* m_pStream = nullptr;
    std::string m_strFileName;
    bool m_bDeleteOnClose = false;
};

}  // namespace old_qb
