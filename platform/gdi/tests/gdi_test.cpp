// Memory DCs: drawing bitmaps with StretchDIBits, SetDIBitsToDevice and
// DrawDib, reading them back, and the handles' rules.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A packed 24-bit bitmap whose pixel (x, row k in memory) is RGB(x, k, 0x80).
struct Packed {
    // DWORDs rather than bytes, so that the header at the front is aligned for BITMAPINFO. The
    // pixels follow its 40 bytes directly, as 24-bit bitmaps here carry no colour table. Pointers
    // from info() and bits() last as long as this block does.
    std::vector<DWORD> block;
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
    BYTE* bits() { return reinterpret_cast<BYTE*>(block.data()) + 40; }
};

// Rows are padded to a multiple of four bytes: width 3 gives 72 bits, rounded up to 96, so 12
// bytes. topDown changes the sign of biHeight and nothing else; the bytes in memory are the same,
// so a test can tell which memory row was drawn by its green value.
Packed Make24(int width, int height, bool topDown = false)
{
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    Packed p;
    p.block.assign((40 + stride * height) / 4 + 1, 0);
    BITMAPINFOHEADER& h = p.info()->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    for (int k = 0; k < height; ++k)
        for (int x = 0; x < width; ++x) {
            // Bytes lie in the order blue, green, red: the constant, the memory row, the column.
            BYTE* px = p.bits() + k * stride + 3 * x;
            px[0] = 0x80;
            px[1] = static_cast<BYTE>(k);
            px[2] = static_cast<BYTE>(x);
        }
    return p;
}

// An 8 x 8 bitmap selected into a memory DC. Several tests count on its pixels being 0 until
// something is drawn.
class MemoryDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 8, 8);
        old = SelectObject(dc, bitmap);
        ASSERT_NE(old, nullptr);
    }
    // The DC's first bitmap must go back before the deletion, because DeleteObject refuses a
    // bitmap that a DC still holds.
    void TearDown() override
    {
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

}  // namespace

TEST_F(MemoryDC, StretchDIBitsCountsSourceRowsFromTheBottomOfABottomUpBitmap)
{
    // Column 1 and row 1 are the source's start, so destination (0, 0) gets column 1 of row 2, and
    // (1, 1) gets column 2 of row 1.
    Packed p = Make24(4, 4);
    // Source rows 1 and 2 from the bottom, drawn upright: the higher row on top.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 1, 1, 2, 2, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 0x80));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(2, 1, 0x80));
    // The same bytes, marked top-down: memory row 1 now comes out above row 2.
    Packed t = Make24(4, 4, true);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 1, 1, 2, 2, t.bits(), t.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 1, 0x80));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(2, 2, 0x80));
}

TEST_F(MemoryDC, StretchingTakesThePixelUnderEachCentre)
{
    // Six pixels into three: the centres of the destination pixels, 0.5, 1.5 and 2.5, times two
    // fall on source pixels 1, 3 and 5. Averaging or taking the left neighbour would give other
    // values.
    Packed p = Make24(6, 1);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 6, 1, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(GetRValue(GetPixel(dc, 0, 0)), 1);
    EXPECT_EQ(GetRValue(GetPixel(dc, 1, 0)), 3);
    EXPECT_EQ(GetRValue(GetPixel(dc, 2, 0)), 5);
    // Two pixels into eight: centre x + 0.5 divided by four stays below 1 up to x = 3, so the
    // first four show pixel 0 and the rest pixel 1.
    ASSERT_EQ(StretchDIBits(dc, 0, 1, 8, 1, 0, 0, 2, 1, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetRValue(GetPixel(dc, x, 1)), x / 4);
}

TEST_F(MemoryDC, DrawingIsCutAtTheEdgesOfBothBitmaps)
{
    // The destination starts at column -1 and the source at column 1, so destination column 0
    // shows source column 2. Of the rows 6, 7 and 8 the last is below the bitmap, yet the result
    // is 3, the rows asked for and not those that were visible.
    Packed p = Make24(3, 3);
    ASSERT_EQ(StretchDIBits(dc, -1, 6, 3, 3, 1, 0, 3, 3, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 3);
    // Source column 3 does not exist: destination column 1 stays black.
    EXPECT_EQ(GetPixel(dc, 0, 6), RGB(2, 2, 0x80));
    EXPECT_EQ(GetPixel(dc, 1, 6), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 7), RGB(2, 1, 0x80));
    EXPECT_EQ(GetPixel(dc, 0, 8), CLR_INVALID);
}

// A raster operation other than SRCCOPY, palette colours, an empty destination and a compressed
// format each give 0. The pixel is read after all four, so it shows that none of them painted
// there.
TEST_F(MemoryDC, UnofferedCallsDrawNothing)
{
    Packed p = Make24(2, 2);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, p.bits(), p.info(), DIB_RGB_COLORS, 0x00EE0086), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, p.bits(), p.info(), DIB_PAL_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 2, 0, 0, 2, 2, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    p.info()->bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, p.bits(), p.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
}

// The header describes all six rows while the pointer is to the first row handed over, so the call
// must place the band by its start line, 2, and not read from the start of a full bitmap. It
// returns the two lines given, not the height of six.
TEST_F(MemoryDC, SetDIBitsToDeviceDrawsOnlyTheScanLinesGiven)
{
    Packed p = Make24(2, 6);
    // The bits hold scan lines 2 and 3 only.
    const std::size_t stride = 8;
    const BYTE* band = p.bits() + 2 * stride;
    Packed header = Make24(2, 6);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 6, 0, 0, 2, 2, band, header.info(), DIB_RGB_COLORS), 2);
    // Destination row y shows scan line 5 - y.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(GetPixel(dc, 1, y), y == 2 || y == 3 ? RGB(1, 5 - y, 0x80) : 0u) << y;
}

TEST_F(MemoryDC, GetDIBitsAnswersTheFormatAndGivesRowsOfEitherOrder)
{
    SetPixel(dc, 2, 0, RGB(10, 20, 30));
    // A zero biBitCount with no buffer asks for the bitmap's own format instead of its pixels.
    BITMAPINFO query{};
    query.bmiHeader.biSize = 40;
    // Not while a DC holds the bitmap.
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 8, nullptr, &query, DIB_RGB_COLORS), 0);
    SelectObject(dc, old);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 8, nullptr, &query, DIB_RGB_COLORS), 8);
    EXPECT_EQ(query.bmiHeader.biWidth, 8);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
    // 8 rows of 8 pixels at 4 bytes each.
    EXPECT_EQ(query.bmiHeader.biSizeImage, 256u);
    std::vector<BYTE> rows(8 * 8 * 3);
    BITMAPINFO want{};
    want.bmiHeader = BITMAPINFOHEADER{40, 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 8, rows.data(), &want, DIB_RGB_COLORS), 8);
    // Pixel (2, 0) is in the top row, which comes last in bottom-up order: seven rows of 24 bytes,
    // then two pixels of 3. Blue is the first byte, so 30 is there and red's 10 two bytes on.
    const BYTE* top = rows.data() + 7 * 24 + 6;
    EXPECT_EQ(top[0], 30);
    EXPECT_EQ(top[2], 10);
    // A negative height asks for the top row first, so the same pixel now starts at byte 6.
    want.bmiHeader.biHeight = -8;
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 8, rows.data(), &want, DIB_RGB_COLORS), 8);
    EXPECT_EQ(rows[6], 30);
    // Back to the state SetUp left, which TearDown expects to undo.
    old = SelectObject(dc, bitmap);
}

TEST(GdiHandles, BitmapsBelongToOneDCAtATime)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ oldA = SelectObject(a, bitmap);
    ASSERT_NE(oldA, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    // A DC's own first bitmap stays its own.
    EXPECT_EQ(SelectObject(b, oldA), nullptr);
    EXPECT_FALSE(DeleteObject(oldA));
    // Selecting the DC's own bitmap again hands back the other one and frees it, so the deletion
    // refused above now succeeds. A second deletion of the bitmap or the DC is refused.
    EXPECT_EQ(SelectObject(a, oldA), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 2, 2), nullptr);
}

TEST(GdiHandles, ScreenMetricsAreAnsweredAndChecked)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // A depth of 16 is refused, while 24 and 32 are accepted.
    EXPECT_FALSE(SetScreenMetrics(96, 96, 16));
    ASSERT_TRUE(SetScreenMetrics(120, 144, 24));
    // The source DC was taken before the change: the memory DC reports the new resolution, 144,
    // but the old depth, 32. A screen DC taken after the change reports 24.
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 144);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32) << "the memory DC took the depth of the DC it came from";
    HDC later = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(later, BITSPIXEL), 24);
    // The metrics are shared by the whole process; tests that run later expect 96 and 32 again.
    SetScreenMetrics(96, 96, 32);
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, later), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(MemoryDC, DrawDibTakesTheSourceFromTheTopAndOnlyPlainBitmaps)
{
    Packed p = Make24(4, 4);
    HDRAWDIB dd = DrawDibOpen();
    // Here source row 0 is the top one, unlike the bottom-up count of StretchDIBits.
    ASSERT_TRUE(DrawDibDraw(dd, dc, 0, 0, 2, 1, &p.info()->bmiHeader, p.bits(), 1, 0, 2, 1, 0));
    // The top row of a bottom-up bitmap is memory row 3.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 3, 0x80));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(2, 3, 0x80));
    p.info()->bmiHeader.biCompression = BI_BITFIELDS;
    EXPECT_FALSE(DrawDibDraw(dd, dc, 0, 0, 2, 1, &p.info()->bmiHeader, p.bits(), 1, 0, 2, 1, 0));
    EXPECT_TRUE(DrawDibClose(dd));
    EXPECT_FALSE(DrawDibDraw(dd, dc, 0, 0, 2, 1, &p.info()->bmiHeader, p.bits(), 1, 0, 2, 1, 0));
}

TEST(GdiMulDiv, RoundsHalfAwayFromZero)
{
    // 2496 / 2540 is 0.98 and rounds up to 1. Halves go away from zero whichever operand is
    // negative: 2.5 becomes 3 and -2.5 becomes -3. A zero divisor and a result too big for an int
    // both give -1.
    EXPECT_EQ(MulDiv(26, 96, 2540), 1);
    EXPECT_EQ(MulDiv(37, 2540, 96), 979);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(5, 1, -2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);
    // Scaling up and back must return the same number. 8 gives 211.67, so 212, and then 8.01, so
    // 8: the first rounding is off by at most half a unit, which shrinks to about 0.02 on the way
    // back.
    for (int px = 1; px < 3000; px += 7)
        ASSERT_EQ(MulDiv(MulDiv(px, 2540, 96), 96, 2540), px);
}

TEST(GdiPens, AGeometricPenDrawsItsWidthWithRoundEndsAndACosmeticOneAPixel)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 40, 40};
    // White all over, so that a pixel no pen touched can be told from a painted one.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGBRUSH brush;
    brush.lbColor = RGB(255, 0, 0);
    // Both pens ask for width 7; style 0 is the cosmetic one and ignores it.
    struct Case {
        DWORD style;
        int row;
        int thickness;   // painted rows across the middle of the line
    } cases[] = {{PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 10, 7}, {0, 30, 1}};
    for (const Case& c : cases) {
        HPEN pen = ExtCreatePen(c.style, 7, &brush, 0, nullptr);
        ASSERT_NE(pen, nullptr);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, 10, c.row, nullptr);
        LineTo(dc, 30, c.row);
        // The pen must leave the DC before it can be deleted.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        // Counted down column 20, the middle of the line. The first line is still there when the
        // second is counted, so rows 8 or more away from this line are left out: for row 30 that
        // leaves 23 to 37, clear of the first line's 7 to 13.
        int painted = 0;
        for (int y = 0; y < 40; ++y)
            painted += GetPixel(dc, 20, y) == RGB(255, 0, 0) && std::abs(y - c.row) < 8;
        EXPECT_EQ(painted, c.thickness) << c.style;
    }
    // The round end reaches past the end point on the line's axis, not at
    // its corners.
    EXPECT_EQ(GetPixel(dc, 8, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
