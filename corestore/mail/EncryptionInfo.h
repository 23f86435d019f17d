// CEncryptionInfo: how mail to and from a contact is encrypted: the kind (the
// program's own password encryption, PGP, S/MIME or none), the password of
// the program's own encryption (kept in capitals), the PGP pass phrases,
// the signing key, the recipients' PGP keys and the signing choice. A
// delivery keeps one for its addressee; every change tells the owner
// (QN_ITEM_SETTINGS). Stream form (inside the delivery's content): int32
// type; texts password, PGP pass phrase, PGP signing key, PGP signing pass
// phrase; the key list (int32 n, n texts); int32 sign value.
//
// AutoEncrypt and AutoDecrypt ask the host, through WM_QBX_ENCRYPT_REQUEST
// sent to the main window, to encrypt or decrypt a text or an item text
// automatically. The thread that owns the model uses them.
#pragma once

#include "corestore/texts/StringListContent.h"
#include "corestore/tree/Content.h"

#include <string>

class CMsgData;
class CQBXStreamHelper;

class CEncryptionInfo : public CContent, public CContentOwner {
public:
    enum EncryptionType : std::int32_t { ET_QB = 0, ET_PGP = 1, ET_NONE = 2, ET_SMIME = 3 };

    // Type none, every text empty, no keys, sign 0; the info owns its keys.
    CEncryptionInfo();
    // Type, texts, keys and sign value; not the owner.
    CEncryptionInfo(const CEncryptionInfo& other);
    CEncryptionInfo& operator=(const CEncryptionInfo& other);
    ~CEncryptionInfo() override;
    // Type, the four texts (with case), the keys and the sign value.
    bool operator==(const CEncryptionInfo& other) const;
    bool operator!=(const CEncryptionInfo& other) const { return !(*this == other); }

    std::int32_t GetEncryptionType() const { return m_nType; }
    void SetEncryptionType(std::int32_t type);
    bool IsQBEncription() const { return m_nType == ET_QB; }
    bool IsPGPEncryption() const { return m_nType == ET_PGP; }
    bool IsSMIMEEncription() const { return m_nType == ET_SMIME; }
    bool HasEncryptionSettings() const { return m_nType != ET_NONE; }
    // Empty unless the type is the program's own encryption.
    std::string GetQBPassword() const { return IsQBEncription() ? m_csQBPassword : std::string(); }
    const std::string& GetQBPasswordRaw() const { return m_csQBPassword; }
    // Stored in capitals (every character upper-cased).
    void SetQBPassword(const std::string& password);
    const std::string& GetPGPPassphrase() const { return m_csPGPPassphrase; }
    void SetPGPPassphrase(const std::string& passphrase);
    const std::string& GetPGPSigningKey() const { return m_csPGPSigningKey; }
    void SetPGPSigningKey(const std::string& key);
    const std::string& GetPGPSigningPassphrase() const { return m_csPGPSigningPassphrase; }
    void SetPGPSigningPassphrase(const std::string& passphrase);
    std::int32_t GetPGPSign() const { return m_nPGPSign; }
    void SetPGPSign(std::int32_t sign);
    CStringListContent& GetPGPKeys() { return m_PGPKeys; }
    const CStringListContent& GetPGPKeys() const { return m_PGPKeys; }
    // The non-empty keys joined by ";".
    std::string GetPGPKeysAsString() const;
    // Cut at every ";" when the first ";" stands after the first character
    // (empty pieces kept); otherwise the whole text is one key; an empty
    // text leaves no key.
    void SetPGPKeysAsString(const std::string& keys);

    unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    unsigned GetDiskSizeEstimate() const;
    // Reads with the owner's notifications held.
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

    // The key list changed.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;

private:
    void Changed() { NotifyOwner(QN_ITEM_SETTINGS, nullptr); }
    void Copy(const CEncryptionInfo& other);

    std::int32_t m_nType = ET_NONE;
    std::string m_csQBPassword;
    std::string m_csPGPPassphrase;
    std::string m_csPGPSigningKey;
    std::string m_csPGPSigningPassphrase;
    CStringListContent m_PGPKeys;
    std::int32_t m_nPGPSign = 0;
};

// The record of WM_QBX_ENCRYPT_REQUEST, passed by address in the first
// parameter; the host fills the answer and the two result flags.
struct CEncryptRequest {
    enum Mode : std::int32_t { ER_ASK = 0, ER_DECRYPT = 1, ER_ENCRYPT = 2 };

    std::int32_t m_nMode = ER_ASK;
    const CMsgData* m_pSourceData = nullptr;
    CMsgData* m_pDestinationData = nullptr;
    const std::string* m_pSource = nullptr;
    std::string* m_pDestination = nullptr;
    // Mode ER_ASK: empty means automatic encryption is not set up.
    std::string m_csAnswer;
    bool m_bResult1 = false;
    bool m_bResult2 = false;
};

// True when the host has automatic encryption set up and encrypted the
// source into the destination; false (only the question asked) otherwise,
// also without a main window.
bool AutoEncrypt(const std::string& source, std::string& destination);
bool AutoEncrypt(const CMsgData& source, CMsgData& destination);
// Every flag starts false; decrypted tells whether the host decrypted, the
// flags carry its two result flags (the item-text form has only the first).
void AutoDecrypt(const std::string& source, std::string& destination, bool& bFlag1, bool& bDecrypted, bool& bFlag2);
void AutoDecrypt(const CMsgData& source, CMsgData& destination, bool& bFlag1, bool& bDecrypted);
