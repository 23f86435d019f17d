/*
 * Collects log lines in one shared buffer and appends them to a file in batches. A line is built
 * without a lock in its own object, whose destructor adds the newline and takes the lock once, so
 * the line enters the buffer whole. A full buffer, an explicit flush or the exit handler then
 * leads to the same write routine, which checks the open file, reopens it if needed and empties
 * the buffer. The log's folder is worked out again at each opening.
 */
#include "components/converter/ConverterLog.h"

#include "components/converter/LegacyImport.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace old_qb {
namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;
// Compared before a batch is written, so the file can pass this size by the length of a batch.
constexpr std::uint64_t kRollOverBytes = 1048576;
constexpr char kLogName[] = "converter.log";
constexpr char kPortableMarker[] = "portable.txt";

std::atomic<bool> g_bEnabled{true};

struct LogState {
    std::mutex mutex;
    std::string pending;
    int fd = -1;
    std::string path;

    // Called under the lock. Other processes append to the same file and may
    // roll it over: the file is opened again when the path names another
    // one, and its real size decides the roll-over.
    void WriteOut()
    {
        if (pending.empty())
            return;
        // An inode and device pair identifies a file. If another process has renamed the log, the
        // descriptor still points at the renamed file while the path names a new one or nothing.
        if (fd >= 0) {
            struct stat open {}, named {};
            if (::fstat(fd, &open) != 0 || ::stat(path.c_str(), &named) != 0 || open.st_ino != named.st_ino ||
                open.st_dev != named.st_dev) {
                ::close(fd);
                fd = -1;
            } else if (static_cast<std::uint64_t>(open.st_size) >= kRollOverBytes) {
                ::close(fd);
                // With the descriptor dropped, the block below creates a fresh file; the rename
                // replaces an earlier ".old".
                fd = -1;
                ::rename(path.c_str(), (path + ".old").c_str());
            }
        }
        if (fd < 0) {
            // Runs while the mutex is held, and std::mutex is not recursive: nothing called here
            // may write a converter log line.
            path = CLegacyImport::GetLogFileFullName();
            std::string folder = fsutil::FolderOf(path);
            xdg::MakeFolders(folder);
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        }
        if (fd >= 0)
            fsutil::WriteAll(fd, pending);
        // Cleared even when the file could not be opened, so a failing log loses lines instead of
        // growing in memory.
        pending.clear();
    }
};

void FlushAtExit()
{
    FlushConverterLog();
}

// Kept to the very end, so that lines of late destructors still count; what
// is pending goes out when the process exits.
LogState& State()
{
    // The initializer runs once even if threads race here, so the exit handler is registered once.
    static LogState* state = [] {
        auto* made = new LogState;
        std::atexit(FlushAtExit);
        return made;
    }();
    return *state;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool IsConverterLogEnabled()
{
    return g_bEnabled.load(std::memory_order_relaxed);
}

void SetConverterLogEnabled(bool enabled)
{
    g_bEnabled.store(enabled);
}

void FlushConverterLog()
{
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.WriteOut();
}

std::string GetProgramFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, hence the explicit length below. "/opt/app/run" yields
    // "/opt/app/"; a failure yields an empty string, which makes GetConverterLogFolder skip the
    // marker test.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string GetConverterLogFolder(const std::string& programFolder)
{
    if (!programFolder.empty() && Exists(programFolder + kPortableMarker))
        return programFolder;
    return xdg::GetSettingsFolder() + "/";
}

CLogLine::~CLogLine()
{
    m_text.push_back('\n');
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pending.append(m_text);
    if (state.pending.size() >= kFlushBytes)
        state.WriteOut();
}

void CLogLine::AppendSigned(std::int64_t value)
{
    // Room for the longest value: the lowest 64-bit number takes 20 characters with its sign.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
}

void CLogLine::AppendUnsigned(std::uint64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
}

}  // namespace old_qb

std::string CLegacyImport::GetLogFileFullName()
{
    std::string folder = old_qb::GetConverterLogFolder(old_qb::GetProgramFolder());
    QBX_ASSERT(!folder.empty());
    return folder + old_qb::kLogName;
}
