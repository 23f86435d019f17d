// The data tip, headless on the manual clock: one delay for a point set
// again, nothing shown once the mouse has moved, a key or a button press
// hiding it (the press reaching the owner at its screen point), and the
// wrapping of long lines at the screen's right edge.
#include "platform/gdi/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/DataTip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner that keeps the button presses it is sent.
class COwner : public CWnd {
public:
    explicit COwner(const CRect& place) { CreateEx(0, WS_POPUP | WS_VISIBLE, "", place, nullptr, 0); }
    std::vector<std::pair<UINT, CPoint>> m_presses;

protected:
    // Notes the press in client coordinates, then lets the normal handling go on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            m_presses.emplace_back(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts the calls of Display before passing them on, which tells a tip shown once from one shown
// again at the same place.
class CCountingTip : public TFXDataTip {
public:
    int m_nDisplayed = 0;

protected:
    void Display() override
    {
        ++m_nDisplayed;
        TFXDataTip::Display();
    }
};

class DataTipTest : public ::testing::Test {
protected:
    // The engine first: it takes the desktop's fonts and screen size.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // The delay is static and so shared between tips; it is set for each test here. The tip must
    // also be switched on, or Set prepares nothing.
    DataTipTest()
    {
        TFXDataTip::SetDelay(500);
        m_tip.Create(&m_owner);
        m_tip.On(true);
    }
    // The mouse at a point of the owner.
    void PointerAt(int x, int y)
    {
        // Takes client coordinates of the owner. The owner's corner is at (100, 100), so the point
        // (10, 10) puts the cursor at (110, 110) on the screen.
        POINT at{x, y};
        m_owner.ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
    }
    void Wait(int ms)
    {
        // Time moves only when the clock is advanced, and a timer that is due takes effect when
        // its message is pumped. Both steps are needed.
        m_clock.Advance(static_cast<std::uint64_t>(ms));
        wintypes::PumpMessages();
    }

    // Declared first, so that the manual clock is in force before the owner and the tip exist and
    // until both are gone.
    wintypes::CScopedManualClock m_clock;
    COwner m_owner{CRect(100, 100, 300, 200)};
    CCountingTip m_tip;
};

TEST_F(DataTipTest, APointSetAgainStartsTheDelayOnce)
{
    PointerAt(10, 10);
    m_tip.Set(POINT{10, 10}, "one");
    Wait(300);
    // The repeated Set neither restarts the delay nor replaces the text. Counted from the first
    // Set, 300 + 199 = 499 ms is one short and the next millisecond shows the tip; a restart would
    // have put it off to 800.
    m_tip.Set(POINT{10, 10}, "again");
    EXPECT_EQ(m_tip.GetText(), "one");
    Wait(199);
    EXPECT_FALSE(m_tip.IsShown());
    Wait(1);
    EXPECT_TRUE(m_tip.IsShown());
    EXPECT_EQ(TFXDataTip::GetCurrent(), &m_tip);
    Wait(2000);
    EXPECT_EQ(m_tip.m_nDisplayed, 1);
    // Next to the spot plus the offset, and kept there while the mouse
    // stays within two pixels.
    CRect place;
    m_tip.GetWindowRect(&place);
    // The spot is 100 + 10 = 110 on the screen in both directions, which gives a corner at (116,
    // 113).
    EXPECT_EQ(place.left, 110 - 4 + 10);
    EXPECT_EQ(place.top, 110 - 2 + 5);
    // Screen coordinates again, with the spot at (110, 110). One pixel right and two up keeps the
    // tip; two pixels right hides it.
    m_tip.TrackMouse(POINT{111, 108});
    EXPECT_TRUE(m_tip.IsShown());
    m_tip.TrackMouse(POINT{112, 110});
    EXPECT_FALSE(m_tip.IsShown());
}

TEST_F(DataTipTest, NothingShowsOnceTheMouseHasMovedAPixel)
{
    // The cursor is one pixel to the right of the point set. When the delay runs out the two are
    // compared, and Display is not even called.
    PointerAt(21, 20);
    m_tip.Set(POINT{20, 20}, "two");
    Wait(600);
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_EQ(m_tip.m_nDisplayed, 0);
}

TEST_F(DataTipTest, OffOrOutsideTheOwnerNothingIsPrepared)
{
    m_tip.On(false);
    m_tip.Set(POINT{10, 10}, "off");
    EXPECT_FALSE(m_tip.IsPending());
    m_tip.On(true);
    // The owner is 200 pixels wide, so x = 250 lies beyond its right edge. The last Set, inside,
    // shows that the refusals leave the tip usable.
    m_tip.Set(POINT{250, 10}, "outside");
    EXPECT_FALSE(m_tip.IsPending());
    m_tip.Set(POINT{10, 10}, "inside");
    EXPECT_TRUE(m_tip.IsPending());
}

TEST_F(DataTipTest, AKeyOrAPressHidesItAndThePressReachesTheOwner)
{
    PointerAt(30, 30);
    m_tip.Set(POINT{30, 30}, "three");
    Wait(500);
    ASSERT_TRUE(m_tip.IsShown());
    // Runs the keyboard hooks directly, as a key press would, without a window that has the focus.
    RunKeyboardHooks('A');
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_FALSE(m_tip.IsWindowVisible());

    PointerAt(40, 30);
    m_tip.Set(POINT{40, 30}, "four");
    Wait(500);
    ASSERT_TRUE(m_tip.IsShown());
    // While shown, the tip holds the mouse capture, so a press comes to it first. It has to hide,
    // let go of the capture and hand the press on.
    EXPECT_EQ(CWnd::GetCapture(), &m_tip);
    m_tip.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MakePointParam(3, 4));
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_NE(CWnd::GetCapture(), &m_tip);
    // The press was at (3, 4) in the tip. The owner must get the same screen point in its own
    // client coordinates, so the expected value is worked out through the screen.
    POINT screen{3, 4};
    m_tip.ClientToScreen(&screen);
    m_owner.ScreenToClient(&screen);
    ASSERT_EQ(m_owner.m_presses.size(), 1u);
    EXPECT_EQ(m_owner.m_presses[0].first, WM_RBUTTONDOWN);
    EXPECT_EQ(m_owner.m_presses[0].second, CPoint(screen.x, screen.y));
}

// Fixes the text widths and makes the screen 400 by 300, so that wrapping can be calculated
// exactly.
class DataTipWrap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    DataTipWrap()
    {
        gdi::SetTextMeasurer(&m_fixed);
        // These metrics are shared by the whole process, so the old values are kept before they
        // are replaced and put back in the destructor.
        m_savedWidth = GetSystemMetrics(SM_CXSCREEN);
        m_savedHeight = GetSystemMetrics(SM_CYSCREEN);
        SetSystemMetrics(SM_CXSCREEN, 400);
        SetSystemMetrics(SM_CYSCREEN, 300);
        m_tip.Create(&m_owner);
        m_tip.On(true);
    }
    ~DataTipWrap() override
    {
        SetSystemMetrics(SM_CXSCREEN, m_savedWidth);
        SetSystemMetrics(SM_CYSCREEN, m_savedHeight);
        // The measurer is registered by address and is a member, so it is withdrawn here, before
        // the members are destroyed.
        gdi::SetTextMeasurer(nullptr);
    }
    void ShowAt(int x, int y, const std::string& text)
    {
        // The owner's corner is at (0, 0), so the same numbers serve as screen and client
        // coordinates.
        SetCursorPos(x, y);
        m_tip.Set(POINT{x, y}, text);
        m_clock.Advance(600);
        wintypes::PumpMessages();
    }
    TEXTMETRICA Metrics()
    {
        HDC dc = GetDC(nullptr);
        LOGFONTA font{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
        HFONT made = CreateFontIndirectA(&font);
        HGDIOBJ old = SelectObject(dc, made);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // A font must not be deleted while it is selected into a DC, hence the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(made);
        ReleaseDC(nullptr, dc);
        return metrics;
    }

    gdi::CFixedTextMeasurer m_fixed;
    wintypes::CScopedManualClock m_clock;
    int m_savedWidth = 0, m_savedHeight = 0;
    COwner m_owner{CRect(0, 0, 400, 300)};
    TFXDataTip m_tip;
};

TEST_F(DataTipWrap, AShortTextIsOneCentredLine)
{
    ShowAt(50, 50, "short");
    ASSERT_TRUE(m_tip.IsShown());
    EXPECT_EQ(m_tip.GetLineCount(), 1);
    // Zero characters per line means that the text is not wrapped.
    EXPECT_EQ(m_tip.GetCharsPerLine(), 0);
    EXPECT_EQ(m_tip.GetPaintedLines(), std::vector<std::string>{"short"});
}

TEST_F(DataTipWrap, ALongLineWrapsAtBlanksBeforeTheScreensEdgeAndStaysAboveItsBottom)
{
    const TEXTMETRICA metrics = Metrics();
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "word ";
    ShowAt(300, 290, text);
    ASSERT_TRUE(m_tip.IsShown());
    // The text is 20 * 5 = 100 characters. If the widest character were 10 pixels and the average
    // 8, the space would be 90, a line would take 11 characters, and rounding up would give 10
    // lines.
    const int space = 400 - metrics.tmMaxCharWidth - 300;
    const int perLine = std::max<int>(1, space / metrics.tmAveCharWidth);
    EXPECT_EQ(m_tip.GetCharsPerLine(), perLine);
    EXPECT_EQ(m_tip.GetLineCount(), (100 + perLine - 1) / perLine);
    for (const std::string& line : m_tip.GetPaintedLines()) {
        EXPECT_LE(static_cast<int>(line.size()), perLine);
        // Broken after a blank, never inside a word.
        EXPECT_TRUE(line.empty() || line.substr(0, 4) == "word") << line;
    }
    CRect place;
    m_tip.GetWindowRect(&place);
    // Set at y = 290, the tip would run off the screen, so it is moved up until its bottom meets
    // the edge at 300.
    EXPECT_EQ(place.bottom, 300);
    EXPECT_EQ(place.Width(), 400 - 300 - 2 * metrics.tmMaxCharWidth + 8);
}

}  // namespace
