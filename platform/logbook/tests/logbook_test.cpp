/*
 * Exercises the logbook by writing lines through its macros and functions, then reading them back
 * from an in-memory sink and from the files on disk. The fixture registers a sink whose callback
 * appends what it receives to a vector under a mutex; tests look at a copy of that vector through
 * Lines(). Trace lines reach the log file only while tracing is on, so tests that look for them
 * there switch it on first. The setting is process-wide, and the fixture's destructor puts back
 * the value it found.
 */
#include "platform/logbook/logbook.h"
#include "platform/logbook/exception_pointers.h"
#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct Collected {
    std::mutex mutex;
    std::vector<logbook::Line> lines;
};

class LogbookTest : public ::testing::Test {
protected:
    ~LogbookTest() override { logbook::SetTracing(m_bWasTracing); }

    const bool m_bWasTracing = logbook::IsTracing();
    // The assertions here are the test's own, read from its sink.
    testsupport::CExpectedAssertions m_expected;
    Collected m_collected;
    // The callback uses m_collected, so this token must stay declared after it: members are
    // destroyed in reverse order, and the token then goes before the mutex and the vector.
    logbook::CSinkToken m_token{[this](const logbook::Line& line) {
        std::lock_guard<std::mutex> lock(m_collected.mutex);
        m_collected.lines.push_back(line);
    }};

    // Returns a copy made under the lock, so a test can walk the lines without holding the mutex
    // that the sink callback needs.
    std::vector<logbook::Line> Lines()
    {
        std::lock_guard<std::mutex> lock(m_collected.mutex);
        return m_collected.lines;
    }
};

TEST_F(LogbookTest, AssertionReturnsAndIsReadableByTheTest)
{
    bool wentOn = false;
    // False on purpose. The flag set on the next line shows that control comes back from a failed
    // assertion, and the text expected below is the condition as spelled here.
    QBX_ASSERT(1 + 1 == 3);
    wentOn = true;
    ASSERT_TRUE(wentOn);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, logbook::LineKind::Assertion);
    EXPECT_EQ(lines[0].expression, "1 + 1 == 3");
    EXPECT_NE(lines[0].file.find("logbook_test.cpp"), std::string::npos);
    EXPECT_GT(lines[0].line, 0u);
}

TEST_F(LogbookTest, PassingAssertionWritesNothing)
{
    QBX_ASSERT(2 + 2 == 4);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(LogbookTest, TraceFormatsLongLinesWhole)
{
    std::string big(5000, 'x');
    // The result is 6 + 5000 + 7 = 5013 characters, so a formatter that cuts at a smaller fixed
    // buffer fails the comparison below.
    _brtrace_("start %s end %d\n", big.c_str(), 7);
    _brtrace_(42ul, 3u, "windowed %s\n", "line");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "start " + big + " end 7\n");
    EXPECT_EQ(lines[1].text, "windowed line\n");
    EXPECT_EQ(lines[1].category, 42ul);
    EXPECT_EQ(lines[1].level, 3u);
}

TEST_F(LogbookTest, NullFormatIsHarmless)
{
    // A null format and a null expression or file must still give one line each, hence the count
    // of two.
    _brtrace_(nullptr);
    _brassert_(nullptr, nullptr, 0);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(LogbookTest, StackTraceNamesTheCaller)
{
    _brstacktrace_();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, logbook::LineKind::StackTrace);
    EXPECT_NE(lines[0].text.find("Stack trace:"), std::string::npos);
    // At least a few frames below the call.
    EXPECT_GE(std::count(lines[0].text.begin(), lines[0].text.end(), '\n'), 3);
}

TEST_F(LogbookTest, LinesReachTheLogFileInTheSettingsFolder)
{
    logbook::SetTracing(true);
    _brtrace_("marker line %d\n", 12345);
    std::string path = logbook::GetLogFilePath();
    EXPECT_EQ(path, std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbox/Quillbox.log");
    std::string text = testsupport::ReadFile(path);
    EXPECT_NE(text.find("marker line 12345\n"), std::string::npos);
}

// Without tracing the trace lines of both forms reach the sinks only; an
// assertion and a stack trace reach the file all the same.
TEST_F(LogbookTest, TraceLinesReachTheFileOnlyWhileTracing)
{
    logbook::SetTracing(false);
    _brtrace_("quiet trace %d\n", 1);
    _brtrace_(7ul, 1u, "quiet windowed %d\n", 2);
    _brassert_("loud assertion", "file.cpp", 3);
    _brstacktrace_();
    logbook::SetTracing(true);
    _brtrace_("loud trace %d\n", 4);
    std::string text = testsupport::ReadFile(logbook::GetLogFilePath());
    EXPECT_EQ(text.find("quiet"), std::string::npos) << text;
    EXPECT_NE(text.find("Assertion failed: loud assertion, file.cpp(3)"), std::string::npos) << text;
    EXPECT_NE(text.find("Stack trace:"), std::string::npos) << text;
    EXPECT_NE(text.find("loud trace 4\n"), std::string::npos) << text;
    // The sink gets both quiet traces, the assertion, the stack trace and the loud trace, whatever
    // the tracing switch says.
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Lines()[0].text, "quiet trace 1\n");
}

TEST_F(LogbookTest, RecentLogIsWrittenOnlyWhileEnabled)
{
    // A file left by an earlier run would spoil the check that nothing is written before the
    // enabler exists.
    CRecentLogEnabler::RemoveRecentLogFile();
    RECENTLOG("before %d\n", 1);
    EXPECT_FALSE(testsupport::FileExists(logbook::GetRecentLogFilePath()));
    {
        // The enabler lives for this block alone. The exact comparison below then proves that
        // neither the line before it nor the one after it was written.
        auto enabler = std::make_unique<CRecentLogEnabler>();
        RECENTLOG("version %d\n", 1104);
    }
    RECENTLOG("after %d\n", 2);
    EXPECT_EQ(testsupport::ReadFile(logbook::GetRecentLogFilePath()), "version 1104\n");
    CRecentLogEnabler::RemoveRecentLogFile();
    EXPECT_FALSE(testsupport::FileExists(logbook::GetRecentLogFilePath()));
}

TEST_F(LogbookTest, CrashReportHoldsTheCode)
{
    _EXCEPTION_RECORD record;
    record.ExceptionCode = 0xC0000005;
    _EXCEPTION_POINTERS pointers{&record, nullptr};
    CBRExceptionReport::GenerateExceptionReport(&pointers);
    std::string text = testsupport::ReadFile(logbook::GetCrashReportPath());
    EXPECT_NE(text.find("Exception code: 0xC0000005"), std::string::npos);
    EXPECT_NE(text.find("Stack:"), std::string::npos);
    // Null pointers must still produce a report, with zero as the code.
    CBRExceptionReport::GenerateExceptionReport(nullptr);
    text = testsupport::ReadFile(logbook::GetCrashReportPath());
    EXPECT_NE(text.find("Exception code: 0x00000000"), std::string::npos);
}

// Eight threads tracing at once: every line arrives whole, exactly once, in
// the sink and in the file.
TEST_F(LogbookTest, ConcurrentTracesLoseAndInterleaveNothing)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    logbook::SetTracing(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // True for 20 of the 2000 values of i, so eight threads give 160 assertions, which
                // is kThreads * kLines / 100.
                if (i % 100 == 0)
                    _brassert_("concurrent", "file.cpp", static_cast<unsigned>(t));
                _brtrace_("thread %d line %d payload %s\n", t, i, "abcdefghijklmnopqrstuvwxyz0123456789");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::map<int, std::set<int>> seen;
    int assertions = 0;
    for (const auto& line : Lines()) {
        if (line.kind == logbook::LineKind::Assertion) {
            ++assertions;
            continue;
        }
        int t = -1, i = -1;
        char payload[64] = {};
        // The width 63 leaves room for the terminating zero in the 64 bytes; the payload has 36
        // characters.
        ASSERT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d payload %63s", &t, &i, payload), 3)
            << line.text;
        EXPECT_STREQ(payload, "abcdefghijklmnopqrstuvwxyz0123456789");
        // insert reports false for a number already there, so a doubled line fails here, and a
        // lost one fails the size check below.
        EXPECT_TRUE(seen[t].insert(i).second);
    }
    EXPECT_EQ(assertions, kThreads * kLines / 100);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads));
    for (auto& [t, lines] : seen)
        EXPECT_EQ(lines.size(), static_cast<size_t>(kLines));

    // The file holds each line whole on a line of its own.
    std::istringstream file(testsupport::ReadFile(logbook::GetLogFilePath()));
    std::string row;
    int fileLines = 0;
    while (std::getline(file, row)) {
        auto pos = row.find("] thread ");
        if (pos == std::string::npos)
            continue;
        ++fileLines;
        EXPECT_NE(row.find("payload abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << row;
        // Searching on from pos + 1 finds a second trace run together with the first on one row.
        EXPECT_EQ(row.find("] thread ", pos + 1), std::string::npos) << row;
    }
    EXPECT_EQ(fileLines, kThreads * kLines);
}

}  // namespace
