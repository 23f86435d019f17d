// Regions beyond rectangles: rounded corners and polygons in whole pixels,
// combined, moved, filled and framed, and as the clip of a memory DC that
// every drawing call keeps to.
#include "platform/gdi/region.h"
#include "platform/gdi/tests/canvas_testutil.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;

// Checks regions from two sides: by asking the region for its box, kind and points, and by
// clipping or painting a small canvas and reading pixels back. Boxes are half-open, so the right
// and bottom edges lie outside. The canvas starts white, which makes kWhite mean an untouched
// pixel, and later fills change colour so that a pixel shows which fill last reached it. The tests
// share no state and can run in any order.
constexpr COLORREF kRed = RGB(255, 0, 0);

// Joins the box as left,top,right,bottom so that one string comparison covers four numbers. The
// kind is dropped, and the box alone cannot tell a rounded region from its full rectangle.
std::string Box(HRGN region)
{
    RECT r{};
    GetRgnBox(region, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(Region, RoundedCornersLeaveTheCornerPixelsOut)
{
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRoundRectRgn(0, 0, 21, 11, 5, 5));
    EXPECT_EQ(Box(rgn), "0,0,21,11");
    EXPECT_FALSE(rgn.PtInRegion(0, 0));
    // The box ends at 21,11 exclusive, so (20, 10) is the last corner pixel, and it is cut like
    // the first.
    EXPECT_FALSE(rgn.PtInRegion(20, 10));
    EXPECT_TRUE(rgn.PtInRegion(2, 0));
    EXPECT_TRUE(rgn.PtInRegion(0, 5));
    EXPECT_TRUE(rgn.PtInRegion(10, 5));
    // Row 5 is not cut at all; x = 21 fails because it is the exclusive right edge.
    EXPECT_FALSE(rgn.PtInRegion(21, 5));
}

TEST(Region, ATriangleHoldsThePixelsOfItsInside)
{
    const POINT points[] = {{0, 0}, {10, 0}, {0, 10}};
    CRgn rgn;
    ASSERT_TRUE(rgn.CreatePolygonRgn(points, 3, ALTERNATE));
    // The slanted side runs along x + y = 10: (8, 0) adds up to 8 and is inside, (8, 8) to 16 and
    // is outside.
    EXPECT_TRUE(rgn.PtInRegion(1, 1));
    EXPECT_TRUE(rgn.PtInRegion(8, 0));
    EXPECT_FALSE(rgn.PtInRegion(8, 8));
    // Two points enclose no area, so no region is made and there is no handle to delete.
    EXPECT_EQ(CreatePolygonRgn(points, 2, ALTERNATE), nullptr);
}

// One mode and what it must give: kind is the value CombineRgn returns, box is in the format of
// Box(). The three points probe the part only in a, the overlap and the part only in b.
struct CombineRow {
    const char* name;
    int mode;
    int kind;
    const char* box;
    bool in5, in15, in25;   // (x, 5) for x = 5, 15, 25
};

class RegionCombine : public ::testing::TestWithParam<CombineRow> {};

// Two rectangles 0..20 and 10..30 wide, 10 high.
TEST_P(RegionCombine, ModesAsWindowsHasThem)
{
    const CombineRow& row = GetParam();
    CRgn a, b, out;
    a.CreateRectRgn(0, 0, 20, 10);
    b.CreateRectRgn(10, 0, 30, 10);
    // CombineRgn writes into an existing region, so an empty one is made first.
    out.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(out.CombineRgn(&a, &b, row.mode), row.kind);
    EXPECT_EQ(Box(out), row.box);
    EXPECT_EQ(out.PtInRegion(5, 5) != 0, row.in5);
    EXPECT_EQ(out.PtInRegion(15, 5) != 0, row.in15);
    EXPECT_EQ(out.PtInRegion(25, 5) != 0, row.in25);
}

// Xor removes the overlap 10..20 and leaves 0..10 and 20..30: the box still spans 0..30, but two
// pieces make the kind complex. Or joins into one rectangle and stays simple. Copy ignores b.
INSTANTIATE_TEST_SUITE_P(Modes, RegionCombine,
                         ::testing::Values(CombineRow{"And", RGN_AND, SIMPLEREGION, "10,0,20,10", false, true, false},
                                           CombineRow{"Or", RGN_OR, SIMPLEREGION, "0,0,30,10", true, true, true},
                                           CombineRow{"Xor", RGN_XOR, COMPLEXREGION, "0,0,30,10", true, false, true},
                                           CombineRow{"Diff", RGN_DIFF, SIMPLEREGION, "0,0,10,10", true, false, false},
                                           CombineRow{"Copy", RGN_COPY, SIMPLEREGION, "0,0,20,10", true, true, false}),
                         RowName<CombineRow>);

TEST(Region, OffsetMovesEveryPixel)
{
    CRgn rgn;
    rgn.CreateRoundRectRgn(0, 0, 21, 11, 5, 5);
    EXPECT_EQ(rgn.OffsetRgn(5, 3), COMPLEXREGION);
    // The box 0,0,21,11 moved by (5, 3) ends at 21 + 5 = 26 and 11 + 3 = 14; the cut corner moves
    // along to (5, 3).
    EXPECT_EQ(Box(rgn), "5,3,26,14");
    EXPECT_FALSE(rgn.PtInRegion(5, 3));
    EXPECT_TRUE(rgn.PtInRegion(15, 8));
}

TEST(Region, AsClipEveryFillKeepsToIt)
{
    CCanvas canvas(30, 20);
    CRgn rgn;
    rgn.CreateRoundRectRgn(0, 0, 21, 11, 5, 5);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), rgn), COMPLEXREGION);
    FillSolidRect(canvas.dc(), RECT{0, 0, 30, 20}, kBlack);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(10, 5), kBlack);
    EXPECT_EQ(canvas.At(25, 5), kWhite);
    EXPECT_EQ(canvas.At(10, 15), kWhite);
    // A rectangle narrows the region; the corner stays cut.
    IntersectClipRect(canvas.dc(), 0, 0, 10, 20);
    FillSolidRect(canvas.dc(), RECT{0, 0, 30, 20}, kRed);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(5, 5), kRed);
    // Inside the rounded region but right of the new limit at 10, so the black of the first fill
    // remains.
    EXPECT_EQ(canvas.At(15, 5), kBlack);
    // GetClipRgn hands the clip out; null removes it.
    CRgn clip;
    clip.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc(), clip), 1);
    // The region's box 0..21 by 0..11 cut with 0..10 by 0..20 leaves 10 by 11.
    EXPECT_EQ(Box(clip), "0,0,10,11");
    EXPECT_FALSE(clip.PtInRegion(0, 0));
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(GetClipRgn(canvas.dc(), clip), 0);
    FillSolidRect(canvas.dc(), RECT{0, 0, 30, 20}, kWhite);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(29, 19), kWhite);
}

TEST(Region, ExtSelectClipRgnCombinesWithTheClip)
{
    CCanvas canvas(30, 10);
    CRgn left, right;
    left.CreateRectRgn(0, 0, 10, 10);
    right.CreateRectRgn(20, 0, 30, 10);
    SelectClipRgn(canvas.dc(), left);
    // The rectangles do not touch, so their union has a gap at 10..20 and is complex.
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), right, RGN_OR), COMPLEXREGION);
    FillSolidRect(canvas.dc(), RECT{0, 0, 30, 10}, kBlack);
    EXPECT_EQ(canvas.At(5, 5), kBlack);
    EXPECT_EQ(canvas.At(15, 5), kWhite);
    EXPECT_EQ(canvas.At(25, 5), kBlack);
    // A null region with RGN_COPY removes the clip, and the gap at x = 15 can then be painted.
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), nullptr, RGN_COPY), SIMPLEREGION);
    FillSolidRect(canvas.dc(), RECT{0, 0, 30, 10}, kRed);
    EXPECT_EQ(canvas.At(15, 5), kRed);
}

TEST(Region, FillAndFrameInTheBrush)
{
    CCanvas canvas(30, 20);
    CRgn rgn;
    rgn.CreateRoundRectRgn(2, 2, 23, 13, 5, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH black = CreateSolidBrush(kBlack);
    ASSERT_TRUE(FillRgn(canvas.dc(), rgn, red));
    // The frame must follow the fill, since both cover the edge pixels and the last one shows.
    ASSERT_TRUE(FrameRgn(canvas.dc(), rgn, black, 1, 1));
    EXPECT_EQ(canvas.At(2, 2), kWhite);     // the cut corner
    EXPECT_EQ(canvas.At(12, 2), kBlack);    // the top edge
    EXPECT_EQ(canvas.At(2, 7), kBlack);     // the left edge
    EXPECT_EQ(canvas.At(12, 7), kRed);      // inside
    EXPECT_EQ(canvas.At(12, 3), kRed);      // one pixel in from the edge
    // The black box equals the region's own, 2 + 21 = 23 by 2 + 11 = 13, so the frame grows
    // inwards.
    EXPECT_EQ(canvas.Bounds(kBlack), "2,2,23,13");
    // A frame two pixels wide takes the next row too.
    ASSERT_TRUE(FrameRgn(canvas.dc(), rgn, black, 2, 2));
    EXPECT_EQ(canvas.At(12, 3), kBlack);
    EXPECT_EQ(canvas.At(12, 4), kRed);
    EXPECT_FALSE(FrameRgn(canvas.dc(), rgn, black, 0, 1));
    DeleteObject(red);
    DeleteObject(black);
}

TEST(Region, NotARegionIsRefused)
{
    // The address of an int poses as a handle, which has to be told apart from a real region.
    int dummy = 0;
    RECT r{};
    EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(&dummy), &r), ERROR);
    EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
}

}  // namespace
