// Receipt from a real dovecot on 127.0.0.1 into a data file: messages made by
// Python's email package, sorted into deliveries and filters by priority,
// their parts saved only in the item's folder, the server's rules kept, and
// what an abort and a restart leave.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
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
#include "platform/wintypes/clock.h"
#include "postoffice/AccountDialogs.h"
#include "postoffice/DataFileFunctions.h"
#include "postoffice/MailConfirmation.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/MailThreads.h"
#include "postoffice/MailerNotificationWnd.h"
#include "postoffice/MessageListDialog.h"
#include "postoffice/Encryptor.h"
#include "postoffice/Mailer.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <chrono>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using mailtest::CDovecotServer;

// make_mail.py writes 01.eml, 02.eml and so on into a fresh folder, and the loop reads them until
// a number is missing. The tests rely on the order: index 0 is "Alternative", 1 and 2 are the
// related picture and the two files of one name, and the first five include the one with a message
// attached. A script that fails makes this throw instead of returning an empty list.
std::vector<std::string> MakeMessages()
{
    const std::string folder = testsupport::MakeTempFolder("made");
    const int rc = mailtest::RunProgram({"/usr/bin/python3", std::string(POSTOFFICE_TEST_DATA) + "/make_mail.py", folder});
    if (rc != 0)
        throw std::runtime_error("make_mail.py failed");
    std::vector<std::string> out;
    for (int i = 1; fs::exists(folder + "/0" + std::to_string(i) + ".eml"); ++i)
        out.push_back(testsupport::ReadFile(folder + "/0" + std::to_string(i) + ".eml"));
    return out;
}

// A frame whose progress bar signals the abort once the bytes of one message
// begin to arrive (the bar moves on the receiving thread).
class CAbortingFrame : public ui::CRecordingFrame {
public:
    int AllocProgressBar() override { return 1; }
    // The bar counts 1024 steps for each message. AbortInMessage(2) sets m_nAbortAt to 1024, so
    // the abort comes at a position from 1025 to 2047: after the first message is complete and
    // before the second is. The exchange lets the signal out once only, as further positions in
    // the same message follow.
    void SetProgressPos(int, int position) override
    {
        // Read once, so that the comparisons below agree even if the test's thread changes it
        // meanwhile.
        const int at = m_nAbortAt;
        if (at >= 0 && position > at && position < at + 1024 && !m_bAborted.exchange(true)) {
            HANDLE abort = CreateEvent(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
            SetEvent(abort);
            CloseHandle(abort);
        }
    }
    // Aborts inside message n (from 1).
    void AbortInMessage(int n) { m_nAbortAt = (n - 1) * 1024; }
    void Disarm() { m_nAbortAt = -1; }

private:
    // Set by the test's thread and read by the receiving one, hence atomic.
    std::atomic<int> m_nAbortAt{-1};
    std::atomic<bool> m_bAborted{false};
};

// Runs the mailer against a real server. The server and the made messages are shared by a suite;
// the mailbox user, the data folder, the document and the mailer are new for each test. SetUp ends
// in Open and TearDown begins with Close, and Reopen goes through both, so the mailer is gone
// before the document it was made for.
class MailerReceive : public ::testing::Test {
protected:
    // Googletest calls this once for each suite, also for those of the derived fixtures, so each
    // of them starts a server and runs the script once.
    static void SetUpTestSuite()
    {
        s_server = new CDovecotServer();
        s_messages = new std::vector<std::string>(MakeMessages());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_messages;
    }

    void SetUp() override
    {
        // The abort state belongs to the process, not to a mailer, so one left over from an
        // earlier test would stop this test's receipt.
        CMailAborter::ResetAborter();
        // Counts across tests: mailer1, mailer2 and so on, so that mail left by one test is not in
        // another's mailbox.
        static int users = 0;
        m_sUser = "mailer" + std::to_string(++users);
        s_server->AddUser(m_sUser, "Pa55-word");
        ASSERT_EQ(m_pFile->Create(m_sData + "/Mail.wd3"), S_OK);
        Open();
    }
    void TearDown() override
    {
        Close();
        CMailAborter::ResetAborter();
    }

    // Attaches the accounts to the document and makes a mailer for it. The account is added the
    // first time only: after a Reopen it is the same object with the same ID, so AccountFolder
    // still names the folder with the logs and .eml files of the earlier receipt.
    void Open()
    {
        m_pFile->GetDocument().SetMailAccounts(&m_Accounts);
        if (m_Accounts.GetCount() == 0) {
            auto pAccount = std::make_unique<CQBXMailAccount>();
            pAccount->SetName("Test account");
            pAccount->SetIncomingServer("127.0.0.1");
            pAccount->SetIncomingPort(s_server->GetPort());
            pAccount->SetIncomingLogin(m_sUser);
            pAccount->SetIncomingPassword("Pa55-word");
            pAccount->SetRememberIncomingPassword(true);
            pAccount->SetTimeout(20000);
            m_Accounts.AddAccount(std::move(pAccount));
        }
        m_pMailer = std::make_unique<CMailer>(&m_pFile->GetDocument());
        m_pMailer->SetDataDirectory(m_sData + "/");
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    // The mailer points to the document, so it goes first; the document is then released from the
    // accounts, which live on in the fixture.
    void Close()
    {
        m_pMailer.reset();
        m_pFile->GetDocument().SetMailAccounts(nullptr);
    }
    // A fresh document of the saved file, with a new mailer.
    void Reopen()
    {
        Close();
        // Nothing is saved here. What was not saved is lost with the old document, which is how
        // the tests stand in for a program that ended.
        m_pFile = std::make_unique<CDataFileDocument>(&m_Options, CDataFileDocument::Access::Edit,
                                                      CDataFileDocument::Reports::ToCaller);
        ASSERT_TRUE(m_pFile->Open(m_sData + "/Mail.wd3"));
        Open();
    }

    CQBXMailAccount& Account() { return m_Accounts.GetAccount(0); }
    CElement* Root() { return m_pFile->GetFileItem(); }

    // Runs one receipt of the account to its end.
    void Receive()
    {
        // false makes it an automatic receipt, true one that the user asked for; the latter also
        // reports that there was no mail.
        m_pMailer->ReceiveMessages(&Account(), false);
        // The state is already set when ReceiveMessages returns, so the wait below cannot end
        // before the receipt has begun.
        ASSERT_TRUE(m_pMailer->IsReceivingMessages());
        ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
        wintypes::PumpMessages();
    }

    template <class T>
    T* AddItem(CElement* pParent, NODETYPE type, const std::string& caption)
    {
        auto* pItem = dynamic_cast<T*>(m_pFile->GetDocument().CreateNode(type, true));
        pItem->SetCaption(caption);
        pParent->AddNode(pItem);
        return pItem;
    }

    // Every e-mail item below the item, by subject.
    void CollectMail(CNode* pNode, std::map<std::string, CEmailNode*>& out)
    {
        // Goes into mail items as well, as an attached message is filed as a child of the message
        // that brought it.
        for (int i = 0; i < pNode->GetChildrenCount(); ++i) {
            CNode* pChild = pNode->GetChildren(0).GetNode(i);
            if (auto* pMail = dynamic_cast<CEmailNode*>(pChild))
                out[pMail->GetSubject()] = pMail;
            CollectMail(pChild, out);
        }
    }
    // How many e-mail items the file holds.
    size_t CountMail()
    {
        // Counts items, not subjects. Mail keeps one item per subject, so a letter filed twice
        // shows only here.
        size_t count = 0;
        std::vector<CNode*> stack{Root()};
        while (!stack.empty()) {
            CNode* pNode = stack.back();
            stack.pop_back();
            count += dynamic_cast<CEmailNode*>(pNode) ? 1 : 0;
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetChildren(0).GetNode(i));
        }
        return count;
    }
    // A later item of the same subject replaces the earlier one. The pointers belong to the open
    // document and have to be fetched anew after Reopen.
    std::map<std::string, CEmailNode*> Mail()
    {
        std::map<std::string, CEmailNode*> out;
        CollectMail(Root(), out);
        return out;
    }

    // qbx with the arguments, in a process of its own; the output of both
    // streams into `output`.
    static int Qbx(const std::vector<std::string>& args, std::string& output)
    {
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::RunProcess(argv, &output);
    }

    // Ends in a separator: the tests append file names to it directly.
    std::string AccountFolder() { return m_pMailer->GetAccountFolder(Account().GetAccountID()); }

    static CDovecotServer* s_server;
    static std::vector<std::string>* s_messages;
    std::string m_sUser;
    std::string m_sData = testsupport::MakeTempFolder("maildata");
    testsupport::CFakeOptions m_Options;
    // m_Options has to be declared above, as the document is given its address here. Members go in
    // reverse order, so the document goes before its options.
    std::unique_ptr<CDataFileDocument> m_pFile = std::make_unique<CDataFileDocument>(
        &m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
    CQBXMailAccountCollection m_Accounts;
    CAbortingFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
};

CDovecotServer* MailerReceive::s_server = nullptr;
std::vector<std::string>* MailerReceive::s_messages = nullptr;

TEST_F(MailerReceive, FilesEveryMessageWhereThePrioritiesSayWithItsPartsInItsFolder)
{
    m_Options.SetFlag("Email", "SortIntoDeliveries", true);
    m_Options.SetFlag("Email", "SaveMailSorting", true);
    for (const std::string& bytes : *s_messages)
        s_server->AddMessage(m_sUser, bytes);
    // Alice has two deliveries: the higher priority wins.
    auto* pLow = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Alice low");
    pLow->AddAddress("alice@example.org");
    pLow->SetSortingPriority(5);
    auto* pHigh = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Alice high");
    pHigh->AddAddress("alice@example.org");
    pHigh->SetSortingPriority(7);
    // Bob's delivery loses to a filter of a higher priority.
    auto* pBob = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Bob");
    pBob->AddAddress("bob@example.org");
    pBob->SetSortingPriority(5);
    auto* pPictures = AddItem<CEmailFilterNode>(Root(), NT_EMAIL_FILTER, "Pictures");
    // In capitals, while the subject is "Related picture": the filter's comparison must ignore
    // case.
    pPictures->SetText("PICTURE");
    pPictures->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
    pPictures->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, true);
    pPictures->SetSortingPriority(9);
    // Alice's forwarded report matches this filter too, but on an equal
    // priority the delivery wins.
    auto* pReports = AddItem<CEmailFilterNode>(Root(), NT_EMAIL_FILTER, "Reports");
    pReports->SetText("REPORT");
    pReports->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
    pReports->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, true);
    pReports->SetSortingPriority(7);

    Receive();
    std::map<std::string, CEmailNode*> mail = Mail();
    // mail[...] puts a null pointer in for a subject it does not hold, and the lines below follow
    // those pointers, so a wrong number ends the test here.
    ASSERT_EQ(mail.size(), 7u);   // six and the attached one
    // The same 7 by item count shows that no subject was filed twice.
    EXPECT_EQ(CountMail(), 7u);
    EXPECT_EQ(mail["Alternative"]->GetParent(), pHigh);
    EXPECT_EQ(mail["Forwarded report"]->GetParent(), pHigh);
    EXPECT_EQ(mail["Related picture"]->GetParent(), pPictures);
    EXPECT_EQ(mail["Two files of one name"]->GetParent(), m_pMailer->GetInbox());
    EXPECT_EQ(mail["Delivery Status Notification"]->GetParent(), m_pMailer->GetInbox());
    // The literal is split because a hexadecimal escape takes every hex digit after it: "\x9Fe"
    // would be read as one number.
    ASSERT_TRUE(mail.count("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln"));
    EXPECT_EQ(mail["Alternative"]->GetNodeType(), NT_EMAIL_10);
    EXPECT_TRUE(mail["Alternative"]->IsIncoming());
    // The message inside: a read child of the outer item.
    CEmailNode* pInner = mail["Inner message"];
    EXPECT_EQ(pInner->GetParent(), mail["Forwarded report"]);
    EXPECT_TRUE(pInner->IsWasRead());
    EXPECT_FALSE(mail["Forwarded report"]->IsWasRead());

    // The parts: in the item's folder, apart by name, none outside.
    CEmailNode* pFiles = mail["Two files of one name"];
    const std::string folder = m_pFile->GetSaveLoad().GetNodeAttachmentFolder(pFiles);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testsupport::ReadFile(entry.path().string());
    // The second notes.txt becomes notes(1).txt instead of replacing the first. The part whose
    // name led out of the folder is kept in it under the bare name evil.txt.
    EXPECT_EQ(files, (std::map<std::string, std::string>{
                         {"notes.txt", "first notes\n"}, {"notes(1).txt", "second notes\n"}, {"evil.txt", "climbing\n"}}));
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "evil.txt"));
    EXPECT_EQ(pFiles->GetAttachments().Count(), 3);
    // The picture's link names its file.
    CEmailNode* pPicture = mail["Related picture"];
    std::string html;
    pPicture->GetData().GetHTMLData(html);
    // A cid: link names a part of the message by its Content-ID; the filed item has a file
    // instead, so no such link may be left.
    EXPECT_NE(html.find("src=\"dot.png\""), std::string::npos) << html;
    EXPECT_EQ(html.find("cid:"), std::string::npos);
    // The delivery report's status part leaves no trace.
    EXPECT_EQ(mail["Delivery Status Notification"]->GetAttachments().Count(), 0);
    EXPECT_EQ(mail["Delivery Status Notification"]->GetChildrenCount(), 0);
    // The received-mail log: newest line first.
    CInboxNode* pInbox = m_pMailer->GetInbox();
    bool bLog = false;
    for (int i = 0; i < pInbox->GetChildrenCount(); ++i)
        if (auto* pNote = dynamic_cast<CElement*>(pInbox->GetChildren(0).GetNode(i));
            pNote && pNote->GetCaption() == CMailer::kLogNoteCaption) {
            bLog = true;
            // Found at 20, the words have only the start of their own line before them; a line
            // above would push them further on.
            EXPECT_EQ(pNote->GetPlainText().find("message 'Delivery Status Notification' from"), 20u)
                << pNote->GetPlainText();
        }
    EXPECT_TRUE(bLog);
    // Leave on server off: the mailbox is empty; the .eml files keep the
    // server's bytes.
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
    EXPECT_EQ(testsupport::ReadFile(mail["Alternative"]->GetEMLFilePath()).size(), (*s_messages)[0].size());

    // Saved and read back by a fresh document.
    ASSERT_EQ(m_pFile->Save(), S_OK);
    Reopen();
    mail = Mail();
    ASSERT_EQ(mail.size(), 7u);
    EXPECT_EQ(mail["Inner message"]->GetParent(), mail["Forwarded report"]);
    EXPECT_EQ(mail["Two files of one name"]->GetAttachments().Count(), 3);

    // A fresh process lists every message under its folder and shows each.
    std::string tree;
    ASSERT_EQ(Qbx({"tree", m_sData + "/Mail.wd3"}, tree), 0) << tree;
    const std::vector<std::string> lines = testsupport::SplitLines(tree);
    auto indent = [](const std::string& line) { return line.find_first_not_of(' '); };
    for (const auto& [subject, pMail] : mail) {
        const std::string id = pMail->GetID().GetIDString();
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.substr(indent(line)) == "E-Mail " + id + " " + subject;
        });
        ASSERT_NE(at, lines.end()) << subject << "\n" << tree;
        // Under its folder: the nearest line above that is one step out.
        const auto parent = std::find_if(std::make_reverse_iterator(at), lines.rend(), [&](const std::string& line) {
            // The reverse iterator made from at begins with the line above it and goes up. For a
            // message at indent 4 the search stops at the nearest line of indent 2, which is its
            // parent in a tree printed top down.
            return indent(line) + 2 == indent(*at);
        });
        ASSERT_NE(parent, lines.rend()) << subject << "\n" << tree;
        EXPECT_NE(parent->find(" " + pMail->GetParent()->GetID().GetIDString() + " "), std::string::npos)
            << subject << "\n" << tree;
        std::string shown;
        EXPECT_EQ(Qbx({"show", m_sData + "/Mail.wd3", id}, shown), 0) << shown;
        EXPECT_NE(shown.find("Subject: " + subject + "\n"), std::string::npos) << shown;
    }

    // Each message's streams in the data file, as olefile reads them, hold
    // the bytes Python's email decodes from its source.
    std::vector<std::string> args = {"/usr/bin/python3", std::string(POSTOFFICE_TEST_DATA) + "/same_attachments.py",
                                     m_sData + "/Mail.wd3"};
    // The script gets pairs: a message's .eml file and the name of its attachment storage in the
    // data file, or - when the item has none.
    for (const auto& [subject, pMail] : mail) {
        if (pMail->GetEMLFilePath().empty())
            continue;   // the attached message: its bytes are its parent's
        std::string storage;
        if (!m_pFile->GetSaveLoad().GetNodeAttachmentStorageName(storage, pMail->GetID(), true))
            storage = "-";
        args.push_back(pMail->GetEMLFilePath());
        args.push_back(storage);
    }
    std::string compared;
    // Exit code 0 alone could also come from a run that compared nothing, so the number of files
    // is checked as well.
    EXPECT_EQ(testsupport::RunProcess(args, &compared), 0) << compared;
    // The picture, the two files of one name, the one that climbed, the PDF.
    EXPECT_NE(compared.find("\ncompared 5 files\n"), std::string::npos) << compared;
}

// The log named mail holds the UID of each fetched message with a time. A UID in it is not fetched
// again, and with messages stored on the server that time decides when the message is deleted
// there. The test moves the times in the log rather than waiting for days to pass.
TEST_F(MailerReceive, ASecondReceiptFetchesNothingAgainAndLeftMailFollowsTheKeepDays)
{
    Account().SetStoreMessagesOnServer(true);
    Account().SetDaysToKeepMessage(7);
    for (int i = 0; i < 3; ++i)
        s_server->AddMessage(m_sUser, (*s_messages)[i]);
    Receive();
    EXPECT_EQ(Mail().size(), 3u);
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);
    Receive();
    EXPECT_EQ(Mail().size(), 3u);
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);

    // The log's times on both sides of the limit: eight days ago goes, six
    // days ago stays.
    const std::vector<std::string> uids = s_server->GetUids(m_sUser);
    ASSERT_EQ(uids.size(), 3u);
    CMailLog log(AccountFolder());
    ASSERT_TRUE(log.Load("mail"));
    ASSERT_EQ(log.GetCount(), 3u);
    // Adding a UID that is already there changes its time. With 7 days to keep, 604800 seconds,
    // the first entry is 691200 seconds old and past the limit, the second 518400 and within it.
    log.Add(uids[0], CMailLog::Now() - 8 * 86400);
    log.Add(uids[1], CMailLog::Now() - 6 * 86400);
    ASSERT_TRUE(log.Save("mail"));
    Receive();
    EXPECT_EQ(Mail().size(), 3u);
    EXPECT_EQ(s_server->GetMessages(m_sUser), (std::vector<std::string>{(*s_messages)[1], (*s_messages)[2]}));
    // The deleted UID leaves the log once the server no longer lists it.
    Receive();
    ASSERT_TRUE(log.Load("mail"));
    EXPECT_FALSE(log.Contains(uids[0]));
    EXPECT_TRUE(log.Contains(uids[1]));
}

// The rule touches the server only: the file gets all five messages, also those that are then
// deleted, while the server keeps the last two, indexes 3 and 4.
TEST_F(MailerReceive, KeepLastDeletesTheOlderOnes)
{
    Account().SetStoreMessagesOnServer(true);
    Account().SetKeepLastNMails(1);
    Account().SetLastNMails(2);
    for (int i = 0; i < 5; ++i)
        s_server->AddMessage(m_sUser, (*s_messages)[i]);
    Receive();
    EXPECT_EQ(Mail().size(), 6u);   // with the attached message
    EXPECT_EQ(s_server->GetMessages(m_sUser), (std::vector<std::string>{(*s_messages)[3], (*s_messages)[4]}));
}

// The log named unsaved lists messages that were filed in memory but are in no saved file yet.
// ProcessUnsavedLogs files them again from there after a restart, and a save takes out the entries
// of the items it wrote.
TEST_F(MailerReceive, UnsavedMailIsRestoredOnceAndASaveDropsOnlyWhatWentIntoTheFile)
{
    for (int i = 0; i < 2; ++i)
        s_server->AddMessage(m_sUser, (*s_messages)[i]);
    Receive();
    ASSERT_EQ(Mail().size(), 2u);
    CMailLog unsaved(AccountFolder());
    ASSERT_TRUE(unsaved.Load("unsaved"));
    EXPECT_EQ(unsaved.GetCount(), 2u);
    // The program ends without saving: a fresh document restores both, and
    // restoring again files nothing twice.
    Reopen();
    EXPECT_TRUE(Mail().empty());
    m_pMailer->ProcessUnsavedLogs();
    // Waits by item count, since restoring runs on after ProcessUnsavedLogs has returned.
    ASSERT_TRUE(wintypes::PumpUntil([this] { return CountMail() == 2; }, 60000));
    m_pMailer->ProcessUnsavedLogs();
    // There is no event to wait for when nothing should happen, so the loop gives a wrong second
    // restore fifty short chances to show itself.
    for (int i = 0; i < 50; ++i)
        wintypes::WaitForMessages(10), wintypes::PumpMessages();
    EXPECT_EQ(CountMail(), 2u);
    // A third message lies in the log but was not filed into this file: the
    // save keeps it listed, and its file stays.
    CMailReceivingThread::AddToUnsavedLog(AccountFolder(), "elsewhere");
    ASSERT_EQ(m_pFile->Save(), S_OK);
    // Read again from disk, as the save changed the log there and not in this object.
    ASSERT_TRUE(unsaved.Load("unsaved"));
    EXPECT_EQ(unsaved.GetCount(), 1u);
    EXPECT_TRUE(unsaved.Contains("elsewhere"));
}

// The frame keeps a record of the message being filed. When it still names one at a restore, that
// message is left out and only the other comes back: of two in the log, one item.
TEST_F(MailerReceive, AMessageWhoseFilingWasCutShortIsNotFiledAgain)
{
    for (int i = 0; i < 2; ++i)
        s_server->AddMessage(m_sUser, (*s_messages)[i]);
    Receive();
    const std::vector<std::string> uids = s_server->GetUids(m_sUser);
    Reopen();
    // The record says the first message was being filed when the program
    // ended.
    CMailLog unsaved(AccountFolder());
    ASSERT_TRUE(unsaved.Load("unsaved"));
    const std::string first = unsaved.GetEntries().begin()->first;
    m_Frame.SetReceivingMessage(first, "Alice Archer <alice@example.org>", "Alternative", "");
    m_pMailer->ProcessUnsavedLogs();
    ASSERT_TRUE(wintypes::PumpUntil([this] { return CountMail() == 1; }, 60000));
    for (int i = 0; i < 20; ++i)
        wintypes::WaitForMessages(10), wintypes::PumpMessages();
    EXPECT_EQ(CountMail(), 1u);
}

// A leftover file of the same name must not be taken for the message. The name comes from the UID,
// so the second receipt meets the file of 40 bytes exactly where it has to write.
TEST_F(MailerReceive, AMessagesFileCutShortByAnEarlierEndIsWrittenWholeWhenFetchedAgain)
{
    Account().SetStoreMessagesOnServer(true);
    s_server->AddMessage(m_sUser, (*s_messages)[0]);
    Receive();
    const std::vector<std::string> uids = s_server->GetUids(m_sUser);
    ASSERT_EQ(uids.size(), 1u);
    const std::string file = AccountFolder() + CMailReceivingThread::GetEmlFileName(uids[0]);
    const std::string whole = testsupport::ReadFile(file);
    ASSERT_GT(whole.size(), 100u);
    // As an end of the program in the middle of the file's write leaves it:
    // cut short, in neither log.
    Reopen();
    testsupport::WriteFile(file, whole.substr(0, 40));
    // With the UID in neither log, the receipt takes the message as new and fetches it again.
    fs::remove(AccountFolder() + "mail.log");
    fs::remove(AccountFolder() + "unsaved.log");
    Account().SetStoreMessagesOnServer(false);
    Receive();
    EXPECT_EQ(Mail().size(), 1u);
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
    EXPECT_EQ(testsupport::ReadFile(file), whole);
}

// The abort falls in message 2 of 4. Message 1 is complete and is filed; nothing is deleted on the
// server, so the next receipt sees all four and has to know message 1 by its UID.
TEST_F(MailerReceive, AnAbortInAMiddleMessageFilesTheEarlierOnesOnceAndTheNextReceiptTheRest)
{
    // The second message is large, so that its bytes come in many pieces.
    std::string big = "From: Big <big@example.org>\r\nSubject: Big\r\nMessage-ID: <big@example.org>\r\n\r\n";
    // 60000 lines of 60 bytes, about 3.6 million bytes in all.
    for (int i = 0; i < 60000; ++i)
        big += "A line of the large message that takes its time to arrive.\r\n";
    s_server->AddMessage(m_sUser, (*s_messages)[0]);
    s_server->AddMessage(m_sUser, big);
    s_server->AddMessage(m_sUser, (*s_messages)[1]);
    s_server->AddMessage(m_sUser, (*s_messages)[2]);
    m_Frame.AbortInMessage(2);
    Receive();
    std::map<std::string, CEmailNode*> mail = Mail();
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_TRUE(mail.count("Alternative"));
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 4u);   // nothing deleted
    EXPECT_FALSE(CMailAborter::IsProcessAborted());          // the thread reset it

    m_Frame.Disarm();
    Receive();
    mail = Mail();
    EXPECT_EQ(mail.size(), 4u);
    for (const char* subject : {"Alternative", "Big", "Related picture", "Two files of one name"})
        EXPECT_TRUE(mail.count(subject)) << subject;
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
}

// A frame whose receiving thread stops before a chosen message until let go
// (the user-interface thread, filing, sets the record too and never stops).
class CStallingFrame : public ui::CRecordingFrame {
public:
    // The conditions stand in this order because the count goes up only when the ones before hold:
    // an empty id and calls on the thread that made the frame are not counted. With m_nStallAt at
    // 2 the receiving thread stops as its second message begins.
    void SetReceivingMessage(const std::string& id, const std::string& from, const std::string& subject,
                             const std::string& path) override
    {
        if (!id.empty() && std::this_thread::get_id() != m_ui && ++m_nMessages == m_nStallAt) {
            m_bStalled = true;
            // Real time, not the manual clock of the test: a test that fails before letting go
            // still ends after 60 seconds.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!m_bLetGo && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        CRecordingFrame::SetReceivingMessage(id, from, subject, path);
    }
    // The thread that makes the frame counts as the user-interface thread, so the frame has to be
    // made on the test's own thread.
    const std::thread::id m_ui = std::this_thread::get_id();
    int m_nStallAt = 2;
    std::atomic<int> m_nMessages{0};
    std::atomic<bool> m_bStalled{false};
    std::atomic<bool> m_bLetGo{false};
};

// AbortMailTransfer(true) waits on this thread for the receiving one, which is stuck, and a second
// thread moves the clock on meanwhile. A third sends a window message half-way through. The wait
// has to serve it, or a receiving thread that sends to the user interface would hang together with
// it.
TEST_F(MailerReceive, AnAbortWaitingForAStuckThreadEndsAfterTenSecondsOfTheClockAndServesSendsMeanwhile)
{
    for (int n = 0; n < 3; ++n)
        s_server->AddMessage(m_sUser, (*s_messages)[n]);
    CStallingFrame frame;
    m_pMailer->SetQBXFrame(&frame);
    // From here on the mailer's waiting time passes only when Advance is called; the real-time
    // limits of the test are not touched.
    wintypes::CScopedManualClock clock;
    const std::uint64_t start = clock.NowMs();
    m_pMailer->ReceiveMessages(&Account(), true);
    // Stuck in the second message's download; the first waits there to be
    // handed over with it.
    ASSERT_TRUE(wintypes::PumpUntil([&] { return frame.m_bStalled.load(); }, 60000));
    EXPECT_TRUE(Mail().empty());

    // Another thread moves the clock on and, half-way, sends the mailer a
    // message that only the abort's wait can serve.
    std::atomic<bool> bReturned{false};
    std::atomic<std::uint64_t> servedAt{0};
    // Handle and ID are fetched here so that the sending thread does not touch the mailer or the
    // account.
    const HWND notify = m_pMailer->GetNotificationWnd()->GetHandle();
    const int accountId = Account().GetAccountID();
    std::thread sender;
    std::thread mover([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!bReturned && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // 10 milliseconds of the clock for each real one or more, so the ten seconds take 1000
            // rounds.
            clock.Advance(10);
            // joinable turns true with the start of the sender, so that it is started once. From
            // 5000 on there is as much of the wait behind it as ahead.
            if (!sender.joinable() && clock.NowMs() - start >= 5000)
                sender = std::thread([&] {
                    // SendMessage returns only when the thread of the window has handled the
                    // message, so the time noted after it is the time it was served.
                    SendMessage(notify, WM_APP + CMailer::kReceivingNumber, static_cast<WPARAM>(accountId), 2);
                    servedAt = clock.NowMs();
                });
        }
    });
    m_pMailer->AbortMailTransfer(true);
    const std::uint64_t returnedAt = clock.NowMs();
    bReturned = true;
    // mover has to end first, as it is the thread that assigns sender.
    mover.join();
    // Served later by the pumping below at the latest.
    ASSERT_TRUE(wintypes::PumpUntil([&] { return servedAt != 0; }, 60000));
    // A sender that is still blocked in SendMessage would never end while this thread waits in
    // join, hence the pumping before.
    sender.join();
    // Up to a second more than ten is allowed, since the clock runs on while this thread wakes up
    // and reads it.
    EXPECT_GE(returnedAt - start, 10000u);
    EXPECT_LT(returnedAt - start, 11000u);
    EXPECT_GE(servedAt - start, 5000u);
    EXPECT_LT(servedAt, returnedAt);
    EXPECT_TRUE(m_pMailer->GetTasks().empty());

    // The wait that ran out took the abort back: let go, the thread carries
    // its receipt on to its end, and files no message twice.
    frame.m_bLetGo = true;
    ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 60000));
    wintypes::PumpMessages();
    EXPECT_EQ(CountMail(), Mail().size());
    // frame is local and ends with this test body, while the mailer lives until TearDown.
    m_pMailer->SetQBXFrame(&m_Frame);
}

// Three receipts share one prompt, and the number of its records is checked after each: 0 after
// the automatic one, 1 after the user's on an empty mailbox, still 1 after the one that brought
// mail.
TEST_F(MailerReceive, AUsersReceiptThatBringsNothingSaysSoAndAnAutomaticOneDoesNot)
{
    ui::CScopedHeadlessPrompt prompt;
    Receive();   // automatic
    EXPECT_TRUE(prompt.GetRecords().empty());
    m_pMailer->ReceiveMessages(&Account(), true);
    ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
    wintypes::PumpMessages();
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(prompt.GetRecords()[0].text, CMailer::kNoMessagesText);
    // Mail that came makes no such box.
    s_server->AddMessage(m_sUser, (*s_messages)[0]);
    m_pMailer->ReceiveMessages(&Account(), true);
    ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
    wintypes::PumpMessages();
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(Mail().size(), 1u);
}

// Where and when an error box runs.
class CThreadNotingPrompt : public ui::CScopedHeadlessPrompt {
public:
    explicit CThreadNotingPrompt(const CMailer& mailer) : m_mailer(mailer) {}
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        threads.push_back(std::this_thread::get_id());
        receiving.push_back(m_mailer.IsReceivingMessages());
        return CHeadlessPrompt::MessageBox(owner, text, caption, type);
    }
    std::vector<std::thread::id> threads;
    std::vector<bool> receiving;

private:
    const CMailer& m_mailer;
};

TEST_F(MailerReceive, AWrongPasswordEndsWithTheServersReasonAndNoPassword)
{
    CThreadNotingPrompt prompt(*m_pMailer);
    Account().SetIncomingPassword("Wrong-Secret-77");
    s_server->AddMessage(m_sUser, (*s_messages)[0]);
    m_pMailer->ReceiveMessages(&Account(), true);
    ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
    wintypes::PumpMessages();
    EXPECT_TRUE(Mail().empty());
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 1u);
    const std::vector<ui::CHeadlessPrompt::Record> records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);   // the error only: a failed receipt is no "no messages"
    EXPECT_NE(records[0].text.find("Error occured when receiving messages from 127.0.0.1\n(Account Test account)\n"),
              std::string::npos)
        << records[0].text;
    EXPECT_EQ(records[0].text.find("Wrong-Secret-77"), std::string::npos);
    EXPECT_EQ(records[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    // Shown by the user-interface thread while the user's receipt waited.
    EXPECT_EQ(prompt.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(prompt.receiving, std::vector<bool>{true});
}

// First both accounts are received in one go and the password dialog of the first is cancelled;
// then the first is received alone with a typed password, and once more to see that it is not
// asked for again.
TEST_F(MailerReceive, AnUnrememberedPasswordIsAskedForAndACancelDropsOnlyThatAccount)
{
    ui::CScopedHeadlessPrompt prompt;
    Account().SetRememberIncomingPassword(false);
    Account().SetIncomingPassword("");
    const std::string other = m_sUser + "b";
    s_server->AddUser(other, "Other-5");
    auto pOther = std::make_unique<CQBXMailAccount>();
    pOther->SetName("Other account");
    pOther->SetIncomingServer("127.0.0.1");
    pOther->SetIncomingPort(s_server->GetPort());
    pOther->SetIncomingLogin(other);
    pOther->SetIncomingPassword("Other-5");
    pOther->SetTimeout(20000);
    m_Accounts.AddAccount(std::move(pOther));
    s_server->AddMessage(m_sUser, (*s_messages)[0]);
    s_server->AddMessage(other, (*s_messages)[1]);

    std::string shownName;
    // Runs while the dialog is open in the wait below; the name is read then, as the dialog is
    // gone afterwards.
    prompt.QueueDialogScript([&](CDialog& d) {
        shownName = d.GetDlgItemText(CAskAccountPassword::kAccountNameId);
        return IDCANCEL;
    });
    m_pMailer->ReceiveAll(&m_Accounts, 0);
    // Two accounts make more than one task, and between two tasks no transfer may be running, so
    // both conditions are needed.
    ASSERT_TRUE(wintypes::PumpUntil(
        [this] { return !m_pMailer->IsTransferringMessages() && m_pMailer->GetTasks().empty(); }, 120000));
    wintypes::PumpMessages();
    EXPECT_EQ(shownName, "Test account");
    EXPECT_EQ(Mail().size(), 1u);   // the other account's only
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 1u);
    EXPECT_TRUE(s_server->GetMessages(other).empty());
    std::vector<ui::CHeadlessPrompt::Record> records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);   // no "no messages" after the cancel either
    EXPECT_EQ(records[0].caption, "Enter Password");

    // Typed: the receipt logs in with it; the session keeps it, so the next asks no more.
    prompt.Clear();
    prompt.QueueDialogScript([](CDialog& d) {
        d.SetDlgItemText(CAskAccountPassword::kPasswordId, "Pa55-word");
        return IDOK;
    });
    Receive();
    EXPECT_EQ(Mail().size(), 2u);
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
    EXPECT_EQ(Account().GetIncomingPassword(), "Pa55-word");
    Receive();
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
}

// --- Ask first -------------------------------------------------------------------------------

struct AskFirstRow {
    const char* name;
    long sizeLimitK;                 // 0: every new message is asked for
    // Its length is also the number of questions expected.
    std::vector<int> answers;        // per question: a button's command, or 0 for Esc
    std::set<std::string> filed;     // the subjects received
    std::set<std::string> left;      // the subjects still on the server
};

class MailerAskFirst : public MailerReceive, public ::testing::WithParamInterface<AskFirstRow> {};

// The subject also goes into the Message-ID, so it has to be a single word. The body is one long
// line.
std::string Letter(const std::string& subject, size_t bodyBytes)
{
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\n" + std::string(bodyBytes, 'x') + "\r\n";
}

// A letter of exactly that many bytes, as the server counts them.
std::string LetterOfSize(const std::string& subject, size_t total)
{
    // What the letter takes without a body. For "Big" that is 99 bytes, so 2999 in all leaves a
    // body of 2900. total must not be below it, as size_t would wrap to a huge number.
    const size_t frame = Letter(subject, 0).size();
    return Letter(subject, total - frame);
}

std::set<std::string> SubjectsOf(const std::vector<std::string>& messages)
{
    std::set<std::string> subjects;
    for (const std::string& bytes : messages) {
        const size_t at = bytes.find("Subject: ") + 9;
        subjects.insert(bytes.substr(at, bytes.find("\r\n", at) - at));
    }
    return subjects;
}

// The answers are queued before the receipt starts, as the questions come up while Receive is
// pumping. Filed and left together tell the actions apart: a skipped letter is only left, a
// removed one is in neither set.
TEST_P(MailerAskFirst, DownloadsWhatTheUserConfirms)
{
    const AskFirstRow& row = GetParam();
    if (row.sizeLimitK == 0) {
        m_Options.SetFlag("Email", "ShowHeaderBeforeDownloading", true);
    } else {
        m_Options.SetFlag("Email", "ShowHeaderForBigMessages", true);
        // The limit counts 1000 bytes to the K: with 3, the letter of 2999 bytes is loaded unasked
        // and that of 3000 is asked for.
        m_Options.SetNumber("Email", "MessageSizeToShowTitle", row.sizeLimitK);
    }
    s_server->AddMessage(m_sUser, Letter("Small", 200));
    // Around a limit of 3 K: one byte below, and at it.
    s_server->AddMessage(m_sUser, LetterOfSize("Big", 2999));
    s_server->AddMessage(m_sUser, LetterOfSize("Bigger", 3000));
    ui::CScopedHeadlessPrompt prompt;
    for (int answer : row.answers)
        answer == 0 ? prompt.QueueEscape() : prompt.QueuePress(static_cast<UINT>(answer));
    Receive();

    std::set<std::string> filed;
    for (const auto& [subject, pMail] : Mail())
        filed.insert(subject);
    EXPECT_EQ(filed, row.filed);
    EXPECT_EQ(SubjectsOf(s_server->GetMessages(m_sUser)), row.left);
    std::vector<std::string> questions;
    for (const ui::CHeadlessPrompt::Record& record : prompt.GetRecords())
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageDialog)
            questions.push_back(record.text);
    // Fewer questions would leave answers unused, more would have been answered without the row.
    ASSERT_EQ(questions.size(), row.answers.size());
    if (!questions.empty() && row.sizeLimitK != 0) {
        // The question divides by 1024 and drops the rest: 3000 / 1024 is 2.9, shown as 2 K.
        EXPECT_EQ(questions[0], "Please, confirm loading of message.\nSender: Ann <ann@example.org>\nSubject: Bigger\nSize: 2 K");
    }
}

// What the progress dialog shows while each question is open.
class CProgressNotingPrompt : public ui::CScopedHeadlessPrompt {
public:
    explicit CProgressNotingPrompt(CMailer& mailer) : m_mailer(mailer) {}
    // Reads the dialog before the question is answered. Each view joins shown or hidden and, for
    // every list row, its two texts and its total by bars.
    void ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box) override
    {
        CMailProgressDlg& progress = *m_mailer.GetProgressDlg();
        CListCtrl& list = progress.GetList();
        std::string seen = progress.IsWindowVisible() ? "shown" : "hidden";
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const CMailProgressDlg::Row& row = progress.GetRows().at(static_cast<std::uint32_t>(list.GetItemData(i)));
            seen += "|" + list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1) + "|" + std::to_string(row.total);
        }
        views.push_back(seen);
        CHeadlessPrompt::ShowMessageDialog(layout, box);
    }
    std::vector<std::string> views;

private:
    CMailer& m_mailer;
};

TEST_F(MailerReceive, TheProgressDialogShowsAUsersReceiptWaitingForItsAnswersAndHidesAtTheEnd)
{
    m_Options.SetFlag("Email", "ShowHeaderBeforeDownloading", true);
    m_Options.SetFlag("Email", "AutoShowReceivingProgress", true);
    s_server->AddMessage(m_sUser, Letter("First", 200));
    s_server->AddMessage(m_sUser, Letter("Second", 200));
    // No answer is queued, so the prompt's default applies; both letters arrive, so it is the one
    // that loads.
    CProgressNotingPrompt prompt(*m_pMailer);
    m_pMailer->ReceiveMessages(&Account(), true);
    ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
    wintypes::PumpMessages();
    // The 2 at the end is the total of the row, the two letters waiting. It is the same at both
    // questions, as it counts the receipt and not what is left.
    const std::string waiting = "shown|Test account - Receiving messages|Waiting for user's response ...|2";
    EXPECT_EQ(prompt.views, (std::vector<std::string>{waiting, waiting}));
    EXPECT_EQ(Mail().size(), 2u);
    CMailProgressDlg& progress = *m_pMailer->GetProgressDlg();
    EXPECT_EQ(progress.GetList().GetItemCount(), 0);
    EXPECT_TRUE(progress.GetRows().empty());
    EXPECT_FALSE(progress.IsWindowVisible());
}

using Dlg = CMailReceivingConfirmationDlg;
// OkToAll has one answer for three letters, so the button must settle the rest. SkipAndRemove
// leaves Small in neither set: not filed and gone from the server. Escape does what Skip does. In
// SizeLimit the one answer goes to Bigger, as the smaller two come without a question.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailerAskFirst,
    ::testing::Values(AskFirstRow {"OkToEach", 0, {Dlg::kOK, Dlg::kOK, Dlg::kOK}, {"Small", "Big", "Bigger"}, {}},
                      AskFirstRow {"OkToAll", 0, {Dlg::kOKToAll}, {"Small", "Big", "Bigger"}, {}},
                      AskFirstRow {"Skip", 0, {Dlg::kSkip, Dlg::kOK, Dlg::kSkip}, {"Big"}, {"Small", "Bigger"}},
                      AskFirstRow {"SkipAndRemove", 0, {Dlg::kSkipAndRemove, Dlg::kOK, Dlg::kOK}, {"Big", "Bigger"}, {}},
                      AskFirstRow {"EscapeSkips", 0, {0, Dlg::kOK, Dlg::kOK}, {"Big", "Bigger"}, {"Small"}},
                      AskFirstRow {"SizeLimit", 3, {Dlg::kSkip}, {"Small", "Big"}, {"Bigger"}}),
    [](const ::testing::TestParamInfo<AskFirstRow>& info) { return std::string(info.param.name); });

// --- The review list ------------------------------------------------------------------------

class MailerReview : public MailerReceive {
protected:
    // The base class first makes the mailbox user and the mailer. With both flags set the letters
    // are listed and reviewed together instead of asked for one by one.
    void SetUp() override
    {
        MailerReceive::SetUp();
        m_Options.SetFlag("Email", "ShowHeaderBeforeDownloading", true);
        m_Options.SetFlag("Email", "ListAllMessagesBeforeDownloading", true);
        for (const char* subject : {"Small", "Big", "Bigger"})
            s_server->AddMessage(m_sUser, Letter(subject, 100));
    }
    // Pumps until every task is done.
    void Finish()
    {
        ASSERT_TRUE(wintypes::PumpUntil(
            [this] { return !m_pMailer->IsReceivingMessages() && m_pMailer->GetTasks().empty(); }, 120000));
        wintypes::PumpMessages();
    }
    std::set<std::string> Filed()
    {
        std::set<std::string> filed;
        for (const auto& [subject, pMail] : Mail())
            filed.insert(subject);
        return filed;
    }
    // Marks the row of each subject and says OK (or cancels).
    void Review(const std::map<std::string, int>& actions, bool bOk)
    {
        // The reviewer runs later, inside the mailer, so it holds copies of its arguments; the
        // count in m_nReviews is the fixture's. Subjects without an entry are left unmarked and
        // are fetched when the review is confirmed.
        m_pMailer->SetMessageListReviewer([actions, bOk, this](CEMailMessagesDialog& dialog) {
            ++m_nReviews;
            for (int row = 0; row < dialog.GetRowCount(); ++row) {
                const auto it = actions.find(dialog.GetCellText(row, CEMailMessagesDialog::kSubject));
                if (it != actions.end())
                    dialog.Mark({row}, it->second);
            }
            return bOk;
        });
    }
    int m_nReviews = 0;
};

// An automatic receipt must not open the list by itself: it stores what it found, shows an icon
// and leaves the mail on the server. The review starts with OnShowListOfNewMessages.
TEST_F(MailerReview, AnAutomaticReceiptAnnouncesTheMessagesAndTheReviewFetchesWhatWasMarked)
{
    Receive();
    EXPECT_TRUE(Mail().empty());
    ASSERT_EQ(m_pMailer->GetNewMessages().size(), 3u);
    EXPECT_EQ(m_pMailer->GetNewMessages()[1].subject, "Big");
    EXPECT_EQ(m_pMailer->GetNewMessages()[1].accountId, Account().GetAccountID());
    EXPECT_TRUE(m_pMailer->GetNotificationWnd()->IsListIconShown());
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);

    // A cancelled review keeps the list for the next time.
    Review({{"Big", CServerMessageInfo::Skip}}, false);
    m_pMailer->OnShowListOfNewMessages();
    EXPECT_EQ(m_pMailer->GetNewMessages().size(), 3u);
    EXPECT_TRUE(m_pMailer->GetTasks().empty());

    // Small has no mark and is fetched, Big stays on the server, Bigger is deleted there without
    // being filed.
    Review({{"Big", CServerMessageInfo::Skip}, {"Bigger", CServerMessageInfo::Remove}}, true);
    m_pMailer->OnShowListOfNewMessages();
    EXPECT_FALSE(m_pMailer->GetNotificationWnd()->IsListIconShown());
    Finish();
    EXPECT_EQ(Filed(), (std::set<std::string>{"Small"}));
    EXPECT_EQ(SubjectsOf(s_server->GetMessages(m_sUser)), (std::set<std::string>{"Big"}));
    EXPECT_TRUE(m_pMailer->GetNewMessages().empty());
    EXPECT_EQ(m_nReviews, 2);

    // The next automatic receipt announces only what is still new.
    Receive();
    // Big was skipped, not recorded as received, so it counts as new again.
    ASSERT_EQ(m_pMailer->GetNewMessages().size(), 1u);
    EXPECT_EQ(m_pMailer->GetNewMessages()[0].subject, "Big");
}

TEST_F(MailerReview, AUsersReceiptReviewsTheListInItsOwnSession)
{
    Review({{"Small", CServerMessageInfo::Remove}}, true);
    // Taken before the receipt; one login more at the end shows that listing, review and download
    // shared one connection.
    const int logins = s_server->CountLogins(m_sUser);
    m_pMailer->ReceiveMessages(&Account(), true);
    Finish();
    EXPECT_EQ(m_nReviews, 1);
    EXPECT_EQ(Filed(), (std::set<std::string>{"Big", "Bigger"}));
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
    EXPECT_EQ(s_server->CountLogins(m_sUser), logins + 1);
    EXPECT_TRUE(m_pMailer->GetNewMessages().empty());
}

// Cancelling takes the marks with it: Small was marked for removal and is still on the server.
TEST_F(MailerReview, ACancelledReviewOfAUsersReceiptFetchesAndDeletesNothing)
{
    Review({{"Small", CServerMessageInfo::Remove}}, false);
    m_pMailer->ReceiveMessages(&Account(), true);
    Finish();
    EXPECT_EQ(m_nReviews, 1);
    EXPECT_TRUE(Mail().empty());
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);
}

// --- Data-file parts -------------------------------------------------------------------------

// A message made by Python's email package with one part marked
// "x-quillbox-data" holding the file's bytes.
std::string MessageWithDataPart(const std::string& subject, const std::string& dataFile, const std::string& partName)
{
    const std::string folder = testsupport::MakeTempFolder("datapart");
    // Subject, file and names go in as arguments, so that the script needs no quoting. It sets the
    // mark on the attachment after the message is built, and writes CRLF line ends as mail has
    // them on the wire.
    const int rc = mailtest::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys\n"
         "from email.message import EmailMessage\n"
         "m = EmailMessage()\n"
         "m['From'] = 'Ann <ann@example.org>'; m['To'] = 'bob@example.org'; m['Subject'] = sys.argv[1]\n"
         "m.set_content('Items for you')\n"
         "m.add_attachment(open(sys.argv[2], 'rb').read(), maintype='application', subtype='octet-stream',"
         " filename=sys.argv[3])\n"
         "part = list(m.iter_attachments())[0]\n"
         "part['x-quillbox-data'] = '10'\n"
         "open(sys.argv[4], 'wb').write(m.as_bytes(policy=m.policy.clone(linesep='\\r\\n')))\n",
         subject, dataFile, partName, folder + "/out.eml"});
    if (rc != 0)
        throw std::runtime_error("making the message failed");
    return testsupport::ReadFile(folder + "/out.eml");
}

TEST_F(MailerReceive, ADataFilePartBringsItsItemsAndADamagedOneStaysAFile)
{
    // The sender's items, written as for sending.
    std::string dataFile;
    {
        testsupport::CFakeOptions options;
        // The sender's document has a life of its own and no file: CreateItemsDataFile writes the
        // two notes below the mail item into a new file and gives its path in dataFile.
        CDataFileDocument sender(&options);
        auto* pMail = dynamic_cast<CEmailNode*>(sender.GetDocument().CreateNode(NT_EMAIL, false));
        sender.GetFileItem()->AddNode(pMail);
        for (const char* caption : {"Plan", "Roses"}) {
            auto* pNote = dynamic_cast<CNoteNode*>(sender.GetDocument().CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            pNote->GetData().SetType(CMsgData::MDT_TEXT, true);
            pNote->GetData().SetTextData((std::string(caption) + ": prune in March").c_str(), true, false);
            pMail->AddNode(pNote);
        }
        ASSERT_TRUE(CreateItemsDataFile(&sender.GetDocument(), pMail, dataFile, nullptr));
    }
    const std::string damaged = testsupport::MakeTempFolder("damaged") + "/items.wd3";
    testsupport::WriteFile(damaged, std::string(4096, '\x5a'));
    s_server->AddMessage(m_sUser, MessageWithDataPart("With items", dataFile, "items.wd3"));
    s_server->AddMessage(m_sUser, MessageWithDataPart("Damaged items", damaged, "items.wd3"));
    Receive();

    std::map<std::string, CEmailNode*> mail = Mail();
    ASSERT_TRUE(mail.count("With items") && mail.count("Damaged items"));
    CEmailNode* pWith = mail["With items"];
    std::vector<std::string> children;
    for (int i = 0; i < pWith->GetChildrenCount(); ++i)
        children.push_back(dynamic_cast<CElement*>(pWith->GetChildren(0).GetNode(i))->GetCaption());
    // CreateItemsDataFile wrote them last first; filing keeps the file's order.
    EXPECT_EQ(children, (std::vector<std::string>{"Roses", "Plan"}));
    // A part whose items were taken in is not kept as a file besides.
    EXPECT_EQ(pWith->GetAttachments().Count(), 0);
    CEmailNode* pDamaged = mail["Damaged items"];
    EXPECT_EQ(pDamaged->GetChildrenCount(), 0);
    EXPECT_EQ(pDamaged->GetAttachments().Count(), 1);
    const std::string folder = m_pFile->GetSaveLoad().GetNodeAttachmentFolder(pDamaged);
    EXPECT_EQ(testsupport::ReadFile(folder + "/items.wd3"), std::string(4096, '\x5a'));

    // Saved and read back, the items are the message's own.
    ASSERT_EQ(m_pFile->Save(), S_OK);
    Reopen();
    pWith = Mail()["With items"];
    ASSERT_EQ(pWith->GetChildrenCount(), 2);
    EXPECT_EQ(dynamic_cast<CElement*>(pWith->GetChildren(0).GetNode(1))->GetPlainText(), "Plan: prune in March");
    fs::remove(dataFile);
}

// --- Decryption on receipt -------------------------------------------------------------------

// A plain message from Ann whose body is the text.
std::string PlainMessage(const std::string& subject, const std::string& body)
{
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + body + "\r\n";
}

// The same armoured text is received twice. Without a delivery for the sender there is no password
// to try; with one, its settings open the body.
TEST_F(MailerReceive, MailInADeliveryWithTheOwnPasswordArrivesDecryptedElseMarkedEncrypted)
{
    RegisterCipherhostClasses();
    m_Options.SetFlag("Email", "SortIntoDeliveries", true);
    CEncryptionInfo own;
    own.SetEncryptionType(CEncryptionInfo::ET_QB);
    own.SetQBPassword("shared");
    std::string armour = "Meet at noon.";
    // Encrypt works in place: armour holds the plain text before and the enciphered text after.
    ASSERT_TRUE(CEncryptor().Encrypt(armour, own));
    s_server->AddMessage(m_sUser, PlainMessage("Armoured", armour));
    Receive();
    // Ann has no delivery yet: the item stays armoured and marked.
    CEmailNode* pFirst = Mail()["Armoured"];
    ASSERT_TRUE(pFirst);
    EXPECT_TRUE(pFirst->IsEncrypted());
    EXPECT_FALSE(pFirst->IsAutoDecrypted());
    EXPECT_EQ(pFirst->GetPlainText().find("Meet at noon."), std::string::npos);

    auto* pAnn = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Ann");
    pAnn->AddAddress("ann@example.org");
    pAnn->GetEncryptionInfo() = own;
    s_server->AddMessage(m_sUser, PlainMessage("Armoured again", armour));
    Receive();
    CEmailNode* pSecond = Mail()["Armoured again"];
    ASSERT_TRUE(pSecond);
    EXPECT_EQ(pSecond->GetParent(), pAnn);
    EXPECT_FALSE(pSecond->IsEncrypted());
    EXPECT_TRUE(pSecond->IsAutoDecrypted());
    EXPECT_NE(pSecond->GetPlainText().find("Meet at noon."), std::string::npos) << pSecond->GetPlainText();
}


// Two data files are enciphered, one with the delivery's password and one with another. The first
// has to open into its note, together with an armoured body; the second has to stay an attachment
// with its bytes unchanged.
TEST_F(MailerReceive, AnEncryptedDataFilePartOpensWithTheDeliverysPasswordAndSoDoesTheBody)
{
    RegisterCipherhostClasses();
    m_Options.SetFlag("Email", "SortIntoDeliveries", true);
    CEncryptionInfo own;
    own.SetEncryptionType(CEncryptionInfo::ET_QB);
    own.SetQBPassword("shared");
    // The sender's items in a data file enciphered as sending does.
    const auto encryptedItems = [](const CEncryptionInfo& settings, const char* caption) {
        std::string dataFile;
        testsupport::CFakeOptions options;
        options.SetNumber("Email", "SendInVersion", 11);   // the own method enciphers current files
        CDataFileDocument sender(&options);
        auto* pMail = dynamic_cast<CEmailNode*>(sender.GetDocument().CreateNode(NT_EMAIL, false));
        sender.GetFileItem()->AddNode(pMail);
        auto* pNote = dynamic_cast<CNoteNode*>(sender.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption(caption);
        pNote->GetData().SetType(CMsgData::MDT_TEXT, true);
        pNote->GetData().SetTextData("SECRET-NOTE-TEXT", true, false);
        pMail->AddNode(pNote);
        EXPECT_TRUE(CreateItemsDataFile(&sender.GetDocument(), pMail, dataFile, nullptr));
        std::string result;
        EXPECT_TRUE(CEncryptor().EncryptAttachment(dataFile, settings, result));
        // The result is the path that went in, so the file was enciphered in place.
        EXPECT_EQ(result, dataFile);
        // Shows that the file really is enciphered; else the receipt below could pass without
        // decrypting.
        EXPECT_EQ(testsupport::ReadFile(dataFile).find("SECRET-NOTE-TEXT"), std::string::npos);
        return dataFile;
    };
    CEncryptionInfo other = own;
    other.SetQBPassword("another");
    const std::string shared = encryptedItems(own, "Shared plan");
    const std::string foreign = encryptedItems(other, "Foreign plan");
    std::string armour = "Body under the same password.";
    ASSERT_TRUE(CEncryptor().Encrypt(armour, own));

    auto* pAnn = AddItem<CDeliveryNode>(Root(), NT_DELIVERY, "Ann");
    pAnn->AddAddress("ann@example.org");
    pAnn->GetEncryptionInfo() = own;
    // The body's armour stands in the message, beside the data part.
    std::string withItems = MessageWithDataPart("Encrypted items", shared, "items.wd3");
    const size_t body = withItems.find("Items for you");
    ASSERT_NE(body, std::string::npos);
    // The body is swapped after the message was made, which works because Python left the short
    // ASCII text unencoded; the check above would fail otherwise.
    withItems.replace(body, std::string("Items for you").size(), armour);
    s_server->AddMessage(m_sUser, withItems);
    s_server->AddMessage(m_sUser, MessageWithDataPart("Foreign items", foreign, "items.wd3"));
    Receive();

    std::map<std::string, CEmailNode*> mail = Mail();
    ASSERT_TRUE(mail.count("Encrypted items") && mail.count("Foreign items"));
    CEmailNode* pWith = mail["Encrypted items"];
    EXPECT_EQ(pWith->GetParent(), pAnn);
    ASSERT_EQ(pWith->GetChildrenCount(), 1);
    auto* pNote = dynamic_cast<CElement*>(pWith->GetChildren(0).GetNode(0));
    EXPECT_EQ(pNote->GetCaption(), "Shared plan");
    EXPECT_EQ(pNote->GetPlainText(), "SECRET-NOTE-TEXT");
    EXPECT_EQ(pWith->GetAttachments().Count(), 0);
    EXPECT_TRUE(pWith->IsAutoDecrypted());
    EXPECT_FALSE(pWith->IsEncrypted());
    EXPECT_NE(pWith->GetPlainText().find("Body under the same password."), std::string::npos) << pWith->GetPlainText();

    // Another password's file does not open: it stays the file that came.
    CEmailNode* pForeign = mail["Foreign items"];
    EXPECT_EQ(pForeign->GetChildrenCount(), 0);
    ASSERT_EQ(pForeign->GetAttachments().Count(), 1);
    const std::string folder = m_pFile->GetSaveLoad().GetNodeAttachmentFolder(pForeign);
    EXPECT_EQ(testsupport::ReadFile(folder + "/items.wd3"), testsupport::ReadFile(foreign));
    fs::remove(shared);
    fs::remove(foreign);
}

}  // namespace
