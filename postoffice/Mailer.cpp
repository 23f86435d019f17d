/*
 * Runs the mail of one document: it queues a task for an account, starts a transfer thread for the
 * front task, and turns what that thread hands back into items of the document. ProcessNextTask
 * starts the work and returns; the thread's messages then arrive in OnNotification, and its exit
 * message moves the account's task on from receiving to sending and calls ProcessNextTask again.
 * ReceiveAndSortMessage decodes one message, builds its item, picks the container and stores the
 * attachments, in that order. What was filed stays noted in m_filedUnsaved, under its file's item,
 * until OnEventEnd hears of that file's saving and RemoveUnsavedLogs strikes it from the account's
 * log. The members have no lock of their own, so these methods belong on the thread of the
 * notification window; the unsaved log, which the receiving thread writes too, is changed under a
 * mutex.
 */
#include "postoffice/Mailer.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/fsutil/filetree.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/mailwire/mailwire.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/sound.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/kernelobjects.h"
#include "plaintools/FileSystem.h"
#include "plaintools/ProgramFolders.h"
#include "postoffice/AccountDialogs.h"
#include "postoffice/DataFileFunctions.h"
#include "postoffice/Encryptor.h"
#include "postoffice/MailConfirmation.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/MailThreads.h"
#include "postoffice/MessageListDialog.h"
#include "postoffice/MailerNotificationWnd.h"
#include "postoffice/MessageDate.h"
#include "postoffice/SMime.h"
#include "postoffice/SignatureLines.h"
#include "postoffice/SignedMime.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroup = "Email";
// The age at which RemoveUnsavedLogs lets an unlisted ".eml" file go: 3 * 86400 = 259200 seconds,
// three days.
constexpr std::int64_t kOldEmlSeconds = 3 * 86400;

// Every line end CR LF (a CR LF, a lone LF and a lone CR each count once).
std::string MakeCrLf(const std::string& text)
{
    std::string out;
    // One spare byte for every 16 of the text, so 1600 bytes reserve 1700. A text with more lone
    // line ends than that still works; the string just grows again.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Steps over the LF of a CR LF pair, which the next turn would otherwise count as a
            // line end of its own: "a\r\n" would come out with two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Compares byte by byte in lower case. The casts matter: a char above 0x7F can be negative, and
// tolower is undefined for such a value. A text shorter than the prefix fails where it ends; an
// empty prefix matches every text.
bool StartsNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The lengths are compared first, so a prefix match then covers the whole text: ".EML" equals
// ".eml", while ".emlx" fails on its size.
bool EqualsNoCase(const std::string& a, const char* b)
{
    return a.size() == std::char_traits<char>::length(b) && StartsNoCase(a, b);
}

// Room a free name's "(N)" needs within the file system's 255 bytes.
constexpr size_t kMaxPartNameBytes = 240;
// Counts the dot. SafePartName treats a longer tail after the last dot as part of the name and
// cuts it with the rest.
constexpr size_t kMaxKeptExtensionBytes = 32;

// Bidirectional controls (U+202A-U+202E, U+2066-U+2069) at the offset, which
// make a name read as another ("txt.exe" shown as "exe.txt").
bool IsBidiControlAt(const std::string& text, size_t at)
{
    // In UTF-8 these characters take three bytes, the first of them E2; the size test keeps the
    // two reads below inside the text.
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2)
        return false;
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    // U+202A to U+202E are E2 80 AA to E2 80 AE, and U+2066 to U+2069 are E2 81 A6 to E2 81 A9, so
    // the second byte decides which range the third must lie in.
    return (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

// Whether the part's header gives it a file name, usable or not.
bool HasNameParameter(const CBRnAttachment& part)
{
    // Both headers are searched as one text, as the name may stand in either; the ";" keeps the
    // end of the first from running into the second.
    std::string fields = part.Get("Content-Disposition") + ";" + part.Get("Content-Type");
    std::transform(fields.begin(), fields.end(), fields.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "filename" contains "name", so one search finds both parameters. The word alone is not
    // enough: it counts when "=" or "*" follows, spaces allowed, as in filename="a.txt" or
    // filename*=. Any other hit is passed over and the search goes on behind it.
    for (size_t at = fields.find("name"); at != std::string::npos; at = fields.find("name", at + 4)) {
        const size_t next = fields.find_first_not_of(' ', at + 4);
        if (next != std::string::npos && (fields[next] == '=' || fields[next] == '*'))
            return true;
    }
    return false;
}

// A part's file name made one this file system holds: quotes off, nothing
// of a folder, no control characters, at most kMaxPartNameBytes bytes with
// its extension kept; empty only when the part names no file. pChanged
// says whether the name had to change.
std::string SafePartName(std::string name, bool* pChanged = nullptr)
{
    // Set before the first return, so the caller's flag has a value for an empty name too.
    if (pChanged)
        *pChanged = false;
    // Taking the quotes off does not count as a change: pChanged is judged later against the name
    // without them.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        return {};
    std::string out;
    // Both separators count, whatever system the sender used: "C:\docs\a.txt" and "docs/a.txt"
    // both leave "a.txt".
    const size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    for (size_t i = 0; i < last.size(); ++i) {
        const auto c = static_cast<unsigned char>(last[i]);
        if (IsBidiControlAt(last, i)) {
            out += '_';
            // With the loop's own step this passes all three bytes of the control, so one "_"
            // stands for the whole character.
            i += 2;
        } else {
            // Bytes above 0x7F pass unchanged, which keeps names in UTF-8 readable.
            out += (c < 0x20 || c == 0x7F || c == ':') ? '_' : static_cast<char>(c);
        }
    }
    // A name such as "docs/" has nothing behind its slash, and "." and ".." name folders. The part
    // did name a file, so it gets a stand-by name instead of an empty one, which callers read as
    // "no file".
    if (out.empty() || out == "." || out == "..")
        out = "attachment";
    if (out.size() > kMaxPartNameBytes) {
        const size_t dot = out.find_last_of('.');
        // The tail counts as an extension when its dot is not the first byte and it is at most 32
        // bytes long. Otherwise ext stays empty and the name is simply cut.
        std::string ext = dot != std::string::npos && dot > 0 && out.size() - dot <= kMaxKeptExtensionBytes
                              ? out.substr(dot)
                              : std::string();
        // A name of 300 bytes that ends in ".pdf" keeps 240 - 4 = 236 bytes and gets the extension
        // back, 240 in all. As ext has at most 32 bytes, keep starts at 208 or more.
        size_t keep = kMaxPartNameBytes - ext.size();
        // Not inside a letter of several bytes.
        while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80)
            --keep;
        out = out.substr(0, keep) + ext;
    }
    // Compared with the last path component, so a dropped folder part would not show; the slash
    // test adds that case. SaveAttachments tells the reader about names changed here.
    if (pChanged)
        *pChanged = out != last || slash != std::string::npos;
    return out;
}

// "name.ext", "name(1).ext", "name(2).ext"... the first that is free.
std::string FreePathIn(const std::string& folder, const std::string& name)
{
    // The number goes before the last dot: "a.tar.gz" becomes "a.tar(1).gz". A name whose only dot
    // is its first byte has no extension here, so ".profile" becomes ".profile(1)".
    const size_t dot = name.find_last_of('.');
    const std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    const std::string ext = (dot == std::string::npos || dot == 0) ? std::string() : name.substr(dot);
    std::string path = folder + "/" + name;
    std::error_code ec;
    // The path is tested, not created. The caller has to write the file before it asks for the
    // next name, or two parts of the same name get the same path.
    for (int n = 1; fs::exists(path, ec); ++n)
        path = folder + "/" + stem + "(" + std::to_string(n) + ")" + ext;
    return path;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    // The search goes on behind the text just put in. A replacement that contains the searched
    // text is therefore not replaced again, and the loop ends.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------

CMailer::CMailer(CQBX* pDocument) : m_pDocument(pDocument)
{
    QBX_ASSERT(m_pDocument);
    // The window is made before the mailer registers with the document, since the event handlers
    // use it without a test for null.
    m_pNotificationWnd = std::make_unique<CMailerNotificationWnd>(this);
    if (m_pDocument)
        m_pDocument->AddReceiver(this);
}

CMailer::~CMailer()
{
    // The dialog and the window both hold a pointer to this mailer, so they go first, while its
    // members are still whole.
    m_pProgressDlg.reset();
    m_pNotificationWnd.reset();
    if (m_pDocument)
        m_pDocument->RemoveReceiver(this);
}

// The dialog is made on first use and then kept. Every caller may rely on a pointer, but a call
// that only means to hide the dialog creates it as well.
CMailProgressDlg* CMailer::GetProgressDlg()
{
    if (!m_pProgressDlg) {
        m_pProgressDlg = std::make_unique<CMailProgressDlg>();
        m_pProgressDlg->SetMailer(this);
        m_pProgressDlg->Create();
    }
    return m_pProgressDlg.get();
}

void CMailer::ShowReceivingProgress(bool bShow)
{
    // The option holds back the showing alone; a request to hide goes through whatever it says.
    if (bShow && !GetOptionFlag("AutoShowReceivingProgress", true))
        return;
    GetProgressDlg()->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CMailer::ShowSendingProgress(bool bShow)
{
    // The same rule as for receiving, with an option of its own.
    if (bShow && !GetOptionFlag("AutoShowSendingProgress", true))
        return;
    GetProgressDlg()->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// ProcessNextTask does nothing until a frame is set. Setting one does not start what was queued
// before; that takes the next call of ProcessNextTask.
void CMailer::SetQBXFrame(CQBXFrame* pFrame)
{
    m_pFrame = pFrame;
    m_pNotificationWnd->SetFrame(pFrame);
}

// Null without a document or an account list as well as for an unknown identifier. A task or a
// thread's message can outlast its account, so callers have to test the result.
CQBXMailAccount* CMailer::FindAccount(int accountId) const
{
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    return pAccounts ? pAccounts->FindAccountByID(accountId) : nullptr;
}

bool CMailer::GetOptionFlag(const char* key, bool bDefault) const
{
    const CQBXOptions* pOptions = m_pDocument ? m_pDocument->GetOptions() : nullptr;
    // The default answers only when there are no options to ask. With options present, a key that
    // is not set gives what GetFlag makes of it, not bDefault.
    return pOptions ? pOptions->GetFlag(kGroup, key) : bDefault;
}

// --- Queueing ----------------------------------------------------------------------------------

CMailingTask* CMailer::FindMailingTask(int accountId, bool bCreate)
{
    for (auto& pTask : m_tasks)
        if (pTask->accountId == accountId)
            return pTask.get();
    if (!bCreate)
        return nullptr;
    // The queue holds pointers, so a task returned earlier stays where it is while others are
    // added; it dies when it is popped or the queue is cleared.
    m_tasks.push_back(std::make_unique<CMailingTask>());
    m_tasks.back()->accountId = accountId;
    return m_tasks.back().get();
}

void CMailer::ReceiveMessages(CQBXMailAccount* pAccount, bool bByUser)
{
    m_bSuspendAutoReceipt = false;
    if (!pAccount)
        return;
    // Set here but not reset for a timer's request, so an automatic check that joins a user's one
    // does not suppress the "no messages" answer the user waits for.
    if (bByUser)
        m_bReportNoMessages = true;
    // The time of the request, not of its success. ReceiveMailByTimer counts its interval from
    // here, so a failing server is not tried again on every timer tick.
    m_lastCheck[pAccount->GetAccountID()] = CMailLog::Now();
    CMailingTask* pTask = FindMailingTask(pAccount->GetAccountID(), true);
    // Also turns a task that was waiting to send back to receiving; sending follows again when the
    // receipt ends.
    pTask->state = CMailingTask::Receive;
    // A user's request makes an automatic task (1) a user's one (0), and a later timer request
    // leaves the 0 as it is. The value decides whether the progress dialog is shown, and the
    // thread gets it too.
    if (pTask->automatic != 0)
        pTask->automatic = bByUser ? 0 : 1;
    // The row exists before the thread starts. The thread's messages find it by the same key, made
    // from the account's identifier.
    GetProgressDlg()->AddAccountRow(CMailProgressDlg::ReceivingKey(pAccount->GetAccountID()),
                                    pAccount->GetName() + " - Receiving messages");
    // While a transfer runs the task just waits: the exit message of the running thread calls
    // ProcessNextTask.
    if (!IsTransferringMessages())
        ProcessNextTask();
}

void CMailer::ReceiveAll(CQBXMailAccountCollection* pAccounts, int withLocalMail)
{
    QBX_ASSERT(pAccounts);
    if (!pAccounts)
        return;
    // The first of these calls may already start a transfer; the others then only queue up behind
    // it.
    for (int i = 0; i < pAccounts->GetCount(); ++i)
        if (pAccounts->GetAccount(i).GetIncludeIntoReceiveAll())
            ReceiveMessages(&pAccounts->GetAccount(i), true);
    // Asked for after the accounts, so a newly added local-mail task stands behind theirs in the
    // queue.
    if (withLocalMail != 0)
        AddLocalMailTask(0);
}

void CMailer::AddLocalMailTask(int automatic)
{
    // Local mail belongs to no account; its task goes under the identifier -1, so repeated
    // requests share one task.
    CMailingTask* pTask = FindMailingTask(-1, true);
    pTask->state = CMailingTask::LocalMail;
    pTask->automatic = automatic;
    if (!IsTransferringMessages())
        ProcessNextTask();
}

void CMailer::ReceiveMailByTimer()
{
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    // m_bBusy is set while the user reviews m_newMessages in a dialog. A receipt started then
    // could change the list that the dialog is working on.
    if (m_bBusy || !pAccounts)
        return;
    const std::int64_t now = CMailLog::Now();
    for (int i = 0; i < pAccounts->GetCount(); ++i) {
        CQBXMailAccount& account = pAccounts->GetAccount(i);
        if (!account.GetAutoReceiveMail())
            continue;
        const auto it = m_lastCheck.find(account.GetAccountID());
        // An account not checked since the mailer was made counts as last checked at 0, so it is
        // due at the first tick.
        const std::int64_t last = it == m_lastCheck.end() ? 0 : it->second;
        // The account's interval is in minutes: with 10, the receipt starts once more than 600
        // seconds have passed since the last request. The multiplication is done in 64 bits.
        if (now > last + std::int64_t(account.GetAutoReceiveTimeout()) * 60)
            ReceiveMessages(&account, false);
    }
}

void CMailer::ProcessNextTask()
{
    // One thing at a time: while the frame counts a running thread nothing is started, and the
    // call is simply dropped. It is repeated when a transfer's exit message comes in.
    if (!m_pFrame || m_pFrame->GetThreadsCount() > 0)
        return;
    if (m_tasks.empty()) {
        OnMailReceivingCompleted();
        return;
    }
    // The password dialog below is modal and serves messages while it is open, so this method can
    // be entered again. A second run would take the same front task and start it twice.
    if (m_nRecursion > 0) {
        _brtrace_("CMailer::ProcessNextTask recursion\n");
        return;
    }
    bool bAgain = false;
    {
        ++m_nRecursion;
        CMailingTask& task = *m_tasks.front();
        CQBXMailAccount* pAccount = FindAccount(task.accountId);
        // Tested before the account, as the task for local mail has the identifier -1 and no
        // account to find.
        if (task.state == CMailingTask::LocalMail) {
            // Copied out first: pop_front destroys the task that the reference points to.
            const int automatic = task.automatic;
            m_tasks.pop_front();
            ProcessLocalMail(0, automatic);
            bAgain = true;
        } else if (!pAccount) {
            QBX_ASSERT(pAccount);
        } else if (task.state == CMailingTask::Receive && !pAccount->GetRememberIncomingPassword() &&
                   pAccount->GetIncomingPassword().empty() && !AskAccountPassword(*pAccount)) {
            m_bReportNoMessages = false;
            m_tasks.pop_front();
            bAgain = true;
        } else if (task.state == CMailingTask::Receive) {
            QBX_ASSERT(!m_pReceivingThread);
            CMailReceivingThread::Settings settings;
            settings.automatic = task.automatic;
            settings.accountName = pAccount->GetName();
            settings.server = pAccount->GetIncomingServer();
            settings.user = pAccount->GetIncomingLogin();
            settings.password = pAccount->GetIncomingPassword();
            settings.port = pAccount->GetIncomingPort();
            settings.timeoutMs = pAccount->GetTimeout();
            settings.leaveOnServer = pAccount->GetStoreMessagesOnServer();
            settings.keepDays = pAccount->GetDaysToKeepMessage();
            settings.accountId = pAccount->GetAccountID();
            settings.folder = GetAccountFolder(pAccount->GetAccountID());
            settings.useSsl = pAccount->GetIncomingServerUsesSSL();
            settings.allowPlainPassword = pAccount->GetAllowPlainPassword();
            settings.useSpa = pAccount->GetIncomingServerUsesSPA();
            settings.caFile = pAccount->GetCAFile();
            const int tlsMode = pAccount->GetIncomingTlsMode();
            // 1 is TLS from the first byte, 2 is the STARTTLS upgrade, and any other stored value
            // leaves the choice to the port.
            settings.tlsMode = tlsMode == 1   ? CBRnTlsMode::Implicit
                               : tlsMode == 2 ? CBRnTlsMode::StartTls
                                              : CBRnTlsMode::ByPort;
            settings.keepLast = pAccount->GetKeepLastNMails() != 0;
            settings.lastCount = pAccount->GetLastNMails();
            // Asked for only when the host has installed a save function. Without one the answer
            // to kSaveReceived would be false each time.
            settings.saveBeforeDeleting = static_cast<bool>(m_saveReceived);
            if (const CQBXOptions* pOptions = m_pDocument->GetOptions()) {
                // A size limit of 0 leaves no message below it, so the user is asked about each
                // new one.
                if (pOptions->GetFlag(kGroup, "ShowHeaderBeforeDownloading")) {
                    settings.askFirst = true;
                    settings.sizeLimit = 0;
                    settings.listAll = pOptions->GetFlag(kGroup, "ListAllMessagesBeforeDownloading");
                }
                // Read second on purpose of its effect: with both options on, the size limit from
                // here replaces the 0 set above, and messages below it are downloaded unasked.
                if (pOptions->GetFlag(kGroup, "ShowHeaderForBigMessages")) {
                    settings.askFirst = true;
                    settings.sizeLimit = pOptions->GetNumber(kGroup, "MessageSizeToShowTitle");
                    settings.listAll = pOptions->GetFlag(kGroup, "ListAllMessagesBeforeDownloading");
                }
            }
            // Messages picked by the user in the list go to the thread as the choice; otherwise it
            // gets the announcements collected so far.
            if (!task.chosenMessages.empty()) {
                settings.knownMessages = task.chosenMessages;
                settings.fromChoice = true;
            } else {
                settings.knownMessages = m_newMessages;
            }
            // The choice holds for one receipt. Left in place, it would steer the account's next
            // receipt as well.
            task.chosenMessages.clear();
            // Without a folder there is nowhere to put the ".eml" files, so the task is dropped
            // and the next one gets its turn.
            if (settings.folder.empty()) {
                m_tasks.pop_front();
                bAgain = true;
            } else {
                // Hidden for the length of the run; OnMailReceivingCompleted shows it again when
                // announced messages are left over.
                m_pNotificationWnd->ShowListIcon(false);
                m_pFrame->PrepareForIncomingMail();
                // The settings are moved into the thread, so nothing below may read them. The task
                // itself stays at the front of the queue until its exit message has been handled.
                auto* pThread = new CMailReceivingThread(std::move(settings), m_pNotificationWnd->GetHandle(), m_pFrame);
                m_pReceivingThread = pThread;
                // The thread object is deleted here only when it could not be started. Once it
                // runs, this class just forgets the pointer when the exit message arrives.
                if (!pThread->CreateThread()) {
                    delete pThread;
                    m_pReceivingThread = nullptr;
                } else if (task.automatic == 0) {
                    ShowReceivingProgress(true);
                }
            }
        } else if (task.state == CMailingTask::Send) {
            const int authentication = pAccount->GetAuthenticationType();
            // Every receipt that ends turns its task to sending, so an account with nothing to
            // send arrives here and leaves the queue.
            if (task.queue->IsEmpty()) {
                m_tasks.pop_front();
                // For the authentication types 1 and 2 sending needs the incoming password as
                // well, so it is asked for under the same rule as above: cancelled means dropped.
                bAgain = true;
            } else if ((authentication == 1 || authentication == 2) && pAccount->GetIncomingPassword().empty() &&
                       !AskAccountPassword(*pAccount)) {
                m_tasks.pop_front();
                bAgain = true;
            } else if (!m_pSendingThread) {
                StartSendingThread(task, *pAccount);
                ShowSendingProgress(true);
            }
        } else {
            QBX_ASSERT(!"task state");
        }
        --m_nRecursion;
    }
    // Called after the counter has gone down again, or the guard above would take this call for a
    // re-entry and refuse it.
    if (bAgain)
        ProcessNextTask();
}

// The password goes into the account object, where this receipt and later ones of the session read
// it. OK with an empty field counts as an answer; only cancelling returns false.
bool CMailer::AskAccountPassword(CQBXMailAccount& account)
{
    CAskAccountPassword dialog;
    dialog.m_sAccountName = account.GetName();
    if (dialog.DoModal() != IDOK)
        return false;
    account.SetIncomingPassword(dialog.m_sPassword);
    return true;
}

void CMailer::ProcessReceivingThreadExitedResult(int accountId, int result)
{
    GetProgressDlg()->FinishRow(CMailProgressDlg::ReceivingKey(accountId));
    _brtrace_("\nProcess receiving mail results");
    // Forgotten before the next task starts: ProcessNextTask asserts that no receiving thread is
    // left, and AbortMailTransfer takes a null pointer as the sign that the thread has ended.
    m_pReceivingThread = nullptr;
    // After a failed receipt, "no new messages" would be a wrong answer to the user, so the report
    // is called off.
    if (result == -1)
        m_bReportNoMessages = false;
    // AbortMailTransfer clears the queue while the thread may still be ending, so its exit message
    // can find nothing left to continue.
    if (m_tasks.empty())
        return;
    for (auto& pTask : m_tasks)
        if (pTask->accountId == accountId) {
            // The task keeps its place, so the account's own outgoing mail is handled before the
            // next account's receipt begins.
            pTask->state = CMailingTask::Send;
            break;
        }
    _brtrace_(" OK\n");
    ProcessNextTask();
}

void CMailer::OnMailReceivingCompleted()
{
    if (m_bReportNoMessages) {
        // Reset before the box opens: the box is modal, and another completion during it would
        // show a second one.
        m_bReportNoMessages = false;
        if (m_received.empty()) {
            ui::GetPrompt().MessageBox(nullptr, kNoMessagesText, "Quillbox", MB_OK);
            return;
        }
    }
    // m_received tells whether the run that just ended brought anything, so the next run has to
    // begin with an empty list.
    m_received.clear();
    if (!m_newMessages.empty())
        m_pNotificationWnd->ShowListIcon(true);
}

void CMailer::AbortMailTransfer(bool bWait)
{
    if (m_tasks.empty())
        return;
    // Only a running transfer takes the request and answers it: a task that
    // waits for its next run has no thread to stop, and a wait for its
    // answer would last until the deadline.
    if (m_pSendingThread || m_pReceivingThread) {
        // The second argument makes the event reset itself, so one waiting thread takes the
        // request. The name is how that thread finds the event.
        HANDLE abort = CreateEvent(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
        if (bWait) {
            // This one is reset by hand: once the thread has set it, it stays set for the polling
            // below.
            HANDLE finished = CreateEvent(nullptr, TRUE, FALSE, CMailAborter::kAbortFinishedEventName);
            // A named event may exist already and still be set by an earlier abort. It is reset
            // before the request goes out; done afterwards, this could wipe out the thread's
            // answer.
            ResetEvent(finished);
            SetEvent(abort);
            // The thread may be waiting in a hand-over to this thread: serve its
            // sends while waiting, on the installed clock. One that ended
            // before it saw the request tells so only by its exit message,
            // which is taken here: it waits in the queue otherwise.
            const HWND hNotify = m_pNotificationWnd ? m_pNotificationWnd->GetHandle() : nullptr;
            // Ten seconds, in the milliseconds of GetTickCount64. After that the queue is cleared
            // even if the thread has not answered.
            const ULONGLONG deadline = GetTickCount64() + 10000;
            bool bDone = false;
            // Two ways count as finished: the event is set, or neither thread pointer is left
            // because an exit message was handled inside this loop. The test is made before each
            // look at the clock, so an answer at the last moment still counts.
            while (!(bDone = WaitForSingleObject(finished, 0) == WAIT_OBJECT_0 ||
                             (!m_pSendingThread && !m_pReceivingThread)) &&
                   GetTickCount64() < deadline) {
                MSG msg;
                // Only messages for the notification window are taken. The user's input for other
                // windows stays in the queue, so no command can start new work in the middle of
                // the abort.
                if (hNotify && PeekMessage(&msg, hNotify, 0, 0, PM_REMOVE))
                    DispatchMessage(&msg);
                else
                    wintypes::WaitForMessages(5);
            }
            QBX_ASSERT(bDone && "dwResult == WAIT_OBJECT_0");
            CloseHandle(finished);
            // A thread that ended before it saw the request leaves the event set; the next
            // transfer would find it and abort at once.
            ResetEvent(abort);
        } else {
            SetEvent(abort);
        }
        CloseHandle(abort);
    }
    const std::int64_t now = CMailLog::Now();
    for (auto& pTask : m_tasks) {
        // The timer's interval starts afresh for the aborted accounts, otherwise an account that
        // is due would begin receiving again at the next tick.
        m_lastCheck[pTask->accountId] = now;
        ClearSendingFlagForQueue(*pTask->queue);
    }
    // With the queue empty, an exit message that arrives later finds no task and starts nothing.
    m_tasks.clear();
    CMailProgressDlg* pProgress = GetProgressDlg();
    pProgress->ClearRows();
    if (pProgress->GetSafeHwnd())
        pProgress->ShowWindow(SW_HIDE);
}

void CMailer::OnAppExit()
{
    // The exit does not wait for the thread's answer. The to-do icons still delayed are then shown
    // now, whatever hour they were due.
    AbortMailTransfer(false);
    ShowDelayedToDoIcons(true);
}

// --- The notification window's messages ---------------------------------------------------------

LRESULT CMailer::OnNotification(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Most messages carry the account in wParam. kSendingResult carries a result code there
    // instead and reads wParam itself.
    const int accountId = static_cast<int>(wParam);
    switch (message - WM_APP) {
    case kReceivedMessage:
    case kRestoredMessage: {
        // The message belongs to this method from here on and is freed on every way out, also when
        // it turns out to be filed already.
        std::unique_ptr<CBRnMessage> pMessage(reinterpret_cast<CBRnMessage*>(lParam));
        // The same message can arrive twice before its file is saved, once received and once from
        // the unsaved log; the second copy is dropped.
        if (!pMessage || IsFiledUnsaved(accountId, pMessage->get_ID()))
            break;
        if (const CNode* pFiled = message == WM_APP + kRestoredMessage ? FindItemOfEmlFile(pMessage->get_FilePath())
                                                                         : nullptr) {
            // Saved already: the next save of its file drops it from the
            // unsaved log.
            if (!pMessage->get_ID().empty())
                m_filedUnsaved[FileItemOf(pFiled)].insert({accountId, pMessage->get_ID()});
            break;
        }
        ReceiveAndSortMessage(*pMessage, accountId, nullptr);
        break;
    }
    case kHandedOver: {
        // Each in its order, as if it had come alone.
        const auto* pBatch = reinterpret_cast<const std::vector<MSG>*>(lParam);
        if (!pBatch)
            break;
        // The vector stays the sender's, but each message in it carries its own pointer, which is
        // freed in the case that handles it.
        for (const MSG& handed : *pBatch)
            OnNotification(handed.message, handed.wParam, handed.lParam);
        // Tells the sender that the batch was taken; the other ways out of this method return 0.
        return 1;
    }
    case kSaveReceived: {
        // The receiving thread waits, its session kept alive, until what it
        // fetched is saved: only then does it delete it from the server.
        std::unique_ptr<std::shared_ptr<CMailSaveRequest>> pRequest(
            reinterpret_cast<std::shared_ptr<CMailSaveRequest>*>(lParam));
        if (!pRequest || !*pRequest)
            break;
        (*pRequest)->ok = m_saveReceived && m_saveReceived();
        // Set after the answer is written, since the thread reads ok as soon as it wakes.
        SetEvent((*pRequest)->done);
        break;
    }
    case kCollectMessage: {
        std::unique_ptr<CServerMessageInfo> pInfo(reinterpret_cast<CServerMessageInfo*>(lParam));
        QBX_ASSERT(pInfo);
        if (!pInfo)
            break;
        bool bKnown = false;
        // With equal sizes the prefix test amounts to equality without regard to case, so a
        // message announced at every check stands in the list once.
        for (const CServerMessageInfo& info : m_newMessages)
            bKnown = bKnown || (info.uid.size() == pInfo->uid.size() && StartsNoCase(info.uid, pInfo->uid.c_str()));
        if (!bKnown)
            m_newMessages.push_back(*pInfo);
        break;
    }
    case kReceivingExited:
        if (static_cast<int>(lParam) == -1)
            m_bTransferFailed = true;
        ProcessReceivingThreadExitedResult(accountId, static_cast<int>(lParam));
        break;
    case kSendingResult:
        // A plain pointer: the message stays the sender's and is not freed here.
        ProcessSendingResult(static_cast<HRESULT>(wParam), reinterpret_cast<const CBRnMessage*>(lParam));
        break;
    case kSendingExited:
        ProcessSendingThreadExitedResult(accountId, lParam != 0);
        break;
    case kReceivingStarted:
        if (FindAccount(accountId))
            GetProgressDlg()->SetRowStarted(CMailProgressDlg::ReceivingKey(accountId));
        break;
    case kReceivingCount:
        GetProgressDlg()->SetRowCount(CMailProgressDlg::ReceivingKey(accountId), static_cast<long>(lParam));
        break;
    case kReceivingNumber:
        GetProgressDlg()->SetRowCurrent(CMailProgressDlg::ReceivingKey(accountId), static_cast<long>(lParam));
        break;
    case kReceivingWaitsUser:
        GetProgressDlg()->SetRowWaiting(CMailProgressDlg::ReceivingKey(accountId));
        break;
    case kSendingStarted:
        if (FindAccount(accountId))
            GetProgressDlg()->SetRowStarted(CMailProgressDlg::SendingKey(accountId));
        break;
    case kSendingCount:
        GetProgressDlg()->SetRowCount(CMailProgressDlg::SendingKey(accountId), static_cast<long>(lParam));
        break;
    case kSendingNumber:
        GetProgressDlg()->SetRowCurrent(CMailProgressDlg::SendingKey(accountId), static_cast<long>(lParam));
        break;
    case kMessageInfo: {
        // Freed at the end of this case, so the dialog may use the pointer only during the call.
        std::unique_ptr<CMailReceivingThread::MessageInfo> pInfo(
            reinterpret_cast<CMailReceivingThread::MessageInfo*>(lParam));
        QBX_ASSERT(pInfo);
        GetProgressDlg()->ShowMessageInfo(pInfo.get());
        break;
    }
    case kReceivingError:
        m_bReportNoMessages = false;
        // Both this error and an exit result of -1 mark the transfer as failed.
        m_bTransferFailed = true;
        break;
    case kRestoringExited:
        // The index of filed ".eml" files shows the document as it was when the index was built.
        // It goes with the last restoring thread, so a later restore builds a fresh one.
        if (--m_nRestoring == 0)
            m_filedEmlFiles.reset();
        break;
    case kReviewList: {
        std::unique_ptr<std::shared_ptr<CMailReviewRequest>> pRequest(
            reinterpret_cast<std::shared_ptr<CMailReviewRequest>*>(lParam));
        if (!pRequest || !*pRequest)
            break;
        (*pRequest)->ok = ReviewMessages((*pRequest)->list);
        SetEvent((*pRequest)->done);
        break;
    }
    case kConfirmDownload:
    case kReceivingErrorBox: {
        // A user's receiving thread waits (keeping its session alive) for
        // this answer; an automatic one only hands its error over.
        std::unique_ptr<std::shared_ptr<CMailConfirmationRequest>> pRequest(
            reinterpret_cast<std::shared_ptr<CMailConfirmationRequest>*>(lParam));
        if (!pRequest || !*pRequest)
            break;
        if (message == WM_APP + kReceivingErrorBox) {
            ui::GetPrompt().MessageBox(nullptr, (*pRequest)->text, "Quillbox", (*pRequest)->boxType);
        } else {
            CMailReceivingConfirmationDlg dialog((*pRequest)->text);
            (*pRequest)->answer = dialog.DoModal();
        }
        SetEvent((*pRequest)->done);
        break;
    }
    case kClearAccountList:
        // The account's earlier announcements go while those of other accounts stay. erase returns
        // the next position, which keeps the iterator valid.
        for (auto it = m_newMessages.begin(); it != m_newMessages.end();)
            it = it->accountId == accountId ? m_newMessages.erase(it) : std::next(it);
        break;
    default:
        break;
    }
    return 0;
}

// --- The review of server messages --------------------------------------------------------------

bool CMailer::ReviewMessages(std::vector<CServerMessageInfo>& list)
{
    // With no reviewer installed the answer is the same as a cancelled dialog.
    if (!m_reviewer)
        return false;
    CEMailMessagesDialog dialog(&list);
    return m_reviewer(dialog);
}

void CMailer::OnShowListOfNewMessages()
{
    m_pNotificationWnd->ShowListIcon(false);
    QBX_ASSERT(!m_bBusy);
    // Holds off ReceiveMailByTimer while the dialog works directly on m_newMessages, which an
    // automatic receipt could change.
    m_bBusy = true;
    const bool bOk = ReviewMessages(m_newMessages);
    m_bBusy = false;
    // Cancelled: the announcements stay in the list for another review.
    if (!bOk)
        return;
    // Several messages of one account give one entry, so each account gets a single task that
    // carries all of its messages.
    std::set<int> accounts;
    for (const CServerMessageInfo& info : m_newMessages)
        accounts.insert(info.accountId);
    for (int accountId : accounts) {
        CMailingTask* pTask = FindMailingTask(accountId, true);
        pTask->state = CMailingTask::Receive;
        // A choice made earlier and not yet carried out is replaced, not added to.
        pTask->chosenMessages.clear();
        for (const CServerMessageInfo& info : m_newMessages)
            if (info.accountId == accountId)
                pTask->chosenMessages.push_back(info);
    }
    // The tasks hold copies by now. When the receipt ends, the list shows what was announced
    // since.
    m_newMessages.clear();
    if (!accounts.empty() && !IsTransferringMessages())
        ProcessNextTask();
}

// --- Unsaved mail ------------------------------------------------------------------------------

void CMailer::ProcessUnsavedLogs()
{
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    if (!pAccounts)
        return;
    for (int i = 0; i < pAccounts->GetCount(); ++i) {
        const int accountId = pAccounts->GetAccount(i).GetAccountID();
        const std::string folder = GetAccountFolder(accountId);
        std::error_code ec;
        // GetAccountFolder returns its path with a "/" at the end, so the file name is appended
        // directly. An account without a log needs no thread.
        if (folder.empty() || !fs::exists(folder + "unsaved.log", ec))
            continue;
        if (m_pFrame)
            m_pFrame->PrepareForIncomingMail();
        auto* pThread = new CMailRestoringThread(accountId, folder, m_pNotificationWnd->GetHandle(), m_pFrame);
        // Counted before the start, so that the exit message always has a count to lower; a thread
        // that could not start sends none, and its count is taken back here.
        ++m_nRestoring;
        if (!pThread->CreateThread()) {
            delete pThread;
            --m_nRestoring;
        }
    }
}

// Runs in two parts for each account: it strikes the messages filed into the saved file from the
// unsaved log, then removes old message files. With an item that nothing was filed into, the first
// part changes nothing and the second still runs.
void CMailer::RemoveUnsavedLogs(const CNode* pFileItem)
{
    const auto filed = m_filedUnsaved.find(pFileItem);
    std::map<int, std::vector<std::string>> byAccount;
    if (filed != m_filedUnsaved.end()) {
        for (const auto& [accountId, uid] : filed->second)
            byAccount[accountId].push_back(uid);
        // Once the file is saved these messages need no protection, so their record goes before
        // the logs are touched.
        m_filedUnsaved.erase(filed);
    }
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    if (!pAccounts)
        return;
    const std::int64_t now = CMailLog::Now();
    for (int i = 0; i < pAccounts->GetCount(); ++i) {
        const int accountId = pAccounts->GetAccount(i).GetAccountID();
        const std::string folder = GetAccountFolder(accountId);
        if (folder.empty())
            continue;
        CMailLog unsaved(folder);
        {
            // The receiving thread adds lines to the same file. Without the lock, a line written
            // between this load and the save below would be lost.
            std::lock_guard<std::mutex> lock(CMailReceivingThread::UnsavedLogMutex());
            // Without a log that loads, the sweep below could not tell which files are still
            // needed, so the whole folder is left alone.
            if (!unsaved.Load("unsaved"))
                continue;
            const auto uids = byAccount.find(accountId);
            if (uids != byAccount.end()) {
                for (const std::string& uid : uids->second)
                    unsaved.Remove(uid);
                // An empty log is removed rather than saved, since ProcessUnsavedLogs starts a
                // restoring thread wherever the file exists.
                if (unsaved.IsEmpty())
                    fsutil::GetFileSystem().Remove(unsaved.GetPath("unsaved"));
                else
                    unsaved.Save("unsaved");
            }
        }
        // Old ".eml" files go, unless a log still lists them.
        fsutil::IFileSystem& disk = fsutil::GetFileSystem();
        // The sweep works outside the lock, on the entries this local log holds after the change.
        std::vector<std::string> names;
        disk.ListFolder(folder, &names);
        for (const std::string& name : names) {
            const std::string path = (fs::path(folder) / name).string();
            fsutil::FileStatus status;
            if (disk.GetStatus(path, true, &status) != 0 || status.type != fsutil::FileType::Regular)
                continue;
            // The length is tested first because substr throws when its start lies before the
            // text, as a size below 4 would make it. ".EML" counts as well.
            if (name.size() < 4 || !EqualsNoCase(name.substr(name.size() - 4), ".eml"))
                continue;
            bool bListed = false;
            // The log holds identifiers, not file names, so each goes through the same conversion
            // that named its file before the two are compared.
            for (const auto& [uid, time] : unsaved.GetEntries())
                bListed = bListed || CMailReceivingThread::GetEmlFileName(uid) == name;
            // The status gives the time in nanoseconds; divided by 1000000000 it matches the
            // seconds of now. An unlisted file exactly 259200 seconds old is removed, a younger
            // one stays.
            if (!bListed && now - status.modified / 1000000000 >= kOldEmlSeconds)
                disk.Remove(path);
        }
    }
}

// Files a message from disk as if the default account had received it, or under -1 when there is
// none. A missing or unreadable file does nothing and reports nothing.
void CMailer::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return;
    CBRnMessage message;
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    if (SUCCEEDED(message.LoadFromFile(path)) && pAccounts) {
        const CQBXMailAccount* pDefault = pAccounts->GetDefaultAccount();
        // The item keeps this path as its ".eml" file, which is how FindItemOfEmlFile recognises
        // it later.
        message.put_FilePath(path);
        ReceiveAndSortMessage(message, pDefault ? pDefault->GetAccountID() : -1, nullptr);
    }
}

// --- Folders and containers ----------------------------------------------------------------------

std::string CMailer::GetAccountFolderPart(int accountId) const
{
    // Works on bytes: an ASCII letter, a digit or one of the listed signs stays, any other byte
    // becomes "_". A letter of two bytes in UTF-8 therefore gives "__".
    const auto clean = [](const std::string& name) {
        std::string part;
        for (unsigned char c : name) {
            const bool keep = (c < 0x80 && std::isalnum(c)) || c == '@' || c == '_' || c == '.' || c == '-' ||
                              c == '(' || c == ')' || c == '{' || c == '}';
            part += keep ? static_cast<char>(c) : '_';
        }
        // "." and ".." name no folder of their own.
        if (part.find_first_not_of('.') == std::string::npos)
            part.clear();
        return part;
    };
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    const CQBXMailAccount* pAccount = pAccounts ? pAccounts->FindAccountByID(accountId) : nullptr;
    const std::string part = pAccount ? clean(pAccount->GetName()) : std::string();
    // No account, no name, or a name of dots alone: the identifier names the folder.
    if (part.empty())
        return std::to_string(accountId);
    // Two accounts never share a folder: the later ones of a clash carry
    // their identifier.
    for (int i = 0; i < pAccounts->GetCount(); ++i) {
        const CQBXMailAccount& other = pAccounts->GetAccount(i);
        // The lowest identifier keeps the plain name. If accounts 3 and 7 are both "Work", 3 gets
        // "Work" and 7 gets "Work_7". The converted names are compared, since "a b" and "a_b"
        // differ on screen but give the same folder.
        if (other.GetAccountID() < accountId && clean(other.GetName()) == part)
            return part + "_" + std::to_string(accountId);
    }
    // A plain identifier is an unnamed account's folder.
    if (part.find_first_not_of("0123456789") == std::string::npos)
        return part + "_" + std::to_string(accountId);
    return part;
}

// Makes the folder as well as naming it, the parent first. The result ends in "/"; it is empty
// when there is no backup folder to put it in, and callers have to stop then.
std::string CMailer::GetAccountFolder(int accountId)
{
    std::string folder = GetMailBackupFolder(m_sDataDirectory);
    if (folder.empty()) {
        QBX_ASSERT(!m_sDataDirectory.empty() && m_sDataDirectory.front() == '/');
        return {};
    }
    fsutil::IFileSystem& disk = fsutil::GetFileSystem();
    disk.MakeFolder(folder, 0777);
    folder += GetAccountFolderPart(accountId) + "/";
    disk.MakeFolder(folder, 0777);
    return folder;
}

CInboxNode* CMailer::GetInbox()
{
    if (!m_pDocument)
        return nullptr;
    // The existing inbox is returned as it is. What follows makes one on first need, so a document
    // without an inbox gains one as soon as mail has to be filed or logged.
    if (CInboxNode* pInbox = m_pDocument->GetInbox())
        return pInbox;
    CElement* pRoot = m_pDocument->GetRootElement();
    auto* pInbox = dynamic_cast<CInboxNode*>(m_pDocument->CreateNode(NT_INBOX, true));
    if (!pRoot || !pInbox)
        return nullptr;
    pInbox->SetCaption("Inbox");
    pRoot->AddNode(pInbox);
    // Makes the new node the document's inbox; without this the next call would create another.
    m_pDocument->SetInbox(pInbox);
    for (const char* caption : {"Business", "Personal"}) {
        auto* pTopic = dynamic_cast<CElement*>(m_pDocument->CreateNode(NT_TOPIC, true));
        if (pTopic) {
            pTopic->SetCaption(caption);
            pInbox->AddNode(pTopic);
        }
    }
    return pInbox;
}

// Climbs from the element to the root and puts each caption in front, which gives "Inbox\Business"
// for a topic in the inbox. It stops at the first ancestor that is no CElement; null gives an
// empty path.
std::string CMailer::GetNodeCaptionPath(const CElement* pElement)
{
    std::string path;
    for (const CNode* pNode = pElement; pNode; pNode = pNode->GetParent()) {
        const auto* pCurrent = dynamic_cast<const CElement*>(pNode);
        if (!pCurrent)
            break;
        path = path.empty() ? pCurrent->GetCaption() : pCurrent->GetCaption() + "\\" + path;
    }
    return path;
}

bool CMailer::IsFiledUnsaved(int accountId, const std::string& uid) const
{
    // Messages without an identifier cannot be told apart, so none of them counts as filed
    // already.
    if (uid.empty())
        return false;
    // Every file's record is searched, because the message may have been sorted into any file of
    // the document.
    for (const auto& [pFile, filed] : m_filedUnsaved)
        if (filed.count({accountId, uid}))
            return true;
    return false;
}

const CNode* CMailer::FindItemOfEmlFile(const std::string& path)
{
    if (path.empty() || !m_pDocument)
        return nullptr;
    // Built at the first question of a restore and reused for the rest. Items filed after that are
    // missing from it, but OnNotification asks IsFiledUnsaved first, which knows them by their
    // identifier.
    if (!m_filedEmlFiles) {
        m_filedEmlFiles.emplace();
        // Items of a part not read yet count too (only a restore pays this).
        CElement* pRoot = m_pDocument->GetRootElement();
        if (pRoot)
            pRoot->MakeSureLoadedDeep(false, -1);
        // The tree is walked with a stack of its own instead of recursion, so its depth costs no
        // call stack. A missing root goes in as null and is skipped below.
        std::vector<const CNode*> stack{pRoot};
        while (!stack.empty()) {
            const CNode* pNode = stack.back();
            stack.pop_back();
            if (!pNode)
                continue;
            // When several items name the same file, the first one met stays in the index, as
            // emplace does not replace.
            if (const auto* pMail = dynamic_cast<const CMessage*>(pNode); pMail && !pMail->GetEMLFilePath().empty())
                m_filedEmlFiles->emplace(pMail->GetEMLFilePath(), pMail);
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetNode(i));
        }
    }
    const auto found = m_filedEmlFiles->find(path);
    return found == m_filedEmlFiles->end() ? nullptr : found->second;
}

// The search starts at the node itself, so a file item is its own answer. A node that lies in no
// file gives null, and m_filedUnsaved then keeps its entry under null.
const CNode* CMailer::FileItemOf(const CNode* pNode)
{
    for (; pNode; pNode = pNode->GetParent())
        if (pNode->IsFile())
            return pNode;
    return nullptr;
}

// --- Receipt ------------------------------------------------------------------------------------

void CMailer::SetCrashMail(const CBRnMessage& message)
{
    if (m_pFrame)
        m_pFrame->SetReceivingMessage(message.get_ID(), message.get_From(), message.get_Subject(),
                                      message.get_FilePath());
}

bool CMailer::IsMailContainerIncludedIntoSorting(const CNode* pContainer)
{
    if (!pContainer)
        return false;
    // Leaves out what lies in the recycle bin and what is nested in a delivery or a filter. A
    // filter's own deliveries get their turn in SortEMailIntoContainers, once the filter has won.
    return !pContainer->FindParentByType(NT_RECYCLE) && !pContainer->FindParentByType(NT_DELIVERY) &&
           !pContainer->FindParentByType(NT_EMAIL_FILTER);
}

// True for a delivery this mailer made for a sender. OnMessageReceived follows other options for
// the icon in that case.
bool CMailer::IsDeliveryNew(const CDeliveryNode* pDelivery) const
{
    for (const CDeliveryNode* pNew : m_newDeliveries)
        if (pNew == pDelivery)
            return true;
    return false;
}

CDeliveryNode* CMailer::FindDeliveryForMessage(const CMessage* pMessage, bool bIncoming) const
{
    QBX_ASSERT(pMessage);
    if (!pMessage || !m_pDocument)
        return nullptr;
    // Takes the first delivery that accepts the message, in the document's order; priorities play
    // no part, unlike in SortEMailIntoContainers.
    for (CNode* pNode : m_pDocument->GetEMailContainers()) {
        auto* pDelivery = dynamic_cast<CDeliveryNode*>(pNode);
        if (pDelivery && IsMailContainerIncludedIntoSorting(pDelivery) && pDelivery->AcceptMessage(pMessage, bIncoming))
            return pDelivery;
    }
    return nullptr;
}

// The delivery comes back belonging to no parent; the caller has to insert it. It carries the
// sender's name and address, so that later mail can be matched against it.
CDeliveryNode* CMailer::CreateDeliveryForMessage(const CMessage& message)
{
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(m_pDocument->CreateNode(NT_DELIVERY, true));
    if (!pDelivery)
        return nullptr;
    pDelivery->SetIncludeToAB(false);
    std::string first, last, address;
    CMessage::ParseFromField(message.GetFrom(), first, last, address);
    pDelivery->SetFirstName(first);
    pDelivery->SetLastName(last);
    if (!address.empty()) {
        pDelivery->AddAddress(address);
        pDelivery->SetDefaultAddress(address.c_str());
    }
    pDelivery->SetSortingPriority(5);
    std::string caption = first;
    if (!last.empty())
        caption += " " + last;
    if (first.empty() && last.empty())
        caption = address;
    pDelivery->SetCaption(caption);
    // Remembered for IsDeliveryNew.
    m_newDeliveries.push_back(pDelivery);
    return pDelivery;
}

// Finds the best filter and the best delivery that accept the message, then chooses between the
// two, then looks inside a filter that won. The result is an inbox or the root when nothing fits,
// and null only when neither exists.
CElement* CMailer::SortEMailIntoContainers(CMessage& message)
{
    CEmailContainer* pDelivery = nullptr;
    CEmailContainer* pFilter = nullptr;
    for (CNode* pNode : m_pDocument->GetEMailContainers()) {
        auto* pContainer = dynamic_cast<CEmailContainer*>(pNode);
        if (!pContainer || !IsMailContainerIncludedIntoSorting(pContainer) || !pContainer->AcceptMessage(&message, true))
            continue;
        // A reference to one of the two pointers, so a single comparison below serves filters and
        // deliveries, each against its own kind.
        CEmailContainer*& kept = dynamic_cast<CEmailFilterNode*>(pContainer) ? pFilter : pDelivery;
        // Loaded before its priority is read.
        pContainer->MakeSureLoaded();
        // Strictly greater: of two containers with the same priority the first one met stays.
        if (!kept || pContainer->GetSortingPriority() > kept->GetSortingPriority())
            kept = pContainer;
    }
    const CQBXOptions* pOptions = m_pDocument->GetOptions();
    CElement* pResult = nullptr;
    // With sorting into deliveries switched off a delivery is passed over even if no filter
    // matched; the message then goes to the inbox.
    if (pOptions && !pOptions->GetFlag(kGroup, "SortIntoDeliveries")) {
        pResult = pFilter;
    } else if (pFilter && pDelivery) {
        // A filter has to be strictly higher: 6 against 5 picks the filter, 5 against 5 the
        // delivery.
        pResult = pFilter->GetSortingPriority() > pDelivery->GetSortingPriority() ? pFilter : pDelivery;
    } else if (pFilter || pDelivery) {
        // Nothing accepted the message. A new delivery is made when the sender wants a return
        // receipt, whatever the option says, or when the option asks for one.
        pResult = pFilter ? pFilter : pDelivery;
    } else if (!message.GetReturnReceiptTo().empty() || (pOptions && pOptions->GetFlag(kGroup, "CreateNewDeliveries"))) {
        CElement* pAt = GetInbox();
        if (!pAt)
            pAt = m_pDocument->GetRootElement();
        if (CDeliveryNode* pNew = CreateDeliveryForMessage(message); pNew && pAt) {
            pAt->InsertNode(0, pNew, 0);
            pResult = pNew;
        }
    }
    // Reached when no container fits or the new delivery could not be made.
    if (!pResult) {
        pResult = GetInbox();
        if (!pResult)
            pResult = m_pDocument->GetRootElement();
        QBX_ASSERT(pResult);
        return pResult;
    }
    auto* pAsFilter = dynamic_cast<CEmailFilterNode*>(pResult);
    // The second step, inside the chosen filter: a delivery in it that accepts the message is
    // preferred to the filter itself. A filter that refuses new messages is returned as it is, so
    // its refusal takes effect.
    if (pAsFilter && pOptions && pOptions->GetFlag(kGroup, "SortIntoFilterDeliveries") &&
        pAsFilter->GetActionForNewMessages() != CEmailContainer::NMA_REFUSE) {
        for (int i = 0; i < pAsFilter->GetChildrenCount(); ++i) {
            auto* pChild = dynamic_cast<CDeliveryNode*>(pAsFilter->GetChildren(0).GetNode(i));
            if (pChild && pChild->AcceptMessage(&message, true))
                return pChild;
        }
        if (pOptions->GetFlag(kGroup, "CreateNewDeliveriesInFilter"))
            if (CDeliveryNode* pNew = CreateDeliveryForMessage(message)) {
                pAsFilter->InsertNode(0, pNew, 0);
                return pNew;
            }
    }
    return pResult;
}

// The parent passed on is what marks the inner message as an attached one: ReceiveAndSortMessage
// puts it under that item and does no sorting or signalling for it.
void CMailer::ReceiveAttachedMessage(const CBRnAttachment* pAttachment, int accountId, CElement* pParent)
{
    QBX_ASSERT(pAttachment && pParent);
    if (!pAttachment || !pParent)
        return;
    std::unique_ptr<CBRnMessage> pInner;
    if (SUCCEEDED(pAttachment->GetAttachedMessage(pInner)) && pInner)
        ReceiveAndSortMessage(*pInner, accountId, pParent);
}

CEmailNode* CMailer::ReceiveAndSortMessage(CBRnMessage& message, int accountId, CElement* pParent)
{
    // Only the outermost message keeps a crash record; an attached one is
    // filed while the outer one is still under way.
    const bool bOuter = pParent == nullptr;
    if (bOuter)
        SetCrashMail(message);
    // A local object, so that the record is cleared by its destructor on each return below and
    // when an exception passes through. A record still standing then means that the filing did not
    // end.
    struct ClearRecord {
        CQBXFrame* pFrame;
        bool bOn;
        ~ClearRecord()
        {
            if (bOn && pFrame)
                pFrame->SetReceivingMessage({}, {}, {}, {});
        }
    } clear{m_pFrame, bOuter};
    if (!m_pDocument)
        return nullptr;
    const CQBXOptions* pOptions = m_pDocument->GetOptions();
    std::string signatureLines;
    if (bOuter) {
        // Decryption comes first because the signature may lie inside the envelope, and both steps
        // can replace the message, so the bodies are read only after them. PGP is tried when
        // S/MIME has nothing to report.
        DecodeMIMEMessage(message);
        signatureLines = CheckSMimeSignature(message);
        if (signatureLines.empty())
            signatureLines = CheckPGPMimeSignature(message);
    }

    const std::string rtf = message.get_RtfBody();
    // RTF wins: with an RTF body the HTML is ignored and html stays empty for the rest of the
    // method.
    std::string html = rtf.empty() ? message.get_HtmlBody() : std::string();
    const bool bHtmlAsAttachment = !html.empty() && pOptions && pOptions->GetFlag(kGroup, "ProcessHTMLAsAttachment");
    // RTF gives NT_EMAIL_11 and HTML gives NT_EMAIL_10. HTML that the option turns into an
    // attachment gives a plain NT_EMAIL, as does a message with text alone.
    NODETYPE type = !rtf.empty() ? NT_EMAIL_11 : (!html.empty() && !bHtmlAsAttachment) ? NT_EMAIL_10 : NT_EMAIL;
    auto* pItem = dynamic_cast<CEmailNode*>(m_pDocument->CreateNode(type, false));
    if (!pItem)
        return nullptr;
    if (type == NT_EMAIL_11) {
        pItem->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                    message.get_Body(), false, true);
    } else if (type == NT_EMAIL_10) {
        // Its plain text is made now, so that search finds the body.
        pItem->GetData().SetHTMLData(html.c_str(), true);
        pItem->SetPlainTextChecked(true);
    } else if (bHtmlAsAttachment) {
        // A scratch object that turns the HTML into plain text for the body; SaveAttachments
        // stores the page itself as "Message.html".
        CMsgData converted;
        converted.SetHTMLData(html.c_str(), false);
        pItem->GetData().SetTextData(converted.GetPlainText().c_str(), false, true);
    } else {
        std::string body = message.get_Body();
        // Bodies below 0x2800 = 10240 bytes get uniform line ends; a longer one keeps those it
        // came with.
        if (body.size() < 0x2800)
            body = MakeCrLf(body);
        pItem->GetData().SetTextData(body.c_str(), false, true);
    }

    signaturelines::AppendToBody(pItem->GetData(), signatureLines);

    pItem->SetSubject(message.get_Subject());
    pItem->SetTo(message.get_To());
    pItem->SetFrom(message.get_From());
    pItem->SetCC(message.get_CC());
    pItem->SetBCC(message.get_BCC());
    pItem->SetReplyTo(message.get_ReplyTo());
    pItem->SetHeaders(message.get_Headers());
    const auto date = GetMessageDate(message);
    // A message whose date cannot be told gets the time of its filing.
    pItem->SetTime(CTime(date ? *date : CMailLog::Now()));
    pItem->SetEMLFilePath(message.get_FilePath());
    pItem->SetDefCodePage(message.get_Charset());
    pItem->SetCaption(message.get_Subject());
    // An attached message is not news of its own, so it does not appear as unread.
    if (!bOuter)
        pItem->SetWasRead(true);
    pItem->SetIncoming(true);
    pItem->SetReturnReceiptTo(message.Get("return-receipt-to"));
    pItem->SetReadNotification(message.Get("disposition-notification-to"));
    pItem->SetMalformed(message.get_Malformed());

    // An attached message ends here, under its parent: no account, no counter, no sorting and no
    // signal.
    if (!bOuter) {
        pParent->AddNode(pItem);
        return pItem;
    }
    pItem->SetAccountID(accountId);
    if (CQBXMailAccount* pAccount = FindAccount(accountId)) {
        // The counter is raised before sorting and not lowered if the container then refuses the
        // message, so indexes can have gaps but do not repeat.
        pAccount->SetMessageCounter(pAccount->GetMessageCounter() + 1);
        pItem->SetMessageIndex(pAccount->GetMessageCounter());
    }

    CElement* pContainer = SortEMailIntoContainers(*pItem);
    if (!pContainer) {
        // The item has no parent yet that could free it, so it is deleted by hand.
        m_pDocument->DeleteNodeRaw(pItem, false, true);
        return nullptr;
    }
    // The inbox and the root are plain elements without rules for new mail; filters and deliveries
    // are mail containers and have them.
    auto* pMailContainer = dynamic_cast<CEmailContainer*>(pContainer);
    bool bKeepToDo = false;
    if (!pMailContainer) {
        if (GetOptionFlag("ShowToDoIconForIncomingMail"))
            pItem->SetNewMail(true);
        pContainer->AddNode(pItem);
        OnMessageReceived(nullptr, pItem);
        LogReceivedEmailInOutline(pContainer, pItem, {});
    } else {
        // PutMessage can change the pointer it gets. Null afterwards means that the container did
        // not want the message and the item is deleted here; false with a pointer left means that
        // the work goes on with that item, but nothing is announced or logged.
        CMessage* pTaken = pItem;
        const bool bAccepted = pMailContainer->PutMessage(pTaken);
        if (!pTaken) {
            m_pDocument->DeleteNodeRaw(pItem, false, true);
            return nullptr;
        }
        if (!bAccepted) {
            pItem = dynamic_cast<CEmailNode*>(pTaken);
            if (!pItem)
                return nullptr;
        } else {
            bool bNewMail = false;
            const int action = pMailContainer->GetActionForNewMessages();
            // The actions 2 and 3 keep the item's to-do state; without this note the step after
            // the branches would set the level to 2.
            bKeepToDo = action == 2 || action == 3;
            // Under this option action 2 puts the item on the delayed list for the container's
            // number of hours, and action 1 marks it as new mail now.
            if (GetOptionFlag("ShowTDIconForIncomingMail")) {
                if (action == 2)
                    AddToDoItem(pItem, pMailContainer->GetTodoTimeout());
                bNewMail = action == 1;
            }
            pItem->SetNewMail(bNewMail);
            OnMessageReceived(pMailContainer, pItem);
            LogReceivedEmailInOutline(pContainer, pItem, {});
        }
    }
    if (!pItem->IsNewMail() && !bKeepToDo)
        pItem->SetTodoLevel(2);

    std::string savedNames;
    std::string dataPassword;
    // Done after the item has its place, as its attachment folder is asked for by item. The call
    // can also change html and fill in the password of a data file, both of which are used below.
    SaveAttachments(message, *pItem, accountId, html, bHtmlAsAttachment, savedNames, dataPassword);
    if (!savedNames.empty() && GetOptionFlag("IncludeAttachmentAsText")) {
        if (pItem->GetNodeType() == NT_EMAIL_10) {
            std::string list = savedNames;
            ReplaceAll(list, "\r\n", "<BR>");
            // html already names the stored files where the message had content identifiers, so
            // those links survive this second setting of the body.
            std::string body = html;
            // The list goes in front of the last "</body>", so it is still part of the page; a
            // page without that tag gets it at the end.
            const size_t end = body.rfind("</body>") != std::string::npos ? body.rfind("</body>") : body.size();
            body.insert(end, "<BR><BR>Attachments:" + list);
            pItem->GetData().SetHTMLData(body.c_str(), true);
        } else {
            const std::string text = " \r\n" + pItem->GetPlainText() + "\r\n\r\nAttachments:" + savedNames;
            pItem->GetData().SetTextData(text.c_str(), true, false);
        }
    }
    // Comes after the attachments because the password found for a data file may open the body
    // too. That copy of the password is wiped right afterwards.
    DecryptOnReceipt(*pItem, dataPassword);
    ui::ClearSecret(dataPassword);
    if (pItem->GetNodeType() == NT_EMAIL && GetOptionFlag("MoveAtachmentToSelectorInTextEMail"))
        pItem->MoveAttachmentsToSelector(false);

    // Saving the file this item went into lets its unsaved-log entry go.
    if (!message.get_ID().empty())
        m_filedUnsaved[FileItemOf(pItem)].insert({accountId, message.get_ID()});
    return pItem;
}

// Looks for an encrypted S/MIME part and, if it opens, puts its content in the place of the whole
// message. False leaves the message as it came, with the envelope among its attachments.
bool CMailer::DecodeMIMEMessage(CBRnMessage& message)
{
    CBRnAttachmentCollection& parts = message.get_Attachments();
    const CBRnAttachment* pEnvelope = nullptr;
    const auto isEnvelope = [](const std::string& type) {
        const std::string_view key = "pkcs7-mime";
        // The key is in lower case, so only the part's side is converted. A search instead of a
        // comparison also finds "x-pkcs7-mime".
        return std::search(type.begin(), type.end(), key.begin(), key.end(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               }) != type.end();
    };
    // The collection counts from 1. The first envelope found ends the search.
    for (long i = 1; i <= parts.get_Count() && !pEnvelope; ++i)
        if (const CBRnAttachment* pPart = parts.get_Item(i); pPart && isEnvelope(pPart->get_ContentSubType()))
            pEnvelope = pPart;
    if (!pEnvelope)
        return false;
    std::string enveloped;
    const std::string temp = FileSystem::GetTempFileNameA();
    const bool bRead = !temp.empty() && SUCCEEDED(pEnvelope->SaveToFile(temp)) &&
                       fsutil::ReadFile(temp, &enveloped, 64ull << 20) == 0;
    // Removed whether or not it could be read, so no copy of the envelope stays in the temporary
    // folder.
    if (!temp.empty())
        fsutil::GetFileSystem().Remove(temp);
    if (!bRead || enveloped.empty())
        return false;
    const std::string clear =
        CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(enveloped.data()), enveloped.size());
    if (clear.empty())
        return false;   // not for this user's key: it stays a file
    return ReplaceByInnerEntity(message, clear);
}

bool CMailer::ReplaceByInnerEntity(CBRnMessage& message, const std::string& clear)
{
    const std::string inner = FileSystem::GetTempFileNameA();
    CBRnMessage decrypted;
    // The content is loaded into a second message first; until that has worked the original is
    // untouched and a failure costs nothing.
    const bool bLoaded = !inner.empty() && fsutil::ReplaceFile(inner, clear) == 0 &&
                         SUCCEEDED(decrypted.LoadFromFile(inner));
    // This file holds decrypted text, so it goes right after loading, on success and failure
    // alike.
    if (!inner.empty())
        fsutil::GetFileSystem().Remove(inner);
    if (!bLoaded)
        return false;
    // An envelope of the content alone leaves the addressing outside it.
    for (const char* header : {"From", "To", "Cc", "Reply-To", "Subject", "Date", "Message-ID"})
        if (decrypted.Get(header).empty() && !message.Get(header).empty())
            decrypted.Set(header, message.Get(header));
    // Loading replaces everything in the message. The identifier and path are kept aside because
    // the unsaved log and the item's link to its ".eml" file depend on them.
    const std::string id = message.get_ID();
    const std::string path = message.get_FilePath();
    std::string mime;
    if (FAILED(decrypted.get_MimeString(mime)) || mime.empty())
        return false;
    const std::string merged = FileSystem::GetTempFileNameA();
    const bool bMerged = !merged.empty() && fsutil::ReplaceFile(merged, mime) == 0 && SUCCEEDED(message.LoadFromFile(merged));
    if (!merged.empty())
        fsutil::GetFileSystem().Remove(merged);
    // Put back even when loading failed, so the message can still be struck from the log after
    // saving.
    message.put_ID(id);
    message.put_FilePath(path);
    return bMerged;
}

std::string CMailer::CheckSMimeSignature(CBRnMessage& message)
{
    std::string type = message.Get("Content-Type");
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Both words must be there, as in multipart/signed with the protocol
    // application/pkcs7-signature, or application/pkcs7-mime with signed-data. A PGP signature
    // lacks "pkcs7" and is left for the next check.
    if (type.find("signed") == std::string::npos || type.find("pkcs7") == std::string::npos)
        return {};
    std::string mime;
    if (FAILED(message.get_MimeString(mime)))
        return {};
    const CSMime::SignatureCheck check = CSMime::CheckSignature(mime);
    // An empty result means "no S/MIME signature", and the caller then looks for a PGP one.
    if (!check.bSigned)
        return {};
    // The item is built from the content the check returned, so that what the reader sees is what
    // the status lines speak of.
    if (!check.content.empty())
        ReplaceByInnerEntity(message, check.content);
    return signaturelines::Compose("S/MIME", check.status, check.signer, check.signedAt,
                                   static_cast<std::time_t>(CMailLog::Now()));
}

std::string CMailer::CheckPGPMimeSignature(CBRnMessage& message)
{
    // Not put into lower case here: Split gets the same text to find the boundary, and MIME
    // boundaries are case-sensitive.
    const std::string type = message.Get("Content-Type");
    if (!signedmime::IsPGPSigned(type))
        return {};
    const auto now = static_cast<std::time_t>(CMailLog::Now());
    IBRPGPCryptoProvider* pProvider = m_pDocument ? m_pDocument->GetPGPProvider() : nullptr;
    IBRPGPSignatureCheck* pCheck = nullptr;
    // A signed message gets a line even when nothing here can check it, so the reader is told that
    // the signature was not examined.
    if (!pProvider || pProvider->IsPGPAvailable() != S_OK ||
        FAILED(pProvider->QueryInterface(IID_IBRPGPSignatureCheck, reinterpret_cast<void**>(&pCheck))) || !pCheck)
        return signaturelines::Compose("PGP", "not checked (PGP is not available)", "Unknown", 0, now);
    std::string mime;
    signedmime::Parts parts;
    BSTR status = nullptr;
    // The order counts: the message's text, then its two parts, then the check of the exact bytes
    // of the content. The first failure skips the rest.
    const bool bRead =
        SUCCEEDED(message.get_MimeString(mime)) && signedmime::Split(type, mime, parts) &&
        pCheck->VerifyDetached(reinterpret_cast<const unsigned char*>(parts.content.data()),
                               static_cast<long>(parts.content.size()),
                               reinterpret_cast<const unsigned char*>(parts.signature.data()),
                               static_cast<long>(parts.signature.size()), &status) == S_OK;
    pCheck->Release();
    // A message that says it is signed and whose signature cannot be read is
    // not taken for signed by anyone.
    if (!bRead || !status)
        return signaturelines::Compose("PGP", "bad", "Unknown", 0, now);
    // Copied into a string of our own before the BSTR is freed.
    std::string lines = BstrToUtf8(status);
    SysFreeString(status);
    return lines;
}

void CMailer::DecryptOnReceipt(CEmailNode& item, const std::string& dataPassword)
{
    CEncryptor encryptor;
    encryptor.SetQBX(m_pDocument);
    // Tests again whether the text is still encrypted, so a call after a successful one does
    // nothing.
    const auto decrypt = [&](const CEncryptionInfo& settings) {
        if (CEncryptor::IsMessageEncrypted(&item) && encryptor.Decrypt(static_cast<CMessage*>(&item), settings)) {
            item.SetIsEncrypted(false);
            item.SetAutoDecrypted(true);
        }
    };
    // The password that opened the message's data file opens its body too.
    CEncryptionInfo tried;
    if (!dataPassword.empty()) {
        tried.SetEncryptionType(CEncryptionInfo::ET_QB);
        tried.SetQBPassword(dataPassword);
        decrypt(tried);
    }
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(item.GetParent()); pDelivery && !item.IsAutoDecrypted()) {
        pDelivery->MakeSureLoaded();
        const CEncryptionInfo& settings = pDelivery->GetEncryptionInfo();
        // The data file's password is often the delivery's own; the same password is not tried
        // twice on the same text.
        const bool bTried = tried.IsQBEncription() && settings.IsQBEncription() &&
                            settings.GetQBPassword() == tried.GetQBPassword();
        if (settings.HasEncryptionSettings() && !bTried)
            decrypt(settings);
    }
    // Still encrypted after both attempts: the item is marked so, and stays for the user to open.
    if (!item.IsAutoDecrypted() && CEncryptor::IsMessageEncrypted(&item)) {
        item.SetIsEncrypted(true);
        if (item.GetNodeType() != NT_EMAIL_10)
            item.MoveAttachmentsToSelector(false);
    }
    // A clear-signed text is checked as it comes in, as a signed part is:
    // its armour alone would read as signed to anyone.
    if (!item.IsAutoDecrypted())
        encryptor.VerifySigned(item.GetData());
}

// Turns a data file sent as an attachment into items under the message. True means that the part
// is dealt with; on false the caller stores it as an ordinary file.
bool CMailer::FileItemsOfDataPart(const CBRnAttachment& part, CEmailNode& item, std::string& password)
{
    // Only the program's own data files are read here, by the checked
    // reader; anything else stays a file. A ".pgp" one is read once the
    // delivery's settings decrypt it.
    const std::string name = SafePartName(part.get_FileName());
    std::string temp = GetTempQbDataFileName(name.empty() ? nullptr : name.c_str());
    const std::string extension = fs::path(temp).extension().string();
    const bool bPgp = EqualsNoCase(extension, ".pgp");
    if (bPgp)
        temp += ".pgp";
    else if (!EqualsNoCase(extension, ".wd3") && !EqualsNoCase(extension, ".wd2"))
        return false;
    if (temp.size() <= extension.size() || FAILED(part.SaveToFile(temp)))
        return false;
    // path is the file that gets loaded: the saved part, or its decrypted copy once there is one.
    std::string path = temp;
    std::string decrypted;
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(item.GetParent());
    if (pDelivery)
        pDelivery->MakeSureLoaded();
    if ((bPgp || EqualsNoCase(extension, ".wd3")) && pDelivery) {
        CEncryptionInfo settings = pDelivery->GetEncryptionInfo();
        CEncryptor encryptor;
        encryptor.SetQBX(m_pDocument);
        std::string status;
        // A failure here does not end a ".wd3" part: it may not be encrypted at all and is then
        // loaded as it came.
        if (encryptor.DecryptAttachment(temp, settings, decrypted, &status) && !decrypted.empty()) {
            path = decrypted;
            if (!status.empty())
                signaturelines::AppendToBody(
                    item.GetData(), CEncryptor::AttachmentStatusLines(name.empty() ? "(no name)" : name, status));
        }
    }
    // One list for all the files this method can leave behind, so that each way out removes them.
    // An empty name stands for a file that was not made.
    const auto cleanUp = [&](const std::string& converted) {
        for (const std::string& file : {temp, decrypted, converted})
            if (!file.empty())
                fsutil::GetFileSystem().Remove(file);
    };
    if (bPgp && path == temp) {
        cleanUp({});
        return false;   // not decrypted: the sender's file as it came
    }
    // Starts as the delivery's password and can be replaced during the conversion. It goes back to
    // the caller, where DecryptOnReceipt tries it on the body.
    password = pDelivery ? pDelivery->GetEncryptionInfo().GetQBPassword() : std::string();
    // A carrier outside the document's tree: the file is read into it, the items move out of it,
    // and it is deleted at the end.
    auto* pFile = dynamic_cast<CFileNode*>(m_pDocument->CreateNode(NT_FILE, false));
    // The conversion can put another file into path. The old value tells afterwards whether there
    // is a third file to remove.
    const std::string loaded = path;
    bool bHandled = false;
    try {
        CSaveLoadManager& manager = m_pDocument->GetSaveLoadManager();
        if (pFile && ConvertFileToMostRecentVersion(path, m_pDocument, false, password.c_str(), &password) &&
            manager.LoadFile(pFile, path.c_str(), false, false, password.c_str(), false)) {
            // A stranger's items run nothing here until the user says so.
            CCalendarTaskNode::DisarmProgramsFromOutside(*pFile);
            // Last first, each to the front: they keep their order.
            bHandled = true;
            for (int i = pFile->GetChildrenCount() - 1; i >= 0; --i) {
                CNode* pChild = pFile->GetChildren(0).GetNode(i);
                // One item that cannot be moved makes the part count as not handled, so the file
                // is stored as an attachment too and nothing is lost.
                if (!pChild || !item.MoveNode(0, pChild))
                    bHandled = false;
            }
            manager.CloseFile(pFile, false, true, false);
        }
    } catch (const std::exception& e) {
        // A damaged file stays a plain attachment.
        _brtrace_("data part not filed: %s\n", e.what());
        bHandled = false;
    }
    // Behind the catch, so the carrier goes after an exception as well.
    if (pFile)
        m_pDocument->DeleteNodeRaw(pFile, false, true);
    cleanUp(path != loaded ? path : std::string());
    return bHandled;
}

void CMailer::SaveAttachments(CBRnMessage& message, CEmailNode& item, int accountId, std::string& html,
                              bool bHtmlAsAttachment, std::string& savedNames, std::string& dataPassword)
{
    CBRnAttachmentCollection& parts = message.get_Attachments();
    // The page stored by the HTML option is a file too, so a message without parts still goes on
    // in that case.
    if (parts.get_Count() == 0 && !bHtmlAsAttachment)
        return;
    CQBX* pQBX = m_pDocument;
    std::shared_ptr<CSaveLoad> pSL = pQBX->GetSaveLoadManager().GetSaveLoad(&item, false);
    const std::string folder = pSL ? pSL->GetNodeAttachmentFolder(&item) : std::string();
    if (folder.empty() || fsutil::MakeFolders(folder) != 0) {
        QBX_ASSERT(!folder.empty());
        return;
    }
    bool bHtmlChanged = false;
    std::vector<std::string> renamed;
    for (long i = 0; i < parts.get_Count(); ++i) {
        // The loop counts from 0, which is the index the stored attachments get; the collection
        // counts from 1.
        const CBRnAttachment* pPart = parts.get_Item(i + 1);
        if (!pPart)
            continue;
        const std::string major = pPart->get_ContentType();
        const std::string minor = pPart->get_ContentSubType();
        // An attached message becomes an item below this one. A delivery-status part is neither
        // filed nor stored.
        if (EqualsNoCase(major, "message")) {
            if (!EqualsNoCase(minor, "delivery-status"))
                ReceiveAttachedMessage(pPart, accountId, &item);
            continue;
        }
        if (EqualsNoCase(minor, "ms-tnef"))
            continue;
        // When the data file cannot be turned into items, the part goes on below and is stored
        // like any other file.
        if (!pPart->Get("x-quillbox-data").empty() && FileItemsOfDataPart(*pPart, item, dataPassword))
            continue;
        bool bRenamed = false;
        std::string name = SafePartName(pPart->get_FileName(), &bRenamed);
        // A name the mail library could make nothing of ("..") still names a file.
        if (name.empty() && HasNameParameter(*pPart)) {
            name = "attachment";
            bRenamed = true;
        }
        // A part that names no file, such as a text body, is no attachment.
        if (name.empty())
            continue;
        // In an HTML item pictures still go the other way, into the attachment folder, because the
        // page refers to them by file name.
        if (item.GetNodeType() == NT_EMAIL_10 && !EqualsNoCase(major, "image")) {
            // A file of an HTML message becomes an attachment item, filled
            // from a private temporary copy.
            const std::string temp = FileSystem::GetTempFileNameA();
            auto* pNode = dynamic_cast<CAttachmentNode*>(pQBX->CreateNode(NT_ATTACHMENT, true));
            if (!temp.empty() && pNode && SUCCEEDED(pPart->SaveToFile(temp)) && pNode->Create(temp)) {
                // Created from the temporary file, the node would carry that file's name; the
                // sender's is set here for both storage and display.
                pNode->SetFileName(name);
                pNode->SetDisplayName(name);
                item.AddNode(pNode);
                savedNames += "\r\n" + name;
                if (bRenamed)
                    renamed.push_back(name);
            } else {
                QBX_ASSERT(!"attachment item");
                // The node belongs to nobody until AddNode, so a failed one is deleted here.
                if (pNode)
                    pQBX->DeleteNodeRaw(pNode, false, true);
            }
            if (!temp.empty())
                fsutil::GetFileSystem().Remove(temp);
            continue;
        }
        const std::string path = FreePathIn(folder, name);
        // The name after a clash was resolved: a second "image.png" is "image(1).png", and the
        // page, the list and the notices must all use that one.
        const std::string bare = path.substr(path.find_last_of('/') + 1);
        const std::string contentId = pPart->Get("content-id");
        if (!contentId.empty() && !html.empty()) {
            const std::string before = html;
            // The page calls its pictures by content identifier; "cid:" and the identifier give
            // way to the stored file's name, wherever they occur.
            ReplaceAll(html, "cid:" + contentId, bare);
            bHtmlChanged = bHtmlChanged || before != html;
        }
        if (FAILED(pPart->SaveToFile(path))) {
            QBX_ASSERT(!"SaveToFile");
            continue;
        }
        savedNames += "\r\n" + bare;
        if (bRenamed)
            renamed.push_back(bare);
        auto* pFile = new CTXFileAttachment(&item, i, path);
        pFile->SetContentID(contentId);
        item.GetAttachments().Add(pFile);
        item.SetHasAttachments(true);
    }
    // The body is set once, after all pictures, and only in an item that shows the HTML itself.
    if (bHtmlChanged && !bHtmlAsAttachment && item.GetNodeType() == NT_EMAIL_10)
        item.GetData().SetHTMLData(html.c_str(), true);
    std::string notices;
    for (const std::string& name : renamed)
        notices += "\r\n*** An attachment's name could not be stored as it came; it was saved as \"" + name + "\".\r\n";
    signaturelines::AppendToBody(item.GetData(), notices);
    if (bHtmlAsAttachment) {
        const std::string path = FreePathIn(folder, "Message.html");
        // Whole or not at all: a page cut short stays behind as no file.
        if (fsutil::WriteNewFile(path, html, 0666) == 0) {
            // One past the last part's index: with three parts, numbered 0 to 2, the page gets 3.
            item.GetAttachments().Add(new CTXFileAttachment(&item, parts.get_Count(), path));
            item.SetHasAttachments(true);
        }
    }
}

// --- Signals ------------------------------------------------------------------------------------

void CMailer::OnMessageReceived(CEmailContainer* pContainer, const CMessage* pMessage)
{
    if (!pMessage)
        return;
    // Mail that lands outside a delivery, in the inbox or a filter, goes on the new-mail list
    // unless something below says otherwise.
    bool bToList = true;
    bool bNewDeliveryMail = false;
    const CQBXOptions* pOptions = m_pDocument ? m_pDocument->GetOptions() : nullptr;
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(pContainer)) {
        pDelivery->MakeSureLoaded();
        if (IsDeliveryNew(pDelivery)) {
            bNewDeliveryMail = true;
            bToList = pOptions && pOptions->GetFlag(kGroup, "ShowRedIconOnNewDelivery");
            const long minutes = pOptions ? pOptions->GetNumber(kGroup, "RedIconTimeoutForNewMail") : 0;
            // The first message sets the time, and later ones do not push it back. With 5 minutes
            // the icon is due 300 seconds after the first.
            if (bToList && minutes != 0 && !m_bNewMailIconPending) {
                m_bNewMailIconPending = true;
                m_nNewMailIconTime = CMailLog::Now() + std::int64_t(minutes) * 60;
            }
        } else {
            // In a delivery that was there before, a message is listed when the delivery keeps new
            // mail unread.
            bToList = pDelivery->GetActionForNewMessages() == CEmailContainer::NMA_KEEP_UNREAD;
        }
    }
    if (bToList)
        m_redIcon.push_back(pMessage->GetID());
    // Every announced message counts here, listed or not, since OnMailReceivingCompleted uses it
    // to tell whether anything came.
    m_received.push_back(pMessage->GetID());
    const bool bDelayed = bNewDeliveryMail && pOptions && pOptions->GetNumber(kGroup, "RedIconTimeoutForNewMail") != 0;
    // The sound goes with the icon's appearance, so a run of messages plays it once. A delayed
    // icon is left to ShowDelayedToDoIcons.
    if (!m_pNotificationWnd->IsNewMailIconShown() && bToList && !bDelayed) {
        m_pNotificationWnd->ShowNewMailIcon(true);
        PlaySoundForNewMail();
    }
    // A container that confirms by itself takes precedence; a sender's request for a receipt is
    // looked at only without it.
    if (pContainer && pContainer->IsAutoConfirmDelivery())
        SendAutimaticDeliveryConfirmation(pMessage, pContainer);
    else if (!pMessage->GetReturnReceiptTo().empty())
        SendConfirmationMessage(pMessage, pContainer, true);
}

void CMailer::PlaySoundForNewMail()
{
    const CQBXOptions* pOptions = m_pDocument ? m_pDocument->GetOptions() : nullptr;
    std::string sound;
    if (!pOptions || !pOptions->GetFlag(kGroup, "PlayEMailSound") || !pOptions->GetText(kGroup, "EMailSound", sound) ||
        sound.empty())
        return;
    _brtrace_(">>>>> PLAY EMAIL RECEIVING SOUND <<<<<\n");
    // SND_ASYNC returns while the sound is still playing, so filing goes on, and SND_NODEFAULT
    // keeps quiet when the file cannot be found instead of playing the system's sound.
    ui::GetSoundPlayer().PlayFile(sound, SND_ASYNC | SND_NODEFAULT | SND_FILENAME);
}

void CMailer::LogReceivedEmailInOutline(CElement* pContainer, CMessage* pMessage, const std::string& addition)
{
    if (!pMessage)
        return;
    std::string line = LogStamp() + " message '" + pMessage->GetSubject() + "' from " + pMessage->GetFrom() +
                       " placed into " + GetNodeCaptionPath(pContainer);
    if (!addition.empty())
        line += " and " + addition;
    // The listener hears of each filing; the note in the inbox is written only under its option.
    if (m_filedListener)
        m_filedListener(line);
    if (GetOptionFlag("SaveMailSorting"))
        PrependToLogNote(kLogNoteCaption, line + "\r\n");
}

void CMailer::PrependToLogNote(const char* caption, const std::string& line)
{
    CInboxNode* pInbox = GetInbox();
    if (!pInbox)
        return;
    CNoteNode* pNote = nullptr;
    for (int i = 0; i < pInbox->GetChildrenCount() && !pNote; ++i) {
        auto* pChild = dynamic_cast<CNoteNode*>(pInbox->GetChildren(0).GetNode(i));
        // The exact type is compared as well, as the cast alone would also let a class derived
        // from CNoteNode pass.
        if (pChild && pChild->GetNodeType() == NT_NOTE && pChild->GetCaption() == caption)
            pNote = pChild;
    }
    if (!pNote) {
        pNote = dynamic_cast<CNoteNode*>(m_pDocument->CreateNode(NT_NOTE, true));
        if (!pNote)
            return;
        pNote->SetCaption(caption);
        pInbox->AddNode(pNote);
    }
    CMsgData& body = pNote->GetData();
    body.SetType(CMsgData::MDT_TEXT, true);
    // The new line goes on top, so the newest entry is read first. The whole text is rewritten for
    // each line.
    const std::string text = line + body.GetPlainText();
    body.SetTextData(text.c_str(), true, false);
}

std::string CMailer::LogStamp()
{
    char stamp[64] = {};
    const std::time_t now = static_cast<std::time_t>(CMailLog::Now());
    // localtime_r fills the caller's own structure, while localtime would share one between
    // threads.
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", &local);
    return stamp;
}

void CMailer::HideRedIcon()
{
    m_redIcon.clear();
    m_pNotificationWnd->ShowNewMailIcon(false);
}

// Takes an item off the new-mail list. True says that it was the last one and the icon went with
// it; an item that was not listed leaves the icon alone, even if the list is empty.
bool CMailer::OnNodeSelectedOrRemoved(const CQBXID& id)
{
    bool bFound = false;
    for (auto it = m_redIcon.begin(); it != m_redIcon.end();)
        if (*it == id) {
            // The loop does not stop at the first hit, so an identifier that was listed twice
            // leaves no rest.
            it = m_redIcon.erase(it);
            bFound = true;
        } else {
            ++it;
        }
    if (bFound && m_redIcon.empty()) {
        m_pNotificationWnd->ShowNewMailIcon(false);
        return true;
    }
    return false;
}

void CMailer::OnActivateRedIcon()
{
    if (!m_pDocument)
        return;
    if (m_redIcon.empty()) {
        HideRedIcon();
        return;
    }
    for (const CQBXID& id : m_redIcon) {
        CNode* pNode = m_pDocument->GetNodeByID(id, true, true);
        if (!pNode)
            continue;
        auto* pMessage = dynamic_cast<CMessage*>(pNode);
        // The first item not read yet is opened, and read ones before it are skipped. A node that
        // is no message has no read mark and counts as unread.
        if (!pMessage || !pMessage->IsWasRead()) {
            // Posted, not sent: the window changes its current node after this method has returned
            // and the list is cleared.
            if (HWND main = GetMainWindow())
                PostMessage(main, RegisterWindowMessage("WM_QBX_MAKE_CURRENTNODE"), reinterpret_cast<WPARAM>(pNode), 0);
            break;
        }
    }
    // One click deals with the whole list, including items behind the one that was opened.
    HideRedIcon();
}

void CMailer::AddToDoItem(CMessage* pItem, int hours)
{
    // Kept by identifier, so an item deleted in the meantime is simply not found later. 24 hours
    // put the time 86400 seconds ahead; adding the same item again replaces its time.
    if (pItem)
        m_delayedToDo[pItem->GetID()] = CMailLog::Now() + std::int64_t(hours) * 3600;
}

void CMailer::ShowDelayedToDoIcons(bool bAll)
{
    if (!m_pDocument)
        return;
    // Looks half an hour ahead: an item due in 20 minutes is shown now, one due in 40 waits for a
    // later call.
    const std::int64_t limit = CMailLog::Now() + 1800;
    for (auto it = m_delayedToDo.begin(); it != m_delayedToDo.end();) {
        if (bAll || it->second < limit) {
            if (auto* pElement = dynamic_cast<CElement*>(m_pDocument->GetNodeByID(it->first, true, true))) {
                pElement->SetNewMail(true);
                pElement->SetTodoLevel(0);
            }
            // The entry goes even when its item no longer exists, otherwise it would be looked up
            // at every call.
            it = m_delayedToDo.erase(it);
        } else {
            ++it;
        }
    }
    // The icon held back by OnMessageReceived has the same half hour of lead. A call for all items
    // leaves it alone.
    if (!bAll && m_bNewMailIconPending && limit > m_nNewMailIconTime) {
        m_pNotificationWnd->ShowNewMailIcon(true);
        m_bNewMailIconPending = false;
        m_nNewMailIconTime = 0;
    }
}

// --- Events -------------------------------------------------------------------------------------

void CMailer::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent)
        return;
    // Handled at the start of the event, where the node can still be asked for its identifier.
    if (pEvent->GetType() == CQBEvent::ET_NODE_REMOVED)
        if (auto* pPayload = dynamic_cast<const CQBEvNode*>(pEvent->GetObj()); pPayload && pPayload->GetNode())
            OnNodeSelectedOrRemoved(pPayload->GetNode()->GetID());
    // An e-mail item shown in its window: off the new-mail list, and its
    // reading notification when it was not read yet.
    if (pEvent->GetType() == CQBEvent::ET_WINDOW_ACTIVATED)
        if (auto* pPayload = dynamic_cast<const CQBEvWnd*>(pEvent->GetObj()))
            if (auto* pMail = dynamic_cast<const CEmailNode*>(pPayload->GetNode())) {
                OnNodeSelectedOrRemoved(pMail->GetID());
                // The read mark is looked at before the item is shown as read, so the notification
                // is for a first reading.
                if (!pMail->IsWasRead())
                    SendReadingNotification(pMail);
            }
}

void CMailer::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent || !m_pDocument)
        return;
    // Both ends count: that of a single saving step and that of the whole save.
    if (pEvent->GetType() != CQBEvent::ET_FILE_SAVING && pEvent->GetType() != CQBEvent::ET_FILE_SAVING_COMPLETE)
        return;
    const auto* pTree = dynamic_cast<const CQBEvTree*>(pEvent->GetObj());
    QBX_ASSERT(pTree);
    if (!pTree)
        return;
    // The saved file's item: the one received mail was filed into under
    // that identifier.
    const CNode* pFile = nullptr;
    // The event gives an identifier, but the records are kept by pointer, so the key is looked up
    // here. When nothing was filed into the saved file it stays null.
    for (const auto& [pItem, uids] : m_filedUnsaved)
        if (pItem && pItem->GetID() == pTree->GetID())
            pFile = pItem;
    RemoveUnsavedLogs(pFile);
    OnLocalMailInboxSaved(pTree->GetID());
}
