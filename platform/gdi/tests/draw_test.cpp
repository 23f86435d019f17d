// Pens, brushes, text, clipping, icons and metafiles on memory DCs, checked
// pixel by pixel.
#include "platform/com/com.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/olefont.h"
#include "platform/gdi/tests/canvas_testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(Text, ExtentCountsCharactersNotBytesInTheSelectedFont)
{
    CCanvas canvas(10, 10);
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    SIZE size{};
    // A length of -1 measures up to the terminating zero.
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Unknown", -1, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(size.cy, metrics.tmHeight);
    // Two bytes, one character: its own advance, not two of anything.
    int eAcute = 0;
    // 0xE9 is the character's code, while the string below holds the same character as the two
    // UTF-8 bytes C3 A9. Counting bytes would give the advance of two characters.
    ASSERT_TRUE(GetCharWidth32A(canvas.dc(), 0xE9, 0xE9, &eAcute));
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "\xC3\xA9", 2, &size));
    EXPECT_EQ(size.cx, eAcute);

    SIZE small{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "ab", 2, &small));
    LOGFONTA big;
    // Negative: the height of the characters without the internal leading, which is why the
    // leading is subtracted from the cell height further down.
    big.lfHeight = -32;
    HFONT font = CreateFontIndirectA(&big);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    // SelectObject returns what was selected before, so this also shows that a new DC starts with
    // the system font.
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "ab", 2, &size));
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    EXPECT_GT(size.cx, small.cx);
    EXPECT_EQ(size.cy, metrics.tmHeight);
    // A character height of 32: the cell holds it and its leading.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 32);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
    // Selected, it stays; deselected, it goes.
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(Text, APositiveHeightIsTheCellAndAWidthStretchesTheFont)
{
    CCanvas canvas(10, 10);
    LOGFONTA cell;
    cell.lfHeight = 30;
    std::strcpy(cell.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&cell);
    SelectObject(canvas.dc(), font);
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    // The font engine may not hit a cell of exactly 30, so up to two pixels less are accepted, but
    // nothing taller.
    EXPECT_LE(metrics.tmHeight, 30);
    EXPECT_GE(metrics.tmHeight, 28);
    SIZE natural{};
    GetTextExtentPoint32A(canvas.dc(), "mmmm", 4, &natural);

    // Differs from the first font in the width alone, so a change in the measurements can come
    // from nothing else.
    LOGFONTA wide = cell;
    wide.lfWidth = 2 * metrics.tmAveCharWidth;
    HFONT stretched = CreateFontIndirectA(&wide);
    SelectObject(canvas.dc(), stretched);
    TEXTMETRICA wideMetrics;
    GetTextMetricsA(canvas.dc(), &wideMetrics);
    SIZE twice{};
    GetTextExtentPoint32A(canvas.dc(), "mmmm", 4, &twice);
    // The requested width is an average character width in whole pixels, so the result may be one
    // off through rounding. The line of four letters gets a tolerance of four.
    EXPECT_NEAR(wideMetrics.tmAveCharWidth, wide.lfWidth, 1);
    EXPECT_NEAR(twice.cx, 2 * natural.cx, 4);
    EXPECT_EQ(wideMetrics.tmHeight, metrics.tmHeight) << "the stretch leaves the height";
    // A selected font cannot be deleted, so the stock font takes its place first. The other font
    // was already released when the stretched one was selected.
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(stretched);
}

// One alignment and the place where the text is expected. The two position codes are turned into
// pixels by the test, as they depend on the measured size of the text.
struct AlignRow {
    const char* name;
    UINT align;
    // Where the text's box lies around the reference point, in units of
    // its width (0 left, 1 centred, 2 right of the point) and of its
    // height (0 below, 1 above, 2 on the baseline).
    int horizontal;
    int vertical;
};

class TextAlignment : public ::testing::TestWithParam<AlignRow> {};

// Compares the drawn pixels with the box computed from the text's extent, so it holds for whatever
// font the DC starts with.
TEST_P(TextAlignment, PlacesTheTextAroundItsReferencePoint)
{
    CCanvas canvas(120, 100);
    SetTextAlign(canvas.dc(), GetParam().align);
    SetTextColor(canvas.dc(), kBlack);
    // Leaves the box behind the letters unpainted, so that what InkBounds finds is the glyphs
    // themselves.
    SetBkMode(canvas.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutA(canvas.dc(), 60, 50, "AB", 2));
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc(), "AB", 2, &size);
    TEXTMETRICA metrics;
    GetTextMetricsA(canvas.dc(), &metrics);
    // The reference point is (60, 50). For a text 20 wide, left alignment starts it at 60, centred
    // at 50 and right at 40.
    const int left = GetParam().horizontal == 0 ? 60 : GetParam().horizontal == 1 ? 60 - size.cx / 2 : 60 - size.cx;
    // For a text 16 high with an ascent of 13, the box starts at 50 for top, 34 for bottom and 37
    // for baseline alignment.
    const int top = GetParam().vertical == 0 ? 50 : GetParam().vertical == 1 ? 50 - size.cy : 50 - metrics.tmAscent;
    const RECT ink = canvas.InkBounds(kWhite);
    ASSERT_LT(ink.left, ink.right);
    // The ink stays in the box, and the box's sides that carry glyphs are
    // reached: the capitals stand on the baseline.
    EXPECT_GE(ink.left, left);
    EXPECT_LE(ink.right, left + size.cx);
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + size.cy);
    // Glyphs keep a little empty space at their sides, so the ink may miss each side of the box by
    // up to three pixels. A text shifted by more than that fails here or in the checks above.
    EXPECT_LE(ink.left - left, 3);
    EXPECT_LE(left + size.cx - ink.right, 3);
    // A and B have no descenders, so their ink ends at the baseline, which lies the ascent below
    // the top of the box.
    EXPECT_NEAR(ink.bottom, top + metrics.tmAscent, 1);
}

// The lambda makes each row's name the suffix of its test's name, so names must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Gdi, TextAlignment,
                         ::testing::Values(AlignRow{"LeftTop", TA_LEFT | TA_TOP, 0, 0},
                                           AlignRow{"RightTop", TA_RIGHT | TA_TOP, 2, 0},
                                           AlignRow{"CentreBottom", TA_CENTER | TA_BOTTOM, 1, 1},
                                           AlignRow{"CentreBaseline", TA_CENTER | TA_BASELINE, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Text, OpaqueModeFillsTheBoxWithTheBackground)
{
    CCanvas canvas(60, 30);
    SetBkColor(canvas.dc(), kRed);
    // No background mode has been set, so the test also depends on a new DC being opaque.
    TextOutA(canvas.dc(), 0, 0, "a b", 3);
    SIZE box{}, before{}, through{};
    GetTextExtentPoint32A(canvas.dc(), "a b", 3, &box);
    GetTextExtentPoint32A(canvas.dc(), "a", 1, &before);
    GetTextExtentPoint32A(canvas.dc(), "a ", 2, &through);
    // Bounds takes the outermost red pixels, so the letters drawn over the background do not
    // disturb it as long as red shows at each side of the box.
    EXPECT_EQ(canvas.Bounds(kRed), "0,0," + std::to_string(box.cx) + "," + std::to_string(box.cy));
    EXPECT_EQ(canvas.InkBounds(kWhite).right, box.cx) << "nothing beyond the box";
    // The space inks nothing: its column is all background.
    const int space = (before.cx + through.cx) / 2;
    // The column lies halfway between the end of the letter and the end of the space: with widths
    // of 9 and 13 it is column 11.
    for (int y = 0; y < box.cy; ++y)
        ASSERT_EQ(GetPixel(canvas.dc(), space, y), kRed) << y;
    // BoundsWhere starts with right at 0 and raises it for each match, so 0 means that no pixel
    // differed from the background.
    EXPECT_NE(canvas.InkBounds(kRed, RECT{0, 0, before.cx, box.cy}).right, 0) << "the letter inks";
}

TEST(Rectangle, DrawsThePenOutlineAndTheBrushInside)
{
    CCanvas canvas(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlack);
    SelectObject(canvas.dc(), pen);
    SelectObject(canvas.dc(), brush);
    // The right and bottom edges are exclusive: the outline covers columns 2 to 9 and rows 3 to 7.
    // The brush fills what is left inside it, one pixel in from each side.
    ASSERT_TRUE(Rectangle(canvas.dc(), 2, 3, 10, 8));
    EXPECT_EQ(canvas.Bounds(kRed), "2,3,10,8");
    EXPECT_EQ(canvas.Bounds(kBlack), "3,4,9,7");

    // With the null brush the inside must keep the white of the cleared canvas; the red pen is
    // still selected and draws the outline.
    canvas.Clear(kWhite);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), 2, 3, 10, 8);
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), kWhite);
    EXPECT_EQ(canvas.Bounds(kBlack), "none");

    // Puts stock objects in place of the pen and brush, as an object that is still selected is not
    // deleted.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    // Stock objects are never deleted.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    // The return value is the pen selected before, so the stock pen is still valid and still
    // selected after the call to delete it.
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
}

TEST(Clipping, KeepsEveryDrawingCallInsideTheRegion)
{
    CCanvas canvas(30, 30);
    HRGN region = CreateRectRgn(5, 5, 15, 15);
    // The result tells the kind of the clip, here a plain rectangle.
    EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // Covers the whole canvas, so the black area that remains is exactly the clip.
    Rectangle(canvas.dc(), 0, 0, 30, 30);
    EXPECT_EQ(canvas.Bounds(kBlack), "5,5,15,15");
    // The DC keeps a copy: the region may go at once.
    EXPECT_TRUE(DeleteObject(region));
    SetPixel(canvas.dc(), 0, 0, kRed);  // SetPixel is not a drawing call of the clip
    SelectClipRgn(canvas.dc(), nullptr);
    // Lies wholly outside the former clip. The bounds then span both black areas, from 5 of the
    // first to 30 of the second; the red pixel at the corner does not count as black.
    Rectangle(canvas.dc(), 20, 20, 30, 30);
    EXPECT_EQ(canvas.Bounds(kBlack), "5,5,30,30");
}

TEST(Icons, DrawAtTheirOwnSizeAndBitBltCopiesWhatIsInside)
{
    std::vector<COLORREF> pixels(4 * 4, kRed);
    HICON icon = CreateIconFromPixels(4, 4, pixels.data());
    ASSERT_NE(icon, nullptr);
    // Smaller than the 4 x 4 icon on purpose: drawn at its own size, the icon is cut at the canvas
    // and fills it.
    CCanvas source(3, 3);
    ASSERT_TRUE(DrawIcon(source.dc(), 0, 0, icon));
    EXPECT_EQ(source.Bounds(kRed), "0,0,3,3");

    CCanvas target(10, 10);
    // Pixels beyond the 3 x 3 source stay as they were.
    ASSERT_TRUE(BitBlt(target.dc(), 2, 2, 4, 4, source.dc(), 0, 0, SRCCOPY));
    // Four columns and rows were asked for but the source has three, so the copy ends at 2 + 3 =
    // 5.
    EXPECT_EQ(target.Bounds(kRed), "2,2,5,5");
    // Raster operations that take no source still combine with the pattern.
    ASSERT_TRUE(BitBlt(target.dc(), 2, 2, 1, 1, source.dc(), 0, 0, BLACKNESS));
    EXPECT_EQ(GetPixel(target.dc(), 2, 2), RGB(0, 0, 0));
    // The neighbour keeps its red, so the operation touched the one pixel asked for.
    EXPECT_EQ(GetPixel(target.dc(), 3, 2), kRed);
    EXPECT_TRUE(DestroyIcon(icon));
    // A handle that has been destroyed is refused the second time.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(CreateIconFromPixels(0, 4, pixels.data()), nullptr);
}

TEST(Icons, DrawThroughTheirMaskAsWindowsDoes)
{
    // A 2 x 2 icon: drawn red, left transparent, inverting, drawn black.
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, 2, 2);
    HBITMAP colour = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    {
        // Both bitmaps are filled through one DC. Selecting the second releases the first, and the
        // DC's own bitmap goes back in before the DC is deleted, so neither stays selected when
        // the icon is made.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mask);
        SetPixel(dc, 0, 0, kBlack);
        SetPixel(dc, 1, 0, kWhite);
        SetPixel(dc, 0, 1, kWhite);
        SetPixel(dc, 1, 1, kBlack);
        SelectObject(dc, colour);
        SetPixel(dc, 0, 0, kRed);
        SetPixel(dc, 1, 0, kBlack);
        SetPixel(dc, 0, 1, kWhite);
        SetPixel(dc, 1, 1, kBlack);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ICONINFO info;
    info.hbmMask = mask;
    info.hbmColor = colour;
    // Each screen pixel is combined with the mask by AND and then with the colour by XOR. A black
    // mask thus replaces the pixel, a white mask with black keeps it, and a white mask with white
    // inverts it.
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    CCanvas canvas(4, 4);
    canvas.Clear(RGB(10, 200, 30));
    ASSERT_TRUE(DrawIcon(canvas.dc(), 1, 1, icon));
    // The icon is drawn at (1, 1), so its pixel (x, y) is found at (x + 1, y + 1).
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(2, 1), RGB(10, 200, 30)) << "the picture under it stays";
    // Each channel is inverted: 255 - 10 = 245, 255 - 200 = 55 and 255 - 30 = 225.
    EXPECT_EQ(canvas.At(1, 2), RGB(245, 55, 225)) << "white on the mask inverts";
    EXPECT_EQ(canvas.At(2, 2), kBlack);
    // Outside the icon the canvas keeps its colour.
    EXPECT_EQ(canvas.At(0, 0), RGB(10, 200, 30));
    // Its parts come back as they were given.
    ICONINFO parts;
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    CCanvas back(2, 2);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, parts.hbmMask);
    // The mask is copied to a canvas because a canvas can be read pixel by pixel; one white and
    // one black pixel show that it was not inverted.
    BitBlt(back.dc(), 0, 0, 2, 2, source, 0, 0, SRCCOPY);
    EXPECT_EQ(back.At(1, 0), kWhite);
    EXPECT_EQ(back.At(1, 1), kBlack);
    SelectObject(source, old);
    DeleteDC(source);
    // GetIconInfo hands out bitmaps that the caller has to delete, besides the two the icon was
    // made from, which are deleted below.
    DeleteObject(parts.hbmMask);
    DeleteObject(parts.hbmColor);
    DestroyIcon(icon);
    DeleteObject(mask);
    DeleteObject(colour);
}

struct RopRow {
    const char* name;
    DWORD rop;
};

class RasterOperations : public ::testing::TestWithParam<RopRow> {};

// Each result bit is the entry of the operation's truth table (its third
// byte) at pattern * 4 + source * 2 + destination.
COLORREF ByTheTable(DWORD rop, COLORREF p, COLORREF s, COLORREF d)
{
    COLORREF out = 0;
    // A COLORREF holds three channels of eight bits, so 24 bits cover the colour and the top byte
    // stays 0.
    for (int bit = 0; bit < 24; ++bit) {
        // Example for SRCCOPY, whose table is 0xCC: pattern 1, source 0 and destination 1 give
        // index 5, and bit 5 of 0xCC is 0, the same as the source bit.
        const unsigned index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        out |= static_cast<COLORREF>(((rop >> 16) >> index) & 1) << bit;
    }
    return out;
}

// Column i holds source i and row j destination j, so one pass covers all 16 pairs. Black and
// white on both sides give each bit all four source and destination pairs, and the pattern has
// both set and clear bits, so all eight table entries are used.
TEST_P(RasterOperations, CombinePatternSourceAndDestinationBitByBit)
{
    const COLORREF pattern = RGB(0x5A, 0xC3, 0x0F);
    const COLORREF sources[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0x99)};
    const COLORREF destinations[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x81, 0x42, 0x24), RGB(0x3C, 0xA5, 0x66)};
    CCanvas source(4, 1);
    for (int i = 0; i < 4; ++i)
        SetPixel(source.dc(), i, 0, sources[i]);
    CCanvas target(4, 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            SetPixel(target.dc(), i, j, destinations[j]);
    HBRUSH brush = CreateSolidBrush(pattern);
    HGDIOBJ old = SelectObject(target.dc(), brush);
    // The source is one pixel high, so it is applied to each row of the target separately.
    for (int j = 0; j < 4; ++j)
        ASSERT_TRUE(BitBlt(target.dc(), 0, j, 4, 1, source.dc(), 0, 0, GetParam().rop));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target.At(i, j), ByTheTable(GetParam().rop, pattern, sources[i], destinations[j]))
                << i << "," << j;
    SelectObject(target.dc(), old);
    DeleteObject(brush);
}

// Two rows give the operation as a number. Read through ByTheTable, 0xBB is the inverted source OR
// the destination, and 0xB8 takes the destination bit where the source is 1 and the pattern bit
// where it is 0.
INSTANTIATE_TEST_SUITE_P(Gdi, RasterOperations,
                         ::testing::Values(RopRow{"SrcCopy", SRCCOPY}, RopRow{"SrcPaint", SRCPAINT},
                                           RopRow{"SrcAnd", SRCAND}, RopRow{"SrcInvert", SRCINVERT},
                                           RopRow{"NotSrcCopy", NOTSRCCOPY}, RopRow{"PatCopy", PATCOPY},
                                           RopRow{"PatInvert", PATINVERT}, RopRow{"DstInvert", DSTINVERT},
                                           RopRow{"MergePaint", 0x00BB0226}, RopRow{"Psdpxax", 0x00B8074A},
                                           RopRow{"Blackness", BLACKNESS}, RopRow{"Whiteness", WHITENESS}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Metafiles, ReplayWhatWasDrawnWithTheStateOfTheMoment)
{
    // Without a file name the recording is kept in memory.
    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(SetWindowOrgEx(recorder, 0, 0, nullptr));
    // The recorded picture is 40 x 30 units, the same as the canvases it is played on, so the
    // checks can compare pixels directly.
    EXPECT_TRUE(SetWindowExtEx(recorder, 40, 30, nullptr));
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(recorder, pen);
    SelectObject(recorder, GetStockObject(NULL_BRUSH));
    Rectangle(recorder, 0, 0, 40, 30);
    // Frees the pen from the recorder, so that it can be deleted.
    SelectObject(recorder, old);
    // Deleted before the playback: the recording keeps what it drew with.
    EXPECT_TRUE(DeleteObject(pen));
    // Selected after the rectangle was recorded, so the playback must cut the text at column 15
    // but not the outline.
    HRGN clip = CreateRectRgn(0, 0, 15, 30);
    SelectClipRgn(recorder, clip);
    DeleteObject(clip);
    SetBkMode(recorder, TRANSPARENT);
    TextOutA(recorder, 5, 5, "xx", 2);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    EXPECT_FALSE(DeleteDC(recorder));  // closing freed it

    CCanvas played(40, 30);
    ASSERT_TRUE(PlayMetaFile(played.dc(), metafile));
    // The outline reaches column 40, so the later clip was not applied to it.
    EXPECT_EQ(played.Bounds(kRed), "0,0,40,30");
    // The text is cut at the clip of the moment, where it would go on.
    const RECT inside{1, 1, 39, 29};
    // Leaves out the outer ring of pixels, where the red outline would count as ink.
    const RECT ink = played.InkBounds(kWhite, inside);
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 15);
    CCanvas unclipped(40, 30);
    SetBkMode(unclipped.dc(), TRANSPARENT);
    TextOutA(unclipped.dc(), 5, 5, "xx", 2);
    // The control: without the clip the same text goes past column 15, so the limit above was met
    // because of the clip and not because the text is short.
    EXPECT_GT(unclipped.InkBounds(kWhite).right, 15);
    // The target's own clip is its own again afterwards.
    SelectObject(played.dc(), GetStockObject(BLACK_BRUSH));
    // Lies outside the recorded clip, which ends at column 15; if the playback left that clip in
    // the DC, nothing would be drawn here.
    Rectangle(played.dc(), 30, 20, 40, 30);
    EXPECT_EQ(GetPixel(played.dc(), 35, 25), kBlack);

    CCanvas twice(40, 30);
    PlayMetaFile(twice.dc(), metafile);
    CCanvas again(40, 30);
    PlayMetaFile(again.dc(), metafile);
    // Playing does not use the recording up or change it: two more playbacks on fresh canvases
    // match pixel for pixel.
    EXPECT_EQ(twice.Pixels(), again.Pixels());
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(PlayMetaFile(again.dc(), metafile));
    // A file name is refused, as recordings to disk are not offered.
    EXPECT_EQ(CreateMetaFileA("picture.wmf"), nullptr);
}

TEST(Metafiles, RefuseBitmapsSelectedIntoTheRecorder)
{
    HDC recorder = CreateMetaFileA(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    EXPECT_EQ(SelectObject(recorder, bitmap), nullptr);
    // The refused bitmap was not left selected, so it can be deleted at once.
    EXPECT_TRUE(DeleteObject(bitmap));
    ReleaseDC(nullptr, screen);
    // Closing ends the recorder and returns the metafile, which then has to be deleted too.
    DeleteMetaFile(CloseMetaFile(recorder));
}

// ---- The font object ------------------------------------------------------

CComPtr<IFont> MakeFont(const char16_t* name, LONGLONG size, bool italic)
{
    // The weight and character set are the same for each font made here, so tests compare fonts by
    // name, size and style.
    FONTDESC description;
    description.lpstrName = name;
    description.cySize.int64 = size;
    description.sWeight = 700;
    description.sCharset = 1;
    description.fItalic = italic;
    CComPtr<IFont> font;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and so cannot stand in
    // a function that returns one. The smart pointer takes over the reference handed out.
    EXPECT_EQ(OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&font)), S_OK);
    return font;
}

TEST(StdFont, GivesAGdiFontOfItsPointSizeAtTheScreensResolution)
{
    CComPtr<IFont> font = MakeFont(u"Arial", 120000, false);  // 12 points
    HFONT handle = nullptr;
    ASSERT_EQ(font->get_hFont(&handle), S_OK);
    LOGFONTA logfont;
    ASSERT_EQ(GetObjectA(handle, sizeof logfont, &logfont), static_cast<int>(sizeof logfont));
    // At 96 dots per inch, 12 points are 12 * 96 / 72 = 16 pixels; the sign marks a character
    // height. The test expects a screen of that resolution.
    EXPECT_EQ(logfont.lfHeight, -16);
    EXPECT_EQ(logfont.lfWeight, 700);
    EXPECT_STREQ(logfont.lfFaceName, "Arial");
    CComPtr<IFontDisp> disp;
    EXPECT_EQ(font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp)), S_OK);
}

TEST(StdFont, SavesItsDescriptionAndReadsItBack)
{
    // The accented letter makes the name 9 characters but 10 bytes, so a length counted in
    // characters would show in the saved form.
    CComPtr<IFont> font = MakeFont(u"Caf\u00e9 Sans", 95000, true);
    CComPtr<IPersistStream> persist;
    ASSERT_EQ(font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);

    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream.get(), &memory);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
    // In order: version 1, character set 1, the italic flag, weight 0x02BC = 700, size 0x00017318
    // = 95000 and a name length of 10, each number with its low byte first.
    const BYTE expected[] = {1, 1, 0, 0x02, 0xBC, 0x02, 0x18, 0x73, 0x01, 0x00, 10};
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 11), std::vector<BYTE>(expected, expected + 11));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 11, 10), "Caf\xC3\xA9 Sans");
    GlobalUnlock(memory);

    // Differs in name, size and style, so the fonts can be equal at the end only if Load replaced
    // them.
    CComPtr<IFont> loaded = MakeFont(u"Other", 10000, false);
    CComPtr<IPersistStream> loader;
    loaded->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&loader));
    LARGE_INTEGER start{};
    // Saving left the position behind the last byte; loading has to start at the first.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(loader->Load(stream.get()), S_OK);
    EXPECT_EQ(loaded->IsEqual(font.get()), S_OK);
}

TEST(StdFont, RefusesAShortOrForeignStreamAndStaysAsItWas)
{
    // The first stream ends inside the fixed part, the second has version 2, and the third
    // promises 9 name bytes but holds 3. The lengths are given because the strings contain zero
    // bytes, and the last literal is split so that "abc" is not read as part of the hex escape.
    for (const std::string& bytes : {std::string("\x01\x00\x00", 3), std::string("\x02\x00\x00\x00\x90\x01\x00\x00\x00\x00\x00", 11),
                                     std::string("\x01\x00\x00\x00\x90\x01\x00\x00\x00\x00\x09" "abc", 14)}) {
        CComPtr<IFont> font = MakeFont(u"Kept", 10000, false);
        // A second font of the same description shows afterwards whether the failed Load changed
        // the first.
        CComPtr<IFont> reference = MakeFont(u"Kept", 10000, false);
        CComPtr<IPersistStream> loader;
        font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&loader));
        CComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(loader->Load(stream.get()), E_FAIL);
        EXPECT_EQ(font->IsEqual(reference.get()), S_OK);
    }
}

}  // namespace

namespace {

TEST(HatchBrush, DrawsItsLinesInTheColourAndTheGapsInTheBackground)
{
    CCanvas canvas(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 0));
    ASSERT_NE(hatch, nullptr);
    // A style outside the known hatches gives no brush.
    EXPECT_EQ(CreateHatchBrush(9, kRed), nullptr);
    HGDIOBJ old = SelectObject(canvas.dc(), hatch);
    SetBkColor(canvas.dc(), kBlack);
    SetBkMode(canvas.dc(), OPAQUE);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 16, 8, PATCOPY));
    // Both diagonals of every 8 x 8 square.
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(255, 255, 0));
    // Within an 8 x 8 square the lines lie where x equals y or x + y is 7: (3, 3) and (4, 3) do,
    // (5, 3) does not. Column 11 is column 3 of the next square.
    EXPECT_EQ(GetPixel(canvas.dc(), 4, 3), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 11, 3), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 3), kBlack);
    // Transparent: the gaps keep what was there.
    SetBkMode(canvas.dc(), TRANSPARENT);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 8, 16, 8, PATCOPY));
    // Row 9 is row 1 of the second square, so (1, 9) lies on a diagonal, while (2, 9) is a gap and
    // keeps the white of the canvas.
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 9), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 9), kWhite);
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(hatch));
}

struct EdgeRow {
    const char* name;
    UINT edge;
    // Indices for GetSysColor, not colours; the test looks the colours up, so it does not depend
    // on the system's colour scheme.
    int outerTopLeft, innerTopLeft, outerBottomRight;
};

class Edges : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(Edges, DrawTwoRingsInTheSystemColoursAndAdjustTheRectangle)
{
    CCanvas canvas(10, 10);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(canvas.dc(), &r, GetParam().edge, BF_RECT | BF_ADJUST | BF_MIDDLE));
    // Each of the two rings takes one pixel per side, so the adjusted rectangle runs from 2 to 8.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    // Row 4 is away from the corners, so columns 0 and 1 show the outer and inner ring of the left
    // side and column 9 the outer ring of the right.
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 4), GetSysColor(GetParam().outerTopLeft));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 4), GetSysColor(GetParam().innerTopLeft));
    EXPECT_EQ(GetPixel(canvas.dc(), 9, 4), GetSysColor(GetParam().outerBottomRight));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), GetSysColor(COLOR_3DFACE));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Edges,
    ::testing::Values(EdgeRow{"raised", EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW},
                      EdgeRow{"sunken", EDGE_SUNKEN, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DHIGHLIGHT},
                      EdgeRow{"bump", EDGE_BUMP, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW},
                      EdgeRow{"etched", EDGE_ETCHED, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DHIGHLIGHT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rectangles, FillFrameAndThreeDimensionalFrame)
{
    CCanvas canvas(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, 10, 10};
    ASSERT_TRUE(FillRect(canvas.dc(), &all, red));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), kRed);
    FillSolidRect(canvas.dc(), all, kWhite);
    // The frame is one pixel wide inside the rectangle: (9, 9) is its last corner, and (1, 1)
    // already belongs to the white inside.
    EXPECT_EQ(FrameRect(canvas.dc(), &all, red), 1);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 5), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 9, 9), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kWhite);
    // The first colour goes to the left and top sides, the second to the right and bottom; with an
    // exclusive right edge of 8 the last column is 7.
    Draw3dRect(canvas.dc(), RECT{2, 2, 8, 8}, kBlack, kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 5), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc(), 7, 5), kRed);
    RECT pushed{0, 0, 10, 10};
    // A control type that is not supported is refused, while the button below is drawn.
    EXPECT_FALSE(DrawFrameControl(canvas.dc(), &pushed, 3, DFCS_BUTTONPUSH));
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &pushed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    // A pushed button has the dark shadow colour on its left side, where a raised one would be
    // light.
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 5), GetSysColor(COLOR_3DSHADOW));
    DeleteObject(red);
}

}  // namespace
