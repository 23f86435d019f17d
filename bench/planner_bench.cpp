// A month view of 1,000 appointments painted through the planner control
// into a memory DC, against the same rectangles and texts drawn by QPainter
// alone into a QImage, in the same run. The ratio, printed at the end, is
// what the control's drawing (the views' days and captions, each box
// through the device context layer) costs on top of Qt's own painting.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/plannerui/plannerctrl.h"

#include "bench/ratio_reporter.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kApps = 1000;
// The window, the planner, the bitmap and the QImage all take their size from these two values, so
// both sides paint the same number of pixels.
constexpr int kWidth = 1400;
constexpr int kHeight = 1000;

// The planner is a child window of parent, so parent is declared first and would be destroyed
// last.
struct CPlannerSetup {
    CWnd parent;
    CBCGPPlannerManagerCtrl planner;
    CPlannerSetup()
    {
        parent.CreateEx(0, WS_POPUP, "Bench", CRect(0, 0, kWidth, kHeight), nullptr, 0);
        planner.Create(0, CRect(0, 0, kWidth, kHeight), &parent, 1);
        planner.SetNotifyParent(FALSE);
        unsigned seed = 4711;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after very short periods (the lowest just
            // alternates), so they are dropped before the remainders are taken.
            return seed >> 8;
        };
        for (int i = 0; i < kApps; ++i) {
            // Days 1 to 31 all exist in March, and hours 7 to 18 end each one-hour appointment by
            // 19:00. A thousand of them make about 32 a day, far from an empty view.
            const int day = 1 + static_cast<int>(next() % 31);
            const int hour = 7 + static_cast<int>(next() % 12);
            const COleDateTime start(2026, 3, day, hour, 0, 0);
            planner.AddAppointment(std::make_unique<CBCGPAppointment>(
                                       start, start + COleDateTimeSpan(0, 1, 0, 0), "Appointment " + std::to_string(i)),
                                   FALSE, FALSE);
        }
        // View type, date and appointments are settled first and the layout comes last, because
        // the boxes depend on all three. The steps before it pass FALSE.
        planner.SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
        planner.SetDate(COleDateTime(2026, 3, 4, 0, 0, 0), FALSE);
        planner.QueryAppointments();
        planner.AdjustLayout(FALSE);
    }
};

CPlannerSetup& Setup()
{
    // Built at the first call, which must come after main has the GUI application, and then shared
    // by both benchmarks, so they work on the same appointments. It is never deleted, so no window
    // is torn down during exit.
    static CPlannerSetup* setup = new CPlannerSetup;
    return *setup;
}

void BM_PlannerMonthThroughControl(benchmark::State& state)
{
    CPlannerSetup& s = Setup();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    for (auto _ : state)
        s.planner.DrawTo(&dc, CRect(0, 0, kWidth, kHeight));
    state.counters["pieces"] = static_cast<double>(s.planner.GetCurrentView()->GetPieces().size());
    // A view without boxes would be fast and meaningless, so the run is reported as an error.
    if (s.planner.GetCurrentView()->GetPieces().empty())
        state.SkipWithError("nothing laid out");
    // The bitmap is destroyed before the DC, being declared after it, and a bitmap should not be
    // deleted while selected. The old one therefore goes back first.
    dc.SelectObject(old);
}

void BM_PlannerMonthQPainterAlone(benchmark::State& state)
{
    CPlannerSetup& s = Setup();
    // The control's own rectangles and texts, drawn by one painter.
    struct Box {
        QRect rect;
        QString text;
    };
    std::vector<Box> boxes;
    // Reads the layout made by the setup, so this benchmark does not need the control to have
    // painted before. Boxes and strings are converted ahead of the loop, which leaves only
    // painting in the measured time.
    for (const auto& piece : s.planner.GetCurrentView()->GetPieces()) {
        const CRect& r = piece.ds.m_rect;
        // QRect takes a width and a height where CRect holds right and bottom edges, hence the
        // conversion.
        boxes.push_back({QRect(r.left, r.top, r.Width(), r.Height()), QString::fromStdString(piece.pApp->GetDescription())});
    }
    std::vector<QRect> days;
    for (const CRect& r : s.planner.GetCurrentView()->GetDayRects())
        days.emplace_back(r.left, r.top, r.Width(), r.Height());
    LOGFONTA font;
    font.lfHeight = -12;
    std::strcpy(font.lfFaceName, "Arial");
    const QFont qfont = gdi::FontOf(font);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter each round ends with the round, so starting and finishing it is part of
        // the time, and none is active when the image is filled again.
        QPainter painter(&image);
        painter.setFont(qfont);
        for (const QRect& d : days) {
            painter.fillRect(d, QColor(250, 250, 250));
            // The same digit stands in for every day's number; what counts is one short text per
            // day.
            painter.drawText(d.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("4"));
        }
        for (const Box& b : boxes) {
            painter.fillRect(b.rect, Qt::white);
            painter.setPen(QColor(96, 96, 96));
            // A one-pixel outline covers one pixel more than the rectangle's width and height. For
            // a box 100 wide, drawing 99 keeps the border inside it.
            painter.drawRect(b.rect.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(b.rect.adjusted(40, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(BM_PlannerMonthQPainterAlone)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlannerMonthThroughControl)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and text painting need Qt's application object, so it must exist before any benchmark
    // builds the setup.
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio against QPainter alone drawing the same rectangles and texts, this run (" +
                                  std::to_string(kApps) + " appointments in a month view)",
                              {{"BM_PlannerMonthThroughControl", "BM_PlannerMonthQPainterAlone"}});
    });
}
