#include "platform/wintypes/sysmetrics.h"

namespace {
WORD g_nBaseWidth = 8;
WORD g_nBaseHeight = 16;

struct SMetric {
    int index;
    int value;
};
SMetric g_metrics[] = {
    {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CYCAPTION, 22}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3},
    {SM_CXICON, 32},   {SM_CYICON, 32},
};

SMetric* FindMetric(int index)
{
    for (SMetric& metric : g_metrics) {
        if (metric.index == index)
            return &metric;
    }
    return nullptr;
}
}  // namespace

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    default: return 0;
    }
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

int GetSystemMetrics(int index)
{
    const SMetric* metric = FindMetric(index);
    return metric ? metric->value : 0;
}

bool SetSystemMetrics(int index, int value)
{
    SMetric* metric = FindMetric(index);
    if (!metric)
        return false;
    metric->value = value;
    return true;
}
