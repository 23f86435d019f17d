// The item window base: resizing down to its minimum, edit mode with its
// undo bracket and events, saving through the host, and which events it
// answers.
#include "itempanes/ElementWnd.h"
#include "itempanes/tests/window_fixture.h"
#include "platform/ui/menu.h"

#include "corestore/managers/UndoManager.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

// A window whose frame resizes, with content that a test can change.
class CTestElementWnd : public CElementWnd {
public:
    CTestElementWnd()
    {
        // The 60 x 40 minimum set here is what the drag test at the end of the file ends up with
        // when the pointer goes far past it.
        SetResizable(true);
        SetMinWindowSize(SIZE{60, 40});
    }
    bool IsEditable() const override { return m_bEditable; }
    // Counts each call, so a test can tell a content save from a save that reached the host
    // (m_Main.m_nSaves). With m_bChangeOnSave on, it also marks the item dirty during the save,
    // which gives the node save that follows something to send, and marks the trace content dirty,
    // which the tracing test needs.
    void SaveContent() override
    {
        ++m_nContentSaves;
        if (m_bChangeOnSave) {
            GetElement()->SetDirty(true, true, true);
            SetTraceContentDirty(true);
        }
    }
    // Counts the notification and still runs the base handling, so the window reacts to a caption
    // as it would without the counter.
    void OnCaptionChanged() override
    {
        ++m_nCaptionChanges;
        CElementWnd::OnCaptionChanged();
    }
    bool m_bEditable = true;
    bool m_bChangeOnSave = false;
    int m_nContentSaves = 0;
    int m_nCaptionChanges = 0;
};

// One point and the mode expected for it. The name becomes the suffix of the generated test's
// name, so it has to be unique in the table and made of letters, digits or underscores.
struct ResizeModeRow {
    const char* name;
    POINT point;
    UINT mode;
};

class ResizeModes : public ::testing::TestWithParam<ResizeModeRow> {};

TEST_P(ResizeModes, TheEdgeUnderThePointer)
{
    const RECT r{0, 0, 100, 80};
    EXPECT_EQ(GetResizeModeAt(r, GetParam().point), GetParam().mode);
}

// With the rectangle 0, 0, 100, 80 these rows fix the tolerance at four pixels. The point (96, 76)
// is 100 - 96 = 4 and 80 - 76 = 4 away and still hits both edges, while (50, 5) is five below the
// top and hits nothing. The distance counts on both sides of an edge, so (-4, 40) is still the
// left one.
INSTANTIATE_TEST_SUITE_P(Rows, ResizeModes,
                         ::testing::Values(ResizeModeRow{"inside", {50, 40}, RM_NONE},
                                           ResizeModeRow{"top", {50, 2}, RM_TOP},
                                           ResizeModeRow{"bottom", {50, 78}, RM_BOTTOM},
                                           ResizeModeRow{"left", {3, 40}, RM_LEFT},
                                           ResizeModeRow{"right", {97, 40}, RM_RIGHT},
                                           ResizeModeRow{"topLeft", {1, 1}, RM_TOPLEFT},
                                           ResizeModeRow{"topRight", {99, 4}, RM_TOPRIGHT},
                                           ResizeModeRow{"bottomLeft", {4, 79}, RM_BOTTOMLEFT},
                                           ResizeModeRow{"bottomRight", {96, 76}, RM_BOTTOMRIGHT},
                                           ResizeModeRow{"fiveAwayIsOutside", {50, 5}, RM_NONE},
                                           ResizeModeRow{"outsideLeft", {-4, 40}, RM_LEFT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both edges near in a window narrower than twice the tolerance: top beats
// bottom, left beats right at a corner, right beats left on a side.
TEST(ResizeModesNarrow, TopWinsOverBottomAndRightOverLeftOnASide)
{
    const RECT r{0, 0, 6, 6};
    // The point is three pixels from all four edges, so only the order of precedence decides, and
    // the corner mode for top and left comes out.
    EXPECT_EQ(GetResizeModeAt(r, POINT{3, 3}), RM_TOPLEFT);
    const RECT tall{0, 0, 6, 100};
    // Here top and bottom are 50 pixels away and drop out, while left and right are both three
    // away. Without a corner in play the right edge wins, the reverse of the case above.
    EXPECT_EQ(GetResizeModeAt(tall, POINT{3, 50}), RM_RIGHT);
}

// One drag: the mode, the movement of the pointer, and the rectangle and pointer position expected
// afterwards. The cursor field differs from the starting (500, 500) only on an axis where the
// minimum stopped the edge.
struct DragRow {
    const char* name;
    UINT mode;
    int dx, dy;
    RECT rect;
    POINT cursor;
};

class DragSteps : public ::testing::TestWithParam<DragRow> {};

// The window (100, 100, 300, 250), minimum 60 x 40, pointer at (500, 500).
TEST_P(DragSteps, EdgesMoveAndStopAtTheMinimum)
{
    const DragRow& row = GetParam();
    // Traced for bottomRightBothStop: right becomes 300 - 180 = 120 and bottom 250 - 130 = 120,
    // which leaves 20 x 20. Both are below the minimum, so right is set to 100 + 60 = 160, bottom
    // to 100 + 40 = 140, and the pointer is put on that corner.
    const ElementDragStep step =
        ApplyElementDrag(RECT{100, 100, 300, 250}, row.mode, row.dx, row.dy, POINT{500, 500}, SIZE{60, 40});
    EXPECT_EQ(CRect(step.rect), CRect(row.rect));
    EXPECT_EQ(CPoint(step.cursor), CPoint(row.cursor));
}

// The axes are limited separately: in topRightOnlyWidthStops the width would be 30 and becomes 60,
// while the top moves freely to 110 and the pointer keeps its y of 500. When the left or top edge
// runs into the minimum, the expected rectangle keeps the corner at 100, 100 and the pointer goes
// to that edge.
INSTANTIATE_TEST_SUITE_P(
    Rows, DragSteps,
    ::testing::Values(DragRow{"move", RM_NONE, 15, -5, {115, 95, 315, 245}, {500, 500}},
                      DragRow{"rightWider", RM_RIGHT, 20, 0, {100, 100, 320, 250}, {500, 500}},
                      DragRow{"rightPastMinimum", RM_RIGHT, -190, 0, {100, 100, 160, 250}, {160, 500}},
                      DragRow{"leftPastMinimum", RM_LEFT, 190, 0, {100, 100, 160, 250}, {100, 500}},
                      DragRow{"topPastMinimum", RM_TOP, 0, 200, {100, 100, 300, 140}, {500, 100}},
                      DragRow{"bottomPastMinimum", RM_BOTTOM, 0, -140, {100, 100, 300, 140}, {500, 140}},
                      DragRow{"bottomRightBothStop", RM_BOTTOMRIGHT, -180, -130, {100, 100, 160, 140}, {160, 140}},
                      DragRow{"topLeftBothStop", RM_TOPLEFT, 170, 130, {100, 100, 160, 140}, {100, 100}},
                      DragRow{"topRightOnlyWidthStops", RM_TOPRIGHT, -170, 10, {100, 110, 160, 250}, {160, 500}},
                      DragRow{"bottomLeftGrows", RM_BOTTOMLEFT, -10, 10, {90, 100, 300, 260}, {500, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

class ElementWndTest : public WindowFixture {};

TEST(ElementWndMenu, TheBackgroundColourCommandBecomesAPickerOnce)
{
    CTestElementWnd wnd;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The return value says whether the menu was changed. It is false while the command is
    // missing, true when the item is turned into a picker, and false again once it is one, so
    // showing the same menu twice does not convert it twice.
    EXPECT_FALSE(wnd.OnShowPopupMenu(menu));
    menu.AppendMenu(MF_STRING, CElementWnd::kCmdBackgroundColor, "&Background Color");
    EXPECT_TRUE(wnd.OnShowPopupMenu(menu));
    EXPECT_TRUE(GetMenuItemColorPicker(menu, CElementWnd::kCmdBackgroundColor, MF_BYCOMMAND, nullptr));
    EXPECT_FALSE(wnd.OnShowPopupMenu(menu));
}

TEST_F(ElementWndTest, EditModeIsOneUndoStepAnnouncedByEvents47And48AroundTheSave)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // The item starts clean, so the one save counted below can only come from the change that
    // SaveContent makes while edit mode is being left.
    m_pFirst->SetDirty(false, false, false);
    wnd.m_bChangeOnSave = true;
    ASSERT_TRUE(wnd.EnterEditMode(0));
    EXPECT_TRUE(wnd.IsEditing());
    EXPECT_EQ(m_Log.Of({47}), (std::vector<std::string>{"+47", "-47"}));
    m_Log.m_events.clear();
    ASSERT_TRUE(wnd.ExitEditMode());
    EXPECT_FALSE(wnd.IsEditing());
    EXPECT_EQ(wnd.m_nContentSaves, 1);
    EXPECT_EQ(m_Main.m_nSaves, 1) << "the changed item reached the host";
    // The save happened inside ET_EDIT_MODE_LEFT.
    EXPECT_EQ(m_Log.Of({48}), (std::vector<std::string>{"+48", "-48"}));
    // Checked before the second ExitEditMode, because that call tells the frame once more and
    // would lengthen the list.
    EXPECT_EQ(m_Frame.m_editModes, (std::vector<bool>{true, false}));
    // Leaving again does nothing but tell the frame.
    EXPECT_FALSE(wnd.ExitEditMode());
    EXPECT_EQ(m_Main.m_nSaves, 1);
}

TEST_F(ElementWndTest, EditModeOnAReadOnlyItemGoesToTheHostWhenItTakesTheRequest)
{
    m_pFirst->SetReadOnly(true);
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    m_Frame.m_bTakeViewEditRequests = true;
    // The result is true although the window does not enter edit mode: it means the request was
    // dealt with. A caller that needs to know whether editing began has to ask IsEditing.
    EXPECT_TRUE(wnd.EnterEditMode(0));
    EXPECT_FALSE(wnd.IsEditing()) << "the host took the request over";
    EXPECT_EQ(m_Frame.m_nViewEditRequests, 1);
    EXPECT_TRUE(m_Log.Of({47}).empty());

    // A host that leaves it lets the window enter edit mode; an item that is
    // not read-only never asks.
    m_Frame.m_bTakeViewEditRequests = false;
    EXPECT_TRUE(wnd.EnterEditMode(0));
    EXPECT_TRUE(wnd.IsEditing());
    wnd.ExitEditMode();
    m_pSecond->SetReadOnly(false);
    CTestElementWnd other;
    ASSERT_TRUE(Make(other, m_pSecond));
    EXPECT_TRUE(other.EnterEditMode(0));
    // Two requests come from the two attempts on the read-only first item. The second item is
    // writable and adds none.
    EXPECT_EQ(m_Frame.m_nViewEditRequests, 2);
    other.ExitEditMode();

    CTestElementWnd fixed;
    fixed.m_bEditable = false;
    ASSERT_TRUE(Make(fixed, m_pSecond));
    EXPECT_FALSE(fixed.EnterEditMode(0));
}

TEST_F(ElementWndTest, ACleanItemSendsNothingAndADirtyOneIsSavedOnce)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    m_pFirst->SetDirty(false, false, false);
    // The content is saved whether or not the item is dirty; the dirty flag decides only whether
    // the item goes on to the host.
    wnd.SendMessage(WM_QBX_SAVE_CONTENT);
    EXPECT_EQ(wnd.m_nContentSaves, 1);
    EXPECT_EQ(m_Main.m_nSaves, 0) << "a clean item is not sent to the host";

    m_pFirst->SetDirty(true, true, true);
    EXPECT_TRUE(wnd.SaveNode(false));
    EXPECT_EQ(m_Main.m_nSaves, 1);
    EXPECT_FALSE(m_pFirst->IsDirty());
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ElementWndTest, AFailedSaveIsToldToTheUserAndTheItemStaysDirty)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    m_pFirst->SetDirty(true, true, true);
    m_Main.m_bFail = true;
    EXPECT_FALSE(wnd.SaveNode(false));
    EXPECT_TRUE(m_pFirst->IsDirty());
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("\"First\" was not saved"), std::string::npos) << Prompts()[0];
}

TEST_F(ElementWndTest, EditsAreTracedOnlyWithLogEditsOn)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // Each content save now dirties the item again, so all three calls below reach the host and
    // the final count of saves is 3, while the trace count moves only for the second.
    wnd.m_bChangeOnSave = true;
    wnd.SaveContentAndNode(true);
    EXPECT_EQ(m_Main.m_nTraces, 0);
    m_Options.SetBool("SavingGroup", "LogEdits", true);
    wnd.SaveContentAndNode(true);
    EXPECT_EQ(m_Main.m_nTraces, 1);
    wnd.SaveContentAndNode(false);
    EXPECT_EQ(m_Main.m_nTraces, 1) << "only a traced save reports the edit";
    EXPECT_EQ(m_Main.m_nSaves, 3);
}

TEST_F(ElementWndTest, SaveCurrentViewSavesOnlyTheActiveWindow)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    wnd.SendMessage(WM_QB_SAVE_CURRENT_VIEW);
    EXPECT_EQ(wnd.m_nContentSaves, 0);
    wnd.SetActive(true);
    wnd.SendMessage(WM_QB_SAVE_CURRENT_VIEW);
    EXPECT_EQ(wnd.m_nContentSaves, 1);
    EXPECT_TRUE(m_pFirst->GetViewData().IsActive());
}

TEST_F(ElementWndTest, EscapeLeavesEditModeAndTellsTheMainWindow)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    ASSERT_TRUE(wnd.EnterEditMode(0));
    wnd.SendMessage(WM_COMMAND, CElementWnd::ID_ELEMENT_ESCAPE);
    EXPECT_FALSE(wnd.IsEditing());
    MSG msg;
    std::vector<UINT> posted;
    // A posted message arrives only when the queue is pumped, so the queue is emptied before the
    // main window's list of commands is read.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(m_Main.m_commands, (std::vector<UINT>{CElementWnd::ID_ELEMENT_ESCAPED}));
}

TEST_F(ElementWndTest, EventsOfOtherItemsAreIgnored)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    EXPECT_EQ(wnd.GetWindowText(), "First");
    m_pSecond->SetCaption("Renamed other");
    {
        CQBEvent e(&Doc(), CQBEvent::ET_PROPERTY_CHANGED, std::make_unique<CQBEvNode>(m_pSecond), false, true);
    }
    EXPECT_EQ(wnd.m_nCaptionChanges, 0);
    EXPECT_EQ(wnd.GetWindowText(), "First");
    m_pFirst->SetCaption("Renamed");
    // At least one, not exactly one: the test does not fix how many notifications a caption change
    // causes.
    EXPECT_GE(wnd.m_nCaptionChanges, 1);
    EXPECT_EQ(wnd.GetWindowText(), "Renamed");
}

TEST_F(ElementWndTest, ABottomRightDragStopsAtTheMinimumAndEndsWithAFixedPosition)
{
    CTestElementWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst, RECT{10, 10, 310, 210}));
    m_pFirst->GetViewData().SetMaximized(false);
    RECT client;
    wnd.GetClientRect(&client);
    // The right and bottom of a rectangle lie just outside it, so the last pixel inside is one
    // less on each axis. That is well within the four pixels that count as the corner.
    const POINT corner{client.right - 1, client.bottom - 1};
    wnd.SendMessage(WM_MOUSEMOVE, 0, MakePointParam(corner.x, corner.y));
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(corner.x, corner.y));
    ASSERT_TRUE(wnd.IsMoving());
    // The window is 300 x 200, so moving back by 400 on both axes would turn it inside out. It has
    // to stop at 60 x 40 instead.
    wnd.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakePointParam(corner.x - 400, corner.y - 400));
    RECT r;
    wnd.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 40);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, r.right) << "the pointer stays on the edge it drags";
    EXPECT_EQ(cursor.y, r.bottom);
    // The release is sent at (0, 0), far from the corner, and must end the drag all the same.
    wnd.SendMessage(WM_LBUTTONUP, 0, MakePointParam(0, 0));
    EXPECT_FALSE(wnd.IsMoving());
}

}  // namespace
