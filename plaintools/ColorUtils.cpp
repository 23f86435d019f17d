#include "plaintools/ColorUtils.h"

#include <algorithm>

namespace {

constexpr int kScale = 240;
constexpr int kComponentMax = 255;
constexpr int kUndefinedHue = kScale * 2 / 3;

int Lightness(int max, int min)
{
    return ((max + min) * kScale + kComponentMax) / (2 * kComponentMax);
}

}  // namespace

void RGBtoHLS(COLORREF rgb, BYTE& hue, BYTE& lightness, BYTE& saturation)
{
    const int red = GetRValue(rgb);
    const int green = GetGValue(rgb);
    const int blue = GetBValue(rgb);
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    const int light = Lightness(max, min);
    lightness = static_cast<BYTE>(light);
    if (max == min) {
        saturation = 0;
        hue = kUndefinedHue;
        return;
    }
    const int range = max - min;
    const int sum = max + min;
    if (light <= kScale / 2)
        saturation = static_cast<BYTE>((range * kScale + sum / 2) / sum);
    else
        saturation = static_cast<BYTE>((range * kScale + (2 * kComponentMax - sum) / 2) / (2 * kComponentMax - sum));
    auto delta = [&](int c) { return ((max - c) * (kScale / 6) + range / 2) / range; };
    int h;
    if (red == max)
        h = delta(blue) - delta(green);
    else if (green == max)
        h = kScale / 3 + delta(red) - delta(blue);
    else
        h = 2 * kScale / 3 + delta(green) - delta(red);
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
    int difference = 3 * (GetGValue(a) - GetGValue(b)) + 2 * (GetRValue(a) - GetRValue(b)) +
                     (GetBValue(a) - GetBValue(b));
    return difference > 300 || difference < -300;
}

COLORREF InvertColor(COLORREF c)
{
    return RGB(static_cast<BYTE>(255 - GetRValue(c)), static_cast<BYTE>(255 - GetGValue(c)),
               static_cast<BYTE>(255 - GetBValue(c)));
}
