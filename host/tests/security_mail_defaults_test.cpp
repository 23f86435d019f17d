// New mail accounts made by qbx mail account add use TLS: against a real
// dovecot offering STLS the password goes only inside TLS (dovecot's log
// says so), a POP3 server without TLS (a fake one here) and an aiosmtpd
// without STARTTLS never get it, unless the account was made with --plain.
// Each qbx a fresh process.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "host/tests/qbx_run.h"
#include "platform/mailwire/tests/servers.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qbxtest::Result;

// The servers and AddAccount share this one password, and the POP3 test searches the command log
// for exactly these characters, so it must not turn up in a command by chance.
constexpr char kPassword[] = "S3cret-Pa55";

// A POP3 server that knows no STLS: it answers every log-in and an empty
// mailbox, and writes each command it is sent into the log.
class CPlainPop3Server {
public:
    // The port is chosen in the initialiser list because the script takes it as its first
    // argument; the second is the log file.
    explicit CPlainPop3Server(const std::string& log) : m_nPort(mailtest::FindFreePort())
    {
        // A command is logged and flushed before it is answered, so the log is complete once qbx
        // has exited. CAPA names neither STLS nor a log-in mechanism, and STLS and AUTH get -ERR.
        // USER and PASS fall to the last branch and get +OK, so a client willing to send the
        // password would get in and leave it in the log as plain text.
        m_pProcess = std::make_unique<testsupport::CChildProcess>(std::vector<std::string> {
            "/usr/bin/python3", "-c",
            "import socket, sys\n"
            "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
            "s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen(4); print('ready', flush=True)\n"
            "log = open(sys.argv[2], 'a')\n"
            "while True:\n"
            "    c, _ = s.accept(); f = c.makefile('rb')\n"
            "    c.sendall(b'+OK ready\\r\\n')\n"
            "    for line in f:\n"
            "        word = line.split(b' ')[0].strip().upper()\n"
            "        log.write(line.decode('latin-1')); log.flush()\n"
            "        if word == b'CAPA': c.sendall(b'+OK\\r\\nUSER\\r\\nUIDL\\r\\n.\\r\\n')\n"
            "        elif word in (b'LIST', b'UIDL'): c.sendall(b'+OK\\r\\n.\\r\\n')\n"
            "        elif word == b'STAT': c.sendall(b'+OK 0 0\\r\\n')\n"
            "        elif word == b'QUIT': c.sendall(b'+OK bye\\r\\n'); break\n"
            "        elif word in (b'STLS', b'AUTH'): c.sendall(b'-ERR no\\r\\n')\n"
            "        else: c.sendall(b'+OK\\r\\n')\n"
            "    c.close()\n",
            std::to_string(m_nPort), log});
        // The script prints this word only after listen, so from here on a connection is accepted
        // or queued. If bind fails, the word never comes and the test stops here rather than in a
        // puzzling refusal later.
        if (m_pProcess->ReadLine() != "ready")
            throw std::runtime_error("the plain POP3 server did not start");
    }
    int GetPort() const { return m_nPort; }

private:
    int m_nPort;
    std::unique_ptr<testsupport::CChildProcess> m_pProcess;
};

// The child processes share settings only through the folders under m_sRoot: an account added by
// one qbx is read there by the next, and the user's own configuration stays out of it.
class SecurityMailDefaults : public ::testing::Test {
protected:
    // The variables are set in this process and inherited by each qbx it starts, so they must be
    // set before the first run. The members with initialisers, m_sRoot among them, are ready
    // before this body begins.
    SecurityMailDefaults()
    {
        ::setenv("XDG_CONFIG_HOME", (m_sRoot + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_sRoot + "/data").c_str(), 1);
        // EXPECT rather than ASSERT, since the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(qbxtest::RunQbx({"new", m_sFile}).code, 0);
    }
    Result AddAccount(const std::string& name, std::vector<std::string> args)
    {
        // The fixed words go in front of the caller's options, which is why args is taken by
        // value. The password is not among them: it is typed on standard input, ended by a
        // newline.
        args.insert(args.begin(), {"mail", "account", "add", name, "--server", "127.0.0.1", "--login", "ada"});
        return qbxtest::RunQbxWithInput(args, std::string(kPassword) + "\n");
    }
    Result Receive(const std::string& name) { return qbxtest::RunQbx({"mail", "receive", name, "--file", m_sFile}); }
    // One e-mail item to Bob in the data file, sent with the account.
    Result Send(const std::string& name)
    {
        const std::string path = m_sRoot + "/" + name + ".wd3";
        std::string id;
        {
            // This block ends before qbx starts, so the document is closed when another process
            // opens the file. The options are declared first because the document keeps working
            // with their address.
            testsupport::CFakeOptions options;
            CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
            EXPECT_EQ(file.Create(path), S_OK);
            auto* pMail = dynamic_cast<CEmailNode*>(file.GetDocument().CreateNode(NT_EMAIL, true));
            pMail->SetSubject("Hello Bob");
            pMail->SetFrom("ada@example.org");
            pMail->SetTo("bob@example.net");
            pMail->GetData().SetTextData("A letter to Bob", true, true);
            file.GetFileItem()->AddNode(pMail);
            // The id is copied out as text because the item's document is gone by the time the
            // command line is built.
            id = pMail->GetID().GetIDString();
            EXPECT_TRUE(SUCCEEDED(file.Save()));
        }
        return qbxtest::RunQbx({"mail", "send", "--file", path, id});
    }

    // The order counts: m_sFile is built from m_sRoot, so the folder has to be declared first.
    std::string m_sRoot = testsupport::MakeTempFolder("maildefaults");
    std::string m_sFile = m_sRoot + "/mine.wd3";
    std::string m_sCA = mailtest::CTestCertificates::Get().caFile;
};

// The account is made with starttls and the test authority's certificate, then one receive is run
// and judged by the server's own log.
TEST_F(SecurityMailDefaults, AgainstDovecotWithStlsThePasswordGoesOnlyInsideTls)
{
    mailtest::CDovecotServer server;
    server.AddUser("ada", kPassword);
    server.AddMessage("ada", "From: Bob <bob@example.net>\r\nSubject: Hi\r\n\r\nHello\r\n");
    Result added = AddAccount("Home", {"--port", std::to_string(server.GetPort()), "--tls-mode", "starttls",
                                       "--ca-file", m_sCA});
    ASSERT_EQ(added.code, 0) << added.output;
    Result listed = qbxtest::RunQbx({"mail", "account", "list"});
    EXPECT_EQ(listed.output.find("password-in-clear"), std::string::npos) << listed.output;
    Result received = Receive("Home");
    ASSERT_EQ(received.code, 0) << received.output;
    EXPECT_EQ(server.CountLogins("ada"), 1) << server.GetLog();
    const std::string log = server.GetLog();
    const std::regex login("Login: user=<ada>[^\n]*");
    // Each log-in line is taken up to its end and must mention TLS. With no such line the loop
    // would check nothing, so the count of exactly one log-in above is what gives it meaning.
    for (auto it = std::sregex_iterator(log.begin(), log.end(), login); it != std::sregex_iterator(); ++it)
        EXPECT_NE(it->str().find("TLS"), std::string::npos) << it->str();
}

// One server and one log serve three stages: TLS asked for but not offered, TLS switched off in
// the settings, and an account made with --plain. The log only grows, so the last stage has to
// come last.
TEST_F(SecurityMailDefaults, APop3ServerWithoutTlsNeverGetsThePasswordUnlessAllowed)
{
    const std::string log = m_sRoot + "/commands.log";
    testsupport::WriteFile(log, "");
    CPlainPop3Server server(log);
    // Adding the account is expected to succeed although the server has no TLS; the refusal is due
    // only when mail is fetched.
    ASSERT_EQ(AddAccount("Home", {"--port", std::to_string(server.GetPort()), "--tls-mode", "starttls"}).code, 0);
    Result refused = Receive("Home");
    EXPECT_NE(refused.code, 0) << refused.output;
    EXPECT_EQ(testsupport::ReadFile(log).find(kPassword), std::string::npos) << testsupport::ReadFile(log);
    // TLS switched off by hand in the settings: the account still does not
    // allow the password in clear, and nothing is sent.
    const std::string ini = m_sRoot + "/config/Quillbox/Quillbox.ini";
    std::string settings = testsupport::ReadFile(ini);
    // Only one account exists yet, so the first match is its setting. Without the check, a missing
    // key would make replace throw instead of showing the settings.
    const std::size_t at = settings.find("POP3UseSSL=1");
    ASSERT_NE(at, std::string::npos) << settings;
    // Twelve is the length of "POP3UseSSL=1", so just this one setting changes and the text keeps
    // its size.
    settings.replace(at, 12, "POP3UseSSL=0");
    testsupport::WriteFile(ini, settings);
    refused = Receive("Home");
    EXPECT_NE(refused.code, 0) << refused.output;
    // The wording tells this refusal from the earlier one, where TLS was asked for and could not
    // be had.
    EXPECT_NE(refused.output.find("in clear"), std::string::npos) << refused.output;
    EXPECT_EQ(testsupport::ReadFile(log).find(kPassword), std::string::npos) << testsupport::ReadFile(log);

    Result added = AddAccount("Clear", {"--port", std::to_string(server.GetPort()), "--plain"});
    ASSERT_EQ(added.code, 0) << added.output;
    EXPECT_NE(added.output.find("in clear"), std::string::npos) << added.output;
    Result listed = qbxtest::RunQbx({"mail", "account", "list"});
    // A listed account is its name, login@server:port and the mark, parted by tabs. The "Home"
    // account is still in the settings, so the name is part of the text looked for.
    EXPECT_NE(listed.output.find("Clear\tada@127.0.0.1:" + std::to_string(server.GetPort()) + "\tpassword-in-clear"),
              std::string::npos)
        << listed.output;
    Result received = Receive("Clear");
    EXPECT_EQ(received.code, 0) << received.output;
    // This also proves the log does record a password that is sent, without which the two searches
    // that found none would mean little.
    EXPECT_NE(testsupport::ReadFile(log).find(std::string("PASS ") + kPassword), std::string::npos);
}

// A stranger's message asks for a delivery confirmation: qbx has nobody to
// ask, so none goes, and the run says so.
TEST_F(SecurityMailDefaults, ATerminalRunSendsNoConfirmationUnasked)
{
    mailtest::CDovecotServer pop3;
    pop3.AddUser("ada", kPassword);
    pop3.AddMessage("ada", "From: Eve <eve@example.net>\r\nTo: ada@example.org\r\nSubject: Did it arrive?\r\n"
                           "Return-Receipt-To: eve@example.net\r\n\r\nTell me\r\n");
    // A working SMTP server with STARTTLS and the same login is set up so that a confirmation
    // could be sent; otherwise an empty list would prove nothing.
    mailtest::CSmtpServer smtp({"ada", kPassword, true});
    ASSERT_EQ(AddAccount("Home", {"--port", std::to_string(pop3.GetPort()), "--address", "ada@example.org",
                                  "--smtp-server", "127.0.0.1", "--smtp-port", std::to_string(smtp.GetPort()),
                                  "--smtp-auth", "incoming", "--tls-mode", "starttls", "--ca-file", m_sCA})
                  .code,
              0);
    Result received = Receive("Home");
    ASSERT_EQ(received.code, 0) << received.output;
    EXPECT_NE(received.output.find("Not sent: nobody was asked."), std::string::npos) << received.output;
    // qbx has exited by now, so the empty list is not just a confirmation still on its way.
    EXPECT_TRUE(smtp.GetReceived().empty());
}

// In the rows bSent is true when either of the other two flags is. The fourth combination, a
// server with TLS and a plain account, is not among them.
struct SmtpCase {
    const char* name;
    bool bServerTls;
    bool bPlainAccount;
    bool bSent;
};

// The base is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class SecurityMailDefaultsSmtp : public SecurityMailDefaults, public ::testing::WithParamInterface<SmtpCase> {};

// aiosmtpd with AUTH, with and without STARTTLS: only TLS, or an account
// that allows clear text, lets the password and the mail go.
TEST_P(SecurityMailDefaultsSmtp, SendsOnlyWhereThePasswordStaysInsideTlsOrClearIsAllowed)
{
    mailtest::CSmtpServer server({"ada", kPassword, GetParam().bServerTls});
    std::vector<std::string> args = {"--address", "ada@example.org", "--smtp-server", "127.0.0.1", "--smtp-port",
                                     std::to_string(server.GetPort()),
                                     "--smtp-auth", "incoming"};
    // An account gets either --plain or the TLS mode with its certificate file, never both.
    if (GetParam().bPlainAccount)
        args.push_back("--plain");
    else
        args.insert(args.end(), {"--tls-mode", "starttls", "--ca-file", m_sCA});
    ASSERT_EQ(AddAccount("Home", args).code, 0);
    Result sent = Send("Home");
    EXPECT_EQ(sent.code == 0, GetParam().bSent) << sent.output;
    // The exit code is qbx's own word; this is the server's. Together they catch a mail reported
    // as sent that never arrived, and one that went out although qbx reported failure.
    EXPECT_EQ(server.GetReceived().size(), GetParam().bSent ? 1u : 0u) << sent.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, SecurityMailDefaultsSmtp,
                         ::testing::Values(SmtpCase {"StartTls", true, false, true},
                                           SmtpCase {"NoTlsRefused", false, false, false},
                                           SmtpCase {"NoTlsAllowedInClear", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
