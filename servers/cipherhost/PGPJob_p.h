// Internal to cipherhost and its tests: the state of one encoding or
// decoding job as GnuPG's passphrase requests and results fill it, the
// decoding entry point that the provider's two decryptions share, and the
// seams the tests use to make GPGME or gpg missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PGPApi;   // the GPGME entry points of the loaded library

// One encoding job: answers gpg's passphrase requests with the passphrase
// it was given, once (a wrong one fails the job).
class CPGPEncryptor {
public:
    CPGPEncryptor(const PGPApi& api, std::string passphrase);
    virtual ~CPGPEncryptor();   // clears the passphrase
    CPGPEncryptor(const CPGPEncryptor&) = delete;
    CPGPEncryptor& operator=(const CPGPEncryptor&) = delete;

    // gpg needs a passphrase for the key of the hint ("KEYID user ID"); sets
    // passphrase, or answers false to refuse.
    virtual bool SupplyPassphrase(const char* uidHint, bool previousWasBad, std::string& passphrase);
    // Starts one try of the job's operation.
    void BeginAttempt() { m_bAskedThisAttempt = false; }

    const PGPApi& m_api;
    std::string m_sPassphrase;          // offered to gpg; cleared with the job
    bool m_bAskedThisAttempt = false;   // gpg asked for a passphrase in this try
};

// One decoded part of a text, in order; plain parts hold the text itself.
struct CPGPSection {
    bool bEncrypted = false;
    std::string sSignature;   // the status text of the last signature, or of the last one not good
    bool bSignatureGood = false;   // signed, and every signature good
    std::string output;       // the decoded bytes
};

// One decoding job: offers the caller's passphrase first, then asks the user
// through the passphrase dialog (at most kMaxPassphraseDialogs times).
class CPGPDecryptor : public CPGPEncryptor {
public:
    static constexpr int kMaxPassphraseDialogs = 3;

    CPGPDecryptor(const PGPApi& api, std::string passphrase, bool textMode);
    ~CPGPDecryptor() override;   // clears the passphrases

    bool SupplyPassphrase(const char* uidHint, bool previousWasBad, std::string& passphrase) override;
    // After a try that failed on a wrong passphrase: true when another try
    // may ask again.
    bool ShouldRetryAfterBadPassphrase();

    bool m_bHasRecipients = false;            // the data was encrypted to keys
    bool m_bCancelled = false;                // the user cancelled, or every try was used
    std::vector<std::string> m_recipientKeyIds;
    std::string m_sPassphraseUsed;            // the last one the user typed; empty when none
    bool m_bTextMode = false;
    std::vector<std::shared_ptr<CPGPSection>> m_sections;   // text mode only
    bool m_bFoundPGPData = false;             // encrypted or signed data was seen

private:
    bool m_bPassphraseRejected = false;       // gpg refused m_sPassphrase
    int m_nDialogs = 0;
};

enum class PGPDecodeMode { Text, Data };

// Runs one decoding job over the input with a new decryptor; false when
// GPGME is unavailable, and otherwise the job's outcome: text mode needs
// PGP data and a decodable block throughout, data mode encrypted data.
// On success text mode leaves the sections in the job and data mode the
// plain bytes in the job's only section.
bool RunPGPDecode(std::string_view input, PGPDecodeMode mode, const std::string& passphrase,
                  std::unique_ptr<CPGPDecryptor>& job);

namespace pgptest {
// The library the next load opens instead of GPGME's; empty restores it.
void SetLibraryName(const std::string& name);
// The gpg program GPGME runs from the next load on; empty restores its own.
void SetEngineFile(const std::string& path);
}  // namespace pgptest
