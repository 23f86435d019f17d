#include "itempanes/PaneDrawing.h"

namespace itempanes {

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (!dc || right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

}  // namespace itempanes
