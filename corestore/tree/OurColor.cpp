#include "corestore/tree/OurColor.h"

COLORREF GetPaletteColor(int index)
{
    // A stored number outside the table is a default colour, not a fault.
    return index >= 0 && index < kStandardColorCount ? GetStandardColor(index) : 0;
}

OURCOLOR GetNearestPaletteIndex(COLORREF color)
{
    return static_cast<OURCOLOR>(FindNearestStandardColor(color));
}
