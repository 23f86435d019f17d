// The print engine runs a job of test views onto the PDF printer, and
// Debian's poppler tools read the document back: its sheets, every line
// once and in order inside the margins, the page header on each page,
// labels and columns in their cells; margins that do not fit and a file
// that cannot be written stop the job with the message and no file.
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/tests/support/ModelFixture.h"
#include "plaintools/WinDateTime.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/timetypes.h"

#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using pagesettertest::CLinesPrintView;
using pagesettertest::CTestProvider;
using testsupport::CPdfWord;

// Points of a length in inches.
double Pt(double inches) { return inches * 72; }

class PrintEngineTest : public testsupport::ModelTest {
protected:
    PrintEngineTest() : m_Folder(testsupport::MakeTempFolder("print")), m_Path(m_Folder + "/job.pdf")
    {
        m_Environments.push_back(pagesettertest::NewPdfEnvironment());
        CPrintEngine::Reset();
    }
    ~PrintEngineTest() override { CPrintEngine::Reset(); }

    CPrinterEnvironment& Env() { return *m_Environments.front(); }

    CLinesPrintView& Item(const std::string& caption, int lines)
    {
        CElement* pElement = Make(NT_NOTE, caption);
        m_Nodes.push_back(pElement->GetID());
        return m_Provider.Add(*pElement, lines);
    }

    bool Print(CPrintEngine& engine)
    {
        engine.SetNodes(m_Nodes);
        engine.SetPrintViewProvider(&m_Provider);
        engine.SetOutputFile(m_Path);
        return PrintNodes(engine, "Test job");
    }
    bool Print()
    {
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        return Print(engine);
    }

    // The words of the job's document, a line each: the texts of the words
    // that share a page and a baseline, joined by blanks, in document order.
    struct Line {
        int page;
        double xMin, yMin, xMax, yMax;
        std::string text;
    };
    std::vector<Line> Lines() const
    {
        std::vector<Line> lines;
        for (const CPdfWord& word : testsupport::ReadPdfWords(m_Path, nullptr)) {
            if (!lines.empty() && lines.back().page == word.page && std::abs(lines.back().yMax - word.yMax) < 1 &&
                word.xMin > lines.back().xMax && word.xMin - lines.back().xMax < 12) {
                Line& line = lines.back();
                line.text += " " + word.text;
                line.xMax = word.xMax;
                continue;
            }
            lines.push_back(Line{word.page, word.xMin, word.yMin, word.xMax, word.yMax, word.text});
        }
        return lines;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CEnvironments m_Environments;
    CTestProvider m_Provider;
    CNodeIDList m_Nodes;
    std::string m_Folder;
    std::string m_Path;
};

struct SheetRow {
    const char* name;
    short paper;
    short orientation;
    double width;    // points
    double height;
};

class PrintEngineSheets : public PrintEngineTest, public ::testing::WithParamInterface<SheetRow> {};

// Every line once, in order, inside the margins, on the sheets the
// environment asks for.
TEST_P(PrintEngineSheets, EveryLineOnceInOrderInsideTheMargins)
{
    const SheetRow& row = GetParam();
    m_Environments.RemoveAll();
    m_Environments.push_back(pagesettertest::NewPdfEnvironment(row.paper, row.orientation));
    Env().m_fLeftMargin = 1.0f;
    Env().m_fRightMargin = 0.75f;
    Env().m_fTopMargin = 1.5f;
    Env().m_fBottomMargin = 1.25f;
    Item("Alpha", 70);
    Item("Beta", 5);
    Item("Gamma", 45);
    ASSERT_TRUE(Print());
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    const testsupport::CPdfInfo info = testsupport::ReadPdfInfo(m_Path);
    EXPECT_NEAR(info.width, row.width, 0.5);
    EXPECT_NEAR(info.height, row.height, 0.5);
    EXPECT_EQ(info.title, "Test job");

    std::vector<std::string> expected;
    for (const auto& [caption, count] : std::vector<std::pair<std::string, int>>{{"Alpha", 70}, {"Beta", 5}, {"Gamma", 45}})
        for (int i = 1; i <= count; ++i)
            expected.push_back(caption + " " + std::to_string(i));
    const std::vector<Line> lines = Lines();
    std::vector<std::string> texts;
    int page = 1;
    std::string firstOfPage;
    for (const Line& line : lines) {
        texts.push_back(line.text);
        EXPECT_GE(line.xMin, Pt(1.0) - 0.5) << line.text;
        EXPECT_LE(line.xMax, row.width - Pt(0.75) + 0.5) << line.text;
        EXPECT_GE(line.yMin, Pt(1.5) - 2) << line.text;
        EXPECT_LE(line.yMax, row.height - Pt(1.25) + 2) << line.text;
        EXPECT_GE(line.page, page) << "pages in order";
        page = line.page;
    }
    EXPECT_EQ(texts, expected);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(info.pages, lines.back().page) << "no page without a line";
    // Each item starts a page of its own: one item per page is the default.
    auto pageOf = [&](const std::string& text) {
        for (const Line& line : lines)
            if (line.text == text)
                return line.page;
        return 0;
    };
    EXPECT_EQ(pageOf("Beta 1"), pageOf("Alpha 70") + 1);
    EXPECT_EQ(pageOf("Gamma 1"), pageOf("Beta 5") + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pagesetter, PrintEngineSheets,
    ::testing::Values(SheetRow {"LetterUpright", DMPAPER_LETTER, DMORIENT_PORTRAIT, 612, 792},
                      SheetRow {"A4Across", DMPAPER_A4, DMORIENT_LANDSCAPE, 842, 595}),
    RowName<SheetRow>);

// An item that prints nothing leaves the position at the area's corner, so
// the next item takes the page it made instead of ejecting another.
TEST_F(PrintEngineTest, AnItemThatPrintsNothingEjectsNoPage)
{
    Item("Alpha", 3);
    Item("Empty", 0);
    Item("Beta", 3);
    ASSERT_TRUE(Print());
    EXPECT_EQ(testsupport::ReadPdfInfo(m_Path).pages, 2);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].text, "Beta 1");
    EXPECT_EQ(lines[3].page, 2);
    EXPECT_NEAR(lines[3].yMin, lines[0].yMin, 1) << "at the top of its page";
}

// A header of our own, with the page and the date, on every page at its
// place and alignment; the body keeps clear of it.
TEST_F(PrintEngineTest, APageHeaderOnEveryPageAtItsPlaceAndAlignment)
{
    LOGFONTA font;
    SetLogFontFaceName(font, "Liberation Serif");
    CPrintEngine::m_nonScaledFontSize = -16;
    Env().m_fTopMargin = 0.1f;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetPageHeader("Sheet %P of 100%% done %d", &font, true, phaRight);
    Item("Alpha", 130);
    ASSERT_TRUE(Print(engine));
    const int pages = testsupport::ReadPdfInfo(m_Path).pages;
    ASSERT_GE(pages, 2);
    const std::string today = WinDateTime::GetDate(CDate(CTime::GetCurrentTime()), 0);
    const std::vector<Line> lines = Lines();
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        auto header = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
            return line.page == page && line.text.rfind("Sheet ", 0) == 0;
        });
        ASSERT_NE(header, lines.end());
        EXPECT_EQ(header->text, "Sheet " + std::to_string(page) + " of 100 done " + today);
        // A tenth of an inch from the top, right against the right margin.
        EXPECT_NEAR(header->yMin, Pt(0.1), 4);
        EXPECT_NEAR(header->xMax, 612 - Pt(0.5), 2);
        for (const Line& line : lines) {
            if (line.page == page && &line != &*header) {
                EXPECT_GT(line.yMin, header->yMax - 3) << line.text << " below the header";
            }
        }
    }
}

TEST_F(PrintEngineTest, AHeaderAtTheBottomCentredKeepsTheBodyAboveIt)
{
    Env().m_fBottomMargin = 0.2f;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    CPrintEngine::m_nonScaledFontSize = -14;
    engine.SetPageHeader("- %p -", nullptr, false, phaCenter);
    Item("Alpha", 130);
    ASSERT_TRUE(Print(engine));
    const std::vector<Line> lines = Lines();
    int headers = 0;
    for (const Line& line : lines) {
        if (line.text.rfind("- ", 0) != 0) {
            EXPECT_LT(line.yMax, 792 - Pt(0.1) - 10) << line.text << " above the header";
            continue;
        }
        ++headers;
        EXPECT_EQ(line.text, "- " + std::to_string(line.page) + " -");
        EXPECT_NEAR(line.yMax, 792 - Pt(0.1), 4);
        EXPECT_NEAR((line.xMin + line.xMax) / 2, 306, 2) << "centred on the page's print area";
    }
    EXPECT_EQ(headers, testsupport::ReadPdfInfo(m_Path).pages);
}

// Labels: each item its own label, even with several items a page allowed,
// down each column of labels and then across; a full sheet starts a page.
TEST_F(PrintEngineTest, LabelsTakeAnItemEachDownThenAcrossAndAFullSheetStartsAPage)
{
    CPrinterEnvironment& env = Env();
    env.m_nLayoutType = 1;
    env.m_bAllowMultiple = 1;
    env.m_nNumberAcross = 2;
    env.m_nNumberDown = 3;
    env.m_fLabelWidth = 3.5f;
    env.m_fLabelHeight = 3.0f;
    env.m_fHPitch = 3.75f;
    env.m_fVPitch = 3.25f;
    env.m_fTopMargin = 0.5f;
    for (int i = 1; i <= 8; ++i)
        Item("Label" + std::to_string(i), 1);
    ASSERT_TRUE(Print());
    EXPECT_EQ(testsupport::ReadPdfInfo(m_Path).pages, 2);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const std::string text = "Label" + std::to_string(i + 1) + " 1";
        SCOPED_TRACE(text);
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; });
        ASSERT_NE(line, lines.end());
        const int cell = i % 6;
        const int column = cell / 3, row = cell % 3;
        EXPECT_EQ(line->page, 1 + i / 6);
        EXPECT_NEAR(line->xMin, Pt(0.5 + 3.75 * column), 1.5);
        EXPECT_NEAR(line->yMin, Pt(0.5 + 3.25 * row), 3);
    }
}

// Columns: the items run down a column as tall as the print area, then the
// next column; a full sheet starts a page at the first column.
TEST_F(PrintEngineTest, ColumnsRunDownThenAcrossAndAFullSheetStartsAPage)
{
    CPrinterEnvironment& env = Env();
    env.m_nLayoutType = 2;
    env.m_bAllowMultiple = 1;
    env.m_fItemSpacing = 0;
    env.m_fMinItemHeight = 0;
    env.m_nNumberAcross = 3;
    env.m_nNumberDown = 4;   // forced to 1
    env.m_fGutter = 0.25f;
    env.m_fLeftMargin = env.m_fRightMargin = 0.5f;
    Item("Alpha", 250);
    ASSERT_TRUE(Print());
    EXPECT_EQ(env.m_nNumberDown, 1);
    // (7.5 - 2 x 0.25) / 3 inches wide, a gutter apart.
    const double width = (7.5 - 0.5) / 3;
    EXPECT_NEAR(env.m_fLabelWidth, width, 1e-4);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 250u);
    std::map<int, std::vector<double>> starts;   // page -> column lefts
    for (const Line& line : lines) {
        std::vector<double>& lefts = starts[line.page];
        if (lefts.empty() || std::abs(lefts.back() - line.xMin) > 5)
            lefts.push_back(line.xMin);
    }
    ASSERT_EQ(starts.size(), 2u) << "250 lines fill a sheet of three columns and go on";
    ASSERT_EQ(starts[1].size(), 3u);
    for (int column = 0; column < 3; ++column)
        EXPECT_NEAR(starts[1][static_cast<std::size_t>(column)], Pt(0.5 + (width + 0.25) * column), 1.5);
    EXPECT_NEAR(starts[2].front(), Pt(0.5), 1.5) << "the new sheet starts at the first column";
}

struct MarginRow {
    const char* name;
    float left, right, top, bottom;
    const char* message;   // its start
};

class PrintEngineMargins : public PrintEngineTest, public ::testing::WithParamInterface<MarginRow> {};

TEST_P(PrintEngineMargins, ThatDoNotFitAreToldAndNothingIsPrinted)
{
    const MarginRow& row = GetParam();
    Env().m_fLeftMargin = row.left;
    Env().m_fRightMargin = row.right;
    Env().m_fTopMargin = row.top;
    Env().m_fBottomMargin = row.bottom;
    Item("Alpha", 3);
    EXPECT_FALSE(Print());
    const std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u) << "told once";
    EXPECT_EQ(records[0].text.rfind(row.message, 0), 0u) << records[0].text;
    EXPECT_NE(records[0].type & MB_ICONSTOP, 0u);
    EXPECT_FALSE(testsupport::FileExists(m_Path));
    EXPECT_TRUE(testsupport::ListFolder(m_Folder).empty());
    EXPECT_FALSE(CPrintEngine::IsPrinting());
}

INSTANTIATE_TEST_SUITE_P(
    Pagesetter, PrintEngineMargins,
    ::testing::Values(
        MarginRow {"Negative", -0.25f, 0.5f, 0.5f, 0.5f,
                   "Current printer cannot print outside these margins: \rLeft:    0.00 \"\rRight:   0.00 \""},
        MarginRow {"TooWide", 4.5f, 4.5f, 0.5f, 0.5f, "The sum of left and right margins is larger than the page width."},
        MarginRow {"TooHigh", 0.5f, 0.5f, 6.0f, 5.5f, "The sum of top and bottom margins is larger than the page height."},
        MarginRow {"TooSmall", 3.5f, 4.25f, 0.5f, 0.5f,
                   "Set the margins so that the useful space is not less than 1 inch width and 0.5 inch height."}),
    RowName<MarginRow>);

TEST_F(PrintEngineTest, ColumnsNarrowerThanAnInchAreToldAndNothingIsPrinted)
{
    Env().m_nLayoutType = 2;
    Env().m_nNumberAcross = 8;
    Env().m_fGutter = 0.1f;
    Item("Alpha", 3);
    EXPECT_FALSE(Print());
    const std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              "Set the gutter and number of columns so that the useful space is not less than 1\" wide");
    EXPECT_TRUE(testsupport::ListFolder(m_Folder).empty());
}

// A folder nobody may write into, root included.
std::string LockedFolder()
{
    if (::geteuid() == 0)
        return "/sys";
    const std::string folder = testsupport::MakeTempFolder("locked");
    ::chmod(folder.c_str(), 0500);
    return folder;
}

TEST_F(PrintEngineTest, APdfPathInAFolderWithoutWritePermissionIsAClearErrorAndNoFile)
{
    m_Path = LockedFolder() + "/job.pdf";
    Item("Alpha", 3);
    EXPECT_FALSE(Print());
    const std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "The file \"" + m_Path + "\" cannot be written: Permission denied");
    EXPECT_FALSE(testsupport::FileExists(m_Path));
    EXPECT_FALSE(CPrintEngine::IsPrinting());
}

TEST_F(PrintEngineTest, AJobThatWasNotStartedHoldsNoDeviceContext)
{
    CPrinterEnvironment* pEnvironment = m_Environments.front();
    GlobalFree(pEnvironment->m_hDevMode);
    pEnvironment->m_hDevMode = nullptr;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    EXPECT_FALSE(engine.StartPrinting("no printer", false, nullptr));
    EXPECT_EQ(engine.GetRealPrinterDC()->m_hDC, nullptr);
    engine.EndPrinting();
    EXPECT_FALSE(CPrintEngine::IsPrinting());
}

// The copies: the driver makes them when it can and one item is printed a
// page; otherwise they stay with the environment, the job printed once.
TEST_F(PrintEngineTest, CopiesGoToTheDriverOnlyWhenItCanMakeThem)
{
    struct Case {
        int copies;
        unsigned short driverMaximum;
        int allowMultiple;
        short asked;      // of the driver
        int left;         // with the environment
    } cases[] = {{3, 3, 0, 3, 1}, {3, 1, 0, 1, 3}, {3, 9, 1, 1, 3}, {1, 9, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies * 100 + c.driverMaximum);
        CPrinterEnvironment& env = Env();
        env.m_nCopies = c.copies;
        env.m_bAllowMultiple = c.allowMultiple;
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        // After the engine's print dialog asked the driver.
        env.m_nMaxDriverCopies = c.driverMaximum;
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(env.m_hDevMode));
        dm->dmCopies = 7;
        GlobalUnlock(env.m_hDevMode);
        ASSERT_EQ(engine.CreatePrinterDCFromCurrentEnvironment(), 1);
        EXPECT_EQ(env.m_nCopies, c.left);
        dm = static_cast<DEVMODEA*>(GlobalLock(env.m_hDevMode));
        EXPECT_EQ(dm->dmCopies, 1) << "the stored device mode asks for one copy again";
        EXPECT_EQ((dm->dmFields & DM_COPIES) != 0, c.asked > 1);
        GlobalUnlock(env.m_hDevMode);
        engine.ReleaseDCs();
    }
}

TEST_F(PrintEngineTest, AnEmptyJobNameGivesTheProductsName)
{
    Item("Alpha", 1);
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetNodes(m_Nodes);
    engine.SetPrintViewProvider(&m_Provider);
    engine.SetOutputFile(m_Path);
    ASSERT_TRUE(engine.StartPrinting("", false, nullptr));
    EXPECT_STREQ(engine.GetDocInfo().lpszDocName, "Quillbox");
    engine.EndPrinting();
    EXPECT_EQ(testsupport::ReadPdfInfo(m_Path).title, "Quillbox");
}

}  // namespace
