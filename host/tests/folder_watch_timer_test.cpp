// The desktop program's folder watch on the manual clock: a file made in a
// file manager's folder shows up as its child at the next tick and not
// before, and a tick with nothing signalled lists nothing.
#include "host/quillbox/FolderWatchTimer.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using quillbox::CFolderWatchTimer;

std::set<std::string> Captions(const CNode& node)
{
    std::set<std::string> captions;
    const CNodeCollection& children = node.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        captions.insert(static_cast<const CElement*>(children.GetNode(i))->GetCaption());
    return captions;
}

TEST(FolderWatchTimer, AFileMadeInAFileManagersFolderAppearsAtTheNextTick)
{
    ui::CScopedHeadlessPrompt prompt;
    wintypes::CScopedManualClock clock;
    const std::string folder = testsupport::MakeTempFolder("watch-timer");
    std::filesystem::create_directories(folder + "/disk/sub");
    testsupport::WriteFile(folder + "/disk/a.txt", "a");
    CDataFileDocument doc;
    auto* pManager = dynamic_cast<CFileManagerNode*>(doc.GetDocument().CreateNode(NT_FILE_MANAGER, false));
    ASSERT_NE(pManager, nullptr);
    pManager->SetFilePath(folder + "/disk");
    doc.GetFileItem()->AddNode(pManager);
    ASSERT_GE(pManager->GetHandle(), 0);
    ASSERT_TRUE(pManager->OnExpand(nullptr, nullptr));
    ASSERT_EQ(Captions(*pManager), (std::set<std::string> {"a.txt", "sub"}));

    CFolderWatchTimer timer;
    testsupport::WriteFile(folder + "/disk/made.txt", "m");
    clock.Advance(CFolderWatchTimer::kPeriodMs - 1);
    wintypes::PumpMessages();
    EXPECT_EQ(pManager->GetChildrenCount(), 2);
    clock.Advance(1);
    wintypes::PumpMessages();
    EXPECT_EQ(Captions(*pManager), (std::set<std::string> {"a.txt", "made.txt", "sub"}));
    // Deep in the tree, once the folder there was listed.
    CFolderLinkNode* pSub = pManager->SearchFolderByName("sub");
    ASSERT_NE(pSub, nullptr);
    ASSERT_TRUE(pSub->OnExpand(nullptr, nullptr));
    clock.Advance(CFolderWatchTimer::kPeriodMs);
    wintypes::PumpMessages();
    testsupport::WriteFile(folder + "/disk/sub/deep.txt", "d");
    clock.Advance(CFolderWatchTimer::kPeriodMs);
    wintypes::PumpMessages();
    EXPECT_EQ(Captions(*pSub), std::set<std::string> {"deep.txt"});
}

}  // namespace
