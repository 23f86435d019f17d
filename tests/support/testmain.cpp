/*
 * Builds a private folder tree, points the environment at it, and only then hands over to
 * googletest, with assertion watching switched on around the run. The root's path is kept twice:
 * here for the removal at exit, and through SetTestRoot for MakeTempFolder. A folder that cannot
 * be made ends the program with code 2 before a test runs.
 */
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
void SetTestRoot(const std::string& root);
void WatchAssertions();
void StopWatchingAssertions();
}

namespace {

std::string g_root;

void RemoveRoot()
{
    if (g_root.empty() || std::getenv("QBX_KEEP_TEST_FOLDERS"))
        return;
    // With an error code, remove_all reports file system errors without throwing out of an exit
    // handler.
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* base = std::getenv("QBX_TEST_TMP");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qbx-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    // By now mkdtemp has replaced the X's in pattern with the real name.
    g_root = pattern;
    testsupport::SetTestRoot(g_root);
    for (const char* sub : {"home", "config", "data", "runtime", "tmp"})
        MakeFolder(g_root + "/" + sub);
    ::setenv("HOME", (g_root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (g_root + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (g_root + "/tmp").c_str(), 1);
    // Registered in main, so it runs before the destructor of g_root, which was constructed
    // earlier.
    std::atexit(RemoveRoot);
    // Faces come from the project's font packages alone, whatever else the
    // machine has installed.
    ::setenv("FONTCONFIG_FILE", QBX_TEST_FONTS_CONF, 1);

    ::testing::InitGoogleTest(&argc, argv);
    testsupport::WatchAssertions();
    int result = RUN_ALL_TESTS();
    testsupport::StopWatchingAssertions();
    return result;
}
