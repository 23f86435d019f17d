// The desktop action loop's steps a second: one seeded walk of a user's
// commands through the real frame offscreen (keys, menus, the Selector's
// caption editor, note windows, pinned bars, saves, restarts; qbx's checks
// of the file left out), against the same steps on the loop's plain model
// of the tree alone, no windows, in the same run. Reported as a ratio, no
// limit: what the windows and the file cost a step.
#include "host/tests/actionloop.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSeed = 7;
constexpr int kSteps = 120;

const std::vector<actionloop::Step>& Steps()
{
    static const std::vector<actionloop::Step> steps = actionloop::RandomSteps(kSeed, kSteps);
    return steps;
}

void BM_DesktopSteps(benchmark::State& state)
{
    actionloop::CActionLoop loop;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // A step the desktop does not take as the model says ends the walk.
        if (const auto failure = loop.Run(Steps(), false, true)) {
            state.SkipWithError(("step " + std::to_string(failure->step) + ": " + failure->what.substr(0, 200)).c_str());
            break;
        }
        steps += kSteps;
    }
    state.counters["items_changed"] = static_cast<double>(steps);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// The start file's items, as the loop's model keeps them.
actionloop::Item StartTree()
{
    actionloop::Item root;
    root.kind = "File";
    root.id = "root";
    auto item = [](const char* kind, const char* caption, const char* text, const char* id) {
        actionloop::Item made;
        made.kind = kind;
        made.caption = caption;
        made.text = text;
        made.id = id;
        return made;
    };
    actionloop::Item garden = item("Topic", "Garden", "", "garden");
    garden.children = {item("Note", "Beet", "radish", "beet"), item("Note", "Kale", "leaf", "kale")};
    root.children = {garden, item("Note", "Plan", "March", "plan")};
    return root;
}

void BM_ModelSteps(benchmark::State& state)
{
    std::int64_t steps = 0;
    std::size_t written = 0;
    for (auto _ : state) {
        actionloop::CModelWalk walk(StartTree());
        walk.Run(Steps());
        written += walk.Written();
        benchmark::DoNotOptimize(walk.Tree().children.size());
        steps += kSteps;
    }
    state.counters["items_changed"] = static_cast<double>(steps);
    state.counters["bytes_written"] = static_cast<double>(written);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(3, {{"BM_ModelSteps", BM_ModelSteps,
                       [](benchmark::internal::Benchmark* b) { b->Iterations(2000)->Unit(benchmark::kMicrosecond); }},
                      {"BM_DesktopSteps", BM_DesktopSteps,
                       [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }}});
    return true;
}();

// Folders of the run's own: the settings, the data file and the runtime
// folder the desktop program uses.
bool OwnFolders()
{
    char pattern[] = "/tmp/action-loop-bench-XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    if (!folder)
        return false;
    const std::string base = folder;
    for (const char* name : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base + "/" + name);
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (base + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!OwnFolders() || !gdi::EnsureGuiApplication())
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("The desktop's steps against the model's alone, the median of the pairs of this run:",
                              {{"BM_DesktopSteps", "BM_ModelSteps"}});
    });
}
