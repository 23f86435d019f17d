/*
 * Forwards both calls to the colour helpers, first packing separate channels into a COLORREF.
 */
#include "wintools/ColorFunctions.h"

#include "wintools/DrawHelpers.h"

int FindNearestStandardColor(int red, int green, int blue)
{
    return FindNearestStandardColor(RGB(red, green, blue));
}

COLORREF GetContrastTextColor(COLORREF color) { return GetContrastColor(color); }
