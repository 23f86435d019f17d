// CDIBitmap: blocks, BMP reading and writing, the clipboard, drawing and
// pixels.
#include "wintools/DIB_p.h"

#include "platform/gdi/picture.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// How many more allocations may succeed; -1 means no limit. At 0 it stays there, so every later
// request fails until FailAllocationsAfter sets it anew.
std::atomic<long> g_allocationsLeft{-1};

bool AllocationAllowed()
{
    long left = g_allocationsLeft.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        // When another thread changed the counter first, the exchange fails and loads the current
        // value into left, and the loop tests again. Two threads therefore cannot both use up the
        // last permitted allocation.
        if (g_allocationsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

constexpr std::size_t kFileHeaderSize = 14;
// Read low byte first, 0x42 and then 0x4D give 0x42 | 0x4D00 = 0x4D42.
constexpr WORD kBmpType = 0x4D42;  // "BM"

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
// Each byte is widened before the shift, as p[3] << 24 in int could reach the sign bit. The bytes
// 28 00 00 00 give 40.
DWORD ReadLe32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
WORD ReadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void PutLe32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}
void PutLe16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// The 40 bytes of a header, field by field.
BITMAPINFOHEADER DecodeHeader(const BYTE* p)
{
    // Signed fields pass through an unsigned read, so FF FF FF FF as a height becomes -1 here,
    // which IsAcceptedHeader then refuses.
    BITMAPINFOHEADER h;
    h.biSize = ReadLe32(p);
    h.biWidth = static_cast<LONG>(ReadLe32(p + 4));
    h.biHeight = static_cast<LONG>(ReadLe32(p + 8));
    h.biPlanes = ReadLe16(p + 12);
    h.biBitCount = ReadLe16(p + 14);
    h.biCompression = ReadLe32(p + 16);
    h.biSizeImage = ReadLe32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(ReadLe32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(ReadLe32(p + 28));
    h.biClrUsed = ReadLe32(p + 32);
    h.biClrImportant = ReadLe32(p + 36);
    return h;
}

// Exact inverse of DecodeHeader; a change of an offset has to be made in both.
void EncodeHeader(const BITMAPINFOHEADER& h, BYTE* p)
{
    PutLe32(p, h.biSize);
    PutLe32(p + 4, static_cast<DWORD>(h.biWidth));
    PutLe32(p + 8, static_cast<DWORD>(h.biHeight));
    PutLe16(p + 12, h.biPlanes);
    PutLe16(p + 14, h.biBitCount);
    PutLe32(p + 16, h.biCompression);
    PutLe32(p + 20, h.biSizeImage);
    PutLe32(p + 24, static_cast<DWORD>(h.biXPelsPerMeter));
    PutLe32(p + 28, static_cast<DWORD>(h.biYPelsPerMeter));
    PutLe32(p + 32, h.biClrUsed);
    PutLe32(p + 36, h.biClrImportant);
}

// The length in bytes, not entries. A non-zero biClrUsed decides at any depth, so a 24-bit header
// with 16 colours still has 64 bytes of table. With 0, the depth decides: 1 bit gives 8 bytes, 4
// bits 64, 8 bits 1024, and above 8 bits there is none.
std::size_t ColorTableBytes(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed)
        return 4 * static_cast<std::size_t>(h.biClrUsed);
    return h.biBitCount <= 8 ? 4 * (std::size_t{1} << h.biBitCount) : 0;
}

// When true, three 32-bit masks, 12 bytes, follow the colour table. BI_BITFIELDS at another depth,
// such as 24, counts no masks.
bool HasMasks(const BITMAPINFOHEADER& h)
{
    return h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
}

// What lies behind the 40 header bytes of an info block, between the file's
// little-endian form and memory: the rest of a larger header and the masks
// are 32-bit fields, the colour table is bytes.
void ConvertTail(const BITMAPINFOHEADER& h, const BYTE* from, BYTE* to, bool toFile)
{
    // Needs biSize of at least 40, or this would wrap to a huge length; IsAcceptedHeader sees to
    // that. Both from and to point just behind the first 40 bytes, and both must hold extra, table
    // and masks.
    const std::size_t extra = h.biSize - 40;
    const std::size_t table = ColorTableBytes(h);
    auto copy = [](BYTE* d, const BYTE* f, std::size_t n) {
        // memcpy must not be given a null pointer even for 0 bytes, and an empty vector's data()
        // may be null.
        if (n)
            std::memcpy(d, f, n);
    };
    auto fields = [&](std::size_t at, std::size_t bytes) {
        std::size_t i = 0;
        // Goes through a local value and memcpy, since the fields need not be aligned. Bytes that
        // do not fill a field are copied unchanged: of 6 extra bytes, 4 are converted and 2
        // copied.
        for (; i + 4 <= bytes; i += 4) {
            DWORD v;
            if (toFile) {
                std::memcpy(&v, from + at + i, 4);
                PutLe32(to + at + i, v);
            } else {
                v = ReadLe32(from + at + i);
                std::memcpy(to + at + i, &v, 4);
            }
        }
        copy(to + at + i, from + at + i, bytes - i);
    };
    fields(0, extra);
    copy(to + extra, from + extra, table);
    if (HasMasks(h))
        fields(extra + table, 12);
}

}  // namespace

// ---- Internal helpers ----------------------------------------------------------

namespace dib {

// A request for 0 bytes asks for 1, so a null result means failure and nothing else.
void* Alloc(std::size_t bytes) { return AllocationAllowed() ? std::malloc(bytes ? bytes : 1) : nullptr; }
// On failure the old block stays allocated and still belongs to the caller, so the result must be
// tested before it replaces the old pointer.
void* Realloc(void* block, std::size_t bytes)
{
    return AllocationAllowed() ? std::realloc(block, bytes ? bytes : 1) : nullptr;
}
void Free(void* block) { std::free(block); }
// With 2, the next two allocations succeed and the third fails; a negative count lifts the limit.
// Reallocations count too.
void FailAllocationsAfter(long count) { g_allocationsLeft.store(count < 0 ? -1 : count); }

// Size of the pixel block with each row padded to a multiple of 4 bytes. bitsSize is written only
// when the answer is true, so callers set it to 0 beforehand.
bool RowsSize(long long width, long long height, long long bitCount, std::size_t& bitsSize)
{
    if (width < 1 || height < 1 || bitCount < 1)
        return false;
    // For 3 pixels of 24 bits: 72 bits, (72 + 31) / 32 = 3 units, so 12 bytes a row, of which 9
    // hold pixels. The arithmetic is 64-bit, since width times depth can exceed an int.
    const long long row = ((width * bitCount + 31) / 32) * 4;
    // The limit is divided by the row length instead of multiplying first, so the product is
    // formed only once it is known to fit.
    if (row > static_cast<long long>(kMaxBlock) || height > static_cast<long long>(kMaxBlock) / row)
        return false;
    bitsSize = static_cast<std::size_t>(row * height);
    return true;
}

// The gate for headers from outside: SizesOf, ConvertTail and the pixel code rely on it. A
// negative height, which marks rows stored from the top, is refused, so in accepted bitmaps the
// first stored row is the lowest one. Compressed forms are refused too. The depth is only checked
// against 0 and the size limit, so odd depths pass and end in the default branches of the pixel
// functions.
bool IsAcceptedHeader(const BITMAPINFOHEADER& h)
{
    if (h.biSize < 40 || h.biWidth < 1 || h.biBitCount == 0 || h.biHeight < 1 || h.biPlanes != 1 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return false;
    std::size_t bits = 0;
    // Added in 64 bits, so a very large biSize plus the table cannot wrap round to a small sum and
    // pass the limit.
    const unsigned long long info = static_cast<unsigned long long>(h.biSize) + ColorTableBytes(h) +
                                    (HasMasks(h) ? 12 : 0);
    return info <= kMaxBlock && RowsSize(h.biWidth, h.biHeight, h.biBitCount, bits);
}

// Expects a header that IsAcceptedHeader has passed. For 10 by 10 pixels of 8 bits with biClrUsed
// 0, the info is 40 + 1024 = 1064 bytes and the bits are 12 * 10 = 120.
void SizesOf(const BITMAPINFOHEADER& h, std::size_t& infoLength, std::size_t& bitsSize)
{
    infoLength = h.biSize + ColorTableBytes(h) + (HasMasks(h) ? 12 : 0);
    RowsSize(h.biWidth, h.biHeight, h.biBitCount, bitsSize);
}

// Copies a run of bits between two positions that may both lie inside a byte. Bit 0 is the top bit
// of byte 0, the order in which pixels narrower than a byte are packed. Bits of dst outside the
// run keep their value, and the two ranges must not overlap.
void CopyBits(BYTE* dst, std::size_t dstBit, const BYTE* src, std::size_t srcBit, std::size_t bits)
{
    // When both ends start on a byte, whole bytes are copied at once and only the rest goes
    // through the loop. Of 20 bits, 2 bytes are copied, both positions advance by 16 and 4 bits
    // remain.
    if (dstBit % 8 == 0 && srcBit % 8 == 0) {
        std::memcpy(dst + dstBit / 8, src + srcBit / 8, bits / 8);
        dstBit += bits - bits % 8;
        srcBit += bits - bits % 8;
        bits %= 8;
    }
    for (std::size_t i = 0; i < bits; ++i) {
        const std::size_t s = srcBit + i;
        const std::size_t d = dstBit + i;
        const BYTE mask = static_cast<BYTE>(0x80 >> (d % 8));
        // Source bit 3 of a byte is fetched by a shift of 4; destination bit 0 has the mask 0x80.
        if ((src[s / 8] >> (7 - s % 8)) & 1)
            dst[d / 8] = static_cast<BYTE>(dst[d / 8] | mask);
        else
            dst[d / 8] = static_cast<BYTE>(dst[d / 8] & ~mask);
    }
}

}  // namespace dib

// ---- Life and ownership ---------------------------------------------------------

CDIBitmap::CDIBitmap(const CDIBitmap& SrcBmp, const CRect& SrcRect) { Copy(SrcBmp, SrcRect); }

// Copies no data: a block with two owners would be freed twice. CopyFrom makes a real copy and
// MoveFrom hands the blocks over.
CDIBitmap::CDIBitmap(const CDIBitmap&) { _brassert_("FALSE", __FILE__, __LINE__); }

CDIBitmap& CDIBitmap::operator=(const CDIBitmap&)
{
    _brassert_("FALSE", __FILE__, __LINE__);
    return *this;
}

// An attached block belongs to someone else, so it is only forgotten. The two cases must stay
// apart, because Destroy asserts that nothing is attached.
CDIBitmap::~CDIBitmap()
{
    if (IsAttached())
        Detach();
    else
        Destroy();
}

// Frees both blocks only when they are owned, but resets both descriptors in either case, so no
// pointer to a freed or foreign block stays behind. The failure paths use it to drop a half-built
// bitmap.
void CDIBitmap::Release()
{
    if (!IsAttached()) {
        dib::Free(m_BmpInfo.m_pBmpInfo);
        dib::Free(m_BmpBits.m_pPtr);
    }
    m_BmpInfo = CInfoBlock();
    m_BmpBits = CBitsBlock();
}

void CDIBitmap::Destroy()
{
    QBX_ASSERT(!IsAttached());
    Release();
}

// Takes over infoLength bytes, so the colour table and masks must follow the header in memory. The
// header must not lie in this bitmap's own block, which the reallocation may move. On failure the
// members are unchanged and an owned block is still owned.
bool CDIBitmap::CopyInfoFrom(const BITMAPINFOHEADER* header, std::size_t infoLength)
{
    // An owned block is resized in place; an attached one is let go.
    void* block = m_BmpInfo.m_nSize ? dib::Realloc(m_BmpInfo.m_pBmpInfo, infoLength) : dib::Alloc(infoLength);
    if (!block)
        return false;
    std::memcpy(block, header, infoLength);
    m_BmpInfo.m_pBmpInfo = static_cast<BITMAPINFOHEADER*>(block);
    m_BmpInfo.m_nSize = infoLength;
    return true;
}

// Replaces the pointer without freeing an earlier block, so the bits must have been released
// before. The new bytes are not initialised; each caller clears or fills them.
bool CDIBitmap::AllocateBits(std::size_t bytes)
{
    auto* bits = static_cast<BYTE*>(dib::Alloc(bytes));
    if (!bits)
        return false;
    m_BmpBits.m_pPtr = bits;
    m_BmpBits.m_nSize = bytes;
    return true;
}

bool CDIBitmap::Create(int width, int height, int bitCount)
{
    // The old picture goes first, so it is lost even when the new size is refused.
    Destroy();
    std::size_t bits = 0;
    if (bitCount < 1 || bitCount > 32 || !dib::RowsSize(width, height, bitCount, bits))
        return false;
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = BI_RGB;
    const std::size_t table = bitCount <= 8 ? 4 * (std::size_t{1} << bitCount) : 0;
    // Header and table are put together in a scratch block, because CopyInfoFrom copies them as
    // one piece. The zeros make every colour table entry black. At 8 bits the block has 1064
    // bytes, at 24 bits 40.
    std::vector<BYTE> info;
    try {
        info.assign(40 + table, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(info.data(), &h, sizeof h);
    if (!CopyInfoFrom(reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), info.size()) ||
        !AllocateBits(bits)) {
        // The info block may already be installed when the bits fail, so both are dropped.
        Release();
        return false;
    }
    std::memset(m_BmpBits.m_pPtr, 0, bits);
    return true;
}

bool CDIBitmap::Create(const BITMAPINFOHEADER* pBI)
{
    // Frees the current blocks before pBI is read, so pBI must not point into them.
    Destroy();
    if (!pBI) {
        _brassert_("pBI != NULL", __FILE__, __LINE__);
        return false;
    }
    if (!dib::IsAcceptedHeader(*pBI))
        return false;
    std::size_t info = 0, bits = 0;
    dib::SizesOf(*pBI, info, bits);
    if (!CopyInfoFrom(pBI, info) || !AllocateBits(bits)) {
        Release();
        return false;
    }
    // The pixels are expected right behind the header, table and masks. Only the header is
    // checked, so the caller must supply a block of at least info + bits bytes.
    std::memcpy(m_BmpBits.m_pPtr, reinterpret_cast<const BYTE*>(pBI) + info, bits);
    return true;
}

HRESULT CDIBitmap::CopyFrom(const CDIBitmap& other)
{
    // Has to come before Destroy, which would free the source.
    if (&other == this)
        return S_OK;
    Destroy();
    // Copying an empty bitmap succeeds and leaves this one empty.
    if (!other.IsValid())
        return S_OK;
    // The bits wait in a local block until the info is copied as well. If that fails, the local
    // block is freed and the bitmap stays empty, never with one half only.
    CBitsBlock MemTmp;
    MemTmp.m_pPtr = static_cast<BYTE*>(dib::Alloc(other.m_BmpBits.m_nSize));
    if (!MemTmp.m_pPtr) {
        _brassert_("MemTmp.m_pPtr", __FILE__, __LINE__);
        return E_OUTOFMEMORY;
    }
    MemTmp.m_nSize = other.m_BmpBits.m_nSize;
    std::memcpy(MemTmp.m_pPtr, other.m_BmpBits.m_pPtr, MemTmp.m_nSize);
    if (!CopyInfoFrom(other.m_BmpInfo.m_pBmpInfo, other.GetInfoLength())) {
        dib::Free(MemTmp.m_pPtr);
        return E_OUTOFMEMORY;
    }
    m_BmpBits = MemTmp;
    return S_OK;
}

// Cuts a rectangle, given from the top with right and bottom exclusive, out of another bitmap. The
// assertions report a bad rectangle and the test below them turns it away; the bitmap is then left
// as it was.
void CDIBitmap::Copy(const CDIBitmap& SrcBmp, const CRect& SrcRect)
{
    QBX_ASSERT(!IsValid());
    const int srcWidth = SrcBmp.GetWidth();
    const int srcHeight = SrcBmp.GetHeight();
    QBX_ASSERT(!SrcRect.IsRectEmpty());
    QBX_ASSERT((0 <= SrcRect.left) && (SrcRect.left < SrcBmp.GetWidth()));
    QBX_ASSERT((0 < SrcRect.right) && (SrcRect.right <= SrcBmp.GetWidth()));
    QBX_ASSERT((0 <= SrcRect.top) && (SrcRect.top < SrcBmp.GetHeight()));
    QBX_ASSERT((0 < SrcRect.bottom) && (SrcRect.bottom <= SrcBmp.GetHeight()));
    if (&SrcBmp == this || !SrcBmp.IsValid() || SrcRect.IsRectEmpty() || SrcRect.left < 0 || SrcRect.top < 0 ||
        SrcRect.right > srcWidth || SrcRect.bottom > srcHeight)
        return;
    Release();
    if (!CopyInfoFrom(SrcBmp.m_BmpInfo.m_pBmpInfo, SrcBmp.GetInfoLength()))
        return;
    // The size must be in the header before CalcBmpBitsSize and DWAlignedBytesPerLine are called,
    // as both read it from there. Depth, table and masks stay those of the source.
    m_BmpInfo.m_pBmpInfo->biWidth = SrcRect.Width();
    m_BmpInfo.m_pBmpInfo->biHeight = SrcRect.Height();
    const std::size_t bytes = CalcBmpBitsSize();
    if (!AllocateBits(bytes)) {
        Release();
        return;
    }
    // The padding and the bits behind the last pixel stay zero.
    std::memset(m_BmpBits.m_pPtr, 0, bytes);
    const std::size_t bitCount = GetBitCount();
    const std::size_t srcStride = SrcBmp.DWAlignedBytesPerLine();
    const std::size_t stride = DWAlignedBytesPerLine();
    // Rows are stored from the bottom up. In a source 10 high, a rectangle from top 2 to bottom 5
    // starts at stored row 10 - 5 = 5 and takes rows 5, 6 and 7, which are the picture's rows 4, 3
    // and 2.
    const std::size_t firstRow = static_cast<std::size_t>(srcHeight - SrcRect.bottom);
    // Offsets count in bits, since a narrow pixel can start inside a byte: left 3 at 4 bits begins
    // at bit 12 of the row.
    for (int row = 0; row < SrcRect.Height(); ++row)
        dib::CopyBits(m_BmpBits.m_pPtr + row * stride, 0, SrcBmp.m_BmpBits.m_pPtr + (firstRow + row) * srcStride,
                      static_cast<std::size_t>(SrcRect.left) * bitCount,
                      static_cast<std::size_t>(SrcRect.Width()) * bitCount);
}

// Points into a foreign block without copying it. The block must hold the header, table, masks and
// pixels in one piece and outlive the attachment. On false the caller's block is untouched.
bool CDIBitmap::Attach(BITMAPINFOHEADER* pBI)
{
    QBX_ASSERT(!m_BmpBits.IsValid());
    QBX_ASSERT(!m_BmpInfo.IsValid());
    if (!pBI || !dib::IsAcceptedHeader(*pBI))
        return false;
    std::size_t info = 0, bits = 0;
    dib::SizesOf(*pBI, info, bits);
    if (bits == 0)
        return false;
    Release();
    m_BmpInfo.m_pBmpInfo = pBI;
    // The info size of 0 marks a block that is not owned: CopyInfoFrom then allocates afresh
    // instead of reallocating it.
    m_BmpInfo.m_nSize = 0;
    m_BmpBits.m_pPtr = reinterpret_cast<BYTE*>(pBI) + info;
    m_BmpBits.m_nSize = bits;
    return true;
}

// Header and bits lie in one block, so the pointer to the header is all the caller needs back. The
// block is not freed, and later changes to its pixels or header remain in it.
BITMAPINFOHEADER* CDIBitmap::Detach()
{
    if (!IsAttached()) {
        _brassert_("IsAttached()", __FILE__, __LINE__);
        return nullptr;
    }
    BITMAPINFOHEADER* block = m_BmpInfo.m_pBmpInfo;
    m_BmpInfo = CInfoBlock();
    m_BmpBits = CBitsBlock();
    return block;
}

// The sizes travel with the pointers, so an attached bitmap stays attached after the move. The
// source is reset, which leaves each block with one holder.
void CDIBitmap::MoveFrom(CDIBitmap& other)
{
    if (&other == this)
        return;
    Release();
    m_BmpInfo = other.m_BmpInfo;
    m_BmpBits = other.m_BmpBits;
    other.m_BmpInfo = CInfoBlock();
    other.m_BmpBits = CBitsBlock();
}

// ---- BMP files ------------------------------------------------------------------

bool CDIBitmap::ReadPacked(CFile& file, ULONGLONG available)
{
    // Reads the info and pixels from the current position. Expects an empty bitmap, as the members
    // are overwritten without freeing. Nothing is installed until the header is checked and the
    // rest of the info read.
    BYTE raw[40];
    if (available < sizeof raw || file.Read(raw, sizeof raw) != sizeof raw)
        return false;
    const BITMAPINFOHEADER h = DecodeHeader(raw);
    if (!dib::IsAcceptedHeader(h))
        return false;
    std::size_t info = 0, bits = 0;
    dib::SizesOf(h, info, bits);
    // Both lengths are checked against what the file has left before
    // anything is allocated.
    if (info > available || bits > available - info)
        return false;
    // Read into a scratch buffer because its fields still have to be brought into memory order.
    // info is at least 40 here, so the difference cannot wrap.
    std::vector<BYTE> tail;
    try {
        tail.resize(info - sizeof raw);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!tail.empty() && file.Read(tail.data(), static_cast<UINT>(tail.size())) != tail.size())
        return false;
    auto* block = static_cast<BYTE*>(dib::Alloc(info));
    if (!block)
        return false;
    std::memcpy(block, &h, sizeof h);
    ConvertTail(h, tail.data(), block + sizeof h, false);
    // Installed before the pixels are read, so that Release finds the info block after a short
    // read, and in the callers after an exception.
    m_BmpInfo.m_pBmpInfo = reinterpret_cast<BITMAPINFOHEADER*>(block);
    m_BmpInfo.m_nSize = info;
    if (!AllocateBits(bits) || file.Read(m_BmpBits.m_pPtr, static_cast<UINT>(bits)) != bits) {
        Release();
        return false;
    }
    return true;
}

// Reads from the start of the file whatever its position. Any failure, thrown or returned, ends
// with an empty bitmap.
bool CDIBitmap::Load(CFile& file, bool bFileHeader)
{
    QBX_ASSERT(!m_BmpBits.IsValid());
    QBX_ASSERT(!m_BmpInfo.IsValid());
    QBX_ASSERT(file.m_hFile);
    Release();
    try {
        const ULONGLONG length = file.GetLength();
        file.SeekToBegin();
        ULONGLONG available = length;
        if (bFileHeader) {
            BYTE header[kFileHeaderSize];
            // The size field must match the real length exactly, so a file cut short is refused
            // before its contents are read. The offset field is not used: the pixels are taken to
            // follow the info directly.
            if (file.Read(header, sizeof header) != sizeof header || ReadLe16(header) != kBmpType ||
                ReadLe32(header + 2) != length)
                return false;
            available -= sizeof header;
        }
        if (ReadPacked(file, available))
            return true;
    } catch (const CFileException&) {
    }
    Release();
    return false;
}

// Pads the whole output to a multiple of 4 bytes. For 3 by 2 pixels of 24 bits with a file header,
// 40 + 24 + 14 = 78 becomes 80, so 2 zero bytes follow the pixels. Write errors are thrown on to
// the caller.
bool CDIBitmap::Save(CFile& file, bool bFileHeader)
{
    if (!IsValid()) {
        _brassert_("IsValid()", __FILE__, __LINE__);
        return false;
    }
    const std::size_t info = GetInfoLength();
    const std::size_t bits = GetBitsSize();
    const std::size_t total = info + bits + (bFileHeader ? kFileHeaderSize : 0);
    const std::size_t padded = (total + 3) / 4 * 4;
    const std::size_t pad = padded - total;
    // Counts the padding as well, 26 in that example. This changes the bitmap's own header, and so
    // the foreign block of an attached one.
    m_BmpInfo.m_pBmpInfo->biSizeImage = static_cast<DWORD>(bits + pad);
    // Sets the final length first, which also cuts off the rest of a longer file that is being
    // overwritten.
    file.SetLength(padded);
    file.SeekToBegin();
    if (bFileHeader) {
        BYTE header[kFileHeaderSize];
        PutLe16(header, kBmpType);
        // The padded length, because Load compares this field with the length of the file.
        PutLe32(header + 2, static_cast<DWORD>(padded));
        PutLe16(header + 6, 0);
        PutLe16(header + 8, 0);
        // Where the pixels begin: 54 for a 24-bit bitmap with a 40-byte header and no table.
        PutLe32(header + 10, static_cast<DWORD>(info + kFileHeaderSize));
        file.Write(header, sizeof header);
    }
    // The file form is built in a copy, so the header in memory keeps the machine's byte order.
    std::vector<BYTE> block(info);
    EncodeHeader(*m_BmpInfo.m_pBmpInfo, block.data());
    ConvertTail(*m_BmpInfo.m_pBmpInfo, reinterpret_cast<const BYTE*>(m_BmpInfo.m_pBmpInfo) + 40, block.data() + 40,
                true);
    file.Write(block.data(), static_cast<UINT>(block.size()));
    file.Write(m_BmpBits.m_pPtr, static_cast<UINT>(bits));
    const BYTE zeros[4] = {};
    if (pad)
        file.Write(zeros, static_cast<UINT>(pad));
    return true;
}

// Reads the whole stream into memory and parses it from there. Unlike Load, it does not compare
// the size field of the file header with the length.
int CDIBitmap::CreateFromBMPFile(IStream* pStream)
{
    Destroy();
    if (!pStream)
        return 0;
    STATSTG stat;
    if (FAILED(pStream->Stat(&stat, STATFLAG_NONAME)))
        return 0;
    const ULONGLONG size = stat.cbSize.QuadPart;
    // The limit is tested before the size is used for an allocation. The lower bound ensures that
    // the two signature bytes exist and that the subtraction of 14 below cannot wrap.
    if (size < kFileHeaderSize || size > dib::kMaxBlock)
        return 0;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    LARGE_INTEGER start{};
    ULONG read = 0;
    if (FAILED(pStream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(pStream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size() ||
        bytes[0] != 'B' || bytes[1] != 'M')
        return 0;
    // Reads straight from the vector, which is declared earlier and therefore outlives the file
    // object.
    CMemFile packed(bytes.data() + kFileHeaderSize, static_cast<UINT>(bytes.size() - kFileHeaderSize));
    try {
        if (ReadPacked(packed, bytes.size() - kFileHeaderSize))
            return 1;
    } catch (const CFileException&) {
    }
    Release();
    return 0;
}

// Lets OleLoadPicture decode the stream, draws the picture into a memory bitmap and reads that
// back as plain rows of pixels. A step that fails leaves its handle null, the later steps are
// skipped, and the clean-up below tests each handle.
int CDIBitmap::CreateFromAnyFile(IStream* pStream)
{
    Destroy();
    if (!pStream)
        return 0;
    LARGE_INTEGER start{};
    if (FAILED(pStream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return 0;
    IPicture* picture = nullptr;
    if (FAILED(OleLoadPicture(pStream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture))) || !picture)
        return 0;
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    // The picture gives its size in hundredths of a millimetre, 2540 to the inch: at 96 dots per
    // inch, 2540 becomes 96 pixels.
    const int width = screen ? MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), 2540) : 0;
    const int height = screen ? MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), 2540) : 0;
    HBITMAP bitmap = memory && width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    // Non-null exactly while the bitmap is selected into the memory DC, so it also tells the
    // clean-up whether to take it out again.
    HGDIOBJ previous = bitmap ? SelectObject(memory, bitmap) : nullptr;
    bool ok = false;
    // The source height is negative and starts at the upper end because the picture's vertical
    // axis points up, while the DC's points down.
    if (previous && SUCCEEDED(picture->Render(memory, 0, 0, width, height, 0, himetricHeight, himetricWidth,
                                              -himetricHeight, nullptr))) {
        // GetDIBits reads a bitmap that no DC holds.
        SelectObject(memory, previous);
        previous = nullptr;
        BITMAPINFO query{};
        query.bmiHeader.biSize = 40;
        // Without a buffer and with a depth of 0, GetDIBits only fills in the header. Create then
        // makes blocks of that size, and the second call fills them; it returns the number of rows
        // copied, so anything but the full height is a failure.
        if (GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), nullptr, &query, DIB_RGB_COLORS) &&
            Create(query.bmiHeader.biWidth, query.bmiHeader.biHeight, query.bmiHeader.biBitCount)) {
            ok = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), m_BmpBits.m_pPtr,
                           reinterpret_cast<BITMAPINFO*>(m_BmpInfo.m_pBmpInfo), DIB_RGB_COLORS) == height;
        }
    }
    // Reached with a value only when drawing failed. A bitmap still selected into a DC cannot be
    // deleted.
    if (previous)
        SelectObject(memory, previous);
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    if (screen)
        ReleaseDC(nullptr, screen);
    picture->Release();
    if (!ok)
        Release();
    return ok ? 1 : 0;
}

// ---- Clipboard ---------------------------------------------------------------------

bool CDIBitmap::IsGetFromClipboardAvailable() { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }

bool CDIBitmap::GetFromClipboard(HWND hWnd)
{
    QBX_ASSERT(!IsValid());
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(hWnd))
        return false;
    bool loaded = false;
    if (HANDLE memory = GetClipboardData(CF_DIB)) {
        CSharedFile file;
        // The memory belongs to the clipboard. Load copies it while the clipboard is open, and
        // Detach keeps the file object from freeing it.
        file.SetHandle(memory, FALSE);
        loaded = Load(file, false);
        file.Detach();
    }
    const bool closed = CloseClipboard() != FALSE;
    return loaded && closed;
}

bool CDIBitmap::SetToClipboard(HWND hWnd)
{
    if (!OpenClipboard(hWnd))
        return false;
    bool set = false;
    // Emptying comes first, as it makes the window the clipboard's owner. An invalid bitmap
    // therefore still clears the clipboard before false is returned.
    if (EmptyClipboard() && IsValid()) {
        CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE);
        bool saved = false;
        try {
            saved = Save(file, false);
        } catch (const CFileException&) {
        }
        // Taken from the file object whether saving worked or not, so one place below decides who
        // frees it. Once SetClipboardData accepts the handle it belongs to the system; otherwise
        // it is freed here.
        HGLOBAL memory = file.Detach();
        if (saved && memory && SetClipboardData(CF_DIB, memory))
            set = true;
        else if (memory)
            GlobalFree(memory);
    }
    const bool closed = CloseClipboard() != FALSE;
    return set && closed;
}

bool CDIBitmap::SetToClipboard(const CRect& rect, HWND hWnd)
{
    // Only the size is compared: a rectangle inside the bitmap with its full size can only be the
    // whole picture. For a rectangle that Copy refuses, part stays empty, so the clipboard is
    // cleared and the answer is false.
    if (rect.Width() == GetWidth() && rect.Height() == GetHeight())
        return SetToClipboard(hWnd);
    CDIBitmap part(*this, rect);
    return part.SetToClipboard(hWnd);
}

// ---- Drawing ---------------------------------------------------------------------------

bool CDIBitmap::Draw(HDRAWDIB hdd, HDC hDC, const CRect& DestRect, const CRect& SrcRect)
{
    QBX_ASSERT(m_BmpBits.IsValid());
    QBX_ASSERT(SrcRect.top < SrcRect.bottom);
    QBX_ASSERT(SrcRect.left < SrcRect.right);
    QBX_ASSERT((SrcRect.left >= 0) && (SrcRect.left < GetWidth()));
    QBX_ASSERT((SrcRect.right > 0) && (SrcRect.right <= GetWidth()));
    QBX_ASSERT((SrcRect.top >= 0) && (SrcRect.top < GetHeight()));
    QBX_ASSERT((SrcRect.bottom > 0) && (SrcRect.bottom <= GetHeight()));
    if (!IsValid())
        return false;
    const BITMAPINFOHEADER* header = m_BmpInfo.m_pBmpInfo;
    // DrawDibDraw takes the source rectangle from the top, so it is passed on unchanged. Bitmaps
    // with masks go to StretchDIBits, which counts from the lowest row and needs the rectangle
    // turned over.
    if (header->biCompression == BI_RGB)
        return DrawDibDraw(hdd, hDC, DestRect.left, DestRect.top, DestRect.Width(), DestRect.Height(), header,
                           m_BmpBits.m_pPtr, SrcRect.left, SrcRect.top, SrcRect.Width(), SrcRect.Height(), 0) > 0;
    // Drops surplus rows and columns when shrinking instead of combining them. The mode stays set
    // in the DC afterwards.
    SetStretchBltMode(hDC, COLORONCOLOR);
    const CRect memoryRect = BottomUpToTopDown(SrcRect);
    return StretchDIBits(hDC, DestRect.left, DestRect.top, DestRect.Width(), DestRect.Height(), memoryRect.left,
                         memoryRect.top, memoryRect.Width(), memoryRect.Height(), m_BmpBits.m_pPtr,
                         reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY) > 0;
}

void CDIBitmap::BitBlt(HDC hDC, int x, int y, int width, int height, int xSrc, int ySrc)
{
    if (!IsValid())
        return;
    // ySrc counts from the top, but the call wants the lower edge counted from the bottom: with a
    // height of 10, 3 rows from ySrc 2 give 10 - 3 - 2 = 5.
    SetDIBitsToDevice(hDC, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), xSrc,
                      GetHeight() - height - ySrc, 0, static_cast<UINT>(GetHeight()), m_BmpBits.m_pPtr,
                      reinterpret_cast<const BITMAPINFO*>(m_BmpInfo.m_pBmpInfo), DIB_RGB_COLORS);
}

void CDIBitmap::StretchBlt(HDC hDC, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                           int srcHeight)
{
    if (!IsValid())
        return;
    // Unlike in BitBlt, ySrc goes on as given and is counted from the lowest row.
    StretchDIBits(hDC, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, m_BmpBits.m_pPtr,
                  reinterpret_cast<const BITMAPINFO*>(m_BmpInfo.m_pBmpInfo), DIB_RGB_COLORS, SRCCOPY);
}

// ---- Properties -----------------------------------------------------------------------

void CDIBitmap::GetSize(SIZE& size) const
{
    QBX_ASSERT(m_BmpBits.IsValid());
    size.cx = GetWidth();
    size.cy = GetHeight();
}

void CDIBitmap::GetPelsPerMeter(LONG& x, LONG& y) const
{
    x = m_BmpInfo.IsValid() ? m_BmpInfo.m_pBmpInfo->biXPelsPerMeter : 0;
    y = m_BmpInfo.IsValid() ? m_BmpInfo.m_pBmpInfo->biYPelsPerMeter : 0;
}

void CDIBitmap::SetPelsPerMeter(LONG x, LONG y)
{
    if (!m_BmpInfo.IsValid())
        return;
    m_BmpInfo.m_pBmpInfo->biXPelsPerMeter = x;
    m_BmpInfo.m_pBmpInfo->biYPelsPerMeter = y;
}

// Points into the info block, so it becomes invalid when that block is released or resized. The
// table starts behind biSize bytes, not always behind 40.
RGBQUAD* CDIBitmap::GetColorTable() const
{
    if (!m_BmpInfo.IsValid() || GetColorTableSize() == 0)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_BmpInfo.m_pBmpInfo) + m_BmpInfo.m_pBmpInfo->biSize);
}

// In bytes: 1024 for 8 bits, not 256.
DWORD CDIBitmap::GetColorTableSize() const
{
    return m_BmpInfo.IsValid() ? static_cast<DWORD>(ColorTableBytes(*m_BmpInfo.m_pBmpInfo)) : 0;
}

// The masks lie behind the colour table, in the order red, green, blue.
const DWORD* CDIBitmap::GetColorMasks() const
{
    if (!m_BmpInfo.IsValid() || !HasMasks(*m_BmpInfo.m_pBmpInfo))
        return nullptr;
    return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(m_BmpInfo.m_pBmpInfo) +
                                          m_BmpInfo.m_pBmpInfo->biSize + GetColorTableSize());
}

DWORD CDIBitmap::GetInfoLength() const
{
    if (!m_BmpInfo.IsValid())
        return 0;
    std::size_t info = 0, bits = 0;
    dib::SizesOf(*m_BmpInfo.m_pBmpInfo, info, bits);
    return static_cast<DWORD>(info);
}

DWORD CDIBitmap::GetBitsSize() const { return CalcBmpBitsSize(); }

// Worked out from the header alone, ignoring biSizeImage, so Copy can call it before any bits
// exist. A size that RowsSize refuses gives 0.
DWORD CDIBitmap::CalcBmpBitsSize() const
{
    if (!m_BmpInfo.IsValid())
        return 0;
    std::size_t bits = 0;
    return dib::RowsSize(GetWidth(), GetHeight(), GetBitCount(), bits) ? static_cast<DWORD>(bits) : 0;
}

DWORD CDIBitmap::ActualBitsPerLine() const { return static_cast<DWORD>(GetWidth()) * GetBitCount(); }

// Bytes that hold pixels, rounded up: 10 pixels of 1 bit need (10 + 7) / 8 = 2. With the row
// padding below it is 4.
DWORD CDIBitmap::ActualBytesPerLine(int width, int bitCount)
{
    return static_cast<DWORD>((static_cast<unsigned long long>(width) * bitCount + 7) / 8);
}

DWORD CDIBitmap::DWAlignedBytesPerLine(int width, int bitCount)
{
    return static_cast<DWORD>(((static_cast<unsigned long long>(width) * bitCount + 31) / 32) * 4);
}

DWORD CDIBitmap::ActualBytesPerLine() const { return ActualBytesPerLine(GetWidth(), GetBitCount()); }
DWORD CDIBitmap::DWAlignedBytesPerLine() const { return DWAlignedBytesPerLine(GetWidth(), GetBitCount()); }

bool CDIBitmap::IsReadyToJpegCompression() const
{
    QBX_ASSERT(IsValid());
    return IsValid() && GetBitCount() == 24;
}

// Here y is the stored row, so 0 is the lowest, and the same holds for the pixel functions. For 24
// bits and width 3, the point (1, 1) is at 3 + 12 = 15. Below 8 bits the index names the byte that
// contains the pixel. The range is only asserted, so callers test it themselves.
DWORD CDIBitmap::CalcByteIndex(const CPoint& point) const
{
    QBX_ASSERT((0 <= point.x) && (point.x < GetWidth()) && (0 <= point.y) && (point.y < GetHeight()));
    return static_cast<DWORD>(static_cast<unsigned long long>(point.x) * GetBitCount() / 8 +
                              static_cast<unsigned long long>(DWAlignedBytesPerLine()) * point.y);
}

// Turns either direction into the other: with a height of 10, row 0 becomes 9 and 9 becomes 0.
CPoint CDIBitmap::BottomUpToTopDown(const CPoint& point) const { return CPoint(point.x, GetHeight() - 1 - point.y); }

// No - 1 here, since bottom is exclusive: with a height of 10, top 2 and bottom 5 become 5 and 8.
CRect CDIBitmap::BottomUpToTopDown(const CRect& rect) const
{
    return CRect(rect.left, GetHeight() - rect.bottom, rect.right, GetHeight() - rect.top);
}

DWORD CDIBitmap::GetPixelValue(const CPoint& point) const
{
    if (!IsValid() || point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        // Called for its assertion only; the result is not used.
        CalcByteIndex(point);
        return 0;
    }
    const BYTE* p = m_BmpBits.m_pPtr + CalcByteIndex(point);
    switch (GetBitCount()) {
    case 1:
        // The leftmost pixel sits in the top bit, so x = 2 is shifted down by 5.
        return (*p >> (7 - point.x % 8)) & 1;
    case 4:
        // Even columns are in the upper half of the byte, odd ones in the lower.
        return point.x % 2 ? *p & 0x0F : *p >> 4;
    case 8:
        return *p;
    case 16:
        return ReadLe16(p);
    case 24:
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16);
    case 32:
        return ReadLe32(p);
    default:
        _brassert_("FALSE", __FILE__, __LINE__);
        return 0;
    }
}

// Takes the raw value that GetPixelValue returns, an index or packed channels, not a colour. Bits
// beyond the pixel's depth are dropped, and neighbours in the same byte keep theirs.
void CDIBitmap::SetPixelValue(const CPoint& point, DWORD value)
{
    if (!IsValid() || point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        CalcByteIndex(point);
        return;
    }
    BYTE* p = m_BmpBits.m_pPtr + CalcByteIndex(point);
    switch (GetBitCount()) {
    case 1: {
        const BYTE mask = static_cast<BYTE>(0x80 >> (point.x % 8));
        *p = static_cast<BYTE>(value & 1 ? *p | mask : *p & ~mask);
        break;
    }
    case 4:
        *p = static_cast<BYTE>(point.x % 2 ? (*p & 0xF0) | (value & 0x0F) : (*p & 0x0F) | ((value & 0x0F) << 4));
        break;
    case 8:
        *p = static_cast<BYTE>(value);
        break;
    case 16:
        PutLe16(p, static_cast<WORD>(value));
        break;
    case 24:
        p[0] = static_cast<BYTE>(value);
        p[1] = static_cast<BYTE>(value >> 8);
        p[2] = static_cast<BYTE>(value >> 16);
        break;
    case 32:
        PutLe32(p, value);
        break;
    default:
        _brassert_("FALSE", __FILE__, __LINE__);
        break;
    }
}

namespace {

// The position of the lowest set bit: 5 for 0x03E0. The test for 0 ends the loop for an empty
// mask.
int TrailingZeros(DWORD mask)
{
    int n = 0;
    for (; mask && !(mask & 1); mask >>= 1)
        ++n;
    return n;
}

int MaskWidth(DWORD mask)
{
    int n = 0;
    // Each round clears the lowest set bit, so the rounds count the set bits: 6 for 0x07E0.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// (pixel AND mask) shifted down to bit 0, then widened to 8 bits.
BYTE MaskedChannel(DWORD pixel, DWORD mask)
{
    if (!mask)
        return 0;
    const DWORD value = (pixel & mask) >> TrailingZeros(mask);
    const int width = MaskWidth(mask);
    // A narrow channel is shifted up and its low bits stay 0, so a full 5-bit value of 31 gives
    // 248, not 255. A 10-bit value loses its lowest 2 bits: 1023 gives 255.
    return static_cast<BYTE>(width <= 8 ? value << (8 - width) : value >> (width - 8));
}

}  // namespace

COLORREF CDIBitmap::GetPixelColor(const CPoint& point) const
{
    const int bitCount = GetBitCount();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return 0;
    }
    if (!IsValid() || point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        CalcByteIndex(point);
        return 0;
    }
    const DWORD value = GetPixelValue(point);
    if (bitCount <= 8) {
        // An index beyond a short colour table has no colour.
        if (4 * static_cast<unsigned long long>(value) >= GetColorTableSize())
            return 0;
        // Table entries are stored blue first, while a COLORREF has red in its lowest byte, so the
        // channels are picked by name.
        const RGBQUAD& q = GetColorTable()[value];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (bitCount == 16) {
        // Without masks, 16 bits mean 5 bits a channel with red on top: 0x7FFF gives 248 for all
        // three. Masks that say the same take this path too; others, such as 0xF800 for red, go
        // through MaskedChannel.
        const DWORD* masks = GetColorMasks();
        if (!masks || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
            return RGB(static_cast<BYTE>(((value >> 10) & 0x1F) << 3), static_cast<BYTE>(((value >> 5) & 0x1F) << 3),
                       static_cast<BYTE>((value & 0x1F) << 3));
        return RGB(MaskedChannel(value, masks[0]), MaskedChannel(value, masks[1]), MaskedChannel(value, masks[2]));
    }
    // The pixel value has blue in its lowest byte: 0x00FF8000 gives red 255, green 128 and blue 0.
    return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
}

void CDIBitmap::SetPixelColor(COLORREF color, const CPoint& point)
{
    // Only the depths that store a colour directly in bytes are served; with a colour table,
    // SetPixelValue takes the index instead.
    const int bitCount = GetBitCount();
    if (bitCount != 24 && bitCount != 32) {
        _brassert_("0", __FILE__, __LINE__);
        return;
    }
    if (!IsValid() || point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        CalcByteIndex(point);
        return;
    }
    BYTE* p = m_BmpBits.m_pPtr + CalcByteIndex(point);
    // Blue comes first in memory. At 32 bits the fourth byte keeps its old value.
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
}
