// Internal to platform/gdi: the objects behind the handles, the reader of
// device-independent bitmaps that every drawing call shares, and the one
// loop that puts source pixels into a DC's bitmap.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace gdi {
class CMetaRecorder;
}  // namespace gdi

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

struct HPEN__ {
    int style = PS_SOLID;
    COLORREF color = 0;
    bool stock = false;
    // DCs that have it selected; it cannot be deleted while any has.
    int selections = 0;
};

struct HBRUSH__ {
    bool hollow = false;
    COLORREF color = 0;
    bool stock = false;
    // DCs that have it selected; it cannot be deleted while any has.
    int selections = 0;
};

struct HFONT__ {
    LOGFONTA logfont;
    bool stock = false;
    // DCs that have it selected; it cannot be deleted while any has.
    int selections = 0;
};

struct HRGN__ {
    RECT rect{};
};

namespace gdi {

// What a drawing call depends on, taken when it is made, so that a metafile
// replays it as it was drawn whatever the target DC has selected.
struct CDrawState {
    int penStyle = PS_SOLID;
    COLORREF penColor = 0;
    bool hollowBrush = false;
    COLORREF brushColor = RGB(255, 255, 255);
    LOGFONTA font;
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    bool hasClip = false;
    RECT clip{};
};

// A recorded drawing call: paints onto the DC it is played into.
using Operation = std::function<void(HDC__*)>;

}  // namespace gdi

struct HMETAFILE__ {
    std::vector<gdi::Operation> operations;
    // The records in the published Windows form, and the number 32-bit
    // blocks name it by.
    std::vector<BYTE> bytes;
    DWORD id = 0;
};

struct HDC__ {
    enum class Type { Memory, Screen, Device, MetaFile };
    Type type = Type::Memory;
    bool screen = false;
    int bitsPerPixel = 32;
    // 0: the screen's, as it is set now.
    int dpiX = 0;
    int dpiY = 0;
    int stretchMode = BLACKONWHITE;
    HBITMAP__* bitmap = nullptr;
    // The 1 x 1 bitmap of a memory DC, or a device DC's page.
    HBITMAP__* own = nullptr;
    HPEN__* pen = nullptr;
    HBRUSH__* brush = nullptr;
    HFONT__* font = nullptr;
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    // In device coordinates.
    bool hasClip = false;
    RECT clip{};
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    // Set on a metafile DC: drawing is recorded instead of painted.
    std::unique_ptr<HMETAFILE__> recording;
    int mapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    POINT position{0, 0};
    // Beside recording: the same calls as Windows metafile records.
    std::unique_ptr<gdi::CMetaRecorder> recorder;
    ~HDC__();
};

namespace gdi {

enum class Kind { None, DC, Bitmap, DrawDib, Pen, Brush, Font, Region, Icon, Metafile };

// The registry of live handles: what each one is.
bool Track(const void* object, Kind kind);
void Untrack(const void* object);
Kind KindOf(const void* object);

// SelectObject and DeleteObject of pens, brushes, fonts and regions; the
// same answers as those calls.
HGDIOBJ SelectDrawingObject(HDC__* dc, HGDIOBJ object, Kind kind);
BOOL DeleteDrawingObject(HGDIOBJ object, Kind kind);
// Records a copy of the source's pixels for a metafile DC to replay.
BOOL RecordCopy(HDC__* target, HDC__* from, int x, int y, int width, int height, int xSrc, int ySrc);
// Lets go of what a DC that is being freed has selected.
void ReleaseSelections(HDC__* dc);

// The most pixels a bitmap of this layer holds.
constexpr long long kMaxBitmapPixels = 1LL << 28;

// Find answers an object only when it is live and of that kind.
bool IsLive(const void* object, Kind kind);
template <class T>
T* Find(const void* object, Kind kind)
{
    return IsLive(object, kind) ? static_cast<T*>(const_cast<void*>(object)) : nullptr;
}

// The DC behind a handle, or null when it is not a live one.
HDC__* FindDC(HDC dc);
// The font a DC measures with (the system font when none is selected).
const LOGFONTA& CurrentFont(const HDC__* dc);

// A metafile DC's records (metafile.cpp).
class CMetaRecorder {
public:
    // One record: its function and parameter words in the order they are
    // stored.
    void Record(WORD function, const std::vector<WORD>& params);
    // The slot of a font, creating it with META_CREATEFONTINDIRECT the first
    // time.
    WORD FontSlot(const HFONT__* font);
    // Header, records and META_EOF.
    std::vector<BYTE> Finish();

private:
    std::vector<WORD> m_words;
    DWORD m_nMaxRecord = 3;
    std::vector<const HFONT__*> m_slots;
};

// Records META_TEXTOUT (length -1: up to the text's zero); false when the
// text is too long for a record.
bool RecordText(CMetaRecorder* recorder, int x, int y, const char* text, int length);

// Parameter words of a packed 24-bit picture of the rectangle of a bitmap.
std::vector<WORD> DibWords(const HBITMAP__* bitmap, int x, int y, int width, int height);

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
// false to leave the destination as it is (colour holds the destination's
// colour when pixel is called). Pixels outside the DC's bitmap or clip are
// left out; (x, y) is logical, the viewport origin is added.
// The device rectangle a DC may draw into: its bitmap meeting its clip.
inline bool DrawableArea(const HDC__* dc, RECT& area)
{
    const HBITMAP__* target = dc ? dc->bitmap : nullptr;
    if (!target)
        return false;
    area = RECT{0, 0, target->width, target->height};
    if (dc->hasClip) {
        area.left = area.left > dc->clip.left ? area.left : dc->clip.left;
        area.top = area.top > dc->clip.top ? area.top : dc->clip.top;
        area.right = area.right < dc->clip.right ? area.right : dc->clip.right;
        area.bottom = area.bottom < dc->clip.bottom ? area.bottom : dc->clip.bottom;
    }
    return area.left < area.right && area.top < area.bottom;
}

template <class ColOf, class RowOf, class Pixel>
void Paint(HDC__* dc, int x, int y, int width, int height, ColOf colOf, RowOf rowOf, Pixel pixel)
{
    RECT area;
    if (!DrawableArea(dc, area))
        return;
    HBITMAP__* target = dc->bitmap;
    x += dc->viewportOrg.x;
    y += dc->viewportOrg.y;
    std::vector<long long> cols(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        cols[static_cast<std::size_t>(i)] = colOf(i);
    for (int j = 0; j < height; ++j) {
        long long ty = static_cast<long long>(y) + j;
        if (ty < area.top || ty >= area.bottom)
            continue;
        long long row = rowOf(j);
        if (row < 0)
            continue;
        COLORREF* line = target->pixels.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(target->width);
        for (int i = 0; i < width; ++i) {
            long long tx = static_cast<long long>(x) + i;
            long long col = cols[static_cast<std::size_t>(i)];
            if (tx < area.left || tx >= area.right || col < 0)
                continue;
            // The destination's colour, for operations that combine.
            COLORREF colour = line[tx];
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
