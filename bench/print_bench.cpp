// Printing: the preview of page 180 of a 200-page note whose page records
// are cached, against page 1 of the same note in the same run (the records
// make any page as quick as the first); and a 200-page job printed to PDF
// through the engine, against QPainter drawing the same lines into a
// QPdfWriter.
#include "bench/ratio_reporter.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/QBTer.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ter/ter.h"
#include "platform/terqt/terview.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Prepares one long note in an editor once, then times redrawing single pages of it into a bitmap,
// and separately times writing a long run of numbered lines to PDF in two ways. The two preview
// benchmarks share the job that Job() builds on first use, so what its engine and view have kept
// from earlier pages is there for both. The PDF benchmarks share nothing with it: one hands a view
// to a new engine per iteration, the other draws straight with QPainter. LineText and the line
// step are common to both, so they put down the same text at the same pitch. main needs the GUI
// application first and removes the output folder last.
constexpr int kLinesPerPage = 45;
// With 45 lines a page this makes 9,000 lines, the amount both PDF benchmarks draw and the note
// holds. Keep it above 180, or the cached preview asks for a page the note may not have.
constexpr int kPages = 200;

std::string Folder()
{
    // The folder is made on the first call and the path kept, so main can call this at the end
    // even when no benchmark wrote a file: it is then created and removed again.
    static const std::string folder = [] {
        const std::string made = std::filesystem::temp_directory_path() / "qbx-print-bench";
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

std::string LineText(int line) { return "Line " + std::to_string(line) + " of the long note printed page by page"; }

// A note of 200 pages in an editor, the PDF printer at its margins, and a
// preview of it whose records are filled up to the last page.
struct CNoteJob : CNodePrintViewProvider {
    CNoteJob()
    {
        TerInstallPaperPainter();
        ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1);
        std::string text;
        for (int line = 1; line <= kLinesPerPage * kPages; ++line)
            text += LineText(line) + "\n";
        TerInsertText(ter.GetTerWindow(), text.c_str(), FALSE);
        TerSetPrinter(ter.GetTerWindow(), "PDF", "Quillbox", "FILE:");
        // The printer is read from the editor first and then set up for PDF, so what SetPdfPrinter
        // sets comes after what the editor supplied.
        auto* environment = new CPrinterEnvironment;
        ter.GetPrinterEnvironmentData(*environment);
        SetPdfPrinter(*environment);
        environment->SetTerPrint(true);
        environments.push_back(environment);
        CElement* note = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, false));
        view = std::make_unique<CNotePrintView>(*note, *this);
        view->SetTer(&ter);
        id = note->GetID();
        LOGFONTA font;
        font.lfHeight = -12;
        engine = std::make_unique<CPrintEngine>(document, font, environments, 0);
        engine->SetNodes(CNodeIDList{id});
        engine->SetPrintViewProvider(this);
        screen.CreateCompatibleDC(nullptr);
        // A letter sheet of 8.5 by 11 inches at 96 dots an inch is 816 by 1056 pixels. The bitmap
        // has to be selected before the first preview, since a new memory DC has a surface of a
        // single pixel.
        bitmap.CreateCompatibleBitmap(&screen, 816, 1056);
        SelectObject(screen.m_hDC, bitmap.GetSafeHandle());
        pages = ter.GetPageCount();
        // Going to the last page here keeps that work out of the timings: the constructor runs
        // inside Job(), which both benchmarks call before their loop.
        Preview(pages);
    }
    // One run of the preview for the page.
    void Preview(int page)
    {
        // The page is set before StartPrinting, and EndPrinting follows whether or not the start
        // succeeded, so the one engine can be used again for the next call.
        engine->SetPreviewPage(page);
        if (engine->StartPrinting("", false, &screen))
            view->Print(*engine);
        engine->EndPrinting();
    }
    CNodePrintView* GetNodePrintView(const CQBXID& which) override { return which == id ? view.get() : nullptr; }
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

    // The order of these members matters if a job is ever destroyed: destruction runs backwards,
    // so the engine goes before the view, the environments and the document it was built with, and
    // the view before the editor it was given.
    CQBTer ter;
    CQBX document;
    CEnvironments environments;
    std::unique_ptr<CNotePrintView> view;
    CQBXID id;
    std::unique_ptr<CPrintEngine> engine;
    CDC screen;
    CBitmap bitmap;
    int pages = 0;
};

CNoteJob& Job()
{
    // Held by pointer and not deleted, so no destructor of the editor, engine or bitmap runs
    // during exit, after main has returned.
    static CNoteJob* job = new CNoteJob;
    return *job;
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    CNoteJob& job = Job();
    for (auto _ : state)
        job.Preview(1);
    // Shows the page count the editor really reached, which tells whether page 180 exists. No goal
    // reads it.
    state.counters["pages"] = job.pages;
}

void BM_PreviewPage180Cached(benchmark::State& state)
{
    CNoteJob& job = Job();
    for (auto _ : state)
        job.Preview(180);
}

// The lines of 200 pages as a print view draws them: a line a step down the
// print area of a letter sheet at 600 dots an inch.
struct CLinesView : CNodePrintViewProvider, CNodePrintView {
    CElement& GetElement() const override { return *element; }
    // Draws all the lines as one item. A 0 from here means that the engine refused the item or a
    // new page; otherwise the result is that of ItemPrintingEnd.
    int Print(CPrintEngine& engine) override
    {
        if (!engine.ItemPrintingStart())
            return 0;
        CDC* dc = engine.GetPrinterDC();
        HGDIOBJ old = dc->SelectObject(&engine.GetPrinterFont());
        for (int line = 1; line <= kLinesPerPage * kPages; ++line) {
            // Tested before drawing, so a line that would cross the bottom goes whole to the next
            // page, and StartNewPage is not called while there is still room.
            if (engine.GetY() + kStep > engine.GetYMax() && !engine.StartNewPage())
                return 0;
            const std::string text = LineText(line);
            dc->TextOut(engine.GetXMin(), engine.GetY(), text.c_str());
            engine.IncY(kStep);
        }
        dc->SelectObject(old);
        return engine.ItemPrintingEnd();
    }
    void SetPrintEnvironment(unsigned char) override {}
    const char* GetCaption() const override { return "Lines"; }
    // The object is its own provider. The cast is needed because the method is const but has to
    // return a reference that is not.
    CNodePrintViewProvider& GetProvider() const override { return const_cast<CLinesView&>(*this); }
    int GetNumOfPages(CPrintEngine&) override { return 0; }
    int PrintCaption(CPrintEngine&, int*) override { return 1; }
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
    int GetCaptionInfo(CCaptionInfo&) override { return 1; }
    CNodePrintView* GetNodePrintView(const CQBXID&) override { return this; }
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

    // 9.8 inches of print area for 45 lines.
    static constexpr int kStep = 130;
    // Must be set before the view is given to an engine, as GetElement dereferences it unchecked.
    CElement* element = nullptr;
};

void BM_EngineJobToPdf(benchmark::State& state)
{
    CQBX document;
    CEnvironments environments;
    auto* environment = new CPrinterEnvironment;
    SetPdfPrinter(*environment);
    environments.push_back(environment);
    CLinesView view;
    view.element = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, false));
    LOGFONTA font;
    font.lfHeight = -12;
    SetLogFontFaceName(font, "Liberation Sans");
    const std::string path = Folder() + "/engine.pdf";
    for (auto _ : state) {
        // Building the engine is part of the measured time, while the document, the printer and
        // the view are made once outside the loop.
        CPrintEngine engine(document, font, environments, 0);
        engine.SetNodes(CNodeIDList{view.element->GetID()});
        engine.SetPrintViewProvider(&view);
        engine.SetOutputFile(path);
        if (!PrintNodes(engine, "Bench"))
            state.SkipWithError("the job failed");
    }
}

void BM_PdfWriterLines(benchmark::State& state)
{
    const QString path = QString::fromStdString(Folder() + "/writer.pdf");
    LOGFONTA log;
    // A height of 12 at 96 dots an inch, as in the engine's font, is 12 * 600 / 96 = 75 at the
    // writer's 600.
    log.lfHeight = -75;
    SetLogFontFaceName(log, "Liberation Sans");
    const QFont font = gdi::FontOf(log);
    for (auto _ : state) {
        QPdfWriter writer(path);
        // The coordinates below count on this: a letter sheet becomes 5,100 by 6,600 units. At
        // Qt's default of 1,200 the same numbers would cover half the length.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // With no margins of its own the writer puts the origin at the corner of the sheet, and
        // the margins lie in the numbers below: 300 left, 360 top, 420 bottom.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer, so it is destroyed first and finishes the PDF while the
        // writer still exists, within the iteration.
        QPainter painter(&writer);
        painter.setFont(font);
        int y = 360;
        for (int line = 1; line <= kLinesPerPage * kPages; ++line) {
            // The limit is 6,180. A line at 5,950 ends at 6,080 and fits; the next would end at
            // 6,210, so it starts a new page at 360.
            if (y + CLinesView::kStep > 6600 - 420) {
                writer.newPage();
                y = 360;
            }
            // QPainter takes the baseline, where TextOut by default takes the top of the text,
            // hence the 60 added.
            painter.drawText(300, y + 60, QString::fromStdString(LineText(line)));
            y += CLinesView::kStep;
        }
    }
}

BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewPage180Cached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineJobToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PdfWriterLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    gdi::EnsureGuiApplication();
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // The names must match the registered functions exactly: a goal whose benchmark is not
        // found is left out without a message. The last number is the highest ratio allowed, so 12
        // ms against 10 ms gives 1.20 and meets 1.5.
        collector.PrintGoals("Printing, medians of this run:",
                             {{"preview of page 180 of a 200-page note, its pages cached, against page 1",
                               "BM_PreviewPage180Cached", "BM_PreviewFirstPage", 1.5},
                              {"a 200-page job to PDF through the engine, against QPainter on a QPdfWriter",
                               "BM_EngineJobToPdf", "BM_PdfWriterLines", 3.0}});
    });
    std::filesystem::remove_all(Folder());
    return status;
}
