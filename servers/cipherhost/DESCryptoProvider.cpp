#include "servers/cipherhost/DESCryptoProvider.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

struct DES::Schedules {
    EVP_CIPHER_CTX* context = nullptr;
};

DES::DES(const DESKey& key1, const DESKey& key2, const DESKey& key3, int direction)
    : m_nDirection(direction), m_pSchedules(std::make_unique<Schedules>())
{
    unsigned char keys[24];
    std::copy(key1.begin(), key1.end(), keys);
    std::copy(key2.begin(), key2.end(), keys + 8);
    std::copy(key3.begin(), key3.end(), keys + 16);
    // OpenSSL's triple-DES schedule neither checks parity nor refuses weak keys.
    m_pSchedules->context = EVP_CIPHER_CTX_new();
    if (!m_pSchedules->context ||
        EVP_CipherInit_ex(m_pSchedules->context, EVP_des_ede3_ecb(), nullptr, keys, nullptr, direction) != 1 ||
        EVP_CIPHER_CTX_set_padding(m_pSchedules->context, 0) != 1) {
        OPENSSL_cleanse(keys, sizeof keys);
        EVP_CIPHER_CTX_free(m_pSchedules->context);
        throw std::bad_alloc();
    }
    OPENSSL_cleanse(keys, sizeof keys);
}

DES::~DES()
{
    // Freeing the context clears its key schedules.
    EVP_CIPHER_CTX_free(m_pSchedules->context);
}

void DES::ProcessBlock(const unsigned char* input, unsigned char* output)
{
    unsigned char block[8];
    std::copy(input, input + 8, block);
    int written = 0;
    EVP_CipherUpdate(m_pSchedules->context, output, &written, block, 8);
    OPENSSL_cleanse(block, sizeof block);
}

void DES::ProcessBlock(unsigned char* block)
{
    ProcessBlock(block, block);
}

namespace {

DESKey KeyFromGroup(const std::string& bytes, size_t start)
{
    DESKey key{};
    int lastByte = 0;
    for (int i = 0; i < 7; ++i) {
        size_t pos = start + static_cast<size_t>(i);
        int s = pos < bytes.size() ? static_cast<signed char>(bytes[pos]) : 0;
        int r = s % 2;   // the sign of s: -1 for an odd byte of 0x80 or more
        key[static_cast<size_t>(i)] = static_cast<unsigned char>((s - r) & 0xFF);
        lastByte += r * (128 >> i);
    }
    key[7] = static_cast<unsigned char>(lastByte & 0xFF);
    return key;
}

}  // namespace

DESPasswordKeys DeriveDESKeys(const std::string& passwordBytes)
{
    DESPasswordKeys keys;
    size_t n = passwordBytes.size();
    keys.k1 = KeyFromGroup(passwordBytes, 0);
    keys.k2 = n >= 8 ? KeyFromGroup(passwordBytes, 7) : keys.k1;
    keys.k3 = n >= 15 ? KeyFromGroup(passwordBytes, 14) : keys.k1;
    return keys;
}

std::string PasswordToLegacyBytes(BSTR password)
{
    if (!password)
        return {};
    size_t length = 0;
    UINT limit = SysStringLen(password);
    while (length < limit && password[length])
        ++length;
    return Utf8ToCodePage(Utf16ToUtf8(std::u16string_view(password, length)), CP_ACP);
}

CDESCryptoProvider::CDESCryptoProvider() = default;

CDESCryptoProvider::~CDESCryptoProvider() = default;

HRESULT CDESCryptoProvider::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDESCryptoProvider) {
        *object = static_cast<IDESCryptoProvider*>(this);
    } else if (iid == IID_ISupportErrorInfo) {
        *object = static_cast<ISupportErrorInfo*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CDESCryptoProvider::Run(const unsigned char* in, unsigned char* out, long size, BSTR password,
                                int direction)
{
    std::string bytes = PasswordToLegacyBytes(password);
    DESPasswordKeys keys = DeriveDESKeys(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    std::unique_ptr<DES> cipher;
    try {
        cipher = std::make_unique<DES>(keys.k1, keys.k2, keys.k3, direction);
    } catch (const std::bad_alloc&) {
        OPENSSL_cleanse(&keys, sizeof keys);
        return S_OK;
    }
    OPENSSL_cleanse(&keys, sizeof keys);
    if (size <= 0 || !in || !out)
        return S_OK;
    unsigned long blocks = (static_cast<unsigned long>(size) - 1) / 8 + 1;
    for (unsigned long k = 0; k < blocks; ++k)
        cipher->ProcessBlock(in + 8 * k, out + 8 * k);
    return S_OK;
}

HRESULT CDESCryptoProvider::EncryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize,
                                         BSTR szKey)
{
    return Run(inBlock, outBlock, nSize, szKey, 1);
}

HRESULT CDESCryptoProvider::DecryptBlock(const unsigned char* inBlock, unsigned char* outBlock, long nSize,
                                         BSTR szKey)
{
    return Run(inBlock, outBlock, nSize, szKey, 0);
}

namespace {

// Replaces the current cipher by single DES under the key (three equal keys);
// when it cannot be made, none is current.
template <typename Cipher>
void MakeSingleDES(std::unique_ptr<DES>& current, const unsigned char* pKey)
{
    current.reset();
    if (!pKey)
        return;
    DESKey key;
    std::copy(pKey, pKey + 8, key.begin());
    try {
        current = std::make_unique<Cipher>(key, key, key);
    } catch (const std::bad_alloc&) {
    }
    OPENSSL_cleanse(key.data(), key.size());
}

}  // namespace

HRESULT CDESCryptoProvider::CreateEncryptor(const unsigned char* pKey)
{
    MakeSingleDES<DESEncryption>(m_pCurrentCipher, pKey);
    return S_OK;
}

HRESULT CDESCryptoProvider::CreateDecryptor(const unsigned char* pKey)
{
    MakeSingleDES<DESDecryption>(m_pCurrentCipher, pKey);
    return S_OK;
}

HRESULT CDESCryptoProvider::ProcessBlock(unsigned char* inBlock)
{
    if (!m_pCurrentCipher || !inBlock)
        return E_FAIL;
    m_pCurrentCipher->ProcessBlock(inBlock);
    return S_OK;
}

HRESULT CDESCryptoProvider::ProcessBlock2(const unsigned char* inBlock, unsigned char* outBlock)
{
    if (!m_pCurrentCipher || !inBlock || !outBlock)
        return E_FAIL;
    m_pCurrentCipher->ProcessBlock(inBlock, outBlock);
    return S_OK;
}

HRESULT CDESCryptoProvider::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IDESCryptoProvider ? S_OK : S_FALSE;
}
