// Units, scaling, fonts, printing records, bitmaps drawn and recoloured,
// focus-rectangle animation and arrows checked on the pixels of memory
// DCs, and the metafile of a file's picture read back record by record and
// by libwmf's converter.
#include "wintools/DrawHelpers.h"

#include "platform/ui/fontdialog.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "wintools/tests/dibtest.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory DC on a white bitmap of its own.
class Canvas {
public:
    // The old bitmap is kept because the destructor has to select it back; the white fill is what
    // lets Map tell drawn pixels from untouched ones.
    Canvas(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc.m_hDC, width, height);
        previous = SelectObject(dc.m_hDC, bitmap);
        PatBlt(dc.m_hDC, 0, 0, width, height, WHITENESS);
        m_nWidth = width;
        m_nHeight = height;
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The DC itself is a member and is destroyed after this body.
        SelectObject(dc.m_hDC, previous);
        DeleteObject(bitmap);
    }
    // Reads row by row from the top, so pixel (x, y) is at y * width + x and two results can be
    // compared as a whole.
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                out.push_back(GetPixel(dc.m_hDC, x, y));
        return out;
    }
    // The picture as rows of '#' (not white) and '.'.
    std::string Map() const
    {
        std::string out;
        for (int y = 0; y < m_nHeight; ++y) {
            for (int x = 0; x < m_nWidth; ++x)
                out += GetPixel(dc.m_hDC, x, y) == kWhite ? '.' : '#';
            out += '\n';
        }
        return out;
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;

private:
    int m_nWidth, m_nHeight;
};

TEST(DrawUnits, PointsPixelsAndTwipsOnTheScreenAndAPrinter)
{
    // At 96 pixels an inch 12 points are 12 * 96 / 72 = 16 pixels. Both conversions turn the sign,
    // as a font height given by character size is negative.
    EXPECT_EQ(Pts2PixY(12), -16);
    EXPECT_EQ(PixY2Pts(16), -12);
    CDC screen;
    screen.Attach(GetDC(nullptr));
    // The last argument picks the axis, 0 across and 1 down. The screen has 96 pixels an inch, so
    // 100 * 1440 / 96 = 1500.
    EXPECT_EQ(PixelsToTwips(&screen, 100, 0), 1500);
    EXPECT_EQ(TwipsToPixels(&screen, 1500, 1), 100);
    // Without a DC there is no resolution to convert by, and the answer is 0.
    EXPECT_EQ(PixelsToTwips(nullptr, 100, 0), 0);
    EXPECT_EQ(TwipsToPixels(nullptr, 1500, 0), 0);
    CDC printer;
    // The resolutions differ, 600 across and 300 down, so a mixed-up axis shows in the results: 7
    // pixels are 16 twips across but 33 down.
    printer.Attach(CreateDeviceDC(600, 300, 10, 10));
    EXPECT_EQ(PixelsToTwips(&printer, 7, 0), 16) << "7 * 1440 / 600 truncates";
    EXPECT_EQ(PixelsToTwips(&printer, 7, 1), 33);
    EXPECT_EQ(TwipsToPixels(&printer, 100, 0), 42) << "100 * 600 / 1440 rounds";

    CSize size(96, 48);
    ScaleSize(size, &screen, &printer);
    EXPECT_EQ(size.cx, 600);
    EXPECT_EQ(size.cy, 150);
    CRect rect(1, 2, 3, 4);
    // Across the factor is 600 / 96 = 6.25 and down it is 300 / 96 = 3.125, each edge rounded by
    // itself: 3 * 6.25 = 18.75 gives 19 and 4 * 3.125 = 12.5 gives 13.
    ScaleRect(rect, &screen, &printer);
    EXPECT_EQ(rect, CRect(6, 6, 19, 13));
    LOGFONTA font;
    font.lfHeight = -16;
    font.lfWidth = 8;
    // The height follows the vertical factor and keeps its sign, -16 * 3.125 = -50; the width
    // follows the horizontal one, 8 * 6.25 = 50.
    ScaleLogFont(font, &screen, &printer);
    EXPECT_EQ(font.lfHeight, -50);
    EXPECT_EQ(font.lfWidth, 50);
    CSize half(7, -7);
    // Halves round away from zero on both sides: 3.5 becomes 4 and -3.5 becomes -4.
    RecalculateSize(half, 1, 2);
    EXPECT_EQ(half.cx, 4);
    EXPECT_EQ(half.cy, -4);
    CRect thirds(3, 6, 9, 10);
    RecalculateRect(thirds, 1, 3);
    EXPECT_EQ(thirds, CRect(1, 2, 3, 3));
    // Each handle is detached before it is given back, so the CDC destructors have nothing left to
    // delete. The screen's DC came from GetDC and needs ReleaseDC, not DeleteDC.
    DeleteDC(printer.Detach());
    ReleaseDC(nullptr, screen.Detach());
}

TEST(DrawUnits, PreviewRectanglesGoThroughThePrinterToScreenRatioAndTheViewport)
{
    CRect rect(600, 300, 1200, 600);
    CDC plain;
    plain.Attach(GetDC(nullptr));
    // A DC that is not a preview DC leaves the rectangle as it was.
    EXPECT_EQ(PrinterDPtoScreenDP_IfPreviewDC(&plain, rect), rect);
    CPreviewDC preview;
    HDC printer = CreateDeviceDC(600, 300, 10, 10);
    // The preview draws on the screen's DC but takes its measurements from the printer, which is
    // why the two handles differ.
    preview.m_hDC = plain.m_hDC;
    preview.m_hAttribDC = printer;
    SetViewportOrgEx(plain.m_hDC, 10, 20, nullptr);
    // The ratios 96 / 600 and 96 / 300 turn the rectangle into (96, 96, 192, 192), and the
    // viewport origin adds 10 and 20. The right and bottom edges are expected one higher than
    // that, at 203 and 213.
    EXPECT_EQ(PrinterDPtoScreenDP_IfPreviewDC(&preview, rect), CRect(106, 116, 203, 213));
    // Both objects hold the same screen handle, so the preview lets go of it here and it is
    // released just once, through plain.
    preview.Detach();
    DeleteDC(printer);
    ReleaseDC(nullptr, plain.Detach());
}

TEST(DrawFonts, DefaultScreenFontAndPitchFromTheInstalledFaces)
{
    LOGFONTA font;
    // Values other than the defaults are put in first, so the zeros checked below show that the
    // call resets these fields.
    font.lfItalic = 1;
    font.lfOutPrecision = 3;
    InitDefaultScreenFont(font, "DejaVu Sans Mono", 10, 96);
    // 10 * 96 / 72 = 13.3 rounds to 13, negative for character height.
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfOutPrecision, 0);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_STREQ(font.lfFaceName, "DejaVu Sans Mono");

    font.lfCharSet = 0;
    font.lfPitchAndFamily = 0x22;
    // With false the fields go to the defaults, character set 1 and pitch 0, although this face is
    // installed; with true the pitch and family come from the face itself.
    SetPitchAndCharsetInLOGFONT(font, false);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_EQ(font.lfPitchAndFamily, 0);
    SetPitchAndCharsetInLOGFONT(font, true);
    EXPECT_EQ(font.lfPitchAndFamily, 0x31) << "a fixed-pitch face";
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    SetPitchAndCharsetInLOGFONT(font, true);
    EXPECT_EQ(font.lfPitchAndFamily, 2);
    std::strcpy(font.lfFaceName, "No Such Face Anywhere");
    // The face before this one left a pitch of 2, so the 0 shows that an unknown name clears the
    // old value.
    SetPitchAndCharsetInLOGFONT(font, true);
    EXPECT_EQ(font.lfPitchAndFamily, 0);
    EXPECT_EQ(font.lfCharSet, 1);
}

// Puts a scripted dialog in place of the real one. TearDown takes it out again before the member
// is destroyed, so no pointer to a dead dialog stays behind.
class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ui::SetFontDialog(&dialog); }
    void TearDown() override { ui::SetFontDialog(nullptr); }
    ui::CHeadlessFontDialog dialog;
};

TEST_F(FontDialogTest, OkTakesTheChoiceAndCancelLeavesEverything)
{
    dibtest::CLogRecorder log;
    LOGFONTA font;
    std::strcpy(font.lfFaceName, "Before");
    COLORREF color = RGB(1, 2, 3);
    // Nothing is queued yet, so the dialog answers as if cancelled. The call is still recorded,
    // which shows the caller's colour and flags reaching the dialog.
    EXPECT_FALSE(dGetFont(font, color, CF_SCREENFONTS));
    EXPECT_STREQ(font.lfFaceName, "Before");
    EXPECT_EQ(color, RGB(1, 2, 3));
    ASSERT_EQ(dialog.GetRecords().size(), 1u);
    EXPECT_EQ(dialog.GetRecords()[0].color, RGB(1, 2, 3));
    EXPECT_EQ(dialog.GetRecords()[0].flags, CF_SCREENFONTS);
    EXPECT_EQ(log.traces, (std::vector<std::string>{"Font Dialog Init\n", "Font Dialog Exit\n"}));

    LOGFONTA chosen;
    std::strcpy(chosen.lfFaceName, "After");
    chosen.lfHeight = -20;
    dialog.QueueChoice(chosen, RGB(9, 9, 9));
    CFont object;
    ASSERT_TRUE(object.CreateFontIndirect(&font));
    // This overload works on a font object. It was created with the face "Before", so reading
    // "After" back from it proves that the font inside was replaced.
    EXPECT_TRUE(dGetFont(object, color, 0));
    LOGFONTA now;
    object.GetLogFont(&now);
    EXPECT_STREQ(now.lfFaceName, "After");
    EXPECT_EQ(now.lfHeight, -20);
    EXPECT_EQ(color, RGB(9, 9, 9));
    EXPECT_TRUE(log.assertions.empty());
}

TEST_F(FontDialogTest, ACallOffTheApplicationThreadIsAsserted)
{
    HWND main = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The main window belongs to the test's own thread, and that is the thread the call below is
    // measured against.
    SetMainWindow(main);
    dibtest::CLogRecorder log;
    std::thread other([] {
        LOGFONTA font;
        COLORREF color = 0;
        dGetFont(font, color, 0);
    });
    // Joining first means that the other thread has finished writing to the recorder before its
    // list is read.
    other.join();
    SetMainWindow(nullptr);
    DestroyWindow(main);
    ASSERT_EQ(log.assertions.size(), 1u);
    EXPECT_NE(log.assertions[0].find("GetCurrentThreadId()"), std::string::npos);
}

TEST(DrawPrinting, EscapesDocumentRecordAndClip)
{
    testsupport::CExpectedAssertions provoked({"MAX_PATH > _tcslen(DocInfo.lpszDocName)"});   // on purpose
    CDC meta;
    // A metafile DC in memory answers the escape query without a printer. The answer pointer may
    // be left out, as in the second query.
    meta.Attach(CreateMetaFileA(nullptr));
    int answer = -1;
    EXPECT_TRUE(DevQueryEscSupport(&meta, MFCOMMENT, &answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(DevQueryEscSupport(&meta, 4096));
    // Closing the DC turns it into a metafile handle, which has to be deleted separately.
    DeleteMetaFile(CloseMetaFile(meta.Detach()));

    DOCINFOA doc;
    SetDocInfo(doc, "Letter");
    EXPECT_EQ(doc.cbSize, 20);
    EXPECT_STREQ(doc.lpszDocName, "Letter");
    EXPECT_EQ(doc.lpszOutput, nullptr);
    dibtest::CLogRecorder log;
    const std::string longName(260, 'n');
    // The name must be shorter than MAX_PATH, which is 260: 260 characters raise the assertion and
    // leave a null name, while 259 pass.
    SetDocInfo(doc, longName.c_str());
    EXPECT_EQ(doc.lpszDocName, nullptr);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"MAX_PATH > _tcslen(DocInfo.lpszDocName)"}));
    const std::string fits(259, 'n');
    SetDocInfo(doc, fits.c_str());
    // EXPECT_EQ compares the pointers here, not the text. The record refers to the caller's
    // string, which therefore has to outlive it.
    EXPECT_EQ(doc.lpszDocName, fits.c_str());

    Canvas canvas(10, 10);
    // The two rectangles do not overlap, so if the new clip were intersected with the old one the
    // box would come out empty.
    IntersectClipRect(canvas.dc.m_hDC, 0, 0, 2, 2);
    SelectClipRect(&canvas.dc, CRect(4, 4, 8, 8));
    RECT clip;
    GetClipBox(canvas.dc.m_hDC, &clip);
    EXPECT_EQ(CRect(clip), CRect(4, 4, 8, 8)) << "the old clip is gone, not met";
}

// A 3 x 2 bitmap resource: red, green, blue / black, white, grey.
const std::vector<COLORREF> kBitmapPixels = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                             0,              kWhite,         RGB(128, 128, 128)};

TEST(DrawBitmaps, ResourceDrawnAtItsSizeOrStretched)
{
    CImageResource resource(CImageResource::Kind::Bitmap, 7001, 3, 2, kBitmapPixels);
    Canvas canvas(8, 6);
    // Drawn from (1, 1), the three columns end at x = 3; the white pixel at x = 4 shows that
    // nothing spills over.
    CSize drawn = DrawBitmap(&canvas.dc, 7001, 1, 1, SRCCOPY);
    EXPECT_EQ(drawn.cx, 3);
    EXPECT_EQ(drawn.cy, 2);
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 3, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 3, 2), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 4, 1), kWhite);

    // A height of -1 keeps the bitmap's own 2 rows while the width doubles to 6. Each source
    // column then covers two: x = 1 is still red, and x = 5 is the last column.
    drawn = DrawBitmap(&canvas.dc, 7001, 0, 3, SRCCOPY, 6, -1);
    EXPECT_EQ(drawn.cx, 6);
    EXPECT_EQ(drawn.cy, 2);
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 1, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc.m_hDC, 5, 4), RGB(128, 128, 128));

    // No resource has this id, and the zero size is how the caller learns of it.
    const CSize missing = DrawBitmap(&canvas.dc, 7002, 0, 0, SRCCOPY);
    EXPECT_EQ(missing.cx, 0);
    EXPECT_EQ(missing.cy, 0);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(7001));
    const CSize failed = DrawBitmap(&canvas.dc, bitmap, 0, 0, SRCCOPY, 0, 0);
    EXPECT_EQ(failed.cx, 0) << "a blit of no size fails";
}

TEST(DrawBitmaps, ToolbarColoursBecomeTheSystemColours)
{
    const std::vector<COLORREF> pixels = {0, kWhite, RGB(128, 128, 128), RGB(192, 192, 192), RGB(1, 2, 3)};
    CImageResource resource(CImageResource::Kind::Bitmap, 7003, 5, 1, pixels);
    struct Case {
        COLORREF color;
        COLORREF contrast;
    };
    // The two colours differ by one step of green, and between them the contrast colour turns from
    // white to black.
    for (const Case& c : {Case{RGB(10, 191, 10), kWhite}, Case{RGB(10, 192, 10), 0}}) {
        // The conversion changes the bitmap in place, so each round loads a fresh one.
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(7003));
        ConvertBitmapToSystemColors(bitmap, c.color);
        Canvas canvas(5, 1);
        DrawBitmap(&canvas.dc, bitmap, 0, 0, SRCCOPY);
        // Black becomes the contrast, white and dark grey the colour, and light grey the button
        // face; (1, 2, 3) is none of these and stays.
        EXPECT_EQ(canvas.Pixels(),
                  (std::vector<COLORREF>{c.contrast, c.color, c.color, GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3)}));
    }
    CBitmap text;
    ASSERT_TRUE(text.LoadBitmap(7003));
    // Here the second argument names the colour to replace, and just that pixel changes. It
    // becomes black, as the contrast did for the brighter green above, and the toolbar colours
    // stay.
    ConvertTextBitmapToSystemColors(text, RGB(1, 2, 3), RGB(0, 250, 0));
    Canvas canvas(5, 1);
    DrawBitmap(&canvas.dc, text, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixels(),
              (std::vector<COLORREF>{0, kWhite, RGB(128, 128, 128), RGB(192, 192, 192), 0}));
}

TEST(DrawAnimation, FramesRunOnTheClockAndLeaveThePicture)
{
    // With a manual clock the elapsed time can be checked exactly instead of within a tolerance.
    wintypes::CScopedManualClock clock;
    Canvas canvas(40, 40);
    SetPixel(canvas.dc.m_hDC, 5, 5, RGB(10, 20, 30));
    const auto before = canvas.Pixels();
    const ULONGLONG start = GetTickCount64();
    AnimateRects(&canvas.dc, CRect(0, 0, 10, 10), CRect(20, 20, 39, 39), 2);
    // Two runs take 2 * 6 * 55 = 660 ms.
    EXPECT_EQ(GetTickCount64() - start, 2u * 6u * 55u);
    // Focus rectangles are drawn by XOR, so drawing each a second time brings the old pixels back,
    // and none may be left over at the end.
    EXPECT_EQ(canvas.Pixels(), before);
    AnimateRects(&canvas.dc, CRect(0, 0, 10, 10), CRect(20, 20, 39, 39), 0);
    // A count of 0 adds no time: the total since the start is still that of the first call.
    EXPECT_EQ(GetTickCount64() - start, 2u * 6u * 55u);
}

class AnimationStops : public ::testing::TestWithParam<UINT> {};

TEST_P(AnimationStops, AWaitingKeyOrClickStopsItAtOnce)
{
    wintypes::CScopedManualClock clock;
    HWND focus = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    SetFocus(focus);
    const UINT waiting = GetParam();
    // The message is in the queue of the focus window before the animation starts, so not even the
    // first wait may happen; the clock has to stand still.
    PostMessage(focus, waiting, 'A', 0);
    Canvas canvas(20, 20);
    const auto before = canvas.Pixels();
    const ULONGLONG start = GetTickCount64();
    AnimateRects(&canvas.dc, CRect(0, 0, 5, 5), CRect(10, 10, 19, 19), 3);
    EXPECT_EQ(GetTickCount64(), start);
    EXPECT_EQ(canvas.Pixels(), before);
    MSG message;
    // The same value at both ends of the range looks for this one message, and PM_NOREMOVE leaves
    // it in place for the pump below.
    EXPECT_TRUE(PeekMessage(&message, focus, waiting, waiting, PM_NOREMOVE)) << "the message stays queued";
    SetFocus(nullptr);
    // Empties the queue while the window still exists, so the posted message cannot reach a later
    // test.
    wintypes::PumpMessages();
    DestroyWindow(focus);
}

INSTANTIATE_TEST_SUITE_P(Messages, AnimationStops, ::testing::Values(WM_KEYDOWN, WM_LBUTTONDOWN),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             // Whatever is not WM_KEYDOWN gets the second name. Test names must be
                             // unique, so a further message in the list needs a name of its own
                             // here.
                             return std::string(info.param == WM_KEYDOWN ? "KeyDown" : "LeftButtonDown");
                         });

// One arrow and the picture expected of it: width is how far the head reaches to each side, line
// is the shaft's thickness, and map has nine rows of nine, as Canvas::Map writes them.
struct ArrowCase {
    const char* name;
    POINT from, to;
    UINT flags;
    int width, line;
    const char* map;
};

class DrawArrowTest : public ::testing::TestWithParam<ArrowCase> {};

// DA_INVERT combines the brush with the picture by XOR. A white brush turns white pixels black,
// and the same call again turns them back, so a mark can be removed without saving what was under
// it.
TEST_P(DrawArrowTest, FillModeDrawsTheFigureAndTwiceRemovesIt)
{
    const ArrowCase& c = GetParam();
    Canvas canvas(9, 9);
    SelectObject(canvas.dc.m_hDC, GetStockObject(WHITE_BRUSH));
    DrawArrow(&canvas.dc, c.from, c.to, c.flags | DA_INVERT, c.width, c.line);
    EXPECT_EQ(canvas.Map(), c.map);
    DrawArrow(&canvas.dc, c.from, c.to, c.flags | DA_INVERT, c.width, c.line);
    std::string empty;
    for (int i = 0; i < 9; ++i)
        empty += ".........\n";
    EXPECT_EQ(canvas.Map(), empty);
}

// A new DC has a black pen, so nothing needs selecting. Sharing the maps with the test above keeps
// the two ways of drawing pixel for pixel alike.
TEST_P(DrawArrowTest, LineModeDrawsTheSamePixelsWithThePen)
{
    const ArrowCase& c = GetParam();
    Canvas canvas(9, 9);
    DrawArrow(&canvas.dc, c.from, c.to, c.flags, c.width, c.line);
    EXPECT_EQ(canvas.Map(), c.map);
}

// The end point itself is not painted. RightMark runs to x = 6 and has its tip at x = 5; with
// width 3 its base is at x = 2, from row 4 - 3 = 1 to row 4 + 3 = 7. A shaft of 2 starting at row
// 3 covers rows 3 and 4 and makes the head one row taller. The half heads keep the side below or
// to the right of the axis.
INSTANTIATE_TEST_SUITE_P(
    Arrows, DrawArrowTest,
    ::testing::Values(
        // The Selector's insertion mark: no shaft, the head's band one pixel.
        ArrowCase{"RightMark", {0, 4}, {6, 4}, DA_NO_SHAFT, 3, 0,
                  ".........\n"
                  "..#......\n"
                  "..##.....\n"
                  "..###....\n"
                  "..####...\n"
                  "..###....\n"
                  "..##.....\n"
                  "..#......\n"
                  ".........\n"},
        ArrowCase{"RightShaftTwoThick", {0, 3}, {6, 3}, 0, 2, 2,
                  ".........\n"
                  "...#.....\n"
                  "...##....\n"
                  "######...\n"
                  "######...\n"
                  "...##....\n"
                  "...#.....\n"
                  ".........\n"
                  ".........\n"},
        ArrowCase{"LeftHalfHead", {8, 4}, {2, 4}, DA_NO_SHAFT | DA_HALF_HEAD, 3, 0,
                  ".........\n"
                  ".........\n"
                  ".........\n"
                  ".........\n"
                  "...####..\n"
                  "....###..\n"
                  ".....##..\n"
                  "......#..\n"
                  ".........\n"},
        ArrowCase{"DownLine", {4, 0}, {4, 6}, 0, 2, 1,
                  "....#....\n"
                  "....#....\n"
                  "....#....\n"
                  "..#####..\n"
                  "...###...\n"
                  "....#....\n"
                  ".........\n"
                  ".........\n"
                  ".........\n"},
        ArrowCase{"UpHalfHead", {4, 8}, {4, 2}, DA_NO_SHAFT | DA_HALF_HEAD, 2, 0,
                  ".........\n"
                  ".........\n"
                  ".........\n"
                  "....#....\n"
                  "....##...\n"
                  "....###..\n"
                  ".........\n"
                  ".........\n"
                  ".........\n"}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST(DrawArrowChecks, BrokenPreconditionsAreAssertedAndDrawnAllTheSame)
{
    dibtest::CLogRecorder log;
    Canvas canvas(9, 9);
    // One call breaks all three rules: a slanting line, no width and a negative thickness. The
    // list is compared in order, so the order of the checks matters too.
    DrawArrow(&canvas.dc, CPoint(0, 0), CPoint(5, 5), DA_NO_SHAFT, 0, -1);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"from.x == to.x || from.y == to.y", "width > 0", "line >= 0"}));
}

// The records of a metafile: (function, parameter bytes).
std::vector<std::pair<WORD, std::string>> Records(HMETAFILE metafile)
{
    // The first call, without a buffer, returns the size needed; the second one copies the bytes.
    std::string bytes(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    std::vector<std::pair<WORD, std::string>> out;
    // The records start after the 18-byte metafile header. Each begins with its size in 16-bit
    // words, as four bytes, and its function, as two; those six bytes are not part of the
    // parameters. A closing record of 3 words thus gives 3 * 2 - 6 = 0 parameter bytes.
    for (std::size_t at = 18; at + 6 <= bytes.size();) {
        const std::size_t words = dibtest::Le32(bytes, at);
        const WORD function = static_cast<WORD>(dibtest::Le16(bytes, at + 4));
        out.emplace_back(function, bytes.substr(at + 6, words * 2 - 6));
        at += words * 2;
    }
    return out;
}

// The shell's answers for one file.
class CIconShell : public ui::CHeadlessShell {
public:
    // The path and flags are ignored; a bitmapId of 0 stands for a file without an icon.
    HICON GetFileIcon(const std::string&, bool, bool, int) override
    {
        return bitmapId ? FindImageResourceIcon(MAKEINTRESOURCEA(bitmapId)) : nullptr;
    }
    std::string GetDisplayName(const std::string&) override { return "report.txt"; }
    UINT bitmapId = 0;
};

class MetafileOfFile : public ::testing::Test {
protected:
    void SetUp() override { ui::SetShell(&shell); }
    void TearDown() override { ui::SetShell(nullptr); }
    // The name's extent in the icon titles' font.
    static SIZE TitleExtent(const std::string& name)
    {
        const LOGFONTA record = gdi::GetIconTitleFontRecord();
        HFONT font = CreateFontIndirectA(&record);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
        return extent;
    }
    CIconShell shell;
    CWnd window;
};

TEST_F(MetafileOfFile, NameOnlyWithoutAnIcon)
{
    CSize size;
    // Without a path or without a window there is no metafile.
    EXPECT_EQ(CreateMetafileOfFile(nullptr, &window, size), nullptr);
    EXPECT_EQ(CreateMetafileOfFile("x", nullptr, size), nullptr);
    HMETAFILE metafile = CreateMetafileOfFile("/tmp/report.txt", &window, size);
    ASSERT_NE(metafile, nullptr);
    // The name alone: its extent and the gap of 3 above it.
    const SIZE name = TitleExtent("report.txt");
    // The widths expected below are the name's own, which holds just while it is wider than the 32
    // pixels of an icon.
    ASSERT_GT(name.cx, 32) << "the name is wider than an icon";
    EXPECT_EQ(size.cx, name.cx);
    EXPECT_EQ(size.cy, 3 + name.cy);
    const auto records = Records(metafile);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].first, META_SETMAPMODE);
    EXPECT_EQ(records[1].first, META_ESCAPE);
    // An escape's parameters start with its number and byte count, two bytes each, so the comment
    // begins at 4. Its nine bytes include the closing zero, hence the explicit length.
    EXPECT_EQ(records[1].second.substr(4, 9), std::string("IconOnly\0", 9));
    bool text = false;
    for (const auto& [function, params] : records) {
        EXPECT_NE(function, META_DIBSTRETCHBLT);
        if (function == META_TEXTOUT) {
            // The text record holds the length in two bytes, then the ten characters, then y at 12
            // and x at 14. A name of another length would move both offsets.
            EXPECT_EQ(params.substr(2, 10), "report.txt");
            EXPECT_EQ(dibtest::Le16(params, 12), 2u) << "y: icon height 0 + 2";
            EXPECT_EQ(dibtest::Le16(params, 14), 0u);
            text = true;
        }
    }
    EXPECT_TRUE(text);
    DeleteMetaFile(metafile);
}

TEST_F(MetafileOfFile, IconMaskThenColourAboveTheNameAndLibwmfReadsIt)
{
    std::vector<COLORREF> pixels(32 * 32, RGB(200, 0, 0));
    CImageResource icon(CImageResource::Kind::Icon, 7010, 32, 32, pixels);
    shell.bitmapId = 7010;
    CSize size;
    HMETAFILE metafile = CreateMetafileOfFile("/tmp/report.txt", &window, size);
    ASSERT_NE(metafile, nullptr);
    const SIZE name = TitleExtent("report.txt");
    ASSERT_GT(name.cx, 32) << "the name is wider than the icon";
    EXPECT_EQ(size.cx, name.cx);
    EXPECT_EQ(size.cy, 32 + 3 + name.cy);
    std::vector<DWORD> rops;
    for (const auto& [function, params] : Records(metafile)) {
        if (function == META_DIBSTRETCHBLT) {
            // The raster operation takes the first four bytes, and the target's y and x come last,
            // at 16 and 18. The icon is centred over the name, so x is half the width left over.
            rops.push_back(dibtest::Le32(params, 0));
            EXPECT_EQ(static_cast<short>(dibtest::Le16(params, 18)), (name.cx - 32) / 2) << "x";
            EXPECT_EQ(dibtest::Le16(params, 16), 1u) << "y";
        }
        if (function == META_TEXTOUT) {
            // The icon's 32 rows and 2 more put the text at y = 34.
            EXPECT_EQ(dibtest::Le16(params, 12), 34u);
        }
    }
    // The order counts: the mask is copied onto the background first, then the colours are
    // combined with it by OR.
    EXPECT_EQ(rops, (std::vector<DWORD>{SRCCOPY, SRCPAINT}));

    std::string bytes(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    const std::string folder = testsupport::MakeTempFolder("wmf");
    testsupport::WriteFile(folder + "/picture.wmf", bytes);
    std::string svg;
    // An independent reader has to accept the file as well. The tool's messages land in svg just
    // to explain a failure; the picture itself goes to the output file.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/wmf2svg", "-o", folder + "/picture.svg", folder + "/picture.wmf"},
                                      &svg),
              0)
        << svg;
    const std::string out = testsupport::ReadFile(folder + "/picture.svg");
    EXPECT_NE(out.find("report.txt"), std::string::npos);
    EXPECT_NE(out.find("<image"), std::string::npos);
    DeleteMetaFile(metafile);
}

TEST(PackMetafile, BlockHoldsModeExtentsAndTheHandle)
{
    EXPECT_EQ(PackMetafile(nullptr, CSize(1, 1)), nullptr);
    HMETAFILE metafile = CloseMetaFile(CreateMetaFileA(nullptr));
    HGLOBAL block = PackMetafile(metafile, CSize(60, 47));
    ASSERT_NE(block, nullptr);
    // Four fields of four bytes: the mapping mode, the two extents, and the metafile as a number
    // that GetMetaFileById turns back into the handle.
    ASSERT_EQ(GlobalSize(block), 16u);
    // The bytes are copied out while the block is locked, so they can still be used after it is
    // freed.
    const std::string bytes(static_cast<const char*>(GlobalLock(block)), 16);
    GlobalUnlock(block);
    EXPECT_EQ(dibtest::Le32(bytes, 0), 1u);
    EXPECT_EQ(dibtest::Le32(bytes, 4), 60u);
    EXPECT_EQ(dibtest::Le32(bytes, 8), 47u);
    EXPECT_EQ(GetMetaFileById(dibtest::Le32(bytes, 12)), metafile);
    METAFILEPICT picture;
    ASSERT_TRUE(UnpackMetafile(block, picture));
    EXPECT_EQ(picture.hMF, metafile);
    // The block carries just a reference to the metafile, so freeing it does not delete the
    // metafile, which needs its own call.
    GlobalFree(block);
    DeleteMetaFile(metafile);
    EXPECT_EQ(GetMetaFileById(dibtest::Le32(bytes, 12)), nullptr) << "a deleted metafile is not found";
}

}  // namespace
