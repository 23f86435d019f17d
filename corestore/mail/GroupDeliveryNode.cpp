/*
 * Keeps a mail group in two parts: the name and the two switches are at hand without loading,
 * while the notes and the member list are loaded on demand. Code that needs the second part goes
 * through GetNotes and GetRecipients, or loads the source itself before reading its fields. The
 * property setters compare before they store and then call Changed, so an equal value causes no
 * notification, whereas the functions for the stored form write the fields directly. SaveContent
 * and LoadContent, like SaveCommonExtraData and LoadCommonExtraData, must keep the same field
 * order.
 */
#include "corestore/mail/GroupDeliveryNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/mail/MailText_p.h"
#include "plaintools/EMailUtils.h"

#include <iterator>

namespace {

constexpr kinds::KindRange kGroupDeliveryChildren[] = {{1, 2},   {4, 12},  {25, 27}, {37, 37},
                                                       {41, 45}, {47, 53}, {55, 59}};
// These bits reach stored data through GetStoredSwitches, so changing a value would make existing
// data read differently.
constexpr BYTE kSwitchIncludeToAB = 0x1;
constexpr BYTE kSwitchSingleMessage = 0x2;

}  // namespace

CGroupDeliveryNode::CGroupDeliveryNode()
{
    Initialize();
}

CGroupDeliveryNode::CGroupDeliveryNode(const CQBXID& id) : CElement(id)
{
    Initialize();
}

CGroupDeliveryNode::CGroupDeliveryNode(const CGroupDeliveryNode& other) : CElement(other)
{
    Initialize();
    // Copy reads the source's fields directly and loads nothing, so without this call the notes
    // and members of an unloaded source would be missed.
    other.MakeSureLoaded_Const();
    Copy(other);
}

void CGroupDeliveryNode::Initialize()
{
    // Run by each constructor, the copying one too, so that the list is tied to this object before
    // any members arrive.
    m_Recipients.SetOwner(this);
    m_bSingleMessage = false;
    m_bIncludeToAB = true;
}

void CGroupDeliveryNode::Copy(const CGroupDeliveryNode& other)
{
    m_csNotes = other.m_csNotes;
    m_csName = other.m_csName;
    m_bSingleMessage = other.m_bSingleMessage;
    m_bIncludeToAB = other.m_bIncludeToAB;
    // Lives until the function returns and so spans the whole replacement of the list.
    CHoldReports hold(m_Recipients);
    m_Recipients = other.m_Recipients;
}

bool CGroupDeliveryNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::InRanges(type, kGroupDeliveryChildren, static_cast<int>(std::size(kGroupDeliveryChildren)));
}

std::string CGroupDeliveryNode::GetNotes() const
{
    MakeSureLoaded_Const();
    return m_csNotes;
}

void CGroupDeliveryNode::SetNotes(const std::string& text)
{
    // Has to come before the comparison: the old notes must be present, and a later LoadContent
    // would overwrite the new text.
    MakeSureLoaded();
    if (text == m_csNotes)
        return;
    m_csNotes = text;
    Changed();
}

void CGroupDeliveryNode::SetName(const std::string& text)
{
    if (text == m_csName)
        return;
    m_csName = text;
    Changed();
}

CDeliveryItemList& CGroupDeliveryNode::GetRecipients()
{
    MakeSureLoaded();
    return m_Recipients;
}

const CDeliveryItemList& CGroupDeliveryNode::GetRecipients() const
{
    MakeSureLoaded_Const();
    return m_Recipients;
}

void CGroupDeliveryNode::SetSingleMessageFlag(bool on)
{
    if (on == m_bSingleMessage)
        return;
    m_bSingleMessage = on;
    Changed();
}

void CGroupDeliveryNode::SetIncludeToAB(bool on)
{
    if (on == m_bIncludeToAB)
        return;
    m_bIncludeToAB = on;
    Changed();
}

BYTE CGroupDeliveryNode::GetStoredSwitches() const
{
    // A new group (in the address book, not a single message) gives 1; with both switches on the
    // result is 3.
    return static_cast<BYTE>((m_bIncludeToAB ? kSwitchIncludeToAB : 0) | (m_bSingleMessage ? kSwitchSingleMessage : 0));
}

void CGroupDeliveryNode::SetStoredSwitches(BYTE switches)
{
    // Bits other than these two are dropped: 6 turns the address book off and single message on.
    // Changed is not called, which suits loading.
    m_bIncludeToAB = (switches & kSwitchIncludeToAB) != 0;
    m_bSingleMessage = (switches & kSwitchSingleMessage) != 0;
}

void CGroupDeliveryNode::CollectEMails(CStringSet& out) const
{
    // The free function below needs its leading "::", as the member of the same name would hide
    // it. Reading notes and recipients may load the content.
    CElement::CollectEMails(out);
    ::CollectEMails(GetNotes(), out);
    GetRecipients().AppendTo(out);
}

std::string CGroupDeliveryNode::GetTextForDisplayCaption(bool bQuote) const
{
    std::string caption = CElement::GetTextForDisplayCaption(bQuote);
    return caption.empty() ? m_csName : caption;
}

void CGroupDeliveryNode::SetCaption(const std::string& caption)
{
    CElement::SetCaption(caption);
    // An unnamed group captioned "Sales" is also named "Sales"; a later caption "Support" leaves
    // that name alone. SetName sends its own notification.
    if (!caption.empty() && m_csName.empty())
        SetName(caption);
}

bool CGroupDeliveryNode::SameGroup(const CGroupDeliveryNode& other) const
{
    // The getters load both sides where needed. The switches are left out so that IsSimilarTo can
    // decide whether they count.
    return GetNotes() == other.GetNotes() && m_csName == other.m_csName &&
           GetRecipients() == other.GetRecipients();
}

bool CGroupDeliveryNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pOther);
    return pGroup && SameGroup(*pGroup) && GetStoredSwitches() == pGroup->GetStoredSwitches();
}

bool CGroupDeliveryNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pOther);
    if (!pGroup)
        return false;
    // Checked before SameGroup, so a strict mismatch is found without loading notes or members.
    // Stored switches 1 and 3 differ here but are ignored when the comparison is not strict.
    if (bStrict && GetStoredSwitches() != pGroup->GetStoredSwitches())
        return false;
    return SameGroup(*pGroup);
}

bool CGroupDeliveryNode::CanCopyNodeData(const CNode& source)
{
    return CElement::CanCopyNodeData(source) && source.GetNodeType() == NT_GROUP_DELIVERY;
}

bool CGroupDeliveryNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    if (!CanCopyNodeData(source) || !CElement::CopyNodeData(source, pOptions))
        return false;
    if (const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(&source)) {
        pGroup->MakeSureLoaded_Const();
        Copy(*pGroup);
    }
    return true;
}

unsigned CGroupDeliveryNode::GetMemSizeEstimateV() const
{
    // Reads the fields directly, so asking for an estimate does not load the content.
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_csName.size() + m_csNotes.size()) +
           m_Recipients.GetMemSizeEstimate(false);
}

unsigned CGroupDeliveryNode::GetDiskSizeEstimateV() const
{
    // The added 1 is the switch byte: the name "Team" counts 4 + 4 + 1 = 9 bytes beyond the
    // element's.
    return CElement::GetDiskSizeEstimateV() + mailitems::StoredSize(m_csName) + 1;
}

unsigned CGroupDeliveryNode::GetContentDiskSize() const
{
    // Notes and members count only once loaded; before that the result is the element's share
    // alone.
    return CElement::GetContentDiskSize() +
           (IsFullyLoaded() ? mailitems::StoredSize(m_csNotes) + m_Recipients.GetDiskSizeEstimate() : 0);
}

void CGroupDeliveryNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    sh << m_csNotes;
    m_Recipients.Save(sh);
}

void CGroupDeliveryNode::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    sh >> m_csNotes;
    CHoldReports hold(m_Recipients);
    m_Recipients.Load(sh);
}

void CGroupDeliveryNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // GetStoredSwitches returns a BYTE, which keeps this field at the width LoadCommonExtraData
    // reads.
    sh << GetStoredSwitches() << m_csName;
}

void CGroupDeliveryNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    BYTE switches = 0;
    sh >> switches >> m_csName;
    SetStoredSwitches(switches);
}
