// qbx's rough edges, as a table of command lines with the exit code and a
// part of the message each must give.
#include "host/tests/qbx_run.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct EdgeRow {
    const char* name;
    std::vector<std::string> args;   // "FILE" stands for a data file with one topic
    std::string redirect;            // the shell's redirection of the standard output
    int code;
    const char* message;
};

class EdgeCases : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(EdgeCases, ExitAndSayWhatIsWrong)
{
    const EdgeRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("qbx-edge");
    const std::string path = folder + "/notes.wd3";
    ASSERT_EQ(qbxtest::RunQbx({"new", path}).code, 0);
    ASSERT_EQ(qbxtest::RunQbx({"add", path, "--kind", "topic", "--caption", "Garden"}).code, 0);
    std::string command = "exec \"$0\"";
    std::vector<std::string> args;
    for (std::size_t i = 0; i < row.args.size(); ++i) {
        args.push_back(row.args[i] == "FILE" ? path : row.args[i]);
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
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EdgeCases,
    ::testing::Values(EdgeRow {"AFullStandardOutputFails", {"tree", "FILE"}, ">/dev/full", 1,
                               "qbx: cannot write to the standard output: No space left on device"},
                      EdgeRow {"ACheckToAFullStandardOutputFails", {"check", "FILE"}, ">/dev/full", 1,
                               "cannot write to the standard output"}),
    RowName<EdgeRow>);

}  // namespace
