// CImageData: the picture of an image item, a CCompressedImage together
// with the bytes of the file it came from, that file's path and a
// temporary flag. A temporary record's file is a copy that belongs to it and
// is deleted with it, but only when the path lies in the program's private
// temporary folder: a path read from a data file names nothing the program
// deletes elsewhere. CImageContainer is an owning list of records named by
// path (the pictures of an HTML note). CImageViewData is the zoom of an
// image window. The thread that owns the model uses them.
//
// Stream form of a record: the compressed image's, then byte temporary,
// text path, int32 file length, then the file bytes as int32 n and n bytes.
// A container: int32 count, then each record.
#pragma once

#include "corestore/kinds/CompressedImage.h"
#include "wintools/SimpleRowBytes.h"

#include <memory>
#include <string>
#include <vector>

struct IPicture;

class CImageData : public CCompressedImage {
public:
    CImageData() = default;
    // Everything but the owner (Copy).
    CImageData(const CImageData& other);
    // The picture, flag, file bytes and length; not the path.
    CImageData& operator=(const CImageData& other);
    // A temporary record deletes its file (DeleteTemporaryData).
    ~CImageData() override;

    bool IsTemporary() const { return m_bTemporary; }
    void SetTemporary(bool on) { m_bTemporary = on; }
    const std::string& GetPath() const { return m_csPath; }
    void SetPath(const std::string& path) { m_csPath = path; }
    const CSimpleRowBytes& GetFileBytes() const { return m_Data; }
    DWORD GetFileLength() const { return m_dwDataLength; }

    // Reads the whole file into the file bytes (the picture is not touched)
    // and takes the path. Raises CQBXException when the file cannot be read
    // or is larger than kMaxFileBytes.
    void LoadFromFile(const char* pPath);
    // Writes the file bytes into a new file (exclusively, mode 0600) and
    // takes the path; asserts "m_Data.IsValid()", "m_dwDataLength>0". Raises
    // CQBXException when the file cannot be made or written.
    void SaveToFile(const char* pPath);
    // A picture of the file bytes through the system's picture loader, with
    // a reference for the caller; null without file bytes.
    IPicture* GetInternalPicture() const;
    // For a temporary record: deletes its file when it lies inside the
    // private temporary folder (anything else is left and traced) and
    // empties the path.
    void DeleteTemporaryData();

    // Picture, flag, path, file bytes (when the other's are valid), length.
    void Copy(const CImageData* pOther);
    // Equal pictures, flags, file lengths and file bytes; the path does not
    // count.
    bool operator==(const CImageData& other) const;
    bool operator!=(const CImageData& other) const { return !(*this == other); }

    unsigned GetMemSizeEstimate(bool bIncludeItself) const override;
    unsigned GetDiskSizeEstimate() const override;
    void Save(CQBXStreamHelper& sh) const override;
    void Load(CQBXStreamHelper& sh) override;

private:
    bool m_bTemporary = false;
    std::string m_csPath;
    CSimpleRowBytes m_Data;
    DWORD m_dwDataLength = 0;
};

class CImageContainer : public CContent {
public:
    CImageContainer() = default;
    CImageContainer(const CImageContainer&) = delete;
    CImageContainer& operator=(const CImageContainer&) = delete;
    ~CImageContainer() override = default;

    // A new empty record, owned by the container's owner; QN_CHANGED.
    CImageData* AddNewImage();
    // The first record whose path equals the name (letter case counts).
    CImageData* FindImage(const std::string& name) const;
    bool HasImage(const std::string& name) const { return FindImage(name) != nullptr; }
    // Null at or past the end.
    CImageData* GetImage(int nIndex) const;
    int GetImagesCount() const { return static_cast<int>(m_Images.size()); }
    // Out of range is ignored; otherwise the record goes and the owner is told.
    void RemoveImage(int nIndex);
    // Each record in turn, the owner told after each.
    void RemoveAll();
    // RemoveAll, then a copy of each record of the other (nothing for null).
    void Copy(const CImageContainer* pOther);

    virtual unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    virtual unsigned GetDiskSizeEstimate() const;
    // Neither tells the owner: reading and writing change nothing. A count
    // beyond what the stream holds raises before any record is made.
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

private:
    std::vector<std::unique_ptr<CImageData>> m_Images;
};

// The zoom of an image window: the low 16 bits of one word, signed, -1 by
// default; bit 16 shows it as a thumbnail; stored as one int32.
class CImageViewData {
public:
    static constexpr std::uint32_t kThumbnail = 0x10000;
    short GetZoom() const { return static_cast<short>(m_dwData & 0xFFFF); }
    void SetZoom(short nZoom) { m_dwData = (m_dwData & ~0xFFFFu) | static_cast<std::uint16_t>(nZoom); }
    bool IsViewAsThumbnail() const { return (m_dwData & kThumbnail) != 0; }
    void SetViewAsThumbnail(bool on) { m_dwData = on ? (m_dwData | kThumbnail) : (m_dwData & ~kThumbnail); }
    bool IsDefault() const { return m_dwData == 0xFFFF; }
    void Load(CQBXStreamHelper& sh, int nVersion);
    void Save(CQBXStreamHelper& sh, int nVersion) const;

private:
    std::uint32_t m_dwData = 0xFFFF;
};
