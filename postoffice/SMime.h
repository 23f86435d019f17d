// S/MIME through OpenSSL's CMS, over the user's certificate folder
// (GetDataFolder()/smime): recipients' certificates as PEM files in
// "certs" (any number in a file), the user's own certificate "cert.pem"
// and private key "key.pem" (refused unless only its owner may read it).
// A recipient's certificate is the one naming exactly the address (the
// subject's e-mail address or an rfc822 alternative name, letter case
// ignored) that is valid now and fit for e-mail encryption. Content is
// enciphered with AES-256-CBC. Any thread.
#pragma once

#include <ctime>
#include <string>
#include <vector>

class CSMime {
public:
    // The certificate folder; a test may set another (empty: the default).
    static std::string GetCertificateFolder();
    static void SetCertificateFolder(const std::string& folder);

    // Encrypts the bytes for every recipient address into DER enveloped
    // data. False with the error text when a certificate is missing, or
    // the encryption fails; the output is then empty.
    static bool EncryptSMimeString(const std::vector<std::string>& recipients, const unsigned char* data,
                                   unsigned long size, std::vector<unsigned char>& encrypted, std::string& error);
    // The whole decrypted content of DER enveloped data, by the
    // user's own key; empty when it does not decrypt.
    static std::string DecryptSMIMEString(const unsigned char* data, unsigned long size);

    // What the signature of a signed MIME message says: multipart/signed
    // (the content stays in the message) or opaque signed data (the
    // content comes out when the signature fits it). The signer's chain is
    // checked against the system's CAs (OpenSSL's default paths) at the
    // time of the check; a certificate the message lacks is looked for in
    // "certs".
    struct SignatureCheck {
        bool bSigned = false;
        // "good", "bad", "unknown" (no certificate of the signer),
        // "untrusted" (no chain to a CA), "expired" or "revoked".
        std::string status;
        std::string signer;          // "Name <address>", or what the certificate has
        std::time_t signedAt = 0;    // the signing time it claims; 0 when none
        std::string content;         // opaque data: the signed MIME entity
    };
    static SignatureCheck CheckSignature(const std::string& mime);
};
