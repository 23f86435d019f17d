// The web page window with the real browser component, offscreen, against
// a loopback web server: an offline copy shows while the server hears
// nothing, and the command again brings back the live page.
#include "itempanes/WebPageWnd.h"
#include "itempanes/tests/browser_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/WebPageNode.h"
#include "platform/ui/window.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

using browsertest::CPageServer;

class WebPageQt : public CFaceFirst, public WindowFixture {
protected:
    WebPageQt() : m_Site(testsupport::MakeTempFolder("web-site")) { m_Main.ShowWindow(SW_SHOW); }
    static std::string Text(CWebPageWnd& wnd)
    {
        browser::IBrowserDocument* document = wnd.GetBrowser()->GetDHtmlDocument();
        document->Flush();
        return document->GetBodyText();
    }
    static bool WaitShown(CWebPageWnd& wnd, const std::string& text)
    {
        return testsupport::RunQtUntil([&] { return wnd.IsPageShown() && Text(wnd).find(text) != std::string::npos; });
    }
    std::string m_Site;
};

TEST_F(WebPageQt, AnOfflineCopyShowsWithoutTheServerAndTheCommandAgainLoadsTheLivePage)
{
    CPageServer server(m_Site);
    testsupport::WriteFile(m_Site + "/page.html",
                           "<html><body><p>live words</p><img src=\"pic.png\">"
                           "<script>document.querySelector('p').append(' ran')</script></body></html>");
    browsertest::WritePng(m_Site + "/pic.png", QColor(0, 0, 255));
    auto* page = dynamic_cast<CWebPageNode*>(Doc().CreateNode(NT_WEB_PAGE, true));
    const std::string url = server.Url("/page.html");
    page->SetCaption("Page");
    page->SetLocationURL(url);
    m_File.GetFileItem()->AddNode(page);

    CWebPageWnd wnd;
    ASSERT_TRUE(Make(wnd, page, RECT {0, 0, 640, 480}));
    wnd.ShowWindow(SW_SHOW);
    ASSERT_NE(wnd.GetBrowser(), nullptr) << wnd.GetFallbackReason();
    // The page's own script runs in the live page.
    ASSERT_TRUE(WaitShown(wnd, "live words ran")) << Text(wnd);
    EXPECT_FALSE(wnd.IsOffline());
    EXPECT_EQ(server.Count("GET /page.html"), 1u) << server.GetLog();

    const std::string before = server.GetLog();
    wnd.OnMakeOffline();
    ASSERT_TRUE(page->IsOfflineContentAvailable(url));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsOffline() && wnd.IsPageShown(); }));
    ASSERT_TRUE(WaitShown(wnd, "live words"));
    // The copy ran nothing again and asked the server for nothing.
    EXPECT_EQ(Text(wnd).find("ran ran"), std::string::npos) << Text(wnd);
    EXPECT_EQ(server.GetLog(), before);
    EXPECT_EQ(wnd.GetAddressText(), url);
    CCmdUI offline;
    offline.m_nID = CWebPageWnd::ID_MAKE_OFFLINE;
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_MAKE_OFFLINE, CN_UPDATE_COMMAND_UI, &offline, nullptr));
    EXPECT_EQ(offline.GetState().check, 1);

    // Visiting the address again shows the copy.
    wnd.Navigate(url);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsOffline() && wnd.IsPageShown(); }));
    EXPECT_EQ(server.GetLog(), before);

    wnd.OnMakeOffline();
    EXPECT_FALSE(page->IsOfflineContentAvailable(url));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return server.Count("GET /page.html") == 2; })) << server.GetLog();
    ASSERT_TRUE(WaitShown(wnd, "live words ran"));
    EXPECT_FALSE(wnd.IsOffline());
    EXPECT_EQ(wnd.GetAddressText(), url);
}

}  // namespace
