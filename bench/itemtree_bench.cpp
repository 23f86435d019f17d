// The item tree of a data file with 100,000 items (1,000 topics of 99 notes
// each below the data file's item, the document's root): written by the tree serializer (records
// built, encoded, zipped) and read back into a new document (decoded, every
// item made, filled and linked), against serializing and parsing the same
// PBElements message alone in the same run. The ratios are printed at the end.
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"

#include "corestore/tests/support/FakeOptions.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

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
testsupport::CFakeOptions g_Options;

// A document holding the tree, built once.
struct CTree {
    CTree() : m_File(&g_Options), m_pFile(m_File.GetFileItem())
    {
        CQBX& doc = m_File.GetDocument();
        for (int t = 0; t < kTopics; ++t) {
            auto* pTopic = dynamic_cast<CElement*>(doc.CreateNode(NT_TOPIC, false));
            pTopic->SetCaption("Topic " + std::to_string(t) + "\tcolumn");
            m_pFile->AddNode(pTopic);
            for (int n = 0; n < kNotesPerTopic; ++n) {
                auto* pNote = dynamic_cast<CElement*>(doc.CreateNode(NT_NOTE, false));
                pNote->SetCaption("Note " + std::to_string(n) + " of topic " + std::to_string(t));
                pTopic->AddNode(pNote);
            }
        }
    }

    CDataFileDocument m_File;
    CFileNode* m_pFile;
};

CTree& Tree()
{
    static CTree tree;
    return tree;
}

const std::vector<BYTE>& TreeBytes()
{
    static std::vector<BYTE> bytes = [] {
        CTreeSerializer writer({Tree().m_pFile}, &Tree().m_File.GetSaveLoad());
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
        CTreeSerializer writer({tree.m_pFile}, &tree.m_File.GetSaveLoad());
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
        auto pFile = std::make_unique<CDataFileDocument>(&g_Options);
        state.ResumeTiming();
        benchfixtures::ReadTreeInto(*pFile, bytes);
        state.PauseTiming();
        if (pFile->GetFileItem()->GetChildrenCount() != kTopics)
            state.SkipWithError("the tree did not come back whole");
        pFile.reset();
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
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against the message alone, this run (" +
                                  std::to_string(Message().nodes_size()) + " items):",
                              {{"BM_WriteTree", "BM_SerializeMessageAlone"},
                              {"BM_ReadTree", "BM_ParseMessageAlone"}});
    });
}
