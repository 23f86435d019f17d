/*
 * Encrypts and decrypts with DES in two ways. The password path (EncryptBlock, DecryptBlock) goes
 * through Run, which builds a triple-DES cipher for that one call and keeps nothing. The raw-key
 * path keeps state: CreateEncryptor or CreateDecryptor sets m_pCurrentCipher, and ProcessBlock and
 * ProcessBlock2 then use it until the next Create call replaces it. The two paths do not affect
 * each other.
 */
#include "servers/cipherhost/DESCryptoProvider.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <new>

// The caller owns the returned bytes and has to clear them; only the UTF-8 text in between is
// cleared here.
std::string PasswordToLegacyBytes(BSTR password, bool* pLossy)
{
    if (pLossy)
        *pLossy = false;
    if (!password)
        return {};
    size_t length = 0;
    // The BSTR's stored length bounds the scan, and an embedded NUL ends it sooner: "ab", NUL,
    // "cd" counts as "ab".
    UINT limit = SysStringLen(password);
    while (length < limit && password[length])
        ++length;
    std::string text = Utf16ToUtf8(std::u16string_view(password, length));
    std::string bytes = Utf8ToCodePage(text, CP_ACP, pLossy);
    ClearSecretBytes(text.data(), text.size());
    return bytes;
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

// Direction is 1 to encrypt and 0 to decrypt. The password is checked before the buffers, so an
// unconvertible one gives E_INVALIDARG even when there is nothing to process.
HRESULT CDESCryptoProvider::Run(const unsigned char* in, unsigned char* out, long size, BSTR password,
                                int direction)
{
    // A letter the legacy code page lacks would become '?': such a
    // password is refused, never folded into another.
    bool bLossy = false;
    std::string bytes = PasswordToLegacyBytes(password, &bLossy);
    if (bLossy) {
        ClearSecretBytes(bytes.data(), bytes.size());
        return E_INVALIDARG;
    }
    DESPasswordKeys keys = DeriveDESKeys(bytes);
    ClearSecretBytes(bytes.data(), bytes.size());
    std::unique_ptr<DES> cipher;
    try {
        cipher = std::make_unique<DES>(keys.k1, keys.k2, keys.k3, direction);
    } catch (const std::bad_alloc&) {
        ClearSecretBytes(&keys, sizeof keys);
        return S_OK;
    }
    ClearSecretBytes(&keys, sizeof keys);
    if (size <= 0 || !in || !out)
        return S_OK;
    // Rounds up to whole blocks: size 8 gives 7 / 8 + 1 = 1, size 9 gives 8 / 8 + 1 = 2. Size 0
    // must have been turned away above, as the unsigned subtraction would wrap.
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
    // Dropping the old cipher first means that a null key or a failed allocation leaves none, and
    // ProcessBlock then reports E_FAIL instead of working under the previous key.
    current.reset();
    if (!pKey)
        return;
    DESKey key;
    // Exactly 8 bytes are read, whatever the caller's buffer holds.
    std::copy(pKey, pKey + 8, key.begin());
    try {
        current = std::make_unique<Cipher>(key, key, key);
    } catch (const std::bad_alloc&) {
    }
    ClearSecretBytes(key.data(), key.size());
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
    // The state test comes first: without a successful Create call there is no cipher to run. The
    // block is replaced in place.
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
