// Removing a calendar topic of 10,000 tasks with two calendar windows open
// on the calendar (each takes the topic's appointments out of its planner)
// against the same removal with no window open, in the same run.
#include "itempanes/calendar/CalendarWnd.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/gdi/gdi.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times the removal of one month topic, with a number of calendar windows open that the benchmark
// chooses. Each pass needs a new data file, since the removal uses up its topic: CFile builds it
// and finds the topic, RemoveTopic opens the windows, removes the topic and takes the windows
// down. The timer is paused while the file and the windows are made. The calendar options are
// shared by the whole program and have to be set before the first window is made.
constexpr int kTasks = 10000;

// A data file with one calendar whose month topic holds the tasks.
struct CFile {
    // Owns the document; the two pointers below lead into it and are good for as long as it lives.
    std::unique_ptr<CDataFileDocument> doc;
    CCalendarNode* calendar = nullptr;
    CNode* topic = nullptr;

    explicit CFile(const std::string& path)
    {
        doc = std::make_unique<CDataFileDocument>();
        if (doc->Create(path) != S_OK)
            std::abort();
        calendar = dynamic_cast<CCalendarNode*>(doc->GetDocument().CreateNode(NT_CALENDAR, true));
        doc->GetFileItem()->AddNode(calendar);
        CCalendarTaskNode* last = nullptr;
        for (int i = 0; i < kTasks; ++i) {
            // May has 31 days, so each date is real and all the tasks fall in one month. The last
            // one, 9999, is on the 18th at 10:22: 9999 % 31 is 17, 9999 % 12 is 3 and 9999 / 31 is
            // 322, which leaves 22 minutes.
            const COleDateTime start(2030, 5, 1 + i % 31, 7 + i % 12, (i / 31) % 60, 0);
            CTask task(start, start + COleDateTimeSpan(0, 0, 30, 0), "Task " + std::to_string(i),
                       BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
            last = calendar->InsertTask(task);
        }
        // Climbs from the last task to the month topic above it. With no task inserted the topic
        // stays null, which the removal tests for.
        for (CNode* node = last; node; node = node->GetParent())
            if (auto* month = dynamic_cast<CCalendarTopicNode*>(node);
                month && month->GetTopicType() == CCalendarTopic::CTT_MONTH)
                topic = month;
    }
};

// Made again for each benchmark, which removes it at its end.
std::string Folder()
{
    // The process number keeps two runs at the same time out of each other's files.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("qbx-calendartopic-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    return folder;
}

void RemoveTopic(benchmark::State& state, int windows)
{
    CCalendarOptions options;
    options.SetDefaults();
    SetCalendarOptions(&options);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The window count and the pass number make the name, as in bench2-1.wd3, so no pass meets
        // the file of an earlier one.
        CFile file(Folder() + "/bench" + std::to_string(windows) + "-" + std::to_string(run++) + ".wd3");
        CWnd host;
        host.CreateEx(0, WS_POPUP, "Bench", CRect(0, 0, 900, 700), nullptr, 0);
        std::vector<std::unique_ptr<CCalendarWnd>> open;
        for (int i = 0; i < windows; ++i) {
            auto wnd = std::make_unique<CCalendarWnd>();
            wnd->SetNode(file.calendar);
            wnd->Create(WS_CHILD | WS_VISIBLE, 0, CRect(0, 0, 880, 680), &host, static_cast<UINT>(100 + i));
            open.push_back(std::move(wnd));
        }
        state.ResumeTiming();
        // The null test comes first, as the topic's ID is read in the same condition.
        if (!file.topic || !file.doc->GetDocument().RemoveNode(file.topic->GetID(), false))
            state.SkipWithError("the topic could not be removed");
        state.PauseTiming();
        for (auto& wnd : open)
            wnd->DestroyWindow();
        host.DestroyWindow();
        // The next pass begins by pausing, so the timer has to be running again here.
        state.ResumeTiming();
    }
    // The options are a local of this function, so the shared pointer is cleared before they go.
    SetCalendarOptions(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

// The host window is made here too, so the two benchmarks differ by the calendar windows alone.
void BM_RemoveTopicWithoutWindows(benchmark::State& state) { RemoveTopic(state, 0); }
void BM_RemoveTopicWithTwoWindows(benchmark::State& state) { RemoveTopic(state, 2); }

BENCHMARK(BM_RemoveTopicWithoutWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveTopicWithTwoWindows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio of removing a calendar topic of " + std::to_string(kTasks) +
                                  " tasks with two calendar windows open to the same with none, this run",
                              {{"BM_RemoveTopicWithTwoWindows", "BM_RemoveTopicWithoutWindows"}});
    });
}
