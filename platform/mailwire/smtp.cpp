// The SMTP sending session.
#include "platform/mailwire/mailwire.h"

#include "platform/mailwire/mime_p.h"
#include "platform/mailwire/transfer_p.h"

#include <cstring>
#include <strings.h>

using namespace mailwire::detail;

namespace {

// Whether the EHLO answer lists the extension ("250-8BITMIME").
bool HasExtension(const std::vector<std::string>& lines, const char* name)
{
    size_t length = std::strlen(name);
    for (const std::string& line : lines) {
        // The size test comes first so that line[3] and the keyword are in range. The keyword
        // starts after the three digits and a separator, so "250-8BITMIME" needs 4 + 8 = 12
        // characters.
        if (line.size() < 4 + length || line.compare(0, 3, "250") != 0 || (line[3] != '-' && line[3] != ' '))
            continue;
        // The keyword matches in any case and must end the line or be followed by a space:
        // "250-SIZE 1000" lists SIZE, "250-8BITMIMEX" does not list 8BITMIME.
        if (::strncasecmp(line.c_str() + 4, name, length) == 0 &&
            (line.size() == 4 + length || line[4 + length] == ' '))
            return true;
    }
    return false;
}

}  // namespace

struct CBRnSendingSession::Impl {
    std::unique_ptr<CCurlLink> link;
    bool allow8Bit = false;
    bool server8BitMime = false;
    std::string lastError;
};

CBRnSendingSession::CBRnSendingSession(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}

CBRnSendingSession::~CBRnSendingSession()
{
    if (m_pImpl && m_pImpl->link)
        m_pImpl->link->Close();
}

HRESULT CBRnSendingSession::put_Allow8BitText(bool allow)
{
    m_pImpl->allow8Bit = allow;
    return S_OK;
}

HRESULT CBRnSendingSession::SendMailMessage(CBRnMessage& message)
{
    Impl& impl = *m_pImpl;
    HRESULT hr = impl.link->CheckUsable();
    if (FAILED(hr)) {
        impl.lastError = impl.link->GetErrorText();
        return hr;
    }
    std::string bytes;
    MessageAccess::Envelope envelope;
    std::string error;
    // 8-bit text goes out only when the caller allowed it and the server announced 8BITMIME;
    // either one alone is not enough.
    hr = MessageAccess::PrepareForSending(message, impl.allow8Bit && impl.server8BitMime, bytes, envelope, error);
    if (FAILED(hr)) {
        impl.lastError = error;
        return hr;
    }
    hr = impl.link->SendMail(envelope.sender, envelope.recipients, bytes);
    // A success clears the text that an earlier failure left.
    impl.lastError = FAILED(hr) ? impl.link->GetErrorText() : std::string();
    return hr;
}

bool CBRnSendingSession::IsAborted() const
{
    return m_pImpl->link->IsAborted() || CMailAborter::IsProcessAborted();
}

std::string CBRnSendingSession::get_LastErrorText() const
{
    return m_pImpl->lastError;
}

void CBRnSendingSession::SetMailTransferProgressBar(CMailTransferProgressBarGeneric* bar)
{
    m_pImpl->link->SetProgressBar(bar);
}

std::unique_ptr<CBRnSendingSession> SessionAccess::MakeSendingSession(std::unique_ptr<CCurlLink> link)
{
    auto impl = std::make_unique<CBRnSendingSession::Impl>();
    // The answer must be read before the move below, which leaves link null.
    impl->server8BitMime = HasExtension(link->GetOpeningLines(), "8BITMIME");
    impl->link = std::move(link);
    return std::unique_ptr<CBRnSendingSession>(new CBRnSendingSession(std::move(impl)));
}

HRESULT CBRnSMTPAccount::StartSession(std::unique_ptr<CBRnSendingSession>& session)
{
    // The old session is destroyed, and its link closed, before a new link is opened. A failed
    // start therefore leaves the caller with a null session.
    session.reset();
    std::unique_ptr<CCurlLink> link;
    HRESULT hr = OpenLink(*this, Protocol::Smtp, link);
    if (FAILED(hr))
        return hr;
    session = SessionAccess::MakeSendingSession(std::move(link));
    return S_OK;
}
