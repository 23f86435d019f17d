// CQBXMailAccount: one mailbox the mailer receives from over POP3 and sends
// through over SMTP: the user's name and addresses, the two servers with
// their logins, passwords, ports and switches, time-out, dial-up behaviour,
// automatic receipt, how long mail stays on the server, the signatures.
// CQBXMailAccountCollection: the document's accounts, with the default one
// and the last identifier given out. Accounts live in the settings file
// (sections "MailAccounts" and "MailAccount_" + name), never in a data file.
// The thread that owns the model changes them; the mailer's threads read an
// account it handed them.
//
// Passwords: while the desktop's secret store answers, a remembered password
// is kept there (under the account's name) and the settings file holds no
// key for it; otherwise it is written in the settings file's enciphered
// form, which hides it from a glance only (the key is the program's own and
// known). The enciphered form is always read; a missing one is looked up in
// the store. A password that is not to be remembered leaves neither. No
// password is logged, traced or shown.
#pragma once

#include "corestore/tree/Content.h"

#include <memory>
#include <string>
#include <vector>

class CIniFile;

class CQBXMailAccount : public CContent {
public:
    CQBXMailAccount() = default;
    // Every member; no owner.
    CQBXMailAccount(const CQBXMailAccount& other);
    CQBXMailAccount& operator=(const CQBXMailAccount& other);
    // The passwords are wiped.
    ~CQBXMailAccount() override;
    void Copy(const CQBXMailAccount& other);

    // Reads or writes the account's section by the settings file's
    // direction; true.
    bool Serialize(CIniFile& ini);
    // The user name, a blank when it is not empty, and the address in angle
    // brackets.
    std::string GetOwnerName() const;

    std::int32_t GetAccountID() const { return m_nAccountID; }
    void SetAccountID(std::int32_t id) { m_nAccountID = id; }
    const std::string& GetName() const { return m_csName; }
    void SetName(const std::string& text) { m_csName = text; }
    const std::string& GetAddress() const { return m_csAddress; }
    void SetAddress(const std::string& text) { m_csAddress = text; }
    const std::string& GetUserName() const { return m_csUserName; }
    void SetUserName(const std::string& text) { m_csUserName = text; }
    const std::string& GetReplyTo() const { return m_csReplyTo; }
    void SetReplyTo(const std::string& text) { m_csReplyTo = text; }
    const std::string& GetSignatureBegin() const { return m_csSignatureBegin; }
    void SetSignatureBegin(const std::string& text) { m_csSignatureBegin = text; }
    const std::string& GetSignatureEnd() const { return m_csSignatureEnd; }
    void SetSignatureEnd(const std::string& text) { m_csSignatureEnd = text; }
    bool POP3Server() const { return m_bPOP3; }
    void SetPOP3Server(bool on) { m_bPOP3 = on; }
    const std::string& GetIncomingServer() const { return m_csIncomingServer; }
    void SetIncomingServer(const std::string& text) { m_csIncomingServer = text; }
    const std::string& GetIncomingLogin() const { return m_csIncomingLogin; }
    void SetIncomingLogin(const std::string& text) { m_csIncomingLogin = text; }
    const std::string& GetIncomingPassword() const { return m_csIncomingPassword; }
    void SetIncomingPassword(const std::string& text) { m_csIncomingPassword = text; }
    std::int32_t GetIncomingPort() const { return m_nIncomingPort; }
    void SetIncomingPort(std::int32_t port) { m_nIncomingPort = port; }
    std::int32_t GetTimeout() const { return m_nTimeout; }
    void SetTimeout(std::int32_t ms) { m_nTimeout = ms; }
    bool GetRememberIncomingPassword() const { return m_bRememberIncomingPassword; }
    void SetRememberIncomingPassword(bool on) { m_bRememberIncomingPassword = on; }
    bool GetIncomingServerUsesSPA() const { return m_bIncomingSPA; }
    void SetIncomingServerUsesSPA(bool on) { m_bIncomingSPA = on; }
    bool GetIncomingServerUsesSSL() const { return m_bIncomingSSL; }
    void SetIncomingServerUsesSSL(bool on) { m_bIncomingSSL = on; }
    // How a secure connection is made (0 by port, 1 TLS from the start, 2
    // STARTTLS), for both servers and a PEM file of further trusted certificates;
    // settings of this program only ("QuillboxTlsMode", "QuillboxCAFile").
    std::int32_t GetIncomingTlsMode() const { return m_nIncomingTlsMode; }
    void SetIncomingTlsMode(std::int32_t mode) { m_nIncomingTlsMode = mode; }
    const std::string& GetCAFile() const { return m_csCAFile; }
    void SetCAFile(const std::string& path) { m_csCAFile = path; }
    bool GetStoreMessagesOnServer() const { return m_bStoreOnServer; }
    void SetStoreMessagesOnServer(bool on) { m_bStoreOnServer = on; }
    std::int32_t GetDaysToKeepMessage() const { return m_nDaysToKeep; }
    void SetDaysToKeepMessage(std::int32_t days) { m_nDaysToKeep = days; }
    const std::string& GetOutgoingServer() const { return m_csOutgoingServer; }
    void SetOutgoingServer(const std::string& text) { m_csOutgoingServer = text; }
    const std::string& GetOutgoingLogin() const { return m_csOutgoingLogin; }
    void SetOutgoingLogin(const std::string& text) { m_csOutgoingLogin = text; }
    const std::string& GetOutgoingPassword() const { return m_csOutgoingPassword; }
    void SetOutgoingPassword(const std::string& text) { m_csOutgoingPassword = text; }
    std::int32_t GetOutgoingPort() const { return m_nOutgoingPort; }
    void SetOutgoingPort(std::int32_t port) { m_nOutgoingPort = port; }
    std::int32_t GetAuthenticationType() const { return m_nAuthenticationType; }
    void SetAuthenticationType(std::int32_t type) { m_nAuthenticationType = type; }
    bool GetOutgoingServerUsesSPA() const { return m_bOutgoingSPA; }
    void SetOutgoingServerUsesSPA(bool on) { m_bOutgoingSPA = on; }
    // Without TLS, whether the passwords may go to the servers in clear
    // ("QuillboxAllowPlainPassword"; an account of an older version, which
    // lacks the key, allows it). Accounts the user makes now do not, unless
    // asked to.
    bool GetAllowPlainPassword() const { return m_bAllowPlainPassword; }
    void SetAllowPlainPassword(bool on) { m_bAllowPlainPassword = on; }
    bool GetOutgoingServerUsesSSL() const { return m_bOutgoingSSL; }
    void SetOutgoingServerUsesSSL(bool on) { m_bOutgoingSSL = on; }
    bool GetRememberOutgoingPassword() const { return m_bRememberOutgoingPassword; }
    void SetRememberOutgoingPassword(bool on) { m_bRememberOutgoingPassword = on; }
    bool GetConnectIfNoInetConnection() const { return m_bConnectIfNoInet; }
    void SetConnectIfNoInetConnection(bool on) { m_bConnectIfNoInet = on; }
    bool GetWaitForDialupConnection() const { return m_bWaitForDialup; }
    void SetWaitForDialupConnection(bool on) { m_bWaitForDialup = on; }
    bool GetIncludeIntoReceiveAll() const { return m_bIncludeIntoReceiveAll; }
    void SetIncludeIntoReceiveAll(bool on) { m_bIncludeIntoReceiveAll = on; }
    bool GetAutoReceiveMail() const { return m_bAutoReceive; }
    void SetAutoReceiveMail(bool on) { m_bAutoReceive = on; }
    std::int32_t GetAutoReceiveTimeout() const { return m_nAutoReceiveTimeout; }
    void SetAutoReceiveTimeout(std::int32_t minutes) { m_nAutoReceiveTimeout = minutes; }
    const std::string& GetConnectionName() const { return m_csConnectionName; }
    void SetConnectionName(const std::string& text) { m_csConnectionName = text; }
    std::int32_t GetKeepLastNMails() const { return m_nKeepLastNMails; }
    void SetKeepLastNMails(std::int32_t n) { m_nKeepLastNMails = n; }
    std::int32_t GetLastNMails() const { return m_nLastNMails; }
    void SetLastNMails(std::int32_t n) { m_nLastNMails = n; }
    std::int32_t GetMessageCounter() const { return m_nMessageCounter; }
    void SetMessageCounter(std::int32_t n) { m_nMessageCounter = n; }

    // The connection name that means no dial-up connection.
    static constexpr char kLocalAreaNetwork[] = "Local Area Network";

private:
    // A remembered password: in the store when it answers (the key then
    // goes), else enciphered in the file; read from the file, else the store.
    void SerializePassword(CIniFile& ini, const char* pKey, std::string& password, bool bRemembered);

    std::int32_t m_nAccountID = 0;
    std::string m_csName;
    std::string m_csAddress;
    std::string m_csUserName;
    std::string m_csReplyTo;
    std::string m_csSignatureBegin;
    std::string m_csSignatureEnd;
    bool m_bPOP3 = true;
    std::string m_csIncomingServer;
    std::string m_csIncomingLogin;
    std::string m_csIncomingPassword;
    std::int32_t m_nIncomingPort = 110;
    std::int32_t m_nTimeout = 30000;
    bool m_bRememberIncomingPassword = true;
    bool m_bIncomingSPA = false;
    bool m_bIncomingSSL = false;
    std::int32_t m_nIncomingTlsMode = 0;
    std::string m_csCAFile;
    bool m_bStoreOnServer = false;
    std::int32_t m_nDaysToKeep = 0;
    std::string m_csOutgoingServer;
    std::string m_csOutgoingLogin;
    std::string m_csOutgoingPassword;
    std::int32_t m_nOutgoingPort = 25;
    std::int32_t m_nAuthenticationType = 0;
    bool m_bOutgoingSPA = false;
    bool m_bOutgoingSSL = false;
    bool m_bAllowPlainPassword = true;
    bool m_bRememberOutgoingPassword = false;
    bool m_bConnectIfNoInet = false;
    bool m_bWaitForDialup = false;
    bool m_bIncludeIntoReceiveAll = true;
    bool m_bAutoReceive = false;
    std::int32_t m_nAutoReceiveTimeout = 0;
    std::string m_csConnectionName;
    std::int32_t m_nKeepLastNMails = 0;
    std::int32_t m_nLastNMails = 0;
    std::int32_t m_nMessageCounter = 0;
};

class CQBXMailAccountCollection : private CContent {
public:
    // Notifications to the owner: an account was appended (its index in the
    // record's m_dwFlags), the collection was emptied.
    static constexpr QBX_NOTIFICATION QN_ACCOUNT_ADDED = static_cast<QBX_NOTIFICATION>(1);
    static constexpr QBX_NOTIFICATION QN_ACCOUNTS_EMPTIED = static_cast<QBX_NOTIFICATION>(3);

    CQBXMailAccountCollection() = default;
    ~CQBXMailAccountCollection() override;
    CQBXMailAccountCollection(const CQBXMailAccountCollection&) = delete;
    // Copies of the other's accounts (their identifiers kept), its default
    // and its next identifier.
    CQBXMailAccountCollection& operator=(const CQBXMailAccountCollection& other);

    using CContent::GetOwner;
    using CContent::SetOwner;

    virtual int GetCount() const { return static_cast<int>(m_Accounts.size()); }
    // An index outside raises std::out_of_range.
    virtual CQBXMailAccount& GetAccount(int index);
    virtual const CQBXMailAccount& GetAccount(int index) const;
    virtual int GetDefaultAccountIndex() const { return m_nDefaultIndex; }
    // The default, or null when there is none (or its index lies outside).
    virtual CQBXMailAccount* GetDefaultAccount();
    virtual const CQBXMailAccount* GetDefaultAccount() const;
    CQBXMailAccount* GetAccountSafe(int index);
    const CQBXMailAccount* GetAccountSafe(int index) const;

    // Takes the account and gives it the next identifier.
    void AddAccount(std::unique_ptr<CQBXMailAccount> pAccount);
    // Deletes every account; the default index and the next identifier stay.
    void Clear();
    // The first account of that name (letter case ignored) goes; the default
    // stays on the account it was (none when that one goes). False when
    // there is none.
    bool RemoveAccountByName(const std::string& name);
    CQBXMailAccount* FindAccountByID(std::int32_t id);
    int FindAccountIndexByID(std::int32_t id) const;
    CQBXMailAccount* FindAccountByName(const std::string& name);
    int FindAccountIndexByName(const std::string& name) const;
    int FindAccountIndex(const CQBXMailAccount* pAccount) const;
    // First an account whose owner name equals the text, else one whose
    // address equals the text's bare address (letter case ignored).
    CQBXMailAccount* FindAccountByEMail(const std::string& text);
    int FindAccountIndexByEMail(const std::string& text) const;
    // False, nothing changed, for an account of another collection.
    bool SetDefaultAccount(const CQBXMailAccount* pAccount);
    // An index in range or -1; false otherwise.
    bool SetDefaultAccountIndex(int index);
    std::int32_t GetNextAccountID() const { return m_nNextAccountID; }

    // Reads (into the accounts there are) or writes "MailAccounts" and every
    // account's section; true.
    bool Serialize(CIniFile& ini);

private:
    void Added(int index);

    std::vector<std::unique_ptr<CQBXMailAccount>> m_Accounts;
    int m_nDefaultIndex = -1;
    std::int32_t m_nNextAccountID = 1;
};

// The mailbox that receives crash reports: "Address" of the settings file's
// "CrashReport" section (empty when it is not set).
std::string GetTechMailAddress(CIniFile& ini);
// Fills a fresh account for sending crash reports from that section alone
// ("POP3Server", "POP3ServerUser", the enciphered "POP3ServerPassword",
// "SMTPServer", "POP3Port" (995) and "SMTPPort" (465)), over TLS: account
// 1000, name and address the crash-report address, user name "Send crash
// report", log in to the incoming server before sending. False, the account
// untouched, when no address or no outgoing server is set.
bool GetTechMailAccount(CQBXMailAccount& account, CIniFile& ini);
