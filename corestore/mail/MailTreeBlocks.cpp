/*
 * Translates mail items to and from the protobuf blocks of a record, with one Visit overload per
 * item class in both the writer and the reader. The writer creates the block that belongs to the
 * item and fills it from the getters. The reader first asks whether that block is present and
 * leaves the item as it is when it is not; otherwise it decodes texts through FromStored and uses
 * setters meant for stored values. Each field written needs its counterpart on the reading side,
 * and WriteMessage and ReadMessage form such a pair for the mail headers.
 */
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
    // Left unset when empty; ReadMessage turns the missing field back into an empty path.
    if (!message.GetEMLFilePath().empty())
        out.set_emlfilepath(message.GetEMLFilePath());
}

// The mask at the end clears only those bits of MF_SENDING that lie outside kMessageFlagsGroup. If
// MF_SENDING were 0x9 and the group 0x8, just 0x1 would be cleared and 0x8 would survive.
void ReadMessage(const PBMessage& in, CMessage& message)
{
    message.SetDefCodePage(FromStored(in.defcodepage()));
    message.SetStoredHeaderFields(FromStored(in.to()), FromStored(in.from()), FromStored(in.cc()),
                                  FromStored(in.bcc()), FromStored(in.replyto()), FromStored(in.subject()),
                                  CTime(in.time()), in.uniqueid());
    message.SetReturnReceiptTo(FromStored(in.returnreceiptto()));
    message.SetHeaders(FromStored(in.headers()));
    message.SetReadNotification(FromStored(in.readnotification()));
    // Assigned even when the field is missing, so a path the message held before does not linger.
    message.SetEMLFilePath(in.has_emlfilepath() ? FromStored(in.emlfilepath()) : std::string());
    // No loaded message counts as being sent.
    message.SetStoredMessageFlags(in.messageflags() & ~(CMessage::MF_SENDING & ~CMessage::kMessageFlagsGroup));
}

}  // namespace

void CMailBlockWriter::Visit(const CEmailNode& email)
{
    // Calling the mutable accessor marks the block as present, so the reader finds it even if the
    // fields hold defaults.
    PBEmail& out = *m_Record.mutable_emaildata();
    WriteMessage(email, *out.mutable_messagedata());
    out.set_emailflags(static_cast<std::uint32_t>(email.GetEmailFlagsDWORD()));
    out.set_plaintext(email.GetPlainText());
}

void CMailBlockWriter::Visit(const CDeliveryNode& delivery)
{
    PBDeliveryData& out = *m_Record.mutable_deliverydata();
    out.set_deliveryflags(static_cast<std::uint32_t>(delivery.GetDeliveryFlagsDWORD()));
    out.set_firstname(delivery.GetFirstName());
    out.set_lastname(delivery.GetLastName());
    PBStringList& addresses = *out.mutable_addresses();
    for (const std::string& address : delivery.GetAddresses().GetStrings())
        addresses.add_text(address);
    // A delivery without a default address leaves the field unset, which the reader can tell apart
    // from an empty text.
    if (const std::string* pDefault = delivery.GetDefaultAddress())
        out.set_defaultaddress(*pDefault);
}

void CMailBlockWriter::Visit(const CGroupDeliveryNode& group)
{
    PBGroupDeliveryData& out = *m_Record.mutable_groupdelivery();
    out.set_groupdeliveryflags(group.GetStoredSwitches());
    out.set_name(group.GetName());
}

void CMailBlockWriter::Visit(const CEmailFilterNode& filter)
{
    // The bits of kFilterFlagsGroup are added to whatever the filter reports, so they are set in
    // each block written here.
    m_Record.mutable_filterdata()->set_filterflags(
        static_cast<std::uint32_t>(filter.GetEmailFilterFlagsDWORD() | CEmailFilterNode::kFilterFlagsGroup));
}

void CMailBlockWriter::Visit(const CLocalMailNode& localMail)
{
    m_Record.mutable_localmaildata()->set_filepath(localMail.GetFilePath());
}

void CMailBlockReader::Visit(CEmailNode& email)
{
    if (!m_Record.has_emaildata())
        return;
    const PBEmail& in = m_Record.emaildata();
    ReadMessage(in.messagedata(), email);
    email.SetStoredEmailFlags(in.emailflags());
    email.SetKeptPlainText(FromStored(in.plaintext()));
}

void CMailBlockReader::Visit(CDeliveryNode& delivery)
{
    if (!m_Record.has_deliverydata())
        return;
    const PBDeliveryData& in = m_Record.deliverydata();
    std::vector<std::string> addresses;
    for (const std::string& address : in.addresses().text())
        addresses.push_back(FromStored(address));
    // An absent field reads as its default text, so has_defaultaddress decides between this string
    // and null. The named variable keeps the text alive while its address is passed.
    const std::string defaultAddress = FromStored(in.defaultaddress());
    delivery.SetStoredExtraData(in.deliveryflags(), FromStored(in.firstname()), FromStored(in.lastname()), addresses,
                                in.has_defaultaddress() ? &defaultAddress : nullptr);
}

void CMailBlockReader::Visit(CGroupDeliveryNode& group)
{
    if (!m_Record.has_groupdelivery())
        return;
    // The block's field is wider than the stored byte: 0x103 is cut to 0x03, which turns both
    // switches on. The stored setters send no notification, unlike SetName.
    group.SetStoredSwitches(static_cast<BYTE>(m_Record.groupdelivery().groupdeliveryflags() & 0xFF));
    group.SetStoredName(FromStored(m_Record.groupdelivery().name()));
}

void CMailBlockReader::Visit(CEmailFilterNode& filter)
{
    // Without a block the filter keeps the flags it already has.
    if (m_Record.has_filterdata())
        filter.SetStoredFilterFlags(m_Record.filterdata().filterflags());
}

void CMailBlockReader::Visit(CLocalMailNode& localMail)
{
    // Uses the silent setter, as SetFilePath could open a property event and mark the item dirty.
    if (m_Record.has_localmaildata())
        localMail.SetStoredFilePath(FromStored(m_Record.localmaildata().filepath()));
}

}  // namespace mailblocks
