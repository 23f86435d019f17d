/*
 * Checks the common window message names and the numbers registered for them.
 * RegisterWindowMessage gives equal names equal numbers within a session, so the core library's
 * table, the peer's own registrations and fresh ones must agree. They are compared by index, which
 * makes the order of the name list part of the contract.
 */
#include "corestore/events/QBXMessages.h"
#include "platform/wintypes/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

const std::vector<UINT>& GetPeerMessages();

namespace {

TEST(Messages, TheCommonListHasItsSeventyOneNamesInOrder)
{
    ASSERT_EQ(kQBXCommonMessageCount, 71);
    EXPECT_STREQ(kQBXCommonMessageNames[0], "WM_QBX_ACTIVATE_TAB");
    // Compared exactly as spelled, since a changed string would register as a different message.
    EXPECT_STREQ(kQBXCommonMessageNames[49], "WM_QBX_SEND_SIMLE_MAIL_MESSAGE");
    EXPECT_STREQ(kQBXCommonMessageNames[68], "WM_UPDATE_DATA_MESSAGE");
    EXPECT_STREQ(kQBXCommonMessageNames[70], "WM_QB_SAVE_CURRENT_VIEW");
    // A set drops duplicates, so 71 entries mean that no name occurs twice.
    std::set<std::string> distinct(std::begin(kQBXCommonMessageNames), std::end(kQBXCommonMessageNames));
    EXPECT_EQ(distinct.size(), 71u);
}

TEST(Messages, ANameGivesTheSameNumberInEveryLibrary)
{
    const UINT* pCore = GetCoreStoreMessages();
    const std::vector<UINT>& peer = GetPeerMessages();
    ASSERT_EQ(peer.size(), 71u);
    std::set<UINT> numbers;
    for (int i = 0; i < kQBXCommonMessageCount; ++i) {
        // Zero is what RegisterWindowMessage returns on failure.
        EXPECT_NE(pCore[i], 0u) << kQBXCommonMessageNames[i];
        EXPECT_EQ(pCore[i], peer[static_cast<std::size_t>(i)]) << kQBXCommonMessageNames[i];
        EXPECT_EQ(pCore[i], RegisterWindowMessage(kQBXCommonMessageNames[i])) << kQBXCommonMessageNames[i];
        numbers.insert(pCore[i]);
    }
    EXPECT_EQ(numbers.size(), 71u) << "each name has a number of its own";
    EXPECT_EQ(WM_QBX_SAVE_NODE, RegisterWindowMessage("WM_QBX_SAVE_NODE"));
}

}  // namespace
