// Where a scroll message (WM_VSCROLL, WM_HSCROLL) moves a view that
// scrolls by rows: a line, a page, the thumb, the top or the bottom.
#pragma once

#include "platform/ui/controls.h"

namespace ui {

// The position the code asks for, from the one now; `bottom` is the
// position SB_BOTTOM goes to. False for a code that moves nothing (the end
// of a scroll). The caller keeps the answer within its range.
inline bool ScrollStep(UINT code, UINT thumb, int page, int bottom, int& position)
{
    switch (code) {
    case SB_LINEUP: --position; return true;
    case SB_LINEDOWN: ++position; return true;
    case SB_PAGEUP: position -= page; return true;
    case SB_PAGEDOWN: position += page; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = static_cast<int>(thumb); return true;
    case SB_TOP: position = 0; return true;
    case SB_BOTTOM: position = bottom; return true;
    default: return false;
    }
}

// The vertical bar of a view that scrolls by rows: shown while the rows do
// not all fit in a page, then over the rows with the page and the top row.
inline void UpdateRowScrollBar(CWnd& view, int rows, int page, int top)
{
    if (!view.GetSafeHwnd())
        return;
    const bool needed = rows > page;
    if (needed != ((view.GetStyle() & WS_VSCROLL) != 0))
        view.ModifyStyle(needed ? 0 : WS_VSCROLL, needed ? WS_VSCROLL : 0);
    if (!needed)
        return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = rows - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = top;
    view.SetScrollInfo(SB_VERT, &info, TRUE);
}

// The rows a turn of the wheel scrolls: three a notch, down for a turn
// towards the user.
inline int WheelRows(short delta)
{
    return -delta / 40;
}

}  // namespace ui
