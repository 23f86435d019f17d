// A new user's road through the desktop program under a real X server with a
// window manager, typed by xdotool, in the fresh folders of the test: an
// account made in the accounts dialog against a local dovecot (the password
// to a private keyring), mail received with the progress box up (and the
// status bar's new-mail indicator after, seen in its screenshot), a word of
// a mail searched for and the hit gone to (its window shows it), the file
// backed up, the program ended by Ctrl+Q; then a fresh qbx lists and finds
// the mail and opens the backup. A screenshot of each step goes to the
// screenshot folder: what the search map and the mail window show is seen
// there, not checked.
#include "host/tests/hostprocess.h"
#include "platform/mailwire/tests/servers.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Pa55-w0rd-road";

// What a program printed, without the "code:" RunProgram puts first; empty
// when it failed.
std::string Output(const std::vector<std::string>& argv)
{
    const std::string run = RunProgram(argv);
    if (run.rfind("0:", 0) != 0)
        return {};
    std::string out = run.substr(2);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string XdoTool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    return RunProgram(arguments);
}

// The first visible window whose name matches, waited for up to 30 s;
// empty when none came.
std::string WaitForWindow(const std::string& name)
{
    for (int i = 0; i < 600; ++i) {
        const std::string found = Output({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", name});
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Whether no visible window of the name is left, waited for up to 30 s.
bool WaitForNoWindow(const std::string& name)
{
    for (int i = 0; i < 300; ++i) {
        if (Output({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", name}).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The names of the visible windows, for a failure's message.
std::string VisibleWindows()
{
    return RunProgram({"/bin/sh", "-c",
                       "for w in $(xdotool search --onlyvisible --name .); do xdotool getwindowname $w; done"});
}

// The active window once it is another than that one, waited for up to
// 30 s (a message box has no name to search it by); empty when none came.
std::string WaitForOtherActive(const std::string& window)
{
    for (int i = 0; i < 300; ++i) {
        const std::string active = Output({"/usr/bin/xdotool", "getactivewindow"});
        if (!active.empty() && active != window)
            return active;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// Keys typed into the window, once it has the focus.
void Keys(const std::string& window, const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments{"windowactivate", "--sync", window, "key", "--delay", "60"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    const std::string run = XdoTool(arguments);
    EXPECT_EQ(run.rfind("0:", 0), 0u) << run;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Type(const std::string& text)
{
    const std::string run = XdoTool({"type", "--delay", "40", text});
    EXPECT_EQ(run.rfind("0:", 0), 0u) << run;
}

// Passes a connection to the server on, but keeps what the server says
// (its greeting first) until released: the receipt then lasts until the
// test has seen the progress box, however fast the mail would come.
class CHeldRelay {
public:
    explicit CHeldRelay(int serverPort) : m_nServerPort(serverPort)
    {
        m_listener = mailtest::ListenOnLoopback(m_nPort);
        if (m_listener < 0)
            throw std::runtime_error("no relay port");
        m_thread = std::thread([this] { Run(); });
    }
    ~CHeldRelay()
    {
        m_bStop = true;
        m_thread.join();
        ::close(m_listener);
    }
    CHeldRelay(const CHeldRelay&) = delete;
    CHeldRelay& operator=(const CHeldRelay&) = delete;

    int GetPort() const { return m_nPort; }
    void Release() { m_bReleased = true; }

private:
    struct Pair {
        int client;
        int server;
    };

    void Run()
    {
        std::vector<Pair> pairs;
        while (!m_bStop) {
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Pair& pair : pairs) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, static_cast<short>(m_bReleased ? POLLIN : 0), 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                const bool open = !(fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) ||
                                  Pass(pairs[i].client, pairs[i].server);
                if (open && (!(fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) ||
                             Pass(pairs[i].server, pairs[i].client)))
                    continue;
                ::close(pairs[i].client);
                ::close(pairs[i].server);
                pairs[i].client = -1;
            }
            std::erase_if(pairs, [](const Pair& pair) { return pair.client < 0; });
            // After the pairs: a new one has no entry in this round's list.
            if (fds[0].revents & POLLIN)
                Accept(pairs);
        }
        for (const Pair& pair : pairs) {
            ::close(pair.client);
            ::close(pair.server);
        }
    }

    void Accept(std::vector<Pair>& pairs) const
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_nServerPort));
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs.push_back({client, server});
    }

    // Whether the connection is still open once what came is passed on.
    static bool Pass(int from, int to)
    {
        char buffer[16384];
        const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    int m_nServerPort;
    int m_listener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bReleased{false};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

class DesktopUserRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (the test runs under xvfb-run)";
        m_sShots = QBX_SCREENSHOT_DIR;
        fs::create_directories(m_sShots);
        // The window manager gives the focus that xdotool types into.
        m_pManager = std::make_unique<testsupport::CChildProcess>(std::vector<std::string>{"/usr/bin/openbox"});
        for (int i = 0; i < 50 && Output({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") ==
                                       std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void TearDown() override
    {
        if (HasFailure())
            Shot("failed");
        if (m_pProgram)
            m_pProgram->Kill(SIGKILL);
        m_pProgram.reset();
        m_pManager.reset();
    }
    void Shot(const std::string& step)
    {
        const std::string path = m_sShots + "/desktop_user_road_" + std::to_string(++m_nShot) + "_" + step + ".png";
        const std::string run = RunProgram({"/usr/bin/import", "-window", "root", path});
        EXPECT_EQ(run.rfind("0:", 0), 0u) << run;
    }

    std::string m_sShots;
    int m_nShot = 0;
    std::unique_ptr<testsupport::CChildProcess> m_pManager;
    std::unique_ptr<testsupport::CChildProcess> m_pProgram;
};

TEST_F(DesktopUserRoad, AccountReceiveReadSearchAndBackup)
{
    mailtest::CDovecotServer server;
    server.AddUser("ada", kPassword);
    server.AddMessage("ada", "From: Sender <sender@example.org>\r\nTo: ada@example.org\r\nSubject: Greetings\r\n"
                             "Message-ID: <greetings@example.org>\r\nDate: Mon, 7 Dec 2026 10:00:00 +0100\r\n\r\n"
                             "The marigolds are out in the garden.\r\n");
    // Behind it more mail, which the program takes through a relay that
    // holds the server's words until the progress box has been seen: a
    // fast receipt would otherwise be over before xdotool finds the box.
    CHeldRelay relay(server.GetPort());
    for (int i = 0; i < 300; ++i)
        server.AddMessage("ada", "From: list@example.org\r\nTo: ada@example.org\r\nSubject: Digest " +
                                     std::to_string(i) + "\r\nMessage-ID: <digest" + std::to_string(i) +
                                     "@example.org>\r\n\r\nNothing new today.\r\n");
    // The user asked for the progress box while mail comes, and for
    // backups into a folder (no dialog of the desktop sets them up yet).
    const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbox/Quillbox.ini";
    const std::string backups = std::string(std::getenv("HOME")) + "/backups";
    fs::create_directories(fs::path(settings).parent_path());
    testsupport::WriteFile(settings, "\r\n[Email]\r\nAutoShowReceivingProgress=1\r\n\r\n[SavingGroup]\r\n"
                                     "SeriesBackupPath=<" + backups + ">\r\nNumberOfBaks=3\r\n");

    m_pProgram = std::make_unique<testsupport::CChildProcess>(std::vector<std::string>{QBX_DESKTOP_PROGRAM});
    const std::string main = WaitForWindow("^Quillbox 11");
    ASSERT_FALSE(main.empty()) << "no main window";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("started");

    // Mail > Accounts... > New..., the account's fields in their order.
    Keys(main, {"alt+m", "c"});
    const std::string accounts = WaitForWindow("^Mail Accounts$");
    ASSERT_FALSE(accounts.empty());
    Keys(accounts, {"alt+n"});
    const std::string properties = WaitForWindow("^E-mail Account$");
    ASSERT_FALSE(properties.empty());
    Type("Home");
    Keys(properties, {"Tab"});
    Type("Ada");
    Keys(properties, {"Tab"});
    Type("ada@example.org");
    Keys(properties, {"Tab", "Tab", "Tab"});
    Type("127.0.0.1");
    Keys(properties, {"Tab"});
    Type("ada");
    Keys(properties, {"Tab"});
    Type(kPassword);
    Shot("account");
    Keys(properties, {"alt+d"});
    const std::string advanced = WaitForWindow("^E-mail account: advanced options$");
    ASSERT_FALSE(advanced.empty());
    // The local server speaks POP3 without TLS on its port: the SSL box is
    // the one after the SPA box (whose key toggles it, so twice); the port
    // six stops on (the four ways to log in, the outgoing SSL box).
    Keys(advanced, {"alt+u", "alt+u", "Tab", "space", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a"});
    Type(std::to_string(relay.GetPort()));
    Shot("advanced");
    Keys(advanced, {"Return"});
    // Asked whether the password may go in clear to this server: yes.
    const std::string question = WaitForOtherActive(advanced);
    ASSERT_FALSE(question.empty()) << VisibleWindows();
    Shot("plain_password");
    Keys(question, {"alt+y"});
    ASSERT_TRUE(WaitForNoWindow("^E-mail account: advanced options$"));
    // Back in the password field, Return for OK.
    Keys(properties, {"Return"});
    ASSERT_TRUE(WaitForNoWindow("^E-mail Account$"));
    Shot("accounts");
    Keys(accounts, {"Escape"});
    ASSERT_TRUE(WaitForNoWindow("^Mail Accounts$"));

    // Mail > Receive; the frame saves what came once the transfer is over.
    Keys(main, {"alt+m", "r"});
    const std::string progress = WaitForWindow("Receiving Progress");
    EXPECT_FALSE(progress.empty()) << "no progress box: " << VisibleWindows();
    relay.Release();
    Shot("receiving");
    const std::string file = std::string(std::getenv("XDG_DATA_HOME")) + "/Quillbox/Quillbox.wd3";
    std::string tree;
    for (int i = 0; i < 200 && tree.find("Digest 299") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tree = RunProgram({QBX_PROGRAM, "tree", file});
    }
    // The status bar's indicator tells of the new mail.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("new_mail");
    EXPECT_NE(tree.find("Greetings"), std::string::npos) << tree;

    // Search > Find Items... for a word of the mail; Go To makes the hit
    // current, and it shows in its window.
    Keys(main, {"ctrl+shift+f"});
    const std::string search = WaitForWindow("^Find Items$");
    ASSERT_FALSE(search.empty()) << VisibleWindows();
    Type("marigolds");
    Keys(search, {"Return"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("found");
    Keys(search, {"alt+g"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("read");
    Keys(search, {"Escape"});
    ASSERT_TRUE(WaitForNoWindow("^Find Items$"));

    // File > Backup...; the box says where it went.
    Keys(main, {"alt+f", "b"});
    const std::string done = WaitForOtherActive(main);
    ASSERT_FALSE(done.empty());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("backed_up");
    Keys(done, {"Return"});
    ASSERT_TRUE(WaitForOtherActive(done) == main);

    // Ctrl+Q ends the program; a fresh qbx lists and finds the mail.
    Keys(main, {"ctrl+q"});
    ASSERT_TRUE(m_pProgram->WaitFor(30000)) << "the program did not end";
    EXPECT_EQ(m_pProgram->Wait(), 0);
    m_pProgram.reset();
    tree = RunProgram({QBX_PROGRAM, "tree", file});
    EXPECT_EQ(tree.rfind("0:", 0), 0u) << tree;
    EXPECT_NE(tree.find("Greetings"), std::string::npos) << tree;
    const std::string found = RunProgram({QBX_PROGRAM, "search", "marigolds", file});
    EXPECT_NE(found.find("Greetings"), std::string::npos) << found;
    // Each backup made opens in a fresh qbx without damage.
    int checked = 0;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(backups, ignored))
        if (entry.is_regular_file()) {
            const std::string check = RunProgram({QBX_PROGRAM, "check", entry.path().string()});
            EXPECT_NE(check.find("no damage found"), std::string::npos) << check;
            ++checked;
        }
    EXPECT_GE(checked, 1) << "no backup in " << backups;
    const std::string settingsText = testsupport::ReadFile(settings);
    EXPECT_EQ(settingsText.find(kPassword), std::string::npos) << "the password went to the secret store";
}

}  // namespace
