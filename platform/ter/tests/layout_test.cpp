#include "platform/ter/terlayout.h"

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
    EXPECT_EQ(Lines(doc, 1200), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    EXPECT_EQ(Lines(doc, 100000), (std::vector<std::string>{"aaaa bbbb cccc"}));
}

TEST(Layout, AWordWiderThanTheLineBreaksWhereItMust)
{
    CDocument doc = FromRtf("{\\rtf1 abcdefghij}");
    EXPECT_EQ(Lines(doc, 480), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(Lines(doc, 1), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
}

TEST(Layout, LineBreaksAndParagraphEndsStartLines)
{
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
    EXPECT_EQ(lines[0].nLeft, 360);
    EXPECT_EQ(lines[0].vX, (std::vector<int>{360, 480, 720, 840}));   // the tab runs to the stop at 720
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
    EXPECT_EQ(layout.GetLines()[0].vX, (std::vector<int>{0, 120, 1120, 1240}));
}

TEST(Layout, PointsAndPositionsMatch)
{
    CDocument doc = FromRtf("{\\rtf1 aaaa bbbb cccc\\par dd}");
    CFixedWidthMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, 1200);
    for (std::size_t pos = 0; pos <= doc.GetLength(); ++pos) {
        int x = 0, y = 0;
        ASSERT_TRUE(layout.PositionToPoint(doc, pos, x, y));
        EXPECT_EQ(layout.PointToPosition(doc, x, y), pos) << "position " << pos;
    }
    EXPECT_EQ(layout.PointToPosition(doc, -50, -50), 0u);
    EXPECT_EQ(layout.PointToPosition(doc, 100000, 100000), doc.GetLength());
}

}  // namespace
