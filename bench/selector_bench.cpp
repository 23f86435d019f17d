// A data file of 100,000 notes in 100 topics, opened and shown in the
// Selector (the file's item open, then every row expanded), against the
// model's own load of the same file, in the same run. Medians of the
// repetitions; the goal is printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "selector/SelectorRowView.h"
#include "selector/SelectorWnd.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTopics = 100;
constexpr int kNotesPerTopic = 1000;
constexpr int kRepetitions = 5;

std::string g_Folder;
std::string g_Path;

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/selector-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/many.wd3";
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    for (int t = 0; t < kTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int i = 0; i < kNotesPerTopic; ++i) {
            auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
            pNote->SetCaption("Note " + std::to_string(i));
            pTopic->AddNode(pNote);
        }
    }
    if (FAILED(doc.Create(g_Path, -1)))
        std::abort();
}

// The host's side as the Selector needs it here: the open rows in a set.
class CBenchHost : public CQBXDocument {
public:
    explicit CBenchHost(CQBX& doc) : m_doc(doc) {}
    void MakeNodeCurrent(const CQBXID&) override {}
    bool SetNodeExpanded(CNode* pNode, bool bExpand) override
    {
        if (bExpand)
            m_open.insert(pNode->GetID());
        else
            m_open.erase(pNode->GetID());
        return true;
    }
    bool IsNodeExpanded(const CQBXID& id) const override { return m_open.count(id) != 0; }
    CQBX* GetQBX() override { return &m_doc; }
    CNode* InsertNodeAt(CNode*, CNode*, int, int) override { return nullptr; }
    CNode* InsertNodeInto(CNode*, CNode*, int) override { return nullptr; }
    CNode* InsertNodeAtCurrent(CNode*, CNode*, int) override { return nullptr; }
    void SwitchFilter(bool) override {}
    bool OpenFileNode(CFileNode*&, bool, bool, bool, bool, bool, bool) override { return false; }
    CNode* GetInsertionParent() override { return nullptr; }
    void GoToElementView() override {}
    void OnSelectorFocus() override {}
    void UpdateNodeViews(const CQBXID&) override {}
    CNode* GetEditNode(CNode*, bool) override { return nullptr; }

    CQBX& m_doc;
    std::set<CQBXID> m_open;
};

bool Load(CDataFileDocument& doc) { return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk); }

void BM_Load(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
    }
}

void BM_LoadShowAndExpandAll(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc)) {
            state.SkipWithError("load failed");
            break;
        }
        CBenchHost host(doc.GetDocument());
        host.m_open.insert(doc.GetFileItem()->GetID());
        CSelectorRowView view;
        CSelectorWnd selector(view);
        selector.SetDocument(&host);
        selector.RebuildAll(true);
        selector.SetAllExpanded(0, true);
        if (selector.GetCount() != 1 + kTopics * (1 + kNotesPerTopic))
            state.SkipWithError("rows missing");
        selector.SetDocument(nullptr);
    }
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_LoadShowAndExpandAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against the model's own load, medians of this run (100,000 notes in 100 topics):",
                             {{"load, show and expand all 100,000 items / load", "BM_LoadShowAndExpandAll", "BM_Load",
                               1.5}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
