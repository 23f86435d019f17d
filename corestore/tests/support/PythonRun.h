// A python3 program (given as text) run with its arguments, for tests that
// check a shared format with a real outside tool (olefile, struct). Main
// thread of the test only.
#pragma once

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// Its output; a failing run fails the test.
inline std::string RunPythonProgram(const std::string& python, const std::string& program,
                                    const std::vector<std::string>& args)
{
    std::vector<std::string> argv {python, "-c", program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int rc = RunProcess(argv, &output);
    EXPECT_EQ(rc, 0) << output;
    return output;
}

}  // namespace testsupport
