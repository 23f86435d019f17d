#include "plaintools/RectUtils.h"

namespace {

constexpr long long kOverlap = 10;

void Offset(RECT& r, long long dx, long long dy)
{
    r.left = static_cast<LONG>(r.left + dx);
    r.right = static_cast<LONG>(r.right + dx);
    r.top = static_cast<LONG>(r.top + dy);
    r.bottom = static_cast<LONG>(r.bottom + dy);
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

bool InsureRectPartlyVisible(RECT* area, RECT* rect)
{
    if (!area || !rect)
        return false;
    long long dy = 0;
    if (rect->bottom <= area->top)
        dy = area->top + kOverlap - rect->bottom;
    else if (rect->top >= area->bottom)
        dy = area->bottom - kOverlap - rect->top;
    long long dx = 0;
    if (rect->right <= area->left)
        dx = area->left + kOverlap - rect->right;
    else if (rect->left >= area->right)
        dx = area->right - kOverlap - rect->left;
    Offset(*rect, dx, dy);
    return dx != 0 || dy != 0;
}

void RectForceIn(RECT* rect, RECT* target)
{
    if (!rect || !target)
        return;
    Offset(*rect, static_cast<long long>(target->left) - rect->left, static_cast<long long>(target->top) - rect->top);
}

int RectsFullyOverlap(RECT* a, RECT* b)
{
    if (!a || !b)
        return 0;
    return Inside(*a, *b) || Inside(*b, *a) ? 1 : 0;
}

long RectArea(const RECT& r)
{
    return static_cast<long>((static_cast<long long>(r.bottom) - r.top) * (static_cast<long long>(r.right) - r.left));
}

void MoveRectToZeroZero(RECT* r)
{
    if (r)
        Offset(*r, -static_cast<long long>(r->left), -static_cast<long long>(r->top));
}

void ZoomRect(RECT& r, int n)
{
    r.left -= n;
    r.top -= n;
    r.right += n;
    r.bottom += n;
}
