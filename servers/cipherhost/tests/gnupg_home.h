// A GnuPG home of the test's own, made current through GNUPGHOME, with
// GnuPG's own gpg to make keys and to encrypt, decrypt, sign and verify
// beside the provider. The agent asks for passphrases through loopback,
// caches none (so every operation asks) and protects keys cheaply (so keys
// are made fast). Main thread only; throws std::runtime_error when gpg fails.
#pragma once

#include <string>
#include <vector>

namespace gnupgtest {

class CGnuPGHome {
public:
    CGnuPGHome();
    // Stops the home's agent and restores GNUPGHOME.
    ~CGnuPGHome();
    CGnuPGHome(const CGnuPGHome&) = delete;
    CGnuPGHome& operator=(const CGnuPGHome&) = delete;

    const std::string& GetPath() const { return m_sPath; }

    // A new key pair (ed25519 signing, cv25519 encryption unless usage is
    // "sign") under the user ID; an empty passphrase leaves it unprotected.
    // Extra arguments go before the command (a faked time, say). Answers the
    // fingerprint.
    std::string MakeKey(const std::string& userId, const std::string& passphrase = "",
                        const std::string& usage = "default", const std::string& expires = "never",
                        const std::vector<std::string>& extra = {});
    // Runs gpg in this home with --batch and the arguments; answers its exit
    // code, with its standard output.
    int Gpg(const std::vector<std::string>& args, std::string* output = nullptr) const;
    // The armoured public key, for another home to import.
    std::string ExportPublicKey(const std::string& userId) const;
    void ImportKey(const std::string& armoured) const;

    // gpg encrypts (armoured unless binary) to the recipients, optionally
    // signed by a key of this home; the result's bytes.
    std::string GpgEncrypt(const std::string& plain, const std::vector<std::string>& recipients,
                           bool armour = true, const std::string& signer = "",
                           const std::string& passphrase = "") const;
    // gpg signs the text: "clearsign" or "sign" (armoured).
    std::string GpgSign(const std::string& text, const std::string& signer, const std::string& mode,
                        const std::string& passphrase = "", const std::vector<std::string>& extra = {}) const;

    struct Decrypted {
        int exitCode = -1;
        std::string plain;
        std::string status;   // gpg's status lines ("[GNUPG:] GOODSIG ...")
    };
    // gpg decrypts (or verifies) the bytes with the passphrase.
    Decrypted GpgDecrypt(const std::string& bytes, const std::string& passphrase = "") const;

private:
    std::string NewFile(const std::string& bytes) const;

    std::string m_sPath;
    std::string m_sPreviousHome;
    bool m_bHadPreviousHome = false;
    mutable int m_nFiles = 0;
};

}  // namespace gnupgtest
