// 10,000 notes below one topic, copied through the clipboard as a compound
// file in memory and pasted back as new items, against a complete save of
// the same data file and its load into a new document, in the same run; and
// the undo of their deletion against the deletion itself. Every pair is the
// median of its repetitions; the goals are printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/UndoManager.h"
#include "platform/ui/oledata.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kNotes = 10000;
constexpr int kRepetitions = 5;

std::string g_Folder;
std::string g_Path;

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/clipboard-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/notes.wd3";
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    auto* pTopic = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
    pTopic->SetCaption("Notes");
    doc.GetFileItem()->AddNode(pTopic);
    for (int i = 0; i < kNotes; ++i) {
        auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
        pNote->SetCaption("Note " + std::to_string(i));
        pNote->SetText("The text of note " + std::to_string(i) + ", a line of some length to carry.");
        pTopic->AddNode(pNote);
    }
    if (FAILED(doc.Create(g_Path, -1)))
        std::abort();
}

bool Load(CDataFileDocument& doc) { return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk); }

// The data file loaded into a new document with the timing paused; null,
// the run marked failed, when it does not load.
std::unique_ptr<CDataFileDocument> LoadUnmeasured(benchmark::State& state)
{
    state.PauseTiming();
    auto doc = std::make_unique<CDataFileDocument>();
    if (!Load(*doc)) {
        state.SkipWithError("load failed");
        doc.reset();
    }
    return doc;
}

// The load is outside the measured time: the copy onto the clipboard and the
// paste of the copies are measured; the copies are dropped unmeasured.
void BM_CopyAndPaste(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = LoadUnmeasured(state);
        if (!doc)
            break;
        CQBX& qbx = doc->GetDocument();
        CNode* pTopic = doc->GetFileItem()->GetNode(0, 0);
        state.ResumeTiming();
        CClipboardManager& clip = qbx.GetClipboardManager();
        if (!clip.Copy(pTopic, false))
            state.SkipWithError("copy failed");
        COleDataObject data;
        data.AttachClipboard();
        CNodeVector pasted;
        if (clip.PasteAsNodes(&data, doc->GetFileItem(), pasted, false, 0) != 1 ||
            pasted.front()->GetChildrenCount(0) != kNotes)
            state.SkipWithError("paste failed");
        data.Release();
        state.PauseTiming();
        for (CNode* pNode : pasted)
            qbx.DeleteNode(pNode->GetID(), false, true, static_cast<Undo::UndoAction>(0));
        doc.reset();
        state.ResumeTiming();
    }
}

// The first load is outside the measured time: the complete save and the
// load of the saved file into a new document are measured.
void BM_SaveCompleteAndLoad(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = LoadUnmeasured(state);
        if (!doc)
            break;
        state.ResumeTiming();
        if (FAILED(doc->Save(CDataFileDocument::Saving::Complete)))
            state.SkipWithError("save failed");
        doc.reset();
        CDataFileDocument again;
        if (!Load(again) || again.GetFileItem()->GetNode(0, 0)->GetChildrenCount(0) != kNotes)
            state.SkipWithError("load after the save failed");
    }
}

// The notes below the topic, deleted into the recycle bin as one undo step.
bool DeleteNotes(CDataFileDocument& doc)
{
    CNode* pTopic = doc.GetFileItem()->GetNode(0, 0);
    CNodeVector notes;
    for (int i = 0; i < pTopic->GetChildrenCount(0); ++i)
        notes.push_back(pTopic->GetNode(i, 0));
    return doc.GetDocument().GetDeletionMgr()->DeleteNodes(&notes, false, false, static_cast<Undo::UndoAction>(1));
}

void BM_DeleteNotes(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = LoadUnmeasured(state);
        if (!doc)
            break;
        state.ResumeTiming();
        if (!DeleteNotes(*doc))
            state.SkipWithError("delete failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// The deletion is unmeasured; its undo puts every note back in its place.
void BM_UndoDeleteNotes(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = LoadUnmeasured(state);
        if (!doc)
            break;
        // The recycle bin the deletion makes comes first among the file's
        // items: the topic is held by itself.
        CNode* pTopic = doc->GetFileItem()->GetNode(0, 0);
        if (!DeleteNotes(*doc))
            state.SkipWithError("delete failed");
        state.ResumeTiming();
        if (!doc->GetDocument().GetUndoManager().Undo(true) || pTopic->GetChildrenCount(0) != kNotes)
            state.SkipWithError("undo failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DeleteNotes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_UndoDeleteNotes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_CopyAndPaste)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveCompleteAndLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against a complete save and load, medians of this run (" + std::to_string(kNotes) +
                                 " notes):",
                             {{"copy and paste 10,000 notes / complete save and load", "BM_CopyAndPaste",
                               "BM_SaveCompleteAndLoad", 1.5}});
        collector.PrintRatios("Undoing the deletion of the notes against deleting them, medians of this run:",
                              {{"BM_UndoDeleteNotes", "BM_DeleteNotes"}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
