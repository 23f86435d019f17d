/*
 * Maps the mail commands to handlers that fetch the desk and the chosen items through callbacks at
 * the moment a command runs or its menu entry is updated. Nothing is cached between calls, so a
 * desk made after this object is still found, and a null desk makes a command do nothing. The mail
 * work itself is left to the desk; a message it makes is handed to the show callback.
 */
#include "host/quillbox/MailMenu.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/tree/Node.h"
#include "host/quillbox/MailDesk.h"
#include "itempanes/EmailWnd.h"
#include "platform/ui/menu.h"

namespace quillbox {

CMailMenuCommands::CMailMenuCommands(std::function<CMailDesk*()> desk, std::function<std::vector<CNode*>()> chosen,
                                     std::function<CWnd*()> parent, std::function<void(CNode*)> show)
    : m_desk(std::move(desk)), m_chosen(std::move(chosen)), m_parent(std::move(parent)), m_show(std::move(show))
{
    // Receiving and editing accounts need an open file's mailer and no running transfer. Plain
    // sending uses a looser test without the transfer check, so it stays enabled while mail is in
    // transfer.
    const auto whenIdle = [this](CCmdUI* ui) {
        CMailDesk* desk = m_desk();
        ui->Enable(desk && desk->GetMailer() && !desk->IsTransferring() ? TRUE : FALSE);
    };
    MapCommand(ID_MAIL_RECEIVE, [this] {
        if (CMailDesk* desk = m_desk())
            desk->ReceiveAll();
    });
    MapUpdate(ID_MAIL_RECEIVE, whenIdle);
    MapCommand(ID_MAIL_SEND, [this] {
        if (CMailDesk* desk = m_desk())
            desk->SendItems(m_chosen());
    });
    MapUpdate(ID_MAIL_SEND, [this](CCmdUI* ui) {
        CMailDesk* desk = m_desk();
        ui->Enable(desk && desk->GetMailer() && CanSend(m_chosen()) ? TRUE : FALSE);
    });
    // The e-mail menus' Send and Send and Stay, for what no e-mail window
    // took.
    for (const bool stay : {false, true}) {
        const UINT id = stay ? CEmailWnd::ID_SEND_AND_STAY : CEmailWnd::ID_SEND;
        MapCommand(id, [this, stay] {
            if (CMailDesk* desk = m_desk())
                desk->SendItems(m_chosen(), stay);
        });
        MapUpdate(id, [this](CCmdUI* ui) {
            CMailDesk* desk = m_desk();
            ui->Enable(desk && desk->GetMailer() && CanSend(m_chosen()) ? TRUE : FALSE);
        });
    }
    MapCommand(ID_MAIL_RECEIVE_AND_SEND, [this] {
        CMailDesk* desk = m_desk();
        if (!desk)
            return;
        // The mailer queues the sending behind the receipt.
        const std::vector<CNode*> chosen = m_chosen();
        // The order matters: when ReceiveAll returns false, nothing is sent either. The choice was
        // copied before the receipt, so the test and the sending work on the same list; with
        // nothing sendable chosen, the command only receives.
        if (desk->ReceiveAll() && CanSend(chosen))
            desk->SendItems(chosen);
    });
    MapUpdate(ID_MAIL_RECEIVE_AND_SEND, whenIdle);
    // The first chosen item answers; a new message opens in its window.
    const auto firstEmail = [this]() -> CNode* {
        for (CNode* node : m_chosen())
            if (dynamic_cast<CEmailNode*>(node))
                return node;
        return nullptr;
    };
    // Captures firstEmail by value, because the handlers run long after the constructor's locals
    // are gone. With forward true, all is not looked at. A null result from the desk shows
    // nothing.
    const auto answer = [this, firstEmail](bool forward, bool all) {
        CMailDesk* desk = m_desk();
        CNode* source = firstEmail();
        if (!desk || !source)
            return;
        if (CNode* made = forward ? desk->Forward(source) : desk->Reply(source, all))
            m_show(made);
    };
    MapCommand(CEmailWnd::ID_REPLY, [answer] { answer(false, false); });
    MapCommand(CEmailWnd::ID_REPLY_ALL, [answer] { answer(false, true); });
    MapCommand(CEmailWnd::ID_FORWARD, [answer] { answer(true, false); });
    for (UINT id : {CEmailWnd::ID_REPLY, CEmailWnd::ID_REPLY_ALL, CEmailWnd::ID_FORWARD})
        MapUpdate(id, [this, firstEmail](CCmdUI* ui) { ui->Enable(m_desk() && firstEmail() ? TRUE : FALSE); });
    MapCommand(ID_SEND_TO_EMAIL, [this] {
        CMailDesk* desk = m_desk();
        if (CNode* made = desk ? desk->NewMessageWith(m_chosen()) : nullptr)
            m_show(made);
    });
    MapCommand(ID_MAIL_ACCOUNTS, [this] {
        if (CMailDesk* desk = m_desk())
            desk->EditAccounts(m_parent());
    });
    MapUpdate(ID_MAIL_ACCOUNTS, whenIdle);
    MapCommand(ID_MAIL_ENCRYPTION_OPTIONS, [this] {
        if (CMailDesk* desk = m_desk())
            desk->EditEncryptionOptions(m_parent());
    });
}

// One sendable item is enough: a note outside a delivery chosen together with an e-mail gives
// true, and SendItems leaves the note out. Only the direct parent counts, so a note two levels
// below a delivery does not qualify by itself. Null entries are passed over, and an empty list
// gives false.
bool CMailMenuCommands::CanSend(const std::vector<CNode*>& items)
{
    for (const CNode* node : items) {
        const CNode* parent = node ? node->GetParent() : nullptr;
        if (dynamic_cast<const CEmailNode*>(node) || (parent && parent->GetNodeType() == NT_DELIVERY))
            return true;
    }
    return false;
}

MenuTemplate GetMailMenu()
{
    return MenuTemplate("&Mail", 0, MF_POPUP,
                        {{"&Receive", ID_MAIL_RECEIVE},
                         {"&Send", ID_MAIL_SEND},
                         {"Receive &and Send\tF9", ID_MAIL_RECEIVE_AND_SEND},
                         {"", 0, MF_SEPARATOR},
                         {"A&ccounts...", ID_MAIL_ACCOUNTS},
                         {"&Encryption Options...", ID_MAIL_ENCRYPTION_OPTIONS}});
}

}  // namespace quillbox
