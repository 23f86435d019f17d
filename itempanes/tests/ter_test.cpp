/*
 * Drives the CTer editor control through a real window: text is loaded, a command is run, and the
 * resulting lines, caret or selection are compared. In the expected strings "|" stands between
 * lines, whether a paragraph end or a plain line break parts them. Positions count characters from
 * the start of the text, with one for each break. SetSel takes the last character to be included,
 * while GetSel gives the position after it, so the two differ by one at the end. The parameterised
 * fixtures build on the same base, which puts a test clipboard in place before the editor is
 * created.
 */
#include "itempanes/Ter.h"
#include "itempanes/tests/editor_fixture.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

class TerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TerSetClipboard(&m_clipboard);
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 7));
        ASSERT_NE(m_ter.GetTerWindow(), nullptr);
    }
    // The clipboard is a member of the fixture, so the pointer to it is withdrawn before it is
    // destroyed.
    void TearDown() override { TerSetClipboard(nullptr); }

    CTestClipboard m_clipboard;
    CTer m_ter;
};

TEST_F(TerTest, CreatesItsEditorWithTheDefaultStyle)
{
    // Masking first means that the listed style bits must all be set, while further bits do not
    // matter.
    EXPECT_EQ(m_ter.GetStyle() & 0x50800049u, 0x50800049u);
    EXPECT_EQ(m_ter.GetDlgCtrlID(), 7u);
    EXPECT_TRUE(IsTerWindow(m_ter.GetTerWindow()));
}

TEST_F(TerTest, DestroyingTheWindowEndsTheEditor)
{
    // The handle is kept beforehand because the object gives null once its window is gone. Later
    // calls on the object must then answer false or 0 instead of reaching for an editor.
    HWND ter = m_ter.GetTerWindow();
    m_ter.DestroyWindow();
    EXPECT_FALSE(IsTerWindow(ter));
    EXPECT_EQ(m_ter.GetTerWindow(), nullptr);
    EXPECT_FALSE(m_ter.MenuEnable(ID_TER_SELECT_ALL));
    EXPECT_EQ(m_ter.GetLineCount(), 0);
}

struct SSelRow {
    const char* name;
    long start, end;          // SetSel
    long wantStart, wantEnd;  // GetSel
};

class TerSelection : public TerTest, public ::testing::WithParamInterface<SSelRow> {};

TEST_P(TerSelection, SetSelThenGetSel)
{
    Load(m_ter, "hello world");
    // Without an earlier selection, the "Deselect" row could pass even if SetSel did nothing.
    m_ter.SetSel(3, 5);   // something selected first
    const SSelRow& row = GetParam();
    m_ter.SetSel(row.start, row.end, TRUE);
    // No row expects -7, so a GetSel that leaves its arguments alone is noticed.
    long start = -7, end = -7;
    m_ter.GetSel(start, end);
    EXPECT_EQ(start, row.wantStart);
    EXPECT_EQ(end, row.wantEnd);
}

// The text has 11 characters. An end of -1 means up to the end, giving 0 to 11; an end of 4 is
// included, so GetSel says 5; and 40 is cut back to 11.
INSTANTIATE_TEST_SUITE_P(Rows, TerSelection,
                         ::testing::Values(SSelRow{"Deselect", -1, 0, 0, 0}, SSelRow{"All", 0, -1, 0, 11},
                                           SSelRow{"EndIsIncluded", 2, 4, 2, 5},
                                           SSelRow{"PastTheEndClamps", 8, 40, 8, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerTest, BackwardSelectionStillGivesStartBeforeEnd)
{
    Load(m_ter, "hello world");
    // With -1 as the column, the number before it is a position in the whole text, so this selects
    // from 9 back to 2. Elsewhere the same call takes a line and a column.
    TerSelectBlock(m_ter.GetTerWindow(), 9, -1, 2, -1, FALSE);
    long start = 0, end = 0;
    m_ter.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);
}

TEST_F(TerTest, ReplaceSelAndClear)
{
    Load(m_ter, "hello world");
    m_ter.SetSel(0, 4);
    m_ter.ReplaceSel("HELLO");
    EXPECT_EQ(Lines(m_ter), "HELLO world");
    m_ter.SetCurPos(3);
    m_ter.Clear();   // a caret without a selection: nothing goes
    EXPECT_EQ(Lines(m_ter), "HELLO world");
    // Positions 5 to 10 are the space and "world", six characters with the end included.
    m_ter.SetSel(5, 10);
    m_ter.Clear();
    EXPECT_EQ(Lines(m_ter), "HELLO");
}

TEST_F(TerTest, LinesAndTheirLengths)
{
    // The lines start at 0, 4, 14 and 15: each start is the one before it plus that line's length
    // and one for the break. The empty third line still takes up one position.
    Load(m_ter, "one\ntwo words\n\nlast");
    EXPECT_EQ(m_ter.GetLineCount(), 4);
    EXPECT_EQ(m_ter.LineLength(0), 3);
    EXPECT_EQ(m_ter.LineLength(1), 9);
    EXPECT_EQ(m_ter.LineLength(2), 0);
    EXPECT_EQ(m_ter.LineIndex(1), 4);
    EXPECT_EQ(m_ter.LineIndex(3), 15);
    EXPECT_EQ(m_ter.LineFromChar(5), 1);
    m_ter.SetCurPos(16);
    // An argument of -1 means the line of the caret, here the last one, since 16 lies one past its
    // start at 15. With a selection it means the first selected line instead.
    EXPECT_EQ(m_ter.LineFromChar(-1), 3);
    EXPECT_EQ(m_ter.LineIndex(-1), 15);
    EXPECT_EQ(m_ter.LineLength(-1), 4);
    // A selection from line 1 column 4 to line 3 column 2: the last line's
    // length plus the first column less the last.
    TerSelectBlock(m_ter.GetTerWindow(), 1, 4, 3, 2, FALSE);
    EXPECT_EQ(m_ter.LineFromChar(-1), 1);
    EXPECT_EQ(m_ter.LineLength(-1), 4 + 4 - 2);
}

TEST_F(TerTest, GetLineTakesAnyLengthAndNeverCutsACharacter)
{
    std::string longLine(3000, 'x');
    longLine += "\xC3\xA9nd";   // é at byte 3000
    // The RTF escape gives one character, but GetLine counts bytes and é takes two in UTF-8, so
    // the line is 3000 + 2 + 2 = 3004 bytes long.
    Load(m_ter, "{\\rtf1\\ansi " + std::string(3000, 'x') + "\\'e9nd}");
    std::string buffer(4000, '\0');
    EXPECT_EQ(m_ter.GetLine(0, buffer.data(), 4000), 3004);
    EXPECT_EQ(buffer.substr(0, 3004), longLine);
    // Room for half of é: it stays out.
    char small[3001];
    EXPECT_EQ(m_ter.GetLine(0, small, 3001), 3000);
    // A line number past the end yields 0 bytes, as an empty line would.
    EXPECT_EQ(m_ter.GetLine(5, small, 3001), 0);
}

TEST_F(TerTest, ParagraphMarksCountedBetweenLines)
{
    Load(m_ter, "{\\rtf1 a\\line b\\par c\\par d}");
    // Lines: "a" (ends by a line break), "b", "c", "d".
    EXPECT_EQ(m_ter.GetParaMarksCount(0, 0, 3, 0), 2);
    EXPECT_EQ(m_ter.GetParaMarksCount(0, 0, 1, 0), 0);
}

// Shared by the joining and the line deletion tests: the text to load, the caret position, and the
// lines wanted afterwards.
struct SEditRow {
    const char* name;
    const char* text;
    long caret;
    const char* want;
};

class TerJoinParagraph : public TerTest, public ::testing::WithParamInterface<SEditRow> {};

TEST_P(TerJoinParagraph, JoinsTheCaretsParagraphWithTheNext)
{
    const SEditRow& row = GetParam();
    Load(m_ter, row.text);
    m_ter.SetCurPos(row.caret);
    m_ter.JoinParagraph(TRUE);
    EXPECT_EQ(Lines(m_ter), row.want);
    EXPECT_EQ(m_ter.GetCurPos(), row.caret);
}

// Joining puts a space where the paragraph end was. That holds for an empty neighbour too, hence
// "ab " in the third row. In the row with a line break the caret is on "ab", yet the join happens
// after "cd", where the paragraph ends.
INSTANTIATE_TEST_SUITE_P(
    Rows, TerJoinParagraph,
    ::testing::Values(SEditRow{"FirstOfTwo", "ab\ncd", 1, "ab cd"},
                      SEditRow{"MiddleLine", "ab\ncd\nef", 4, "ab|cd ef"},
                      SEditRow{"EmptyParagraph", "ab\n\ncd", 0, "ab |cd"},
                      SEditRow{"PastALineBreak", "{\\rtf1 ab\\line cd\\par ef}", 0, "ab|cd ef"},
                      // Nothing follows the last paragraph: nothing changes.
                      SEditRow{"LastLine", "ab\ncd", 4, "ab|cd"},
                      SEditRow{"SingleLine", "abc", 1, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerTest, JoinParagraphWithoutAParagraphEndLeavesTheTextUnmodified)
{
    Load(m_ter, "abc");
    m_ter.SetModify(FALSE);
    m_ter.JoinParagraph(TRUE);
    EXPECT_FALSE(m_ter.GetModify());
}

TEST_F(TerTest, JoinParagraphsOfASelection)
{
    Load(m_ter, "one\ntwo\nthree\nfour");
    TerSelectBlock(m_ter.GetTerWindow(), 0, 1, 2, 2, FALSE);
    m_ter.JoinParagraphs();
    EXPECT_EQ(Lines(m_ter), "one two three|four");
    long start = 0, end = 0;
    m_ter.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 10);
}

class TerDelLine : public TerTest, public ::testing::WithParamInterface<SEditRow> {};

TEST_P(TerDelLine, DeletesTheCaretsLine)
{
    const SEditRow& row = GetParam();
    Load(m_ter, row.text);
    m_ter.SetCurPos(row.caret);
    m_ter.DelLine();
    EXPECT_EQ(Lines(m_ter), row.want);
}

// In the "Last" row the caret at 7 is in "ef", whose text goes while the break before it stays. In
// "EmptyLast" position 4 is the empty line after both breaks, so there is nothing to take away.
INSTANTIATE_TEST_SUITE_P(Rows, TerDelLine,
                         ::testing::Values(SEditRow{"First", "ab\ncd\nef", 1, "cd|ef"},
                                           SEditRow{"Middle", "ab\ncd\nef", 3, "ab|ef"},
                                           // The last line keeps its place and loses its characters.
                                           SEditRow{"Last", "ab\ncd\nef", 7, "ab|cd|"},
                                           SEditRow{"Only", "abc", 0, ""},
                                           SEditRow{"EmptyLast", "ab\n\n", 4, "ab||"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerTest, SerializeRoundTripClearsTheModifiedFlag)
{
    Load(m_ter, "{\\rtf1 {\\b bold} and plain\\par second}");
    m_ter.SetModify(TRUE);
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        m_ter.Serialize(archive);
        archive.Close();
    }
    EXPECT_FALSE(m_ter.GetModify());
    // The text is stored behind a DWORD with its length, so more than four bytes shows that text
    // followed.
    ASSERT_GT(file.GetLength(), 4u);

    CTer other;
    ASSERT_TRUE(other.Create(0, RECT{0, 0, 100, 100}, nullptr, 8));
    file.Seek(0, CFile::begin);
    {
        CArchive archive(&file, CArchive::load);
        other.Serialize(archive);
    }
    EXPECT_EQ(Lines(other), "bold and plain|second");
    // "bold" kept its look apart from "plain".
    EXPECT_NE(TerGetFontId(other.GetTerWindow(), 0, 1), TerGetFontId(other.GetTerWindow(), 0, 10));
}

TEST_F(TerTest, AShortArchiveIsRefusedWithTheEditorUnchanged)
{
    Load(m_ter, "kept text");
    m_ter.SetModify(FALSE);
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        // The length promises 1000 bytes but 9 follow. Serialize has to find that out before it
        // replaces the text, or "kept text" would be lost.
        archive << static_cast<DWORD>(1000);
        archive.Write("{\\rtf1 x}", 9);
        archive.Close();
    }
    file.Seek(0, CFile::begin);
    CArchive archive(&file, CArchive::load);
    try {
        m_ter.Serialize(archive);
        FAIL() << "a short archive was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    EXPECT_EQ(Lines(m_ter), "kept text");
    EXPECT_FALSE(m_ter.GetModify());
}

TEST_F(TerTest, SerializeRawTakesTheWholeFile)
{
    CMemFile file;
    // These 20 bytes are bare RTF with no length in front, the form in which SerializeRaw differs
    // from Serialize.
    file.Write("{\\rtf1 raw\\par text}", 20);
    file.Seek(0, CFile::begin);
    {
        CArchive archive(&file, CArchive::load);
        m_ter.SerializeRaw(archive);
    }
    EXPECT_EQ(Lines(m_ter), "raw|text");
}

TEST_F(TerTest, UndoAnswersTrueAlsoWithNothingToUndo)
{
    Load(m_ter, "text");
    EXPECT_FALSE(m_ter.CanUndo());
    EXPECT_TRUE(m_ter.Undo());
    m_ter.SetSel(0, 0);
    m_ter.ReplaceSel("T");
    EXPECT_EQ(Lines(m_ter), "Text");
    EXPECT_TRUE(m_ter.CanUndo());
    // The deletion and the insertion are a step each.
    EXPECT_TRUE(m_ter.Undo());
    EXPECT_TRUE(m_ter.Undo());
    EXPECT_EQ(Lines(m_ter), "text");
    EXPECT_FALSE(m_ter.CanUndo());
}

TEST_F(TerTest, ClipboardCommandsThroughTheEditor)
{
    Load(m_ter, "copy me");
    m_ter.SetSel(0, 3);
    EXPECT_TRUE(m_ter.Copy());
    EXPECT_EQ(m_clipboard.m_sText, "copy");
    m_ter.SetCurPos(7);
    EXPECT_TRUE(m_ter.Paste());
    EXPECT_EQ(Lines(m_ter), "copy mecopy");
    // On a read-only editor both changing commands answer false, and the text stays as the paste
    // before left it.
    m_ter.SetReadOnly(TRUE);
    m_ter.SetSel(0, 3);
    EXPECT_FALSE(m_ter.Cut());
    EXPECT_FALSE(m_ter.Paste());
    EXPECT_EQ(Lines(m_ter), "copy mecopy");
}

}  // namespace
