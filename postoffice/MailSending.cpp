/*
 * Queues one account's outgoing messages and sends them from a worker thread, which reports each
 * step to a window by posted messages. The queue is the state both threads share: its mutex guards
 * the entries, and taking a message only marks its entry, so message pointers posted back can
 * still be looked up. InitInstance does the whole transfer, and ExitInstance then posts whether
 * the run was broken, behind the results posted before it.
 */
#include "postoffice/MailSending.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"
#include "postoffice/MailThreads.h"
#include "postoffice/Mailer.h"

// --- The queue ----------------------------------------------------------------------------------

bool CMailSendingQueue::Add(std::unique_ptr<CBRnMessage> message, const CQBXID* pItem, bool bMoveToSent)
{
    // The text literal is never null, so it only adds wording to the assertion; the test below
    // still refuses a null message if execution goes on.
    QBX_ASSERT(message && "NULL != pMail");
    if (!message)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry entry;
    entry.message = std::move(message);
    entry.item = pItem ? *pItem : CQBXID();
    entry.moveToSent = bMoveToSent;
    m_entries.push_back(std::move(entry));
    return true;
}

// Entries are handed out in the order added, each once, since nothing resets the mark. The queue
// keeps ownership: the pointer is good until RemoveAll or the queue's end.
CBRnMessage* CMailSendingQueue::TakeNext()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& entry : m_entries)
        if (!entry.taken) {
            entry.taken = true;
            return entry.message.get();
        }
    return nullptr;
}

// When the message is not found, item and bMoveToSent keep the values the caller gave them.
bool CMailSendingQueue::FindByMessage(const CBRnMessage* pMessage, CQBXID& item, bool& bMoveToSent) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& entry : m_entries)
        if (entry.message.get() == pMessage) {
            item = entry.item;
            bMoveToSent = entry.moveToSent;
            return true;
        }
    return false;
}

// True for an empty queue as well; use IsEmpty to tell the two apart.
bool CMailSendingQueue::AreAllTaken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& entry : m_entries)
        if (!entry.taken)
            return false;
    return true;
}

bool CMailSendingQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.empty();
}

// Counts taken entries too, so it is the total and not what is left to send.
int CMailSendingQueue::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

void CMailSendingQueue::RemoveAll()
{
    // Declared outside the locked block so that the messages are destroyed after the mutex is
    // released; other callers wait only for the swap.
    std::list<Entry> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_entries);
    }
}

std::list<CQBXID> CMailSendingQueue::GetItems() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::list<CQBXID> items;
    for (const Entry& entry : m_entries)
        if (!entry.item.IsNull())
            items.push_back(entry.item);
    return items;
}

// --- The thread ---------------------------------------------------------------------------------

CMailSendingThread::CMailSendingThread(Settings settings, std::shared_ptr<CMailSendingQueue> queue,
                                       HWND notificationWnd, CQBXFrame* pFrame)
    : m_settings(std::move(settings)), m_pQueue(std::move(queue)), m_hNotify(notificationWnd), m_pFrame(pFrame)
{
}

CMailSendingThread::~CMailSendingThread()
{
    // Done in the destructor's body, while the member string still exists to be cleared.
    ui::ClearSecret(m_settings.password);
}

void CMailSendingThread::Post(unsigned message, WPARAM wParam, LPARAM lParam) const
{
    PostMessage(m_hNotify, WM_APP + message, wParam, lParam);
}

// Returning FALSE ends the thread without a message loop, once the transfer is over.
BOOL CMailSendingThread::InitInstance()
{
    RunTransfer();
    // The abort flag may be reset only after RunTransfer, which reads it up to its last step to
    // choose between silence, an error and the broken mark.
    if (CMailAborter::IsProcessAborted()) {
        CMailAborter::ResetAborter();
        CMailAborter::OnAbortFinish();
    }
    return FALSE;
}

int CMailSendingThread::ExitInstance()
{
    const int code = CWinThread::ExitInstance();
    Post(CMailer::kSendingExited, static_cast<WPARAM>(m_settings.accountId), m_bBroken ? 1 : 0);
    return code;
}

void CMailSendingThread::ReportError(const std::string& text)
{
    // After an abort, failing calls are expected, so the user is not told of them.
    if (CMailAborter::IsProcessAborted() || text.empty())
        return;
    const std::string message = "Error occured when sending messages to " + m_settings.smtpServer + "\n" + text +
                                "\n" + "Check outgoing setup parameters for account:" + m_settings.accountName;
    _brtrace_("%s\n", message.c_str());
    ui::GetPrompt().MessageBox(nullptr, message, "Quillbox", MB_OK | MB_ICONSTOP);
}

void CMailSendingThread::RunTransfer()
{
    // Unless the run reaches its end, what it did not take was interrupted.
    m_bBroken = true;
    if (!m_pQueue || !m_hNotify) {
        QBX_ASSERT(m_pQueue && m_hNotify);
        return;
    }
    const WPARAM account = static_cast<WPARAM>(m_settings.accountId);
    Post(CMailer::kSendingStarted, account, 0);
    if (CMailAborter::IsProcessAborted()) {
        _brtrace_("Send email aborted\n");
        return;
    }
    try {
        // Declared before the sessions so that it is destroyed after them, also when an exception
        // unwinds: the SMTP session is given its address.
        CMailTransferProgressBar progress(m_pFrame);
        CBRnSMTPAccount smtp;
        // hr carries the first failure down the chain: each later step runs only while it is a
        // success, so StartSession never runs on a half-configured account.
        HRESULT hr = smtp.put_Server(m_settings.smtpServer);
        std::unique_ptr<CBRnReceivingSession> pPop3Session;
        if (m_settings.authentication == 1) {
            // Log in to the POP3 server first; servers that check this let
            // the address send for a while.
            CBRnPOP3Account pop3;
            if (FAILED(pop3.put_Server(m_settings.pop3Server)) || FAILED(pop3.put_UserName(m_settings.user)) ||
                FAILED(pop3.put_Password(m_settings.password)) || FAILED(pop3.put_Port(m_settings.pop3Port)) ||
                FAILED(pop3.put_ConnectionTimeout(m_settings.timeoutMs)) ||
                FAILED(pop3.put_UseSSL(m_settings.pop3UseSsl)) ||
                FAILED(pop3.put_AllowPlainPassword(m_settings.allowPlainPassword)) ||
                FAILED(pop3.put_TlsMode(m_settings.pop3TlsMode)) ||
                FAILED(pop3.put_CAFile(m_settings.caFile)) || FAILED(pop3.StartSession(pPop3Session)) ||
                !pPop3Session) {
                // ReportError drops an empty text, hence the fallback wording.
                ReportError(pop3.get_ConnectionError().empty() ? "The POP3 server could not be reached."
                                                               : pop3.get_ConnectionError());
                return;
            }
        } else if (m_settings.authentication == 2 || m_settings.authentication == 3) {
            if (SUCCEEDED(hr))
                hr = smtp.put_UserName(m_settings.user);
            if (SUCCEEDED(hr))
                hr = smtp.put_Password(m_settings.password);
        }
        if (SUCCEEDED(hr))
            hr = smtp.put_Port(m_settings.smtpPort);
        if (SUCCEEDED(hr))
            hr = smtp.put_UseSSL(m_settings.useSsl);
        if (SUCCEEDED(hr))
            hr = smtp.put_AllowPlainPassword(m_settings.allowPlainPassword);
        if (SUCCEEDED(hr))
            hr = smtp.put_UseSPA(m_settings.useSpa);
        if (SUCCEEDED(hr))
            hr = smtp.put_ConnectionTimeout(m_settings.timeoutMs);
        if (SUCCEEDED(hr))
            hr = smtp.put_TlsMode(m_settings.tlsMode);
        if (SUCCEEDED(hr))
            hr = smtp.put_CAFile(m_settings.caFile);
        std::unique_ptr<CBRnSendingSession> pSession;
        if (SUCCEEDED(hr))
            hr = smtp.StartSession(pSession);
        // The POP3 session is held open until the SMTP session has been started.
        pPop3Session.reset();
        // Tested before the failure branch, so an abort is neither reported as an error nor posted
        // as a result; untaken messages stay untaken.
        if (hr == E_ABORT || CMailAborter::IsProcessAborted()) {
            _brtrace_("Send email aborted\n");
            return;
        }
        if (FAILED(hr) || !pSession) {
            ReportError(smtp.get_ConnectionError().empty() ? "The SMTP server could not be reached."
                                                           : smtp.get_ConnectionError());
            // With no session, every message left is taken and answered with E_FAIL, so the
            // receiver gets a result for each.
            while (CBRnMessage* pMessage = m_pQueue->TakeNext())
                Post(CMailer::kSendingResult, static_cast<WPARAM>(E_FAIL), reinterpret_cast<LPARAM>(pMessage));
            return;
        }
        pSession->put_Allow8BitText(m_settings.allow8Bit);
        // Each message gets 1024 steps: with three the range is 3072, and the second starts at (2
        // - 1) * 1024 = 1024.
        progress.SetRange(m_pQueue->GetCount() * 1024);
        pSession->SetMailTransferProgressBar(&progress);
        long number = 0;
        bool bBroken = false;
        while (CBRnMessage* pMessage = m_pQueue->TakeNext()) {
            ++number;
            Post(CMailer::kSendingCount, account, m_pQueue->GetCount());
            Post(CMailer::kSendingNumber, account, number);
            progress.SetSubStepCount((number - 1) * 1024, 1024);
            // Ownership leaves with the post below; this thread does not touch the block
            // afterwards.
            auto* pInfo = new CMailReceivingThread::MessageInfo;
            pInfo->kind = 1;
            // Cuts long fields to 255 characters; shorter or empty ones pass whole.
            pInfo->from = pMessage->get_From().substr(0, 255);
            pInfo->to = pMessage->get_To().substr(0, 255);
            pInfo->subject = pMessage->get_Subject().substr(0, 255);
            pInfo->size = pMessage->get_MessageSize();
            Post(CMailer::kMessageInfo, 0, reinterpret_cast<LPARAM>(pInfo));
            const HRESULT result = pSession->SendMailMessage(*pMessage);
            // The result is posted before any error box, and pMessage is not used again after it.
            Post(CMailer::kSendingResult, static_cast<WPARAM>(result), reinterpret_cast<LPARAM>(pMessage));
            // One failure ends the run. If the second of three messages fails, two results are
            // posted, the third stays untaken and the exit message carries 1.
            if (FAILED(result)) {
                ReportError(pSession->get_LastErrorText());
                bBroken = true;
                break;
            }
            // An abort noticed here comes after a successful send, whose result is already posted.
            if (pSession->IsAborted())
                break;
        }
        pSession->SetMailTransferProgressBar(nullptr);
        // The only place that can clear the broken mark; early returns and exceptions leave it
        // set.
        m_bBroken = bBroken || pSession->IsAborted() || CMailAborter::IsProcessAborted();
        _brtrace_("\n CMailSendingThread::InitInstance completed");
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}
