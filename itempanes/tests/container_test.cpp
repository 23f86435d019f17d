// The right-hand pane: which siblings a rebuild shows, bands of 40 around
// the target, saving before the set changes, activation without a rebuild,
// and the windows of removed items.
#include "itempanes/DeliveryWnd.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/FilterWnd.h"
#include "itempanes/GroupDeliveryWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/managers/ContextMgr.h"
#include "corestore/tests/support/EventHook.h"

#include "corestore/tree/GeneralViewData.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>

using namespace itempanes_test;

namespace {

class ContainerTest : public WindowFixture {
protected:
    ContainerTest()
    {
        m_Pane.SetQBX(&Doc());
        m_Pane.SetQBXFrame(&m_Frame);
        m_Pane.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &m_Main, 7);
    }
    ~ContainerTest() override { m_Pane.DestroyWindow(); }
    // A note in a window of its own place, not maximised.
    static void Float(CNoteNode* note, int top)
    {
        note->GetViewData().SetMaximized(false);
        note->GetViewData().SetWindowRect(RECT{10, top, 210, top + 80});
    }
    CElementWindowContainer& Container() { return m_Pane.GetContainer(); }
    std::set<const CNode*> Shown()
    {
        std::set<const CNode*> out;
        for (CElementWnd* wnd : Container().GetChildWindows())
            out.insert(wnd->GetNode());
        return out;
    }
    int Rebuilds() { return static_cast<int>(m_Log.Of({49}).size()) / 2; }

    CElementFrame m_Pane;
};

TEST_F(ContainerTest, AMaximisedItemIsShownAloneAndSwitchingSavesTheOneBefore)
{
    m_pFirst->SetText("first");
    m_Pane.OnNodeSelected(m_pFirst);
    ASSERT_EQ(Shown(), (std::set<const CNode*>{m_pFirst}));
    auto* wnd = dynamic_cast<CNoteTxWnd*>(m_Pane.GetActiveChildWnd());
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->IsActive());
    ASSERT_TRUE(wnd->EnterEditMode(0));
    HWND ter = wnd->GetEditorWnd()->GetTerWindow();
    TerSetCursorPos(ter, -1, 0, FALSE);
    TerInsertText(ter, " typed", TRUE);

    m_Pane.OnNodeSelected(m_pSecond);
    EXPECT_EQ(Shown(), (std::set<const CNode*>{m_pSecond}));
    EXPECT_EQ(m_Main.m_nSaves, 1) << "the first note was saved before its window went";
    EXPECT_EQ(m_pFirst->GetPlainText(), "first typed");
    EXPECT_EQ(m_Pool.GetAssignedCount(), 1u);
}

TEST_F(ContainerTest, SelectingAShownItemActivatesItWithoutARebuild)
{
    CNoteNode* third = AddNote("Third");
    Float(m_pFirst, 0);
    Float(m_pSecond, 100);
    Float(third, 200);
    m_Pane.OnNodeSelected(m_pFirst);
    EXPECT_EQ(Shown(), (std::set<const CNode*>{m_pFirst, m_pSecond, third}));
    EXPECT_EQ(Rebuilds(), 1);
    CElementWnd* before = m_Pane.GetElementWnd(*third);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(m_Pane.GetActiveChildWnd()->GetNode(), m_pFirst);

    m_Pane.OnNodeSelected(third);
    EXPECT_EQ(Rebuilds(), 1);
    EXPECT_EQ(m_Pane.GetActiveChildWnd(), before);
    EXPECT_TRUE(before->IsActive());
    EXPECT_FALSE(m_Pane.GetElementWnd(*m_pFirst)->IsActive());
    EXPECT_EQ(m_Log.Of({45, 46}), (std::vector<std::string>{"+45", "-45", "+45", "+46", "-46", "-45"}));
}

TEST_F(ContainerTest, AMaximisedSiblingEndsTheRun)
{
    CNoteNode* third = AddNote("Third");
    CNoteNode* fourth = AddNote("Fourth");
    Float(m_pFirst, 0);
    Float(m_pSecond, 100);
    third->GetViewData().SetMaximized(true);
    Float(fourth, 300);
    m_Pane.OnNodeSelected(m_pSecond);
    EXPECT_EQ(Shown(), (std::set<const CNode*>{m_pFirst, m_pSecond}));
    m_Pane.OnNodeSelected(fourth);
    EXPECT_EQ(Shown(), (std::set<const CNode*>{fourth}));
}

TEST_F(ContainerTest, MoreThanFortySiblingsPageAroundTheTarget)
{
    std::vector<CNoteNode*> notes{m_pFirst, m_pSecond};
    while (notes.size() < 45)
        notes.push_back(AddNote("Note " + std::to_string(notes.size())));
    for (std::size_t i = 0; i < notes.size(); ++i)
        Float(notes[i], static_cast<int>(i) * 100);
    m_Pane.OnNodeSelected(notes[0]);
    EXPECT_EQ(Container().GetChildWindows().size(), 40u);
    EXPECT_TRUE(Container().IsPaging());
    EXPECT_TRUE(Container().HasMoreBelow());
    EXPECT_FALSE(Container().HasMoreAbove());
    EXPECT_TRUE(Shown().count(notes[0]));
    EXPECT_FALSE(Shown().count(notes[44]));

    m_Pane.OnNodeSelected(notes[44]);
    EXPECT_EQ(Container().GetChildWindows().size(), 40u);
    EXPECT_TRUE(Shown().count(notes[44]));
    EXPECT_FALSE(Shown().count(notes[0]));
    EXPECT_TRUE(Container().HasMoreAbove());
    EXPECT_EQ(Container().GetBandTop(), 500);
    EXPECT_EQ(m_Pane.GetActiveChildWnd()->GetNode(), notes[44]);
}

TEST_F(ContainerTest, TheBandOfALargeLevelNoLongerShiftsASmallOne)
{
    std::vector<CNoteNode*> notes{m_pFirst, m_pSecond};
    while (notes.size() < 45)
        notes.push_back(AddNote("Note " + std::to_string(notes.size())));
    for (std::size_t i = 0; i < notes.size(); ++i)
        Float(notes[i], static_cast<int>(i) * 100);
    m_Pane.OnNodeSelected(notes[44]);
    ASSERT_EQ(Container().GetBandTop(), 500);

    // A topic of two notes: their windows stand where they were stored.
    CNode* topic = Doc().CreateNode(NT_TOPIC, true);
    m_File.GetFileItem()->AddNode(topic);
    auto* a = dynamic_cast<CNoteNode*>(Doc().CreateNode(NT_NOTE, true));
    auto* b = dynamic_cast<CNoteNode*>(Doc().CreateNode(NT_NOTE, true));
    topic->AddNode(a);
    topic->AddNode(b);
    Float(a, 20);
    Float(b, 120);
    m_Pane.OnNodeSelected(b);
    EXPECT_EQ(Container().GetBandTop(), 0);
    RECT r;
    m_Pane.GetElementWnd(*b)->GetWindowRect(&r);
    Container().ScreenToClient(&r);
    EXPECT_EQ(r.top, 120);
}

TEST_F(ContainerTest, ARemovedItemTakesItsWindowWithIt)
{
    Float(m_pFirst, 0);
    Float(m_pSecond, 100);
    m_Pane.OnNodeSelected(m_pFirst);
    ASSERT_EQ(Shown().size(), 2u);
    m_File.GetFileItem()->RemoveChild(m_pSecond);
    EXPECT_EQ(Shown(), (std::set<const CNode*>{m_pFirst}));
    EXPECT_FALSE(m_Pane.IsNodeShown(m_pSecond));
}

// The pane's document closes (its windows go first, as the host does it):
// nothing the last rebuild chose, with a window or without, counts as shown
// for the next document, where a new item may take a freed one's address.
TEST_F(ContainerTest, TheItemsShownGoWithTheirDocument)
{
    auto* topic = dynamic_cast<CElement*>(Doc().CreateNode(NT_TOPIC, true));
    ASSERT_NE(topic, nullptr);
    topic->GetViewData().SetMaximized(false);
    m_File.GetFileItem()->AddNode(topic);
    Float(m_pFirst, 0);
    Float(m_pSecond, 100);
    m_Pane.OnNodeSelected(m_pFirst);
    ASSERT_TRUE(m_Pane.IsNodeShown(topic)) << "a topic of the run is in the node list without a window";
    m_Pane.DestroyElementWindows();
    m_Pane.SetQBX(nullptr);
    for (CNode* node : std::initializer_list<CNode*>{m_pFirst, m_pSecond, topic})
        EXPECT_FALSE(m_Pane.IsNodeShown(node));
    EXPECT_EQ(Container().GetCurrentNode(), nullptr);
}

// An earlier receiver of a send destroys a container (its pane closes):
// the send goes on to the later receivers and never calls the container.
// Its storage stays, filled with garbage, so a call would crash at once.
TEST_F(ContainerTest, DestroyedDuringASendItIsNotCalledByIt)
{
    testsupport::CEventHook before, after;
    Doc().AddReceiver(&before);
    alignas(CElementWindowContainer) unsigned char storage[sizeof(CElementWindowContainer)];
    auto* container = new (storage) CElementWindowContainer();
    container->SetQBX(&Doc());
    Doc().AddReceiver(&after);
    before.onBegin = [&] {
        container->~CElementWindowContainer();
        std::memset(storage, 0xA5, sizeof storage);
    };
    { CQBEvent event(&Doc(), CQBEvent::ET_NODE_EXPANDED, nullptr, false, true); }
    EXPECT_EQ(before.begins, 1);
    EXPECT_EQ(after.begins, 1);
    EXPECT_EQ(after.ends, 1);
    Doc().RemoveReceiver(&before);
    Doc().RemoveReceiver(&after);
}

TEST_F(ContainerTest, EachKindGetsAWindowOfItsOwn)
{
    // The captions of deliveries ask the default context.
    Doc().GetContextManager().GetDefaultContext();
    CNode* delivery = Doc().CreateNode(NT_DELIVERY, true);
    m_File.GetFileItem()->AddNode(delivery);
    std::unique_ptr<CElementWnd> shown(Container().CreateChildWnd(delivery, 1, nullptr));
    EXPECT_NE(dynamic_cast<CDeliveryWnd*>(shown.get()), nullptr);
    shown.reset();
    CNode* filter = Doc().CreateNode(NT_EMAIL_FILTER, true);
    m_File.GetFileItem()->AddNode(filter);
    shown.reset(Container().CreateChildWnd(filter, 1, nullptr));
    EXPECT_NE(dynamic_cast<CFilterWnd*>(shown.get()), nullptr);
    shown.reset();
    CNode* group = Doc().CreateNode(NT_GROUP_DELIVERY, true);
    m_File.GetFileItem()->AddNode(group);
    shown.reset(Container().CreateChildWnd(group, 1, nullptr));
    EXPECT_NE(dynamic_cast<CGroupDeliveryWnd*>(shown.get()), nullptr);
    shown.reset();
    for (NODETYPE kind : {NT_EMAIL, NT_EMAIL_10, NT_EMAIL_11}) {
        CNode* mail = Doc().CreateNode(kind, true);
        m_File.GetFileItem()->AddNode(mail);
        std::unique_ptr<CElementWnd> wnd(Container().CreateChildWnd(mail, 1, nullptr));
        EXPECT_NE(dynamic_cast<CEmailWnd*>(wnd.get()), nullptr) << kind;
    }
    std::unique_ptr<CElementWnd> note(Container().CreateChildWnd(m_pFirst, 1, nullptr));
    EXPECT_NE(dynamic_cast<CNoteTxWnd*>(note.get()), nullptr);
    EXPECT_TRUE(CElementWindowContainer::IsShowableNode(m_pFirst));
    EXPECT_FALSE(CElementWindowContainer::IsShowableNode(m_File.GetFileItem()));
}

}  // namespace

namespace {

TEST_F(ContainerTest, TheWorkspaceScrollsWhereItsWindowsReachPastTheClient)
{
    Float(m_pFirst, 0);
    Float(m_pSecond, 500);
    m_Pane.OnNodeSelected(m_pFirst);
    ASSERT_EQ(Shown().size(), 2u);
    CElementWindowContainer& c = Container();
    RECT client;
    c.GetClientRect(&client);
    ASSERT_LT(client.bottom, 580);
    ASSERT_GT(client.right, 210);
    EXPECT_EQ(c.GetExtent().cy, 580);
    EXPECT_EQ(c.GetExtent().cx, 210);
    EXPECT_NE(c.GetStyle() & WS_VSCROLL, 0u);
    EXPECT_EQ(c.GetStyle() & WS_HSCROLL, 0u);
    SCROLLINFO info;
    ASSERT_TRUE(c.GetScrollInfo(SB_VERT, &info));
    const int range = 580 - static_cast<int>(client.bottom);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, range);
    EXPECT_EQ(info.nPage, static_cast<UINT>(static_cast<double>(client.bottom) / 580.0 * range));
    EXPECT_EQ(info.nPos, 0);

    CElementWnd* second = m_Pane.GetElementWnd(*m_pSecond);
    ASSERT_NE(second, nullptr);
    auto top = [&] {
        RECT r;
        second->GetWindowRect(&r);
        c.ScreenToClient(&r);
        return r.top;
    };
    struct Step {
        UINT code;
        long origin;
    };
    // Lines and pages move by 5 pixels, never before 0 nor past the range.
    for (const Step& s : {Step{SB_LINEDOWN, 5}, Step{SB_PAGEDOWN, 10}, Step{SB_LINEUP, 5}, Step{SB_TOP, 0},
                          Step{SB_LINEUP, 0}, Step{SB_BOTTOM, range}, Step{SB_LINEDOWN, range}}) {
        c.SendMessage(WM_VSCROLL, s.code, 0);
        EXPECT_EQ(c.GetScrollOrigin().y, s.origin) << s.code;
        EXPECT_EQ(top(), 500 - s.origin) << s.code;
        // The stored place stays where it lies on the surface.
        RECT stored;
        m_pSecond->GetViewData().GetWindowRect(stored);
        EXPECT_EQ(stored.top, 500) << s.code;
    }
    c.SendMessage(WM_VSCROLL, SB_TOP, 0);

    // A maximised active window hides both bars.
    c.SetActiveWindow(m_Pane.GetElementWnd(*m_pFirst));
    c.MaximizeActive();
    EXPECT_EQ(c.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
}

}  // namespace
