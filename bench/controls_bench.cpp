// Two costs of the shared controls, each against a baseline in the same run.
// The search map: 100,000 reports through its collector (a row handed to
// the window's thread at a time), against setting the same bits in a plain
// loop. The colour palette: every cell of a palette repainted into a
// memory DC through the window's own painting, against QPainter filling the
// same rectangles into a QImage.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/wnd.h"
#include "widgetkit/ColorPalette.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/SearchMap.h"

#include "bench/ratio_reporter.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kReports = 100000;

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "", CRect(0, 0, 800, 600), nullptr, 0); }
};

void BM_SearchMapReports(benchmark::State& state)
{
    CParent parent;
    CSearchMap map;
    map.Create(CRect(0, 0, 400, 250), &parent);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP match = CreateCompatibleBitmap(dc, 20, 10);
    DeleteDC(dc);
    map.SetMatchBitmap(match);
    for (auto _ : state) {
        map.Reset(kReports);
        for (int i = 0; i < kReports; ++i)
            SearchCallBack(&map, i, i % 13 == 0, false);
        // The window's thread draws what came, a block a row.
        wintypes::PumpMessages();
    }
    if (map.GetSearched() != kReports)
        state.SkipWithError("reports lost");
    DeleteObject(match);
}

void BM_SetBitsInALoop(benchmark::State& state)
{
    std::vector<bool> bits;
    for (auto _ : state) {
        bits.assign(kReports, false);
        for (int i = 0; i < kReports; ++i)
            bits[static_cast<std::size_t>(i)] = i % 13 == 0;
        benchmark::DoNotOptimize(bits);
    }
}

constexpr int kPaletteWidth = 9 * 30;
constexpr int kPaletteHeight = 41;

void BM_PaletteRepaint(benchmark::State& state)
{
    CParent parent;
    CColorPalette palette;
    palette.Create(CRect(0, 0, kPaletteWidth, kPaletteHeight), &parent, 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc.GetSafeHdc(), kPaletteWidth, kPaletteHeight);
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), bitmap);
    for (auto _ : state)
        palette.Paint(&dc);
    if (GetPixel(dc.GetSafeHdc(), 5, 5) != GetOurColor(0))
        state.SkipWithError("the palette was not drawn");
    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(bitmap);
}

void BM_QPainterFillRects(benchmark::State& state)
{
    QImage image(kPaletteWidth, kPaletteHeight, QImage::Format_RGB32);
    const int cell = kPaletteWidth / 9, row = (kPaletteHeight + 1) / 2;
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < 16; ++i) {
            const COLORREF c = GetOurColor(i);
            painter.fillRect(QRect((i % 8) * cell, (i / 8) * row, cell, row), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
        painter.fillRect(QRect(8 * cell, 0, cell, kPaletteHeight), QColor(16, 0, 0));
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(BM_SetBitsInALoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchMapReports)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterFillRects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio against the baselines of this run (" + std::to_string(kReports) +
                                  " search reports; a palette of 16 cells and the Default column)",
                              {{"BM_SearchMapReports", "BM_SetBitsInALoop"}, {"BM_PaletteRepaint", "BM_QPainterFillRects"}});
    });
}
