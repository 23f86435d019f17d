// qbx's command line, run as its own process: a table of command lines with
// their exit codes and the first line they print, the help of every command
// reached three ways, options written joined and apart, a note's text read
// from the standard input, texts with control characters, the manual page
// through man, the bash completion through bash itself, and the program as
// "cmake --install" puts it.
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::SplitLines;

struct Result {
    int code = 0;
    std::string out;   // the standard output
    std::string err;   // the standard error
};

// Runs qbx in the folder with the input on its standard input; standard
// output and standard error are kept apart.
Result RunQbx(const std::string& folder, const std::vector<std::string>& args, const std::string& input = {},
              const std::string& program = QBX_PROGRAM)
{
    const std::string errPath = folder + "/.stderr";
    const std::string inPath = folder + "/.stdin";
    testsupport::WriteFile(inPath, input);
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "cd \"$1\" || exit 99; e=$2; i=$3; p=$4; shift 4; exec \"$p\" \"$@\" 2>\"$e\" <\"$i\"",
                                     "sh", folder, errPath, inPath, program};
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.out);
    r.err = ReadFile(errPath);
    std::remove(errPath.c_str());
    std::remove(inPath.c_str());
    return r;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::string Trim(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Every file under a folder with its bytes, to tell that nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "(a folder)";
    return files;
}

// What the dynamic loader brought into a qbx run (LD_DEBUG=files): the
// lines of its log, which it writes to prefix.PID.
std::string LoadedBy(const std::string& folder, const std::vector<std::string>& args, const std::string& program,
                     int& code, const std::string& input = {})
{
    const std::string prefix = folder + "/.loaded";
    std::vector<std::string> line = {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + prefix, program};
    line.insert(line.end(), args.begin(), args.end());
    code = RunQbx(folder, line, input, "/usr/bin/env").code;
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".loaded.", 0) == 0) {
            log += ReadFile(entry.path().string());
            std::filesystem::remove(entry.path());
        }
    }
    return log;
}

class CommandLine : public ::testing::Test {
protected:
    CommandLine() : m_Folder(testsupport::MakeTempFolder("cmdline")), m_Path(m_Folder + "/data.wd3") {}

    void SetUp() override
    {
        Result made = RunQbx(m_Folder, {"new", m_Path});
        ASSERT_EQ(made.code, 0) << made.err;
        Result added = RunQbx(m_Folder, {"add", m_Path, "--kind", "topic", "--caption", "Garden"});
        ASSERT_EQ(added.code, 0) << added.err;
        m_Topic = Trim(added.out);
    }

    // FILE and ITEM in a row's arguments stand for the fixture's.
    std::vector<std::string> Expand(const std::vector<std::string>& args) const
    {
        std::vector<std::string> out;
        for (const std::string& arg : args)
            out.push_back(arg == "FILE" ? m_Path : arg == "ITEM" ? m_Topic : arg);
        return out;
    }

    std::string m_Folder;
    std::string m_Path;
    std::string m_Topic;
};

enum class Stream { Out, Err };

struct CommandLineRow {
    const char* name;
    std::vector<std::string> args;
    int code;
    Stream stream;            // where the first line is printed
    std::string firstLine;    // FOLDER and ITEM stand for the fixture's; "*" ends a beginning
    std::string input = {};   // the standard input
};

class CommandLineTable : public CommandLine, public ::testing::WithParamInterface<CommandLineRow> {};

TEST_P(CommandLineTable, ExitCodeAndFirstLine)
{
    const CommandLineRow& row = GetParam();
    const std::string dataFolder = std::string(std::getenv("XDG_DATA_HOME"));
    const auto before = Snapshot(m_Folder);
    const auto dataBefore = Snapshot(dataFolder);
    Result r = RunQbx(m_Folder, Expand(row.args), row.input);
    EXPECT_EQ(r.code, row.code) << r.out << r.err;
    std::string expected = row.firstLine;
    for (std::size_t at; (at = expected.find("FOLDER")) != std::string::npos;)
        expected.replace(at, 6, m_Folder);
    for (std::size_t at; (at = expected.find("ITEM")) != std::string::npos;)
        expected.replace(at, 4, m_Topic);
    std::string first = FirstLine(row.stream == Stream::Out ? r.out : r.err);
    if (!expected.empty() && expected.back() == '*') {
        expected.pop_back();
        EXPECT_EQ(first.substr(0, expected.size()), expected) << r.out << r.err;
    } else {
        EXPECT_EQ(first, expected) << r.out << r.err;
    }
    if (r.code == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        // Nothing but results on the standard output.
        EXPECT_EQ(r.out, "");
    }
    if (r.code == 2) {
        std::vector<std::string> lines = SplitLines(r.err);
        ASSERT_EQ(lines.size(), 2u) << r.err;
        const std::string command = lines[0].substr(0, lines[0].find(':'));
        EXPECT_EQ(lines[1], "try '" + command + " --help'");
        // A wrong command line changes no file and makes none.
        EXPECT_EQ(Snapshot(m_Folder), before);
        EXPECT_EQ(Snapshot(dataFolder), dataBefore);
    }
}

const char* const kTopLine = "Quillbox's items in data files, from the command line, without a window.";
// The first line of add's help, wrapped at 80 columns.
const char* const kAddLine = "add a topic, a note, a database, a form, a delivery (its names from the";

INSTANTIATE_TEST_SUITE_P(
    Qbx, CommandLineTable,
    ::testing::Values(
        CommandLineRow {"Help", {"--help"}, 0, Stream::Out, kTopLine},
        CommandLineRow {"ShortHelp", {"-h"}, 0, Stream::Out, kTopLine},
        CommandLineRow {"HelpCommand", {"help"}, 0, Stream::Out, kTopLine},
        CommandLineRow {"Version", {"--version"}, 0, Stream::Out, "qbx (Quillbox) " QBX_VERSION},
        CommandLineRow {"CommandHelp", {"add", "--help"}, 0, Stream::Out, kAddLine},
        CommandLineRow {"HelpOfACommand", {"help", "add"}, 0, Stream::Out, kAddLine},
        CommandLineRow {"HelpBeforeAWrongOption", {"add", "--help", "--frob"}, 0, Stream::Out, kAddLine},
        CommandLineRow {"JoinedValues", {"add", "FILE", "--kind=note", "--caption=Roses", "--text=March"}, 0,
                        Stream::Out, "{*"},
        CommandLineRow {"ShortOptions", {"add", "FILE", "-k", "note", "-cRoses", "-t", "March", "-p", "ITEM"}, 0,
                        Stream::Out, "{*"},
        CommandLineRow {"DoubleDashEndsTheOptions", {"new", "--", "-odd.wd3"}, 0, Stream::Out, "FOLDER/-odd.wd3 {*"},
        CommandLineRow {"DashFileWithoutDoubleDash", {"new", "-odd.wd3"}, 2, Stream::Err,
                        "qbx new: Unknown option -odd.wd3"},
        CommandLineRow {"UnknownOption", {"add", "FILE", "--kind", "topic", "--caption", "x", "--frob"}, 2,
                        Stream::Err, "qbx add: Unknown option --frob"},
        CommandLineRow {"UnknownOptionBeforeAMissingOne", {"add", "FILE", "--frob"}, 2, Stream::Err,
                        "qbx add: Unknown option --frob"},
        CommandLineRow {"UnknownTopLevelOption", {"--frob"}, 2, Stream::Err, "qbx: Unknown option --frob"},
        CommandLineRow {"MissingValue", {"add", "FILE", "--caption", "x", "--kind"}, 2, Stream::Err,
                        "qbx add: Missing value after --kind"},
        CommandLineRow {"MissingJoinedValue", {"add", "FILE", "--kind", "topic", "--caption="}, 2, Stream::Err,
                        "qbx add: Missing value after --caption"},
        CommandLineRow {"MissingOption", {"add", "FILE", "--caption", "x"}, 2, Stream::Err,
                        "qbx add: --kind is required"},
        CommandLineRow {"OptionTwice", {"add", "FILE", "-k", "topic", "-c", "a", "-c", "b"}, 2, Stream::Err,
                        "qbx add: --caption is given more than once"},
        CommandLineRow {"EmptyParent", {"add", "FILE", "--kind", "topic", "--caption", "x", "--parent", ""}, 2,
                        Stream::Err, "qbx add: --parent: an identifier in braces is needed, not an empty text"},
        CommandLineRow {"MalformedParent", {"add", "FILE", "--kind", "topic", "--caption", "x", "--parent", "{12}"},
                        2, Stream::Err, "qbx add: --parent: not an identifier in braces: {12}"},
        CommandLineRow {"UnknownParent",
                        {"add", "FILE", "--kind", "topic", "--caption", "x", "--parent",
                         "{00000000-1111-2222-3333-444444444444}"},
                        1, Stream::Err, "qbx: No item {00000000-1111-2222-3333-444444444444} in FOLDER/data.wd3"},
        CommandLineRow {"UnknownKind", {"add", "FILE", "--kind", "calendar", "--caption", "x"}, 2, Stream::Err,
                        "qbx add: --kind: Items of kind 'calendar' cannot be added yet"},
        CommandLineRow {"UnknownTargetKind", {"convert", "FILE", "ITEM", "--kind", "divider"}, 2, Stream::Err,
                        "qbx convert: --kind: Items of kind 'divider' cannot be made from another item"},
        CommandLineRow {"TopicWithText", {"add", "FILE", "--kind", "topic", "--caption", "x", "--text", "y"}, 2,
                        Stream::Err, "qbx add: A topic has no text: --text is for notes"},
        CommandLineRow {"TextFromStandardInput", {"add", "FILE", "-k", "note", "-c", "x", "-t", "-"}, 0, Stream::Out,
                        "{*", "Grüße\n"},
        CommandLineRow {"InvalidUtf8OnStandardInput", {"add", "FILE", "-k", "note", "-c", "x", "-t", "-"}, 2,
                        Stream::Err,
                        "qbx add: The text read from the standard input for --text is not UTF-8: byte 0xE9 at offset 3",
                        "caf\xE9\n"},
        CommandLineRow {"InvalidUtf8Argument", {"add", "FILE", "-k", "note", "-c", "caf\xE9", "-t", "x"}, 2,
                        Stream::Err, "qbx add: Argument 6 is not UTF-8: byte 0xE9 at offset 3"},
        CommandLineRow {"InvalidUtf8BeforeACommand", {"\xC3\xA9\xFF"}, 2, Stream::Err,
                        "qbx: Argument 1 is not UTF-8: byte 0xFF at offset 2"},
        CommandLineRow {"ShowWithoutItem", {"show", "FILE"}, 2, Stream::Err, "qbx show: ID is required"},
        CommandLineRow {"ShowOfAnEmptyIdentifier", {"show", "FILE", ""}, 2, Stream::Err,
                        "qbx show: ID: an identifier in braces is needed, not an empty text"},
        CommandLineRow {"ShowOfTwoItems", {"show", "FILE", "ITEM", "ITEM"}, 2, Stream::Err,
                        "qbx show: Unexpected argument: ITEM"},
        CommandLineRow {"ShowOfAMissingFile", {"show", "none.wd3", "ITEM"}, 1, Stream::Err,
                        "qbx: No data file at FOLDER/none.wd3"},
        CommandLineRow {"NewWithoutFile", {"new"}, 2, Stream::Err, "qbx new: FILE is required"},
        CommandLineRow {"UnknownCommand", {"frobnicate"}, 2, Stream::Err, "qbx: unknown command 'frobnicate'"},
        CommandLineRow {"HelpOfAnUnknownCommand", {"help", "frobnicate"}, 2, Stream::Err,
                        "qbx: unknown command 'frobnicate'"}),
    RowName<CommandLineRow>);

// The command names listed by "qbx --help".
std::vector<std::string> ListedCommands(const std::string& help)
{
    std::vector<std::string> names;
    bool bIn = false;
    for (const std::string& line : SplitLines(help)) {
        if (line == "Commands:") {
            bIn = true;
        } else if (bIn && line.empty()) {
            break;
        } else if (bIn && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
            // A row's description may go on below it, further in.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// The widest line of a text in characters, with the line.
std::pair<std::size_t, std::string> WidestLine(const std::string& text)
{
    std::pair<std::size_t, std::string> widest {0, {}};
    for (const std::string& line : SplitLines(text)) {
        std::size_t n = 0;
        for (unsigned char c : line)
            n += (c & 0xC0) != 0x80;
        if (n > widest.first)
            widest = {n, line};
    }
    return widest;
}

TEST_F(CommandLine, EveryCommandHasOneHelpWithAnExample)
{
    Result top = RunQbx(m_Folder, {"--help"});
    ASSERT_EQ(top.code, 0);
    EXPECT_LE(WidestLine(top.out).first, 80u) << WidestLine(top.out).second;
    EXPECT_EQ(RunQbx(m_Folder, {"help"}).out, top.out);
    std::vector<std::string> commands = ListedCommands(top.out);
    for (const char* name :
         {"add", "check", "cp", "help", "import", "info", "mv", "new", "recover", "restore", "rm", "search", "show", "tree"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name << " in " << top.out;
    for (const std::string& command : commands) {
        Result asked = RunQbx(m_Folder, {"help", command});
        Result flagged = RunQbx(m_Folder, {command, "--help"});
        EXPECT_EQ(asked.code, 0) << command;
        EXPECT_EQ(flagged.code, 0) << command;
        EXPECT_EQ(asked.out, flagged.out) << command;
        std::vector<std::string> lines = SplitLines(asked.out);
        ASSERT_GE(lines.size(), 4u) << asked.out;
        // What the command does, then its usage.
        const auto usage = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return line.rfind("Usage: ", 0) == 0; });
        ASSERT_NE(usage, lines.end()) << asked.out;
        EXPECT_NE(usage, lines.begin()) << asked.out;
        EXPECT_EQ(usage->rfind("Usage: qbx " + command, 0), 0u) << asked.out;
        // The last lines: "Example:" and one command line of this command,
        // which a longer one continues after a backslash.
        const auto example = std::find(lines.begin(), lines.end(), "Example:");
        ASSERT_NE(example, lines.end()) << asked.out;
        std::string shown;
        for (auto it = example + 1; it != lines.end(); ++it) {
            const std::string& line = *it;
            const bool goesOn = line.size() >= 2 && line.compare(line.size() - 2, 2, " \\") == 0;
            shown += (shown.empty() ? line : line.substr(line.find_first_not_of(' ') - 1));
            if (goesOn)
                shown.resize(shown.size() - 2);
            else
                EXPECT_EQ(it + 1, lines.end()) << asked.out;
        }
        EXPECT_EQ((shown + " ").rfind("  qbx " + command + " ", 0), 0u) << asked.out;
        // An option's choices are listed once, not again by the checker of its values.
        EXPECT_EQ(asked.out.find("}:{"), std::string::npos) << asked.out;
        EXPECT_LE(WidestLine(asked.out).first, 80u) << command << ": " << WidestLine(asked.out).second;
    }
}

// The phone copy from the command line: kept for the phone, written, a mark
// set on the phone read back once, and a damaged copy refused unchanged.
TEST_F(CommandLine, APhoneCopyBringsBackTheMarksSetOnThePhone)
{
    const std::string copy = m_Folder + "/data.wda";
    Result notKept = RunQbx(m_Folder, {"phone", m_Path, "sync"});
    EXPECT_EQ(notKept.code, 1);
    EXPECT_NE(notKept.err.find("is not kept for the phone"), std::string::npos) << notKept.err;
    ASSERT_EQ(RunQbx(m_Folder, {"phone", m_Path, "on"}).code, 0);
    Result synced = RunQbx(m_Folder, {"phone", m_Path, "sync"});
    ASSERT_EQ(synced.code, 0) << synced.err;
    EXPECT_EQ(synced.out.rfind(copy + " written, and copied into ", 0), 0u) << synced.out;
    Result again = RunQbx(m_Folder, {"phone", m_Path, "sync"});
    EXPECT_EQ(Trim(again.out), copy + " is up to date");
    // The phone marks the topic: its to-do byte follows its caption.
    std::string bytes = ReadFile(copy);
    const std::size_t at = bytes.find("Garden");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 6] = 1;
    testsupport::WriteFile(copy, bytes);
    Result read = RunQbx(m_Folder, {"phone", m_Path, "read"});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(Trim(read.out), "1 item marked to do from " + copy);
    EXPECT_EQ(Trim(RunQbx(m_Folder, {"phone", m_Path, "read"}).out), "0 items marked to do from " + copy);
    testsupport::WriteFile(copy, bytes.substr(0, bytes.size() - 2));
    const std::string before = ReadFile(m_Path);
    Result damaged = RunQbx(m_Folder, {"phone", m_Path, "read"});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.err.find("is not used: it is damaged at byte"), std::string::npos) << damaged.err;
    EXPECT_TRUE(ReadFile(m_Path) == before);
    Result wrong = RunQbx(m_Folder, {"phone", m_Path, "twice"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_NE(wrong.err.find("on, off, sync or read"), std::string::npos) << wrong.err;
}

// A data file mounted into another: its items can be named through it; a
// file already in the tree (the file itself, or through a link) and a path
// that holds no data file are refused and nothing is saved.
TEST_F(CommandLine, ADataFileIsMountedOnceAndNeverIntoItself)
{
    const std::string other = m_Folder + "/other.wd3";
    ASSERT_EQ(RunQbx(m_Folder, {"new", other}).code, 0);
    Result inOther = RunQbx(m_Folder, {"add", other, "--kind", "topic", "--caption", "Shed"});
    ASSERT_EQ(inOther.code, 0) << inOther.err;
    Result mounted = RunQbx(m_Folder, {"add", m_Path, "--kind", "datafile", "--file", "other.wd3"});
    ASSERT_EQ(mounted.code, 0) << mounted.err;
    Result tree = RunQbx(m_Folder, {"tree", m_Path});
    EXPECT_NE(tree.out.find("  File " + Trim(mounted.out) + " other.wd3\n"), std::string::npos) << tree.out;
    // The item of the mounted file moves into the fixture's topic.
    Result moved = RunQbx(m_Folder, {"mv", m_Path, Trim(inOther.out), m_Topic});
    ASSERT_EQ(moved.code, 0) << moved.err;
    EXPECT_NE(RunQbx(m_Folder, {"tree", m_Path}).out.find("    Topic " + Trim(inOther.out) + " Shed"),
              std::string::npos);
    std::filesystem::create_symlink("other.wd3", m_Folder + "/link.wd3");
    const std::string before = ReadFile(m_Path);
    for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>> {
             {m_Path, m_Path + " is in the tree of " + m_Path + " already"},
             {"link.wd3", m_Folder + "/link.wd3 is in the tree of " + m_Path + " already"},
             {"missing.wd3", "No data file at " + m_Folder + "/missing.wd3"}}) {
        Result refused = RunQbx(m_Folder, {"add", m_Path, "--kind", "datafile", "--file", path});
        EXPECT_EQ(refused.code, 1) << path;
        EXPECT_EQ(Trim(refused.err), "qbx: " + message);
    }
    EXPECT_TRUE(ReadFile(m_Path) == before);
}

TEST_F(CommandLine, JoinedAndApartOptionsGiveTheSameItem)
{
    Result apart = RunQbx(m_Folder, {"add", m_Path, "--kind", "note", "--caption", "Rosen für Oma", "--text", "Schnitt",
                                  "--parent", m_Topic});
    Result joined = RunQbx(m_Folder, {"add", m_Path, "--kind=note", "--caption=Rosen für Oma", "--text=Schnitt",
                                   "--parent=" + m_Topic});
    ASSERT_EQ(apart.code, 0) << apart.err;
    ASSERT_EQ(joined.code, 0) << joined.err;
    Result shownApart = RunQbx(m_Folder, {"show", m_Path, Trim(apart.out)});
    Result shownJoined = RunQbx(m_Folder, {"show", m_Path, Trim(joined.out)});
    EXPECT_EQ(shownApart.out, "Rosen für Oma\nSchnitt\n");
    EXPECT_EQ(shownJoined.out, shownApart.out);
    // Both under the topic, one level below it.
    std::vector<std::string> tree = SplitLines(RunQbx(m_Folder, {"tree", m_Path}).out);
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[2], "    Note " + Trim(apart.out) + " Rosen für Oma");
    EXPECT_EQ(tree[3], "    Note " + Trim(joined.out) + " Rosen für Oma");
}

// A caption or a text with control characters, added and printed again.
struct ShownRow {
    const char* name;
    std::string caption;
    std::string text;      // empty: a topic
    std::vector<std::string> command;   // "tree" or "show", with options
    std::string expected;  // the output; for tree without its first line, ID for the item
};

class ShownText : public CommandLine, public ::testing::WithParamInterface<ShownRow> {};

TEST_P(ShownText, EscapedUnlessRaw)
{
    const ShownRow& row = GetParam();
    std::vector<std::string> add = {"add", m_Path, "--caption", row.caption};
    if (row.text.empty())
        add.insert(add.end(), {"--kind", "topic"});
    else
        add.insert(add.end(), {"--kind", "note", "--text", row.text});
    Result added = RunQbx(m_Folder, add);
    ASSERT_EQ(added.code, 0) << added.err;
    const std::string id = Trim(added.out);
    std::vector<std::string> args = {row.command.front(), m_Path};
    if (row.command.front() == "show")
        args.push_back(id);
    args.insert(args.end(), row.command.begin() + 1, row.command.end());
    Result shown = RunQbx(m_Folder, args);
    ASSERT_EQ(shown.code, 0) << shown.err;
    std::string expected = row.expected;
    for (std::size_t at; (at = expected.find("ID")) != std::string::npos;)
        expected.replace(at, 2, id);
    std::string out = shown.out;
    if (row.command.front() == "tree") {
        // The data file's line, then the fixture's topic.
        out.erase(0, out.find('\n') + 1);
        out.erase(0, out.find('\n') + 1);
    }
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Qbx, ShownText,
    ::testing::Values(
        ShownRow {"EscapeSequenceInACaption", "\x1B[31mred\x1B[0m", "", {"show"}, "\\e[31mred\\e[0m\n"},
        ShownRow {"EscapeSequenceInTheTree", "\x1B]0;title\x07", "", {"tree"}, "  Topic ID \\e]0;title\\a\n"},
        ShownRow {"NewlineInTheTree", "two\nlines\r", "", {"tree"}, "  Topic ID two\\nlines\\r\n"},
        ShownRow {"C1ControlAndDelete", "a\xC2\x9B" "31m\x7F", "", {"show"}, "a\\u009B31m\\x7F\n"},
        // A right-to-left override would show "invoice_fdp.exe" as "invoice_exe.pdf".
        ShownRow {"BidiOverrideInACaption", "invoice_\xE2\x80\xAE" "fdp.exe", "", {"show"},
                  "invoice_\\u202Efdp.exe\n"},
        ShownRow {"BidiIsolatesInTheTree", "a\xE2\x81\xA6" "b\xE2\x81\xA9" "c\xE2\x80\xAA", "", {"tree"},
                  "  Topic ID a\\u2066b\\u2069c\\u202A\n"},
        ShownRow {"ControlsInANoteKeepItsLinesAndTabs", "Note", "one\x1B[2J\ntwo\tcolumns", {"show"},
                  "Note\none\\e[2J\ntwo\tcolumns\n"},
        ShownRow {"RawShowGivesTheBytes", "\x1B[31mred\x1B[0m", "one\x1B[2J\ntwo", {"show", "--raw"},
                  "\x1B[31mred\x1B[0m\none\x1B[2J\ntwo\n"},
        ShownRow {"RawTreeGivesTheBytes", "two\nlines", "", {"tree", "--raw"}, "  Topic ID two\nlines\n"},
        ShownRow {"NonAsciiStaysAsItIs", "Grüße ✓ 日本", "", {"tree"}, "  Topic ID Grüße ✓ 日本\n"}),
    RowName<ShownRow>);

// A save that runs out of room says so in lines of the terminal's kind (no
// carriage return written out as "\r") and leaves the file as it was.
TEST_F(CommandLine, ASaveWithoutRoomSaysSoInPlainLinesAndKeepsTheFile)
{
    const std::string text(300000, 'x');
    // The file size limit stands in for a full disk; its signal ignored, a
    // write past it fails as one into a full disk does.
    Result added = RunQbx(m_Folder,
                          {"-c", "trap '' XFSZ; ulimit -f 120; exec \"$0\" \"$@\"", QBX_PROGRAM, "add", m_Path, "--kind",
                           "note", "--caption", "Big", "--text", "-"},
                          text, "/bin/sh");
    EXPECT_NE(added.code, 0);
    EXPECT_NE(added.err.find("disk space"), std::string::npos) << added.err;
    EXPECT_EQ(added.err.find("\\r"), std::string::npos) << added.err;
    EXPECT_EQ(added.err.find('\r'), std::string::npos) << added.err;
    Result checked = RunQbx(m_Folder, {"check", m_Path});
    EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("no damage found"), std::string::npos) << checked.out;
    Result tree = RunQbx(m_Folder, {"tree", m_Path});
    EXPECT_NE(tree.out.find("Garden"), std::string::npos) << tree.out;
    EXPECT_EQ(tree.out.find("Big"), std::string::npos) << tree.out;
}

// Without a screen, what the toolkit under the importer says of its own
// set-up (no runtime folder, here) is not printed among qbx's messages.
TEST_F(CommandLine, AnImportWithoutAScreenPrintsOnlyWhatQbxSays)
{
    testsupport::WriteFile(m_Folder + "/junk.wd2", std::string(5000, '\x5A'));
    Result imported = RunQbx(m_Folder,
                             {"-u", "XDG_RUNTIME_DIR", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                              QBX_PROGRAM, "import", m_Folder + "/junk.wd2", m_Folder + "/out.wd3"},
                             {}, "/usr/bin/env");
    EXPECT_NE(imported.code, 0);
    EXPECT_NE(imported.err.find("qbx: "), std::string::npos) << imported.err;
    EXPECT_EQ(imported.err.find("QStandardPaths"), std::string::npos) << imported.err;
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/out.wd3"));
}

// A command that only reads and writes data files loads neither Qt nor
// libcurl: the drawing engine comes with the first call that draws, curl
// with the first transfer. One that measures fonts, as the import of an
// old file does even before it finds the file bad, loads Qt, but not Qt's
// printing library, which comes only with the first printer, nor libcups,
// which comes with the first call that asks for a printer; one that
// fetches a picture loads curl, even when nobody answers; one that prints
// into a file loads Qt, its printing and the printing module. None loads
// the web engine. libcrypto comes with the first cipher (or with curl's
// TLS) and GMime with the mailer: in qbx the mail module, which only the
// mail commands open, and the item panes of the printing module; GLib with
// either GMime or Qt.
TEST_F(CommandLine, OnlyACommandThatDrawsOrFetchesLoadsWhatItNeeds)
{
    testsupport::WriteFile(m_Folder + "/junk.wd2", std::string(5000, '\x5A'));
    testsupport::WriteFile(m_Folder + "/page.html",
                           "<html><body><p>Roses</p><img src=\"http://127.0.0.1:9/r.png\"></body></html>");
    Result page = RunQbx(m_Folder, {"add", m_Path, "--kind", "htmlnote", "--file", m_Folder + "/page.html"});
    ASSERT_EQ(page.code, 0) << page.err;
    // An account whose server nobody answers.
    Result account = RunQbx(m_Folder, {"mail", "account", "add", "Home", "--server", "127.0.0.1", "--port", "9",
                                       "--plain", "--timeout", "5"},
                            "secret\n");
    ASSERT_EQ(account.code, 0) << account.err;
    const std::string twice = "Rosen-und-Dornen\nRosen-und-Dornen\n";
    const struct {
        std::vector<std::string> args;
        int code;
        bool bDraws;
        bool bFetches;
        bool bPrints;
        bool bAsksPrinters;
        bool bCiphers;
        bool bMime;
        std::string input = {};
    } rows[] = {
        {{"new", "other.wd3"}, 0, false, false, false, false, false, false},
        {{"add", "FILE", "--kind", "note", "--caption", "Roses", "--text", "Prune in March"}, 0, false, false, false,
         false, false, false},
        {{"tree", "FILE"}, 0, false, false, false, false, false, false},
        {{"show", "FILE", "ITEM"}, 0, false, false, false, false, false, false},
        {{"search", "Garden", "FILE"}, 0, false, false, false, false, false, false},
        {{"check", "FILE"}, 0, false, false, false, false, false, false},
        {{"import", "junk.wd2", "out.wd3"}, 1, true, false, false, false, false, false},
        {{"add", "FILE", "--kind", "image", "--file", "http://127.0.0.1:9/rose.png"}, 1, false, true, false, false,
         false, false},
        // Printing into a file draws and prints; Qt's printing brings its
        // CUPS plugin, and with it libcups, even for a PDF file.
        {{"print", "FILE", "ITEM", "--to", "printed.pdf"}, 0, true, false, true, true, true, true},
        {{"add", "FILE", "--kind", "htmlnote", "--file", "page.html"}, 0, false, false, false, false, false, false},
        {{"show", "FILE", "PAGE"}, 0, false, false, false, false, false, false},
        {{"add", "FILE", "--kind", "ole", "--file", "page.html"}, 0, false, false, false, false, false, false},
        {{"encrypt", "other.wd3"}, 0, false, false, false, false, true, false, twice},
        {{"check", "other.wd3"}, 0, false, false, false, false, true, false, twice},
        // The mail module comes before the server is asked; the mailer's
        // progress dialog, laid out in dialog units, measures its font.
        {{"mail", "receive", "Home", "-f", "FILE"}, 1, true, true, false, false, false, true},
    };
    for (const auto& row : rows) {
        int code = 0;
        std::vector<std::string> args = Expand(row.args);
        std::replace(args.begin(), args.end(), std::string("PAGE"), Trim(page.out));
        const std::string log = LoadedBy(m_Folder, args, QBX_PROGRAM, code, row.input);
        SCOPED_TRACE(row.args.front() + " " + row.args.back());
        EXPECT_EQ(code, row.code);
        ASSERT_NE(log.find("file=libplatform_gdi.so"), std::string::npos) << log;
        ASSERT_NE(log.find("file=libplatform_curlcalls.so"), std::string::npos) << log;
        EXPECT_EQ(log.find("file=libQt6Core.so") != std::string::npos, row.bDraws);
        EXPECT_EQ(log.find("libplatform_gdiqt.so [0];  dynamically loaded by") != std::string::npos, row.bDraws);
        EXPECT_EQ(log.find("file=libcurl.so.4 [0];  dynamically loaded by") != std::string::npos, row.bFetches);
        EXPECT_EQ(log.find("file=libQt6PrintSupport.so") != std::string::npos, row.bPrints);
        EXPECT_EQ(log.find("libplatform_gdiprint.so [0];  dynamically loaded by") != std::string::npos, row.bPrints);
        EXPECT_EQ(log.find("libqbxprinting.so [0];  dynamically loaded by") != std::string::npos, row.bPrints);
        EXPECT_EQ(log.find("file=libcups.so") != std::string::npos, row.bAsksPrinters);
        EXPECT_EQ(log.find("file=libcrypto.so") != std::string::npos, row.bCiphers || row.bFetches);
        EXPECT_EQ(log.find("libqbxmail.so [0];  dynamically loaded by") != std::string::npos,
                  row.args.front() == "mail");
        EXPECT_EQ(log.find("file=libgmime-3.0.so") != std::string::npos, row.bMime);
        EXPECT_EQ(log.find("file=libglib-2.0.so") != std::string::npos, row.bMime || row.bDraws);
        // No command of qbx shows a page: the web engine stays unloaded.
        EXPECT_EQ(log.find("libQt6WebEngineCore.so"), std::string::npos);
        EXPECT_EQ(log.find("libplatform_browserweb.so"), std::string::npos);
    }
}

// An HTML note shows its page's words (its script is no text, and nothing
// is fetched); a web page shows its address; wrong options are refused.
TEST_F(CommandLine, AnHtmlNoteAndAWebPageAreStoredAsGiven)
{
    const std::string html = "<html><head><script>alert(1)</script></head><body><p>Roses <b>red</b></p>"
                             "<img src=\"http://127.0.0.1:9/r.png\"></body></html>";
    testsupport::WriteFile(m_Folder + "/page.html", html);
    Result page = RunQbx(m_Folder, {"add", m_Path, "--kind", "htmlnote", "--file", m_Folder + "/page.html"});
    ASSERT_EQ(page.code, 0) << page.err;
    Result shown = RunQbx(m_Folder, {"show", m_Path, Trim(page.out)});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "page.html\nRoses red\n");
    Result web = RunQbx(m_Folder, {"add", m_Path, "--kind", "webpage", "--url", "https://example.org/roses"});
    ASSERT_EQ(web.code, 0) << web.err;
    Result webShown = RunQbx(m_Folder, {"show", m_Path, Trim(web.out)});
    EXPECT_EQ(webShown.out, "https://example.org/roses\nhttps://example.org/roses\n");
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--kind", "webpage"}, "Missing --url"},
        {{"--kind", "webpage", "--url", "ftp://example.org/x"}, "--url takes a web address"},
        {{"--kind", "webpage", "--url", "javascript:alert(1)"}, "--url takes a web address"},
        {{"--kind", "note", "--text", "x", "--url", "https://example.org/"}, "--url is for web pages"},
        {{"--kind", "htmlnote"}, "Missing --file"},
        {{"--kind", "htmlnote", "--file", m_Folder + "/missing.html"}, "No such file or directory"},
    };
    for (const auto& row : refused) {
        std::vector<std::string> args = {"add", m_Path};
        args.insert(args.end(), row.args.begin(), row.args.end());
        Result r = RunQbx(m_Folder, args);
        EXPECT_NE(r.code, 0) << row.error;
        EXPECT_NE(r.err.find(row.error), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, ANonAsciiTextFromTheStandardInputComesBackWhole)
{
    const std::string text = "Grüße aus Köln\n日本語の本文 ✓\n\ttabbed";
    Result added = RunQbx(m_Folder, {"add", m_Path, "--kind", "note", "--caption", "Brief", "--text", "-"}, text + "\n");
    ASSERT_EQ(added.code, 0) << added.err;
    Result shown = RunQbx(m_Folder, {"show", m_Path, Trim(added.out)});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "Brief\n" + text + "\n");
}

// The manual page as man shows it.
std::string ShowManualPage(const std::string& page)
{
    std::string text;
    int code = testsupport::RunProcess(
        {"/bin/sh", "-c", "MANWIDTH=200 exec man -P cat -l \"$0\" 2>/dev/null", page}, &text);
    EXPECT_EQ(code, 0) << text;
    return text;
}

void ExpectEveryCommandInTheManualPage(const std::string& folder, const std::string& program, const std::string& page)
{
    Result help = RunQbx(folder, {"--help"}, {}, program);
    std::vector<std::string> commands = ListedCommands(help.out);
    ASSERT_GE(commands.size(), 7u) << help.out;
    std::string text = ShowManualPage(page);
    std::vector<std::string> lines = SplitLines(text);
    auto section = std::find(lines.begin(), lines.end(), "COMMANDS");
    ASSERT_NE(section, lines.end()) << text;
    EXPECT_NE(text.find("qbx - Quillbox's items in data files"), std::string::npos) << text;
    for (const std::string& command : commands) {
        EXPECT_NE(std::find(section, lines.end(), "   " + command), lines.end()) << command << " in " << text;
        EXPECT_NE(text.find("Usage: qbx " + command), std::string::npos) << command << " in " << text;
    }
}

TEST_F(CommandLine, TheManualPageShowsEveryCommand)
{
    ExpectEveryCommandInTheManualPage(m_Folder, QBX_PROGRAM, QBX_MANUAL_PAGE);
}

// Completes the last word of a command line in an interactive bash with
// bash-completion and qbx's completion loaded ("source FILE", or the
// completion loader), as TAB would; one candidate a line.
std::string Complete(const std::string& folder, const std::string& load, const std::string& programFolder,
                     const std::string& line)
{
    const std::string script =
        "source /usr/share/bash-completion/bash_completion || exit 97\n" + load +
        " || exit 98\n"
        "PATH=\"$1:$PATH\"; line=$2\n"
        "read -ra COMP_WORDS <<<\"$line\"\n"
        "[[ $line == *' ' ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); COMP_LINE=$line; COMP_POINT=${#line}\n"
        "spec=$(complete -p qbx) || exit 96\n"
        "function=${spec#*-F }; function=${function%% *}\n"
        "COMPREPLY=()\n"
        "$function qbx \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
    std::string out;
    const char* shell = "cd \"$0\" && exec /bin/bash --norc --noprofile -ic \"$1\" bash \"$2\" \"$3\" 2>/dev/null";
    int code = testsupport::RunProcess({"/bin/sh", "-c", shell, folder, script, programFolder, line}, &out);
    EXPECT_EQ(code, 0) << line;
    return out;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

struct CompletionRow {
    const char* name;
    std::string line;
    std::string expected;   // the candidates, sorted, one a line
};

class Completion : public CommandLine, public ::testing::WithParamInterface<CompletionRow> {};

TEST_P(Completion, CompletesTheLastWord)
{
    testsupport::WriteFile(m_Folder + "/roses.wd3", "");
    EXPECT_EQ(Complete(m_Folder, "source " QBX_COMPLETION, FolderOf(QBX_PROGRAM), GetParam().line),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bash, Completion,
    ::testing::Values(CompletionRow {"ACommand", "qbx a", "add\n"},
                      CompletionRow {"EveryCommand", "qbx ",
                                     "add\nbackup\ncheck\nconfidential-copy\nconvert\ncp\ndecrypt\ndue\nencrypt\nexport\nfield\nget\nhelp\nimport\ninfo\nmail\nmv\nnew\nphone\nprint\nrecord\nrecover\nremind\nrestore\nrevert\nrm\nsearch\nshow\ntree\n"},
                      CompletionRow {"AnOption", "qbx add --k", "--kind\n"},
                      CompletionRow {"EveryOption", "qbx add -",
                                     "--alarm\n--all-day\n--begin\n--caption\n--convert\n--end\n--expanded\n--file\n--help\n--kind\n--parent\n--password-fd\n--password-in-clear\n--text\n--url\n--warning\n-c\n-f\n-h\n-k\n-p\n-t\n-u\n"},
                      CompletionRow {"TheKindsOfItem", "qbx add data.wd3 --kind ", "attachment\ndatabase\ndatafile\ndelivery\ndivider\nfilelink\nfilemanager\nfilter\nfolderlink\nform\nhtmlnote\nimage\nnote\nole\nreport\ntask\ntopic\nwebpage\n"},
                      CompletionRow {"AKindAfterAShortOption", "qbx add -k t", "task\ntopic\n"},
                      CompletionRow {"AKindJoined", "qbx add --kind=n", "note\n"},
                      CompletionRow {"NothingForAText", "qbx add --caption ", "\n"},
                      CompletionRow {"AFileAfterAFlag", "qbx show --raw ro", "roses.wd3\n"},
                      CompletionRow {"AFlagOfAnotherCommand", "qbx show --r", "--raw\n"},
                      CompletionRow {"ACommandToTellAbout", "qbx help t", "tree\n"},
                      CompletionRow {"AnOptionOfQbx", "qbx --v", "--version\n"}),
    RowName<CompletionRow>);

// "cmake --install" into a folder of the test's: the program runs from there
// with its libraries, man finds its page and bash-completion its completion;
// the desktop program is installed too.
TEST_F(CommandLine, TheInstalledProgramRunsWithItsPageAndCompletion)
{
    const std::string prefix = m_Folder + "/prefix";
    std::string log;
    int code = testsupport::RunProcess({QBX_CMAKE, "--install", QBX_BUILD_DIR, "--prefix", prefix}, &log);
    ASSERT_EQ(code, 0) << log;
    const std::string program = prefix + "/bin/qbx";
    Result made = RunQbx(m_Folder, {"new", "i.wd3"}, {}, program);
    ASSERT_EQ(made.code, 0) << made.err;
    Result added = RunQbx(m_Folder, {"add", "i.wd3", "--kind", "note", "--caption", "Installed", "--text", "-"},
                          "runs\n", program);
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(RunQbx(m_Folder, {"show", "i.wd3", Trim(added.out)}, {}, program).out, "Installed\nruns\n");

    ExpectEveryCommandInTheManualPage(m_Folder, program, prefix + "/share/man/man1/qbx.1");
    const std::string load = "XDG_DATA_DIRS=" + prefix + "/share; __load_completion qbx";
    EXPECT_EQ(Complete(m_Folder, load, prefix + "/bin", "qbx a"), "add\n");
    EXPECT_EQ(Complete(m_Folder, load, prefix + "/bin", "qbx add --k"), "--kind\n");

    // What draws finds the drawing engine installed beside the libraries.
    testsupport::WriteFile(m_Folder + "/junk.wd2", std::string(5000, '\x5A'));
    int imported = 0;
    const std::string loaded = LoadedBy(m_Folder, {"import", "junk.wd2", "out.wd3"}, program, imported);
    EXPECT_EQ(imported, 1);
    EXPECT_NE(loaded.find("file=" + prefix + "/"), std::string::npos) << loaded;
    const std::size_t engine = loaded.find("libplatform_gdiqt.so [0];  dynamically loaded by");
    ASSERT_NE(engine, std::string::npos) << loaded;
    EXPECT_EQ(loaded.rfind("file=" + prefix + "/", engine), loaded.rfind("file=", engine)) << loaded;

    // What mails finds the mail module installed beside the libraries.
    // The settings folder is the test program's: another test may have
    // added an account of its own.
    Result account = RunQbx(m_Folder, {"mail", "account", "add", "Installed", "--server", "127.0.0.1", "--port",
                                       "9", "--plain", "--timeout", "5"},
                            "secret\n", program);
    ASSERT_EQ(account.code, 0) << account.err;
    int received = 0;
    const std::string mailed = LoadedBy(m_Folder, {"mail", "receive", "Installed", "-f", "i.wd3"}, program, received);
    EXPECT_EQ(received, 1);
    const std::vector<std::string> lines = SplitLines(mailed);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&prefix](const std::string& line) {
        return line.find("calling init: " + prefix + "/") != std::string::npos &&
               line.find("/libqbxmail.so") != std::string::npos;
    })) << mailed;

    // The desktop program is installed beside it and finds its libraries.
    std::string version;
    EXPECT_EQ(testsupport::RunProcess({prefix + "/bin/quillbox", "--version"}, &version), 0);
    EXPECT_EQ(version, QBX_VERSION "\n");
}

}  // namespace
