// The PGP provider: the COM face of the PGP binding (PGPProvider.h). Its
// construction loads GnuPG unless it is loaded already, and its destruction
// unloads it for every provider. One thread uses an instance.
#pragma once

#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/PGPProvider.h"
#include "platform/wintypes/refcounted.h"

#include <memory>

// Puts three COM interfaces on one reference-counted object: encryption and decryption, signature
// checks that give a status text, and error information. The methods take and return BSTRs and raw
// buffers with long sizes, while the two owned helpers deal in the strings and byte vectors of the
// C++ binding. An instance owns its helpers alone, although the library they work with is shared
// by the whole process.
class CPGPCryptoProvider final
    : public CRefCounted<IBRPGPCryptoProvider, IBRPGPSignatureCheck, ISupportErrorInfo> {
public:
    CPGPCryptoProvider();

    // The interfaces share one reference count, so a pointer obtained through one of them keeps
    // the whole object alive, the binding included.
    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT EncryptString(BSTR szSource, BSTR szKeys, VARIANT_BOOL bSign, BSTR szSigningKey,
                          BSTR szSigningPassphrase, BSTR* szOutput) override;
    HRESULT EncryptData(const unsigned char* pData, long nSize, BSTR szKeys, VARIANT_BOOL bSign, BSTR szSigningKey,
                        BSTR szSigningPassphrase, VARIANT_BOOL bArmorOutput, unsigned char** pOutputData,
                        long* nOutputDataSize) override;
    HRESULT IsPGPAvailable() override;
    HRESULT DecryptData(const unsigned char* pInput, long nInputSize, BSTR sPassword, unsigned char** pOutput,
                        long* pnOutputSize, BSTR* sPasswordOut) override;
    HRESULT DecryptString(BSTR sInput, BSTR sPassword, BSTR* psOutput, BSTR* sPasswordOut) override;
    HRESULT ChooseEncryptionOptions(BSTR* pszKeys, VARIANT_BOOL* pbSign, BSTR* pszSigningKey,
                                    BSTR* pszSigningPassphrase) override;
    HRESULT QueryRecipients(BSTR* pszKeys) override;
    HRESULT QuerySigningKeyAndPassphrase(BSTR* pszSigningKey, BSTR* pszSigningPassphrase) override;

    HRESULT VerifyDetached(const unsigned char* pData, long nSize, const unsigned char* pSignature,
                           long nSignatureSize, BSTR* psStatus) override;
    HRESULT DecryptDataWithStatus(const unsigned char* pInput, long nInputSize, BSTR sPassword,
                                  unsigned char** pOutput, long* pnOutputSize, BSTR* sPasswordOut,
                                  BSTR* psStatus) override;

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

private:
    // Private, so that holders can neither delete the object nor place it on the stack; it ends
    // through the reference count, and the helpers below go with it.
    ~CPGPCryptoProvider() override;

    std::unique_ptr<CPGPProvider> m_pBinding;       // null only when it could not be made
    std::unique_ptr<CPGPKeyChooser> m_pKeyChooser;  // likewise
};
