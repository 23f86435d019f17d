// The image list, the tool tip control, the keyboard hooks and the combo
// box's edit selection, headless: pictures cut from a bitmap and drawn with
// their masks into a memory DC, the tool under a point, a press popping a
// tip, hooks that hear every key and may go while they run.
#include "platform/ui/imagelist.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

class CCanvas : public CDC {
public:
    CCanvas(int width, int height)
    {
        CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(GetSafeHdc(), width, height);
        m_old = ::SelectObject(GetSafeHdc(), m_bitmap);
        ::FillSolidRect(GetSafeHdc(), RECT{0, 0, width, height}, RGB(0, 128, 0));
    }
    ~CCanvas() override
    {
        ::SelectObject(GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(GetSafeHdc(), x, y); }

private:
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Two 4 x 4 pictures side by side: red with a magenta corner, blue.
std::vector<COLORREF> Strip()
{
    std::vector<COLORREF> pixels(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? (x == 0 && y == 0 ? kMagenta : kRed) : kBlue;
    return pixels;
}

TEST(ImageList, CutsABitmapIntoPicturesAndDrawsThemThroughTheirMasks)
{
    CImageResource resource(CImageResource::Kind::Bitmap, 9101, 8, 4, Strip());
    CImageList list;
    EXPECT_EQ(list.Add(nullptr, kMagenta), -1);
    ASSERT_TRUE(list.Create(9101, 4, 2, kMagenta));
    EXPECT_FALSE(list.Create(4, 4, ILC_MASK, 1, 1));
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.GetImageSize(), CSize(4, 4));
    CCanvas canvas(10, 10);
    ASSERT_TRUE(list.Draw(&canvas, 0, POINT{1, 1}, ILD_TRANSPARENT));
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(0, 128, 0));   // the masked corner
    EXPECT_EQ(canvas.Pixel(2, 1), kRed);
    ASSERT_TRUE(list.Draw(&canvas, 1, POINT{5, 5}, ILD_NORMAL));
    EXPECT_EQ(canvas.Pixel(8, 8), kBlue);
    EXPECT_EQ(canvas.Pixel(9, 9), RGB(0, 128, 0));
    EXPECT_FALSE(list.Draw(&canvas, 2, POINT{0, 0}, ILD_NORMAL));
    ASSERT_TRUE(list.Draw(&canvas, 0, POINT{5, 0}, ILD_MASK));
    EXPECT_EQ(canvas.Pixel(5, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(6, 0), RGB(0, 0, 0));

    HICON icon = list.ExtractIcon(0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 4);
    EXPECT_NE(icon->mask[0], 0u);
    EXPECT_EQ(icon->mask[1], 0u);
    EXPECT_EQ(list.Add(icon), 2);
    std::vector<COLORREF> pixels;
    std::vector<bool> transparent;
    ASSERT_TRUE(list.GetImagePixels(2, pixels, transparent));
    EXPECT_TRUE(transparent[0]);
    EXPECT_EQ(pixels[5], kRed);
    DestroyIcon(icon);

    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 2);
    ASSERT_TRUE(list.GetImagePixels(0, pixels, transparent));
    EXPECT_EQ(pixels[0], kBlue);
    EXPECT_FALSE(list.Remove(7));
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_EQ(list.GetSafeHandle(), nullptr);
    EXPECT_FALSE(list.Create(9199, 4, 2, kMagenta));
}

TEST(ImageList, AMaskBitmapMarksTransparentPixelsWhereItIsNotBlack)
{
    CImageResource colours(CImageResource::Kind::Bitmap, 9102, 2, 1, {kRed, kBlue});
    CImageResource mask(CImageResource::Kind::Bitmap, 9103, 2, 1, {RGB(0, 0, 0), RGB(255, 255, 255)});
    CBitmap picture, maskBitmap;
    ASSERT_TRUE(picture.LoadBitmap(9102));
    ASSERT_TRUE(maskBitmap.LoadBitmap(9103));
    CImageList list;
    ASSERT_TRUE(list.Create(2, 1, ILC_MASK, 0, 1));
    ASSERT_EQ(list.Add(&picture, &maskBitmap), 0);
    std::vector<COLORREF> pixels;
    std::vector<bool> transparent;
    ASSERT_TRUE(list.GetImagePixels(0, pixels, transparent));
    EXPECT_EQ(transparent, (std::vector<bool>{false, true}));
}

class CWindow : public CWnd {
public:
    CWindow() { CreateEx(0, WS_POPUP, "", CRect(0, 0, 100, 100), nullptr, 0); }
};

TEST(ToolTip, FindsTheToolUnderAPointAndKeepsItsText)
{
    CWindow window, other;
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&window, TTS_NOPREFIX));
    EXPECT_FALSE(tip.AddTool(nullptr, "none"));
    ASSERT_TRUE(tip.AddTool(&window, "whole"));
    const RECT corner{0, 0, 10, 10};
    ASSERT_TRUE(tip.AddTool(&window, "corner", &corner, 5));
    EXPECT_EQ(tip.GetToolCount(), 2);
    EXPECT_EQ(tip.HitTest(&window, POINT{3, 3})->text, "corner");
    EXPECT_EQ(tip.HitTest(&window, POINT{50, 50})->text, "whole");
    EXPECT_EQ(tip.HitTest(&other, POINT{3, 3}), nullptr);
    tip.UpdateTipText("changed", &window);
    EXPECT_EQ(tip.GetText(&window), "changed");
    EXPECT_EQ(tip.GetText(&window, 5), "corner");
    EXPECT_EQ(tip.GetText(&other), "");
    // The same window and id again replaces the tool.
    ASSERT_TRUE(tip.AddTool(&window, "again"));
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.DelTool(&window, 5);
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(tip.HitTest(&window, POINT{3, 3})->text, "again");
    tip.SetDelayTime(TTDT_INITIAL, 250);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 250);
}

TEST(ToolTip, ARelayedPressPopsTheTipAndAnInactiveOneShowsNothing)
{
    CWindow window;
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&window));
    tip.AddTool(&window, "tip");
    const MSG move{window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MakePointParam(5, 5), 0};
    tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(tip.GetRelayCount(), 1);
    EXPECT_EQ(tip.GetPopCount(), 0);
    const MSG press{window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(5, 5), 0};
    tip.RelayEvent(&press);
    EXPECT_EQ(tip.GetPopCount(), 1);
    EXPECT_EQ(tip.GetLastRelayed().message, static_cast<UINT>(WM_LBUTTONDOWN));
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsActive());
    tip.SendMessage(TTM_ACTIVATE, TRUE, 0);
    EXPECT_TRUE(tip.IsActive());
}

TEST(KeyboardHooks, HearEveryKeyAndMayRemoveThemselvesWhileTheyRun)
{
    std::vector<UINT> first, second;
    int firstId = 0;
    firstId = AddKeyboardHook([&](UINT key) {
        first.push_back(key);
        RemoveKeyboardHook(firstId);
    });
    const int secondId = AddKeyboardHook([&](UINT key) { second.push_back(key); });
    EXPECT_NE(firstId, 0);
    EXPECT_NE(firstId, secondId);
    RunKeyboardHooks('A');
    RunKeyboardHooks(VK_RETURN);
    EXPECT_EQ(first, std::vector<UINT>{'A'});
    EXPECT_EQ(second, (std::vector<UINT>{'A', VK_RETURN}));
    RemoveKeyboardHook(secondId);
    RunKeyboardHooks('B');
    EXPECT_EQ(second.size(), 2u);
}

TEST(ComboBox, SelectsTheFirstItemThatBeginsWithATextAndKeepsItsEditSelection)
{
    CWindow parent;
    CComboBox combo;
    ASSERT_TRUE(combo.CreateEx(0, WS_CHILD | 0x2, "", CRect(0, 0, 100, 20), &parent, 3));
    combo.AddString("Apple");
    combo.AddString("apricot");
    combo.AddString("Banana");
    EXPECT_EQ(combo.SelectString(-1, "ap"), 0);
    EXPECT_EQ(combo.SelectString(0, "AP"), 1);
    EXPECT_EQ(combo.SelectString(1, "ap"), 0);   // round the end
    EXPECT_EQ(combo.SelectString(-1, "kiwi"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetWindowText(), "Apple");
    EXPECT_TRUE(combo.SetEditSel(2, -1));
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 5)));
    EXPECT_TRUE(combo.SetEditSel(-1, 0));
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(5, 5)));
    CComboBox list;
    ASSERT_TRUE(list.CreateEx(0, WS_CHILD | CBS_DROPDOWNLIST, "", CRect(0, 0, 100, 20), &parent, 4));
    EXPECT_EQ(list.GetEditSel(), static_cast<DWORD>(CB_ERR));
    EXPECT_FALSE(list.SetEditSel(0, 1));
}

TEST(EnableWindow, AChangeTellsTheWindow)
{
    class CHearing : public CWindow {
    public:
        std::vector<WPARAM> m_heard;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_ENABLE)
                m_heard.push_back(wParam);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    window.EnableWindow(FALSE);
    window.EnableWindow(FALSE);
    window.EnableWindow(TRUE);
    EXPECT_EQ(window.m_heard, (std::vector<WPARAM>{FALSE, TRUE}));
}

}  // namespace
