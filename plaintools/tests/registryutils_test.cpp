/*
 * Round trips through the registry helpers: one helper writes a value, another reads it back, and
 * KeyExists looks at the key itself. The text and number readers take a default and create the key
 * they look in, while the binary reader, the existence check and the deletion leave a missing key
 * missing. Tests that share kKey use different value names, so they don't depend on each other's
 * order.
 */
#include "plaintools/RegistryUtils.h"

#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char kKey[] = "Software\\Brelmont\\Quillbox 11\\Test";

// RegOpenKeyEx opens but doesn't create, so asking has no effect on the answer. An opened key has
// to be closed again.
bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(RegistryHelpers, ProgramKeys)
{
    EXPECT_EQ(GetQBKey(), "Software\\Brelmont\\Quillbox 11");
    EXPECT_EQ(GetPriorVersionQBKey(), "Software\\Brelmont\\Quillbox 10");
}

struct TextRow {
    const char* name;
    std::string value;
    // False where the stored text is too long for the reader, which then returns the default.
    bool readsBack;
    friend void PrintTo(const TextRow& row, std::ostream* out) { *out << row.name; }
};

class RegistryTexts : public ::testing::TestWithParam<TextRow> {};

TEST_P(RegistryTexts, ReadBackThroughTheTwoHundredByteBuffer)
{
    ASSERT_TRUE(WriteToRegistry(kKey, "Text", GetParam().value));
    EXPECT_EQ(ReadFromRegistry(kKey, "Text", "the default"), GetParam().readsBack ? GetParam().value : "the default");
}

// The terminating zero needs a byte too, so 199 bytes just fit into 200. One byte more gives the
// default and not a shortened text.
INSTANTIATE_TEST_SUITE_P(Rows, RegistryTexts,
                         ::testing::Values(TextRow{"Empty", "", true},
                                           TextRow{"Short", "C:\\a.tmp\rC:\\b.tmp", true},
                                           TextRow{"At199Bytes", std::string(199, 'x'), true},
                                           TextRow{"At200Bytes", std::string(200, 'x'), false},
                                           TextRow{"At250Characters", std::string(250, 'y'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryHelpers, ReadingAMissingValueGivesTheDefaultAndLeavesTheKeyBehind)
{
    const char* key = "Software\\Brelmont\\Quillbox 11\\Fresh";
    // No other test here uses this key, because it must be absent before the first read.
    EXPECT_FALSE(KeyExists(key));
    EXPECT_EQ(ReadDWFromRegistry(key, "Brightness", 17), 17u);
    EXPECT_TRUE(KeyExists(key));
    EXPECT_EQ(ReadFromRegistry("Software\\Brelmont\\Quillbox 11\\Other", "Name", "def"), "def");
    EXPECT_TRUE(KeyExists("Software\\Brelmont\\Quillbox 11\\Other"));
}

TEST(RegistryHelpers, NumbersAndBytes)
{
    ASSERT_TRUE(WriteDWToRegistry(kKey, "Number", 0x01020304));
    EXPECT_EQ(ReadDWFromRegistry(kKey, "Number", 5), 0x01020304u);
    const BYTE bytes[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(WriteBinaryToRegistry(kKey, "Bytes", bytes, sizeof bytes));
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(ReadBinaryFromRegistry(kKey, "Bytes", &data, &size));
    ASSERT_EQ(size, 4u);
    // The length is passed explicitly because the first byte is zero and would end a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("\0\1\2\xFF", 4));
    // The reader hands over an allocated buffer, which the caller releases with free.
    std::free(data);
    // A number is no binary value.
    data = reinterpret_cast<BYTE*>(&size);
    EXPECT_FALSE(ReadBinaryFromRegistry(kKey, "Number", &data, &size));
    // The pointer was set to a non-null address before the call, so this proves that a failed read
    // clears it.
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(ReadBinaryFromRegistry("Software\\Missing", "Bytes", &data, &size));
    EXPECT_FALSE(KeyExists("Software\\Missing"));
    // The type of the value is not checked: its first bytes lie over the default.
    const BYTE two[] = {0x34, 0x12};
    ASSERT_TRUE(WriteBinaryToRegistry(kKey, "Two", two, sizeof two));
    // On a little-endian machine the default lies in memory as DD CC BB AA. The two stored bytes
    // 34 12 cover the first two, which leaves 34 12 BB AA.
    EXPECT_EQ(ReadDWFromRegistry(kKey, "Two", 0xAABBCCDD), 0xAABB1234u);
    ASSERT_TRUE(WriteToRegistry(kKey, "Long", "too long for a number"));
    // The text needs more than the four bytes of a number, so the default survives untouched.
    EXPECT_EQ(ReadDWFromRegistry(kKey, "Long", 9), 9u);
}

TEST(RegistryHelpers, ExistenceAndDeletion)
{
    ASSERT_TRUE(WriteDWToRegistry(kKey, "Flag", 1));
    DWORD type = 0;
    EXPECT_TRUE(IsInRegistry(kKey, "Flag", &type));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_TRUE(IsInRegistry(kKey, "Flag", nullptr));
    DeleteFromRegistry(kKey, "Flag");
    EXPECT_FALSE(IsInRegistry(kKey, "Flag", nullptr));
    // Deleting an absent value, or one under an absent key, does nothing and creates nothing.
    DeleteFromRegistry(kKey, "Flag");
    DeleteFromRegistry("Software\\Nowhere", "Flag");
    EXPECT_FALSE(IsInRegistry("Software\\Nowhere", "Flag", nullptr));
    EXPECT_FALSE(KeyExists("Software\\Nowhere"));
}

TEST(RegistryHelpers, TheCrashDumpValueLivesInTheGeneralSubKey)
{
    std::string general = GetQBKey() + "\\General";
    ASSERT_TRUE(WriteToRegistry(general, "Crash_Dump", "/home/a/dumps/2024-03-05_14-07-09.dmp"));
    EXPECT_EQ(ReadFromRegistry(general, "Crash_Dump", ""), "/home/a/dumps/2024-03-05_14-07-09.dmp");
    EXPECT_FALSE(IsInRegistry(GetQBKey().c_str(), "Crash_Dump", nullptr));
    ASSERT_TRUE(WriteToRegistry(general, "Crash_Dump", ""));
    // A stored empty text counts as present, so the default "none" is not used.
    EXPECT_EQ(ReadFromRegistry(general, "Crash_Dump", "none"), "");
}

}  // namespace
