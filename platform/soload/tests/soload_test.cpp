// A library's calls come whole or the loader is told which is missing.
#include "platform/soload/soload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using Length = std::size_t (*)(const char*);

// Take casts the address without any check of its type, so Length must match the signature of
// strlen.
TEST(SharedLibraryCalls, AreTakenByNameAndWork)
{
    soload::CCalls calls("libc.so.6");
    Length length = nullptr;
    calls.Take("strlen", length);
    ASSERT_TRUE(calls.HasAll()) << calls.Why();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("roses"), 5u);
}

TEST(SharedLibraryCalls, TheFirstMissingCallIsNamedAndTheOthersStillCome)
{
    soload::CCalls calls("libc.so.6");
    // Starts as a non-null value, so the null found below proves that a failed Take writes the
    // slot.
    Length missing = reinterpret_cast<Length>(1);
    Length other = nullptr;
    Length length = nullptr;
    calls.Take("qbx_no_such_call", missing);
    // A second miss must not replace the first reason, and strlen is still found after both.
    calls.Take("qbx_no_other_call", other);
    calls.Take("strlen", length);
    EXPECT_FALSE(calls.HasAll());
    EXPECT_EQ(calls.Why(), "libc.so.6 has no qbx_no_such_call");
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(length, nullptr);
}

TEST(SharedLibraryCalls, AMissingLibraryGivesTheLoadersReasonAndNoCalls)
{
    soload::CCalls calls("libqbx-none.so.1");
    Length length = reinterpret_cast<Length>(1);
    calls.Take("strlen", length);
    EXPECT_FALSE(calls.HasAll());
    EXPECT_EQ(length, nullptr);
    // The wording belongs to the system's loader, so only the library's name is looked for.
    EXPECT_NE(calls.Why().find("libqbx-none.so.1"), std::string::npos) << calls.Why();
}

struct CLengthTable {
    Length length = nullptr;
};

// Counts the runs of TakeLength across the process; the check for exactly 1 holds only while a
// single table is loaded with it.
std::atomic<int> g_Takes{0};

void TakeLength(soload::CCalls& calls, CLengthTable& table)
{
    ++g_Takes;
    calls.Take("strlen", table.length);
}

void TakeMissing(soload::CCalls& calls, CLengthTable& table)
{
    calls.Take("strlen", table.length);
    // This miss puts null over the strlen address just stored, but it is the recorded reason that
    // makes Get refuse the table.
    calls.Take("qbx_no_such_call", table.length);
}

TEST(SharedLibraryTable, IsTakenOnceForEveryThreadThatAsks)
{
    soload::CLoaded<CLengthTable> loaded("libc.so.6", TakeLength);
    std::vector<const CLengthTable*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector sized beforehand, so the writes need no lock;
    // they are read after the joins.
    for (auto& one : seen)
        threads.emplace_back([&loaded, &one] { one = loaded.Get(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(g_Takes.load(), 1);
    ASSERT_NE(seen[0], nullptr) << loaded.Why();
    for (const CLengthTable* one : seen)
        EXPECT_EQ(one, seen[0]);
    EXPECT_EQ(seen[0]->length("tulip"), 5u);
    EXPECT_EQ(loaded.Why(), "");
}

TEST(SharedLibraryTable, WithACallMissingIsNoTableAndSaysWhich)
{
    soload::CLoaded<CLengthTable> loaded("libc.so.6", TakeMissing);
    EXPECT_EQ(loaded.Get(), nullptr);
    EXPECT_EQ(loaded.Why(), "libc.so.6 has no qbx_no_such_call");
    // The load is not tried again: the once flag is spent, and the null answer stays.
    EXPECT_EQ(loaded.Get(), nullptr);
}

}  // namespace
