// The flat button, the flat combo box, the image button and the sliders,
// headless: the mouse as messages, time on the manual clock, geometry and
// pictures drawn into memory DCs with a text measurer of fixed widths.
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "foundation/QBXException.h"
#include "platform/ui/keyboard.h"
#include "widgetkit/FlatButton.h"
#include "widgetkit/FlatComboBox.h"
#include "widgetkit/ImageButton.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/Slider.h"
#include "tests/support/rows.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the flat button, the flat combo box, the image button and the sliders without a screen,
// sending them mouse and command messages and checking state, geometry, commands and pixels. A
// parent window made first receives the commands, and the controls paint into a memory DC whose
// pixels are then read. Hover and repeat tests also set the global cursor, key state and manual
// clock, then pump the queue so that due timers run. Capture, key state and the text measurer are
// shared by the whole process, so tests that change them put them back. Most cases are tables of
// rows with traced numbers.
constexpr UINT kButtonId = 501;

// A top-level window that keeps the commands its controls send, after
// offering them back to the control as the platform does.
class CParent : public CWnd {
public:
    // Each test's parent exists as a window from construction on, so a fixture can create controls
    // on it in its own constructor as long as the parent is declared before them.
    CParent() { CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(100, 100, 500, 400), nullptr, 0); }
    std::vector<UINT> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // A notification that the control handles itself ends here and is not recorded. The combo
        // box tests rely on this way back: CBN_EDITUPDATE is sent to the parent and reaches the
        // combo through it.
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        // The low word is the control's id. The notification code in the high word is dropped, so
        // the list tells how often a control reported but not what.
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// A memory DC with a white bitmap of the size.
class CMemoryDC : public CDC {
public:
    CMemoryDC(int width, int height)
    {
        CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(GetSafeHdc(), width, height);
        // The DC's first bitmap is kept because a bitmap cannot be deleted while it is selected;
        // the destructor selects the old one back before deleting this one.
        m_old = ::SelectObject(GetSafeHdc(), m_bitmap);
        ::FillSolidRect(GetSafeHdc(), CRect(0, 0, width, height), RGB(255, 255, 255));
    }
    ~CMemoryDC() override
    {
        ::SelectObject(GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(GetSafeHdc(), x, y); }
    // The darkest pixel's sum of red, green and blue.
    int Darkest(const CRect& r) const
    {
        // Starts at white, 765, so a rectangle with no pixels in it gives 765 rather than failing.
        // Right and bottom are exclusive, as in any RECT.
        int darkest = 3 * 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = Pixel(x, y);
                darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
            }
        return darkest;
    }
    // How many pixels of the rectangle have the colour.
    int Count(const CRect& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }

private:
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Installs the fixed measurer for one scope. The measurer is global and held by pointer, so it is
// taken out in the destructor body, before the member dies. Scopes do not nest: the end of an
// inner one leaves nullptr, not the outer measurer.
class CFixedWidths {
public:
    CFixedWidths() { gdi::SetTextMeasurer(&m_fixed); }
    ~CFixedWidths() { gdi::SetTextMeasurer(nullptr); }

private:
    gdi::CFixedTextMeasurer m_fixed;
};

// Drawing loads the engine, which takes the desktop's colours and metrics:
// loaded first, what a control reads when it is made is what it draws with.
class CDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
};

// Sends at once, with x and y in the window's client coordinates; values below zero or past the
// size stand for a captured mouse outside it. The cursor position is not touched, so code that
// asks for the cursor needs SetCursorPos as well.
void Mouse(CWnd& window, UINT message, int x, int y, UINT flags = 0)
{
    window.SendMessage(message, flags, MakePointParam(x, y));
}

// ---- The flat button ------------------------------------------------------------------

class FlatButtonTest : public CDrawingTest {
protected:
    FlatButtonTest()
    {
        // The button is 100 by 24, so in its own coordinates x = 150 and x = -3 are outside and x
        // = 5 is inside.
        const CRect place(10, 10, 110, 34);
        m_button.Create(&m_parent, kButtonId, &place);
    }
    // Pumps before reading, so commands still in the queue and timer ticks now due are counted.
    // The parent's list is not cleared between calls, so counts add up over a test.
    std::vector<UINT> Commands()
    {
        wintypes::PumpMessages();
        return m_parent.m_commands;
    }
    // The pointer over a point of the button.
    void PointerAt(int x, int y)
    {
        // Sets the cursor without sending a mouse message. A test can therefore let the messages
        // say one place and the cursor another.
        POINT at{x, y};
        m_button.ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
    }

    // Declared first so that the button's timers start and end under the manual clock; the parent
    // comes before the button so that it outlives its child.
    wintypes::CScopedManualClock m_clock;
    CParent m_parent;
    CFlatButton m_button;
};

struct MouseStep {
    UINT message;
    int x, y;
    UINT flags;
};

struct ClickRow {
    const char* name;
    std::vector<MouseStep> steps;
    bool hot, pressed;
    // Commands expected after the last step, not for each step.
    int commands;
};

class FlatButtonClicks : public FlatButtonTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(FlatButtonClicks, CommandOnlyForAReleaseInside)
{
    for (const MouseStep& step : GetParam().steps)
        Mouse(m_button, step.message, step.x, step.y, step.flags);
    EXPECT_EQ(m_button.IsHot(), GetParam().hot);
    EXPECT_EQ(m_button.IsPressed(), GetParam().pressed);
    // In these rows the button holds the capture exactly while it is hot. The capture is what lets
    // it see the pointer move off, so losing one without the other would leave it stuck hot.
    EXPECT_EQ(CWnd::GetCapture() == &m_button, GetParam().hot);
    EXPECT_EQ(static_cast<int>(Commands().size()), GetParam().commands);
    // Rows that end hot still hold the capture, which is global and would carry over into the next
    // test.
    ReleaseCapture();
}

// With the button held, leaving at x = 150 lifts the press but keeps the control hot, so that
// coming back at x = 20 can press it again. Without a held button, leaving at x = -3 ends hot at
// once.
INSTANTIATE_TEST_SUITE_P(
    Steps, FlatButtonClicks,
    ::testing::Values(
        ClickRow{"hoverMakesHot", {{WM_MOUSEMOVE, 5, 5, 0}}, true, false, 0},
        ClickRow{"clickInside",
                 {{WM_MOUSEMOVE, 5, 5, 0}, {WM_LBUTTONDOWN, 5, 5, MK_LBUTTON}, {WM_LBUTTONUP, 5, 5, 0}},
                 true, false, 1},
        ClickRow{"pressThenLeaveUnpresses",
                 {{WM_MOUSEMOVE, 5, 5, 0}, {WM_LBUTTONDOWN, 5, 5, MK_LBUTTON}, {WM_MOUSEMOVE, 150, 5, MK_LBUTTON}},
                 true, false, 0},
        ClickRow{"releaseOutsideLeavesItFlat",
                 {{WM_MOUSEMOVE, 5, 5, 0},
                  {WM_LBUTTONDOWN, 5, 5, MK_LBUTTON},
                  {WM_MOUSEMOVE, 150, 5, MK_LBUTTON},
                  {WM_LBUTTONUP, 150, 5, 0}},
                 false, false, 0},
        ClickRow{"backInsidePressesAgain",
                 {{WM_MOUSEMOVE, 5, 5, 0},
                  {WM_LBUTTONDOWN, 5, 5, MK_LBUTTON},
                  {WM_MOUSEMOVE, 150, 5, MK_LBUTTON},
                  {WM_MOUSEMOVE, 20, 5, MK_LBUTTON}},
                 true, true, 0},
        ClickRow{"leavingWithoutButtonEndsHot", {{WM_MOUSEMOVE, 5, 5, 0}, {WM_MOUSEMOVE, -3, 5, 0}}, false, false, 0}),
    RowName<ClickRow>);

struct RepeatRow {
    const char* name;
    bool notify;
    bool inside;
    // Commands before the release. The release inside adds one more in each row, whether or not
    // the button repeated.
    int whileHeld;
};

class FlatButtonRepeats : public FlatButtonTest, public ::testing::WithParamInterface<RepeatRow> {};

TEST_P(FlatButtonRepeats, EveryTickOnceTheDelayHasPassed)
{
    m_button.SetNotifyOnRepeat(GetParam().notify);
    // The messages press at 5, 5 in each row while the cursor may rest at 300. The row with no
    // repeat shows that the repeat goes by the cursor's real position, not by the last mouse
    // message.
    PointerAt(GetParam().inside ? 5 : 300, 5);
    Mouse(m_button, WM_MOUSEMOVE, 5, 5);
    Mouse(m_button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // Moved in steps with a pump after each, so that ticks are delivered one by one; overdue timer
    // messages may be merged into one after a single long jump. Pumps at 100 and 200 ms bring
    // nothing, those from 300 to 1000 ms one command each, which makes 8.
    for (int ms = 0; ms < 1000; ms += 100) {
        m_clock.Advance(100);
        wintypes::PumpMessages();
    }
    EXPECT_EQ(static_cast<int>(Commands().size()), GetParam().whileHeld);
    Mouse(m_button, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(static_cast<int>(Commands().size()), GetParam().whileHeld + 1);
    // Released: the timer is gone.
    m_clock.Advance(500);
    // Commands pumps the queue itself, so a timer still alive after the release would add to the
    // count here.
    EXPECT_EQ(static_cast<int>(Commands().size()), GetParam().whileHeld + 1);
    ReleaseCapture();
}

INSTANTIATE_TEST_SUITE_P(Held, FlatButtonRepeats,
                         ::testing::Values(RepeatRow{"repeatsFrom300ms", true, true, 8},
                                           RepeatRow{"noRepeatWithoutNotify", false, true, 0},
                                           RepeatRow{"noRepeatWithThePointerOutside", true, false, 0}),
                         RowName<RepeatRow>);

struct PlaceRow {
    const char* name;
    const char* text;
    bool image;
    bool imageLeft;
    const char* shown;
    int textCentre;
    // Compared only in rows with an image; the 0 in the row without one has no meaning.
    int imageLeftX;
};

class FlatButtonPlaces : public FlatButtonTest, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(FlatButtonPlaces, TextAndImageShareTheWidthByThirds)
{
    CFixedWidths widths;   // 4 pixels a character in the 8-point font
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_MASK, 1, 1));
    // The resource object offers the picture under id 7701, so it has to exist before LoadBitmap
    // asks for that id.
    CImageResource resource(CImageResource::Kind::Bitmap, 7701, 16, 16, std::vector<COLORREF>(256, RGB(200, 0, 0)));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(7701));
    // The mask colour is green, which the picture does not contain, so the whole 16 by 16 square
    // stays red and its middle can be tested below.
    ASSERT_EQ(images.Add(&bitmap, RGB(0, 255, 0)), 0);
    m_button.SetWindowText(GetParam().text);
    if (GetParam().image)
        m_button.SetImage(&images, 0);
    m_button.SetImageOnLeftOfText(GetParam().imageLeft);
    CMemoryDC dc(100, 24);
    m_button.Paint(&dc);
    // The layout is the one left by the last Paint, so the button has to be painted before it is
    // read.
    const CFlatButton::CLayout& layout = m_button.GetLastLayout();
    // The frame and two pixels above and below the text are the margins.
    EXPECT_EQ(layout.content, CRect(1, 3, 99, 21));
    EXPECT_EQ(layout.text, GetParam().shown);
    EXPECT_EQ(layout.textCentre, GetParam().textCentre);
    if (GetParam().image) {
        EXPECT_EQ(layout.image.left, GetParam().imageLeftX);
        EXPECT_EQ(dc.Pixel(layout.image.left + 8, layout.image.top + 8), RGB(200, 0, 0));
    }
    // The face in the named colour, the frame in the outline colour, both
    // above the text's band: the layout is the fixed measurer's but the
    // glyphs are drawn in the desktop's face at its size, wider, so a cut
    // text runs over the frame's sides.
    EXPECT_EQ(dc.Pixel(50, 2), GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
    EXPECT_EQ(dc.Pixel(0, 1), GetNamedColor(NC_CALENDAR_BUTTON_OUTLINE));
}

// Space left over is split in three with whole-number division. Hello is 5 * 4 = 20 wide: with the
// image left it starts at 1 + 62 / 3 = 21 and the text's centre is 1 + 2 * 62 / 3 + 16 + 10 = 68.
// In the cut row 82 / 4 gives 20 characters, 80 pixels, and the gap of 2 gives 0 before the image
// and 1 before the text, so the centre is 1 + 1 + 16 + 40 = 58.
INSTANTIATE_TEST_SUITE_P(
    Layout, FlatButtonPlaces,
    ::testing::Values(PlaceRow{"textAloneIsCentred", "Hello", false, true, "Hello", 50, 0},
                      // gap = 98 - 20 - 16 = 62: the image 62 / 3 from the left.
                      PlaceRow{"imageOnTheLeft", "Hello", true, true, "Hello", 68, 21},
                      PlaceRow{"imageOnTheRight", "Hello", true, false, "Hello", 31, 62},
                      // 98 - 16 leaves room for 20 characters.
                      PlaceRow{"cutToWhatFits", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, true, "ABCDEFGHIJKLMNOPQRST", 58, 1}),
    RowName<PlaceRow>);

// Measured and drawn in the same font (the desktop's, which the dialog face
// stands for), a cut text stays inside the frame.
TEST_F(FlatButtonTest, ACutTextInTheDrawnFontStaysInsideTheFrame)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_MASK, 1, 1));
    m_button.SetImage(&images, 0);
    m_button.SetWindowText("ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    CMemoryDC dc(100, 24);
    m_button.Paint(&dc);
    const std::string shown = m_button.GetLastLayout().text;
    EXPECT_GT(shown.size(), 3u);
    // The text is 53 characters long, so fewer than 26 means it was cut within the first alphabet.
    // Bounds are used because the desktop's font, unlike the fixed measurer, has no widths known
    // in advance.
    EXPECT_LT(shown.size(), 26u) << "cut to what fits";
    const COLORREF outline = GetNamedColor(NC_CALENDAR_BUTTON_OUTLINE);
    // The column is one pixel wide and 24 high, so 24 means that no glyph has painted over the
    // frame at any height.
    EXPECT_EQ(dc.Count(CRect(0, 0, 1, 24), outline), 24) << "the left side of the frame";
    EXPECT_EQ(dc.Count(CRect(99, 0, 100, 24), outline), 24) << "the right side of the frame";
    EXPECT_LT(dc.Darkest(CRect(20, 3, 98, 21)), 3 * 128) << "the text is drawn";
}

TEST_F(FlatButtonTest, MinimumSizeAddsTheMarginsToImageAndText)
{
    CFixedWidths widths;
    // With neither text nor image the margins alone remain, 3 pixels on each side.
    EXPECT_EQ(m_button.GetMinimumButtonSize(), CSize(6, 6));
    m_button.SetWindowText("Hello");
    TEXTMETRICA metrics{};
    HDC screen = GetDC(nullptr);
    LOGFONTA font{};
    // Eight points at 96 dots an inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks
    // for character height rather than cell height. The expected line height is read from this
    // font instead of being written as a number.
    font.lfHeight = -11;
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(screen, made);
    GetTextMetricsA(screen, &metrics);
    // A font must not be deleted while a DC still has it selected.
    SelectObject(screen, old);
    DeleteObject(made);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(m_button.GetMinimumButtonSize(), CSize(20 + 6, metrics.tmHeight + 6));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_MASK, 1, 1));
    m_button.SetImage(&images, 0);
    // Widths add up: image 16, margins 6, 8 more when both are present, text 20, together 50.
    // Heights do not add; the taller of image and text counts.
    EXPECT_EQ(m_button.GetMinimumButtonSize(), CSize(16 + 6 + 8 + 20, std::max<int>(16, metrics.tmHeight) + 6));
}

TEST_F(FlatButtonTest, HotAndPressedEdgesAndOwnColours)
{
    CMemoryDC dc(100, 24);
    Mouse(m_button, WM_MOUSEMOVE, 5, 5);
    m_button.Paint(&dc);
    EXPECT_EQ(dc.Pixel(0, 0), GetSysColor(COLOR_3DLIGHT));       // raised
    Mouse(m_button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    m_button.Paint(&dc);
    EXPECT_EQ(dc.Pixel(0, 0), GetSysColor(COLOR_3DSHADOW));      // sunken
    Mouse(m_button, WM_LBUTTONUP, 5, 5);
    ReleaseCapture();
    // A release inside leaves the button hot, so the flag is cleared by hand; otherwise the hot
    // edge would still cover the corner pixel tested next.
    m_button.m_bHot = false;
    m_button.SetDrawFrame(false);
    m_button.SetOwnBackGroundColor(RGB(1, 2, 3));
    m_button.Paint(&dc);
    EXPECT_EQ(dc.Pixel(0, 0), RGB(1, 2, 3));
    // The sunken edge is drawn here although the frame is switched off and nothing is pressed.
    m_button.SetAlwaysPressed(true);
    m_button.Paint(&dc);
    EXPECT_EQ(dc.Pixel(0, 0), GetSysColor(COLOR_3DSHADOW));
}

// ---- The flat combo box --------------------------------------------------------------

class FlatComboTest : public CDrawingTest {
protected:
    FlatComboTest()
    {
        // The box is 120 by 22, the size of the DC that the frame test paints into. Abacus gets
        // index 0 and Beta index 1.
        m_combo.CreateEx(0, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, "", CRect(10, 10, 130, 32), &m_parent, 601);
        m_combo.AddString("Abacus");
        m_combo.AddString("Beta");
    }
    static constexpr DWORD CBS_DROPDOWN = 0x2;
    wintypes::CScopedManualClock m_clock;
    CParent m_parent;
    CFlatComboBox m_combo;
};

struct FrameRow {
    const char* name;
    bool focus;
    bool pointerOver;
    bool buttonDown;
    bool enabled;
    CFlatComboBox::STATE state;
    // The colour fields hold system colour indexes, not colours. They are looked up while the test
    // runs, so the rows hold for whatever colours the desktop gives.
    int outerTopLeft;         // COLOR_ number of pixel (0, 0)
    int innerTopLeft;         // of pixel (1, 1)
    int buttonY;              // a line of the drop button's shading
    int buttonColour;         // its COLOR_ number
};

class FlatComboFrames : public FlatComboTest, public ::testing::WithParamInterface<FrameRow> {};

TEST_P(FlatComboFrames, RaisedWhileHoveredOrFocusedPressedWhileHeld)
{
    const FrameRow& row = GetParam();
    m_combo.EnableWindow(row.enabled ? TRUE : FALSE);
    // In the parent's coordinates the box covers 10 to 130 across and 10 to 32 down, so 20 lies
    // over it and 300 does not.
    POINT at{row.pointerOver ? 20 : 300, 20};
    m_parent.ClientToScreen(&at);
    SetCursorPos(at.x, at.y);
    if (row.focus)
        m_combo.SendMessage(WM_SETFOCUS);
    // The same point inside the box is sent in each row, even where the cursor is away. The
    // message only makes the box look again; the state follows the cursor, the focus and the key
    // state.
    Mouse(m_combo, WM_MOUSEMOVE, 10, 10);
    if (row.buttonDown) {
        // No button message is sent: the press is seen from the key state once time has passed.
        // The key is let go again right after the pump because key state is global, and the drawn
        // state stays pressed since the clock no longer moves.
        SetKeyDown(VK_LBUTTON, true);
        m_clock.Advance(10);
        wintypes::PumpMessages();
        SetKeyDown(VK_LBUTTON, false);
    }
    EXPECT_EQ(m_combo.GetDrawnState(), row.state);
    CMemoryDC dc(120, 22);
    m_combo.PaintFrame(&dc);
    EXPECT_EQ(dc.Pixel(0, 0), GetSysColor(row.outerTopLeft));
    EXPECT_EQ(dc.Pixel(1, 1), GetSysColor(row.innerTopLeft));
    // The drop button, two pixels in on the right, and its shading.
    const int buttonLeft = 120 - 2 - m_combo.GetDropButtonWidth();
    EXPECT_EQ(dc.Pixel(buttonLeft + 5, row.buttonY), GetSysColor(row.buttonColour));
}

INSTANTIATE_TEST_SUITE_P(
    States, FlatComboFrames,
    ::testing::Values(
        FrameRow{"awayIsNormal", false, false, false, true, CFlatComboBox::FC_NORMAL, COLOR_3DFACE, COLOR_3DFACE, 2,
                 COLOR_3DHIGHLIGHT},
        FrameRow{"hoverIsRaised", false, true, false, true, CFlatComboBox::FC_RAISED, COLOR_3DSHADOW, COLOR_3DFACE, 2,
                 COLOR_3DHIGHLIGHT},
        FrameRow{"focusIsRaised", true, false, false, true, CFlatComboBox::FC_RAISED, COLOR_3DSHADOW, COLOR_3DFACE, 2,
                 COLOR_3DHIGHLIGHT},
        FrameRow{"heldIsPressed", false, true, true, true, CFlatComboBox::FC_PRESSED, COLOR_3DSHADOW, COLOR_3DFACE, 3,
                 COLOR_3DSHADOW},
        FrameRow{"disabledIsHighlightWithoutShading", false, false, false, false, CFlatComboBox::FC_NORMAL,
                 COLOR_3DFACE, COLOR_3DHIGHLIGHT, 2, COLOR_3DFACE}),
    RowName<FrameRow>);

TEST_F(FlatComboTest, TypingCompletesFromTheListAndMarksTheCompletedPart)
{
    m_combo.SetWindowText("ab");
    // Puts the caret behind the typed letters, as typing would. The box takes the selection from
    // here, since there is no real edit field to ask.
    m_combo.TakeEditSel(2, 2);
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(601, CBN_EDITUPDATE), reinterpret_cast<LPARAM>(m_combo.GetSafeHwnd()));
    EXPECT_EQ(m_combo.GetWindowText(), "Abacus");
    EXPECT_EQ(m_combo.GetCurSel(), 0);
    // The low word is the start and the high word the end: the two typed letters stay unselected
    // and acus, 2 to 6, is marked, so the next key replaces it. The match ignores case and the
    // text takes the list's spelling.
    EXPECT_EQ(m_combo.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 6)));
    // Nothing begins so: the typed text stays with its selection.
    m_combo.SetWindowText("xy");
    m_combo.TakeEditSel(1, 1);
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(601, CBN_EDITUPDATE), reinterpret_cast<LPARAM>(m_combo.GetSafeHwnd()));
    EXPECT_EQ(m_combo.GetWindowText(), "xy");
    EXPECT_EQ(m_combo.GetEditSel(), static_cast<DWORD>(MAKELONG(1, 1)));
    // Alt and a letter stop at the box.
    MSG sysChar{m_combo.GetSafeHwnd(), WM_SYSCHAR, 'a', 0, 0};
    // TRUE means that the message is used up and goes no further.
    EXPECT_TRUE(m_combo.PreTranslateMessage(&sysChar));
}

// ---- The image button -----------------------------------------------------------------

struct AlignRow {
    const char* name;
    // A sum of style bits. In the rows below, bit 1 is set wherever a text rectangle is expected,
    // and bit 4 wherever the image is centred in the height, at (24 - 16) / 2 = 4.
    DWORD style;
    CRect image;
    CRect text;
    CRect focus;
};

class ImageButtonLayout : public CDrawingTest, public ::testing::WithParamInterface<AlignRow> {};

class ImageButtonTest : public CDrawingTest {};

TEST_P(ImageButtonLayout, PlacesImageTextAndFocusByTheStyleBits)
{
    CParent parent;
    CImageResource resource(CImageResource::Kind::Bitmap, 7702, 16, 16, std::vector<COLORREF>(256, RGB(0, 0, 200)));
    CImageButton button;
    ASSERT_TRUE(button.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "Go", CRect(0, 0, 100, 24), &parent, 700));
    button.SetAlignStyle(GetParam().style);
    ASSERT_EQ(button.SetButtonImage(7702, RGB(255, 0, 255)), 1);
    EXPECT_EQ(button.GetImageRect(), GetParam().image);
    EXPECT_EQ(button.GetTextRect(), GetParam().text);
    EXPECT_EQ(button.GetFocusRect(), GetParam().focus);
}

// The button is 100 by 24 with a 16-pixel image. In the first row the image ends at 22, the text
// runs from 22 + 6 = 28 to 100 - 6 = 94, and the focus rectangle is the text's grown by 2 on each
// side. Rectangles are compared as computed, not normalised, so the bottom may lie above the top.
// Centred across, the image starts at (100 - 16) / 2 = 42.
INSTANTIATE_TEST_SUITE_P(
    Styles, ImageButtonLayout,
    ::testing::Values(
        AlignRow{"defaultTextBesideTheImage", 37, CRect(6, 4, 22, 20), CRect(28, 6, 94, 18), CRect(26, 4, 96, 20)},
        AlignRow{"imageOnTheRight", 1 + 2 + 4, CRect(78, 4, 94, 20), CRect(6, 6, 72, 18), CRect(4, 4, 74, 20)},
        AlignRow{"imageAtTheBottom", 1 + 8, CRect(6, 6, 22, 22), CRect(6, 6, 94, 0), CRect(4, 4, 96, 2)},
        AlignRow{"imageAtTheTopTextBelow", 1, CRect(6, 6, 22, 22), CRect(6, 28, 94, 18), CRect(4, 26, 96, 20)},
        AlignRow{"centredAcross", 16, CRect(42, 6, 58, 22), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)},
        AlignRow{"noTextNoRectangles", 4, CRect(6, 4, 22, 20), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)}),
    RowName<AlignRow>);

TEST_F(ImageButtonTest, ADisabledButtonEmbossesItsPictureAndGreysItsText)
{
    CParent parent;
    // A blue square of 8 by 8 in the middle of the transparent colour, so the counts below can
    // expect exactly 64 blue pixels.
    std::vector<COLORREF> pixels(256, RGB(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] = RGB(0, 0, 200);
    CImageResource resource(CImageResource::Kind::Bitmap, 7703, 16, 16, pixels);
    CImageButton button;
    ASSERT_TRUE(button.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "Go", CRect(0, 0, 100, 24), &parent, 700));
    ASSERT_EQ(button.SetButtonImage(7703, RGB(255, 0, 255)), 1);
    EXPECT_EQ(button.SetButtonImage(7799, RGB(255, 0, 255)), 0);
    // An unknown id gives 0; the picture is set again so that the drawing below does not depend on
    // what the failed call left behind.
    ASSERT_EQ(button.SetButtonImage(7703, RGB(255, 0, 255)), 1);
    // Each call draws on a fresh white DC. It is handed back by pointer because the object owns
    // its bitmap and must stay alive while the pixels are read.
    auto draw = [&](UINT state) {
        auto dc = std::make_unique<CMemoryDC>(100, 24);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hDC = dc->GetSafeHdc();
        item.rcItem = RECT{0, 0, 100, 24};
        button.DrawItem(&item);
        return dc;
    };
    // The image lies at 6, 4 in the button and the square starts 4 pixels into the image, which
    // gives 10 to 18 across and 8 to 16 down.
    const CRect square(6 + 4, 4 + 4, 6 + 12, 4 + 12);
    auto enabled = draw(0);
    EXPECT_EQ(enabled->Count(square, RGB(0, 0, 200)), 64);
    // The transparent colour shows the face.
    EXPECT_EQ(enabled->Pixel(7, 5), GetSysColor(COLOR_3DFACE));
    auto disabled = draw(ODS_DISABLED);
    EXPECT_EQ(disabled->Count(square, RGB(0, 0, 200)), 0);
    EXPECT_EQ(disabled->Pixel(11, 9), GetSysColor(COLOR_3DSHADOW));
    // The embossing is a shadow copy at the square's place over a highlight copy one pixel down
    // and right. This pixel lies just past the square's corner, where only the highlight copy
    // reaches.
    EXPECT_EQ(disabled->Pixel(18, 16), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(disabled->Pixel(7, 5), GetSysColor(COLOR_3DFACE));
    // The text: dark when enabled, no darker than the grey text colour when
    // not (the light copy beside it lighter still).
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    EXPECT_LT(enabled->Darkest(button.GetTextRect()), 200);
    // The 6 allows a difference of 2 in each of the three channels. Bounds are used for text
    // because its glyph edges may be blended with the ground.
    EXPECT_GE(disabled->Darkest(button.GetTextRect()), GetRValue(grey) + GetGValue(grey) + GetBValue(grey) - 6);
    EXPECT_LT(disabled->Darkest(button.GetTextRect()), 3 * 200);
}

TEST_F(ImageButtonTest, AClickReleasedInsideTellsTheParent)
{
    CParent parent;
    CImageButton button;
    ASSERT_TRUE(button.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "Go", CRect(0, 0, 100, 24), &parent, 700));
    Mouse(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_TRUE(button.IsPushed());
    Mouse(button, WM_LBUTTONUP, 5, 5);
    Mouse(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(button, WM_MOUSEMOVE, 150, 5, MK_LBUTTON);
    EXPECT_FALSE(button.IsPushed());
    Mouse(button, WM_LBUTTONUP, 150, 5);
    // One entry for two presses: the second was released outside. The list is read without
    // pumping, so the command has to arrive while the release is being handled, unlike in the flat
    // button's tests.
    EXPECT_EQ(parent.m_commands, std::vector<UINT>{700});
}

// ---- The sliders -----------------------------------------------------------------------

// Keeps the notifications in order.
class CRecordingSlider : public CSlabSlider {
public:
    // The number is what the slider passed: the earlier current index for select and new, and the
    // position argument for last. The overrides do not call the base class, so nothing it would do
    // there happens in these tests.
    std::vector<std::pair<std::string, int>> m_heard;
    using CSlabSlider::ReSort;

protected:
    void OnSelect(int previous) override { m_heard.emplace_back("select", previous); }
    void OnNewPosition(int previous) override { m_heard.emplace_back("new", previous); }
    void OnLastPosition(int position) override { m_heard.emplace_back("last", position); }
};

class SliderTest : public CDrawingTest {
protected:
    // 102 pixels high: a usable height of 100, a pixel for 10 positions.
    SliderTest() { m_slider.Create(CRect(10, 10, 40, 112), &m_parent, 801, &m_parent); }
    // Copies the slabs by value, so a list taken earlier does not change when the slider moves or
    // deletes slabs.
    std::vector<CSlab> Slabs() const
    {
        std::vector<CSlab> slabs;
        for (int i = 0; i < m_slider.GetSize(); ++i)
            slabs.push_back(*m_slider.GetAt(i));
        return slabs;
    }
    CParent m_parent;
    CRecordingSlider m_slider;
};

struct MapRow {
    const char* name;
    int resolution, step, pixel;
    int position;
};

class SliderMapping : public SliderTest, public ::testing::WithParamInterface<MapRow> {};

TEST_P(SliderMapping, PixelsToPositionsSnapToTheStep)
{
    m_slider.SetResolution(GetParam().resolution);
    m_slider.SetResStep(GetParam().step);
    EXPECT_EQ(m_slider.GetHeight(), 100);
    EXPECT_EQ(m_slider.Map2Pos(GetParam().pixel), GetParam().position);
}

// The usable height starts at pixel 1, so the position is (pixel - 1) * resolution / 100, cut down
// to a multiple of the step. Pixel 51 gives 500, and 33 whole steps of 15 make 495. Pixel 56 at
// resolution 10 gives 5.5, cut to 5. Both ends can be reached: pixel 1 is 0 and pixel 101 is 1000.
INSTANTIATE_TEST_SUITE_P(Cases, SliderMapping,
                         ::testing::Values(MapRow{"step15AtFifty", 1000, 15, 51, 495},
                                           MapRow{"stepOneTopMargin", 1000, 1, 1, 0},
                                           MapRow{"stepOneBottom", 1000, 1, 101, 1000},
                                           MapRow{"coarseResolution", 10, 1, 56, 5},
                                           MapRow{"stepDropsTheRest", 1000, 100, 100, 900}),
                         RowName<MapRow>);

TEST_F(SliderTest, SlabsKeepTheirOrderAndTheCurrentOne)
{
    // Indexes outside the slabs are asserted on purpose.
    testsupport::CExpectedAssertions outside({"SlabIndex"});
    EXPECT_EQ(m_slider.Add(10, 20, 1), 0);
    // Add returns the index at which the slab landed. Slabs are ordered by top, then by bottom, so
    // 10 to 15 goes before 10 to 20.
    EXPECT_EQ(m_slider.Add(5, 30, 2), 0);
    EXPECT_EQ(m_slider.Add(10, 15, 3), 1);
    EXPECT_EQ(Slabs(), (std::vector<CSlab>{{5, 30, 2}, {10, 15, 3}, {10, 20, 1}}));
    m_slider.SetCurrentPos(2, false);
    m_slider.Add(0, 1, 4);   // before the current one: it moves up
    EXPECT_EQ(m_slider.GetCurrentPos(), 3);
    m_slider.DeleteAt(0);
    EXPECT_EQ(m_slider.GetCurrentPos(), 2);
    // An index of -1 is asserted, yet it removes the current slab: three slabs become two and none
    // is current afterwards.
    m_slider.DeleteAt(-1);
    EXPECT_EQ(m_slider.GetCurrentPos(), -1);
    EXPECT_EQ(m_slider.GetSize(), 2);
    // The slab moved is put back in order, and stays the current one.
    m_slider.SetCurrentPos(0, false);
    // GetAt hands out the slab itself, not a copy. Writing to it can break the order, which lasts
    // until ReSort moves the slab and returns its new index, here 1, behind the slab at 10.
    m_slider.GetAt(0)->m_nTop = 50;
    m_slider.GetAt(0)->m_nBottom = 60;
    EXPECT_EQ(m_slider.ReSort(0), 1);
    EXPECT_EQ(m_slider.GetCurrentPos(), 1);
    EXPECT_THROW(m_slider.GetAt(5), CQBXException);
    // Returns the size in force before the call: 1 at first, then the 50 just set.
    EXPECT_EQ(m_slider.SetMinSlabSize(50), 1);
    EXPECT_EQ(m_slider.SetMinSlabSize(-1), 50);
    m_slider.Reset();
    EXPECT_TRUE(m_slider.IsEmpty());
    EXPECT_EQ(m_slider.GetCurrentPos(), -1);
}

struct DragRow {
    const char* name;
    int pressY, moveY;
    int mode;
    CSlab after;
};

class SliderDrags : public SliderTest, public ::testing::WithParamInterface<DragRow> {};

TEST_P(SliderDrags, MovesAndEdgesStayInRangeAndAtTheMinimumSize)
{
    m_slider.SetMinSlabSize(50);
    m_slider.Add(400, 600, RGB(255, 0, 0));   // pixels 41 to 61, grab zones of 5
    m_slider.SetCurrentPos(0, false);
    Mouse(m_slider, WM_LBUTTONDOWN, 5, GetParam().pressY, MK_LBUTTON);
    EXPECT_EQ(m_slider.GetDragMode(), GetParam().mode);
    Mouse(m_slider, WM_MOUSEMOVE, 5, GetParam().moveY, MK_LBUTTON);
    // Read before the release: the slab follows the mouse during the drag, not at its end.
    EXPECT_EQ(*m_slider.GetAt(0), GetParam().after);
    Mouse(m_slider, WM_LBUTTONUP, 5, GetParam().moveY);
    EXPECT_FALSE(m_slider.IsDragging());
}

// A drag moves by the distance from the press, 10 positions a pixel. Pressing at 42, one pixel
// below the edge, and moving to 21 takes 210 off 400 and gives 190. A whole slab that would leave
// 0 to 1000 is refused, not clamped: 50 pixels down would be 900 to 1100. An edge is held instead:
// 53 pixels down would put the top at 930, so it stops at 600 - 50 = 550.
INSTANTIATE_TEST_SUITE_P(
    Drags, SliderDrags,
    ::testing::Values(DragRow{"moveDown", 51, 71, CSlabSlider::kMove, {600, 800, RGB(255, 0, 0)}},
                      DragRow{"moveOutOfRangeRefused", 51, 101, CSlabSlider::kMove, {400, 600, RGB(255, 0, 0)}},
                      DragRow{"moveAboveTheTopRefused", 51, 1, CSlabSlider::kMove, {400, 600, RGB(255, 0, 0)}},
                      DragRow{"topEdgeHeldAtTheMinimum", 42, 95, CSlabSlider::kTopEdge, {550, 600, RGB(255, 0, 0)}},
                      DragRow{"topEdgeUp", 42, 21, CSlabSlider::kTopEdge, {190, 600, RGB(255, 0, 0)}},
                      DragRow{"bottomEdgeHeldAtTheMinimum", 60, 20, CSlabSlider::kBottomEdge, {400, 450, RGB(255, 0, 0)}},
                      DragRow{"bottomEdgeDown", 60, 80, CSlabSlider::kBottomEdge, {400, 800, RGB(255, 0, 0)}}),
    RowName<DragRow>);

TEST_F(SliderTest, ARightClickRestoresTheSlabAndTheReleaseTellsNothing)
{
    m_slider.Add(100, 200, 1);
    m_slider.Add(400, 600, 2);
    Mouse(m_slider, WM_LBUTTONDOWN, 5, 51, MK_LBUTTON);
    // Forty pixels up take 400 off both ends, 400 to 600 becoming 0 to 200. That sorts before 100
    // to 200, so the dragged slab changes from index 1 to index 0 and stays the current one.
    Mouse(m_slider, WM_MOUSEMOVE, 5, 11, MK_LBUTTON);   // before the first slab now
    EXPECT_EQ(m_slider.GetCurrentPos(), 0);
    EXPECT_EQ(*m_slider.GetAt(0), (CSlab{0, 200, 2}));
    // Ends the drag and puts back both the slab's place and its index. The restoring is not
    // reported as a new position, and the left release that follows finds no drag to end.
    Mouse(m_slider, WM_RBUTTONUP, 5, 11);
    EXPECT_EQ(Slabs(), (std::vector<CSlab>{{100, 200, 1}, {400, 600, 2}}));
    EXPECT_EQ(m_slider.GetCurrentPos(), 1);
    EXPECT_FALSE(m_slider.IsDragging());
    Mouse(m_slider, WM_LBUTTONUP, 5, 11);
    // Selected, moved once; no end of a drag.
    EXPECT_EQ(m_slider.m_heard, (std::vector<std::pair<std::string, int>>{{"select", -1}, {"new", 1}}));
}

TEST_F(SliderTest, NotificationsComeInOrderAndClicksStepThroughOverlaps)
{
    m_slider.Add(100, 500, 1);   // pixels 11 to 51
    m_slider.Add(300, 700, 2);   // pixels 31 to 71
    auto click = [&](int y) {
        Mouse(m_slider, WM_LBUTTONDOWN, 5, y, MK_LBUTTON);
        Mouse(m_slider, WM_LBUTTONUP, 5, y);
    };
    // Pixel 41 is position 400, which lies in both slabs. With none current the first is taken,
    // and each further click goes on to the next slab under the pointer, wrapping round after the
    // last.
    click(41);
    EXPECT_EQ(m_slider.GetCurrentPos(), 0);
    click(41);
    EXPECT_EQ(m_slider.GetCurrentPos(), 1);
    click(41);
    EXPECT_EQ(m_slider.GetCurrentPos(), 0);
    // A drag of the first: moved twice, then its end.
    Mouse(m_slider, WM_LBUTTONDOWN, 5, 25, MK_LBUTTON);
    // Pixel 25 is position 240, which only the first slab covers, and it is already current, so
    // the press reports no selection. Two moves of one pixel add 10 each, from 100 to 120. The
    // clicks above did not move anything and so report no last position.
    Mouse(m_slider, WM_MOUSEMOVE, 5, 26, MK_LBUTTON);
    Mouse(m_slider, WM_MOUSEMOVE, 5, 27, MK_LBUTTON);
    Mouse(m_slider, WM_LBUTTONUP, 5, 27);
    EXPECT_EQ(*m_slider.GetAt(0), (CSlab{120, 520, 1}));
    EXPECT_EQ(m_slider.m_heard, (std::vector<std::pair<std::string, int>>{
                                    {"select", -1}, {"select", 0}, {"select", 1}, {"new", 0}, {"new", 0}, {"last", -1}}));
}

TEST_F(SliderTest, OverlapsAreHatchedInYellowOnBlack)
{
    m_slider.Add(200, 600, RGB(255, 0, 0));   // pixels 21 to 61
    m_slider.Add(400, 800, RGB(0, 0, 255));   // pixels 41 to 81
    CMemoryDC dc(30, 102);
    m_slider.Paint(&dc);
    // The slabs share positions 400 to 600, pixels 41 to 61. The rectangles leave out the sides
    // and the rows where one area meets the next, so border pixels do not disturb the exact
    // counts.
    const CRect overlap(2, 42, 28, 61), first(2, 22, 28, 40), second(2, 63, 28, 81);
    // The overlap is 26 by 19, 494 pixels. The lower bounds ask for a yellow pattern on mostly
    // black without fixing the exact hatch.
    EXPECT_GT(dc.Count(overlap, RGB(255, 255, 0)), 50);
    EXPECT_GT(dc.Count(overlap, RGB(0, 0, 0)), 200);
    EXPECT_EQ(dc.Count(overlap, RGB(255, 0, 0)) + dc.Count(overlap, RGB(0, 0, 255)), 0);
    EXPECT_EQ(dc.Count(first, RGB(255, 0, 0)), first.Width() * first.Height());
    EXPECT_EQ(dc.Count(second, RGB(0, 0, 255)), second.Width() * second.Height());
    // Nothing hatched where the slabs do not meet.
    EXPECT_EQ(dc.Count(first, RGB(255, 255, 0)) + dc.Count(second, RGB(255, 255, 0)), 0);
}

TEST_F(SliderTest, ThePlainSliderMarksItsPositionAndRefusesOneOutsideTheRange)
{
    CSlider plain;
    ASSERT_TRUE(plain.Create(CRect(50, 10, 80, 112), &m_parent, 802, nullptr));
    plain.SetResStep(1);
    // A press sets the position straight away: pixel 51 is (51 - 1) * 10 = 500.
    Mouse(plain, WM_LBUTTONDOWN, 5, 51, MK_LBUTTON);
    EXPECT_EQ(plain.GetCurrentPos(), 500);
    Mouse(plain, WM_MOUSEMOVE, 5, 200, MK_LBUTTON);   // beyond the end: refused
    EXPECT_EQ(plain.GetCurrentPos(), 500);
    Mouse(plain, WM_LBUTTONUP, 5, 200);
    // A position set by code is held to the same range as the mouse: 5000 is past 1000, so the old
    // value stays instead of being clamped to the end.
    plain.SetCurrentPos(5000, false);
    EXPECT_EQ(plain.GetCurrentPos(), 500);
    CMemoryDC dc(30, 102);
    plain.Paint(&dc);
    // The mark fills its own row, and the row below already shows the window colour again.
    EXPECT_EQ(dc.Pixel(10, plain.Map2Pix(500)), RGB(0, 255, 0));
    EXPECT_EQ(dc.Pixel(10, plain.Map2Pix(500) + 1), GetSysColor(COLOR_WINDOW));
}

}  // namespace
