// One quillbox a user: the command line as a table, then the real program
// offscreen in this test's folders, a second quillbox handing it data files
// and mailto: addresses, read back by qbx after the first ends.
#include "host/quillbox/start/StartLine.h"
#include "host/tests/hostprocess.h"
#include "servers/sendto/HandOver.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LineRow {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> qt;         // after the program's name
    std::vector<std::string> requests;
    std::string error;
};

class StartLineRows : public ::testing::TestWithParam<LineRow> {};

TEST_P(StartLineRows, SplitsQtsOptionsFromTheRequests)
{
    std::vector<std::string> arguments = {"quillbox"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const quillbox::StartLine line = quillbox::ParseStartLine(arguments, "/home/ann");
    EXPECT_EQ(line.error, GetParam().error);
    if (!GetParam().error.empty())
        return;
    std::vector<std::string> qt = {"quillbox"};
    qt.insert(qt.end(), GetParam().qt.begin(), GetParam().qt.end());
    EXPECT_EQ(line.qtArguments, qt);
    EXPECT_EQ(line.requests, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartLineRows,
    ::testing::Values(
        LineRow {"Nothing", {}, {}, {}, ""},
        LineRow {"ARelativeFile", {"d.wd3"}, {}, {"/home/ann/d.wd3"}, ""},
        LineRow {"AnAbsoluteFileCleaned", {"/tmp/../srv/./d.wd3"}, {}, {"/srv/d.wd3"}, ""},
        LineRow {"AFileUrl", {"file:///tmp/a%20b.wd3"}, {}, {"/tmp/a b.wd3"}, ""},
        LineRow {"AFileUrlOfAnotherHost", {"file://elsewhere/a.wd3"}, {}, {"file://elsewhere/a.wd3"}, ""},
        LineRow {"AnotherScheme", {"https://example.org/a.wd3"}, {}, {"https://example.org/a.wd3"}, ""},
        LineRow {"MailtoForms", {"mailto:a@x.org", "/mailto:b@x.org"}, {}, {"mailto:a@x.org", "/mailto:b@x.org"}, ""},
        LineRow {"ComposeAlone", {"--compose"}, {}, {"mailto:"}, ""},
        LineRow {"ComposeWithAnAddress", {"--compose", "mailto:a@x.org?subject=S"}, {}, {"mailto:a@x.org?subject=S"}, ""},
        LineRow {"QtsOwnOptions",
                 {"-style", "fusion", "-session", "ID1", "-reverse", "--qwindowgeometry", "640x480", "-platform=offscreen",
                  "x.wd3"},
                 {"-style", "fusion", "-session", "ID1", "-reverse", "--qwindowgeometry", "640x480", "-platform=offscreen"},
                 {"/home/ann/x.wd3"},
                 ""},
        LineRow {"AQtOptionWithoutItsValue", {"-style"}, {}, {}, "the option '-style' needs a value"},
        LineRow {"AnUnknownOption", {"--bogus", "d.wd3"}, {}, {}, "unknown option '--bogus'"}),
    RowName<LineRow>);

// The first quillbox, offscreen in this test's folders; ended by SIGTERM,
// which saves a changed file without asking.
class DesktopHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::MakeTempFolder("handover");
        m_first = std::make_unique<testsupport::CChildProcess>(std::vector<std::string> {QUILLBOX_PROGRAM});
        ASSERT_TRUE(WaitForReceivers(1)) << "the first quillbox lists no receiver";
    }
    void TearDown() override
    {
        if (m_first) {
            m_first->Kill(SIGTERM);
            m_first->Wait();
        }
    }

    static bool WaitForReceivers(std::size_t count)
    {
        const std::string listing = sendtolib::GetHandOverFolder() + "/" + sendtolib::kListingName;
        for (int i = 0; i < 1000; ++i) {
            if (testsupport::FileExists(listing) && sendtolib::ParseListing(testsupport::ReadFile(listing)).size() == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Ends the first quillbox; its exit code.
    int EndFirst()
    {
        m_first->Kill(SIGTERM);
        const int code = m_first->Wait();
        m_first.reset();
        return code;
    }

    std::string m_folder;
    std::unique_ptr<testsupport::CChildProcess> m_first;
};

TEST_F(DesktopHandOver, ALaterQuillboxHandsItsFilesAndAddressesToTheFirst)
{
    const std::string file = m_folder + "/other.wd3";
    ASSERT_EQ(MakeDataFile(file).substr(0, 2), "0:");
    // A file, Qt's own options beside it, then the same file again with a
    // message to compose in it: each later quillbox ends at once.
    EXPECT_EQ(RunProgram({QUILLBOX_PROGRAM, "-style", "fusion", "-session", "S1", "file://" + file}), "0:");
    EXPECT_EQ(RunProgram({QUILLBOX_PROGRAM, file,
                          "mailto:ann@example.org?cc=bob@example.org&subject=Hi%20there&body=Line%20one%0D%0ALine%20two"}),
              "0:");
    EXPECT_EQ(RunProgram({QUILLBOX_PROGRAM, "--compose"}), "0:");
    // A compose request that does not parse makes nothing.
    EXPECT_EQ(RunProgram({QUILLBOX_PROGRAM, "mailto:x@example.org?subject"}), "0:");
    EXPECT_TRUE(WaitForReceivers(1));
    EXPECT_EQ(EndFirst(), 0);

    const std::string tree = RunProgram({QBX_PROGRAM, "tree", file});
    ASSERT_EQ(tree.substr(0, 2), "0:") << tree;
    std::vector<std::string> mails;
    for (const std::string& row : testsupport::SplitLines(tree))
        if (row.find("E-Mail {") != std::string::npos)
            mails.push_back(row.substr(row.find('{'), 38));
    ASSERT_EQ(mails.size(), 2u) << tree;
    const std::string first = RunProgram({QBX_PROGRAM, "show", file, mails[0]});
    EXPECT_NE(first.find("Subject: Hi there\n"), std::string::npos) << first;
    EXPECT_NE(first.find("To: ann@example.org\n"), std::string::npos) << first;
    EXPECT_NE(first.find("bob@example.org"), std::string::npos) << first;
    EXPECT_NE(first.find("Line one\nLine two"), std::string::npos) << first;
    // The default data file got none of them.
    const std::string home = RunProgram({QBX_PROGRAM, "tree"});
    EXPECT_EQ(home.find("E-Mail"), std::string::npos) << home;
}

TEST_F(DesktopHandOver, TheHandingOverQuillboxLoadsNoDrawingEngine)
{
    const std::string log = m_folder + "/loaded";
    EXPECT_EQ(RunProgram({"/usr/bin/env", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log, QUILLBOX_PROGRAM, "--compose"}),
              "0:");
    std::string loaded;
    for (const std::string& name : testsupport::ListFolder(m_folder))
        if (name.rfind("loaded", 0) == 0)
            loaded += testsupport::ReadFile(m_folder + "/" + name);
    ASSERT_NE(loaded.find("libsendto.so"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("libplatform_gdiqt.so"), std::string::npos);
    EXPECT_EQ(loaded.find("libqxcb.so"), std::string::npos);
    EXPECT_EQ(loaded.find("libqoffscreen.so"), std::string::npos);
}

// A whole start with the update check off (the default) maps no libcurl:
// the update server opens it at its first transfer only.
TEST_F(DesktopHandOver, AStartWithoutTheUpdateCheckMapsNoLibcurl)
{
    EXPECT_EQ(EndFirst(), 0);
    ASSERT_TRUE(WaitForReceivers(0));
    const std::string log = m_folder + "/started";
    m_first = std::make_unique<testsupport::CChildProcess>(
        std::vector<std::string>{"/usr/bin/env", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log, QUILLBOX_PROGRAM});
    ASSERT_TRUE(WaitForReceivers(1)) << "the quillbox under LD_DEBUG lists no receiver";
    EXPECT_EQ(EndFirst(), 0);
    std::string loaded;
    for (const std::string& name : testsupport::ListFolder(m_folder))
        if (name.rfind("started", 0) == 0)
            loaded += testsupport::ReadFile(m_folder + "/" + name);
    // The log sees what a start maps: its drawing engine and the servers.
    ASSERT_NE(loaded.find("libqoffscreen.so"), std::string::npos) << loaded.substr(0, 2000);
    ASSERT_NE(loaded.find("libpatchwatch.so"), std::string::npos);
    EXPECT_EQ(loaded.find("libcurl"), std::string::npos);
}

TEST_F(DesktopHandOver, AWrongLineIsRefusedWithoutHandingAnythingOver)
{
    const std::string refused = RunProgram({QUILLBOX_PROGRAM, "--bogus"});
    EXPECT_EQ(refused.substr(0, 2), "2:") << refused;
    EXPECT_NE(refused.find("unknown option"), std::string::npos) << refused;
    EXPECT_EQ(EndFirst(), 0);
    // Ended, the first is off the listing.
    EXPECT_TRUE(WaitForReceivers(0));
}

}  // namespace
