/*
 * Turns assertions, trace calls, stack traces and crash reports into Line records and passes them
 * to Emit, which stamps them, calls the sinks and appends to the log file. RECENTLOG goes round
 * Emit: it calls the sinks itself and writes unstamped text to a file of its own. All of them
 * share one State, whose mutex guards the sinks, the descriptors and the byte count, while the
 * tracing switch and the enabler count are atomics read without it. Sinks run with that mutex
 * held, so one that called back into a logging function would block for good. The printing
 * functions swallow exceptions, so a failed allocation costs a line and does not reach the caller.
 */
#include "platform/logbook/logbook.h"

#include "platform/fsutil/fsutil.h"
#include "platform/logbook/exception_pointers.h"
#include "platform/xdg/xdgdirs.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace logbook {
namespace {

// Compared before a record is written, so the file may pass this size by the length of the last
// record.
constexpr long kLogRollOverBytes = 4L * 1024 * 1024;

struct SinkEntry {
    // Identifies the entry for removal; positions in the vector shift when an earlier sink is
    // erased.
    std::uint64_t id;
    Sink sink;
};

// Never destroyed: threads may still trace while the process ends.
struct State {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    std::uint64_t nextSinkId = 1;
    int logFd = -1;
    // Set when the folder or the file cannot be made and never cleared, so the log is not tried
    // again for the rest of the process. Sinks still get their lines.
    bool logFailed = false;
    long logBytes = 0;
    std::string logPath;
    // Counts the living CRecentLogEnabler objects; RECENTLOG does nothing while it is zero.
    std::atomic<int> recentEnablers{0};
    int recentFd = -1;
    std::atomic<int> tracing{-1};   // -1 until decided
};

State& GetState()
{
    // Created on first use, which the language makes safe among threads, so logging works even
    // from constructors of static objects.
    static State* state = new State;
    return *state;
}

long CurrentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

// Formats into a fixed buffer first and allocates the exact size only when that is too small. A
// null format gives an empty text.
std::string FormatV(const char* format, va_list args)
{
    if (!format)
        return {};
    char buffer[1024];
    va_list copy;
    // vsnprintf uses up the argument list it is given; the first pass works on a copy so that args
    // is still fresh for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string("[unformattable trace] ") + format;
    // The returned length leaves out the terminator: 1023 characters fit the buffer, 1024 need the
    // second pass.
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

int OpenAppend(const std::string& path)
{
    // O_APPEND puts each write at the current end, even when another process has the file open.
    // The file is readable by its owner only and is not inherited by started programs.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// Opens (or rolls over) the log file; called under the lock.
void EnsureLogFile(State& state)
{
    // The usual case: the file is open and below the limit, so nothing is done per line but this
    // test.
    if (state.logFd >= 0 && state.logBytes < kLogRollOverBytes)
        return;
    if (state.logFd >= 0) {
        ::close(state.logFd);
        state.logFd = -1;
        // The rename replaces an older ".old" file, so at most one earlier log is kept. With logFd
        // back at -1 the code below opens a new, empty file under the old name.
        std::string old = state.logPath + ".old";
        ::rename(state.logPath.c_str(), old.c_str());
    }
    if (state.logFailed)
        return;
    std::string folder = xdg::GetSettingsFolder();
    if (!xdg::MakeFolders(folder)) {
        state.logFailed = true;
        return;
    }
    state.logPath = folder + "/Quillbox.log";
    state.logFd = OpenAppend(state.logPath);
    if (state.logFd < 0) {
        state.logFailed = true;
        return;
    }
    struct stat st {};
    // Counting starts from the size already on disk, so the limit holds across program runs. A
    // file found above the limit takes one more record and is rolled over by the next.
    state.logBytes = ::fstat(state.logFd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

std::string Prefix()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0. Nanoseconds are cut to milliseconds, so
    // 7,900,000 is written as .007.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03ld [%ld] ",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, now.tv_nsec / 1000000, CurrentThreadId());
    return buffer;
}

// Tracing as the build and the environment set it.
bool GetDefaultTracing()
{
#ifdef QBX_TRACE_BUILD
    return true;
#else
    const char* value = std::getenv("QBX_TRACE");
    // Only the exact text "0" and the empty text switch it off; "00" or "off" switch it on.
    return value && *value && std::strcmp(value, "0") != 0;
#endif
}

// One line: to the sinks and to the log file, as one write; a trace line
// reaches the file only while tracing is on.
void Emit(const Line& line, const std::string& fileText)
{
    State& state = GetState();
    const bool bToFile = line.kind != LineKind::Trace || IsTracing();
    // The stamp is taken before the lock, so lines of two threads may reach the file in another
    // order than their times.
    std::string record = Prefix() + fileText;
    if (record.empty() || record.back() != '\n')
        record += '\n';
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const SinkEntry& entry : state.sinks) {
        // Each sink is guarded alone, so one that throws keeps neither the other sinks nor the
        // file from getting the line.
        try {
            entry.sink(line);
        } catch (...) {
        }
    }
    if (!bToFile)
        return;
    EnsureLogFile(state);
    if (state.logFd >= 0) {
        fsutil::WriteAll(state.logFd, record);
        state.logBytes += static_cast<long>(record.size());
    }
}

std::string Demangle(const char* symbol)
{
    // backtrace_symbols gives "path(mangled+0xoff) [0xaddr]".
    std::string text = symbol;
    auto open = text.find('(');
    // The search starts at the bracket so that a plus sign in the path is not taken for the
    // offset.
    auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1)
        return text;
    // For "app(_Z3foov+0x10)" the bracket is at 3 and the plus at 11, which gives the 7 characters
    // "_Z3foov" and in the end "app(foo()+0x10)". With nothing between the two, or with a plain C
    // name that cannot be demangled, the text comes back unchanged.
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !demangled)
        return text;
    std::string result = text.substr(0, open + 1) + demangled + text.substr(plus);
    // The demangler allocates its result with malloc, so it is released with free.
    std::free(demangled);
    return result;
}

}  // namespace

std::string CaptureStackTrace(int skipFrames)
{
    // At most 64 frames are taken; in a deeper stack the outermost callers are missing.
    void* frames[64];
    int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string text;
    // Frame 0 is this function itself. A caller that passes 1 leaves itself out as well, so the
    // text starts with the function that called it.
    for (int i = 1 + skipFrames; i < count; ++i) {
        text += "  ";
        text += symbols ? Demangle(symbols[i]) : "?";
        text += '\n';
    }
    // The strings lie in the same block as the array, so one free releases them all; on a null
    // result it does nothing.
    std::free(symbols);
    return text;
}

bool IsTracing() noexcept
{
    State& state = GetState();
    int tracing = state.tracing.load();
    if (tracing < 0) {
        int decided = GetDefaultTracing() ? 1 : 0;
        // The first to decide wins; SetTracing may have come first.
        state.tracing.compare_exchange_strong(tracing, decided);
        tracing = state.tracing.load();
    }
    return tracing > 0;
}

void SetTracing(bool bOn) noexcept
{
    GetState().tracing.store(bOn ? 1 : 0);
}

std::string GetLogFilePath()
{
    // EnsureLogFile builds the same path by itself, so a new name has to be changed in both
    // places.
    return xdg::GetSettingsFolder() + "/Quillbox.log";
}

std::string GetRecentLogFilePath()
{
    return xdg::GetSettingsFolder() + "/recent.log";
}

std::string GetCrashReportPath()
{
    return xdg::GetSettingsFolder() + "/crash-report.txt";
}

CSinkToken::CSinkToken(Sink sink)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Ids are handed out under the lock and only grow, so tokens may be destroyed in any order.
    m_nId = state.nextSinkId++;
    state.sinks.push_back({m_nId, std::move(sink)});
}

CSinkToken::~CSinkToken()
{
    State& state = GetState();
    // Sinks are called under this lock, so once the destructor returns the sink is not running and
    // will not be called again. A sink must therefore not destroy its own token.
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.sinks.begin(); it != state.sinks.end(); ++it) {
        if (it->id == m_nId) {
            state.sinks.erase(it);
            break;
        }
    }
}

}  // namespace logbook

using logbook::Line;
using logbook::LineKind;

void _brassert_(const char* expression, const char* file, unsigned line) noexcept
{
    try {
        Line entry;
        entry.kind = LineKind::Assertion;
        // Null pointers become empty texts, since a std::string must not be built from null.
        entry.expression = expression ? expression : "";
        entry.file = file ? file : "";
        entry.line = line;
        entry.text = "Assertion failed: " + entry.expression + ", " + entry.file + "(" +
                     std::to_string(line) + ")\n";
        logbook::Emit(entry, entry.text);
    } catch (...) {
    }
}

void _brtrace_(const char* format, ...) noexcept
{
    try {
        va_list args;
        va_start(args, format);
        Line entry;
        entry.text = logbook::FormatV(format, args);
        va_end(args);
        logbook::Emit(entry, entry.text);
    } catch (...) {
    }
}

void _brtrace_(unsigned long category, unsigned level, const char* format, ...) noexcept
{
    try {
        va_list args;
        va_start(args, format);
        Line entry;
        entry.category = category;
        entry.level = level;
        entry.text = logbook::FormatV(format, args);
        va_end(args);
        char head[48];
        // The category and level go in front of the file text only, as in "(3/2) "; sinks find
        // them in the fields of the line. Two 64-bit and 32-bit maxima need 34 characters, so 48
        // are enough.
        std::snprintf(head, sizeof head, "(%lu/%u) ", category, level);
        logbook::Emit(entry, head + entry.text);
    } catch (...) {
    }
}

void _brstacktrace_() noexcept
{
    try {
        Line entry;
        entry.kind = LineKind::StackTrace;
        // The 1 leaves this function out, so the trace begins at its caller.
        entry.text = "Stack trace:\n" + logbook::CaptureStackTrace(1);
        logbook::Emit(entry, entry.text);
    } catch (...) {
    }
}

void RECENTLOG(const char* format, ...) noexcept
{
    try {
        logbook::State& state = logbook::GetState();
        // Without an enabler the call ends here, before any formatting, and the sinks get nothing
        // either.
        if (state.recentEnablers.load() <= 0)
            return;
        va_list args;
        va_start(args, format);
        Line entry;
        entry.kind = LineKind::RecentLog;
        entry.text = logbook::FormatV(format, args);
        va_end(args);
        std::lock_guard<std::mutex> lock(state.mutex);
        for (const auto& sink : state.sinks) {
            try {
                sink.sink(entry);
            } catch (...) {
            }
        }
        // Opened at the first line and kept open. Unlike the main log, a failure is not
        // remembered: the next line tries again.
        if (state.recentFd < 0) {
            std::string folder = xdg::GetSettingsFolder();
            if (xdg::MakeFolders(folder))
                state.recentFd = logbook::OpenAppend(logbook::GetRecentLogFilePath());
        }
        if (state.recentFd >= 0)
            fsutil::WriteAll(state.recentFd, entry.text);
    } catch (...) {
    }
}

CRecentLogEnabler::CRecentLogEnabler() noexcept
{
    logbook::GetState().recentEnablers.fetch_add(1);
}

CRecentLogEnabler::~CRecentLogEnabler()
{
    logbook::State& state = logbook::GetState();
    // fetch_sub returns the count before the subtraction, so 1 means that the last enabler is
    // going and the file can be closed.
    if (state.recentEnablers.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.recentFd >= 0) {
            ::close(state.recentFd);
            state.recentFd = -1;
        }
    }
}

void CRecentLogEnabler::RemoveRecentLogFile() noexcept
{
    try {
        logbook::State& state = logbook::GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Closed before it is unlinked, as later lines would otherwise go on into the deleted
        // file. With the descriptor at -1 the next RECENTLOG creates a new one.
        if (state.recentFd >= 0) {
            ::close(state.recentFd);
            state.recentFd = -1;
        }
        ::unlink(logbook::GetRecentLogFilePath().c_str());
    } catch (...) {
    }
}

void CBRExceptionReport::GenerateExceptionReport(_EXCEPTION_POINTERS* pointers) noexcept
{
    try {
        char head[160];
        // Without pointers or a record the report is still written, with code 0 and a null
        // address.
        std::uint32_t code = 0;
        void* address = nullptr;
        if (pointers && pointers->ExceptionRecord) {
            code = pointers->ExceptionRecord->ExceptionCode;
            address = pointers->ExceptionRecord->ExceptionAddress;
        }
        std::snprintf(head, sizeof head, "Quillbox crash report\nException code: 0x%08X\nAddress: %p\n",
                      code, address);
        std::string text = std::string(head) + "Stack:\n" + logbook::CaptureStackTrace(1);
        std::string folder = xdg::GetSettingsFolder();
        xdg::MakeFolders(folder);
        // O_TRUNC drops the previous report, so the file holds the latest crash only.
        int fd = ::open(logbook::GetCrashReportPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fsutil::WriteAll(fd, text);
            ::close(fd);
        }
        // The report file is complete and closed before Emit asks for the lock, so it does not
        // depend on the log or on a sink.
        Line entry;
        entry.kind = LineKind::CrashReport;
        entry.text = text;
        logbook::Emit(entry, entry.text);
    } catch (...) {
    }
}
