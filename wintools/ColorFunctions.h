// The colours of the item windows: the 16-colour standard table in which an
// item's background colour is stored, the entry nearest to a colour the
// user picked, and a text colour that reads on a background. Plain
// functions; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

// Black, the dark colours, grey, silver, the bright colours and white, by
// index 0 to 15.
extern const COLORREF kStandardColors[16];

// The index (0 to 15) of the table entry with the smallest sum of the
// absolute differences of red, green and blue (each 0 to 255); of equal
// distances the lowest index.
int FindNearestStandardColor(int red, int green, int blue);

// White (0xFFFFFF) on a colour whose green is below 192, else black; red
// and blue play no part.
COLORREF GetContrastTextColor(COLORREF color);
