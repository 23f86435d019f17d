// mailwire: the mail library that the mailer receives and sends through.
// POP3 and SMTP accounts start sessions (plain, implicit TLS or STARTTLS);
// a receiving session lists, fetches and deletes the messages of a mailbox,
// a sending session sends messages; messages and their attachments are MIME
// entities, loaded from the bytes of a server or a file and built by the
// program. A process-wide aborter stops every transfer on request, and a
// session reports the bytes of the message in transfer into a progress bar.
//
// Operations return an HRESULT, negative on failure; a failed operation has
// done nothing, and a session's last error text says why. Texts are UTF-8;
// the MIME text of a message is bytes, never converted.
//
// Threads: a session, and the progress bar handed to it, are used by one
// thread at a time; so are an account, a message and its attachments (they
// may move between threads). CMailAborter may be called from any thread.
#pragma once

#include "platform/wintypes/hresult.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBRnMessage;
class CBRnReceivingSession;
class CBRnSendingSession;

namespace mailwire::detail {
struct MessageAccess;
struct ProgressAccess;
struct SessionAccess;
}  // namespace mailwire::detail

// Base of the program's transfer progress bar. The caller chooses, before
// each message, the range of positions that the message's bytes fill; the
// session then moves the position through that range as bytes go, and to its
// end when the message is done.
class CMailTransferProgressBarGeneric {
public:
    CMailTransferProgressBarGeneric() = default;
    virtual ~CMailTransferProgressBarGeneric() = default;
    CMailTransferProgressBarGeneric(const CMailTransferProgressBarGeneric&) = delete;
    CMailTransferProgressBarGeneric& operator=(const CMailTransferProgressBarGeneric&) = delete;

    // The next message fills the positions first to first + count.
    void SetSubStepCount(long first, long count);

protected:
    // Moves the bar. Called on the session's thread, only when the position
    // changes.
    virtual void SetPos(long position) = 0;

private:
    friend struct mailwire::detail::ProgressAccess;
    void ReportBytes(std::uint64_t done, std::uint64_t total);

    long m_nFirst = 0;
    long m_nCount = 0;
    long m_nLastPos = -1;
};

// How a secure connection is made when an account uses SSL. By port: STARTTLS
// on the protocol's plain ports (110 for POP3, 25 and 587 for SMTP), TLS from
// the first byte on every other port.
enum class CBRnTlsMode { ByPort, Implicit, StartTls };

// What both kinds of account hold: the server and how to log in to it.
// Setters refuse bad values with E_INVALIDARG and keep the old value. The
// server's certificate and name are always verified against the system's
// trusted certificates, plus those of the CA file when one is set.
class CBRnAccountBase {
public:
    CBRnAccountBase(const CBRnAccountBase&) = delete;
    CBRnAccountBase& operator=(const CBRnAccountBase&) = delete;

    // A host name, an IPv4 address or an IPv6 address (brackets optional).
    HRESULT put_Server(const std::string& server);
    // No control characters.
    HRESULT put_UserName(const std::string& user);
    // Kept in memory only; it never reaches a log, a trace or an error text.
    HRESULT put_Password(const std::string& password);
    // 1 to 65535; 0 is the protocol's standard port.
    HRESULT put_Port(long port);
    HRESULT put_UseSSL(bool useSsl);
    // Without TLS, whether the password may go to the server in clear; when
    // not, a session with a user and no TLS (and no SPA) is refused before
    // anything is sent. Allowed by default: the account decides.
    HRESULT put_AllowPlainPassword(bool allow);
    // Secure password authentication: log in with NTLM only, never with a
    // password the server can read; fails when the server does not offer it.
    HRESULT put_UseSPA(bool useSpa);
    // Milliseconds to connect and to wait for any answer; 0 is 60 seconds.
    HRESULT put_ConnectionTimeout(long milliseconds);
    HRESULT put_TlsMode(CBRnTlsMode mode);
    // A PEM file of further trusted certificates; empty for none.
    HRESULT put_CAFile(const std::string& path);

    // Why the last StartSession failed; empty after a success.
    std::string get_ConnectionError() const { return m_sConnectionError; }

protected:
    CBRnAccountBase() = default;
    ~CBRnAccountBase();

    friend struct mailwire::detail::SessionAccess;
    std::string m_sServer;
    std::string m_sUserName;
    std::string m_sPassword;
    long m_nPort = 0;
    bool m_bUseSsl = false;
    bool m_bAllowPlainPassword = true;
    bool m_bUseSpa = false;
    long m_nTimeoutMs = 0;
    CBRnTlsMode m_eTlsMode = CBRnTlsMode::ByPort;
    std::string m_sCaFile;
    std::string m_sConnectionError;
};

class CBRnPOP3Account : public CBRnAccountBase {
public:
    CBRnPOP3Account() = default;
    ~CBRnPOP3Account() = default;

    // Connects, logs in and hands out the session (one connection for its
    // whole life). On failure the session stays null and
    // get_ConnectionError says why; E_ACCESSDENIED when the login was
    // refused, E_ABORT when the aborter was signalled.
    HRESULT StartSession(std::unique_ptr<CBRnReceivingSession>& session);
};

class CBRnSMTPAccount : public CBRnAccountBase {
public:
    CBRnSMTPAccount() = default;
    ~CBRnSMTPAccount() = default;

    // Connects, greets the server and, when a user name is set, logs in.
    // As CBRnPOP3Account::StartSession otherwise.
    HRESULT StartSession(std::unique_ptr<CBRnSendingSession>& session);
};

enum class CBRnFetch { WholeMessage, HeadersOnly };

// A POP3 session on one connection; messages are numbered from 1 as the
// server numbered them when the session began. The session never opens a
// second connection: when its connection is lost, or the aborter is
// signalled, every later call fails. Deleting the session ends it: with QUIT,
// which makes the server carry out the deletions; a session that was aborted
// or lost its connection closes without QUIT, and the mailbox stays as it was.
class CBRnReceivingSession {
public:
    ~CBRnReceivingSession();
    CBRnReceivingSession(const CBRnReceivingSession&) = delete;
    CBRnReceivingSession& operator=(const CBRnReceivingSession&) = delete;

    // Whether fetched messages keep their MIME text (get_MimeString gives
    // the bytes the server sent); off by default.
    HRESULT put_StoreMimeMessage(bool store);
    // The most a whole message may hold, from 1 byte to the built-in cap
    // (512 MiB, the default); a longer one fails to fetch, the memory it
    // held staying within 1.2 times this.
    HRESULT put_MaxMessageBytes(std::size_t bytes);
    HRESULT get_CountOfMessages(long& count);
    HRESULT GetMessageUID(long number, std::string& uid);
    // The size the server gives, in bytes.
    HRESULT GetMessageSize(long number, long& size);
    // A new message: the whole message, or its header block only (TOP n 0).
    HRESULT GetMailMessage(long number, CBRnFetch fetch, std::unique_ptr<CBRnMessage>& message);
    // The fetches the caller asks for next, in this order. Where the server
    // takes commands ahead of their answers (RFC 2449 PIPELINING), a few of
    // them go ahead at a time, so that the server's answers follow one
    // another without a wait. Asking for anything else first drops what is
    // left of the plan: answers already under way are read and dropped.
    HRESULT PlanFetches(const std::vector<std::pair<long, CBRnFetch>>& plan);
    // Marks the message for deletion; the server deletes it when the
    // session ends with QUIT. A message marked once cannot be marked again.
    HRESULT DeleteMessage(long number);
    // Marks the messages for deletion in this order, as DeleteMessage each,
    // their commands ahead of their answers where the server takes that;
    // the first failure stops, the ones before it stay marked.
    HRESULT DeleteMessages(const std::vector<long>& numbers);
    HRESULT Noop();
    std::string get_LastErrorText() const;
    // Borrowed; it must outlive the session or be replaced by null first.
    void SetMailTransferProgressBar(CMailTransferProgressBarGeneric* bar);

private:
    struct Impl;
    friend struct mailwire::detail::SessionAccess;
    explicit CBRnReceivingSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
};

// An SMTP session on one connection; each message goes as one mail
// transaction to every address of its To, CC and BCC. After a failed or
// aborted message the session takes no more.
class CBRnSendingSession {
public:
    ~CBRnSendingSession();
    CBRnSendingSession(const CBRnSendingSession&) = delete;
    CBRnSendingSession& operator=(const CBRnSendingSession&) = delete;

    // Whether text may go as 8-bit data when the server accepts it (8BITMIME);
    // otherwise non-ASCII text is quoted-printable. Off by default.
    HRESULT put_Allow8BitText(bool allow);
    // Renders and sends the message; afterwards its get_MimeString gives the
    // bytes that were sent. E_ABORT when aborted.
    HRESULT SendMailMessage(CBRnMessage& message);
    bool IsAborted() const;
    std::string get_LastErrorText() const;
    // Borrowed; it must outlive the session or be replaced by null first.
    void SetMailTransferProgressBar(CMailTransferProgressBarGeneric* bar);

private:
    struct Impl;
    friend struct mailwire::detail::SessionAccess;
    explicit CBRnSendingSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
};

// One part of a message that is not one of its bodies: a file, an inline
// picture, an attached message or a delivery report. Owned by its message's
// collection; valid until the message goes, its collection is cleared or it
// loads another message.
class CBRnAttachment {
public:
    ~CBRnAttachment();
    CBRnAttachment(const CBRnAttachment&) = delete;
    CBRnAttachment& operator=(const CBRnAttachment&) = delete;

    // The value of a header of the part (name in any case), unfolded and
    // decoded; "content-id" gives the identifier without its angle brackets,
    // as "cid:" links name it. Empty when absent.
    std::string Get(const std::string& name) const;
    // Sets or replaces a header; an empty value removes it. "Content-ID"
    // takes the identifier with or without angle brackets.
    HRESULT Set(const std::string& name, const std::string& value);
    // The major type and the subtype, lower case ("image", "png").
    std::string get_ContentType() const;
    std::string get_ContentSubType() const;
    // A whole Content-Type value: "type/subtype" with optional parameters.
    HRESULT put_ContentType(const std::string& value);
    // The part's file name, decoded (RFC 2231 and RFC 2047). Only a name:
    // any folder part is dropped, so it never chooses where a file goes.
    std::string get_FileName() const;
    HRESULT put_FileName(const std::string& name);
    // Takes the whole file as the content; the file name becomes the part's
    // name and the type follows the extension.
    HRESULT LoadFromFile(const std::string& path);
    // Takes the rest of the stream as the content.
    HRESULT LoadFromStream(std::istream& stream);
    // Writes the decoded content (an attached message as its MIME text); the
    // file is written beside the target and renamed over it.
    HRESULT SaveToFile(const std::string& path) const;
    // A new message from an attached message (major type "message");
    // E_INVALIDARG for any other part.
    HRESULT GetAttachedMessage(std::unique_ptr<CBRnMessage>& message) const;

private:
    struct Impl;
    friend class CBRnAttachmentCollection;
    friend struct mailwire::detail::MessageAccess;
    explicit CBRnAttachment(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
};

class CBRnAttachmentCollection {
public:
    ~CBRnAttachmentCollection();
    CBRnAttachmentCollection(const CBRnAttachmentCollection&) = delete;
    CBRnAttachmentCollection& operator=(const CBRnAttachmentCollection&) = delete;

    long get_Count() const;
    // Items are numbered from 1; null outside 1 to get_Count.
    CBRnAttachment* get_Item(long index) const;
    // Appends an empty attachment (application/octet-stream, no name).
    CBRnAttachment& NewItem();
    void Clear();

private:
    friend class CBRnMessage;
    friend struct mailwire::detail::MessageAccess;
    explicit CBRnAttachmentCollection(CBRnMessage& owner) : m_rOwner(owner) {}
    CBRnMessage& m_rOwner;
    std::vector<std::unique_ptr<CBRnAttachment>> m_items;
};

// A mail message. A loaded message keeps the bytes it came from and gives
// them back unchanged until something in it is changed; a changed or built
// message is written anew: bodies and attachments in multipart/alternative,
// multipart/related (attachments with a Content-ID beside an HTML body) and
// multipart/mixed as needed, non-ASCII headers and file names encoded, Date,
// Message-ID and MIME-Version added when missing, BCC never written.
class CBRnMessage {
public:
    CBRnMessage();
    ~CBRnMessage();
    CBRnMessage(const CBRnMessage&) = delete;
    CBRnMessage& operator=(const CBRnMessage&) = delete;

    // Address headers: the decoded addresses, or the text given to the
    // setter. An empty text removes the header. Several addresses may be
    // separated by commas or semicolons.
    std::string get_From() const;
    HRESULT put_From(const std::string& from);
    std::string get_To() const;
    HRESULT put_To(const std::string& to);
    std::string get_CC() const;
    HRESULT put_CC(const std::string& cc);
    // Receives the mail but is never written into the header.
    std::string get_BCC() const;
    HRESULT put_BCC(const std::string& bcc);
    std::string get_ReplyTo() const;
    HRESULT put_ReplyTo(const std::string& replyTo);
    std::string get_Subject() const;
    // Line breaks become blanks.
    HRESULT put_Subject(const std::string& subject);

    // The bodies, decoded from their transfer encoding and charset. Empty
    // when the message has none; setting an empty body removes it.
    std::string get_Body() const;
    HRESULT put_Body(const std::string& body);
    std::string get_HtmlBody() const;
    HRESULT put_HtmlBody(const std::string& html);
    // The RTF body, decoded from its transfer encoding only.
    std::string get_RtfBody() const;
    // The charset name of the plain body, else of the HTML body; empty when
    // they name none.
    std::string get_Charset() const;
    // Whether the bytes the message was read from were not a well-formed
    // message: a header block that starts with a folded line or that a line
    // of text cuts short, no header at all, or a form that could not be
    // parsed, whose header lines as far as they could be read are its
    // headers and the rest its plain body. Its MIME text stays the bytes.
    bool get_Malformed() const;

    // The program's own fields, not written into the message.
    std::string get_ID() const { return m_sID; }
    void put_ID(const std::string& id) { m_sID = id; }
    std::string get_FilePath() const { return m_sFilePath; }
    void put_FilePath(const std::string& path) { m_sFilePath = path; }

    // The header block as it stands in the MIME text, each line ending in
    // CR LF, without the blank line after it.
    std::string get_Headers();
    // The MIME text: the loaded bytes, or the message written anew.
    HRESULT get_MimeString(std::string& mime);
    // Bytes of the MIME text.
    long get_MessageSize();
    CBRnAttachmentCollection& get_Attachments() { return m_attachments; }

    // The value of a top-level header (name in any case), unfolded and
    // decoded; empty when absent.
    std::string Get(const std::string& name) const;
    // Sets or replaces a header; an empty value removes it, unless
    // bKeepEmpty, which writes the header with no value. The headers that
    // describe the MIME structure (Content-*, MIME-Version) are refused.
    HRESULT Set(const std::string& name, const std::string& value, bool bKeepEmpty = false);

    // Replaces the whole message by the one in the file; the file's bytes are
    // kept as its MIME text.
    HRESULT LoadFromFile(const std::string& path);

private:
    struct Impl;
    friend class CBRnAttachmentCollection;
    friend class CBRnAttachment;
    friend struct mailwire::detail::MessageAccess;
    // A message read from bytes: made with what was read.
    explicit CBRnMessage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
    CBRnAttachmentCollection m_attachments;
    std::string m_sID;
    std::string m_sFilePath;
};

// The process-wide abort switch of all transfers, driven by two named events:
// the abort request "{459F92E9-24AC-4297-A7C7-F86C9609C165}" (auto-reset) and
// the end of an aborted transfer "{459F92E9-24AC-4297-A7C7-F86C9609C166}"
// (manual-reset). Once the first is signalled, every session call fails with
// E_ABORT (a transfer in progress ends within a fraction of a second) and
// IsProcessAborted stays true until ResetAborter.
class CMailAborter {
public:
    static constexpr const char* kAbortEventName = "{459F92E9-24AC-4297-A7C7-F86C9609C165}";
    static constexpr const char* kAbortFinishedEventName = "{459F92E9-24AC-4297-A7C7-F86C9609C166}";

    static bool IsProcessAborted();
    static void ResetAborter();
    // Signals the end of the aborted transfer.
    static void OnAbortFinish();
};
