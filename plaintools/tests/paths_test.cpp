/*
 * Runs the FileSystem path functions through one table shape, with one set of rows for Windows
 * forms and one for slash forms. Each function is wrapped as an Operation from two strings to one,
 * and results with several parts are joined with "|" so that a single comparison covers them. The
 * shared test also listens to the logbook and requires that no assertion is raised on these
 * inputs. Separate tests feed inputs that must assert, and check both the asserted expression and
 * what is still returned. The last test tries CompactPath with a whole range of limits.
 */
#include "plaintools/FileSystem.h"

#include "platform/logbook/logbook.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Operation = std::function<std::string(const std::string&, const std::string&)>;

struct PathRow {
    const char* name;
    Operation operation;
    std::string first;
    // Its meaning depends on the operation: a second path, a new name or extension, the word
    // "quoted" or a limit in digits. Operations with one argument ignore it.
    std::string second;
    std::string expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const PathRow& row, std::ostream* out) { *out << row.name; }
};

// Trailing separators are dropped before one is put in, so "/data//" gives "/data/a.txt" and the
// root "/" gives "/a.txt". The separator follows the style of the folder; an empty folder gives a
// backslash.
const Operation kCreateFilePath = [](const std::string& a, const std::string& b) {
    return FileSystem::CreateFilePath(a.c_str(), b.c_str());
};
// The result keeps its trailing separator. A colon ends the path just as a drive's does in
// "C:file.txt"; in "10:30.txt" it is part of the name and the path is empty.
const Operation kExtractPath = [](const std::string& a, const std::string&) { return FileSystem::ExtractPath(a); };
const Operation kExtractFile = [](const std::string& a, const std::string&) { return FileSystem::ExtractFile(a); };
// Takes off the last extension alone, so f.tar.gz becomes f.tar.
const Operation kExtractFileName = [](const std::string& a, const std::string&) {
    return FileSystem::ExtractFileName(a);
};
// The last dot is searched in the whole path, not in the file name: "/v1.2/readme" gives
// "2/readme". A caller with dots in folder names has to allow for that.
const Operation kExtractExtension = [](const std::string& a, const std::string&) {
    return FileSystem::ExtractExtension(a);
};
// The root always ends in a separator in these rows, even when the input has none: "//srv/share"
// gives "//srv/share/".
const Operation kExtractDrive = [](const std::string& a, const std::string&) { return FileSystem::ExtractDrive(a); };
// Cuts at the same dot as ExtractExtension, so "/v1.2/readme" with "txt" loses its file name and
// becomes "/v1.txt".
const Operation kChangeExtension = [](const std::string& a, const std::string& b) {
    return FileSystem::ChangeExtension(a, b);
};
const Operation kChangeFileName = [](const std::string& a, const std::string& b) {
    return FileSystem::ChangeFileName(a, b);
};
// The file name comes from the first path and the folder from the second, with dot parts resolved:
// "/x/./y/../z" and f.txt give "/x/z/f.txt".
const Operation kChangeDir = [](const std::string& a, const std::string& b) { return FileSystem::ChangeDir(a, b); };
// True means that the text holds a separator or starts with a drive, not that it is absolute:
// "dir/file.txt" counts as well. A colon inside a name does not.
const Operation kIsFullPath = [](const std::string& a, const std::string&) {
    return std::string(FileSystem::IsFullPath(a) ? "true" : "false");
};
// The match must end at a folder boundary, so "/data2/x.txt" is not in "/data/". The folder may
// come with or without its trailing separator and counts as being in itself.
const Operation kIsPathInFolder = [](const std::string& a, const std::string& b) {
    return std::string(FileSystem::IsPathInFolder(a, b) ? "true" : "false");
};
// Works on the digits at the end of the name, before the extension: file9 becomes file10, file
// becomes file1 and file007 becomes file8. The number may have more digits than an integer type
// holds, as the row with twenty nines shows.
const Operation kIncrementFileName = [](const std::string& a, const std::string&) {
    return FileSystem::IncrementFileName(a);
};
// The second argument is a file, and its folder is the base. On the same drive but outside that
// folder the result starts at the root without the drive, as in "\\base\\sub\\f.txt". Across
// drives, or with no base, it is empty.
const Operation kGetRelativePath = [](const std::string& a, const std::string& b) {
    return FileSystem::GetRelativePath(a, b);
};
// A relative path is put into the base file's folder, and one that starts with a single backslash
// gets just the base's drive. Paths that already have a drive, a server or a leading slash come
// back unchanged, and an empty path stays empty.
const Operation kGetAbsolutePath = [](const std::string& a, const std::string& b) {
    return FileSystem::GetAbsolutePath(a, b);
};
const Operation kEnsureBackslash = [](const std::string& a, const std::string&) {
    // The function takes a string it can edit, so the row's constant text is copied first; the
    // operations below do the same.
    std::string path = a;
    return FileSystem::EnsureBackslash(path);
};
const Operation kRemoveExtension = [](const std::string& a, const std::string&) {
    std::string path = a;
    return FileSystem::RemoveExtension(path);
};
// Inner quotes are removed before the outer pair is added. A path that already starts with a quote
// is left alone even without a closing one, and so is an empty path.
const Operation kAddQuotes = [](const std::string& a, const std::string&) {
    std::string path = a;
    return FileSystem::AddQuotes(path);
};
const Operation kRemoveQuotes = [](const std::string& a, const std::string&) {
    std::string path = a;
    // The number tells whether a leading quote was found and removed. Without one the text stays
    // as it is, closing quote included.
    int result = FileSystem::RemoveQuotes(path);
    return std::to_string(result) + "|" + path;
};
const Operation kGetPath = [](const std::string& a, const std::string& quoted) {
    std::string out;
    // The returned pointer shows where reading stopped and is turned into an offset from the
    // start. The flag decides whether the quotes stay in the output; the offset counts them either
    // way.
    const char* stop = FileSystem::GetPath(a.c_str(), out, quoted == "quoted");
    return out + "|" + std::to_string(stop - a.c_str());
};
const Operation kCompactPath = [](const std::string& a, const std::string& max) {
    std::string out;
    // The limit travels as text because the row holds strings.
    int result = FileSystem::CompactPath(a, out, static_cast<unsigned>(std::stoul(max)));
    return std::to_string(result) + "|" + out;
};

class PathText : public ::testing::TestWithParam<PathRow> {};

TEST_P(PathText, GivesTheExpectedText)
{
    const PathRow& row = GetParam();
    // Declared before the sink, whose lambda holds a reference to it, so it is destroyed after the
    // sink.
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            assertions.push_back(line.expression);
    });
    EXPECT_EQ(row.operation(row.first, row.second), row.expected);
    // The message is evaluated on failure alone, when the list has at least one entry, so front()
    // is valid there.
    EXPECT_TRUE(assertions.empty()) << assertions.front();
}

// The quoted path has 17 characters and two quotes, so reading stops at 19. GetPath accepts 260
// characters; with 261 the output is empty although the offset still moves past them. CompactPath
// first replaces middle folders, giving the 15 characters of "C:\\...\\file.txt" for a limit of
// 16, and when that is still too long it drops the folders and cuts the name.
INSTANTIATE_TEST_SUITE_P(
    WindowsForms, PathText,
    ::testing::Values(
        PathRow{"CreatePathDropsEveryTrailingSeparator", kCreateFilePath, "C:\\data\\\\/", "a.txt", "C:\\data\\a.txt"},
        PathRow{"CreatePathOnAnEmptyFolder", kCreateFilePath, "", "a.txt", "\\a.txt"},
        PathRow{"ExtensionAfterTheLastDotOfTheWholePath", kExtractExtension, "C:\\v1.2\\readme", "", "2\\readme"},
        PathRow{"ChangeExtensionAtTheLastDotOfTheWholePath", kChangeExtension, "C:\\v1.2\\readme", "txt", "C:\\v1.txt"},
        PathRow{"PathOfADriveRelativeName", kExtractPath, "C:file.txt", "", "C:"},
        PathRow{"PathOfABareName", kExtractPath, "file.txt", "", ""},
        PathRow{"PathUpToTheLastBackslash", kExtractPath, "C:\\a\\b\\f.txt", "", "C:\\a\\b\\"},
        PathRow{"FileOfADrivePath", kExtractFile, "C:\\a\\f.tar.gz", "", "f.tar.gz"},
        PathRow{"FileNameWithoutItsLastExtension", kExtractFileName, "C:\\a\\f.tar.gz", "", "f.tar"},
        PathRow{"DriveOfADrivePath", kExtractDrive, "C:\\a\\f.txt", "", "C:\\"},
        PathRow{"DriveOfANetworkPath", kExtractDrive, "\\\\srv\\share\\dir\\f.txt", "", "\\\\srv\\share\\"},
        PathRow{"DriveOfAShareWithoutItsBackslash", kExtractDrive, "\\\\srv\\share", "", "\\\\srv\\share\\"},
        PathRow{"FullPathWithABackslash", kIsFullPath, "dir\\file.txt", "", "true"},
        PathRow{"FullPathWithADrive", kIsFullPath, "C:x", "", "true"},
        PathRow{"NoFullPath", kIsFullPath, "file.txt", "", "false"},
        PathRow{"InFolderIgnoresCase", kIsPathInFolder, "C:\\Data\\x.txt", "c:\\data\\", "true"},
        PathRow{"ASiblingWithTheFolderAsPrefixIsNotInIt", kIsPathInFolder, "C:\\Data2\\x.txt", "c:\\data\\", "false"},
        PathRow{"NotInFolder", kIsPathInFolder, "C:\\Other\\x.txt", "c:\\data\\", "false"},
        PathRow{"IncrementAfterNine", kIncrementFileName, "C:\\a\\file9.txt", "", "C:\\a\\file10.txt"},
        PathRow{"IncrementWithoutNumber", kIncrementFileName, "C:\\a\\file.txt", "", "C:\\a\\file1.txt"},
        PathRow{"IncrementLosesLeadingZeros", kIncrementFileName, "C:\\a\\file007.txt", "", "C:\\a\\file8.txt"},
        PathRow{"IncrementOfALongNumber", kIncrementFileName, "C:\\a\\f99999999999999999999.txt", "",
                "C:\\a\\f100000000000000000000.txt"},
        PathRow{"ChangeNameKeepsFolderAndExtension", kChangeFileName, "C:\\a\\old.txt", "new", "C:\\a\\new.txt"},
        PathRow{"ChangeDirJoinsAndResolves", kChangeDir, "C:\\a\\f.txt", "D:\\x\\..\\y", "D:\\y\\f.txt"},
        PathRow{"RelativeBelowTheBase", kGetRelativePath, "C:\\base\\sub\\f.txt", "C:\\base\\g.txt", "sub\\f.txt"},
        PathRow{"RelativeIgnoresCaseOnADrive", kGetRelativePath, "C:\\BASE\\sub\\f.txt", "c:\\base\\g.txt",
                "sub\\f.txt"},
        PathRow{"RelativeFromTheRootOfTheSameDrive", kGetRelativePath, "C:\\base\\sub\\f.txt", "C:\\other\\g.txt",
                "\\base\\sub\\f.txt"},
        PathRow{"RelativeAcrossDrivesIsEmpty", kGetRelativePath, "C:\\base\\sub\\f.txt", "D:\\g.txt", ""},
        PathRow{"RelativeToNoBaseIsEmpty", kGetRelativePath, "C:\\base\\f.txt", "", ""},
        PathRow{"AbsoluteInTheBaseFolder", kGetAbsolutePath, "sub\\f.txt", "C:\\base\\g.txt", "C:\\base\\sub\\f.txt"},
        PathRow{"AbsoluteFromTheRootGetsTheDrive", kGetAbsolutePath, "\\x\\f.txt", "C:\\base\\g.txt", "C:\\x\\f.txt"},
        PathRow{"AbsoluteKeepsANetworkPath", kGetAbsolutePath, "\\\\srv\\s\\f.txt", "C:\\base\\g.txt",
                "\\\\srv\\s\\f.txt"},
        PathRow{"AbsoluteKeepsADrivePath", kGetAbsolutePath, "D:\\f.txt", "C:\\base\\g.txt", "D:\\f.txt"},
        PathRow{"AbsoluteOfNothingIsEmpty", kGetAbsolutePath, "", "C:\\base\\g.txt", ""},
        PathRow{"EnsureBackslashAddsOne", kEnsureBackslash, "D:\\Data", "", "D:\\Data\\"},
        PathRow{"EnsureBackslashKeepsOne", kEnsureBackslash, "D:\\Data\\", "", "D:\\Data\\"},
        PathRow{"RemoveExtension", kRemoveExtension, "C:\\a\\f.txt", "", "C:\\a\\f"},
        PathRow{"AddQuotesRemovesInnerOnes", kAddQuotes, "C:\\a \"b\".txt", "", "\"C:\\a b.txt\""},
        PathRow{"AddQuotesLeavesAQuotedPath", kAddQuotes, "\"C:\\a", "", "\"C:\\a"},
        PathRow{"AddQuotesLeavesAnEmptyPath", kAddQuotes, "", "", ""},
        PathRow{"RemoveQuotesOfAQuotedText", kRemoveQuotes, "\"a b\"", "", "1|a b"},
        PathRow{"RemoveQuotesOfAnOpenQuote", kRemoveQuotes, "\"a b", "", "1|a b"},
        PathRow{"RemoveQuotesWithoutLeadingQuote", kRemoveQuotes, "a b\"", "", "0|a b\""},
        PathRow{"GetPathOfAQuotedPathWithABlank", kGetPath, "\"C:\\My Files\\a.exe\" -x", "", "C:\\My Files\\a.exe|19"},
        PathRow{"GetPathQuoted", kGetPath, "\"C:\\My Files\\a.exe\" -x", "quoted", "\"C:\\My Files\\a.exe\"|19"},
        PathRow{"GetPathOfASingleLetter", kGetPath, "a b", "", "a|1"},
        PathRow{"GetPathStopsAtAControlCharacter", kGetPath, "ab\tc", "", "ab|2"},
        PathRow{"GetPathOfATooLongPathIsEmpty", kGetPath, std::string(261, 'x') + " y", "", "|261"},
        PathRow{"GetPathAtTheLimit", kGetPath, std::string(260, 'x'), "", std::string(260, 'x') + "|260"},
        PathRow{"CompactPathThatFits", kCompactPath, "C:\\a\\b\\f.txt", "12", "1|C:\\a\\b\\f.txt"},
        PathRow{"CompactPathReplacesMiddleFolders", kCompactPath, "C:\\folder\\deeper\\file.txt", "16",
                "1|C:\\...\\file.txt"},
        PathRow{"CompactPathCutsALongName", kCompactPath, "C:\\a\\averylongname.txt", "9", "1|avery..."}),
    [](const auto& info) { return std::string(info.param.name); });

// Most rules match the Windows rows, with two differences: letter case counts here, so "/Base" is
// not below "/base", and a path from the root is already absolute and needs no drive. The last row
// holds 6 characters in 9 bytes and must fit a limit of 6 untouched.
INSTANTIATE_TEST_SUITE_P(
    PosixForms, PathText,
    ::testing::Values(
        PathRow{"CreatePathDropsEveryTrailingSeparator", kCreateFilePath, "/data//", "a.txt", "/data/a.txt"},
        PathRow{"CreatePathOnTheRoot", kCreateFilePath, "/", "a.txt", "/a.txt"},
        PathRow{"CreatePathOnARelativeFolder", kCreateFilePath, "data/sub", "a.txt", "data/sub/a.txt"},
        PathRow{"ExtensionAfterTheLastDotOfTheWholePath", kExtractExtension, "/v1.2/readme", "", "2/readme"},
        PathRow{"ChangeExtensionAtTheLastDotOfTheWholePath", kChangeExtension, "/v1.2/readme", "txt", "/v1.txt"},
        PathRow{"PathUpToTheLastSlash", kExtractPath, "/a/b/f.txt", "", "/a/b/"},
        PathRow{"PathKeepsAColonInAName", kExtractPath, "/a/10:30.txt", "", "/a/"},
        PathRow{"PathOfABareNameWithAColon", kExtractPath, "10:30.txt", "", ""},
        PathRow{"FileOfAPath", kExtractFile, "/a/f.tar.gz", "", "f.tar.gz"},
        PathRow{"DriveOfAnAbsolutePath", kExtractDrive, "/home/a/f.txt", "", "/"},
        PathRow{"DriveOfANetworkPath", kExtractDrive, "//srv/share/dir/f.txt", "", "//srv/share/"},
        PathRow{"DriveOfAShareWithoutItsSlash", kExtractDrive, "//srv/share", "", "//srv/share/"},
        PathRow{"FullPathWithASlash", kIsFullPath, "dir/file.txt", "", "true"},
        PathRow{"AColonInANameIsNoPath", kIsFullPath, "Meeting 10:30.txt", "", "false"},
        PathRow{"AColonAloneIsNoPath", kIsFullPath, ":", "", "false"},
        PathRow{"InFolderBelowASubfolder", kIsPathInFolder, "/data/sub/x.txt", "/data", "true"},
        PathRow{"TheFolderItselfIsInIt", kIsPathInFolder, "/data/", "/data", "true"},
        PathRow{"ASiblingWithTheFolderAsPrefixIsNotInIt", kIsPathInFolder, "/data2/x.txt", "/data/", "false"},
        PathRow{"IncrementAfterNine", kIncrementFileName, "/a/file9.txt", "", "/a/file10.txt"},
        PathRow{"IncrementWithoutNumber", kIncrementFileName, "/a/file.txt", "", "/a/file1.txt"},
        PathRow{"ChangeDirJoinsAndResolves", kChangeDir, "/a/f.txt", "/x/./y/../z", "/x/z/f.txt"},
        PathRow{"RelativeBelowTheBase", kGetRelativePath, "/base/sub/f.txt", "/base/g.txt", "sub/f.txt"},
        PathRow{"RelativeHeedsCase", kGetRelativePath, "/Base/sub/f.txt", "/base/g.txt", "/Base/sub/f.txt"},
        PathRow{"RelativeFromTheRoot", kGetRelativePath, "/base/sub/f.txt", "/other/g.txt", "/base/sub/f.txt"},
        PathRow{"AbsoluteInTheBaseFolder", kGetAbsolutePath, "sub/f.txt", "/base/g.txt", "/base/sub/f.txt"},
        PathRow{"AbsoluteKeepsAnAbsolutePath", kGetAbsolutePath, "/x/f.txt", "/base/g.txt", "/x/f.txt"},
        PathRow{"EnsureSlashAddsOne", kEnsureBackslash, "/home/a/Data", "", "/home/a/Data/"},
        PathRow{"GetPathOfAQuotedPathWithABlank", kGetPath, "\"/my files/a\" -x", "", "/my files/a|13"},
        PathRow{"CompactPathReplacesMiddleFolders", kCompactPath, "/folder/deeper/file.txt", "14", "1|/.../file.txt"},
        PathRow{"CompactPathCountsCharactersNotBytes", kCompactPath, "/\xC3\xA9\xC3\xA9\xC3\xA9/f", "6",
                "1|/\xC3\xA9\xC3\xA9\xC3\xA9/f"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AssertRow {
    const char* name;
    std::string path;
    // The text of the asserted condition exactly as the source spells it, so rewording that
    // condition means changing the row too.
    const char* assertion;
    friend void PrintTo(const AssertRow& row, std::ostream* out) { *out << row.name; }
};

class DriveAssertions : public ::testing::TestWithParam<AssertRow> {};

TEST_P(DriveAssertions, AreReportedAndAResultIsGiven)
{
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            assertions.push_back(line.expression);
    });
    FileSystem::ExtractDrive(GetParam().path);
    // Stops before front() is used on an empty list. Later assertions from the same call are not
    // compared.
    ASSERT_FALSE(assertions.empty());
    EXPECT_EQ(assertions.front(), GetParam().assertion);
}

// The inputs fail for different reasons: too short to hold a root, a server with no share after
// it, and neither a drive nor a leading pair of backslashes.
INSTANTIATE_TEST_SUITE_P(Rows, DriveAssertions,
                         ::testing::Values(AssertRow{"TwoCharacters", "C:", "FileName.GetLength() > 2"},
                                           AssertRow{"ServerWithoutShare", "\\\\srv", "i < 2"},
                                           AssertRow{"RelativePath", "dir\\f.txt", "FileName.Left(2) == \"\\\\\\\\\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathText, EnsureBackslashAssertsOnAnEmptyPath)
{
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    // No filter on the line kind here, so the count of one below also means that nothing else was
    // logged.
    logbook::CSinkToken sink([&](const logbook::Line& line) { assertions.push_back(line.expression); });
    std::string path;
    EXPECT_EQ(FileSystem::EnsureBackslash(path), "");
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_EQ(assertions[0], "!path.IsEmpty()");
}

TEST(PathText, CompactPathOfZeroCharactersFails)
{
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) { assertions.push_back(line.expression); });
    // A preset text, to show that a failed call leaves the output alone.
    std::string out = "unchanged";
    EXPECT_EQ(FileSystem::CompactPath("C:\\a\\b.txt", out, 0), 0);
    EXPECT_EQ(out, "unchanged");
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_EQ(assertions[0], "bCompact");
}

TEST(PathText, CompactPathNeverPassesItsLimit)
{
    // The text has 52 characters but 54 bytes, because each é takes two. A limit applied to bytes
    // would shorten it sooner than needed.
    std::string src = "/home/someone/a folder/\xC3\xA9t\xC3\xA9/another one/file name.txt";
    // The range starts below the length of the three dots and ends above the length of the text,
    // so it covers both extremes.
    for (unsigned max = 1; max < 60; ++max) {
        std::string out;
        ASSERT_EQ(FileSystem::CompactPath(src, out, max), 1);
        size_t chars = 0;
        for (char c : out)
            chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // UTF-8 continuation bytes look like 10xxxxxx; the loop above counts the other bytes,
        // which gives one per character.
        EXPECT_LE(chars, max) << out;
        // Fewer than 50 of the 52 characters means that something was left out, and the dots must
        // show it. Limits up to 3 are exempt, as they leave no room for dots and text together.
        if (max > 3 && chars < 50) {
            EXPECT_NE(out.find("..."), std::string::npos) << max;
        }
    }
}

}  // namespace
