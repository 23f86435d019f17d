// A picture DC to paint item windows into, at the screen's resolution or a
// printer's, and what was painted where.
#pragma once

#include "itempanes/ElementWnd.h"
#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"

#include <algorithm>

namespace itempanes_test {

// A picture DC of the resolution (the screen's is 96).
struct CanvasDC {
    CanvasDC(int dpi, int width, int height)
    {
        if (dpi == 96) {
            dc = CreateCompatibleDC(nullptr);
            bitmap = CreateCompatibleBitmap(dc, width, height);
            old = SelectObject(dc, bitmap);
        } else {
            dc = CreateDeviceDC(dpi, dpi, width, height);
        }
    }
    ~CanvasDC()
    {
        if (bitmap) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
    }
    // The smallest rectangle holding every pixel of the colour; empty when
    // there is none.
    RECT BoundsOf(COLORREF colour, const RECT& area) const
    {
        RECT r{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (GetPixel(dc, x, y) == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right > r.left ? r : RECT{};
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// Paints the window's client into the DC as its paint message does; with
// frame, the caption bar first.
inline void PaintInto(CElementWnd& wnd, HDC dc, bool frame = false)
{
    CDC cdc;
    cdc.Attach(dc);
    if (frame)
        wnd.PaintFrame(&cdc);
    wnd.PaintClient(&cdc);
    cdc.Detach();
}

}  // namespace itempanes_test
