// Internal to platform/gdiqt: the objects behind the handles, the reader of
// device-independent bitmaps that every drawing call shares, and the ways
// pixels reach a DC: a painter over the DC's bitmap (a QImage) or over the
// painter a paint event lent it, with the DC's clip and viewport origin.
#pragma once

#include "platform/gdi/backend.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/gdiqt/printer_p.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {
class CMetaRecorder;
}  // namespace gdi

struct HBITMAP__ {
    // Format_RGB32; what GetDeviceCaps and GetDIBits answer as its depth is
    // bitsPerPixel.
    QImage image;
    int bitsPerPixel = 32;
    HDC__* selectedInto = nullptr;
    // The 1 x 1 bitmap a memory DC starts with, freed with it.
    bool ownedByDC = false;
    int Width() const { return image.width(); }
    int Height() const { return image.height(); }
};

struct HPEN__ {
    int style = PS_SOLID;
    COLORREF color = 0;
    // Above 0 for a geometric pen: its width in logical units.
    int geometricWidth = 0;
    bool stock = false;
    // DCs that have it selected; it cannot be deleted while any has.
    int selections = 0;
};

struct HBRUSH__ {
    bool hollow = false;
    COLORREF color = 0;
    // An HS_ style, or -1 for a solid brush.
    int hatch = -1;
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
    // The region's pixels; rect is their bounding rectangle, and the whole
    // region when simple.
    RECT rect{};
    QRegion region;
    bool simple = true;
    // Sets the pixels and what follows from them.
    void Set(const QRegion& pixels);
};

namespace gdi {

// What a drawing call depends on, taken when it is made, so that a metafile
// replays it as it was drawn whatever the target DC has selected.
struct CDrawState {
    int penStyle = PS_SOLID;
    COLORREF penColor = 0;
    int penGeometricWidth = 0;
    bool hollowBrush = false;
    COLORREF brushColor = RGB(255, 255, 255);
    int brushHatch = -1;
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
    // Recorded here: the operations repeat it; else the bytes are played.
    bool recorded = false;
};

struct HDC__ {
    enum class Type { Memory, Screen, Device, MetaFile, Painter, Printer };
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
    // A painter DC's painter (lent, never ended here), its device's size and
    // the rectangle to be painted.
    QPainter* painter = nullptr;
    int deviceWidth = 0;
    int deviceHeight = 0;
    RECT update{};
    HPEN__* pen = nullptr;
    HBRUSH__* brush = nullptr;
    HFONT__* font = nullptr;
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    // In device coordinates; with a region that is no rectangle, clip is
    // its bounding rectangle and clipRegion the pixels.
    bool hasClip = false;
    RECT clip{};
    std::shared_ptr<const QRegion> clipRegion;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    // Set on a metafile DC: drawing is recorded instead of painted.
    std::unique_ptr<HMETAFILE__> recording;
    int mapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};
    POINT position{0, 0};
    // A printer DC's sheet and job (printer.cpp).
    std::unique_ptr<gdi::CPrinterDC> printer;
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
// A drawing call: paints now with the DC's state, or, on a metafile DC,
// is kept with that state for the playback.
using Painter = std::function<void(HDC__*, const CDrawState&)>;
BOOL DrawOrRecord(HDC__* dc, Painter painter);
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

// A new DC of the kind, tracked; null when Qt's application cannot be had.
HDC NewDC(HDC__::Type type, int bitsPerPixel, int dpiX, int dpiY);
// The DC behind a handle, or null when it is not a live one.
HDC__* FindDC(HDC dc);
// The font a DC measures with (the system font when none is selected).
const LOGFONTA& CurrentFont(const HDC__* dc);

// ---- Colours and pixels ---------------------------------------------------------

inline QRgb ToQRgb(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }
inline COLORREF FromQRgb(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

// A bitmap of the size filled with the colour; null for a size below 1 or
// above kMaxBitmapPixels, or when memory fails. Tracked.
HBITMAP__* NewBitmap(int width, int height, int bitsPerPixel, COLORREF fill);

// The device rectangle a DC may draw into: its bitmap or painted rectangle
// meeting its clip. False when nothing is left (the screen DC has none).
bool DrawableArea(const HDC__* dc, RECT& area);

// A painter over the DC's surface for the time of one drawing call, clipped
// to the DC's drawable area and translated by its viewport origin, so that
// it draws in logical coordinates. A lent painter is saved and restored
// around it. Inactive (nothing to draw into) for the screen DC and a DC
// whose clip is empty.
class CPaintScope {
public:
    explicit CPaintScope(HDC__* dc);
    ~CPaintScope();
    CPaintScope(const CPaintScope&) = delete;
    CPaintScope& operator=(const CPaintScope&) = delete;
    bool IsActive() const { return m_pPainter != nullptr; }
    QPainter& Painter() { return *m_pPainter; }

private:
    HDC__* m_pDC;
    QPainter* m_pPainter = nullptr;
    std::optional<QPainter> m_own;
};

// Puts width x height pixels into the DC at (x, y) (logical). For each
// destination offset (i, j), colOf(i) and rowOf(j) name the source column
// and row (negative: none); pixel(col, row, colour&) gives the colour, or
// false to leave the destination as it is. Only the drawable part is
// computed; it reaches the DC as one picture through its painter.
template <class ColOf, class RowOf, class Pixel>
void Paint(HDC__* dc, int x, int y, int width, int height, ColOf colOf, RowOf rowOf, Pixel pixel);

// Combines the rectangle (logical) with what the DC shows, pixel by pixel:
// the new colour is (old AND andMask) XOR xorMask, the two masks given by
// masks(i, j, andMask&, xorMask&) for each offset; false leaves the pixel.
// Every ternary raster operation takes this form once the pattern and the
// source are known, so it reaches any raster painter as two pictures.
void PaintCombined(HDC__* dc, int x, int y, int width, int height,
                   const std::function<bool(int i, int j, COLORREF& andMask, COLORREF& xorMask)>& masks);

// Fills the rectangle of device-independent logical coordinates (right and
// bottom exclusive) with the colour through the DC's painter.
void FillLogical(HDC__* dc, long long left, long long top, long long right, long long bottom, COLORREF colour);

// ---- Fonts and text (font.cpp; FontOf and TextOf in gdiqt.h) --------------------

// The size in points of the dialog font the templates are laid out for.
constexpr double kDialogPoints = 8;
// The desktop's general font as a record at the screen's resolution.
LOGFONTA DesktopFont();

// Whether the font's codes are those of a symbol face (the faces "Symbol"
// and "Wingdings", or the symbol character set) rather than text.
bool IsSymbolFont(const LOGFONTA& font);
// The Unicode mark of one code of a symbol face, or the code itself for a
// font that is not one.
char32_t SymbolMark(const LOGFONTA& font, char32_t code);
// The cell of a font: the whole pixels above and below the baseline.
struct CCell {
    int ascent = 0;
    int descent = 0;
    int Height() const { return ascent + descent; }
};
CCell CellOf(const QFont& font);
// The codes of text in a symbol face: each byte that is no UTF-8, or the
// character that a UTF-8 sequence spells.
std::u32string SymbolCodes(std::string_view text);
// The measurer of the fonts that drawing uses, installed unless another is.
ITextMeasurer& QtTextMeasurer();

// ---- Metafiles --------------------------------------------------------------------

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
bool RecordText(CMetaRecorder* recorder, const LOGFONTA& font, int x, int y, const char* text, int length);

// Parameter words of a packed 24-bit picture of the rectangle of a bitmap.
std::vector<WORD> DibWords(const HBITMAP__* bitmap, int x, int y, int width, int height);

// Plays the records of a metafile's bytes onto the DC (metafileplay.cpp);
// the DC's selections and state are its own again afterwards.
BOOL PlayRecords(HDC dc, const std::vector<BYTE>& bytes);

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

// How a DC's logical coordinates reach its device: device = logical x
// scale + offset along each axis (gdi.h says how the origins and extents
// make them). Unscaled, the offsets are whole pixels.
struct CMapping {
    bool scaled = false;
    double sx = 1, sy = 1;
    double dx = 0, dy = 0;
    long long DeviceX(long long x) const { return scaled ? static_cast<long long>(std::floor(x * sx + dx)) : x + static_cast<long long>(dx); }
    long long DeviceY(long long y) const { return scaled ? static_cast<long long>(std::floor(y * sy + dy)) : y + static_cast<long long>(dy); }
    double LogicalX(double x) const { return (x - dx) / sx; }
    double LogicalY(double y) const { return (y - dy) / sy; }
};
CMapping MappingOf(const HDC__* dc);

// The device rectangle (right and bottom exclusive) of a logical one, its
// corners ordered.
RECT DeviceRect(const HDC__* dc, long long left, long long top, long long right, long long bottom);

// The visible part of a logical rectangle at (x, y): its device rectangle,
// its size, and for each of its device columns and rows the offset from
// (x, y) of the logical pixel under the device pixel's centre.
struct CVisiblePart {
    RECT device{};
    int width = 0;
    int height = 0;
    double startX = 0, startY = 0;
    double stepX = 1, stepY = 1;
    // The logical size, which the offsets stay within.
    long long logicalWidth = 0, logicalHeight = 0;
    long long Col(int k) const { return Within(std::floor(startX + k * stepX), logicalWidth); }
    long long Row(int k) const { return Within(std::floor(startY + k * stepY), logicalHeight); }
    static long long Within(double offset, long long size)
    {
        return std::clamp(static_cast<long long>(offset), 0LL, std::max(size - 1, 0LL));
    }
};

// The device rectangle of the logical one, met with the drawable area;
// false when they do not meet.
inline bool VisiblePart(const HDC__* dc, int x, int y, int width, int height, CVisiblePart& visible)
{
    RECT area;
    if (!DrawableArea(dc, area) || width < 1 || height < 1)
        return false;
    RECT wanted = DeviceRect(dc, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    const CMapping map = MappingOf(dc);
    // Shrunk, a rectangle keeps a pixel of the device each way.
    if (map.scaled) {
        wanted.right = std::max(wanted.right, wanted.left + 1);
        wanted.bottom = std::max(wanted.bottom, wanted.top + 1);
    }
    const LONG l = std::max(wanted.left, area.left), t = std::max(wanted.top, area.top);
    const LONG r = std::min(wanted.right, area.right), b = std::min(wanted.bottom, area.bottom);
    if (l >= r || t >= b)
        return false;
    visible.device = RECT{l, t, r, b};
    visible.width = r - l;
    visible.height = b - t;
    visible.logicalWidth = width;
    visible.logicalHeight = height;
    if (map.scaled) {
        visible.stepX = 1 / map.sx;
        visible.stepY = 1 / map.sy;
        visible.startX = map.LogicalX(l + 0.5) - x;
        visible.startY = map.LogicalY(t + 0.5) - y;
        // A flipped axis walks its pixels from the other end.
        if (map.sx < 0)
            visible.startX = std::floor(visible.startX);
        if (map.sy < 0)
            visible.startY = std::floor(visible.startY);
    } else {
        visible.stepX = visible.stepY = 1;
        visible.startX = static_cast<double>(l - (static_cast<long long>(x) + static_cast<long long>(map.dx)));
        visible.startY = static_cast<double>(t - (static_cast<long long>(y) + static_cast<long long>(map.dy)));
    }
    return true;
}

// Draws a picture of device pixels at its place through the DC's painter,
// with the composition mode given.
void DrawDevicePicture(HDC__* dc, const RECT& part, const QImage& picture,
                       QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

template <class ColOf, class RowOf, class Pixel>
void Paint(HDC__* dc, int x, int y, int width, int height, ColOf colOf, RowOf rowOf, Pixel pixel)
{
    CVisiblePart part;
    if (!VisiblePart(dc, x, y, width, height, part))
        return;
    const int w = part.width, h = part.height;
    QImage picture(w, h, QImage::Format_ARGB32);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    std::vector<long long> cols(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i)
        cols[static_cast<std::size_t>(i)] = colOf(static_cast<int>(part.Col(i)));
    bool any = false;
    for (int j = 0; j < h; ++j) {
        const long long row = rowOf(static_cast<int>(part.Row(j)));
        if (row < 0)
            continue;
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(j));
        for (int i = 0; i < w; ++i) {
            const long long col = cols[static_cast<std::size_t>(i)];
            COLORREF colour = 0;
            if (col < 0 || !pixel(col, row, colour))
                continue;
            line[i] = ToQRgb(colour);
            any = true;
        }
    }
    if (any)
        DrawDevicePicture(dc, part.device, picture);
}

// The source offset of destination offset i when n source pixels stretch
// over m destination pixels: the source pixel under the destination pixel's
// centre.
inline long long StretchIndex(long long i, long long m, long long n) { return ((2 * i + 1) * n) / (2 * m); }

}  // namespace gdi
