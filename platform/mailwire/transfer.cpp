// Accounts and the one-connection link over libcurl's multi interface. The
// link drives each transfer itself, polling at short intervals, so that an
// abort request ends a transfer within a fraction of a second wherever it
// stands (connecting, waiting for an answer, receiving).
#include "platform/mailwire/transfer_p.h"

#include "platform/mailwire/mime_p.h"

#include "platform/curlcalls/curlcalls.h"
#include "platform/logbook/logbook.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mailwire::detail {

namespace {

// Turns an account's settings into one logged-in mail connection and moves commands, messages and
// progress over it. OpenLink checks the settings and hands out a CCurlLink only after Open
// succeeded. SMTP runs as libcurl transfers in Run, whose callbacks fill Impl; for POP3, libcurl
// connects and logs in, and then Send, SendAll and ReadAnswer speak the protocol themselves, with
// a queue of the answers still owed. The flags lost, aborted and closed are never cleared, so a
// link that failed has to be replaced by a new one.
constexpr long kDefaultTimeoutMs = 60000;
// The longest single wait, and so about the longest time an abort request goes unnoticed while a
// transfer stands still.
constexpr int kPollMs = 50;
// Together with the line length below this bounds what is kept of a server's answers; the product,
// 4,000,000 bytes, also limits the CAPA answer.
constexpr std::size_t kMaxServerLines = 2000;
constexpr std::size_t kMaxServerLineBytes = 2000;

// Room in the buffer for more bytes, never past the limit. A buffer that
// doubles would hold twice the limit just before it is refused, and a copy
// of a large buffer holds both: past an eighth of the limit the whole
// limit is taken at once (pages not yet written cost no memory), so that
// what is held stays within 1.2 times the limit.
void MakeRoom(std::string& data, std::size_t more, std::size_t limit)
{
    const std::size_t needed = data.size() + more;
    if (needed <= data.capacity())
        return;
    std::size_t next = std::max(needed, 2 * data.capacity());
    // With a limit of 80 MB, a capacity of 6 and a need of 7, doubling gives 12, which is past 80
    // / 8 = 10, so 80 is reserved at once.
    if (next > limit / 8)
        next = std::max(needed, limit);
    data.reserve(next);
}
// Longer than any answer line RFC 1939 allows, with room for careless servers.
constexpr std::size_t kMaxAnswerLineBytes = 64 * 1024;
// The most one receive asks for; ReceiveMore grows its buffer until this much fits behind the
// unread bytes.
constexpr std::size_t kReceiveChunk = 256 * 1024;

// explicit_bzero is used because a plain memset of memory about to be released may be optimized
// away. It must come before clear, after which the size is 0 and nothing would be overwritten.
void Wipe(std::string& text)
{
    if (!text.empty())
        ::explicit_bzero(text.data(), text.size());
    text.clear();
}

// The host becomes part of the URL built in the CCurlLink constructor, so characters with a
// meaning there, such as '/', '@', '?' and '#', are refused. 253 is the longest a DNS name can be.
bool IsHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    bool ipv6 = host.find(':') != std::string::npos;
    for (unsigned char c : host) {
        // A colon anywhere selects the IPv6 set, where ':' and the '%' of a zone pass but '_' does
        // not: "fe80::1%eth0" is accepted. The character is unsigned because isalnum is undefined
        // for negative values.
        bool ok = std::isalnum(c) || c == '.' || c == '-' || (ipv6 ? (c == ':' || c == '%') : c == '_');
        if (!ok)
            return false;
    }
    return true;
}

// Accepts "[::1]" as well as "::1".
std::string StripBrackets(const std::string& host)
{
    // The address is stored bare, and the CCurlLink constructor puts the brackets back for the
    // URL. "[]" becomes empty, which IsHostName then refuses.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

bool HasControlCharacters(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, the bytes of UTF-8 letters would be negative where char is signed and
        // count as control characters.
        unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// libcurl's global setup has to come before any handle is made, and call_once keeps links created
// at the same time from running it twice.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curlcalls::global_init(CURL_GLOBAL_DEFAULT); });
}

// OnSslContext treats the context it gets as OpenSSL's SSL_CTX, which holds only when libcurl was
// built with that library.
bool CurlUsesOpenSsl()
{
    const curl_version_info_data* info = curlcalls::version_info(CURLVERSION_NOW);
    return info && info->ssl_version && std::strstr(info->ssl_version, "OpenSSL") != nullptr;
}

}  // namespace

// Settings are copied and moved about; each object wipes its own password when it goes.
ServerSettings::~ServerSettings()
{
    Wipe(password);
}

}  // namespace mailwire::detail

using namespace mailwire::detail;

// ---------------------------------------------------------------- accounts

CBRnAccountBase::~CBRnAccountBase()
{
    Wipe(m_sPassword);
}

HRESULT CBRnAccountBase::put_Server(const std::string& server)
{
    // Brackets come off first because IsHostName does not accept them. A refused name leaves the
    // earlier server in place.
    std::string host = StripBrackets(server);
    if (!IsHostName(host))
        return E_INVALIDARG;
    m_sServer = host;
    return S_OK;
}

HRESULT CBRnAccountBase::put_UserName(const std::string& user)
{
    // A line break in the name could end a protocol command early. An empty name is accepted and
    // means no login, which OpenLink allows for SMTP but not for POP3.
    if (HasControlCharacters(user))
        return E_INVALIDARG;
    m_sUserName = user;
    return S_OK;
}

HRESULT CBRnAccountBase::put_Password(const std::string& password)
{
    // The password reaches libcurl as a C string, so a NUL would silently cut it short.
    if (password.find('\0') != std::string::npos)
        return E_INVALIDARG;
    // The old password is overwritten first, since the assignment may move to a new buffer and
    // release the old one with its contents.
    Wipe(m_sPassword);
    m_sPassword = password;
    return S_OK;
}

HRESULT CBRnAccountBase::put_Port(long port)
{
    // 0 is allowed and means that EffectivePort picks the port from the protocol and the TLS mode.
    if (port < 0 || port > 65535)
        return E_INVALIDARG;
    m_nPort = port;
    return S_OK;
}

HRESULT CBRnAccountBase::put_UseSSL(bool useSsl)
{
    m_bUseSsl = useSsl;
    return S_OK;
}

HRESULT CBRnAccountBase::put_UseSPA(bool useSpa)
{
    m_bUseSpa = useSpa;
    return S_OK;
}

HRESULT CBRnAccountBase::put_ConnectionTimeout(long milliseconds)
{
    // 0 is allowed and stands for the default of 60000 ms, filled in by the CCurlLink constructor.
    if (milliseconds < 0)
        return E_INVALIDARG;
    m_nTimeoutMs = milliseconds;
    return S_OK;
}

HRESULT CBRnAccountBase::put_AllowPlainPassword(bool allow)
{
    m_bAllowPlainPassword = allow;
    return S_OK;
}

HRESULT CBRnAccountBase::put_TlsMode(CBRnTlsMode mode)
{
    m_eTlsMode = mode;
    return S_OK;
}

HRESULT CBRnAccountBase::put_CAFile(const std::string& path)
{
    // Only the form of the path is checked here; whether the file can be read is asked in
    // OpenLink, when it is needed.
    if (HasControlCharacters(path))
        return E_INVALIDARG;
    m_sCaFile = path;
    return S_OK;
}

// Takes a snapshot, so that changing the account later does not affect a link that is already
// open.
ServerSettings SessionAccess::GetSettings(const CBRnAccountBase& account, Protocol protocol)
{
    ServerSettings settings;
    settings.protocol = protocol;
    settings.server = account.m_sServer;
    settings.userName = account.m_sUserName;
    settings.password = account.m_sPassword;
    settings.port = account.m_nPort;
    settings.useSsl = account.m_bUseSsl;
    settings.allowPlainPassword = account.m_bAllowPlainPassword;
    settings.useSpa = account.m_bUseSpa;
    settings.timeoutMs = account.m_nTimeoutMs;
    settings.tlsMode = account.m_eTlsMode;
    settings.caFile = account.m_sCaFile;
    return settings;
}

void SessionAccess::SetConnectionError(CBRnAccountBase& account, std::string text)
{
    account.m_sConnectionError = std::move(text);
}

// Goes from the cheap checks to the network, and leaves link null on every failure with the reason
// stored in the account. A link passed in is destroyed first, which ends its connection without
// QUIT.
HRESULT mailwire::detail::OpenLink(CBRnAccountBase& account, Protocol protocol, std::unique_ptr<CCurlLink>& link)
{
    link.reset();
    SessionAccess::SetConnectionError(account, {});
    ServerSettings settings = SessionAccess::GetSettings(account, protocol);
    // The reason has to live in the account because the link that failed does not outlast this
    // call.
    auto fail = [&](HRESULT hr, std::string text) {
        SessionAccess::SetConnectionError(account, std::move(text));
        return hr;
    };
    if (settings.server.empty())
        return fail(E_INVALIDARG, "The account names no server.");
    if (protocol == Protocol::Pop3 && settings.userName.empty())
        return fail(E_INVALIDARG, "The account names no user.");
    if (CMailAborter::IsProcessAborted())
        return fail(E_ABORT, "The transfer was aborted.");
    // TLS protects the password, and SPA logs in with NTLM, which does not send the password
    // itself; without either, the account must allow it expressly. The check comes before anything
    // is sent.
    if (!settings.useSsl && !settings.useSpa && !settings.userName.empty() && !settings.allowPlainPassword)
        return fail(E_ACCESSDENIED, "The password would go to " + settings.server +
                                        " in clear: the account uses no TLS and does not allow that.");
    if (!settings.caFile.empty()) {
        // Asked here so that the caller hears about the file rather than about a failed TLS
        // handshake.
        if (::access(settings.caFile.c_str(), R_OK) != 0)
            return fail(E_INVALIDARG, "The certificate file \"" + settings.caFile + "\" cannot be read.");
        if (!CurlUsesOpenSsl())
            return fail(E_NOTIMPL, "Further trusted certificates need libcurl built with OpenSSL.");
    }
    auto opened = std::make_unique<CCurlLink>(std::move(settings));
    HRESULT hr = opened->Open();
    if (FAILED(hr)) {
        // Copied before the link is destroyed, since the text belongs to it.
        std::string text = opened->GetErrorText();
        opened->Drop();
        return fail(hr, text);
    }
    link = std::move(opened);
    return S_OK;
}

// ---------------------------------------------------------------- the link

struct CCurlLink::Impl {
    ServerSettings settings;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // libcurl writes into this for as long as the handle has it, so it must live as long as easy.
    // Run empties it first, and Describe takes an empty buffer to mean that libcurl said nothing
    // more exact.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string url;
    std::string errorText;

    // Each transfer.
    std::vector<std::string> serverLines;
    std::string partialLine;
    // Borrowed from Fetch's caller for one transfer. While it is null, OnWrite refuses all body
    // data.
    std::string* sink = nullptr;
    std::size_t limit = 0;
    bool overflow = false;
    // The announced size for progress; 0 turns off progress by bytes received.
    std::uint64_t expected = 0;
    std::uint64_t received = 0;
    // Borrowed from SendMail's caller for one transfer.
    const std::string* upload = nullptr;
    std::size_t uploadPos = 0;
    CMailTransferProgressBarGeneric* bar = nullptr;

    std::vector<std::string> openingLines;
    // The sockets libcurl has opened through OnOpenSocket and not yet closed; connecting may try
    // several addresses, so there can be more than one.
    std::vector<curl_socket_t> sockets;
    long long maxReceiveSpeed = 0;

    // POP3 after the login, spoken here: what came and is not yet read, and
    // whether each command sent and not yet answered is answered with data.
    bool raw = false;
    bool pipelining = false;
    // Belongs to libcurl and is used here only to wait with poll; libcurl closes it.
    curl_socket_t socket = CURL_SOCKET_BAD;
    // Bytes inStart to inEnd of in: received straight into it.
    std::unique_ptr<char[]> in;
    std::size_t inCapacity = 0;
    std::size_t inStart = 0;
    std::size_t inEnd = 0;
    std::deque<bool> pending;

    // Set once connecting and logging in have succeeded; from then on OnOpenSocket refuses new
    // sockets.
    bool opened = false;
    bool refusedConnection = false;
    bool aborted = false;
    bool lost = false;
    // Set when Drop has freed the handles. A lost or aborted link is shut down but keeps them
    // until then.
    bool closed = false;

    long EffectivePort() const;
    bool UsesStartTls() const;
    HRESULT Run(bool opening, bool keepHandle = false);
    std::string Where() const { return settings.server + ":" + std::to_string(EffectivePort()); }
    HRESULT Refuse();
    HRESULT Lose(HRESULT hr, std::string text);
    HRESULT WaitFor(short events, std::chrono::steady_clock::time_point deadline);
    HRESULT SendRaw(const std::string& bytes);
    HRESULT ReceiveMore();
    HRESULT ReadLine(std::string& line);
    HRESULT ReadData(std::string& data, std::size_t limit);
    std::string Describe(CURLcode code) const;
    void ScrubSecrets(std::string& text) const;
    void CutOff();
    void Cleanup();

    static size_t OnWrite(char* data, size_t size, size_t count, void* user);
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* user);
    static curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* user, curl_socket_t socket);
    static CURLcode OnSslContext(CURL* easy, void* context, void* user);
};

// An explicit port wins. Otherwise POP3 gets 995 or 110 and SMTP 465 or 25, for implicit TLS or
// not. With TLS by port and port 0, UsesStartTls says no, so SMTP goes to 465.
long CCurlLink::Impl::EffectivePort() const
{
    if (settings.port > 0)
        return settings.port;
    bool implicit = settings.useSsl && !UsesStartTls();
    if (settings.protocol == Protocol::Pop3)
        return implicit ? 995 : 110;
    return implicit ? 465 : 25;
}

bool CCurlLink::Impl::UsesStartTls() const
{
    if (!settings.useSsl)
        return false;
    switch (settings.tlsMode) {
    case CBRnTlsMode::Implicit:
        return false;
    case CBRnTlsMode::StartTls:
        return true;
    case CBRnTlsMode::ByPort:
        break;
    }
    // Reads the setting and not EffectivePort, which calls this function and would recurse without
    // end for port 0.
    long port = settings.port;
    if (settings.protocol == Protocol::Pop3)
        return port == 110;
    return port == 25 || port == 587;
}

size_t CCurlLink::Impl::OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* impl = static_cast<Impl*>(user);
    size_t n = size * count;
    // Returning fewer bytes than were offered makes libcurl fail the transfer. The overflow flag
    // lets Describe give the real reason instead of a write error.
    if (!impl->sink || impl->sink->size() + n > impl->limit) {
        impl->overflow = true;
        return 0;
    }
    MakeRoom(*impl->sink, n, impl->limit);
    impl->sink->append(data, n);
    impl->received += n;
    if (impl->expected > 0)
        ProgressAccess::Report(impl->bar, impl->received, impl->expected);
    return n;
}

size_t CCurlLink::Impl::OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* impl = static_cast<Impl*>(user);
    size_t n = size * count;
    // Answers may arrive in pieces, so bytes gather in partialLine until a line break completes a
    // line.
    impl->partialLine.append(data, std::min(n, kMaxServerLineBytes));
    size_t eol;
    while ((eol = impl->partialLine.find('\n')) != std::string::npos) {
        std::string line = impl->partialLine.substr(0, eol);
        impl->partialLine.erase(0, eol + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Lines past the maximum are dropped without failing the transfer.
        if (impl->serverLines.size() < kMaxServerLines)
            impl->serverLines.push_back(std::move(line));
    }
    if (impl->partialLine.size() > kMaxServerLineBytes)
        impl->partialLine.clear();
    // The full count is returned even when bytes were cut off, since any other number would make
    // libcurl end the transfer.
    return n;
}

size_t CCurlLink::Impl::OnRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* impl = static_cast<Impl*>(user);
    if (!impl->upload)
        return 0;
    // At the end of the message this gives 0, which tells libcurl that the upload is complete.
    size_t n = std::min(size * count, impl->upload->size() - impl->uploadPos);
    std::memcpy(buffer, impl->upload->data() + impl->uploadPos, n);
    impl->uploadPos += n;
    // Counts bytes handed to libcurl, not bytes the server has accepted; SendMail reports the end
    // only after success.
    ProgressAccess::Report(impl->bar, impl->uploadPos, impl->upload->size());
    return n;
}

curl_socket_t CCurlLink::Impl::OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address)
{
    auto* impl = static_cast<Impl*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    if (impl->opened) {
        // A session is one connection: message numbers and pending deletions
        // belong to it and would not survive a second one.
        impl->refusedConnection = true;
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps programs started by this process from inheriting the connection. A
    // failure gives -1, which is also CURL_SOCKET_BAD.
    int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0)
        impl->sockets.push_back(fd);
    return fd;
}

int CCurlLink::Impl::OnCloseSocket(void* user, curl_socket_t socket)
{
    auto* impl = static_cast<Impl*>(user);
    // Taken off the list before it is closed: the system may give the number to another file at
    // once, and CutOff would then shut down a stranger's socket.
    impl->sockets.erase(std::remove(impl->sockets.begin(), impl->sockets.end(), socket), impl->sockets.end());
    return ::close(socket);
}

CURLcode CCurlLink::Impl::OnSslContext(CURL*, void* context, void* user)
{
    auto* impl = static_cast<Impl*>(user);
    // Added to the store that libcurl filled from the system's certificates.
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    if (!store || X509_STORE_load_file(store, impl->settings.caFile.c_str()) != 1) {
        // OpenSSL queues errors per thread, and one left behind could be mistaken for the failure
        // of a later call.
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

void CCurlLink::Impl::ScrubSecrets(std::string& text) const
{
    const std::string& secret = settings.password;
    // This also covers an account without a password: an empty text is found at every position,
    // and the loop would not end.
    if (secret.size() < 3)
        return;
    size_t pos;
    while ((pos = text.find(secret)) != std::string::npos)
        text.replace(pos, secret.size(), "***");
}

// Builds the message from the most specific cause known. A refused reconnect and an overflow come
// first, because libcurl's own text would speak only of a failed connect or write.
std::string CCurlLink::Impl::Describe(CURLcode code) const
{
    std::string where = settings.server + ":" + std::to_string(EffectivePort());
    std::string text;
    if (refusedConnection) {
        text = "The connection to " + where + " was lost; a session does not connect again.";
    } else if (overflow) {
        text = "The server " + where + " sent more data than a message may hold.";
    } else {
        text = errorBuffer[0] ? errorBuffer : curlcalls::easy_strerror(code);
        if (!opened)
            text = "Cannot connect to " + where + ": " + text;
        else
            text = "The server " + where + " failed: " + text;
    }
    // The server's own words, when it said no.
    for (auto it = serverLines.rbegin(); it != serverLines.rend(); ++it) {
        const std::string& line = *it;
        // Looked for from the newest line back, so the last refusal is quoted: "-ERR ..." for
        // POP3, and for SMTP a code that starts with 4 or 5, such as "530 ...".
        bool negative = settings.protocol == Protocol::Pop3
                            ? line.rfind("-ERR", 0) == 0
                            : line.size() >= 3 && (line[0] == '4' || line[0] == '5') && std::isdigit(static_cast<unsigned char>(line[1]));
        if (negative) {
            text += " The server answered: " + line;
            break;
        }
    }
    // The server's line is part of the text by now, and a server may repeat what it was sent.
    std::string scrubbed = text;
    ScrubSecrets(scrubbed);
    return scrubbed;
}

// Shuts the sockets down without closing them: libcurl still owns them and closes them through
// OnCloseSocket. Calling this again on the same sockets has no further effect.
void CCurlLink::Impl::CutOff()
{
    // Once shut down, a socket carries nothing more: libcurl's own closing
    // words (QUIT) go nowhere, and the server forgets the session.
    for (curl_socket_t fd : sockets)
        ::shutdown(fd, SHUT_RDWR);
}

// libcurl wants the easy handle out of the multi before either is freed. Freeing the multi closes
// the kept connection and calls OnCloseSocket, so Impl must still be whole here.
void CCurlLink::Impl::Cleanup()
{
    if (easy) {
        curlcalls::multi_remove_handle(multi, easy);
        curlcalls::easy_cleanup(easy);
        easy = nullptr;
    }
    if (multi) {
        curlcalls::multi_cleanup(multi);
        multi = nullptr;
    }
}

// Performs one transfer with the options now set on the easy handle. Success leaves the connection
// ready for the next one; an abort or a failure ends the link for good.
HRESULT CCurlLink::Impl::Run(bool opening, bool keepHandle)
{
    errorBuffer[0] = '\0';
    serverLines.clear();
    partialLine.clear();
    overflow = false;
    received = 0;
    if (HRESULT refused = Refuse(); refused != S_OK)
        return refused;
    curlcalls::multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        CURLMcode status = curlcalls::multi_perform(multi, &running);
        int queued = 0;
        // Finished transfers are collected before the running count is judged, since a transfer
        // that just ended also leaves it at 0.
        while (CURLMsg* message = curlcalls::multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        // Nothing runs and nothing reported an end, or the multi itself failed: without this the
        // loop would never finish.
        if (status != CURLM_OK || running == 0) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (CMailAborter::IsProcessAborted()) {
            aborted = true;
            break;
        }
        // Returns early when a socket is ready, so the interval delays only the look for an abort
        // request and not the transfer.
        curlcalls::multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    if (aborted) {
        // Shut down before the handle is removed, so that nothing libcurl may send while closing
        // reaches the server.
        CutOff();
        curlcalls::multi_remove_handle(multi, easy);
        errorText = "The transfer was aborted.";
        return E_ABORT;
    }
    // A connection made for our own commands stays with the handle's multi,
    // where curl_easy_send and curl_easy_recv find it.
    if (!(keepHandle && result == CURLE_OK))
        curlcalls::multi_remove_handle(multi, easy);
    long connects = 0;
    curlcalls::easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    // A transfer that succeeded over a new connection counts as failed too: the session's state
    // was tied to the first one.
    if (result == CURLE_OK && !opening && connects > 0) {
        refusedConnection = true;
        result = CURLE_COULDNT_CONNECT;
    }
    if (result == CURLE_OK) {
        errorText.clear();
        return S_OK;
    }
    errorText = Describe(result);
    // libcurl gives up a connection after any failure; so does the session.
    lost = true;
    CutOff();
    _brtrace_("mailwire: %s\n", errorText.c_str());
    // A refused login and a timeout get codes of their own so that callers can tell them from
    // other failures.
    switch (result) {
    case CURLE_LOGIN_DENIED:
        return E_ACCESSDENIED;
    case CURLE_OPERATION_TIMEDOUT:
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    default:
        return E_FAIL;
    }
}


// ---------------------------------------------------------------- POP3 spoken here

HRESULT CCurlLink::Impl::Refuse()
{
    // An abort is checked before a loss, so an aborted link keeps answering E_ABORT.
    if (aborted || CMailAborter::IsProcessAborted()) {
        aborted = true;
        CutOff();
        errorText = "The transfer was aborted.";
        return E_ABORT;
    }
    // opened is not asked for, because Run calls this for the opening transfer as well;
    // CheckUsable is the stricter check.
    if (closed || lost) {
        // The text gets its prefix once: the first call after a timeout turns "... no answer in
        // time." into "The session has ended: ...", and later calls leave that as it is.
        if (errorText.rfind("The session has ended", 0) != 0)
            errorText = "The session has ended: " +
                        (errorText.empty() ? std::string("its connection is closed.") : errorText);
        return E_FAIL;
    }
    return S_OK;
}

// Ends a POP3 session for one reason and gives hr back, so that callers can return its result
// directly.
HRESULT CCurlLink::Impl::Lose(HRESULT hr, std::string text)
{
    // Answers may be missing or out of step now: nothing more goes on this
    // connection.
    lost = true;
    pending.clear();
    CutOff();
    ScrubSecrets(text);
    errorText = std::move(text);
    _brtrace_("mailwire: %s\n", errorText.c_str());
    return hr;
}

// Waits in slices of at most kPollMs and looks for an abort request between them. The deadline is
// the caller's, so several waits within one send or receive share the same time.
HRESULT CCurlLink::Impl::WaitFor(short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (CMailAborter::IsProcessAborted()) {
            aborted = true;
            CutOff();
            errorText = "The transfer was aborted.";
            return E_ABORT;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return Lose(HRESULT_FROM_WIN32(ERROR_TIMEOUT), "The server " + Where() + " failed: no answer in time.");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, kPollMs)));
        // Also true when the socket has an error or was hung up; the send or receive that follows
        // then reports the exact cause.
        if (ready > 0)
            return S_OK;
        // A signal that interrupts poll is no failure; the loop just waits again.
        if (ready < 0 && errno != EINTR)
            return Lose(E_FAIL, "The server " + Where() + " failed: " + std::strerror(errno));
    }
}

HRESULT CCurlLink::Impl::SendRaw(const std::string& bytes)
{
    std::size_t sent = 0;
    // One deadline covers all the bytes; partial progress does not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.timeoutMs);
    while (sent < bytes.size()) {
        std::size_t n = 0;
        const CURLcode code = curlcalls::easy_send(easy, bytes.data() + sent, bytes.size() - sent, &n);
        if (code == CURLE_OK) {
            sent += n;
            continue;
        }
        if (code != CURLE_AGAIN)
            return Lose(E_FAIL, "The server " + Where() + " failed: " + curlcalls::easy_strerror(code));
        if (HRESULT hr = WaitFor(POLLOUT, deadline); FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Adds the bytes of one successful receive behind inEnd. The buffer may be moved or replaced, so
// pointers into it are void after this call; ReadLine and ReadData work theirs out anew each time.
HRESULT CCurlLink::Impl::ReceiveMore()
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(settings.timeoutMs);
    // Unread bytes move to the front only when at least half of the used part has been read, which
    // keeps the copying small against what was consumed. With inStart 200 and inEnd 300, the 100
    // unread bytes move to 0.
    if (inStart > 0 && inStart * 2 >= inEnd) {
        std::memmove(in.get(), in.get() + inStart, inEnd - inStart);
        inEnd -= inStart;
        inStart = 0;
    }
    std::size_t chunk = kReceiveChunk;
    // A twentieth of a second's worth per receive: 100000 bytes a second gives chunks of 5000,
    // each stretched to 50 ms below. It is at least 1, since a receive of 0 bytes would look like
    // a closed connection.
    if (maxReceiveSpeed > 0)
        chunk = std::min(chunk, static_cast<std::size_t>(std::max<long long>(1, maxReceiveSpeed / 20)));
    if (inCapacity - inEnd < chunk) {
        // At least doubling keeps the number of copies low as the buffer grows; the first call
        // allocates one chunk.
        const std::size_t capacity = std::max(inCapacity * 2, inEnd + chunk);
        auto grown = std::make_unique<char[]>(capacity);
        if (inEnd > 0)
            std::memcpy(grown.get(), in.get(), inEnd);
        in = std::move(grown);
        inCapacity = capacity;
    }
    // Receives first and waits only on CURLE_AGAIN: TLS may already hold decrypted bytes that poll
    // on the socket would not show.
    for (;;) {
        std::size_t n = 0;
        const CURLcode code = curlcalls::easy_recv(easy, in.get() + inEnd, chunk, &n);
        if (code == CURLE_OK) {
            // Success with no bytes means that the server closed the connection.
            if (n == 0)
                return Lose(E_FAIL, "The connection to " + Where() + " was lost; a session does not connect again.");
            inEnd += n;
            break;
        }
        if (code != CURLE_AGAIN)
            return Lose(E_FAIL, "The server " + Where() + " failed: " + curlcalls::easy_strerror(code));
        if (HRESULT hr = WaitFor(POLLIN, deadline); FAILED(hr))
            return hr;
    }
    if (maxReceiveSpeed > 0) {
        // A test's slow line: each chunk takes its share of a second.
        const auto due = start + std::chrono::milliseconds(1000 / 20);
        while (std::chrono::steady_clock::now() < due) {
            if (CMailAborter::IsProcessAborted()) {
                aborted = true;
                CutOff();
                errorText = "The transfer was aborted.";
                return E_ABORT;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return S_OK;
}

// Hands out one line without its line end, which may be CRLF or a bare LF; bytes after it stay in
// the buffer for the next read.
HRESULT CCurlLink::Impl::ReadLine(std::string& line)
{
    for (;;) {
        const char* begin = in.get() + inStart;
        const std::size_t available = inEnd - inStart;
        if (const void* eol = std::memchr(begin, '\n', available)) {
            std::size_t length = static_cast<const char*>(eol) - begin;
            inStart += length + 1;
            if (length > 0 && begin[length - 1] == '\r')
                --length;
            line.assign(begin, length);
            return S_OK;
        }
        // Without this bound, a server that never ends its line would make the buffer grow
        // forever.
        if (available > kMaxAnswerLineBytes)
            return Lose(E_FAIL, "The server " + Where() + " failed: an answer line is too long.");
        if (HRESULT hr = ReceiveMore(); FAILED(hr))
            return hr;
    }
}

// The lines of a data answer up to the line of one dot, dot-stuffing taken
// off (RFC 1939, 3), line ends as they came.
HRESULT CCurlLink::Impl::ReadData(std::string& data, std::size_t limit)
{
    // The data begins right after the status line. The flag carries over from one receive to the
    // next, since a line may be split between them.
    bool lineStart = true;
    std::uint64_t reported = 0;
    for (;;) {
        while (inStart < inEnd) {
            const char* p = in.get() + inStart;
            std::size_t available = inEnd - inStart;
            if (lineStart && p[0] == '.') {
                // "." or ".\r" at the end of what came may be the last line or the start of a
                // stuffed one, so at least three bytes are needed, except for ".\n".
                if (available < 3 && !(available == 2 && p[1] == '\n'))
                    break;   // the rest decides
                if (p[1] == '\n' || (p[1] == '\r' && p[2] == '\n')) {
                    inStart += p[1] == '\n' ? 2 : 3;
                    if (expected > 0)
                        ProgressAccess::Report(bar, received, expected);
                    return S_OK;
                }
                // A dot that does not end the data was added by the server: "..two" becomes
                // ".two".
                ++inStart;
                ++p;
                --available;
            }
            // Whole lines up to the next one that starts with a dot (or
            // the end of what came) go at once.
            const char* end = p + available;
            const char* run = end;
            bool atLineStart = false;
            // For "a\r\nb\r\n.\r\n" the run ends after "b\r\n" with atLineStart set, and the next
            // round finds the closing dot. Without a further line break everything up to the end
            // is taken and the next bytes continue the same line.
            for (const char* q = p;;) {
                const void* eol = std::memchr(q, '\n', static_cast<std::size_t>(end - q));
                if (!eol)
                    break;
                q = static_cast<const char*>(eol) + 1;
                if (q == end || *q == '.') {
                    run = q;
                    atLineStart = true;
                    break;
                }
            }
            const std::size_t take = static_cast<std::size_t>(run - p);
            // Checked before anything is appended, so data never grows past the limit.
            if (data.size() + take > limit) {
                overflow = true;
                return Lose(E_FAIL, "The server " + Where() + " sent more data than a message may hold.");
            }
            MakeRoom(data, take, limit);
            data.append(p, take);
            inStart += take;
            received += take;
            lineStart = atLineStart;
        }
        // Progress is reported once for each receive, not for each run of lines, and only when
        // something was added.
        if (expected > 0 && received != reported) {
            ProgressAccess::Report(bar, received, expected);
            reported = received;
        }
        if (HRESULT hr = ReceiveMore(); FAILED(hr))
            return hr;
    }
}

HRESULT CCurlLink::Send(const std::string& command, bool multiLine)
{
    Impl& impl = *m_pImpl;
    if (HRESULT hr = impl.Refuse(); FAILED(hr))
        return hr;
    // The answer is queued only after the whole command went out; when sending fails, Lose empties
    // the queue.
    if (HRESULT hr = impl.SendRaw(command + "\r\n"); FAILED(hr))
        return hr;
    impl.pending.push_back(multiLine);
    return S_OK;
}

// Puts all commands into one buffer, so that they go out together, and queues one expected answer
// for each. It does not ask CanPipeline itself; the caller has to.
HRESULT CCurlLink::SendAll(const std::vector<std::string>& commands, bool multiLine)
{
    Impl& impl = *m_pImpl;
    if (HRESULT hr = impl.Refuse(); FAILED(hr))
        return hr;
    std::string bytes;
    for (const std::string& command : commands)
        bytes.append(command).append("\r\n");
    if (HRESULT hr = impl.SendRaw(bytes); FAILED(hr))
        return hr;
    impl.pending.insert(impl.pending.end(), commands.size(), multiLine);
    return S_OK;
}

// Reads the answer to the oldest unanswered command. data must be given exactly when that command
// was sent with multiLine, and it is left empty on failure.
HRESULT CCurlLink::ReadAnswer(std::string* data, std::size_t limit, std::uint64_t expected)
{
    Impl& impl = *m_pImpl;
    if (data)
        data->clear();
    if (HRESULT hr = impl.Refuse(); FAILED(hr))
        return hr;
    // Reading the wrong kind of answer would take data lines for status lines from then on, so the
    // session ends instead.
    if (impl.pending.empty() || impl.pending.front() != (data != nullptr))
        return impl.Lose(E_UNEXPECTED, "The session read an answer it did not ask for.");
    impl.pending.pop_front();
    impl.serverLines.clear();
    impl.overflow = false;
    impl.received = 0;
    std::string status;
    if (HRESULT hr = impl.ReadLine(status); FAILED(hr))
        return hr;
    // A refusal ends the whole session, because Lose cuts the connection; a command that may be
    // refused must not be read through here, as with CAPA in OpenPop3.
    if (status.rfind("+OK", 0) != 0) {
        std::string line = status.substr(0, kMaxServerLineBytes);
        impl.serverLines.push_back(line);
        return impl.Lose(E_FAIL, "The server " + impl.Where() + " failed: the command was refused. The server answered: " +
                                     line);
    }
    if (!data)
        return S_OK;
    impl.expected = expected;
    impl.limit = limit;
    // Room for the announced size is taken at once, which spares copies. A size at or past the
    // limit reserves nothing, and the buffer grows as bytes arrive.
    if (expected > 0 && expected < limit)
        MakeRoom(*data, static_cast<std::size_t>(expected) + 2, limit);
    HRESULT hr = impl.ReadData(*data, limit);
    impl.expected = 0;
    if (FAILED(hr))
        data->clear();
    return hr;
}

void CCurlLink::ReportDone()
{
    ProgressAccess::Report(m_pImpl->bar, 1, 1);
}

std::size_t CCurlLink::GetPendingAnswers() const
{
    return m_pImpl->pending.size();
}

bool CCurlLink::CanPipeline() const
{
    return m_pImpl->raw && m_pImpl->pipelining;
}

// ---------------------------------------------------------------- the link's face

CCurlLink::CCurlLink(ServerSettings settings) : m_pImpl(std::make_unique<Impl>())
{
    // Must run before the first handle is made below.
    GlobalInit();
    Impl& impl = *m_pImpl;
    impl.settings = std::move(settings);
    const ServerSettings& s = impl.settings;
    bool implicitTls = s.useSsl && !impl.UsesStartTls();
    std::string scheme = s.protocol == Protocol::Pop3 ? (implicitTls ? "pop3s" : "pop3")
                                                      : (implicitTls ? "smtps" : "smtp");
    std::string host = s.server.find(':') != std::string::npos ? "[" + s.server + "]" : s.server;
    impl.url = scheme + "://" + host + ":" + std::to_string(impl.EffectivePort()) + "/";

    impl.multi = curlcalls::multi_init();
    curlcalls::multi_setopt(impl.multi, CURLMOPT_MAXCONNECTS, 1L);
    CURL* e = impl.easy = curlcalls::easy_init();
    curlcalls::easy_setopt(e, CURLOPT_URL, impl.url.c_str());
    curlcalls::easy_setopt(e, CURLOPT_PROTOCOLS_STR, s.protocol == Protocol::Pop3 ? "pop3,pop3s" : "smtp,smtps");
    curlcalls::easy_setopt(e, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for timeouts, which does not go well with threads.
    curlcalls::easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curlcalls::easy_setopt(e, CURLOPT_ERRORBUFFER, impl.errorBuffer);
    if (!s.userName.empty()) {
        curlcalls::easy_setopt(e, CURLOPT_USERNAME, s.userName.c_str());
        curlcalls::easy_setopt(e, CURLOPT_PASSWORD, s.password.c_str());
    }
    if (s.useSpa)
        curlcalls::easy_setopt(e, CURLOPT_LOGIN_OPTIONS, "AUTH=NTLM");
    // CURLUSESSL_ALL makes the connection fail when the server offers no STARTTLS, instead of
    // going on in clear.
    if (impl.UsesStartTls())
        curlcalls::easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curlcalls::easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host connected to.
    curlcalls::easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) {
        // Turns off libcurl's reuse of a loaded certificate store, so that OnSslContext adds the
        // extra file to a store made for this connection.
        curlcalls::easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curlcalls::easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslContext);
        curlcalls::easy_setopt(e, CURLOPT_SSL_CTX_DATA, &impl);
    }
    long timeoutMs = s.timeoutMs > 0 ? s.timeoutMs : kDefaultTimeoutMs;
    // The default is written back because SendRaw and ReceiveMore take their deadlines from the
    // settings; a 0 there would time out at once.
    impl.settings.timeoutMs = timeoutMs;
    // These options count in whole seconds, so the time is rounded up: 1500 ms becomes 2 s.
    long timeoutSeconds = std::max(1L, (timeoutMs + 999) / 1000);
    curlcalls::easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curlcalls::easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutSeconds);
    // Less than one byte a second for the whole timeout counts as stalled, which Run returns as
    // ERROR_TIMEOUT.
    curlcalls::easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curlcalls::easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    // A session may sit idle while the user answers a question.
    curlcalls::easy_setopt(e, CURLOPT_MAXAGE_CONN, 7L * 24 * 3600);
    curlcalls::easy_setopt(e, CURLOPT_MAXCONNECTS, 1L);
    curlcalls::easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Impl::OnOpenSocket);
    curlcalls::easy_setopt(e, CURLOPT_OPENSOCKETDATA, &impl);
    curlcalls::easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Impl::OnCloseSocket);
    curlcalls::easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &impl);
    curlcalls::easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curlcalls::easy_setopt(e, CURLOPT_WRITEDATA, &impl);
    curlcalls::easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curlcalls::easy_setopt(e, CURLOPT_HEADERDATA, &impl);
    curlcalls::easy_setopt(e, CURLOPT_READFUNCTION, &Impl::OnRead);
    curlcalls::easy_setopt(e, CURLOPT_READDATA, &impl);
}

// Ends without QUIT unless Close was called before. For POP3 that means the server does not carry
// out deletions marked in this session.
CCurlLink::~CCurlLink()
{
    if (!m_pImpl->closed)
        Drop();
}

HRESULT CCurlLink::Open()
{
    Impl& impl = *m_pImpl;
    if (impl.settings.protocol == Protocol::Pop3)
        return OpenPop3();
    // Connecting and logging in happen before the first command; NOOP is
    // that command, answered by one line.
    curlcalls::easy_setopt(impl.easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    curlcalls::easy_setopt(impl.easy, CURLOPT_NOBODY, 1L);
    HRESULT hr = impl.Run(true);
    // Kept on failure too, and copied because the next Run clears serverLines.
    impl.openingLines = impl.serverLines;
    if (SUCCEEDED(hr)) {
        // Set only now, since OnOpenSocket refuses sockets once it is true and connecting needs
        // them.
        impl.opened = true;
        _brtrace_("mailwire: connected to %s\n", impl.url.c_str());
    }
    return hr;
}

HRESULT CCurlLink::OpenPop3()
{
    Impl& impl = *m_pImpl;
    // libcurl connects, secures and logs in, and leaves the connection to us.
    curlcalls::easy_setopt(impl.easy, CURLOPT_CONNECT_ONLY, 1L);
    // The handle stays in the multi on success, because the connection used for raw sending and
    // receiving is kept there.
    HRESULT hr = impl.Run(true, true);
    impl.openingLines = impl.serverLines;
    if (FAILED(hr))
        return hr;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curlcalls::easy_getinfo(impl.easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
        impl.lost = true;
        impl.errorText = "Cannot connect to " + impl.Where() + ": the connection is not there after the login.";
        return E_FAIL;
    }
    impl.socket = socket;
    impl.raw = true;
    impl.opened = true;
    // Whether commands may go ahead of answers; a server without CAPA
    // takes them one by one.
    std::string status, capabilities;
    // Sent past Send and ReadAnswer, which would end the session on -ERR; here a refusal only
    // means that pipelining stays off.
    if (FAILED(hr = impl.SendRaw("CAPA\r\n")) || FAILED(hr = impl.ReadLine(status)))
        return hr;
    if (status.rfind("+OK", 0) == 0 && FAILED(hr = impl.ReadData(capabilities, kMaxServerLines * kMaxServerLineBytes)))
        return hr;
    for (size_t pos = 0; pos < capabilities.size();) {
        size_t eol = capabilities.find('\n', pos);
        std::string line = capabilities.substr(pos, (eol == std::string::npos ? capabilities.size() : eol) - pos);
        pos = eol == std::string::npos ? capabilities.size() : eol + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // The whole line must match, in any case, after trailing CRs and spaces were removed.
        if (line.size() == 10 && strncasecmp(line.c_str(), "PIPELINING", 10) == 0)
            impl.pipelining = true;
    }
    // The first command of the session proper, as a server sees it.
    hr = Command("NOOP");
    if (SUCCEEDED(hr))
        _brtrace_("mailwire: connected to %s%s\n", impl.url.c_str(), impl.pipelining ? " (pipelining)" : "");
    return hr;
}

// Takes the raw route for POP3 once it is open and otherwise runs a libcurl transfer without a
// body. On the raw route, answers still owed to earlier commands must be read first.
HRESULT CCurlLink::Command(const std::string& command)
{
    Impl& impl = *m_pImpl;
    if (impl.raw) {
        HRESULT hr = Send(command, false);
        return SUCCEEDED(hr) ? ReadAnswer(nullptr, 0, 0) : hr;
    }
    curlcalls::easy_setopt(impl.easy, CURLOPT_CUSTOMREQUEST, command.c_str());
    curlcalls::easy_setopt(impl.easy, CURLOPT_NOBODY, 1L);
    return impl.Run(false);
}

// Sends one command and collects its data into the caller's string, which is empty again after any
// failure. Exactly like Command, it uses the raw route for POP3 and a transfer otherwise.
HRESULT CCurlLink::Fetch(const std::string& command, std::string& data, std::size_t limit, std::uint64_t expected)
{
    Impl& impl = *m_pImpl;
    data.clear();
    if (impl.raw) {
        HRESULT hr = Send(command, true);
        if (SUCCEEDED(hr))
            hr = ReadAnswer(&data, limit, expected);
        if (SUCCEEDED(hr) && expected > 0)
            ProgressAccess::Report(impl.bar, 1, 1);
        return hr;
    }
    curlcalls::easy_setopt(impl.easy, CURLOPT_CUSTOMREQUEST, command.c_str());
    curlcalls::easy_setopt(impl.easy, CURLOPT_NOBODY, 0L);
    impl.sink = &data;
    impl.limit = limit;
    impl.expected = expected;
    HRESULT hr = impl.Run(false);
    // The string belongs to the caller, so the pointer must not outlive the transfer.
    impl.sink = nullptr;
    if (SUCCEEDED(hr) && impl.expected > 0)
        ProgressAccess::Report(impl.bar, 1, 1);
    impl.expected = 0;
    if (FAILED(hr))
        data.clear();
    return hr;
}

// The envelope comes only from sender and recipients; the headers in data are not read, so a
// recipient can be served without being named in the message. By libcurl's default, one refused
// recipient fails the whole message, and with it the link.
HRESULT CCurlLink::SendMail(const std::string& sender, const std::vector<std::string>& recipients,
                            const std::string& data)
{
    Impl& impl = *m_pImpl;
    curl_slist* list = nullptr;
    for (const std::string& recipient : recipients)
        list = curlcalls::slist_append(list, ("<" + recipient + ">").c_str());
    std::string from = "<" + sender + ">";
    // Removes the NOOP that Open or Command left on the handle, which would otherwise stand in
    // place of the mail commands.
    curlcalls::easy_setopt(impl.easy, CURLOPT_CUSTOMREQUEST, nullptr);
    curlcalls::easy_setopt(impl.easy, CURLOPT_NOBODY, 0L);
    curlcalls::easy_setopt(impl.easy, CURLOPT_MAIL_FROM, from.c_str());
    curlcalls::easy_setopt(impl.easy, CURLOPT_MAIL_RCPT, list);
    curlcalls::easy_setopt(impl.easy, CURLOPT_UPLOAD, 1L);
    curlcalls::easy_setopt(impl.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    impl.upload = &data;
    impl.uploadPos = 0;
    HRESULT hr = impl.Run(false);
    impl.upload = nullptr;
    curlcalls::easy_setopt(impl.easy, CURLOPT_UPLOAD, 0L);
    // libcurl keeps the list's pointer and does not copy it, so the option is cleared before the
    // list is freed.
    curlcalls::easy_setopt(impl.easy, CURLOPT_MAIL_RCPT, nullptr);
    curlcalls::easy_setopt(impl.easy, CURLOPT_MAIL_FROM, nullptr);
    curlcalls::slist_free_all(list);
    if (SUCCEEDED(hr))
        ProgressAccess::Report(impl.bar, 1, 1);
    return hr;
}

// The orderly end: reads what is still owed, says QUIT and then frees everything. For POP3 it is
// QUIT that makes the server carry out deletions.
void CCurlLink::Close()
{
    Impl& impl = *m_pImpl;
    if (impl.closed)
        return;
    // Answers still to come are read first: QUIT's answer is the last.
    while (impl.raw && IsUsable() && !CMailAborter::IsProcessAborted() && !impl.pending.empty()) {
        std::string ignored;
        // The answer's kind is taken from the queue itself, so data answers are read and thrown
        // away rather than mistaken for status lines.
        if (FAILED(ReadAnswer(impl.pending.front() ? &ignored : nullptr, kMaxMessageBytes, 0)))
            break;
    }
    // A QUIT that fails is only logged; the link is dropped either way.
    if (IsUsable() && !CMailAborter::IsProcessAborted()) {
        if (FAILED(Command("QUIT")))
            _brtrace_("mailwire: QUIT failed: %s\n", impl.errorText.c_str());
    }
    Drop();
}

void CCurlLink::Drop()
{
    Impl& impl = *m_pImpl;
    if (impl.closed)
        return;
    // Shut down before the handles are freed, so that libcurl's own goodbye cannot reach the
    // server and end the session in order.
    impl.CutOff();
    impl.Cleanup();
    impl.closed = true;
}

// Marks and cuts the link but frees nothing; the handles remain until Drop.
void CCurlLink::Abort()
{
    m_pImpl->aborted = true;
    m_pImpl->CutOff();
}

// Like Refuse, but it also turns down a link that never finished opening, because IsUsable
// requires opened.
HRESULT CCurlLink::CheckUsable()
{
    Impl& impl = *m_pImpl;
    if (impl.aborted || CMailAborter::IsProcessAborted()) {
        Abort();
        impl.errorText = "The transfer was aborted.";
        return E_ABORT;
    }
    if (!IsUsable()) {
        if (impl.errorText.rfind("The session has ended", 0) != 0)
            impl.errorText = "The session has ended: " +
                             (impl.errorText.empty() ? std::string("its connection is closed.") : impl.errorText);
        return E_FAIL;
    }
    return S_OK;
}

bool CCurlLink::IsUsable() const
{
    const Impl& impl = *m_pImpl;
    return impl.opened && !impl.lost && !impl.aborted && !impl.closed;
}

bool CCurlLink::IsAborted() const
{
    return m_pImpl->aborted;
}

const std::string& CCurlLink::GetErrorText() const
{
    return m_pImpl->errorText;
}

const std::vector<std::string>& CCurlLink::GetOpeningLines() const
{
    return m_pImpl->openingLines;
}

// The bar is borrowed: it must be taken away with null before it is destroyed.
void CCurlLink::SetProgressBar(CMailTransferProgressBarGeneric* bar)
{
    m_pImpl->bar = bar;
}

// Set in two places because each route has its own brake: ReceiveMore uses the field, and
// libcurl's transfers use the option.
void CCurlLink::SetMaxReceiveSpeed(long long bytesPerSecond)
{
    m_pImpl->maxReceiveSpeed = bytesPerSecond;
    curlcalls::easy_setopt(m_pImpl->easy, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(bytesPerSecond));
}
