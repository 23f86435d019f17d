// The web page window with the real browser component, offscreen, against
// a loopback web server: an offline copy shows while the server hears
// nothing, and the command again brings back the live page.
#include "itempanes/WebPageWnd.h"
#include "itempanes/tests/browser_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/WebPageNode.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/window.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/cupsserver.h"
#include "tests/support/qtwait.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

using browsertest::CPageServer;

// Base classes are constructed from left to right, so CFaceFirst is complete before WindowFixture
// makes its windows. The order of the two must stay.
class WebPageQt : public CFaceFirst, public WindowFixture {
protected:
    WebPageQt() : m_Site(testsupport::MakeTempFolder("web-site")) { m_Main.ShowWindow(SW_SHOW); }
    // The document is fetched anew on each call instead of being kept across navigations.
    // GetBrowser must not be null here, which the tests assert before they first call this.
    static std::string Text(CWebPageWnd& wnd)
    {
        browser::IBrowserDocument* document = wnd.GetBrowser()->GetDHtmlDocument();
        document->Flush();
        return document->GetBodyText();
    }
    // Being shown is not enough, since that can also be true of the page before. The text is
    // looked for only once a page is shown, and the Qt loop runs meanwhile so that loading can go
    // on.
    static bool WaitShown(CWebPageWnd& wnd, const std::string& text)
    {
        return testsupport::RunQtUntil([&] { return wnd.IsPageShown() && Text(wnd).find(text) != std::string::npos; });
    }
    std::string m_Site;
};

TEST_F(WebPageQt, AnOfflineCopyShowsWithoutTheServerAndTheCommandAgainLoadsTheLivePage)
{
    CPageServer server(m_Site);
    // The script appends to the paragraph each time it runs, so the text itself tells how often:
    // "live words ran" after one run, and "ran ran" after a second.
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
    // The page's picture is on the screen too.
    EXPECT_TRUE(testsupport::RunQtUntil(
        [&] { return CountViewPixels(*wnd.GetBrowser(), QColor(0, 0, 255)) > 100; }));
    SaveScreenshot(wnd, "web-page");
    EXPECT_FALSE(wnd.IsOffline());
    EXPECT_EQ(server.Count("GET /page.html"), 1u) << server.GetLog();

    // The whole log is kept, not just a count for the page, so a request for the picture or
    // anything else would show as well.
    const std::string before = server.GetLog();
    wnd.OnMakeOffline();
    // The copy has to be stored by the time the command returns, so this is checked at once.
    // Showing it takes the event loop, so that is waited for.
    ASSERT_TRUE(page->IsOfflineContentAvailable(url));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsOffline() && wnd.IsPageShown(); }));
    ASSERT_TRUE(WaitShown(wnd, "live words"));
    // The copy ran nothing again and asked the server for nothing.
    EXPECT_EQ(Text(wnd).find("ran ran"), std::string::npos) << Text(wnd);
    EXPECT_EQ(server.GetLog(), before);
    // The address stays that of the live page, although what is shown comes from the stored copy.
    EXPECT_EQ(wnd.GetAddressText(), url);
    // The menu state is asked for by the same OnCmdMsg route as the command itself, with the
    // CCmdUI carrying the answer back. A check of 1 means ticked.
    CCmdUI offline;
    offline.m_nID = CWebPageWnd::ID_MAKE_OFFLINE;
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_MAKE_OFFLINE, CN_UPDATE_COMMAND_UI, &offline, nullptr));
    EXPECT_EQ(offline.GetState().check, 1);

    // Visiting the address again shows the copy.
    wnd.Navigate(url);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsOffline() && wnd.IsPageShown(); }));
    EXPECT_EQ(server.GetLog(), before);

    // The second call works as a switch back: it drops the stored copy and loads the address
    // again.
    wnd.OnMakeOffline();
    EXPECT_FALSE(page->IsOfflineContentAvailable(url));
    // The second request is waited for before the text. The copy may hold the same words as the
    // live page, so waiting for the text first could succeed while the copy was still showing.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return server.Count("GET /page.html") == 2; })) << server.GetLog();
    ASSERT_TRUE(WaitShown(wnd, "live words ran"));
    EXPECT_FALSE(wnd.IsOffline());
    EXPECT_EQ(wnd.GetAddressText(), url);
}

TEST_F(WebPageQt, HomeAndSearchGoToTheBrowsersPages)
{
    CPageServer server(m_Site);
    testsupport::WriteFile(m_Site + "/home.html", "<html><body><p>home words</p></body></html>");
    testsupport::WriteFile(m_Site + "/find.html", "<html><body><p>search words</p></body></html>");
    auto* page = dynamic_cast<CWebPageNode*>(Doc().CreateNode(NT_WEB_PAGE, true));
    page->SetCaption("Page");
    m_File.GetFileItem()->AddNode(page);
    CWebPageWnd wnd;
    ASSERT_TRUE(Make(wnd, page, RECT {0, 0, 640, 480}));
    ASSERT_NE(wnd.GetBrowser(), nullptr) << wnd.GetFallbackReason();
    // Without settings: a blank home page, and no request anywhere.
    EXPECT_EQ(wnd.GetBrowserPage(true), CWebPageWnd::kDefaultSearchPage);
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_GO_HOME, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsPageShown(); }));
    EXPECT_EQ(Text(wnd), "");
    EXPECT_EQ(wnd.GetAddressText(), "about:blank");

    m_Options.SetText("Browser", "StartPage", server.Url("/home.html"));
    // The blanks around the address are deliberate: the address shown later must be the plain one,
    // so the setting has to be trimmed before use.
    m_Options.SetText("Browser", "SearchPage", " " + server.Url("/find.html") + " ");
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_GO_HOME, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(WaitShown(wnd, "home words")) << Text(wnd);
    EXPECT_EQ(wnd.GetAddressText(), server.Url("/home.html"));
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_GO_SEARCH, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(WaitShown(wnd, "search words")) << Text(wnd);
    EXPECT_EQ(wnd.GetAddressText(), server.Url("/find.html"));
    EXPECT_EQ(server.Count("GET /home.html"), 1u) << server.GetLog();
    EXPECT_EQ(server.Count("GET /find.html"), 1u) << server.GetLog();
    // A page that is no web address is not gone to.
    m_Options.SetText("Browser", "StartPage", "file:///etc/passwd");
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_GO_HOME, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.IsPageShown(); }));
    EXPECT_EQ(Text(wnd), "");
}

TEST_F(WebPageQt, PrintSendsThePageAsShownToThePrinterTheUserPicks)
{
    // The print server is started before the print command is given, so that its one queue can be
    // offered in the dialog.
    testsupport::CCupsServer cups;
    std::string why;
    ASSERT_TRUE(cups.Start(&why)) << why;
    CPageServer server(m_Site);
    // The script's addition is not in the served paragraph, so finding it on paper proves that the
    // page in the window was printed and not its source.
    testsupport::WriteFile(m_Site + "/page.html",
                           "<html><body><p>printed words</p>"
                           "<script>document.querySelector('p').append(' and shown')</script></body></html>");
    auto* page = dynamic_cast<CWebPageNode*>(Doc().CreateNode(NT_WEB_PAGE, true));
    page->SetCaption("Quarterly page");
    page->SetLocationURL(server.Url("/page.html"));
    m_File.GetFileItem()->AddNode(page);
    CWebPageWnd wnd;
    ASSERT_TRUE(Make(wnd, page, RECT {0, 0, 640, 480}));
    wnd.ShowWindow(SW_SHOW);
    ASSERT_NE(wnd.GetBrowser(), nullptr) << wnd.GetFallbackReason();
    ASSERT_TRUE(WaitShown(wnd, "printed words and shown"));

    // Stands in for the print setup dialog and records each showing. With no answer queued it acts
    // as cancelled, which the first print command relies on.
    ui::CScopedHeadlessPrintSetupDialog dialog;
    // Cancelled: nothing is printed.
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_PRINT, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(dialog.GetRecords().size(), 1u);
    ASSERT_EQ(dialog.GetRecords()[0].printers.size(), 1u);
    EXPECT_EQ(dialog.GetRecords()[0].printers[0].queue, "TestPrinter");

    // Landscape differs from the usual upright page, so the shape of the printed page can show
    // that the dialog's choice reached the job.
    ui::PrintSetupAnswer answer;
    answer.paperSize = DMPAPER_A4;
    answer.orientation = DMORIENT_LANDSCAPE;
    dialog.QueueAnswer(answer);
    ASSERT_TRUE(wnd.OnCmdMsg(CWebPageWnd::ID_PRINT, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(Prompts().empty()) << Prompts().front();
    // The job arrives at the server on its own time, so it is waited for before the jobs and
    // documents are read. Exactly one must be there, which also confirms that the cancelled
    // command sent nothing.
    ASSERT_TRUE(cups.WaitForJobs(1));
    const auto jobs = cups.PrinterJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].at("job-name"), "Quarterly page");
    const std::vector<std::string> spooled = cups.SpooledDocuments();
    ASSERT_EQ(spooled.size(), 1u);
    // What the page's script made shows on paper: the page as shown.
    EXPECT_NE(testsupport::ReadPdfText(spooled[0]).find("printed words and shown"), std::string::npos)
        << testsupport::ReadPdfText(spooled[0]);
    const testsupport::CPdfInfo info = testsupport::ReadPdfInfo(spooled[0]);
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(info.width, info.height) << "landscape A4";
    // PDF sizes are in points, 72 to the inch. The long side of A4 is 297 mm, and 297 / 25.4 * 72
    // is about 842, which is the width once the page is turned.
    EXPECT_NEAR(info.width, 842, 2);
    // The pages' file is gone with the job.
    for (const std::string& name : testsupport::ListFolder(xdg::GetPrivateTempFolder()))
        EXPECT_EQ(name.find("print.pdf"), std::string::npos) << name;
}

}  // namespace
