/*
 * Checks that ListMergeSort orders elements of any size in both directions and keeps equal
 * elements in their original order. Plain integers cover the direction flag and the shortest
 * inputs. The table of rows then sorts three-byte records that carry their original position, and
 * compares the result byte for byte with std::stable_sort, so a swapped pair of equal keys is
 * noticed.
 */
#include "plaintools/ListMergeSort.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Compares instead of subtracting, since the difference of two ints can overflow.
int CompareInts(const void* a, const void* b)
{
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

TEST(ListMergeSort, SortsBothWays)
{
    std::vector<int> values = {5, 3, 9, 1};
    // The last argument chooses the direction: 1 sorts ascending, 0 descending.
    ListMergeSort(values.data(), 4, sizeof(int), CompareInts, 1);
    EXPECT_EQ(values, (std::vector<int>{1, 3, 5, 9}));
    ListMergeSort(values.data(), 4, sizeof(int), CompareInts, 0);
    EXPECT_EQ(values, (std::vector<int>{9, 5, 3, 1}));
}

TEST(ListMergeSort, FewerThanTwoAreLeftAlone)
{
    int one = 7;
    ListMergeSort(&one, 1, sizeof one, CompareInts, 1);
    EXPECT_EQ(one, 7);
    // With a count of 0 the null pointer must not be touched.
    ListMergeSort(nullptr, 0, sizeof one, CompareInts, 1);
}

// Three-byte records, so that an element's place is only right when the
// element size is honoured: the key, then the original position.
struct Record {
    unsigned char key;
    unsigned char seqHigh;
    unsigned char seqLow;
};
// Padding would spoil both the odd element size and the memcmp below.
static_assert(sizeof(Record) == 3);

int CompareKeys(const void* a, const void* b)
{
    // Subtracting is fine here: both keys are promoted to int, so the result stays within -255 and
    // 255.
    return static_cast<const Record*>(a)->key - static_cast<const Record*>(b)->key;
}

struct SortRow {
    const char* name;
    unsigned count;
    int distinctKeys;   // 0: already ascending; -1: descending
};

class ListMergeSortIsStable : public ::testing::TestWithParam<SortRow> {};

TEST_P(ListMergeSortIsStable, MatchesAStableSort)
{
    const SortRow& row = GetParam();
    // The seed comes from the row itself, so each row sorts the same records on every run.
    std::mt19937 random(row.count * 7919u + static_cast<unsigned>(row.distinctKeys + 5));
    std::vector<Record> input(row.count);
    for (unsigned i = 0; i < row.count; ++i) {
        int key = row.distinctKeys > 0 ? static_cast<int>(random() % static_cast<unsigned>(row.distinctKeys))
                  : row.distinctKeys == 0 ? static_cast<int>(i % 256)
                                          : static_cast<int>(255 - i % 256);
        // The position is split over two bytes, high byte first: 999 is stored as 3 and 231. It is
        // unique up to 65536 records.
        input[i] = Record{static_cast<unsigned char>(key), static_cast<unsigned char>(i >> 8),
                          static_cast<unsigned char>(i & 0xFF)};
    }
    auto sameRecords = [](const std::vector<Record>& a, const std::vector<Record>& b) {
        // The empty case is settled first, because data() may then be null, which memcmp must not
        // be given.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
    };
    for (int ascending : {1, 0}) {
        std::vector<Record> sorted = input;
        ListMergeSort(sorted.data(), row.count, sizeof(Record), CompareKeys, ascending);
        std::vector<Record> expected = input;
        // Descending order turns the comparison round instead of reversing an ascending result,
        // which would also reverse equal keys. Ties thus keep their input order in both
        // directions.
        std::stable_sort(expected.begin(), expected.end(), [ascending](const Record& a, const Record& b) {
            return ascending ? a.key < b.key : a.key > b.key;
        });
        EXPECT_TRUE(sameRecords(sorted, expected)) << "ascending " << ascending;
    }
}

// Few distinct keys give many ties, which is where a sort that is not stable would show; with one
// distinct key the output must equal the input. Counts such as 3 and 101 cannot be halved evenly.
INSTANTIATE_TEST_SUITE_P(Rows, ListMergeSortIsStable,
                         ::testing::Values(SortRow{"twoEqual", 2, 1}, SortRow{"twoDifferent", 2, 2},
                                           SortRow{"three", 3, 2}, SortRow{"oddCountManyTies", 101, 4},
                                           SortRow{"allEqual", 64, 1}, SortRow{"thousandFewKeys", 1000, 10},
                                           SortRow{"thousandManyKeys", 1000, 200},
                                           SortRow{"alreadySorted", 300, 0}, SortRow{"reversed", 300, -1}),
                         RowName<SortRow>);

}  // namespace
