// Old image items: pictures written by Pillow (python3-pil) come over with
// their bytes, decode to Pillow's pixels (alpha over the window colour, or
// over the file's own background) through the old and the current picture
// alike, and go out again byte for byte; the record at the versions where
// it changes; damaged pictures are faults of their item.
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/ImageData.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/dibpixels.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "wintools/DIB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qbxtest::Composed;
using qbxtest::TopDownRgb;

using convtest::CImport;
using convtest::Hex;
using convtest::RootRecipe;

// Each picture with NAME.rgba beside it: the pixels as Pillow reads them,
// RGBA, top row first.
constexpr char kMakePictures[] = R"PY(
import sys, struct
from PIL import Image, PngImagePlugin
folder = sys.argv[1]
W, H = 29, 17
base = Image.new('RGBA', (W, H))
px = base.load()
for y in range(H):
    for x in range(W):
        px[x, y] = (x * 255 // (W - 1), y * 255 // (H - 1), (x * 5 + y * 11) % 256, (x * 7 + y * 3) % 256)
rgb = base.convert('RGB')
def dump(name, im):
    with open(folder + '/' + name + '.rgba', 'wb') as f:
        f.write(im.convert('RGBA').tobytes())
rgb.save(folder + '/rgb.jpg', quality=90)
dump('rgb.jpg', Image.open(folder + '/rgb.jpg'))
rgb.convert('L').save(folder + '/grey.jpg', quality=85)
dump('grey.jpg', Image.open(folder + '/grey.jpg'))
rgb.convert('P', palette=Image.ADAPTIVE, colors=12).save(folder + '/palette.png', transparency=2)
dump('palette.png', Image.open(folder + '/palette.png').convert('RGBA'))
rgb.convert('L').save(folder + '/grey.png')
dump('grey.png', Image.open(folder + '/grey.png'))
g16 = Image.new('I;16', (W, H))
g16.putdata([(x * 65535 // (W - 1)) ^ (y * 1231) & 0xFFFF for y in range(H) for x in range(W)])
g16.save(folder + '/grey16.png')
dump('grey16.png', Image.frombytes('L', (W, H), bytes(v >> 8 for v in g16.getdata())))
info = PngImagePlugin.PngInfo()
info.add(b'bKGD', struct.pack('>HHH', 200, 40, 90))
base.save(folder + '/background.png', pnginfo=info)
dump('background.png', base)
gamma = PngImagePlugin.PngInfo()
gamma.add(b'gAMA', struct.pack('>I', 45455))
rgb.save(folder + '/gamma.png', pnginfo=gamma)
dump('gamma.png', rgb)
)PY";

// Lets byte vectors be compared with file contents held in strings, and makes a mismatch print as
// readable hex.
std::string HexOf(const std::vector<BYTE>& bytes)
{
    return Hex(std::string(bytes.begin(), bytes.end()));
}

// Returns the root's child at the index as an image, or null when it is something else. The
// content is loaded on demand, so MakeSureLoaded has to run before a test looks at the picture.
CImageNode* ImageAt(CImport& import, int index)
{
    auto* pImage = dynamic_cast<CImageNode*>(import.File().GetFileItem()->GetNode(index, 0));
    if (pImage)
        pImage->MakeSureLoaded();
    return pImage;
}

// One generated picture and how closely its decoded pixels must match Pillow's.
struct PictureRow {
    std::string name;
    std::string file;
    ::CCompressedImage::ImageType type;
    // What lies behind translucent pixels in the expected image. None is for opaque pictures,
    // Window for alpha without a background of its own, FileBackground for a PNG whose bKGD chunk
    // names a colour.
    enum class Alpha { None, Window, FileBackground } alpha;
    // The largest difference allowed in a colour channel: 0 for plain grey PNGs, 1 where blending
    // or gamma handling may round differently, 2 for JPEG.
    int worst;   // JPEG decoders may differ by a step
};

class OldImagePillow : public ::testing::TestWithParam<PictureRow> {
protected:
    // Runs once before the first row, so one Python process makes the pictures for all rows. It is
    // static, as no test object exists yet, and so the folder it fills has to be static too.
    // Pillow must be installed for /usr/bin/python3.
    static void SetUpTestSuite()
    {
        s_Folder = testsupport::MakeTempFolder("oldpillow");
        std::string output;
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", kMakePictures, s_Folder}, &output), 0) << output;
    }
    static std::string s_Folder;
};

std::string OldImagePillow::s_Folder;

// Follows one picture along the whole way: built into an old file, imported, compared by bytes and
// by pixels, decoded again by the old class, then written back and dumped by the builder.
TEST_P(OldImagePillow, KeepsItsBytesDecodesToPillowsPixelsAndGoesOutAsItCame)
{
    const PictureRow& row = GetParam();
    const std::string picture = s_Folder + "/" + row.file;
    const std::string bytes = testsupport::ReadFile(picture);
    // An empty file would make the later byte comparisons meaningless, so a picture that was not
    // generated stops the row here.
    ASSERT_FALSE(bytes.empty());
    const std::string folder = testsupport::MakeTempFolder("oldimage");
    convtest::BuildOldFile(
        RootRecipe(93, R"({"kind": "image", "caption": "pic", "picture": {"file": ")" + picture + "\"}}"),
        folder + "/old.wd2");

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CImageNode* pImage = ImageAt(import, 0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetCaption(), "pic");
    // The leading colons pick the current class; old_qb has a CImageData of its own, which the
    // record tests further down use.
    const ::CImageData& current = pImage->GetContent();
    EXPECT_EQ(current.GetType(), row.type);
    // The import must hand over the compressed bytes themselves. Encoding the picture again would
    // change them even if the pixels looked the same.
    EXPECT_EQ(HexOf(current.GetData()), Hex(bytes));

    std::vector<BYTE> expected;
    const std::string reference = testsupport::ReadFile(picture + ".rgba");
    switch (row.alpha) {
    // These references have alpha 255 throughout, so the black underneath does not show.
    case PictureRow::Alpha::None: expected = Composed(reference, RGB(0, 0, 0)); break;
    case PictureRow::Alpha::Window: expected = Composed(reference, GetSysColor(COLOR_WINDOW)); break;
    // The same colour that the script puts into the bKGD chunk. The top left pixel has alpha 0 (x
    // and y are 0 in the script's formula), so it must come out as exactly this colour, give or
    // take the row's tolerance.
    case PictureRow::Alpha::FileBackground: expected = Composed(reference, RGB(200, 40, 90)); break;
    }
    CDIBitmap dib;
    ASSERT_TRUE(current.GetDIB(dib));
    EXPECT_LE(qbxtest::Compare(TopDownRgb(dib), expected).worst, row.worst);
    // The old picture decodes the same bytes to the same pixels.
    old_qb::CCompressedImage old;
    // The old class gets the file's bytes directly, not those of the imported node, so its
    // decoding is tested apart from the import.
    ASSERT_TRUE(old.SetData(std::vector<BYTE>(bytes.begin(), bytes.end()), row.type));
    CDIBitmap oldDib;
    ASSERT_TRUE(old.GetDIB(oldDib));
    // No tolerance here, even for JPEG: the old and the current class must agree exactly, although
    // both may differ from Pillow by a step.
    EXPECT_EQ(TopDownRgb(oldDib), TopDownRgb(dib));
    // The size comes from W and H in the script. A row of 29 pixels takes 87 bytes at 24 bits and
    // is padded to 88 in a DIB, so code that forgets the padding shifts each following row.
    EXPECT_EQ(old.GetDimensions().cx, 29);
    EXPECT_EQ(old.GetDimensions().cy, 17);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // The dump must show type, bytes and zoom in a row. The recipe gives no zoom, and -1 stands
    // for that on the way out as well.
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(dump.find("\"picture\": {\"type\": " + std::to_string(row.type) + ", \"hex\": \"" + Hex(bytes) +
                        "\"}, \"zoom\": -1"),
              std::string::npos)
        << dump.substr(0, 400);
}

// For the 16-bit picture the reference keeps the high byte of each sample, so 0x12FF must become
// 0x12 and rounding up would fail at tolerance 0. The gamma row compares with the uncorrected
// pixels, so applying the gAMA value visibly would fail too.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldImagePillow,
    ::testing::Values(
        PictureRow{"Jpeg", "rgb.jpg", ::CCompressedImage::JPEG_IMAGE, PictureRow::Alpha::None, 2},
        PictureRow{"GreyJpeg", "grey.jpg", ::CCompressedImage::JPEG_IMAGE, PictureRow::Alpha::None, 2},
        PictureRow{"PaletteWithTransparency", "palette.png", ::CCompressedImage::PNG_IMAGE, PictureRow::Alpha::Window,
                   1},
        PictureRow{"Grey", "grey.png", ::CCompressedImage::PNG_IMAGE, PictureRow::Alpha::None, 0},
        PictureRow{"Grey16Bit", "grey16.png", ::CCompressedImage::PNG_IMAGE, PictureRow::Alpha::None, 0},
        PictureRow{"OwnBackground", "background.png", ::CCompressedImage::PNG_IMAGE,
                   PictureRow::Alpha::FileBackground, 1},
        PictureRow{"Gamma", "gamma.png", ::CCompressedImage::PNG_IMAGE, PictureRow::Alpha::None, 1}),
    RowName<PictureRow>);

// ---- The record at its versions ---------------------------------------------------------

// A 2 by 1 JPEG of ours, to stand in the records.
std::vector<BYTE> SmallJpeg()
{
    // The pixels are not set, since the records need a valid JPEG and not a particular image.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    CDIBitmap dib;
    EXPECT_TRUE(dib.Create(2, 1, 24));
    std::vector<BYTE> out;
    EXPECT_TRUE(::CCompressedImage::EncodeDIB(dib, ::CCompressedImage::JPEG_IMAGE, 90, false, out));
    return out;
}

// One record at one version and what must be read from it; the version decides which fields are in
// the data.
struct RecordRow {
    std::string name;
    int version;
    // The item's fields after "kind" (JSON, each with its comma); PICTURE
    // stands for the small JPEG's hex.
    std::string fields;
    LONG type;         // the encoding read
    bool bSameBytes;   // the bytes read are the JPEG's
    // -1 means no zoom, either because the version has none or because the record says so. Other
    // values are limited to 5 to 500: 3 becomes 5, 900 becomes 500 and 150 stays.
    SHORT zoom;
};

class OldImageRecord : public ::testing::TestWithParam<RecordRow> {};

TEST_P(OldImageRecord, ReadsWhatItsVersionHolds)
{
    const RecordRow& row = GetParam();
    const std::vector<BYTE> jpeg = SmallJpeg();
    std::string fields = row.fields;
    const std::string mark = "PICTURE";
    // Rows without the mark pass through unchanged, which the empty and the external item rely on.
    if (auto at = fields.find(mark); at != std::string::npos)
        fields.replace(at, mark.size(), HexOf(jpeg));
    const std::string folder = testsupport::MakeTempFolder("oldimagerecord");
    // The builder writes the bare item here, without a file around it, so nothing in the bytes
    // tells the reader their version.
    convtest::RunBuilder({"item",
                          convtest::WriteRecipeFile("{\"version\": " + std::to_string(row.version) +
                                                    ", \"item\": {\"kind\": \"image\", \"caption\": \"c\"" + fields +
                                                    "}}"),
                          folder + "/item.bin"});
    std::string bytes = testsupport::ReadFile(folder + "/item.bin");

    CLegacyImport converter;   // publishes the parameters
    // Serialize takes the version from these shared parameters. It has to be set after the
    // converter exists, which publishes them, and before the read; with another version the reader
    // would expect other fields.
    old_qb::GetConverterParameters().CurrentArchiveVersion = row.version;
    old_qb::CImageData item;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    item.Serialize(ar);
    // Nothing may be left over: a reader that missed the encoding byte or the zoom of its version
    // would leave bytes here or run past the end.
    EXPECT_EQ(ar.GetRemaining(), 0u);
    EXPECT_EQ(item.m_Picture.GetType(), row.type);
    if (row.bSameBytes) {
        EXPECT_EQ(HexOf(item.m_Picture.GetData()), HexOf(jpeg));
    }
    EXPECT_EQ(item.m_nZoom, row.zoom);
}

// The rows stand on both sides of each change: 73 and 74 for the encoding byte, 83 and 84 for the
// zoom. In the first row the recipe asks for type 2, but version 73 cannot store it, so 1 is read.
// The unknown type 5 is kept as it is, as reading a record does not judge the encoding.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldImageRecord,
    ::testing::Values(
        // Below 74 there is no encoding byte: every picture is a JPEG.
        RecordRow{"V73NoEncodingByte", 73, R"(, "picture": {"type": 2, "hex": "PICTURE"})", 1, true, -1},
        RecordRow{"V74Png", 74, R"(, "picture": {"type": 2, "hex": "PICTURE"})", 2, true, -1},
        RecordRow{"V74UnknownEncodingKept", 74, R"(, "picture": {"type": 5, "hex": "PICTURE"})", 5, true, -1},
        RecordRow{"V83NoZoom", 83, R"(, "picture": {"type": 1, "hex": "PICTURE"})", 1, true, -1},
        RecordRow{"V84ZoomBelowRange", 84, R"(, "picture": {"type": 1, "hex": "PICTURE"}, "zoom": 3)", 1, true, 5},
        RecordRow{"V84ZoomAboveRange", 84, R"(, "picture": {"type": 1, "hex": "PICTURE"}, "zoom": 900)", 1, true,
                  500},
        RecordRow{"V84ZoomKept", 84, R"(, "picture": {"type": 1, "hex": "PICTURE"}, "zoom": 150)", 1, true, 150},
        RecordRow{"V93Empty", 93, "", 0, false, -1},
        RecordRow{"V93ZoomNone", 93, R"(, "picture": {"type": 1, "hex": "PICTURE"}, "zoom": -1)", 1, true, -1},
        // An external item's record holds no picture: a 1 by 1 JPEG stands in.
        RecordRow{"V93External", 93, R"(, "external": "pic.jpg", "zoom": 80)", 1, false, 80}),
    RowName<RecordRow>);

TEST(OldImageRecord, AnExternalItemHoldsAOnePixelPlaceholder)
{
    CLegacyImport converter;
    old_qb::CImageData item;
    item.MakePlaceholder();
    EXPECT_EQ(item.m_Picture.GetType(), 1);
    EXPECT_EQ(item.m_Picture.GetDimensions().cx, 1);
    EXPECT_EQ(item.m_Picture.GetDimensions().cy, 1);
}

TEST(OldImageRecord, AShortPictureEndsTheRead)
{
    const std::string folder = testsupport::MakeTempFolder("oldimageshort");
    convtest::RunBuilder({"item",
                          convtest::WriteRecipeFile(
                              R"({"version": 93, "item": {"kind": "image", "caption": "c", "picture": {"type": 1, "hex": "ffd8ffe0"}}})"),
                          folder + "/item.bin"});
    std::string bytes = testsupport::ReadFile(folder + "/item.bin");
    // Two of the four picture bytes remain, fewer than the record announces, so the read must end
    // in an exception and not in a shortened picture.
    bytes.resize(bytes.size() - 4);   // the zoom and two picture bytes
    CLegacyImport converter;
    old_qb::GetConverterParameters().CurrentArchiveVersion = 93;
    old_qb::CImageData item;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(item.Serialize(ar), CArchiveException);
}

// ---- Pictures that do not decode ---------------------------------------------------------

struct DamagedRow {
    std::string name;
    // The picture's encoding and bytes; CUT stands for the first half of the
    // small JPEG.
    int type;
    // The same cut JPEG serves three rows under different types, so a row can fail through its
    // data, through a type that does not match the data, or through an unknown type.
    std::string hex;
};

class OldImageDamaged : public ::testing::TestWithParam<DamagedRow> {};

// A picture that cannot be decoded costs the item but not the import: the run still returns S_OK,
// and the fault is found in the converter's list.
TEST_P(OldImageDamaged, IsAFaultOfItsItemAndTheRestComesOver)
{
    const DamagedRow& row = GetParam();
    std::string hex = row.hex;
    if (hex == "CUT") {
        const std::vector<BYTE> jpeg = SmallJpeg();
        // Half of the bytes keeps the start of the JPEG, so the data still looks like one at first
        // and the damage shows when it is decoded.
        hex = HexOf(std::vector<BYTE>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    }
    const std::string folder = testsupport::MakeTempFolder("oldimagedamaged");
    const std::string recipe = RootRecipe(93, R"({"kind": "note", "caption": "after", "text": "t"},
            {"kind": "image", "caption": "broken", "picture": {"type": )" +
                                                  std::to_string(row.type) + ", \"hex\": \"" + hex + "\"}}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    // Exactly one fault, so the damage is neither reported twice nor blamed on the note beside it.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().GetItemCaption(), "broken");
    EXPECT_EQ(faults.front().GetItemTypeName(), "Image");
    // The tree holds the note alone: the broken image is left out and not replaced by an empty
    // item.
    EXPECT_EQ(import.Tree(), "note after\n| t\n");
}

// Type 5 fails here although the record test reads it without complaint: the encoding is judged
// when the item is converted, not when its record is read.
INSTANTIATE_TEST_SUITE_P(Rows, OldImageDamaged,
                         ::testing::Values(DamagedRow{"PngWithoutSignature", 2,
                                                      "0000000d494844520000000100000001080200000090775"
                                                      "3de"},
                                           DamagedRow{"CutJpeg", 1, "CUT"},
                                           DamagedRow{"JpegBytesAsPng", 2, "CUT"},
                                           DamagedRow{"UnknownEncoding", 5, "CUT"}),
                         RowName<DamagedRow>);

}  // namespace
