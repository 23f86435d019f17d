// The Selector's icon strip, drawn by the program itself: 144 cells of
// 16 x 16 side by side, icon number n in cell n - 1, the pixel at (0, 0) the
// colour key of what is transparent. It is offered as the bitmap resource
// the window loads (CSelectorWnd::kIconStripResource).
#pragma once

#include "platform/wintypes/wintypes.h"

#include <vector>

namespace selectoricons {

constexpr int kCells = 144;
constexpr int kCellSize = 16;
// The bitmap resource the strip is registered as.
constexpr UINT kStripResource = 3000;
// The colour key: no icon paints it.
constexpr COLORREF kTransparent = 0x00008000;  // RGB(0, 128, 0)

// The strip's pixels, top row first (kCells * kCellSize wide).
std::vector<COLORREF> MakeIconStrip();
// Registers the strip as the bitmap resource once per process.
void RegisterIconStrip();

}  // namespace selectoricons
