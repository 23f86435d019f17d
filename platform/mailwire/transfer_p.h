// Implementation only, not part of mailwire's face: one connection to a
// POP3 or SMTP server over libcurl, which the receiving and the sending
// session are built on. libcurl connects, secures and logs in; after that a
// POP3 link speaks the protocol itself on libcurl's connection, so that
// commands may go ahead of their answers (RFC 2449 pipelining) when the
// server offers it. The link makes exactly one connection: once it is
// open, any attempt of libcurl to connect again is refused and the link is
// lost. Every transfer watches the process-wide aborter; an abort cuts the
// connection off at once, so that nothing more reaches the server (no QUIT).
// Used by the session's thread only.
#pragma once

#include "platform/mailwire/mailwire.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mailwire::detail {

enum class Protocol { Pop3, Smtp };

struct ServerSettings {
    Protocol protocol = Protocol::Pop3;
    std::string server;
    std::string userName;
    std::string password;
    long port = 0;
    bool useSsl = false;
    bool allowPlainPassword = true;
    bool useSpa = false;
    long timeoutMs = 0;
    CBRnTlsMode tlsMode = CBRnTlsMode::ByPort;
    std::string caFile;

    ServerSettings() = default;
    ServerSettings(const ServerSettings&) = default;
    ServerSettings& operator=(const ServerSettings&) = default;
    ~ServerSettings();
};

class CCurlLink {
public:
    explicit CCurlLink(ServerSettings settings);
    ~CCurlLink();
    CCurlLink(const CCurlLink&) = delete;
    CCurlLink& operator=(const CCurlLink&) = delete;

    // Connects, secures the connection as the settings ask and logs in.
    HRESULT Open();
    // A command answered by one line (NOOP, DELE n).
    HRESULT Command(const std::string& command);
    // A command answered with data (LIST, UIDL, TOP, RETR); more than limit
    // bytes fail. The bytes count towards the progress bar against expected.
    HRESULT Fetch(const std::string& command, std::string& data, std::size_t limit, std::uint64_t expected);

    // POP3 only: a command sent now whose answer is read later, in the order
    // sent, by ReadAnswer (multiLine: answered with data).
    HRESULT Send(const std::string& command, bool multiLine);
    // Commands sent at once, in order, each answered as Send's (with data
    // when multiLine).
    HRESULT SendAll(const std::vector<std::string>& commands, bool multiLine);
    // The answer to the oldest command sent and not yet answered; data null
    // for a one-line answer.
    HRESULT ReadAnswer(std::string* data, std::size_t limit, std::uint64_t expected);
    // Moves the progress bar to the end of the message just read.
    void ReportDone();
    // How many sent commands wait for their answers.
    std::size_t GetPendingAnswers() const;
    // Whether the server takes commands ahead of their answers.
    bool CanPipeline() const;
    // One mail transaction (SMTP).
    HRESULT SendMail(const std::string& sender, const std::vector<std::string>& recipients,
                     const std::string& data);
    // Ends politely (QUIT), then closes; closes without QUIT when the link is
    // no longer usable or the aborter is signalled.
    void Close();
    // Closes without a word to the server.
    void Drop();
    // Cuts the connection off after the aborter was signalled; every later
    // transfer fails with E_ABORT.
    void Abort();

    // Fails with E_ABORT when the aborter is signalled (and then aborts the
    // link), with E_FAIL when the connection is gone; S_OK otherwise.
    HRESULT CheckUsable();

    // Whether commands can still go on this connection.
    bool IsUsable() const;
    bool IsAborted() const;
    const std::string& GetErrorText() const;
    // The server's answer lines while the link opened (for SMTP, the EHLO
    // capabilities).
    const std::vector<std::string>& GetOpeningLines() const;
    void SetProgressBar(CMailTransferProgressBarGeneric* bar);
    void SetMaxReceiveSpeed(long long bytesPerSecond);

private:
    HRESULT OpenPop3();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

struct SessionAccess {
    static ServerSettings GetSettings(const CBRnAccountBase& account, Protocol protocol);
    static void SetConnectionError(CBRnAccountBase& account, std::string text);
    static std::unique_ptr<CBRnReceivingSession> MakeReceivingSession(std::unique_ptr<CCurlLink> link);
    static std::unique_ptr<CBRnSendingSession> MakeSendingSession(std::unique_ptr<CCurlLink> link);
    static CCurlLink& GetLink(CBRnReceivingSession& session);
};

struct ProgressAccess {
    static void Report(CMailTransferProgressBarGeneric* bar, std::uint64_t done, std::uint64_t total)
    {
        if (bar)
            bar->ReportBytes(done, total);
    }
};

// Starts a session of either kind: checks the account, opens the link and
// keeps the reason of a failure in the account.
HRESULT OpenLink(CBRnAccountBase& account, Protocol protocol, std::unique_ptr<CCurlLink>& link);

}  // namespace mailwire::detail
