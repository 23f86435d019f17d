/*
 * Checks where the program looks for its data and settings, and what it reports about files,
 * disks, memory and the operating system. The folder tests store a "DataPath" value in the
 * registry and ask for the directory again, so the order of writes and expectations matters within
 * a test. The other tests compare an answer with fixed rows, with a temporary file of known
 * contents, or with what statvfs and /proc say. Trace output is caught by a log sink and matched
 * line by line.
 */
#include "plaintools/ProgramFolders.h"

#include "plaintools/ProgramFolders_p.h"
#include "plaintools/RegistryUtils.h"

#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <regex>
#include <unistd.h>
#include <sys/statvfs.h>

namespace {

class ProgramFolders : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The tests share these two registry values, so one left behind would change the default
        // folder the next test expects. TearDown also runs after a failed ASSERT, which a cleanup
        // at the end of a test body would not.
        DeleteFromRegistry(GetQBKey().c_str(), "DataPath");
        DeleteFromRegistry(GetPriorVersionQBKey().c_str(), "DataPath");
    }
};

TEST_F(ProgramFolders, DataPathMovesTheDataFolderOnly)
{
    EXPECT_EQ(GetProgramSettingsDirectory(), xdg::GetDataFolder() + "/");
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), "DataPath", "D:\\Data"));
    // The separator that is appended follows the stored path: a drive path ends in a backslash, a
    // path with slashes in a slash.
    EXPECT_EQ(GetProgramSettingsDirectory(), "D:\\Data\\");
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), "DataPath", "/srv/quillbox"));
    EXPECT_EQ(GetProgramSettingsDirectory(), "/srv/quillbox/");
    // "DataPath" still points to /srv/quillbox here, so this shows that the assert file stays in
    // the settings folder.
    EXPECT_EQ(GetAssertFileDirectory(), xdg::GetSettingsFolder() + "/");
    EXPECT_EQ(GetIniFileName(), "Quillbox.ini");
}

// Through a 200-byte reader a long "DataPath" would read as absent, and the
// program would open the wrong data folder.
TEST_F(ProgramFolders, ALongDataPathIsReadWhole)
{
    // 5 + 300 = 305 bytes.
    std::string folder = "/srv/" + std::string(300, 'd');
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), "DataPath", folder));
    EXPECT_EQ(GetProgramSettingsDirectory(), folder + "/");
}

TEST_F(ProgramFolders, ThePriorVersionHasNoDefault)
{
    EXPECT_EQ(GetPriorVersionSettingsDirectory(), "");
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), "DataPath", "D:\\New"));
    // The current version's value must not leak into the answer for the prior one. An empty string
    // means that no prior folder is known, where the current version would fall back to a default.
    EXPECT_EQ(GetPriorVersionSettingsDirectory(), "");
    ASSERT_TRUE(WriteToRegistry(GetPriorVersionQBKey(), "DataPath", "D:\\Old"));
    EXPECT_EQ(GetPriorVersionSettingsDirectory(), "D:\\Old\\");
}

struct LocationRow {
    const char* name;
    const char* path;
    const char* folder;
    friend void PrintTo(const LocationRow& row, std::ostream* out) { *out << row.name; }
};

class FolderLocation : public ::testing::TestWithParam<LocationRow> {};

TEST_P(FolderLocation, IsThePartBeforeTheLastSeparator)
{
    EXPECT_EQ(GetFolderLocation(GetParam().path), GetParam().folder);
}

// Cutting strictly before the separator would turn "C:\a.txt" into "C:", which on Windows means
// the current folder of that drive, and "/a.txt" into nothing. Roots therefore keep their
// separator, while "C:\dir\a.txt" loses it.
INSTANTIATE_TEST_SUITE_P(Rows, FolderLocation,
                         ::testing::Values(LocationRow{"DriveRootKeepsItsBackslash", "C:\\a.txt", "C:\\"},
                                           LocationRow{"Folder", "C:\\dir\\a.txt", "C:\\dir"},
                                           LocationRow{"BareName", "a.txt", ""},
                                           LocationRow{"PosixRootKeepsItsSlash", "/a.txt", "/"},
                                           LocationRow{"PosixFolder", "/home/a/b.txt", "/home/a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFiles, FileLengthIsTheSizeOrZero)
{
    std::string folder = testsupport::MakeTempFolder();
    testsupport::WriteFile(folder + "/f", std::string(12345, 'x'));
    EXPECT_EQ(GetFileLength(folder + "/f"), 12345u);
    EXPECT_EQ(GetFileLength(folder + "/missing"), 0u);
    // Zero stands for a failed lookup as well as for an empty file, so callers can't tell the two
    // apart by the length.
    EXPECT_EQ(GetFileLength("C:\\f"), 0u);
}

TEST(DiskSpace, ASizeIsRoundedUpToWholeClusters)
{
    // The size is counted in clusters of 4096: 1 byte and 4096 bytes both take one, 4097 bytes
    // take two (8192), and an empty file takes none. The first argument is the running total it is
    // added to.
    EXPECT_EQ(AddWholeClusters(1000, 1, 4096), 1000u + 4096u);
    EXPECT_EQ(AddWholeClusters(1000, 4096, 4096), 1000u + 4096u);
    EXPECT_EQ(AddWholeClusters(1000, 4097, 4096), 1000u + 8192u);
    EXPECT_EQ(AddWholeClusters(1000, 0, 4096), 1000u);
}

TEST(DiskSpace, FreeSpaceIsThatOfTheFileSystemOfThePath)
{
    std::string folder = testsupport::MakeTempFolder();
    struct statvfs info {};
    ASSERT_EQ(::statvfs(folder.c_str(), &info), 0);
    // statvfs counts blocks in units of f_frsize. The cast comes before the product so that it is
    // computed in 64 bits.
    ULONGLONG total = static_cast<ULONGLONG>(info.f_blocks) * info.f_frsize;
    // Neither the folder nor the file exists yet, as before a first backup, but a real figure must
    // come back and not the failure value ~0. Free space can change between two calls, so it is
    // only held against the total.
    ULONGLONG free = FreeDiskSpace(folder + "/not yet there/file.bak", 0);
    EXPECT_NE(free, ~0ULL);
    EXPECT_LE(free, total);
    EXPECT_EQ(FreeDiskSpace("C:\\", 0), ~0ULL);
    EXPECT_NE(FreeDiskSpace(), 0u);
}

TEST(OperatingSystem, NameComesFromOsRelease)
{
    std::string folder = testsupport::MakeTempFolder();
    // The entries cover double quotes, single quotes with double quotes inside, no quotes, and
    // double quotes escaped by a backslash. The reader strips the outer pair and resolves the
    // escapes.
    testsupport::WriteFile(folder + "/os-release",
                           "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME='Debian \"12\"'\nID=debian\n"
                           "VERSION=\"12 (book\\\"worm\\\")\"\n");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/os-release", "PRETTY_NAME"), "Debian \"12\"");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/os-release", "NAME"), "Debian GNU/Linux");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/os-release", "ID"), "debian");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/os-release", "VERSION"), "12 (book\"worm\")");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/os-release", "MISSING"), "");
    EXPECT_EQ(ReadOsReleaseValue(folder + "/none", "NAME"), "");
    std::string system = ReadOsReleaseValue("/etc/os-release", "PRETTY_NAME");
    // A system without this entry yields an empty string, and the comparison is then skipped.
    if (!system.empty()) {
        EXPECT_EQ(GetOSName(), system);
    }
}

TEST(OperatingSystem, VersionIsTheKernelsAndNotWindows)
{
    std::string release = testsupport::ReadFile("/proc/sys/kernel/osrelease");
    std::smatch match;
    // The pattern is tied to the start and takes the first two numbers, so "6.1.0-13" would give 6
    // and 1.
    ASSERT_TRUE(std::regex_search(release, match, std::regex("^(\\d+)\\.(\\d+)")));
    EXPECT_EQ(GetOSVersionNum(), std::stoul(match[1]));
    EXPECT_EQ(GetOSMinorVersionNum(), std::stoul(match[2]));
    EXPECT_FALSE(IsWinNT());
}

TEST(OperatingSystem, LibraryVersionsComeFromTheirExport)
{
    // The major version sits in the high 16 bits and the minor in the low 16, so 6.16 is 0x60010.
    // A library without the export, one that can't be loaded and a null name all give 0.
    EXPECT_EQ(GetDllVersion(DLLVERSION_MODULE), (6u << 16) | 16u);
    EXPECT_EQ(GetDllVersion("libm.so.6"), 0u);
    EXPECT_EQ(GetDllVersion("no-such-library.so"), 0u);
    EXPECT_EQ(GetDllVersion(nullptr), 0u);
}

TEST(TraceFacts, DiskMemoryAndSecurityLinesHaveTheirFormats)
{
    std::vector<std::string> lines;
    logbook::CSinkToken sink([&](const logbook::Line& line) { lines.push_back(line.text); });
    std::string folder = testsupport::MakeTempFolder();
    TraceDiskInfo(folder.c_str());
    TraceMemoryInfo();
    LogSecurityDetails();
    // One disk line, eight memory lines and one elevation line. The indexes below rely on this
    // order of calls.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Disk space for " + folder +
                                                      ": FreeMBsAvailableToCaller = \\d+; TotalNumberOfMBs = \\d+; "
                                                      "TotalNumberOfFreeMBs = \\d+\n")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("\\d+ percent of memory is in use.\n"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(" *\\d{1,} total Kbytes of physical memory.\n"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(" *[0-9a-f]+ total Kbytes of virtual memory.\n"))) << lines[6];
    EXPECT_EQ(lines[8], "      0 free Kbytes of extended memory.\n");
    // Root, with effective user id 0, is reported as type 2, and everyone else as type 1.
    EXPECT_EQ(lines[9], std::string("Elevation type: ") + (::geteuid() == 0 ? "2" : "1") + "\n");
    std::vector<std::string> asserts;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken assertSink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            asserts.push_back(line.expression);
    });
    // A drive path can't be queried here, and the helper reports that through an assertion on the
    // literal FALSE.
    TraceDiskInfo("C:\\");
    EXPECT_EQ(asserts, (std::vector<std::string>{"FALSE"}));
}

}  // namespace
