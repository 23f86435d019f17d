// The colours of items and captions: an OURCOLOR number (plaintools'
// standard colours, 16 for the default colour) and the colour values it
// stands for. Constants only; any thread.
#pragma once

#include "plaintools/ColorUtils.h"
#include "platform/wintypes/wintypes.h"

// The standard colour of an index 0 to 15; black for any other.
COLORREF GetPaletteColor(int index);

// The index of the nearest standard colour: the smallest sum of the
// absolute differences of red, green and blue, the lower index on a tie.
OURCOLOR GetNearestPaletteIndex(COLORREF color);
