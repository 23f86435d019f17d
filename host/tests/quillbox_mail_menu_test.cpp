// The desktop's Mail menu offscreen, against a real dovecot and aiosmtpd on
// 127.0.0.1: an account made in the accounts dialog receives into the
// default data file (the progress box, then the new-mail signal), the mail
// opens in its window and a fresh qbx lists it; the settings file holds no
// password; a wrong password and a stopped server are told and file
// nothing; Send hands the chosen e-mail item to the SMTP server; the
// encryption options enable by method and are kept in the settings file;
// the Selector's "send to" makes a new message of the chosen rows.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "host/common/HostOptions.h"
#include "host/common/MailHost.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MailAccountsDlg.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MailMenu.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/EmailWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/secretstore/secretstore.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "postoffice/AccountDialogs.h"
#include "postoffice/EncryptOptionsDlg.h"
#include "postoffice/Encryptor.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/Mailer.h"
#include "profilestore/IniFile.h"
#include "tests/support/qtpopup.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;

constexpr const char* kPassword = "Pa55-w0rd-77";

std::string Letter(const std::string& subject, const std::string& body)
{
    return "From: Sender <sender@example.org>\r\nTo: ada@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + subject + "@example.org>\r\nDate: Mon, 7 Dec 2026 10:00:00 +0100\r\n\r\n" + body +
           "\r\n";
}

void Click(CDialog& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void Check(CDialog& dialog, UINT id, bool on)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// Ada's account "Home" on the server, as a user fills the properties.
void FillProperties(CDialog& dialog, const std::string& server)
{
    using P = CMailAccountPropertiesDlg;
    dialog.SetDlgItemText(P::kAccountNameId, "Home");
    dialog.SetDlgItemText(P::kAddressId, "ada@example.org");
    dialog.SetDlgItemText(P::kIncomingServerId, server);
    dialog.SetDlgItemText(P::kIncomingUserId, "ada");
    dialog.SetDlgItemText(P::kPasswordId, kPassword);
}

bool IsEnabled(CDialog& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control && control->IsWindowEnabled();
}

class MailMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // Each test its own settings and data: accounts made by one are
        // not the next one's.
        const std::string root = testsupport::MakeTempFolder("mailmenu");
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The progress box shows while mail is received, as the user may
        // ask in the settings.
        std::filesystem::create_directories(root + "/config/Quillbox");
        CIniFile settings(qbxhost::GetMailSettingsPath(), true);
        settings.SetSection("Email");
        bool show = true;
        settings.Serialize("AutoShowReceivingProgress", show, false);
        ASSERT_TRUE(settings.Save());
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        ASSERT_NE(m_pApp->GetDataFile(), nullptr);
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        CEncryptor::ResetStoredSettings();
        m_pApp->ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    quillbox::CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }
    quillbox::CMailDesk& Desk() const { return *Frame()->GetMailDesk(); }
    CQBX& Document() const { return m_pApp->GetDataFile()->GetDocument(); }
    CElement* Root() const { return m_pApp->GetDataFile()->GetFileItem(); }
    std::string Settings() const { return testsupport::ReadFile(qbxhost::GetMailSettingsPath()); }

    bool Enabled(UINT id) { return hosttest::IsCommandEnabled(m_pWindow, id); }
    void Trigger(UINT id)
    {
        ASSERT_TRUE(Enabled(id)) << id;
        ActionOf(m_pWindow, id)->trigger();
    }
    // Waits until the transfer is over and the frame has saved.
    bool WaitForTransfer()
    {
        return testsupport::RunQtUntil([&] { return !Desk().IsTransferring() && !m_pApp->IsDataFileModified(); });
    }
    // An account of the test's dovecot user, added as the dialog adds one.
    void AddAccount(const std::string& name, int port, const std::string& login, const std::string& password)
    {
        auto account = std::make_unique<CQBXMailAccount>();
        account->SetName(name);
        account->SetAddress(login + "@example.org");
        account->SetIncomingServer("127.0.0.1");
        account->SetIncomingPort(port);
        account->SetIncomingLogin(login);
        account->SetIncomingPassword(password);
        account->SetIncomingServerUsesSSL(false);
        account->SetAllowPlainPassword(true);
        account->SetTimeout(5000);
        CQBXMailAccountCollection& accounts = *Desk().GetAccounts();
        accounts.AddAccount(std::move(account));
        accounts.SetDefaultAccountIndex(accounts.GetCount() - 1);
        ASSERT_TRUE(qbxhost::SaveMailAccounts(accounts));
    }
    int ItemCount() const { return Root()->GetChildrenCount(0); }
    std::vector<std::string> Boxes() const { return hosttest::MessageBoxTexts(prompt); }

    secretstore::CScopedMemorySecretStore store;
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(MailMenu, AnAccountMadeInTheDialogReceivesAndTheMailOpensInItsWindow)
{
    mailtest::CDovecotServer server;
    server.AddUser("ada", kPassword);
    server.AddMessage("ada", Letter("Greetings", "The marigolds are out."));

    // Accounts... > New..., the properties and their advanced page filled
    // as a user fills them; the password in clear asked and allowed.
    std::vector<std::string> rows;
    prompt.QueueDialogScript([&](CDialog& shown) {
        Click(shown, quillbox::CMailAccountsDlg::kNewId);
        rows = dynamic_cast<quillbox::CMailAccountsDlg&>(shown).GetRows();
        return IDCANCEL;
    });
    prompt.QueueDialogScript([&](CDialog& dialog) {
        using P = CMailAccountPropertiesDlg;
        FillProperties(dialog, "127.0.0.1");
        Check(dialog, P::kRememberPasswordId, true);
        Check(dialog, P::kReceiveAllId, true);
        Click(dialog, P::kAdvancedId);
        return IDOK;
    });
    prompt.QueueDialogScript([&](CDialog& dialog) {
        using A = CMailAccountAdvancedPropertiesDlg;
        Check(dialog, A::kIncomingSSLId, false);
        dialog.SetDlgItemText(A::kIncomingPortId, std::to_string(server.GetPort()));
        return IDOK;
    });
    prompt.QueueAnswer(IDYES);
    Trigger(quillbox::ID_MAIL_ACCOUNTS);
    EXPECT_EQ(rows, std::vector<std::string>{"Home (default)"});
    ASSERT_EQ(Desk().GetAccounts()->GetCount(), 1);
    EXPECT_EQ(Settings().find(kPassword), std::string::npos) << "the password went to the secret store";
    EXPECT_EQ(store.GetItems().size(), 1u);

    prompt.Clear();
    Trigger(quillbox::ID_MAIL_RECEIVE);
    EXPECT_FALSE(Enabled(quillbox::ID_MAIL_RECEIVE)) << "one transfer at a time";
    CMailProgressDlg* progress = Desk().GetMailer()->GetProgressDlg();
    bool shown = false;
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        shown = shown || progress->IsWindowVisible();
        return !Desk().IsTransferring() && !m_pApp->IsDataFileModified();
    }));
    EXPECT_TRUE(shown) << "the progress box is up while it runs";
    ASSERT_TRUE(testsupport::RunQtUntil(
        [&] { return Desk().GetTrayIcon(quillbox::CMailDesk::kNewMailIcon).IsShown(); }));
    EXPECT_EQ(Desk().GetStatusIcon(), 9);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // The mail picked in the Selector shows in its window.
    ASSERT_EQ(Desk().GetMailer()->GetRedIconList().size(), 1u);
    ASSERT_TRUE(Frame()->SelectNode(Desk().GetMailer()->GetRedIconList().front()));
    CEmailWnd* window = nullptr;
    CElement* current = nullptr;
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        current = dynamic_cast<CElement*>(Frame()->GetItemTree()->GetSelector().GetCurrentNode());
        window = current ? dynamic_cast<CEmailWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*current))
                         : nullptr;
        return window != nullptr;
    })) << (current ? current->GetCaption() + " " + std::to_string(current->GetNodeType()) : std::string("none"));
    EXPECT_EQ(dynamic_cast<CElement*>(Frame()->GetItemTree()->GetSelector().GetCurrentNode())->GetCaption(),
              "Greetings");

    const std::string tree = RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()});
    EXPECT_EQ(tree.rfind("0:", 0), 0u) << tree;
    EXPECT_NE(tree.find("Greetings"), std::string::npos) << tree;
    EXPECT_EQ(Settings().find(kPassword), std::string::npos);
}

TEST_F(MailMenu, ANewAccountUsesTlsAndSendsNoPasswordInClear)
{
    prompt.QueueDialogScript([&](CDialog& shown) {
        Click(shown, quillbox::CMailAccountsDlg::kNewId);
        return IDCANCEL;
    });
    bool bIncomingSSL = false, bOutgoingSSL = false;
    std::string incomingPort, outgoingPort;
    prompt.QueueDialogScript([&](CDialog& dialog) {
        using P = CMailAccountPropertiesDlg;
        FillProperties(dialog, "mail.example.org");
        dialog.SetDlgItemText(P::kOutgoingServerId, "mail.example.org");
        Click(dialog, P::kAdvancedId);
        return IDOK;
    });
    // The advanced page as it opens, left as it is: no question.
    prompt.QueueDialogScript([&](CDialog& dialog) {
        using A = CMailAccountAdvancedPropertiesDlg;
        const auto checked = [&](UINT id) {
            auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
            return button && button->GetCheck() == BST_CHECKED;
        };
        bIncomingSSL = checked(A::kIncomingSSLId);
        bOutgoingSSL = checked(A::kOutgoingSSLId);
        incomingPort = dialog.GetDlgItemText(A::kIncomingPortId);
        outgoingPort = dialog.GetDlgItemText(A::kOutgoingPortId);
        return IDOK;
    });
    Trigger(quillbox::ID_MAIL_ACCOUNTS);
    EXPECT_TRUE(bIncomingSSL);
    EXPECT_TRUE(bOutgoingSSL);
    EXPECT_EQ(incomingPort, "995");
    EXPECT_EQ(outgoingPort, "465");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(Desk().GetAccounts()->GetCount(), 1);
    const CQBXMailAccount& account = Desk().GetAccounts()->GetAccount(0);
    EXPECT_TRUE(account.GetIncomingServerUsesSSL());
    EXPECT_TRUE(account.GetOutgoingServerUsesSSL());
    EXPECT_FALSE(account.GetAllowPlainPassword());

    // As qbx reads the stored account.
    const std::string list = RunProgram({QBX_PROGRAM, "mail", "account", "list"});
    EXPECT_NE(list.find("Home\tada@mail.example.org:995\tdefault ssl:by-port"), std::string::npos) << list;
    EXPECT_EQ(list.find("password-in-clear"), std::string::npos) << list;
}

struct FailedReceipt {
    const char* name;
    bool bWrongPassword;   // else the server is stopped
    const char* told;      // a piece of the message the user reads
};

class MailMenuFailure : public MailMenu, public ::testing::WithParamInterface<FailedReceipt> {};

TEST_P(MailMenuFailure, IsToldAndFilesNothing)
{
    mailtest::CDovecotServer server;
    server.AddUser("bob", kPassword);
    server.AddMessage("bob", Letter("Kept", "Stays on the server."));
    const int port = GetParam().bWrongPassword ? server.GetPort() : mailtest::FindFreePort();
    AddAccount("Work", port, "bob", GetParam().bWrongPassword ? "not-the-password" : kPassword);
    const int before = ItemCount();

    Trigger(quillbox::ID_MAIL_RECEIVE);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !Desk().IsTransferring(); }));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(GetParam().told), std::string::npos) << boxes[0];
    EXPECT_EQ(ItemCount(), before);
    EXPECT_EQ(server.GetMessages("bob").size(), 1u) << "the message stays on the server";
    EXPECT_EQ(Settings().find("not-the-password"), std::string::npos);
    EXPECT_EQ(Settings().find(kPassword), std::string::npos);
    EXPECT_FALSE(Desk().GetTrayIcon(quillbox::CMailDesk::kNewMailIcon).IsShown());
}

INSTANTIATE_TEST_SUITE_P(Rows, MailMenuFailure,
                         ::testing::Values(FailedReceipt{"WrongPassword", true, "Authentication failed"},
                                           FailedReceipt{"StoppedServer", false, "127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailMenu, ReceiveWithoutAnAccountSaysHowToMakeOne)
{
    Trigger(quillbox::ID_MAIL_RECEIVE);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Mail > Accounts..."), std::string::npos) << boxes[0];
    EXPECT_FALSE(Desk().IsTransferring());
}

TEST_F(MailMenu, SendHandsTheChosenMessageToTheServer)
{
    mailtest::CSmtpServer server({});
    auto account = std::make_unique<CQBXMailAccount>();
    account->SetName("Out");
    account->SetAddress("ada@example.org");
    account->SetOutgoingServer("127.0.0.1");
    account->SetOutgoingPort(server.GetPort());
    Desk().GetAccounts()->AddAccount(std::move(account));
    Desk().GetAccounts()->SetDefaultAccountIndex(0);

    auto* mail = dynamic_cast<CEmailNode*>(Document().CreateNode(NT_EMAIL, true));
    mail->SetCaption("Seed order");
    mail->SetSubject("Seed order");
    mail->SetTo("shop@example.org");
    mail->SetFrom("ada@example.org");
    mail->GetData().SetTextData("Two packets of marigolds, please.", false, true);
    Root()->AddNode(mail);
    EXPECT_FALSE(Enabled(quillbox::ID_MAIL_SEND)) << "the file's own item is no e-mail";
    ASSERT_GE(Frame()->GetItemTree()->GetSelector().MakeCurrent(mail->GetID(), true), 0);
    QCoreApplication::processEvents();

    Trigger(quillbox::ID_MAIL_SEND);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !server.GetReceived().empty(); }));
    ASSERT_TRUE(WaitForTransfer());
    const std::vector<mailtest::CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"shop@example.org"});
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys, email, email.policy\n"
                                       "m = email.message_from_string(sys.argv[1], policy=email.policy.default)\n"
                                       "print(m['Subject'])\n"
                                       "print(m.get_body(('plain',)).get_content().strip())\n",
                                       received[0].content},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "Seed order\nTwo packets of marigolds, please.\n");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// The Selector's "send to" on the chosen rows: the new message, current,
// holds them as a fresh qbx reads the saved file. Rows: the items chosen
// (clicked, more with Ctrl), the message's subject, its body, and the
// outline under it as qbx tree prints it (identifiers left out).
struct SendToCase {
    const char* name;
    std::vector<std::string> chosen;
    std::string subject;
    std::string body;
    std::vector<std::string> outline;
};

class SendToEmail : public MailMenu, public ::testing::WithParamInterface<SendToCase> {};

// qbx tree's lines without their identifiers.
std::vector<std::string> Outline(const std::string& tree)
{
    std::vector<std::string> lines;
    std::istringstream in(tree);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::regex_replace(line, std::regex(R"( \{[0-9A-F-]+\})"), ""));
    return lines;
}

TEST_P(SendToEmail, MakesANewMessageOfTheChosenItems)
{
    const SendToCase& row = GetParam();
    std::map<std::string, CQBXID> ids;
    const auto add = [&](CElement& parent, NODETYPE kind, const std::string& caption, const std::string& text) {
        auto* item = dynamic_cast<CElement*>(Document().CreateNode(kind, true));
        item->SetCaption(caption);
        if (auto* note = dynamic_cast<CNoteNode*>(item))
            note->GetData().SetTextData(text.c_str(), false, true);
        parent.AddNode(item);
        ids[caption] = item->GetID();
        return item;
    };
    CElement* garden = add(*Root(), NT_TOPIC, "Garden", "");
    add(*garden, NT_NOTE, "Roses", "Prune them in March.");
    add(*Root(), NT_NOTE, "Seeds", "Marigolds and asters.");
    add(*Root(), NT_NOTE, "Tools", "A spade.");
    std::string error;
    ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
    const std::vector<std::string> items = Outline(RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()}));

    CSelectorWidget& tree = *Frame()->GetItemTree();
    CSelectorWnd& selector = tree.GetSelector();
    // Every row in view: the topic open.
    ASSERT_GE(selector.MakeCurrent(ids["Roses"], true), 0);
    QCoreApplication::processEvents();
    std::vector<int> rows;
    for (const std::string& caption : row.chosen) {
        rows.push_back(selector.MakeCurrent(ids[caption], true));
        ASSERT_GE(rows.back(), 0) << caption;
    }
    // The first current, the others added with Ctrl and a click; the menu
    // asked on the first.
    ASSERT_EQ(selector.MakeCurrent(ids[row.chosen.front()], true), rows.front());
    QCoreApplication::processEvents();
    const auto middle = [&](int chosen) {
        const QRect rect = tree.GetRowRect(chosen);
        return QPoint(tree.GetCaptionLeft(chosen) + 8, rect.center().y());
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, middle(rows[i]));
        QCoreApplication::processEvents();
    }
    const QPoint at = middle(rows.front());
    const QStringList texts = testsupport::PickFromPopup(
        [&] {
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree.viewport(), &request);
        },
        "Se&nd To E-Mail");
    ASSERT_TRUE(texts.contains("Se&nd To E-Mail")) << texts.join('|').toStdString();

    CEmailNode* mail = nullptr;
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        mail = dynamic_cast<CEmailNode*>(selector.GetCurrentNode());
        return mail != nullptr;
    })) << "the new message is current";
    EXPECT_EQ(mail->GetSubject(), row.subject);
    const CQBXID id = mail->GetID();
    ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
    const std::string shown = RunProgram({QBX_PROGRAM, "show", qbxhost::GetDefaultDataFile(), id.GetIDString()});
    ASSERT_EQ(shown.rfind("0:", 0), 0u) << shown;
    EXPECT_NE(shown.find(row.subject), std::string::npos) << shown;
    if (!row.body.empty()) {
        EXPECT_NE(shown.find(row.body), std::string::npos) << shown;
    }
    std::vector<std::string> after = Outline(RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()}));
    // The chosen items stay where they were; the message and what it holds
    // come just behind the first of them.
    std::vector<std::string> expected = items;
    const auto first = std::find_if(expected.begin(), expected.end(), [&](const std::string& line) {
        return line.size() > row.chosen.front().size() &&
               line.compare(line.size() - row.chosen.front().size(), std::string::npos, row.chosen.front()) == 0;
    });
    ASSERT_NE(first, expected.end());
    const std::string indent = first->substr(0, first->find_first_not_of(' '));
    auto behind = std::next(first);
    while (behind != expected.end() && behind->find_first_not_of(' ') > indent.size())
        ++behind;
    std::vector<std::string> made{indent + "E-Mail " + row.subject};
    for (const std::string& line : row.outline)
        made.push_back(indent + "  " + line);
    expected.insert(behind, made.begin(), made.end());
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SendToEmail,
    ::testing::Values(
        // A lone note is the message's text, as one dropped on a delivery.
        SendToCase{"ALoneNoteIsTheText", {"Seeds"}, "Seeds", "Marigolds and asters.", {}},
        // Others travel under it, each with its subtree, as copies.
        SendToCase{"ItemsGoUnderIt", {"Garden", "Tools"}, "Garden, Tools", "",
                   {"Topic Garden", "  Note Roses", "Note Tools"}},
        // A chosen item under another chosen one goes with that one.
        SendToCase{"AChildGoesWithItsParent", {"Garden", "Roses"}, "Garden", "", {"Topic Garden", "  Note Roses"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The method decides which fields take input; OK keeps the choice in the
// settings file, where a fresh start reads it.
TEST_F(MailMenu, TheEncryptionOptionsEnableByMethodAndAreKept)
{
    struct Enabling {
        UINT id;
        bool bOwn;   // enabled with the own method; the PGP fields the other way round
    };
    const Enabling rows[] = {{CEncryptOptionsDlg::kPasswordId, true},
                             {CEncryptOptionsDlg::kConfirmationId, true},
                             {CEncryptOptionsDlg::kSavePermanentlyId, true},
                             {CEncryptOptionsDlg::kPGPEncryptId, false},
                             {CEncryptOptionsDlg::kPGPSignId, false}};
    prompt.QueueDialogScript([&](CDialog& dialog) {
        Check(dialog, CEncryptOptionsDlg::kUseQuillboxId, true);
        Click(dialog, CEncryptOptionsDlg::kUseQuillboxId);
        for (const Enabling& row : rows)
            EXPECT_EQ(IsEnabled(dialog, row.id), row.bOwn) << row.id;
        dialog.SetDlgItemText(CEncryptOptionsDlg::kPasswordId, "sesame");
        dialog.SetDlgItemText(CEncryptOptionsDlg::kConfirmationId, "sesame");
        Check(dialog, CEncryptOptionsDlg::kSavePermanentlyId, true);
        return IDOK;
    });
    Trigger(quillbox::ID_MAIL_ENCRYPTION_OPTIONS);
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "SESAME");
    EXPECT_NE(Settings().find("UsePermanentPwd=1"), std::string::npos) << Settings();
    EXPECT_EQ(Settings().find("SESAME"), std::string::npos) << "the password is in the secret store";

    // A fresh start: the desk reads the section back.
    CEncryptor::ResetStoredSettings();
    m_pApp->CloseDataFile();
    Frame()->ShowDataFile();
    std::string error;
    ASSERT_TRUE(m_pApp->OpenDataFile(qbxhost::GetDefaultDataFile(), error)) << error;
    Frame()->ShowDataFile();
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "SESAME");

    // A password without its confirmation is refused and nothing changes.
    prompt.QueueDialogScript([&](CDialog& dialog) {
        dialog.SetDlgItemText(CEncryptOptionsDlg::kPasswordId, "other");
        dialog.SetDlgItemText(CEncryptOptionsDlg::kConfirmationId, "different");
        return IDOK;
    });
    Trigger(quillbox::ID_MAIL_ENCRYPTION_OPTIONS);
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "SESAME");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Confirmed password and password are different.");
}

// libcurl comes with the first transfer, as it does for qbx: neither the
// start nor a note shown in its window opens it, the first receive does.
// Run in a process of its own, so no earlier test has opened it.
TEST_F(MailMenu, LoadingLibcurlWaitsForTheFirstReceive)
{
    ASSERT_FALSE(testsupport::IsLoaded("libcurl")) << "the test process itself opened libcurl";
    auto* note = dynamic_cast<CElement*>(Document().CreateNode(NT_NOTE, true));
    ASSERT_NE(note, nullptr);
    note->SetCaption("Seed list");
    Root()->AddNode(note);
    ASSERT_TRUE(Frame()->SelectNode(note->GetID()));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Frame()->GetItemPane()->GetFrame().GetElementWnd(*note); }));
    EXPECT_FALSE(testsupport::IsLoaded("libcurl")) << "a start and a note";

    mailtest::CDovecotServer server;
    server.AddUser("ada", kPassword);
    server.AddMessage("ada", Letter("Loaded", "Curl is here now."));
    AddAccount("Home", server.GetPort(), "ada", kPassword);
    Trigger(quillbox::ID_MAIL_RECEIVE);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(testsupport::IsLoaded("libcurl"));
}

// Abort in the progress box, pressed as a user presses it once the first
// message is filed: the transfer stops and the box clears and hides; what
// was filed is whole, and the next Receive brings the rest, none twice.
TEST_F(MailMenu, AbortInTheProgressBoxStopsAndTheNextReceiveBringsTheRest)
{
    constexpr int kCount = 40;
    mailtest::CDovecotServer server;
    server.AddUser("cy", kPassword);
    // Large enough that filing them takes a while after the first.
    const std::string body = [] {
        std::string lines;
        for (int i = 0; i < 6000; ++i)
            lines += "Seed packet line " + std::to_string(i) + " of the long catalogue\r\n";
        return lines;
    }();
    char subject[16];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(subject, sizeof subject, "Big-%02d", i);
        server.AddMessage("cy", Letter(subject, body + "End of " + subject));
    }
    AddAccount("Big", server.GetPort(), "cy", kPassword);
    auto filed = [&] {
        CNodeVector mails;
        Root()->GetNodes(NT_EMAIL, mails, true);
        std::vector<std::string> subjects;
        for (CNode* node : mails)
            if (auto* mail = dynamic_cast<CElement*>(node))
                subjects.push_back(mail->GetCaption());
        return subjects;
    };

    Trigger(quillbox::ID_MAIL_RECEIVE);
    CMailProgressDlg* progress = Desk().GetMailer()->GetProgressDlg();
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return progress->IsWindowVisible() && !filed().empty(); }));
    CWnd* abort = progress->GetDlgItem(CMailProgressDlg::kAbortId);
    ASSERT_NE(abort, nullptr);
    QWidget* button = uiqt::GetWidget(*abort);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_FALSE(progress->IsWindowVisible());
    EXPECT_EQ(progress->GetList().GetItemCount(), 0);
    const std::vector<std::string> first = filed();
    EXPECT_GE(first.size(), 1u);
    EXPECT_LT(first.size(), static_cast<std::size_t>(kCount)) << "the abort stopped the receipt";

    Trigger(quillbox::ID_MAIL_RECEIVE);
    ASSERT_TRUE(WaitForTransfer());
    std::vector<std::string> all = filed();
    std::sort(all.begin(), all.end());
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(subject, sizeof subject, "Big-%02d", i);
        expected.push_back(subject);
    }
    EXPECT_EQ(all, expected) << "each message once";
    // Whole: a fresh qbx reads the last line of one filed before the abort.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    const std::string shown = RunProgram({QBX_PROGRAM, "search", qbxhost::GetDefaultDataFile(), "End of " + first.front()});
    EXPECT_NE(shown.find(first.front()), std::string::npos) << shown;
}

}  // namespace
