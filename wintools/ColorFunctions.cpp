#include "wintools/ColorFunctions.h"

#include "wintools/DrawHelpers.h"

#include <cstdlib>

const COLORREF kStandardColors[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),   RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

int FindNearestStandardColor(int red, int green, int blue)
{
    // Larger than any distance (3 x 255): some entry is always nearer.
    int best = 1000;
    int index = 0;
    for (int i = 0; i < 16; ++i) {
        const COLORREF entry = kStandardColors[i];
        const int distance = std::abs(GetRValue(entry) - red) + std::abs(GetGValue(entry) - green) +
                             std::abs(GetBValue(entry) - blue);
        if (distance < best) {
            best = distance;
            index = i;
        }
    }
    return index;
}

COLORREF GetContrastTextColor(COLORREF color) { return GetContrastColor(color); }
