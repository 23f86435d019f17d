// Collects the assertions and trace lines written while it lives, so that a
// test can see which assertion the code under test reported. Lines from
// every thread are collected; read them on the test's thread after the work
// is done. A test that captures the log reads its assertions itself: while
// a capture lives, they do not fail the test.
#pragma once

#include "platform/logbook/logbook.h"
#include "tests/support/assertions.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class CLogCapture {
public:
    CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The expression texts of the assertions, in order.
    std::vector<std::string> Assertions() const;
    // The assertions with their source names.
    std::vector<logbook::Line> AssertionLines() const;
    // The trace lines as formatted, in order.
    std::vector<std::string> Traces() const;
    bool HasAssertion(const std::string& expression) const;
    void Clear();

private:
    CExpectedAssertions m_expected;
    mutable std::mutex m_lock;
    std::vector<logbook::Line> m_lines;
    logbook::CSinkToken m_token;
};

}  // namespace testsupport
