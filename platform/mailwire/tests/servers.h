// Real mail servers for the mail tests and benchmarks: dovecot (POP3 with
// STLS, and POP3S) and an aiosmtpd SMTP server run by Debian's own python3,
// each started on 127.0.0.1 with free ports in a folder of its own and
// stopped (by its own process id) when the object goes, also when a test
// fails. A test CA and server certificates are made with openssl. Errors
// throw std::runtime_error. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace mailtest {

// Runs a program (no shell) and waits for it; its output goes to the file,
// or nowhere. The exit code, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = {});

// A port of 127.0.0.1 that nothing listens on at the moment.
int FindFreePort();

// A listening socket on 127.0.0.1, at a port the system chose.
int ListenOnLoopback(int& port);

// A folder for a server of its own, readable by the users servers switch
// to; removed with the object.
class CServerFolder {
public:
    explicit CServerFolder(const std::string& hint);
    ~CServerFolder();
    CServerFolder(const CServerFolder&) = delete;
    CServerFolder& operator=(const CServerFolder&) = delete;
    const std::string& GetPath() const { return m_sPath; }

private:
    std::string m_sPath;
};

// A CA and two server certificates it signed: one for 127.0.0.1 (and no
// other name), one for "other.invalid". Made once per process.
struct CTestCertificates {
    std::string caFile;
    std::string serverCert;
    std::string serverKey;
    std::string otherCert;
    std::string otherKey;

    static const CTestCertificates& Get();
};

class CDovecotServer {
public:
    // certificate/key: what POP3S and STLS present; empty for the default
    // test certificate for 127.0.0.1.
    explicit CDovecotServer(const std::string& certificate = {}, const std::string& key = {});
    ~CDovecotServer();
    CDovecotServer(const CDovecotServer&) = delete;
    CDovecotServer& operator=(const CDovecotServer&) = delete;

    int GetPort() const { return m_nPort; }
    int GetTlsPort() const { return m_nTlsPort; }

    // A user with an empty mailbox; it logs in with PLAIN or LOGIN.
    void AddUser(const std::string& user, const std::string& password);
    // Drops a message into the user's mailbox; messages are served in the
    // order they were added.
    void AddMessage(const std::string& user, const std::string& bytes);
    // The messages in the mailbox now, in the order they were added.
    std::vector<std::string> GetMessages(const std::string& user) const;
    // The unique IDs dovecot gives the messages, from its own UID list.
    std::vector<std::string> GetUids(const std::string& user) const;
    // Dovecot's log so far.
    std::string GetLog() const;
    // How many times the user logged in so far.
    int CountLogins(const std::string& user) const;
    // The configuration file, for doveadm.
    std::string GetConfigPath() const { return m_folder.GetPath() + "/dovecot.conf"; }

private:
    std::string MailDir(const std::string& user) const;
    std::string MakeConfig(const std::string& dir, const std::string& certificate, const std::string& key) const;

    CServerFolder m_folder;
    int m_nPort = 0;
    int m_nTlsPort = 0;
    int m_nMessages = 0;
    long m_nMasterPid = 0;
};

class CSmtpServer {
public:
    struct Options {
        // When set, AUTH is required with this user and password (also on
        // a plain connection).
        std::string user;
        std::string password;
        // Offer STARTTLS and require it.
        bool startTls = false;
    };
    struct Received {
        std::string sender;
        std::vector<std::string> recipients;
        std::string content;
        std::string peer;  // the client's address and port: one per connection
    };

    // refuseText: messages whose bytes hold it are refused with 554.
    explicit CSmtpServer(const Options& options, const std::string& refuseText = {});
    ~CSmtpServer();
    CSmtpServer(const CSmtpServer&) = delete;
    CSmtpServer& operator=(const CSmtpServer&) = delete;

    int GetPort() const { return m_nPort; }
    std::vector<Received> GetReceived() const;

private:
    CServerFolder m_folder;
    int m_nPort = 0;
    long m_nPid = 0;
};

}  // namespace mailtest
