// The note window's spacing, colour and background commands and its
// hidden-text and page-view commands, through its command routing.
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/note_fixture.h"

#include "corestore/tree/OurColor.h"
#include "platform/ui/menu.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terheaderfooter.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/sound.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/wintypes/sysmetrics.h"
#include "wintools/ColorFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace itempanes_test;

namespace {

// Runs the note window's look commands and reads their effect from the editor, the note's stored
// data and the frame's recorded calls. A test opens the first note with a text, runs a command by
// its id, and compares the editor's state with the enabled and checked state that the window
// reports. Commands that depend on focus need EnterEditMode first. Tests that destroy the window
// and make others check that a pooled editor takes on the view of the note it is given.
class NoteLooks : public NoteFixture {
protected:
    COLORREF ColorAt(std::size_t pos, bool background)
    {
        // Formats hold an index into the document's colour table, not a colour. Index 0 stands for
        // automatic, so it is answered without reading the table.
        const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
        const int index = background ? FormatAt(pos).nBackColor : FormatAt(pos).nColor;
        return index > 0 ? doc.m_vColors[static_cast<std::size_t>(index)].rgb : TER_COLOR_AUTO;
    }
    int SpaceAfter()
    {
        // Starts at -1 so that a failed call cannot pass for a spacing of 0.
        int after = -1;
        TerGetParaSpacing(m_hTer, TerGetInfo(m_hTer, TER_INFO_CARET_LINE), nullptr, &after, nullptr);
        return after;
    }

};

struct SpacingRow {
    int value;        // the line spacing of the caret's paragraph
    int checked;      // the command that shows checked, 0 for none
};

class NoteLineSpacing : public NoteLooks, public ::testing::WithParamInterface<SpacingRow> {};

TEST_P(NoteLineSpacing, ShowsCheckedOnlyTheCommandOfTheParagraphsValue)
{
    Open("one line");
    // The spacing commands are enabled only while the window is focused, and the loop below
    // expects all four enabled.
    ASSERT_TRUE(m_Wnd.EnterEditMode(0));
    ASSERT_TRUE(TerSetParaSpacing(m_hTer, -1, -1, GetParam().value, TRUE));
    for (UINT id = 43091; id <= 43094; ++id) {
        const CRecordedUI state = State(id);
        EXPECT_TRUE(state.m_bEnabled) << id;
        // For the row {50, 43093} the third id gives 1 and the other three give 0. For {30, 0} no
        // id equals 0, so each must be unchecked.
        EXPECT_EQ(state.m_nCheck, id == static_cast<UINT>(GetParam().checked) ? 1 : 0) << id;
    }
    EXPECT_EQ(State(43090).m_nCheck, 0) << "the drop-down itself is never checked";
}

// The last row is a value that none of the four commands sets, so nothing may show checked.
INSTANTIATE_TEST_SUITE_P(Values, NoteLineSpacing,
                         ::testing::Values(SpacingRow{0, 43091}, SpacingRow{20, 43092}, SpacingRow{50, 43093},
                                           SpacingRow{100, 43094}, SpacingRow{30, 0}));

TEST_F(NoteLooks, SpacingCommandsActOnTheTextOnlyWhileTheWindowIsFocused)
{
    Open("first\nsecond");
    // The first half depends on the window not having focus yet; both commands must then leave the
    // text alone and show disabled.
    ASSERT_FALSE(m_Wnd.IsFocused());
    Run(43093);
    Run(CNoteTxWnd::ID_PARA_SPACING);
    // Set to -1 so that the 0 expected below must come from the editor.
    int lineExtra = -1;
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 0, nullptr, nullptr, &lineExtra));
    EXPECT_EQ(lineExtra, 0);
    EXPECT_EQ(SpaceAfter(), 0);
    EXPECT_FALSE(State(43093).m_bEnabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_PARA_SPACING).m_bEnabled);

    ASSERT_TRUE(m_Wnd.EnterEditMode(0));
    // Puts the caret in the first paragraph, so that the second one can show that it was not
    // touched.
    TerSetCursorPos(m_hTer, 0, 2, FALSE);
    Run(43093);
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 0, nullptr, nullptr, &lineExtra));
    EXPECT_EQ(lineExtra, 50);
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 1, nullptr, nullptr, &lineExtra));
    EXPECT_EQ(lineExtra, 0) << "the caret's paragraph only";
    EXPECT_EQ(State(43093).m_nCheck, 1);
    // Paragraph space after: 0, then 200 twips, then 0 again.
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_SPACING).m_nCheck, 0);
    Run(CNoteTxWnd::ID_PARA_SPACING);
    EXPECT_EQ(SpaceAfter(), 200);
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_SPACING).m_nCheck, 1);
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 0, nullptr, nullptr, &lineExtra));
    EXPECT_EQ(lineExtra, 50) << "the line spacing stays";
    Run(CNoteTxWnd::ID_PARA_SPACING);
    EXPECT_EQ(SpaceAfter(), 0);
}

TEST_F(NoteLooks, TextColoursComeFromTheMenuOrTheRibbonAndKeepTheOtherInStep)
{
    Open("colour me");
    // Columns 0 up to 6 are "colour"; position 7, checked below, is the "m" of "me".
    TerSelectBlock(m_hTer, 0, 0, 0, 6, FALSE);
    // The command takes its colour from what is stored under its id, so this must come before Run.
    // A COLORREF has red in its low byte, so 0x0000FF is red.
    CBCGPColorMenuButton::SetColorByCmdID(CNoteTxWnd::ID_TEXT_COLOR, 0x0000FF);
    m_Frame.ClearCalls();
    Run(CNoteTxWnd::ID_TEXT_COLOR);
    EXPECT_EQ(ColorAt(0, false), 0x0000FFu);
    EXPECT_EQ(ColorAt(7, false), TER_COLOR_AUTO) << "outside the selection";
    COLORREF ribbon = 0;
    // The menu's choice must also reach the ribbon button, though the ribbon command was not run.
    ASSERT_TRUE(m_Frame.GetColorButtonColor(CNoteTxWnd::ID_TEXT_COLOR_RIBBON, ribbon));
    EXPECT_EQ(ribbon, 0x0000FFu);

    // The ribbon's automatic colour is the desktop's window text on both.
    m_Frame.SetColorButtonColor(CNoteTxWnd::ID_TEXT_COLOR_RIBBON, static_cast<COLORREF>(-1));
    Run(CNoteTxWnd::ID_TEXT_COLOR_RIBBON);
    // Automatic text colour is written as a real colour, so ColorAt finds a table entry here and
    // not TER_COLOR_AUTO, unlike the background below.
    EXPECT_EQ(ColorAt(0, false), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(CBCGPColorMenuButton::GetColorByCmdID(CNoteTxWnd::ID_TEXT_COLOR), GetSysColor(COLOR_WINDOWTEXT));

    // Text background: the menu's yellow, then the ribbon's automatic,
    // which goes to the editor as automatic.
    CBCGPColorMenuButton::SetColorByCmdID(CNoteTxWnd::ID_TEXT_BK_COLOR, 0x00FFFF);
    Run(CNoteTxWnd::ID_TEXT_BK_COLOR);
    EXPECT_EQ(ColorAt(0, true), 0x00FFFFu);
    ASSERT_TRUE(m_Frame.GetColorButtonColor(CNoteTxWnd::ID_TEXT_BK_COLOR_RIBBON, ribbon));
    EXPECT_EQ(ribbon, 0x00FFFFu);
    m_Frame.SetColorButtonColor(CNoteTxWnd::ID_TEXT_BK_COLOR_RIBBON, static_cast<COLORREF>(-1));
    Run(CNoteTxWnd::ID_TEXT_BK_COLOR_RIBBON);
    EXPECT_EQ(ColorAt(0, true), TER_COLOR_AUTO);
    // The menu's stored colour follows the ribbon here too, but as -1, not as a desktop colour.
    EXPECT_EQ(CBCGPColorMenuButton::GetColorByCmdID(CNoteTxWnd::ID_TEXT_BK_COLOR), static_cast<COLORREF>(-1));

    // A ribbon button the frame does not know changes nothing.
    CPoolFrame bare;
    // The window keeps a pointer to the frame. The member window outlives this local one, so
    // m_Frame must be put back before the test ends.
    m_Wnd.SetQBXFrame(&bare);
    const COLORREF before = ColorAt(0, false);
    Run(CNoteTxWnd::ID_TEXT_COLOR_RIBBON);
    EXPECT_EQ(ColorAt(0, false), before);
    m_Wnd.SetQBXFrame(&m_Frame);

    EXPECT_TRUE(State(CNoteTxWnd::ID_TEXT_COLOR).m_bEnabled);
    m_pFirst->SetReadOnly(true);
    // The note is loaded again after its read-only flag is set, and the states are read after
    // that.
    m_Wnd.LoadContent();
    EXPECT_FALSE(State(CNoteTxWnd::ID_TEXT_COLOR).m_bEnabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_BK_COLOR).m_bEnabled);
}

TEST_F(NoteLooks, TheNotesBackgroundIsStoredAsAStandardColourAndAutomaticFollowsTheDesktop)
{
    Open("text");
    EXPECT_EQ(m_pFirst->GetBackgroundIndex(), OC_DEFAULT);
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, FALSE), TER_COLOR_AUTO) << "the desktop's from the start";
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, TRUE), TER_COLOR_AUTO);

    // Nearly pure red: the nearest standard colour is stored and painted.
    CBCGPColorMenuButton::SetColorByCmdID(CNoteTxWnd::ID_BK_COLOR, RGB(250, 5, 5));
    Run(CNoteTxWnd::ID_BK_COLOR);
    // The expected index comes from the same search over the standard colours, so the test holds
    // whichever entry is nearest.
    const int red = FindNearestStandardColor(RGB(250, 5, 5));
    EXPECT_EQ(m_pFirst->GetBackgroundIndex(), red);
    // What is painted is the standard colour itself, not the RGB(250, 5, 5) that was picked, so
    // the display matches what the note stores.
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, FALSE), GetStandardColor(red));
    EXPECT_TRUE(m_pFirst->IsDirty());

    // The value -1 means automatic: the note goes back to OC_DEFAULT, and no nearest colour is
    // searched for.
    CBCGPColorMenuButton::SetColorByCmdID(CNoteTxWnd::ID_BK_COLOR, static_cast<COLORREF>(-1));
    Run(CNoteTxWnd::ID_BK_COLOR);
    EXPECT_EQ(m_pFirst->GetBackgroundIndex(), OC_DEFAULT);
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, FALSE), TER_COLOR_AUTO);
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, TRUE), TER_COLOR_AUTO);
}

// The order is background, text colour, text background. The call returns true when all three were
// turned into pickers, and false when one is missing or they are pickers already.
TEST_F(NoteLooks, ThePopupsColourCommandsBecomePickersInOrderStoppingAtTheFirstMissing)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, CNoteTxWnd::ID_BK_COLOR, "&Background");
    menu.AppendMenu(MF_STRING, CNoteTxWnd::ID_TEXT_BK_COLOR, "Text &Background");
    // No text colour command: the background one became a picker, the
    // text background one, after it, did not.
    EXPECT_FALSE(m_Wnd.OnShowPopupMenu(menu));
    EXPECT_TRUE(GetMenuItemColorPicker(menu, CNoteTxWnd::ID_BK_COLOR, MF_BYCOMMAND, nullptr));
    EXPECT_FALSE(GetMenuItemColorPicker(menu, CNoteTxWnd::ID_TEXT_BK_COLOR, MF_BYCOMMAND, nullptr));
    // A fresh menu is needed because the first one already holds a picker for the background.
    CMenu full;
    ASSERT_TRUE(full.CreatePopupMenu());
    for (UINT id : {CNoteTxWnd::ID_BK_COLOR, CNoteTxWnd::ID_TEXT_COLOR, CNoteTxWnd::ID_TEXT_BK_COLOR})
        full.AppendMenu(MF_STRING, id, "colour");
    EXPECT_TRUE(m_Wnd.OnShowPopupMenu(full));
    MenuColorPicker picker;
    ASSERT_TRUE(GetMenuItemColorPicker(full, CNoteTxWnd::ID_TEXT_COLOR, MF_BYCOMMAND, &picker));
    EXPECT_EQ(picker.colors.size(), 16u);
    // Already pickers: a second showing makes none.
    EXPECT_FALSE(m_Wnd.OnShowPopupMenu(full));
}

TEST_F(NoteLooks, HiddenTextIsShownBeforeItIsWrittenAndTheNoteKeepsTheDisplay)
{
    Open("say nothing");
    // Clears the dirty flag left by opening, so that the later IsDirty check speaks for the
    // command alone.
    m_pFirst->SetDirty(false, false, false);
    EXPECT_FALSE(m_pFirst->GetViewData().IsShowHiddenText());
    EXPECT_FALSE(TerIsHiddenTextShown(m_hTer)) << "the note's stored display";
    EXPECT_EQ(State(CNoteTxWnd::ID_SHOW_HIDDEN_TEXT).m_nCheck, 0);
    EXPECT_TRUE(State(CNoteTxWnd::ID_INSERT_HIDDEN_TEXT).m_bEnabled);

    // Columns 4 up to 11 are "nothing". Below, position 5 lies inside it and position 2 in "say",
    // which must stay visible.
    TerSelectBlock(m_hTer, 0, 4, 0, 11, FALSE);
    Run(CNoteTxWnd::ID_INSERT_HIDDEN_TEXT);
    // The display was off, so the insert command itself turned it on, and it stored that in the
    // note as well.
    EXPECT_TRUE(TerIsHiddenTextShown(m_hTer));
    EXPECT_TRUE(m_pFirst->GetViewData().IsShowHiddenText());
    EXPECT_TRUE(m_pFirst->IsDirty());
    EXPECT_NE(FormatAt(5).nStyle & ter::TS_HIDDEN, 0u);
    EXPECT_EQ(FormatAt(2).nStyle & ter::TS_HIDDEN, 0u);
    EXPECT_EQ(State(CNoteTxWnd::ID_INSERT_HIDDEN_TEXT).m_nCheck, 1);
    EXPECT_EQ(State(CNoteTxWnd::ID_SHOW_HIDDEN_TEXT).m_nCheck, 1);
    // Again on hidden text: the style goes, the display stays.
    Run(CNoteTxWnd::ID_INSERT_HIDDEN_TEXT);
    EXPECT_EQ(FormatAt(5).nStyle & ter::TS_HIDDEN, 0u);
    EXPECT_TRUE(TerIsHiddenTextShown(m_hTer));
    Run(CNoteTxWnd::ID_SHOW_HIDDEN_TEXT);
    EXPECT_FALSE(TerIsHiddenTextShown(m_hTer));
    EXPECT_FALSE(m_pFirst->GetViewData().IsShowHiddenText());
}

TEST_F(NoteLooks, PageViewIsStoredAsTheOppositeOfTheEditorsFittedViewAndComesBack)
{
    Open("pages");
    EXPECT_EQ(State(CNoteTxWnd::ID_PAGE_VIEW).m_nCheck, 0);
    EXPECT_TRUE(State(CNoteTxWnd::ID_PAGE_VIEW).m_bEnabled);
    Run(CNoteTxWnd::ID_PAGE_VIEW);
    EXPECT_TRUE(TerIsPageView(m_hTer));
    // Fitted view is the editor's name for the opposite state, so FALSE here agrees with page view
    // being on.
    EXPECT_EQ(m_Wnd.GetEditorWnd()->MenuSelect(ID_TER_FITTED_VIEW), FALSE);
    EXPECT_TRUE(m_pFirst->GetViewData().IsPageMode());
    EXPECT_EQ(State(CNoteTxWnd::ID_PAGE_VIEW).m_nCheck, 1);

    // The pooled editor goes back in page view; the other note shows fitted,
    // and the first comes back in page view.
    m_Wnd.DestroyWindow();
    CNoteTxWnd second;
    ASSERT_TRUE(Make(second, m_pSecond));
    // The editor comes from the pool and was last in page view. The second note stores none, so
    // the view must be reset when the editor is handed over.
    EXPECT_FALSE(TerIsPageView(second.GetEditorWnd()->GetTerWindow()));
    second.DestroyWindow();
    CNoteTxWnd again;
    ASSERT_TRUE(Make(again, m_pFirst));
    EXPECT_TRUE(TerIsPageView(again.GetEditorWnd()->GetTerWindow()));
    Run(CNoteTxWnd::ID_PAGE_VIEW);   // m_Wnd has no editor now: nothing happens
    again.OnCmdMsg(CNoteTxWnd::ID_PAGE_VIEW, 0, nullptr, nullptr);
    // Had the run on m_Wnd toggled the note too, the two runs would cancel out and page mode would
    // still be stored.
    EXPECT_FALSE(m_pFirst->GetViewData().IsPageMode());
}

// One starting state, the command run on it and the state expected afterwards. The id is passed to
// OnHeaderCommand directly.
struct HeaderRow {
    UINT id;
    bool pageView, header, editing;                 // before the command
    bool pageViewAfter, headerAfter, editingAfter;
};

class NoteHeaderCommand : public NoteLooks, public ::testing::WithParamInterface<HeaderRow> {};

// Page view comes on when the header does and goes when it goes; a command
// that leaves the header as page view has it leaves page view alone.
TEST_P(NoteHeaderCommand, PageViewFollowsTheHeaderAndTheStatesAreTheEditors)
{
    const HeaderRow& row = GetParam();
    Open("pages");
    ASSERT_TRUE(m_Wnd.EnterEditMode(0));
    // The starting state is built in the order page view, header, editing, each step on top of the
    // one before.
    if (row.pageView)
        Run(CNoteTxWnd::ID_PAGE_VIEW);
    if (row.header) {
        // Sent straight to the editor, past the note window, so page view does not follow. That is
        // how a row can start with the header on and page view off.
        ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    }
    if (row.editing) {
        ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    }
    // Makes sure that the header and editing steps left page view as the row wants it before the
    // command is judged.
    ASSERT_EQ(TerIsPageView(m_hTer) != FALSE, row.pageView);
    // Kept for the comparison below: the header commands may switch the editor's page view, but
    // the stored page mode must not change with it.
    const bool pageModeBefore = m_pFirst->GetViewData().IsPageMode();

    EXPECT_TRUE(m_Wnd.OnHeaderCommand(row.id));
    EXPECT_EQ(TerIsPageView(m_hTer) != FALSE, row.pageViewAfter);
    EXPECT_EQ(TerIsHeaderFooterOn(m_hTer) != FALSE, row.headerAfter);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR) == 1, row.editingAfter);
    EXPECT_EQ(m_pFirst->GetViewData().IsPageMode(), pageModeBefore) << "the note's page mode is the page-view command's";
    EXPECT_EQ(State(CNoteTxWnd::ID_HEADER_FOOTER).m_nCheck, row.headerAfter ? 1 : 0);
    EXPECT_EQ(State(CNoteTxWnd::ID_EDIT_HEADER_FOOTER).m_nCheck, row.editingAfter ? 1 : 0);
    EXPECT_TRUE(State(CNoteTxWnd::ID_HEADER_FOOTER).m_bEnabled);
    EXPECT_EQ(State(CNoteTxWnd::ID_PAGE_VIEW).m_nCheck, row.pageViewAfter ? 1 : 0);
}

constexpr UINT kHeader = CNoteTxWnd::ID_HEADER_FOOTER;
constexpr UINT kEdit = CNoteTxWnd::ID_EDIT_HEADER_FOOTER;
// The header command turns both header and page view on or off. The edit command starts editing
// and brings header and page view with it; when it ends editing, both stay. In the last row page
// view was off while the header was on, so it comes on even though editing ends.
INSTANTIATE_TEST_SUITE_P(Table, NoteHeaderCommand,
                         ::testing::Values(HeaderRow{kHeader, false, false, false, true, true, false},
                                           HeaderRow{kHeader, true, false, false, true, true, false},
                                           HeaderRow{kHeader, false, true, false, false, false, false},
                                           HeaderRow{kHeader, true, true, false, false, false, false},
                                           HeaderRow{kHeader, true, true, true, false, false, false},
                                           HeaderRow{kEdit, false, false, false, true, true, true},
                                           HeaderRow{kEdit, true, false, false, true, true, true},
                                           HeaderRow{kEdit, false, true, false, true, true, true},
                                           HeaderRow{kEdit, true, true, false, true, true, true},
                                           HeaderRow{kEdit, true, true, true, true, true, false},
                                           HeaderRow{kEdit, false, true, true, true, true, false}));

TEST_F(NoteLooks, HeaderCommandsRunThroughTheWindowsRoutingAndTheTypedHeaderIsStored)
{
    Open("pages");
    ASSERT_TRUE(m_Wnd.EnterEditMode(0));
    // Turns on the header and page view and starts editing, so the characters sent below go into
    // the header and not the body.
    Run(CNoteTxWnd::ID_EDIT_HEADER_FOOTER);
    EXPECT_TRUE(TerIsPageView(m_hTer));
    for (const char c : std::string("Minutes"))
        SendMessage(m_hTer, WM_CHAR, static_cast<WPARAM>(c), 0);
    // The second run ends editing before the save; the header itself stays on.
    Run(CNoteTxWnd::ID_EDIT_HEADER_FOOTER);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 0);
    m_Wnd.SaveContent();
    const std::string rtf = StoredText(m_pFirst);
    EXPECT_NE(rtf.find("{\\header\\pard\\plain Minutes\\par}"), std::string::npos) << rtf;
    // Hiding the header comes after the save and affects the display; the text already stored is
    // still found when the note is opened again.
    Run(CNoteTxWnd::ID_HEADER_FOOTER);
    EXPECT_FALSE(TerIsHeaderFooterOn(m_hTer));
    EXPECT_FALSE(TerIsPageView(m_hTer)) << "page view goes with the header";

    // The note keeps it: opened again after the other note, the header is there.
    m_Wnd.DestroyWindow();
    CNoteTxWnd second;
    ASSERT_TRUE(Make(second, m_pSecond));
    // No value at all, rather than "Minutes": the first note's header must not stay behind in the
    // pooled editor.
    EXPECT_EQ(ter::GetHeaderFooterText(TerGetEditor(second.GetEditorWnd()->GetTerWindow())->GetDocument(), 0, false),
              std::nullopt);
    second.DestroyWindow();
    CNoteTxWnd again;
    ASSERT_TRUE(Make(again, m_pFirst));
    EXPECT_EQ(ter::GetHeaderFooterText(TerGetEditor(again.GetEditorWnd()->GetTerWindow())->GetDocument(), 0, false),
              "Minutes");
}

TEST_F(NoteLooks, GoToPageMovesTheCaretAndAPagePastTheLastBeepsAndOnlyUpdatesTheDisplay)
{
    Open("pages");
    // 120 lines of 12 points: pages of 54, 54 and 13 lines in the default margins.
    std::string rtf = "{\\rtf1\\fs24";
    // Each \par ends a line and leaves an empty one after the last, so 120 of them give 121 lines,
    // which is 54 + 54 + 13.
    for (int k = 0; k < 120; ++k)
        rtf += " line\\par";
    rtf += "}";
    // The block is zero-filled and one byte longer than the text, so a terminator follows although
    // memcpy does not copy one. The length passed on leaves it out.
    HGLOBAL block = GlobalAlloc(GHND, rtf.size() + 1);
    std::memcpy(GlobalLock(block), rtf.data(), rtf.size());
    GlobalUnlock(block);
    ASSERT_TRUE(TerSetBuffer(m_hTer, block, static_cast<long>(rtf.size())));
    // The block is still the test's own after TerSetBuffer, so it is freed here.
    GlobalFree(block);
    TerSetCursorPos(m_hTer, 0, 2, FALSE);
    EXPECT_EQ(m_Wnd.GetPageCount(), 3);
    EXPECT_EQ(m_Wnd.GetActivePage(), 0);
    EXPECT_EQ(m_Wnd.GetPositionDescription(), "R:1 C:2 P:1");

    ui::CScopedHeadlessSoundPlayer sound;
    m_Frame.ClearCalls();
    struct Case {
        LPARAM page;
        long line;        // where the caret is afterwards
        bool beep;
    };
    for (const Case& c : {Case{2, 108, false}, Case{1, 54, false}, Case{3, 54, true}, Case{-1, 54, true},
                          Case{0, 0, false}}) {
        // Sounds and calls are cleared for each case, since both are counted per case.
        sound.Clear();
        m_Frame.ClearCalls();
        EXPECT_EQ(SendMessage(m_Wnd.GetSafeHwnd(), WM_QBX_GOTO_PAGE, 0, c.page), 0);
        long line = -1, column = 0;
        TerGetCursorPos(m_hTer, &line, &column);
        EXPECT_EQ(line, c.line) << "page " << c.page;
        const auto records = sound.GetRecords();
        // Asserted, not expected, because records[0] is read below.
        ASSERT_EQ(records.size(), c.beep ? 1u : 0u) << "page " << c.page;
        const auto& calls = m_Frame.GetCalls();
        const bool updated = std::find(calls.begin(), calls.end(), "UpdatePageNumber") != calls.end();
        // A jump that succeeds makes no UpdatePageNumber call; the refused one does, so that the
        // display shows the real page again.
        EXPECT_EQ(updated, c.beep) << "page " << c.page;
        if (c.beep) {
            EXPECT_EQ(records[0].kind, ui::CHeadlessSoundPlayer::Kind::Beep);
            EXPECT_EQ(records[0].flags, 0xFFFFFFFFu);
        }
    }
    EXPECT_FALSE(TerIsModified(m_hTer)) << "going to a page is no edit";
    // Page down and up move the caret a page and update the display.
    m_Frame.ClearCalls();
    // The last case left the caret on page 0, so one page down gives 1 and one page up returns to
    // 0.
    Run(CNoteTxWnd::ID_PAGE_DOWN);
    EXPECT_EQ(m_Wnd.GetActivePage(), 1);
    Run(CNoteTxWnd::ID_PAGE_UP);
    EXPECT_EQ(m_Wnd.GetActivePage(), 0);
    EXPECT_EQ(std::count(m_Frame.GetCalls().begin(), m_Frame.GetCalls().end(), "UpdatePageNumber"), 2);
    TerGotoPage(m_hTer, 2, TRUE);
    // Page index 2 starts at line index 108, which is shown as row 109 on page 3.
    EXPECT_EQ(m_Wnd.GetPositionDescription(), "R:109 C:0 P:3");
}

TEST_F(NoteLooks, TheRulerFollowsTheNotesViewDataAndItsCommandStoresIt)
{
    Open("ruled");
    CGeneralViewData& view = m_pFirst->GetViewData();
    // The starting state is read, not assumed, so the test holds whether notes show the ruler by
    // default or not.
    const bool atFirst = view.IsRulerVisible();
    EXPECT_EQ(TerIsRulerShown(m_hTer) != FALSE, atFirst) << "the editor shows what the note keeps";
    EXPECT_EQ(State(CNoteTxWnd::ID_SHOW_RULER).m_nCheck, atFirst ? 1 : 0);
    Run(CNoteTxWnd::ID_SHOW_RULER);
    EXPECT_EQ(TerIsRulerShown(m_hTer) != FALSE, !atFirst);
    EXPECT_EQ(view.IsRulerVisible(), !atFirst);
    EXPECT_EQ(State(CNoteTxWnd::ID_SHOW_RULER).m_nCheck, atFirst ? 0 : 1);

    // The pooled editor goes to the second note, whose view data say otherwise.
    m_Wnd.DestroyWindow();
    // The first note now stores the opposite of atFirst. Giving the second atFirst forces the
    // pooled editor to change its ruler when it is handed over.
    m_pSecond->GetViewData().SetRulerVisible(atFirst);
    CNoteTxWnd second;
    ASSERT_TRUE(Make(second, m_pSecond));
    EXPECT_EQ(TerIsRulerShown(second.GetEditorWnd()->GetTerWindow()) != FALSE, atFirst);
    second.DestroyWindow();
    CNoteTxWnd again;
    ASSERT_TRUE(Make(again, m_pFirst));
    // The first note's own choice must return, although the editor last showed the second note's.
    EXPECT_EQ(TerIsRulerShown(again.GetEditorWnd()->GetTerWindow()) != FALSE, !atFirst);
}

}  // namespace

namespace {

TEST_F(NoteLooks, TheNoteShowsTheBorderMarksAndTheWrapperSetsThemOnlyWhenAsked)
{
    Open("text");
    CQBTer& editor = *m_Wnd.GetEditorWnd();
    EXPECT_TRUE(editor.IsBorderMarginsOn()) << "a note window turns them on";
    editor.SetBorderMargins(true);
    EXPECT_TRUE(editor.IsBorderMarginsOn()) << "asking for the state it has keeps it";
    editor.SetBorderMargins(false);
    EXPECT_FALSE(editor.IsBorderMarginsOn());
    // The menu state of the editor's command must agree with the wrapper's answer.
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_BORDER_MARGINS), 0);
}

// A new note's text takes the default margins; a text with margins of its
// own keeps them, and setting the margins it has changes nothing.
TEST_F(NoteLooks, ANewNoteTakesTheDefaultMarginsAndTheSameMarginsChangeNothing)
{
    // An empty text has no margins of its own, so the window supplies the defaults.
    Open("");
    int margins[4] = {};
    ASSERT_TRUE(TerGetMargins(m_hTer, &margins[0], &margins[1], &margins[2], &margins[3]));
    // In twips, 1440 to the inch, as left, right, top, bottom: 0.5 gives 720, 0.6 gives 864 and
    // 0.7 gives 1008.
    EXPECT_EQ(std::vector<int>(margins, margins + 4), (std::vector<int>{720, 720, 864, 1008}));
    EXPECT_FALSE(m_Wnd.GetEditorWnd()->GetModify()) << "opening changes nothing to save";
    // 0.6 and 0.7 have no exact float value, so the conversion must still land on 864 and 1008 for
    // the text to count as unchanged.
    m_Wnd.GetEditorWnd()->SetMarginsInInches(0.5f, 0.5f, 0.6f, 0.7f);
    EXPECT_FALSE(m_Wnd.GetEditorWnd()->GetModify());
    // Only the left margin differs, 1440 against 720, and that is enough to mark the text as
    // modified.
    m_Wnd.GetEditorWnd()->SetMarginsInInches(1.0f, 0.5f, 0.6f, 0.7f);
    EXPECT_TRUE(m_Wnd.GetEditorWnd()->GetModify());
    // Saved before the window is destroyed, so that the next window loads a text with margins of
    // its own.
    m_Wnd.SaveContent();
    EXPECT_NE(StoredText(m_pFirst).find("\\margl1440\\margr720\\margt864\\margb1008"), std::string::npos)
        << StoredText(m_pFirst);
    m_Wnd.DestroyWindow();

    CNoteTxWnd again;
    ASSERT_TRUE(Make(again, m_pFirst));
    ASSERT_TRUE(TerGetMargins(again.GetEditorWnd()->GetTerWindow(), &margins[0], nullptr, nullptr, nullptr));
    // The default would be 720, so 1440 shows that the defaults were not applied over the stored
    // margins.
    EXPECT_EQ(margins[0], 1440) << "a text that has margins keeps them";
    again.DestroyWindow();
}

}  // namespace
