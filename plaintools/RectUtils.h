// Rectangles (left, top, right, bottom; 32-bit signed) of windows and
// drawing areas. They take RECT, so MFC-style CRect values, which derive
// from it, pass as they are. Plain functions; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

// Brings a rectangle that lies wholly outside area back so that 10 pixels
// of it overlap the area: vertically first (wholly above: its bottom 10
// below area's top; wholly below: its top 10 above area's bottom), then
// horizontally the same way. Keeps its size; returns whether it moved.
bool InsureRectPartlyVisible(RECT* area, RECT* rect);

// Moves rect so that its top-left corner is target's, keeping its size.
void RectForceIn(RECT* rect, RECT* target);

// 1 when one of the two lies wholly inside the other (edges may touch),
// else 0.
int RectsFullyOverlap(RECT* a, RECT* b);

// (bottom - top) x (right - left).
long RectArea(const RECT& r);

// Moves r so that its top-left corner is (0, 0), keeping its size.
void MoveRectToZeroZero(RECT* r);

// Grows r by n on every side (a negative n shrinks it).
void ZoomRect(RECT& r, int n);
