// Device contexts and bitmaps in memory, and the drawing of bitmaps.
#include "platform/gdiqt/gdi_p.h"

#include "platform/gdiqt/gdiqt.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Implements device contexts and bitmaps held in memory, draws device-independent bitmaps into
// them and reads their pixels back. Handles are plain object addresses, and one mutex-guarded
// table records the kind of each live one; entry points check a handle against it before use. A
// bitmap and the context it is selected into point at each other, so both links change together,
// and deletion depends on them. To draw a picture, the code wraps its header in a CDIBSource,
// checks that it is valid and hands gdi::Paint callbacks that choose the source column, row and
// colour. Screen resolution, depth and size come from one shared record.
struct ScreenMetrics {
    int dpiX = 96;
    int dpiY = 96;
    int bitsPerPixel = 32;
    int width = 1920;
    int height = 1080;
};
// Contexts made with a resolution of 0 read the dpi from here when asked, so they follow later
// changes; the depth is copied when a context is made and does not.
ScreenMetrics g_screen;

// Guards the table alone. It is released before a caller goes on to use the object it looked up.
std::mutex g_objectsMutex;
std::unordered_map<const void*, gdi::Kind>& Objects()
{
    // Allocated once and not destroyed at exit, so destructors of other static objects can still
    // look up or free handles.
    static auto* objects = new std::unordered_map<const void*, gdi::Kind>;
    return *objects;
}

HBITMAP__* FindBitmap(HGDIOBJ object) { return gdi::Find<HBITMAP__>(object, gdi::Kind::Bitmap); }


// Frees a context of whatever type; ReleaseDC and DeleteDC decide which types they accept before
// calling it.
void FreeDC(HDC__* dc)
{
    gdi::ReleaseSelections(dc);
    // A bitmap made by the caller outlives the context. Without its link cleared it would keep a
    // dangling pointer, and DeleteObject would go on refusing it.
    if (dc->bitmap)
        dc->bitmap->selectedInto = nullptr;
    // The context's own bitmap is freed here even when another one is selected at the moment,
    // because DeleteObject refuses bitmaps marked as owned by a context.
    if (dc->own) {
        gdi::Untrack(dc->own);
        delete dc->own;
    }
    // Untracked before the delete: once the memory is freed, a new object may get the same
    // address, and a late erase would remove that object's entry.
    gdi::Untrack(dc);
    delete dc;
}

// Gives the shift that brings a mask's lowest set bit to bit 0: 0x03E0 gives 5. The test of mask
// itself ends the loop for 0, which would otherwise never reach a set bit.
int TrailingZeros(DWORD mask)
{
    int n = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

int BitWidth(DWORD mask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so this counts set bits, which is the field's width
    // when they are adjacent: 0x03E0 gives 5.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// Assembles a little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter.
DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// The header's memory row of the source rectangle's j-th row (counted from
// its top), for a source rectangle whose top row, counted from the top of
// the picture, is top.
long long MemoryRowFromTop(const gdi::CDIBSource& source, long long fromTop)
{
    // The answer -1 means that no source row exists. It covers rows outside the picture as well as
    // rows inside it that the supplied bits do not hold.
    if (fromTop < 0 || fromTop >= source.Height())
        return -1;
    // Bottom-up pictures store the lowest row first. With a height of 10 and 4 rows supplied, row
    // 9 from the top is memory row 0, while row 5 would be memory row 4 and gives -1.
    long long k = source.IsTopDown() ? fromTop : source.Height() - 1 - fromTop;
    return k < source.Rows() ? k : -1;
}

// Draws the source rectangle (top row counted from the top of the picture)
// stretched into the destination rectangle.
void StretchFromTop(HDC__* dc, int xDest, int yDest, int destWidth, int destHeight, const gdi::CDIBSource& source,
                    int xSrc, long long topSrc, int srcWidth, int srcHeight)
{
    gdi::Paint(
        dc, xDest, yDest, destWidth, destHeight,
        [&](int i) {
            long long col = xSrc + gdi::StretchIndex(i, destWidth, srcWidth);
            // The source rectangle may reach past the picture's right edge, and At does not check
            // its column, so such columns must be turned away here.
            return col < source.Width() ? col : -1;
        },
        [&](int j) { return MemoryRowFromTop(source, topSrc + gdi::StretchIndex(j, destHeight, srcHeight)); },
        [&](long long col, long long row, COLORREF& colour) {
            colour = source.At(static_cast<int>(col), row);
            return true;
        });
}

}  // namespace

HDC__::~HDC__() = default;

namespace gdi {

// Makes a tracked context, or returns null with nothing left allocated. A dpi of 0 means "use the
// screen's", which GetDeviceCaps resolves on each call.
HDC NewDC(HDC__::Type type, int bitsPerPixel, int dpiX, int dpiY)
{
    // Fonts and painters need Qt's application object.
    if (!gdi::EnsureGuiApplication())
        return nullptr;
    auto* dc = new (std::nothrow) HDC__;
    if (!dc)
        return nullptr;
    dc->type = type;
    // True here for screen contexts only; CreatePainterDC sets it afterwards for painters that do
    // not print.
    dc->screen = type == HDC__::Type::Screen;
    dc->bitsPerPixel = bitsPerPixel;
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    // An untracked context would be refused by every lookup, even the one that frees it, so it is
    // deleted at once.
    if (!gdi::Track(dc, gdi::Kind::DC)) {
        delete dc;
        return nullptr;
    }
    return dc;
}


// Growing the table may run out of memory. That becomes false, so that callers can delete the new
// object and return null instead of letting an exception through.
bool Track(const void* object, Kind kind)
{
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    try {
        Objects()[object] = kind;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Untrack(const void* object)
{
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    Objects().erase(object);
}

// Compares the address without reading through it, so a pointer to a freed object can be asked
// about. The kind must match too: a bitmap's handle does not pass as a context.
bool IsLive(const void* object, Kind kind)
{
    if (!object)
        return false;
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    auto found = Objects().find(object);
    return found != Objects().end() && found->second == kind;
}

HDC__* FindDC(HDC dc) { return Find<HDC__>(dc, Kind::DC); }

// Pixels are held as 32-bit RGB whatever depth is asked for; bitsPerPixel is only recorded for
// later reports. The caller owns the result unless it ties it to a context through ownedByDC.
HBITMAP__* NewBitmap(int width, int height, int bitsPerPixel, COLORREF fill)
{
    // The product is taken in long long, since 65536 by 65536 would already overflow an int before
    // the limit is compared.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxBitmapPixels)
        return nullptr;
    auto* bitmap = new (std::nothrow) HBITMAP__;
    if (!bitmap)
        return nullptr;
    // A null image is Qt's answer to memory that failed.
    bitmap->image = QImage(width, height, QImage::Format_RGB32);
    if (bitmap->image.isNull()) {
        delete bitmap;
        return nullptr;
    }
    // QImage leaves new pixels uninitialised, so they are filled before anyone can read them.
    bitmap->image.fill(ToQRgb(fill));
    bitmap->bitsPerPixel = bitsPerPixel;
    if (!Track(bitmap, Kind::Bitmap)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// An address that is not in the table gives Kind::None. find is used instead of operator[], which
// would add an entry for it.
Kind KindOf(const void* object)
{
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    auto found = Objects().find(object);
    return found == Objects().end() ? Kind::None : found->second;
}

BYTE MaskedChannel(DWORD pixel, DWORD mask)
{
    if (!mask)
        return 0;
    DWORD value = (pixel & mask) >> TrailingZeros(mask);
    int width = BitWidth(mask);
    // Scales the field to 8 bits by shifting. A full 5-bit field, 31, becomes 31 << 3 = 248; a
    // full 10-bit field, 1023, becomes 1023 >> 2 = 255.
    return static_cast<BYTE>(width >= 8 ? value >> (width - 8) : value << (8 - width));
}

// Each refusal returns early and leaves the source invalid, so callers must test IsValid before
// they use it. Header and bits are pointed to, not copied, and must outlive this object. A
// negative rows means that the bits hold the whole picture.
CDIBSource::CDIBSource(const BITMAPINFOHEADER* header, const void* bits, UINT usage, long long rows)
{
    // The lowest LONG is refused as a height because it has no positive counterpart, and the
    // negation below would overflow.
    if (!header || !bits || usage != DIB_RGB_COLORS || header->biSize < 40 || header->biPlanes != 1 ||
        header->biWidth < 1 || header->biHeight == 0 || header->biHeight == std::numeric_limits<LONG>::min())
        return;
    int bitCount = header->biBitCount;
    bool known = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                 bitCount == 32;
    if (!known)
        return;
    if (header->biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return;
        // Behind a 40-byte header the masks follow it; larger headers hold
        // them at offset 40.
        const BYTE* masks = reinterpret_cast<const BYTE*>(header) + 40;
        // The masks come in the order red, green, blue, which At relies on.
        for (int c = 0; c < 3; ++c)
            m_Masks[c] = ReadDword(masks + 4 * c);
        m_bMasked = true;
    } else if (header->biCompression != BI_RGB) {
        return;
    }
    m_nBitCount = bitCount;
    m_nWidth = header->biWidth;
    m_bTopDown = header->biHeight < 0;
    m_nHeight = m_bTopDown ? -header->biHeight : header->biHeight;
    // Height and row count differ when only a band of the picture is supplied, as
    // SetDIBitsToDevice allows.
    m_nRows = rows < 0 ? m_nHeight : rows;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which take 4 units,
    // or 16 bytes.
    m_nStride = ((static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
    // A count of 0 in the header means a full table, such as 16 colours for 4 bits. Deeper
    // pictures get 0 colours, so their table pointer is not read.
    m_nColors = bitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : (1u << bitCount)) : 0;
    std::size_t tableAt = header->biSize + (m_bMasked && header->biSize == 40 ? 12 : 0);
    m_pColors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + tableAt);
    m_pBits = static_cast<const BYTE*>(bits);
    m_bValid = true;
}

// Reads one pixel from memory row k. Neither x nor k is checked, so callers must first drop
// columns and rows outside the supplied bits.
COLORREF CDIBSource::At(int x, long long k) const
{
    const BYTE* row = m_pBits + static_cast<std::size_t>(k) * m_nStride;
    auto colourOf = [this](DWORD index) -> COLORREF {
        // The table may be shorter than the pixel's range. With 16 colours in an 8-bit picture,
        // index 200 gives black instead of a read past the table.
        if (index >= m_nColors)
            return 0;
        const RGBQUAD& q = m_pColors[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    switch (m_nBitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by 5.
        return colourOf((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        // The even pixel of each pair is in the high half of the byte: x = 3 reads the low half of
        // byte 1.
        return colourOf(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
    case 8:
        return colourOf(row[x]);
    case 16: {
        DWORD p = static_cast<DWORD>(row[2 * x]) | (static_cast<DWORD>(row[2 * x + 1]) << 8);
        // Without masks a 16-bit pixel has 5 bits for each channel, with red highest and the top
        // bit unused.
        if (!m_bMasked)
            return RGB(MaskedChannel(p, 0x7C00), MaskedChannel(p, 0x03E0), MaskedChannel(p, 0x001F));
        return RGB(MaskedChannel(p, m_Masks[0]), MaskedChannel(p, m_Masks[1]), MaskedChannel(p, m_Masks[2]));
    }
    case 24:
        // The bytes are stored as blue, green, red, the reverse of RGB's arguments.
        return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // This is the 32-bit case, as the constructor admits no other depth. Without masks the fourth
    // byte is ignored.
    default: {
        const BYTE* p = row + 4 * static_cast<std::size_t>(x);
        if (!m_bMasked)
            return RGB(p[2], p[1], p[0]);
        DWORD v = ReadDword(p);
        return RGB(MaskedChannel(v, m_Masks[0]), MaskedChannel(v, m_Masks[1]), MaskedChannel(v, m_Masks[2]));
    }
    }
}

}  // namespace gdi

// Refused values leave the whole record as it was, because the checks come before the first
// assignment.
bool SetScreenMetrics(int dpiX, int dpiY, int bitsPerPixel)
{
    if (dpiX < 1 || dpiY < 1 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    g_screen.dpiX = dpiX;
    g_screen.dpiY = dpiY;
    g_screen.bitsPerPixel = bitsPerPixel;
    return true;
}

bool SetScreenSize(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    g_screen.width = width;
    g_screen.height = height;
    return true;
}

// Ignores the window and makes a new context on each call, so each one must go back through
// ReleaseDC; DeleteDC refuses it. It has no bitmap, so GetPixel and SetPixel answer CLR_INVALID
// for it.
HDC GetDC(HWND)
{
    HDC dc = gdi::NewDC(HDC__::Type::Screen, g_screen.bitsPerPixel, 0, 0);
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || found->type != HDC__::Type::Screen)
        return 0;
    FreeDC(found);
    return 1;
}

// The context draws through the caller's painter, which must be active now and stay usable for as
// long as the context draws.
HDC gdi::CreatePainterDC(QPainter* painter, const RECT& update)
{
    if (!painter || !painter->isActive() || !painter->device())
        return nullptr;
    QPaintDevice* device = painter->device();
    const bool printer = device->devType() == QInternal::Printer;
    HDC created = gdi::NewDC(HDC__::Type::Painter, device->depth() == 24 ? 24 : 32, device->logicalDpiX(),
                        device->logicalDpiY());
    if (!created)
        return nullptr;
    created->painter = painter;
    // Clearing this for a printer makes GetDeviceCaps report DT_RASPRINTER.
    created->screen = !printer;
    created->deviceWidth = device->width();
    created->deviceHeight = device->height();
    created->update = update;
    return created;
}

// The page is a white 24-bit bitmap in memory. SelectObject accepts bitmaps for memory contexts
// only, so this page stays selected for the context's whole life.
HDC CreateDeviceDC(int dpiX, int dpiY, int width, int height)
{
    if (dpiX < 1 || dpiY < 1)
        return nullptr;
    HBITMAP__* page = gdi::NewBitmap(width, height, 24, RGB(255, 255, 255));
    if (!page)
        return nullptr;
    HDC created = gdi::NewDC(HDC__::Type::Device, 24, dpiX, dpiY);
    if (!created) {
        // No context owns the page yet, so FreeDC cannot clean it up and it is undone by hand.
        gdi::Untrack(page);
        delete page;
        return nullptr;
    }
    // The four assignments belong together: the mark stops DeleteObject and other contexts from
    // taking the page, the two links record the selection, and own makes FreeDC delete it.
    page->ownedByDC = true;
    page->selectedInto = created;
    created->bitmap = page;
    created->own = page;
    return created;
}

HDC CreateCompatibleDC(HDC dc)
{
    // Without a known base context the new one takes the screen's depth and a dpi of 0. A base
    // whose own dpi is 0 passes that on, so the copy follows the screen as well.
    HDC__* base = gdi::FindDC(dc);
    HDC created = base ? gdi::NewDC(HDC__::Type::Memory, base->bitsPerPixel, base->dpiX, base->dpiY)
                       : gdi::NewDC(HDC__::Type::Memory, g_screen.bitsPerPixel, 0, 0);
    if (!created)
        return nullptr;
    // A one-pixel bitmap stands in until the caller selects one, so the first SelectObject has a
    // previous bitmap to return.
    HBITMAP own = gdi::NewBitmap(1, 1, created->bitsPerPixel, 0);
    if (!own) {
        // Neither bitmap nor own is set at this point, so this frees the context alone.
        FreeDC(created);
        return nullptr;
    }
    own->ownedByDC = true;
    own->selectedInto = created;
    created->bitmap = own;
    created->own = own;
    return created;
}

BOOL DeleteDC(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || found->type == HDC__::Type::Screen)
        return FALSE;
    FreeDC(found);
    return TRUE;
}

// The depth comes from the context, not from the bitmap selected in it. The result starts black,
// and the caller frees it with DeleteObject.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    HDC__* base = gdi::FindDC(dc);
    if (!base)
        return nullptr;
    return gdi::NewBitmap(width, height, base->bitsPerPixel, 0);
}

// A null out asks for the size needed. Otherwise the buffer must hold the whole record: a short
// one gets 0 and nothing is written.
int GetObjectA(HGDIOBJ object, int size, void* out)
{
    if (HBITMAP__* bitmap = FindBitmap(object)) {
        if (!out)
            return static_cast<int>(sizeof(BITMAP));
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP bm;
        bm.bmWidth = bitmap->Width();
        bm.bmHeight = bitmap->Height();
        // Rows are counted here in 2-byte units, unlike the 4-byte units of a DIB: 3 pixels of 24
        // bits give 10 bytes, where a DIB row takes 12.
        bm.bmWidthBytes = ((bitmap->Width() * bitmap->bitsPerPixel + 15) / 16) * 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        std::memcpy(out, &bm, sizeof bm);
        return static_cast<int>(sizeof bm);
    }
    if (HFONT__* font = gdi::Find<HFONT__>(object, gdi::Kind::Font)) {
        if (!out)
            return static_cast<int>(sizeof(LOGFONTA));
        if (size < static_cast<int>(sizeof(LOGFONTA)))
            return 0;
        std::memcpy(out, &font->logfont, sizeof(LOGFONTA));
        return static_cast<int>(sizeof(LOGFONTA));
    }
    return 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target)
        return nullptr;
    gdi::Kind kind = gdi::KindOf(object);
    if (kind != gdi::Kind::Bitmap)
        return gdi::SelectDrawingObject(target, object, kind);
    HBITMAP__* bitmap = FindBitmap(object);
    // A bitmap goes into memory contexts only, into one at a time, and a context's own bitmap goes
    // back only into that context. Selecting the current bitmap again is allowed.
    if (target->type != HDC__::Type::Memory || !bitmap ||
        (bitmap->selectedInto && bitmap->selectedInto != target) || (bitmap->ownedByDC && target->own != bitmap))
        return nullptr;
    HBITMAP__* previous = target->bitmap;
    // The old link is cleared before the new one is set. When both are the same bitmap, the
    // reverse order would leave it selected but marked as free.
    if (previous)
        previous->selectedInto = nullptr;
    target->bitmap = bitmap;
    bitmap->selectedInto = target;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    gdi::Kind kind = gdi::KindOf(object);
    if (kind != gdi::Kind::Bitmap)
        return gdi::DeleteDrawingObject(object, kind);
    HBITMAP__* bitmap = FindBitmap(object);
    // A selected bitmap must first be replaced through SelectObject, or its context must be freed;
    // otherwise the context would keep a pointer to deleted memory.
    if (!bitmap || bitmap->selectedInto || bitmap->ownedByDC)
        return FALSE;
    gdi::Untrack(bitmap);
    delete bitmap;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return 0;
    if (found->type == HDC__::Type::Printer)
        return gdi::PrinterCaps(found, index);
    switch (index) {
    case TECHNOLOGY:
        // Page contexts and painters on a printer count as printers; a painter on another device
        // counts as a display.
        if (found->type == HDC__::Type::Device || (found->type == HDC__::Type::Painter && !found->screen))
            return DT_RASPRINTER;
        return found->type == HDC__::Type::MetaFile ? DT_METAFILE : DT_RASDISPLAY;
    case LOGPIXELSX:
        return found->dpiX ? found->dpiX : g_screen.dpiX;
    case LOGPIXELSY:
        return found->dpiY ? found->dpiY : g_screen.dpiY;
    case BITSPIXEL:
        return found->bitsPerPixel;
    case PLANES:
        return 1;
    case HORZRES:
        if (found->type == HDC__::Type::Screen || found->type == HDC__::Type::MetaFile)
            return g_screen.width;
        if (found->type == HDC__::Type::Painter)
            return found->deviceWidth;
        // What remains reports the size of its selected bitmap, so a new memory context answers 1
        // until a larger one is selected.
        return found->bitmap ? found->bitmap->Width() : 0;
    case VERTRES:
        if (found->type == HDC__::Type::Screen || found->type == HDC__::Type::MetaFile)
            return g_screen.height;
        if (found->type == HDC__::Type::Painter)
            return found->deviceHeight;
        return found->bitmap ? found->bitmap->Height() : 0;
    default:
        return 0;
    }
}

// Returns the previous mode so that the caller can restore it; 0 means failure and leaves the mode
// unchanged.
int SetStretchBltMode(HDC dc, int mode)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int previous = found->stretchMode;
    found->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->stretchMode : 0;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    HDC__* found = gdi::FindDC(dc);
    // A painter DC's device is not read back.
    HBITMAP__* bitmap = found ? found->bitmap : nullptr;
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height())
        return CLR_INVALID;
    // constScanLine reads without detaching, so an image that shares its pixels is not copied for
    // one read.
    return gdi::FromQRgb(reinterpret_cast<const QRgb*>(bitmap->image.constScanLine(y))[x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return CLR_INVALID;
    // Keeps the three colour bytes only, so a successful result cannot be mistaken for
    // CLR_INVALID.
    color &= 0x00FFFFFF;
    // A painter context has no bitmap to write to, so the pixel goes through the painter as a 1 by
    // 1 rectangle, within the device's bounds.
    if (found->type == HDC__::Type::Painter) {
        if (x < 0 || y < 0 || x >= found->deviceWidth || y >= found->deviceHeight)
            return CLR_INVALID;
        found->painter->fillRect(x, y, 1, 1, QColor(gdi::ToQRgb(color)));
        return color;
    }
    HBITMAP__* bitmap = found->bitmap;
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height())
        return CLR_INVALID;
    reinterpret_cast<QRgb*>(bitmap->image.scanLine(y))[x] = gdi::ToQRgb(color);
    return color;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target || !info || rop != SRCCOPY || destWidth < 1 || destHeight < 1 || srcWidth < 1 || srcHeight < 1 ||
        xSrc < 0 || ySrc < 0)
        return 0;
    gdi::CDIBSource source(&info->bmiHeader, bits, usage);
    if (!source.IsValid())
        return 0;
    // For a bottom-up picture ySrc counts from the bottom, and the row is turned into one from the
    // top: height 100, ySrc 10 and srcHeight 20 give 70. A rectangle reaching above the picture
    // gives a negative top, whose missing rows MemoryRowFromTop drops.
    long long top = source.IsTopDown() ? ySrc : static_cast<long long>(source.Height()) - ySrc - srcHeight;
    StretchFromTop(target, xDest, yDest, destWidth, destHeight, source, xSrc, top, srcWidth, srcHeight);
    return destHeight;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    HDC__* target = gdi::FindDC(dc);
    // Width and height arrive unsigned, and the upper limit keeps the conversions to int below
    // from turning negative.
    if (!target || !info || width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || xSrc < 0 ||
        ySrc < 0)
        return 0;
    // The bits hold scanLines rows only, so that count, not the picture's height, limits what may
    // be read.
    gdi::CDIBSource source(&info->bmiHeader, bits, usage, scanLines);
    if (!source.IsValid())
        return 0;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    gdi::Paint(
        target, xDest, yDest, w, h,
        [&](int i) {
            long long col = static_cast<long long>(xSrc) + i;
            return col < source.Width() ? col : -1;
        },
        [&](int j) -> long long {
            if (source.IsTopDown())
                return MemoryRowFromTop(source, static_cast<long long>(ySrc) + j);
            // Rows are counted from the bottom, and the band begins at startScan. With height and
            // h 100, ySrc 0, startScan 40 and scanLines 20, row j = 45 is 54 from the bottom and
            // memory row 14; j = 0 gives 59, outside the band, so -1.
            long long fromBottom = static_cast<long long>(ySrc) + h - 1 - j;
            long long k = fromBottom - startScan;
            return fromBottom < source.Height() && k >= 0 && k < scanLines ? k : -1;
        },
        [&](long long col, long long row, COLORREF& colour) {
            colour = source.At(static_cast<int>(col), row);
            return true;
        });
    // Reports the rows supplied, not the number that fell inside the destination.
    return static_cast<int>(scanLines);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage)
{
    HBITMAP__* source = FindBitmap(bitmap);
    // The bitmap must not be selected into any context while it is read, so callers select another
    // one first.
    if (!gdi::FindDC(dc) || !source || !info || source->selectedInto || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < 40)
        return 0;
    const int width = source->Width();
    const int height = source->Height();
    // Null bits with a bit count of 0 ask for a description: the header is filled in and no pixels
    // are copied. The size uses rows padded to 4 bytes, so 5 by 10 pixels at 24 bits need 160.
    if (!bits && header.biBitCount == 0) {
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(source->bitsPerPixel);
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(
            ((static_cast<std::size_t>(width) * source->bitsPerPixel + 31) / 32) * 4 * height);
        return height;
    }
    // Pixels are given as uncompressed 24 or 32 bits at the bitmap's exact size, without scaling.
    // The height is negated in long long, so the lowest LONG cannot overflow.
    if (!bits || (header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != BI_RGB ||
        header.biWidth != width || header.biHeight == 0 ||
        (header.biHeight > 0 ? header.biHeight : -static_cast<long long>(header.biHeight)) != height)
        return 0;
    const bool topDown = header.biHeight < 0;
    const std::size_t stride = ((static_cast<std::size_t>(width) * header.biBitCount + 31) / 32) * 4;
    const std::size_t bytesPerPixel = header.biBitCount / 8;
    UINT done = 0;
    // Output starts at the beginning of bits whatever startScan is, since done places the rows. A
    // startScan at or past the height copies nothing and returns 0.
    for (UINT line = startScan; line < static_cast<UINT>(height) && done < scanLines; ++line, ++done) {
        const int fromTop = static_cast<int>(topDown ? line : static_cast<UINT>(height) - 1 - line);
        BYTE* out = static_cast<BYTE*>(bits) + static_cast<std::size_t>(done) * stride;
        // Clears the padding at the row's end and, at 32 bits, the fourth byte of each pixel,
        // which the loop does not write.
        std::memset(out, 0, stride);
        const auto* in = reinterpret_cast<const QRgb*>(source->image.constScanLine(fromTop));
        for (int x = 0; x < width; ++x) {
            BYTE* p = out + static_cast<std::size_t>(x) * bytesPerPixel;
            p[0] = static_cast<BYTE>(qBlue(in[x]));
            p[1] = static_cast<BYTE>(qGreen(in[x]));
            p[2] = static_cast<BYTE>(qRed(in[x]));
        }
    }
    return static_cast<int>(done);
}

// ---- DrawDib -------------------------------------------------------------------

struct HDRAWDIB__ {
    // The handle carries no state; it is its address in the table that makes it valid.
    int unused = 0;
};

HDRAWDIB DrawDibOpen()
{
    auto* drawDib = new (std::nothrow) HDRAWDIB__;
    if (drawDib && !gdi::Track(drawDib, gdi::Kind::DrawDib)) {
        delete drawDib;
        return nullptr;
    }
    return drawDib;
}

BOOL DrawDibClose(HDRAWDIB drawDib)
{
    // Turns away null and a handle that was already closed, so a second close does not delete
    // twice.
    if (!gdi::IsLive(drawDib, gdi::Kind::DrawDib))
        return FALSE;
    gdi::Untrack(drawDib);
    delete drawDib;
    return TRUE;
}

BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst, const BITMAPINFOHEADER* header,
                 const void* bits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT)
{
    HDC__* target = gdi::FindDC(dc);
    if (!gdi::IsLive(drawDib, gdi::Kind::DrawDib) || !target || !header || header->biCompression != BI_RGB || dxDst < 1 || dyDst < 1 ||
        dxSrc < 1 || dySrc < 1 || xSrc < 0 || ySrc < 0)
        return FALSE;
    gdi::CDIBSource source(header, bits, DIB_RGB_COLORS);
    if (!source.IsValid())
        return FALSE;
    // ySrc counts from the top of the picture for both row orders, so it is passed on without the
    // conversion that StretchDIBits makes.
    StretchFromTop(target, xDst, yDst, dxDst, dyDst, source, xSrc, ySrc, dxSrc, dySrc);
    return TRUE;
}
