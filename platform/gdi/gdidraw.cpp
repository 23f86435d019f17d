// Raster operations between DCs, brush patterns, lines, focus rectangles,
// the clip, the viewport origin, escapes, icons and image resources.
#include "platform/gdi/gdi_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The ternary raster operation's result for pattern, source and destination
// colours: each result bit is the truth table's entry for its three bits.
COLORREF Rop3(DWORD rop, COLORREF pattern, COLORREF source, COLORREF destination)
{
    // The truth table is the third byte of the code: SRCCOPY, 0x00CC0020, gives 0xCC.
    const unsigned table = (rop >> 16) & 0xFF;
    COLORREF result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (!(table & (1u << index)))
            continue;
        // Complementing a colour where its index bit is clear makes p & s & d one exactly at the
        // bit positions whose pattern, source and destination bits spell this index. All 32 bits
        // are worked at once. Table 0xCC has entries 2, 3, 6 and 7, the four with the source bit
        // set, so their union is the source itself.
        COLORREF p = (index & 4) ? pattern : ~pattern;
        COLORREF s = (index & 2) ? source : ~source;
        COLORREF d = (index & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    // The complements set the top byte as well; stored pixels keep it zero.
    return result & 0x00FFFFFF;
}

// The source matters when two table entries that differ only in the source bit disagree. Those
// pairs are 0-2, 1-3, 4-6 and 5-7; 0x33 picks the lower of each pair, and the shift by 2 brings
// the upper ones onto them. SRCCOPY (0xCC) compares 0x33 with 0 and needs a source; PATCOPY (0xF0)
// compares 0x30 with 0x30 and does not.
bool UsesSource(DWORD rop)
{
    const unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// A hollow brush, or none, counts as white.
COLORREF BrushColor(const HDC__* dc) { return dc->brush && !dc->brush->hollow ? dc->brush->color : 0xFFFFFF; }

std::mutex g_resourcesMutex;
// Hold g_resourcesMutex while using the list. It is created at the first call and never destroyed,
// so image resources that are static objects can register and unregister in whatever order they
// are built and torn down.
std::vector<const CImageResource*>& Resources()
{
    static auto* resources = new std::vector<const CImageResource*>;
    return *resources;
}

// The name is taken as a number carried in the pointer and is never read as text. When two
// resources share a kind and id, the one registered first is found. The lock covers only the
// search, so the resource has to stay alive while the caller reads it.
const CImageResource* FindResource(CImageResource::Kind kind, const char* name)
{
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    if (id > 0xFFFF)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    for (const CImageResource* resource : Resources())
        if (resource->m_kind == kind && resource->m_nId == id)
            return resource;
    return nullptr;
}

// The caller owns the bitmap and must pass no more than width x height pixels, since the copy runs
// to the end of the vector without looking at the bitmap's size.
HBITMAP BitmapOfPixels(int width, int height, const std::vector<COLORREF>& pixels)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (bitmap)
        std::copy(pixels.begin(), pixels.end(), bitmap->pixels.begin());
    return bitmap;
}

// Both sizes must be positive. The icon comes back registered and zero-filled, or null with
// nothing left allocated; registration comes last, so a half-built icon is never visible to Find.
HICON__* NewIcon(int width, int height)
{
    auto* icon = new (std::nothrow) HICON__;
    if (!icon)
        return nullptr;
    try {
        icon->mask.assign(static_cast<std::size_t>(width) * height, 0);
        icon->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        delete icon;
        return nullptr;
    }
    icon->width = width;
    icon->height = height;
    if (!gdi::Track(icon, gdi::Kind::Icon)) {
        delete icon;
        return nullptr;
    }
    return icon;
}

}  // namespace

int SetMapMode(HDC dc, int mode)
{
    HDC__* found = gdi::FindDC(dc);
    // Modes start at MM_TEXT, which is 1, so 0 is free to mean failure.
    if (!found || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int previous = found->mapMode;
    found->mapMode = mode;
    if (found->recorder)
        found->recorder->Record(META_SETMAPMODE, {static_cast<WORD>(mode)});
    return previous;
}

int GetMapMode(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->mapMode : 0;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    if (previous)
        *previous = found->viewportOrg;
    // The clip is kept in device coordinates, so moving the origin shifts later drawing but leaves
    // a clip already set where it is.
    found->viewportOrg = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !origin)
        return FALSE;
    *origin = found->viewportOrg;
    return TRUE;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target || width < 1 || height < 1)
        return FALSE;
    HDC__* from = nullptr;
    // An operation that ignores the source accepts any source handle, even null. From here on, a
    // null from means that no source takes part.
    if (UsesSource(rop)) {
        from = gdi::FindDC(source);
        if (!from || !from->bitmap || srcWidth < 1 || srcHeight < 1)
            return FALSE;
    }
    // An unscaled SRCCOPY is also kept as an operation to replay. This comes before the record is
    // written, so a failure here leaves no record behind.
    if (target->recording && from && rop == SRCCOPY && width == srcWidth && height == srcHeight &&
        !gdi::RecordCopy(target, from, x, y, width, height, xSrc, ySrc))
        return FALSE;
    if (target->recorder) {
        // With no picture to store, the call becomes a pattern record.
        if (!from)
            return PatBlt(dc, x, y, width, height, rop);
        // The operation goes low word first (SRCCOPY: 0x0020, 0x00CC), then the arguments from
        // last to first, source before destination, and the picture after them. Coordinates are
        // cut to 16 bits, so -1 is stored as 0xFFFF.
        std::vector<WORD> params = {static_cast<WORD>(rop & 0xFFFF), static_cast<WORD>(rop >> 16),
                                    static_cast<WORD>(srcHeight), static_cast<WORD>(srcWidth),
                                    static_cast<WORD>(ySrc),      static_cast<WORD>(xSrc),
                                    static_cast<WORD>(height),    static_cast<WORD>(width),
                                    static_cast<WORD>(y),         static_cast<WORD>(x)};
        // DibWords takes bitmap coordinates, so the source's viewport origin is added here, as it
        // is for painting below.
        std::vector<WORD> dib = gdi::DibWords(from->bitmap, xSrc + from->viewportOrg.x,
                                              ySrc + from->viewportOrg.y, srcWidth, srcHeight);
        if (dib.empty())
            return FALSE;
        params.insert(params.end(), dib.begin(), dib.end());
        target->recorder->Record(META_DIBSTRETCHBLT, params);
        return TRUE;
    }
    if (!target->bitmap)
        return TRUE;   // the screen: nothing to draw into
    const COLORREF pattern = BrushColor(target);
    const HBITMAP__* src = from ? from->bitmap : nullptr;
    // A copy of the source, so that a blit within one bitmap reads what was
    // there before.
    std::vector<COLORREF> copy;
    if (src)
        copy = src->pixels;
    // Widened before adding, so that a large offset plus the origin cannot overflow an int.
    const long long sx0 = from ? static_cast<long long>(xSrc) + from->viewportOrg.x : 0;
    const long long sy0 = from ? static_cast<long long>(ySrc) + from->viewportOrg.y : 0;
    // Stretching 2 source columns over 4 reads columns 0, 0, 1, 1. Without a source both lambdas
    // answer 0, because a negative index would make Paint skip the pixel.
    gdi::Paint(
        target, x, y, width, height,
        [&](int i) -> long long { return src ? sx0 + gdi::StretchIndex(i, width, srcWidth) : 0; },
        [&](int j) -> long long { return src ? sy0 + gdi::StretchIndex(j, height, srcHeight) : 0; },
        [&](long long col, long long row, COLORREF& colour) {
            COLORREF s = 0;
            if (src) {
                // A destination pixel whose source lies outside the bitmap keeps its colour; the
                // upper bounds also keep the index inside the copy.
                if (col < 0 || row < 0 || col >= src->width || row >= src->height)
                    return false;
                s = copy[static_cast<std::size_t>(row) * static_cast<std::size_t>(src->width) +
                         static_cast<std::size_t>(col)];
            }
            colour = Rop3(rop, pattern, s, colour);
            return true;
        });
    return TRUE;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop)
{
    // With equal extents StretchIndex gives back its own offset: for i = 3 and n = 5, 35 / 10 = 3.
    return StretchBlt(dc, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target || UsesSource(rop))
        return FALSE;
    // A negative extent reaches back from the origin: x = 10 with width -4 becomes x = 6 with
    // width 4, covering columns 6 to 9. StretchBlt refuses such extents instead.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // An empty rectangle succeeds before the recorder is reached, so it leaves no record.
    if (width == 0 || height == 0)
        return TRUE;
    if (target->recorder) {
        target->recorder->Record(META_PATBLT,
                                 {static_cast<WORD>(rop & 0xFFFF), static_cast<WORD>(rop >> 16),
                                  static_cast<WORD>(height), static_cast<WORD>(width), static_cast<WORD>(y),
                                  static_cast<WORD>(x)});
        return TRUE;
    }
    const COLORREF pattern = BrushColor(target);
    gdi::Paint(
        target, x, y, width, height, [](int) -> long long { return 0; }, [](int) -> long long { return 0; },
        [&](long long, long long, COLORREF& colour) {
            // The source passed is arbitrary: UsesSource has already ruled out operations that
            // depend on it.
            colour = Rop3(rop, pattern, 0, colour);
            return true;
        });
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    if (previous)
        *previous = found->position;
    // Kept in logical coordinates; the viewport origin is added only when LineTo paints.
    found->position = POINT{x, y};
    if (found->recorder)
        found->recorder->Record(META_MOVETO, {static_cast<WORD>(y), static_cast<WORD>(x)});
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    POINT from = found->position;
    // The position moves before the recorder and pen are looked at, so the next segment starts in
    // the right place even when this one paints nothing.
    found->position = POINT{x, y};
    if (found->recorder) {
        found->recorder->Record(META_LINETO, {static_cast<WORD>(y), static_cast<WORD>(x)});
        return TRUE;
    }
    if (found->pen && found->pen->style == PS_NULL)
        return TRUE;
    const COLORREF color = found->pen ? found->pen->color : 0;
    // Bresenham's walk, leaving out the last point.
    long long x0 = from.x, y0 = from.y;
    // dy is held negative, so error balances the two axes in one number. From (0, 0) to (3, 1), dx
    // = 3, dy = -1 and error starts at 2; the walk paints (0, 0), (1, 0) and (2, 1), then stops on
    // reaching (3, 1).
    const long long dx = std::llabs(static_cast<long long>(x) - x0), dy = -std::llabs(static_cast<long long>(y) - y0);
    const int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
    long long error = dx + dy;
    // Leaving out the end point lets joined segments paint each joint once; a line to the current
    // position paints nothing. Pixels outside the clip are dropped one by one in Paint, while the
    // walk still runs its full length.
    while (x0 != x || y0 != y) {
        gdi::Paint(
            found, static_cast<int>(x0), static_cast<int>(y0), 1, 1, [](int) -> long long { return 0; },
            [](int) -> long long { return 0; },
            [&](long long, long long, COLORREF& colour) {
                colour = color;
                return true;
            });
        // Taken before either step, so that both tests judge the same error; when both pass, the
        // step is diagonal.
        long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !rect || found->recorder)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    // Inverting is its own undoing: drawing the same rectangle a second time, with the same origin
    // and clip, restores the picture.
    auto invert = [&](int x, int y) {
        gdi::Paint(
            found, x, y, 1, 1, [](int) -> long long { return 0; }, [](int) -> long long { return 0; },
            [](long long, long long, COLORREF& colour) {
                colour = ~colour & 0x00FFFFFF;
                return true;
            });
    };
    // Each frame pixel once, every other one along the frame.
    std::vector<POINT> frame;
    // The frame runs clockwise from the top left corner, and each side leaves out the corners
    // already listed. A pixel listed twice could be inverted twice and disappear.
    for (int x = rect->left; x < rect->right; ++x)
        frame.push_back(POINT{x, rect->top});
    for (int y = rect->top + 1; y < rect->bottom; ++y)
        frame.push_back(POINT{rect->right - 1, y});
    // In a rectangle one row high the bottom side would repeat the top; the test before the left
    // side does the same for one column.
    if (rect->bottom - 1 > rect->top)
        for (int x = rect->right - 2; x >= rect->left; --x)
            frame.push_back(POINT{x, rect->bottom - 1});
    if (rect->right - 1 > rect->left)
        for (int y = rect->bottom - 2; y > rect->top; --y)
            frame.push_back(POINT{rect->left, y});
    // A 3 x 3 rectangle lists 8 pixels, and entries 0, 2, 4 and 6 are its corners.
    for (std::size_t i = 0; i < frame.size(); i += 2)
        invert(frame[i].x, frame[i].y);
    return TRUE;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return ERROR_REGION;
    // The arguments are logical and the clip is in device coordinates, so the origin in force now
    // is fixed into it.
    RECT wanted{left + found->viewportOrg.x, top + found->viewportOrg.y, right + found->viewportOrg.x,
                bottom + found->viewportOrg.y};
    // Each call can only narrow the clip, never widen it.
    if (found->hasClip) {
        wanted.left = std::max(wanted.left, found->clip.left);
        wanted.top = std::max(wanted.top, found->clip.top);
        wanted.right = std::min(wanted.right, found->clip.right);
        wanted.bottom = std::min(wanted.bottom, found->clip.bottom);
    }
    // Rectangles that do not meet leave right below left: 0 to 10 with 20 to 30 gives left 20,
    // right 10, so right becomes 20. The empty clip stays in force, and DrawableArea then refuses
    // all painting.
    if (wanted.right < wanted.left)
        wanted.right = wanted.left;
    if (wanted.bottom < wanted.top)
        wanted.bottom = wanted.top;
    found->clip = wanted;
    found->hasClip = true;
    return wanted.right > wanted.left && wanted.bottom > wanted.top ? SIMPLEREGION : NULLREGION;
}

int GetClipBox(HDC dc, RECT* rect)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !rect)
        return ERROR_REGION;
    RECT device;
    // Both branches yield device coordinates; taking the viewport origin off afterwards reverses
    // what IntersectClipRect added.
    if (found->hasClip)
        device = found->clip;
    else
        device = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    *rect = RECT{device.left - found->viewportOrg.x, device.top - found->viewportOrg.y,
                 device.right - found->viewportOrg.x, device.bottom - found->viewportOrg.y};
    return rect->right > rect->left && rect->bottom > rect->top ? SIMPLEREGION : NULLREGION;
}

int Escape(HDC dc, int escape, int inputSize, const void* input, void*)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return 0;
    if (escape == QUERYESCSUPPORT) {
        if (inputSize < 4 || !input)
            return 0;
        // The code asked about is copied out bytewise, so the input needs no alignment. MFCOMMENT
        // is reported as supported only on a DC with a recorder.
        DWORD code = 0;
        std::memcpy(&code, input, 4);
        if (code == QUERYESCSUPPORT)
            return 1;
        return code == MFCOMMENT && found->recorder ? 1 : 0;
    }
    if (escape == MFCOMMENT && found->recorder && inputSize >= 0 && (input || inputSize == 0)) {
        std::vector<WORD> params = {static_cast<WORD>(MFCOMMENT), static_cast<WORD>(inputSize)};
        const BYTE* bytes = static_cast<const BYTE*>(input);
        // Two bytes go into a word, the first in the low half, and an odd last byte is padded with
        // zero: 41 42 43 (hex) becomes 0x4241, 0x0043, while the size word still says 3. An empty
        // comment never touches the input pointer.
        for (int i = 0; i < inputSize; i += 2)
            params.push_back(static_cast<WORD>(bytes[i] | (i + 1 < inputSize ? bytes[i + 1] << 8 : 0)));
        found->recorder->Record(META_ESCAPE, params);
        return 1;
    }
    return 0;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info)
        return nullptr;
    HBITMAP__* mask = gdi::Find<HBITMAP__>(info->hbmMask, gdi::Kind::Bitmap);
    HBITMAP__* color = gdi::Find<HBITMAP__>(info->hbmColor, gdi::Kind::Bitmap);
    // One width and height describe both of the icon's pixel arrays, so the two bitmaps must agree
    // in size.
    if (!mask || !color || mask->width != color->width || mask->height != color->height)
        return nullptr;
    HICON__* icon = NewIcon(color->width, color->height);
    if (!icon)
        return nullptr;
    // The pixels are copied, so the icon does not depend on the caller's bitmaps afterwards.
    icon->mask = mask->pixels;
    icon->pixels = color->pixels;
    return icon;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    HICON__* found = gdi::Find<HICON__>(icon, gdi::Kind::Icon);
    if (!found || !info)
        return FALSE;
    // Each call makes two new bitmaps that the caller must delete. If either fails, the other is
    // released and info is left untouched.
    HBITMAP mask = BitmapOfPixels(found->width, found->height, found->mask);
    HBITMAP color = BitmapOfPixels(found->width, found->height, found->pixels);
    if (!mask || !color) {
        DeleteObject(mask);
        DeleteObject(color);
        return FALSE;
    }
    info->fIcon = TRUE;
    // The hotspot is derived from the size, not stored: a 32 x 32 icon answers (16, 16).
    info->xHotspot = static_cast<DWORD>(found->width / 2);
    info->yHotspot = static_cast<DWORD>(found->height / 2);
    info->hbmMask = mask;
    info->hbmColor = color;
    return TRUE;
}

CImageResource::CImageResource(Kind kind, UINT id, int width, int height, std::vector<COLORREF> pixels,
                               std::vector<BYTE> mask)
    : m_kind(kind), m_nId(id), m_nWidth(width), m_nHeight(height), m_pixels(std::move(pixels)),
      m_mask(std::move(mask))
{
    // The members are already set when the object enters the list, so a search on another thread
    // finds it complete. The list holds the bare address; the destructor takes it out again.
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    Resources().push_back(this);
}

CImageResource::~CImageResource()
{
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    auto& all = Resources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

HBITMAP LoadBitmapA(HINSTANCE, const char* name)
{
    const CImageResource* resource = FindResource(CImageResource::Kind::Bitmap, name);
    // The pixel count has to match exactly, as BitmapOfPixels copies the whole vector.
    if (!resource || resource->m_nWidth < 1 || resource->m_nHeight < 1 ||
        resource->m_pixels.size() != static_cast<std::size_t>(resource->m_nWidth) * resource->m_nHeight)
        return nullptr;
    return BitmapOfPixels(resource->m_nWidth, resource->m_nHeight, resource->m_pixels);
}

HICON FindImageResourceIcon(const char* name)
{
    const CImageResource* resource = FindResource(CImageResource::Kind::Icon, name);
    // Multiplied as size_t, so the product is not limited to an int. An empty mask is allowed and
    // means that every pixel is opaque.
    const std::size_t count = resource ? static_cast<std::size_t>(resource->m_nWidth) * resource->m_nHeight : 0;
    if (!resource || resource->m_nWidth < 1 || resource->m_nHeight < 1 || resource->m_pixels.size() != count ||
        (!resource->m_mask.empty() && resource->m_mask.size() != count))
        return nullptr;
    HICON__* icon = NewIcon(resource->m_nWidth, resource->m_nHeight);
    if (!icon)
        return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        bool transparent = !resource->m_mask.empty() && resource->m_mask[i];
        // Transparent pixels get a white mask and black colour, opaque ones a black mask and their
        // own colour. Under the usual icon drawing, AND with the mask and then XOR with the
        // colour, the first keep the background and the second replace it.
        icon->mask[i] = transparent ? RGB(255, 255, 255) : 0;
        icon->pixels[i] = transparent ? 0 : resource->m_pixels[i] & 0x00FFFFFF;
    }
    return icon;
}
