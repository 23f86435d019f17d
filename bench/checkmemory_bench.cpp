// The peak memory of `qbx check` on a data file of 100,000 topics (1,000
// topics of 99 sub-topics each): the program runs as a child process, and
// its largest resident set (wait4's rusage) is given per item. The same
// check of a file of one topic gives what the program takes before any
// item (its libraries, mostly): the peak of the large file less that one,
// per item, is what an item itself costs. Both are printed, the whole peak
// as the goal's measure. Medians of the repetitions.
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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
std::string g_SmallPath;

// The files are written by a child process: a child forked later starts
// with this process's resident pages counted in its peak (Linux keeps the
// peak across exec), so this one must stay small.
bool MakeFiles()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/checkmemory-bench-" + std::to_string(::getpid());
    for (const char* sub : {"/config", "/data", "/runtime"})
        std::filesystem::create_directories(g_Folder + sub);
    std::filesystem::permissions(g_Folder + "/runtime", std::filesystem::perms::owner_all);
    g_Path = g_Folder + "/big.wd3";
    g_SmallPath = g_Folder + "/small.wd3";
    pid_t pid = ::fork();
    if (pid == 0) {
        benchfixtures::WriteTopicsFile(g_Path, kTopics, kPerTopic);
        benchfixtures::WriteTopicsFile(g_SmallPath, 1, 0);
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs qbx check on the file in folders of its own; its largest resident
// set in bytes, or -1 when it failed.
long CheckPeakBytes(const std::string& path)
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
        ::execl(QBX_PROGRAM, QBX_PROGRAM, "check", path.c_str(), static_cast<char*>(nullptr));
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
    long start = 0;
    for (auto _ : state) {
        start = CheckPeakBytes(g_SmallPath);
        peak = CheckPeakBytes(g_Path);
        if (peak < 0 || start < 0)
            state.SkipWithError("qbx check failed");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["one_topic_MiB"] = static_cast<double>(start) / (1 << 20);
    state.counters["bytes_per_item"] = static_cast<double>(peak) / kItems;
    state.counters["item_bytes"] = static_cast<double>(peak - start) / (kItems - 1);
}

BENCHMARK(BM_CheckPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    if (!MakeFiles()) {
        std::filesystem::remove_all(g_Folder);
        std::fprintf(stderr, "checkmemory_bench: cannot write the data files\n");
        return 1;
    }
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Peak memory, median of this run:",
                             {{"qbx check of 100,000 topics, bytes of peak memory an item", "BM_CheckPeakMemory",
                               nullptr, 600.0, "bytes_per_item"},
                              {"the same less the peak of a one-topic file, an item (what it costs itself)",
                               "BM_CheckPeakMemory", nullptr, 300.0, "item_bytes"}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
