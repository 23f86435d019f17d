// The caption bar an item window paints above its content: the caption
// colours' gradient, the item's caption as far as it fits before the
// caption button, the button, the focus frame of an active resizable
// window, and nothing of it while the window is maximised.
#include "itempanes/ElementWnd.h"
#include "itempanes/PaneDrawing.h"
#include "itempanes/tests/canvas_dc.h"
#include "itempanes/tests/window_fixture.h"

#include "platform/wintypes/sysmetrics.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kActive = RGB(10, 20, 200);
constexpr COLORREF kActiveEnd = RGB(10, 200, 20);
constexpr COLORREF kInactive = RGB(120, 120, 120);
constexpr COLORREF kInactiveEnd = RGB(200, 190, 180);
constexpr COLORREF kText = RGB(255, 255, 0);
constexpr COLORREF kInactiveText = RGB(0, 255, 255);
constexpr COLORREF kFace = RGB(180, 160, 140);

// Caption colours of our own for the test, the old ones back afterwards.
class CScopedCaptionColours {
public:
    CScopedCaptionColours()
    {
        // The application reads the desktop's colours once; ours come after.
        gdi::EnsureGuiApplication();
        for (int i = 0; i < kCount; ++i)
            m_old[i] = GetSysColor(kIndices[i]);
        const COLORREF mine[kCount] = {kActive, kActiveEnd, kInactive, kInactiveEnd, kText, kInactiveText, kFace};
        SetSysColors(kCount, kIndices, mine);
    }
    ~CScopedCaptionColours() { SetSysColors(kCount, kIndices, m_old); }

private:
    static constexpr int kCount = 7;
    static constexpr int kIndices[kCount] = {COLOR_ACTIVECAPTION,       COLOR_GRADIENTACTIVECAPTION,
                                             COLOR_INACTIVECAPTION,     COLOR_GRADIENTINACTIVECAPTION,
                                             COLOR_CAPTIONTEXT,         COLOR_INACTIVECAPTIONTEXT,
                                             COLOR_BTNFACE};
    COLORREF m_old[kCount] = {};
};

class CCaptionWnd : public CElementWnd {
public:
    using CElementWnd::SetResizable;
    bool IsActive() const override { return m_bActiveForTest; }
    bool m_bActiveForTest = false;
};

struct CaptionRow {
    const char* name;
    bool active;
    bool resizable;
    const char* caption;
    COLORREF start, end, text;
};

// How many pixels of the area are not the colour.
int CountOther(const CanvasDC& canvas, const RECT& area, COLORREF colour)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += GetPixel(canvas.dc, x, y) != colour ? 1 : 0;
    return count;
}

class CaptionBar : public WindowFixture, public ::testing::WithParamInterface<CaptionRow> {
protected:
    CScopedCaptionColours m_colours;
};
class CaptionMaximised : public WindowFixture {};

TEST_P(CaptionBar, ShowsTheCaptionInTheColoursBeforeTheButton)
{
    const CaptionRow& row = GetParam();
    m_pFirst->SetCaption(row.caption);
    CCaptionWnd wnd;
    wnd.m_bActiveForTest = row.active;
    wnd.SetResizable(row.resizable);
    // A new note shows maximised; this one lies among its siblings.
    m_pFirst->GetViewData().SetMaximized(false);
    ASSERT_TRUE(Make(wnd, m_pFirst, RECT{0, 0, 240, 120}));
    ASSERT_FALSE(wnd.IsMaximized());
    RECT client, caption, button;
    wnd.GetClientRect(&client);
    wnd.GetCaptionRect(&caption);
    wnd.GetCaptionButtonRect(&button);
    CanvasDC canvas(96, client.right, client.bottom);
    itempanes::FillSolid(canvas.dc, 0, 0, client.right, client.bottom, kPaper);
    PaintInto(wnd, canvas.dc, true);

    const int y = caption.top;   // the top row: above the text and the button
    EXPECT_EQ(GetPixel(canvas.dc, caption.left, y), row.start);
    EXPECT_EQ(GetPixel(canvas.dc, caption.right - 1, y), row.end);
    // The text: ink of its colour from the left, and a gap before the button.
    const RECT ink = canvas.BoundsOf(row.text, caption);
    EXPECT_LT(ink.left, caption.left + 12);
    EXPECT_GT(ink.right - ink.left, 8);
    EXPECT_LE(ink.right, button.left - 2);
    // The button's face inside its rectangle, nothing of it outside.
    EXPECT_EQ(GetPixel(canvas.dc, (button.left + button.right) / 2, button.top + 2), kFace);
    EXPECT_EQ(CountOther(canvas, RECT{caption.left, caption.top, button.left, caption.bottom}, kFace),
              (button.left - caption.left) * (caption.bottom - caption.top));
    // Below the caption only a focus frame of an active resizable window.
    const RECT below{client.left + 2, caption.bottom + 2, client.right - 2, client.bottom - 2};
    EXPECT_EQ(CountOther(canvas, below, kPaper), 0);
    const bool framed = CountOther(canvas, RECT{client.left, caption.bottom, client.left + 1, client.bottom}, kPaper) > 0;
    EXPECT_EQ(framed, row.active && row.resizable);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaptionBar,
    ::testing::Values(CaptionRow{"active", true, false, "Einkauf", kActive, kActiveEnd, kText},
                      CaptionRow{"inactive", false, false, "Einkauf", kInactive, kInactiveEnd, kInactiveText},
                      CaptionRow{"activeResizable", true, true, "Einkauf", kActive, kActiveEnd, kText},
                      CaptionRow{"longCaptionStopsBeforeTheButton", true, false,
                                 "Ein sehr langer Titel, der nicht in die Leiste passt, mit Ümläuten am Ende äöü",
                                 kActive, kActiveEnd, kText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptionMaximised, PaintsNoCaptionBar)
{
    CScopedCaptionColours colours;
    CCaptionWnd wnd;
    wnd.m_bActiveForTest = true;
    ASSERT_TRUE(Make(wnd, m_pFirst, RECT{0, 0, 240, 120}));
    wnd.SetMaximized(true);
    CanvasDC canvas(96, 240, 120);
    itempanes::FillSolid(canvas.dc, 0, 0, 240, 120, kPaper);
    PaintInto(wnd, canvas.dc, true);
    EXPECT_EQ(CountOther(canvas, RECT{0, 0, 240, 120}, kPaper), 0);
}

}  // namespace
