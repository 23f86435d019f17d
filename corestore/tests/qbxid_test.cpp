/*
 * Checks the identifier type CQBXID, from its text form and order to CQBXIDSet, the hash set built
 * for it. Text must survive a round trip, and text that can't be parsed must leave the null
 * identifier. The order is that of the 16 bytes in memory, not of the printed digits, and is
 * compared with memcmp. The set is run side by side with std::set, which itself relies on that
 * order.
 */
#include "corestore/tree/QBXID.h"
#include "corestore/tree/QBXIDSet.h"

#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kNullText[] = "{00000000-0000-0000-0000-000000000000}";

// Sets the first bytes in memory order and leaves the rest zero. At most 16 values may be given,
// as the loop has no bound of its own.
CQBXID FromBytes(std::initializer_list<int> leading)
{
    BYTE bytes[16] = {};
    int i = 0;
    for (int b : leading)
        bytes[i++] = static_cast<BYTE>(b);
    return CQBXID(GUID::FromBytes(bytes));
}

TEST(QBXID, NullTextIsThirtyTwoZeroDigitsInBraces)
{
    CQBXID null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetIDString(), kNullText);

    testsupport::CLogCapture log;
    // Braces are needed: with round ones the line would declare a function taking a std::string.
    // The null text is valid input, so unlike the bad texts below it must not assert.
    CQBXID back{std::string(kNullText)};
    EXPECT_TRUE(back.IsNull());
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(back, CQBXID::s_NullID);
}

TEST(QBXID, TextHasTheGuidLayoutInUpperCase)
{
    GUID g{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    EXPECT_EQ(CQBXID(g).GetIDString(), "{1CF2B120-547D-101B-8E65-08002B2BD119}");

    CQBXID read;
    ASSERT_TRUE(read.SetIDString("{1cf2b120-547d-101b-8e65-08002b2bd119}"));
    EXPECT_EQ(read.GetGuid(), g);
}

TEST(QBXID, CreatedIdentifiersAreNewAndReadBackFromTheirText)
{
    std::set<CQBXID> seen;
    for (int i = 0; i < 100; ++i) {
        CQBXID id;
        id.Create();
        EXPECT_FALSE(id.IsNull());
        EXPECT_TRUE(seen.insert(id).second);
        CQBXID back(id.GetIDString());
        EXPECT_EQ(back, id);
    }
}

TEST(QBXID, CopiesAreEqualAndSetNullClears)
{
    CQBXID id;
    id.Create();
    CQBXID copy = id;
    EXPECT_EQ(copy, id);
    EXPECT_FALSE(copy != id);
    copy.SetNull();
    EXPECT_TRUE(copy.IsNull());
    EXPECT_NE(copy, id);
    // Binds through the conversion to GUID, which lets an identifier be passed where a GUID is
    // expected.
    const GUID& asGuid = id;
    EXPECT_EQ(asGuid, id.GetGuid());
}

// The numbers look reversed because the fields lie in memory with their low byte first. 0x00000100
// is stored as 00 01 00 00 and 0x00000001 as 01 00 00 00, so the larger number is the lower
// identifier.
struct OrderCase {
    const char* name;
    CQBXID lower;
    CQBXID higher;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows: the lower identifier first.
const OrderCase kOrderCases[] = {
    {"lowByteOfData1ComesFirst", CQBXID(GUID{0x00000100, 0, 0, {}}), CQBXID(GUID{0x00000001, 0, 0, {}})},
    {"lowByteOfData2ComesFirst", CQBXID(GUID{0, 0x0100, 0, {}}), CQBXID(GUID{0, 0x0001, 0, {}})},
    {"data1BeforeData3", CQBXID(GUID{0, 0, 0xFFFF, {}}), CQBXID(GUID{1, 0, 0, {}})},
    {"bytesCompareUnsigned", FromBytes({0x7F}), FromBytes({0x80})},
    {"lastByteDecidesWhenTheRestIsEqual", CQBXID(GUID{5, 6, 7, {1, 2, 3, 4, 5, 6, 7, 8}}),
     CQBXID(GUID{5, 6, 7, {1, 2, 3, 4, 5, 6, 7, 9}})},
    {"nullSortsFirst", CQBXID(), FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
};

class QBXIDOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(QBXIDOrder, FollowsTheBytesInMemory)
{
    const OrderCase& c = GetParam();
    // Both directions and the comparison with itself are asked, since ordered containers need a
    // strict order.
    EXPECT_TRUE(c.lower < c.higher);
    EXPECT_FALSE(c.higher < c.lower);
    EXPECT_FALSE(c.lower < c.lower);
}

INSTANTIATE_TEST_SUITE_P(Cases, QBXIDOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QBXID, MapOrderEqualsAByteCompareOfTheLayout)
{
    std::mt19937 random(7);
    std::map<CQBXID, int> ordered;
    std::vector<std::vector<BYTE>> reference;
    for (int i = 0; i < 300; ++i) {
        BYTE bytes[16];
        for (BYTE& b : bytes)
            // Few values per byte, so that long equal prefixes occur.
            b = static_cast<BYTE>(random() % 3 == 0 ? 0x80 + random() % 2 : random() % 2);
        // A repeated identifier is refused by the map and then also kept out of the reference, so
        // the two sizes can be compared.
        if (ordered.emplace(CQBXID(GUID::FromBytes(bytes)), i).second)
            reference.emplace_back(bytes, bytes + 16);
    }
    std::sort(reference.begin(), reference.end(),
              [](const auto& a, const auto& b) { return std::memcmp(a.data(), b.data(), 16) < 0; });
    ASSERT_EQ(ordered.size(), reference.size());
    size_t i = 0;
    for (const auto& [id, unused] : ordered) {
        BYTE bytes[16];
        id.GetGuid().ToBytes(bytes);
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 16), reference[i]) << "at " << i;
        ++i;
    }
}

struct BadText {
    const char* name;
    std::string text;
};

void PrintTo(const BadText& c, std::ostream* os)
{
    *os << c.name;
}

// Each row breaks one thing in the braced form. In invalidUtf8 the literal is split after \xFF
// because a hex escape takes every hex digit that follows and would swallow the 9.
const BadText kBadTexts[] = {
    {"empty", ""},
    {"withoutBraces", "1CF2B120-547D-101B-8E65-08002B2BD119"},
    {"truncated", "{1CF2B120-547D-101B-8E65-08002B2BD11"},
    {"trailingText", "{1CF2B120-547D-101B-8E65-08002B2BD119}x"},
    {"letterOutsideHex", "{1CF2B120-547D-101B-8E65-08002B2BD1Z9}"},
    {"invalidUtf8", "{1CF2B120-547D-101B-8E65-08002B2BD1\xFF" "9}"},
    {"groupingOfAnotherForm", "{1CF2B120547D101B8E6508002B2BD119}"},
};

class QBXIDBadText : public ::testing::TestWithParam<BadText> {};

TEST_P(QBXIDBadText, AssertsAndGivesTheNullIdentifier)
{
    // The capture must exist before the constructor runs, because that is where the assertion is
    // raised.
    testsupport::CLogCapture log;
    CQBXID id(GetParam().text);
    EXPECT_TRUE(id.IsNull());
    auto lines = log.AssertionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].expression, "bOk");
    EXPECT_EQ(lines[0].file, "QBXID");
}

TEST_P(QBXIDBadText, DoesNotLeaveTheOldValueBehind)
{
    CQBXID id;
    id.Create();
    EXPECT_FALSE(id.SetIDString(GetParam().text));
    // A real item's identifier left in place would make the bad text name
    // that item.
    EXPECT_TRUE(id.IsNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, QBXIDBadText, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The set of identifiers against std::set under the same random inserts,
// erases and lookups: a pool of identifiers (the null one among them) small
// against the operations, so that probe chains form, wrap round the end of
// the table and are cut by erases.
struct SetWorkload {
    const char* name;
    int nPool;
    int nOperations;
    int nErasePercent;
};

class QBXIDSetAgainstStdSet : public ::testing::TestWithParam<SetWorkload> {};

TEST_P(QBXIDSetAgainstStdSet, AnswersAsStdSetDoesAfterEveryStep)
{
    const SetWorkload& load = GetParam();
    // The fixed seed repeats the sequence of pool positions and operations; the identifiers at
    // those positions come from Create.
    std::mt19937 random(20261231);
    std::vector<CQBXID> pool(static_cast<std::size_t>(load.nPool));
    // Starts at 1 so that pool[0] stays null: the set must treat the null identifier as a member
    // like the others.
    for (std::size_t i = 1; i < pool.size(); ++i)
        pool[i].Create();
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);

    CQBXIDSet set;
    std::set<CQBXID> expected;
    // Lists the set by iteration. Duplicates are caught at the insert, because the std::set
    // returned would hide them from the comparison with expected.
    auto held = [&set] {
        std::set<CQBXID> ids;
        for (const CQBXID& id : set)
            EXPECT_TRUE(ids.insert(id).second) << "listed twice: " << id.GetIDString();
        return ids;
    };
    for (int step = 0; step < load.nOperations; ++step) {
        const CQBXID& id = pool[pick(random)];
        if (percent(random) < load.nErasePercent)
            ASSERT_EQ(set.erase(id), expected.erase(id)) << "step " << step;
        else
            ASSERT_EQ(set.insert(id), expected.insert(id).second) << "step " << step;
        ASSERT_EQ(set.size(), expected.size()) << "step " << step;
        // Full checks cost a pass over the pool, so they run on every 97th step. For 6000
        // identifiers and 30000 steps that makes 310 passes, or 1.86 million lookups instead of
        // 180 million.
        if (step % 97 == 0) {
            for (const CQBXID& any : pool)
                ASSERT_EQ(set.count(any), expected.count(any)) << "step " << step << " " << any.GetIDString();
            ASSERT_EQ(held(), expected) << "step " << step;
        }
    }
    EXPECT_EQ(held(), expected);
    EXPECT_EQ(set.empty(), expected.empty());
}

// The small pool keeps emptying and refilling the set, while the large one, with one erase in ten
// operations, makes it grow through most of the run.
INSTANTIATE_TEST_SUITE_P(Workloads, QBXIDSetAgainstStdSet,
                         ::testing::Values(SetWorkload {"AFewMostlyErased", 12, 3000, 60},
                                           SetWorkload {"HundredsHalfErased", 400, 40000, 50},
                                           SetWorkload {"ThousandsGrowing", 6000, 30000, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QBXIDSet, GrowsPastItsReservedRoomAndAnEmptySetListsNothing)
{
    CQBXIDSet set(3);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    // The null identifier must not be found in an empty set, as it would be if a free slot were
    // taken for it.
    EXPECT_EQ(set.count(CQBXID()), 0u);
    std::vector<CQBXID> ids(5000);
    for (CQBXID& id : ids) {
        id.Create();
        ASSERT_TRUE(set.insert(id));
    }
    // The second pass runs after all growth, so an identifier lost while the table was enlarged
    // would show up here.
    for (const CQBXID& id : ids) {
        ASSERT_EQ(set.count(id), 1u);
        ASSERT_FALSE(set.insert(id));
    }
    EXPECT_EQ(set.size(), ids.size());
    // Counts by iteration, which would reveal members that size() includes but the iterator skips.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(set.begin(), set.end())), ids.size());
}

}  // namespace
