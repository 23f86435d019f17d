// The window layer's rectangles, edges, button frames and embossed
// bitmaps, drawn with gdi's own brushes and blits.
#include "platform/gdi/bitmaprows.h"
#include "platform/gdi/gdi.h"

#include <vector>

namespace {

// A solid brush selected into the DC for the scope's life.
class CSolidBrush {
public:
    // If the brush cannot be made or selected, m_hOld stays null and the destructor has no
    // selection to undo.
    CSolidBrush(HDC dc, COLORREF color) : m_hDC(dc), m_hBrush(CreateSolidBrush(color))
    {
        m_hOld = m_hBrush ? SelectObject(dc, m_hBrush) : nullptr;
    }
    // The old brush goes back first, because a brush that is still selected is refused by
    // DeleteObject.
    ~CSolidBrush()
    {
        if (m_hOld)
            SelectObject(m_hDC, m_hOld);
        if (m_hBrush)
            DeleteObject(m_hBrush);
    }
    // A copy would restore the selection and delete the brush a second time.
    CSolidBrush(const CSolidBrush&) = delete;
    CSolidBrush& operator=(const CSolidBrush&) = delete;
    bool IsSelected() const { return m_hOld != nullptr; }

private:
    HDC m_hDC;
    HBRUSH m_hBrush;
    HGDIOBJ m_hOld = nullptr;
};

// Right and bottom are exclusive. The early return matters to DrawEdge, whose middle can turn
// inside out: a rectangle 3 wide is -1 wide after two rings.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    if (right <= left || bottom <= top)
        return;
    CSolidBrush brush(dc, color);
    PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
}

// One border ring just inside the rectangle on the sides asked.
void Ring(HDC dc, const RECT& r, UINT sides, COLORREF topLeft, COLORREF bottomRight)
{
    // Bottom and right are painted last, so with different colours they own the top right and
    // bottom left corner pixels.
    if (sides & BF_TOP)
        Fill(dc, r.left, r.top, r.right, r.top + 1, topLeft);
    if (sides & BF_LEFT)
        Fill(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
    if (sides & BF_BOTTOM)
        Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (sides & BF_RIGHT)
        Fill(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

// Moves just the sides that were asked for. With BF_TOP alone the next ring starts one row lower
// but keeps its full width.
void Shrink(RECT& r, UINT sides)
{
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

}  // namespace

BOOL FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush)
        return FALSE;
    // PatBlt paints with the selected brush, so the caller's brush is selected for the call and
    // the previous one put back. The caller still owns the brush.
    HGDIOBJ old = SelectObject(dc, brush);
    if (!old)
        return FALSE;
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATCOPY);
    SelectObject(dc, old);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush || rect->right <= rect->left || rect->bottom <= rect->top)
        return 0;
    HGDIOBJ old = SelectObject(dc, brush);
    if (!old)
        return 0;
    const RECT& r = *rect;
    // The four strips overlap at the corners, which does not show because one brush paints them
    // with PATCOPY.
    PatBlt(dc, r.left, r.top, r.right - r.left, 1, PATCOPY);
    PatBlt(dc, r.left, r.bottom - 1, r.right - r.left, 1, PATCOPY);
    PatBlt(dc, r.left, r.top, 1, r.bottom - r.top, PATCOPY);
    PatBlt(dc, r.right - 1, r.top, 1, r.bottom - r.top, PATCOPY);
    SelectObject(dc, old);
    return 1;
}

void FillSolidRect(HDC dc, const RECT& rect, COLORREF color)
{
    Fill(dc, rect.left, rect.top, rect.right, rect.bottom, color);
}

void Draw3dRect(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    Ring(dc, rect, BF_RECT, topLeft, bottomRight);
}

// Works from the outside in: outer ring, shrink, inner ring, shrink, then the middle. With both
// edges on all sides, 0,0,20,10 leaves 2,2,18,8 for the middle. If raised and sunken bits are both
// set for a ring, raised wins.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect || GetDeviceCaps(dc, TECHNOLOGY) == 0)
        return FALSE;
    // The work is done on a copy; the caller's rectangle changes only when BF_ADJUST asks for what
    // is left inside.
    RECT r = *rect;
    const UINT sides = flags & BF_RECT;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (edge & BDR_RAISEDOUTER)
            Ring(dc, r, sides, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else
            Ring(dc, r, sides, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
        Shrink(r, sides);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (edge & BDR_RAISEDINNER)
            Ring(dc, r, sides, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
        else
            Ring(dc, r, sides, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        Shrink(r, sides);
    }
    if (flags & BF_MIDDLE)
        Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_3DFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Handles push buttons and refuses other types and states. DFCS_PUSHED just swaps the raised edge
// for a sunken one; the face is filled either way.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state)
{
    if (type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH) || !rect)
        return FALSE;
    RECT r = *rect;
    return DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

BOOL DrawState(HDC dc, HBRUSH, void*, LPARAM bitmap, WPARAM, int x, int y, int, int, UINT flags)
{
    auto* handle = reinterpret_cast<HBITMAP>(bitmap);
    // The low four bits of the flags hold the image type; the DSS_ state bits lie above them.
    if ((flags & 0x000F) != DST_BITMAP || !handle)
        return FALSE;
    int width = 0, height = 0;
    std::vector<DWORD> rows;
    if (!gdi::ReadBitmapRows(handle, width, height, rows))
        return FALSE;
    const BITMAPINFO info = gdi::TopDownInfo(width, height);
    // An enabled bitmap goes out in one blit, its rows already ordered top-down as the header from
    // TopDownInfo describes.
    if (!(flags & DSS_DISABLED))
        return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                                 static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS) != 0;
    const COLORREF highlight = GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    // The highlight goes first, one pixel right and down, and the shadow then covers it where they
    // overlap. A lone dark pixel at (4, 4) gives shadow at (4, 4) and highlight at (5, 5).
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        const COLORREF color = pass == 0 ? highlight : shadow;
        // Pure white counts as background and is skipped. The top byte is masked off first, so
        // 0xFFFFFFFF is skipped too, while 0x00FEFFFF is drawn.
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                if ((rows[static_cast<std::size_t>(j * width + i)] & 0x00FFFFFF) != 0x00FFFFFF)
                    SetPixelV(dc, x + i + offset, y + j + offset, color);
    }
    return TRUE;
}
