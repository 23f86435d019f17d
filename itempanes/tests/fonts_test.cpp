// The wrapper's fonts, sum stamp and find and replace, on texts of our own.
#include "itempanes/CharFormat.h"
#include "itempanes/QBTer.h"
#include "itempanes/StampSum.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/search/SearchFind.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "tests/support/testfolders.h"
#include "wintools/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

using namespace itempanes_test;

namespace {

// Base of the tests that need a live editor window. Each test gets a new one, loads its text,
// changes it through CQBTer and then reads the outcome back from the engine, so the wrapper is not
// checked against its own answers alone.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1)); }

    ter::CEditor& Engine() { return *TerGetEditor(m_ter.GetTerWindow()); }
    // Face and points of the character at a position.
    std::pair<std::string, int> FontAt(long pos)
    {
        // The position is turned into a line and column, these into a font id, and the id into
        // face and points. Points are whole numbers, so text of \fs21, which is 10.5 points, reads
        // as 10.
        long line = 0, column = 0;
        TerAbsToRowCol(m_ter.GetTerWindow(), pos, &line, &column);
        int id = TerGetFontId(m_ter.GetTerWindow(), line, column);
        char face[64] = {};
        int points = 0;
        TerGetFontInfo(m_ter.GetTerWindow(), id, face, sizeof face, &points, nullptr);
        return {face, points};
    }
    // Reads the style bits straight from the document's format table, where a picture's entry can
    // be told from a text format.
    UINT StyleAt(long pos)
    {
        const ter::CDocument& doc = Engine().GetDocument();
        return doc.GetFormat(doc.GetFormatAt(static_cast<std::size_t>(pos))).nStyle;
    }
    static LOGFONT Font(const char* face, int points, bool bold = false)
    {
        LOGFONT font;
        // The height goes in as pixels from Pts2PixY, not as points.
        font.lfHeight = Pts2PixY(points);
        font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        SetLogFontFaceName(font, face);
        return font;
    }

    // Declared before the editor, so it is built first and destroyed last: the prompt is there for
    // the editor's whole life.
    ui::CScopedHeadlessPrompt m_Prompt;
    CQBTer m_ter;
};

// --- Grow and shrink ---------------------------------------------------------------------------

struct SizeRow {
    const char* name;
    // RTF counts font sizes in half points, so 22 means 11 points and 21 means 10.5.
    int halfPoints;   // \fs of the text
    int step;
    int points;       // the size afterwards
};

// GoogleTest finds this function by the type's namespace and prints the row's name in messages
// instead of its raw bytes.
void PrintTo(const SizeRow& row, std::ostream* out)
{
    *out << row.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FontSteps : public FontsTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(FontSteps, ChangeTheSelectionFromTheCaretsFont)
{
    const SizeRow& row = GetParam();
    Load(m_ter, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs" + std::to_string(row.halfPoints) + " words here}");
    // Selects "word", the first four of the ten characters. Position 9, checked below, is the last
    // letter of "here" and has to keep its size.
    m_ter.SetSel(0, 4);
    m_ter.IncreaseFontSize(row.step);
    EXPECT_EQ(FontAt(0).second, row.points);
    EXPECT_EQ(FontAt(9).second, row.halfPoints / 2) << "outside the selection";
}

// The half point is dropped before the step is added: 21 half points become 10 points, which grow
// to 11 or shrink to 9. The row names become part of the test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, FontSteps,
                         ::testing::Values(SizeRow{"grow11", 22, 1, 12}, SizeRow{"shrink12", 24, -1, 11},
                                           SizeRow{"growHalfPoint", 21, 1, 11},
                                           SizeRow{"shrinkHalfPoint", 21, -1, 9},
                                           // 0 points is asked for and refused by the editor.
                                           SizeRow{"shrinkOnePoint", 2, -1, 1}, SizeRow{"growByThree", 20, 3, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontsTest, AFontOfNoSizeIsLeftAlone)
{
    Load(m_ter, "{\\rtf1\\fs24 words}");
    m_ter.SetSel(0, 4);
    const ter::CDocument& doc = Engine().GetDocument();
    // A font id the editor does not know has no size.
    EXPECT_EQ(TerGetFontTwips(m_ter.GetTerWindow(), static_cast<int>(doc.GetFormatCount()) + 5), 0);
    // The zero size is written directly into the first run, past the editor's own font calls.
    // InternFormat enters the format in the document's table and returns the id that the run
    // stores.
    ter::CCharFormat zero;
    zero.nHalfPoints = 0;
    Engine().GetDocumentForUpdate().m_vParas[0].vRuns[0].nFormat = Engine().GetDocumentForUpdate().InternFormat(zero);
    Engine().GetDocumentForUpdate().InvalidateAll();
    m_ter.IncreaseFontSize(1);
    // Had the step been applied to the zero size, the text would now be 1 point high, that is 2
    // half points.
    EXPECT_EQ(doc.GetFormat(doc.GetFormatAt(0)).nHalfPoints, 0);
}

// --- The font boxes -----------------------------------------------------------------------------

TEST_F(FontsTest, TheFontBoxesReadTheCaretsFontAndApplyByTheirMask)
{
    Load(m_ter, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs21 first \\f1\\fs28 second}");
    // Position 9 lies inside "second", so the face and size must come from the second run and not
    // from the start of the text.
    m_ter.SetCurPos(9);
    NMCHARFORMAT record;
    LRESULT result = 0;
    m_ter.OnGetCharFormat(&record.hdr, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record.cf.dwMask, 0xA8000000u);
    EXPECT_STREQ(record.cf.szFaceName, "Times New Roman");
    // The height is in twips, 20 to a point: \fs28 is 14 points and 14 * 20 = 280.
    EXPECT_EQ(record.cf.yHeight, 280);
    EXPECT_EQ(record.cf.bCharSet, DEFAULT_CHARSET);

    // Size only: the face stays; 250 twips is 12 points.
    m_ter.SetSel(0, 4);
    NMCHARFORMAT size;
    size.cf.dwMask = CFM_SIZE;
    size.cf.yHeight = 250;
    // This face is not named in the mask. It is filled in to show that the field is then ignored.
    std::strcpy(size.cf.szFaceName, "Courier New");
    // Cleared so that the 1 left by the call above cannot pass for this call's answer.
    result = 0;
    m_ter.OnSetCharFormat(&size.hdr, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FontAt(0), (std::pair<std::string, int>{"Arial", 12}));

    // Face only: the size stays.
    NMCHARFORMAT face;
    face.cf.dwMask = CFM_FACE;
    // Would be 25 points if it were applied; the mask names only the face.
    face.cf.yHeight = 500;
    std::strcpy(face.cf.szFaceName, "Courier New");
    m_ter.OnSetCharFormat(&face.hdr, &result);
    EXPECT_EQ(FontAt(0), (std::pair<std::string, int>{"Courier New", 12}));
    EXPECT_EQ(FontAt(5), (std::pair<std::string, int>{"Arial", 10})) << "outside the selection";
}

// --- A font throughout the text -----------------------------------------------------------------

TEST_F(FontsTest, ChangeFontChangesEveryRunOfTheOldFontAndNoOther)
{
    // Arial 11 in two stretches (the second up to the text's last character),
    // a bold Arial word and a Times word between them, a picture of the old
    // look's text at its end.
    Load(m_ter, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}\\f0\\fs22 one \\b bold\\b0  two \\f1 times\\f0  end"
                "\\par more}");
    // Kept for the comparison at the end: changing a font must leave the characters as they were.
    const std::string text = Engine().GetDocument().GetPlainText();
    m_ter.SetCurPos(3);
    // The old face is given in lower case and still has to match "Arial". Font makes a normal
    // weight here, so the bold Arial word is a different font and stays.
    m_ter.ChangeFont(Font("arial", 11), Font("Courier New", 14));

    const std::string changed = "one ";
    for (long pos = 0; pos < m_ter.GetTotalLength(); ++pos) {
        std::string character = m_ter.GetTextInPosition(pos);
        // A paragraph break comes back as "\r". Breaks and positions without a character are
        // passed over, since only visible text is checked.
        if (character == "\r" || character.empty())
            continue;
        // The text runs "one " at 0 to 3, "bold" at 4 to 7, " two " at 8 to 12, "times" at 13 to
        // 17 and " end" from 18. The space after "bold" is already normal weight and so has to
        // change.
        bool inBold = pos >= 4 && pos < 8;
        bool inTimes = pos >= 13 && pos < 18;
        auto [face, points] = FontAt(pos);
        if (inBold)
            EXPECT_EQ(face, "Arial") << pos;
        else if (inTimes)
            EXPECT_EQ(face, "Times") << pos;
        else
            EXPECT_EQ(face, "Courier New") << pos << " '" << character << "'";
        EXPECT_EQ(points, inBold || inTimes ? 11 : 14) << pos;
    }
    EXPECT_EQ(StyleAt(5) & ter::TS_BOLD, ter::TS_BOLD);
    // The text's last character too.
    EXPECT_EQ(FontAt(m_ter.GetTotalLength() - 1).first, "Courier New");
    EXPECT_EQ(m_ter.GetCurPos(), 3);
    long start = 0, end = 0;
    m_ter.GetSel(start, end);
    // No selection may be left behind by the change.
    EXPECT_EQ(start, end);
    EXPECT_EQ(Engine().GetDocument().GetPlainText(), text);
}

TEST_F(FontsTest, ChangeFontLeavesAPictureAlone)
{
    // The picture takes up one position: "a" is at 0, the picture at 1 and "b" at 2. Both letters
    // have to change although the picture stands between them.
    Load(m_ter, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 a{\\pict\\pngblip\\picw1\\pich1 89504e47}b}");
    m_ter.ChangeFont(Font("Arial", 11), Font("Courier New", 11));
    EXPECT_EQ(FontAt(0).first, "Courier New");
    EXPECT_EQ(FontAt(2).first, "Courier New");
    EXPECT_NE(StyleAt(1) & ter::TS_PICT, 0u) << "the picture keeps its own entry";
}

// --- A font for a whole RTF buffer ---------------------------------------------------------------

// The off-screen editor hangs from the thread's main window.
class ApplyFontToRTF : public ::testing::Test {
protected:
    ApplyFontToRTF() : m_hMain(CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }))
    {
        SetMainWindow(m_hMain);
    }
    ~ApplyFontToRTF() override
    {
        // The order matters: the off-screen editor goes first, while the window it hangs from
        // still exists, then the main window is unset, and only then is it destroyed. An editor
        // kept for the next test would hang from a window that is gone.
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }
    HWND m_hMain;
};

// Runs without the fixture, so no main window is set for the off-screen editor. The suite has its
// own name because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(ApplyFontToRTFAlone, FailsWithoutAnOffscreenEditor)
{
    const std::string source = "{\\rtf1 text}";
    CRowBytes rtf;
    rtf.Assign(reinterpret_cast<const BYTE*>(source.data()), source.size());
    LOGFONT font;
    SetLogFontFaceName(font, "Courier New");
    EXPECT_EQ(CQBTer::ApplyFontToRTF(rtf, font), E_FAIL);
    // A failed call leaves the caller's bytes exactly as they were.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rtf.GetBuffer()), rtf.GetBufferSize()), source);
}

TEST_F(ApplyFontToRTF, AnEmptyBufferFailsAndStaysEmpty)
{
    CRowBytes rtf;
    LOGFONT font;
    SetLogFontFaceName(font, "Courier New");
    font.lfHeight = Pts2PixY(12);
    EXPECT_EQ(CQBTer::ApplyFontToRTF(rtf, font), E_FAIL);
    EXPECT_EQ(rtf.GetBufferSize(), 0u);
}

TEST_F(ApplyFontToRTF, TheTextOpensInLibreOfficeInTheNewFace)
{
    // Bold is switched on and never off, so it covers "second line" too. Both faces, the size of
    // 10 points and the bold are there to be replaced.
    const std::string source = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs20 plain \\f1\\b bold"
                               "\\par second line}";
    CRowBytes rtf;
    rtf.Assign(reinterpret_cast<const BYTE*>(source.data()), source.size());
    LOGFONT font;
    SetLogFontFaceName(font, "DejaVu Serif");
    font.lfHeight = Pts2PixY(15);
    ASSERT_EQ(CQBTer::ApplyFontToRTF(rtf, font), S_OK);
    const std::string result(reinterpret_cast<const char*>(rtf.GetBuffer()), rtf.GetBufferSize());

    // A missing LibreOffice fails the test rather than skipping it, so the check cannot silently
    // drop out.
    if (std::system("test -x /usr/bin/soffice") != 0)
        GTEST_FAIL() << "libreoffice-writer-nogui is not installed";
    const std::string folder = testsupport::MakeTempFolder("applyfont");
    testsupport::WriteFile(folder + "/font.rtf", result);
    // The time limit ends a conversion that hangs, and its exit status then fails the assertion.
    // The target format is a single plain XML file, which the checks below can search as text.
    ASSERT_EQ(std::system(("cd " + folder + " && timeout 300 soffice --headless --convert-to fodt font.rtf"
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string fodt = testsupport::ReadFile(folder + "/font.fodt");
    // Every automatic text style LibreOffice made names the new face at 15
    // points, and the old faces are used by none.
    EXPECT_NE(fodt.find("style:font-name=\"DejaVu Serif\""), std::string::npos);
    EXPECT_EQ(fodt.find("style:font-name=\"Arial\""), std::string::npos);
    EXPECT_EQ(fodt.find("style:font-name=\"Times New Roman\""), std::string::npos);
    EXPECT_NE(fodt.find("fo:font-size=\"15pt\""), std::string::npos);
    EXPECT_EQ(fodt.find("fo:font-weight=\"bold\""), std::string::npos) << "the font's style replaces bold";
    EXPECT_NE(fodt.find("second line"), std::string::npos);
}

// --- The sum stamp --------------------------------------------------------------------------------

struct SelectionSumRow {
    const char* name;
    const char* text;
    // How many numbers the question to the user must report.
    std::size_t count;
    // The text for the stamp, with the one space that follows each total.
    const char* total;
};

void PrintTo(const SelectionSumRow& row, std::ostream* out)
{
    *out << row.name;
}

class SelectionSums : public FontsTest, public ::testing::WithParamInterface<SelectionSumRow> {};

TEST_P(SelectionSums, AddTheNumbersThatBeginTokens)
{
    const SelectionSumRow& row = GetParam();
    Load(m_ter, row.text);
    // Selects the whole text, which makes the sum run over the selection and not up a column.
    m_ter.SetSel(0, -1);
    // The answer has to be queued first, because the question is asked inside CalculateStampSum.
    m_Prompt.QueueAnswer(IDYES);
    EXPECT_EQ(m_ter.CalculateStampSum(), row.total);
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    // The expected text comes from the same function that words the question, so this pins the
    // count and not the wording.
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, stampsum::Question(row.count));
    EXPECT_EQ(m_Prompt.GetRecords()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

// A number counts only where a token begins: "12kg" gives 12, "kg12" nothing, and of the three
// currency tokens only "5$" counts. "1,234.50" gives just 1, so with the 2 the total is 3. "0x10"
// counts as a 0, hence two numbers with a total of 4. The bytes of the euro sign are a literal of
// their own, since the hex escape would otherwise take in the 5 after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectionSums,
    ::testing::Values(SelectionSumRow{"apples", "12 apples 3.5 pears -2", 3, "13.5 "},
                      SelectionSumRow{"zerosGo", "10 20", 2, "30 "},
                      SelectionSumRow{"unitAfter", "12kg kg12", 1, "12 "},
                      SelectionSumRow{"signsAndLines", "+1.25\r\n-0.25\t\t7.", 3, "8 "},
                      SelectionSumRow{"commaEndsAToken", "1,234.50 2", 2, "3 "},
                      SelectionSumRow{"noWordIsANumber", "information nancy infinity 0x10 4", 2, "4 "},
                      SelectionSumRow{"exponent", "1e3 2.5E-1", 2, "1000.25 "},
                      SelectionSumRow{"none", "no numbers", 0, "0 "},
                      SelectionSumRow{"currencyFirst", "\xE2\x82\xAC" "5 $5 5$", 1, "5 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontsTest, NoAnswersAnEmptyText)
{
    Load(m_ter, "10 20");
    m_ter.SetSel(0, -1);
    m_Prompt.QueueAnswer(IDNO);
    // Declining gives an empty string, which a caller can tell from "0 ", the total of a text
    // without numbers.
    EXPECT_EQ(m_ter.CalculateStampSum(), "");
}

struct ColumnSumRow {
    const char* name;
    const char* text;     // lines; the caret goes to the last line at the column
    int column;
    std::size_t count;
    const char* total;
};

void PrintTo(const ColumnSumRow& row, std::ostream* out)
{
    *out << row.name;
}

class ColumnSums : public FontsTest, public ::testing::WithParamInterface<ColumnSumRow> {};

TEST_P(ColumnSums, WalkUpFromTheCaret)
{
    const ColumnSumRow& row = GetParam();
    Load(m_ter, row.text);
    // Lines count from 0, so this is the last line, the one that receives the total.
    long last = m_ter.GetLineCount() - 1;
    // With a caret and no selection the sum is taken from the lines above, at the caret's column.
    TerSetCursorPos(m_ter.GetTerWindow(), last, row.column, FALSE);
    m_Prompt.QueueAnswer(IDYES);
    EXPECT_EQ(m_ter.CalculateStampSum(), row.total);
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, stampsum::Question(row.count));
    EXPECT_EQ(m_ter.GetCurPos(), TerRowColToAbs(m_ter.GetTerWindow(), last, row.column)) << "the caret stays";
}

// In the first row column 6 meets 8, then the rule, which is skipped, then 7 and 5: 20 from three
// numbers. A word at the column ends the walk, so "item" keeps 99 out and leaves 4 + 3 = 7. A line
// too short to reach the column ends it as well: "1" has no column 2, so the 100 above it is not
// reached and the total is 200. A number need not begin at the column: column 2 lies inside both
// 12345 and -678, which give 11667.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnSums,
    ::testing::Values(
        // The first line is read too.
        ColumnSumRow{"ruleSkippedFirstLineRead", "Cost  5\nTax   7\n   =====\nFee   8\nSum       ", 6, 3, "20 "},
        ColumnSumRow{"underscoreRule", "a 10.5\nb 2.25\n  _____\n        ", 3, 2, "12.75 "},
        ColumnSumRow{"nothingAbove", "words\n     ", 1, 0, "0 "},
        ColumnSumRow{"stopsAtAWord", "99\nitem\n 3\n 4\n     ", 1, 2, "7 "},
        // The comma ends the token: only the part on the caret's side counts.
        ColumnSumRow{"thousandsComma", "1,234.50\n          ", 4, 1, "234.5 "},
        ColumnSumRow{"numberLeftOfTheCaret", "12345\n-678\n      ", 2, 2, "11667 "},
        ColumnSumRow{"dollarAndSigns", "$4.50\n+2\n     ", 1, 2, "6.5 "},
        ColumnSumRow{"shortLineStops", "100\n1\n200\n       ", 2, 1, "200 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontsTest, GetDoubleAtPosReadsBothSidesAndRefusesPastTheLine)
{
    Load(m_ter, "ab -12.5cd");
    double value = 0;
    // Column 5 is the 2 in the middle of the number. Reading goes left to the minus sign and right
    // to the 5, and the letters after it do not spoil the result.
    EXPECT_TRUE(m_ter.GetDoubleAtPos(0L, 5, value));
    EXPECT_DOUBLE_EQ(value, -12.5);
    EXPECT_FALSE(m_ter.GetDoubleAtPos(0L, 1, value));
    // The line has ten characters, 0 to 9, so column 10 is just past its end. The next call asks
    // for a line that does not exist.
    EXPECT_FALSE(m_ter.GetDoubleAtPos(0L, 10, value));
    EXPECT_FALSE(m_ter.GetDoubleAtPos(3L, 0, value));
}

// Totals have at most six decimals, no bare decimal point and no exponent, even for 1e20. What is
// too small for six decimals becomes 0.
TEST(StampSumTotal, FormatsWithoutTrailingZeros)
{
    EXPECT_EQ(stampsum::FormatTotal(13.5), "13.5 ");
    EXPECT_EQ(stampsum::FormatTotal(30.0), "30 ");
    EXPECT_EQ(stampsum::FormatTotal(-0.125), "-0.125 ");
    EXPECT_EQ(stampsum::FormatTotal(1.0 / 3), "0.333333 ");
    EXPECT_EQ(stampsum::FormatTotal(1e-9), "0 ");
    EXPECT_EQ(stampsum::FormatTotal(1e20), "100000000000000000000 ");
}

// --- Find and replace -------------------------------------------------------------------------------

class EditorFind : public FontsTest {
protected:
    // By default case is ignored and the term may be part of a word, as "x" is in "x1".
    CSearchSubKey Term(const std::string& text, bool caseSensitive = false, bool wholeWords = false)
    {
        CSearchSubKey term;
        term.CreateTextSubKey(text, caseSensitive, wholeWords, true, false);
        return term;
    }
    std::string Text() { return Engine().GetDocument().GetPlainText(); }
    // Replace All from the text's start; the number replaced.
    std::int32_t ReplaceAll(const std::string& what, const std::string& with)
    {
        CSearchFind find(Term(what));
        find.m_nMode = CSearchFind::ModeReplaceAll;
        find.m_sReplacement = with;
        // False starts at the edge of the text, true at the caret or selection. Callers therefore
        // need not place the caret first.
        EXPECT_TRUE(m_ter.Find(find, false));
        EXPECT_EQ(find.m_nResult, CSearchFind::ResultReplaced);
        return find.m_nReplaceCount;
    }
    std::pair<long, long> Sel()
    {
        long start = 0, end = 0;
        m_ter.GetSel(start, end);
        return {start, end};
    }
};

TEST_F(EditorFind, TheRestartFlagFlipsOnEveryMiss)
{
    Load(m_ter, "one two three");
    // The same object goes into every call below, because the restart flag is kept in it from one
    // search to the next.
    CSearchFind find(Term("two"));
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(find.m_nResult, CSearchFind::ResultSelected);
    EXPECT_EQ(Sel(), (std::pair<long, long>{4, 7}));
    EXPECT_TRUE(find.m_bFound);
    EXPECT_FALSE(find.m_bRestart);

    // One character after the selection's start: a miss, the caret there.
    EXPECT_FALSE(m_ter.Find(find, true));
    EXPECT_EQ(find.m_nResult, CSearchFind::ResultNotFound);
    EXPECT_TRUE(find.m_bRestart);
    // The miss also removes the selection. The caret ends at 5, one past the old selection's start
    // at 4.
    EXPECT_EQ(Sel().first, Sel().second);
    EXPECT_EQ(m_ter.GetCurPos(), 5);
    // From the caret: a miss again, the flag cleared.
    EXPECT_FALSE(m_ter.Find(find, true));
    EXPECT_FALSE(find.m_bRestart);
    // From the start of the text the term is found again.
    EXPECT_TRUE(m_ter.Find(find, false));
    EXPECT_EQ(Sel(), (std::pair<long, long>{4, 7}));
}

TEST_F(EditorFind, BackwardFindsTheHitsFromTheEnd)
{
    Load(m_ter, "ab x ab y ab");
    CSearchFind find(Term("ab"));
    find.m_bBackward = true;
    // Searching backward, false means from the end of the text, so the hit at 10 comes first.
    EXPECT_TRUE(m_ter.Find(find, false));
    EXPECT_EQ(Sel(), (std::pair<long, long>{10, 12}));
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(Sel(), (std::pair<long, long>{5, 7}));
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 2}));
    // The hit at 0 is selected and nothing lies before it, so this is a miss and sets the restart
    // flag just as a forward one does.
    EXPECT_FALSE(m_ter.Find(find, true));
    EXPECT_TRUE(find.m_bRestart);
}

TEST_F(EditorFind, ReplaceSelectsFirstThenReplacesTheSelectedHit)
{
    Load(m_ter, "say cat, cat");
    m_ter.SetCurPos(2);
    CSearchFind find(Term("cat"));
    find.m_nMode = CSearchFind::ModeReplace;
    find.m_sReplacement = "dog";
    // The caret at 2 is not on a hit, so the first press only selects the next one and changes
    // nothing.
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(find.m_nResult, CSearchFind::ResultSelected);
    EXPECT_EQ(find.m_nReplaceCount, 0);
    EXPECT_EQ(Sel(), (std::pair<long, long>{4, 7}));
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(find.m_nResult, CSearchFind::ResultReplaced);
    EXPECT_EQ(find.m_nReplaceCount, 1);
    EXPECT_EQ(Text(), "say dog, cat");
    // The inserted word is left selected, and the second "cat" is neither replaced nor selected
    // yet.
    EXPECT_EQ(Sel(), (std::pair<long, long>{4, 7}));
}

TEST_F(EditorFind, ReplaceAllDoesNotSearchWhatItInserted)
{
    Load(m_ter, "ab ab");
    // Each insertion holds the term twice. Searching it again would add new hits without end; the
    // count of 2 shows that the search goes on behind the insertion.
    EXPECT_EQ(ReplaceAll("ab", "abab"), 2);
    EXPECT_EQ(Text(), "abab abab");
}

TEST_F(EditorFind, ReplaceAllIsOneStepOfUndoWithTheCaretAfterTheLastHit)
{
    // The three hits lie in two paragraphs and one of them is bold, so the single undo step has to
    // span paragraphs and runs.
    Load(m_ter, "{\\rtf1 a cat\\par {\\b cat} and cat\\par dog}");
    EXPECT_EQ(ReplaceAll("cat", "tiger"), 3);
    EXPECT_EQ(Text(), "a tiger\r\ntiger and tiger\r\ndog");
    // Each paragraph break counts as one position: "a tiger" is 7 long, the break is 1 and "tiger
    // and tiger" is 15, so the last hit ends at 23.
    EXPECT_EQ(m_ter.GetCurPos(), 23);
    ASSERT_TRUE(Engine().Undo());
    EXPECT_EQ(Text(), "a cat\r\ncat and cat\r\ndog");
    // Nothing is left to undo, so the three replacements did not make steps of their own.
    EXPECT_FALSE(Engine().CanUndo());
}

TEST_F(EditorFind, ReplaceAllBackwardStopsAtTheFirstHit)
{
    Load(m_ter, "x1 x2 x3");
    // Position 5 is the space before "x3". Going backward from there meets the hits at 3 and 0,
    // and "x3" lies behind the starting point and stays.
    m_ter.SetCurPos(5);
    CSearchFind find(Term("x"));
    find.m_nMode = CSearchFind::ModeReplaceAllExact;
    find.m_bBackward = true;
    find.m_sReplacement = "yy";
    EXPECT_TRUE(m_ter.Find(find, true));
    EXPECT_EQ(find.m_nReplaceCount, 2);
    EXPECT_EQ(Text(), "yy1 yy2 x3");
}

TEST_F(EditorFind, ATermAcrossAParagraphBreakAndAReplacementWithALineEnd)
{
    Load(m_ter, "{\\rtf1 first end\\par start second\\par last}");
    CSearchFind find(Term("end\r\nstart"));
    EXPECT_TRUE(m_ter.Find(find, false));
    // "end" starts at 6, the break is the one position 9, and "start" ends at 15.
    EXPECT_EQ(Sel(), (std::pair<long, long>{6, 15}));
    find.m_nMode = CSearchFind::ModeReplaceAll;
    // A lone CR in the replacement makes a real paragraph break, which the plain text then shows
    // as CR LF.
    find.m_sReplacement = "A\rB";
    EXPECT_TRUE(m_ter.Find(find, false));
    EXPECT_EQ(find.m_nReplaceCount, 1);
    EXPECT_EQ(Text(), "first A\r\nB second\r\nlast");
}

TEST_F(EditorFind, PositionsCountCharactersAndObjects)
{
    Load(m_ter, "{\\rtf1 \\u252?ber {\\pict\\pngblip\\picw1\\pich1 89504e47} Gr\\u252?\\u223?e gr\\u252?\\u223?e}");
    // The search respects case and so passes over the capitalised word at 7. The final "e" is a
    // separate literal because it is a hex digit and would otherwise be read as part of the escape
    // before it.
    CSearchFind find(Term("gr\xC3\xBC\xC3\x9F" "e", true));
    EXPECT_TRUE(m_ter.Find(find, false));
    // Umlauts and the picture count as one position each: four letters, a space, the picture at 5,
    // a space, five letters and a space put the hit at 13. Counting UTF-8 bytes would give a
    // higher number.
    EXPECT_EQ(Sel(), (std::pair<long, long>{13, 18}));
    EXPECT_EQ(m_ter.GetSelectedText(), "gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(EditorFind, AReadOnlyTextIsFoundButNotReplaced)
{
    Load(m_ter, "cat cat");
    m_ter.SetReadOnly(TRUE);
    CSearchFind find(Term("cat"));
    find.m_nMode = CSearchFind::ModeReplaceAll;
    find.m_sReplacement = "dog";
    // Find still returns true: the hit is selected as in a plain search, and only the count and
    // the result tell that nothing was replaced.
    EXPECT_TRUE(m_ter.Find(find, false));
    EXPECT_EQ(find.m_nReplaceCount, 0);
    EXPECT_EQ(find.m_nResult, CSearchFind::ResultSelected);
    EXPECT_EQ(Text(), "cat cat");
}

}  // namespace
