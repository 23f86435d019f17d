/*
 * Drives CEditor through its public calls and checks the plain text, the RTF written from the
 * document, the caret and the undo state; a few tests call the free helpers for character borders
 * and case-blind comparison directly. The Editor fixture gives each test a fresh editor, while the
 * parameterised suites build their own for each row. Positions count characters, and a paragraph
 * end, a cell end, a row end or an embedded object takes one position, so they differ from byte
 * offsets in the plain text. Ranges are half open: the second position is not part of the range.
 */
#include "platform/ter/tereditor.h"

#include "platform/ter/terrtf.h"

#include <gtest/gtest.h>

namespace {

using namespace ter;

class Editor : public ::testing::Test {
protected:
    // Reads the text from the live document on each call, so it can be compared before and after
    // an edit. A paragraph end comes out as "\r\n" here, two characters for one position.
    std::string Text() const { return m_editor.GetDocument().GetPlainText(); }
    CEditor m_editor;
};

TEST_F(Editor, TypingMergesIntoOneUndoStep)
{
    // Five separate calls must end up in one undo step: the single Undo below empties the text and
    // leaves nothing more to undo. The caret runs along to 5 and Redo must bring it back there
    // too.
    for (const char* c : {"h", "e", "l", "l", "o"})
        ASSERT_TRUE(m_editor.TypeText(c));
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(m_editor.GetCaret(), 5u);
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(m_editor.CanUndo());
    ASSERT_TRUE(m_editor.Redo());
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(m_editor.GetCaret(), 5u);
}

TEST_F(Editor, ALineEndOrACaretMoveStartsANewStep)
{
    m_editor.TypeText("ab");
    m_editor.TypeText("\r\n");
    m_editor.TypeText("cd");
    // The jump to 0 closes the step that holds "cd", so "x" gets its own. That makes four steps in
    // all: "ab", the line end, "cd" and "x". The four undos below take them off in reverse, and
    // the fifth has nothing left and returns false.
    m_editor.SetCaret(0);
    m_editor.TypeText("x");
    EXPECT_EQ(Text(), "xab\r\ncd");
    m_editor.Undo();
    EXPECT_EQ(Text(), "ab\r\ncd");
    m_editor.Undo();
    EXPECT_EQ(Text(), "ab\r\n");
    m_editor.Undo();
    EXPECT_EQ(Text(), "ab");
    m_editor.Undo();
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(m_editor.Undo());
}

TEST_F(Editor, EveryEditUndoesToTheTextBefore)
{
    CDocument start;
    ASSERT_TRUE(ReadRtf("{\\rtf1 one {\\b two}\\par three\\par four}", start));
    m_editor.SetDocument(start);
    // The body of the RTF: font and colour tables only grow, undo or not.
    auto body = [this] {
        std::string rtf = WriteRtf(m_editor.GetDocument());
        // Cutting at \sectd leaves out the header with its tables, which may differ after an undo.
        // The writer has to emit that word: substr would throw if find returned npos.
        return rtf.substr(rtf.find("\\sectd"));
    };
    // Entry 0 is the state before any edit, so entry i is the state after i steps. Eight steps
    // give nine entries, and both vectors must grow together for the loops below to compare the
    // right states.
    std::vector<std::string> texts{Text()};
    std::vector<std::string> rtfs{body()};
    // Returns nothing because ASSERT_TRUE can be used only in a function returning void. The edit
    // itself has already run as the argument when the snapshots are taken.
    auto step = [&](bool ok) {
        ASSERT_TRUE(ok);
        texts.push_back(Text());
        rtfs.push_back(body());
    };
    // Each offset applies to the text as the steps before it left it, so changing or reordering
    // one step shifts what the later ones touch. The mix covers insertion with a line end,
    // deletion, formats, pasted RTF, replacement and an object.
    step(m_editor.InsertText(4, "new\r\nlines "));
    step(m_editor.DeleteRange(2, 12));
    step(m_editor.SetStyle(0, 5, TS_ITALIC, true));
    step(m_editor.SetFontFace(1, 3, "Courier New"));
    step(m_editor.InsertRtf(3, "{\\rtf1 {\\ul pasted}\\par more}"));
    step(m_editor.Replace(0, 2, "R"));
    // InsertObject returns a number rather than a bool. Zero means refused, as the read-only test
    // checks, so the comparison turns it into the success flag that step expects.
    step(m_editor.InsertObject(1, CEmbeddedObject()) > 0);
    step(m_editor.DeleteRange(0, m_editor.GetDocument().GetLength()));
    // Undoing step i must give state i - 1, so the loop starts at the last entry and stops before
    // 0, which has no step of its own. Comparing the RTF as well catches formats, fields and
    // objects that plain text would not show.
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(m_editor.Undo());
        EXPECT_EQ(Text(), texts[i - 1]) << "undo to step " << i - 1;
        EXPECT_EQ(body(), rtfs[i - 1]);
    }
    // Redo replays the same steps forwards from the start state, and must reach the same RTF after
    // each one, not just at the end.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(m_editor.Redo());
        EXPECT_EQ(body(), rtfs[i]) << "redo to step " << i;
    }
}

TEST_F(Editor, AnEditAfterUndoDropsTheRedo)
{
    m_editor.InsertText(0, "abc");
    m_editor.Undo();
    EXPECT_TRUE(m_editor.CanRedo());
    // A new edit starts a new branch of history. The undone "abc" was made against another text,
    // so it must no longer be offered for redo.
    m_editor.InsertText(0, "x");
    EXPECT_FALSE(m_editor.CanRedo());
}

TEST_F(Editor, AStyleSetWithoutASelectionIsTheLookOfWhatIsTypedNext)
{
    // The document stores a format number per position, so the style takes two lookups: position
    // to number, then number to format.
    auto styleAt = [&](std::size_t pos) {
        const CDocument& doc = m_editor.GetDocument();
        return doc.GetFormat(doc.GetFormatAt(pos)).nStyle;
    };
    m_editor.TypeText("ab");
    // With nothing selected the style is kept for the next typing and the text is left alone: "ab"
    // stays plain while GetTypingFormat already reports bold.
    m_editor.SetTypingStyle(TS_BOLD, true);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(styleAt(0), 0u);
    EXPECT_EQ(m_editor.GetDocument().GetFormat(m_editor.GetTypingFormat()).nStyle, TS_BOLD);
    m_editor.TypeText("c");
    m_editor.TypeText("d");
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(styleAt(1), 0u);
    EXPECT_EQ(styleAt(2), TS_BOLD);
    EXPECT_EQ(styleAt(3), TS_BOLD) << "typing on keeps the look of the text before";
    // Set off again, and typed: plain text follows the bold.
    m_editor.SetTypingStyle(TS_BOLD, false);
    m_editor.TypeText("e");
    EXPECT_EQ(styleAt(4), 0u);

    // A caret that moves, or a change of the text, drops the chosen look.
    m_editor.SetTypingStyle(TS_ITALIC, true);
    m_editor.SetCaret(1);
    // The caret was moved to 1 after italic was chosen, so "x" takes the plain look of its
    // surroundings and the text becomes "axbcde".
    m_editor.TypeText("x");
    EXPECT_EQ(styleAt(1), 0u);
    m_editor.SetTypingStyle(TS_ITALIC, true);
    // InsertText puts the caret behind what it inserted, so "z" lands at position 1, after "y". As
    // the text changed after italic was chosen, "z" must be plain.
    m_editor.InsertText(0, "y");
    m_editor.TypeText("z");
    EXPECT_EQ(Text(), "yzaxbcde");
    EXPECT_EQ(styleAt(1), 0u);
}

TEST_F(Editor, TypingReplacesTheSelection)
{
    m_editor.InsertText(0, "hello world");
    m_editor.Select(6, 11);
    // Removing "world" and typing "there" count as one step: a single Undo brings the selected
    // word back, with no state in between where it is merely gone.
    m_editor.TypeText("there");
    EXPECT_EQ(Text(), "hello there");
    m_editor.Undo();
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(Editor, ReadOnlyRefusesEdits)
{
    m_editor.InsertText(0, "fixed");
    // Clearing the flag first makes the last check meaningful: it can then be true only if a
    // refused call set it.
    m_editor.SetModified(false);
    m_editor.SetReadOnly(true);
    EXPECT_FALSE(m_editor.InsertText(0, "x"));
    EXPECT_FALSE(m_editor.TypeText("x"));
    EXPECT_FALSE(m_editor.DeleteRange(0, 2));
    EXPECT_FALSE(m_editor.SetStyle(0, 2, TS_BOLD, true));
    // The insertion of "fixed" is still on the undo stack, so this fails because of read-only and
    // not for want of a step.
    EXPECT_FALSE(m_editor.Undo());
    EXPECT_EQ(m_editor.InsertObject(0, CEmbeddedObject()), 0u);
    EXPECT_EQ(Text(), "fixed");
    EXPECT_FALSE(m_editor.IsModified());
}

TEST_F(Editor, ChangesAreAnnouncedAndMarkTheTextModified)
{
    int changes = 0;
    m_editor.SetChangeHandler([&] { ++changes; });
    EXPECT_FALSE(m_editor.IsModified());
    m_editor.InsertText(0, "a");
    m_editor.Undo();
    m_editor.Redo();
    // Insertion, undo and redo announce once each, so undo and redo count as changes of the text
    // just like an edit.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(m_editor.IsModified());
}

TEST_F(Editor, FormatsChangeKeepsTheSelection)
{
    m_editor.InsertText(0, "abcdef");
    m_editor.Select(1, 4);
    std::size_t from, to;
    m_editor.GetSelection(from, to);
    // Setting TS_ULINE must also set the underline kind to 1, checked below, as the kind is kept
    // in a field apart from the style bits. The selection is read again afterwards because a
    // format change must not collapse it.
    ASSERT_TRUE(m_editor.SetStyle(from, to, TS_BOLD | TS_ULINE, true));
    m_editor.GetSelection(from, to);
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 4u);
    const CDocument& doc = m_editor.GetDocument();
    EXPECT_EQ(doc.GetFormat(doc.GetFormatAt(2)).nStyle, TS_BOLD | TS_ULINE);
    EXPECT_EQ(doc.GetFormat(doc.GetFormatAt(2)).nUnderlineKind, 1);
    EXPECT_EQ(doc.GetFormat(doc.GetFormatAt(0)).nStyle, 0u);
    // Sizes go in as points and are stored as half points, so 18 becomes 36. The reference taken
    // above still shows the editor's current document after this edit.
    ASSERT_TRUE(m_editor.SetPointSize(from, to, 18));
    EXPECT_EQ(doc.GetFormat(doc.GetFormatAt(3)).nHalfPoints, 36);
    ASSERT_TRUE(m_editor.SetColor(from, to, RGB(1, 2, 3)));
    int color = doc.GetFormat(doc.GetFormatAt(3)).nColor;
    // In RTF, colour 0 is by custom the automatic colour, so a colour that was really set must get
    // a later entry. The check also guards the index used on the next line.
    ASSERT_GT(color, 0);
    EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(color)].rgb, RGB(1, 2, 3));
}

struct FindCase {
    const char* name;
    std::string text;
    std::string pattern;
    std::size_t start;
    std::uint32_t flags;
    // The position of the hit, or -1 when there is none, which is why it is signed while the start
    // is not.
    long long expected;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
    // instead of the bytes of the struct.
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
};

class EditorFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(EditorFind, FindsTheHit)
{
    CEditor editor;
    editor.InsertText(0, GetParam().text);
    EXPECT_EQ(editor.Find(GetParam().pattern, GetParam().start, GetParam().flags), GetParam().expected);
}

// "nextParagraph" expects 3 since x, the line end and y take one position each. "backward" from 7
// finds the hit at 4, but from 4 it must go on to 0: the hit that begins at the start does not
// count. "wholeWord" skips the match inside "abcd" and gives 5. An empty pattern finds nothing
// rather than matching everywhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorFind,
    ::testing::Values(FindCase{"forward", "abc abc", "abc", 1, SRCH_SEARCH, 4},
                      FindCase{"atStart", "abc abc", "abc", 0, SRCH_SEARCH, 0},
                      FindCase{"caseBlind", "ABC", "abc", 0, SRCH_SEARCH, 0},
                      FindCase{"caseMatters", "ABC abc", "abc", 0, SRCH_SEARCH | SRCH_CASE, 4},
                      FindCase{"backward", "abc abc", "abc", 7, SRCH_SEARCH | SRCH_UP, 4},
                      FindCase{"backwardBeforeHit", "abc abc", "abc", 4, SRCH_SEARCH | SRCH_UP, 0},
                      FindCase{"nextParagraph", "x\r\nyabc", "abc", 0, SRCH_SEARCH, 3},
                      FindCase{"wholeWord", "abcd abc", "abc", 0, SRCH_SEARCH | SRCH_WORD, 5},
                      FindCase{"nonLatinCaseBlind", "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
                               "\xD0\xBF\xD1\x80\xD0\xB8", 0, SRCH_SEARCH, 0},
                      FindCase{"accentedCaseBlind", "Caf\xC3\x89", "caf\xC3\xA9", 0, SRCH_SEARCH, 0},
                      FindCase{"missing", "abc", "zz", 0, SRCH_SEARCH, -1},
                      FindCase{"emptyPattern", "abc", "", 0, SRCH_SEARCH, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editor, ReplaceInsideALinkStaysInTheLink)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt old}} end}", doc));
    m_editor.SetDocument(doc);
    // Positions 4 to 7 are "old", the whole text of the link. Even with all of it replaced, the
    // new text must stay in field 0 and be written inside \fldrslt.
    ASSERT_TRUE(m_editor.Replace(4, 7, "new"));
    EXPECT_EQ(Text(), "see new end");
    EXPECT_EQ(m_editor.GetDocument().GetInsertField(5), 0);
    EXPECT_NE(WriteRtf(m_editor.GetDocument()).find("{\\fldrslt{new}}"), std::string::npos)
        << WriteRtf(m_editor.GetDocument());
}

// Letters change one for one: formats, objects, a field's code and
// paragraph ends stay, and the change undoes as one step.
TEST_F(Editor, ChangeLettersKeepsFormatsObjectsAndFieldsAndUndoesAsOneStep)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1 a{\\b b}{\\pict\\pngblip\\picw1\\pich1 89504e47}"
                        "{\\field{\\*\\fldinst HYPERLINK \"http://x/Ab\"}{\\fldrslt cd}}\\line e\\par f}",
                        doc));
    m_editor.SetDocument(doc);
    const std::size_t length = m_editor.GetDocument().GetLength();
    const std::string before = WriteRtf(m_editor.GetDocument());
    // The map is given the position and the code point, and returns the letter to put there.
    // Returning the same letter means no change.
    auto upper = [](std::size_t, char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    ASSERT_TRUE(m_editor.ChangeLetters(0, length, upper));
    const CDocument& now = m_editor.GetDocument();
    // The first string stands for line and paragraph ends, the second for objects. Both the \line
    // and the \par come out as "|", and the picture as "#".
    EXPECT_EQ(now.GetPlainText({"|", "#"}), "AB#CD|E|F");
    EXPECT_EQ(now.GetLength(), length);
    EXPECT_EQ(now.GetFormat(now.GetFormatAt(1)).nStyle, TS_BOLD);
    EXPECT_NE(WriteRtf(now).find("HYPERLINK \"http://x/Ab\""), std::string::npos);
    // Every letter is upper case by now. If this call still recorded an empty step, the one Undo
    // below would take back that step and not the change.
    EXPECT_FALSE(m_editor.ChangeLetters(0, length, upper)) << "nothing left to change: no step";
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(WriteRtf(m_editor.GetDocument()), before);
    EXPECT_FALSE(m_editor.CanUndo());

    // Only the range, and the map may not make a line end.
    ASSERT_TRUE(m_editor.ChangeLetters(1, 4, [](std::size_t pos, char32_t c) { return pos == 3 ? U'\r' : c + 1; }));
    EXPECT_EQ(m_editor.GetDocument().GetPlainText({"|", "#"}), "ac#cd|e|f");
    m_editor.SetReadOnly(true);
    EXPECT_FALSE(m_editor.ChangeLetters(0, length, upper));
}

// A border around characters is kept among the format's words: put on, read
// from another writer's words, taken off with all of them.
TEST(CharBorder, IsPutOnAndTakenOffWithItsWords)
{
    CCharFormat format;
    format.sExtra = "\\kerning2";
    EXPECT_FALSE(HasCharBorder(format));
    SetCharBorder(format, true);
    EXPECT_TRUE(HasCharBorder(format));
    // Setting the border twice must not add its words a second time. They go behind the words
    // already there, so taking them off leaves \kerning2 as it was.
    SetCharBorder(format, true);
    EXPECT_EQ(format.sExtra, "\\kerning2\\chbrdr\\brdrs\\brdrw10");
    SetCharBorder(format, false);
    EXPECT_EQ(format.sExtra, "\\kerning2");

    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1 a{\\chbrdr\\brdrdb\\brdrw15\\brsp20\\brdrcf1\\expnd2 b}c}", doc));
    // A copy, so that changing it below leaves the document's own format alone.
    CCharFormat boxed = doc.GetFormat(doc.GetFormatAt(1));
    EXPECT_TRUE(HasCharBorder(boxed));
    EXPECT_FALSE(HasCharBorder(doc.GetFormat(doc.GetFormatAt(0))));
    SetCharBorder(boxed, false);
    EXPECT_FALSE(HasCharBorder(boxed));
    EXPECT_EQ(boxed.sExtra.find("brdr"), std::string::npos) << boxed.sExtra;
    EXPECT_NE(boxed.sExtra.find("\\expnd2"), std::string::npos) << "other words stay: " << boxed.sExtra;
}

// Replacing many ranges at once gives what replacing them one by one from
// the last gives, and undoes as one step.
struct RangesCase {
    const char* name;
    const char* rtf;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const char* text;
};

class ReplaceRanges : public ::testing::TestWithParam<RangesCase> {};

TEST_P(ReplaceRanges, GivesWhatReplacingEachFromTheLastGives)
{
    const RangesCase& c = GetParam();
    CDocument doc;
    ASSERT_TRUE(ReadRtf(c.rtf, doc));
    auto body = [](const CEditor& e) {
        std::string rtf = WriteRtf(e.GetDocument());
        return rtf.substr(rtf.find("\\sectd"));
    };
    CEditor one;
    one.SetDocument(doc);
    // Where the last range's new text ends once every range is replaced.
    std::size_t lastEnd = 0, lengthThen = 0;
    // Goes from the last range to the first, so that a replacement does not shift the offsets of
    // the ranges still to come. The index is unsigned, hence the test before the decrement.
    for (std::size_t i = c.ranges.size(); i-- > 0;) {
        ASSERT_TRUE(one.Replace(c.ranges[i].first, c.ranges[i].second, c.text));
        // True on the first pass only, when the caret stands right behind the last range's new
        // text. The length is noted to measure later how far that point moves.
        if (i + 1 == c.ranges.size()) {
            lastEnd = one.GetCaret();
            lengthThen = one.GetDocument().GetLength();
        }
    }
    // The other replacements all lie before that point and move it by the change in length. For
    // "ab ab ab" with "xyz" the caret is at 9 after the first pass, and the other two add 1 each,
    // giving 11. When the text shrinks the unsigned difference wraps around, and the addition
    // wraps it back.
    lastEnd += one.GetDocument().GetLength() - lengthThen;
    CEditor all;
    all.SetDocument(doc);
    const std::string original = body(all);
    ASSERT_TRUE(all.ReplaceRanges(c.ranges, c.text));
    EXPECT_EQ(all.GetDocument().GetPlainText(), one.GetDocument().GetPlainText());
    EXPECT_EQ(body(all), body(one));
    EXPECT_EQ(all.GetDocument().GetLength(), one.GetDocument().GetLength());
    EXPECT_EQ(all.GetDocument().GetLineCount(), one.GetDocument().GetLineCount());
    EXPECT_EQ(all.GetCaret(), lastEnd);
    ASSERT_TRUE(all.Undo());
    EXPECT_EQ(body(all), original);
    // Holds only if all ranges went into one step and SetDocument left no step of its own.
    EXPECT_FALSE(all.CanUndo());
    ASSERT_TRUE(all.Redo());
    EXPECT_EQ(body(all), body(one));
}

// Offsets count positions in the text that was read, not in the RTF. In "inTableCells" the cell
// ends are at 2 and 5 and the row end at 6, so the last "ab" is 7 to 9. "utf8" counts characters,
// not bytes. "linesOverParagraphsAndLooks" mixes a lone CR, a lone LF and a CRLF in one
// replacement text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceRanges,
    ::testing::Values(
        RangesCase{"plainInOneParagraph", "{\\rtf1 ab ab ab}", {{0, 2}, {3, 5}, {6, 8}}, "xyz"},
        RangesCase{"acrossRunsOfTwoLooks", "{\\rtf1 a{\\b bc}d {\\i ab}cd}", {{1, 3}, {5, 7}}, "Q"},
        RangesCase{"manyParagraphs", "{\\rtf1 one two\\par two\\par\\par x two}", {{4, 7}, {8, 11}, {15, 18}}, "2"},
        RangesCase{"emptyText", "{\\rtf1 aXbXc\\par X}", {{1, 2}, {3, 4}, {6, 7}}, ""},
        RangesCase{"acrossAParagraphEnd", "{\\rtf1 ab\\par cd ab\\par cd}", {{1, 5}, {7, 11}}, "-"},
        RangesCase{"textWithALineEnd", "{\\rtf1 a;b;c}", {{1, 2}, {3, 4}}, "\r\n"},
        RangesCase{"linesOverParagraphsAndLooks",
                   "{\\rtf1 a{\\b ;b};c\\par\\pard\\qc x;y\\par {\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt p;q}}}",
                   {{1, 2}, {3, 4}, {7, 8}, {11, 12}}, "1\r2\n\r\n3"},
        RangesCase{"endingWithALineEnd", "{\\rtf1 one;two\\par three;}", {{3, 4}, {13, 14}}, ";\n"},
        RangesCase{"insideALink", "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt old}} old}",
                   {{4, 7}, {8, 11}}, "new"},
        RangesCase{"nextToAnObject", "{\\rtf1 ab{\\object\\objemb{\\*\\objdata 01}}ab}", {{0, 2}, {3, 5}}, "c"},
        RangesCase{"inTableCells", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl ab\\cell ab\\cell\\row\\pard ab}",
                   {{0, 2}, {3, 5}, {7, 9}}, "z"},
        RangesCase{"utf8", "{\\rtf1 \\u233?t\\u233? \\u233?}", {{0, 1}, {2, 3}, {4, 5}}, "\xC3\xA8\xC3\xA8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editor, ReplaceRangesRefusesRangesOutOfOrderOrOutsideTheText)
{
    m_editor.InsertText(0, "abcdef");
    // The four refusals are for ranges out of order, overlapping, past the end of the six letters,
    // and empty. A refused call must change nothing at all, as the text check shows.
    EXPECT_FALSE(m_editor.ReplaceRanges({{3, 4}, {1, 2}}, "x"));
    EXPECT_FALSE(m_editor.ReplaceRanges({{1, 3}, {2, 4}}, "x"));
    EXPECT_FALSE(m_editor.ReplaceRanges({{4, 9}}, "x"));
    EXPECT_FALSE(m_editor.ReplaceRanges({{2, 2}}, "x"));
    EXPECT_EQ(Text(), "abcdef");
    m_editor.SetReadOnly(true);
    EXPECT_FALSE(m_editor.ReplaceRanges({{0, 1}}, "x"));
    EXPECT_EQ(Text(), "abcdef");
}

TEST_F(Editor, TextTypedAtARowEndGoesIntoTheLastCell)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\trowd\\cellx1000\\intbl a\\cell\\row\\pard b}", doc));
    m_editor.SetDocument(doc);
    m_editor.SetCaret(2);   // the row's end
    m_editor.TypeText("x");
    // The row end itself holds no text, so "x" goes in before the cell's end mark. The first
    // paragraph must still end as a cell, or the table would fall apart.
    EXPECT_EQ(Text(), "ax\r\n\r\nb");
    EXPECT_EQ(m_editor.GetDocument().m_vParas[0].eEnd, EParaEnd::Cell);
    m_editor.Undo();
    EXPECT_EQ(Text(), "a\r\n\r\nb");
}

TEST(EqualsIgnoreCase, ComparesLettersOfManyScripts)
{
    EXPECT_TRUE(EqualsIgnoreCase("Image.PNG", "image.png"));
    EXPECT_TRUE(EqualsIgnoreCase("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(EqualsIgnoreCase("\xD0\x96", "\xD0\xB6"));
    EXPECT_FALSE(EqualsIgnoreCase("a", "b"));
    // A string must not equal a longer one that merely begins with it.
    EXPECT_FALSE(EqualsIgnoreCase("ab", "a"));
}

}  // namespace

namespace {

// A font given to part of a text without a font table once took the default
// font's number, so the rest of the text changed font too.
TEST(EditorRegression, NewFontDoesNotBecomeTheDefaultFont)
{
    ter::CEditor editor;
    editor.InsertText(0, "plain mono");
    ASSERT_TRUE(editor.SetFontFace(6, 10, "Courier New"));
    const ter::CDocument& doc = editor.GetDocument();
    const ter::CCharFormat& plain = doc.GetFormat(doc.GetFormatAt(0));
    const ter::CCharFormat& mono = doc.GetFormat(doc.GetFormatAt(7));
    // -1 means the text names no font and follows the default. The new font's number must
    // therefore differ from the default font's, or this text would take on Courier New as well.
    EXPECT_EQ(plain.nFont, -1);
    ASSERT_NE(doc.FindFont(mono.nFont), nullptr);
    EXPECT_NE(mono.nFont, doc.m_nDefaultFont);
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(ter::WriteRtf(doc), back));
    // After writing and reading back, the default number must still have no font behind it;
    // otherwise the fault would only show up in saved files.
    EXPECT_EQ(back.FindFont(back.m_nDefaultFont), nullptr);
}

}  // namespace
