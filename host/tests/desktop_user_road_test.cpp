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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
    // Behind it enough mail that the receipt lasts while one looks.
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
    Type(std::to_string(server.GetPort()));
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
