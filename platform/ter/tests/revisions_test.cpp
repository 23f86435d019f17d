// Tracked changes in the editor: what typing and deleting mark while
// tracking is on, their RTF, and walking, accepting and rejecting them.
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"
#include "platform/wintypes/clock.h"

#include <gtest/gtest.h>

namespace {

using namespace ter;

// Each test starts with "one two three" as plain text, an author set and tracking on. Changes are
// read back as short strings, so a test can state the text and its marks after each step.
class Revisions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_editor.SetRevisionAuthor("Ada Lovelace");
        m_editor.InsertText(0, "one two three");
        // Drops the undo steps so far, so that undoing everything in a test ends at "one two
        // three" and not at an empty document. Tracking goes on only afterwards, or the starting
        // text would itself be a tracked insertion.
        m_editor.Reset();
        m_editor.SetTrackChanges(true);
    }
    std::string Text() const { return m_editor.GetDocument().GetPlainText({"|", "#"}); }
    std::vector<SRevision> Changes() const { return m_editor.GetDocument().GetRevisions(); }
    // The changes as text: "+" inserted, "-" deleted, in order.
    std::string Marks() const
    {
        // A blank is added after each change, so an inserted "new " reads "+new  " with two.
        std::string out;
        const CDocument& doc = m_editor.GetDocument();
        for (const SRevision& r : Changes())
            out += (r.nKind == REV_INSERTED ? "+" : "-") + doc.GetPlainText(r.nFrom, r.nTo, {"|", "#"}) + " ";
        return out;
    }

    // Declared before the editor, so it is in place when the editor is built and outlives it.
    wintypes::CScopedManualClock m_clock;
    CEditor m_editor;
};

TEST_F(Revisions, TypingAndDeletingAreMarkedAndUndoRestoresEachStep)
{
    m_editor.SetCaret(4);
    ASSERT_TRUE(m_editor.TypeText("new "));
    EXPECT_EQ(Text(), "one new two three");
    EXPECT_EQ(Marks(), "+new  ");
    const SRevision typed = Changes().front();
    EXPECT_EQ(m_editor.GetDocument().m_vRevAuthors.at(static_cast<std::size_t>(typed.nAuthor)), "Ada Lovelace");
    // The manual clock gives its start time, so the stamp can be compared exactly; 0 is what a
    // change without a time has, as the RTF tests below show.
    EXPECT_EQ(typed.nTime, DttmFromUtcTicks(wintypes::CManualClock::kStartUtcTicks));
    EXPECT_NE(typed.nTime, 0u);

    // Backspace over "two": the characters stay, marked; the caret goes back.
    m_editor.SetCaret(11);
    // Three deletions of one character each grow into one change. The range is taken from the
    // caret each time, because a tracked deletion moves the caret though the text keeps its
    // length.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_editor.DeleteRange(m_editor.GetCaret() - 1, m_editor.GetCaret()));
    EXPECT_EQ(Text(), "one new two three");
    EXPECT_EQ(m_editor.GetCaret(), 8u);
    EXPECT_EQ(Marks(), "+new  -two ");
    // Delete forward walks over text already taken out.
    ASSERT_TRUE(m_editor.DeleteRange(8, 9));
    EXPECT_EQ(m_editor.GetCaret(), 9u);
    // The author's own insertion goes at once.
    ASSERT_TRUE(m_editor.DeleteRange(4, 8));
    EXPECT_EQ(Text(), "one two three");
    EXPECT_EQ(Marks(), "-two ");
    // Typed over a selection: the selection is taken out, the typing put in.
    m_editor.Select(8, 13);
    ASSERT_TRUE(m_editor.TypeText("3"));
    EXPECT_EQ(Text(), "one two three3");
    EXPECT_EQ(Marks(), "-two -three +3 ");

    // Typing over the selection takes two steps to undo: first the "3", then the mark on "three".
    // The third undo brings back the author's own insertion together with its mark.
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(Marks(), "-two -three ");
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(Marks(), "-two ");
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(Text(), "one new two three");
    EXPECT_EQ(Marks(), "+new  -two ");
    while (m_editor.CanUndo())
        m_editor.Undo();
    EXPECT_EQ(Text(), "one two three");
    EXPECT_EQ(Marks(), "");
}

TEST_F(Revisions, WithoutTrackingTypingNextToAChangeIsPlain)
{
    m_editor.SetCaret(3);
    m_editor.TypeText("!");
    m_editor.SetTrackChanges(false);
    m_editor.SetCaret(4);
    // Typed right behind the tracked "!", which must not pass its mark on.
    m_editor.TypeText("?");
    EXPECT_EQ(Marks(), "+! ");
    m_editor.DeleteRange(0, 1);
    EXPECT_EQ(Text(), "ne!? two three");
}

TEST_F(Revisions, AChangeTakesInTheParagraphEndsBetweenItsCharacters)
{
    // Position 13 is the end of the text. The paragraph end inside the typed text belongs to the
    // insertion, so a single change spans both paragraphs.
    m_editor.SetCaret(13);
    m_editor.TypeText(" four\r\nfive");
    EXPECT_EQ(Marks(), "+ four|five ");
    // Rejecting it joins the paragraphs back.
    m_editor.SetCaret(15);
    // An empty range acts on the change around that position; false rejects. As the paragraph end
    // is rejected too, the two paragraphs become one again.
    ASSERT_TRUE(m_editor.ResolveRevisions(15, 15, false));
    EXPECT_EQ(Text(), "one two three");
    EXPECT_EQ(m_editor.GetDocument().m_vParas.size(), 1u);
}

// Walking, accepting and rejecting from the caret or over a selection,
// and all at once; each undoes as one step.
struct WalkRow {
    const char* name;
    UINT command;
    long from, to;           // the selection (from == to: the caret)
    // 1 when the command found a change to act on, 0 when there was none; text and marks then have
    // to be as before.
    LRESULT result;
    const char* text;        // afterwards
    const char* marks;
    // Checked for the two walking commands only; the other rows hold zeros.
    long selFrom, selTo;     // the selection afterwards
};

class RevisionCommands : public ::testing::TestWithParam<WalkRow> {};

// "a +b c -d e +f": three changes.
TEST_P(RevisionCommands, ActOnTheChangeAtTheCaretTheNextOneOrAll)
{
    const WalkRow& row = GetParam();
    HWND window = CreateTerWindow(0, 0, 300, 200, 1, nullptr, 0);
    ASSERT_NE(window, nullptr);
    // Entry 1 of the table is Grace, the author of the three changes. The rows count on these
    // positions: b at 2 to 3, d at 6 to 7 and f at 10 to 11.
    const std::string rtf = "{\\rtf1{\\*\\revtbl {Unknown;}{Grace;}}a {\\revised\\revauth1 b} c "
                            "{\\deleted\\revauthdel1 d} e {\\revised\\revauth1 f}}";
    ASSERT_TRUE(TerInsertRtf(window, reinterpret_cast<const BYTE*>(rtf.data()), static_cast<long>(rtf.size()), 0, -1,
                             FALSE));
    CEditor& editor = *TerGetEditor(window);
    editor.Reset();
    editor.Select(static_cast<std::size_t>(row.from), static_cast<std::size_t>(row.to));
    // The RTF holds marks and authors along with the text, so comparing it shows that an undo
    // restores more than the words.
    const std::string before = WriteRtf(editor.GetDocument());
    EXPECT_EQ(SendMessage(window, WM_COMMAND, row.command, 0), row.result) << row.name;
    EXPECT_EQ(editor.GetDocument().GetPlainText(), row.text) << row.name;
    std::string marks;
    for (const SRevision& r : editor.GetDocument().GetRevisions())
        marks += (r.nKind == REV_INSERTED ? "+" : "-") + editor.GetDocument().GetPlainText(r.nFrom, r.nTo);
    EXPECT_EQ(marks, row.marks) << row.name;
    std::size_t from = 0, to = 0;
    editor.GetSelection(from, to);
    // Walking is judged by the selection; for accepting and rejecting, a single undo has to bring
    // back the RTF taken above.
    if (row.command == ID_TER_NEXT_CHANGE || row.command == ID_TER_PREV_CHANGE) {
        EXPECT_EQ(static_cast<long>(from), row.selFrom) << row.name;
        EXPECT_EQ(static_cast<long>(to), row.selTo) << row.name;
    } else if (row.result) {
        ASSERT_TRUE(editor.Undo());
        EXPECT_EQ(WriteRtf(editor.GetDocument()), before) << row.name << ": one step of undo";
    }
    CloseTer(window, FALSE);
}

// Walking does not wrap round at either end. With the caret on a change, accepting takes that one,
// and between changes the next: from 4 it is d at 6. Position 11, the end of f, no longer belongs
// to it. Accepting a deletion or rejecting an insertion removes the character and leaves the two
// blanks round it; accepting an insertion or rejecting a deletion only drops the mark.
INSTANTIATE_TEST_SUITE_P(
    Rows, RevisionCommands,
    ::testing::Values(
        WalkRow{"nextFromStart", ID_TER_NEXT_CHANGE, 0, 0, 1, "a b c d e f", "+b-d+f", 2, 3},
        WalkRow{"nextFromAChange", ID_TER_NEXT_CHANGE, 2, 3, 1, "a b c d e f", "+b-d+f", 6, 7},
        WalkRow{"nextAfterTheLast", ID_TER_NEXT_CHANGE, 10, 11, 0, "a b c d e f", "+b-d+f", 10, 11},
        WalkRow{"previous", ID_TER_PREV_CHANGE, 6, 7, 1, "a b c d e f", "+b-d+f", 2, 3},
        WalkRow{"previousBeforeTheFirst", ID_TER_PREV_CHANGE, 2, 3, 0, "a b c d e f", "+b-d+f", 2, 3},
        WalkRow{"acceptAtTheCaret", ID_TER_ACCEPT_CHANGE, 2, 2, 1, "a b c d e f", "-d+f", 0, 0},
        WalkRow{"acceptTheNext", ID_TER_ACCEPT_CHANGE, 4, 4, 1, "a b c  e f", "+b+f", 0, 0},
        WalkRow{"acceptAtTheEnd", ID_TER_ACCEPT_CHANGE, 11, 11, 0, "a b c d e f", "+b-d+f", 0, 0},
        WalkRow{"rejectOverASelection", ID_TER_REJECT_CHANGE, 0, 8, 1, "a  c d e f", "+f", 0, 0},
        WalkRow{"acceptAll", ID_TER_ACCEPT_ALL, 0, 0, 1, "a b c  e f", "", 0, 0},
        WalkRow{"rejectAll", ID_TER_REJECT_ALL, 5, 5, 1, "a  c d e ", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of two pixels' worth of bytes, 2 by 1.
CEmbeddedObject SmallPicture()
{
    // The data is just the eight bytes of the PNG signature, enough for tests that look at marks
    // and positions and not at pixels.
    CEmbeddedObject picture;
    picture.pict.eFormat = EPictFormat::Png;
    picture.pict.sData = std::string("\x89PNG\r\n\x1a\n", 8);
    picture.pict.nPicW = 2;
    picture.pict.nPicH = 1;
    return picture;
}

TEST_F(Revisions, APictureTakenOutIsMarkedKeptInItsRtfAndAcceptedRejectedOrUndone)
{
    // Put in before tracking: the picture is the text's own.
    m_editor.SetTrackChanges(false);
    // The picture takes position 4 and moves "two" to 5. The returned id is what FindObject looks
    // it up by later; 0 is no id.
    const std::uint32_t id = m_editor.InsertObject(4, SmallPicture());
    ASSERT_GT(id, 0u);
    m_editor.Reset();
    m_editor.SetTrackChanges(true);
    const std::size_t length = m_editor.GetDocument().GetLength();

    // Taken out with the word after it: both stay, marked, one change.
    ASSERT_TRUE(m_editor.DeleteRange(4, 8));
    EXPECT_EQ(m_editor.GetDocument().GetLength(), length) << "the picture stays";
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].nKind, REV_DELETED);
    EXPECT_EQ(Changes()[0].nFrom, 4u);
    EXPECT_EQ(Changes()[0].nTo, 8u);
    std::size_t at = 0;
    EXPECT_TRUE(m_editor.FindObject(id, at) && at == 4) << "it keeps its id";

    // Its RTF marks it as the text around it and reads back the same.
    const std::string rtf = WriteRtf(m_editor.GetDocument());
    const std::size_t pict = rtf.find("{\\pict");
    ASSERT_NE(pict, std::string::npos) << rtf;
    // rfind searches backwards from the picture, so the mark has to stand before it.
    EXPECT_NE(rtf.rfind("\\deleted\\revauthdel1\\revdttmdel", pict), std::string::npos) << rtf;
    CDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    EXPECT_EQ(back.GetRevisions(), Changes());

    // Undone, it is plain again; redone, marked; rejected, plain; accepted
    // (after taking it out again), gone.
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_TRUE(Changes().empty());
    ASSERT_TRUE(m_editor.Redo());
    EXPECT_EQ(Changes().size(), 1u);
    ASSERT_TRUE(m_editor.ResolveRevisions(4, 4, false));
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(m_editor.GetDocument().GetLength(), length);
    ASSERT_TRUE(m_editor.DeleteRange(4, 5));
    // The last argument takes in all changes wherever they are: the range 0 to 0 alone does not
    // touch the picture at 4.
    ASSERT_TRUE(m_editor.ResolveRevisions(0, 0, true, true));
    EXPECT_EQ(m_editor.GetDocument().GetLength(), length - 1);
    EXPECT_FALSE(m_editor.FindObject(id, at));
}

TEST_F(Revisions, APicturePutInIsMarkedAndTakenOutAgainItGoes)
{
    const std::size_t length = m_editor.GetDocument().GetLength();
    ASSERT_GT(m_editor.InsertObject(3, SmallPicture()), 0u);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].nKind, REV_INSERTED);
    EXPECT_EQ(Changes()[0].nFrom, 3u);
    EXPECT_EQ(Changes()[0].nTo, 4u);
    // Rejected, it goes; undone, it is back as it was put in.
    ASSERT_TRUE(m_editor.ResolveRevisions(0, 0, false, true));
    EXPECT_EQ(m_editor.GetDocument().GetLength(), length);
    ASSERT_TRUE(m_editor.Undo());
    EXPECT_EQ(Changes().size(), 1u);
    // The author's own insertion taken out goes at once.
    ASSERT_TRUE(m_editor.DeleteRange(3, 4));
    EXPECT_EQ(m_editor.GetDocument().GetLength(), length);
    EXPECT_TRUE(Changes().empty());
}

TEST(RevisionsRtf, AreWrittenAndReadBackAndAMissingAuthorOrTimeKeepsTheOthers)
{
    wintypes::CScopedManualClock clock;
    CEditor editor;
    // The literal is split because "a" is a hex digit and would be taken into the escape \xAD.
    editor.SetRevisionAuthor("Jos\xC3\xA9 Mar\xC3\xAD" "a");
    editor.InsertText(0, "keep gone");
    editor.SetTrackChanges(true);
    editor.SetCaret(4);
    editor.TypeText(" new");
    // With " new" typed the text is "keep new gone", so 9 to 13 is "gone".
    editor.DeleteRange(9, 13);
    const std::string rtf = WriteRtf(editor.GetDocument());
    EXPECT_NE(rtf.find("\\revisions"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\*\\revtbl{Unknown;}{Jos\\u233\\'e9 Mar\\u237\\'eda;}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\revised\\revauth1\\revdttm"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\deleted\\revauthdel1\\revdttmdel"), std::string::npos) << rtf;
    CDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    EXPECT_TRUE(back.m_format.bRevisions);
    EXPECT_EQ(back.GetRevisions(), editor.GetDocument().GetRevisions());
    EXPECT_EQ(back.m_vRevAuthors, editor.GetDocument().m_vRevAuthors);

    // Another writer's words: no table, no time, a deletion without author.
    CDocument other;
    ASSERT_TRUE(ReadRtf("{\\rtf1 a{\\revised\\revauth3 b}{\\deleted c}{\\revised\\revdttm-1551830016 d}}", other));
    const std::vector<SRevision> read = other.GetRevisions();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].nKind, REV_INSERTED);
    // The index is kept though there is no table, so code that looks up the name has to check the
    // range first.
    EXPECT_EQ(read[0].nAuthor, 3);
    EXPECT_EQ(read[1].nKind, REV_DELETED);
    EXPECT_EQ(read[1].nTime, 0u);
    // The number in the RTF is signed while nTime is an unsigned 32-bit value; the bits are kept,
    // so -1551830016 becomes 2743137280.
    EXPECT_EQ(read[2].nTime, static_cast<std::uint32_t>(-1551830016));
    EXPECT_FALSE(other.m_format.bRevisions);
}

// A change's words in any order: a deletion wins over an insertion, and
// so do the deletion's own author and time over the insertion's.
struct ChangeWordsRow {
    const char* name;
    const char* words;
    std::uint8_t nKind;
    int nAuthor;
    std::uint32_t nTime;
    // gtest finds this through the argument's type and prints the row's name in place of its raw
    // bytes.
    friend void PrintTo(const ChangeWordsRow& row, std::ostream* os) { *os << row.name; }
};

class RevisionsRtfWords : public ::testing::TestWithParam<ChangeWordsRow> {};

TEST_P(RevisionsRtfWords, GiveTheChangeTheyName)
{
    CDocument doc;
    // The blank before x ends the last control word and is not text, so the change covers x alone.
    ASSERT_TRUE(ReadRtf(std::string("{\\rtf1 a{") + GetParam().words + " x}}", doc));
    const std::vector<SRevision> read = doc.GetRevisions();
    if (GetParam().nKind == REV_NONE) {
        EXPECT_TRUE(read.empty());
        return;
    }
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].nKind, GetParam().nKind);
    EXPECT_EQ(read[0].nAuthor, GetParam().nAuthor);
    EXPECT_EQ(read[0].nTime, GetParam().nTime);
}

// The row with \revauth4\revdttm6\deleted has no author or time of the deletion's own, so it falls
// back on 4 and 6. A 0 turns a word off: \revised0 takes back an insertion but leaves a deletion
// alone. An author below 0 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Words, RevisionsRtfWords,
    ::testing::Values(
        ChangeWordsRow{"insertion", "\\revised\\revauth1\\revdttm5", REV_INSERTED, 1, 5},
        ChangeWordsRow{"deletionKeepsItsOwnAuthorAndTime",
                       "\\deleted\\revauthdel2\\revdttmdel7\\revised\\revauth1\\revdttm5", REV_DELETED, 2, 7},
        ChangeWordsRow{"deletionAfterAnInsertion", "\\revised\\revauth1\\revdttm5\\deleted\\revauthdel3\\revdttmdel9",
                       REV_DELETED, 3, 9},
        ChangeWordsRow{"deletionTakesTheInsertionsAuthorBeforeItsOwn", "\\revauth4\\revdttm6\\deleted", REV_DELETED, 4, 6},
        ChangeWordsRow{"negativeAuthorIsTheFirst", "\\revised\\revauth-3", REV_INSERTED, 0, 0},
        ChangeWordsRow{"insertionTakenBack", "\\revised\\revauth1\\revised0", REV_NONE, 0, 0},
        ChangeWordsRow{"deletionTakenBack", "\\deleted\\revauthdel1\\deleted0", REV_NONE, 0, 0},
        ChangeWordsRow{"insertionCannotUndoADeletion", "\\deleted\\revised0", REV_DELETED, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Tracking belongs to the text: a text without the word has it off.
TEST(RevisionsRtf, TrackingIsTheTextsOwn)
{
    CEditor editor;
    // On at first, so that the plain text has something to switch off; otherwise the first check
    // would hold without SetDocument doing anything.
    editor.SetTrackChanges(true);
    CDocument plain;
    ASSERT_TRUE(ReadRtf("{\\rtf1 plain}", plain));
    editor.SetDocument(plain);
    EXPECT_FALSE(editor.IsTrackingChanges());
    CDocument tracked;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\revisions tracked}", tracked));
    editor.SetDocument(tracked);
    EXPECT_TRUE(editor.IsTrackingChanges());
}

}  // namespace
