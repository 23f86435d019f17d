#include "corestore/mail/QBXMailAccount.h"

#include "plaintools/EMailUtils.h"
#include "plaintools/StringUtils.h"
#include "platform/secretstore/secretstore.h"
#include "platform/ui/prompt.h"
#include "profilestore/IniFile.h"

#include <stdexcept>
#include <vector>

namespace {

constexpr char kAccountsSection[] = "MailAccounts";
constexpr char kAccountSectionPrefix[] = "MailAccount_";
constexpr char kCrashReportSection[] = "CrashReport";
constexpr std::int32_t kTechAccountID = 1000;

secretstore::Attributes PasswordKey(const std::string& account, const char* pField)
{
    return {{"application", "quillbox"}, {"kind", "mail-account"}, {"account", account}, {"field", pField}};
}

}  // namespace

// --- CQBXMailAccount -------------------------------------------------------------------------

CQBXMailAccount::CQBXMailAccount(const CQBXMailAccount& other) : CContent()
{
    Copy(other);
}

CQBXMailAccount& CQBXMailAccount::operator=(const CQBXMailAccount& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

CQBXMailAccount::~CQBXMailAccount()
{
    ui::ClearSecret(m_csIncomingPassword);
    ui::ClearSecret(m_csOutgoingPassword);
}

void CQBXMailAccount::Copy(const CQBXMailAccount& other)
{
    m_nAccountID = other.m_nAccountID;
    m_csName = other.m_csName;
    m_csAddress = other.m_csAddress;
    m_csUserName = other.m_csUserName;
    m_csReplyTo = other.m_csReplyTo;
    m_csSignatureBegin = other.m_csSignatureBegin;
    m_csSignatureEnd = other.m_csSignatureEnd;
    m_bPOP3 = other.m_bPOP3;
    m_csIncomingServer = other.m_csIncomingServer;
    m_csIncomingLogin = other.m_csIncomingLogin;
    m_csIncomingPassword = other.m_csIncomingPassword;
    m_nIncomingPort = other.m_nIncomingPort;
    m_nTimeout = other.m_nTimeout;
    m_bRememberIncomingPassword = other.m_bRememberIncomingPassword;
    m_bIncomingSPA = other.m_bIncomingSPA;
    m_bIncomingSSL = other.m_bIncomingSSL;
    m_bAllowPlainPassword = other.m_bAllowPlainPassword;
    m_nIncomingTlsMode = other.m_nIncomingTlsMode;
    m_csCAFile = other.m_csCAFile;
    m_bStoreOnServer = other.m_bStoreOnServer;
    m_nDaysToKeep = other.m_nDaysToKeep;
    m_csOutgoingServer = other.m_csOutgoingServer;
    m_csOutgoingLogin = other.m_csOutgoingLogin;
    m_csOutgoingPassword = other.m_csOutgoingPassword;
    m_nOutgoingPort = other.m_nOutgoingPort;
    m_nAuthenticationType = other.m_nAuthenticationType;
    m_bOutgoingSPA = other.m_bOutgoingSPA;
    m_bOutgoingSSL = other.m_bOutgoingSSL;
    m_bRememberOutgoingPassword = other.m_bRememberOutgoingPassword;
    m_bConnectIfNoInet = other.m_bConnectIfNoInet;
    m_bWaitForDialup = other.m_bWaitForDialup;
    m_bIncludeIntoReceiveAll = other.m_bIncludeIntoReceiveAll;
    m_bAutoReceive = other.m_bAutoReceive;
    m_nAutoReceiveTimeout = other.m_nAutoReceiveTimeout;
    m_csConnectionName = other.m_csConnectionName;
    m_nKeepLastNMails = other.m_nKeepLastNMails;
    m_nLastNMails = other.m_nLastNMails;
    m_nMessageCounter = other.m_nMessageCounter;
}

std::string CQBXMailAccount::GetOwnerName() const
{
    std::string name = m_csUserName;
    if (!name.empty())
        name += ' ';
    return name + "<" + m_csAddress + ">";
}

void CQBXMailAccount::SerializePassword(CIniFile& ini, const char* pKey, std::string& password, bool bRemembered)
{
    secretstore::ISecretStore& store = secretstore::GetSecretStore();
    const secretstore::Attributes key = PasswordKey(m_csName, pKey);
    if (ini.IsStoring()) {
        std::string written = password;
        if (!bRemembered) {
            // A password the user does not want remembered is kept nowhere.
            written.clear();
            if (store.IsAvailable())
                store.Clear(key);
        } else if (store.IsAvailable()) {
            bool bKept = password.empty() ? store.Clear(key)
                                          : store.Store(key, "Quillbox: " + std::string(pKey) + " of " + m_csName,
                                                        password);
            if (bKept)
                written.clear();
        }
        ini.SerializeEncrypted(pKey, written);
        ui::ClearSecret(written);
        return;
    }
    if (!bRemembered)
        return;
    ini.SerializeEncrypted(pKey, password);
    if (password.empty() && store.IsAvailable()) {
        std::optional<std::string> found = store.Lookup(key);
        if (found) {
            password = *found;
            ui::ClearSecret(*found);
        }
    }
}

bool CQBXMailAccount::Serialize(CIniFile& ini)
{
    if (!ini.SetSection(kAccountSectionPrefix + m_csName))
        return true;
    const bool bStoring = ini.IsStoring();
    ini.Serialize("AccountID", m_nAccountID, -1);
    ini.Serialize("UserName", m_csUserName, std::string());
    ini.Serialize("UserAddress", m_csAddress, std::string());
    ini.Serialize("UserReplyTo", m_csReplyTo, std::string());
    ini.Serialize("POP3Server", m_csIncomingServer, std::string());
    ini.Serialize("POP3ServerUser", m_csIncomingLogin, std::string());
    ini.Serialize("POP3RememberPassword", m_bRememberIncomingPassword, true);
    SerializePassword(ini, "POP3ServerPassword", m_csIncomingPassword, m_bRememberIncomingPassword);
    ini.Serialize("SMTPServer", m_csOutgoingServer, std::string());
    ini.Serialize("POP3Port", m_nIncomingPort, 110);
    ini.Serialize("SMTPPort", m_nOutgoingPort, 25);
    ini.Serialize("Timeout", m_nTimeout, 30000);
    ini.Serialize("LeaveOnServer", m_bStoreOnServer, false);
    ini.Serialize("UseSPA", m_bIncomingSPA, false);
    ini.Serialize("SMTPAuth", m_nAuthenticationType, 0);
    ini.Serialize("SMTPServerUser", m_csOutgoingLogin, std::string());
    ini.Serialize("SMTPRememberPassword", m_bRememberOutgoingPassword, true);
    ini.Serialize("SMTPUseSPA", m_bOutgoingSPA, false);
    ini.Serialize("POP3UseSSL", m_bIncomingSSL, false);
    ini.Serialize("QuillboxTlsMode", m_nIncomingTlsMode, 0);
    ini.Serialize("QuillboxCAFile", m_csCAFile, std::string());
    ini.Serialize("SMTP3UseSSL", m_bOutgoingSSL, false);
    ini.Serialize("QuillboxAllowPlainPassword", m_bAllowPlainPassword, true);
    ini.Serialize("ConnectIfNoInetConnection", m_bConnectIfNoInet, true);
    int protocol = m_bPOP3 ? 0 : 3;
    ini.Serialize("POProtocol", protocol, 0);
    if (!bStoring)
        m_bPOP3 = protocol == 0;
    SerializePassword(ini, "SMTPServerPassword", m_csOutgoingPassword, m_bRememberOutgoingPassword);
    if (m_csConnectionName.empty())
        m_csConnectionName = kLocalAreaNetwork;
    ini.Serialize("RASConnection", m_csConnectionName, kLocalAreaNetwork);
    if (m_csConnectionName.empty())
        m_csConnectionName = kLocalAreaNetwork;
    ini.Serialize("Wait4DialUpConnection", m_bWaitForDialup, false);
    ini.Serialize("IncludeIntoReceiveAll", m_bIncludeIntoReceiveAll, true);
    ini.Serialize("AutoCheck", m_bAutoReceive, false);
    ini.Serialize("AutoCheckFreq", m_nAutoReceiveTimeout, 10);
    bool bRemove = !m_bStoreOnServer;
    ini.Serialize("RemoveFromServer", bRemove, false);
    if (!bStoring)
        m_bStoreOnServer = !bRemove;
    ini.Serialize("PeriodToKeepMessages", m_nDaysToKeep, 7);
    ini.Serialize("SignatureBegin", m_csSignatureBegin, std::string());
    ini.Serialize("SignatureEnd", m_csSignatureEnd, std::string());
    ini.Serialize("KeepLastNMails", m_nKeepLastNMails, 0);
    ini.Serialize("LastNMails", m_nLastNMails, 0);
    ini.Serialize("MessageCounter", m_nMessageCounter, 0);
    return true;
}

// --- CQBXMailAccountCollection ----------------------------------------------------------------------

CQBXMailAccountCollection::~CQBXMailAccountCollection() = default;

CQBXMailAccountCollection& CQBXMailAccountCollection::operator=(const CQBXMailAccountCollection& other)
{
    if (this == &other)
        return *this;
    m_Accounts.clear();
    NotifyOwner(QN_ACCOUNTS_EMPTIED, nullptr);
    for (const auto& pAccount : other.m_Accounts) {
        m_Accounts.push_back(std::make_unique<CQBXMailAccount>(*pAccount));
        Added(static_cast<int>(m_Accounts.size()) - 1);
    }
    m_nDefaultIndex = other.m_nDefaultIndex;
    m_nNextAccountID = other.m_nNextAccountID;
    return *this;
}

void CQBXMailAccountCollection::Added(int index)
{
    QBXNtf record;
    record.m_dwFlags = static_cast<std::uint32_t>(index);
    NotifyOwner(QN_ACCOUNT_ADDED, &record);
}

CQBXMailAccount& CQBXMailAccountCollection::GetAccount(int index)
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("mail account index");
    return *m_Accounts[static_cast<std::size_t>(index)];
}

const CQBXMailAccount& CQBXMailAccountCollection::GetAccount(int index) const
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("mail account index");
    return *m_Accounts[static_cast<std::size_t>(index)];
}

CQBXMailAccount* CQBXMailAccountCollection::GetAccountSafe(int index)
{
    return index >= 0 && index < GetCount() ? m_Accounts[static_cast<std::size_t>(index)].get() : nullptr;
}

const CQBXMailAccount* CQBXMailAccountCollection::GetAccountSafe(int index) const
{
    return index >= 0 && index < GetCount() ? m_Accounts[static_cast<std::size_t>(index)].get() : nullptr;
}

CQBXMailAccount* CQBXMailAccountCollection::GetDefaultAccount()
{
    return GetAccountSafe(m_nDefaultIndex);
}

const CQBXMailAccount* CQBXMailAccountCollection::GetDefaultAccount() const
{
    return GetAccountSafe(m_nDefaultIndex);
}

void CQBXMailAccountCollection::AddAccount(std::unique_ptr<CQBXMailAccount> pAccount)
{
    if (!pAccount)
        return;
    pAccount->SetAccountID(++m_nNextAccountID);
    m_Accounts.push_back(std::move(pAccount));
    Added(GetCount() - 1);
}

void CQBXMailAccountCollection::Clear()
{
    m_Accounts.clear();
}

bool CQBXMailAccountCollection::RemoveAccountByName(const std::string& name)
{
    int index = FindAccountIndexByName(name);
    if (index < 0)
        return false;
    m_Accounts.erase(m_Accounts.begin() + index);
    if (index == m_nDefaultIndex)
        m_nDefaultIndex = -1;
    else if (index < m_nDefaultIndex)
        --m_nDefaultIndex;
    return true;
}

int CQBXMailAccountCollection::FindAccountIndexByID(std::int32_t id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_Accounts[static_cast<std::size_t>(i)]->GetAccountID() == id)
            return i;
    }
    return -1;
}

CQBXMailAccount* CQBXMailAccountCollection::FindAccountByID(std::int32_t id)
{
    return GetAccountSafe(FindAccountIndexByID(id));
}

int CQBXMailAccountCollection::FindAccountIndexByName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (EqualsNoCase(m_Accounts[static_cast<std::size_t>(i)]->GetName(), name))
            return i;
    }
    return -1;
}

CQBXMailAccount* CQBXMailAccountCollection::FindAccountByName(const std::string& name)
{
    return GetAccountSafe(FindAccountIndexByName(name));
}

int CQBXMailAccountCollection::FindAccountIndex(const CQBXMailAccount* pAccount) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_Accounts[static_cast<std::size_t>(i)].get() == pAccount)
            return i;
    }
    return -1;
}

int CQBXMailAccountCollection::FindAccountIndexByEMail(const std::string& text) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (EqualsNoCase(m_Accounts[static_cast<std::size_t>(i)]->GetOwnerName(), text))
            return i;
    }
    const std::string address = GetMailAddress(text);
    for (int i = 0; i < GetCount(); ++i) {
        if (EqualsNoCase(m_Accounts[static_cast<std::size_t>(i)]->GetAddress(), address))
            return i;
    }
    return -1;
}

CQBXMailAccount* CQBXMailAccountCollection::FindAccountByEMail(const std::string& text)
{
    return GetAccountSafe(FindAccountIndexByEMail(text));
}

bool CQBXMailAccountCollection::SetDefaultAccount(const CQBXMailAccount* pAccount)
{
    int index = FindAccountIndex(pAccount);
    if (index < 0)
        return false;
    m_nDefaultIndex = index;
    return true;
}

bool CQBXMailAccountCollection::SetDefaultAccountIndex(int index)
{
    if (index < -1 || index >= GetCount())
        return false;
    m_nDefaultIndex = index;
    return true;
}

bool CQBXMailAccountCollection::Serialize(CIniFile& ini)
{
    ini.SetSection(kAccountsSection);
    if (ini.IsStoring()) {
        std::string defaultName = GetDefaultAccount() ? GetDefaultAccount()->GetName() : std::string();
        if (GetDefaultAccount())
            ini.Serialize("Default", defaultName, std::string());
        for (int i = 0; i < GetCount(); ++i) {
            std::string name = m_Accounts[static_cast<std::size_t>(i)]->GetName();
            ini.Serialize(("Account" + std::to_string(i)).c_str(), name, std::string());
        }
        // A file that listed more accounts before a removal loses the names
        // beyond the list: read again they would bring the account back.
        for (int i = GetCount(); ini.IsKeyExists(("Account" + std::to_string(i)).c_str()); ++i) {
            std::string none;
            ini.Serialize(("Account" + std::to_string(i)).c_str(), none, std::string());
        }
        ini.Serialize("Next Account", m_nNextAccountID, 0);
        for (const auto& pAccount : m_Accounts)
            pAccount->Serialize(ini);
        return true;
    }
    std::string defaultName;
    ini.Serialize("Default", defaultName, std::string());
    std::vector<std::string> names;
    int nDefault = -1;
    for (int i = 0;; ++i) {
        const std::string key = "Account" + std::to_string(i);
        if (!ini.IsKeyExists(key.c_str()))
            break;
        std::string name;
        ini.Serialize(key.c_str(), name, std::string());
        if (name.empty())
            continue;
        names.push_back(name);
        if (name == defaultName)
            nDefault = i;
    }
    if (nDefault >= 0)
        m_nDefaultIndex = nDefault;
    for (const std::string& name : names) {
        m_Accounts.push_back(std::make_unique<CQBXMailAccount>());
        Added(GetCount() - 1);
        m_Accounts.back()->SetName(name);
    }
    ini.Serialize("Next Account", m_nNextAccountID, 0);
    for (const auto& pAccount : m_Accounts) {
        pAccount->Serialize(ini);
        if (pAccount->GetAccountID() == -1)
            pAccount->SetAccountID(++m_nNextAccountID);
    }
    return true;
}

// --- The crash-report account ----------------------------------------------------------------------------

std::string GetTechMailAddress(CIniFile& ini)
{
    std::string address;
    if (!ini.IsStoring() && ini.SetSection(kCrashReportSection))
        ini.Serialize("Address", address, std::string());
    return address;
}

bool GetTechMailAccount(CQBXMailAccount& account, CIniFile& ini)
{
    const std::string address = GetTechMailAddress(ini);
    if (address.empty())
        return false;
    std::string server, login, password, relay;
    int incomingPort = 995;
    int outgoingPort = 465;
    ini.Serialize("POP3Server", server, std::string());
    ini.Serialize("POP3ServerUser", login, std::string());
    ini.SerializeEncrypted("POP3ServerPassword", password);
    ini.Serialize("SMTPServer", relay, std::string());
    ini.Serialize("POP3Port", incomingPort, 995);
    ini.Serialize("SMTPPort", outgoingPort, 465);
    if (relay.empty()) {
        ui::ClearSecret(password);
        return false;
    }
    account.SetAccountID(kTechAccountID);
    account.SetName(address);
    account.SetAddress(address);
    account.SetUserName("Send crash report");
    account.SetPOP3Server(true);
    account.SetIncomingServer(server);
    account.SetIncomingLogin(login);
    account.SetIncomingPassword(password);
    account.SetIncomingPort(incomingPort);
    account.SetIncomingServerUsesSSL(true);
    account.SetOutgoingServer(relay);
    account.SetOutgoingPort(outgoingPort);
    account.SetOutgoingServerUsesSSL(true);
    account.SetAuthenticationType(1);
    ui::ClearSecret(password);
    return true;
}
