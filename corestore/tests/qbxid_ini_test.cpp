// The identifier in the settings file.
#include "corestore/tree/QBXID.h"

#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

constexpr char kText[] = "{1CF2B120-547D-101B-8E65-08002B2BD119}";
const GUID kGuid{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// The value of the key in the settings file the object saves.
std::string Stored(const CIniFile& ini, const std::string& key)
{
    const std::string path = testsupport::MakeTempFolder("ini") + "/" + CIniFile::GetFileName();
    EXPECT_TRUE(ini.Save(path));
    for (const std::string& line : testsupport::SplitLines(testsupport::ReadFile(path))) {
        // The file has CRLF line ends and the split leaves the '\r' on. Key, '=' and '\r' are cut
        // away: "None=<x>\r" has 9 characters, so 9 - 4 - 2 = 3 are taken from position 5, giving
        // "<x>".
        if (line.rfind(key + "=", 0) == 0 && line.back() == '\r')
            return line.substr(key.size() + 1, line.size() - key.size() - 2);
    }
    return "<absent>";
}

TEST(QBXIDSettings, StoringWritesTheBracedTextEvenForTheNullIdentifier)
{
    // The flag sets the direction of ReadWriteINI: true writes the identifier under the key,
    // false, as in the next test, reads it.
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
    const std::string path = testsupport::MakeTempFolder("ini") + "/" + CIniFile::GetFileName();
    // Lower is written without angle brackets and in small letters, and has to read as the same
    // identifier as Inbox.
    testsupport::WriteFile(path, std::string("[S]\r\nInbox=<") + kText + ">\r\nLower=" +
                                     "{1cf2b120-547d-101b-8e65-08002b2bd119}\r\nEmpty=<>\r\nBad=<{nonsense}>\r\n");
    CIniFile ini(path, false);
    ASSERT_TRUE(ini.Load());
    ini.SetSection("S");
    CQBXID id;
    id.ReadWriteINI(ini, "Inbox");
    EXPECT_EQ(id.GetGuid(), kGuid);
    CQBXID lower;
    lower.ReadWriteINI(ini, "Lower");
    EXPECT_EQ(lower.GetGuid(), kGuid);
    id.ReadWriteINI(ini, "Empty");
    EXPECT_TRUE(id.IsNull());
    // Filled again before each read, so that a null result must come from the call and not from
    // the step before.
    id = CQBXID(kGuid);
    id.ReadWriteINI(ini, "Missing");
    EXPECT_TRUE(id.IsNull());
    id = CQBXID(kGuid);
    id.ReadWriteINI(ini, "Bad");   // the result of the parse is not examined
    EXPECT_TRUE(id.IsNull());
}

}  // namespace
