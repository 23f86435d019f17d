// The answers to a received message's requests: delivery confirmations,
// reading notifications and a container's automatic confirmation. No
// answer goes to a message that was itself sent automatically, nor to one
// of the user's own addresses, so two programs never answer each other in
// a loop; every answer says it is automatic.
#include "postoffice/Mailer.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/Message.h"
#include "corestore/mail/QBXMailAccount.h"
#include "platform/logbook/logbook.h"
#include "platform/mailwire/mailwire.h"
#include "plaintools/EMailUtils.h"
#include "postoffice/DeliveryConfirmationDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

constexpr char kGroup[] = "Email";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether the message's headers say a program sent it on its own
// ("Auto-Submitted" other than "no").
bool IsAutomaticMessage(const CMessage& message)
{
    std::istringstream lines(message.GetHeaders());
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || Lower(line.substr(0, colon)) != "auto-submitted")
            continue;
        std::string value = Lower(line.substr(colon + 1));
        value.erase(0, value.find_first_not_of(" \t"));
        const size_t end = value.find_first_of(" \t\r;(");
        return value.substr(0, end) != "no";
    }
    return false;
}

// Whether an answer may go to the address at all: a program's own message
// and one of the user's own accounts get none.
bool IsAnswerable(CQBXMailAccountCollection* pAccounts, const CMessage& received, const std::string& to)
{
    const std::string address = GetMailAddress(to);
    return pAccounts && !address.empty() && !IsAutomaticMessage(received) && !pAccounts->FindAccountByEMail(address);
}

}  // namespace

bool CMailer::QueueAnswer(const CMessage& received, const std::string& to, const std::string& subject,
                          const std::string& body)
{
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    const CQBXMailAccount* pAccount = pAccounts ? pAccounts->GetDefaultAccount() : nullptr;
    if (!pAccount || !IsAnswerable(pAccounts, received, to))
        return false;
    std::unique_ptr<CBRnMessage> pMail = MakeSimpleMessage(*pAccount, to, subject, body);
    pMail->Set("Auto-Submitted", "auto-replied");
    return QueueMessage(pAccount, std::move(pMail), nullptr, false);
}

bool CMailer::SendConfirmationMessage(const CMessage* pMessage, CEmailContainer* pContainer, bool bDelivery)
{
    if (!pMessage || !m_pDocument)
        return false;
    if (!pContainer) {
        const std::string from = GetMailAddress(pMessage->GetFrom());
        pContainer = from.empty() ? nullptr : m_pDocument->GetEMailContainers().FindDelivery(from);
    }
    const CQBXOptions* pOptions = m_pDocument->GetOptions();
    // A setting never made asks: no answer goes to a stranger unasked (a
    // missing number reads as 0, "send without asking").
    long option = CEmailContainer::CR_1;
    if (pOptions) {
        std::string text;
        if (pOptions->GetText(kGroup, "SendDeliveryConfirmation", text) && !text.empty())
            option = std::strtol(text.c_str(), nullptr, 10);
        else if (const long number = pOptions->GetNumber(kGroup, "SendDeliveryConfirmation"); number != 0)
            option = number;
    }
    long setting = option;
    if (pContainer) {
        pContainer->MakeSureLoaded();
        setting = option == CEmailContainer::CR_NEVER ? static_cast<long>(CEmailContainer::CR_NEVER)
                                                      : static_cast<long>(pContainer->GetSendConfirmation());
    }
    if (setting == CEmailContainer::CR_NEVER)
        return false;
    const std::string to = bDelivery ? pMessage->GetFrom() : pMessage->GetReadNotification();
    const std::string opening = "With reference to your message with the subject:\r\"" + pMessage->GetSubject() + "\"";
    const std::string subject = bDelivery ? "Quillbox Delivery Confirmation" : "Quillbox Reading Notification";
    const std::string body =
        opening + (bDelivery ? "\r\rYour message was successfully delivered." : "\r\rYour message was read.");
    if (setting == CEmailContainer::CR_1) {
        // Nothing to ask about when no answer could go anyway.
        if (!IsAnswerable(m_pDocument->GetMailAccounts(), *pMessage, to))
            return false;
        CDeliveryConfirmationDlg dialog;
        dialog.m_sText = "Sender " + to + "\nof message '" + pMessage->GetSubject() +
                         (bDelivery ? "'\nasks about delivery confirmation\nDo you want to send it?"
                                    : "'\nasks about reading notification\nDo you want to send it?");
        switch (dialog.DoModal()) {
        case CDeliveryConfirmationDlg::kAlwaysSendId:
            if (pContainer)
                pContainer->SetSendConfirmation(CEmailContainer::CR_0);
            break;
        case CDeliveryConfirmationDlg::kNeverSendId:
            if (pContainer)
                pContainer->SetSendConfirmation(CEmailContainer::CR_NEVER);
            return false;
        case IDOK:
            break;
        default:
            return false;
        }
    }
    return QueueAnswer(*pMessage, to, subject, body);
}

bool CMailer::SendAutimaticDeliveryConfirmation(const CMessage* pMessage, const CEmailContainer*)
{
    if (!pMessage || pMessage->GetFrom().empty())
        return false;
    return QueueAnswer(*pMessage, pMessage->GetFrom(), pMessage->GetSubject(),
                       "Your message \"" + pMessage->GetSubject() + "\" was received.");
}

bool CMailer::SendReadingNotification(const CMessage* pMessage)
{
    QBX_ASSERT(pMessage);
    if (!pMessage || pMessage->GetReadNotification().empty())
        return false;
    return SendConfirmationMessage(pMessage, dynamic_cast<CEmailContainer*>(pMessage->GetParent()), false);
}
