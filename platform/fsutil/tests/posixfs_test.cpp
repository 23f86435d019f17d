// The real file system's calls beyond reading and writing: new files and
// folders with their permission bits, what a path names, and links.
#include "platform/fsutil/filesystem.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::MakeTempFolder;
using testsupport::WriteFile;

fsutil::IFileSystem& Posix()
{
    return fsutil::GetPosixFileSystem();
}

std::uint32_t CurrentUmask()
{
    // umask can be read only by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Uses lstat, so a link would give its own bits and not its target's. The mask drops the file type
// and keeps the permission, set-id and sticky bits.
std::uint32_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(PosixCreate, MakesANewFileWithItsBitsAndRefusesATakenName)
{
    const std::string path = MakeTempFolder() + "/new";
    std::unique_ptr<fsutil::IFile> file;
    ASSERT_EQ(Posix().Create(path, 0640, &file), 0);
    // Creation is subject to the umask: with 077, 0640 becomes 0600. SetMode below is not, so 0604
    // must arrive exactly, whatever the umask is.
    EXPECT_EQ(ModeOf(path), 0640u & ~CurrentUmask());
    ASSERT_EQ(file->WriteAt(0, "abc", 3), 0);
    ASSERT_EQ(file->SetMode(0604), 0);
    EXPECT_EQ(ModeOf(path), 0604u);

    std::unique_ptr<fsutil::IFile> second;
    EXPECT_EQ(Posix().Create(path, 0600, &second), EEXIST);
    // A refused create leaves the pointer null, and the text read next shows that the existing
    // file was not emptied.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(testsupport::ReadFile(path), "abc");
    EXPECT_EQ(Posix().Create(MakeTempFolder() + "/missing/new", 0600, &second), ENOENT);
}

TEST(PosixMakeFolder, MakesOneFolderWithItsBits)
{
    const std::string folder = MakeTempFolder();
    ASSERT_EQ(Posix().MakeFolder(folder + "/sub", 0750), 0);
    EXPECT_EQ(ModeOf(folder + "/sub"), 0750u & ~CurrentUmask());
    EXPECT_EQ(Posix().MakeFolder(folder + "/sub", 0700), EEXIST);
    // Only the last part of the path is made. With "a" missing the call fails and doesn't build
    // the parent.
    EXPECT_EQ(Posix().MakeFolder(folder + "/a/b", 0700), ENOENT);
}

// The bits of a folder, set exactly (no umask); a file, a link (to a
// folder, whose bits stay) and a missing name are refused.
TEST(PosixSetFolderMode, SetsAFoldersBitsButNeverAFilesOrThroughALink)
{
    const std::string folder = MakeTempFolder();
    ASSERT_EQ(Posix().MakeFolder(folder + "/sub", 0700), 0);
    WriteFile(folder + "/file", "x");
    ASSERT_EQ(::symlink("sub", (folder + "/link").c_str()), 0);
    // The file's bits depend on the umask, so they are recorded here to be compared after the
    // refused call.
    const std::uint32_t fileBits = ModeOf(folder + "/file");
    // 0751 would lose its last bit under a umask of 027 and come out as 0750, so an exact match
    // shows that the umask plays no part.
    EXPECT_EQ(Posix().SetFolderMode(folder + "/sub", 0751), 0);
    EXPECT_EQ(ModeOf(folder + "/sub"), 0751u);
    EXPECT_EQ(Posix().SetFolderMode(folder + "/link", 0700), ENOTDIR);
    EXPECT_EQ(ModeOf(folder + "/sub"), 0751u);
    EXPECT_EQ(Posix().SetFolderMode(folder + "/file", 0700), ENOTDIR);
    EXPECT_EQ(ModeOf(folder + "/file"), fileBits);
    EXPECT_EQ(Posix().SetFolderMode(folder + "/missing", 0700), ENOENT);
}

TEST(PosixOpenNoFollow, OpensAFileButNeverThroughALink)
{
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "/target", "kept");
    ASSERT_EQ(::symlink("target", (folder + "/planted").c_str()), 0);
    std::unique_ptr<fsutil::IFile> file;
    // ELOOP is what POSIX gives for a link at the end of a path opened without following. The
    // link's target exists, so the refusal comes from the link itself.
    EXPECT_EQ(Posix().Open(folder + "/planted", fsutil::OpenMode::ReadWriteNoFollow, &file), ELOOP);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Posix().Open(folder + "/missing", fsutil::OpenMode::ReadWriteNoFollow, &file), ENOENT);
    ASSERT_EQ(Posix().Open(folder + "/target", fsutil::OpenMode::ReadWriteNoFollow, &file), 0);
    // Two bytes are written over the start of "kept" and the other two stay, giving "KEpt":
    // opening for writing doesn't empty the file.
    ASSERT_EQ(file->WriteAt(0, "KE", 2), 0);
    // Closes the file before its text is read back by name.
    file.reset();
    EXPECT_EQ(testsupport::ReadFile(folder + "/target"), "KEpt");
}

TEST(PosixFolders, ATemporaryFolderIsPrivateAndNewAndAFolderGoesOnlyEmpty)
{
    const std::string parent = MakeTempFolder();
    std::string first, second;
    ASSERT_EQ(Posix().MakeTemporaryFolder(parent, "paste-", &first), 0);
    ASSERT_EQ(Posix().MakeTemporaryFolder(parent, "paste-", &second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(parent + "/paste-", 0), 0u) << first;
    // Six characters follow the prefix, and they make the two names differ.
    EXPECT_EQ(first.size(), (parent + "/paste-").size() + 6);
    // The folder is open to its owner alone from the start.
    EXPECT_EQ(ModeOf(first), 0700u);
    std::string none;
    EXPECT_EQ(Posix().MakeTemporaryFolder(parent + "/missing", "x", &none), ENOENT);

    WriteFile(first + "/inside", "x");
    // The failed removal must leave the contents alone, and a file is refused with ENOTDIR instead
    // of being deleted.
    EXPECT_EQ(Posix().RemoveFolder(first), ENOTEMPTY);
    EXPECT_EQ(testsupport::ReadFile(first + "/inside"), "x");
    EXPECT_EQ(Posix().RemoveFolder(first + "/inside"), ENOTDIR);
    EXPECT_EQ(Posix().RemoveFolder(second), 0);
    struct stat st {};
    // lstat failing shows that the name is gone, not merely that the call returned 0.
    EXPECT_NE(::lstat(second.c_str(), &st), 0);
}

TEST(PosixStatus, TellsFilesFoldersAndLinksApart)
{
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "/file", "12345");
    // chmod ignores the umask, so the exact 0640 can be expected below.
    ASSERT_EQ(::chmod((folder + "/file").c_str(), 0640), 0);
    ASSERT_EQ(::symlink((folder + "/file").c_str(), (folder + "/link").c_str()), 0);

    fsutil::FileStatus status;
    ASSERT_EQ(Posix().GetStatus(folder + "/file", false, &status), 0);
    EXPECT_EQ(status.type, fsutil::FileType::Regular);
    EXPECT_EQ(status.mode, 0640u);
    EXPECT_EQ(status.size, 5u);
    // The flag tells whether a link at the end of the path is followed: false describes the link
    // itself, true the file it leads to, here with that file's size of 5.
    ASSERT_EQ(Posix().GetStatus(folder + "/link", false, &status), 0);
    EXPECT_EQ(status.type, fsutil::FileType::Link);
    ASSERT_EQ(Posix().GetStatus(folder + "/link", true, &status), 0);
    EXPECT_EQ(status.type, fsutil::FileType::Regular);
    EXPECT_EQ(status.size, 5u);
    ASSERT_EQ(Posix().GetStatus(folder, true, &status), 0);
    EXPECT_EQ(status.type, fsutil::FileType::Folder);
    EXPECT_EQ(Posix().GetStatus(folder + "/none", true, &status), ENOENT);
}

TEST(PosixResolvePath, FollowsEveryLink)
{
    const std::string folder = MakeTempFolder();
    std::string real;
    // The temporary folder may itself be reached through a link, so its resolved form is taken
    // first and the expected path is built on that.
    ASSERT_EQ(Posix().ResolvePath(folder, &real), 0);
    WriteFile(folder + "/file", "");
    ASSERT_EQ(::symlink("file", (folder + "/near").c_str()), 0);
    // Makes a chain of two: far leads to near by a full path, and near to file by a relative one.
    // Resolving must go through both kinds to end at file.
    ASSERT_EQ(::symlink((folder + "/near").c_str(), (folder + "/far").c_str()), 0);
    std::string resolved;
    ASSERT_EQ(Posix().ResolvePath(folder + "/far", &resolved), 0);
    EXPECT_EQ(resolved, real + "/file");
    // The link exists but its target doesn't, and a path that can't be followed to its end is an
    // error.
    ASSERT_EQ(::symlink((folder + "/gone").c_str(), (folder + "/dangling").c_str()), 0);
    EXPECT_EQ(Posix().ResolvePath(folder + "/dangling", &resolved), ENOENT);
}

}  // namespace
