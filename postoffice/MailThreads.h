// The mail threads: CMailReceivingThread runs one POP3 receipt of one
// account (lists the server's messages, downloads the new ones into ".eml"
// files of the account folder, hands each to the user-interface thread to be
// filed and waits until it is, deletes what the server rules say, keeps the
// account's mail logs); CMailRestoringThread hands back the messages that an
// account folder's unsaved log lists. Both reach the mailer only through its
// notification window; they touch nothing else of the program but their own
// folder, mailwire and the frame's record of the message in transfer.
#pragma once

#include "platform/mailwire/mailwire.h"
#include "platform/wintypes/winthread.h"
#include "postoffice/MailLog.h"
#include "postoffice/Mailer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CNoopWnd;
class CQBXFrame;

// The status-bar progress bar of a transfer, on a bar of the frame.
class CMailTransferProgressBar : public CMailTransferProgressBarGeneric {
public:
    explicit CMailTransferProgressBar(CQBXFrame* pFrame);
    ~CMailTransferProgressBar() override;
    void SetRange(int range);

protected:
    void SetPos(long position) override;

private:
    CQBXFrame* m_pFrame;
    int m_nBar;
};

class CMailReceivingThread : public CWinThread {
public:
    struct Settings {
        std::string server, user, password, accountName, folder, caFile;
        CBRnTlsMode tlsMode = CBRnTlsMode::ByPort;
        long port = 0;
        long timeoutMs = 0;
        bool useSsl = false;
        bool allowPlainPassword = true;
        bool useSpa = false;
        int automatic = 1;
        int accountId = 0;
        bool leaveOnServer = false;
        int keepDays = 0;
        bool keepLast = false;
        int lastCount = 0;
        bool askFirst = false;
        long sizeLimit = 0;
        bool listAll = false;
        std::vector<CServerMessageInfo> knownMessages;
        bool fromChoice = false;
        // The host saves what was filed (kSaveReceived) before the messages
        // are deleted from the server.
        bool saveBeforeDeleting = false;
    };
    // What the progress dialog shows of the message in transfer.
    struct MessageInfo {
        int kind = 1;
        std::string from, to, subject;
        long size = 0;
    };

    CMailReceivingThread(Settings settings, HWND notificationWnd, CQBXFrame* pFrame);
    ~CMailReceivingThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The ".eml" file name of a UID: characters a file name may not hold
    // (\ / : * ? " < > | and control characters) become "_"; "." and ".."
    // too, so the name stays inside its folder.
    static std::string GetEmlFileName(const std::string& uid);
    // Guards every read-change-write of an "unsaved.log" in this process.
    static std::mutex& UnsavedLogMutex();
    // Adds the UID to the folder's unsaved log and saves it (flushed unless
    // bSync is false).
    static bool AddToUnsavedLog(const std::string& folder, const std::string& uid, bool bSync = true);
    // Frees what the messages of a batch (kHandedOver) carry, when no one
    // took them.
    static void FreeHandedOver(const std::vector<MSG>& batch);

private:
    enum class Download { Done, Skipped, Failed };
    enum class Confirmation { Download, DownloadAll, Skip, Remove, Listed, Failed };
    // Ask first: the user's answer for a new message (through the mailer,
    // NOOP meanwhile); a message below the size limit downloads unasked.
    // With list all the message is announced (Listed) instead.
    Confirmation Confirm(CBRnReceivingSession& session, CNoopWnd& noop, long number, const std::string& uid);
    // Posts the request (shared with the user-interface thread, which
    // signals its event when answered) to the mailer and waits, keeping the
    // session alive; false when it could not be handed over or the transfer
    // was aborted meanwhile.
    template <class Request>
    bool HandOver(unsigned message, const std::shared_ptr<Request>& pRequest, CNoopWnd& noop);
    // A user's review of the listed messages on the user-interface thread;
    // true for OK, with the marks in the review list.
    bool ReviewList(CNoopWnd& noop);
    // Announces the downloads the receipt will make without asking.
    void PlanDownloads(CBRnReceivingSession& session, long count);
    void RunTransfer();
    Download DownloadMessage(CBRnReceivingSession& session, long number, const std::string& uid);
    std::string SaveMessageFile(CBRnMessage& message, const std::string& uid);
    bool IsDeletedByRule(const std::string& uid) const;
    void ReportError(const std::string& text);
    // Posts the message after the batch below.
    void Post(unsigned message, WPARAM wParam, LPARAM lParam);
    // Keeps a message for the batch; hands the batch over once it holds
    // enough messages or bytes. False when it could not be handed over.
    bool Defer(unsigned message, WPARAM wParam, LPARAM lParam, std::size_t bytes = 0);
    // Sends the batch and waits until the user-interface thread has taken
    // it; false (what it carried freed) when no one took it.
    bool HandOverBatch();

    Settings m_settings;
    HWND m_hNotify;
    CQBXFrame* m_pFrame;
    CMailLog m_mailLog;
    CMailLog m_unsavedLog;
    // Message files or unsaved-log lines written and not yet flushed.
    bool m_bUnsynced = false;
    std::vector<CServerMessageInfo> m_reviewList;
    bool m_bError = false;
    // The open session's keep-alive window, while there is one.
    CNoopWnd* m_pNoop = nullptr;
    // Messages for the user-interface thread not handed over yet: one
    // hand-over (and one wake of that thread) for many received messages,
    // filed there while this thread waits, as a single one was.
    std::vector<MSG> m_batch;
    int m_nBatchMessages = 0;
    std::size_t m_nBatchBytes = 0;
    bool m_bHandOverFailed = false;
};

class CMailRestoringThread : public CWinThread {
public:
    CMailRestoringThread(int accountId, std::string folder, HWND notificationWnd, CQBXFrame* pFrame);
    BOOL InitInstance() override;

private:
    int m_nAccountId;
    std::string m_sFolder;
    HWND m_hNotify;
    CQBXFrame* m_pFrame;
};
