/*
 * Looks up the numbered standard colours and does integer arithmetic on red, green and blue:
 * nearest match, HLS conversion, contrast and inversion. RGBtoHLS and LightnessFromHLS share one
 * lightness formula, so the two agree for every colour.
 */
#include "plaintools/ColorUtils.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kScale = 240;
constexpr int kComponentMax = 255;
constexpr int kUndefinedHue = kScale * 2 / 3;

int Lightness(int max, int min)
{
    // Adding half the divisor, 255 of 510, rounds to nearest: white gives 240, pure red (255 + 0)
    // gives 120.
    return ((max + min) * kScale + kComponentMax) / (2 * kComponentMax);
}

struct CStandardColor {
    COLORREF color;
    const char* name;
};

// The position in the table is the colour's number, so reordering entries would change the colour
// behind every number in use.
constexpr CStandardColor kStandard[kStandardColorCount] = {
    {RGB(0, 0, 0), "Black"},       {RGB(128, 0, 0), "Maroon"},    {RGB(0, 128, 0), "Green"},
    {RGB(128, 128, 0), "Olive"},   {RGB(0, 0, 128), "Navy"},      {RGB(128, 0, 128), "Purple"},
    {RGB(0, 128, 128), "Teal"},    {RGB(128, 128, 128), "Gray"},  {RGB(192, 192, 192), "Silver"},
    {RGB(255, 0, 0), "Red"},       {RGB(0, 255, 0), "Lime"},      {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 0, 255), "Blue"},      {RGB(255, 0, 255), "Fuchsia"}, {RGB(0, 255, 255), "Aqua"},
    {RGB(255, 255, 255), "White"},
};

}  // namespace

COLORREF GetStandardColor(int index)
{
    if (index < 0 || index >= kStandardColorCount) {
        _brassert_("Invalid color", __FILE__, __LINE__);
        return 0;
    }
    return kStandard[index].color;
}

const char* GetStandardColorName(int index)
{
    return index >= 0 && index < kStandardColorCount ? kStandard[index].name : "";
}

int FindNearestStandardColor(COLORREF color)
{
    // Larger than any distance (3 x 255): some entry is always nearer.
    int best = 1000;
    int nearest = 0;
    for (int i = 0; i < kStandardColorCount; ++i) {
        const COLORREF entry = kStandard[i].color;
        const int distance = std::abs(GetRValue(entry) - GetRValue(color)) +
                             std::abs(GetGValue(entry) - GetGValue(color)) + std::abs(GetBValue(entry) - GetBValue(color));
        // The strict comparison keeps the earlier entry on a tie: RGB(64, 0, 0) is 64 away from
        // both Black and Maroon and gives 0.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void RGBtoHLS(COLORREF rgb, BYTE& hue, BYTE& lightness, BYTE& saturation)
{
    const int red = GetRValue(rgb);
    const int green = GetGValue(rgb);
    const int blue = GetBValue(rgb);
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    const int light = Lightness(max, min);
    lightness = static_cast<BYTE>(light);
    // Greys must leave here, since the hue below divides by the range, and for black the sum is
    // zero as well.
    if (max == min) {
        saturation = 0;
        hue = kUndefinedHue;
        return;
    }
    const int range = max - min;
    const int sum = max + min;
    // Saturation is the range relative to the largest range possible at this lightness, which
    // shrinks towards black and towards white. Since max and min differ here, neither divisor can
    // be zero.
    if (light <= kScale / 2)
        saturation = static_cast<BYTE>((range * kScale + sum / 2) / sum);
    else
        saturation = static_cast<BYTE>((range * kScale + (2 * kComponentMax - sum) / 2) / (2 * kComponentMax - sum));
    // How far a component lies below the largest, from 0 to 40, a sixth of the hue circle.
    auto delta = [&](int c) { return ((max - c) * (kScale / 6) + range / 2) / range; };
    int h;
    if (red == max)
        h = delta(blue) - delta(green);
    else if (green == max)
        h = kScale / 3 + delta(red) - delta(blue);
    else
        h = 2 * kScale / 3 + delta(green) - delta(red);
    // Only the red case can go below zero. Fuchsia (255, 0, 255) takes it, because red is tested
    // first: 0 - 40 = -40, which wraps to 200.
    if (h < 0)
        h += kScale;
    hue = static_cast<BYTE>(h);
}

BYTE LightnessFromHLS(COLORREF rgb)
{
    const int red = GetRValue(rgb);
    const int green = GetGValue(rgb);
    const int blue = GetBValue(rgb);
    return static_cast<BYTE>(Lightness(std::max({red, green, blue}), std::min({red, green, blue})));
}

bool ColorContrastIsOK(COLORREF a, COLORREF b)
{
    // Signed differences may cancel out. Against black, pure red reaches 510 and passes, while
    // pure blue reaches 255 and does not.
    int difference = 3 * (GetGValue(a) - GetGValue(b)) + 2 * (GetRValue(a) - GetRValue(b)) +
                     (GetBValue(a) - GetBValue(b));
    return difference > 300 || difference < -300;
}

COLORREF InvertColor(COLORREF c)
{
    return RGB(static_cast<BYTE>(255 - GetRValue(c)), static_cast<BYTE>(255 - GetGValue(c)),
               static_cast<BYTE>(255 - GetBValue(c)));
}
