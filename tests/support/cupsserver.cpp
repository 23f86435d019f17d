/*
 * Runs a private print service through a shell script, points this process's libcups at it and
 * reads back what the printer got. Start has to succeed first: it fills m_folder and m_port, from
 * which the other calls build their paths and the printer's URI. Jobs come from ipptool and
 * documents from the spool folder, both from the printer behind the queue, so they can be read
 * without going through cupsd. WaitForJobs polls the two together.
 */
#include "tests/support/cupsserver.h"

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <sstream>
#include <thread>

namespace testsupport {
namespace {

int Script(const std::string& command, const std::string& folder, std::string* output = nullptr)
{
    return RunProcess({"/bin/bash", QBX_CUPS_TEST_SERVER, command, folder}, output);
}

}  // namespace

bool CCupsServer::Start(std::string* why)
{
    // Not below the tests' own folder: the service's filters run as user lp
    // and must reach the queue's files.
    char folder[] = "/tmp/qbx-cups-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template is a writable array, not a
    // pointer to a literal.
    if (!::mkdtemp(folder)) {
        if (why)
            *why = "cannot make a folder in /tmp";
        return false;
    }
    m_folder = folder;
    std::string output;
    const int code = Script("start", m_folder, &output);
    // Set before the result is judged, so a start that failed halfway is still cleaned up by Stop
    // or the destructor.
    m_bRunning = true;
    std::istringstream lines(output);
    std::string socket;
    // The script prints the socket on its first line and the port on its second; on failure the
    // same output becomes the reason.
    std::getline(lines, socket);
    std::getline(lines, m_port);
    if (code != 0 || socket.empty() || m_port.empty()) {
        if (why)
            *why = "cups-test-server: " + output;
        return false;
    }
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    // A libcups already loaded (Qt's printing loads it) keeps the server it
    // found first for the thread: it is told again.
    if (void* cups = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using SetServer = void (*)(const char*);
        // RTLD_NOLOAD gives a handle only if the library is already in the process; the dlclose
        // below just drops the reference this took.
        if (auto setServer = reinterpret_cast<SetServer>(::dlsym(cups, "cupsSetServer")))
            setServer(socket.c_str());
        ::dlclose(cups);
    }
    return true;
}

void CCupsServer::Stop()
{
    // The destructor's call after an explicit Stop finds the flag down and does nothing.
    if (m_bRunning)
        Script("stop", m_folder);
    m_bRunning = false;
}

void CCupsServer::StopCupsd() { Script("stop-cupsd", m_folder); }

void CCupsServer::RestartCupsd() { Script("restart-cupsd", m_folder); }

std::string CCupsServer::PrinterUri() const { return "ipp://localhost:" + m_port + "/ipp/print"; }

int CCupsServer::Admin(const std::vector<std::string>& args) const
{
    // No server is named here: lpadmin takes it from CUPS_SERVER, which Start has set.
    std::vector<std::string> argv {"/usr/sbin/lpadmin"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
}

std::vector<std::map<std::string, std::string>> CCupsServer::PrinterJobs() const
{
    const std::string test = m_folder + "/get-jobs.test";
    WriteFile(test, "{\n"
                    "  OPERATION Get-Jobs\n"
                    "  GROUP operation-attributes-tag\n"
                    "  ATTR charset attributes-charset utf-8\n"
                    "  ATTR naturalLanguage attributes-natural-language en\n"
                    "  ATTR uri printer-uri $uri\n"
                    "  ATTR keyword which-jobs all\n"
                    "  ATTR keyword requested-attributes job-id,job-name,copies,job-state,media-col\n"
                    "  STATUS successful-ok\n"
                    "  DISPLAY job-id\n  DISPLAY job-name\n  DISPLAY copies\n  DISPLAY job-state\n"
                    "  DISPLAY media-col\n"
                    "}\n");
    std::string output;
    RunProcess({"/usr/bin/ipptool", "-c", PrinterUri(), test}, &output);
    std::vector<std::map<std::string, std::string>> jobs;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);   // the header
    // Same order as the DISPLAY lines above, which ipptool's CSV columns follow; media-col comes
    // last and is read apart.
    static const char* const kNames[] = {"job-id", "job-name", "copies", "job-state"};
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> job;
        std::size_t at = 0;
        for (const char* name : kNames) {
            // For "12,report,2,completed,x" the commas give 12, report, 2 and completed. On a
            // short line the position stays at the end, so the remaining names get empty texts and
            // at() below still finds every key.
            const std::size_t comma = line.find(',', at);
            job[name] = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? line.size() : comma + 1;
        }
        // The whole rest of the line, so commas inside media-col do not cut it.
        job["media-col"] = line.substr(std::min(at, line.size()));
        jobs.push_back(job);
    }
    // Compared as numbers: as text, job 10 would come before job 9.
    std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
        return std::atoi(a.at("job-id").c_str()) < std::atoi(b.at("job-id").c_str());
    });
    return jobs;
}

std::vector<std::string> CCupsServer::SpooledDocuments() const
{
    // Named "<job>-<name>.pdf" by the printer.
    std::vector<std::pair<int, std::string>> found;
    const std::string spool = m_folder + "/ipp-spool";
    if (DIR* dir = ::opendir(spool.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // atoi stops at the dash, so "12-report.pdf" sorts under 12.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                found.emplace_back(std::atoi(name.c_str()), spool + "/" + name);
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& [job, path] : found)
        paths.push_back(path);
    return paths;
}

bool CCupsServer::WaitForJobs(std::size_t count) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t completed = 0;
        for (const auto& job : PrinterJobs())
            completed += job.at("job-state") == "completed";
        // A count of 0 is met in the first round. The deadline is looked at only between rounds,
        // so a slow ipptool can stretch the wait.
        if (completed >= count && SpooledDocuments().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace testsupport
