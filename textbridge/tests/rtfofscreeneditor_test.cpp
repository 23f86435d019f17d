/*
 * Runs the off-screen editor against the real control. The fixture gives each test a main window
 * and a new editor, and the tests load text, call the methods and read the result back as RTF or,
 * through rtf_shift, as plain text. Line ends and searches are tables of cases run by one test
 * body each. Positions in the expected values count from 0, with one for each character, paragraph
 * end and picture.
 */
#include "textbridge/RtfOfscreenEditor.h"

#include "platform/rtfshift/rtfshift.h"
#include "platform/ter/ter.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/clipboard.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class OffscreenEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor needs a main window as its parent, so this one, which answers 0 to every
        // message, is made and registered before GetThreadInstance; without it the result would be
        // null.
        m_hMain = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        SetMainWindow(m_hMain);
        m_pEditor = CRtfOfscreenEditor::GetThreadInstance();
        ASSERT_NE(m_pEditor, nullptr);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the editor goes while its parent window still exists, and the main
        // window is unregistered before it is destroyed.
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    std::string Rtf()
    {
        std::string rtf;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. On failure the
        // test goes on with an empty string.
        EXPECT_TRUE(m_pEditor->GetRtf(rtf));
        return rtf;
    }
    // Goes through the RTF, so paragraph ends show as CR LF and formatting and pictures drop out.
    std::string Text() { return rtf_shift::RtfToPlainText(Rtf()); }
    void Load(const std::string& rtf)
    {
        // A failed ASSERT here leaves only Load; the test that called it runs on.
        ASSERT_TRUE(m_pEditor->SetRtf(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<long>(rtf.size())));
    }
    // Returns the whole path, which is also the object's name when a test puts the picture in with
    // bNameOnly false.
    std::string MakePngFile(const std::string& name)
    {
        std::string folder = testsupport::MakeTempFolder("pictures");
        std::string path = folder + "/" + name;
        testsupport::WriteFile(path, testimages::MakePng(4, 3, 10, 200, 30));
        return path;
    }

    HWND m_hMain = nullptr;
    // Not owned: the thread's holder has it, and TearDown ends it there.
    CRtfOfscreenEditor* m_pEditor = nullptr;
};

TEST_F(OffscreenEditor, SetRtfWithNothingFailsAndKeepsTheText)
{
    Load("{\\rtf1 kept}");
    EXPECT_FALSE(m_pEditor->SetRtf(static_cast<const BYTE*>(nullptr), 10));
    // A real address, so that only the length can be the reason for refusing.
    BYTE none = 0;
    EXPECT_FALSE(m_pEditor->SetRtf(&none, 0));
    EXPECT_FALSE(m_pEditor->SetRtf(&none, -1));
    EXPECT_EQ(Text(), "kept");
}

TEST_F(OffscreenEditor, RtfGoesInAndComesOutWithItsFormatting)
{
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 plain {\\b bold} {\\f1 mono}\\par next}");
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("Courier New;"), std::string::npos);
    EXPECT_NE(rtf.find("\\b bold"), std::string::npos) << rtf;
    EXPECT_EQ(rtf_shift::RtfToPlainText(rtf), "plain bold mono\r\nnext");
    EXPECT_EQ(m_pEditor->GetTotalLines(), 2);
    std::string line;
    EXPECT_EQ(m_pEditor->GetLine(1, line), 4);
    EXPECT_EQ(line, "next");
}

// A text as given, as NormalizeLineEnds leaves it, and as it reads back from the editor. The last
// two differ where a lone LF is in the text: "a\nb" stays so, but comes back as "a\r\nb".
struct LineEndCase {
    const char* name;
    std::string in;
    std::string uniform;
    std::string textBack;
    // Lets a failure report show the case's name instead of the bytes of the struct.
    friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class PlainTextLineEnds : public OffscreenEditor, public ::testing::WithParamInterface<LineEndCase> {};

// CR LF becomes CR, then every CR a CR LF; a lone LF stays a LF in the text
// handed to the editor, which makes each line end a paragraph end.
TEST_P(PlainTextLineEnds, BecomeRtfAndBack)
{
    EXPECT_EQ(CRtfOfscreenEditor::NormalizeLineEnds(GetParam().in), GetParam().uniform);
    m_pEditor->SetPlainText(GetParam().in.c_str());
    EXPECT_EQ(Text(), GetParam().textBack);
}

// The last argument names each case in the test's name. GoogleTest takes only letters, digits and
// underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainTextLineEnds,
    ::testing::Values(LineEndCase{"loneCrCrLfAndLoneLf", "a\rb\r\nc\nd", "a\r\nb\r\nc\nd", "a\r\nb\r\nc\r\nd"},
                      LineEndCase{"onlyCrLf", "a\r\nb\r\nc", "a\r\nb\r\nc", "a\r\nb\r\nc"},
                      LineEndCase{"onlyLf", "a\nb", "a\nb", "a\r\nb"},
                      LineEndCase{"crCrLf", "a\r\r\nb", "a\r\n\r\nb", "a\r\n\r\nb"},
                      LineEndCase{"nonLatin", "\xD0\x96\r\xE6\x97\xA5", "\xD0\x96\r\n\xE6\x97\xA5",
                                  "\xD0\x96\r\n\xE6\x97\xA5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenEditor, ReplaceOfATextByOneThatHoldsItEnds)
{
    m_pEditor->SetPlainText("a-a-a");
    // Three, though the text then holds six: the new letters are not searched again.
    EXPECT_EQ(m_pEditor->Replace("a", "aa"), 3);
    EXPECT_EQ(Text(), "aa-aa-aa");
    EXPECT_EQ(m_pEditor->Replace("missing", "x"), 0);
    // An empty replacement deletes: both dashes go and the three pairs close up to six letters.
    EXPECT_EQ(m_pEditor->Replace("-", ""), 2);
    EXPECT_EQ(Text(), "aaaaaa");
}

TEST_F(OffscreenEditor, ReplaceKeepsTheLookOfWhatItReplaces)
{
    Load("{\\rtf1 x {\\b word} y}");
    EXPECT_EQ(m_pEditor->Replace("word", "other"), 1);
    // The new word must stand in the bold run of the old one, not beside it as plain text.
    EXPECT_NE(Rtf().find("\\b other"), std::string::npos) << Rtf();
}

// A start of -1 means the end of the text; an expected -1 means no match.
struct SearchCase {
    const char* name;
    std::string text;
    std::string pattern;
    long start;
    bool backward;
    long expected;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class SearchCases : public OffscreenEditor, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, FindTheMatch)
{
    m_pEditor->SetPlainText(GetParam().text.c_str());
    // Values that no match can have, so a hit that failed to write them would show.
    long line = -5, column = -5;
    long pos = m_pEditor->Search(GetParam().pattern.c_str(), GetParam().start, GetParam().backward, &line, &column);
    EXPECT_EQ(pos, GetParam().expected);
    // Without a match there is no position to compare line and column with.
    if (pos >= 0) {
        long l = 0, c = 0;
        m_pEditor->AbsToRowCol(pos, l, c);
        EXPECT_EQ(line, l);
        EXPECT_EQ(column, c);
    }
}

// Positions: each character and each paragraph end is one.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SearchCases,
    ::testing::Values(
        SearchCase{"singleLine", "one two one", "one", 1, false, 8},
        SearchCase{"caseBlind", "One", "oNE", 0, false, 0},
        SearchCase{"backwardFromEnd", "one two one", "one", -1, true, 8},
        SearchCase{"backwardBeforeStart", "one two one", "one", 8, true, 0},
        SearchCase{"twoLines", "abc\r\ndef", "abc\r\ndef", 0, false, 0},
        SearchCase{"secondLineMustFollow", "abc\r\nxyz\r\nabc\r\ndef", "abc\ndef", 0, false, 8},
        SearchCase{"secondLineNeverFollows", "abc\r\nxyz\r\nabc\r\nzzz def", "abc\ndef", 0, false, -1},
        SearchCase{"secondPieceNowhere", "abc\r\nabc", "abc\ndef", 0, false, -1},
        SearchCase{"leadingMarkNeedsColumnZero", "xabc\r\nabc", "\nabc", 0, false, 4},
        SearchCase{"leadingMarkNotOnFirstLine", "abc\r\nabc", "\rabc", 0, false, 3},
        SearchCase{"trailingMarkNeedsLineEnd", "abcd\r\nabc\r\n", "abc\r\n", 0, false, 5},
        SearchCase{"notFound", "abc", "zzz", 0, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk ends in its first step, so position and id must both answer -1 even after First.
TEST_F(OffscreenEditor, FontIteratorOverTextWithoutObjectsIsNotValid)
{
    m_pEditor->SetPlainText("no pictures here");
    CTerFontItr it(m_pEditor->GetWindow(), 128);
    EXPECT_FALSE(it.First());
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.GetCurrentTextPos(), -1);
    EXPECT_EQ(*it, -1);
}

TEST_F(OffscreenEditor, DeleteAttachmentOfMinusOneDoesNothing)
{
    std::string path = MakePngFile("keep.png");
    m_pEditor->SetPlainText("ab");
    ASSERT_TRUE(m_pEditor->AppendAttachment(path.c_str(), 0, false));
    // The whole RTF is compared, so a change of formatting would show as well as a lost picture.
    std::string before = Rtf();
    m_pEditor->DeleteAttachment(-1);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(OffscreenEditor, AttachmentsAreFoundByNameAndTakenOut)
{
    std::string first = MakePngFile("First.png");
    std::string second = MakePngFile("second.png");
    m_pEditor->SetPlainText("start end");
    // Behind "start": the picture takes position 5 and moves " end" to 6 to 9, so the one appended
    // next lands at 10.
    m_pEditor->SetCursorPos(0, 5);
    ASSERT_TRUE(m_pEditor->InsertAttachment(first.c_str(), 0, true, nullptr));
    ASSERT_TRUE(m_pEditor->AppendAttachment(second.c_str(), 0, false));
    EXPECT_FALSE(m_pEditor->InsertAttachment("/no/such/file.png", 0, false, nullptr));

    long pos = -1;
    ASSERT_TRUE(m_pEditor->GetImageAbsPosition("FIRST.PNG", pos));   // the name alone, case aside
    EXPECT_EQ(pos, 5);
    int id = 0;
    // This one was put in with bNameOnly false, so it is found by its whole path.
    ASSERT_TRUE(m_pEditor->GetImageID(second.c_str(), id));
    long line = -1, column = -1;
    ASSERT_TRUE(m_pEditor->GetImagePosition(second.c_str(), line, column));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 10);
    // The whole name is compared, so a name without its ending finds nothing.
    EXPECT_FALSE(m_pEditor->GetImageID("first", id));

    // The pictures travel in the RTF with their names.
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
    EXPECT_NE(rtf.find("First.png"), std::string::npos);
    EXPECT_NE(rtf.find(second), std::string::npos);

    CTerFontItr it(m_pEditor->GetWindow(), 128);
    int count = 0;
    std::vector<long> places;
    for (it.First(); it.IsValid(); it.Next()) {
        ++count;
        places.push_back(it.GetCurrentTextPos());
    }
    EXPECT_EQ(count, 2);
    // In text order, with nothing reported for the text between the two.
    EXPECT_EQ(places, (std::vector<long>{5, 10}));

    // Both must go, although taking out the first moves the second.
    m_pEditor->DeleteAttachments();
    EXPECT_EQ(Text(), "start end");
    EXPECT_FALSE(m_pEditor->GetImageAbsPosition("first.png", pos));
}

// The object at a line's end goes, and nothing else does.
TEST_F(OffscreenEditor, DeleteAttachmentAtTheLineEnd)
{
    std::string path = MakePngFile("end.png");
    m_pEditor->SetPlainText("text");
    // Puts the caret at the start, so the picture reaches the end only if AppendAttachment moves
    // it there.
    m_pEditor->SetCursorPos(0, 0);
    ASSERT_TRUE(m_pEditor->AppendAttachment(path.c_str(), 0, false));
    int id = 0;
    ASSERT_TRUE(m_pEditor->GetImageID(path.c_str(), id));
    m_pEditor->DeleteAttachment(id);
    EXPECT_EQ(Text(), "text");
    // Needed beside the text check, since a picture left behind would not show in plain text.
    EXPECT_EQ(Rtf().find("\\pict"), std::string::npos);
}

TEST_F(OffscreenEditor, SizeGivenToAnAttachmentIsKept)
{
    std::string path = MakePngFile("sized.png");
    m_pEditor->SetPlainText("");
    // Twips, 1440 to the inch: 2 inches by 1. RTF writes \picwgoal and \pichgoal in the same unit,
    // so the numbers come back unchanged.
    SIZE size{2880, 1440};
    ASSERT_TRUE(m_pEditor->InsertAttachment(path.c_str(), 0, false, &size));
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("\\picwgoal2880"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\pichgoal1440"), std::string::npos);
}

TEST_F(OffscreenEditor, IconAttachmentIsAnObjectStandingForTheFile)
{
    std::string folder = testsupport::MakeTempFolder("files");
    std::string path = folder + "/report.pdf";
    // The words serve as a marker: finding them in the RTF below would mean that the file's
    // content had been taken in.
    testsupport::WriteFile(path, "%PDF-1.4 not really");
    m_pEditor->SetPlainText("see ");
    ASSERT_TRUE(m_pEditor->AppendAttachment(path.c_str(), kAttachmentKindIcon, true));
    int id = 0;
    // Found by the file name alone, because it was put in with bNameOnly true.
    ASSERT_TRUE(m_pEditor->GetImageID("report.pdf", id));
    EXPECT_EQ(TerGetFontParam(m_pEditor->GetWindow(), id, TER_OBJ_IS_ICON), 1);
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("\\object"), std::string::npos);
    EXPECT_EQ(rtf.find("not really"), std::string::npos);   // the path is kept, not the bytes
}

TEST_F(OffscreenEditor, ApplyFontForAll)
{
    m_pEditor->SetPlainText("one\r\ntwo");
    LOGFONT font;
    SetLogFontFaceName(font, "Liberation Serif");
    font.lfHeight = -19;   // 14 points at 96 pixels per inch
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    ASSERT_TRUE(m_pEditor->ApplyFontForAll(font));
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("Liberation Serif;"), std::string::npos);
    // RTF gives sizes in half points, so 14 points is \fs28. Both lines are checked, as the font
    // must reach past the first paragraph.
    EXPECT_NE(rtf.find("\\fs28\\b\\i one"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs28\\b\\i two"), std::string::npos) << rtf;

    // Neither bold nor italic is asked for here, so the bits of the first font must be cleared,
    // not just added to.
    LOGFONT plain;
    SetLogFontFaceName(plain, "Liberation Serif");
    plain.lfHeight = -16;
    ASSERT_TRUE(m_pEditor->ApplyFontForAll(plain));
    rtf = Rtf();
    EXPECT_EQ(rtf.find("\\b"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\fs28"), std::string::npos);   // 12 points is RTF's own size, not written
}

TEST_F(OffscreenEditor, BlocksOfTheText)
{
    m_pEditor->SetPlainText("first\r\nsecond");
    long length = 0;
    // "first" takes 0 to 4 and its paragraph end 5, so "second" starts at 6.
    HGLOBAL block = m_pEditor->GetRtfBlock(6, -1, length);
    ASSERT_NE(block, nullptr);
    std::string rtf(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(length));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(rtf_shift::RtfToPlainText(rtf), "second");

    EXPECT_EQ(m_pEditor->RowColToAbs(1, 2), 8);
    long line = 0, column = 0;
    m_pEditor->AbsToRowCol(8, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 2);

    // Takes the paragraph end along with "first", so "second" becomes the first line.
    m_pEditor->DeleteBlock(0, 6);
    EXPECT_EQ(Text(), "second");
    // To the end: a paragraph end goes in first, and stays.
    m_pEditor->DeleteBlock(3, -1);
    EXPECT_EQ(Text(), "sec\r\n");
}

TEST_F(OffscreenEditor, TextAtBothEndsAndReplacedWhole)
{
    Load("{\\rtf1 {\\i middle}}");
    m_pEditor->AppendText(" end");
    m_pEditor->PrependText("start ");
    // Given as UTF-16; it reads back as the two UTF-8 bytes C3 A9.
    m_pEditor->AppendTextU(u" \u00e9");
    EXPECT_EQ(Text(), "start middle end \xC3\xA9");
    // Three separate insertions and the loaded RTF are all gone afterwards, not just the last
    // piece.
    EXPECT_TRUE(m_pEditor->ReplaceTextA("all new"));
    EXPECT_EQ(Text(), "all new");
    m_pEditor->New();
    EXPECT_EQ(Text(), "");
    m_pEditor->SetPlainTextU(u"wide \u0416");
    EXPECT_EQ(Text(), "wide \xD0\x96");
}

TEST_F(OffscreenEditor, RtfAppendedAtTheEnd)
{
    m_pEditor->SetPlainText("one");
    std::string piece = "{\\rtf1 {\\b two}}";
    EXPECT_NE(m_pEditor->AppendRTFBuff(reinterpret_cast<const BYTE*>(piece.data()), static_cast<long>(piece.size())), 0);
    // No paragraph end comes between the old text and the RTF added to it.
    EXPECT_EQ(Text(), "onetwo");
    EXPECT_NE(Rtf().find("\\b two"), std::string::npos);
}

TEST_F(OffscreenEditor, PasteTakesWhatTheClipboardHolds)
{
    std::string rtf = "{\\rtf1 {\\i pasted}}";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // One byte more than the string's size, to take its terminating zero along.
    HGLOBAL block = CRtfOfscreenEditor::CopyToGlobal(reinterpret_cast<const BYTE*>(rtf.c_str()), static_cast<long>(rtf.size() + 1));
    // Once set, the block belongs to the clipboard, so it is not freed here.
    SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), block);
    // Closed before Paste, so that the editor can open the clipboard itself.
    CloseClipboard();
    m_pEditor->SetPlainText("text");
    // Paste works at the caret, so the pasted text must come out before "text".
    m_pEditor->SetCursorPos(0, 0);
    m_pEditor->Paste();
    EXPECT_EQ(Text(), "pastedtext");
    EXPECT_NE(Rtf().find("\\i pasted"), std::string::npos);
}

TEST_F(OffscreenEditor, ClosedEditorAnswersFalse)
{
    EXPECT_NE(m_pEditor->CloseTer(), 0);
    // The second call finds no window and answers 0. The object itself still exists, so the calls
    // below are valid, and TearDown deletes it.
    EXPECT_EQ(m_pEditor->CloseTer(), 0);
    std::string rtf;
    EXPECT_FALSE(m_pEditor->GetRtf(rtf));
    EXPECT_FALSE(m_pEditor->SetCharStyle(true, 1));
    EXPECT_EQ(m_pEditor->SetDefaultFont("Arial", 10, 0, 0), 0);
}

TEST_F(OffscreenEditor, CopyToGlobal)
{
    EXPECT_EQ(CRtfOfscreenEditor::CopyToGlobal(nullptr, 4), nullptr);
    BYTE bytes[] = {1, 2, 3};
    EXPECT_EQ(CRtfOfscreenEditor::CopyToGlobal(bytes, 0), nullptr);
    HGLOBAL block = CRtfOfscreenEditor::CopyToGlobal(bytes, 3);
    ASSERT_NE(block, nullptr);
    // The block has exactly the length asked for, with no room added for a terminating zero.
    EXPECT_EQ(GlobalSize(block), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(block), bytes, 3), 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

}  // namespace
