// Drag and drop of the program's controls, driven as the toolkit's drag
// events drive it: the effect from the keys (links only where the data
// allows them), the owner's answers, the scroll band on the manual clock
// (the pause before the first step, the steps, a new edge starting over),
// and a drop within 200 ms of the drag's start refused; a drag starts only
// when the input leaves the start rectangle before a button or Escape.
#include "widgetkit/Dnd.h"

#include "platform/ui/keyboard.h"
#include "platform/wintypes/clock.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A window of 200 x 100 at (100, 50) of the screen that takes drops.
class CDropWindow : public CWnd, public CDnd {
public:
    CDropWindow()
    {
        // A popup without a frame style has its client origin at its own corner, so the screen
        // point (200, 100) is (100, 50) for the owner. The expected points and the band rows rest
        // on this rectangle.
        CreateEx(0, WS_POPUP, "", CRect(100, 50, 300, 150), nullptr, 0);
        m_pTarget = _DndRegister(this);
    }
    ~CDropWindow() override { Revoke(); }
    // Clears the pointer after revoking, so the destructor's call does nothing when a test has
    // revoked by hand. The target is let go here while the window still exists.
    void Revoke()
    {
        if (m_pTarget)
            _DndRevoke(m_pTarget);
        m_pTarget = nullptr;
    }

    DROPEFFECT DndEnter(COleDataObject*, CPoint point) override
    {
        ++enters;
        lastPoint = point;
        return enterAnswer;
    }
    // Answers apart from DndEnter, so a test can refuse the entering and still accept the moves
    // that follow.
    DROPEFFECT DndDrag(COleDataObject*, CPoint point) override
    {
        ++drags;
        lastPoint = point;
        return proposal;
    }
    // Keeps the effect the target reports back, which after the keys are applied may differ from
    // the proposal: a proposed move with Ctrl and Shift on linkable data comes back as a link.
    void DndEffect(DROPEFFECT effect, CPoint) override { shownEffect = effect; }
    void DndLeave() override { ++leaves; }
    BOOL DndScroll(UINT direction, CPoint) override
    {
        // One entry per step: the size counts the steps and the values tell which edge caused
        // them.
        scrolls.push_back(direction);
        return TRUE;
    }
    BOOL DndDrop(COleDataObject*, DROPEFFECT effect, CPoint) override
    {
        // Stays empty when the target refuses a drop by itself, which tells a refusal by the
        // target from one by the owner.
        dropped.push_back(effect);
        return TRUE;
    }

    CDndDropTarget* m_pTarget = nullptr;
    DROPEFFECT enterAnswer = DROPEFFECT_COPY;
    DROPEFFECT proposal = DROPEFFECT_COPY;
    DROPEFFECT shownEffect = 0;
    int enters = 0, drags = 0, leaves = 0;
    // In client coordinates, although the target is driven with screen points.
    CPoint lastPoint;
    std::vector<UINT> scrolls;
    std::vector<DROPEFFECT> dropped;
};

// Data that offers an OLE link, or not.
struct Dragged {
    explicit Dragged(bool link)
    {
        // The block is left unfilled, since the rows differ just in whether the format is on offer
        // and not in what it holds.
        if (link) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
            source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link Source")), block);
        }
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 2);
        // Two bytes, the letter and its terminating zero, as CF_TEXT ends at a zero byte.
        std::memcpy(GlobalLock(text), "x", 2);
        GlobalUnlock(text);
        source.CacheGlobalData(CF_TEXT, text);
        data.Attach(&source);
    }
    // Declared before the data object attached to it, so it is destroyed after it and the
    // attachment does not outlive its source.
    COleDataSource source;
    COleDataObject data;
};

// At least 50 pixels from each edge, far outside the scroll band, so the tests of keys and drops
// meet no scrolling.
constexpr POINT kMiddle{200, 100};   // (100, 50) in the window

struct KeyRow {
    const char* name;
    bool link;
    DWORD keys;
    // Used as the owner's answer to both the entering and the moves.
    DROPEFFECT proposal;
    DROPEFFECT expected;
};

class DndKeys : public ::testing::TestWithParam<KeyRow> {};

TEST_P(DndKeys, TheKeysChooseTheEffect)
{
    const KeyRow& row = GetParam();
    CDropWindow window;
    ASSERT_NE(window.m_pTarget, nullptr);
    ASSERT_EQ(COleDropTarget::FromWindow(window.GetSafeHwnd()), window.m_pTarget);
    // Both answers have to be set: DragEnter takes the first, DragOver the second, and the row
    // expects one result from the two calls.
    window.enterAnswer = row.proposal;
    window.proposal = row.proposal;
    Dragged dragged(row.link);
    EXPECT_EQ(window.m_pTarget->DragEnter(&dragged.data, row.keys, kMiddle), row.expected);
    EXPECT_EQ(window.lastPoint, CPoint(100, 50));
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, row.keys, kMiddle), row.expected);
    // The owner is told the final effect and not its own proposal, so what it draws agrees with
    // what the drag returns.
    EXPECT_EQ(window.shownEffect, row.expected);
}

// In the rows with a deciding key the proposal differs from the expected effect, so a target that
// ignored the keys would fail. CtrlCopies offers a link as well, to show that Ctrl without Shift
// does not choose it.
INSTANTIATE_TEST_SUITE_P(
    Rows, DndKeys,
    ::testing::Values(KeyRow{"CtrlShiftLinks", true, MK_CONTROL | MK_SHIFT, DROPEFFECT_MOVE, DROPEFFECT_LINK},
                      KeyRow{"CtrlShiftCopiesWithoutALink", false, MK_CONTROL | MK_SHIFT, DROPEFFECT_MOVE,
                             DROPEFFECT_COPY},
                      KeyRow{"CtrlCopies", true, MK_CONTROL | MK_LBUTTON, DROPEFFECT_MOVE, DROPEFFECT_COPY},
                      KeyRow{"ShiftMovesAProposedCopy", false, MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_MOVE},
                      KeyRow{"AltMoves", false, MK_ALT, DROPEFFECT_COPY, DROPEFFECT_MOVE},
                      KeyRow{"NoKeyTakesTheProposal", true, MK_LBUTTON, DROPEFFECT_COPY, DROPEFFECT_COPY}),
    RowName<KeyRow>);

TEST(Dnd, AnEnteringAnsweredWithNoneStillReachesTheDragOnTheNextMove)
{
    CDropWindow window;
    window.enterAnswer = DROPEFFECT_NONE;
    Dragged dragged(false);
    // A refusal on entering stands against the keys: Ctrl would give copy, yet none is returned.
    EXPECT_EQ(window.m_pTarget->DragEnter(&dragged.data, MK_CONTROL, kMiddle), DROPEFFECT_NONE);
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, MK_CONTROL, kMiddle), DROPEFFECT_COPY);
    // The entering and the move together asked DndDrag once, so DragEnter does not pass through
    // it.
    EXPECT_EQ(window.drags, 1);
    EXPECT_EQ(window.enters, 1);   // entered once: the drag was on

    window.m_pTarget->DragLeave();
    EXPECT_FALSE(window.m_pTarget->IsDragging());
    EXPECT_EQ(window.leaves, 1);
    // A move after leaving enters again first.
    window.m_pTarget->DragOver(&dragged.data, 0, kMiddle);
    // From 1 to 2 with no DragEnter call: DragOver makes up the entering itself once the target is
    // no longer dragging.
    EXPECT_EQ(window.enters, 2);
}

TEST(Dnd, TheMouseButtonsOfTheLastKeyStateAreKept)
{
    CDropWindow window;
    Dragged dragged(false);
    // The state is static and outlives a test, so it is reset to keep an earlier value from
    // meeting the expectation below.
    CDnd::s_dwLastMouseState = 0;
    window.m_pTarget->DragEnter(&dragged.data, MK_RBUTTON | MK_CONTROL, kMiddle);
    // Ctrl was in the key state too but is masked out; just the button bits are stored.
    EXPECT_EQ(CDnd::s_dwLastMouseState, static_cast<DWORD>(MK_RBUTTON));
    window.m_pTarget->DragOver(&dragged.data, MK_SHIFT, kMiddle);   // no buttons: kept
    EXPECT_EQ(CDnd::s_dwLastMouseState, static_cast<DWORD>(MK_RBUTTON));
    window.m_pTarget->DragOver(&dragged.data, MK_LBUTTON | MK_MBUTTON, kMiddle);
    // New buttons replace the old ones and are not added to them: the right button is gone.
    EXPECT_EQ(CDnd::s_dwLastMouseState, static_cast<DWORD>(MK_LBUTTON | MK_MBUTTON));
}

TEST(Dnd, ADropWithin200msOfTheDragsStartIsRefused)
{
    // Has to stand before the start is read, so that the start and the later checks use the same
    // clock and real time adds nothing.
    wintypes::CScopedManualClock clock;
    CDropWindow window;
    Dragged dragged(false);
    CDnd::dwStartDrag = GetTickCount();
    window.m_pTarget->DragEnter(&dragged.data, 0, kMiddle);
    // 199 ms is the last refused moment; one more makes exactly 200, which is accepted.
    clock.Advance(199);
    EXPECT_EQ(window.m_pTarget->Drop(&dragged.data, 0, kMiddle, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_NONE);
    // The refusal comes before the owner is asked.
    EXPECT_TRUE(window.dropped.empty());

    clock.Advance(1);
    // Shift turns the owner's proposed copy into a move, and the drop is allowed to be either. The
    // refused attempt did not spoil the drag: no new entering is needed.
    EXPECT_EQ(window.m_pTarget->Drop(&dragged.data, MK_SHIFT, kMiddle, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_MOVE);
    EXPECT_EQ(window.dropped, std::vector<DROPEFFECT>{DROPEFFECT_MOVE});
    EXPECT_EQ(window.leaves, 1);   // the drop ends the feedback

    // Across the tick counter's wrap the difference still counts.
    CDnd::dwStartDrag = 0xFFFFFF00u;
    // The 32-bit counter reads 0x10 here, and 0x10 - 0xFFFFFF00 is 0x110, or 272 ms, in unsigned
    // arithmetic. Comparing with start + 200 = 0xFFFFFFC8 instead would find 0x10 smaller and
    // refuse the drop.
    clock.Set(0x100000000ull + 0x10);   // 0x110 ms after the start
    EXPECT_EQ(window.m_pTarget->Drop(&dragged.data, 0, kMiddle, DROPEFFECT_COPY), DROPEFFECT_COPY);
}

struct BandRow {
    const char* name;
    POINT screen;
    UINT mode;
};

class DndBand : public ::testing::TestWithParam<BandRow> {};

TEST_P(DndBand, ThePointsEdgeGivesTheDirection)
{
    CDropWindow window;
    const POINT& p = GetParam().screen;
    // GetScrollMode takes client points, hence the window's corner (100, 50) is taken off. Screen
    // row 60 is client row 10, still in the band, and 61 is 11, outside it; the column 289 is 189,
    // which is 11 from the right edge and inside. (99, 100) becomes (-1, 50), off the window, and
    // gives none.
    EXPECT_EQ(window.m_pTarget->GetScrollMode(CPoint(p.x - 100, p.y - 50)), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Rows, DndBand,
                         ::testing::Values(BandRow{"Middle", kMiddle, DNDSCROLL_NONE},
                                           BandRow{"Outside", {99, 100}, DNDSCROLL_NONE},
                                           BandRow{"Top", {200, 50}, DNDSCROLL_UP},
                                           BandRow{"LastRowOfTheTopBand", {200, 60}, DNDSCROLL_UP},
                                           BandRow{"FirstRowInside", {200, 61}, DNDSCROLL_NONE},
                                           BandRow{"Bottom", {200, 149}, DNDSCROLL_DOWN},
                                           BandRow{"Left", {100, 100}, DNDSCROLL_LEFT},
                                           BandRow{"Right", {289, 100}, DNDSCROLL_RIGHT},
                                           BandRow{"TopLeftCorner", {105, 55}, DNDSCROLL_UP | DNDSCROLL_LEFT},
                                           BandRow{"BottomRightCorner", {299, 149}, DNDSCROLL_DOWN | DNDSCROLL_RIGHT}),
                         RowName<BandRow>);

TEST(Dnd, RestingInTheBandScrollsAfterTheDelayThenOncePerInterval)
{
    wintypes::CScopedManualClock clock;
    CDropWindow window;
    Dragged dragged(false);
    // Client (100, 5), in the top band alone; the other point is (5, 50), in the left band alone.
    // Neither is a corner, so one direction is expected from each.
    const POINT top{200, 55};
    const POINT left{105, 100};
    window.m_pTarget->DragEnter(&dragged.data, 0, kMiddle);

    // The first time in the band starts the pause, the owner still answers;
    // a scroll step with no key gives move, not the owner's copy.
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, 0, top), DROPEFFECT_COPY);
    // The pause has to be exceeded, not just reached: at exactly nScrollDelay no step comes, one
    // millisecond later it does.
    clock.Advance(COleDropTarget::nScrollDelay);
    window.m_pTarget->DragOver(&dragged.data, 0, top);
    EXPECT_TRUE(window.scrolls.empty());
    clock.Advance(1);
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, 0, top), DROPEFFECT_MOVE | DROPEFFECT_SCROLL);
    EXPECT_EQ(window.scrolls, std::vector<UINT>{DNDSCROLL_UP});
    // The interval follows the same rule, now counted from the last step.
    clock.Advance(COleDropTarget::nScrollInterval);
    window.m_pTarget->DragOver(&dragged.data, 0, top);
    EXPECT_EQ(window.scrolls.size(), 1u);
    clock.Advance(1);
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, MK_CONTROL, top), DROPEFFECT_COPY | DROPEFFECT_SCROLL);
    EXPECT_EQ(window.scrolls.size(), 2u);

    // Another edge starts over with the pause.
    clock.Advance(1000);
    // The 1000 ms spent before do not count for the new edge. This move just starts its pause, so
    // the owner is asked and its copy comes back without the scroll flag.
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, 0, left), DROPEFFECT_COPY);
    EXPECT_EQ(window.scrolls.size(), 2u);
    clock.Advance(COleDropTarget::nScrollDelay + 1);
    window.m_pTarget->DragOver(&dragged.data, 0, left);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(window.scrolls, (std::vector<UINT>{DNDSCROLL_UP, DNDSCROLL_UP, DNDSCROLL_LEFT}));

    // Back inside: the drag goes to the owner again.
    const int drags = window.drags;
    EXPECT_EQ(window.m_pTarget->DragOver(&dragged.data, 0, kMiddle), DROPEFFECT_COPY);
    EXPECT_EQ(window.drags, drags + 1);
}

TEST(Dnd, AWindowWithATargetAlreadyGetsNoSecondAndRevokingFreesIt)
{
    CDropWindow window;
    ASSERT_NE(window.m_pTarget, nullptr);
    CDndDropTarget second;
    EXPECT_FALSE(second.Register(&window, &window));
    // This also clears the window's own pointer, so its destructor will not revoke a second time
    // once the other target has taken over.
    window.Revoke();
    EXPECT_EQ(COleDropTarget::FromWindow(window.GetSafeHwnd()), nullptr);
    EXPECT_TRUE(second.Register(&window, &window));
    EXPECT_EQ(COleDropTarget::FromWindow(window.GetSafeHwnd()), &second);
}

TEST(Dnd, ADragStartsThroughTheDragSourceWithItsData)
{
    ui::CHeadlessDragSource drags;
    ui::SetDragSource(&drags);
    // The answer holds more than the caller allows: move and link against copy and move leave
    // move, the bit both share.
    drags.QueueEffect(DROPEFFECT_MOVE | DROPEFFECT_LINK);
    CDndDataSource source;
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 2);
    source.CacheGlobalData(CF_TEXT, text);
    EXPECT_EQ(source.StartDrag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    // The source is a local, so the global pointer to it is reset before the first ASSERT, which
    // could leave the test early.
    ui::SetDragSource(nullptr);
    ASSERT_EQ(drags.GetRecords().size(), 1u);
    EXPECT_EQ(drags.GetRecords()[0].formats, std::vector<CLIPFORMAT>{CF_TEXT});
    EXPECT_EQ(drags.GetRecords()[0].allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

// ---- The start of a drag ------------------------------------------------------------------

struct StartRow {
    const char* name;
    bool givenRect;          // the start rectangle (400, 300)-(420, 310), else the pointer's place (500, 500)
    bool allZero;            // the rectangle (0, 0, 0, 0)
    // The input queued before the start, screen points of mouse moves or a
    // message of its own (the point then unused).
    std::vector<std::pair<UINT, POINT>> input;
    // Read in the rows with a given rectangle; the others leave the pointer at (500, 500).
    POINT pointer;           // the pointer's place while keys come
    bool starts;
    std::size_t leftQueued;  // messages still queued after
};

class DragStart : public ::testing::TestWithParam<StartRow> {};

TEST_P(DragStart, OnlyInputOutsideTheStartRectangleBeforeAButtonOrEscapeStartsIt)
{
    wintypes::CScopedManualClock clock;
    // A start time unlike the marker 1 set below, so the test can tell a recorded start from an
    // untouched one.
    clock.Set(5000);
    CMainWindow main;
    SetCursorPos(500, 500);
    for (const auto& [message, screen] : GetParam().input) {
        POINT client = screen;
        // Mouse messages carry client points, so the row's screen point is converted for the
        // window that gets the message.
        main.ScreenToClient(&client);
        const WPARAM wParam = message == WM_KEYDOWN ? static_cast<WPARAM>(screen.x) : MK_LBUTTON;
        const LPARAM lParam = message == WM_KEYDOWN ? 0 : MakePointParam(client.x, client.y);
        ASSERT_TRUE(main.PostMessage(message, wParam, lParam));
    }
    // Without a given rectangle the start is the pointer's place, (500, 500).
    if (GetParam().givenRect)
        SetCursorPos(GetParam().pointer.x, GetParam().pointer.y);
    // The held button decides the source's drop and cancel buttons: with the left one down, the
    // left drops and the right cancels.
    SetKeyDown(VK_LBUTTON, true);
    CDnd::dwStartDrag = 1;
    CDndDropSource source;
    const CRect given = GetParam().allZero ? CRect(0, 0, 0, 0) : CRect(400, 300, 420, 310);
    const BOOL started = source.CanStartDrag(GetParam().givenRect ? &given : nullptr);
    // Key state is global, so it is released before the checks.
    SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(started != FALSE, GetParam().starts);
    EXPECT_EQ(CDnd::dwStartDrag, GetParam().starts ? 5000u : 1u);
    EXPECT_EQ(source.m_dwButtonDrop, static_cast<DWORD>(MK_LBUTTON));
    EXPECT_EQ(source.m_dwButtonCancel, static_cast<DWORD>(MK_RBUTTON));
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the capture is let go";
    std::size_t left = 0;
    MSG rest{};
    while (PeekMessage(&rest, nullptr, 0, 0, PM_REMOVE))
        ++left;
    // Shows how far the input was read. In buttonUpFirst the release ends the wait and the later
    // move to (600, 600) is still queued, so 1 is left.
    EXPECT_EQ(left, GetParam().leftQueued);
}

const StartRow kStartRows[] = {
    {"moveOutside", true, false, {{WM_MOUSEMOVE, {405, 305}}, {WM_MOUSEMOVE, {425, 305}}}, {0, 0}, true, 0},
    {"movesInsideOnly", true, false, {{WM_MOUSEMOVE, {405, 305}}, {WM_MOUSEMOVE, {419, 309}}}, {0, 0}, false, 0},
    {"buttonUpFirst", true, false, {{WM_LBUTTONUP, {405, 305}}, {WM_MOUSEMOVE, {600, 600}}}, {0, 0}, false, 1},
    {"rightButtonDown", true, false, {{WM_RBUTTONDOWN, {405, 305}}}, {0, 0}, false, 0},
    // The mouse's messages are read before the keyboard's.
    {"escape", true, false, {{WM_KEYDOWN, {static_cast<LONG>(VK_ESCAPE), 0}}, {WM_MOUSEMOVE, {405, 305}}}, {0, 0}, false, 0},
    {"keyWithThePointerOutside", true, false, {{WM_KEYDOWN, {'A', 0}}}, {700, 700}, true, 0},
    {"keyWithThePointerInside", true, false, {{WM_KEYDOWN, {'A', 0}}}, {410, 305}, false, 0},
    {"allZeroRectangleFirstMove", true, true, {{WM_MOUSEMOVE, {0, 0}}}, {0, 0}, true, 0},
    {"pointerGrownByTheDragDistance", false, false, {{WM_MOUSEMOVE, {501, 501}}, {WM_MOUSEMOVE, {498, 498}}}, {0, 0}, false, 0},
    {"pointerLeftBeyondTheDragDistance", false, false, {{WM_MOUSEMOVE, {501, 501}}, {WM_MOUSEMOVE, {503, 500}}}, {0, 0}, true, 0},
};

// The given rectangle excludes its right and bottom edges, so (419, 309) is still inside. A key
// has no point of its own and is judged by the pointer's place. The all-zero rectangle holds no
// point, so even a move to (0, 0) leaves it.
INSTANTIATE_TEST_SUITE_P(Rows, DragStart, ::testing::ValuesIn(kStartRows), RowName<StartRow>);

}  // namespace
