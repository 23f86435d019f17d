// Old deliveries built by the independent builder at the versions and class
// schemas where their record changes, imported into current deliveries
// (names, addresses, texts, encryption settings, actions) and written back
// at 93 for the builder's reader; the stored password is the builder's
// (openssl) triple DES both ways.
#include "components/converter/tests/converter_support.h"

#include "components/converter/LegacyImport.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DeliveryRow {
    std::string name;
    int version;
    int schema;
};

class OldDeliveryLadder : public ::testing::TestWithParam<DeliveryRow> {};

TEST_P(OldDeliveryLadder, ReadsWhatItsVersionAndSchemaHoldAndWritesItBack)
{
    const DeliveryRow& row = GetParam();
    const int v = row.version;
    const int schema = v >= 90 ? 7 : row.schema;
    const std::string folder = testsupport::MakeTempFolder("delivery");
    // W: include in the address book, action 3 (bit 10), priority 9,
    // delivery report and send HTML, join e-mails.
    const int w = 0x1 | 0x4 | (9 << 3) | (0x3 << 7) | (1 << 10) | (1 << 12);
    const std::string delivery =
        R"({"kind": "delivery", "caption": "Anna", "schema": )" + std::to_string(row.schema) +
        R"(, "first": "Anna", "last": "Berg", "addresses": ["anna@x.org", "a.berg@y.org"], "default": "a.berg@y.org",
        "password": "geheim", "notes": "Notiz", "w": )" + std::to_string(w) +
        R"(, "todo": 3, "encryption": {"type": 1, "sign": 1, "passphrase": "pp", "signing_key": "sk",
        "signing_passphrase": "sp", "keys": ["k1", "k2"]}, "title": "Dr.", "format": 5, "greeting": "Hallo",
        "ending": "Gruss", "action": 1, "confirmation": 2, "account": "Privat", "autoconfirm": 1})";
    const std::string recipe = "{\"version\": " + std::to_string(v) +
                               ", \"root\": {\"caption\": \"R\", \"children\": [" + delivery + "]}}";
    convtest::BuildOldFile(recipe, folder + "/old.wd2");

    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pNode = dynamic_cast<CDeliveryNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(pNode, nullptr);
    pNode->MakeSureLoaded();
    EXPECT_EQ(pNode->GetFirstName(), "Anna");
    EXPECT_EQ(pNode->GetLastName(), "Berg");
    ASSERT_EQ(pNode->GetAddresses().GetCount(), 2);
    ASSERT_NE(pNode->GetDefaultAddress(), nullptr);
    EXPECT_EQ(*pNode->GetDefaultAddress(), "a.berg@y.org");
    // The notes and the option word from schema 6 and 5; schema 4 has
    // neither, so the defaults stay unless 81 brings the action.
    EXPECT_EQ(pNode->GetNotes(), schema >= 6 ? "Notiz" : "");
    const bool hasW = schema >= 5;
    EXPECT_EQ(pNode->GetIncludeToAB(), hasW);
    EXPECT_EQ(pNode->IsSendHTML(), hasW);
    EXPECT_EQ(pNode->GetSortingPriority(), schema == 7 ? 9 : 5);
    const int action = v >= 81 ? 1 : (hasW ? 3 : 2);
    EXPECT_EQ(static_cast<int>(pNode->GetActionForNewMessages()), action + 1);
    EXPECT_EQ(static_cast<int>(pNode->GetSendConfirmation()), v >= 82 ? 2 : 1);
    EXPECT_EQ(pNode->GetMailAccount(), v >= 87 ? "Privat" : "");
    EXPECT_EQ(pNode->IsAutoConfirmDelivery(), v >= 88);
    EXPECT_EQ(pNode->GetTodoTimeout(), v >= 78 && v != 80 ? 3 : 0);
    const CEncryptionInfo& e = pNode->GetEncryptionInfo();
    if (v >= 80) {
        EXPECT_EQ(pNode->GetTitle(), "Dr.");
        EXPECT_EQ(pNode->GetGreetingText(), "Hallo");
        EXPECT_EQ(pNode->GetAutoEncryptPassword(), "geheim");
        EXPECT_EQ(e.GetEncryptionType(), 1);
        EXPECT_EQ(e.GetPGPPassphrase(), "pp");
        EXPECT_EQ(e.GetPGPSigningKey(), "sk");
        EXPECT_EQ(e.GetPGPSigningPassphrase(), "sp");
        EXPECT_EQ(e.GetPGPKeysAsString().find("k1") < e.GetPGPKeysAsString().find("k2"), true);
        EXPECT_EQ(e.GetPGPSign(), 1);
    } else {
        // Below 80 the automatic-encryption password becomes the own
        // encryption's, in capitals.
        EXPECT_EQ(pNode->GetAutoEncryptPassword(), "");
        EXPECT_EQ(e.GetEncryptionType(), 0);
        EXPECT_EQ(e.GetQBPassword(), "GEHEIM");
    }

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string json = convtest::RunBuilder({"deliveries", folder + "/out.wd2"});
    EXPECT_NE(json.find("\"first\": \"Anna\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"addresses\": [\"anna@x.org\", \"a.berg@y.org\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"default\": \"a.berg@y.org\""), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"password\": \"") + (v >= 80 ? "geheim" : "") + "\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"action\": " + std::to_string(action)), std::string::npos) << json;
    if (v >= 80) {
        EXPECT_NE(json.find("\"keys\": [\"k1\", \"k2\"]"), std::string::npos) << json;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OldDeliveryLadder,
                         ::testing::Values(DeliveryRow{"V77Schema7", 77, 7}, DeliveryRow{"V79Schema4", 79, 4},
                                           DeliveryRow{"V79Schema5", 79, 5}, DeliveryRow{"V79Schema7", 79, 7},
                                           DeliveryRow{"V80Schema6", 80, 6}, DeliveryRow{"V81Schema4", 81, 4},
                                           DeliveryRow{"V82Schema7", 82, 7}, DeliveryRow{"V87Schema7", 87, 7},
                                           DeliveryRow{"V88Schema7", 88, 7}, DeliveryRow{"V90", 90, 7},
                                           DeliveryRow{"V91", 91, 7}, DeliveryRow{"V93", 93, 7}),
                         RowName<DeliveryRow>);

// Each delivery writes its address list as an object of its own: two in a
// file both read back with their own addresses (the archive had taken the
// second list, written from the same place in memory, for the first).
TEST(OldDeliveryLists, TwoDeliveriesWriteTwoAddressListsThatReadBack)
{
    const std::string folder = testsupport::MakeTempFolder("olddeliveries");
    convtest::BuildOldFile(convtest::RootRecipe(93, R"(
        {"kind": "delivery", "caption": "A", "first": "Anna", "addresses": ["anna@x.org"], "default": "anna@x.org"},
        {"kind": "delivery", "caption": "B", "first": "Ben", "addresses": ["ben@y.org", "b@z.org"], "default": "b@z.org"})"),
                           folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string json = convtest::RunBuilder({"deliveries", folder + "/out.wd2"});
    EXPECT_NE(json.find("\"addresses\": [\"anna@x.org\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"addresses\": [\"ben@y.org\", \"b@z.org\"]"), std::string::npos) << json;
    convtest::CImport again;
    ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
    CFileNode* pRoot = again.File().GetFileItem();
    ASSERT_EQ(pRoot->GetChildrenCount(0), 2);
    auto* pBen = dynamic_cast<CDeliveryNode*>(pRoot->GetNode(1, 0));
    ASSERT_NE(pBen, nullptr);
    EXPECT_EQ(pBen->GetFirstName(), "Ben");
    EXPECT_EQ(pBen->GetAddresses().GetStrings().size(), 2u);
}

}  // namespace
