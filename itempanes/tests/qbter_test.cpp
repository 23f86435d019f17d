/*
 * Drives a CQBTer, the rich text editor control, through real window calls and checks what it
 * answers. A shared fixture gives each of its tests a fresh control and a clipboard of its own.
 * Text goes in through Load and is read back through Lines or the control's getters. Menu commands
 * are checked in two steps: a static map turns a program command into the editor's command, and
 * the control then updates the menu item or runs it. The remaining tests cover state kept across
 * Initialize, text positions, window messages and the timed caret animation.
 */
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/document/QBX.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/cmdtarget.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>

using namespace itempanes_test;

namespace {

// The clipboard is declared before the editor, so it is destroyed after it.
class QBTerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TerSetClipboard takes effect outside this object, so the test clipboard goes in before
        // the editor exists and comes out again in TearDown.
        TerSetClipboard(&m_clipboard);
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1));
    }
    // Runs before the fixture's members are destroyed, so the editor library no longer points at
    // m_clipboard when that goes away.
    void TearDown() override { TerSetClipboard(nullptr); }

    CTestClipboard m_clipboard;
    CQBTer m_ter;
};

TEST(QBTerCommandMap, HoldsTheThirtyFourPairsOnce)
{
    CQBTer first;
    CQBTer second;   // a second construction does not build the map again
    // Asking again once the map exists still answers true, and the size below shows that no pair
    // was added by it.
    EXPECT_TRUE(CQBTer::CreateCommandMap());
    // 34 pairs, two of them for one key each: 41763 and 41764 share 677.
    EXPECT_EQ(CQBTer::GetCommandMap().size(), 34u);
    EXPECT_EQ(CQBTer::GetTerCommand(41763), 677u);
    EXPECT_EQ(CQBTer::GetTerCommand(41764), 677u);
    EXPECT_EQ(CQBTer::GetTerCommand(57643), 638u);
    EXPECT_EQ(CQBTer::GetTerCommand(57644), 747u);
    EXPECT_EQ(CQBTer::GetTerCommand(43088), 753u);
    // 0 is the answer for a command without a pair, so 0 can't serve as an editor command in the
    // map.
    EXPECT_EQ(CQBTer::GetTerCommand(12345), 0u);
}

// What the menu shows of each mapped command on a writable editor with a
// selection and on a read-only one. The commands the engine does not carry
// out answer disabled; those of the display (page view, hidden text) are
// enabled either way and show their state at first.
struct SCommandRow {
    UINT program;
    bool writable;   // enabled on a writable editor with a selection
    bool readOnly;   // enabled on the same editor made read-only
    // Checked on the writable editor only. Rows that leave it out expect no check mark.
    bool checked = false;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// SCommandRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const SCommandRow& row, std::ostream* out)
{
    *out << row.program;
}

class QBTerCommandStates : public QBTerTest, public ::testing::WithParamInterface<SCommandRow> {};

TEST_P(QBTerCommandStates, EnabledAsTheEditorSays)
{
    const SCommandRow& row = GetParam();
    Load(m_ter, "hello world");
    // Gives the clipboard some text, so a disabled row can't be put down to an empty clipboard.
    m_clipboard.SetData("", "pasted");
    m_ter.SetSel(0, 4);
    CCmdUI ui;
    ui.Reset(row.program);
    // OnUpdateTerCommand has to set the state itself: a row with writable true starts disabled,
    // and an update that did nothing would fail.
    ui.Enable(!row.writable);   // the opposite, so that the update shows
    m_ter.OnUpdateTerCommand(&ui);
    EXPECT_EQ(ui.GetState().enabled, row.writable);
    EXPECT_EQ(ui.GetState().check, row.checked ? 1 : 0);
    EXPECT_EQ(m_ter.IsCommandChecked(row.program), row.checked);

    // The text and selection stay as they were, so a changed answer comes from the read-only state
    // alone.
    m_ter.SetReadOnly(TRUE);
    ui.Reset(row.program);
    ui.Enable(!row.readOnly);
    m_ter.OnUpdateTerCommand(&ui);
    EXPECT_EQ(ui.GetState().enabled, row.readOnly);
}

// The rows hold for a freshly loaded text. 57643 and 57644 are disabled here with no edit made,
// yet they undo and redo in the test further down. The program number becomes the test's name, and
// names must be unique, so a command can have one row only.
INSTANTIATE_TEST_SUITE_P(
    EveryMappedCommand, QBTerCommandStates,
    ::testing::Values(SCommandRow{57643, false, false}, SCommandRow{57644, false, false},
                      SCommandRow{41759, false, false}, SCommandRow{42955, true, true},
                      SCommandRow{41760, false, false}, SCommandRow{41761, false, false},
                      SCommandRow{41762, false, false}, SCommandRow{41763, true, false},
                      SCommandRow{41764, true, false}, SCommandRow{41765, false, false},
                      SCommandRow{41766, false, false}, SCommandRow{41767, false, false},
                      SCommandRow{41768, false, false}, SCommandRow{41770, false, false},
                      SCommandRow{57642, true, true}, SCommandRow{57634, true, true},
                      SCommandRow{57635, true, false}, SCommandRow{57637, true, false},
                      SCommandRow{40282, true, false}, SCommandRow{41747, false, false},
                      SCommandRow{41746, false, false}, SCommandRow{41749, false, false},
                      SCommandRow{41750, false, false}, SCommandRow{41748, false, false},
                      SCommandRow{41751, false, false}, SCommandRow{42812, false, false},
                      SCommandRow{42813, false, false}, SCommandRow{42814, false, false},
                      SCommandRow{42956, true, true, true}, SCommandRow{42988, true, false},
                      SCommandRow{42990, true, true, true}, SCommandRow{43089, false, false},
                      SCommandRow{43087, false, false}, SCommandRow{43088, false, false}),
    [](const auto& info) { return std::to_string(info.param.program); });

TEST_F(QBTerTest, EveryMappedCommandHasARow)
{
    std::set<UINT> rows;
    for (const auto& [program, editor] : CQBTer::GetCommandMap())
        rows.insert(program);
    EXPECT_EQ(rows.size(), 34u);
}

TEST_F(QBTerTest, AnUnmappedCommandIsLeftAlone)
{
    Load(m_ter, "text");
    CCmdUI ui;
    ui.Reset(40000);
    // Disabled and checked are set beforehand, so an update that touched either would show.
    ui.Enable(FALSE);
    ui.SetCheck(1);
    m_ter.OnUpdateTerCommand(&ui);
    EXPECT_FALSE(ui.GetState().enabled);
    EXPECT_EQ(ui.GetState().check, 1);
    EXPECT_FALSE(m_ter.OnTerCommand(40000));
    EXPECT_FALSE(m_ter.IsCommandChecked(40000));
}

TEST_F(QBTerTest, MappedCommandsRunTheirEditorCommand)
{
    Load(m_ter, "hello world");
    // The end position is part of the selection: 0 to 5 covers "hello " with its space, which is
    // why "world" is left without a leading blank.
    m_ter.SetSel(0, 5);
    EXPECT_TRUE(m_ter.OnTerCommand(40282));   // delete
    EXPECT_EQ(Lines(m_ter), "world");
    EXPECT_TRUE(m_ter.OnTerCommand(57643));   // undo
    EXPECT_EQ(Lines(m_ter), "hello world");
    EXPECT_TRUE(m_ter.OnTerCommand(57644));   // redo
    EXPECT_EQ(Lines(m_ter), "world");
    EXPECT_TRUE(m_ter.OnTerCommand(57642));   // select all
    EXPECT_EQ(m_ter.GetSelectedText(), "world");
}

// Initialize drops what belongs to the item shown: its QBX, the input format and both saved
// positions, which go back to -1. The callbacks and the attachment container belong to the owner
// and survive until replaced.
TEST_F(QBTerTest, InitializeKeepsTheOwnersSettingsUntilTheNextOwnerSetsThem)
{
    struct CCallbacks : CQBTerCallbacks {
        bool GetDefaultTextFont(LOGFONT*) override { return false; }
    } callbacks;
    struct CContainer : IAttachmentContainer {
        std::string GetAttachmentFolderPath() override { return "/tmp"; }
    } container;
    testsupport::CFakeOptions options;
    options.SetFlag("Spelling", "WarnMisspelled", true);
    CQBX qbx;
    qbx.SetOptions(&options);
    m_ter.SetQBX(&qbx);
    // The answer follows the options of the QBX just set, so it turns false below once Initialize
    // has let go of that QBX.
    EXPECT_TRUE(m_ter.WarnMisspelledWords());
    m_ter.SetCallbacks(&callbacks);
    m_ter.SetAttachmentContainer(&container);
    m_ter.SetInputFormat(CQBTer::CurrencyField);
    m_ter.SetSnippetsStart(4);
    m_ter.SetSavedCaretPos(2);
    m_ter.Initialize();
    EXPECT_EQ(m_ter.GetQBX(), nullptr);
    EXPECT_FALSE(m_ter.WarnMisspelledWords());
    EXPECT_EQ(m_ter.GetInputFormat(), CQBTer::FreeText);
    EXPECT_EQ(m_ter.GetSnippetsStart(), -1);
    EXPECT_EQ(m_ter.GetSavedCaretPos(), -1);
    EXPECT_EQ(m_ter.GetCallbacks(), &callbacks);
    EXPECT_EQ(m_ter.GetAttachmentContainer(), &container);
    qbx.SetOptions(nullptr);
}

TEST_F(QBTerTest, SelectionServices)
{
    Load(m_ter, "first line\nsecond");
    EXPECT_EQ(m_ter.GetSelection(static_cast<long*>(nullptr), static_cast<long*>(nullptr)), 0);
    // A line break counts as one position: 10 for "first line", 1 for the break and 6 for "second"
    // make 17.
    EXPECT_EQ(m_ter.GetTotalLength(), 17);
    long line = 0;
    int column = 0;
    m_ter.GetLastPosition(line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 6);
    EXPECT_EQ(m_ter.SelectText(6, 13, FALSE), TRUE);
    long start = 0, end = 0;
    EXPECT_EQ(m_ter.GetSelection(&start, &end), 1);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 13);
    long l1 = 0, l2 = 0;
    int c1 = 0, c2 = 0;
    EXPECT_EQ(m_ter.GetSelection(&l1, &c1, &l2, &c2), 1);
    EXPECT_EQ(l1, 0);
    EXPECT_EQ(c1, 6);
    EXPECT_EQ(l2, 1);
    EXPECT_EQ(c2, 2);
    // The break is one position but comes out as two characters, so the text is longer than end
    // minus start.
    EXPECT_EQ(m_ter.GetSelectedText(), "line\r\nse");
    m_ter.SelectAll();
    EXPECT_EQ(m_ter.GetSelection(&start, &end), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 17);
    m_ter.ExitEditMode();
    EXPECT_EQ(m_ter.GetSelection(&start, &end), 0);
}

// Reading a character must put back both the range and the end the caret was on. A selection made
// from 3 back to 1 still has its caret at 1 afterwards.
TEST_F(QBTerTest, TextInPositionKeepsTheSelection)
{
    Load(m_ter, "abc\xC3\xA9");
    TerSelectBlock(m_ter.GetTerWindow(), 3, -1, 1, -1, FALSE);   // made backwards
    // Positions count characters, not bytes: the one at 3 takes two bytes in UTF-8 and comes back
    // whole.
    EXPECT_EQ(m_ter.GetTextInPosition(3), "\xC3\xA9");
    long start = 0, end = 0;
    ASSERT_EQ(m_ter.GetSelection(&start, &end), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(TerGetCaretPos(m_ter.GetTerWindow()), 1);
    // At and past the end: empty, selection untouched.
    EXPECT_EQ(m_ter.GetTextInPosition(4), "");
    EXPECT_EQ(m_ter.GetTextInPosition(40), "");
    ASSERT_EQ(m_ter.GetSelection(&start, &end), 1);
    // Without a selection, the caret position is what has to be restored, and no selection may be
    // left behind.
    m_ter.ExitEditMode();
    m_ter.SetCurPos(2);
    EXPECT_EQ(m_ter.GetTextInPosition(0), "a");
    EXPECT_EQ(m_ter.GetSelection(&start, &end), 0);
    EXPECT_EQ(m_ter.GetCurPos(), 2);
}

TEST_F(QBTerTest, GetLineReadsLinesLongerThanAnyBuffer)
{
    std::string line(5000, 'w');
    Load(m_ter, line + "\nshort");
    std::string text;
    EXPECT_EQ(m_ter.GetLine(0, text), 5000);
    EXPECT_EQ(text, line);
    EXPECT_EQ(m_ter.GetLine(1, text), 5);
    EXPECT_EQ(text, "short");
    // A line past the end answers 0 and empties the string, so the text of the previous call
    // doesn't linger.
    EXPECT_EQ(m_ter.GetLine(9, text), 0);
    EXPECT_EQ(text, "");
}

TEST_F(QBTerTest, DeleteLineAndTheCaretsLine)
{
    Load(m_ter, "a\nb\nc");
    m_ter.SetCurPos(4);
    EXPECT_EQ(m_ter.GetCursorPos(), 2);
    m_ter.DeleteLine(1);
    EXPECT_EQ(Lines(m_ter), "a|c");
}

TEST_F(QBTerTest, AModifiedNotificationClearsTheHighlights)
{
    Load(m_ter, "find me here");
    HWND ter = m_ter.GetTerWindow();
    TerAddHighlightBlock(ter, 0, 0, 4);
    // Makes sure there is a highlight to lose, or the count of 0 at the end would prove nothing.
    ASSERT_EQ(TerGetHighlightBlockCount(ter), 1);
    TerSetCursorPos(ter, 0, 12, FALSE);
    TerInsertText(ter, "!", TRUE);   // the editor tells its window
    EXPECT_EQ(TerGetHighlightBlockCount(ter), 0);
}

TEST_F(QBTerTest, JoinCommandOnlyOnAWritableEditor)
{
    Load(m_ter, "ab\ncd");
    m_ter.SetReadOnly(TRUE);
    // SendMessage returns after the command has been handled, so the text can be compared at once.
    m_ter.SendMessage(WM_COMMAND, ID_QBX_JOIN_PARAGRAPHS, 0);
    EXPECT_EQ(Lines(m_ter), "ab|cd");
    m_ter.SetReadOnly(FALSE);
    m_ter.SendMessage(WM_COMMAND, ID_QBX_JOIN_PARAGRAPHS, 0);
    // Joining puts a space where the break was.
    EXPECT_EQ(Lines(m_ter), "ab cd");
}

TEST_F(QBTerTest, AttachmentFileNameOnlyForAnExistingFile)
{
    struct CContainer : IAttachmentContainer {
        std::string folder;
        std::string GetAttachmentFolderPath() override { return folder; }
    } container;
    container.folder = testsupport::MakeTempFolder("qbter-att");
    m_ter.SetAttachmentContainer(&container);
    std::string path = container.folder + "/report.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is inserted.
    std::ofstream(path) << "report";
    HWND ter = m_ter.GetTerWindow();
    int id = TerInsertObjectFile(ter, path.c_str(), 0, TRUE, 0, 0, nullptr);
    ASSERT_GT(id, 0);
    TerSetObjectFileName(ter, id, u"report.txt");   // a bare name: in the item's folder
    EXPECT_EQ(m_ter.GetAttachmentFullFilename(id), path);
    // The message answers with a global memory block holding the UTF-16 name, or 0 if there is
    // none. The receiver owns the block, so the name is copied out before it is unlocked and
    // freed.
    LRESULT answer = m_ter.SendMessage(TER_GET_ATTACHMENT_FILENAME, static_cast<WPARAM>(id), 0);
    ASSERT_NE(answer, 0);
    HGLOBAL block = reinterpret_cast<HGLOBAL>(answer);
    std::u16string name(static_cast<const char16_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(name, Utf8ToUtf16(path));
    EXPECT_EQ(m_ter.SendMessage(TER_GET_ATTACHMENT_FILENAME, 0, 0), 0);
    EXPECT_EQ(m_ter.SendMessage(TER_GET_ATTACHMENT_FILENAME, static_cast<WPARAM>(-3), 0), 0);
    // The object keeps its id, but the file is looked for at each request, so the same message now
    // answers 0.
    std::remove(path.c_str());
    EXPECT_EQ(m_ter.SendMessage(TER_GET_ATTACHMENT_FILENAME, static_cast<WPARAM>(id), 0), 0);
}

}  // namespace

namespace {

// The animation runs on the clock: 8 ms for each outline drawn inward, 1 ms
// for each taken away; a key waiting in the queue ends it before the first.
TEST_F(QBTerTest, TheSquaresAroundTheCaretRunOnTheClockAndAWaitingKeyEndsThem)
{
    // Time read from this clock is what the drawing itself spends, so the durations can be
    // compared exactly.
    wintypes::CScopedManualClock clock;
    const std::uint64_t start = clock.NowMs();
    // A 10 by 6 place grows to 60 by 56: 14 outlines until it has no height.
    m_ter.DrawSquaresAroundCaret(POINT{100, 80}, SIZE{10, 6});
    // 112 ms inward and 14 ms for taking away, 126 ms in all. Going from a height of 56 to none in
    // 14 outlines takes 4 off each time.
    EXPECT_EQ(clock.NowMs() - start, 14u * 8 + 14u * 1);

    // Posted, not sent: the key has to sit in the queue, where the animation can notice it.
    ASSERT_TRUE(::PostMessage(m_ter.GetSafeHwnd(), WM_KEYDOWN, 'A', 0));
    const std::uint64_t before = clock.NowMs();
    m_ter.DrawSquaresAroundCaret(POINT{100, 80}, SIZE{10, 6});
    EXPECT_EQ(clock.NowMs(), before) << "nothing drawn, no time spent";
    MSG waiting{};
    // Taking the key out proves it was only looked at, and leaves none queued for later tests.
    EXPECT_TRUE(::PeekMessage(&waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "the key is left for its window";
}

}  // namespace
