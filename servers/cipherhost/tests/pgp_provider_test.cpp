/*
 * Drives the PGP provider through its COM interface against a throwaway GnuPG home and lets gpg
 * itself judge the results. The PGPProvider fixture makes a key for Alice without a passphrase and
 * one for Bob with one, then creates the provider; its helpers wrap the BSTR and buffer calls and
 * report failure as nullopt or as an unset field. Dialogs are answered from a queue filled before
 * the call, and their records are read afterwards. Signature texts are checked one level lower, on
 * the job that RunPGPDecode hands out. The last tests cover the binding that providers share and
 * what happens when the library or gpg cannot be found.
 */
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/IDESCryptoProvider.h"
#include "servers/cipherhost/PGPJob_p.h"
#include "servers/cipherhost/tests/gnupg_home.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kAlice = "Alice Example <alice@example.org>";
const std::string kBob = "Bob Builder <bob@example.org>";
const std::string kBobPassphrase = "bob's long passphrase";

// Owns an input BSTR for the length of a call. Copying it would free the same string twice, so it
// is only built in place.
struct Bstr {
    explicit Bstr(const std::string& utf8) : value(SysAllocStringUtf8(utf8)) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

// An out BSTR that starts as a sentinel text, to see whether it was written.
struct OutBstr {
    // Written compares pointers, not texts: a call that stores null, or a new string with the same
    // words, counts as a write. The destructor frees both the start text and its replacement, so
    // the called method must leave the old string alone when it overwrites the pointer.
    explicit OutBstr(const char* start = "untouched") : original(SysAllocStringUtf8(start)), value(original) {}
    ~OutBstr()
    {
        if (value != original)
            SysFreeString(value);
        SysFreeString(original);
    }
    bool Written() const { return value != original; }
    std::string Text() const { return BstrToUtf8(value); }
    BSTR original;
    BSTR value;
};

// Armour as gpg writes it, without the line end after its last line.
std::string Trimmed(std::string armoured)
{
    // Takes off all the closing line feeds, not just one, so that a block handed to DecryptString
    // ends at its last dash and adds no stray plain text to the output.
    while (!armoured.empty() && armoured.back() == '\n')
        armoured.pop_back();
    return armoured;
}

std::string Bytes(const unsigned char* data, long size)
{
    // The size goes in explicitly because the data may hold zero bytes, at which a plain C string
    // constructor would stop.
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

CComPtr<IBRPGPCryptoProvider> CreateProvider()
{
    // Done on each call, so a test can create a provider without relying on the fixture or on an
    // earlier test.
    RegisterCipherhostClasses();
    CLSID clsid;
    // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that has a result.
    // On failure the pointer stays null, which callers check.
    EXPECT_EQ(CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid), S_OK);
    CComPtr<IBRPGPCryptoProvider> provider;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                               reinterpret_cast<void**>(&provider)),
              S_OK);
    return provider;
}

// Each test gets its own home and keys, so keys added or revoked in one do not reach the next.
class PGPProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alice's key opens without a passphrase and Bob's does not. A test picks its recipient by
        // whether it wants a passphrase to matter.
        m_home.MakeKey(kAlice);
        m_home.MakeKey(kBob, kBobPassphrase);
        m_provider = CreateProvider();
        ASSERT_TRUE(m_provider);
        ASSERT_EQ(m_provider->IsPGPAvailable(), S_OK);
    }

    // EncryptString through the interface; nullopt on failure.
    std::optional<std::string> EncryptString(const std::string& text, const std::string& keys,
                                             VARIANT_BOOL sign = VARIANT_FALSE, const std::string& signer = "",
                                             const std::string& passphrase = "")
    {
        // The BSTRs are named locals because they have to outlive the call that receives their raw
        // pointers.
        Bstr source(text), list(keys), signingKey(signer), secret(passphrase);
        OutBstr out;
        HRESULT hr = m_provider->EncryptString(source.value, list.value, sign, signingKey.value, secret.value,
                                               &out.value);
        // Checks the failure contract for each caller: the code is E_FAIL and the output pointer
        // is as it was. A test that expects nullopt has therefore tested both.
        if (hr != S_OK) {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_FALSE(out.Written());
            return std::nullopt;
        }
        return out.Text();
    }

    std::optional<std::string> EncryptData(const std::string& data, const std::string& keys, VARIANT_BOOL armour,
                                           VARIANT_BOOL sign = VARIANT_FALSE, const std::string& signer = "",
                                           const std::string& passphrase = "")
    {
        Bstr list(keys), signingKey(signer), secret(passphrase);
        unsigned char* output = nullptr;
        // Starts at a size that no success can give, so a call that sets the buffer but not its
        // length does not pass unnoticed.
        long size = -1;
        HRESULT hr = m_provider->EncryptData(reinterpret_cast<const unsigned char*>(data.data()),
                                             static_cast<long>(data.size()), list.value, sign, signingKey.value,
                                             secret.value, armour, &output, &size);
        if (hr != S_OK) {
            EXPECT_EQ(output, nullptr);
            return std::nullopt;
        }
        // The buffer comes from the COM task allocator and is the caller's to release, so it is
        // copied out and freed at once.
        std::string bytes = Bytes(output, size);
        CoTaskMemFree(output);
        return bytes;
    }

    // What a decryption wrote, kept apart from what it returned: an output left alone is nullopt,
    // while an empty text that was written is an empty string. The starting code, E_UNEXPECTED, is
    // one that no test here expects.
    struct Decrypted {
        HRESULT hr = E_UNEXPECTED;
        std::optional<std::string> output;       // set only when written
        std::optional<std::string> passphrase;   // likewise
    };

    Decrypted DecryptData(const std::string& data, const std::string& passphrase = "")
    {
        Bstr secret(passphrase);
        unsigned char* output = nullptr;
        long size = -1;
        OutBstr passphraseOut;
        Decrypted result;
        result.hr = m_provider->DecryptData(reinterpret_cast<const unsigned char*>(data.data()),
                                            static_cast<long>(data.size()), secret.value, &output, &size,
                                            &passphraseOut.value);
        // Looks at the buffer and not at the result code, so output written by a failing call
        // would show up in the tests that expect none.
        if (output) {
            result.output = Bytes(output, size);
            CoTaskMemFree(output);
        }
        // The passphrase output has its own check because the tests pin down when it is written,
        // apart from the decrypted data.
        if (passphraseOut.Written())
            result.passphrase = passphraseOut.Text();
        return result;
    }

    Decrypted DecryptString(const std::string& text, const std::string& passphrase = "")
    {
        Bstr input(text), secret(passphrase);
        OutBstr output, passphraseOut;
        Decrypted result;
        result.hr = m_provider->DecryptString(input.value, secret.value, &output.value, &passphraseOut.value);
        if (output.Written())
            result.output = output.Text();
        if (passphraseOut.Written())
            result.passphrase = passphraseOut.Text();
        return result;
    }

    // Picks the records of one kind, in the order the dialogs were shown. Tests count these to
    // tell how often the user was asked.
    std::vector<ui::CHeadlessPrompt::Record> Dialogs(ui::CHeadlessPrompt::Kind kind) const
    {
        std::vector<ui::CHeadlessPrompt::Record> found;
        for (const auto& record : m_prompt.GetRecords())
            if (record.kind == kind)
                found.push_back(record);
        return found;
    }

    // The order of these members matters. The home comes first, so GNUPGHOME is set before SetUp
    // creates the provider; destruction runs backwards, so the provider is released while its home
    // and the prompt still exist.
    gnupgtest::CGnuPGHome m_home;
    ui::CScopedHeadlessPrompt m_prompt;
    CComPtr<IBRPGPCryptoProvider> m_provider;
};

// ---- what we encrypt, gpg decrypts

TEST_F(PGPProvider, EncryptStringIsReadByGpgWithItsZeroByte)
{
    std::optional<std::string> armoured = EncryptString("Meeting at noon.\r\n", "bob@example.org");
    ASSERT_TRUE(armoured);
    // rfind with position 0 can only match at the very start, so this asks whether the text begins
    // with the header.
    EXPECT_EQ(armoured->rfind("-----BEGIN PGP MESSAGE-----", 0), 0u);
    auto plain = m_home.GpgDecrypt(*armoured, kBobPassphrase);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    // The terminating zero of the text is encrypted with it. DecryptString drops it again, but gpg
    // shows it, which is why the expected bytes carry one more than the text.
    EXPECT_EQ(plain.plain, std::string("Meeting at noon.\r\n") + '\0');
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

// The zero byte goes in even when there is no text before it, so the plaintext has length 1 and
// not 0. EncryptData adds no such byte.
TEST_F(PGPProvider, EncryptStringOfAnEmptyTextHoldsOneZeroByte)
{
    std::optional<std::string> armoured = EncryptString("", "alice@example.org");
    ASSERT_TRUE(armoured);
    auto plain = m_home.GpgDecrypt(*armoured);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    EXPECT_EQ(plain.plain, std::string(1, '\0'));
}

// One value of the armour flag and whether the result should begin with an armour header.
struct ArmourCase {
    const char* name;
    VARIANT_BOOL flag;
    bool armoured;
};

class PGPEncryptDataArmour : public PGPProvider, public ::testing::WithParamInterface<ArmourCase> {};

TEST_P(PGPEncryptDataArmour, GpgDecryptsTheBytes)
{
    // The length is given because the data starts with a zero byte: three bytes, a space,
    // "binary", CR, LF and one more byte make 13. Zero, high and line-end bytes must all come
    // through unchanged in both forms.
    std::string data("\x00\x01\xFF binary\r\n\x80", 13);
    std::optional<std::string> encrypted = EncryptData(data, "alice@example.org", GetParam().flag);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->rfind("-----BEGIN PGP MESSAGE-----", 0) == 0, GetParam().armoured);
    auto plain = m_home.GpgDecrypt(*encrypted);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    EXPECT_EQ(plain.plain, data);
}

// VARIANT_TRUE is -1, and the provider compares against that value. A flag of 1, true in C++,
// therefore gives binary output.
INSTANTIATE_TEST_SUITE_P(Flags, PGPEncryptDataArmour,
                         ::testing::Values(ArmourCase{"armoured", VARIANT_TRUE, true},
                                           ArmourCase{"binary", VARIANT_FALSE, false},
                                           ArmourCase{"oneIsNotTrue", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A length of zero is valid input as long as the pointer is not null; the next test shows null
// being refused with a length of 4.
TEST_F(PGPProvider, EncryptDataOfNothingIsEmptyToGpg)
{
    std::optional<std::string> encrypted = EncryptData("", "alice@example.org", VARIANT_TRUE);
    ASSERT_TRUE(encrypted);
    auto plain = m_home.GpgDecrypt(*encrypted);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    EXPECT_EQ(plain.plain, "");
}

// Three refusals of EncryptData, with one argument spoiled at a time: a negative length, a null
// source that claims 4 bytes, and no place for the output. The other arguments are usable, so each
// failure points at the one that was changed.
TEST_F(PGPProvider, EncryptDataRefusesBadArguments)
{
    unsigned char* output = nullptr;
    long size = 0;
    Bstr keys("alice@example.org"), empty("");
    const unsigned char data[1] = {'x'};
    EXPECT_EQ(m_provider->EncryptData(data, -1, keys.value, VARIANT_FALSE, empty.value, empty.value, VARIANT_TRUE,
                                      &output, &size),
              E_FAIL);
    EXPECT_EQ(m_provider->EncryptData(nullptr, 4, keys.value, VARIANT_FALSE, empty.value, empty.value,
                                      VARIANT_TRUE, &output, &size),
              E_FAIL);
    EXPECT_EQ(m_provider->EncryptData(data, 1, keys.value, VARIANT_FALSE, empty.value, empty.value, VARIANT_TRUE,
                                      nullptr, &size),
              E_FAIL);
    // A typed null variable stands for the missing output of EncryptString, which must be refused
    // as well.
    BSTR* noOutput = nullptr;
    EXPECT_EQ(m_provider->EncryptString(keys.value, keys.value, VARIANT_FALSE, empty.value, empty.value, noOutput),
              E_FAIL);
}

TEST_F(PGPProvider, EveryRecipientCanDecrypt)
{
    // The list splits at semicolons into four pieces, two of them empty: Alice's address, nothing,
    // Bob's full user ID, nothing. Empty pieces are skipped, so two recipients remain, one named
    // by address and one by user ID.
    std::optional<std::string> armoured = EncryptString("to both", "alice@example.org;;" + kBob + ";");
    ASSERT_TRUE(armoured);
    auto plain = m_home.GpgDecrypt(*armoured);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    // gpg names each key the message was encrypted to.
    size_t encryptedTo = 0;
    // Restarting one character past each hit makes every occurrence count once. Two are expected
    // here, one for each recipient.
    for (size_t at = plain.status.find("ENC_TO "); at != std::string::npos;
         at = plain.status.find("ENC_TO ", at + 1))
        ++encryptedTo;
    EXPECT_EQ(encryptedTo, 2u) << plain.status;
}

// One way of writing a recipient, and whether it names a key in the ring.
struct RecipientCase {
    const char* name;
    std::string keys;
    bool found;
};

class PGPRecipientNames : public PGPProvider, public ::testing::WithParamInterface<RecipientCase> {};

// A name that matches nothing must fail outright. Asking the user is kept for an empty list, as
// EncryptingToNoKeysAsksForThem shows.
TEST_P(PGPRecipientNames, MatchTheUserIdAsTheKeyRingHoldsIt)
{
    std::optional<std::string> armoured = EncryptString("hello", GetParam().keys);
    ASSERT_EQ(armoured.has_value(), GetParam().found);
    if (armoured) {
        auto plain = m_home.GpgDecrypt(*armoured, kBobPassphrase);
        EXPECT_EQ(plain.exitCode, 0) << plain.status;
        EXPECT_NE(plain.status.find("ENC_TO "), std::string::npos);
    }
    EXPECT_TRUE(m_prompt.GetRecords().empty());   // a list of names never asks
}

// A name has to be the whole user ID or the address held between its brackets, with or without the
// brackets, in the same case. "bob" is only part of the address, and "Bob Builder" only part of
// the user ID, so neither finds the key, though gpg's own search would accept a substring.
INSTANTIATE_TEST_SUITE_P(
    Names, PGPRecipientNames,
    ::testing::Values(RecipientCase{"bareAddress", "bob@example.org", true},
                      RecipientCase{"fullUserId", kBob, true},
                      RecipientCase{"addressInBrackets", "<bob@example.org>", true},
                      RecipientCase{"nameAloneIsNotInBrackets", "Bob Builder", false},
                      RecipientCase{"partOfTheAddress", "bob", false},
                      RecipientCase{"otherCase", "BOB@EXAMPLE.ORG", false},
                      RecipientCase{"unknownAddress", "carol@example.org", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PGPProvider, AKeyThatCannotEncryptIsNoRecipient)
{
    m_home.MakeKey("Signer Only <signer@example.org>", "", "sign");
    // With the signing-only key as the sole name no recipient is left, so the call fails instead
    // of writing a message nobody can open.
    EXPECT_FALSE(EncryptString("hello", "signer@example.org"));
    // Nor does it spoil a list that has a usable key too: only usable keys are matched.
    EXPECT_TRUE(EncryptString("hello", "signer@example.org;alice@example.org"));
}

// Signs with Bob's key and encrypts to Alice's, so the passphrase can only have served the
// signature. gpg can check it because Bob's public key is in the same home.
TEST_F(PGPProvider, SignedEncryptionIsVerifiedByGpg)
{
    std::optional<std::string> armoured =
        EncryptString("signed and sealed", "alice@example.org", VARIANT_TRUE, "bob@example.org", kBobPassphrase);
    ASSERT_TRUE(armoured);
    auto plain = m_home.GpgDecrypt(*armoured);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    // gpg reports GOODSIG with the signer's user ID, so the status must hold both the word and
    // Bob's name.
    EXPECT_NE(plain.status.find("GOODSIG"), std::string::npos) << plain.status;
    EXPECT_NE(plain.status.find(kBob), std::string::npos) << plain.status;
}

// The sign flag follows the same rule as the armour flag: 1 is not VARIANT_TRUE. The signer and
// passphrase given are valid, so the flag alone keeps the signature out.
TEST_F(PGPProvider, SignOnlyWhenTheFlagIsTrue)
{
    std::optional<std::string> armoured =
        EncryptString("not signed", "alice@example.org", 1, "bob@example.org", kBobPassphrase);
    ASSERT_TRUE(armoured);
    auto plain = m_home.GpgDecrypt(*armoured);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    // gpg writes a SIG_ID line for a signature it has verified; its absence shows that the message
    // carries none.
    EXPECT_EQ(plain.status.find("SIG_ID"), std::string::npos) << plain.status;
}

// A signer and passphrase that cannot produce a signature together.
struct SigningFailureCase {
    const char* name;
    std::string signer;
    std::string passphrase;
};

class PGPSigningFailure : public PGPProvider, public ::testing::WithParamInterface<SigningFailureCase> {};

// Encryption to Alice would succeed by itself, so the failure comes from signing. The provider
// must not fall back to an unsigned message, nor open a dialog to repair the passphrase, as
// decryption does.
TEST_P(PGPSigningFailure, FailsWithoutADialog)
{
    EXPECT_FALSE(EncryptString("x", "alice@example.org", VARIANT_TRUE, GetParam().signer, GetParam().passphrase));
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

// The first two rows name Bob's real key with a passphrase that does not unlock it; the last two
// give the right passphrase with no key it could belong to.
INSTANTIATE_TEST_SUITE_P(
    Signing, PGPSigningFailure,
    ::testing::Values(SigningFailureCase{"emptyPassphrase", "bob@example.org", ""},
                      SigningFailureCase{"wrongPassphrase", "bob@example.org", "not it"},
                      SigningFailureCase{"noSigningKey", "", kBobPassphrase},
                      SigningFailureCase{"unknownSigningKey", "carol@example.org", kBobPassphrase}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what gpg encrypts, we decrypt

TEST_F(PGPProvider, DecryptDataOfGpgBinaryEncryption)
{
    // Seven bytes, counted by hand because of the leading zero: one, the four letters and two
    // more. Unlike DecryptString, DecryptData must hand them back with nothing dropped or
    // converted.
    std::string data("\x00zero\xFF\x01", 7);
    Decrypted result = DecryptData(m_home.GpgEncrypt(data, {"alice@example.org"}, false), "given");
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, data);
    EXPECT_EQ(result.passphrase, "given");   // nothing typed: the caller's comes back
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

// The passphrase passed in is tried first, so a correct one decrypts without a dialog and comes
// back as the one that worked.
TEST_F(PGPProvider, DecryptDataWithTheCallersPassphraseAsksNothing)
{
    Decrypted result = DecryptData(m_home.GpgEncrypt("for bob", {"bob@example.org"}), kBobPassphrase);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "for bob");
    EXPECT_EQ(result.passphrase, kBobPassphrase);
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

TEST_F(PGPProvider, DecryptDataAsksForThePassphraseOfTheKey)
{
    // The first value is the index of the key in the dialog's list and the second what is typed.
    // The answer has to be queued before the call, which shows the dialog while it runs.
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, kBobPassphrase});
    Decrypted result = DecryptData(m_home.GpgEncrypt("for bob", {"bob@example.org"}));
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "for bob");
    EXPECT_EQ(result.passphrase, kBobPassphrase);   // the one typed
    auto dialogs = Dialogs(ui::CHeadlessPrompt::Kind::KeyPassphrase);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Quillbox - Enter Passphrase for a Listed Key");
    // The dialog lists the keys the data is encrypted to, here Bob's alone, and does not offer a
    // choice among all keys. The key ID it shows is the long form of 16 hex digits.
    EXPECT_EQ(dialogs[0].pick, ui::KeyPick::Listed);
    ASSERT_EQ(dialogs[0].keys.size(), 1u);
    EXPECT_EQ(dialogs[0].keys[0].userId, kBob);
    EXPECT_EQ(dialogs[0].keys[0].keyId.size(), 16u);
}

// The caller's wrong passphrase costs no dialog. Three attempts are made in all: "wrong" from the
// caller, "still wrong" from the first dialog and the right one from the second, hence two
// records.
TEST_F(PGPProvider, AWrongPassphraseFromTheCallerFallsBackToTheDialog)
{
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, "still wrong"});
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, kBobPassphrase});
    Decrypted result = DecryptData(m_home.GpgEncrypt("for bob", {"bob@example.org"}), "wrong");
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "for bob");
    EXPECT_EQ(result.passphrase, kBobPassphrase);
    EXPECT_EQ(Dialogs(ui::CHeadlessPrompt::Kind::KeyPassphrase).size(), 2u);
}

// Cancelling ends the attempt at once. Neither output is written, so a caller cannot mistake a
// partial result for a decryption.
TEST_F(PGPProvider, ACancelledPassphraseDialogFails)
{
    m_prompt.QueuePassphrase(std::nullopt);
    Decrypted result = DecryptData(m_home.GpgEncrypt("for bob", {"bob@example.org"}));
    EXPECT_EQ(result.hr, E_FAIL);
    EXPECT_FALSE(result.output);
    EXPECT_FALSE(result.passphrase);
}

TEST_F(PGPProvider, WrongPassphrasesStopAfterThreeDialogs)
{
    // Five answers are queued, more than the limit, so it is the limit that stops the asking and
    // not an empty queue.
    for (int i = 0; i < 5; ++i)
        m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, "wrong " + std::to_string(i)});
    Decrypted result = DecryptData(m_home.GpgEncrypt("for bob", {"bob@example.org"}));
    EXPECT_EQ(result.hr, E_FAIL);
    EXPECT_FALSE(result.output);
    EXPECT_EQ(Dialogs(ui::CHeadlessPrompt::Kind::KeyPassphrase).size(),
              static_cast<size_t>(CPGPDecryptor::kMaxPassphraseDialogs));
}

// The data is intact and its signer is known, but nothing in it was encrypted, and DecryptData
// takes that as failure. DecryptString is the method that reads signed texts.
TEST_F(PGPProvider, DecryptDataOfOnlySignedDataFails)
{
    Decrypted result = DecryptData(m_home.GpgSign("just signed", "alice@example.org", "sign"));
    EXPECT_EQ(result.hr, E_FAIL);
    EXPECT_FALSE(result.output);
}

TEST_F(PGPProvider, DecryptDataForSomeoneElseFails)
{
    std::string encrypted;
    {
        // A second home takes over GNUPGHOME while it lives. The inner scope ends it before the
        // decryption, so the provider works in the fixture's home again, where Carol's secret key
        // does not exist.
        gnupgtest::CGnuPGHome other;
        other.MakeKey("Carol <carol@example.org>");
        encrypted = other.GpgEncrypt("not for us", {"carol@example.org"});
    }
    Decrypted result = DecryptData(encrypted);
    EXPECT_EQ(result.hr, E_FAIL);
    EXPECT_FALSE(result.output);
}

TEST_F(PGPProvider, DecryptDataOfGarbageFails)
{
    // Empty input, ordinary text and a few binary bytes. The last needs its length because it ends
    // in a zero byte.
    for (const std::string& garbage : {std::string(), std::string("plain words"), std::string("\x85\x02\x00", 3)}) {
        Decrypted result = DecryptData(garbage);
        EXPECT_EQ(result.hr, E_FAIL) << garbage;
        EXPECT_FALSE(result.output);
    }
}

// The two halves against each other, without gpg in between. The result has no extra zero byte,
// since EncryptData adds none.
TEST_F(PGPProvider, OurEncryptionRoundTripsThroughOurDecryption)
{
    std::optional<std::string> encrypted = EncryptData("round trip", "bob@example.org", VARIANT_FALSE);
    ASSERT_TRUE(encrypted);
    Decrypted result = DecryptData(*encrypted, kBobPassphrase);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "round trip");
}

// ---- texts

TEST_F(PGPProvider, DecryptStringReplacesTheBlockAndKeepsTheTextAround)
{
    // The block is trimmed so that the CRLF after it is the only line end there. It is plain text
    // and must survive, which is why the secret is followed by exactly one line end.
    std::string block = Trimmed(m_home.GpgEncrypt("the secret", {"alice@example.org"}));
    Decrypted result = DecryptString("Dear Alice,\r\n\r\n" + block + "\r\nRegards, Bob\r\n");
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "Dear Alice,\r\n\r\nthe secret\r\nRegards, Bob\r\n");
    EXPECT_EQ(result.passphrase, "");
}

TEST_F(PGPProvider, DecryptStringOfOurEncryptionDropsTheZeroByte)
{
    // Letters outside ASCII show that the text keeps its characters on the way from BSTR to
    // plaintext and back. The zero byte that EncryptString adds must not appear at the end.
    std::optional<std::string> armoured = EncryptString("Grüße, Zoë", "bob@example.org");
    ASSERT_TRUE(armoured);
    Decrypted result = DecryptString(Trimmed(*armoured), kBobPassphrase);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "Grüße, Zoë");
    EXPECT_EQ(result.passphrase, kBobPassphrase);
}

TEST_F(PGPProvider, DecryptStringReadsLegacyBytesFromTheCodePage)
{
    // What the previous generation encrypted: Windows-1252 bytes.
    Decrypted result = DecryptString(Trimmed(m_home.GpgEncrypt("caf\xE9", {"alice@example.org"})));
    ASSERT_EQ(result.hr, S_OK);
    // The byte E9 at the end is not valid UTF-8 by itself, so the plaintext is read through the
    // code page, where it is the letter é.
    EXPECT_EQ(result.output, "café");
}

TEST_F(PGPProvider, DecryptStringDecodesEveryBlock)
{
    // These blocks are not trimmed: the line feed gpg writes after each one counts as text around
    // it, which gives the line breaks after "one" and "two" in the result.
    std::string first = m_home.GpgEncrypt("one", {"alice@example.org"});
    std::string second = m_home.GpgEncrypt("two", {"bob@example.org"});
    // One answer is enough for two blocks, since Alice's key opens the first without asking. The
    // passphrase handed back is the one typed for Bob's.
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, kBobPassphrase});
    Decrypted result = DecryptString("A\n" + first + "B\n" + second + "C");
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.output, "A\none\nB\ntwo\nC");
    EXPECT_EQ(result.passphrase, kBobPassphrase);
}

// Nothing to decode is not an error: the call answers S_OK and leaves both outputs as they were,
// even the passphrase that was given. Callers have to look at the output, not at the code, to
// learn whether the text changed. A header without its end counts as plain text.
TEST_F(PGPProvider, DecryptStringWithoutPGPLeavesTheOutputsAlone)
{
    for (const std::string& text : {std::string("no PGP in here"), std::string(),
                                    std::string("-----BEGIN PGP MESSAGE-----\nnever ended\n")}) {
        Decrypted result = DecryptString(text, "given");
        EXPECT_EQ(result.hr, S_OK);
        EXPECT_FALSE(result.output) << text;
        EXPECT_FALSE(result.passphrase);
    }
}

TEST_F(PGPProvider, DecryptStringWithABlockForSomeoneElseLeavesTheOutputsAlone)
{
    std::string encrypted;
    {
        gnupgtest::CGnuPGHome other;
        other.MakeKey("Carol <carol@example.org>");
        encrypted = other.GpgEncrypt("not for us", {"carol@example.org"});
    }
    // Our own block comes first and could be decrypted alone. One block that fails withholds the
    // whole text, so the caller does not get a half-decoded one.
    std::string ours = m_home.GpgEncrypt("ours", {"alice@example.org"});
    Decrypted result = DecryptString(ours + "\n" + encrypted);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_FALSE(result.output);
}

TEST_F(PGPProvider, DecryptStringNeedsAnOutput)
{
    Bstr text("x"), empty("");
    EXPECT_EQ(m_provider->DecryptString(text.value, empty.value, nullptr, nullptr), E_FAIL);
}

// A clear-signed block is replaced by the text it signs, followed by lines that tell the status
// and the signer. The armour itself disappears because the signature is good; the corpus test
// shows it staying when the signer is unknown.
TEST_F(PGPProvider, DecryptStringGivesTheClearSignedText)
{
    std::string signedText = m_home.GpgSign("I agree.\nAlice\n", "alice@example.org", "clearsign");
    Decrypted result = DecryptString("> quoted\n" + signedText + "> end");
    ASSERT_EQ(result.hr, S_OK);
    // The status follows the signed text; the line end after the signature
    // block is text around it.
    ASSERT_TRUE(result.output);
    const std::string head = "> quoted\nI agree.\nAlice\n\r\n*** PGP Signature Status: good\r\n*** Signer: " + kAlice;
    EXPECT_EQ(result.output->substr(0, head.size()), head) << *result.output;
    // The last eight characters: CR and LF that close the signature text, the line feed that
    // followed the block, and the five of "> end".
    EXPECT_EQ(result.output->substr(result.output->size() - 8), "\r\n\n> end");
}

TEST_F(PGPProvider, DecryptStringOfACorruptBlockLeavesTheOutputsAlone)
{
    std::string armoured = m_home.GpgEncrypt("the secret", {"alice@example.org"});
    // The armour's base64 starts after the first blank line. Eight characters are replaced by
    // eight others there, so the header and end lines stay whole: the block is still found, and it
    // is the decoding that fails.
    size_t body = armoured.find("\n\n") + 2;
    armoured.replace(body, 8, "AAAAAAAA");
    Decrypted result = DecryptString(armoured);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_FALSE(result.output);
}

// The fuzz corpus: blocks for keys this home lacks, damaged and foreign
// texts. Each decodes to what it holds, or fails cleanly.
struct CorpusCase {
    const char* file;
    std::optional<std::string> text;   // what DecryptString writes, nullopt for nothing
    // When set, it takes the place of text: the output is then checked piece by piece, because the
    // lines after the status hold a time that varies.
    const char* signature = nullptr;   // or the status of the signature that kept the armour
};

class PGPCorpus : public PGPProvider, public ::testing::WithParamInterface<CorpusCase> {};

// The passphrase is there so that its return can be seen as well: it must be written exactly when
// the text is.
TEST_P(PGPCorpus, DecodesOrFailsCleanly)
{
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS) + "/" + GetParam().file);
    Decrypted text = DecryptString(bytes, "not the passphrase");
    EXPECT_EQ(text.hr, S_OK);
    if (GetParam().signature) {
        // The armour as it came, the status after it, then the text after the block.
        ASSERT_TRUE(text.output);
        // Finds the dashes that close the END line and steps over five of them, so end is just
        // past the block and before its line feed.
        size_t end = bytes.find("-----\n", bytes.find("-----END PGP")) + 5;
        EXPECT_EQ(text.output->substr(0, end), bytes.substr(0, end));
        // The fixed part is 30 characters: CR and LF, the 26 of "*** PGP Signature Status: ", and
        // the closing CR and LF. With "unknown" that makes 37.
        EXPECT_EQ(text.output->substr(end, 30 + std::strlen(GetParam().signature)),
                  std::string("\r\n*** PGP Signature Status: ") + GetParam().signature + "\r\n");
        // Compares as many characters from the back as the file has after its block, which skips
        // the signer and time lines in between.
        EXPECT_EQ(text.output->substr(text.output->size() - (bytes.size() - end)), bytes.substr(end));
    } else {
        EXPECT_EQ(text.output, GetParam().text);
    }
    EXPECT_EQ(text.passphrase.has_value(), text.output.has_value());
    // None of them is encrypted to a key of this home.
    Decrypted data = DecryptData(bytes, "not the passphrase");
    EXPECT_EQ(data.hr, E_FAIL);
    EXPECT_FALSE(data.output);
    EXPECT_FALSE(data.passphrase);
}

// In the two rows with a status the empty text field is not looked at. In the other six it says
// that DecryptString must leave its output alone.
INSTANTIATE_TEST_SUITE_P(
    Files, PGPCorpus,
    ::testing::Values(// Signed by a stranger: unverified, so the armour stays.
                      CorpusCase{"clearsigned.asc", std::nullopt, "unknown"},
                      CorpusCase{"signed.asc", std::nullopt, "unknown"},
                      CorpusCase{"encrypted.asc", std::nullopt},
                      CorpusCase{"signed_encrypted.asc", std::nullopt},
                      CorpusCase{"symmetric.asc", std::nullopt},
                      CorpusCase{"mail_text.txt", std::nullopt},
                      CorpusCase{"unterminated.txt", std::nullopt},
                      CorpusCase{"round_trip.bin", std::nullopt}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the extension
        // is cut off: "mail_text.txt" becomes "mail_text". Names must stay unique without it, and
        // a file name without a dot would make erase throw.
        std::string name = info.param.file;
        name.erase(name.find('.'));
        return name;
    });

// ---- signatures in texts

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at CRLF and keeps empty pieces, so a text that ends in a line end yields a last empty
    // line: "a\r\nb\r\n" gives "a", "b" and "". A lone line feed does not split.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Formats a time in the machine's zone and the current locale, so the expected value fits wherever
// the tests run.
std::string LocalTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    // strftime answers how many characters it wrote, which serves as the string's length; a result
    // too long for the buffer would give 0 and so an empty string.
    return std::string(text, std::strftime(text, sizeof text, "%x %X", &local));
}

// A way to make a signed text, with the status word and signer that its signature lines should
// show.
struct SignatureCase {
    const char* name;
    // Makes the signed text in the home (or elsewhere).
    std::function<std::string(gnupgtest::CGnuPGHome&)> make;
    std::string status;
    std::string signer;
};

// Shared by the good row and the tampered one, so these differ only in the word that is changed
// after signing.
std::string ClearSignedByAlice(gnupgtest::CGnuPGHome& home)
{
    return home.GpgSign("Alice says hi\n", "alice@example.org", "clearsign");
}

class PGPSignatureText : public PGPProvider, public ::testing::WithParamInterface<SignatureCase> {};

// Goes to the decoding job directly, because DecryptString returns only the joined text while the
// job keeps each section's signature text apart.
TEST_P(PGPSignatureText, TellsTheStatusAndTheSigner)
{
    // Holds the time still before the decoding starts, so the "Verified" line can be compared
    // exactly.
    wintypes::CScopedManualClock clock;
    std::string signedText = Trimmed(GetParam().make(m_home));
    std::unique_ptr<CPGPDecryptor> job;
    // RunPGPDecode fills in job, and the sections belong to it; it has to live as long as they are
    // read.
    ASSERT_TRUE(RunPGPDecode(signedText, PGPDecodeMode::Text, "", job));
    ASSERT_EQ(job->m_sections.size(), 1u);
    EXPECT_FALSE(job->m_sections[0]->bEncrypted);
    std::vector<std::string> lines = Lines(job->m_sections[0]->sSignature);
    // The signature text begins and ends with a line end. Five line ends give six pieces: an empty
    // one, status, signer, signing time, verifying time and another empty one.
    ASSERT_EQ(lines.size(), 6u) << job->m_sections[0]->sSignature;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "*** PGP Signature Status: " + GetParam().status);
    EXPECT_EQ(lines[2], "*** Signer: " + GetParam().signer);
    EXPECT_EQ(lines[3].rfind("*** Signed: ", 0), 0u);
    // gpg tells no creation time of a bad signature.
    if (GetParam().status == "bad")
        EXPECT_EQ(lines[3], "*** Signed: ");
    else
        EXPECT_GT(lines[3].size(), std::string("*** Signed: ").size());
    // The manual clock's 1 January 2026, 00:00 UTC.
    EXPECT_EQ(lines[4], "*** Verified: " + LocalTime(1767225600));
    EXPECT_EQ(lines[5], "");
}

INSTANTIATE_TEST_SUITE_P(
    Signers, PGPSignatureText,
    ::testing::Values(
        SignatureCase{"good", ClearSignedByAlice, "good", kAlice},
        SignatureCase{"tampered",
                      [](gnupgtest::CGnuPGHome& home) {
                          std::string text = ClearSignedByAlice(home);
                          // "hi" is replaced by "no" inside the signed text. The armour is
                          // untouched, so the block still parses and only the check of the
                          // signature fails; the signer is still known from its key ID.
                          text.replace(text.find("hi"), 2, "no");
                          return text;
                      },
                      "bad", kAlice},
        SignatureCase{"expiredSigner",
                      [](gnupgtest::CGnuPGHome& home) {
                          // Each gpg starts its faked clock afresh: signing hours after the
                          // key's birth keeps a slow key generation from dating the key after
                          // its signature.
                          const std::vector<std::string> birth = {"--faked-system-time", "20200101T000000"};
                          // The key is made at midnight and lasts a day, and the signature is
                          // dated twelve hours later, within its life. Verification happens long
                          // after that, so the signature is sound but its key has expired.
                          const std::vector<std::string> later = {"--faked-system-time", "20200101T120000"};
                          home.MakeKey("Old Key <old@example.org>", "", "default", "1d", birth);
                          return home.GpgSign("long ago\n", "old@example.org", "clearsign", "", later);
                      },
                      "expired", "Old Key <old@example.org>(Expired)"},
        SignatureCase{"revokedSigner",
                      [](gnupgtest::CGnuPGHome& home) {
                          // The text has to be signed before the revocation is imported, because
                          // gpg does not sign with a revoked key. The fingerprint is kept since it
                          // names the certificate's file.
                          std::string fpr = home.MakeKey("Gone <gone@example.org>");
                          std::string text = home.GpgSign("before the end\n", "gone@example.org", "clearsign");
                          // gpg keeps a revocation certificate of each new key, its
                          // armour behind a ':' so that it is not imported by mistake.
                          std::string certificate =
                              testsupport::ReadFile(home.GetPath() + "/openpgp-revocs.d/" + fpr + ".rev");
                          // Removes the one character in front of the armour header, the colon, so
                          // that the header starts its line and gpg accepts the certificate.
                          certificate.replace(certificate.find(":-----BEGIN"), 1, "");
                          home.ImportKey(certificate);
                          return text;
                      },
                      "revoked", "Gone <gone@example.org>(Revoked)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PGPProvider, AnUnknownSignerIsNamedByItsKeyId)
{
    std::string signedText, keyId;
    {
        gnupgtest::CGnuPGHome other;
        std::string fpr = other.MakeKey("Carol <carol@example.org>");
        // For these keys the long key ID is the last 16 hex digits of the fingerprint. That is
        // what can be shown when no key, and so no name, is at hand.
        keyId = fpr.substr(fpr.size() - 16);
        signedText = Trimmed(other.GpgSign("from carol\n", "carol@example.org", "clearsign"));
    }
    std::unique_ptr<CPGPDecryptor> job;
    ASSERT_TRUE(RunPGPDecode(signedText, PGPDecodeMode::Text, "", job));
    std::vector<std::string> lines = Lines(job->m_sections[0]->sSignature);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "*** PGP Signature Status: unknown");
    EXPECT_EQ(lines[2], "*** Signer: Unknown, Key ID = 0x" + keyId);
}

// For a sealed message the signature text is kept in the section beside the plaintext and not
// mixed into it. Bob signs and Alice receives, so the signer line must name Bob while one
// recipient key ID is recorded.
TEST_F(PGPProvider, ASignedAndEncryptedBlockKeepsItsSignatureText)
{
    std::string block =
        Trimmed(m_home.GpgEncrypt("sealed", {"alice@example.org"}, true, "bob@example.org", kBobPassphrase));
    std::unique_ptr<CPGPDecryptor> job;
    ASSERT_TRUE(RunPGPDecode(block, PGPDecodeMode::Text, "", job));
    ASSERT_EQ(job->m_sections.size(), 1u);
    EXPECT_TRUE(job->m_sections[0]->bEncrypted);
    EXPECT_EQ(job->m_sections[0]->output, "sealed");
    EXPECT_NE(job->m_sections[0]->sSignature.find("Status: good\r\n*** Signer: " + kBob + "\r\n"), std::string::npos)
        << job->m_sections[0]->sSignature;
    ASSERT_EQ(job->m_recipientKeyIds.size(), 1u);
}

// ---- choosing keys

TEST_F(PGPProvider, ChooseEncryptionOptionsOffersTheKeysThatCanEncrypt)
{
    m_home.MakeKey("Signer Only <signer@example.org>", "", "sign");
    // Answers with the second key of the list, which is ordered by user ID: index 0 is Alice and
    // index 1 is Bob.
    m_prompt.QueueKeyChoice(std::vector<size_t>{1});
    OutBstr keys, signingKey, passphrase;
    // Starts as true to show that the call resets it. This dialog chooses recipients only, so a
    // success also sets the signing key and the passphrase to null.
    VARIANT_BOOL sign = VARIANT_TRUE;
    ASSERT_EQ(m_provider->ChooseEncryptionOptions(&keys.value, &sign, &signingKey.value, &passphrase.value), S_OK);
    EXPECT_EQ(keys.Text(), kBob);
    EXPECT_EQ(sign, VARIANT_FALSE);
    EXPECT_EQ(signingKey.value, nullptr);
    EXPECT_EQ(passphrase.value, nullptr);
    auto dialogs = Dialogs(ui::CHeadlessPrompt::Kind::ChooseKeys);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Quillbox - Key Selection Dialog");
    ASSERT_EQ(dialogs[0].keys.size(), 2u);   // ordered by user ID; the signing-only key is not offered
    EXPECT_EQ(dialogs[0].keys[0].userId, kAlice);
    EXPECT_EQ(dialogs[0].keys[1].userId, kBob);
}

// An answer to the key dialog that yields no usable choice; nullopt stands for cancelling.
struct ChoiceFailureCase {
    const char* name;
    std::optional<std::vector<size_t>> answer;
};

class PGPChoiceFailure : public PGPProvider, public ::testing::WithParamInterface<ChoiceFailureCase> {};

// All four outputs keep their starting values, including the sign flag, which a successful call
// would have changed to false.
TEST_P(PGPChoiceFailure, WritesNothing)
{
    m_prompt.QueueKeyChoice(GetParam().answer);
    OutBstr keys, signingKey, passphrase;
    VARIANT_BOOL sign = VARIANT_TRUE;
    EXPECT_EQ(m_provider->ChooseEncryptionOptions(&keys.value, &sign, &signingKey.value, &passphrase.value), E_FAIL);
    EXPECT_FALSE(keys.Written());
    EXPECT_EQ(sign, VARIANT_TRUE);
    EXPECT_FALSE(signingKey.Written());
    EXPECT_FALSE(passphrase.Written());
}

// Confirming without a key and picking index 9 from a list of two must end like a cancelled
// dialog.
INSTANTIATE_TEST_SUITE_P(Answers, PGPChoiceFailure,
                         ::testing::Values(ChoiceFailureCase{"cancelled", std::nullopt},
                                           ChoiceFailureCase{"noKey", std::vector<size_t>{}},
                                           ChoiceFailureCase{"indexOutOfRange", std::vector<size_t>{9}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PGPProvider, EncryptingToNoKeysAsksForThem)
{
    // Picks both keys, so gpg can open the message with Alice's key and no passphrase is needed
    // for the check.
    m_prompt.QueueKeyChoice(std::vector<size_t>{0, 1});
    std::optional<std::string> armoured = EncryptString("chosen", "");
    ASSERT_TRUE(armoured);
    auto plain = m_home.GpgDecrypt(*armoured);
    ASSERT_EQ(plain.exitCode, 0) << plain.status;
    EXPECT_EQ(plain.plain, std::string("chosen") + '\0');
    EXPECT_EQ(Dialogs(ui::CHeadlessPrompt::Kind::ChooseKeys).size(), 1u);

    // Encryption without recipients must stop when the dialog is cancelled. The helper checks that
    // nothing was written.
    m_prompt.QueueKeyChoice(std::nullopt);
    EXPECT_FALSE(EncryptString("cancelled", ""));
}

TEST_F(PGPProvider, QueryRecipientsShowsTheListAsChosen)
{
    m_home.MakeKey("Carol <carol@example.org>");
    // The output doubles as input here: its start text is the current list, which the dialog shows
    // as already chosen.
    OutBstr keys("alice@example.org;carol@example.org");
    m_prompt.QueueKeyChoice(std::nullopt);
    EXPECT_EQ(m_provider->QueryRecipients(&keys.value), E_FAIL);
    EXPECT_FALSE(keys.Written());
    auto dialogs = Dialogs(ui::CHeadlessPrompt::Kind::ChooseKeys);
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(dialogs[0].keys.size(), 3u);
    EXPECT_EQ(dialogs[0].keys[2].userId, "Carol <carol@example.org>");
    // The keys stand as Alice, Bob, Carol, so the two addresses in the list become indexes 0 and
    // 2.
    EXPECT_EQ(dialogs[0].chosen, (std::vector<size_t>{0, 2}));

    m_prompt.QueueKeyChoice(std::vector<size_t>{1, 2});
    ASSERT_EQ(m_provider->QueryRecipients(&keys.value), S_OK);
    // The new list is joined from full user IDs by a semicolon, the form that the encryption
    // methods accept as recipients. It replaces the addresses the list held before.
    EXPECT_EQ(keys.Text(), kBob + ";Carol <carol@example.org>");
    EXPECT_EQ(m_provider->QueryRecipients(nullptr), E_FAIL);
}

TEST_F(PGPProvider, QuerySigningKeyGivesAKeyAndPassphraseThatSign)
{
    // MakeKey creates a whole pair, so despite its user ID this key has its secret half here and
    // is offered for signing.
    m_home.MakeKey("Public Only <public@example.org>");
    {
        // A key whose secret half this home lacks is not offered.
        gnupgtest::CGnuPGHome other;
        other.MakeKey("Stranger <stranger@example.org>");
        // Copies only the public half. The other home then goes out of scope, which makes the
        // fixture's home current again before the provider is asked.
        m_home.ImportKey(other.ExportPublicKey("Stranger <stranger@example.org>"));
    }
    // Index 1 is Bob in the offered list of Alice, Bob and Public Only. The passphrase is tried
    // before the dialog is accepted, so the first answer leads to a second dialog.
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{1, "wrong"});
    m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{1, kBobPassphrase});
    OutBstr key, passphrase;
    ASSERT_EQ(m_provider->QuerySigningKeyAndPassphrase(&key.value, &passphrase.value), S_OK);
    EXPECT_EQ(key.Text(), kBob);
    EXPECT_EQ(passphrase.Text(), kBobPassphrase);
    auto dialogs = Dialogs(ui::CHeadlessPrompt::Kind::KeyPassphrase);
    ASSERT_EQ(dialogs.size(), 2u);   // the wrong passphrase was asked again
    EXPECT_EQ(dialogs[0].caption, "Quillbox - Enter Passphrase for Selected Key");
    EXPECT_EQ(dialogs[0].pick, ui::KeyPick::PickOne);
    std::vector<std::string> offered;
    for (const auto& shown : dialogs[0].keys)
        offered.push_back(shown.userId);
    EXPECT_EQ(offered, (std::vector<std::string>{kAlice, kBob, "Public Only <public@example.org>"}));

    // What the dialog gave signs.
    std::optional<std::string> armoured =
        EncryptString("signed", "alice@example.org", VARIANT_TRUE, key.Text(), passphrase.Text());
    ASSERT_TRUE(armoured);
    // Closes the circle: the key name and passphrase go back into EncryptString just as the dialog
    // gave them, and gpg finds a good signature.
    EXPECT_NE(m_home.GpgDecrypt(*armoured).status.find("GOODSIG"), std::string::npos);
}

// Both outputs are required. Leaving out either one fails the call, since a key without its
// passphrase, or the reverse, could not be used to sign.
TEST_F(PGPProvider, QuerySigningKeyFailsWhenCancelledOrGivenNowhereToWrite)
{
    m_prompt.QueuePassphrase(std::nullopt);
    OutBstr key, passphrase;
    EXPECT_EQ(m_provider->QuerySigningKeyAndPassphrase(&key.value, &passphrase.value), E_FAIL);
    EXPECT_FALSE(key.Written());
    EXPECT_FALSE(passphrase.Written());
    EXPECT_EQ(m_provider->QuerySigningKeyAndPassphrase(nullptr, &passphrase.value), E_FAIL);
    EXPECT_EQ(m_provider->QuerySigningKeyAndPassphrase(&key.value, nullptr), E_FAIL);
}

TEST_F(PGPProvider, ThreeWrongSigningPassphrasesFail)
{
    // Four answers for a limit of three, so the fourth stays unused and the count shows that the
    // limit ended the asking.
    for (int i = 0; i < 4; ++i)
        m_prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{1, "wrong"});
    OutBstr key, passphrase;
    EXPECT_EQ(m_provider->QuerySigningKeyAndPassphrase(&key.value, &passphrase.value), E_FAIL);
    EXPECT_EQ(Dialogs(ui::CHeadlessPrompt::Kind::KeyPassphrase).size(), 3u);
}

// ---- availability

TEST_F(PGPProvider, TwoProvidersShareTheBindingUntilOneGoes)
{
    CComPtr<IBRPGPCryptoProvider> second = CreateProvider();
    ASSERT_EQ(second->IsPGPAvailable(), S_OK);
    // Releasing one provider drops the binding for the other one too, although that one is still
    // alive. It then fails like a provider without GnuPG.
    m_provider.Release();
    EXPECT_EQ(second->IsPGPAvailable(), E_FAIL);
    OutBstr keys;
    VARIANT_BOOL sign = VARIANT_TRUE;
    BSTR signingKey = nullptr, passphrase = nullptr;
    EXPECT_EQ(second->ChooseEncryptionOptions(&keys.value, &sign, &signingKey, &passphrase), E_FAIL);
    EXPECT_TRUE(m_prompt.GetRecords().empty());   // no dialog without GnuPG
    // The next provider loads it again.
    CComPtr<IBRPGPCryptoProvider> third = CreateProvider();
    EXPECT_EQ(third->IsPGPAvailable(), S_OK);
    // The older provider recovers without being created again, since it uses the same binding that
    // the third one loaded.
    EXPECT_EQ(second->IsPGPAvailable(), S_OK);
}

// Needs no keys, so it runs without the fixture and its home.
TEST(PGPProviderObject, AnswersItsInterfacesWithOneIdentity)
{
    CComPtr<IBRPGPCryptoProvider> provider = CreateProvider();
    ASSERT_TRUE(provider);
    CComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(provider->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errorInfo)), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IBRPGPCryptoProvider), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    CComPtr<IUnknown> fromProvider, fromErrorInfo;
    ASSERT_EQ(provider->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromProvider)), S_OK);
    ASSERT_EQ(errorInfo->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromErrorInfo)), S_OK);
    // COM tells objects apart by their IUnknown pointer, so asking through either interface must
    // give the same address. Otherwise the two would count as separate objects.
    EXPECT_EQ(fromProvider.get(), fromErrorInfo.get());
    void* none = nullptr;
    // A refused query must also null the pointer, so a caller that only looks at the pointer does
    // not use a stale one.
    EXPECT_EQ(provider->QueryInterface(IID_IDESCryptoProvider, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    CLSID versioned;
    // The name with a version number must lead to the same class as the one without.
    EXPECT_EQ(CLSIDFromProgID("Brelmont.PGPCryptoProvider.1", &versioned), S_OK);
    EXPECT_EQ(versioned, CLSID_PGPCryptoProvider);
}

// The library and the engine file to look for; each row puts a name in one of them that cannot
// work.
struct MissingCase {
    const char* name;
    std::string library;
    std::string engine;
};

class PGPUnavailable : public ::testing::TestWithParam<MissingCase> {
protected:
    // The two names are process-wide and outlive the fixture. Setting them here as well covers a
    // test that stops early at an ASSERT; otherwise later tests would go on looking for the wrong
    // files.
    void TearDown() override
    {
        pgptest::SetLibraryName("");
        pgptest::SetEngineFile("");
    }
    gnupgtest::CGnuPGHome m_home;
    ui::CScopedHeadlessPrompt m_prompt;
};

TEST_P(PGPUnavailable, EveryMethodFailsWithoutADialog)
{
    m_home.MakeKey(kAlice);
    // Encrypted before the names are changed, so the decrypting calls get a real message and fail
    // for want of GnuPG, not because of bad input.
    std::string encrypted = m_home.GpgEncrypt("for alice", {"alice@example.org"});
    pgptest::SetLibraryName(GetParam().library);
    pgptest::SetEngineFile(GetParam().engine);
    CComPtr<IBRPGPCryptoProvider> provider = CreateProvider();   // creation still succeeds
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->IsPGPAvailable(), E_FAIL);

    Bstr text("hello"), keys("alice@example.org"), empty(""), armoured(encrypted);
    OutBstr out, passphraseOut;
    EXPECT_EQ(provider->EncryptString(text.value, keys.value, VARIANT_FALSE, empty.value, empty.value, &out.value),
              E_FAIL);
    // With no recipients the call would normally open the key dialog. Without GnuPG there are no
    // keys to show, so it must fail before asking.
    EXPECT_EQ(provider->EncryptString(text.value, empty.value, VARIANT_FALSE, empty.value, empty.value, &out.value),
              E_FAIL);
    // The exception among these calls: a block that cannot be decoded is not an error for
    // DecryptString, so it answers S_OK and writes nothing.
    EXPECT_EQ(provider->DecryptString(armoured.value, empty.value, &out.value, &passphraseOut.value), S_OK);
    unsigned char* bytes = nullptr;
    long size = 0;
    EXPECT_EQ(provider->DecryptData(reinterpret_cast<const unsigned char*>(encrypted.data()),
                                    static_cast<long>(encrypted.size()), empty.value, &bytes, &size,
                                    &passphraseOut.value),
              E_FAIL);
    EXPECT_EQ(provider->QueryRecipients(&out.value), E_FAIL);
    EXPECT_EQ(provider->QuerySigningKeyAndPassphrase(&out.value, &passphraseOut.value), E_FAIL);
    VARIANT_BOOL sign = VARIANT_TRUE;
    EXPECT_EQ(provider->ChooseEncryptionOptions(&out.value, &sign, &out.value, &passphraseOut.value), E_FAIL);
    // The same two outputs went through the calls above, so one check at the end covers a write by
    // any of them.
    EXPECT_FALSE(out.Written());
    EXPECT_FALSE(passphraseOut.Written());
    EXPECT_EQ(bytes, nullptr);
    EXPECT_TRUE(m_prompt.GetRecords().empty());

    // Once the parts are back, a new provider finds them.
    pgptest::SetLibraryName("");
    pgptest::SetEngineFile("");
    // The old provider goes first. Assigning alone would release it only after the new one was
    // made, and a release can take the shared binding with it, as
    // TwoProvidersShareTheBindingUntilOneGoes shows.
    provider.Release();
    provider = CreateProvider();
    EXPECT_EQ(provider->IsPGPAvailable(), S_OK);
}

// Three ways to be without GnuPG: a library that does not exist, one that loads but lacks the
// functions needed, and a usable library whose gpg program is not there.
INSTANTIATE_TEST_SUITE_P(
    Missing, PGPUnavailable,
    ::testing::Values(MissingCase{"noLibrary", "libqbx-no-such-gpgme.so.11", ""},
                      MissingCase{"libraryWithoutTheEntryPoints", "libz.so.1", ""},
                      MissingCase{"noGpg", "", "/nonexistent/bin/gpg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
