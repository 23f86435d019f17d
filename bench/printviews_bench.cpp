// The print views: an expanded topic of 2,000 short notes printed to PDF,
// each note through its own view and editor, against the engine printing
// the same texts through a plain view that draws each as one line, in the
// same run.
#include "bench/ratio_reporter.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tests/support/FakeOptions.h"
#include "itempanes/PrintViewsByKind.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/terqt/terview.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds a document with one expanded topic full of notes, once, and prints that topic to PDF
// through two different view providers. Both benchmarks go through the same Print helper, with the
// same document, font and printer, so the provider is what differs between them. One side builds
// CPrintViewsByKind over the document's context, the other a view that ignores the notes
// themselves and draws their texts from NoteText. main creates the GUI application before any of
// this and removes the folder with the PDFs after the goals are printed.
constexpr int kNotes = 2000;

std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = std::filesystem::temp_directory_path() / "qbx-printviews-bench";
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

// Fills the notes and is also what the plain view draws, so both sides print the same words.
// Change the text here and not in one of the callers.
std::string NoteText(int n) { return "Note " + std::to_string(n) + " says a few words about the garden"; }

// A document with an expanded topic of short notes, the PDF printer.
struct CTopicJob {
    CTopicJob()
    {
        TerInstallPaperPainter();
        // Lies inside Folder(), so anything written there goes when main removes that folder.
        options.SetText("SavingGroup", "SavingTempAttachmentsLocation", Folder() + "/attachments");
        document.SetOptions(&options);
        document.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        topic = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, false));
        topic->SetCaption("Garden");
        document.GetRootElement()->AddNode(topic);
        for (int n = 1; n <= kNotes; ++n) {
            auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, false));
            note->SetCaption("Note " + std::to_string(n));
            note->SetText(NoteText(n));
            topic->AddNode(note);
        }
        context = document.GetContextManager().GetDefaultContext();
        // The expanded state is set on the context that is later handed to CPrintViewsByKind; with
        // a collapsed topic the comparison would no longer be about the notes. The selector is
        // obtained from the context and has to be given back to it.
        CSelectorContext* selector = context->GetSelectorContext(topic);
        selector->SetExpanded(true);
        context->ReleaseContext(selector);
        auto* environment = new CPrinterEnvironment;
        SetPdfPrinter(*environment);
        environments.push_back(environment);
        font.lfHeight = -12;
        SetLogFontFaceName(font, "Liberation Sans");
    }

    // Declared before the document, which is given its address, so that it would be destroyed
    // after it.
    testsupport::CFakeOptions options;
    CQBX document;
    CElement* topic = nullptr;
    CQBXContext* context = nullptr;
    CEnvironments environments;
    LOGFONTA font {};
};

CTopicJob& Job()
{
    // Not deleted, so the document and its 2,000 notes are not torn down at exit.
    static CTopicJob* job = new CTopicJob;
    return *job;
}

// The notes' texts, a line each, as the plainest view draws them.
struct CPlainTexts : CNodePrintViewProvider, CNodePrintView {
    CElement& GetElement() const override { return *Job().topic; }
    // Opens and closes an item for every note, so the engine is called as often as there are notes
    // even though one view draws them all. Returns 0 as soon as the engine refuses an item, and 1
    // after the last.
    int Print(CPrintEngine& engine) override
    {
        CDC* dc = engine.GetPrinterDC();
        HGDIOBJ old = dc->SelectObject(&engine.GetPrinterFont());
        for (int n = 1; n <= kNotes; ++n) {
            if (!engine.ItemPrintingStart())
                return 0;
            const std::string text = NoteText(n);
            dc->TextOut(engine.GetXMin(), engine.GetY(), text.c_str());
            // The next line goes below this one only because of this step; over all the notes it
            // adds up to 2,000 * 130 = 260,000 units.
            engine.IncY(kStep);
            engine.ItemPrintingEnd();
        }
        dc->SelectObject(old);
        return 1;
    }
    void SetPrintEnvironment(unsigned char) override {}
    const char* GetCaption() const override { return "Texts"; }
    CNodePrintViewProvider& GetProvider() const override { return const_cast<CPlainTexts&>(*this); }
    int GetNumOfPages(CPrintEngine&) override { return 0; }
    int PrintCaption(CPrintEngine&, int*) override { return 1; }
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
    int GetCaptionInfo(CCaptionInfo&) override { return 1; }
    // Answers with itself whatever the ID, so the single topic handed to the engine leads to this
    // view and its Print draws the texts of all the notes.
    CNodePrintView* GetNodePrintView(const CQBXID&) override { return this; }
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

    // A line of the editor's text at 600 dots an inch.
    static constexpr int kStep = 130;
};

// Prints the topic once with a new engine, whose construction is therefore measured too. The name
// serves as the job's title and the file's name, so the two sides write views.pdf and plain.pdf,
// and later iterations use the same path again.
void Print(CNodePrintViewProvider& provider, benchmark::State& state, const std::string& name)
{
    CTopicJob& job = Job();
    CPrintEngine engine(job.document, job.font, job.environments, 0);
    // Only the topic is named here; reaching the notes below it is left to the provider's view.
    engine.SetNodes(CNodeIDList {job.topic->GetID()});
    engine.SetPrintViewProvider(&provider);
    engine.SetOutputFile(Folder() + "/" + name + ".pdf");
    if (!PrintNodes(engine, name.c_str()))
        state.SkipWithError("the job failed");
}

void BM_ExpandedTopicOfNotesToPdf(benchmark::State& state)
{
    CTopicJob& job = Job();
    for (auto _ : state) {
        // Made anew in each iteration, so the cost of creating the views counts and none are
        // carried over from the run before.
        CPrintViewsByKind views(job.document, job.context);
        Print(views, state, "views");
    }
}

void BM_SameTextsThroughAPlainView(benchmark::State& state)
{
    // Called for its effect alone: it builds the document before the timing starts. When this
    // benchmark is run by itself, the first iteration would otherwise pay for creating 2,000
    // notes.
    Job();
    for (auto _ : state) {
        CPlainTexts plain;
        Print(plain, state, "plain");
    }
}

// The count is fixed, and equal on both sides, because a single job is long; the library would
// otherwise choose it by itself.
BENCHMARK(BM_ExpandedTopicOfNotesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SameTextsThroughAPlainView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    gdi::EnsureGuiApplication();
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // The topic may take up to three times as long as the plain view: 5 s against 2 s gives
        // 2.50 and is met, 7 s gives 3.50 and is not. A failed job makes the goal not met whatever
        // the ratio.
        collector.PrintGoals("Print views, medians of this run:",
                             {{"an expanded topic of 2,000 short notes to PDF, against the same texts through a "
                               "plain view",
                               "BM_ExpandedTopicOfNotesToPdf", "BM_SameTextsThroughAPlainView", 3.0}});
    });
    std::filesystem::remove_all(Folder());
    return status;
}
