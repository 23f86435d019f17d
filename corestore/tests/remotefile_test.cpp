// Remote files against a real HTTP server (python3's http.server, plain and
// behind TLS with a test CA) on 127.0.0.1: downloads byte-equal and resumed,
// a 404 that leaves no file, certificates that are not trusted or name
// another host refused, the abort switch, and credentials kept out of URLs
// and logs. The URL forms as a table.
#include "corestore/remote/RemoteFile.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/remote/AttachmentSaveAs.h"
#include "platform/ui/filedialog.h"
#include "fuzz/ftplock_exercise.h"
#include "platform/logbook/logbook.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "widgetkit/AuthenticationDialog.h"
#include "widgetkit/FileFromRemoteSiteDlg.h"
#include "widgetkit/FileQuery.h"

#include "corestore/tests/httpserver.h"
#include "tests/support/ftpserver.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::CHttpServer;

class RemoteFileTest : public ::testing::Test {
protected:
    RemoteFileTest() : m_Served(testsupport::MakeTempFolder("remote-served")), m_Local(testsupport::MakeTempFolder("remote-local"))
    {
        m_Bytes.resize(200 * 1024);
        std::mt19937 generator(151);
        for (char& c : m_Bytes)
            c = static_cast<char>(generator());
        testsupport::WriteFile(m_Served + "/data.bin", m_Bytes);
        CRemoteFileRequest::bGlobalAbortFileTransfer = false;
    }
    ~RemoteFileTest() override
    {
        CRemoteFileRequest::bGlobalAbortFileTransfer = false;
        CRemoteFileRequest::ProgressObserver() = nullptr;
        CRemoteFileRequest::SetTrustedAuthorities({});
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Served;
    std::string m_Local;
    std::string m_Bytes;
};

TEST_F(RemoteFileTest, ADownloadIsByteEqualAndSeesTheServersTime)
{
    CHttpServer server(m_Served);
    CRemoteFile file;
    ASSERT_TRUE(file.ParseUrl(server.Url("http", "/data.bin")));
    std::string local = m_Local + "/copy.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    EXPECT_EQ(file.GetSize(), m_Bytes.size());
    EXPECT_GT(file.GetTime().m_dt, 0.0);
    EXPECT_GT(file.GetDownloadTime().m_dt, 0.0);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(testsupport::ListFolder(m_Local), std::set<std::string> {"copy.bin"});
}

TEST_F(RemoteFileTest, WithoutALocalNameTheCopyIsAPrivateFileOfTheTemporaryFolder)
{
    CHttpServer server(m_Served);
    CRemoteFile file;
    ASSERT_TRUE(file.ParseUrl(server.Url("http", "/data.bin")));
    std::string first, second;
    ASSERT_TRUE(file.Download(first, false, false, false));
    ASSERT_TRUE(file.Download(second, false, false, false));
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(xdg::GetPrivateTempFolder()));
    EXPECT_EQ(fs::path(first).filename(), "data.bin");
    EXPECT_NE(first, second);   // unique, the first is not overwritten
    EXPECT_EQ(testsupport::ReadFile(second), m_Bytes);
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove(first);
    fs::remove(second);
}

TEST_F(RemoteFileTest, APartialCopyIsResumedFromWhereItEnds)
{
    CHttpServer server(m_Served);
    std::string local = m_Local + "/part.bin";
    testsupport::WriteFile(local, m_Bytes.substr(0, 70000));
    std::unique_ptr<CRemoteFileRequest> pRequest = CRemoteFileRequest::CreateRequest(
        server.Url("http", "/data.bin"), "", "", local, 0, true, true, false);
    ASSERT_NE(pRequest, nullptr);
    ASSERT_TRUE(pRequest->Download(false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    EXPECT_EQ(pRequest->GetTransferredBytes(), m_Bytes.size());
    EXPECT_NE(server.GetLog().find("/data.bin bytes=70000-"), std::string::npos) << server.GetLog();
}

TEST_F(RemoteFileTest, A404GivesFalseAndLeavesNoFileAndKeepsTheOneThere)
{
    CHttpServer server(m_Served);
    CRemoteFile file;
    ASSERT_TRUE(file.ParseUrl(server.Url("http", "/missing.bin")));
    std::string fresh = m_Local + "/fresh.bin";
    EXPECT_FALSE(file.Download(fresh, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(fresh));
    std::string kept = m_Local + "/kept.bin";
    testsupport::WriteFile(kept, "mine");
    EXPECT_FALSE(file.Download(kept, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(kept), "mine");
    EXPECT_EQ(testsupport::ListFolder(m_Local), std::set<std::string> {"kept.bin"});
    std::string temporary;
    EXPECT_FALSE(file.Download(temporary, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(temporary));
}

TEST_F(RemoteFileTest, TheAbortSwitchStopsASlowTransfer)
{
    CHttpServer server(m_Served);
    // The server sends one block and then stalls; the switch is thrown after it.
    CRemoteFileRequest::ProgressObserver() = [](std::uint64_t) { CRemoteFileRequest::bGlobalAbortFileTransfer = true; };
    CRemoteFile file;
    ASSERT_TRUE(file.ParseUrl(server.Url("http", "/slow/data.bin")));
    std::string local = m_Local + "/slow.bin";
    EXPECT_FALSE(file.Download(local, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(local));
    EXPECT_TRUE(testsupport::ListFolder(m_Local).empty());
}

TEST_F(RemoteFileTest, OverTlsTheTestCaIsTrustedAndNothingElse)
{
    const mailtest::CTestCertificates& certs = mailtest::CTestCertificates::Get();
    CHttpServer good(m_Served, certs.serverCert, certs.serverKey);
    CHttpServer otherName(m_Served, certs.otherCert, certs.otherKey, "other.log");
    CRemoteFile file;
    std::string local = m_Local + "/tls.bin";
    // The system's authorities do not know the test CA.
    ASSERT_TRUE(file.ParseUrl(good.Url("https", "/data.bin")));
    EXPECT_FALSE(file.Download(local, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(local));
    CRemoteFileRequest::SetTrustedAuthorities(certs.caFile);
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    // A certificate of the CA for another host.
    std::string wrong = m_Local + "/wrong.bin";
    ASSERT_TRUE(file.ParseUrl(otherName.Url("https", "/data.bin")));
    EXPECT_FALSE(file.Download(wrong, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(wrong));
    EXPECT_EQ(otherName.GetLog(), "");
}

TEST_F(RemoteFileTest, CredentialsGoToTheServerNeverToTheUrlOrTheLog)
{
    CHttpServer server(m_Served);
    CRemoteFile file;
    const std::string url = server.Url("http", "/data.bin");
    ASSERT_TRUE(file.ParseUrl("http://anna:s3cr%t-pw@" + url.substr(7)));
    EXPECT_EQ(file.GetUrl(), url);
    EXPECT_EQ(file.GetUserID(), "anna");
    EXPECT_EQ(file.GetPassword(), "s3cr%t-pw");
    std::string local = m_Local + "/auth.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_NE(server.GetLog().find("/data.bin - auth"), std::string::npos) << server.GetLog();
    // Not kept past the transfer unless asked.
    EXPECT_EQ(file.GetPassword(), "");
    file.SetPassword("kept-pw");
    file.SetFlag(CRemoteFile::kSavePassword, true);
    ASSERT_TRUE(file.ParseUrl(server.Url("http", "/missing.bin")));
    EXPECT_FALSE(file.Download(local, false, false, false));
    EXPECT_EQ(file.GetPassword(), "kept-pw");
    file.SetFlag(CRemoteFile::kSavePassword, false);
    EXPECT_FALSE(file.Download(local, false, false, false));
    EXPECT_EQ(file.GetPassword(), "");
    const std::string logged = testsupport::FileExists(logbook::GetLogFilePath())
                                   ? testsupport::ReadFile(logbook::GetLogFilePath())
                                   : std::string();
    EXPECT_EQ(logged.find("s3cr%t-pw"), std::string::npos);
    EXPECT_EQ(logged.find("kept-pw"), std::string::npos);
}

// pyftpdlib on 127.0.0.1, user "anna"; with a certificate it offers AUTH
// TLS, or in the implicit mode speaks TLS from the first byte.
using CFtpServer = testsupport::CFtpTestServer;

class RemoteFileFtp : public RemoteFileTest {
protected:
    RemoteFileFtp() : m_Server(m_Served, m_Local + "/../ftp-" + std::to_string(::getpid()) + ".log")
    {
        testsupport::WriteFile(m_Local + "/report.txt", m_Bytes);
    }
    ~RemoteFileFtp() override { fs::remove(m_Local + "/../ftp-" + std::to_string(::getpid()) + ".log"); }

    CRemoteFile MakeFile(const std::string& path)
    {
        CRemoteFile file;
        EXPECT_TRUE(file.ParseUrl(m_Server.Url(path)));
        file.SetUserID("anna");
        file.SetPassword("ftp-pw");
        // The test server speaks no TLS.
        file.SetFlag(CRemoteFile::kAllowPasswordInClear, true);
        file.SetLocalFileName(m_Local + "/report.txt");
        return file;
    }

    CFtpServer m_Server;
};

TEST_F(RemoteFileFtp, AnUploadWithRenameWritesTheTemporaryNameFirstIntoANewFolder)
{
    CRemoteFile file = MakeFile("/reports/2026/report.txt");
    ASSERT_TRUE(file.Upload(false, false, true, true, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/reports/2026/report.txt"), m_Bytes);
    EXPECT_FALSE(fs::exists(m_Served + "/reports/2026/report.ttx"));
    const std::string log = m_Server.GetLog();
    const std::size_t stored = log.find("STOR report.ttx");
    ASSERT_NE(stored, std::string::npos) << log;
    EXPECT_NE(log.find("RNFR report.ttx\nRNTO report.txt", stored), std::string::npos) << log;
    EXPECT_EQ(log.find("ftp-pw"), std::string::npos) << log;
    EXPECT_FALSE(file.IsFlag(CRemoteFile::kTransferError));
    EXPECT_EQ(file.GetUploadedBytes(), m_Bytes.size());
    EXPECT_EQ(file.GetPassword(), "");   // not kept
    // And back: the download is byte-equal.
    file.SetPassword("ftp-pw");
    std::string local = m_Local + "/back.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
}

TEST_F(RemoteFileFtp, WithoutOverwriteTheUserIsAskedAndNoKeepsTheServersFile)
{
    testsupport::WriteFile(m_Served + "/report.txt", "theirs");
    CRemoteFile file = MakeFile("/report.txt");
    m_Prompt.QueueAnswer(IDNO);
    EXPECT_FALSE(file.Upload(false, false, false, false, false, false));
    EXPECT_TRUE(file.IsFlag(CRemoteFile::kTransferError));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), "theirs");
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    const std::string question = m_Prompt.GetRecords()[0].text;
    EXPECT_EQ(question.rfind("The file /report.txt\r\n\t6 bytes\r\n\tmodified: ", 0), 0u) << question;
    EXPECT_NE(question.find("already exists on 127.0.0.1.\r\n\r\nWould you like to overwrite"), std::string::npos);
    file.SetPassword("ftp-pw");
    m_Prompt.QueueAnswer(IDYES);
    ASSERT_TRUE(file.Upload(false, false, false, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), m_Bytes);
}

TEST_F(RemoteFileFtp, AFileChangedByAnotherUserSinceItWasSeenIsOverwrittenOnlyWhenConfirmed)
{
    CRemoteFile file = MakeFile("/report.txt");
    file.SetFlag(CRemoteFile::kSavePassword, true);
    ASSERT_TRUE(file.Upload(false, true, true, false, false, false));
    // Unchanged since: no question.
    ASSERT_TRUE(file.Upload(false, true, true, false, false, false));
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    // Another user writes it (its time moves on).
    testsupport::WriteFile(m_Served + "/report.txt", "other user's");
    const auto later = fs::last_write_time(m_Served + "/report.txt") + std::chrono::hours(1);
    fs::last_write_time(m_Served + "/report.txt", later);
    m_Prompt.QueueAnswer(IDNO);
    EXPECT_FALSE(file.Upload(false, true, true, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), "other user's");
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "File on the Remote Site was changed by another user.\nOverwrite it?");
    // A file in use is refused before anything is sent.
    EXPECT_FALSE(file.Upload(false, false, true, false, true, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), "other user's");
}

TEST_F(RemoteFileFtp, TheCollisionQuestionNamesTheOtherComputerAndTimeAndNoLeavesTheServersCopy)
{
    CRemoteFile file = MakeFile("/report.txt");
    file.SetFlag(CRemoteFile::kSavePassword, true);
    ASSERT_TRUE(file.Upload(false, true, true, false, false, false));
    testsupport::WriteFile(m_Served + "/report.txt", "changed on bert's computer");
    fs::last_write_time(m_Served + "/report.txt",
                        fs::last_write_time(m_Served + "/report.txt") + std::chrono::hours(1));
    file.SetCollisionInfo(CNetCollisionInfo("BERT-PC", COleDateTime(2026, 3, 4, 15, 6, 0)));
    CRemoteFile copy(file);
    m_Prompt.QueueAnswer(IDNO);
    EXPECT_FALSE(copy.Upload(false, true, true, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), "changed on bert's computer");
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "File on the Remote Site was changed by another user.\n"
                                             "It was changed on BERT-PC at 03/04/2026 15:06.\nOverwrite it?");
}

TEST_F(RemoteFileFtp, AMissingPasswordIsAskedForOnceATransferAndNotKept)
{
    CRemoteFile file = MakeFile("/report.txt");
    file.ClearPassword();
    testsupport::WriteFile(m_Served + "/report.txt", m_Bytes);
    int nAsked = 0;
    std::string shownUser;
    auto answer = [&](CDialog& open) {
        ++nAsked;
        shownUser = open.GetDlgItemText(CAuthenticationDialog::kLoginId);
        open.SetDlgItemText(CAuthenticationDialog::kPasswordId, "ftp-pw");
        return IDOK;
    };
    m_Prompt.QueueDialogScript(answer);
    std::string local = m_Local + "/fetched.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(shownUser, "anna");
    EXPECT_EQ(file.GetPassword(), "");
    // Asked again for the next transfer; cancelled, nothing is sent.
    m_Prompt.QueueDialogScript([&](CDialog&) {
        ++nAsked;
        return IDCANCEL;
    });
    const std::string before = m_Server.GetLog();
    EXPECT_FALSE(file.Upload(false, false, true, false, false, false));
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(m_Server.GetLog(), before);
}

TEST_F(RemoteFileFtp, ALockRecordBesideTheFileNamesWhoHasItOpenForHalfAnHour)
{
    testsupport::WriteFile(m_Served + "/report.txt", "r");
    std::string local = m_Local + "/unused.bin";
    std::unique_ptr<CRemoteFileRequest> pRequest = CRemoteFileRequest::CreateRequest(
        m_Server.Url("/report.txt"), "anna", "ftp-pw", local, 0, true, false, false);
    ASSERT_NE(pRequest, nullptr);
    pRequest->SetAllowPasswordInClear(true);
    std::string who = "unchanged";
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(pRequest->CheckAccessLog(m_Server.Url("/report.txt"), now, who), 1);   // no record
    EXPECT_EQ(who, "unchanged");
    testsupport::WriteFile(m_Served + "/report.log", "bert@desk\r\nsince ten\r\n");
    EXPECT_EQ(pRequest->CheckAccessLog(m_Server.Url("/report.txt"), now, who), 0);
    EXPECT_EQ(who, "bert@desk");
    testsupport::WriteFile(m_Served + "/report.log", "");
    EXPECT_EQ(pRequest->CheckAccessLog(m_Server.Url("/report.txt"), now, who), 0);
    EXPECT_EQ(who, "someone else");
    // Thirty whole minutes after the record was written it no longer counts.
    EXPECT_EQ(pRequest->CheckAccessLog(m_Server.Url("/report.txt"), now + 31 * 60, who), 1);
    EXPECT_EQ(testsupport::ListFolder(m_Local), std::set<std::string> {"report.txt"});
}

TEST_F(RemoteFileFtp, WithTheAccessCheckADownloadWaitsForTheLockRecordToGo)
{
    testsupport::WriteFile(m_Served + "/data.bin", m_Bytes);
    CRemoteFile file = MakeFile("/data.bin");
    file.SetFlag(CRemoteFile::kSavePassword, true);
    std::string local = m_Local + "/copy.bin";
    // No record: fetched.
    ASSERT_TRUE(file.Download(local, false, true, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    fs::remove(local);
    // Someone has it open: nothing is fetched, and the user is told who.
    testsupport::WriteFile(m_Served + "/data.log", "bert@desk\r\n");
    const std::size_t nLogged = m_Server.GetLog().size();
    EXPECT_FALSE(file.Download(local, false, true, false));
    EXPECT_FALSE(testsupport::FileExists(local));
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "The file data.bin is in use by bert@desk.");
    EXPECT_NE(m_Server.GetLog().find("RETR data.log", nLogged), std::string::npos) << m_Server.GetLog();
    EXPECT_EQ(m_Server.GetLog().find("RETR data.bin", nLogged), std::string::npos) << m_Server.GetLog();
    // Without the check the record does not matter.
    ASSERT_TRUE(file.Download(local, false, false, false));
    fs::remove(local);
    // A record past its half hour no longer holds the file.
    fs::last_write_time(m_Served + "/data.log", fs::last_write_time(m_Served + "/data.log") - std::chrono::minutes(31));
    ASSERT_TRUE(file.Download(local, false, true, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    EXPECT_EQ(m_Prompt.GetRecords().size(), 1u);
}

TEST_F(RemoteFileFtp, WithTheAccessCheckAnUploadAsksWhetherToRiskAnotherUsersChanges)
{
    testsupport::WriteFile(m_Served + "/report.txt", "theirs");
    std::string local = m_Local + "/report.txt";
    for (const int answer : {IDNO, IDYES}) {
        std::unique_ptr<CRemoteFileRequest> pRequest =
            CRemoteFileRequest::CreateRequest(m_Server.Url("/report.txt"), "anna", "ftp-pw", local, 0, true, false, false);
        ASSERT_NE(pRequest, nullptr);
        pRequest->SetAllowPasswordInClear(true);
        pRequest->SetAccessCheck(true);
        pRequest->SetCheckChanges(true);   // the time differs: asked once, in the server-error words
        m_Prompt.QueueAnswer(answer);
        EXPECT_EQ(pRequest->Upload(false, false, false, false), answer == IDYES);
        EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), answer == IDYES ? m_Bytes : "theirs");
    }
    ASSERT_EQ(m_Prompt.GetRecords().size(), 2u);
    const std::string question = m_Prompt.GetRecords()[0].text;
    EXPECT_EQ(question.rfind("Due to a server error, the edit privileges of the report.txt file are currently "
                             "unknown.\nDo you want to save your data with a possible risk of overwriting?\n",
                             0),
              0u)
        << question;
    EXPECT_NE(question.find("choose No; and add your changes later."), std::string::npos);
}

// The FTP servers over TLS, each with its own log beside the local folder.
class RemoteFileFtpTls : public RemoteFileTest {
protected:
    RemoteFileFtpTls() : m_Certs(mailtest::CTestCertificates::Get())
    {
        testsupport::WriteFile(m_Local + "/report.txt", m_Bytes);
    }
    ~RemoteFileFtpTls() override
    {
        for (const std::string& log : m_Logs)
            fs::remove(log);
    }

    std::unique_ptr<CFtpServer> Start(CFtpServer::Tls tls, bool bOtherHost = false)
    {
        m_Logs.push_back(m_Local + "/../ftps-" + std::to_string(::getpid()) + "-" + std::to_string(m_Logs.size()) +
                         ".log");
        return std::make_unique<CFtpServer>(m_Served, m_Logs.back(), tls,
                                            bOtherHost ? m_Certs.otherCert : m_Certs.serverCert,
                                            bOtherHost ? m_Certs.otherKey : m_Certs.serverKey);
    }
    static CRemoteFile MakeFile(const std::string& url)
    {
        CRemoteFile file;
        EXPECT_TRUE(file.ParseUrl(url));
        file.SetUserID("anna");
        file.SetPassword("ftp-pw");
        file.SetFlag(CRemoteFile::kSavePassword, true);
        return file;
    }
    // The commands the server was sent, one a line.
    static std::vector<std::string> Commands(const CFtpServer& server)
    {
        std::vector<std::string> lines;
        std::istringstream in(server.GetLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::size_t Find(const std::vector<std::string>& lines, const std::string& prefix)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0)
                return i;
        }
        return std::string::npos;
    }

    const mailtest::CTestCertificates& m_Certs;
    std::vector<std::string> m_Logs;
};

TEST_F(RemoteFileFtpTls, AnFtpUrlMovesToTlsBeforeTheUserIsNamedWhenTheServerOffersIt)
{
    std::unique_ptr<CFtpServer> server = Start(CFtpServer::Tls::kExplicit);
    CRemoteFileRequest::SetTrustedAuthorities(m_Certs.caFile);
    CRemoteFile file = MakeFile(server->Url("/tls/report.txt"));
    file.SetLocalFileName(m_Local + "/report.txt");
    ASSERT_TRUE(file.Upload(false, false, true, true, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/tls/report.txt"), m_Bytes);
    std::string local = m_Local + "/back.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    const std::vector<std::string> lines = Commands(*server);
    const std::size_t auth = Find(lines, "AUTH ");
    const std::size_t user = Find(lines, "USER anna");
    ASSERT_NE(auth, std::string::npos) << server->GetLog();
    ASSERT_NE(user, std::string::npos) << server->GetLog();
    EXPECT_LT(auth, user);
    // The data connections are private too.
    EXPECT_NE(Find(lines, "PROT P"), std::string::npos) << server->GetLog();
    EXPECT_EQ(server->GetLog().find("ftp-pw"), std::string::npos);
}

TEST_F(RemoteFileFtpTls, AnFtpsUrlSpeaksTlsFromTheFirstByte)
{
    std::unique_ptr<CFtpServer> server = Start(CFtpServer::Tls::kImplicit);
    CRemoteFileRequest::SetTrustedAuthorities(m_Certs.caFile);
    CRemoteFile file = MakeFile(server->Url("/report.txt", "ftps"));
    file.SetLocalFileName(m_Local + "/report.txt");
    ASSERT_TRUE(file.Upload(false, false, true, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/report.txt"), m_Bytes);
    std::string local = m_Local + "/back.bin";
    ASSERT_TRUE(file.Download(local, false, false, false));
    EXPECT_EQ(testsupport::ReadFile(local), m_Bytes);
    const std::vector<std::string> lines = Commands(*server);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "TLS established");
}

// The file query's "Remote site..." button: shown only when the caller
// hands the query a remote file; the site picked in the dialog fills it.
TEST_F(RemoteFileFtpTls, TheQuerysRemoteSiteButtonFillsTheRemoteFileFromTheDialog)
{
    ui::CScopedHeadlessFileDialog files;
    {
        CFileQuery local("Open", 0, 0);
        files.QueueAnswer(std::nullopt);
        EXPECT_EQ(local.Run(), 0);
    }
    ui::FileDialogAnswer pressed;
    pressed.extraButton = true;
    files.QueueAnswer(pressed);
    m_Prompt.QueueDialogScript([](CDialog& open) {
        open.SetDlgItemText(CFileFromRemoteSiteDlg::kServerId, "ftp://bert:pw@files.example.com:2121/pub/");
        open.SetDlgItemText(CFileFromRemoteSiteDlg::kFileNameId, "report");
        return IDOK;
    });
    CRemoteFile remote;
    CFileQuery query("Open", 0, 0, FILEQUERYTYPE::Default, &remote);
    query.Ext("txt");
    EXPECT_EQ(query.Run(), 1);
    const std::vector<ui::FileDialogRequest> asked = files.GetRecords();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].extraButton, "");
    EXPECT_EQ(asked[1].extraButton, "Remote site...");
    EXPECT_TRUE(remote.IsModified());
    EXPECT_EQ(remote.GetUrl(), "ftp://files.example.com:2121/pub/report.txt");
    EXPECT_EQ(remote.GetUserID(), "bert");
    EXPECT_EQ(remote.GetPassword(), "pw");
    EXPECT_EQ(remote.GetPort(), 2121);
    EXPECT_FALSE(remote.IsFlag(CRemoteFile::kAnonymous));

    // A cancelled remote-site dialog brings the file dialog back.
    files.QueueAnswer(pressed);
    m_Prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    files.QueueAnswer(std::nullopt);
    CRemoteFile untouched;
    CFileQuery again("Open", 0, 0, FILEQUERYTYPE::Default, &untouched);
    EXPECT_EQ(again.Run(), 0);
    EXPECT_FALSE(untouched.IsModified());
    EXPECT_EQ(untouched.GetUrl(), "");
}

TEST_F(RemoteFileFtpTls, AnAttachmentSavedToASiteChosenInTheQueryGoesThereOverTls)
{
    std::unique_ptr<CFtpServer> server = Start(CFtpServer::Tls::kExplicit);
    CRemoteFileRequest::SetTrustedAuthorities(m_Certs.caFile);
    fs::create_directories(m_Served + "/out");
    testsupport::WriteFile(m_Local + "/sent.doc", m_Bytes);
    CAttachmentNode item;
    ASSERT_TRUE(item.Create(m_Local + "/sent.doc"));
    ui::CScopedHeadlessFileDialog files;
    ui::FileDialogAnswer pressed;
    pressed.extraButton = true;
    files.QueueAnswer(pressed);
    std::size_t nRows = 0;
    m_Prompt.QueueDialogScript([&](CDialog& open) {
        open.SetDlgItemText(CFileFromRemoteSiteDlg::kServerId,
                            "ftp://anna:ftp-pw@127.0.0.1:" + server->GetPort() + "/out");
        // pyftpdlib's TLS data connections work in passive mode only.
        dynamic_cast<CButton*>(open.GetDlgItem(CFileFromRemoteSiteDlg::kPassiveId))->SetCheck(BST_CHECKED);
        open.SendMessage(WM_COMMAND, MAKEWPARAM(CFileFromRemoteSiteDlg::kConnectId, BN_CLICKED), 0);
        nRows = static_cast<std::size_t>(dynamic_cast<CListCtrl*>(open.GetDlgItem(CFileFromRemoteSiteDlg::kFilesId))
                                             ->GetItemCount());
        open.SetDlgItemText(CFileFromRemoteSiteDlg::kFileNameId, "sent.doc");
        return IDOK;
    });
    std::string path;
    std::unique_ptr<CRemoteFile> remote;
    ASSERT_TRUE(kinds::SaveAttachmentAs(item, path, remote));
    EXPECT_EQ(nRows, 1u);   // the parent row of the empty folder
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/out/sent.doc"), m_Bytes);
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::string> lines = Commands(*server);
    const std::size_t auth = Find(lines, "AUTH ");
    const std::size_t user = Find(lines, "USER anna");
    ASSERT_NE(auth, std::string::npos);
    ASSERT_NE(user, std::string::npos);
    EXPECT_LT(auth, user);
    EXPECT_EQ(server->GetLog().find("ftp-pw"), std::string::npos);
}

// Where TLS cannot be had as the URL, the server or the password asks,
// nothing is sent:
// no user is named, no file written or left behind.
struct FtpsRefusal {
    const char* name;
    CFtpServer::Tls tls;
    const char* scheme;
    bool bTrustCa;
    bool bOtherHost;
};

class RemoteFileFtpsRefused : public RemoteFileFtpTls, public ::testing::WithParamInterface<FtpsRefusal> {};

TEST_P(RemoteFileFtpsRefused, NeitherTheUserNorTheFileCrossesInTheClear)
{
    const FtpsRefusal& c = GetParam();
    std::unique_ptr<CFtpServer> server = Start(c.tls, c.bOtherHost);
    if (c.bTrustCa)
        CRemoteFileRequest::SetTrustedAuthorities(m_Certs.caFile);
    testsupport::WriteFile(m_Served + "/data.bin", m_Bytes);
    CRemoteFile file = MakeFile(server->Url("/data.bin", c.scheme));
    std::string local = m_Local + "/copy.bin";
    EXPECT_FALSE(file.Download(local, false, false, false));
    EXPECT_FALSE(testsupport::FileExists(local));
    file.SetLocalFileName(m_Local + "/report.txt");
    file.SetUrl(server->Url("/sent.txt", c.scheme));
    EXPECT_FALSE(file.Upload(false, false, true, false, false, false));
    EXPECT_TRUE(file.IsFlag(CRemoteFile::kTransferError));
    EXPECT_FALSE(fs::exists(m_Served + "/sent.txt"));
    EXPECT_EQ(Find(Commands(*server), "USER"), std::string::npos) << server->GetLog();
    EXPECT_EQ(testsupport::ListFolder(m_Local), std::set<std::string> {"report.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Tls, RemoteFileFtpsRefused,
    ::testing::Values(
        FtpsRefusal {"ftpsToAPlainServer", CFtpServer::Tls::kNone, "ftps", true, false},
        // Unless the remote file allows its password in clear.
        FtpsRefusal {"ftpToAPlainServer", CFtpServer::Tls::kNone, "ftp", true, false},
        FtpsRefusal {"ftpsWithAnUntrustedCa", CFtpServer::Tls::kImplicit, "ftps", false, false},
        FtpsRefusal {"ftpsToAnotherHostsCertificate", CFtpServer::Tls::kImplicit, "ftps", true, true},
        FtpsRefusal {"offeredTlsWithAnUntrustedCa", CFtpServer::Tls::kExplicit, "ftp", false, false},
        FtpsRefusal {"offeredTlsWithAnotherHostsCertificate", CFtpServer::Tls::kExplicit, "ftp", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The attachment's Save As: the file query's proposal and filters, the
// extension added to a name without one, cancelling, and a remote target.
class AttachmentSaveAs : public RemoteFileFtp {
protected:
    std::unique_ptr<CAttachmentNode> MakeAttachment(const std::string& name)
    {
        testsupport::WriteFile(m_Local + "/" + name, m_Bytes);
        auto pItem = std::make_unique<CAttachmentNode>();
        EXPECT_TRUE(pItem->Create(m_Local + "/" + name));
        fs::remove(m_Local + "/" + name);
        return pItem;
    }

    ui::CScopedHeadlessFileDialog m_Dialog;
};

TEST_F(AttachmentSaveAs, TheQueryProposesTheFileNameWithItsTypeAndANameWithoutExtensionTakesIt)
{
    std::unique_ptr<CAttachmentNode> pItem = MakeAttachment("report.doc");
    pItem->SetDisplayName("");
    ui::FileDialogAnswer answer;
    answer.paths = {m_Local + "/summary"};
    answer.filterIndex = 2;
    m_Dialog.QueueAnswer(answer);
    std::string path;
    std::unique_ptr<CRemoteFile> remote;
    ASSERT_TRUE(kinds::SaveAttachmentAs(*pItem, path, remote));
    EXPECT_EQ(path, m_Local + "/summary.doc");
    EXPECT_EQ(testsupport::ReadFile(m_Local + "/summary.doc"), m_Bytes);
    EXPECT_EQ(remote, nullptr);
    const std::vector<ui::FileDialogRequest> asked = m_Dialog.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Save Attachment  As");
    // The query shows the name without the extension it adds by default.
    EXPECT_EQ(asked[0].fileName, "report");
    EXPECT_EQ(asked[0].defaultExtension, "doc");
    EXPECT_EQ(asked[0].flags & 6u, 6u);
    ASSERT_EQ(asked[0].filters.size(), 2u);
    EXPECT_EQ(asked[0].filters[0].second, "*.*");
    EXPECT_EQ(asked[0].filters[1], (std::pair<std::string, std::string> {"DOC file (*.doc)", "*.doc"}));
    EXPECT_EQ(asked[0].filterIndex, 2);
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}

TEST_F(AttachmentSaveAs, ADataFileIsOfferedOnlyAsADataFileAndCancellingWritesNothing)
{
    std::unique_ptr<CAttachmentNode> pItem = MakeAttachment("backup.wd3");
    m_Dialog.QueueAnswer(std::nullopt);
    std::string path;
    std::unique_ptr<CRemoteFile> remote;
    EXPECT_FALSE(kinds::SaveAttachmentAs(*pItem, path, remote));
    EXPECT_EQ(path, "");
    EXPECT_EQ(remote, nullptr);
    const std::vector<ui::FileDialogRequest> asked = m_Dialog.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].second, "*.wd3");
    EXPECT_TRUE(testsupport::ListFolder(m_Local).count("report.txt"));
    EXPECT_EQ(testsupport::ListFolder(m_Local).size(), 1u);
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}

TEST_F(AttachmentSaveAs, ARemoteTargetIsSentFromAPrivateCopyThatDoesNotStay)
{
    std::unique_ptr<CAttachmentNode> pItem = MakeAttachment("sent.doc");
    auto remote = std::make_unique<CRemoteFile>(MakeFile("/out/sent.doc"));
    std::string path;
    ASSERT_TRUE(kinds::SaveAttachmentAs(*pItem, path, remote));
    EXPECT_EQ(remote, nullptr);
    EXPECT_EQ(testsupport::ReadFile(m_Served + "/out/sent.doc"), m_Bytes);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(xdg::GetPrivateTempFolder()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(m_Dialog.GetRecords().empty());
    // There now: without overwrite the user is asked, and No is a failure told.
    remote = std::make_unique<CRemoteFile>(MakeFile("/out/sent.doc"));
    m_Prompt.QueueAnswer(IDNO);
    path.clear();
    EXPECT_FALSE(kinds::SaveAttachmentAs(*pItem, path, remote));
    EXPECT_EQ(remote, nullptr);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(m_Prompt.GetRecords().size(), 2u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text.rfind("The file /out/sent.doc", 0), 0u);
    EXPECT_EQ(m_Prompt.GetRecords()[1].text.rfind("File could not be saved.\n", 0), 0u);
}

TEST_F(AttachmentSaveAs, AnAttachmentWithoutDataIsToldAndNothingIsAsked)
{
    CAttachmentNode empty;
    std::unique_ptr<CRemoteFile> remote = std::make_unique<CRemoteFile>();
    std::string path;
    EXPECT_FALSE(kinds::SaveAttachmentAs(empty, path, remote));
    EXPECT_EQ(remote, nullptr);
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "This attachment does not contain any data.");
    EXPECT_TRUE(m_Dialog.GetRecords().empty());
}

TEST(RemoteFileNames, TheLockRecordIsTheFilesNameWithLogAsItsExtension)
{
    EXPECT_EQ(CRemoteFileRequest::GetAccessLogUrl("ftp://h/a/notes.wd3"), "ftp://h/a/notes.log");
    EXPECT_EQ(CRemoteFileRequest::GetAccessLogUrl("ftp://h/a.b/notes"), "ftp://h/a.b/notes.log");
    EXPECT_EQ(CRemoteFileRequest::GetAccessLogUrl("ftp://h/a/.profile"), "ftp://h/a/.profile.log");
}

TEST(RemoteFileLockSeeds, EverySeedOfTheFuzzTargetReadsCleanly)
{
    int nSeeds = 0;
    for (const auto& entry : fs::directory_iterator(QBX_FUZZ_CORPUS_DIR "/ftplock")) {
        const std::string bytes = testsupport::ReadFile(entry.path().string());
        EXPECT_TRUE(ExerciseFtpLockRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++nSeeds;
    }
    EXPECT_GE(nSeeds, 4);
    EXPECT_EQ(CRemoteFileRequest::ReadAccessLogRecord("\x01\x02" "bert\x7f\tx\nnext"), "bertx");
    EXPECT_EQ(CRemoteFileRequest::ReadAccessLogRecord(std::string(600, 'a')).size(), 256u);
}

TEST(RemoteFileNames, AnUploadWithRenameWritesTheNameWithTheExtensionShifted)
{
    EXPECT_EQ(CRemoteFileRequest::GetUploadTempName("notes.wd3"), "notes.twd");
    EXPECT_EQ(CRemoteFileRequest::GetUploadTempName("report.txt"), "report.ttx");
    EXPECT_EQ(CRemoteFileRequest::GetUploadTempName("README"), "README.t");
}

struct UrlCase {
    const char* name;
    const char* url;
    bool bParsed;
    const char* stored;
    const char* user;
    const char* password;
    bool bFtp;
};

class RemoteFileUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RemoteFileUrl, ParsesAsTheSchemeSays)
{
    const UrlCase& c = GetParam();
    CRemoteFile file;
    file.SetFlag(CRemoteFile::kAnonymous, true);
    EXPECT_EQ(file.ParseUrl(c.url), c.bParsed);
    if (!c.bParsed) {
        EXPECT_EQ(file.GetUrl(), "");
        return;
    }
    EXPECT_EQ(file.GetUrl(), c.stored);
    EXPECT_EQ(file.GetUserID(), c.user);
    EXPECT_EQ(file.GetPassword(), c.password);
    EXPECT_EQ(file.IsFlag(CRemoteFile::kAnonymous), std::string(c.user).empty());
    EXPECT_EQ(file.IsFtpSite(), c.bFtp);
    EXPECT_EQ(file.IsHttpSite(), !c.bFtp);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, RemoteFileUrl,
    ::testing::Values(
        UrlCase {"ftpWithCredentials", "ftp://bob:pw@files.example/a/b.txt", true, "ftp://files.example/a/b.txt", "bob", "pw", true},
        UrlCase {"ftpWithAPortOnly", "ftp://files.example:2121/b.txt", true, "ftp://files.example:2121/b.txt", "", "", true},
        UrlCase {"ftpsWithCredentialsAndPort", "ftps://bob:pw@files.example:990/b.txt", true, "ftps://files.example:990/b.txt", "bob", "pw", true},
        UrlCase {"httpsPlain", "https://www.example/p.png", true, "https://www.example/p.png", "", "", false},
        UrlCase {"atInThePathIsNoCredential", "http://www.example/a:b@c.png", true, "http://www.example/a:b@c.png", "", "", false},
        UrlCase {"fileScheme", "file:///etc/passwd", false, "", "", "", false},
        UrlCase {"capitalScheme", "HTTP://www.example/x", false, "", "", "", false},
        UrlCase {"noScheme", "www.example/x", false, "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteFileNames, ALocalNameFromAUrlStaysInThePrivateFolder)
{
    for (const char* url : {"http://h/a/../../x", "http://h/..", "http://h/", "http://h/a%2F..%2Fb?x=/../y"}) {
        const std::string path = CRemoteFileRequest::GetTempFileName(url);
        ASSERT_FALSE(path.empty()) << url;
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(xdg::GetPrivateTempFolder())) << url;
        EXPECT_TRUE(fs::is_regular_file(path)) << url;
        fs::remove(path);
    }
}

}  // namespace
