// The identifier in the settings file.
#include "corestore/tree/QBXID.h"

#include "profilestore/IniFile.h"
#include "profilestore/IniFile_p.h"

#include <gtest/gtest.h>

namespace {

constexpr char kText[] = "{1CF2B120-547D-101B-8E65-08002B2BD119}";
const GUID kGuid{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

std::string Stored(const CIniFile& ini, const std::string& key)
{
    const auto& keys = CIniFileAccess::GetSections(ini).at("S");
    auto it = keys.find(key);
    return it == keys.end() ? "<absent>" : it->second;
}

TEST(QBXIDSettings, StoringWritesTheBracedTextEvenForTheNullIdentifier)
{
    CIniFile ini("", true);
    ini.SetSection("S");
    CQBXID id(kGuid), null;
    id.ReadWriteINI(ini, "Inbox");
    null.ReadWriteINI(ini, "None");
    EXPECT_EQ(Stored(ini, "Inbox"), std::string("<") + kText + ">");
    EXPECT_EQ(Stored(ini, "None"), "<{00000000-0000-0000-0000-000000000000}>");
}

TEST(QBXIDSettings, LoadingReadsTheTextAndAnEmptyOrMissingKeyIsNull)
{
    CIniFile ini("", false);
    CIniFileAccess::Parse(ini, std::string("[S]\r\nInbox=<") + kText + ">\r\nLower=" +
                                   "{1cf2b120-547d-101b-8e65-08002b2bd119}\r\nEmpty=<>\r\nBad=<{nonsense}>\r\n");
    ini.SetSection("S");
    CQBXID id;
    id.ReadWriteINI(ini, "Inbox");
    EXPECT_EQ(id.GetGuid(), kGuid);
    CQBXID lower;
    lower.ReadWriteINI(ini, "Lower");
    EXPECT_EQ(lower.GetGuid(), kGuid);
    id.ReadWriteINI(ini, "Empty");
    EXPECT_TRUE(id.IsNull());
    id = CQBXID(kGuid);
    id.ReadWriteINI(ini, "Missing");
    EXPECT_TRUE(id.IsNull());
    id = CQBXID(kGuid);
    id.ReadWriteINI(ini, "Bad");   // the result of the parse is not examined
    EXPECT_TRUE(id.IsNull());
}

}  // namespace
