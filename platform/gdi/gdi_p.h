// Internal to platform/gdi: the objects behind the handles, the reader of
// device-independent bitmaps that every drawing call shares, and the one
// loop that puts source pixels into a DC's bitmap.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <vector>

struct HBITMAP__ {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    // Top row first; 0x00BBGGRR.
    std::vector<COLORREF> pixels;
    HDC__* selectedInto = nullptr;
    // The 1 x 1 bitmap a memory DC starts with, freed with it.
    bool ownedByDC = false;
};

struct HDC__ {
    bool screen = false;
    int bitsPerPixel = 32;
    int stretchMode = BLACKONWHITE;
    HBITMAP__* bitmap = nullptr;
    HBITMAP__* own = nullptr;
};

namespace gdi {

// The most pixels a bitmap of this layer holds.
constexpr long long kMaxBitmapPixels = 1LL << 28;

// The DC behind a handle, or null when it is not a live one.
HDC__* FindDC(HDC dc);

// The channel of a masked pixel, widened or narrowed to 8 bits.
BYTE MaskedChannel(DWORD pixel, DWORD mask);

// The pixels of a packed bitmap as the drawing calls read them: header,
// colour table, masks and rows. Rows are addressed in memory order (row 0
// is the first row of the bits: the bottom one of a bottom-up bitmap).
class CDIBSource {
public:
    // rows: how many rows the bits hold (negative: as many as the header
    // says).
    CDIBSource(const BITMAPINFOHEADER* header, const void* bits, UINT usage, long long rows = -1);

    // The header is one of the forms offered and the bits are there.
    bool IsValid() const { return m_bValid; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool IsTopDown() const { return m_bTopDown; }
    long long Rows() const { return m_nRows; }
    // The colour of column x in memory row k; both inside the bitmap.
    COLORREF At(int x, long long k) const;

private:
    bool m_bValid = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bTopDown = false;
    long long m_nRows = 0;
    int m_nBitCount = 0;
    std::size_t m_nStride = 0;
    const BYTE* m_pBits = nullptr;
    const RGBQUAD* m_pColors = nullptr;
    DWORD m_nColors = 0;
    DWORD m_Masks[3] = {};
    bool m_bMasked = false;
};

// Puts width x height pixels into the DC's bitmap at (x, y). For each
// destination offset (i, j), colOf(i) and rowOf(j) name the source column
// and row (negative: none); pixel(col, row, colour&) gives the colour, or
// false to leave the destination as it is. Pixels outside the DC's bitmap
// are left out.
template <class ColOf, class RowOf, class Pixel>
void Paint(HDC__* dc, int x, int y, int width, int height, ColOf colOf, RowOf rowOf, Pixel pixel)
{
    HBITMAP__* target = dc ? dc->bitmap : nullptr;
    if (!target)
        return;
    std::vector<long long> cols(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        cols[static_cast<std::size_t>(i)] = colOf(i);
    for (int j = 0; j < height; ++j) {
        long long ty = static_cast<long long>(y) + j;
        if (ty < 0 || ty >= target->height)
            continue;
        long long row = rowOf(j);
        if (row < 0)
            continue;
        COLORREF* line = target->pixels.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(target->width);
        for (int i = 0; i < width; ++i) {
            long long tx = static_cast<long long>(x) + i;
            long long col = cols[static_cast<std::size_t>(i)];
            if (tx < 0 || tx >= target->width || col < 0)
                continue;
            COLORREF colour = 0;
            if (pixel(col, row, colour))
                line[tx] = colour;
        }
    }
}

// The source offset of destination offset i when n source pixels stretch
// over m destination pixels: the source pixel under the destination pixel's
// centre.
inline long long StretchIndex(long long i, long long m, long long n) { return ((2 * i + 1) * n) / (2 * m); }

}  // namespace gdi
