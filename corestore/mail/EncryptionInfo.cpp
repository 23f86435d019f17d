/*
 * Holds one set of mail encryption settings and passes automatic encryption requests to the main
 * window. A setter stores its value and then notifies the owner; edits made directly on the key
 * list arrive through OnContentChanged and go out as the same notification. The free functions
 * first ask whether the host is set up and only then send the real request, whose record carries
 * pointers in and results out.
 */
#include "corestore/mail/EncryptionInfo.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/events/QBXMessages.h"
#include "plaintools/StringUtils.h"
#include "platform/wintypes/messages.h"

CEncryptionInfo::CEncryptionInfo()
{
    m_PGPKeys.SetOwner(this);
}

// The bases are default-built, so the copy does not take over the source's owner. The key list
// must be bound to this object, or its changes would not reach this OnContentChanged.
CEncryptionInfo::CEncryptionInfo(const CEncryptionInfo& other) : CContent(), CContentOwner()
{
    m_PGPKeys.SetOwner(this);
    Copy(other);
}

CEncryptionInfo& CEncryptionInfo::operator=(const CEncryptionInfo& other)
{
    if (this != &other) {
        Copy(other);
        Changed();
    }
    return *this;
}

CEncryptionInfo::~CEncryptionInfo() = default;

void CEncryptionInfo::Copy(const CEncryptionInfo& other)
{
    m_nType = other.m_nType;
    m_csQBPassword = other.m_csQBPassword;
    m_csPGPPassphrase = other.m_csPGPPassphrase;
    m_csPGPSigningKey = other.m_csPGPSigningKey;
    m_csPGPSigningPassphrase = other.m_csPGPSigningPassphrase;
    // Without the hold, replacing the keys could report through OnContentChanged in the middle of
    // the copy, before the sign value is taken over.
    CHoldReports hold(m_PGPKeys);
    m_PGPKeys.Copy(other.m_PGPKeys);
    m_nPGPSign = other.m_nPGPSign;
}

// The password counts as stored, so two infos of type PGP can differ by a password that
// GetQBPassword would not show.
bool CEncryptionInfo::operator==(const CEncryptionInfo& other) const
{
    return m_nType == other.m_nType && m_csQBPassword == other.m_csQBPassword &&
           m_csPGPPassphrase == other.m_csPGPPassphrase && m_csPGPSigningKey == other.m_csPGPSigningKey &&
           m_csPGPSigningPassphrase == other.m_csPGPSigningPassphrase && m_PGPKeys == other.m_PGPKeys &&
           m_nPGPSign == other.m_nPGPSign;
}

void CEncryptionInfo::SetEncryptionType(std::int32_t type)
{
    m_nType = type;
    Changed();
}

// "Secret" and "SECRET" are stored alike. Copy and Load take the text as it comes, so the capitals
// are made only here.
void CEncryptionInfo::SetQBPassword(const std::string& password)
{
    m_csQBPassword = MakeUpperText(password);
    Changed();
}

void CEncryptionInfo::SetPGPPassphrase(const std::string& passphrase)
{
    m_csPGPPassphrase = passphrase;
    Changed();
}

void CEncryptionInfo::SetPGPSigningKey(const std::string& key)
{
    m_csPGPSigningKey = key;
    Changed();
}

void CEncryptionInfo::SetPGPSigningPassphrase(const std::string& passphrase)
{
    m_csPGPSigningPassphrase = passphrase;
    Changed();
}

void CEncryptionInfo::SetPGPSign(std::int32_t sign)
{
    m_nPGPSign = sign;
    Changed();
}

// Keys A, empty and B give "A;B", so a list written out and set again loses its empty entries.
std::string CEncryptionInfo::GetPGPKeysAsString() const
{
    std::string out;
    for (const std::string& key : m_PGPKeys.GetStrings()) {
        if (key.empty())
            continue;
        if (!out.empty())
            out += ';';
        out += key;
    }
    return out;
}

// "A;;B" gives A, an empty key and B; "A;" gives A and an empty key; ";A" starts with the
// separator and stays one key. The inner block ends the hold before the owner is told of the whole
// replacement.
void CEncryptionInfo::SetPGPKeysAsString(const std::string& keys)
{
    {
        CHoldReports hold(m_PGPKeys);
        m_PGPKeys.RemoveAll();
        std::size_t first = keys.find(';');
        if (!keys.empty() && first != std::string::npos && first > 0) {
            std::size_t start = 0;
            for (std::size_t pos = first; pos != std::string::npos; pos = keys.find(';', start)) {
                m_PGPKeys.AddTail(keys.substr(start, pos - start));
                start = pos + 1;
            }
            m_PGPKeys.AddTail(keys.substr(start));
        } else if (!keys.empty()) {
            m_PGPKeys.AddTail(keys);
        }
    }
    Changed();
}

unsigned CEncryptionInfo::GetMemSizeEstimate(bool bIncludeItself) const
{
    return m_PGPKeys.GetMemSizeEstimate(false) +
           static_cast<unsigned>(m_csQBPassword.size() + m_csPGPPassphrase.size() + m_csPGPSigningKey.size() +
                                 m_csPGPSigningPassphrase.size()) +
           (bIncludeItself ? 92 : 4);
}

unsigned CEncryptionInfo::GetDiskSizeEstimate() const
{
    return static_cast<unsigned>(m_csQBPassword.size() + m_csPGPPassphrase.size() + m_csPGPSigningKey.size() +
                                 m_csPGPSigningPassphrase.size()) +
           16 + m_PGPKeys.GetDiskSizeEstimate() + 8;
}

// The key list stands between the texts and the sign value, and nothing here marks a version: a
// change of order must be made in Load too and makes data already stored unreadable.
void CEncryptionInfo::Save(CQBXStreamHelper& sh) const
{
    sh << m_nType << m_csQBPassword << m_csPGPPassphrase << m_csPGPSigningKey << m_csPGPSigningPassphrase;
    m_PGPKeys.Save(sh);
    sh << m_nPGPSign;
}

void CEncryptionInfo::Load(CQBXStreamHelper& sh)
{
    CHoldReports hold(*this);
    CHoldReports holdKeys(m_PGPKeys);
    sh >> m_nType >> m_csQBPassword >> m_csPGPPassphrase >> m_csPGPSigningKey >> m_csPGPSigningPassphrase;
    m_PGPKeys.Load(sh);
    sh >> m_nPGPSign;
}

void CEncryptionInfo::OnContentChanged(QBX_NOTIFICATION, QBXNtf*)
{
    Changed();
}

// --- Automatic encryption through the host ------------------------------------------------

namespace {

// Sends one request to the main window; 0 without one.
LRESULT SendRequest(CEncryptRequest& request)
{
    HWND hMain = GetMainWindow();
    if (!hMain)
        return 0;
    // SendMessage returns only after the window procedure has handled the message, so the record
    // and what it points to may live on the caller's stack.
    return SendMessage(hMain, WM_QBX_ENCRYPT_REQUEST, reinterpret_cast<WPARAM>(&request), 0);
}

// Whether the host has automatic encryption set up.
bool IsSetUp()
{
    CEncryptRequest ask;
    return SendRequest(ask) != 0 && !ask.m_csAnswer.empty();
}

}  // namespace

bool AutoEncrypt(const std::string& source, std::string& destination)
{
    if (!IsSetUp())
        return false;
    CEncryptRequest request;
    request.m_nMode = CEncryptRequest::ER_ENCRYPT;
    request.m_pSource = &source;
    request.m_pDestination = &destination;
    return SendRequest(request) != 0;
}

bool AutoEncrypt(const CMsgData& source, CMsgData& destination)
{
    if (!IsSetUp())
        return false;
    CEncryptRequest request;
    request.m_nMode = CEncryptRequest::ER_ENCRYPT;
    request.m_pSourceData = &source;
    request.m_pDestinationData = &destination;
    return SendRequest(request) != 0;
}

void AutoDecrypt(const std::string& source, std::string& destination, bool& bFlag1, bool& bDecrypted, bool& bFlag2)
{
    // Cleared before the question, so the early return leaves defined values.
    bFlag1 = bDecrypted = bFlag2 = false;
    if (!IsSetUp())
        return;
    CEncryptRequest request;
    request.m_nMode = CEncryptRequest::ER_DECRYPT;
    request.m_pSource = &source;
    request.m_pDestination = &destination;
    bDecrypted = SendRequest(request) != 0;
    bFlag1 = request.m_bResult1;
    bFlag2 = request.m_bResult2;
}

void AutoDecrypt(const CMsgData& source, CMsgData& destination, bool& bFlag1, bool& bDecrypted)
{
    bFlag1 = bDecrypted = false;
    if (!IsSetUp())
        return;
    CEncryptRequest request;
    request.m_nMode = CEncryptRequest::ER_DECRYPT;
    request.m_pSourceData = &source;
    request.m_pDestinationData = &destination;
    bDecrypted = SendRequest(request) != 0;
    bFlag1 = request.m_bResult1;
}
