// The item tree of a data file with 100,000 items (1,000 topics of 99 notes
// each below the data file's item): written by the tree serializer (records
// built, encoded, zipped) and read back into a new document (decoded, every
// item made, filled and linked), against serializing and parsing the same
// PBElements message alone in the same run. The ratios are printed at the end.
#include "corestore/managers/DeletionMgr.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTopics = 1000;
constexpr int kNotesPerTopic = 99;

// The host's options: nothing set.
class CNoOptions : public CQBXOptions {
public:
    bool GetFlag(const char*, const char*) const override { return false; }
    long GetNumber(const char*, const char*) const override { return 0; }
    bool GetText(const char*, const char*, std::string&) const override { return false; }
    std::string GetCommandText(UINT) const override { return {}; }
    void GetDefaultNoteFont(LOGFONTA& out) const override { out = LOGFONTA {}; }
};
CNoOptions g_Options;

// A document holding the tree, built once.
struct CTree {
    CTree()
    {
        m_Doc.SetOptions(&g_Options);
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_pFile = static_cast<CFileNode*>(m_Doc.CreateNode(NT_FILE, false));
        m_Doc.GetRootElement()->AddNode(m_pFile);
        for (int t = 0; t < kTopics; ++t) {
            auto* pTopic = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, false));
            pTopic->SetCaption("Topic " + std::to_string(t) + "\tcolumn");
            m_pFile->AddNode(pTopic);
            for (int n = 0; n < kNotesPerTopic; ++n) {
                auto* pNote = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_NOTE, false));
                pNote->SetCaption("Note " + std::to_string(n) + " of topic " + std::to_string(t));
                pTopic->AddNode(pNote);
            }
        }
        m_pSaveLoad = std::make_unique<CSaveLoad>(m_pFile, &m_Doc, true, false);
    }

    CQBX m_Doc;
    CFileNode* m_pFile;
    std::unique_ptr<CSaveLoad> m_pSaveLoad;
};

CTree& Tree()
{
    static CTree tree;
    return tree;
}

const std::vector<BYTE>& TreeBytes()
{
    static std::vector<BYTE> bytes = [] {
        CTreeSerializer writer({Tree().m_pFile}, Tree().m_pSaveLoad.get());
        return writer.WriteTree();
    }();
    return bytes;
}

const PBElements& Message()
{
    static PBElements message = CTreeSerializer::DecodeTree(TreeBytes());
    return message;
}

void BM_WriteTree(benchmark::State& state)
{
    CTree& tree = Tree();
    for (auto _ : state) {
        CTreeSerializer writer({tree.m_pFile}, tree.m_pSaveLoad.get());
        std::vector<BYTE> bytes = writer.WriteTree();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["items"] = static_cast<double>(Message().nodes_size());
}

void BM_SerializeMessageAlone(benchmark::State& state)
{
    const PBElements& message = Message();
    for (auto _ : state) {
        std::string bytes = message.SerializeAsString();
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_ReadTree(benchmark::State& state)
{
    const std::vector<BYTE>& bytes = TreeBytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto pDoc = std::make_unique<CQBX>();
        pDoc->SetOptions(&g_Options);
        pDoc->SetDeletionMgr(std::make_unique<CDeletionMgr>());
        auto* pFile = static_cast<CFileNode*>(pDoc->CreateNode(NT_FILE, false));
        pDoc->GetRootElement()->AddNode(pFile);
        CSaveLoad file(pFile, pDoc.get(), true, false);
        state.ResumeTiming();
        {
            CQBEvent loading(pDoc.get(), CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(pFile), false, true);
            CTreeSerializer reader(&file);
            reader.ReadTree(bytes, true, false);
        }
        state.PauseTiming();
        if (pFile->GetChildrenCount() != kTopics)
            state.SkipWithError("the tree did not come back whole");
        pDoc.reset();
        state.ResumeTiming();
    }
}

void BM_ParseMessageAlone(benchmark::State& state)
{
    std::string bytes = Message().SerializeAsString();
    for (auto _ : state) {
        PBElements message;
        message.ParseFromString(bytes);
        benchmark::DoNotOptimize(message.nodes_size());
    }
}

BENCHMARK(BM_SerializeMessageAlone)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseMessageAlone)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.PrintRatios("Ratios against the message alone, this run (" +
                              std::to_string(Message().nodes_size()) + " items):",
                          {{"BM_WriteTree/iterations:5", "BM_SerializeMessageAlone/iterations:10"},
                          {"BM_ReadTree/iterations:3", "BM_ParseMessageAlone/iterations:10"}});
    benchmark::Shutdown();
    return 0;
}
