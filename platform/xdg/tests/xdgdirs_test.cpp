/*
 * Checks the folder functions against the real environment and file system. The XDG variables,
 * HOME and TMPDIR must be set by the test run, because the getenv results go straight into
 * std::string. A test that changes a variable puts the old value back for the tests after it.
 */
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

TEST(XdgDirs, FoldersFollowTheEnvironment)
{
    EXPECT_EQ(xdg::GetSettingsFolder(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbox");
    EXPECT_EQ(xdg::GetDataFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/Quillbox");
    // A copy is kept, since setenv may invalidate the pointer that getenv returned.
    std::string saved = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);   // not absolute: ignored
    EXPECT_EQ(xdg::GetSettingsFolder(), std::string(std::getenv("HOME")) + "/.config/Quillbox");
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(XdgDirs, PrivateTempFolderIsMadeWithMode0700)
{
    std::string folder = xdg::GetPrivateTempFolder();
    EXPECT_EQ(folder, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Quillbox");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An existing folder opened to others is made private again.
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(xdg::GetPrivateTempFolder(), folder);
    ::stat(folder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(XdgDirs, PrivateTempFolderWithoutRuntimeDirLiesUnderTmpdir)
{
    std::string saved = std::getenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string folder = xdg::GetPrivateTempFolder();
    EXPECT_EQ(folder, std::string(std::getenv("TMPDIR")) + "/Quillbox-" + std::to_string(::getuid()));
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(XdgDirs, MakeFoldersCreatesParents)
{
    std::string base = testsupport::MakeTempFolder();
    EXPECT_TRUE(xdg::MakeFolders(base + "/a/b/c"));
    EXPECT_TRUE(testsupport::FileExists(base + "/a/b/c"));
    testsupport::WriteFile(base + "/file", "x");
    // A plain file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(xdg::MakeFolders(base + "/file/sub"));
    EXPECT_FALSE(xdg::MakeFolders(""));
}

}  // namespace
