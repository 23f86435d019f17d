// OURCOLOR: the palette index of item and caption colours, 0 to 15 for the
// sixteen standard colours and 16 for the default colour; and the palette
// itself, as COLORREF values (red in the low byte, so index 1 is dark red
// and index 12 is blue). Constants only; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstdint>

enum OURCOLOR : std::int32_t {
    OC_BLACK = 0,
    OC_LAST_PALETTE = 15,
    OC_DEFAULT = 16,
};

// The palette entry of an index 0 to 15.
COLORREF GetPaletteColor(int index);

// The index of the nearest palette entry: the smallest sum of the absolute
// differences of red, green and blue, the lower index on a tie.
OURCOLOR GetNearestPaletteIndex(COLORREF color);
