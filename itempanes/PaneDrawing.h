// Drawing shared by the item windows. User-interface thread only.
#pragma once

#include "platform/gdi/gdi.h"

namespace itempanes {

// Fills the rectangle (nothing for an empty one) in the colour; the DC's
// brush is its own again afterwards.
void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour);

}  // namespace itempanes
