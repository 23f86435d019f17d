// The mail accounts of the previous generation's settings file (section
// "MailAccounts" listing "Account0", "Account1"... up to the first gap and
// the "Default" one; one section "MailAccount_" + name each) and their
// conversion into the document's current accounts. Their passwords, and
// those of old deliveries, are stored as triple DES under the converter's
// stored-password key, two letters 'A' to 'P' a byte. Runs on the
// converting thread. No password is logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQBXMailAccountCollection;
class CQBXOptions;

namespace old_qb {

class COldIniFile;

// The key old stored passwords were written under: the options' "Converter"
// / "StoredPasswordKey" when set, else the old program's own.
std::string StoredPasswordKey(const CQBXOptions* pOptions);
// Empty for an empty password or one that does not decode.
std::string DecodeStoredPassword(const std::string& stored, const std::string& key);
std::string EncodeStoredPassword(const std::string& password, const std::string& key);

struct COldMailAccount {
    std::string name;
    std::string incomingServer, incomingLogin, incomingPassword;
    std::int32_t rememberIncomingPassword = 1;
    std::string outgoingServer, address, userName, replyTo;
    std::uint16_t incomingPort = 110;
    std::uint16_t outgoingPort = 25;
    std::uint32_t timeout = 30000;
    std::int32_t leaveOnServer = 0, incomingSPA = 0, outgoingAuthentication = 0;
    std::string outgoingLogin, outgoingPassword;
    std::int32_t rememberOutgoingPassword = 1, outgoingSPA = 0, incomingSSL = 0, outgoingSSL = 0;
    std::int32_t connectWithoutInternet = 1, protocol = 0;
    std::string connectionName = "Local Area Network";
    std::int32_t waitForDialUp = 0, includeInReceiveAll = 1, autoCheck = 0, autoCheckFrequency = 10;
    std::int32_t removeFromServer = 0, periodToKeepMessages = 7;
    std::string signatureBegin, signatureEnd;
    std::int32_t receivingFailed = 0, keepLastNMails = 0, lastNMails = 0;
};

class COldMailAccounts {
public:
    // False when the file has no "MailAccounts" section (the list is then
    // empty). An account without its own section keeps the defaults above.
    bool Read(COldIniFile& ini, const std::string& passwordKey);
    // The collection becomes the old accounts, in order, with the default.
    void ConvertOut(CQBXMailAccountCollection& accounts) const;

    const std::vector<COldMailAccount>& GetAccounts() const { return m_accounts; }
    int GetDefault() const { return m_nDefault; }
    bool HasSection() const { return m_bSection; }

private:
    static bool ReadAccount(COldMailAccount& account, COldIniFile& ini, const std::string& passwordKey);

    std::vector<COldMailAccount> m_accounts;
    int m_nDefault = -1;
    bool m_bSection = false;
};

}  // namespace old_qb
