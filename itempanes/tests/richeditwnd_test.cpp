// The small rich-text field: link blocks built and parsed, the caret and key
// rules around links, detection three seconds after the last change, the
// copy that other programs read as HYPERLINK fields, and text as RTF through
// the stream buffer.
#include "itempanes/RichEditWnd.h"
#include "itempanes/RichEditWndEx.h"

#include "fuzz/richedit_exercise.h"
#include "itempanes/StreamCallback.h"
#include "itempanes/tests/editor_fixture.h"

#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/opener.h"
#include "platform/wintypes/clock.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

using richlinks::FromUtf8;
using richlinks::ToUtf8;

namespace {

struct LinkCase {
    const char* name;
    // May be empty, and then the target is shown in its place.
    const char* visible;
    const char* target;
};

class LinkBlocks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkBlocks, AreBuiltAndParsedBackInsideOtherText)
{
    const LinkCase& c = GetParam();
    const std::u32string visible = FromUtf8(c.visible);
    const std::u32string target = FromUtf8(c.target);
    const std::u32string block = richlinks::BuildLink(visible, target);
    const std::u32string shown = visible.empty() ? target : visible;
    // Fifteen characters are added to the shown text and the target: the first shown character
    // once more, four for the opening marker, the bar, five for the length and four for the
    // closing marker. For ab and xyz that makes 2 + 3 + 15 = 20.
    ASSERT_EQ(block.size(), shown.size() + target.size() + 15);
    // The text in front is four characters long, so the block has to be found at 4.
    const std::u32string text = U"pre " + block + U" post";
    std::size_t start = 0, end = 0;
    ASSERT_TRUE(richlinks::FindLink(text, 0, start, end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 4 + block.size());
    std::u32string t, v;
    ASSERT_TRUE(richlinks::ParseLink(text, t, v, start, end));
    EXPECT_EQ(ToUtf8(t), c.target);
    EXPECT_EQ(v, shown);
    EXPECT_EQ(ToUtf8(richlinks::RemoveLinks(text)), "pre " + ToUtf8(shown) + " post");
    // The search starts behind the block, where only plain text is left. A wrong end would show
    // here.
    EXPECT_FALSE(richlinks::FindLink(text, end, start, end));
}

// The literals with the sharp s are cut in two because a hex escape takes every hex digit that
// follows, and the letter e is one. The rows with quotes, braces and a bar hold characters close
// to the markers' own, which must not end the block early.
INSTANTIATE_TEST_SUITE_P(Rows, LinkBlocks,
                         ::testing::Values(LinkCase{"plain", "ab", "xyz"},
                                           LinkCase{"nonAscii", "Gr\xC3\xBC\xC3\x9F" "e", "https://example.org/\xC3\xA4"},
                                           LinkCase{"quotes", "say \"hi\"", "http://example.org/?q=\"a\""},
                                           LinkCase{"braces", "{b}1}}", "http://example.org/{y}|1"},
                                           LinkCase{"emptyVisible", "", "mailto:me@example.org"},
                                           LinkCase{"oneCharacter", "x", "www.example.org"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkBlock, IsStoredAsTheNamedTwentyCharacters)
{
    // The block begins with the first visible character, then come the marker, the target, the
    // bar, the length of the whole block in five places, the closing marker and the full visible
    // text. A reader can jump to the end by the length.
    EXPECT_EQ(ToUtf8(richlinks::BuildLink(U"ab", U"xyz")), "a{{1{xyz|   20}1}}ab");
    EXPECT_TRUE(richlinks::BuildLink(U"ab", U"").empty());
    // A target that holds the close marker could not be read back.
    EXPECT_TRUE(richlinks::BuildLink(U"ab", U"http://x/}1}}").empty());
    // A target that alone has the greatest length leaves no room for the sixteen characters around
    // it, so no block is built. A refusal gives an empty string.
    EXPECT_TRUE(richlinks::BuildLink(U"a", std::u32string(richlinks::kMaxLinkLength, U'x')).empty());
}

TEST(LinkBlock, AMalformedBlockIsNoLink)
{
    // In order: a closing marker cut short, a letter in the length, a length past the end of the
    // text, a length too small for a block, no character in front, no bar, a visible text that
    // starts with another letter than the one in front, and no target.
    for (const char* text : {"a{{1{xyz|   20}1}", "a{{1{xyz|   2x}1}}ab", "a{{1{xyz|   99}1}}ab", "a{{1{xyz|    3}1}}ab",
                             "{{1{xyz|   20}1}}ab", "a{{1{xyz   20}1}}ab", "a{{1{xyz|   20}1}}bb", "a{{1{|   15}1}}a"}) {
        std::size_t start = 0, end = 0;
        EXPECT_FALSE(richlinks::FindLink(FromUtf8(text), 0, start, end)) << text;
        // Text that is no link comes back unchanged, stray markers included.
        EXPECT_EQ(ToUtf8(richlinks::RemoveLinks(FromUtf8(text))), text);
    }
}

// The last visible character of one link standing as the first of a block
// behind it: the second block is not whole after the first, and the text
// around stays as it is.
TEST(LinkBlock, ABlockThatBeginsInsideTheLinkBeforeItIsNoLink)
{
    // The first block runs from 5 to 25 and shows aa, so it uses up the second a. What follows
    // begins with the marker and has no first character of its own.
    const std::u32string text = FromUtf8("pre/ a{{1{xyz|   20}1}}aa{{1{xyz|   20}1}}ab post");
    std::size_t start = 0, end = 0;
    ASSERT_TRUE(richlinks::FindLink(text, 0, start, end));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 25u);
    EXPECT_FALSE(richlinks::FindLink(text, end, start, end));
    // Only the first block is reduced to its visible text. The rest, though it looks like a link,
    // is kept letter by letter.
    EXPECT_EQ(ToUtf8(richlinks::RemoveLinks(text)), "pre/ aa{{1{xyz|   20}1}}ab post");
}

class RichEditWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, 0, "", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(m_wnd.Create(ES_MULTILINE, RECT{0, 0, 300, 60}, &m_parent, 446));
    }
    void TearDown() override
    {
        // The field is a child of the parent window, so it goes first.
        m_wnd.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // "see " + link(ab, xyz) + " end": the link at 4..24.
    void MakeLink()
    {
        // Two blanks stand in the middle, and the link goes between them at 4. The whole text is
        // then 4 + 20 + 4 = 28 characters long, and the tests count on these positions.
        m_wnd.SetText("see  end");
        ASSERT_TRUE(m_wnd.InsertLink(4, 4, "xyz", "ab"));
    }
    // Sends only the key messages. Typed text needs WM_CHAR, which the tests send themselves.
    void Key(UINT key) { m_wnd.SendMessage(WM_KEYDOWN, key, 0); m_wnd.SendMessage(WM_KEYUP, key, 0); }
    // The text as a user sees it, without the hidden part of the links. GetText, in contrast,
    // gives the whole blocks.
    std::string Visible() const
    {
        return m_wnd.GetEngine().GetDocument().GetPlainText(ter::SPlainTextOptions{"\r", "", false, false});
    }
    CWnd m_parent;
    CRichEditWnd m_wnd;
};

TEST_F(RichEditWndTest, AnInsertedLinkIsHiddenProtectedUnderlinedBlueAndSelected)
{
    MakeLink();
    EXPECT_EQ(m_wnd.GetText(), "see a{{1{xyz|   20}1}}ab end");
    EXPECT_EQ(Visible(), "see ab end");
    long a = 0, b = 0;
    m_wnd.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 24);
    const ter::CDocument& doc = m_wnd.GetEngine().GetDocument();
    for (long pos = 4; pos < 24; ++pos) {
        const ter::CCharFormat& f = doc.GetFormat(doc.GetFormatAt(static_cast<std::size_t>(pos)));
        EXPECT_TRUE(f.nStyle & ter::TS_PROTECT) << pos;
        EXPECT_TRUE(f.nStyle & ter::TS_ULINE) << pos;
        // The block's first character at 4 stays visible and stands for the start of the visible
        // text. Hidden are the markers, the target and the repeated first letter, 5 to 22, so that
        // only a at 4 and b at 23 are seen.
        EXPECT_EQ((f.nStyle & ter::TS_HIDDEN) != 0, pos >= 5 && pos < 23) << pos;
        // The colour is an index into the document's table, so it is checked before it is used to
        // look up the blue.
        ASSERT_GT(f.nColor, 0);
        EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(f.nColor)].rgb, RGB(0, 0, 255));
    }
    std::string target, visible;
    ASSERT_TRUE(m_wnd.GetLinkAt(10, target, visible));
    EXPECT_EQ(target, "xyz");
    EXPECT_EQ(visible, "ab");
    EXPECT_EQ(m_wnd.CountLinks(), 1);
    EXPECT_TRUE(m_wnd.IsSingleLink(4, 24));
    // The range may hold plain text around the link, but it has to take in the link whole. One
    // that ends at 10 cuts through it.
    EXPECT_TRUE(m_wnd.IsSingleLink(0, 28));
    EXPECT_FALSE(m_wnd.IsSingleLink(0, 10));
}

TEST_F(RichEditWndTest, TheHitTestAsTheRangesLieAroundALink)
{
    MakeLink();
    // Added at the end, at 28. Its length is 2 for the visible text, 18 for the target and 15
    // more, so it ends at 63.
    m_wnd.AppendLink("cd", "http://example.org");
    // Links at 4..24 and 28..63.
    struct Case {
        long a, b;
        bool in;
        CHARRANGE want;
    };
    // A caret at either edge is outside a link, one between them inside. A range that touches a
    // link reports the link's bounds, and one that reaches two reports them from the first start
    // to the last end. A miss sets both bounds to -1.
    for (const Case& c : {Case{4, 4, false, {-1, -1}}, Case{24, 24, false, {-1, -1}}, Case{5, 5, true, {4, 24}},
                          Case{6, 10, true, {4, 24}}, Case{2, 5, true, {4, 24}}, Case{10, 26, true, {4, 24}},
                          Case{2, 30, true, {4, 63}}, Case{0, 3, false, {-1, -1}}, Case{25, 27, false, {-1, -1}},
                          Case{30, 30, true, {28, 63}}}) {
        CHARRANGE out;
        EXPECT_EQ(m_wnd.IsInLink(c.a, c.b, &out), c.in) << c.a << ".." << c.b;
        EXPECT_EQ(out.cpMin, c.want.cpMin) << c.a << ".." << c.b;
        EXPECT_EQ(out.cpMax, c.want.cpMax) << c.a << ".." << c.b;
    }
}

TEST_F(RichEditWndTest, CaretBackspaceAndDeleteTreatALinkAsOneUnit)
{
    MakeLink();
    // Backspace with the caret inside, typing inside: refused.
    m_wnd.SetSel(24, 24);
    m_wnd.SetSel(10, 10);
    long a = 0, b = 0;
    m_wnd.GetSel(a, b);
    EXPECT_EQ(a, 4) << "a caret put inside a link selects it";
    EXPECT_EQ(b, 24);
    EXPECT_EQ(m_wnd.GetCaret(), 4) << "set reversed: the caret stays at the start";

    // Just after the link Backspace would eat into it: it selects the link
    // instead, as Delete does just before it. Typing beside it is allowed.
    m_wnd.SetSel(24, 24);
    // The first press only selects the link, so the text stays as it was. It takes another key,
    // now with the link selected, to remove it.
    Key(VK_BACK);
    EXPECT_EQ(Visible(), "see ab end");
    m_wnd.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 24);
    m_wnd.SetSel(24, 24);
    // The sign goes in behind the link and stays outside it, so the link is still found as one.
    m_wnd.SendMessage(WM_CHAR, '!', 0);
    EXPECT_EQ(Visible(), "see ab! end");
    EXPECT_EQ(m_wnd.CountLinks(), 1);
    m_wnd.SetSel(4, 4);
    Key(VK_DELETE);
    EXPECT_EQ(Visible(), "see ab! end");
    m_wnd.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 24);
    // With the link selected, Delete takes it whole; typing over it is plain text.
    Key(VK_DELETE);
    // The link was already selected by the Delete before, so this one removes all twenty
    // characters and leaves only the typed sign between the blanks.
    EXPECT_EQ(m_wnd.GetText(), "see ! end");
    MakeLink();
    m_wnd.SetSel(4, 24);
    m_wnd.SendMessage(WM_CHAR, 'Z', 0);
    EXPECT_EQ(m_wnd.GetText(), "see Z end");
    m_wnd.SetSel(4, 5);
    CHARFORMAT2 typed;
    m_wnd.GetSelectionCharFormat(typed);
    // The letter took the link's place but not its format. If it kept the protection or the
    // underline, later typing there would look or behave like a link.
    EXPECT_EQ(typed.dwEffects & (CFE_PROTECTED | CFE_UNDERLINE), 0u);
    EXPECT_EQ(m_wnd.CountLinks(), 0);
}

TEST_F(RichEditWndTest, ShiftLeftStepsBackOverALink)
{
    MakeLink();
    // Two steps left from 26 come to 24, the end of the link. The selection then has to reach back
    // to 4, with its fixed end still at 26.
    m_wnd.SetSel(26, 26);
    // The key state is shared by the whole process, so Shift has to be let go again before the
    // next test runs.
    SetKeyDown(VK_SHIFT, true);
    m_wnd.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    m_wnd.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    SetKeyDown(VK_SHIFT, false);
    m_wnd.SendMessage(WM_KEYUP, VK_LEFT, 0);
    long a = 0, b = 0;
    m_wnd.GetSel(a, b);
    EXPECT_EQ(a, 4) << "the selection takes the link whole";
    EXPECT_EQ(b, 26);
    EXPECT_EQ(m_wnd.GetCaret(), 4);
}

TEST_F(RichEditWndTest, TextFromOutsideWithMarkersStaysText)
{
    m_wnd.SetText("a{{1{http://x.example|   31}1}}ab");
    // A link is known by its protected format and not by its characters alone. Text set from
    // outside has none, so the caret may stand within the markers and the letter goes in at 5.
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    EXPECT_FALSE(m_wnd.IsInLink(5, 5));
    m_wnd.SetSel(5, 5);
    m_wnd.SendMessage(WM_CHAR, 'q', 0);
    EXPECT_EQ(m_wnd.GetText(), "a{{1{qhttp://x.example|   31}1}}ab");
    // Pasted RTF that hides its markers is no link either: pasted text is
    // never protected.
    itempanes_test::CTestClipboard clip;
    clip.m_sRtf = "{\\rtf1 a{\\v \\{\\{1\\{http://evil.example|   34\\}1\\}\\}a}b}";
    // The field is given the address of a local object, so the clipboard has to be reset before
    // that object goes out of scope.
    TerSetClipboard(&clip);
    m_wnd.SetText("");
    m_wnd.Paste();
    TerSetClipboard(nullptr);
    // The markers arrive with their hidden text, and GetText shows them, but the paste has left
    // them without protection.
    EXPECT_EQ(m_wnd.GetText(), "a{{1{http://evil.example|   34}1}}ab");
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    // Nor do such markers hide the field's own links behind them.
    m_wnd.AppendLink("cd", "http://example.org/");
    EXPECT_EQ(m_wnd.CountLinks(), 1);
    // The new link ends the text, so a caret two characters before the end lies inside it. A
    // search that stopped at the false markers would miss it.
    EXPECT_TRUE(m_wnd.IsInLink(m_wnd.GetTextLength() - 2, m_wnd.GetTextLength() - 2));
}

TEST_F(RichEditWndTest, AddressesBecomeLinksThreeSecondsAfterTheLastChange)
{
    // Time stands still until Advance is called, so the test needs no real waiting. The timer's
    // message is then delivered by PumpMessages.
    wintypes::CScopedManualClock clock;
    m_wnd.SetSel(0, 0);
    // Two addresses are to be found. The www in the last word is not at the start of a word, so it
    // does not count.
    for (char c : std::string("mail me@example.org or see www.example.org/a. x1www.example.com"))
        m_wnd.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    clock.Advance(2000);
    wintypes::PumpMessages();
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    // Typed two seconds after the last change. Two more seconds make four since the text, but only
    // two since this blank, so nothing is detected yet. It happens at 3.1 seconds.
    m_wnd.SendMessage(WM_CHAR, ' ', 0);   // restarts the wait
    clock.Advance(2000);
    wintypes::PumpMessages();
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    clock.Advance(1100);
    wintypes::PumpMessages();
    EXPECT_EQ(m_wnd.CountLinks(), 2) << m_wnd.GetText();
    EXPECT_EQ(Visible(), "mail me@example.org or see www.example.org/a. x1www.example.com ");
    std::string target, visible;
    // The mail address begins at 5, so 6 is within its block.
    ASSERT_TRUE(m_wnd.GetLinkAt(6, target, visible));
    EXPECT_EQ(target, "me@example.org");
    // The caret stays after the text.
    EXPECT_EQ(m_wnd.GetCaret(), m_wnd.GetTextLength());
    // A second pass finds nothing new.
    m_wnd.DetectLinks();
    // Addresses already made into links are passed over, else each pass would wrap them again.
    EXPECT_EQ(m_wnd.CountLinks(), 2);

    // Switched off before the typing, and the wait is longer than the three seconds, so only the
    // switch can explain that no link appears.
    m_wnd.SetNoUrlDetect(true);
    m_wnd.SetText("");
    for (char c : std::string("www.example.org "))
        m_wnd.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    clock.Advance(3100);
    wintypes::PumpMessages();
    EXPECT_EQ(m_wnd.CountLinks(), 0);
}

TEST_F(RichEditWndTest, APendingDetectionIsDoneWhenTheWindowGoes)
{
    wintypes::CScopedManualClock clock;
    for (char c : std::string("see www.example.org "))
        m_wnd.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    // The clock has not moved, so the detection is not due. Closing the window does it at once,
    // and the text can still be read afterwards because the engine belongs to the object and not
    // to the window.
    m_wnd.DestroyWindow();
    EXPECT_EQ(m_wnd.CountLinks(), 1);
}

TEST_F(RichEditWndTest, OneUndoTakesBackAWholeLinkAndOneRedoPutsItBack)
{
    m_wnd.SetText("see here end");
    m_wnd.SetSel(0, 0);
    m_wnd.SendMessage(WM_CHAR, 'x', 0);
    // The typed x has moved the word here from 4 to 5. The link replaces it, which takes more than
    // one change to the text and its format, and all of them have to count as a single step.
    ASSERT_TRUE(m_wnd.InsertLink(5, 9, "http://example.org", "here"));
    const std::string linked = m_wnd.GetText();
    ASSERT_TRUE(m_wnd.UndoGrouped());
    EXPECT_EQ(m_wnd.GetText(), "xsee here end");
    EXPECT_EQ(m_wnd.CountLinks(), 0);
    ASSERT_TRUE(m_wnd.RedoGrouped());
    EXPECT_EQ(m_wnd.GetText(), linked);
    EXPECT_EQ(m_wnd.CountLinks(), 1);
    ASSERT_TRUE(m_wnd.UndoGrouped());
    // The typing before it is a step of its own.
    ASSERT_TRUE(m_wnd.UndoGrouped());
    EXPECT_EQ(m_wnd.GetText(), "see here end");
}

struct OpenCase {
    const char* target;
    // The exact text handed to the opener, so it also shows what was put in front of the target.
    const char* opened;   // null: refused
};

class LinkOpening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(LinkOpening, OnlyWebAndMailAddressesReachTheOpener)
{
    // Records the targets in place of the system's opener, so no browser or mail program starts
    // during the test.
    ui::CScopedRecordingOpener opener;
    const OpenCase& c = GetParam();
    EXPECT_EQ(CRichEditWnd::OpenLink(c.target), c.opened != nullptr);
    const std::vector<std::string> targets = opener.GetTargets();
    if (c.opened) {
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0], c.opened);
    } else {
        EXPECT_TRUE(targets.empty());
    }
}

// An address without a scheme gets one: http for a www name, mailto for a mail address. A scheme
// that is there is kept as written, in capitals too. Other schemes, file paths, an empty target
// and a text that begins like a command-line option are refused.
INSTANTIATE_TEST_SUITE_P(Rows, LinkOpening,
                         ::testing::Values(OpenCase{"https://example.org/a", "https://example.org/a"},
                                           OpenCase{"www.example.org", "http://www.example.org"},
                                           OpenCase{"me@example.org", "mailto:me@example.org"},
                                           OpenCase{"MAILTO:me@example.org", "MAILTO:me@example.org"},
                                           OpenCase{"file:///etc/passwd", nullptr}, OpenCase{"/usr/bin/xterm", nullptr},
                                           OpenCase{"javascript:alert(1)", nullptr}, OpenCase{"", nullptr},
                                           OpenCase{"-e http://example.org", nullptr}));

TEST_F(RichEditWndTest, ACopiedLinkIsAHyperlinkFieldAndItsPlainTextNamesTheTarget)
{
    itempanes_test::CTestClipboard clip;
    TerSetClipboard(&clip);
    m_wnd.SetText("to  and  now");
    // The later place is filled first, so that its insertion does not shift position 3, where the
    // next link goes.
    m_wnd.InsertLink(8, 8, "http://example.org/same", "http://example.org/same");
    m_wnd.InsertLink(3, 3, "https://example.org/q?a=\"1\"&b={2}", "Gr\xC3\xBC\xC3\x9F" "e");
    m_wnd.SetSel(0, -1);
    m_wnd.Copy();
    TerSetClipboard(nullptr);
    // A link whose text differs from its target is written as the quoted text and the target in
    // angle brackets. One that shows its own target is written once.
    EXPECT_EQ(clip.m_sText, "to \"Gr\xC3\xBC\xC3\x9F" "e\" <https://example.org/q?a=\"1\"&b={2}> and http://example.org/same now");
    ter::CDocument copied;
    ASSERT_TRUE(ter::ReadRtf(clip.m_sRtf, copied));
    ASSERT_EQ(copied.m_vFields.size(), 2u);
    // The target stands between quotes in the field's instruction, so a quote inside it would end
    // it early. It is written as %22, while braces and the ampersand stay.
    EXPECT_EQ(copied.m_vFields[0].GetHyperlinkTarget(), "https://example.org/q?a=%221%22&b={2}");
    EXPECT_EQ(copied.m_vFields[1].GetHyperlinkTarget(), "http://example.org/same");
    EXPECT_EQ(copied.GetPlainText(ter::SPlainTextOptions{"|", "", false, false}),
              "to Gr\xC3\xBC\xC3\x9F" "e and http://example.org/same now");

    // The test fails without the office program instead of being skipped, so a machine that lacks
    // it cannot pass unnoticed.
    if (std::system("test -x /usr/bin/soffice") != 0)
        GTEST_FAIL() << "libreoffice-writer-nogui is not installed";
    const std::string folder = testsupport::MakeTempFolder("fieldcopy");
    testsupport::WriteFile(folder + "/copy.rtf", clip.m_sRtf);
    // The temporary folder serves as the home folder, so the program makes its own profile there
    // and does not touch the user's. The time limit keeps a hanging conversion from blocking the
    // run.
    ASSERT_EQ(std::system(("cd " + folder + " && HOME=" + folder +
                           " timeout 300 soffice --headless --convert-to fodt copy.rtf >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string fodt = testsupport::ReadFile(folder + "/copy.fodt");
    // The flat document is XML, so the ampersand of the target is looked for in its escaped form.
    EXPECT_NE(fodt.find("xlink:href=\"https://example.org/q?a=%221%22&amp;b={2}\""), std::string::npos)
        << fodt.substr(fodt.find("<office:text"));
    EXPECT_NE(fodt.find("xlink:href=\"http://example.org/same\""), std::string::npos);
    EXPECT_NE(fodt.find("Gr\xC3\xBC\xC3\x9F" "e</text:span></text:a>"), std::string::npos);
}

TEST_F(RichEditWndTest, RtfStreamsThroughTheBufferPast512KiBInStepsOfAtLeastThat)
{
    // 700 KiB of plain text makes the RTF pass 512 KiB for certain.
    std::string big;
    for (int i = 0; big.size() < 700 * 1024; ++i)
        big += "line " + std::to_string(i) + " of the long text\r";
    m_wnd.SetText(big);
    m_wnd.SetSel(0, -1);
    std::size_t block = 0;
    const std::string rtf = m_wnd.GetSelectionRtfThroughBuffer(&block);
    EXPECT_GT(rtf.size(), 512u * 1024u);
    // The block is at least two growth steps in size, so it had to be enlarged after the first one
    // was full.
    EXPECT_GE(block, 2u * CStreamCallback::kGrowth);
    // Compared with the RTF written directly from the whole document, so a piece lost or doubled
    // where the buffer grew would show.
    EXPECT_EQ(rtf, ter::WriteRtf(m_wnd.GetEngine().GetDocument().Slice(0, m_wnd.GetEngine().GetDocument().GetLength())));
    // And back in place of a selection, links included.
    m_wnd.SetText("x");
    m_wnd.AppendLink("ab", "http://example.org");
    m_wnd.SetSel(0, -1);
    const std::string withLink = m_wnd.GetSelectionRtfThroughBuffer();
    m_wnd.SetText("start  end");
    m_wnd.SetSel(6, 6);
    // Unlike a paste, this way in keeps the protection, and so the link comes back as a link. The
    // position lies between the two blanks.
    ASSERT_TRUE(m_wnd.ReplaceSelectionRtf(withLink));
    EXPECT_EQ(Visible(), "start xab end");
    EXPECT_EQ(m_wnd.CountLinks(), 1);
}

}  // namespace

namespace {

constexpr const char* kCorpusTargets[] = {"richedit"};

// Read while the tests are registered at start-up, so a new seed file becomes a test without a
// change here.
std::vector<testsupport::CorpusFile> CorpusFiles()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets);
}

class RichEditCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(RichEditCorpus, ReadsCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    // The path is put together from the corpus folder, the target's own folder and the file's
    // name. Each file is a test of its own, so a failure names its seed.
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseRichEdit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RichEditCorpus, ::testing::ValuesIn(CorpusFiles()), testsupport::CorpusFileName());

}  // namespace

namespace {

class CEscapeParent : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Only the low word holds the command's id. The ids are kept in order, so a test can also
        // see a command sent twice.
        m_vCommands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> m_vCommands;
};

class RichEditCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, 0, "", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(m_box.Create(ES_MULTILINE, RECT{0, 0, 300, 60}, &m_parent, 262));
    }
    void TearDown() override
    {
        m_box.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // Goes straight to the command's handler and does not ask first whether the command is
    // enabled, so a test can also send one that is greyed.
    BOOL Command(UINT id) { return m_box.OnCmdMsg(id, 0, nullptr, nullptr); }
    // Uses a fresh update object for each question. The check is 0 for off, 1 for on and 2 for a
    // mixed selection.
    CommandState State(UINT id)
    {
        CCmdUI ui;
        ui.Reset(id);
        ui.DoUpdate(&m_box, FALSE);
        return ui.GetState();
    }
    // Moves the selection to the range it asks about. A test has to set its own selection again if
    // the next command needs another one.
    CHARFORMAT2 Format(long from, long to)
    {
        m_box.SetSel(from, to);
        CHARFORMAT2 format;
        m_box.GetSelectionCharFormat(format);
        return format;
    }
    CEscapeParent m_parent;
    CRichEditWndEx m_box;
};

TEST_F(RichEditCommands, EffectsToggleWhereTheSelectionAgreesAndAreSetWhereItMixes)
{
    m_box.SetText("plain bold");
    m_box.SetSel(6, 10);
    EXPECT_EQ(State(CRichEditWndEx::ID_BOLD).check, 0);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_BOLD));
    EXPECT_EQ(State(CRichEditWndEx::ID_BOLD).check, 1);
    m_box.SetSel(0, 10);
    EXPECT_EQ(State(CRichEditWndEx::ID_BOLD).check, 2) << "mixed";
    // A mixed selection is set as a whole. Only when all of it is bold does the next command take
    // the bold away.
    ASSERT_TRUE(Command(CRichEditWndEx::ID_BOLD));
    EXPECT_TRUE(Format(0, 10).dwEffects & CFE_BOLD);
    // The mask tells whether the selection agrees. Without it the effect bit could come from just
    // a part of the text.
    EXPECT_TRUE(Format(0, 10).dwMask & CFM_BOLD);
    m_box.SetSel(0, 10);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_BOLD));
    EXPECT_FALSE(Format(0, 10).dwEffects & CFE_BOLD);
    // Subscript and superscript exclude each other.
    m_box.SetSel(0, 5);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_SUBSCRIPT));
    EXPECT_EQ(Format(0, 5).dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT), CFE_SUBSCRIPT);
    m_box.SetSel(0, 5);
    // Choosing the other one has to clear the first, so both bits are compared together. Choosing
    // the same one again leaves neither.
    ASSERT_TRUE(Command(CRichEditWndEx::ID_SUPERSCRIPT));
    EXPECT_EQ(Format(0, 5).dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT), CFE_SUPERSCRIPT);
    m_box.SetSel(0, 5);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_SUPERSCRIPT));
    EXPECT_EQ(Format(0, 5).dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT), 0u);
}

TEST_F(RichEditCommands, TheFontShrinksByAPointDownToThreePoints)
{
    m_box.SetText("small");
    m_box.SetSel(0, 5);
    CHARFORMAT2 size;
    size.dwMask = CFM_SIZE;
    // Heights are in twips, twenty to the point, so this is 5 points. Growing gives 120, then five
    // times smaller gives 100, 80, 60, 60 and 60: the last two presses change nothing.
    size.yHeight = 100;
    m_box.SetSelectionCharFormat(size);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_FONT_GROW));
    EXPECT_EQ(Format(0, 5).yHeight, 120);
    for (int i = 0; i < 5; ++i) {
        m_box.SetSel(0, 5);
        Command(CRichEditWndEx::ID_FONT_SHRINK);
    }
    EXPECT_EQ(Format(0, 5).yHeight, 60);
    EXPECT_FALSE(State(CRichEditWndEx::ID_FONT_SHRINK).enabled);
}

TEST_F(RichEditCommands, IndentsMoveEachParagraphAndNeverBelowTheMargin)
{
    m_box.SetText("one\rtwo");
    // A caret is enough to indent its paragraph. The second one is moved twice, once alone and
    // once with the first, and ends at 720 twips while the first has 360.
    m_box.SetSel(4, 4);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_INDENT_MORE));
    m_box.SetSel(0, 7);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_INDENT_MORE));
    // A reference to the live document, so the later checks see what each command did without
    // fetching it again.
    const ter::CDocument& doc = m_box.GetEngine().GetDocument();
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 360);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).nLeft, 720);
    m_box.SetSel(0, 0);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_INDENT_LESS));
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 0);
    EXPECT_FALSE(State(CRichEditWndEx::ID_INDENT_LESS).enabled);
    // The command is disabled at the margin, but when sent all the same it is accepted and leaves
    // the indent at 0.
    ASSERT_TRUE(Command(CRichEditWndEx::ID_INDENT_LESS));
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 0);
    EXPECT_TRUE(State(CRichEditWndEx::ID_INDENT_MORE).enabled);
}

TEST_F(RichEditCommands, AlignmentIsMarkedAndMixedAlignmentIsIndeterminate)
{
    m_box.SetText("one\rtwo");
    m_box.SetSel(5, 5);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_ALIGN_CENTER));
    EXPECT_EQ(State(CRichEditWndEx::ID_ALIGN_CENTER).check, 1);
    EXPECT_EQ(State(CRichEditWndEx::ID_ALIGN_LEFT).check, 0);
    // This range reaches from the first paragraph into the second, which differ by now. Right
    // alignment then applies to both, and the state is plain again.
    m_box.SetSel(0, 6);
    EXPECT_EQ(State(CRichEditWndEx::ID_ALIGN_CENTER).check, 2);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_ALIGN_RIGHT));
    EXPECT_EQ(State(CRichEditWndEx::ID_ALIGN_RIGHT).check, 1);
}

TEST_F(RichEditCommands, APageBreakGoesBeforeTheSelectionsParagraphWhichStaysSelected)
{
    m_box.SetText("one\rtwo three");
    // Set backwards, with the caret at 6 in the second paragraph, to see that the direction
    // survives too. GetSel gives the ends in rising order.
    m_box.SetSel(12, 6);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_PAGE_BREAK));
    const ter::CDocument& doc = m_box.GetEngine().GetDocument();
    EXPECT_FALSE(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).bPageBreakBefore);
    // The break is a property of the paragraph and not a character, so no position in the text
    // moves and the selection keeps its numbers.
    EXPECT_TRUE(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).bPageBreakBefore);
    long a = 0, b = 0;
    m_box.GetSel(a, b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(m_box.GetCaret(), 6);
}

TEST_F(RichEditCommands, EscapeGoesToTheParentAndUndoTakesALinkBackWhole)
{
    m_box.SetText("see it");
    // 27 is the Escape character. It is passed to the parent as a command and must not end up in
    // the text.
    m_box.SendMessage(WM_CHAR, 27, 0);
    EXPECT_EQ(m_parent.m_vCommands, std::vector<UINT>{CRichEditWndEx::ID_ESCAPE});
    EXPECT_EQ(m_box.GetText(), "see it");
    ASSERT_TRUE(m_box.InsertLink(4, 6, "http://example.org", "it"));
    EXPECT_TRUE(State(CRichEditWndEx::ID_EDIT_UNDO).enabled);
    ASSERT_TRUE(Command(CRichEditWndEx::ID_EDIT_UNDO));
    EXPECT_EQ(m_box.GetText(), "see it");
    ASSERT_TRUE(Command(CRichEditWndEx::ID_EDIT_REDO));
    EXPECT_EQ(m_box.CountLinks(), 1);
    // Read-only comes last, as the steps before it change the text. The commands that would change
    // it are then disabled.
    m_box.SetReadOnly(TRUE);
    EXPECT_FALSE(State(CRichEditWndEx::ID_PAGE_BREAK).enabled);
    EXPECT_FALSE(State(CRichEditWndEx::ID_EDIT_PASTE).enabled);
}

}  // namespace
