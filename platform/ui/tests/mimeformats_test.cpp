// Clipboard formats as MIME data and back: text both ways, file lists as
// URI lists (only local files taken from outside, comments and other hosts
// left out), our registered formats under "application/x-quillbox-<name>"
// with their names escaped, the file managers' copied files in their own
// form, and types of ours that do not read refused;
// pictures go out as BMP files that PIL reads and come in from BMP files
// that PIL writes, a picture that does not hold what its header says
// neither way.
#include "platform/ui/mimeformats.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/shell.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

struct UriRow {
    const char* name;
    const char* list;
    // The expected paths in the order of the list, with escapes undone: "b%20c.txt" is expected as
    // "b c.txt". Entries left out leave no empty string behind.
    std::vector<std::string> paths;
};

class UriList : public ::testing::TestWithParam<UriRow> {};

TEST_P(UriList, GivesTheLocalFilesOnly)
{
    EXPECT_EQ(ui::PathsOfUriList(GetParam().list), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UriList,
    ::testing::Values(
        UriRow{"TwoFilesCrlf", "file:///home/u/a.txt\r\nfile:///home/u/b%20c.txt\r\n", {"/home/u/a.txt", "/home/u/b c.txt"}},
        UriRow{"BareLf", "file:///x\nfile:///y", {"/x", "/y"}},
        UriRow{"Localhost", "file://localhost/etc/hosts\r\n", {"/etc/hosts"}},
        UriRow{"AnotherHostIsLeftOut", "file://server/share/x\r\nfile:///ok\r\n", {"/ok"}},
        UriRow{"CommentsAndWebAddressesLeftOut", "# a comment\r\nhttps://example.org/\r\nfile:///ok\r\n", {"/ok"}},
        UriRow{"NoAbsolutePath", "file:relative\r\nfile://\r\n", {}},
        UriRow{"AnEscapedZeroIsLeftOut", "file:///a%00b\r\nfile:///ok\r\n", {"/ok"}}),
    RowName<UriRow>);

std::string BytesOf(const ui::FormatBlocks& blocks, UINT format)
{
    for (const auto& [f, bytes] : blocks)
        if (f == format)
            return bytes;
    return "<none>";
}

TEST(MimeFormats, OurFormatsGoOutAsMimeAndComeBackTheSame)
{
    const UINT item = RegisterClipboardFormatA("Quillbox Item/2");
    ASSERT_NE(item, 0u);
    // The block's bytes are copied out while it is locked, because the memory is gone after
    // GlobalFree. The second name holds a two-byte UTF-8 letter to try the escaping.
    HGLOBAL drop = CreateDropFilesBlock({"/home/u/a b.txt", "/tmp/\xC3\xA9.doc"});
    ASSERT_NE(drop, nullptr);
    std::string dropBytes(static_cast<const char*>(GlobalLock(drop)), GlobalSize(drop));
    GlobalUnlock(drop);
    GlobalFree(drop);
    // The length is given because the second byte is zero and a plain literal would end there:
    // three bytes and "item" make 7.
    const std::string itemBytes("\x01\x00\xFFitem", 7);
    ui::FormatBlocks ours{{CF_TEXT, "caf\xC3\xA9\0"}, {item, itemBytes}, {CF_HDROP, dropBytes}};

    ui::MimeEntries mime = ui::MimeFromFormats(ours);
    ASSERT_EQ(mime.size(), 3u);
    EXPECT_EQ(mime[0], (std::pair<std::string, std::string>{"text/plain;charset=utf-8", "caf\xC3\xA9"}));
    // The space becomes %20 and the slash %2F; a bare slash would otherwise add another separator
    // to the MIME type.
    EXPECT_EQ(mime[1].first, "application/x-quillbox-Quillbox%20Item%2F2");
    EXPECT_EQ(mime[1].second, itemBytes);
    // Each UTF-8 byte of the letter is escaped by itself, giving %C3%A9, while the slashes of the
    // path stay. Every entry, the last one too, ends in CR LF.
    EXPECT_EQ(mime[2], (std::pair<std::string, std::string>{"text/uri-list",
                                                            "file:///home/u/a%20b.txt\r\nfile:///tmp/%C3%A9.doc\r\n"}));

    ui::FormatBlocks back = ui::FormatsFromMime(mime);
    EXPECT_EQ(BytesOf(back, item), itemBytes);
    // The text comes back with a terminating zero that the MIME data did not carry: five bytes of
    // UTF-8 and the zero make 6.
    EXPECT_EQ(BytesOf(back, CF_TEXT), std::string("caf\xC3\xA9\0", 6));
    // One MIME text yields both text formats. This one is little-endian UTF-16: four letters and
    // the terminator, 5 units of two bytes, make 10 bytes.
    EXPECT_EQ(BytesOf(back, CF_UNICODETEXT), std::string("c\0a\0f\0\xE9\0\0\0", 10));
    // The file block is compared by the list it gives, not byte for byte. Finding it still at
    // index 2 also shows that the two text formats go out as a single entry; otherwise the files
    // would have moved on.
    EXPECT_EQ(ui::MimeFromFormats(back).at(2).second, mime[2].second);   // the same files
}

// What other programs read of ours: text with LF line ends, rich text also
// as text/rtf, and the document of a CF_HTML block also as text/html (one
// whose offsets do not lie in the block goes out under our type only).
struct OutsideRow {
    const char* name;
    const char* format;   // a registered format's name; null for CF_TEXT
    std::string bytes;
    const char* type;     // the outside type expected, or null for none
    std::string expected;
};

class OutsideTypes : public ::testing::TestWithParam<OutsideRow> {};

TEST_P(OutsideTypes, GoOutAsOtherProgramsReadThem)
{
    const OutsideRow& row = GetParam();
    // RegisterClipboardFormatA gives the same number for the same name, so the format registered
    // here is the one the conversion knows by that name.
    const UINT format = row.format ? RegisterClipboardFormatA(row.format) : CF_TEXT;
    const ui::MimeEntries mime = ui::MimeFromFormats({{format, row.bytes}});
    std::vector<std::string> outside;
    for (const auto& [type, bytes] : mime) {
        // Only types that begin with "text/" are gathered, so the entry that a registered format
        // also has under our own type does not disturb the comparison.
        if (type.rfind("text/", 0) == 0)
            outside.push_back(type);
        if (row.type && type == row.type) {
            EXPECT_EQ(bytes, row.expected);
        }
    }
    // This catches a missing type, which the loop above would pass over in silence, as well as an
    // unexpected second one.
    EXPECT_EQ(outside, row.type ? std::vector<std::string>{row.type} : std::vector<std::string>{});
}

// The offsets count bytes from the start of the block. The five header lines take 13 + 22 + 20 +
// 26 + 24 = 105 bytes, where the document begins; its 38 bytes end at 143. The fragment starts
// after the 12 bytes of "<html><body>", at 117, and its 12 bytes end at 129. Any change to the
// text means counting again.
const std::string kHtmlBlock = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000143\r\n"
                               "StartFragment:0000000117\r\nEndFragment:0000000129\r\n"
                               "<html><body><b>Roses</b></body></html>";

// This table copies kHtmlBlock when it is initialized, so it must stay below it. Lengths are
// spelled out where the terminating zero belongs to the block: "Roses", CR LF, "Tulips", CR LF and
// the zero are 16 bytes, and the zero must not go out. The row with offsets beyond the block
// starts its document correctly at 55 but claims an end of 99999 in a block of 63 bytes.
const OutsideRow kOutsideRows[] = {
    {"TextWithCrLf", nullptr, std::string("Roses\r\nTulips\r\n\0", 16), "text/plain;charset=utf-8", "Roses\nTulips\n"},
    {"TextWithALoneCr", nullptr, "a\rb\r\n\r\nc", "text/plain;charset=utf-8", "a\nb\n\nc"},
    {"RichText", "Rich Text Format", std::string("{\\rtf1 Roses\\par}\0", 18), "text/rtf", "{\\rtf1 Roses\\par}"},
    {"HtmlDocument", "HTML Format", kHtmlBlock, "text/html", "<html><body><b>Roses</b></body></html>"},
    {"HtmlOffsetsBeyondTheBlock", "HTML Format",
     "Version:0.9\r\nStartHTML:0000000055\r\nEndHTML:0000099999\r\n<p>x</p>", nullptr, ""},
    {"HtmlWithoutOffsets", "HTML Format", "<p>x</p>", nullptr, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutsideTypes, ::testing::ValuesIn(kOutsideRows), RowName<OutsideRow>);

TEST(MimeFormats, AnotherProgramsDataIsTakenOnlyWhereItReads)
{
    const std::size_t before = ui::FormatsFromMime({}).size();
    EXPECT_EQ(before, 0u);
    // %41 is the letter A, which our own escaping would have left plain, so such a name cannot
    // have come from us. The URI list names no local file and must yield no block at all, rather
    // than an empty file list.
    ui::FormatBlocks taken = ui::FormatsFromMime({
        {"application/x-quillbox-", "no name"},
        {"application/x-quillbox-Bad%zz", "bad escape"},
        {"application/x-quillbox-Plain%41", "an escape of a plain letter is not ours"},
        {"application/x-quillbox-Nul%00", "a zero in the name"},
        {"text/uri-list", "https://example.org/only-a-web-address\r\n"},
        {"text/plain", std::string("two\0parts", 9)},
        {"text/plain;charset=utf-8", "a second text is left"},
        {"image/png", "\x89PNG"},
    });
    ASSERT_EQ(taken.size(), 2u);   // the first text, as both text formats
    // The text ends at its first zero: of the 9 bytes offered, "two" and a terminator remain.
    EXPECT_EQ(BytesOf(taken, CF_TEXT), std::string("two\0", 4));
    EXPECT_EQ(BytesOf(taken, CF_UNICODETEXT), std::string("t\0w\0o\0\0\0", 8));

    // Text that is not UTF-8 goes on as UTF-8 all the same.
    ui::FormatBlocks latin = ui::FormatsFromMime({{"text/plain", "caf\xE9"}});
    // The lone byte E9 starts a UTF-8 sequence that never continues. It is replaced by U+FFFD, the
    // three bytes EF BF BD, so the result is 3 + 3 + 1 = 7 bytes.
    EXPECT_EQ(BytesOf(latin, CF_TEXT), std::string("caf\xEF\xBF\xBD\0", 7));
}

TEST(MimeFormats, CopiedFilesGoOutInTheFileManagersFormAndComeInOnlyWhenTheyRead)
{
    // This format's name is itself the MIME type that file managers use, so it goes out as it
    // stands, without our prefix and escaping.
    const UINT copied = RegisterClipboardFormatA("x-special/gnome-copied-files");
    const std::string cut = ui::CopiedFilesOfPaths({"/home/u/a b.txt", "/tmp/x"}, true);
    // The first line is the verb and each path follows on a line of its own. No line break follows
    // the last one, unlike in text/uri-list.
    EXPECT_EQ(cut, "cut\nfile:///home/u/a%20b.txt\nfile:///tmp/x");
    EXPECT_EQ(ui::CopiedFilesOfPaths({"/tmp/x"}, false), "copy\nfile:///tmp/x");
    ui::MimeEntries mime = ui::MimeFromFormats({{copied, cut}});
    ASSERT_EQ(mime.size(), 1u);
    EXPECT_EQ(mime[0], (std::pair<std::string, std::string>{"x-special/gnome-copied-files", cut}));
    EXPECT_EQ(BytesOf(ui::FormatsFromMime(mime), copied), cut);

    struct Row {
        std::string bytes;
        bool reads;
        bool cut;
        std::vector<std::string> paths;
    };
    for (const Row& row : std::vector<Row>{
             {"copy\nfile:///a\nfile:///b%20c", true, false, {"/a", "/b c"}},
             {"cut\r\nfile:///a\r\n", true, true, {"/a"}},
             {"cut\nfile://server/a\nfile:///ok", true, true, {"/ok"}},
             {"move\nfile:///a", false, false, {}},
             {"copy", false, false, {}},
             {"copy\nhttps://example.org/", false, false, {}},
             {"", false, false, {}},
         }) {
        // The starting value shows that a list that does not read leaves the caller's paths
        // untouched, instead of emptying them.
        std::vector<std::string> paths{"unchanged"};
        bool isCut = false;
        EXPECT_EQ(ui::PathsOfCopiedFiles(row.bytes, paths, isCut), row.reads) << row.bytes;
        EXPECT_EQ(paths, row.reads ? row.paths : std::vector<std::string>{"unchanged"}) << row.bytes;
        EXPECT_EQ(isCut, row.cut) << row.bytes;
        // Only a list that reads is taken from another program.
        EXPECT_EQ(BytesOf(ui::FormatsFromMime({{"x-special/gnome-copied-files", row.bytes}}), copied),
                  row.reads ? row.bytes : "<none>")
            << row.bytes;
    }
}

// ---- Pictures ------------------------------------------------------------------------------

struct DibShape {
    // The defaults describe a picture that is accepted: 40 header bytes, then two rows of 3
    // pixels. Each row has 9 bytes padded to 12, so the block has 40 + 24 = 64 bytes. Table rows
    // name only what differs, in the order of these fields, as designated initializers require.
    std::uint32_t headerSize = 40;
    std::int32_t width = 3;
    // A negative height means that the rows run from the top down; the size of the pixels follows
    // from its absolute value.
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    // 0 is uncompressed, 1 is run-length coding for 8 bits, and 3 means that colour masks describe
    // the pixels.
    std::uint32_t compression = 0;
    // 0 stands for the full palette at 8 bits or fewer (2 colours at 1 bit, 256 at 8), and for no
    // palette above that.
    std::uint32_t colorsUsed = 0;
    int pixelBytesOff = 0;   // the pixels' bytes short of (or beyond) what the header needs
};

// Appends the lowest byte first, whatever the machine's own byte order: 40 becomes 28 00 00 00 in
// hex.
void Put32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A DIB of the shape; its pixels run 0x10, 0x11, ... and its colours are
// (i, 0x40, 0x80).
std::string MakeDib(const DibShape& shape)
{
    std::string dib;
    // The fields below are written in the order of a 40-byte BITMAPINFOHEADER; the tests rely on
    // their offsets, such as the width at 4 and the height at 8.
    Put32(dib, shape.headerSize);
    Put32(dib, static_cast<std::uint32_t>(shape.width));
    Put32(dib, static_cast<std::uint32_t>(shape.height));
    dib.push_back(static_cast<char>(shape.planes));
    dib.push_back(static_cast<char>(shape.planes >> 8));
    dib.push_back(static_cast<char>(shape.bits));
    dib.push_back(static_cast<char>(shape.bits >> 8));
    Put32(dib, shape.compression);
    Put32(dib, 0);   // image size
    Put32(dib, 2835);
    Put32(dib, 2835);
    Put32(dib, shape.colorsUsed);
    Put32(dib, 0);
    // Longer headers are filled up with zeros, 84 of them for a size of 124. Taking the maximum
    // keeps a small headerSize from cutting off fields already written.
    dib.resize(std::max<std::size_t>(dib.size(), shape.headerSize), '\0');
    // Only the 40-byte header is followed by three separate masks, 12 bytes in all; the longer
    // header versions have room for them inside.
    if (shape.compression == 3 && shape.headerSize == 40) {
        Put32(dib, 0x00FF0000);
        Put32(dib, 0x0000FF00);
        Put32(dib, 0x000000FF);
    }
    std::uint32_t colors = shape.colorsUsed;
    if (colors == 0 && shape.bits <= 8)
        colors = 1u << shape.bits;
    // The limit bounds the work for absurd counts, yet lets the row with 257 colours write its
    // whole palette, so that row does not fail merely for missing bytes. In memory an entry is
    // blue i, green 0x40, red 0x80 and a zero.
    for (std::uint32_t i = 0; i < colors && i < 300; ++i)
        Put32(dib, 0x00804000 | (i & 0xFF));
    // Rows are padded to whole 32-bit units: 9 pixels of 1 bit give (9 + 31) / 32 * 4 = 4 bytes.
    // The 64-bit type is needed because the widest row's bit count overflows 32 bits, and because
    // the smallest 32-bit height has no positive counterpart of its own size.
    const long long stride = (static_cast<long long>(std::abs(shape.width)) * shape.bits + 31) / 32 * 4;
    // A header that claims more than a few pages gets a few pages.
    const long long pixels =
        std::min(stride * std::abs(static_cast<long long>(shape.height)) + shape.pixelBytesOff, 4096LL);
    // The values wrap around after 0xFF. A count of zero or less writes no pixels, which lets a
    // test append its own.
    for (long long i = 0; i < pixels; ++i)
        dib.push_back(static_cast<char>(0x10 + i));
    return dib;
}

struct DibRow {
    const char* name;
    DibShape shape;
    // Whether the picture is accepted; the same answer is expected on the way out and on the way
    // in.
    bool offered;
};

class Pictures : public ::testing::TestWithParam<DibRow> {};

TEST_P(Pictures, GoOutAsABmpFileOnlyWhenTheBlockHoldsWhatItsHeaderSays)
{
    const std::string dib = MakeDib(GetParam().shape);
    ui::MimeEntries mime = ui::MimeFromFormats({{CF_DIB, dib}});
    EXPECT_EQ(ui::MimeTypeOfFormat(CF_DIB), "image/bmp");
    if (!GetParam().offered) {
        EXPECT_TRUE(mime.empty());
        // The converter itself must refuse, not only the function that gathers the MIME entries.
        EXPECT_TRUE(ui::BmpFileOfDib(dib).empty());
        return;
    }
    ASSERT_EQ(mime.size(), 1u);
    EXPECT_EQ(mime[0].first, "image/bmp");
    const std::string& file = mime[0].second;
    // A BMP file is the DIB behind a 14-byte file header, so the default shape's 64 bytes become
    // 78.
    ASSERT_EQ(file.size(), dib.size() + 14);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // The block goes out byte for byte, so surplus bytes after the pixels are kept as well.
    EXPECT_EQ(file.substr(14), dib);
}

// Accepted shapes come first, then refused ones, each built around one deviation where possible.
// The last two claim far more pixels than the 4096 bytes MakeDib writes at most, so a size
// calculation that overflows could wrongly let them through.
const DibRow kDibRows[] = {
    {"trueColour", {}, true},
    {"topDown", {.height = -2}, true},
    {"paletteOfTwoColours", {.bits = 8, .colorsUsed = 2}, true},
    {"monochromeFullPalette", {.width = 9, .bits = 1}, true},
    {"bitFieldMasks", {.bits = 32, .compression = 3}, true},
    {"versionFiveHeader", {.headerSize = 124, .bits = 32}, true},
    {"extraBytesAfterThePixels", {.pixelBytesOff = 7}, true},
    {"pixelsShortByOneByte", {.pixelBytesOff = -1}, false},
    {"headerLongerThanTheBlock", {.headerSize = 124, .width = 1, .height = 1, .bits = 1, .pixelBytesOff = -4}, false},
    {"unknownHeaderSize", {.headerSize = 64}, false},
    {"sevenBits", {.bits = 7}, false},
    {"runLength", {.bits = 8, .compression = 1}, false},
    {"zeroHeight", {.height = 0}, false},
    {"negativeWidth", {.width = -3}, false},
    {"twoPlanes", {.planes = 2}, false},
    {"moreColoursThanEightBitsHold", {.bits = 8, .colorsUsed = 257}, false},
    {"heightOfTheSmallestInteger", {.height = INT32_MIN, .pixelBytesOff = 0}, false},
    {"hugeWidth", {.width = 0x7FFFFFFF, .height = 1, .pixelBytesOff = 0}, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, Pictures, ::testing::ValuesIn(kDibRows), RowName<DibRow>);

// Reads from the highest byte down, the reverse of Put32. The caller must make sure that four
// bytes lie at the offset. The cast to unsigned char keeps bytes from 0x80 up from being extended
// with their sign.
std::uint32_t Le32Of(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Two bytes of mark and three 32-bit fields make the 14 bytes. pixelsAt counts from the start of
// the file, so callers add 14 to an offset within the DIB.
std::string FileHeader(std::size_t fileSize, std::size_t pixelsAt)
{
    std::string header = "BM";
    Put32(header, static_cast<std::uint32_t>(fileSize));
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(pixelsAt));
    return header;
}

TEST_P(Pictures, ComeInFromABmpFileOnlyWhenTheFileHoldsWhatItsHeaderSays)
{
    const std::string dib = MakeDib(GetParam().shape);
    std::string file = ui::BmpFileOfDib(dib);
    // A refused shape has no file from our own writer. Reading an empty string would say nothing
    // about the shape, so a file is built by hand.
    if (file.empty()) {
        // Another program's file of the same block with the offset its
        // header gives: still no picture.
        const DibShape& shape = GetParam().shape;
        std::size_t colors = shape.colorsUsed;
        if (colors == 0 && shape.bits <= 8)
            colors = std::size_t{1} << shape.bits;
        // Follows MakeDib's layout: header, separate masks if there are any, then four bytes for
        // each colour. With 257 colours the pixels start at 40 + 1028 = 1068.
        const std::size_t pixelsAt =
            shape.headerSize + (shape.compression == 3 && shape.headerSize == 40 ? 12 : 0) + colors * 4;
        // The minimum keeps the offset from pointing past the end of the file.
        file = FileHeader(dib.size() + 14, 14 + std::min(pixelsAt, dib.size())) + dib;
    }
    ui::FormatBlocks taken = ui::FormatsFromMime({{"image/bmp", file}});
    if (!GetParam().offered) {
        EXPECT_TRUE(ui::DibOfBmpFile(file).empty());
        EXPECT_TRUE(taken.empty());
        return;
    }
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].first, CF_DIB);
    // For an accepted shape this closes the circle: the block that went out comes back unchanged,
    // surplus bytes included.
    EXPECT_EQ(taken[0].second, dib);
}

TEST(MimeFormats, ABmpFilesPixelsAfterAGapArePackedBehindItsColours)
{
    // One row of 2 bytes padded to 4, behind the header and two colours: 40 + 8 + 4 = 52 bytes,
    // with the pixels at 48.
    const std::string dib = MakeDib({.width = 2, .height = 1, .bits = 8, .colorsUsed = 2});
    const std::size_t pixelsAt = 40 + 2 * 4;
    const std::string gap = "GAP!";
    // The file has 14 + 52 + 4 = 70 bytes and says that its pixels start at 66. A DIB has no field
    // for such an offset, so its pixels must directly follow the colours and the gap has to go.
    std::string file = FileHeader(14 + dib.size() + gap.size(), 14 + pixelsAt + gap.size()) +
                       dib.substr(0, pixelsAt) + gap + dib.substr(pixelsAt);
    EXPECT_EQ(ui::DibOfBmpFile(file), dib);

    struct Bad {
        const char* name;
        std::string file;
    };
    // Each file but the last breaks one thing. In the first the pixels would start at 58, although
    // the colours end at 62; in the second they start at 67 in a file of 66 bytes.
    const Bad bad[] = {
        {"pixelsInsideTheColours", FileHeader(14 + dib.size(), 14 + pixelsAt - 4) + dib},
        {"pixelsBeyondTheEnd", FileHeader(14 + dib.size(), 14 + dib.size() + 1) + dib},
        {"noFileMark", "BA" + file.substr(2)},
        {"onlyTheFileHeader", file.substr(0, 14)},
        {"empty", ""},
    };
    for (const Bad& row : bad) {
        EXPECT_TRUE(ui::DibOfBmpFile(row.file).empty()) << row.name;
        EXPECT_TRUE(ui::FormatsFromMime({{"image/bmp", row.file}}).empty()) << row.name;
    }
    // The first picture that reads is taken, after one that does not.
    ui::FormatBlocks taken = ui::FormatsFromMime({{"image/bmp", bad[0].file}, {"image/x-bmp", file},
                                                  {"image/bmp", ui::BmpFileOfDib(MakeDib({}))}});
    // Just one picture comes out although the third entry would read too, and the second shows
    // that "image/x-bmp" is accepted as a type.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].second, dib);
}

TEST(MimeFormats, BmpFilesThatPilWritesComeInWithTheirSizeAndColours)
{
    // PIL's own BMP writer: true colour, a palette and an alpha channel.
    const std::string folder = testsupport::MakeTempFolder("bmpin");
    std::string output;
    // Needs python3 with PIL at this path. It is an ASSERT because the loop below reads the three
    // files the script writes; the script's output is shown when it fails.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys;from PIL import Image\n"
                                       "i=Image.new('RGB',(3,2),(10,20,30));i.putpixel((2,0),(200,100,50))\n"
                                       "i.save(sys.argv[1]+'/rgb.bmp')\n"
                                       "i.convert('P',palette=Image.ADAPTIVE,colors=4).save(sys.argv[1]+'/p.bmp')\n"
                                       "i.convert('RGBA').save(sys.argv[1]+'/rgba.bmp')\n",
                                       folder},
                                      &output),
              0)
        << output;
    for (const char* name : {"rgb.bmp", "p.bmp", "rgba.bmp"}) {
        SCOPED_TRACE(name);
        ui::FormatBlocks taken = ui::FormatsFromMime({{"image/bmp", testsupport::ReadFile(folder + "/" + name)}});
        ASSERT_EQ(taken.size(), 1u);
        ASSERT_EQ(taken[0].first, CF_DIB);
        const std::string& dib = taken[0].second;
        // Must come before the reads below, since Le32Of does not check its range.
        ASSERT_GE(dib.size(), 40u);
        EXPECT_EQ(Le32Of(dib, 4), 3u);
        EXPECT_EQ(Le32Of(dib, 8), 2u);
        // Back out as a file, PIL sees the same picture.
        const std::string again = folder + "/again_" + name;
        testsupport::WriteFile(again, ui::BmpFileOfDib(dib));
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                           "import sys;from PIL import Image;i=Image.open(sys.argv[1]).convert('RGB');"
                                           "print(i.size, i.getpixel((0,0)), i.getpixel((2,0)))",
                                           again},
                                          &output),
                  0)
            << output;
        // The marked pixel lies in the top row at the right, so flipped rows would show. All three
        // channels differ in both colours, so swapped channels would show too.
        EXPECT_EQ(output, "(3, 2) (10, 20, 30) (200, 100, 50)\n");
    }
}

TEST(MimeFormats, APictureAsOfferedReadsInPilWithItsSizeAndColours)
{
    // 2 x 2, 8 bits with two colours: the bottom row is colour 1, the top row
    // colour 0 (rows run bottom-up, each padded to four bytes).
    std::string dib = MakeDib({.width = 2, .height = 2, .bits = 8, .colorsUsed = 2, .pixelBytesOff = -8});
    // MakeDib was asked for 8 bytes fewer than the two rows of 4 need, so it wrote none and these
    // are the only pixels.
    dib += std::string("\x01\x01\0\0\x00\x00\0\0", 8);
    const ui::MimeEntries mime = ui::MimeFromFormats({{CF_TEXT, std::string("x\0", 2)}, {CF_DIB, dib}});
    ASSERT_EQ(mime.size(), 2u);
    // The text block is listed first, so the picture is the second entry; the order of the formats
    // is kept.
    ASSERT_EQ(mime[1].first, "image/bmp");
    const std::string path = testsupport::MakeTempFolder("dib") + "/picture.bmp";
    testsupport::WriteFile(path, mime[1].second);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys;from PIL import Image;i=Image.open(sys.argv[1]).convert('RGB');"
                                       "print(i.size, i.getpixel((0,0)), i.getpixel((1,1)))",
                                       path},
                                      &output),
              0)
        << output;
    // Palette entry i is stored as blue i, green 0x40, red 0x80, which PIL gives as (128, 64, i).
    // The top left pixel therefore has 0 as its blue value and the bottom right one 1.
    EXPECT_EQ(output, "(2, 2) (128, 64, 0) (128, 64, 1)\n");
}

}  // namespace
