/*
 * Fills bitmaps with pixels computed from their coordinates and moves bitmaps in and out of byte
 * strings, so that a test can compare a whole picture, one pixel or one field with a value it
 * works out itself. MakePattern writes the bits directly, and TopPixel reads a pixel back under
 * the same top-down counting. SaveBytes and Snapshot give strings that Le16 and Le32 can take
 * apart. The log recorder gathers assertions and traces through a sink that lasts as long as the
 * recorder.
 */
#include "wintools/tests/dibtest.h"

#include "platform/logbook/logbook.h"
#include "tests/support/assertions.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dibtest {

COLORREF PatternColor(int x, int y)
{
    // The casts keep the low eight bits: at (10, 0) red is 370 mod 256 = 114, and (1, 1) is (48,
    // 58, 8).
    return RGB(static_cast<BYTE>(x * 37 + y * 11), static_cast<BYTE>(x * 5 + y * 53),
               static_cast<BYTE>(x * x + y * 7));
}

COLORREF PaletteColor(int index)
{
    return RGB(static_cast<BYTE>(index), static_cast<BYTE>(255 - index), static_cast<BYTE>(index * 7));
}

int PatternIndex(int x, int y, int entries) { return (x + 3 * y) % entries; }

CDIBitmap* MakePattern(CDIBitmap& bmp, int width, int height, int bitCount)
{
    EXPECT_TRUE(bmp.Create(width, height, bitCount));
    BYTE* bits = bmp.GetImageBitsPtr();
    const std::size_t stride = bmp.DWAlignedBytesPerLine();
    if (bitCount <= 8) {
        const int entries = 1 << bitCount;
        RGBQUAD* table = bmp.GetColorTable();
        for (int i = 0; i < entries; ++i) {
            const COLORREF c = PaletteColor(i);
            table[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
    }
    for (int y = 0; y < height; ++y) {
        // The bits are stored bottom row first, so pattern row 0 goes to the last row in memory.
        BYTE* row = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PatternColor(x, y);
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int index = PatternIndex(x, y, 1 << bitCount);
                const int perByte = 8 / bitCount;
                // The leftmost pixel takes the highest bits: at 4 bits a pixel x = 0 shifts by 4
                // and x = 1 by 0.
                const int shift = 8 - bitCount * (1 + x % perByte);
                // The OR keeps the neighbours already packed into this byte, so it counts on the
                // bits being zero beforehand.
                row[x / perByte] = static_cast<BYTE>(row[x / perByte] | (index << shift));
                break;
            }
            case 16: {
                const int v = ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
                row[2 * x] = static_cast<BYTE>(v);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                break;
            }
            default: {
                BYTE* p = row + static_cast<std::size_t>(x) * (bitCount / 8);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                if (bitCount == 32)
                    p[3] = 0x5A;
            }
            }
        }
    }
    return &bmp;
}

COLORREF TopPixel(const CDIBitmap& bmp, int x, int y)
{
    return bmp.GetPixelColor(CPoint(x, bmp.GetHeight() - 1 - y));
}

std::string Snapshot(const CDIBitmap& bmp)
{
    if (!bmp.IsValid())
        return {};
    std::string out(reinterpret_cast<const char*>(bmp.GetHeader()), bmp.GetInfoLength());
    out.append(reinterpret_cast<const char*>(bmp.GetImageBitsPtr()), bmp.GetBitsSize());
    return out;
}

std::string SaveBytes(CDIBitmap& bmp, bool fileHeader)
{
    CMemFile file;
    EXPECT_TRUE(bmp.Save(file, fileHeader));
    // The length is read while the file still has its block; Detach takes the block away, and it
    // is then ours to free.
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* block = file.Detach();
    std::string out(reinterpret_cast<const char*>(block), length);
    std::free(block);
    return out;
}

bool LoadBytes(CDIBitmap& bmp, const std::string& bytes, bool fileHeader)
{
    // The file works on this buffer itself, so the copy is declared first and thus destroyed last.
    std::vector<BYTE> copy(bytes.begin(), bytes.end());
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    return bmp.Load(file, fileHeader);
}

IStream* StreamOf(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty())
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last Release; the caller owns that
    // reference.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    return stream;
}

struct CLogRecorder::Impl {
    explicit Impl(CLogRecorder* owner)
        : token([owner](const logbook::Line& line) {
              if (line.kind == logbook::LineKind::Assertion)
                  owner->assertions.push_back(line.expression);
              else if (line.kind == logbook::LineKind::Trace)
                  owner->traces.push_back(line.text);
          })
    {
    }
    testsupport::CExpectedAssertions expected;   // the recorder's reader checks them
    logbook::CSinkToken token;
};

// The vectors are declared before m_pImpl, so they exist before the sink can write to them, and
// the destructor removes the sink while they still live.
CLogRecorder::CLogRecorder() : m_pImpl(new Impl(this)) {}
CLogRecorder::~CLogRecorder() { delete m_pImpl; }

std::string RunPictures(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(QBX_WINTOOLS_TEST_DATA) + "/pictures.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int status = testsupport::RunProcess(argv, &output);
    EXPECT_EQ(status, 0) << "pictures.py failed:\n" << output;
    return output;
}

unsigned Le32(const std::string& b, std::size_t at)
{
    // Going through BYTE stops a char of 0x80 or more from being sign-extended over the higher
    // bytes. The bytes 2C 01 00 00 give 300.
    return static_cast<unsigned>(static_cast<BYTE>(b[at])) | (static_cast<unsigned>(static_cast<BYTE>(b[at + 1])) << 8) |
           (static_cast<unsigned>(static_cast<BYTE>(b[at + 2])) << 16) |
           (static_cast<unsigned>(static_cast<BYTE>(b[at + 3])) << 24);
}

unsigned Le16(const std::string& b, std::size_t at)
{
    return static_cast<unsigned>(static_cast<BYTE>(b[at])) | (static_cast<unsigned>(static_cast<BYTE>(b[at + 1])) << 8);
}

std::string PutLe32(unsigned value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

}  // namespace dibtest
