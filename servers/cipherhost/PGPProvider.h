// The PGP binding under the PGP provider: encryption, signing, decryption
// and the choice of keys, done by GnuPG through GPGME. GPGME is loaded by
// name when a provider is created ("libgpgme.so.11", never linked); when it,
// one of its entry points or a working gpg is missing, PGP is unavailable
// and every operation fails without calling it. The keys are the user's
// GnuPG key rings ($GNUPGHOME, else ~/.gnupg), the ones the user's other
// OpenPGP programs share. Dialogs (recipients, passphrases) go through the
// prompt seam; passphrases are cleared after use and never logged.
//
// The loaded state is shared by the process: loading happens once, and
// unloading by one provider makes every provider unavailable until the next
// one loads it again. An operation runs on its caller's thread and is
// self-contained; a provider is used by the thread that made it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Texts are UTF-8; a list of keys is user-ID texts separated by ";". Each
// operation answers true on success; on failure its out values are
// unchanged.
class IPGPCryptoProvider {
public:
    // Encrypts the text's bytes and one zero byte, always armoured.
    virtual bool EncryptString(const std::string& text, const std::string& keys, bool sign,
                               const std::string& signingKey, const std::string& passphrase,
                               std::string& outText) = 0;
    // Encrypts to the keys named (an empty list asks the user through the
    // recipient dialog), signed with the named key when sign is true (which
    // needs a non-empty passphrase). Fails unless every key can be encrypted
    // to.
    virtual bool EncryptData(const std::vector<unsigned char>& data, const std::string& keys, bool sign,
                             const std::string& signingKey, const std::string& passphrase, bool armour,
                             std::vector<unsigned char>& outData) = 0;
    // Decodes the PGP blocks of the text (plain text around them passes
    // through). Fails when the text holds none, or one cannot be decoded.
    // A non-empty passphrase is tried first; the user is asked when it is
    // needed. On success passphrase becomes the one the user typed, if any.
    // A signed block is followed by its signature's status lines
    // ("*** PGP Signature Status: ..."); one whose signature is not good
    // keeps its armour.
    virtual bool DecryptString(const std::string& text, std::string& passphrase, std::string& outText) = 0;
    // Decrypts PGP data (binary or armoured); fails unless it was encrypted.
    virtual bool DecryptData(const std::vector<unsigned char>& data, std::string& passphrase,
                             std::vector<unsigned char>& outData) = 0;
    // Shows the recipient dialog without defaults; true when at least one key
    // was chosen, with their primary user IDs.
    virtual bool ChooseEncryptionOptions(std::string& outKeys) = 0;

protected:
    ~IPGPCryptoProvider() = default;
};

class CPGPProvider final : public IPGPCryptoProvider {
public:
    CPGPProvider() = default;
    // Unloads GPGME.
    ~CPGPProvider();
    CPGPProvider(const CPGPProvider&) = delete;
    CPGPProvider& operator=(const CPGPProvider&) = delete;

    // Loads and initialises GPGME unless it is available already; true when
    // it is available.
    bool Load();
    // Makes PGP unavailable for every provider.
    void Unload();
    static bool IsAvailable();

    bool EncryptString(const std::string& text, const std::string& keys, bool sign, const std::string& signingKey,
                       const std::string& passphrase, std::string& outText) override;
    bool EncryptData(const std::vector<unsigned char>& data, const std::string& keys, bool sign,
                     const std::string& signingKey, const std::string& passphrase, bool armour,
                     std::vector<unsigned char>& outData) override;
    bool DecryptString(const std::string& text, std::string& passphrase, std::string& outText) override;
    bool DecryptData(const std::vector<unsigned char>& data, std::string& passphrase,
                     std::vector<unsigned char>& outData) override;
    // The same, with the status lines of the signatures the encrypted data
    // carried (empty when it carried none).
    bool DecryptData(const std::vector<unsigned char>& data, std::string& passphrase,
                     std::vector<unsigned char>& outData, std::string& outStatus);
    bool ChooseEncryptionOptions(std::string& outKeys) override;
    // Checks a detached signature (armoured or binary) of the bytes; true
    // with the status lines of a signed text when it holds one or more
    // signatures, whatever they say; false when it holds none.
    bool VerifyDetached(std::string_view signedBytes, std::string_view signature, std::string& outStatus);
};

class CPGPKeyChooser {
public:
    // Shows the recipient dialog with the list's keys already chosen; on
    // confirmation the list becomes the chosen keys' primary user IDs.
    bool QueryRecipients(std::vector<std::string>& list);
    // Shows the signing-passphrase dialog over the secret keys that can sign;
    // on confirmation with a passphrase that unlocks the key, key becomes its
    // primary user ID and passphrase the one typed.
    bool QuerySigningKeyAndPassphrase(std::string& key, std::string& passphrase);
};

// Splits a list of keys at ";", dropping empty parts.
std::vector<std::string> SplitPGPKeyList(const std::string& keys);
std::string JoinPGPKeyList(const std::vector<std::string>& userIds);
