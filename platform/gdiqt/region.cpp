// Regions of pixels (QRegion) and their use as a DC's clip.
#include "platform/gdiqt/gdi_p.h"

#include <QPainterPath>
#include <QPolygon>

#include <memory>
#include <new>

// Keeps regions as sets of whole pixels and combines, fills and clips with them. Set replaces a
// region's pixels and derives its box and simple flag in one step, so the three agree; QRect's
// right edge is inclusive, so pixels 0 to 9 give a right of 10. Rounded and polygon shapes pass
// through PixelsOf and then New, which registers the handle. ExtSelectClipRgn stores a simple clip
// as a rectangle alone and any other also as a shared region, and GetClipRgn reads it back in the
// same order.
void HRGN__::Set(const QRegion& pixels)
{
    region = pixels;
    const QRect box = pixels.boundingRect();
    rect = pixels.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    simple = pixels.rectCount() <= 1;
}

namespace {

HRGN__* Find(HRGN region) { return gdi::Find<HRGN__>(region, gdi::Kind::Region); }

// Empty is tested first, because a region without rectangles is also marked simple.
int KindOf(const HRGN__& r) { return r.region.isEmpty() ? NULLREGION : r.simple ? SIMPLEREGION : COMPLEXREGION; }

HRGN New(const QRegion& pixels)
{
    auto* created = new (std::nothrow) HRGN__;
    if (!created)
        return nullptr;
    created->Set(pixels);
    // A region that cannot be tracked would have no usable handle, so it is freed here.
    if (!gdi::Track(created, gdi::Kind::Region)) {
        delete created;
        return nullptr;
    }
    return created;
}

// The pixels whose centre lies inside the polygon.
QRegion PixelsOf(const QPolygonF& polygon, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    path.addPolygon(polygon);
    path.closeSubpath();
    // Rounded outwards, so that no pixel the polygon touches is left out of the scan.
    const QRect box = polygon.boundingRect().toAlignedRect();
    QRegion pixels;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int run = -1;
        // Each row goes one column past the box, where nothing counts as inside, so that a run
        // reaching the right edge is still closed.
        for (int x = box.left(); x <= box.right() + 1; ++x) {
            // A square from 0 to 4 takes columns 0 to 3: the centre 3.5 lies inside and 4.5 does
            // not.
            const bool in = x <= box.right() && path.contains(QPointF(x + 0.5, y + 0.5));
            if (in && run < 0)
                run = x;
            else if (!in && run >= 0) {
                // With columns 3, 4 and 5 inside, run is 3 and x is 6, which gives a width of 3.
                pixels += QRect(run, y, x - run, 1);
                run = -1;
            }
        }
    }
    return pixels;
}

COLORREF BrushColor(HBRUSH brush, bool& hollow)
{
    auto* found = gdi::Find<HBRUSH__>(brush, gdi::Kind::Brush);
    // An unknown brush reports hollow as well, so FillPixels needs its own IsLive test to tell
    // failure from nothing to paint.
    hollow = !found || found->hollow;
    return found ? found->color : 0;
}

// Fills pixels of a region given in logical coordinates.
BOOL FillPixels(HDC dc, const QRegion& pixels, HBRUSH brush)
{
    HDC__* found = gdi::FindDC(dc);
    bool hollow = false;
    const COLORREF color = BrushColor(brush, hollow);
    if (!found || !gdi::IsLive(brush, gdi::Kind::Brush))
        return FALSE;
    if (hollow || pixels.isEmpty())
        return TRUE;
    // Pixels and colour are captured by value, as the drawing may be recorded and must not depend
    // on the region or brush handle later.
    return gdi::DrawOrRecord(found, [pixels, color](HDC__* painted, const gdi::CDrawState&) {
        gdi::CPaintScope scope(painted);
        if (!scope.IsActive())
            return;
        for (const QRect& r : pixels)
            scope.Painter().fillRect(r, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    });
}

}  // namespace

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    // Corners given in the wrong order are accepted.
    const QRectF box(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
    // A box without area gives a valid empty region, not a null handle.
    if (box.isEmpty())
        return New(QRegion());
    QPainterPath path;
    // Width and height are those of the whole corner ellipse, so 20 gives a radius of 10.
    path.addRoundedRect(box, std::max(0, width) / 2.0, std::max(0, height) / 2.0);
    return New(PixelsOf(path.toFillPolygon(), Qt::WindingFill));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3)
        return nullptr;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].x, points[i].y);
    // Any mode other than WINDING fills by the even-odd rule.
    return New(PixelsOf(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    HRGN__* d = Find(dest);
    HRGN__* a = Find(src1);
    // A copy ignores src2, which may then be null; a stands in so that the test below passes.
    HRGN__* b = mode == RGN_COPY ? a : Find(src2);
    if (!d || !a || !b)
        return ERROR;
    // Built apart from the destination, which may be one of the sources. An unknown mode returns
    // with the destination unchanged.
    QRegion result;
    switch (mode) {
    case RGN_AND: result = a->region.intersected(b->region); break;
    case RGN_OR: result = a->region.united(b->region); break;
    case RGN_XOR: result = a->region.xored(b->region); break;
    case RGN_DIFF: result = a->region.subtracted(b->region); break;
    case RGN_COPY: result = a->region; break;
    default: return ERROR;
    }
    d->Set(result);
    return KindOf(*d);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    HRGN__* r = Find(region);
    if (!r)
        return ERROR;
    r->Set(r->region.translated(dx, dy));
    return KindOf(*r);
}

int GetRgnBox(HRGN region, RECT* rect)
{
    HRGN__* r = Find(region);
    if (!r || !rect)
        return ERROR;
    *rect = r->rect;
    return KindOf(*r);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    HRGN__* r = Find(region);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    HRGN__* r = Find(region);
    return r ? FillPixels(dc, r->region, brush) : FALSE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    HRGN__* r = Find(region);
    if (!r || width < 1 || height < 1)
        return FALSE;
    // The pixels that lie within width (height) of the region's outside.
    const QRegion& all = r->region;
    // A pixel is inner when its neighbours at that distance on all four sides are in the region.
    // For a 10 by 10 square with width 2 and height 1, columns 2 to 7 and rows 1 to 8 are inner,
    // and the rest is the frame.
    const QRegion inner = all.intersected(all.translated(width, 0))
                              .intersected(all.translated(-width, 0))
                              .intersected(all.translated(0, height))
                              .intersected(all.translated(0, -height));
    return FillPixels(dc, all.subtracted(inner), brush);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return ERROR;
    // Only a copy may come without a region; SelectClipRgn deals with both cases.
    if (mode == RGN_COPY || !region)
        return mode == RGN_COPY ? SelectClipRgn(dc, region) : ERROR;
    HRGN__* r = Find(region);
    if (!r)
        return ERROR;
    QRegion current;
    if (found->clipRegion)
        current = *found->clipRegion;
    else if (found->hasClip)
        current = QRegion(found->clip.left, found->clip.top, found->clip.right - found->clip.left,
                          found->clip.bottom - found->clip.top);
    else {
        // Without a clip the whole drawable area counts as the current one, so a difference cuts a
        // hole in it.
        RECT area{0, 0, 0, 0};
        gdi::DrawableArea(found, area);
        current = QRegion(area.left, area.top, area.right - area.left, area.bottom - area.top);
    }
    QRegion result;
    switch (mode) {
    case RGN_AND: result = current.intersected(r->region); break;
    case RGN_OR: result = current.united(r->region); break;
    case RGN_XOR: result = current.xored(r->region); break;
    case RGN_DIFF: result = current.subtracted(r->region); break;
    default: return ERROR;
    }
    // A local region, never tracked, used only to derive the box, the simple flag and the kind.
    HRGN__ combined;
    combined.Set(result);
    // Set even for an empty result: the clip is then an empty rectangle, which differs from having
    // no clip.
    found->hasClip = true;
    found->clip = combined.rect;
    found->clipRegion.reset();
    // The region is kept only when a rectangle cannot express it; the reset above drops the old
    // one, which would otherwise win over the new rectangle.
    if (!combined.simple)
        found->clipRegion = std::make_shared<const QRegion>(result);
    return KindOf(combined);
}

int GetClipRgn(HDC dc, HRGN region)
{
    HDC__* found = gdi::FindDC(dc);
    HRGN__* r = Find(region);
    if (!found || !r)
        return -1;
    // Zero means no clip is set, and the caller's region keeps its pixels.
    if (!found->hasClip)
        return 0;
    if (found->clipRegion)
        r->Set(*found->clipRegion);
    else
        r->Set(QRegion(found->clip.left, found->clip.top, found->clip.right - found->clip.left,
                       found->clip.bottom - found->clip.top));
    return 1;
}
