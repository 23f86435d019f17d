// Lines break as Qt's text layout breaks them: Unicode's break
// opportunities of the headless engine (ICU) against QTextLayout's, for
// texts of many scripts; where the lines of a laid-out text start, on
// screen (the view's layout in its font) and headless (fixed widths against
// a monospaced face of the same widths), against QTextLayout at the same
// width; and the caret's steps over grapheme clusters.
#include "platform/terqt/terview.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ter/ter.h"
#include "platform/ter/terbreaks.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct BreakRow {
    const char* name;
    const char* text;   // UTF-8
};

const BreakRow kTexts[] = {
    {"Hyphens", "alpha-beta gamma-delta epsilon-zeta eta-theta iota-kappa lambda-mu"},
    {"ZeroWidthSpaces", "zero\u200Bwidth\u200Bspace\u200Bbreaks\u200Bbetween\u200Bthese\u200Bwords\u200Bonly"},
    {"SoftHyphens", "syl\u00ADla\u00ADbles of a hy\u00ADphen\u00ADated long\u00ADer text\u00ADline here"},
    {"NoBreakSpaces", "one\u00A0two three\u00A0four five\u00A0six seven\u00A0eight nine\u00A0ten"},
    {"LongUrl", "see https://example.org/a/very/long/path/with-many/parts?and=query&more=values#frag now"},
    {"CjkWithoutSpaces", "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u306F\u5358\u8A9E\u306E\u9593\u306B\u7A7A\u767D\u304C\u306A\u3044\u3002"},
    {"Thai", "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E40\u0E02\u0E35\u0E22\u0E19"},
    {"Arabic", "\u0627\u0644\u0644\u063A\u0629 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u062C\u0645\u064A\u0644\u0629 \u062C\u062F\u0627"},
    {"EmojiWithModifiers", "hands \U0001F44D\U0001F3FD up \U0001F469\u200D\U0001F4BB coder \U0001F1E9\U0001F1EA flag"},
};

// The code point where each line of a QTextLayout starts.
std::vector<std::size_t> QtLineStarts(const QString& text, const QFont& font, QTextOption::WrapMode wrap, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::size_t> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(static_cast<std::size_t>(text.left(line.textStart()).toStdU32String().size()));
    }
    layout.endLayout();
    return starts;
}

std::vector<std::size_t> Starts(const std::vector<bool>& lineStarts)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 1; k + 1 < lineStarts.size(); ++k)
        if (lineStarts[k])
            starts.push_back(k);
    return starts;
}

std::vector<std::size_t> LayoutStarts(const ter::CLayout& layout)
{
    std::vector<std::size_t> starts;
    for (const ter::SLayoutLine& line : layout.GetLines())
        starts.push_back(line.nStart);
    return starts;
}

class LineBreaks : public ::testing::TestWithParam<BreakRow> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
};

// Where a line may start, as the headless engine finds it, is where
// QTextLayout starts a line when each line can hold only one piece.
TEST_P(LineBreaks, OpportunitiesAreQtLayouts)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const std::vector<std::size_t> qt = QtLineStarts(text, QFont(), QTextOption::WordWrap, 0);
    EXPECT_EQ(Starts(ter::LineStartsOf(text.toStdU32String())), qt);
}

INSTANTIATE_TEST_SUITE_P(Texts, LineBreaks, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<BreakRow>& info) { return std::string(info.param.name); });

struct WidthRow {
    const char* name;
    const char* text;
    int nPixels;              // the width of the text's lines
};

// Texts of scripts Liberation Mono has glyphs for: headless and shown.
const WidthRow kWidths[] = {
    {"HyphensNarrow", kTexts[0].text, 126},
    {"HyphensWide", kTexts[0].text, 306},
    {"ZeroWidthSpaces", kTexts[1].text, 186},
    {"SoftHyphens", kTexts[2].text, 150},
    {"NoBreakSpaces", kTexts[3].text, 138},
    {"LongUrlNarrow", kTexts[4].text, 102},
    {"LongUrlWide", kTexts[4].text, 402},
};

// Texts of scripts no monospaced face has glyphs for: Qt takes their
// glyphs from another face, of other widths, so no headless layout of
// fixed widths can meet QTextLayout's lines; they are shown only. Their
// break opportunities are checked headless too (LineBreaks above), and
// fitting pieces into a width does not depend on the script.
const WidthRow kShownOnlyWidths[] = {
    {"CjkWithoutSpaces", kTexts[5].text, 90},
    {"Thai", kTexts[6].text, 60},
    {"Arabic", kTexts[7].text, 80},
    {"EmojiWithModifiers", kTexts[8].text, 70},
};

class LinesAtWidths : public ::testing::TestWithParam<WidthRow> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
};
class ShownLinesAtWidths : public LinesAtWidths {};

// Headless: characters of 60% of a 15-point size are 12 pixels wide, as
// Liberation Mono's are at 20 pixels.
TEST_P(LinesAtWidths, HeadlessLinesAreQtLayoutsInAFaceOfTheSameWidths)
{
    LOGFONTA log{};
    log.lfHeight = -20;
    log.lfWeight = 400;
    SetLogFontFaceName(log, "Liberation Mono");
    const QFont mono = gdi::FontOf(log);
    ASSERT_EQ(QFontInfo(mono).family(), "Liberation Mono");
    ASSERT_NEAR(QFontMetricsF(mono).horizontalAdvance('m'), 12.0, 0.01);

    ter::CDocument doc;
    ter::CCharFormat look;
    look.nHalfPoints = 30;
    doc.SetDefaultFormat(look);
    ter::CEditor editor;
    editor.SetDocument(doc);
    editor.TypeText(GetParam().text);
    ter::CFixedWidthMeasurer measurer(60);
    ter::CLayout layout(measurer);
    layout.Layout(editor.GetDocument(), GetParam().nPixels * 15);
    EXPECT_EQ(LayoutStarts(layout),
              QtLineStarts(QString::fromUtf8(GetParam().text), mono, QTextOption::WrapAtWordBoundaryOrAnywhere,
                           GetParam().nPixels));
}

// On screen: the view's lines in its font (12-point Arial, Liberation Sans).
void ExpectShownLinesAreQtLayouts(const WidthRow& row)
{
    HWND ter = CreateTerWindow(0, 0, 400, 300, 1, nullptr, 0);
    ASSERT_NE(ter, nullptr);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs24 }";
    HGLOBAL block = GlobalAlloc(GHND, rtf.size() + 1);
    std::memcpy(GlobalLock(block), rtf.data(), rtf.size());
    GlobalUnlock(block);
    ASSERT_TRUE(TerSetBuffer(ter, block, static_cast<long>(rtf.size())));
    GlobalFree(block);
    TerGetEditor(ter)->TypeText(row.text);
    {
        CTerView view;
        view.resize(row.nPixels + 2 * CTerView::kMargin + view.verticalScrollBar()->sizeHint().width(), 300);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.SetTerWindow(ter);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const ter::CLayout* layout = view.GetLayout();
        ASSERT_NE(layout, nullptr);
        LOGFONTA log{};
        log.lfHeight = -16;
        log.lfWeight = 400;
        SetLogFontFaceName(log, "Arial");
        EXPECT_EQ(LayoutStarts(*layout), QtLineStarts(QString::fromUtf8(row.text), gdi::FontOf(log),
                                                      QTextOption::WrapAtWordBoundaryOrAnywhere, layout->GetWidth() / 15.0));
    }
    CloseTer(ter, FALSE);
}

TEST_P(LinesAtWidths, ShownLinesAreQtLayoutsInTheirFont)
{
    ExpectShownLinesAreQtLayouts(GetParam());
}

TEST_P(ShownLinesAtWidths, AreQtLayoutsInTheirFont)
{
    ExpectShownLinesAreQtLayouts(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Widths, LinesAtWidths, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<WidthRow>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Widths, ShownLinesAtWidths, ::testing::ValuesIn(kShownOnlyWidths),
                         [](const ::testing::TestParamInfo<WidthRow>& info) { return std::string(info.param.name); });

// Right-to-left text stands in visual order: within a Hebrew word the
// carets run from right to left, a click at its right edge finds its first
// letter, and its first letter is drawn at the right.
TEST(RightToLeft, IsDrawnAndHitInVisualOrder)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    HWND ter = CreateTerWindow(0, 0, 400, 300, 1, nullptr, 0);
    ASSERT_NE(ter, nullptr);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\fs32 }";
    HGLOBAL block = GlobalAlloc(GHND, rtf.size() + 1);
    std::memcpy(GlobalLock(block), rtf.data(), rtf.size());
    GlobalUnlock(block);
    ASSERT_TRUE(TerSetBuffer(ter, block, static_cast<long>(rtf.size())));
    GlobalFree(block);
    // "ab " then the Hebrew letters alef, bet, gimel, then " cd".
    TerGetEditor(ter)->TypeText("ab \u05D0\u05D1\u05D2 cd");
    {
        CTerView view;
        view.resize(400, 120);
        view.SetTerWindow(ter);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const ter::CLayout* layout = view.GetLayout();
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->GetLines().size(), 1u);
        const std::vector<int>& xs = layout->GetLines()[0].vX;
        ASSERT_EQ(xs.size(), 10u);
        EXPECT_LT(xs[0], xs[1]);
        EXPECT_GT(xs[4], xs[5]) << "inside the word the carets run from right to left";
        EXPECT_LT(xs[3], xs[5]);
        EXPECT_GT(xs[6], xs[4]);
        EXPECT_LT(xs[7], xs[8]);
        const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
        EXPECT_EQ(layout->PointToPosition(doc, xs[4] + 15, 0), 4u);
        EXPECT_EQ(layout->PointToPosition(doc, xs[5] - 15, 0), 5u);
        // What is drawn is Qt's own picture of the line: the same pixels as
        // QTextLayout gives the text in the same face at the same place.
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.fill(view.palette().base().color());
        {
            QPainter painter(&expected);
            LOGFONTA log{};
            // Half points to pixels at 96 an inch, as the view's fonts go.
            log.lfHeight = -static_cast<LONG>(std::lround(doc.GetFormat(doc.GetFormatAt(0)).nHalfPoints * 2.0 / 3.0));
            log.lfWeight = 400;
            SetLogFontFaceName(log, "DejaVu Sans");
            QTextLayout reference(QString::fromUtf8("ab \u05D0\u05D1\u05D2 cd"), gdi::FontOf(log));
            reference.beginLayout();
            QTextLine line = reference.createLine();
            line.setLineWidth(1000);
            reference.endLayout();
            painter.setPen(view.palette().text().color());
            const ter::SLayoutLine& shownLine = layout->GetLines()[0];
            const QRect caret = view.PositionRect(0);
            reference.draw(&painter, QPointF(caret.left() - line.cursorToX(0),
                                             caret.top() + shownLine.nAscent / 15.0 - line.ascent()));
        }
        const QRect word(view.PositionRect(5).left() - 12, view.PositionRect(3).top(), 40, view.PositionRect(3).height());
        EXPECT_EQ(shown.copy(word), expected.copy(word));
    }
    CloseTer(ter, FALSE);
}

// The caret steps over a letter with its mark and an emoji with its
// modifier; Delete takes the cluster, Backspace one character of it.
TEST(CaretSteps, GoByGraphemeClusters)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    HWND ter = CreateTerWindow(0, 0, 400, 300, 1, nullptr, 0);
    ASSERT_NE(ter, nullptr);
    ter::CEditor& editor = *TerGetEditor(ter);
    editor.TypeText("e\u0301\U0001F44D\U0001F3FDx");
    editor.SetCaret(0);
    auto key = [&](UINT vk) { SendMessage(ter, WM_KEYDOWN, vk, 1); };
    key(VK_RIGHT);
    EXPECT_EQ(editor.GetCaret(), 2u);
    key(VK_RIGHT);
    EXPECT_EQ(editor.GetCaret(), 4u);
    key(VK_LEFT);
    EXPECT_EQ(editor.GetCaret(), 2u);
    key(VK_DELETE);
    EXPECT_EQ(editor.GetDocument().GetPlainText(), "e\u0301x");
    editor.SetCaret(2);
    SendMessage(ter, WM_CHAR, '\b', 1);
    EXPECT_EQ(editor.GetDocument().GetPlainText(), "ex");
    // A click inside a cluster lands on its edge.
    ter::CFixedWidthMeasurer measurer;
    ter::CLayout layout(measurer);
    editor.SetCaret(0);
    editor.TypeText("a\u0301");
    layout.Layout(editor.GetDocument(), 20000);
    int x1 = 0, x2 = 0, y = 0;
    ASSERT_TRUE(layout.PositionToPoint(editor.GetDocument(), 1, x1, y));
    ASSERT_TRUE(layout.PositionToPoint(editor.GetDocument(), 0, x2, y));
    EXPECT_EQ(x1, x2) << "inside the cluster: drawn at its start";
    CloseTer(ter, FALSE);
}

}  // namespace
