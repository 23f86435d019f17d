// Internal to platform/gdiqt: decoded pictures and the decoders behind
// OleLoadPicture. Each decoder checks every length against the bytes it is
// given and the size of the picture against kMaxPicturePixels before it
// allocates.
#pragma once

#include "platform/gdi/picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

constexpr long long kMaxPicturePixels = 1LL << 26;
constexpr std::size_t kMaxPictureBytes = 256u << 20;

// Decoded pixels, top row first: 0x00BBGGRR with 0xFF in the top byte when
// the pixel is opaque, 0 when it is transparent.
class CRaster {
public:
    // Every pixel transparent. False for a size below 1, above
    // kMaxPicturePixels, or when memory fails.
    bool Allocate(int width, int height);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint32_t* Row(int y) { return m_pPixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth); }
    const std::uint32_t* Row(int y) const
    {
        return m_pPixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth);
    }
    void Set(int x, int y, COLORREF colour) { Row(y)[x] = (colour & 0x00FFFFFF) | 0xFF000000u; }

private:
    struct FreeDeleter {
        void operator()(std::uint32_t* p) const;
    };
    std::unique_ptr<std::uint32_t[], FreeDeleter> m_pPixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// S_OK with the picture in out, CTL_E_INVALIDPICTURE or E_OUTOFMEMORY.
HRESULT DecodeBmp(const BYTE* data, std::size_t size, CRaster& out);
HRESULT DecodeJpeg(const BYTE* data, std::size_t size, CRaster& out);
HRESULT DecodeGif(const BYTE* data, std::size_t size, CRaster& out);
HRESULT DecodeIcon(const BYTE* data, std::size_t size, CRaster& out);

// A packed bitmap (header of at least 40 bytes, tables, rows at bits)
// decoded into the raster; the header's height may be replaced (icons hold
// twice their height). CTL_E_INVALIDPICTURE when the header is not one
// offered or the rows do not fit.
HRESULT DecodePackedDib(const BYTE* header, std::size_t headerAndTables, const BYTE* bits, std::size_t bitsSize,
                        LONG height, CRaster& out);

// Little-endian fields of outside bytes; the caller checked the length.
inline WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD Dword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace gdi
