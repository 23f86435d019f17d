/*
 * Holds a report whose content is loaded on demand: the accessors of the body, the destination and
 * the texts make sure it is loaded, while the marker is at hand without that. The setters pass
 * through SetValue, which compares, opens the event, stores and marks dirty. SaveContent and
 * LoadContent share one field order, and FreeContent empties the body and texts again, so code
 * that needs the real values has to load first.
 */
#include "corestore/kinds/ReportNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/document/QBX.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "wintools/TextHelpers.h"

CReportNode::CReportNode()
{
    Construct();
}

CReportNode::CReportNode(const CQBXID& id) : CRecipientsNode(id)
{
    Construct();
}

CReportNode::CReportNode(const CReportNode& other) : CRecipientsNode(other), CDocDataOwner()
{
    Construct();
    // Copy reads the source's fields directly and does not load it; without this call a report
    // whose content was freed would hand over empty texts.
    other.MakeSureLoaded_Const();
    Copy(other);
}

void CReportNode::Construct()
{
    CHoldReports hold(m_Body);
    m_Body.SetOwner(this);
    m_Body.SetType(CMsgData::MDT_RTF, false);
}

void CReportNode::Copy(const CReportNode& other)
{
    CHoldReports hold(m_Body);
    m_Body.CopyData(other.m_Body);
    m_csMarker = other.m_csMarker;
    m_nDestination = other.m_nDestination;
    m_csTo = other.m_csTo;
    m_csCC = other.m_csCC;
    m_csBCC = other.m_csBCC;
    m_csSubject = other.m_csSubject;
}

CMsgData& CReportNode::GetData()
{
    MakeSureLoaded();
    return m_Body;
}

const CMsgData& CReportNode::GetData() const
{
    MakeSureLoaded_Const();
    return m_Body;
}

EReportDestination CReportNode::GetDestination() const
{
    MakeSureLoaded_Const();
    return static_cast<EReportDestination>(m_nDestination);
}

std::string CReportNode::GetTo() const
{
    MakeSureLoaded_Const();
    return m_csTo;
}

std::string CReportNode::GetCC() const
{
    MakeSureLoaded_Const();
    return m_csCC;
}

std::string CReportNode::GetBCC() const
{
    MakeSureLoaded_Const();
    return m_csBCC;
}

std::string CReportNode::GetSubject() const
{
    MakeSureLoaded_Const();
    return m_csSubject;
}

template <class T>
void CReportNode::SetValue(T& field, const T& value, std::int32_t property)
{
    if (field == value)
        return;
    // The scope is declared outside the if so that it lasts until the method returns, past the
    // assignment and SetDirty. A report that is in no document gets the new value and the dirty
    // mark without an event.
    corestore::CEventScope event;
    if (CQBX* pQBX = GetQBX()) {
        auto pObj = std::make_unique<CQBEvNode>(this);
        pObj->GetPropertyList().push_back(static_cast<ELEM_PROPERTY>(property));
        event.Open(pQBX, CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj));
    }
    field = value;
    SetDirty(true, true, true);
}

void CReportNode::SetMarker(const std::string& text)
{
    SetValue(m_csMarker, text, kPropMarker);
}

void CReportNode::SetDestination(EReportDestination destination)
{
    MakeSureLoaded();
    // The cast gives both arguments the type std::int32_t, since SetValue deduces a single T from
    // them.
    SetValue(m_nDestination, static_cast<std::int32_t>(destination), kPropDestination);
}

void CReportNode::SetTo(const std::string& text)
{
    // Loading has to come before the comparison in SetValue. After FreeContent the field is empty,
    // so setting an empty text would look like no change and the stored addresses would stay.
    MakeSureLoaded();
    SetValue(m_csTo, text, kPropTo);
}

void CReportNode::SetCC(const std::string& text)
{
    MakeSureLoaded();
    SetValue(m_csCC, text, kPropCC);
}

void CReportNode::SetBCC(const std::string& text)
{
    MakeSureLoaded();
    SetValue(m_csBCC, text, kPropBCC);
}

void CReportNode::SetSubject(const std::string& text)
{
    MakeSureLoaded();
    SetValue(m_csSubject, text, kPropSubject);
}

bool CReportNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!pOther || !CRecipientsNode::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pReport = dynamic_cast<const CReportNode*>(pOther);
    return pReport && GetDestination() == pReport->GetDestination();
}

std::string CReportNode::GetPlainText() const
{
    return GetData().GetPlainText();
}

void CReportNode::SetBodyAsPlainText(std::string text)
{
    GetData().SetTextData(text.c_str(), true, true);
}

unsigned CReportNode::GetMemSizeEstimateV() const
{
    // The sizes are those of what is in memory now; nothing is loaded for the estimate.
    return CRecipientsNode::GetMemSizeEstimateV() + static_cast<unsigned>(m_csMarker.size()) + 4 +
           m_Body.GetMemSizeEstimate(false) +
           static_cast<unsigned>(m_csTo.size() + m_csCC.size() + m_csBCC.size() + m_csSubject.size());
}

unsigned CReportNode::GetDiskSizeEstimateV() const
{
    return CRecipientsNode::GetDiskSizeEstimateV() + static_cast<unsigned>(GetStringDiskSizeEstimate(m_csMarker));
}

unsigned CReportNode::GetContentDiskSize() const
{
    unsigned n = CRecipientsNode::GetContentDiskSize();
    // The content fields are counted when loaded; before that their sizes say nothing about what
    // is stored.
    if (IsFullyLoaded())
        n += 4 + static_cast<unsigned>(GetStringDiskSizeEstimate(m_csSubject) + GetStringDiskSizeEstimate(m_csBCC) +
                                       GetStringDiskSizeEstimate(m_csCC) + GetStringDiskSizeEstimate(m_csTo)) +
             m_Body.GetDiskSizeEstimate();
    return n;
}

void CReportNode::FreeContent()
{
    CRecipientsNode::FreeContent();
    CHoldReports hold(m_Body);
    m_Body.Clear();
    // This brings the body back to the empty RTF state that Construct sets up. The marker is kept,
    // being outside the content, and the destination stays until LoadContent overwrites it.
    m_Body.SetType(CMsgData::MDT_RTF, false);
    m_csTo.clear();
    m_csCC.clear();
    m_csBCC.clear();
    m_csSubject.clear();
}

void CReportNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << m_csMarker;
}

void CReportNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    sh >> m_csMarker;
}

void CReportNode::SaveContent(CQBXStreamHelper& sh)
{
    CRecipientsNode::SaveContent(sh);
    // One byte is written, so a destination has to lie in 0 to 255 to come back unchanged; 300
    // would be read as 44.
    sh << static_cast<BYTE>(m_nDestination & 0xFF);
    m_Body.Save(this, sh, true);
    sh << m_csTo << m_csCC << m_csBCC << m_csSubject;
}

void CReportNode::LoadContent(CQBXStreamHelper& sh)
{
    CRecipientsNode::LoadContent(sh);
    BYTE nDestination = 0;
    sh >> nDestination;
    {
        CHoldReports hold(m_Body);
        m_Body.Load(this, sh, nullptr, true);
    }
    // The texts go into locals first, so the fields change after all four have been read.
    std::string to, cc, bcc, subject;
    sh >> to >> cc >> bcc >> subject;
    m_nDestination = nDestination;
    m_csTo = std::move(to);
    m_csCC = std::move(cc);
    m_csBCC = std::move(bcc);
    m_csSubject = std::move(subject);
}
