// A topic made from another item: the source's common data, its content as
// an outline of sub-topics, and copies of its children.
#include "corestore/kinds/TopicNode.h"

#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ChangeInto_p.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/Raise_p.h"
#include "corestore/mail/MailText_p.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "TopicNode";

using changeinto::IsTopicKind;

template <class T>
const T& Cast(const CNode& source, const char* condition)
{
    return changeinto::Cast<T>(source, condition, kSource);
}

// A text cut at each carriage return, line feeds dropped; an empty line
// between two returns stays, a last line only when not empty.
std::vector<std::string> SplitAtReturns(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void AddLabelledLines(CTopicNode::CParagraphList& list, const char* label, const std::string& text)
{
    if (text.empty())
        return;
    list.emplace_back(label, 0);
    for (std::string& line : SplitAtReturns(text))
        list.emplace_back(std::move(line), 200);
}

std::string ReferenceText(const CDeliveryItem* pItem)
{
    corestore::RaiseUnless(pItem != nullptr, "NULL != *pos", kSource);
    std::string text;
    corestore::RaiseUnless(pItem->CreateReferenceString(text), "bOk", kSource);
    return text;
}

// The deepest outline level that a topic put beside the item can hold
// below it: a data file keeps its items at most kMaxDepth levels below
// its own item.
int DeepestLevelBeside(const CNode& item)
{
    int nDepth = 0;
    for (const CNode* p = &item; p && p->GetParent() && !dynamic_cast<const CFileNode*>(p); p = p->GetParent())
        ++nDepth;
    return std::max(0, CTreeSerializer::kMaxDepth - 1 - nDepth);
}

}  // namespace

FillingType CTopicNode::CanFillFrom(const CNode& source)
{
    switch (source.GetNodeType()) {
    case NT_TOPIC:
    case NT_NOTE:
    case NT_DIVIDER:
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11:
    case NT_RECYCLE:
    case NT_TRANSPORTER:
    case NT_INBOX:
    case NT_SENT_ITEMS:
        return FT_FULL;
    case NT_FILE: {
        const auto* pFile = dynamic_cast<const CFileNode*>(&source);
        return pFile && pFile->IsOpen() ? FT_FULL : FT_NONE;
    }
    case NT_DELIVERY:
    case NT_GROUP_DELIVERY:
    case NT_EMAIL_FILTER:
    case NT_DATABASE:
        return FT_PARTIAL;
    default:
        return FT_NONE;
    }
}

bool CTopicNode::FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    const NODETYPE type = source.GetNodeType();
    if (IsTopicKind(type))
        return FillFromTopic(Cast<CElement>(source, "NULL != pSrc"));
    switch (type) {
    case NT_FILE: return FillFromFile(Cast<CFileNode>(source, "NULL != pSrc"), pOptions);
    case NT_NOTE: return FillFromNote(Cast<CNoteNode>(source, "NULL != pSrc"), pOptions);
    case NT_DIVIDER: return FillFromDivider(Cast<CElement>(source, "NULL != pSrc"));
    case NT_DELIVERY: return FillFromDelivery(Cast<CDeliveryNode>(source, "NULL != pSrc"));
    case NT_GROUP_DELIVERY: return FillFromGroupDelivery(Cast<CGroupDeliveryNode>(source, "NULL != pSrc"));
    case NT_EMAIL_FILTER: return FillFromEmailFilter(Cast<CEmailFilterNode>(source, "NULL != pSrc"));
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return FillFromEmail(Cast<CEmailNode>(source, "NULL != pSrc"), nullptr);
    case NT_DATABASE: return FillFromDB(Cast<CDataBaseNode>(source, "NULL != pSrc"), pOptions);
    case NT_RECYCLE: return FillFromRecycleBin(Cast<CRecycleBinNode>(source, "NULL != pSrc"));
    default: break;
    }
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

bool CTopicNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    const NODETYPE type = source.GetNodeType();
    if (IsTopicKind(type))
        return CopyTopicData(Cast<CElement>(source, "NULL != pTopic"));
    switch (type) {
    case NT_FILE: return CopyFileData(Cast<CFileNode>(source, "NULL != pFile"));
    case NT_NOTE: return CopyNoteData(Cast<CNoteNode>(source, "NULL != pNote"), pOptions);
    case NT_DIVIDER: return CopyDividerData(Cast<CElement>(source, "NULL != pDivider"));
    case NT_DELIVERY: return CopyDeliveryData(Cast<CDeliveryNode>(source, "NULL != pDelivery"));
    case NT_GROUP_DELIVERY:
        return CopyGroupDeliveryData(Cast<CGroupDeliveryNode>(source, "NULL != pDelivery"));
    case NT_EMAIL_FILTER: return CopyEmailFilterData(Cast<CEmailFilterNode>(source, "NULL != pFilter"));
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return CopyEmailData(Cast<CEmailNode>(source, "NULL != pTextEmail"));
    case NT_DATABASE: return CopyDBData(Cast<CDataBaseNode>(source, "NULL != pDataBase"));
    case NT_RECYCLE: return CopyRecycleBinData(Cast<CRecycleBinNode>(source, "NULL != pSrc"));
    default: break;
    }
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

// --- The fill members: the copy, then (for containers) the children -----------------

namespace {

// The shared steps of a fill member: the kind test, the copy, and the
// children's copies when the source's kind carries them over.
bool FillSteps(CTopicNode& topic, const CNode& source, const CCopyingNodesOptions* pCopyOptions,
               bool bChildren, const CCopyingNodesOptions* pChildOptions)
{
    corestore::RaiseUnless(CTopicNode::CanFillFrom(source) != FT_NONE, "bRes", kSource);
    corestore::RaiseUnless(topic.CopyNodeData(source, pCopyOptions), "bRes", kSource);
    if (bChildren)
        corestore::RaiseUnless(topic.AppendChildren(source, pChildOptions), "bRes", kSource);
    return true;
}

}  // namespace

bool CTopicNode::FillFromTopic(const CElement& topic)
{
    return FillSteps(*this, topic, nullptr, true, nullptr);
}

bool CTopicNode::FillFromNote(const CNoteNode& note, const CCopyingNodesOptions* pOptions)
{
    return FillSteps(*this, note, pOptions, false, nullptr);
}

bool CTopicNode::FillFromEmail(const CEmailNode& email, const CCopyingNodesOptions*)
{
    return FillSteps(*this, email, nullptr, true, nullptr);
}

bool CTopicNode::FillFromDivider(const CElement& divider)
{
    return FillSteps(*this, divider, nullptr, false, nullptr);
}

bool CTopicNode::FillFromDelivery(const CDeliveryNode& delivery)
{
    return FillSteps(*this, delivery, nullptr, true, nullptr);
}

bool CTopicNode::FillFromFile(const CFileNode& file, const CCopyingNodesOptions* pOptions)
{
    return FillSteps(*this, file, nullptr, true, pOptions);
}

bool CTopicNode::FillFromDB(const CDataBaseNode& database, const CCopyingNodesOptions*)
{
    return FillSteps(*this, database, nullptr, false, nullptr);
}

bool CTopicNode::FillFromGroupDelivery(const CGroupDeliveryNode& group)
{
    return FillSteps(*this, group, nullptr, true, nullptr);
}

bool CTopicNode::FillFromEmailFilter(const CEmailFilterNode& filter)
{
    return FillSteps(*this, filter, nullptr, true, nullptr);
}

bool CTopicNode::FillFromRecycleBin(const CRecycleBinNode& bin)
{
    return FillSteps(*this, bin, nullptr, true, nullptr);
}

// --- The copy members ---------------------------------------------------------------

bool CTopicNode::CopyTopicData(const CElement& topic)
{
    corestore::RaiseUnless(CElement::CopyNodeData(topic, nullptr), "bRes", kSource);
    return true;
}

bool CTopicNode::CopyFileData(const CFileNode& file)
{
    return CopyTopicData(file);
}

bool CTopicNode::CopyDBData(const CDataBaseNode& database)
{
    return CopyTopicData(database);
}

bool CTopicNode::CopyRecycleBinData(const CRecycleBinNode& bin)
{
    return CopyTopicData(bin);
}

bool CTopicNode::CopyDividerData(const CElement& divider)
{
    CopyTopicData(divider);
    if (GetCaption().empty())
        SetCaption("----------");
    return true;
}

bool CTopicNode::CopyNoteData(const CNoteNode& note, const CCopyingNodesOptions* pOptions)
{
    CopyTopicData(note);
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX != NULL", kSource);
    const bool bTabsToSpaces = pOptions && pOptions->m_bTabsToSpaces;
    auto spaced = [bTabsToSpaces](std::string text) {
        if (bTabsToSpaces)
            std::replace(text.begin(), text.end(), '\t', ' ');
        return text;
    };
    std::string text = note.GetPlainText();
    const CTXAttachments& objects = note.GetData().GetAttachments();
    if (note.GetCaption().empty() && objects.Count() == 0 && text.find_first_of("\r\n") == std::string::npos) {
        SetCaption(spaced(text));
        return true;
    }
    std::string paragraphs;
    paragraphs.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        paragraphs += text[i] == '\n' ? '\r' : text[i];
    }
    const std::size_t nDeepest = static_cast<std::size_t>(DeepestLevelBeside(note));
    std::size_t pos = 0;
    int nObject = 0;
    for (long k = 0; pos < paragraphs.size() || nObject < objects.Count(); ++k) {
        bool bObjectAdded = false;
        if (nObject < objects.Count()) {
            const CTXAttachment* pObject = objects.GetAt(nObject);
            long nLine = 0;
            long nColumn = 0;
            if (pObject)
                pObject->GetTextPosition(nLine, nColumn);
            if (pObject && nLine <= k) {
                auto* pAttachment = dynamic_cast<CAttachmentNode*>(pQBX->CreateNode(NT_ATTACHMENT, true));
                if (!pAttachment) {
                    corestore::Assert("pAttachment != NULL", kSource, __LINE__);
                    return false;
                }
                if (pAttachment->Create(pObject->GetFilePath())) {
                    AddNode(pAttachment);
                    bObjectAdded = true;
                } else {
                    pQBX->DiscardNewNode(pAttachment);
                }
                ++nObject;
            } else if (!pObject) {
                ++nObject;
            }
        }
        if (pos < paragraphs.size()) {
            const std::size_t end = std::min(paragraphs.find('\r', pos), paragraphs.size());
            std::string paragraph = paragraphs.substr(pos, end - pos);
            pos = end + 1;
            if (!(bObjectAdded && paragraph == "\x18")) {
                std::size_t nTabs = 0;
                while (nTabs < paragraph.size() && paragraph[nTabs] == '\t')
                    ++nTabs;
                const int nLevel = static_cast<int>(std::min(nTabs, nDeepest));
                if (!AppendTopicAtLevel(spaced(paragraph.substr(nTabs)), nLevel)) {
                    corestore::Assert("pTopic != NULL", kSource, __LINE__);
                    return false;
                }
            }
        } else if (nObject >= objects.Count()) {
            break;
        }
    }
    return true;
}

bool CTopicNode::CopyEmailData(const CEmailNode& email)
{
    CopyTopicData(email);
    email.MakeSureLoaded_Const();
    if (GetCaption().empty())
        SetCaption(!email.GetSubject().empty() ? email.GetSubject() : email.NodeTypeName());
    const std::pair<int, std::string> fields[] = {
        {2, email.GetTo()},      {1, email.GetFrom()},    {3, email.GetCC()},
        {4, email.GetBCC()},     {5, email.GetReplyTo()}, {0, email.GetSubject()},
        {8, email.GetReturnReceiptTo()}};
    for (const auto& [field, value] : fields) {
        if (!value.empty())
            AppendTopicAtLevel(mailitems::EMailFieldName(field) + ": " + value, 0);
    }
    if (email.GetTime().GetTime() != 0)
        AppendTopicAtLevel(mailitems::EMailFieldName(email.IsIncoming() ? 6 : 7) + ": " +
                               email.GetTime().Format("%m/%d/%Y %H:%M:%S"),
                           0);
    const CMsgData& body = email.GetData();
    const std::string text = email.GetPlainText();
    if (body.GetAttachments().Count() == 0 && text.find_first_of("\r\n") == std::string::npos) {
        AppendTopicAtLevel(mailitems::EMailFieldName(9) + ": " + text, 0);
        return true;
    }
    auto* pNote = dynamic_cast<CNoteNode*>(GetQBX()->CreateNode(NT_NOTE, true));
    corestore::RaiseUnless(pNote != nullptr, "NULL != pNote", kSource);
    pNote->SetCaption(mailitems::EMailFieldName(9));
    pNote->GetData().CopyData(body);
    pNote->GetData().AppendAttachments(pNote, body);
    AddNode(pNote);
    return true;
}

bool CTopicNode::CopyDeliveryData(const CDeliveryNode& delivery)
{
    CopyTopicData(delivery);
    delivery.MakeSureLoaded_Const();
    CParagraphList list;
    auto named = [&list](const char* label, const std::string& value) {
        if (!value.empty())
            list.emplace_back(label + value, 0);
    };
    named("Title: ", delivery.GetTitle());
    named("First Name: ", delivery.GetFirstName());
    named("Last Name: ", delivery.GetLastName());
    list.emplace_back("E-mail Addresses:", 0);
    const std::string* pDefault = delivery.GetDefaultAddress();
    for (std::string address : delivery.GetAddresses().GetStrings()) {
        if (pDefault && address == *pDefault)
            address += " (default)";
        list.emplace_back(std::move(address), 200);
    }
    AddLabelledLines(list, "Notes: ", delivery.GetNotes());
    AddLabelledLines(list, "Text to insert before: ", delivery.GetGreetingText());
    AddLabelledLines(list, "Text to insert after: ", delivery.GetEndingText());
    AppendParagraphTopics(list);
    return true;
}

bool CTopicNode::CopyGroupDeliveryData(const CGroupDeliveryNode& group)
{
    CopyTopicData(group);
    group.MakeSureLoaded_Const();
    CParagraphList list;
    if (!group.GetName().empty())
        list.emplace_back("Name: " + group.GetName(), 0);
    const CDeliveryItemList& recipients = group.GetRecipients();
    if (recipients.size() > 0) {
        list.emplace_back("Recipients:", 0);
        for (const auto& pItem : recipients)
            list.emplace_back(ReferenceText(pItem.get()), 200);
    }
    AddLabelledLines(list, "Notes:", group.GetNotes());
    AppendParagraphTopics(list);
    return true;
}

bool CTopicNode::CopyEmailFilterData(const CEmailFilterNode& filter)
{
    CopyTopicData(filter);
    filter.MakeSureLoaded_Const();
    CParagraphList list;
    if (!filter.GetText().empty())
        list.emplace_back("Text: " + filter.GetText(), 0);
    if (filter.GetReplyAction())
        list.emplace_back("Reply Text: " + filter.GetReplyText(), 0);
    const CDeliveryItemList& recipients = filter.GetForwardRecipients();
    if (filter.GetForwardAction() && recipients.size() == 1) {
        list.emplace_back("Recipient: " + ReferenceText(recipients.begin()->get()), 0);
    } else if (filter.GetForwardAction() && recipients.size() > 1) {
        // Several recipients go under a label, as a group delivery's do.
        list.emplace_back("Recipients:", 0);
        for (const auto& pItem : recipients)
            list.emplace_back(ReferenceText(pItem.get()), 200);
    }
    AppendParagraphTopics(list);
    return true;
}

// --- Outlines -----------------------------------------------------------------------

void CTopicNode::AppendParagraphTopics(const CParagraphList& paragraphs)
{
    std::vector<std::pair<int, CTopicNode*>> stack;
    for (const auto& paragraph : paragraphs) {
        const std::string& text = paragraph.first;
        const int depth = paragraph.second;
        auto open = std::find_if(stack.begin(), stack.end(), [depth](const auto& e) { return e.first >= depth; });
        stack.erase(open, stack.end());
        CTopicNode* pParent = stack.empty() ? this : stack.back().second;
        CTopicNode* pTopic = pParent->AppendTopicAtLevel(text, 0);
        corestore::RaiseUnless(pTopic != nullptr, "NULL != pParagrpahTopic", kSource);
        stack.emplace_back(depth, pTopic);
    }
}

bool CTopicNode::AppendChildrenAsTopics(const CNode& item)
{
    const CNodeCollection& children = item.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        const CNode* pChild = children.GetNode(i);
        corestore::RaiseUnless(pChild != nullptr, "NULL != pNode", kSource);
        if (CanFillFrom(*pChild) == FT_NONE)
            continue;
        CTopicNode* pNewTopic = AppendTopicAtLevel(std::string(), 0);
        if (!pNewTopic) {
            corestore::Assert("NULL != pNewTopic", kSource, __LINE__);
            continue;
        }
        if (!pNewTopic->FillFrom(*pChild, nullptr))
            return false;
    }
    return true;
}
