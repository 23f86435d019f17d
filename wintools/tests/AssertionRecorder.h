// Records the expressions of the assertions made while it lives, from any
// thread.
#pragma once

#include "platform/logbook/logbook.h"

#include <mutex>
#include <string>
#include <vector>

class CAssertionRecorder {
public:
    std::vector<std::string> GetAssertions() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_assertions;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_assertions;
    logbook::CSinkToken m_sink{[this](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_assertions.push_back(line.expression);
        }
    }};
};
