// A receipt that a full disk stops part-way, from a real dovecot: the
// message indexes of the filed items and the account's counter agree after
// the failure and after the next receipt, and no index is given twice. The
// indexes live in the run, the counter in the settings: qbx, in processes of
// its own, saves the counter with the mail it saved also when the receipt
// failed, so that the next run goes on from it.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "foundation/QBXException.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Mailer.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// A disk that is full once armed: nothing is created or written. It arms
// itself at the creation of the given count-th file whose name holds a text.
class CFullDisk : public testsupport::CFileSystemWrapper {
public:
    void SetFull(bool full) { m_bFull = full; }
    void SetFullFrom(std::string text, int count)
    {
        m_sArmingText = std::move(text);
        m_nArmingLeft = count;
    }

    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        if (!m_sArmingText.empty() && path.find(m_sArmingText) != std::string::npos && --m_nArmingLeft == 0)
            m_bFull = true;
        return m_bFull ? ENOSPC : CFileSystemWrapper::Create(path, mode, file);
    }
    int OpenTemporary(const std::string& folder, std::unique_ptr<fsutil::IFile>* file) override
    {
        return m_bFull ? ENOSPC : CFileSystemWrapper::OpenTemporary(folder, file);
    }
    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        return m_bFull && mode != fsutil::OpenMode::Read ? ENOSPC : CFileSystemWrapper::Open(path, mode, file);
    }

protected:
    class CFile : public testsupport::CFileWrapper {
    public:
        CFile(std::unique_ptr<fsutil::IFile> inner, const std::atomic<bool>& full)
            : CFileWrapper(std::move(inner)), m_rFull(full)
        {
        }
        int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
        {
            return m_rFull ? ENOSPC : CFileWrapper::WriteAt(offset, buffer, n);
        }
        int SetSize(std::uint64_t size) override { return m_rFull ? ENOSPC : CFileWrapper::SetSize(size); }

    private:
        const std::atomic<bool>& m_rFull;
    };
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&) override
    {
        return std::make_unique<CFile>(std::move(file), m_bFull);
    }

private:
    std::atomic<bool> m_bFull{false};
    std::string m_sArmingText;   // set before the receipt's thread starts
    std::atomic<int> m_nArmingLeft{0};
};

std::string Letter(int n)
{
    return "From: Sender <sender@example.org>\r\nTo: me@example.org\r\nSubject: Letter " + std::to_string(n) +
           "\r\nDate: Tue, 1 Mar 2011 00:30:00 +0100\r\n\r\nbody " + std::to_string(n) + "\r\n";
}

class MailerReceiveFailsPartway : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMailAborter::ResetAborter();
        m_Server.AddUser("partway", "Pa55-word");
        for (int n = 1; n <= kMessages; ++n)
            m_Server.AddMessage("partway", Letter(n));
        m_pFile = std::make_unique<CDataFileDocument>(&m_Options, CDataFileDocument::Access::Edit,
                                                      CDataFileDocument::Reports::ToCaller);
        // The data file goes through the disk too.
        testsupport::CInstalledFileSystem installed(m_Disk);
        ASSERT_EQ(m_pFile->Create(Path()), S_OK);
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName("Partway");
        pAccount->SetIncomingServer("127.0.0.1");
        pAccount->SetIncomingPort(m_Server.GetPort());
        pAccount->SetIncomingLogin("partway");
        pAccount->SetIncomingPassword("Pa55-word");
        pAccount->SetRememberIncomingPassword(true);
        pAccount->SetTimeout(20000);
        m_Accounts.AddAccount(std::move(pAccount));
        StartMailer();
    }
    void TearDown() override { StopMailer(); }

    std::string Path() const { return m_sData + "/Mail.wd3"; }
    CQBXMailAccount& Account() { return m_Accounts.GetAccount(0); }

    void StartMailer()
    {
        m_pFile->GetDocument().SetMailAccounts(&m_Accounts);
        m_pMailer = std::make_unique<CMailer>(&m_pFile->GetDocument());
        m_pMailer->SetDataDirectory(m_sData + "/");
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    void StopMailer()
    {
        m_pMailer.reset();
        m_pFile->GetDocument().SetMailAccounts(nullptr);
    }
    void Receive()
    {
        m_pMailer->ProcessUnsavedLogs();
        ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsRestoringMessages(); }, 60000));
        m_pMailer->ReceiveMessages(&Account(), false);
        ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
        wintypes::PumpMessages();
    }

    // The indexes of the received items, by subject; a repeated subject or
    // index fails.
    std::map<std::string, int> Indexes()
    {
        std::map<std::string, int> out;
        std::set<int> seen;
        std::vector<CNode*> stack{m_pFile->GetFileItem()};
        while (!stack.empty()) {
            CNode* pNode = stack.back();
            stack.pop_back();
            if (auto* pMail = dynamic_cast<CEmailNode*>(pNode)) {
                EXPECT_TRUE(out.emplace(pMail->GetSubject(), pMail->GetMessageIndex()).second)
                    << pMail->GetSubject() << " is filed twice";
                EXPECT_TRUE(seen.insert(pMail->GetMessageIndex()).second)
                    << "index " << pMail->GetMessageIndex() << " is given twice";
                continue;
            }
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetChildren(0).GetNode(i));
        }
        return out;
    }
    int Highest()
    {
        int highest = 0;
        for (const auto& [subject, index] : Indexes())
            highest = std::max(highest, index);
        return highest;
    }

    static constexpr int kMessages = 6;
    static constexpr int kFullAt = 4;   // the disk is full from this message on
    mailtest::CDovecotServer m_Server;
    std::string m_sData = testsupport::MakeTempFolder("partway");
    testsupport::CFakeOptions m_Options;
    std::unique_ptr<CDataFileDocument> m_pFile;
    CQBXMailAccountCollection m_Accounts;
    ui::CRecordingFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
    CFullDisk m_Disk;
};

// Where the disk fills: in the first hand-over to the filing, at the first
// message of the second (the first handed over whole before it) and inside
// the second.
struct PartwayRow {
    const char* name;
    int messages;
    int fullAt;   // the disk is full from this message's file on
};

class MailerReceiveFailsPartwayAt : public MailerReceiveFailsPartway,
                                    public ::testing::WithParamInterface<PartwayRow> {
protected:
    void SetUp() override
    {
        MailerReceiveFailsPartway::SetUp();
        for (int n = kMessages + 1; n <= GetParam().messages; ++n)
            m_Server.AddMessage("partway", Letter(n));
    }
};

TEST_P(MailerReceiveFailsPartwayAt, TheCounterAndTheItemsAgreeAndNoIndexRepeats)
{
    const int messages = GetParam().messages;
    const int fullAt = GetParam().fullAt;
    testsupport::CInstalledFileSystem installed(m_Disk);
    m_Disk.SetFullFrom(".eml", fullAt);
    Receive();
    EXPECT_TRUE(m_pMailer->HasTransferFailed());
    // The message the disk refused stays on the server with the rest.
    EXPECT_EQ(m_Server.GetMessages("partway").size(), static_cast<size_t>(messages - fullAt + 1));
    EXPECT_EQ(Indexes().size(), static_cast<size_t>(fullAt - 1));
    EXPECT_EQ(Account().GetMessageCounter(), fullAt - 1);
    EXPECT_EQ(Highest(), fullAt - 1);
    bool bSaved = false;
    try {
        bSaved = SUCCEEDED(m_pFile->Save());
    } catch (const CQBXException&) {
    }
    EXPECT_FALSE(bSaved);

    m_Disk.SetFull(false);
    ASSERT_EQ(m_pFile->Save(), S_OK);
    Receive();
    const std::map<std::string, int> indexes = Indexes();
    ASSERT_EQ(indexes.size(), static_cast<size_t>(messages));
    for (int n = 1; n <= messages; ++n)
        EXPECT_EQ(indexes.count("Letter " + std::to_string(n)), 1u) << n;
    EXPECT_EQ(Account().GetMessageCounter(), messages);
    EXPECT_EQ(Highest(), messages);
    EXPECT_TRUE(m_Server.GetMessages("partway").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MailerReceiveFailsPartwayAt,
                         ::testing::Values(PartwayRow{"InTheFirstBatch", 6, 4}, PartwayRow{"AtTheSecondBatch", 40, 33},
                                           PartwayRow{"InTheSecondBatch", 40, 34}),
                         [](const ::testing::TestParamInfo<PartwayRow>& info) { return std::string(info.param.name); });

// qbx mail receive, in processes of its own. Message k's file cannot be
// written (a folder stands where it goes), so the receipt stops there.
TEST_F(MailerReceiveFailsPartway, QbxSavesTheCounterWithTheMailItSavedAndTheNextRunGoesOnFromIt)
{
    const std::string root = testsupport::MakeTempFolder("qbxpartway");
    const std::vector<std::string> env = {"/usr/bin/env", "XDG_CONFIG_HOME=" + root + "/config",
                                          "XDG_DATA_HOME=" + root + "/data", "XDG_RUNTIME_DIR=" + root + "/run"};
    // The input, when given, is one line on the standard input.
    const auto qbx = [&env](const std::vector<std::string>& args, const std::string& input = {}) {
        std::vector<std::string> argv = env;
        argv.push_back("QBX_TEST_INPUT=" + input);
        argv.insert(argv.end(), {"/bin/sh", "-c", "printf '%s\\n' \"$QBX_TEST_INPUT\" | exec \"$0\" \"$@\" 2>&1",
                                 QBX_PROGRAM});
        argv.insert(argv.end(), args.begin(), args.end());
        std::string output;
        const int code = testsupport::RunProcess(argv, &output);
        return std::make_pair(code, output);
    };
    m_Server.AddUser("qbxpartway", "Pa55-word");
    for (int n = 1; n <= kMessages; ++n)
        m_Server.AddMessage("qbxpartway", Letter(n));
    ASSERT_EQ(qbx({"mail", "account", "add", "Home", "--server", "127.0.0.1", "--port",
                   std::to_string(m_Server.GetPort()), "--login", "qbxpartway", "--plain"},
                  "Pa55-word")
                  .first,
              0);
    // A first listing gives the messages their UIDs.
    ASSERT_EQ(mailtest::RunProgram({"/usr/bin/curl", "-s", "-u", "qbxpartway:Pa55-word", "-X", "UIDL",
                                    "pop3://127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/"}),
              0);
    const std::string blocker =
        root + "/data/Quillbox/E-mail backup/Home/" + m_Server.GetUids("qbxpartway")[kFullAt - 1] + ".eml";
    fs::create_directories(blocker);
    const std::string settings = root + "/config/Quillbox/Quillbox.ini";
    const auto counter = [&settings] {
        const std::string text = testsupport::ReadFile(settings);
        const size_t at = text.find("MessageCounter=");
        return at == std::string::npos ? std::string("none") : text.substr(at, text.find_first_of("\r\n", at) - at);
    };
    const auto filed = [&qbx](int n) {
        const std::string tree = qbx({"tree"}).second;
        const std::string subject = "Letter " + std::to_string(n);
        const size_t first = tree.find(subject + "\n");
        return first == std::string::npos ? 0 : (tree.find(subject + "\n", first + 1) == std::string::npos ? 1 : 2);
    };

    const auto failed = qbx({"mail", "receive"});
    EXPECT_EQ(failed.first, 1) << failed.second;
    EXPECT_EQ(counter(), "MessageCounter=" + std::to_string(kFullAt - 1));
    for (int n = 1; n <= kMessages; ++n)
        EXPECT_EQ(filed(n), n < kFullAt ? 1 : 0) << n;

    fs::remove(blocker);
    const auto next = qbx({"mail", "receive"});
    EXPECT_EQ(next.first, 0) << next.second;
    EXPECT_EQ(counter(), "MessageCounter=" + std::to_string(kMessages));
    for (int n = 1; n <= kMessages; ++n)
        EXPECT_EQ(filed(n), 1) << n;
}

}  // namespace
