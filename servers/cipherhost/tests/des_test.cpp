/*
 * Drives the DES provider through its COM interface and compares its output with an independent
 * reference, with a worked single-DES example and with its own results for related passwords. Each
 * test gets a fresh fixture, whose SetUp registers the classes and creates a provider; the Encrypt
 * and Decrypt helpers then hand it UTF-8 passwords as BSTRs. The helpers' output buffers start
 * filled with 0xEE, so that bytes the provider left alone can be recognised. The split of a
 * password into three keys is also tested by calling DeriveDESKeys directly.
 */
#include "platform/com/com.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/DESCryptoProvider.h"
#include "servers/cipherhost/tests/des_reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using desreference::Hex;
using desreference::Reference;

// Owns one BSTR for a scope: the destructor frees it, so the password outlives the provider calls
// that read it.
struct Bstr {
    explicit Bstr(const std::string& utf8) : value(SysAllocStringUtf8(utf8)) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

class DESProvider : public ::testing::Test {
protected:
    // The classes must be registered before the ProgID can be resolved to the CLSID to create. A
    // failed ASSERT here makes gtest skip the test body, so no test goes on with a null
    // m_provider.
    void SetUp() override
    {
        RegisterCipherhostClasses();
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(kDESCryptoProviderProgId, &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDESCryptoProvider,
                                   reinterpret_cast<void**>(&m_provider)),
                  S_OK);
    }

    // The size defaults to the data's length; a test passes another to see how the provider rounds
    // it, while both buffers keep their full length. A failing HRESULT is recorded without ending
    // the test.
    std::vector<unsigned char> Encrypt(const std::string& password, std::vector<unsigned char> data,
                                       std::optional<long> size = std::nullopt)
    {
        Bstr key(password);
        std::vector<unsigned char> out(data.size(), 0xEE);
        EXPECT_EQ(m_provider->EncryptBlock(data.data(), out.data(), size.value_or(static_cast<long>(data.size())),
                                           key.value),
                  S_OK);
        return out;
    }
    std::vector<unsigned char> Decrypt(const std::string& password, std::vector<unsigned char> data)
    {
        Bstr key(password);
        std::vector<unsigned char> out(data.size(), 0xEE);
        EXPECT_EQ(m_provider->DecryptBlock(data.data(), out.data(), static_cast<long>(data.size()), key.value), S_OK);
        return out;
    }

    CComPtr<IDESCryptoProvider> m_provider;
};

// Repeatable bytes 11, 48, 85 and so on, modulo 256: index 7 gives 270, stored as 14. As 37 is
// odd, no value recurs within 256 bytes, so the blocks of a sample that short all differ.
std::vector<unsigned char> Sample(size_t size)
{
    std::vector<unsigned char> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(i * 37 + 11);
    return data;
}

struct PasswordCase {
    const char* name;
    std::string utf8;            // what the user typed
    // Goes to the reference only, while the provider gets utf8, so a match also covers the
    // provider's conversion to the code page.
    std::string legacyBytes;     // its Windows-1252 bytes, written out by hand
};

// The lengths lie around the 7-byte key boundaries: 7 fills the first key, 8 starts the second, 14
// fills it, 15 starts the third, 21 fills that and 30 runs past it. In highBytes twelve UTF-8
// bytes become eight legacy ones, the euro sign's three becoming 0x80.
const PasswordCase kPasswords[] = {
    {"empty", "", ""},
    {"five", "abcde", "abcde"},
    {"seven", "Quillbo", "Quillbo"},
    {"eight", "Quillbox", "Quillbox"},
    {"fourteen", "fourteen bytes", "fourteen bytes"},
    {"fifteen", "fifteen bytes!!", "fifteen bytes!!"},
    {"twentyOne", "twenty-one bytes long", "twenty-one bytes long"},
    {"thirty", "a password of thirty bytes ok!", "a password of thirty bytes ok!"},
    {"highBytes", "M\xC3\xBCller\xE2\x82\xAC\xC3\xBF", "M\xFCller\x80\xFF"},
    {"allOddHigh", "\xC3\xBF\xC3\xBD\xC3\xBB\xC3\xB9\xC3\xB7\xC3\xB5\xC3\xB3\xC3\xB1",
     "\xFF\xFD\xFB\xF9\xF7\xF5\xF3\xF1"},
};

// Test comes in through DESProvider, so only WithParamInterface is added; TestWithParam would
// bring a second Test base.
class DESOpenSSLVectors : public DESProvider, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(DESOpenSSLVectors, MatchOpensslUnderTheIndependentKeyRule)
{
    const PasswordCase& c = GetParam();
    std::vector<unsigned char> data = Sample(64);
    std::vector<unsigned char> cipher = Encrypt(c.utf8, data);
    EXPECT_EQ(Hex(cipher), Reference("encrypt", c.legacyBytes, data));
    // Decrypts the plain sample, not the ciphertext, so that decryption is held against the
    // reference on its own and not merely as the inverse of Encrypt.
    EXPECT_EQ(Hex(Decrypt(c.utf8, data)), Reference("decrypt", c.legacyBytes, data));
    EXPECT_EQ(Decrypt(c.utf8, cipher), data);
}

INSTANTIATE_TEST_SUITE_P(Passwords, DESOpenSSLVectors, ::testing::ValuesIn(kPasswords),
                         [](const auto& info) { return std::string(info.param.name); });

// U+0080 and Cyrillic are not in Windows-1252: folded to '?', such a
// password would be one with every other of as many such letters.
TEST_F(DESProvider, APasswordTheCodePageCannotHoldIsRefused)
{
    std::vector<unsigned char> data = Sample(16);
    std::vector<unsigned char> out(data.size(), 0xEE);
    for (const char* password : {"M\xC3\xBCller\xC2\x80", "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"}) {
        Bstr key(password);
        EXPECT_EQ(m_provider->EncryptBlock(data.data(), out.data(), 16, key.value), E_INVALIDARG) << password;
        EXPECT_EQ(m_provider->DecryptBlock(data.data(), out.data(), 16, key.value), E_INVALIDARG) << password;
    }
    // Still the fill after four refused calls: a refusal must come before any output is written.
    EXPECT_EQ(out, std::vector<unsigned char>(16, 0xEE));
}

TEST_F(DESProvider, PartialSizesProcessWholeBlocks)
{
    std::vector<unsigned char> data = Sample(24);
    std::vector<unsigned char> full = Encrypt("key", data);
    std::vector<unsigned char> five = Encrypt("key", data, 5);
    // A size of 5 is rounded up to one block of 8 bytes, and 9 below to two blocks of 16. The
    // buffers must therefore have room for the rounded size, as these 24 bytes do.
    EXPECT_EQ(std::vector<unsigned char>(five.begin(), five.begin() + 8),
              std::vector<unsigned char>(full.begin(), full.begin() + 8));
    EXPECT_EQ(five[8], 0xEE);   // the second block is not touched
    std::vector<unsigned char> nine = Encrypt("key", data, 9);
    EXPECT_EQ(std::vector<unsigned char>(nine.begin(), nine.begin() + 16),
              std::vector<unsigned char>(full.begin(), full.begin() + 16));
    EXPECT_EQ(nine[16], 0xEE);
    std::vector<unsigned char> none = Encrypt("key", data, 0);
    EXPECT_EQ(none, std::vector<unsigned char>(24, 0xEE));
    // A negative size is no error: the helper expects S_OK, and nothing is written, as for zero.
    std::vector<unsigned char> negative = Encrypt("key", data, -8);
    EXPECT_EQ(negative, std::vector<unsigned char>(24, 0xEE));
}

TEST_F(DESProvider, InPlaceEqualsSeparateBuffers)
{
    std::vector<unsigned char> data = Sample(32);
    // Taken first, because the in-place call below overwrites data.
    std::vector<unsigned char> separate = Encrypt("secret", data);
    Bstr key("secret");
    ASSERT_EQ(m_provider->EncryptBlock(data.data(), data.data(), 32, key.value), S_OK);
    EXPECT_EQ(data, separate);
}

TEST_F(DESProvider, WrongPasswordGivesOtherBytesAndStillSucceeds)
{
    std::vector<unsigned char> data = Sample(16);
    std::vector<unsigned char> cipher = Encrypt("right", data);
    // DES carries no integrity check, so the helper's S_OK says nothing about the password; only
    // the bytes differ.
    EXPECT_NE(Decrypt("wrong", cipher), data);
}

TEST_F(DESProvider, PasswordStopsAtNulAndAfterTwentyOneBytes)
{
    std::vector<unsigned char> data = Sample(16);
    std::u16string withNul = u"ab";
    withNul += u'\0';
    withNul += u"xyz";
    // A BSTR carries its length, so all six characters reach the provider and it is the provider
    // that must stop at the NUL.
    BSTR nulKey = SysAllocStringLen(withNul.data(), static_cast<UINT>(withNul.size()));
    std::vector<unsigned char> out(16);
    ASSERT_EQ(m_provider->EncryptBlock(data.data(), out.data(), 16, nulKey), S_OK);
    SysFreeString(nulKey);
    EXPECT_EQ(out, Encrypt("ab", data));
    // The common part is exactly 21 characters, three keys of 7 bytes; the differing tails must
    // have no effect.
    EXPECT_EQ(Encrypt("123456789012345678901-tail one", data), Encrypt("123456789012345678901-other", data));
    // A null BSTR counts as the empty password.
    ASSERT_EQ(m_provider->EncryptBlock(data.data(), out.data(), 16, nullptr), S_OK);
    EXPECT_EQ(out, Encrypt("", data));
}

TEST_F(DESProvider, ShortPasswordIsSingleDESUnderTheFirstKey)
{
    std::vector<unsigned char> data = Sample(8);
    // Seven bytes fill only the first key and the other two equal it, so the password cipher must
    // reduce to one DES pass under k1.
    DESPasswordKeys keys = DeriveDESKeys("seven77");
    ASSERT_EQ(m_provider->CreateEncryptor(keys.k1.data()), S_OK);
    std::vector<unsigned char> single = data;
    ASSERT_EQ(m_provider->ProcessBlock(single.data()), S_OK);
    EXPECT_EQ(single, Encrypt("seven77", data));
}

TEST(DESKeys, AddedBytesChangeTheSecondAndThirdKeys)
{
    DESPasswordKeys seven = DeriveDESKeys("1234567");
    EXPECT_EQ(seven.k2, seven.k1);
    EXPECT_EQ(seven.k3, seven.k1);
    DESPasswordKeys eight = DeriveDESKeys("12345678");
    // The eighth character is the first to reach k2, which comes out as if "8" were a whole
    // password, while k3 stays equal to k1. With fifteen characters the last one, "5", does the
    // same for k3.
    EXPECT_EQ(eight.k2, DeriveDESKeys("8").k1);
    EXPECT_EQ(eight.k3, eight.k1);
    DESPasswordKeys fifteen = DeriveDESKeys("123456789012345");
    EXPECT_EQ(fifteen.k3, DeriveDESKeys("5").k1);
    // An odd byte of 0x80 or more is raised by one and takes its weight off byte 7.
    DESPasswordKeys high = DeriveDESKeys("\xFF\x81\x02");
    EXPECT_EQ(high.k1[0], 0x00);
    EXPECT_EQ(high.k1[1], 0x82);
    EXPECT_EQ(high.k1[2], 0x02);
    // Bytes 0 and 1 weigh 128 and 64, which leaves 64 here; the even 0x02 takes nothing off.
    EXPECT_EQ(high.k1[7], (256 - 128 - 64) % 256);
}

TEST_F(DESProvider, SingleDESMatchesTheFipsWorkedExample)
{
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    unsigned char block[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const unsigned char expected[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    unsigned char untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Must come before CreateEncryptor: without a key the call fails and leaves the block as it
    // was.
    EXPECT_EQ(m_provider->ProcessBlock(untouched), E_FAIL);
    EXPECT_EQ(untouched[0], 1);
    ASSERT_EQ(m_provider->CreateEncryptor(key), S_OK);
    unsigned char out[8];
    ASSERT_EQ(m_provider->ProcessBlock2(block, out), S_OK);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(expected, expected + 8));
    ASSERT_EQ(m_provider->CreateDecryptor(key), S_OK);
    // ProcessBlock works in place, so out now holds the plaintext; ProcessBlock2 left block intact
    // for the comparison.
    ASSERT_EQ(m_provider->ProcessBlock(out), S_OK);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(block, block + 8));
}

TEST_F(DESProvider, AnswersItsInterfaces)
{
    CComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(m_provider->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errorInfo)), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDESCryptoProvider), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    void* none = nullptr;
    EXPECT_EQ(m_provider->QueryInterface(IID_IMalloc, &none), E_NOINTERFACE);
    CLSID versioned;
    // The versioned ProgID must lead to the same class as the one SetUp uses.
    EXPECT_EQ(CLSIDFromProgID("Brelmont.DESCryptoProvider.1", &versioned), S_OK);
    EXPECT_EQ(versioned, CLSID_DESCryptoProvider);
}

}  // namespace
