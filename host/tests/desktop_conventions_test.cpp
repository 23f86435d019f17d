// What a Linux user and a packager expect of the installed programs, tried
// as they would: quillbox under a real X server (the binary runs under
// xvfb-run inside dbus-run-session) takes a file beside Qt's own options,
// shows its icon and tells a due reminder to the desktop's notification
// service when there is no tray; the manual pages are clean to mandoc; the
// programs are built hardened, as lintian reads a package of them.
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;

// Runs a command; its code and its standard output.
std::string Exec(const std::vector<std::string>& command)
{
    std::string out;
    const int code = RunProcess(command, &out);
    return std::to_string(code) + ":" + out;
}

bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class DesktopConventions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_top = testsupport::MakeTempFolder("conventions");
        s_prefix = s_top + "/prefix";
        std::string log;
        ASSERT_EQ(RunProcess({QBX_CMAKE, "--install", QBX_BUILD_DIR, "--prefix", s_prefix}, &log), 0) << log;
    }

    static std::string s_top;
    static std::string s_prefix;
};

std::string DesktopConventions::s_top;
std::string DesktopConventions::s_prefix;

TEST_F(DesktopConventions, QuillboxTakesAFileBesideQtsOptionsShowsItsIconAndTellsADueReminder)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs an X server and a private session bus (xvfb-run in dbus-run-session)";
    const std::string qbx = s_prefix + "/bin/qbx";
    const std::string file = s_top + "/plants.wd3";
    ASSERT_EQ(Exec({qbx, "new", file}).substr(0, 2), "0:");
    const std::string added = Exec({qbx, "add", file, "--kind", "note", "--caption", "Water the plants",
                                "--text", "in the morning"});
    ASSERT_EQ(added.substr(0, 2), "0:") << added;
    const std::vector<std::string> lines = testsupport::SplitLines(added.substr(2));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(Exec({qbx, "remind", file, lines.back(), "2020-01-01 09:00"}).substr(0, 2), "0:");

    const std::string record = s_top + "/notices.jsonl";
    testsupport::CChildProcess service({QBX_PYTHON3, QBX_NOTIFICATION_SERVER, record});
    ASSERT_TRUE(WaitFor([&] { return testsupport::FileExists(record); })) << "the notification service did not start";

    // Qt's options, with and without a value, around the file; no tray on
    // this X server.
    testsupport::CChildProcess quillbox({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", s_prefix + "/bin/quillbox", "-style",
                                         "fusion", file, "-session", "1a2b3c4d5e", "-reverse"});
    const std::string window = Exec({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "plants\\.wd3"});
    ASSERT_EQ(window.substr(0, 2), "0:") << window;
    const std::string wid = testsupport::SplitLines(window.substr(2)).at(0);
    const std::string icon = Exec({"/usr/bin/xprop", "-id", wid, "_NET_WM_ICON"});
    EXPECT_EQ(icon.rfind("0:_NET_WM_ICON(CARDINAL) = \tIcon (", 0), 0u) << icon.substr(0, 200);

    // The reminder was due before the start: the first idle check tells it.
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadFile(record).find("\"Notify\"") != std::string::npos; }))
        << testsupport::ReadFile(record);
    const std::string calls = testsupport::ReadFile(record);
    EXPECT_NE(calls.find("\"summary\": \"Water the plants\""), std::string::npos) << calls;
    EXPECT_NE(calls.find("\"body\": \"Reminder\""), std::string::npos) << calls;
    EXPECT_NE(calls.find("\"desktop-entry\": \"" QBX_APP_ID "\""), std::string::npos) << calls;

    quillbox.Kill(SIGTERM);
    EXPECT_EQ(quillbox.Wait(), 0);
    // The reminder fell due and the file was saved so: nothing is due now.
    EXPECT_EQ(Exec({qbx, "due", file}), "0:");
}

TEST_F(DesktopConventions, BothManualPagesAreWholeAndCleanToMandoc)
{
    for (const char* name : {"qbx.1", "quillbox.1"}) {
        const std::string page = s_prefix + "/share/man/man1/" + name;
        std::string out;
        EXPECT_EQ(RunProcess({"/usr/bin/mandoc", "-Tlint", page}, &out), 0) << name << "\n" << out;
        EXPECT_EQ(out, "") << name;
        ASSERT_EQ(RunProcess({"/usr/bin/mandoc", "-Thtml", page}, &out), 0) << name;
        for (const char* section : {"id=\"NAME\"", "id=\"SYNOPSIS\"", "id=\"DESCRIPTION\"", "id=\"ENVIRONMENT\"",
                                    "id=\"FILES\"", "id=\"EXIT_STATUS\"", "id=\"SEE_ALSO\""})
            EXPECT_NE(out.find(section), std::string::npos) << name << " has no " << section;
    }
}

// A package of the installed tree, as a packager would make it.
std::string MakePackage(const std::string& folder, const std::string& name, const std::string& stage)
{
    fs::create_directories(stage + "/DEBIAN");
    testsupport::WriteFile(stage + "/DEBIAN/control", "Package: " + name +
                                                          "\nVersion: 1.0\nArchitecture: amd64\n"
                                                          "Maintainer: Tests <tests@example.org>\n"
                                                          "Description: hardening check\n of the installed tree\n");
    const std::string deb = folder + "/" + name + ".deb";
    std::string out;
    EXPECT_EQ(RunProcess({"/usr/bin/dpkg-deb", "--root-owner-group", "--build", stage, deb}, &out), 0) << out;
    return deb;
}

std::string HardeningTags(const std::string& deb)
{
    std::string out;
    EXPECT_EQ(RunProcess({"/usr/bin/lintian", "--display-info", "--no-tag-display-limit", "--tags",
                          "hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie",
                          deb},
                         &out),
              0)
        << out;
    return out;
}

TEST_F(DesktopConventions, LintianFindsNoHardeningTagInAPackageOfTheInstalledTree)
{
    const std::string folder = testsupport::MakeTempFolder("package");
    const std::string stage = folder + "/stage";
    std::string log;
    ASSERT_EQ(RunProcess({"/usr/bin/env", "DESTDIR=" + stage, QBX_CMAKE, "--install", QBX_BUILD_DIR, "--prefix", "/usr"},
                         &log),
              0)
        << log;
    // Fortified calls are the ones whose buffer size the compiler knows; a
    // library with none is told as an info tag (which lintian itself calls a
    // possible false positive), though every object is built for them. The
    // programs, and every other tag, must not be named.
    std::istringstream lines(HardeningTags(MakePackage(folder, "quillbox", stage)));
    std::string named;
    for (std::string line; std::getline(lines, line);) {
        const std::string library = "I: quillbox: hardening-no-fortify-functions [usr/lib/quillbox/lib";
        const bool bLibrary = line.rfind(library, 0) == 0 && line.size() > library.size() + 4 &&
                              line.compare(line.size() - 4, 4, ".so]") == 0;
        if (!bLibrary)
            named += line + "\n";
    }
    EXPECT_EQ(named, "");

    // lintian does see them: a program built without.
    const std::string plain = folder + "/plain";
    fs::create_directories(plain + "/usr/bin");
    testsupport::WriteFile(folder + "/plain.c", "#include <stdio.h>\n#include <string.h>\n"
                                                "int main(int argc, char** argv) { char b[16]; (void)argc;\n"
                                                "  strcpy(b, argv[0]); printf(\"%s\\n\", b); return 0; }\n");
    ASSERT_EQ(RunProcess({"/usr/bin/gcc", "-O2", "-U_FORTIFY_SOURCE", "-fno-stack-protector", "-Wl,-z,lazy",
                          "-Wl,-z,norelro", "-o", plain + "/usr/bin/plain", folder + "/plain.c"}),
              0);
    const std::string tags = HardeningTags(MakePackage(folder, "plain", plain));
    for (const char* tag : {"hardening-no-relro", "hardening-no-bindnow", "hardening-no-fortify-functions"})
        EXPECT_NE(tags.find(tag), std::string::npos) << tag << " in\n" << tags;

    // The stack protector, which lintian does not read: both programs call
    // its check.
    for (const char* program : {"qbx", "quillbox"}) {
        std::string symbols;
        ASSERT_EQ(RunProcess({"/usr/bin/readelf", "--wide", "--dyn-syms", stage + "/usr/bin/" + program}, &symbols), 0);
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
    }
}

}  // namespace
