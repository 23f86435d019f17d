// Pictures written by Pillow (python3-pil) kept as CCompressedImage keeps
// them and decoded to Pillow's pixels; our re-encodings and exports read
// back by Pillow; an image item made of a link to a GIF file holds a JPEG
// Pillow opens. Cut, damaged and huge pictures give nothing.
#include "corestore/document/QBX.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/ImageData.h"
#include "platform/wintypes/sysmetrics.h"
#include "wintools/DIB.h"

#include "tests/support/dibpixels.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qbxtest::Compare;
using qbxtest::Difference;
using qbxtest::Composed;
using qbxtest::TopDownRgb;

// Writes every picture of the table into the folder, each with NAME.rgba:
// the pixels as Pillow reads them, RGBA, top row first.
constexpr char kMakePictures[] = R"PY(
import sys, struct, zlib
from PIL import Image, PngImagePlugin
folder = sys.argv[1]
W, H = 37, 23
def ramp(mode):
    im = Image.new('RGBA', (W, H))
    px = im.load()
    for y in range(H):
        for x in range(W):
            px[x, y] = (x * 255 // (W - 1), y * 255 // (H - 1), (x + y) * 255 // (W + H - 2), (x * 7 + y * 3) % 256)
    return im
def dump(name, im):
    im.save(folder + '/' + name + '.ref.png')
    with open(folder + '/' + name + '.rgba', 'wb') as f:
        f.write(im.convert('RGBA').tobytes())
base = ramp('RGBA')
rgb = base.convert('RGB')
rgb.save(folder + '/rgb.jpg', quality=92, dpi=(150, 150))
dump('rgb.jpg', Image.open(folder + '/rgb.jpg'))
rgb.convert('L').save(folder + '/gray.jpg', quality=90, dpi=(72, 72))
dump('gray.jpg', Image.open(folder + '/gray.jpg'))
rgb.save(folder + '/rgb.png', dpi=(96, 96))
dump('rgb.png', rgb)
base.save(folder + '/rgba.png')
dump('rgba.png', base)
pal = rgb.convert('P', palette=Image.ADAPTIVE, colors=16)
pal.save(folder + '/palette.png', transparency=3)
dump('palette.png', Image.open(folder + '/palette.png').convert('RGBA'))
g16 = Image.new('I;16', (W, H))
g16.putdata([(x * 65535 // (W - 1)) ^ (y * 977) & 0xFFFF for y in range(H) for x in range(W)])
g16.save(folder + '/gray16.png')
dump('gray16.png', Image.frombytes('L', (W, H), bytes(v >> 8 for v in g16.getdata())))
la = base.convert('LA')
la.save(folder + '/grayalpha.png')
dump('grayalpha.png', la)
info = PngImagePlugin.PngInfo()
info.add(b'bKGD', struct.pack('>HHH', 10, 200, 30))
base.save(folder + '/background.png', pnginfo=info)
dump('background.png', base)
rgb.convert('1').save(folder + '/one.bmp')
dump('one.bmp', Image.open(folder + '/one.bmp'))
rgb.convert('P', palette=Image.ADAPTIVE, colors=200).save(folder + '/eight.bmp')
dump('eight.bmp', Image.open(folder + '/eight.bmp'))
rgb.save(folder + '/twentyfour.bmp')
dump('twentyfour.bmp', rgb)
rgb.convert('P', palette=Image.ADAPTIVE, colors=64).save(folder + '/anim.gif')
dump('anim.gif', Image.open(folder + '/anim.gif'))
# BMPs other writers make: rows from the top (a negative height), and a
# file header whose size field is 0.
bmp = bytearray(open(folder + '/twentyfour.bmp', 'rb').read())
offset = struct.unpack_from('<I', bmp, 10)[0]
stride = (W * 3 + 3) // 4 * 4
rows = [bmp[offset + i * stride:offset + (i + 1) * stride] for i in range(H)]
topdown = bmp[:offset] + b''.join(reversed(rows))
struct.pack_into('<i', topdown, 22, -H)
open(folder + '/topdown.bmp', 'wb').write(topdown)
dump('topdown.bmp', Image.open(folder + '/topdown.bmp'))
nosize = bytearray(bmp)
struct.pack_into('<I', nosize, 2, 0)
open(folder + '/nosize.bmp', 'wb').write(nosize)
dump('nosize.bmp', Image.open(folder + '/nosize.bmp'))
# A JPEG under a PNG name.
open(folder + '/jpeg.png', 'wb').write(open(folder + '/rgb.jpg', 'rb').read())
dump('jpeg.png', Image.open(folder + '/jpeg.png'))
)PY";

// Reads what we wrote: "W H DPIX DPIY FORMAT" on the first line, and the
// pixels as RGBA into NAME.back.
constexpr char kReadBack[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
dpi = im.info.get('dpi', (0, 0))
print(im.size[0], im.size[1], round(float(dpi[0]), 2), round(float(dpi[1]), 2), im.format)
with open(sys.argv[1] + '.back', 'wb') as f:
    f.write(im.convert('RGBA').tobytes())
)PY";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PicturesPillow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Folder = testsupport::MakeTempFolder("pillow");
        std::string output;
        ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kMakePictures, s_Folder}, &output), 0) << output;
    }

    struct Back {
        int width = 0;
        int height = 0;
        double dpiX = 0;
        double dpiY = 0;
        std::string format;
        std::string rgba;
    };
    static Back ReadBack(const std::string& path)
    {
        std::string output;
        EXPECT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kReadBack, path}, &output), 0) << output;
        Back back;
        std::istringstream(output) >> back.width >> back.height >> back.dpiX >> back.dpiY >> back.format;
        back.rgba = ReadAll(path + ".back");
        return back;
    }
    static std::vector<BYTE> Rgb(const std::string& rgba)
    {
        std::vector<BYTE> out;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            out.insert(out.end(), {BYTE(rgba[i]), BYTE(rgba[i + 1]), BYTE(rgba[i + 2])});
        return out;
    }

    static std::string s_Folder;
};

std::string PicturesPillow::s_Folder;

struct PictureRow {
    const char* name;
    const char* file;
    CCompressedImage::ImageType stored;
    bool bKeptByteForByte;
    // Alpha composed on the window colour, or on the file's background.
    enum class Alpha { None, Window, FileBackground } alpha;
    // Pixels exactly (PNG) or nearly (JPEG): the worst and mean difference
    // allowed.
    int nWorst;
    double dMean;
};

class PillowPictures : public PicturesPillow, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(PillowPictures, AreKeptInTheirEncodingAndDecodeToPillowsPixels)
{
    const PictureRow& row = GetParam();
    const std::string path = s_Folder + "/" + row.file;
    CImageData image;
    ASSERT_TRUE(image.CreateFromFile(path.c_str())) << row.file;
    EXPECT_EQ(image.GetType(), row.stored);
    if (row.bKeptByteForByte) {
        std::string file = ReadAll(path);
        EXPECT_EQ(std::string(image.GetData().begin(), image.GetData().end()), file);
    }
    EXPECT_EQ(image.GetDimensions().cx, 37);
    EXPECT_EQ(image.GetDimensions().cy, 23);

    CDIBitmap dib;
    ASSERT_TRUE(image.GetDIB(dib));
    EXPECT_EQ(dib.GetBitCount(), 24);
    const std::string reference = ReadAll(path + ".rgba");
    std::vector<BYTE> expected;
    switch (row.alpha) {
    case PictureRow::Alpha::None: expected = Rgb(reference); break;
    case PictureRow::Alpha::Window: expected = Composed(reference, GetSysColor(COLOR_WINDOW)); break;
    case PictureRow::Alpha::FileBackground: expected = Composed(reference, RGB(10, 200, 30)); break;
    }
    Difference d = Compare(TopDownRgb(dib), expected);
    EXPECT_LE(d.worst, row.nWorst) << row.file;
    EXPECT_LE(d.mean, row.dMean) << row.file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PillowPictures,
    ::testing::Values(
        PictureRow {"RgbJpeg", "rgb.jpg", CCompressedImage::JPEG_IMAGE, true, PictureRow::Alpha::None, 2, 0.5},
        PictureRow {"GrayJpeg", "gray.jpg", CCompressedImage::JPEG_IMAGE, true, PictureRow::Alpha::None, 2, 0.5},
        PictureRow {"RgbPng", "rgb.png", CCompressedImage::PNG_IMAGE, true, PictureRow::Alpha::None, 0, 0},
        PictureRow {"RgbaPng", "rgba.png", CCompressedImage::PNG_IMAGE, true, PictureRow::Alpha::Window, 1, 0.5},
        PictureRow {"PaletteWithTransparency", "palette.png", CCompressedImage::PNG_IMAGE, true,
                    PictureRow::Alpha::Window, 1, 0.5},
        PictureRow {"Gray16Bit", "gray16.png", CCompressedImage::PNG_IMAGE, true, PictureRow::Alpha::None, 0, 0},
        PictureRow {"GrayAlpha", "grayalpha.png", CCompressedImage::PNG_IMAGE, true, PictureRow::Alpha::Window, 1,
                    0.5},
        PictureRow {"OwnBackground", "background.png", CCompressedImage::PNG_IMAGE, true,
                    PictureRow::Alpha::FileBackground, 1, 0.5},
        // BMP and GIF files are re-encoded as JPEG at quality 100.
        PictureRow {"OneBitBmp", "one.bmp", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None, 96, 6},
        PictureRow {"EightBitBmp", "eight.bmp", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None, 40, 3},
        PictureRow {"TwentyFourBitBmp", "twentyfour.bmp", CCompressedImage::JPEG_IMAGE, false,
                    PictureRow::Alpha::None, 40, 3},
        // 64 colours make sharper edges than the 8-bit BMP's 200.
        PictureRow {"Gif", "anim.gif", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None, 48, 5},
        // What the name promises but the bytes are not is read as the
        // bytes are, as a picture pasted or dropped is.
        PictureRow {"TopDownBmp", "topdown.bmp", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None, 40, 3},
        PictureRow {"BmpWithoutItsSize", "nosize.bmp", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None,
                    40, 3},
        PictureRow {"JpegNamedPng", "jpeg.png", CCompressedImage::JPEG_IMAGE, false, PictureRow::Alpha::None, 40, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PicturesPillow, ReencodingsAndExportsOpenInPillowWithTheirSizeDensityAndPixels)
{
    CImageData png;
    ASSERT_TRUE(png.CreateFromFile((s_Folder + "/rgb.png").c_str()));
    CDIBitmap pngPixels;
    ASSERT_TRUE(png.GetDIB(pngPixels));

    // PNG into JPEG and the JPEG exported: nearly the pixels, 96 dpi kept.
    CImageData jpeg(png);
    ASSERT_TRUE(jpeg.ChangeIntoJpeg());
    EXPECT_EQ(jpeg.GetType(), CCompressedImage::JPEG_IMAGE);
    const std::string jpegOut = s_Folder + "/out.jpg";
    ASSERT_TRUE(jpeg.ExportToFile(jpegOut.c_str()));
    Back back = ReadBack(jpegOut);
    EXPECT_EQ(back.format, "JPEG");
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    EXPECT_NEAR(back.dpiX, 96, 0.5);
    EXPECT_NEAR(back.dpiY, 96, 0.5);
    Difference d = Compare(Rgb(back.rgba), TopDownRgb(pngPixels));
    EXPECT_LE(d.worst, 40);
    EXPECT_LE(d.mean, 3);

    // The JPEG of Pillow into PNG: exactly what we decoded, its density kept.
    CImageData fromJpeg;
    ASSERT_TRUE(fromJpeg.CreateFromFile((s_Folder + "/rgb.jpg").c_str()));
    CDIBitmap jpegPixels;
    ASSERT_TRUE(fromJpeg.GetDIB(jpegPixels));
    ASSERT_TRUE(fromJpeg.ChangeIntoPng());
    const std::string pngOut = s_Folder + "/out.png";
    ASSERT_TRUE(fromJpeg.ExportToFile(pngOut.c_str()));
    back = ReadBack(pngOut);
    EXPECT_EQ(back.format, "PNG");
    EXPECT_NEAR(back.dpiX, 150, 0.5);
    EXPECT_EQ(Compare(Rgb(back.rgba), TopDownRgb(jpegPixels)).worst, 0);

    // Exports by the name: a PNG picture to ".jpg" becomes a JPEG, and to
    // ".bmp" a BMP file of exactly its pixels.
    ASSERT_TRUE(png.ExportToFile((s_Folder + "/as.jpg").c_str()));
    EXPECT_EQ(ReadBack(s_Folder + "/as.jpg").format, "JPEG");
    const std::string bmpOut = s_Folder + "/out.bmp";
    ASSERT_TRUE(png.ExportToFile(bmpOut.c_str()));
    back = ReadBack(bmpOut);
    EXPECT_EQ(back.format, "BMP");
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(Compare(Rgb(back.rgba), TopDownRgb(pngPixels)).worst, 0);
    // A name of no picture kind keeps the stored bytes.
    ASSERT_TRUE(png.ExportToFile((s_Folder + "/raw.dat").c_str()));
    EXPECT_EQ(ReadAll(s_Folder + "/raw.dat"), ReadAll(s_Folder + "/rgb.png"));

    // A grayscale JPEG of our own opens as one.
    CImageData gray;
    ASSERT_TRUE(gray.CreateFromDIB(pngPixels, CCompressedImage::JPEG_IMAGE, 90, true));
    ASSERT_TRUE(gray.ExportToFile((s_Folder + "/gray.out.jpg").c_str()));
    back = ReadBack(s_Folder + "/gray.out.jpg");
    for (std::size_t i = 0; i + 3 < back.rgba.size(); i += 4)
        ASSERT_TRUE(back.rgba[i] == back.rgba[i + 1] && back.rgba[i] == back.rgba[i + 2]);
}

// The JPEG's size and its quantization tables' entries as Pillow reads
// them: "W H FORMAT", then "table N min max" for each table.
constexpr char kJpegTables[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.size[0], im.size[1], im.format)
for n, table in sorted(im.quantization.items()):
    print('table', n, min(table), max(table))
)PY";

// A file link to a GIF changed into an image item: the picture is stored
// as a JPEG of quality 100 (every quantization entry 1), of the GIF's size
// and nearly its pixels; the link's file name is the caption.
TEST_F(PicturesPillow, ALinkedGifBecomesAJpegImageOfQualityOneHundred)
{
    CQBX doc;
    auto* pLink = dynamic_cast<CFileLinkNode*>(doc.CreateNode(NT_FILE_LINK, false));
    ASSERT_NE(pLink, nullptr);
    pLink->SetFilePath(s_Folder + "/anim.gif");
    ASSERT_EQ(CQBX::CanFillNodeFrom(NT_IMAGE, pLink), FT_FULL);
    auto* pImage = dynamic_cast<CImageNode*>(doc.CreateNode(NT_IMAGE, pLink, nullptr));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetCaption(), "anim.gif");
    const CImageData& content = pImage->GetContent();
    EXPECT_EQ(content.GetType(), CCompressedImage::JPEG_IMAGE);
    const std::string out = s_Folder + "/linked.gif.jpg";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.GetData().data()), static_cast<std::streamsize>(content.GetData().size()));

    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kJpegTables, out}, &output), 0) << output;
    std::istringstream lines(output);
    int width = 0, height = 0;
    std::string format;
    lines >> width >> height >> format;
    EXPECT_EQ(width, 37);
    EXPECT_EQ(height, 23);
    EXPECT_EQ(format, "JPEG");
    int tables = 0;
    std::string word;
    int n = 0, lowest = 0, highest = 0;
    while (lines >> word >> n >> lowest >> highest) {
        ++tables;
        EXPECT_EQ(lowest, 1) << "table " << n;
        EXPECT_EQ(highest, 1) << "table " << n;
    }
    EXPECT_GE(tables, 1) << output;
    Difference d = Compare(Rgb(ReadBack(out).rgba), Rgb(ReadAll(s_Folder + "/anim.gif.rgba")));
    EXPECT_LE(d.worst, 48);
    EXPECT_LE(d.mean, 5);
}

struct DamageRow {
    const char* name;
    const char* file;
    enum class Change { Cut, Flipped, HugeHeader, NotAPicture } change;
};

class DamagedPictures : public PicturesPillow, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedPictures, GiveFalseAndAnEmptyImage)
{
    std::string bytes = ReadAll(s_Folder + "/" + GetParam().file);
    switch (GetParam().change) {
    case DamageRow::Change::Cut: bytes.resize(bytes.size() / 3); break;
    case DamageRow::Change::Flipped:
        // The header's own bytes: the picture cannot be made out at all.
        for (std::size_t i = 2; i < 40 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
        break;
    case DamageRow::Change::HugeHeader: {
        // A PNG of 60000 x 60000 whose header chunk is whole (its CRC made
        // anew): refused before anything is decoded.
        const char side[4] = {0x00, 0x00, char(0xEA), 0x60};
        std::copy(side, side + 4, bytes.begin() + 16);
        std::copy(side, side + 4, bytes.begin() + 20);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()) + 12, 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        break;
    }
    case DamageRow::Change::NotAPicture: bytes = "This is no picture, only a text that claims a name."; break;
    }
    const std::string path = s_Folder + "/damaged_" + GetParam().name + "_" + GetParam().file;
    std::ofstream(path, std::ios::binary) << bytes;
    CImageData image;
    EXPECT_FALSE(image.CreateFromFile(path.c_str()));
    EXPECT_TRUE(image.IsEmpty());
    CDIBitmap dib;
    EXPECT_FALSE(image.GetDIB(dib));
    EXPECT_FALSE(dib.IsValid());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPictures,
                         ::testing::Values(DamageRow {"CutPng", "rgb.png", DamageRow::Change::Cut},
                                           DamageRow {"CutJpeg", "rgb.jpg", DamageRow::Change::Cut},
                                           DamageRow {"FlippedPng", "rgb.png", DamageRow::Change::Flipped},
                                           DamageRow {"FlippedJpeg", "rgb.jpg", DamageRow::Change::Flipped},
                                           DamageRow {"HugePng", "rgb.png", DamageRow::Change::HugeHeader},
                                           DamageRow {"TextAsPng", "rgb.png", DamageRow::Change::NotAPicture},
                                           DamageRow {"TextAsJpeg", "rgb.jpg", DamageRow::Change::NotAPicture},
                                           DamageRow {"TextAsBmp", "one.bmp", DamageRow::Change::NotAPicture}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
