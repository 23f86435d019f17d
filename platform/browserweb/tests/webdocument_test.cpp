/*
 * Drives the Qt WebEngine document through its public interface, in a real widget and with real
 * mouse clicks, and checks the reported state, the painted pixels and the requests that reach a
 * loopback server. One QApplication serves the whole run. The page works on its own time, so a
 * test loads its HTML, runs the event loop until the bridge has reported or an event has arrived,
 * and only then reads. Reading sooner would give the answers of an earlier state.
 */
#include "platform/browserweb/browserweb.h"

#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>

#include "platform/browserweb/tests/browsertest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using browsertest::CPageServer;

using namespace browser;

class CQtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // This and the attribute below must come before the QApplication is constructed; set
        // later, they would not take effect.
        PrepareEngineForThisUser();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals of this function.
        static int argc = 1;
        static char name[] = "platform_browserweb_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application while main is still running, not during the destruction of statics.
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};
// The initializer registers the environment before main starts the tests. The test framework takes
// ownership and deletes it, so nothing here may.
const auto* const g_app = ::testing::AddGlobalTestEnvironment(new CQtApp);


// Serves as both event sink and UI handler; the inherited defaults leave keys, drops, menus and
// addresses to the browser.
class CRecorder : public IBrowserEvents, public CDocHostUIHandlerDefaults {
public:
    // Leaves cancel as it was, so the recorder itself stops no navigation.
    void OnBeforeNavigate2(const std::string& url, bool&) override { navigations.push_back(url); }
    void OnNavigateComplete2(const std::string&) override { ++completed; }
    void OnDocumentComplete(const std::string&) override {}
    void OnLinkClicked(const std::string& url) override { links.push_back(url); }

    std::vector<std::string> navigations;
    std::vector<std::string> links;
    int completed = 0;
};

using browsertest::WritePng;

// Pixels of a colour on the document's view in the host.
int CountPixels(QWidget& host, QColor color)
{
    // Without a view this counts 0, so a wait for pixels just goes on until one exists.
    return browsertest::CountPixels(host.findChild<QWebEngineView*>(), color);
}

class WebDocument : public ::testing::Test {
protected:
    WebDocument() : m_Folder(testsupport::MakeTempFolder("browser-att")), m_Outside(testsupport::MakeTempFolder("browser-out"))
    {
        // Shown so that the view is laid out and painted, as the pixel counts and mouse clicks
        // need. The size must keep the click points, down to y = 200, inside the view.
        m_Host.resize(500, 400);
        m_Host.show();
    }

    // A mail body's document on a blank page in the attachment folder.
    std::unique_ptr<IBrowserDocument> Open(SContentPolicy policy = {})
    {
        // Changes this function's own copy; the caller's policy stays without the folder.
        policy.localFolders.push_back(m_Folder);
        auto document = browserweb::CreateWebDocument(&m_Host, policy);
        // Set before Navigate, or the completion waited for below could be missed.
        document->SetEvents(&m_Events);
        document->SetUIHandler(&m_Events);
        // A test may open a second document; a count left by the first would end the wait at once.
        m_Events.completed = 0;
        EXPECT_EQ(document->Navigate("about:blank"), S_OK);
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return m_Events.completed > 0; }));
        return document;
    }

    // A failed assertion leaves only this helper, and the calling test goes on.
    void Load(IBrowserDocument& document, const std::string& html)
    {
        ASSERT_EQ(document.SetDocumentHTML(html), S_OK);
        ASSERT_TRUE(document.Flush());
    }

    // Tests keep their documents in locals, which are destroyed before these members, so the host
    // and the recorder outlive the documents using them.
    QWidget m_Host;
    CRecorder m_Events;
    std::string m_Folder;
    std::string m_Outside;
};

TEST_F(WebDocument, AnswersFromWhatTheBridgeReported)
{
    auto document = Open();
    Load(*document, "<html><head><meta charset=\"windows-1252\"></head><body><p>Hello <b>there</b></p></body></html>");
    EXPECT_NE(document->GetDocumentHTML().find("<p>Hello <b>there</b></p>"), std::string::npos)
        << document->GetDocumentHTML();
    EXPECT_EQ(document->GetBodyText(), "Hello there");
    EXPECT_EQ(document->GetCharset(), "windows-1252");
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(document->QueryStatus(IDM_BOLD) & OLECMDF_SUPPORTED, OLECMDF_SUPPORTED);
    EXPECT_EQ(document->QueryStatus(12345), 0u);
}

// A received body: nothing leaves the computer, its script never runs, a
// file outside the attachment folder stays unread; with remote pictures
// allowed the picture is fetched once, and still no frame or script.
TEST_F(WebDocument, AMailBodyMakesNoRequestAndRunsNoScript)
{
    CPageServer server(m_Outside);
    WritePng(m_Outside + "/remote.png", QColor(0, 0, 255));
    WritePng(m_Outside + "/local.png", QColor(0, 255, 0));
    WritePng(m_Folder + "/own.png", QColor(255, 0, 0));
    testsupport::WriteFile(m_Outside + "/frame.html", "<p>frame</p>");
    // Relative names are looked for in the attachment folder. "x" does not exist there, so its
    // onerror would mark the body if scripts ran.
    const std::string body =
        "<html><head><style>body { background: url(" + server.Url("/css.png") +
        ") }</style></head><body>"
        "<img src=\"own.png\"><img src=\"" + server.Url("/remote.png") + "\">"
        "<img src=\"file://" + m_Outside + "/local.png\">"
        "<a href=\"" + server.Url("/link.html") + "\">link</a>"
        "<iframe src=\"" + server.Url("/frame.html") + "\"></iframe>"
        "<script src=\"" + server.Url("/script.js") + "\"></script>"
        "<img src=\"x\" onerror=\"document.body.setAttribute('data-ran','1')\">"
        "</body></html>";
    {
        // The block destroys this document before the second one opens in the same host.
        auto document = Open();
        Load(*document, body);
        // The red picture has 60 x 40 = 2400 pixels. Once it shows, pictures are being painted,
        // and the zero counts below mean something.
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return CountPixels(m_Host, QColor(255, 0, 0)) > 1000; }));
        ASSERT_TRUE(document->Flush());
        EXPECT_EQ(CountPixels(m_Host, QColor(0, 255, 0)), 0);
        EXPECT_EQ(CountPixels(m_Host, QColor(0, 0, 255)), 0);
        // Looks for the attribute as it would be written out if set; the bare name already stands
        // in the onerror text.
        EXPECT_EQ(document->GetDocumentHTML().find("data-ran=\"1\""), std::string::npos);
        EXPECT_EQ(server.GetLog(), "");
    }
    SContentPolicy pictures;
    pictures.bRemote = true;
    auto document = Open(pictures);
    Load(*document, body);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return CountPixels(m_Host, QColor(0, 0, 255)) > 1000; }));
    EXPECT_EQ(CountPixels(m_Host, QColor(0, 255, 0)), 0);
    const std::string log = server.GetLog();
    EXPECT_EQ(server.Count("GET /remote.png"), 1u) << log;
    EXPECT_EQ(log.find("frame.html"), std::string::npos) << log;
    EXPECT_EQ(log.find("script.js"), std::string::npos) << log;
    EXPECT_EQ(log.find("link.html"), std::string::npos) << log;
}

TEST_F(WebDocument, EditingCommandsChangeTheDocumentAndReportTheirState)
{
    const struct {
        UINT command;
        const char* tag;
        bool latches;
    } rows[] = {
        {IDM_BOLD, "<b>", true},
        {IDM_ITALIC, "<i>", true},
        {IDM_UNDERLINE, "<u>", true},
        {IDM_STRIKETHROUGH, "<strike>", true},
        {IDM_ORDERLIST, "<ol>", true},
        {IDM_UNORDERLIST, "<ul>", true},
        {IDM_JUSTIFYCENTER, "text-align: center", true},
        {IDM_INDENT, "<blockquote", false},
    };
    auto document = Open();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        // Loaded anew for each row, so formatting and the dirty flag from the row before cannot
        // satisfy its checks.
        Load(*document, "<html><body><p>plain words</p></body></html>");
        ASSERT_EQ(document->SetDesignMode(true), S_OK);
        ASSERT_EQ(document->ExecCommand(IDM_SELECTALL), S_OK);
        // The page selects on its own time; the bridge reports the change.
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "plain words"; }));
        // Off beforehand, so that the latched state below must come from the command.
        EXPECT_EQ(document->QueryStatus(row.command) & OLECMDF_LATCHED, 0u);
        ASSERT_EQ(document->ExecCommand(row.command), S_OK);
        ASSERT_TRUE(document->Flush());
        EXPECT_NE(document->GetDocumentHTML().find(row.tag), std::string::npos) << document->GetDocumentHTML();
        EXPECT_TRUE(document->IsDirty());
        if (row.latches) {
            EXPECT_EQ(document->QueryStatus(row.command) & OLECMDF_LATCHED, OLECMDF_LATCHED);
        }
    }
    // The document has no command 42; running it fails instead of being ignored.
    EXPECT_EQ(document->ExecCommand(42), E_FAIL);
}

// In design mode a click on a link, or on a picture inside one, reports its
// address once and the document stays where it is.
TEST_F(WebDocument, AClickedLinkIsReportedOnceAndNotFollowed)
{
    auto document = Open();
    // Without a margin the first link covers y 0 to 150 and the picture about 150 to 250, so the
    // clicks at y = 40 and y = 200 land on one each.
    Load(*document,
         "<html><body style=\"margin:0\"><a href=\"https://example.org/x\" style=\"display:block;height:150px\">"
         "big link</a><a href=\"mailto:a@example.org\"><img src=\"own.png\" width=200 height=100></a></body></html>");
    WritePng(m_Folder + "/own.png", QColor(255, 0, 0));
    ASSERT_EQ(document->SetDesignMode(true), S_OK);
    ASSERT_TRUE(document->Flush());
    QWidget* target = m_Host.findChild<QWidget*>();
    ASSERT_NE(target, nullptr);
    // The web view takes mouse input through its focus proxy; a click sent to the view itself
    // would not reach the page.
    QWidget* input = target->focusProxy() ? target->focusProxy() : target;
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 40));
    // Waiting for the first report before clicking again fixes the order of the list.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !m_Events.links.empty(); }));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 200));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return m_Events.links.size() >= 2; }));
    // Gives a repeated report time to arrive before the exact comparison.
    ASSERT_TRUE(document->Flush());
    EXPECT_EQ(m_Events.links, (std::vector<std::string> {"https://example.org/x", "mailto:a@example.org"}));
    // The one completion is about:blank from Open; a followed link would add another.
    EXPECT_EQ(m_Events.completed, 1);
}

}  // namespace
