// Image items: the picture and the outside file's reference through a data
// file and through the node stream at each of its versions, the placeholder
// of confidential saving, the temporary copy a record deletes (only its
// own), and the bitmap the item offers to the clipboard, read by Pillow.
#include "corestore/kinds/ImageNode.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "foundation/QBXException.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/mimeformats.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/DIB.h"

#include "corestore/tests/support/KindFile.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

namespace {

// Binary mode keeps each byte as stored, which the comparison with the picture's data needs. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// stat follows links, so for a link the answer is about its target, and a link whose target is
// gone counts as missing.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A PNG of our own on disk: 40 x 30, one colour.
std::string WritePng(const std::string& folder, COLORREF colour)
{
    // The expectations record a failure but do not stop the caller, who gets the path even if
    // nothing was written. The file name is fixed, so a second call for the same folder replaces
    // the first picture.
    CCompressedImage image;
    EXPECT_TRUE(image.CreateFromScratch(40, 30, colour, CCompressedImage::PNG_IMAGE));
    const std::string path = folder + "/picture.png";
    EXPECT_TRUE(image.ExportToFile(path.c_str()));
    return path;
}

class ImageItemFile : public ::testing::TestWithParam<testsupport::FormatFamily> {};

TEST_P(ImageItemFile, PictureAndOutsideFileComeBackInAFreshDocument)
{
    testsupport::CKindFile file("imagefile");
    const std::string png = WritePng(file.Folder(), RGB(10, 120, 230));
    const CQBXID id = file.Write<CImageNode>(NT_IMAGE, GetParam().version, [&](CImageNode& item, CDataFileDocument&) {
        // An ASSERT leaves only the lambda, so after a failure here the test still goes on to the
        // reading half.
        ASSERT_TRUE(item.CreateFromFile(png.c_str()));
        // The reference differs from the PNG's real path on purpose: reading it back proves that
        // the stored name returned, not the path the picture was loaded from.
        item.GetExternalData()->SetExtFileName("pictures/sea.png");
        item.GetExternalData()->SetExfExternal(true);
    });
    CImageNode* pBack = file.Read<CImageNode>(id);
    ASSERT_NE(pBack, nullptr);
    const CImageData& back = pBack->GetContent();
    EXPECT_EQ(back.GetType(), CCompressedImage::PNG_IMAGE);
    // Compared with the file byte for byte, so the picture has to be stored in its compressed
    // form; decoding and encoding it again on the way could fail here even if it looked the same.
    EXPECT_EQ(std::string(back.GetData().begin(), back.GetData().end()), ReadAll(png));
    EXPECT_STREQ(pBack->GetExternalData()->GetExtFileName(), "pictures/sea.png");
    EXPECT_TRUE(pBack->IsExternalData());
}

INSTANTIATE_TEST_SUITE_P(Families, ImageItemFile, testsupport::FormatFamilies(),
                         [](const auto& info) { return std::string(info.param.name); });

// One run of the stream test. Version 0 stands for a stream without a version, and the name
// becomes the last part of the test's name, so it may hold only letters, digits and underscores.
struct StreamCase {
    const char* name;
    int version;
    bool bConfidential;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageNodeStream : public ::testing::TestWithParam<StreamCase> {};

// The item is written into two separate streams, common data and content, and a fresh item reads
// them in the same order. The reference to the outside file must come back whichever of the two
// the version puts it in.
TEST_P(ImageNodeStream, ExternalDataSitsWhereTheVersionPutsIt)
{
    const StreamCase& c = GetParam();
    const std::string folder = testsupport::MakeTempFolder("imagestream");
    CImageNode item;
    ASSERT_TRUE(item.CreateFromFile(WritePng(folder, RGB(200, 20, 20)).c_str()));
    item.GetExternalData()->SetExtFileName("outside.png");
    item.GetExternalData()->SetExfExternal(true);

    CSaveLoad saving(nullptr, nullptr, false, true);
    saving.SetConfidentialMode(c.bConfidential ? 1 : 0);
    CQBXStreamHelper sh(&saving, NewMemoryStream());
    // Each helper needs its version before the first save or load, and the reading helpers get the
    // same one as the writing helpers, so that both sides agree on where the reference sits.
    sh.SetStreamVersion(c.version);
    item.SaveCommonExtraData(sh);
    const std::vector<BYTE> common = BytesOf(sh.GetStream());
    CQBXStreamHelper content(&saving, NewMemoryStream());
    content.SetStreamVersion(c.version);
    item.SaveContent(content);
    // Without a version the common data is empty and the reference follows
    // the picture.
    EXPECT_EQ(common.empty(), c.version == 0);

    // No confidential mode is set for reading: the mask and the placeholder must already be in the
    // written bytes.
    CSaveLoad reading(nullptr, nullptr, false, true);
    CImageNode back;
    CQBXStreamHelper inCommon(&reading, MemoryStreamOf(common));
    inCommon.SetStreamVersion(c.version);
    back.LoadCommonExtraData(inCommon);
    // Nothing may be left over. A field that is written but not read, or read from the wrong
    // stream, shows up here even when the values happen to match.
    EXPECT_EQ(inCommon.GetRemaining(), 0u);
    // For version 0 the common stream was empty, so at this point the reference has not been seen
    // yet and has to come from the content read next.
    EXPECT_EQ(back.IsExternalDataLoadedWithNode(), c.version != 0);
    CQBXStreamHelper inContent(&reading, MemoryStreamOf(BytesOf(content.GetStream())));
    inContent.SetStreamVersion(c.version);
    back.LoadContent(inContent);
    EXPECT_EQ(inContent.GetRemaining(), 0u);
    // Confidential saving masks every text, the file name too.
    EXPECT_STREQ(back.GetExternalData()->GetExtFileName(), c.bConfidential ? "xxxxxxx.xxx" : "outside.png");

    const CImageData& picture = back.GetContent();
    if (c.bConfidential) {
        // A 60 x 60 JPEG of one colour in place of the picture.
        EXPECT_EQ(picture.GetType(), CCompressedImage::JPEG_IMAGE);
        EXPECT_EQ(picture.GetDimensions().cx, 60);
        EXPECT_EQ(picture.GetDimensions().cy, 60);
        CDIBitmap dib;
        ASSERT_TRUE(picture.GetDIB(dib));
        const BYTE* p = dib.GetImageBitsPtr();
        // JPEG is lossy, so each byte of the first pixel may be off by 2. The first and third
        // bytes have the same expected value, so this does not check the order of the channels.
        EXPECT_NEAR(p[0], 0x44, 2);
        EXPECT_NEAR(p[1], 0x00, 2);
        EXPECT_NEAR(p[2], 0x44, 2);
        // A path left in the record would still give away a file name after the picture itself was
        // replaced.
        EXPECT_TRUE(picture.GetPath().empty());
    } else {
        EXPECT_TRUE(picture.IsDataEqual(item.GetContent()));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ImageNodeStream,
                         ::testing::Values(StreamCase {"unversioned", 0, false}, StreamCase {"v1102", 1102, false},
                                           StreamCase {"v1104", 1104, false},
                                           StreamCase {"v1104_confidential", 1104, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Temporary copies ----------------------------------------------------------------

// A record read from a data file that calls a file elsewhere its temporary
// copy: the file is not the record's to delete.
TEST(ImageDataTemporary, OnlyAFileInThePrivateTemporaryFolderIsDeleted)
{
    // Both files are created up front, so that the checks at the end can tell a deleted file from
    // one that was never there.
    const std::string folder = testsupport::MakeTempFolder("imagetemp");
    const std::string outside = folder + "/keep-me.png";
    testsupport::WriteFile(outside, "not the record's");
    const std::string inside = xdg::GetPrivateTempFolder() + "/image-temp-test.png";
    testsupport::WriteFile(inside, "the record's own copy");

    CSaveLoad file(nullptr, nullptr, false, true);
    // Each round writes one record and reads it into another. The deletion under test happens when
    // the read record is destroyed at the end of the round, so the files can only be checked after
    // the loop.
    for (const std::string& path : {outside, inside}) {
        CImageData record;
        record.SetTemporary(true);
        record.SetPath(path);
        CQBXStreamHelper sh(&file, NewMemoryStream());
        record.Save(sh);
        // Without this the writing record would also be temporary when it is destroyed, and a
        // missing file would not show which of the two deleted it.
        record.SetTemporary(false);  // the written copy alone decides
        CQBXStreamHelper in(&file, MemoryStreamOf(BytesOf(sh.GetStream())));
        CImageData read;
        read.Load(in);
        EXPECT_TRUE(read.IsTemporary());
        // The outside path is read back unchanged and still marked temporary. Loading does not
        // filter it, so the decision has to fall when the file would be deleted.
        EXPECT_EQ(read.GetPath(), path);
    }
    EXPECT_TRUE(Exists(outside)) << "a path read from a data file deleted a file outside";
    // The counterpart of the check above: a record that never deleted anything would pass that one
    // but fail here.
    EXPECT_FALSE(Exists(inside));

    // Through a link from inside to outside: still outside.
    const std::string link = xdg::GetPrivateTempFolder() + "/image-temp-link.png";
    ::unlink(link.c_str());
    // A link left by an earlier run would make symlink fail because the name exists, hence the
    // unlink just before.
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    {
        // The flag and the path are set directly this time, without a stream. The inner block ends
        // the record's life before the check that follows it.
        CImageData record;
        record.SetTemporary(true);
        record.SetPath(link);
    }
    EXPECT_TRUE(Exists(outside)) << "a link in the temporary folder led the deletion outside";
    ::unlink(link.c_str());
}

// --- The pictures of a note ----------------------------------------------------------

TEST(ImageContainer, RecordsComeBackByNameAndACountPastTheStreamRaises)
{
    const std::string folder = testsupport::MakeTempFolder("imagelist");
    CImageContainer pictures;
    // This pointer is used again after another picture is added and after the save, so the
    // container must not move its pictures when it grows.
    CImageData* pFirst = pictures.AddNewImage();
    ASSERT_TRUE(pFirst->CreateFromFile(WritePng(folder, RGB(1, 2, 3)).c_str()));
    // The path is the name that HasImage and FindImage look for, so it replaces whatever the
    // loading from the temporary folder may have left there.
    pFirst->SetPath("first.png");
    // A picture with a name but no data: its record must still be written and read, or the count
    // would not come back as 2.
    pictures.AddNewImage()->SetPath("second.png");

    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    pictures.Save(sh);
    std::vector<BYTE> bytes = BytesOf(sh.GetStream());

    CImageContainer back;
    CQBXStreamHelper in(&file, MemoryStreamOf(bytes));
    back.Load(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_EQ(back.GetImagesCount(), 2);
    ASSERT_TRUE(back.HasImage("first.png"));
    EXPECT_TRUE(back.FindImage("first.png")->IsDataEqual(*pFirst));
    EXPECT_TRUE(back.FindImage("second.png")->IsEmpty());
    // Names are matched with their letter case, and the index past the last picture (2 for two
    // pictures) gives null instead of raising.
    EXPECT_FALSE(back.HasImage("FIRST.png"));
    EXPECT_EQ(back.GetImage(2), nullptr);

    // A count no stream of this size can hold: nothing is made.
    bytes[0] = bytes[1] = bytes[2] = 0xFF;
    // The count is the first four bytes, lowest first: FF FF FF 0F is 0x0FFFFFFF, or 268435455. It
    // is positive as a signed number too, so a test for negative counts alone would let it
    // through.
    bytes[3] = 0x0F;
    CImageContainer bad;
    CQBXStreamHelper inBad(&file, MemoryStreamOf(bytes));
    EXPECT_THROW(bad.Load(inBad), CQBXException);
    EXPECT_EQ(bad.GetImagesCount(), 0);
}

// --- Clipboard -------------------------------------------------------------------------

constexpr char kReadDib[] = R"PY(
import sys, struct, io
from PIL import Image
dib = open(sys.argv[1], 'rb').read()
header = struct.unpack('<I', dib[:4])[0]
bmp = b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + header) + dib
im = Image.open(io.BytesIO(bmp)).convert('RGB')
print(im.size[0], im.size[1], *im.getpixel((0, 0)), *im.getpixel((im.size[0] - 1, im.size[1] - 1)))
)PY";

// Takes the bitmap through two routes, the raw DIB in a global memory block and the MIME entry
// made from it, and has Pillow decode both, so that the format is judged by a reader other than
// this program's own.
TEST(ImageNodeClipboard, OffersABitmapPillowReads)
{
    const std::string folder = testsupport::MakeTempFolder("imageclip");
    CImageNode empty;
    CFORMATETCVector none;
    empty.GetAvailableFORMATETCs(none);
    EXPECT_TRUE(none.empty()) << "an empty picture offers nothing";

    CImageNode item;
    ASSERT_TRUE(item.CreateFromFile(WritePng(folder, RGB(250, 128, 3)).c_str()));
    CFORMATETCVector formats;
    item.GetAvailableFORMATETCs(formats);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].cfFormat, CF_DIB);

    // A zeroed medium has the type TYMED_NULL and counts as empty. Any other type says that the
    // medium already holds something, which rendering into it would overwrite.
    STGMEDIUM full {};
    full.tymed = TYMED_ISTREAM;
    EXPECT_FALSE(item.RenderData(formats[0], full)) << "a medium that is not empty is refused";

    STGMEDIUM medium {};
    ASSERT_TRUE(item.RenderData(formats[0], medium));
    ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    const std::size_t n = GlobalSize(medium.hGlobal);
    const char* p = static_cast<const char*>(GlobalLock(medium.hGlobal));
    // The bytes are copied while the block is locked, since the pointer is not valid after the
    // unlock. The receiver of the medium owns the block, so the test frees it.
    const std::string dib(p, n);
    GlobalUnlock(medium.hGlobal);
    GlobalFree(medium.hGlobal);
    const std::string path = folder + "/clip.dib";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary) << dib;

    std::string output;
    // A DIB lacks the 14-byte file header, so the script puts one in front and places the pixels
    // right behind the DIB's header: for a header of 40 bytes at offset 14 + 40 = 54. It prints
    // the size, then the first and the last pixel.
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kReadDib, path}, &output), 0) << output;
    int w = 0, h = 0, r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
    // If the script prints too few numbers, the rest stay 0 and the comparisons below fail.
    std::istringstream(output) >> w >> h >> r0 >> g0 >> b0 >> r1 >> g1 >> b1;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // The three channels all differ, so swapped red and blue would show. The parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int> {r0, g0, b0, r1, g1, b1}), (std::vector<int> {250, 128, 3, 250, 128, 3}));

    // Other programs get the same picture as a BMP file from the desktop
    // clipboard.
    const ui::MimeEntries mime = ui::MimeFromFormats({{CF_DIB, dib}});
    ASSERT_EQ(mime.size(), 1u);
    ASSERT_EQ(mime[0].first, "image/bmp");
    const std::string bmpPath = folder + "/clip.bmp";
    std::ofstream(bmpPath, std::ios::binary) << mime[0].second;
    output.clear();
    // This time Pillow opens the bytes as they are, with no header added, so the entry must be a
    // complete BMP file. Pixel (39, 29) is the last one of 40 x 30.
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys;from PIL import Image;im=Image.open(sys.argv[1]);"
                                       "print(im.format, *im.size, *im.convert('RGB').getpixel((39, 29)))",
                                       bmpPath},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "BMP 40 30 250 128 3\n");
}

}  // namespace
