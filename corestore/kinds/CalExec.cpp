/*
 * Stores, compares and launches the program that belongs to a calendar task. Start resolves the
 * application with FindExecutable and spawns a hit with the words from SplitCommandLine in the
 * folder from GetWorkingFolder; a name that resolves to no program goes to the desktop's opener.
 * The child gets a session of its own, and either the caller or a background thread collects its
 * exit status.
 */
#include "corestore/kinds/CalExec.h"

#include "plaintools/FileSystem.h"
#include "platform/ui/opener.h"
#include "platform/wintypes/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

bool CCalExec::operator==(const CCalExec& other) const
{
    return m_bExecEnabled == other.m_bExecEnabled && m_sApplicationName == other.m_sApplicationName &&
           m_sCommandLine == other.m_sCommandLine && m_bDefaultCurrentDirectory == other.m_bDefaultCurrentDirectory &&
           m_sCurrentDirectory == other.m_sCurrentDirectory;
}

void CCalExec::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bExecEnabled << m_sApplicationName << m_sCommandLine << m_bDefaultCurrentDirectory;
        if (!m_bDefaultCurrentDirectory)
            ar << m_sCurrentDirectory;
        return;
    }
    ar >> m_bExecEnabled >> m_sApplicationName >> m_sCommandLine >> m_bDefaultCurrentDirectory;
    // We write UTF-8; older writers wrote the legacy code page.
    m_sApplicationName = StoredBytesToUtf8(m_sApplicationName);
    m_sCommandLine = StoredBytesToUtf8(m_sCommandLine);
    // The switch tells whether a folder text follows in the archive, so it is read first. Clearing
    // drops the folder of an object that is loaded a second time.
    if (m_bDefaultCurrentDirectory)
        m_sCurrentDirectory.clear();
    else
        ar >> m_sCurrentDirectory;
    m_sCurrentDirectory = StoredBytesToUtf8(m_sCurrentDirectory);
}

std::vector<std::string> CCalExec::SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool bInWord = false, bQuoted = false;
    for (char c : line) {
        // A quote starts a word even when nothing stands between the quotes, so a "b c" "" gives
        // three words, the last one empty. Quotes inside a word join the parts: x"y z" becomes xy
        // z.
        if (c == '"') {
            bQuoted = !bQuoted;
            bInWord = true;
        } else if (!bQuoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (bInWord)
                words.push_back(std::exchange(word, {}));
            bInWord = false;
        } else {
            word += c;
            bInWord = true;
        }
    }
    // The last word has no blank behind it. An unclosed quote runs to the end of the line.
    if (bInWord)
        words.push_back(word);
    return words;
}

std::string CCalExec::GetWorkingFolder() const
{
    return m_bDefaultCurrentDirectory ? FileSystem::ExtractPath(m_sApplicationName) : m_sCurrentDirectory;
}

namespace {

// The executable the name stands for: a path with a slash as it is, a bare
// name looked up on PATH; empty when it is no executable regular file.
std::string FindExecutable(const std::string& name)
{
    auto isProgram = [](const std::string& path) {
        // Folders usually carry execute bits too, hence the test for a regular file; access then
        // asks for this user.
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 &&
               ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos)
        return isProgram(name) ? name : std::string();
    const char* pPath = std::getenv("PATH");
    std::string folders = pPath ? pPath : "";
    std::size_t start = 0;
    // The comparison includes the end so that the piece after the last colon is handled too. Empty
    // pieces are skipped and do not stand for the current folder.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && isProgram(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

}  // namespace

bool CCalExec::Start(pid_t* pChild) const
{
    // Set before the first return, so the caller sees -1 whenever no child was started.
    if (pChild)
        *pChild = -1;
    if (!m_bExecEnabled || m_sApplicationName.empty())
        return false;
    const std::string program = FindExecutable(m_sApplicationName);
    if (program.empty())
        return ui::GetOpener().Open(m_sApplicationName);

    std::vector<std::string> words = SplitCommandLine(m_sCommandLine);
    // By convention the first argument is the program's name; it is passed as the record has it,
    // not as the path found.
    words.insert(words.begin(), m_sApplicationName);
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change between here and the spawn.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    const std::string folder = GetWorkingFolder();
    bool bReady = true;
    if (!folder.empty())
        bReady = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
    // The chain stops at the first failure and the spawn is then left out, but both objects are
    // still destroyed below. The child reads nothing from our input, inherits no descriptor from 3
    // up, and leaves our session.
    bReady = bReady && posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
             posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
             posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0;
    pid_t child = -1;
    const bool bStarted = bReady && posix_spawn(&child, program.c_str(), &actions, &attr, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (!bStarted)
        return false;
    if (pChild) {
        *pChild = child;
    } else {
        // The thread outlives this call, so it takes the id by value. Without the wait the ended
        // child would stay a zombie; an interrupted wait is repeated.
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return true;
}
