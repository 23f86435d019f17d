// The mail items below an item as text, every field one line, for tests
// that compare what a data file gives back (in this process or another)
// with what was written. A message's fields that a data file of an older
// version does not hold, and its sending flag, which no load keeps, are
// left out when asked. Main thread of the test only.
#pragma once

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/LocalMailNode.h"

#include "tests/support/testfolders.h"

#include <sstream>
#include <string>

namespace testsupport {

// The defaults leave nothing out. To compare a loaded tree with the written one, dump both with
// the same rules, so that what the load cannot give back is missing on both sides.
struct MailDumpRules {
    // The data file's version (-1: none); below 1005 no ".eml" path.
    int version = -1;
    // The sending flag is left out of the message flags.
    bool bAsLoaded = false;
    // False: a delivery's passwords as another process reads them where no
    // secret store answers (they were kept for the writer's run only): none.
    bool bSecrets = true;
};

// Prints the settings that deliveries and e-mail filters share; DumpItems calls it ahead of the
// fields particular to either.
inline void DumpContainer(std::ostream& out, const CEmailContainer& c)
{
    out << " action=" << c.GetActionForNewMessages() << " todo=" << c.GetTodoTimeout() << "/"
        << c.GetTodoTimeoutLeft() << " confirm=" << c.GetSendConfirmation() << " priority=" << c.GetSortingPriority()
        << " sound=" << c.GetSoundFile() << " autoConfirm=" << c.IsAutoConfirmDelivery() << "\n";
}

// Walks the tree depth first, a parent before its children, so the order of siblings is part of
// the compared text. The first cast that succeeds chooses the fields; an item of another kind
// gives its title line only, but its children are still visited.
inline void DumpItems(std::ostream& out, const CNode* pNode, int depth, const MailDumpRules& rules)
{
    for (int i = 0; i < pNode->GetChildrenCount(0); ++i) {
        const auto* pItem = dynamic_cast<const CElement*>(pNode->GetNode(i, 0));
        // A child that is not a CElement is skipped together with everything below it, as the
        // recursion comes later in the loop.
        if (!pItem)
            continue;
        // Two spaces for each level: an item at depth 2 starts after four. The field lines below
        // it are not indented by depth.
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << pItem->GetNodeType() << " \""
            << pItem->GetCaption() << "\"\n";
        if (const auto* pMail = dynamic_cast<const CEmailNode*>(pItem)) {
            unsigned long flags = pMail->GetMessageFlagsDWORD();
            // Clears one bit and keeps the rest: flags 0x41 are printed as 1.
            if (rules.bAsLoaded)
                flags &= ~0x40ul;
            // Without a version (-1) the path is printed. For version 1004 only the label "eml="
            // remains, so the dump keeps its shape.
            const bool bPath = rules.version < 0 || rules.version >= CMessage::SV_EML_PATH;
            // std::hex stays in force on the stream until changed, so std::dec must follow the
            // flags; otherwise the numbers after them, in later items too, would come out in
            // hexadecimal.
            out << " code=" << pMail->GetDefCodePage() << " to=" << pMail->GetTo() << " from=" << pMail->GetFrom()
                << " cc=" << pMail->GetCC() << " bcc=" << pMail->GetBCC() << " replyTo=" << pMail->GetReplyTo()
                << " receipt=" << pMail->GetReturnReceiptTo() << "\n subject=" << pMail->GetSubject()
                << " time=" << pMail->GetTime().GetTime() << " unique=" << pMail->GetUniqueId() << " flags=" << std::hex
                << flags << " mailFlags=" << pMail->GetEmailFlagsDWORD() << std::dec
                << " readNotification=" << pMail->GetReadNotification() << "\n headers=" << pMail->GetHeaders()
                << "\n eml=" << (bPath ? pMail->GetEMLFilePath() : std::string()) << "\n body="
                << pMail->GetData().GetType() << " text=" << pMail->GetPlainText() << "\n";
            // The content of each attachment's file is printed and its full path is not, so dumps
            // agree even when writer and reader keep their attachments in different folders. A
            // file that is gone shows as "<missing>" and makes the comparison fail instead of
            // passing unnoticed.
            for (CTXAttachments::Itr it(&pMail->GetAttachments()); it.IsValid(); it.Next()) {
                const std::string path = it.Current()->GetFilePath();
                out << " object " << it.Current()->GetType() << " " << it.Current()->GetFileName() << " "
                    << (FileExists(path) ? ReadFile(path) : std::string("<missing>")) << "\n";
            }
        } else if (const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pItem)) {
            DumpContainer(out, *pDelivery);
            const CEncryptionInfo& info = pDelivery->GetEncryptionInfo();
            const std::string* pDefault = pDelivery->GetDefaultAddress();
            // Blanks the value but leaves its label. Passwords and phrases go through it; the
            // signing key and the key list are printed under either rule.
            const auto secret = [&rules](const std::string& text) { return rules.bSecrets ? text : std::string(); };
            // A null default address is printed as "-", which keeps it apart from an address that
            // is empty text.
            out << " greeting=" << pDelivery->GetGreetingText() << " ending=" << pDelivery->GetEndingText()
                << " notes=" << pDelivery->GetNotes() << " account=" << pDelivery->GetMailAccount()
                << " title=" << pDelivery->GetTitle() << " autoPassword=" << secret(pDelivery->GetAutoEncryptPassword())
                << "\n encryption=" << info.GetEncryptionType() << " password=" << secret(info.GetQBPasswordRaw())
                << " phrase=" << secret(info.GetPGPPassphrase()) << " signingKey=" << info.GetPGPSigningKey()
                << " signingPhrase=" << secret(info.GetPGPSigningPassphrase()) << " keys=" << info.GetPGPKeysAsString()
                << " sign=" << info.GetPGPSign() << "\n first=" << pDelivery->GetFirstName()
                << " last=" << pDelivery->GetLastName() << " default=" << (pDelivery->GetDefaultAddress() ? *pDefault : "-")
                << " flags=" << std::hex << pDelivery->GetDeliveryFlagsDWORD() << std::dec << "\n";
            for (const std::string& address : pDelivery->GetAddresses().GetStrings())
                out << " address " << address << "\n";
        } else if (const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pItem)) {
            // The cast makes the switches print as a number even where their type is as small as a
            // character.
            out << " notes=" << pGroup->GetNotes() << " name=" << pGroup->GetName()
                << " switches=" << static_cast<int>(pGroup->GetStoredSwitches()) << "\n";
            for (const auto& pMember : pGroup->GetRecipients())
                out << " member " << pMember->GetName() << " <" << pMember->GetEmail() << "> " << pMember->GetKind()
                    << " " << pMember->GetItemID().GetIDString() << "\n";
        } else if (const auto* pFilter = dynamic_cast<const CEmailFilterNode*>(pItem)) {
            DumpContainer(out, *pFilter);
            out << " rule=" << pFilter->GetText() << " reply=" << pFilter->GetReplyText() << " flags=" << std::hex
                << pFilter->GetEmailFilterFlagsDWORD() << std::dec << "\n";
            for (const auto& pMember : pFilter->GetForwardRecipients())
                out << " forward " << pMember->GetName() << " <" << pMember->GetEmail() << "> " << pMember->GetKind()
                    << "\n";
        } else if (const auto* pLocal = dynamic_cast<const CLocalMailNode*>(pItem)) {
            out << " path=" << pLocal->GetFilePath() << "\n";
        } else if (const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pItem)) {
            // Built from the whole byte range, so zero bytes do not cut the text short. Line
            // breaks among the bytes are printed as they are and spread the field over several
            // lines.
            out << " shown=" << pAttachment->GetDisplayName() << " bytes="
                << std::string(pAttachment->GetBytes().begin(), pAttachment->GetBytes().end()) << "\n";
        }
        DumpItems(out, pItem, depth + 1, rules);
    }
}

// The entry point for tests. The given item itself is not printed: its children are at depth 0. An
// item without children gives an empty string.
inline std::string DumpMailItems(const CNode* pNode, const MailDumpRules& rules = {})
{
    std::ostringstream out;
    DumpItems(out, pNode, 0, rules);
    return out.str();
}

}  // namespace testsupport
