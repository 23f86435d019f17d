// The item windows' print views on the PDF printer, read back with
// poppler's tools and the pages' pixels with PIL: the caption block's rule
// where and as thick as it must be, across the print width; texts that
// wrap over a page end whole and in order; colours as the settings say;
// the divider's rule on both sides of its caption; nothing for an empty
// caption; topics as they stand in the view context; a note cut to the
// selection; pictures at the resolution of the scale rule. Printing leaves
// the document as it was: no event, nothing changed.
#include "itempanes/ItemPrintViews.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/TerPreviewPageInfo.h"
#include "itempanes/PrintViewsByKind.h"
#include "itempanes/TopicPrintView.h"
#include "itempanes/tests/PrintViewsFixture.h"

#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEngn.h"
#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "platform/ui/oleobject.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/texts/MsgData.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/terqt/terview.h"
#include "platform/ui/prompt.h"
#include "wintools/DIB.h"

#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 600 dots an inch on the PDF printer; pages are read at 300.
constexpr int kDpi = 600;
constexpr int kReadDpi = 300;

using testsupport::Words;
using testsupport::CPdfWord;

std::string ManyWords(const std::string& stem, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? " " : "") + stem + std::to_string(i);
    return text;
}

// Dark runs of a page's top strip, and its red and blue pixels, as PIL
// reads the picture pdftoppm makes.
struct CRun {
    int y, x0, x1;
};
struct CStrip {
    std::vector<CRun> runs;
    int red = 0, blue = 0;
};

const char* const kStripScript = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
data = im.tobytes()
minlen = int(sys.argv[2])
red = blue = 0
for y in range(h):
    row = data[y * w * 3:(y + 1) * w * 3]
    start = -1
    for x in range(w + 1):
        if x < w:
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r > 180 and g < 90 and b < 90: red += 1
            if b > 180 and r < 90 and g < 90: blue += 1
        dark = x < w and r + g + b < 600
        if dark and start < 0: start = x
        if not dark and start >= 0:
            if x - start >= minlen: print('run', y, start, x - 1)
            start = -1
print('red', red)
print('blue', blue)
)";

// The page's top inches at kReadDpi.
CStrip ReadStrip(const std::string& pdf, int page, double inches, int minRun)
{
    const std::string stem = pdf + ".strip" + std::to_string(page);
    const int width = static_cast<int>(8.5 * kReadDpi), height = static_cast<int>(inches * kReadDpi);
    std::string out;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/pdftoppm", "-r", std::to_string(kReadDpi), "-f", std::to_string(page),
                                       "-l", std::to_string(page), "-x", "0", "-y", "0", "-W", std::to_string(width),
                                       "-H", std::to_string(height), "-singlefile", "-png", pdf, stem},
                                      &out),
              0)
        << out;
    std::string text;
    EXPECT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kStripScript, stem + ".png", std::to_string(minRun)}, &text),
              0)
        << text;
    CStrip strip;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word == "run") {
            CRun run {};
            in >> run.y >> run.x0 >> run.x1;
            strip.runs.push_back(run);
        } else if (word == "red") {
            in >> strip.red;
        } else if (word == "blue") {
            in >> strip.blue;
        }
    }
    return strip;
}

// Device units to the read picture's pixels.
int Px(int device) { return device * kReadDpi / kDpi; }

using PrintViews = printviewstest::PrintViewsTest;

// The caption block: the rule lies 1/32 inch below the caption's lines,
// 1/16 inch thick, across the print width, and what follows starts 1/8
// inch below its top. Measuring gives what drawing moves down, and draws
// nothing.
TEST_F(PrintViews, TheCaptionsRuleIsWhereAndAsThickAsItMustBeAcrossThePrintWidth)
{
    CElement* pNote = AddNote(m_pTopic, "Roses", "Prune in March");
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    const std::string path = m_Folder + "/caption.pdf";
    engine.SetOutputFile(path);
    engine.SetPrintViewProvider(&m_Provider);
    ASSERT_TRUE(engine.StartPrinting("caption", false, nullptr));
    CNodePrintView* pView = m_Provider.GetNodePrintView(pNote->GetID());
    ASSERT_NE(pView, nullptr);
    const int top = engine.GetY();
    int height = 0;
    ASSERT_EQ(pView->PrintCaption(engine, &height), 1);
    EXPECT_EQ(engine.GetY(), top) << "measuring moves nothing";
    ASSERT_EQ(pView->PrintCaption(engine, nullptr), 1);
    const int bottom = engine.GetY();
    EXPECT_EQ(bottom - top, height);
    const int xMin = engine.GetXMin(), xMax = engine.GetXMax();
    engine.EndPrinting();
    m_Provider.Clear();

    const CStrip strip = ReadStrip(path, 1, 2.0, Px(xMax - xMin) / 2);
    ASSERT_FALSE(strip.runs.empty()) << "no rule";
    const int ruleTop = strip.runs.front().y, ruleBottom = strip.runs.back().y;
    EXPECT_NEAR(ruleTop, Px(bottom - kDpi / 8), 1);
    EXPECT_NEAR(ruleBottom - ruleTop + 1, Px(kDpi / 16), 1);
    for (const CRun& run : strip.runs) {
        EXPECT_NEAR(run.x0, Px(xMin), 1);
        EXPECT_NEAR(run.x1, Px(xMax), 1);
    }
}

// Texts longer than a page wrap, go on over the page end and come out
// whole, in order, once: the caption block, a topic's caption, an
// attachment's name and a divider's caption.
TEST_F(PrintViews, LongTextsWrapOverThePageEndWholeAndInOrder)
{
    const std::string text = ManyWords("w", 2500);
    struct {
        NODETYPE type;
    } rows[] = {{NT_NOTE}, {NT_TOPIC}, {NT_ATTACHMENT}, {NT_DIVIDER}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CElement* pItem = Add(m_pTopic, row.type, text);
        if (auto* pAttachment = dynamic_cast<CAttachmentNode*>(pItem))
            pAttachment->SetDisplayName(text);
        const std::string path = PrintJob({pItem}, "long" + std::to_string(row.type));
        EXPECT_GE(testsupport::ReadPdfInfo(path).pages, 2);
        EXPECT_EQ(Words(testsupport::ReadPdfText(path)), Words(text));
    }
}

// A caption of which no character fits the width still ends: a character
// a line.
TEST_F(PrintViews, ACaptionOfWhichNothingFitsEndsACharacterALine)
{
    m_pEnvironment->m_fLeftMargin = 3.5f;
    m_pEnvironment->m_fRightMargin = 3.5f;
    LOGFONTA huge = pagesettertest::TextFont();
    huge.lfHeight = -300;
    m_DefaultOptions.SetFont("Font", "SummaryFont0", huge);
    CElement* pItem = Add(m_pTopic, NT_TOPIC, "WWW");
    const std::string path = PrintJob({pItem}, "narrow");
    EXPECT_EQ(Words(testsupport::ReadPdfText(path)), (std::vector<std::string> {"W", "W", "W"}));
}

// Caption colours: the standard colour unless colours print as black;
// the divider prints its colour even then.
TEST_F(PrintViews, ColoursAreTheStandardOnesUnlessAsBlackButDividersKeepTheirs)
{
    const struct {
        const char* name;
        NODETYPE type;
        int colour;
        int asBlack;
        bool bRed, bBlue;
    } rows[] = {
        {"CaptionRed", NT_NOTE, 9, 0, true, false},
        {"CaptionRedAsBlack", NT_NOTE, 9, 1, false, false},
        {"CaptionWithoutColour", NT_NOTE, 16, 0, false, false},
        {"DividerBlue", NT_DIVIDER, 12, 0, false, true},
        {"DividerBlueAsBlack", NT_DIVIDER, 12, 1, false, true},
        {"TopicRed", NT_TOPIC, 9, 1, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pEnvironment->m_bColorsAsBlack = row.asBlack;
        CElement* pItem = Add(m_pTopic, row.type, "Coloured caption");
        CCaptionInfo info = pItem->GetCaptionInfo();
        info.SetCaptionColor(static_cast<OURCOLOR>(row.colour));
        pItem->SetCaptionInfo(info);
        const CStrip strip = ReadStrip(PrintJob({pItem}, row.name), 1, 1.5, 1000);
        EXPECT_EQ(strip.red > 20, row.bRed) << strip.red;
        EXPECT_EQ(strip.blue > 20, row.bBlue) << strip.blue;
    }
}

// The divider: a rule from XMin to 100 units in and from behind each line
// of its caption to XMax, at the middle of the line.
TEST_F(PrintViews, ADividersRuleRunsOnBothSidesOfEachCaptionLine)
{
    m_pEnvironment->m_fLeftMargin = 1.0f;
    m_pEnvironment->m_fRightMargin = 1.0f;
    CElement* pDivider = Add(m_pTopic, NT_DIVIDER, ManyWords("part", 40));
    const std::string path = PrintJob({pDivider}, "divider");
    const int xMin = kDpi, xMax = static_cast<int>(7.5 * kDpi);
    const CStrip strip = ReadStrip(path, 1, 2.0, 8);
    // A rule one printer pixel thick may touch two rows of the picture: rows
    // close together are one line.
    std::vector<int> leftRows, rightRows;
    auto note = [](std::vector<int>& rows, int y) {
        if (rows.empty() || y - rows.back() > 2)
            rows.push_back(y);
    };
    for (const CRun& run : strip.runs) {
        if (std::abs(run.x0 - Px(xMin)) <= 1 && std::abs(run.x1 - Px(xMin + 100)) <= 1)
            note(leftRows, run.y);
        if (std::abs(run.x1 - Px(xMax)) <= 1 && run.x0 > Px(xMin + 100))
            note(rightRows, run.y);
    }
    // Several lines of caption, each with its left segment; a right one
    // where the line leaves room (the last, short line does), at the same
    // height.
    ASSERT_GE(leftRows.size(), 2u);
    ASSERT_FALSE(rightRows.empty());
    for (int y : rightRows)
        EXPECT_TRUE(std::any_of(leftRows.begin(), leftRows.end(), [y](int left) { return std::abs(left - y) <= 1; }))
            << y;
    EXPECT_LE(std::abs(rightRows.back() - leftRows.back()), 1);
    EXPECT_EQ(Words(testsupport::ReadPdfText(path)), Words(ManyWords("part", 40)));
}

// Nothing to print: an empty caption or name prints nothing and Y stays
// (a divider without caption draws its rule, still without moving).
TEST_F(PrintViews, AnEmptyCaptionOrNamePrintsNothingAndYStays)
{
    const struct {
        const char* name;
        NODETYPE type;
        bool bRule;
    } rows[] = {{"Note", NT_NOTE, false}, {"Topic", NT_TOPIC, false}, {"Attachment", NT_ATTACHMENT, false},
                {"Divider", NT_DIVIDER, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CElement* pItem = Add(m_pTopic, row.type, "");
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        const std::string path = m_Folder + "/empty" + row.name + ".pdf";
        engine.SetOutputFile(path);
        engine.SetPrintViewProvider(&m_Provider);
        ASSERT_TRUE(engine.StartPrinting("empty", false, nullptr));
        const int y = engine.GetY();
        CNodePrintView* pView = m_Provider.GetNodePrintView(pItem->GetID());
        ASSERT_NE(pView, nullptr);
        if (row.type == NT_NOTE)
            EXPECT_EQ(pView->PrintCaption(engine, nullptr), 1);
        else
            EXPECT_NE(pView->Print(engine), 0);
        EXPECT_EQ(engine.GetY(), y);
        engine.EndPrinting();
        m_Provider.Clear();
        EXPECT_EQ(Words(testsupport::ReadPdfText(path)), std::vector<std::string>());
        EXPECT_EQ(!ReadStrip(path, 1, 1.5, 1000).runs.empty(), row.bRule);
    }
}

// Topics as they stand: expanded, the children through their own views
// (web pages, links and file managers left out); collapsed, the summary of the subtree;
// nested ones each as they stand. The tree is as it was afterwards.
TEST_F(PrintViews, TopicsPrintTheirChildrenExpandedAndTheirSummaryCollapsed)
{
    CElement* pOuter = Add(m_pTopic, NT_TOPIC, "Outer");
    AddNote(pOuter, "First", "alpha beta");
    Add(pOuter, NT_WEB_PAGE, "Webpage");
    Add(pOuter, NT_FILE_LINK, "Filelink");
    Add(pOuter, NT_FOLDER_LINK, "Folderlink");
    Add(pOuter, NT_FILE_MANAGER, "Filemanager");
    CElement* pOpen = Add(pOuter, NT_TOPIC, "Open");
    AddNote(pOpen, "Second", "gamma");
    CElement* pShut = Add(pOuter, NT_TOPIC, "Shut");
    AddNote(pShut, "Third", "delta epsilon");
    CElement* pEmpty = Add(pOuter, NT_TOPIC, "Leaf");
    SetExpanded(pOuter, true);
    SetExpanded(pOpen, true);
    SetExpanded(pShut, false);
    const std::size_t nodes = m_Doc.GetNodeMapCount();
    const int children = pOuter->GetChildrenCount();

    const std::vector<std::string> printed = Words(testsupport::ReadPdfText(PrintJob({pOuter}, "topics")));
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nodes) << "the summary note is gone";
    EXPECT_EQ(pOuter->GetChildrenCount(), children);
    auto at = [&](const std::string& word) {
        return std::find(printed.begin(), printed.end(), word) - printed.begin();
    };
    const auto npos = static_cast<long>(printed.size());
    EXPECT_EQ(at("Webpage"), npos);
    EXPECT_EQ(at("Filelink"), npos);
    EXPECT_EQ(at("Folderlink"), npos);
    EXPECT_EQ(at("Filemanager"), npos);
    EXPECT_EQ(at("Outer"), npos) << "an expanded topic prints no caption";
    EXPECT_EQ(at("Open"), npos);
    // In order: the first note, the open topic's note, the shut topic's
    // summary (its text comes from the conversion), the leaf's caption.
    EXPECT_LT(at("alpha"), at("gamma"));
    EXPECT_LT(at("gamma"), at("delta"));
    EXPECT_LT(at("delta"), at("Leaf"));
    EXPECT_NE(at("Leaf"), npos);
    (void)pEmpty;
}

// A topic's caption that would start with less than an inch of the page
// left starts on the next page; with more left it stays where Y is.
TEST_F(PrintViews, ATopicsCaptionStartsAPageWhenLessThanAnInchIsLeft)
{
    // Items share pages, else each would start one of its own.
    m_pEnvironment->m_bAllowMultiple = 1;
    CElement* pLeaf = Add(m_pTopic, NT_TOPIC, "Lonely leaf");
    const struct {
        const char* name;
        double inchesLeft;
        int page;
    } rows[] = {{"HalfAnInch", 0.5, 2}, {"NineTenths", 0.9, 2}, {"OneAndAHalf", 1.5, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        const std::string path = m_Folder + "/room" + row.name + ".pdf";
        engine.SetOutputFile(path);
        engine.SetPrintViewProvider(&m_Provider);
        ASSERT_TRUE(engine.StartPrinting("room", false, nullptr));
        const int inch = engine.GetPrinterDC()->GetDeviceCaps(LOGPIXELSY);
        engine.SetY(engine.GetYMax() - static_cast<int>(row.inchesLeft * inch));
        CNodePrintView* pView = m_Provider.GetNodePrintView(pLeaf->GetID());
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->Print(engine), 1);
        engine.EndPrinting();
        m_Provider.Clear();
        EXPECT_EQ(testsupport::ReadPdfInfo(path).pages, row.page);
        const std::vector<CPdfWord> words = testsupport::ReadPdfWords(path);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].page, row.page);
        if (row.page == 1)
            EXPECT_GT(words[0].yMin, 11 * 72 - (row.inchesLeft + 0.7) * 72 - 2) << "printed where Y stood";
        else
            EXPECT_LT(words[0].yMin, 0.6 * 72 + 36) << "at the next page's top";
    }
}

// Tabs in a caption go to the default stops, eight average characters
// apart from the left limit: a word behind a tab starts at the same stop
// whatever shorter text stands before it, and one stop further behind a
// text longer than a stop.
TEST_F(PrintViews, TabsInATopicsCaptionGoToTheDefaultStops)
{
    const char* const captions[] = {"a\tZulu", "abc\tZulu", "abcdefghijkl\tZulu", "a Zulu"};
    std::vector<double> at;
    for (const char* caption : captions) {
        SCOPED_TRACE(caption);
        CElement* pLeaf = Add(m_pTopic, NT_TOPIC, caption);
        const std::vector<CPdfWord> words =
            testsupport::ReadPdfWords(PrintJob({pLeaf}, "tabs" + std::to_string(at.size())));
        auto found = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.text == "Zulu"; });
        ASSERT_NE(found, words.end());
        at.push_back(found->xMin);
    }
    EXPECT_NEAR(at[0], at[1], 0.5) << "one stop for both";
    EXPECT_GT(at[2], at[1] + 10) << "the next stop";
    EXPECT_GT(at[0], at[3] + 10) << "a tab is wider than a space here";
    // The stops are evenly spaced from the left limit (half an inch).
    EXPECT_NEAR(at[2] - 36, 2 * (at[0] - 36), 1.0);
}

// Printing the summary of a collapsed topic changes nothing of the
// document: no event, no new item, no change mark.
TEST_F(PrintViews, ASummaryLeavesTheDocumentAsItWas)
{
    CElement* pShut = Add(m_pTopic, NT_TOPIC, "Shut");
    CElement* pInside = AddNote(pShut, "Inside", "kept text");
    for (CElement* pItem : {m_pTopic, pShut, pInside})
        pItem->SetDirty(false, false, false);
    const std::string path = PrintJob({pShut}, "summary");
    EXPECT_NE(Words(testsupport::ReadPdfText(path)), std::vector<std::string>());
    for (CElement* pItem : {m_pTopic, pShut, pInside})
        EXPECT_FALSE(pItem->IsDirty()) << pItem->GetCaption();
    EXPECT_EQ(pShut->GetChildrenCount(), 1);
}

// A collapsed topic's summary with "SummaryCaptionsOnly" holds its items'
// captions and none of their texts.
TEST_F(PrintViews, ASummaryOfCaptionsOnlyPrintsNoText)
{
    CElement* pShut = Add(m_pTopic, NT_TOPIC, "Shelf");
    AddNote(pShut, "Heading", "hidden body");
    SetExpanded(pShut, false);
    for (bool bCaptionsOnly : {false, true}) {
        SCOPED_TRACE(bCaptionsOnly);
        m_DefaultOptions.SetFlag("Summary", "SummaryCaptionsOnly", bCaptionsOnly);
        const std::vector<std::string> words =
            Words(testsupport::ReadPdfText(PrintJob({pShut}, bCaptionsOnly ? "captions" : "texts")));
        auto has = [&](const char* word) { return std::find(words.begin(), words.end(), word) != words.end(); };
        EXPECT_TRUE(has("Heading"));
        EXPECT_EQ(has("hidden"), !bCaptionsOnly);
        EXPECT_EQ(has("body"), !bCaptionsOnly);
    }
}

// A note printed with the selection as the range prints only the selected
// characters.
TEST_F(PrintViews, ANotePrintsOnlyTheSelectionWhenTheRangeIsTheSelection)
{
    CElement* pNote = AddNote(m_pTopic, "Cut", "one two three four five");
    m_pEnvironment->m_bPrintCaptions = 0;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    CNotePrintView view(*pNote, m_Provider);
    SelectCharacters(engine, 4, 13);
    const std::string path = m_Folder + "/selection.pdf";
    engine.SetOutputFile(path);
    ASSERT_TRUE(engine.StartPrinting("selection", false, nullptr));
    EXPECT_EQ(view.Print(engine), 1);
    engine.EndPrinting();
    EXPECT_EQ(Words(testsupport::ReadPdfText(path)), (std::vector<std::string> {"two", "three"}));
}

// In preview too a note prints only the selected characters: with the
// selection its text ends on the first page, where the whole text goes on.
TEST_F(PrintViews, APreviewOfTheSelectionEndsWithTheSelectedCharacters)
{
    CElement* pNote = AddNote(m_pTopic, "Long", ManyWords("word", 1500));
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, 300, 400);
    HGDIOBJ old = SelectObject(screen.m_hDC, bitmap);
    const struct {
        const char* name;
        bool bSelection;
    } rows[] = {{"Selection", true}, {"Whole", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        if (row.bSelection)
            SelectCharacters(engine, 5, 30);
        engine.SetPrintViewProvider(&m_Provider);
        engine.SetOutputFile(m_Folder + "/preview.pdf");
        engine.SetPreviewPage(1);
        ASSERT_TRUE(engine.StartPrinting("preview", false, &screen));
        CNodePrintView* pView = m_Provider.GetNodePrintView(pNote->GetID());
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->Print(engine), 1);
        CNodePreviewPageInfoHash* hash = engine.GetPreviewHash(false);
        CPreviewPageInfoMap* pages = hash ? hash->GetPreviewPageInfoMap(pNote->GetID(), false) : nullptr;
        ASSERT_NE(pages, nullptr);
        const auto* first = dynamic_cast<const CTerPreviewPageInfo*>(pages->GetPreviewPageInfo(1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_nNextPosition == 0, row.bSelection) << "the text ends on the first page";
        engine.EndPrinting();
        m_Provider.Clear();
    }
    SelectObject(screen.m_hDC, old);
    DeleteObject(bitmap);
}

// The text is loaded once for a count then a print, twice for a print
// then a count.
TEST_F(PrintViews, ACountThenAPrintLoadsTheTextOnce)
{
    CElement* pNote = AddNote(m_pTopic, "Twice", "some text");
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetOutputFile(m_Folder + "/count.pdf");
    ASSERT_TRUE(engine.StartPrinting("count", false, nullptr));
    CNotePrintView countFirst(*pNote, m_Provider);
    EXPECT_EQ(countFirst.GetNumOfPages(engine), 1);
    EXPECT_EQ(countFirst.Print(engine), 1);
    EXPECT_EQ(countFirst.GetLoadCount(), 1);
    CNotePrintView printFirst(*pNote, m_Provider);
    EXPECT_EQ(printFirst.Print(engine), 1);
    EXPECT_EQ(printFirst.GetNumOfPages(engine), 1);
    EXPECT_EQ(printFirst.GetLoadCount(), 2);
    engine.EndPrinting();
}

// Through the editor's own printing, a note prints its text alone: no
// caption, and no spacing of an item's start.
TEST_F(PrintViews, ThroughTheEditorsPrintingANotePrintsNoCaption)
{
    CElement* pNote = AddNote(m_pTopic, "Heading", "body words");
    m_pEnvironment->SetTerPrint(true);
    const std::string path = PrintJob({pNote}, "terprint");
    EXPECT_EQ(Words(testsupport::ReadPdfText(path)), (std::vector<std::string> {"body", "words"}));
}

// A picture prints at its size on the screen (96 pixels an inch), or
// fitted into the print width; the PDF holds it at the printer's 600 dots
// an inch, so its size there is its size on paper. One that cannot be
// decoded prints its caption and the job goes on.
TEST_F(PrintViews, APicturePrintsAtTheScaleRulesSize)
{
    CDIBitmap dib;
    ASSERT_TRUE(dib.Create(192, 96, 24));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x)
            dib.SetPixelColor(RGB(x, y, 128), CPoint(x, y));
    const struct {
        const char* name;
        int fit;
        int width, height;
    } rows[] = {{"AsOnTheScreen", 0, 1200, 600}, {"Fitted", 1, 4500, 2250}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pEnvironment->m_bFitImageToPage = row.fit;
        auto* pImage = static_cast<CImageNode*>(Add(m_pTopic, NT_IMAGE, "Picture"));
        ASSERT_TRUE(pImage->GetImageData().CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false));
        const std::string path = PrintJob({pImage}, row.name);
        // The caption's rule (1/16 inch high) is a picture too.
        std::vector<std::string> picture;
        for (const std::vector<std::string>& f : printviewstest::PdfImageRows(path)) {
            if (f[4] != std::to_string(kDpi / 16))
                picture = f;
        }
        ASSERT_FALSE(picture.empty());
        EXPECT_NEAR(std::stoi(picture[3]), row.width, 2);
        EXPECT_NEAR(std::stoi(picture[4]), row.height, 2);
        EXPECT_EQ(picture[12], std::to_string(kDpi));
    }
    // The caption stands in for the picture also where captions are off:
    // the page shows what is missing.
    CElement* pBroken = Add(m_pTopic, NT_IMAGE, "Broken");
    CElement* pAfter = AddNote(m_pTopic, "After", "still printed");
    for (int captions : {1, 0}) {
        SCOPED_TRACE(captions);
        m_pEnvironment->m_bPrintCaptions = captions;
        const std::string path = PrintJob({pBroken, pAfter}, "broken" + std::to_string(captions));
        EXPECT_EQ(Words(testsupport::ReadPdfText(path)),
                  captions ? (std::vector<std::string> {"Broken", "After", "still", "printed"})
                           : (std::vector<std::string> {"Broken", "still", "printed"}));
    }
}

// A report prints as its note conversion, also when the engine runs it as
// the job's report; one whose text cannot be read prints its caption and
// the job goes on.
TEST_F(PrintViews, AReportPrintsItsNoteAndOneThatCannotBeReadItsCaption)
{
    auto* pReport = static_cast<CReportNode*>(Add(m_pTopic, NT_REPORT, "Harvest"));
    pReport->GetData().SetTextData("Kürbisse und Bohnen", false, true);
    CElement* pAfter = AddNote(m_pTopic, "After", "Winterruhe");
    std::vector<std::string> words = Words(testsupport::ReadPdfText(PrintJob({pReport, pAfter}, "report")));
    for (const char* word : {"Harvest", "Kürbisse", "Bohnen", "Winterruhe"})
        EXPECT_EQ(std::count(words.begin(), words.end(), word), 1) << word;

    {
        // Destination 1: the printer.
        pReport->SetDestination(static_cast<EReportDestination>(1));
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        engine.SetPrintViewProvider(&m_Provider);
        engine.SetReportToPrint(pReport->GetID());
        const std::string path = m_Folder + "/run.pdf";
        engine.SetOutputFile(path);
        ASSERT_TRUE(PrintNodes(engine, "run"));
        m_Provider.Clear();
        words = Words(testsupport::ReadPdfText(path));
        EXPECT_EQ(std::count(words.begin(), words.end(), "Bohnen"), 1);
    }

    // With "SummaryCaptionsOnly" the report's note holds its caption alone.
    m_DefaultOptions.SetFlag("Summary", "SummaryCaptionsOnly", true);
    words = Words(testsupport::ReadPdfText(PrintJob({pReport}, "captions")));
    EXPECT_NE(std::count(words.begin(), words.end(), "Harvest"), 0);
    EXPECT_EQ(std::count(words.begin(), words.end(), "Kürbisse"), 0);
    m_DefaultOptions.SetFlag("Summary", "SummaryCaptionsOnly", false);

    // A long body is kept zipped; spoilt, it cannot be read.
    std::string body;
    while (body.size() < 70000)
        body += "Saatgut fuer den Fruehling. ";
    CMsgData& data = pReport->GetData();
    data.SetType(CMsgData::MDT_RTF, false);
    data.SetBuffer(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()));
    CRowBytes damaged = data.GetStoredBuffer();
    for (DWORD i = 20; i < damaged.GetBufferSize(); ++i)
        damaged.GetBuffer()[i] = 0xFF;
    data.SetBuffer(damaged);
    words = Words(testsupport::ReadPdfText(PrintJob({pReport, pAfter}, "spoilt")));
    EXPECT_EQ(std::count(words.begin(), words.end(), "Harvest"), 1) << "its caption";
    EXPECT_EQ(std::count(words.begin(), words.end(), "Saatgut"), 0);
    EXPECT_EQ(std::count(words.begin(), words.end(), "Winterruhe"), 1) << "the job went on";
}

// An object that keeps a bitmap of its own prints it at its size on the
// screen (two inches by one) scaled to the 600 dots an inch of the PDF.
TEST_F(PrintViews, AnOleObjectsOwnBitmapPrintsAtItsSize)
{
    m_pEnvironment->m_bPrintCaptions = 0;
    auto* pOle = static_cast<COleNode*>(Add(m_pTopic, NT_OLE, "Sheet"));
    COleObjectData& object = pOle->GetOleObjectData();
    object.AllocateItemStorage();
    oleobject::Presentation picture;
    picture.format = CF_DIB;
    picture.width = 5080;
    picture.height = 2540;
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = 2;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    picture.data.assign(48, 0x40);
    std::memcpy(picture.data.data(), &header, sizeof header);
    const std::vector<BYTE> bytes = oleobject::MakePresentation(picture);
    CComPtr<IStream> pStream;
    ASSERT_EQ(object.GetStorage()->CreateStream(u"\u0002OlePres000", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                0, 0, &pStream),
              S_OK);
    ULONG written = 0;
    ASSERT_EQ(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    pStream = nullptr;
    ASSERT_EQ(object.GetStorage()->Commit(0), S_OK);
    std::vector<std::string> pictures;
    for (const std::vector<std::string>& f : printviewstest::PdfImageRows(PrintJob({pOle}, "olebitmap")))
        pictures.push_back(f[3] + " x " + f[4] + " at " + f[12]);
    EXPECT_EQ(pictures, (std::vector<std::string> {"1200 x 600 at 600"}));
}

// An OLE object's picture prints at its size on the screen scaled to the
// printer, where the print position stands: the item before it still on
// the page, the one after it below it.
TEST_F(PrintViews, AnOleObjectsPictureIsDrawnAtThePrintPositionAndYGoesBelowIt)
{
    m_pEnvironment->m_bAllowMultiple = 1;
    m_pEnvironment->m_bPrintCaptions = 0;
    CElement* pBefore = AddNote(m_pTopic, "Before", "Vorher");
    auto* pOle = static_cast<COleNode*>(Add(m_pTopic, NT_OLE, "Sheet"));
    CElement* pAfter = AddNote(m_pTopic, "After", "Nachher");

    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    SetBkMode(recorder, TRANSPARENT);
    LOGFONTA face = pagesettertest::TextFont();
    HFONT font = CreateFontIndirectA(&face);
    SelectObject(recorder, font);
    TextOutA(recorder, 4, 4, "Kohlrabi", 8);
    HMETAFILE metafile = CloseMetaFile(recorder);
    DeleteObject(font);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pPicture = static_cast<METAFILEPICT*>(GlobalLock(block));
    // Two inches by one, in hundredths of a millimetre.
    pPicture->mm = MM_ANISOTROPIC;
    pPicture->xExt = 5080;
    pPicture->yExt = 2540;
    pPicture->hMF = metafile;
    GlobalUnlock(block);
    ASSERT_EQ(pOle->GetOleObjectData().SetMetaFilePict(block), 1);
    DeleteMetaFile(metafile);
    GlobalFree(block);

    const std::vector<testsupport::CPdfWord> words = testsupport::ReadPdfWords(PrintJob({pBefore, pOle, pAfter}, "ole"));
    auto find = [&](const std::string& text) {
        auto found = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
        return found == words.end() ? nullptr : &*found;
    };
    const auto* before = find("Vorher");
    const auto* picture = find("Kohlrabi");
    const auto* after = find("Nachher");
    ASSERT_TRUE(before && picture && after);
    EXPECT_EQ(before->page, picture->page) << "the items before it stay";
    EXPECT_GT(picture->yMin, before->yMax);
    EXPECT_EQ(after->page, picture->page);
    EXPECT_GT(after->yMin, picture->yMin + 72 - 8) << "one inch below the picture's top";
}

}  // namespace
