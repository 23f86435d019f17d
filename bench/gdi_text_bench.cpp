// 10,000 text runs in mixed fonts (four faces, three sizes, bold and
// italic) drawn into a memory DC through gdi, against QPainter::drawText of
// the same runs in the same fonts into a QImage, in the same run. The
// ratio, printed at the end, is what the device context layer costs on top
// of Qt's own drawing: the font lookup, the text's conversion and the
// painter of each call.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"

#include "bench/ratio_reporter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 10000;
constexpr int kWidth = 1200;
constexpr int kHeight = 900;

// One text to draw, with x and y as the top left corner of the text. The font index is valid in
// the font lists of both benchmarks, since each list is built in the order of Fonts().
struct CRun {
    int font;   // index into the fonts
    int x;
    int y;
    std::string text;
};

// Gives 4 * 3 * 3 = 36 fonts, with the style changing fastest: 0 is plain, 1 bold, 2 italic. Index
// 13 is 9 + 3 + 1, so the second face, the second height and bold: Times New Roman, -13.
std::vector<LOGFONTA> MakeFonts()
{
    std::vector<LOGFONTA> fonts;
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"})
        for (LONG height : {-11, -13, -20})
            for (int style = 0; style < 3; ++style) {
                LOGFONTA font;
                font.lfHeight = height;
                font.lfWeight = style == 1 ? FW_BOLD : FW_NORMAL;
                font.lfItalic = style == 2;
                // The longest face name here has 15 characters and fits the 32 bytes of lfFaceName
                // with its end mark; a longer name added to the list has to fit too.
                std::strcpy(font.lfFaceName, face);
                fonts.push_back(font);
            }
    return fonts;
}

const std::vector<LOGFONTA>& Fonts()
{
    static const std::vector<LOGFONTA> fonts = MakeFonts();
    return fonts;
}

const std::vector<CRun>& Runs()
{
    static const std::vector<CRun> runs = [] {
        static const char* const words[] = {"Quillbox", "notes", "Größe", "calendar", "mail 12:45", "topic",
                                            "Ελληνικά", "attachment.pdf", "Hamburg", "€ 1.250,00"};
        std::vector<CRun> out;
        // The fixed seed makes the same runs in each process, so results can be compared. The
        // unsigned product wraps without undefined behaviour, and the shift drops the lowest bits,
        // which repeat soonest in such a generator.
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int i = 0; i < kRuns; ++i) {
            std::string text = std::string(words[next() % 10]) + " " + words[next() % 10];
            // Members in braces are evaluated from left to right, so font, x and y take their
            // numbers in a fixed order. x stays below 1000 and y below 870, which leaves room for
            // text to the right and below.
            out.push_back(CRun{static_cast<int>(next() % Fonts().size()), static_cast<int>(next() % (kWidth - 200)),
                               static_cast<int>(next() % (kHeight - 30)), text});
        }
        return out;
    }();
    return runs;
}

void BM_GdiTextOut(benchmark::State& state)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    // The bitmap the context came with is kept, to be selected back before the new one is deleted.
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    std::vector<HFONT> fonts;
    for (const LOGFONTA& font : Fonts())
        fonts.push_back(CreateFontIndirectA(&font));
    // Without this each text would also fill the box behind it, work that QPainter::drawText does
    // not do.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 20, 20));
    HGDIOBJ oldFont = SelectObject(dc, fonts[0]);
    for (auto _ : state) {
        // Inside the loop, as image.fill is in the other benchmark, so both pay for clearing the
        // picture.
        PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
        for (const CRun& run : Runs()) {
            SelectObject(dc, fonts[static_cast<std::size_t>(run.font)]);
            // The length is in bytes, not characters: "Größe" counts as 7.
            TextOutA(dc, run.x, run.y, run.text.data(), static_cast<int>(run.text.size()));
        }
    }
    // CLR_INVALID means that no pixel could be read at all, so timings from a context without a
    // usable bitmap are not reported.
    if (GetPixel(dc, 0, 0) == CLR_INVALID)
        state.SkipWithError("nothing drawn");
    // A font should not be deleted while it is selected, so the old one goes back first; the
    // bitmap below follows the same order.
    SelectObject(dc, oldFont);
    for (HFONT font : fonts)
        DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void BM_QPainterDrawText(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<QFont> fonts;
    std::vector<int> ascents;
    // fonts and ascents grow together, so a run's font index fits both.
    for (const LOGFONTA& font : Fonts()) {
        fonts.push_back(gdi::FontOf(font));
        ascents.push_back(QFontMetrics(fonts.back()).ascent());
    }
    // The same strings converted once, one painter, the ascents known: Qt's
    // own drawing alone.
    std::vector<QString> texts;
    for (const CRun& run : Runs())
        texts.push_back(QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())));
    for (auto _ : state) {
        image.fill(Qt::white);
        // The painter ends with each pass, so the next fill finds no painter active on the image.
        QPainter painter(&image);
        painter.setPen(QColor(20, 20, 20));
        const std::vector<CRun>& runs = Runs();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto font = static_cast<std::size_t>(runs[i].font);
            painter.setFont(fonts[font]);
            // drawText places the baseline and TextOutA the top of the text, so the ascent is
            // added: with y 100 and an ascent of 12 the baseline is at 112.
            painter.drawText(QPoint(runs[i].x, runs[i].y + ascents[font]), texts[i]);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

// Registered first on purpose of order: it calls Runs() ahead of its loop, so the list is already
// built when BM_GdiTextOut reads it inside its timed part.
BENCHMARK(BM_QPainterDrawText)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GdiTextOut)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and their metrics need Qt's application object, so without it no benchmark is started.
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio against QPainter::drawText of the same runs, this run (" + std::to_string(kRuns) +
                                  " runs in " + std::to_string(Fonts().size()) + " fonts)",
                              {{"BM_GdiTextOut", "BM_QPainterDrawText"}});
    });
}
