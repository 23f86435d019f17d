/*
 * Pictures are made in memory, encoded to PNG or JPEG and decoded again, to show what survives the
 * trip and what is refused. The decoders do not own their target: they describe the picture to an
 * allocator passed in, which sets the buffer they write to. The tests supply one that also counts
 * its calls, so they can tell whether a file was refused before memory was asked for. Valid files
 * are compared with their source, exactly for PNG and within limits for JPEG; damaged ones are
 * made by changing a valid file's bytes.
 */
#include "platform/gdi/imagecodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A picture of its own rows: a colour ramp that tells rows and columns apart.
struct Owned {
    // Its bits point into the vector below, so the two belong together: a copy of an Owned would
    // still point at the first one's bytes.
    gdi::BgrPicture picture;
    std::vector<BYTE> bytes;

    Owned(int width, int height)
    {
        picture.width = width;
        picture.height = height;
        // Zeroed, padding included, as the decoder's target is too; that lets whole buffers be
        // compared.
        bytes.assign(picture.Stride() * static_cast<std::size_t>(height), 0);
        picture.bits = bytes.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                BYTE* p = Pixel(x, y);
                // Blue rises to 240 over 16 columns and green to 224 over 8 rows. Beyond that the
                // cast wraps them round to 0, which makes a steep edge.
                p[0] = static_cast<BYTE>(x * 16);
                p[1] = static_cast<BYTE>(y * 32);
                p[2] = static_cast<BYTE>(255 - x * 8);
            }
        }
    }
    // Counted from the top row, as the picture is seen.
    BYTE* Pixel(int x, int y)
    {
        return picture.bits + static_cast<std::size_t>(picture.height - 1 - y) * picture.Stride() +
               static_cast<std::size_t>(x) * 3;
    }
};

// Allocates into the vector and counts the calls.
gdi::BgrAllocator Into(std::vector<BYTE>& bytes, gdi::BgrPicture& got, int& calls)
{
    return [&](gdi::BgrPicture& picture) {
        ++calls;
        bytes.assign(picture.Stride() * static_cast<std::size_t>(picture.height), 0);
        picture.bits = bytes.data();
        got = picture;
        return true;
    };
}

TEST(ImageCodec, PngKeepsEveryPixelAndTheDensity)
{
    Owned source(7, 5);
    // Two different values, so that an exchange of the axes would show.
    source.picture.xPelsPerMeter = 3780;
    source.picture.yPelsPerMeter = 2835;
    std::vector<BYTE> png;
    ASSERT_TRUE(gdi::EncodeBgrToPng(source.picture, png));
    int w = 0, h = 0;
    ASSERT_TRUE(gdi::GetPngDimensions(png.data(), png.size(), w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    std::vector<BYTE> bytes;
    gdi::BgrPicture got;
    int calls = 0;
    ASSERT_TRUE(gdi::DecodePngToBgr(png.data(), png.size(), RGB(255, 255, 255), false, Into(bytes, got, calls)));
    // A comparison of entire buffers, so the row order must agree as well as the colours.
    EXPECT_EQ(bytes, source.bytes);
    EXPECT_EQ(got.xPelsPerMeter, 3780);
    EXPECT_EQ(got.yPelsPerMeter, 2835);
}

TEST(ImageCodec, JpegComesBackNearlyAndGrayAsOneValue)
{
    Owned source(16, 8);  // a ramp that does not wrap round
    std::vector<BYTE> jpeg;
    ASSERT_TRUE(gdi::EncodeBgrToJpeg(source.picture, 100, false, jpeg));
    std::vector<BYTE> bytes;
    gdi::BgrPicture got;
    int calls = 0;
    ASSERT_TRUE(gdi::DecodeJpegToBgr(jpeg.data(), jpeg.size(), Into(bytes, got, calls)));
    ASSERT_EQ(bytes.size(), source.bytes.size());
    // Colour is sampled at half resolution: edges of a steep ramp move a
    // little, the picture as a whole barely.
    int worst = 0;
    long total = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int diff = std::abs(int(bytes[i]) - int(source.bytes[i]));
        worst = std::max(worst, diff);
        total += diff;
    }
    EXPECT_LE(worst, 24);
    // A whole-number division, so an average just below 4 still passes.
    EXPECT_LE(total / static_cast<long>(bytes.size()), 3);

    std::vector<BYTE> gray;
    ASSERT_TRUE(gdi::EncodeBgrToJpeg(source.picture, 100, true, gray));
    ASSERT_TRUE(gdi::DecodeJpegToBgr(gray.data(), gray.size(), Into(bytes, got, calls)));
    // Stepping by three through the whole buffer needs rows without padding: 16 pixels make 48
    // bytes.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        EXPECT_EQ(bytes[i], bytes[i + 1]);
        EXPECT_EQ(bytes[i], bytes[i + 2]);
    }
}

struct BrokenRow {
    const char* name;
    // Chooses the encoder that makes the file and the decoder that reads it back.
    bool png;
    // What is done to the valid file.
    enum class Change { Cut, Garbage, HugeHeader } change;
};

class BrokenPictures : public ::testing::TestWithParam<BrokenRow> {};

TEST_P(BrokenPictures, GiveFalseWithoutAllocatingTooMuch)
{
    Owned source(32, 32);
    std::vector<BYTE> file;
    ASSERT_TRUE(GetParam().png ? gdi::EncodeBgrToPng(source.picture, file)
                               : gdi::EncodeBgrToJpeg(source.picture, 90, false, file));
    switch (GetParam().change) {
    case BrokenRow::Change::Cut: file.resize(file.size() / 2); break;
    case BrokenRow::Change::Garbage:
        // The first quarter is left as it was; after it, one byte in seven has some of its bits
        // flipped.
        for (std::size_t i = file.size() / 4; i < file.size(); i += 7)
            file[i] ^= 0x5A;
        break;
    case BrokenRow::Change::HugeHeader:
        if (GetParam().png) {
            // IHDR: 65536 x 65536, each side within the reader's limits,
            // together far past the most pixels; the chunk's CRC made anew.
            const BYTE side[4] = {0x00, 0x01, 0x00, 0x00};
            // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is
            // at 16 and the height at 20, both big-endian.
            std::copy(side, side + 4, file.begin() + 16);
            std::copy(side, side + 4, file.begin() + 20);
            // The checksum covers the type and 13 bytes of data, 17 from offset 12, and is stored
            // at 29, high byte first. Left as it was, it would let the file be refused for the
            // checksum and not for the size.
            uLong crc = crc32(0, file.data() + 12, 17);
            for (int i = 0; i < 4; ++i)
                file[29 + i] = static_cast<BYTE>(crc >> (24 - 8 * i));
        } else {
            // The SOF0 marker's height and width.
            for (std::size_t i = 2; i + 8 < file.size(); ++i) {
                // After the two marker bytes come a length of two and a precision of one, so the
                // height is at i + 5 and the width at i + 7. Both become 65535.
                if (file[i] == 0xFF && file[i + 1] == 0xC0) {
                    file[i + 5] = file[i + 7] = 0xFF;
                    file[i + 6] = file[i + 8] = 0xFF;
                    break;
                }
            }
        }
        break;
    }
    std::vector<BYTE> bytes;
    gdi::BgrPicture got;
    int calls = 0;
    bool ok = GetParam().png ? gdi::DecodePngToBgr(file.data(), file.size(), 0, false, Into(bytes, got, calls))
                             : gdi::DecodeJpegToBgr(file.data(), file.size(), Into(bytes, got, calls));
    if (GetParam().change == BrokenRow::Change::HugeHeader) {
        EXPECT_FALSE(ok);
        // The size must be judged from the header, before the allocator is called; refusing
        // afterwards would already have cost the memory.
        EXPECT_EQ(calls, 0) << "the target of a huge picture was allocated";
    } else if (GetParam().change == BrokenRow::Change::Cut) {
        EXPECT_FALSE(ok);
    }
    // Garbage may still decode (the entropy-coded part has no checksum); it
    // must only not crash and stay inside its target.
    if (calls > 0) {
        EXPECT_LE(bytes.size(), source.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPictures,
                         ::testing::Values(BrokenRow {"PngCut", true, BrokenRow::Change::Cut},
                                           BrokenRow {"PngGarbage", true, BrokenRow::Change::Garbage},
                                           BrokenRow {"PngHugeHeader", true, BrokenRow::Change::HugeHeader},
                                           BrokenRow {"JpegCut", false, BrokenRow::Change::Cut},
                                           BrokenRow {"JpegGarbage", false, BrokenRow::Change::Garbage},
                                           BrokenRow {"JpegHugeHeader", false, BrokenRow::Change::HugeHeader}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageCodec, NotAPictureIsNoPicture)
{
    const BYTE text[] = "plain text, not a picture at all";
    // Starting at 1 shows that a refusal sets the width to 0 rather than leaving it alone.
    int w = 1, h = 1;
    EXPECT_FALSE(gdi::GetPngDimensions(text, sizeof(text), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(gdi::GetJpegDimensions(text, sizeof(text), w, h));
    std::vector<BYTE> bytes;
    gdi::BgrPicture got;
    int calls = 0;
    EXPECT_FALSE(gdi::DecodeJpegToBgr(text, sizeof(text), Into(bytes, got, calls)));
    EXPECT_FALSE(gdi::DecodePngToBgr(text, sizeof(text), 0, false, Into(bytes, got, calls)));
    // One counter serves both decoders, so neither got as far as asking for a target.
    EXPECT_EQ(calls, 0);
}

}  // namespace
