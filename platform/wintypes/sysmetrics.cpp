/*
 * Keeps the desktop's colours, dialog base units and metrics in file-local variables that the
 * getters read and the setters overwrite in place. Colours are indexed directly after a range
 * check. Metrics are looked up by a linear search of a fixed table, so an index missing from it
 * can be neither read nor set.
 */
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
    {SM_CXICON, 32},   {SM_CYICON, 32},   {SM_CXVSCROLL, 17}, {SM_CXHTHUMB, 17},
    {SM_CXSMICON, 16}, {SM_CYSMICON, 16}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2},
};

// The classic scheme of the desktop, by index; 25 has no name.
constexpr int kSysColorCount = 31;
COLORREF g_sysColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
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
    return index >= 0 && index < kSysColorCount ? g_sysColors[index] : 0;
}

bool SetSysColors(int count, const int* indices, const COLORREF* colors)
{
    // A count of 0 succeeds even with null arrays, since nothing is read from them.
    if (count < 0 || (count > 0 && (!indices || !colors)))
        return false;
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < kSysColorCount)
            g_sysColors[indices[i]] = colors[i] & 0x00FFFFFF;
    // The mask above keeps the three colour bytes and clears the top one, so a stored 0xFF0000C8
    // reads back as 0x000000C8.
    return true;
}

LONG GetDialogBaseUnits()
{
    // The starting units 8 and 16 give 0x00100008.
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
    // A metric set to 0 reads the same as an unknown index; SetSystemMetrics tells the two apart
    // by its result.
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
