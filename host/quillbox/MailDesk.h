// The desktop's side of the mailer: a mailer for the open data file with the
// accounts of the settings file, its two tray icons (new mail, the list of
// new messages), the status bar's mail indicator, the record of the message
// in transfer kept in the data folder, and the answers to the libraries'
// mail requests sent to the main window: a task's simple mail goes through
// the mailer, automatic encryption through the encryptor. The main frame
// owns one. User-interface thread only, except the record of the message in
// transfer (any thread).
#pragma once

#include "host/common/MailHost.h"
#include "platform/wintypes/messages.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CElement;
class CEmailNode;
class CMailer;
class CNode;
class CQBX;
class CQBXMailAccountCollection;
class CWnd;
class QSystemTrayIcon;
class QTimer;
struct CSimpleMailRequest;

namespace quillbox {

// What a new message is made of.
struct SNewMessage {
    std::string subject, to, cc, bcc, body;
};

// A new plain-text e-mail item of the document under the parent at the
// position (-1: at the end), its caption the subject; null when none was
// made.
CEmailNode* NewMessageItem(CQBX& document, CElement& parent, int position, const SNewMessage& message);

// One of the mailer's tray icons. On a desktop with a system tray it is a
// QSystemTrayIcon; elsewhere only this model holds it. A click reaches the
// handler given at construction.
class CMailTrayIcon {
public:
    explicit CMailTrayIcon(std::function<void()> onClick);
    ~CMailTrayIcon();
    CMailTrayIcon(const CMailTrayIcon&) = delete;
    CMailTrayIcon& operator=(const CMailTrayIcon&) = delete;

    void Show(bool bShow, const std::string& tip);
    bool IsShown() const { return m_bShown; }
    const std::string& GetTip() const { return m_strTip; }
    bool HasSystemIcon() const { return m_pIcon != nullptr; }
    // The user clicked the icon (ignored while it is down).
    void Click();

private:
    std::function<void()> m_onClick;
    bool m_bShown = false;
    std::string m_strTip;
    std::unique_ptr<QSystemTrayIcon> m_pIcon;
};

class CMailDesk {
public:
    // The tray icons by the mailer's numbers.
    static constexpr int kNewMailIcon = 1;
    static constexpr int kListIcon = 2;

    CMailDesk();
    ~CMailDesk();
    CMailDesk(const CMailDesk&) = delete;
    CMailDesk& operator=(const CMailDesk&) = delete;

    // The open file's document gets a mailer and the accounts (read from
    // the settings file now); null or Detach ends them (the icons come
    // down, a running transfer is aborted).
    void Attach(CQBX* pDocument);
    void Detach() { Attach(nullptr); }
    CMailer* GetMailer() const { return m_pMailer.get(); }
    CQBXMailAccountCollection* GetAccounts() const { return m_pAccounts.get(); }

    // A task's mail from the default account; false (the user told) when
    // no account can send it.
    bool SendSimpleMail(const CSimpleMailRequest& request);
    // An e-mail item sent on its road (WM_QBX_EMAIL_SEND_CTRL_ENTER): in a
    // delivery to the delivery's address, else from the account of its
    // sender; false when it was not queued (the mailer told the user why)
    // or the item is not in the open file. stay (Send and Stay, the
    // message's second parameter not 0): a sent e-mail item is not sorted
    // into its sent items, whatever the options say.
    bool SendItem(CNode* pNode, bool stay = false);
    // Receives from every account of "receive all" (and the local-mail
    // stack when the settings name one), the progress box up as the
    // settings ask; false, with the user told why, when no file is open,
    // mail is in transfer or there is nothing to receive from.
    bool ReceiveAll();
    // Sends the items as SendItem does; the number queued. Items that are
    // no e-mail and lie in no delivery are left out; none at all is told.
    int SendItems(const std::vector<CNode*>& items, bool stay = false);
    bool IsTransferring() const;
    // Reply, Reply All and Forward: a new message just behind the e-mail
    // item, with its text. A reply goes to the item's Reply-To, else its
    // sender, "Re: " before the subject and its lines marked with "> "; to
    // all, also to its other recipients but the addresses of the user's
    // accounts. A forward has no recipient yet, "Fwd: " before the subject,
    // and marks the item forwarded. Null when the item is no e-mail of the
    // open file.
    CEmailNode* Reply(CNode* pNode, bool bAll);
    CEmailNode* Forward(CNode* pNode);
    // The Selector's "send to": a new message holding the items, just
    // behind the first of them (at the end of the file's item for that
    // item itself). A lone note gives its text and embedded files, as a
    // note dropped on a delivery does; else a copy of each item with its
    // subtree goes under the message, to travel as an attached data file.
    // An item under another chosen one goes with that one. Null when no
    // item of the open file was chosen.
    CEmailNode* NewMessageWith(const std::vector<CNode*>& items);
    // Runs on the loop once a transfer this desk started is over (also when
    // it failed or was aborted from the progress box), after the accounts'
    // message counters were written when anything was filed: the frame
    // saves the data file there, so that what was complete is kept.
    void SetTransferEnd(std::function<void(bool bFiled)> handler) { m_transferEnd = std::move(handler); }
    // Mail > Accounts...: the accounts' list; each change is written to the
    // settings file at once. Refused (the user told) while mail is in
    // transfer: the mailer holds the accounts then.
    void EditAccounts(CWnd* pParent);
    // Mail > Encryption Options...: the options dialog over the encryptor's
    // stored settings; on OK they go to the settings file's "Encryption"
    // section (the password to the secret store when one answers). False
    // when cancelled or not written (the user told).
    bool EditEncryptionOptions(CWnd* pParent);

    // The mail requests of the libraries; true when the message was one.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CMailTrayIcon& GetTrayIcon(int id) { return *m_icons[id == kListIcon ? 1 : 0]; }
    // The status bar's mail indicator: its icon (9 new mail, 7 none; 0
    // before the mailer set one) and tip.
    int GetStatusIcon() const { return m_nStatusIcon; }
    const std::string& GetStatusTip() const { return m_strStatusTip; }
    // Runs when the mailer sets the indicator (the frame shows it).
    void SetIndicatorChange(std::function<void()> handler) { m_indicatorChange = std::move(handler); }
    // A click on the indicator: with new mail waiting, as a click on the
    // new-mail tray icon.
    void ClickIndicator();

private:
    class CFrame;
    void OnTrayClick(int id);
    // Watches the transfer just started until it is over.
    void WatchTransfer();
    void OnWatchTick();

    std::unique_ptr<CFrame> m_pFrame;
    std::unique_ptr<CQBXMailAccountCollection> m_pAccounts;
    std::unique_ptr<CMailer> m_pMailer;
    CQBX* m_pDocument = nullptr;
    std::array<std::unique_ptr<CMailTrayIcon>, 2> m_icons;
    std::function<void(bool)> m_transferEnd;
    std::function<void()> m_indicatorChange;
    std::unique_ptr<QTimer> m_pWatch;
    int m_nFiled = 0;
    int m_nStatusIcon = 0;
    std::string m_strStatusTip;
};

}  // namespace quillbox
