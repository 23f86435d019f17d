// Caption editing in the Selector, headless: the editor over the current
// row, what storing its text records, and the keys that leave the text.
#include "selector/tests/SelectorFixture.h"

#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/wintypes/messages.h"

#include <gtest/gtest.h>

#include <optional>

namespace selectortest {
namespace {

// The main window: counts the save-node messages and keeps their items,
// and keeps the characters the Selector tells of (with its editing flag).
class CSaveNodeWindow : public CWnd {
public:
    // Catches three messages and answers 0; the rest goes to CWnd. Registered message numbers are
    // known at run time alone, so they are compared one by one instead of in a switch.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RegisterWindowMessage("WM_QBX_SAVE_NODE")) {
            // wParam carries the node's address. The ID is read while the message is being
            // handled, so the tests keep nothing that points to a node later joined or deleted.
            m_saved.push_back(reinterpret_cast<CNode*>(wParam)->GetID());
            return 0;
        }
        if (message == RegisterWindowMessage("WM_QBX_SELECTOR_KEY_PRESSED")) {
            m_keys.emplace_back(static_cast<char32_t>(wParam), lParam);
            return 0;
        }
        if (message == RegisterWindowMessage("WM_QBX_SELECTOR_MESSAGE_POSTED")) {
            // A wrong message makes the count jump by 1000, so it can't pass for a right one in
            // the comparisons with 1 and 2.
            m_nStarts += wParam == 0 && lParam == 0 ? 1 : 1000;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<CQBXID> m_saved;
    std::vector<std::pair<char32_t, LPARAM>> m_keys;
    int m_nStarts = 0;   // a message with other parameters counts 1000
};

// Adds to the Selector fixture a main window that records messages, options, and a sound player
// that keeps its sounds. A test opens the editor with EditAt, changes its text through Edit() or
// Type, and hands keys to OnKeyFromEdit, which returns false when the Selector has dealt with the
// key and true when it is left to the editor.
class SelectorEditTest : public SelectorTest {
protected:
    SelectorEditTest()
    {
        m_main.CreateEx(0, WS_OVERLAPPEDWINDOW, "Main", CRect(0, 0, 100, 100), nullptr, 0);
        AfxSetMainWnd(&m_main);
        m_Doc.SetOptions(&m_options);
    }
    ~SelectorEditTest() override
    {
        // An editor left open by a test is closed first, while options and main window are still
        // there. Both are members of this class and die before the base's window and document, so
        // the pointers to them are cleared here too.
        m_wnd.ExitEditMode(true);
        m_Doc.SetOptions(nullptr);
        AfxSetMainWnd(nullptr);
    }
    void EditAt(const char* caption)
    {
        ASSERT_GE(m_wnd.MakeCurrent(ByCaption(caption)->GetID(), false), 0);
        ASSERT_TRUE(m_wnd.EnterEditMode());
    }
    // Needs an open editor. Fetch it anew after a key that moves to another row, since the control
    // for the old row may be gone by then.
    CSelectorEdit& Edit() { return *m_wnd.GetSelectorEditCtrl(); }
    // A key the Selector hands back is applied as the editor would.
    void Type(const std::string& text) { Edit().ReplaceSel(text); }
    CUndoManager& Undo() { return m_Doc.GetUndoManager(); }

    CSaveNodeWindow m_main;
    testsupport::CFakeOptions m_options;
    ui::CScopedHeadlessSoundPlayer m_sound;
};

TEST_F(SelectorEditTest, TypingAndEnterStoreTheCaptionInOneUndoStepAndSaveTheItem)
{
    EditAt("Roses");
    EXPECT_EQ(Edit().GetText(), "Roses");
    // The editor opens with the caret at 0, so it is moved to the end for the text to be appended.
    Edit().SetCaret(Edit().GetLineLength());
    Type(" and lilies");
    // Counted after the typing: the one added step must come from Enter, which stores the caption.
    const std::size_t nBatches = Undo().GetUndoList().size();
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_RETURN, false, false));
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pRoses->GetCaption(), "Roses and lilies");
    EXPECT_EQ(Undo().GetUndoList().size(), nBatches + 1);
    ASSERT_EQ(m_main.m_saved.size(), 1u);
    EXPECT_EQ(m_main.m_saved[0], m_pRoses->GetID());
    // Enter adds one to m_nGoTo; Escape leaves it at 0.
    EXPECT_EQ(m_host.m_nGoTo, 1);
    ASSERT_TRUE(Undo().Undo(true));
    EXPECT_EQ(m_pRoses->GetCaption(), "Roses");
}

// Every start of editing tells the main window once, also one a key makes
// when the editor moves on; a click waiting to edit is spent by it.
TEST_F(SelectorEditTest, EachStartOfEditingTellsTheMainWindowOnceAndSpendsAWaitingClick)
{
    m_options.SetFlag("SelectorGroup", "SelectorEditCaptionOnClick", true);
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pRoses)), 0);
    // The click sets the timer and no more; OnEditCaption then opens the editor at once and
    // removes the timer.
    m_wnd.OnCaptionClicked(Row(m_pRoses), true);
    ASSERT_EQ(m_view.m_timers.count(CSelectorWnd::kDelayedEditTimer), 1u);
    m_wnd.OnEditCaption();
    ASSERT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(m_main.m_nStarts, 1);
    EXPECT_TRUE(m_view.m_timers.empty());
    // Nothing was typed, so Down has nothing to store, but it opens an editor over Beds, and that
    // is the second start.
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_DOWN, false, false));
    ASSERT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Current(), "Beds");
    EXPECT_EQ(m_main.m_nStarts, 2);
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_RETURN, false, false));
    EXPECT_EQ(m_main.m_nStarts, 2) << "ending tells nothing";
    // The waiting click was spent: its timer opens nothing now.
    m_wnd.MakeCurrent(Row(m_pRoses));
    // Fired by hand with the clicked row current again, so a click still remembered would open the
    // editor here.
    m_wnd.OnTimer(CSelectorWnd::kDelayedEditTimer);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_main.m_nStarts, 2);
}

TEST_F(SelectorEditTest, AnUnchangedTextStoresNothingAndRecordsNoStep)
{
    EditAt("Roses");
    // The text is touched and then put back, so it ends equal to the caption: neither an undo step
    // nor a save message may follow.
    Type("X");
    Edit().SetText("Roses");
    const std::size_t nBatches = Undo().GetUndoList().size();
    m_wnd.ExitEditMode(false);
    EXPECT_EQ(Undo().GetUndoList().size(), nBatches);
    EXPECT_TRUE(m_main.m_saved.empty());
}

struct EscCase {
    const char* name;
    bool bReject;
    const char* expected;
};

class SelectorEditEsc : public SelectorEditTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(SelectorEditEsc, KeepsOrDropsTheTypedTextAsTheOptionSays)
{
    m_options.SetFlag("SelectorGroup", "SelectorRejectCaptionEditingByEsc", GetParam().bReject);
    EditAt("Bread");
    // The caret is at 0 after EditAt, so this makes "Rye Bread" in the editor while the item still
    // has "Bread".
    Type("Rye ");
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_ESCAPE, false, false));
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pBread->GetCaption(), GetParam().expected);
    EXPECT_EQ(m_host.m_nGoTo, 0);
}

INSTANTIATE_TEST_SUITE_P(Esc, SelectorEditEsc,
                         ::testing::Values(EscCase {"OptionOffKeeps", false, "Rye Bread"},
                                           EscCase {"OptionOnDrops", true, "Bread"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A start row and caret, a key, and the row and caret afterwards. A beep means that the editor
// stays where it is, so the expected row then equals the start.
struct MoveCase {
    const char* name;
    const char* start;
    int caret;           // -1: the end of the caption
    unsigned key;
    const char* expected;  // the row edited afterwards
    int expectedCaret;     // -1: the end of its caption
    bool beeps;
};

class SelectorEditMoves : public SelectorEditTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectorEditMoves, TheKeysAtTheEndsOfTheTextMoveTheEditorOrBeep)
{
    const MoveCase& c = GetParam();
    // The element is held by pointer, as its caption changes below and it could no longer be found
    // by it.
    CElement* pStart = ByCaption(c.start);
    const std::string before = pStart->GetCaption();
    EditAt(c.start);
    Edit().SetCaret(c.caret < 0 ? Edit().GetLineLength() : c.caret);
    Type("+");  // stored when the editor leaves the row
    // Typing moves the caret, so it is set again to where the case wants it: for Beds at 0, "+"
    // gives "+Beds" with the caret at 1, and Left would stay in the text. The end is measured
    // afresh, as the text is now one longer.
    Edit().SetCaret(c.caret < 0 ? Edit().GetLineLength() : c.caret);
    m_sound.Clear();
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(c.key, false, false));
    ASSERT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Current(), c.beeps ? std::string(c.start) : std::string(c.expected));
    EXPECT_EQ(!m_sound.GetRecords().empty(), c.beeps);
    // Measured in the editor now open: after Left from Beds that is Roses with 5, after the beep
    // on Bread the text with its plus, 6.
    const int nCaret = c.expectedCaret < 0 ? Edit().GetLineLength() : c.expectedCaret;
    EXPECT_EQ(Edit().GetCaret(), nCaret);
    // The text typed in the row left was stored; a beep leaves it typed.
    EXPECT_EQ(pStart->GetCaption() != before, !c.beeps);
}

// Down from Roses to Beds keeps caret 2, as both are children of Garden. Up from Spade leads to
// its parent Tools, on another level, so the caret goes to 0 instead of staying at 3. Bread is the
// last row and root the first, so there Right and Up have nowhere to go.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectorEditMoves,
    ::testing::Values(MoveCase {"RightAtTheEndGoesToTheNextRowsStart", "Roses", -1, VK_RIGHT, "Beds", 0, false},
                      MoveCase {"RightAtTheEndOfTheLastRowBeeps", "Bread", -1, VK_RIGHT, "Bread", -1, true},
                      MoveCase {"LeftAtTheStartGoesToThePreviousRowsEnd", "Beds", 0, VK_LEFT, "Roses", -1, false},
                      MoveCase {"DownBetweenSiblingsKeepsTheCaret", "Roses", 2, VK_DOWN, "Beds", 2, false},
                      MoveCase {"UpIntoAnotherParentStartsAtZero", "Spade", 3, VK_UP, "Tools", 0, false},
                      MoveCase {"UpAtTheFirstRowBeeps", "root", 0, VK_UP, "root", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorEditTest, LeavingARowByAKeyStoresWhatWasTyped)
{
    EditAt("Roses");
    Edit().SetCaret(Edit().GetLineLength());
    Type("!");
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_DOWN, false, false));
    EXPECT_EQ(m_pRoses->GetCaption(), "Roses!");
    EXPECT_EQ(Edit().GetText(), "Beds");
    EXPECT_EQ(Current(), "Beds");
}

TEST_F(SelectorEditTest, KeysInsideTheTextGoToTheEditor)
{
    EditAt("Roses");
    Edit().SetCaret(2);
    // With the caret at 2 of 5 none of these keys is at an end of the text, so each is handed back
    // to the editor. A and W without the flags are plain letters; with them they change case.
    for (unsigned key : {VK_LEFT, VK_RIGHT, VK_BACK, VK_DELETE, unsigned('A'), unsigned('W')})
        EXPECT_TRUE(m_wnd.OnKeyFromEdit(key, false, false)) << key;
    EXPECT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Current(), "Roses");
}

TEST_F(SelectorEditTest, BackspaceAtTheStartBeepsWhenThePreviousRowIsReadOnly)
{
    // Garden is the row above Roses, the one Backspace at the start would join with. The rows are
    // rebuilt so that the row takes on the new state, which the ASSERT checks.
    m_pGarden->SetReadOnly(true);
    m_wnd.RebuildAll(false);
    ASSERT_TRUE(m_wnd.GetItem(Row(m_pGarden))->IsReadOnly());
    const RowList before = Rows();
    EditAt("Roses");
    m_sound.Clear();
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_BACK, false, false));
    EXPECT_FALSE(m_sound.GetRecords().empty());
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(m_wnd.InEditMode());
}

TEST_F(SelectorEditTest, BackspaceAtTheStartJoinsWithThePreviousTopicAfterTheQuestionAndOneUndoBringsBoth)
{
    ui::CScopedHeadlessPrompt prompt;
    // The answer is queued before the key, because the question is asked and answered while
    // OnKeyFromEdit runs.
    prompt.QueueAnswer(IDOK);
    EditAt("Tools");
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_BACK, false, false));
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(prompt.GetRecords()[0].text, "Join two Topics?");
    // Tools goes into Beds, the row above it, and the two captions are put together without a
    // blank. Beds is closed, and Spade is no longer among the rows.
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    BedsTools", "  Kitchen", "    Bread"}));
    EXPECT_EQ(Current(), "BedsTools");
    ASSERT_TRUE(Undo().Undo(true));
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 3);
    EXPECT_EQ(m_pBeds->GetParent(), m_pGarden);
    EXPECT_EQ(m_pTools->GetParent(), m_pGarden);
}

TEST_F(SelectorEditTest, BackspaceAtTheStartJoinsWithThePreviousNoteAfterTheQuestionAndOneUndoBringsBoth)
{
    // The joined text is the first note's text, this delimiter, the second note's caption, a line
    // break and the second note's text: "flour", "--- ", "Butter", CR LF, "salted". Unlike with
    // topics, the first caption stays as it was.
    m_options.SetText("EditorGroup", "NoteDelimiter", "--- ");
    dynamic_cast<CNoteNode*>(m_pBread)->GetData().SetTextData("flour", true, true);
    CElement* pButter = Add(m_pKitchen, NT_NOTE, "Butter");
    dynamic_cast<CNoteNode*>(pButter)->GetData().SetTextData("salted", true, true);
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueAnswer(IDOK);
    ASSERT_GE(m_wnd.MakeCurrent(pButter->GetID(), false), 0);
    ASSERT_TRUE(m_wnd.EnterEditMode());
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_BACK, false, false));
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(prompt.GetRecords()[0].text, "Join two Notes?");
    ASSERT_EQ(m_pKitchen->GetChildrenCount(0), 1);
    auto* pJoined = dynamic_cast<CNoteNode*>(m_pKitchen->GetNode(0, 0));
    ASSERT_NE(pJoined, nullptr);
    EXPECT_EQ(pJoined->GetCaption(), "Bread");
    EXPECT_EQ(pJoined->GetData().GetPlainText(), "flour--- Butter\r\nsalted");
    EXPECT_EQ(Current(), "Bread");
    ASSERT_TRUE(Undo().Undo(true));
    // The notes are looked up in Kitchen again, in their order, and not through m_pBread and
    // pButter, so the check holds even if undo makes new objects.
    ASSERT_EQ(m_pKitchen->GetChildrenCount(0), 2);
    EXPECT_EQ(dynamic_cast<CElement*>(m_pKitchen->GetNode(0, 0))->GetCaption(), "Bread");
    EXPECT_EQ(dynamic_cast<CNoteNode*>(m_pKitchen->GetNode(0, 0))->GetData().GetPlainText(), "flour");
    EXPECT_EQ(dynamic_cast<CElement*>(m_pKitchen->GetNode(1, 0))->GetCaption(), "Butter");
    EXPECT_EQ(dynamic_cast<CNoteNode*>(m_pKitchen->GetNode(1, 0))->GetData().GetPlainText(), "salted");
}

TEST_F(SelectorEditTest, DeleteAtTheEndAnsweredNoJoinsNothing)
{
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueAnswer(IDCANCEL);
    const RowList before = Rows();
    EditAt("Beds");
    // At the end of the text Delete asks about a join, as Backspace does at its start. The one
    // prompt record shows that the question came and that the answer kept the rows.
    Edit().SetCaret(Edit().GetLineLength());
    EXPECT_FALSE(m_wnd.OnKeyFromEdit(VK_DELETE, false, false));
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(Rows(), before);
}

TEST_F(SelectorEditTest, AClickOnTheCurrentCaptionEditsItWhenTheDelayedTimerFires)
{
    m_options.SetFlag("SelectorGroup", "SelectorEditCaptionOnClick", true);
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pRoses)), 0);
    m_wnd.OnCaptionClicked(Row(m_pRoses), true);
    ASSERT_EQ(m_view.m_timers.count(CSelectorWnd::kDelayedEditTimer), 1u);
    // The count has to be checked first, as above, since operator[] adds an entry of 0 for a timer
    // that is missing.
    EXPECT_EQ(m_view.m_timers[CSelectorWnd::kDelayedEditTimer], 550u);  // 1.1 double-click times
    EXPECT_FALSE(m_wnd.InEditMode());
    m_wnd.OnTimer(CSelectorWnd::kDelayedEditTimer);
    EXPECT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Edit().GetText(), "Roses");
    EXPECT_TRUE(m_view.m_timers.empty());
}

// Each case spoils one condition of the click that otherwise opens the editor.
struct DelayedCase {
    const char* name;
    bool bOption;
    bool bWasCurrent;
    bool bDoubleClick;     // a second click comes first
    bool bMovedAway;       // another row is made current first
};

class SelectorDelayedEdit : public SelectorEditTest, public ::testing::WithParamInterface<DelayedCase> {};

TEST_P(SelectorDelayedEdit, DoesNotEdit)
{
    const DelayedCase& c = GetParam();
    m_options.SetFlag("SelectorGroup", "SelectorEditCaptionOnClick", c.bOption);
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pRoses)), 0);
    m_wnd.OnCaptionClicked(Row(m_pRoses), c.bWasCurrent);
    if (c.bDoubleClick)
        m_wnd.ResetDelayedEdit();
    if (c.bMovedAway)
        m_wnd.MakeCurrent(Row(m_pBeds));
    // Fired even if no timer was set or it has been removed, so it is the window's own memory of
    // the click that must refuse.
    m_wnd.OnTimer(CSelectorWnd::kDelayedEditTimer);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_TRUE(m_view.m_timers.empty());
}

// The first two clicks are no good from the start; in the other two a good click is taken back
// before the timer fires.
INSTANTIATE_TEST_SUITE_P(
    Click, SelectorDelayedEdit,
    ::testing::Values(DelayedCase {"OptionOff", false, true, false, false},
                      DelayedCase {"TheRowWasNotCurrent", true, false, false, false},
                      DelayedCase {"ADoubleClickCameFirst", true, true, true, false},
                      DelayedCase {"AnotherRowBecameCurrent", true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorEditTest, CaseKeysChangeTheSelectionOrTheWholeText)
{
    Add(m_pKitchen, NT_NOTE, "crème brûlée");
    EditAt("Bread");
    m_wnd.ExitEditMode(true);
    ASSERT_GE(m_wnd.MakeCurrent(m_wnd.GetCount() - 1), 0);
    ASSERT_TRUE(m_wnd.EnterEditMode());
    EXPECT_EQ(Edit().GetText(), "crème brûlée");
    // Selections count bytes of UTF-8: è takes two, which makes the five letters six. È takes two
    // as well, so the selection still fits after the change.
    Edit().SetSel(0, 6);  // "crème"
    EXPECT_FALSE(m_wnd.OnKeyFromEdit('A', true, true));
    EXPECT_EQ(Edit().GetText(), "CRÈME brûlée");
    EXPECT_EQ(Edit().GetSelStart(), 0);
    EXPECT_EQ(Edit().GetSelEnd(), 6);
    // A caret selects nothing, so the key acts on the whole text.
    Edit().SetCaret(3);
    EXPECT_FALSE(m_wnd.OnKeyFromEdit('W', false, true));
    EXPECT_EQ(Edit().GetText(), "crème brûlée");
}

TEST_F(SelectorEditTest, EditingIsRefusedForTwoRowsAndInReadOnlyMode)
{
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pRoses)), 0);
    EXPECT_TRUE(m_wnd.CanEditCaption());
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pBeds), true));
    EXPECT_FALSE(m_wnd.CanEditCaption());
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.LockExternalEvents();
    EXPECT_FALSE(m_wnd.CanEditCaption());
    m_wnd.UnlockExternalEvents();
}

TEST_F(SelectorEditTest, AReadOnlyItemIsShownButNotStored)
{
    // Tools is made read-only, not Spade: the child takes it over from its parent. The editor
    // still opens and shows the caption, but turns the typed text away.
    m_pTools->SetReadOnly(true);
    EditAt("Spade");
    EXPECT_TRUE(Edit().IsReadOnly());
    Type("x");
    EXPECT_EQ(Edit().GetText(), "Spade");
    m_wnd.ExitEditMode(false);
    EXPECT_EQ(m_pSpade->GetCaption(), "Spade");
}

TEST_F(SelectorEditTest, TheEditedItemDeletedClosesTheEditorWithoutStoring)
{
    EditAt("Spade");
    Type("Fork");
    // The ID is read before the deletion, and afterwards the rows are compared instead of the
    // node, which may be gone. Before :: the compiler looks for a namespace or type alone, so Undo
    // here isn't the fixture's method of that name.
    m_Doc.DeleteNode(m_pSpade->GetID(), false, true, Undo::UA_DELETE);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "  Kitchen", "    Bread"}));
}

TEST_F(SelectorEditTest, CollapsingTheEditedRowsParentStoresTheText)
{
    EditAt("Spade");
    Edit().SetText("Fork");
    // Collapsing Tools takes Spade's row away, so the editor over it must close. The item lives
    // on, hence the text is stored, unlike after a deletion.
    m_wnd.Collapse(Row(m_pTools), false);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pSpade->GetCaption(), "Fork");
}

// A character typed into the Selector (no caption edited) reaches the host
// upper-cased; an E, typed either way, starts editing, which the host is
// told too. While the caption is edited, characters are the editor's.
TEST_F(SelectorEditTest, ATypedCharacterReachesTheHostUpperCasedAndEStartsEditing)
{
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    // Besides plain letters there are one outside ASCII, which must be upper-cased too, and a
    // digit, which arrives as it is.
    const struct {
        char32_t typed;
        char32_t told;
        bool bEdits;
    } cases[] = {{U'x', U'X', false}, {U'e', U'E', true}, {U'E', U'E', true}, {U'\u00e4', U'\u00c4', false},
                 {U'7', U'7', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.typed));
        ASSERT_GE(m_wnd.MakeCurrent(ByCaption("Roses")->GetID(), false), 0);
        m_main.m_keys.clear();
        m_wnd.SendMessage(WM_CHAR, c.typed, 1);
        EXPECT_EQ(m_wnd.InEditMode(), c.bEdits);
        ASSERT_EQ(m_main.m_keys.size(), 1u);
        EXPECT_EQ(m_main.m_keys[0].first, c.told);
        // lParam is 1 when the character has begun editing, else 0.
        EXPECT_EQ(m_main.m_keys[0].second, c.bEdits ? 1 : 0);
        if (m_wnd.InEditMode()) {
            EXPECT_EQ(Edit().GetText(), "Roses") << "the E itself is not typed";
            // With the editor open the Selector reports no further character, so the count stays
            // at 1.
            m_wnd.SendMessage(WM_CHAR, U'e', 1);
            EXPECT_EQ(m_main.m_keys.size(), 1u);
            m_wnd.ExitEditMode(true);
        }
    }
    // Not in read-only mode.
    m_Doc.SetReadOnlyMode(true);
    m_wnd.SendMessage(WM_CHAR, U'e', 1);
    EXPECT_FALSE(m_wnd.InEditMode());
    m_Doc.SetReadOnlyMode(false);
}

// With a Selector that is a window, the editor is its child window, focused;
// its keys come as its messages: those that leave the text go to the
// Selector once, the others to the edit's own handling; closing destroys it.
TEST_F(SelectorEditTest, TheEditorIsAChildWindowWhoseKeysGoToTheSelectorFirst)
{
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    EditAt("Roses");
    // The handle is kept, as Edit() means another control once the editor has moved, and the old
    // one is then tested with IsWindow.
    const HWND edit = Edit().GetSafeHwnd();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Edit().GetParent(), &m_wnd);
    EXPECT_EQ(Edit().GetDlgCtrlID(), static_cast<int>(CSelectorEdit::kControlID));
    EXPECT_EQ(CWnd::GetFocus(), &Edit());
    EXPECT_TRUE(Edit().WantsKeysFirst());
    EXPECT_TRUE(Edit().WantsCharsFirst());

    // Left inside the text is the edit's; at its start, Left moves the
    // editor to the row above.
    Edit().SetCaret(3);
    // Taking the count also sets it back, so the 1 below is the one key sent after this.
    Edit().TakePassedKeys();
    ::SendMessage(edit, WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(Edit().TakePassedKeys(), 1);
    EXPECT_EQ(Current(), "Roses");
    // At 0 the same key belongs to the Selector: it opens an editor over Garden, the row above,
    // with the caret at its end, and the window over Roses is destroyed before SendMessage
    // returns.
    Edit().SetCaret(0);
    ::SendMessage(edit, WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_FALSE(IsWindow(edit)) << "the editor left the row";
    ASSERT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Current(), "Garden");
    EXPECT_EQ(Edit().GetCaret(), Edit().GetLineLength());

    // Return closes it: the window goes and the text is stored.
    const HWND next = Edit().GetSafeHwnd();
    Edit().ReplaceSel(" beds");
    ::SendMessage(next, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_FALSE(IsWindow(next));
    EXPECT_EQ(m_pGarden->GetCaption(), "Garden beds");
    // Return is counted; the earlier move by Left is not.
    EXPECT_EQ(m_host.m_nGoTo, 1);
}

// Losing the focus ends editing and keeps the text.
TEST_F(SelectorEditTest, LosingTheFocusStoresTheText)
{
    // The Selector has to be a window here, for its editor to have a handle that can be sent the
    // focus message.
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    EditAt("Bread");
    Edit().SetCaret(0);
    Edit().ReplaceSel("Rye ");
    ::SendMessage(Edit().GetSafeHwnd(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pBread->GetCaption(), "Rye Bread");
}

// The clipboard's text, and putting one there.
std::optional<std::string> ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    HANDLE block = GetClipboardData(CF_TEXT);
    std::optional<std::string> text;
    // c_str() cuts the bytes at the first zero, dropping the terminator and anything behind it.
    // The block belongs to the clipboard, so its text is copied before closing and the block is
    // not freed.
    if (block)
        text = GlobalBlockBytes(static_cast<HGLOBAL>(block)).c_str();
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes over the block, so it isn't freed here. The size counts the closing
    // zero.
    SetClipboardData(CF_TEXT, GlobalBlockOf(text.c_str(), text.size() + 1));
    CloseClipboard();
}

// A recipient that keeps the text of each new line it is handed.
struct CNewLineRecorder : CCommandRecorder {
    void SelectorCommand(SEL_COMMAND command, const CQBXID& id, void* pData) override
    {
        // For a new line pData points to zero-ended text, copied at once because it need not
        // outlive the call. A null is kept as "(null)", to tell it from an empty text. For other
        // commands pData is not read.
        CCommandRecorder::SelectorCommand(command, id, pData);
        if (command == SEL_NEW_LINE)
            texts.emplace_back(pData ? static_cast<const char*>(pData) : "(null)");
    }
    std::vector<std::string> texts;
};

// What the editor and clipboard begin with, the commands sent in order, and what must be there
// afterwards. Selections are offsets in the text; with start and end equal there is just a caret.
struct CommandCase {
    const char* name;
    const char* text;
    int selStart, selEnd;
    std::vector<UINT> commands;
    const char* clipboardBefore;   // null: "before"
    const char* expected;
    int expectedStart, expectedEnd;
    const char* clipboardAfter;    // null: as it was
    const char* newLine;           // the text handed on as a new item; null: none
};

class SelectorEditCommands : public SelectorEditTest, public ::testing::WithParamInterface<CommandCase> {};

// The editor's commands reach it through the Selector's command route, as
// the frame sends them.
TEST_P(SelectorEditCommands, DoWhatTheySayOnTheTextAndTheClipboard)
{
    const CommandCase& c = GetParam();
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    m_options.SetCommandText(CSelectorEdit::kCmdInsertText, "31.12.2026");
    m_options.SetCommandText(CSelectorEdit::kCmdInsertTextToo, "22:05");
    CNewLineRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    SetClipboardText(c.clipboardBefore ? c.clipboardBefore : "before");
    EditAt("Roses");
    Edit().SetText(c.text);
    // Cleared after SetText, so that a modified mark at the end comes from the commands. The
    // selection is set last, on the text it refers to.
    Edit().SetModified(false);
    Edit().SetSel(c.selStart, c.selEnd);
    // OnCmdMsg must report a command as handled even where it changes nothing, such as deleting a
    // word at the end.
    for (UINT nCommand : c.commands)
        EXPECT_TRUE(m_wnd.OnCmdMsg(nCommand, CN_COMMAND, nullptr, nullptr)) << nCommand;
    ASSERT_TRUE(m_wnd.InEditMode());
    EXPECT_EQ(Edit().GetText(), c.expected);
    EXPECT_EQ(Edit().GetSelStart(), c.expectedStart);
    EXPECT_EQ(Edit().GetSelEnd(), c.expectedEnd);
    if (std::string(c.expected) != c.text) {
        EXPECT_TRUE(Edit().IsModified()) << "a changed text is stored on leaving";
    }
    // Without a clipboardAfter the clipboard must still hold what was put there at first, so the
    // commands that insert or delete text may leave no trace in it.
    EXPECT_EQ(ClipboardText(), std::string(c.clipboardAfter ? c.clipboardAfter : c.clipboardBefore ? c.clipboardBefore : "before"));
    EXPECT_EQ(recorder.texts, c.newLine ? std::vector<std::string> {c.newLine} : std::vector<std::string> {});
    if (c.newLine) {
        // The new line must be the sole command the recorder got, and it names the item being
        // edited.
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].second, m_pRoses->GetID());
    }
    m_wnd.RemoveEventRecipient(&recorder);
}

constexpr UINT kCopy = CSelectorWnd::kCmdCopy, kCut = CSelectorWnd::kCmdCut, kPaste = CSelectorWnd::kCmdPaste;
constexpr UINT kWord = CSelectorEdit::kCmdDeleteToNextWord;

// Some cases in numbers: the paste adds 13 characters at 5, which puts the caret at 18. The new
// line cuts " and" (5 to 9), keeps "Roses" and hands on " lilies". Deleting a word from 1 in "red
// rose bed" takes "ed" and two blanks. A line break stops the deletion, so "red \r\nrose" loses
// just "ed "; but with the caret right at the break, the break and the blanks behind it go, and
// "red\r\n  rose" becomes "redrose".
INSTANTIATE_TEST_SUITE_P(
    Commands, SelectorEditCommands,
    ::testing::Values(
        CommandCase {"CopyPutsTheSelectionOnTheClipboard", "Roses", 1, 3, {kCopy}, nullptr, "Roses", 1, 3, "os", nullptr},
        CommandCase {"CutTakesItAway", "Roses", 1, 3, {kCut}, nullptr, "Res", 1, 1, "os", nullptr},
        CommandCase {"PasteTurnsTabsIntoBlanks", "Roses", 5, 5, {kPaste}, "red\tand\twhite", "Rosesred and white", 18, 18,
                     nullptr, nullptr},
        CommandCase {"UndoTakesThePasteBack", "Roses", 0, 5, {kPaste, CSelectorEdit::kCmdUndo}, "Tulips", "Roses", 0, 5,
                     nullptr, nullptr},
        CommandCase {"SelectAllSelectsTheWholeText", "Roses", 2, 2, {CSelectorEdit::kCmdSelectAll}, nullptr, "Roses", 0, 5,
                     nullptr, nullptr},
        CommandCase {"InsertedTextTakesTheSelectionsPlaceAndLeavesTheClipboard", "Roses of May", 9, 12,
                     {CSelectorEdit::kCmdInsertText}, nullptr, "Roses of 31.12.2026", 19, 19, nullptr, nullptr},
        CommandCase {"TheOtherInsertedText", "at ", 3, 3, {CSelectorEdit::kCmdInsertTextToo}, nullptr, "at 22:05", 8, 8,
                     nullptr, nullptr},
        CommandCase {"UpperCaseOfTheSelection", "Roses", 0, 3, {CSelectorWnd::kCmdUpperCase}, nullptr, "ROSes", 0, 3,
                     nullptr, nullptr},
        CommandCase {"NewLineHandsOnTheTextAfterTheSelection", "Roses and lilies", 5, 9, {CSelectorEdit::kCmdNewLine},
                     nullptr, "Roses", 5, 5, nullptr, " lilies"},
        CommandCase {"NewLineAtTheEndHandsOnNothing", "Roses", 5, 5, {CSelectorEdit::kCmdNewLine}, nullptr, "Roses", 5, 5,
                     nullptr, nullptr},
        CommandCase {"DeleteWordTakesTheRestOfTheWordAndTheBlanks", "red  rose bed", 1, 1, {kWord}, nullptr,
                     "rrose bed", 1, 1, nullptr, nullptr},
        CommandCase {"DeleteWordFromBlanksGoesToTheNextWord", "red  rose", 3, 3, {kWord}, nullptr, "redrose", 3, 3,
                     nullptr, nullptr},
        CommandCase {"DeleteWordStopsBeforeALineBreak", "red \r\nrose", 1, 1, {kWord}, nullptr, "r\r\nrose", 1, 1,
                     nullptr, nullptr},
        CommandCase {"DeleteWordTakesALineBreakAtTheCaret", "red\r\n  rose", 3, 3, {kWord}, nullptr, "redrose", 3, 3,
                     nullptr, nullptr},
        CommandCase {"DeleteWordTakesOnlyBlanksToTheEnd", "red   ", 3, 3, {kWord}, nullptr, "red", 3, 3, nullptr, nullptr},
        CommandCase {"DeleteWordTakesTheSelection", "Roses", 1, 3, {kWord}, nullptr, "Res", 1, 1, nullptr, nullptr},
        CommandCase {"DeleteWordAtTheEndDoesNothing", "Roses", 5, 5, {kWord}, nullptr, "Roses", 5, 5, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The edit-caption command ends editing as Enter does, storing the text.
TEST_F(SelectorEditTest, TheEditCaptionCommandEndsEditingAsEnterDoes)
{
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    EditAt("Bread");
    Edit().SetCaret(0);
    Edit().ReplaceSel("Rye ");
    EXPECT_TRUE(m_wnd.OnCmdMsg(CSelectorEdit::kCmdEditCaption, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pBread->GetCaption(), "Rye Bread");
    // The go-to is counted here as after Enter, which tells this ending from Escape.
    EXPECT_EQ(m_host.m_nGoTo, 1);
}

// What the commands' states say, and that a read-only editor changes
// nothing by them.
TEST_F(SelectorEditTest, TheCommandsStatesFollowTheSelectionTheClipboardAndReadOnly)
{
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    // Asks for a command's state as a menu would, with a fresh CCmdUI each time so that no earlier
    // answer is carried over. The EXPECT_TRUE says that some handler took up the question.
    const auto enabled = [this](UINT nCommand) {
        CCmdUI ui;
        ui.Reset(nCommand);
        EXPECT_TRUE(m_wnd.OnCmdMsg(nCommand, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << nCommand;
        return ui.GetState().enabled;
    };
    SetClipboardText("Tulips");
    EditAt("Roses");
    Edit().SetCaret(2);
    // A caret alone gives copy and cut nothing to take; paste depends on the clipboard's text,
    // undo on an earlier change.
    EXPECT_FALSE(enabled(kCopy));
    EXPECT_FALSE(enabled(kCut));
    EXPECT_TRUE(enabled(kPaste));
    EXPECT_FALSE(enabled(CSelectorEdit::kCmdUndo));
    EXPECT_TRUE(enabled(CSelectorEdit::kCmdNewLine));
    Edit().SetSel(0, 2);
    EXPECT_TRUE(enabled(kCopy));
    EXPECT_TRUE(enabled(kCut));
    m_wnd.OnCmdMsg(kPaste, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(enabled(CSelectorEdit::kCmdUndo));
    m_wnd.ExitEditMode(true);

    // Spade is read-only through its parent. Copy stays enabled, as it changes nothing in the
    // text.
    m_pTools->SetReadOnly(true);
    EditAt("Spade");
    Edit().SetSel(0, 2);
    EXPECT_TRUE(enabled(kCopy));
    EXPECT_FALSE(enabled(kCut));
    EXPECT_FALSE(enabled(kPaste));
    // The commands are sent whatever their states say, so each must refuse by itself. The
    // clipboard is looked at too: a cut that did no more than copy would leave "Sp" there.
    for (UINT nCommand : {kCut, kPaste, kWord, CSelectorEdit::kCmdInsertText, CSelectorEdit::kCmdNewLine})
        m_wnd.OnCmdMsg(nCommand, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Edit().GetText(), "Spade");
    EXPECT_EQ(ClipboardText(), std::string("Tulips"));
}

}  // namespace
}  // namespace selectortest
