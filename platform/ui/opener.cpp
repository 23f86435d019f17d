#include "platform/ui/opener.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ui {
namespace {

std::atomic<IOpener*> g_opener{nullptr};

std::string FindProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

}  // namespace

bool CDesktopOpener::Open(const std::string& target)
{
    if (target.empty() || target[0] == '-')
        return false;
    std::string program = FindProgram(m_csProgram);
    if (program.empty())
        return false;
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls are allowed in a threaded process.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The grandchild runs the opener; this child ends at once, so the
        // opener belongs to init and leaves no zombie behind here.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                if (null != STDIN_FILENO)
                    ::close(null);
            }
            ::close_range(3, ~0u, 0);
            ::execve(argv[0], argv, environ);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CRecordingOpener::Open(const std::string& target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets.push_back(target);
    return true;
}

std::vector<std::string> CRecordingOpener::GetTargets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

IOpener& GetOpener()
{
    static CDesktopOpener desktop;
    IOpener* opener = g_opener.load();
    return opener ? *opener : desktop;
}

void SetOpener(IOpener* opener)
{
    g_opener.store(opener);
}

}  // namespace ui
