// JPEG and PNG encoding and decoding of 24-bit pictures laid out as a
// device-independent bitmap holds them, on libjpeg (libjpeg62-turbo) and
// libpng. A picture larger than kMaxCodecPixels is refused from its header,
// before anything is allocated; damaged, cut or unknown data gives false,
// never an exception out of the libraries. Any thread; no state is shared.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace gdi {

constexpr long long kMaxCodecPixels = 1LL << 26;

// Rows bottom-up, each pixel blue, green, red, every row padded to a
// multiple of 4 bytes. The densities are pixels per metre (0: unknown).
struct BgrPicture {
    int width = 0;
    int height = 0;
    BYTE* bits = nullptr;
    LONG xPelsPerMeter = 0;
    LONG yPelsPerMeter = 0;
    std::size_t Stride() const { return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3); }
};

// Makes the target of a decoding once its header is read: width, height and
// densities are filled in; the allocator sets bits to a block of height x
// Stride () bytes that lives past the call, or answers false to refuse.
using BgrAllocator = std::function<bool(BgrPicture& picture)>;

// The size the header gives; false for data that is not such a picture.
bool GetJpegDimensions(const BYTE* data, std::size_t size, int& width, int& height);
bool GetPngDimensions(const BYTE* data, std::size_t size, int& width, int& height);

// Gray pictures come out as the gray value in all three; the JFIF density
// (dots per inch or per centimetre) becomes pixels per metre. False for a
// CMYK picture or one that ends early.
bool DecodeJpegToBgr(const BYTE* data, std::size_t size, const BgrAllocator& allocate);
// Quality 0 to 100, baseline; grayscale writes one luminance byte per pixel
// (0.299 R + 0.587 G + 0.114 B, truncated). The density is written in dots
// per inch (pixels per metre x 2.54 / 100, rounded).
bool EncodeBgrToJpeg(const BgrPicture& source, int quality, bool grayscale, std::vector<BYTE>& out);

// Palettes, gray below 8 bits and transparency chunks are expanded, 16-bit
// samples cut to 8, gray made RGB; alpha is composed against the file's own
// background chunk (unless ignoreFileBackground or there is none), else
// against the colour given, with background gamma 1.0; when the file states
// a gamma, a screen gamma of 2.2 is applied. The physical pixel size
// becomes the densities when it is given in metres. Warnings are traced
// ("PNG reading warning: %s").
bool DecodePngToBgr(const BYTE* data, std::size_t size, COLORREF background, bool ignoreFileBackground,
                    const BgrAllocator& allocate);
// 8-bit RGB, no interlacing, the densities as the physical pixel size.
bool EncodeBgrToPng(const BgrPicture& source, std::vector<BYTE>& out);

}  // namespace gdi
