/*
 * Keeps the header fields and flag word of one mail message and reads addresses, names, reply
 * subjects and grid rows out of them. Visible text setters run through SetField and most flag
 * setters through SetFlag, so that the event, the change and the dirty mark keep one order; the
 * SetStored methods put values in place without events. Address questions start from the header
 * texts, which GetAddresses splits into entries and ParseFromField takes apart, and then go to the
 * document's deliveries or mail accounts. SaveCommonExtraData and LoadCommonExtraData are a pair
 * and must keep the same field order. At the end, a free function makes file names from items.
 */
#include "corestore/mail/Message.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/MailEvent_p.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/mail/MailText_p.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/FileSystem.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "Message";

// Compares with six ASCII characters instead of asking the C library, so the answer does not hang
// on the locale and bytes above 127 in UTF-8 text never count as blank.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// For a text of blanks alone, first reaches the end, the second loop does not run and the result
// is empty.
std::string Trimmed(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Strips commas at both ends and keeps those inside: ",Smith,," gives "Smith". Once a non-comma is
// known to exist, the search from the back must succeed too, so the length cannot wrap.
std::string TrimCommas(const std::string& text)
{
    std::size_t first = text.find_first_not_of(',');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(',') - first + 1);
}

}  // namespace

// --- Construction ------------------------------------------------------------------------

CMessage::CMessage()
{
    Construct();
}

CMessage::CMessage(const CQBXID& id) : CRecipientsNode(id)
{
    Construct();
}

// The flags are set in the body and not through Construct, which would reset the word to the bare
// group bit. Just the word comes from the other message; the owner is this one. CDocDataOwner is
// default-constructed, so the body text does not come along; CopyDocData brings it over.
CMessage::CMessage(const CMessage& other)
    : CRecipientsNode(other), CDocDataOwner(), m_csDefCodePage(other.m_csDefCodePage),
      m_csCurCodePage(other.m_csCurCodePage), m_csHeaders(other.m_csHeaders), m_csTo(other.m_csTo),
      m_csFrom(other.m_csFrom), m_csCC(other.m_csCC), m_csBCC(other.m_csBCC), m_csReplyTo(other.m_csReplyTo),
      m_csSubject(other.m_csSubject), m_csEMLFilePath(other.m_csEMLFilePath), m_Time(other.m_Time),
      m_nAccountID(other.m_nAccountID), m_nMessageIndex(other.m_nMessageIndex)
{
    m_MessageFlags.SetOwner(this);
    m_MessageFlags = other.m_MessageFlags.GetFlags();
}

// Shared by the constructors that start an empty message. The flag word begins as the group bit
// alone, the form that GetMessageFlagsDWORD and the node stream use for "no flags".
void CMessage::Construct()
{
    m_MessageFlags.SetOwner(this);
    m_MessageFlags = kMessageFlagsGroup;
    SetElementFlagSilently(EF_RETAIN_EDIT_STATE, true);
}

// For methods that cannot work outside a document: they use the returned pointer without testing
// it. Methods that have an answer without a document call GetQBX themselves.
CQBX* CMessage::RequireDocument() const
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    return pQBX;
}

// --- Setters --------------------------------------------------------------------------------

void CMessage::SetField(std::string& field, const std::string& text, ELEM_PROPERTY property)
{
    // Setting the same text again must neither raise an event nor make the item dirty. The
    // comparison is exact, so a change of case alone counts as a change.
    if (field == text)
        return;
    // The event object is opened before the field changes and lives to the end of the method, so
    // it spans both the change and the dirty mark. Moving it below the assignment would open it
    // when the old text is already gone.
    mailitems::CPropertyEvent event(this, property);
    field = text;
    SetDirty(true, true, true);
}

void CMessage::SetSubject(const std::string& text)
{
    SetField(m_csSubject, text, EP_SUBJECT);
}

void CMessage::SetFrom(const std::string& text)
{
    SetField(m_csFrom, text, EP_FROM);
}

void CMessage::SetTo(const std::string& text)
{
    SetField(m_csTo, text, EP_TO);
}

void CMessage::SetCC(const std::string& text)
{
    SetField(m_csCC, text, EP_CC);
}

void CMessage::SetBCC(const std::string& text)
{
    SetField(m_csBCC, text, EP_BCC);
}

void CMessage::SetReplyTo(const std::string& text)
{
    SetField(m_csReplyTo, text, EP_REPLY_TO);
}

void CMessage::SetTime(const CTime& time)
{
    // Follows SetField step by step; it is written out because the time is not a text.
    if (time == m_Time)
        return;
    mailitems::CPropertyEvent event(this, EP_TIME);
    m_Time = time;
    SetDirty(true, true, true);
}

void CMessage::SetFlag(unsigned long flag, bool on, ELEM_PROPERTY property)
{
    // Called just for its check. It stands before the event, so without a document nothing is
    // announced and the flag keeps its state.
    RequireDocument();
    // Unlike SetField there is no comparison first, so setting a flag to the state it already has
    // still opens an event. This method does not mark the item dirty itself.
    mailitems::CPropertyEvent event(this, property);
    if (on)
        m_MessageFlags.SetFlagOn(flag);
    else
        m_MessageFlags.SetFlagOff(flag);
}

void CMessage::SetWasSent(bool on)
{
    SetFlag(MF_WAS_SENT, on, EP_SENT);
}

void CMessage::SetIncoming(bool on)
{
    SetFlag(MF_INCOMING, on, EP_INCOMING);
}

void CMessage::SetSendingFailed(bool on)
{
    SetFlag(MF_SENDING_FAILED, on, EP_SENDING_FAILED);
}

void CMessage::SetDeliveryReport(bool on)
{
    SetFlag(MF_DELIVERY_REPORT, on, EP_DELIVERY_REPORT);
}

void CMessage::SetAutoEncrypted(bool on)
{
    SetFlag(MF_AUTO_ENCRYPTED, on, EP_AUTO_ENCRYPTED);
}

void CMessage::SetAutoDecrypted(bool on)
{
    SetFlag(MF_AUTO_DECRYPTED, on, EP_AUTO_DECRYPTED);
}

void CMessage::SetForwarded(bool on)
{
    SetFlag(MF_FORWARDED, on, EP_FORWARDED);
}

void CMessage::SetSending(bool on)
{
    RequireDocument();
    // Ancestors are told about changes only; a repeated call with the same state must not reach
    // them, or what they keep about outbound mail would be adjusted twice for one message.
    if (IsSending() == on)
        return;
    {
        // The inner block ends the event before the ancestors are told, so the message's own
        // change is complete by then.
        mailitems::CPropertyEvent event(this, EP_SENDING);
        if (on)
            m_MessageFlags.SetFlagOn(MF_SENDING);
        else
            m_MessageFlags.SetFlagOff(MF_SENDING);
    }
    // Walks to the root. A parent that is no CElement is passed over, but the walk goes on above
    // it.
    for (CNode* p = GetParent(); p; p = p->GetParent()) {
        if (auto* pElement = dynamic_cast<CElement*>(p))
            pElement->OnSetChildrenHasOutboundMail(nullptr, !on);
    }
}

void CMessage::SetMalformed(bool on)
{
    // Holds the flags' reports until the method returns, so it must be declared before the flag is
    // touched.
    CHoldReports hold(m_MessageFlags);
    if (on)
        m_MessageFlags.SetFlagOn(MF_MALFORMED);
    else
        m_MessageFlags.SetFlagOff(MF_MALFORMED);
}

void CMessage::SetStoredMessageFlags(unsigned long word)
{
    CHoldReports hold(m_MessageFlags);
    // The group bit is added whatever the caller passes: a stored 0 becomes 0x2000000, and
    // 0x2000004 stays as it is.
    m_MessageFlags = word | kMessageFlagsGroup;
}

// Assigns without comparing, without an event and without a dirty mark, and needs no document, so
// it suits filling an item from storage but not changes a user should see.
void CMessage::SetStoredHeaderFields(const std::string& to, const std::string& from, const std::string& cc,
                                     const std::string& bcc, const std::string& replyTo, const std::string& subject,
                                     const CTime& time, std::int32_t nUniqueId)
{
    m_csTo = to;
    m_csFrom = from;
    m_csCC = cc;
    m_csBCC = bcc;
    m_csReplyTo = replyTo;
    m_csSubject = subject;
    m_Time = time;
    m_nUniqueId = nUniqueId;
}

// --- Addresses ---------------------------------------------------------------------------------

void CMessage::ParseFromField(const std::string& field, std::string& first, std::string& second, std::string& address)
{
    // The results are cleared before the field is copied, so the field must not be the same string
    // as one of them. All three stay empty when the field holds nothing but blanks and quotes.
    first.clear();
    second.clear();
    address.clear();
    std::string copy = field;
    std::replace_if(copy.begin(), copy.end(), [](char c) { return c == '"' || c == '\''; }, ' ');
    copy = Trimmed(copy);
    std::vector<std::string> tokens;
    for (std::size_t blank = copy.find(' '); blank != std::string::npos; blank = copy.find(' ')) {
        // A blank at position 0 comes from a run of blanks; it is removed without making an empty
        // token.
        if (blank > 0)
            tokens.push_back(copy.substr(0, blank));
        copy.erase(0, blank + 1);
    }
    std::size_t angle = copy.find('<');
    if (angle != std::string::npos && angle > 0) {
        tokens.push_back(copy.substr(0, angle));
        copy.erase(0, angle);
    }
    if (!copy.empty())
        tokens.push_back(copy);
    if (tokens.empty())
        return;
    // The last token is taken as the address, with or without brackets, so an entry of one word is
    // an address without a name.
    address = tokens.back();
    if (tokens.size() >= 2) {
        const std::string& a = tokens.front();
        const std::string b = tokens.size() == 2 ? std::string() : tokens[tokens.size() - 2];
        // A comma after the first word means the last name came first, so the two are swapped:
        // "Smith," and "John" give first John, second Smith.
        if (!a.empty() && a.back() == ',') {
            first = TrimCommas(b);
            second = TrimCommas(a);
        } else {
            first = TrimCommas(a);
            second = TrimCommas(b);
        }
    }
    if (!address.empty() && address.front() == '<')
        address.erase(0, 1);
    if (!address.empty() && address.back() == '>')
        address.pop_back();
    std::size_t start = address.find_first_not_of(' ');
    address = start == std::string::npos ? std::string() : address.substr(start, address.find_last_not_of(' ') - start + 1);
}

void CMessage::GetAddresses(std::vector<std::string>& list, bool bToOnly) const
{
    // The fields are joined with ";" and split once below. With an empty To and a CC the text
    // begins with ";", which makes an empty first entry that is dropped later.
    std::string text = GetTo();
    if (!bToOnly) {
        const std::string cc = GetCC();
        if (!cc.empty())
            text += ";" + cc;
        const std::string bcc = GetBCC();
        if (!bcc.empty())
            text += ";" + bcc;
    }
    auto take = [&](const std::string& piece) {
        std::string first, second, address;
        ParseFromField(piece, first, second, address);
        if (!address.empty())
            list.push_back(address);
    };
    bool bDouble = false;
    bool bSingle = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && !bSingle)
            bDouble = !bDouble;
        else if (c == '\'' && !bDouble)
            bSingle = !bSingle;
        else if ((c == ',' || c == ';') && !bDouble && !bSingle) {
            take(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last entry has no separator after it and is taken here; when the text ends with a
    // separator, nothing is left.
    if (start < text.size())
        take(text.substr(start));
}

namespace {

// The captions of the leaves below the item that hold "@" after their first
// character, depth first.
void AppendRecipientLeaves(const CNode* pNode, std::string& out)
{
    for (int i = 0; i < pNode->GetChildrenCount(0); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(pNode->GetNode(i, 0));
        if (!pChild)
            continue;
        // An item with children counts as a group: its own caption is not tested for an address,
        // just the leaves below it.
        if (pChild->GetChildrenCount(0) > 0) {
            AppendRecipientLeaves(pChild, out);
            continue;
        }
        const std::string& caption = pChild->GetCaption();
        std::size_t at = caption.find('@');
        if (at != std::string::npos && at > 0)
            out += ", " + caption;
    }
}

}  // namespace

std::string CMessage::GetAllRecipients() const
{
    std::string out = GetTo();
    for (int i = 0; i < GetChildrenCount(0); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(GetNode(i, 0));
        if (pChild && pChild->GetCaption() == "To") {
            AppendRecipientLeaves(pChild, out);
            // Only the first child captioned "To" is used; the comparison minds case.
            break;
        }
    }
    return out;
}

void CMessage::GetDeliveryList(std::list<CNode*>& deliveries) const
{
    CQBX* pQBX = RequireDocument();
    std::vector<std::string> addresses;
    GetAddresses(addresses, false);
    pQBX->GetDeliveries().FilterDeliveries(addresses, deliveries);
}

bool CMessage::IsSenderShowingExternalImages() const
{
    CQBX* pQBX = GetQBX();
    std::string name;
    const std::string address = GetAddress(GetFrom().c_str(), name, nullptr, true);
    if (!pQBX || address.empty())
        return false;
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(pQBX->GetDeliveries().FindSingleDeliveryByEmail(address));
    if (!pDelivery)
        return false;
    // The delivery is made to load before its setting is read; GetRecipientNames and
    // MustDoAutoEncrypt do the same before they read theirs.
    pDelivery->MakeSureLoaded();
    return pDelivery->IsShowExternalImages();
}

// A delivery found for the sender decides first and is the one source of a title. Otherwise the
// display name in From is split, and title keeps what the caller had in it. On false none of the
// three is changed.
bool CMessage::GetRecipientNames(std::string& first, std::string& last, std::string& title) const
{
    CQBX* pQBX = RequireDocument();
    std::string name;
    const std::string address = GetAddress(GetFrom().c_str(), name, nullptr, true);
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(pQBX->GetDeliveries().FindSingleDeliveryByEmail(address))) {
        pDelivery->MakeSureLoaded();
        first = pDelivery->GetFirstName();
        last = pDelivery->GetLastName();
        title = pDelivery->GetTitle();
        return true;
    }
    std::size_t blank = name.find(' ');
    if (blank == std::string::npos)
        return false;
    // "Smith, John" has its first blank at 6 and a comma at 5, so first becomes "John" and last
    // "Smith". The test for blank >= 1 keeps the index before it valid.
    if (blank >= 1 && (name[blank - 1] == ';' || name[blank - 1] == ',')) {
        first = name.substr(blank + 1);
        last = name.substr(0, blank - 1);
        return true;
    }
    // Without a comma the last word is the last name: "John van Smith" gives "John van" and
    // "Smith". ParseFromField splits the same name differently.
    std::size_t lastBlank = name.rfind(' ');
    first = name.substr(0, lastBlank);
    last = name.substr(lastBlank + 1);
    return true;
}

std::string CMessage::GetToAccountAddress() const
{
    CQBX* pQBX = RequireDocument();
    CQBXMailAccountCollection* pAccounts = pQBX->GetMailAccounts();
    if (!pAccounts)
        return {};
    // The order of the accounts decides, not the order of the recipients: when two accounts are
    // addressed, the earlier account wins.
    for (int i = 0; i < pAccounts->GetCount(); ++i) {
        const CQBXMailAccount* pAccount = pAccounts->GetAccountSafe(i);
        corestore::RaiseUnless(pAccount != nullptr, "NULL != pAccount", kSource);
        const std::string& address = pAccount->GetAddress();
        // An empty address would be found at position 0 of every text and match any message.
        if (address.empty())
            continue;
        if (m_csTo.find(address) != std::string::npos || m_csCC.find(address) != std::string::npos ||
            m_csBCC.find(address) != std::string::npos)
            return address;
    }
    return {};
}

std::string CMessage::GetReplySubject() const
{
    std::string subject = m_csSubject;
    // Four characters are enough for both prefixes. Shorter subjects, even an empty one, give a
    // shorter text that simply matches neither.
    const std::string upper = MakeUpperText(subject.substr(0, 4));
    if (upper.compare(0, 3, "RE:") == 0)
        return subject;
    // A forward prefix is replaced, not stacked: "Fwd: Hello" becomes "Re: Hello", and "Fwd:"
    // alone becomes "Re: ".
    if (upper == "FWD:") {
        std::size_t rest = subject.find_first_not_of(' ', 4);
        subject = rest == std::string::npos ? std::string() : subject.substr(rest);
    }
    return "Re: " + subject;
}

void CMessage::CollectEMails(CStringSet& out) const
{
    // The calls after this one need their leading "::", because inside this method the plain name
    // finds the member, which takes one argument.
    CRecipientsNode::CollectEMails(out);
    ::CollectEMails(GetFrom(), out);
    ::CollectEMails(GetReplyTo(), out);
}

// True means that no two deliveries disagree, not that there is something to encrypt. It is also
// the answer without a document or when no recipient has a delivery, and info then stays as the
// caller passed it, so the caller should start with a defined value.
bool CMessage::MustDoAutoEncrypt(CEncryptionInfo& info) const
{
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return true;
    std::vector<std::string> addresses;
    GetAddresses(addresses, false);
    bool bFirst = true;
    for (const std::string& address : addresses) {
        CDeliveryNode* pDelivery = pQBX->GetEMailContainers().FindDelivery(address);
        // Recipients without a delivery have no say: two that agree and one unknown still give
        // true.
        if (!pDelivery)
            continue;
        pDelivery->MakeSureLoaded();
        // The first delivery found sets the measure, and later ones are compared with it. The
        // first difference ends the search.
        if (bFirst) {
            info = pDelivery->GetEncryptionInfo();
            bFirst = false;
        } else if (pDelivery->GetEncryptionInfo() != info) {
            info = CEncryptionInfo();
            return false;
        }
    }
    return true;
}

// --- Item behaviour ---------------------------------------------------------------------------------

std::string CMessage::GetTextForDisplayCaption(bool) const
{
    return GetCaption().empty() ? m_csSubject : GetCaption();
}

// The numbers are those of mailitems::EMailFieldName, and GetDisplayCaption counts them from 0 to
// 7; a new field has to be added in all these places.
std::string CMessage::GetCell(int field) const
{
    switch (field) {
    // Tabs separate the cells of a row, so a tab inside the subject would look like the start of
    // another cell.
    case 0: return mailitems::TabsToSpaces(m_csSubject);
    case 1: return m_csFrom;
    case 2: return GetTo();
    case 3: return GetCC();
    case 4: return GetBCC();
    case 5: return m_csReplyTo;
    case 6:
    case 7:
        // Both fields show the same time: 6 for incoming messages, 7 for sent ones. The cell is
        // empty where the flag is off.
        if ((field == 6 && !IsIncoming()) || (field == 7 && !IsWasSent()))
            return {};
        return WinDateTime::GetDate(CDate(m_Time), 0) + " at " + WinDateTime::GetTime(m_Time);
    default: return {};
    }
}

std::string CMessage::GetDisplayCaption(bool bTabsToSpaces) const
{
    const auto* pParent = dynamic_cast<const CElement*>(GetParent());
    const CGridHeader* pHeader = pParent ? pParent->GetGridHeaderPtr() : nullptr;
    std::string row;
    if (pHeader && pHeader->GetVisibleSize() > 0) {
        bool bUsed[8] = {};
        bool bFirst = true;
        for (const CGridColumn& column : pHeader->GetColumns()) {
            if (!column.IsVisible())
                continue;
            std::string cell;
            for (int field = 0; field < 8; ++field) {
                // Each field is used once per row, so a second column of the same name does not
                // repeat it. A column that matches no field gets an empty cell.
                if (bUsed[field] || column.GetName() != mailitems::EMailFieldName(field))
                    continue;
                bUsed[field] = true;
                cell = GetCell(field);
                break;
            }
            if (!bFirst)
                row += '\t';
            row += cell;
            bFirst = false;
        }
        row += '\t' + GetCaption();
    } else {
        row = mailitems::TabsToSpaces(GetTextForDisplayCaption(true));
    }
    return bTabsToSpaces ? mailitems::TabsToSpaces(row) : row;
}

std::string CMessage::GetItemInfo() const
{
    std::string info = CElement::GetItemInfo() + "\r\nSubject: " + m_csSubject;
    const std::pair<const char*, std::string> fields[] = {
        {"\r\nTo: ", GetTo()}, {"\r\nCC: ", GetCC()}, {"\r\nFrom: ", m_csFrom}, {"\r\nReply-To: ", m_csReplyTo}};
    // Address lines appear only when they have a value, while the subject line above is written
    // even when empty.
    for (const auto& [label, value] : fields) {
        if (!value.empty())
            info += label + value;
    }
    return info;
}

bool CMessage::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", kSource);
    if (pOther == this)
        return true;
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pMessage = dynamic_cast<const CMessage*>(pOther);
    if (!pMessage)
        return false;
    // The flag word counts in strict comparison only. The header block, code pages, read
    // notification, ".eml" path and UniqueId are not compared here in either mode.
    if (bStrict && GetMessageFlagsDWORD() != pMessage->GetMessageFlagsDWORD())
        return false;
    return GetTo() == pMessage->GetTo() && m_csFrom == pMessage->m_csFrom && GetCC() == pMessage->GetCC() &&
           GetBCC() == pMessage->GetBCC() && m_csReplyTo == pMessage->m_csReplyTo &&
           m_csReturnReceiptTo == pMessage->m_csReturnReceiptTo && m_csSubject == pMessage->m_csSubject &&
           m_Time == pMessage->m_Time && m_nAccountID == pMessage->m_nAccountID;
}

void CMessage::Join(CMessage& other)
{
    // Goes through SetSubject, so the event and dirty mark come with it. The other message is left
    // unchanged.
    SetSubject(m_csSubject + " + " + other.m_csSubject);
}

bool CMessage::CopyDocData(const CNode& source)
{
    const auto* pOwner = dynamic_cast<const CDocDataOwner*>(&source);
    const CDocData* pData = pOwner ? pOwner->GetDocData() : nullptr;
    if (!pData)
        return false;
    // The qualified name picks the base's overload that takes the data itself; this method's part
    // is to find that data in the source.
    return CDocDataOwner::CopyDocData(*pData);
}

bool CMessage::HasQuillboxAttachments() const
{
    for (int i = 0; i < GetChildrenCount(0); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(GetNode(i, 0));
        if (pChild && pChild->GetCaption() != "To" && pChild->GetCaption() != "Done")
            return true;
    }
    return false;
}

bool CMessage::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    if (CElement::CanCopyNodeData(source)) {
        bool bOk = CElement::CopyNodeData(source, pOptions);
        if (!bOk) {
            corestore::Raise("bOk", nullptr, kSource, __LINE__);
        }
    }
    // Unlike the copy constructor, this takes UniqueId and ReturnReceiptTo too. AccountID,
    // MessageIndex and ReadNotification keep their values, and the fields are assigned without
    // property events.
    if (const auto* pMessage = dynamic_cast<const CMessage*>(&source)) {
        m_nUniqueId = pMessage->m_nUniqueId;
        m_csDefCodePage = pMessage->m_csDefCodePage;
        m_csCurCodePage = pMessage->m_csCurCodePage;
        m_csHeaders = pMessage->m_csHeaders;
        m_csTo = pMessage->m_csTo;
        m_csFrom = pMessage->m_csFrom;
        m_csCC = pMessage->m_csCC;
        m_csBCC = pMessage->m_csBCC;
        m_csReplyTo = pMessage->m_csReplyTo;
        m_csReturnReceiptTo = pMessage->m_csReturnReceiptTo;
        m_csSubject = pMessage->m_csSubject;
        m_Time = pMessage->m_Time;
        SetStoredMessageFlags(pMessage->m_MessageFlags.GetFlags());
        m_csEMLFilePath = pMessage->m_csEMLFilePath;
    }
    // For a source that can own text, the result is that of copying the text: false when it has
    // none, although the fields above have been taken by then.
    if (dynamic_cast<const CDocDataOwner*>(&source))
        return CopyDocData(source);
    return true;
}

unsigned CMessage::GetMemSizeEstimateV() const
{
    std::size_t n = 0;
    // The same twelve texts are listed in GetDiskSizeEstimateV; a new text member belongs in both
    // lists.
    for (const std::string* p : {&m_csDefCodePage, &m_csCurCodePage, &m_csHeaders, &m_csReadNotification, &m_csTo,
                                 &m_csFrom, &m_csCC, &m_csBCC, &m_csReplyTo, &m_csReturnReceiptTo, &m_csSubject,
                                 &m_csEMLFilePath})
        n += p->size();
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(n);
}

unsigned CMessage::GetDiskSizeEstimateV() const
{
    unsigned n = 0;
    for (const std::string* p : {&m_csDefCodePage, &m_csCurCodePage, &m_csHeaders, &m_csReadNotification, &m_csTo,
                                 &m_csFrom, &m_csCC, &m_csBCC, &m_csReplyTo, &m_csReturnReceiptTo, &m_csSubject,
                                 &m_csEMLFilePath})
        n += (mailitems::StoredSize(*p));
    return CElement::GetDiskSizeEstimateV() + n + 32;
}

// --- Node stream ------------------------------------------------------------------------------------------

void CMessage::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    const int v = sh.GetStreamVersion();
    std::int32_t nMarker = m_csEMLFilePath.empty() ? 0 : 1;
    // Streams before 1005 have no marker, so a reader could not tell that a path follows. Clearing
    // the marker drops the path there: at 1004 neither is written, at 1005 the marker comes first
    // and the path last.
    if (v >= SV_EML_PATH)
        sh << nMarker;
    else
        nMarker = 0;
    // The flag word is cast to 32 bits because unsigned long has 8 bytes on some platforms, which
    // would shift what follows. CurCodePage, AccountID and MessageIndex are not written.
    sh << m_csDefCodePage << GetTo() << m_csFrom << GetCC() << GetBCC() << m_csReplyTo << m_csReturnReceiptTo
       << m_csSubject << m_Time << m_nUniqueId << static_cast<std::uint32_t>(GetMessageFlagsDWORD()) << m_csHeaders
       << m_csReadNotification;
    if (nMarker & 1)
        sh << m_csEMLFilePath;
}

void CMessage::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::int32_t nMarker = 0;
    if (sh.GetStreamVersion() >= SV_EML_PATH)
        sh >> nMarker;
    // The word is read into a local so that the sending bit can be removed before it is put in
    // place. The group bit is kept out of the mask: 0x2000044 becomes 0x2000004.
    std::uint32_t nFlags = 0;
    sh >> m_csDefCodePage >> m_csTo >> m_csFrom >> m_csCC >> m_csBCC >> m_csReplyTo >> m_csReturnReceiptTo >>
        m_csSubject >> m_Time >> m_nUniqueId >> nFlags >> m_csHeaders >> m_csReadNotification;
    // Cleared first, so that loading into an item that already had a path does not keep the old
    // one when the stream brings none.
    m_csEMLFilePath.clear();
    if (nMarker & 1)
        sh >> m_csEMLFilePath;
    // No loaded message counts as being sent.
    SetStoredMessageFlags(nFlags & ~(MF_SENDING & ~kMessageFlagsGroup));
}

// --- File names ------------------------------------------------------------------------------------------------

std::string CaptionToFileName(const CElement* pElement)
{
    if (!pElement)
        return {};
    std::string name = pElement->GetCaption();
    std::string path;
    if (const auto* pFile = dynamic_cast<const CFileNode*>(pElement))
        path = pFile->GetFilePath();
    else if (pElement->GetNodeType() == NT_IMAGE)
        path = pElement->GetCaption();
    // Without a path the caption is used whole, so "Report 1.2" keeps its ".2"; an extension is
    // cut from paths only.
    if (!path.empty()) {
        const std::size_t dot = path.rfind('.');
        // A Windows path separates with "\\", ours with "/".
        const std::size_t backslash = path.rfind('\\');
        const std::size_t forward = path.rfind('/');
        // npos is the largest value of its type, so a plain max would choose a separator that is
        // absent. With both kinds present the later one counts.
        const std::size_t slash = backslash == std::string::npos
                                      ? forward
                                      : (forward == std::string::npos ? backslash : std::max(backslash, forward));
        std::string cut = dot == std::string::npos ? path : path.substr(0, dot);
        if (slash != std::string::npos)
            cut = slash + 1 > cut.size() ? std::string() : cut.substr(slash + 1);
        name = cut;
    }
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there, count
    // as below 32 and make the name invalid. A bad name is refused, not repaired, so callers need
    // a name of their own for an empty result.
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos || name == "." || name == ".." ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
        return {};
    return name;
}
