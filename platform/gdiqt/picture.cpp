// OleLoadPicture and the picture objects it makes.
#include "platform/gdiqt/picture_p.h"

#include "platform/gdiqt/gdi_p.h"
#include "platform/wintypes/refcounted.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace gdi {

// Loads a picture from a stream and draws it scaled on a DC. OleLoadPicture gathers the bytes with
// ReadAll, picks a decoder by the leading bytes and hands the filled CRaster to a CPicture, which
// keeps it together with its size in HIMETRIC units. Render goes the other way, from each
// destination pixel back to a raster column and row. Raster memory comes from calloc, so it has to
// be released with free, not delete.
void CRaster::FreeDeleter::operator()(std::uint32_t* p) const { std::free(p); }

bool CRaster::Allocate(int width, int height)
{
    // The old pixels go first, so a failed call leaves an empty 0 x 0 raster and not a size
    // without memory behind it.
    m_pPixels.reset();
    m_nWidth = m_nHeight = 0;
    // Widened before multiplying, as 65536 x 65536 would overflow an int. A picture of 8192 x 8192
    // meets the limit exactly and passes.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxPicturePixels)
        return false;
    // calloc leaves large blocks untouched until written, so a picture that
    // turns out damaged half way has cost only what was decoded.
    auto* pixels = static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), sizeof(std::uint32_t)));
    if (!pixels)
        return false;
    m_pPixels.reset(pixels);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

}  // namespace gdi

namespace {

using gdi::CRaster;

// Rounds down where C++ division rounds towards zero: -7 / 4 gives -1 with remainder -3, corrected
// to -2. Without this, points just left of or above the picture would fall on column or row 0.
long long FloorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<long long>(q);
}

class CPicture final : public CRefCounted<IPicture> {
public:
    CPicture(CRaster raster, SHORT type, int dpiX, int dpiY) : m_Raster(std::move(raster)), m_nType(type)
    {
        // An inch is 2540 HIMETRIC units, so 96 pixels at 96 dpi give 2540. The size is read from
        // m_Raster because the parameter has been moved from.
        m_nHimetricWidth = MulDiv(m_Raster.Width(), 2540, dpiX);
        m_nHimetricHeight = MulDiv(m_Raster.Height(), 2540, dpiY);
    }

    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IPicture}); }

    HRESULT get_Type(SHORT* type) override
    {
        if (!type)
            return E_POINTER;
        *type = m_nType;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override
    {
        if (!width)
            return E_POINTER;
        *width = m_nHimetricWidth;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override
    {
        if (!height)
            return E_POINTER;
        *height = m_nHimetricHeight;
        return S_OK;
    }

    HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, const RECT*) override
    {
        HDC__* target = gdi::FindDC(dc);
        if (!target || cx < 1 || cy < 1 || m_nHimetricWidth < 1 || m_nHimetricHeight < 1)
            return E_INVALIDARG;
        const int width = m_Raster.Width();
        const int height = m_Raster.Height();
        // Destination offset i lies over the HIMETRIC point
        // xSrc + (i + 1/2) cxSrc / cx; scaled by 2 cx to stay in integers.
        gdi::Paint(
            target, x, y, cx, cy,
            [&](int i) -> long long {
                // With 96 columns over 2540 units drawn 48 pixels wide, offset 0 gives 2540 * 96 /
                // (96 * 2540) = column 1 and offset 47 gives column 95. The products can pass 64
                // bits, hence __int128.
                __int128 x2 = static_cast<__int128>(2) * cx * xSrc + static_cast<__int128>(2 * i + 1) * cxSrc;
                long long col = FloorDiv(x2 * width, static_cast<__int128>(2) * cx * m_nHimetricWidth);
                return col < width ? col : -1;
            },
            [&](int j) -> long long {
                __int128 y2 = static_cast<__int128>(2) * cy * ySrc + static_cast<__int128>(2 * j + 1) * cySrc;
                // HIMETRIC y runs up from the bottom edge while raster rows run down, so the
                // distance is turned round. A source starting at the full height with a negative
                // cySrc therefore draws upright; one from 0 with a positive cySrc draws upside
                // down.
                __int128 fromTop2 = static_cast<__int128>(2) * cy * m_nHimetricHeight - y2;
                long long row = FloorDiv(fromTop2 * height, static_cast<__int128>(2) * cy * m_nHimetricHeight);
                return row < height ? row : -1;
            },
            [&](long long col, long long row, COLORREF& colour) {
                std::uint32_t pixel = m_Raster.Row(static_cast<int>(row))[col];
                colour = pixel & 0x00FFFFFF;
                // A zero top byte marks a transparent pixel, reported as false so that it brings
                // no colour.
                return (pixel & 0xFF000000u) != 0;
            });
        return S_OK;
    }

private:
    CRaster m_Raster;
    SHORT m_nType;
    LONG m_nHimetricWidth = 0;
    LONG m_nHimetricHeight = 0;
};

// The bytes to decode: size of them, or all up to the end.
HRESULT ReadAll(IStream* stream, LONG size, std::vector<BYTE>& out)
{
    // With no size given, one byte more than the limit is asked for, so that an oversized stream
    // is noticed below and not cut off silently.
    const std::size_t wanted = size > 0 ? static_cast<std::size_t>(size) : gdi::kMaxPictureBytes + 1;
    BYTE chunk[64 * 1024];
    while (out.size() < wanted) {
        ULONG ask = static_cast<ULONG>(std::min<std::size_t>(sizeof chunk, wanted - out.size()));
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, ask, &got);
        if (FAILED(hr))
            return hr;
        // A stream that ends before size bytes is no error here; the decoders judge whether the
        // data suffices.
        if (got == 0)
            break;
        if (out.size() + got > gdi::kMaxPictureBytes)
            return CTL_E_INVALIDPICTURE;
        try {
            out.insert(out.end(), chunk, chunk + got);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

}  // namespace

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!stream || size < 0)
        return stream ? E_INVALIDARG : E_POINTER;
    // Checked before reading, so a refused request leaves the stream where it was.
    if (riid != IID_IPicture && riid != IID_IUnknown)
        return E_NOINTERFACE;
    std::vector<BYTE> bytes;
    HRESULT hr = ReadAll(stream, size, bytes);
    if (FAILED(hr))
        return hr;
    const BYTE* data = bytes.data();
    const std::size_t n = bytes.size();
    CRaster raster;
    SHORT type = PICTYPE_BITMAP;
    // Each length test stands before the bytes it covers, which also keeps an empty stream from
    // being read through data.
    if (n >= 2 && data[0] == 'B' && data[1] == 'M')
        hr = gdi::DecodeBmp(data, n, raster);
    else if (n >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        hr = gdi::DecodeJpeg(data, n, raster);
    else if (n >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        hr = gdi::DecodeGif(data, n, raster);
    else if (n >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0) {
        hr = gdi::DecodeIcon(data, n, raster);
        type = PICTYPE_ICON;
    } else
        hr = CTL_E_INVALIDPICTURE;
    if (FAILED(hr))
        return hr;
    HDC screen = GetDC(nullptr);
    // The pixels are given their physical size by the screen's resolution, or by 96 dpi when there
    // is no screen DC.
    int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    auto* picture = new (std::nothrow) CPicture(std::move(raster), type, dpiX, dpiY);
    if (!picture)
        return E_OUTOFMEMORY;
    *object = static_cast<IPicture*>(picture);
    return S_OK;
}
