// Keys, selection ranges and the browse history of the Selector, headless.
#include "selector/tests/SelectorFixture.h"

#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace selectortest {
namespace {

// One key given straight to OnKeyDown, without a window message. The cases show the rows they
// start from: root, Garden, Roses, Beds, Tools, Spade, Kitchen, Bread from top to bottom, with
// Beds closed over its child North.
struct KeyCase {
    const char* name;
    const char* start;       // current before the key
    unsigned key;
    bool shift;
    bool control;
    const char* expected;    // current afterwards
    // Compared with whether the sound player recorded anything while the key was handled.
    bool beeps;
};

class SelectorKeys : public SelectorTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Keeps a record of the sounds played, which is how a beep can be asserted without hearing it.
    ui::CScopedHeadlessSoundPlayer m_sound;
};

// Sets the starting row, presses one key, then compares the caption of the current row and the
// presence of a sound with the case. What the key opened or closed is not compared here;
// LeftAndRightOpenAndCloseTheRow looks at that.
TEST_P(SelectorKeys, MoveTheCurrentRowOrBeep)
{
    const KeyCase& c = GetParam();
    // A negative result means the item could not be made current. The test stops then, because a
    // key pressed from some other row would prove nothing.
    ASSERT_GE(m_wnd.MakeCurrent(ByCaption(c.start)->GetID(), false), 0);
    // Cleared after the starting row is set, so that a sound made by the set-up does not count as
    // the key's beep.
    m_sound.Clear();
    // True is expected for the beeping cases too: a key that cannot move is still a key the
    // Selector has handled.
    EXPECT_TRUE(m_wnd.OnKeyDown(c.key, c.shift, c.control, false));
    EXPECT_EQ(Current(), c.expected);
    EXPECT_EQ(!m_sound.GetRecords().empty(), c.beeps);
    ExpectCountsAgree();
}

// The name field becomes part of the test's name, so it must be unique in the list and made of
// letters and digits. End shows how siblings differ from rows: from Tools, the last child of
// Garden, it goes to Kitchen and passes over Spade, although Spade is the next row.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectorKeys,
    ::testing::Values(KeyCase {"DownToTheNextRow", "Garden", VK_DOWN, false, false, "Roses", false},
                      KeyCase {"DownIntoAChild", "Tools", VK_DOWN, false, false, "Spade", false},
                      KeyCase {"DownAtTheLastRowBeeps", "Bread", VK_DOWN, false, false, "Bread", true},
                      KeyCase {"UpAtTheFirstRowBeeps", "root", VK_UP, false, false, "root", true},
                      KeyCase {"UpToTheRowAbove", "Kitchen", VK_UP, false, false, "Spade", false},
                      KeyCase {"LeftCollapsesAnExpandedRow", "Tools", VK_LEFT, false, false, "Tools", false},
                      KeyCase {"LeftOnACollapsedRowGoesToTheParent", "Beds", VK_LEFT, false, false, "Garden", false},
                      KeyCase {"LeftOnTheExpandedRootCollapsesIt", "root", VK_LEFT, false, false, "root", false},
                      KeyCase {"RightExpandsACollapsedRow", "Beds", VK_RIGHT, false, false, "Beds", false},
                      KeyCase {"RightOnALeafGoesToTheNextRow", "Roses", VK_RIGHT, false, false, "Beds", false},
                      KeyCase {"RightOnTheLastRowBeeps", "Bread", VK_RIGHT, false, false, "Bread", true},
                      KeyCase {"HomeGoesToTheFirstSibling", "Tools", VK_HOME, false, false, "Roses", false},
                      KeyCase {"HomeOnTheFirstSiblingGoesToTheParent", "Roses", VK_HOME, false, false, "Garden",
                               false},
                      KeyCase {"EndGoesToTheLastSibling", "Roses", VK_END, false, false, "Tools", false},
                      KeyCase {"EndOnTheLastSiblingGoesToTheParentsNextSibling", "Tools", VK_END, false, false,
                               "Kitchen", false},
                      KeyCase {"ControlHomeGoesToTheFirstRow", "Bread", VK_HOME, false, true, "root", false},
                      KeyCase {"ControlEndGoesToTheLastRow", "Roses", VK_END, false, true, "Bread", false},
                      KeyCase {"ShiftDownGoesToTheNextSibling", "Roses", VK_DOWN, true, false, "Beds", false},
                      KeyCase {"ShiftDownWithoutASiblingBeeps", "Spade", VK_DOWN, true, false, "Spade", true},
                      KeyCase {"SpaceOnALeafBeeps", "Roses", VK_SPACE, false, false, "Roses", true},
                      KeyCase {"ControlSpaceCollapsesTheParent", "Spade", VK_SPACE, false, true, "Tools", false},
                      KeyCase {"ControlSpaceOnTheRootBeeps", "root", VK_SPACE, false, true, "root", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys as the window's messages, as its face sends them: the shift
// keys' state and the Alt bit of the message reach the logic.
struct KeyMessageCase {
    const char* name;
    const char* start;
    unsigned key;
    bool shift;
    bool control;
    // Chooses both the message, WM_SYSKEYDOWN instead of WM_KEYDOWN, and the Alt bit in its
    // lParam; the two have to agree, as they do for a real key.
    bool alt;
    const char* expected;   // current afterwards
    // Counts the current row too: Shift+Down from Roses selects Roses and Beds, which makes 2.
    int nSelected;          // rows selected afterwards
    // Every row painted again; a move among the same siblings paints only
    // the rows it changed.
    bool bAllPainted;
};

class SelectorKeyMessages : public SelectorTest, public ::testing::WithParamInterface<KeyMessageCase> {
protected:
    // The keys are released here and not at the end of the test, because a failed ASSERT returns
    // from the test body early and would leave them held down.
    ~SelectorKeyMessages() override
    {
        SetKeyDown(VK_SHIFT, false);
        SetKeyDown(VK_CONTROL, false);
    }
    ui::CScopedHeadlessSoundPlayer m_sound;
};

// Sends the key through the window procedure, with Shift and Control taken from the keyboard state
// and Alt from the message. It then checks the current row, the size of the selection and how much
// was repainted.
TEST_P(SelectorKeyMessages, ReachTheLogicWithTheirShiftKeys)
{
    const KeyMessageCase& c = GetParam();
    // SendMessage needs a real window, which the tests that call OnKeyDown directly do without.
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
    ASSERT_GE(m_wnd.MakeCurrent(ByCaption(c.start)->GetID(), false), 0);
    SetKeyDown(VK_SHIFT, c.shift);
    SetKeyDown(VK_CONTROL, c.control);
    // The low word is the repeat count, 1. 0x2000 in the high word is bit 29 of lParam, the bit
    // Windows sets while Alt is held.
    const LPARAM lParam = MAKELPARAM(1, c.alt ? 0x2000 : 0);
    // Creating the window and setting the first row may already have painted, so the counter is
    // compared with its value from here and the recorded redraws are cleared.
    const int nInvalidates = m_view.m_nInvalidates;
    m_view.m_redraws.clear();
    m_wnd.SendMessage(c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, c.key, lParam);
    EXPECT_EQ(Current(), c.expected);
    EXPECT_EQ(m_wnd.GetSelectedCount(), c.nSelected);
    EXPECT_EQ(m_view.m_nInvalidates > nInvalidates, c.bAllPainted);
    // A key that leaves the current row where it was, such as the letter X, owes no redraw, so
    // single redraws are demanded only after a move.
    if (!c.bAllPainted && Current() != c.start) {
        EXPECT_FALSE(m_view.m_redraws.empty()) << "the rows the key changed are painted";
    }
    ExpectCountsAgree();
}

// Two Down cases show the difference in painting. From Garden to Roses the current row gets
// another parent and everything is painted; from Roses to Beds the parent stays Garden and single
// rows are enough.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectorKeyMessages,
    ::testing::Values(KeyMessageCase{"Down", "Garden", VK_DOWN, false, false, false, "Roses", 1, true},
                      KeyMessageCase{"DownAmongSiblings", "Roses", VK_DOWN, false, false, false, "Beds", 1, false},
                      KeyMessageCase{"UpAmongSiblings", "Tools", VK_UP, false, false, false, "Beds", 1, false},
                      KeyMessageCase{"ShiftDownExtends", "Roses", VK_DOWN, true, false, false, "Beds", 2, false},
                      KeyMessageCase{"ControlHome", "Bread", VK_HOME, false, true, false, "root", 1, true},
                      KeyMessageCase{"ControlASelectsTheSiblings", "Tools", 'A', false, true, false, "Tools", 3, true},
                      // Control+Space alone would close the parent.
                      KeyMessageCase{"ControlAltSpaceOpensTheRow", "Beds", VK_SPACE, false, true, true, "Beds", 1,
                                     true},
                      KeyMessageCase{"ALetterIsNoKeyOfIts", "Roses", 'X', false, false, false, "Roses", 1, false},
                      // The system's key: the open row stays open, nothing
                      // is painted.
                      KeyMessageCase{"AltSpaceIsSwallowed", "Tools", VK_SPACE, false, false, true, "Tools", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A face lends its row view and takes it back: the rows keep their
// selection and focus through both moves, and the window tells only the
// view it has.
TEST_F(SelectorTest, TheRowsKeepTheirStatesWhenAFaceLendsItsView)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    // With true the second argument selects the range from the anchor, here Roses, to the given
    // row; with false it toggles that one row.
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pTools), true));
    const int nCurrent = m_wnd.GetCurrentIndex();
    const int nSelected = m_wnd.GetSelectedCount();
    ASSERT_GT(nSelected, 1);
    CRecordingRowView face;
    // The view lives on this test's stack, so it has to be taken back from the window before the
    // test ends.
    m_wnd.SetRowView(&face);
    // The lent view has to learn the number of rows at once, or it would start out with an empty
    // list.
    EXPECT_EQ(face.GetItemCount(), m_wnd.GetCount());
    EXPECT_EQ(m_wnd.GetCurrentIndex(), nCurrent);
    EXPECT_EQ(m_wnd.GetSelectedCount(), nSelected);
    // The range closed Tools: Kitchen follows it.
    m_wnd.OnKeyDown(VK_DOWN, false, false, false);
    EXPECT_EQ(Current(), "Kitchen");
    EXPECT_FALSE(face.m_redraws.empty()) << "the lent view is the one repainted";
    // Whatever this view recorded before is dropped, so the check at the end sees only the redraws
    // made after its return.
    m_view.m_redraws.clear();
    // Null does not leave the window without a view: it goes back to the fixture's m_view, which
    // records the next redraw.
    m_wnd.SetRowView(nullptr);
    // The move to Kitchen was made while the other view was in use, so the current row must travel
    // back along with the selection.
    EXPECT_EQ(m_wnd.GetCurrentIndex(), Row(m_pKitchen));
    // Tools is closed by now and Spade has no row, so Up from Kitchen lands on Tools. In the open
    // tree the same key lands on Spade.
    m_wnd.OnKeyDown(VK_UP, false, false, false);
    EXPECT_EQ(Current(), "Tools");
    EXPECT_FALSE(m_view.m_redraws.empty());
    ExpectCountsAgree();
}

// Checks through CalcChildren what the table of keys leaves out. Beds has one child, North, so the
// count is 1 while the row is open and 0 while it is closed. Beds stays current throughout, and
// Space reopens it after Left.
TEST_F(SelectorTest, LeftAndRightOpenAndCloseTheRow)
{
    m_wnd.MakeCurrent(Row(m_pBeds));
    m_wnd.OnKeyDown(VK_RIGHT, false, false, false);
    EXPECT_EQ(m_wnd.CalcChildren(Row(m_pBeds)), 1);
    m_wnd.OnKeyDown(VK_LEFT, false, false, false);
    EXPECT_EQ(m_wnd.CalcChildren(Row(m_pBeds)), 0);
    m_wnd.OnKeyDown(VK_SPACE, false, false, false);
    EXPECT_EQ(m_wnd.CalcChildren(Row(m_pBeds)), 1);
}

TEST_F(SelectorTest, AShiftRangeThatCrossesBackOverTheAnchorRestartsFromIt)
{
    // Siblings under Garden: Roses, Beds, Tools; under root: Garden, Kitchen.
    m_wnd.MakeCurrent(Row(m_pBeds));
    // The anchor is Beds and the range runs down to Tools, which becomes the current row.
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pTools), true));
    CNodeIDArray ids;
    m_wnd.GetSelectedIDs(ids);
    // The ids come in the order of the rows, not of selection. The second call below fills the
    // same array and must replace its contents, because exactly two ids are expected again.
    EXPECT_EQ(std::vector<CQBXID>(ids.begin(), ids.end()), (std::vector<CQBXID> {m_pBeds->GetID(), m_pTools->GetID()}));
    EXPECT_FALSE(m_wnd.GetItem(Row(m_pTools))->IsExpanded()) << "rows added to a selection are collapsed";

    // The range is measured from the anchor again, not from the current row. From Beds up to Roses
    // it covers two rows, and Tools, on the other side of the anchor, is dropped.
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pRoses), true));
    m_wnd.GetSelectedIDs(ids);
    EXPECT_EQ(std::vector<CQBXID>(ids.begin(), ids.end()), (std::vector<CQBXID> {m_pRoses->GetID(), m_pBeds->GetID()})) << "Tools left the range";
    // The anchor stays put while the current row moves; otherwise a third range would start from
    // the wrong row.
    EXPECT_EQ(m_wnd.GetAnchor(), Row(m_pBeds));
    EXPECT_EQ(Current(), "Roses");
    EXPECT_TRUE(m_wnd.IsGroupSelected(true));
}

TEST_F(SelectorTest, ControlClickingTheOnlySelectedCurrentRowDoesNotDeselectIt)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    // Toggling the one selected row would leave nothing selected, so the question is answered with
    // no and the call below changes nothing.
    EXPECT_FALSE(m_wnd.CanMultiSelect(Row(m_pRoses)));
    EXPECT_FALSE(m_wnd.MultiSelect(Row(m_pRoses), false));
    EXPECT_TRUE(m_wnd.IsSelected(Row(m_pRoses)));
    // A selection of several rows holds siblings only: Roses is a child of Garden, Kitchen a child
    // of root.
    EXPECT_FALSE(m_wnd.CanMultiSelect(Row(m_pKitchen))) << "another parent";

    // A second row: the first and the new one are collapsed.
    m_wnd.MakeCurrent(Row(m_pTools));
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pRoses), false));
    // Closing Tools removes Spade's row, and Kitchen moves from row 6 to row 5. Rows are therefore
    // looked up again through Row() after such a step instead of being kept in a variable.
    EXPECT_FALSE(m_wnd.GetItem(Row(m_pTools))->IsExpanded());
    EXPECT_EQ(m_wnd.GetSelectedCount(), 2);
    // The same toggle is allowed now, because another row stays selected.
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pRoses), false));
    EXPECT_EQ(m_wnd.GetSelectedCount(), 1) << "a second control-click deselects";
}

TEST_F(SelectorTest, SelectingAllSiblingsCollapsesThemAndKeepsTheCurrentRow)
{
    m_wnd.MakeCurrent(Row(m_pBeds));
    EXPECT_TRUE(m_wnd.CanSelectAll());
    m_wnd.OnSelectAll();
    // The three children of Garden: Roses, Beds and Tools. Spade lies among them on the screen but
    // has another parent.
    EXPECT_EQ(m_wnd.GetSelectedCount(), 3);
    EXPECT_EQ(Current(), "Beds");
    EXPECT_FALSE(m_wnd.GetItem(Row(m_pTools))->IsExpanded());
    EXPECT_EQ(m_wnd.GetAnchor(), Row(m_pBeds));
    m_wnd.MakeCurrent(0);
    EXPECT_FALSE(m_wnd.CanSelectAll()) << "nothing for the root row";
}

// Select All is there when the current row's parent shows another row
// below it, a sibling or a sibling's own row; among many siblings the
// question looks at a few rows, not at all of them.
struct SelectAllCase {
    const char* current;
    const char* expandedToo;   // a row opened first, or null
    bool bCan;
};

TEST_F(SelectorTest, SelectAllIsThereWhenTheParentShowsAnotherRow)
{
    const SelectAllCase cases[] = {
        {"Garden", nullptr, true},  {"Roses", nullptr, true}, {"Tools", nullptr, true},
        {"Kitchen", nullptr, true}, {"Spade", nullptr, false}, {"Bread", nullptr, false},
        {"root", nullptr, false},   {"North", "Beds", false}, {"Beds", "Beds", true},
    };
    for (const SelectAllCase& c : cases) {
        SCOPED_TRACE(c.current);
        // The row is opened before the current one is set, because North has no row while Beds is
        // closed. North is then the only row under Beds, so the answer is no.
        if (c.expandedToo) {
            ASSERT_TRUE(m_wnd.Expand(Row(ByCaption(c.expandedToo)), false));
        }
        ASSERT_GE(m_wnd.MakeCurrent(ByCaption(c.current)->GetID(), false), 0);
        EXPECT_EQ(m_wnd.CanSelectAll(), c.bCan);
        // Closed again, so that the next case finds the same rows as this one did.
        if (c.expandedToo)
            m_wnd.Collapse(Row(ByCaption(c.expandedToo)), false);
    }
    // An only child with a row of its own below it: two rows.
    CElement* pShed = Add(m_pRoot, NT_TOPIC, "Shed");
    CElement* pRack = Add(pShed, NT_TOPIC, "Rack");
    CElement* pHook = Add(pRack, NT_NOTE, "Hook");
    // Shed is opened before Rack, since Rack has no row until then. Under Shed lie Rack and Hook,
    // so Rack gets a yes; under Rack lies Hook alone, so Hook gets a no.
    ASSERT_TRUE(m_wnd.Expand(Row(pShed), false));
    ASSERT_TRUE(m_wnd.Expand(Row(pRack), false));
    ASSERT_GE(m_wnd.MakeCurrent(Row(pRack)), 0);
    EXPECT_TRUE(m_wnd.CanSelectAll());
    ASSERT_GE(m_wnd.MakeCurrent(Row(pHook)), 0);
    EXPECT_FALSE(m_wnd.CanSelectAll());

    constexpr int kNotes = 20000;
    CNode* pLast = nullptr;
    // The document is detached while the notes are added, so the window does not follow 20000
    // single insertions; RebuildAll makes the rows afterwards in one go.
    m_wnd.SetDocument(nullptr);
    for (int i = 0; i < kNotes; ++i)
        pLast = Add(m_pKitchen, NT_NOTE, "n" + std::to_string(i));
    m_wnd.SetDocument(&m_host);
    m_wnd.RebuildAll(false);
    // Both ends of the list are tried. The first child has its siblings below it and the last one
    // above it, so a search in one direction only would run far for one of them.
    for (CNode* pNode : {static_cast<CNode*>(m_pBread), pLast}) {
        ASSERT_GE(m_wnd.MakeCurrent(Row(pNode)), 0);
        // The counter keeps running, so the cost of one question is the difference between two
        // readings.
        const std::uint64_t nBefore = m_wnd.GetRowsVisited();
        EXPECT_TRUE(m_wnd.CanSelectAll());
        EXPECT_LE(m_wnd.GetRowsVisited() - nBefore, 10u) << "the siblings counted";
    }
}

TEST_F(SelectorTest, BackspaceAndShiftBackspaceWalkTheBrowseHistory)
{
    // The history already holds root. Visiting Roses twice in a row adds it once, and the current
    // item is itself the last entry.
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pKitchen));
    m_wnd.MakeCurrent(Row(m_pSpade));
    EXPECT_EQ(m_wnd.GetBrowseBack().size(), 4u) << "root, Roses once, Kitchen, Spade";

    // The item being left goes to the forward list. After two steps back that list holds Spade and
    // Kitchen, and Shift+Backspace returns to Kitchen, the one added last.
    m_wnd.OnKeyDown(VK_BACK, false, false, false);
    EXPECT_EQ(Current(), "Kitchen");
    m_wnd.OnKeyDown(VK_BACK, false, false, false);
    EXPECT_EQ(Current(), "Roses");
    EXPECT_EQ(m_wnd.GetBrowseForward().size(), 2u);
    m_wnd.OnKeyDown(VK_BACK, true, false, false);
    EXPECT_EQ(Current(), "Kitchen");

    // A new visit starts a new branch.
    m_wnd.MakeCurrent(Row(m_pBeds));
    // The forward list belongs to the path that was left, so a fresh visit empties it and there is
    // nothing to go forward to.
    EXPECT_TRUE(m_wnd.GetBrowseForward().empty());
    EXPECT_FALSE(m_wnd.CanBrowseRedo());
}

TEST_F(SelectorTest, GoingBackSkipsAndForgetsADeletedItem)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pBread));
    m_wnd.MakeCurrent(Row(m_pSpade));
    // Copied before the deletion, so that the history can still be searched for the id when the
    // item is gone.
    const CQBXID bread = m_pBread->GetID();
    ASSERT_TRUE(m_Doc.DeleteNode(bread, false, true, static_cast<Undo::UndoAction>(0)));
    // Makes sure that Spade is current whatever the deletion did. The entry before it is then the
    // deleted Bread, and going back has to reach Roses beyond it.
    m_wnd.MakeCurrent(Row(m_pSpade));
    m_wnd.OnBrowseUndo();
    EXPECT_EQ(Current(), "Roses");
    // The dead id is removed from the list, not merely stepped over.
    EXPECT_EQ(std::count(m_wnd.GetBrowseBack().begin(), m_wnd.GetBrowseBack().end(), bread), 0);
}

TEST_F(SelectorTest, TheBackListHoldsAHundredAndDropsTheOldest)
{
    // Two different rows take turns, so no visit is dropped as a repeat: 120 visits and root would
    // make 121 entries without the limit.
    for (int k = 0; k < 60; ++k) {
        m_wnd.MakeCurrent(Row(m_pRoses));
        m_wnd.MakeCurrent(Row(m_pBeds));
    }
    ASSERT_EQ(m_wnd.GetBrowseBack().size(), 100u);
    const CQBXID second = m_wnd.GetBrowseBack()[1];
    // Beds is already the last entry, so this visit adds nothing. Room is made before the repeat
    // is noticed, which takes the list from 100 to 99 and puts the former second entry in front.
    m_wnd.MakeCurrent(Row(m_pBeds));
    EXPECT_EQ(m_wnd.GetBrowseBack().size(), 99u) << "the oldest goes even when nothing is added";
    EXPECT_EQ(m_wnd.GetBrowseBack().front(), second);
}

TEST_F(SelectorTest, TheHistoryListsEachItemOnceMostRecentFirst)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pBread));
    m_wnd.MakeCurrent(Row(m_pRoses));
    // The visits were root, Roses, Bread, Roses. Read from the newest, the older Roses is left out
    // as already listed.
    EXPECT_EQ(m_wnd.GetBrowseHistory(), (std::vector<CQBXID> {m_pRoses->GetID(), m_pBread->GetID(), m_pRoot->GetID()}));
}

}  // namespace
}  // namespace selectortest

namespace selectortest {
namespace {

TEST_F(SelectorTest, DeleteAsksTheRecipientsToDeleteUnlessTheParentRowIsReadOnly)
{
    CCommandRecorder recorder;
    // The window is given the address of a local object, so the recorder has to be removed before
    // the test returns.
    m_wnd.AddEventRecipient(&recorder);
    m_wnd.MakeCurrent(Row(m_pRoses));
    ASSERT_TRUE(m_wnd.OnKeyDown(VK_DELETE, false, false, false));
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The key only asks: one call with the command and the item's id. Roses is still there
    // afterwards and is used again below.
    EXPECT_EQ(recorder.calls[0], std::make_pair(SEL_DELETE_ITEM, m_pRoses->GetID()));

    // The file's own row goes only while it shows children; a row under a
    // read-only parent not at all.
    m_wnd.MakeCurrent(0);
    m_wnd.OnKeyDown(VK_DELETE, false, false, false);
    EXPECT_EQ(recorder.calls.size(), 2u);
    m_wnd.Collapse(0, true);
    EXPECT_FALSE(m_wnd.CanDelete());
    ASSERT_TRUE(m_pGarden->SetReadOnly(true));
    // Collapsing the root took away the row of Roses, so the tree is opened again before Roses can
    // be made current.
    m_wnd.SetAllExpanded(0, true);
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.OnKeyDown(VK_DELETE, false, false, false);
    // Still the two calls from before: Garden is read-only, so Delete on its child reaches no
    // recipient.
    EXPECT_EQ(recorder.calls.size(), 2u);
    m_wnd.RemoveEventRecipient(&recorder);
}

// A key that moves the current row among many siblings looks at the states
// of the rows it changes, not at every row's: the list keeps its focused
// row and where its selected rows lie.
struct StatesPerKeyCase {
    const char* name;
    unsigned key;
    bool shift;
    int nMoves;   // rows the current one moves down (up when negative)
};

class SelectorStatesPerKey : public SelectorTest, public ::testing::WithParamInterface<StatesPerKeyCase> {};

TEST_P(SelectorStatesPerKey, LookAtTheRowsTheKeyChangesNotAll)
{
    constexpr int kNotes = 20000;
    const StatesPerKeyCase& c = GetParam();
    m_wnd.SetDocument(nullptr);
    std::vector<CNode*> notes;
    for (int i = 0; i < kNotes; ++i)
        notes.push_back(Add(m_pKitchen, NT_NOTE, "n" + std::to_string(i)));
    m_wnd.SetDocument(&m_host);
    m_wnd.RebuildAll(false);
    // Starts in the middle of the notes, so that ten steps up or down never meet the end of the
    // list.
    const int nStart = Row(notes[kNotes / 2]);
    ASSERT_EQ(m_wnd.MakeCurrent(nStart), nStart);
    constexpr int kKeys = 10;
    const std::uint64_t nBefore = m_view.GetStatesVisited();
    for (int i = 0; i < kKeys; ++i)
        ASSERT_TRUE(m_wnd.OnKeyDown(c.key, c.shift, false, false));
    // Ten keys may cost 10 * (10 + 20) = 300 looks together. One scan of the whole list for one
    // key would already cost 20000.
    const std::uint64_t nVisited = m_view.GetStatesVisited() - nBefore;
    EXPECT_EQ(m_wnd.GetCurrentIndex(), nStart + kKeys * c.nMoves);
    // Without Shift the selection moves along as one row. With it the start stays selected too, so
    // ten keys give eleven rows.
    EXPECT_EQ(m_wnd.GetSelectedCount(), c.shift ? kKeys + 1 : 1);
    // A shift range's rows are each looked at as it grows: kKeys squared.
    EXPECT_LE(nVisited, static_cast<std::uint64_t>(kKeys * (kKeys + 20)))
        << "a scan of the rows looks at " << kNotes << " a key";
    ExpectCountsAgree();
}

INSTANTIATE_TEST_SUITE_P(Keys, SelectorStatesPerKey,
                         ::testing::Values(StatesPerKeyCase {"Down", VK_DOWN, false, 1},
                                           StatesPerKeyCase {"Up", VK_UP, false, -1},
                                           StatesPerKeyCase {"ShiftDown", VK_DOWN, true, 1},
                                           StatesPerKeyCase {"ShiftUp", VK_UP, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, InsertAndTheBracketKeysFireTheirCommandsForTheCurrentItem)
{
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    m_wnd.MakeCurrent(Row(m_pBeds));
    m_wnd.OnKeyDown(VK_INSERT, false, false, false);
    // 0xDB and 0xDD are the virtual-key codes of the opening and closing bracket keys.
    m_wnd.OnKeyDown(0xDB, false, true, false);
    m_wnd.OnKeyDown(0xDD, true, false, false);
    // With Control, Up is a command and no move: it is reported with the id of Beds, like the keys
    // before it.
    m_wnd.OnKeyDown(VK_UP, false, true, false);
    std::vector<SEL_COMMAND> commands;
    for (const auto& [command, id] : recorder.calls) {
        commands.push_back(command);
        EXPECT_EQ(id, m_pBeds->GetID());
    }
    EXPECT_EQ(commands, (std::vector<SEL_COMMAND> {SEL_INSERT, SEL_CONTROL_LEFT, SEL_SHIFT_CLOSE_BRACKET, SEL_CONTROL_UP}));
    m_wnd.RemoveEventRecipient(&recorder);
}

}  // namespace
}  // namespace selectortest
