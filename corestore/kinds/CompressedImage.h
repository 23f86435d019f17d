// CCompressedImage: a picture kept as the bytes of a compressed file, JPEG
// or PNG, for image items, the pictures of HTML notes and image values of
// fields. Pictures come in from files, streams, bitmaps and bitmap handles;
// BMP pictures and any other format the system's picture loader reads are
// re-encoded as JPEG (quality 100), so the stored bytes are always JPEG or
// PNG, checked by decoding them before they are kept. For display a picture
// is decoded into a 24-bit CDIBitmap. Pictures past gdi::kMaxCodecPixels
// are refused from their header, before anything is decoded. A change
// tells the owner: QN_CHANGED when the bytes are replaced, QN_IMAGE_DATA
// once the new bytes are known to decode. One thread at a time.
//
// Stream form, whatever the version:
//   byte   empty flag: 1 empty, 0 a picture follows
//   byte   image type (1 JPEG, 2 PNG)     when not empty
//   int32  length n                       when not empty
//   n bytes                               when not empty and n > 0
#pragma once

#include "corestore/tree/Content.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/geometry.h"

#include <string>
#include <vector>

class CDIBitmap;
class CQBXStreamHelper;

class CCompressedImage : public CContent {
public:
    enum ImageType : std::int32_t { UNKNOWN_IMAGE = 0, JPEG_IMAGE = 1, PNG_IMAGE = 2 };

    // The most bytes a picture file read whole may have.
    static constexpr std::size_t kMaxFileBytes = 256u << 20;

    CCompressedImage() = default;
    // A duplicate of the other's bytes and type; the owner is not taken.
    CCompressedImage(const CCompressedImage& other);
    CCompressedImage& operator=(const CCompressedImage& other);
    ~CCompressedImage() override = default;

    // A duplicate of the other's bytes and type; then QN_IMAGE_DATA.
    void Copy(const CCompressedImage& other);
    // Frees the bytes; the type stays.
    void Clear() { m_Data.clear(); m_Data.shrink_to_fit(); }
    // Type 0, no bytes, nothing notified.
    void Init();

    ImageType GetType() const { return m_eType; }
    const std::vector<BYTE>& GetData() const { return m_Data; }
    // No bytes, type UNKNOWN_IMAGE, or 0 by 0.
    bool IsEmpty() const;
    // Same type, length and bytes.
    bool IsDataEqual(const CCompressedImage& other) const;
    bool operator==(const CCompressedImage& other) const { return IsDataEqual(other); }
    // From the header; 0 by 0 for another type (asserted "FALSE") or bytes
    // that are no picture.
    CSize GetDimensions() const;
    unsigned GetAllocatedMemSize() const { return static_cast<unsigned>(m_Data.size()); }
    virtual unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    // 1 when empty, else the bytes + 6.
    virtual unsigned GetDiskSizeEstimate() const;

    // Decodes into a new 24-bit bitmap (a PNG against the window colour,
    // its own background winning); false for another type or bytes that
    // do not decode, the bitmap then empty.
    bool GetDIB(CDIBitmap& dib) const;

    // The whole file (through the file system seam, at most kMaxFileBytes),
    // then chosen by its extension: BMP re-encoded, PNG and JPG/JPEG/JPE kept,
    // anything else through the picture loader. False (image unchanged) when
    // it cannot be read; asserts "FileSystem::FileExists (pFileName)".
    virtual bool CreateFromFile(const char* pFileName);
    // The stream's bytes from position 0 kept as the type (not UNKNOWN_IMAGE,
    // asserted "iType != UNKNOWN_IMAGE").
    bool CreateFromStream(IStream* pStream, ImageType eType);
    // Chosen by the name's extension as CreateFromFile; when that path fails
    // the picture loader is tried on the same bytes.
    bool CreateFromStream(const char* pFileName, IStream* pStream);
    // Type 0 counts as JPEG; another bit count than 24 is copied as 24-bit
    // first. Asserts "srcDIB.IsValid()".
    bool CreateFromDIB(const CDIBitmap& dib, ImageType eType, int nQuality, bool bGrayscale);
    // A block beginning "BM" is read past its 14-byte file header, another
    // one is a packed bitmap unless bRequireHeader (false). Asserts
    // "hBitmap".
    bool CreateFromDIBHandle(HGLOBAL hBitmap, ImageType eType, int nQuality, bool bGrayscale, bool bRequireHeader);
    // A picture of the size filled with the colour, at quality 100.
    virtual bool CreateFromScratch(int nWidth, int nHeight, COLORREF color, ImageType eType);
    // Takes the bytes as the type (asserts "pData != NULL", "iType !=
    // UNKNOWN_IMAGE" and gives false for none): QN_CHANGED, then the bytes
    // are decoded as a check; QN_IMAGE_DATA and true when they decode, else
    // type and bytes are reset to none and false.
    bool SetDataIndirect(std::vector<BYTE> data, ImageType eType);

    // True at once for an empty image or one already of that type; false
    // when the picture does not decode or encode (it then stays as it was).
    bool ChangeIntoJpeg();
    bool ChangeIntoPng();
    // Writes the picture to the path (replaced whole through the file
    // system seam): a JPG/JPEG/JPE name as JPEG, a PNG name as PNG, a BMP
    // name as a BMP file, any other in the stored encoding. False for an
    // empty path or picture, or when converting or writing fails.
    bool ExportToFile(const char* pPath) const;

    // Raise the stream helper's errors. Load frees the bytes first; a length
    // beyond the stream raises before anything is allocated.
    virtual void Save(CQBXStreamHelper& sh) const;
    virtual void Load(CQBXStreamHelper& sh);

    // The bytes encoded from a bitmap, for callers that only want a file.
    static bool EncodeDIB(const CDIBitmap& dib, ImageType eType, int nQuality, bool bGrayscale,
                          std::vector<BYTE>& out);

protected:
    bool CreateFromBytes(const std::string& name, const BYTE* pBytes, std::size_t nSize);
    // CreateFromBytes, then the picture loader when a BMP, PNG or JPEG name
    // was not what the bytes are.
    bool CreateFromNamedBytes(const std::string& name, const BYTE* pBytes, std::size_t nSize);
    bool CreateFromBmp(const BYTE* pBytes, std::size_t nSize);
    bool CreateFromUnknown(const BYTE* pBytes, std::size_t nSize);

private:
    ImageType m_eType = UNKNOWN_IMAGE;
    std::vector<BYTE> m_Data;
};

// The size a PNG stream's header gives (8 signature bytes, then IHDR); 0 by
// 0 for anything else.
CSize GetPngDimensions(IStream* pStream);
// Decodes JPEG or PNG bytes into a new 24-bit bitmap (PNG against the
// background colour, its own winning); false, bitmap empty, when they do
// not decode.
bool DecodeCompressedPicture(const BYTE* pBytes, std::size_t nSize, CCompressedImage::ImageType eType,
                             COLORREF background, CDIBitmap& dib);
