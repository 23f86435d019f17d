// Regions beyond rectangles: rounded rectangles, polygons, their unions,
// intersections and differences, moved, filled and framed, and any of them
// as a DC's clip. The planner's boxes are cut to rounded corners this way.
// Regions are kept in whole pixels (a polygon's and an arc's pixels are
// those whose centre lies inside). One thread at a time per region; the
// drawing engine (platform/gdiqt) keeps them.
#pragma once

#include "platform/gdi/afxgdi.h"

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int COMPLEXREGION = 3;
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// The rectangle (right and bottom exclusive) with corners cut by quarter
// ellipses of width x height.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
// The inside of the closed polygon by the fill mode; null for fewer than
// three points.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dest becomes src1 combined with src2 (src2 is not read for RGN_COPY);
// dest may be either. NULLREGION, SIMPLEREGION (a rectangle), COMPLEXREGION,
// or ERROR for a region that is not one.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
// The smallest rectangle that holds the region; its kind as above.
int GetRgnBox(HRGN region, RECT* rect);
BOOL PtInRegion(HRGN region, int x, int y);
// In the brush's colour (logical coordinates, as the DC maps them): the
// whole region, or its edge width pixels wide and height pixels high.
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
// The clip becomes the clip combined with the region (device coordinates);
// RGN_COPY with a null region removes the clip. Its kind as above.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// The DC's clip into the region: 1 when it has one, 0 when it has none
// (the region is left), -1 for a DC or region that is not one.
int GetClipRgn(HDC dc, HRGN region);

// MFC's region object, owning its handle.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom) { return Attach(::CreateRectRgn(left, top, right, bottom)); }
    BOOL CreateRectRgnIndirect(const RECT* rect) { return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
    {
        return Attach(::CreateRoundRectRgn(left, top, right, bottom, width, height));
    }
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode)
    {
        return Attach(::CreatePolygonRgn(points, count, fillMode));
    }
    int CombineRgn(const CRgn* src1, const CRgn* src2, int mode)
    {
        return ::CombineRgn(*this, src1 ? static_cast<HRGN>(*src1) : nullptr, src2 ? static_cast<HRGN>(*src2) : nullptr,
                            mode);
    }
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int GetRgnBox(RECT* rect) const { return ::GetRgnBox(*this, rect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};
