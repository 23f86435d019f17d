// A month view of 1,000 tasks with every holiday group on, painted through
// the calendar's planner control and its own month view (holiday captions,
// task images, the box variant) into a memory DC, against the planner
// control's plain month view of the same appointments, in the same run.
#include "itempanes/calendar/BCGPCalendarCtrl.h"
#include "itempanes/calendar/CalendarWnd.h"

#include "corestore/kinds/CalendarTask.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/gdi/gdi.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Fills two planner controls with the same appointments, lays both out as a month and times how
// long each takes to draw itself into a bitmap. The controls are made once, by the first call of
// Setup(), before any timing starts. Paint then draws either one through their common base class,
// so the measured call is the same for both.
constexpr int kApps = 1000;
constexpr int kWidth = 1400;
constexpr int kHeight = 1000;

struct CSetup {
    CCalendarOptions options;
    CWnd parent;
    CBCGPCalendarCtrl calendar;
    CBCGPPlannerManagerCtrl plain;
    CSetup()
    {
        options.SetDefaults();
        options.SetShowJewishHolidays(1);
        options.SetShowCanadianHolidays(1);
        options.SetShowUSHolidays(1);
        // Hands over the address of a member, so this object has to outlive the use of the
        // options; Setup() never deletes it.
        SetCalendarOptions(&options);
        parent.CreateEx(0, WS_POPUP, "Bench", CRect(0, 0, kWidth, kHeight), nullptr, 0);
        for (CBCGPPlannerManagerCtrl* p : {static_cast<CBCGPPlannerManagerCtrl*>(&calendar), &plain}) {
            p->Create(0, CRect(0, 0, kWidth, kHeight), &parent, p == &plain ? 2 : 1);
            p->SetNotifyParent(FALSE);
            // Starts again for each control, which gives both the same 1,000 tasks. The first draw
            // turns 4711 into 1749903380, shifted to 6835560, and 6835560 % 31 is 29, so the first
            // task is on the 30th.
            unsigned seed = 4711;
            auto next = [&seed] {
                seed = seed * 1103515245u + 12345u;
                // The low bits of such a generator repeat after few steps, so they are dropped.
                return seed >> 8;
            };
            for (int i = 0; i < kApps; ++i) {
                // Day and hour are drawn in separate statements to fix their order; within one
                // argument list it would be left to the compiler.
                const int day = 1 + static_cast<int>(next() % 31);
                const int hour = 7 + static_cast<int>(next() % 12);
                const COleDateTime start(2026, 12, day, hour, 0, 0);
                auto task = std::make_unique<CTask>(start, start + COleDateTimeSpan(0, 1, 0, 0),
                                                    "Task " + std::to_string(i), RGB(220, 230, 250),
                                                    BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
                task->SetAlarm(i % 3 == 0);
                p->AddAppointment(std::move(task), FALSE, FALSE);
            }
            // The layout comes last, once the tasks, the view type and the date are in place.
            p->SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
            p->SetDate(COleDateTime(2026, 12, 4, 0, 0, 0), FALSE);
            p->QueryAppointments();
            p->AdjustLayout(FALSE);
        }
    }
};

CSetup& Setup()
{
    static CSetup* setup = new CSetup;
    return *setup;
}

void Paint(benchmark::State& state, CBCGPPlannerManagerCtrl& planner)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    for (auto _ : state)
        planner.DrawTo(&dc, CRect(0, 0, kWidth, kHeight));
    // A view with nothing in it would draw quickly and make the ratio meaningless, so it fails the
    // run.
    if (planner.GetCurrentView()->GetPieces().empty())
        state.SkipWithError("nothing laid out");
    // The bitmap is destroyed before the DC, so it must no longer be selected by then.
    dc.SelectObject(old);
}

void BM_CalendarMonthView(benchmark::State& state) { Paint(state, Setup().calendar); }
void BM_PlainMonthView(benchmark::State& state) { Paint(state, Setup().plain); }

BENCHMARK(BM_PlainMonthView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarMonthView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the benchmarks, which create windows.
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio of the calendar's month view (holidays on, task boxes) to the planner's plain one, "
                              "this run (" + std::to_string(kApps) + " appointments)",
                              {{"BM_CalendarMonthView", "BM_PlainMonthView"}});
    });
}
