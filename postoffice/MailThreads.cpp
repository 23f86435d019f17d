#include "postoffice/MailThreads.h"

#include "plaintools/StringUtils.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "postoffice/MailConfirmation.h"
#include "postoffice/MailerNotificationWnd.h"
#include "postoffice/MessageDate.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

// --- Progress bar -------------------------------------------------------------------------------

CMailTransferProgressBar::CMailTransferProgressBar(CQBXFrame* pFrame)
    : m_pFrame(pFrame), m_nBar(pFrame ? pFrame->AllocProgressBar() : -1)
{
}

CMailTransferProgressBar::~CMailTransferProgressBar()
{
    if (m_pFrame && m_nBar >= 0)
        m_pFrame->FreeProgressBar(m_nBar);
}

void CMailTransferProgressBar::SetRange(int range)
{
    if (m_pFrame && m_nBar >= 0)
        m_pFrame->SetProgressRange(range, m_nBar);
}

void CMailTransferProgressBar::SetPos(long position)
{
    if (m_pFrame && m_nBar >= 0)
        m_pFrame->SetProgressPos(m_nBar, static_cast<int>(position));
}

// --- Receiving ----------------------------------------------------------------------------------

namespace {

// A batch is handed over at this many messages or bytes: the user-interface
// thread is woken once for them, and stays responsive while it files them.
constexpr int kBatchMessages = 32;
constexpr std::size_t kBatchBytes = 1024 * 1024;
// A message up to this size is fetched whole at once, its sender and
// subject for the progress taken from it: its headers fetched first would
// be shown for no time, for a second fetch and parse of them.
constexpr long kWholeAtOnce = 64 * 1024;

}  // namespace

CMailReceivingThread::CMailReceivingThread(Settings settings, HWND notificationWnd, CQBXFrame* pFrame)
    : m_settings(std::move(settings)), m_hNotify(notificationWnd), m_pFrame(pFrame)
{
    QBX_ASSERT(m_pFrame);
    m_mailLog.SetFolder(m_settings.folder);
    m_unsavedLog.SetFolder(m_settings.folder);
}

CMailReceivingThread::~CMailReceivingThread()
{
    FreeHandedOver(m_batch);
    ui::ClearSecret(m_settings.password);
}

void CMailReceivingThread::FreeHandedOver(const std::vector<MSG>& batch)
{
    for (const MSG& handed : batch) {
        if (handed.message == WM_APP + CMailer::kReceivedMessage)
            delete reinterpret_cast<CBRnMessage*>(handed.lParam);
        else if (handed.message == WM_APP + CMailer::kMessageInfo)
            delete reinterpret_cast<MessageInfo*>(handed.lParam);
    }
}

std::mutex& CMailReceivingThread::UnsavedLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string CMailReceivingThread::GetEmlFileName(const std::string& uid)
{
    std::string name;
    for (unsigned char c : uid) {
        const bool bad = c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
        name += bad ? '_' : static_cast<char>(c);
    }
    if (name == "." || name == "..")
        name = std::string(name.size(), '_');
    return name + ".eml";
}

bool CMailReceivingThread::AddToUnsavedLog(const std::string& folder, const std::string& uid, bool bSync)
{
    std::lock_guard<std::mutex> lock(UnsavedLogMutex());
    return CMailLog(folder).Append("unsaved", uid, CMailLog::Now(), bSync);
}

void CMailReceivingThread::Post(unsigned message, WPARAM wParam, LPARAM lParam)
{
    HandOverBatch();
    PostMessage(m_hNotify, WM_APP + message, wParam, lParam);
}

bool CMailReceivingThread::Defer(unsigned message, WPARAM wParam, LPARAM lParam, std::size_t bytes)
{
    m_batch.push_back(MSG{m_hNotify, WM_APP + message, wParam, lParam, 0});
    if (message == CMailer::kReceivedMessage)
        ++m_nBatchMessages;
    m_nBatchBytes += bytes;
    return m_nBatchMessages < kBatchMessages && m_nBatchBytes < kBatchBytes ? true : HandOverBatch();
}

bool CMailReceivingThread::HandOverBatch()
{
    if (m_batch.empty())
        return true;
    std::vector<MSG> batch;
    batch.swap(m_batch);
    m_nBatchMessages = 0;
    m_nBatchBytes = 0;
    // The receiver owns what each message carries once it took the batch.
    const bool bTaken = SendMessage(m_hNotify, WM_APP + CMailer::kHandedOver, static_cast<WPARAM>(m_settings.accountId),
                                    reinterpret_cast<LPARAM>(&batch)) != 0;
    if (!bTaken) {
        FreeHandedOver(batch);
        m_bHandOverFailed = true;
    }
    return bTaken;
}

BOOL CMailReceivingThread::InitInstance()
{
    RunTransfer();
    if (CMailAborter::IsProcessAborted()) {
        CMailAborter::ResetAborter();
        CMailAborter::OnAbortFinish();
    }
    return FALSE;
}

int CMailReceivingThread::ExitInstance()
{
    const int code = CWinThread::ExitInstance();
    Post(CMailer::kReceivingExited, static_cast<WPARAM>(m_settings.accountId), m_bError ? -1 : 0);
    return code;
}

void CMailReceivingThread::ReportError(const std::string& text)
{
    if (CMailAborter::IsProcessAborted() || text.empty())
        return;
    HandOverBatch();
    m_bError = true;
    const std::string message = "Error occured when receiving messages from " + m_settings.server + "\n(Account " +
                                m_settings.accountName + ")\n" + text;
    _brtrace_("%s\n", message.c_str());
    // Shown by the user-interface thread: an automatic receipt goes on at
    // once, a user's waits until the box is closed, keeping its session.
    auto pRequest = std::make_shared<CMailConfirmationRequest>();
    pRequest->text = message;
    if (m_settings.automatic != 0) {
        pRequest->boxType = MB_OK | MB_ICONINFORMATION;
        auto* pHanded = new std::shared_ptr<CMailConfirmationRequest>(pRequest);
        if (!IsWindow(m_hNotify) || !PostMessage(m_hNotify, WM_APP + CMailer::kReceivingErrorBox,
                                                 static_cast<WPARAM>(m_settings.accountId),
                                                 reinterpret_cast<LPARAM>(pHanded)))
            delete pHanded;
        return;
    }
    pRequest->boxType = MB_OK | MB_ICONSTOP;
    if (m_pNoop) {
        HandOver(CMailer::kReceivingErrorBox, pRequest, *m_pNoop);
    } else {
        CNoopWnd idle(nullptr);   // no session to keep alive yet
        HandOver(CMailer::kReceivingErrorBox, pRequest, idle);
    }
}

bool CMailReceivingThread::IsDeletedByRule(const std::string& uid) const
{
    if (!m_mailLog.Contains(uid) && !m_unsavedLog.Contains(uid))
        return false;
    if (!m_settings.leaveOnServer)
        return true;
    if (m_settings.keepDays < 1)
        return false;
    return CMailLog::Now() - m_mailLog.GetTime(uid) > std::int64_t(m_settings.keepDays) * 86400;
}

std::string CMailReceivingThread::SaveMessageFile(CBRnMessage& message, const std::string& uid)
{
    QBX_ASSERT(!uid.empty());
    if (uid.empty())
        return {};
    std::string mime;
    if (FAILED(message.get_MimeString(mime)))
        return {};
    const std::string path = m_settings.folder + GetEmlFileName(uid);
    // The server's bytes, as they came. They and the unsaved log are made
    // durable once, before anything is deleted or logged as received.
    // A new name is written in place: its log entry comes after it, so a
    // file cut short by an end of the program is never restored, and is
    // replaced whole when the message is fetched again.
    fsutil::IFileSystem& files = fsutil::GetFileSystem();
    std::unique_ptr<fsutil::IFile> pFile;
    const int created = files.Create(path, 0600, &pFile);
    if (created == 0) {
        const bool bWritten = pFile->WriteAt(0, mime.data(), mime.size()) == 0;
        pFile.reset();
        if (!bWritten) {
            files.Remove(path);
            return {};
        }
    } else {
        fsutil::SaveOptions options;
        options.bDeferSync = true;
        if (created != EEXIST || fsutil::ReplaceFile(path, mime, options) != 0)
            return {};
    }
    m_bUnsynced = true;
    AddToUnsavedLog(m_settings.folder, uid, false);
    m_unsavedLog.Add(uid);
    return path;
}

CMailReceivingThread::Download CMailReceivingThread::DownloadMessage(CBRnReceivingSession& session, long number,
                                                                     const std::string& uid)
{
    std::string id, from, subject, path;
    m_pFrame->GetReceivingMessage(id, from, subject, path);
    if (id == uid) {
        // Receiving this message ended the program last time: it stays on
        // the server, unlogged, and the user hears of it.
        ReportError("The message " + uid + " was not received: receiving it ended the program last time.");
        return Download::Skipped;
    }
    m_pFrame->SetReceivingMessage(uid, {}, {}, {});
    struct Clear {
        CQBXFrame* pFrame;
        ~Clear() { pFrame->SetReceivingMessage({}, {}, {}, {}); }
    } clear{m_pFrame};

    long size = 0;
    if (FAILED(session.GetMessageSize(number, size))) {
        ReportError(session.get_LastErrorText());
        return Download::Failed;
    }
    const auto tellInfo = [&](const CBRnMessage& headers) {
        auto* pInfo = new MessageInfo;
        pInfo->from = headers.get_From().substr(0, 255);
        pInfo->to = headers.get_To().substr(0, 255);
        pInfo->subject = headers.get_Subject().substr(0, 255);
        pInfo->size = size;
        return Defer(CMailer::kMessageInfo, 0, reinterpret_cast<LPARAM>(pInfo));
    };
    const bool bWholeAtOnce = size <= kWholeAtOnce;
    if (!bWholeAtOnce) {
        std::unique_ptr<CBRnMessage> pHeaders;
        if (FAILED(session.GetMailMessage(number, CBRnFetch::HeadersOnly, pHeaders)) || !pHeaders) {
            ReportError(session.get_LastErrorText());
            return Download::Failed;
        }
        if (!tellInfo(*pHeaders))
            return Download::Failed;
    }
    std::unique_ptr<CBRnMessage> pMessage;
    if (FAILED(session.GetMailMessage(number, CBRnFetch::WholeMessage, pMessage)) || !pMessage) {
        ReportError(session.get_LastErrorText());
        return Download::Failed;
    }
    if (bWholeAtOnce && !tellInfo(*pMessage))
        return Download::Failed;
    const std::string file = SaveMessageFile(*pMessage, uid);
    if (file.empty()) {
        ReportError("The message could not be saved in " + m_settings.folder);
        return Download::Failed;
    }
    pMessage->put_ID(uid);
    pMessage->put_FilePath(file);
    // The user-interface thread files the message, with those before it in
    // the batch, and frees it; its file and the unsaved log bring it back
    // should the program end first.
    if (!Defer(CMailer::kReceivedMessage, static_cast<WPARAM>(m_settings.accountId),
               reinterpret_cast<LPARAM>(pMessage.release()), static_cast<std::size_t>(size)))
        return Download::Failed;
    return Download::Done;
}

template <class Request>
bool CMailReceivingThread::HandOver(unsigned message, const std::shared_ptr<Request>& pRequest, CNoopWnd& noop)
{
    HandOverBatch();
    auto* pHanded = new std::shared_ptr<Request>(pRequest);
    Post(CMailer::kReceivingWaitsUser, static_cast<WPARAM>(m_settings.accountId), 0);
    if (!IsWindow(m_hNotify) || !PostMessage(m_hNotify, WM_APP + message, static_cast<WPARAM>(m_settings.accountId),
                                             reinterpret_cast<LPARAM>(pHanded))) {
        delete pHanded;
        return false;
    }
    return noop.WaitServingNoop(pRequest->done);
}

CMailReceivingThread::Confirmation CMailReceivingThread::Confirm(CBRnReceivingSession& session, CNoopWnd& noop,
                                                                   long number, const std::string& uid)
{
    long size = 0;
    if (FAILED(session.GetMessageSize(number, size))) {
        ReportError(session.get_LastErrorText());
        return Confirmation::Failed;
    }
    // Smaller messages than the limit come without a question.
    if (m_settings.sizeLimit != 0 && size < m_settings.sizeLimit * 1000)
        return Confirmation::Download;
    CServerMessageInfo info;
    const auto known = std::find_if(m_settings.knownMessages.begin(), m_settings.knownMessages.end(),
                                    [&uid](const CServerMessageInfo& k) { return EqualsNoCase(k.uid, uid); });
    if (known != m_settings.knownMessages.end()) {
        info = *known;
    } else {
        std::unique_ptr<CBRnMessage> pHeaders;
        if (FAILED(session.GetMailMessage(number, CBRnFetch::HeadersOnly, pHeaders)) || !pHeaders) {
            ReportError(session.get_LastErrorText());
            return Confirmation::Failed;
        }
        info.from = pHeaders->get_From();
        info.subject = pHeaders->get_Subject();
        info.date = GetMessageDate(*pHeaders).value_or(0);
        info.uid = uid;
        info.accountName = m_settings.accountName;
        info.accountId = m_settings.accountId;
        info.size = size;
    }
    info.number = number;
    if (m_settings.listAll) {
        // Announced for review instead of asked: an automatic receipt leaves
        // it to the mailer's list, a user's reviews it at the end.
        if (m_settings.automatic != 0) {
            auto* pCopy = new CServerMessageInfo(info);
            if (!IsWindow(m_hNotify) || !PostMessage(m_hNotify, WM_APP + CMailer::kCollectMessage, 0,
                                                     reinterpret_cast<LPARAM>(pCopy)))
                delete pCopy;
        } else {
            m_reviewList.push_back(info);
        }
        return Confirmation::Listed;
    }
    // The question is the user-interface thread's; meanwhile this thread
    // keeps the session alive.
    auto pRequest = std::make_shared<CMailConfirmationRequest>();
    pRequest->text = CMailReceivingConfirmationDlg::MakeText(info.from, info.subject, size);
    if (!HandOver(CMailer::kConfirmDownload, pRequest, noop))
        return Confirmation::Skip;
    switch (pRequest->answer.load()) {
    case CMailReceivingConfirmationDlg::kOK:
        return Confirmation::Download;
    case CMailReceivingConfirmationDlg::kOKToAll:
        return Confirmation::DownloadAll;
    case CMailReceivingConfirmationDlg::kSkipAndRemove:
        return Confirmation::Remove;
    default:
        return Confirmation::Skip;
    }
}

bool CMailReceivingThread::ReviewList(CNoopWnd& noop)
{
    auto pRequest = std::make_shared<CMailReviewRequest>();
    pRequest->list = m_reviewList;
    if (!HandOver(CMailer::kReviewList, pRequest, noop) || !pRequest->ok)
        return false;
    m_reviewList = pRequest->list;
    return true;
}

void CMailReceivingThread::PlanDownloads(CBRnReceivingSession& session, long count)
{
    // What the loop will fetch without asking: each new message's headers
    // (unless it comes whole at once), then the whole of it. One whose
    // download ended the program last time is not fetched. A plan that
    // turns out otherwise only costs time.
    std::string crashed, from, subject, path;
    m_pFrame->GetReceivingMessage(crashed, from, subject, path);
    std::vector<std::pair<long, CBRnFetch>> plan;
    for (long n = 1; n <= count; ++n) {
        std::string uid;
        if (FAILED(session.GetMessageUID(n, uid)))
            break;
        if (m_mailLog.Contains(uid) || m_unsavedLog.Contains(uid) || uid == crashed)
            continue;
        long size = 0;
        if (FAILED(session.GetMessageSize(n, size)) || size > kWholeAtOnce)
            plan.emplace_back(n, CBRnFetch::HeadersOnly);
        plan.emplace_back(n, CBRnFetch::WholeMessage);
    }
    if (!plan.empty())
        session.PlanFetches(plan);
}

void CMailReceivingThread::RunTransfer()
{
    if (m_settings.accountId == 0 || !m_hNotify) {
        QBX_ASSERT(m_settings.accountId != 0 && m_hNotify);
        return;
    }
    if (m_mailLog.Load("mail")) {
        std::lock_guard<std::mutex> lock(UnsavedLogMutex());
        m_unsavedLog.Load("unsaved");
    }
    try {
        CBRnPOP3Account account;
        if (FAILED(account.put_Server(m_settings.server)) || FAILED(account.put_UserName(m_settings.user)) ||
            FAILED(account.put_Password(m_settings.password)) || FAILED(account.put_Port(m_settings.port)) ||
            FAILED(account.put_UseSSL(m_settings.useSsl)) ||
            FAILED(account.put_AllowPlainPassword(m_settings.allowPlainPassword)) ||
            FAILED(account.put_UseSPA(m_settings.useSpa)) ||
            FAILED(account.put_ConnectionTimeout(m_settings.timeoutMs)) ||
            FAILED(account.put_TlsMode(m_settings.tlsMode)) || FAILED(account.put_CAFile(m_settings.caFile))) {
            _brtrace_("put_Server failed\n");
            return;
        }
        Post(CMailer::kReceivingStarted, static_cast<WPARAM>(m_settings.accountId), 0);
        CMailTransferProgressBar progress(m_pFrame);
        _brtrace_("\n  CONNECTING ...");
        std::unique_ptr<CBRnReceivingSession> pSession;
        if (FAILED(account.StartSession(pSession)) || !pSession) {
            ReportError(account.get_ConnectionError());
            return;
        }
        CNoopWnd noop(pSession.get());
        m_pNoop = &noop;
        const std::unique_ptr<CNoopWnd*, void (*)(CNoopWnd**)> forgetNoop(&m_pNoop, [](CNoopWnd** p) { *p = nullptr; });
        pSession->put_StoreMimeMessage(true);
        long count = 0;
        if (FAILED(pSession->get_CountOfMessages(count))) {
            ReportError(pSession->get_LastErrorText());
            return;
        }
        _brtrace_("\n  ENUMERATING MESSAGES ...");
        Post(CMailer::kReceivingCount, static_cast<WPARAM>(m_settings.accountId), count);
        progress.SetRange(static_cast<int>(count * 1024));
        pSession->SetMailTransferProgressBar(&progress);

        CMailLog serverUids;
        std::map<long, std::string> uidOfNumber;
        std::vector<long> toDelete;
        const auto markForDeletion = [&toDelete](long n) {
            for (long marked : toDelete)
                if (marked == n)
                    return;
            toDelete.push_back(n);
        };
        bool bReadFailed = false;
        bool bOkToAll = false;
        long listed = 0;
        // Reads message n's UID into the server's list; false (reported)
        // when the read failed.
        const auto listUid = [&](long n, std::string& uid) {
            if (FAILED(pSession->GetMessageUID(n, uid))) {
                ReportError(pSession->get_LastErrorText());
                bReadFailed = true;
                return false;
            }
            serverUids.Add(uid, 0);
            uidOfNumber[n] = uid;
            listed = n;
            return true;
        };
        // Downloads message n and logs it; false when the download failed.
        const auto fetch = [&](long n, const std::string& uid) {
            const Download result = DownloadMessage(*pSession, n, uid);
            if (result == Download::Failed) {
                Post(CMailer::kReceivingError, 0, 0);
                return false;
            }
            if (result == Download::Done) {
                if (!m_settings.leaveOnServer)
                    markForDeletion(n);
                m_mailLog.Add(uid);
            }
            return true;
        };
        if (m_settings.fromChoice) {
            // The second phase of a review: only the known messages' numbers
            // are looked up again; one gone from the server keeps -1.
            _brtrace_("\n  SHOWING LIST OF MESSAGES ...");
            for (CServerMessageInfo& info : m_settings.knownMessages)
                info.number = -1;
            for (long n = 1; n <= count; ++n) {
                std::string uid;
                if (!listUid(n, uid))
                    break;
                for (CServerMessageInfo& info : m_settings.knownMessages)
                    if (EqualsNoCase(info.uid, uid))
                        info.number = n;
            }
            m_reviewList = m_settings.knownMessages;
        }
        if (!m_settings.fromChoice && !m_settings.askFirst)
            PlanDownloads(*pSession, count);
        for (long n = 1; n <= count && !m_settings.fromChoice; ++n) {
            const long i = n - 1;
            progress.SetSubStepCount(i * 1024, 1024);
            std::string uid;
            if (!listUid(n, uid))
                break;
            const bool bNew = !m_mailLog.Contains(uid) && !m_unsavedLog.Contains(uid);
            _brtrace_("ID = %s, new = %d\n", uid.c_str(), bNew ? 1 : 0);
            Confirmation confirmation = Confirmation::Download;
            if (bNew && m_settings.askFirst && !bOkToAll) {
                confirmation = Confirm(*pSession, noop, n, uid);
                if (confirmation == Confirmation::Failed) {
                    bReadFailed = true;
                    break;
                }
                bOkToAll = confirmation == Confirmation::DownloadAll;
                if (confirmation == Confirmation::Remove)
                    markForDeletion(n);
                if (confirmation == Confirmation::Listed)
                    continue;
            }
            if (bNew && (confirmation == Confirmation::Download || confirmation == Confirmation::DownloadAll)) {
                if (!fetch(n, uid))
                    break;
            }
            Defer(CMailer::kReceivingNumber, static_cast<WPARAM>(m_settings.accountId), n);
            if (IsDeletedByRule(uid))
                markForDeletion(n);
            else if (m_settings.keepLast && i < count - m_settings.lastCount)
                markForDeletion(n);
        }
        // The review: the user's marks (a second phase's are given).
        if (!bReadFailed && !m_reviewList.empty() && (m_settings.fromChoice || ReviewList(noop))) {
            Post(CMailer::kClearAccountList, static_cast<WPARAM>(m_settings.accountId), 0);
            const long total = static_cast<long>(m_reviewList.size());
            progress.SetRange(static_cast<int>(total * 1024));
            Post(CMailer::kReceivingCount, static_cast<WPARAM>(m_settings.accountId), total);
            for (long j = 0; j < total; ++j) {
                const CServerMessageInfo& info = m_reviewList[static_cast<size_t>(j)];
                progress.SetSubStepCount(j * 1024, 1024);
                if (info.number != -1 && info.action == CServerMessageInfo::Remove) {
                    markForDeletion(info.number);
                } else if (info.number != -1 && info.action == CServerMessageInfo::Download) {
                    if (!fetch(info.number, info.uid))
                        break;
                }
                Defer(CMailer::kReceivingNumber, static_cast<WPARAM>(m_settings.accountId), j);
            }
        }
        // What was received is filed before anything is saved or deleted;
        // what could not be handed over stays on the server.
        if (!HandOverBatch() || m_bHandOverFailed) {
            ReportError("The received messages could not be handed over to be filed; they stay on the server.");
            bReadFailed = true;
        }
        pSession->SetMailTransferProgressBar(nullptr);
        // A message is deleted from the server, or logged as received, only
        // once its file is safe here.
        if (m_bUnsynced && fsutil::SyncFileSystem(m_settings.folder) != 0) {
            ReportError("The received messages could not be stored safely in " + m_settings.folder +
                        "; they stay on the server.");
            return;
        }
        m_bUnsynced = false;
        // What the unsaved log lists was received too (restored this run or
        // waiting for the next): once a save drops it from there, this log
        // is what keeps it from being fetched again.
        for (const auto& [uid, time] : m_unsavedLog.GetEntries())
            if (!m_mailLog.Contains(uid))
                m_mailLog.Add(uid);
        if (m_settings.saveBeforeDeleting && !bReadFailed && !toDelete.empty()) {
            // One save for the whole session's messages, and only then the
            // deletion: a kill before it leaves them on the server. The log
            // knows them as received first, so that one killed after the
            // save is not fetched again (its unsaved-log entry may be gone).
            const bool bLogged = m_mailLog.Save("mail");
            auto pRequest = std::make_shared<CMailSaveRequest>();
            if (!bLogged || !HandOver(CMailer::kSaveReceived, pRequest, noop) || !pRequest->ok) {
                ReportError("The received messages could not be saved in the data file; they stay on the server.");
                return;
            }
            // What the save left in the unsaved log is in no data file yet
            // (one whose filing ended the last run waits for the next): it
            // stays on the server too.
            CMailLog unsaved(m_settings.folder);
            {
                std::lock_guard<std::mutex> lock(UnsavedLogMutex());
                unsaved.Load("unsaved");
            }
            toDelete.erase(std::remove_if(toDelete.begin(), toDelete.end(),
                                          [&](long n) {
                                              const auto uid = uidOfNumber.find(n);
                                              return uid != uidOfNumber.end() && unsaved.Contains(uid->second);
                                          }),
                           toDelete.end());
        }
        if (!bReadFailed) {
            _brtrace_("\n  REMOVING MESSAGES ...");
            pSession->DeleteMessages(std::vector<long>(toDelete.rbegin(), toDelete.rend()));
        }
        pSession.reset();
        // Only a listing of every message may drop UIDs from the log: an
        // abort or a failure part-way would make the rest come again.
        if (listed == count && !bReadFailed) {
            _brtrace_("\n  SYNCRONIZE LOG ...");
            m_mailLog.Synchronize(serverUids);
        }
        _brtrace_("\n  STORE LOG ...");
        m_mailLog.Save("mail");
        _brtrace_("\n  COMPLETED!!!");
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

// --- Restoring ----------------------------------------------------------------------------------

CMailRestoringThread::CMailRestoringThread(int accountId, std::string folder, HWND notificationWnd, CQBXFrame* pFrame)
    : m_nAccountId(accountId), m_sFolder(std::move(folder)), m_hNotify(notificationWnd), m_pFrame(pFrame)
{
}

BOOL CMailRestoringThread::InitInstance()
{
    if (m_nAccountId == 0 || !m_hNotify) {
        QBX_ASSERT(m_nAccountId != 0 && m_hNotify);
        if (m_hNotify)
            PostMessage(m_hNotify, WM_APP + CMailer::kRestoringExited, static_cast<WPARAM>(m_nAccountId), 0);
        return FALSE;
    }
    CMailLog unsaved(m_sFolder);
    {
        std::lock_guard<std::mutex> lock(CMailReceivingThread::UnsavedLogMutex());
        unsaved.Load("unsaved");
    }
    for (const auto& [uid, time] : unsaved.GetEntries()) {
        std::string id, from, subject, path;
        if (m_pFrame)
            m_pFrame->GetReceivingMessage(id, from, subject, path);
        if (id == uid && !from.empty())
            continue;
        const std::string file = m_sFolder + CMailReceivingThread::GetEmlFileName(uid);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            continue;
        auto pMessage = std::make_unique<CBRnMessage>();
        if (FAILED(pMessage->LoadFromFile(file))) {
            QBX_ASSERT(!"LoadFromFile");
            continue;
        }
        pMessage->put_ID(uid);
        pMessage->put_FilePath(file);
        if (PostMessage(m_hNotify, WM_APP + CMailer::kRestoredMessage, static_cast<WPARAM>(m_nAccountId),
                        reinterpret_cast<LPARAM>(pMessage.get())))
            pMessage.release();
    }
    // Behind every message it handed over: the mailer knows it is done.
    PostMessage(m_hNotify, WM_APP + CMailer::kRestoringExited, static_cast<WPARAM>(m_nAccountId), 0);
    return FALSE;
}
