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

}  // namespace ui
