// A topic of 2,000 and of 20,000 descendants (ten-item groups below it)
// changed into an RTF note through the host's rich-text service, against
// the editor engine writing one RTF document of the same captions at the
// same levels, in the same run. The note's time over the engine's at each
// size, and each one's growth from 2,000 to 20,000 (ten times the items:
// about 10 for a build that grows with its length, 100 for a quadratic
// one), are printed as goals at the end.
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/texts/MsgData.h"
#include "host/common/RTFService.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRepetitions = 5;

// The captions and levels of the tree below the topic, in the order a
// note lists them.
struct CTree {
    std::unique_ptr<CQBX> pQBX;
    CElement* pTopic = nullptr;
    std::string outline;   // a line per descendant, a tab per level
};

// Made on first use, dropped before the program ends (the documents must
// go before the model's own statics).
std::map<int, CTree> g_Trees;

CTree& TreeOf(int nItems)
{
    CTree& tree = g_Trees[nItems];
    if (tree.pQBX)
        return tree;
    tree.pQBX = std::make_unique<CQBX>();
    tree.pQBX->SetDeletionMgr(std::make_unique<CDeletionMgr>());
    CQBX& qbx = *tree.pQBX;
    auto make = [&qbx](const std::string& caption) {
        auto* pItem = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
        pItem->SetCaption(caption);
        return pItem;
    };
    tree.pTopic = make("Everything");
    qbx.GetRootElement()->AddNode(tree.pTopic);
    for (int i = 0; i < nItems; i += 10) {
        CElement* pGroup = make("Group " + std::to_string(i / 10));
        tree.pTopic->AddNode(pGroup);
        tree.outline += (tree.outline.empty() ? "" : "\r\n") + pGroup->GetCaption();
        for (int j = 1; j < 10 && i + j < nItems; ++j) {
            CElement* pItem = make("Item " + std::to_string(i + j) + " of the group");
            pGroup->AddNode(pItem);
            tree.outline += "\r\n\t" + pItem->GetCaption();
        }
    }
    return tree;
}

void BM_TopicIntoRTFNote(benchmark::State& state)
{
    CTree& tree = TreeOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* pNote = dynamic_cast<CNoteNode*>(tree.pQBX->CreateNode(NT_NOTE, tree.pTopic, nullptr));
        state.PauseTiming();
        if (!pNote || pNote->GetData().GetType() != CMsgData::MDT_RTF || pNote->GetData().IsEmpty())
            state.SkipWithError("no RTF note was made");
        if (pNote)
            tree.pQBX->DeleteNode(pNote->GetID(), false, true, static_cast<Undo::UndoAction>(0));
        state.ResumeTiming();
    }
}

void BM_EngineWritesRTF(benchmark::State& state)
{
    CTree& tree = TreeOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ter::CDocument doc;
        ter::ReadPlainText(tree.outline, doc);
        std::string rtf = ter::WriteRtf(doc);
        benchmark::DoNotOptimize(rtf);
    }
}

BENCHMARK(BM_TopicIntoRTFNote)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_EngineWritesRTF)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    // The host's main window, as qbx has it.
    HWND hMain = CreateMessageWindow([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        LRESULT result = 0;
        return qbxhost::AnswerRTFRequest(message, wParam, result) ? result : 0;
    });
    SetMainWindow(hMain);
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("An RTF note of a topic against the engine writing the same outline, medians of this run:",
                             {{"RTF note of 2,000 descendants / engine's RTF of them", "BM_TopicIntoRTFNote/2000",
                               "BM_EngineWritesRTF/2000", 20},
                              {"RTF note of 20,000 descendants / engine's RTF of them", "BM_TopicIntoRTFNote/20000",
                               "BM_EngineWritesRTF/20000", 20},
                              {"RTF note: 20,000 descendants / 2,000 (10 linear, 100 quadratic)",
                               "BM_TopicIntoRTFNote/20000", "BM_TopicIntoRTFNote/2000", 20},
                              {"engine's RTF: 20,000 / 2,000", "BM_EngineWritesRTF/20000", "BM_EngineWritesRTF/2000",
                               20}});
    });
    g_Trees.clear();
    SetMainWindow(nullptr);
    DestroyWindow(hMain);
    return status;
}
