// A folder of 20,000 files listed into a folder link (a file link made for
// each entry) against reading the same folder with readdir, medians of
// repetitions in one run.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kEntries = 20000;
constexpr int kRepetitions = 5;

const std::string& Folder()
{
    // The files are made once, on the first call, before either timed loop; the benchmarks and
    // main then share the path.
    static const std::string folder = [] {
        std::string f = xdg::GetPrivateTempFolder() + "/folderlink-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(f);
        for (int i = 0; i < kEntries; ++i) {
            // A file that cannot be made is passed over here and shows up later, when the
            // benchmarks compare their counts with kEntries.
            if (std::FILE* p = std::fopen((f + "/entry " + std::to_string(i) + ".txt").c_str(), "w"))
                std::fclose(p);
        }
        return f;
    }();
    return folder;
}

void BM_ReaddirFolder(benchmark::State& state)
{
    const std::string& folder = Folder();
    for (auto _ : state) {
        DIR* pDir = ::opendir(folder.c_str());
        int n = 0;
        while (const dirent* pEntry = ::readdir(pDir)) {
            // Copying the name into a string gives the baseline a little work for each entry, and
            // DoNotOptimize keeps the compiler from dropping it.
            std::string name = pEntry->d_name;
            benchmark::DoNotOptimize(name);
            ++n;
        }
        ::closedir(pDir);
        // readdir also returns "." and "..", so a whole folder gives 20,002 entries.
        if (n != kEntries + 2)
            state.SkipWithError("the folder is not whole");
    }
}

void BM_ExpandFolderLink(benchmark::State& state)
{
    const std::string& folder = Folder();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new document and a new link, so OnExpand starts from a link that
        // has not been expanded. Only OnExpand itself is timed.
        auto pDoc = std::make_unique<CDataFileDocument>();
        auto* pLink = dynamic_cast<CFolderLinkNode*>(pDoc->GetDocument().CreateNode(NT_FOLDER_LINK, false));
        pLink->SetFilePath(folder);
        pDoc->GetFileItem()->AddNode(pLink);
        state.ResumeTiming();
        pLink->OnExpand(nullptr, nullptr);
        state.PauseTiming();
        // Exactly kEntries, without the two extra of the readdir count: the link must not hold "."
        // and "..".
        if (pLink->GetChildrenCount() != kEntries)
            state.SkipWithError("the folder link is not whole");
        // The document with its 20,000 links is destroyed while the clock is still paused.
        pDoc.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReaddirFolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
// One expansion for each repetition, so the median is taken over five single expansions.
BENCHMARK(BM_ExpandFolderLink)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // The goal is set on the first median divided by the second: if readdir took 5 ms, a ratio
        // of 40.0 would be 200 ms for the expansion.
        collector.PrintGoals("Folder links, medians of this run:",
                             {{"expand a folder link of 20,000 files / readdir of the folder", "BM_ExpandFolderLink",
                               "BM_ReaddirFolder", 40.0}});
    });
    // If a filter on the command line kept both benchmarks from running, this call makes the
    // folder first and then removes it.
    std::filesystem::remove_all(Folder());
    return status;
}
