#include "components/converter/elements/OldMailAccounts.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/OldIniFile.h"
#include "components/converter/elements/ZFile.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/mail/QBXMailAccount.h"
#include "platform/logbook/logbook.h"

#include <memory>

namespace old_qb {

namespace {

constexpr const char* kDefaultStoredPasswordKey = "9126350";

}  // namespace

std::string StoredPasswordKey(const CQBXOptions* pOptions)
{
    std::string key;
    if (pOptions && pOptions->GetText("Converter", "StoredPasswordKey", key) && !key.empty())
        return key;
    return kDefaultStoredPasswordKey;
}

std::string EncodeStoredPassword(const std::string& password, const std::string& key)
{
    if (password.empty())
        return {};
    std::string block = password;
    block.resize((password.size() + 7) / 8 * 8, '\0');
    auto* bytes = reinterpret_cast<BYTE*>(block.data());
    if (!DesEncryptBuffer(bytes, bytes, block.size(), OldPasswordKeyBytes(key)))
        return {};
    std::string out;
    out.reserve(block.size() * 2);
    for (unsigned char b : block) {
        out += static_cast<char>('A' + (b >> 4));
        out += static_cast<char>('A' + (b & 15));
    }
    return out;
}

std::string DecodeStoredPassword(const std::string& stored, const std::string& key)
{
    const std::size_t n = stored.size() / 2;
    // Only whole blocks of letters 'A' to 'P' can be a stored password.
    if (n == 0 || n % 8 != 0)
        return {};
    std::string block(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const int high = stored[2 * i] - 'A';
        const int low = stored[2 * i + 1] - 'A';
        if (high < 0 || high > 15 || low < 0 || low > 15)
            return {};
        block[i] = static_cast<char>(high * 16 + low);
    }
    auto* bytes = reinterpret_cast<BYTE*>(block.data());
    if (!DesDecryptBuffer(bytes, bytes, block.size(), OldPasswordKeyBytes(key)))
        return {};
    return block.substr(0, block.find('\0'));
}

bool COldMailAccounts::ReadAccount(COldMailAccount& a, COldIniFile& ini, const std::string& passwordKey)
{
    if (ini.SetSection("MailAccount_" + a.name) < 0)
        return false;
    auto number = [&](const char* key, std::int32_t& value, int def) {
        int v = def;
        ini.Serialize(key, v, def);
        value = v;
    };
    auto password = [&](const char* key, std::string& value) {
        std::string stored;
        ini.Serialize(key, stored, "");
        value = stored.empty() ? std::string() : DecodeStoredPassword(stored, passwordKey);
    };
    ini.Serialize("POP3Server", a.incomingServer, "");
    ini.Serialize("POP3ServerUser", a.incomingLogin, "");
    number("POP3RememberPassword", a.rememberIncomingPassword, 1);
    if (a.rememberIncomingPassword != 0)
        password("POP3ServerPassword", a.incomingPassword);
    ini.Serialize("SMTPServer", a.outgoingServer, "");
    ini.Serialize("UserAddress", a.address, "");
    ini.Serialize("UserName", a.userName, "");
    ini.Serialize("UserReplyTo", a.replyTo, "");
    WORD port = 110;
    ini.Serialize("POP3Port", port, 110);
    a.incomingPort = port;
    port = 25;
    ini.Serialize("SMTPPort", port, 25);
    a.outgoingPort = port;
    DWORD timeout = 30000;
    ini.Serialize("Timeout", timeout, 30000);
    a.timeout = timeout;
    number("LeaveOnServer", a.leaveOnServer, 0);
    number("UseSPA", a.incomingSPA, 0);
    number("SMTPAuth", a.outgoingAuthentication, 0);
    ini.Serialize("SMTPServerUser", a.outgoingLogin, "");
    number("SMTPRememberPassword", a.rememberOutgoingPassword, 1);
    number("SMTPUseSPA", a.outgoingSPA, 0);
    number("POP3UseSSL", a.incomingSSL, 0);
    number("SMTP3UseSSL", a.outgoingSSL, 0);
    number("ConnectIfNoInetConnection", a.connectWithoutInternet, 1);
    number("POProtocol", a.protocol, 0);
    if (a.rememberOutgoingPassword != 0)
        password("SMTPServerPassword", a.outgoingPassword);
    ini.Serialize("RASConnection", a.connectionName, "Local Area Network");
    if (a.connectionName.empty())
        a.connectionName = "Local Area Network";
    number("Wait4DialUpConnection", a.waitForDialUp, 0);
    number("IncludeIntoReceiveAll", a.includeInReceiveAll, 1);
    number("AutoCheck", a.autoCheck, 0);
    number("AutoCheckFreq", a.autoCheckFrequency, 10);
    number("RemoveFromServer", a.removeFromServer, 0);
    number("PeriodToKeepMessages", a.periodToKeepMessages, 7);
    ini.Serialize("SignatureBegin", a.signatureBegin, "");
    ini.Serialize("SignatureEnd", a.signatureEnd, "");
    number("ReceivingFailed", a.receivingFailed, 0);
    number("KeepLastNMails", a.keepLastNMails, 0);
    number("LastNMails", a.lastNMails, 0);
    return true;
}

bool COldMailAccounts::Read(COldIniFile& ini, const std::string& passwordKey)
{
    m_accounts.clear();
    m_nDefault = -1;
    m_bSection = ini.SetSection("MailAccounts") >= 0;
    if (!m_bSection)
        return false;
    std::string defaultName;
    ini.Serialize("Default", defaultName, "");
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string name;
        ini.Serialize(("Account" + std::to_string(i)).c_str(), name, "");
        if (name.empty())
            break;
        names.push_back(name);
    }
    m_accounts.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_accounts[i].name = names[i];
        if (!ReadAccount(m_accounts[i], ini, passwordKey))
            QBX_CONVLOG("No section of the old mail account " << names[i]);
        if (names[i] == defaultName)
            m_nDefault = static_cast<int>(i);
    }
    if (m_nDefault < 0 && !m_accounts.empty())
        m_nDefault = static_cast<int>(m_accounts.size()) - 1;
    return true;
}

void COldMailAccounts::ConvertOut(CQBXMailAccountCollection& accounts) const
{
    accounts.Clear();
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        const COldMailAccount& a = m_accounts[i];
        auto p = std::make_unique<CQBXMailAccount>();
        p->SetName(a.name);
        p->SetIncomingServer(a.incomingServer);
        p->SetIncomingLogin(a.incomingLogin);
        p->SetRememberIncomingPassword(a.rememberIncomingPassword != 0);
        p->SetIncomingPassword(a.incomingPassword);
        p->SetOutgoingServer(a.outgoingServer);
        p->SetAddress(a.address);
        p->SetUserName(a.userName);
        p->SetReplyTo(a.replyTo);
        p->SetIncomingPort(a.incomingPort);
        p->SetOutgoingPort(a.outgoingPort);
        p->SetTimeout(static_cast<std::int32_t>(a.timeout));
        p->SetStoreMessagesOnServer(a.leaveOnServer != 0);
        p->SetIncomingServerUsesSPA(a.incomingSPA != 0);
        p->SetAuthenticationType(a.outgoingAuthentication);
        p->SetOutgoingLogin(a.outgoingLogin);
        p->SetOutgoingPassword(a.outgoingPassword);
        p->SetRememberOutgoingPassword(a.rememberOutgoingPassword != 0);
        p->SetOutgoingServerUsesSPA(a.outgoingSPA != 0);
        p->SetIncomingServerUsesSSL(a.incomingSSL != 0);
        p->SetOutgoingServerUsesSSL(a.outgoingSSL != 0);
        p->SetConnectIfNoInetConnection(a.connectWithoutInternet != 0);
        p->SetPOP3Server(a.protocol == 0);
        p->SetConnectionName(a.connectionName);
        p->SetWaitForDialupConnection(a.waitForDialUp != 0);
        p->SetIncludeIntoReceiveAll(a.includeInReceiveAll != 0);
        p->SetAutoReceiveMail(a.autoCheck != 0);
        p->SetAutoReceiveTimeout(a.autoCheckFrequency);
        p->SetDaysToKeepMessage(a.removeFromServer != 0 ? a.periodToKeepMessages : 0);
        p->SetSignatureBegin(a.signatureBegin);
        p->SetSignatureEnd(a.signatureEnd);
        p->SetKeepLastNMails(a.keepLastNMails);
        p->SetLastNMails(a.lastNMails);
        CQBXMailAccount* pAdded = p.get();
        accounts.AddAccount(std::move(p));
        if (static_cast<int>(i) == m_nDefault)
            accounts.SetDefaultAccount(pAdded);
    }
}

}  // namespace old_qb
