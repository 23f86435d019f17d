// The sending side of the mailer: CMailSendingQueue holds one account's
// outgoing messages (the task owns it; the sending thread shares it, so an
// abort that drops the task frees nothing under a running thread), and
// CMailSendingThread sends them over one SMTP session, logging in first as
// the account's authentication kind says. The thread sees only mailwire
// messages and posts their pointers back; items are changed by the mailer on
// the user-interface thread.
#pragma once

#include "corestore/tree/QBXID.h"
#include "platform/mailwire/mailwire.h"
#include "platform/wintypes/winthread.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

class CQBXFrame;

class CMailSendingQueue {
public:
    struct Entry {
        std::unique_ptr<CBRnMessage> message;
        CQBXID item;  // all zero when the message has no item
        bool taken = false;
        bool moveToSent = false;
    };

    CMailSendingQueue() = default;
    CMailSendingQueue(const CMailSendingQueue&) = delete;
    CMailSendingQueue& operator=(const CMailSendingQueue&) = delete;

    // Takes the message; a null message is refused.
    bool Add(std::unique_ptr<CBRnMessage> message, const CQBXID* pItem, bool bMoveToSent);
    // The first message not yet taken, now marked taken; null when none.
    CBRnMessage* TakeNext();
    // The entry's item and move-to-sent flag of the message; false when the
    // queue does not hold it. The pointer is only compared.
    bool FindByMessage(const CBRnMessage* pMessage, CQBXID& item, bool& bMoveToSent) const;
    bool AreAllTaken() const;
    bool IsEmpty() const;
    int GetCount() const;
    void RemoveAll();
    // The items of the entries (all zero ones left out).
    std::list<CQBXID> GetItems() const;

private:
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
};

class CMailSendingThread : public CWinThread {
public:
    struct Settings {
        std::string smtpServer, pop3Server, user, password, accountName, caFile;
        long smtpPort = 0;
        long pop3Port = 0;
        long timeoutMs = 0;
        // 0 none, 1 POP3 log-in before SMTP, 2 SMTP log-in with the incoming
        // user and password, 3 with the SMTP user and password.
        int authentication = 0;
        int accountId = 0;
        bool useSsl = false;
        bool useSpa = false;
        bool pop3UseSsl = false;
        bool allowPlainPassword = true;
        bool allow8Bit = false;
        CBRnTlsMode tlsMode = CBRnTlsMode::ByPort;
        CBRnTlsMode pop3TlsMode = CBRnTlsMode::ByPort;
    };

    CMailSendingThread(Settings settings, std::shared_ptr<CMailSendingQueue> queue, HWND notificationWnd,
                       CQBXFrame* pFrame);
    ~CMailSendingThread() override;

    BOOL InitInstance() override;
    // Posts the exit message: the account, and 1 when the run was broken.
    int ExitInstance() override;

private:
    void RunTransfer();
    void ReportError(const std::string& text);
    void Post(unsigned message, WPARAM wParam, LPARAM lParam) const;

    Settings m_settings;
    std::shared_ptr<CMailSendingQueue> m_pQueue;
    HWND m_hNotify;
    CQBXFrame* m_pFrame;
    // The run ended before taking every message it could (a failure, an
    // abort, no session); told with the exit message.
    bool m_bBroken = true;
};
