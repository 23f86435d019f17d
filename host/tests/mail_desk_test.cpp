// The desktop's mailer offscreen: new mail puts the tray icon up with its
// tip and the status indicator (shown in the status bar), a click on
// either makes the waiting message current and takes the icon down; a task's mail reaches a real SMTP server
// through the mailer; automatic encryption is answered by the stored own
// password; closing the file takes the icons down; the e-mail window's
// menu sends, replies and forwards.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "itempanes/AddressEdit.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/QBTerView.h"
#include "itempanes/RichFieldView.h"
#include "itempanes/SelectRecipientsDlg.h"
#include "corestore/mail/DeliveryNode.h"
#include "platform/ui/prompt.h"
#include "platform/ter/ter.h"
#include "platform/ui/window.h"
#include "platform/ui/keyboard.h"
#include "tests/support/testprocess.h"
#include "corestore/managers/CalendarManager.h"
#include "host/tests/desktoptest.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/PinnedItems.h"
#include "itempanes/ElementPinupWnd.h"
#include "itempanes/ElementWindowContainer.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"
#include "plaintools/ProgramFolders.h"
#include "platform/gdi/gdi.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Encryptor.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/Mailer.h"
#include "profilestore/IniFile.h"
#include "tests/support/qtpopup.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

namespace {

class MailDesk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance());
        ASSERT_NE(m_app.GetDataFile(), nullptr);
        ASSERT_NE(Desk(), nullptr);
        ASSERT_NE(Desk()->GetMailer(), nullptr);
        // The desktop's windows are Qt's.
        ASSERT_NE(uiqt::GetWidget(*Frame()), nullptr);
        ASSERT_NE(Frame()->GetItemTree(), nullptr);
    }
    void TearDown() override
    {
        CEncryptor::ResetStoredSettings();
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    quillbox::CMailDesk* Desk() const { return Frame()->GetMailDesk(); }
    CQBX& Document() const { return m_app.GetDataFile()->GetDocument(); }
    CElement* Root() const { return m_app.GetDataFile()->GetFileItem(); }
    CEmailNode* Mail(const std::string& subject)
    {
        auto* pMail = dynamic_cast<CEmailNode*>(Document().CreateNode(NT_EMAIL, true));
        pMail->SetCaption(subject);
        pMail->SetWasRead(false);   // as received mail is
        Root()->AddNode(pMail);
        return pMail;
    }
    // The default account, sending to the port.
    void AddSendingAccount(int port)
    {
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName("work");
        pAccount->SetAddress("mary@example.org");
        pAccount->SetOutgoingServer("127.0.0.1");
        pAccount->SetOutgoingPort(port);
        CQBXMailAccountCollection& accounts = *Desk()->GetAccounts();
        accounts.AddAccount(std::move(pAccount));
        accounts.SetDefaultAccountIndex(accounts.GetCount() - 1);
    }
    // A new message "Plans" to the recipients, current in the Selector and
    // open in its window; null when it did not open.
    CEmailWnd* OpenNewMail(const std::string& to)
    {
        auto* pMail = dynamic_cast<CEmailNode*>(Document().CreateNode(NT_EMAIL, true));
        pMail->SetCaption("Plans");
        pMail->SetTo(to);
        pMail->GetData().SetTextData("", false, true);
        Root()->AddNode(pMail);
        return Open(*pMail);
    }
    // The message current in the Selector and open in its window.
    CEmailWnd* Open(CEmailNode& mail)
    {
        if (Frame()->GetItemTree()->GetSelector().MakeCurrent(mail.GetID(), true) < 0)
            return nullptr;
        Pump();
        return dynamic_cast<CEmailWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(mail));
    }
    CNode* Current() const
    {
        CQBXID id;
        return Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(id) ? Document().GetNodeByID(id, true, true)
                                                                          : nullptr;
    }
    // A right click at the point of the surface and the entry picked from
    // the menu it shows; the menu's entries.
    QStringList RightClickAndPick(QWidget& surface, QPoint at, const QString& entry)
    {
        const QStringList texts = testsupport::PickFromPopup(
            [&surface, at] {
                // What the window system sends with a right click.
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface.mapToGlobal(at));
                QApplication::sendEvent(&surface, &event);
            },
            entry);
        Pump();
        return texts;
    }
    // In the window's body.
    QStringList PickFromMenu(CEmailWnd& wnd, const QString& entry)
    {
        auto* view = wnd.GetEditorWnd() ? dynamic_cast<CQBTerView*>(uiqt::GetWidget(*wnd.GetEditorWnd())) : nullptr;
        if (!view)
            return {};
        return RightClickAndPick(*view->viewport(), QPoint(8, 8), entry);
    }
    // On the Selector's current row.
    QStringList PickFromSelectorMenu(const QString& entry)
    {
        CSelectorWidget* tree = Frame()->GetItemTree();
        const int row = tree->GetSelector().GetCurrentIndex();
        return RightClickAndPick(*tree->viewport(),
                                 QPoint(tree->GetCaptionLeft(row) + 5, tree->GetRowRect(row).center().y()), entry);
    }
    // A received message from Ann, with two lines of text.
    CEmailNode* Received(const std::string& subject)
    {
        CEmailNode* received = Mail(subject);
        received->SetSubject(subject);
        received->SetFrom("\"Ann Lee\" <ann@example.com>");
        received->SetTo("Mary@Example.org, carl@example.net");
        received->SetIncoming(true);
        received->GetData().SetTextData("Line one\r\nLine two", false, true);
        return received;
    }
    // What the server took once the mailer's transfer is over; nothing
    // when nothing came.
    std::vector<mailtest::CSmtpServer::Received> WaitForMail(const mailtest::CSmtpServer& server)
    {
        if (!testsupport::RunQtUntil([&] { return !server.GetReceived().empty(); }) ||
            !testsupport::RunQtUntil([&] { return !Desk()->GetMailer()->IsTransferringMessages(); }))
            return {};
        return server.GetReceived();
    }
    void Pump()
    {
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        QCoreApplication::processEvents();
    }

    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app {quillbox::StartOptions {false}};
};

TEST_F(MailDesk, NewMailPutsTheIconUpAndItsClickMakesTheMessageCurrent)
{
    quillbox::CMailTrayIcon& icon = Desk()->GetTrayIcon(quillbox::CMailDesk::kNewMailIcon);
    EXPECT_FALSE(icon.IsShown());
    CEmailNode* pFirst = Mail("First");
    CEmailNode* pSecond = Mail("Second");
    CMailer& mailer = *Desk()->GetMailer();
    mailer.OnMessageReceived(nullptr, pFirst);
    mailer.OnMessageReceived(nullptr, pSecond);
    EXPECT_TRUE(icon.IsShown());
    EXPECT_EQ(icon.GetTip(), "New Mail");
    EXPECT_EQ(Desk()->GetStatusIcon(), 9);
    EXPECT_EQ(Desk()->GetStatusTip(), "Click this icon to view unread e-mail messages.");
    EXPECT_FALSE(Desk()->GetTrayIcon(quillbox::CMailDesk::kListIcon).IsShown());

    icon.Click();
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        CQBXID current;
        return Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(current) && current == pFirst->GetID();
    }));
    EXPECT_FALSE(icon.IsShown());
    EXPECT_EQ(Desk()->GetStatusIcon(), 7);
    // A click on an icon that is down does nothing.
    icon.Click();
    Pump();
    CQBXID current;
    ASSERT_TRUE(Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(current));
    EXPECT_EQ(current, pFirst->GetID());
}

// Where the desktop has no system tray the status bar's indicator is the
// sign of new mail: up with its tip, and a click on it goes to the message.
TEST_F(MailDesk, NewMailShowsTheIndicatorAndItsClickMakesTheMessageCurrent)
{
    auto* indicator = uiqt::GetWidget(*Frame())->findChild<QToolButton*>(QStringLiteral("qbxMailIndicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isHidden());
    CEmailNode* pMail = Mail("Seeds");
    Desk()->GetMailer()->OnMessageReceived(nullptr, pMail);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->toolTip().toStdString(), "Click this icon to view unread e-mail messages.");

    QTest::mouseClick(indicator, Qt::LeftButton);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Current() == pMail; }));
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_FALSE(Desk()->GetTrayIcon(quillbox::CMailDesk::kNewMailIcon).IsShown());
}

TEST_F(MailDesk, ClosingTheFileTakesTheIconDownAndOpeningGivesAFreshMailer)
{
    CMailer* pBefore = Desk()->GetMailer();
    pBefore->OnMessageReceived(nullptr, Mail("Waiting"));
    ASSERT_TRUE(Desk()->GetTrayIcon(quillbox::CMailDesk::kNewMailIcon).IsShown());
    m_app.CloseDataFile();
    Frame()->ShowDataFile();
    EXPECT_FALSE(Desk()->GetTrayIcon(quillbox::CMailDesk::kNewMailIcon).IsShown());
    EXPECT_EQ(Desk()->GetMailer(), nullptr);
    EXPECT_EQ(Desk()->GetStatusIcon(), 0);
}

TEST_F(MailDesk, ATasksMailGoesThroughTheMailerToTheServer)
{
    mailtest::CSmtpServer server({});
    AddSendingAccount(server.GetPort());

    CSimpleMailRequest request {"boss@example.org", "Quillbox task: Standup", "Standup at 9:00\r"};
    SendMessage(Frame()->GetSafeHwnd(), CCalendarManager::SendSimpleMailMessage(), reinterpret_cast<WPARAM>(&request),
                0);
    const std::vector<mailtest::CSmtpServer::Received> received = WaitForMail(server);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string> {"boss@example.org"});
    EXPECT_NE(received[0].content.find("Subject: Quillbox task: Standup"), std::string::npos) << received[0].content;
    EXPECT_NE(received[0].content.find("Standup at 9:00"), std::string::npos) << received[0].content;
}

// A message written in its window goes out on Ctrl+Enter: the server gets
// one message whose recipients read, for Python's email.utils, as typed.
TEST_F(MailDesk, AMessageWrittenInItsWindowIsSentByControlEnter)
{
    mailtest::CSmtpServer server({});
    AddSendingAccount(server.GetPort());
    CEmailWnd* wnd = OpenNewMail("");
    ASSERT_NE(wnd, nullptr);
    auto* from = dynamic_cast<CComboBox*>(wnd->GetDlgItem(CEmailWnd::ID_FROM));
    ASSERT_TRUE(from);
    EXPECT_EQ(from->GetCurSel(), 0) << "the default account is the sender";
    ASSERT_NE(wnd->GetEditorWnd(), nullptr);
    auto* toView = uiqt::GetWidget(*wnd->GetDlgItem(CEmailWnd::ID_TO));
    ASSERT_NE(toView, nullptr);

    // Typed as a user types: the recipients, Tab through the header in its
    // order (To, Cc, Bcc, From, Subject, then the body), the subject, the
    // body, and Ctrl+Enter.
    QTest::mouseClick(toView, Qt::LeftButton, {}, QPoint(5, toView->height() / 2));
    Pump();
    hosttest::TypeKeys(*QApplication::focusWidget(),
                       QString::fromUtf8("\"J\xC3\xBCrgen M\xC3\xBCller\" <juergen@example.de>, bob@example.org"));
    for (UINT id : {CEmailWnd::ID_CC, CEmailWnd::ID_BCC, CEmailWnd::ID_FROM, CEmailWnd::ID_SUBJECT}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), wnd->GetDlgItem(id)) << id;
    }
    QTest::keyClicks(QApplication::focusWidget(), "Plans for Monday");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    ASSERT_EQ(CWnd::GetFocus(), wnd->GetEditorWnd());
    QTest::keyClicks(QApplication::focusWidget(), "See you at nine.");
    Pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    Pump();
    const std::vector<mailtest::CSmtpServer::Received> received = WaitForMail(server);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, (std::vector<std::string>{"juergen@example.de", "bob@example.org"}));
    EXPECT_NE(received[0].content.find("See you at nine."), std::string::npos) << received[0].content;
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys, email, email.policy\n"
                                       "from email.utils import getaddresses\n"
                                       "m = email.message_from_string(sys.argv[1], policy=email.policy.default)\n"
                                       "print(m['Subject'])\n"
                                       "for n, a in getaddresses([str(m['To'])]): print(n + '|' + a)\n",
                                       received[0].content},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "Plans for Monday\nJ\xC3\xBCrgen M\xC3\xBCller|juergen@example.de\n|bob@example.org\n");
}

// Send in the window's context menu stores what was typed and sends it as
// Ctrl+Enter does: the server gets the typed body.
TEST_F(MailDesk, SendInTheWindowsMenuSendsWhatWasTyped)
{
    mailtest::CSmtpServer server({});
    AddSendingAccount(server.GetPort());
    CEmailWnd* wnd = OpenNewMail("bob@example.org");
    ASSERT_NE(wnd, nullptr);
    auto* view = dynamic_cast<CQBTerView*>(uiqt::GetWidget(*wnd->GetEditorWnd()));
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    Pump();
    QTest::keyClicks(QApplication::focusWidget(), "Sent from the menu.");
    Pump();
    const QStringList texts = PickFromMenu(*wnd, "Send");
    for (const char* entry : {"Reply", "Reply All", "Forward", "Send"})
        EXPECT_TRUE(texts.contains(entry)) << entry;
    const std::vector<mailtest::CSmtpServer::Received> received = WaitForMail(server);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string> {"bob@example.org"});
    EXPECT_NE(received[0].content.find("Sent from the menu."), std::string::npos) << received[0].content;
}

// Reply, Reply All and Forward in a received message's menu make a new
// message behind it, current and open in its window; a reply to all
// leaves out the user's own address.
TEST_F(MailDesk, ReplyAndForwardInTheWindowsMenuMakeTheAnswer)
{
    struct Row {
        const char* entry;
        const char* replyTo;
        const char* to;
        const char* cc;
        const char* subject;
        const char* body;
    };
    const Row rows[] = {
        {"Reply", "", "\"Ann Lee\" <ann@example.com>", "", "Re: Budget", "> Line one\r\n> Line two\r\n"},
        {"Reply", "lists@example.com", "lists@example.com", "", "Re: Budget", "> Line one\r\n> Line two\r\n"},
        {"Reply All", "", "\"Ann Lee\" <ann@example.com>", "carl@example.net, \"Dora\" <dora@example.net>",
         "Re: Budget", "> Line one\r\n> Line two\r\n"},
        {"Forward", "", "", "", "Fwd: Budget", "Line one\r\nLine two"},
    };
    AddSendingAccount(25);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.entry) + " " + row.replyTo);
        CEmailNode* received = Mail("Budget");
        received->SetSubject("Budget");
        received->SetFrom("\"Ann Lee\" <ann@example.com>");
        received->SetReplyTo(row.replyTo);
        received->SetTo("Mary@Example.org, carl@example.net");
        received->SetCC("\"Dora\" <dora@example.net>, ann@example.com");
        received->SetIncoming(true);
        received->GetData().SetTextData("Line one\r\nLine two", false, true);
        CEmailWnd* wnd = Open(*received);
        ASSERT_NE(wnd, nullptr);
        PickFromMenu(*wnd, row.entry);
        auto* answer = dynamic_cast<CEmailNode*>(Current());
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(answer, received);
        EXPECT_EQ(answer->GetParent(), received->GetParent());
        EXPECT_EQ(Root()->GetIndexOf(*answer), Root()->GetIndexOf(*received) + 1);
        EXPECT_EQ(answer->GetTo(), row.to);
        EXPECT_EQ(answer->GetCC(), row.cc);
        EXPECT_EQ(answer->GetSubject(), row.subject);
        EXPECT_EQ(answer->GetPlainText(), row.body);
        EXPECT_FALSE(answer->IsIncoming());
        EXPECT_EQ(received->IsForwarded(), std::string(row.entry) == "Forward");
        EXPECT_NE(Frame()->GetItemPane()->GetFrame().GetElementWnd(*answer), nullptr) << "open in its window";
    }
}

// The Selector's menu of a received message offers the answers of its
// window's menu, and they answer the row's message.
TEST_F(MailDesk, TheSelectorsMenuOfAMessageRepliesAndForwardsIt)
{
    AddSendingAccount(25);
    const struct {
        const char* entry;
        const char* to;
        const char* subject;
    } rows[] = {{"Reply", "\"Ann Lee\" <ann@example.com>", "Re: Minutes"},
                {"Reply All", "\"Ann Lee\" <ann@example.com>", "Re: Minutes"},
                {"Forward", "", "Fwd: Minutes"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        CEmailNode* received = Received("Minutes");
        ASSERT_NE(Open(*received), nullptr);
        const QStringList texts = PickFromSelectorMenu(row.entry);
        for (const char* entry : {"Reply", "Reply All", "Forward", "Send", "Send and Stay"})
            EXPECT_TRUE(texts.contains(entry)) << entry << " in " << texts.join('|').toStdString();
        auto* answer = dynamic_cast<CEmailNode*>(Current());
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(answer, received);
        EXPECT_EQ(Root()->GetIndexOf(*answer), Root()->GetIndexOf(*received) + 1);
        EXPECT_EQ(answer->GetTo(), row.to);
        EXPECT_EQ(answer->GetCC(), std::string(row.entry) == "Reply All" ? "carl@example.net" : "");
        EXPECT_EQ(answer->GetSubject(), row.subject);
    }
}

// A message pinned in a bar of its own answers for itself: Reply and
// Forward in its window's menu answer it, not the message the Selector
// has chosen meanwhile.
TEST_F(MailDesk, APinnedMessagesWindowAnswersItsOwnMessage)
{
    AddSendingAccount(25);
    CEmailNode* pinned = Received("Pinned one");
    CEmailNode* chosen = Received("Chosen one");
    ASSERT_NE(Open(*pinned), nullptr);
    SendMessage(Frame()->GetSafeHwnd(), WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM, 0);
    Pump();
    CElementWindowContainer& container = Frame()->GetItemPane()->GetFrame().GetContainer();
    ASSERT_EQ(container.GetPinnedWindows().size(), 1u);
    auto* wnd = dynamic_cast<CEmailWnd*>(container.GetPinnedWindows().front());
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(wnd->GetNode(), pinned);
    for (const char* entry : {"Reply", "Forward"}) {
        SCOPED_TRACE(entry);
        ASSERT_NE(Open(*chosen), nullptr);
        PickFromMenu(*wnd, entry);
        auto* answer = dynamic_cast<CEmailNode*>(Current());
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetSubject(), std::string(entry) == "Reply" ? "Re: Pinned one" : "Fwd: Pinned one");
        EXPECT_EQ(Root()->GetIndexOf(*answer), Root()->GetIndexOf(*pinned) + 1);
    }
    EXPECT_TRUE(pinned->IsForwarded());
    EXPECT_FALSE(chosen->IsForwarded());
}

// Send and Stay sends as Send does, but the sent message stays where it
// is while Send sorts it into Sent Items; from the window's menu and from
// the Selector's.
TEST_F(MailDesk, SendAndStayLeavesTheSentMessageWhereItIs)
{
    const struct {
        const char* entry;
        bool selector;   // picked from the Selector's menu, else the window's
        bool sorted;
    } rows[] = {{"Send", false, true}, {"Send and Stay", false, false}, {"Send and Stay", true, false}};
    mailtest::CSmtpServer server({});
    AddSendingAccount(server.GetPort());
    size_t sent = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.entry) + (row.selector ? " (Selector)" : " (window)"));
        CEmailWnd* wnd = OpenNewMail("bob@example.org");
        ASSERT_NE(wnd, nullptr);
        auto* mail = dynamic_cast<CEmailNode*>(wnd->GetNode());
        ASSERT_NE(mail, nullptr);
        // Sorted away when sent; the Selector offers Send and Stay only
        // with the option off, as it was when its menu was shown.
        Document().GetOptions()->SetBool("Email", "MoveToSentItems", !row.selector);
        const QStringList texts = row.selector ? PickFromSelectorMenu(row.entry) : PickFromMenu(*wnd, row.entry);
        ASSERT_TRUE(texts.contains(row.entry)) << texts.join('|').toStdString();
        Document().GetOptions()->SetBool("Email", "MoveToSentItems", true);
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return server.GetReceived().size() == sent + 1; }));
        ++sent;
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return mail->IsWasSent(); }));
        ASSERT_NE(mail->GetParent(), nullptr);
        EXPECT_EQ(mail->GetParent()->GetNodeType() == NT_SENT_ITEMS, row.sorted);
    }
}

// On screen the header lines show their text (a recipient as a blue link),
// take typed keys and move the focus with Tab as the header is ordered.
TEST_F(MailDesk, TheHeaderLinesShowTheirTextAndTakeKeysOnScreen)
{
    CEmailWnd* wnd = OpenNewMail("\"Bob Day\" <bob@example.org>");
    ASSERT_NE(wnd, nullptr);
    auto* toView = dynamic_cast<CRichFieldView*>(uiqt::GetWidget(*wnd->GetDlgItem(CEmailWnd::ID_TO)));
    auto* subjectView = dynamic_cast<CRichFieldView*>(uiqt::GetWidget(*wnd->GetDlgItem(CEmailWnd::ID_SUBJECT)));
    ASSERT_TRUE(toView && subjectView);
    ASSERT_GT(toView->width(), 50);
    ASSERT_GT(toView->height(), 10);

    const QImage image = toView->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.blue() > 180 && c.red() < 120 && c.green() < 120)
                ++blue;
    EXPECT_GT(blue, 10) << "the recipient is drawn as a link";

    QTest::mouseClick(subjectView, Qt::LeftButton, {}, QPoint(10, subjectView->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), subjectView);
    QTest::keyClicks(subjectView, "Hi there");
    Pump();
    auto* subject = dynamic_cast<CRichEditCtrl*>(wnd->GetDlgItem(CEmailWnd::ID_SUBJECT));
    EXPECT_EQ(subject->GetText(), "Hi there");

    // A message being written: To, Cc, Bcc, From, Subject, then the body.
    QTest::mouseClick(toView, Qt::LeftButton, {}, QPoint(toView->width() - 5, toView->height() / 2));
    const UINT order[] = {CEmailWnd::ID_CC, CEmailWnd::ID_BCC, CEmailWnd::ID_FROM, CEmailWnd::ID_SUBJECT};
    for (UINT id : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Pump();
        EXPECT_EQ(CWnd::GetFocus(), wnd->GetDlgItem(id)) << id;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), wnd->GetEditorWnd());
}

// A click on the To label of a message being written asks the host for
// "Select recipients...": the dialog opens, and what it chose stands in
// the lines.
TEST_F(MailDesk, AClickOnARecipientLabelOpensTheRecipientsDialog)
{
    auto* delivery = dynamic_cast<CDeliveryNode*>(Document().CreateNode(NT_DELIVERY, false));
    Root()->AddNode(delivery);
    delivery->SetName("Ann Lee");
    delivery->SetDefaultAddress("ann@example.org");
    delivery->SetIncludeToAB(true);
    CEmailWnd* wnd = OpenNewMail("\"Bob Day\" <bob@example.org>");
    ASSERT_NE(wnd, nullptr);
    QWidget* label = uiqt::GetWidget(*wnd->GetDlgItem(wnd->GetLabelCtrlID(CEmailWnd::ID_TO)));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible());

    ui::CScopedHeadlessPrompt prompt;
    bool shown = false;
    prompt.QueueDialogScript([&](CDialog& dialog) {
        auto* select = dynamic_cast<CSelectRecipientsDlg*>(&dialog);
        EXPECT_NE(select, nullptr) << "the recipients dialog";
        if (!select)
            return IDCANCEL;
        shown = true;
        if (QWidget* face = uiqt::GetWidget(*select)) {
            face->show();
            QCoreApplication::processEvents();
            hosttest::SaveScreenshot(*face, QBX_SCREENSHOT_DIR, "email_select_recipients.png");
        }
        dynamic_cast<CListBox*>(select->GetDlgItem(CSelectRecipientsDlg::ID_BOOK))->SetCurSel(0);
        CWnd* ccButton = select->GetDlgItem(CSelectRecipientsDlg::ID_ADD_FIRST + CSelectRecipientsDlg::kCc);
        auto* button = ccButton ? qobject_cast<QAbstractButton*>(uiqt::GetWidget(*ccButton)) : nullptr;
        EXPECT_NE(button, nullptr);
        if (button)
            button->click();
        return IDOK;
    });
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 8, label->height() / 2));
    Pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(dynamic_cast<CAddressEdit*>(wnd->GetDlgItem(CEmailWnd::ID_CC))->GetAddressText(),
              "\"Ann Lee\" <ann@example.org>");
    EXPECT_EQ(dynamic_cast<CAddressEdit*>(wnd->GetDlgItem(CEmailWnd::ID_TO))->GetAddressText(),
              "\"Bob Day\" <bob@example.org>");
}

// The settings file asks for the sending progress before the program starts.
class MailDeskProgress : public MailDesk {
protected:
    void SetUp() override
    {
        const std::string folder = GetAssertFileDirectory();
        std::filesystem::create_directories(folder);
        CIniFile settings(folder + CIniFile::GetFileName(), true);
        settings.Load();
        settings.SetSection("Email");
        bool bShow = true;
        settings.Serialize("AutoShowSendingProgress", bShow, false);
        ASSERT_TRUE(settings.Save());
        MailDesk::SetUp();
    }
};

TEST_F(MailDeskProgress, TheProgressDialogIsOnScreenWhileATasksMailGoesAndHiddenAfter)
{
    mailtest::CSmtpServer server({});
    AddSendingAccount(server.GetPort());

    CSimpleMailRequest request {"boss@example.org", "Quillbox task: Review", "Review at 10:00\r"};
    SendMessage(Frame()->GetSafeHwnd(), CCalendarManager::SendSimpleMailMessage(), reinterpret_cast<WPARAM>(&request),
                0);
    CMailProgressDlg* pProgress = Desk()->GetMailer()->GetProgressDlg();
    QWidget* pWidget = uiqt::GetWidget(*pProgress);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_TRUE(pProgress->IsWindowVisible());
    EXPECT_TRUE(pWidget->isVisible());
    EXPECT_EQ(pWidget->windowTitle().toStdString(), "Quillbox Mail Sending\\Receiving Progress");
    ASSERT_EQ(pProgress->GetList().GetItemCount(), 1);
    EXPECT_EQ(pProgress->GetList().GetItemText(0, 0), "work - Sending messages");
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !server.GetReceived().empty(); }));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !Desk()->GetMailer()->IsTransferringMessages(); }));
    Pump();
    EXPECT_EQ(pProgress->GetList().GetItemCount(), 0);
    EXPECT_FALSE(pProgress->IsWindowVisible());
    EXPECT_FALSE(pWidget->isVisible());
}

TEST_F(MailDesk, AutomaticEncryptionIsAnsweredByTheStoredOwnPassword)
{
    std::string armour = "untouched";
    EXPECT_FALSE(AutoEncrypt(std::string("Pay the rent"), armour)) << "no password stored: not set up";
    EXPECT_EQ(armour, "untouched");

    CEncryptor::m_sPassword = "SESAME";
    ASSERT_TRUE(AutoEncrypt(std::string("Pay the rent"), armour));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted_QB(armour.c_str())) << armour;
    EXPECT_EQ(armour.find("rent"), std::string::npos);
    std::string clear;
    bool bFlag1 = false, bDecrypted = false, bRTF = true;
    AutoDecrypt(armour, clear, bFlag1, bDecrypted, bRTF);
    EXPECT_TRUE(bDecrypted);
    EXPECT_FALSE(bRTF);
    EXPECT_EQ(clear, "Pay the rent");
}

}  // namespace
