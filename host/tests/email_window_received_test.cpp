// Mail that "qbx mail receive" took from a real dovecot on 127.0.0.1 opens
// in the desktop's e-mail window offscreen: a plain and an RTF-bearing
// message with the header fields of received mail, the date as the user's
// locale writes it (C.UTF-8 and de_DE.UTF-8); shown past the read timer
// (a manual clock) a message is read when the file is read again, one
// closed earlier stays unread.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "host/common/HostOptions.h"
#include "host/common/MailHost.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "selector/SelectorWidget.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/qbx_run.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/EmailWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ter/ter.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Encryptor.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The server account and the line fed to "qbx mail account add" both take this value; if they
// differed, the login and so the receive step would fail.
constexpr const char* kPassword = "Rec3ived-77";
// 10:00 at +0100 is 09:00 UTC, the time that both rows of the locale table expect. The line
// carries its own line end because it is spliced into the header block of both messages.
constexpr const char* kDate = "Date: Mon, 7 Dec 2026 10:00:00 +0100\r\n";

// No MIME headers here: the extra line break after the date ends the header block, and the rest is
// the body. The subject must stay unique, as the test finds the message by it.
const std::string kPlain = std::string("From: Sender <sender@example.org>\r\nTo: ada@example.org\r\n"
                                       "Subject: Greetings\r\nMessage-ID: <greetings@example.org>\r\n") +
                           kDate + "\r\nThe marigolds are out.\r\n";

// The same sentence comes twice, as plain text and as RTF with one bold word, between the "b1"
// boundaries. This is also the only message with a Cc line, though both windows are expected to
// list the same fields.
const std::string kRtf =
    std::string("From: Bea Lund <bea@example.org>\r\nTo: ada@example.org\r\nCc: carl@example.org\r\n"
                "Subject: Minutes\r\nMessage-ID: <minutes@example.org>\r\n") +
    kDate +
    "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe minutes in bold.\r\n"
    "--b1\r\nContent-Type: text/rtf\r\n\r\n{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The minutes in {\\b bold}.\\par}\r\n"
    "--b1--\r\n";

// The name becomes part of the test's name and of the screenshot's file name, so it must keep to
// letters, digits and underscores.
struct LocaleRow {
    const char* name;
    const char* locale;
    const char* date;   // 09:00 UTC as the locale's "%x %X" writes it
};

// Setup leaves a data file with two received messages but no running program. The test picks the
// locale first and then calls StartApp, so that the program starts under that locale.
class EmailWindowReceived : public ::testing::TestWithParam<LocaleRow> {
protected:
    // Widgets need the one application object of the process, so it is made before the first test
    // builds its members.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // A new folder for each run keeps the account, settings and mail of one locale row from
        // reaching the next. The variables are set before qbx starts because child processes
        // inherit them, and tzset makes this process take up the new zone as well.
        const std::string root = testsupport::MakeTempFolder("mailwindow");
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        m_server.AddUser("ada", kPassword);
        m_server.AddMessage("ada", kPlain);
        m_server.AddMessage("ada", kRtf);
        // The port is the one this server instance reports, and the password goes in as a line on
        // standard input instead of among the arguments.
        const qbxtest::Result added =
            qbxtest::RunQbxWithInput({"mail", "account", "add", "Home", "--server", "127.0.0.1", "--login", "ada",
                                      "--port", std::to_string(m_server.GetPort()), "--plain"},
                                     std::string(kPassword) + "\n");
        ASSERT_EQ(added.code, 0) << added.output;
        const qbxtest::Result received = qbxtest::RunQbx({"mail", "receive"});
        ASSERT_EQ(received.code, 0) << received.output;
        // Received mail shows its date line.
        CIniFile settings(qbxhost::GetMailSettingsPath(), true);
        // The settings are changed after the qbx runs and before the program starts, so no qbx run
        // follows that could write over the change, and the program finds the date line switched
        // on.
        settings.Load(qbxhost::GetMailSettingsPath());
        settings.SetSection("Email");
        std::string on = "1";
        settings.Serialize("ET_Received_Email_Time", on, std::string());
        ASSERT_TRUE(settings.Save());
        m_sFile = qbxhost::GetDefaultDataFile();
    }
    // This also runs when an assertion ended the test early. The program is shut down here only if
    // it was created and the test did not get as far as closing it itself.
    void TearDown() override
    {
        ::unsetenv("LC_TIME");
        if (m_pApp && !m_bClosed)
            CloseApp();
    }
    void StartApp()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    }
    // The rows run in one process and share its message queue. A WM_QUIT left there by the
    // shutdown would reach the next row's pump, so it is taken out. The flag keeps TearDown from
    // shutting down a second time.
    void CloseApp()
    {
        CEncryptor::ResetStoredSettings();
        m_pApp->ExitInstance();
        m_bClosed = true;
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }
    // Qt's events go first so that the messages meet a settled window, and again afterwards
    // because handling those messages can queue new Qt events such as repaints. Timers due after a
    // clock step get their turn here.
    void Pump()
    {
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        QCoreApplication::processEvents();
    }
    // Searches depth first and returns the first mail with exactly this subject. A child that is
    // no CElement becomes null in the cast, and the loop condition ends the recursion on null, so
    // a null root simply finds nothing.
    static CEmailNode* FindMail(CElement* under, const std::string& subject)
    {
        for (int i = 0; under && i < under->GetChildrenCount(0); ++i) {
            auto* child = dynamic_cast<CElement*>(under->GetNode(i, 0));
            if (auto* mail = dynamic_cast<CEmailNode*>(child); mail && mail->GetSubject() == subject)
                return mail;
            if (CEmailNode* found = FindMail(child, subject))
                return found;
        }
        return nullptr;
    }
    // The message current in the Selector and shown in its window.
    CEmailWnd* Open(CEmailNode* mail)
    {
        // A negative result means the item could not be made current. Null then covers every
        // failure: no mail, no selection, or a window of another type.
        if (!mail || Frame()->GetItemTree()->GetSelector().MakeCurrent(mail->GetID(), true) < 0)
            return nullptr;
        Pump();
        return dynamic_cast<CEmailWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*mail));
    }
    // Rich edit fields are read through their own text call, others through the window text. A
    // missing control gives "(none)", which a comparison can tell from a field that is there but
    // empty.
    static std::string Field(CEmailWnd& wnd, UINT id)
    {
        CWnd* field = wnd.GetDlgItem(id);
        if (auto* edit = dynamic_cast<CRichEditCtrl*>(field))
            return edit->GetText();
        return field ? field->GetWindowText() : "(none)";
    }
    // The window's picture for people to look at (offscreen and X apart);
    // its body shows text, not an empty page.
    void Shoot(CEmailWnd& wnd, const char* what)
    {
        QWidget* widget = uiqt::GetWidget(wnd);
        ASSERT_NE(widget, nullptr);
        // An unset variable counts as X11 too. The first row's RTF picture is
        // "email_received_C_rtf.png" offscreen and "email_received_x11_C_rtf.png" otherwise, so
        // the two runs do not overwrite each other.
        const bool x11 = qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen";
        const std::string name = std::string("email_received_") + (x11 ? "x11_" : "") + GetParam().name + "_" + what +
                                 ".png";
        EXPECT_TRUE(hosttest::SaveScreenshot(*widget, QBX_SCREENSHOT_DIR, name.c_str()));
        // Only the editor is grabbed for the pixel count; in a picture of the whole window the
        // labels would supply dark pixels even with an empty body.
        QWidget* body = wnd.GetEditorWnd() ? uiqt::GetWidget(*wnd.GetEditorWnd()) : nullptr;
        ASSERT_NE(body, nullptr);
        const QImage picture = body->grab().toImage();
        // A pixel counts as dark below grey 96 on a scale of 0 to 255. More than 20 are needed, so
        // a few stray ones do not pass for text.
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
        EXPECT_GT(dark, 20) << "the body shows no text";
        // Every label's text fits its place (none cut off at the left).
        for (UINT field : wnd.GetFieldList()) {
            CWnd* label = wnd.GetDlgItem(wnd.GetLabelCtrlID(field));
            QWidget* shown = label ? uiqt::GetWidget(*label) : nullptr;
            ASSERT_NE(shown, nullptr) << field;
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(QString::fromStdString(label->GetWindowText())),
                      shown->width())
                << label->GetWindowText();
        }
    }
    // Copied into a vector so that one comparison checks both which fields are shown and their
    // order.
    static std::vector<UINT> Fields(CEmailWnd& wnd)
    {
        return std::vector<UINT>(wnd.GetFieldList().begin(), wnd.GetFieldList().end());
    }

    // Members are destroyed in reverse order, so the program goes first, while the prompt, the Qt
    // face, the clock and the server it may use still exist.
    mailtest::CDovecotServer m_server;
    // Time moves only when the test advances it, so slow drawing or saving cannot run out the read
    // timer.
    wintypes::CScopedManualClock m_clock;
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    std::string m_sFile;
    bool m_bClosed = false;
};

TEST_P(EmailWindowReceived, OpensWithItsFieldsAndDateAndIsReadOnlyPastTheTimer)
{
    ::setenv("LC_TIME", GetParam().locale, 1);
    StartApp();
    CElement* root = m_pApp->GetDataFile()->GetFileItem();
    CEmailNode* plain = FindMail(root, "Greetings");
    CEmailNode* rtf = FindMail(root, "Minutes");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rtf, nullptr);
    EXPECT_EQ(plain->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(rtf->GetNodeType(), NT_EMAIL_11);
    // The inbox files new mail as read unless its action keeps it unread:
    // the messages are made unread as such an inbox leaves them.
    plain->SetWasRead(false);
    // The flags are changed in the open document and reach the file only with the save further
    // down.
    rtf->SetWasRead(false);
    const std::vector<UINT> received{CEmailWnd::ID_FROM, CEmailWnd::ID_TO, CEmailWnd::ID_CC, CEmailWnd::ID_SUBJECT,
                                     CEmailWnd::ID_DATE};

    // The RTF message has to come first: opening the other one is what closes it before its time
    // is up.
    CEmailWnd* wnd = Open(rtf);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(Fields(*wnd), received);
    EXPECT_NE(Field(*wnd, CEmailWnd::ID_FROM).find("bea@example.org"), std::string::npos);
    EXPECT_EQ(Field(*wnd, CEmailWnd::ID_SUBJECT), "Minutes");
    EXPECT_EQ(Field(*wnd, CEmailWnd::ID_DATE), GetParam().date);
    ASSERT_NE(wnd->GetEditorWnd(), nullptr);
    EXPECT_NE(wnd->GetEditorWnd()->GetPlainText().find("The minutes in bold."), std::string::npos);
    Shoot(*wnd, "rtf");
    // Closed before its second is up.
    m_clock.Advance(600);
    Pump();

    wnd = Open(plain);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(Fields(*wnd), received);
    EXPECT_EQ(Field(*wnd, CEmailWnd::ID_DATE), GetParam().date);
    EXPECT_NE(wnd->GetEditorWnd()->GetPlainText().find("The marigolds are out."), std::string::npos);
    Shoot(*wnd, "plain");
    // This is 1100 ms after the plain message opened but 1700 ms after the RTF one did. A timer
    // still running for the closed message would therefore mark it read too, and the second check
    // below would catch it.
    m_clock.Advance(1100);
    Pump();
    EXPECT_TRUE(plain->IsWasRead());
    EXPECT_FALSE(rtf->IsWasRead());
    std::string error;
    // Saving comes before closing, and closing before the file is opened again, so what follows
    // can only come from the disk.
    ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
    CloseApp();

    // The file read again from its bytes.
    testsupport::CFakeOptions options;
    CDataFileDocument file(&options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(file.Open(m_sFile)) << file.GetFailureText();
    CEmailNode* plainAgain = FindMail(file.GetFileItem(), "Greetings");
    CEmailNode* rtfAgain = FindMail(file.GetFileItem(), "Minutes");
    ASSERT_NE(plainAgain, nullptr);
    ASSERT_NE(rtfAgain, nullptr);
    EXPECT_TRUE(plainAgain->IsWasRead());
    EXPECT_FALSE(rtfAgain->IsWasRead());
}

// Both rows name the same instant, 09:00 UTC on 7 December 2026. They differ in order, separators
// and length of the year, so a fixed format could not satisfy both.
INSTANTIATE_TEST_SUITE_P(Locales, EmailWindowReceived,
                         ::testing::Values(LocaleRow{"C", "C.UTF-8", "12/07/26 09:00:00"},
                                           LocaleRow{"German", "de_DE.UTF-8", "07.12.2026 09:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
