/*
 * Drives a CTerView in an exposed window with synthetic keys, mouse events and input method
 * events, and compares the outcome with the editor's document and with the pixels painted. RTF
 * goes into the editor window first, and Reload then makes the view take it up before anything is
 * measured. Input enters through the view or its ruler, while results are read back from the
 * editor, from PositionRect or from a grabbed image. Modes are switched by commands sent to the
 * editor, and the view follows at its next paint, so a repaint stands between most switches and
 * their checks. RTF measures in twips, 1440 an inch, and at 96 pixels an inch 15 twips make one
 * pixel; most expected numbers here come from that division.
 */
#include "platform/terqt/terview.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/tests/testimages.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <QApplication>
#include <QDir>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// 12-point Arial, as the texts below use it: 16 pixels at 96 an inch.
QFont TextFont(bool bBold = false)
{
    LOGFONTA font;
    // A negative height asks for the size of the characters themselves, without the leading that a
    // positive one would include.
    font.lfHeight = -16;
    font.lfWeight = bBold ? 700 : 400;
    SetLogFontFaceName(font, "Arial");
    return gdi::FontOf(font);
}

// Copies the RTF into a global block, hands it to the editor and frees the block here, so the
// block stays the caller's. The ASSERT needs a void function and returns from this helper alone: a
// failed load is recorded, but the calling test goes on.
void Load(HWND ter, const std::string& rtf)
{
    // GHND zero-fills the block, so the extra byte ends the text with a null; the size passed on
    // below leaves that byte out.
    HGLOBAL block = GlobalAlloc(GHND, rtf.size() + 1);
    std::memcpy(GlobalLock(block), rtf.data(), rtf.size());
    GlobalUnlock(block);
    ASSERT_TRUE(TerSetBuffer(ter, block, static_cast<long>(rtf.size())));
    GlobalFree(block);
}

// Reads the whole document with one "\n" for each paragraph end. As that is a single character, an
// offset into this string is also a document position as long as the text before it is ASCII; the
// table test relies on this.
std::string Text(HWND ter)
{
    return TerGetEditor(ter)->GetDocument().GetPlainText(ter::SPlainTextOptions{"\n", "", true, false});
}

// Counts a pixel as ink by its weighted grey. The limit lies below the 128 grey used around the
// sheets in page view, so that background is not taken for ink, while a strong red such as (220,
// 0, 0), with a grey of 75, is.
bool IsDark(QRgb pixel) { return qGray(pixel) < 110; }

// Compares channel by channel, so one channel that is off is enough to fail. A tolerance of 0 asks
// for the exact colour, while the larger ones leave room for smoothed edges.
bool Near(QRgb a, QColor b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The first column in x0..x1 of a row band that has a pixel the test takes.
template <class F>
int FirstColumn(const QImage& image, int x0, int x1, int y0, int y1, F take)
{
    // Goes column by column, so the result is the leftmost hit whatever its row. The bounds are
    // clamped to the image, x1 and y1 are exclusive, and an empty range gives -1. Callers that
    // pass QRect::bottom() therefore leave out the rectangle's last row.
    for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
        for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y)
            if (take(image.pixel(x, y)))
                return x;
    return -1;
}

// Leaves the outer RTF group open, so each text built on it has to add the closing brace. \fs24
// counts half-points, which gives the 12 points that TextFont measures with.
const char* kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\fs24 ";

// Gives each test a fresh editor window with a shown view attached to it. The window belongs to
// the fixture and not to the view, so a test may drop the view or close the window early and
// TearDown still copes.
class TerView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        // A flash time of 0 stops the caret from blinking, so it is there in whichever moment an
        // image is grabbed.
        QApplication::setCursorFlashTime(0);
    }

    void SetUp() override
    {
        m_hTer = CreateTerWindow(0, 0, 400, 300, 1, nullptr, 0);
        ASSERT_NE(m_hTer, nullptr);
        m_view = std::make_unique<CTerView>();
        m_view->resize(520, 360);
        m_view->SetTerWindow(m_hTer);
        // Counts the view's reports of a change. Tests compare it with a value they set or saved
        // themselves, or start from the 0 of a new fixture.
        m_view->SetModifiedHandler([this] { ++m_nModified; });
        m_view->show();
        // Sizes and painting are only settled once the window is exposed, and the tests measure
        // both right away.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void TearDown() override
    {
        // The view goes first, because it hands the editor's change handler back when it is
        // destroyed and needs a living editor for that. The window is closed only if it still
        // exists, as one test closes it itself.
        m_view.reset();
        if (m_hTer && IsTerWindow(m_hTer))
            CloseTer(m_hTer, FALSE);
    }

    // Paints the viewport alone, without ruler or scroll bars, so a pixel's coordinates are those
    // PositionRect answers in. This holds while one logical pixel is one device pixel.
    QImage Grab() { return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    HWND m_hTer = nullptr;
    std::unique_ptr<CTerView> m_view;
    int m_nModified = 0;
};

TEST_F(TerView, ShowsBoldAListATableAndAPicture)
{
    const std::string png = testimages::MakePng(40, 30, 220, 0, 0);
    // The goal sizes are in twips: 600 by 450 make a picture of 40 by 30 pixels. The number in
    // \pntext does not enter the plain text, so "plain bold" takes positions 0 to 9, its paragraph
    // end 10, and the list item starts at 11.
    Load(m_hTer, std::string(kHeader) +
                     "plain {\\b bold}\\par "
                     "{\\pntext 1.\\tab}first item\\par "
                     "\\trowd\\cellx2000\\cellx4000 left\\cell right\\cell\\row "
                     "{\\pict\\pngblip\\picw40\\pich30\\picwgoal600\\pichgoal450 " + testimages::Hex(png) + "}\\par after}");
    m_view->Reload();
    ASSERT_EQ(Text(m_hTer).substr(0, 11), "plain bold\n");
    const QImage image = Grab();
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(QBX_SCREENSHOT_DIR "/ter_view.png")));

    // The bold word is drawn with more ink than the same word in plain face.
    const QRect bold = m_view->PositionRect(6);
    // Position 10 is the paragraph end right after "bold", so its left edge is the right edge of
    // the word.
    const QRect boldEnd = m_view->PositionRect(10);
    ASSERT_FALSE(bold.isNull());
    int ink = 0;
    for (int x = bold.left(); x < boldEnd.left(); ++x)
        for (int y = bold.top(); y < bold.bottom(); ++y)
            ink += IsDark(image.pixel(x, y)) ? 1 : 0;
    const double plainWidth = QFontMetricsF(TextFont()).horizontalAdvance("bold");
    const double boldWidth = QFontMetricsF(TextFont(true)).horizontalAdvance("bold");
    // The width is held against bold metrics and then bold against plain, because a word drawn in
    // the plain face could still pass the count of dark pixels.
    EXPECT_NEAR(boldEnd.left() - bold.left(), boldWidth, 2.0);
    EXPECT_GT(boldWidth, plainWidth);
    EXPECT_GT(ink, 40);

    // The list's number stands before its item.
    const QRect item = m_view->PositionRect(11);
    // Text without a number would start at the margin itself; the item being further right shows
    // that room was made, and the scan below that something was drawn there.
    EXPECT_GT(item.left(), CTerView::kMargin + 8);
    EXPECT_NE(FirstColumn(image, 0, item.left() - 1, item.top(), item.bottom(), IsDark), -1);

    // The table's cells are laid out, one below the other.
    const std::string text = Text(m_hTer);
    const std::size_t right = text.find("right");
    ASSERT_NE(right, std::string::npos);
    const QRect cell = m_view->PositionRect(right);
    EXPECT_GT(cell.top(), m_view->PositionRect(text.find("left")).top());
    EXPECT_NE(FirstColumn(image, cell.left(), cell.left() + 40, cell.top(), cell.bottom(), IsDark), -1);

    // The picture shows its red at its place: 600 twips are 40 pixels.
    const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
    // Position 0 doubles as "not found", which works because the picture has text before it.
    std::size_t pict = 0;
    // Walks from the end to the start and overwrites the result, so the lowest position with an
    // object wins. The decrement inside the condition lets the unsigned counter reach 0 and stop.
    // The test on the offset skips paragraph ends, which have a format too but are no character of
    // the paragraph.
    for (std::size_t pos = doc.GetLength(); pos-- > 0;)
        if (doc.GetFormat(doc.GetFormatAt(pos)).nObject >= 0 && doc.Locate(pos).nOffset < doc.m_vParas[doc.Locate(pos).nPara].GetLength())
            pict = pos;
    ASSERT_NE(pict, 0u);
    const QRect at = m_view->PositionRect(pict);
    const QRect behind = m_view->PositionRect(pict + 1);
    // The picture takes one position in the text, so the next position starts a full picture width
    // further on: 600 / 15 = 40 pixels.
    EXPECT_NEAR(behind.left() - at.left(), 40, 1);
    // Twenty pixels in is the middle of the 40, and ten up from the line's bottom is meant to land
    // in the picture's 30 rows, above the space under the baseline.
    const QRgb middle = image.pixel(at.left() + 20, at.top() + at.height() - 10);
    EXPECT_TRUE(Near(middle, QColor(220, 0, 0))) << std::hex << middle;
}


TEST_F(TerView, APictureTakenOutWithTrackingOnIsCrossedOutInItsAuthorsColour)
{
    const std::string png = testimages::MakePng(60, 60, 255, 255, 255);
    Load(m_hTer, std::string(kHeader) + "a {\\pict\\pngblip\\picw60\\pich60\\picwgoal900\\pichgoal900 " +
                     testimages::Hex(png) + "} b\\par}");
    m_view->Reload();
    ter::CEditor* editor = TerGetEditor(m_hTer);
    ASSERT_NE(editor, nullptr);
    const QImage before = Grab();
    // "a " takes positions 0 and 1, so the picture is at 2. Its 900 twips make 60 pixels, hence
    // the 30 used to reach its middle.
    const QRect at = m_view->PositionRect(2);
    const QPoint middle(at.left() + 30, at.bottom() - 30);
    EXPECT_TRUE(Near(before.pixel(middle), QColor(255, 255, 255), 10)) << "a white picture";

    editor->SetTrackChanges(true);
    editor->SetRevisionAuthor("Ada");
    // With tracking on, the range is marked as deleted and stays in the document, so the rectangle
    // measured before still tells where the picture is. The range is half open: 2 to 3 is the
    // picture alone.
    ASSERT_TRUE(editor->DeleteRange(2, 3));
    m_view->Reload();
    const QImage after = Grab();
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    after.save(QStringLiteral(QBX_SCREENSHOT_DIR "/ter_view_picture_taken_out.png"));
    // The author's colour (the first named author's, as their text takes
    // it) frames it and crosses its middle.
    const QColor author(192, 0, 0);
    bool crossed = false;
    // The middle is reckoned from the bottom of the line and not of the picture, so the crossing
    // stroke may pass a few pixels to the side in this row. One hit within six pixels either way
    // is enough.
    for (int dx = -6; dx <= 6; ++dx)
        crossed = crossed || Near(after.pixel(middle + QPoint(dx, 0)), author, 60);
    EXPECT_TRUE(crossed) << "crossed out";
    EXPECT_TRUE(Near(after.pixel(at.left() + 1, at.bottom() - 30), author, 60)) << "its frame";
    // Halfway between the frame and the middle the picture has to be as white as before, which
    // tells a crossing-out from a coloured fill.
    EXPECT_TRUE(Near(after.pixel(at.left() + 15, at.bottom() - 30), QColor(255, 255, 255), 10)) << "no fill";
}
TEST_F(TerView, TypesCommitsInputMethodTextAndSelectsWithShift)
{
    Load(m_hTer, std::string(kHeader) + "}");
    m_view->Reload();
    m_view->setFocus();
    QApplication::setActiveWindow(m_view.get());
    // The count starts here, so whatever loading and focusing reported stays out of the numbers
    // below.
    m_nModified = 0;
    QTest::keyClicks(m_view.get(), "Hello wo");
    EXPECT_EQ(Text(m_hTer), "Hello wo");
    EXPECT_EQ(m_nModified, 8);

    // An input method commits a word of its own.
    QInputMethodEvent compose("rl", {});
    QApplication::sendEvent(m_view.get(), &compose);
    EXPECT_EQ(Text(m_hTer), "Hello wo");
    QInputMethodEvent commit;
    commit.setCommitString("rld Grüße");
    // The committed "rld Grüße" has nine characters, though more bytes in UTF-8; with the eight
    // keys before it the count comes to 17.
    QApplication::sendEvent(m_view.get(), &commit);
    EXPECT_EQ(Text(m_hTer), "Hello world Grüße");
    EXPECT_EQ(m_nModified, 17) << "typed character by character, as keys type";
    EXPECT_TRUE(TerIsModified(m_hTer));

    // The caret stands where the font's metrics put the end of the text.
    const QFontMetricsF metrics(TextFont());
    const double end = CTerView::kMargin + metrics.horizontalAdvance(QString::fromUtf8("Hello world Grüße"));
    QImage image = Grab();
    const QRect caret = m_view->PositionRect(TerGetEditor(m_hTer)->GetCaret());
    EXPECT_NEAR(caret.left(), end, 2.0);
    // The middle row of the caret's line; the checks on the selection below use it again.
    const int y = caret.top() + caret.height() / 2;
    int caretColumn = -1;
    // The computed end is a fraction while the caret stands on whole pixels, so a few columns
    // around it are tried. A column must be dark in the middle, near the top and near the bottom
    // of the line; the last letter, an "e", has no stroke that tall.
    for (int x = static_cast<int>(end) - 3; x <= static_cast<int>(end) + 3; ++x)
        if (IsDark(image.pixel(x, y)) && IsDark(image.pixel(x, caret.top() + 1)) && IsDark(image.pixel(x, caret.bottom() - 1)))
            caretColumn = x;
    EXPECT_NE(caretColumn, -1) << "no caret near x " << end;

    // Shift-Left five times selects "Grüße"; the band covers those characters only.
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
    std::size_t from = 0, to = 0;
    TerGetEditor(m_hTer)->GetSelection(from, to);
    // Positions count characters and not bytes: "Grüße" takes five, although it is seven bytes in
    // UTF-8.
    EXPECT_EQ(to - from, 5u);
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(from, to), "Grüße");
    image = Grab();
    const QColor band = m_view->palette().highlight().color();
    const double start = CTerView::kMargin + metrics.horizontalAdvance("Hello world ");
    // A band of one row, y to y + 1, finds where the highlight begins. It should be where "Hello
    // world " ends, trailing space included.
    const int first = FirstColumn(image, 0, image.width(), y, y + 1, [&](QRgb p) { return Near(p, band, 12); });
    EXPECT_NEAR(first, start, 2.0);
    // Just inside the right end and near the line's top, above the "e", so highlight and not ink
    // is sampled. The next check, three pixels past the end, shows that the band does not run on
    // to the window's edge.
    EXPECT_TRUE(Near(image.pixel(static_cast<int>(end) - 2, caret.top() + 1), band, 12));
    EXPECT_FALSE(Near(image.pixel(static_cast<int>(end) + 3, y), band, 12));
    EXPECT_EQ(m_nModified, 17) << "moving the caret is no change";

    // Typing replaces the selection.
    QTest::keyClicks(m_view.get(), "X");
    EXPECT_EQ(Text(m_hTer), "Hello world X");
    // Replacing five selected characters by one is reported as one change, so 17 becomes 18.
    EXPECT_EQ(m_nModified, 18);
}

TEST_F(TerView, EditingKeysAndMouse)
{
    Load(m_hTer, std::string(kHeader) + "one two\\par three}");
    m_view->Reload();
    m_view->setFocus();
    // From position 0, End goes behind "two" and Backspace takes its "o". Down then lands in
    // "three", which is narrower than "one tw", so the caret comes to its end and Return adds an
    // empty paragraph there.
    TerGetEditor(m_hTer)->SetCaret(0);
    QTest::keyClick(m_view.get(), Qt::Key_End);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_EQ(Text(m_hTer), "one tw\nthree\n");
    // Undo takes back the Return alone and leaves the earlier Backspace in place.
    QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(m_hTer), "one tw\nthree");

    // A click between "o" and "n" puts the caret there; a shift-click selects up to another place.
    const QFontMetricsF metrics(TextFont());
    const QRect line = m_view->PositionRect(0);
    // One pixel past the "o" is still in the left half of the "n", so the nearest place for the
    // caret is between the two, at position 1.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      QPoint(CTerView::kMargin + static_cast<int>(metrics.horizontalAdvance("o")) + 1, line.center().y()));
    EXPECT_EQ(TerGetEditor(m_hTer)->GetCaret(), 1u);
    // After the Backspace "one tw" takes 0 to 5 and its paragraph end 6, so "three" starts at 7.
    const QRect second = m_view->PositionRect(7);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(CTerView::kMargin + static_cast<int>(metrics.horizontalAdvance("th")) + 1, second.center().y()));
    std::size_t from = 0, to = 0;
    TerGetEditor(m_hTer)->GetSelection(from, to);
    // The selection runs from the first click at 1 to 9, behind "th". Without options GetPlainText
    // writes a paragraph end as "\r\n", though it takes up one position, unlike the "\n" that Text
    // asks for.
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(from, to), "ne tw\r\nth");

    // A read-only editor takes no keys.
    TerSetReadOnly(m_hTer, TRUE);
    // The count is compared as well as the text, so a key that is refused must not be reported as
    // a change either.
    const int before = m_nModified;
    QTest::keyClicks(m_view.get(), "zz");
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(m_hTer), "one tw\nthree");
    EXPECT_EQ(m_nModified, before);
}

TEST_F(TerView, AKeystrokeLaysOutOnlyItsParagraph)
{
    std::string rtf = kHeader;
    for (int k = 0; k < 300; ++k)
        rtf += "paragraph " + std::to_string(k) + " with a few words that wrap at some width or other\\par ";
    rtf += "}";
    Load(m_hTer, rtf);
    m_view->Reload();
    m_view->setFocus();
    TerGetEditor(m_hTer)->SetCaret(TerGetEditor(m_hTer)->GetDocument().GetParaStart(150));
    // The layout's counter keeps running, so only differences tell anything. It is read after the
    // full layout of all 300 paragraphs.
    const std::size_t before = m_view->GetLayout()->GetParagraphsLaidOut();
    QTest::keyClicks(m_view.get(), "abc");
    // Paints at once, so that layout work left for the painting is counted too; laying out
    // everything again would add hundreds instead of three.
    m_view->viewport()->repaint();
    EXPECT_EQ(m_view->GetLayout()->GetParagraphsLaidOut() - before, 3u);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    m_view->viewport()->repaint();
    // Return splits the paragraph in two and both halves are laid out, which takes the difference
    // from 3 to 5.
    EXPECT_EQ(m_view->GetLayout()->GetParagraphsLaidOut() - before, 5u);

    // Page Down scrolls so that the caret stays in sight.
    const int top = m_view->verticalScrollBar()->value();
    QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    EXPECT_GT(m_view->verticalScrollBar()->value(), top);
    const QRect caret = m_view->PositionRect(TerGetEditor(m_hTer)->GetCaret());
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), m_view->viewport()->height());
}

TEST_F(TerView, AnEditorClosedUnderTheViewLeavesItEmpty)
{
    Load(m_hTer, std::string(kHeader) + "text}");
    m_view->Reload();
    // The fixture's handle keeps its old value after this, which is why TearDown asks whether the
    // window still exists.
    ASSERT_TRUE(CloseTer(m_hTer, FALSE));
    EXPECT_EQ(m_view->GetEditor(), nullptr);
    m_view->viewport()->repaint();
    QTest::keyClicks(m_view.get(), "more");
    const QImage image = Grab();
    // The caret would be dark too, so no dark pixel at all means neither text nor caret was drawn,
    // and the keys typed went nowhere.
    EXPECT_EQ(FirstColumn(image, 0, image.width(), 0, image.height(), IsDark), -1);
}

TEST_F(TerView, DetachingGivesTheEditorItsHandlerBack)
{
    int parentCalls = 0;
    ter::CEditor* editor = TerGetEditor(m_hTer);
    // The view is taken off first, so that the handler set next is the editor's own and the view
    // finds it in place when it is attached again.
    m_view->SetTerWindow(nullptr);
    editor->SetChangeHandler([&] { ++parentCalls; });
    m_view->SetTerWindow(m_hTer);
    editor->TypeText("a");
    // While attached, the view passes the change on to the handler it found and reports it to its
    // own, so both counts go up.
    EXPECT_EQ(parentCalls, 1);
    EXPECT_EQ(m_nModified, 1);
    m_view.reset();
    // The pointer is still good, as the editor belongs to the window and not to the view. The call
    // has to reach the handler directly now that the view is gone.
    editor->TypeText("b");
    EXPECT_EQ(parentCalls, 2);
}

// The text printed into a PDF and read back by poppler's pdftotext: a page
// break starts a page, lines that do not fit go on the next one.
TEST_F(TerView, PrintsPageByPageInTheTextsMargins)
{
    // Letter paper, 12240 by 15840 twips, with an inch of margin on every side: the text gets 9 of
    // the 11 inches of height, or 648 points.
    std::string rtf = std::string(kHeader) + "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440 "
                      "first page words\\par\\page second page {\\b begins}\\par ";
    for (int k = 0; k < 60; ++k)
        rtf += "line " + std::to_string(k) + " of the long part\\par ";
    rtf += "{\\pict\\pngblip\\picw4\\pich4\\picwgoal300\\pichgoal300 " +
           testimages::Hex(testimages::MakePng(4, 4, 0, 0, 200)) + "}last words}";
    Load(m_hTer, rtf);
    const std::string path = testsupport::MakeTempFolder("terprint") + "/text.pdf";
    int pages = 0;
    {
        // The writer lives in a block of its own because the PDF is complete only once it is
        // destroyed, and pdftotext reads the file right after. Its own margins are 0, so that the
        // inch around the text comes from the RTF alone.
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        pages = TerPrintText(m_hTer, writer);
    }
    std::string text;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/pdftotext", "-layout", path, "-"}, &text), 0) << text;
    std::vector<std::string> sheets;
    std::size_t start = 0;
    // pdftotext ends each page with a form feed, so a sheet is the text before one, and the number
    // of sheets is the number of pages. What follows the last form feed is not kept.
    for (std::size_t at; (at = text.find('\f', start)) != std::string::npos; start = at + 1)
        sheets.push_back(text.substr(start, at - start));
    ASSERT_EQ(static_cast<int>(sheets.size()), pages);
    // At a bare 12 points a line, 60 lines already need 720 points against the 648 of a page, so
    // they run over; two pages hold them unless a line takes more than 21 points.
    ASSERT_EQ(pages, 3);   // the break, then 60 lines of 12 points on 9 inches overflow once
    EXPECT_NE(sheets[0].find("first page words"), std::string::npos);
    EXPECT_EQ(sheets[0].find("second"), std::string::npos);
    EXPECT_NE(sheets[1].find("second page begins"), std::string::npos);
    EXPECT_NE(sheets[1].find("line 0 of the long part"), std::string::npos);
    EXPECT_EQ(sheets[1].find("line 59 "), std::string::npos);
    EXPECT_NE(sheets[2].find("line 59 of the long part"), std::string::npos);
    EXPECT_NE(sheets[2].find("last words"), std::string::npos);
    // Every line of the text is printed once.
    for (int k = 0; k < 60; ++k) {
        const std::string line = "line " + std::to_string(k) + " of";
        // Holds only if exactly one of the two sheets has the line: missing from both compares
        // true with false, and standing on both false with true.
        EXPECT_EQ(sheets[1].find(line) == std::string::npos, sheets[2].find(line) != std::string::npos) << line;
    }
    // Without an editor there is nothing to print and the page count is 0. The second path keeps
    // the PDF checked above from being written over.
    EXPECT_EQ(TerPrintText(nullptr, *std::make_unique<QPdfWriter>(QString::fromStdString(path + "2"))), 0);
}

}  // namespace

namespace {

TEST_F(TerView, HidesHiddenTextWhileTheEditorDoesNotShowItAndPaintsItsBackground)
{
    // Positions count the hidden characters whether or not they are shown: "ab" is 0 and 1,
    // "secret" 2 to 7, "cd" 8 and 9, and the end 10.
    Load(m_hTer, std::string(kHeader) + "ab{\\v secret}cd}");
    m_view->Reload();
    // Shown at first: "cd" stands after the hidden word.
    const int shownGap = m_view->PositionRect(8).left() - m_view->PositionRect(2).left();
    EXPECT_NEAR(shownGap, QFontMetricsF(TextFont()).horizontalAdvance("secret"), 2.0);
    const QImage shown = Grab();
    const QRect secret = m_view->PositionRect(2);
    // The limit of 200 is looser than IsDark, so the word also counts when it is drawn in a
    // lighter grey.
    EXPECT_NE(FirstColumn(shown, secret.left(), secret.left() + shownGap, secret.top(), secret.bottom(),
                          [](QRgb p) { return qGray(p) < 200; }),
              -1);

    // The command switches the showing of hidden text to its opposite and answers non-zero when it
    // was carried out.
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_SHOW_HIDDEN, 0), 0);
    m_view->viewport()->repaint();
    EXPECT_EQ(m_view->PositionRect(8).left(), m_view->PositionRect(2).left()) << "no room for hidden text";
    const QImage hidden = Grab();
    const QRect c = m_view->PositionRect(8);
    const QRect end = m_view->PositionRect(10);
    // Only "cd" is drawn right of "ab".
    EXPECT_EQ(FirstColumn(hidden, end.left() + 2, end.left() + shownGap, c.top(), c.bottom(), IsDark), -1);
    EXPECT_NE(FirstColumn(hidden, c.left(), end.left(), c.top(), c.bottom(), IsDark), -1);

    // The colour is in the order of a Windows COLORREF, with red in the lowest byte, so 0x0000C0
    // is a red of 192; a QRgb of that value would be blue.
    ASSERT_TRUE(TerSetBackgroundColor(m_hTer, 0x0000C0, 0x0000C0, TRUE));   // dark red
    m_view->viewport()->repaint();
    const QImage red = Grab();
    // The lower right corner is far from the single short line, so only the background is sampled.
    EXPECT_TRUE(Near(red.pixel(red.width() - 5, red.height() - 5), QColor(0xC0, 0, 0), 4));
    ASSERT_TRUE(TerSetBackgroundColor(m_hTer, 0xFFFFFF, 0xFFFFFF, TRUE));
    m_view->viewport()->repaint();
    const QImage white = Grab();
    EXPECT_TRUE(Near(white.pixel(white.width() - 5, white.height() - 5), QColor(255, 255, 255), 0));
}

TEST_F(TerView, PageViewShowsSheetsOfTheSectionsPaperWithTheTextInsideTheirMargins)
{
    // A sheet of 300 x 200 pixels with margins of 40 (left, right) and 30
    // (top, bottom): about seven lines of 12 points a page.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\paperw4500\\paperh3000\\margl600\\margr600"
                      "\\margt450\\margb450\\fs24 ";
    for (int k = 0; k < 12; ++k)
        rtf += "Line " + std::to_string(k) + "\\par ";
    Load(m_hTer, rtf + "}");
    m_view->Reload();
    EXPECT_TRUE(m_view->PageRects().empty()) << "fitted to the window at first";
    EXPECT_EQ(m_view->PositionRect(0).left(), CTerView::kMargin);

    // Twelve lines of 12 points need less than the window's 360 pixels. Page view shows the same
    // text with a scroll range, which is checked below.
    EXPECT_EQ(m_view->verticalScrollBar()->maximum(), 0) << "the text fits the window";
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_FITTED_VIEW, 0), 0);
    // A paint is enough for the view to follow the editor's mode.
    m_view->viewport()->repaint();
    const std::vector<QRect> sheets = m_view->PageRects();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(TerGetPageCount(m_hTer), 2) << "the editor counts with the view's widths";
    // The gap is kept in twips, so it is divided by 15 to compare it with pixels.
    const int gap = CTerView::kPageGap / 15;
    EXPECT_EQ(sheets[0], QRect(CTerView::kMargin + gap, CTerView::kMargin + gap, 300, 200));
    // QRect::bottom() is the last row inside, one less than top plus height, hence the + 1 before
    // the gap is added.
    EXPECT_EQ(sheets[1].top(), sheets[0].bottom() + 1 + gap);
    // The bar's maximum plus the visible height is the height of the whole content: the second
    // sheet, a gap after it and the margin.
    EXPECT_EQ(m_view->verticalScrollBar()->maximum() + m_view->viewport()->height(),
              sheets[1].bottom() + 1 + gap + CTerView::kMargin)
        << "the scroll range reaches past the last sheet";

    // The first line inside the first sheet's margins; the second page's
    // first line inside the second sheet's.
    const QRect first = m_view->PositionRect(0);
    EXPECT_EQ(first.left(), sheets[0].left() + 40);
    EXPECT_EQ(first.top(), sheets[0].top() + 30);
    long second = 0;
    // Pages count from 0, so 1 asks for the second page's first position.
    ASSERT_TRUE(TerGetPageStart(m_hTer, 1, &second));
    EXPECT_GT(second, 0);
    const QRect next = m_view->PositionRect(static_cast<std::size_t>(second));
    EXPECT_EQ(next.left(), sheets[1].left() + 40);
    EXPECT_EQ(next.top(), sheets[1].top() + 30);
    // The position before the second page's start is the last one on the first page, so its
    // rectangle is that of the lowest line there.
    const QRect last = m_view->PositionRect(static_cast<std::size_t>(second - 1));
    EXPECT_LE(last.bottom(), sheets[0].bottom() - 30) << "the first page's last line inside its bottom margin";
    // A click on the second sheet's first line puts the caret there.
    EXPECT_EQ(m_view->PositionAt(next.topLeft() + QPoint(1, 2)), static_cast<std::size_t>(second));
    EXPECT_EQ(m_view->PositionAt(QPoint(sheets[1].left() + 2, sheets[1].top() + 2)), static_cast<std::size_t>(second))
        << "a point in the top margin takes the sheet's first line";

    const QImage grab = Grab();
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(grab.save(QString::fromUtf8(QBX_SCREENSHOT_DIR "/ter_page_view.png")));
    const int midY = sheets[0].top() + 100;
    EXPECT_TRUE(Near(grab.pixel(sheets[0].left() - 5, midY), QColor(128, 128, 128), 4)) << "the gap around";
    // The edge is painted one pixel outside the rectangle that PageRects gives, so the rectangle
    // itself is all paper.
    EXPECT_TRUE(IsDark(grab.pixel(sheets[0].left() - 1, midY))) << "the sheet's edge";
    EXPECT_TRUE(Near(grab.pixel(sheets[0].left() + 10, midY), QColor(255, 255, 255), 0)) << "inside the margin";
    EXPECT_TRUE(Near(grab.pixel(sheets[0].left() + 150, sheets[0].bottom() + gap / 2), QColor(128, 128, 128), 4))
        << "between the sheets";
    EXPECT_NE(FirstColumn(grab, first.left(), first.left() + 60, first.top(), first.bottom(), IsDark), -1)
        << "the first line's ink";
    EXPECT_NE(FirstColumn(grab, next.left(), next.left() + 60, next.top(), next.bottom(), IsDark), -1);

    // Typing goes on in page view, and page view off shows the text fitted again.
    TerGetEditor(m_hTer)->SetCaret(0);
    m_view->setFocus();
    QTest::keyClicks(m_view.get(), "Top ");
    EXPECT_EQ(Text(m_hTer).substr(0, 10), "Top Line 0");
    // The rectangles taken before typing still serve, as the caret is in the first line and the
    // first sheet has not moved.
    EXPECT_EQ(m_view->PositionRect(0).top(), sheets[0].top() + 30);
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_FITTED_VIEW, 0), 0);
    m_view->Reload();
    EXPECT_TRUE(m_view->PageRects().empty());
    EXPECT_EQ(m_view->PositionRect(0).left(), CTerView::kMargin);
}

// The border marks: in page view the corners of each page's text area,
// marked outside it, and nothing once they are off.
TEST_F(TerView, BorderMarksShowTheCornersOfTheTextAreaInPageView)
{
    Load(m_hTer, "{\\rtf1\\ansi\\paperw4500\\paperh3000\\margl600\\margr600\\margt450\\margb450 text}");
    m_view->Reload();
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_FITTED_VIEW, 0), 0);
    m_view->viewport()->repaint();
    const std::vector<QRect> sheets = m_view->PageRects();
    ASSERT_EQ(sheets.size(), 1u);
    const QRect& sheet = sheets[0];
    // The text area runs from (40, 30) to (260, 170) inside the sheet.
    const QPoint corners[] = {sheet.topLeft() + QPoint(40, 30), sheet.topLeft() + QPoint(260, 30),
                              sheet.topLeft() + QPoint(40, 170), sheet.topLeft() + QPoint(260, 170)};
    // 600 and 450 twips are margins of 40 and 30 pixels on a sheet of 300 by 200, which leaves a
    // text area of 220 by 140.
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_BORDER_MARGINS), 0) << "off at first";
    QImage grab = Grab();
    for (const QPoint& c : corners)
        EXPECT_TRUE(Near(grab.pixel(c.x() + (c.x() > sheet.left() + 150 ? 6 : -6), c.y()), QColor(255, 255, 255), 0));

    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_BORDER_MARGINS, 0), 0);
    EXPECT_TRUE(TerIsBorderMarginsOn(m_hTer));
    m_view->viewport()->repaint();
    grab = Grab();
    for (const QPoint& c : corners) {
        // Both offsets point away from the text area: 150 and 100 halve the sheet, so right
        // corners go right, left ones left, lower ones down and upper ones up. Subtracting both
        // lands diagonally inside the area.
        const int out = c.x() > sheet.left() + 150 ? 6 : -6;
        const int up = c.y() > sheet.top() + 100 ? 6 : -6;
        EXPECT_TRUE(Near(grab.pixel(c.x() + out, c.y()), QColor(128, 128, 128), 8)) << c.x() << "," << c.y();
        EXPECT_TRUE(Near(grab.pixel(c.x(), c.y() + up), QColor(128, 128, 128), 8)) << c.x() << "," << c.y();
        EXPECT_TRUE(Near(grab.pixel(c.x() - out, c.y() - up), QColor(255, 255, 255), 0)) << "inside the text area";
    }
}

TEST_F(TerView, TheRulerShowsTheParagraphsIndentsAndTabsAndDraggingAMarkerSetsTheIndent)
{
    Load(m_hTer, std::string(kHeader) + "\\li720\\fi360\\ri1440\\tx2880 first\\par\\pard plain}");
    m_view->Reload();
    CTerRuler* ruler = m_view->GetRuler();
    ASSERT_NE(ruler, nullptr);
    // Taken before the ruler appears, to show that it pushes the text down by its height and gives
    // the room back at the end.
    const int textTop = m_view->viewport()->geometry().top();
    EXPECT_TRUE(ruler->isHidden()) << "hidden at first";
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_RULER, 0), 0);
    m_view->viewport()->repaint();
    ASSERT_TRUE(ruler->isVisible());
    EXPECT_EQ(m_view->viewport()->geometry().top(), textTop + CTerRuler::kHeight) << "the text below the ruler";
    EXPECT_EQ(ruler->geometry().bottom() + 1, m_view->viewport()->geometry().top());

    const int left = m_view->TextLeft();
    // The left indent of 720 twips is 48 pixels. The first line's indent is relative to it, 720 +
    // 360 = 1080, so its marker is at 72.
    EXPECT_EQ(ruler->MarkerX(CTerRuler::EMarker::Left), left + 48);
    EXPECT_EQ(ruler->MarkerX(CTerRuler::EMarker::First), left + 72);
    // TextWidth is in twips, so the right indent is subtracted before dividing; the tab stop at
    // 2880 is 192 pixels from the text's left.
    EXPECT_EQ(ruler->MarkerX(CTerRuler::EMarker::Right), left + (m_view->TextWidth() - 1440) / 15);
    EXPECT_EQ(ruler->TabXs(), std::vector<int>{left + 192});
    const QImage grab = ruler->grab().toImage();
    EXPECT_TRUE(IsDark(grab.pixel(left + 48, CTerRuler::kHeight - 4))) << "the left marker is drawn";

    // The left marker half an inch on; the first line stays where it was.
    const int y = CTerRuler::kHeight - 4;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(left + 48, y));
    QTest::mouseMove(ruler, QPoint(left + 72, y));
    QTest::mouseMove(ruler, QPoint(left + 96, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(left + 96, y));
    const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
    // A paragraph holds an index to its format, and an edit may give it another one, so the later
    // checks look the index up anew.
    const ter::CParaFormat& moved = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    EXPECT_EQ(moved.nLeft, 1440);
    // The drag of 48 pixels adds 720 twips to the left indent. For the first line to stay at 1080,
    // its relative indent has to go from 360 to -360.
    EXPECT_EQ(moved.nLeft + moved.nFirst, 1080);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).nLeft, 0) << "only the caret's paragraph";
    EXPECT_EQ(ruler->MarkerX(CTerRuler::EMarker::Left), left + 96);
    EXPECT_EQ(m_view->PositionRect(0).left(), CTerView::kMargin + 72) << "the first line laid out where it stood";
    const std::size_t wrapped = 6;   // "plain" starts the second paragraph
    EXPECT_EQ(m_view->PositionRect(wrapped).left(), CTerView::kMargin);

    // The first-line marker hangs from the top; the right one at the bottom.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(left + 72, 3));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(left + 24, 3));
    // The marker ends at 24 pixels, 360 twips from the text's left, and is stored relative to the
    // left indent of 1440, which gives -1080.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nFirst, 360 - 1440);
    EXPECT_EQ(m_view->PositionRect(0).left(), CTerView::kMargin + 24) << "the first line laid out again";
    const int right = ruler->MarkerX(CTerRuler::EMarker::Right);
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(right, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(right + 48, y));
    // The right indent is measured from the right edge, so moving its marker 48 pixels to the
    // right takes 720 off the 1440.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nRight, 720);
    // A press away from every marker changes nothing; each drag was one step.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(left + 150, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(left + 200, y));
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 1440);
    // One undo reaches the drag of the right marker, so the press on the empty place has left no
    // step of its own.
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nRight, 1440);

    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_RULER, 0), 0);
    m_view->viewport()->repaint();
    EXPECT_TRUE(ruler->isHidden());
    EXPECT_EQ(m_view->viewport()->geometry().top(), textTop);
}

}  // namespace

namespace {

TEST_F(TerView, TheVerticalScrollBarFollowsTheEditorsSwitchAndTheTextStillScrolls)
{
    std::string rtf = kHeader;
    for (int k = 0; k < 80; ++k)
        rtf += "line " + std::to_string(k) + "\\par ";
    Load(m_hTer, rtf + "}");
    m_view->Reload();
    m_view->viewport()->repaint();
    EXPECT_TRUE(TerIsVerticalScrollBarShown(m_hTer)) << "shown at first";
    EXPECT_TRUE(m_view->verticalScrollBar()->isVisible()) << "the text is longer than the window";
    const int widthWithBar = m_view->viewport()->width();

    ASSERT_TRUE(TerShowVerticalScrollBar(m_hTer, FALSE));
    m_view->viewport()->repaint();
    // Lets events that were posted for the new layout run before the bar and the width are looked
    // at.
    QApplication::processEvents();
    EXPECT_FALSE(m_view->verticalScrollBar()->isVisible());
    EXPECT_GT(m_view->viewport()->width(), widthWithBar) << "the text takes the bar's room";
    // The keys still scroll the text.
    m_view->setFocus();
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    // The bar's value is still the scroll position while the bar itself is not shown.
    EXPECT_GT(m_view->verticalScrollBar()->value(), 0);

    ASSERT_TRUE(TerShowVerticalScrollBar(m_hTer, TRUE));
    m_view->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(m_view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(TerShowVerticalScrollBar(nullptr, TRUE));
}

}  // namespace

namespace {

// The positions are in twips from the text's left and in the order in which the paragraph's format
// keeps them.
std::vector<int> TabsOf(HWND ter, std::size_t para)
{
    const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
    std::vector<int> tabs;
    for (const ter::CTabStop& tab : doc.GetParaFormat(doc.m_vParas[para].nParaFormat).vTabs)
        tabs.push_back(tab.nPos);
    return tabs;
}

// TerGetBuffer hands over a block that the caller has to free. The string is built from the
// reported size, so it does not depend on a null at the end.
std::string StoredRtf(HWND ter)
{
    long size = 0;
    HGLOBAL block = TerGetBuffer(ter, &size);
    std::string rtf(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(size));
    GlobalUnlock(block);
    GlobalFree(block);
    return rtf;
}

TEST_F(TerView, ARulerClickSetsATabStopADragMovesItAndDraggingItOffRemovesIt)
{
    Load(m_hTer, std::string(kHeader) + "\\tx2880 first\\par\\pard second}");
    m_view->Reload();
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_RULER, 0), 0);
    m_view->viewport()->repaint();
    CTerRuler* ruler = m_view->GetRuler();
    ASSERT_TRUE(ruler->isVisible());
    ter::CEditor& editor = *TerGetEditor(m_hTer);
    // The caret in the first paragraph: the ruler shows its tab stops.
    editor.Select(editor.GetDocument().GetLength(), 0);
    const int left = m_view->TextLeft();
    const int y = CTerRuler::kHeight - 4;
    // Always presses on the ruler at height y and moves by way of the halfway point. A toY beyond
    // the ruler's height lets go outside it, which removes the stop.
    auto drag = [&](int from, int to, int toY) {
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(ruler, QPoint((from + to) / 2, (y + toY) / 2));
        QTest::mouseMove(ruler, QPoint(to, toY));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(to, toY));
    };

    // A click at an inch: a left tab stop there in both paragraphs.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(left + 96, y));
    // 96 pixels are 1440 twips. The first paragraph keeps its own stop at 2880, and the new one is
    // put before it.
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{1440, 2880}));
    EXPECT_EQ(TabsOf(m_hTer, 1), (std::vector<int>{1440}));
    EXPECT_EQ(ruler->TabXs(), (std::vector<int>{left + 96, left + 192}));

    // Moved to an inch and a half, also when it went off and came back.
    drag(left + 96, left + 144, y);
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{2160, 2880}));
    drag(left + 144, left + 120, 4 * CTerRuler::kHeight);
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{2880})) << "dragged off the ruler";
    EXPECT_EQ(TabsOf(m_hTer, 1), (std::vector<int>{}));
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(left + 192, y));
    // Leaving the ruler is not final, as only the place of the release counts: back on it at 216
    // pixels the stop moves to 216 * 15 = 3240.
    QTest::mouseMove(ruler, QPoint(left + 200, 4 * CTerRuler::kHeight));
    QTest::mouseMove(ruler, QPoint(left + 216, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(left + 216, y));
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{3240}));
    EXPECT_EQ(TabsOf(m_hTer, 1), (std::vector<int>{})) << "a paragraph without it has nothing to move";

    // What is stored has them, read as RTF's own tab words.
    const std::string rtf = StoredRtf(m_hTer);
    EXPECT_NE(rtf.find("\\tx3240"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\tx2880"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\tx1440"), std::string::npos) << rtf;

    // A press on a tab stop that does not move leaves it; each change was a step.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(left + 216, y));
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{3240}));
    // The click without a move has added no step, so the first undo takes back the move to 3240
    // and the second brings back the stop dragged off at 2160.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{2880}));
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{2160, 2880}));

    // A read-only text keeps its tab stops.
    editor.SetReadOnly(true);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(left + 48, y));
    EXPECT_EQ(TabsOf(m_hTer, 0), (std::vector<int>{2160, 2880}));
}

}  // namespace

TEST_F(TerView, PageViewDrawsTheHeaderInTheTopMarginAndTheFooterInTheBottomWhileTheyAreOn)
{
    // Paper of 300 by 300 pixels, margins of 80: the header stands 48 pixels
    // below the paper's top, the footer ends 48 above its bottom.
    Load(m_hTer, "{\\rtf1\\ansi\\paperw4500\\paperh4500\\margl600\\margr600\\margt1200\\margb1200\\sectd"
                 "{\\header\\pard\\plain HEADER HEADER\\par}{\\footer\\pard\\plain FOOTER FOOTER\\par}\\pard body\\par}");
    m_view->Reload();
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_FITTED_VIEW, 0), 0);
    m_view->viewport()->repaint();
    const std::vector<QRect> sheets = m_view->PageRects();
    ASSERT_EQ(sheets.size(), 1u);
    // Two pixels off each side keep the sheet's drawn edge out of the count of dark pixels.
    const QRect sheet = sheets[0].adjusted(2, 2, -2, -2);
    // From 2 pixels down, 76 rows end at 78, short of the 80 where the body starts, so the body's
    // ink cannot be counted as the header's.
    const QRect top(sheet.left(), sheet.top(), sheet.width(), 76);
    const QRect bottom(sheet.left(), sheet.bottom() - 76, sheet.width(), 76);
    // Grabs anew on each call, so the same rectangle can be counted before and after a switch.
    auto ink = [this](const QRect& band) {
        const QImage image = Grab();
        int dark = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                dark += IsDark(image.pixel(x, y)) ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(ink(top), 0) << "off at first";
    EXPECT_EQ(ink(bottom), 0);

    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    m_view->viewport()->repaint();
    EXPECT_GT(ink(top), 40);
    EXPECT_GT(ink(bottom), 40);
    // These rows end at 42, above the 48 pixels at which the header begins.
    EXPECT_EQ(ink(QRect(sheet.left(), sheet.top(), sheet.width(), 40)), 0) << "the header starts half an inch down";

    // Typing into the header by keys shows at once; the body stays.
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    // The paper and margins are the same as before, so the rectangles measured above still fit.
    // This text has no header, so the one typed below has to be created.
    Load(m_hTer, "{\\rtf1\\ansi\\paperw4500\\paperh4500\\margl600\\margr600\\margt1200\\margb1200 body}");
    m_view->Reload();
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    m_view->setFocus();
    QTest::keyClicks(m_view.get(), "WWWW");
    m_view->viewport()->repaint();
    EXPECT_GT(ink(top), 40);
    EXPECT_EQ(Text(m_hTer), "body");
    // The stored RTF shows that the typed words became a header of the document and were not just
    // painted in the margin.
    EXPECT_NE(StoredRtf(m_hTer).find("{\\header\\pard\\plain WWWW\\par}"), std::string::npos) << StoredRtf(m_hTer);
}
