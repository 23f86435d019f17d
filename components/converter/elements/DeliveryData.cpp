#include "components/converter/elements/DeliveryData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/OldMailAccounts.h"
#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CStringList, CObject, 0)
QBX_IMPLEMENT_SERIAL(CDeliveryData, CCollectionData, VERSIONABLE_SCHEMA | 7)

namespace {

constexpr int kSchema = 7;

bool Bit(DWORD word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

void SetBit(DWORD& word, int bit, bool on)
{
    word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

}  // namespace

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_texts.size()));
        for (const std::string& text : m_texts)
            ar << text;
        return;
    }
    const DWORD n = ar.ReadCount();
    m_texts.clear();
    for (DWORD i = 0; i < n; ++i) {
        std::string text;
        ar >> text;
        m_texts.push_back(text);
    }
}

// ---- Encryption settings ------------------------------------------------------------------

void CEncryptionInfo::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CEncryptionInfo::Serialize");
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_nEncryptionType) << static_cast<LONG>(m_nPGPSign) << m_strPassword
           << m_strPGPPassphrase << m_strPGPSigningPassphrase << m_strPGPSigningKey
           << static_cast<DWORD>(m_PGPKeys.size());
        for (const std::string& key : m_PGPKeys)
            ar << key;
    } else {
        LONG type = 0, sign = 0;
        DWORD n = 0;
        ar >> type >> sign >> m_strPassword >> m_strPGPPassphrase >> m_strPGPSigningPassphrase >> m_strPGPSigningKey >>
            n;
        m_nEncryptionType = type;
        m_nPGPSign = sign;
        m_PGPKeys.clear();
        // Grown as the keys come: a count beyond the bytes runs short first.
        for (DWORD i = 0; i < n; ++i) {
            std::string key;
            ar >> key;
            m_PGPKeys.push_back(key);
        }
    }
    QBX_CONVLOG("Finished CEncryptionInfo::Serialize");
}

HRESULT CEncryptionInfo::ConvertOut(::CEncryptionInfo& current) const
{
    QBX_CONVLOG("Starting CEncryptionInfo::ConvertOut");
    if (m_nEncryptionType >= 0 && m_nEncryptionType <= 2) {
        current.SetEncryptionType(m_nEncryptionType);
    } else {
        QBX_CONVLOG("Unknown Encryption Type");
        QBX_ASSERT(false && "FALSE");
    }
    current.SetQBPassword(m_strPassword);
    current.SetPGPPassphrase(m_strPGPPassphrase);
    current.SetPGPSigningKey(m_strPGPSigningKey);
    current.SetPGPSigningPassphrase(m_strPGPSigningPassphrase);
    QBX_CONVLOG("Adding keys...");
    for (const std::string& key : m_PGPKeys)
        current.GetPGPKeys().AddTail(key);
    QBX_CONVLOG("Done");
    current.SetPGPSign(m_nPGPSign);
    QBX_CONVLOG("Finished CEncryptionInfo::ConvertOut");
    return S_OK;
}

HRESULT CEncryptionInfo::ConvertIn(const ::CEncryptionInfo& current)
{
    QBX_CONVLOG("CEncryptionInfo::ConvertIn");
    const std::int32_t type = current.GetEncryptionType();
    QBX_ASSERT(type >= 0 && type <= 2);
    m_nEncryptionType = type >= 0 && type <= 2 ? type : 2;
    m_strPassword = current.GetQBPassword();
    m_strPGPPassphrase = current.GetPGPPassphrase();
    m_strPGPSigningKey = current.GetPGPSigningKey();
    m_strPGPSigningPassphrase = current.GetPGPSigningPassphrase();
    m_PGPKeys.assign(current.GetPGPKeys().GetStrings().begin(), current.GetPGPKeys().GetStrings().end());
    m_nPGPSign = current.GetPGPSign();
    QBX_CONVLOG("CEncryptionInfo::ConvertIn End");
    return S_OK;
}

// ---- The delivery -------------------------------------------------------------------------------

CDeliveryData::~CDeliveryData() = default;

std::string CDeliveryData::GetDefaultAddress() const
{
    return m_nDefaultAddress >= 0 && m_nDefaultAddress < static_cast<int>(m_Addresses.size())
               ? m_Addresses[static_cast<std::size_t>(m_nDefaultAddress)]
               : std::string();
}

bool CDeliveryData::HasAddress(const std::string& address) const
{
    return std::any_of(m_Addresses.begin(), m_Addresses.end(),
                       [&](const std::string& a) { return EqualsNoCase(a, address); });
}

DWORD CDeliveryData::OptionWord() const
{
    DWORD w = 1u << 2;
    SetBit(w, 0, Bit(m_dwDeliveryFlags, 1));
    SetBit(w, 1, m_nNewMessageAction == 0);
    w |= static_cast<DWORD>(m_nSortingPriority & 15) << 3;
    w |= ((m_dwDeliveryFlags >> 2) & 7u) << 7;
    SetBit(w, 10, m_nNewMessageAction == 3);
    SetBit(w, 12, Bit(m_dwDeliveryFlags, 5));
    SetBit(w, 13, Bit(m_dwDeliveryFlags, 6));
    return w;
}

void CDeliveryData::Serialize(CArchive& ar)
{
    const int v = GetVersion(ar);
    if (ar.IsStoring())
        Store(ar, v);
    else
        Load(ar, v);
}

void CDeliveryData::Load(CArchive& ar, int v)
{
    const UINT schema = v >= 90 ? kSchema : ar.GetObjectSchema();
    DWORD w = 0;
    if (schema == 0) {
        QBX_ASSERT(false && "FALSE");
    } else {
        CCollectionData::Serialize(ar);
        if (GetConverterParameters().ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("CDeliveryData::Serialize");
            return;
        }
        QBX_CONVLOG("Starting CDeliveryData::Serialize");
        ar >> m_strFirstName >> m_strLastName;
        std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CStringList));
        m_Addresses.clear();
        if (auto* pList = dynamic_cast<CStringList*>(object.get()))
            m_Addresses.assign(pList->m_texts.begin(), pList->m_texts.end());
        std::string defaultAddress;
        ar >> defaultAddress;
        auto it = std::find(m_Addresses.begin(), m_Addresses.end(), defaultAddress);
        m_nDefaultAddress = it == m_Addresses.end() ? -1 : static_cast<int>(it - m_Addresses.begin());
        if (schema >= 2) {
            std::string stored;
            ar >> stored;
            m_strAutoEncryptPassword = DecodeStoredPassword(stored, StoredPasswordKey(nullptr));
            if (schema <= 5) {
                DWORD flag = 0;
                ar >> flag;
                SetBit(m_dwDeliveryFlags, 0, Bit(flag, 0));
            }
            if (schema >= 3)
                ar >> m_strSpare;
            if (schema == 4) {
                DWORD flag = 0;
                ar >> flag;
                SetBit(m_dwDeliveryFlags, 1, Bit(flag, 0));
            } else {
                if (schema >= 6)
                    ar >> m_strNotes;
                if (schema >= 5) {
                    ar >> w;
                    SetBit(m_dwDeliveryFlags, 1, Bit(w, 0));
                    m_nNewMessageAction = Bit(w, 10) ? 3 : (Bit(w, 1) ? 0 : 2);
                    if (schema == 7)
                        m_nSortingPriority = static_cast<int>((w >> 3) & 15);
                    m_dwDeliveryFlags = (m_dwDeliveryFlags & ~(7u << 2)) | (((w >> 7) & 7u) << 2);
                    SetBit(m_dwDeliveryFlags, 5, Bit(w, 12));
                    SetBit(m_dwDeliveryFlags, 6, Bit(w, 13));
                }
            }
            if (v >= 72) {
                std::string dropped;
                ar >> dropped >> dropped;
            }
        }
    }
    if (v >= 78 && v != 80) {
        DWORD flag = 0, timeout = 0;
        ar >> flag >> timeout;
        SetBit(m_dwDeliveryFlags, 7, Bit(flag, 0));
        m_nTodoTimeout = static_cast<LONG>(timeout);
    }
    if (v >= 80) {
        m_EncryptionInfo.Serialize(ar);
        if (Bit(w, 11)) {
            LONGLONG stamp = 0;
            DWORD n = 0;
            ar >> stamp >> n;
            for (;;) {
                for (DWORD i = 0; i < n; ++i) {
                    BYTE b = 0;
                    ar >> b;
                }
                LONG m = 0;
                ar >> m;
                if (m < 1)
                    break;
                n = static_cast<DWORD>(m);
            }
        }
        ar >> m_strTitle;
        m_EMailFormat.Serialize(ar, v);
        ar >> m_strGreeting >> m_strEnding;
    } else if (!m_strAutoEncryptPassword.empty()) {
        m_EncryptionInfo.m_nEncryptionType = 0;
        std::string upper = m_strAutoEncryptPassword;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        m_EncryptionInfo.m_strPassword = upper;
        m_strAutoEncryptPassword.clear();
    }
    LONG value = 0;
    if (v >= 81) {
        ar >> value;
        m_nNewMessageAction = value;
    }
    if (v >= 82) {
        ar >> value;
        m_nSendConfirmation = value;
    }
    if (v >= 87)
        ar >> m_strMailAccount;
    QBX_CONVLOG("Starting CAutoConfirmDelivery::SerializeData");
    if (v >= 88)
        ar >> m_bAutoConfirmDelivery;
    QBX_CONVLOG("Finished CAutoConfirmDelivery::SerializeData");
    CSoundConfirmation::Serialize(ar);
    QBX_CONVLOG("Finished CDeliveryData::Serialize");
}

void CDeliveryData::Store(CArchive& ar, int v)
{
    CCollectionData::Serialize(ar);
    QBX_CONVLOG("Starting CDeliveryData::Serialize");
    m_WrittenAddresses.m_texts.assign(m_Addresses.begin(), m_Addresses.end());
    ar << m_strFirstName << m_strLastName;
    ar.WriteObject(&m_WrittenAddresses);
    ar << GetDefaultAddress() << EncodeStoredPassword(m_strAutoEncryptPassword, StoredPasswordKey(nullptr))
       << std::string() << m_strNotes << OptionWord() << std::string() << std::string();
    if (v >= 78 && v != 80)
        ar << static_cast<DWORD>(Bit(m_dwDeliveryFlags, 7) ? 1 : 0) << static_cast<DWORD>(m_nTodoTimeout);
    if (v >= 80) {
        m_EncryptionInfo.Serialize(ar);
        ar << m_strTitle;
        m_EMailFormat.Serialize(ar, v);
        ar << m_strGreeting << m_strEnding;
    }
    if (v >= 81)
        ar << static_cast<LONG>(m_nNewMessageAction);
    if (v >= 82)
        ar << static_cast<LONG>(m_nSendConfirmation);
    if (v >= 87)
        ar << m_strMailAccount;
    if (v >= 88)
        ar << m_bAutoConfirmDelivery;
    CSoundConfirmation::Serialize(ar);
    QBX_CONVLOG("Finished CDeliveryData::Serialize");
}

HRESULT CDeliveryData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_DELIVERY, pNode);
}

HRESULT CDeliveryData::ConvertOut(CQBX& doc, CElement* pElement)
{
    auto* pNode = dynamic_cast<CDeliveryNode*>(pElement);
    if (!pNode) {
        QBX_CONVLOG("dynamic_cast failed in CDeliveryData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CDeliveryData::ConvertOutDelivery");
    HRESULT hr = CCollectionData::ConvertOut(doc, pElement);
    if (SUCCEEDED(hr)) {
        pNode->SetFirstName(m_strFirstName);
        pNode->SetLastName(m_strLastName);
        pNode->SetTitle(m_strTitle);
        pNode->SetGreetingText(m_strGreeting);
        pNode->SetEndingText(m_strEnding);
        pNode->SetAutoEncryptPassword(m_strAutoEncryptPassword);
        pNode->SetNotes(m_strNotes);
        pNode->SetMailAccount(m_strMailAccount);
        pNode->SetSortingPriority(static_cast<std::int16_t>(m_nSortingPriority & 0xFFFF));
        pNode->SetTodoTimeout(m_nTodoTimeout);
        pNode->SetIncludeToAB(Bit(m_dwDeliveryFlags, 1));
        pNode->SetDeliveryReport(Bit(m_dwDeliveryFlags, 2));
        pNode->SetSendHTML(Bit(m_dwDeliveryFlags, 3));
        pNode->SetRemoveLines(Bit(m_dwDeliveryFlags, 4));
        pNode->SetAutoJoinEmail(Bit(m_dwDeliveryFlags, 5));
        pNode->SetAttachHTML(Bit(m_dwDeliveryFlags, 6));
        for (const std::string& address : m_Addresses)
            pNode->AddAddress(address);
        if (m_nDefaultAddress >= 0)
            pNode->SetDefaultAddress(GetDefaultAddress().c_str());
        if (m_nNewMessageAction >= 0 && m_nNewMessageAction <= 3) {
            pNode->SetActionForNewMessages(static_cast<CEmailContainer::NEW_MESSAGE_ACTION>(m_nNewMessageAction + 1));
        } else {
            QBX_ASSERT(false && "FALSE");
            hr = E_FAIL;
        }
        if (SUCCEEDED(hr) && m_nSendConfirmation >= 0 && m_nSendConfirmation <= 2) {
            pNode->SetSendConfirmation(static_cast<CEmailContainer::CONFIRMATION_REQUEST>(m_nSendConfirmation));
        } else if (SUCCEEDED(hr)) {
            QBX_ASSERT(false && "FALSE");
            hr = E_FAIL;
        }
        if (SUCCEEDED(hr)) {
            pNode->MakeSureLoaded();
            hr = m_EncryptionInfo.ConvertOut(pNode->GetEncryptionInfo());
        }
        if (SUCCEEDED(hr)) {
            pNode->SetAutoConfirmDelivery(m_bAutoConfirmDelivery != 0);
            hr = CSoundConfirmation::ConvertOut(doc, *pNode);
        }
    }
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CDeliveryData::ConvertOutDelivery" : "Failed CDeliveryData::ConvertOutDelivery"));
    return hr;
}

HRESULT CDeliveryData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CDeliveryData::ConvertIn");
    HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CDeliveryData::ConvertIn Failed: " << hr);
        return hr;
    }
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(pNode)) {
        pDelivery->MakeSureLoaded();
        m_strFirstName = pDelivery->GetFirstName();
        m_strLastName = pDelivery->GetLastName();
        if (m_strCaption.empty())
            m_strCaption = m_strFirstName + " " + m_strLastName;
        m_strTitle = pDelivery->GetTitle();
        m_strGreeting = pDelivery->GetGreetingText();
        m_strEnding = pDelivery->GetEndingText();
        m_strAutoEncryptPassword = pDelivery->GetAutoEncryptPassword();
        m_strNotes = pDelivery->GetNotes();
        m_strMailAccount = pDelivery->GetMailAccount();
        m_nSortingPriority = pDelivery->GetSortingPriority();
        m_nTodoTimeout = pDelivery->GetTodoTimeout();
        SetBit(m_dwDeliveryFlags, 1, pDelivery->GetIncludeToAB());
        SetBit(m_dwDeliveryFlags, 2, pDelivery->IsDeliveryReport());
        SetBit(m_dwDeliveryFlags, 3, pDelivery->IsSendHTML());
        SetBit(m_dwDeliveryFlags, 4, pDelivery->IsRemoveLines());
        SetBit(m_dwDeliveryFlags, 5, pDelivery->IsAutoJoinEmail());
        SetBit(m_dwDeliveryFlags, 6, pDelivery->IsAttachHTML());
        const int action = pDelivery->GetActionForNewMessages();
        SetBit(m_dwDeliveryFlags, 7, action == 2);
        const std::string* pDefault = pDelivery->GetDefaultAddress();
        m_Addresses.clear();
        m_nDefaultAddress = -1;
        for (const std::string& address : pDelivery->GetAddresses().GetStrings()) {
            if (pDefault && m_nDefaultAddress < 0 && address == *pDefault)
                m_nDefaultAddress = static_cast<int>(m_Addresses.size());
            m_Addresses.push_back(address);
        }
        QBX_ASSERT(action >= 1 && action <= 4);
        m_nNewMessageAction = action >= 1 && action <= 4 ? action - 1 : 0;
        const int confirmation = pDelivery->GetSendConfirmation();
        m_nSendConfirmation = confirmation >= 0 && confirmation <= 2 ? confirmation : 0;
        m_EncryptionInfo.ConvertIn(pDelivery->GetEncryptionInfo());
        m_bAutoConfirmDelivery = pDelivery->IsAutoConfirmDelivery() ? 1 : 0;
        CSoundConfirmation::ConvertIn(doc, *pDelivery);
    }
    QBX_CONVLOG("CDeliveryData::ConvertIn Ok");
    return S_OK;
}

}  // namespace old_qb
