/*
 * Holds a picture as JPEG or PNG bytes, and builds, converts, exports and stores it. The creating
 * paths lead to SetDataIndirect, which keeps the bytes only when they decode: PNG and JPEG files
 * go there directly, while bitmaps, BMP files and formats left to the picture loader first become
 * a 24-bit CDIBitmap and pass through CreateFromDIB and EncodeDIB. Reading back runs through
 * DecodeCompressedPicture, which lets the codec create the bitmap through a callback. Copy and
 * Load set type and bytes without that check, so IsEmpty and GetDIB still have to cope with bytes
 * that are no picture.
 */
#include "corestore/kinds/CompressedImage.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/kinds/FileFilter.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/fsutil.h"
#include "platform/gdi/imagecodec.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/FileSystem.h"
#include "wintools/DIB.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kSource[] = "CompressedImage";
constexpr int kInternalQuality = 100;

// Only a to z are raised, whatever the locale, so that ".Jpg" and ".JPG" choose the same path;
// other bytes of the name pass unchanged.
std::string UpperExtension(const std::string& name)
{
    std::string ext = FileSystem::ExtractExtension(name);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return ext;
}

// The whole stream from position 0, at most the file limit.
bool ReadStream(IStream* pStream, std::vector<BYTE>& out)
{
    out.clear();
    if (!pStream)
        return false;
    STATSTG stat {};
    // The size is tested before the buffer is made, so a stream claiming more than 256 MB costs no
    // memory, and the later cast to ULONG cannot cut the size short.
    if (FAILED(pStream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > CCompressedImage::kMaxFileBytes)
        return false;
    // The caller may have read from the stream already, so the position is set back to the start.
    LARGE_INTEGER start {};
    if (FAILED(pStream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return false;
    out.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    ULONG nRead = 0;
    // An empty stream succeeds with no bytes, and callers test for that where it matters. A short
    // read is a failure: 900 bytes from a stream that reported 1000 are not taken as a picture.
    if (!out.empty() && (FAILED(pStream->Read(out.data(), static_cast<ULONG>(out.size()), &nRead)) ||
                         nRead != out.size()))
        return false;
    return true;
}

// A 24-bit bitmap as the codecs see it.
gdi::BgrPicture ViewOf(const CDIBitmap& dib)
{
    // The view points at the bitmap's own pixels, so the bitmap must outlive it.
    gdi::BgrPicture picture;
    picture.width = dib.GetWidth();
    picture.height = dib.GetHeight();
    picture.bits = dib.GetImageBitsPtr();
    dib.GetPelsPerMeter(picture.xPelsPerMeter, picture.yPelsPerMeter);
    return picture;
}

// Makes the decoder's target a new 24-bit bitmap of the header's size.
gdi::BgrAllocator AllocatorOf(CDIBitmap& dib)
{
    // The bitmap is captured by reference, so the allocator may only be used while that bitmap
    // exists.
    return [&dib](gdi::BgrPicture& picture) {
        if (!dib.Create(picture.width, picture.height, 24))
            return false;
        dib.SetPelsPerMeter(picture.xPelsPerMeter, picture.yPelsPerMeter);
        picture.bits = dib.GetImageBitsPtr();
        // The decoder writes rows at its own stride, so a bitmap with another row length is
        // refused. A row 5 pixels wide has 15 bytes of colour, for example, but takes 16 in a
        // bitmap, whose rows end on a multiple of four.
        return static_cast<std::size_t>(dib.DWAlignedBytesPerLine()) == picture.Stride();
    };
}

COLORREF WindowColour()
{
    return GetSysColor(COLOR_WINDOW);
}

}  // namespace

// The type alone selects the decoder and the bytes are not sniffed; a type other than JPEG or PNG
// fails with the bitmap empty.
bool DecodeCompressedPicture(const BYTE* pBytes, std::size_t nSize, CCompressedImage::ImageType eType,
                             COLORREF background, CDIBitmap& dib)
{
    dib.Destroy();
    bool ok = false;
    if (eType == CCompressedImage::JPEG_IMAGE)
        ok = gdi::DecodeJpegToBgr(pBytes, nSize, AllocatorOf(dib));
    else if (eType == CCompressedImage::PNG_IMAGE)
        ok = gdi::DecodePngToBgr(pBytes, nSize, background, false, AllocatorOf(dib));
    // The decoder may fail after the allocator has already created the bitmap, so a half-filled
    // one is dropped here.
    if (!ok)
        dib.Destroy();
    return ok;
}

CSize GetPngDimensions(IStream* pStream)
{
    // The whole stream is read first, so one past the file limit also gives 0 by 0, and the
    // caller's stream position is moved.
    std::vector<BYTE> bytes;
    int w = 0, h = 0;
    if (!ReadStream(pStream, bytes) || !gdi::GetPngDimensions(bytes.data(), bytes.size(), w, h))
        return CSize(0, 0);
    return CSize(w, h);
}

// --- Copying ------------------------------------------------------------------------

CCompressedImage::CCompressedImage(const CCompressedImage& other) : CContent(other)
{
    // Without an owner, later changes to the duplicate do not notify the owner of the source.
    SetOwner(nullptr);
    m_eType = other.m_eType;
    m_Data = other.m_Data;
}

// Unlike the copy constructor, assignment goes through Copy: this image keeps its own owner and
// tells it of the new picture.
CCompressedImage& CCompressedImage::operator=(const CCompressedImage& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void CCompressedImage::Copy(const CCompressedImage& other)
{
    // Copying onto itself changes nothing, so the owner is not told either.
    if (this == &other)
        return;
    m_Data = other.m_Data;
    m_eType = other.m_eType;
    NotifyOwner(QN_IMAGE_DATA, nullptr);
}

void CCompressedImage::Init()
{
    // Type and bytes are both reset, whereas Clear leaves the type standing.
    m_eType = UNKNOWN_IMAGE;
    m_Data.clear();
}

// --- Questions -----------------------------------------------------------------------

bool CCompressedImage::IsEmpty() const
{
    // These tests come first because GetDimensions asserts on UNKNOWN_IMAGE. An image without data
    // is a normal state and must not raise that assertion.
    if (m_Data.empty() || m_eType == UNKNOWN_IMAGE)
        return true;
    CSize size = GetDimensions();
    return size.cx == 0 && size.cy == 0;
}

bool CCompressedImage::IsDataEqual(const CCompressedImage& other) const
{
    // Encoded bytes are compared, not pixels: the same picture stored once as PNG and once as JPEG
    // counts as different.
    return m_eType == other.m_eType && m_Data == other.m_Data;
}

CSize CCompressedImage::GetDimensions() const
{
    int w = 0, h = 0;
    if (m_eType == JPEG_IMAGE)
        gdi::GetJpegDimensions(m_Data.data(), m_Data.size(), w, h);
    else if (m_eType == PNG_IMAGE)
        gdi::GetPngDimensions(m_Data.data(), m_Data.size(), w, h);
    else
        corestore::Assert("FALSE", kSource, __LINE__);
    return CSize(w, h);
}

unsigned CCompressedImage::GetMemSizeEstimate(bool bIncludeItself) const
{
    return static_cast<unsigned>(m_Data.size()) + (bIncludeItself ? sizeof(*this) : 0);
}

unsigned CCompressedImage::GetDiskSizeEstimate() const
{
    // The 6 matches what Save writes before the bytes: one for the empty flag, one for the type,
    // four for the length. A picture of 1000 bytes gives 1006; an empty one is the flag alone.
    return m_Data.empty() ? 1 : static_cast<unsigned>(m_Data.size()) + 6;
}

bool CCompressedImage::GetDIB(CDIBitmap& dib) const
{
    if (m_eType != JPEG_IMAGE && m_eType != PNG_IMAGE) {
        dib.Destroy();
        return false;
    }
    return DecodeCompressedPicture(m_Data.data(), m_Data.size(), m_eType, WindowColour(), dib);
}

// --- Making a picture ------------------------------------------------------------------

bool CCompressedImage::EncodeDIB(const CDIBitmap& dib, ImageType eType, int nQuality, bool bGrayscale,
                                 std::vector<BYTE>& out)
{
    out.clear();
    if (!dib.IsValid())
        return false;
    // The 24-bit copy is declared out here because pSource may point at it until the encoding is
    // done. The caller's bitmap is never converted in place.
    CDIBitmap copy;
    const CDIBitmap* pSource = &dib;
    if (dib.GetBitCount() != 24) {
        if (!copy.CopyAs24Bits(dib))
            return false;
        pSource = &copy;
    }
    // Quality and greyscale reach only the JPEG encoder; for PNG both are ignored.
    if (eType == UNKNOWN_IMAGE || eType == JPEG_IMAGE)
        return gdi::EncodeBgrToJpeg(ViewOf(*pSource), nQuality, bGrayscale, out);
    if (eType == PNG_IMAGE)
        return gdi::EncodeBgrToPng(ViewOf(*pSource), out);
    corestore::Assert("FALSE", kSource, __LINE__);
    return false;
}

bool CCompressedImage::SetDataIndirect(std::vector<BYTE> data, ImageType eType)
{
    if (data.empty()) {
        corestore::Assert("pData != NULL", kSource, __LINE__);
        return false;
    }
    if (eType == UNKNOWN_IMAGE) {
        corestore::Assert("iType != UNKNOWN_IMAGE", kSource, __LINE__);
        return false;
    }
    // Type and bytes are replaced together before QN_CHANGED, so an owner that looks at the image
    // during the notice finds a matching pair. The former picture is gone from here on, even if
    // the check below fails.
    m_eType = eType;
    m_Data = std::move(data);
    NotifyOwner(QN_CHANGED, nullptr);
    // This is a full decode whose result is thrown away. A picture of 4000 by 3000 needs about 36
    // MB for it, at three bytes a pixel.
    CDIBitmap check;
    if (!DecodeCompressedPicture(m_Data.data(), m_Data.size(), m_eType, WindowColour(), check)) {
        m_eType = UNKNOWN_IMAGE;
        m_Data.clear();
        return false;
    }
    NotifyOwner(QN_IMAGE_DATA, nullptr);
    return true;
}

bool CCompressedImage::CreateFromDIB(const CDIBitmap& dib, ImageType eType, int nQuality, bool bGrayscale)
{
    if (!dib.IsValid()) {
        corestore::Assert("srcDIB.IsValid()", kSource, __LINE__);
        return false;
    }
    if (eType != UNKNOWN_IMAGE && eType != JPEG_IMAGE && eType != PNG_IMAGE) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return false;
    }
    std::vector<BYTE> bytes;
    if (!EncodeDIB(dib, eType, nQuality, bGrayscale, bytes))
        return false;
    // EncodeDIB writes JPEG for UNKNOWN_IMAGE, so the bytes are labelled JPEG here;
    // SetDataIndirect would refuse the unknown type.
    return SetDataIndirect(std::move(bytes), eType == PNG_IMAGE ? PNG_IMAGE : JPEG_IMAGE);
}

bool CCompressedImage::CreateFromDIBHandle(HGLOBAL hBitmap, ImageType eType, int nQuality, bool bGrayscale,
                                           bool bRequireHeader)
{
    if (!hBitmap) {
        corestore::Assert("hBitmap", kSource, __LINE__);
        return false;
    }
    std::size_t nSize = GlobalSize(hBitmap);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(hBitmap));
    if (!p)
        return false;
    // Working on a copy lets the handle be unlocked before any of the returns below. The handle is
    // not freed and stays the caller's.
    std::vector<BYTE> block(p, p + nSize);
    GlobalUnlock(hBitmap);
    // The size test keeps a tiny block from being indexed. A packed bitmap usually starts with the
    // size of its header, such as 40, and so is not mistaken for "BM".
    const bool bFileHeader = block.size() >= 2 && block[0] == 'B' && block[1] == 'M';
    if (!bFileHeader && bRequireHeader)
        return false;
    CMemFile file(block.data(), static_cast<UINT>(block.size()));
    CDIBitmap dib;
    if (!dib.Load(file, bFileHeader))
        return false;
    return CreateFromDIB(dib, eType, nQuality, bGrayscale);
}

bool CCompressedImage::CreateFromScratch(int nWidth, int nHeight, COLORREF color, ImageType eType)
{
    CDIBitmap dib;
    if (!dib.Create(nWidth, nHeight, 24))
        return false;
    // With JPEG the stored colour can come back slightly different, since that format is lossy;
    // PNG keeps it exact.
    dib.Fill(CRect(0, 0, nWidth, nHeight), color);
    return CreateFromDIB(dib, eType, kInternalQuality, false);
}

bool CCompressedImage::CreateFromBmp(const BYTE* pBytes, std::size_t nSize)
{
    // The size is tested first, so a null pointer with no bytes is never read.
    if (nSize < 2 || pBytes[0] != 'B' || pBytes[1] != 'M')
        return false;
    std::vector<BYTE> copy(pBytes, pBytes + nSize);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CDIBitmap dib;
    if (!dib.Load(file, true))
        return false;
    // Converting in place here spares EncodeDIB from making a second bitmap. Ensure_24Bits answers
    // with an HRESULT, hence FAILED.
    if (dib.GetBitCount() != 24 && FAILED(dib.Ensure_24Bits()))
        return false;
    return CreateFromDIB(dib, JPEG_IMAGE, kInternalQuality, false);
}

bool CCompressedImage::CreateFromUnknown(const BYTE* pBytes, std::size_t nSize)
{
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    if (!hBlock)
        return false;
    // A movable block of size 0 has no memory to lock, so the copy is skipped for it.
    if (nSize > 0) {
        std::memcpy(GlobalLock(hBlock), pBytes, nSize);
        GlobalUnlock(hBlock);
    }
    CComPtr<IStream> pStream;
    // TRUE hands the block to the stream, which frees it with its last reference; only when no
    // stream was made must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(hBlock, TRUE, &pStream))) {
        GlobalFree(hBlock);
        return false;
    }
    // GlobalAlloc may round the block up and the stream takes its length from the block, so the
    // length is set back to the real count of bytes.
    ULARGE_INTEGER size {};
    size.QuadPart = nSize;
    pStream->SetSize(size);
    CDIBitmap dib;
    if (!dib.CreateFromAnyFile(pStream))
        return false;
    // Read before the conversion below, which changes the bit count: a 1-bit picture becomes a
    // greyscale JPEG.
    const bool bGray = dib.GetBitCount() == 1;
    if (dib.GetBitCount() != 24 && FAILED(dib.Ensure_24Bits()))
        return false;
    return CreateFromDIB(dib, JPEG_IMAGE, kInternalQuality, bGray);
}

bool CCompressedImage::CreateFromBytes(const std::string& name, const BYTE* pBytes, std::size_t nSize)
{
    const std::string ext = UpperExtension(name);
    if (ext == "BMP")
        return CreateFromBmp(pBytes, nSize);
    if (ext == "PNG" || ext == "JPG" || ext == "JPEG" || ext == "JPE") {
        // Returning here avoids the assertion that SetDataIndirect raises for no data; an empty
        // file is ordinary bad input.
        if (nSize == 0)
            return false;
        return SetDataIndirect(std::vector<BYTE>(pBytes, pBytes + nSize), ext == "PNG" ? PNG_IMAGE : JPEG_IMAGE);
    }
    return CreateFromUnknown(pBytes, nSize);
}

bool CCompressedImage::CreateFromNamedBytes(const std::string& name, const BYTE* pBytes, std::size_t nSize)
{
    // The first try works on a copy, so the caller's bytes are intact for a second one. For JPEG
    // bytes named "a.png" the owner gets QN_CHANGED and the image is reset; the loader then reads
    // the bytes, and QN_CHANGED and QN_IMAGE_DATA follow for the re-encoded JPEG.
    if (CreateFromBytes(name, pBytes, nSize))
        return true;
    // A name that promises what the bytes are not (a JPEG called ".png"), or
    // a BMP the bitmap reader refuses (rows from the top, no size in its
    // header), is still read as the system's picture loader reads it.
    const std::string ext = UpperExtension(name);
    // Other extensions have already been through CreateFromUnknown, and trying it again would only
    // repeat the failure.
    if (ext == "BMP" || ext == "PNG" || ext == "JPG" || ext == "JPEG" || ext == "JPE")
        return CreateFromUnknown(pBytes, nSize);
    return false;
}

bool CCompressedImage::CreateFromFile(const char* pFileName)
{
    if (!pFileName || !FileSystem::FileExists(pFileName)) {
        corestore::Assert("FileSystem::FileExists (pFileName)", kSource, __LINE__);
        return false;
    }
    std::string bytes;
    if (fsutil::ReadFile(pFileName, &bytes, kMaxFileBytes) != 0)
        return false;
    return CreateFromNamedBytes(pFileName, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

bool CCompressedImage::CreateFromStream(IStream* pStream, ImageType eType)
{
    if (eType == UNKNOWN_IMAGE) {
        corestore::Assert("iType != UNKNOWN_IMAGE", kSource, __LINE__);
        return false;
    }
    std::vector<BYTE> bytes;
    // The caller's type is taken as given: when the bytes are of another format the check fails,
    // and this overload does not fall back on the picture loader.
    if (!ReadStream(pStream, bytes) || bytes.empty())
        return false;
    return SetDataIndirect(std::move(bytes), eType);
}

bool CCompressedImage::CreateFromStream(const char* pFileName, IStream* pStream)
{
    // Standard exceptions, such as running out of memory for the buffer, become false here; the
    // overload taking a type lets them through.
    try {
        std::vector<BYTE> bytes;
        if (!ReadStream(pStream, bytes))
            return false;
        return CreateFromNamedBytes(pFileName ? pFileName : "", bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false;
    }
}

// --- Changing the encoding ---------------------------------------------------------------

bool CCompressedImage::ChangeIntoJpeg()
{
    if (IsEmpty() || m_eType == JPEG_IMAGE)
        return true;
    if (m_eType != PNG_IMAGE)
        return false;
    CDIBitmap dib;
    if (!GetDIB(dib))
        return false;
    // The decoded bitmap has no transparency left: see-through parts of the PNG now have the
    // background they were decoded against.
    return CreateFromDIB(dib, JPEG_IMAGE, kInternalQuality, false);
}

bool CCompressedImage::ChangeIntoPng()
{
    if (IsEmpty() || m_eType == PNG_IMAGE)
        return true;
    CDIBitmap dib;
    if (!GetDIB(dib))
        return false;
    return CreateFromDIB(dib, PNG_IMAGE, kInternalQuality, false);
}

bool CCompressedImage::ExportToFile(const char* pPath) const
{
    if (!pPath || !*pPath || IsEmpty())
        return false;
    std::vector<BYTE> bytes;
    const EFileType target = ftFromExtension(pPath, false);
    const bool bBmp = UpperExtension(pPath) == "BMP";
    if (bBmp) {
        // A ".bmp" name gets a BMP file, which is what its reader expects.
        CDIBitmap dib;
        if (!GetDIB(dib))
            return false;
        CMemFile file;
        if (!dib.Save(file, true))
            return false;
        // Saving leaves the position at the end, so without this the read below would get nothing.
        file.SeekToBegin();
        bytes.resize(static_cast<std::size_t>(file.GetLength()));
        if (file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            return false;
    } else if ((target == ftJPEG && m_eType != JPEG_IMAGE) || (target == ftPNG && m_eType != PNG_IMAGE)) {
        // The conversion runs on a duplicate, which keeps this const and, as the duplicate has no
        // owner, sends no notice.
        CCompressedImage copy(*this);
        if (!(target == ftJPEG ? copy.ChangeIntoJpeg() : copy.ChangeIntoPng()))
            return false;
        bytes = copy.m_Data;
    } else {
        // The stored bytes go out as they are, so a JPEG exported as JPEG loses no quality.
        bytes = m_Data;
    }
    return fsutil::ReplaceFile(pPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               fsutil::SaveOptions {0644, nullptr}) == 0;
}

// --- Storage -----------------------------------------------------------------------------

void CCompressedImage::Save(CQBXStreamHelper& sh) const
{
    // Judged without IsEmpty, so the picture's header is not parsed, and bytes whose header gives
    // no size are still saved.
    const bool bEmpty = m_Data.empty() || m_eType == UNKNOWN_IMAGE;
    sh << static_cast<BYTE>(bEmpty ? 1 : 0);
    if (bEmpty)
        return;
    sh << static_cast<BYTE>(m_eType) << static_cast<std::int32_t>(m_Data.size());
    sh.Write(m_Data.data(), static_cast<unsigned long>(m_Data.size()));
}

void CCompressedImage::Load(CQBXStreamHelper& sh)
{
    m_Data.clear();
    BYTE nEmpty = 1;
    sh >> nEmpty;
    if (nEmpty) {
        m_eType = UNKNOWN_IMAGE;
        return;
    }
    BYTE nType = 0;
    std::int32_t nLength = 0;
    sh >> nType >> nLength;
    // An unknown type does not stop the load: its bytes are still read below, so that the stream
    // stands at the next item. Such a picture counts as empty and is saved as empty.
    m_eType = nType == JPEG_IMAGE || nType == PNG_IMAGE ? static_cast<ImageType>(nType) : UNKNOWN_IMAGE;
    // Tested before the cast to unsigned, which would turn -1 into an enormous length.
    if (nLength < 0)
        CQBXException::RaiseError("nLength >= 0", "A picture's length is negative", kSource, __LINE__);
    if (nLength > 0)
        m_Data = sh.ReadBlock(static_cast<std::uint64_t>(nLength), "nLength <= remaining");
}
