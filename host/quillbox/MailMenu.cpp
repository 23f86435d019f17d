#include "host/quillbox/MailMenu.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/tree/Node.h"
#include "host/quillbox/MailDesk.h"
#include "platform/ui/menu.h"

namespace quillbox {

CMailMenuCommands::CMailMenuCommands(std::function<CMailDesk*()> desk, std::function<std::vector<CNode*>()> chosen,
                                     std::function<CWnd*()> parent)
    : m_desk(std::move(desk)), m_chosen(std::move(chosen)), m_parent(std::move(parent))
{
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
    MapCommand(ID_MAIL_RECEIVE_AND_SEND, [this] {
        CMailDesk* desk = m_desk();
        if (!desk)
            return;
        // The mailer queues the sending behind the receipt.
        const std::vector<CNode*> chosen = m_chosen();
        if (desk->ReceiveAll() && CanSend(chosen))
            desk->SendItems(chosen);
    });
    MapUpdate(ID_MAIL_RECEIVE_AND_SEND, whenIdle);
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
