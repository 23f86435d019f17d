// Transacted and direct roots: what reaches the file when, commit checks,
// consolidation, reuse of space, and what direct mode leaves after a crash.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/fileentry.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storagetest;

namespace {

// No temporary of a compaction is left beside the file.
void ExpectNoTemporaryBeside(const std::string& path)
{
    // The path must hold a slash: without one, find_last_of gives npos and the whole path would be
    // taken for the folder.
    const std::string folder = path.substr(0, path.find_last_of('/'));
    for (const std::string& name : testsupport::ListFolder(folder))
        EXPECT_EQ(name.find(".qbxtmp-"), std::string::npos) << name;
}

// With this mode changes stay with the opener until the root's Commit; releasing the root without
// one drops them.
constexpr DWORD kTransacted = kRW | STGM_TRANSACTED;

// In the default mode it is the Commit that brings the streams into the file. They are written in
// the map's key order, which the wipe tests use to choose where a stream lies. The root is
// released on return, so the caller can open the path exclusively.
std::string MakeFile(const std::map<std::string, std::string>& streams, DWORD mode = kCreate | STGM_TRANSACTED)
{
    const std::string path = testsupport::MakeTempFolder() + "/data.wd3";
    StoragePtr root;
    EXPECT_EQ(CreateFile4k(path, mode, &root), S_OK);
    for (const auto& [name, bytes] : streams)
        WriteStream(root.get(), name, bytes);
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    return path;
}

// Opens the file anew, so the result is what was stored and not what another opener still holds in
// memory. An exclusive root on the same path has to be released first. When the open fails the map
// is empty, so a comparison with expected streams fails as well.
std::map<std::string, std::string> ContentsOf(const std::string& path)
{
    StoragePtr root;
    EXPECT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_DENY_WRITE, &root), S_OK);
    return root ? Contents(root.get()) : std::map<std::string, std::string>{};
}

// Makes each kind of change a transaction can hold here: rewriting, growing, adding and destroying
// a stream, and adding a storage. None of it may alter a byte of the file once the root is
// released.
TEST(Transacted, ReleasingWithoutCommitLeavesTheFileBytesAsTheyWere)
{
    const std::string path = MakeFile({{"MAIN", "main"}, {"TREE", Pattern(50000, 1)}, {"keep", "k"}});
    const std::string before = testsupport::ReadFile(path);
    // The hash stands in for the content in the comparison, so a failure prints 64 characters
    // instead of the whole file.
    const std::string beforeHash = Sha256(before);
    {
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
        WriteStream(root.get(), "MAIN", "changed");
        WriteStream(root.get(), "TREE", Pattern(200000, 2));
        WriteStream(root.get(), "new", Pattern(3000, 3));
        ASSERT_EQ(root->DestroyElement(u"keep"), S_OK);
        StoragePtr sub = MakeStorage(root.get(), "Attachments");
        // Seen at once by the same opener.
        EXPECT_EQ(ReadStream(root.get(), "MAIN"), "changed");
        // MAIN, TREE, new and Attachments; "keep" is already gone for this opener, though not for
        // the file.
        EXPECT_EQ(Names(root.get()).size(), 4u);
    }
    const std::string after = testsupport::ReadFile(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(Sha256(after), beforeHash);
}

// Checks the file with a reader that shares no code with this storage, so an error made alike in
// writing and reading would still show. MAIN is not touched after MakeFile and must be carried
// over by the commit.
TEST(Transacted, CommitWritesTheNewStateAndOlefileSeesIt)
{
    if (!HaveProgram(kPython))
        GTEST_SKIP() << "no " << kPython;
    const std::string path = MakeFile({{"MAIN", "main"}, {"old", "o"}});
    std::string tree = Pattern(100000, 5);
    {
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
        WriteStream(root.get(), "TREE", tree);
        ASSERT_EQ(root->DestroyElement(u"old"), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    std::string output;
    ASSERT_EQ(RunProgram({kPython, std::string(QBX_STORAGE_TEST_DATA) + "/olelist.py", path}, &output), 0) << output;
    // One line for each element, with name, type, length and hash between tabs. The exact match
    // also proves that "old" is gone, since a further line would fail it.
    EXPECT_EQ(output, "MAIN\tstream\t4\t" + Sha256("main") + "\nTREE\tstream\t100000\t" + Sha256(tree) + "\n");
}

TEST(Transacted, RevertGoesBackAndRevertsOpenElements)
{
    const std::string path = MakeFile({{"a", "committed"}});
    StoragePtr root;
    ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
    WriteStream(root.get(), "a", "working");
    WriteStream(root.get(), "b", "new");
    // Opened on the working version of "a", before the revert. The revert cuts this stream off for
    // good, while the root stays valid and gives out the committed "a" again.
    StreamPtr open;
    ASSERT_EQ(root->OpenStream(u"a", nullptr, kRW, 0, &open), S_OK);
    ASSERT_EQ(root->Revert(), S_OK);
    ULONG count = 0;
    char byte;
    EXPECT_EQ(open->Read(&byte, 1, &count), STG_E_REVERTED);
    EXPECT_EQ(ReadStream(root.get(), "a"), "committed");
    EXPECT_EQ(Names(root.get()), std::vector<std::string>{"a"});
    // The root goes on working after a revert.
    WriteStream(root.get(), "c", "after");
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root.Release();
    EXPECT_EQ(ContentsOf(path), (std::map<std::string, std::string>{{"a", "committed"}, {"c", "after"}}));
}

// Each opener remembers the state it started from. Both start from the same one; the second
// commits, so the first is out of date and is refused. Its commit without the flag then goes
// through, which in turn puts the second out of date.
TEST(Transacted, OnlyIfCurrentRefusesToOverwriteAnotherOpenersCommit)
{
    const std::string path = MakeFile({{"a", "0"}});
    const DWORD shared = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE;
    StoragePtr first, second;
    ASSERT_EQ(OpenFile(path, shared, &first), S_OK);
    ASSERT_EQ(OpenFile(path, shared, &second), S_OK);
    WriteStream(first.get(), "a", "first");
    WriteStream(second.get(), "b", "second");
    EXPECT_EQ(second->Commit(STGC_ONLYIFCURRENT), S_OK);  // nobody committed yet
    EXPECT_EQ(first->Commit(STGC_ONLYIFCURRENT), STG_E_NOTCURRENT);
    // Without the flag the last commit wins, whole.
    EXPECT_EQ(first->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(second->Commit(STGC_ONLYIFCURRENT), STG_E_NOTCURRENT);
    first.Release();
    second.Release();
    // The stream "b" is lost although its commit succeeded: the first opener's state replaces the
    // file's whole state and is not merged with it.
    EXPECT_EQ(ContentsOf(path), (std::map<std::string, std::string>{{"a", "first"}}));
}

// Goes through the path at each call, so after a consolidation has put another file under that
// name it measures the new one.
std::uint64_t FileSize(const std::string& path)
{
    return testsupport::ReadFile(path).size();
}

// The 200 streams hold 8160000 bytes together. Those with a number divisible by 10 stay, 20
// streams with 780000 bytes, so the compacted file should be about a tenth of the old one. The
// test asks for less than a third, which leaves room for partly filled sectors and the structure.
TEST(Transacted, ConsolidateCompactsTheFileAndTheOpenerGoesOn)
{
    std::map<std::string, std::string> streams;
    for (int i = 0; i < 200; ++i)
        streams["s" + std::to_string(i)] = Pattern(static_cast<std::size_t>(1000 + i * 400), i);
    const std::string path = MakeFile(streams);
    StoragePtr root;
    ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
    // Destroy most of it, keep a hole-ridden file.
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0)
            continue;
        ASSERT_EQ(root->DestroyElement(W("s" + std::to_string(i)).c_str()), S_OK);
        streams.erase("s" + std::to_string(i));
    }
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    const std::uint64_t before = FileSize(path);
    // Nothing is pending at this commit, so the drop in size comes from the consolidation alone.
    ASSERT_EQ(root->Commit(STGC_CONSOLIDATE), S_OK);
    const std::uint64_t after = FileSize(path);
    EXPECT_LT(after * 3, before) << before << " -> " << after;
    ExpectNoTemporaryBeside(path);
    // The opener has to work on the compacted file from here on. Had it kept to the old one, this
    // stream would be missing when the path is opened again.
    WriteStream(root.get(), "later", "written after");
    streams["later"] = "written after";
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root.Release();
    EXPECT_EQ(ContentsOf(path), streams);
}

// What the file's entry carries survives a consolidation: it is done
// beside the file the path names and takes the file's owner, bits and
// attributes, or it is not done (a file with other names keeps its inode).
struct ConsolidationRow {
    const char* name;
    // The root is opened through a symbolic link that lies in another folder than the file.
    bool bThroughLink;
    bool bAttributes;
    // The file has a second hard link. Replacing the file under one name would leave the other
    // name with the old content.
    bool bSecondName;
};

class ConsolidationKeeps : public ::testing::TestWithParam<ConsolidationRow> {};

TEST_P(ConsolidationKeeps, TheEntryOfTheFile)
{
    const ConsolidationRow& row = GetParam();
    std::map<std::string, std::string> streams;
    for (int i = 0; i < 50; ++i)
        streams["s" + std::to_string(i)] = Pattern(static_cast<std::size_t>(2000 + i * 300), i);
    const std::string path = MakeFile(streams);
    const std::string folder = testsupport::MakeTempFolder();
    // 0640 differs from 0644 and 0600, the modes new files commonly get, so a copy that did not
    // take over the bits would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (row.bAttributes && !testsupport::GiveTestAttributes(path))
        GTEST_SKIP() << "the file system keeps no attributes or ACLs here";
    std::string opened = path;
    if (row.bThroughLink) {
        opened = folder + "/link.wd3";
        ASSERT_EQ(::symlink(path.c_str(), opened.c_str()), 0);
    }
    if (row.bSecondName) {
        ASSERT_EQ(::link(path.c_str(), (folder + "/second.wd3").c_str()), 0);
    }
    // Taken after the links and attributes are in place, because a second hard link changes the
    // file's link count, and before the storage is opened.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string entry = testsupport::DescribeEntry(path);

    StoragePtr root;
    ASSERT_EQ(OpenFile(opened, kTransacted, &root), S_OK);
    // Destroys the 25 streams with even numbers, so that the consolidation finds free space
    // between the ones that stay.
    for (int i = 0; i < 50; i += 2) {
        ASSERT_EQ(root->DestroyElement(W("s" + std::to_string(i)).c_str()), S_OK);
        streams.erase("s" + std::to_string(i));
    }
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    ASSERT_EQ(root->Commit(STGC_CONSOLIDATE), S_OK);
    root.Release();

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(testsupport::DescribeEntry(path), entry);
    // lstat looks at the link itself. If the compacted copy had been renamed over the opened name,
    // a regular file would stand here and the real file would still be the old one.
    if (row.bThroughLink) {
        struct stat link {};
        ASSERT_EQ(::lstat(opened.c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
    }
    // The same inode means the file was not exchanged, so both names must still read the same
    // streams.
    if (row.bSecondName) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ContentsOf(folder + "/second.wd3"), streams);
    }
    EXPECT_EQ(ContentsOf(path), streams);
    ExpectNoTemporaryBeside(path);
    // With a link this is the link's folder, where a copy would turn up if it were made beside the
    // opened name. In the other rows it is the same folder as above.
    ExpectNoTemporaryBeside(opened);
}

// The first row sets no condition and checks the mode bits alone; the others add one condition
// each, so a failing row names its cause.
INSTANTIATE_TEST_SUITE_P(Consolidation, ConsolidationKeeps,
                         ::testing::Values(ConsolidationRow {"ThePermissionBits", false, false, false},
                                           ConsolidationRow {"ALinkToTheFile", true, false, false},
                                           ConsolidationRow {"AttributesAndTheAcl", false, true, false},
                                           ConsolidationRow {"AnotherNameOfTheFile", false, false, true}),
                         RowName<ConsolidationRow>);

// A commit may not write over sectors the committed state still uses, so two copies of TREE,
// 600000 bytes, are needed for a while. The limit leaves 100000 bytes for the rest. Without reuse,
// 40 rounds would add about 12 MB.
TEST(Transacted, RepeatedCommitsReuseTheFreedSpace)
{
    const std::string path = MakeFile({{"TREE", Pattern(300000, 0)}, {"small", "s"}});
    StoragePtr root;
    ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
    for (int round = 1; round <= 40; ++round) {
        WriteStream(root.get(), "TREE", Pattern(300000, round));
        WriteStream(root.get(), "small", Pattern(100 + round, round));
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    // Old and new copy side by side at most, plus the structure.
    EXPECT_LT(FileSize(path), 700000u);
    root.Release();
    EXPECT_EQ(ContentsOf(path),
              (std::map<std::string, std::string>{{"TREE", Pattern(300000, 40)}, {"small", Pattern(140, 40)}}));
}

// The stream has 2 MiB, far more than the file. Whatever the opener added to the file to hold it
// has to be cut off again at the release, so that the size is exactly the old one.
TEST(Transacted, DiscardedWorkGivesItsSpaceBack)
{
    const std::string path = MakeFile({{"a", "a"}});
    const std::uint64_t before = FileSize(path);
    {
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, kTransacted, &root), S_OK);
        WriteStream(root.get(), "big", Pattern(2 << 20, 1));
    }
    EXPECT_EQ(FileSize(path), before);
}

TEST(Direct, WritesReachTheFileWithoutCommit)
{
    const std::string path = MakeFile({{"a", "a"}}, kCreate);
    {
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, kRW, &root), S_OK);
        WriteStream(root.get(), "b", Pattern(20000, 2));
        // Revert answers S_OK on a direct root but undoes nothing: "b" must still be there with
        // its 20000 bytes.
        ASSERT_EQ(root->Revert(), S_OK);  // nothing to go back to
    }
    EXPECT_EQ(ContentsOf(path), (std::map<std::string, std::string>{{"a", "a"}, {"b", Pattern(20000, 2)}}));
}

// The file was made with a transacted root. The mode belongs to the open and not to the file, so
// the same file can be opened directly here. Direct writing changes the file in place, so it is
// refused while others may read; reading alone may be shared.
TEST(Direct, WriteAccessNeedsAnExclusiveOpen)
{
    const std::string path = MakeFile({{"a", "a"}});
    StoragePtr root;
    EXPECT_EQ(OpenFile(path, STGM_READWRITE | STGM_SHARE_DENY_WRITE, &root), STG_E_INVALIDFLAG);
    EXPECT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_DENY_WRITE, &root), S_OK);
}

// After a crash a direct file opens with the elements and sizes of its last
// commit; streams that were not written since hold their committed bytes.
TEST(Direct, AfterACrashTheFileHoldsTheLastCommittedStructure)
{
    const std::string path = testsupport::MakeTempFolder() + "/direct.wd3";
    const std::string stable = Pattern(30000, 1), small = Pattern(300, 2);
    // The child sends one byte through this pipe when its changes are made, so the parent does not
    // kill it too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The changes are made in a child because a crash must run no destructors: SIGKILL ends it
    // with the root still open and nothing released or committed.
    pid_t child = ::fork();
    if (child == 0) {
        StoragePtr root;
        // Failures in the child end it with an exit code. Its write end closes with it, so the
        // parent's read gives 0 instead of 1 and the test stops there.
        if (CreateFile4k(path, kCreate, &root) != S_OK)
            ::_exit(2);
        WriteStream(root.get(), "stable", stable);
        WriteStream(root.get(), "small", small);
        WriteStream(root.get(), "changing", Pattern(50000, 3));
        if (root->Commit(STGC_DEFAULT) != S_OK)
            ::_exit(3);
        // After the commit: rewrite one stream, make and drop others.
        WriteStream(root.get(), "changing", Pattern(90000, 4));
        WriteStream(root.get(), "added", Pattern(70000, 5));
        root->DestroyElement(u"small");
        // Without this push the uncommitted changes might sit in the child's memory alone, and the
        // file would pass the checks without having been put to the test.
        StreamPtr stream;
        root->OpenStream(u"added", nullptr, kRW, 0, &stream);
        stream->Commit(STGC_DEFAULT);  // pushes buffered pages to the file
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        // pause returns after a handled signal, so the loop keeps the child alive until the kill.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    // kill does not wait. After waitpid the child is gone and its hold on the file with it, so the
    // exclusive open below cannot meet it.
    int status = 0;
    ::waitpid(child, &status, 0);
    StoragePtr root;
    ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK);
    // Compound files sort names by length first and then by letters: 5, 6 and 8 characters here.
    // "small" is back although it was destroyed after the commit, and "added" does not appear.
    EXPECT_EQ(Names(root.get()), (std::vector<std::string>{"small", "stable", "changing"}));
    EXPECT_EQ(ReadStream(root.get(), "stable"), stable);
    EXPECT_EQ(ReadStream(root.get(), "small"), small);
    // Only the size is compared, 50000 and not the later 90000. The bytes of a stream rewritten
    // since the commit are not promised after a crash. STATFLAG_NONAME leaves no name to free.
    StreamPtr changing;
    ASSERT_EQ(root->OpenStream(u"changing", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &changing), S_OK);
    STATSTG st;
    ASSERT_EQ(changing->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 50000u);
}

// A commit does not cancel the deletion: the file is there as long as the root is held and goes
// with the last reference.
TEST(Direct, DeleteOnReleaseRemovesTheFile)
{
    const std::string path = testsupport::MakeTempFolder() + "/temp.cfb";
    StoragePtr root;
    ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED | STGM_DELETEONRELEASE, &root), S_OK);
    WriteStream(root.get(), "x", "x");
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_TRUE(testsupport::FileExists(path));
    root.Release();
    EXPECT_FALSE(testsupport::FileExists(path));
}

TEST(Direct, NamelessTemporaryFilesWork)
{
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    StoragePtr root;
    ASSERT_EQ(StgCreateStorageEx(nullptr, kCreate | STGM_TRANSACTED | STGM_DELETEONRELEASE, STGFMT_DOCFILE, 0,
                                 &options, nullptr, IID_IStorage, reinterpret_cast<void**>(&root)),
              S_OK);
    WriteStream(root.get(), "x", Pattern(10000, 1));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(ReadStream(root.get(), "x"), Pattern(10000, 1));
    STATSTG st;
    // STATFLAG_DEFAULT asks for the name as well, so the null shows that the root has none, and
    // there is nothing to free.
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.pwcsName, nullptr);
}

TEST(Creation, ChecksFlagsOptionsAndExistingFiles)
{
    const std::string folder = testsupport::MakeTempFolder();
    const std::u16string path = W(folder + "/new.cfb");
    STGOPTIONS options;
    StoragePtr root;
    // Compound files have sectors of 512 or 4096 bytes, so 1024 is refused.
    options.ulSectorSize = 1024;
    EXPECT_EQ(StgCreateStorageEx(path.c_str(), kCreate, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                 reinterpret_cast<void**>(&root)),
              STG_E_INVALIDPARAMETER);
    options.ulSectorSize = 4096;
    EXPECT_EQ(StgCreateStorageEx(path.c_str(), kCreate, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStream,
                                 reinterpret_cast<void**>(&root)),
              E_NOINTERFACE);
    EXPECT_EQ(StgCreateStorageEx(path.c_str(), STGM_CREATE | STGM_READ | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0,
                                 &options, nullptr, IID_IStorage, reinterpret_cast<void**>(&root)),
              STG_E_INVALIDFLAG);
    // Checked after the three refused calls: a bad sector size, interface or access mode has to be
    // found before the file is made.
    EXPECT_FALSE(testsupport::FileExists(folder + "/new.cfb"));
    // Without STGM_CREATE a new file is made but an existing one is not replaced, so the same call
    // succeeds here and fails below.
    ASSERT_EQ(StgCreateStorageEx(path.c_str(), kRW, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                 reinterpret_cast<void**>(&root)),
              S_OK);
    root.Release();
    EXPECT_EQ(StgCreateStorageEx(path.c_str(), kRW, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                                 reinterpret_cast<void**>(&root)),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    testsupport::WriteFile(folder + "/plain.txt", "not a compound file at all");
    // S_FALSE means the file could be read but is no compound file; a missing file is an error
    // instead.
    EXPECT_EQ(StgIsStorageFile(W(folder + "/plain.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(W(folder + "/missing").c_str()), STG_E_FILENOTFOUND);
    EXPECT_EQ(OpenFile(folder + "/missing", kTransacted, &root), STG_E_FILENOTFOUND);
    EXPECT_EQ(OpenFile(folder + "/nofolder/x.cfb", kTransacted, &root), STG_E_PATHNOTFOUND);
    // This code also stands for a file that exists but is not a compound file; nothing is being
    // created here.
    EXPECT_EQ(OpenFile(folder + "/plain.txt", kTransacted, &root), STG_E_FILEALREADYEXISTS);
    // Stored paths may use Windows separators.
    std::string windows = folder + "\\new.cfb";
    EXPECT_EQ(OpenFile(windows, kTransacted, &root), S_OK);
}

// Wiping what the committed state no longer uses: the bytes of a deleted or
// rewritten stream leave the file, in regular and in mini sectors.
enum class Change { Destroy, Shorten, Rewrite };

struct WipeRow {
    const char* name;
    // STGM_TRANSACTED or STGM_DIRECT, added to the flags for making the file and for opening it
    // again. STGM_DIRECT is zero, so it adds no bit.
    DWORD mode;
    // Below 4096 bytes the stream lies in the mini stream, otherwise in regular sectors of its
    // own.
    std::size_t size;
    Change change;
    bool wipe;
    bool left;   // the old bytes are still in the file afterwards
    const char* stream = "gone";   // "zz" stands last in the mini stream
};

class WipeFree : public ::testing::TestWithParam<WipeRow> {};

TEST_P(WipeFree, LeavesNoOldBytesOfChangedStreams)
{
    const WipeRow& row = GetParam();
    // The text runs "SECRET-0;SECRET-9;SECRET-18;" and so on, each number being its own offset.
    // The marker returns every few bytes, so even a small piece left in a sector is found.
    std::string secret;
    while (secret.size() < row.size)
        secret += "SECRET-" + std::to_string(secret.size()) + ";";
    secret.resize(row.size);
    // MakeFile writes in key order: "gone" comes before "small" and "zz" after it. The name thus
    // decides whether the secret has a neighbour behind it in the mini stream or ends it.
    const std::string path = MakeFile({{"keep", Pattern(9000, 3)}, {"small", Pattern(100, 4)}, {row.stream, secret}},
                                      kCreate | row.mode);
    // Proves that the bytes can be found in the file at all; otherwise their absence later would
    // mean nothing.
    ASSERT_NE(testsupport::ReadFile(path).find("SECRET-"), std::string::npos);
    {
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, kRW | row.mode, &root), S_OK);
        switch (row.change) {
        case Change::Destroy: ASSERT_EQ(root->DestroyElement(W(row.stream).c_str()), S_OK); break;
        // Five bytes go to the mini stream, so a regular stream of 20000 bytes gives up all its
        // sectors here.
        case Change::Shorten: WriteStream(root.get(), row.stream, "short"); break;
        case Change::Rewrite: WriteStream(root.get(), row.stream, std::string(row.size, 'o')); break;
        }
        ASSERT_EQ(root->Commit(row.wipe ? STGC_WIPEFREE : STGC_DEFAULT), S_OK);
    }
    // Checks both ways: rows with left set must still find the marker, which shows that the search
    // would notice a commit that did not wipe.
    EXPECT_EQ(testsupport::ReadFile(path).find("SECRET-") != std::string::npos, row.left);
    // Everything else reads as it was written.
    auto contents = ContentsOf(path);
    EXPECT_EQ(contents["keep"], Pattern(9000, 3));
    EXPECT_EQ(contents["small"], Pattern(100, 4));
    if (row.change != Change::Destroy) {
        EXPECT_EQ(contents[row.stream], row.change == Change::Shorten ? std::string("short") : std::string(row.size, 'o'));
    } else {
        EXPECT_EQ(contents.count(row.stream), 0u);
    }
    // And the file stays whole through another change.
    StoragePtr root;
    // Wiping must not have damaged sector tables or free space that a later writer relies on. This
    // commit wipes in every row, also in those that did not wipe before.
    ASSERT_EQ(OpenFile(path, kRW | row.mode, &root), S_OK);
    WriteStream(root.get(), "later", Pattern(5000, 5));
    ASSERT_EQ(root->Commit(STGC_WIPEFREE), S_OK);
    root.Release();
    EXPECT_EQ(ContentsOf(path)["later"], Pattern(5000, 5));
}

// Compacting a file with wiping asked for: the copy takes the file's name,
// and the file it replaced (here still held open by the test) is zeros;
// without wiping it stays as it was.
TEST(WipeFreeConsolidate, TheFileACompactedCopyReplacedIsWiped)
{
    for (const bool wipe : {true, false}) {
        std::string secret;
        while (secret.size() < 40000)
            secret += "SECRET-" + std::to_string(secret.size()) + ";";
        const std::string path = MakeFile({{"gone", secret}, {"keep", Pattern(9000, 3)}}, kCreate | STGM_TRANSACTED);
        // The descriptor keeps the replaced file readable after its name has gone to the compacted
        // copy.
        const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const std::string before = testsupport::ReadFile(path);
        {
            StoragePtr root;
            ASSERT_EQ(OpenFile(path, kRW | STGM_TRANSACTED, &root), S_OK);
            ASSERT_EQ(root->DestroyElement(W("gone").c_str()), S_OK);
            // Destroying and compacting happen in one commit, so no earlier commit has freed or
            // wiped the stream's sectors in the old file.
            ASSERT_EQ(root->Commit(STGC_CONSOLIDATE | (wipe ? STGC_WIPEFREE : 0)), S_OK);
        }
        const std::string after = testsupport::ReadFile(path);
        EXPECT_LT(after.size(), before.size() / 2) << "compacted, wipe " << wipe;
        // Holds with and without wiping, because a compacted copy takes over just the streams that
        // are still there.
        EXPECT_EQ(after.find("SECRET-"), std::string::npos) << wipe;
        // One byte longer than the old file, so that growth would show as well: pread would then
        // give more than before.size() bytes.
        std::string replaced(before.size() + 1, 'x');
        const ssize_t got = ::pread(held, replaced.data(), replaced.size(), 0);
        ::close(held);
        ASSERT_GE(got, 0);
        replaced.resize(static_cast<size_t>(got));
        if (wipe) {
            EXPECT_EQ(replaced.size(), before.size());
            EXPECT_EQ(replaced.find_first_not_of('\0'), std::string::npos) << "the replaced file keeps bytes";
        } else {
            // Compared inside EXPECT_TRUE so that a failure does not print both files.
            EXPECT_TRUE(replaced == before) << "the replaced file changed without wiping";
        }
        EXPECT_EQ(ContentsOf(path)["keep"], Pattern(9000, 3)) << wipe;
        EXPECT_EQ(ContentsOf(path).count("gone"), 0u) << wipe;
    }
}

// A stream written into sectors freed by an earlier commit that did not wipe
// leaves nothing of their old bytes past its own end.
TEST(WipeFreeTails, AStreamInReusedSectorsLeavesNothingPastItsEnd)
{
    // 700 bytes lie in mini sectors of 64 bytes and 20000 bytes in regular sectors, so both kinds
    // are freed once.
    for (std::size_t size : {std::size_t{700}, std::size_t{20000}}) {
        std::string secret;
        while (secret.size() < size)
            secret += "SECRET-" + std::to_string(secret.size()) + ";";
        secret.resize(size);
        const std::string path = MakeFile({{"gone", secret}, {"keep", Pattern(9000, 3)}, {"small", Pattern(100, 4)}});
        {
            StoragePtr root;
            ASSERT_EQ(OpenFile(path, kRW | STGM_TRANSACTED, &root), S_OK);
            ASSERT_EQ(root->DestroyElement(W("gone").c_str()), S_OK);
            ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        }
        // The plain commit has freed the sectors but left their content, which is the starting
        // point the test needs.
        ASSERT_NE(testsupport::ReadFile(path).find("SECRET-"), std::string::npos);
        {
            StoragePtr root;
            ASSERT_EQ(OpenFile(path, kRW | STGM_TRANSACTED, &root), S_OK);
            // The new stream is of the same kind as the freed one and barely enters its last
            // sector. 4097 bytes take two sectors and leave 4095 bytes of the second unused; one
            // byte leaves 63 of a mini sector. The old stream of 20000 bytes had five sectors, so
            // at least three stay free and must be wiped too.
            WriteStream(root.get(), "new", size > 4096 ? std::string(4097, 'n') : std::string("n"));
            ASSERT_EQ(root->Commit(STGC_WIPEFREE), S_OK);
        }
        EXPECT_EQ(testsupport::ReadFile(path).find("SECRET-"), std::string::npos) << size;
        auto contents = ContentsOf(path);
        EXPECT_EQ(contents["new"], size > 4096 ? std::string(4097, 'n') : std::string("n"));
        EXPECT_EQ(contents["keep"], Pattern(9000, 3));
    }
}

// Sizes of 700 and 3000 test the mini stream, 20000 the regular sectors. With 3000 bytes in "zz",
// "small" takes two mini sectors and "zz" 47, all within one sector of 4096 bytes. Destroying "zz"
// frees no regular sector: the mini stream ends after 128 bytes and the rest of that sector has to
// be cleared.
INSTANTIATE_TEST_SUITE_P(
    Rows, WipeFree,
    ::testing::Values(WipeRow{"TransactedRegularDestroyed", STGM_TRANSACTED, 20000, Change::Destroy, true, false},
                      WipeRow{"TransactedMiniDestroyed", STGM_TRANSACTED, 700, Change::Destroy, true, false},
                      WipeRow{"TransactedRegularShortened", STGM_TRANSACTED, 20000, Change::Shorten, true, false},
                      WipeRow{"TransactedRegularRewritten", STGM_TRANSACTED, 20000, Change::Rewrite, true, false},
                      WipeRow{"TransactedMiniRewritten", STGM_TRANSACTED, 700, Change::Rewrite, true, false},
                      WipeRow{"DirectRegularDestroyed", STGM_DIRECT, 20000, Change::Destroy, true, false},
                      WipeRow{"DirectMiniShortened", STGM_DIRECT, 700, Change::Shorten, true, false},
                      // The mini stream shrinks: its last sector keeps bytes
                      // past its new end, and a shortened stream past its own.
                      WipeRow{"TransactedLastMiniDestroyed", STGM_TRANSACTED, 3000, Change::Destroy, true, false, "zz"},
                      WipeRow{"TransactedLastMiniShortened", STGM_TRANSACTED, 3000, Change::Shorten, true, false, "zz"},
                      WipeRow{"DirectLastMiniDestroyed", STGM_DIRECT, 3000, Change::Destroy, true, false, "zz"},
                      WipeRow{"DirectLastMiniShortened", STGM_DIRECT, 3000, Change::Shorten, true, false, "zz"},
                      WipeRow{"DirectRegularShortened", STGM_DIRECT, 20000, Change::Shorten, true, false},
                      WipeRow{"DirectRegularShortenedLast", STGM_DIRECT, 20000, Change::Shorten, true, false, "zz"},
                      WipeRow{"TransactedLastMiniDestroyedUnwiped", STGM_TRANSACTED, 3000, Change::Destroy, false, true, "zz"},
                      // Without the flag the old bytes stay: what the flag is for.
                      WipeRow{"TransactedDestroyedUnwiped", STGM_TRANSACTED, 20000, Change::Destroy, false, true},
                      WipeRow{"TransactedMiniRewrittenUnwiped", STGM_TRANSACTED, 700, Change::Rewrite, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
