/*
 * Uses one name map from two threads at once and checks afterwards that no number was handed out
 * twice or skipped.
 */
#include "corestore/datafile/QBXStreamNameDispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(StreamNamesThreads, NumbersHandedOutFromTwoThreadsAreDistinct)
{
    CQBXStreamNameDispatcher map;
    std::vector<CQBXID> ids(4000);
    for (CQBXID& id : ids)
        id.Create();
    // Steps of two give one thread the even positions and the other the odd ones, so they never
    // ask for the same identifier.
    auto work = [&](std::size_t from) {
        for (std::size_t i = from; i < ids.size(); i += 2) {
            std::string name;
            map.GetStreamName(name, ids[i], false);
            map.GetNodeId(name);
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    std::set<std::uint32_t> numbers;
    for (const auto& [id, number] : map.GetEntries())
        numbers.insert(number);
    EXPECT_EQ(numbers.size(), ids.size());
    EXPECT_EQ(*numbers.rbegin(), ids.size());
}

}  // namespace
