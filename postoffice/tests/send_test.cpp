// Sending against a real SMTP server on 127.0.0.1 (aiosmtpd): e-mail items
// become messages that Python's email package reads as they were meant, go
// through the account's queue and sending thread, and come back as results
// that mark, sort and log the items; refusals, failed log-ins and aborts
// leave the flags the results say.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/kernelobjects.h"
#include "platform/wintypes/messages.h"
#include "postoffice/AccountDialogs.h"
#include "postoffice/DeliveryConfirmationDlg.h"
#include "postoffice/Encryptor.h"
#include "postoffice/HTMLText.h"
#include "servers/cipherhost/Cipherhost.h"
#include "postoffice/Mailer.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using mailtest::CSmtpServer;

// What Python's email package (and olefile) read from a stored message.
std::map<std::string, std::string> ReadSent(const std::string& path, const std::vector<std::string>& needles)
{
    const std::string out = path + ".read";
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(POSTOFFICE_TEST_DATA) + "/read_sent.py", path};
    argv.insert(argv.end(), needles.begin(), needles.end());
    if (mailtest::RunProgram(argv, out) != 0)
        throw std::runtime_error("read_sent.py failed: " + testsupport::ReadFile(out));
    std::map<std::string, std::string> fields;
    std::istringstream lines(testsupport::ReadFile(out));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string& value = fields[line.substr(0, tab)];
        value += (value.empty() ? "" : "|") + line.substr(tab + 1);
    }
    return fields;
}

// A frame whose sending thread waits at its start (when it asks for its
// progress bar) until the test opens the gate; the gate starts open.
class CGatedFrame : public ui::CRecordingFrame {
public:
    int AllocProgressBar() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bArrived = true;
        m_arrived.notify_all();
        m_open.wait(lock, [this] { return m_bOpen; });
        return 1;
    }
    // Armed, the thread also waits at the first move of the bar into the
    // second message's steps (the second message is half sent) until the
    // gates open.
    void SetProgressPos(int bar, int position) override
    {
        ui::CRecordingFrame::SetProgressPos(bar, position);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_bHoldMidway || position <= 1024 || position >= 2048)
            return;
        m_bHoldMidway = false;
        m_bArrived = true;
        m_arrived.notify_all();
        m_open.wait(lock, [this] { return m_bMidwayOpen; });
    }
    void HoldMidway()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bHoldMidway = true;
        m_bMidwayOpen = false;
        m_bArrived = false;
    }
    // Lets the thread start, leaving the half-way gate as it is.
    void OpenStart()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_open.notify_all();
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = false;
        m_bArrived = false;
    }
    void WaitArrived()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait(lock, [this] { return m_bArrived; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_bMidwayOpen = true;
        m_open.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open, m_arrived;
    bool m_bOpen = true;
    bool m_bArrived = false;
    bool m_bHoldMidway = false;
    bool m_bMidwayOpen = true;
};

class MailerSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMailAborter::ResetAborter();
        RegisterCipherhostClasses();
        ASSERT_EQ(m_File.Create(m_sData + "/Mail.wd3"), S_OK);
        m_File.GetDocument().SetMailAccounts(&m_Accounts);
        m_Options.SetFlag("Email", "MoveToSentItems", true);
        m_Options.SetFlag("Email", "LogMailSending", true);
        m_Options.SetFlag("Email", "RetrySendWhenBroken", true);
        m_Options.SetNumber("Email", "SendInVersion", 10);
        m_pMailer = std::make_unique<CMailer>(&m_File.GetDocument());
        m_pMailer->SetDataDirectory(m_sData + "/");
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    void TearDown() override
    {
        m_Frame.Open();
        m_pMailer.reset();
        m_File.GetDocument().SetMailAccounts(nullptr);
        CMailAborter::ResetAborter();
    }

    CQBXMailAccount& AddAccount(int port, int authentication = 0, const std::string& user = {},
                                const std::string& password = {})
    {
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName("Sender");
        pAccount->SetUserName("Mary Sender");
        pAccount->SetAddress("mary@example.org");
        pAccount->SetOutgoingServer("127.0.0.1");
        pAccount->SetOutgoingPort(port);
        pAccount->SetAuthenticationType(authentication);
        pAccount->SetOutgoingLogin(user);
        pAccount->SetOutgoingPassword(password);
        pAccount->SetTimeout(20000);
        m_Accounts.AddAccount(std::move(pAccount));
        CQBXMailAccount& added = m_Accounts.GetAccount(m_Accounts.GetCount() - 1);
        if (m_Accounts.GetCount() == 1)
            m_Accounts.SetDefaultAccount(&added);
        return added;
    }

    CElement* Root() { return m_File.GetFileItem(); }
    CQBX& Doc() { return m_File.GetDocument(); }

    template <class T>
    T* AddItem(CElement* pParent, NODETYPE type, const std::string& caption)
    {
        auto* pItem = dynamic_cast<T*>(Doc().CreateNode(type, true));
        pItem->SetCaption(caption);
        pParent->AddNode(pItem);
        return pItem;
    }
    CEmailNode* AddMail(NODETYPE type, const std::string& subject, const std::string& to = "Bob <bob@example.net>")
    {
        auto* pMail = AddItem<CEmailNode>(Root(), type, subject);
        pMail->SetSubject(subject);
        pMail->SetFrom("mary@example.org");
        pMail->SetTo(to);
        if (type == NT_EMAIL)
            pMail->GetData().SetTextData(("Body of " + subject).c_str(), false, true);
        return pMail;
    }

    // Sends until no thread runs and nothing is queued.
    void Drain()
    {
        ASSERT_TRUE(wintypes::PumpUntil(
            [this] { return !m_pMailer->IsTransferringMessages() && m_pMailer->GetTasks().empty(); }, 120000));
        wintypes::PumpMessages();
    }

    std::string m_sData = testsupport::MakeTempFolder("senddata");
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CQBXMailAccountCollection m_Accounts;
    CGatedFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_F(MailerSend, PlainHtmlAndRtfItemsReachTheServerWithTheirPartsAndEndSentInSentItems)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    // Plain: a BCC, an attachment item and a child note.
    CEmailNode* pPlain = AddMail(NT_EMAIL, "Plain with children");
    pPlain->SetBCC("Hidden <hidden@example.net>");
    pPlain->SetDeliveryReport(true);
    const std::string attached = testsupport::MakeTempFolder("att") + "/report.txt";
    testsupport::WriteFile(attached, "ATTACHED-FILE-BYTES");
    auto* pFileItem = dynamic_cast<CAttachmentNode*>(Doc().CreateNode(NT_ATTACHMENT, true));
    ASSERT_TRUE(pFileItem->Create(attached));
    pPlain->AddNode(pFileItem);
    auto* pNote = AddItem<CNoteNode>(pPlain, NT_NOTE, "Child note");
    pNote->GetData().SetTextData("NOTE-TEXT-INSIDE", false, true);
    // HTML with an inline picture named by its path.
    CEmailNode* pHtml = AddMail(NT_EMAIL_10, "Html with picture");
    const std::string picture = testsupport::MakeTempFolder("pic") + "/dot.png";
    testsupport::WriteFile(picture, std::string("\x89PNG\r\n\x1a\n", 8) + "PICTURE");
    pHtml->GetData().SetType(CMsgData::MDT_HTML, false);
    pHtml->GetData().SetHTMLData(("<html><BODY class='x'><p>Look</p><img src='" + picture + "'></body></html>").c_str(),
                                 false);
    pHtml->GetAttachments().Add(new CTXFileAttachment(pHtml, 1, picture));
    // RTF: a plain and an HTML body made of it.
    CEmailNode* pRtf = AddMail(NT_EMAIL_11, "Rich text");
    const std::string rtf = "{\\rtf1\\ansi Rich \\b bold\\b0  body}";
    pRtf->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true,
                               true);

    m_Frame.Close();
    for (CEmailNode* pMail : {pPlain, pHtml, pRtf})
        ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    EXPECT_TRUE(pPlain->IsSending());
    m_Frame.Open();
    Drain();

    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 3u);
    // All three on one connection, in the order queued.
    EXPECT_EQ(received[0].peer, received[2].peer);
    EXPECT_EQ(received[0].recipients, (std::vector<std::string>{"bob@example.net", "hidden@example.net"}));
    const std::string folder = testsupport::MakeTempFolder("got");
    std::vector<std::map<std::string, std::string>> read;
    for (size_t i = 0; i < received.size(); ++i) {
        const std::string path = folder + "/" + std::to_string(i) + ".eml";
        testsupport::WriteFile(path, received[i].content);
        read.push_back(ReadSent(path, {"NOTE-TEXT-INSIDE", "ATTACHED-FILE-BYTES", "Child note", "report.txt"}));
    }
    auto& plain = read[0];
    EXPECT_EQ(plain["header:from"], "Mary Sender <mary@example.org>");
    EXPECT_EQ(plain["header:to"], "Bob <bob@example.net>");
    EXPECT_EQ(plain.count("header:bcc"), 0u);
    EXPECT_EQ(plain["header:return-receipt-to"], "mary@example.org");
    EXPECT_NE(plain["body:plain"].find("Body of Plain with children"), std::string::npos);
    // The data file first (holding the note, not the attachment item), then
    // the attachment item as its own file.
    ASSERT_EQ(plain["parts"], "2");
    EXPECT_EQ(plain["part0:data"], "10");
    EXPECT_EQ(plain["part0:ole"], "1");
    EXPECT_EQ(plain["part0:holds"], "NOTE-TEXT-INSIDE|Child note");
    EXPECT_EQ(plain["part1:filename"], "report.txt");
    EXPECT_EQ(plain.count("part1:data"), 0u);

    auto& html = read[1];
    EXPECT_EQ(html.count("body:plain"), 0u);
    ASSERT_EQ(html["parts"], "1");
    const std::string cid = html["part0:cid"];
    EXPECT_EQ(cid.size(), 32u);
    EXPECT_NE(html["body:html"].find("src='cid:" + cid + "'"), std::string::npos) << html["body:html"];
    EXPECT_EQ(html["body:html"].find(picture), std::string::npos);
    EXPECT_EQ(html["part0:disposition"], "inline");
    EXPECT_EQ(html["part0:filename"], "dot.png");

    auto& rich = read[2];
    EXPECT_NE(rich["body:plain"].find("Rich bold body"), std::string::npos) << rich["body:plain"];
    EXPECT_NE(rich["body:html"].find("bold"), std::string::npos);

    // Sent, read, in Sent Items newest first, and logged.
    CSentItemsNode* pSent = m_pMailer->GetSentItems();
    ASSERT_TRUE(pSent);
    ASSERT_EQ(pSent->GetChildrenCount(), 3);
    EXPECT_EQ(pSent->GetChildren(0).GetNode(0), pRtf);
    for (CEmailNode* pMail : {pPlain, pHtml, pRtf}) {
        EXPECT_TRUE(pMail->IsWasSent());
        EXPECT_FALSE(pMail->IsSending());
        EXPECT_FALSE(pMail->IsSendingFailed());
        EXPECT_TRUE(pMail->IsWasRead());
        EXPECT_EQ(pMail->GetParent(), pSent);
    }
    CInboxNode* pInbox = m_pMailer->GetInbox();
    CNoteNode* pLog = nullptr;
    for (int i = 0; i < pInbox->GetChildrenCount(); ++i)
        if (auto* pNote = dynamic_cast<CNoteNode*>(pInbox->GetChildren(0).GetNode(i));
            pNote && pNote->GetCaption() == "Sent e-mail log")
            pLog = pNote;
    ASSERT_TRUE(pLog);
    const std::string log = pLog->GetData().GetPlainText();
    const size_t newest = log.find("message 'Rich text' to Bob <bob@example.net> placed into ");
    const size_t oldest = log.find("message 'Plain with children'");
    ASSERT_NE(newest, std::string::npos) << log;
    EXPECT_LT(newest, oldest);
    EXPECT_NE(log.find("placed into " + Root()->GetCaption() + "\\Sent Items"), std::string::npos) << log;
}

TEST_F(MailerSend, AMessageQueuedWhileTheThreadRunsGoesInTheSameRun)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    CEmailNode* pFirst = AddMail(NT_EMAIL, "First");
    CEmailNode* pSecond = AddMail(NT_EMAIL, "Second");
    m_Frame.Close();
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pFirst, nullptr, true));
    m_Frame.WaitArrived();
    ASSERT_TRUE(m_pMailer->IsSendingMessages());
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pSecond, nullptr, true));
    m_Frame.Open();
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].peer, received[1].peer);
    EXPECT_TRUE(pFirst->IsWasSent());
    EXPECT_TRUE(pSecond->IsWasSent());
}

TEST_F(MailerSend, AnAbortBeforeTheSessionTouchesNothingFreedAndLeavesNoFailure)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    CEmailNode* pMail = AddMail(NT_EMAIL, "Aborted");
    m_Frame.Close();
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    m_Frame.WaitArrived();
    // The tasks (and their queues) go while the thread still holds its queue.
    m_pMailer->AbortMailTransfer(false);
    EXPECT_TRUE(m_pMailer->GetTasks().empty());
    m_Frame.Open();
    Drain();
    EXPECT_TRUE(server.GetReceived().empty());
    EXPECT_FALSE(pMail->IsSending());
    EXPECT_FALSE(pMail->IsSendingFailed());
    EXPECT_FALSE(pMail->IsWasSent());
}

TEST_F(MailerSend, AnAbortHalfWayThroughAMessageTouchesNothingFreedAndSendsNoMore)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    CEmailNode* pFirst = AddMail(NT_EMAIL, "First");
    CEmailNode* pLarge = AddMail(NT_EMAIL, "Large");
    std::string body;
    while (body.size() < 600 * 1024)
        body += "A line of a message long enough to go in many pieces.\r\n";
    pLarge->GetData().SetTextData(body.c_str(), false, true);
    CEmailNode* pThird = AddMail(NT_EMAIL, "Third");
    // All three in the thread's one run: it waits at its start meanwhile.
    m_Frame.Close();
    for (CEmailNode* pMail : {pFirst, pLarge, pThird})
        ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    m_Frame.WaitArrived();
    m_Frame.HoldMidway();
    m_Frame.OpenStart();
    m_Frame.WaitArrived();
    // The first one's result is handled as the loop goes on.
    ASSERT_TRUE(wintypes::PumpUntil([pFirst] { return pFirst->IsWasSent(); }, 20000));
    // The user's abort while the thread holds the large message: the tasks
    // and their queue go now, the thread ends later.
    m_pMailer->AbortMailTransfer(false);
    EXPECT_TRUE(m_pMailer->GetTasks().empty());
    m_Frame.Open();
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].content.find("Body of First"), std::string::npos);
    for (CEmailNode* pMail : {pLarge, pThird}) {
        EXPECT_FALSE(pMail->IsWasSent()) << pMail->GetSubject();
        EXPECT_FALSE(pMail->IsSending()) << pMail->GetSubject();
        EXPECT_FALSE(pMail->IsSendingFailed()) << pMail->GetSubject();
    }
}

TEST_F(MailerSend, ASimpleMessageGoesFromTheDefaultAccount)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    ASSERT_TRUE(m_pMailer->SendMailMessage(nullptr, "ann@example.net", "Simple", "Just text."));
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"ann@example.net"});
    EXPECT_NE(received[0].content.find("Just text."), std::string::npos);
}

TEST_F(MailerSend, BadAddressesAndAccountsSendNothing)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    CEmailNode* pNoAt = AddMail(NT_EMAIL, "No at", "bob.example.net");
    EXPECT_FALSE(m_pMailer->SendMailMessage(*pNoAt, nullptr, true));
    CEmailNode* pStranger = AddMail(NT_EMAIL, "Stranger");
    pStranger->SetFrom("nobody@example.com");
    EXPECT_FALSE(m_pMailer->SendMailMessage(*pStranger, nullptr, true));
    const std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "The recipient's e-mail address is not valid.");
    EXPECT_EQ(records[1].text, "Account in the \"From\" field is not valid.");
    EXPECT_FALSE(pNoAt->IsSending());
    EXPECT_TRUE(m_pMailer->GetTasks().empty());
}

TEST_F(MailerSend, RecipientsWhoseDeliveriesDisagreeOnEncryptionAreAskedAbout)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    auto* pOwn = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Bob");
    pOwn->AddAddress("bob@example.net");
    pOwn->GetEncryptionInfo().SetEncryptionType(CEncryptionInfo::ET_QB);
    pOwn->GetEncryptionInfo().SetQBPassword("secret");
    auto* pNone = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Ann");
    pNone->AddAddress("ann@example.net");
    CEmailNode* pMail = AddMail(NT_EMAIL, "Mixed", "bob@example.net, ann@example.net");
    m_Prompt.QueueAnswer(IDNO);
    EXPECT_FALSE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "Not all recipients are configured for automatic encryption in the "
                                             "same way.\nThis message won't be encrypted. Proceed?");
    EXPECT_TRUE(m_pMailer->GetTasks().empty());
    m_Prompt.QueueAnswer(IDYES);
    EXPECT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].content.find("Subject: Mixed"), std::string::npos);
}

// --- Never in the clear ----------------------------------------------------------------------

struct ClearRow {
    std::string name;
    NODETYPE type;
    std::int32_t mode;          // the delivery's encryption
    bool bEmbeddedFile;         // a file in the text
    bool bAttachmentItem;       // an attachment item below the e-mail
    bool bChildNote;
    bool bSent;                 // false: refused with the message, nothing leaves
};

class NeverInClear : public MailerSend, public ::testing::WithParamInterface<ClearRow> {};

TEST_P(NeverInClear, TheServerNeverHoldsTheClearBodyFilesOrChildItems)
{
    const ClearRow& row = GetParam();
    CSmtpServer server({});
    AddAccount(server.GetPort());
    auto* pBob = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Bob");
    pBob->AddAddress("bob@example.net");
    pBob->GetEncryptionInfo().SetEncryptionType(row.mode);
    pBob->GetEncryptionInfo().SetQBPassword("Shared Secret");
    CEmailNode* pMail = AddMail(row.type, "Encrypted", "bob@example.net");
    const std::string body = "CLEAR-BODY-WORDS";
    if (row.type == NT_EMAIL_10) {
        pMail->GetData().SetType(CMsgData::MDT_HTML, false);
        pMail->GetData().SetHTMLData(("<html><body><p>" + body + "</p></body></html>").c_str(), false);
    } else if (row.type == NT_EMAIL_11) {
        const std::string rtf = "{\\rtf1\\ansi " + body + "}";
        pMail->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), body,
                                    true, true);
    } else {
        pMail->GetData().SetTextData(body.c_str(), false, true);
    }
    if (row.bEmbeddedFile) {
        const std::string file = testsupport::MakeTempFolder("emb") + "/embedded.txt";
        testsupport::WriteFile(file, "EMBEDDED-FILE-BYTES");
        pMail->GetAttachments().Add(new CTXFileAttachment(pMail, 1, file));
    }
    if (row.bAttachmentItem) {
        const std::string file = testsupport::MakeTempFolder("item") + "/item.txt";
        testsupport::WriteFile(file, "ATTACHMENT-ITEM-BYTES");
        auto* pFileItem = dynamic_cast<CAttachmentNode*>(Doc().CreateNode(NT_ATTACHMENT, true));
        ASSERT_TRUE(pFileItem->Create(file));
        pMail->AddNode(pFileItem);
    }
    if (row.bChildNote) {
        auto* pNote = AddItem<CNoteNode>(pMail, NT_NOTE, "Child caption");
        pNote->GetData().SetTextData("CHILD-NOTE-TEXT", false, true);
    }
    const bool bQueued = m_pMailer->SendMailMessage(*pMail, nullptr, true);
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    if (!row.bSent) {
        EXPECT_FALSE(bQueued);
        EXPECT_TRUE(received.empty());
        // One box, saying so (S/MIME adds why).
        const auto records = m_Prompt.GetRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text.rfind("The e-mail message couldn't be encrypted", 0), 0u) << records[0].text;
        EXPECT_FALSE(pMail->IsSending());
        return;
    }
    ASSERT_TRUE(bQueued);
    ASSERT_EQ(received.size(), 1u);
    const std::string path = testsupport::MakeTempFolder("clear") + "/got.eml";
    testsupport::WriteFile(path, received[0].content);
    auto read = ReadSent(path, {body, "EMBEDDED-FILE-BYTES", "ATTACHMENT-ITEM-BYTES", "CHILD-NOTE-TEXT",
                                "Child caption"});
    EXPECT_EQ(read.count("clear"), 0u) << read["clear"];
    const std::string shown = row.type == NT_EMAIL_10 ? read["body:html"] : read["body:plain"];
    EXPECT_NE(shown.find("BEGIN QUILLBOX ENCRYPTED MESSAGE"), std::string::npos) << shown;
    // An RTF item under encryption has no HTML made of its text.
    if (row.type == NT_EMAIL_11) {
        EXPECT_EQ(read.count("body:html"), 0u);
    }
    if (row.bChildNote) {
        EXPECT_EQ(read["part0:data"], "10");
    }
    EXPECT_TRUE(pMail->IsWasSent());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NeverInClear,
    ::testing::Values(ClearRow{"OwnPlainWithChildNote", NT_EMAIL, CEncryptionInfo::ET_QB, false, false, true, true},
                      ClearRow{"OwnHtml", NT_EMAIL_10, CEncryptionInfo::ET_QB, false, false, false, true},
                      ClearRow{"OwnRtfWithChildNote", NT_EMAIL_11, CEncryptionInfo::ET_QB, false, false, true, true},
                      // The own method encrypts data files only: files stop the message.
                      ClearRow{"OwnEmbeddedFileRefused", NT_EMAIL, CEncryptionInfo::ET_QB, true, false, false, false},
                      ClearRow{"OwnAttachmentItemRefused", NT_EMAIL_10, CEncryptionInfo::ET_QB, false, true, false,
                               false},
                      // No provider in this document: PGP cannot encrypt, nothing leaves.
                      ClearRow{"PGPWithoutProviderRefused", NT_EMAIL, CEncryptionInfo::ET_PGP, false, false, false,
                               false},
                      // No certificate for the recipient.
                      ClearRow{"SMimeWithoutCertificateRefused", NT_EMAIL_11, CEncryptionInfo::ET_SMIME, false, false,
                               false, false}),
    [](const ::testing::TestParamInfo<ClearRow>& info) { return info.param.name; });

TEST_F(MailerSend, TheOwnArmourSentDecryptsWithTheDeliverysPassword)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    auto* pBob = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Bob");
    pBob->AddAddress("bob@example.net");
    pBob->GetEncryptionInfo().SetEncryptionType(CEncryptionInfo::ET_QB);
    pBob->GetEncryptionInfo().SetQBPassword("pw");
    CEmailNode* pMail = AddMail(NT_EMAIL, "Armour", "bob@example.net");
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    const std::string path = testsupport::MakeTempFolder("armour") + "/got.eml";
    testsupport::WriteFile(path, received[0].content);
    std::string text = ReadSent(path, {})["body:plain"];
    for (size_t pos = text.find("\\r"); pos != std::string::npos; pos = text.find("\\r"))
        text.replace(pos, 2, "\r");
    for (size_t pos = text.find("\\n"); pos != std::string::npos; pos = text.find("\\n"))
        text.replace(pos, 2, "\n");
    CEncryptor encryptor;
    CEncryptionInfo settings = pBob->GetEncryptionInfo();
    bool bRTF = false;
    ASSERT_TRUE(encryptor.Decrypt(text, settings, bRTF, false)) << text;
    EXPECT_NE(text.find("Body of Armour"), std::string::npos) << text;
    EXPECT_TRUE(pMail->IsAutoEncrypted());
}

// --- Confirmations -------------------------------------------------------------------------

struct ConfirmRow {
    std::string name;
    long option;               // "SendDeliveryConfirmation"
    int container;             // the delivery's setting
    int answer;                // the dialog's button; 0: no dialog expected
    bool bSent;
    int containerAfter;
    std::string from = "Ann <ann@example.net>";
    std::string headers;
};

class Confirmations : public MailerSend, public ::testing::WithParamInterface<ConfirmRow> {};

TEST_P(Confirmations, FollowTheOptionTheContainerAndTheAnswer)
{
    const ConfirmRow& row = GetParam();
    CSmtpServer server({});
    AddAccount(server.GetPort());
    m_Options.SetNumber("Email", "SendDeliveryConfirmation", row.option);
    auto* pAnn = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Ann");
    pAnn->AddAddress("ann@example.net");
    pAnn->SetSendConfirmation(static_cast<CEmailContainer::CONFIRMATION_REQUEST>(row.container));
    auto* pReceived = AddItem<CEmailNode>(pAnn, NT_EMAIL, "Question");
    pReceived->SetSubject("Question");
    pReceived->SetFrom(row.from);
    pReceived->SetReturnReceiptTo("receipts@example.net");
    pReceived->SetHeaders(row.headers);
    std::string shown;
    if (row.answer)
        m_Prompt.QueueDialogScript([&](CDialog& dialog) {
            shown = dialog.GetDlgItem(CDeliveryConfirmationDlg::kTextId)->GetWindowText();
            return row.answer;
        });
    EXPECT_EQ(m_pMailer->SendConfirmationMessage(pReceived, nullptr, true), row.bSent);
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), row.bSent ? 1u : 0u);
    size_t dialogs = 0;
    for (const auto& record : m_Prompt.GetRecords())
        dialogs += record.kind == ui::CHeadlessPrompt::Kind::Dialog;
    EXPECT_EQ(dialogs, row.answer ? 1u : 0u);
    if (row.answer) {
        EXPECT_EQ(shown, "Sender " + row.from +
                             "\nof message 'Question'\nasks about delivery confirmation\nDo you want to send it?");
    }
    EXPECT_EQ(pAnn->GetSendConfirmation(), row.containerAfter);
    if (row.bSent) {
        // To the sender, not to the return-receipt address; marked automatic.
        EXPECT_EQ(received[0].recipients, std::vector<std::string>{"ann@example.net"});
        const std::string path = testsupport::MakeTempFolder("confirm") + "/got.eml";
        testsupport::WriteFile(path, received[0].content);
        auto read = ReadSent(path, {});
        EXPECT_EQ(read["header:subject"], "Quillbox Delivery Confirmation");
        EXPECT_NE(read["body:plain"].find("\"Question\""), std::string::npos);
        EXPECT_NE(read["body:plain"].find("Your message was successfully delivered."), std::string::npos);
        EXPECT_NE(received[0].content.find("Auto-Submitted: auto-replied"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Confirmations,
    ::testing::Values(ConfirmRow{"AskingOptionContainerSends", 1, 0, 0, true, 0, "Ann <ann@example.net>", ""},
                      ConfirmRow{"SendingOptionContainerNever", 0, 2, 0, false, 2, "Ann <ann@example.net>", ""},
                      ConfirmRow{"NeverOption", 2, 0, 0, false, 0, "Ann <ann@example.net>", ""},
                      ConfirmRow{"AskedAndSent", 1, 1, IDOK, true, 1, "Ann <ann@example.net>", ""},
                      ConfirmRow{"AskedAndNotSent", 1, 1, IDCANCEL, false, 1, "Ann <ann@example.net>", ""},
                      ConfirmRow{"AlwaysSetsTheContainer", 1, 1, CDeliveryConfirmationDlg::kAlwaysSendId, true, 0,
                                 "Ann <ann@example.net>", ""},
                      ConfirmRow{"NeverSetsTheContainer", 1, 1, CDeliveryConfirmationDlg::kNeverSendId, false, 2,
                                 "Ann <ann@example.net>", ""},
                      ConfirmRow{"AutomaticMessageUnanswered", 0, 0, 0, false, 0, "Ann <ann@example.net>",
                                 "Auto-Submitted: auto-generated\r\n"},
                      ConfirmRow{"OwnAddressUnanswered", 0, 0, 0, false, 0, "Me <MARY@example.org>", ""},
                      // No setting made: a sender of no delivery is asked about, not answered.
                      ConfirmRow{"UnsetOptionAsksAboutAStranger", 0, 1, IDCANCEL, false, 1, "Eve <eve@example.net>",
                                 ""}),
    [](const ::testing::TestParamInfo<ConfirmRow>& info) { return info.param.name; });

TEST_F(MailerSend, ReadingNotificationsAndAutomaticConfirmationsAnswerTheirAddress)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    m_Options.SetNumber("Email", "SendDeliveryConfirmation", 0);
    auto* pAnn = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Ann");
    pAnn->AddAddress("ann@example.net");
    auto* pReceived = AddItem<CEmailNode>(pAnn, NT_EMAIL, "Read me");
    pReceived->SetSubject("Read me");
    pReceived->SetFrom("Ann <ann@example.net>");
    // No notification address: nothing.
    EXPECT_FALSE(m_pMailer->SendReadingNotification(pReceived));
    pReceived->SetReadNotification("readers@example.net");
    // Shown in its window once read: no notification; shown unread: one.
    const auto show = [&] {
        CQBEvent shown(&Doc(), CQBEvent::ET_WINDOW_ACTIVATED, std::make_unique<CQBEvWnd>(nullptr, pReceived), false,
                       true);
    };
    pReceived->SetWasRead(true);
    show();
    EXPECT_TRUE(m_pMailer->GetTasks().empty());
    pReceived->SetWasRead(false);
    show();
    EXPECT_TRUE(m_pMailer->SendAutimaticDeliveryConfirmation(pReceived, pAnn));
    Drain();
    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"readers@example.net"});
    EXPECT_NE(received[0].content.find("Subject: Quillbox Reading Notification"), std::string::npos);
    EXPECT_NE(received[0].content.find("Your message was read."), std::string::npos);
    EXPECT_EQ(received[1].recipients, std::vector<std::string>{"ann@example.net"});
    EXPECT_NE(received[1].content.find("Subject: Read me"), std::string::npos);
    EXPECT_NE(received[1].content.find("Your message \"Read me\" was received."), std::string::npos);
}

// --- Results -------------------------------------------------------------------------------------

struct ResultRow {
    const char* name;
    bool refuseSecond;   // the server refuses the second of three
    bool closedPort;
    bool wrongAuth;      // kind 3 with a wrong password
    bool retry;
    // Per item: sent, failed.
    bool sent[3];
    bool failed[3];
};

class SendResults : public MailerSend, public ::testing::WithParamInterface<ResultRow> {};

TEST_P(SendResults, FlagsFollowEachResult)
{
    const ResultRow& row = GetParam();
    m_Options.SetFlag("Email", "RetrySendWhenBroken", row.retry);
    CSmtpServer::Options options;
    if (row.wrongAuth) {
        options.user = "mary";
        options.password = "right";
    }
    CSmtpServer server(options, row.refuseSecond ? "REFUSE-ME" : "");
    const int port = row.closedPort ? mailtest::FindFreePort() : server.GetPort();
    AddAccount(port, row.wrongAuth ? 3 : 0, "mary", "wrong");
    std::vector<CEmailNode*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(AddMail(NT_EMAIL, "Message " + std::to_string(i)));
        if (i == 1 && row.refuseSecond)
            items.back()->GetData().SetTextData("REFUSE-ME", false, true);
    }
    // All three wait in the queue before the thread starts its work.
    m_Frame.Close();
    for (CEmailNode* pMail : items)
        ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    m_Frame.Open();
    Drain();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->IsWasSent(), row.sent[i]);
        EXPECT_EQ(items[i]->IsSendingFailed(), row.failed[i]);
        EXPECT_FALSE(items[i]->IsSending());
    }
    int errors = 0;
    for (const ui::CHeadlessPrompt::Record& record : m_Prompt.GetRecords()) {
        errors += record.text.rfind("Error occured when sending messages to 127.0.0.1\n", 0) == 0 ? 1 : 0;
        EXPECT_EQ(record.text.find("wrong"), std::string::npos) << record.text;
    }
    EXPECT_EQ(errors, 1);
    const size_t expected = (row.sent[0] ? 1 : 0) + (row.sent[1] ? 1 : 0) + (row.sent[2] ? 1 : 0);
    EXPECT_EQ(server.GetReceived().size(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SendResults,
    ::testing::Values(
        ResultRow{"RefusedMiddleRetried", true, false, false, true, {true, false, true}, {false, true, false}},
        ResultRow{"RefusedMiddleNoRetry", true, false, false, false, {true, false, false}, {false, true, false}},
        ResultRow{"ClosedPort", false, true, false, true, {false, false, false}, {true, true, true}},
        ResultRow{"WrongSmtpLogin", false, false, true, true, {false, false, false}, {true, true, true}}),
    [](const ::testing::TestParamInfo<ResultRow>& info) { return std::string(info.param.name); });

TEST_F(MailerSend, APop3LogInThatFailsIsTriedTenRunsThenGivenUp)
{
    mailtest::CDovecotServer dovecot;
    dovecot.AddUser("mary", "right");
    CSmtpServer server({});
    CQBXMailAccount& account = AddAccount(server.GetPort(), 1);
    account.SetIncomingServer("127.0.0.1");
    account.SetIncomingPort(dovecot.GetPort());
    account.SetIncomingLogin("mary");
    account.SetIncomingPassword("wrong");
    CEmailNode* pMail = AddMail(NT_EMAIL, "Before SMTP");
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    EXPECT_TRUE(server.GetReceived().empty());
    EXPECT_EQ(dovecot.CountLogins("mary"), 0);
    size_t errors = 0;
    for (const ui::CHeadlessPrompt::Record& record : m_Prompt.GetRecords())
        errors += record.text.rfind("Error occured when sending messages to 127.0.0.1\n", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 10u);
    EXPECT_FALSE(pMail->IsSending());
    EXPECT_FALSE(pMail->IsSendingFailed());
    EXPECT_FALSE(pMail->IsWasSent());

    // With the right password the log-in comes first and the message goes.
    account.SetIncomingPassword("right");
    m_Prompt.Clear();
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    EXPECT_EQ(server.GetReceived().size(), 1u);
    EXPECT_EQ(dovecot.CountLogins("mary"), 1);
    EXPECT_TRUE(pMail->IsWasSent());
}

TEST_F(MailerSend, ALogInWithTheIncomingUserAsksForAMissingPasswordAndACancelSendsNothing)
{
    CSmtpServer server({"mary", "Typed-4"});
    CQBXMailAccount& account = AddAccount(server.GetPort(), 2);
    account.SetIncomingLogin("mary");
    account.SetRememberIncomingPassword(false);
    CEmailNode* pMail = AddMail(NT_EMAIL, "Asked for");
    m_Prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    EXPECT_TRUE(server.GetReceived().empty());
    std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::Dialog);
    EXPECT_EQ(records[0].caption, "Enter Password");
    EXPECT_EQ(records[0].answer, IDCANCEL);

    // Typed: the log-in uses it and the message goes; the next message asks no more.
    m_Prompt.Clear();
    m_Prompt.QueueDialogScript([](CDialog& d) {
        d.SetDlgItemText(CAskAccountPassword::kPasswordId, "Typed-4");
        return IDOK;
    });
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    ASSERT_EQ(server.GetReceived().size(), 1u);
    EXPECT_TRUE(pMail->IsWasSent());
    EXPECT_EQ(account.GetIncomingPassword(), "Typed-4");
    CEmailNode* pNext = AddMail(NT_EMAIL, "Not asked");
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pNext, nullptr, true));
    Drain();
    EXPECT_EQ(server.GetReceived().size(), 2u);
    EXPECT_EQ(m_Prompt.GetRecords().size(), 1u);
    for (const ui::CHeadlessPrompt::Record& record : m_Prompt.GetRecords())
        EXPECT_EQ(record.text.find("Typed-4"), std::string::npos);
}

// --- Bulk messages ----------------------------------------------------------------------------

TEST_F(MailerSend, ABulkItemSendsOneMessagePerRecipientAndMovesEachToDone)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    CEmailNode* pMail = AddMail(NT_EMAIL, "Newsletter", "");
    auto* pTo = AddItem<CElement>(pMail, NT_TOPIC, "To");
    auto* pGroup = AddItem<CElement>(pTo, NT_TOPIC, "Team");
    AddItem<CElement>(pGroup, NT_TOPIC, "Ann <ann@example.net>");
    AddItem<CElement>(pGroup, NT_TOPIC, "ben@example.net");
    AddItem<CElement>(pTo, NT_TOPIC, "Cid <cid@example.net>");
    AddItem<CElement>(pTo, NT_TOPIC, "no address");
    ASSERT_TRUE(pMail->IsBulkEmail());
    m_Frame.Close();
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    m_Frame.Open();
    Drain();

    const std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 3u);
    const std::vector<std::string> expected[] = {{"ann@example.net"}, {"ben@example.net"}, {"cid@example.net"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].recipients, expected[i]);
        // Each sees only its own address.
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(received[i].content.find(expected[j][0]) != std::string::npos, i == j) << i << j;
    }
    // The emptied group went; the recipient without an address stays, so
    // the item is not sent.
    ASSERT_EQ(pTo->GetChildrenCount(), 1);
    EXPECT_EQ(dynamic_cast<CElement*>(pTo->GetChildren(0).GetNode(0))->GetCaption(), "no address");
    CElement* pDone = nullptr;
    for (int i = 0; i < pMail->GetChildrenCount(); ++i)
        if (auto* pChild = dynamic_cast<CElement*>(pMail->GetChildren(0).GetNode(i)); pChild->GetCaption() == "Done")
            pDone = pChild;
    ASSERT_TRUE(pDone);
    ASSERT_EQ(pDone->GetChildrenCount(), 3);
    EXPECT_EQ(dynamic_cast<CElement*>(pDone->GetChildren(0).GetNode(2))->GetCaption(), "Cid <cid@example.net>");
    EXPECT_FALSE(pMail->IsWasSent());
    EXPECT_FALSE(pMail->IsSending());

    // With the last recipient given an address, the next send ends it.
    dynamic_cast<CElement*>(pTo->GetChildren(0).GetNode(0))->SetCaption("Dee <dee@example.net>");
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    EXPECT_EQ(server.GetReceived().size(), 4u);
    EXPECT_EQ(pTo->GetChildrenCount(), 0);
    EXPECT_EQ(pDone->GetChildrenCount(), 4);
    EXPECT_TRUE(pMail->IsWasSent());
    EXPECT_FALSE(pMail->IsSending());
    EXPECT_FALSE(pMail->IsSendingFailed());
}

// --- Sorting ------------------------------------------------------------------------------------

TEST_F(MailerSend, AnItemSentFromAGroupDeliveryEndsInTheGroupsNewSentItems)
{
    CSmtpServer server({});
    AddAccount(server.GetPort());
    m_Options.SetFlag("Email", "MoveToDeliveryWhenForward", true);
    auto* pGroup = AddItem<CElement>(Root(), NT_GROUP_DELIVERY, "Team");
    auto* pMail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, true));
    pMail->SetSubject("To the team");
    pMail->SetFrom("mary@example.org");
    pMail->SetTo("bob@example.net");
    pMail->GetData().SetTextData("Hello team", false, true);
    pGroup->AddNode(pMail);
    ASSERT_TRUE(m_pMailer->SendMailMessage(*pMail, nullptr, true));
    Drain();
    ASSERT_EQ(pGroup->GetChildrenCount(), 1);
    auto* pSent = dynamic_cast<CElement*>(pGroup->GetChildren(0).GetNode(0));
    ASSERT_TRUE(pSent);
    EXPECT_EQ(pSent->GetNodeType(), NT_SENT_ITEMS);
    EXPECT_EQ(pSent->GetCaption(), "Sent Items");
    EXPECT_EQ(pMail->GetParent(), pSent);
    // Already in its target: not moved again, no second log line.
    EXPECT_FALSE(m_pMailer->SortSentEMail(pMail));
}

// --- The body finder --------------------------------------------------------------------------

struct BodyRow {
    const char* name;
    const char* html;
    const char* body;
    const char* replaced;  // after SetHTMLBody("[X]")
};

class HtmlBody : public ::testing::TestWithParam<BodyRow> {};

TEST_P(HtmlBody, FindsAndReplacesExactlyTheBodysContent)
{
    CHTMLText text;
    text.SetHTML(GetParam().html);
    EXPECT_EQ(text.GetHTMLBody(), GetParam().body);
    text.SetHTMLBody("[X]");
    EXPECT_EQ(text.GetHTML(), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlBody,
    ::testing::Values(BodyRow{"Plain", "<html><body>Hi</body></html>", "Hi", "<html><body>[X]</body></html>"},
                      BodyRow{"CapitalsAndAttributes", "<HTML><BODY bgcolor=\"#fff\">A<b>B</b></BODY></HTML>",
                              "A<b>B</b>", "<HTML><BODY bgcolor=\"#fff\">[X]</BODY></HTML>"},
                      BodyRow{"NoBody", "just text", "just text", "[X]"},
                      BodyRow{"Empty", "", "", "[X]"},
                      BodyRow{"UnclosedBody", "<body>open", "open", "<body>[X]"},
                      BodyRow{"SpacedEndTag", "<body>a< /body>", "a", "<body>[X]< /body>"},
                      // An end tag without a start tag: the whole text is the body, and goes whole.
                      BodyRow{"EndTagOnly", "abc</body>x", "abc</body>x", "[X]"},
                      BodyRow{"EndBeforeStart", "</body><body>b", "</body><body>b", "[X]"}),
    [](const ::testing::TestParamInfo<BodyRow>& info) { return std::string(info.param.name); });

// The delivery-report request as Python's e-mail reads the message built
// for sending: the account's address, also when it has none; no header
// when the item does not ask.
struct ReportHeaderCase {
    const char* name;
    bool bReport;
    std::string address;     // the sending account's
    bool bHeader;
    std::string value;
};

class ReportHeader : public MailerSend, public ::testing::WithParamInterface<ReportHeaderCase> {};

TEST_P(ReportHeader, AsTheItemAndTheAccountSay)
{
    CQBXMailAccount& account = AddAccount(25);
    account.SetAddress(GetParam().address);
    CEmailNode* pMail = AddMail(NT_EMAIL, "Report");
    pMail->SetDeliveryReport(GetParam().bReport);
    std::unique_ptr<CBRnMessage> pMessage = m_pMailer->CreateMessageObject(pMail, &account);
    ASSERT_NE(pMessage, nullptr);
    std::string mime;
    ASSERT_EQ(pMessage->get_MimeString(mime), S_OK);
    const std::string path = testsupport::MakeTempFolder("report") + "/built.eml";
    testsupport::WriteFile(path, mime);
    std::map<std::string, std::string> read = ReadSent(path, {});
    EXPECT_EQ(read.count("header:return-receipt-to"), GetParam().bHeader ? 1u : 0u) << mime;
    EXPECT_EQ(read["header:return-receipt-to"], GetParam().value) << mime;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReportHeader,
    ::testing::Values(ReportHeaderCase{"AskedWithAnAddress", true, "mary@example.org", true, "mary@example.org"},
                      ReportHeaderCase{"AskedWithoutAnAddress", true, "", true, ""},
                      ReportHeaderCase{"NotAsked", false, "mary@example.org", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
