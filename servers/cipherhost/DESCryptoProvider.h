// The DES provider over the triple-DES ciphers of platform/tripledes. Keys
// derived from a password are cleared as soon as they are no longer needed.
// An instance is used by one thread.
#pragma once

#include "servers/cipherhost/IDESCryptoProvider.h"
#include "platform/com/com.h"
#include "platform/tripledes/tripledes.h"
#include "platform/wintypes/refcounted.h"

#include <memory>

// The password's bytes: up to the first NUL, converted to the legacy code
// page; pLossy tells whether a character it lacks became '?'.
std::string PasswordToLegacyBytes(BSTR password, bool* pLossy = nullptr);

class CDESCryptoProvider final : public CRefCounted<IDESCryptoProvider, ISupportErrorInfo> {
public:
    CDESCryptoProvider();

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT EncryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize, BSTR szKey) override;
    HRESULT DecryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize, BSTR szKey) override;
    HRESULT CreateEncryptor(const unsigned char* pKey) override;
    HRESULT CreateDecryptor(const unsigned char* pKey) override;
    HRESULT ProcessBlock(unsigned char* inBlock) override;
    HRESULT ProcessBlock2(const unsigned char* inBlock, unsigned char* outBlock) override;

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

private:
    ~CDESCryptoProvider() override;
    HRESULT Run(const unsigned char* in, unsigned char* out, long size, BSTR password, int direction);

    std::unique_ptr<DES> m_pCurrentCipher;      // set by CreateEncryptor/CreateDecryptor
};
