// The sending session against a real SMTP server (aiosmtpd under Debian's
// python3) on 127.0.0.1, with and without AUTH, and with STARTTLS.
#include "platform/mailwire/mailwire.h"

#include "platform/logbook/logbook.h"
#include "platform/mailwire/tests/pythonmail.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/wintypes/kernelobjects.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using mailtest::CPythonReading;
using mailtest::CSmtpServer;
using mailtest::CTestCertificates;

// Sends mail through accounts, sessions and messages to a real SMTP server and compares what the
// server recorded with what was asked for. A test starts a CSmtpServer, opens a session through
// Open or StartSession, sends what NewMessage built, and reads the result with GetReceived. The
// session is destroyed before the record is read, so the connection has ended by then. Abort
// requests are state of the whole process, which is why the fixture resets them around each test.
void Configure(CBRnSMTPAccount& account, int port)
{
    EXPECT_EQ(account.put_Server("127.0.0.1"), S_OK);
    EXPECT_EQ(account.put_Port(port), S_OK);
    // Ten seconds, so that a server which never answers fails the test soon.
    EXPECT_EQ(account.put_ConnectionTimeout(10000), S_OK);
}

std::unique_ptr<CBRnMessage> NewMessage(const std::string& subject, const std::string& body = "Hello.\r\n")
{
    auto message = std::make_unique<CBRnMessage>();
    message->put_From("Jörg Müller <joerg@example.org>");
    message->put_To("Ann <ann@example.com>");
    message->put_CC("carl@example.com");
    message->put_Subject(subject);
    message->put_Body(body);
    return message;
}

class SmtpServer : public ::testing::Test {
protected:
    // An abort request outlives the session it stopped and would make the next test's StartSession
    // return E_ABORT, so it is cleared both before and after.
    void SetUp() override { CMailAborter::ResetAborter(); }
    void TearDown() override { CMailAborter::ResetAborter(); }

    // A session on the server, with the account's own settings on top.
    std::unique_ptr<CBRnSendingSession> Open(const CSmtpServer& server, CBRnSMTPAccount& account)
    {
        // Only server, port and timeout are set here; login and TLS options must be on the account
        // before Open is called, because StartSession uses them.
        Configure(account, server.GetPort());
        std::unique_ptr<CBRnSendingSession> session;
        // This check does not end the test, and a failed start returns a null session: callers
        // assert the pointer before they use it.
        EXPECT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
        return session;
    }
};

TEST_F(SmtpServer, TwoMessagesOnOneSessionReachTheServerWithBccOnlyInTheEnvelope)
{
    CSmtpServer server({});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    auto first = NewMessage("First");
    // Only the first message has a BCC, so the second one's recipients also show that no envelope
    // address carries over within the session.
    first->put_BCC("Hidden Reader <hidden@example.net>");
    // Lines that start with a dot must be stuffed on the way.
    auto second = NewMessage("Second", "Before\r\n.\r\n..two\r\n.one\r\nAfter\r\n");
    ASSERT_EQ(session->SendMailMessage(*first), S_OK) << session->get_LastErrorText();
    ASSERT_EQ(session->SendMailMessage(*second), S_OK) << session->get_LastErrorText();
    session.reset();

    std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].sender, "joerg@example.org");
    EXPECT_EQ(received[0].recipients,
              (std::vector<std::string>{"ann@example.com", "carl@example.com", "hidden@example.net"}));
    EXPECT_EQ(received[1].recipients, (std::vector<std::string>{"ann@example.com", "carl@example.com"}));
    // The peer holds the client's port, so a second connection would show up as a different text.
    EXPECT_EQ(received[0].peer, received[1].peer) << "both messages on one connection";
    std::string mime;
    for (size_t i = 0; i < 2; ++i) {
        (i == 0 ? first : second)->get_MimeString(mime);
        // Comparing whole contents catches a dot that was lost or doubled on the way, as well as
        // any changed line end.
        EXPECT_EQ(received[i].content, mime);
        EXPECT_EQ(received[i].content.find("hidden@example.net"), std::string::npos);
    }
    CPythonReading python = CPythonReading::OfBytes(received[0].content, testsupport::MakeTempFolder("sent"));
    // The search above looks for the address alone; this also rules out a Bcc header with other
    // contents.
    EXPECT_FALSE(python.Has("header:bcc"));
    EXPECT_EQ(python.Get("header:subject"), "First");
    EXPECT_EQ(python.Get("header:from"), "Jörg Müller <joerg@example.org>");
}

// One case: name becomes the end of the test's name, so it may hold only characters GoogleTest
// allows there; encoding is the transfer encoding expected for that setting.
struct EightBitRow {
    const char* name;
    bool allow;
    const char* encoding;
};

class SmtpEightBit : public SmtpServer, public ::testing::WithParamInterface<EightBitRow> {};

TEST_P(SmtpEightBit, TextGoesAsTheSessionAllows)
{
    CSmtpServer server({});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->put_Allow8BitText(GetParam().allow), S_OK);
    auto message = NewMessage("Umlaute", "Grüße aus Köln\r\n");
    // The size is asked before sending, as the sending thread does.
    EXPECT_GT(message->get_MessageSize(), 0);
    ASSERT_EQ(session->SendMailMessage(*message), S_OK) << session->get_LastErrorText();
    session.reset();
    std::vector<CSmtpServer::Received> received = server.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    CPythonReading python = CPythonReading::OfBytes(received[0].content, testsupport::MakeTempFolder("8bit"));
    EXPECT_EQ(python.Get("encoding:plain"), GetParam().encoding);
    // The body was given with CRLF, and the reading has LF. Both encodings must decode to the same
    // text.
    EXPECT_EQ(python.Get("body:plain"), "Grüße aus Köln\n");
    std::string mime;
    message->get_MimeString(mime);
    // The size was asked for before the session saw the message, yet its MIME text must now be the
    // bytes that were sent, in the encoding the session chose.
    EXPECT_EQ(received[0].content, mime);
}

INSTANTIATE_TEST_SUITE_P(Smtp, SmtpEightBit,
                         ::testing::Values(EightBitRow{"Allowed", true, "8bit"},
                                           EightBitRow{"NotAllowed", false, "quoted-printable"}),
                         [](const ::testing::TestParamInfo<EightBitRow>& info) { return std::string(info.param.name); });

TEST_F(SmtpServer, AuthWithTheRightLoginSends)
{
    CSmtpServer server({"sender", "Smtp-Pa55", false});
    CBRnSMTPAccount account;
    // The login travels without TLS here, so OpenLink lets it through only while the account
    // allows a plain password.
    account.put_UserName("sender");
    account.put_Password("Smtp-Pa55");
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    auto message = NewMessage("Authenticated");
    EXPECT_EQ(session->SendMailMessage(*message), S_OK) << session->get_LastErrorText();
    session.reset();
    EXPECT_EQ(server.GetReceived().size(), 1u);
}

TEST_F(SmtpServer, AuthWithAWrongPasswordFailsToStart)
{
    CSmtpServer server({"sender", "Smtp-Pa55", false});
    CBRnSMTPAccount account;
    Configure(account, server.GetPort());
    account.put_UserName("sender");
    account.put_Password("Not-The-Pa55");
    std::vector<std::string> lines;
    std::mutex mutex;
    std::unique_ptr<CBRnSendingSession> session;
    HRESULT hr;
    {
        // The sink collects lines while the token lives. The inner scope ends it before the lines
        // are read below without the lock.
        logbook::CSinkToken sink([&](const logbook::Line& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line.text);
        });
        hr = account.StartSession(session);
    }
    // Run turns libcurl's CURLE_LOGIN_DENIED into this code. OpenLink uses the same one for a
    // password it will not send in clear, but the test with the right login passes that check with
    // the same settings.
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_FALSE(session);
    EXPECT_FALSE(account.get_ConnectionError().empty());
    EXPECT_EQ(account.get_ConnectionError().find("Not-The-Pa55"), std::string::npos);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Not-The-Pa55"), std::string::npos) << line;
}

TEST_F(SmtpServer, WithoutLoginAServerThatWantsOneRefusesTheMessage)
{
    CSmtpServer server({"sender", "Smtp-Pa55", false});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    // Without a user name no login is tried, and the link opens with just a NOOP, so the refusal
    // comes only with the first message.
    ASSERT_TRUE(session);
    auto message = NewMessage("Refused");
    EXPECT_LT(session->SendMailMessage(*message), 0);
    EXPECT_NE(session->get_LastErrorText().find("530"), std::string::npos) << session->get_LastErrorText();
    // After a failed message the session takes no more.
    auto next = NewMessage("Next");
    EXPECT_LT(session->SendMailMessage(*next), 0);
    session.reset();
    EXPECT_TRUE(server.GetReceived().empty());
}

TEST_F(SmtpServer, AMessageWithoutRecipientsIsRefusedAndTheSessionGoesOn)
{
    CSmtpServer server({});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    CBRnMessage nobody;
    nobody.put_From("joerg@example.org");
    nobody.put_Body("to nobody");
    // A message without recipients leaves the session usable, unlike one the server refuses, which
    // loses the connection.
    EXPECT_EQ(session->SendMailMessage(nobody), E_INVALIDARG);
    EXPECT_FALSE(session->get_LastErrorText().empty());
    auto message = NewMessage("After");
    EXPECT_EQ(session->SendMailMessage(*message), S_OK) << session->get_LastErrorText();
    session.reset();
    EXPECT_EQ(server.GetReceived().size(), 1u);
}

TEST_F(SmtpServer, AbortStopsTheSessionAndSendsNothing)
{
    CSmtpServer server({});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->IsAborted());
    // CreateEventA opens the event when one of this name exists, and otherwise makes an auto-reset
    // one that starts unset.
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    SetEvent(abort);
    CloseHandle(abort);
    auto message = NewMessage("Aborted");
    EXPECT_EQ(session->SendMailMessage(*message), E_ABORT);
    EXPECT_TRUE(session->IsAborted());
    session.reset();
    EXPECT_TRUE(server.GetReceived().empty());
    std::unique_ptr<CBRnSendingSession> another;
    // The request holds for the process and not just for the session it stopped: a new session is
    // refused too.
    EXPECT_EQ(account.StartSession(another), E_ABORT);
}

class CRecordingBar : public CMailTransferProgressBarGeneric {
public:
    std::vector<long> positions;

protected:
    void SetPos(long position) override { positions.push_back(position); }
};

TEST_F(SmtpServer, ProgressFillsTheSubStepsOfEachMessage)
{
    CSmtpServer server({});
    CBRnSMTPAccount account;
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    CRecordingBar bar;
    session->SetMailTransferProgressBar(&bar);
    // The positions checked below start at 1024 and end at 1024 + 1024 = 2048.
    bar.SetSubStepCount(1024, 1024);
    auto message = NewMessage("Large", std::string(300000, 'x') + "\r\n");
    ASSERT_EQ(session->SendMailMessage(*message), S_OK) << session->get_LastErrorText();
    // The bar was declared after the session and is destroyed before it, so the session must let
    // go of the pointer first.
    session->SetMailTransferProgressBar(nullptr);
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    EXPECT_GE(bar.positions.front(), 1024);
    EXPECT_EQ(bar.positions.back(), 2048);
}

TEST_F(SmtpServer, StartTlsWithTheTestCa)
{
    CSmtpServer server({"", "", true});
    CBRnSMTPAccount account;
    account.put_UseSSL(true);
    // The mode has to be named: by port, only 25 and 587 mean STARTTLS for SMTP, and the test
    // server listens on a free port.
    account.put_TlsMode(CBRnTlsMode::StartTls);
    account.put_CAFile(CTestCertificates::Get().caFile);
    std::unique_ptr<CBRnSendingSession> session = Open(server, account);
    ASSERT_TRUE(session);
    auto message = NewMessage("Secure");
    EXPECT_EQ(session->SendMailMessage(*message), S_OK) << session->get_LastErrorText();
    session.reset();
    EXPECT_EQ(server.GetReceived().size(), 1u);

    // The same server without the test CA: the certificate cannot be verified, so the start must
    // fail and say so.
    CBRnSMTPAccount untrusting;
    Configure(untrusting, server.GetPort());
    untrusting.put_UseSSL(true);
    untrusting.put_TlsMode(CBRnTlsMode::StartTls);
    EXPECT_LT(untrusting.StartSession(session), 0);
    EXPECT_NE(untrusting.get_ConnectionError().find("certificate"), std::string::npos)
        << untrusting.get_ConnectionError();
}

}  // namespace
