// 10,000 month changes of the date grid with all three holiday sets on
// (each a new first cell, its 42 cells' holiday bits worked out anew from
// Easter, the Hebrew calendar and the weekday rules), against the same
// months' 42 dates walked through CDate alone. The grid is headless; the
// ratio is printed at the end.
#include "platform/ui/wnd.h"
#include "widgetkit/DateWnd.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kChanges = 10000;

// The 15th of consecutive months, round the grid's range.
std::vector<CDate> Months()
{
    std::vector<CDate> months;
    months.reserve(kChanges);
    for (int i = 0; i < kChanges; ++i) {
        const int index = i % (65 * 12);
        months.emplace_back(1971 + index / 12, 1 + index % 12, 15);
    }
    return months;
}

void BM_MonthChangesWithHolidays(benchmark::State& state)
{
    const std::vector<CDate> months = Months();
    CWnd parent;
    parent.CreateEx(0, WS_POPUP, "Bench", CRect(0, 0, 720, 560), nullptr, 0);
    CDateWnd grid;
    grid.m_bHolidaySets = dategrid::HOLIDAYS_JEWISH | dategrid::HOLIDAYS_CANADIAN | dategrid::HOLIDAYS_US;
    grid.Create(0, CRect(0, 0, 700, 500), &parent, 1);
    for (auto _ : state) {
        for (const CDate& month : months)
            grid.SetDate(month, false);
        benchmark::DoNotOptimize(grid.GetHolidayBits()[0]);
    }
    state.counters["changes"] = kChanges;
}

void BM_MonthDatesThroughCDate(benchmark::State& state)
{
    const std::vector<CDate> months = Months();
    CDateWnd layout;
    for (auto _ : state) {
        long sum = 0;
        for (const CDate& month : months) {
            CDate d = layout.CalcDate0(month);
            for (int i = 0; i < 42; ++i, ++d)
                sum += d.GetDay();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["changes"] = kChanges;
}

BENCHMARK(BM_MonthDatesThroughCDate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MonthChangesWithHolidays)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio of month changes with all holidays against the dates walked through CDate, this run:",
                              {{"BM_MonthChangesWithHolidays", "BM_MonthDatesThroughCDate"}});
    });
}
