// Files read whole and replaced whole.
#include "plaintools/WholeFile.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace {

using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The mask strips the file type, so a regular file's 0100640 comes out as 0640. When stat fails,
// the zeroed struct gives mode 0, which matches none of the modes expected below.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SaveFile, ReplacementKeepsThePermissionBitsOfTheOldFile)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/shared.txt", "old");
    // The mode is set by hand because the umask shapes a newly created file. 0640 also differs
    // from the 0600 a fresh file gets, so the two outcomes can't be confused.
    ASSERT_EQ(::chmod((folder + "/shared.txt").c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceWholeFile(folder + "/shared.txt", "new"));
    EXPECT_EQ(ReadFile(folder + "/shared.txt"), "new");
    EXPECT_EQ(ModeOf(folder + "/shared.txt"), 0640u);
    ASSERT_TRUE(ReplaceWholeFile(folder + "/fresh.txt", "made"));
    EXPECT_EQ(ModeOf(folder + "/fresh.txt"), 0600u);
    // The exact set also proves that no temporary file is left beside the two results.
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"shared.txt", "fresh.txt"}));
}

TEST(SaveFile, APathThatNamesNothingHereFailsAndWritesNothing)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/plain", "a file");
    int error = 0;
    EXPECT_FALSE(ReplaceWholeFile(folder + "/plain/f.txt", "bytes", &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_EQ(ReadFile(folder + "/plain"), "a file");

    // Here the backslash path yields ENOENT, and the same variable must change from the ENOTDIR of
    // the call before.
    EXPECT_FALSE(ReplaceWholeFile("C:\\Quillbox\\f.txt", "bytes", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(testsupport::ListFolder(folder), std::set<std::string>{"plain"});
}

TEST(ReadWholeFile, GivesTheBytesOrSaysWhy)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/four", std::string("a\0b\n", 4));
    std::string bytes = "stale";
    // The limit is inclusive: four bytes pass with 4 and are too large with 3. The backslash in
    // the path works as a separator.
    EXPECT_EQ(ReadWholeFile(folder + "\\four", bytes, 4), EReadWholeFile::Read);
    EXPECT_EQ(bytes, std::string("a\0b\n", 4));
    EXPECT_EQ(ReadWholeFile(folder + "/four", bytes, 3), EReadWholeFile::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(folder + "/none", bytes, 100), EReadWholeFile::Missing);
    EXPECT_EQ(ReadWholeFile("C:\\four", bytes, 100), EReadWholeFile::Missing);
    // A folder exists, so the answer is Unreadable and not Missing.
    EXPECT_EQ(ReadWholeFile(folder, bytes, 100), EReadWholeFile::Unreadable);
    WriteFile(folder + "/empty", "");
    EXPECT_EQ(ReadWholeFile(folder + "/empty", bytes, 0), EReadWholeFile::Read);
}

}  // namespace
