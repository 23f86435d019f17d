// Raster operations between DCs, brush patterns, lines, focus rectangles,
// the clip, the viewport origin, escapes, icons and image resources.
#include "platform/gdiqt/gdi_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The ternary raster operation's result for pattern, source and destination
// colours: each result bit is the truth table's entry for its three bits.
COLORREF Rop3(DWORD rop, COLORREF pattern, COLORREF source, COLORREF destination)
{
    // The truth table is the third byte of the operation code. SRCCOPY, 0x00CC0020, gives 0xCC:
    // entries 2, 3, 6 and 7 are set, exactly those whose index has bit 2, so the result is the
    // source whatever pattern and destination hold.
    const unsigned table = (rop >> 16) & 0xFF;
    COLORREF result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (!(table & (1u << index)))
            continue;
        // An input is complemented where the index has a 0 for it, so p & s & d keeps just the bit
        // positions whose three input bits spell this index. The complements also set bits above
        // the 24 colour bits, which the mask on return removes.
        COLORREF p = (index & 4) ? pattern : ~pattern;
        COLORREF s = (index & 2) ? source : ~source;
        COLORREF d = (index & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    return result & 0x00FFFFFF;
}

// Compares the four table entries for a source bit of 1 (2, 3, 6, 7, shifted down by two) with the
// four for a source bit of 0 (0, 1, 4, 5). If they agree, the source cannot change the result.
// PATCOPY's 0xF0 gives 0x30 on both sides, so false; SRCCOPY's 0xCC gives 0x33 against 0, so true.
bool UsesSource(DWORD rop)
{
    const unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// The operation as AND and XOR masks over the destination, for pattern and
// source colours: the result for a destination of all ones and of zero.
void Masks(DWORD rop, COLORREF pattern, COLORREF source, COLORREF& andMask, COLORREF& xorMask)
{
    const COLORREF ones = Rop3(rop, pattern, source, 0x00FFFFFF);
    const COLORREF zero = Rop3(rop, pattern, source, 0);
    // A bit that differs between the two results depends on the destination and stays in the AND
    // mask; the XOR mask then supplies the rest, so (destination & andMask) ^ xorMask equals Rop3.
    // For SRCCOPY both results are the source: andMask is 0 and xorMask the source. For PATINVERT
    // andMask is all ones and xorMask the pattern.
    andMask = ones ^ zero;
    xorMask = zero;
}

// Builds a new bitmap, which the caller owns, from colours stored row by row with the top row
// first. The vector must hold exactly width times height entries, since the loop below indexes it
// without further checks. Null on a wrong count or when no bitmap can be made.
HBITMAP BitmapOfPixels(int width, int height, const std::vector<COLORREF>& pixels)
{
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        // Writing through QRgb relies on the bitmap's image having 32 bits per pixel; PixelsOf
        // reads with the same assumption.
        auto* line = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = gdi::ToQRgb(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(x)]);
    }
    return bitmap;
}

// The pixels of a bitmap, top row first.
std::vector<COLORREF> PixelsOf(const HBITMAP__* bitmap)
{
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<std::size_t>(bitmap->Width()) * static_cast<std::size_t>(bitmap->Height()));
    for (int y = 0; y < bitmap->Height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bitmap->image.constScanLine(y));
        for (int x = 0; x < bitmap->Width(); ++x)
            pixels.push_back(gdi::FromQRgb(line[x]));
    }
    return pixels;
}

// Makes an icon with mask and pixels all zero, which means opaque black, and registers it so that
// gdi::Find can recognise the handle. Callers fill in the real content afterwards. Null when
// memory runs out or the registration fails, with the half-made icon freed first.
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

// Returns the previous mode, or 0 for an unknown DC or a mode outside MM_TEXT to MM_ANISOTROPIC.
// As valid modes start at 1, 0 is unambiguous as the failure answer. A refused mode leaves the DC
// and the metafile untouched.
int SetMapMode(HDC dc, int mode)
{
    HDC__* found = gdi::FindDC(dc);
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
    // The old origin is handed out before it is overwritten, so a caller can restore it later with
    // a second call.
    if (previous)
        *previous = found->viewportOrg;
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

// Handles raster operations with and without a source. One that ignores the source goes to PatBlt,
// so the source DC may then be null. Otherwise the call is written to a metafile recorder if there
// is one, and then painted or recorded through DrawOrRecord. Target sizes below 1 are refused, so
// there is no mirroring here, unlike PatBlt, which accepts negative sizes.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target || width < 1 || height < 1)
        return FALSE;
    HDC__* from = nullptr;
    if (UsesSource(rop)) {
        from = gdi::FindDC(source);
        if (!from || !from->bitmap || srcWidth < 1 || srcHeight < 1)
            return FALSE;
    }
    if (!from)
        return PatBlt(dc, x, y, width, height, rop);
    // The source corner is turned into device pixels because the source bitmap is read by pixel
    // position. It may come out negative or past the edge; the painting code below deals with
    // that.
    const gdi::CMapping sourceMap = gdi::MappingOf(from);
    long long sx = sourceMap.DeviceX(xSrc);
    long long sy = sourceMap.DeviceY(ySrc);
    // Metafile parameters run in reverse of the call's arguments: the operation first, low word
    // before high word, and the target's y and x last. The picture's words follow them. If the
    // picture cannot be made, the call fails before anything is recorded or painted.
    if (target->recorder) {
        std::vector<WORD> params = {static_cast<WORD>(rop & 0xFFFF), static_cast<WORD>(rop >> 16),
                                    static_cast<WORD>(srcHeight), static_cast<WORD>(srcWidth),
                                    // The picture holds the source rectangle alone.
                                    0,                            0,
                                    static_cast<WORD>(height),    static_cast<WORD>(width),
                                    static_cast<WORD>(y),         static_cast<WORD>(x)};
        std::vector<WORD> dib = gdi::DibWords(from->bitmap, static_cast<int>(sx), static_cast<int>(sy), srcWidth,
                                              srcHeight);
        if (dib.empty())
            return FALSE;
        params.insert(params.end(), dib.begin(), dib.end());
        target->recorder->Record(META_DIBSTRETCHBLT, params);
    }
    // A shallow copy of the source: painting into the same bitmap detaches
    // it, so a blit within one bitmap reads what was there before. A
    // recording keeps the source rectangle as it is now, transparent where
    // it lies outside the source.
    QImage copy = from->bitmap->image;
    if (target->recording) {
        // The size is checked in 64 bits before the image is allocated, so a huge source rectangle
        // fails instead of overflowing the product.
        if (static_cast<long long>(srcWidth) * srcHeight > gdi::kMaxBitmapPixels)
            return FALSE;
        QImage piece(srcWidth, srcHeight, QImage::Format_ARGB32);
        if (piece.isNull())
            return FALSE;
        piece.fill(Qt::transparent);
        QPainter copier(&piece);
        // Drawing the source shifted by the negated corner puts its pixel (sx, sy) at (0, 0) of
        // the piece. With a corner of (10, 20) the source is drawn at (-10, -20). From then on the
        // piece itself starts at the corner, which is why sx and sy become 0.
        copier.drawImage(QPoint(static_cast<int>(-sx), static_cast<int>(-sy)), copy);
        copier.end();
        copy = piece;
        sx = sy = 0;
    }
    // The lambda captures by value, including the image, because a recorded call can be painted
    // after this function has returned. Brush colours come from the state passed in, not from the
    // target DC.
    return gdi::DrawOrRecord(target, [=](HDC__* painted, const gdi::CDrawState& state) {
        const COLORREF pattern = state.hollowBrush ? 0x00FFFFFF : state.brushColor;
        // The fast path needs equal sizes and an unscaled target, so that one source pixel lands
        // on one device pixel. Other cases go pixel by pixel through PaintCombined.
        if (rop == SRCCOPY && width == srcWidth && height == srcHeight && !gdi::MappingOf(painted).scaled) {
            // A plain copy: the part that lies inside the source, as it is.
            const QRect inside = QRect(static_cast<int>(sx), static_cast<int>(sy), width, height) & copy.rect();
            gdi::CPaintScope scope(painted);
            if (scope.IsActive() && !inside.isEmpty()) {
                // An image with an alpha channel, such as the piece cut for a recording, is
                // blended so that its transparent pixels leave the target alone. An opaque one
                // simply replaces what is there.
                scope.Painter().setCompositionMode(copy.hasAlphaChannel() ? QPainter::CompositionMode_SourceOver
                                                                          : QPainter::CompositionMode_Source);
                // The target point moves by as much as was cut off at the left and top, so the
                // remaining pixels keep their places. With sx = -3 the inside part starts at
                // source column 0 and is drawn at x + 3.
                scope.Painter().drawImage(QPoint(x + inside.left() - static_cast<int>(sx),
                                                 y + inside.top() - static_cast<int>(sy)),
                                          copy, inside);
            }
            return;
        }
        // The callback gives the masks for one target pixel; returning false leaves that pixel
        // unchanged. That happens for positions outside the source and for fully transparent
        // pixels, which mark the same thing in a recorded piece.
        gdi::PaintCombined(painted, x, y, width, height, [&](int i, int j, COLORREF& andMask, COLORREF& xorMask) {
            const long long col = sx + gdi::StretchIndex(i, width, srcWidth);
            const long long row = sy + gdi::StretchIndex(j, height, srcHeight);
            if (col < 0 || row < 0 || col >= copy.width() || row >= copy.height())
                return false;
            const QRgb pixel = reinterpret_cast<const QRgb*>(copy.constScanLine(static_cast<int>(row)))[col];
            if (qAlpha(pixel) == 0)
                return false;
            Masks(rop, pattern, gdi::FromQRgb(pixel), andMask, xorMask);
            return true;
        });
    });
}

// Passing the same size for source and target lets SRCCOPY take the plain copy path of StretchBlt
// on an unscaled target.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(dc, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

namespace {

// Whether the 8 x 8 pattern of the hatch style has a line at the point.
bool IsHatchLine(int style, int x, int y)
{
    // Adding 8 before the second remainder keeps the cell index in 0 to 7 for negative coordinates
    // too: -3 % 8 is -3, and (-3 + 8) % 8 is 5. The pattern therefore continues unbroken across
    // zero.
    const int i = ((x % 8) + 8) % 8, j = ((y % 8) + 8) % 8;
    switch (style) {
    case HS_HORIZONTAL: return j == 7;
    case HS_VERTICAL: return i == 7;
    case HS_FDIAGONAL: return i == j;
    case HS_BDIAGONAL: return i + j == 7;
    case HS_CROSS: return i == 7 || j == 7;
    case HS_DIAGCROSS: return i == j || i + j == 7;
    default: return false;
    }
}

}  // namespace

// Combines the brush with the destination. Operations that need a source are refused, and since
// StretchBlt hands over just those that need none, its check has already passed here. An empty
// rectangle succeeds without painting or recording.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    HDC__* target = gdi::FindDC(dc);
    if (!target || UsesSource(rop))
        return FALSE;
    // A negative extent reaches back from the given point and is turned into a positive one: x =
    // 10 with width -4 becomes x = 6 with width 4. The metafile record and the painting both use
    // the turned values.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (width == 0 || height == 0)
        return TRUE;
    if (target->recorder)
        target->recorder->Record(META_PATBLT,
                                 {static_cast<WORD>(rop & 0xFFFF), static_cast<WORD>(rop >> 16),
                                  static_cast<WORD>(height), static_cast<WORD>(width), static_cast<WORD>(y),
                                  static_cast<WORD>(x)});
    return gdi::DrawOrRecord(target, [=](HDC__* painted, const gdi::CDrawState& state) {
        COLORREF andMask = 0, xorMask = 0;
        // The source argument is 0 because the operation was found not to depend on it. A hollow
        // brush counts as white.
        Masks(rop, state.hollowBrush ? 0x00FFFFFF : state.brushColor, 0, andMask, xorMask);
        if (state.brushHatch >= 0 && !state.hollowBrush) {
            // The lines in the brush's colour, the gaps in the background
            // colour or left alone.
            COLORREF gapAnd = 0, gapXor = 0;
            Masks(rop, state.bkColor, 0, gapAnd, gapXor);
            gdi::PaintCombined(painted, x, y, width, height, [&](int i, int j, COLORREF& a, COLORREF& b) {
                // The hatch is tied to the logical origin, not to the rectangle's corner, so
                // neighbouring fills join without a seam. With x = 10, i = 5 gives 15, which is
                // column 7 of the cell and a line for HS_VERTICAL.
                if (IsHatchLine(state.brushHatch, x + i, y + j)) {
                    a = andMask;
                    b = xorMask;
                    return true;
                }
                if (state.bkMode != OPAQUE)
                    return false;
                a = gapAnd;
                b = gapXor;
                return true;
            });
            return;
        }
        // A pattern that puts one colour over every pixel is a plain fill,
        // not a combination pixel by pixel (rows and panes fill thousands).
        if ((andMask & 0x00FFFFFF) == 0 && !gdi::MappingOf(painted).scaled) {
            gdi::FillLogical(painted, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height,
                             xorMask & 0x00FFFFFF);
            return;
        }
        gdi::PaintCombined(painted, x, y, width, height, [&](int, int, COLORREF& a, COLORREF& b) {
            a = andMask;
            b = xorMask;
            return true;
        });
    });
}

// Sets the point from which the next LineTo starts, in logical coordinates. The metafile record
// carries y before x.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    if (previous)
        *previous = found->position;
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
    // The starting point is copied and the DC's position moved before any early return, so the
    // next line continues from here even if this one draws nothing, for example with a null pen or
    // an overlong span.
    POINT from = found->position;
    found->position = POINT{x, y};
    if (found->recorder)
        found->recorder->Record(META_LINETO, {static_cast<WORD>(y), static_cast<WORD>(x)});
    // Bresenham's walk, leaving out the last point.
    const long long left = std::min<long long>(from.x, x), top = std::min<long long>(from.y, y);
    // Spans count pixels with both ends included: from 2 to 5 is 4. They size the bit grid below,
    // in which the walk marks its pixels relative to left and top.
    const long long spanX = std::llabs(static_cast<long long>(x) - from.x) + 1;
    const long long spanY = std::llabs(static_cast<long long>(y) - from.y) + 1;
    if (spanX > 0x7FFF || spanY > 0x7FFF)
        return TRUE;   // far beyond any surface of this layer
    std::vector<bool> on(static_cast<std::size_t>(spanX * spanY), false);
    long long x0 = from.x, y0 = from.y;
    const long long dx = std::llabs(static_cast<long long>(x) - x0), dy = -std::llabs(static_cast<long long>(y) - y0);
    const int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
    // The error term decides which axis advances. From (0, 0) to (3, 1), dx is 3, dy is -1 and the
    // error starts at 2; the walk marks (0, 0), (1, 0) and (2, 1), then stops on (3, 1) without
    // marking it. A line of no length marks nothing.
    long long error = dx + dy;
    while (x0 != x || y0 != y) {
        on[static_cast<std::size_t>((y0 - top) * spanX + (x0 - left))] = true;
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
    // The walk as one picture of the line's bounds, in the pen's colour.
    return gdi::DrawOrRecord(found, [=, on = std::move(on)](HDC__* painted, const gdi::CDrawState& state) {
        if (state.penStyle == PS_NULL)
            return;
        // Wide pens are left to Qt's painter with round caps instead of the walked pixels. A line
        // of no length becomes a dot here, whereas the thin pen draws nothing for it.
        if (state.penGeometricWidth > 1) {
            gdi::CPaintScope scope(painted);
            if (!scope.IsActive())
                return;
            QPen pen(QBrush(QColor(gdi::ToQRgb(state.penColor))), state.penGeometricWidth, Qt::SolidLine,
                     Qt::RoundCap, Qt::RoundJoin);
            scope.Painter().setRenderHint(QPainter::Antialiasing, false);
            scope.Painter().setPen(pen);
            if (from.x == x && from.y == y)
                scope.Painter().drawPoint(QPoint(x, y));
            else
                scope.Painter().drawLine(QPoint(from.x, from.y), QPoint(x, y));
            return;
        }
        if (gdi::MappingOf(painted).scaled) {
            // Scaled, the line keeps a pixel of the device: the painter's
            // thinnest pen.
            gdi::CPaintScope scope(painted);
            if (!scope.IsActive())
                return;
            QPen pen(QColor(gdi::ToQRgb(state.penColor)));
            pen.setCosmetic(true);
            pen.setWidth(0);
            scope.Painter().setPen(pen);
            scope.Painter().drawLine(QPointF(from.x, from.y), QPointF(x, y));
            return;
        }
        gdi::Paint(
            painted, static_cast<int>(left), static_cast<int>(top), static_cast<int>(spanX), static_cast<int>(spanY),
            [](int i) { return static_cast<long long>(i); }, [](int j) { return static_cast<long long>(j); },
            [&](long long col, long long row, COLORREF& colour) {
                colour = state.penColor;
                return on[static_cast<std::size_t>(row * spanX + col)] == true;
            });
    });
}

// Inverts alternate pixels of a one-pixel frame, so drawing the same rectangle twice restores the
// picture. Refused for a DC with a metafile recorder; an empty rectangle succeeds and draws
// nothing.
BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !rect || found->recorder)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    // Each frame pixel once, every other one along the frame.
    std::vector<POINT> frame;
    // The frame is walked clockwise: top edge, right edge, bottom edge backwards, left edge
    // upwards. Corners belong to one edge, and the two conditions below stop a rectangle one pixel
    // high or wide from being walked twice. A 4 by 3 rectangle gives 4 + 2 + 3 + 1 = 10 pixels, of
    // which 5 are inverted.
    for (int x = rect->left; x < rect->right; ++x)
        frame.push_back(POINT{x, rect->top});
    for (int y = rect->top + 1; y < rect->bottom; ++y)
        frame.push_back(POINT{rect->right - 1, y});
    if (rect->bottom - 1 > rect->top)
        for (int x = rect->right - 2; x >= rect->left; --x)
            frame.push_back(POINT{x, rect->bottom - 1});
    if (rect->right - 1 > rect->left)
        for (int y = rect->bottom - 2; y > rect->top; --y)
            frame.push_back(POINT{rect->left, y});
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    std::vector<bool> inverted(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    for (std::size_t i = 0; i < frame.size(); i += 2)
        inverted[static_cast<std::size_t>(frame[i].y - rect->top) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(frame[i].x - rect->left)] = true;
    gdi::PaintCombined(found, rect->left, rect->top, width, height, [&](int i, int j, COLORREF& a, COLORREF& b) {
        // All ones in both masks keep the destination and then flip it. The return value alone
        // decides whether a pixel is touched.
        a = 0x00FFFFFF;
        b = 0x00FFFFFF;
        return inverted[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] ==
               true;
    });
    return TRUE;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

// Narrows the clip to its overlap with a logical rectangle. The clip is stored in device pixels,
// so the rectangle is converted first. A clip can shrink here but not grow, and the answer tells
// whether the result is empty, one rectangle or a more complex region.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return ERROR_REGION;
    RECT wanted = gdi::DeviceRect(found, left, top, right, bottom);
    if (found->hasClip) {
        wanted.left = std::max(wanted.left, found->clip.left);
        wanted.top = std::max(wanted.top, found->clip.top);
        wanted.right = std::min(wanted.right, found->clip.right);
        wanted.bottom = std::min(wanted.bottom, found->clip.bottom);
    }
    // Rectangles that do not overlap would leave right below left. Clip 0 to 10 with a wanted 20
    // to 30 gives left 20 and right 10; right is then set to 20, a proper empty clip.
    if (wanted.right < wanted.left)
        wanted.right = wanted.left;
    if (wanted.bottom < wanted.top)
        wanted.bottom = wanted.top;
    found->clip = wanted;
    found->hasClip = true;
    // With a region in force, the clip becomes the bounding box of what is left, and the region
    // itself is kept just while it consists of several rectangles. QRect's right and bottom are
    // inclusive, hence the + 1 for the exclusive edges of RECT. The shared region is replaced, not
    // modified, so other holders keep the old one.
    if (found->clipRegion) {
        const QRegion meet = found->clipRegion->intersected(
            QRect(wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top));
        const QRect box = meet.boundingRect();
        found->clip = meet.isEmpty() ? RECT{wanted.left, wanted.top, wanted.left, wanted.top}
                                     : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
        found->clipRegion.reset();
        if (meet.rectCount() > 1) {
            found->clipRegion = std::make_shared<const QRegion>(meet);
            return COMPLEXREGION;
        }
        return meet.isEmpty() ? NULLREGION : SIMPLEREGION;
    }
    return wanted.right > wanted.left && wanted.bottom > wanted.top ? SIMPLEREGION : NULLREGION;
}

int GetClipBox(HDC dc, RECT* rect)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !rect)
        return ERROR_REGION;
    RECT device;
    // An explicit clip comes first, then the update rectangle of a painter DC, and last the whole
    // surface. All three are in device pixels and are converted to logical units below.
    if (found->hasClip)
        device = found->clip;
    else if (found->type == HDC__::Type::Painter)
        device = found->update;   // what the paint event asks for
    else
        device = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    const gdi::CMapping map = gdi::MappingOf(found);
    // The logical pixels the device rectangle covers, whole.
    double l = map.LogicalX(device.left), r = map.LogicalX(device.right);
    double t = map.LogicalY(device.top), b = map.LogicalY(device.bottom);
    // A mapping may run an axis backwards, which would swap the edges. They are put in order
    // before rounding, because the lower edge is rounded down and the upper one up: 2.3 to 7.1
    // becomes 2 to 8.
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    *rect = RECT{static_cast<LONG>(std::floor(l)), static_cast<LONG>(std::floor(t)), static_cast<LONG>(std::ceil(r)),
                 static_cast<LONG>(std::ceil(b))};
    return rect->right > rect->left && rect->bottom > rect->top ? SIMPLEREGION : NULLREGION;
}

// Answers a small set of escapes: support queries, page size and printing offset for printers, and
// comments for a metafile recorder. Others return 0, as do calls with missing buffers.
int Escape(HDC dc, int escape, int inputSize, const void* input, void* output)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return 0;
    const bool printer = found->type == HDC__::Type::Printer;
    if (escape == QUERYESCSUPPORT) {
        if (inputSize < 4 || !input)
            return 0;
        // The queried code is copied out bytewise because the input pointer need not be aligned
        // for a DWORD.
        DWORD code = 0;
        std::memcpy(&code, input, 4);
        if (code == QUERYESCSUPPORT)
            return 1;
        if (code == GETPHYSPAGESIZE || code == GETPRINTINGOFFSET)
            return printer ? 1 : 0;
        return code == MFCOMMENT && found->recorder ? 1 : 0;
    }
    if ((escape == GETPHYSPAGESIZE || escape == GETPRINTINGOFFSET) && printer) {
        if (!output)
            return 0;
        const POINT answer = escape == GETPHYSPAGESIZE
                                 ? POINT{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)}
                                 : POINT{GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
        std::memcpy(output, &answer, sizeof answer);
        return 1;
    }
    if (escape == MFCOMMENT && found->recorder && inputSize >= 0 && (input || inputSize == 0)) {
        std::vector<WORD> params = {static_cast<WORD>(MFCOMMENT), static_cast<WORD>(inputSize)};
        const BYTE* bytes = static_cast<const BYTE*>(input);
        // Comment bytes are packed two to a word, low byte first, and an odd last byte is padded
        // with zero. The three bytes "abc" become 0x6261 and 0x0063, while the length word before
        // them still says 3.
        for (int i = 0; i < inputSize; i += 2)
            params.push_back(static_cast<WORD>(bytes[i] | (i + 1 < inputSize ? bytes[i + 1] << 8 : 0)));
        found->recorder->Record(META_ESCAPE, params);
        return 1;
    }
    return 0;
}

// Copies the pixels of both bitmaps into a new icon, so the caller keeps ownership of the bitmaps
// and may delete them afterwards. Both are required and must have the same size, because mask and
// pixels are matched by index.
HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info)
        return nullptr;
    HBITMAP__* mask = gdi::Find<HBITMAP__>(info->hbmMask, gdi::Kind::Bitmap);
    HBITMAP__* color = gdi::Find<HBITMAP__>(info->hbmColor, gdi::Kind::Bitmap);
    if (!mask || !color || mask->Width() != color->Width() || mask->Height() != color->Height())
        return nullptr;
    HICON__* icon = NewIcon(color->Width(), color->Height());
    if (!icon)
        return nullptr;
    icon->mask = PixelsOf(mask);
    icon->pixels = PixelsOf(color);
    return icon;
}

// Hands out two new bitmaps that the caller must delete. The hotspot is the icon's centre, for
// example 16, 16 for a 32 by 32 icon.
BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    HICON__* found = gdi::Find<HICON__>(icon, gdi::Kind::Icon);
    if (!found || !info)
        return FALSE;
    // No mask: every pixel is drawn (black in the mask).
    HBITMAP mask = BitmapOfPixels(found->width, found->height,
                                  found->mask.empty() ? std::vector<COLORREF>(found->pixels.size(), 0) : found->mask);
    HBITMAP color = BitmapOfPixels(found->width, found->height, found->pixels);
    // Either bitmap can have failed alone, so both are released. The caller's structure is filled
    // in after this point, and so stays unchanged on failure.
    if (!mask || !color) {
        DeleteObject(mask);
        DeleteObject(color);
        return FALSE;
    }
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(found->width / 2);
    info->yHotspot = static_cast<DWORD>(found->height / 2);
    info->hbmMask = mask;
    info->hbmColor = color;
    return TRUE;
}

// Looks the bitmap up by name among the image resources, ignoring the instance, and returns a
// fresh copy that the caller owns. Null for an unknown name or a resource whose pixel count does
// not match its size.
HBITMAP LoadBitmapA(HINSTANCE, const char* name)
{
    const CImageResource* resource = gdi::FindImageResource(CImageResource::Kind::Bitmap, name);
    if (!resource || resource->m_nWidth < 1 || resource->m_nHeight < 1 ||
        resource->m_pixels.size() != static_cast<std::size_t>(resource->m_nWidth) * resource->m_nHeight)
        return nullptr;
    return BitmapOfPixels(resource->m_nWidth, resource->m_nHeight, resource->m_pixels);
}

// Makes a new icon from a named resource. The resource's mask is optional, and an empty one means
// fully opaque; a mask that is present must have one entry per pixel, as the loop below indexes
// both arrays together.
HICON FindImageResourceIcon(const char* name)
{
    const CImageResource* resource = gdi::FindImageResource(CImageResource::Kind::Icon, name);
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
        // own colour. Combined as (destination & mask) ^ colour, the first leaves the destination
        // as it was and the second replaces it.
        icon->mask[i] = transparent ? RGB(255, 255, 255) : 0;
        icon->pixels[i] = transparent ? 0 : resource->m_pixels[i] & 0x00FFFFFF;
    }
    return icon;
}
