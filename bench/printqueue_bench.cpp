// Jobs handed to a print service: 200 one-page PDF jobs given to a private
// cupsd's queue (in front of ippeveprinter, as the tests start them) through
// platform/printers, against Debian's lp handing over the same document 200
// times in the same run.
#include "bench/ratio_reporter.h"

#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/printers/printers.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Starts a print service once through a script, writes a one-page PDF, and times handing that file
// over again and again, in process on one side and with a new lp process per job on the other.
// Service() does the setup on first use, and both benchmarks check its ready flag before timing.
// The constructor puts the service's address into this process's environment, and Run passes that
// environment on to its children, so both sides reach the same queue. The service is stopped when
// the static object is destroyed at exit.
extern char** environ;

namespace {

constexpr int kJobs = 200;

// Runs a program to its end and returns its exit code, or -1 when the pipe, the start or the wait
// fails or a signal ended it. argv must not be empty, and argv[0] needs the full path, as
// posix_spawn does not search PATH. Output is appended to what the string already holds.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    int fds[2];
    // Close-on-exec, so that the daemons the script leaves running do not
    // hold the pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not inherit close-on-exec, so the program keeps its standard
    // output while both original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n = 0;
    // Reading goes on even when nobody wants the output, or a talkative child could block on a
    // full pipe. The end is seen only once the parent's own write end is closed, as done above.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        if (output)
            output->append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    // The start is checked first, so a failed one never reaches waitpid with a pid of -1, which
    // would wait for any child.
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The private print service and the one-page document of the jobs.
struct CService {
    CService()
    {
        // An array, since mkdtemp replaces the X's in place.
        char made[] = "/tmp/qbx-printqueue-XXXXXX";
        if (!::mkdtemp(made))
            return;
        folder = made;
        std::string output;
        if (Run({"/bin/bash", QBX_CUPS_TEST_SERVER, "start", folder}, &output) != 0)
            return;
        // The first line of the script's output is the server address; without a line break the
        // whole output is taken. It must be exported before the first call that talks to the
        // queue.
        const std::string socket = output.substr(0, output.find('\n'));
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        document = folder + "/page.pdf";
        CDC dc;
        DEVMODEA dm{};
        // dmFields tells which members of the structure count; the paper and orientation would
        // otherwise be ignored.
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        dm.dmPaperSize = DMPAPER_LETTER;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        if (!dc.CreateDC(printers::kFilePrinterDriver, "PDF", "FILE:", &dm))
            return;
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = "Bench";
        info.lpszOutput = document.c_str();
        dc.StartDoc(&info);
        dc.StartPage();
        dc.TextOut(600, 600, "One page handed to the print service");
        dc.EndPage();
        // Set last, so any early return above leaves it false. The defaults are asked for only
        // after the PDF has been finished.
        ready = dc.EndDoc() > 0 && printers::GetPrinterDefaults("TestPrinter", defaults);
    }
    ~CService()
    {
        // An empty folder means that nothing was started. After a failed start the folder is set,
        // and the script is still told to stop.
        if (!folder.empty())
            Run({"/bin/bash", QBX_CUPS_TEST_SERVER, "stop", folder});
    }

    std::string folder;
    std::string document;
    printers::CPrinterDefaults defaults;
    bool ready = false;
};

CService& Service()
{
    // An object and not a leaked pointer: its destructor has to run at exit to stop the service.
    static CService service;
    return service;
}

void BM_PrintersHandOver200(benchmark::State& state)
{
    CService& service = Service();
    if (!service.ready) {
        state.SkipWithError("no private print service");
        return;
    }
    for (auto _ : state) {
        for (int job = 0; job < kJobs; ++job) {
            if (printers::PrintFile("TestPrinter", service.document, "Bench", &service.defaults.devMode) == 0) {
                state.SkipWithError("the queue refused a job");
                return;
            }
        }
    }
}

void BM_LpHandOver200(benchmark::State& state)
{
    CService& service = Service();
    if (!service.ready) {
        state.SkipWithError("no private print service");
        return;
    }
    for (auto _ : state) {
        for (int job = 0; job < kJobs; ++job) {
            // Starting the lp process and waiting for it is part of the measured cost of every
            // job.
            if (Run({"/usr/bin/lp", "-d", "TestPrinter", "-t", "Bench", service.document}) != 0) {
                state.SkipWithError("lp failed");
                return;
            }
        }
    }
}

// One iteration already hands over all 200 jobs, so the time reported is for the whole batch.
BENCHMARK(BM_PrintersHandOver200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LpHandOver200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    gdi::EnsureGuiApplication();
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // A limit of 1.0 means that the batch may take no longer than it does with lp.
        collector.PrintGoals("Print service, medians of this run:",
                             {{"200 one-page jobs handed to a queue through platform/printers, against lp",
                               "BM_PrintersHandOver200", "BM_LpHandOver200", 1.0}});
    });
}
