// A 1 MB RTF note opened in the editor's Qt view up to its first paint,
// against reading the same bytes into the engine alone, and one keystroke
// in the middle of it (laid out again and painted). The ratios at the end
// are the view's times over the engine's read.
#include "bench/ratio_reporter.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terrtf.h"
#include "platform/terqt/terview.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Times three things on one generated RTF text of about 1 MB: parsing it into a bare document,
// opening it in a view up to the end of the first paint, and typing a character in the middle of
// it. The text is built once and shared; most of it is paragraphs with mixed formatting, and each
// fiftieth one is followed by a table row. SShown does the whole opening in its constructor, so
// one view case times its construction and the other only uses the result. Painting is forced with
// repaint, which paints before it returns, where update would leave the paint to the event loop.
std::string MakeRtf(std::size_t target)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\\fs20\n";
    for (int n = 0; rtf.size() < target; ++n) {
        rtf += "\\pard Paragraph " + std::to_string(n) +
               " has plain words, {\\b bold words}, {\\i\\cf1 red italic words}, caf\\'e9 cr\\'e8me and {\\f1 "
               "other faces} with more text to make the line long enough to wrap once or twice.\\par\n";
        if (n % 50 == 0)
            rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl first cell\\cell second cell\\cell\\row\n";
    }
    return rtf + "}";
}

const std::string& Rtf()
{
    static const std::string rtf = MakeRtf(1u << 20);
    return rtf;
}

void Load(HWND ter)
{
    const std::string& rtf = Rtf();
    // GHND gives zeroed memory, so the extra byte ends the text with a NUL; the length passed to
    // TerSetBuffer leaves it out.
    HGLOBAL block = GlobalAlloc(GHND, rtf.size() + 1);
    std::memcpy(GlobalLock(block), rtf.data(), rtf.size());
    GlobalUnlock(block);
    TerSetBuffer(ter, block, static_cast<long>(rtf.size()));
    // The block still belongs to this function after the call, and is freed here.
    GlobalFree(block);
}

void BM_EngineRead(benchmark::State& state)
{
    for (auto _ : state) {
        // A new document in each iteration, so no read starts from earlier content.
        ter::CDocument doc;
        ter::ReadRtf(Rtf(), doc);
        benchmark::DoNotOptimize(doc.GetLength());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Rtf().size()));
}

// The 1 MB note in an editor window shown in a view.
struct SShown {
    // Declared before the view, so the window exists when the view is made.
    HWND hTer = CreateTerWindow(0, 0, 800, 600, 1, nullptr, 0);
    CTerView view;

    // The text is loaded and the size set before the window is attached, so the view first meets
    // the note complete and at its final width.
    SShown()
    {
        Load(hTer);
        view.resize(800, 600);
        view.SetTerWindow(hTer);
        view.show();
        view.viewport()->repaint();
    }
    // The members are destroyed after this body, so the view outlives the closed window and has to
    // be detached from it first.
    ~SShown()
    {
        view.SetTerWindow(nullptr);
        CloseTer(hTer, FALSE);
    }
};

void BM_ViewOpenToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        // Held by pointer so that it can be destroyed at a chosen point, while the clock is
        // stopped: closing is not part of opening.
        auto shown = std::make_unique<SShown>();
        benchmark::DoNotOptimize(shown->view.GetLayout()->GetLines().size());
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Rtf().size()));
}

void BM_ViewKeystroke(benchmark::State& state)
{
    SShown shown;
    ter::CEditor* editor = TerGetEditor(shown.hTer);
    // The start of the middle paragraph, so that about half of the note lies below the typed text.
    editor->SetCaret(editor->GetDocument().GetParaStart(editor->GetDocument().m_vParas.size() / 2));
    shown.view.viewport()->repaint();
    // Taken after the repaint, so that paragraphs laid out while opening do not count towards the
    // keystrokes.
    const std::size_t before = shown.view.GetLayout()->GetParagraphsLaidOut();
    for (auto _ : state) {
        // The text stays in, so the paragraph grows by one character with each iteration.
        editor->TypeText("x");
        shown.view.viewport()->repaint();
    }
    // An average over the keys: 1 means that just one paragraph was laid out again for each of
    // them.
    state.counters["paragraphs_per_key"] =
        static_cast<double>(shown.view.GetLayout()->GetParagraphsLaidOut() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewOpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    gdi::EnsureGuiApplication();
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against reading the same 1 MB into the engine alone, this run:",
                              {{"BM_ViewOpenToFirstPaint", "BM_EngineRead"}, {"BM_ViewKeystroke", "BM_EngineRead"}});
    });
}
