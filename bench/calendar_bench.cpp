// The alarm check of a calendar (CCalendarNode::CheckAlarms) over 10,000
// recurring tasks begun decades ago (daily, weekly and monthly rules started
// between 1975 and 1985, each with an alarm and a warning), against the same
// check over 10,000 simple tasks of the months before. The occurrence
// before now is found by arithmetic, so the recurring calendar should stay
// within a small factor of the simple one. The ratio is printed at the end.
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalendarNode.h"
#include "platform/wintypes/clock.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds two calendars of equal size in one document, then times the alarm check on each while the
// clock is held at a fixed moment. Whichever benchmark runs first makes both calendars through
// Calendars(), and the other one uses them again. That building is done before the loop in Check
// begins, so it stays out of the times. Both benchmarks go through Check and differ just in the
// calendar they pass. main prints the ratio of the two.
constexpr int kTasks = 10000;

struct CCalendars {
    CCalendars()
    {
        // A tick is 100 ns, so an hour has 3600 * 10^7 of them. The 59 days are January's 31 and
        // February's 28; the 12 hours more give noon.
        constexpr std::uint64_t kTicksPerHour = 36000000000ull;
        m_Clock.SetUtcTicks(wintypes::CManualClock::kStartUtcTicks + (59 * 24 + 12) * kTicksPerHour);
        m_pRecurring = Calendar("Recurring");
        m_pSimple = Calendar("Simple");
        // The setting is not tied to one calendar, so the earlier value is kept and put back once
        // the 20,000 inserts are done.
        const bool bSuspended = CCalendarNode::SuspendUndo(true);
        for (int i = 0; i < kTasks; ++i) {
            const int hour = 6 + i % 14;
            CTask recurring;
            // The remainders vary the tasks and still give real dates, as the days end at 28. Task
            // 100 starts on 17 May 1976 at 8:40 and, since 100 % 3 is 1, gets the weekly rule.
            const COleDateTime start(1975 + i % 11, 1 + i % 12, 1 + i % 28, 0, 0, 0);
            const COleDateTimeSpan begin(0, hour, (i * 7) % 60, 0), length(0, 0, 30, 0);
            switch (i % 3) {
            case 0: {
                CBCGPRecurrenceRuleDaily rule;
                rule.SetDateStart(start);
                rule.SetTimeInterval(begin, length);
                recurring.SetRecurrenceRule(rule);
                break;
            }
            case 1: {
                CBCGPRecurrenceRuleWeekly rule;
                // A single bit, so one weekday for each task: task 100 gets 1 << 2, which is 4.
                rule.SetDays(1u << (i % 7));
                rule.SetDateStart(start);
                rule.SetTimeInterval(begin, length);
                recurring.SetRecurrenceRule(rule);
                break;
            }
            default: {
                CBCGPRecurrenceRuleMonthly rule;
                // The same day as in the start date, and one that no month lacks.
                rule.SetDay(1 + i % 28);
                rule.SetDateStart(start);
                rule.SetTimeInterval(begin, length);
                recurring.SetRecurrenceRule(rule);
                break;
            }
            }
            recurring.SetNote("Recurring " + std::to_string(i));
            recurring.SetAlarm(true);
            recurring.SetWarning(COleDateTimeSpan(0, 0, 15, 0));
            m_pRecurring->InsertTask(recurring);

            // June to December 2025, all before the held clock. The hour is already part of the
            // date here, while the rules above take it as a separate span.
            const COleDateTime day(2025, 6 + i % 7, 1 + i % 28, hour, 0, 0);
            CTask simple(day, day + length, "Simple " + std::to_string(i), BCGP_PLANNER_DEFAULT_COLOR,
                         BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
            simple.SetAlarm(true);
            simple.SetWarning(COleDateTimeSpan(0, 0, 15, 0));
            m_pSimple->InsertTask(simple);
        }
        CCalendarNode::SuspendUndo(bSuspended);
    }
    CCalendarNode* Calendar(const char* caption)
    {
        auto* pCalendar = dynamic_cast<CCalendarNode*>(m_Doc.CreateNode(NT_CALENDAR, false));
        pCalendar->SetCaption(caption);
        m_Doc.GetRootElement()->AddNode(pCalendar);
        return pCalendar;
    }

    // Noon of 1 March 2026 UTC; the clock stands still while the checks run.
    wintypes::CScopedManualClock m_Clock;
    // Declared after the clock, so it is made after it and destroyed before it. The two pointers
    // below lead to nodes in this document.
    CQBX m_Doc;
    CCalendarNode* m_pRecurring = nullptr;
    CCalendarNode* m_pSimple = nullptr;
};

CCalendars& Calendars()
{
    static CCalendars calendars;
    return calendars;
}

void Check(benchmark::State& state, CCalendarNode* pCalendar)
{
    std::size_t found = 0;
    for (auto _ : state) {
        // A new list for each pass, so the count reported is that of the last pass and not a sum.
        std::vector<CCalendarNode::CAlarmedTask> due;
        pCalendar->CheckAlarms(due, false);
        found = due.size();
        benchmark::DoNotOptimize(due.data());
    }
    state.counters["tasks"] = kTasks;
    state.counters["due"] = static_cast<double>(found);
}

void BM_CheckAlarmsRecurring(benchmark::State& state)
{
    Check(state, Calendars().m_pRecurring);
}

void BM_CheckAlarmsSimple(benchmark::State& state)
{
    Check(state, Calendars().m_pSimple);
}

BENCHMARK(BM_CheckAlarmsSimple)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CheckAlarmsRecurring)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio of the recurring calendar's check against the simple one's, this run:",
                              {{"BM_CheckAlarmsRecurring", "BM_CheckAlarmsSimple"}});
    });
}
