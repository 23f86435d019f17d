#include "plaintools/ListMergeSort.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Knuth's list merge sort (TAOCP vol. 3, 5.2.4, Algorithm L) over links
// 1..N; a negative link ends a sublist. The merge takes the second sublist
// on ties, so the list runs from the largest to the smallest element with
// equal ones in reverse order; writing it back from the last slot to the
// first gives a stable ascending array.
void ListMergeSort(void* base, unsigned count, unsigned size, int (*compare)(const void*, const void*),
                   int ascending)
{
    if (count < 2 || !base || !compare || size == 0)
        return;
    const long long n = count;
    auto* bytes = static_cast<unsigned char*>(base);
    auto element = [&](long long i) { return bytes + static_cast<std::size_t>(i - 1) * size; };
    auto takeSecond = [&](long long p, long long q) {
        int c = compare(element(p), element(q));
        return ascending ? c <= 0 : c >= 0;
    };

    std::vector<long long> link(static_cast<std::size_t>(n) + 2);
    auto setKeepingSign = [&](long long at, long long value) { link[at] = link[at] < 0 ? -value : value; };

    // L1: two lists of one-element sublists, the odd and the even elements.
    link[0] = 1;
    link[n + 1] = 2;
    for (long long i = 1; i <= n - 2; ++i)
        link[i] = -(i + 2);
    link[n - 1] = 0;
    link[n] = 0;

    for (;;) {
        // L2: a new pass.
        long long s = 0;
        long long t = n + 1;
        long long p = link[s];
        long long q = link[t];
        if (q == 0)
            break;
        for (;;) {
            if (!takeSecond(p, q)) {
                // L4, L5: advance p; at the end of its sublist append q's rest.
                setKeepingSign(s, p);
                s = p;
                p = link[p];
                if (p > 0)
                    continue;
                link[s] = q;
                s = t;
                do {
                    t = q;
                    q = link[q];
                } while (q > 0);
            } else {
                // L6, L7: the same with q.
                setKeepingSign(s, q);
                s = q;
                q = link[q];
                if (q > 0)
                    continue;
                link[s] = p;
                s = t;
                do {
                    t = p;
                    p = link[p];
                } while (p > 0);
            }
            // L8: end of the pass?
            p = -p;
            q = -q;
            if (q == 0) {
                setKeepingSign(s, p);
                setKeepingSign(t, 0);
                break;
            }
        }
    }

    std::vector<unsigned char> scratch(bytes, bytes + static_cast<std::size_t>(n) * size);
    long long slot = n - 1;
    for (long long i = link[0]; i != 0 && slot >= 0; i = std::llabs(link[i]), --slot)
        std::memcpy(bytes + static_cast<std::size_t>(slot) * size, scratch.data() + static_cast<std::size_t>(i - 1) * size,
                    size);
}
