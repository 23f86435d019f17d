// The delivery of the previous generation's data files (old type code 20):
// a correspondent with names, addresses, texts for replies, the mail
// account to send from, encryption settings, the header format and the
// answer to confirmation requests, converted into a current delivery and
// back. Runs on the converting thread. The automatic-encryption password
// is stored enciphered (OldMailAccounts.h) and never logged.
//
// Record (schema 7 from 90, else the class tag's): the collection part,
// first and last name, the address list (a CStringList object), the
// default address; from schema 2 the stored password, then by schema a
// flag dword (2-5), a dropped text (3+), with schema 4 a flag dword, else
// the notes (6+) and the option word W (5+); from 72 two dropped texts.
// From 78 (not 80) a flag dword and the to-do timeout; from 80 the
// encryption record, skipped data when W bit 11 is set, title, header
// format, greeting, ending; from 81 the new-message action, from 82 the
// confirmation answer, from 87 the mail account; from 88 the automatic
// delivery confirmation dword and the sound file.
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/MailTexts.h"
#include "components/converter/elements/ShortcutData.h"

#include <list>
#include <string>
#include <vector>

class CEncryptionInfo;

namespace old_qb {

// MFC's list of strings as an archive object: a count, then the texts.
class CStringList : public CObject {
    QBX_DECLARE_SERIAL(CStringList)
public:
    void Serialize(CArchive& ar) override;
    std::list<std::string> m_texts;
};

class CEncryptionInfo {
public:
    virtual ~CEncryptionInfo() = default;
    void Serialize(CArchive& ar);
    HRESULT ConvertOut(::CEncryptionInfo& current) const;
    HRESULT ConvertIn(const ::CEncryptionInfo& current);

    std::int32_t m_nEncryptionType = 2;
    std::string m_strPassword;
    std::string m_strPGPPassphrase;
    std::string m_strPGPSigningKey;
    std::string m_strPGPSigningPassphrase;
    std::vector<std::string> m_PGPKeys;
    std::int32_t m_nPGPSign = 0;
};

class CDeliveryData : public CCollectionData, public CSoundConfirmation {
    QBX_DECLARE_SERIAL(CDeliveryData)
public:
    static constexpr DWORD DF_INCLUDE_TO_AB = 1u << 1;

    CDeliveryData() = default;
    ~CDeliveryData() override;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 20; }
    CString GetTypeName() const override { return "Delivery"; }
    int GetDefaultIndex() const override { return 8; }
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    std::string GetDefaultAddress() const;
    bool HasAddress(const std::string& address) const;

    std::string m_strFirstName, m_strLastName, m_strTitle, m_strGreeting, m_strEnding;
    std::string m_strAutoEncryptPassword, m_strSpare, m_strNotes, m_strMailAccount;
    std::vector<std::string> m_Addresses;
    int m_nDefaultAddress = -1;
    int m_nNewMessageAction = 2;
    int m_nSortingPriority = 5;
    int m_nTodoTimeout = 0;
    int m_nSendConfirmation = 1;
    CEncryptionInfo m_EncryptionInfo;
    CEMailFormat m_EMailFormat;
    DWORD m_dwDeliveryFlags = 1;
    DWORD m_bAutoConfirmDelivery = 0;

private:
    void Load(CArchive& ar, int v);
    void Store(CArchive& ar, int v);
    DWORD OptionWord() const;

    // The address list as written: the archive knows the objects it wrote
    // by their address, so each delivery writes a list of its own.
    CStringList m_WrittenAddresses;
};

}  // namespace old_qb
