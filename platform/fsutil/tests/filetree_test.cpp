// Trees through the seam: removal takes links away without following them,
// and a copy keeps links as links and refuses a taken name.
#include "platform/fsutil/filetree.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(FileTree, RemovalTakesALinkAwayWithoutFollowingIt)
{
    const std::string root = testsupport::MakeTempFolder("tree");
    const std::string outside = root + "/outside";
    std::filesystem::create_directories(outside);
    testsupport::WriteFile(outside + "/kept.txt", "kept");
    const std::string tree = root + "/tree";
    std::filesystem::create_directories(tree + "/deep/er");
    testsupport::WriteFile(tree + "/deep/er/x.txt", "x");
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/deep/link").c_str()), 0);
    EXPECT_EQ(fsutil::RemoveTree(tree), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree)));
    EXPECT_EQ(testsupport::ReadFile(outside + "/kept.txt"), "kept");
    EXPECT_EQ(fsutil::RemoveTree(tree), 0) << "nothing there is no failure";
}

TEST(FileTree, ACopyKeepsLinksAsLinksAndRefusesATakenName)
{
    const std::string root = testsupport::MakeTempFolder("tree");
    const std::string tree = root + "/tree";
    std::filesystem::create_directories(tree + "/sub");
    testsupport::WriteFile(tree + "/sub/a.txt", "a");
    ASSERT_EQ(::symlink("sub/a.txt", (tree + "/link").c_str()), 0);
    ASSERT_EQ(fsutil::CopyTree(tree, root + "/copy"), 0);
    EXPECT_EQ(testsupport::ReadFile(root + "/copy/sub/a.txt"), "a");
    EXPECT_EQ(std::filesystem::read_symlink(root + "/copy/link"), "sub/a.txt");
    EXPECT_EQ(testsupport::ListFolder(root + "/copy"), (std::set<std::string>{"link", "sub"}));
    EXPECT_EQ(fsutil::CopyTree(tree, root + "/copy"), EEXIST);
    EXPECT_EQ(testsupport::ReadFile(root + "/copy/sub/a.txt"), "a");
    EXPECT_EQ(fsutil::CopyTree(root + "/missing", root + "/other"), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(root + "/other"));
}

}  // namespace
