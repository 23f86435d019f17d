// The shortcut window: a box sized to its caption, again after a rename,
// and a double click that makes the item it points to current.
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/ShortcutWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/ShortcutNode.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

// Each test builds its shortcut node with AddShortcut and reads the window's outer size with
// SizeOf.
class ShortcutWndTest : public WindowFixture {
protected:
    // The caption is set after FillFrom, so the text passed in is what stands, whatever the target
    // brought along. A null target skips FillFrom and leaves a shortcut that was pointed nowhere.
    // The node joins the file item last, when it is fully filled.
    CShortcutNode* AddShortcut(const std::string& caption, CNode* target)
    {
        auto* shortcut = dynamic_cast<CShortcutNode*>(Doc().CreateNode(NT_SHORTCUT, true));
        if (target)
            shortcut->FillFrom(*target, nullptr);
        shortcut->SetCaption(caption);
        m_File.GetFileItem()->AddNode(shortcut);
        return shortcut;
    }
    static SIZE SizeOf(const CWnd& wnd)
    {
        RECT r;
        wnd.GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(ShortcutWndTest, TheBoxFitsItsCaptionAndFollowsARename)
{
    CShortcutNode* shortcut = AddShortcut("To the first note", m_pFirst);
    CShortcutWnd wnd;
    ASSERT_TRUE(Make(wnd, shortcut, RECT{100, 100, 400, 300}));
    const SIZE text = wnd.CalcTextSize("To the first note");
    EXPECT_GT(text.cx, CElementWnd::kCaptionHeight / 2);
    EXPECT_EQ(SizeOf(wnd).cx, text.cx);
    EXPECT_EQ(SizeOf(wnd).cy, text.cy);
    RECT r;
    wnd.GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, so the rectangle is mapped into the container
    // before its corner is compared. The left edge asked for was 100, which is how the test sees
    // that the window chose its own place.
    m_Container.ScreenToClient(&r);
    EXPECT_EQ(r.left, CElementWnd::kCaptionHeight / 2) << "the rectangle asked for is not used";
    EXPECT_EQ(r.top, CElementWnd::kCaptionHeight / 2);

    // The new caption goes to the node alone. Nothing here tells the window, so it has to follow
    // its node by itself.
    shortcut->SetCaption("To the first note of the whole long list");
    const SIZE longer = wnd.CalcTextSize("To the first note of the whole long list");
    EXPECT_GT(longer.cx, text.cx);
    EXPECT_EQ(SizeOf(wnd).cx, longer.cx);
    wnd.GetWindowRect(&r);
    m_Container.ScreenToClient(&r);
    EXPECT_EQ(r.left, CElementWnd::kCaptionHeight / 2) << "a rename does not move the box";
}

TEST_F(ShortcutWndTest, AnEmptyCaptionGivesAWindowOfNoSize)
{
    CShortcutNode* shortcut = AddShortcut("", nullptr);
    CShortcutWnd wnd;
    ASSERT_TRUE(Make(wnd, shortcut));
    EXPECT_EQ(SizeOf(wnd).cx, 0);
    EXPECT_EQ(SizeOf(wnd).cy, 0);
    RECT r;
    wnd.GetWindowRect(&r);
    m_Container.ScreenToClient(&r);
    EXPECT_EQ(r.left, CElementWnd::kCaptionHeight / 2);
}

TEST_F(ShortcutWndTest, ADoubleClickMakesTheTargetCurrent)
{
    CShortcutNode* shortcut = AddShortcut("Go", m_pSecond);
    CShortcutWnd wnd;
    ASSERT_TRUE(Make(wnd, shortcut));
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(2, 2));
    MSG msg;
    bool posted = false;
    // The request to change the current node is posted, not sent, so it is still in the queue when
    // SendMessage returns. The loop empties the queue, and the flag fails the test if no such
    // message was there.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QBX_MAKE_CURRENTNODE) {
            posted = true;
            EXPECT_EQ(reinterpret_cast<CNode*>(msg.wParam), m_pSecond);
        }
    EXPECT_TRUE(posted);
}

TEST_F(ShortcutWndTest, TheFactoryMakesAShortcutWindowThatIsNeverMaximised)
{
    CShortcutNode* shortcut = AddShortcut("Go", m_pSecond);
    // This is the premise of the last check: the node starts out maximised, so the false found
    // afterwards is the work of CreateChildWnd.
    ASSERT_TRUE(shortcut->GetViewData().IsMaximized());
    CElementWindowContainer container;
    container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 300, 200}, &m_Main, 5);
    std::unique_ptr<CElementWnd> wnd(container.CreateChildWnd(shortcut, 1, nullptr));
    EXPECT_NE(dynamic_cast<CShortcutWnd*>(wnd.get()), nullptr);
    EXPECT_FALSE(shortcut->GetViewData().IsMaximized());
}

}  // namespace
