// A long note printed through CQBTer::Print onto the PDF printer: the
// document has the pages the editor counts, and its text is the note's,
// nothing lost or doubled at the breaks, whether it starts a page or below
// an earlier item. The page records of a preview take a later run to page n
// without drawing the pages before it.
#include "itempanes/QBTer.h"

#include "components/pagesetter/PrntEngn.h"
#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/tests/support/ModelFixture.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/TerPreviewPageInfo.h"
#include "itempanes/tests/editor_fixture.h"
#include "platform/ter/ter.h"
#include "platform/terqt/terview.h"
#include "platform/ui/prompt.h"

#include "fuzz/terprint_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using pagesettertest::CTestProvider;

// The words of a text, in order.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Paragraphs of several lengths, so that lines wrap and pages break inside
// paragraphs as well as between them.
std::string LongNote(int paragraphs)
{
    std::string text;
    for (int p = 1; p <= paragraphs; ++p) {
        text += "Paragraph" + std::to_string(p);
        for (int w = 0; w < (p * 7) % 40; ++w)
            text += " word" + std::to_string(p) + "x" + std::to_string(w);
        text += "\n";
    }
    return text;
}

// The note's provider: the note prints through the test's editor, other
// items as lines.
class CNoteProvider : public CTestProvider {
public:
    CNodePrintView* GetNodePrintView(const CQBXID& id) override
    {
        if (m_pNote && id == m_pNote->GetElement().GetID())
            return m_pNote.get();
        return CTestProvider::GetNodePrintView(id);
    }
    std::unique_ptr<CNotePrintView> m_pNote;
};

class RichTextPrint : public testsupport::ModelTest {
protected:
    RichTextPrint() : m_Path(testsupport::MakeTempFolder("richprint") + "/note.pdf")
    {
        TerInstallPaperPainter();
        CPrintEngine::Reset();
        EXPECT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1));
        m_pEnvironment = new CPrinterEnvironment;
        m_Environments.push_back(m_pEnvironment);
    }

    // The note's text in the editor, and the environment printing into the
    // text's own paper and margins.
    void LoadNote(const std::string& text)
    {
        itempanes_test::Load(m_ter, text);
        ASSERT_TRUE(TerSetPrinter(m_ter.GetTerWindow(), "PDF", "Quillbox", "FILE:"));
        m_ter.GetPrinterEnvironmentData(*m_pEnvironment);
        SetPdfPrinter(*m_pEnvironment);
        m_pEnvironment->SetTerPrint(true);
    }

    void AddNote()
    {
        CElement* pNote = Make(NT_NOTE, "Note");
        m_Provider.m_pNote = std::make_unique<CNotePrintView>(*pNote, m_Provider);
        m_Provider.m_pNote->SetTer(&m_ter);
        m_Nodes.push_back(pNote->GetID());
    }

    bool PrintJob()
    {
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        engine.SetNodes(m_Nodes);
        engine.SetPrintViewProvider(&m_Provider);
        engine.SetOutputFile(m_Path);
        return PrintNodes(engine, "Note");
    }

    std::string PlainText() const
    {
        std::string text;
        for (long line = 0; line < m_ter.GetLineCount(); ++line) {
            std::string one;
            m_ter.GetLine(static_cast<int>(line), one);
            text += one + "\n";
        }
        return text;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CQBTer m_ter;
    CPrinterEnvironment* m_pEnvironment = nullptr;
    CEnvironments m_Environments;
    CNoteProvider m_Provider;
    CNodeIDList m_Nodes;
    std::string m_Path;
};

TEST_F(RichTextPrint, TheDocumentHasTheEditorsPagesAndItsTextWhole)
{
    LoadNote(LongNote(160));
    AddNote();
    const int pages = m_ter.GetPageCount();
    ASSERT_GE(pages, 5);
    ASSERT_TRUE(PrintJob());
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    EXPECT_EQ(testsupport::ReadPdfInfo(m_Path).pages, pages);
    EXPECT_EQ(Words(testsupport::ReadPdfText(m_Path)), Words(PlainText()));
    // Each page begins where the editor's page does.
    for (int page = 1; page < pages; ++page) {
        long start = 0;
        ASSERT_TRUE(TerGetPageStart(m_ter.GetTerWindow(), page, &start));
        long line = 0, column = 0;
        ASSERT_TRUE(TerAbsToRowCol(m_ter.GetTerWindow(), start, &line, &column));
        std::string text;
        m_ter.GetLine(static_cast<int>(line), text);
        const std::vector<std::string> printed = Words(testsupport::ReadPdfText(m_Path, page + 1, page + 1));
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.front(), Words(text.substr(static_cast<std::size_t>(column))).front()) << "page " << page + 1;
    }
}

TEST_F(RichTextPrint, AFirstPageBeginsBelowAnEarlierItem)
{
    LoadNote(LongNote(60));
    m_pEnvironment->m_bAllowMultiple = 1;
    m_pEnvironment->m_fItemSpacing = 0.5f;
    CElement* pFirst = Make(NT_NOTE, "Earlier");
    m_Provider.Add(*pFirst, 4);
    m_Nodes.push_back(pFirst->GetID());
    AddNote();
    ASSERT_TRUE(PrintJob());
    const std::vector<testsupport::CPdfWord> words = testsupport::ReadPdfWords(m_Path);
    double earlierBottom = 0, noteTop = 0;
    for (const testsupport::CPdfWord& word : words) {
        if (word.page == 1 && word.text == "4")
            earlierBottom = word.yMax;
        if (word.page == 1 && word.text == "Paragraph1")
            noteTop = word.yMin;
    }
    ASSERT_GT(earlierBottom, 0);
    ASSERT_GT(noteTop, 0) << "the note begins on the earlier item's page";
    EXPECT_GT(noteTop, earlierBottom + 0.4 * 72) << "half an inch of spacing between them";
    std::vector<std::string> expected;
    for (int i = 1; i <= 4; ++i) {
        expected.push_back("Earlier");
        expected.push_back(std::to_string(i));
    }
    for (const std::string& word : Words(PlainText()))
        expected.push_back(word);
    EXPECT_EQ(Words(testsupport::ReadPdfText(m_Path)), expected);
}

// Through the editor's printing the note makes no item start of its own:
// where one item a page is the rule, the note still begins on the earlier
// item's page, right below it.
TEST_F(RichTextPrint, ThroughTheEditorsPrintingTheNoteStartsNoPageOfItsOwn)
{
    LoadNote(LongNote(60));
    m_pEnvironment->m_bAllowMultiple = 0;
    CElement* pFirst = Make(NT_NOTE, "Earlier");
    m_Provider.Add(*pFirst, 4);
    m_Nodes.push_back(pFirst->GetID());
    AddNote();
    ASSERT_TRUE(PrintJob());
    double earlierBottom = 0, noteTop = 0;
    for (const testsupport::CPdfWord& word : testsupport::ReadPdfWords(m_Path)) {
        if (word.page == 1 && word.text == "4")
            earlierBottom = word.yMax;
        if (word.page == 1 && word.text == "Paragraph1")
            noteTop = word.yMin;
    }
    ASSERT_GT(earlierBottom, 0);
    ASSERT_GT(noteTop, 0) << "the note begins on the earlier item's page";
    EXPECT_GT(noteTop, earlierBottom);
    EXPECT_LT(noteTop - earlierBottom, 0.4 * 72) << "with no spacing of an item's start";
}

// A preview run to page 4 records each page it passes; the next run to
// page 5 takes pages 1 to 4 from the records and draws only page 5, and
// stops there with more pages to come.
TEST_F(RichTextPrint, APreviewWithItsPagesRecordedDrawsOnlyThePageShown)
{
    LoadNote(LongNote(160));
    AddNote();
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetNodes(m_Nodes);
    engine.SetPrintViewProvider(&m_Provider);
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, 300, 400);
    HGDIOBJ old = SelectObject(screen.m_hDC, bitmap);
    auto run = [&](int page) {
        engine.SetPreviewPage(page);
        EXPECT_TRUE(engine.StartPrinting("", false, &screen));
        EXPECT_EQ(m_Provider.m_pNote->Print(engine), 1);
        const bool more = engine.GetHaveMorePages();
        engine.EndPrinting();
        return more;
    };
    EXPECT_TRUE(run(4));
    CPreviewPageInfoMap* pages = engine.GetPreviewHash(false)->GetPreviewPageInfoMap(m_Nodes.front(), false);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->size(), 4u);
    const auto* third = dynamic_cast<const CTerPreviewPageInfo*>(pages->GetPreviewPageInfo(3));
    ASSERT_NE(third, nullptr);
    long start = 0;
    ASSERT_TRUE(TerGetPageStart(m_ter.GetTerWindow(), 3, &start));
    EXPECT_EQ(third->m_nNextPosition, start) << "page 3 goes on where the editor's page 4 starts";

    // Records that would only be drawn again are recognised: a copy of the
    // record of page 4 for the pages before it would move backwards.
    EXPECT_TRUE(run(5));
    EXPECT_EQ(pages->size(), 5u) << "page 5 is recorded as it is drawn";
    // The last page ends the text: no more pages after it.
    const int count = m_ter.GetPageCount();
    EXPECT_FALSE(run(count));
    const auto* last = dynamic_cast<const CTerPreviewPageInfo*>(pages->GetPreviewPageInfo(count));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_nNextPosition, 0) << "the text ended on it";
    SelectObject(screen.m_hDC, old);
    DeleteObject(bitmap);
}

// The preview of page n asks the editor for its page n - 1 (it counts
// from 0): page 1 shows the text from its start to where the editor's
// second page starts, page 2 from there on, each in a run of its own
// without records of the pages before.
TEST_F(RichTextPrint, ThePreviewOfPageNDrawsTheEditorsPageCountedFromNought)
{
    LoadNote(LongNote(160));
    AddNote();
    ASSERT_GT(m_ter.GetPageCount(), 2);
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, 300, 400);
    HGDIOBJ old = SelectObject(screen.m_hDC, bitmap);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        engine.SetNodes(m_Nodes);
        engine.SetPrintViewProvider(&m_Provider);
        engine.SetPreviewPage(page);
        ASSERT_TRUE(engine.StartPrinting("", false, &screen));
        EXPECT_EQ(m_Provider.m_pNote->Print(engine), 1);
        EXPECT_TRUE(engine.GetHaveMorePages());
        CPreviewPageInfoMap* pages = engine.GetPreviewHash(false)->GetPreviewPageInfoMap(m_Nodes.front(), false);
        ASSERT_NE(pages, nullptr);
        const auto* shown = dynamic_cast<const CTerPreviewPageInfo*>(pages->GetPreviewPageInfo(page));
        ASSERT_NE(shown, nullptr);
        long end = 0;
        ASSERT_TRUE(TerGetPageStart(m_ter.GetTerWindow(), page, &end));
        EXPECT_EQ(shown->m_nNextPosition, end) << "the editor's page " << page - 1 << " ends there";
        engine.EndPrinting();
    }
    SelectObject(screen.m_hDC, old);
    DeleteObject(bitmap);
}

// Stop positions and places handed back in the records may be anything (a
// record of another text, or a damaged one): the run ends, and prints the
// text as a run without records does.
TEST_F(RichTextPrint, RecordsThatDoNotMoveTheTextOnAreDrawnInstead)
{
    LoadNote(LongNote(160));
    AddNote();
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetNodes(m_Nodes);
    engine.SetPrintViewProvider(&m_Provider);
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CPreviewPageInfoMap* pages = engine.GetPreviewHash(true)->GetPreviewPageInfoMap(m_Nodes.front(), true);
    const struct {
        long next;
        int y;
    } bad[] = {{-5, 1000}, {0, 0}, {3, -7}, {1 << 30, 1 << 30}, {2, 1000}, {2, 1000}};
    for (int page = 1; page <= 6; ++page)
        pages->Insert(page, std::make_unique<CTerPreviewPageInfo>(bad[page - 1].next, bad[page - 1].y, 0, 0));
    engine.SetPreviewPage(7);
    ASSERT_TRUE(engine.StartPrinting("", false, &screen));
    EXPECT_EQ(m_Provider.m_pNote->Print(engine), 1);
    EXPECT_LE(engine.GetCurrentPageNum(), 8);
    engine.EndPrinting();
}

TEST_F(RichTextPrint, TheEditorsMarginsAndPrinterGoIntoTheEnvironment)
{
    itempanes_test::Load(m_ter, "{\\rtf1\\margl720\\margr2160\\margt1080\\margb1800 text\\par}");
    CPrinterEnvironment env;
    m_ter.GetPrinterEnvironmentData(env);
    EXPECT_EQ(env.m_DeviceName, "") << "no printer chosen: the names stay";
    EXPECT_FLOAT_EQ(env.m_fLeftMargin, 0.5f);
    EXPECT_FLOAT_EQ(env.m_fRightMargin, 1.5f);
    EXPECT_FLOAT_EQ(env.m_fTopMargin, 0.75f);
    EXPECT_FLOAT_EQ(env.m_fBottomMargin, 1.25f);
    ASSERT_TRUE(TerSetPrinter(m_ter.GetTerWindow(), "Office", "Driver", "LPT1:"));
    m_ter.GetPrinterEnvironmentData(env);
    EXPECT_EQ(env.m_DeviceName, "Office");
    EXPECT_EQ(env.m_DriverName, "Driver");
    EXPECT_EQ(env.m_PortName, "LPT1:");
}

// The fuzz target's corpus of page records, replayed through its body.
const char* const kTargets[] = {"terprint_stops"};

class TerPrintStopsCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(TerPrintStopsCorpus, KeepsItsInvariants)
{
    TerInstallPaperPainter();
    const std::string bytes =
        testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + GetParam().target + "/" + GetParam().name);
    EXPECT_TRUE(terprintfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, TerPrintStopsCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets)),
                         testsupport::CorpusFileName());

}  // namespace
