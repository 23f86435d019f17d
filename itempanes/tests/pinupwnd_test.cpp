// Pinned item windows: a bar floats where its item was stored, records its
// place and state once set up, changes nothing while locked, leaves the pane
// when it is closed, and a pinned note comes back where it was after its
// file is read again.
#include "itempanes/ElementPinupWnd.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/tree/GeneralViewData.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

class PinupTest : public WindowFixture {
protected:
    PinupTest()
    {
        m_Pane.SetQBX(&Doc());
        m_Pane.SetQBXFrame(&m_Frame);
        m_Pane.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 7);
    }
    ~PinupTest() override { m_Pane.DestroyWindow(); }
    CElementPinupWnd* Pin(CNoteNode* note)
    {
        note->GetViewData().SetPinupMode(true, 0);
        CElementWnd* wnd = m_Pane.CreateElementWindow(note, nullptr);
        return wnd ? dynamic_cast<CElementPinupWnd*>(wnd->GetParent()) : nullptr;
    }
    CElementWindowContainer m_Pane;
};

TEST_F(PinupTest, ANewBarFloatsAtTheItemsWindowRectangleAndRecordsItsStates)
{
    m_pFirst->GetViewData().SetWindowRect(RECT{100, 120, 400, 140});
    m_pFirst->SetDirty(false, false, false);
    CElementPinupWnd* bar = Pin(m_pFirst);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_NE(dynamic_cast<CNoteTxWnd*>(bar->GetElementWnd()), nullptr);
    EXPECT_EQ(bar->GetWindowText(), "First");
    EXPECT_TRUE(m_Pane.IsNodeShown(m_pFirst));
    EXPECT_EQ(m_Pane.GetPinnedWindows().size(), 1u);

    ASSERT_TRUE(bar->DockToFrame(CBRS_ALIGN_LEFT));
    EXPECT_EQ(m_pFirst->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
    EXPECT_TRUE(m_pFirst->IsDirty());
    m_pFirst->SetDirty(false, false, false);
    bar->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT);
    EXPECT_EQ(m_pFirst->GetViewData().GetPinupModeState(), CElementPinupWnd::kAutoHidden);
    EXPECT_TRUE(m_pFirst->IsDirty());

    // Locked, the bar records nothing.
    CElementPinupWnd::Lock();
    bar->SetAutoHideMode(FALSE, CBRS_ALIGN_LEFT);
    bar->FloatControlBar(CRect(10, 10, 300, 200));
    CElementPinupWnd::Unlock();
    EXPECT_EQ(m_pFirst->GetViewData().GetPinupModeState(), CElementPinupWnd::kAutoHidden);
    bar->SetPinupModeState();
    EXPECT_EQ(m_pFirst->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
}

TEST_F(PinupTest, ClosingAPinnedBarTakesItsWindowOutOfThePane)
{
    CElementPinupWnd* bar = Pin(m_pFirst);
    ASSERT_NE(bar, nullptr);
    CElementWnd* wnd = bar->GetElementWnd();
    m_Pane.ActivateNode(m_pFirst);
    ASSERT_EQ(m_Pane.GetPinnedWindows().size(), 1u);
    // The user closes the floating frame: the bar and its window go.
    bar->GetParent()->SendMessage(WM_CLOSE);
    EXPECT_EQ(bar->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(m_Pane.GetPinnedWindows().empty());
    EXPECT_EQ(m_Pane.FindNodeWindow(m_pFirst), nullptr);
    EXPECT_NE(m_Pane.GetActiveWindow(), wnd);
    EXPECT_FALSE(m_Pane.IsNodeShown(m_pFirst));
    EXPECT_TRUE(m_pFirst->GetViewData().IsPinupMode()) << "closing keeps the item pinned";
    // The pane's own end after that closes nothing twice.
    m_Pane.DestroyPinnedWindows();
}

TEST_F(PinupTest, AFloatingBarStoresItsPlaceOnlyOnceItIsSetUp)
{
    CElementPinupWnd* bar = Pin(m_pFirst);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsFloating());
    CWnd* frame = bar->GetParent();
    ASSERT_NE(dynamic_cast<CPinupMiniFrame*>(frame), nullptr);
    bar->Created(false);
    RECT before;
    m_pFirst->GetViewData().GetPinupWindowRect(before);
    // The user moves the floating frame (the desktop tells the frame).
    frame->MoveWindow(RECT{200, 200, 500, 400});
    frame->SendMessage(WM_MOVE, 0, MakePointParam(200, 200));
    RECT kept;
    m_pFirst->GetViewData().GetPinupWindowRect(kept);
    EXPECT_EQ(CRect(kept), CRect(before)) << "a bar not set up records nothing";

    bar->Created(true);
    frame->MoveWindow(RECT{220, 230, 520, 430});
    frame->SendMessage(WM_MOVE, 0, MakePointParam(220, 230));
    RECT stored, barRect;
    m_pFirst->GetViewData().GetPinupWindowRect(stored);
    bar->GetWindowRect(&barRect);
    // Stored widened by the frame's edges (and in dialog units).
    EXPECT_NEAR(stored.left, barRect.left - 4, 2);
    EXPECT_NEAR(stored.top, barRect.top - 25, 2);
    EXPECT_GT(stored.left, 200);
}

TEST_F(PinupTest, APinnedNoteComesBackWhereItWasAfterItsFileIsReadAgain)
{
    CElementPinupWnd* bar = Pin(m_pFirst);
    ASSERT_NE(bar, nullptr);
    bar->GetParent()->MoveWindow(RECT{150, 160, 450, 360});
    bar->GetParent()->SendMessage(WM_MOVE, 0, MakePointParam(150, 160));
    RECT stored;
    m_pFirst->GetViewData().GetPinupWindowRect(stored);
    EXPECT_GT(stored.left, 100) << "the move was stored";
    ASSERT_TRUE(bar->DockToFrame(CBRS_ALIGN_LEFT));
    const CQBXID id = m_pFirst->GetID();
    m_Pane.DestroyWindow();
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    m_File.Close();

    CDataFileDocument again(&m_Options);
    ASSERT_TRUE(again.Open(m_sPath));
    auto* note = dynamic_cast<CNoteNode*>(again.Find(id));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->GetViewData().IsPinupMode());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
    RECT back;
    note->GetViewData().GetPinupWindowRect(back);
    EXPECT_EQ(CRect(back), CRect(stored));
    m_Frame.SetDocument(&again.GetDocument());
    CElementWindowContainer pane;
    pane.SetQBX(&again.GetDocument());
    pane.SetQBXFrame(&m_Frame);
    pane.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 8);
    CElementWnd* wnd = pane.CreateElementWindow(note, nullptr);
    ASSERT_NE(wnd, nullptr);
    auto* barAgain = dynamic_cast<CElementPinupWnd*>(wnd->GetParent());
    ASSERT_NE(barAgain, nullptr);
    EXPECT_TRUE(barAgain->IsDocked());
    EXPECT_FALSE(barAgain->IsAutoHideMode());
    pane.DestroyWindow();
}

// Two pinned notes made tabs of one bar at the left edge, the bar then
// floated and docked at the bottom, the first tab shown; a third docked alone
// at the right, stored as older files store a bar (no tab). Read again, the
// two are tabs of one bar in their order, the first shown, at the bottom;
// the third is docked alone at the right.
TEST_F(PinupTest, PinnedTabsComeBackAsOneTabbedBarInTheirOrderAfterTheFileIsReadAgain)
{
    // The bars' edges are kept in the workspace's part of the registry.
    CScopedWorkspace workspace;
    CNoteNode* third = AddNote("Third");
    CElementPinupWnd* first = Pin(m_pFirst);
    CElementPinupWnd* second = Pin(m_pSecond);
    CElementPinupWnd* alone = Pin(third);
    ASSERT_TRUE(first && second && alone);
    ASSERT_TRUE(first->DockToFrame(CBRS_ALIGN_LEFT));
    ASSERT_TRUE(alone->DockToFrame(CBRS_ALIGN_RIGHT));
    m_pSecond->SetDirty(false, false, false);
    CBCGPTabbedControlBar* tabbed = second->AttachToTabWnd(first);
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(m_pSecond->IsDirty()) << "becoming a tab is stored";
    const CGeneralViewData& firstData = m_pFirst->GetViewData();
    const CGeneralViewData& secondData = m_pSecond->GetViewData();
    EXPECT_EQ(firstData.GetPinupTabGroup(), m_pFirst->GetID().GetIDString());
    EXPECT_EQ(secondData.GetPinupTabGroup(), firstData.GetPinupTabGroup());
    EXPECT_EQ(firstData.GetPinupTabOrder(), 0);
    EXPECT_EQ(secondData.GetPinupTabOrder(), 1);
    EXPECT_TRUE(secondData.IsPinupTabActive()) << "the tab dropped on is shown";
    EXPECT_EQ(secondData.GetPinupModeState(), CElementPinupWnd::kDocked) << "a tab keeps its group's place";
    // The tabbed bar floated and docked again: its tabs record each place.
    ASSERT_TRUE(tabbed->FloatControlBar(CRect(60, 70, 360, 370)));
    EXPECT_EQ(firstData.GetPinupModeState(), CElementPinupWnd::kFloating);
    EXPECT_EQ(secondData.GetPinupModeState(), CElementPinupWnd::kFloating);
    ASSERT_TRUE(tabbed->DockToFrame(CBRS_ALIGN_BOTTOM));
    EXPECT_EQ(firstData.GetPinupModeState(), CElementPinupWnd::kDocked);
    EXPECT_EQ(secondData.GetPinupModeState(), CElementPinupWnd::kDocked);
    // The user shows the first tab.
    ASSERT_TRUE(tabbed->GetUnderlinedWindow()->SetActiveTab(0));
    EXPECT_TRUE(firstData.IsPinupTabActive());
    EXPECT_FALSE(secondData.IsPinupTabActive());
    EXPECT_FALSE(third->GetViewData().IsPinupTab());

    const CQBXID ids[] = {m_pFirst->GetID(), m_pSecond->GetID(), third->GetID()};
    // The pane ends as the program's does: the bars go first.
    m_Pane.DestroyPinnedWindows();
    m_Pane.DestroyWindow();
    EXPECT_EQ(secondData.GetPinupTabOrder(), 1) << "the pane's end leaves the group as it was";
    EXPECT_TRUE(firstData.IsPinupTabActive());
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    m_File.Close();

    CDataFileDocument again(&m_Options);
    ASSERT_TRUE(again.Open(m_sPath));
    m_Frame.SetDocument(&again.GetDocument());
    CElementWindowContainer pane;
    pane.SetQBX(&again.GetDocument());
    pane.SetQBXFrame(&m_Frame);
    pane.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 8);
    // Made in the order the tree gives, the second tab before the first.
    std::vector<CElementPinupWnd*> bars;
    for (const CQBXID& id : {ids[1], ids[0], ids[2]}) {
        CNode* note = again.Find(id);
        ASSERT_NE(note, nullptr);
        CElementWnd* wnd = pane.CreateElementWindow(note, nullptr);
        ASSERT_NE(wnd, nullptr);
        bars.push_back(dynamic_cast<CElementPinupWnd*>(wnd->GetParent()));
        ASSERT_NE(bars.back(), nullptr);
    }
    EXPECT_EQ(pane.RestorePinnedTabs(), 2);
    CElementPinupWnd* firstAgain = bars[1];
    CElementPinupWnd* secondAgain = bars[0];
    CBCGPTabbedControlBar* group = firstAgain->GetParentTabbedBar();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(secondAgain->GetParentTabbedBar(), group);
    CBCGPTabWnd* tabs = group->GetUnderlinedWindow();
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(tabs->GetTabWnd(0), firstAgain);
    EXPECT_EQ(tabs->GetTabWnd(1), secondAgain);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(group->IsDocked());
    EXPECT_FALSE(group->IsAutoHideMode());
    EXPECT_EQ(group->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_BOTTOM);
    EXPECT_EQ(bars[2]->GetParentTabbedBar(), nullptr);
    EXPECT_TRUE(bars[2]->IsDocked());
    EXPECT_EQ(bars[2]->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    EXPECT_FALSE(again.Find(ids[2])->GetViewData().IsPinupTab());
    EXPECT_EQ(pane.RestorePinnedTabs(), 0) << "bars that are tabs already stay as they are";
    pane.DestroyWindow();
}

}  // namespace
