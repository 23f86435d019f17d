// Pens, brushes, text, clipping, icons and metafiles on memory DCs, checked
// pixel by pixel.
#include "platform/com/com.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/olefont.h"
#include "platform/gdi/tests/canvas_testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(Text, ExtentCountsCharactersNotBytesInTheSelectedFont)
{
    CCanvas canvas(10, 10);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Unknown", -1, &size));
    EXPECT_EQ(size.cx, 7 * 7);
    EXPECT_EQ(size.cy, 16);
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "\xC3\xA9t\xC3\xA9", -1, &size));
    EXPECT_EQ(size.cx, 3 * 7);

    LOGFONTA big;
    big.lfHeight = -32;
    HFONT font = CreateFontIndirectA(&big);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "ab", 2, &size));
    EXPECT_EQ(size.cx, 2 * 14);
    EXPECT_EQ(size.cy, 32);
    // Selected, it stays; deselected, it goes.
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(font));
}

struct AlignRow {
    const char* name;
    UINT align;
    // Where the ink of "AB" at (50, 40) lies.
    const char* ink;
};

class TextAlignment : public ::testing::TestWithParam<AlignRow> {};

TEST_P(TextAlignment, PlacesTheTextAroundItsReferencePoint)
{
    CCanvas canvas(100, 80);
    SetTextAlign(canvas.dc(), GetParam().align);
    SetTextColor(canvas.dc(), kBlack);
    SetBkMode(canvas.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutA(canvas.dc(), 50, 40, "AB", 2));
    EXPECT_EQ(canvas.Bounds(kBlack), GetParam().ink);
}

// Cells are 7 x 16; each character inks columns 1 to 5 and rows 1 to 12.
INSTANTIATE_TEST_SUITE_P(Gdi, TextAlignment,
                         ::testing::Values(AlignRow{"LeftTop", TA_LEFT | TA_TOP, "51,41,63,53"},
                                           AlignRow{"RightTop", TA_RIGHT | TA_TOP, "37,41,49,53"},
                                           AlignRow{"CentreBottom", TA_CENTER | TA_BOTTOM, "44,25,56,37"},
                                           AlignRow{"CentreBaseline", TA_CENTER | TA_BASELINE, "44,28,56,40"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Text, OpaqueModeFillsTheCellsWithTheBackground)
{
    CCanvas canvas(40, 20);
    SetBkColor(canvas.dc(), kRed);
    TextOutA(canvas.dc(), 0, 0, "a b", 3);
    EXPECT_EQ(canvas.Bounds(kRed), "0,0,21,16");
    // The space inks nothing: its cell is all background.
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 5), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 5), kBlack);
}

TEST(Rectangle, DrawsThePenOutlineAndTheBrushInside)
{
    CCanvas canvas(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlack);
    SelectObject(canvas.dc(), pen);
    SelectObject(canvas.dc(), brush);
    ASSERT_TRUE(Rectangle(canvas.dc(), 2, 3, 10, 8));
    EXPECT_EQ(canvas.Bounds(kRed), "2,3,10,8");
    EXPECT_EQ(canvas.Bounds(kBlack), "3,4,9,7");

    canvas.Clear(kWhite);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), 2, 3, 10, 8);
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), kWhite);
    EXPECT_EQ(canvas.Bounds(kBlack), "none");

    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    // Stock objects are never deleted.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
}

TEST(Clipping, KeepsEveryDrawingCallInsideTheRegion)
{
    CCanvas canvas(30, 30);
    HRGN region = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    Rectangle(canvas.dc(), 0, 0, 30, 30);
    EXPECT_EQ(canvas.Bounds(kBlack), "5,5,15,15");
    // The DC keeps a copy: the region may go at once.
    EXPECT_TRUE(DeleteObject(region));
    SetPixel(canvas.dc(), 0, 0, kRed);  // SetPixel is not a drawing call of the clip
    SelectClipRgn(canvas.dc(), nullptr);
    Rectangle(canvas.dc(), 20, 20, 30, 30);
    EXPECT_EQ(canvas.Bounds(kBlack), "5,5,30,30");
}

TEST(Icons, DrawAtTheirOwnSizeAndBitBltCopiesWhatIsInside)
{
    std::vector<COLORREF> pixels(4 * 4, kRed);
    HICON icon = CreateIconFromPixels(4, 4, pixels.data());
    ASSERT_NE(icon, nullptr);
    CCanvas source(3, 3);
    ASSERT_TRUE(DrawIcon(source.dc(), 0, 0, icon));
    EXPECT_EQ(source.Bounds(kRed), "0,0,3,3");

    CCanvas target(10, 10);
    // Pixels beyond the 3 x 3 source stay as they were.
    ASSERT_TRUE(BitBlt(target.dc(), 2, 2, 4, 4, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.Bounds(kRed), "2,2,5,5");
    // Raster operations that take no source still combine with the pattern.
    ASSERT_TRUE(BitBlt(target.dc(), 2, 2, 1, 1, source.dc(), 0, 0, BLACKNESS));
    EXPECT_EQ(GetPixel(target.dc(), 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.dc(), 3, 2), kRed);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(CreateIconFromPixels(0, 4, pixels.data()), nullptr);
}

TEST(Metafiles, ReplayWhatWasDrawnWithTheStateOfTheMoment)
{
    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(SetWindowOrgEx(recorder, 0, 0, nullptr));
    EXPECT_TRUE(SetWindowExtEx(recorder, 40, 30, nullptr));
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(recorder, pen);
    SelectObject(recorder, GetStockObject(NULL_BRUSH));
    Rectangle(recorder, 0, 0, 40, 30);
    SelectObject(recorder, old);
    // Deleted before the playback: the recording keeps what it drew with.
    EXPECT_TRUE(DeleteObject(pen));
    HRGN clip = CreateRectRgn(0, 0, 15, 30);
    SelectClipRgn(recorder, clip);
    DeleteObject(clip);
    SetBkMode(recorder, TRANSPARENT);
    TextOutA(recorder, 5, 5, "xx", 2);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    EXPECT_FALSE(DeleteDC(recorder));  // closing freed it

    CCanvas played(40, 30);
    ASSERT_TRUE(PlayMetaFile(played.dc(), metafile));
    EXPECT_EQ(played.Bounds(kRed), "0,0,40,30");
    // The second character is cut at the clip of the moment.
    EXPECT_EQ(played.Bounds(kBlack), "6,6,15,18");
    // The target's own clip is its own again afterwards.
    SelectObject(played.dc(), GetStockObject(BLACK_BRUSH));
    Rectangle(played.dc(), 30, 20, 40, 30);
    EXPECT_EQ(GetPixel(played.dc(), 35, 25), kBlack);

    CCanvas twice(40, 30);
    PlayMetaFile(twice.dc(), metafile);
    CCanvas again(40, 30);
    PlayMetaFile(again.dc(), metafile);
    EXPECT_EQ(twice.Pixels(), again.Pixels());
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(PlayMetaFile(again.dc(), metafile));
    EXPECT_EQ(CreateMetaFileA("picture.wmf"), nullptr);
}

TEST(Metafiles, RefuseBitmapsSelectedIntoTheRecorder)
{
    HDC recorder = CreateMetaFileA(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    EXPECT_EQ(SelectObject(recorder, bitmap), nullptr);
    EXPECT_TRUE(DeleteObject(bitmap));
    ReleaseDC(nullptr, screen);
    DeleteMetaFile(CloseMetaFile(recorder));
}

// ---- The font object ------------------------------------------------------

CComPtr<IFont> MakeFont(const char16_t* name, LONGLONG size, bool italic)
{
    FONTDESC description;
    description.lpstrName = name;
    description.cySize.int64 = size;
    description.sWeight = 700;
    description.sCharset = 1;
    description.fItalic = italic;
    CComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&font)), S_OK);
    return font;
}

TEST(StdFont, GivesAGdiFontOfItsPointSizeAtTheScreensResolution)
{
    CComPtr<IFont> font = MakeFont(u"Arial", 120000, false);  // 12 points
    HFONT handle = nullptr;
    ASSERT_EQ(font->get_hFont(&handle), S_OK);
    LOGFONTA logfont;
    ASSERT_EQ(GetObjectA(handle, sizeof logfont, &logfont), static_cast<int>(sizeof logfont));
    EXPECT_EQ(logfont.lfHeight, -16);
    EXPECT_EQ(logfont.lfWeight, 700);
    EXPECT_STREQ(logfont.lfFaceName, "Arial");
    CComPtr<IFontDisp> disp;
    EXPECT_EQ(font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp)), S_OK);
}

TEST(StdFont, SavesItsDescriptionAndReadsItBack)
{
    CComPtr<IFont> font = MakeFont(u"Caf\u00e9 Sans", 95000, true);
    CComPtr<IPersistStream> persist;
    ASSERT_EQ(font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);

    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream.get(), &memory);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
    const BYTE expected[] = {1, 1, 0, 0x02, 0xBC, 0x02, 0x18, 0x73, 0x01, 0x00, 10};
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 11), std::vector<BYTE>(expected, expected + 11));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 11, 10), "Caf\xC3\xA9 Sans");
    GlobalUnlock(memory);

    CComPtr<IFont> loaded = MakeFont(u"Other", 10000, false);
    CComPtr<IPersistStream> loader;
    loaded->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&loader));
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(loader->Load(stream.get()), S_OK);
    EXPECT_EQ(loaded->IsEqual(font.get()), S_OK);
}

TEST(StdFont, RefusesAShortOrForeignStreamAndStaysAsItWas)
{
    for (const std::string& bytes : {std::string("\x01\x00\x00", 3), std::string("\x02\x00\x00\x00\x90\x01\x00\x00\x00\x00\x00", 11),
                                     std::string("\x01\x00\x00\x00\x90\x01\x00\x00\x00\x00\x09" "abc", 14)}) {
        CComPtr<IFont> font = MakeFont(u"Kept", 10000, false);
        CComPtr<IFont> reference = MakeFont(u"Kept", 10000, false);
        CComPtr<IPersistStream> loader;
        font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&loader));
        CComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(loader->Load(stream.get()), E_FAIL);
        EXPECT_EQ(font->IsEqual(reference.get()), S_OK);
    }
}

}  // namespace
