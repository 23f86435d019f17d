// The installed quillbox as the desktop's tools start it, under a real X
// server: xdg-open of data files and xdg-email reach one running quillbox;
// with none running, one starts. Read back by qbx after it ends.
#include "host/tests/hostprocess.h"
#include "servers/sendto/HandOver.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DesktopXdg : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        m_top = testsupport::MakeTempFolder("xdg");
        m_prefix = m_top + "/prefix";
        std::string log;
        ASSERT_EQ(testsupport::RunProcess({QBX_CMAKE, "--install", QBX_BUILD_DIR, "--prefix", m_prefix}, &log), 0) << log;
        m_files = m_top + "/files";
        fs::create_directories(m_files);
        for (const char* name : {"a.wd3", "b.wd3"})
            ASSERT_EQ(Run({m_prefix + "/bin/qbx", "new", m_files + "/" + name}).substr(0, 2), "0:");
        ASSERT_EQ(Run({"xdg-mime", "default", "org.quillbox.Quillbox.desktop", "x-scheme-handler/mailto"}), "0:");
    }

    void TearDown() override
    {
        for (pid_t pid : Running())
            ::kill(pid, SIGKILL);
    }

    // A command in a desktop that sees the prefix, with this test's folders;
    // the toolkit draws on the X server.
    std::string Run(const std::vector<std::string>& command)
    {
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "QT_QPA_PLATFORM",
                                         "PATH=" + m_prefix + "/bin:/usr/bin:/bin",
                                         "XDG_DATA_DIRS=" + m_prefix + "/share:/usr/share", "XDG_CURRENT_DESKTOP=GNOME",
                                         "GIO_USE_VFS=local"};
        argv.insert(argv.end(), command.begin(), command.end());
        return RunProgram(argv);
    }

    // A command that starts quillbox, which outlives it: its output goes to
    // a file, so that nothing waits for quillbox to close a pipe. Its code.
    std::string Launch(const std::vector<std::string>& command)
    {
        std::vector<std::string> line = {"/bin/sh", "-c", "log=$1; shift; exec \"$@\" >>\"$log\" 2>&1", "sh",
                                         m_top + "/launched.log"};
        line.insert(line.end(), command.begin(), command.end());
        return Run(line);
    }

    static std::vector<std::uint32_t> Receivers()
    {
        const std::string listing = sendtolib::GetHandOverFolder() + "/" + sendtolib::kListingName;
        return testsupport::FileExists(listing) ? sendtolib::ParseListing(testsupport::ReadFile(listing))
                                                : std::vector<std::uint32_t>();
    }

    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The installed quillbox processes of this test.
    std::vector<pid_t> Running() const
    {
        std::vector<pid_t> pids;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
            if (!error && exe == fs::path(m_prefix + "/bin/quillbox"))
                pids.push_back(std::stoi(name));
        }
        return pids;
    }

    // Ends the running quillbox as the desktop does; true when it ended.
    bool EndRunning()
    {
        const std::vector<pid_t> pids = Running();
        if (pids.size() != 1)
            return false;
        ::kill(pids[0], SIGTERM);
        return WaitFor([&] { return Running().empty(); });
    }

    std::string m_top;
    std::string m_prefix;
    std::string m_files;
};

TEST_F(DesktopXdg, XdgOpenAndXdgEmailReachOneRunningQuillbox)
{
    // The first xdg-open starts the installed quillbox on the file.
    ASSERT_EQ(Launch({"xdg-open", m_files + "/a.wd3"}), "0:");
    ASSERT_TRUE(WaitFor([] { return Receivers().size() == 1; }));
    const std::string window = Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Quillbox"});
    ASSERT_EQ(window.substr(0, 2), "0:") << window;
    // The window carries the program's icon.
    const std::string wid = testsupport::SplitLines(window.substr(2)).at(0);
    const std::string icon = Run({"xprop", "-id", wid, "_NET_WM_ICON"});
    EXPECT_EQ(icon.rfind("0:_NET_WM_ICON(CARDINAL) = \tIcon (", 0), 0u) << icon.substr(0, 200);
    const std::string name = Run({"xprop", "-id", wid, "WM_CLASS"});
    EXPECT_NE(name.find("\"quillbox\""), std::string::npos) << name;
    fs::create_directories(QBX_SCREENSHOT_DIR);
    Run({"import", "-window", "root", std::string(QBX_SCREENSHOT_DIR) + "/desktop_xdg_open.png"});
    const std::uint32_t first = Receivers()[0];

    // Another file and then the same one again go to the same process.
    EXPECT_EQ(Launch({"xdg-open", m_files + "/b.wd3"}), "0:");
    EXPECT_EQ(Launch({"xdg-open", m_files + "/b.wd3"}), "0:");
    // A message with its subject and body goes into the open file.
    testsupport::WriteFile(m_files + "/notes.txt", "some notes\n");
    EXPECT_EQ(Launch({"xdg-email", "--subject", "Hi there", "--body", "Two words", "--attach", m_files + "/notes.txt",
                   "ann@example.org"}),
              "0:");
    // The file is attached once the user says Yes to the question naming it.
    const std::string question = Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillbox 11$"});
    ASSERT_EQ(question.substr(0, 2), "0:") << question;
    const std::string box = testsupport::SplitLines(question.substr(2)).at(0);
    Run({"import", "-window", "root", std::string(QBX_SCREENSHOT_DIR) + "/desktop_xdg_email_question.png"});
    EXPECT_EQ(Run({"xdotool", "windowfocus", "--sync", box, "key", "alt+y"}), "0:");
    EXPECT_TRUE(WaitFor([&] { return Run({"xdotool", "search", "--onlyvisible", "--name", "^Quillbox 11$"}) != question; }));
    EXPECT_EQ(Receivers(), std::vector<std::uint32_t> {first});
    // The quillboxes the tools started hand over and end.
    EXPECT_TRUE(WaitFor([&] { return Running().size() == 1; }));
    ASSERT_TRUE(EndRunning());

    std::vector<std::string> mails;
    for (const std::string& row : testsupport::SplitLines(Run({m_prefix + "/bin/qbx", "tree", m_files + "/b.wd3"})))
        if (row.find("E-Mail {") != std::string::npos)
            mails.push_back(row.substr(row.find('{'), 38));
    ASSERT_EQ(mails.size(), 1u);
    const std::string shown = Run({m_prefix + "/bin/qbx", "show", m_files + "/b.wd3", mails[0]});
    EXPECT_NE(shown.find("Subject: Hi there\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("To: ann@example.org\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Two words"), std::string::npos) << shown;
    EXPECT_NE(shown.find("notes.txt"), std::string::npos) << shown;
    EXPECT_EQ(Run({m_prefix + "/bin/qbx", "tree", m_files + "/a.wd3"}).find("E-Mail"), std::string::npos);

    // With none running, xdg-email starts one, which makes the message in
    // the default data file.
    EXPECT_EQ(Launch({"xdg-email", "--subject", "Later", "bob@example.org"}), "0:");
    ASSERT_TRUE(WaitFor([] { return Receivers().size() == 1; }));
    ASSERT_TRUE(WaitFor([&] {
        return testsupport::FileExists(std::string(std::getenv("XDG_DATA_HOME")) + "/Quillbox/Quillbox.wd3");
    }));
    ASSERT_TRUE(EndRunning());
    const std::string home = Run({m_prefix + "/bin/qbx", "tree"});
    EXPECT_NE(home.find("E-Mail {"), std::string::npos) << home;
    EXPECT_NE(home.find("Later"), std::string::npos) << home;
}

}  // namespace

namespace {

// The desktop's request to end (SIGTERM) while the question about a
// message's files is open closes the question and ends as Quit does.
TEST_F(DesktopXdg, AnEndRequestWhileTheAttachmentQuestionIsOpenEndsQuillbox)
{
    testsupport::WriteFile(m_files + "/notes.txt", "some notes\n");
    // Started as the first, quillbox runs on: its output is not waited for.
    testsupport::CChildProcess first({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", m_prefix + "/bin/quillbox",
                                      "mailto:ann@example.org?subject=Asked&attach=" + m_files + "/notes.txt"});
    const std::string question = Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillbox 11$"});
    ASSERT_EQ(question.substr(0, 2), "0:") << question;
    ASSERT_TRUE(EndRunning());
    EXPECT_EQ(first.Wait(), 0);
    const std::string home = Run({m_prefix + "/bin/qbx", "tree"});
    EXPECT_NE(home.find("Asked"), std::string::npos) << home;
}

}  // namespace
