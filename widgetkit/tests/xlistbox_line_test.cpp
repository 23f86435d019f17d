// The line format of XListBox drawn into memory DCs and read back pixel by
// pixel: one case per command, and measuring, extents and the bitmap hit
// test checked against what was drawn.
#include "platform/gdi/afxgdi.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/XListBox.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Draws encoded lines on a white memory bitmap and checks them by counting pixels of known
// colours. Control bytes in the text switch colours, fonts, indents, highlighting and bitmaps, and
// some take the bytes after them as parameters. Draw clears the bitmap and draws one line; where
// it ended is then read from static XListBox functions, so the value has to be taken before the
// next Draw. Measuring, extents and hit tests are compared with the same strings or with positions
// worked out from text widths. LineBitmaps adds two registered bitmaps to the fixture.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The colour of the fixture's pen, distinct from the black text and the red bitmaps, so that lines
// drawn with the pen can be counted by themselves.
constexpr COLORREF kGreen = RGB(0, 160, 0);
// Resource ids are used only for registering. A line names a bitmap by its number in the list,
// counted from 1 in the order of the AddBitmap calls.
constexpr UINT kImage = 7101;
constexpr UINT kMask = 7102;
constexpr UINT kTall = 7103;
constexpr UINT kStrip = 7104;

class CTestList : public XListBox {
public:
    // Decides whether '\r' and '\n' begin a new line or end what is drawn and measured.
    BOOL IsEditMultiLine() override { return m_bMultiLine; }
    BOOL m_bMultiLine = TRUE;
};

// A 6 x 4 red block with a transparent border column on each side: the
// image black where transparent, the mask white there.
std::vector<COLORREF> Cells(COLORREF inside, COLORREF outside)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 4; ++y) {
        // Columns 1 to 4 of four rows are inside, which gives the 16 red pixels counted later.
        for (int x = 0; x < 6; ++x)
            pixels.push_back(x == 0 || x == 5 ? outside : inside);
    }
    return pixels;
}

class LineFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_VSCROLL, CRect(0, 0, 300, 200), nullptr, 1));
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kWidth, kHeight);
        m_old = m_dc.SelectObject(&m_bitmap);
        m_pen = ::CreatePen(PS_SOLID, 0, kGreen);
        m_oldPen = m_dc.SelectObject(m_pen);
    }
    void TearDown() override
    {
        // A GDI object must not be deleted while a DC has it selected, so the old pen goes back in
        // first. The old bitmap goes back before the members are destroyed.
        m_dc.SelectObject(m_oldPen);
        ::DeleteObject(m_pen);
        m_dc.SelectObject(m_old);
    }
    // Draws the line on white in black text.
    void Draw(const std::string& text, WORD flags = 0)
    {
        // Starts from white each time, or the ink of the previous line would be counted too.
        m_dc.FillSolidRect(CRect(0, 0, kWidth, kHeight), kWhite);
        m_dc.SetTextColor(kBlack);
        m_dc.SetBkMode(TRANSPARENT);
        // The item is 40 high and the bitmap 60, so tests can look at the item's last row and also
        // below it.
        m_list.DrawLine(&m_dc, CSize(kWidth, 40), text, flags, 0, FALSE);
    }
    COLORREF Pixel(int x, int y) { return ::GetPixel(m_dc.GetSafeHdc(), x, y); }
    // Pixels of the colour within the columns and rows (right, bottom
    // exclusive).
    int Count(COLORREF color, int left, int top, int right, int bottom)
    {
        int found = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                found += Pixel(x, y) == color;
        }
        return found;
    }
    // The first and last column holding a pixel that is not white.
    std::pair<int, int> InkColumns(int top, int bottom)
    {
        // Both stay -1 when the rows hold no ink. One inked pixel settles a column, so the inner
        // loop stops there, and last moves right with each inked column.
        int first = -1;
        int last = -1;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = top; y < bottom; ++y) {
                if (Pixel(x, y) != kWhite) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
    int TextWidth(const std::string& text)
    {
        // Measures in the list's font, not the one the DC happens to hold, and puts the old one
        // back. The text is passed as a C string, so it ends at the first zero byte.
        HGDIOBJ old = m_dc.SelectObject(m_list.GetFont());
        const int width = m_dc.GetTextExtent(text.c_str()).cx;
        m_dc.SelectObject(old);
        return width;
    }
    int Ink(int left, int top, int right, int bottom)
    {
        return (right - left) * (bottom - top) - Count(kWhite, left, top, right, bottom);
    }

    static constexpr int kWidth = 260;
    static constexpr int kHeight = 60;
    CTestList m_list;
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
    HPEN m_pen = nullptr;
    HGDIOBJ m_oldPen = nullptr;
};

TEST_F(LineFormat, PlainTextStartsAtOneAndEndsAtOnePlusItsWidth)
{
    Draw("Wide");
    const int width = TextWidth("Wide");
    // The end is exclusive: with a width of 30 the line ends at 31, and column 30 is the last that
    // may hold ink.
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + width);
    auto [first, last] = InkColumns(0, m_list.GetCharHeight());
    EXPECT_GE(first, 1);
    EXPECT_LE(last, width);
    EXPECT_EQ(m_list.MeasureString("Wide"), m_list.GetExternalLeading() + m_list.GetCharHeight());
}

TEST_F(LineFormat, BytesAbove127AreDrawnAsText)
{
    // Where char is signed these bytes are negative, so a plain "below space" comparison would
    // take them for commands.
    Draw("\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_GT(Ink(0, 0, kWidth, kHeight), 0);
    EXPECT_GT(XListBox::GetLastLineEnd().x, 1);
}

struct ColourCase {
    const char* name;
    std::string line;
    COLORREF expected;   // the colour of the text after the commands
    // A system colour can differ between machines, so the case holds its index; a negative value
    // means that expected applies.
    int sysColor = -1;   // else this system colour, read when the test runs
};

class LineColours : public LineFormat, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(LineColours, TextTakesTheCommandsColour)
{
    Draw(GetParam().line + "WWWW");
    const COLORREF expected = GetParam().sysColor >= 0 ? GetSysColor(GetParam().sysColor) : GetParam().expected;
    // A lower bound, because the exact number of pixels depends on the font. The check for black
    // below shows that no part of the run kept the old colour.
    EXPECT_GT(Count(expected, 0, 0, kWidth, m_list.GetCharHeight()), 10) << GetParam().name;
    if (expected != kBlack) {
        EXPECT_EQ(Count(kBlack, 0, 0, kWidth, m_list.GetCharHeight()), 0) << GetParam().name;
    }
}

// Command 8 takes three bytes, red, green and blue. Command 1 takes a system colour index; its
// 0x0d is 13, COLOR_HIGHLIGHT, and although that byte is also '\r', as a parameter it begins no
// new line. Command 2 takes nothing and returns to the colour the line started with.
INSTANTIATE_TEST_SUITE_P(Commands, LineColours,
                         ::testing::Values(ColourCase{"rgb", "\x08\xff\x01\x01"s, RGB(255, 1, 1)},
                                           ColourCase{"system", "\x01\x0d"s, 0, COLOR_HIGHLIGHT},
                                           ColourCase{"restored", "\x08\xff\x01\x01\x02"s, kBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineFormat, AttributeFontsChangeTheRunAndZeroGoesBack)
{
    LOGFONTA record{};
    // A negative height asks for the height of the characters rather than of the cell.
    record.lfHeight = -13;
    record.lfWeight = FW_NORMAL;
    SetLogFontFaceName(record, "Arial");
    CFont arial;
    arial.CreateFontIndirect(&record);
    m_list.SetFont(&arial);
    // The comma makes Draw run first and then reads the end it left, which the next Draw
    // overwrites.
    const int plain = (Draw("rrrr"), XListBox::GetLastLineEnd().x);
    const int bold = (Draw("\x0c\x01rrrr"s), XListBox::GetLastLineEnd().x);
    EXPECT_GT(bold, plain);
    // The s suffix matters here: without it the string would end at the zero that switches the
    // attributes off.
    const int back = (Draw("\x0c\x01\x0c\x00rrrr"s), XListBox::GetLastLineEnd().x);
    EXPECT_EQ(back, plain);
    // Spaces show ink only underlined or struck out.
    Draw("    ");
    EXPECT_EQ(Ink(0, 0, kWidth, kHeight), 0);
    Draw("\x0c\x04    "s);
    EXPECT_GT(Ink(0, 0, kWidth, kHeight), 0);
    Draw("\x0c\x08    "s);
    EXPECT_GT(Ink(0, 0, kWidth, kHeight), 0);
}

TEST_F(LineFormat, IndentSetsWhereTheNextLineBegins)
{
    // The literal is split because 'A' is a hex digit and would otherwise be read as part of \x05.
    // The 5 counts average character widths: at 7 pixels each, the second line begins at 5 * 7 + 1
    // = 36.
    Draw("\x03\x05" "A\rB"s);
    const int second = m_list.GetExternalLeading() + m_list.GetCharHeight();
    auto [first, last] = InkColumns(second, second + m_list.GetCharHeight());
    (void)last;
    const int indent = 5 * m_list.GetAveCharWidth() + 1;
    EXPECT_GE(first, indent);
    // Leaves up to one character width for the blank space a glyph may have on its left.
    EXPECT_LT(first, indent + m_list.GetAveCharWidth());
}

TEST_F(LineFormat, HangingIndentFollowsTheTab)
{
    Draw("\x04" "A\tB\rC"s);
    const int second = m_list.GetExternalLeading() + m_list.GetCharHeight();
    auto [first, last] = InkColumns(second, second + m_list.GetCharHeight());
    (void)last;
    // The tab after "A" goes to the first default stop, 50 pixels from the start at 1, and the
    // second line begins at that same 51.
    EXPECT_GE(first, 51);
    EXPECT_LT(first, 51 + m_list.GetAveCharWidth());
}

TEST_F(LineFormat, TabsOfTheThreeKinds)
{
    Draw("\tX");
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 51 + TextWidth("X"));
    Draw("\t\t\tX");
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 151 + TextWidth("X"));
    // A tab origin counts in dialog units from where it was set.
    const int unit = (LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) * 28) / 4;
    Draw("ab\x0f\t"s);
    const int origin = 1 + TextWidth("ab");
    EXPECT_EQ(XListBox::GetLastLineEnd().x, origin + unit);

    const int stops[] = {10, 20, 30};
    m_list.SetTabStops(3, stops);
    EXPECT_EQ(m_list.GetNextTabPosition(15, 1, FALSE), 20);
    // From 15 the stops ahead are 20 and 30; a third tab finds none and stays at the last.
    EXPECT_EQ(m_list.GetNextTabPosition(15, 3, FALSE), 30);
    EXPECT_EQ(m_list.GetNextTabPosition(30, 1, FALSE), 30);
    const int none[] = {0};
    m_list.SetTabStops(0, none);
    // Without stops the position comes back unchanged.
    EXPECT_EQ(m_list.GetNextTabPosition(42, 2, FALSE), 42);
}

TEST_F(LineFormat, SeparatorAndBottomLineInThePen)
{
    Draw("A\x06" "B"s);
    const int x = 1 + TextWidth("A");
    EXPECT_EQ(Pixel(x, 0), kGreen);
    EXPECT_EQ(Pixel(x, 40), kGreen);
    // The separator takes two pixels of width, so "B" begins at x + 2.
    EXPECT_EQ(XListBox::GetLastLineEnd().x, x + 2 + TextWidth("B"));
    Draw("A\x07"s);
    // The line lies in row 39, the last of the 40 the item is high, and nothing above it is drawn
    // with the pen.
    EXPECT_EQ(Count(kGreen, 0, 39, 100, 40), 100);
    EXPECT_EQ(Count(kGreen, 0, 0, kWidth, 39), 0);
}

TEST_F(LineFormat, ColourBoxIsCentredAndAtMostTheLineHigh)
{
    // Red 0xFF, width 10, height 6; then one far too high.
    Draw("\x16\xff\x00\x00\x00\x0a\x00\x00\x00\x06\x00\x00\x00"s);
    EXPECT_EQ(Count(kRed, 0, 0, kWidth, kHeight), 60);
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 11);
    const int line = m_list.GetLineHeight("x");
    const int top = (line - 6) / 2;
    EXPECT_EQ(Pixel(1, top), kRed);
    EXPECT_NE(Pixel(1, top - 1), kRed);
    // The height bytes e8 03 are 0x03e8 = 1000, which is cut to the line's height, so 4 * line
    // pixels are left.
    Draw("\x16\xff\x00\x00\x00\x04\x00\x00\x00\xe8\x03\x00\x00"s);
    EXPECT_EQ(Count(kRed, 0, 0, kWidth, kHeight), 4 * line);
}

TEST_F(LineFormat, HighlightSpanOnlyWhenDrawnHighlighted)
{
    const COLORREF highlight = m_list.GetHighlightColor();
    // 0x10 opens the span and 0x13 closes it; the flag 1 is what makes it show.
    Draw("ab\x10" "cd\x13" "ef"s, 1);
    const int start = 1 + TextWidth("ab");
    const int end = start + TextWidth("cd");
    EXPECT_GT(Count(highlight, start, 0, end, m_list.GetCharHeight()), 0);
    EXPECT_EQ(Count(highlight, end + 1, 0, kWidth, kHeight), 0);
    // The bars three pixels left of its start and its end.
    EXPECT_EQ(Pixel(start - 2, 0), highlight);
    EXPECT_EQ(Pixel(end - 1, 0), highlight);
    // The focus rectangle takes in the three pixels left of the text and stops at the end of the
    // span.
    EXPECT_EQ(XListBox::GetLastFocusRect(), CRect(start - 3, 0, end, m_list.GetCharHeight()));

    // The comparison line has 0x13 in both places, so the text is cut into the same runs and only
    // the unlit 0x10 could make a difference.
    Draw("ab\x13" "cd\x13" "ef"s);
    const int plain = Ink(0, 0, kWidth, kHeight);
    Draw("ab\x10" "cd\x13" "ef"s, 0);
    EXPECT_EQ(Count(highlight, 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(Ink(0, 0, kWidth, kHeight), plain);
}

TEST_F(LineFormat, MultiLineAndSingleLineLists)
{
    const int line = m_list.GetExternalLeading() + m_list.GetCharHeight();
    EXPECT_EQ(m_list.MeasureString("a\rb\nc"), 3 * line);
    // GetLineHeight answers for a single line and leaves out the leading that MeasureString adds
    // for each.
    EXPECT_EQ(m_list.GetLineHeight("a\rb\nc"), m_list.GetCharHeight());
    Draw("a\rWWW");
    EXPECT_GT(Count(kBlack, 0, line, kWidth, 2 * line), 0);

    m_list.m_bMultiLine = FALSE;
    EXPECT_EQ(m_list.MeasureString("a\rb\nc"), line);
    Draw("a\rWWW");
    // In a single-line list the text behind '\r' is dropped, not drawn on the first line.
    EXPECT_EQ(Count(kBlack, 0, m_list.GetCharHeight(), kWidth, kHeight), 0);
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + TextWidth("a"));
}

TEST_F(LineFormat, UnknownCommandsAreTracedAndSkipped)
{
    testsupport::CExpectedAssertions provoked({"!\"unrecognizedDrawLineCmd\""});   // on purpose
    std::vector<std::string> traces;
    // Declared after the vector it writes to, so the sink is destroyed first.
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Trace)
            traces.push_back(line.text);
    });
    // 0x17 is 23 and 0x11 is 17: each is traced once and skipped alone, so the letter behind it is
    // still drawn. 0x12 leaves no trace and takes 0x41 as its parameter, which would otherwise
    // show as an "A".
    Draw("A\x17" "B\x11" "C\x12\x41" "D"s);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find("unrecognizedDrawLineCmd: 23"), std::string::npos);
    EXPECT_NE(traces[1].find("unrecognizedDrawLineCmd: 17"), std::string::npos);
    // Command 18's parameter is no text: "A", "B", "C", "D" only.
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + TextWidth("A") + TextWidth("B") + TextWidth("C") + TextWidth("D"));
    // Command 18 makes the line at least 16 high, and no leading is added to that.
    EXPECT_EQ(m_list.MeasureString("\x12\x41"s), std::max(16, m_list.GetCharHeight()));
}

TEST_F(LineFormat, ParametersPastTheEndEndTheLine)
{
    // Command 8 has one of its three bytes, 0x16 two of twelve, and 5 and 0x0c lack their only
    // one. In each case the line ends behind "ab" and measures as plain text.
    for (const std::string& line : {"ab\x08\x01"s, "ab\x16\x01\x02"s, "ab\x05"s, "ab\x0c"s}) {
        Draw(line);
        EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + TextWidth("ab")) << line.size();
        EXPECT_EQ(m_list.MeasureString(line), m_list.GetExternalLeading() + m_list.GetCharHeight());
    }
}

class LineBitmaps : public LineFormat {
protected:
    void SetUp() override
    {
        LineFormat::SetUp();
        // Becomes bitmap 1, with a mask; the tall one becomes bitmap 2, and its 0 stands for no
        // mask.
        ASSERT_TRUE(m_list.AddBitmap(kImage, kMask));
        ASSERT_TRUE(m_list.AddBitmap(kTall, 0));
    }
    // The images are members because those are built before SetUp runs, and AddBitmap is given
    // nothing but their ids.
    CImageResource m_image{CImageResource::Kind::Bitmap, kImage, 6, 4, Cells(kRed, kBlack)};
    CImageResource m_mask{CImageResource::Kind::Bitmap, kMask, 6, 4, Cells(kBlack, kWhite)};
    CImageResource m_tall{CImageResource::Kind::Bitmap, kTall, 3, 30, std::vector<COLORREF>(90, kBlack)};
};

TEST_F(LineBitmaps, MaskedBitmapKeepsTheBackgroundAndInvertsWhenHighlighted)
{
    m_list.SetInvertBitmaps(TRUE);
    Draw("\x05\x01"s);
    EXPECT_EQ(Count(kRed, 0, 0, kWidth, kHeight), 16);
    // A bitmap moves the position by its width and one pixel more, here 6 + 1.
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + 7);
    // Transparent columns keep the white background.
    const int top = (m_list.GetLineHeight("x") - 4) >> 1;
    // The bitmap starts at column 1, which is its transparent border; the red begins at column 2.
    EXPECT_EQ(Pixel(1, top), kWhite);
    EXPECT_EQ(Pixel(2, top), kRed);

    Draw("\x10\x05\x01"s, 1);
    EXPECT_EQ(Count(kRed, 0, 0, kWidth, kHeight), 0);
    // Red (255, 0, 0) inverted is (0, 255, 255).
    EXPECT_EQ(Pixel(2, top), RGB(0, 255, 255));
}

TEST_F(LineBitmaps, BitmapOutOfRangeDrawsNothing)
{
    testsupport::CExpectedAssertions provoked({"number >= 1 && number <= GetNBitmaps()"});   // on purpose
    // Two bitmaps are registered, so 0, 3 and 9 all lie outside 1 to 2. Besides raising the
    // assertion, such a number takes no width.
    for (const std::string& line : {"A\x05\x00"s, "A\x05\x03"s, "A\x0b\x09"s}) {
        Draw(line);
        EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + TextWidth("A"));
        EXPECT_EQ(Count(kRed, 0, 0, kWidth, kHeight), 0);
    }
}

TEST_F(LineBitmaps, BitmapOverThePreviousOne)
{
    Draw("\x05\x01\x0b\x01"s);
    // Command 0x0b draws over the place of the bitmap before it, so the end stays at 8 instead of
    // moving on to 15.
    EXPECT_EQ(XListBox::GetLastLineEnd().x, 1 + 7);
}

TEST_F(LineBitmaps, TallBitmapRaisesTheLine)
{
    // A line raised by a bitmap is as high as the bitmap, with no leading added.
    EXPECT_EQ(m_list.MeasureString("a\x05\x02"s), std::max(30, m_list.GetCharHeight()));
    EXPECT_EQ(m_list.GetLineHeight("a\x05\x02\rb"s), std::max(30, m_list.GetCharHeight()));
}

TEST_F(LineBitmaps, HitTestFindsTheBitmapDrawnUnderThePoint)
{
    m_list.Add(new std::string("ab\x05\x01" "cd\x05\x02"s));
    const int row = m_list.GetItemHeight(0);
    // Where the two bitmaps were drawn, read from the drawing itself.
    Draw(m_list.GetStringAt(0));
    const int first = 1 + TextWidth("ab");
    const int second = first + 7 + TextWidth("cd");
    EXPECT_EQ(Pixel(first + 2, (m_list.GetLineHeight(m_list.GetStringAt(0)) - 4) >> 1), kRed);
    // The second bitmap is 3 wide and adds its one pixel, hence 4.
    EXPECT_EQ(m_list.GetLineExtent(0), second + 4);
    EXPECT_EQ(m_list.getBtnIDByHitPoint(CPoint(first + 3, row / 2)), 1);
    EXPECT_EQ(m_list.getBtnIDByHitPoint(CPoint(second + 1, row / 2)), 2);
    // The bitmap's leftmost column does not count as a hit, though a point three pixels in does.
    EXPECT_EQ(m_list.getBtnIDByHitPoint(CPoint(first, row / 2)), -1);
    EXPECT_EQ(m_list.getBtnIDByHitPoint(CPoint(2, row / 2)), -1);
    // Five pixels below the only row, where the column alone would match.
    EXPECT_EQ(m_list.getBtnIDByHitPoint(CPoint(first + 3, row + 5)), -1);
}

}  // namespace
