// How the item tree scales with its shape, medians of repetitions in one run:
// - a data file whose one topic holds 99,999 children, closed, against one
//   whose topic holds 9,999 (the load is not measured): closing is linear
//   when the first takes about ten times the second;
// - the item tree of a chain 1,000 items deep read into a new document,
//   against the tree of 1,000 items ten levels deep at most (10 topics of 99
//   items each): reading is linear in the items when the two are alike.
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRepetitions = 7;
constexpr int kChainDepth = 1000;

std::string Folder()
{
    static const std::string folder = [] {
        std::string f = xdg::GetPrivateTempFolder() + "/treescale-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

CElement* NewTopic(CQBX& doc, const std::string& caption)
{
    auto* pTopic = dynamic_cast<CElement*>(doc.CreateNode(NT_TOPIC, false));
    pTopic->SetCaption(caption);
    return pTopic;
}

// A data file of one topic with that many children, written once.
const std::string& SiblingsFile(int nChildren)
{
    static std::map<int, std::string> s_Paths;
    std::string& path = s_Paths[nChildren];
    if (path.empty()) {
        path = Folder() + "/siblings-" + std::to_string(nChildren) + ".wd3";
        CDataFileDocument doc;
        CElement* pTopic = NewTopic(doc.GetDocument(), "Folder");
        doc.GetFileItem()->AddNode(pTopic);
        for (int i = 0; i < nChildren; ++i)
            pTopic->AddNode(NewTopic(doc.GetDocument(), "Message " + std::to_string(i)));
        if (FAILED(doc.Create(path)))
            std::abort();
    }
    return path;
}

void BM_CloseSiblings(benchmark::State& state)
{
    const int nChildren = static_cast<int>(state.range(0));
    const std::string& path = SiblingsFile(nChildren);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CDataFileDocument>();
        if (!doc->Open(path, CDataFileDocument::Questions::DontAsk) ||
            doc->GetFileItem()->GetNode(0, 0)->GetChildrenCount(0) != nChildren) {
            state.SkipWithError("load failed");
            break;
        }
        state.ResumeTiming();
        doc->Close();
        state.PauseTiming();
        if (doc->GetFileItem()->GetChildrenCount(0) != 0)
            state.SkipWithError("the items stayed");
        doc.reset();
        state.ResumeTiming();
    }
}

// The encoded item tree of a document built by the function.
template <class Build>
std::vector<BYTE> TreeOf(Build build)
{
    CDataFileDocument doc;
    build(doc.GetDocument(), doc.GetFileItem());
    CTreeSerializer writer({doc.GetFileItem()}, &doc.GetSaveLoad());
    return writer.WriteTree();
}

const std::vector<BYTE>& DeepTree()
{
    static const std::vector<BYTE> bytes = TreeOf([](CQBX& doc, CNode* pFile) {
        CNode* pParent = pFile;
        for (int i = 0; i < kChainDepth; ++i) {
            CElement* pItem = NewTopic(doc, "Level " + std::to_string(i));
            pParent->AddNode(pItem);
            pParent = pItem;
        }
    });
    return bytes;
}

const std::vector<BYTE>& ShallowTree()
{
    static const std::vector<BYTE> bytes = TreeOf([](CQBX& doc, CNode* pFile) {
        for (int t = 0; t < kChainDepth / 100; ++t) {
            CElement* pTopic = NewTopic(doc, "Topic " + std::to_string(t));
            pFile->AddNode(pTopic);
            for (int i = 0; i < 99; ++i)
                pTopic->AddNode(NewTopic(doc, "Item " + std::to_string(i)));
        }
    });
    return bytes;
}

void ReadTree(benchmark::State& state, const std::vector<BYTE>& bytes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pFile = std::make_unique<CDataFileDocument>();
        state.ResumeTiming();
        benchfixtures::ReadTreeInto(*pFile, bytes);
        state.PauseTiming();
        if (pFile->GetFileItem()->CalcTreeSize(false) != kChainDepth + 1)
            state.SkipWithError("the tree did not come back whole");
        pFile.reset();
        state.ResumeTiming();
    }
}

void BM_ReadDeepChain(benchmark::State& state)
{
    ReadTree(state, DeepTree());
}

void BM_ReadShallowTree(benchmark::State& state)
{
    ReadTree(state, ShallowTree());
}

BENCHMARK(BM_CloseSiblings)->Arg(9999)->Arg(99999)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadShallowTree)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadDeepChain)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals(
            "Scaling, medians of this run:",
            {{"close 99,999 siblings / 9,999 siblings", "BM_CloseSiblings/99999", "BM_CloseSiblings/9999", 12.0},
             {"read a chain 1,000 deep / 1,000 items of a shallow tree", "BM_ReadDeepChain", "BM_ReadShallowTree",
              2.0}});
    });
    std::filesystem::remove_all(Folder());
    return status;
}
