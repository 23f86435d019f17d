/*
 * Pins down an MFC-like window library from its lowest layer up: resource lookup by module, the
 * window tree and its coordinates, dialogs, list and up-down controls, text measuring and registry
 * paths. The window tests build small trees of CWnd objects on the stack and drive them through
 * public calls or SendMessage. What happened is read back from getters or from helper subclasses
 * that override a virtual and log what reached it. Modules, dialog templates, the resource handle,
 * the main window, the text measurer and the workspace are process-wide, so the tests use distinct
 * names and numbers and put back the pointers they install. Modal dialogs run under a
 * CScopedHeadlessPrompt, which answers in place of a user and records the answer.
 */
#include "platform/ui/bcgp.h"
#include "platform/ui/controls.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/mouseactivate.h"
#include "platform/ui/resources.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/activatemessages.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// ---- Modules and resources ---------------------------------------------------------

TEST(Resources, ModulesAreFoundByNameWhateverTheCase)
{
    HMODULE module = RegisterModule("uitest.dll");
    // Registering a known name again gives back the existing module instead of making a second
    // one.
    EXPECT_EQ(RegisterModule("UITEST.DLL"), module);
    EXPECT_EQ(GetModuleHandle("UiTest.dll"), module);
    // The spelling of the first registration is kept, although the second one used capitals.
    EXPECT_EQ(GetModuleName(module), "uitest.dll");
    EXPECT_EQ(GetModuleHandle("missing.dll"), nullptr);
    // A null name stands for the application's own module, as in Win32.
    EXPECT_EQ(GetModuleHandle(nullptr), AfxGetInstanceHandle());
}

TEST(Resources, CurrentModuleIsSearchedFirst)
{
    HMODULE first = RegisterModule("uitest-first.dll");
    HMODULE second = RegisterModule("uitest-second.dll");
    DialogTemplate one;
    // The widths 1 and 2 are mere marks: they tell later which module a found template came from.
    one.cx = 1;
    DialogTemplate two;
    two.cx = 2;
    RegisterDialogTemplate(first, "SHARED", one);
    RegisterDialogTemplate(second, "shared", two);
    // This number exists in the second module alone, so finding it from elsewhere proves that the
    // search goes on past modules that lack it.
    RegisterDialogTemplate(second, MAKEINTRESOURCE(42001), two);

    // The resource handle is process-wide. Without the restore below, later tests would search the
    // second module first.
    HINSTANCE saved = AfxGetResourceHandle();
    EXPECT_EQ(AfxFindResourceHandle("Shared", RT_DIALOG), first);   // the first registered
    AfxSetResourceHandle(second);
    EXPECT_EQ(AfxFindResourceHandle("Shared", RT_DIALOG), second);
    AfxSetResourceHandle(saved);
    // The current module is the saved one again and does not hold this number, so the hit comes
    // from the search through the other modules.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(42001), RT_DIALOG), second);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(42002), RT_DIALOG), nullptr);
    // The resource type is part of the lookup: the name exists, but as a dialog and not as an icon
    // group.
    EXPECT_EQ(AfxFindResourceHandle("Shared", RT_GROUP_ICON), nullptr);
    ASSERT_NE(FindDialogTemplate(second, "SHARED"), nullptr);
    EXPECT_EQ(FindDialogTemplate(second, "SHARED")->cx, 2);
}

TEST(Resources, IconsOfTheSystemAndOfModules)
{
    HMODULE module = RegisterModule("uitest-icons.dll");
    RegisterIcon(module, MAKEINTRESOURCE(1156));
    HICON system = LoadIcon(nullptr, IDI_QUESTION);
    ASSERT_NE(system, nullptr);
    // Loading a system icon twice gives the same handle, so callers may compare handles.
    EXPECT_EQ(system, LoadIcon(nullptr, IDI_QUESTION));
    EXPECT_EQ(AsIconResource(system)->name, CResName(IDI_QUESTION));
    // A null module means the system's icons, and a number registered by a module is not looked
    // for there.
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(1156)), nullptr);
    HICON big = LoadImage(module, MAKEINTRESOURCE(1156), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(AsIconResource(big)->cx, 32);
    // LoadImage at an explicit size and LoadIcon give different handles for one resource, unlike
    // the system icon above.
    EXPECT_NE(big, LoadIcon(module, MAKEINTRESOURCE(1156)));
    // Type 0 is IMAGE_BITMAP. An icon is not handed out as a bitmap, even when its number matches.
    EXPECT_EQ(LoadImage(module, MAKEINTRESOURCE(1156), 0, 32, 32, 0), nullptr);
    EXPECT_EQ(LoadIcon(module, "other"), nullptr);
}

// A 2 x 2 BMP file of 24-bit pixels, top row first.
std::string Bmp2x2(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft, COLORREF bottomRight)
{
    // Writes the low byte first, as BMP headers need: 54 becomes the bytes 36 00 00 00 in
    // hexadecimal.
    auto le32 = [](unsigned v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    // A 24-bit BMP pixel is stored blue, green, red, the reverse of the order in which RGB takes
    // its arguments.
    auto pixel = [](COLORREF c) {
        return std::string{static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                           static_cast<char>(GetRValue(c))};
    };
    // With a positive height the file holds the bottom row first. Two pixels take 6 bytes and rows
    // are padded to a multiple of 4, so each row gets 2 zero bytes and the two rows make 16.
    const std::string rows = pixel(bottomLeft) + pixel(bottomRight) + std::string(2, '\0') + pixel(topLeft) +
                             pixel(topRight) + std::string(2, '\0');
    // The 40-byte info header. The planes (1) and bits per pixel (24) are two 16-bit fields
    // written as one string. Its length 4 must be given, since the text would otherwise end at the
    // first zero byte and shift every later field.
    const std::string info = le32(40) + le32(2) + le32(2) + std::string("\x01\x00\x18\x00", 4) + le32(0) +
                             le32(static_cast<unsigned>(rows.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
    // The file header is 14 bytes, so the pixels begin at 14 + 40 = 54 and the whole file is 14 +
    // 40 + 16 = 70 bytes.
    return "BM" + le32(static_cast<unsigned>(14 + info.size() + rows.size())) + le32(0) + le32(54) + info + rows;
}

TEST(Resources, IconsAreRealPictures)
{
    HMODULE module = RegisterModule("uitest-pictures.dll");
    // Four different colours make a flipped row order, swapped columns or swapped red and blue
    // visible.
    const std::string quarters = Bmp2x2(RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(250, 250, 0));
    RegisterIcon(module, MAKEINTRESOURCE(2001), quarters.data(), quarters.size());
    // Asks for the picture's own size, so that no scaling can mix the four colours.
    HICON small = LoadImage(module, MAKEINTRESOURCE(2001), IMAGE_ICON, 2, 2, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixels, (std::vector<COLORREF>{RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(250, 250, 0)}));
    // A mask value of 0 means that the pixel is drawn, and nonzero that the ground shows through.
    EXPECT_EQ(small->mask, std::vector<COLORREF>(4, 0)) << "an opaque picture covers its square";
    // One colour throughout, because this picture is stretched from 2 x 2 to the system icon size.
    // Whatever way the scaling picks or blends pixels, the result must stay that colour.
    const std::string plain = Bmp2x2(RGB(10, 90, 160), RGB(10, 90, 160), RGB(10, 90, 160), RGB(10, 90, 160));
    RegisterIcon(module, MAKEINTRESOURCE(2002), plain.data(), plain.size());
    HICON big = LoadIcon(module, MAKEINTRESOURCE(2002));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(big->pixels, std::vector<COLORREF>(big->pixels.size(), RGB(10, 90, 160)));

    // Without a picture: an image resource of that number and size.
    std::vector<COLORREF> pixels(16 * 16, RGB(7, 7, 70));
    std::vector<BYTE> transparent(16 * 16, 0);
    // Marks the first pixel alone as transparent, so that the mask can be compared between pixel 0
    // and its neighbour.
    transparent[0] = 1;
    // The object is passed to neither RegisterIcon nor LoadImage. The icon is matched to it by
    // number 2003 and size 16 x 16, so it has to exist before the load below.
    CImageResource resource(CImageResource::Kind::Icon, 2003, 16, 16, pixels, transparent);
    RegisterIcon(module, MAKEINTRESOURCE(2003));
    HICON fromResource = LoadImage(module, MAKEINTRESOURCE(2003), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(fromResource, nullptr);
    EXPECT_EQ(fromResource->pixels[1], RGB(7, 7, 70));
    EXPECT_NE(fromResource->mask[0], 0u);
    EXPECT_EQ(fromResource->mask[1], 0u);

    // The system's icons are the desktop style's: a shape on a transparent
    // ground, in more than one colour.
    HICON question = LoadImage(nullptr, IDI_QUESTION, IMAGE_ICON, 32, 32, 0);
    ASSERT_NE(question, nullptr);
    // Collects colours of drawn pixels alone. What lies under the mask would otherwise count as a
    // second colour of the shape.
    std::set<COLORREF> colours;
    int clear = 0;
    for (std::size_t i = 0; i < question->pixels.size(); ++i) {
        if (question->mask[i])
            ++clear;
        else
            colours.insert(question->pixels[i]);
    }
    // The two bounds together rule out a full square and an empty picture: some of the 1024 pixels
    // are clear, and some are not.
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, 32 * 32);
    EXPECT_GT(colours.size(), 1u);
}

TEST(Resources, NamesAreNumbersOrTexts)
{
    EXPECT_TRUE(CResName(MAKEINTRESOURCE(617)).IsNumber());
    EXPECT_EQ(CResName(MAKEINTRESOURCE(617)).ToString(), "#617");
    EXPECT_EQ(CResName("IconName").ToString(), "IconName");
    EXPECT_EQ(CResName("ICONNAME"), CResName("iconname"));
    // Digits in a text do not make it a number: the text "617" and the number 617 are different
    // names.
    EXPECT_FALSE(CResName("617") == CResName(MAKEINTRESOURCE(617)));
    // A null pointer has the form of a numbered resource, so it reads as number 0 and not as a
    // text.
    EXPECT_EQ(CResName(nullptr).m_nId, 0u);
    CResName text("Named");
    EXPECT_STREQ(text.Get(), "Named");
    // Get gives a number back in its pointer form, so the result can be passed on wherever a
    // resource name is expected.
    EXPECT_TRUE(IS_INTRESOURCE(CResName(MAKEINTRESOURCE(5)).Get()));
}

// ---- Windows -------------------------------------------------------------------------

class CTrackedWnd : public CWnd {
public:
    // The log is borrowed, not owned. It must outlive the window, since destroying the window
    // still writes to it.
    explicit CTrackedWnd(std::vector<std::string>* log, std::string name) : m_pLog(log), m_strName(std::move(name)) {}

protected:
    void OnDestroy() override { m_pLog->push_back("destroy " + m_strName); }
    // Runs after OnDestroy, when the window itself is gone. Logging both calls shows how the ends
    // of parent and child interleave.
    void PostNcDestroy() override { m_pLog->push_back("gone " + m_strName); }

private:
    std::vector<std::string>* m_pLog;
    std::string m_strName;
};

TEST(Wnd, ChildrenStandInTheParentsClientArea)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, WS_POPUP | WS_CAPTION, "Frame", CRect(100, 50, 500, 450), nullptr, 0));
    // An object stands for one window at a time: creating again while the first window lives
    // fails.
    EXPECT_FALSE(frame.CreateEx(0, WS_POPUP, "again", CRect(0, 0, 1, 1), nullptr, 0));
    int dx = GetSystemMetrics(SM_CXDLGFRAME);
    int dy = GetSystemMetrics(SM_CYDLGFRAME);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    CRect client;
    frame.GetClientRect(&client);
    // The frame is 400 x 400 outside. The client area loses a dialog border on both sides, and the
    // caption on top of that in height.
    EXPECT_EQ(client, CRect(0, 0, 400 - 2 * dx, 400 - caption - 2 * dy));

    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, WS_VISIBLE, "child", CRect(10, 20, 60, 40), &frame, 77));
    EXPECT_EQ(frame.GetDlgItem(77), &child);
    EXPECT_EQ(child.GetParent(), &frame);
    CRect screen;
    child.GetWindowRect(&screen);
    // The child's place is relative to the client origin, which lies at (100 + dx, 50 + caption +
    // dy) on the screen. Adding (10, 20) gives (110 + dx, 70 + caption + dy).
    EXPECT_EQ(screen, CRect(110 + dx, 70 + caption + dy, 160 + dx, 90 + caption + dy));
    frame.ScreenToClient(&screen);
    EXPECT_EQ(screen, CRect(10, 20, 60, 40));

    frame.MoveWindow(0, 0, 400, 400);
    child.GetWindowRect(&screen);
    // The child was not moved itself. Its screen place is worked out from the parent's, so it
    // follows the move to (0, 0).
    EXPECT_EQ(screen.left, 10 + dx);
}

struct ChildFrameRow {
    const char* name;
    DWORD exStyle, style;
    int inset;   // the frame's width on each side
};

class WndChildFrame : public ::testing::TestWithParam<ChildFrameRow> {};

// A child's border and sunken edge lie inside its rectangle: its client
// area, its client origin and its own children move in by them.
TEST_P(WndChildFrame, TakesItsWidthOffTheClientAreaOnEverySide)
{
    const ChildFrameRow& row = GetParam();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(100, 50, 500, 450), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(row.exStyle, WS_CHILD | row.style, "", CRect(10, 20, 110, 70), &parent, 1));
    CRect client;
    child.GetClientRect(&client);
    // The child is 100 x 50 outside. With a border and an edge the inset is 3, which leaves 94 x
    // 44.
    EXPECT_EQ(client, CRect(0, 0, 100 - 2 * row.inset, 50 - 2 * row.inset));
    CRect window;
    child.GetWindowRect(&window);
    EXPECT_EQ(window, CRect(110, 70, 210, 120)) << "the frame is inside the rectangle";
    CPoint origin(0, 0);
    child.ClientToScreen(&origin);
    // With both styles the client origin is (113, 73): the parent's corner (100, 50), the child's
    // place (10, 20) and the inset of 3.
    EXPECT_EQ(origin, CPoint(110 + row.inset, 70 + row.inset));
    CPoint back = origin;
    child.ScreenToClient(&back);
    EXPECT_EQ(back, CPoint(0, 0));
    CWnd inner;
    ASSERT_TRUE(inner.CreateEx(0, WS_CHILD, "", CRect(5, 5, 15, 15), &child, 2));
    inner.GetWindowRect(&window);
    // The grandchild is placed from its parent's client origin, so the inset moves it too: 110 + 5
    // + inset across and 70 + 5 + inset down.
    EXPECT_EQ(window.TopLeft(), CPoint(115 + row.inset, 75 + row.inset));
    // The point is one pixel inside the child's corner. For the wider frames this lies on the
    // frame, which must still belong to the child and not to the parent beneath.
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(111, 71)), &child) << "the frame is the child's";
}

// A plain border takes 1 pixel and a client edge 2. With both styles they add up to 3.
INSTANTIATE_TEST_SUITE_P(
    Styles, WndChildFrame,
    ::testing::Values(ChildFrameRow{"none", 0, WS_VISIBLE, 0}, ChildFrameRow{"border", 0, WS_VISIBLE | WS_BORDER, 1},
                      ChildFrameRow{"clientEdge", WS_EX_CLIENTEDGE, WS_VISIBLE, 2},
                      ChildFrameRow{"both", WS_EX_CLIENTEDGE, WS_VISIBLE | WS_BORDER, 3}),
    RowName<ChildFrameRow>);

// A top-level window's border is the desktop's: its client is its rectangle.
TEST(Wnd, ATopLevelWindowsBorderAndEdgeTakeNothingOfItsClient)
{
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_CLIENTEDGE, WS_POPUP | WS_BORDER, "", CRect(10, 10, 110, 60), nullptr, 0));
    CRect client;
    popup.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 100, 50));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, WS_CHILD, "", CRect(0, 0, 10, 10), &popup, 1));
    ASSERT_TRUE(child.ModifyStyleEx(0, WS_EX_CLIENTEDGE));
    child.GetClientRect(&client);
    // The edge takes 2 pixels on each side, so 10 becomes 6. The client area is therefore worked
    // out from the present styles, not fixed at creation.
    EXPECT_EQ(client, CRect(0, 0, 6, 6)) << "a style changed later counts too";
}

TEST(Wnd, DestroyingReachesChildrenFirstAndForgetsTheHandle)
{
    // Declared before the windows, so it is destroyed after them and their last calls still have a
    // log to write to.
    std::vector<std::string> log;
    CTrackedWnd parent(&log, "parent");
    CTrackedWnd child(&log, "child");
    parent.CreateEx(0, WS_POPUP, "", CRect(0, 0, 10, 10), nullptr, 0);
    child.CreateEx(0, 0, "", CRect(0, 0, 5, 5), &parent, 1);
    // Taken now because the object forgets its handle when the window is destroyed, and the lookup
    // below needs the old value.
    HWND handle = parent.GetSafeHwnd();
    // Gives the focus to a window that is about to go, to see that it does not stay pointing at
    // it.
    child.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &child);
    EXPECT_TRUE(parent.DestroyWindow());
    // A child is finished completely, its PostNcDestroy included, before its parent's OnDestroy
    // runs.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy child", "gone child", "destroy parent", "gone parent"}));
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    EXPECT_EQ(parent.GetDlgItem(1), nullptr);
    // Destroying an object that has no window does nothing and says so with FALSE.
    EXPECT_FALSE(parent.DestroyWindow());
}

TEST(Wnd, AMainWindowThatGoesIsNoLongerTheMainWindow)
{
    {
        // Lives in a block of its own, so that its destructor ends the window while it is still
        // the main window.
        CWnd frame;
        frame.CreateEx(0, WS_POPUP, "", CRect(0, 0, 10, 10), nullptr, 0);
        AfxSetMainWnd(&frame);
        EXPECT_EQ(AfxGetMainWnd(), &frame);
    }
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    CWnd other;
    // This object never gets a window: the main window is remembered as an object and needs no
    // handle.
    AfxSetMainWnd(&other);
    {
        // Another window's end must not clear the main window. That happens only when the two are
        // the same object.
        CWnd passing;
    }
    EXPECT_EQ(AfxGetMainWnd(), &other);
    // Leaves no main window behind for later tests, and no pointer to a local.
    AfxSetMainWnd(nullptr);
}

// A child whose end ends (and deletes) a sibling, as a docking bar takes
// its slider with it.
class CTakesSiblingWnd : public CWnd {
public:
    // Owns the sibling, so resetting it both destroys the window and frees the object.
    std::unique_ptr<CWnd> m_pSibling;
    int m_nDestroyed = 0;

protected:
    void OnDestroy() override
    {
        ++m_nDestroyed;
        // Runs while the parent is ending its children, so the parent's child list changes and one
        // of its entries is freed in the middle of that work.
        m_pSibling.reset();
    }
};

// The children are created in the order first, sibling, last. Ending the first deletes the second
// while the parent is still at work. The parent must neither touch the freed one nor stop before
// the third.
TEST(Wnd, AChildThatEndsASiblingLeavesTheParentsEndWhole)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "", CRect(0, 0, 100, 100), nullptr, 0));
    CTakesSiblingWnd first;
    ASSERT_TRUE(first.CreateEx(0, WS_CHILD, "", CRect(0, 0, 5, 5), &parent, 1));
    first.m_pSibling = std::make_unique<CWnd>();
    ASSERT_TRUE(first.m_pSibling->CreateEx(0, WS_CHILD, "", CRect(0, 0, 5, 5), &parent, 2));
    CWnd last;
    ASSERT_TRUE(last.CreateEx(0, WS_CHILD, "", CRect(0, 0, 5, 5), &parent, 3));
    EXPECT_TRUE(parent.DestroyWindow());
    // Changing the child list in the middle must not make the parent reach the same child twice.
    EXPECT_EQ(first.m_nDestroyed, 1);
    EXPECT_EQ(last.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(parent.GetChildren().empty());
}

class CRefusingWnd : public CWnd {
public:
    int m_nGone = 0;

protected:
    // A width of 50 is accepted and 51 is refused. The window's measures are thus already known
    // when OnCreate runs, and its -1 makes CreateEx fail.
    int OnCreate(LPCREATESTRUCT create) override { return create->cx > 50 ? -1 : 0; }
    void PostNcDestroy() override { ++m_nGone; }
};

TEST(Wnd, OnCreateSeesTheCreationAndMinusOneUndoesIt)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "", CRect(0, 0, 100, 100), nullptr, 0));
    CRefusingWnd small;
    EXPECT_TRUE(small.CreateEx(0, WS_CHILD, "", CRect(0, 0, 50, 5), &parent, 1));
    CRefusingWnd wide;
    EXPECT_FALSE(wide.CreateEx(0, WS_CHILD, "", CRect(0, 0, 51, 5), &parent, 2));
    EXPECT_EQ(wide.GetSafeHwnd(), nullptr);
    // A refused window still gets its PostNcDestroy, once, so clean-up placed there runs for
    // failed creations as well.
    EXPECT_EQ(wide.m_nGone, 1);
    // The refused child is taken out of the parent again, while the one accepted before it stays.
    EXPECT_EQ(parent.GetDlgItem(2), nullptr);
    EXPECT_EQ(parent.GetDlgItem(1), &small);
}

TEST(Wnd, SetParentMovesAChildAndWindowFromPointFindsTheDeepest)
{
    CWnd frame, other;
    ASSERT_TRUE(frame.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(100, 100, 500, 400), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(600, 100, 700, 200), nullptr, 0));
    CWnd child, inner;
    ASSERT_TRUE(child.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(10, 10, 60, 60), &frame, 1));
    ASSERT_TRUE(inner.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(5, 5, 20, 20), &child, 2));
    // On the screen the child covers 110 to 160 and the inner window 115 to 130, both ways. So
    // (120, 120) hits the inner one, (150, 150) the child alone and (300, 300) the frame.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{120, 120}), &inner);
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{150, 150}), &child);
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{300, 300}), &frame);
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{50, 50}), nullptr);
    // A pop-up over the frame wins; one that stays on top wins over it.
    CWnd popup, tip;
    ASSERT_TRUE(popup.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(110, 110, 200, 200), nullptr, 0));
    // The pop-up was created later and lies over the frame, so it wins over the frame's
    // descendants too, however deep they are.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{120, 120}), &popup);
    ASSERT_TRUE(tip.CreateEx(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, "", CRect(100, 100, 400, 130), nullptr, 0));
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{120, 120}), &tip);
    // Hidden windows are not hit, so these two no longer cover the frame.
    tip.ShowWindow(SW_HIDE);
    popup.ShowWindow(SW_HIDE);

    // SetParent gives back the former parent. Null is the answer for a refused move, as in the
    // last checks of this test.
    EXPECT_EQ(child.SetParent(&other), &frame);
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_TRUE(other.IsChild(&inner));
    EXPECT_FALSE(frame.IsChild(&inner));
    EXPECT_EQ(frame.GetDlgItem(1), nullptr);
    // The child keeps its place (10, 10) in the new parent, so the inner window now starts at (600
    // + 10 + 5, 100 + 10 + 5) = (615, 115) and covers this point.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{620, 120}), &inner);
    EXPECT_EQ(inner.SetParent(&inner), nullptr) << "not into itself";
    // A window below its own descendant would close the chain of parents into a ring, and walks up
    // the tree would never end.
    EXPECT_EQ(child.SetParent(&inner), nullptr) << "not below itself";
    EXPECT_EQ(frame.SetParent(&other), nullptr) << "a top-level window stays one";
}

TEST(Wnd, TheCursorPositionIsTheLastSetWithoutARealiser)
{
    ASSERT_TRUE(SetCursorPos(12, -3));
    POINT point{};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 12);
    // The negative coordinate comes back as it was given: the position is not held to a screen's
    // bounds.
    EXPECT_EQ(point.y, -3);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST(Wnd, PlacementAndStyles)
{
    CWnd window;
    window.CreateEx(0, WS_POPUP, "", CRect(5, 5, 105, 55), nullptr, 0);
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(window.GetWindowPlacement(&placement));
    EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(5, 5, 105, 55));
    placement.rcNormalPosition = CRect(200, 100, 260, 180);
    // The window was created without WS_VISIBLE. One placement call must both move it and show it.
    placement.showCmd = SW_SHOW;
    ASSERT_TRUE(window.SetWindowPlacement(&placement));
    EXPECT_TRUE(window.IsWindowVisible());
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(200, 100, 260, 180));
    // With SWP_NOMOVE the two zeros are ignored and the size still applies, so the corner (200,
    // 100) stays. The window asked for as the one to stand behind also sets the topmost style.
    window.SetWindowPos(wndTopMost, 0, 0, 10, 20, SWP_NOMOVE);
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(200, 100, 210, 120));
    EXPECT_TRUE(window.GetExStyle() & WS_EX_TOPMOST);
    // The first argument is taken away and the second added. The result tells whether the styles
    // changed, so adding the same style again gives FALSE.
    EXPECT_TRUE(window.ModifyStyle(WS_VISIBLE, WS_TABSTOP));
    EXPECT_FALSE(window.ModifyStyle(0, WS_TABSTOP));
    // Visibility is read from the style bit, so taking WS_VISIBLE away hides the window.
    EXPECT_FALSE(window.IsWindowVisible());
    window.DestroyWindow();
    EXPECT_FALSE(window.GetWindowPlacement(&placement));
}

TEST(Wnd, RuntimeClassNameIsTheMostDerivedOne)
{
    class CSomeDialog : public CDialog {
    };
    CSomeDialog dialog;
    // The name is asked through a base reference, so a lookup by static type would give CDialog.
    CDialog& base = dialog;
    // The class is local to this test, yet the name holds neither the enclosing function nor a
    // namespace, just the word "class" before it.
    EXPECT_EQ(GetRuntimeClassName(base), "class CSomeDialog");
    CWnd plain;
    EXPECT_EQ(GetRuntimeClassName(plain), "class CWnd");
}

// ---- Dialogs through the prompt seam ----------------------------------------------

constexpr UINT kTemplate = 42100;

class CCountingDialog : public CDialog {
public:
    CCountingDialog() : CDialog(kTemplate) {}
    int m_nSaves = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override
    {
        // The exchange runs in both directions: once to fill the controls and again to read them.
        // Counting the reading direction alone shows whether the dialog's data was saved.
        if (exchange->m_bSaveAndValidate)
            ++m_nSaves;
    }
};

struct DialogCase {
    const char* name;
    int button;       // what the script presses; 0: no script
    INT_PTR result;
    int saves;
};

class DialogRun : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogRun, EndsWithTheButtonPressed)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.caption = "Counting";
    // Registered again for each case under the same number and read when DoModal builds the
    // window.
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplate), dialog);
    // Must stand before DoModal, which it answers instead of waiting for a user.
    ui::CScopedHeadlessPrompt prompt;
    if (GetParam().button)
        prompt.QueueDialogScript([](CDialog& shown) {
            // The script runs while the dialog is open and visible. What it returns is taken as
            // the button pressed.
            EXPECT_TRUE(shown.IsWindowVisible());
            return GetParam().button;
        });
    CCountingDialog counting;
    EXPECT_EQ(counting.DoModal(), GetParam().result);
    // Data is saved for IDOK alone. IDCANCEL and the button 1234 end the dialog without reading
    // its controls.
    EXPECT_EQ(counting.m_nSaves, GetParam().saves);
    // The window is gone when DoModal returns, though the object lives on and can be asked for its
    // data.
    EXPECT_EQ(counting.GetSafeHwnd(), nullptr);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::Dialog);
    EXPECT_EQ(records[0].caption, "Counting");
    EXPECT_EQ(records[0].answer, GetParam().result);
}

// Without a script the prompt answers IDOK by itself, so the first case saves just as the pressed
// OK does.
INSTANTIATE_TEST_SUITE_P(Buttons, DialogRun,
                         ::testing::Values(DialogCase{"unscriptedIsOk", 0, IDOK, 1},
                                           DialogCase{"ok", IDOK, IDOK, 1},
                                           DialogCase{"cancel", IDCANCEL, IDCANCEL, 0},
                                           DialogCase{"other", 1234, 1234, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dialog, MissingTemplateGivesMinusOne)
{
    ui::CScopedHeadlessPrompt prompt;
    CDialog dialog(42199);
    // The failure comes before anything is shown, so the prompt records no dialog. The -1 sets it
    // apart from a button's number.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(prompt.GetRecords().empty());
}

class CInitNotingDialog : public CDialog {
public:
    int m_nInits = 0;

protected:
    BOOL OnInitDialog() override
    {
        // Counted here to show that a second, refused Create does not initialise the dialog again.
        ++m_nInits;
        return CDialog::OnInitDialog();
    }
};

TEST(Dialog, AModelessOneIsMadeWithItsControlsRunsNoLoopAndLivesUntilDestroyed)
{
    constexpr UINT kModeless = 42110;
    // Runs once without and once with WS_VISIBLE in the template, because for a modeless dialog
    // that style decides whether it opens shown.
    for (const bool bVisible : {false, true}) {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | (bVisible ? WS_VISIBLE : 0);
        dialog.caption = "Modeless";
        // An item names its window class, text, control id and style, then its place and size in
        // dialog units.
        dialog.items.emplace_back("Edit", "typed", 7, WS_CHILD | WS_VISIBLE, 5, 5, 40, 12);
        dialog.items.emplace_back("SysListView32", "", 8, WS_CHILD | WS_VISIBLE, 5, 20, 80, 40);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kModeless), dialog);
        ui::CScopedHeadlessPrompt prompt;
        CInitNotingDialog modeless;
        ASSERT_TRUE(modeless.Create(kModeless));
        // The refusal must leave the first window and its controls as they are, which the checks
        // after it rely on.
        EXPECT_FALSE(modeless.Create(kModeless)) << "it exists already";
        EXPECT_EQ(modeless.m_nInits, 1);
        EXPECT_TRUE(modeless.IsModeless());
        EXPECT_TRUE(prompt.GetRecords().empty()) << "no modal loop";
        EXPECT_EQ(modeless.IsWindowVisible(), bVisible);
        EXPECT_EQ(modeless.GetWindowText(), "Modeless");
        EXPECT_EQ(modeless.GetDlgItemText(7), "typed");
        // The class name in the template chooses the C++ type of the control, so a list can be
        // cast to CListCtrl without being attached by hand.
        EXPECT_NE(dynamic_cast<CListCtrl*>(modeless.GetDlgItem(8)), nullptr);
        EXPECT_TRUE(modeless.DestroyWindow());
        EXPECT_EQ(modeless.GetSafeHwnd(), nullptr);
        // Create reports a missing template with FALSE, where DoModal gives -1.
        EXPECT_FALSE(CDialog().Create(42198)) << "no such template";
    }
}

// The units of the dialog font change while a dialog is open: the
// template's controls go where the template puts them at the new units,
// one the dialog moved is scaled, and the client grows; units that did not
// change move nothing, and the way back restores every place.
TEST(Dialog, FollowsItsFontsUnitsWhileOpen)
{
    class CUnits : public ui::ITextMeasurer {
    public:
        int GetTextWidth(const std::string&) override { return 0; }
        int GetWrappedHeight(const std::string&, int) override { return 0; }
        SIZE GetFontBaseUnits(const std::string&, int) override { return m_units; }
        // The units the dialog will be told its font has. Changing this member plays a change of
        // font without any real one.
        SIZE m_units{6, 13};
    } measurer;
    class CMovingDialog : public CDialog {
    protected:
        BOOL OnInitDialog() override
        {
            // Puts the edit control somewhere other than its template place. It must then be
            // scaled from here and not sent back to the template's place.
            GetDlgItem(7)->MoveWindow(60, 30, 70, 20);
            return CDialog::OnInitDialog();
        }
    };
    constexpr UINT kFollowing = 42112;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.caption = "Beds";
    dialog.fontFace = "MS Shell Dlg";
    dialog.cx = 100;
    dialog.cy = 40;
    dialog.items.emplace_back("Static", "Bed:", 6, WS_CHILD | WS_VISIBLE, 5, 5, 40, 12);
    dialog.items.emplace_back("Edit", "radish", 7, WS_CHILD | WS_VISIBLE, 50, 5, 45, 12);
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kFollowing), dialog);
    ui::SetTextMeasurer(&measurer);
    // Takes the measurer out again even when an ASSERT leaves the test early. Declared after the
    // measurer, it is destroyed before it, so no pointer to a dead local stays installed.
    struct CInstalled {
        ~CInstalled() { ui::SetTextMeasurer(nullptr); }
    } installed;
    CMovingDialog shown;
    ASSERT_TRUE(shown.Create(kFollowing));
    auto place = [&](UINT id) {
        CRect rect;
        shown.GetDlgItem(id)->GetWindowRect(&rect);
        shown.ScreenToClient(&rect);
        return rect;
    };
    auto client = [&] {
        CRect rect;
        shown.GetClientRect(&rect);
        return rect;
    };
    const CRect label = place(6);
    // Dialog units are quarters of the font's width and eighths of its height: 100 * 6 / 4 = 150
    // and 40 * 13 / 8 = 65.
    EXPECT_EQ(client(), CRect(0, 0, 150, 65));
    // FALSE means that nothing was laid out anew, so a caller can tell whether there is anything
    // to redraw.
    EXPECT_FALSE(shown.FollowDialogFont()) << "the same units";
    EXPECT_EQ(place(6), label);
    EXPECT_EQ(place(7), CRect(60, 30, 130, 50));

    measurer.m_units = SIZE{9, 20};
    EXPECT_TRUE(shown.FollowDialogFont());
    EXPECT_EQ(shown.GetDialogUnits(), CSize(9, 20));
    // Worked out from the template and not from the old pixels: 5 * 9 / 4 = 11.25 gives 11, 5 * 20
    // / 8 = 12.5 gives 13, and the size is 40 * 9 / 4 = 90 by 12 * 20 / 8 = 30.
    EXPECT_EQ(place(6), CRect(11, 13, 101, 43)) << "the template's place at the new units";
    // Scaled by 9 / 6 across and 20 / 13 down: 60 becomes 90, 30 becomes 46.15 and so 46, 130
    // becomes 195, and 50 becomes 76.9 and so 77.
    EXPECT_EQ(place(7), CRect(90, 46, 195, 77)) << "scaled";
    // The client area comes from the template's size again: 100 * 9 / 4 = 225 and 40 * 20 / 8 =
    // 100.
    EXPECT_EQ(client(), CRect(0, 0, 225, 100));

    measurer.m_units = SIZE{6, 13};
    EXPECT_TRUE(shown.FollowDialogFont());
    EXPECT_EQ(place(6), label);
    // Rounding must not build up on the way there and back: 46 * 13 / 20 is 29.9, and the place
    // has to be 30 again.
    EXPECT_EQ(place(7), CRect(60, 30, 130, 50));
    EXPECT_EQ(client(), CRect(0, 0, 150, 65));
    EXPECT_TRUE(shown.DestroyWindow());
}

TEST(Dialog, OpensWithTheFocusOnItsFirstTabStopItsTextSelected)
{
    constexpr UINT kFocusing = 42111;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    dialog.caption = "Find";
    // Comes first in the template but has no WS_TABSTOP, so the focus must pass it by.
    dialog.items.emplace_back("Static", "Find what:", 6, WS_CHILD | WS_VISIBLE, 5, 5, 40, 12);
    dialog.items.emplace_back("Edit", "radish", 7, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 5, 60, 12);
    dialog.items.emplace_back("Button", "Find Next", 8, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 120, 5, 40, 14);
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kFocusing), dialog);
    CDialog shown;
    ASSERT_TRUE(shown.Create(kFocusing));
    EXPECT_EQ(CWnd::GetFocus(), shown.GetDlgItem(7));
    auto* field = dynamic_cast<CEdit*>(shown.GetDlgItem(7));
    ASSERT_NE(field, nullptr);
    // Starts at -1, so a GetSel that left its arguments alone would not pass.
    int start = -1, end = -1;
    field->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // The selection covers all six letters of "radish", so typing replaces the text.
    EXPECT_EQ(end, 6);
    EXPECT_TRUE(shown.DestroyWindow());
}

TEST(ListCtrl, ItemsKeepATextPerColumnAndTheirDataAndAreFoundByEither)
{
    CListCtrl list;
    ASSERT_TRUE(list.CreateEx(0, WS_CHILD | LVS_REPORT, "", CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 60), 0);
    // A column index past the end is brought back to the next free one: 5 becomes 1.
    EXPECT_EQ(list.InsertColumn(5, "State", LVCFMT_LEFT, 90), 1);
    EXPECT_EQ(list.InsertItem(0, "beta"), 0);
    EXPECT_EQ(list.InsertItem(0, "alpha"), 0);
    // A row index past the end appends, and the real index is returned. A negative one is refused
    // with -1 instead.
    EXPECT_EQ(list.InsertItem(9, "gamma"), 2);
    EXPECT_EQ(list.InsertItem(-1, "none"), -1);
    // Inserting "alpha" at 0 moved "beta" to row 1, so this text belongs to "beta".
    EXPECT_TRUE(list.SetItemText(1, 1, "running"));
    EXPECT_FALSE(list.SetItemText(1, 2, "no such column"));
    EXPECT_FALSE(list.SetItemText(3, 0, "no such item"));
    for (int i = 0; i < 3; ++i)
        list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
    // A column put in front moves the texts along.
    EXPECT_EQ(list.InsertColumn(0, "Number", LVCFMT_LEFT, 30), 0);
    EXPECT_EQ(list.GetItemText(1, 1), "beta");
    EXPECT_EQ(list.GetItemText(1, 2), "running");
    // Rows that were there before the new column have an empty text in it.
    EXPECT_EQ(list.GetItemText(1, 0), "");
    // Reading a row that does not exist gives an empty text, not an error.
    EXPECT_EQ(list.GetItemText(7, 0), "");

    LVFINDINFO find;
    find.flags = LVFI_PARAM;
    find.lParam = 102;
    // Data was given by row after all inserts, 100 to 102, so 102 is found in row 2.
    EXPECT_EQ(list.FindItem(&find), 2);
    EXPECT_EQ(list.FindItem(&find, 2), -1) << "only after the start";
    find.lParam = 7;
    EXPECT_EQ(list.FindItem(&find), -1);
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(2, 2, LVIR_BOUNDS, cell));
    // The columns are now 30, 60 and 90 wide, so column 2 reaches from 90 to 180. Row 2 begins two
    // row heights below the header.
    EXPECT_EQ(cell, CRect(90, CListCtrl::kHeaderHeight + 2 * CListCtrl::kRowHeight, 180,
                          CListCtrl::kHeaderHeight + 3 * CListCtrl::kRowHeight));
    EXPECT_FALSE(list.GetSubItemRect(3, 0, LVIR_BOUNDS, cell));
    EXPECT_TRUE(list.DeleteItem(0));
    // The data belongs to the item and moves up with it: "beta" is now row 0 and still has 101.
    EXPECT_EQ(list.GetItemData(0), 101u);
    EXPECT_FALSE(list.DeleteItem(5));
    // The call returns the style that was set before, which is none here.
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT), 0u);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

// A window that answers WM_MOUSEACTIVATE as it is told (0: as the base
// does), and notes what it was asked.
class CActivatedWnd : public CWnd {
public:
    LRESULT m_answer = 0;
    std::vector<std::pair<HWND, LPARAM>> m_asked;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEACTIVATE) {
            // Noted before the answer is given, so a window that decides the matter itself is
            // logged as well.
            m_asked.emplace_back(reinterpret_cast<HWND>(wParam), lParam);
            // With no answer of its own the message goes on to the base class, which passes the
            // question to the parent.
            if (m_answer)
                return m_answer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A press is asked of the window; one without an answer of its own asks
// its parent, and so on up: the nearest answer decides, and without any the
// press is delivered.
TEST(MouseActivate, TheNearestWindowWithAnAnswerDecidesWhetherThePressIsEaten)
{
    struct SRow {
        LRESULT top, middle, pressed;
        bool eaten;
    };
    const SRow rows[] = {
        {0, 0, 0, false},
        {MA_ACTIVATEANDEAT, 0, 0, true},
        {MA_NOACTIVATEANDEAT, 0, 0, true},
        {MA_ACTIVATEANDEAT, MA_ACTIVATE, 0, false},   // the nearer parent lets it through
        {0, MA_ACTIVATEANDEAT, 0, true},
        {MA_ACTIVATEANDEAT, 0, MA_ACTIVATE, false},   // an answer of its own holds
    };
    for (const SRow& row : rows) {
        // New windows for each row, so the notes of one row cannot be counted in the next. The
        // children are declared last and so destroyed first.
        CActivatedWnd top, middle, pressed;
        ASSERT_TRUE(top.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(middle.CreateEx(0, WS_CHILD, "", CRect(0, 0, 200, 150), &top, 1));
        ASSERT_TRUE(pressed.CreateEx(0, WS_CHILD, "", CRect(0, 0, 100, 100), &middle, 2));
        top.m_answer = row.top;
        middle.m_answer = row.middle;
        pressed.m_answer = row.pressed;
        EXPECT_EQ(ui::IsPressEatenByMouseActivate(pressed.GetSafeHwnd(), WM_LBUTTONDOWN), row.eaten)
            << row.top << " " << row.middle << " " << row.pressed;
        ASSERT_FALSE(pressed.m_asked.empty());
        // The message names the top-level window above the press, not the window pressed or the
        // one being asked.
        EXPECT_EQ(pressed.m_asked[0].first, top.GetSafeHwnd());
        // The low word holds the hit-test code and the high word the mouse message that started
        // the question.
        EXPECT_EQ(pressed.m_asked[0].second, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        // The top window hears the question only when neither window below it has answered. An
        // answer stops the way up.
        EXPECT_EQ(top.m_asked.size(), row.middle || row.pressed ? 0u : 1u);
    }
    EXPECT_FALSE(ui::IsPressEatenByMouseActivate(nullptr, WM_LBUTTONDOWN));
}

// What a list's parent hears of clicks: the code and the row under the
// pointer (-1 on the header and below the rows).
class CClickParent : public CWnd {
public:
    std::vector<std::pair<UINT, int>> m_heard;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            // The details are valid for the click codes, so the code in the header is looked at
            // before the row is used.
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (click->hdr.code == NM_CLICK || click->hdr.code == NM_DBLCLK)
                m_heard.emplace_back(click->hdr.code, click->iItem);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(ListCtrl, ClicksAreToldToTheParentWithTheRowUnderThePointer)
{
    CClickParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.CreateEx(0, WS_CHILD | LVS_REPORT, "", CRect(0, 0, 200, 150), &parent, 41));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertItem(0, "first");
    list.InsertItem(1, "second");
    const int x = 10;
    // Three pixels into the second row, whose index is 1.
    const int onSecond = CListCtrl::kHeaderHeight + CListCtrl::kRowHeight + 3;
    list.SendMessage(WM_LBUTTONDOWN, 0, MakePointParam(x, onSecond));
    list.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(x, CListCtrl::kHeaderHeight + 1));
    // A point in the header strip is still reported as a click, but with row -1.
    list.SendMessage(WM_LBUTTONDOWN, 0, MakePointParam(x, 5));
    // The first pixel below the two rows. It must give -1 and not a row index of 2, which does not
    // exist.
    list.SendMessage(WM_LBUTTONDOWN, 0, MakePointParam(x, CListCtrl::kHeaderHeight + 2 * CListCtrl::kRowHeight));
    EXPECT_EQ(parent.m_heard, (std::vector<std::pair<UINT, int>> {{NM_CLICK, 1}, {NM_DBLCLK, 0}, {NM_CLICK, -1},
                                                                    {NM_CLICK, -1}}));
}

// A list taller than its window: 50 rows, 7 of them in sight under the
// header (150 - 20 = 130 = 7 rows and a part).
class ListScroll : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_list.CreateEx(0, WS_CHILD | LVS_REPORT | LVS_SINGLESEL, "", CRect(0, 0, 200, 150), &m_parent, 41));
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        for (int i = 0; i < 50; ++i)
            m_list.InsertItem(i, ("row " + std::to_string(i)).c_str());
    }
    // Reads one value of the vertical bar, chosen by the mask: the position, the page or else the
    // upper end of the range.
    int Bar(UINT mask) const
    {
        SCROLLINFO info;
        info.fMask = mask;
        EXPECT_TRUE(m_list.GetScrollInfo(SB_VERT, &info, mask));
        return mask == SIF_POS ? info.nPos : mask == SIF_PAGE ? static_cast<int>(info.nPage) : info.nMax;
    }
    // Declared before the list, so it outlives it: members are destroyed in reverse order.
    CClickParent m_parent;
    CListCtrl m_list;
};

TEST_F(ListScroll, TheBarAndTheWheelMoveTheRowsWithinTheirEnds)
{
    EXPECT_EQ(m_list.GetCountPerPage(), 7);
    EXPECT_NE(m_list.GetStyle() & WS_VSCROLL, 0u) << "rows that do not fit bring a bar";
    EXPECT_EQ(Bar(SIF_PAGE), 7);
    // The range ends at the last row's index, 49, and not at the count of 50.
    EXPECT_EQ(Bar(SIF_RANGE), 49);
    struct Step {
        UINT message;
        WPARAM wParam;
        int top;
    };
    // The steps build on one another. A page moves 7 rows (1 to 8), one wheel notch of 120 moves 3
    // (8 to 11 and back), and the last top row is 50 - 7 = 43. Further moves past either end
    // change nothing.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 1},
        {WM_VSCROLL, SB_PAGEDOWN, 8},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 11},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), 8},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), 30},
        {WM_VSCROLL, SB_BOTTOM, 43},   // the last page stays full
        {WM_VSCROLL, SB_LINEDOWN, 43},
        {WM_VSCROLL, SB_TOP, 0},
        {WM_VSCROLL, SB_LINEUP, 0},
    };
    for (const Step& step : steps) {
        m_list.SendMessage(step.message, step.wParam, 0);
        EXPECT_EQ(m_list.GetTopIndex(), step.top) << step.message << " " << step.wParam;
        // The bar and the rows are moved together, so its position has to equal the top row after
        // every step.
        EXPECT_EQ(Bar(SIF_POS), step.top);
    }
}

TEST_F(ListScroll, ClicksAndCellsFollowTheScrolledRows)
{
    // Row 20 is now the first under the header, so a point in the second visible row means row 21.
    m_list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0);
    m_list.SendMessage(WM_LBUTTONDOWN, 0, MakePointParam(10, CListCtrl::kHeaderHeight + CListCtrl::kRowHeight + 3));
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::pair<UINT, int>> {{NM_CLICK, 21}}));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 21);
    CRect cell;
    ASSERT_TRUE(m_list.GetSubItemRect(20, 0, LVIR_BOUNDS, cell));
    // The cell's place counts from the top row: row 20 stands right under the header, though 20
    // rows come before it.
    EXPECT_EQ(cell.top, CListCtrl::kHeaderHeight);
    // Rows deleted from under the last page pull it back.
    while (m_list.GetItemCount() > 10)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
    // With 10 rows left and 7 in sight, the last full page starts at 10 - 7 = 3.
    EXPECT_EQ(m_list.GetTopIndex(), 3);
    while (m_list.GetItemCount() > 5)
        m_list.DeleteItem(0);
    // All five rows fit now, so the list goes back to its start, and the bar's style bit is taken
    // away.
    EXPECT_EQ(m_list.GetTopIndex(), 0);
    EXPECT_EQ(m_list.GetStyle() & WS_VSCROLL, 0u) << "rows that fit need no bar";
}

TEST_F(ListScroll, KeysMoveTheSelectionAndKeepItInSight)
{
    struct Press {
        UINT key;
        int focused;
        int top;
    };
    // The keys build on one another. Page up goes from 48 back by 6 to 42, one above the top row
    // 43, so the list scrolls. Page down goes from 0 to 6, the last whole row in sight, so the top
    // stays. The next key down to 7 moves the top to 1.
    const Press presses[] = {
        {VK_DOWN, 0, 0},    // nothing focused yet: the first row
        {VK_END, 49, 43},
        {VK_UP, 48, 43},
        {VK_PRIOR, 42, 42},  // a page is the rows in sight less one
        {VK_HOME, 0, 0},
        {VK_NEXT, 6, 0},
        {VK_DOWN, 7, 1},
        {VK_UP, 6, 1},
    };
    for (const Press& press : presses) {
        m_list.SendMessage(WM_KEYDOWN, press.key, 0);
        EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), press.focused) << press.key;
        EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), press.focused) << press.key;
        // The selection moves with the focus and leaves the old row, so one row stays selected
        // throughout.
        EXPECT_EQ(m_list.GetSelectedCount(), 1u);
        EXPECT_EQ(m_list.GetTopIndex(), press.top) << press.key;
    }
}

TEST_F(ListScroll, TheHeaderStripShowsTheHeadingsAboveTheScrolledRows)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 150);
    // The old bitmap is kept to be selected back at the end, because a bitmap must not be deleted
    // while it is selected in a device context.
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Begins with white, so dark pixels found later were left there by the list's painting.
    FillSolidRect(dc, RECT{0, 0, 200, 150}, RGB(255, 255, 255));
    // Scrolls first: the heading has to stay in the strip while row 10 takes the place below it.
    m_list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    m_list.Paint(dc);
    // Ink in a band of the strip or of a row: what the text left there.
    auto inkIn = [dc](int top, int bottom) {
        // Counts the dark pixels within the one column, which is 100 wide, by their red value.
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 100; ++x)
                ink += GetRValue(GetPixel(dc, x, y)) < 100 ? 1 : 0;
        return ink;
    };
    // At x = 150 there is no column any more, so the strip must have been painted beyond the last
    // heading.
    EXPECT_EQ(GetPixel(dc, 150, 2), GetSysColor(COLOR_BTNFACE)) << "the strip spans the list";
    EXPECT_GT(inkIn(0, CListCtrl::kHeaderHeight - 1), 10) << "the heading \"Name\"";
    EXPECT_GT(inkIn(CListCtrl::kHeaderHeight, CListCtrl::kHeaderHeight + CListCtrl::kRowHeight), 10) << "row 10";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// ---- Up-down controls -----------------------------------------------------------------

// What a spin's parent hears: the steps it is asked about (refusing those
// the test names), the scroll messages and the buddy's changes.
class CSpinParent : public CWnd {
public:
    std::vector<std::pair<int, int>> m_asked;  // position, change
    std::vector<int> m_scrolled;
    int m_nChanges = 0;
    bool m_bRefuse = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
            if (step->hdr.code == UDN_DELTAPOS)
                m_asked.emplace_back(step->iPos, step->iDelta);
            // A nonzero answer to the question refuses the step.
            return m_bRefuse ? 1 : 0;
        }
        if (message == WM_VSCROLL || message == WM_HSCROLL) {
            EXPECT_EQ(LOWORD(wParam), SB_THUMBPOSITION);
            // The position travels in the unsigned high word. The cast to short brings a negative
            // one back with its sign.
            m_scrolled.push_back(static_cast<short>(HIWORD(wParam)));
            return 0;
        }
        // The notification code is the high word of WM_COMMAND. The message is counted and still
        // goes on to the base class.
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
            ++m_nChanges;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct SpinRow {
    const char* name;
    DWORD style;
    int lower, upper;
    const char* typed;  // the buddy's text before the step; null keeps it
    int delta;
    const char* shown;  // the buddy's text after it
    int position;
    int base = 10;
};

class SpinSteps : public ::testing::TestWithParam<SpinRow> {};

TEST_P(SpinSteps, StepFromWhatTheBuddyHoldsWithinTheRange)
{
    const SpinRow& row = GetParam();
    CSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CEdit buddy;
    ASSERT_TRUE(buddy.CreateEx(0, WS_CHILD, "", CRect(0, 0, 40, 20), &parent, 323));
    // Made by its window class name, as a dialog template would make it. The cast then checks that
    // this name leads to the up-down control.
    auto spin = ui::MakeControl("msctls_updown32");
    auto* control = dynamic_cast<CSpinButtonCtrl*>(spin.get());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->CreateEx(0, WS_CHILD | UDS_SETBUDDYINT | row.style, "", CRect(40, 0, 50, 20), &parent, 324));
    // The buddy, base and range come before the position: 5 lies within the range of every row,
    // and setting it writes the buddy's text in the chosen base.
    control->SetBuddy(&buddy);
    control->SetBase(row.base);
    control->SetRange32(row.lower, row.upper);
    control->SetPos32(5);
    if (row.typed)
        buddy.SetWindowText(row.typed);
    // Taken after the set-up, since filling the buddy may already have sent changes that are not
    // part of the step.
    const int changesBefore = parent.m_nChanges;
    const std::string buddyBefore = buddy.GetWindowText();
    control->Step(row.delta);
    EXPECT_EQ(buddy.GetWindowText(), row.shown);
    EXPECT_EQ(control->GetPos32(), row.position);
    // The parent hears of the position once per accepted step, even when the range's end kept it
    // where it was.
    ASSERT_EQ(parent.m_scrolled.size(), 1u);
    EXPECT_EQ(parent.m_scrolled[0], row.position);
    // The buddy reports a change only when its text really differs: at the top, "5" stays "5" and
    // nothing is sent.
    EXPECT_EQ(parent.m_nChanges - changesBefore, std::string(row.shown) == buddyBefore ? 0 : 1);
}

// A typed number counts before the kept position, so "42" goes to 43. Text that is no number falls
// back to the kept 5 and gives 6. With the range from 100 down to 0, a step of 1 goes from 5 to 4.
// In base 16, 0xFF is 255 and the next is 256, shown as 0x100.
INSTANTIATE_TEST_SUITE_P(
    Controls, SpinSteps,
    ::testing::Values(SpinRow{"Up", 0, 1, 100, nullptr, 1, "6", 6}, SpinRow{"Down", 0, 1, 100, nullptr, -1, "4", 4},
                      SpinRow{"FromTheTypedNumber", 0, 1, 100, "42", 1, "43", 43},
                      SpinRow{"TypedPastTheEndIsBroughtIn", 0, 1, 100, "250", 1, "100", 100},
                      SpinRow{"TypedNonsenseStepsTheKeptPosition", 0, 1, 100, "abc", 1, "6", 6},
                      SpinRow{"StopsAtTheTop", 0, 1, 5, nullptr, 1, "5", 5},
                      SpinRow{"WrapsPastTheTop", UDS_WRAP, 1, 5, nullptr, 1, "1", 1},
                      SpinRow{"WrapsPastTheBottom", UDS_WRAP, 5, 9, nullptr, -1, "9", 9},
                      SpinRow{"ADownwardRangeLowersOnUp", 0, 100, 0, nullptr, 1, "4", 4},
                      SpinRow{"ThousandsAreGrouped", 0, 0, 5000, "999", 1, "1,000", 1000},
                      SpinRow{"OrNotWhenAskedSo", UDS_NOTHOUSANDS, 0, 5000, "1,999", 1, "2000", 2000},
                      SpinRow{"Hexadecimal", 0, 0, 300, "0xFF", 1, "0x100", 256, 16}),
    [](const ::testing::TestParamInfo<SpinRow>& info) { return std::string(info.param.name); });

TEST(Controls, ARefusedSpinStepChangesNothing)
{
    CSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CEdit buddy;
    ASSERT_TRUE(buddy.CreateEx(0, WS_CHILD, "", CRect(0, 0, 40, 20), &parent, 323));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.CreateEx(0, WS_CHILD | UDS_SETBUDDYINT, "", CRect(40, 0, 50, 20), &parent, 324));
    spin.SetBuddy(&buddy);
    spin.SetRange32(1, 100);
    spin.SetPos32(7);
    EXPECT_EQ(buddy.GetWindowText(), "7");
    // Set after the position is in place, so the refusal concerns the step alone.
    parent.m_bRefuse = true;
    spin.Step(1);
    // The question carries the position before the step and the wanted change, which lets the
    // parent judge the step before anything moves.
    EXPECT_EQ(parent.m_asked, (std::vector<std::pair<int, int>>{{7, 1}}));
    EXPECT_TRUE(parent.m_scrolled.empty());
    EXPECT_EQ(spin.GetPos32(), 7);
    EXPECT_EQ(buddy.GetWindowText(), "7");
}

// ---- A box of the caller's buttons, answered by default ---------------------------

class CFakeBox : public ui::IMessageDialog {
public:
    // Lies in the same order as the layout's buttons: index i here is the command of button i
    // there.
    std::vector<UINT> m_commands;     // of the buttons
    std::set<size_t> m_keepOpen;      // buttons that do not end the box
    std::vector<size_t> m_clicked;
    // Holds -1 while the box is open. Ended and unanswered are told apart by this value alone, so
    // no button may use it as a command.
    int m_nResult = -1;

    bool ClickButton(size_t index) override
    {
        m_clicked.push_back(index);
        // A button listed as keeping the box open is noted as clicked but sets no result, so the
        // caller sees that it has to go on.
        if (!m_keepOpen.count(index))
            m_nResult = static_cast<int>(m_commands[index]);
        return IsEnded();
    }
    void Cancel() override { m_nResult = IDCANCEL; }
    bool IsEnded() const override { return m_nResult != -1; }
    int GetResult() const override { return m_nResult; }
    std::string GetControlValue() const override { return {}; }
    void SetControlValue(const std::string&) override {}
};

struct DefaultCase {
    const char* name;
    int focused;
    int defaultPush;   // index with the default-push style, -1 for none
    std::set<size_t> keepOpen;
    std::vector<UINT> pressed;
};

class AnswerByDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(AnswerByDefaultTest, PressesWhatEnterWouldThenEscape)
{
    ui::MessageDialogLayout layout;
    CFakeBox box;
    for (UINT command : {10u, 20u, 30u}) {
        ui::MessageDialogButton button;
        button.command = command;
        // Compared before the button is added, while the size of the list is still the index this
        // button will get.
        button.defaultPush = static_cast<int>(layout.buttons.size()) == GetParam().defaultPush;
        layout.buttons.push_back(button);
        box.m_commands.push_back(command);
    }
    layout.defaultButton = GetParam().focused;
    box.m_keepOpen = GetParam().keepOpen;
    // The result lists the commands pressed in order, with IDCANCEL standing for Escape.
    EXPECT_EQ(ui::AnswerByDefault(layout, box), GetParam().pressed);
    EXPECT_TRUE(box.IsEnded());
    // Whatever was pressed last ended the box, so it must also be the box's result.
    EXPECT_EQ(box.GetResult(), static_cast<int>(GetParam().pressed.back()));
}

// Focus on button 2 wins over the default style on button 0 and presses 30. Without focus the
// default button 1 presses 20. When pressing button 0 leaves the box open, 10 is followed by
// Escape, so the run still ends.
INSTANTIATE_TEST_SUITE_P(Boxes, AnswerByDefaultTest,
                         ::testing::Values(DefaultCase{"focusWins", 2, 0, {}, {30}},
                                           DefaultCase{"defaultPushWithoutFocus", -1, 1, {}, {20}},
                                           DefaultCase{"nothingToPress", -1, -1, {}, {IDCANCEL}},
                                           DefaultCase{"pressKeptItOpen", 0, -1, {0}, {10, IDCANCEL}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessPrompt, ScriptedStepsComeFirstAndAnUnknownCommandIsEscape)
{
    ui::CScopedHeadlessPrompt prompt;
    ui::MessageDialogLayout layout;
    layout.text = "Which?";
    CFakeBox box;
    for (UINT command : {10u, 20u}) {
        ui::MessageDialogButton button;
        button.command = command;
        layout.buttons.push_back(button);
        box.m_commands.push_back(command);
    }
    // The first press must not end the box, or the second queued step would never be used.
    box.m_keepOpen = {0};
    prompt.QueuePress(10);
    prompt.QueuePress(99);
    prompt.ShowMessageDialog(layout, box);
    // The queued 99 belongs to no button. It cancels the box and never reaches ClickButton.
    EXPECT_EQ(box.m_clicked, std::vector<size_t>{0});
    EXPECT_EQ(box.GetResult(), IDCANCEL);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    // The record holds what was really done: the unknown 99 appears as IDCANCEL.
    EXPECT_EQ(records[0].pressed, (std::vector<UINT>{10, IDCANCEL}));
    EXPECT_EQ(records[0].text, "Which?");
}

// ---- The text measurer ---------------------------------------------------------------

struct MeasureCase {
    const char* name;
    const char* text;
    int width;         // of the text as one line
    int wrapWidth;
    int lines;         // when wrapped into wrapWidth
};

class HeadlessMeasurer : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(HeadlessMeasurer, CountsCellsAndWrapsAtBlanks)
{
    ui::CHeadlessTextMeasurer measurer;
    constexpr int cell = ui::CHeadlessTextMeasurer::kCellWidth;
    // The table counts in cells, and the width in pixels is that count times the cell width.
    EXPECT_EQ(measurer.GetTextWidth(GetParam().text), GetParam().width * cell);
    EXPECT_EQ(measurer.GetWrappedHeight(GetParam().text, GetParam().wrapWidth * cell),
              GetParam().lines * ui::CHeadlessTextMeasurer::kLineHeight);
}

// Nine cells hold "four five" exactly, so "six" alone wraps. A word longer than the line gets a
// line of its own and is not split, which makes three lines. Line breaks count as cells in the
// one-line width, hence 8, and CR LF together make one break. A tab fills up to cell 8, the two
// bytes of the accented letter are one cell, and an empty text is still one line high.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeadlessMeasurer,
    ::testing::Values(MeasureCase{"oneLine", "four five", 9, 20, 1},
                      MeasureCase{"wrapsAtBlank", "four five six", 13, 9, 2},
                      MeasureCase{"longWordAlone", "a verylongword b", 16, 5, 3},
                      MeasureCase{"lineBreaks", "a\r\nb\rc\nd", 8, 20, 4},
                      MeasureCase{"tabToEight", "ab\tc", 9, 20, 1},
                      MeasureCase{"codePoints", "caf\xC3\xA9", 4, 20, 1},
                      MeasureCase{"empty", "", 0, 20, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextMeasurer, InstalledOneIsUsedUntilRemoved)
{
    class CFixed : public ui::ITextMeasurer {
    public:
        int GetTextWidth(const std::string&) override { return 77; }
        int GetWrappedHeight(const std::string&, int) override { return 5; }
    } fixed;
    ui::SetTextMeasurer(&fixed);
    EXPECT_EQ(ui::GetTextMeasurer().GetTextWidth("x"), 77);
    // Null brings back the built-in measurer, and it has to be set before the local one goes out
    // of scope.
    ui::SetTextMeasurer(nullptr);
    ui::CDialogFontMeasurer dialogFont;
    // The built-in measurer gives the same widths as one for the dialog font.
    EXPECT_EQ(ui::GetTextMeasurer().GetTextWidth("x"), dialogFont.GetTextWidth("x"));
}

// The dialog font as gdi draws it: MS Shell Dlg at 8 points.
TEST(DialogFontMeasurer, MeasuresAndWrapsInTheFontThatGdiDraws)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTA record;
    // A negative height asks for the height of the letters without the internal leading. At 96
    // dots per inch, 8 points are 8 * 96 / 72 = 10.67, which is rounded to 11.
    record.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    SetLogFontFaceName(record, "MS Shell Dlg");
    HFONT font = CreateFontIndirectA(&record);
    HGDIOBJ old = SelectObject(dc, font);
    auto extent = [dc](const char* text) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text, -1, &size);
        return static_cast<int>(size.cx);
    };
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int line = metrics.tmHeight;
    ui::CDialogFontMeasurer measurer;
    EXPECT_EQ(measurer.GetTextWidth("four five"), extent("four five"));
    EXPECT_EQ(measurer.GetTextWidth("caf\xC3\xA9"), extent("caf\xC3\xA9"));
    // The check after this holds only if "ab" ends before the first tab stop. With a wider "ab"
    // the tab would go to the second one.
    ASSERT_LT(extent("ab"), 8 * metrics.tmAveCharWidth);
    // Tab stops stand every eight average character widths, so "c" starts at the first stop
    // whatever "ab" measures.
    EXPECT_EQ(measurer.GetTextWidth("ab\tc"), 8 * metrics.tmAveCharWidth + extent("c")) << "a tab to eight widths";
    EXPECT_EQ(measurer.GetWrappedHeight("four five six", extent("four five six")), line);
    // The width is exactly that of "four five": a text that just fits stays on its line, and only
    // "six" goes to the next.
    EXPECT_EQ(measurer.GetWrappedHeight("four five six", extent("four five")), 2 * line);
    // The long word is wider than the room given. It is neither split nor joined with its
    // neighbours, so "a" and "b" get lines of their own.
    EXPECT_EQ(measurer.GetWrappedHeight("a verylongword b", extent("a very")), 3 * line) << "the long word alone";
    EXPECT_EQ(measurer.GetWrappedHeight("a\r\nb\rc\nd", 1000), 4 * line);
    EXPECT_EQ(measurer.GetWrappedHeight("", 100), line);
    // A text fits the width measured for it: the rounded advances of its
    // words add up to more than the whole row's.
    for (const char* text : {"Name of the bed:", "Remind me 15 minutes before the start", "AV To Ty Wa ff fi",
                             "A. V. W. Y. T. L."}) {
        EXPECT_EQ(measurer.GetWrappedHeight(text, measurer.GetTextWidth(text)), line) << text;
    }
    // The font must be out of the device context before it can be deleted, so the old one is
    // selected back first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// ---- The workspace ---------------------------------------------------------------------

TEST(Workspace, SectionPathsUnderTheApplicationsKey)
{
    CBCGPWorkspace workspace;
    // With no application key the path simply starts at the workspace's own section.
    EXPECT_EQ(workspace.GetRegSectionPath("DlgPos"), "Workspace\\DlgPos");
    workspace.SetRegistryKey("Software\\Brelmont\\Quillbox 11");
    EXPECT_EQ(workspace.GetRegSectionPath("DlgPos"), "Software\\Brelmont\\Quillbox 11\\Workspace\\DlgPos");
    EXPECT_EQ(workspace.GetRegSectionPath(), "Software\\Brelmont\\Quillbox 11\\Workspace");
    workspace.SetRegistryBase("Layout");
    EXPECT_EQ(workspace.GetRegSectionPath("DlgPos"), "Software\\Brelmont\\Quillbox 11\\Layout\\DlgPos");
    // Null does not mean an empty base: it brings back the default section name, as the next check
    // shows.
    workspace.SetRegistryBase(nullptr);
    // An empty section name adds no trailing backslash, the same as leaving the argument out.
    EXPECT_EQ(workspace.GetRegSectionPath(""), "Software\\Brelmont\\Quillbox 11\\Workspace");
    // Making a workspace does not install it. That takes SetWorkspace.
    EXPECT_EQ(GetWorkspace(), nullptr);
    SetWorkspace(&workspace);
    EXPECT_EQ(GetWorkspace(), &workspace);
    // The global pointer refers to a local object and has to be cleared before that goes away.
    SetWorkspace(nullptr);
}

}  // namespace

struct DateRow {
    const char* name;
    WORD year, month, day;
    bool accepted;
};

class DatePicker : public ::testing::TestWithParam<DateRow> {};

TEST_P(DatePicker, TakesCalendarDaysOnlyAndKeepsItsDateOtherwise)
{
    const DateRow& row = GetParam();
    // No window is created for the picker: its date is kept by the object and can be set and read
    // without one.
    CDateTimeCtrl picker;
    SYSTEMTIME kept{};
    kept.wYear = 2020;
    kept.wMonth = 5;
    kept.wDay = 17;
    // A known valid date goes in first, so that a refused one can be seen to leave it untouched.
    ASSERT_TRUE(picker.SetTime(&kept));
    SYSTEMTIME asked{};
    asked.wYear = row.year;
    asked.wMonth = row.month;
    asked.wDay = row.day;
    EXPECT_EQ(picker.SetTime(&asked) != FALSE, row.accepted);
    SYSTEMTIME shown{};
    ASSERT_EQ(picker.GetTime(shown), GDT_VALID);
    // The picker has to show the new date if it was taken and the earlier one if not. A refusal
    // must not leave a mixture of the two.
    const SYSTEMTIME& expected = row.accepted ? asked : kept;
    EXPECT_EQ(shown.wYear, expected.wYear);
    EXPECT_EQ(shown.wMonth, expected.wMonth);
    EXPECT_EQ(shown.wDay, expected.wDay);
    // No date at all is a state of its own.
    EXPECT_TRUE(picker.SetTime(nullptr));
    // After a null time the picker reports that it holds no date, instead of giving back the last
    // one.
    EXPECT_EQ(picker.GetTime(shown), GDT_NONE);
}

// A century year has a leap day only when 400 divides it, so 29 February is refused for 1900 and
// taken for 2000. The last row is the day before 1 January 1601, the first day that a SYSTEMTIME
// covers.
INSTANTIATE_TEST_SUITE_P(Days, DatePicker,
                         ::testing::Values(DateRow{"Ordinary", 2024, 3, 9, true},
                                           DateRow{"LeapDay", 2024, 2, 29, true},
                                           DateRow{"LeapDayOfACentury", 1900, 2, 29, false},
                                           DateRow{"LeapDayOf2000", 2000, 2, 29, true},
                                           DateRow{"DayThirtyOneOfJune", 2023, 6, 31, false},
                                           DateRow{"MonthThirteen", 2023, 13, 1, false},
                                           DateRow{"DayZero", 2023, 1, 0, false},
                                           DateRow{"BeforeTheCalendar", 1600, 12, 31, false}),
                         [](const auto& info) { return std::string(info.param.name); });
