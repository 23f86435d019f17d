// The colours of the item windows: the standard colour nearest to a colour
// the user picked (the number an item's background colour is stored by,
// plaintools' standard colours) and a text colour that reads on a
// background. Plain functions; any thread.
#pragma once

#include "plaintools/ColorUtils.h"
#include "platform/wintypes/wintypes.h"

// The number (0 to 15) of the standard colour with the smallest sum of the
// absolute differences of red, green and blue (each 0 to 255); of equal
// distances the lowest number.
int FindNearestStandardColor(int red, int green, int blue);

// White (0xFFFFFF) on a colour whose green is below 192, else black; red
// and blue play no part.
COLORREF GetContrastTextColor(COLORREF color);
