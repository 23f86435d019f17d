// QBUtils through the opener and prompt seams: which addresses go to the
// mail program and the browser and in what form, file addresses as one
// path, programs and launchers never opened, and a browser that cannot be
// reached reported to the user.
#include "widgetkit/QBUtils.h"

#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Checks which target string LaunchBrowserEx hands to the opener for a given address, when it
// hands over nothing, and when the user is told of a failure; two more suites check the text tests
// for web and mail addresses. An opener and a prompt that record take the place of the desktop's,
// and they have to be in place before the launch call. The opener and the home address are shared
// by the whole process, so a test that sets one has to clear it again for the tests that follow.
struct LaunchRow {
    const char* name;
    const char* address;
    // Both values end at the opener with the same kind of target; the failure test below shows
    // where they differ.
    bool newWindow;
    const char* opened;   // nullptr: nothing is opened
};

class LaunchBrowser : public ::testing::TestWithParam<LaunchRow> {};

TEST_P(LaunchBrowser, OpensWhatTheAddressIsAndNothingElse)
{
    const LaunchRow& row = GetParam();
    ui::CScopedRecordingOpener opener;
    ui::CScopedHeadlessPrompt prompt;
    QBUtils::LaunchBrowserEx(row.address, row.newWindow);
    // Stays empty for a refused address. Comparing the whole list also catches an address that is
    // opened twice.
    std::vector<std::string> expected;
    if (row.opened)
        expected.push_back(row.opened);
    EXPECT_EQ(opener.GetTargets(), expected);
    // Refused rows must stay silent too: a launcher or a program is dropped without a message.
    EXPECT_TRUE(prompt.GetRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LaunchBrowser,
    ::testing::Values(
        LaunchRow{"mailtoAsItStands", "mailto:ann@example.org?subject=Hi", false, "mailto:ann@example.org?subject=Hi"},
        LaunchRow{"mailAddressGetsMailto", "ann@example.org", false, "mailto:ann@example.org"},
        LaunchRow{"twoLettersAfterTheFirstDotDecide", "ann@mail.co.uk", false, "mailto:ann@mail.co.uk"},
        LaunchRow{"fourLettersFailTheMailTestAndGoToTheBrowser", "ann@example.info", false,
                  "http://ann@example.info"},
        LaunchRow{"hostWithAWebEndingGoesToTheBrowser", "example.com", false, "http://example.com"},
        LaunchRow{"wwwInANewWindow", "www.example.net", true, "http://www.example.net"},
        LaunchRow{"wwwOpenedByTheDesktop", "www.example.net", false, "http://www.example.net"},
        LaunchRow{"httpAsItStands", "http://example.org/a?b=c", false, "http://example.org/a?b=c"},
        LaunchRow{"httpsAsItStands", "https://example.org/a", true, "https://example.org/a"},
        LaunchRow{"blanksAtBothEndsGo", "  http://example.org \t", false, "http://example.org"},
        LaunchRow{"fileAddressIsOnePathWithSpaces", "file:///tmp/My%20Notes/a%20b.txt", false,
                  "/tmp/My Notes/a b.txt"},
        LaunchRow{"fileSchemeIgnoresCase", "FILE:///tmp/x.txt", false, "/tmp/x.txt"},
        LaunchRow{"launcherIsRefused", "file:///usr/share/applications/x.desktop", false, nullptr},
        LaunchRow{"windowsProgramIsRefused", "C:\\tools\\setup.EXE", false, nullptr},
        LaunchRow{"pathToAProgramIsRefused", "/tmp/run.bat", true, nullptr},
        LaunchRow{"otherSchemeOpensAsItStands", "news:comp.lang.c++", false, "news:comp.lang.c++"},
        LaunchRow{"emptyWithoutAHomeAddressOpensNothing", "", false, nullptr}),
    RowName<LaunchRow>);

TEST(LaunchBrowserFile, AFileWithAnExecuteBitIsNeverOpenedAPlainOneIs)
{
    const std::string folder = testsupport::MakeTempFolder("launch");
    // The name has no ending, so nothing but the mode bits can tell this file from a harmless one.
    const std::string program = folder + "/tool";
    const std::string text = folder + "/read me.txt";
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before the launches.
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(text) << "notes\n";
    // A file made by ofstream has no execute bit; 0755 sets it for owner, group and others.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ui::CScopedRecordingOpener opener;
    QBUtils::LaunchBrowserEx(program, false);
    QBUtils::LaunchBrowserEx("file://" + program, true);
    QBUtils::LaunchBrowserEx(text, false);
    // One target for three launches: the text file, with the blank in its name untouched.
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{text});
}

TEST(LaunchBrowserHome, AnEmptyAddressOpensTheHomeAddress)
{
    ui::CScopedRecordingOpener opener;
    QBUtils::SetHomeAddress("https://example.org/quillbox");
    QBUtils::LaunchBrowserEx("", false);
    // Cleared so that the row with an empty address opens nothing, whichever test runs first.
    QBUtils::SetHomeAddress("");
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{"https://example.org/quillbox"});
}

// An opener that cannot hand anything over.
class CRefusingOpener : public ui::IOpener {
public:
    // The object registers its own address, so it must be taken out again before it dies;
    // otherwise the next launch would call through a dangling pointer.
    CRefusingOpener() { ui::SetOpener(this); }
    ~CRefusingOpener() override { ui::SetOpener(nullptr); }
    bool Open(const std::string& target) override
    {
        // Recorded before refusing, so a test can count the attempts that failed.
        m_targets.push_back(target);
        return false;
    }
    std::vector<std::string> m_targets;
};

TEST(LaunchBrowserFailure, OnlyTheBrowsersFailureIsReported)
{
    CRefusingOpener opener;
    ui::CScopedHeadlessPrompt prompt;
    QBUtils::LaunchBrowserEx("www.example.net", false);   // the desktop's affair
    EXPECT_TRUE(prompt.GetRecords().empty());
    QBUtils::LaunchBrowserEx("www.example.net", true);
    auto records = prompt.GetRecords();
    // Stops here if there is no record, since the next lines index the first one.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              "Could not start browser.\n\nMake sure you have installed an Internet Browser, and that the URL is "
              "properly formatted.");
    // The type also carries the button flags, so the icon bits are masked out before comparing.
    EXPECT_EQ(records[0].type & MB_ICONMASK, MB_ICONSTOP);
    // One attempt for each launch: the failed one is not tried again.
    EXPECT_EQ(opener.m_targets.size(), 2u);
}

// Shared by the web address and mail address suites below, which differ in the function they call.
struct TextRow {
    const char* name;
    const char* text;
    bool expected;
};

class WebAddressByDomain : public ::testing::TestWithParam<TextRow> {};

TEST_P(WebAddressByDomain, NeedsMoreThanTheEnding)
{
    EXPECT_EQ(QBUtils::WebAddressByDomain(GetParam().text), GetParam().expected);
}

// The ending has to close the text and have something before it: ".com" alone fails, and so does
// "example.comx", where the ending is followed by another letter.
INSTANTIATE_TEST_SUITE_P(Rows, WebAddressByDomain,
                         ::testing::Values(TextRow{"endingAlone", ".com", false}, TextRow{"upperCase", "EXAMPLE.COM", true},
                                           TextRow{"lastEnding", "shop.jp", true},
                                           TextRow{"endingInside", "example.comx", false},
                                           TextRow{"empty", "", false}),
                         RowName<TextRow>);

class EMailAddress : public ::testing::TestWithParam<TextRow> {};

TEST_P(EMailAddress, FollowsItsShape)
{
    EXPECT_EQ(QBUtils::IsEMailAddress(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, EMailAddress,
                         ::testing::Values(TextRow{"threeLetters", "ann.lee-x_1@host-1.org", true},
                                           TextRow{"twoLetters", "a@b.de", true},
                                           TextRow{"fourLetters", "a@b.info", false},
                                           TextRow{"oneLetter", "a@b.c", false},
                                           TextRow{"tailAfterTheLettersIgnored", "a@b.co.uk", true},
                                           TextRow{"dotInTheLabelFirst", "a@b.c.org", false},
                                           TextRow{"noName", "@b.org", false}, TextRow{"noAt", "ab.org", false},
                                           TextRow{"multiByteName", "j\xc3\xb6rg@example.de", true},
                                           TextRow{"empty", "", false}),
                         RowName<TextRow>);

}  // namespace
