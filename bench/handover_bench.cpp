// One quillbox a user: 100 later quillboxes handing a request to a running
// one, against starting quillbox offscreen and ending it 100 times, in the
// same run and in private folders. The goal is printed at the end.
#include "servers/sendto/HandOver.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to each started quillbox, which so inherits the private folders main puts into the
// environment.
extern char** environ;

namespace {

constexpr int kRuns = 100;

pid_t Start(const std::vector<std::string>& arguments)
{
    // The first entry is both the program's path for posix_spawn and its own argv[0]. The casts
    // are needed for the parameter type; the strings belong to the caller's vector, which lasts
    // beyond the call.
    std::vector<char*> argv = {const_cast<char*>(QUILLBOX_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output of the started programs is dropped, so it does not mix with the benchmark's
    // report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number, with 0 for success, and does not report through errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    // A signal can interrupt waitpid, so the call is repeated until it gives the status.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // Follows the shell's convention: an exit gives its own code, a death by SIGTERM gives 128 +
    // 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::size_t Listed()
{
    const std::string path = sendtolib::GetHandOverFolder() + "/" + sendtolib::kListingName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return 0;
    // The buffer has the full listing size and is then cut to the bytes read, so the parser gets
    // no padding from here. A missing or unreadable file counts as nobody listed.
    std::string bytes(sendtolib::kListingSize, '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return sendtolib::ParseListing(bytes).size();
}

// Waits until the running quillboxes listed are as many.
bool WaitListed(std::size_t count)
{
    // 3000 tries with 2 ms between them give up after at least 6 seconds. The count has to match
    // exactly, so one quillbox too many also keeps it waiting.
    for (int i = 0; i < 3000; ++i) {
        if (Listed() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void BM_HandOverToTheRunningOne(benchmark::State& state)
{
    // Started and listed before the timing: without a running one, the later quillboxes would have
    // nobody to hand their request to.
    const pid_t first = Start({});
    if (first < 0 || !WaitListed(1)) {
        state.SkipWithError("the first quillbox did not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            // Each later quillbox has to exit with 0 before the next one starts, so the hand-overs
            // are timed one after another.
            const pid_t later = Start({"--compose"});
            if (later < 0 || Wait(later) != 0) {
                state.SkipWithError("a hand-over failed");
                break;
            }
        }
    }
    // Ends the first one and waits until the listing is empty. An entry left over would satisfy
    // the next WaitListed(1) before the new quillbox is up.
    kill(first, SIGTERM);
    Wait(first);
    WaitListed(0);
}

void BM_StartAndEndOffscreen(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const pid_t pid = Start({});
            if (pid < 0 || !WaitListed(1)) {
                state.SkipWithError("quillbox did not start");
                break;
            }
            kill(pid, SIGTERM);
            // The exit code has to be 0, so a quillbox that handles SIGTERM and ends by itself
            // passes, while one killed by the signal gives 143 and stops the benchmark. The wait
            // for an empty listing is part of the timed cycle.
            if (Wait(pid) != 0 || !WaitListed(0)) {
                state.SkipWithError("quillbox did not end cleanly");
                break;
            }
        }
    }
}

// The work happens in other processes, whose CPU time is not that of this one, so real time is
// measured.
BENCHMARK(BM_HandOverToTheRunningOne)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_StartAndEndOffscreen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->DisplayAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/qbx-handover-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const std::string top = pattern;
    for (const char* sub : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(top + "/" + sub);
    // A runtime folder is meant to be open to its owner alone, so the rights left by the process's
    // mask are replaced.
    std::filesystem::permissions(top + "/runtime", std::filesystem::perms::owner_all);
    // Set before the first start, so that the children and this process's own look at the listing
    // work from the same folders.
    setenv("HOME", (top + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (top + "/runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("A request handed to a running quillbox against a start and end of one, medians of "
                             "this run (100 each):",
                             {{"times faster than a start", "BM_HandOverToTheRunningOne", "BM_StartAndEndOffscreen", 3,
                               nullptr, false, true}});
    });
    std::filesystem::remove_all(top);
    return status;
}
