// A canvas for tests that draw: a memory DC over a white bitmap of its own,
// read back pixel by pixel. Main thread only.
#pragma once

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gditest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC over a white bitmap of its own.
class CCanvas {
public:
    CCanvas(int width, int height) : m_nWidth(width), m_nHeight(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        m_old = SelectObject(m_dc, m_bitmap);
        Clear(kWhite);
    }
    ~CCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    HDC dc() const { return m_dc; }
    void Clear(COLORREF colour)
    {
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                SetPixel(m_dc, x, y, colour);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // "left,top,right,bottom" of every pixel of the colour within the
    // rectangle (the whole canvas by default), or "none".
    std::string Bounds(COLORREF colour, RECT within = {0, 0, 1 << 20, 1 << 20}) const
    {
        return Text(BoundsWhere([colour](COLORREF c) { return c == colour; }, within));
    }
    // The bounds of the pixels that are not the background (text ink with
    // its antialiased edge); empty (right <= left) when there are none.
    RECT InkBounds(COLORREF background, RECT within = {0, 0, 1 << 20, 1 << 20}) const
    {
        return BoundsWhere([background](COLORREF c) { return c != background; }, within);
    }
    template <class Predicate>
    RECT BoundsWhere(Predicate predicate, RECT within = {0, 0, 1 << 20, 1 << 20}) const
    {
        RECT r{m_nWidth, m_nHeight, 0, 0};
        for (int y = std::max<int>(within.top, 0); y < std::min<int>(within.bottom, m_nHeight); ++y)
            for (int x = std::max<int>(within.left, 0); x < std::min<int>(within.right, m_nWidth); ++x)
                if (predicate(GetPixel(m_dc, x, y))) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    static std::string Text(const RECT& r)
    {
        if (r.right <= r.left)
            return "none";
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                pixels.push_back(GetPixel(m_dc, x, y));
        return pixels;
    }

private:
    int m_nWidth;
    int m_nHeight;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

}  // namespace gditest
