/*
 * Checks the helpers for colours, rectangles and fonts against fixed results. The colour and
 * rectangle tests are mostly plain calls, with tables of rows where the edge cases are many. The
 * font tests compare LOGFONTA records, then ask IsTrueType about families that fontconfig finds.
 * For that the fixture writes bitmap fonts and a configuration into a temporary folder and makes
 * fontconfig load them, which has to happen before the first question.
 */
#include "plaintools/ColorUtils.h"
#include "plaintools/FontUtils.h"
#include "plaintools/RectUtils.h"
#include "platform/logbook/logbook.h"

#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fontconfig/fontconfig.h>

namespace {

// The results are int here although RGBtoHLS fills BYTEs; the scale ends at 240, so they fit.
struct HlsRow {
    const char* name;
    COLORREF rgb;
    int hue;
    int lightness;
    int saturation;
};

class RGBtoHLSCases : public ::testing::TestWithParam<HlsRow> {};

TEST_P(RGBtoHLSCases, ConvertsOnThe240Scale)
{
    BYTE hue = 0, lightness = 0, saturation = 0;
    RGBtoHLS(GetParam().rgb, hue, lightness, saturation);
    EXPECT_EQ(hue, GetParam().hue);
    EXPECT_EQ(lightness, GetParam().lightness);
    EXPECT_EQ(saturation, GetParam().saturation);
    // Takes the RGB colour, despite its name, and must agree with the lightness from the full
    // conversion.
    EXPECT_EQ(LightnessFromHLS(GetParam().rgb), GetParam().lightness);
}

// Greys have no hue and report 160, the same number as blue, so hue means something only when
// saturation is not 0. A hue below 0 wraps: for RGB(255, 0, 64) it is (0 - 64) * 40 / 255, about
// -10, which becomes 230.
INSTANTIATE_TEST_SUITE_P(Rows, RGBtoHLSCases,
                         ::testing::Values(HlsRow{"white", RGB(255, 255, 255), 160, 240, 0},
                                           HlsRow{"black", RGB(0, 0, 0), 160, 0, 0},
                                           HlsRow{"grey", RGB(128, 128, 128), 160, 120, 0},
                                           HlsRow{"red", RGB(255, 0, 0), 0, 120, 240},
                                           HlsRow{"green", RGB(0, 255, 0), 80, 120, 240},
                                           HlsRow{"blue", RGB(0, 0, 255), 160, 120, 240},
                                           HlsRow{"redTowardsBlueWraps", RGB(255, 0, 64), 230, 120, 240},
                                           HlsRow{"lightGreen", RGB(200, 255, 230), 102, 214, 240}),
                         RowName<HlsRow>);

TEST(Colors, ContrastAndInversion)
{
    EXPECT_TRUE(ColorContrastIsOK(RGB(0, 0, 0), RGB(255, 255, 255)));
    EXPECT_TRUE(ColorContrastIsOK(RGB(255, 255, 255), RGB(0, 0, 0)));
    EXPECT_FALSE(ColorContrastIsOK(RGB(100, 100, 100), RGB(150, 150, 150)));   // exactly 300
    // The bound itself does not pass: a step of 50 in each channel gives 300 and fails, a step of
    // 51 gives 306 and passes.
    EXPECT_TRUE(ColorContrastIsOK(RGB(100, 100, 100), RGB(151, 151, 151)));
    EXPECT_FALSE(ColorContrastIsOK(RGB(0, 0, 0), RGB(0, 0, 255)));             // blue weighs little

    // Each colour byte becomes 255 minus itself, 0x30 turning into 0xCF, while the top byte comes
    // out as 0 whatever it held.
    EXPECT_EQ(InvertColor(0x00102030), 0x00EFDFCFu);
    EXPECT_EQ(InvertColor(0xFF000000), 0x00FFFFFFu);
}

struct NearestRow {
    const char* name;
    COLORREF color;
    int index;
};

class NearestStandardColor : public ::testing::TestWithParam<NearestRow> {};

TEST_P(NearestStandardColor, IsTheEntryOfTheSmallestDistanceAndTheLowestOfEqualOnes)
{
    EXPECT_EQ(FindNearestStandardColor(GetParam().color), GetParam().index);
}

// RGB(0, 64, 0) lies 64 from black and 64 from dark green (0, 128, 0), so index 0 wins. A search
// that let a later equal distance replace the earlier one would fail the tie rows.
INSTANTIATE_TEST_SUITE_P(
    Colours, NearestStandardColor,
    ::testing::Values(NearestRow{"nearMagentaDark", RGB(130, 2, 126), 5}, NearestRow{"nearYellow", RGB(250, 250, 5), 11},
                      NearestRow{"darkGreyToGrey", RGB(96, 96, 96), 7}, NearestRow{"orangeToRed", RGB(255, 64, 0), 9},
                      NearestRow{"paleToWhite", RGB(230, 240, 250), 15}, NearestRow{"tealDark", RGB(10, 120, 140), 6},
                      // Equal distances: the lower index wins.
                      NearestRow{"tieBlackAndGreen", RGB(0, 64, 0), 0},
                      NearestRow{"tieGreyAndSilver", RGB(160, 160, 160), 7},
                      NearestRow{"tieBlackAndPurple", RGB(64, 0, 64), 0},
                      NearestRow{"tieNavyAndTeal", RGB(0, 64, 128), 4}),
    RowName<NearestRow>);

TEST(StandardColors, EveryEntryIsItsOwnNearestAndHasItsName)
{
    // Also proves that no colour is in the table twice, because the lower index would then win for
    // both.
    for (int i = 0; i < kStandardColorCount; ++i)
        EXPECT_EQ(FindNearestStandardColor(GetStandardColor(i)), i);
    // Red in the low byte: index 1 is dark red, 12 blue.
    EXPECT_EQ(GetStandardColor(1), 0x000080u);
    EXPECT_EQ(GetStandardColor(12), 0xFF0000u);
    EXPECT_STREQ(GetStandardColorName(0), "Black");
    EXPECT_STREQ(GetStandardColorName(13), "Fuchsia");
    // A name past the end is an empty string, whereas GetStandardColor asserts there.
    EXPECT_STREQ(GetStandardColorName(16), "");
}

TEST(StandardColors, ANumberOutsideTheTableAssertsAndGivesBlack)
{
    // The list names the expected text once, though both calls below raise it; Seen holds an entry
    // for each.
    testsupport::CExpectedAssertions expected({"Invalid color"});
    EXPECT_EQ(GetStandardColor(16), 0u);
    EXPECT_EQ(GetStandardColor(-1), 0u);
    EXPECT_EQ(expected.Seen(), (std::vector<std::string>{"Invalid color", "Invalid color"}));
}

struct VisibleRow {
    const char* name;
    RECT rect;
    RECT expected;
    bool moved;
};

class InsureRectPartlyVisibleCases : public ::testing::TestWithParam<VisibleRow> {};

// A rectangle wholly outside is shifted, keeping its size, until ten pixels lie within the area.
// For "right" the left edge goes to 100 - 10 = 90 and the width of 50 puts the right edge at 140.
// Both axes are handled on their own, as "aboveAndRight" shows.
TEST_P(InsureRectPartlyVisibleCases, BringsTenPixelsBack)
{
    RECT area{0, 0, 100, 100};
    RECT rect = GetParam().rect;
    EXPECT_EQ(InsureRectPartlyVisible(&area, &rect), GetParam().moved);
    EXPECT_EQ(rect, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InsureRectPartlyVisibleCases,
    ::testing::Values(VisibleRow{"right", {200, 10, 250, 50}, {90, 10, 140, 50}, true},
                      VisibleRow{"left", {-80, 10, -30, 50}, {-40, 10, 10, 50}, true},
                      VisibleRow{"above", {10, -60, 50, -20}, {10, -30, 50, 10}, true},
                      VisibleRow{"below", {10, 300, 50, 340}, {10, 90, 50, 130}, true},
                      VisibleRow{"aboveAndRight", {300, -60, 340, -20}, {90, -30, 130, 10}, true},
                      VisibleRow{"touchingEdgeIsOutside", {10, -40, 50, 0}, {10, -30, 50, 10}, true},
                      VisibleRow{"overlappingStays", {90, 90, 190, 190}, {90, 90, 190, 190}, false}),
    RowName<VisibleRow>);

TEST(Rects, MoveCompareAndMeasure)
{
    RECT rect{5, 5, 15, 25};
    RECT target{100, 200, 300, 400};
    // Moves the rectangle to the target's top left corner; its size of 10 by 20 stays.
    RectForceIn(&rect, &target);
    EXPECT_EQ(rect, (RECT{100, 200, 110, 220}));

    RECT a{0, 0, 10, 10};
    RECT same = a;
    RECT inner{2, 2, 10, 8};
    RECT partly{5, 5, 15, 15};
    // The result is 1 when either rectangle contains the other, in whichever order they are
    // passed. Shared edges count as contained; a partial overlap gives 0.
    EXPECT_EQ(RectsFullyOverlap(&a, &same), 1);
    EXPECT_EQ(RectsFullyOverlap(&a, &inner), 1);
    EXPECT_EQ(RectsFullyOverlap(&inner, &a), 1);
    EXPECT_EQ(RectsFullyOverlap(&a, &partly), 0);

    EXPECT_EQ(RectArea(RECT{0, 0, 10, 20}), 200);
    // The sides are 200000 long, and their product does not fit in 32 bits.
    EXPECT_EQ(RectArea(RECT{-100000, -100000, 100000, 100000}), 40000000000L);

    RECT moved{5, 7, 15, 27};
    MoveRectToZeroZero(&moved);
    EXPECT_EQ(moved, (RECT{0, 0, 10, 20}));

    RECT zoomed{10, 10, 20, 20};
    // Moves each edge outwards by the amount, or inwards when it is negative, and works in place:
    // the second call starts from {8, 8, 22, 22}.
    ZoomRect(zoomed, 2);
    EXPECT_EQ(zoomed, (RECT{8, 8, 22, 22}));
    ZoomRect(zoomed, -5);
    EXPECT_EQ(zoomed, (RECT{13, 13, 17, 17}));
}

LOGFONTA Font(const char* face)
{
    LOGFONTA font;
    font.lfHeight = -13;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    // strncpy fills the rest of the count with zeros, so two fonts made here with the same name
    // agree behind the terminator as well.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

TEST(Fonts, CompareUpToTheFaceNamesEnd)
{
    LOGFONTA a = Font("Arial");
    LOGFONTA b = Font("Arial");
    // "Arial" ends with its zero at index 5, so these bytes lie outside the name and must not
    // affect the comparison.
    std::memset(b.lfFaceName + 6, 'x', 10);   // behind the terminating zero
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == Font("Arial Black"));
    EXPECT_FALSE(a == Font("Arian"));
    LOGFONTA heavier = a;
    heavier.lfWeight = 700;
    EXPECT_FALSE(a == heavier);
    LOGFONTA pitched = a;
    pitched.lfPitchAndFamily = 2;
    EXPECT_FALSE(a == pitched);

    // All three fields take part in the comparison. SetPrecisionAndQualityInLOGFONT overwrites
    // them with the values that a font from Font has, which makes the two equal again.
    LOGFONTA tuned = a;
    tuned.lfOutPrecision = 3;
    tuned.lfClipPrecision = 2;
    tuned.lfQuality = 5;
    EXPECT_FALSE(a == tuned);
    SetPrecisionAndQualityInLOGFONT(tuned);
    EXPECT_TRUE(a == tuned);
    EXPECT_EQ(GetTaskBarPosition(), tbpBottom);
}

// A bitmap font in the BDF format, which has no outlines.
std::string BitmapFont(const char* family)
{
    // Each row is one byte in hexadecimal, a bit for each pixel: FF is a full line and 81 only its
    // two ends, which draws a hollow square of 8 by 8, the size that BBX declares.
    std::string rows;
    for (int i = 0; i < 8; ++i)
        rows += i == 0 || i == 7 ? "FF\n" : "81\n";
    return std::string("STARTFONT 2.1\nFONT -misc-") + family +
           "-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
           "STARTPROPERTIES 3\nFAMILY_NAME \"" +
           family +
           "\"\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
           "SWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n" +
           rows + "ENDCHAR\nENDFONT\n";
}

// Points fontconfig at the DejaVu fonts (TrueType) and a folder of bitmap
// fonts of our own.
class TrueTypeFonts : public ::testing::Test {
protected:
    // Gives each family a file of its own, named by its index. The ASSERT at the end leaves only
    // this helper, so the calling test goes on after a failure.
    void UseFonts(const std::vector<std::string>& bitmapFamilies)
    {
        std::string folder = testsupport::MakeTempFolder("fonts");
        for (std::size_t i = 0; i < bitmapFamilies.size(); ++i)
            testsupport::WriteFile(folder + "/bitmap" + std::to_string(i) + ".bdf", BitmapFont(bitmapFamilies[i].c_str()));
        // Only the two folders named here are searched, so other fonts on the machine cannot
        // change the results.
        std::string config = folder + "/fonts.conf";
        testsupport::WriteFile(config, "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + folder +
                                           "</dir>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n</fontconfig>\n");
        ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
        // Fontconfig keeps the configuration it has loaded; without this call the new file and the
        // variable would have no effect on a process that already used it.
        ASSERT_TRUE(FcInitReinitialize());
    }
};

TEST_F(TrueTypeFonts, TellsOutlineFontsFromBitmapFonts)
{
    UseFonts({"QbxBitmapTest"});
    EXPECT_NE(IsTrueType("DejaVu Sans"), 0) << "fonts-dejavu-core is in scripts/debian-packages";
    // Family names match without regard to case.
    EXPECT_NE(IsTrueType("dejavu sans"), 0);
    EXPECT_EQ(IsTrueType("QbxBitmapTest"), 0);
    EXPECT_EQ(IsTrueType("No Such Family"), 0);
    EXPECT_EQ(IsTrueType(""), 0);
}

TEST_F(TrueTypeFonts, OneBitmapMemberMakesTheFamilyNotTrueType)
{
    // The bitmap font takes the name of an installed outline family, so that fontconfig lists both
    // kinds under one name.
    UseFonts({"DejaVu Sans Mono"});
    EXPECT_EQ(IsTrueType("DejaVu Sans Mono"), 0);
    // The control: a family without a bitmap member still counts as TrueType under the same
    // configuration.
    EXPECT_NE(IsTrueType("DejaVu Serif"), 0);
}

}  // namespace
