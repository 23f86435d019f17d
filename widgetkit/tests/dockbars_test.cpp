// The pinned bars headless: when an auto-hidden bar that is out slides back
// in (a row per reason to stay out, each told apart from the toolkit's own
// rule where it differs), staying out while its own menu is open, the
// tabbed bars and mini frames made from our classes, the tabbed bar's menu
// without "Hide" for a pinned tab only, the bars' moves between edge,
// mini frame and tabs ending cleanly, a docked bar resized by dragging
// its slider, and the edge and size a bar keeps across runs.
#include "widgetkit/DockBars.h"

#include "platform/registry/registry.h"
#include "platform/ui/bcgp.h"
#include "platform/wintypes/messages.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class CFrame : public CWnd {};

// Lets a test choose whether the bar counts as pinned, which the tabbed bar's menu asks before
// offering its commands.
class CPinnedBar : public CQBXDockBar {
public:
    bool IsPinupWindow() const override { return m_bPinned; }
    bool m_bPinned = true;
};

// Shows no menu; runs what the test asks while the menu is "open" and
// records the commands the menu held.
class CMenuRealiser : public ui::IWindowRealiser {
public:
    std::unique_ptr<ui::IWindowPeer> Realise(CWnd&) override { return nullptr; }
    RECT GetWorkArea(HWND) override { return CRect(0, 0, 1000, 800); }
    UINT TrackPopupMenu(HMENU menu, int, int, HWND) override
    {
        // Cleared on each call, so the list holds the last menu shown and not a sum over several.
        m_commands.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            m_commands.push_back(GetMenuItemID(menu, i));
        // Runs inside the tracking call, before a choice is returned, so ShowControlBarMenu is
        // still under way while the test's function looks at the bar.
        if (m_whileOpen)
            m_whileOpen();
        return m_pick;
    }
    std::function<void()> m_whileOpen;
    std::vector<UINT> m_commands;
    // The command the "user" chooses. Zero means the menu was closed without a choice, so a test
    // that just reads the menu leaves the bar where it is.
    UINT m_pick = 0;
};

bool Holds(const std::vector<UINT>& commands, UINT id)
{
    return std::find(commands.begin(), commands.end(), id) != commands.end();
}

class DockBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A popup with no border: its client area is the full 800 x 600, and a screen point is the
        // client point plus (100, 100).
        ASSERT_TRUE(m_frame.CreateEx(0, WS_POPUP | WS_VISIBLE, "Quillbox", CRect(100, 100, 900, 700), nullptr, 0));
        ASSERT_TRUE(MakeBar(m_bar, "Pinned note", 101));
        // The pointer is global and decides whether a bar stays out, so each test starts with it
        // outside the frame.
        SetCursorPos(0, 0);
    }
    void TearDown() override
    {
        // Goes first, because the realiser is a local of the test body and has ended by now; the
        // destruction below must not reach it.
        ui::SetWindowRealiser(nullptr);
        m_frame.DestroyWindow();
        // Some windows go in answer to posted messages, so the queue is emptied here and nothing
        // is carried into the next test.
        wintypes::PumpMessages();
    }
    bool MakeBar(CBCGPDockingControlBar& bar, const char* title, UINT id)
    {
        // The size is the docked one: at a side edge the 200 counts as the width, at the top or
        // bottom the 150 as the height. The bar's id also names its stored state.
        return bar.Create(title, &m_frame, CSize(200, 150), TRUE, id, WS_CHILD | WS_VISIBLE, CBRS_BCGP_REGULAR_TABS,
                          CBRS_BCGP_FLOAT | CBRS_BCGP_AUTOHIDE | CBRS_BCGP_RESIZE | CBRS_BCGP_CLOSE) != FALSE;
    }
    // The bar auto-hidden at the left edge and slid out.
    void SlideOut()
    {
        // Going into auto-hide leaves the bar hidden behind its button, and sliding out is a step
        // of its own. A failed ASSERT here returns from this helper alone and not from the calling
        // test.
        ASSERT_NE(m_bar.SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT), nullptr);
        ASSERT_FALSE(m_bar.IsSlidOut());
        m_bar.Slide(TRUE);
        ASSERT_TRUE(m_bar.IsSlidOut());
    }
    static CPoint Centre(const CWnd& window)
    {
        CRect place;
        window.GetWindowRect(&place);
        return CPoint((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    }
    // A point of the frame well away from the bar and its button.
    CPoint AwayFromTheBar() const { return CPoint(800, 600); }

    CFrame m_frame;
    CPinnedBar m_bar;
};

TEST_F(DockBars, TheBarsDockAtTheFramesEdgeWithTheirSliderAndAutoHideBehindAButton)
{
    CRect bar, slider;
    m_bar.GetWindowRect(&bar);
    m_bar.GetDefaultSlider()->GetWindowRect(&slider);
    // The bar takes its width of 200 from its creation and its height of 600 from the frame; the
    // 150 plays no part at a side edge. The slider's 4 pixels follow directly, from 300 to 304.
    EXPECT_EQ(bar, CRect(100, 100, 300, 700));
    EXPECT_EQ(slider, CRect(300, 100, 304, 700));
    SlideOut();
    // The band belongs to the docked bar and goes once the bar is auto-hidden, though its
    // rectangle still counts in the rule for staying out.
    EXPECT_FALSE(m_bar.GetDefaultSlider()->IsWindowVisible());
    CRect strip;
    m_bar.GetAutoHideToolBar()->GetWindowRect(&strip);
    EXPECT_EQ(strip, CRect(100, 100, 100 + CBCGPAutoHideToolBar::kThickness, 100 + CBCGPAutoHideToolBar::kButtonLength));
    m_bar.GetWindowRect(&bar);
    EXPECT_EQ(bar.left, strip.right) << "it comes out beside its strip";
    EXPECT_TRUE(m_bar.IsWindowVisible());
}

struct AutoHideRow {
    const char* name;
    // Puts the pointer (and whatever else) where the row says.
    std::function<void(DockBars&, CPinnedBar&, CFrame&, std::vector<std::unique_ptr<CWnd>>&)> arrange;
    bool staysOut;
    // What the toolkit's own rule says (the bar's reasons are its own).
    bool staysOutByTheToolkit;
};

class AutoHide : public DockBars, public ::testing::WithParamInterface<AutoHideRow> {
public:
    // Makes the protected helpers public, since the rows' lambdas are not members of the fixture.
    static CPoint Centre(const CWnd& window) { return DockBars::Centre(window); }
    CPoint Away() const { return AwayFromTheBar(); }
};

TEST_P(AutoHide, TheBarSlidesBackInOnlyWhenNothingKeepsItOut)
{
    SlideOut();
    // Owns the windows a row makes, so they live through both checks and are gone before TearDown
    // destroys the frame.
    std::vector<std::unique_ptr<CWnd>> extras;
    GetParam().arrange(*this, m_bar, m_frame, extras);
    // The qualified name bypasses the override and asks the toolkit's rule alone. The check is no
    // mere question: when it finds no reason to stay out, it slides the bar in. So the bar is put
    // back out before its own rule is asked.
    EXPECT_EQ(m_bar.CBCGPDockingControlBar::CheckAutoHideCondition() == FALSE, GetParam().staysOutByTheToolkit);
    if (!m_bar.IsSlidOut())
        m_bar.Slide(TRUE);
    EXPECT_EQ(m_bar.CheckAutoHideCondition() == FALSE, GetParam().staysOut);
    // The answer and the bar's real state have to agree: FALSE with the bar still out, TRUE with
    // it slid in and hidden.
    EXPECT_EQ(m_bar.IsSlidOut() != FALSE, GetParam().staysOut);
    EXPECT_EQ(m_bar.IsWindowVisible() != FALSE, GetParam().staysOut);
}

using Extras = std::vector<std::unique_ptr<CWnd>>;

const AutoHideRow kAutoHideRows[] = {
    {"pointerAwayOverTheFrame",
     [](DockBars& t, CPinnedBar&, CFrame&, Extras&) {
         // The cast holds because the test that passes itself in is an AutoHide.
         CPoint p = static_cast<AutoHide&>(t).Away();
         SetCursorPos(p.x, p.y);
     },
     false, false},
    {"pointerOverTheBar",
     [](DockBars&, CPinnedBar& bar, CFrame&, Extras&) {
         CPoint p = AutoHide::Centre(bar);
         SetCursorPos(p.x, p.y);
     },
     true, true},
    {"pointerOnTheSliderBand",
     [](DockBars&, CPinnedBar& bar, CFrame&, Extras&) {
         CRect slider;
         bar.GetDefaultSlider()->GetWindowRect(&slider);
         // One pixel into the 4-pixel band. The slider is hidden by now, so its rectangle is what
         // counts here and not its visibility.
         SetCursorPos(slider.left + 1, slider.top + 10);
     },
     true, true},
    {"pointerOnTheButton",
     [](DockBars&, CPinnedBar& bar, CFrame&, Extras&) {
         CPoint p = AutoHide::Centre(*bar.GetAutoHideToolBar());
         SetCursorPos(p.x, p.y);
     },
     true, true},
    {"barActive",
     [](DockBars& t, CPinnedBar& bar, CFrame&, Extras& extras) {
         auto edit = std::make_unique<CWnd>();
         ASSERT_TRUE(edit->CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 50, 20), &bar, 7));
         // The focus is in a child of the bar and the pointer is put away from it, so activity is
         // the one reason left to stay out.
         edit->SetFocus();
         // Without handing it over, the child would be destroyed as the lambda returns and the
         // focus would be gone before the check.
         extras.push_back(std::move(edit));
         CPoint p = static_cast<AutoHide&>(t).Away();
         SetCursorPos(p.x, p.y);
     },
     true, true},
    {"captionTipShown",
     [](DockBars& t, CPinnedBar& bar, CFrame&, Extras&) {
         CPoint p = static_cast<AutoHide&>(t).Away();
         // With the pointer elsewhere the tip itself is the reason; the next row hides it again
         // and the bar slides in.
         bar.ShowCaptionTip("Close", p);
         SetCursorPos(p.x, p.y);
     },
     true, false},
    {"captionTipHiddenAgain",
     [](DockBars& t, CPinnedBar& bar, CFrame&, Extras&) {
         CPoint p = static_cast<AutoHide&>(t).Away();
         bar.ShowCaptionTip("Close", p);
         bar.HideCaptionTip();
         SetCursorPos(p.x, p.y);
     },
     false, false},
    {"pointerOnAnInPlaceTipReachingOutOfTheBar",
     [](DockBars&, CPinnedBar& bar, CFrame&, Extras& extras) {
         CRect place;
         bar.GetWindowRect(&place);
         auto tip = std::make_unique<CBCGPInplaceToolTipCtrl>();
         // A list row's whole text, wider than the bar.
         ASSERT_TRUE(tip->Show("A caption longer than the bar is wide", CRect(place.left + 20, 300, place.right + 150, 318)));
         // 100 pixels past the bar's right edge, but on the tip, which reaches 150 past it.
         SetCursorPos(place.right + 100, 305);
         extras.push_back(std::move(tip));
     },
     true, false},
    {"pointerOnAnotherTopWindow",
     [](DockBars&, CPinnedBar& bar, CFrame&, Extras& extras) {
         CRect place;
         bar.GetWindowRect(&place);
         auto other = std::make_unique<CWnd>();
         // The counterpart to the tip: a topmost window under the same pointer place. It does not
         // keep the bar out, so the reason is the tip and not just any window beside the bar.
         ASSERT_TRUE(other->CreateEx(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, "", CRect(place.right + 50, 300, place.right + 200, 318), nullptr, 0));
         SetCursorPos(place.right + 100, 305);
         extras.push_back(std::move(other));
     },
     false, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, AutoHide, ::testing::ValuesIn(kAutoHideRows), RowName<AutoHideRow>);

TEST_F(DockBars, ABarThatIsNotAutoHiddenNeverSlides)
{
    CPoint p = AwayFromTheBar();
    SetCursorPos(p.x, p.y);
    // FALSE here does not mean that something keeps the bar out: a bar that is not auto-hidden has
    // nothing to slide in.
    EXPECT_FALSE(m_bar.CheckAutoHideCondition());
    EXPECT_TRUE(m_bar.IsWindowVisible());
}

TEST_F(DockBars, TheBarStaysOutWhileItsMenuIsOpenAndSlidesInAfter)
{
    CMenuRealiser realiser;
    ui::SetWindowRealiser(&realiser);
    SlideOut();
    CPoint p = AwayFromTheBar();
    SetCursorPos(p.x, p.y);
    BOOL whileOpen = TRUE;
    // Starts as the opposite of what is expected, so it also proves that the function ran while
    // the menu was open.
    BOOL byTheToolkit = FALSE;
    realiser.m_whileOpen = [&] {
        // Under the toolkit's rule the bar really slides in, so it is brought out again before the
        // timer message tries the bar's own rule.
        byTheToolkit = m_bar.CBCGPDockingControlBar::CheckAutoHideCondition();
        if (!m_bar.IsSlidOut())
            m_bar.Slide(TRUE);
        // The bar's timer ticks while the menu is open.
        m_bar.SendMessage(WM_TIMER, CBCGPDockingControlBar::kAutoHideTimerId);
        whileOpen = m_bar.IsSlidOut();
    };
    EXPECT_TRUE(m_bar.ShowControlBarMenu(CPoint(150, 150)));
    EXPECT_TRUE(byTheToolkit) << "the toolkit's rule alone would slide it in";
    EXPECT_TRUE(whileOpen);
    // The tracked menu is what held the bar out, so it has to be forgotten once the menu closes.
    EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
    // The same message with the pointer in the same place now slides the bar in: the open menu was
    // the one reason against it.
    m_bar.SendMessage(WM_TIMER, CBCGPDockingControlBar::kAutoHideTimerId);
    EXPECT_FALSE(m_bar.IsSlidOut());
}

TEST_F(DockBars, TabbedBarsAndMiniFramesAreMadeFromOurClasses)
{
    // The class is looked up at run time when bars are joined, so our class has to be named here
    // for AttachToTabWnd to make it.
    EXPECT_EQ(m_bar.GetTabbedControlBarRTC(), RUNTIME_CLASS(CQBXTabbedControlBar));
    CBCGPDockingControlBar plain;
    ASSERT_TRUE(MakeBar(plain, "Toolkit", 102));
    EXPECT_EQ(plain.GetTabbedControlBarRTC(), RUNTIME_CLASS(CBCGPTabbedControlBar)) << "only our bars change it";

    CPinnedBar second;
    ASSERT_TRUE(MakeBar(second, "Second", 103));
    // Makes a new tabbed bar around both: m_bar gets tab 0, and the newcomer gets tab 1 and
    // becomes the active one.
    CBCGPTabbedControlBar* tabbed = second.AttachToTabWnd(&m_bar);
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(tabbed->IsKindOf(RUNTIME_CLASS(CQBXTabbedControlBar)));
    // A tabbed bar made by joining deletes itself with its window, so the test holds a bare
    // pointer and frees nothing.
    EXPECT_TRUE(tabbed->IsAutoDestroy());
    EXPECT_FALSE(CQBXTabbedControlBar().IsAutoDestroy()) << "made by class, it does not delete itself";
    EXPECT_EQ(tabbed->GetUnderlinedWindow()->GetTabsNum(), 2);
    EXPECT_EQ(tabbed->GetUnderlinedWindow()->GetTabWnd(tabbed->GetUnderlinedWindow()->GetActiveTab()), &second);
    EXPECT_EQ(m_bar.GetParentTabbedBar(), tabbed);
    EXPECT_FALSE(m_bar.IsWindowVisible()) << "only the active tab shows";
    // The tabbed bar's title is the shown tab's.
    EXPECT_EQ(tabbed->GetWindowText(), "Second");
    ASSERT_TRUE(tabbed->GetUnderlinedWindow()->SetActiveTab(0));
    EXPECT_EQ(tabbed->GetWindowText(), "Pinned note");
    // Makes the second bar active again, so that floating it takes away the shown tab and the
    // remaining one has to take over the title.
    ASSERT_TRUE(tabbed->GetUnderlinedWindow()->SetActiveTab(1));

    // Has to come before the floating, which is when the mini frame is made from this class.
    second.SetMiniFrameRTC(RUNTIME_CLASS(CQBXMiniFrame));
    ASSERT_TRUE(second.FloatControlBar(CRect(300, 300, 500, 450)));
    ASSERT_NE(second.GetParentMiniFrame(), nullptr);
    EXPECT_TRUE(second.GetParentMiniFrame()->IsKindOf(RUNTIME_CLASS(CQBXMiniFrame)));
    EXPECT_EQ(second.GetParent(), second.GetParentMiniFrame());
    // One bar remains, so the tabbed bar stays; it ends when its last tab leaves.
    EXPECT_EQ(tabbed->GetUnderlinedWindow()->GetTabsNum(), 1);
    EXPECT_EQ(tabbed->GetWindowText(), "Pinned note") << "the tab left shows";
    ASSERT_TRUE(plain.FloatControlBar(CRect(300, 300, 500, 450)));
    EXPECT_TRUE(plain.GetParentMiniFrame()->IsKindOf(RUNTIME_CLASS(CBCGPMiniFrameWnd)));
    // Needed beside the check above, because a frame of our derived class would pass as the base
    // class too.
    EXPECT_FALSE(plain.GetParentMiniFrame()->IsKindOf(RUNTIME_CLASS(CQBXMiniFrame)));
}

struct MenuRow {
    const char* name;
    bool tabbed;
    bool activeTabPinned;
    // False when both conditions meet: the bar sits in tabs and the active tab is pinned. A pinned
    // bar standing alone keeps the command.
    bool offersHide;
};

class TabbedMenu : public DockBars, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(TabbedMenu, APinnedTabLosesHideAndOthersKeepTheirMenu)
{
    CMenuRealiser realiser;
    ui::SetWindowRealiser(&realiser);
    CPinnedBar other;
    ASSERT_TRUE(MakeBar(other, "Other", 104));
    // Set before the menu is built, which is when the bar is asked whether it is pinned.
    other.m_bPinned = GetParam().activeTabPinned;
    if (GetParam().tabbed) {
        ASSERT_NE(other.AttachToTabWnd(&m_bar), nullptr);
    }
    EXPECT_TRUE(other.ShowControlBarMenu(CPoint(120, 120)));
    EXPECT_TRUE(Holds(realiser.m_commands, ID_BCGBARRES_FLOATING));
    EXPECT_TRUE(Holds(realiser.m_commands, ID_BCGBARRES_AUTOHIDE));
    EXPECT_EQ(Holds(realiser.m_commands, 0xFFFFFF97u), GetParam().offersHide);
    // Counting as well shows that one command goes and the rest of the menu stays: three left of
    // four.
    EXPECT_EQ(realiser.m_commands.size(), GetParam().offersHide ? 4u : 3u);
}

const MenuRow kMenuRows[] = {
    {"pinnedTab", true, true, false},
    {"otherTab", true, false, true},
    {"pinnedBarOfItsOwn", false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, TabbedMenu, ::testing::ValuesIn(kMenuRows), RowName<MenuRow>);

TEST_F(DockBars, TheMenusCommandsMoveTheBarAndAFloatingBarClosesWithItsFrame)
{
    CMenuRealiser realiser;
    ui::SetWindowRealiser(&realiser);
    // The pick stays set until changed, and ShowControlBarMenu has carried it out by the time it
    // returns, so the state can be checked at once.
    realiser.m_pick = ID_BCGBARRES_AUTOHIDE;
    ASSERT_TRUE(m_bar.ShowControlBarMenu(CPoint(150, 150)));
    EXPECT_TRUE(m_bar.IsAutoHideMode());
    // Floats straight out of auto-hide: the mode and the strip with the button have to be given up
    // on the way.
    realiser.m_pick = ID_BCGBARRES_FLOATING;
    ASSERT_TRUE(m_bar.ShowControlBarMenu(CPoint(150, 150)));
    ASSERT_TRUE(m_bar.IsFloating());
    EXPECT_FALSE(m_bar.IsAutoHideMode()) << "a floating bar is not auto-hidden";
    EXPECT_EQ(m_bar.GetAutoHideToolBar(), nullptr);
    realiser.m_pick = ID_BCGBARRES_DOCKING;
    ASSERT_TRUE(m_bar.ShowControlBarMenu(CPoint(150, 150)));
    EXPECT_TRUE(m_bar.IsDocked());
    EXPECT_EQ(m_bar.GetParent(), &m_frame);
    realiser.m_pick = ID_BCGBARRES_HIDE;
    ASSERT_TRUE(m_bar.ShowControlBarMenu(CPoint(150, 150)));
    EXPECT_FALSE(m_bar.IsWindowVisible());

    // Closing a floating bar's frame ends the bar, and the frame goes too.
    ASSERT_TRUE(m_bar.FloatControlBar(CRect(300, 300, 500, 450)));
    CBCGPMiniFrameWnd* frame = m_bar.GetParentMiniFrame();
    // The handle is kept because the frame object deletes itself, after which its pointer must not
    // be used.
    HWND frameWindow = frame->GetSafeHwnd();
    frame->SendMessage(WM_CLOSE);
    // The closing finishes through posted messages, so the checks come after the queue has run.
    wintypes::PumpMessages();
    EXPECT_EQ(m_bar.GetSafeHwnd(), nullptr);
    // Null means that no window object is bound to the handle any more; the lookup does not touch
    // the deleted frame.
    EXPECT_EQ(CWnd::FromHandlePermanent(frameWindow), nullptr);
}

TEST_F(DockBars, AFloatingBarLiesAtItsRectangleWithItsFrameAroundAndFloatsWhereItWasDocked)
{
    CRect docked;
    m_bar.GetWindowRect(&docked);
    ASSERT_TRUE(m_bar.RunControlBarCommand(ID_BCGBARRES_FLOATING));
    CRect place;
    m_bar.GetWindowRect(&place);
    // Without a rectangle of its own the command takes the docked place, here (100, 100)-(300,
    // 700).
    EXPECT_EQ(place, docked) << "the bar did not move as it floated";
    // Docked again so that the next floating makes a new frame and does not just move the old one.
    ASSERT_TRUE(m_bar.DockToFrame(CBRS_ALIGN_LEFT));

    const CRect given(300, 300, 500, 450);
    ASSERT_TRUE(m_bar.FloatControlBar(given));
    m_bar.GetWindowRect(&place);
    // The rectangle given is the bar's and not the frame's; the frame is laid around it.
    EXPECT_EQ(place, given);
    CRect frame;
    m_bar.GetParentMiniFrame()->GetWindowRect(&frame);
    EXPECT_LT(frame.top, given.top) << "the frame's caption lies above the bar";
    EXPECT_TRUE(frame.left <= given.left && frame.right >= given.right && frame.bottom >= given.bottom);
}

TEST_F(DockBars, TheLastTabLeavingEndsTheTabbedBarAndTheFrameEndsBarsInTabs)
{
    CPinnedBar second;
    ASSERT_TRUE(MakeBar(second, "Second", 103));
    CBCGPTabbedControlBar* tabbed = second.AttachToTabWnd(&m_bar);
    ASSERT_NE(tabbed, nullptr);
    // Kept for the same reason as a frame's handle: the tabbed bar deletes itself once both bars
    // have left it.
    HWND tabbedWindow = tabbed->GetSafeHwnd();
    ASSERT_TRUE(second.DockToFrame(CBRS_ALIGN_RIGHT));
    ASSERT_TRUE(m_bar.DockToFrame(CBRS_ALIGN_BOTTOM));
    // The bar that left last hangs from the frame again and not from the ending tabbed bar, which
    // would otherwise take it along.
    EXPECT_EQ(m_bar.GetParent(), &m_frame);
    wintypes::PumpMessages();
    EXPECT_EQ(CWnd::FromHandlePermanent(tabbedWindow), nullptr);

    // Tabs, an auto-hidden bar and a floating one all end with the frame.
    ASSERT_NE(second.AttachToTabWnd(&m_bar), nullptr);
    CPinnedBar third;
    ASSERT_TRUE(MakeBar(third, "Third", 105));
    ASSERT_NE(third.SetAutoHideMode(TRUE, CBRS_ALIGN_TOP), nullptr);
    CPinnedBar fourth;
    ASSERT_TRUE(MakeBar(fourth, "Fourth", 106));
    ASSERT_TRUE(fourth.FloatControlBar(CRect(300, 300, 500, 450)));
    m_frame.DestroyWindow();
    wintypes::PumpMessages();
    // The bar objects are the test's own and outlive their windows; a null handle shows that the
    // window was destroyed and the object let go of it.
    EXPECT_EQ(m_bar.GetSafeHwnd(), nullptr);
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
    EXPECT_EQ(third.GetSafeHwnd(), nullptr);
    EXPECT_EQ(third.GetAutoHideToolBar(), nullptr);
}

// ---- Resizing by the slider ----------------------------------------------------------------

struct SliderRow {
    const char* name;
    DWORD edge;
    DWORD controlBarStyle;
    // In screen directions, so a negative step widens a bar at the right or bottom edge. The part
    // along the band has no effect.
    CSize drag;            // how far the pointer goes from the band's middle
    bool buttonHeld;       // the move comes with the left button down
    // The size of 200 x 150 changed by the drag and kept in range: at the left 200 + 50 = 250, at
    // the bottom 150 + 30 = 180 for a drag of -30. The upper end is the frame less the band: 800 -
    // 4 = 796.
    int across;            // the bar's size across after the drag
};

class SliderDrag : public DockBars, public ::testing::WithParamInterface<SliderRow> {};

// Sends a mouse message at the screen point to the window, in its client
// coordinates as the window is now.
void SendMouse(CWnd& window, UINT message, UINT flags, CPoint screen)
{
    // Converted anew for each message, because the slider moves with the bar: the same screen
    // point has other client coordinates after a move.
    window.ScreenToClient(&screen);
    // The casts keep the low 16 bits, so a point left of or above the slider stays a signed value:
    // -30 travels as 0xFFE2.
    window.SendMessage(message, flags, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

TEST_P(SliderDrag, TheBarsEdgeFollowsThePointerWithinTheFrame)
{
    const SliderRow& row = GetParam();
    CPinnedBar bar;
    // A bar of its own instead of m_bar, because the row decides whether it may be resized.
    ASSERT_TRUE(bar.Create("Resized", &m_frame, CSize(200, 150), TRUE, 102, WS_CHILD | WS_VISIBLE,
                           CBRS_BCGP_REGULAR_TABS, row.controlBarStyle));
    ASSERT_TRUE(bar.DockToFrame(row.edge));
    CBCGPSlider& slider = *bar.GetDefaultSlider();
    const CPoint from = Centre(slider);
    const CPoint to(from.x + row.drag.cx, from.y + row.drag.cy);
    // The press begins the drag; the size is then worked out from the moves that follow.
    SendMouse(slider, WM_LBUTTONDOWN, MK_LBUTTON, from);
    // Half way first: the edge follows each move, not only the last.
    SendMouse(slider, WM_MOUSEMOVE, row.buttonHeld ? MK_LBUTTON : 0,
              CPoint(from.x + row.drag.cx / 2, from.y + row.drag.cy / 2));
    SendMouse(slider, WM_MOUSEMOVE, row.buttonHeld ? MK_LBUTTON : 0, to);
    if (row.buttonHeld)
        SendMouse(slider, WM_LBUTTONUP, 0, to);
    const bool side = row.edge == CBRS_ALIGN_LEFT || row.edge == CBRS_ALIGN_RIGHT;
    EXPECT_EQ(side ? bar.GetDockedSize().cx : bar.GetDockedSize().cy, row.across);
    // Just the size across the edge changes: the 7 pixels down in leftWider leave the height of
    // 150 alone.
    EXPECT_EQ(side ? bar.GetDockedSize().cy : bar.GetDockedSize().cx, side ? 150 : 200) << "the other way stays";

    // The bar and its band lie at the edge with the new size.
    CRect client, place, band;
    // In screen coordinates like the other two; the frame has no border, so this is its client
    // area as well.
    m_frame.GetWindowRect(&client);
    bar.GetWindowRect(&place);
    slider.GetWindowRect(&band);
    EXPECT_EQ(side ? place.Width() : place.Height(), row.across);
    // The band lies on the bar's inner side, towards the middle of the frame, and the bar's outer
    // side touches the frame's edge.
    switch (row.edge) {
    case CBRS_ALIGN_LEFT: EXPECT_EQ(band.left, place.right); EXPECT_EQ(place.left, client.left); break;
    case CBRS_ALIGN_RIGHT: EXPECT_EQ(band.right, place.left); EXPECT_EQ(place.right, client.right); break;
    case CBRS_ALIGN_TOP: EXPECT_EQ(band.top, place.bottom); EXPECT_EQ(place.top, client.top); break;
    default: EXPECT_EQ(band.bottom, place.top); EXPECT_EQ(place.bottom, client.bottom); break;
    }
    EXPECT_TRUE(client.left <= band.left && band.right <= client.right && client.top <= band.top &&
                band.bottom <= client.bottom);

    // After the release a move with the button up changes nothing.
    const CSize after = bar.GetDockedSize();
    // The message says the button is down, but no press on the slider came before it. The drag
    // ended with the release or, in the row without the button, with the first move that lacked
    // it, so the size has to stay.
    SendMouse(slider, WM_MOUSEMOVE, MK_LBUTTON, CPoint(to.x + 30, to.y + 30));
    EXPECT_EQ(bar.GetDockedSize(), after);
}

constexpr DWORD kResizable = CBRS_BCGP_FLOAT | CBRS_BCGP_AUTOHIDE | CBRS_BCGP_RESIZE | CBRS_BCGP_CLOSE;

// The frame's client area is 800 x 600; the band is 4 across.
const SliderRow kSliderRows[] = {
    {"leftWider", CBRS_ALIGN_LEFT, kResizable, {50, 7}, true, 250},
    {"leftNarrower", CBRS_ALIGN_LEFT, kResizable, {-80, 0}, true, 120},
    {"rightWiderToTheLeft", CBRS_ALIGN_RIGHT, kResizable, {-50, 0}, true, 250},
    {"topTaller", CBRS_ALIGN_TOP, kResizable, {9, 30}, true, 180},
    {"bottomTallerUpwards", CBRS_ALIGN_BOTTOM, kResizable, {0, -30}, true, 180},
    {"neverBelowTheLeast", CBRS_ALIGN_LEFT, kResizable, {-500, 0}, true, CBCGPSlider::kMinBarSize},
    {"leavesTheBandInTheFrame", CBRS_ALIGN_LEFT, kResizable, {1000, 0}, true, 800 - CBCGPSlider::kThickness},
    {"bottomAtMostTheFramesHeight", CBRS_ALIGN_BOTTOM, kResizable, {0, -900}, true, 600 - CBCGPSlider::kThickness},
    {"aBarThatMayNotBeResized", CBRS_ALIGN_LEFT, CBRS_BCGP_FLOAT | CBRS_BCGP_CLOSE, {50, 0}, true, 200},
    {"movedWithTheButtonUp", CBRS_ALIGN_LEFT, kResizable, {50, 0}, false, 200},
};

INSTANTIATE_TEST_SUITE_P(Rows, SliderDrag, ::testing::ValuesIn(kSliderRows), RowName<SliderRow>);

TEST_F(DockBars, TheSliderShowsTheResizeCursorOfItsEdge)
{
    CBCGPSlider& slider = *m_bar.GetDefaultSlider();
    // Cleared first, so that the cursor found below is one the slider has set.
    SetCursor(nullptr);
    EXPECT_TRUE(slider.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(slider.GetSafeHwnd()),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetStandardCursorId(GetCursor()), IDC_SIZEWE);
    // The same slider goes along to the new edge, so its cursor has to follow the bar's present
    // alignment and not the one it was made with.
    ASSERT_TRUE(m_bar.DockToFrame(CBRS_ALIGN_BOTTOM));
    slider.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(slider.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetStandardCursorId(GetCursor()), IDC_SIZENS);
}

// ---- The bar's state across runs ---------------------------------------------------------

class BarState : public DockBars {
protected:
    void SetUp() override
    {
        DockBars::SetUp();
        m_workspace.SetRegistryKey("Software\\Brelmont\\Quillbox test");
        SetWorkspace(&m_workspace);
    }
    void TearDown() override
    {
        // Cleared before the base destroys the frame: a bar stores its state as its window goes,
        // and the workspace must not be reached once the fixture ends.
        SetWorkspace(nullptr);
        DockBars::TearDown();
    }
    CBCGPWorkspace m_workspace;
};

TEST_F(BarState, ABarThatGoesComesBackAtItsEdgeAndSizeInTheNextBarOfItsId)
{
    ASSERT_TRUE(m_bar.DockToFrame(CBRS_ALIGN_RIGHT));
    m_bar.SetDockedSize(CSize(260, 150));
    // No SaveState is called: destroying the window stores the edge and the size by itself.
    m_bar.DestroyWindow();

    CPinnedBar next;
    ASSERT_TRUE(MakeBar(next, "Pinned note", 101));
    // Creating the bar does not bring the state back; it docks left like a new one until LoadState
    // is called.
    EXPECT_EQ(next.GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    ASSERT_TRUE(next.LoadState());
    EXPECT_EQ(next.GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    EXPECT_EQ(next.GetDockedSize(), CSize(260, 150));
    CRect client, place;
    m_frame.GetClientRect(&client);
    next.GetWindowRect(&place);
    // Brought into the frame's client coordinates, to be compared with the client rectangle.
    m_frame.ScreenToClient(&place);
    EXPECT_EQ(place.right, client.right) << "placed at its edge again";
    EXPECT_EQ(place.Width(), 260);

    // Another id has a state of its own; none was kept for it.
    CPinnedBar other;
    ASSERT_TRUE(MakeBar(other, "Other", 102));
    // With nothing stored LoadState fails and leaves the bar as it was made.
    EXPECT_FALSE(other.LoadState());
    EXPECT_EQ(other.GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
}

TEST_F(BarState, NothingIsKeptWithoutAWorkspaceOrAnId)
{
    SetWorkspace(nullptr);
    EXPECT_FALSE(m_bar.SaveState());
    EXPECT_FALSE(m_bar.LoadState());
    SetWorkspace(&m_workspace);
    CPinnedBar noId;
    // An id of 0 names no bar, so there is no section of its own to store under.
    ASSERT_TRUE(MakeBar(noId, "No id", 0));
    EXPECT_FALSE(noId.SaveState());
    // The same bar that failed above succeeds with the workspace back, and the loading then finds
    // what the saving has just written.
    EXPECT_TRUE(m_bar.SaveState());
    EXPECT_TRUE(m_bar.LoadState());
}

struct StoredRow {
    const char* name;
    DWORD alignment, width, height;
    bool asText;   // the edge stored as text, not a number
    bool taken;
};

class StoredState : public BarState, public ::testing::WithParamInterface<StoredRow> {};

TEST_P(StoredState, OnlyAStateABarCanHaveIsTaken)
{
    const StoredRow& row = GetParam();
    // The section carries the id 101, which SetUp gave to m_bar, so this is where its LoadState
    // looks.
    const std::string path = m_workspace.GetRegSectionPath("DockingBar-101");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto put = [key](const char* name, DWORD value) {
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    if (row.asText)
        RegSetValueEx(key, "Alignment", 0, REG_SZ, reinterpret_cast<const BYTE*>("right"), 6);
    else
        put("Alignment", row.alignment);
    put("DockedWidth", row.width);
    put("DockedHeight", row.height);
    RegCloseKey(key);

    EXPECT_EQ(m_bar.LoadState() != FALSE, row.taken);
    if (row.taken) {
        EXPECT_EQ(m_bar.GetCurrentAlignment() & CBRS_ALIGN_ANY, row.alignment);
        EXPECT_EQ(m_bar.GetDockedSize(), CSize(static_cast<int>(row.width), static_cast<int>(row.height)));
    } else {
        // A refused state is refused whole: twoEdges has a fine size of 300 x 120, yet the bar
        // keeps its 200 x 150 along with its edge.
        EXPECT_EQ(m_bar.GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
        EXPECT_EQ(m_bar.GetDockedSize(), CSize(200, 150));
    }
}

// The edge has to be exactly one: none and two at once are both refused. The least size is itself
// allowed and one less is not; one above the greatest is refused as well, and one bad side is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredState,
    ::testing::Values(StoredRow{"bottom", CBRS_ALIGN_BOTTOM, 300, 120, false, true},
                      StoredRow{"smallestSize", CBRS_ALIGN_TOP, CBCGPSlider::kMinBarSize, CBCGPSlider::kMinBarSize,
                                false, true},
                      StoredRow{"twoEdges", CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP, 300, 120, false, false},
                      StoredRow{"noEdge", 0, 300, 120, false, false},
                      StoredRow{"tooNarrow", CBRS_ALIGN_RIGHT, CBCGPSlider::kMinBarSize - 1, 120, false, false},
                      StoredRow{"tooLarge", CBRS_ALIGN_RIGHT, 300, CBCGPDockingControlBar::kMaxStoredSize + 1,
                                false, false},
                      StoredRow{"edgeAsText", CBRS_ALIGN_RIGHT, 300, 120, true, false}),
    RowName<StoredRow>);

}  // namespace
