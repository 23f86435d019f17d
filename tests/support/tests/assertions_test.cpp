// An assertion or toolkit warning during a test fails it; a test that says
// it expects one passes.
#include "tests/support/assertions.h"
#include "tests/support/testprocess.h"

#include "platform/logbook/logbook.h"

#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using testsupport::CExpectedAssertions;

// Run only in a child process by the table below.
TEST(DISABLED_Provoked, Assertion) { QBX_ASSERT(1 + 1 == 3); }
// The join makes sure the assertion is made before the test's body ends.
TEST(DISABLED_Provoked, AssertionOnAnotherThread)
{
    std::thread([] { QBX_ASSERT(!"on another thread"); }).join();
}
TEST(DISABLED_Provoked, ToolkitWarning) { qWarning("a provoked warning"); }
TEST(DISABLED_Provoked, ToolkitCritical) { qCritical("a provoked critical message"); }
// An expectation that names expressions covers only assertions that match them, so this test has
// to fail.
TEST(DISABLED_Provoked, AnotherThanTheExpected)
{
    CExpectedAssertions expected({"some other expression"});
    QBX_ASSERT(!"not the one expected");
}
// The inner block ends the expectation at once, so the assertion after it counts as a failure
// again.
TEST(DISABLED_Provoked, AfterTheExpectationEnded)
{
    { CExpectedAssertions expected; }
    QBX_ASSERT(!"too late");
}
TEST(DISABLED_Provoked, Expected)
{
    // Without a list the expectation takes this assertion and the toolkit warning alike.
    CExpectedAssertions expected;
    QBX_ASSERT(!"expected");
    qWarning("an expected warning");
}
TEST(DISABLED_Provoked, Quiet) { qDebug("a debug line is no warning"); }

// A provoked test and whether it has to fail; the name goes into the filter, the expected output
// line and the case's own name.
struct ProvokedCase {
    const char* test;
    bool fails;
};

class AssertionsFailTests : public ::testing::TestWithParam<ProvokedCase> {};

// Runs this same program again for one provoked test, so that its failure is judged from outside
// and does not fail this run. Both signs must agree: for Assertion the output holds "[  FAILED  ]
// DISABLED_Provoked.Assertion" and the exit code is not 0.
TEST_P(AssertionsFailTests, InAFreshProcess)
{
    const ProvokedCase& c = GetParam();
    std::string output;
    // Without the first flag googletest would skip a DISABLED_ suite even when the filter names
    // it.
    int code = testsupport::RunProcess({testsupport::SelfPath(), "--gtest_also_run_disabled_tests",
                                        std::string("--gtest_filter=DISABLED_Provoked.") + c.test},
                                       &output);
    const std::string verdict = std::string(c.fails ? "[  FAILED  ] " : "[       OK ] ") + "DISABLED_Provoked." + c.test;
    EXPECT_NE(output.find(verdict), std::string::npos) << output;
    EXPECT_EQ(code != 0, c.fails) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, AssertionsFailTests,
                         ::testing::Values(ProvokedCase{"Assertion", true},
                                           ProvokedCase{"AssertionOnAnotherThread", true},
                                           ProvokedCase{"ToolkitWarning", true},
                                           ProvokedCase{"ToolkitCritical", true},
                                           ProvokedCase{"AnotherThanTheExpected", true},
                                           ProvokedCase{"AfterTheExpectationEnded", true},
                                           ProvokedCase{"Expected", false}, ProvokedCase{"Quiet", false}),
                         [](const auto& info) { return std::string(info.param.test); });

TEST(ExpectedAssertions, KeepWhatTheyTookInOrder)
{
    CExpectedAssertions any;
    {
        // The inner expectation takes only "inner one"; "outer one" does not match it and goes to
        // the outer expectation, which also takes the warning made after the inner one ended.
        CExpectedAssertions inner({"inner"});
        QBX_ASSERT(!"inner one");
        QBX_ASSERT(!"outer one");
    }
    qWarning("a warning");
    EXPECT_EQ(any.Seen(), (std::vector<std::string>{"!\"outer one\"", "a warning"}));
}
