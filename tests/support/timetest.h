// Helpers of the date and time tests: a time zone set for a scope, a
// collector of assertions, and UTC instants by their parts. Main thread only.
#pragma once

#include "platform/logbook/logbook.h"
#include "tests/support/assertions.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace timetest {

// Sets TZ (and tzset) for its lifetime and restores the old value.
class CScopedTimeZone {
public:
    explicit CScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    CScopedTimeZone(const CScopedTimeZone&) = delete;
    CScopedTimeZone& operator=(const CScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// The expressions of the assertions made while it exists; they do not fail
// the test.
class CAssertions {
public:
    std::vector<std::string> Expressions()
    {
        std::lock_guard lock(m_mutex);
        return m_expressions;
    }

private:
    testsupport::CExpectedAssertions m_expected;
    std::mutex m_mutex;
    std::vector<std::string> m_expressions;
    logbook::CSinkToken m_token{[this](const logbook::Line& line) {
        if (line.kind != logbook::LineKind::Assertion)
            return;
        std::lock_guard lock(m_mutex);
        m_expressions.push_back(line.expression);
    }};
};

// Seconds since 1970 of a UTC time (timegm).
inline std::int64_t UtcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<std::int64_t>(::timegm(&parts));
}

// 100-ns ticks since 1601 of a UTC time.
inline std::uint64_t UtcTicks(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return static_cast<std::uint64_t>(UtcSeconds(year, month, day, hour, minute, second) + 11644473600) * 10000000;
}

}  // namespace timetest
