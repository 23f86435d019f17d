// What a repetition of a benchmark did, as counters of its run: the bytes it
// wrote or read, the items it changed or read. A ratio of two sides one of which did
// nothing says nothing, and a repetition that repeats work already done may
// do none; the test bench_pairs_are_real runs the benchmarks briefly and
// fails on a repetition whose counters fall short. The benchmark runner's
// thread.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace benchwork {

constexpr char kBytesWritten[] = "bytes_written";
constexpr char kBytesRead[] = "bytes_read";
constexpr char kItemsChanged[] = "items_changed";
constexpr char kItemsRead[] = "items_read";
constexpr char kMessagesFiled[] = "messages_filed";

// What the process, all its threads, has handed to write calls so far
// (wchar of /proc/self/io): a save's bytes count whether or not they are
// still in the page cache.
inline double BytesWrittenSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return static_cast<double>(value);
    return 0;
}

// The bytes written from its making to Add, added to the run's counter
// (summed over the iterations of a run).
class CWrites {
public:
    CWrites() : m_start(BytesWrittenSoFar()) {}
    void Add(benchmark::State& state) const { state.counters[kBytesWritten] += BytesWrittenSoFar() - m_start; }

private:
    double m_start;
};

}  // namespace benchwork
