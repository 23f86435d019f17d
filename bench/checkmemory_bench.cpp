// The peak memory of `qbx check` on a data file of 100,000 topics (1,000
// topics of 99 sub-topics each): the program runs as a child process, and
// its largest resident set (wait4's rusage) is given per item. The median
// of the repetitions is printed against the goal at the end.
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTopics = 1000;
constexpr int kPerTopic = 99;
constexpr int kItems = kTopics * (kPerTopic + 1);

std::string g_Folder;
std::string g_Path;

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/checkmemory-bench-" + std::to_string(::getpid());
    for (const char* sub : {"/config", "/data", "/runtime"})
        std::filesystem::create_directories(g_Folder + sub);
    std::filesystem::permissions(g_Folder + "/runtime", std::filesystem::perms::owner_all);
    g_Path = g_Folder + "/big.wd3";
    benchfixtures::WriteTopicsFile(g_Path, kTopics, kPerTopic);
}

// Runs qbx check on the file in folders of its own; its largest resident
// set in bytes, or -1 when it failed.
long CheckPeakBytes()
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", g_Folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (g_Folder + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (g_Folder + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (g_Folder + "/runtime").c_str(), 1);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execl(QBX_PROGRAM, QBX_PROGRAM, "check", g_Path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss * 1024L;
}

void BM_CheckPeakMemory(benchmark::State& state)
{
    long peak = 0;
    for (auto _ : state) {
        peak = CheckPeakBytes();
        if (peak < 0)
            state.SkipWithError("qbx check failed");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["bytes_per_item"] = static_cast<double>(peak) / kItems;
}

BENCHMARK(BM_CheckPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Peak memory, median of this run:",
                             {{"qbx check of 100,000 topics, bytes of peak memory an item", "BM_CheckPeakMemory",
                               nullptr, 600.0, "bytes_per_item"}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
