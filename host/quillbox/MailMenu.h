// The desktop's Mail menu: Receive (every account of "receive all"), Send
// (the e-mail items chosen in the Selector), Receive and Send, Accounts...
// and Encryption Options...; Reply, Reply All and Forward of the chosen
// e-mail, which the e-mail window's menu sends here too; the mailer's progress box shows the transfer
// and can abort it, the desk's tray icon and indicator signal new mail;
// the Selector's "send to" makes a new message of the chosen items.
// What runs is the desk's and the mailer's, as qbx mail runs it.
// User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"

#include <functional>
#include <vector>

class CNode;
class CWnd;

namespace quillbox {

class CMailDesk;

constexpr UINT ID_MAIL_RECEIVE = 44101;
constexpr UINT ID_MAIL_SEND = 44102;
constexpr UINT ID_MAIL_RECEIVE_AND_SEND = 44103;
constexpr UINT ID_MAIL_ACCOUNTS = 44104;
constexpr UINT ID_MAIL_ENCRYPTION_OPTIONS = 44105;
// The Selector's "send to": a new message holding the chosen items.
constexpr UINT ID_SEND_TO_EMAIL = 40489;

class CMailMenuCommands : public CCmdTarget {
public:
    // desk: the frame's mail desk (null before it is made); chosen: the
    // items chosen in the Selector; parent: the dialogs' owner; show: makes
    // a new message current, open in its window.
    CMailMenuCommands(std::function<CMailDesk*()> desk, std::function<std::vector<CNode*>()> chosen,
                      std::function<CWnd*()> parent, std::function<void(CNode*)> show);

    // Whether any of the items can be sent: an e-mail item, or one of a
    // delivery.
    static bool CanSend(const std::vector<CNode*>& items);

private:
    std::function<CMailDesk*()> m_desk;
    std::function<std::vector<CNode*>()> m_chosen;
    std::function<CWnd*()> m_parent;
    std::function<void(CNode*)> m_show;
};

MenuTemplate GetMailMenu();

}  // namespace quillbox
