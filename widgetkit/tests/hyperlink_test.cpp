// The static link control, headless: what a click opens (the scheme put in
// front only when the address has none, the control's text when no address
// was set), the underlined own font made only once the control has a font,
// and the colours, font, brush and cursor its parent's requests get.
#include "widgetkit/StaticHyperLink.h"

#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr UINT kLinkId = 1201;

// Has no handlers of its own, so the answers to messages sent to it below come from the control
// concerned.
class CParent : public CWnd {};

struct ClickRow {
    const char* name;
    const char* text;
    const char* address;   // nullptr: never set
    // The target the opener should receive, scheme included.
    const char* opened;
};

class HyperLinkClick : public ::testing::TestWithParam<ClickRow> {};

TEST_P(HyperLinkClick, OpensTheAddressWithTheSchemeInFrontWhenItHasNone)
{
    const ClickRow& row = GetParam();
    // Records the targets, so the test can compare them afterwards.
    ui::CScopedRecordingOpener opener;
    ui::CScopedHeadlessPrompt prompt;
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CStaticHyperLink link;
    ASSERT_TRUE(link.Create(row.text, WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 200, 30), &parent, kLinkId));
    // Without this call the control's text has to serve as the address.
    if (row.address)
        link.SetAddress(row.address);
    // The click arrives as the control's notification to its parent.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kLinkId, STN_CLICKED), reinterpret_cast<LPARAM>(link.GetSafeHwnd()));
    // Comparing with a list of one also checks that a single click opens the target once, not
    // twice.
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{row.opened});
    EXPECT_EQ(link.GetAddress(), row.address ? row.address : row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HyperLinkClick,
    ::testing::Values(ClickRow{"TextWithoutAddress", "www.example.org", nullptr, "http://www.example.org"},
                      ClickRow{"AddressOverText", "Our site", "example.org/help", "http://example.org/help"},
                      ClickRow{"AnHttpsAddressAsItStands", "Secure", "https://example.org/a", "https://example.org/a"},
                      ClickRow{"AMailAddressAsItStands", "Write", "mailto:info@example.org", "mailto:info@example.org"}),
    RowName<ClickRow>);

TEST(HyperLink, AControlWithoutAFontStaysUninitialisedUntilItHasOne)
{
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CStaticHyperLink link;
    ASSERT_TRUE(link.Create("x", WS_CHILD | SS_NOTIFY, CRect(0, 0, 50, 20), &parent, kLinkId));
    // Creation succeeds without a font; only the link's own font has to wait. The hand cursor is
    // there already.
    EXPECT_FALSE(link.IsInitialised());
    EXPECT_EQ(link.GetLinkFont(), nullptr);
    EXPECT_EQ(GetStandardCursorId(link.GetLinkCursor()), IDC_HAND);

    // Zeroed, so lfUnderline is off in the control's font, and the underline found later must have
    // been added by the link.
    LOGFONTA face{};
    face.lfHeight = -13;
    face.lfWeight = 700;
    std::strcpy(face.lfFaceName, "Liberation Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&face));
    link.SetFont(font);
    // Called again now that there is a font to derive from. Height, weight and face name must
    // carry over, with only the underline added.
    EXPECT_TRUE(link.InitStatic());
    ASSERT_TRUE(link.IsInitialised());
    LOGFONTA made{};
    ASSERT_NE(GetObjectA(link.GetLinkFont(), sizeof(made), &made), 0);
    EXPECT_TRUE(made.lfUnderline);
    EXPECT_EQ(made.lfHeight, -13);
    EXPECT_EQ(made.lfWeight, 700);
    EXPECT_STREQ(made.lfFaceName, "Liberation Sans");
    // Comparing handles shows that a repeated InitStatic keeps the font instead of making a second
    // one, so a handle already in use stays valid.
    HFONT first = link.GetLinkFont();
    link.InitStatic();   // made once
    EXPECT_EQ(link.GetLinkFont(), first);
}

TEST(HyperLink, ItsParentsColourRequestGetsBlueOnTransparentInTheLinkFontAndTheHollowBrush)
{
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    LOGFONTA face{};
    face.lfHeight = -12;
    std::strcpy(face.lfFaceName, "Liberation Serif");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&face));
    CStaticHyperLink link;
    // The other order from the test before: the font is set ahead of Create, so creation alone
    // must leave the link initialised, with no call of InitStatic here.
    link.SetFont(font, FALSE);
    ASSERT_TRUE(link.Create("x", WS_CHILD | SS_NOTIFY, CRect(0, 0, 50, 20), &parent, kLinkId));
    ASSERT_TRUE(link.IsInitialised());

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Neither black nor blue, so the blue found afterwards must have been set by the request.
    SetTextColor(dc, RGB(1, 2, 3));
    // The request carries the device context in wParam and the control in lParam; its result is
    // the background brush. Colour, background mode and font are set on the context itself.
    LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(link.GetSafeHwnd()));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetCurrentFont(dc), link.GetLinkFont());
    DeleteDC(dc);

    // Another static of the parent is not the link's to answer.
    CStatic plain;
    ASSERT_TRUE(plain.CreateEx(0, WS_CHILD, "y", CRect(0, 30, 50, 50), &parent, kLinkId + 1));
    HDC other = CreateCompatibleDC(nullptr);
    // Zero means that no brush was given, and the text colour is still the black a new device
    // context starts with.
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(other),
                                 reinterpret_cast<LPARAM>(plain.GetSafeHwnd())),
              0);
    EXPECT_EQ(GetTextColor(other), RGB(0, 0, 0));
    DeleteDC(other);

    ::SetCursor(nullptr);
    // The cursor was cleared just before, so the hand must come from this message. A true result
    // says the message was handled; the plain static returns false.
    EXPECT_TRUE(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.GetSafeHwnd()),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetStandardCursorId(::GetCursor()), IDC_HAND);
    EXPECT_FALSE(plain.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(plain.GetSafeHwnd()),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

}  // namespace
