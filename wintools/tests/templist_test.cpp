/*
 * Checks CTempList and CTempFile against real files and a real list file, whose lines hold a
 * process id, a number and a path. Constructing a list adopts the lines of owners that no longer
 * run, creating a record with a list adds a line, and deleting the record or emptying the list
 * takes the line and the file away. A list owns its records, so most tests create them with new
 * and let the end of a scope do the deleting. The fixture gives each test its own list file but
 * empties a temporary folder common to all of them. The last test goes through the process-wide
 * list instead.
 */
#include "wintools/TempList.h"
#include "wintools/TempListInstance.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"

#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A process id above any pid_max: its lines belong to a process that is
// not running.
const std::string kDeadOwner = "999999999 5 ";

// Splits at CR LF pairs only, so a lone CR or LF stays inside its line. A last piece without a
// line end still counts, while a closing CR LF adds no empty line: "a\r\nb" and "a\r\nb\r\n" both
// give a and b.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The path of a line, when the line is this process's.
std::vector<std::string> OwnPaths(const std::string& listFile)
{
    std::vector<std::string> paths;
    std::string prefix = std::to_string(::getpid()) + " ";
    for (const std::string& line : Lines(ReadFile(listFile))) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The search starts behind the process id, so this is the space after the number. From "42
        // 5 /t/a b" it leaves "/t/a b", spaces included. Escapes are not decoded: the path comes
        // back as it stands in the file.
        std::size_t second = line.find(' ', prefix.size());
        paths.push_back(line.substr(second + 1));
    }
    return paths;
}

class TempListTest : public ::testing::Test {
public:
    TempListTest()
        : m_csTemp(xdg::GetPrivateTempFolder()),
          m_csListFolder(testsupport::MakeTempFolder("list")),
          m_csListFile(m_csListFolder + "/tempfiles.lst")
    {
        // The test process's own temporary folder starts empty for each test.
        for (const auto& entry : std::filesystem::directory_iterator(m_csTemp))
            std::filesystem::remove_all(entry.path());
    }

    // A new file in the temporary folder (or a sub-folder of it).
    std::string MakeTempFile(const std::string& relative)
    {
        std::string path = m_csTemp + "/" + relative;
        // For a bare name such as "a.txt" this is the slash behind the temporary folder, so
        // creating the folders adds no new one.
        std::size_t slash = path.find_last_of('/');
        xdg::MakeFolders(path.substr(0, slash));
        WriteFile(path, "temporary");
        return path;
    }

protected:
    // The texts of the assertions that failed so far in this test, in order.
    std::vector<std::string> Assertions() { return m_assertions.Expressions(); }

    // Members are initialised in the order declared here, and the list file's path is built from
    // the list folder, so that folder has to come first.
    const std::string m_csTemp;
    const std::string m_csListFolder;
    const std::string m_csListFile;

private:
    timetest::CAssertions m_assertions;
};

TEST_F(TempListTest, EachChangeRewritesThisProcesssLines)
{
    std::string a = MakeTempFile("a.txt");
    std::string b = MakeTempFile("b.txt");
    CTempList list(m_csListFile);
    EXPECT_FALSE(FileExists(m_csListFile));   // nothing adopted, nothing written

    // Only this record is kept in a variable, to be deleted alone below; the other is reached
    // through the list.
    auto* recordA = new CTempFile(a.c_str(), &list);
    new CTempFile(b.c_str(), &list);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{a, b}));
    std::string text = ReadFile(m_csListFile);
    // The last line is terminated too, so that whatever is appended starts a line of its own.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // Deleting a record does three things at once: it removes the file, leaves the list and
    // rewrites the list file.
    delete recordA;
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{b}));
    list.RemoveAll();
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(ReadFile(m_csListFile), "");
}

TEST_F(TempListTest, StartAdoptsTheFilesOfADeadRunAndDeletesThemWhenEmptied)
{
    std::string a = MakeTempFile("report.txt");
    // No such file exists. Its line is adopted all the same, and deleting it later must not raise
    // an assertion.
    std::string gone = m_csTemp + "/already-gone.txt";
    WriteFile(m_csListFile, kDeadOwner + a + "\r\n" + kDeadOwner + gone + "\r\n");
    {
        CTempList list(m_csListFile);
        EXPECT_EQ(list.GetCount(), 2);
        // Adopted lines become this process's, so a crash now leaves them
        // for the next start again.
        EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{a, gone}));
        EXPECT_TRUE(FileExists(a));
    }
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(ReadFile(m_csListFile), "");
    EXPECT_TRUE(Assertions().empty());
}

// What a damaged or foreign list file holds, and how many records a start
// adopts from it.
struct ListFileCase {
    const char* name;
    // A function rather than a string, because the temporary folder is passed in only when the
    // test runs.
    std::function<std::string(const std::string& temp)> contents;
    int adopted;
};

void PrintTo(const ListFileCase& c, std::ostream* out)
{
    *out << c.name;
}

// TempListTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DamagedListFile : public TempListTest, public ::testing::WithParamInterface<ListFileCase> {};

TEST_P(DamagedListFile, AdoptsOnlyWholeLines)
{
    WriteFile(m_csListFile, GetParam().contents(m_csTemp));
    CTempList list(m_csListFile);
    EXPECT_EQ(list.GetCount(), GetParam().adopted);
    // Adoption rewrites the lines under this process's id, and none of them may have lost its path
    // on the way.
    for (const std::string& path : OwnPaths(m_csListFile.c_str()))
        EXPECT_FALSE(path.empty());
}

INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, DamagedListFile,
    ::testing::Values(
        ListFileCase{"BlankAndLineBreakOnlyLines",
                     [](const std::string& t) {
                         // Split at CR LF this gives an empty piece, a piece of only LF CR, the x
                         // line, two empty pieces, and the y line with a stray LF CR at its end.
                         // Only x and y count.
                         return "\r\n\n\r\r\n" + kDeadOwner + t + "/x\r\n\r\n\r\n" + kDeadOwner + t + "/y\n\r";
                     },
                     2},
        ListFileCase{"LinesWithoutAnOwner",
                     [](const std::string& t) { return t + "/x\r\n12 " + t + "/y\r\nnoise\r\n   \r\n"; }, 0},
        ListFileCase{"OwnerWithoutAPath", [](const std::string&) { return kDeadOwner + "\r\n"; }, 0},
        ListFileCase{"EscapeCutShort", [](const std::string& t) { return kDeadOwner + t + "/x%4\r\n"; }, 0},
        ListFileCase{"EscapeWithoutHexDigits", [](const std::string& t) { return kDeadOwner + t + "/x%G1\r\n"; },
                     0},
        ListFileCase{"NegativeProcessId", [](const std::string& t) { return "-5 5 " + t + "/x\r\n"; }, 0},
        ListFileCase{"LastLineWithoutLineEnd", [](const std::string& t) { return kDeadOwner + t + "/x"; }, 1}),
    [](const ::testing::TestParamInfo<ListFileCase>& info) { return std::string(info.param.name); });

TEST_F(TempListTest, OversizedListFileIsNotRead)
{
    WriteFile(m_csListFile, kDeadOwner + m_csTemp + "/x\r\n");
    // Extends the file to 17 MiB behind a line that would be adopted on its own, so a count of
    // zero comes from the size.
    ASSERT_EQ(::truncate(m_csListFile.c_str(), 17 << 20), 0);   // sparse: costs no disk
    CTempList list(m_csListFile);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(TempListTest, PathEndingInANonAsciiCharacterKeepsIt)
{
    // The name ends in the two UTF-8 bytes of one accented letter, both above 0x7F. Trimming the
    // line end must not take such bytes for white space or control characters.
    std::string path = MakeTempFile("caf\xC3\xA9");
    WriteFile(m_csListFile, kDeadOwner + path + "\r\n");
    {
        CTempList list(m_csListFile);
        EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{path}));
    }
    EXPECT_FALSE(FileExists(path));
}

// A file name with a line break must not become a second line that names
// a file of its choosing.
TEST_F(TempListTest, LineBreaksInAPathCannotForgeALine)
{
    std::string victim = MakeTempFile("victim.txt");
    // The victim's path begins with a slash, so this makes a folder whose name contains the line
    // break and the owner text, with the rest of the path below it. Written unescaped, it would
    // read as a second line naming the victim.
    std::string forged = MakeTempFile("a\r\n" + kDeadOwner + victim);
    std::string line;
    {
        CTempList list(m_csListFile);
        new CTempFile(forged.c_str(), &list);
        std::vector<std::string> lines = Lines(ReadFile(m_csListFile));
        ASSERT_EQ(lines.size(), 1u);
        line = lines[0];
        // CR and LF are written as %0D and %0A, while spaces stay as they are.
        EXPECT_NE(line.find("/a%0D%0A999999999 5 /"), std::string::npos) << line;
    }
    // As if that run had died: its line is back, with an owner that is gone.
    std::size_t pathStart = line.find(' ', line.find(' ') + 1) + 1;
    // The path is kept in its escaped form and only the two fields before it are exchanged for a
    // dead owner's.
    WriteFile(m_csListFile, kDeadOwner + line.substr(pathStart) + "\r\n");
    CTempList next(m_csListFile);
    EXPECT_EQ(next.GetCount(), 1);
    // Reading decodes the escapes and writing encodes them again, so the text must come back
    // identical. A path left undecoded would have its percent signs escaped a second time.
    EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{line.substr(pathStart)}));
    next.RemoveAll();
    EXPECT_TRUE(FileExists(victim));
}

TEST_F(TempListTest, SaveLockDefersTheListFileUntilTheCallerSaves)
{
    std::string a = MakeTempFile("a.txt");
    std::string b = MakeTempFile("b.txt");
    CTempList list(m_csListFile);
    new CTempFile(a.c_str(), &list);
    std::string before = ReadFile(m_csListFile);

    // Adding, deleting and adding again under the lock must each leave the file alone.
    list.m_nSaveLockCount = 1;
    auto* recordB = new CTempFile(b.c_str(), &list);
    EXPECT_EQ(ReadFile(m_csListFile), before);
    delete recordB;
    auto* recordB2 = new CTempFile(b.c_str(), &list);
    EXPECT_EQ(ReadFile(m_csListFile), before);
    list.m_nSaveLockCount = 0;
    // The file catches up in one write, which holds the state at this moment and not the steps
    // between.
    list.SaveTempFiles();
    EXPECT_EQ(OwnPaths(m_csListFile), (std::vector<std::string>{a, b}));
    delete recordB2;
}

// Releasing the save lock writes the list file only when a change waited
// for it: a save that made no temporary file must not rewrite and flush it.
struct HeldBackCase {
    const char* name;
    // Tested as a flag below: any value but zero adds exactly one record, for b.txt.
    int nAdded;     // records made under the lock
    int nRemoved;   // records taken out under the lock
    bool bRewritten;
};

class TempListHeldBack : public TempListTest, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(TempListHeldBack, TheListFileIsWrittenOnlyForAChangeHeldBack)
{
    const HeldBackCase& c = GetParam();
    std::string a = MakeTempFile("a.txt");
    std::string b = MakeTempFile("b.txt");
    CTempList list(m_csListFile);
    auto* recordA = new CTempFile(a.c_str(), &list);
    // A line no writer keeps: it survives only while the file is not written.
    WriteFile(m_csListFile, ReadFile(m_csListFile) + "not a record\r\n");

    list.m_nSaveLockCount = 1;
    // Follows the order of the list, so taking out the record of a.txt always erases the first
    // element, also when b.txt was added before.
    std::vector<std::string> expected{a};
    if (c.nAdded) {
        new CTempFile(b.c_str(), &list);
        expected.push_back(b);
    }
    if (c.nRemoved) {
        delete recordA;
        expected.erase(expected.begin());
    }
    list.m_nSaveLockCount = 0;
    list.SaveHeldBack();
    // The foreign line is gone exactly when the file was written anew, since a rewrite puts out
    // nothing but records.
    EXPECT_EQ(ReadFile(m_csListFile).find("not a record") == std::string::npos, c.bRewritten);
    if (c.bRewritten) {
        EXPECT_EQ(OwnPaths(m_csListFile), expected);
    }
    // Once written, a release with nothing new leaves it again.
    WriteFile(m_csListFile, ReadFile(m_csListFile) + "not a record\r\n");
    // The first call has used up the pending change, so this one must leave the newly appended
    // line in place.
    list.SaveHeldBack();
    EXPECT_NE(ReadFile(m_csListFile).find("not a record"), std::string::npos);
}

// In the last entry the number of records is one before and after, so comparing counts would miss
// the change.
const HeldBackCase kHeldBackCases[] = {
    {"NothingChanged", 0, 0, false},
    {"ARecordAdded", 1, 0, true},
    {"ARecordRemoved", 0, 1, true},
    {"OneAddedOneRemoved", 1, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Releases, TempListHeldBack, ::testing::ValuesIn(kHeldBackCases),
                         [](const ::testing::TestParamInfo<HeldBackCase>& info) { return info.param.name; });

TEST_F(TempListTest, RecordInAnotherListIsNotTakenOut)
{
    std::string a = MakeTempFile("a.txt");
    CTempList list(m_csListFile);
    CTempList other(m_csListFolder + "/other.lst");
    auto* record = new CTempFile(a.c_str(), &list);
    // Neither call may alter anything: Remove finds that the record belongs to another list, and
    // Add that it already has a position in one. Each reports its own assertion, in this order.
    other.Remove(record);
    other.Add(record);
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"this == pTemp->GetList()", "NULL == pTemp->GetPos()"}));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(record->GetList(), &list);
}

// Where a record's file lies, and what deleting the record removes.
struct DeletionCase {
    const char* name;
    // Makes the files; returns the record's path. `temp` is the temporary
    // folder, `outside` a folder outside it.
    std::function<std::string(TempListTest&, const std::string& temp, const std::string& outside)> make;
    bool fileDeleted;
    bool folderRemoved;
};

void PrintTo(const DeletionCase& c, std::ostream* out)
{
    *out << c.name;
}

class Deletion : public TempListTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(Deletion, RemovesOnlyWhatLiesInTheTemporaryFolder)
{
    const DeletionCase& c = GetParam();
    std::string outside = testsupport::MakeTempFolder("outside");
    std::string path = c.make(*this, m_csTemp, outside);
    std::string realPath = path;
    // Resolved while the file still exists, because realpath fails once it is gone. This way the
    // checks look at the place that links and ".." lead to. The result is malloc'ed, hence the
    // free.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        realPath = real;
        std::free(real);
    }
    std::string folder = realPath.substr(0, realPath.find_last_of('/'));
    // A file without a record directly in the temporary folder; it shows that removing a
    // sub-folder takes nothing beside it.
    std::string sibling = m_csTemp + "/sibling.txt";
    WriteFile(sibling, "x");
    {
        // The record is deleted when the list goes out of scope, before the checks below.
        CTempList list(m_csListFile);
        new CTempFile(path.c_str(), &list);
    }
    EXPECT_EQ(!FileExists(realPath), c.fileDeleted);
    EXPECT_EQ(!FileExists(folder), c.folderRemoved);
    EXPECT_TRUE(FileExists(m_csTemp));
    EXPECT_TRUE(FileExists(sibling));
    EXPECT_TRUE(FileExists(outside));
}

INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, Deletion,
    ::testing::Values(
        DeletionCase{"InASubFolderRemovesTheSubFolder",
                     [](TempListTest& t, const std::string&, const std::string&) {
                         // This file has no record of its own, yet it disappears with the folder:
                         // the removal doesn't wait for the folder to be empty.
                         t.MakeTempFile("job7/other.txt");
                         return t.MakeTempFile("job7/part.txt");
                     },
                     true, true},
        DeletionCase{"InADeeperFolderRemovesOnlyItsOwnFolder",
                     [](TempListTest& t, const std::string&, const std::string&) {
                         return t.MakeTempFile("job8/inner/part.txt");
                     },
                     true, true},
        DeletionCase{"DirectlyInTheTemporaryFolderRemovesNoFolder",
                     [](TempListTest& t, const std::string&, const std::string&) {
                         // The parent is the temporary folder itself, which must survive although
                         // the file in it was deleted.
                         return t.MakeTempFile("direct.txt");
                     },
                     true, false},
        DeletionCase{"ElsewhereIsNotDeleted",
                     [](TempListTest&, const std::string&, const std::string& outside) {
                         WriteFile(outside + "/letter.txt", "user's");
                         return outside + "/letter.txt";
                     },
                     false, false},
        DeletionCase{"ClimbingOutOfTheTemporaryFolderIsNotDeleted",
                     [](TempListTest&, const std::string& temp, const std::string& outside) {
                         WriteFile(outside + "/letter.txt", "user's");
                         // As text the path starts with the temporary folder, but it resolves to
                         // the outside one. It needs that folder to lie two levels up; otherwise
                         // the path names no file and the check for a kept file fails.
                         return temp + "/../../" + outside.substr(outside.find_last_of('/') + 1) + "/letter.txt";
                     },
                     false, false},
        DeletionCase{"ThroughALinkLeavingTheTemporaryFolderIsNotDeleted",
                     [](TempListTest&, const std::string& temp, const std::string& outside) {
                         WriteFile(outside + "/letter.txt", "user's");
                         // Here the path contains no "..", so only resolving the link reveals that
                         // the file lies elsewhere.
                         EXPECT_EQ(::symlink(outside.c_str(), (temp + "/link").c_str()), 0);
                         return temp + "/link/letter.txt";
                     },
                     false, false}),

    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

TEST_F(TempListTest, WasModifiedTellsGoneUntouchedAndChanged)
{
    std::string path = MakeTempFile("watched.txt");
    CTempList list(m_csListFile);
    auto* record = new CTempFile(path.c_str(), &list);
    // The record takes the file's state when it is created, so a new record reports no change.
    EXPECT_EQ(record->WasModified(), 0);
    EXPECT_TRUE(record->FileExists());

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The first entry is the access time, the second the modification time. Ten whole seconds
    // exceed even a coarse file system's time resolution, so the change is seen without waiting.
    struct timespec times[2] = {{st.st_atime, 0}, {st.st_mtime + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(record->WasModified(), 1);
    // Takes the present state as the new base of comparison, which turns 1 back into 0.
    record->UpdateTemp();
    EXPECT_EQ(record->WasModified(), 0);

    ASSERT_EQ(::unlink(path.c_str()), 0);
    // A missing file gets its own value, so callers can't read the result as a plain yes or no: -1
    // is true as well.
    EXPECT_EQ(record->WasModified(), -1);
    EXPECT_FALSE(record->FileExists());
    // The estimate depends on the path's length, not on the file, and works after the file is
    // gone: a path of 50 characters gives 74 with true and 50 with false.
    EXPECT_EQ(record->GetMemSizeEstimate(true), path.size() + 24);
    EXPECT_EQ(record->GetMemSizeEstimate(false), path.size());
}

struct UniqueNameCase {
    const char* name;
    std::string fileName;
    std::vector<std::string> existing;   // in the temporary folder
    std::string expected;                // in the temporary folder
};

void PrintTo(const UniqueNameCase& c, std::ostream* out)
{
    *out << c.name;
}

class UniqueName : public TempListTest, public ::testing::WithParamInterface<UniqueNameCase> {};

TEST_P(UniqueName, NamesNothingExistingInTheTemporaryFolder)
{
    const UniqueNameCase& c = GetParam();
    for (const std::string& name : c.existing)
        MakeTempFile(name);
    CTempList list(m_csListFile);
    std::string name = c.fileName;
    // The argument goes in as a wanted name, with or without a folder, and comes back as a full
    // path in the temporary folder.
    list.GetUniqueFileName(name);
    EXPECT_EQ(name, m_csTemp + "/" + c.expected);
    EXPECT_FALSE(FileExists(name));
    // The call only picks a name: it neither creates the file nor adds a record, so two calls in a
    // row could give the same name.
    EXPECT_EQ(list.GetCount(), 0);
}

// A number is tried only when the plain name is taken, and counts from 0: with report.txt and
// report0.txt present the result is report1.txt. It goes before the last dot, so a.tar.gz becomes
// a.tar0.gz, and at the end when there is no dot.
INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, UniqueName,
    ::testing::Values(UniqueNameCase{"FreeNameIsKept", "/home/u/report.txt", {}, "report.txt"},
                      UniqueNameCase{"WindowsPathGivesItsFilePart", "C:\\docs\\report.txt", {}, "report.txt"},
                      UniqueNameCase{"TakenNameGetsANumber", "report.txt", {"report.txt"}, "report0.txt"},
                      UniqueNameCase{"NumbersCountUp", "report.txt", {"report.txt", "report0.txt"}, "report1.txt"},
                      UniqueNameCase{"NumberGoesBeforeTheLastExtension", "a.tar.gz", {"a.tar.gz"}, "a.tar0.gz"},
                      UniqueNameCase{"NameWithoutExtension", "notes", {"notes"}, "notes0"},
                      UniqueNameCase{"DotsAloneCannotNameTheParent", "..", {}, "file"}),
    [](const ::testing::TestParamInfo<UniqueNameCase>& info) { return std::string(info.param.name); });

TEST_F(TempListTest, ProcessListLivesInTheDataFolder)
{
    std::string listFile = xdg::GetDataFolder() + "/tempfiles.lst";
    std::string a = MakeTempFile("exit.txt");
    DeleteFileOnExit(a.c_str());
    // The list outlives single tests, so a count of one also needs nothing registered or adopted
    // earlier in this process.
    EXPECT_EQ(GetTempListInstance().GetCount(), 1);
    EXPECT_EQ(OwnPaths(listFile), (std::vector<std::string>{a}));
    // Empties the process-wide list at once instead of at exit, which also leaves it clear for
    // whatever runs next in this process.
    DeleteTemporaryFiles();
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(GetTempListInstance().GetCount(), 0);
    EXPECT_TRUE(OwnPaths(listFile).empty());
}

}  // namespace
