// Records the assertions that logbook receives while it exists, so that a
// test can check which preconditions a call asserted.
#pragma once

#include "platform/logbook/logbook.h"

#include <mutex>
#include <string>
#include <vector>

class CAssertionRecorder {
public:
    CAssertionRecorder()
        : m_token([this](const logbook::Line& line) {
              if (line.kind != logbook::LineKind::Assertion)
                  return;
              std::lock_guard lock(m_mutex);
              m_expressions.push_back(line.expression);
          })
    {
    }

    std::vector<std::string> Expressions() const
    {
        std::lock_guard lock(m_mutex);
        return m_expressions;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_expressions;
    logbook::CSinkToken m_token;
};
