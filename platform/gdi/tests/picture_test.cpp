// The picture loader: what it reads, how a picture renders, and what it
// refuses.
#include "platform/gdi/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Writes v lowest byte first: each step shifts the next byte down and the cast drops the rest, so
// 40 becomes 28 00 00 00.
std::string Le32(unsigned v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return out;
}
// Keeps the low 16 bits: 60000, or 0xEA60, becomes 60 EA.
std::string Le16(unsigned v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

// The fields written here come to 40 bytes, and a larger size is filled up with zeros. size must
// be at least 40, since size - 40 is unsigned and would wrap. A negative height passes through as
// two's complement, which marks the rows as top-down.
std::string InfoHeader(unsigned size, int width, int height, int bits, unsigned compression, unsigned colours = 0)
{
    std::string h = Le32(size) + Le32(static_cast<unsigned>(width)) + Le32(static_cast<unsigned>(height)) + Le16(1) +
                    Le16(static_cast<unsigned>(bits)) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(colours) +
                    Le32(0);
    return h + std::string(size - 40, '\0');
}

// tables counts the bytes of dib that stand before the pixel rows, header and palette together.
// With 40 + 1024 the file header, itself 14 bytes, gives 1078 as the offset of the rows.
std::string FileOf(const std::string& dib, std::size_t tables)
{
    return "BM" + Le32(static_cast<unsigned>(14 + dib.size())) + Le32(0) + Le32(static_cast<unsigned>(14 + tables)) + dib;
}

// Palette entry i: (red i, green 0, blue 0).
std::string RedPalette(int entries)
{
    std::string out;
    // Entries are stored blue, green, red and a spare zero, so i goes into the third byte and
    // entry 9 reads back as RGB(9, 0, 0).
    for (int i = 0; i < entries; ++i)
        out += std::string{0, 0, static_cast<char>(i), 0};
    return out;
}

// A file that cannot be opened gives an empty string and no error here, so it shows up later, in
// the checks of the test that asked for it.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(QBX_FUZZ_CORPUS) + "/picture/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Loads a picture from bytes in memory and owns both the stream and the picture. A test must check
// result before it calls Pixels, which uses picture without testing it for null.
class Loaded {
public:
    // A size of 0 has OleLoadPicture read the whole stream; another value limits how many bytes it
    // may take.
    explicit Loaded(const std::string& bytes, LONG size = 0)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty())
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        // TRUE hands the block to the stream, which frees it at its last release, so there is no
        // GlobalFree here.
        CreateStreamOnHGlobal(block, TRUE, &m_stream);
        result = OleLoadPicture(m_stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    }
    ~Loaded()
    {
        // A refused load leaves picture null, and there is then nothing to release.
        if (picture)
            picture->Release();
        m_stream->Release();
    }
    // Renders upright at its own size into a fresh DC and reads the pixels
    // back, rows from the top; a pixel left alone reads 0xFF00FF.
    std::vector<std::vector<COLORREF>> Pixels(int width, int height, bool upright = true)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(dc, target);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(dc, x, y, RGB(255, 0, 255));
        LONG w = 0, h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        // The source rectangle is in himetric units with y growing upwards. An upright picture
        // therefore starts at h and runs by -h; starting at 0 and running by h draws it upside
        // down. The check is an EXPECT because an ASSERT cannot return from a function that has a
        // value to give back.
        EXPECT_EQ(picture->Render(dc, 0, 0, width, height, 0, upright ? h : 0, w, upright ? -h : h, nullptr), S_OK);
        std::vector<std::vector<COLORREF>> out(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<std::size_t>(y)].push_back(GetPixel(dc, x, y));
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        return out;
    }
    HRESULT result = E_FAIL;
    IPicture* picture = nullptr;

private:
    IStream* m_stream = nullptr;
};

// The colour that Pixels fills the target with before rendering, so finding it means that Render
// drew nothing there.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

}  // namespace

TEST(PictureBmp, RunLengthRowsWithMovesAndLiteralsLeaveSkippedPixelsAlone)
{
    // 4 x 3, bottom-up: row 0: a run of 2 of index 1, a move by (1, 1);
    // row 1 then goes on at x 3 with index 2, end of line; row 2: literal 3 4 5 then end.
    const std::string rows = std::string("\x02\x01\x00\x02\x01\x01\x01\x02\x00\x00\x00\x03\x03\x04\x05\x00\x00\x01", 18);
    // The length 18 is given because the data contains zeros that would end a plain literal. The
    // zero after 03 04 05 pads the three literal bytes to an even count, and the closing 00 01
    // ends the bitmap.
    const std::string dib = InfoHeader(40, 4, 3, 8, BI_RLE8) + RedPalette(256) + rows;
    Loaded p(FileOf(dib, 40 + 1024));
    ASSERT_EQ(p.result, S_OK);
    const auto px = p.Pixels(4, 3);
    // Listed from the top, so the first row in the stream is the last one here.
    const std::vector<std::vector<COLORREF>> expected = {
        {RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0), kUntouched},
        {kUntouched, kUntouched, kUntouched, RGB(2, 0, 0)},
        {RGB(1, 0, 0), RGB(1, 0, 0), kUntouched, kUntouched},
    };
    EXPECT_EQ(px, expected);
}

TEST(PictureBmp, FourBitRunsAlternateTheirNibbles)
{
    // The run 05 9A covers five pixels that take index 9 and index 10 in turn, beginning with the
    // high nibble.
    const std::string dib = InfoHeader(40, 5, 1, 4, BI_RLE4) + RedPalette(16) + std::string("\x05\x9A\x00\x01", 4);
    Loaded p(FileOf(dib, 40 + 64));
    ASSERT_EQ(p.result, S_OK);
    EXPECT_EQ(p.Pixels(5, 1)[0],
              (std::vector<COLORREF>{RGB(9, 0, 0), RGB(10, 0, 0), RGB(9, 0, 0), RGB(10, 0, 0), RGB(9, 0, 0)}));
}

TEST(PictureBmp, TopDownCoreAndMaskedHeaders)
{
    // Top-down 24-bit: the first row of the bits is the top one.
    const std::string topDown = InfoHeader(40, 1, -2, 24, BI_RGB) + std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    // Each row is one pixel of three bytes, padded to four. Bytes 01 02 03 are blue, green, red
    // and so read back as RGB(3, 2, 1).
    Loaded a(FileOf(topDown, 40));
    ASSERT_EQ(a.result, S_OK);
    EXPECT_EQ(a.Pixels(1, 2), (std::vector<std::vector<COLORREF>>{{RGB(3, 2, 1)}, {RGB(6, 5, 4)}}));
    // Core header: 16-bit sizes, 3-byte palette entries.
    const std::string core = Le32(12) + Le16(2) + Le16(1) + Le16(1) + Le16(1) + std::string("\x00\x00\x00\x30\x20\x10", 6) +
                             std::string("\x40\x00\x00\x00", 4);
    // The rows start at 18: 12 bytes of header and two palette entries of 3 bytes. The row byte
    // 0x40 is 01 in its top two bits, giving index 0 and then index 1.
    Loaded b(FileOf(core, 18));
    ASSERT_EQ(b.result, S_OK);
    EXPECT_EQ(b.Pixels(2, 1)[0], (std::vector<COLORREF>{RGB(0, 0, 0), RGB(0x10, 0x20, 0x30)}));
    // A version-5 header holds its masks at offset 40: 5-6-5 here.
    std::string v5 = InfoHeader(124, 1, 1, 16, BI_BITFIELDS);
    v5.replace(40, 12, Le32(0xF800) + Le32(0x07E0) + Le32(0x001F));
    Loaded c(FileOf(v5 + std::string("\x1F\x00\x00\x00", 4), 124));
    ASSERT_EQ(c.result, S_OK);
    // The pixel 0x001F sets all five blue bits, and 31 moved up by three bits is 248, not 255.
    EXPECT_EQ(c.Pixels(1, 1)[0][0], RGB(0, 0, 248));
}

// The header states a height of 4 for an icon 2 high, because it counts the colour rows and the
// mask rows together.
TEST(PictureIcon, MaskedPixelsAreTransparent)
{
    // One 2 x 2 icon, 24 bits: colour rows, then the mask (bottom row first).
    std::string image = InfoHeader(40, 2, 4, 24, BI_RGB);
    image += std::string("\x01\x01\x01\x02\x02\x02\x00\x00", 8);  // bottom row
    image += std::string("\x03\x03\x03\x04\x04\x04\x00\x00", 8);  // top row
    // A set mask bit makes its pixel transparent. 0x40 hides the right pixel of the bottom row and
    // 0x80 the left pixel of the top row.
    image += std::string("\x40\x00\x00\x00", 4) + std::string("\x80\x00\x00\x00", 4);
    // The image starts at offset 22, after 6 bytes of directory header and one entry of 16 bytes.
    const std::string icon = Le16(0) + Le16(1) + Le16(1) + std::string{2, 2, 0, 0} + Le16(1) + Le16(24) +
                             Le32(static_cast<unsigned>(image.size())) + Le32(22) + image;
    Loaded p(icon);
    ASSERT_EQ(p.result, S_OK);
    SHORT type = 0;
    p.picture->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ICON);
    EXPECT_EQ(p.Pixels(2, 2), (std::vector<std::vector<COLORREF>>{{kUntouched, RGB(4, 4, 4)},
                                                                   {RGB(1, 1, 1), kUntouched}}));
}

TEST(PictureRender, SizeInHimetricAndTheSourceRectangleGrowsUpwards)
{
    Loaded p(ReadFixture("good-colour.jpg"));
    ASSERT_EQ(p.result, S_OK);
    LONG w = 0, h = 0;
    p.picture->get_Width(&w);
    p.picture->get_Height(&h);
    // At 96 pixels an inch and 2540 himetric units an inch, 17 pixels are 449.8 units, which
    // MulDiv rounds to 450; 9 pixels are 238.1, so 238.
    EXPECT_EQ(w, MulDiv(17, 2540, 96));
    EXPECT_EQ(h, MulDiv(9, 2540, 96));
    const auto upright = p.Pixels(17, 9, true);
    const auto flipped = p.Pixels(17, 9, false);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(flipped[static_cast<std::size_t>(y)], upright[static_cast<std::size_t>(8 - y)]);
}

TEST(PictureLoad, ReadsOnlyTheBytesItIsGiven)
{
    const std::string jpeg = ReadFixture("good-colour.jpg");
    // The size ends at the last byte of the JPEG, so the text after it lies outside what the
    // loader may read.
    Loaded whole(jpeg + "trailing bytes", static_cast<LONG>(jpeg.size()));
    EXPECT_EQ(whole.result, S_OK);
    Loaded cut(jpeg, static_cast<LONG>(jpeg.size() / 2));
    EXPECT_EQ(cut.result, CTL_E_INVALIDPICTURE);
    EXPECT_EQ(cut.picture, nullptr);
}

TEST(PictureLoad, HugeDeclaredSizesAreRefusedBeforeAnythingIsAllocated)
{
    // A GIF screen of 60000 x 60000 with one tiny image.
    std::string gif = "GIF89a" + Le16(60000) + Le16(60000) + std::string("\x80\x00\x00", 3) + std::string(6, '\0');
    // The image itself is a well-formed single pixel, which leaves the screen size as the reason
    // to refuse.
    gif += std::string("\x2C", 1) + Le16(0) + Le16(0) + Le16(1) + Le16(1) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    Loaded a(gif);
    EXPECT_EQ(a.result, CTL_E_INVALIDPICTURE);
    // A JPEG whose frame claims 60000 x 60000 pixels.
    std::string jpeg = ReadFixture("good-colour.jpg");
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, so height and width start at
    // offset 5. They are stored high byte first: EA 60 is 60000.
    jpeg.replace(sof + 5, 4, std::string("\xEA\x60\xEA\x60", 4));
    Loaded b(jpeg);
    EXPECT_EQ(b.result, CTL_E_INVALIDPICTURE);
    // A BMP of 30000 x 30000 pixels in 40 bytes of rows.
    Loaded c(FileOf(InfoHeader(40, 30000, 30000, 24, BI_RGB) + std::string(40, '\0'), 40));
    // Each row would take 90000 bytes, and 30000 of them come to 2.7 billion, more than a signed
    // 32-bit count can hold.
    EXPECT_EQ(c.result, CTL_E_INVALIDPICTURE);
}

TEST(PictureLoad, InterfacesAndArguments)
{
    const std::string jpeg = ReadFixture("good-grey.jpg");
    Loaded p(jpeg);
    ASSERT_EQ(p.result, S_OK);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(p.picture->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();
    // Starts out as a non-null address, so that the null found after the failed query must have
    // been written by the query.
    void* other = &other;
    EXPECT_EQ(p.picture->QueryInterface(IID_IStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(OleLoadPicture(nullptr, 0, FALSE, IID_IPicture, &other), E_POINTER);
    EXPECT_EQ(p.picture->Render(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, nullptr), E_INVALIDARG);
}
