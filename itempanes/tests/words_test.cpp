/*
 * Checks the editor's word, sentence and trailing-blank operations on a live CQBTer window. A test
 * loads a text, sets the caret or a selection, runs one operation and compares the result through
 * Lines, which shows line breaks as "|". Positions are character offsets from 0, and a selection's
 * end is exclusive. Deleting a word goes through its WM_COMMAND id, the other operations through
 * direct calls.
 */
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "platform/ter/tests/testimages.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

class Words : public ::testing::Test {
protected:
    // The window is created here and not in a constructor because ASSERT_TRUE needs a function
    // returning void; when it fails, googletest skips the test body.
    void SetUp() override { ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1)); }
    HWND Ter() const { return m_ter.GetTerWindow(); }
    CQBTer m_ter;
};

// caret is an offset into text, and want has the form that Lines returns. name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct SWordRow {
    const char* name;
    const char* text;
    long caret;
    const char* want;
};

// Words already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DeleteWord : public Words, public ::testing::WithParamInterface<SWordRow> {};

TEST_P(DeleteWord, DeletesFromTheCaret)
{
    const SWordRow& row = GetParam();
    Load(m_ter, row.text);
    m_ter.SetCurPos(row.caret);
    m_ter.SendMessage(WM_COMMAND, ID_QBX_DELETE_WORD, 0);
    EXPECT_EQ(Lines(m_ter), row.want);
}

// In "hello   world again" with the caret at 2, "llo" and two of the three blanks go, which leaves
// "he world again". On punctuation only that character goes, and at the end of the text nothing
// does. The non-ASCII literal is split before "e" because a hex escape would otherwise take that
// letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteWord,
    ::testing::Values(
        // At a word's start: the word and every blank after it.
        SWordRow{"AtLineStart", "hello  world", 0, "world"},
        SWordRow{"AfterABlank", "one two   three", 4, "one three"},
        // Inside a word: its rest, and one blank stays.
        SWordRow{"InsideAWord", "hello   world again", 2, "he world again"},
        SWordRow{"OnPunctuation", "a,b", 1, "ab"},
        SWordRow{"OnABlankAfterAWord", "ab  cd", 2, "ab cd"},
        SWordRow{"NonAsciiWord", "gr\xC3\xBC\xC3\x9F" "e Welt", 0, "Welt"},
        SWordRow{"AtTheEnd", "abc def", 7, "abc def"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Words, DeleteWordDeletesASelectionAndNothingInAReadOnlyEditor)
{
    Load(m_ter, "keep this text");
    m_ter.SetSel(5, 9);   // "this "
    m_ter.SendMessage(WM_COMMAND, ID_QBX_DELETE_WORD, 0);
    EXPECT_EQ(Lines(m_ter), "keep text");
    m_ter.SetReadOnly(TRUE);
    // In a writable editor the command would delete "keep " from here, so an unchanged text shows
    // that the read-only state stopped it.
    m_ter.SetCurPos(0);
    m_ter.SendMessage(WM_COMMAND, ID_QBX_DELETE_WORD, 0);
    EXPECT_EQ(Lines(m_ter), "keep text");
}

TEST_F(Words, TheCurrentWordAndTheWordBeforeTheCaret)
{
    Load(m_ter, "alpha beta, gamma");
    // Offset 7 lies between "b" and "eta": the word's start is only what stands before the caret,
    // while selecting takes the whole word.
    m_ter.SetCurPos(7);
    EXPECT_EQ(m_ter.GetCurrentWordStart(), "b");
    ASSERT_TRUE(m_ter.SelectCurrentWord());
    EXPECT_EQ(m_ter.GetSelectedText(), "beta");
    // Offset 11 is just behind the comma, so no word touches the caret from the left.
    m_ter.SetCurPos(11);
    EXPECT_EQ(m_ter.GetCurrentWordStart(), "");
}

TEST_F(Words, SentenceCaseUpperCasesOnlySentenceStarts)
{
    Load(m_ter, "hello. world");
    // Without a selection only the word at the caret changes: "hello" also starts a sentence but
    // stays in lower case. The caret must not move.
    m_ter.SetCurPos(9);
    ASSERT_TRUE(m_ter.SentenceFontCase());
    EXPECT_EQ(Lines(m_ter), "hello. World");
    EXPECT_EQ(m_ter.GetCurPos(), 9);

    Load(m_ter, "hello. world");
    m_ter.SetCurPos(3);
    m_ter.SentenceFontCase();
    EXPECT_EQ(Lines(m_ter), "Hello. world");

    Load(m_ter, "hello. world, again");
    // The selection covers the whole text, so both sentence starts change, while "again" follows a
    // comma and stays.
    m_ter.SetSel(0, -1);
    m_ter.SentenceFontCase();
    EXPECT_EQ(Lines(m_ter), "Hello. World, again");
}

TEST_F(Words, SentenceStarts)
{
    // Each position is that of a word's first character, so the check has to look back over the
    // blank to the mark before it.
    Load(m_ter, "One! two? three. four, 5 six");
    EXPECT_TRUE(m_ter.IsSentenceStart(0));
    EXPECT_TRUE(m_ter.IsSentenceStart(5));    // after "!"
    EXPECT_TRUE(m_ter.IsSentenceStart(10));   // after "?"
    EXPECT_TRUE(m_ter.IsSentenceStart(17));   // after "."
    EXPECT_FALSE(m_ter.IsSentenceStart(23));  // after ","
    EXPECT_FALSE(m_ter.IsSentenceStart(25));  // after a digit
}

TEST_F(Words, CapitalizeWords)
{
    Load(m_ter, "one two three");
    m_ter.SetCurPos(5);
    m_ter.CapitalizeWords();
    EXPECT_EQ(Lines(m_ter), "one Two three");
    m_ter.SetSel(0, -1);
    m_ter.CapitalizeWords();
    EXPECT_EQ(Lines(m_ter), "One Two Three");
}

TEST_F(Words, TrailingBlankLinesAndBlanksGoAndTheCaretReturns)
{
    // The tail runs from the blanks behind "words" through three more lines that hold nothing but
    // blanks or tabs.
    Load(m_ter, "first\nlast words  \t\n\n \n\t");
    m_ter.SetCurPos(2);
    m_ter.RemoveTrailingWhiteSpace();
    EXPECT_EQ(Lines(m_ter), "first|last words");
    EXPECT_EQ(m_ter.GetCurPos(), 2);
}

TEST_F(Words, ATrailingPictureStays)
{
    std::string png = testimages::MakePng(2, 2, 0, 200, 0);
    // The picture counts as one character of the line and is not blank, so removal stops behind
    // it: the two blanks and the paragraph ends go, the blank before the picture stays.
    Load(m_ter, "{\\rtf1\\ansi text {\\pict\\pngblip\\picw2\\pich2 " + testimages::Hex(png) + "}  \\par \\par}");
    m_ter.RemoveTrailingWhiteSpace();
    EXPECT_EQ(m_ter.GetLineCount(), 1);
    EXPECT_EQ(m_ter.LineLength(0), 6);   // "text ", the picture
    EXPECT_NE(TerGetFontParam(Ter(), TerGetFontId(Ter(), 0, 5), TER_OBJ_IS_PICTURE), 0);
}

TEST_F(Words, OneBlankLineKeepsItsFirstCharacter)
{
    // With nothing but blanks the removal stops at the first character, so the text never becomes
    // empty.
    Load(m_ter, "   ");
    m_ter.RemoveTrailingWhiteSpace();
    EXPECT_EQ(Lines(m_ter), " ");
}

}  // namespace
