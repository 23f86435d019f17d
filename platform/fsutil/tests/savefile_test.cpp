// Files replaced whole: what the options, links and failures leave behind.
#include "platform/fsutil/fsutil.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ListFolder;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(FsSaveFile, NewFileModeAppliesOnlyToATargetThatDoesNotExist)
{
    std::string folder = MakeTempFolder();
    fsutil::SaveOptions shared;
    shared.newFileMode = 0666;
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/fresh", "made", shared), 0);
    EXPECT_EQ(ModeOf(folder + "/fresh"), 0666u & ~CurrentUmask());

    WriteFile(folder + "/kept", "old");
    ASSERT_EQ(::chmod((folder + "/kept").c_str(), 0640), 0);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/kept", "new", shared), 0);
    EXPECT_EQ(ReadFile(folder + "/kept"), "new");
    EXPECT_EQ(ModeOf(folder + "/kept"), 0640u);
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"fresh", "kept"}));
}

TEST(FsSaveFile, ALinkStaysAndTheFileItNamesIsReplaced)
{
    std::string folder = MakeTempFolder();
    std::string real = MakeTempFolder() + "/real";
    WriteFile(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), (folder + "/link").c_str()), 0);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/link", "new"), 0);
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"link"});
}

TEST(FsSaveFile, FailuresGiveTheirErrorAndLeaveNothingBehind)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/plain", "a file");
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/plain/f", "bytes"), ENOTDIR);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/missing/f", "bytes"), ENOENT);
    // An empty path must not turn into a file named after the suffix alone.
    fsutil::CSaveFile empty("");
    EXPECT_FALSE(empty.Open());
    EXPECT_EQ(empty.GetError(), ENOENT);
    EXPECT_EQ(ReadFile(folder + "/plain"), "a file");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"plain"});
}

TEST(FsSaveFile, TwoSaversOfOneFileWriteIntoFilesOfTheirOwn)
{
    std::string folder = MakeTempFolder();
    fsutil::CSaveFile first(folder + "/f");
    fsutil::CSaveFile second(folder + "/f");
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    ASSERT_TRUE(first.Write("first"));
    ASSERT_TRUE(second.Write("second"));
    EXPECT_EQ(ListFolder(folder).size(), 2u);
    ASSERT_TRUE(second.Commit());
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadFile(folder + "/f"), "first");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f"});
}

TEST(FsFolderOf, BareNamesAndTheRoot)
{
    EXPECT_EQ(fsutil::FolderOf("name"), ".");
    EXPECT_EQ(fsutil::FolderOf("/name"), "/");
    EXPECT_EQ(fsutil::FolderOf("/a/b/name"), "/a/b");
    EXPECT_EQ(fsutil::FolderOf("a/name"), "a");
}

TEST(FsSyncFolder, GivesTheErrorOfAFolderThatCannotBeOpened)
{
    std::string folder = MakeTempFolder();
    EXPECT_EQ(fsutil::SyncFolder(folder), 0);
    EXPECT_EQ(fsutil::SyncFolder(folder + "/missing"), ENOENT);
    WriteFile(folder + "/plain", "");
    EXPECT_EQ(fsutil::SyncFolder(folder + "/plain"), ENOTDIR);
}

}  // namespace
