// CDIBitmap: creation and ownership, BMP reading and writing, pixels,
// copies of rectangles, the clipboard and drawing on memory DCs.
#include "wintools/tests/dibtest.h"

#include "platform/gdi/picture.h"
#include "platform/ui/clipboard.h"
#include "tests/support/testfolders.h"
#include "wintools/DIB_p.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace dibtest;

namespace {

// The header and tables of a BMP file as the tests write them by hand.
struct BmpLayout {
    // The defaults describe a valid file of 2 x 2 pixels at 24 bits: 14 bytes of file header, 40
    // of info header and two rows of 8 bytes, 70 in all. A test changes just the fields it is
    // about.
    DWORD headerSize = 40;
    LONG width = 2;
    LONG height = 2;
    WORD planes = 1;
    WORD bitCount = 24;
    DWORD compression = BI_RGB;
    DWORD colorsUsed = 0;
    std::string tables;  // colour table and masks
    // A value of 0 or more sets the number of row bytes really written and leaves the header as it
    // is, which lets a test cut the rows or write some for a header that announces none.
    long long rowBytes = -1;  // -1: the rows the header announces
    long long sizeField = -1;  // -1: the file's length
};

// The braces make a string of exactly two characters, low byte first, so a zero high byte is kept:
// 24 becomes 0x18 0x00.
std::string Le16Bytes(unsigned v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

// Joins file header, info header, tables and rows without checking that they fit together, so that
// damaged files can be built as well. Without the file header the result is the packed form that
// LoadBytes takes with false.
std::string BuildBmp(const BmpLayout& s, bool fileHeader = true)
{
    // These are the fixed 40 bytes, written whatever headerSize says: with headerSize 39 the size
    // field alone changes and the bytes behind it stay where they are.
    std::string info = PutLe32(s.headerSize) + PutLe32(static_cast<unsigned>(s.width)) +
                       PutLe32(static_cast<unsigned>(s.height)) + Le16Bytes(s.planes) + Le16Bytes(s.bitCount) +
                       PutLe32(s.compression) + PutLe32(0) + PutLe32(2835) + PutLe32(2835) + PutLe32(s.colorsUsed) +
                       PutLe32(0);
    // A larger header is filled with its own offsets (byte 40 holds 40, byte 41 holds 41), so a
    // lost or shifted byte shows up in a comparison.
    for (DWORD i = 40; i < s.headerSize; ++i)
        info += static_cast<char>(i);
    info += s.tables;
    // The height is widened before its sign is turned, since the smallest LONG has no positive
    // counterpart in 32 bits.
    const long long height = s.height < 0 ? -static_cast<long long>(s.height) : s.height;
    // Rows are rounded up to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // is 4, so the row takes 16 bytes.
    const long long stride = ((static_cast<long long>(s.width) * s.bitCount + 31) / 32) * 4;
    const long long rows = s.rowBytes >= 0 ? s.rowBytes : stride * height;
    std::string bits(static_cast<std::size_t>(rows), '\0');
    // The rows hold 1, 14, 27 and so on, cut to a byte, so neighbouring bytes differ and a row
    // read from the wrong place is noticed.
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<char>(i * 13 + 1);
    if (!fileHeader)
        return info + bits;
    const std::size_t length = 14 + info.size() + bits.size();
    const unsigned sizeField = s.sizeField >= 0 ? static_cast<unsigned>(s.sizeField) : static_cast<unsigned>(length);
    // The offset field counts the tables too: 14 + 40 is 54 for a plain 24-bit file, and 14 + 40 +
    // 1024 is 1078 with a full 8-bit table.
    return "BM" + PutLe32(sizeField) + PutLe32(0) + PutLe32(static_cast<unsigned>(14 + info.size())) + info + bits;
}

// A file whose writes throw at once, which lets a test see what Save does with the exception.
class FailingWrites : public CMemFile {
public:
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull, 28); }
};

}  // namespace

// ---- Creation and ownership ---------------------------------------------------

TEST(DibCreate, NewPictureHasTheFreshHeaderAndAZeroTable)
{
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Create(5, 3, 4));
    const BITMAPINFOHEADER* h = bmp.GetHeader();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 5);
    EXPECT_EQ(h->biHeight, 3);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 4);
    EXPECT_EQ(h->biCompression, BI_RGB);
    EXPECT_EQ(h->biSizeImage, 0u);
    EXPECT_EQ(h->biXPelsPerMeter, 0);
    EXPECT_EQ(h->biClrUsed, 0u);
    // The header's colour count is 0, which stands for the full table: 16 entries of 4 bytes at 4
    // bits per pixel.
    EXPECT_EQ(bmp.GetColorTableSize(), 64u);
    EXPECT_EQ(bmp.GetInfoLength(), 40u + 64u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bmp.GetColorTable()), 64), std::string(64, '\0'));
    // 5 pixels of 4 bits: 3 bytes, padded to 4.
    EXPECT_EQ(bmp.ActualBytesPerLine(), 3u);
    EXPECT_EQ(bmp.DWAlignedBytesPerLine(), 4u);
    EXPECT_EQ(bmp.GetBitsSize(), 12u);
    EXPECT_FALSE(bmp.IsAttached());
    EXPECT_TRUE(bmp.IsValid());
}

// Zero and negative sides, bit counts on both sides of 1 to 32, and a size whose byte count does
// not fit 32 bits: one row of 0x7FFFFFFF pixels at 32 bits already takes about 8 GB.
TEST(DibCreate, RefusesSizesNoPictureCanHave)
{
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.Create(0, 3, 24));
    EXPECT_FALSE(bmp.Create(3, -1, 24));
    EXPECT_FALSE(bmp.Create(3, 3, 0));
    EXPECT_FALSE(bmp.Create(3, 3, 33));
    EXPECT_FALSE(bmp.Create(0x7FFFFFFF, 0x7FFFFFFF, 32));
    EXPECT_FALSE(bmp.IsValid());
}

TEST(DibCreate, FailedAllocationLeavesThePictureEmpty)
{
    CDIBitmap bmp;
    // The bitmap starts out full, so the checks below also show that a failed Create does not
    // leave the old picture behind.
    MakePattern(bmp, 4, 4, 8);
    dib::FailAllocationsAfter(1);
    EXPECT_FALSE(bmp.Create(8, 8, 24));
    dib::FailAllocationsAfter(-1);
    EXPECT_FALSE(bmp.IsValid());
    EXPECT_EQ(bmp.GetHeader(), nullptr);
    EXPECT_EQ(bmp.GetImageBitsPtr(), nullptr);
}

TEST(DibCreate, FromPackedBitmapCopiesHeaderTablesAndRows)
{
    CDIBitmap source;
    MakePattern(source, 7, 3, 8);
    std::string packed = Snapshot(source);
    // The header is read through a BITMAPINFOHEADER pointer, which needs DWORD alignment that a
    // string's characters do not promise. The size is rounded up to whole DWORDs: 5 bytes would
    // take 2.
    std::vector<DWORD> aligned((packed.size() + 3) / 4);
    std::memcpy(aligned.data(), packed.data(), packed.size());
    CDIBitmap copy;
    ASSERT_TRUE(copy.Create(reinterpret_cast<const BITMAPINFOHEADER*>(aligned.data())));
    // Wiping the source block before the comparison proves that the bitmap holds its own copy and
    // does not point into the caller's memory.
    std::memset(aligned.data(), 0, packed.size());
    EXPECT_EQ(Snapshot(copy), packed);
}

TEST(DibCreate, FromNullPackedBitmapAsserts)
{
    // The recorder collects the texts of failed assertions. Execution goes on after them, so the
    // return value can be checked as well as the text.
    CLogRecorder log;
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.Create(static_cast<const BITMAPINFOHEADER*>(nullptr)));
    EXPECT_EQ(log.assertions, std::vector<std::string>{"pBI != NULL"});
}

TEST(DibCopyFrom, GivesAnIndependentEqualCopy)
{
    CDIBitmap source;
    MakePattern(source, 9, 5, 4);
    CDIBitmap copy;
    // The target already holds a picture of another size and bit count, which CopyFrom has to
    // replace completely.
    MakePattern(copy, 2, 2, 24);
    EXPECT_EQ(copy.CopyFrom(source), S_OK);
    EXPECT_EQ(Snapshot(copy), Snapshot(source));
    EXPECT_NE(copy.GetImageBitsPtr(), source.GetImageBitsPtr());
    // Changing one byte of the copy must leave the source as it was; if both shared their rows,
    // the two snapshots would still be equal.
    copy.GetImageBitsPtr()[0] ^= 0xFF;
    EXPECT_NE(Snapshot(copy), Snapshot(source));
}

TEST(DibCopyFrom, RowsThatCannotBeCopiedGiveOutOfMemory)
{
    CDIBitmap source;
    MakePattern(source, 9, 5, 24);
    CDIBitmap copy;
    CLogRecorder log;
    // Allocation failure is switched on after the source is built and off again with -1 before the
    // checks, so that it touches nothing but CopyFrom.
    dib::FailAllocationsAfter(0);
    EXPECT_EQ(copy.CopyFrom(source), E_OUTOFMEMORY);
    dib::FailAllocationsAfter(-1);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(log.assertions, std::vector<std::string>{"MemTmp.m_pPtr"});
}

// An attached bitmap works directly on the caller's block. The first scope ends the attachment
// with Detach, the second leaves it to the destructor, and in both cases the block must stay
// usable.
TEST(DibAttach, DetachGivesBackTheCallersBlockAndTheDestructorFreesNothing)
{
    CDIBitmap source;
    MakePattern(source, 6, 4, 8);
    const std::string packed = Snapshot(source);
    auto* block = static_cast<BITMAPINFOHEADER*>(std::malloc(packed.size()));
    std::memcpy(block, packed.data(), packed.size());
    {
        CDIBitmap attached;
        ASSERT_TRUE(attached.Attach(block));
        EXPECT_TRUE(attached.IsAttached());
        EXPECT_EQ(attached.GetHeader(), block);
        // The rows are found inside the block, right behind the header and the colour table, and
        // not in a copy.
        EXPECT_EQ(attached.GetImageBitsPtr(), reinterpret_cast<BYTE*>(block) + attached.GetInfoLength());
        EXPECT_EQ(attached.GetBitsSize(), source.GetBitsSize());
        EXPECT_EQ(TopPixel(attached, 3, 1), TopPixel(source, 3, 1));
        EXPECT_EQ(attached.Detach(), block);
        EXPECT_FALSE(attached.IsValid());
    }
    {
        CDIBitmap attached;
        ASSERT_TRUE(attached.Attach(block));
    }
    // Still the caller's: readable and freed once, here (the sanitizer build
    // reports a double free otherwise).
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), packed.size()), packed);
    std::free(block);
}

TEST(DibAttach, RefusesNullAndHeadersThatAreNotOffered)
{
    CDIBitmap bmp;
    EXPECT_FALSE(bmp.Attach(nullptr));
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = -2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    EXPECT_FALSE(bmp.Attach(&h));
    h.biHeight = 2;
    h.biCompression = BI_RLE8;
    EXPECT_FALSE(bmp.Attach(&h));
    EXPECT_FALSE(bmp.IsValid());
}

// An owned picture is not handed out: Detach gives null and the bitmap keeps its memory, so the
// caller has nothing to free.
TEST(DibAttach, DetachOfAnOwnedPictureAssertsAndKeepsIt)
{
    CDIBitmap bmp;
    MakePattern(bmp, 2, 2, 24);
    CLogRecorder log;
    EXPECT_EQ(bmp.Detach(), nullptr);
    EXPECT_TRUE(bmp.IsValid());
    EXPECT_EQ(log.assertions, std::vector<std::string>{"IsAttached()"});
}

// ---- BMP files ----------------------------------------------------------------------

TEST(DibSave, ThreeByOneTwentyFourBitFile)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 1, 24);
    const std::string file = SaveBytes(bmp, true);
    // 14 + 40 bytes of headers, one row of 9 bytes padded to 12, and 2 bytes more to bring 66 up
    // to a multiple of 4.
    ASSERT_EQ(file.size(), 68u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), 68u);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 34), 14u);  // biSizeImage: 12 bytes of rows and 2 of padding
    // Save also writes the size into the bitmap's own header, where a new picture has 0, so saving
    // changes the object.
    EXPECT_EQ(bmp.GetHeader()->biSizeImage, 14u);
    // The row: three pixels blue, green, red, then row padding, then file padding.
    for (int x = 0; x < 3; ++x) {
        const COLORREF c = PatternColor(x, 0);
        EXPECT_EQ(static_cast<BYTE>(file[54 + 3 * x]), GetBValue(c));
        EXPECT_EQ(static_cast<BYTE>(file[54 + 3 * x + 2]), GetRValue(c));
    }
    // The pixels end at 54 + 9 = 63. The 5 bytes left are 3 of row padding and 2 of file padding.
    EXPECT_EQ(file.substr(63), std::string(5, '\0'));
}

TEST(DibSave, ReplacesAWholeLongerFile)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 1, 24);
    CMemFile file;
    const std::string junk(500, 'x');
    // The write leaves the file position at 500. Save therefore has to go back to the start and
    // also cut the length; otherwise the file would keep 500 bytes or grow to 568.
    file.Write(junk.data(), static_cast<UINT>(junk.size()));
    ASSERT_TRUE(bmp.Save(file, true));
    EXPECT_EQ(file.GetLength(), 68u);
}

// The caller gets the file's own exception and not a return value of FALSE, so code that calls
// Save must be ready to catch it.
TEST(DibSave, WriteErrorsPassThrough)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 1, 24);
    FailingWrites file;
    EXPECT_THROW(bmp.Save(file, true), CFileException);
}

struct RoundTripCase {
    const char* name;
    int bitCount;
    DWORD compression;
    DWORD headerSize;
};

class DibRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Without and with file header, Load gives back the header, tables and rows
// that Save wrote; a larger header's own fields come back too.
TEST_P(DibRoundTrip, SaveThenLoadGivesTheSameBitmap)
{
    const RoundTripCase& c = GetParam();
    BmpLayout layout;
    layout.width = 5;
    layout.height = 3;
    layout.bitCount = static_cast<WORD>(c.bitCount);
    layout.compression = c.compression;
    layout.headerSize = c.headerSize;
    // Up to 8 bits the full table is written, 2, 16 or 256 entries. Each is a different multiple
    // of one value, so entries out of order are noticed.
    if (c.bitCount <= 8)
        for (int i = 0; i < (1 << c.bitCount); ++i)
            layout.tables += PutLe32(0x00010203u * static_cast<unsigned>(i + 1));
    // With BI_BITFIELDS three DWORD masks for red, green and blue stand between the header and the
    // rows.
    if (c.compression == BI_BITFIELDS)
        layout.tables += PutLe32(0xF800) + PutLe32(0x07E0) + PutLe32(0x001F);
    CDIBitmap original;
    // The original is loaded from hand-made bytes and not built with Create, because the larger
    // headers and the masks have to come from somewhere other than the code under test.
    ASSERT_TRUE(LoadBytes(original, BuildBmp(layout, false), false));
    for (bool fileHeader : {false, true}) {
        const std::string bytes = SaveBytes(original, fileHeader);
        CDIBitmap again;
        ASSERT_TRUE(LoadBytes(again, bytes, fileHeader)) << "file header " << fileHeader;
        EXPECT_EQ(Snapshot(again), Snapshot(original));
        // A second save must give the same bytes, which shows that the padding and the size fields
        // do not grow from one round to the next.
        EXPECT_EQ(SaveBytes(again, fileHeader), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DibRoundTrip,
                         ::testing::Values(RoundTripCase{"OneBit", 1, BI_RGB, 40},
                                           RoundTripCase{"FourBits", 4, BI_RGB, 40},
                                           RoundTripCase{"EightBits", 8, BI_RGB, 40},
                                           RoundTripCase{"SixteenBitsMasked", 16, BI_BITFIELDS, 40},
                                           RoundTripCase{"TwentyFourBits", 24, BI_RGB, 40},
                                           RoundTripCase{"ThirtyTwoBits", 32, BI_RGB, 40},
                                           RoundTripCase{"LargerHeader", 24, BI_RGB, 124},
                                           RoundTripCase{"LargerHeaderWithTable", 8, BI_RGB, 108}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DibLoad, LargerHeaderIsReadWholeAndTheRowsFollowIt)
{
    BmpLayout layout;
    layout.headerSize = 108;
    layout.width = 1;
    layout.height = 1;
    const std::string file = BuildBmp(layout);
    CDIBitmap bmp;
    ASSERT_TRUE(LoadBytes(bmp, file, true));
    EXPECT_EQ(bmp.GetInfoLength(), 108u);
    // Bytes 40 to 107 of the header, 68 in number, must match the file, where the 14 bytes of file
    // header come first.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(bmp.GetHeader()) + 40, file.data() + 14 + 40, 68), 0);
    // The first row byte lies right behind the header: 1, 14, 27 (blue, green, red).
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), RGB(27, 14, 1));
}

// The file is built by a function when its test runs, so each row can state its one departure from
// the valid layout in place.
struct RefusedCase {
    const char* name;
    std::function<std::string()> bytes;
};

class DibLoadRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DibLoadRefuses, DamagedOrUnofferedFile)
{
    CDIBitmap bmp;
    // After a refusal the bitmap must be empty, with a null header pointer, and not hold the parts
    // read before the fault was found.
    EXPECT_FALSE(LoadBytes(bmp, GetParam().bytes(), true));
    EXPECT_FALSE(bmp.IsValid());
    EXPECT_EQ(bmp.GetHeader(), nullptr);
}

// Some rows need care to reach the intended check. NoBits and NoWidth set rowBytes themselves, the
// first because a bit count of 0 gives a stride of 0. Two others have sizes that wrap in 32 bits:
// 0x40000000 colours of 4 bytes are exactly 2^32, and 0x10000 rows of 196608 bytes are 3 * 2^32,
// so both would look like 0 bytes. RowsCut lacks one byte of 16, TableCut 24 bytes of 1024.
INSTANTIATE_TEST_SUITE_P(
    Files, DibLoadRefuses,
    ::testing::Values(
        RefusedCase{"SizeFieldShort", [] { BmpLayout s; s.sizeField = 40; return BuildBmp(s); }},
        RefusedCase{"SizeFieldLong", [] { std::string f = BuildBmp(BmpLayout{}); return f.replace(2, 4, PutLe32(static_cast<unsigned>(f.size() + 1))); }},
        RefusedCase{"NotBM", [] { std::string f = BuildBmp(BmpLayout{}); f[1] = 'A'; return f; }},
        RefusedCase{"ShortFileHeader", [] { return std::string("BM\x10\0\0\0", 6); }},
        RefusedCase{"Empty", [] { return std::string(); }},
        RefusedCase{"TopDown", [] { BmpLayout s; s.height = -2; return BuildBmp(s); }},
        RefusedCase{"RunLength", [] { BmpLayout s; s.bitCount = 8; s.compression = BI_RLE8; s.tables = std::string(1024, '\0'); return BuildBmp(s); }},
        RefusedCase{"TwoPlanes", [] { BmpLayout s; s.planes = 2; return BuildBmp(s); }},
        RefusedCase{"NoBits", [] { BmpLayout s; s.bitCount = 0; s.rowBytes = 16; return BuildBmp(s); }},
        RefusedCase{"HeaderTooSmall", [] { BmpLayout s; s.headerSize = 39; return BuildBmp(s); }},
        RefusedCase{"NoWidth", [] { BmpLayout s; s.width = 0; s.rowBytes = 0; return BuildBmp(s); }},
        RefusedCase{"RowsCut", [] { BmpLayout s; s.rowBytes = 15; return BuildBmp(s); }},
        RefusedCase{"HeaderCut", [] { return BuildBmp(BmpLayout{}).substr(0, 40); }},
        RefusedCase{"TableCut", [] { BmpLayout s; s.bitCount = 8; s.tables = std::string(1000, '\0'); s.rowBytes = 0; return BuildBmp(s); }},
        RefusedCase{"HugeColourCount", [] { BmpLayout s; s.colorsUsed = 0x40000000; return BuildBmp(s); }},
        RefusedCase{"HugePicture", [] { BmpLayout s; s.width = 0x10000; s.height = 0x10000; s.rowBytes = 64; return BuildBmp(s); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibLoad, PackedBitmapWithoutFileHeader)
{
    CDIBitmap bmp;
    ASSERT_TRUE(LoadBytes(bmp, BuildBmp(BmpLayout{}, false), false));
    EXPECT_EQ(bmp.GetWidth(), 2);
    // Two rows of 6 bytes, each padded to 8.
    EXPECT_EQ(bmp.GetBitsSize(), 16u);
}

// Load expects an empty bitmap and asserts once for the rows and once for the header. It still
// goes on, and the new 24-bit picture takes the place of the 8-bit one.
TEST(DibLoad, LoadingIntoAFullBitmapAssertsAndReplacesIt)
{
    CDIBitmap bmp;
    MakePattern(bmp, 3, 3, 8);
    CLogRecorder log;
    ASSERT_TRUE(LoadBytes(bmp, BuildBmp(BmpLayout{}), true));
    EXPECT_EQ(bmp.GetBitCount(), 24);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"!m_BmpBits.IsValid()", "!m_BmpInfo.IsValid()"}));
}

TEST(DibLoad, FromADiskFile)
{
    CDIBitmap written;
    MakePattern(written, 6, 5, 4);
    const std::string path = testsupport::MakeTempFolder() + "/p.bmp";
    {
        // The inner scope closes the written file before it is opened again for reading, so the
        // second handle sees the complete contents.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(written.Save(file, true));
        file.Close();
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CDIBitmap bmp;
    ASSERT_TRUE(bmp.Load(file, true));
    EXPECT_EQ(Snapshot(bmp), Snapshot(written));
}

TEST(DibCreateFromBMPFile, ReadsAWholeFileFromAStream)
{
    CDIBitmap source;
    MakePattern(source, 7, 4, 24);
    IStream* stream = StreamOf(SaveBytes(source, true));
    // The position is not where the file starts.
    LARGE_INTEGER at{};
    // CreateFromBMPFile has to return to the start by itself: read from byte 9, the data would not
    // begin with BM.
    at.QuadPart = 9;
    stream->Seek(at, STREAM_SEEK_SET, nullptr);
    CDIBitmap bmp;
    EXPECT_EQ(bmp.CreateFromBMPFile(stream), 1);
    stream->Release();
    EXPECT_EQ(Snapshot(bmp), Snapshot(source));
}

// The two ways in differ in strictness. Load compares the size field with the file's length and
// refuses 3, while CreateFromBMPFile accepts the same bytes. It still refuses a file one byte
// short, one of 13 bytes that ends inside the file header, and one that does not start with BM.
TEST(DibCreateFromBMPFile, TakesTheSizeFieldAsItIsButRefusesShortStreams)
{
    BmpLayout layout;
    layout.sizeField = 3;
    const std::string file = BuildBmp(layout);
    CDIBitmap viaFile;
    EXPECT_FALSE(LoadBytes(viaFile, file, true));
    for (const std::string& bytes : {file, file.substr(0, file.size() - 1), file.substr(0, 13), std::string("XM") + file.substr(2)}) {
        IStream* stream = StreamOf(bytes);
        CDIBitmap bmp;
        EXPECT_EQ(bmp.CreateFromBMPFile(stream), bytes == file ? 1 : 0) << bytes.size();
        EXPECT_EQ(bmp.IsValid(), bytes == file);
        stream->Release();
    }
}

// ---- Pixels ---------------------------------------------------------------------------

struct PixelCase {
    const char* name;
    int bitCount;
    DWORD compression;
    std::vector<DWORD> masks;
    std::string pixel;  // the bytes of pixel (0, 0)
    COLORREF expected;
};

class DibGetPixelColor : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DibGetPixelColor, ReadsThePixelAsItsLayoutSays)
{
    const PixelCase& c = GetParam();
    BmpLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.bitCount = static_cast<WORD>(c.bitCount);
    layout.compression = c.compression;
    for (DWORD m : c.masks)
        layout.tables += PutLe32(m);
    // Entry i holds blue i, green 2i and red 3i, so the expected colour tells which index was
    // read: index 5 gives RGB(15, 10, 5).
    if (c.bitCount <= 8)
        for (int i = 0; i < (1 << c.bitCount); ++i)
            layout.tables += std::string{static_cast<char>(i), static_cast<char>(2 * i), static_cast<char>(3 * i), 0};
    std::string packed = BuildBmp(layout, false);
    // A picture of one pixel has a single row of 4 bytes at every bit count used here, so the
    // pixel starts 4 bytes before the end. The bytes behind it keep the filler and must not
    // influence the result.
    packed.replace(packed.size() - 4, c.pixel.size(), c.pixel);
    CDIBitmap bmp;
    ASSERT_TRUE(LoadBytes(bmp, packed, false));
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), c.expected);
}

// Values are stored low byte first and channels are widened by shifting alone. The bytes 1F 7C are
// 0x7C1F, red 31 and blue 31, and 31 << 3 is 248, not 255. In 5-6-5 a green of 1 becomes 4, since
// green loses 2 bits and not 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DibGetPixelColor,
    ::testing::Values(
        PixelCase{"OneBitLeftmostIsTheTopBit", 1, BI_RGB, {}, std::string("\x80", 1), RGB(3, 2, 1)},
        PixelCase{"FourBitsHighNibble", 4, BI_RGB, {}, std::string("\x51", 1), RGB(15, 10, 5)},
        PixelCase{"EightBits", 8, BI_RGB, {}, std::string("\x07", 1), RGB(21, 14, 7)},
        PixelCase{"SixteenBitsPlain", 16, BI_RGB, {}, std::string("\x1F\x7C", 2), RGB(248, 0, 248)},
        PixelCase{"SixteenBitsFiveFiveFiveMasks", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, std::string("\xE0\x03", 2), RGB(0, 248, 0)},
        // 5-6-5: red 0x1F, green 0x3F, blue 0x01, widened by 3, 2 and 3 bits.
        PixelCase{"SixteenBitsFiveSixFive", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, std::string("\xE1\xFF", 2), RGB(248, 252, 8)},
        PixelCase{"SixteenBitsFiveSixFiveGreen", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, std::string("\x20\x00", 2), RGB(0, 4, 0)},
        PixelCase{"TwentyFourBits", 24, BI_RGB, {}, std::string("\x01\x02\x03", 3), RGB(3, 2, 1)},
        PixelCase{"ThirtyTwoBitsIgnoreTheFourthByte", 32, BI_RGB, {}, std::string("\x01\x02\x03\xFF", 4), RGB(3, 2, 1)},
        PixelCase{"ThirtyTwoBitsMaskedReadTheFirstThreeBytes", 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, std::string("\x01\x02\x03\x00", 4), RGB(3, 2, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibPixels, OtherBitCountsAssertAndGiveZero)
{
    CDIBitmap bmp;
    // Create takes any bit count from 1 to 32 that the tests give it, so a 2-bit picture can exist
    // although its pixels cannot be read.
    ASSERT_TRUE(bmp.Create(3, 3, 2));
    CLogRecorder log;
    EXPECT_EQ(bmp.GetPixelColor(CPoint(1, 1)), 0u);
    EXPECT_EQ(log.assertions, std::vector<std::string>{"FALSE"});
}

TEST(DibPixels, IndexBeyondAShortTableHasNoColour)
{
    BmpLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.bitCount = 8;
    // The table has 2 entries, 8 bytes, though 8-bit pixels can name 256. The pixel's index 9 must
    // give 0 and not whatever lies behind the table.
    layout.colorsUsed = 2;
    layout.tables = PutLe32(0x112233) + PutLe32(0x445566);
    std::string packed = BuildBmp(layout, false);
    packed[packed.size() - 4] = 9;
    CDIBitmap bmp;
    ASSERT_TRUE(LoadBytes(bmp, packed, false));
    EXPECT_EQ(bmp.GetColorTableSize(), 8u);
    EXPECT_EQ(bmp.GetPixelColor(CPoint(0, 0)), 0u);
}

TEST(DibPixels, SetPixelColorWritesTwentyFourAndThirtyTwoBitPixelsInMemoryRows)
{
    for (int bitCount : {24, 32}) {
        CDIBitmap bmp;
        MakePattern(bmp, 3, 2, bitCount);
        bmp.SetPixelColor(RGB(1, 2, 3), CPoint(2, 0));
        // SetPixelColor counts rows from the bottom, as they lie in memory, while TopPixel counts
        // from the top: row 0 of 2 is row 1 there.
        EXPECT_EQ(TopPixel(bmp, 2, 1), RGB(1, 2, 3));
        EXPECT_EQ(bmp.GetImageBitsPtr()[bitCount / 8 * 2], 3);
        if (bitCount == 32) {
            // Byte 11 is the fourth byte of pixel 2 (2 * 4 + 3). Setting the colour writes the
            // three channels and leaves this one alone.
            EXPECT_EQ(bmp.GetImageBitsPtr()[11], 0x5A);
        }
    }
}

TEST(DibPixels, SetPixelColorOnAnEightBitPictureChangesNothing)
{
    testsupport::CExpectedAssertions provoked({"0"});   // on purpose
    CDIBitmap bmp;
    MakePattern(bmp, 4, 4, 8);
    const std::string before = Snapshot(bmp);
    CLogRecorder log;
    bmp.SetPixelColor(RGB(9, 9, 9), CPoint(1, 1));
    EXPECT_EQ(Snapshot(bmp), before);
    EXPECT_EQ(log.assertions, std::vector<std::string>{"0"});
}

TEST(DibPixels, PointsOutsideAreAssertedAndTouchNothing)
{
    CDIBitmap bmp;
    MakePattern(bmp, 2, 2, 24);
    const std::string before = Snapshot(bmp);
    CLogRecorder log;
    // The valid coordinates of a 2 x 2 picture are 0 and 1, so x = 2 is the first one outside on
    // the right and y = -1 the first one below 0.
    EXPECT_EQ(bmp.GetPixelColor(CPoint(2, 0)), 0u);
    bmp.SetPixelColor(0, CPoint(0, -1));
    EXPECT_EQ(Snapshot(bmp), before);
    EXPECT_EQ(log.assertions.size(), 2u);
}

// ---- Copies of rectangles ---------------------------------------------------------------

class DibCopy : public ::testing::TestWithParam<int> {};

// Every bit count, left edges on and off byte boundaries: the copy holds the
// rectangle's pixels, and the bits behind its last pixel and the padding are
// zero.
TEST_P(DibCopy, HoldsTheRectanglesPixelsAndCleanRowEnds)
{
    const int bitCount = GetParam();
    CDIBitmap source;
    MakePattern(source, 13, 6, bitCount);
    // The whole picture, then edges that matter most at 1 bit per pixel: left 3 starts inside a
    // byte and 9 pixels run into a second one, left 8 starts exactly on a byte, and the last
    // rectangle is the bottom row alone.
    for (const CRect& rect : {CRect(0, 0, 13, 6), CRect(3, 1, 12, 4), CRect(8, 2, 9, 6), CRect(1, 5, 10, 6)}) {
        CDIBitmap part(source, rect);
        ASSERT_TRUE(part.IsValid());
        ASSERT_EQ(part.GetWidth(), rect.Width());
        ASSERT_EQ(part.GetHeight(), rect.Height());
        for (int y = 0; y < rect.Height(); ++y)
            for (int x = 0; x < rect.Width(); ++x)
                ASSERT_EQ(TopPixel(part, x, y), TopPixel(source, rect.left + x, rect.top + y))
                    << "rect " << rect.left << "," << rect.top << " pixel " << x << "," << y;
        const std::size_t usedBits = static_cast<std::size_t>(rect.Width()) * bitCount;
        for (int row = 0; row < part.GetHeight(); ++row) {
            const BYTE* p = part.GetImageBitsPtr() + row * part.DWAlignedBytesPerLine();
            // Bits are counted from the top bit of each byte, the order in which pixels lie. At 1
            // bit and 9 pixels, bits 9 to 31 of the 4-byte row must be 0.
            for (std::size_t bit = usedBits; bit < 8 * part.DWAlignedBytesPerLine(); ++bit)
                ASSERT_EQ((p[bit / 8] >> (7 - bit % 8)) & 1, 0) << "bit " << bit << " of row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BitCounts, DibCopy, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(DibCopyRect, RectangleOutsideIsAssertedAndCopiesNothing)
{
    CDIBitmap source;
    MakePattern(source, 4, 4, 24);
    CLogRecorder log;
    CDIBitmap part(source, CRect(2, 2, 5, 3));
    EXPECT_FALSE(part.IsValid());
    // The right edge 5 is beyond the width 4. The list is compared before the next rectangle is
    // tried, so that one's assertions do not count here.
    EXPECT_EQ(log.assertions, std::vector<std::string>{"(0 < SrcRect.right) && (SrcRect.right <= SrcBmp.GetWidth())"});
    CDIBitmap empty(source, CRect(1, 1, 1, 3));
    EXPECT_FALSE(empty.IsValid());
}

// ---- The clipboard ---------------------------------------------------------------------

class DibClipboard : public ::testing::Test {
protected:
    // The clipboard is shared by the whole process, so each test starts by throwing away what an
    // earlier one put there.
    void SetUp() override
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }
    // Some tests leave the clipboard open, on purpose or when a check stops them early. Closing it
    // here keeps the next SetUp able to open it.
    void TearDown() override { CloseClipboard(); }
};

TEST_F(DibClipboard, SetThenGetGivesThePicture)
{
    CDIBitmap bmp;
    MakePattern(bmp, 5, 4, 8);
    EXPECT_FALSE(CDIBitmap::IsGetFromClipboardAvailable());
    ASSERT_TRUE(bmp.SetToClipboard(nullptr));
    EXPECT_TRUE(CDIBitmap::IsGetFromClipboardAvailable());
    for (int i = 0; i < 2; ++i) {
        // The memory stays the clipboard's: it can be read again.
        CDIBitmap got;
        ASSERT_TRUE(got.GetFromClipboard(nullptr));
        EXPECT_EQ(Snapshot(got), Snapshot(bmp));
    }
    // CF_DIB holds the packed bitmap, without file header, in a block that
    // may be larger.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL memory = GetClipboardData(CF_DIB);
    const std::string expected = SaveBytes(bmp, false);
    // GlobalSize may report more than was asked for, hence the lower bound and a comparison of
    // just the expected length.
    ASSERT_GE(GlobalSize(memory), expected.size());
    EXPECT_EQ(std::memcmp(GlobalLock(memory), expected.data(), expected.size()), 0);
    GlobalUnlock(memory);
}

TEST_F(DibClipboard, RectangleOfTheWholeSizeOrAPart)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 5, 24);
    // This rectangle lies outside the picture but has its exact size, 6 x 5, and then the whole
    // picture is taken whatever the position. A smaller rectangle is cut out at its place.
    ASSERT_TRUE(bmp.SetToClipboard(CRect(7, 7, 13, 12), nullptr));
    CDIBitmap whole;
    ASSERT_TRUE(whole.GetFromClipboard(nullptr));
    EXPECT_EQ(whole.GetSize(), CSize(6, 5));
    ASSERT_TRUE(bmp.SetToClipboard(CRect(1, 2, 4, 5), nullptr));
    CDIBitmap part;
    ASSERT_TRUE(part.GetFromClipboard(nullptr));
    EXPECT_EQ(part.GetSize(), CSize(3, 3));
    EXPECT_EQ(TopPixel(part, 0, 0), TopPixel(bmp, 1, 2));
}

TEST_F(DibClipboard, FailsWhileAnotherThreadHoldsTheClipboard)
{
    CDIBitmap bmp;
    MakePattern(bmp, 2, 2, 24);
    ASSERT_TRUE(bmp.SetToClipboard(nullptr));
    bool openedThere = false;
    std::thread holder([&] { openedThere = OpenClipboard(nullptr) != FALSE; });
    // Joining first makes openedThere safe to read. The clipboard stays held after the thread has
    // ended, until the second thread closes it.
    holder.join();
    ASSERT_TRUE(openedThere);
    CDIBitmap got;
    EXPECT_FALSE(got.GetFromClipboard(nullptr));
    EXPECT_FALSE(bmp.SetToClipboard(nullptr));
    EXPECT_FALSE(got.IsValid());
    std::thread closer([] { CloseClipboard(); });
    closer.join();
    // Nothing was emptied or replaced meanwhile.
    EXPECT_TRUE(got.GetFromClipboard(nullptr));
}

TEST_F(DibClipboard, DamagedClipboardBitmapIsRefused)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // 20 bytes are less than the 40 of the smallest header, so GetFromClipboard has to look at the
    // block's size before it reads the fields.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 20);
    std::memset(GlobalLock(memory), 0x7F, 20);
    GlobalUnlock(memory);
    // From here on the memory belongs to the clipboard, so the test does not free it.
    SetClipboardData(CF_DIB, memory);
    CloseClipboard();
    CDIBitmap got;
    EXPECT_FALSE(got.GetFromClipboard(nullptr));
    EXPECT_FALSE(got.IsValid());
}

// ---- Drawing -----------------------------------------------------------------------------

class DibDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, 20, 20);
        m_old = SelectObject(m_dc, m_bitmap);
        m_dd = DrawDibOpen();
    }
    void TearDown() override
    {
        // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while it
        // is selected into one.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
        DrawDibClose(m_dd);
    }
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    HDRAWDIB m_dd = nullptr;
};

// A 16-bit 5-6-5 picture of the same colours as a 24-bit one.
void MakeFiveSixFive(CDIBitmap& out, const CDIBitmap& from)
{
    BmpLayout layout;
    layout.width = from.GetWidth();
    layout.height = from.GetHeight();
    layout.bitCount = 16;
    layout.compression = BI_BITFIELDS;
    layout.tables = PutLe32(0xF800) + PutLe32(0x07E0) + PutLe32(0x001F);
    // BuildBmp supplies a bitmap of the right size and masks; its filler rows are then overwritten
    // pixel by pixel. The assertion leaves only this function, so the caller goes on if loading
    // fails.
    ASSERT_TRUE(LoadBytes(out, BuildBmp(layout, false), false));
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const COLORREF c = from.GetPixelColor(CPoint(x, y));
            // The low bits of each channel are dropped to fit 5, 6 and 5 bits: RGB(248, 252, 8)
            // becomes 31, 63 and 1, together 0xFFE1, stored as E1 FF.
            const int v = ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3);
            // Both bitmaps are addressed in memory rows here, so y needs no turning over.
            BYTE* p = out.GetImageBitsPtr() + y * out.DWAlignedBytesPerLine() + 2 * x;
            p[0] = static_cast<BYTE>(v);
            p[1] = static_cast<BYTE>(v >> 8);
        }
}

TEST_F(DibDraw, SourceRectangleCountsFromTheTopAndStretches)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 5, 24);
    CDIBitmap masked;
    MakeFiveSixFive(masked, bmp);
    struct Way {
        CDIBitmap* picture;
        int shift[3];  // bits a channel loses
    } ways[] = {{&bmp, {0, 0, 0}}, {&masked, {3, 2, 3}}};
    for (const Way& way : ways) {
        const CRect src(1, 2, 4, 4);
        // The source is 3 x 2 pixels and the target 6 x 4, so each pixel covers a block of 2 x 2,
        // which is why x and y are halved below.
        ASSERT_TRUE(way.picture->Draw(m_dd, m_dc, CRect(2, 3, 8, 7), src));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const COLORREF want = TopPixel(bmp, src.left + x / 2, src.top + y / 2);
                const COLORREF got = GetPixel(m_dc, 2 + x, 3 + y);
                // Shifting down and up again clears the bits that 5-6-5 cannot hold: a red of 255
                // is expected as 248 from the masked picture and unchanged from the 24-bit one.
                ASSERT_EQ(GetRValue(got), GetRValue(want) >> way.shift[0] << way.shift[0]) << x << "," << y;
                ASSERT_EQ(GetGValue(got), GetGValue(want) >> way.shift[1] << way.shift[1]) << x << "," << y;
                ASSERT_EQ(GetBValue(got), GetBValue(want) >> way.shift[2] << way.shift[2]) << x << "," << y;
            }
        // The columns just left and right of the target, 1 and 8, must still be black, as the
        // right edge does not belong to the rectangle.
        EXPECT_EQ(GetPixel(m_dc, 1, 3), 0u);
        EXPECT_EQ(GetPixel(m_dc, 8, 3), 0u);
    }
    // Draw leaves this mode set in the DC. It repeats or drops pixels instead of mixing them,
    // which the exact comparisons above depend on.
    EXPECT_EQ(GetStretchBltMode(m_dc), COLORONCOLOR);
}

TEST_F(DibDraw, SourceOutsideThePictureIsAssertedAndNotDrawn)
{
    CDIBitmap bmp;
    MakePattern(bmp, 4, 4, 24);
    CLogRecorder log;
    // The source has no height, top and bottom both 0. Both checks it breaks are reported, so the
    // first failure does not cut the checking short.
    EXPECT_FALSE(bmp.Draw(m_dd, m_dc, CRect(0, 0, 4, 4), CRect(0, 0, 4, 0)));
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"SrcRect.top < SrcRect.bottom",
                                                        "(SrcRect.bottom > 0) && (SrcRect.bottom <= GetHeight())"}));
    EXPECT_EQ(GetPixel(m_dc, 0, 0), 0u);
}

TEST_F(DibDraw, BitBltTakesTheSourcePointFromTheTop)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 5, 8);
    bmp.BitBlt(m_dc, 10, 11, 3, 2, 2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(m_dc, 10 + x, 11 + y), TopPixel(bmp, 2 + x, 1 + y));
    // Column 13 and row 13 are the first ones behind the 3 x 2 area at (10, 11) and must stay
    // black.
    EXPECT_EQ(GetPixel(m_dc, 13, 11), 0u);
    EXPECT_EQ(GetPixel(m_dc, 10, 13), 0u);
}

TEST_F(DibDraw, StretchBltPassesTheSourceRectangleInMemoryRows)
{
    CDIBitmap bmp;
    MakePattern(bmp, 6, 5, 24);
    // Memory rows 0 and 1 are the bottom two rows of the picture.
    bmp.StretchBlt(m_dc, 0, 0, 2, 2, 0, 0, 2, 2);
    // Unlike BitBlt and Draw, StretchBlt hands the source rectangle on unturned. The picture still
    // appears upright: the target's top row shows memory row 1, which is row 3 from the top of 5,
    // and its second row shows row 4.
    EXPECT_EQ(GetPixel(m_dc, 0, 0), TopPixel(bmp, 0, 3));
    EXPECT_EQ(GetPixel(m_dc, 1, 1), TopPixel(bmp, 1, 4));
}
