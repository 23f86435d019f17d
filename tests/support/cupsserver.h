// A private print service for a test: cupsd in front of ippeveprinter, on
// 127.0.0.1 with free ports, started by tests/support/cups-test-server in
// a folder of its own in /tmp (removed by Stop), with one queue "TestPrinter" (IPP Everywhere), the
// default. Start points this process's CUPS_SERVER at it, so it must run
// before the process first asks libcups. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class CCupsServer {
public:
    CCupsServer() = default;
    ~CCupsServer() { Stop(); }
    CCupsServer(const CCupsServer&) = delete;
    CCupsServer& operator=(const CCupsServer&) = delete;

    // False (with the script's output in why) when it could not start.
    bool Start(std::string* why = nullptr);
    void Stop();
    void StopCupsd();
    void RestartCupsd();

    const std::string& Folder() const { return m_folder; }
    // ipp://localhost:PORT/ipp/print, the printer behind the queue.
    std::string PrinterUri() const;
    // lpadmin with these arguments against the private cupsd; its exit code.
    int Admin(const std::vector<std::string>& args) const;

    // The printer's jobs as ipptool reports them: job-name, copies,
    // job-state and media-col, one map a job, oldest first.
    std::vector<std::map<std::string, std::string>> PrinterJobs() const;
    // The documents the printer received, oldest first.
    std::vector<std::string> SpooledDocuments() const;
    // Waits (at most 30 s) until the printer has completed count jobs.
    bool WaitForJobs(std::size_t count) const;

private:
    std::string m_folder;
    std::string m_port;
    bool m_bRunning = false;
};

}  // namespace testsupport
