// The picture printing arithmetic: scales as the screen shows the picture,
// fitted or into a target, and the cut into page-sized sections that
// covers every pixel once and always ends.
#include "wintools/ImagePrint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScaleRow {
    const char* name;
    CSize picture, output;
    bool bTarget;
    CSize target;
    bool bFit;
    CSize printed;
};

class ImagePrintScale : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ImagePrintScale, GivesThePrintedSize)
{
    const ScaleRow& row = GetParam();
    const CImagePrintScale scale = GetImagePrintScale(row.picture, row.output, row.bTarget ? &row.target : nullptr,
                                                      CSize(600, 600), CSize(96, 96), row.bFit);
    const CSize printed = GetPrintedImageSize(row.picture, scale);
    EXPECT_EQ(printed.cx, row.printed.cx);
    EXPECT_EQ(printed.cy, row.printed.cy);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImagePrintScale,
    ::testing::Values(
        // 600 / 96 = 6.25 printer pixels a screen pixel: the size on screen.
        ScaleRow {"AsOnTheScreen", {100, 50}, {4000, 5000}, false, {}, false, {625, 312}},
        // Larger than the page without fitting: as on the screen still.
        ScaleRow {"LargerThanThePage", {1000, 1000}, {4000, 5000}, false, {}, false, {6250, 6250}},
        ScaleRow {"AWidePictureFillsTheWidth", {100, 50}, {4000, 5000}, false, {}, true, {4000, 2000}},
        ScaleRow {"ATallPictureFillsTheHeight", {50, 100}, {4000, 5000}, false, {}, true, {2500, 5000}},
        ScaleRow {"ALargePictureShrinksToTheWidth", {2000, 1000}, {4000, 5000}, false, {}, true, {4000, 2000}},
        ScaleRow {"ATargetStretchesEachAxis", {100, 50}, {4000, 5000}, true, {300, 300}, true, {300, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImagePrintSections, CoverEveryPixelOnceInPageSizedPieces)
{
    const CImagePrintScale scale {10.0f, 10.0f};
    const auto sections = GetImagePrintSections(CSize(100, 100), CSize(300, 400), scale);
    // Columns of 30, 30, 30, 10 pixels; rows of 40, 40, 20.
    ASSERT_EQ(sections.size(), 12u);
    EXPECT_FALSE(sections.front().bNewPage);
    int pixels = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const CImagePrintSection& s = sections[i];
        EXPECT_EQ(s.bNewPage, i > 0);
        EXPECT_LE(s.printed.cx, 300);
        EXPECT_LE(s.printed.cy, 400);
        EXPECT_EQ(s.printed.cx, s.source.Width() * 10) << i;
        EXPECT_EQ(s.printed.cy, s.source.Height() * 10) << i;
        pixels += s.source.Width() * s.source.Height();
    }
    EXPECT_EQ(pixels, 100 * 100);
    // Row by row, left to right within a row.
    EXPECT_EQ(sections[3].source, CRect(90, 0, 100, 40));
    EXPECT_EQ(sections[4].source, CRect(0, 40, 30, 80));
    EXPECT_EQ(sections[11].source, CRect(90, 80, 100, 100));
}

TEST(ImagePrintSections, APictureThatFitsIsOneSection)
{
    const auto sections = GetImagePrintSections(CSize(100, 50), CSize(4000, 5000), CImagePrintScale {6.25f, 6.25f});
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].source, CRect(0, 0, 100, 50));
    EXPECT_EQ(sections[0].printed, CSize(625, 312));
}

// An output narrower than one scaled pixel still takes a pixel a section.
TEST(ImagePrintSections, AnOutputNarrowerThanAPixelStillEnds)
{
    const auto sections = GetImagePrintSections(CSize(3, 2), CSize(5, 5), CImagePrintScale {10.0f, 10.0f});
    int pixels = 0;
    for (const CImagePrintSection& s : sections)
        pixels += s.source.Width() * s.source.Height();
    EXPECT_EQ(pixels, 6);
    EXPECT_LE(sections.size(), 6u * 4u);
}

TEST(ImagePrintSections, NothingForAnEmptyPictureOrOutput)
{
    EXPECT_TRUE(GetImagePrintSections(CSize(0, 10), CSize(100, 100), {}).empty());
    EXPECT_TRUE(GetImagePrintSections(CSize(10, 10), CSize(100, 0), {}).empty());
}

}  // namespace
