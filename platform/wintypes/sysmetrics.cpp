#include "platform/wintypes/sysmetrics.h"

namespace {
WORD g_nBaseWidth = 8;
WORD g_nBaseHeight = 16;
}  // namespace

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    default: return 0;
    }
}

int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

LONG GetDialogBaseUnits()
{
    return static_cast<LONG>(MAKELONG(g_nBaseWidth, g_nBaseHeight));
}

void SetDialogBaseUnits(WORD width, WORD height)
{
    g_nBaseWidth = width;
    g_nBaseHeight = height;
}
