// Internal to corestore: counts of the work of the model's inner loops, for
// the tests of its scaling rules, which compare counts, never times. Each
// counter only grows; a test reads it before and after what it measures.
// Relaxed atomics: any thread may count, nothing is ordered by them.
#pragma once

#include <atomic>
#include <cstdint>

namespace corestore {

struct CModelCounters {
    // Identifiers drawn from the random source (CQBXID::Create).
    std::atomic<std::uint64_t> m_nIdentifiersDrawn {0};
    // Children looked at while a collection searched for one of them.
    std::atomic<std::uint64_t> m_nChildrenExamined {0};
    // Ancestors visited to tell whether an item lies in a recycle bin.
    std::atomic<std::uint64_t> m_nRecycleBinSteps {0};
    // Ancestors visited to tell whether items of a group lie in one another.
    std::atomic<std::uint64_t> m_nAncestorSteps {0};
};

CModelCounters& GetModelCounters();

inline void Count(std::atomic<std::uint64_t>& counter, std::uint64_t n = 1)
{
    counter.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace corestore
