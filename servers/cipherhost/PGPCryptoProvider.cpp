/*
 * Carries the COM interfaces over to two helpers: m_pBinding does the cryptography, and
 * m_pKeyChooser asks the user for recipients or a signing key. Each method checks its pointers,
 * turns BSTR and raw-buffer arguments into UTF-8 strings and byte vectors, calls a helper, and
 * converts the result into a BSTR or a task-allocator block for the caller. Local copies of
 * passphrases and decrypted content are cleared on the way out. Either helper may be null after
 * construction, so each method that needs one tests it first.
 */
#include "servers/cipherhost/PGPCryptoProvider.h"

#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

// A BSTR argument as text, up to its first NUL as the platform's conversion
// to multi-byte text did; null is the empty text.
std::string TextOf(BSTR text)
{
    if (!text)
        return {};
    size_t length = 0;
    UINT limit = SysStringLen(text);
    while (length < limit && text[length])
        ++length;
    return Utf16ToUtf8(std::u16string_view(text, length));
}

// A secret argument, cleared when it goes.
struct SecretText {
    // Holds the text as UTF-8 and clears it on every way out of the scope, early returns included.
    explicit SecretText(BSTR text) : value(TextOf(text)) {}
    ~SecretText() { ui::ClearSecret(value); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    std::string value;
};

// A new task-allocator block with the bytes; null when none can be had or
// the size does not fit the interface.
unsigned char* NewBlock(const std::vector<unsigned char>& bytes)
{
    // The interface reports sizes as long, so a larger result could not be described to the
    // caller.
    if (bytes.size() > static_cast<size_t>(LONG_MAX))
        return nullptr;
    // Empty data still gets a one-byte block, so null can only mean failure and the caller has a
    // pointer to free even when the size is 0.
    auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(bytes.empty() ? 1 : bytes.size()));
    if (block && !bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::vector<unsigned char> BytesOf(const unsigned char* data, long size)
{
    // With size 0 the pointer is not touched, so it may be null.
    return size > 0 ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

}  // namespace

// If memory for a helper runs out, its pointer is null and the object still comes into being; the
// methods then fail one by one. Load's outcome is not kept here, and IsPGPAvailable asks for the
// state separately.
CPGPCryptoProvider::CPGPCryptoProvider()
    : m_pBinding(new (std::nothrow) CPGPProvider), m_pKeyChooser(new (std::nothrow) CPGPKeyChooser)
{
    if (m_pBinding)
        m_pBinding->Load();
}

CPGPCryptoProvider::~CPGPCryptoProvider()
{
    if (m_pBinding)
        m_pBinding->Unload();
}

HRESULT CPGPCryptoProvider::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // COM identity requires the same pointer for every IUnknown query, so IUnknown is always
    // answered through the first interface. The casts matter: each base interface has its own
    // address within the object.
    if (iid == IID_IUnknown || iid == IID_IBRPGPCryptoProvider) {
        *object = static_cast<IBRPGPCryptoProvider*>(this);
    } else if (iid == IID_IBRPGPSignatureCheck) {
        *object = static_cast<IBRPGPSignatureCheck*>(this);
    } else if (iid == IID_ISupportErrorInfo) {
        *object = static_cast<ISupportErrorInfo*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CPGPCryptoProvider::EncryptString(BSTR szSource, BSTR szKeys, VARIANT_BOOL bSign, BSTR szSigningKey,
                                          BSTR szSigningPassphrase, BSTR* szOutput)
{
    if (!szOutput || !m_pBinding)
        return E_FAIL;
    // The source is the plain text of the message, so it is held as a secret just like the
    // passphrase.
    SecretText source(szSource);
    SecretText passphrase(szSigningPassphrase);
    std::string armoured;
    // VARIANT_TRUE is -1, and the comparison is exact: a caller that passes 1 gets an unsigned
    // message.
    if (!m_pBinding->EncryptString(source.value, TextOf(szKeys), bSign == VARIANT_TRUE, TextOf(szSigningKey),
                                   passphrase.value, armoured))
        return E_FAIL;
    // The out parameter is written only once the string exists, which keeps it unchanged on every
    // failure.
    BSTR result = SysAllocStringUtf8(armoured);
    if (!result)
        return E_FAIL;
    *szOutput = result;
    return S_OK;
}

HRESULT CPGPCryptoProvider::EncryptData(const unsigned char* pData, long nSize, BSTR szKeys, VARIANT_BOOL bSign,
                                        BSTR szSigningKey, BSTR szSigningPassphrase, VARIANT_BOOL bArmorOutput,
                                        unsigned char** pOutputData, long* nOutputDataSize)
{
    // A null pData is accepted only together with size 0, which encrypts empty data.
    if (!m_pBinding || !pOutputData || !nOutputDataSize || nSize < 0 || (nSize > 0 && !pData))
        return E_FAIL;
    std::vector<unsigned char> data = BytesOf(pData, nSize);
    SecretText passphrase(szSigningPassphrase);
    std::vector<unsigned char> encrypted;
    bool ok = m_pBinding->EncryptData(data, TextOf(szKeys), bSign == VARIANT_TRUE, TextOf(szSigningKey),
                                      passphrase.value, bArmorOutput == VARIANT_TRUE, encrypted);
    // Clears the local copy of the plain bytes before the result is looked at, so success and
    // failure are both covered. The caller's own buffer is left alone.
    explicit_bzero(data.data(), data.size());
    if (!ok)
        return E_FAIL;
    if (unsigned char* block = NewBlock(encrypted)) {
        *pOutputData = block;
        *nOutputDataSize = static_cast<long>(encrypted.size());
    }
    return S_OK;
}

HRESULT CPGPCryptoProvider::IsPGPAvailable()
{
    return m_pBinding && CPGPProvider::IsAvailable() ? S_OK : E_FAIL;
}

HRESULT CPGPCryptoProvider::DecryptData(const unsigned char* pInput, long nInputSize, BSTR sPassword,
                                        unsigned char** pOutput, long* pnOutputSize, BSTR* sPasswordOut)
{
    // The null psStatus means that the status of signatures inside the data is dropped; callers
    // who want it use DecryptDataWithStatus.
    return DecryptDataWithStatus(pInput, nInputSize, sPassword, pOutput, pnOutputSize, sPasswordOut, nullptr);
}

// The out parameters are touched only after the binding has succeeded. pOutput and pnOutputSize
// are required, while psStatus and sPasswordOut may be null.
HRESULT CPGPCryptoProvider::DecryptDataWithStatus(const unsigned char* pInput, long nInputSize, BSTR sPassword,
                                                  unsigned char** pOutput, long* pnOutputSize, BSTR* sPasswordOut,
                                                  BSTR* psStatus)
{
    if (!m_pBinding || !pOutput || !pnOutputSize || nInputSize < 0 || (nInputSize > 0 && !pInput))
        return E_FAIL;
    SecretText passphrase(sPassword);
    std::vector<unsigned char> plain;
    std::string status;
    if (!m_pBinding->DecryptData(BytesOf(pInput, nInputSize), passphrase.value, plain, status))
        return E_FAIL;
    // No status gives a null BSTR, not an empty one, so a caller can tell unsigned data by the
    // pointer.
    if (psStatus)
        *psStatus = status.empty() ? nullptr : SysAllocStringUtf8(status);
    if (unsigned char* block = NewBlock(plain)) {
        *pOutput = block;
        *pnOutputSize = static_cast<long>(plain.size());
    }
    // Must follow NewBlock, which copies from this vector; from here on the caller's block holds
    // the plain bytes.
    explicit_bzero(plain.data(), plain.size());
    // Reads passphrase.value as it stands after the call, not the sPassword argument, since the
    // user may have been asked for another one.
    if (sPasswordOut)
        *sPasswordOut = SysAllocStringUtf8(passphrase.value);
    return S_OK;
}

HRESULT CPGPCryptoProvider::DecryptString(BSTR sInput, BSTR sPassword, BSTR* psOutput, BSTR* sPasswordOut)
{
    // The one case reported as E_FAIL. Every later failure returns S_OK and leaves psOutput alone,
    // so a caller recognises it only by the null it stored there beforehand.
    if (!psOutput)
        return E_FAIL;
    if (!m_pBinding)
        return S_OK;
    SecretText passphrase(sPassword);
    std::string decoded;
    if (!m_pBinding->DecryptString(TextOf(sInput), passphrase.value, decoded))
        return S_OK;
    BSTR result = SysAllocStringUtf8(decoded);
    // The conversion has made its own copy by now, so the decoded text is cleared before the
    // result is tested and no return can skip it.
    ui::ClearSecret(decoded);
    if (!result)
        return S_OK;
    *psOutput = result;
    if (sPasswordOut)
        *sPasswordOut = SysAllocStringUtf8(passphrase.value);
    return S_OK;
}

HRESULT CPGPCryptoProvider::ChooseEncryptionOptions(BSTR* pszKeys, VARIANT_BOOL* pbSign, BSTR* pszSigningKey,
                                                    BSTR* pszSigningPassphrase)
{
    // Only pszKeys is required; each of the other three is filled in when given.
    if (!pszKeys || !m_pBinding)
        return E_FAIL;
    std::string keys;
    if (!m_pBinding->ChooseEncryptionOptions(keys))
        return E_FAIL;
    BSTR result = SysAllocStringUtf8(keys);
    if (!result)
        return E_FAIL;
    *pszKeys = result;
    if (pbSign)
        *pbSign = VARIANT_FALSE;
    if (pszSigningKey)
        *pszSigningKey = nullptr;
    if (pszSigningPassphrase)
        *pszSigningPassphrase = nullptr;
    return S_OK;
}

HRESULT CPGPCryptoProvider::QueryRecipients(BSTR* pszKeys)
{
    if (!pszKeys || !m_pKeyChooser)
        return E_FAIL;
    // Here pszKeys is input as well as output: it must point to null or a valid BSTR. The list is
    // split for the dialog, changed there and joined again with the same separator.
    std::vector<std::string> list = SplitPGPKeyList(TextOf(*pszKeys));
    if (!m_pKeyChooser->QueryRecipients(list))
        return E_FAIL;
    BSTR result = SysAllocStringUtf8(JoinPGPKeyList(list));
    // On success the new string replaces the pointer without freeing the old one, so the caller
    // needs its own copy of the old pointer to free it.
    if (!result)
        return E_FAIL;
    *pszKeys = result;
    return S_OK;
}

HRESULT CPGPCryptoProvider::QuerySigningKeyAndPassphrase(BSTR* pszSigningKey, BSTR* pszSigningPassphrase)
{
    if (!pszSigningKey || !pszSigningPassphrase || !m_pKeyChooser)
        return E_FAIL;
    std::string key;
    std::string passphrase;
    bool ok = m_pKeyChooser->QuerySigningKeyAndPassphrase(key, passphrase);
    // Both strings are made before either out parameter is written, so the caller gets the pair or
    // nothing. A cancelled dialog leaves both null and takes the same exit as a failed allocation.
    BSTR keyText = ok ? SysAllocStringUtf8(key) : nullptr;
    BSTR passphraseText = ok ? SysAllocStringUtf8(passphrase) : nullptr;
    ui::ClearSecret(passphrase);
    if (!keyText || !passphraseText) {
        // SysFreeString ignores null, so this also serves when only one of the two was made.
        SysFreeString(keyText);
        SysFreeString(passphraseText);
        return E_FAIL;
    }
    *pszSigningKey = keyText;
    *pszSigningPassphrase = passphraseText;
    return S_OK;
}

HRESULT CPGPCryptoProvider::VerifyDetached(const unsigned char* pData, long nSize, const unsigned char* pSignature,
                                           long nSignatureSize, BSTR* psStatus)
{
    if (!psStatus || !m_pBinding || nSize < 0 || nSignatureSize < 0 || (nSize > 0 && !pData) ||
        (nSignatureSize > 0 && !pSignature))
        return E_FAIL;
    std::string status;
    // The views point straight into the caller's buffers without a copy, so both must stay
    // unchanged during the call. A null pointer with size 0 makes a valid empty view.
    if (!m_pBinding->VerifyDetached(std::string_view(reinterpret_cast<const char*>(pData), static_cast<size_t>(nSize)),
                                    std::string_view(reinterpret_cast<const char*>(pSignature),
                                                     static_cast<size_t>(nSignatureSize)),
                                    status))
        return E_FAIL;
    BSTR result = SysAllocStringUtf8(status);
    if (!result)
        return E_FAIL;
    *psStatus = result;
    return S_OK;
}

HRESULT CPGPCryptoProvider::InterfaceSupportsErrorInfo(REFIID iid)
{
    // Only the main interface is reported; IID_IBRPGPSignatureCheck gets S_FALSE although
    // QueryInterface hands it out.
    return iid == IID_IBRPGPCryptoProvider ? S_OK : S_FALSE;
}
