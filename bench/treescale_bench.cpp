// How the item tree scales with its shape, each goal the median of the ratios
// of pairs run alternately in one run:
// - a data file whose one topic holds 99,999 children, closed, against one
//   whose topic holds 9,999 (the load is not measured; the large one is
//   closed 3 times a round and the small one 30, so that both sides last
//   about as long): closing is linear when the first takes about ten times
//   the second;
// - one sibling in the middle of 100,000 deleted into the recycle bin as a
//   user deletes it (one undo step), against one in the middle of 10,000
//   (ten of each a round): a deletion should cost about the same among many;
// - the item tree of a chain 1,000 items deep read into a new document,
//   against the tree of 1,000 items ten levels deep at most (10 topics of 99
//   items each): reading is linear in the items when the two are alike.
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/Undo.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"
#include "bench/work_counters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 9;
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

// Reads a buffer several times the size of the machine's caches. A measure
// begins after it, so that on both sides of a pair what the measure touches
// comes from memory: right after its load the whole small file would still
// be cached, where the large one cannot be, and the pair would compare
// cached memory with uncached instead of the work.
void EvictCaches()
{
    static std::vector<unsigned char> s_Buffer(std::size_t{256} << 20, 1);
    static volatile unsigned s_nSum = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < s_Buffer.size(); i += 64)
        sum += s_Buffer[i];
    s_nSum = s_nSum + sum;
}

// Each round loads the file of that many siblings (not measured), then times
// what act does to it; act answers whether it did what it should.
template <class Act>
void OnLoadedSiblings(benchmark::State& state, const char* failure, Act act)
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
        if (!act(state, *doc, nChildren))
            state.SkipWithError(failure);
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_CloseSiblings(benchmark::State& state)
{
    OnLoadedSiblings(state, "the items stayed", [](benchmark::State& s, CDataFileDocument& doc, int) {
        const int nItems = benchfixtures::CountItems(doc.GetFileItem());
        EvictCaches();
        s.ResumeTiming();
        doc.Close();
        s.PauseTiming();
        s.counters[benchwork::kItemsChanged] += nItems - benchfixtures::CountItems(doc.GetFileItem());
        return doc.GetFileItem()->GetChildrenCount(0) == 0;
    });
}

void BM_DeleteOneSibling(benchmark::State& state)
{
    OnLoadedSiblings(state, "the sibling was not deleted", [](benchmark::State& s, CDataFileDocument& doc, int nChildren) {
        CNode* pFolder = doc.GetFileItem()->GetNode(0, 0);
        CNodeVector one;
        one.push_back(pFolder->GetNode(nChildren / 2, 0));
        EvictCaches();
        s.ResumeTiming();
        const bool bDeleted = doc.GetDocument().GetDeletionMgr()->DeleteNodes(&one, false, false, Undo::UA_DELETE);
        s.PauseTiming();
        s.counters[benchwork::kItemsChanged] += nChildren - pFolder->GetChildrenCount(0);
        return bDeleted && pFolder->GetChildrenCount(0) == nChildren - 1;
    });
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
        state.counters[benchwork::kItemsRead] += benchfixtures::CountItems(pFile->GetFileItem());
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

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRounds, {{"BM_CloseSiblings", BM_CloseSiblings,
                             [](benchmark::internal::Benchmark* b) {
                                 b->Arg(9999)->Iterations(30)->Unit(benchmark::kMillisecond);
                             }},
                            {"BM_CloseSiblings", BM_CloseSiblings,
                             [](benchmark::internal::Benchmark* b) {
                                 b->Arg(99999)->Iterations(3)->Unit(benchmark::kMillisecond);
                             }}});
    RegisterPairs(kRounds, {{"BM_DeleteOneSibling", BM_DeleteOneSibling,
                             [](benchmark::internal::Benchmark* b) {
                                 b->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);
                             }},
                            {"BM_DeleteOneSibling", BM_DeleteOneSibling,
                             [](benchmark::internal::Benchmark* b) {
                                 b->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
                             }}});
    auto fiveTimes = [](benchmark::internal::Benchmark* b) { b->Iterations(5)->Unit(benchmark::kMillisecond); };
    RegisterPairs(kRounds, {{"BM_ReadShallowTree", BM_ReadShallowTree, fiveTimes},
                            {"BM_ReadDeepChain", BM_ReadDeepChain, fiveTimes}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals(
            "Scaling, medians of this run:",
            {{"close 99,999 siblings / 9,999 siblings", "BM_CloseSiblings/99999", "BM_CloseSiblings/9999", 12.0},
             {"delete one sibling among 100,000 / among 10,000", "BM_DeleteOneSibling/100000",
              "BM_DeleteOneSibling/10000", 1.5},
             {"read a chain 1,000 deep / 1,000 items of a shallow tree", "BM_ReadDeepChain", "BM_ReadShallowTree",
              2.0}});
    });
    std::filesystem::remove_all(Folder());
    return status;
}
