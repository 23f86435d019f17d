// Requests as the running quillbox takes them, offscreen with a scripted
// prompt: a mailto: address becomes a new e-mail, the files it names only
// after the user's Yes and only when they are files that can be read; what
// does not parse makes nothing; a file open already is not opened again.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/TXAttachment.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

// Each test gets its own program, prompt and temporary folder. gtest builds a new fixture object
// per test, so no boxes or mails carry over from one test to the next.
class ComposeRequests : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the GUI application exists by the time the
    // members below are constructed.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance());
        ASSERT_NE(m_app.GetDataFile(), nullptr);
        m_folder = testsupport::MakeTempFolder("compose");
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        // Takes a quit message still queued after the program's exit, since a later test in this
        // process could otherwise meet it. The filter removes nothing else, and PeekMessage
        // returns at once when none waits.
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    std::vector<CEmailNode*> Mails() const
    {
        std::vector<CEmailNode*> mails;
        // Looks only at the direct children of the file item's first collection, so a mail nested
        // deeper is not counted. The pointers still belong to the data file.
        CNodeCollection& children = m_app.GetDataFile()->GetFileItem()->GetChildren(0);
        for (long i = 0; i < children.GetCount(); ++i)
            if (auto* mail = dynamic_cast<CEmailNode*>(children.GetNode(i)))
                mails.push_back(mail);
        return mails;
    }

    // The texts of the boxes the user was shown.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_prompt.GetRecords())
            texts.push_back(record.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the program goes before the prompt and the face
    // it runs with.
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    quillbox::CQuillboxApp m_app {quillbox::StartOptions {false}};
    std::string m_folder;
};

TEST_F(ComposeRequests, TheNamedFilesAreAttachedAfterYesWhatIsNoFileIsLeftOut)
{
    const std::string file = m_folder + "/notes a.txt";
    testsupport::WriteFile(file, "some notes\n");
    const std::string missing = m_folder + "/missing.txt";
    // The answer has to be queued before the request, because the question is asked and answered
    // inside TakeRequests.
    m_prompt.QueuePress(IDYES);
    // Four names under three spellings of the field: a readable file, a folder, a device given as
    // a file: URL, and a path where nothing exists. Only the first may be attached.
    m_app.TakeRequests({"mailto:ann@example.org?subject=With%20files&body=See%20them&attach=" + file +
                        "&attach=" + m_folder + "&attachment=file:///dev/null&x-att=" + missing});
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]->GetCaption(), "With files");
    ASSERT_EQ(mails[0]->GetAttachments().Count(), 1);
    CTXAttachments::Itr it(&mails[0]->GetAttachments());
    const std::string copy = it.Current()->GetFilePath();
    EXPECT_NE(copy, file) << "the message keeps a copy of its own";
    EXPECT_EQ(testsupport::ReadFile(copy), "some notes\n");
    EXPECT_EQ(it.Current()->GetFileName(), "notes a.txt");

    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Every name is shown on a line of its own, indented by four spaces, whether it is attached or
    // not. The URL appears as its plain path.
    for (const std::string& named : {file, m_folder, std::string("/dev/null"), missing})
        EXPECT_NE(shown[0].find("    " + named + "\n"), std::string::npos) << named << " in " << shown[0];
    // The attached file comes before the "Left out" heading and the device after it. Were the
    // heading missing, find would give npos and the second check would fail.
    EXPECT_LT(shown[0].find(file), shown[0].find("Left out"));
    EXPECT_GT(shown[0].find("/dev/null"), shown[0].find("Left out"));
}

TEST_F(ComposeRequests, WithoutYesTheMessageIsMadeWithoutItsFiles)
{
    const std::string file = m_folder + "/a.txt";
    testsupport::WriteFile(file, "a\n");
    // No press is queued here, so the one box shown gets no Yes.
    m_app.TakeRequests({"mailto:ann@example.org?attach=" + file});
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]->GetAttachments().Count(), 0);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ComposeRequests, WhatDoesNotParseMakesNothingAndSaysSo)
{
    // Three separate failures: a mail field without "=", a missing file and a folder. Each is
    // reported in turn, so one bad request does not stop the next, and the boxes can be matched by
    // index.
    m_app.TakeRequests({"mailto:ann@example.org?subject", m_folder + "/no-such.wd3", m_folder});
    EXPECT_TRUE(Mails().empty());
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("cannot read the mail address"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("no-such.wd3"), std::string::npos) << shown[1];
    EXPECT_NE(shown[2].find(m_folder), std::string::npos) << shown[2];
}

TEST_F(ComposeRequests, AFileOpenAlreadyIsNotOpenedAgain)
{
    // Comparing the pointer shows that the same document object stays open.
    CDataFileDocument* open = m_app.GetDataFile();
    const std::string path = m_app.GetDataFilePath();
    m_app.TakeRequests({path});
    EXPECT_EQ(m_app.GetDataFile(), open);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
