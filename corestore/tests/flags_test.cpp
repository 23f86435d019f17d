#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Flags.h"

#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what a word tells its owner.
class CRecordingOwner : public CContentOwner {
public:
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf*) override { calls.push_back(notification); }
    std::vector<int> calls;
};

struct GroupCase {
    const char* name;
    std::function<std::unique_ptr<CFlags>()> make;
    unsigned long ownFlag;        // bit 0 of the word's own group
    const char* refusal;          // the assertion a foreign constant raises
    unsigned long foreignFlag;    // a constant the word refuses
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

const GroupCase kGroups[] = {
    {"element", [] { return std::make_unique<CElementFlags>(); }, 0x1000001, "!\"Invalid Element flag\"", 0x6000001},
    {"message", [] { return std::make_unique<CMessageFlags>(); }, 0x2000001, "!\"Invalid Message flag\"", 0x1000001},
    {"emailNode", [] { return std::make_unique<CEmailNodeFlags>(); }, 0x3000001, "!\"Invalid EmailNode flag\"",
     0x2000001},
    {"externalData", [] { return std::make_unique<CExternalDataFlags>(); }, 0x4000001,
     "!\"Invalid ExternalData flag\"", 0x2000001},
    {"captionInfo", [] { return std::make_unique<CCaptionInfoFlags>(); }, 0x5000001, "!\"Invalid CaptionInfo flag\"",
     0x4000001},
    {"fileNode", [] { return std::make_unique<CFileNodeFlags>(); }, 0x6000001, "!\"Invalid FileNode flag\"",
     0x2000001},
    {"form", [] { return std::make_unique<CFormFlags>(); }, 0x7000001, "!\"Invalid Form flag\"", 0x6000001},
    {"note", [] { return std::make_unique<CNoteFlags>(); }, 0x8000001, "!\"Invalid Note flag\"", 0x7000001},
    {"deliveryNode", [] { return std::make_unique<CDeliveryNodeFlags>(); }, 0x9000001,
     "!\"Invalid DeliveryNode flag\"", 0x8000001},
    {"emailFilterNode", [] { return std::make_unique<CEmailFilterNodeFlags>(); }, 0xA000001,
     "!\"Invalid EmailFilterNode flag\"", 0x8000001},
    {"remoteFile", [] { return std::make_unique<CRemoteFileFlags>(); }, 0xB000001, "!\"Invalid RemoteFile flag\"",
     0xA000001},
};

class FlagGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(FlagGroups, OwnConstantsSetTheirBitAndForeignOnesAreRefused)
{
    const GroupCase& c = GetParam();
    auto word = c.make();
    word->SetFlagOn(c.ownFlag);
    EXPECT_EQ(word->GetFlags(), 1ul) << "the stored word holds the flag bit alone";
    EXPECT_TRUE(word->IsFlagOn(c.ownFlag));

    testsupport::CLogCapture log;
    word->SetFlagOn(c.foreignFlag | 0x2);
    EXPECT_TRUE(log.HasAssertion(c.refusal));
    EXPECT_EQ(word->GetFlags(), 1ul);
    EXPECT_FALSE(word->IsFlagOn(c.foreignFlag));
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagGroups, ::testing::ValuesIn(kGroups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Flags, SettingAFlagAlreadySetTellsNobody)
{
    CRecordingOwner owner;
    CElementFlags word;
    word.SetOwner(&owner);
    word.SetFlagOn(0x1000002);
    word.SetFlagOn(0x1000002);
    word.SetFlagOff(0x1000004);
    EXPECT_EQ(owner.calls, (std::vector<int>{QN_CHANGED}));
    word.SetFlagOff(0x1000002);
    EXPECT_EQ(owner.calls, (std::vector<int>{QN_CHANGED, QN_CHANGED}));
}

TEST(Flags, AHeldWordTellsNobody)
{
    CRecordingOwner owner;
    CElementFlags word;
    word.SetOwner(&owner);
    word.Hold();
    word.SetFlagOn(0x1000002);
    EXPECT_TRUE(owner.calls.empty());
    word.Release();
    word.SetFlagOn(0x1000004);
    EXPECT_EQ(owner.calls.size(), 1u);
}

TEST(Flags, ItemWordTestsACaptionConstantWithItsOtherGroupBit)
{
    CElementFlags word;
    word = 0x4000000ul;   // bit 26, as a stored word might hold it
    // 0x5000001 is accepted (bit 24) and tested without bit 24 only.
    EXPECT_TRUE(word.IsFlagOn(0x5000001));
    testsupport::CLogCapture log;
    EXPECT_FALSE(word.IsFlagOn(0x6000001));
    EXPECT_TRUE(log.HasAssertion("!\"Invalid Element flag\""));
}

TEST(Flags, SetFlagsWithZeroClearsAnItemWordButIsRefusedByAFileWord)
{
    CElementFlags item;
    item.SetFlagOn(0x1000002);
    item.SetFlags(0ul);
    EXPECT_EQ(item.GetFlags(), 0ul);

    CFileNodeFlags file;
    file.SetFlagOn(0x6000004);
    testsupport::CLogCapture log;
    file.SetFlags(0ul);
    EXPECT_TRUE(log.HasAssertion("!\"Invalid FileNode flag\""));
    EXPECT_EQ(file.GetFlags(), 4ul);
}

TEST(Flags, AStoredWordIsTakenSilentlyAndCopiedByAnItemWordOnlyWhenZero)
{
    CRecordingOwner owner;
    CElementFlags word;
    word.SetOwner(&owner);
    word = 0x30ul;
    EXPECT_EQ(word.GetFlags(), 0x30ul);
    EXPECT_TRUE(owner.calls.empty());

    CElementFlags other;
    other = 0x4ul;
    testsupport::CLogCapture log;
    word.SetFlags(other);   // no group bits in a stored word
    EXPECT_EQ(word.GetFlags(), 0x30ul);
    CElementFlags zero;
    word.SetFlags(zero);
    EXPECT_EQ(word.GetFlags(), 0ul);
}

TEST(Flags, ThreeWordClassesReportWithTheirOwnNumber)
{
    CRecordingOwner owner;
    CFileNodeFlags file;
    CDeliveryNodeFlags delivery;
    CEmailFilterNodeFlags filter;
    file.SetOwner(&owner);
    delivery.SetOwner(&owner);
    filter.SetOwner(&owner);
    file.SetFlagOn(0x6000002);
    delivery.SetFlagOn(0x9000001);
    filter.SetFlagOn(0xA000001);
    EXPECT_EQ(owner.calls, (std::vector<int>{QN_FILE_FLAGS, QN_DELIVERY_FLAGS, QN_EMAIL_FILTER_FLAGS}));
}

TEST(Flags, APlainWordNeverSetsABit)
{
    CFlags word;
    testsupport::CLogCapture log;
    word.SetFlagOn(0x1000002);
    EXPECT_EQ(word.GetFlags(), 0ul);
    EXPECT_FALSE(log.Assertions().empty());
}

}  // namespace
