// Signatures are shown as they are: a signed mail text decrypted on the
// mail's road carries its status lines, only a good signature by a key in
// force reads "good", and a text whose signature fails keeps its armour.
#include "postoffice/Encryptor.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/com/com.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/tests/gnupg_home.h"
#include "tests/support/testfolders.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr char kAlice[] = "Alice <alice@example.org>";
constexpr char kStatus[] = "\r\n*** PGP Signature Status: ";

// The armour's lines from the first blank line to the checksum or the end
// line, as bytes.
std::string ArmourBytes(const std::string& armour, size_t& begin, size_t& end)
{
    begin = armour.find("\n\n") + 2;
    end = armour.find("\n=", begin);
    if (end == std::string::npos)
        end = armour.find("\n-----END", begin);
    std::string base64;
    for (size_t i = begin; i < end; ++i)
        if (armour[i] != '\n' && armour[i] != '\r')
            base64 += armour[i];
    std::string bytes(base64.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(base64.data()),
                                       static_cast<int>(base64.size()));
    size_t padding = 0;
    while (padding < base64.size() && base64[base64.size() - 1 - padding] == '=')
        ++padding;
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

// A signed block whose text is changed after signing: the packets stay
// whole, the signature no longer fits. The checksum line goes (gpg reads
// armour without one).
std::string Tampered(const std::string& armour, const std::string& from, const std::string& to)
{
    size_t begin = 0, end = 0;
    std::string bytes = ArmourBytes(armour, begin, end);
    const size_t at = bytes.find(from);
    if (at == std::string::npos || from.size() != to.size())
        throw std::runtime_error("the signed text is not in the block");
    bytes.replace(at, from.size(), to);
    std::string base64(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()))));
    std::string lines;
    for (size_t i = 0; i < base64.size(); i += 64)
        lines += base64.substr(i, 64) + "\n";
    const size_t tail = armour.find("-----END", end);
    return armour.substr(0, begin) + lines + armour.substr(tail);
}

class SecuritySignatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.MakeKey(kAlice);
        RegisterCipherhostClasses();
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                                   reinterpret_cast<void**>(&m_pProvider)),
                  S_OK);
        ASSERT_EQ(m_pProvider->IsPGPAvailable(), S_OK);
        Doc().SetPGPProvider(m_pProvider);
        m_Encryptor.SetQBX(&Doc());
    }
    void TearDown() override
    {
        Doc().SetPGPProvider(nullptr);
        if (m_pProvider)
            m_pProvider->Release();
    }
    CQBX& Doc() { return m_File.GetDocument(); }

    // The mail text as the mail's decryption leaves it; empty when it fails.
    std::string Shown(std::string text, bool& bRTF)
    {
        CEncryptionInfo settings;
        settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
        if (!m_Encryptor.Decrypt(text, settings, bRTF, false))
            return {};
        return text;
    }

    gnupgtest::CGnuPGHome m_home;
    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
    IBRPGPCryptoProvider* m_pProvider = nullptr;
    CEncryptor m_Encryptor;
};

struct PGPCase {
    const char* name;
    // Makes the signed block in the home.
    std::function<std::string(gnupgtest::CGnuPGHome&)> make;
    std::string status;
    std::string signer;       // what the signer line begins with
    bool bKeepsArmour;
};

std::string SignedByAlice(gnupgtest::CGnuPGHome& home)
{
    return home.GpgSign("Pay Bob 10 pounds.\n", "alice@example.org", "sign", "",
                        {"--compress-algo", "none"});
}

class SecuritySignaturesPGP : public SecuritySignatures, public ::testing::WithParamInterface<PGPCase> {};

TEST_P(SecuritySignaturesPGP, TheMailShowsTheStatus)
{
    const std::string block = GetParam().make(m_home);
    ASSERT_NE(block.find("-----BEGIN PGP MESSAGE-----"), std::string::npos) << block;
    bool bRTF = true;
    const std::string shown = Shown("Forwarded:\r\n" + block, bRTF);
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(bRTF);
    const size_t status = shown.find(kStatus);
    ASSERT_NE(status, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(status + std::strlen(kStatus), GetParam().status.size() + 2), GetParam().status + "\r\n")
        << shown;
    const std::string signer = "*** Signer: " + GetParam().signer;
    EXPECT_EQ(shown.substr(shown.find("*** Signer: "), signer.size()), signer) << shown;
    if (GetParam().bKeepsArmour) {
        EXPECT_EQ(shown.rfind("-----BEGIN PGP MESSAGE-----", 0), 0u) << shown;
        EXPECT_EQ(shown.find("Pay Bob"), std::string::npos) << shown;
    } else {
        EXPECT_EQ(shown.rfind("Pay Bob 10 pounds.\n\r\n*** PGP", 0), 0u) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesPGP,
    ::testing::Values(
        PGPCase{"good", SignedByAlice, "good", std::string(kAlice) + "\r\n", false},
        PGPCase{"unknown",
                [](gnupgtest::CGnuPGHome&) {
                    gnupgtest::CGnuPGHome other;
                    other.MakeKey("Mallory <mallory@example.org>");
                    return other.GpgSign("Pay Bob 10 pounds.\n", "mallory@example.org", "sign");
                },
                "unknown", "Unknown, Key ID = 0x", true},
        PGPCase{"bad",
                [](gnupgtest::CGnuPGHome& home) { return Tampered(SignedByAlice(home), "10", "99"); }, "bad",
                kAlice, true},
        PGPCase{"revoked",
                [](gnupgtest::CGnuPGHome& home) {
                    const std::string fpr = home.MakeKey("Gone <gone@example.org>");
                    std::string block = home.GpgSign("Pay Bob 10 pounds.\n", "gone@example.org", "sign");
                    std::string certificate =
                        testsupport::ReadFile(home.GetPath() + "/openpgp-revocs.d/" + fpr + ".rev");
                    certificate.replace(certificate.find(":-----BEGIN"), 1, "");
                    home.ImportKey(certificate);
                    return block;
                },
                "revoked", "Gone <gone@example.org>(Revoked)", true},
        PGPCase{"expired",
                [](gnupgtest::CGnuPGHome& home) {
                    const std::vector<std::string> birth = {"--faked-system-time", "20200101T000000"};
                    const std::vector<std::string> later = {"--faked-system-time", "20200101T120000"};
                    home.MakeKey("Old <old@example.org>", "", "default", "1d", birth);
                    return home.GpgSign("Pay Bob 10 pounds.\n", "old@example.org", "sign", "", later);
                },
                "expired", "Old <old@example.org>(Expired)", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecuritySignatures, AnEncryptedTextIsReadableWithTheStatusOfItsSignature)
{
    std::string stranger;
    const std::string alice = m_home.ExportPublicKey(kAlice);
    {
        gnupgtest::CGnuPGHome other;
        other.MakeKey("Mallory <mallory@example.org>");
        other.ImportKey(alice);
        stranger = other.GpgEncrypt("Pay Bob 10 pounds.\n", {"alice@example.org"}, true, "mallory@example.org");
    }
    bool bRTF = false;
    const std::string shown = Shown(stranger, bRTF);
    EXPECT_EQ(shown.rfind(std::string("Pay Bob 10 pounds.\n") + kStatus + "unknown\r\n", 0), 0u) << shown;
}

TEST_F(SecuritySignatures, AnRtfTextKeepsTheStatusInsideTheDocument)
{
    const std::string block =
        m_home.GpgEncrypt("{\\rtf1\\ansi Pay Bob.\\par}", {"alice@example.org"}, true, "alice@example.org");
    bool bRTF = false;
    const std::string shown = Shown(block, bRTF);
    EXPECT_TRUE(bRTF);
    const std::string status = "\\par *** PGP Signature Status: good\\par *** Signer: Alice <alice@example.org>\\par ";
    EXPECT_EQ(shown.rfind("{\\rtf1\\ansi Pay Bob.\\par\\par *** PGP", 0), 0u) << shown;
    EXPECT_NE(shown.find(status), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '}') << shown;
}

}  // namespace
