// 10,000 formatted lines drawn through XListBox's rows (each into the
// shared buffer, then copied to the list's DC) against QPainter drawing the
// same text runs, colours and tabs into a QImage, in the same run.
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "widgetkit/XListBox.h"

#include "bench/ratio_reporter.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Both sides read these constants. The printed title quotes the line count as well, so a change
// here keeps the two loops, the widths and the report in step.
constexpr int kLines = 10000;
constexpr int kWidth = 400;

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "", CRect(0, 0, 800, 600), nullptr, 0); }
};

// A name, a tab, a coloured date, a tab, a bold note.
std::string LineOf(int i)
{
    // The literal is split after \xa0 because a hex escape takes in every hex digit that follows,
    // and the 2 of the year is one. The null byte is added as a one-character string, since a
    // literal would end at it. The day runs from 1 to 28 without padding: i = 27 gives 28, i = 28
    // gives 1 again.
    return "Appointment " + std::to_string(i) + "\t\x08\x20\x40\xa0" + "2026-12-" + std::to_string(1 + i % 28) +
           "\x02\t\x0c\x01" + "note\x0c" + std::string(1, '\0') + " follows";
}

void BM_XListBoxRows(benchmark::State& state)
{
    CParent parent;
    XListBox list;
    list.Create(WS_CHILD, CRect(0, 0, kWidth, 300), &parent, 1);
    // The texts are built before the timed loop, so only setting and drawing them is measured.
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back(LineOf(i));
    // The list holds a single item. Its text is replaced for each line, so the row height, taken
    // once from the first text, serves all of them.
    list.Add(new std::string(lines[0]));
    const int height = list.GetItemHeight(0);
    CDC target;
    target.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(target.GetSafeHdc(), kWidth, height);
    HGDIOBJ old = SelectObject(target.GetSafeHdc(), bitmap);
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_LISTBOX;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hDC = target.GetSafeHdc();
    draw.rcItem = RECT{0, 0, kWidth, height};
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            list.SetStringAt(0, lines[static_cast<std::size_t>(i)]);
            list.DrawItem(&draw);
        }
    }
    // A guard against timing nothing: if the last line ended left of x = 100, the run is reported
    // as an error.
    if (XListBox::GetLastLineEnd().x < 100)
        state.SkipWithError("the lines were not drawn");
    // The bitmap must leave the DC before it is deleted, because GDI does not delete a bitmap that
    // is still selected.
    SelectObject(target.GetSafeHdc(), old);
    DeleteObject(bitmap);
}

void BM_QPainterRuns(benchmark::State& state)
{
    QImage image(kWidth, 20, QImage::Format_RGB32);
    QFont plain("DejaVu Sans");
    plain.setPixelSize(13);
    QFont bold = plain;
    bold.setBold(true);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < kLines; ++i) {
            painter.fillRect(image.rect(), Qt::white);
            painter.setFont(plain);
            painter.setPen(Qt::black);
            painter.drawText(1, 14, QString("Appointment %1").arg(i));
            // The same three colour bytes that LineOf puts before its date. The fixed x positions
            // 1, 101, 201 and 240 take the place of tab handling.
            painter.setPen(QColor(0x20, 0x40, 0xa0));
            painter.drawText(101, 14, QString("2026-12-%1").arg(1 + i % 28));
            painter.setPen(Qt::black);
            painter.setFont(bold);
            painter.drawText(201, 14, QStringLiteral("note"));
            painter.setFont(plain);
            painter.drawText(240, 14, QStringLiteral(" follows"));
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(BM_QPainterRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XListBoxRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the benchmarks run, as QFont and text drawing with QPainter need a running
    // QGuiApplication.
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio against QPainter drawing the same runs (" + std::to_string(kLines) + " lines)",
                              {{"BM_XListBoxRows", "BM_QPainterRuns"}});
    });
}
