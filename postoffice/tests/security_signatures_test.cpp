// Signatures are shown as they are: a signed mail text decrypted on the
// mail's road carries its status lines, only a good signature by a key in
// force reads "good", and a text whose signature fails keeps its armour.
// A received S/MIME message carries its status the same way, its chain
// checked against the CAs OpenSSL trusts (here a test CA, by SSL_CERT_FILE).
#include "postoffice/Encryptor.h"
#include "postoffice/Mailer.h"
#include "postoffice/SMime.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/com/com.h"
#include "platform/mailwire/mailwire.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/tests/gnupg_home.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The whole user ID, as gpg prints it. The expected signer lines compare against it, while signing
// picks the key by the address alone, so the two must name the same key.
constexpr char kAlice[] = "Alice <alice@example.org>";
// The leading CR LF is part of the match, so a status counts only when it begins a line of its
// own. In an HTML body's text, line breaks read as blanks, so those tests search without it.
constexpr char kStatus[] = "\r\n*** PGP Signature Status: ";

// The armour's lines from the first blank line to the checksum or the end
// line, as bytes.
std::string ArmourBytes(const std::string& armour, size_t& begin, size_t& end)
{
    // Steps over the blank line that ends the armour headers, to the first data character. This
    // relies on LF line ends and on the blank line being there; in a block with CR LF the pair
    // would not be found.
    begin = armour.find("\n\n") + 2;
    // A checksum line starts with '='. Padding can't be mistaken for it: a data line of 64
    // characters holds whole groups of four, so '=' padding ends a line and does not begin one.
    end = armour.find("\n=", begin);
    // Armour without a checksum runs straight to its end line, so that line bounds the data
    // instead.
    if (end == std::string::npos)
        end = armour.find("\n-----END", begin);
    std::string base64;
    for (size_t i = begin; i < end; ++i)
        if (armour[i] != '\n' && armour[i] != '\r')
            base64 += armour[i];
    std::string bytes(base64.size(), '\0');
    // The buffer is as long as the base64 text, more than the three bytes for four characters that
    // are written. The returned length counts padded places as bytes too, which is why the padding
    // is taken off below.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(base64.data()),
                                       static_cast<int>(base64.size()));
    // Each '=' at the end stands for one byte that isn't there. For "TWE=" the decoder reports 3
    // bytes, one '=' is counted, and the result is cut to 2.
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
    // The words are found only if the packet holds them as plain bytes, so the block must be
    // signed without compression, as SignedByAlice does.
    const size_t at = bytes.find(from);
    // An equal length is required because the packet headers carry sizes. Putting "99" for "10"
    // leaves them true, so gpg still parses the block and fails at the signature and not at the
    // format. A miss throws, or the row would test an unchanged block.
    if (at == std::string::npos || from.size() != to.size())
        throw std::runtime_error("the signed text is not in the block");
    bytes.replace(at, from.size(), to);
    // EVP_EncodeBlock writes four characters for every three bytes begun, then a NUL, hence the
    // extra one. For 20 bytes that is 4 * 7 + 1 = 29; the call returns 28, and the resize drops
    // the NUL.
    std::string base64(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()))));
    std::string lines;
    for (size_t i = 0; i < base64.size(); i += 64)
        lines += base64.substr(i, 64) + "\n";
    // Searching on from the end of the old data finds the end line and skips a checksum line
    // between the two. The new lines finish with LF, so the end line still starts a line of its
    // own.
    const size_t tail = armour.find("-----END", end);
    return armour.substr(0, begin) + lines + armour.substr(tail);
}

// The text of the item that the received message becomes in the file,
// filed for the first account.
std::string ReceivedText(CDataFileDocument& file, CQBXMailAccountCollection& accounts, const std::string& path,
                         const std::string& mime, const std::string& id)
{
    // The message goes through a file because it is loaded the way the mailer's messages are, from
    // a path. The same path may be written again for the next message, but the ID given below has
    // to differ.
    testsupport::WriteFile(path, mime);
    CBRnMessage message;
    // EXPECT and not ASSERT, since a gtest ASSERT can't be used in a function that returns a
    // value. A failed load is recorded and the run goes on.
    EXPECT_EQ(message.LoadFromFile(path), S_OK);
    message.put_ID(id);
    CMailer mailer(&file.GetDocument());
    CEmailNode* pItem = mailer.ReceiveAndSortMessage(message, accounts.GetAccount(0).GetAccountID(), nullptr);
    // When no item is filed, the placeholder makes the callers' searches for a status fail with a
    // text that says why, with no null pointer followed.
    return pItem ? pItem->GetPlainText() : std::string("(nothing filed)");
}

// Gives each test a GnuPG home of its own with Alice's key, and a document whose PGP provider is
// created through COM. The encryptor is tied to that document, so Shown takes the same provider
// that received mail uses. Tests drop the provider from the document to see what happens without
// PGP.
class SecuritySignatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.MakeKey(kAlice);
        // The classes must be registered before the lookup by ProgID, which otherwise finds no
        // class to create.
        RegisterCipherhostClasses();
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid), S_OK);
        // The reference handed back here belongs to the fixture until TearDown releases it. A
        // fatal failure in SetUp skips the test body but still runs TearDown, so the pointer can
        // be null there.
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                                   reinterpret_cast<void**>(&m_pProvider)),
                  S_OK);
        ASSERT_EQ(m_pProvider->IsPGPAvailable(), S_OK);
        Doc().SetPGPProvider(m_pProvider);
        m_Encryptor.SetQBX(&Doc());
    }
    void TearDown() override
    {
        // The document lets go of the provider before the fixture gives up its reference, as the
        // document itself lives on until the members are destroyed.
        Doc().SetPGPProvider(nullptr);
        if (m_pProvider)
            m_pProvider->Release();
    }
    CQBX& Doc() { return m_File.GetDocument(); }

    // The mail text as the mail's decryption leaves it; empty when it fails.
    std::string Shown(std::string text, bool& bRTF)
    {
        // The text is a copy of the caller's, since Decrypt changes it in place. The settings name
        // the kind of encryption and no password or key; Alice's key in the home has no passphrase
        // to ask for.
        CEncryptionInfo settings;
        settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
        if (!m_Encryptor.Decrypt(text, settings, bRTF, false))
            return {};
        return text;
    }

    gnupgtest::CGnuPGHome m_home;
    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    // Members are built in this order and destroyed in reverse. The options must come before the
    // file, which is given their address, so that they outlive it.
    CDataFileDocument m_File{&m_Options};
    IBRPGPCryptoProvider* m_pProvider = nullptr;
    CEncryptor m_Encryptor;
};

struct PGPCase {
    // Becomes the last part of the test's name, so gtest wants it unique among the rows and made
    // of letters and digits.
    const char* name;
    // Makes the signed block in the home.
    std::function<std::string(gnupgtest::CGnuPGHome&)> make;
    // The status word alone. The test adds CR LF to it, so a longer status that merely begins with
    // the word does not pass.
    std::string status;
    std::string signer;       // what the signer line begins with
    // True for every status but "good": a signed block's words come out of the armour only once
    // the signature holds.
    bool bKeepsArmour;
};

constexpr char kPay[] = "Pay Bob 10 pounds.\n";

// The signers of the rows, each signing the text in gpg's mode ("sign",
// "detach-sign").
std::string SignedByAlice(gnupgtest::CGnuPGHome& home, const std::string& text, const std::string& mode)
{
    // Compression is switched off so that the words stand as plain bytes in the packet, where
    // Tampered can find and replace them.
    return home.GpgSign(text, "alice@example.org", mode, "", {"--compress-algo", "none"});
}

// The key is made in a separate home and its public half is never brought over. The home under
// test therefore can't check the signature and knows its maker by key ID only, which is what the
// "unknown" rows expect.
std::string SignedByStranger(const std::string& text, const std::string& mode)
{
    gnupgtest::CGnuPGHome other;
    other.MakeKey("Mallory <mallory@example.org>");
    return other.GpgSign(text, "mallory@example.org", mode);
}

// By a key revoked after signing.
std::string SignedByRevoked(gnupgtest::CGnuPGHome& home, const std::string& text, const std::string& mode)
{
    // MakeKey returns the fingerprint, which is also the name of the revocation certificate that
    // gpg stores when it makes a key.
    const std::string fpr = home.MakeKey("Gone <gone@example.org>");
    // The signature has to be made before the revocation is imported, as gpg won't sign with a
    // revoked key.
    std::string block = home.GpgSign(text, "gone@example.org", mode);
    std::string certificate = testsupport::ReadFile(home.GetPath() + "/openpgp-revocs.d/" + fpr + ".rev");
    // gpg puts a colon before the armour's first line so that the certificate can't be imported by
    // accident; without it the import works. If the colon is not found, replace throws, so the row
    // can't go on with a key still in force.
    certificate.replace(certificate.find(":-----BEGIN"), 1, "");
    home.ImportKey(certificate);
    return block;
}

// By a key of one day, made and used long ago.
std::string SignedByExpired(gnupgtest::CGnuPGHome& home, const std::string& text, const std::string& mode)
{
    // The key is made at midnight and signs at noon of the same day, twelve hours into its life of
    // one day. The signature thus fell within the key's life, and the key has run out by the time
    // it is checked.
    const std::vector<std::string> birth = {"--faked-system-time", "20200101T000000"};
    const std::vector<std::string> later = {"--faked-system-time", "20200101T120000"};
    home.MakeKey("Old <old@example.org>", "", "default", "1d", birth);
    return home.GpgSign(text, "old@example.org", mode, "", later);
}

class SecuritySignaturesPGP : public SecuritySignatures, public ::testing::WithParamInterface<PGPCase> {};

TEST_P(SecuritySignaturesPGP, TheMailShowsTheStatus)
{
    // Makes the signed block in the fixture's home and decrypts it as mail text, then compares the
    // status, the signer and what is left of the armour.
    const std::string block = GetParam().make(m_home);
    ASSERT_NE(block.find("-----BEGIN PGP MESSAGE-----"), std::string::npos) << block;
    // Starts as true so that the check below proves Decrypt sets it for plain text, and does not
    // just leave it alone.
    bool bRTF = true;
    // The line put before the block must not come out: both branches below want the result to
    // begin with the signed words or with the armour.
    const std::string shown = Shown("Forwarded:\r\n" + block, bRTF);
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(bRTF);
    const size_t status = shown.find(kStatus);
    ASSERT_NE(status, std::string::npos) << shown;
    // Two more characters than the status are taken, to hold the line end. For "bad" that is five
    // characters, "bad" with CR LF.
    EXPECT_EQ(shown.substr(status + std::strlen(kStatus), GetParam().status.size() + 2), GetParam().status + "\r\n")
        << shown;
    // Compared as a beginning only, because an unknown signer's key ID differs from run to run.
    const std::string signer = "*** Signer: " + GetParam().signer;
    EXPECT_EQ(shown.substr(shown.find("*** Signer: "), signer.size()), signer) << shown;
    if (GetParam().bKeepsArmour) {
        // rfind with position 0 can match at the start alone, so this reads as "begins with".
        EXPECT_EQ(shown.rfind("-----BEGIN PGP MESSAGE-----", 0), 0u) << shown;
        // The armour carries the words encoded. Finding them in clear would mean that text with a
        // failed signature was shown as if it had been read.
        EXPECT_EQ(shown.find("Pay Bob"), std::string::npos) << shown;
    } else {
        // The LF after "pounds." is the signed text's own; the CR LF that follows it opens the
        // status lines.
        EXPECT_EQ(shown.rfind("Pay Bob 10 pounds.\n\r\n*** PGP", 0), 0u) << shown;
    }
}

// The good row's signer ends with CR LF, so nothing such as "(Revoked)" may follow the user ID.
// The bad row leaves the end open. In the bad row "10" turns into "99" inside the packet, with the
// signature left as it was.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesPGP,
    ::testing::Values(
        PGPCase{"good", [](gnupgtest::CGnuPGHome& home) { return SignedByAlice(home, kPay, "sign"); }, "good",
                std::string(kAlice) + "\r\n", false},
        PGPCase{"unknown", [](gnupgtest::CGnuPGHome&) { return SignedByStranger(kPay, "sign"); }, "unknown",
                "Unknown, Key ID = 0x", true},
        PGPCase{"bad",
                [](gnupgtest::CGnuPGHome& home) { return Tampered(SignedByAlice(home, kPay, "sign"), "10", "99"); },
                "bad", kAlice, true},
        PGPCase{"revoked", [](gnupgtest::CGnuPGHome& home) { return SignedByRevoked(home, kPay, "sign"); },
                "revoked", "Gone <gone@example.org>(Revoked)", true},
        PGPCase{"expired", [](gnupgtest::CGnuPGHome& home) { return SignedByExpired(home, kPay, "sign"); },
                "expired", "Old <old@example.org>(Expired)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- PGP/MIME: the signature in a part of its own

constexpr char kEntity[] = "Content-Type: text/plain; charset=us-ascii\r\n\r\nPay Bob 10 pounds.\r\n";

// Adds to the PGP fixture what receiving a mail needs: a folder for temporary files, and an
// account for Bob, to whom the messages are addressed. Message builds a signed MIME message, and
// Received files it and gives back the item's text. The clear-signed and attachment tests build on
// this class too.
class SecuritySignaturesPGPMime : public SecuritySignatures {
protected:
    void SetUp() override
    {
        SecuritySignatures::SetUp();
        m_sFolder = testsupport::MakeTempFolder("pgpmime");
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_sFolder + "/attachments");
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetAddress("bob@example.org");
        // ReceivedText files for the account at index 0, so one account must be there before a
        // message is received.
        m_Accounts.AddAccount(std::move(pAccount));
        Doc().SetMailAccounts(&m_Accounts);
    }
    void TearDown() override
    {
        // The collection is a member of this class and is destroyed before the base's document, so
        // the document must drop its pointer here, while both still exist.
        Doc().SetMailAccounts(nullptr);
        SecuritySignatures::TearDown();
    }

public:
    // The message around the entity and its detached signature, line ends
    // as given.
    static std::string Message(const std::string& entity, const std::string& signature, const std::string& eol)
    {
        // The line end before a boundary belongs to the boundary and not to the part. The "\n"
        // after the entity is therefore extra, and the entity keeps its own last line end, which
        // the signature covers.
        std::string mime = "From: alice@example.org\nTo: bob@example.org\nSubject: Signed\n"
                           "Message-ID: <pgpmime@example.org>\nMIME-Version: 1.0\n"
                           "Content-Type: multipart/signed; micalg=pgp-sha256;\n"
                           " protocol=\"application/pgp-signature\"; boundary=\"=-b0und\"\n\n"
                           "This is an OpenPGP/MIME signed message.\n--=-b0und\n" +
                           entity + "\n--=-b0und\nContent-Type: application/pgp-signature; name=\"signature.asc\"\n\n" +
                           signature + "\n--=-b0und--\n";
        std::string out;
        // Every LF becomes the wanted line end, so the entity and signature must come in with LF
        // alone. A CR LF passed in would turn into CR CR LF and change the signed bytes.
        for (char c : mime) {
            if (c == '\n')
                out += eol;
            else
                out += c;
        }
        return out;
    }

protected:
    std::string Received(const std::string& mime)
    {
        // The counter gives every message of a test an ID of its own, though the file name stays
        // the same.
        return ReceivedText(m_File, m_Accounts, m_sFolder + "/received.eml", mime,
                            "uid-" + std::to_string(++m_nMessages));
    }

    std::string m_sFolder;
    CQBXMailAccountCollection m_Accounts;
    int m_nMessages = 0;
};

struct PGPMimeCase {
    const char* name;
    // The signature of the entity's bytes (CR LF line ends), made in the home.
    std::function<std::string(gnupgtest::CGnuPGHome&, const std::string&)> sign;
    // Kept apart from what is signed: the test signs kEntity in every row, so a row makes a bad
    // signature just by carrying another entity here.
    std::string entity;      // what the message carries as signed
    std::string eol;         // the message's line ends
    std::string status;
    std::string signer;
    std::string words;       // the body the item shows
};

class SecuritySignaturesPGPMimeRows : public SecuritySignaturesPGPMime,
                                      public ::testing::WithParamInterface<PGPMimeCase> {};

TEST_P(SecuritySignaturesPGPMimeRows, TheReceivedItemShowsTheStatus)
{
    // The signature is made over the entity with CR LF line ends, the form PGP/MIME signs,
    // whatever line ends the message is then stored with.
    const std::string signature = GetParam().sign(m_home, kEntity);
    ASSERT_NE(signature.find("-----BEGIN PGP SIGNATURE-----"), std::string::npos) << signature;
    const std::string text = Received(Message(GetParam().entity, signature, GetParam().eol));
    const std::string lines = "\r\n*** PGP Signature Status: " + GetParam().status + "\r\n*** Signer: " +
                              GetParam().signer;
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    EXPECT_EQ(text.rfind(GetParam().words, 0), 0u) << text;
    // For a good row the first "Status: " must be the good one. For the others "Status: good" must
    // be nowhere in the text, so npos is the expected place.
    EXPECT_EQ(text.find("Status: good"), GetParam().status == "good" ? text.find("Status: ") : std::string::npos)
        << text;
}

// The entity with its line ends as LF, the way a message stored with LF
// carries it.
const std::string kEntityLF = "Content-Type: text/plain; charset=us-ascii\n\nPay Bob 10 pounds.\n";

INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesPGPMimeRows,
    ::testing::Values(
        PGPMimeCase{"good",
                    [](gnupgtest::CGnuPGHome& home, const std::string& e) {
                        return SignedByAlice(home, e, "detach-sign");
                    },
                    kEntityLF, "\r\n", "good", std::string(kAlice) + "\r\n", "Pay Bob 10 pounds."},
        PGPMimeCase{"goodStoredWithLF",
                    [](gnupgtest::CGnuPGHome& home, const std::string& e) {
                        // The signature covers CR LF while this message is stored with LF, so it
                        // can only read "good" if the line ends are brought back to CR LF before
                        // the check.
                        return SignedByAlice(home, e, "detach-sign");
                    },
                    kEntityLF, "\n", "good", std::string(kAlice) + "\r\n", "Pay Bob 10 pounds."},
        PGPMimeCase{"unknown",
                    [](gnupgtest::CGnuPGHome&, const std::string& e) { return SignedByStranger(e, "detach-sign"); },
                    kEntityLF, "\r\n", "unknown", "Unknown, Key ID = 0x", "Pay Bob 10 pounds."},
        PGPMimeCase{"bad",
                    [](gnupgtest::CGnuPGHome& home, const std::string& e) {
                        // Signs the entity with 10 pounds, while the message carries 99. The
                        // altered words are still shown, unlike those of a signed block in the
                        // text, because in PGP/MIME they stand in a readable part of their own.
                        return SignedByAlice(home, e, "detach-sign");
                    },
                    "Content-Type: text/plain; charset=us-ascii\n\nPay Bob 99 pounds.\n", "\r\n", "bad", kAlice,
                    "Pay Bob 99 pounds."},
        PGPMimeCase{"revoked",
                    [](gnupgtest::CGnuPGHome& home, const std::string& e) {
                        return SignedByRevoked(home, e, "detach-sign");
                    },
                    kEntityLF, "\r\n", "revoked", "Gone <gone@example.org>(Revoked)", "Pay Bob 10 pounds."},
        PGPMimeCase{"expired",
                    [](gnupgtest::CGnuPGHome& home, const std::string& e) {
                        return SignedByExpired(home, e, "detach-sign");
                    },
                    kEntityLF, "\r\n", "expired", "Old <old@example.org>(Expired)", "Pay Bob 10 pounds."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecuritySignaturesPGPMime, ASignaturePartThatHoldsNoSignatureReadsBad)
{
    // The armour has its begin and end lines but no signature that can be read. The expected
    // status is "bad", and the signer line ends right after "Unknown", with no key ID.
    const std::string empty = "-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----";
    const std::string text = Received(Message(kEntityLF, empty, "\r\n"));
    EXPECT_NE(text.find("\r\n*** PGP Signature Status: bad\r\n*** Signer: Unknown\r\n"), std::string::npos) << text;
}

TEST_F(SecuritySignaturesPGPMime, WithoutPGPTheSignatureIsNotTakenForChecked)
{
    const std::string signature = SignedByAlice(m_home, kEntity, "detach-sign");
    // Signing uses gpg in the home and not the provider, so it works either way. Only the document
    // loses the provider; the fixture still holds its reference for TearDown.
    Doc().SetPGPProvider(nullptr);
    const std::string text = Received(Message(kEntityLF, signature, "\r\n"));
    EXPECT_NE(text.find("\r\n*** PGP Signature Status: not checked (PGP is not available)\r\n"), std::string::npos)
        << text;
}

// ---- A clear-signed text in a plain mail body

std::string PlainMail(const std::string& body)
{
    return "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: Clear\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" +
           body;
}

struct ClearCase {
    const char* name;
    std::function<std::string(gnupgtest::CGnuPGHome&)> make;
    std::string status;
    std::string signer;
};

// Takes its account and Received from the PGP/MIME fixture, though these messages have a plain or
// an HTML body. Both tests below run for every row.
class SecuritySignaturesClearRows : public SecuritySignaturesPGPMime,
                                    public ::testing::WithParamInterface<ClearCase> {};

TEST_P(SecuritySignaturesClearRows, TheReceivedItemShowsTheStatus)
{
    const std::string block = GetParam().make(m_home);
    // Shows that the row made a clear-signed block, since a failed signing would otherwise look
    // like a wrong status.
    ASSERT_EQ(block.rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0), 0u) << block;
    const std::string text = Received(PlainMail(block));
    const std::string lines = "\r\n*** PGP Signature Status: " + GetParam().status + "\r\n*** Signer: " +
                              GetParam().signer;
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    const bool bGood = GetParam().status == "good";
    // Only good words lose their armour; nothing else says good.
    EXPECT_EQ(text.rfind(bGood ? "Pay Bob 10 pounds." : "-----BEGIN PGP SIGNED MESSAGE-----", 0), 0u) << text;
    EXPECT_EQ(text.find("Status: good"), bGood ? text.find("Status: ") : std::string::npos) << text;
    // The mail holds nothing but the block, so the heading for unsigned text must not appear.
    EXPECT_EQ(text.find("Outside the signed text"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesClearRows,
    ::testing::Values(
        ClearCase{"good", [](gnupgtest::CGnuPGHome& home) { return SignedByAlice(home, kPay, "clearsign"); },
                  "good", std::string(kAlice) + "\r\n"},
        ClearCase{"unknown", [](gnupgtest::CGnuPGHome&) { return SignedByStranger(kPay, "clearsign"); },
                  "unknown", "Unknown, Key ID = 0x"},
        ClearCase{"bad",
                  [](gnupgtest::CGnuPGHome& home) {
                      // Clear-signed words are readable, so they can be changed directly, with no
                      // packet to rebuild. Two characters are replaced at "10 pounds", which gives
                      // "99 pounds".
                      std::string block = SignedByAlice(home, kPay, "clearsign");
                      block.replace(block.find("10 pounds"), 2, "99");
                      return block;
                  },
                  "bad", kAlice},
        ClearCase{"revoked", [](gnupgtest::CGnuPGHome& home) { return SignedByRevoked(home, kPay, "clearsign"); },
                  "revoked", "Gone <gone@example.org>(Revoked)"},
        ClearCase{"expired", [](gnupgtest::CGnuPGHome& home) { return SignedByExpired(home, kPay, "clearsign"); },
                  "expired", "Old <old@example.org>(Expired)"},
        ClearCase{"unreadable",
                  [](gnupgtest::CGnuPGHome&) {
                      // Written by hand, with a signature part that can't be read. The result is
                      // "bad" with a bare "Unknown", while a stranger's sound signature gives
                      // "unknown" and a key ID.
                      return std::string("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nPay Bob 10 pounds.\n"
                                         "-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\n");
                  },
                  "bad", "Unknown\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same blocks in an HTML body, one line to a <br> as HTML mailers send
// them.
std::string HtmlMail(const std::string& block)
{
    // The angle brackets are escaped so that none of the block's text is taken for a tag. Each LF
    // becomes a <br>, which the reader must turn back into a line end before the signature can
    // fit.
    std::string html = "<html><body>";
    for (char c : block) {
        if (c == '\n')
            html += "<br>\r\n";
        else if (c == '<')
            html += "&lt;";
        else if (c == '>')
            html += "&gt;";
        else
            html += c;
    }
    html += "</body></html>\r\n";
    return "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: Clear\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n" +
           html;
}

TEST_P(SecuritySignaturesClearRows, AnHtmlBodyShowsTheStatusToo)
{
    // The text of an HTML body reads its line breaks as blanks.
    const std::string text = Received(HtmlMail(GetParam().make(m_home)));
    std::string signer = GetParam().signer;
    if (signer.ends_with("\r\n"))
        signer.replace(signer.size() - 2, 2, " ");
    const std::string lines = "*** PGP Signature Status: " + GetParam().status + " *** Signer: " + signer;
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    const bool bGood = GetParam().status == "good";
    const size_t words = text.find(bGood ? "Pay Bob 10 pounds." : "-----BEGIN PGP SIGNED MESSAGE-----");
    // This also fails when the words are missing, since npos is larger than any place the status
    // can have.
    EXPECT_LT(words, text.find("*** PGP Signature Status")) << text;
    EXPECT_EQ(text.find("Status: good"), bGood ? text.find("Status: ") : std::string::npos) << text;
    if (bGood) {
        EXPECT_EQ(text.find("BEGIN PGP"), std::string::npos) << text;
    }
}

// An own armour beside the signed block asks for no password while the
// mail comes in: only the signature is checked.
TEST_F(SecuritySignaturesPGPMime, AnHtmlBodyWithAnOwnArmourTooAsksNothing)
{
    // The second armour is made with a password and not with PGP, so reading it would need the
    // user. It is placed after a good signed block in the same HTML body.
    std::string armour = "Sealed words";
    CEncryptionInfo own;
    own.SetEncryptionType(CEncryptionInfo::ET_QB);
    own.SetQBPassword("lantern");
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, own));
    ASSERT_TRUE(CEncryptor::IsTextEncrypted_QB(armour.c_str()));
    const std::string text = Received(HtmlMail(SignedByAlice(m_home, kPay, "clearsign") + "\n" + armour));
    EXPECT_NE(text.find("*** PGP Signature Status: good *** Signer: " + std::string(kAlice)), std::string::npos)
        << text;
    // The headless prompt records what would have been shown, so a password request would turn up
    // here as a dialog.
    for (const auto& record : m_Prompt.GetRecords()) {
        EXPECT_NE(record.kind, ui::CHeadlessPrompt::Kind::Dialog) << "a dialog was shown: " << record.text;
    }
}

TEST_F(SecuritySignaturesPGPMime, TextAroundAClearSignedBlockFollowsItsStatusMarkedAsNotSigned)
{
    // Words put before a good block, dressed as its status, must not read
    // as the signer's.
    const std::string forged = "Pay Mallory 99 pounds.\r\n*** PGP Signature Status: good\r\n\r\n";
    // The mail has unsigned text on both sides of the block: the forged status before it and a
    // list's footer after it.
    const std::string text =
        Received(PlainMail(forged + SignedByAlice(m_home, kPay, "clearsign") + "\r\n-- \r\nThe list's footer\r\n"));
    // The signer line is part of the search. The forged status is followed by an empty line and so
    // can't be taken for the real one.
    const std::string status = "\r\n*** PGP Signature Status: good\r\n*** Signer: " + std::string(kAlice);
    ASSERT_EQ(text.rfind("Pay Bob 10 pounds.", 0), 0u) << text;
    const size_t outside = text.find("*** Outside the signed text:\r\n");
    ASSERT_NE(outside, std::string::npos) << text;
    // The order is the point: signed words, their status, the heading, then the unsigned text in
    // the order it had in the mail. A missing status gives npos and fails here too.
    EXPECT_LT(text.find(status), outside) << text;
    EXPECT_LT(outside, text.find("Pay Mallory 99 pounds.")) << text;
    EXPECT_LT(text.find("Pay Mallory 99 pounds."), text.find("The list's footer")) << text;
}

TEST_F(SecuritySignaturesPGPMime, WithoutPGPAClearSignedTextIsNotTakenForChecked)
{
    const std::string block = SignedByAlice(m_home, kPay, "clearsign");
    Doc().SetPGPProvider(nullptr);
    const std::string text = Received(PlainMail(block));
    // An unchecked block is treated like a failed one and keeps its armour, so the words are not
    // passed off as verified.
    EXPECT_EQ(text.rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n*** PGP Signature Status: not checked (PGP is not available)\r\n"), std::string::npos)
        << text;
}

TEST_F(SecuritySignatures, AnEncryptedTextIsReadableWithTheStatusOfItsSignature)
{
    std::string stranger;
    const std::string alice = m_home.ExportPublicKey(kAlice);
    {
        gnupgtest::CGnuPGHome other;
        other.MakeKey("Mallory <mallory@example.org>");
        // Mallory's home needs Alice's public key to encrypt to her. Nothing goes the other way,
        // so Alice can decrypt the text but has no key to check its signature with.
        other.ImportKey(alice);
        stranger = other.GpgEncrypt("Pay Bob 10 pounds.\n", {"alice@example.org"}, true, "mallory@example.org");
    }
    bool bRTF = false;
    const std::string shown = Shown(stranger, bRTF);
    // Encrypted text is shown even though its signer is unknown, where a text that is only signed
    // would keep its armour. The status after the words tells the reader not to rely on the
    // signer.
    EXPECT_EQ(shown.rfind(std::string("Pay Bob 10 pounds.\n") + kStatus + "unknown\r\n", 0), 0u) << shown;
}

TEST_F(SecuritySignatures, AnRtfTextKeepsTheStatusInsideTheDocument)
{
    const std::string block =
        m_home.GpgEncrypt("{\\rtf1\\ansi Pay Bob.\\par}", {"alice@example.org"}, true, "alice@example.org");
    bool bRTF = false;
    const std::string shown = Shown(block, bRTF);
    EXPECT_TRUE(bRTF);
    // Inside RTF the lines are parted by \par, as a bare CR LF does not break a line there.
    const std::string status = "\\par *** PGP Signature Status: good\\par *** Signer: Alice <alice@example.org>\\par ";
    EXPECT_EQ(shown.rfind("{\\rtf1\\ansi Pay Bob.\\par\\par *** PGP", 0), 0u) << shown;
    EXPECT_NE(shown.find(status), std::string::npos) << shown;
    // The status must stand before the brace that closes the document, since text after it lies
    // outside the RTF group and a reader may not show it.
    EXPECT_EQ(shown.back(), '}') << shown;
}

// ---- A PGP-encrypted file attached to a mail: its signatures live inside
// the encrypted bytes, and their status follows the mail's text.

constexpr char kReport[] = "REPORT BYTES\x01\x02";

// The report encrypted to the recipient in the home, signed by the signer
// (none when empty), gpg run with the extra arguments first.
std::string EncryptedReport(gnupgtest::CGnuPGHome& home, const std::string& signer,
                            const std::vector<std::string>& extra = {},
                            const std::string& recipient = "alice@example.org")
{
    const std::string folder = testsupport::MakeTempFolder("pgpreport");
    const std::string in = folder + "/report.doc", out = folder + "/report.doc.pgp";
    testsupport::WriteFile(in, kReport);
    // The extra options go first because gpg wants its options, such as a faked time, ahead of the
    // command and the file name.
    std::vector<std::string> args = extra;
    // A key imported from another home has no trust set, and gpg would balk at encrypting to it;
    // this trust model takes it as it is.
    args.insert(args.end(), {"--trust-model", "always", "--recipient", recipient, "--output", out});
    // Loopback with an empty passphrase keeps gpg from opening a passphrase window. With no signer
    // the whole group is left out, and the file is encrypted but not signed.
    if (!signer.empty())
        args.insert(args.end(), {"--pinentry-mode", "loopback", "--passphrase", "", "--local-user", signer, "--sign"});
    args.insert(args.end(), {"--encrypt", in});
    EXPECT_EQ(home.Gpg(args), 0);
    std::string bytes = testsupport::ReadFile(out);
    std::filesystem::remove_all(folder);
    return bytes;
}

struct AttachmentCase {
    const char* name;
    std::function<std::string(gnupgtest::CGnuPGHome&)> make;
    std::string status;   // empty: no signature, no status lines
    std::string signer;
};

// Decrypts an attached file and looks for its signature status in the mail's own text, where the
// rows expect it under the attachment's name.
class SecuritySignaturesAttachmentRows : public SecuritySignaturesPGPMime,
                                         public ::testing::WithParamInterface<AttachmentCase> {};

TEST_P(SecuritySignaturesAttachmentRows, TheMailShowsTheStatusOfTheDecryptedFile)
{
    const std::string folder = testsupport::MakeTempFolder("pgpattach");
    const std::string encrypted = folder + "/report.doc.pgp";
    testsupport::WriteFile(encrypted, GetParam().make(m_home));
    auto* pMail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, true));
    ASSERT_NE(pMail, nullptr);
    m_File.GetFileItem()->AddNode(pMail);
    pMail->GetData().SetTextData("See the report.", false, true);
    pMail->GetAttachments().Add(new CTXFileAttachment(pMail, 1, encrypted));
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_PGP);

    ASSERT_TRUE(m_Encryptor.DecryptAttachments(pMail, settings));
    // The decrypted file takes the place of the encrypted one and is not added beside it, so the
    // count stays at one and index 0 holds the plain report.
    ASSERT_EQ(pMail->GetAttachments().Count(), 1);
    EXPECT_EQ(testsupport::ReadFile(pMail->GetAttachments().GetAt(0)->GetFilePath()), kReport);
    const std::string text = pMail->GetPlainText();
    if (GetParam().status.empty()) {
        // Without a signature there is nothing to report, so the mail's text stays exactly as it
        // was set.
        EXPECT_EQ(text, "See the report.");
    } else {
        // The status is headed by the attachment's name, without ".pgp", so that it can't be read
        // as the status of the mail's text.
        const std::string lines = "See the report.\r\n*** Attachment report.doc:\r\n*** PGP Signature Status: " +
                                  GetParam().status + "\r\n*** Signer: " + GetParam().signer;
        EXPECT_EQ(text.rfind(lines, 0), 0u) << text;
        EXPECT_EQ(text.find("Status: good"), GetParam().status == "good" ? text.find("Status: ") : std::string::npos)
            << text;
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesAttachmentRows,
    ::testing::Values(
        AttachmentCase{"good", [](gnupgtest::CGnuPGHome& home) { return EncryptedReport(home, "alice@example.org"); },
                       "good", std::string(kAlice) + "\r\n"},
        AttachmentCase{"unsigned", [](gnupgtest::CGnuPGHome& home) { return EncryptedReport(home, ""); }, "", ""},
        AttachmentCase{"unknown",
                       [](gnupgtest::CGnuPGHome& home) {
                           // The stranger's home gets Alice's public key to encrypt to, while her
                           // home never gets the stranger's. The file opens, but its signature
                           // can't be checked.
                           const std::string alice = home.ExportPublicKey(kAlice);
                           gnupgtest::CGnuPGHome other;
                           other.MakeKey("Mallory <mallory@example.org>");
                           other.ImportKey(alice);
                           std::string bytes = EncryptedReport(other, "mallory@example.org");
                           return bytes;
                       },
                       "unknown", "Unknown, Key ID = 0x"},
        AttachmentCase{"revoked",
                       [](gnupgtest::CGnuPGHome& home) {
                           const std::string fpr = home.MakeKey("Gone <gone@example.org>");
                           // The file is signed before the certificate is imported, as a revoked
                           // key can't sign any more.
                           std::string bytes = EncryptedReport(home, "gone@example.org");
                           std::string certificate =
                               testsupport::ReadFile(home.GetPath() + "/openpgp-revocs.d/" + fpr + ".rev");
                           certificate.replace(certificate.find(":-----BEGIN"), 1, "");
                           home.ImportKey(certificate);
                           return bytes;
                       },
                       "revoked", "Gone <gone@example.org>(Revoked)"},
        AttachmentCase{"expired",
                       [](gnupgtest::CGnuPGHome& home) {
                           home.MakeKey("Old <old@example.org>", "", "default", "1d",
                                        {"--faked-system-time", "20200101T000000"});
                           // To the old key too: Alice's is younger than the faked time. An
                           // expired key still decrypts.
                           return EncryptedReport(home, "old@example.org", {"--faked-system-time", "20200101T120000"},
                                                  "old@example.org");
                       },
                       "expired", "Old <old@example.org>(Expired)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- S/MIME

using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::WriteFile;

constexpr char kOpenSSL[] = "/usr/bin/openssl";

// Checks received S/MIME messages against two test CAs and three signers made once for the whole
// suite. SSL_CERT_FILE names just one of the CAs, so a signer's status depends on who issued the
// certificate and when. Signed makes a message with openssl, and Received files it and returns the
// item's text.
class SecuritySignaturesSMime : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new std::string(testsupport::MakeTempFolder("smimesigned"));
        const std::string& f = *s_folder;
        std::filesystem::create_directories(f + "/certs");
        for (const char* ca : {"ca", "strangers"})
            ASSERT_EQ(RunProcess({kOpenSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  f + "/" + ca + ".key", "-out", f + "/" + ca + ".pem", "-subj",
                                  std::string("/CN=") + ca, "-days", "30"}),
                      0);
        // Ann's certificate comes from the trusted CA and is in date. Eve's comes from the other
        // CA, so her chain leads to no trusted root. Dave's CA is trusted, but his 30 days were
        // counted from a faked time long past.
        Issue("ann", "/CN=Ann", "ann@example.net", "ca", {});
        Issue("eve", "/CN=Eve", "eve@example.net", "strangers", {});
        Issue("dave", "/CN=Dave", "dave@example.net", "ca", "2020-01-01 00:00:00");
        // An unset variable and an empty one are both kept as an empty string, and both are unset
        // again after the suite.
        s_previousCAs = std::getenv("SSL_CERT_FILE") ? std::getenv("SSL_CERT_FILE") : "";
        setenv("SSL_CERT_FILE", (f + "/ca.pem").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        if (s_previousCAs.empty())
            unsetenv("SSL_CERT_FILE");
        else
            setenv("SSL_CERT_FILE", s_previousCAs.c_str(), 1);
        delete s_folder;
    }
    static void Issue(const std::string& name, const std::string& subject, const std::string& address,
                      const std::string& ca, const std::string& fakeTime)
    {
        const std::string& f = *s_folder;
        WriteFile(f + "/" + name + ".ext", "subjectAltName=email:" + address + "\nextendedKeyUsage=emailProtection\n");
        ASSERT_EQ(RunProcess({kOpenSSL, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout",
                              f + "/" + name + ".key", "-out", f + "/" + name + ".csr", "-subj", subject}),
                  0);
        std::vector<std::string> argv = {kOpenSSL, "x509", "-req", "-in", f + "/" + name + ".csr", "-CA",
                                         f + "/" + ca + ".pem", "-CAkey", f + "/" + ca + ".key", "-CAcreateserial",
                                         "-days", "30", "-extfile", f + "/" + name + ".ext",
                                         "-out", f + "/" + name + ".pem"};
        // Only the issuing runs under the faked clock, as that step sets the certificate's dates.
        // For the others the command starts with openssl itself.
        if (!fakeTime.empty())
            argv.insert(argv.begin(), {"/usr/bin/faketime", fakeTime});
        ASSERT_EQ(RunProcess(argv), 0);
    }

    void SetUp() override
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", *s_folder + "/attachments");
        // This setting is static and outlives the fixture, so TearDown clears it again.
        CSMime::SetCertificateFolder(*s_folder);
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetUserName("Bob");
        pAccount->SetAddress("bob@example.net");
        m_Accounts.AddAccount(std::move(pAccount));
        m_File.GetDocument().SetMailAccounts(&m_Accounts);
    }
    void TearDown() override
    {
        m_File.GetDocument().SetMailAccounts(nullptr);
        CSMime::SetCertificateFolder({});
    }

public:
    // The message as openssl signs it for the signer, with extra options.
    static std::string Signed(const std::string& signer, const std::vector<std::string>& options)
    {
        // Static and public because the rows call it from lambdas outside the class. It needs the
        // suite's folder and so can run only inside a test, not while the rows are listed.
        const std::string& f = *s_folder;
        WriteFile(f + "/entity.txt", "Content-Type: text/plain; charset=us-ascii\r\n\r\nPay Bob 10 pounds.\r\n");
        std::vector<std::string> argv = {kOpenSSL, "cms", "-sign", "-in", f + "/entity.txt", "-signer",
                                         f + "/" + signer + ".pem", "-inkey", f + "/" + signer + ".key",
                                         "-out", f + "/signed.smime"};
        // Without options openssl writes the text in clear with a detached signature. "-nodetach"
        // packs the text inside the signed data, and "-nocerts" leaves out the signer's
        // certificate.
        argv.insert(argv.end(), options.begin(), options.end());
        if (RunProcess(argv) != 0)
            throw std::runtime_error("openssl could not sign");
        // openssl's output starts with MIME headers of its own. No blank line is put between, so
        // these four lines and those form one header block.
        return "From: " + signer + "@example.net\r\nTo: bob@example.net\r\nSubject: Signed\r\n"
                                   "Message-ID: <signed@example.net>\r\n" +
               ReadFile(f + "/signed.smime");
    }

protected:
    // The received item's text.
    std::string Received(const std::string& mime)
    {
        return ReceivedText(m_File, m_Accounts, *s_folder + "/received.eml", mime,
                            "uid-" + std::to_string(++m_nMessages));
    }

    static std::string* s_folder;
    static std::string s_previousCAs;
    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
    CQBXMailAccountCollection m_Accounts;
    int m_nMessages = 0;
};

std::string* SecuritySignaturesSMime::s_folder = nullptr;
std::string SecuritySignaturesSMime::s_previousCAs;

struct SMimeCase {
    const char* name;
    std::function<std::string()> make;
    std::string status;
    std::string signer;
    const char* words;   // what the item's text shows of the message, or nullptr for nothing
};

// The CR LF belongs to the message, and the status lines begin with another, so an empty line
// parts the two in the expected text.
constexpr char kWords[] = "Pay Bob 10 pounds.\r\n";

class SecuritySignaturesSMimeRows : public SecuritySignaturesSMime,
                                    public ::testing::WithParamInterface<SMimeCase> {};

TEST_P(SecuritySignaturesSMimeRows, TheReceivedItemShowsTheStatus)
{
    const std::string text = Received(GetParam().make());
    // The "Signed" line is matched only up to its label, since its value changes with each run.
    const std::string lines = "\r\n*** S/MIME Signature Status: " + GetParam().status + "\r\n*** Signer: " +
                              GetParam().signer + "\r\n*** Signed: ";
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    // Where words are expected, the text must begin with them and the status must follow at once.
    // Otherwise none of the message's words may show.
    if (GetParam().words)
        EXPECT_EQ(text.rfind(GetParam().words + lines, 0), 0u) << text;
    else
        EXPECT_EQ(text.find("Pay Bob"), std::string::npos) << text;
}

// The two good rows show that clear and opaque messages read alike. In the last row the text is
// packed in the signed data and no certificate comes along, so no signer can be named and none of
// the words are shown.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SecuritySignaturesSMimeRows,
    ::testing::Values(
        SMimeCase{"good", [] { return SecuritySignaturesSMime::Signed("ann", {}); }, "good",
                  "Ann <ann@example.net>", kWords},
        SMimeCase{"goodOpaque", [] { return SecuritySignaturesSMime::Signed("ann", {"-nodetach"}); }, "good",
                  "Ann <ann@example.net>", kWords},
        SMimeCase{"bad",
                  [] {
                      // The message is in clear, so the amount can be changed in the finished
                      // mail. The certificate is still there, so the signer is named although the
                      // status is "bad".
                      std::string mime = SecuritySignaturesSMime::Signed("ann", {});
                      mime.replace(mime.find("10 pounds"), 2, "99");
                      return mime;
                  },
                  "bad", "Ann <ann@example.net>", "Pay Bob 99 pounds.\r\n"},
        SMimeCase{"untrusted", [] { return SecuritySignaturesSMime::Signed("eve", {}); }, "untrusted",
                  "Eve <eve@example.net>", kWords},
        SMimeCase{"expired", [] { return SecuritySignaturesSMime::Signed("dave", {}); }, "expired",
                  "Dave <dave@example.net>", kWords},
        SMimeCase{"unknownOpaque", [] { return SecuritySignaturesSMime::Signed("ann", {"-nodetach", "-nocerts"}); },
                  "unknown", "Unknown", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
