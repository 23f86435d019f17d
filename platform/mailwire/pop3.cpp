// The POP3 receiving session. The listing (LIST and UIDL) is read once per
// session: message numbers do not change within a session, and a message
// marked for deletion is no longer asked for.
#include "platform/mailwire/mailwire.h"

#include "platform/mailwire/mime_p.h"
#include "platform/mailwire/testhooks_p.h"
#include "platform/mailwire/transfer_p.h"

#include <charconv>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace mailwire::detail;

namespace {

constexpr std::size_t kMaxListingBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxHeaderBytes = 8u * 1024 * 1024;
// What may be under way ahead of the answer being read: enough to keep the
// server busy while a message is read, little enough for the socket buffers.
constexpr std::uint64_t kAheadBytes = 512u * 1024;
constexpr std::size_t kAheadCommands = 32;
constexpr std::uint64_t kHeaderGuess = 4096;
// DELE commands sent before their answers are read.
constexpr std::size_t kDeletionBatch = 100;

// The lines of a listing: "number value", CR LF or LF ended.
template <class Take>
void ForEachListingLine(const std::string& data, Take take)
{
    size_t pos = 0;
    while (pos < data.size()) {
        size_t eol = data.find('\n', pos);
        std::string_view line(data.data() + pos, (eol == std::string::npos ? data.size() : eol) - pos);
        pos = eol == std::string::npos ? data.size() : eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            continue;
        long number = 0;
        auto [end, error] = std::from_chars(line.data(), line.data() + blank, number);
        if (error != std::errc() || end != line.data() + blank || number < 1)
            continue;
        std::string_view rest = line.substr(blank + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == ' ')
            rest.remove_suffix(1);
        take(number, rest);
    }
}

// POP3 unique IDs are 1 to 70 printable characters without blanks.
bool IsValidUid(std::string_view uid)
{
    if (uid.empty() || uid.size() > 70)
        return false;
    for (unsigned char c : uid) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    return true;
}

}  // namespace

struct CBRnReceivingSession::Impl {
    std::unique_ptr<CCurlLink> link;
    bool storeMime = false;
    bool haveListing = false;
    std::map<long, long> sizes;
    bool haveUids = false;
    std::map<long, std::string> uids;
    std::set<long> deleted;
    std::string lastError;
    // Fetches planned and not yet sent, and those sent whose answers wait.
    std::deque<std::pair<long, CBRnFetch>> plan;
    std::deque<std::pair<long, CBRnFetch>> ahead;
    std::uint64_t aheadBytes = 0;
    std::size_t maxMessageBytes = kMaxMessageBytes;

    HRESULT Fail(HRESULT hr, std::string text)
    {
        lastError = std::move(text);
        return hr;
    }
    HRESULT FromLink(HRESULT hr) { return FAILED(hr) ? Fail(hr, link->GetErrorText()) : hr; }
    // Every call starts here: after an abort or a lost connection nothing
    // more is answered, not even from what the session already knows.
    HRESULT Enter() { return FromLink(link->CheckUsable()); }
    HRESULT LoadListing();
    HRESULT LoadUids();
    HRESULT CheckNumber(long number);

    static std::string FetchCommand(long number, CBRnFetch fetch)
    {
        return fetch == CBRnFetch::WholeMessage ? "RETR " + std::to_string(number)
                                                : "TOP " + std::to_string(number) + " 0";
    }
    std::uint64_t Expected(long number, CBRnFetch fetch) const
    {
        auto it = sizes.find(number);
        const std::uint64_t size = it == sizes.end() ? 0 : static_cast<std::uint64_t>(it->second);
        return fetch == CBRnFetch::WholeMessage ? size : std::min(size, kHeaderGuess);
    }
    // Sends planned commands while the window has room.
    HRESULT SendAhead();
    // Reads and drops every answer under way; forgets the plan.
    HRESULT DropPlan();
};

HRESULT CBRnReceivingSession::Impl::SendAhead()
{
    if (!link->CanPipeline() || plan.empty())
        return S_OK;
    // The window is filled again once half of it has been read, in one
    // sending: one packet for many commands instead of one for each.
    if (!ahead.empty() && ahead.size() > kAheadCommands / 2 && aheadBytes > kAheadBytes / 2)
        return S_OK;
    std::vector<std::string> commands;
    while (!plan.empty() && ahead.size() < kAheadCommands && (ahead.empty() || aheadBytes < kAheadBytes)) {
        const auto next = plan.front();
        plan.pop_front();
        commands.push_back(FetchCommand(next.first, next.second));
        ahead.push_back(next);
        aheadBytes += Expected(next.first, next.second);
    }
    // A failed sending leaves the link unusable: nothing more is read.
    return FromLink(link->SendAll(commands, true));
}

HRESULT CBRnReceivingSession::Impl::DropPlan()
{
    plan.clear();
    while (!ahead.empty()) {
        std::string ignored;
        HRESULT hr = link->ReadAnswer(&ignored, kMaxMessageBytes, 0);
        ahead.pop_front();
        if (FAILED(hr)) {
            ahead.clear();
            aheadBytes = 0;
            return FromLink(hr);
        }
    }
    aheadBytes = 0;
    return S_OK;
}

HRESULT CBRnReceivingSession::Impl::LoadListing()
{
    if (haveListing)
        return S_OK;
    std::string data;
    HRESULT hr = DropPlan();
    if (SUCCEEDED(hr))
        hr = link->Fetch("LIST", data, kMaxListingBytes, 0);
    if (FAILED(hr))
        return FromLink(hr);
    ForEachListingLine(data, [&](long number, std::string_view value) {
        long size = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (error == std::errc() && end == value.data() + value.size() && size >= 0)
            sizes[number] = size;
    });
    haveListing = true;
    return S_OK;
}

HRESULT CBRnReceivingSession::Impl::LoadUids()
{
    if (haveUids)
        return S_OK;
    std::string data;
    HRESULT hr = DropPlan();
    if (SUCCEEDED(hr))
        hr = link->Fetch("UIDL", data, kMaxListingBytes, 0);
    if (FAILED(hr))
        return FromLink(hr);
    ForEachListingLine(data, [&](long number, std::string_view uid) {
        if (IsValidUid(uid))
            uids[number] = std::string(uid);
    });
    haveUids = true;
    return S_OK;
}

HRESULT CBRnReceivingSession::Impl::CheckNumber(long number)
{
    HRESULT hr = Enter();
    if (SUCCEEDED(hr))
        hr = LoadListing();
    if (FAILED(hr))
        return hr;
    if (sizes.find(number) == sizes.end())
        return Fail(E_INVALIDARG, "The server has no message " + std::to_string(number) + ".");
    if (deleted.count(number))
        return Fail(E_INVALIDARG, "Message " + std::to_string(number) + " is marked for deletion.");
    return S_OK;
}

CBRnReceivingSession::CBRnReceivingSession(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}

CBRnReceivingSession::~CBRnReceivingSession()
{
    if (m_pImpl && m_pImpl->link)
        m_pImpl->link->Close();
}

HRESULT CBRnReceivingSession::put_MaxMessageBytes(std::size_t bytes)
{
    if (bytes == 0 || bytes > kMaxMessageBytes)
        return E_INVALIDARG;
    m_pImpl->maxMessageBytes = bytes;
    return S_OK;
}

HRESULT CBRnReceivingSession::put_StoreMimeMessage(bool store)
{
    m_pImpl->storeMime = store;
    return S_OK;
}

HRESULT CBRnReceivingSession::get_CountOfMessages(long& count)
{
    count = 0;
    HRESULT hr = m_pImpl->Enter();
    if (SUCCEEDED(hr))
        hr = m_pImpl->LoadListing();
    if (FAILED(hr))
        return hr;
    count = static_cast<long>(m_pImpl->sizes.size());
    return S_OK;
}

HRESULT CBRnReceivingSession::GetMessageUID(long number, std::string& uid)
{
    uid.clear();
    HRESULT hr = m_pImpl->CheckNumber(number);
    if (SUCCEEDED(hr))
        hr = m_pImpl->LoadUids();
    if (FAILED(hr))
        return hr;
    auto it = m_pImpl->uids.find(number);
    if (it == m_pImpl->uids.end())
        return m_pImpl->Fail(E_FAIL, "The server gives no unique ID for message " + std::to_string(number) + ".");
    uid = it->second;
    return S_OK;
}

HRESULT CBRnReceivingSession::GetMessageSize(long number, long& size)
{
    size = 0;
    HRESULT hr = m_pImpl->CheckNumber(number);
    if (FAILED(hr))
        return hr;
    size = m_pImpl->sizes[number];
    return S_OK;
}

HRESULT CBRnReceivingSession::GetMailMessage(long number, CBRnFetch fetch, std::unique_ptr<CBRnMessage>& message)
{
    message.reset();
    Impl& impl = *m_pImpl;
    HRESULT hr = impl.CheckNumber(number);
    if (FAILED(hr))
        return hr;
    const bool whole = fetch == CBRnFetch::WholeMessage;
    const std::size_t limit = whole ? impl.maxMessageBytes : std::min(kMaxHeaderBytes, impl.maxMessageBytes);
    const std::uint64_t expected = whole ? static_cast<std::uint64_t>(impl.sizes[number]) : 0;
    std::string data;
    if (!impl.ahead.empty() && impl.ahead.front() == std::make_pair(number, fetch)) {
        impl.aheadBytes -= std::min(impl.aheadBytes, impl.Expected(number, fetch));
        impl.ahead.pop_front();
        hr = impl.link->ReadAnswer(&data, limit, expected);
        if (SUCCEEDED(hr) && whole)
            impl.link->ReportDone();
    } else {
        if (!impl.plan.empty() && impl.plan.front() == std::make_pair(number, fetch) && impl.ahead.empty())
            impl.plan.pop_front();   // a server without pipelining: the plan is kept in step
        else if (FAILED(hr = impl.DropPlan()))
            return hr;
        hr = impl.link->Fetch(Impl::FetchCommand(number, fetch), data, limit, expected);
    }
    if (FAILED(hr))
        return impl.FromLink(hr);
    // The server goes on with the next while this one is read.
    if (FAILED(hr = impl.SendAhead()))
        return hr;
    hr = MessageAccess::Load(message, std::move(data), impl.storeMime);
    if (FAILED(hr))
        return impl.Fail(hr, "Message " + std::to_string(number) + " cannot be read as a mail message.");
    return S_OK;
}

HRESULT CBRnReceivingSession::PlanFetches(const std::vector<std::pair<long, CBRnFetch>>& plan)
{
    Impl& impl = *m_pImpl;
    HRESULT hr = impl.Enter();
    if (SUCCEEDED(hr))
        hr = impl.LoadListing();
    if (SUCCEEDED(hr))
        hr = impl.DropPlan();
    if (FAILED(hr))
        return hr;
    for (const auto& step : plan) {
        if (impl.sizes.find(step.first) == impl.sizes.end() || impl.deleted.count(step.first))
            return impl.Fail(E_INVALIDARG, "The server has no message " + std::to_string(step.first) + " to fetch.");
    }
    impl.plan.assign(plan.begin(), plan.end());
    return impl.SendAhead();
}

HRESULT CBRnReceivingSession::DeleteMessage(long number)
{
    return DeleteMessages({number});
}

HRESULT CBRnReceivingSession::DeleteMessages(const std::vector<long>& numbers)
{
    Impl& impl = *m_pImpl;
    for (size_t first = 0; first < numbers.size();) {
        // Each is checked before its command goes; the batch ends before a
        // number that fails the check, so the ones before it still go.
        const size_t batch = impl.link->CanPipeline() ? kDeletionBatch : 1;
        std::vector<long> sent;
        std::set<long> marking;
        HRESULT check = S_OK;
        for (size_t i = first; i < numbers.size() && sent.size() < batch; ++i) {
            check = impl.CheckNumber(numbers[i]);
            if (SUCCEEDED(check) && marking.count(numbers[i]))
                check = impl.Fail(E_INVALIDARG, "Message " + std::to_string(numbers[i]) + " is marked for deletion.");
            if (FAILED(check))
                break;
            marking.insert(numbers[i]);
            sent.push_back(numbers[i]);
        }
        HRESULT hr = impl.DropPlan();
        // The batch goes in one sending.
        std::vector<std::string> commands;
        for (long number : sent)
            commands.push_back("DELE " + std::to_string(number));
        if (SUCCEEDED(hr) && !commands.empty())
            hr = impl.link->SendAll(commands, false);
        for (size_t i = 0; SUCCEEDED(hr) && i < sent.size(); ++i) {
            hr = impl.link->ReadAnswer(nullptr, 0, 0);
            if (SUCCEEDED(hr))
                impl.deleted.insert(sent[i]);
        }
        if (FAILED(hr))
            return impl.FromLink(hr);
        if (FAILED(check))
            return check;
        first += sent.size();
    }
    return S_OK;
}

HRESULT CBRnReceivingSession::Noop()
{
    HRESULT hr = m_pImpl->Enter();
    if (SUCCEEDED(hr))
        hr = m_pImpl->DropPlan();
    if (FAILED(hr))
        return hr;
    return m_pImpl->FromLink(m_pImpl->link->Command("NOOP"));
}

std::string CBRnReceivingSession::get_LastErrorText() const
{
    return m_pImpl->lastError;
}

void CBRnReceivingSession::SetMailTransferProgressBar(CMailTransferProgressBarGeneric* bar)
{
    m_pImpl->link->SetProgressBar(bar);
}

std::unique_ptr<CBRnReceivingSession> SessionAccess::MakeReceivingSession(std::unique_ptr<CCurlLink> link)
{
    auto impl = std::make_unique<CBRnReceivingSession::Impl>();
    impl->link = std::move(link);
    return std::unique_ptr<CBRnReceivingSession>(new CBRnReceivingSession(std::move(impl)));
}

CCurlLink& SessionAccess::GetLink(CBRnReceivingSession& session)
{
    return *session.m_pImpl->link;
}

HRESULT CBRnPOP3Account::StartSession(std::unique_ptr<CBRnReceivingSession>& session)
{
    session.reset();
    std::unique_ptr<CCurlLink> link;
    HRESULT hr = OpenLink(*this, Protocol::Pop3, link);
    if (FAILED(hr))
        return hr;
    session = SessionAccess::MakeReceivingSession(std::move(link));
    return S_OK;
}

void mailwire::testhooks::SetReceiveSpeedLimit(CBRnReceivingSession& session, long long bytesPerSecond)
{
    SessionAccess::GetLink(session).SetMaxReceiveSpeed(bytesPerSecond);
}
