// Enciphered values: the letters against an independent reference cipher,
// the password setting, and what happens without the cipher component.
#include "profilestore/IniFile.h"
#include "profilestore/tests/inifile_helpers.h"

#include "platform/com/com.h"
#include "platform/wintypes/unicode.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IDESCryptoProvider.h"
#include "servers/cipherhost/tests/des_reference.h"
#include "plaintools/RegistryUtils.h"

#include <gtest/gtest.h>

namespace {

using inifiletest::ReadingValue;
using inifiletest::StoredValue;
using inifiletest::Storing;

// The letters of the text enciphered by the reference, padded to whole
// blocks here.
std::string ReferenceLetters(const std::string& password, std::string text)
{
    text.resize((text.size() + 7) / 8 * 8, '\0');
    std::string hex = desreference::Reference("encrypt", password, std::vector<unsigned char>(text.begin(), text.end()));
    std::string letters;
    for (char c : hex) {
        int nibble = c >= 'a' ? c - 'a' + 10 : c - '0';
        letters += static_cast<char>('A' + nibble);
    }
    return letters;
}

std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        DecodeUtf8(text, pos);
    return count;
}

const std::string kPasswordKey = GetQBKey() + "\\General";

class IniFileCipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCipherhostClasses();
        DeleteFromRegistry(kPasswordKey.c_str(), "SettingsPassword");
    }
    void TearDown() override { DeleteFromRegistry(kPasswordKey.c_str(), "SettingsPassword"); }
};

TEST_F(IniFileCipher, LettersMatchTheReferenceCipherUnderTheDefaultPassword)
{
    for (std::string text : {"secret", "exactly8", "9 bytes!!", "p\xC3\xA4ssw\xC3\xB6rd and more than 16"}) {
        std::string letters = CIniFile::EncryptString(text);
        EXPECT_EQ(letters, ReferenceLetters("9126350", text)) << text;
        EXPECT_EQ(letters.size(), (text.size() + 7) / 8 * 16) << text;
        EXPECT_EQ(letters.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos) << text;
        EXPECT_EQ(CIniFile::DecryptString(letters), text);
    }
    EXPECT_EQ(CIniFile::EncryptString("9 bytes!!").size(), 32u);
    EXPECT_EQ(CIniFile::EncryptString(""), "");
    EXPECT_EQ(CIniFile::DecryptString(""), "");
}

TEST_F(IniFileCipher, DecryptingEndsAtTheFirstZeroAndIgnoresAnOddLetter)
{
    std::string letters = CIniFile::EncryptString("abc");
    EXPECT_EQ(CIniFile::DecryptString(letters + "P"), "abc");
    // Text past a zero byte is not enciphered at all.
    EXPECT_EQ(CIniFile::EncryptString(std::string("abc\0def", 7)), letters);
    // Damaged letters give some text, never more characters than they
    // hold bytes (bytes that are not UTF-8 read in the older code page).
    EXPECT_LE(Characters(CIniFile::DecryptString("zz~~AB")), 3u);
    EXPECT_LE(Characters(CIniFile::DecryptString("ABCDEFGHIJ")), 5u);
}

TEST_F(IniFileCipher, EncipheredValueIsStoredBracketedAndReadBack)
{
    auto ini = Storing();
    std::string secret = "p\xC3\xA4ssword";
    ini->SerializeEncrypted("pw", secret);
    std::optional<std::string> stored = StoredValue(*ini, "pw");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "<" + ReferenceLetters("9126350", secret) + ">");

    auto back = ReadingValue("pw", *stored);
    std::string read = "old";
    back->SerializeEncrypted("pw", read);
    EXPECT_EQ(read, secret);
    back->SerializeEncrypted("missing", read);
    EXPECT_EQ(read, "");
}

TEST_F(IniFileCipher, StoringTheEmptyTextRemovesTheKey)
{
    CIniFile ini("", true);
    CIniFileAccess::Parse(ini, "[S]\r\npw=<ABCDEFGHABCDEFGH>\r\n");
    ini.SetSection("S");
    std::string empty;
    ini.SerializeEncrypted("pw", empty);
    EXPECT_EQ(StoredValue(ini, "pw"), std::nullopt);
}

TEST_F(IniFileCipher, PasswordComesFromTheRegistry)
{
    std::string withDefault = CIniFile::EncryptString("secret");
    ASSERT_TRUE(WriteToRegistry(kPasswordKey, "SettingsPassword", "another one"));
    std::string withOther = CIniFile::EncryptString("secret");
    EXPECT_EQ(withOther, ReferenceLetters("another one", "secret"));
    EXPECT_NE(withOther, withDefault);
    EXPECT_NE(CIniFile::DecryptString(withDefault), "secret");
    EXPECT_EQ(CIniFile::DecryptString(withOther), "secret");
}

TEST_F(IniFileCipher, WithoutTheCipherComponentAnEncipheredValueReadsEmpty)
{
    std::string letters = CIniFile::EncryptString("secret");
    ASSERT_TRUE(UnregisterComClass(CLSID_DESCryptoProvider));
    EXPECT_EQ(CIniFile::EncryptString("secret"), "");
    EXPECT_EQ(CIniFile::DecryptString(letters), "");

    auto ini = ReadingValue("pw", "<" + letters + ">");
    std::string read = "old";
    ini->SerializeEncrypted("pw", read);
    EXPECT_EQ(read, "");

    // A stored password is not lost because it cannot be enciphered now.
    CIniFile store("", true);
    CIniFileAccess::Parse(store, "[S]\r\npw=<" + letters + ">\r\n");
    store.SetSection("S");
    std::string secret = "new secret";
    store.SerializeEncrypted("pw", secret);
    EXPECT_EQ(StoredValue(store, "pw"), "<" + letters + ">");
    RegisterCipherhostClasses();
}

}  // namespace
