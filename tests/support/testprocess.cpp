/*
 * Starts a child with posix_spawn, its standard output tied to a pipe, and collects its output and
 * exit code. ReadLine and ReadAll share m_buffered, which holds bytes read past the last line
 * handed out, so ReadAll can follow ReadLine without losing output. Wait reaps the child once and
 * keeps the code; Kill, WaitFor and the destructor look at m_bWaited first, because a reaped
 * child's process number may be given to another process.
 */
#include "tests/support/testprocess.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

CChildProcess::CChildProcess(const std::vector<std::string>& argv)
{
    int fds[2];
    if (argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec, but the copy made on standard output does not, so the child
    // keeps that one alone. The parent closes its own write end after the spawn, or reads would
    // never see the end of the output.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int rc = ::posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error code. The destructor does not run when the constructor throws,
    // so the read end is closed here.
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    m_nOutFd = fds[0];
}

CChildProcess::~CChildProcess()
{
    if (!m_bWaited) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
    if (m_nOutFd >= 0)
        ::close(m_nOutFd);
}

std::string CChildProcess::ReadLine()
{
    for (;;) {
        size_t end = m_buffered.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        ssize_t n = ::read(m_nOutFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // At the end of the output a last line without a line end is still returned; the call
        // after that gives an empty string.
        if (n <= 0) {
            std::string rest;
            rest.swap(m_buffered);
            return rest;
        }
        m_buffered.append(chunk, static_cast<size_t>(n));
    }
}

std::string CChildProcess::ReadAll()
{
    std::string all;
    all.swap(m_buffered);
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(m_nOutFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return all;
        all.append(chunk, static_cast<size_t>(n));
    }
}

void CChildProcess::Kill(int signal)
{
    if (!m_bWaited)
        ::kill(m_pid, signal);
}

int CChildProcess::Wait()
{
    if (m_bWaited)
        return m_nStatus;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_bWaited = true;
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_nStatus;
}

bool CChildProcess::WaitFor(int milliseconds)
{
    if (m_bWaited)
        return true;
    // A pidfd turns readable when the child ends: no polling of waitpid.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (fd < 0)
        throw std::runtime_error("cannot watch the child");
    pollfd watched{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&watched, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (ready <= 0)
        return false;
    // poll only saw that the child ended; Wait reaps it and stores the code.
    Wait();
    return true;
}

int RunProcess(const std::vector<std::string>& argv, std::string* output)
{
    CChildProcess child(argv);
    // Reads to the end before waiting: a child with more output than the pipe holds would block in
    // its write and never exit.
    std::string all = child.ReadAll();
    if (output)
        *output = all;
    return child.Wait();
}

std::string SelfPath()
{
    std::string path(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating null, so the length it returns sets the size; a failure gives
    // an empty path.
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

bool IsLoaded(const char* part)
{
    struct Search {
        const char* part;
        bool found;
    } search {part, false};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

}  // namespace testsupport
