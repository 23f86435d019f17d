// The PGP provider's interface, as its callers use it: created in process
// from the ProgID "Brelmont.PGPCryptoProvider" (CLSIDFromProgID, then
// CoCreateInstance for IID_IBRPGPCryptoProvider). Callers need only this
// header; the class lives in the cipherhost library. An instance belongs to
// the thread that made it; the dialogs it shows are modal.
//
// Byte results are blocks of the task allocator, which the caller frees with
// CoTaskMemFree; BSTR results belong to the caller, and what an out
// parameter held before is not freed. A VARIANT_BOOL is true only when it is
// VARIANT_TRUE. A list of keys is user-ID texts separated by ";" (a name
// with its address in angle brackets, or the address alone).
#pragma once

#include "platform/com/com.h"

inline constexpr IID IID_IBRPGPCryptoProvider = {
    0xAB6B7149, 0xC9D8, 0x40DA, {0xA4, 0x9E, 0x8B, 0x2F, 0x7F, 0x0E, 0x82, 0x30}};
inline constexpr CLSID CLSID_PGPCryptoProvider = {
    0x7D711CD0, 0x338F, 0x4245, {0xB0, 0x51, 0xD4, 0xDD, 0xD6, 0xB4, 0xF7, 0x5E}};
inline constexpr char kPGPCryptoProviderProgId[] = "Brelmont.PGPCryptoProvider";

struct IBRPGPCryptoProvider : IUnknown {
    // Encrypts the text and one terminating zero byte to the keys (an empty
    // list asks the user to choose), signed with the named key and its
    // passphrase when bSign is true, as ASCII armour. S_OK with out szOutput
    // set; E_FAIL (out unchanged) on any failure, a null szOutput or a
    // cancelled dialog.
    virtual HRESULT EncryptString(BSTR szSource, BSTR szKeys, VARIANT_BOOL bSign, BSTR szSigningKey,
                                  BSTR szSigningPassphrase, BSTR* szOutput) = 0;
    // The same on nSize bytes, armoured when bArmorOutput is true. S_OK with
    // a new block and its size (both left unchanged, still S_OK, when the
    // block cannot be allocated); E_FAIL on failure, a negative size or a
    // null out pointer.
    virtual HRESULT EncryptData(const unsigned char* pData, long nSize, BSTR szKeys, VARIANT_BOOL bSign,
                                BSTR szSigningKey, BSTR szSigningPassphrase, VARIANT_BOOL bArmorOutput,
                                unsigned char** pOutputData, long* nOutputDataSize) = 0;
    // S_OK when GnuPG could be loaded and initialised, else E_FAIL.
    virtual HRESULT IsPGPAvailable() = 0;
    // Decrypts encrypted PGP data, trying a non-empty sPassword first and
    // asking the user when it is needed. S_OK with the plain bytes and, in
    // out sPasswordOut (when given), the passphrase that opened them; E_FAIL
    // with nothing written otherwise (also for data that is only signed).
    virtual HRESULT DecryptData(const unsigned char* pInput, long nInputSize, BSTR sPassword,
                                unsigned char** pOutput, long* pnOutputSize, BSTR* sPasswordOut) = 0;
    // Decodes the PGP parts of the text; the text around them passes through.
    // Each signed part is followed by its signature's status lines; a signed
    // part whose signature is not good keeps its armour.
    // S_OK with out psOutput and out sPasswordOut set on success; S_OK with
    // both left as they were when nothing could be decoded (callers set them
    // to null first and take a null psOutput as failure). E_FAIL only for a
    // null psOutput.
    virtual HRESULT DecryptString(BSTR sInput, BSTR sPassword, BSTR* psOutput, BSTR* sPasswordOut) = 0;
    // Shows the recipient dialog. S_OK with the chosen keys, out pbSign
    // VARIANT_FALSE and the signing key and passphrase null (signing is never
    // chosen here); E_FAIL with nothing written when cancelled or empty.
    virtual HRESULT ChooseEncryptionOptions(BSTR* pszKeys, VARIANT_BOOL* pbSign, BSTR* pszSigningKey,
                                            BSTR* pszSigningPassphrase) = 0;
    // Shows the recipient dialog with the keys of out pszKeys already chosen.
    // S_OK with the new list; E_FAIL (unchanged) when cancelled or null.
    virtual HRESULT QueryRecipients(BSTR* pszKeys) = 0;
    // Lets the user pick a secret key and type its passphrase. S_OK with the
    // key's primary user ID and the passphrase; E_FAIL otherwise.
    virtual HRESULT QuerySigningKeyAndPassphrase(BSTR* pszSigningKey, BSTR* pszSigningPassphrase) = 0;

protected:
    ~IBRPGPCryptoProvider() = default;
};

// A second interface of the same object (QueryInterface), for mail whose
// signature travels apart from what it signs (PGP/MIME).
inline constexpr IID IID_IBRPGPSignatureCheck = {
    0x1F05974D, 0x5892, 0x4C82, {0x8D, 0xF2, 0x57, 0xC9, 0x1F, 0x7B, 0x37, 0x27}};

struct IBRPGPSignatureCheck : IUnknown {
    // Checks the detached signature (armoured or binary) of the nSize bytes.
    // S_OK with out psStatus the status lines that follow a signed text
    // ("*** PGP Signature Status: ..."), whatever the signature says; E_FAIL
    // with nothing written when the signature holds none, PGP is not
    // available or a pointer is null.
    virtual HRESULT VerifyDetached(const unsigned char* pData, long nSize, const unsigned char* pSignature,
                                   long nSignatureSize, BSTR* psStatus) = 0;
    // DecryptData of the first interface, and the status lines of the
    // signatures inside the encrypted data in out psStatus (null when it
    // carried none). A file's bytes have no place for the status: the
    // caller keeps it with the item.
    virtual HRESULT DecryptDataWithStatus(const unsigned char* pInput, long nInputSize, BSTR sPassword,
                                          unsigned char** pOutput, long* pnOutputSize, BSTR* sPasswordOut,
                                          BSTR* psStatus) = 0;

protected:
    ~IBRPGPSignatureCheck() = default;
};
