// A library's calls come whole or the loader is told which is missing.
#include "platform/soload/soload.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using Length = std::size_t (*)(const char*);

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
    Length missing = reinterpret_cast<Length>(1);
    Length other = nullptr;
    Length length = nullptr;
    calls.Take("qbx_no_such_call", missing);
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
    EXPECT_NE(calls.Why().find("libqbx-none.so.1"), std::string::npos) << calls.Why();
}

}  // namespace
