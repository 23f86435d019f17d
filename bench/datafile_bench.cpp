// A data file of 100,000 topics (1,000 topics of 99 sub-topics each below the
// data file's item): opened and loaded into a new document, and saved in place
// after 1% of the captions changed, against reading the file's bytes alone
// (cat to /dev/null) and copying them (cp) in the same run. The ratios are
// printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTopics = 1000;
constexpr int kPerTopic = 99;

std::string g_Folder;
std::string g_Path;

bool Load(CDataFileDocument& doc)
{
    return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk);
}

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/datafile-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/big.wd3";
    CDataFileDocument doc;
    for (int t = 0; t < kTopics; ++t) {
        auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int n = 0; n < kPerTopic; ++n) {
            auto* pItem = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
            pItem->SetCaption("Item " + std::to_string(n) + " of topic " + std::to_string(t));
            pTopic->AddNode(pItem);
        }
    }
    if (FAILED(doc.Create(g_Path)))
        std::abort();
}

int RunTool(const char* const argv[])
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

void BM_CatToDevNull(benchmark::State& state)
{
    for (auto _ : state) {
        const char* argv[] = {"/bin/sh", "-c", "exec /bin/cat \"$0\" > /dev/null", g_Path.c_str(), nullptr};
        if (RunTool(argv) != 0)
            state.SkipWithError("cat failed");
    }
}

void BM_OpenAndLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
    }
}

void BM_CopyWithCp(benchmark::State& state)
{
    const std::string copy = g_Folder + "/copy.wd3";
    for (auto _ : state) {
        const char* argv[] = {"/bin/cp", g_Path.c_str(), copy.c_str(), nullptr};
        if (RunTool(argv) != 0)
            state.SkipWithError("cp failed");
    }
}

// Loading is outside the measured time; the save of 1,000 changed captions
// (one in every hundred items) in place is measured.
void BM_SaveOnePercentChanged(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CDataFileDocument>();
        if (!Load(*doc)) {
            state.SkipWithError("load failed");
            break;
        }
        for (int t = 0; t < kTopics; ++t) {
            auto* pItem = dynamic_cast<CElement*>(doc->GetFileItem()->GetNode(t, 0)->GetNode(round % kPerTopic, 0));
            pItem->SetCaption("Changed " + std::to_string(round) + " of " + std::to_string(t));
        }
        ++round;
        state.ResumeTiming();
        if (FAILED(doc->Save()))
            state.SkipWithError("save failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveOnePercentChanged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    benchmark::Initialize(&argc, argv);
    CRatioReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.PrintRatios("Ratios against the file's bytes alone, this run (" + std::to_string(kTopics * (kPerTopic + 1)) +
                              " topics):",
                          {{"BM_OpenAndLoad/iterations:3", "BM_CatToDevNull/iterations:10"},
                           {"BM_SaveOnePercentChanged/iterations:3", "BM_CopyWithCp/iterations:10"}});
    std::filesystem::remove_all(g_Folder);
    benchmark::Shutdown();
    return 0;
}
