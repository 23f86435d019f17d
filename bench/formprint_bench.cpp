// A database of 10,000 records printed as a form to PDF: each record through
// its view, the hidden form window made for the job and the note its
// conversion gives, against the engine printing the same texts through a
// plain view that draws each record's lines, in the same run.
#include "bench/ratio_reporter.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tests/support/FakeOptions.h"
#include "itempanes/PrintRunWindows.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/terqt/terview.h"
#include "platform/ui/prompt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// QBX_FORMPRINT_RECORDS makes a smaller table for a first look.
int Records()
{
    // An unset variable, a word, "0" and "-5" all end at 10000, because atoi gives 0 for text
    // without a number and the last line takes only what is above zero; "200" gives 200 records.
    const char* value = std::getenv("QBX_FORMPRINT_RECORDS");
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 10000;
}

std::string Folder()
{
    // The process id in the name keeps two runs at the same time apart. The lambda runs on the
    // first call alone; later calls return the remembered path without touching the disk.
    static const std::string folder = [] {
        const std::string made =
            std::filesystem::temp_directory_path() / ("qbx-formprint-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

const char* const kCaptions[] = {"Plant", "Count", "Colour"};

std::string Value(int field, int record)
{
    // Record 0 gives "Plant number 1", "0" and "violet"; record 27 gives "Plant number 28", "999"
    // (27 * 37) and "green"; at record 28 the count wraps to "36". The constructor of CTableJob
    // and CPlainRecords::Print both call this, so the two benchmarks print equal texts without the
    // plain one reading the database.
    switch (field) {
    case 0:
        return "Plant number " + std::to_string(record + 1);
    case 1:
        return std::to_string((record * 37) % 1000);
    default:
        return record % 2 ? "green" : "violet";
    }
}

// A database of three text fields and its records, the PDF printer.
struct CTableJob {
    CTableJob() : records(Records())
    {
        TerInstallPaperPainter();
        options.SetText("SavingGroup", "SavingTempAttachmentsLocation", Folder() + "/attachments");
        document.SetOptions(&options);
        document.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        database = dynamic_cast<CDataBaseNode*>(document.CreateNode(NT_DATABASE, true));
        database->SetCaption("Stock");
        document.GetRootElement()->AddNode(database);
        // The field order follows kCaptions: index f has to mean the same field in kCaptions[f],
        // GetField(f) and Value(f, r), or the two printed jobs would differ.
        for (const char* caption : kCaptions)
            database->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
        // The loop tests the count instead of adding a fixed number, so records a new database may
        // already hold are included in the total.
        while (database->GetCountRecord() < records)
            database->AddRecord();
        for (int f = 0; f < 3; ++f) {
            CDBField* field = database->GetField(f);
            for (int r = 0; r < records; ++r) {
                // The value is changed in a local object, and SetDBValue then hands it back to the
                // field for record r.
                CDBValue value = field->GetDBValue(r);
                value.SetValue(Value(f, r), false);
                field->SetDBValue(r, value);
            }
        }
        context = document.GetContextManager().GetDefaultContext();
        auto* environment = new CPrinterEnvironment;
        SetPdfPrinter(*environment);
        // Captions are off here, and CPlainRecords::ShouldPrintCaption returns 0 as well, so
        // neither job asks for them.
        environment->m_bPrintCaptions = 0;
        environments.push_back(environment);
        // A negative height asks for the character height of the font, not the height of its whole
        // cell.
        font.lfHeight = -12;
        SetLogFontFaceName(font, "Liberation Sans");
    }
    ~CTableJob() { std::filesystem::remove_all(Folder()); }

    const int records;
    // Declared before the document, which is given its address in the constructor, so the options
    // exist before the document and would be destroyed after it.
    testsupport::CFakeOptions options;
    CQBX document;
    CDataBaseNode* database = nullptr;
    CQBXContext* context = nullptr;
    CEnvironments environments;
    LOGFONTA font {};
};

CTableJob& Job()
{
    // Made on the first call and kept until the process ends. Both benchmarks share it, so the
    // table is filled once however many of them run.
    static CTableJob* job = new CTableJob;
    return *job;
}

// Each record's field lines, as the plainest view draws them.
struct CPlainRecords : CNodePrintViewProvider, CNodePrintView {
    CElement& GetElement() const override { return *Job().database; }
    int Print(CPrintEngine& engine) override
    {
        CTableJob& job = Job();
        CDC* dc = engine.GetPrinterDC();
        // The font is the engine's own printer font; the previous one is kept so that it can be
        // selected again after the last record.
        HGDIOBJ old = dc->SelectObject(&engine.GetPrinterFont());
        for (int r = 0; r < job.records; ++r) {
            // Start and End bracket the three lines of one record. When the engine refuses to
            // start an item, the view stops and returns 0 instead of 1.
            if (!engine.ItemPrintingStart())
                return 0;
            for (int f = 0; f < 3; ++f) {
                // Record 0 gives the lines "Plant: Plant number 1", "Count: 0" and "Colour:
                // violet".
                const std::string line = std::string(kCaptions[f]) + ": " + Value(f, r);
                dc->TextOut(engine.GetXMin(), engine.GetY(), line.c_str());
                // 130 units at 600 to the inch are 15.6 points, so a record's three lines move the
                // position down by 390 units.
                engine.IncY(kStep);
            }
            engine.ItemPrintingEnd();
        }
        dc->SelectObject(old);
        return 1;
    }
    void SetPrintEnvironment(unsigned char) override {}
    const char* GetCaption() const override { return "Records"; }
    // One object plays both provider and view. The method is const but has to return a plain
    // reference, hence the cast; GetNodePrintView likewise returns this object whatever id it is
    // asked for.
    CNodePrintViewProvider& GetProvider() const override { return const_cast<CPlainRecords&>(*this); }
    int GetNumOfPages(CPrintEngine&) override { return 0; }
    int PrintCaption(CPrintEngine&, int*) override { return 1; }
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
    int GetCaptionInfo(CCaptionInfo&) override { return 1; }
    CNodePrintView* GetNodePrintView(const CQBXID&) override { return this; }
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

    // A line of the editor's text at 600 dots an inch.
    static constexpr int kStep = 130;
};

void Print(CNodePrintViewProvider& provider, benchmark::State& state, const std::string& name)
{
    CTableJob& job = Job();
    // The engine is made anew for each job, and inside the caller's timed loop, so its
    // construction counts the same in both benchmarks.
    CPrintEngine engine(job.document, job.font, job.environments, 0);
    engine.SetNodes(CNodeIDList {job.database->GetID()});
    engine.SetPrintViewProvider(&provider);
    // The name keeps the two outputs apart, as views.pdf and plain.pdf.
    const std::string path = Folder() + "/" + name + ".pdf";
    engine.SetOutputFile(path);
    if (!PrintNodes(engine, name.c_str(), false))
        state.SkipWithError("the job failed");
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_DatabaseAsFormsToPdf(benchmark::State& state)
{
    CTableJob& job = Job();
    for (auto _ : state) {
        // Made inside the loop, so the time includes constructing and destroying the views as well
        // as printing through them.
        CPrintRunWindows views(job.document, job.context);
        Print(views, state, "views");
    }
}

void BM_SameTextsThroughAPlainView(benchmark::State& state)
{
    // The result is not needed here: the call fills the table before the timing starts, also when
    // a filter runs this benchmark alone.
    Job();
    for (auto _ : state) {
        CPlainRecords plain;
        Print(plain, state, "plain");
    }
}

BENCHMARK(BM_DatabaseAsFormsToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SameTextsThroughAPlainView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs its application object before fonts are used, so this comes before the benchmarks
    // build the job and print.
    gdi::EnsureGuiApplication();
    ui::CScopedHeadlessPrompt prompt;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // The two names repeat those of the registered functions; a renamed benchmark has to be
        // renamed here too.
        collector.PrintGoals("Form printing, this run:",
                             {{"a database of 10,000 records printed as a form to PDF, against the same texts "
                               "through a plain view",
                               "BM_DatabaseAsFormsToPdf", "BM_SameTextsThroughAPlainView", 5.0}});
    });
}
