// Trees through the seam: removal takes links away without following them,
// a copy keeps links as links and refuses a taken name, folders are made
// along a path; appending to a file, and writing a new one whole.
#include "platform/fsutil/filetree.h"

#include "platform/fsutil/fsutil.h"
#include "tests/support/faultfs.h"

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
    // Uses symlink_status so that the name itself is checked, even if it were a link.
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
    // The target is relative, so the copied link leads to the copy's own sub/a.txt. Comparing the
    // stored target text below shows that it was neither resolved nor rewritten.
    ASSERT_EQ(::symlink("sub/a.txt", (tree + "/link").c_str()), 0);
    ASSERT_EQ(fsutil::CopyTree(tree, root + "/copy"), 0);
    EXPECT_EQ(testsupport::ReadFile(root + "/copy/sub/a.txt"), "a");
    EXPECT_EQ(std::filesystem::read_symlink(root + "/copy/link"), "sub/a.txt");
    EXPECT_EQ(testsupport::ListFolder(root + "/copy"), (std::set<std::string>{"link", "sub"}));
    // A second copy onto the same name is refused as a whole, not merged, and the first copy stays
    // readable.
    EXPECT_EQ(fsutil::CopyTree(tree, root + "/copy"), EEXIST);
    EXPECT_EQ(testsupport::ReadFile(root + "/copy/sub/a.txt"), "a");
    // A missing source is reported before anything is made under the destination name.
    EXPECT_EQ(fsutil::CopyTree(root + "/missing", root + "/other"), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(root + "/other"));
}

TEST(FileTree, FoldersAreMadeAlongThePathAndAFileInTheWayIsRefused)
{
    const std::string root = testsupport::MakeTempFolder("tree");
    testsupport::WriteFile(root + "/file", "f");
    struct Case {
        std::string path;
        int result;
    };
    // The order of the rows matters: the first makes a, a/b and a/b/c, the second finds them all
    // there despite the trailing slash, and the third adds only b2 under the existing a. A file
    // gives ENOTDIR both as the last part of the path and as a part on the way.
    const Case cases[] = {
        {root + "/a/b/c", 0},
        {root + "/a/b/c/", 0},   // there already
        {root + "/a/b2", 0},
        {root + "/file", ENOTDIR},
        {root + "/file/below", ENOTDIR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fsutil::MakeFolders(c.path, 0755), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.path;
        }
    }
    // The refused rows must not have replaced or emptied the file that stood in the way.
    EXPECT_EQ(testsupport::ReadFile(root + "/file"), "f");

    // A failing disk fails the first missing folder and makes nothing below it.
    testsupport::CFailingFileSystem failing(1, testsupport::EFailure::ForGood);
    // From here on the failing file system is in use until the test ends. The last call still
    // returns 0 because a/b was made by the table above, so no step that could fail is needed.
    testsupport::CInstalledFileSystem installed(failing);
    EXPECT_EQ(fsutil::MakeFolders(root + "/x/y", 0755), ENOSPC);
    EXPECT_FALSE(std::filesystem::exists(root + "/x"));
    EXPECT_EQ(fsutil::MakeFolders(root + "/a/b", 0755), 0) << "nothing to make";
}

TEST(AppendToFile, AddsAtTheEndOfANewOrOldFileAndTellsAFailure)
{
    const std::string path = testsupport::MakeTempFolder("append") + "/log";
    ASSERT_EQ(fsutil::AppendToFile(path, "one\n"), 0);
    ASSERT_EQ(fsutil::AppendToFile(path, "two\n"), 0);
    EXPECT_EQ(testsupport::ReadFile(path), "one\ntwo\n");
    // A new file is readable and writable by its owner alone. The mask with perms::all leaves just
    // the nine ordinary permission bits to compare.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Each run fails a later step than the one before, until a run meets no failure. All runs
    // share one file, so a failed append must leave the text as it was, or the next run would
    // start from something else. Only the last run adds "three".
    const int runs = testsupport::RunFailingEachStep(testsupport::EFailure::Once,
                                                     [&](testsupport::CFailingFileSystem& fs, int) {
        testsupport::CInstalledFileSystem installed(fs);
        const int error = fsutil::AppendToFile(path, "three\n");
        const std::string now = testsupport::ReadFile(path);
        if (fs.GetFailures() > 0) {
            EXPECT_NE(error, 0);
            EXPECT_EQ(now, "one\ntwo\n");
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(now, "one\ntwo\nthree\n");
        }
    });
    // Three runs with one failed step each and one clean run make four. A step added to or taken
    // from AppendToFile changes this number.
    EXPECT_EQ(runs, 4) << "the create, the lock, the write, then none";
}

TEST(CreateUniqueFile, EachCallMakesAnEmptyFileOfItsOwnName)
{
    const std::string folder = testsupport::MakeTempFolder("unique");
    std::string first, second;
    // The name is built from the prefix, a part chosen to be unique, and the suffix, and is handed
    // back as a path through the last argument.
    ASSERT_EQ(fsutil::CreateUniqueFile(folder, "converted-", ".wd3", &first), 0);
    ASSERT_EQ(fsutil::CreateUniqueFile(folder, "converted-", ".wd3", &second), 0);
    EXPECT_NE(first, second);
    const std::string name = std::filesystem::path(first).filename().string();
    // The prefix has 10 characters, the unique part 6 and the suffix 4, so the name is 20 long.
    EXPECT_EQ(name.size(), std::string("converted-").size() + 6 + 4) << name;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(name.rfind("converted-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".wd3") << name;
    EXPECT_EQ(testsupport::ReadFile(first), "");
    EXPECT_EQ(testsupport::ListFolder(folder).size(), 2u);
    std::string none;
    EXPECT_EQ(fsutil::CreateUniqueFile(folder + "/missing", "x", "", &none), ENOENT);
}

TEST(WriteNewFile, ANewFileIsWholeOrNoneAndATakenNameStays)
{
    const std::string folder = testsupport::MakeTempFolder("newfile");
    testsupport::WriteFile(folder + "/taken", "mine");
    testsupport::WriteFile(folder + "/elsewhere", "not yours");
    // A link already has the name "planted". Writing must neither follow it nor replace it, so the
    // call gives EEXIST, and reading through the link still shows the text of "elsewhere".
    ASSERT_EQ(::symlink("elsewhere", (folder + "/planted").c_str()), 0);
    struct Case {
        const char* name;
        int result;
        std::string after;   // what the name reads afterwards
    };
    const Case cases[] = {
        {"fresh", 0, "bytes"},
        {"taken", EEXIST, "mine"},
        {"planted", EEXIST, "not yours"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fsutil::WriteNewFile(folder + "/" + c.name, "bytes"), c.result) << c.name;
        EXPECT_EQ(testsupport::ReadFile(folder + "/" + c.name), c.after) << c.name;
    }
    EXPECT_EQ(testsupport::ReadFile(folder + "/elsewhere"), "not yours");
    // The exact set of names also shows that no temporary file stays behind after success or
    // refusal.
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"elsewhere", "fresh", "planted", "taken"}));

    const std::string path = folder + "/loop";
    const std::string bytes(70000, 'x');
    int failedRuns = 0;
    testsupport::RunFailingEachStep(testsupport::EFailure::Once, [&](testsupport::CFailingFileSystem& fs, int n) {
        // Each run needs the name free, since a file kept from an earlier run would give EEXIST
        // instead of the failure being tested.
        std::filesystem::remove(path);
        int error = 0;
        {
            // The block limits the failing file system to the one call, so that the checks after
            // it see the real folder.
            testsupport::CInstalledFileSystem installed(fs);
            error = fsutil::WriteNewFile(path, bytes);
        }
        // The test goes one way only: without a failure the call must succeed, but a failed step
        // need not make it fail. What counts then is that success always means a whole file.
        if (fs.GetFailures() == 0) {
            EXPECT_EQ(error, 0) << "run " << n;
        }
        const bool bThere = std::filesystem::exists(std::filesystem::symlink_status(path));
        if (error == 0) {
            EXPECT_TRUE(bThere && testsupport::ReadFile(path) == bytes) << "run " << n;
        } else {
            ++failedRuns;
            // Nothing, or the file whole when only the flush of its folder
            // failed after it took the name.
            EXPECT_TRUE(!bThere || testsupport::ReadFile(path) == bytes) << "run " << n;
        }
        // The folder holds elsewhere, fresh, planted and taken, which is 4, and loop makes 5 when
        // it exists. One more entry would be a temporary file that was not removed.
        EXPECT_EQ(testsupport::ListFolder(folder).size(), bThere ? 5u : 4u) << "run " << n << ": a temporary left";
    });
    // Guards against a loop in which no failure ever reached WriteNewFile, which would prove
    // nothing about failing.
    EXPECT_GT(failedRuns, 0);
}

}  // namespace
