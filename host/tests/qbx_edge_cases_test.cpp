// qbx's rough edges, as a table of command lines with the exit code and a
// part of the message each must give.
#include "corestore/tests/support/RawStreams.h"
#include "host/tests/qbx_run.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The data file that a command without FILE uses (the test main gives the
// process a data folder of its own).
std::string DefaultDataFile()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/Quillbox/Quillbox.wd3";
}

struct EdgeRow {
    const char* name;
    // "FILE" stands for the default data file, which holds one topic,
    // "TOPIC" for the topic's identifier, "NAME255" and "NAME256" for paths
    // whose names are that many bytes long, "DAMAGED" for a copy of FILE
    // whose item tree lost a byte, "JUNK" for a file of text.
    std::vector<std::string> args;
    std::string redirect;            // the shell's redirection of the standard output
    int code;
    const char* message;
};

class EdgeCases : public ::testing::TestWithParam<EdgeRow> {
protected:
    void SetUp() override
    {
        m_Folder = testsupport::MakeTempFolder("qbx-edge");
        ASSERT_EQ(qbxtest::RunQbx({"new", DefaultDataFile()}).code, 0);
        const qbxtest::Result added = qbxtest::RunQbx({"add", DefaultDataFile(), "--kind", "topic", "--caption", "Garden"});
        ASSERT_EQ(added.code, 0) << added.output;
        m_Topic = qbxtest::Trim(added.output);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        std::filesystem::remove_all(std::filesystem::path(DefaultDataFile()).parent_path());
    }

    std::string Argument(const std::string& arg) const
    {
        if (arg == "FILE")
            return DefaultDataFile();
        if (arg == "TOPIC")
            return m_Topic;
        if (arg == "DAMAGED") {
            const std::string damaged = m_Folder + "/damaged.wd3";
            std::filesystem::copy_file(DefaultDataFile(), damaged, std::filesystem::copy_options::overwrite_existing);
            std::string tree = testsupport::ReadRawStream(damaged, "TREE");
            tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
            testsupport::WriteRawStream(damaged, "TREE", tree);
            return damaged;
        }
        if (arg == "JUNK") {
            testsupport::WriteFile(m_Folder + "/junk.wd3", "a list of things to do\n");
            return m_Folder + "/junk.wd3";
        }
        if (arg == "NAME255" || arg == "NAME256")
            return m_Folder + "/" + std::string(arg == "NAME255" ? 251 : 252, 'n') + ".wd3";
        return arg;
    }

    std::string m_Folder;
    std::string m_Topic;
};

TEST_P(EdgeCases, ExitAndSayWhatIsWrong)
{
    const EdgeRow& row = GetParam();
    std::string command = "exec \"$0\"";
    std::vector<std::string> args;
    for (std::size_t i = 0; i < row.args.size(); ++i) {
        args.push_back(Argument(row.args[i]));
        command += " \"$" + std::to_string(i + 1) + "\"";
    }
    // The standard error stays with the test; the output goes as the row says.
    command += " 2>&1 " + row.redirect;
    std::vector<std::string> shell {"/bin/sh", "-c", command, QBX_PROGRAM};
    shell.insert(shell.end(), args.begin(), args.end());
    qbxtest::Result r;
    r.code = testsupport::RunProcess(shell, &r.output);
    EXPECT_EQ(r.code, row.code) << r.output;
    EXPECT_NE(r.output.find(row.message), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EdgeCases,
    ::testing::Values(EdgeRow {"AFullStandardOutputFails", {"tree", "FILE"}, ">/dev/full", 1,
                               "qbx: cannot write to the standard output: No space left on device"},
                      EdgeRow {"ACheckToAFullStandardOutputFails", {"check", "FILE"}, ">/dev/full", 1,
                               "cannot write to the standard output"},
                      EdgeRow {"AnEmptyQueryIsAskedFor", {"search", " "}, "", 2,
                               "qbx search: QUERY is empty: say what to search for"},
                      // FILE left out, the arguments after it keep their places.
                      EdgeRow {"RemindWithoutFile", {"remind", "TOPIC", "2031-05-01 09:00"}, "", 0, ""},
                      EdgeRow {"RemindWithoutFileTakesItsReminderAway", {"remind", "TOPIC", "none"}, "", 0, ""},
                      EdgeRow {"RecordWithoutFileFindsTheItem", {"record", "TOPIC", "Name=Rose"}, "", 1,
                               "is no form or database"},
                      EdgeRow {"ExportWithoutFileFindsTheItem", {"export", "TOPIC", "out.dbf"}, "", 1,
                               "is no form or database"},
                      EdgeRow {"AnOptionAfterTheEndOfOptions", {"add", "--", "-dash.wd3", "--kind", "topic"}, "", 2,
                               "qbx add: Unexpected argument: --kind (options go before --)"},
                      EdgeRow {"OptionsBeforeTheEndOfOptions",
                               {"add", "--kind", "topic", "--caption", "Odd", "--", "-dash.wd3"}, "", 1,
                               "qbx: No data file at /"},
                      EdgeRow {"AFileLinkToNothingIsRefused",
                               {"add", "FILE", "--kind", "filelink", "--file", "/nonexistent/gone.txt"}, "", 1,
                               "qbx: No file at /nonexistent/gone.txt"},
                      // Recovery reads a damaged file only while it is plain.
                      EdgeRow {"EncryptingADamagedFileIsRefused", {"encrypt", "DAMAGED"}, "", 1,
                               "is damaged: its item tree (\"TREE\") cannot be read"},
                      EdgeRow {"EncryptingNoDataFileSaysSo", {"encrypt", "JUNK"}, "", 1, "junk.wd3 is not a data file"},
                      EdgeRow {"RevertFromNoDataFileSaysWhy", {"revert", "FILE", "--from", "JUNK"}, "", 1,
                               "Quillbox.wd3: /"},
                      EdgeRow {"ImportOfAFileOfThisVersion", {"import", "FILE", "imported.wd3"}, "", 1,
                               "Quillbox.wd3 is a data file of this version: it needs no import"},
                      EdgeRow {"ANameOf255BytesIsMade", {"new", "NAME255"}, "", 0, ".wd3 {"},
                      EdgeRow {"ANameTooLongSaysSo", {"new", "NAME256"}, "", 1,
                               ".wd3: The filename or extension is too long"}),
    RowName<EdgeRow>);

// A file whose name is as long as a name may be is saved again and again:
// the save's copy beside it takes a shorter name.
TEST_F(EdgeCases, ANameOf255BytesIsSavedAgainAndAgain)
{
    const std::string path = Argument("NAME255");
    ASSERT_EQ(qbxtest::RunQbx({"new", path}).code, 0);
    for (const char* caption : {"Roses", "Tulips"})
        ASSERT_EQ(qbxtest::RunQbx({"add", path, "--kind", "topic", "--caption", caption}).code, 0);
    const qbxtest::Result tree = qbxtest::RunQbx({"tree", path});
    EXPECT_NE(tree.output.find("Tulips"), std::string::npos) << tree.output;
    for (const std::string& name : testsupport::ListFolder(m_Folder))
        EXPECT_EQ(name.find(".qbxtmp-"), std::string::npos) << name;
}

// A link the user made to a file not there yet stays a link; the new file
// lies where it points.
TEST_F(EdgeCases, NewThroughADanglingLinkMakesItsTarget)
{
    const std::string target = m_Folder + "/real/notes.wd3";
    std::filesystem::create_directories(m_Folder + "/real");
    const std::string link = m_Folder + "/link.wd3";
    std::filesystem::create_symlink("real/notes.wd3", link);
    const qbxtest::Result made = qbxtest::RunQbx({"new", link});
    ASSERT_EQ(made.code, 0) << made.output;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_EQ(qbxtest::RunQbx({"add", link, "--kind", "topic", "--caption", "Roses"}).code, 0);
    EXPECT_NE(qbxtest::RunQbx({"tree", target}).output.find("Roses"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// The copy kept of a file reached by a link lies beside the file, not the
// link; the superuser's copy of another user's file is that user's.
TEST_F(EdgeCases, TheCopyOfAFileReachedByALinkLiesBesideTheFileAndIsItsOwners)
{
    const std::string folder = m_Folder + "/real";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/notes.wd3";
    ASSERT_EQ(qbxtest::RunQbx({"new", target}).code, 0);
    const bool bRoot = ::geteuid() == 0;
    // Someone else's file and folder, which the superuser changes.
    constexpr uid_t kOther = 65534;
    if (bRoot) {
        ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
        ASSERT_EQ(::chown(target.c_str(), kOther, kOther), 0);
    }
    const std::string link = m_Folder + "/link.wd3";
    std::filesystem::create_symlink("real/notes.wd3", link);
    // The first change of an empty file keeps a copy of it.
    const qbxtest::Result added = qbxtest::RunQbx({"add", link, "--kind", "topic", "--caption", "Roses"});
    ASSERT_EQ(added.code, 0) << added.output;
    EXPECT_FALSE(testsupport::FileExists(link + ".copy"));
    struct stat copy {};
    ASSERT_EQ(::stat((target + ".copy").c_str(), &copy), 0) << "no copy beside " << target;
    if (bRoot) {
        EXPECT_EQ(copy.st_uid, kOther);
        EXPECT_EQ(copy.st_gid, kOther);
    }
}

// "-o -" writes the file to the standard output, and makes no file "-".
TEST_F(EdgeCases, GetToTheStandardOutput)
{
    const std::string source = m_Folder + "/report.txt";
    testsupport::WriteFile(source, std::string("line one\nline\0two\n", 18));
    const qbxtest::Result added = qbxtest::RunQbx({"add", "--kind", "attachment", "--file", source});
    ASSERT_EQ(added.code, 0) << added.output;
    std::string out;
    const int code = testsupport::RunProcess(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" get \"$2\" -o -", QBX_PROGRAM, m_Folder, qbxtest::Trim(added.output)},
        &out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, testsupport::ReadFile(source));
    EXPECT_FALSE(testsupport::FileExists(m_Folder + "/-"));
}

// A backup the settings ask for at close that cannot be made (here a folder
// stands at its name) is said on the standard error; the change itself is
// made and the command succeeds.
TEST_F(EdgeCases, ABackupAtCloseThatCannotBeMadeIsSaid)
{
    const std::string config = m_Folder + "/config", path = m_Folder + "/notes.wd3";
    std::filesystem::create_directories(config + "/Quillbox");
    testsupport::WriteFile(config + "/Quillbox/Quillbox.ini", "[SavingGroup]\nSavingAutoBakOnExit=1\n");
    const std::vector<std::string> prefix = {"/usr/bin/env", "XDG_CONFIG_HOME=" + config};
    ASSERT_EQ(qbxtest::RunQbx({"new", path}, prefix).code, 0);
    ASSERT_EQ(qbxtest::RunQbx({"add", path, "--kind", "topic", "--caption", "Roses"}, prefix).code, 0);
    ASSERT_TRUE(testsupport::FileExists(path + ".bak")) << "the setting makes a backup at close";
    std::filesystem::remove(path + ".bak");
    std::filesystem::create_directory(path + ".bak");
    const qbxtest::Result added = qbxtest::RunQbx({"add", path, "--kind", "topic", "--caption", "Tulips"}, prefix);
    EXPECT_EQ(added.code, 0) << added.output;
    EXPECT_NE(added.output.find("qbx: No backup of " + path + " could be made in " + path +
                                ".bak: Is a directory. There is no backup of the file."),
              std::string::npos)
        << added.output;
    EXPECT_NE(qbxtest::RunQbx({"tree", path}, prefix).output.find("Tulips"), std::string::npos);
}

}  // namespace
