/*
 * Stores log lines of both kinds in one list as they arrive and sorts them out by kind only when
 * asked. Writers and readers share m_lines under m_lock.
 */
#include "corestore/tests/support/LogCapture.h"

#include <algorithm>

namespace testsupport {

// The token is the last member, so the lock and the list exist before the first line can arrive.
CLogCapture::CLogCapture()
    : m_token([this](const logbook::Line& line) {
          std::lock_guard<std::mutex> hold(m_lock);
          m_lines.push_back(line);
      })
{
}

std::vector<std::string> CLogCapture::Assertions() const
{
    // Takes no lock here: AssertionLines locks m_lock itself, and a std::mutex must not be locked
    // twice by one thread.
    std::vector<std::string> out;
    for (const logbook::Line& line : AssertionLines())
        out.push_back(line.expression);
    return out;
}

std::vector<logbook::Line> CLogCapture::AssertionLines() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<logbook::Line> out;
    for (const logbook::Line& line : m_lines) {
        if (line.kind == logbook::LineKind::Assertion)
            out.push_back(line);
    }
    return out;
}

std::vector<std::string> CLogCapture::Traces() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> out;
    for (const logbook::Line& line : m_lines) {
        if (line.kind == logbook::LineKind::Trace)
            out.push_back(line.text);
    }
    return out;
}

bool CLogCapture::HasAssertion(const std::string& expression) const
{
    std::vector<std::string> all = Assertions();
    return std::find(all.begin(), all.end(), expression) != all.end();
}

void CLogCapture::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
}

}  // namespace testsupport
