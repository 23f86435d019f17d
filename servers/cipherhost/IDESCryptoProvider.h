// The DES provider's interface, as its callers use it: created in process
// from the ProgID "Brelmont.DESCryptoProvider" (CLSIDFromProgID, then
// CoCreateInstance for IID_IDESCryptoProvider). Callers need only this
// header; the class lives in the cipherhost library. An instance belongs to
// the thread that made it.
#pragma once

#include "platform/wintypes/comerror.h"

inline constexpr IID IID_IDESCryptoProvider = {
    0x21462D58, 0x3768, 0x4CB2, {0x88, 0xCE, 0x4C, 0x3F, 0x24, 0x22, 0xA2, 0xCF}};
inline constexpr CLSID CLSID_DESCryptoProvider = {
    0x964C873A, 0xBF3F, 0x4751, {0xA6, 0x93, 0x45, 0x36, 0x90, 0x45, 0xE2, 0x85}};
inline constexpr char kDESCryptoProviderProgId[] = "Brelmont.DESCryptoProvider";

struct IDESCryptoProvider : IUnknown {
    // Triple DES, block by block (ECB), of ceil(nSize / 8) whole 8-byte
    // blocks under keys made from the password; both buffers hold nSize
    // rounded up to a multiple of 8, and may be the same. Always S_OK: a wrong
    // password gives other bytes, not an error. A null password is the empty
    // one; a negative size does nothing.
    virtual HRESULT EncryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize, BSTR szKey) = 0;
    virtual HRESULT DecryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize, BSTR szKey) = 0;
    // Single DES under a raw 8-byte key, for ProcessBlock and ProcessBlock2.
    virtual HRESULT CreateEncryptor(const unsigned char* pKey) = 0;
    virtual HRESULT CreateDecryptor(const unsigned char* pKey) = 0;
    // One 8-byte block through the current cipher; E_FAIL when none was made.
    virtual HRESULT ProcessBlock(unsigned char* inBlock) = 0;
    virtual HRESULT ProcessBlock2(const unsigned char* inBlock, unsigned char* outBlock) = 0;

protected:
    ~IDESCryptoProvider() = default;
};
