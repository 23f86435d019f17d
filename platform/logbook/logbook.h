// logbook: assertions, trace lines, stack traces, the recent log written
// while a data file loads, and the crash report.
//
// Every function may be called from any thread at once, never throws and
// always returns: an assertion does not stop the program, the caller goes on
// behind it. Lines go to "Quillbox.log" in the settings folder (kept below
// a few megabytes by rolling over to "Quillbox.log.old"), and to the test
// sink while one is installed. Trace lines reach the file only while tracing
// is on (logbook::IsTracing); the sinks receive every line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct _EXCEPTION_POINTERS;

// A failed precondition: the expression text, the source file and the line.
void _brassert_(const char* expression, const char* file, unsigned line) noexcept;

// One trace line; formats end with "\n".
void _brtrace_(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// A trace line with a category and a level (the item windows' form).
void _brtrace_(unsigned long category, unsigned level, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// The calling thread's call stack, into the trace.
void _brstacktrace_() noexcept;

// A line of the recent log; written only while a CRecentLogEnabler exists.
void RECENTLOG(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// While at least one enabler exists the recent log ("recent.log" in the
// settings folder) is written.
class CRecentLogEnabler {
public:
    CRecentLogEnabler() noexcept;
    virtual ~CRecentLogEnabler();
    CRecentLogEnabler(const CRecentLogEnabler&) = delete;
    CRecentLogEnabler& operator=(const CRecentLogEnabler&) = delete;

    // Deletes the recent-log file.
    static void RemoveRecentLogFile() noexcept;
};

class CBRExceptionReport {
public:
    // Writes a crash report ("crash-report.txt" in the settings folder) with
    // the exception's code and address and the calling thread's stack. Safe in
    // a crash handler: raises nothing.
    static void GenerateExceptionReport(_EXCEPTION_POINTERS* pointers) noexcept;
};

// Checks a precondition: on failure asserts with the expression text and goes on.
#define QBX_ASSERT(expr) \
    ((expr) ? (void)0 : _brassert_(#expr, __FILE__, static_cast<unsigned>(__LINE__)))

namespace logbook {

enum class LineKind { Trace, Assertion, StackTrace, RecentLog, CrashReport };

struct Line {
    LineKind kind = LineKind::Trace;
    unsigned long category = 0;   // second trace form only
    unsigned level = 0;           // second trace form only
    std::string text;             // as formatted, without layout added
    // Assertions only: the parts as given.
    std::string expression;
    std::string file;
    unsigned line = 0;
};

// A receiver of every line, called on the thread that writes it, under the
// logbook's lock (so lines of one receiver never interleave). It must not
// call back into logbook.
using Sink = std::function<void(const Line&)>;

// Installs a sink until the returned token is destroyed. Sinks nest.
class CSinkToken {
public:
    explicit CSinkToken(Sink sink);
    ~CSinkToken();
    CSinkToken(const CSinkToken&) = delete;
    CSinkToken& operator=(const CSinkToken&) = delete;

private:
    std::uint64_t m_nId;
};

// Whether trace lines (both forms of _brtrace_) are written to the log file:
// on in a trace build (CMake option QBX_TRACE) and when the environment
// variable QBX_TRACE is set to anything but "" or "0" when the first line is
// written; SetTracing overrides both. Assertions, stack traces and crash
// reports are always written.
bool IsTracing() noexcept;
void SetTracing(bool bOn) noexcept;

// The path of the log file ("Quillbox.log" in the settings folder).
std::string GetLogFilePath();
// The path of the recent log.
std::string GetRecentLogFilePath();
// The path of the crash report.
std::string GetCrashReportPath();

// Writes the current thread's stack into a text, one frame per line.
std::string CaptureStackTrace(int skipFrames = 0);

}  // namespace logbook
