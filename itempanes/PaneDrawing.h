// Drawing shared by the item windows. User-interface thread only.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>

namespace itempanes {

// Fills the rectangle (nothing for an empty one) in the colour; the DC's
// brush is its own again afterwards.
void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour);

// A small caption bar: a gradient from the caption colour to its gradient
// colour (the active ones when active), the text on one line from the left
// in the caption text colour, kept left of textRight. A vertical bar (a
// strip at the right edge) runs its gradient downwards and shows no text.
void DrawCaptionBar(HDC dc, const RECT& bar, const std::string& text, int textRight, bool active, bool vertical);
// The caption's maximise button: a raised face (sunken while pushed) with
// a window glyph.
void DrawCaptionButton(HDC dc, const RECT& button, bool pushed);

}  // namespace itempanes
