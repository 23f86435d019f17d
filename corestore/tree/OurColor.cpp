#include "corestore/tree/OurColor.h"

#include <cstdlib>

namespace {

constexpr COLORREF kPalette[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

}  // namespace

COLORREF GetPaletteColor(int index)
{
    return (index >= 0 && index < 16) ? kPalette[index] : 0;
}

OURCOLOR GetNearestPaletteIndex(COLORREF color)
{
    int best = 1000;
    int bestIndex = OC_DEFAULT;
    for (int i = 0; i < 16; ++i) {
        COLORREF p = kPalette[i];
        int sum = std::abs(GetRValue(color) - GetRValue(p)) + std::abs(GetGValue(color) - GetGValue(p)) +
                  std::abs(GetBValue(color) - GetBValue(p));
        if (sum < best) {
            best = sum;
            bestIndex = i;
        }
    }
    return static_cast<OURCOLOR>(bestIndex);
}
