// For the host's tests: a program run to its end, its exit code and its
// output (standard output and error together) as "code:output".
#pragma once

#include "tests/support/testprocess.h"

#include <filesystem>
#include <string>
#include <vector>

inline std::string RunProgram(const std::vector<std::string>& argv)
{
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    std::string output;
    int code = testsupport::RunProcess(shell, &output);
    return std::to_string(code) + ":" + output;
}

#ifdef QBX_PROGRAM
// A new data file made by qbx, its folder made first; qbx's answer.
inline std::string MakeDataFile(const std::string& file)
{
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    return RunProgram({QBX_PROGRAM, "new", file});
}

// A note added by qbx; its identifier (empty when qbx failed).
inline std::string AddNoteByQbx(const std::string& file, const char* caption, const char* text)
{
    const std::string out = RunProgram({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", caption, "--text", text});
    const std::size_t open = out.rfind("0:", 0) == 0 ? out.find('{') : std::string::npos;
    return open == std::string::npos ? std::string() : out.substr(open, 38);
}
#endif
