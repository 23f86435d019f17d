// Folder links and file managers: the folder listed into children that are
// never saved, the listing kept until a refresh, broken and empty folders,
// renaming on disk, the watch list and its move, and a real inotify watch.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/FolderWatch.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/ui/datasource.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Captions of the children by kind ("F:" folder link, "f:" file link).
std::set<std::string> Children(const CNode& item)
{
    std::set<std::string> out;
    const CNodeCollection& children = item.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        const auto* pElement = static_cast<const CElement*>(children.GetNode(i));
        const char* prefix = pElement->GetNodeType() == NT_FOLDER_LINK ? "F:"
                             : pElement->GetNodeType() == NT_FILE_LINK ? "f:"
                                                                       : "?:";
        out.insert(prefix + pElement->GetCaption());
    }
    return out;
}

template <class T>
T* Child(CNode& item, const std::string& caption)
{
    CNodeCollection& children = item.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pElement = dynamic_cast<T*>(children.GetNode(i));
        if (pElement && pElement->GetCaption() == caption)
            return pElement;
    }
    return nullptr;
}

// Signals the folders a test names; nothing waits on a disk.
class CFakeWatcher : public kinds::IFolderWatcher {
public:
    CFakeWatcher() : m_pOld(kinds::SetFolderWatcher(this)) {}
    ~CFakeWatcher() override { kinds::SetFolderWatcher(m_pOld); }
    int Watch(const std::string& folder) override
    {
        if (!fs::is_directory(folder))
            return -1;
        m_Open[++m_nLast] = folder;
        return m_nLast;
    }
    void Close(int handle) override { m_Open.erase(handle); }
    int Poll(const std::vector<int>& handles) override
    {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            if (m_Signalled.count(handles[i]))
                return static_cast<int>(i);
        }
        return -1;
    }
    void Rearm(int handle) override
    {
        m_Signalled.erase(handle);
        ++m_nRearmed;
    }
    void Signal(const std::string& folder)
    {
        for (const auto& [handle, path] : m_Open) {
            if (path == folder)
                m_Signalled.insert(handle);
        }
    }
    std::map<int, std::string> m_Open;
    std::set<int> m_Signalled;
    int m_nRearmed = 0;

private:
    kinds::IFolderWatcher* m_pOld;
    int m_nLast = 100;
};

class FolderLinkTest : public ::testing::Test {
protected:
    FolderLinkTest() : m_Folder(testsupport::MakeTempFolder("folderlink")), m_Doc(&m_Options)
    {
        // Two subfolders (one empty) and three files, one of them hidden.
        fs::create_directories(m_Folder + "/disk/empty");
        fs::create_directories(m_Folder + "/disk/full");
        testsupport::WriteFile(m_Folder + "/disk/full/inner.txt", "i");
        testsupport::WriteFile(m_Folder + "/disk/a.txt", "a");
        testsupport::WriteFile(m_Folder + "/disk/b.odt", "b");
        testsupport::WriteFile(m_Folder + "/disk/.hidden", "h");
    }

    template <class T = CFolderLinkNode>
    T* AddLink(const std::string& path, NODETYPE type = NT_FOLDER_LINK)
    {
        auto* pLink = dynamic_cast<T*>(m_Doc.GetDocument().CreateNode(type, false));
        EXPECT_NE(pLink, nullptr);
        pLink->SetFilePath(path);
        m_Doc.GetFileItem()->AddNode(pLink);
        return pLink;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_Doc;
};

TEST_F(FolderLinkTest, AFolderExpandsIntoItsSubfoldersAndFilesEachSubfolderValidated)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    EXPECT_EQ(Children(*pLink), (std::set<std::string> {"F:empty", "F:full", "f:a.txt", "f:b.odt", "f:.hidden"}));
    auto* pEmpty = Child<CFolderLinkNode>(*pLink, "empty");
    auto* pFull = Child<CFolderLinkNode>(*pLink, "full");
    ASSERT_TRUE(pEmpty && pFull);
    EXPECT_EQ(pEmpty->GetFilePath(), m_Folder + "/disk/empty");
    const unsigned long kFlags = CFolderLinkNode::kBroken | CFolderLinkNode::kEmpty | CFolderLinkNode::kValidated;
    EXPECT_EQ(pEmpty->GetState() & kFlags, CFolderLinkNode::kEmpty | CFolderLinkNode::kValidated);
    EXPECT_EQ(pFull->GetState() & kFlags, CFolderLinkNode::kValidated);
    // The subfolders are not listed until they are expanded themselves.
    EXPECT_EQ(pFull->GetChildrenCount(), 0);
    EXPECT_EQ(Child<CFileLinkNode>(*pLink, "a.txt")->GetFilePath(), m_Folder + "/disk/a.txt");
    EXPECT_FALSE(pLink->IsFolderEmpty());
    EXPECT_FALSE(pLink->IsLinkBroken());
}

TEST_F(FolderLinkTest, ExpandingAgainReadsNoEntryUntilARefresh)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    CNode* pFirst = Child<CFileLinkNode>(*pLink, "a.txt");
    testsupport::WriteFile(m_Folder + "/disk/new.txt", "n");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    EXPECT_EQ(pLink->GetChildrenCount(), 5);
    EXPECT_EQ(Child<CFileLinkNode>(*pLink, "a.txt"), pFirst);
    ASSERT_TRUE(pLink->UpdateChanges(true, nullptr, nullptr, true));
    EXPECT_EQ(pLink->GetChildrenCount(), 6);
    // What stayed on disk keeps its item; the new entry comes last.
    EXPECT_EQ(Child<CFileLinkNode>(*pLink, "a.txt"), pFirst);
    EXPECT_EQ(static_cast<CElement*>(pLink->GetChildren(0).GetNode(5))->GetCaption(), "new.txt");
}

TEST_F(FolderLinkTest, ADeletedFileGoesAndAFileReplacedByAFolderBecomesAFolderLink)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    fs::remove(m_Folder + "/disk/a.txt");
    fs::remove(m_Folder + "/disk/b.odt");
    fs::create_directory(m_Folder + "/disk/b.odt");
    ASSERT_TRUE(pLink->UpdateChanges(true, nullptr, nullptr, true));
    EXPECT_EQ(Children(*pLink), (std::set<std::string> {"F:empty", "F:full", "F:b.odt", "f:.hidden"}));
}

TEST_F(FolderLinkTest, AnExpandedSubfolderIsListedAgainWithItsParent)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    auto* pFull = Child<CFolderLinkNode>(*pLink, "full");
    ASSERT_TRUE(pFull->OnExpand(nullptr, nullptr));
    EXPECT_EQ(Children(*pFull), std::set<std::string> {"f:inner.txt"});
    testsupport::WriteFile(m_Folder + "/disk/full/second.txt", "s");
    ASSERT_TRUE(pLink->UpdateChanges(true, nullptr, nullptr, true));
    EXPECT_EQ(Children(*pFull), (std::set<std::string> {"f:inner.txt", "f:second.txt"}));
}

TEST_F(FolderLinkTest, ADeletedFolderIsBrokenOffersNothingAndLosesItsChildren)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    COleDataSource before;
    EXPECT_TRUE(pLink->GetAsDataSource(&before, 0));
    fs::remove_all(m_Folder + "/disk");
    EXPECT_FALSE(pLink->UpdateChanges(true, nullptr, nullptr, true));
    EXPECT_TRUE(pLink->IsLinkBroken());
    EXPECT_EQ(pLink->GetChildrenCount(), 0);
    COleDataSource after;
    EXPECT_FALSE(pLink->GetAsDataSource(&after, 0));
    CFORMATETCVector formats;
    pLink->GetAvailableFORMATETCs(formats);
    EXPECT_TRUE(formats.empty());
}

TEST_F(FolderLinkTest, AFolderOfOnlyDotsIsEmpty)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk/empty");
    EXPECT_TRUE(pLink->IsFolderEmpty());
    EXPECT_FALSE(pLink->IsLinkBroken());
    CFolderLinkNode* pMissing = AddLink(m_Folder + "/nowhere");
    EXPECT_TRUE(pMissing->IsLinkBroken());
    EXPECT_FALSE(pMissing->OnExpand(nullptr, nullptr));
}

TEST_F(FolderLinkTest, TheShellFileListHoldsTheFolder)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    COleDataSource text;
    EXPECT_FALSE(pLink->GetAsDataSource(&text, CF_TEXT));
    COleDataSource all;
    ASSERT_TRUE(pLink->GetAsDataSource(&all, 0));
    const std::string bytes = all.GetBytes(CF_HDROP);
    const std::string path = m_Folder + "/disk";
    ASSERT_EQ(bytes.size(), path.size() + 22);
    EXPECT_EQ(bytes.substr(20, path.size()), path);
}

TEST_F(FolderLinkTest, RenamingAListedFileOrFolderRenamesItOnDisk)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    auto* pFile = Child<CFileLinkNode>(*pLink, "a.txt");
    pFile->SetCaption("c.txt");
    EXPECT_EQ(pFile->GetCaption(), "c.txt");
    EXPECT_EQ(pFile->GetFilePath(), m_Folder + "/disk/c.txt");
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/disk/c.txt"), "a");
    EXPECT_FALSE(fs::exists(m_Folder + "/disk/a.txt"));
    auto* pFolder = Child<CFolderLinkNode>(*pLink, "full");
    pFolder->SetCaption("Fuller");
    EXPECT_EQ(pFolder->GetFilePath(), m_Folder + "/disk/Fuller");
    EXPECT_TRUE(fs::exists(m_Folder + "/disk/Fuller/inner.txt"));
    // A name taken on disk: nothing moves, the caption stays.
    auto* pOther = Child<CFileLinkNode>(*pLink, "b.odt");
    pOther->SetCaption("c.txt");
    EXPECT_EQ(pOther->GetCaption(), "b.odt");
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/disk/b.odt"), "b");
    // Refused by the user: neither.
    m_Prompt.QueueAnswer(IDCANCEL);
    pOther->SetCaption("d.odt");
    EXPECT_EQ(pOther->GetCaption(), "b.odt");
    EXPECT_TRUE(fs::exists(m_Folder + "/disk/b.odt"));
    // The folder link itself, not inside one, is only recaptioned.
    pLink->SetCaption("Disk");
    EXPECT_EQ(pLink->GetFilePath(), m_Folder + "/disk");
    EXPECT_TRUE(fs::exists(m_Folder + "/disk"));
}

TEST_F(FolderLinkTest, ADuplicateKeepsThePathAndComparesEqual)
{
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    std::unique_ptr<CNode> pCopy(pLink->Duplicate());
    auto* pFolderCopy = static_cast<CFolderLinkNode*>(pCopy.get());
    EXPECT_EQ(pFolderCopy->GetFilePath(), m_Folder + "/disk");
    EXPECT_EQ(pFolderCopy->GetChildrenCount(), 0);
    EXPECT_TRUE(pLink->IsDataEqual(pCopy.get(), false));
    EXPECT_TRUE(pLink->IsSimilarTo(pCopy.get(), false, false));
    pFolderCopy->SetStoredPath(m_Folder + "/DISK");
    EXPECT_FALSE(pLink->IsDataEqual(pCopy.get(), false));
    EXPECT_FALSE(pLink->IsSimilarTo(pCopy.get(), false, false));
}

TEST_F(FolderLinkTest, ALoopOfLinksListsOneLevelPerExpansionAndWatchesWithoutHanging)
{
    fs::create_directory_symlink(".", m_Folder + "/disk/self");
    fs::create_symlink("ping", m_Folder + "/disk/pong");
    fs::create_symlink("pong", m_Folder + "/disk/ping");
    CFolderLinkNode* pLink = AddLink(m_Folder + "/disk");
    ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
    // A link into a loop leads nowhere: a file link.
    EXPECT_NE(Child<CFileLinkNode>(*pLink, "ping"), nullptr);
    auto* pSelf = Child<CFolderLinkNode>(*pLink, "self");
    ASSERT_NE(pSelf, nullptr);
    ASSERT_TRUE(pSelf->OnExpand(nullptr, nullptr));
    EXPECT_NE(Child<CFolderLinkNode>(*pSelf, "self"), nullptr);
    EXPECT_EQ(Child<CFolderLinkNode>(*pSelf, "self")->GetChildrenCount(), 0);
    std::unique_ptr<kinds::IFolderWatcher> pWatcher = kinds::MakeInotifyWatcher();
    const int handle = pWatcher->Watch(m_Folder + "/disk");
    EXPECT_GE(handle, 0);
    pWatcher->Close(handle);
}

struct FamilyCase {
    const char* name;
    int version;
};

class FolderLinkFile : public ::testing::TestWithParam<FamilyCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
    CFakeWatcher m_Watcher;
};

TEST_P(FolderLinkFile, ThePathIsSavedTheListedChildrenAreNot)
{
    const std::string folder = testsupport::MakeTempFolder("folderlink-file");
    fs::create_directories(folder + "/disk/sub");
    testsupport::WriteFile(folder + "/disk/a.txt", "a");
    testsupport::CFakeOptions options;
    CQBXID linkId, managerId;
    {
        CDataFileDocument doc(&options);
        for (NODETYPE type : {NT_FOLDER_LINK, NT_FILE_MANAGER}) {
            auto* pLink = dynamic_cast<CFolderLinkNode*>(doc.GetDocument().CreateNode(type, false));
            ASSERT_NE(pLink, nullptr);
            pLink->SetFilePath(folder + "/disk");
            doc.GetFileItem()->AddNode(pLink);
            ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
            ASSERT_EQ(pLink->GetChildrenCount(), 2);
            (type == NT_FOLDER_LINK ? linkId : managerId) = pLink->GetID();
        }
        ASSERT_EQ(doc.Create(folder + "/file.wd3", GetParam().version), S_OK);
    }
    EXPECT_TRUE(m_Watcher.m_Open.empty());
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(folder + "/file.wd3"));
    for (const CQBXID& id : {linkId, managerId}) {
        auto* pLink = dynamic_cast<CFolderLinkNode*>(doc.Find(id));
        ASSERT_NE(pLink, nullptr);
        EXPECT_EQ(pLink->GetFilePath(), folder + "/disk");
        EXPECT_EQ(pLink->GetChildrenCount(), 0);
        ASSERT_TRUE(pLink->OnExpand(nullptr, nullptr));
        EXPECT_EQ(Children(*pLink), (std::set<std::string> {"F:sub", "f:a.txt"}));
    }
    EXPECT_EQ(doc.Find(managerId)->NodeTypeName(), "File Manager");
    // A loaded file manager watches its folder.
    EXPECT_EQ(static_cast<CFileManagerNode*>(doc.Find(managerId))->GetHandle() >= 0, true);
    EXPECT_EQ(m_Watcher.m_Open.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Families, FolderLinkFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

class FileManagerWatch : public FolderLinkTest {
protected:
    CFakeWatcher m_Watcher;
};

TEST_F(FileManagerWatch, ASignalledFolderIsListedAgainAtTheNextNotification)
{
    auto* pManager = AddLink<CFileManagerNode>(m_Folder + "/disk", NT_FILE_MANAGER);
    ASSERT_GE(pManager->GetHandle(), 0);
    ASSERT_TRUE(pManager->OnExpand(nullptr, nullptr));
    testsupport::WriteFile(m_Folder + "/disk/new.txt", "n");
    CFileManagerNode::ProcessNotification();
    EXPECT_EQ(pManager->GetChildrenCount(), 5);   // nothing signalled: nothing read
    m_Watcher.Signal(m_Folder + "/disk");
    CFileManagerNode::ProcessNotification();
    EXPECT_EQ(m_Watcher.m_nRearmed, 1);
    EXPECT_EQ(pManager->GetChildrenCount(), 6);
    EXPECT_NE(Child<CFileLinkNode>(*pManager, "new.txt"), nullptr);
}

TEST_F(FileManagerWatch, ANewPathMovesTheWatchAndTheLastOneGoesWithTheItem)
{
    auto* pManager = AddLink<CFileManagerNode>(m_Folder + "/disk", NT_FILE_MANAGER);
    const int first = pManager->GetHandle();
    const int count = CFileManagerNode::GetController().GetCount();
    pManager->SetFilePath(m_Folder + "/disk/full");
    EXPECT_NE(pManager->GetHandle(), first);
    EXPECT_EQ(m_Watcher.m_Open, (std::map<int, std::string> {{pManager->GetHandle(), m_Folder + "/disk/full"}}));
    EXPECT_EQ(CFileManagerNode::GetController().GetCount(), count);
    // A folder that cannot be watched leaves the item unwatched.
    pManager->SetFilePath(m_Folder + "/nowhere");
    EXPECT_EQ(pManager->GetHandle(), -1);
    EXPECT_TRUE(m_Watcher.m_Open.empty());
    EXPECT_EQ(CFileManagerNode::GetController().GetCount(), count - 1);
}

TEST_F(FileManagerWatch, PastSixtyFourManagersTheRestAreNotWatched)
{
    std::vector<std::unique_ptr<CFileManagerNode>> managers;
    for (int i = 0; i < 70; ++i) {
        managers.push_back(std::make_unique<CFileManagerNode>());
        managers.back()->SetFilePath(m_Folder + "/disk");
    }
    EXPECT_EQ(CFileManagerNode::GetController().GetCount(), CFileSystemNotificationController::kMaxWatches);
    EXPECT_EQ(managers.back()->GetHandle(), -1);
    EXPECT_EQ(m_Watcher.m_Open.size(), 64u);
    managers.clear();
    EXPECT_EQ(CFileManagerNode::GetController().GetCount(), 0);
    EXPECT_TRUE(m_Watcher.m_Open.empty());
}

// Counts its references; the test keeps one of its own.
class CCountedObject : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return --m_nRefs; }

    ULONG m_nRefs = 1;
};

TEST_F(FileManagerWatch, AHeldObjectIsReleasedOnceWhenTheItemGoesOrAnotherComes)
{
    CCountedObject first, second;
    {
        CFileManagerNode manager;
        EXPECT_EQ(manager.GetHeldInterface(), nullptr);
        first.AddRef();
        manager.SetHeldInterface(&first);
        EXPECT_EQ(manager.GetHeldInterface(), &first);
        // The same object handed over again with a new reference.
        first.AddRef();
        manager.SetHeldInterface(&first);
        EXPECT_EQ(first.m_nRefs, 2u);
        // A copy holds none, so going it releases nothing.
        { CFileManagerNode copy(manager); EXPECT_EQ(copy.GetHeldInterface(), nullptr); }
        EXPECT_EQ(first.m_nRefs, 2u);
        second.AddRef();
        manager.SetHeldInterface(&second);
        EXPECT_EQ(first.m_nRefs, 1u);
        EXPECT_EQ(second.m_nRefs, 2u);
    }
    EXPECT_EQ(first.m_nRefs, 1u);
    EXPECT_EQ(second.m_nRefs, 1u);
}

// The real watch: a file made three folders deep shows up in the listed
// folder link after the notification. The test waits on the inotify
// descriptor, bounded, never on a clock.
TEST_F(FolderLinkTest, InotifySignalsAFileMadeDeepInTheTree)
{
    fs::create_directories(m_Folder + "/disk/full/deep/er");
    auto* pManager = AddLink<CFileManagerNode>(m_Folder + "/disk", NT_FILE_MANAGER);
    ASSERT_GE(pManager->GetHandle(), 0);
    ASSERT_TRUE(pManager->OnExpand(nullptr, nullptr));
    auto* pFull = Child<CFolderLinkNode>(*pManager, "full");
    ASSERT_TRUE(pFull->OnExpand(nullptr, nullptr));
    auto* pDeep = Child<CFolderLinkNode>(*pFull, "deep");
    ASSERT_TRUE(pDeep->OnExpand(nullptr, nullptr));
    auto* pEr = Child<CFolderLinkNode>(*pDeep, "er");
    ASSERT_TRUE(pEr->OnExpand(nullptr, nullptr));
    ASSERT_EQ(pEr->GetChildrenCount(), 0);
    CFileManagerNode::ProcessNotification();
    testsupport::WriteFile(m_Folder + "/disk/full/deep/er/made.txt", "m");
    pollfd fd {pManager->GetHandle(), POLLIN, 0};
    ASSERT_EQ(::poll(&fd, 1, 10000), 1);
    CFileManagerNode::ProcessNotification();
    EXPECT_EQ(Children(*pEr), std::set<std::string> {"f:made.txt"});
    // A folder made after the watch began is watched too.
    fs::create_directory(m_Folder + "/disk/later");
    ASSERT_EQ(::poll(&fd, 1, 10000), 1);
    CFileManagerNode::ProcessNotification();
    EXPECT_NE(Child<CFolderLinkNode>(*pManager, "later"), nullptr);
    testsupport::WriteFile(m_Folder + "/disk/later/x.txt", "x");
    ASSERT_EQ(::poll(&fd, 1, 10000), 1);
    CFileManagerNode::ProcessNotification();
    fd.revents = 0;
    EXPECT_EQ(::poll(&fd, 1, 0), 0);   // re-armed: nothing left to take
}

}  // namespace
