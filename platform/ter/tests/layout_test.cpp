/*
 * Checks where text lands when a document is laid out to a width in twips. The tests build a
 * document, mostly from a short RTF string, lay it out with a fixed-width measurer, and compare
 * lines, x positions and heights with numbers worked out by hand. The last group edits a laid-out
 * document through the editor, whose change handler passes each change on to the layout, and
 * compares the result with a second layout made from scratch.
 */
#include "platform/ter/terlayout.h"

#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"

#include <gtest/gtest.h>

namespace {

using namespace ter;

// At 12 points the fixed measurer gives 120 twips a character.
std::vector<std::string> Lines(const CDocument& doc, int width)
{
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, width);
    std::vector<std::string> out;
    for (const SLayoutLine& line : layout.GetLines()) {
        std::size_t start = doc.GetParaStart(line.nPara) + line.nStart;
        out.push_back(doc.GetPlainText(start, start + line.nLength));
    }
    return out;
}

CDocument FromRtf(const std::string& rtf)
{
    CDocument doc;
    EXPECT_TRUE(ReadRtf(rtf, doc));
    return doc;
}

TEST(Layout, WordsWrapAtBlanks)
{
    CDocument doc = FromRtf("{\\rtf1 aaaa bbbb cccc}");
    // 1200 twips hold ten characters: "aaaa bbbb " fills the line exactly, its last blank
    // included, and "cccc" moves down.
    EXPECT_EQ(Lines(doc, 1200), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    EXPECT_EQ(Lines(doc, 100000), (std::vector<std::string>{"aaaa bbbb cccc"}));
}

TEST(Layout, AWordWiderThanTheLineBreaksWhereItMust)
{
    CDocument doc = FromRtf("{\\rtf1 abcdefghij}");
    EXPECT_EQ(Lines(doc, 480), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    // No character fits in a width of 1, yet each line takes one; otherwise the layout could not
    // get to the end of the word.
    EXPECT_EQ(Lines(doc, 1), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
}

TEST(Layout, LineBreaksAndParagraphEndsStartLines)
{
    // The second \par closes an empty paragraph, and the line break at the very end leaves an
    // empty line after "ef".
    CDocument doc = FromRtf("{\\rtf1 ab\\line cd\\par\\par ef\\line}");
    EXPECT_EQ(Lines(doc, 100000), (std::vector<std::string>{"ab", "cd", "", "ef", ""}));
}

TEST(Layout, IndentsTabsAndAlignment)
{
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    CDocument doc = FromRtf("{\\rtf1\\deftab720\\pard\\li240\\fi120 a\\tab b\\par\\pard\\qr c\\par\\pard\\qc d}");
    layout.Layout(doc, 2400);
    const auto& lines = layout.GetLines();
    ASSERT_EQ(lines.size(), 3u);
    // li240 plus fi120 is 360. vX holds the left edge of each character and then the end of the
    // last, so three characters give four values.
    EXPECT_EQ(lines[0].nLeft, 360);
    EXPECT_EQ(lines[0].vX, (std::vector<int>{360, 480, 720, 840}));   // the tab runs to the stop at 720
    // The single character is 120 wide: right-aligned it starts at 2280, centred at 1140.
    EXPECT_EQ(lines[1].vX.front(), 2400 - 120);
    EXPECT_EQ(lines[2].vX.front(), (2400 - 120) / 2);
    EXPECT_EQ(lines[1].nTop, 240);
    EXPECT_EQ(layout.GetHeight(), 720);
}

TEST(Layout, PicturesTakeTheirShownSize)
{
    CDocument doc;
    doc.InsertText(0, "ab", 0);
    CEmbeddedObject object;
    object.pict.eFormat = EPictFormat::Png;
    object.SetShownSize(1000, 2000);
    doc.InsertObject(1, doc.AddObject(object, CCharFormat()));
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, 100000);
    ASSERT_EQ(layout.GetLines().size(), 1u);
    EXPECT_EQ(layout.GetLines()[0].nHeight, 2000 + 48);
    // The picture takes one position like a character: "a" runs to 120, the picture's 1000 to
    // 1120, "b" to 1240.
    EXPECT_EQ(layout.GetLines()[0].vX, (std::vector<int>{0, 120, 1120, 1240}));
}

TEST(Layout, PointsAndPositionsMatch)
{
    CDocument doc = FromRtf("{\\rtf1 aaaa bbbb cccc\\par dd}");
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, 1200);
    // The end of the text is a caret position too, hence <=. Position 10 is where "aaaa bbbb "
    // wraps, so both directions have to choose the same line for it.
    for (std::size_t pos = 0; pos <= doc.GetLength(); ++pos) {
        int x = 0, y = 0;
        ASSERT_TRUE(layout.PositionToPoint(doc, pos, x, y));
        EXPECT_EQ(layout.PointToPosition(doc, x, y), pos) << "position " << pos;
    }
    EXPECT_EQ(layout.PointToPosition(doc, -50, -50), 0u);
    EXPECT_EQ(layout.PointToPosition(doc, 100000, 100000), doc.GetLength());
}


TEST(Layout, AListLabelStandsInTheHangingIndentAndTheTextAfterIt)
{
    CDocument doc = FromRtf("{\\rtf1\\pard\\fi-360\\li720{\\pntext 1.\\tab}item\\par\\pard\\li0{\\pntext 10.\\tab}wide\\par}");
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, 100000);
    ASSERT_GE(layout.GetLines().size(), 2u);
    const SLayoutLine& first = layout.GetLines()[0];
    EXPECT_EQ(first.nLabelLeft, 360);
    EXPECT_EQ(first.vX[0], 720);   // "1." is 240 wide and ends before the indent
    const SLayoutLine& second = layout.GetLines()[1];
    EXPECT_EQ(second.nLabelLeft, 0);
    EXPECT_EQ(second.vX[0], 720);  // "10." ends at 360: the next default stop
    EXPECT_EQ(doc.GetPlainText(doc.GetParaStart(0), doc.GetParaStart(0) + 4), "item");
}

TEST(Layout, ADamagedPictureSizeIsBoundedAndLaysOut)
{
    // In twips the width would go far past 32 bits (2000000000 pixels times 15, times 9 for the
    // 900 per cent), so it is bounded at 1 << 24. The height has no scale: 3 times 15 is 45. The
    // picture is still wider than the line and stands alone.
    CDocument doc = FromRtf("{\\rtf1 a{\\pict\\pngblip\\picw2000000000\\pich3\\picscalex900 00}b}");
    ASSERT_EQ(doc.m_vObjects.size(), 1u);
    EXPECT_EQ(doc.m_vObjects[0].GetShownWidth(), 1 << 24);
    EXPECT_EQ(doc.m_vObjects[0].GetShownHeight(), 45);
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, 10000);
    ASSERT_EQ(layout.GetLines().size(), 3u);   // "a", the picture alone, "b"
    EXPECT_EQ(layout.GetLines()[1].nWidth, 1 << 24);
}

// Edits laid out again paragraph by paragraph must give the lines a fresh
// layout gives, and touch only the paragraphs they changed.
struct SRelayoutCase {
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*edit)(CEditor&);
    std::size_t nMaxLaidOut;   // paragraphs laid out again for the edit
};

class Relayout : public ::testing::TestWithParam<SRelayoutCase> {};

TEST_P(Relayout, MatchesAFreshLayoutAndLaysOutOnlyWhatChanged)
{
    const SRelayoutCase& c = GetParam();
    CEditor editor;
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1 first para words\\par {\\sb120\\sa240 second para that wraps around twice here}\\par "
                        "third\\line broken\\par fourth\\par fifth}",
                        doc));
    editor.SetDocument(std::move(doc));
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(editor.GetDocument(), 2400);
    // The count runs on over the life of the layout, so only the difference to this value belongs
    // to the edit.
    const std::size_t before = layout.GetParagraphsLaidOut();
    bool bBounded = true;
    // Runs for each change of the edit, so the layout follows step by step and the paragraph
    // numbers of a change fit the lines it holds. A change marked bAll fails the case.
    editor.SetChangeHandler([&] {
        const CEditor::SChange& change = editor.GetLastChange();
        bBounded = bBounded && !change.bAll;
        layout.Relayout(editor.GetDocument(), change.nFirst, change.nOldCount, change.nNewCount);
    });
    c.edit(editor);
    EXPECT_TRUE(bBounded);
    EXPECT_LE(layout.GetParagraphsLaidOut() - before, c.nMaxLaidOut);

    CLayout fresh(measurer);
    fresh.Layout(editor.GetDocument(), 2400);
    ASSERT_EQ(layout.GetLines().size(), fresh.GetLines().size());
    for (std::size_t k = 0; k < fresh.GetLines().size(); ++k) {
        const SLayoutLine& a = layout.GetLines()[k];
        const SLayoutLine& b = fresh.GetLines()[k];
        EXPECT_EQ(a.nPara, b.nPara) << k;
        EXPECT_EQ(a.nStart, b.nStart) << k;
        EXPECT_EQ(a.nLength, b.nLength) << k;
        EXPECT_EQ(a.nTop, b.nTop) << k;
        EXPECT_EQ(a.vX, b.vX) << k;
    }
    EXPECT_EQ(layout.GetHeight(), fresh.GetHeight());
    for (std::size_t pos = 0; pos <= editor.GetDocument().GetLength(); ++pos) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(layout.PositionToPoint(editor.GetDocument(), pos, x1, y1),
                  fresh.PositionToPoint(editor.GetDocument(), pos, x2, y2));
        EXPECT_EQ(std::make_pair(x1, y1), std::make_pair(x2, y2)) << pos;
    }
}

// A paragraph end takes one position, so the five paragraphs start at 0, 17, 58, 71 and 78.
// Deleting 10 to 22 crosses the end at 16 and joins two; 5 to 70 joins three. The limit covers all
// changes of a case: an undone join may lay out one paragraph for the join and two for the undo.
INSTANTIATE_TEST_SUITE_P(
    Rows, Relayout,
    ::testing::Values(
        SRelayoutCase{"TypingInOneParagraph", [](CEditor& e) { e.SetCaret(2); e.TypeText("xx yy zz ww vv"); }, 1},
        SRelayoutCase{"ANewParagraph", [](CEditor& e) { e.SetCaret(3); e.TypeText("a\r\nb"); }, 2},
        SRelayoutCase{"JoiningTwo", [](CEditor& e) { e.DeleteRange(10, 22); }, 1},
        SRelayoutCase{"DeletingAcrossThree", [](CEditor& e) { e.DeleteRange(5, 70); }, 1},
        SRelayoutCase{"UndoOfAJoin", [](CEditor& e) { e.DeleteRange(10, 22); e.Undo(); }, 3},
        SRelayoutCase{"BoldInTheLast", [](CEditor& e) { e.SetStyle(80, 83, TS_BOLD, true); }, 1}),
    [](const ::testing::TestParamInfo<SRelayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
