// The receiving session against a real dovecot on 127.0.0.1, plain, with
// STARTTLS and with TLS from the first byte.
#include "platform/mailwire/mailwire.h"

#include "platform/logbook/logbook.h"
#include "platform/mailwire/testhooks_p.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/wintypes/kernelobjects.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mailtest::CDovecotServer;
using mailtest::ListenOnLoopback;
using mailtest::CTestCertificates;

// Signals the abort request as the mailer does.
void SignalAbort()
{
    // CreateEventA opens the named event if it already exists, so this sets the very object the
    // aborter watches. The event is auto-reset: one successful wait consumes the signal, and
    // whoever sees it has to remember it.
    HANDLE abort = CreateEventA(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
    SetEvent(abort);
    CloseHandle(abort);
}

// Puts n into the sender, the subject and the Message-ID, so a test can tell from any of these
// which message came back. An empty body selects the default one-line text; a body passed in has
// to bring its own final line end.
std::string Message(int n, const std::string& body = {})
{
    return "From: Sender " + std::to_string(n) + " <sender@example.org>\r\n"
           "To: tester@example.org\r\n"
           "Subject: Message " + std::to_string(n) + "\r\n"
           "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\n"
           "Message-ID: <m" + std::to_string(n) + "@example.org>\r\n"
           "\r\n" + (body.empty() ? "Body of message " + std::to_string(n) + ".\r\n" : body);
}

// The tests of a suite share one server because starting it is the costly part. They stay
// independent by each having a user, and so a mailbox and a login count, of their own.
class Pop3Dovecot : public ::testing::Test {
protected:
    // Pop3Untrusted inherits these two functions, so googletest runs them once for that suite as
    // well. The suites run one after the other, and the pointer then holds a server of its own for
    // each.
    static void SetUpTestSuite() { s_server = new CDovecotServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // The abort state belongs to the process, not to a session. Left over from an earlier test
        // it would make StartSession return E_ABORT here, hence the reset both before and after a
        // test.
        CMailAborter::ResetAborter();
        // Static, so that it counts across the tests of the process: user1, user2 and so on. A
        // name used twice on the shared server would bring back the old mailbox and spoil the
        // login counts.
        static int users = 0;
        m_sUser = "user" + std::to_string(++users);
        s_server->AddUser(m_sUser, m_sPassword);
    }
    void TearDown() override { CMailAborter::ResetAborter(); }

    // Numbers the messages from 1 as POP3 does, so message n of the session is expected to have
    // the subject "Message n".
    void Fill(int count)
    {
        for (int i = 1; i <= count; ++i)
            s_server->AddMessage(m_sUser, Message(i));
    }

    // A message whose lines start with dots, which POP3 must stuff and unstuff.
    void FillWithDots()
    {
        s_server->AddMessage(m_sUser, Message(1));
        // The lone dot would end the answer if it were sent as it is. On the wire it becomes "..",
        // "..two dots" becomes "...two dots" and ".one dot" becomes "..one dot"; the receiver
        // takes one dot off each again.
        s_server->AddMessage(m_sUser, Message(2, "Line one\r\n.\r\n..two dots\r\n.one dot\r\nlast\r\n"));
        s_server->AddMessage(m_sUser, Message(3));
    }

    // Port 0 stands for the plain port of the shared server. Tests with a server of their own or
    // with TLS pass a port. The setters are checked here, so a refused value shows up before the
    // connection fails for it.
    void Configure(CBRnPOP3Account& account, int port = 0) const
    {
        EXPECT_EQ(account.put_Server("127.0.0.1"), S_OK);
        EXPECT_EQ(account.put_UserName(m_sUser), S_OK);
        EXPECT_EQ(account.put_Password(m_sPassword), S_OK);
        EXPECT_EQ(account.put_Port(port ? port : s_server->GetPort()), S_OK);
        EXPECT_EQ(account.put_ConnectionTimeout(10000), S_OK);
    }

    // POP3S with the test CA.
    void ConfigureTls(CBRnPOP3Account& account) const
    {
        // The TLS port expects the handshake at once, so the TLS mode is left at its default;
        // STARTTLS needs the plain port and the mode set explicitly.
        Configure(account, s_server->GetTlsPort());
        account.put_UseSSL(true);
        account.put_CAFile(CTestCertificates::Get().caFile);
    }

    // A session of the test's user on the shared server.
    std::unique_ptr<CBRnReceivingSession> Start()
    {
        // The account is gone when this returns while the session goes on being used, so a session
        // must not rely on the account that started it.
        CBRnPOP3Account account;
        Configure(account);
        return Start(account);
    }

    // Returns an empty pointer when the start fails, after recording why. ASSERT_EQ cannot be used
    // in a function that returns a value, so callers check the pointer themselves before they use
    // it.
    std::unique_ptr<CBRnReceivingSession> Start(CBRnPOP3Account& account)
    {
        std::unique_ptr<CBRnReceivingSession> session;
        EXPECT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
        return session;
    }

    static CDovecotServer* s_server;
    std::string m_sUser;
    // Kept distinctive, because the wrong-password test searches the log lines for this text; a
    // common word could turn up there by chance.
    std::string m_sPassword = "Secret-Pa55word";
};

CDovecotServer* Pop3Dovecot::s_server = nullptr;

TEST_F(Pop3Dovecot, ListsAndFetchesAMailboxOfThree)
{
    FillWithDots();
    auto session = Start();
    ASSERT_TRUE(session);
    // Asked for before the first fetch, since the raw text from get_MimeString is compared with
    // the stored file below.
    ASSERT_EQ(session->put_StoreMimeMessage(true), S_OK);
    long count = 0;
    ASSERT_EQ(session->get_CountOfMessages(count), S_OK);
    EXPECT_EQ(count, 3);
    // Holds the messages as the server stores them, in mailbox order: message n is files[n - 1].
    std::vector<std::string> files = s_server->GetMessages(m_sUser);
    std::vector<std::string> uids;
    std::string folder = testsupport::MakeTempFolder("fetched");
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("message " + std::to_string(n));
        std::string uid;
        ASSERT_EQ(session->GetMessageUID(n, uid), S_OK);
        uids.push_back(uid);
        long size = 0;
        ASSERT_EQ(session->GetMessageSize(n, size), S_OK);
        // The size is that of the stored message, without the dots added for the transfer. For
        // message 2, three lines begin with a dot, so counting the bytes on the wire would give
        // three too many.
        EXPECT_EQ(size, static_cast<long>(files[n - 1].size()));
        std::unique_ptr<CBRnMessage> message;
        ASSERT_EQ(session->GetMailMessage(n, CBRnFetch::WholeMessage, message), S_OK);
        std::string mime;
        ASSERT_EQ(message->get_MimeString(mime), S_OK);
        // Byte for byte: stuffed dots have to be gone, the end line must not be part of the text,
        // and the line ends must be unchanged.
        EXPECT_EQ(mime, files[n - 1]);
        EXPECT_EQ(message->get_Subject(), "Message " + std::to_string(n));

        // The raw MIME written to a file and loaded again gives the same fields.
        std::string path = folder + "/" + uid + ".eml";
        testsupport::WriteFile(path, mime);
        CBRnMessage again;
        ASSERT_EQ(again.LoadFromFile(path), S_OK);
        EXPECT_EQ(again.get_From(), message->get_From());
        EXPECT_EQ(again.get_Subject(), message->get_Subject());
        EXPECT_EQ(again.get_Body(), message->get_Body());
        EXPECT_EQ(again.Get("date"), message->Get("date"));
    }
    // Compares the whole list, so the UIDs have to belong to the right numbers and not merely
    // exist.
    EXPECT_EQ(uids, s_server->GetUids(m_sUser));
}

TEST_F(Pop3Dovecot, HeadersOnlyHoldTheFieldsAndNoBody)
{
    // A body of 50000 characters in one line, so that any part of it slipping into a headers-only
    // fetch would be plain to see.
    s_server->AddMessage(m_sUser, Message(1, std::string(50000, 'x') + "\r\n"));
    auto session = Start();
    ASSERT_TRUE(session);
    session->put_StoreMimeMessage(true);
    std::unique_ptr<CBRnMessage> header;
    ASSERT_EQ(session->GetMailMessage(1, CBRnFetch::HeadersOnly, header), S_OK);
    EXPECT_EQ(header->get_From(), "Sender 1 <sender@example.org>");
    EXPECT_EQ(header->get_To(), "tester@example.org");
    EXPECT_EQ(header->get_Subject(), "Message 1");
    EXPECT_EQ(header->get_Body(), "");
    std::string file = s_server->GetMessages(m_sUser)[0];
    // find gives the place of the line end that closes the last field; adding 2 keeps that line
    // end and leaves out the empty line after it. get_Headers therefore ends in exactly one CRLF.
    EXPECT_EQ(header->get_Headers(), file.substr(0, file.find("\r\n\r\n") + 2));
}

TEST_F(Pop3Dovecot, DeletionsTakeEffectWhenTheSessionEnds)
{
    Fill(3);
    // Read before anything is deleted, so the check at the end can name the two messages that must
    // remain.
    std::vector<std::string> before = s_server->GetMessages(m_sUser);
    {
        // The inner block ends the session: its destructor sends the QUIT on which the server
        // carries out the deletions. The mailbox can be checked for them only after the block.
        CBRnPOP3Account account;
    Configure(account);
        auto session = Start(account);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->DeleteMessage(2), S_OK);
        // Marked, not yet gone.
        EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);
        // A failed HRESULT is negative. The test asks only for a failure here, not for a
        // particular code.
        EXPECT_LT(session->DeleteMessage(2), 0);
        EXPECT_FALSE(session->get_LastErrorText().empty());
        // The refusal did not cost the session.
        EXPECT_EQ(session->Noop(), S_OK);
    }
    // Message 2 is index 1, so the first and the third message are left, in their old order and
    // unchanged.
    EXPECT_EQ(s_server->GetMessages(m_sUser), (std::vector<std::string>{before[0], before[2]}));
}

TEST_F(Pop3Dovecot, AbortBeforeTheEndLeavesTheMailboxUntouched)
{
    Fill(3);
    {
        CBRnPOP3Account account;
    Configure(account);
        auto session = Start(account);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->DeleteMessage(2), S_OK);
        // Nothing is running at this moment; the signal waits until the next call of the session
        // looks for it.
        SignalAbort();
        long size = 0;
        EXPECT_EQ(session->GetMessageSize(1, size), E_ABORT);
        // The second call must fail as well: an abort ends the session for good and not just the
        // call that noticed it.
        EXPECT_EQ(session->Noop(), E_ABORT);
        EXPECT_TRUE(CMailAborter::IsProcessAborted());
        // Asked twice on purpose. The auto-reset event is used up by the first look at it, so a
        // second yes shows that the aborter remembers the abort itself.
        EXPECT_TRUE(CMailAborter::IsProcessAborted());
    }
    // The block has destroyed the session, yet the marked message 2 is still there: an aborted
    // session must not end with QUIT, because that would carry out the deletion.
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 3u);
    // Until reset, no session starts.
    CBRnPOP3Account account;
    Configure(account);
    std::unique_ptr<CBRnReceivingSession> session;
    EXPECT_EQ(account.StartSession(session), E_ABORT);
    EXPECT_FALSE(session);
    // The reset is all that is needed: the same account object, refused a moment ago, starts a
    // session right after it.
    CMailAborter::ResetAborter();
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
    EXPECT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
}

TEST_F(Pop3Dovecot, AbortOverTlsLeavesTheMailboxUntouched)
{
    Fill(2);
    {
        CBRnPOP3Account account;
        ConfigureTls(account);
        auto session = Start(account);
        ASSERT_TRUE(session);
        // Both messages are marked, so a QUIT sent while the TLS session is torn down would leave
        // the mailbox empty instead of with two messages.
        ASSERT_EQ(session->DeleteMessage(1), S_OK);
        ASSERT_EQ(session->DeleteMessage(2), S_OK);
        SignalAbort();
        EXPECT_EQ(session->Noop(), E_ABORT);
    }
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 2u);
}

// Records the positions a session reports; can tell another thread when the
// first bytes arrived.
class CRecordingBar : public CMailTransferProgressBarGeneric {
public:
    // Filled by the thread that runs the fetch, without a lock. The test reads it only after
    // GetMailMessage has returned on its own thread.
    std::vector<long> positions;
    std::promise<void> firstBytes;
    bool signalled = false;

protected:
    void SetPos(long position) override
    {
        positions.push_back(position);
        // A promise can be fulfilled once; a second set_value throws. The flag lets through the
        // first report only, while every position is still recorded.
        if (!signalled) {
            signalled = true;
            firstBytes.set_value();
        }
    }
};

TEST_F(Pop3Dovecot, AbortEndsARunningRetrWithinASecond)
{
    std::string body;
    // Each round adds 78 bytes, 76 letters and the line end, until 5 MiB are reached: 67217 lines
    // or 5242926 bytes. The letter depends on the length so far, so neighbouring lines differ.
    while (body.size() < 5 * 1024 * 1024)
        body += std::string(76, 'a' + static_cast<char>(body.size() / 77 % 26)) + "\r\n";
    s_server->AddMessage(m_sUser, Message(1));
    s_server->AddMessage(m_sUser, Message(2, body));
    std::vector<std::string> before = s_server->GetMessages(m_sUser);

    auto session = Start();
    ASSERT_TRUE(session);
    ASSERT_EQ(session->DeleteMessage(1), S_OK);
    CRecordingBar bar;
    // The first value is where the message starts on the bar and the second how many steps it may
    // fill, so the positions run from 1024 to 2048 at the end.
    bar.SetSubStepCount(1024, 1024);
    session->SetMailTransferProgressBar(&bar);
    // 5 MB at 256 KB/s: twenty seconds unless the abort ends it.
    mailwire::testhooks::SetReceiveSpeedLimit(*session, 256 * 1024);

    // The mailer's side of an abort, on its own thread: signal, then wait
    // for the end of the aborted transfer.
    std::future<void> firstBytes = bar.firstBytes.get_future();
    // Written by the mailer's thread and read by this one before the join, hence atomic.
    std::atomic<long long> signalledAt{0};
    // Starts as WAIT_FAILED, so the check at the end passes only if the wait really ran and was
    // satisfied.
    std::atomic<DWORD> waitResult{WAIT_FAILED};
    std::thread mailer([&] {
        // Holds the abort back until data has arrived, so that it meets a transfer in progress and
        // not the start of one.
        firstBytes.wait();
        HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, CMailAborter::kAbortFinishedEventName);
        // The event is manual-reset and may still be set from an earlier abort. It has to be
        // cleared before the signal goes out: cleared later, it could wipe out the very end being
        // waited for.
        ResetEvent(finished);
        // Taken before the signal, so the measured time covers the whole reaction, and the value
        // is in place by the time the abort can make the fetch fail.
        signalledAt = std::chrono::steady_clock::now().time_since_epoch().count();
        SignalAbort();
        waitResult = WaitForSingleObject(finished, 10000);
        CloseHandle(finished);
    });

    std::unique_ptr<CBRnMessage> message;
    HRESULT hr = session->GetMailMessage(2, CBRnFetch::WholeMessage, message);
    auto failedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    EXPECT_EQ(hr, E_ABORT);
    EXPECT_FALSE(message);
    // Both values are raw tick counts of steady_clock, which is why they can be subtracted and
    // turned back into a duration of that clock.
    EXPECT_LT(std::chrono::steady_clock::duration(failedAt - signalledAt.load()), std::chrono::seconds(1));
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_GE(bar.positions.front(), 1024);
    // The last position lies below the end of the message's span, which shows that the transfer
    // was cut off and not completed.
    EXPECT_LT(bar.positions.back(), 2048);

    // The receiving thread ends its transfer: the aborter stays set until it
    // is reset, and the mailer learns of the end.
    session->SetMailTransferProgressBar(nullptr);
    // Ends the session while the abort still stands, so message 1 stays although it was marked.
    session.reset();
    EXPECT_TRUE(CMailAborter::IsProcessAborted());
    // The order matters: OnAbortFinish releases the mailer's wait, and by then the process must no
    // longer count as aborted, or the mailer could wake up and be refused a new session.
    CMailAborter::ResetAborter();
    CMailAborter::OnAbortFinish();
    // waitResult is final only once the thread has ended, so the join comes before the check.
    mailer.join();
    EXPECT_EQ(waitResult.load(), WAIT_OBJECT_0);
    EXPECT_FALSE(CMailAborter::IsProcessAborted());
    EXPECT_EQ(s_server->GetMessages(m_sUser), before);
}

TEST_F(Pop3Dovecot, ProgressFillsTheSubStepsOfTheMessage)
{
    s_server->AddMessage(m_sUser, Message(1, std::string(200000, 'p') + "\r\n"));
    auto session = Start();
    ASSERT_TRUE(session);
    CRecordingBar bar;
    session->SetMailTransferProgressBar(&bar);
    // The message starts at 3072 and has 1024 steps, so a complete fetch has to end at 4096
    // exactly, whatever its size in bytes.
    bar.SetSubStepCount(3 * 1024, 1024);
    std::unique_ptr<CBRnMessage> message;
    ASSERT_EQ(session->GetMailMessage(1, CBRnFetch::WholeMessage, message), S_OK);
    // bar is declared after session and is destroyed before it, so the session has to let go of
    // the pointer first.
    session->SetMailTransferProgressBar(nullptr);
    // At least two reports: a single jump to the end would satisfy the checks below without
    // showing any progress.
    ASSERT_GE(bar.positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    EXPECT_GE(bar.positions.front(), 3 * 1024);
    EXPECT_EQ(bar.positions.back(), 4 * 1024);
}

TEST_F(Pop3Dovecot, WrongPasswordFailsWithAReasonThatHoldsNoPassword)
{
    const std::string wrong = "Wrong-Pa55word";
    std::vector<std::string> lines;
    std::mutex mutex;
    std::unique_ptr<CBRnReceivingSession> session;
    // hr, error and session live outside the block so that they can be checked after the sink is
    // gone.
    HRESULT hr;
    std::string error;
    {
        // Declared first in the block and so destroyed last: what the sessions and the server log
        // while they shut down is caught too. After the block nothing adds to lines any more, and
        // they are read without the lock.
        logbook::CSinkToken sink([&](const logbook::Line& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line.text);
        });
        // A server of its own: dovecot slows down the logins that follow a
        // failed one from the same address.
        CDovecotServer own;
        own.AddUser(m_sUser, m_sPassword);
        // A successful login comes first, so that the correct password also passes through the
        // code that logs. Otherwise its absence from the lines would prove little.
        CBRnPOP3Account good;
        Configure(good, own.GetPort());
        std::unique_ptr<CBRnReceivingSession> goodSession;
        ASSERT_EQ(good.StartSession(goodSession), S_OK) << good.get_ConnectionError();
        long count = 0;
        EXPECT_EQ(goodSession->get_CountOfMessages(count), S_OK);
        goodSession.reset();

        CBRnPOP3Account account;
        Configure(account, own.GetPort());
        // Replaces the password Configure has just set; server, port and user stay valid, so the
        // password alone can be the reason for the refusal.
        account.put_Password(wrong);
        hr = account.StartSession(session);
        error = account.get_ConnectionError();
    }
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_FALSE(session);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find(wrong), std::string::npos) << error;
    // Without any line the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
        EXPECT_EQ(line.find(m_sPassword), std::string::npos) << line;
    }
}

TEST_F(Pop3Dovecot, RefusesNumbersItDoesNotHaveAndGoesOn)
{
    Fill(2);
    auto session = Start();
    ASSERT_TRUE(session);
    std::unique_ptr<CBRnMessage> message;
    // The mailbox holds messages 1 and 2. The values are the one just below the range, the one
    // just above it and a negative one.
    for (long n : {0L, 3L, -1L}) {
        EXPECT_EQ(session->GetMailMessage(n, CBRnFetch::WholeMessage, message), E_INVALIDARG);
        EXPECT_EQ(session->DeleteMessage(n), E_INVALIDARG);
        std::string uid;
        EXPECT_EQ(session->GetMessageUID(n, uid), E_INVALIDARG);
    }
    EXPECT_FALSE(session->get_LastErrorText().empty());
    // Nine refusals later the session still fetches a message that exists, so a bad number must
    // not damage the connection.
    EXPECT_EQ(session->GetMailMessage(2, CBRnFetch::WholeMessage, message), S_OK);
}

TEST_F(Pop3Dovecot, LostConnectionIsNotReplacedAndDeletesNothing)
{
    Fill(2);
    auto session = Start();
    ASSERT_TRUE(session);
    ASSERT_EQ(session->DeleteMessage(1), S_OK);
    // The server ends the connection (as a restart or a time-out would).
    ASSERT_EQ(mailtest::RunProgram({"/usr/bin/doveadm", "-c", s_server->GetConfigPath(), "kick", m_sUser},
                                   testsupport::MakeTempFolder("kick") + "/kick.log"),
              0);
    // doveadm returns once the signal is sent, not once the connection is
    // gone: the session may still get an answer or two before it notices.
    HRESULT noop = S_OK;
    // Stops at the first failure, or after 20 seconds if none comes; then noop is still S_OK and
    // the check after the loop fails.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         noop >= 0 && std::chrono::steady_clock::now() < until;) {
        noop = session->Noop();
        if (noop >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(noop, 0);
    EXPECT_FALSE(session->get_LastErrorText().empty());
    long count = 0;
    // A further call has to fail too: once the connection is lost, the session must not recover
    // behind the caller's back.
    EXPECT_LT(session->get_CountOfMessages(count), 0);
    session.reset();
    // POP3 deletes on QUIT only. A connection that ends without it leaves message 1 in place
    // although it was marked.
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 2u);
    // One login is the one made at the start. A second would mean a new connection, in which the
    // deletion mark and the numbering no longer hold.
    EXPECT_EQ(s_server->CountLogins(m_sUser), 1);
}

// A POP3 server that follows a script: it logs any user in, answers NOOP
// and LIST, and after the first NOOP closes the connection without a word,
// as a server that restarts does. It counts the connections made to it.
class CVanishingServer {
public:
    // The listener exists and m_nPort is filled before the thread starts, so GetPort is valid at
    // once and a client may connect before the thread reaches accept4.
    CVanishingServer()
    {
        m_nListener = ListenOnLoopback(m_nPort);
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown makes a blocked accept4 fail, which ends Serve; the descriptor is closed only
    // after the join, when the thread no longer uses it. A client still connected would keep the
    // thread in recv, so sessions have to end before the server does.
    ~CVanishingServer()
    {
        ::shutdown(m_nListener, SHUT_RDWR);
        m_thread.join();
        ::close(m_nListener);
    }
    int GetPort() const { return m_nPort; }
    int GetConnections() const { return m_nConnections.load(); }
    // Waits until the first connection was closed by the server.
    void WaitUntilVanished()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked before waiting, so it does not matter if the connection was
        // closed before this call.
        m_changed.wait(lock, [this] { return m_bVanished; });
    }

private:
    // Serves one connection after the other and goes on accepting after the first has been closed.
    // A client that connects again is therefore let in and counted.
    void Serve()
    {
        for (;;) {
            int fd = ::accept4(m_nListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            ++m_nConnections;
            Talk(fd);
            ::close(fd);
            // Set after the close, so whoever waits for it knows that the socket is really gone.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bVanished = true;
            m_changed.notify_all();
        }
    }
    // MSG_NOSIGNAL keeps a write to a closed connection from killing the test process with
    // SIGPIPE. The result is not needed: the next recv reports the loss.
    static void Send(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    void Talk(int fd)
    {
        Send(fd, "+OK ready\r\n");
        std::string pending;
        char buffer[512];
        for (;;) {
            size_t eol;
            // Reads until a whole line is there. TCP may split a command or join several, so
            // pending keeps whatever follows the line for the next round.
            while ((eol = pending.find("\r\n")) == std::string::npos) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.append(buffer, static_cast<size_t>(n));
            }
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 2);
            if (line == "CAPA") {
                // Lists no SASL methods, which leaves the client USER and PASS. Both end up in the
                // last branch, where any name and password gets +OK.
                Send(fd, "+OK\r\nUSER\r\nUIDL\r\n.\r\n");
            } else if (line == "NOOP") {
                Send(fd, "+OK\r\n");
                // The second NOOP ends the connection, after its +OK has gone out. The client thus
                // sees a successful command and only then finds the connection closed.
                if (++m_nNoops == 2)
                    return;
            } else if (line == "LIST") {
                Send(fd, "+OK\r\n1 10\r\n.\r\n");
            } else if (line == "QUIT") {
                Send(fd, "+OK bye\r\n");
                return;
            } else {
                Send(fd, "+OK\r\n");
            }
        }
    }

    int m_nListener = -1;
    int m_nPort = 0;
    int m_nNoops = 0;
    std::atomic<int> m_nConnections{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bVanished = false;
    std::thread m_thread;
};

TEST(Pop3Session, NeverConnectsAgainWhenTheServerHasGone)
{
    CMailAborter::ResetAborter();
    CVanishingServer server;
    CBRnPOP3Account account;
    account.put_Server("127.0.0.1");
    account.put_Port(server.GetPort());
    account.put_UserName("someone");
    account.put_Password("secret");
    std::unique_ptr<CBRnReceivingSession> session;
    ASSERT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
    long count = 0;
    ASSERT_EQ(session->get_CountOfMessages(count), S_OK);
    EXPECT_EQ(session->Noop(), S_OK);
    // Without this wait the next NOOP could race with the server's close, and the test would not
    // reliably meet a connection that is already gone.
    server.WaitUntilVanished();
    // libcurl sees the connection closed and would open a new one.
    EXPECT_LT(session->Noop(), 0);
    // Checks the wording, which shows that the session itself refused to reconnect and that no
    // other error came up by chance.
    EXPECT_NE(session->get_LastErrorText().find("does not connect again"), std::string::npos)
        << session->get_LastErrorText();
    std::unique_ptr<CBRnMessage> message;
    EXPECT_LT(session->GetMailMessage(1, CBRnFetch::WholeMessage, message), 0);
    // The session ends before the connections are counted, so that a reconnect made only to send
    // QUIT would be noticed too.
    session.reset();
    EXPECT_EQ(server.GetConnections(), 1);
}

// ------------------------------------------------------------ security

TEST_F(Pop3Dovecot, TlsFromTheFirstByteWithTheTestCa)
{
    Fill(1);
    CBRnPOP3Account account;
    ConfigureTls(account);
    auto session = Start(account);
    ASSERT_TRUE(session);
    long count = 0;
    EXPECT_EQ(session->get_CountOfMessages(count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(Pop3Dovecot, StartTlsWithTheTestCa)
{
    Fill(1);
    CBRnPOP3Account account;
    // The plain port: with STARTTLS the conversation begins unencrypted and changes to TLS before
    // the login.
    Configure(account);
    account.put_UseSSL(true);
    account.put_TlsMode(CBRnTlsMode::StartTls);
    account.put_CAFile(CTestCertificates::Get().caFile);
    auto session = Start(account);
    ASSERT_TRUE(session);
    std::unique_ptr<CBRnMessage> message;
    EXPECT_EQ(session->GetMailMessage(1, CBRnFetch::WholeMessage, message), S_OK);
}

// name becomes the end of the test's name, where googletest allows letters, digits and underscores
// only.
struct UntrustedRow {
    const char* name;
    bool startTls;
};

class Pop3Untrusted : public Pop3Dovecot, public ::testing::WithParamInterface<UntrustedRow> {};

TEST_P(Pop3Untrusted, WithoutTheTestCaTheServerIsRefused)
{
    CBRnPOP3Account account;
    // The port has to fit the mode: STARTTLS begins on the plain port, the other row on the one
    // that speaks TLS at once. No CA file is set, which is the point of the test.
    Configure(account, GetParam().startTls ? s_server->GetPort() : s_server->GetTlsPort());
    account.put_UseSSL(true);
    if (GetParam().startTls)
        account.put_TlsMode(CBRnTlsMode::StartTls);
    std::unique_ptr<CBRnReceivingSession> session;
    EXPECT_LT(account.StartSession(session), 0);
    EXPECT_FALSE(session);
    EXPECT_NE(account.get_ConnectionError().find("certificate"), std::string::npos) << account.get_ConnectionError();
    // No login reached the server, so the refusal came before user name and password were sent.
    EXPECT_EQ(s_server->CountLogins(m_sUser), 0);
}

INSTANTIATE_TEST_SUITE_P(Tls, Pop3Untrusted,
                         ::testing::Values(UntrustedRow{"Implicit", false}, UntrustedRow{"StartTls", true}),
                         [](const ::testing::TestParamInfo<UntrustedRow>& info) { return std::string(info.param.name); });

TEST_F(Pop3Dovecot, TrustedCertificateForAnotherNameIsRefused)
{
    const CTestCertificates& certificates = CTestCertificates::Get();
    // This certificate comes from the same test CA but names another host. With the CA file set
    // below, only the comparison of names is left to fail.
    CDovecotServer other(certificates.otherCert, certificates.otherKey);
    other.AddUser(m_sUser, m_sPassword);
    CBRnPOP3Account account;
    Configure(account, other.GetTlsPort());
    account.put_UseSSL(true);
    account.put_CAFile(certificates.caFile);
    std::unique_ptr<CBRnReceivingSession> session;
    EXPECT_LT(account.StartSession(session), 0);
    EXPECT_FALSE(session);
    std::string error = account.get_ConnectionError();
    // The wording comes from the TLS library and differs between them, so either word will do.
    EXPECT_TRUE(error.find("certificate") != std::string::npos || error.find("name") != std::string::npos) << error;
    EXPECT_EQ(other.CountLogins(m_sUser), 0);
}

// Dovecot here offers no NTLM; secure password authentication must then
// fail rather than send the password in a form the server can read.
TEST_F(Pop3Dovecot, SecurePasswordAuthenticationNeverFallsBackToPlainText)
{
    CBRnPOP3Account account;
    Configure(account);
    account.put_UseSPA(true);
    std::unique_ptr<CBRnReceivingSession> session;
    EXPECT_EQ(account.StartSession(session), E_ACCESSDENIED);
    EXPECT_FALSE(session);
    EXPECT_FALSE(account.get_ConnectionError().empty());
    EXPECT_EQ(s_server->CountLogins(m_sUser), 0);
    // The same account gets in with the option off, so nothing but the missing method was in the
    // way before.
    account.put_UseSPA(false);
    EXPECT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
}

TEST(Pop3Account, RefusesValuesThatCannotBeRight)
{
    CBRnPOP3Account account;
    EXPECT_EQ(account.put_Server("pop.example.org"), S_OK);
    // An IPv6 address in brackets is a valid host, so the check must not reject every special
    // character.
    EXPECT_EQ(account.put_Server("[::1]"), S_OK);
    // Slash, question mark and at sign have a meaning of their own in a URL, where they would end
    // the host name or turn part of it into a user name.
    EXPECT_EQ(account.put_Server("host/evil?x"), E_INVALIDARG);
    EXPECT_EQ(account.put_Server("user@host"), E_INVALIDARG);
    EXPECT_EQ(account.put_Server(""), E_INVALIDARG);
    // One above the highest TCP port, 65535.
    EXPECT_EQ(account.put_Port(65536), E_INVALIDARG);
    EXPECT_EQ(account.put_Port(-1), E_INVALIDARG);
    EXPECT_EQ(account.put_ConnectionTimeout(-5), E_INVALIDARG);
    // A line end in the name would close the USER command early and make QUIT a command of its
    // own.
    EXPECT_EQ(account.put_UserName("a\r\nQUIT"), E_INVALIDARG);
    std::unique_ptr<CBRnReceivingSession> session;
    CBRnPOP3Account noUser;
    noUser.put_Server("127.0.0.1");
    // The server alone is not enough: without a user name the start is refused as a bad argument,
    // and the reason is still available as text.
    EXPECT_EQ(noUser.StartSession(session), E_INVALIDARG);
    EXPECT_FALSE(noUser.get_ConnectionError().empty());
}

// A POP3 server of three messages whose answers come in awkward pieces: a
// dot at a line's start apart from the rest of its line, the end line cut
// in two, bare LF line ends. It offers pipelining or not, answers each
// fetch a little late so that a client sending ahead is seen doing so, and
// logs the commands after the login.
class CPiecemealServer {
public:
    explicit CPiecemealServer(bool pipelining) : m_bPipelining(pipelining)
    {
        m_nListener = ListenOnLoopback(m_nPort);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CPiecemealServer()
    {
        ::shutdown(m_nListener, SHUT_RDWR);
        m_thread.join();
        ::close(m_nListener);
    }
    int GetPort() const { return m_nPort; }
    // Commands after LIST, in the order they came.
    std::vector<std::string> GetCommands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    // How many commands had come before the answer to the one before was sent.
    int GetCommandsAhead() const { return m_nAhead.load(); }

    // The pieces of RETR 1 join to "..line one", "..", "plain" and the end line. With one dot
    // taken off each stuffed line this gives kDotted. The cuts fall between the two dots, between
    // CR and LF, and inside the end line.
    static const std::map<std::string, std::vector<std::string>>& Answers()
    {
        static const std::map<std::string, std::vector<std::string>> answers = {
            {"RETR 1",
             {"+OK 40 octets\r\n", "Subject: dots\r\n\r\n", ".", ".line one\r\n", "..\r\n", "plain\r", "\n.\r", "\n"}},
            {"TOP 2 0", {"+OK\r\nSubject: two\r\n\r\n.\r\n"}},
            {"RETR 2", {"+OK\r\nSubject: two\r\n\r\nbody two\r\n.\r\n"}},
            {"RETR 3", {"+OK\r\n", "Subject: three\n\nbare line ends\n", ".\n"}},
        };
        return answers;
    }

private:
    void Serve()
    {
        // Takes a single connection; a client that connected again would get no greeting.
        int fd = ::accept4(m_nListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Without TCP_NODELAY the kernel may hold small writes back and join them, and the pieces
        // would arrive as one.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Talk(fd);
        ::close(fd);
    }
    static void Send(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    void Talk(int fd)
    {
        Send(fd, "+OK ready\r\n");
        std::string pending;
        char buffer[512];
        bool listed = false;
        for (;;) {
            size_t eol;
            while ((eol = pending.find("\r\n")) == std::string::npos) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.append(buffer, static_cast<size_t>(n));
            }
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 2);
            // Logging starts after LIST, so the greeting phase and the login stay out of the list.
            // LIST itself is missing too, because listed is set only further down.
            if (listed) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(line);
            }
            const auto answer = Answers().find(line);
            if (line == "CAPA") {
                Send(fd, std::string("+OK\r\nUSER\r\nUIDL\r\nTOP\r\n") + (m_bPipelining ? "PIPELINING\r\n" : "") + ".\r\n");
            } else if (line == "LIST") {
                listed = true;
                Send(fd, "+OK\r\n1 40\r\n2 30\r\n3 30\r\n.\r\n");
            } else if (answer != Answers().end()) {
                // Late, so that what a client sends ahead is here first.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                // A further command is here if a whole line is left in pending or if bytes wait
                // unread in the socket. Either means that the client sent it before this answer.
                if (pending.find("\r\n") != std::string::npos || Readable(fd))
                    ++m_nAhead;
                for (const std::string& piece : answer->second) {
                    Send(fd, piece);
                    // The pause gives the client time to read each piece by itself.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } else if (line == "QUIT") {
                Send(fd, "+OK bye\r\n");
                return;
            } else {
                // rfind with position 0 looks only at the start of the line. A DELE is answered
                // without delay, so whether the next one is already here depends on timing.
                if (line.rfind("DELE", 0) == 0 &&
                    (pending.find("\r\n") != std::string::npos || Readable(fd)))
                    ++m_nAhead;
                Send(fd, "+OK\r\n");
            }
        }
    }
    static bool Readable(int fd)
    {
        char byte;
        // MSG_PEEK leaves the byte in the socket for Talk to read later, and MSG_DONTWAIT returns
        // at once when there is none. A closed connection gives 0 and counts as not readable.
        return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    bool m_bPipelining;
    int m_nListener = -1;
    int m_nPort = 0;
    std::atomic<int> m_nAhead{0};
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};

// For the scripted servers, which accept any login. Resets the aborter because plain TESTs have no
// fixture to do it, and returns an empty pointer if the start fails.
std::unique_ptr<CBRnReceivingSession> StartOn(int port)
{
    CMailAborter::ResetAborter();
    CBRnPOP3Account account;
    account.put_Server("127.0.0.1");
    account.put_Port(port);
    account.put_UserName("someone");
    account.put_Password("secret");
    account.put_ConnectionTimeout(10000);
    std::unique_ptr<CBRnReceivingSession> session;
    EXPECT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
    if (session)
        session->put_StoreMimeMessage(true);
    return session;
}

std::string Fetched(CBRnReceivingSession& session, long number, CBRnFetch fetch)
{
    std::unique_ptr<CBRnMessage> message;
    std::string mime;
    // The second call runs only if the first succeeded, so message is not used when empty. A
    // failure becomes text that matches no expected message and shows the reason in the test's
    // output.
    if (FAILED(session.GetMailMessage(number, fetch, message)) || FAILED(message->get_MimeString(mime)))
        return "(failed: " + session.get_LastErrorText() + ")";
    return mime;
}

const char kDotted[] = "Subject: dots\r\n\r\n.line one\r\n.\r\nplain\r\n";

class Pop3Pieces : public ::testing::TestWithParam<bool> {};

TEST_P(Pop3Pieces, AnswersInPiecesReadAsSentAndCommandsGoAheadOnlyWhereOffered)
{
    const bool pipelining = GetParam();
    CPiecemealServer server(pipelining);
    auto session = StartOn(server.GetPort());
    ASSERT_TRUE(session);
    // Message 2 is planned twice, headers first. The two answers differ, so one taken for the
    // other would be noticed.
    ASSERT_EQ(session->PlanFetches({{1, CBRnFetch::WholeMessage},
                                    {2, CBRnFetch::HeadersOnly},
                                    {2, CBRnFetch::WholeMessage},
                                    {3, CBRnFetch::WholeMessage}}),
              S_OK);
    EXPECT_EQ(Fetched(*session, 1, CBRnFetch::WholeMessage), kDotted);
    EXPECT_EQ(Fetched(*session, 2, CBRnFetch::HeadersOnly), "Subject: two\r\n\r\n");
    EXPECT_EQ(Fetched(*session, 2, CBRnFetch::WholeMessage), "Subject: two\r\n\r\nbody two\r\n");
    EXPECT_EQ(Fetched(*session, 3, CBRnFetch::WholeMessage), "Subject: three\n\nbare line ends\n");
    EXPECT_EQ(session->DeleteMessages({3, 1}), S_OK);
    // Refused by the session itself: the server's log below holds DELE 1 only once.
    EXPECT_EQ(session->DeleteMessage(1), E_INVALIDARG) << "marked once only";
    session.reset();
    EXPECT_EQ(server.GetCommands(),
              (std::vector<std::string>{"RETR 1", "TOP 2 0", "RETR 2", "RETR 3", "DELE 3", "DELE 1", "QUIT"}));
    // Each of the first three fetches has a successor that can be there early. DELE 3 may add a
    // fourth, depending on timing, so the check sets only a lower limit.
    if (pipelining)
        EXPECT_GE(server.GetCommandsAhead(), 3);
    else
        EXPECT_EQ(server.GetCommandsAhead(), 0);
}

// The prefix makes this suite "Server/Pop3Pieces", apart from the plain tests named Pop3Pieces
// below.
INSTANTIATE_TEST_SUITE_P(Server, Pop3Pieces, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pipelining" : "OneByOne"; });

// A plan longer than what may go ahead at once: the commands still reach
// the server once each, in the plan's order, and every answer is read as
// the one to its own command while the window is filled again.
TEST(Pop3Pieces, APlanLongerThanTheWindowIsFetchedInOrder)
{
    CPiecemealServer server(true);
    auto session = StartOn(server.GetPort());
    ASSERT_TRUE(session);
    const std::vector<std::pair<long, CBRnFetch>> round = {{1, CBRnFetch::WholeMessage},
                                                           {2, CBRnFetch::HeadersOnly},
                                                           {2, CBRnFetch::WholeMessage},
                                                           {3, CBRnFetch::WholeMessage}};
    // Runs parallel to round, so the text of fetch i is texts[i % 4]; fetch 6, for instance, is
    // RETR 2 again.
    const std::vector<std::string> texts = {kDotted, "Subject: two\r\n\r\n", "Subject: two\r\n\r\nbody two\r\n",
                                            "Subject: three\n\nbare line ends\n"};
    const std::vector<std::string> roundCommands = {"RETR 1", "TOP 2 0", "RETR 2", "RETR 3"};
    constexpr int kRounds = 10;   // 40 fetches
    std::vector<std::pair<long, CBRnFetch>> plan;
    std::vector<std::string> expected;
    for (int r = 0; r < kRounds; ++r) {
        plan.insert(plan.end(), round.begin(), round.end());
        expected.insert(expected.end(), roundCommands.begin(), roundCommands.end());
    }
    ASSERT_EQ(session->PlanFetches(plan), S_OK);
    // Stops at the first mismatch, since one answer read for the wrong command would shift all
    // that follow.
    for (size_t i = 0; i < plan.size(); ++i)
        ASSERT_EQ(Fetched(*session, plan[i].first, plan[i].second), texts[i % texts.size()]) << "fetch " << i;
    session.reset();
    expected.push_back("QUIT");
    EXPECT_EQ(server.GetCommands(), expected);
    // Every command but the last had the next one there before its answer.
    EXPECT_EQ(server.GetCommandsAhead(), static_cast<int>(plan.size()) - 1);
}

TEST(Pop3Pieces, AFetchOutsideThePlanDropsWhatCameAheadAndStillGetsItsMessage)
{
    CPiecemealServer server(true);
    auto session = StartOn(server.GetPort());
    ASSERT_TRUE(session);
    ASSERT_EQ(session->PlanFetches({{1, CBRnFetch::WholeMessage}, {2, CBRnFetch::WholeMessage}}), S_OK);
    // Message 3 is not in the plan. The answers to RETR 1 and RETR 2, already on their way, have
    // to be read and dropped before its own can be recognised.
    EXPECT_EQ(Fetched(*session, 3, CBRnFetch::WholeMessage), "Subject: three\n\nbare line ends\n");
    // The plan is gone by now, so message 1 is requested anew; the log shows RETR 1 a second time.
    EXPECT_EQ(Fetched(*session, 1, CBRnFetch::WholeMessage), kDotted);
    // The server lists three messages. A plan with a number outside them is refused, and no
    // command for it appears in the log.
    EXPECT_EQ(session->PlanFetches({{4, CBRnFetch::WholeMessage}}), E_INVALIDARG);
    // Deleting after a plan: its answers are read first, then the DELE's.
    ASSERT_EQ(session->PlanFetches({{2, CBRnFetch::WholeMessage}}), S_OK);
    // DELE 2 goes out, 9 does not exist, and 3 is not deleted any more: numbers before the bad one
    // are marked, those after it are not.
    EXPECT_EQ(session->DeleteMessages({2, 9, 3}), E_INVALIDARG);
    session.reset();
    const std::vector<std::string> commands = server.GetCommands();
    EXPECT_EQ(commands, (std::vector<std::string>{"RETR 1", "RETR 2", "RETR 3", "RETR 1", "RETR 2", "DELE 2", "QUIT"}));
}

}  // namespace
