// Colours as COLORREF (red in the low byte, then green, then blue): the
// sixteen standard colours that items, captions, settings and the shared
// controls number a colour by, the HLS model on the scale 0 to 240, a
// contrast test for text on a background, and the complementary colour.
// Plain functions and constants; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstdint>

// A colour by its number: 0 to 15 a standard colour, 16 the default colour
// (whatever the drawing control takes for it), 17 any colour (a choice of
// the colour palette only).
enum OURCOLOR : std::int32_t {
    OC_BLACK = 0,
    OC_LAST_PALETTE = 15,
    OC_DEFAULT = 16,
    OC_ANY = 17,
};

constexpr int kStandardColorCount = 16;

// Standard colour 0 to 15: black, maroon, green, olive, navy, purple,
// teal, gray, silver, red, lime, yellow, blue, fuchsia, aqua, white. Any
// other number asserts "Invalid color" and gives black.
COLORREF GetStandardColor(int index);
// Its English name ("Black" ... "White"); "" for any other number.
const char* GetStandardColorName(int index);
// The standard colour with the smallest sum of the absolute differences of
// red, green and blue; of equal distances the lowest number.
int FindNearestStandardColor(COLORREF color);

// The colour in the HLS model, every component from 0 to 240; a grey has
// saturation 0 and hue 160.
void RGBtoHLS(COLORREF rgb, BYTE& hue, BYTE& lightness, BYTE& saturation);

// The lightness of RGBtoHLS alone: 0 dark to 240 light.
BYTE LightnessFromHLS(COLORREF rgb);

// Whether text of one colour stands out on the other: the weighted
// difference 3 x green + 2 x red + blue is above 300 either way.
bool ColorContrastIsOK(COLORREF a, COLORREF b);

// Each of red, green and blue replaced by 255 minus it; the top byte 0.
COLORREF InvertColor(COLORREF c);
