// CDIBitmap's editing operations: colour adjustments, grey scale, 24-bit
// copies, filling, pasting, mirroring, rotation, cropping, borders, canvas
// and resizing, and what a failed allocation leaves behind.
#include "wintools/tests/dibtest.h"

#include "wintools/DIB_p.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dibtest;

namespace {

// A 1 x 1 24-bit picture of one colour.
void OnePixel(CDIBitmap& bmp, COLORREF colour, int bitCount = 24)
{
    // ASSERT_TRUE returns from this helper alone, so after a failed Create the calling test still
    // runs on. Tests call the helper several times on one bitmap, which relies on Create replacing
    // the picture already there.
    ASSERT_TRUE(bmp.Create(1, 1, bitCount));
    bmp.SetPixelColor(colour, CPoint(0, 0));
}

// A 16-bit picture of one pixel with the raw value, plain or with masks.
void SixteenBit(CDIBitmap& bmp, WORD value, const DWORD* masks = nullptr)
{
    // Room in DWORDs: 10 for the 40-byte header, 3 for the masks and 1 for the single pixel row,
    // which is two bytes of pixel and two of padding. The zero fill covers the padding and the
    // header fields not set below, and the DWORD elements give the header its alignment.
    std::vector<DWORD> block(10 + 3 + 1, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h->biSize = 40;
    h->biWidth = 1;
    h->biHeight = 1;
    h->biPlanes = 1;
    h->biBitCount = 16;
    h->biCompression = masks ? BI_BITFIELDS : BI_RGB;
    // Pixel data starts at byte 40 in a plain picture. With BI_BITFIELDS the three masks come
    // first and push it to byte 52.
    BYTE* behind = reinterpret_cast<BYTE*>(block.data()) + 40;
    if (masks) {
        std::memcpy(behind, masks, 12);
        behind += 12;
    }
    // 16-bit pixels are stored low byte first, so 0x1234 goes in as 0x34, 0x12. Raw16 puts them
    // together the same way.
    behind[0] = static_cast<BYTE>(value);
    behind[1] = static_cast<BYTE>(value >> 8);
    ASSERT_TRUE(bmp.Create(h));
}

// Reads the first two bytes of the image, so it fits 16-bit pictures alone. It gives the stored
// value, including bit 15, which a COLORREF would not show.
WORD Raw16(const CDIBitmap& bmp) { return static_cast<WORD>(bmp.GetImageBitsPtr()[0] | (bmp.GetImageBitsPtr()[1] << 8)); }

// Channels are five-bit values from 0 to 31 and are not masked here, so a larger one would spill
// into its neighbour. Pack555(1, 31, 0, 16) is 0x8000 | 0x7C00 | 0x0010 = 0xFC10.
WORD Pack555(int top, int r, int g, int b) { return static_cast<WORD>((top << 15) | (r << 10) | (g << 5) | b); }

}  // namespace

// ---- Colour adjustments ---------------------------------------------------------------

TEST(DibBrightness, FullRangeClampsEveryChannel)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(10, 200, 255));
    bmp.AdjustBrightness(255);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(255, 255, 255));
    OnePixel(bmp, RGB(10, 200, 255));
    bmp.AdjustBrightness(-255);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(0, 0, 0));
    OnePixel(bmp, RGB(10, 200, 255));
    // A smaller step shows that channels are clamped one by one: 10 - 20 stops at 0, while 200 and
    // 255 move the full distance to 180 and 235.
    bmp.AdjustBrightness(-20);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(0, 180, 235));
}

TEST(DibBrightness, ThirtyTwoBitPixelsKeepTheirFourthByte)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 2, 32);
    const COLORREF before = TopPixel(bmp, 1, 1);
    bmp.AdjustBrightness(7);
    EXPECT_EQ(TopPixel(bmp, 1, 1), RGB(std::min(255, GetRValue(before) + 7), std::min(255, GetGValue(before) + 7),
                                      std::min(255, GetBValue(before) + 7)));
    // Three 4-byte pixels fill a row of 12 bytes without padding, so the six pixels lie back to
    // back and 4 * i + 3 is the fourth byte of pixel i.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bmp.GetImageBitsPtr()[4 * i + 3], 0x5A);
}

TEST(DibBrightness, SixteenBitChannelsMoveByAnEighth)
{
    CDIBitmap bmp;
    SixteenBit(bmp, Pack555(1, 31, 0, 16));
    // The step is given on the 8-bit scale and divided by 8 for five-bit channels: 20 / 8 = 2. So
    // 31 stays at its limit, 0 becomes 2, 16 becomes 18, and bit 15 is kept.
    bmp.AdjustBrightness(20);
    EXPECT_EQ(Raw16(bmp), Pack555(1, 31, 2, 18));
    // These masks spell out the same 5-5-5 layout that a plain 16-bit picture has, so the
    // adjustment must work here too, unlike with the 5-6-5 masks further down.
    const DWORD fiveFiveFive[3] = {0x7C00, 0x03E0, 0x001F};
    SixteenBit(bmp, Pack555(0, 31, 0, 16), fiveFiveFive);
    // -9 / 8 truncates toward zero to -1, giving 30, 0 and 15. An arithmetic right shift would
    // round down to -2 and give 29 and 14 instead.
    bmp.AdjustBrightness(-9);
    EXPECT_EQ(Raw16(bmp), Pack555(0, 30, 0, 15));
}

TEST(DibBrightness, EightBitPicturesChangeOnlyTheirColourTable)
{
    CDIBitmap bmp;
    MakePattern(bmp, 5, 4, 8);
    // The length is passed explicitly because index bytes may be zero, which would otherwise end
    // the string early.
    const std::string indices(reinterpret_cast<const char*>(bmp.GetImageBitsPtr()), bmp.GetBitsSize());
    bmp.AdjustBrightness(30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bmp.GetImageBitsPtr()), bmp.GetBitsSize()), indices);
    for (int i : {0, 100, 255}) {
        const COLORREF was = PaletteColor(i);
        const RGBQUAD& q = bmp.GetColorTable()[i];
        EXPECT_EQ(q.rgbRed, std::min(255, GetRValue(was) + 30)) << i;
        EXPECT_EQ(q.rgbGreen, std::min(255, GetGValue(was) + 30)) << i;
        EXPECT_EQ(q.rgbBlue, std::min(255, GetBValue(was) + 30)) << i;
        EXPECT_EQ(q.rgbReserved, 0);
    }
}

TEST(DibBrightness, OutOfRangeValueIsAssertedAndUsed)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(10, 0, 0));
    // The recorder starts after the picture is built, so the exact comparison below sees just what
    // AdjustBrightness reports.
    CLogRecorder log;
    bmp.AdjustBrightness(-300);
    // The recorded text is the asserted expression itself, so rewording that condition in the
    // implementation means changing it here as well. The call carries on after the assertion, and
    // 10 - 300 is clamped to 0.
    EXPECT_EQ(log.assertions,
              std::vector<std::string>{"(MIN_BRIGHTNESS <= iBrightness) && (iBrightness <= MAX_BRIGHTNESS)"});
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), 0u);
}

TEST(DibContrast, StretchesAndFlattensAroundTheMiddle)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(100, 200, 128));
    // A channel v becomes v + (v - 128) * contrast / 100, then is clamped. At 100 the distance
    // from 128 doubles: 100 gives 72, 200 gives 272 and so 255, and 128 does not move.
    bmp.AdjustContrast(100);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(72, 255, 128));
    OnePixel(bmp, RGB(100, 200, 3));
    // At -100 the distance is taken away completely, for instance 3 + (-125 * -100) / 100 = 128,
    // so every colour ends as middle grey.
    bmp.AdjustContrast(-100);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(128, 128, 128));
    // Truncation toward zero: 100 + (-28 * 33) / 100 = 100 - 9.
    OnePixel(bmp, RGB(100, 0, 0));
    bmp.AdjustContrast(33);
    EXPECT_EQ(GetRValue(bmp.GetPixelColor(CPoint(0, 0))), 91);
}

TEST(DibContrast, SixteenBitChannelsTurnAroundSixteen)
{
    CDIBitmap bmp;
    SixteenBit(bmp, Pack555(1, 31, 0, 16));
    bmp.AdjustContrast(50);
    // 31 + 15 * 50 / 100 = 38 -> 31; 0 - 16 * 50 / 100 = -8 -> 0; 16 stays.
    EXPECT_EQ(Raw16(bmp), Pack555(1, 31, 0, 16));
    // These values stay inside the range, so the arithmetic shows without clamping: 20 + 4 * 50 /
    // 100 = 22 and 10 - 6 * 50 / 100 = 7.
    SixteenBit(bmp, Pack555(0, 20, 10, 16));
    bmp.AdjustContrast(50);
    EXPECT_EQ(Raw16(bmp), Pack555(0, 22, 7, 16));
}

TEST(DibContrastBrightness, ContrastIsClampedBeforeTheBrightnessIsAdded)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(250, 10, 128));
    // The red channel tells the two orders apart: clamping once at the end would give 372 - 100 =
    // 272 and so 255 rather than 155.
    bmp.AdjustContrastBrightness(100, -100);
    // 250 -> 372 -> 255 -> 155; 10 -> -108 -> 0 -> 0; 128 -> 128 -> 28.
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(155, 0, 28));
}

TEST(DibContrastBrightness, WithOneOfThemZeroItIsTheOtherAlone)
{
    CDIBitmap a, b;
    MakePattern(a, 4, 3, 24);
    MakePattern(b, 4, 3, 24);
    a.AdjustContrastBrightness(0, 40);
    b.AdjustBrightness(40);
    EXPECT_EQ(Snapshot(a), Snapshot(b));
    // Both pictures carry on from the brightened state, so this comparison depends on the one
    // before it having held.
    a.AdjustContrastBrightness(-30, 0);
    b.AdjustContrast(-30);
    EXPECT_EQ(Snapshot(a), Snapshot(b));
    const std::string before = Snapshot(a);
    a.AdjustContrastBrightness(0, 0);
    EXPECT_EQ(Snapshot(a), before);
}

TEST(DibAdjustRGB, EachChannelHasItsOwnOffset)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(100, 100, 100));
    // Arguments come in the order red, green, blue. Blue reaches 300 and is clamped to 255.
    bmp.AdjustRGB(10, -20, 200);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(110, 80, 255));
    SixteenBit(bmp, Pack555(1, 10, 10, 10));
    // Offsets are divided by 8 with truncation, as for brightness: 16 gives +2, -8 gives -1, and 7
    // is too small to change a five-bit channel.
    bmp.AdjustRGB(16, -8, 7);
    EXPECT_EQ(Raw16(bmp), Pack555(1, 12, 9, 10));
}

// One operation tried on a 5-6-5 picture, with the text it must trace. The name becomes part of
// the generated test name, so it has to be unique and made of characters googletest accepts there.
struct MaskedCase {
    const char* name;
    std::function<void(CDIBitmap&)> operation;
    const char* trace;
};

class DibAdjustOtherMasks : public ::testing::TestWithParam<MaskedCase> {};

// 5-6-5 pixels are not adjusted: each operation traces its text and asserts.
TEST_P(DibAdjustOtherMasks, ChangeNothingAndSaySo)
{
    const DWORD fiveSixFive[3] = {0xF800, 0x07E0, 0x001F};
    CDIBitmap bmp;
    SixteenBit(bmp, 0x1234, fiveSixFive);
    const std::string before = Snapshot(bmp);
    CLogRecorder log;
    GetParam().operation(bmp);
    EXPECT_EQ(Snapshot(bmp), before);
    // Comparing whole vectors also fixes the number of messages: exactly one trace and one
    // assertion for an operation, with nothing extra from an inner call.
    EXPECT_EQ(log.traces, std::vector<std::string>{GetParam().trace});
    EXPECT_EQ(log.assertions, std::vector<std::string>{"FALSE"});
}

// The trace texts must match to the last character, including the newline that the RGB one alone
// ends with. ContrastBrightness passes two non-zero values, since with one of them zero it acts as
// the other operation alone.
INSTANTIATE_TEST_SUITE_P(
    Operations, DibAdjustOtherMasks,
    ::testing::Values(
        MaskedCase{"Brightness", [](CDIBitmap& b) { b.AdjustBrightness(10); },
                   "Adjusting DIBs with color masks still did not supported"},
        MaskedCase{"Contrast", [](CDIBitmap& b) { b.AdjustContrast(10); },
                   "Adjusting DIBs with color masks still did not supported"},
        MaskedCase{"RGB", [](CDIBitmap& b) { b.AdjustRGB(1, 2, 3); },
                   "Adjusting DIBs with color masks still did not supported\n"},
        MaskedCase{"ContrastBrightness", [](CDIBitmap& b) { b.AdjustContrastBrightness(10, 10); },
                   "Error - CDIBitmap still did not support color adjusting for non-standard masked DIBs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibBlackAndWhite, GreyIsTheTruncatedMean)
{
    CDIBitmap bmp;
    OnePixel(bmp, RGB(10, 20, 31), 32);
    // Integer division gives (10 + 20 + 31) / 3 = 20. The usual weighting of 0.299, 0.587 and
    // 0.114 would come to about 18, so the pixel shows that the plain mean is used.
    bmp.BlackAndWhite();
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(20, 20, 20));
    CDIBitmap indexed;
    MakePattern(indexed, 3, 3, 8);
    const std::string before = Snapshot(indexed);
    // An 8-bit picture is left as it is, colour table included.
    indexed.BlackAndWhite();
    EXPECT_EQ(Snapshot(indexed), before);
}

// ---- 24-bit copies --------------------------------------------------------------------

class DibCopyAs24Bits : public ::testing::TestWithParam<int> {};

TEST_P(DibCopyAs24Bits, KeepsEveryColourAndTheResolution)
{
    CDIBitmap source;
    // With seven pixels a row ends in padding at every tested bit count below 32, so a copy that
    // ignored the row alignment would shift the colours from the second stored row on.
    MakePattern(source, 7, 5, GetParam());
    source.SetPelsPerMeter(1234, 5678);
    CDIBitmap copy;
    // The destination already holds a picture of another size and bit count, so the copy has to
    // replace it and not merely fill an empty object.
    MakePattern(copy, 2, 2, 8);
    ASSERT_TRUE(copy.CopyAs24Bits(source));
    EXPECT_EQ(copy.GetBitCount(), 24);
    LONG x = 0, y = 0;
    copy.GetPelsPerMeter(x, y);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, 5678);
    for (int py = 0; py < 5; ++py)
        for (int px = 0; px < 7; ++px)
            ASSERT_EQ(TopPixel(copy, px, py), TopPixel(source, px, py));
    EXPECT_TRUE(copy.IsReadyToJpegCompression());
}

INSTANTIATE_TEST_SUITE_P(BitCounts, DibCopyAs24Bits, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(DibEnsure24Bits, ReplacesOtherBitCountsAndKeepsTwentyFour)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 3, 4);
    const COLORREF corner = TopPixel(bmp, 5, 2);
    EXPECT_FALSE(bmp.IsReadyToJpegCompression());
    EXPECT_EQ(bmp.Ensure_24Bits(), S_OK);
    EXPECT_EQ(bmp.GetBitCount(), 24);
    EXPECT_EQ(TopPixel(bmp, 5, 2), corner);
    // The second call must find 24 bits and leave the buffer alone. An equal pointer shows that
    // the pixels were not moved to a new block, which comparing colours could not tell.
    const BYTE* bits = bmp.GetImageBitsPtr();
    EXPECT_EQ(bmp.Ensure_24Bits(), S_OK);
    EXPECT_EQ(bmp.GetImageBitsPtr(), bits);
}

TEST(DibEnsure24Bits, FailedCopyLeavesThePictureAndIsReported)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 3, 8);
    const std::string before = Snapshot(bmp);
    // The argument is the number of allocations still allowed, so 0 makes the very next one fail.
    // The setting outlives the call, and -1 switches it off again; without that, later allocations
    // would be affected too.
    dib::FailAllocationsAfter(0);
    EXPECT_EQ(bmp.Ensure_24Bits(), E_OUTOFMEMORY);
    dib::FailAllocationsAfter(-1);
    EXPECT_EQ(Snapshot(bmp), before);
    CDIBitmap empty;
    // Having no picture is reported differently from running out of memory: E_FAIL, not
    // E_OUTOFMEMORY.
    EXPECT_EQ(empty.Ensure_24Bits(), E_FAIL);
}

// ---- Filling and pasting ---------------------------------------------------------------

TEST(DibFill, FillsTheRectangleSeenFromTheTop)
{
    CDIBitmap bmp;
    MakePattern(bmp, 5, 4, 24);
    CDIBitmap before;
    before.CopyFrom(bmp);
    // Right and bottom are exclusive, as usual for a CRect: columns 1 and 2 of rows 0 and 1 are
    // filled, with rows counted from the top although a bottom-up DIB stores them the other way
    // round.
    bmp.Fill(CRect(1, 0, 3, 2), RGB(1, 2, 3));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(TopPixel(bmp, x, y), x >= 1 && x < 3 && y < 2 ? RGB(1, 2, 3) : TopPixel(before, x, y));
    CDIBitmap indexed;
    MakePattern(indexed, 5, 4, 8);
    const std::string was = Snapshot(indexed);
    indexed.Fill(CRect(0, 0, 5, 4), RGB(1, 2, 3));
    EXPECT_EQ(Snapshot(indexed), was);
}

TEST(DibFill, RectangleReachingOutsideIsAssertedAndCutToThePicture)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 3, 24);
    CLogRecorder log;
    // Only pixel (2, 2) of the 3 x 3 picture lies inside the rectangle. The right and bottom edges
    // both reach too far, which accounts for the two assertions, and the part inside is still
    // filled.
    bmp.Fill(CRect(2, 2, 6, 6), RGB(9, 9, 9));
    EXPECT_EQ(log.assertions.size(), 2u);
    EXPECT_EQ(TopPixel(bmp, 2, 2), RGB(9, 9, 9));
    EXPECT_NE(TopPixel(bmp, 1, 1), RGB(9, 9, 9));
}

TEST(DibPaste, EightBitPicturesWithOtherTablesDoNotMix)
{
    CDIBitmap target, source;
    MakePattern(target, 6, 6, 8);
    MakePattern(source, 2, 2, 8);
    // Flipping one bit is certain to change the entry. A single differing colour is enough to
    // refuse the paste, because the raw indices would then mean other colours in the target.
    source.GetColorTable()[3].rgbRed ^= 1;
    EXPECT_FALSE(target.IsFitForPaste(source));
    const std::string before = Snapshot(target);
    EXPECT_FALSE(target.Paste(source, CPoint(1, 1)));
    EXPECT_EQ(Snapshot(target), before);
}

class DibPasteCompatible : public ::testing::TestWithParam<int> {};

// Between pictures of one layout the pixel values move as they are, at any
// column (odd ones too for 1 and 4 bits), and nothing around them changes.
TEST_P(DibPasteCompatible, CopiesThePixelValues)
{
    const int bitCount = GetParam();
    CDIBitmap target, source, before;
    MakePattern(target, 11, 7, bitCount);
    MakePattern(source, 5, 3, bitCount);
    // Mirroring makes the source's columns run the other way from the pattern in the target, so
    // pixels that were not pasted, or were pasted in the wrong order, can be noticed.
    source.Mirror();
    before.CopyFrom(target);
    ASSERT_TRUE(target.IsFitForPaste(source));
    // The source covers columns 3 to 7 and rows 2 to 4. At 4 bits column 3 is the second half of a
    // byte and at 1 bit it lies within the first byte, so neighbouring pixels in shared bytes have
    // to survive.
    ASSERT_TRUE(target.Paste(source, CPoint(3, 2)));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            const bool inside = x >= 3 && x < 8 && y >= 2 && y < 5;
            ASSERT_EQ(TopPixel(target, x, y), inside ? TopPixel(source, x - 3, y - 2) : TopPixel(before, x, y))
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(BitCounts, DibPasteCompatible, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(DibPaste, OtherPicturesGoIntoATwentyFourBitOneByTheirColours)
{
    for (int bitCount : {1, 4, 8, 16, 32}) {
        CDIBitmap target, source;
        MakePattern(target, 6, 6, 24);
        MakePattern(source, 3, 2, bitCount);
        ASSERT_TRUE(target.IsFitForPaste(source));
        // The source ends exactly at the target's edges, 3 + 3 = 6 and 4 + 2 = 6, so this is also
        // the furthest position that still counts as inside.
        ASSERT_TRUE(target.Paste(source, CPoint(3, 4)));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(TopPixel(target, 3 + x, 4 + y), TopPixel(source, x, y)) << bitCount;
    }
}

TEST(DibPaste, TwentyFourBitsIntoAnIndexedPictureIsRefused)
{
    CDIBitmap target, source;
    MakePattern(target, 6, 6, 8);
    MakePattern(source, 2, 2, 24);
    EXPECT_FALSE(target.IsFitForPaste(source));
    EXPECT_FALSE(target.Paste(source, CPoint(0, 0)));
}

TEST(DibPaste, SourceReachingOutsideIsAssertedAndRefused)
{
    CDIBitmap target, source;
    MakePattern(target, 4, 4, 24);
    MakePattern(source, 2, 2, 24);
    const std::string before = Snapshot(target);
    CLogRecorder log;
    // The right edge would be 3 + 2 = 5 in a picture 4 wide. Unlike Fill, Paste does not cut the
    // rectangle down: it asserts, returns false and writes nothing.
    EXPECT_FALSE(target.Paste(source, CPoint(3, 0)));
    EXPECT_EQ(log.assertions, std::vector<std::string>{"(0 <= dest_rect.left) && (dest_rect.right <= GetWidth())"});
    EXPECT_EQ(Snapshot(target), before);
}

// ---- Mirroring and rotation -------------------------------------------------------------

class DibGeometry : public ::testing::TestWithParam<int> {};

TEST_P(DibGeometry, MirrorFlipsLeftToRight)
{
    CDIBitmap bmp, before;
    // An odd width leaves column 6 in place, and 13 pixels do not fill whole bytes at 1 or 4 bits,
    // so swapping bytes end to end would not be enough.
    MakePattern(bmp, 13, 3, GetParam());
    before.CopyFrom(bmp);
    bmp.Mirror();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(TopPixel(bmp, x, y), TopPixel(before, 12 - x, y)) << x << "," << y;
    bmp.Mirror();
    EXPECT_EQ(Snapshot(bmp), Snapshot(before));
}

TEST_P(DibGeometry, RotateMovesEveryPixelWhereTheAngleSays)
{
    const int bitCount = GetParam();
    // The sides differ so that an exchange of width and height is visible, and so that the new
    // width alone tells a quarter turn from a half turn below.
    const int w = 11, h = 6;
    CDIBitmap original;
    MakePattern(original, w, h, bitCount);
    original.SetPelsPerMeter(111, 222);
    struct Turn {
        CDIBitmap::eRotate angle;
        int newWidth;
        // Maps a position in the turned picture back to the one it came from. For eRotate90 the
        // new (0, 0) comes from the old (0, 5), so the bottom left corner moves to the top left: a
        // clockwise turn.
        std::function<CPoint(int, int)> oldOf;
    } turns[] = {
        {CDIBitmap::eRotate90, h, [&](int x, int y) { return CPoint(y, h - 1 - x); }},
        {CDIBitmap::eRotate270, h, [&](int x, int y) { return CPoint(w - 1 - y, x); }},
        {CDIBitmap::eRotate180, w, [&](int x, int y) { return CPoint(w - 1 - x, h - 1 - y); }},
    };
    for (const Turn& turn : turns) {
        CDIBitmap bmp;
        bmp.CopyFrom(original);
        bmp.Rotate(turn.angle);
        ASSERT_EQ(bmp.GetBitCount(), bitCount);
        ASSERT_EQ(bmp.GetWidth(), turn.newWidth);
        ASSERT_EQ(bmp.GetHeight(), turn.newWidth == w ? h : w);
        LONG px = 0, py = 0;
        bmp.GetPelsPerMeter(px, py);
        // The horizontal value stays 111 even after a quarter turn, so it is not exchanged with
        // the vertical one.
        EXPECT_EQ(px, 111);
        for (int y = 0; y < bmp.GetHeight(); ++y)
            for (int x = 0; x < bmp.GetWidth(); ++x) {
                const CPoint old = turn.oldOf(x, y);
                ASSERT_EQ(TopPixel(bmp, x, y), TopPixel(original, old.x, old.y)) << turn.angle << ": " << x << "," << y;
            }
        // Row padding and the bits behind the last pixel are zero.
        const std::size_t used = static_cast<std::size_t>(bmp.GetWidth()) * bitCount;
        for (int row = 0; row < bmp.GetHeight(); ++row) {
            const BYTE* p = bmp.GetImageBitsPtr() + row * bmp.DWAlignedBytesPerLine();
            // Bit 0 is the highest bit of the first byte, which holds the leftmost pixel. At 1 bit
            // and a width of 6, bits 6 to 31 of each row have to be zero.
            for (std::size_t bit = used; bit < 8 * bmp.DWAlignedBytesPerLine(); ++bit)
                ASSERT_EQ((p[bit / 8] >> (7 - bit % 8)) & 1, 0);
        }
    }
    CDIBitmap there;
    there.CopyFrom(original);
    there.Rotate(CDIBitmap::eRotate90);
    there.Rotate(CDIBitmap::eRotate270);
    // Opposite quarter turns must cancel out, so the full snapshot is compared and not just the
    // colours.
    EXPECT_EQ(Snapshot(there), Snapshot(original));
}

INSTANTIATE_TEST_SUITE_P(BitCounts, DibGeometry, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(DibRotate, OtherAnglesAreAssertedAndChangeNothing)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 2, 24);
    const std::string before = Snapshot(bmp);
    CLogRecorder log;
    bmp.Rotate(static_cast<CDIBitmap::eRotate>(45));
    EXPECT_EQ(Snapshot(bmp), before);
    EXPECT_EQ(log.assertions, std::vector<std::string>{"FALSE"});
    // One allocation is let through and the next one fails, so the failure comes in the middle of
    // the rotation, when part of the work has been done. The old picture must still be in place.
    dib::FailAllocationsAfter(1);
    bmp.Rotate(CDIBitmap::eRotate90);
    dib::FailAllocationsAfter(-1);
    EXPECT_EQ(Snapshot(bmp), before);
    // The recorder still holds the "FALSE" from the refused angle, so only the last entry is
    // checked.
    EXPECT_EQ(log.assertions.back(), "bAllocOk");
}

// ---- Cropping, borders and canvas --------------------------------------------------------

TEST(DibCrop, KeepsTheRectangle)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 8, 6, 4);
    before.CopyFrom(bmp);
    // Column 3 begins in the middle of a byte at 4 bits, so the rows cannot be copied as whole
    // bytes. The result holds the old columns 3 to 7 and rows 1 to 3.
    bmp.Crop(CRect(3, 1, 8, 4));
    ASSERT_EQ(bmp.GetSize(), CSize(5, 3));
    EXPECT_EQ(TopPixel(bmp, 0, 0), TopPixel(before, 3, 1));
    EXPECT_EQ(TopPixel(bmp, 4, 2), TopPixel(before, 7, 3));
}

TEST(DibCrop, RectangleOfTheOwnSizeChangesNothingWhereverItLies)
{
    CDIBitmap bmp;
    MakePattern(bmp, 8, 6, 24);
    const std::string before = Snapshot(bmp);
    // The rectangle is 8 by 6 but lies wholly outside the picture. Its size alone decides that
    // there is nothing to do, before its position matters.
    bmp.Crop(CRect(100, -50, 108, -44));
    EXPECT_EQ(Snapshot(bmp), before);
}

TEST(DibAddBorders, SurroundsThePictureWithTheColour)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 4, 3, 8);
    bmp.SetPelsPerMeter(3000, 4000);
    before.CopyFrom(bmp);
    // The arguments run top, bottom, left, right, and 1 means success. The 8-bit picture comes out
    // with 24 bits, so the border colour need not be in its colour table.
    ASSERT_EQ(bmp.AddBorders(1, 2, 3, 4, RGB(7, 8, 9)), 1);
    ASSERT_EQ(bmp.GetSize(), CSize(4 + 3 + 4, 3 + 1 + 2));
    EXPECT_EQ(bmp.GetBitCount(), 24);
    LONG x = 0, y = 0;
    bmp.GetPelsPerMeter(x, y);
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 4000);
    for (int py = 0; py < bmp.GetHeight(); ++py)
        for (int px = 0; px < bmp.GetWidth(); ++px) {
            const bool inside = px >= 3 && px < 7 && py >= 1 && py < 4;
            ASSERT_EQ(TopPixel(bmp, px, py), inside ? TopPixel(before, px - 3, py - 1) : RGB(7, 8, 9)) << px << "," << py;
        }
}

TEST(DibAddBorders, ZeroAddsNothingOnThatSideAndNegativeIsRefused)
{
    testsupport::CExpectedAssertions provoked({"> 0"});   // on purpose
    CDIBitmap bmp;
    MakePattern(bmp, 4, 3, 24);
    CLogRecorder log;
    // A zero width sets off the assertion for its side but does not stop the operation; left is
    // the only side that grows here, from 4 to 6 columns. A negative width, tried below, makes the
    // call return 0.
    ASSERT_EQ(bmp.AddBorders(0, 0, 2, 0, RGB(1, 1, 1)), 1);
    EXPECT_EQ(bmp.GetSize(), CSize(6, 3));
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"top > 0", "bottom > 0", "right > 0"}));
    const std::string before = Snapshot(bmp);
    EXPECT_EQ(bmp.AddBorders(1, -1, 1, 1, RGB(1, 1, 1)), 0);
    EXPECT_EQ(Snapshot(bmp), before);
}

TEST(DibCanvasSize, NegativeValuesCutWithoutFilling)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 10, 10, 24);
    before.CopyFrom(bmp);
    // Same argument order as AddBorders, but a negative value cuts from that side. One row or
    // column goes on all four sides, so the new (0, 0) is the old (1, 1).
    ASSERT_EQ(bmp.CanvasSize(-1, -1, -1, -1, RGB(255, 0, 0)), 1);
    ASSERT_EQ(bmp.GetSize(), CSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(TopPixel(bmp, x, y), TopPixel(before, x + 1, y + 1));
}

TEST(DibCanvasSize, GrowingOneSideAndCuttingAnother)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 5, 4, 24);
    before.CopyFrom(bmp);
    // Two rows are added above and three cut below, 4 + 2 - 3 = 3; two columns are cut on the left
    // and one added on the right, 5 - 2 + 1 = 4. Of the old picture only columns 2 to 4 of row 0
    // remain, now in row 2.
    ASSERT_EQ(bmp.CanvasSize(2, -3, -2, 1, RGB(0, 0, 5)), 1);
    ASSERT_EQ(bmp.GetSize(), CSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool old = y >= 2 && x < 3;
            ASSERT_EQ(TopPixel(bmp, x, y), old ? TopPixel(before, x + 2, y - 2) : RGB(0, 0, 5)) << x << "," << y;
        }
}

TEST(DibCanvasSize, NothingLeftIsRefused)
{
    CDIBitmap bmp;
    MakePattern(bmp, 5, 4, 24);
    const std::string before = Snapshot(bmp);
    // 4 - 2 - 2 leaves no rows, so the call returns 0 and the picture stays 5 x 4 for the next
    // one.
    EXPECT_EQ(bmp.CanvasSize(-2, -2, 0, 0, 0), 0);
    // The cut on the left takes all five old columns, yet the column added on the right leaves a
    // width of 1. The resulting size decides, not whether old pixels remain.
    EXPECT_EQ(bmp.CanvasSize(0, 0, -5, 1, 0), 1);
    EXPECT_EQ(bmp.GetSize(), CSize(1, 4));
    CDIBitmap other;
    MakePattern(other, 5, 4, 24);
    EXPECT_EQ(other.CanvasSize(0, 0, -3, -2, 0), 0);
    // The snapshot was taken from the first bitmap, which works because MakePattern gives the same
    // picture for the same arguments.
    EXPECT_EQ(Snapshot(other), before);
}

// ---- Resizing -----------------------------------------------------------------------------

// Pixels by memory row, as the resizing rules count them.
COLORREF MemoryPixel(const CDIBitmap& bmp, int x, int y) { return bmp.GetPixelColor(CPoint(x, y)); }

TEST(DibResize, HalvingTakesTheMiddleOfEachBlock)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 4, 4, 24);
    bmp.SetPelsPerMeter(100, 100);
    before.CopyFrom(bmp);
    // New pixel x comes from old pixel 2 * x + 1, and rows follow the same rule. Shrinking both
    // ways picks one pixel and does not average, unlike the mixed cases below.
    ASSERT_EQ(bmp.Resize(CSize(2, 2)), 1);
    EXPECT_EQ(MemoryPixel(bmp, 0, 0), MemoryPixel(before, 1, 1));
    EXPECT_EQ(MemoryPixel(bmp, 1, 0), MemoryPixel(before, 3, 1));
    EXPECT_EQ(MemoryPixel(bmp, 0, 1), MemoryPixel(before, 1, 3));
    EXPECT_EQ(MemoryPixel(bmp, 1, 1), MemoryPixel(before, 3, 3));
    // Starting at 1 makes sure the zeros are written by the call: resizing drops the resolution.
    LONG x = 1, y = 1;
    bmp.GetPelsPerMeter(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(DibResize, DoublingRepeatsEachPixel)
{
    CDIBitmap bmp, before;
    MakePattern(bmp, 2, 2, 8);
    before.CopyFrom(bmp);
    ASSERT_EQ(bmp.Resize(CSize(4, 4)), 1);
    EXPECT_EQ(bmp.GetBitCount(), 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(MemoryPixel(bmp, x, y), MemoryPixel(before, x / 2, y / 2));
}

TEST(DibResize, WiderAndLowerAveragesTheRowBlocks)
{
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(2, 4, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            bmp.SetPixelColor(RGB(static_cast<BYTE>(10 * y + x), static_cast<BYTE>(50 * y), 3), CPoint(x, y));
    ASSERT_EQ(bmp.Resize(CSize(4, 2)), 1);
    // Rows 0 and 1 make row 0, rows 2 and 3 row 1; columns repeat.
    EXPECT_EQ(MemoryPixel(bmp, 0, 0), RGB(5, 25, 3));
    // New column 2 comes from old column 1, whose red values in rows 0 and 1 are 1 and 11, with a
    // mean of 6. Green is the mean of 0 and 50.
    EXPECT_EQ(MemoryPixel(bmp, 2, 0), RGB(6, 25, 3));
    // Old column 1 again, now from rows 2 and 3: red (21 + 31) / 2 = 26 and green (100 + 150) / 2
    // = 125.
    EXPECT_EQ(MemoryPixel(bmp, 3, 1), RGB(26, 125, 3));
}

TEST(DibResize, NarrowerAndHigherAveragesTheColumnBlocks)
{
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(3, 1, 24));
    for (int x = 0; x < 3; ++x)
        bmp.SetPixelColor(RGB(static_cast<BYTE>(30 * x + 1), 0, 0), CPoint(x, 0));
    // The red values are 1, 31 and 61, so the first block averages to 16 and the last column
    // stands alone with 61. The single row is repeated for the second one.
    ASSERT_EQ(bmp.Resize(CSize(2, 2)), 1);
    // Scale 2/3: columns 0 and 1 (trunc 0, 0.67) make column 0, column 2 the other.
    EXPECT_EQ(MemoryPixel(bmp, 0, 0), RGB(16, 0, 0));
    EXPECT_EQ(MemoryPixel(bmp, 1, 1), RGB(61, 0, 0));
}

TEST(DibResize, SizeBelowOneIsRefused)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 3, 24);
    const std::string before = Snapshot(bmp);
    EXPECT_EQ(bmp.Resize(CSize(0, 3)), 0);
    EXPECT_EQ(bmp.Resize(CSize(3, -1)), 0);
    EXPECT_EQ(Snapshot(bmp), before);
}

// ---- Failed allocations ----------------------------------------------------------------------

struct FaultCase {
    const char* name;
    int bitCount;
    std::function<bool(CDIBitmap&)> operation;  // true when it reports success
};

class DibFaults : public ::testing::TestWithParam<FaultCase> {};

// Each allocation in turn fails: the operation either succeeds or reports
// failure and leaves the picture exactly as it was.
TEST_P(DibFaults, FailureLeavesTheOldPicture)
{
    const FaultCase& c = GetParam();
    CDIBitmap reference;
    MakePattern(reference, 7, 5, c.bitCount);
    bool succeeded = false;
    // n is the number of allocations allowed before one fails, so the failure moves one step
    // further each round until the operation needs no more. The limit of 20 stops the loop if it
    // cannot succeed at all.
    for (long n = 0; n < 20 && !succeeded; ++n) {
        CDIBitmap bmp;
        // A fresh copy for each round, made before failures are switched on, so that the copying
        // itself is not hit.
        bmp.CopyFrom(reference);
        const std::string before = Snapshot(bmp);
        dib::FailAllocationsAfter(n);
        succeeded = c.operation(bmp);
        // Switched off before the check, because a failing ASSERT_EQ leaves the test at once and
        // would carry the setting into later tests.
        dib::FailAllocationsAfter(-1);
        if (!succeeded) {
            ASSERT_EQ(Snapshot(bmp), before) << "allocation " << n;
        }
    }
    // Without this, an operation that reported failure in all 20 rounds would pass.
    EXPECT_TRUE(succeeded);
}

// Rotate and Crop are judged by their effect on the picture, the others by what they return.
// Ensure24Bits starts from 1 bit because a 24-bit picture would be kept as it is without a copy.
INSTANTIATE_TEST_SUITE_P(
    Operations, DibFaults,
    ::testing::Values(
        FaultCase{"Rotate", 4, [](CDIBitmap& b) { const std::string s = Snapshot(b); b.Rotate(CDIBitmap::eRotate90); return Snapshot(b) != s; }},
        FaultCase{"Crop", 8, [](CDIBitmap& b) { b.Crop(CRect(1, 1, 3, 3)); return b.GetWidth() == 2; }},
        FaultCase{"AddBorders", 8, [](CDIBitmap& b) { return b.AddBorders(1, 1, 1, 1, 0) == 1; }},
        FaultCase{"CanvasSize", 24, [](CDIBitmap& b) { return b.CanvasSize(1, -1, 2, -2, 0) == 1; }},
        FaultCase{"Resize", 8, [](CDIBitmap& b) { return b.Resize(CSize(3, 9)) == 1; }},
        FaultCase{"Ensure24Bits", 1, [](CDIBitmap& b) { return b.Ensure_24Bits() == S_OK; }}),
    [](const auto& info) { return std::string(info.param.name); });
