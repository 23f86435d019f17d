// Other processes for tests that need two of them: a program started
// without a shell, in the test's own environment (its folders), with its
// standard output read through a pipe. Main thread only.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class CChildProcess {
public:
    // Starts argv[0] (a path) with the arguments; throws when it cannot.
    explicit CChildProcess(const std::vector<std::string>& argv);
    // Kills a child that still runs and waits for it.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // The next line of its output without the line end; empty at its end.
    std::string ReadLine();
    // The rest of its output.
    std::string ReadAll();
    void Kill(int signal);
    pid_t GetPid() const { return m_pid; }
    // Waits for the end: the exit code, or 128 plus the signal that ended it.
    int Wait();
    // Waits for the end at most that long: true when it ended (Wait then
    // gives its code at once), false when it still runs.
    bool WaitFor(int milliseconds);

private:
    pid_t m_pid = -1;
    int m_nOutFd = -1;
    std::string m_buffered;
    bool m_bWaited = false;
    int m_nStatus = 0;
};

// Runs a program to its end; its output goes to output when given.
int RunProcess(const std::vector<std::string>& argv, std::string* output = nullptr);

// The path of the running test program, to run it again in a fresh process.
std::string SelfPath();

// Whether a shared object whose path holds that text is loaded in this
// process.
bool IsLoaded(const char* part);

}  // namespace testsupport
