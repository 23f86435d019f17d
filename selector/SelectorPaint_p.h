// Solid fills and frames of the Selector's painting, in a DC's brush.
#pragma once

#include "platform/gdi/gdi.h"

namespace selectorpaint {

inline void Fill(HDC dc, int l, int t, int r, int b, COLORREF color)
{
    if (r <= l || b <= t)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, l, t, r - l, b - t, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// A one-pixel frame inside the rectangle.
inline void Frame(HDC dc, int l, int t, int r, int b, COLORREF color)
{
    Fill(dc, l, t, r, t + 1, color);
    Fill(dc, l, b - 1, r, b, color);
    Fill(dc, l, t, l + 1, b, color);
    Fill(dc, r - 1, t, r, b, color);
}

}  // namespace selectorpaint
