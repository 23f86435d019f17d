/*
 * Checks the list of files to delete at the next start, the removal of attachment folders, the
 * moving of HTS temporary files and the messages shown for file errors. The list lives in one
 * registry value, so the tests read that value directly and, where a later start matters, run a
 * small helper program as a separate process. Message tests use a headless prompt that records
 * what would have been shown. Log lines are caught by a sink that must be in place before the call
 * under test.
 */
#include "plaintools/FileHelpers.h"

#include "plaintools/FileSystem.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/RegistryUtils.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/comerror.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::FileExists;
using testsupport::WriteFile;

// The registry value that holds the paths, joined by \r.
const char kValue[] = "FilesToDeleteOnStart";

std::string List()
{
    // Tells a value that does not exist from one that exists but is empty; the tests below depend
    // on the difference.
    std::string list = "<missing>";
    if (IsInRegistry(GetQBKey().c_str(), kValue, nullptr)) {
        // The last argument is what comes back when the value does not fit the reader, so a long
        // list shows as "<too long>" and not as empty.
        list = ReadFromRegistry(GetQBKey(), kValue, "<too long>");
    }
    return list;
}

// A folder of the program's own data, with files in it.
std::string DataFolder(const std::string& name)
{
    std::string folder = xdg::GetDataFolder() + "/" + name;
    EXPECT_TRUE(xdg::MakeFolders(folder));
    return folder;
}

int RunChild(const std::vector<std::string>& args)
{
    // The helper's own path goes first as argv[0], so args begin at argv[1]. Between two such runs
    // the list can survive only in what was stored, not in memory.
    std::vector<std::string> argv = {FILES_CHILD};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv);
}

TEST(FilesDeletedAtStart, PathsAreJoinedByOneCarriageReturn)
{
    DeleteFileOnNextStartIfExists("C:\\a.tmp");
    DeleteFileOnNextStartIfExists("C:\\b.tmp");
    EXPECT_EQ(List(), "C:\\a.tmp\rC:\\b.tmp");
    // A list that already ends in \r must not get a second one when a path is added.
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), kValue, "C:\\a.tmp\r"));
    DeleteFileOnNextStartIfExists("C:\\c.tmp");
    EXPECT_EQ(List(), "C:\\a.tmp\rC:\\c.tmp");
}

// Read through the 200-byte reader, a list of two long paths would read as
// empty: the next start would delete nothing, and the next addition would
// drop the paths already listed.
TEST(FilesDeletedAtStart, ThreeLongPathsAreAllDeletedByTheNextProcessStart)
{
    std::string folder = DataFolder("attachments");
    std::vector<std::string> paths;
    for (char c : {'a', 'b', 'c'}) {
        // With 150 letters in each name, two paths together exceed the 200 bytes of the short
        // reader.
        std::string path = folder + "/" + std::string(150, c) + ".tmp";
        WriteFile(path, "in use");
        paths.push_back(path);
    }
    ASSERT_EQ(RunChild({"add", paths[0], paths[1]}), 0);
    // Added by another process, so this one has to read back a list that is already too long for
    // the short reader before it can extend it.
    ASSERT_EQ(RunChild({"add", paths[2]}), 0);
    // Confirms that the list really is over the limit; without that the test would prove nothing
    // about long lists.
    EXPECT_EQ(List(), "<too long>");
    ASSERT_EQ(RunChild({"start"}), 0);
    for (const std::string& path : paths)
        EXPECT_FALSE(FileExists(path)) << path;
    EXPECT_EQ(List(), "<missing>");
}

TEST(FilesDeletedAtStart, APathOutsideTheProgramsFoldersIsLeftAlone)
{
    std::string outside = testsupport::MakeTempFolder("documents") + "/letter.doc";
    WriteFile(outside, "the user's");
    std::string inside = DataFolder("backups") + "/old.bak";
    WriteFile(inside, "ours");
    // A path that climbs out of the data folder is outside too.
    std::string climbing = xdg::GetDataFolder() + "/../../" + outside.substr(testsupport::GetTestRoot().size() + 1);
    // Makes sure that the path with ".." does reach the outside file; otherwise the file could
    // survive merely because the path led nowhere.
    ASSERT_TRUE(FileExists(climbing));
    std::vector<std::string> traces;
    // Collects the text of each log line written from here on.
    logbook::CSinkToken sink([&](const logbook::Line& line) { traces.push_back(line.text); });
    DeleteFileOnNextStartIfExists(outside);
    DeleteFileOnNextStartIfExists(climbing);
    DeleteFileOnNextStartIfExists(inside);
    DeleteFilesOnStart();
    EXPECT_TRUE(FileExists(outside));
    EXPECT_FALSE(FileExists(inside));
    // The value goes even though two of the paths were refused, so they are not tried again at
    // each start.
    EXPECT_EQ(List(), "<missing>");
    // One line for each refused path and none for the file that was deleted.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find(outside), std::string::npos);
}

TEST(FilesDeletedAtStart, TheOtherProgramFoldersCount)
{
    std::vector<std::string> paths;
    std::string moved = testsupport::MakeTempFolder("moved data");
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), "DataPath", moved));
    // Besides the data folder, these count as the program's own: the settings folder, its private
    // temporary folder, and the folder named in the DataPath value.
    for (const std::string& folder : {xdg::GetSettingsFolder(), xdg::GetPrivateTempFolder(), moved}) {
        ASSERT_TRUE(xdg::MakeFolders(folder));
        paths.push_back(folder + "/x.tmp");
        WriteFile(paths.back(), "x");
        DeleteFileOnNextStartIfExists(paths.back());
    }
    DeleteFilesOnStart();
    for (const std::string& path : paths)
        EXPECT_FALSE(FileExists(path)) << path;
    // Takes back the redirected data path, which would otherwise stay in effect for the tests that
    // follow.
    DeleteFromRegistry(GetQBKey().c_str(), "DataPath");
}

TEST(FilesDeletedAtStart, MissingFilesAndEmptyRunsAreSkippedAndTheValueGoes)
{
    std::string folder = DataFolder("skip");
    WriteFile(folder + "/b", "x");
    // Four entries in one list: a file that does not exist, an empty one between the two \r, a
    // real file, and the same file again, which is already gone when its second turn comes. None
    // of them may stop the run.
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), kValue, folder + "/a\r\r" + folder + "/b\r" + folder + "/b"));
    DeleteFilesOnStart();
    EXPECT_FALSE(FileExists(folder + "/b"));
    EXPECT_EQ(List(), "<missing>");
    // An empty value is left in place, so List gives "" here and not "<missing>".
    ASSERT_TRUE(WriteToRegistry(GetQBKey(), kValue, ""));
    DeleteFilesOnStart();
    EXPECT_EQ(List(), "");
}

TEST(AttachmentFiles, TheFolderIsDeletedOutright)
{
    std::string folder = DataFolder("Attachments/item 12");
    WriteFile(folder + "/a.pdf", "x");
    ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0700), 0);
    WriteFile(folder + "/sub/b.png", "x");
    // The folder goes with its subfolder and does not land in the trash, unlike a user's folder
    // given to RemoveFolder; the parent folder Attachments stays.
    DeleteAttachmentFiles(folder);
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(xdg::GetDataHome() + "/Trash/files/item 12"));
    EXPECT_TRUE(FileExists(xdg::GetDataFolder() + "/Attachments"));
}

// DeleteHTSTempFiles is given only a target and takes its files from the current folder, so each
// test moves into an empty folder of its own.
class HtsTempFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_csSaved = FileSystem::GetCurrentDirectoryA();
        m_csCurrent = testsupport::MakeTempFolder("current");
        // If this fails, the test body is skipped, so no files of the real current folder are
        // moved; TearDown still runs.
        ASSERT_EQ(FileSystem::SetCurrentDirectoryA(m_csCurrent.c_str()), 1);
    }
    // The current folder belongs to the whole process and has to be put back for the other tests.
    void TearDown() override { FileSystem::SetCurrentDirectoryA(m_csSaved.c_str()); }

    std::string m_csSaved;
    std::string m_csCurrent;
};

TEST_F(HtsTempFiles, MatchingFilesMoveAndCollisionsAreRenamed)
{
    // The first two names match: they start with HTS and have tmp further on. HTS2.txt lacks the
    // tmp and other.tmp the HTS. Each file holds its own name, so its contents show which file
    // arrived.
    for (const char* name : {"HTS1.tmp", "HTS_tmp7.dat", "HTS2.txt", "other.tmp"})
        WriteFile(m_csCurrent + "/" + name, name);
    // A folder with a matching name must stay where it is.
    ASSERT_EQ(::mkdir((m_csCurrent + "/HTSdir.tmp").c_str(), 0700), 0);
    // Neither level of this path is created here, so the call has to make both.
    std::string target = testsupport::GetTestRoot() + "/target/deeper";
    DeleteHTSTempFiles(target);
    EXPECT_EQ(testsupport::ReadFile(target + "/HTS1.tmp"), "HTS1.tmp");
    EXPECT_EQ(testsupport::ReadFile(target + "/HTS_tmp7.dat"), "HTS_tmp7.dat");
    EXPECT_FALSE(FileExists(m_csCurrent + "/HTS1.tmp"));
    EXPECT_TRUE(FileExists(m_csCurrent + "/HTS2.txt"));
    EXPECT_TRUE(FileExists(m_csCurrent + "/other.tmp"));
    EXPECT_TRUE(FileExists(m_csCurrent + "/HTSdir.tmp"));
    // A second file of the same name must not replace the first: the old one keeps its contents
    // and the new one arrives as "HTS1 2.tmp".
    WriteFile(m_csCurrent + "/HTS1.tmp", "second");
    DeleteHTSTempFiles(target);
    EXPECT_EQ(testsupport::ReadFile(target + "/HTS1.tmp"), "HTS1.tmp");
    EXPECT_EQ(testsupport::ReadFile(target + "/HTS1 2.tmp"), "second");
}

TEST_F(HtsTempFiles, NoSuchFilesChangeNothingAndAssertNothing)
{
    WriteFile(m_csCurrent + "/keep.txt", "x");
    std::vector<std::string> asserts;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            asserts.push_back(line.expression);
    });
    std::string target = testsupport::MakeTempFolder("target");
    DeleteHTSTempFiles(target);
    EXPECT_TRUE(asserts.empty());
    EXPECT_TRUE(FileExists(m_csCurrent + "/keep.txt"));
    // An empty target is reported by an assertion, while finding no files, as in the call above,
    // is not an error.
    DeleteHTSTempFiles("");
    EXPECT_EQ(asserts, (std::vector<std::string>{"!csTargetPath.IsEmpty()"}));
}

struct FileErrorRow {
    const char* name;
    // Text put in front of the file name; null and "" both mean none.
    const char* prefix;
    HRESULT code;
    const char* shown;   // null: nothing shown
    // Found by GoogleTest when it prints a parameter, so a failure names the row instead of
    // dumping its bytes.
    friend void PrintTo(const FileErrorRow& row, std::ostream* out) { *out << row.name; }
};

class FileErrors : public ::testing::TestWithParam<FileErrorRow> {};

TEST_P(FileErrors, ShowTheirMessage)
{
    ui::CScopedHeadlessPrompt prompt;
    FileError(GetParam().prefix, "/data/Notes.qbx", GetParam().code);
    auto records = prompt.GetRecords();
    if (!GetParam().shown) {
        EXPECT_TRUE(records.empty());
        return;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, GetParam().shown);
    EXPECT_EQ(records[0].caption, "Quillbox 11");
    EXPECT_EQ(records[0].type, MB_OK);
}

// The prefix is used for a sharing violation and for the general message, but left out for a bad
// path and a full disk. A prefix with %s gets the name filled in and the name still follows, so it
// appears twice in AnyOther. The code is printed in lower-case hex: 0x8003001E ends as 0x8003001e.
// Zero and positive codes are no failures and show nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileErrors,
    ::testing::Values(
        FileErrorRow{"SharingViolation", "Error opening ", _HR(0x80030020),
                     "Error opening /data/Notes.qbx\nUnable to access file. It may be read-only or opened by someone "
                     "else.\nError code: 0x80030020"},
        FileErrorRow{"AccessDenied", nullptr, _HR(0x80070005),
                     "/data/Notes.qbx\nUnable to access file. It may be read-only or opened by someone else.\nError "
                     "code: 0x80070005"},
        FileErrorRow{"TooManyFiles", "", _HR(0x80030004),
                     "/data/Notes.qbx\nToo many files are open.\nClose other files to use this file.\nError code: "
                     "0x80030004"},
        FileErrorRow{"NoMemory", "", _HR(0x80030008),
                     "/data/Notes.qbx\nThere is insufficient memory available.\nClose other files to use this "
                     "file.\nError code: 0x80030008"},
        FileErrorRow{"NotFoundShowsOnlyTheResourceText", "Error opening ", _HR(0x80030002),
                     "/data/Notes.qbx\nThe path of this file is not valid.\nError code: 0x80030002"},
        FileErrorRow{"PathNotFound", "Error opening ", _HR(0x80070003),
                     "/data/Notes.qbx\nThe path of this file is not valid.\nError code: 0x80070003"},
        FileErrorRow{"DiskFull", "Saving ", _HR(0x80070070),
                     "/data/Notes.qbx\nThe disk is full.\nError code: 0x80070070"},
        FileErrorRow{"AnyOther", "Reading %s: ", _HR(0x8003001E),
                     "Reading /data/Notes.qbx: /data/Notes.qbx\nFailed to read or write the file.\nError code: "
                     "0x8003001e"},
        FileErrorRow{"PositiveCode", "x", 32, nullptr},
        FileErrorRow{"Success", "x", 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileErrorWithPendingErrorObject, ShowsItsDescriptionBeforeTheCodeAndTakesIt)
{
    ui::CScopedHeadlessPrompt prompt;
    IErrorInfo* info = CreateErrorInfoObject("The compound file is damaged: FAT chain loops at offset 0x1200");
    // SetErrorInfo takes a reference of its own, so the one held here is released right after.
    SetErrorInfo(0, info);
    info->Release();
    FileError("Error opening ", "/data/Notes.qbx", _HR(0x80030109));
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    // The description goes between the general message and the code line.
    EXPECT_EQ(records[0].text, "Error opening /data/Notes.qbx\nFailed to read or write the file.\nThe compound file "
                               "is damaged: FAT chain loops at offset 0x1200\nError code: 0x80030109");
    IErrorInfo* still = nullptr;
    // S_FALSE means that no error object is pending any more: FileError has fetched it, which also
    // removes it from the thread.
    EXPECT_EQ(GetErrorInfo(0, &still), S_FALSE);
    // The next failure without an error object shows no old description.
    FileError("Error opening ", "/data/Notes.qbx", _HR(0x80030109));
    ASSERT_EQ(prompt.GetRecords().size(), 2u);
    EXPECT_EQ(prompt.GetRecords()[1].text,
              "Error opening /data/Notes.qbx\nFailed to read or write the file.\nError code: 0x80030109");
}

TEST(FileErrorsWithoutName, AreAssertedAndShowNothing)
{
    ui::CScopedHeadlessPrompt prompt;
    std::vector<std::string> asserts;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    // Takes in lines of any kind, so the comparison below also shows that nothing but the one
    // assertion was logged.
    logbook::CSinkToken sink([&](const logbook::Line& line) { asserts.push_back(line.expression); });
    FileError("x", nullptr, _HR(0x80030020));
    EXPECT_TRUE(prompt.GetRecords().empty());
    EXPECT_EQ(asserts, (std::vector<std::string>{"pFileName != NULL"}));
}

}  // namespace
