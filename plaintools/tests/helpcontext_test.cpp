/*
 * Checks which address the help command opens and how an address reaches the desktop's opener
 * program. The first tests hold a recording opener, so the targets of ShowHelp land in a list that
 * can be compared. The topic given to SetHelpContext stays in force for later calls and is shared
 * with other processes, so the order of calls in a test decides what is expected. The
 * DesktopOpener tests start a real program instead, a small script that writes down what it was
 * given.
 */
#include "plaintools/HelpContext.h"

#include "platform/ui/opener.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

std::string GeneralPage()
{
    return GetHelpSiteAddress() + "/software/help.html";
}

TEST(HelpContext, WithoutATopicTheGeneralPageOpens)
{
    ui::CScopedRecordingOpener opener;
    ShowHelp();
    SetHelpContext("https://help.example/software/Printing/page-layout.html");
    // Null clears the topic, as the empty string does further down, so neither topic set here may
    // turn up among the targets.
    SetHelpContext(nullptr);
    ShowHelp();
    SetHelpContext("x");
    SetHelpContext("");
    ShowHelp();
    EXPECT_EQ(opener.GetTargets(), (std::vector<std::string>{GeneralPage(), GeneralPage(), GeneralPage()}));
    EXPECT_EQ(GeneralPage().substr(GeneralPage().size() - 19), "/software/help.html");
}

TEST(HelpContext, ALongTopicIsKeptAsItsFirst1023Bytes)
{
    ui::CScopedRecordingOpener opener;
    std::string topic(2000, 't');
    SetHelpContext(topic.c_str());
    ShowHelp();
    // A character of two bytes that would straddle the limit goes whole.
    std::string accented = std::string(1022, 'a') + "\xC3\xA9" + "zz";
    SetHelpContext(accented.c_str());
    ShowHelp();
    ASSERT_EQ(opener.GetTargets().size(), 2u);
    EXPECT_EQ(opener.GetTargets()[0], topic.substr(0, 1023));
    EXPECT_EQ(opener.GetTargets()[1], std::string(1022, 'a'));
}

TEST(HelpContext, ATopicSetByOneProcessOpensInAnother)
{
    ui::CScopedRecordingOpener opener;
    SetHelpContext("mine");
    ASSERT_EQ(testsupport::RunProcess({FILES_CHILD, "topic", "https://help.example/software/Editing/a.html"}), 0);
    ShowHelp();
    // An address passed directly is opened in place of the topic that is still set.
    ShowHelp("https://help.example/software/direct.html");
    EXPECT_EQ(opener.GetTargets(), (std::vector<std::string>{"https://help.example/software/Editing/a.html",
                                                             "https://help.example/software/direct.html"}));
}

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_csFolder = testsupport::MakeTempFolder("bin");
        m_csOutput = m_csFolder + "/opened";
        // The script records its argument count and first argument, as in "1|address". It writes
        // to a .part file and renames it, so the output file is complete as soon as it exists.
        testsupport::WriteFile(m_csFolder + "/fake-open",
                               "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + m_csOutput + ".part\"\nmv \"" +
                                   m_csOutput + ".part\" \"" + m_csOutput + "\"\n");
        ASSERT_EQ(::chmod((m_csFolder + "/fake-open").c_str(), 0755), 0);
    }

    // The opener runs detached; its output appears when it has finished.
    std::string WaitForOutput()
    {
        // Gives up after 1000 waits of 10 ms, about ten seconds; the text "<nothing>" then makes
        // the comparison fail legibly.
        for (int i = 0; i < 1000 && !testsupport::FileExists(m_csOutput); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::FileExists(m_csOutput) ? testsupport::ReadFile(m_csOutput) : std::string("<nothing>");
    }

    std::string m_csFolder;
    std::string m_csOutput;
};

TEST_F(DesktopOpener, HandsTheAddressOverAsOneArgumentWithoutAShell)
{
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (m_csFolder + ":" + saved).c_str(), 1);
    ui::CDesktopOpener opener("fake-open");
    // A shell would split this at the blank and the semicolon, run touch and expand $(id).
    std::string address = "https://help.example/a b;touch " + m_csFolder + "/pwned $(id)";
    EXPECT_TRUE(opener.Open(address));
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(WaitForOutput(), "1|" + address);
    // Means something only after WaitForOutput, when the script has done its work.
    EXPECT_FALSE(testsupport::FileExists(m_csFolder + "/pwned"));
}

TEST_F(DesktopOpener, RefusesWhatCouldPassForAnOptionAndAMissingProgram)
{
    ui::CDesktopOpener opener(m_csFolder + "/fake-open");
    EXPECT_FALSE(opener.Open("--help"));
    EXPECT_FALSE(opener.Open(""));
    ui::CDesktopOpener missing(m_csFolder + "/no-such-opener");
    EXPECT_FALSE(missing.Open("https://help.example/"));
    // Each refusal comes before anything is started.
    EXPECT_FALSE(testsupport::FileExists(m_csOutput));
}

}  // namespace
