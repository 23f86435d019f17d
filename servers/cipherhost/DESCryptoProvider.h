// The DES provider and the block ciphers it runs. Keys derived from a
// password, and the key schedules, are cleared as soon as they are no longer
// needed. An instance is used by one thread.
#pragma once

#include "servers/cipherhost/IDESCryptoProvider.h"
#include "platform/com/com.h"
#include "platform/wintypes/refcounted.h"

#include <array>
#include <memory>

using DESKey = std::array<unsigned char, 8>;

class BlockTransformation {
public:
    virtual ~BlockTransformation() = default;
    // Input and output may be the same buffer.
    virtual void ProcessBlock(const unsigned char* input, unsigned char* output) = 0;
    virtual void ProcessBlock(unsigned char* block) = 0;
    virtual std::uint32_t BlockSize() const = 0;
};

// Triple DES (encrypt-decrypt-encrypt) on 8-byte blocks: enciphering is
// E(K3, D(K2, E(K1, b))), deciphering D(K1, E(K2, D(K3, b))).
class DES : public BlockTransformation {
public:
    DES(const DESKey& key1, const DESKey& key2, const DESKey& key3, int direction);
    ~DES() override;
    DES(const DES&) = delete;
    DES& operator=(const DES&) = delete;

    void ProcessBlock(const unsigned char* input, unsigned char* output) override;
    void ProcessBlock(unsigned char* block) override;
    std::uint32_t BlockSize() const override { return 8; }

    int GetDirection() const { return m_nDirection; }

private:
    int m_nDirection;       // 1 encipher, 0 decipher
    struct Schedules;       // the cipher context holding the three key schedules
    std::unique_ptr<Schedules> m_pSchedules;
};

class DESEncryption : public DES {
public:
    DESEncryption(const DESKey& k1, const DESKey& k2, const DESKey& k3) : DES(k1, k2, k3, 1) {}
};

class DESDecryption : public DES {
public:
    DESDecryption(const DESKey& k1, const DESKey& k2, const DESKey& k3) : DES(k1, k2, k3, 0) {}
};

// The three keys made from a password's bytes in the legacy code page.
struct DESPasswordKeys {
    DESKey k1{}, k2{}, k3{};
};
DESPasswordKeys DeriveDESKeys(const std::string& passwordBytes);
// The password's bytes: up to the first NUL, converted to the legacy code
// page (characters it lacks become '?').
std::string PasswordToLegacyBytes(BSTR password);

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
