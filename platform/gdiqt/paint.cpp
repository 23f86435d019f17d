// How pixels reach a DC: one painter per drawing call over the DC's bitmap,
// or the painter a paint event lent it, clipped and translated as the DC's
// state says.
#include "platform/gdiqt/gdi_p.h"

#include <algorithm>
#include <limits>

namespace gdi {
namespace {

// Turns a DC's state into a ready QPainter and runs fills, pictures, mask pairs and callers' own
// painting through it. DrawableArea works out the device rectangle that may change, and Open
// refuses to paint when it is empty. Open then either borrows the painter held for a painter or
// printer DC or makes one on the bitmap, and Close must follow with the same own so that the
// borrowed painter gets its state back. CPaintScope wraps that pair and adds the logical mapping;
// code that already has device coordinates calls Open and Close directly.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

int Clamp(long long value)
{
    // A quarter of the int range, so the difference of two clamped edges, at most half the range,
    // still fits an int when a width is formed.
    constexpr long long kLimit = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// Opens a painter on the DC in device coordinates, clipped to its area.
QPainter* Open(HDC__* dc, std::optional<QPainter>& own)
{
    RECT area;
    if (!DrawableArea(dc, area))
        return nullptr;
    QPainter* painter = nullptr;
    if (dc->type == HDC__::Type::Painter || dc->type == HDC__::Type::Printer) {
        painter = dc->type == HDC__::Type::Painter ? dc->painter : PrinterPainter(dc);
        if (!painter)
            return nullptr;
        // Matched by the restore in Close; without it the clip and mapping set here would stay on
        // a painter that outlives this call.
        painter->save();
        // A borrowed painter may already carry a clip, which must only shrink; replacing it would
        // let drawing out of the area it was lent for.
        painter->setClipRect(ToQRect(area), painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        if (dc->clipRegion)
            painter->setClipRegion(*dc->clipRegion, Qt::IntersectClip);
    } else {
        own.emplace(&dc->bitmap->image);
        if (!own->isActive()) {
            own.reset();
            return nullptr;
        }
        painter = &*own;
        // Without a DC clip the area is the whole bitmap, which the painter cannot leave anyway,
        // so no rectangle is set.
        if (dc->hasClip)
            painter->setClipRect(ToQRect(area));
        if (dc->clipRegion)
            painter->setClipRegion(*dc->clipRegion, Qt::IntersectClip);
    }
    return painter;
}

void Close(HDC__* dc, QPainter* painter, std::optional<QPainter>& own)
{
    if (!painter)
        return;
    // Destroying an own painter ends its work on the image, so there is no state to restore; only
    // borrowed painters need that.
    if (own)
        own.reset();
    else if (dc->type == HDC__::Type::Painter || dc->type == HDC__::Type::Printer)
        painter->restore();
}

}  // namespace

CMapping MappingOf(const HDC__* dc)
{
    CMapping map;
    const bool scaling = dc->mapMode == MM_ANISOTROPIC || dc->mapMode == MM_ISOTROPIC;
    // A zero window extent would divide by zero, and equal extents mean a factor of 1, so both
    // count as unscaled.
    if (scaling && dc->windowExt.cx != 0 && dc->windowExt.cy != 0 &&
        (dc->viewportExt.cx != dc->windowExt.cx || dc->viewportExt.cy != dc->windowExt.cy)) {
        map.scaled = true;
        map.sx = static_cast<double>(dc->viewportExt.cx) / dc->windowExt.cx;
        map.sy = static_cast<double>(dc->viewportExt.cy) / dc->windowExt.cy;
    }
    // Places the window origin on the viewport origin. With window origin 10, window extent 100,
    // viewport origin 5 and viewport extent 200, sx is 2 and dx is 5 - 20 = -15, so logical 10
    // gives 20 - 15 = 5.
    map.dx = dc->viewportOrg.x - map.sx * dc->windowOrg.x;
    map.dy = dc->viewportOrg.y - map.sy * dc->windowOrg.y;
    return map;
}

RECT DeviceRect(const HDC__* dc, long long left, long long top, long long right, long long bottom)
{
    const CMapping map = MappingOf(dc);
    long long l = map.DeviceX(left), r = map.DeviceX(right), t = map.DeviceY(top), b = map.DeviceY(bottom);
    // Extents of opposite sign mirror an axis, which brings the edges out in reverse order.
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return RECT{Clamp(l), Clamp(t), Clamp(r), Clamp(b)};
}

bool DrawableArea(const HDC__* dc, RECT& area)
{
    if (!dc)
        return false;
    if (dc->type == HDC__::Type::Printer) {
        if (!PrinterPainter(dc))
            return false;
        area = RECT{0, 0, dc->deviceWidth, dc->deviceHeight};
    } else if (dc->type == HDC__::Type::Painter) {
        // A paint event's DC may only touch the part of the device being updated.
        area = RECT{std::max<LONG>(0, dc->update.left), std::max<LONG>(0, dc->update.top),
                    std::min<LONG>(dc->deviceWidth, dc->update.right),
                    std::min<LONG>(dc->deviceHeight, dc->update.bottom)};
    } else if (dc->bitmap) {
        area = RECT{0, 0, dc->bitmap->Width(), dc->bitmap->Height()};
    } else {
        return false;
    }
    if (dc->hasClip) {
        area.left = std::max(area.left, dc->clip.left);
        area.top = std::max(area.top, dc->clip.top);
        area.right = std::min(area.right, dc->clip.right);
        area.bottom = std::min(area.bottom, dc->clip.bottom);
    }
    // Right and bottom are exclusive: an update ending at 50 and a clip starting at 50 leave
    // nothing. The area may hold such an empty rectangle when the result is false, so use it only
    // on true.
    return area.left < area.right && area.top < area.bottom;
}

CPaintScope::CPaintScope(HDC__* dc) : m_pDC(dc)
{
    m_pPainter = Open(dc, m_own);
    if (!m_pPainter)
        return;
    const CMapping map = MappingOf(dc);
    // Translation comes first because dx and dy are device units; after scale they would be
    // multiplied by the factors too.
    m_pPainter->translate(map.dx, map.dy);
    if (map.scaled)
        m_pPainter->scale(map.sx, map.sy);
}

CPaintScope::~CPaintScope() { Close(m_pDC, m_pPainter, m_own); }

void DrawDevicePicture(HDC__* dc, const RECT& part, const QImage& picture, QPainter::CompositionMode mode)
{
    std::optional<QPainter> own;
    QPainter* painter = Open(dc, own);
    if (!painter)
        return;
    // Set after Open's save, so Close also takes the mode off a borrowed painter.
    painter->setCompositionMode(mode);
    painter->drawImage(QPoint(part.left, part.top), picture);
    Close(dc, painter, own);
}

// Each pixel becomes (old AND andMask) XOR xorMask. Masks 0x00FFFFFF and 0x00FFFFFF invert it; 0
// and 0x000000FF make it red whatever was there. A false result from masks leaves the pixel alone.
void PaintCombined(HDC__* dc, int x, int y, int width, int height,
                   const std::function<bool(int i, int j, COLORREF& andMask, COLORREF& xorMask)>& masks)
{
    CVisiblePart visible;
    if (!VisiblePart(dc, x, y, width, height, visible))
        return;
    const int w = visible.width, h = visible.height;
    const RECT& part = visible.device;
    // Pixels left as they are keep AND all ones and XOR zero.
    QImage ands(w, h, QImage::Format_RGB32);
    QImage xors(w, h, QImage::Format_RGB32);
    if (ands.isNull() || xors.isNull())
        return;
    ands.fill(qRgb(255, 255, 255));
    xors.fill(qRgb(0, 0, 0));
    bool anded = false, xored = false, replacedAll = true;
    for (int j = 0; j < h; ++j) {
        auto* andLine = reinterpret_cast<QRgb*>(ands.scanLine(j));
        auto* xorLine = reinterpret_cast<QRgb*>(xors.scanLine(j));
        for (int i = 0; i < w; ++i) {
            COLORREF andMask = 0x00FFFFFF, xorMask = 0;
            if (!masks(static_cast<int>(visible.Col(i)), static_cast<int>(visible.Row(j)), andMask, xorMask)) {
                replacedAll = false;
                continue;
            }
            andMask &= 0x00FFFFFF;
            xorMask &= 0x00FFFFFF;
            replacedAll = replacedAll && andMask == 0;
            anded = anded || andMask != 0x00FFFFFF;
            xored = xored || xorMask != 0;
            andLine[i] = ToQRgb(andMask);
            xorLine[i] = ToQRgb(xorMask);
        }
    }
    if (replacedAll) {
        // The old pixels do not count: one plain picture.
        DrawDevicePicture(dc, part, xors, QPainter::CompositionMode_Source);
        return;
    }
    // AND has to run before XOR, as the reverse order would mask out bits just toggled. A pass
    // that would change nothing is skipped.
    if (anded)
        DrawDevicePicture(dc, part, ands, QPainter::RasterOp_SourceAndDestination);
    if (xored)
        DrawDevicePicture(dc, part, xors, QPainter::RasterOp_SourceXorDestination);
}

void FillLogical(HDC__* dc, long long left, long long top, long long right, long long bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    if (MappingOf(dc).scaled) {
        // At least a pixel of the device each way, so that a rule a printer
        // pixel thin still shows on a preview.
        RECT device = DeviceRect(dc, left, top, right, bottom);
        // If both edges land on device column 10, right becomes 11.
        device.right = std::max(device.right, device.left + 1);
        device.bottom = std::max(device.bottom, device.top + 1);
        std::optional<QPainter> own;
        QPainter* painter = Open(dc, own);
        if (painter)
            painter->fillRect(ToQRect(device), QColor(ToQRgb(colour)));
        Close(dc, painter, own);
        return;
    }
    CPaintScope scope(dc);
    if (!scope.IsActive())
        return;
    const int l = Clamp(left), t = Clamp(top), r = Clamp(right), b = Clamp(bottom);
    scope.Painter().fillRect(QRect(l, t, r - l, b - t), QColor(ToQRgb(colour)));
}

// The callback draws in logical coordinates, as the scope has applied the mapping. True means that
// it was called, not that it changed a pixel.
bool PaintOnDC(HDC dc, const std::function<void(QPainter&)>& paint)
{
    HDC__* found = FindDC(dc);
    if (!found || found->recording || !paint)
        return false;
    CPaintScope scope(found);
    if (!scope.IsActive())
        return false;
    scope.Painter().save();
    paint(scope.Painter());
    scope.Painter().restore();
    return true;
}

}  // namespace gdi
