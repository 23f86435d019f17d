// The Selector's icon strip, drawn by the program itself: 144 cells of
// 16 x 16 side by side, icon number n in cell n - 1, the pixel at (0, 0) the
// colour key of what is transparent. It is offered as the bitmap resource
// the window loads (CSelectorWnd::kIconStripResource). A screen of more
// device pixels than logical ones gets the same icons drawn at its ratio.
// User-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <vector>

class QImage;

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
// The strip at a device pixel ratio above 1: cells of round(16 x ratio)
// device pixels side by side, transparent where no icon paints, the image's
// device pixel ratio the one asked for; every colour inverted when asked
// (light icons on a dark background, as the window's strip turns them).
// Made the first time a ratio is asked for and kept for the process.
const QImage& ScaledIconStrip(double ratio, bool bInverted);

}  // namespace selectoricons
