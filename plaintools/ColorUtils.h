// Colours as COLORREF (red in the low byte, then green, then blue): the HLS
// model on the scale 0 to 240, a contrast test for text on a background,
// and the complementary colour. Plain functions; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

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
