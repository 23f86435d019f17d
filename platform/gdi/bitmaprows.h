// A bitmap's pixels as rows of 32-bit values, top row first, each pixel the
// bytes blue, green, red and 0 (the 32-bit device-independent form), read
// from a bitmap or made into a new one: what the image list, the image
// button, the embossed pictures and the search map compose their pictures
// in. One thread at a time per bitmap.
#pragma once

#include "platform/gdi/gdi.h"

#include <vector>

namespace gdi {

// A top-down header of that size and depth (32 or 24 bits, BI_RGB).
BITMAPINFO TopDownInfo(int width, int height, WORD bitCount = 32);
// The bitmap's size and pixels; false for one that is none or is selected
// into a DC.
bool ReadBitmapRows(HBITMAP bitmap, int& width, int& height, std::vector<DWORD>& rows);
// A new bitmap of the pixels (width x height of them), which the caller
// deletes; null for a size below 1 or too few pixels.
HBITMAP CreateBitmapOfRows(int width, int height, const std::vector<DWORD>& rows);
// Between a pixel of the rows and a colour.
inline DWORD RowPixelOf(COLORREF color)
{
    return static_cast<DWORD>(GetBValue(color)) | (static_cast<DWORD>(GetGValue(color)) << 8) |
           (static_cast<DWORD>(GetRValue(color)) << 16);
}
inline COLORREF ColorOfRowPixel(DWORD pixel)
{
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

}  // namespace gdi
