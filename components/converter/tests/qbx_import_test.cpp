// "qbx import" run as its own process on files of the independent builder:
// the new data file read back by "qbx tree" and "qbx show" in fresh
// processes and listed by python3-olefile; passwords from standard input;
// failures that leave no new file behind; Ctrl-C; the faults listed; old
// settings carried into "Quillbox.ini" as configparser reads it.
#include "components/converter/tests/converter_support.h"

#include "plaintools/ProgramFolders.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The code is the exit status the shell hands on. In both forms of the command qbx is what the
// shell ends with, so it is the status of qbx.
struct Result {
    int code = 0;
    std::string output;   // standard output and standard error together
};

// qbx with the arguments; input, when given, is its standard input.
Result RunQbx(const std::vector<std::string>& args, const std::string* input = nullptr)
{
    // The shell takes the words after its script as $0, $1 and so on, so paths and captions need
    // no quoting. With an input, $0 is the input and $1 the program, and the shift leaves just the
    // arguments of qbx in "$@". printf adds no newline: a caller who means a full line must end it
    // himself. Without an input qbx reads /dev/null, so a question for a password meets the end of
    // the input instead of waiting.
    std::vector<std::string> argv;
    if (input)
        argv = {"/bin/sh", "-c", "input=$0; program=$1; shift; printf '%s' \"$input\" | \"$program\" \"$@\" 2>&1",
                *input, QBX_PROGRAM};
    else
        argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null 2>&1", QBX_PROGRAM};
    // Both forms end with the program, so its arguments can simply follow.
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

// The lines Python's configparser prints for the program, run on the
// settings file with the loaded parser as "c".
std::string ReadSettingsWithPython(const std::string& program, std::vector<std::string> args)
{
    // By default configparser would lower the case of the keys, treat % in a value as a reference
    // and refuse a section or key given twice; the options switch all three off. The settings file
    // is sys.argv[1], so what the caller passes in args starts at sys.argv[2]. A missing file
    // raises nothing in read: the parser is then just empty.
    std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                     "import configparser, sys\n"
                                     "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                                     "c.optionxform = str\n"
                                     "c.read(sys.argv[1], encoding='utf-8')\n" +
                                         program,
                                     GetAssertFileDirectory() + GetIniFileName()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    // Not an ASSERT, which cannot be used in a function that returns a value: the test is marked
    // as failed and goes on with what was printed.
    EXPECT_EQ(testsupport::RunProcess(argv, &output), 0) << output;
    return output;
}

// Changes the letters A to Z alone, whatever the locale; the bytes of a UTF-8 character such as
// "Ä" pass through as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A line of "qbx tree": its indent, kind, identifier and caption.
struct TreeLine {
    // In blanks. The items right under the data file have 2, and each level adds 2.
    std::size_t indent = 0;
    std::string kind;   // lower case
    // With its braces, in the form "qbx show" is given it.
    std::string id;
    std::string caption;
};

// The lines of "qbx tree" after the data file's own, each parsed.
std::vector<TreeLine> TreeLines(const std::string& path)
{
    Result tree = RunQbx({"tree", path});
    EXPECT_EQ(tree.code, 0) << tree.output;
    std::vector<std::string> lines = testsupport::SplitLines(tree.output);
    std::vector<TreeLine> out;
    // Starts at 1, as the first line is that of the data file itself.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // For "  Topic {AB} Home" the indent is 2, idStart 7 (the blank before the brace) and
        // idEnd 11, which gives "Topic", "{AB}" and "Home". The search is for " {" and not for the
        // next blank because a kind may have two words, such as "database record".
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t idStart = indent == std::string::npos ? indent : line.find(" {", indent);
        const std::size_t idEnd = idStart == std::string::npos ? idStart : line.find("} ", idStart);
        // A position not found is passed on through the searches above, so this one test covers a
        // blank line, a line without an identifier and one whose identifier does not end.
        if (idEnd == std::string::npos) {
            ADD_FAILURE() << "unexpected line " << line;
            continue;
        }
        out.push_back({indent, Lower(line.substr(indent, idStart - indent)), line.substr(idStart + 1, idEnd - idStart),
                       line.substr(idEnd + 2)});
    }
    return out;
}

// What "qbx show" prints of an item after its caption, as lines under pad.
std::string ShownLines(const std::string& path, const TreeLine& line, const std::string& pad)
{
    // The item is asked for by its identifier, since captions need not be unique in a file.
    Result show = RunQbx({"show", path, line.id});
    EXPECT_EQ(show.code, 0) << show.output;
    std::vector<std::string> shown = testsupport::SplitLines(show.output);
    // The caption the tree shows comes first.
    EXPECT_TRUE(!shown.empty() && shown[0] == line.caption) << line.caption << "\n" << show.output;
    std::string out;
    // The caption was checked above and is left out. When nothing at all was printed, the loop
    // does not run and the result is empty.
    for (std::size_t k = 1; k < shown.size(); ++k)
        out += pad + "| " + shown[k] + "\n";
    return out;
}

// The tree of a data file as the builder's lines, read by "qbx tree" and a
// "qbx show" of every note, each in a process of its own.
std::string TreeThroughQbx(const std::string& path)
{
    std::string out;
    for (const TreeLine& line : TreeLines(path)) {
        // Takes off the 2 blanks that stand before the topmost items, so that they begin at the
        // margin as in the builder's lines. The indent is unsigned, so it must be at least 2.
        const std::string pad(line.indent - 2, ' ');
        out += pad + line.kind + " " + line.caption + "\n";
        if (line.kind == "note")
            out += ShownLines(path, line, pad);
    }
    return out;
}

// Every item of a data file as "kind caption" under its parent, each
// followed by what "qbx show" prints after the caption, one process each.
std::string ItemsThroughQbx(const std::string& path)
{
    // Unlike TreeThroughQbx this also asks for the contents of items that are not notes, such as
    // the table of a database or the fields of its records.
    std::string out;
    for (const TreeLine& line : TreeLines(path)) {
        const std::string pad(line.indent - 2, ' ');
        out += pad + line.kind + " " + line.caption + "\n" + ShownLines(path, line, pad);
    }
    return out;
}

// olefile gives each entry as the list of names that leads to it; joined with "/", a stream inside
// a storage reads "storage/stream", while one at the top is its bare name.
std::vector<std::string> OleNames(const std::string& path)
{
    std::string output;
    const int code = testsupport::RunProcess({"/usr/bin/python3", "-c",
                                              "import olefile, sys\n"
                                              "for e in olefile.OleFileIO(sys.argv[1]).listdir():\n"
                                              "    print('/'.join(e))\n",
                                              path},
                                             &output);
    EXPECT_EQ(code, 0) << output;
    return testsupport::SplitLines(output);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The letter é lies outside ASCII, so these rows also check that a password typed in UTF-8 opens a
// file the builder encrypted with it.
const char* kPassword = "Rosé1";

struct QbxImportRow {
    std::string name;
    std::string head;       // the recipe's fields before its root
    bool encrypted;
    std::string expected;   // the tree's lines; empty: the recipe's
};

// Builds the head without its outer braces, which the test adds. For version 73, no layer and
// encrypted it reads "version": 73, "password": "Rosé1", "root": and the tree for that version. An
// empty layer adds no comma either, which would break the JSON. The expected lines stay empty, so
// the test takes them from the recipe.
QbxImportRow Row(const std::string& name, int version, const std::string& layer, bool encrypted)
{
    std::string head = "\"version\": " + std::to_string(version);
    if (!layer.empty())
        head += ", " + layer;
    if (encrypted)
        head += std::string(", \"password\": \"") + kPassword + "\"";
    return {name, head + ", \"root\": " + convtest::NestedTreeJson(version), encrypted, {}};
}

class QbxImportVersions : public ::testing::TestWithParam<QbxImportRow> {};

// The old file comes from the builder and the new one is read by other processes, so nothing qbx
// kept in memory during the import can make the captions and texts seem right.
TEST_P(QbxImportVersions, EveryCaptionAndTextComesBackInFreshProcesses)
{
    const QbxImportRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("qbximport");
    const std::string recipe = "{" + row.head + "}";
    const std::string oldFile = folder + "/old.wd2";
    const std::string newFile = folder + "/new.wd3";
    convtest::BuildOldFile(recipe, oldFile);
    // The newline ends the typed line; RunQbx adds none.
    const std::string answer = std::string(kPassword) + "\n";
    Result imported = RunQbx({"import", oldFile, newFile}, row.encrypted ? &answer : nullptr);
    // Stops the test here, as without a new file every check below would fail as well and hide the
    // cause.
    ASSERT_EQ(imported.code, 0) << imported.output;
    EXPECT_TRUE(Contains(imported.output, newFile + " {")) << imported.output;
    if (row.encrypted) {
        EXPECT_TRUE(Contains(imported.output, "This file is encrypted. Please enter its password:")) << imported.output;
    }
    // The password typed is not shown back.
    EXPECT_FALSE(Contains(imported.output, kPassword)) << imported.output;

    EXPECT_EQ(TreeThroughQbx(newFile), row.expected.empty() ? convtest::TreeOfRecipe(recipe) : row.expected);
    // A look at the new file by a reader that shares no code with qbx: it must be a compound file
    // with these streams at its top.
    const std::vector<std::string> names = OleNames(newFile);
    for (const char* name : {"MAIN", "TREE", "StreamMap"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

std::vector<QbxImportRow> QbxRows()
{
    std::vector<QbxImportRow> rows;
    // Both sides of the boundaries of the header and the item record.
    for (int v : {31, 44, 45, 49, 50, 65, 66, 72, 73, 81, 82, 89, 90, 91, 93})
        rows.push_back(Row("V" + std::to_string(v) + "Plain", v, "", false));
    // The remaining rows vary how the data is wrapped: compressed, encrypted, both at once, or
    // with the plain_encrypted flag, which is tried at an older and at the newest version.
    rows.push_back(Row("V72PlainEncrypted", 72, "\"plain_encrypted\": true", true));
    rows.push_back(Row("V66Compressed", 66, "\"compressed\": true", false));
    rows.push_back(Row("V73Encrypted", 73, "", true));
    rows.push_back(Row("V93CompressedAndEncrypted", 93, "\"compressed\": true", true));
    rows.push_back(Row("V93PlainEncrypted", 93, "\"plain_encrypted\": true", true));
    // The appended item lies outside the root in the recipe, so the lines are written out by hand.
    // It arrives at the top level and before the root's own child: "Später" comes ahead of
    // "erste".
    rows.push_back({"V93WithAnAppendedArchive",
                    R"("version": 93, "root": {"caption": "R", "children": [{"kind": "note", "caption": "erste", "text": "eins"}]},
                       "appended": [{"mark": 23422, "version": 80, "item": {"kind": "topic", "caption": "Später",
                           "children": [{"kind": "note", "caption": "drin", "text": "zwei"}]}}])",
                    false, "topic Später\n  note drin\n  | zwei\nnote erste\n| eins\n"});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, QbxImportVersions, ::testing::ValuesIn(QbxRows()), RowName<QbxImportRow>);

struct QbxKindRow {
    std::string name;
    int version;
    std::string item;       // the root's one child in the builder's recipe
    std::string expected;   // ItemsThroughQbx of the new file
};

class QbxImportKinds : public ::testing::TestWithParam<QbxKindRow> {};

// Each row holds a single item under the root. It may become several, so all that the new file
// contains is compared, with its nesting.
TEST_P(QbxImportKinds, TheConvertedItemComesBackInFreshProcesses)
{
    const QbxKindRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("qbxkinds");
    convtest::BuildOldFile("{\"version\": " + std::to_string(row.version) +
                               ", \"root\": {\"caption\": \"R\", \"children\": [" + row.item + "]}}",
                           folder + "/old.wd2");
    Result imported = RunQbx({"import", folder + "/old.wd2", folder + "/new.wd3"});
    ASSERT_EQ(imported.code, 0) << imported.output;
    EXPECT_EQ(ItemsThroughQbx(folder + "/new.wd3"), row.expected);
}

// Cells are stored by column, so a record is made of the cells with the same index: Ann with 31,
// Bob with 42.5. The list of records has one entry for each such row. The text has no braces of
// its own, as it is set into both the database and the ODBC recipe.
const char kTwoColumns[] = R"("children": [
    {"kind": "column", "caption": "Name", "column_kind": 2, "cell": {"switch": 128, "type": 1}, "cells": [
        {"switch": 640, "type": 1, "text": "Ann", "formula": "Ann"}, {"switch": 640, "type": 1, "text": "Bob", "formula": "Bob"}]},
    {"kind": "column", "caption": "Age", "column_kind": 3, "cell": {"switch": 128, "type": 4}, "cells": [
        {"switch": 640, "type": 4, "number": 31}, {"switch": 640, "type": 4, "number": 42.5}], "size": 88}],
    "records": [{"folders": "", "link": 0}, {"folders": "", "link": 0}])";

std::vector<QbxKindRow> QbxKindRows()
{
    // Records are listed as the old database maps them: the last stored first.
    const std::string database = std::string(R"({"kind": "database", "caption": "People", )") + kTwoColumns + "}";
    // The database shows its column names and then a line for each record; the records follow once
    // more as its child items, each with its fields by name. Both versions below must give the
    // same lines.
    const std::string databaseLines =
        "database People\n| Name,Age\n| Bob,42.5\n| Ann,31\n  database record Bob\n  | Name: Bob\n  | Age: 42.5\n"
        "  database record Ann\n  | Name: Ann\n  | Age: 31\n";
    // One ODBC item becomes a topic that holds a note with the connection and a database with the
    // records. The comparison is exact, so the password given here must not turn up in the note.
    std::string odbc = std::string(R"({"kind": "odbc", "caption": "Shop", )") + kTwoColumns +
                       R"(, "source": "Sales", "user": "clerk", "statement": "SELECT * FROM orders", "password": "pw"})";
    // A calendar task is filed under topics for its year, month and day: 1614846600 seconds after
    // the start of 1970 is 08:30 UTC on Thursday, 4 March 2021. The shortcut arrives as a topic
    // whose caption says that it is unsupported, in place of its own.
    return {
        {"DatabaseV93", 93, database, databaseLines},
        {"DatabaseV55", 55, database, databaseLines},
        {"OdbcV93", 93, odbc, "topic Shop\n  note ODBC Data\n  | Data Source: Sales\n  | User: clerk\n"
                              "  | SQL Statement: SELECT * FROM orders\n"
                              "  database Shop\n  | Name,Age\n  | Bob,42.5\n  | Ann,31\n"
                              "    database record Bob\n    | Name: Bob\n    | Age: 42.5\n"
                              "    database record Ann\n    | Name: Ann\n    | Age: 31\n"},
        {"CalendarV93", 93,
         R"({"kind": "calendar", "caption": "Kalender", "tasks": [{"note": "Termin", "begin": 1614846600, "end": 1614852000}]})",
         "calendar Kalender\n  calendar topic 2021\n    calendar topic March\n      calendar topic 04, Thursday\n"
         "        calendar task Termin\n"},
        {"FileLinkV72", 72, R"({"kind": "filelink", "caption": "link", "path": "/home/u/a b.txt"})", "file link link\n"},
        {"ShortcutV80", 80, R"({"kind": "shortcut", "caption": "sc", "path": "prog.exe"})", "topic Unsupported shortcut\n"},
        {"DividerV93", 93, R"({"kind": "divider", "caption": "d"})", "divider d\n"},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, QbxImportKinds, ::testing::ValuesIn(QbxKindRows()), RowName<QbxKindRow>);

// Just the value of a recipe's root: each test puts its own version and other fields around it.
const std::string kSmallTree = R"({"caption": "R", "children": [
    {"kind": "topic", "caption": "T", "children": [{"kind": "note", "caption": "N", "text": "some text to fill"}]},
    {"kind": "note", "caption": "M", "text": "more text"}]})";

struct QbxFailureRow {
    std::string name;
    std::string recipe;
    // Passed on even when empty, so qbx then reads from a pipe that ends at once.
    std::string input;       // standard input
    std::string errorPart;   // a part of what qbx prints
};

class QbxImportFailures : public ::testing::TestWithParam<QbxFailureRow> {};

// The same is asked of every fault: a message from qbx itself, the exit code 1 and a folder that
// holds no more than before.
TEST_P(QbxImportFailures, PrintTheErrorExitOneAndLeaveNoNewFile)
{
    const QbxFailureRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("qbxfail");
    convtest::BuildOldFile(row.recipe, folder + "/old.wd2");
    Result r = RunQbx({"import", folder + "/old.wd2", folder + "/new.wd3"}, &row.input);
    // A process ended by a signal would show through the shell as a code above 128, so a crash
    // does not pass for a reported error.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "qbx: " + row.errorPart)) << r.output;
    // The word the C++ runtime prints when an exception is caught nowhere.
    EXPECT_FALSE(Contains(r.output, "terminate")) << r.output;
    EXPECT_FALSE(testsupport::FileExists(folder + "/new.wd3"));
    // The old file is as it was.
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"old.wd2"}));
}

// The message tells how far the import got. A wrong signature, a version that is too new or a
// missing password stops it before the items and gives "Unable to open file"; data that is cut
// short or names an unknown class fails in the items and gives "Error while loading element".
INSTANTIATE_TEST_SUITE_P(
    Rows, QbxImportFailures,
    ::testing::Values(
        QbxFailureRow{"BadSignature", R"({"version": 93, "signature": "QBX WD2.01", "root": )" + kSmallTree + "}", "",
                      "Unable to open file"},
        QbxFailureRow{"VersionAboveTheNewest", R"({"version": 94, "root": )" + kSmallTree + "}", "",
                      "Unable to open file"},
        QbxFailureRow{"ZlibDataCut", R"({"version": 93, "compressed": true, "truncate": 70, "root": )" + kSmallTree + "}",
                      "", "Error while loading element"},
        QbxFailureRow{"ARecordCutShort", R"({"version": 93, "truncate": 120, "root": )" + kSmallTree + "}", "",
                      "Error while loading element"},
        QbxFailureRow{"AnUnknownClass",
                      R"({"version": 85, "root": {"caption": "R", "children": [{"kind": "raw", "hex": "ffff00000b00434e6f5375636844617461"}]}})",
                      "", "Error while loading element"},
        QbxFailureRow{"NoPasswordOnTheInput", R"({"version": 93, "password": "pw", "root": )" + kSmallTree + "}", "",
                      "Unable to open file"},
        // Asked again after the wrong one, the input has ended: cancelled.
        QbxFailureRow{"AWrongPasswordAndNoOther", R"({"version": 93, "password": "pw", "root": )" + kSmallTree + "}",
                      "wrong\n", "Unable to open file"}),
    RowName<QbxFailureRow>);

TEST(QbxImport, AFileAtTheNewPathIsRefusedAndKept)
{
    const std::string folder = testsupport::MakeTempFolder("qbxexists");
    convtest::BuildOldFile(R"({"version": 93, "root": )" + kSmallTree + "}", folder + "/old.wd2");
    // Its contents are no data file, so any write by qbx would show when they are compared at the
    // end.
    testsupport::WriteFile(folder + "/new.wd3", "mine");
    Result r = RunQbx({"import", folder + "/old.wd2", folder + "/new.wd3"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "A file exists already at " + folder + "/new.wd3")) << r.output;
    EXPECT_EQ(testsupport::ReadFile(folder + "/new.wd3"), "mine");
}

// --into: the document asks the host to convert the old file, and its items
// arrive as one topic under the parent; the converted copy in the private
// temporary folder goes.
TEST(QbxImport, AnOldFileInsertedIntoADataFileArrivesAsOneTopicUnderTheParent)
{
    const std::string folder = testsupport::MakeTempFolder("qbxinto");
    // The test main gives every test process a runtime folder of its own.
    const std::string temporary = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Quillbox";
    // Gives every call an empty standard input, so none of them can wait for an answer.
    auto qbx = [](const std::vector<std::string>& args) { return RunQbx(args); };
    convtest::BuildOldFile(R"({"version": 93, "root": )" + kSmallTree + "}", folder + "/old.wd2");
    const std::string target = folder + "/notes.wd3";
    ASSERT_EQ(qbx({"new", target}).code, 0);
    Result home = qbx({"add", target, "--kind", "topic", "--caption", "Home"});
    ASSERT_EQ(home.code, 0) << home.output;
    // "add" prints the new item's identifier on its first line; the newline must go before it can
    // serve as the --parent below.
    std::string homeId = home.output.substr(0, home.output.find('\n'));
    // A second topic at the top level shows that the import goes under the parent named and not
    // merely to the end of the file.
    ASSERT_EQ(qbx({"add", target, "--kind", "topic", "--caption", "After"}).code, 0);

    Result r = qbx({"import", folder + "/old.wd2", "--into", target, "--parent", homeId});
    ASSERT_EQ(r.code, 0) << r.output;
    // The import prints the identifier of the topic it made, which is looked up in the tree
    // further down.
    const std::string topicId = r.output.substr(0, r.output.find('\n'));
    Result tree = qbx({"tree", target});
    ASSERT_EQ(tree.code, 0) << tree.output;
    std::vector<std::string> lines = testsupport::SplitLines(tree.output);
    std::string outline;
    // Leaves out kind and identifier, as the identifiers are not known beforehand. The identifier
    // is taken to be the second word, which holds here because topics and notes have kinds of one
    // word. The indent is kept whole, so the topmost items stand at 2 and not at the margin.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t indent = lines[i].find_first_not_of(' ');
        const std::size_t kindEnd = lines[i].find(' ', indent);
        const std::size_t idEnd = lines[i].find(' ', kindEnd + 1);
        outline += std::string(indent, ' ') + lines[i].substr(idEnd + 1) + "\n";
    }
    // The converted file's item has no caption: the topic is "Data".
    EXPECT_EQ(outline, "  Home\n    Data\n      T\n        N\n      M\n  After\n") << tree.output;
    // Ties the printed identifier to the topic "Data" itself and not to its parent or one of the
    // items in it.
    EXPECT_TRUE(Contains(tree.output, topicId + " Data")) << tree.output;
    // Looks both beside the files and in the temporary folder, since a copy left in either would
    // be a leftover.
    for (const std::string& place : {folder, temporary})
        for (const std::string& name : testsupport::ListFolder(place))
            EXPECT_EQ(name.find("converted"), std::string::npos) << place << "/" << name;

    // Not an old data file, and --into with a NEWFILE: refused, nothing changes.
    const std::string before = testsupport::ReadFile(target);
    testsupport::WriteFile(folder + "/plain.wd2", "not an old file");
    Result refused = qbx({"import", folder + "/plain.wd2", "--into", target});
    EXPECT_EQ(refused.code, 1) << refused.output;
    EXPECT_TRUE(Contains(refused.output, "is no data file of the previous generation")) << refused.output;
    // Wrong use of the command gives 2, where an import that was tried and failed gives 1.
    EXPECT_EQ(qbx({"import", folder + "/old.wd2", folder + "/x.wd3", "--into", target}).code, 2);
    // Compared after both refusals, byte for byte, so one check covers the two.
    EXPECT_EQ(testsupport::ReadFile(target), before);
}

TEST(QbxImport, AnItemThatCannotBeConvertedIsListedAndTheRestArrives)
{
    const std::string folder = testsupport::MakeTempFolder("qbxfaults");
    convtest::BuildOldFile(R"({"version": 85, "root": {"caption": "R", "children": [
        {"kind": "topic", "caption": "Halter", "children": [
            {"kind": "note", "caption": "vorher", "text": "x"},
            {"kind": "element", "caption": "einsam"},
            {"kind": "note", "caption": "nachher", "text": "y"}]}]}})",
                           folder + "/old.wd2");
    // A lost item does not make the import fail: the code is 0, and the output alone tells of it.
    Result r = RunQbx({"import", folder + "/old.wd2", folder + "/new.wd3"});
    ASSERT_EQ(r.code, 0) << r.output;
    // The newlines on both sides make this a whole line of its own, so nothing may stand before or
    // after it on that line.
    EXPECT_TRUE(Contains(r.output, "\nqbx: not converted: Element \"einsam\" in Topic \"Halter\"\n")) << r.output;
    EXPECT_EQ(TreeThroughQbx(folder + "/new.wd3"), "topic Halter\n  note vorher\n  | x\n  note nachher\n  | y\n");
}

// Ctrl-C while qbx waits for the password: the conversion stops at its
// first check, and nothing of the new file stays.
TEST(QbxImport, CtrlCCancelsAndLeavesNoNewFile)
{
    const std::string folder = testsupport::MakeTempFolder("qbxcancel");
    convtest::BuildOldFile(R"({"version": 93, "password": "pw", "root": )" + kSmallTree + "}", folder + "/old.wd2");
    const std::string fifo = folder + "/input";
    // A named pipe keeps the moment of the password in the test's hands: qbx waits on it until
    // something is written or the end is closed.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The exec puts qbx in the place of the shell, so the signal sent to the child reaches qbx
    // itself. The shell's opening of the pipe and the one below wait for each other.
    testsupport::CChildProcess child({"/bin/sh", "-c", "exec \"$0\" import \"$1\" \"$2\" <\"$3\" 2>&1", QBX_PROGRAM,
                                      folder + "/old.wd2", folder + "/new.wd3", fifo});
    // Opens when qbx's shell has opened its end.
    const int input = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(input, 0);
    // The loading has begun (so Ctrl-C is caught), and the password is
    // still to come.
    EXPECT_EQ(child.ReadLine(), "Loading " + folder + "/old.wd2");
    // Sent before the password, so the cancel is already noted when the import goes on.
    child.Kill(SIGINT);
    // The right password, so that the import can end only by the cancel and not by a refused
    // password. Its three bytes are the two letters and the newline, which completes the line qbx
    // waits for.
    ASSERT_EQ(::write(input, "pw\n", 3), 3);
    ::close(input);
    // Read to the end before waiting for the exit, so the child cannot be held up by output that
    // nobody takes.
    const std::string rest = child.ReadAll();
    // An exit code of its own: qbx has handled the signal and was not ended by it.
    EXPECT_EQ(child.Wait(), 1) << rest;
    EXPECT_TRUE(Contains(rest, "qbx: The import was cancelled")) << rest;
    EXPECT_FALSE(testsupport::FileExists(folder + "/new.wd3"));
}

TEST(QbxImport, OldSettingsArriveInTheSettingsFile)
{
    const std::string folder = testsupport::MakeTempFolder("qbxsettings");
    // The builder writes the old settings from this recipe. Their sections and names are the old
    // ones, many of which differ from those asked for below.
    convtest::RunBuilder({"ini", convtest::WriteRecipeFile(R"({"sections": [
        {"name": "Version", "entries": [["High", "5"]]},
        {"name": "Misc", "entries": [["AutoHyperlinking", "0"], ["CurrentComplexityLevel", "2"],
            ["UpdatesDir", "<C:/updates>"], ["ThumbnailSize", "3.5"],
            ["DefaultLogFont", "-16,0,0,0,700,1,0,0,1,0,0,0,0,Courier-New@"], ["DefaultFontColor", "255"]]},
        {"name": "EMail", "entries": [["EMailSound", "<ding>"]]},
        {"name": "SYNC settings", "entries": [["SyncCheckTicklers", "0"]]}]})"),
                          folder + "/old.ini"});
    Result r = RunQbx({"import", "--settings", folder + "/old.ini"});
    ASSERT_EQ(r.code, 0) << r.output;
    // Each argument is a section and a name around a single "/". A setting that did not arrive
    // prints as "-", so it shows up in the comparison instead of stopping the script.
    const std::string output = ReadSettingsWithPython("for key in sys.argv[2:]:\n"
                                                      "    group, name = key.split('/')\n"
                                                      "    print(key, c.get(group, name, fallback='-'))\n",
                                                      {"EditorGroup/AutoHyperlinking", "AppGroup/AppReadOnlyMode",
                                                       "Update/UpdatesDir", "Image/ThumbnailSize", "Font/NoteFont",
                                                       "Font/NoteTextColor", "Email/EMailSound",
                                                       "Sync/SyncCheckTicklers"});
    // Some values change on the way: CurrentComplexityLevel 2 is found as AppReadOnlyMode 2, the
    // thumbnail size 3.5 as a text with six decimals in angle brackets, and the font name
    // Courier-New as Courier. The others keep their value and change at most their section or
    // name.
    EXPECT_EQ(testsupport::SplitLines(output), (std::vector<std::string>{
                                                   "EditorGroup/AutoHyperlinking 0",
                                                   "AppGroup/AppReadOnlyMode 2",
                                                   "Update/UpdatesDir <C:/updates>",
                                                   "Image/ThumbnailSize <3.500000>",
                                                   "Font/NoteFont <-16,0,0,0,700,1,0,0,1,0,0,0,0,Courier@>",
                                                   "Font/NoteTextColor 255",
                                                   "Email/EMailSound <ding>",
                                                   "Sync/SyncCheckTicklers 0",
                                               }));
}

TEST(QbxImport, OldSavedSearchesArriveInTheSettingsFileBesideTheOnesThere)
{
    const std::string folder = testsupport::MakeTempFolder("qbxfolders");
    const std::string ini = GetAssertFileDirectory() + GetIniFileName();
    // Binary mode keeps the line ends as written. The stream closes when the function returns, so
    // the file is complete before qbx starts.
    auto write = [](const std::string& path, const std::string& body) {
        std::ofstream out(path, std::ios::binary);
        out << body;
    };
    // One search folder of this program already; the old file brings another.
    std::filesystem::create_directories(GetAssertFileDirectory());
    // Both files use the section Folder0, so the search that is brought in cannot keep its number:
    // it has to become Folder1, and the count has to rise from 1 to 2.
    write(ini, "\r\n[Folder0]\r\nName=<Kept>\r\n\r\n[Folders]\r\nNumberOfFolders=1\r\n");
    write(folder + "/old.ini", "\r\n[Misc]\r\nAllowJScript=1\r\n\r\n[Folders]\r\nNumberOfFolders=1\r\n\r\n"
                               "[Folder0]\r\nName=<Invoices>\r\nNumberOfConditions=1\r\n\r\n"
                               "[Folder0C0]\r\nFlags=9\r\nSearchString=<invoice>\r\nParams=458752\r\nOpMode=13\r\n");
    Result r = RunQbx({"import", "--settings", folder + "/old.ini"});
    ASSERT_EQ(r.code, 0) << r.output;
    // Goes by the stored count, so a search that was written but not counted would be missing from
    // the output.
    const std::string output =
        ReadSettingsWithPython("for i in range(c.getint('Folders', 'NumberOfFolders')):\n"
                               "    s = 'Folder%d' % i\n"
                               "    print(c.get(s, 'Name'), c.get(s, 'NumberOfConditions', fallback='0'),\n"
                               "          c.get(s + 'C0SearchOptions', 'm_sKey', fallback='-'))\n",
                               {});
    // The search already there comes first and unchanged, without conditions. The one from the old
    // file keeps its condition, whose SearchString is now found as m_sKey in a section of its own.
    EXPECT_EQ(testsupport::SplitLines(output), (std::vector<std::string>{"<Kept> 0 -", "<Invoices> 1 <invoice>"}));
}

TEST(QbxImport, AnUnreadableSettingsFileFailsAndChangesNothing)
{
    const std::string folder = testsupport::MakeTempFolder("qbxsettings");
    const std::string ini = GetAssertFileDirectory() + GetIniFileName();
    // Whether the settings file exists depends on what ran before, so both cases are provided for:
    // one that was missing must not be created, and one that was there must keep its bytes.
    const bool existed = testsupport::FileExists(ini);
    const std::string before = existed ? testsupport::ReadFile(ini) : std::string();
    Result r = RunQbx({"import", "--settings", folder + "/missing.ini"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "qbx: Cannot read the settings file " + folder + "/missing.ini")) << r.output;
    EXPECT_EQ(testsupport::FileExists(ini), existed);
    if (existed) {
        EXPECT_EQ(testsupport::ReadFile(ini), before);
    }
}

}  // namespace
