/*
 * Decides by a text rule whether a message belongs in the filter. AcceptMessage collects the
 * message parts chosen by the flags through GatherTexts, evens out upper and lower case unless
 * case matters, lets CFilterRuleParser evaluate the rule and may turn the result round. The rule,
 * the reply text and the forward recipients are content and are loaded on demand, whereas the flag
 * word travels in the common extra data. Copying and filling accept another filter as the source
 * and nothing else.
 */
#include "corestore/mail/EmailFilterNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/FilterRuleParser.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/mail/MailText_p.h"
#include "plaintools/StringUtils.h"

#include <iterator>

namespace {

constexpr char kSource[] = "EmailFilterNode";
constexpr unsigned long kNewFilterFlags = 0xa000100;
// Pairs of first and last type number, both included, as the single-type pair {37, 37} shows. The
// e-mail kinds 9 to 11 are allowed through {4, 12}.
constexpr kinds::KindRange kEmailFilterChildren[] = {{1, 2}, {4, 12}, {25, 27}, {37, 37}, {41, 53}, {56, 56}};

}  // namespace

CEmailFilterNode::CEmailFilterNode()
{
    Initialize();
}

CEmailFilterNode::CEmailFilterNode(const CQBXID& id) : CEmailContainer(id)
{
    Initialize();
}

CEmailFilterNode::CEmailFilterNode(const CEmailFilterNode& other) : CEmailContainer(other)
{
    Initialize();
    other.MakeSureLoaded_Const();
    Copy(other);
}

void CEmailFilterNode::Initialize()
{
    // The owner is set here in each constructor, the copying one included; Copy then brings over
    // the recipients and the bare flag word.
    m_ForwardRecipients.SetOwner(this);
    m_Flags.SetOwner(this);
    m_Flags = kNewFilterFlags;
    CGridHeader& header = GetGridHeader();
    CHoldReports hold(header);
    header.CreateDefaultEMailGridHeader();
}

// Reads the other's members without loading them, so the callers load the source first.
void CEmailFilterNode::Copy(const CEmailFilterNode& other)
{
    m_csText = other.m_csText;
    m_csReplyText = other.m_csReplyText;
    CHoldReports hold(m_ForwardRecipients);
    m_ForwardRecipients = other.m_ForwardRecipients;
    m_Flags = other.m_Flags.GetFlags();
}

bool CEmailFilterNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::InRanges(type, kEmailFilterChildren, static_cast<int>(std::size(kEmailFilterChildren)));
}

std::string CEmailFilterNode::GetText() const
{
    MakeSureLoaded_Const();
    return m_csText;
}

void CEmailFilterNode::SetText(const std::string& text)
{
    MakeSureLoaded();
    // An equal text ends here without a notice. For a new one the notice follows the assignment,
    // so whoever receives it reads the new rule.
    if (text == m_csText)
        return;
    m_csText = text;
    OnContentChanged(QN_ITEM_SETTINGS, nullptr);
}

std::string CEmailFilterNode::GetReplyText() const
{
    MakeSureLoaded_Const();
    return m_csReplyText;
}

void CEmailFilterNode::SetReplyText(const std::string& text)
{
    MakeSureLoaded();
    if (text == m_csReplyText)
        return;
    m_csReplyText = text;
    OnContentChanged(QN_ITEM_SETTINGS, nullptr);
}

CDeliveryItemList& CEmailFilterNode::GetForwardRecipients()
{
    MakeSureLoaded();
    return m_ForwardRecipients;
}

const CDeliveryItemList& CEmailFilterNode::GetForwardRecipients() const
{
    MakeSureLoaded_Const();
    return m_ForwardRecipients;
}

// Needs no load of the content, because the flag word arrives through LoadCommonExtraData.
void CEmailFilterNode::SetFilterFlag(unsigned long flag, bool on)
{
    if (on)
        m_Flags.SetFlagOn(flag);
    else
        m_Flags.SetFlagOff(flag);
}

void CEmailFilterNode::SetStoredFilterFlags(unsigned long word)
{
    CHoldReports hold(m_Flags);
    // The group bits are added whatever the stored word holds, as SaveCommonExtraData does when
    // writing.
    m_Flags = word | kFilterFlagsGroup;
}

// Each chosen part becomes a text of its own, in the order To, From, Subject, CC, Reply-To, body.
// With no test flag set the list is empty and the parser gets the rule alone.
std::vector<std::string> CEmailFilterNode::GatherTexts(const CMessage& message) const
{
    std::vector<std::string> texts;
    if (IsFilterFlag(FF_TEST_TO))
        texts.push_back(message.GetTo());
    if (IsFilterFlag(FF_TEST_FROM))
        texts.push_back(message.GetFrom());
    if (IsFilterFlag(FF_TEST_SUBJECT))
        texts.push_back(message.GetSubject());
    if (IsFilterFlag(FF_TEST_CC))
        texts.push_back(message.GetCC());
    if (IsFilterFlag(FF_TEST_REPLY_TO))
        texts.push_back(message.GetReplyTo());
    if (IsFilterFlag(FF_TEST_BODY)) {
        const auto* pEmail = dynamic_cast<const CEmailNode*>(&message);
        const CMsgData* pData = pEmail ? &pEmail->GetData() : nullptr;
        if (!pData || pData->GetType() == CMsgData::MDT_NONE) {
            // Reached for a message that is no CEmailNode or has a body without a form; it
            // contributes no body text, and the header texts gathered before stay in the list.
            corestore::Assert("pData", kSource, __LINE__);
        } else if (pEmail->GetNodeType() == NT_EMAIL || pData->GetType() == CMsgData::MDT_TEXT) {
            std::string text;
            pData->GetTextData(text);
            texts.push_back(std::move(text));
        } else {
            std::string html;
            if (pData->GetType() == CMsgData::MDT_HTML) {
                pData->GetHTMLData(html);
            } else {
                // An RTF body is searched in its HTML form.
                CMsgData copy(*pData);
                // The conversion works on a copy, so the message keeps its RTF body. If it does
                // not end in HTML, the string stays empty and an empty text is added for the body.
                copy.SetType(CMsgData::MDT_HTML, true);
                if (copy.GetType() == CMsgData::MDT_HTML)
                    copy.GetHTMLData(html);
            }
            texts.push_back(std::move(html));
        }
    }
    return texts;
}

bool CEmailFilterNode::AcceptMessage(const CMessage* pMessage, bool bEnabled)
{
    if (!bEnabled || !pMessage)
        return false;
    MakeSureLoaded();
    // Tested ahead of the inversion at the end, so a filter without a rule takes no message even
    // with FF_ACCEPT_ON_TRUE off.
    if (m_csText.empty())
        return false;
    std::vector<std::string> texts = GatherTexts(*pMessage);
    std::string rule = m_csText;
    // Rule and texts have to be converted together: "Invoice" in the rule and "invoice" in a
    // subject both become "INVOICE". The work is done on copies, so the stored rule keeps its
    // spelling.
    if (!IsFilterFlag(FF_MATCH_CASE)) {
        rule = MakeUpperText(rule);
        for (std::string& text : texts)
            text = MakeUpperText(text);
    }
    CFilterRuleParser parser(std::move(rule), std::move(texts));
    bool bResult = parser.Evaluate();
    // With the flag on, a true rule accepts the message. With it off, a true rule refuses it and a
    // false one accepts it, which makes the rule a list of exceptions.
    return IsFilterFlag(FF_ACCEPT_ON_TRUE) ? bResult : !bResult;
}

// Narrower than the container's check of the same name, which also admits topics and deliveries;
// those are traced and turned down here.
bool CEmailFilterNode::CanCopyNodeData(const CNode& source)
{
    if (source.GetNodeType() == NT_EMAIL_FILTER)
        return true;
    _brtrace_("CEmailFilterNode::CanCopyNodeData - not implemented for %s\n", source.NodeTypeName().c_str());
    return false;
}

bool CEmailFilterNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    if (!CanCopyNodeData(source) || !CEmailContainer::CopyNodeData(source, pOptions))
        return false;
    if (const auto* pFilter = dynamic_cast<const CEmailFilterNode*>(&source)) {
        pFilter->MakeSureLoaded_Const();
        Copy(*pFilter);
    }
    return true;
}

FillingType CEmailFilterNode::CanFillFrom(const CNode& source)
{
    return source.GetNodeType() == NT_EMAIL_FILTER ? FT_FULL : FT_NONE;
}

bool CEmailFilterNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    // Each step raises on failure, so true is the only value returned. The caller's options are
    // not used: both the copy and the appending of children get null.
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    corestore::RaiseUnless(dynamic_cast<const CEmailFilterNode*>(&source) != nullptr, "NULL != pSrc", kSource);
    corestore::RaiseUnless(CopyNodeData(source, nullptr), "bRes", kSource);
    corestore::RaiseUnless(AppendChildren(source, nullptr), "bRes", kSource);
    return true;
}

bool CEmailFilterNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CEmailContainer::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pFilter = dynamic_cast<const CEmailFilterNode*>(pOther);
    return pFilter && GetText() == pFilter->GetText() && GetReplyText() == pFilter->GetReplyText() &&
           m_Flags == pFilter->m_Flags && GetForwardRecipients() == pFilter->GetForwardRecipients();
}

unsigned CEmailFilterNode::GetMemSizeEstimateV() const
{
    return CEmailContainer::GetMemSizeEstimateV() + static_cast<unsigned>(m_csText.size() + m_csReplyText.size()) +
           m_ForwardRecipients.GetMemSizeEstimate(false);
}

unsigned CEmailFilterNode::GetDiskSizeEstimateV() const
{
    return CElement::GetDiskSizeEstimateV() + 20;
}

unsigned CEmailFilterNode::GetContentDiskSize() const
{
    return CEmailContainer::GetContentDiskSize() +
           (IsFullyLoaded() ? (mailitems::StoredSize(m_csText) +
                                                    mailitems::StoredSize(m_csReplyText)) +
                                  m_ForwardRecipients.GetDiskSizeEstimate()
                            : 0);
}

void CEmailFilterNode::SaveContent(CQBXStreamHelper& sh)
{
    CEmailContainer::SaveContent(sh);
    // These follow the container's settings in the stream, and LoadContent has to read them in the
    // same order.
    sh << m_csText << m_csReplyText;
    m_ForwardRecipients.Save(sh);
}

void CEmailFilterNode::LoadContent(CQBXStreamHelper& sh)
{
    CEmailContainer::LoadContent(sh);
    sh >> m_csText >> m_csReplyText;
    CHoldReports hold(m_ForwardRecipients);
    m_ForwardRecipients.Load(sh);
}

void CEmailFilterNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // The cast fixes the stored width at four bytes whatever the size of unsigned long, matching
    // the 32-bit read in LoadCommonExtraData.
    sh << static_cast<std::uint32_t>(m_Flags.GetFlags() | kFilterFlagsGroup);
}

void CEmailFilterNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::uint32_t flags = 0;
    sh >> flags;
    SetStoredFilterFlags(flags);
}
