// Formatted text: lines broken at line ends and, with word breaks, at blanks
// to fit the rectangle; measured with DT_CALCRECT; drawn left, centred or
// right, a single line at the top, middle or bottom; ampersands as
// prefixes unless DT_NOPREFIX.
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas_testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gditest::CCanvas;
using gditest::kWhite;

// Cells of 8 x 16: every character 8 wide, every line 16 high.
class FixedCells {
public:
    // The font goes into the DC after the measurer is set, and its old font is kept, since the
    // destructor must put that back before the new one can be deleted.
    FixedCells() : m_canvas(10, 10)
    {
        gdi::SetTextMeasurer(&m_measurer);
        LOGFONTA font{};
        font.lfHeight = 16;
        font.lfWidth = 8;
        m_font = CreateFontIndirectA(&font);
        m_old = SelectObject(m_canvas.dc(), m_font);
    }
    // The order matters: the font leaves the DC before it is deleted, and the measurer is unset
    // while m_measurer still exists, so gdi is not left pointing at a dead object.
    ~FixedCells()
    {
        SelectObject(m_canvas.dc(), m_old);
        DeleteObject(m_font);
        gdi::SetTextMeasurer(nullptr);
    }
    HDC dc() const { return m_canvas.dc(); }

private:
    gdi::CFixedTextMeasurer m_measurer;
    CCanvas m_canvas;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
};

struct MeasureRow {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* label;
    const char* text;
    // The width the rectangle starts with; measuredWidth is what the call must leave in its place,
    // wider or narrower.
    int width;
    UINT format;
    int measuredWidth;
    int lines;
};

class DrawTextMeasure : public ::testing::TestWithParam<MeasureRow> {};

TEST_P(DrawTextMeasure, TheRectangleHoldsTheWidestLineAndEveryLine)
{
    const MeasureRow& row = GetParam();
    FixedCells cells;
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(cells.dc(), &metrics));
    // The rectangle starts with no height, so its bottom must come from the call. Its corner away
    // from 0,0 shows that measuring leaves left and top alone and counts the width from left.
    RECT rect{10, 20, 10 + row.width, 20};
    const int height = DrawTextA(cells.dc(), row.text, -1, &rect, row.format | DT_CALCRECT);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, row.measuredWidth);
    EXPECT_EQ(height, row.lines * metrics.tmHeight);
    EXPECT_EQ(rect.bottom - rect.top, height);
}

// At 8 a character, "aaa bbb" takes 56 of the 60 offered and "ccc" goes to a second line. Without
// word breaks "abc def" widens a rectangle of 10 to 56, and a word of 80 that cannot be broken
// widens one of 40. Blanks at a break count for no line's width: "aaa" measures 24. "&File a&&b"
// is ten characters as written, 80, but eight as "File a&b", 64. Empty text has no line at all,
// while an empty line between two others counts as one.
INSTANTIATE_TEST_SUITE_P(
    Rows, DrawTextMeasure,
    ::testing::Values(MeasureRow{"oneLine", "abc def", 10, DT_NOPREFIX, 56, 1},
                      MeasureRow{"wordsWrap", "aaa bbb ccc", 60, DT_WORDBREAK | DT_NOPREFIX, 56, 2},
                      MeasureRow{"blanksAtABreakGo", "aaa    bbb", 40, DT_WORDBREAK | DT_NOPREFIX, 24, 2},
                      MeasureRow{"aLongWordStandsAlone", "ab abcdefghij cd", 40, DT_WORDBREAK | DT_NOPREFIX, 80, 3},
                      MeasureRow{"lineEnds", "ab\ncd\r\nefg", 100, DT_NOPREFIX, 24, 3},
                      MeasureRow{"anEmptyLineCounts", "ab\n\ncd", 100, DT_WORDBREAK | DT_NOPREFIX, 16, 3},
                      MeasureRow{"prefixesGo", "&File a&&b", 200, DT_LEFT, 64, 1},
                      MeasureRow{"prefixesStay", "&File a&&b", 200, DT_NOPREFIX, 80, 1},
                      MeasureRow{"nothing", "", 100, DT_WORDBREAK, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DrawTextLines, EachLineGoesLeftCentredOrRightInTheRectangle)
{
    CCanvas canvas(300, 60);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Hello", 5, &size));
    // No background is painted behind the text, so what changes on the canvas is the glyphs
    // themselves.
    SetBkMode(canvas.dc(), TRANSPARENT);
    struct Case {
        UINT format;
        int expectedLeft;
    };
    // The rectangle is 260 wide, from 20 to 280. If "Hello" measured 40, the line would start at
    // 20, at 20 + 110 = 130, or at 280 - 40 = 240.
    const Case cases[] = {{DT_LEFT, 20}, {DT_CENTER, 20 + (260 - size.cx) / 2}, {DT_RIGHT, 280 - size.cx}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The ink of the case before would widen the bounds measured below.
        canvas.Clear(kWhite);
        RECT rect{20, 10, 280, 50};
        EXPECT_EQ(DrawTextA(canvas.dc(), "Hello", -1, &rect, c.format | DT_NOPREFIX), size.cy);
        const RECT ink = canvas.InkBounds(kWhite);
        ASSERT_GT(ink.right, ink.left) << "the text is drawn";
        // The glyphs' side bearings keep the ink a little inside the advance.
        EXPECT_GE(ink.left, c.expectedLeft);
        EXPECT_LE(ink.left, c.expectedLeft + 3);
        EXPECT_LE(ink.right, c.expectedLeft + size.cx + 1);
        EXPECT_GE(ink.top, 10);
        EXPECT_LE(ink.bottom, 10 + size.cy);
    }
}

TEST(DrawTextLines, ASingleLineGoesToTheTopMiddleOrBottom)
{
    CCanvas canvas(300, 120);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    SetBkMode(canvas.dc(), TRANSPARENT);
    const int h = metrics.tmHeight;
    struct Case {
        UINT format;
        int top;   // of the line's cell
    };
    // With a line height of 16 the cell's top would be 10, 10 + 42 = 52 or 110 - 16 = 94. The last
    // row shows that DT_BOTTOM without DT_SINGLELINE moves nothing.
    const Case cases[] = {{DT_SINGLELINE, 10}, {DT_SINGLELINE | DT_VCENTER, 10 + (100 - h) / 2},
                          {DT_SINGLELINE | DT_BOTTOM, 110 - h}, {DT_BOTTOM, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        canvas.Clear(kWhite);
        RECT rect{0, 10, 300, 110};
        DrawTextA(canvas.dc(), "Hello", -1, &rect, c.format | DT_NOPREFIX);
        const RECT ink = canvas.InkBounds(kWhite);
        ASSERT_GT(ink.bottom, ink.top);
        EXPECT_GE(ink.top, c.top);
        EXPECT_LE(ink.bottom, c.top + h);
    }
}

TEST(DrawTextLines, WrappedLinesStackOneLineHeightApart)
{
    CCanvas canvas(200, 120);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // The canvas is much wider than the rectangle, so ink running past 60 would land on it and be
    // found by the bands below.
    RECT rect{0, 0, 60, 120};
    const int height = DrawTextA(canvas.dc(), "Mmmm Mmmm Mmmm", -1, &rect, DT_WORDBREAK | DT_NOPREFIX);
    // The height must be a whole number of lines, or the division below would lose a part and the
    // bands would not match the lines.
    ASSERT_EQ(height % metrics.tmHeight, 0);
    const int lines = height / metrics.tmHeight;
    EXPECT_GE(lines, 2);
    for (int line = 0; line < lines; ++line) {
        const RECT band{0, line * metrics.tmHeight, 200, (line + 1) * metrics.tmHeight};
        const RECT ink = canvas.InkBounds(kWhite, band);
        EXPECT_GT(ink.right, ink.left) << "line " << line;
        EXPECT_LE(ink.right, 60) << "line " << line << " stays inside the rectangle";
    }
    EXPECT_LE(canvas.InkBounds(kWhite).bottom, height);
}

}  // namespace
