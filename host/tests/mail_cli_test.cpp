// qbx mail in fresh processes against a real dovecot on 127.0.0.1: an
// account made by "qbx mail account add" (password on the standard input)
// receives into the default data file, a fresh "qbx tree" shows the mail,
// the settings file keeps no clear password, a wrong password fails with the
// server's reason and leaves the password nowhere, and TLS with the test CA.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LocalMailDrop.h"
#include "host/common/MailCrashRecord.h"
#include "host/tests/qbx_run.h"
#include "platform/mailwire/tests/servers.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The documents the tests make have options, as the programs' have.
testsupport::CFakeOptions g_options;

namespace fs = std::filesystem;
using mailtest::CDovecotServer;

using qbxtest::Result;

// qbx with the arguments; input (when given) is its standard input.
Result Qbx(const std::vector<std::string>& args, const std::string& input = {})
{
    return qbxtest::RunQbxWithInput(args, input);
}

// Callers must pass a single digit, because n is appended to "10:0" to form the minute: 7 gives
// 10:07:00, while 12 would give the malformed 10:012:00. One digit also keeps "Letter 1" from
// being found inside "Letter 10". The text depends on n alone, so a test can compare what the
// server holds with Message(1) byte for byte.
std::string Message(int n)
{
    return "From: Sender " + std::to_string(n) + " <sender" + std::to_string(n) +
           "@example.org>\r\n"
           "To: ada@example.org\r\n"
           "Subject: Letter " +
           std::to_string(n) +
           "\r\n"
           "Message-ID: <letter" +
           std::to_string(n) +
           "@example.org>\r\n"
           "Date: Mon, 7 Dec 2026 10:0" +
           std::to_string(n) + ":00 +0100\r\n\r\nBody of letter " + std::to_string(n) + "\r\n";
}

// Settings and data folders of the test's own, for the processes it starts.
std::string UseFreshFolders()
{
    // The variables belong to the whole test process and stay set after the test, so each call
    // replaces the values of the one before; the last argument 1 of setenv permits that. It has to
    // run before the first qbx of a test is started.
    const std::string root = testsupport::MakeTempFolder("qbxmail");
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    return root;
}

// Every file below the folder whose bytes hold the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
{
    // The text is found only where it stands byte for byte, so an encoded form of it does not
    // count. With the error code given, a folder that can't be opened ends the walk with what was
    // found so far instead of throwing.
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && testsupport::ReadFile(it->path().string()).find(text) != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

// How many messages dovecot's logout lines say were retrieved and deleted.
std::pair<int, int> CountRetrievesAndDeletes(const std::string& log)
{
    // Adds up every session in the log text given, whichever user it belongs to. A line with
    // "retr=2/900, del=1/3" adds 2 and 1: the figures before the slashes are taken, those after
    // them ignored.
    int retrieved = 0, deleted = 0;
    const std::regex line("retr=([0-9]+)/[0-9]+, del=([0-9]+)/");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        retrieved += std::stoi((*it)[1]);
        deleted += std::stoi((*it)[2]);
    }
    return {retrieved, deleted};
}

// One dovecot serves the whole suite, while each test has its own mailbox user and its own
// settings and data folders. Counts of messages left on the server therefore hold for one test,
// whatever the others received. The folders are made while the fixture is constructed, the user in
// SetUp, both before the test body starts a qbx.
class QbxMailReceive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new CDovecotServer(); }
    static void TearDownTestSuite() { delete s_server; }

    void SetUp() override
    {
        // Static, because googletest constructs a new fixture object for each test; a member would
        // start at 0 again and give every test the user qbxmail1 on the shared server.
        static int users = 0;
        m_sUser = "qbxmail" + std::to_string(++users);
        s_server->AddUser(m_sUser, kPassword);
    }

    // "qbx mail account add" of the test's user on the plain port, the
    // password on the standard input; without TLS (--plain) unless --ssl is
    // given.
    Result AddAccount(const std::string& name, const std::vector<std::string>& extra = {},
                      const std::string& password = kPassword)
    {
        // Port and TLS choice get a default only when extra doesn't name them, so an option is not
        // passed twice. With extra {"--port", "995", "--ssl"} neither default is added and the
        // three words simply end the command line; with an empty extra it ends in the plain port
        // and --plain.
        std::vector<std::string> args = {"mail", "account", "add", name, "--server", "127.0.0.1", "--login", m_sUser};
        if (std::find(extra.begin(), extra.end(), "--port") == extra.end())
            args.insert(args.end(), {"--port", std::to_string(s_server->GetPort())});
        if (std::find(extra.begin(), extra.end(), "--ssl") == extra.end())
            args.push_back("--plain");
        args.insert(args.end(), extra.begin(), extra.end());
        // The line end closes the password line on the standard input; it is not part of the
        // password.
        return Qbx(args, password + "\n");
    }

    // Reads the file anew at each call, so a text kept from an earlier call can be compared with a
    // later one to show that a command changed nothing.
    std::string Settings() { return testsupport::ReadFile(m_sRoot + "/config/Quillbox/Quillbox.ini"); }

    // The same value is given to dovecot and to qbx, and is also the text searched for in the
    // settings and the output. A test that wants the login to fail passes its own password to
    // AddAccount.
    static constexpr const char* kPassword = "S3cret-Pa55";
    static CDovecotServer* s_server;
    std::string m_sUser;
    // As a member initializer this runs in the constructor, so the environment already points to
    // the new folders when SetUp and the test body begin.
    std::string m_sRoot = UseFreshFolders();
};

CDovecotServer* QbxMailReceive::s_server = nullptr;

TEST_F(QbxMailReceive, AnAddedAccountReceivesIntoTheDefaultDataFile)
{
    const std::string port = std::to_string(s_server->GetPort());
    Result added = AddAccount("Home");
    ASSERT_EQ(added.code, 0) << added.output;
    // Kept for the comparison after the refused second account.
    const std::string settings = Settings();
    EXPECT_NE(settings.find("[MailAccount_Home]"), std::string::npos) << settings;
    // The settings file puts string values between angle brackets, which is also how the local
    // mail tests write theirs by hand.
    EXPECT_NE(settings.find("POP3Server=<127.0.0.1>"), std::string::npos) << settings;
    EXPECT_EQ(settings.find(kPassword), std::string::npos);
    EXPECT_EQ(added.output.find(kPassword), std::string::npos);

    Result listed = Qbx({"mail", "account", "list"});
    ASSERT_EQ(listed.code, 0) << listed.output;
    // Made with --plain: listed with a warning.
    EXPECT_EQ(listed.output,
              "Warning: the account Home uses no TLS: its passwords go to the servers in clear, where anyone on the "
              "way can read them.\nHome\t" + m_sUser + "@127.0.0.1:" + port + "\tdefault password-in-clear\n");

    // A second account of the same name is refused, and changes nothing.
    Result again = Qbx({"mail", "account", "add", "home", "--server", "127.0.0.2"}, "x\n");
    // "home" differs from "Home" only in case, so the refusal shows that account names are matched
    // without regard to case. The command line itself is well formed, hence code 1 and not the 2
    // of a usage error.
    EXPECT_EQ(again.code, 1) << again.output;
    EXPECT_EQ(Settings(), settings);

    for (int n = 1; n <= 3; ++n)
        s_server->AddMessage(m_sUser, Message(n));
    Result received = Qbx({"mail", "receive"});
    ASSERT_EQ(received.code, 0) << received.output;
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(received.output.find(" message 'Letter " + std::to_string(n) + "' from Sender " + std::to_string(n) +
                                       " <sender" + std::to_string(n) + "@example.org> placed into "),
                  std::string::npos)
            << received.output;
    // The account was added without any option about leaving mail, so received messages are
    // deleted from the server.
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 0u);
    // Three retrieved for three messages means that none was downloaded a second time before it
    // was deleted.
    EXPECT_EQ(CountRetrievesAndDeletes(s_server->GetLog()), std::make_pair(3, 3));
    // No crash record stays behind a run that ended.
    EXPECT_FALSE(testsupport::FileExists(m_sRoot + "/data/Quillbox/ReceivingMessage.rec"));

    // A fresh process reads the mail from the saved file.
    Result tree = Qbx({"tree"});
    ASSERT_EQ(tree.code, 0) << tree.output;
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(tree.output.find("Letter " + std::to_string(n)), std::string::npos) << tree.output;

    // Nothing comes twice: the next run fetches nothing.
    Result second = Qbx({"mail", "receive", "Home"});
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("You have no messages"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("placed into"), std::string::npos) << second.output;
    // The counts are sums over the log, so an unchanged 3 and 3 means the second run's session
    // added 0 and 0.
    EXPECT_EQ(CountRetrievesAndDeletes(s_server->GetLog()), std::make_pair(3, 3));
    Result tree2 = Qbx({"tree"});
    // Comparing the whole output also catches a changed or moved item, which a search for the
    // subjects would miss.
    EXPECT_EQ(tree2.output, tree.output);
}

TEST_F(QbxMailReceive, AWrongPasswordFailsWithTheServersReasonAndIsShownNowhere)
{
    // Differs from kPassword and is unlikely to occur by chance, so a hit in the output or in a
    // file can only be this password written out.
    const std::string wrong = "Wr0ng-Pa55-7Qx";
    Result added = AddAccount("Work", {}, wrong);
    // Adding the account succeeds even with a password the server will refuse; the refusal first
    // shows when mail is received.
    ASSERT_EQ(added.code, 0) << added.output;
    s_server->AddMessage(m_sUser, Message(1));
    // The data file lies below m_sRoot on purpose of the search further down: FilesHolding then
    // covers it together with the settings and the data folder.
    ASSERT_EQ(Qbx({"new", m_sRoot + "/work.wd3"}).code, 0);
    Result received = Qbx({"mail", "receive", "Work", "--file", m_sRoot + "/work.wd3"});
    EXPECT_EQ(received.code, 1) << received.output;
    EXPECT_NE(received.output.find("Authentication failed"), std::string::npos) << received.output;
    EXPECT_EQ(received.output.find(wrong), std::string::npos) << received.output;
    EXPECT_EQ(FilesHolding(m_sRoot, wrong), std::vector<std::string>());
    // The failed login left the waiting message where it was.
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 1u);
}

TEST_F(QbxMailReceive, TheMessageALastRunEndedInIsSkippedAndReported)
{
    ASSERT_EQ(AddAccount("Home").code, 0);
    for (int n = 1; n <= 3; ++n)
        s_server->AddMessage(m_sUser, Message(n));
    // The server's UIDs as Python's poplib lists them.
    const std::string listing = m_sRoot + "/uidl.txt";
    // Each line of a UIDL answer is a message number and its UID, such as "1 abc", so split()[1]
    // keeps the UID. The script deletes nothing before it quits, so all three messages are still
    // there for qbx to receive.
    ASSERT_EQ(mailtest::RunProgram({"/usr/bin/python3", "-c",
                                    "import poplib, sys\n"
                                    "p = poplib.POP3('127.0.0.1', int(sys.argv[1]))\n"
                                    "p.user(sys.argv[2]); p.pass_(sys.argv[3])\n"
                                    "for line in p.uidl()[1]: print(line.decode().split()[1])\n"
                                    "p.quit()\n",
                                    std::to_string(s_server->GetPort()), m_sUser, kPassword},
                                   listing),
              0);
    const std::vector<std::string> uids = testsupport::SplitLines(testsupport::ReadFile(listing));
    // The UIDs come in the order of the message numbers, so uids[0] is that of Letter 1, the one
    // expected to be skipped below.
    ASSERT_EQ(uids.size(), 3u);
    // What a run killed while downloading the first message leaves.
    const std::string record = m_sRoot + "/data/Quillbox/ReceivingMessage.rec";
    fs::create_directories(m_sRoot + "/data/Quillbox");
    // Only the id is filled in; sender, subject and path stay empty, as for a message whose header
    // had not been read yet. The id alone must be enough to recognise the message on the server.
    ASSERT_TRUE(qbxhost::WriteMailCrashRecord(record, {uids[0], "", "", ""}));

    Result received = Qbx({"mail", "receive"});
    // One skipped message makes the run end with 1 although the other two were received, so the
    // code tells a caller that something was left out.
    EXPECT_EQ(received.code, 1) << received.output;
    EXPECT_NE(received.output.find("The message " + uids[0] + " was not received"), std::string::npos)
        << received.output;
    EXPECT_EQ(received.output.find("'Letter 1'"), std::string::npos) << received.output;
    EXPECT_NE(received.output.find("'Letter 2'"), std::string::npos) << received.output;
    EXPECT_NE(received.output.find("'Letter 3'"), std::string::npos) << received.output;
    // Neither logged nor deleted: it stays on the server and the next run,
    // with the record gone, receives it.
    EXPECT_EQ(s_server->GetMessages(m_sUser), std::vector<std::string>{Message(1)});
    EXPECT_FALSE(testsupport::FileExists(record));
    Result next = Qbx({"mail", "receive"});
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_NE(next.output.find("'Letter 1'"), std::string::npos) << next.output;
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
}

TEST_F(QbxMailReceive, MailThatALastRunLeftUnsavedIsFiledOnceAndDroppedFromTheLog)
{
    ASSERT_EQ(AddAccount("Home").code, 0);
    // What a run killed after receiving, before saving, leaves in the
    // account folder.
    const std::string folder = m_sRoot + "/data/Quillbox/E-mail backup/Home/";
    fs::create_directories(folder);
    // The first field of the log line is also the base name of the .eml file written next, which
    // is how the entry leads to the stored message. The two names have to be kept equal.
    testsupport::WriteFile(folder + "unsaved.log", "0000000a5d1e2f3b 1798000000\n");
    testsupport::WriteFile(folder + "0000000a5d1e2f3b.eml", Message(5));

    Result received = Qbx({"mail", "receive"});
    EXPECT_EQ(received.code, 0) << received.output;
    // Letter 5 was never put on the server, so its arrival can only come from the account folder.
    EXPECT_NE(received.output.find("'Letter 5'"), std::string::npos) << received.output;
    // A removed log and an empty one both count as having no entry left.
    EXPECT_TRUE(!testsupport::FileExists(folder + "unsaved.log") || testsupport::ReadFile(folder + "unsaved.log").empty());
    // The stored message stays: the item's source.
    EXPECT_TRUE(testsupport::FileExists(folder + "0000000a5d1e2f3b.eml"));
    Result again = Qbx({"mail", "receive"});
    EXPECT_EQ(again.output.find("'Letter 5'"), std::string::npos) << again.output;
    Result tree = Qbx({"tree"});
    // The first and the last occurrence being at one place means there is no second one. That also
    // holds when both searches find nothing, so the next check is needed to show that the letter
    // is there at all.
    EXPECT_EQ(tree.output.find("Letter 5"), tree.output.rfind("Letter 5")) << tree.output;
    EXPECT_NE(tree.output.find("Letter 5"), std::string::npos) << tree.output;
}

TEST_F(QbxMailReceive, RunsKilledAtAnyMomentLeaveEveryMessageOnceAfterTheNextRuns)
{
    ASSERT_EQ(AddAccount("Home").code, 0);
    for (int n = 1; n <= 9; ++n)
        s_server->AddMessage(m_sUser, Message(n));
    // Killed before its first line and after its first, third... filed
    // message: wherever that finds it (receiving, filing, saving).
    for (int lines : {0, 1, 3, 0, 2, 5, 1}) {
        // With 0 lines the kill follows the start at once. With 3 the test first waits for three
        // lines of output, so the process has got at least that far into its work when it dies.
        testsupport::CChildProcess run({QBX_PROGRAM, "mail", "receive"});
        for (int i = 0; i < lines; ++i)
            if (run.ReadLine().empty())
                break;
        // SIGKILL can't be caught, so no cleanup of the program runs. An empty line read above
        // ends the waiting early, and the kill is then sent to a process that may already have
        // finished.
        run.Kill(SIGKILL);
        // Waits for the end of this process before the next one starts, so that two runs never
        // work on the same data file at once.
        run.Wait();
    }
    // A message a run was killed in is skipped and reported once, and comes
    // with the run after.
    for (int i = 0; i < 2; ++i) {
        Result last = Qbx({"mail", "receive"});
        EXPECT_EQ(last.code, 0) << last.output;
    }
    EXPECT_TRUE(s_server->GetMessages(m_sUser).empty());
    Result tree = Qbx({"tree"});
    ASSERT_EQ(tree.code, 0) << tree.output;
    for (int n = 1; n <= 9; ++n) {
        const std::string subject = "Letter " + std::to_string(n);
        EXPECT_NE(tree.output.find(subject), std::string::npos) << subject << "\n" << tree.output;
        // Comparing first and last place proves a single occurrence because the numbers stop at 9;
        // with a Letter 10 the search for "Letter 1" would find two places.
        EXPECT_EQ(tree.output.find(subject), tree.output.rfind(subject)) << subject << "\n" << tree.output;
    }
    Result check = Qbx({"check"});
    EXPECT_EQ(check.code, 0) << check.output;
}

// A message of 20 KB whose subject no other one's contains.
std::string BatchMessage(int n)
{
    // Four digits with leading zeros keep one subject from being the beginning of another: 1
    // becomes 0001 and 12 becomes 0012. The counting below looks for exactly four digits, so
    // numbers must stay below 10000.
    char subject[32];
    std::snprintf(subject, sizeof subject, "Batch letter %04d", n);
    std::string body;
    // Whole lines are added until the size reaches 20000, so the body ends a little above it and
    // never in the middle of a line. Each line names the offset it starts at, which makes the
    // lines differ.
    while (body.size() < 20000)
        body += "Line " + std::to_string(body.size()) + " of " + subject + ", to fill twenty kilobytes.\r\n";
    return "From: Sender <sender" + std::to_string(n) + "@example.org>\r\nTo: ada@example.org\r\nSubject: " +
           subject + "\r\nMessage-ID: <batch" + std::to_string(n) + "@example.org>\r\n\r\n" + body;
}

// Receipts of many messages killed at seeded moments: after each kill every
// message is on the server or in the saved file (a fresh qbx tree), none in
// the file twice; the runs after bring every one into it once.
TEST_F(QbxMailReceive, BatchedReceiptsKilledAtSeededMomentsLoseNothingAndFileNothingTwice)
{
    ASSERT_EQ(AddAccount("Home").code, 0);
    // The file is made before the timed receipt, so that the time measured below doesn't include
    // creating it.
    ASSERT_EQ(Qbx({"new", m_sRoot + "/data/Quillbox/Quillbox.wd3"}).code, 0);
    int added = 0;
    // The lambda raises the shared counter before using it, so numbers begin at 1 and go on from
    // round to round; no two messages of the test have the same one.
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            s_server->AddMessage(m_sUser, BatchMessage(++added));
    };
    // How often each message is in the saved file, and on the server.
    const auto count = [&](std::vector<int>& inFile, std::vector<int>& onServer) {
        // The vectors are indexed by message number, hence one more element than messages; element
        // 0 stays unused. The size follows the counter at the time of the call, so add has to come
        // first.
        inFile.assign(static_cast<size_t>(added) + 1, 0);
        onServer.assign(static_cast<size_t>(added) + 1, 0);
        const Result tree = Qbx({"tree"});
        EXPECT_EQ(tree.code, 0) << tree.output;
        const std::regex subject("Batch letter ([0-9]{4})");
        for (auto it = std::sregex_iterator(tree.output.begin(), tree.output.end(), subject);
             it != std::sregex_iterator(); ++it)
            ++inFile[static_cast<size_t>(std::stoi((*it)[1]))];
        // The body repeats the subject in every line, so a message is searched once and adds 1,
        // not one for each match.
        for (const std::string& message : s_server->GetMessages(m_sUser)) {
            std::smatch found;
            if (std::regex_search(message, found, subject))
                ++onServer[static_cast<size_t>(std::stoi(found[1]))];
        }
    };
    // How long a whole receipt of a batch takes, to spread the kills over it.
    // More messages than one hand-over to the filing takes, so that kills
    // fall inside and between hand-overs.
    constexpr int kBatch = 40;
    add(kBatch);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Qbx({"mail", "receive"}).code, 0);
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
    // The fixed seed gives the same row of delays each time. Where in the work a kill lands still
    // depends on how fast the process gets on, which is why the checks allow for any moment.
    std::mt19937 random(20261231);
    // Both ends belong to the range: a kill may come right after the start or about when a whole
    // receipt would be over.
    std::uniform_int_distribution<long> delay(0, span);
    int killed = 0;
    // Stops after the first round with a failure, so the messages name the kill that caused it and
    // later rounds don't bury it.
    for (int round = 0; round < 16 && !HasFailure(); ++round) {
        add(kBatch);
        testsupport::CChildProcess run({QBX_PROGRAM, "mail", "receive"});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        run.Kill(SIGKILL);
        // A process ended by the signal is reported as 128 + 9 = 137. A run that finished before
        // its kill returns its own code and is not counted.
        killed += run.Wait() == 128 + SIGKILL ? 1 : 0;
        std::vector<int> inFile, onServer;
        count(inFile, onServer);
        for (int n = 1; n <= added; ++n) {
            // The sum may be 2: a run killed after saving but before the server deleted the
            // message leaves it in both places. A sum of 0 is a lost message, and more than one
            // copy in the file is an error wherever the server stands.
            EXPECT_GE(inFile[n] + onServer[n], 1) << "message " << n << " lost after kill " << round;
            EXPECT_LE(inFile[n], 1) << "message " << n << " filed twice after kill " << round;
        }
    }
    RecordProperty("killed", killed);
    // Without this the test could pass with every run finishing before its kill, having tried
    // nothing.
    EXPECT_GT(killed, 0);
    // A message a run was killed in is skipped once and comes with the next.
    for (int i = 0; i < 2; ++i)
        Qbx({"mail", "receive"});
    std::vector<int> inFile, onServer;
    count(inFile, onServer);
    for (int n = 1; n <= added; ++n) {
        // Stricter than inside the loop: once the runs have caught up, being in both places is no
        // longer accepted.
        EXPECT_EQ(inFile[n], 1) << "message " << n;
        EXPECT_EQ(onServer[n], 0) << "message " << n;
    }
    EXPECT_EQ(Qbx({"check"}).code, 0);
}

TEST_F(QbxMailReceive, TlsTrustsTheCAFileGiven)
{
    const std::string port = std::to_string(s_server->GetTlsPort());
    // "Plain" is only this account's name: it uses TLS like the other, but has no CA file. As
    // --ssl is among the options, AddAccount leaves out --plain.
    ASSERT_EQ(AddAccount("Plain", {"--port", port, "--ssl", "--tls-mode", "implicit"}).code, 0);
    ASSERT_EQ(AddAccount("Trusting", {"--port", port, "--ssl", "--tls-mode", "implicit", "--ca-file",
                                      mailtest::CTestCertificates::Get().caFile})
                  .code,
              0);
    EXPECT_NE(Settings().find("QuillboxTlsMode=1"), std::string::npos) << Settings();
    s_server->AddMessage(m_sUser, Message(4));
    const std::string file = m_sRoot + "/tls.wd3";
    ASSERT_EQ(Qbx({"new", file}).code, 0);
    // Without the test CA the server's certificate is not trusted.
    Result refused = Qbx({"mail", "receive", "Plain", "--file", file});
    EXPECT_EQ(refused.code, 1) << refused.output;
    // The message has to survive the refused connection, since the second account fetches the same
    // one from the same mailbox.
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 1u);
    Result received = Qbx({"mail", "receive", "Trusting", "--file", file});
    EXPECT_EQ(received.code, 0) << received.output;
    EXPECT_NE(received.output.find("'Letter 4'"), std::string::npos) << received.output;
    EXPECT_EQ(s_server->GetMessages(m_sUser).size(), 0u);
}

// The name becomes part of the test's name in googletest, so it must be unique among the rows and
// made of letters, digits and underscores.
struct UsageRow {
    const char* name;
    std::vector<std::string> args;
};

class QbxMailUsage : public ::testing::TestWithParam<UsageRow> {};

TEST_P(QbxMailUsage, IsRefusedBeforeAnythingIsWritten)
{
    const std::string root = UseFreshFolders();
    // A password line is supplied in every row, so a missing password can't be what the command is
    // refused for.
    Result r = Qbx(GetParam().args, "pw\n");
    // Code 2 stands for a command line that is wrong in itself; a well-formed command that fails
    // ends with 1, as in the tests above.
    EXPECT_EQ(r.code, 2) << r.output;
    // The folders are new for each row, so a settings file found here could only come from the
    // refused command.
    EXPECT_FALSE(testsupport::FileExists(root + "/config/Quillbox/Quillbox.ini"));
}

// Each row has one reason for refusal. The bracket matters because the name goes into a section
// header: "A]B" would give [MailAccount_A]B], whose section ends too early. The row with
// --password is refused although the standard input brings a password too.
INSTANTIATE_TEST_SUITE_P(
    Rows, QbxMailUsage,
    ::testing::Values(UsageRow {"NoPart", {"mail"}}, UsageRow {"NoServer", {"mail", "account", "add", "A"}},
                      UsageRow {"TlsModeWithPlain", {"mail", "account", "add", "A", "--server", "h", "--plain", "--tls-mode", "implicit"}},
                      UsageRow {"UnknownTlsMode", {"mail", "account", "add", "A", "--server", "h", "--ssl", "--tls-mode", "tls13"}},
                      UsageRow {"BracketInName", {"mail", "account", "add", "A]B", "--server", "h"}},
                      UsageRow {"KeepDaysWithoutLeaving", {"mail", "account", "add", "A", "--server", "h", "--keep-days", "3"}},
                      UsageRow {"PasswordAsArgument", {"mail", "account", "add", "A", "--server", "h", "--password", "pw"}}),
    [](const ::testing::TestParamInfo<UsageRow>& info) { return std::string(info.param.name); });

}  // namespace

// --- The crash record file ------------------------------------------------------------------

namespace {

TEST(MailCrashRecordFile, KeepsEveryTextWholeAndGoesWhenCleared)
{
    const std::string path = testsupport::MakeTempFolder("record") + "/ReceivingMessage.rec";
    // Line breaks and a control character stand inside the fields, so a format that took each line
    // as one field would give back other texts: "UID 7\n8" would be read as two.
    const qbxhost::CMailCrashRecord record {"UID 7\n8", "Ann <ann@example.org>", "Line\nbreak\r\n\x01", "/mail/UID 7.eml"};
    ASSERT_TRUE(qbxhost::WriteMailCrashRecord(path, record));
    const qbxhost::CMailCrashRecord read = qbxhost::ReadMailCrashRecord(path);
    EXPECT_EQ(read.id, record.id);
    EXPECT_EQ(read.from, record.from);
    EXPECT_EQ(read.subject, record.subject);
    EXPECT_EQ(read.path, record.path);
    // Writing an empty record is the way to clear one: it removes the file instead of leaving one
    // with four empty fields.
    ASSERT_TRUE(qbxhost::WriteMailCrashRecord(path, {}));
    EXPECT_FALSE(testsupport::FileExists(path));
    EXPECT_TRUE(qbxhost::ReadMailCrashRecord(path).IsEmpty());
    // Clearing a record that is not there is no failure.
    EXPECT_TRUE(qbxhost::WriteMailCrashRecord(path, {}));
}

struct DamagedRecordRow {
    const char* name;
    std::string bytes;
};

// A damaged record must read as empty rather than fail or give back the fields that could still be
// read. The caller then sees no message to skip.
class DamagedMailCrashRecord : public ::testing::TestWithParam<DamagedRecordRow> {};

TEST_P(DamagedMailCrashRecord, ReadsAsNoRecord)
{
    const std::string path = testsupport::MakeTempFolder("record") + "/ReceivingMessage.rec";
    testsupport::WriteFile(path, GetParam().bytes);
    EXPECT_TRUE(qbxhost::ReadMailCrashRecord(path).IsEmpty());
}

// A whole record is four fields, each a length, a line end, that many bytes and a line end:
// "1\na\n1\nb\n1\nc\n1\nd\n". The rows depart from it: a length of 9 with two bytes left, a last
// field without its line end, bytes after the fourth field. The huge length has twenty digits and
// exceeds the largest 64-bit number, 18446744073709551615, so reading it must not wrap round to a
// small one.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedMailCrashRecord,
    ::testing::Values(DamagedRecordRow {"Empty", ""}, DamagedRecordRow {"ThreeFields", "1\na\n1\nb\n1\nc\n"},
                      DamagedRecordRow {"LengthPastTheEnd", "1\na\n1\nb\n1\nc\n9\nd\n"},
                      DamagedRecordRow {"NoLineEndAfterBytes", "1\na\n1\nb\n1\nc\n1\ndX"},
                      DamagedRecordRow {"CutShort", "1\na\n1\nb\n1\nc\n1\nd"},
                      DamagedRecordRow {"BytesLeftOver", "1\na\n1\nb\n1\nc\n1\nd\nextra"},
                      DamagedRecordRow {"SignedLength", "-1\na\n1\nb\n1\nc\n1\nd\n"},
                      DamagedRecordRow {"NoDigits", "\na\n1\nb\n1\nc\n1\nd\n"},
                      DamagedRecordRow {"HugeLength", "99999999999999999999\na\n1\nb\n1\nc\n1\nd\n"}),
    [](const ::testing::TestParamInfo<DamagedRecordRow>& info) { return std::string(info.param.name); });

// --- Sending -------------------------------------------------------------------------------

class QbxMailSend : public ::testing::Test {
protected:
    std::string m_sRoot = UseFreshFolders();
};

TEST_F(QbxMailSend, AnEMailItemAndANoteInADeliveryGoToTheServerAndEndSentInTheSavedFile)
{
    mailtest::CSmtpServer server({"ada", "S3cret-Pa55", false});
    // The account logs in to SMTP with its POP3 login and password.
    Result added = Qbx({"mail", "account", "add", "Home", "--server", "127.0.0.1", "--login", "ada", "--address",
                        "ada@example.org", "--user-name", "Ada", "--smtp-server", "127.0.0.1", "--smtp-port",
                        std::to_string(server.GetPort()), "--smtp-auth", "incoming", "--plain"},
                       "S3cret-Pa55\n");
    ASSERT_EQ(added.code, 0) << added.output;

    const std::string path = m_sRoot + "/Letters.wd3";
    // The ids are copied out as text because the nodes belong to a document that is gone after the
    // block, while the command line needs them later.
    std::string mailId, noteId;
    {
        // Declared before the document that holds its address, so it is destroyed after it. The
        // block ends both before qbx opens the same file.
        testsupport::CFakeOptions options;
        CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
        ASSERT_EQ(file.Create(path), S_OK);
        CQBX& doc = file.GetDocument();
        auto* pMail = dynamic_cast<CEmailNode*>(doc.CreateNode(NT_EMAIL, true));
        pMail->SetSubject("Hello Bob");
        pMail->SetFrom("ada@example.org");
        pMail->SetTo("Bob <bob@example.net>");
        pMail->GetData().SetTextData("A letter to Bob", true, true);
        file.GetFileItem()->AddNode(pMail);
        auto* pDelivery = dynamic_cast<CDeliveryNode*>(doc.CreateNode(NT_DELIVERY, true));
        pDelivery->SetCaption("Carol");
        pDelivery->AddAddress("carol@example.net");
        // The note has no recipient of its own; it is sent to the default address of the delivery
        // it lies in, as the second message at the server shows.
        pDelivery->SetDefaultAddress("carol@example.net");
        file.GetFileItem()->AddNode(pDelivery);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, true));
        pNote->SetCaption("Recipe");
        pNote->GetData().SetTextData("Flour and water", true, true);
        pDelivery->AddNode(pNote);
        mailId = pMail->GetID().GetIDString();
        noteId = pNote->GetID().GetIDString();
        // The other process sees only what is in the file, so the items must be saved before their
        // ids are passed on.
        ASSERT_TRUE(SUCCEEDED(file.Save()));
    }

    Result sent = Qbx({"mail", "send", "--file", path, mailId, noteId});
    ASSERT_EQ(sent.code, 0) << sent.output;
    EXPECT_NE(sent.output.find(mailId + "\tsent"), std::string::npos) << sent.output;
    const std::vector<mailtest::CSmtpServer::Received> received = server.GetReceived();
    // The order follows the ids on the command line: the e-mail item first, then the note, whose
    // caption has become the subject.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"bob@example.net"});
    EXPECT_NE(received[0].content.find("A letter to Bob"), std::string::npos);
    EXPECT_EQ(received[1].recipients, std::vector<std::string>{"carol@example.net"});
    EXPECT_NE(received[1].content.find("Flour and water"), std::string::npos);
    EXPECT_NE(received[1].content.find("Subject: Recipe"), std::string::npos);

    // Both reported sent; in the saved file the note is now an e-mail item
    // in its place in the delivery.
    size_t lines = 0;
    // Counts the reports instead of looking for the note's id. Each search starts one character
    // after the last hit, so no hit is counted twice.
    for (size_t at = sent.output.find("\tsent\n"); at != std::string::npos; at = sent.output.find("\tsent\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << sent.output;
    Result tree = Qbx({"tree", path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    // The e-mail item that takes the note's place has an id of its own, so the old id no longer
    // occurs.
    EXPECT_EQ(tree.output.find(noteId), std::string::npos) << tree.output;
    const size_t carol = tree.output.find("Delivery ");
    ASSERT_NE(carol, std::string::npos) << tree.output;
    // The search starts at the delivery, so an e-mail item listed before it can't satisfy the
    // check.
    EXPECT_NE(tree.output.find("E-Mail ", carol), std::string::npos) << tree.output;

    // Nothing more to send: an unknown item is refused and nothing goes.
    Result unknown = Qbx({"mail", "send", "--file", path, "{00000000-0000-0000-0000-000000000001}"});
    EXPECT_NE(unknown.code, 0);
    // Still the two messages from before, so the refused command sent nothing.
    EXPECT_EQ(server.GetReceived().size(), 2u);
}

// Local mail between two processes: this one drops notes on its local-mail
// item for the user's stack, qbx mail receive (no account) takes them.
class QbxLocalMail : public ::testing::Test {
protected:
    // Writes the settings by hand and creates both data files. The documents are locals, so they
    // are gone when the constructor ends and no test starts qbx while this process still holds
    // them.
    QbxLocalMail()
    {
        fs::create_directories(m_sRoot + "/config/Quillbox");
        fs::create_directories(m_sRoot + "/shared");
        testsupport::WriteFile(m_sRoot + "/config/Quillbox/Quillbox.ini",
                               "[LocalMail]\nLocalMailStack=<" + m_sStack + ">\n");
        CDataFileDocument stack(&g_options);
        // EXPECT, not ASSERT: a fatal assertion returns from the function, which the language
        // doesn't allow in this form in a constructor.
        EXPECT_EQ(stack.Create(m_sStack), S_OK);
        CDataFileDocument mine(&g_options);
        EXPECT_EQ(mine.Create(m_sFile), S_OK);
    }
    void Drop(const std::vector<std::string>& captions)
    {
        ASSERT_TRUE(testsupport::DropOnLocalMail(m_sStack, captions));
    }
    int StackCount()
    {
        // Opened anew for each count, to see what the other process has saved, and released on
        // return so that the next qbx finds it free.
        CDataFileDocument stack(&g_options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
        EXPECT_TRUE(stack.Open(m_sStack)) << stack.GetFailureText();
        return stack.GetFileItem()->GetChildrenCount();
    }

    // The order of these three members matters: the paths below are built from m_sRoot, and
    // members are initialized in the order of their declaration.
    std::string m_sRoot = UseFreshFolders();
    std::string m_sStack = m_sRoot + "/shared/stack.wd3";
    std::string m_sFile = m_sRoot + "/mine.wd3";
};

TEST_F(QbxLocalMail, WhatAnotherProcessDropsArrivesOnceAtopTheInboxAndLeavesTheStack)
{
    Drop({"Minutes", "Agenda"});
    EXPECT_EQ(StackCount(), 2);
    Result first = Qbx({"mail", "receive", "--file", m_sFile});
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Local mail: Minutes[ann]"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Local mail: Agenda[ann]"), std::string::npos) << first.output;
    // Received notes are taken out of the stack, which is what keeps the next run from delivering
    // them again.
    EXPECT_EQ(StackCount(), 0);

    Drop({"Later"});
    Result second = Qbx({"mail", "receive", "--file", m_sFile});
    ASSERT_EQ(second.code, 0) << second.output;
    // The whole output is compared, so a second report of Minutes or Agenda would fail here.
    EXPECT_EQ(second.output, "Local mail: Later[ann]\n");
    Result third = Qbx({"mail", "receive", "--file", m_sFile});
    ASSERT_EQ(third.code, 0) << third.output;
    EXPECT_EQ(third.output.find("Local mail"), std::string::npos) << third.output;

    // Opened after the last qbx has ended, so the inbox is read as that process saved it.
    CDataFileDocument mine(&g_options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(mine.Open(m_sFile)) << mine.GetFailureText();
    CInboxNode* pInbox = mine.GetDocument().GetInbox();
    ASSERT_NE(pInbox, nullptr);
    std::vector<std::string> notes;
    for (int i = 0; i < pInbox->GetChildrenCount(); ++i) {
        auto* pItem = dynamic_cast<CElement*>(pInbox->GetChildren(0).GetNode(i));
        // The inbox may hold other kinds of items; only notes are compared.
        if (pItem->GetNodeType() != NT_NOTE)
            continue;
        notes.push_back(pItem->GetCaption());
        EXPECT_EQ(pItem->GetTodoLevel(), 2) << pItem->GetCaption();
        EXPECT_TRUE(pItem->IsNewMail()) << pItem->GetCaption();
        EXPECT_FALSE(pItem->IsWasRead()) << pItem->GetCaption();
    }
    // Each run puts its notes on top but keeps their order among themselves: the first leaves
    // Minutes, Agenda, and the second places Later above both.
    EXPECT_EQ(notes, (std::vector<std::string>{"Later[ann]", "Minutes[ann]", "Agenda[ann]"}));
}

}  // namespace
