// The console reporter of the benchmarks that also keeps every result, so
// that each benchmark's time can be printed at the end as a ratio of its
// baseline measured in the same run. With repetitions the median of the
// repetitions is kept, else the one run. One thread (the benchmark runner).
//
// Two sides of a goal run one after the other see different machines when
// others share it, so a goal's sides are better registered in pairs
// (RegisterPairs): each round runs every side once, the sides alternate,
// and the goal is the median of the ratios of the rounds, printed with their
// range.
//
// PrintGoals prints one line per goal that both sides ran, as
//     goal | what | measured | goal | met | range
// which scripts/bench gathers into one table. A goal one of whose runs failed
// is not met, whatever its figure.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
            std::string function = run.run_name.function_name;
            const int round = CutRound(function);
            // A round repeated (--benchmark_repetitions) is its median too,
            // not its mean or spread.
            if (!run.aggregate_name.empty() && run.aggregate_name != "median")
                continue;
            // Named by function and arguments, without the iterations,
            // repetitions and round.
            std::string key = function;
            if (!run.run_name.args.empty())
                key += "/" + run.run_name.args;
            Result& result = m_results[key];
            // A failed repetition leaves no trace in the median of the others.
            if (run.error_occurred)
                result.bFailed = true;
            // In seconds: two benchmarks of a ratio may report in other units.
            const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Sample sample;
            sample.real = run.GetAdjustedRealTime() / perSecond;
            sample.cpu = run.GetAdjustedCPUTime() / perSecond;
            for (const auto& [name, counter] : run.counters)
                sample.counters[name] = counter.value;
            if (round >= 0)
                result.rounds[round] = sample;
            else
                result.whole = sample;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The heading, then one line per pair that both ran (wall-clock time).
    void PrintRatios(const std::string& heading, std::initializer_list<Pair> pairs) const
    {
        std::printf("\n%s\n", heading.c_str());
        for (const Pair& pair : pairs) {
            Spread ratio;
            if (Ratio(pair.subject, pair.baseline, false, ratio) == Outcome::Measured)
                std::printf("  %-42s %6.2fx  (%s)\n", pair.subject, ratio.median, pair.baseline);
        }
    }

    // The heading, then one line per goal whose benchmarks ran.
    void PrintGoals(const std::string& heading, std::initializer_list<Goal> goals) const
    {
        std::printf("\n%s\n", heading.c_str());
        for (const Goal& goal : goals) {
            Spread measure;
            Outcome outcome = Outcome::Missing;
            if (goal.baseline && goal.bTimesFaster) {
                outcome = Ratio(goal.baseline, goal.subject, goal.bCpu, measure);
            } else if (goal.baseline) {
                outcome = Ratio(goal.subject, goal.baseline, goal.bCpu, measure);
            } else {
                auto it = m_results.find(goal.subject);
                if (it != m_results.end() && goal.counter && it->second.Last().counters.count(goal.counter)) {
                    measure.median = it->second.Last().counters.at(goal.counter);
                    outcome = it->second.bFailed ? Outcome::Failed : Outcome::Measured;
                }
            }
            if (outcome == Outcome::Missing)
                continue;
            const bool bMet = outcome == Outcome::Measured &&
                              (goal.bTimesFaster ? measure.median >= goal.limit : measure.median <= goal.limit);
            std::string range;
            if (measure.nRounds > 0) {
                char text[96];
                std::snprintf(text, sizeof text, "%.2f-%.2f of %d pairs", measure.low, measure.high, measure.nRounds);
                range = text;
            }
            std::printf("goal | %s | %.2f | %s%g | %s | %s\n", goal.label, measure.median, goal.bTimesFaster ? ">= " : "",
                        goal.limit, outcome == Outcome::Failed ? "NOT met: a run failed" : bMet ? "met" : "NOT met",
                        range.c_str());
        }
    }

    // A counter of a run that ran (of its last round); 0 when there is none.
    double GetCounter(const std::string& subject, const std::string& counter) const
    {
        auto it = m_results.find(subject);
        if (it == m_results.end() || !it->second.Last().counters.count(counter))
            return 0;
        return it->second.Last().counters.at(counter);
    }

private:
    struct Sample {
        double real = 0;
        double cpu = 0;
        std::map<std::string, double> counters;
    };
    struct Result {
        Sample whole;                  // the median, or the one run
        std::map<int, Sample> rounds;  // of a goal registered in pairs
        bool bFailed = false;
        const Sample& Last() const { return rounds.empty() ? whole : rounds.rbegin()->second; }
    };
    struct Spread {
        double median = 0;
        double low = 0;
        double high = 0;
        int nRounds = 0;   // 0: two medians divided
    };
    enum class Outcome { Missing, Measured, Failed };

    // "BM_Save@3" is round 3 of BM_Save: the round is cut off; -1 when the
    // name has none.
    static int CutRound(std::string& function)
    {
        const std::size_t at = function.rfind('@');
        if (at == std::string::npos || at + 1 == function.size() ||
            function.find_first_not_of("0123456789", at + 1) != std::string::npos)
            return -1;
        const int round = std::atoi(function.c_str() + at + 1);
        function.erase(at);
        return round;
    }

    // The median, also of a side that ran in rounds.
    static double Typical(const Result& result, bool bCpu)
    {
        if (result.rounds.empty())
            return bCpu ? result.whole.cpu : result.whole.real;
        std::vector<double> times;
        for (const auto& [round, sample] : result.rounds)
            times.push_back(bCpu ? sample.cpu : sample.real);
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    Outcome Ratio(const char* subject, const char* baseline, bool bCpu, Spread& ratio) const
    {
        auto s = m_results.find(subject);
        auto b = m_results.find(baseline);
        if (s == m_results.end() || b == m_results.end())
            return Outcome::Missing;
        auto time = [bCpu](const Sample& sample) { return bCpu ? sample.cpu : sample.real; };
        std::vector<double> ratios;
        for (const auto& [round, sample] : s->second.rounds) {
            auto other = b->second.rounds.find(round);
            if (other != b->second.rounds.end() && time(other->second) > 0)
                ratios.push_back(time(sample) / time(other->second));
        }
        if (!ratios.empty()) {
            std::sort(ratios.begin(), ratios.end());
            const std::size_t n = ratios.size();
            ratio.median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
            ratio.low = ratios.front();
            ratio.high = ratios.back();
            ratio.nRounds = static_cast<int>(n);
        } else {
            const double base = Typical(b->second, bCpu);
            if (base <= 0)
                return Outcome::Missing;
            ratio.median = Typical(s->second, bCpu) / base;
        }
        return s->second.bFailed || b->second.bFailed ? Outcome::Failed : Outcome::Measured;
    }

    std::map<std::string, Result> m_results;
};

// One side of a goal registered in pairs: its function, named as it is
// reported, and what it needs besides (unit, arguments, iterations).
struct PairedSide {
    const char* name;
    void (*function)(benchmark::State&);
    std::function<void(benchmark::internal::Benchmark*)> configure;
};

// Registers the sides for that many rounds, each round every side once in
// the order given, named "name@round" (the reporter reads the round from it).
inline void RegisterPairs(int nRounds, std::initializer_list<PairedSide> sides)
{
    for (int round = 0; round < nRounds; ++round)
        for (const PairedSide& side : sides) {
            benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(
                (std::string(side.name) + "@" + std::to_string(round)).c_str(), side.function);
            registered->Iterations(1);
            if (side.configure)
                side.configure(registered);
        }
}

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
