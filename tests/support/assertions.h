// Every assertion (QBX_ASSERT, through the logbook) and every toolkit
// warning (Qt's warning, critical and fatal messages) made while a test
// runs fails that test: the shared test main watches both. A test that
// provokes one on purpose says so by holding a CExpectedAssertions.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class CExpectedAssertions {
public:
    enum class Match { Part, Whole };
    // Any assertion or warning is expected while it lives.
    CExpectedAssertions();
    // Only those whose expression (or warning text) holds one of the texts,
    // or is one of them.
    explicit CExpectedAssertions(std::vector<std::string> texts, Match match = Match::Part);
    ~CExpectedAssertions();
    CExpectedAssertions(const CExpectedAssertions&) = delete;
    CExpectedAssertions& operator=(const CExpectedAssertions&) = delete;

    // The expressions (or warning texts) it took, in order; any thread.
    std::vector<std::string> Seen() const;

private:
    friend struct CWatch;
    std::vector<std::string> m_texts;
    Match m_match;
    std::vector<std::string> m_seen;
};

}  // namespace testsupport
