/*
 * Checks the file and folder functions against real files in temporary folders: existence,
 * creation, unique names, path resolution, iteration, and removal into the trash. Drive letters
 * and network names are accepted as arguments but lead to no file, so the tests fix what each
 * function answers for them. The current folder, environment variables and time zone belong to the
 * whole process; tests that change them put them back. AssertionLog gathers the assertions that
 * bad arguments raise, and is created late in a test so that it holds just the ones under study.
 */
#include "plaintools/FileSystem.h"

#include "plaintools/FileSystem_p.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/hresult.h"
#include "platform/ui/folderquery.h"
#include "platform/wintypes/clock.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::FileExists;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Records the expressions of assertions raised while it exists and marks them as expected. The
// sink holds a pointer to this object, so the object must stay where it was made.
class AssertionLog {
public:
    AssertionLog()
        : m_sink([this](const logbook::Line& line) {
              // Other kinds of log line are ignored, so ordinary traces do not upset the
              // comparisons.
              if (line.kind == logbook::LineKind::Assertion)
                  m_expressions.push_back(line.expression);
          })
    {
    }
    const std::vector<std::string>& Get() const { return m_expressions; }

private:
    testsupport::CExpectedAssertions m_expected;   // read through Get
    std::vector<std::string> m_expressions;
    // Declared last on purpose of order: members are built top down and destroyed bottom up, so
    // the vector exists before the first line can arrive and is still there until the sink is
    // gone.
    logbook::CSinkToken m_sink;
};

// Local time is UTC while it exists.
class CLocalTimeInUtc {
public:
    CLocalTimeInUtc()
    {
        const char* tz = std::getenv("TZ");
        // Remembers whether TZ was set at all, since an unset variable and an empty one are
        // different and must be restored differently.
        m_bHad = tz != nullptr;
        if (tz)
            m_csSaved = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // tzset has to follow each change of TZ, because the C library keeps the zone it last read.
    ~CLocalTimeInUtc()
    {
        if (m_bHad)
            ::setenv("TZ", m_csSaved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_bHad = false;
    std::string m_csSaved;
};

TEST(FileSystemFiles, ExistenceFollowsTheFileSystemAndRefusesDrivePaths)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a.txt", "x");
    EXPECT_TRUE(FileSystem::FileExists((folder + "/a.txt").c_str()));
    EXPECT_TRUE(::FileExists(folder.c_str()));
    // A backslash works as a separator too, so a path written the Windows way reaches the same
    // file.
    std::string backslashed = folder + "\\a.txt";
    EXPECT_TRUE(FileSystem::FileExists(backslashed.c_str()));
    EXPECT_FALSE(FileSystem::FileExists((folder + "/b.txt").c_str()));
    EXPECT_FALSE(FileSystem::FileExists("C:\\Windows"));
    EXPECT_FALSE(FileSystem::FileExists("\\\\server\\share\\a.txt"));
    // Created after the calls above, so its single entry belongs to the null argument.
    AssertionLog log;
    EXPECT_FALSE(::FileExists(nullptr));
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(log.Get()[0], "NULL != lpszFileSpec");
}

TEST(FileSystemFiles, MakePathCreatesParentsAndReportsAnExistingFolder)
{
    std::string folder = MakeTempFolder();
    EXPECT_EQ(FileSystem::MakePath((folder + "/a/b/c").c_str()), 0);
    EXPECT_TRUE(FileExists(folder + "/a/b/c"));
    EXPECT_EQ(FileSystem::MakePath((folder + "\\d\\e\\").c_str()), 0);
    EXPECT_TRUE(FileExists(folder + "/d/e"));
    // A folder that already exists gives -1, the same as a real failure, so callers cannot tell
    // the two apart from the result alone.
    EXPECT_EQ(FileSystem::MakePath((folder + "/a/b/c").c_str()), -1);
    EXPECT_EQ(FileSystem::MakePath("C:\\data"), -1);
    // A plain file in the middle of the path cannot hold a subfolder, so creation fails.
    WriteFile(folder + "/file", "x");
    EXPECT_EQ(FileSystem::MakePath((folder + "/file/sub").c_str()), -1);
}

TEST(FileSystemFiles, RemoveFileDeletesFilesOnly)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a.txt", "x");
    EXPECT_NE(FileSystem::RemoveFile((folder + "/a.txt").c_str()), 0);
    EXPECT_FALSE(FileExists(folder + "/a.txt"));
    EXPECT_EQ(FileSystem::RemoveFile((folder + "/a.txt").c_str()), 0);
    // A folder is refused and stays, even when it could be deleted. Here 0 means that nothing was
    // removed, the reverse of the convention in MakePath.
    EXPECT_EQ(FileSystem::RemoveFile(folder.c_str()), 0);
    EXPECT_TRUE(FileExists(folder));
}

struct UniqueRow {
    const char* name;
    std::vector<std::string> existing;
    std::string start;
    std::string expected;
    // Lets GoogleTest print a row by its name in failure messages.
    friend void PrintTo(const UniqueRow& row, std::ostream* out) { *out << row.name; }
};

class UniqueNames : public ::testing::TestWithParam<UniqueRow> {};

TEST_P(UniqueNames, AreTheFirstFreeCandidate)
{
    std::string folder = MakeTempFolder();
    for (const std::string& name : GetParam().existing)
        WriteFile(folder + "/" + name, "x");
    // The path is read and written: it holds the wanted name before the call and the free one
    // after it.
    std::string path = folder + "/" + GetParam().start;
    EXPECT_TRUE(FileSystem::MakeUniqueFileName(path));
    EXPECT_EQ(path, folder + "/" + GetParam().expected);
}

// The counter goes after a blank and before the first dot, so a.tar.gz becomes "a 2.tar.gz". A
// counter already in the name is raised rather than followed by another: "Report 9.doc" gives
// "Report A.doc". Blanks before the dot are trimmed first, which keeps "Report .doc" from getting
// two. A name that is still free is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, UniqueNames,
    ::testing::Values(UniqueRow{"NothingThere", {}, "Report.doc", "Report.doc"},
                      UniqueRow{"BesideReport", {"Report.doc"}, "Report.doc", "Report 2.doc"},
                      UniqueRow{"BesideTwoReports", {"Report.doc", "Report 2.doc"}, "Report.doc", "Report 3.doc"},
                      UniqueRow{"AfterNineComesA", {"Report 9.doc"}, "Report 9.doc", "Report A.doc"},
                      UniqueRow{"ExtensionFromTheFirstDot", {"a.tar.gz"}, "a.tar.gz", "a 2.tar.gz"},
                      UniqueRow{"TrailingBlanksTrimmed", {"Report .doc"}, "Report .doc", "Report 2.doc"},
                      UniqueRow{"ShortName", {"x"}, "x", "x 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counters after "9": "A" to "Z", then the next character codes.
std::vector<std::string> Counters(char last)
{
    std::vector<std::string> counters;
    // Runs through the character codes from '2' and leaves out those between '9' and 'A' as well
    // as the backslash. Counters('[') therefore gives 8 digits, 26 letters and '[', 35 in all.
    for (char c = '2'; c <= last; ++c)
        if ((c <= '9' || c >= 'A') && c != '\\')
            counters.push_back(std::string(1, c));
    return counters;
}

TEST(FileSystemFiles, UniqueNamesCountOnPastZAndNeverUseABackslash)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/R.doc", "x");
    // Takes up each counter as far as '['. The next code is the backslash, which would act as a
    // separator in a path, so the free name must use the one after it, ']'.
    for (const std::string& counter : Counters('['))
        WriteFile(folder + "/R " + counter + ".doc", "x");
    std::string path = folder + "/R.doc";
    EXPECT_TRUE(FileSystem::MakeUniqueFileName(path));
    EXPECT_EQ(path, folder + "/R ].doc");
    ASSERT_EQ(::mkdir((folder + "/Pictures").c_str(), 0700), 0);
    path = folder + "/Pictures";
    EXPECT_TRUE(FileSystem::MakeUniqueFileName(path));
    EXPECT_EQ(path, folder + "/Pictures 2");
}

TEST(FileSystemFiles, UniqueNameGivesUpAfterTheLastCounter)
{
    std::string folder = MakeTempFolder();
    // Starting from counter 1 and with 2 to '~' all taken, no candidate is left. The call returns
    // false, and the path keeps its old text instead of the last one tried.
    WriteFile(folder + "/S 1", "x");
    for (const std::string& counter : Counters('~'))
        WriteFile(folder + "/S " + counter, "x");
    std::string path = folder + "/S 1";
    EXPECT_FALSE(FileSystem::MakeUniqueFileName(path));
    EXPECT_EQ(path, folder + "/S 1");
}

TEST(FileSystemFiles, AlternateNamesAddANumberWithoutABlank)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/x.txt", "x");
    std::string path = folder + "/x.txt";
    EXPECT_EQ(GenerateAlternateName(path), 1);
    // Here the number starts at 0 and follows the name directly, unlike the "x 2" of
    // MakeUniqueFileName.
    EXPECT_EQ(path, folder + "/x0.txt");
    WriteFile(folder + "/x0.txt", "x");
    // Starts again from the original name; with x0.txt now taken, the search goes on to x1.txt.
    path = folder + "/x.txt";
    EXPECT_EQ(GenerateAlternateName(path), 1);
    EXPECT_EQ(path, folder + "/x1.txt");
}

TEST(FileSystemFiles, TempFileNamesAreNewEmptyFilesInThePrivateFolder)
{
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        std::string path = FileSystem::GetTempFileNameA();
        ASSERT_FALSE(path.empty());
        // ExtractPath keeps the closing slash, while ExtractExtension below leaves out the dot.
        EXPECT_EQ(FileSystem::ExtractPath(path), xdg::GetPrivateTempFolder() + "/");
        EXPECT_EQ(FileSystem::ExtractFile(path).substr(0, 2), "QB");
        EXPECT_EQ(FileSystem::ExtractExtension(path), "tmp");
        EXPECT_EQ(ReadFile(path), "");
        names.insert(path);
    }
    // A set drops duplicates, so five entries prove five different names.
    EXPECT_EQ(names.size(), 5u);
}

TEST(FileSystemFiles, FullPathsResolveAgainstTheCurrentFolder)
{
    std::string folder = MakeTempFolder();
    std::string saved = FileSystem::GetCurrentDirectoryA();
    ASSERT_EQ(FileSystem::SetCurrentDirectoryA(folder.c_str()), 1);
    char real[PATH_MAX];
    // The system reports the current folder with symbolic links resolved, so the expected value
    // has to be resolved too in case the temporary folder is reached through a link.
    ASSERT_TRUE(::realpath(folder.c_str(), real));
    EXPECT_EQ(FileSystem::GetCurrentDirectoryA(), std::string(real) + "/");
    // Backslashes, ".." and "." are all worked out: sub is cancelled by the ".." behind it
    // although no such folder exists, which leaves x/f.txt under the current folder.
    std::string path = "sub\\..\\x\\.\\f.txt";
    const char* name = FileSystem::ExpandPathToFull(path);
    EXPECT_EQ(path, std::string(real) + "/x/f.txt");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "f.txt");
    // A full drive path can be tidied as text alone. "C:b.txt" depends on the current folder of
    // drive C, so it is refused and left as it was.
    std::string drive = "C:\\a\\..\\b.txt";
    EXPECT_EQ(FileSystem::MakeFull(drive), 1);
    EXPECT_EQ(drive, "C:\\b.txt");
    std::string driveRelative = "C:b.txt";
    EXPECT_EQ(FileSystem::MakeFull(driveRelative), 0);
    EXPECT_EQ(driveRelative, "C:b.txt");
    // Drive 0 stands for the current one; drive 3 has no folder and gives an empty string.
    EXPECT_EQ(FileSystem::GetDriveCurrent(0), std::string(real) + "/");
    EXPECT_EQ(FileSystem::GetDriveCurrent(3), "");
    EXPECT_EQ(FileSystem::SetCurrentDirectoryA((folder + "/missing").c_str()), 0);
    ASSERT_EQ(FileSystem::SetCurrentDirectoryA(saved.c_str()), 1);
}

TEST(FileSystemFiles, ShortAndLongFormsAreThePathWhenItExists)
{
    std::string folder = MakeTempFolder();
    std::string path = folder + "/a long name.txt";
    WriteFile(path, "x");
    std::string copy = path;
    // With no separate short names, both calls only confirm that the path exists: 1 and no change
    // if so, 0 if not.
    EXPECT_EQ(FileSystem::MakeShort(copy), 1);
    EXPECT_EQ(FileSystem::MakeLong(copy), 1);
    EXPECT_EQ(copy, path);
    std::string missing = folder + "/missing";
    EXPECT_EQ(FileSystem::MakeLong(missing), 0);
    std::string network = "\\\\srv\\share\\f";
    EXPECT_EQ(FileSystem::MakeShort(network), 0);
    EXPECT_EQ(network, "\\\\srv\\share\\f");
}

TEST(FileSystemFiles, SearchEnvironmentFindsTheFirstListedFile)
{
    std::string first = MakeTempFolder();
    std::string second = MakeTempFolder();
    WriteFile(second + "/tool", "x");
    // The first folder holds a different file, so finding tool in the second shows that the search
    // goes on past a folder without it.
    WriteFile(first + "/other", "x");
    ::setenv("QBX_TEST_SEARCH", (first + "::" + second).c_str(), 1);
    // The list has an empty entry between its two colons, which must neither end the search nor
    // match anything.
    EXPECT_EQ(FileSystem::SearchEnvironment("tool", "QBX_TEST_SEARCH"), second + "/tool");
    EXPECT_EQ(FileSystem::SearchEnvironment("none", "QBX_TEST_SEARCH"), "");
    EXPECT_EQ(FileSystem::SearchEnvironment("tool", "QBX_TEST_UNSET_VARIABLE"), "");
    AssertionLog log;
    EXPECT_EQ(FileSystem::SearchEnvironment(nullptr, "QBX_TEST_SEARCH"), "");
    EXPECT_EQ(FileSystem::SearchEnvironment("tool", nullptr), "");
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"pFileName != NULL", "pVar != NULL"}));
    ::unsetenv("QBX_TEST_SEARCH");
}

TEST(FileSystemFiles, DrivesAndNetworkNamesDoNotExistHere)
{
    char* drives = nullptr;
    ASSERT_EQ(FileSystem::GetDriveStrings(&drives), 2);
    ASSERT_NE(drives, nullptr);
    // The layout is a run of zero-ended strings closed by an empty one. The result 2 counts "/"
    // and its zero but not the closing zero, so three bytes are compared.
    EXPECT_EQ(std::string(drives, 3), std::string("/\0\0", 3));
    // The buffer was allocated for the caller, who must release it with free.
    std::free(drives);
    EXPECT_EQ(FileSystem::GetDrive(), 0);
    EXPECT_EQ(FileSystem::SetDrive(3), 0);
    EXPECT_EQ(FileSystem::GetUniversalName("X:\\a\\b.txt"), "X:\\a\\b.txt");
    unsigned long error = 0;
    EXPECT_FALSE(FileSystem::ReconnectNetworkDrive("X:", false, error));
    EXPECT_EQ(error, ERROR_BAD_DEVICE);
}

TEST(FileIterator, WalksMatchingEntriesWithoutDotEntries)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a.eml", "x");
    // Upper case in the name must still match the lower-case pattern "*.eml".
    WriteFile(folder + "/B.EML", "x");
    WriteFile(folder + "/c.txt", "x");
    WriteFile(folder + "/noext", "x");
    ASSERT_EQ(::mkdir((folder + "/sub.eml").c_str(), 0700), 0);
    std::set<std::string> names;
    std::set<std::string> folders;
    // Folders are matched like files, so sub.eml is among the names and IsDirectory has to tell
    // them apart.
    for (FileSystem::CFileItr it(folder.c_str(), "*.eml"); it.IsValid(); it.Next()) {
        names.insert(*it);
        EXPECT_EQ(it.FullPath(), folder + "/" + it.Current());
        if (it.IsDirectory())
            folders.insert(it.Current());
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.eml", "B.EML", "sub.eml"}));
    EXPECT_EQ(folders, (std::set<std::string>{"sub.eml"}));
    names.clear();
    // "*.*" also takes noext, which has no dot. That makes five entries: four files and one
    // folder.
    FileSystem::CFileItr all(folder.c_str(), "*.*");
    for (bool more = all.IsValid(); more; more = all.Next())
        names.insert(all.Current());
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names.count("."), 0u);
    EXPECT_EQ(names.count(".."), 0u);
    // Calling Next after the end stays at the end, with Current null, until First starts the walk
    // again.
    EXPECT_FALSE(all.Next());
    EXPECT_EQ(all.Current(), nullptr);
    ASSERT_TRUE(all.First());
    EXPECT_NE(all.Current(), nullptr);
}

TEST(FileIterator, AMovedIteratorKeepsTheWalkAndTheOldOneStandsOnNothing)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a", "x");
    WriteFile(folder + "/b", "x");
    // "?" matches names of one character, here a and b. The order of a folder's entries is not
    // fixed, so the test remembers which came first and does not assume it.
    FileSystem::CFileItr first(folder.c_str(), "?");
    ASSERT_TRUE(first.IsValid());
    std::string seen = first.Current();
    // The position moves along with the walk: second stands on the entry that first had reached,
    // and first must answer as an ended iterator and not touch what it gave away.
    FileSystem::CFileItr second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(first.Next());
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(seen, second.Current());
    ASSERT_TRUE(second.Next());
    EXPECT_NE(seen, second.Current());
    EXPECT_FALSE(second.Next());
    FileSystem::CFileItr missing((folder + "/none").c_str(), "*");
    EXPECT_FALSE(missing.IsValid());
}

TEST(FileSystemFolders, RemoveFolderPutsAUserFolderIntoTheTrash)
{
    // The trash records the deletion date in local time, so the zone is pinned to make it equal
    // the clock's UTC time.
    CLocalTimeInUtc utc;
    // Stops the clock at a known moment. The offset is 63 days, 14 hours, 7 minutes and 9 seconds
    // at 10,000,000 ticks a second; 5 March is 63 days after 1 January.
    wintypes::CScopedManualClock clock;
    // 5 March 2026, 14:07:09 UTC.
    clock.SetUtcTicks(wintypes::CManualClock::kStartUtcTicks + (63ull * 86400 + 14 * 3600 + 7 * 60 + 9) * 10000000ull);
    // The blanks in the name make the encoding of the stored path visible.
    std::string folder = MakeTempFolder("Old notes ");
    WriteFile(folder + "/a.txt", "kept in the trash");
    EXPECT_EQ(FileSystem::RemoveFolder((folder + "/").c_str()), 1);
    EXPECT_FALSE(FileExists(folder));
    std::string name = FileSystem::ExtractFile(folder);
    std::string trash = xdg::GetDataHome() + "/Trash";
    EXPECT_EQ(ReadFile(trash + "/files/" + name + "/a.txt"), "kept in the trash");
    std::string info = ReadFile(trash + "/info/" + name + ".trashinfo");
    char real[PATH_MAX];
    // The root is resolved instead of the folder, because the folder is gone by now and realpath
    // fails on a missing path.
    ASSERT_TRUE(::realpath(testsupport::GetTestRoot().c_str(), real));
    std::string encoded = std::string(real) + "/" + name;
    // Ends by itself, since "%20" contains no blank to be found again.
    for (size_t blank; (blank = encoded.find(' ')) != std::string::npos;)
        encoded.replace(blank, 1, "%20");
    EXPECT_EQ(info.substr(0, info.find("DeletionDate=")), "[Trash Info]\nPath=" + encoded + "\n");
    EXPECT_EQ(info.substr(info.find("DeletionDate=")), "DeletionDate=2026-03-05T14:07:09\n");
}

TEST(FileSystemFolders, TheTrashIsReadByTheDesktopsTools)
{
    std::string first = MakeTempFolder("same");
    // The name begins with the first folder's whole path, so a search for that path alone would
    // also hit this one.
    std::string second = first + "-again";
    ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
    ASSERT_EQ(FileSystem::RemoveFolder(first.c_str()), 1);
    // Creates the folder anew under the same path, so the trash has to hold two items of one name
    // without losing either.
    ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
    ASSERT_EQ(FileSystem::RemoveFolder(first.c_str()), 1);
    std::string listing;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/trash-list"}, &listing), 0);
    char real[PATH_MAX];
    ASSERT_TRUE(::realpath(testsupport::GetTestRoot().c_str(), real));
    std::string path = std::string(real) + "/" + FileSystem::ExtractFile(first);
    size_t count = 0;
    // The blank in front and the line feed behind tie the match to a whole path at the end of a
    // line. Moving pos on by one keeps the search from finding the same place again.
    for (size_t pos = 0; (pos = listing.find(" " + path + "\n", pos)) != std::string::npos; ++pos)
        ++count;
    EXPECT_EQ(count, 2u) << listing;
    EXPECT_TRUE(FileExists(second));
}

TEST(FileSystemFolders, RemoveFolderDeletesTemporaryFoldersOutright)
{
    std::string temp = xdg::GetPrivateTempFolder() + "/job";
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    WriteFile(temp + "/a.tmp", "x");
    EXPECT_EQ(FileSystem::RemoveFolder(temp.c_str()), 1);
    EXPECT_FALSE(FileExists(temp));
    // The system's temporary folder is treated like the program's own: its contents are deleted at
    // once, and no item named job may appear in the trash.
    std::string system = fsutil::GetSystemTempFolder() + "/job";
    ASSERT_EQ(::mkdir(system.c_str(), 0700), 0);
    EXPECT_EQ(FileSystem::RemoveFolder(system.c_str()), 1);
    EXPECT_FALSE(FileExists(system));
    EXPECT_FALSE(FileExists(xdg::GetDataHome() + "/Trash/files/job"));
}

TEST(FileSystemFolders, RemoveFolderRefusesNullShortAndTooLongPaths)
{
    std::string folder = MakeTempFolder();
    // A folder that is not there counts as removed, so the result is 1 and no assertion is raised.
    EXPECT_EQ(FileSystem::RemoveFolder((folder + "/missing").c_str()), 1);
    AssertionLog log;
    EXPECT_EQ(FileSystem::RemoveFolder(nullptr), 0);
    // "C:\" has 3 characters and "/" has 1, and both fail the test 3 < nLen, which keeps a whole
    // drive or the root from being removed. A length of PATH_MAX is already one too many.
    EXPECT_EQ(FileSystem::RemoveFolder("C:\\"), 0);
    EXPECT_EQ(FileSystem::RemoveFolder("/"), 0);
    EXPECT_EQ(FileSystem::RemoveFolder(std::string(PATH_MAX, 'a').c_str()), 0);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"szPath", "3 < nLen", "3 < nLen", "MAX_PATH > nLen"}));
    EXPECT_TRUE(FileExists(folder));
}

TEST(FileSystemFolders, RemoveCurrentFolderRemovesWhereTheProcessStands)
{
    std::string folder = MakeTempFolder("here");
    std::string saved = FileSystem::GetCurrentDirectoryA();
    ASSERT_EQ(FileSystem::SetCurrentDirectoryA(folder.c_str()), 1);
    EXPECT_EQ(FileSystem::RemoveCurrentFolder(), 1);
    // Goes back to the saved folder, since the one the process was put into is expected to be
    // gone.
    ASSERT_EQ(FileSystem::SetCurrentDirectoryA(saved.c_str()), 1);
    EXPECT_FALSE(FileExists(folder));
}

TEST(FileSystemFolders, QueryDirectoryNameTakesOnlyAnExistingFolder)
{
    ui::CScopedHeadlessFolderQuery query;
    std::string folder = MakeTempFolder();
    std::string chosen = "/start";
    query.QueueAnswer(folder);
    EXPECT_TRUE(QueryDirectoryName(chosen, "Pick a folder", nullptr));
    EXPECT_EQ(chosen, folder);
    // An answer that names no existing folder is refused and must leave chosen as it was.
    query.QueueAnswer(folder + "/missing");
    EXPECT_FALSE(QueryDirectoryName(chosen, "Pick a folder", nullptr));
    // No value stands for a query closed without a choice.
    query.QueueAnswer(std::nullopt);
    EXPECT_FALSE(QueryDirectoryName(chosen, "Again", nullptr));
    EXPECT_EQ(chosen, folder);
    auto records = query.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].title, "Pick a folder");
    EXPECT_EQ(records[0].startFolder, "/start");
    // Each query opens at the value that chosen has at the time. The third one starting at folder
    // shows that the refused answer before it was not kept.
    EXPECT_EQ(records[2].startFolder, folder);
}

}  // namespace
