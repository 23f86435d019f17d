// CMailer: the mail spine of one document. It queues the transfers of the
// mail accounts (one CMailingTask each), runs at most one receiving thread at
// a time, turns what the threads send its hidden notification window into
// calls on the user-interface thread, files every received message into the
// item tree (the Inbox, a delivery or an e-mail filter, chosen by sorting
// priority), announces new mail (the New Mail tray icon, the sound, the
// received-mail log note), and re-files the messages that a crash left
// unsaved in the account folders. Everything here runs on the thread that
// owns the document; the threads reach it only through window messages.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/tree/QBXID.h"
#include "postoffice/MailLog.h"
#include "postoffice/MailSending.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CBRnAttachment;
class CBRnAttachmentCollection;
class CBRnMessage;
class CDeliveryNode;
class CElement;
class CEmailContainer;
class CEmailFilterNode;
class CEMailMessagesDialog;
class CEmailNode;
class CFileNode;
class CInboxNode;
class CMailerNotificationWnd;
class CMailProgressDlg;
class CMailReceivingThread;
class CMessage;
class CNode;
class CQBX;
class CQBXFrame;
class CQBXMailAccount;
class CQBXMailAccountCollection;
class CSentItemsNode;

// One message on a POP3 server.
struct CServerMessageInfo {
    enum Action { Skip = 0, Download = 1, Remove = 2 };
    std::string from;
    std::string subject;
    std::string accountName;
    std::int64_t date = 0;
    std::string uid;
    long size = 0;
    long number = -1;
    int accountId = 0;
    int action = Download;
};

// One queued transfer of an account. The sending queue is shared with the
// sending thread while it runs, so dropping the task frees nothing under it.
struct CMailingTask {
    enum State { Receive = 0, Send = 1, LocalMail = 2 };
    int accountId = -1;
    int state = Receive;
    std::vector<CServerMessageInfo> chosenMessages;
    int automatic = 1;
    std::shared_ptr<CMailSendingQueue> queue = std::make_shared<CMailSendingQueue>();
    // Runs that ended with messages not taken.
    int interruptedRuns = 0;
};

class CMailer : public CQBEventReceiver {
public:
    // The messages of the notification window (WM_APP + n).
    enum : unsigned {
        kTrayCallback = 100,
        kReceivedMessage = 300,
        kCollectMessage = 301,
        kSendingResult = 302,
        kReceivingStarted = 303,
        kReceivingExited = 304,
        kSendingStarted = 305,
        kSendingExited = 306,
        kReceivingCount = 307,
        kSendingCount = 308,
        kReceivingNumber = 310,
        kSendingNumber = 311,
        kReceivingWaitsUser = 312,
        kMessageInfo = 313,
        kReceivingError = 314,
        kClearAccountList = 315,
        kRestoringExited = 316,
        kConfirmDownload = 317,
        kReviewList = 318,
        kReceivingErrorBox = 319,
        kSaveReceived = 320,
        kRestoredMessage = 321,
        // A receiving thread's batch of the messages above, in their order
        // (lParam a std::vector<MSG>*; sent, so the thread waits for it).
        kHandedOver = 322,
    };
    // Works the review dialog over a list of server messages on the
    // user-interface thread (the face's window, or a script); true for OK.
    using MessageListReviewer = std::function<bool(CEMailMessagesDialog&)>;
    // What the mailer asks its host to show: a message box text.
    static constexpr const char* kNoMessagesText = "You have no messages";
    static constexpr const char* kLogNoteCaption = "Received e-mail log";

    explicit CMailer(CQBX* pDocument);
    virtual ~CMailer();
    CMailer(const CMailer&) = delete;
    CMailer& operator=(const CMailer&) = delete;

    // The folder under which "E-mail backup" holds the account folders; an
    // absolute path, ending in a separator or not.
    void SetDataDirectory(const std::string& folder) { m_sDataDirectory = folder; }
    const std::string& GetDataDirectory() const { return m_sDataDirectory; }
    void SetQBXFrame(CQBXFrame* pFrame);
    CQBXFrame* GetQBXFrame() const { return m_pFrame; }
    CQBX* GetQBX() const { return m_pDocument; }
    CMailerNotificationWnd* GetNotificationWnd() const { return m_pNotificationWnd.get(); }
    // The transfers' progress dialog, made (hidden) on first use.
    CMailProgressDlg* GetProgressDlg();
    // Shown unless the option says not; a hide request always hides.
    void ShowReceivingProgress(bool bShow);
    void ShowSendingProgress(bool bShow);

    // --- Queueing -----------------------------------------------------------------
    void ReceiveMessages(CQBXMailAccount* pAccount, bool bByUser);
    // Every receive-all account; with withLocalMail also the local-mail
    // check, as the user's.
    void ReceiveAll(CQBXMailAccountCollection* pAccounts, int withLocalMail = 0);
    // Queues the local-mail check (automatic: 1 from a timer or the host).
    void AddLocalMailTask(int automatic);
    void AutoCheckForLocalMail() { AddLocalMailTask(1); }
    void ReceiveMailByTimer();
    // Stops the running transfer and drops the queue; with bWait waits up to
    // ten seconds (on the installed clock) for the thread to confirm, still
    // answering what it sends meanwhile.
    void AbortMailTransfer(bool bWait);
    void OnAppExit();
    bool IsReceivingMessages() const { return m_pReceivingThread != nullptr; }
    // Whether restoring threads started by ProcessUnsavedLogs still run (or
    // their messages still wait in the queue).
    bool IsRestoringMessages() const { return m_nRestoring > 0; }
    // Whether a receipt reported an error since the mailer was made.
    bool HasTransferFailed() const { return m_bTransferFailed; }
    bool IsSendingMessages() const { return m_pSendingThread != nullptr; }
    bool IsTransferringMessages() const { return IsReceivingMessages() || IsSendingMessages(); }
    void SetDumpAutoEmailReceiving(bool on) { m_bSuspendAutoReceipt = on; }
    bool IsDumpAutoEmailReceiving() const { return m_bSuspendAutoReceipt; }
    CMailingTask* FindMailingTask(int accountId, bool bCreate);
    const std::list<std::unique_ptr<CMailingTask>>& GetTasks() const { return m_tasks; }
    const std::vector<CServerMessageInfo>& GetNewMessages() const { return m_newMessages; }
    void SetBusy(bool on) { m_bBusy = on; }
    bool IsBusy() const { return m_bBusy; }

    // --- Sending -----------------------------------------------------------------------
    // The outgoing message of an e-mail item sent from the account (which
    // must be given); null when the user refused or it cannot be built as
    // asked (nothing to send then). May ask the user.
    std::unique_ptr<CBRnMessage> CreateMessageObject(const CMessage* pMessage, const CQBXMailAccount* pAccount);
    // The message becomes one "smime.p7m" part: its MIME text enveloped for
    // the item's recipients. False (the user told why) when it cannot be.
    static bool WrapInSMime(CBRnMessage& message, const CMessage& item);

    // Answers to a received message (each true when one was queued): a
    // delivery confirmation (bDelivery) or a reading notification, asked
    // for by the option "SendDeliveryConfirmation" and the container's
    // setting (the container of the sender's delivery when none is given);
    // a container's automatic confirmation; the reading notification of a
    // message just shown.
    bool SendConfirmationMessage(const CMessage* pMessage, CEmailContainer* pContainer, bool bDelivery);
    bool SendAutimaticDeliveryConfirmation(const CMessage* pMessage, const CEmailContainer* pContainer);
    bool SendReadingNotification(const CMessage* pMessage);
    // The item road: finds the account by the From address when none is
    // given, checks the recipients and queues the item; false (said to the
    // user) when it cannot.
    bool SendMailMessage(const CMessage& message, const CQBXMailAccount* pAccount, bool bMoveToSent);
    // Builds and queues; false when the message could not be built.
    bool SendMailMessage(const CQBXMailAccount* pAccount, const CMessage* pMessage, bool bMoveToSent);
    // A plain message without an item; a null account is the default one.
    bool SendMailMessage(const CQBXMailAccount* pAccount, const std::string& to, const std::string& subject,
                         const std::string& body);
    // An item dropped as a child of a delivery: asks, makes an e-mail item
    // of it when it is none, and sends it to the delivery's address.
    void SendNode(const CQBXID& id);
    bool SortSentEMail(CMessage* pItem);
    void LogSentEmailInOutline(CElement* pTarget, CMessage* pItem);
    CSentItemsNode* GetSentItems();
    void ClearSendingFlagForQueue(const CMailSendingQueue& queue);
    static void AddAttachmentFromFile(CBRnAttachmentCollection& attachments, const std::string& path,
                                      const std::string& contentId, bool bInline);

    // --- The review of server messages ------------------------------------------------------
    // Without a reviewer every review is cancelled (nothing is downloaded).
    void SetMessageListReviewer(MessageListReviewer reviewer) { m_reviewer = std::move(reviewer); }
    // The list icon's click: the review of the collected messages; on OK
    // every account's marked messages go to its receive task, lower
    // identifiers first, and the next task starts.
    void OnShowListOfNewMessages();
    // Runs the reviewer over the list; false when cancelled or none is set.
    bool ReviewMessages(std::vector<CServerMessageInfo>& list);

    // --- Local mail --------------------------------------------------------------------
    // Whether the stack at the path holds mail (1; the file item is given,
    // open in the document), holds none (0) or cannot be read (-1). With
    // bDeleteItem the caller deletes the item once done, with bDeleteFile
    // also the file at its path (a converted copy). Items the mailer took
    // from the stack and whose Inbox is not saved yet are not given again.
    int CheckLocalMail(const std::string& path, CFileNode*& pFile, bool bReceive, bool& bDeleteItem,
                       bool& bDeleteFile);
    // Moves the stack's items to the top of the Inbox, in the stack's
    // order, as unread new mail of to-do level 2. 1 when anything moved.
    int ReceiveLocalMail(CFileNode* pFile);
    bool IsLocalMailWaiting() const { return m_bLocalMailWaiting; }
    // Items taken from current-format stacks and not yet dropped from them.
    std::size_t GetTakenLocalMailCount() const;

    // --- Unsaved mail ---------------------------------------------------------------
    // Starts a restoring thread for every account folder with "unsaved.log".
    void ProcessUnsavedLogs();
    // After a save of the data file: drops from the unsaved logs the UIDs
    // filed into that file, and deletes the ".eml" files that no unsaved log
    // lists and that are three days old.
    void RemoveUnsavedLogs(const CNode* pFileItem);
    // Files a stored ".eml" file under the default account.
    void LoadFromFile(const std::string& path);

    // --- Receipt ----------------------------------------------------------------------
    // Files one message (parent: the e-mail item of an attached message, else
    // null). The item made, or null.
    CEmailNode* ReceiveAndSortMessage(CBRnMessage& message, int accountId, CElement* pParent);
    void ReceiveAttachedMessage(const CBRnAttachment* pAttachment, int accountId, CElement* pParent);
    CElement* SortEMailIntoContainers(CMessage& message);
    CDeliveryNode* CreateDeliveryForMessage(const CMessage& message);
    CDeliveryNode* FindDeliveryForMessage(const CMessage* pMessage, bool bIncoming) const;
    static bool IsMailContainerIncludedIntoSorting(const CNode* pContainer);
    bool IsDeliveryNew(const CDeliveryNode* pDelivery) const;

    // --- Signals ---------------------------------------------------------------------
    void OnMessageReceived(CEmailContainer* pContainer, const CMessage* pMessage);
    void PlaySoundForNewMail();
    // The received-mail log line of a filed message; it goes to the listener
    // and, with "SaveMailSorting", to the top of the log note in the Inbox.
    void LogReceivedEmailInOutline(CElement* pContainer, CMessage* pMessage, const std::string& addition);
    void SetFiledListener(std::function<void(const std::string& line)> listener)
    {
        m_filedListener = std::move(listener);
    }
    // The durable save of what was filed (true when it is on disk). With
    // one, a receipt deletes its messages from the server only after this
    // save of them: one save for all that the session fetched.
    void SetSaveOfReceivedMail(std::function<bool()> save) { m_saveReceived = std::move(save); }
    void OnActivateRedIcon();
    void HideRedIcon();
    bool OnNodeSelectedOrRemoved(const CQBXID& id);
    void ShowDelayedToDoIcons(bool bAll);
    void AddToDoItem(CMessage* pItem, int hours);
    const std::list<CQBXID>& GetRedIconList() const { return m_redIcon; }
    const std::list<CQBXID>& GetReceivedList() const { return m_received; }
    bool IsNewMailIconPending() const { return m_bNewMailIconPending; }
    std::int64_t GetNewMailIconTime() const { return m_nNewMailIconTime; }

    // --- Folders and containers ---------------------------------------------------------
    // The account folder: data directory's folder + "E-mail backup/" + the
    // account part + "/", made when missing; empty (asserted) while the data
    // directory is not an absolute path.
    std::string GetAccountFolder(int accountId);
    // The account part of the folder name: the name with every byte but
    // ASCII letters, digits and @ _ . - ( ) { } made "_"; the identifier
    // for an unknown or unnamed account; "_" and the identifier appended
    // when an account of a lower identifier has the same part.
    std::string GetAccountFolderPart(int accountId) const;
    CInboxNode* GetInbox();
    static std::string GetNodeCaptionPath(const CElement* pElement);

    // --- The notification window's messages ------------------------------------------------
    LRESULT OnNotification(UINT message, WPARAM wParam, LPARAM lParam);

    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

protected:
    void ProcessNextTask();
    // The whole local-mail check (automatic: only report waiting mail when
    // "AutoGetLocalMail" is off; task: queued without the user).
    void ProcessLocalMail(int automaticCheck, int automaticTask);
    void OnMailReceivingCompleted();
    void ProcessReceivingThreadExitedResult(int accountId, int result);
    void SetCrashMail(const CBRnMessage& message);
    // Queues a ready message (the queue takes it); true.
    bool QueueMessage(const CQBXMailAccount* pAccount, std::unique_ptr<CBRnMessage> pMail, const CMessage* pItem,
                      bool bMoveToSent);
    void ProcessSendingResult(HRESULT result, const CBRnMessage* pMail);
    void ProcessSendingThreadExitedResult(int accountId, bool bBroken);
    // A bulk item: one message per recipient listed below its "To" child.
    bool SendBulkMailMessage(const CQBXMailAccount* pAccount, const CEmailNode* pItem, bool bMoveToSent);
    // One message of the bulk item went: its recipient moves from "To" to
    // "Done"; with "To" empty the item is sent.
    void ProcessBulkSendingResult(const CBRnMessage& mail, CEmailNode& item);
    static void CollectRecipients(const CElement* pElement, std::vector<std::string>& recipients);
    static CElement* FindBulkRecipient(CElement* pElement, const std::string& recipient);
    void StartSendingThread(CMailingTask& task, const CQBXMailAccount& account);
    // Puts the line at the top of the Inbox's log note of that caption
    // (made when missing).
    void PrependToLogNote(const char* caption, const std::string& line);
    // Now in local time, as the log lines begin.
    static std::string LogStamp();

private:
    // Items taken from a current-format local-mail stack: they leave it
    // (under the lock appenders share) once the data file holding the Inbox
    // is saved, so that a crash before loses nothing.
    struct CTakenLocalMail {
        std::string stack;
        CQBXID inboxFile;
        std::set<CQBXID> items;
    };
    // Opens the stack in a document of its own and drops the items that
    // answer true; saves when any went. False when it cannot. The caller
    // holds the stack's lock.
    bool DropFromLocalMailStack(const std::string& stack, const std::function<bool(const CQBXID&)>& drop) const;
    void OnLocalMailInboxSaved(const CQBXID& fileId);
    CQBXMailAccount* FindAccount(int accountId) const;
    // Asks for the account's incoming password (the password prompt); true
    // with it set on the account, false when the user cancelled.
    bool AskAccountPassword(CQBXMailAccount& account);
    bool GetOptionFlag(const char* key, bool bDefault = false) const;
    // A part marked "x-quillbox-data": the data file's items become the
    // item's children, in their order. False (nothing filed) when it is no
    // data file of the program or cannot be read; it is then a file.
    // The password the file was read with goes to password (empty without a
    // delivery parent).
    bool FileItemsOfDataPart(const CBRnAttachment& part, CEmailNode& item, std::string& password);
    // Queues a plain answer from the default account, marked automatic;
    // none to an automatic message or to one of the user's own addresses.
    // A plain message from the account.
    static std::unique_ptr<CBRnMessage> MakeSimpleMessage(const CQBXMailAccount& account, const std::string& to,
                                                          const std::string& subject, const std::string& body);
    bool QueueAnswer(const CMessage& received, const std::string& to, const std::string& subject,
                     const std::string& body);
    // A message enveloped by S/MIME (its first pkcs7-mime part) for the
    // user's own key becomes what the envelope holds, with the outer
    // addressing where the inner message has none; false (unchanged) when
    // there is no such part or it does not decrypt here.
    bool DecodeMIMEMessage(CBRnMessage& message);
    // A message signed by S/MIME: the status lines of its signature (opaque
    // signed data that verifies becomes what it holds); empty when the
    // message is not so signed.
    std::string CheckSMimeSignature(CBRnMessage& message);
    // A message signed by PGP/MIME: the status lines of its signature, by
    // the document's PGP provider; empty when the message is not so signed.
    std::string CheckPGPMimeSignature(CBRnMessage& message);
    // The message becomes the MIME entity, keeping the outer addressing
    // where the entity has none; false when it cannot be read.
    static bool ReplaceByInnerEntity(CBRnMessage& message, const std::string& entity);
    // Decrypts a received item by the own password its data-file part was
    // read with, else by the encryption of the delivery it went into; an
    // item left encrypted is marked so. A clear-signed plain text gets the
    // status lines of its signature.
    void DecryptOnReceipt(CEmailNode& item, const std::string& dataPassword);
    // dataPassword: that of the last data-file part read.
    void SaveAttachments(CBRnMessage& message, CEmailNode& item, int accountId, std::string& html,
                         bool bHtmlAsAttachment, std::string& savedNames, std::string& dataPassword);
    // Whether the message of the account was filed in this run and its data
    // file not saved since: restoring the same folder twice files it once.
    bool IsFiledUnsaved(int accountId, const std::string& uid) const;
    // The item of the document that came from the ".eml" file, or null: a
    // save that ended before the unsaved log heard of it leaves its
    // messages listed there, and restoring them again would file them twice.
    const CNode* FindItemOfEmlFile(const std::string& path);
    // The data-file item that holds the element, or null.
    static const CNode* FileItemOf(const CNode* pNode);

    CQBX* m_pDocument;
    CQBXFrame* m_pFrame = nullptr;
    std::unique_ptr<CMailerNotificationWnd> m_pNotificationWnd;
    std::unique_ptr<CMailProgressDlg> m_pProgressDlg;
    std::list<std::unique_ptr<CMailingTask>> m_tasks;
    std::vector<CServerMessageInfo> m_newMessages;
    bool m_bBusy = false;
    bool m_bSuspendAutoReceipt = false;
    CMailReceivingThread* m_pReceivingThread = nullptr;
    // Set while a sending thread runs; cleared by its exit message only.
    CMailSendingThread* m_pSendingThread = nullptr;
    std::map<CQBXID, std::int64_t> m_delayedToDo;
    std::list<CDeliveryNode*> m_newDeliveries;
    std::map<int, std::int64_t> m_lastCheck;
    std::list<CQBXID> m_received;
    std::list<CQBXID> m_redIcon;
    std::string m_sDataDirectory;
    bool m_bNewMailIconPending = false;
    std::int64_t m_nNewMailIconTime = 0;
    bool m_bReportNoMessages = false;
    bool m_bTransferFailed = false;
    int m_nRestoring = 0;
    std::function<void(const std::string&)> m_filedListener;
    std::function<bool()> m_saveReceived;
    // The ".eml" files the document's mail items came from, gathered for
    // the restoring of unsaved mail while it runs.
    std::optional<std::map<std::string, const CNode*>> m_filedEmlFiles;
    MessageListReviewer m_reviewer;
    int m_nRecursion = 0;
    bool m_bLocalMailWaiting = false;
    std::vector<CTakenLocalMail> m_takenLocalMail;
    // The items the check just opened came from this stack.
    std::string m_sLocalMailStack;
    // The messages filed from the unsaved logs, by the data file they went
    // into: (account, UID). Saving that file drops them from the logs.
    std::map<const CNode*, std::set<std::pair<int, std::string>>> m_filedUnsaved;
};
