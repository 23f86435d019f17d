// Bitmaps against Debian's Pillow: BMP files we write are the bytes Pillow
// writes (but for the padding this program's files have always had) and
// Pillow reads them back pixel for pixel; the picture loader reads JPEG, GIF,
// icon and BMP files that Pillow wrote with the pixels Pillow decodes.
#include "wintools/tests/dibtest.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace dibtest;

namespace {

// Pillow's pixels of a file: RRGGBBAA per pixel, rows from the top.
struct PillowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::vector<unsigned>> rows;
};

PillowPixels ReadWithPillow(const std::string& path)
{
    std::istringstream in(RunPictures({"pixels", path}));
    PillowPixels out;
    in >> out.width >> out.height;
    for (int y = 0; y < out.height; ++y) {
        std::vector<unsigned> row;
        for (int x = 0; x < out.width; ++x) {
            std::string hex;
            in >> hex;
            row.push_back(static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
        }
        out.rows.push_back(row);
    }
    return out;
}

COLORREF ColourOf(unsigned rgba) { return RGB(static_cast<BYTE>(rgba >> 24), static_cast<BYTE>(rgba >> 16), static_cast<BYTE>(rgba >> 8)); }

std::string TempPath(const std::string& name) { return testsupport::MakeTempFolder() + "/" + name; }

class ScreenMetrics {
public:
    // After the application object, which reads the screen's own.
    ScreenMetrics(int dpi, int bits)
    {
        gdi::EnsureGuiApplication();
        SetScreenMetrics(dpi, dpi, bits);
    }
    ~ScreenMetrics() { SetScreenMetrics(96, 96, 32); }
};

}  // namespace

class PillowReadsOurBmp : public ::testing::TestWithParam<int> {};

TEST_P(PillowReadsOurBmp, PixelForPixel)
{
    CDIBitmap bmp;
    MakePattern(bmp, 13, 7, GetParam());
    const std::string path = TempPath("ours.bmp");
    testsupport::WriteFile(path, SaveBytes(bmp, true));
    const PillowPixels pillow = ReadWithPillow(path);
    ASSERT_EQ(pillow.width, 13);
    ASSERT_EQ(pillow.height, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            COLORREF ours = TopPixel(bmp, x, y);
            // Pillow scales 5-bit channels by 255 / 31 where Windows shifts.
            if (GetParam() == 16) {
                auto scale = [](BYTE c) { return static_cast<BYTE>((c >> 3) * 255 / 31); };
                ours = RGB(scale(GetRValue(ours)), scale(GetGValue(ours)), scale(GetBValue(ours)));
            }
            ASSERT_EQ(ColourOf(pillow.rows[y][x]), ours) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(BitCounts, PillowReadsOurBmp, ::testing::Values(1, 4, 8, 16, 24, 32));

struct PillowMode {
    const char* mode;
    int bitCount;
    DWORD colours;
};

class OurBmpBytes : public ::testing::TestWithParam<PillowMode> {};

// The same picture written by Pillow and by Save: equal bytes, except that
// our file carries 2 zero bytes more (its length a multiple of 4), which its
// size field and biSizeImage count. Load reads Pillow's file as the picture.
TEST_P(OurBmpBytes, AreThoseOfPillowWithThePadding)
{
    const PillowMode& m = GetParam();
    const int w = 19, h = 6;
    const std::string path = TempPath("pillow.bmp");
    RunPictures({"bmp", m.mode, std::to_string(w), std::to_string(h), path});
    const std::string pillow = testsupport::ReadFile(path);

    CDIBitmap bmp;
    MakePattern(bmp, w, h, m.bitCount);
    if (m.bitCount == 1) {
        bmp.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
        bmp.GetColorTable()[1] = RGBQUAD{255, 255, 255, 255};  // as Pillow writes it
    }
    bmp.GetHeader()->biClrUsed = m.colours;
    bmp.GetHeader()->biClrImportant = m.colours;
    bmp.SetPelsPerMeter(3780, 3780);
    const std::string ours = SaveBytes(bmp, true);

    std::string expected = pillow;
    expected.replace(2, 4, PutLe32(static_cast<unsigned>(pillow.size() + 2)));
    expected.replace(34, 4, PutLe32(Le32(pillow, 34) + 2));
    expected += std::string(2, '\0');
    EXPECT_EQ(ours.size(), expected.size());
    const auto differ = std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end());
    EXPECT_TRUE(ours == expected) << "the files differ from byte " << (differ.first - ours.begin());

    CDIBitmap loaded;
    ASSERT_TRUE(LoadBytes(loaded, pillow, true));
    EXPECT_EQ(loaded.GetBitCount(), m.bitCount);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(TopPixel(loaded, x, y), TopPixel(bmp, x, y));
}

INSTANTIATE_TEST_SUITE_P(Modes, OurBmpBytes,
                         ::testing::Values(PillowMode{"1", 1, 2}, PillowMode{"P", 8, 256}, PillowMode{"RGB", 24, 0},
                                           PillowMode{"RGBA", 32, 0}),
                         [](const auto& info) {
                             return info.param.mode == std::string("1") ? std::string("OneBit")
                                                                        : std::string(info.param.mode);
                         });

// ---- The picture loader -----------------------------------------------------------------------

class AnyFile : public ::testing::Test {
protected:
    // Loads the file through CreateFromAnyFile and compares with Pillow's
    // pixels; transparent ones show the black of a new screen bitmap.
    void ExpectLikePillow(const std::string& path, CDIBitmap& bmp)
    {
        IStream* stream = StreamOf(testsupport::ReadFile(path));
        ASSERT_EQ(bmp.CreateFromAnyFile(stream), 1);
        stream->Release();
        const PillowPixels pillow = ReadWithPillow(path);
        ASSERT_EQ(bmp.GetWidth(), pillow.width);
        ASSERT_EQ(bmp.GetHeight(), pillow.height);
        for (int y = 0; y < pillow.height; ++y)
            for (int x = 0; x < pillow.width; ++x) {
                const unsigned p = pillow.rows[y][x];
                ASSERT_EQ(TopPixel(bmp, x, y), (p & 0xFF) == 0 ? 0 : ColourOf(p)) << x << "," << y;
            }
    }
};

TEST_F(AnyFile, JpegAsPillowDecodesIt)
{
    const std::string path = TempPath("p.jpg");
    RunPictures({"jpeg", "37", "21", "90", path});
    CDIBitmap bmp;
    ExpectLikePillow(path, bmp);
    // The screen's depth: 32 bits, fourth bytes 0.
    EXPECT_EQ(bmp.GetBitCount(), 32);
    EXPECT_EQ(bmp.GetHeader()->biCompression, BI_RGB);
    for (DWORD i = 3; i < bmp.GetBitsSize(); i += 4)
        ASSERT_EQ(bmp.GetImageBitsPtr()[i], 0);
}

TEST_F(AnyFile, InterlacedGifWithATransparentColour)
{
    const std::string path = TempPath("p.gif");
    RunPictures({"gif", "20", "18", path});
    CDIBitmap bmp;
    ExpectLikePillow(path, bmp);
    int transparent = 0;
    for (const auto& row : ReadWithPillow(path).rows)
        for (unsigned p : row)
            transparent += (p & 0xFF) == 0;
    EXPECT_GT(transparent, 0);
}

TEST_F(AnyFile, IconTakesTheImageOfTheSystemSize)
{
    const std::string path = TempPath("p.ico");
    RunPictures({"ico", path});
    CDIBitmap bmp;
    ExpectLikePillow(path, bmp);
    EXPECT_EQ(bmp.GetSize(), CSize(32, 32));
}

TEST_F(AnyFile, BmpFilesOfPillow)
{
    for (const char* mode : {"1", "P", "RGB"}) {
        const std::string path = TempPath("p.bmp");
        RunPictures({"bmp", mode, "9", "5", path});
        CDIBitmap bmp;
        ExpectLikePillow(path, bmp);
    }
}

TEST_F(AnyFile, ScreenDepthAndResolutionDecideTheBitmap)
{
    const std::string path = TempPath("p.jpg");
    RunPictures({"jpeg", "30", "20", "95", path});
    ScreenMetrics screen(192, 24);
    CDIBitmap bmp;
    ExpectLikePillow(path, bmp);
    EXPECT_EQ(bmp.GetBitCount(), 24);
}

TEST_F(AnyFile, DamagedAndUnknownDataLeaveTheBitmapEmpty)
{
    const std::string path = TempPath("p.jpg");
    RunPictures({"jpeg", "40", "40", "90", path});
    const std::string jpeg = testsupport::ReadFile(path);
    for (const std::string& bytes : {jpeg.substr(0, jpeg.size() / 2), std::string("plain text, no picture"), std::string()}) {
        IStream* stream = StreamOf(bytes);
        CDIBitmap bmp;
        MakePattern(bmp, 2, 2, 24);
        EXPECT_EQ(bmp.CreateFromAnyFile(stream), 0) << bytes.size();
        EXPECT_FALSE(bmp.IsValid());
        stream->Release();
    }
}
