// Metafiles made from bytes play their records: the bytes of a recording
// draw what the recording draws, records written by hand draw what their
// fields say, and damaged records are passed over without harm.
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

constexpr WORD kCreatePen = 0x02FA;
constexpr WORD kCreateBrush = 0x02FC;
constexpr WORD kRectangle = 0x041B;
constexpr WORD kSaveDC = 0x001E;
constexpr WORD kRestoreDC = 0x0127;
constexpr WORD kIntersectClip = 0x0416;
constexpr WORD kSetPixel = 0x041F;
constexpr WORD kSetBkColor = 0x0201;
constexpr WORD kExtTextOut = 0x0A32;

// A metafile written record by record, as another program writes one.
class CWmf {
public:
    explicit CWmf(WORD objects) : m_nObjects(objects) {}
    CWmf& Record(WORD function, std::vector<WORD> params)
    {
        const DWORD size = static_cast<DWORD>(params.size() + 3);
        m_words.push_back(static_cast<WORD>(size));
        m_words.push_back(static_cast<WORD>(size >> 16));
        m_words.push_back(function);
        m_words.insert(m_words.end(), params.begin(), params.end());
        return *this;
    }
    // A record whose size word claims more than its parameters.
    CWmf& Raw(std::vector<WORD> words)
    {
        m_words.insert(m_words.end(), words.begin(), words.end());
        return *this;
    }
    std::vector<BYTE> Bytes() const
    {
        std::vector<WORD> all = {1, 9, 0x0300, 0, 0, m_nObjects, 0, 0, 0};
        all.insert(all.end(), m_words.begin(), m_words.end());
        all.insert(all.end(), {3, 0, 0});   // META_EOF
        std::vector<BYTE> bytes;
        for (WORD w : all) {
            bytes.push_back(static_cast<BYTE>(w));
            bytes.push_back(static_cast<BYTE>(w >> 8));
        }
        return bytes;
    }
    HMETAFILE Make() const
    {
        const std::vector<BYTE> bytes = Bytes();
        return SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    }

private:
    WORD m_nObjects;
    std::vector<WORD> m_words;
};

std::vector<WORD> Colour(COLORREF c) { return {static_cast<WORD>(c & 0xFFFF), static_cast<WORD>(c >> 16)}; }

std::vector<WORD> Join(std::vector<WORD> a, const std::vector<WORD>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

HMETAFILE FromBytes(HMETAFILE recorded)
{
    std::vector<BYTE> bytes(GetMetaFileBitsEx(recorded, 0, nullptr));
    GetMetaFileBitsEx(recorded, static_cast<UINT>(bytes.size()), bytes.data());
    return SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
}

TEST(MetafileBytes, PlayWhatTheRecordingDrew)
{
    // A picture to copy from, read at an offset within its source.
    CCanvas source(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            SetPixel(source.dc(), x, y, RGB(x * 12, y * 12, 90));
    HDC recorder = CreateMetaFileA(nullptr);
    LOGFONTA record;
    record.lfHeight = -18;
    std::strcpy(record.lfFaceName, "Liberation Serif");
    HFONT font = CreateFontIndirectA(&record);
    SelectObject(recorder, font);
    SetTextColor(recorder, RGB(0, 120, 0));
    SetBkMode(recorder, TRANSPARENT);
    TextOutA(recorder, 4, 2, "Caf\xC3\xA9 text", -1);
    StretchBlt(recorder, 10, 30, 16, 12, source.dc(), 3, 5, 8, 6, SRCCOPY);
    BitBlt(recorder, 40, 30, 10, 10, source.dc(), 6, 2, SRCCOPY);
    PatBlt(recorder, 60, 5, 20, 40, DSTINVERT);
    MoveToEx(recorder, 0, 55, nullptr);
    LineTo(recorder, 90, 58);
    HMETAFILE recorded = CloseMetaFile(recorder);
    DeleteObject(font);
    ASSERT_NE(recorded, nullptr);
    HMETAFILE played = FromBytes(recorded);
    ASSERT_NE(played, nullptr);

    CCanvas a(100, 60);
    CCanvas b(100, 60);
    ASSERT_TRUE(PlayMetaFile(a.dc(), recorded));
    ASSERT_TRUE(PlayMetaFile(b.dc(), played));
    EXPECT_NE(a.InkBounds(kWhite).right, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(b.At(x, y), a.At(x, y)) << x << "," << y;
    // The copied pixels are the source rectangle's own.
    EXPECT_EQ(b.At(40, 30), RGB(6 * 12, 2 * 12, 90));
    EXPECT_EQ(b.At(10, 30), RGB(3 * 12, 5 * 12, 90));
    DeleteMetaFile(recorded);
    DeleteMetaFile(played);
}

TEST(MetafileBytes, DrawWhatTheirRecordsSayAndLeaveTheDCAsItWas)
{
    // Pen red, brush blue, a rectangle; in a saved state a clip that cuts a
    // second rectangle; after it a pixel that the clip no longer cuts.
    CWmf wmf(2);
    wmf.Record(kCreatePen, Join({0, 1, 0}, Colour(kRed)))
        .Record(kCreateBrush, Join(Join({0}, Colour(kBlue)), {0}))
        .Record(META_SELECTOBJECT, {0})
        .Record(META_SELECTOBJECT, {1})
        .Record(kRectangle, {20, 30, 2, 2})   // bottom, right, top, left
        .Record(kSaveDC, {})
        .Record(kIntersectClip, {40, 60, 30, 40})
        .Record(kRectangle, {50, 80, 25, 35})
        .Record(kRestoreDC, {static_cast<WORD>(-1)})
        .Record(kSetPixel, Join(Colour(kRed), {45, 90}))   // y 45, x 90
        .Record(META_DELETEOBJECT, {1})
        .Record(META_DELETEOBJECT, {0})
        .Record(kRectangle, {58, 20, 50, 2});   // the stock pen and brush again
    HMETAFILE metafile = wmf.Make();
    ASSERT_NE(metafile, nullptr);
    CCanvas canvas(100, 60);
    HBRUSH own = CreateSolidBrush(RGB(0, 200, 0));
    HGDIOBJ before = SelectObject(canvas.dc(), own);
    ASSERT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(canvas.Bounds(kRed, RECT{0, 0, 35, 22}), "2,2,30,20");
    EXPECT_EQ(canvas.Bounds(kBlue, RECT{0, 0, 35, 22}), "3,3,29,19");
    // Only the part inside the clip of the saved state.
    EXPECT_EQ(canvas.Bounds(kBlue, RECT{33, 23, 85, 52}), "40,30,60,40");
    EXPECT_EQ(canvas.At(90, 45), kRed);
    EXPECT_EQ(canvas.At(10, 54), kWhite) << "the stock brush after the blue one went";
    EXPECT_EQ(canvas.At(2, 54), kBlack) << "and the stock pen after the red one";
    // The DC's own brush and clip are back.
    EXPECT_EQ(SelectObject(canvas.dc(), before), own);
    SelectObject(canvas.dc(), own);
    Rectangle(canvas.dc(), 70, 50, 80, 58);
    EXPECT_EQ(canvas.At(75, 54), RGB(0, 200, 0));
    SelectObject(canvas.dc(), before);
    DeleteObject(own);
    DeleteMetaFile(metafile);
}

TEST(MetafileBytes, ExtTextOutFillsItsRectangleAndClipsToIt)
{
    // "Wide" at (4, 4), opaque in red, clipped to 4..20 across.
    const std::string text = "Wide";
    std::vector<WORD> params = {4, 4, static_cast<WORD>(text.size()), 0x0002 | 0x0004, 4, 4, 20, 30};
    for (std::size_t i = 0; i < text.size(); i += 2)
        params.push_back(static_cast<WORD>(static_cast<BYTE>(text[i]) | (static_cast<BYTE>(text[i + 1]) << 8)));
    CWmf wmf(0);
    wmf.Record(kSetBkColor, Colour(kRed)).Record(kExtTextOut, params);
    HMETAFILE metafile = wmf.Make();
    CCanvas canvas(60, 40);
    ASSERT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(canvas.Bounds(kRed), "4,4,20,30");
    EXPECT_EQ(canvas.InkBounds(kWhite).right, 20) << "nothing beyond the clip";
    EXPECT_NE(canvas.InkBounds(kRed, RECT{4, 4, 20, 30}).right, 0) << "the text inks inside it";
    DeleteMetaFile(metafile);
}

// META_CREATEFONTINDIRECT's fields for a face: height -20, normal weight,
// the character set given.
std::vector<WORD> FontRecord(const char* face, BYTE charset)
{
    std::vector<WORD> params = {static_cast<WORD>(-20), 0, 0, 0, 400, 0, static_cast<WORD>(charset << 8), 0, 0};
    char name[32] = {};
    std::strncpy(name, face, 31);
    for (int i = 0; i < 32; i += 2)
        params.push_back(static_cast<WORD>(static_cast<BYTE>(name[i]) | (static_cast<BYTE>(name[i + 1]) << 8)));
    return params;
}

struct TextRow {
    const char* name;
    const char* face;
    BYTE charset;
    BYTE code;           // the record's one byte
    const char* drawn;   // what TextOutA draws the same with
};

class MetafileText : public ::testing::TestWithParam<TextRow> {};

// Text records hold the legacy code page's bytes, or a symbol face's codes.
TEST_P(MetafileText, ReadsTheRecordsBytesAsTheFontDoes)
{
    CWmf wmf(1);
    wmf.Record(META_CREATEFONTINDIRECT, FontRecord(GetParam().face, GetParam().charset))
        .Record(META_SELECTOBJECT, {0})
        .Record(META_SETBKMODE, {TRANSPARENT})
        .Record(META_TEXTOUT, {1, GetParam().code, 6, 4});
    HMETAFILE metafile = wmf.Make();
    CCanvas played(40, 40);
    ASSERT_TRUE(PlayMetaFile(played.dc(), metafile));

    LOGFONTA record;
    record.lfHeight = -20;
    record.lfWeight = 400;
    record.lfCharSet = GetParam().charset;
    std::strcpy(record.lfFaceName, GetParam().face);
    HFONT font = CreateFontIndirectA(&record);
    CCanvas drawn(40, 40);
    SelectObject(drawn.dc(), font);
    SetBkMode(drawn.dc(), TRANSPARENT);
    TextOutA(drawn.dc(), 4, 6, GetParam().drawn, -1);
    EXPECT_NE(drawn.InkBounds(kWhite).right, 0);
    EXPECT_EQ(played.Pixels(), drawn.Pixels());
    SelectObject(drawn.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteMetaFile(metafile);
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileText,
                         ::testing::Values(TextRow{"LegacyCodePage", "Liberation Sans", ANSI_CHARSET, 0xE9, "\xC3\xA9"},
                                           TextRow{"WingdingsWithoutTheSymbolSet", "Wingdings", ANSI_CHARSET, 0x8C,
                                                   "\x8C"},
                                           TextRow{"SymbolFace", "Symbol", SYMBOL_CHARSET, 0xB7, "\xB7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MetafileBytes, ASymbolFacesCodesAreRecordedAsTheyStand)
{
    HDC recorder = CreateMetaFileA(nullptr);
    LOGFONTA record;
    record.lfHeight = -20;
    record.lfCharSet = SYMBOL_CHARSET;
    std::strcpy(record.lfFaceName, "Symbol");
    HFONT font = CreateFontIndirectA(&record);
    SelectObject(recorder, font);
    SetBkMode(recorder, TRANSPARENT);
    TextOutA(recorder, 4, 4, "\xB7", 1);
    HMETAFILE recorded = CloseMetaFile(recorder);
    DeleteObject(font);
    std::vector<BYTE> bytes(GetMetaFileBitsEx(recorded, 0, nullptr));
    GetMetaFileBitsEx(recorded, static_cast<UINT>(bytes.size()), bytes.data());
    // META_TEXTOUT: size 7, function, count 1, the code and its padding.
    const BYTE textOut[] = {7, 0, 0, 0, 0x21, 0x05, 1, 0, 0xB7};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(textOut), std::end(textOut)), bytes.end());
    HMETAFILE played = FromBytes(recorded);
    CCanvas a(30, 30), b(30, 30);
    PlayMetaFile(a.dc(), recorded);
    PlayMetaFile(b.dc(), played);
    EXPECT_NE(a.InkBounds(kWhite).right, 0);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    DeleteMetaFile(recorded);
    DeleteMetaFile(played);
}

TEST(MetafileBytes, DamagedRecordsArePassedOver)
{
    // A picture record whose rows do not fit, a rectangle without its
    // fields, a font slot that was never made, an unknown record.
    std::vector<WORD> dib = {40, 0, 50, 0, 50, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CWmf wmf(1);
    wmf.Record(META_DIBSTRETCHBLT, Join({0x0020, 0x00CC, 50, 50, 0, 0, 50, 50, 0, 0}, dib))
        .Record(kRectangle, {5})
        .Record(META_SELECTOBJECT, {7})
        .Record(0x0999, {1, 2, 3})
        .Record(META_PATBLT, {0x0062, 0x00FF, 10, 10, 0, 0});   // WHITENESS: played
    HMETAFILE metafile = wmf.Make();
    ASSERT_NE(metafile, nullptr);
    CCanvas canvas(20, 20);
    canvas.Clear(kBlack);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(canvas.Bounds(kWhite), "0,0,10,10");
    DeleteMetaFile(metafile);
}

}  // namespace
