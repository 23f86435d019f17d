// The console reporter of the benchmarks that also keeps every result, so
// that each benchmark's time can be printed at the end as a ratio of its
// baseline measured in the same run. One thread (the benchmark runner).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The heading, then one line per pair that both ran.
    void PrintRatios(const std::string& heading, std::initializer_list<Pair> pairs) const
    {
        std::printf("\n%s\n", heading.c_str());
        for (const Pair& pair : pairs) {
            auto subject = m_times.find(pair.subject);
            auto baseline = m_times.find(pair.baseline);
            if (subject == m_times.end() || baseline == m_times.end() || baseline->second <= 0)
                continue;
            std::printf("  %-42s %6.2fx  (%s)\n", pair.subject, subject->second / baseline->second, pair.baseline);
        }
    }

private:
    std::map<std::string, double> m_times;
};
