// BMP files and icons for the picture loader.
//
// BMP file: "BM", file size (not used), two reserved words, offset of the
// rows (used when it lies behind the tables and inside the file), then the
// header: a 12-byte core header (16-bit width and height, planes, bit count,
// colour table of 3-byte entries) or a header of 40 bytes or more (32-bit
// width and height, negative for top-down rows, compression BI_RGB,
// BI_BITFIELDS, BI_RLE8 or BI_RLE4; masks at offset 40 of a larger header or
// behind a 40-byte one; colour table of 4-byte entries).
//
// Icon file: reserved 0, type 1 (icon) or 2 (cursor), count, then 16-byte
// entries (width, height, colours, reserved, planes, bit count, bytes,
// offset); each image is a packed bitmap of twice the icon's height: the
// colour rows, then a 1-bit mask whose set bits are transparent.
#include "platform/gdiqt/picture_p.h"

#include "platform/gdiqt/gdi_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

using gdi::CRaster;
using gdi::Dword;
using gdi::Word;

constexpr std::size_t kFileHeader = 14;

std::size_t RowBytes(long long width, int bitCount)
{
    return static_cast<std::size_t>(((width * bitCount + 31) / 32) * 4);
}

// A header copied into aligned memory, with room for what follows it.
struct CHeaderCopy {
    std::vector<DWORD> words;
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(words.data()); }
    BYTE* Bytes() { return reinterpret_cast<BYTE*>(words.data()); }
    bool Make(const BYTE* from, std::size_t bytes)
    {
        try {
            words.assign((std::max<std::size_t>(bytes, sizeof(BITMAPINFOHEADER)) + 3) / 4, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::memcpy(words.data(), from, bytes);
        return true;
    }
};

// Run-length rows (bottom-up) through the colour table; pixels the runs skip
// stay transparent.
HRESULT DecodeRle(const BYTE* data, std::size_t size, int width, int height, int bitCount, const RGBQUAD* colours,
                  DWORD colourCount, CRaster& out)
{
    if (!out.Allocate(width, height))
        return width < 1 || height < 1 || static_cast<long long>(width) * height > gdi::kMaxPicturePixels
                   ? CTL_E_INVALIDPICTURE
                   : E_OUTOFMEMORY;
    long long x = 0;
    long long y = 0;  // from the bottom
    auto put = [&](DWORD index) {
        if (x < width && y < height && index < colourCount) {
            const RGBQUAD& q = colours[index];
            out.Set(static_cast<int>(x), static_cast<int>(height - 1 - y), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
        ++x;
    };
    std::size_t at = 0;
    while (at + 2 <= size && y < height) {
        BYTE count = data[at];
        BYTE value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(bitCount == 8 ? value : (i % 2 ? value & 0x0F : value >> 4));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return S_OK;
        } else if (value == 2) {  // move
            if (at + 2 > size)
                return CTL_E_INVALIDPICTURE;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // literal pixels, padded to a word
            std::size_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
            if (at + bytes > size)
                return CTL_E_INVALIDPICTURE;
            for (int i = 0; i < value; ++i)
                put(bitCount == 8 ? data[at + i] : (i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4));
            at += bytes + (bytes & 1);
        }
    }
    // Rows that end without the end mark keep what they have.
    return S_OK;
}

// The length of the header with the masks and colour table behind it; 0
// when they do not fit in the available bytes.
std::size_t TablesLength(const BITMAPINFOHEADER& h, std::size_t available)
{
    // Masks lie behind a 40-byte header, inside a larger one.
    if (h.biCompression == BI_BITFIELDS && h.biSize > 40 && h.biSize < 52)
        return 0;
    std::size_t masks = h.biCompression == BI_BITFIELDS && h.biSize == 40 ? 12 : 0;
    unsigned long long colours = h.biClrUsed;
    if (colours == 0 && h.biBitCount <= 8)
        colours = 1ull << h.biBitCount;
    unsigned long long total = static_cast<unsigned long long>(h.biSize) + masks + 4 * colours;
    return total <= available ? static_cast<std::size_t>(total) : 0;
}

}  // namespace

namespace gdi {

HRESULT DecodePackedDib(const BYTE* header, std::size_t headerAndTables, const BYTE* bits, std::size_t bitsSize,
                        LONG height, CRaster& out)
{
    CHeaderCopy copy;
    if (headerAndTables < sizeof(BITMAPINFOHEADER))
        return CTL_E_INVALIDPICTURE;
    if (!copy.Make(header, headerAndTables))
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER& h = *copy.Header();
    h.biHeight = height;
    if (h.biSize < 40 || TablesLength(h, headerAndTables) == 0)
        return CTL_E_INVALIDPICTURE;
    CDIBSource source(&h, bits, DIB_RGB_COLORS);
    if (!source.IsValid())
        return CTL_E_INVALIDPICTURE;
    const int width = source.Width();
    const int rows = source.Height();
    if (static_cast<long long>(width) * rows > kMaxPicturePixels)
        return CTL_E_INVALIDPICTURE;
    std::size_t stride = RowBytes(width, h.biBitCount);
    if (stride == 0 || bitsSize / stride < static_cast<std::size_t>(rows))
        return CTL_E_INVALIDPICTURE;
    if (!out.Allocate(width, rows))
        return E_OUTOFMEMORY;
    for (int y = 0; y < rows; ++y) {
        long long k = source.IsTopDown() ? y : rows - 1 - y;
        for (int x = 0; x < width; ++x)
            out.Set(x, y, source.At(x, k));
    }
    return S_OK;
}

HRESULT DecodeBmp(const BYTE* data, std::size_t size, CRaster& out)
{
    if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M')
        return CTL_E_INVALIDPICTURE;
    const std::size_t offBits = Dword(data + 10);
    const BYTE* dib = data + kFileHeader;
    const std::size_t rest = size - kFileHeader;
    const std::size_t headerSize = Dword(dib);

    if (headerSize == 12) {
        // The core header, turned into the 40-byte form with a table of
        // 4-byte entries.
        const int bitCount = Word(dib + 10);
        if (Word(dib + 8) != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24))
            return CTL_E_INVALIDPICTURE;
        const std::size_t colours = bitCount <= 8 ? (1u << bitCount) : 0;
        if (12 + 3 * colours > rest)
            return CTL_E_INVALIDPICTURE;
        std::vector<BYTE> packed;
        try {
            packed.assign(40 + 4 * colours, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        BITMAPINFOHEADER h;
        h.biSize = 40;
        h.biWidth = Word(dib + 4);
        h.biHeight = Word(dib + 6);
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitCount);
        std::memcpy(packed.data(), &h, sizeof h);
        for (std::size_t i = 0; i < colours; ++i)
            std::memcpy(packed.data() + 40 + 4 * i, dib + 12 + 3 * i, 3);
        const std::size_t tablesEnd = kFileHeader + 12 + 3 * colours;
        const std::size_t bitsAt = offBits >= tablesEnd && offBits < size ? offBits : tablesEnd;
        return DecodePackedDib(packed.data(), packed.size(), data + bitsAt, size - bitsAt, h.biHeight, out);
    }

    if (headerSize < 40 || headerSize > rest)
        return CTL_E_INVALIDPICTURE;
    CHeaderCopy copy;
    if (!copy.Make(dib, sizeof(BITMAPINFOHEADER)))
        return E_OUTOFMEMORY;
    const BITMAPINFOHEADER& h = *copy.Header();
    const std::size_t tables = TablesLength(h, rest);
    if (tables == 0)
        return CTL_E_INVALIDPICTURE;
    const std::size_t tablesEnd = kFileHeader + tables;
    const std::size_t bitsAt = offBits >= tablesEnd && offBits < size ? offBits : tablesEnd;
    if (bitsAt > size)
        return CTL_E_INVALIDPICTURE;

    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        const int bitCount = h.biCompression == BI_RLE8 ? 8 : 4;
        if (h.biBitCount != bitCount || h.biPlanes != 1 || h.biHeight < 1 || h.biWidth < 1)
            return CTL_E_INVALIDPICTURE;
        CHeaderCopy table;
        if (!table.Make(dib, tables))
            return E_OUTOFMEMORY;
        const auto* colours = reinterpret_cast<const RGBQUAD*>(table.Bytes() + h.biSize);
        const DWORD colourCount = static_cast<DWORD>((tables - h.biSize) / 4);
        return DecodeRle(data + bitsAt, size - bitsAt, h.biWidth, h.biHeight, bitCount, colours, colourCount, out);
    }
    return DecodePackedDib(dib, tables, data + bitsAt, size - bitsAt, h.biHeight, out);
}

HRESULT DecodeIcon(const BYTE* data, std::size_t size, CRaster& out)
{
    if (size < 6 || Word(data) != 0 || (Word(data + 2) != 1 && Word(data + 2) != 2))
        return CTL_E_INVALIDPICTURE;
    const std::size_t count = Word(data + 4);
    if (count == 0 || 6 + 16 * count > size)
        return CTL_E_INVALIDPICTURE;
    // The image closest to the system's icon size (32 x 32), the deepest of
    // those; images in other formats (PNG) are passed over.
    long long best = -1;
    long long bestDistance = 0;
    int bestBits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* entry = data + 6 + 16 * i;
        const std::size_t bytes = Dword(entry + 8);
        const std::size_t offset = Dword(entry + 12);
        if (offset > size || bytes > size - offset || bytes < 40 || Dword(data + offset) < 40)
            continue;
        const int w = entry[0] ? entry[0] : 256;
        const int h = entry[1] ? entry[1] : 256;
        const int bitCount = Word(data + offset + 14);
        const long long distance = std::abs(w - 32) + std::abs(h - 32);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bitCount > bestBits)) {
            best = static_cast<long long>(i);
            bestDistance = distance;
            bestBits = bitCount;
        }
    }
    if (best < 0)
        return CTL_E_INVALIDPICTURE;
    const BYTE* entry = data + 6 + 16 * static_cast<std::size_t>(best);
    const BYTE* image = data + Dword(entry + 12);
    const std::size_t bytes = Dword(entry + 8);
    CHeaderCopy copy;
    if (!copy.Make(image, sizeof(BITMAPINFOHEADER)))
        return E_OUTOFMEMORY;
    const BITMAPINFOHEADER& h = *copy.Header();
    if (h.biSize > bytes || h.biHeight < 2 || h.biWidth < 1 || h.biCompression != BI_RGB)
        return CTL_E_INVALIDPICTURE;
    const LONG height = h.biHeight / 2;
    const std::size_t tables = TablesLength(h, bytes);
    if (tables == 0)
        return CTL_E_INVALIDPICTURE;
    HRESULT hr = DecodePackedDib(image, tables, image + tables, bytes - tables, height, out);
    if (FAILED(hr))
        return hr;
    const std::size_t colourRows = RowBytes(h.biWidth, h.biBitCount) * static_cast<std::size_t>(height);
    const std::size_t maskStride = RowBytes(h.biWidth, 1);
    const BYTE* mask = image + tables + colourRows;
    const std::size_t maskAvailable = bytes - tables - colourRows;
    if (maskAvailable / maskStride < static_cast<std::size_t>(height))
        return S_OK;  // no mask: every pixel shows
    for (int y = 0; y < height; ++y) {
        const BYTE* row = mask + static_cast<std::size_t>(height - 1 - y) * maskStride;
        for (int x = 0; x < out.Width(); ++x)
            if ((row[x / 8] >> (7 - x % 8)) & 1)
                out.Row(y)[x] = 0;
    }
    return S_OK;
}

}  // namespace gdi
