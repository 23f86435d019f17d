/*
 * Gives three OLE interface ids their values and converts sizes between screen pixels and
 * HIMETRIC, 2540 units to the inch, at the resolution read from the screen's DC on each call.
 */
#include "platform/ui/olecontrol.h"

const IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr int kHiMetricPerInch = 2540;

void ScreenDpi(int& x, int& y)
{
    HDC screen = GetDC(nullptr);
    x = GetDeviceCaps(screen, LOGPIXELSX);
    y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (x <= 0)
        x = 96;
    if (y <= 0)
        y = 96;
}

}  // namespace

SIZEL PixelToHiMetric(const SIZE& pixels)
{
    int x = 96, y = 96;
    ScreenDpi(x, y);
    // MulDiv rounds to the nearest: at 96 dpi, 10 pixels give 265 units (264.58 before rounding),
    // and 265 units give 10 pixels back.
    return SIZEL{MulDiv(kHiMetricPerInch, pixels.cx, x), MulDiv(kHiMetricPerInch, pixels.cy, y)};
}

SIZE HiMetricToPixel(const SIZEL& himetric)
{
    int x = 96, y = 96;
    ScreenDpi(x, y);
    return SIZE{MulDiv(x, himetric.cx, kHiMetricPerInch), MulDiv(y, himetric.cy, kHiMetricPerInch)};
}
