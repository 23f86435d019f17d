/*
 * Hands a target to the installed opener and gets files ready to be handed over. GetOpener yields
 * the pointer kept in g_opener, or a desktop opener while that is null. The desktop opener turns
 * its program into a path, starts it through two forks and reports only whether the start came
 * about. The remaining functions judge or write files: IsRunnableFile looks at name and first
 * bytes, SafeFileName reduces a name to one path component, and WritePrivateCopy needs such a name
 * because it joins it to the folder unchanged.
 */
#include "platform/ui/opener.h"

#include "platform/fsutil/filesystem.h"
#include "platform/xdg/xdgdirs.h"

#include <cctype>
#include <cstring>
#include <memory>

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

// Gives the path execve needs, since execve does not search PATH itself; "" when nothing fits. A
// program with a slash is taken as a path and not looked up.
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
        // An empty or relative entry would mean the working folder, so such entries are passed
        // over.
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder + "/" + program;
        // Folders pass the X_OK test too, hence the check for a regular file.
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
                // When descriptor 0 was closed, open returns 0 itself; closing it would take
                // standard input away again.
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
    // This waits for the first child only, which exits right after its own fork, so the caller is
    // not held up by the opener. A signal merely restarts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code tells whether the second fork worked. A failed execve ends the grandchild with
    // 127, which is not seen here.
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
    // Loaded once, so that the test and the use see the same pointer even if another thread
    // installs an opener in between.
    IOpener* opener = g_opener.load();
    return opener ? *opener : desktop;
}

void SetOpener(IOpener* opener)
{
    g_opener.store(opener);
}

bool IsRunnableFile(const std::string& name, const std::vector<BYTE>& bytes)
{
    static const char* const kRunnable[] = {"desktop", "sh",  "bash", "csh", "ksh", "zsh", "py",  "pl",
                                            "rb",      "php", "jar",  "exe", "com", "bat", "cmd", "msi",
                                            "run",     "bin", "appimage", "js", "vbs", "wsf", "ps1", "lnk",
                                            "scr",     "pif", "deb",  "rpm", "elf", "out", "so"};
    std::string ext;
    const std::size_t dot = name.rfind('.');
    // A slash behind the last dot means the dot belongs to a folder: "Setup.EXE" gives "exe",
    // "conf.d/readme" gives no extension.
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        ext = name.substr(dot + 1);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* p : kRunnable) {
        if (ext == p)
            return true;
    }
    // The size is tested first, so a file shorter than the mark does not match and is not read
    // past its end.
    auto startsWith = [&](const char* magic, std::size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
    };
    // A script line, an ELF program, a Windows program, a desktop entry.
    return startsWith("#!", 2) || startsWith("\x7f" "ELF", 4) || startsWith("MZ", 2) ||
           startsWith("[Desktop Entry]", 15);
}

std::string SafeFileName(const std::string& name)
{
    static constexpr char kForbidden[] = "\\/:*?\"<>|'";
    std::string out;
    for (char c : name) {
        // The control character test comes first because strchr would also find a zero byte, at
        // the end of the list. Bytes from 128 up are kept, so UTF-8 names survive.
        if (static_cast<unsigned char>(c) < 32 || c == 127 || std::strchr(kForbidden, c))
            continue;
        out += c;
    }
    // "." and ".." name folders, not files.
    if (out.empty() || out == "." || out == "..")
        return "TempFile.dat";
    return out;
}

std::string WritePrivateCopy(const std::string& safeName, const std::vector<BYTE>& bytes)
{
    const std::string folder = xdg::GetPrivateTempFolder();
    xdg::MakeFolders(folder);
    const std::size_t dot = safeName.rfind('.');
    // A leading dot starts no extension: ".profile" becomes ".profile (1)", while "report.pdf"
    // becomes "report (1).pdf".
    const std::string stem = dot == std::string::npos || dot == 0 ? safeName : safeName.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : safeName.substr(dot);
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? safeName : stem + " (" + std::to_string(n) + ")" + ext;
        const std::string path = folder + "/" + name;
        std::unique_ptr<fsutil::IFile> file;
        const int error = fsutil::GetFileSystem().Create(path, 0600, &file);
        // Creating the file is itself the test for a taken name, so no other process can slip in
        // between a check and the creation.
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {};
        if ((!bytes.empty() && file->WriteAt(0, bytes.data(), bytes.size()) != 0) || file->Sync() != 0) {
            // The file is closed before its partial copy is removed.
            file.reset();
            fsutil::GetFileSystem().Remove(path);
            return {};
        }
        return path;
    }
    return {};
}

}  // namespace ui
