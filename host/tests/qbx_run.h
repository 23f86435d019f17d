// qbx run as its own process for the host's tests: the exit code and what
// it wrote to the standard output and error together, optionally under
// another user (a command put in front, such as setpriv). Main thread only.
#pragma once

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <string>
#include <vector>

namespace qbxtest {

struct Result {
    int code = 0;
    std::string output;   // standard output and standard error together
};

// The program with the arguments, behind the words of `prefix` (none: as
// the test's own user, in its environment).
inline Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& prefix = {})
{
    std::vector<std::string> argv = prefix;
    for (const std::string& word : {std::string("/bin/sh"), std::string("-c"), std::string("exec \"$0\" \"$@\" 2>&1"), program})
        argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

// QBX_PROGRAM with the arguments, as above.
inline Result RunQbx(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {})
{
    return RunProgram(QBX_PROGRAM, args, prefix);
}

// QBX_PROGRAM with the arguments, the input (a file made for it) on its
// standard input.
inline Result RunQbxWithInput(const std::vector<std::string>& args, const std::string& input)
{
    const std::string inputFile = testsupport::MakeTempFolder("input") + "/in";
    testsupport::WriteFile(inputFile, input);
    std::vector<std::string> argv = {"/bin/sh", "-c", "in=\"$1\"; shift; exec \"$0\" \"$@\" <\"$in\" 2>&1", QBX_PROGRAM, inputFile};
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

// The text without its line ends at the end.
inline std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace qbxtest
