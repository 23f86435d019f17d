#include "platform/com/com.h"
#include "platform/com/connpoint.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/refcounted.h"
#include "servers/seeker/FileFinder.h"
#include "servers/seeker/IFileFinder.h"
#include "servers/seeker/MountTable.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <set>
#include <thread>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using seeker::CMountEntry;
using testsupport::MakeTempFolder;
using testsupport::WriteFile;

// Records the events; a hook may run on the worker at each find.
class CRecordingSink final : public CRefCounted<_IFileFinderEvents> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__IFileFinderEvents}); }
    HRESULT FileFound(BSTR fileName) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_found.push_back(BstrToUtf8(fileName));
        }
        if (m_onFound)
            m_onFound();
        return S_OK;
    }
    HRESULT SearchFinished() override
    {
        if (m_onFinished)
            m_onFinished();
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nFinished;
        m_finished.notify_all();
        return S_OK;
    }
    bool WaitFinished(int count = 1, int seconds = 60)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_nFinished >= count; });
    }
    std::vector<std::string> Found()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_found;
    }
    int Finished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nFinished;
    }
    std::function<void()> m_onFound;
    std::function<void()> m_onFinished;

private:
    ~CRecordingSink() override = default;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::vector<std::string> m_found;
    int m_nFinished = 0;
};

void SearchOnly(std::vector<CMountEntry> table)
{
    seeker::SetMountTableSource([table] { return table; });
}

class SeekerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSeekerClasses();
        ASSERT_EQ(CoCreateInstance(CLSID_FileFinder, nullptr, CLSCTX_INPROC_SERVER, IID_IFileFinder,
                                   reinterpret_cast<void**>(&m_finder)),
                  S_OK);
        m_sink.Attach(new CRecordingSink);
        ASSERT_EQ(m_finder->Advise(m_sink, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        if (m_finder)
            m_finder->TerminateSearch();
        m_finder.Release();
        seeker::SetMountTableSource(nullptr);
    }
    std::set<std::string> Search(const std::string& extension)
    {
        BSTR text = SysAllocStringUtf8(extension);
        m_finder->FindByExtension(text);
        SysFreeString(text);
        EXPECT_TRUE(m_sink->WaitFinished());
        std::vector<std::string> found = m_sink->Found();
        std::set<std::string> unique(found.begin(), found.end());
        EXPECT_EQ(unique.size(), found.size()) << "a file was reported twice";
        return unique;
    }

    CComPtr<IFileFinder> m_finder;
    CComPtr<CRecordingSink> m_sink;
    DWORD m_cookie = 0;
};

// What GNU find lists: regular files, no link followed, no other file
// system entered, names ending in "." and the extension in any case.
std::set<std::string> FindLists(const std::string& root, const std::string& extension)
{
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/find", "-P", root, "-xdev", "-type", "f", "-iname", "*." + extension,
                                       "-print0"},
                                      &output),
              0);
    std::set<std::string> files;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\0', start);
        files.insert(output.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

// A tree that tempts a walker: loops, links out of it, a FIFO, a folder it
// may not read, hidden entries and names where the extension hides.
std::string MakeTangledTree()
{
    const std::string outside = MakeTempFolder("outside");
    WriteFile(outside + "/lured.txt", "x");
    const std::string root = MakeTempFolder("tree");
    for (const char* name : {"a.txt", "B.TXT", "c.Txt", "txt", "d.txt.bak", ".hidden.txt", "e.", "f..txt",
                             "space name.txt", "\xC3\xA9t\xC3\xA9.TXT", "new\nline.txt", "tar.gz", "plain"})
        WriteFile(root + "/" + name, "x");
    EXPECT_EQ(mkdir((root + "/.dots").c_str(), 0755), 0);
    WriteFile(root + "/.dots/inner.txt", "x");
    EXPECT_EQ(mkdir((root + "/deep").c_str(), 0755), 0);
    EXPECT_EQ(mkdir((root + "/deep/er").c_str(), 0755), 0);
    WriteFile(root + "/deep/er/low.TxT", "x");
    EXPECT_EQ(symlink("..", (root + "/deep/er/loop").c_str()), 0);
    EXPECT_EQ(symlink(root.c_str(), (root + "/deep/back").c_str()), 0);
    EXPECT_EQ(symlink(outside.c_str(), (root + "/out").c_str()), 0);
    EXPECT_EQ(symlink((outside + "/lured.txt").c_str(), (root + "/linked.txt").c_str()), 0);
    EXPECT_EQ(symlink("missing.txt", (root + "/dangling.txt").c_str()), 0);
    EXPECT_EQ(mkfifo((root + "/pipe.txt").c_str(), 0644), 0);
    EXPECT_EQ(mkdir((root + "/locked").c_str(), 0755), 0);
    WriteFile(root + "/locked/secret.txt", "x");
    EXPECT_EQ(chmod((root + "/locked").c_str(), 0), 0);
    return root;
}

TEST_F(SeekerTest, SeekerNoLinksFindsWhatGnuFindFinds)
{
    const std::string root = MakeTangledTree();
    SearchOnly({{"/dev/sda1", root, "ext4", false}});
    const std::set<std::string> found = Search("txt");
    const std::set<std::string> expected = FindLists(root, "txt");
    EXPECT_EQ(found, expected);
    // The tree holds what a search must not report, whoever runs it.
    EXPECT_FALSE(found.count(root + "/linked.txt"));
    EXPECT_FALSE(found.count(root + "/pipe.txt"));
    EXPECT_FALSE(found.count(root + "/txt"));
    for (const std::string& file : found)
        EXPECT_EQ(file.find("lured"), std::string::npos) << file;
    EXPECT_TRUE(found.count(root + "/B.TXT"));
    EXPECT_TRUE(found.count(root + "/.dots/inner.txt"));
    EXPECT_EQ(m_sink->Finished(), 1);
    chmod((root + "/locked").c_str(), 0755);
}

// In a mount namespace of its own (so that nothing shows outside the test),
// a child mounts another file system inside the tree; neither find -xdev nor
// the search enters it. The child answers 0 when both agree, 2 when it
// cannot make the namespace.
int SearchAcrossAMount(IFileFinder* finder, CRecordingSink* sink, const std::string& root)
{
    if (unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace in which this user is root.
        const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return 2;
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", "0 " + uid + " 1");
        WriteFile("/proc/self/gid_map", "0 " + gid + " 1");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", (root + "/mounted").c_str(), "tmpfs", 0, nullptr) != 0)
        return 2;
    WriteFile(root + "/mounted/elsewhere.txt", "x");
    SearchOnly({{"/dev/sda1", root, "ext4", false}});
    BSTR text = SysAllocStringUtf8("txt");
    finder->FindByExtension(text);
    SysFreeString(text);
    if (!sink->WaitFinished())
        return 3;
    const std::vector<std::string> list = sink->Found();
    const std::set<std::string> found(list.begin(), list.end());
    const std::set<std::string> expected = FindLists(root, "txt");
    if (found != expected || found.count(root + "/mounted/elsewhere.txt") || !found.count(root + "/here.txt"))
        return 4;
    return 0;
}

TEST_F(SeekerTest, SeekerNoLinksOtherFileSystemsAreNotEntered)
{
    const std::string root = MakeTempFolder("xdev");
    WriteFile(root + "/here.txt", "x");
    ASSERT_EQ(mkdir((root + "/mounted").c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 5;
        try {
            code = SearchAcrossAMount(m_finder, m_sink, root);
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the search did not end; 4: it differs from find -xdev; 5: the child failed";
}

TEST_F(SeekerTest, SeekerNoLinksOddExtensionsMatchFind)
{
    const std::string root = MakeTangledTree();
    SearchOnly({{"/dev/sda1", root, "ext4", false}});
    EXPECT_EQ(Search("gz"), FindLists(root, "gz"));
    chmod((root + "/locked").c_str(), 0755);
}

TEST_F(SeekerTest, SeekerNoLinksEmptyExtensionFindsNamesWithoutOne)
{
    const std::string root = MakeTempFolder("bare");
    for (const char* name : {"plain", "dot.", "a.txt", ".profile"})
        WriteFile(root + "/" + name, "x");
    SearchOnly({{"/dev/sda1", root, "ext4", false}});
    EXPECT_EQ(Search(""), (std::set<std::string>{root + "/plain", root + "/dot."}));
}

TEST_F(SeekerTest, SeekerNoLinksSearchesOnlyTheLocalDisks)
{
    std::vector<CMountEntry> table;
    std::set<std::string> expected;
    const struct {
        const char* device;
        const char* type;
        bool removable;
        bool searched;
    } mounts[] = {
        {"/dev/nvme0n1p2", "ext4", false, true},   {"server:/home", "nfs4", false, false},
        {"//nas/share", "cifs", false, false},     {"/dev/sdb1", "vfat", true, false},
        {"/dev/sr0", "iso9660", false, false},     {"proc", "proc", false, false},
        {"tmpfs", "tmpfs", false, false},          {"user@host:", "fuse.sshfs", false, false},
        {"/dev/mapper/home", "btrfs", false, true},
    };
    for (const auto& mount : mounts) {
        const std::string folder = MakeTempFolder("mount");
        WriteFile(folder + "/here.txt", "x");
        table.push_back({mount.device, folder, mount.type, mount.removable});
        if (mount.searched)
            expected.insert(folder + "/here.txt");
    }
    SearchOnly(table);
    EXPECT_EQ(Search("txt"), expected);
}

struct FixedDiskRow {
    const char* name;
    CMountEntry entry;
    bool fixed;
};

class SeekerFixedDisk : public ::testing::TestWithParam<FixedDiskRow> {};

TEST_P(SeekerFixedDisk, Classifies)
{
    EXPECT_EQ(seeker::IsFixedDisk(GetParam().entry), GetParam().fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, SeekerFixedDisk,
    ::testing::Values(FixedDiskRow{"Ext4", {"/dev/sda1", "/", "ext4", false}, true},
                      FixedDiskRow{"Xfs", {"/dev/sda2", "/srv", "xfs", false}, true},
                      FixedDiskRow{"ContainerRoot", {"overlay", "/", "overlay", false}, true},
                      FixedDiskRow{"EfiPartition", {"/dev/sda3", "/boot/efi", "vfat", false}, true},
                      FixedDiskRow{"UsbStick", {"/dev/sdc1", "/media/stick", "vfat", true}, false},
                      FixedDiskRow{"Nfs", {"srv:/x", "/net", "nfs", false}, false},
                      FixedDiskRow{"Smb", {"//s/x", "/mnt/s", "smb3", false}, false},
                      FixedDiskRow{"Dvd", {"/dev/sr0", "/media/cd", "udf", false}, false},
                      FixedDiskRow{"Sysfs", {"sysfs", "/sys", "sysfs", false}, false},
                      FixedDiskRow{"DevTmpfs", {"udev", "/dev", "devtmpfs", false}, false},
                      FixedDiskRow{"Autofs", {"systemd-1", "/proc/sys/fs/binfmt_misc", "autofs", false}, false},
                      FixedDiskRow{"RelativeFolder", {"/dev/sda1", "mnt", "ext4", false}, false}),
    [](const ::testing::TestParamInfo<FixedDiskRow>& info) { return std::string(info.param.name); });

TEST(SeekerMountTable, ReadsTheKernelsFormAndHidesOverMounts)
{
    const std::vector<CMountEntry> table = seeker::ParseMountTable(
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /mnt/my\\040disk ext4 rw 0 0\n"
        "broken\n"
        "/dev/sdc1 /data xfs rw 0 0\n"
        "tmpfs /data tmpfs rw 0 0\n");
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[2].directory, "/mnt/my disk");
    EXPECT_EQ(seeker::FixedDiskRoots(table), (std::vector<std::string>{"/", "/mnt/my disk"}));
}

TEST(SeekerMountTable, TheSystemsTableHasARoot)
{
    bool root = false;
    for (const CMountEntry& entry : seeker::ReadSystemMountTable())
        root = root || entry.directory == "/";
    EXPECT_TRUE(root);
}

std::string MakeBusyTree(int folders, int files)
{
    const std::string root = MakeTempFolder("busy");
    for (int f = 0; f < folders; ++f) {
        const std::string folder = root + "/f" + std::to_string(f);
        mkdir(folder.c_str(), 0755);
        for (int i = 0; i < files; ++i)
            WriteFile(folder + "/n" + std::to_string(i) + ".txt", "");
    }
    return root;
}

TEST_F(SeekerTest, SeekerNoLinksTerminateEndsAfterSearchFinishedThoughTheSinkSends)
{
    SearchOnly({{"/dev/sda1", MakeBusyTree(40, 50), "ext4", false}});
    // The sink sends every find to this thread, which TerminateSearch holds.
    std::atomic<int> handled{0};
    static std::atomic<int>* s_handled;
    s_handled = &handled;
    const HWND window = CreateMessageWindow([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER)
            ++*s_handled;
        return 0;
    });
    m_sink->m_onFound = [window] { SendMessage(window, WM_USER, 0, 0); };
    BSTR text = SysAllocStringUtf8("txt");
    EXPECT_EQ(m_finder->FindByExtension(text), S_FALSE);
    SysFreeString(text);
    ASSERT_TRUE(wintypes::PumpUntil([&] { return handled > 0; }, 60000));
    EXPECT_EQ(m_finder->TerminateSearch(), S_OK);
    EXPECT_EQ(m_sink->Finished(), 1);
    BOOL searching = TRUE;
    EXPECT_EQ(m_finder->IsSearching(&searching), S_OK);
    EXPECT_FALSE(searching);
    BSTR folder = SysAllocStringUtf8("left");
    EXPECT_EQ(m_finder->GetCurrentDir(&folder), S_OK);
    EXPECT_EQ(folder, nullptr);
    DestroyWindow(window);
}

TEST_F(SeekerTest, SeekerNoLinksSecondSearchWhileOneRunsChangesNothing)
{
    const std::string root = MakeBusyTree(2, 3);
    WriteFile(root + "/other.dat", "");
    SearchOnly({{"/dev/sda1", root, "ext4", false}});
    std::mutex gate;
    gate.lock();
    std::atomic<bool> inEvent{false};
    m_sink->m_onFound = [&] {
        inEvent = true;
        std::lock_guard<std::mutex> wait(gate);
    };
    BSTR txt = SysAllocStringUtf8("txt");
    BSTR dat = SysAllocStringUtf8("dat");
    EXPECT_EQ(m_finder->FindByExtension(txt), S_FALSE);
    while (!inEvent)
        std::this_thread::yield();
    BSTR folder = nullptr;
    EXPECT_EQ(m_finder->GetCurrentDir(&folder), S_OK);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(BstrToUtf8(folder).rfind(root + "/f", 0), 0u) << BstrToUtf8(folder);
    EXPECT_EQ(BstrToUtf8(folder).back(), '/');
    SysFreeString(folder);
    EXPECT_EQ(m_finder->FindByExtension(dat), S_FALSE);
    gate.unlock();
    ASSERT_TRUE(m_sink->WaitFinished());
    m_finder->TerminateSearch();
    EXPECT_EQ(m_sink->Found().size(), 6u);
    EXPECT_EQ(m_sink->Finished(), 1);
    SysFreeString(txt);
    SysFreeString(dat);
}

// Told a search has ended, a caller may start the next one at once: from
// the event itself (on the worker) or from its own thread right after it.
TEST_F(SeekerTest, SeekerNoLinksASearchThatSaysItHasFinishedHasFinished)
{
    SearchOnly({{"/dev/sda1", MakeBusyTree(2, 3), "ext4", false}});
    BSTR txt = SysAllocStringUtf8("txt");
    std::vector<BOOL> searchingAtEnd;
    std::vector<bool> folderAtEnd;
    std::vector<HRESULT> restarts;
    // The end of the search started here may be told while this one's is.
    std::mutex mutex;
    m_sink->m_onFinished = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        BOOL searching = TRUE;
        m_finder->IsSearching(&searching);
        searchingAtEnd.push_back(searching);
        BSTR folder = nullptr;
        m_finder->GetCurrentDir(&folder);
        folderAtEnd.push_back(folder != nullptr);
        SysFreeString(folder);
        if (restarts.empty())
            restarts.push_back(m_finder->FindByExtension(txt));
    };
    EXPECT_EQ(m_finder->FindByExtension(txt), S_FALSE);
    ASSERT_TRUE(m_sink->WaitFinished(2, 10)) << "the search started from SearchFinished did not run";
    EXPECT_EQ(m_finder->FindByExtension(txt), S_FALSE);
    ASSERT_TRUE(m_sink->WaitFinished(3, 10)) << "the search started after SearchFinished did not run";
    m_finder->TerminateSearch();
    EXPECT_EQ(restarts, std::vector<HRESULT>{S_FALSE});
    EXPECT_EQ(searchingAtEnd, std::vector<BOOL>(3, FALSE));
    EXPECT_EQ(folderAtEnd, std::vector<bool>(3, false));
    EXPECT_EQ(m_sink->Found().size(), 18u);
    EXPECT_EQ(m_sink->Finished(), 3);
    SysFreeString(txt);
}

TEST_F(SeekerTest, NullOutPointersAndIdleCalls)
{
    EXPECT_EQ(m_finder->GetCurrentDir(nullptr), E_POINTER);
    EXPECT_EQ(m_finder->IsSearching(nullptr), E_POINTER);
    EXPECT_EQ(m_finder->Advise(nullptr, &m_cookie), E_POINTER);
    EXPECT_EQ(m_finder->TerminateSearch(), S_OK);
    EXPECT_EQ(m_finder->Unadvise(m_cookie + 100), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(m_sink->Finished(), 0);
}

TEST_F(SeekerTest, MadeByEitherProgId)
{
    for (const char* progId : {"Seeker.FileFinder", "Seeker.FileFinder.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_FileFinder);
    }
}

TEST_F(SeekerTest, ReleasedWhileSearchingStopsTheWorker)
{
    SearchOnly({{"/dev/sda1", MakeBusyTree(20, 20), "ext4", false}});
    BSTR text = SysAllocStringUtf8("txt");
    m_finder->FindByExtension(text);
    SysFreeString(text);
    m_finder.Release();
    EXPECT_EQ(m_sink->Finished(), 1);
}

}  // namespace
