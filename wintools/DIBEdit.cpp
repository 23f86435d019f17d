// CDIBitmap's editing operations: colours, grey scale, 24-bit copies,
// filling, pasting, mirroring, rotation, cropping, borders and resizing.
#include "wintools/DIB_p.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// high is 255 for 8-bit channels and 31 for the 5-bit channels of 16-bit pixels.
int Clamp(int value, int high) { return std::clamp(value, 0, high); }

// masks must point to three DWORDs in the order red, green, blue; the callers test it for null
// first.
bool IsMask(const DWORD* masks, DWORD red, DWORD green, DWORD blue)
{
    return masks[0] == red && masks[1] == green && masks[2] == blue;
}

// The depths accepted before a picture is read pixel by pixel through GetPixelColor and written
// out as 24-bit.
bool IsKnownBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// One block of source indices per destination index of a shrinking axis:
// block i starts where block i - 1 ended and runs up to the first index j
// above its start with j >= oldSize or trunc(j * scale) != i.
struct CBlock {
    int first;
    int end;
};

// oldSize must be at least 1. For 5 indices shrunk to 2 the scale is 0.4: index 3 gives trunc(1.2)
// = 1 and ends block 0, so the blocks are {0, 3} and {3, 5}.
std::vector<CBlock> Blocks(int oldSize, int newSize, double scale)
{
    std::vector<CBlock> blocks(static_cast<std::size_t>(newSize));
    int start = 0;
    for (int i = 0; i < newSize; ++i) {
        // Once the source is used up, start equals oldSize; the min then repeats the last index.
        // Every block so holds at least one valid index, and Mean cannot divide by zero.
        const int first = std::min(start, oldSize - 1);
        int j = first + 1;
        while (j < oldSize && static_cast<int>(j * scale) == i)
            ++j;
        blocks[static_cast<std::size_t>(i)] = CBlock{first, j};
        start = j;
    }
    return blocks;
}

// Each channel of out is the integer mean of the pixels pixelAt(k) over the
// block.
template <class PixelAt>
void Mean(const CBlock& block, PixelAt pixelAt, BYTE* out)
{
    for (int c = 0; c < 3; ++c) {
        // 64 bits wide, so that a long block of 255s cannot overflow. The division below drops the
        // fraction: 10 and 11 give 10.
        long long sum = 0;
        for (int k = block.first; k < block.end; ++k)
            sum += pixelAt(k)[c];
        out[c] = static_cast<BYTE>(sum / (block.end - block.first));
    }
}

// trunc(i / scale) within the old size.
int Nearest(int i, double scale, int oldSize) { return std::min(static_cast<int>(i / scale), oldSize - 1); }

}  // namespace

// ---- Colours ------------------------------------------------------------------------

template <class Op8, class Op5>
void CDIBitmap::AdjustChannels(Op8 op8, Op5 op5, const char* maskTrace)
{
    // op8 maps an 8-bit channel and op5 a 5-bit one; their second argument is the channel, 0 red,
    // 1 green, 2 blue. Both must return values already clamped to the channel's range, since the
    // results are stored without another check.
    if (!IsValid())
        return;
    const int bitCount = GetBitCount();
    const int width = GetWidth();
    const int height = GetHeight();
    const std::size_t stride = DWAlignedBytesPerLine();
    const DWORD* masks = GetColorMasks();
    auto adjustBgr = [&](BYTE* p) {
        p[2] = static_cast<BYTE>(op8(p[2], 0));
        p[1] = static_cast<BYTE>(op8(p[1], 1));
        p[0] = static_cast<BYTE>(op8(p[0], 2));
    };
    // In a palette picture the pixels are indices, so changing the table recolours everything and
    // the rows stay as they are. A table entry lies blue, green, red, reserved in memory, which is
    // why the pixel lambda fits it; the reserved byte is kept.
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        RGBQUAD* table = GetColorTable();
        const std::size_t entries = GetColorTableSize() / 4;
        for (std::size_t i = 0; table && i < entries; ++i)
            adjustBgr(reinterpret_cast<BYTE*>(&table[i]));
        return;
    }
    // 32-bit pixels qualify if they have no masks or the masks describe the same blue, green, red
    // byte order as 24-bit ones. Their fourth byte is not changed.
    if (bitCount == 24 || (bitCount == 32 && (!masks || IsMask(masks, 0xFF0000, 0xFF00, 0xFF)))) {
        const std::size_t bytesPerPixel = static_cast<std::size_t>(bitCount) / 8;
        for (int y = 0; y < height; ++y) {
            BYTE* row = m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                adjustBgr(row + static_cast<std::size_t>(x) * bytesPerPixel);
        }
        return;
    }
    // Five bits per channel with red on top, stored low byte first. 0x4210 splits into 16, 16, 16;
    // an op5 that adds 10 makes each 26, which packs to 0x6B5A.
    if (bitCount == 16 && (!masks || IsMask(masks, 0x7C00, 0x03E0, 0x001F))) {
        for (int y = 0; y < height; ++y) {
            BYTE* row = m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                BYTE* p = row + 2 * static_cast<std::size_t>(x);
                const int value = p[0] | (p[1] << 8);
                const int red = op5((value >> 10) & 0x1F, 0);
                const int green = op5((value >> 5) & 0x1F, 1);
                const int blue = op5(value & 0x1F, 2);
                // Bit 15 belongs to no channel and is carried over. The three values are not
                // masked here, so an op5 result above 31 would spill into the next channel.
                const int result = (value & 0x8000) | (red << 10) | (green << 5) | blue;
                p[0] = static_cast<BYTE>(result);
                p[1] = static_cast<BYTE>(result >> 8);
            }
        }
        return;
    }
    // Reached by masks of another layout, such as 5-6-5, and by depths not handled above; no pixel
    // has been changed.
    if (masks)
        _brtrace_("%s", maskTrace);
    _brassert_("FALSE", __FILE__, __LINE__);
}

void CDIBitmap::AdjustBrightness(int iBrightness)
{
    QBX_ASSERT((MIN_BRIGHTNESS <= iBrightness) && (iBrightness <= MAX_BRIGHTNESS));
    // The 5-bit offset is an eighth of the 8-bit one and is truncated towards zero: a brightness
    // of 20 adds 2, while -7 to 7 leave 16-bit pixels unchanged.
    AdjustChannels([=](int c, int) { return Clamp(c + iBrightness, 255); },
                   [=](int c, int) { return Clamp(c + iBrightness / 8, 31); },
                   "Adjusting DIBs with color masks still did not supported");
}

void CDIBitmap::AdjustContrast(int iContrast)
{
    QBX_ASSERT((MIN_CONTRAST <= iContrast) && (iContrast <= MAX_CONTRAST));
    // Scales the distance from mid grey, 128 or 16. At a contrast of 50, 200 becomes 200 + 72 * 50
    // / 100 = 236 and 100 becomes 86. Multiplying before dividing keeps small contrasts from
    // vanishing in the integer division.
    AdjustChannels([=](int c, int) { return Clamp(c + (c - 128) * iContrast / 100, 255); },
                   [=](int c, int) { return Clamp(c + (c - 16) * iContrast / 100, 31); },
                   "Adjusting DIBs with color masks still did not supported");
}

void CDIBitmap::AdjustContrastBrightness(int iContrast, int iBrightness)
{
    QBX_ASSERT((MIN_CONTRAST <= iContrast) && (iContrast <= MAX_CONTRAST));
    QBX_ASSERT((MIN_BRIGHTNESS <= iBrightness) && (iBrightness <= MAX_BRIGHTNESS));
    if (iContrast == 0 && iBrightness == 0)
        return;
    // With one setting at zero the other method alone gives the same pixels as the combined
    // formula below.
    if (iContrast == 0) {
        AdjustBrightness(iBrightness);
        return;
    }
    if (iBrightness == 0) {
        AdjustContrast(iContrast);
        return;
    }
    // Contrast comes first and is clamped before brightness is added, as two separate calls would
    // do it. At contrast 50 and brightness -50, 250 goes to 311, is cut to 255 and ends at 205;
    // without the inner clamp it would end at 255.
    AdjustChannels(
        [=](int c, int) { return Clamp(Clamp(c + (c - 128) * iContrast / 100, 255) + iBrightness, 255); },
        [=](int c, int) { return Clamp(Clamp(c + (c - 16) * iContrast / 100, 31) + iBrightness / 8, 31); },
        "Error - CDIBitmap still did not support color adjusting for non-standard masked DIBs");
}

void CDIBitmap::AdjustRGB(int iRed, int iGreen, int iBlue)
{
    if (iRed == 0 && iGreen == 0 && iBlue == 0)
        return;
    const int offsets[3] = {iRed, iGreen, iBlue};
    // The lambdas may hold offsets by reference because AdjustChannels runs them before it
    // returns. As with brightness, 5-bit channels get an eighth of each offset.
    AdjustChannels([&](int c, int channel) { return Clamp(c + offsets[channel], 255); },
                   [&](int c, int channel) { return Clamp(c + offsets[channel] / 8, 31); },
                   "Adjusting DIBs with color masks still did not supported\n");
}

void CDIBitmap::BlackAndWhite()
{
    // Other depths are left as they are, without any report to the caller.
    if (!IsValid() || (GetBitCount() != 24 && GetBitCount() != 32))
        return;
    for (int y = 0; y < GetHeight(); ++y) {
        for (int x = 0; x < GetWidth(); ++x) {
            const CPoint point(x, y);
            const COLORREF colour = GetPixelColor(point);
            // The unweighted mean of the channels, so pure red, 255, 0, 0, turns into grey 85. The
            // sum is formed as int and cannot wrap at 255.
            const BYTE grey = static_cast<BYTE>((GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3);
            SetPixelColor(RGB(grey, grey, grey), point);
        }
    }
}

// ---- 24-bit copies and filling ----------------------------------------------------

bool CDIBitmap::CopyAs24Bits(const CDIBitmap& src)
{
    // Copying onto itself goes through a temporary, because the Destroy below would take the
    // source away before it is read. The inner call has two distinct objects and so passes this
    // branch; if it fails, this picture is kept.
    if (&src == this) {
        CDIBitmap copy;
        if (!copy.CopyAs24Bits(src))
            return false;
        MoveFrom(copy);
        return true;
    }
    // Runs before the source is checked, so a failed call does not leave the old picture in place.
    Destroy();
    if (!src.IsValid() || !IsKnownBitCount(src.GetBitCount()) || !Create(src.GetWidth(), src.GetHeight(), 24))
        return false;
    // Create is given no resolution, so it is carried over separately.
    LONG xPels = 0, yPels = 0;
    src.GetPelsPerMeter(xPels, yPels);
    SetPelsPerMeter(xPels, yPels);
    const std::size_t stride = DWAlignedBytesPerLine();
    for (int y = 0; y < GetHeight(); ++y) {
        BYTE* row = m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < GetWidth(); ++x) {
            // y is the same memory row in both pictures, so no flip is needed. Paste passes memory
            // rows to GetPixelColor in the same way.
            const COLORREF colour = src.GetPixelColor(CPoint(x, y));
            row[3 * x] = GetBValue(colour);
            row[3 * x + 1] = GetGValue(colour);
            row[3 * x + 2] = GetRValue(colour);
        }
    }
    return true;
}

HRESULT CDIBitmap::Ensure_24Bits()
{
    // After the checks for validity and depth, what can still fail is creating the copy, hence
    // E_OUTOFMEMORY. The picture is replaced after the conversion has succeeded, so on an error it
    // is unchanged.
    if (!IsValid())
        return E_FAIL;
    if (GetBitCount() == 24)
        return S_OK;
    if (!IsKnownBitCount(GetBitCount()))
        return E_FAIL;
    CDIBitmap copy;
    if (!copy.CopyAs24Bits(*this))
        return E_OUTOFMEMORY;
    MoveFrom(copy);
    return S_OK;
}

// The rectangle counts rows from the top and leaves out its right and bottom edges. The asserts
// state what callers owe; the rectangle is also clipped to the picture, and a picture that is not
// 24-bit is left alone.
void CDIBitmap::Fill(const CRect& rect, COLORREF color)
{
    QBX_ASSERT(!rect.IsRectEmpty());
    QBX_ASSERT((0 <= rect.left) && (rect.left < GetWidth()));
    QBX_ASSERT((0 < rect.right) && (rect.right <= GetWidth()));
    QBX_ASSERT((0 <= rect.top) && (rect.top < GetHeight()));
    QBX_ASSERT((0 < rect.bottom) && (rect.bottom <= GetHeight()));
    if (!IsValid() || GetBitCount() != 24)
        return;
    const int left = std::max(0, static_cast<int>(rect.left));
    const int right = std::min(GetWidth(), static_cast<int>(rect.right));
    const int top = std::max(0, static_cast<int>(rect.top));
    const int bottom = std::min(GetHeight(), static_cast<int>(rect.bottom));
    const std::size_t stride = DWAlignedBytesPerLine();
    for (int y = top; y < bottom; ++y) {
        // Rows are stored bottom first: in a picture 10 rows high, row 0 from the top is memory
        // row 9.
        BYTE* row = m_BmpBits.m_pPtr + static_cast<std::size_t>(GetHeight() - 1 - y) * stride;
        for (int x = left; x < right; ++x) {
            row[3 * x] = GetBValue(color);
            row[3 * x + 1] = GetGValue(color);
            row[3 * x + 2] = GetRValue(color);
        }
    }
}

// ---- Pasting ------------------------------------------------------------------------

bool CDIBitmap::SameLayout(const CDIBitmap& other) const
{
    // True if raw pixel bits mean the same in both pictures, so that they can be moved without
    // conversion. Width, height and resolution may differ and are not compared.
    if (!IsValid() || !other.IsValid())
        return false;
    const BITMAPINFOHEADER& a = *m_BmpInfo.m_pBmpInfo;
    const BITMAPINFOHEADER& b = *other.m_BmpInfo.m_pBmpInfo;
    if (a.biSize != b.biSize || a.biPlanes != b.biPlanes || a.biBitCount != b.biBitCount ||
        a.biCompression != b.biCompression || a.biClrUsed != b.biClrUsed || a.biClrImportant != b.biClrImportant)
        return false;
    // Palette pixels are indices, so equal bits stand for equal colours only if the tables match
    // byte for byte.
    const DWORD table = GetColorTableSize();
    if (table && std::memcmp(GetColorTable(), other.GetColorTable(), table) != 0)
        return false;
    const DWORD* masks = GetColorMasks();
    return !masks || std::memcmp(masks, other.GetColorMasks(), 12) == 0;
}

bool CDIBitmap::IsFitForPaste(const CDIBitmap& src) const
{
    // A 24-bit picture can take a source of another layout because Paste converts it; the other
    // depths need the same layout. Whether the source's depth is known and whether it fits at a
    // given point is left to Paste.
    return (IsValid() && GetBitCount() == 24) || SameLayout(src);
}

// point is the top left corner, with rows counted from the top. The checks that can refuse the
// paste all come before the first write, so a false return leaves this picture unchanged.
bool CDIBitmap::Paste(const CDIBitmap& src, const CPoint& point)
{
    QBX_ASSERT(IsValid());
    const CRect dest_rect(point.x, point.y, point.x + src.GetWidth(), point.y + src.GetHeight());
    QBX_ASSERT(!dest_rect.IsRectEmpty());
    QBX_ASSERT((0 <= dest_rect.left) && (dest_rect.right <= GetWidth()));
    QBX_ASSERT((0 <= dest_rect.top) && (dest_rect.bottom <= GetHeight()));
    if (!IsValid() || !src.IsValid() || &src == this || dest_rect.IsRectEmpty() || dest_rect.left < 0 ||
        dest_rect.top < 0 || dest_rect.right > GetWidth() || dest_rect.bottom > GetHeight())
        return false;
    const int width = src.GetWidth();
    const int height = src.GetHeight();
    const std::size_t stride = DWAlignedBytesPerLine();
    const std::size_t srcStride = src.DWAlignedBytesPerLine();
    // Memory row r of the source lands on memory row firstRow + r here.
    const std::size_t firstRow = static_cast<std::size_t>(GetHeight() - dest_rect.bottom);
    // Offsets are in bits, since pixels of 1 or 4 bits may start inside a byte: a 1-bit picture
    // pasted at x = 10 begins at the third bit of the row's second byte. The bits around the
    // pasted part are kept.
    if (SameLayout(src)) {
        const std::size_t bitCount = GetBitCount();
        for (int r = 0; r < height; ++r)
            dib::CopyBits(m_BmpBits.m_pPtr + (firstRow + r) * stride, static_cast<std::size_t>(point.x) * bitCount,
                          src.m_BmpBits.m_pPtr + static_cast<std::size_t>(r) * srcStride, 0,
                          static_cast<std::size_t>(width) * bitCount);
        return true;
    }
    if (GetBitCount() != 24 || !IsKnownBitCount(src.GetBitCount()))
        return false;
    for (int r = 0; r < height; ++r) {
        BYTE* row = m_BmpBits.m_pPtr + (firstRow + r) * stride;
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = src.GetPixelColor(CPoint(x, r));
            BYTE* p = row + 3 * static_cast<std::size_t>(point.x + x);
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    }
    return true;
}

// ---- Mirroring and rotation -------------------------------------------------------------

void CDIBitmap::Mirror()
{
    if (!IsValid())
        return;
    const int width = GetWidth();
    const std::size_t bitCount = GetBitCount();
    const std::size_t stride = DWAlignedBytesPerLine();
    // Holds the row as it was. Reading from the row itself would, past its middle, pick up pixels
    // already overwritten.
    std::vector<BYTE> line(stride);
    for (int y = 0; y < GetHeight(); ++y) {
        BYTE* row = m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * stride;
        std::memcpy(line.data(), row, stride);
        for (int x = 0; x < width; ++x)
            dib::CopyBits(row, static_cast<std::size_t>(x) * bitCount, line.data(),
                          static_cast<std::size_t>(width - 1 - x) * bitCount, bitCount);
    }
}

void CDIBitmap::Rotate(eRotate angle)
{
    if (angle != eRotate90 && angle != eRotate180 && angle != eRotate270) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return;
    }
    if (!IsValid())
        return;
    const int width = GetWidth();
    const int height = GetHeight();
    // A quarter turn exchanges width and height, a half turn keeps them.
    const bool swap = angle != eRotate180;
    CDIBitmap turned;
    // The whole info block is copied, colour table or masks included, so raw pixel bits keep their
    // meaning. The new width and height must be in the header before CalcBmpBitsSize works out the
    // size of the rows.
    bool bAllocOk = turned.CopyInfoFrom(m_BmpInfo.m_pBmpInfo, GetInfoLength());
    if (bAllocOk) {
        turned.m_BmpInfo.m_pBmpInfo->biWidth = swap ? height : width;
        turned.m_BmpInfo.m_pBmpInfo->biHeight = swap ? width : height;
        bAllocOk = turned.AllocateBits(turned.CalcBmpBitsSize());
    }
    if (!bAllocOk) {
        _brassert_("bAllocOk", __FILE__, __LINE__);
        return;
    }
    // The loop writes just the pixel bits, so this gives the padding at the end of each row a
    // defined value.
    std::memset(turned.m_BmpBits.m_pPtr, 0, turned.m_BmpBits.m_nSize);
    const int newWidth = turned.GetWidth();
    const int newHeight = turned.GetHeight();
    const std::size_t bitCount = GetBitCount();
    const std::size_t stride = DWAlignedBytesPerLine();
    const std::size_t newStride = turned.DWAlignedBytesPerLine();
    for (int y = 0; y < newHeight; ++y) {
        BYTE* row = turned.m_BmpBits.m_pPtr + static_cast<std::size_t>(newHeight - 1 - y) * newStride;
        for (int x = 0; x < newWidth; ++x) {
            // The old pixel, rows from the top.
            int oldX = 0, oldY = 0;
            // The turn is clockwise. For an old picture 3 wide and 2 high at 90 degrees, new (0,
            // 0) reads old (0, 1), the bottom left, and new (1, 0) reads old (0, 0). At 270
            // degrees new (0, 0) reads old (2, 0), the top right.
            if (angle == eRotate90) {
                oldX = y;
                oldY = height - 1 - x;
            } else if (angle == eRotate270) {
                oldX = width - 1 - y;
                oldY = x;
            } else {
                oldX = width - 1 - x;
                oldY = height - 1 - y;
            }
            const BYTE* oldRow = m_BmpBits.m_pPtr + static_cast<std::size_t>(height - 1 - oldY) * stride;
            dib::CopyBits(row, static_cast<std::size_t>(x) * bitCount, oldRow,
                          static_cast<std::size_t>(oldX) * bitCount, bitCount);
        }
    }
    // The old rows are read until here, so the exchange must come last; the failure return above
    // leaves the picture unturned.
    MoveFrom(turned);
}

// ---- Cropping, borders and canvas -------------------------------------------------------

void CDIBitmap::Crop(const CRect& rect)
{
    // A rectangle of the picture's own size that lies within it is the whole picture, so there is
    // nothing to cut.
    if (rect.Width() == GetWidth() && rect.Height() == GetHeight())
        return;
    CDIBitmap part;
    // If the part cannot be made, the picture stays uncropped and the caller is not told.
    part.Copy(*this, rect);
    if (part.IsValid())
        MoveFrom(part);
}

int CDIBitmap::AddBorders(int top, int bottom, int left, int right, COLORREF color)
{
    QBX_ASSERT(top > 0);
    QBX_ASSERT(bottom > 0);
    QBX_ASSERT(left > 0);
    QBX_ASSERT(right > 0);
    // Borders can't cut into the picture: a negative side gives 0 here, whereas CanvasSize takes
    // it as a cut.
    if (top < 0 || bottom < 0 || left < 0 || right < 0)
        return 0;
    return Recanvas(top, bottom, left, right, color, true);
}

int CDIBitmap::CanvasSize(int top, int bottom, int left, int right, COLORREF color)
{
    // If no side grows, the old picture covers the whole canvas and filling it first would be
    // wasted work.
    const bool fill = top > 0 || bottom > 0 || left > 0 || right > 0;
    return Recanvas(top, bottom, left, right, color, fill);
}

const CDIBitmap* CDIBitmap::Work24Bits(CDIBitmap& scratch) const
{
    // The result points either to this picture or to scratch, so scratch must live as long as the
    // pointer is used. Null means the conversion failed; this picture is not changed in either
    // case.
    if (GetBitCount() == 24)
        return this;
    return scratch.CopyAs24Bits(*this) ? &scratch : nullptr;
}

int CDIBitmap::Recanvas(int top, int bottom, int left, int right, COLORREF color, bool fill)
{
    if (!IsValid())
        return 0;
    // Summed in 64 bits, so large margins cannot wrap round before the size is checked. rows is
    // needed just for the limit check in RowsSize.
    const long long newWidth = static_cast<long long>(GetWidth()) + left + right;
    const long long newHeight = static_cast<long long>(GetHeight()) + top + bottom;
    std::size_t rows = 0;
    if (newWidth < 1 || newHeight < 1 || !dib::RowsSize(newWidth, newHeight, 24, rows))
        return 0;
    CDIBitmap converted;
    const CDIBitmap* base = Work24Bits(converted);
    if (!base)
        return 0;
    CDIBitmap canvas;
    if (!canvas.CopyInfoFrom(base->m_BmpInfo.m_pBmpInfo, base->GetInfoLength()))
        return 0;
    canvas.m_BmpInfo.m_pBmpInfo->biWidth = static_cast<LONG>(newWidth);
    canvas.m_BmpInfo.m_pBmpInfo->biHeight = static_cast<LONG>(newHeight);
    if (!canvas.AllocateBits(canvas.CalcBmpBitsSize()))
        return 0;
    std::memset(canvas.m_BmpBits.m_pPtr, 0, canvas.m_BmpBits.m_nSize);
    if (fill)
        canvas.Fill(CRect(0, 0, static_cast<int>(newWidth), static_cast<int>(newHeight)), color);
    // The old picture with its top left at (left, top), cut to the canvas.
    const int width = base->GetWidth();
    const int height = base->GetHeight();
    // Source columns fromX up to toX fall on the canvas. For a width of 10 with left -3 and right
    // -2 the canvas is 5 wide and columns 3 to 7 are copied, column 3 landing on 0.
    const int fromX = std::max(0, -left);
    const int toX = std::min(width, static_cast<int>(newWidth) - left);
    const std::size_t stride = base->DWAlignedBytesPerLine();
    const std::size_t newStride = canvas.DWAlignedBytesPerLine();
    // The range can be empty: a width of 10 with left -12 and right 5 gives fromX 12 and toX 10.
    // Without the test the negative length would reach memcpy as a huge unsigned count.
    for (int y = 0; y < height && fromX < toX; ++y) {
        const long long newY = static_cast<long long>(y) + top;
        if (newY < 0 || newY >= newHeight)
            continue;
        const BYTE* from = base->m_BmpBits.m_pPtr + static_cast<std::size_t>(height - 1 - y) * stride;
        BYTE* to = canvas.m_BmpBits.m_pPtr + static_cast<std::size_t>(newHeight - 1 - newY) * newStride;
        std::memcpy(to + 3 * static_cast<std::size_t>(fromX + left), from + 3 * static_cast<std::size_t>(fromX),
                    3 * static_cast<std::size_t>(toX - fromX));
    }
    // base may be this very picture, so it is replaced after the last row has been copied.
    MoveFrom(canvas);
    return 1;
}

// ---- Resizing ---------------------------------------------------------------------------

int CDIBitmap::Resize(const CSize& size)
{
    const int newWidth = size.cx;
    const int newHeight = size.cy;
    if (newWidth < 1 || newHeight < 1 || !IsValid())
        return 0;
    CDIBitmap converted;
    const CDIBitmap* base = Work24Bits(converted);
    if (!base)
        return 0;
    CDIBitmap resized;
    if (!resized.Create(newWidth, newHeight, 24))
        return 0;
    const int width = base->GetWidth();
    const int height = base->GetHeight();
    // New size over old, so above 1 an axis grows and below 1 it shrinks; the cases below treat
    // the two differently.
    const double sx = static_cast<double>(newWidth) / width;
    const double sy = static_cast<double>(newHeight) / height;
    const std::size_t stride = base->DWAlignedBytesPerLine();
    const std::size_t newStride = resized.DWAlignedBytesPerLine();
    auto source = [&](int x, int y) { return base->m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * stride + 3 * x; };
    auto target = [&](int x, int y) {
        return resized.m_BmpBits.m_pPtr + static_cast<std::size_t>(y) * newStride + 3 * x;
    };
    // Rows count memory rows throughout.
    if (newWidth >= width && newHeight >= height) {
        // Neither side shrinks: each new pixel repeats the nearest old one and no colours are
        // mixed.
        for (int y = 0; y < newHeight; ++y)
            for (int x = 0; x < newWidth; ++x)
                std::memcpy(target(x, y), source(Nearest(x, sx, width), Nearest(y, sy, height)), 3);
    } else if (newWidth > width && newHeight < height) {
        // Wider but lower: the column is the nearest one, and the rows merged into one are
        // averaged in that column.
        const std::vector<CBlock> rowBlocks = Blocks(height, newHeight, sy);
        for (int y = 0; y < newHeight; ++y)
            for (int x = 0; x < newWidth; ++x) {
                const int col = Nearest(x, sx, width);
                Mean(rowBlocks[static_cast<std::size_t>(y)], [&](int r) { return source(col, r); }, target(x, y));
            }
    } else if (newWidth < width && newHeight > height) {
        const std::vector<CBlock> colBlocks = Blocks(width, newWidth, sx);
        for (int y = 0; y < newHeight; ++y) {
            const int row = Nearest(y, sy, height);
            for (int x = 0; x < newWidth; ++x)
                Mean(colBlocks[static_cast<std::size_t>(x)], [&](int k) { return source(k, row); }, target(x, y));
        }
    } else {
        // Neither side grows and at least one shrinks. Here nothing is averaged: the middle pixel
        // of the block is taken, so {0, 3} by {3, 5} reads column 4 of row 1 when the rows are the
        // first pair. An axis that keeps its size has blocks of one index.
        const std::vector<CBlock> rowBlocks = Blocks(height, newHeight, sy);
        const std::vector<CBlock> colBlocks = Blocks(width, newWidth, sx);
        for (int y = 0; y < newHeight; ++y) {
            const CBlock& rows = rowBlocks[static_cast<std::size_t>(y)];
            for (int x = 0; x < newWidth; ++x) {
                const CBlock& cols = colBlocks[static_cast<std::size_t>(x)];
                std::memcpy(target(x, y), source((cols.first + cols.end) / 2, (rows.first + rows.end) / 2), 3);
            }
        }
    }
    MoveFrom(resized);
    return 1;
}
