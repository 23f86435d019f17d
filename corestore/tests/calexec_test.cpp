// Starting a task's program: a recording program (a Python script) writes
// its arguments and folder, so that what arrives is seen as it came; no
// shell runs, a switched-off record starts nothing, and a document goes to
// the opener.
#include "corestore/kinds/CalExec.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/CalendarManager.h"
#include "platform/ui/opener.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The folder with the recording program "record" and the file it writes:
// the folder it runs in, then each argument, each ended by a zero byte.
class ExecFolder {
public:
    // Writes the recording script with the folder's path built into it, so the output lands there
    // even when the program runs in another folder.
    ExecFolder() : m_Folder(testsupport::MakeTempFolder("calexec"))
    {
        m_Program = m_Folder + "/record";
        std::ofstream out(m_Program);
        out << "#!/usr/bin/python3\n"
               "import os, sys\n"
               "with open(os.path.join('"
            << m_Folder
            << "', 'args'), 'wb') as f:\n"
               "    f.write(os.getcwd().encode() + b'\\0')\n"
               "    for a in sys.argv[1:]:\n"
               "        f.write(a.encode() + b'\\0')\n";
        // The file must be complete and closed before it is started: Linux refuses to run a
        // program that is still open for writing.
        out.close();
        std::filesystem::permissions(m_Program, std::filesystem::perms::owner_all);
    }
    // Starts the record and waits for the program: what it wrote.
    std::vector<std::string> Run(const CCalExec& exec)
    {
        // Start has to replace this value; if it left it at -1, the check below would fail.
        pid_t child = -1;
        EXPECT_TRUE(exec.Start(&child));
        EXPECT_GT(child, 0);
        int status = 0;
        // Waiting makes sure that the script has finished writing before its output is read, and
        // it leaves no zombie process behind.
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::vector<std::string> fields;
        std::string bytes = testsupport::ReadFile(m_Folder + "/args");
        std::size_t start = 0;
        // Each field ends with a zero byte, so an empty argument is kept as an empty field. The
        // bytes "/tmp/a", 0, "x", 0, 0 give three fields: the folder, "x" and "".
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(bytes.substr(start, end - start));
        return fields;
    }

    std::string m_Folder;
    std::string m_Program;
};

struct LineCase {
    const char* name;
    const char* line;
    std::vector<std::string> args;
};

class CalExecLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CalExecLines, ArriveAsTheQuotesGroupThem)
{
    ExecFolder folder;
    CCalExec exec;
    exec.SetExecEnabled(true);
    exec.SetApplicationName(folder.m_Program);
    exec.SetCommandLine(GetParam().line);
    // The first field is the folder the program ran in. With no folder set in the record, that is
    // the folder of the program itself.
    std::vector<std::string> expected {folder.m_Folder};
    expected.insert(expected.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(folder.Run(exec), expected);
    // The script runs in this folder, so a shell acting on "touch MARK" would have left the file
    // here.
    EXPECT_FALSE(std::filesystem::exists(folder.m_Folder + "/MARK")) << "no shell ran";
}

// Double quotes group words and may open in the middle of one: x"y z"w becomes xy zw, and "" an
// empty argument. Single quotes and shell signs are ordinary characters, so 'q r' falls into two
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalExecLines,
    ::testing::Values(LineCase {"Empty", "", {}},
                      LineCase {"Words", "  one two\tthree ", {"one", "two", "three"}},
                      LineCase {"QuotedWords", "\"two words\" x\"y z\"w \"\"", {"two words", "xy zw", ""}},
                      LineCase {"ShellCharacters",
                                "a;touch MARK $(touch MARK) `touch MARK` |touch MARK >MARK $HOME * 'q r'",
                                {"a;touch", "MARK", "$(touch", "MARK)", "`touch", "MARK`", "|touch", "MARK",
                                 ">MARK", "$HOME", "*", "'q", "r'"}}),
    RowName<LineCase>);

TEST(CalExec, RunsInTheRecordsFolderWhenTheSwitchIsOff)
{
    ExecFolder folder;
    const std::string other = testsupport::MakeTempFolder("calexec-cwd");
    CCalExec exec;
    exec.SetExecEnabled(true);
    exec.SetApplicationName(folder.m_Program);
    exec.SetCommandLine("x");
    exec.SetDefaultCurrentDirectory(false);
    exec.SetCurrentDirectoryA(other);
    EXPECT_EQ(exec.GetWorkingFolder(), other);
    // The script reports its folder with symbolic links resolved, so the expected path has to be
    // resolved too.
    EXPECT_EQ(folder.Run(exec), (std::vector<std::string> {std::filesystem::canonical(other).string(), "x"}));
}

TEST(CalExec, ASwitchedOffRecordStartsNothingAndADocumentGoesToTheOpener)
{
    // The recorder comes before any start, so that the document is noted down here and no desktop
    // program opens.
    ui::CScopedRecordingOpener opener;
    ExecFolder folder;
    CQBX doc;
    CCalendarManager& manager = doc.GetCalendarManager();
    CCalExec exec;
    // The program exists and could run; the record is refused only because it was never switched
    // on. The record named none is the reverse: switched on, but without a program.
    exec.SetApplicationName(folder.m_Program);
    exec.SetCommandLine("x");
    EXPECT_FALSE(manager.ExecTask(&exec)) << "switched off";
    EXPECT_FALSE(manager.ExecTask(nullptr));
    CCalExec none;
    none.SetExecEnabled(true);
    EXPECT_FALSE(manager.ExecTask(&none));

    const std::string document = folder.m_Folder + "/notes.txt";
    std::ofstream(document) << "text";
    CCalExec open;
    open.SetExecEnabled(true);
    open.SetApplicationName(document);
    open.SetCommandLine("ignored; touch MARK");
    // Starting from 0 shows that Start itself writes -1 when a document goes to the opener.
    pid_t child = 0;
    EXPECT_TRUE(open.Start(&child));
    EXPECT_EQ(child, -1) << "nothing spawned";
    EXPECT_TRUE(manager.ExecTask(&open));
    // One entry comes from the direct Start and one from the manager. Only the path arrives; the
    // command line is dropped.
    EXPECT_EQ(opener.GetTargets(), (std::vector<std::string> {document, document}));
    // The recording script would have written this file, so its absence shows that neither refused
    // call started the program.
    EXPECT_FALSE(std::filesystem::exists(folder.m_Folder + "/args"));
    EXPECT_FALSE(std::filesystem::exists(folder.m_Folder + "/MARK"));
}

}  // namespace
