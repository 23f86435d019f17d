/*
 * Carries pixels between bitmaps and plain vectors by way of GDI calls alone, never reaching into
 * a bitmap's storage. Reading and writing describe the vector with the same header from
 * TopDownInfo, so row 0 is the top row in both directions. The two functions that need a DC obtain
 * one themselves, and the caller's vector has to hold one DWORD per pixel with no padding between
 * rows.
 */
#include "platform/gdi/bitmaprows.h"

#include <cstdlib>

namespace gdi {

BITMAPINFO TopDownInfo(int width, int height, WORD bitCount)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The minus sign says that the top row comes first: 3 rows are described as -3.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool ReadBitmapRows(HBITMAP bitmap, int& width, int& height, std::vector<DWORD>& rows)
{
    if (!bitmap)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC screen = ::GetDC(nullptr);
    // Without a buffer this only fills in the header, giving the size needed to allocate the rows.
    bool ok = GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) > 0;
    width = info.bmiHeader.biWidth;
    height = std::abs(info.bmiHeader.biHeight);
    if (ok && width > 0 && height > 0) {
        info = TopDownInfo(width, height);
        rows.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS) == height;
    } else {
        ok = false;
    }
    ::ReleaseDC(nullptr, screen);
    return ok;
}

HBITMAP CreateBitmapOfRows(int width, int height, const std::vector<DWORD>& rows)
{
    if (width < 1 || height < 1 || rows.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        const BITMAPINFO info = TopDownInfo(width, height);
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
        // Put back before DeleteDC, so that the returned bitmap is selected nowhere.
        SelectObject(dc, old);
    }
    if (dc)
        DeleteDC(dc);
    return bitmap;
}

}  // namespace gdi
