#include "corestore/mail/MailTreeBlocks.h"

#include "corestore/datafile/element.pb.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "platform/wintypes/codepage.h"

#include <vector>

namespace mailblocks {

namespace {

// Texts are stored as bytes: ours in UTF-8, older ones in the legacy code page.
std::string FromStored(const std::string& bytes)
{
    return StoredBytesToUtf8(bytes);
}

void WriteMessage(const CMessage& message, PBMessage& out)
{
    out.set_defcodepage(message.GetDefCodePage());
    out.set_to(message.GetTo());
    out.set_from(message.GetFrom());
    out.set_cc(message.GetCC());
    out.set_bcc(message.GetBCC());
    out.set_replyto(message.GetReplyTo());
    out.set_returnreceiptto(message.GetReturnReceiptTo());
    out.set_subject(message.GetSubject());
    out.set_time(message.GetTime().GetTime());
    out.set_uniqueid(message.GetUniqueId());
    out.set_messageflags(static_cast<std::uint32_t>(message.GetMessageFlagsDWORD()));
    out.set_headers(message.GetHeaders());
    out.set_readnotification(message.GetReadNotification());
    if (!message.GetEMLFilePath().empty())
        out.set_emlfilepath(message.GetEMLFilePath());
}

void ReadMessage(const PBMessage& in, CMessage& message)
{
    message.SetDefCodePage(FromStored(in.defcodepage()));
    message.SetStoredHeaderFields(FromStored(in.to()), FromStored(in.from()), FromStored(in.cc()),
                                  FromStored(in.bcc()), FromStored(in.replyto()), FromStored(in.subject()),
                                  CTime(in.time()), in.uniqueid());
    message.SetReturnReceiptTo(FromStored(in.returnreceiptto()));
    message.SetHeaders(FromStored(in.headers()));
    message.SetReadNotification(FromStored(in.readnotification()));
    message.SetEMLFilePath(in.has_emlfilepath() ? FromStored(in.emlfilepath()) : std::string());
    // No loaded message counts as being sent.
    message.SetStoredMessageFlags(in.messageflags() & ~(CMessage::MF_SENDING & ~CMessage::kMessageFlagsGroup));
}

}  // namespace

bool WriteBlock(const CElement* pItem, PBElement& record)
{
    if (const auto* pEmail = dynamic_cast<const CEmailNode*>(pItem)) {
        PBEmail& out = *record.mutable_emaildata();
        WriteMessage(*pEmail, *out.mutable_messagedata());
        out.set_emailflags(static_cast<std::uint32_t>(pEmail->GetEmailFlagsDWORD()));
        out.set_plaintext(pEmail->GetPlainText());
        return true;
    }
    if (const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pItem)) {
        PBDeliveryData& out = *record.mutable_deliverydata();
        out.set_deliveryflags(static_cast<std::uint32_t>(pDelivery->GetDeliveryFlagsDWORD()));
        out.set_firstname(pDelivery->GetFirstName());
        out.set_lastname(pDelivery->GetLastName());
        PBStringList& addresses = *out.mutable_addresses();
        for (const std::string& address : pDelivery->GetAddresses().GetStrings())
            addresses.add_text(address);
        if (const std::string* pDefault = pDelivery->GetDefaultAddress())
            out.set_defaultaddress(*pDefault);
        return true;
    }
    if (const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pItem)) {
        PBGroupDeliveryData& out = *record.mutable_groupdelivery();
        out.set_groupdeliveryflags(pGroup->GetStoredSwitches());
        out.set_name(pGroup->GetName());
        return true;
    }
    if (const auto* pFilter = dynamic_cast<const CEmailFilterNode*>(pItem)) {
        record.mutable_filterdata()->set_filterflags(
            static_cast<std::uint32_t>(pFilter->GetEmailFilterFlagsDWORD() | CEmailFilterNode::kFilterFlagsGroup));
        return true;
    }
    if (const auto* pLocalMail = dynamic_cast<const CLocalMailNode*>(pItem)) {
        record.mutable_localmaildata()->set_filepath(pLocalMail->GetFilePath());
        return true;
    }
    return false;
}

bool ReadBlock(const PBElement& record, CElement* pItem)
{
    if (auto* pEmail = dynamic_cast<CEmailNode*>(pItem)) {
        if (record.has_emaildata()) {
            const PBEmail& in = record.emaildata();
            ReadMessage(in.messagedata(), *pEmail);
            pEmail->SetStoredEmailFlags(in.emailflags());
            pEmail->SetKeptPlainText(FromStored(in.plaintext()));
        }
        return true;
    }
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(pItem)) {
        if (record.has_deliverydata()) {
            const PBDeliveryData& in = record.deliverydata();
            std::vector<std::string> addresses;
            for (const std::string& address : in.addresses().text())
                addresses.push_back(FromStored(address));
            const std::string defaultAddress = FromStored(in.defaultaddress());
            pDelivery->SetStoredExtraData(in.deliveryflags(), FromStored(in.firstname()), FromStored(in.lastname()),
                                          addresses, in.has_defaultaddress() ? &defaultAddress : nullptr);
        }
        return true;
    }
    if (auto* pGroup = dynamic_cast<CGroupDeliveryNode*>(pItem)) {
        if (record.has_groupdelivery()) {
            pGroup->SetStoredSwitches(static_cast<BYTE>(record.groupdelivery().groupdeliveryflags() & 0xFF));
            pGroup->SetStoredName(FromStored(record.groupdelivery().name()));
        }
        return true;
    }
    if (auto* pFilter = dynamic_cast<CEmailFilterNode*>(pItem)) {
        if (record.has_filterdata())
            pFilter->SetStoredFilterFlags(record.filterdata().filterflags());
        return true;
    }
    if (auto* pLocalMail = dynamic_cast<CLocalMailNode*>(pItem)) {
        if (record.has_localmaildata())
            pLocalMail->SetStoredFilePath(FromStored(record.localmaildata().filepath()));
        return true;
    }
    return false;
}

}  // namespace mailblocks
