// The desktop program answers the item windows' requests about files: an
// item window asks the host to make an item current, and an attachment
// window's open command opens the current item's file through the opener
// seam, never straight from the data file.
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileNode.h"
#include "host/quillbox/ItemFileCommands.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/selectorrows.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/opener.h"
#include "platform/uiqt/qtface.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class QuillboxItemFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override { ASSERT_TRUE(m_app.InitInstance()); }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    CAttachmentNode* AddAttachment(const std::string& name, const std::string& text)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* attachment = dynamic_cast<CAttachmentNode*>(document.CreateNode(NT_ATTACHMENT, true));
        attachment->GetAttachment()->Create(name, std::vector<BYTE>(text.begin(), text.end()));
        attachment->SetCaption("Letter");
        m_app.GetDataFile()->GetFileItem()->AddNode(attachment);
        return attachment;
    }

    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
};

TEST_F(QuillboxItemFiles, TheOpenCommandOpensACopyOfTheCurrentAttachmentThroughTheOpener)
{
    CAttachmentNode* attachment = AddAttachment("letter.txt", "Dear reader,\n");
    Frame()->ShowDataFile();
    CSelectorWidget* tree = Frame()->GetItemTree();
    ASSERT_TRUE(Frame()->SelectNode(attachment->GetID()));
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Letter");

    ui::CScopedRecordingOpener opener;
    PostMessage(Frame()->GetSafeHwnd(), WM_COMMAND, quillbox::ID_OPEN_CURRENT_ITEM_FILE, 0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !opener.GetTargets().empty(); }));
    const std::string opened = opener.GetTargets()[0];
    std::ifstream in(opened, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Dear reader,\n");
    EXPECT_EQ(opened.substr(opened.size() - 10), "letter.txt");
}

TEST_F(QuillboxItemFiles, AnItemOutsideTheFileIsNotMadeCurrentAndAnotherKindOpensNothing)
{
    Frame()->ShowDataFile();
    CDataFileDocument other(nullptr);
    auto* stranger = dynamic_cast<CElement*>(other.GetDocument().CreateNode(NT_TOPIC, true));
    other.GetFileItem()->AddNode(stranger);
    EXPECT_FALSE(Frame()->SelectNode(stranger->GetID()));

    ui::CScopedRecordingOpener opener;
    EXPECT_FALSE(quillbox::OpenItemFile(stranger));
    EXPECT_FALSE(quillbox::OpenItemFile(nullptr));
    EXPECT_TRUE(opener.GetTargets().empty());
}

}  // namespace
