// The console reporter of the benchmarks that also keeps every result, so
// that each benchmark's time can be printed at the end as a ratio of its
// baseline measured in the same run. With repetitions the median of the
// repetitions is kept, else the one run. One thread (the benchmark runner).
//
// PrintGoals prints one line per goal that both sides ran, as
//     goal | what | measured | goal | met
// which scripts/bench gathers into one table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        const char* subject;
        const char* baseline;
    };

    // What a goal compares: the subject's time over the baseline's, or,
    // without a baseline, the subject's counter itself.
    struct Goal {
        const char* label;
        const char* subject;
        const char* baseline;   // null: the counter below alone
        double limit;           // the measure may not be above it
        const char* counter = nullptr;
        bool bCpu = false;      // CPU time instead of wall-clock time
        // How many times faster the subject is than the baseline: the
        // measure must reach the limit instead of staying below it.
        bool bTimesFaster = false;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.aggregate_name.empty() && run.aggregate_name != "median")
                continue;
            // Named by function and arguments, without the iterations and
            // repetitions.
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty())
                key += "/" + run.run_name.args;
            Result& result = m_results[key];
            // In seconds: two benchmarks of a ratio may report in other units.
            const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            result.real = run.GetAdjustedRealTime() / perSecond;
            result.cpu = run.GetAdjustedCPUTime() / perSecond;
            for (const auto& [name, counter] : run.counters)
                result.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The heading, then one line per pair that both ran (wall-clock time).
    void PrintRatios(const std::string& heading, std::initializer_list<Pair> pairs) const
    {
        std::printf("\n%s\n", heading.c_str());
        for (const Pair& pair : pairs) {
            double ratio = 0;
            if (Ratio(pair.subject, pair.baseline, false, ratio))
                std::printf("  %-42s %6.2fx  (%s)\n", pair.subject, ratio, pair.baseline);
        }
    }

    // The heading, then one line per goal whose benchmarks ran.
    void PrintGoals(const std::string& heading, std::initializer_list<Goal> goals) const
    {
        std::printf("\n%s\n", heading.c_str());
        for (const Goal& goal : goals) {
            double measure = 0;
            if (goal.baseline && goal.bTimesFaster) {
                if (!Ratio(goal.baseline, goal.subject, goal.bCpu, measure))
                    continue;
            } else if (goal.baseline) {
                if (!Ratio(goal.subject, goal.baseline, goal.bCpu, measure))
                    continue;
            } else {
                auto it = m_results.find(goal.subject);
                if (it == m_results.end() || !goal.counter || !it->second.counters.count(goal.counter))
                    continue;
                measure = it->second.counters.at(goal.counter);
            }
            const bool bMet = goal.bTimesFaster ? measure >= goal.limit : measure <= goal.limit;
            std::printf("goal | %s | %.2f | %s%g | %s\n", goal.label, measure, goal.bTimesFaster ? ">= " : "", goal.limit,
                        bMet ? "met" : "NOT met");
        }
    }

    // A counter of a run that ran; 0 when there is none.
    double GetCounter(const std::string& subject, const std::string& counter) const
    {
        auto it = m_results.find(subject);
        if (it == m_results.end() || !it->second.counters.count(counter))
            return 0;
        return it->second.counters.at(counter);
    }

private:
    struct Result {
        double real = 0;
        double cpu = 0;
        std::map<std::string, double> counters;
    };

    bool Ratio(const char* subject, const char* baseline, bool bCpu, double& ratio) const
    {
        auto s = m_results.find(subject);
        auto b = m_results.find(baseline);
        if (s == m_results.end() || b == m_results.end())
            return false;
        double base = bCpu ? b->second.cpu : b->second.real;
        if (base <= 0)
            return false;
        ratio = (bCpu ? s->second.cpu : s->second.real) / base;
        return true;
    }

    std::map<std::string, Result> m_results;
};

// The main of every benchmark program: runs the benchmarks named on the
// command line with the reporter above, then lets print report what it kept.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(const CRatioReporter&)>& print)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    print(collector);
    benchmark::Shutdown();
    return 0;
}
