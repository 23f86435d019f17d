// Laying out a 1 MB note at a window's width through the editor's view
// (Qt's text layout, paragraph by paragraph, with the runs' fonts), against
// QTextLayout laying out the same paragraphs alone with the same runs' fonts,
// in the same run (CPU time: the machine may be shared); and the headless layout (Unicode's line breaking through ICU, fixed
// widths) against breaking at blanks with the same widths, as the headless
// layout did before it followed Unicode's rules.
#include "bench/ratio_reporter.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terrtf.h"
#include "platform/terqt/terview.h"

#include <QApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures two pairs of layouts over one shared document, parsed from generated RTF on first use.
// The view and the bare QTextLayout break lines at this width in pixels, and both report their
// line count, so a difference in the work done can be seen. The two headless cases use the same
// width times 15, which is twips at 96 dots per inch: 11,400. Input for the comparison cases is
// converted before their timed loops, so only the layout itself is measured.
constexpr int kWidthPixels = 760;

// Whole paragraphs are added until the target is reached, so the result runs over it by less than
// one paragraph and the closing brace. The paragraphs mix bold, italic, a second font, accented
// letters and hyphens, to give the layouts several runs and break places on a line.
std::string MakeRtf(std::size_t target)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\\fs20\n";
    for (int n = 0; rtf.size() < target; ++n)
        rtf += "\\pard Paragraph " + std::to_string(n) +
               " has plain words, {\\b bold words}, {\\i\\cf1 red italic words}, caf\\'e9 cr\\'e8me, well-known "
               "hyphenated-words and {\\f1 other faces} with more text to make the line long enough to wrap.\\par\n";
    return rtf + "}";
}

// The target of 1,048,576 bytes is for the RTF with its control words; the plain text in the
// document is shorter.
const ter::CDocument& Document()
{
    static const ter::CDocument doc = [] {
        ter::CDocument read;
        ter::ReadRtf(MakeRtf(1u << 20), read);
        return read;
    }();
    return doc;
}

// Text without fonts, for BM_HeadlessAtBlanks, where each character has the same width.
std::vector<QString> Paragraphs()
{
    std::vector<QString> paras;
    const ter::CDocument& doc = Document();
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p) {
        const std::size_t start = doc.GetParaStart(p);
        paras.push_back(QString::fromStdString(doc.GetPlainText(start, start + doc.m_vParas[p].GetLength())));
    }
    return paras;
}

// A paragraph as QTextLayout takes it alone: its text and its runs' fonts.
struct SFormatted {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Turns each text run into a font range; runs of other kinds are left out, so their content is not
// in the text either.
std::vector<SFormatted> FormattedParagraphs()
{
    std::vector<SFormatted> paras;
    const ter::CDocument& doc = Document();
    for (const ter::CParagraph& para : doc.m_vParas) {
        SFormatted out;
        for (const ter::CRun& run : para.vRuns) {
            if (run.eKind != ter::ERunKind::Text)
                continue;
            const ter::CCharFormat& look = doc.GetFormat(run.nFormat);
            LOGFONTA log{};
            // Half points to pixels at 96 dots per inch: \fs20 is 10 points, and 20 * 2 / 3 gives
            // 13. The minus sign asks for the height of the characters rather than of the cell,
            // and the lower bound of 1 avoids 0, which would mean a default height.
            log.lfHeight = -std::max(1, static_cast<int>(look.nHalfPoints * 2 / 3));
            log.lfWeight = (look.nStyle & ter::TS_BOLD) ? 700 : 400;
            log.lfItalic = (look.nStyle & ter::TS_ITALIC) ? 1 : 0;
            // A negative font number stands for the document's default font.
            if (const ter::CFontDef* face = doc.FindFont(look.nFont >= 0 ? look.nFont : doc.m_nDefaultFont))
                SetLogFontFaceName(log, face->sName);
            QTextLayout::FormatRange range;
            // Positions count UTF-16 units of the QString, not bytes of the run: "café" is five
            // bytes in UTF-8 but four units. So start is taken before the text is appended and
            // length after it.
            range.start = static_cast<int>(out.text.size());
            out.text += QString::fromStdString(run.sText);
            range.length = static_cast<int>(out.text.size()) - range.start;
            range.format.setFont(gdi::FontOf(log));
            out.formats.append(range);
        }
        paras.push_back(std::move(out));
    }
    return paras;
}

void BM_ViewLayout(benchmark::State& state)
{
    HWND ter = CreateTerWindow(0, 0, 800, 600, 1, nullptr, 0);
    TerGetEditor(ter)->SetDocument(Document());
    CTerView view;
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The margins are added on both sides so that the text itself gets kWidthPixels, and the
    // scroll bar is switched off above because it would take some of that width.
    view.resize(kWidthPixels + 2 * CTerView::kMargin, 600);
    view.SetTerWindow(ter);
    for (auto _ : state) {
        view.Reload();
        benchmark::DoNotOptimize(view.GetLayout()->GetLines().size());
    }
    state.counters["lines"] = static_cast<double>(view.GetLayout()->GetLines().size());
    // The view is detached before the window it shows is closed.
    view.SetTerWindow(nullptr);
    CloseTer(ter, FALSE);
}

void BM_QTextLayoutAlone(benchmark::State& state)
{
    const std::vector<SFormatted> paras = FormattedParagraphs();
    std::size_t lines = 0;
    for (auto _ : state) {
        // Started again in each iteration, so the counter holds the lines of one pass.
        lines = 0;
        for (const SFormatted& para : paras) {
            QTextLayout layout(para.text);
            layout.setFormats(para.formats);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width decides how much text the line takes, so it must be set before the
                // next createLine, which goes on from where this line ended.
                line.setLineWidth(kWidthPixels);
                ++lines;
            }
            layout.endLayout();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_HeadlessLayout(benchmark::State& state)
{
    ter::CFixedWidthMeasurer measurer;
    ter::CLayout layout(measurer);
    for (auto _ : state) {
        // One layout object serves all iterations, so what is timed is laying out again, not
        // building the object.
        layout.Layout(Document(), kWidthPixels * 15);
        benchmark::DoNotOptimize(layout.GetLines().size());
    }
}

// The lines of the same text broken after blanks only, at the same fixed
// widths: the headless layout's cost before it followed Unicode's rules.
void BM_HeadlessAtBlanks(benchmark::State& state)
{
    // Converted to UTF-32 before the timing, so that each index in the loop is one code point.
    const std::vector<QString> paras = Paragraphs();
    std::vector<std::u32string> texts;
    for (const QString& text : paras)
        texts.push_back(text.toStdU32String());
    const int charWidth = 100;   // 10 points at half their size
    const int width = kWidthPixels * 15;
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const std::u32string& text : texts) {
            int x = 0;
            std::size_t lastBreak = 0, start = 0;
            std::vector<int> xs{0};
            for (std::size_t k = 0; k < text.size(); ++k) {
                // At 100 a character a line holds 114. The 115th (k = 114) would reach 11,500 and
                // forces a break; k > start keeps at least one character on a line, however narrow
                // the width.
                if (x + charWidth > width && k > start) {
                    // Goes back to the last blank if there is one on this line, otherwise cuts at
                    // k. With a blank at 109 the new line starts at 110, and the four characters
                    // already passed give x = 400.
                    start = lastBreak > start ? lastBreak : k;
                    x = static_cast<int>(k - start) * charWidth;
                    xs.clear();
                    ++lines;
                }
                x += charWidth;
                xs.push_back(x);
                // The break comes after the blank, so the blank stays on the line it ends.
                if (text[k] == ' ')
                    lastBreak = k + 1;
            }
            // The last line has no break to count it; an empty paragraph counts as one line too.
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}

BENCHMARK(BM_ViewLayout)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextLayoutAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessLayout)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessAtBlanks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Widgets and fonts need the application object, so it is made before any case runs.
    gdi::EnsureGuiApplication();
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("The editor's layout of a 1 MB note, this run:",
                             {{"view layout / QTextLayout alone (CPU)", "BM_ViewLayout", "BM_QTextLayoutAlone", 1.5,
                               nullptr, true}});
        collector.PrintRatios("The headless layout against breaking at blanks, this run:",
                              {{"BM_HeadlessLayout", "BM_HeadlessAtBlanks"}});
    });
}
