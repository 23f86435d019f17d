// qbx, the command-line face, run as its own process: the round trip of a
// data file through new, add, tree, show and check; what Debian's olefile
// sees in the file; errors without stack dumps; and saves killed at random
// moments, after which the file is always the old or the new one.
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <csignal>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadFile;

// One finished process as the tests see it: a code of 0 counts as success, and errors land in the
// same string as normal output, so a test can search one text for either.
struct Result {
    int code = 0;
    std::string output;   // standard output and standard error together
};

// Runs qbx, or with bQbx false the program that args name.
Result RunQbx(const std::vector<std::string>& args, bool bQbx = true)
{
    // The shell is there only to send standard error into standard output. The first string
    // appended below becomes $0 and the rest become "$@", quoted so that a caption with spaces or
    // a text with a line break stays one argument. Because of exec, the exit code is the program's
    // own.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    // With bQbx false, args must begin with the program to run, since its first element then takes
    // the place of $0. The tracing test uses this to start qbx through /usr/bin/env with a
    // variable set.
    if (bQbx)
        argv.push_back(QBX_PROGRAM);
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

std::string Trim(std::string text)
{
    // Only line ends at the back are removed. Trailing spaces stay, and a text of nothing but line
    // ends becomes empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    return testsupport::SplitLines(text);
}

// Fixture that gives each test its own folder. It only names the data file: a test that needs one
// runs "new" first or writes the bytes itself.
class QbxCli : public ::testing::Test {
protected:
    QbxCli() : m_Folder(testsupport::MakeTempFolder("cli")), m_Path(m_Folder + "/data.wd3") {}

    // Adds a topic in a process of its own and returns the identifier that qbx prints, ready to be
    // the parent of a later add. An empty parent leaves --parent out. A failed add is reported but
    // does not stop the test, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Add(const std::string& caption, const std::string& parent = {})
    {
        std::vector<std::string> args = {"add", m_Path, "--kind", "topic", "--caption", caption};
        if (!parent.empty()) {
            args.push_back("--parent");
            args.push_back(parent);
        }
        Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
        return Trim(r.output);
    }

    // Must stay declared before m_Path, whose initializer reads it.
    std::string m_Folder;
    std::string m_Path;
};

TEST_F(QbxCli, NestedTopicsWithNonAsciiCaptionsComeBackInFreshProcesses)
{
    Result made = RunQbx({"new", m_Path});
    ASSERT_EQ(made.code, 0) << made.output;
    // "new" prints the path, one separating character and the file item's identifier. For the path
    // /t/data.wd3, 11 characters long, the identifier starts at index 12.
    const std::string fileID = Lines(made.output).at(0).substr(m_Path.size() + 1);
    const std::string a = Add("Grüße aus Köln");
    const std::string b = Add("日本語の見出し", a);
    const std::string c = Add("Ünïcödé ✓", b);

    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    // Each level indents by two spaces, and a line reads kind, identifier, caption. The file's own
    // item has no caption, so its line ends in the space that would come before one.
    std::vector<std::string> expected = {"File " + fileID + " ", "  Topic " + a + " Grüße aus Köln",
                                         "    Topic " + b + " 日本語の見出し", "      Topic " + c + " Ünïcödé ✓"};
    EXPECT_EQ(Lines(tree.output), expected);

    Result show = RunQbx({"show", m_Path, c});
    EXPECT_EQ(show.code, 0) << show.output;
    EXPECT_EQ(Trim(show.output), "Ünïcödé ✓");

    Result listed;
    // olefile lists each stream as a list of path parts, which the script joins with slashes. This
    // way a reader independent of qbx confirms the container's layout.
    listed.code = testsupport::RunProcess(
        {QBX_PYTHON3, "-c",
         "import olefile, sys\n"
         "names = sorted('/'.join(e) for e in olefile.OleFileIO(sys.argv[1]).listdir())\n"
         "print('\\n'.join(names))\n",
         m_Path},
        &listed.output);
    ASSERT_EQ(listed.code, 0) << listed.output;
    std::vector<std::string> names = Lines(listed.output);
    for (const char* name : {"MAIN", "TREE", "StreamMap"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in " << listed.output;

    // The first add of the empty file kept a ".copy" of it; a check makes none.
    std::remove((m_Path + ".copy").c_str());
    // The bytes are taken before the check so that the comparison below shows that checking does
    // not write to the file.
    const std::string before = ReadFile(m_Path);
    Result check = RunQbx({"check", m_Path});
    EXPECT_EQ(check.code, 0) << check.output;
    // Four items are the file's own and the three topics.
    EXPECT_NE(check.output.find("4 items, no damage found"), std::string::npos) << check.output;
    EXPECT_EQ(ReadFile(m_Path), before);
    EXPECT_FALSE(testsupport::FileExists(m_Path + ".copy"));
}

TEST_F(QbxCli, ANoteWithTwoLinesComesBackInFreshProcesses)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string topic = Add("Küche");
    Result added = RunQbx({"add", m_Path, "--kind", "note", "--caption", "Einkaufsliste für Käse", "--text",
                           "first line\nsecond line ✓", "--parent", topic});
    ASSERT_EQ(added.code, 0) << added.output;
    const std::string note = Trim(added.output);

    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    std::vector<std::string> lines = Lines(tree.output);
    // The file, the topic and the note. The size has to be asserted before lines[2] is read.
    ASSERT_EQ(lines.size(), 3u) << tree.output;
    EXPECT_EQ(lines[2], "    Note " + note + " Einkaufsliste für Käse");

    Result show = RunQbx({"show", m_Path, note});
    ASSERT_EQ(show.code, 0) << show.output;
    // For a note, show prints the caption first and then the text with its line break kept.
    EXPECT_EQ(Lines(show.output), (std::vector<std::string> {"Einkaufsliste für Käse", "first line", "second line ✓"}));

    // Every item with content has a node stream named by its number.
    Result listed;
    listed.code = testsupport::RunProcess(
        {QBX_PYTHON3, "-c",
         "import olefile, sys\n"
         "ole = olefile.OleFileIO(sys.argv[1])\n"
         "for e in sorted(ole.listdir()):\n"
         "    print('/'.join(e), ole.get_size(e))\n",
         m_Path},
        &listed.output);
    ASSERT_EQ(listed.code, 0) << listed.output;
    std::vector<std::string> names;
    int nNumeric = 0;
    for (const std::string& line : Lines(listed.output)) {
        std::string name = line.substr(0, line.find(' '));
        names.push_back(name);
        // The script prints a name, a space and a size, so "17 512" gives the name 17 and the size
        // 512. The test for an empty name is needed because find_first_not_of also returns npos
        // for an empty string, which would then count as a number.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            ++nNumeric;
            EXPECT_NE(line.substr(line.find(' ') + 1), "0") << line;
        }
    }
    for (const char* name : {"MAIN", "TREE", "StreamMap"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in " << listed.output;
    // The file's own item gets no numbered stream here, so three items give two.
    EXPECT_EQ(nNumeric, 2) << "the topic's and the note's, in " << listed.output;
}

TEST_F(QbxCli, WithoutAFileTheDefaultDataFileIsMadeAndUsed)
{
    // The exit code is not looked at here. A failed add shows up in the next command, which gets
    // no valid identifier to look up.
    const std::string id = Trim(RunQbx({"add", "--kind", "topic", "--caption", "in the default file"}).output);
    Result show = RunQbx({"show", id});
    EXPECT_EQ(show.code, 0) << show.output;
    EXPECT_EQ(Trim(show.output), "in the default file");
}

// One refused command line and a piece of the message it must print. The words FILE and MISSING
// stand for paths, because the table is built before a test's folder exists.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class QbxCliError : public QbxCli, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(QbxCliError, GoesToStandardErrorWithAnExitCode)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string before = ReadFile(m_Path);
    std::vector<std::string> args;
    // Only an argument that equals the word exactly is replaced. MISSING becomes a path in the
    // test's folder where nothing was created.
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "FILE" ? m_Path : arg == "MISSING" ? m_Folder + "/none.wd3" : arg);
    Result r = RunQbx(args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    // These two strings would be traces of a stack dump, which a user's error message must not
    // contain.
    EXPECT_EQ(r.output.find("Source:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("#0 "), std::string::npos) << r.output;
    // A refused command must leave the data file byte for byte as it was, including "new" over an
    // existing file.
    EXPECT_EQ(ReadFile(m_Path), before);
}

// The lambda at the end turns each name into the last part of the test's name, so names must be
// unique and use only characters that gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Commands, QbxCliError,
    ::testing::Values(ErrorCase {"NewOverAnExistingFile", {"new", "FILE"}, "exists already"},
                      ErrorCase {"TreeOfAMissingFile", {"tree", "MISSING"}, "No data file at"},
                      ErrorCase {"ShowOfAnUnknownItem", {"show", "FILE", "{00000000-1111-2222-3333-444444444444}"},
                                 "No item"},
                      ErrorCase {"AddOfAnUnbuiltKind", {"add", "FILE", "--kind", "calendar", "--caption", "x"},
                                 "cannot be added yet"},
                      ErrorCase {"AddOfANoteWithoutText", {"add", "FILE", "--kind", "note", "--caption", "x"},
                                 "Missing --text"},
                      ErrorCase {"AddOfATopicWithText", {"add", "FILE", "--kind", "topic", "--caption", "x", "--text", "y"},
                                 "--text is for notes"},
                      ErrorCase {"AddWithoutCaption", {"add", "FILE", "--kind", "topic"}, "Missing --caption"},
                      ErrorCase {"AddOfAReportWithoutCaption", {"add", "FILE", "--kind", "report"}, "Missing --caption"},
                      ErrorCase {"CheckOfAFileThatIsNoDataFile", {"check", "FILE", "extra"}, "Unexpected argument"},
                      ErrorCase {"UnknownCommand", {"frobnicate"}, "unknown command"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log file of the commands that the test runs (they share the test's
// settings folder).
std::string ReadLog()
{
    const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbox/Quillbox.log";
    // A log that does not exist yet counts as empty, so lengths can be compared before anything
    // was logged.
    return testsupport::FileExists(path) ? ReadFile(path) : std::string();
}

// Every command over a file of many notes leaves the log as it was: no
// assertion fires on an ordinary run, and the trace lines wait for QBX_TRACE.
TEST_F(QbxCli, ARunOverManyNotesWritesNothingToTheLog)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string topic = Add("Notes");
    std::string note;
    for (int i = 0; i < 60; ++i) {
        Result r = RunQbx({"add", m_Path, "--kind", "note", "--caption", "Note " + std::to_string(i), "--text",
                           "Text " + std::to_string(i) + "\nsecond line", "--parent", topic});
        ASSERT_EQ(r.code, 0) << r.output;
        note = Trim(r.output);
    }
    // Taken after the adds, so the comparison below covers just the four commands that follow. The
    // search for failed assertions covers the whole log, adds included.
    const std::string before = ReadLog();
    EXPECT_EQ(RunQbx({"tree", m_Path}).code, 0);
    EXPECT_EQ(RunQbx({"show", m_Path, note}).code, 0);
    EXPECT_EQ(RunQbx({"check", m_Path}).code, 0);
    EXPECT_EQ(RunQbx({"add", m_Path, "--kind", "note", "--text", "one more"}).code, 0);
    const std::string after = ReadLog();
    // Must come before substr, which throws when the start lies beyond the end of the text.
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(after.substr(before.size()), "");
    EXPECT_EQ(after.find("Assertion failed"), std::string::npos) << after.substr(0, 2000);

    // The same add with tracing asked for writes its trace lines.
    Result traced = RunQbx({"/usr/bin/env", "QBX_TRACE=1", QBX_PROGRAM, "add", m_Path, "--kind", "note", "--text", "x"},
                           false);
    EXPECT_EQ(traced.code, 0) << traced.output;
    EXPECT_NE(ReadLog().find("File saving started"), std::string::npos);
}

TEST_F(QbxCli, CheckReportsAFileThatIsNoDataFile)
{
    testsupport::WriteFile(m_Path, std::string(5000, 'x'));
    Result r = RunQbx({"check", m_Path});
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_EQ(ReadFile(m_Path), std::string(5000, 'x'));
}

// The number of items "qbx check" reports, or -1 when it finds damage.
int CheckedItems(const std::string& path, std::string& output)
{
    // The output is handed back even when the result is -1, so the caller can show what the check
    // said.
    Result r = RunQbx({"check", path});
    output = r.output;
    std::size_t at = r.output.find(" items, no damage found");
    if (r.code != 0 || at == std::string::npos)
        return -1;
    // The number lies between the space before it and the one at "at". If it opens the output,
    // rfind gives npos and start + 1 wraps to 0: for "4 items, no damage found", at is 1 and the
    // length comes to 1, giving "4".
    std::size_t start = r.output.rfind(' ', at - 1);
    return std::stoi(r.output.substr(start + 1, at - start - 1));
}

TEST_F(QbxCli, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFile)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    // How long one whole add takes here, to spread the kills over it; the
    // outcome checked does not depend on where they fall.
    auto start = std::chrono::steady_clock::now();
    // This timed add also saves topic 1, which is why nTopics starts at 1.
    Add("1");
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20261221);
    // Delays reach a quarter beyond the measured time, so that some runs can finish: an add of 40
    // ms gives delays from 0 to 50 ms.
    std::uniform_int_distribution<long> delay(0, span.count() + span.count() / 4);
    int nTopics = 1;
    int nKilled = 0;
    for (int round = 2; round <= 200; ++round) {
        // Started without the shell, so that the signal hits qbx itself. The caption is the next
        // free number, so a round whose topic was lost tries the same number again.
        testsupport::CChildProcess child(
            {QBX_PROGRAM, "add", m_Path, "--kind", "topic", "--caption", std::to_string(nTopics + 1)});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.Kill(SIGKILL);
        int code = child.Wait();
        // Wait reports death by a signal as 128 plus its number. A child that finished before the
        // kill gives its own exit code and is not counted.
        nKilled += code == 128 + SIGKILL ? 1 : 0;
        std::string output;
        int nItems = CheckedItems(m_Path, output);
        ASSERT_GE(nItems, 0) << "round " << round << ": " << output;
        // The data file's own item and one item per topic saved.
        ASSERT_TRUE(nItems - 1 == nTopics || nItems - 1 == nTopics + 1) << "round " << round << ": " << output;
        // The count comes from the file and not from the exit code, since a run can be killed
        // after its save took effect. With 5 topics so far, 6 items mean the new one was lost and
        // 7 that it was saved.
        nTopics = nItems - 1;
    }
    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    std::vector<std::string> lines = Lines(tree.output);
    ASSERT_EQ(static_cast<int>(lines.size()), nTopics + 1);
    for (int i = 1; i <= nTopics; ++i)
        EXPECT_EQ(lines[i].substr(lines[i].rfind(' ') + 1), std::to_string(i)) << tree.output;
    RecordProperty("killed", nKilled);
    RecordProperty("topics", nTopics);
    // Some runs were cut short, some got through.
    EXPECT_GT(nKilled, 0);
    EXPECT_GT(nTopics, 1);
}

}  // namespace
