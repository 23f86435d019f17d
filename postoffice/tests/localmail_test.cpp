// Local mail: items appended to a stack file by another document arrive atop
// the Inbox as unread new mail; the stack keeps them until the data file
// holding the Inbox is saved, keeps what was appended meanwhile, and gives
// nothing twice, also after the program ended between the two steps.
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LocalMailDrop.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/sound.h"
#include "postoffice/DataFileFunctions.h"
#include "postoffice/Mailer.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CTrayFrame : public ui::CRecordingFrame {
public:
    void ShowTrayIcon(int id, bool show, const std::string& tip) override
    {
        tray.push_back(std::to_string(id) + (show ? "+" : "-") + tip);
    }
    std::vector<std::string> tray;
};

class LocalMail : public ::testing::Test {
protected:
    LocalMail()
    {
        ui::SetSoundPlayer(&m_Sound);
        m_Options.SetFlag("Email", "PlayEMailSound", true);
        m_Options.SetText("Email", "EMailSound", "/usr/share/sounds/mail.wav");
        m_Options.SetText("LocalMail", "LocalMailStack", "  " + m_sStack);
        {
            CDataFileDocument stack(nullptr);
            EXPECT_EQ(stack.Create(m_sStack), S_OK);
        }
        EXPECT_EQ(m_File.Create(m_sInboxFile), S_OK);
        StartMailer();
    }
    ~LocalMail() override
    {
        m_pMailer.reset();
        ui::SetSoundPlayer(nullptr);
    }
    void StartMailer()
    {
        m_pMailer = std::make_unique<CMailer>(&m_File.GetDocument());
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    void Append(const std::vector<std::string>& captions)
    {
        ASSERT_TRUE(testsupport::DropOnLocalMail(m_sStack, captions));
    }
    // The Inbox's items that are not its two topics, top first.
    std::vector<std::string> Arrived()
    {
        std::vector<std::string> captions;
        CInboxNode* pInbox = m_File.GetDocument().GetInbox();
        for (int i = 0; pInbox && i < pInbox->GetChildrenCount(); ++i)
            if (auto* pItem = dynamic_cast<CElement*>(pInbox->GetChildren(0).GetNode(i)); pItem->GetNodeType() == NT_NOTE)
                captions.push_back(pItem->GetCaption());
        return captions;
    }
    CElement* InboxItem(int index)
    {
        return dynamic_cast<CElement*>(m_File.GetDocument().GetInbox()->GetChildren(0).GetNode(index));
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    ui::CHeadlessSoundPlayer m_Sound;
    testsupport::CFakeOptions m_Options;
    std::string m_sFolder = testsupport::MakeTempFolder("localmail");
    std::string m_sStack = m_sFolder + "/stack.wd3";
    std::string m_sInboxFile = m_sFolder + "/mine.wd3";
    CDataFileDocument m_File{&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CTrayFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
};

TEST_F(LocalMail, AppendedItemsArriveAtopTheInboxAsUnreadNewMailAndLeaveTheStackOnceItIsSaved)
{
    Append({"First", "Second"});
    EXPECT_EQ(testsupport::RootCaptions(m_sStack), (std::vector<std::string>{"First[ann]", "Second[ann]"}));
    m_pMailer->AddLocalMailTask(0);
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"First[ann]", "Second[ann]"}));
    CElement* pTop = InboxItem(0);
    EXPECT_EQ(pTop->GetTodoLevel(), 2);
    EXPECT_TRUE(pTop->IsNewMail());
    EXPECT_FALSE(pTop->IsWasRead());
    EXPECT_EQ(m_pMailer->GetRedIconList().size(), 2u);
    EXPECT_EQ(m_Frame.tray, (std::vector<std::string>{"1+New Mail"}));
    EXPECT_EQ(m_Sound.GetRecords().size(), 1u);
    // Until the Inbox is saved the stack keeps them, and gives them no more.
    EXPECT_EQ(testsupport::RootCaptions(m_sStack).size(), 2u);
    EXPECT_EQ(m_pMailer->GetTakenLocalMailCount(), 2u);
    m_pMailer->AddLocalMailTask(0);
    EXPECT_EQ(Arrived().size(), 2u);
    // Dropped meanwhile: it stays for the next check.
    Append({"Third"});
    ASSERT_EQ(m_File.Save(), S_OK);
    EXPECT_EQ(testsupport::RootCaptions(m_sStack), (std::vector<std::string>{"Third[ann]"}));
    EXPECT_EQ(m_pMailer->GetTakenLocalMailCount(), 0u);
    m_pMailer->AddLocalMailTask(0);
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"Third[ann]", "First[ann]", "Second[ann]"}));
    ASSERT_EQ(m_File.Save(), S_OK);
    EXPECT_TRUE(testsupport::RootCaptions(m_sStack).empty());
    // A fresh document of the saved file holds all three.
    CDataFileDocument back(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(back.Open(m_sInboxFile)) << back.GetFailureText();
    ASSERT_NE(back.GetDocument().GetInbox(), nullptr);
    EXPECT_EQ(back.GetDocument().GetInbox()->GetChildrenCount(), 2 + 3);
    // The user asked and nothing came: told so.
    m_Prompt.Clear();
    m_pMailer->AddLocalMailTask(0);
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, CMailer::kNoMessagesText);
}

TEST_F(LocalMail, AProgramThatEndsBeforeTheSaveLosesNothingAndOneThatEndsAfterItGetsNothingTwice)
{
    Append({"Kept"});
    m_pMailer->AddLocalMailTask(1);
    ASSERT_EQ(Arrived().size(), 1u);
    // Ends without saving: the stack still holds it, and a fresh run gets it.
    m_pMailer.reset();
    m_File.Close();
    ASSERT_TRUE(m_File.Open(m_sInboxFile)) << m_File.GetFailureText();
    StartMailer();
    m_pMailer->AddLocalMailTask(1);
    ASSERT_EQ(Arrived(), (std::vector<std::string>{"Kept[ann]"}));
    // Saved by a program that had no chance to empty the stack.
    m_pMailer.reset();
    ASSERT_EQ(m_File.Save(), S_OK);
    EXPECT_EQ(testsupport::RootCaptions(m_sStack).size(), 1u);
    m_File.Close();
    ASSERT_TRUE(m_File.Open(m_sInboxFile)) << m_File.GetFailureText();
    StartMailer();
    m_pMailer->AddLocalMailTask(1);
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"Kept[ann]"}));
    EXPECT_TRUE(testsupport::RootCaptions(m_sStack).empty());
}

TEST_F(LocalMail, WithoutAStackNothingHappensAndAMissingOneIsTold)
{
    m_Options.SetText("LocalMail", "LocalMailStack", "   ");
    m_pMailer->AddLocalMailTask(1);
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    EXPECT_EQ(m_File.GetDocument().GetInbox(), nullptr);
    const std::string missing = m_sFolder + "/gone.wd3";
    m_Options.SetText("LocalMail", "LocalMailStack", missing);
    m_pMailer->AddLocalMailTask(0);
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_EQ(m_Prompt.GetRecords()[0].text, "Cannot find Local Mail file:\n\n" + missing);
    // A damaged stack is no mail, and says nothing more.
    testsupport::WriteFile(missing, "not a data file");
    m_Prompt.Clear();
    m_pMailer->AddLocalMailTask(1);
    EXPECT_TRUE(Arrived().empty());
    EXPECT_EQ(testsupport::ReadFile(missing), "not a data file");
}

TEST_F(LocalMail, TheTimersCheckTakesTheMailWhateverAutoGetSays)
{
    Append({"Waiting"});
    m_Options.SetFlag("LocalMail", "AutoGetLocalMail", false);
    // The timer's road takes it anyway: its check is never "automatic".
    m_pMailer->AutoCheckForLocalMail();
    EXPECT_EQ(Arrived().size(), 1u);
}

TEST_F(LocalMail, AStackOpenInTheDocumentGivesItsItemsAndStaysOpen)
{
    Append({"Open one"});
    auto* pStack = dynamic_cast<CFileNode*>(m_File.GetDocument().CreateNode(NT_FILE, true));
    ASSERT_NE(pStack, nullptr);
    m_File.GetFileItem()->AddNode(pStack);
    ASSERT_TRUE(m_File.GetDocument().GetSaveLoadManager().LoadFile(pStack, m_sStack.c_str(), false, false, "", false));
    ASSERT_EQ(pStack->GetChildrenCount(), 1);
    m_pMailer->AddLocalMailTask(0);
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"Open one[ann]"}));
    EXPECT_TRUE(pStack->IsOpen());
    EXPECT_EQ(pStack->GetChildrenCount(), 0);
    EXPECT_EQ(m_pMailer->GetTakenLocalMailCount(), 0u);
}

TEST_F(LocalMail, APreviousGenerationStackArrivesInOrderAndIsWrittenBackEmpty)
{
    const std::string old = m_sFolder + "/stack.wd2";
    {
        CDataFileDocument maker(&m_Options);
        CQBX& doc = maker.GetDocument();
        for (const char* caption : {"Old first", "Old second"}) {
            auto* pNote = dynamic_cast<CElement*>(doc.CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            maker.GetFileItem()->AddNode(pNote);
        }
        ASSERT_TRUE(SaveFileAsCompatible(maker.GetFileItem(), old));
    }
    m_Options.SetText("LocalMail", "LocalMailStack", old);
    std::set<std::string> before = testsupport::ListFolder(m_sFolder);
    before.insert("stack.wd2.lock");   // the lock appenders share stays
    m_pMailer->AddLocalMailTask(0);
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"Old first", "Old second"}));
    EXPECT_EQ(InboxItem(0)->GetTodoLevel(), 2);
    // Written back empty, in its own format; no converted copy is left.
    std::string converted = old;
    std::string password;
    ASSERT_TRUE(ConvertFileToMostRecentVersion(converted, &m_File.GetDocument(), false, "", &password));
    EXPECT_TRUE(testsupport::RootCaptions(converted).empty());
    fs::remove(converted);
    EXPECT_EQ(testsupport::ListFolder(m_sFolder), before);
    // Empty: the check answers, nothing moves, it is written back again.
    m_pMailer->AddLocalMailTask(1);
    EXPECT_EQ(Arrived().size(), 2u);
    EXPECT_EQ(testsupport::ListFolder(m_sFolder), before);
}

}  // namespace
