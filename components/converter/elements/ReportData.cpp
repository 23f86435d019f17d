/*
 * Converts a report between a form, whose child fields hold its parts by caption, and a current
 * report node. ConvertOut looks the fields up and sets the node's marker, destination, text and
 * mail headers, while ConvertChildrenOut only records the fields in the conversion map. ConvertIn
 * goes the other way and appends newly built fields under the same captions, so the captions in
 * both methods must stay equal. Both run the collection's conversion first and stop if it fails.
 */
#include "components/converter/elements/ReportData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "corestore/kinds/ReportNode.h"
#include "platform/logbook/logbook.h"

#include <iterator>
#include <string>
#include <vector>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CReportData, CFormData, 0)

namespace {

// The child of the caption when it is of the class, else none.
template <class T>
T* FieldOf(const CReportData& report, const char* caption)
{
    // dynamic_cast hands a null on, so a missing caption and a field of another class look alike
    // to the callers, which test one pointer.
    return dynamic_cast<T*>(report.FindChild(caption));
}

// The text comes by value because ReplaceCommentCommands edits it in place; the field it was taken
// from keeps its commands.
std::string WithoutCommands(std::string text)
{
    ReplaceCommentCommands(text);
    return text;
}

// The field's text as it stands, up to its end byte.
std::string TextOf(const CDocData& field)
{
    const std::string& text = field.GetText();
    // Without an end byte find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find(CDocData::kEnd));
}

}  // namespace

void CReportData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    // When the form's part returns false the record ends here, before the reference byte is
    // touched.
    if (!SerializeFormPart(ar))
        return;
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CReportData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting ReportData::Serialize");
    if (ar.IsStoring()) {
        if (GetConverterParameters().WriteArchiveVersion >= 76) {
            BYTE present = 0;
            // One bit for each filled slot: with slots 0 and 2 filled the byte is 1 + 4 = 5, and
            // two references follow in slot order, the order in which the reader takes them.
            for (std::size_t i = 0; i < m_FieldRefs.size(); ++i)
                present |= m_FieldRefs[i] ? static_cast<BYTE>(1u << i) : 0;
            ar << present;
            for (CObject* ref : m_FieldRefs) {
                if (ref)
                    ar.WriteObject(ref);
            }
        }
    } else if (GetVersion(ar) >= 76) {
        BYTE present = 0;
        // A slot whose bit is clear becomes null and takes nothing from the archive. Bits 4 to 7
        // are not looked at.
        ar >> present;
        for (std::size_t i = 0; i < m_FieldRefs.size(); ++i) {
            // A reference to a field read with the form, the form's.
            m_FieldRefs[i] = (present & (1u << i)) ? ar.ReadObject(RUNTIME_CLASS(CFieldData)) : nullptr;
        }
    }
    QBX_CONVLOG("Finished ReportData::Serialize");
}

HRESULT CReportData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_REPORT, pNode);
}

HRESULT CReportData::ConvertChildrenOut(CQBX&, CElement*)
{
    CConverterParameters& params = GetConverterParameters();
    // Each field is entered with a default CQBXID. A null child or a refused entry only asserts;
    // the result stays S_OK and the conversion goes on.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        const CElementData* child = m_children.GetAt(i);
        if (!child) {
            QBX_ASSERT(child);
            continue;
        }
        const bool bOk = params.ConvertMap.Add(child, CQBXID());
        QBX_ASSERT(bOk);
    }
    return S_OK;
}

int CReportData::DestinationOfText(const std::string& text)
{
    // The match is exact, including case: "E-Mail" gives 4, while "e-mail" and an empty text fall
    // through to 1.
    if (text == "Selector")
        return 2;
    if (text == "Clipboard")
        return 3;
    if (text == "E-Mail")
        return 4;
    return 1;
}

HRESULT CReportData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pReportNode = dynamic_cast<CReportNode*>(pNode);
    if (!pReportNode) {
        QBX_CONVLOG("dynamic_cast failed in CReportData::ConvertOut");
        QBX_ASSERT(pReportNode);
        return E_FAIL;
    }
    CReportNode& report = *pReportNode;
    QBX_CONVLOG("Starting CReportData::ConvertOutReportData");
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in CReportData::ConvertOutReportData");
        return hr;
    }
    // Marker and Report Text are expected and asserted. Any field that is missing, these two
    // included, leaves its part of the node as it was.
    auto* pMarker = FieldOf<CStringField>(*this, "Marker");
    auto* pReportText = FieldOf<CStringField>(*this, "Report Text");
    auto* pDestination = FieldOf<CComboBoxField>(*this, "Destination");
    QBX_ASSERT(pMarker);
    QBX_ASSERT(pReportText);
    if (pMarker)
        report.SetMarker(WithoutCommands(pMarker->GetText()));
    if (pDestination) {
        // The commands must go before the comparison, since DestinationOfText would take a text
        // that still holds one for an unknown destination and give 1.
        const std::string text = WithoutCommands(pDestination->m_Cell.GetCommonValue(true));
        report.SetDestination(static_cast<EReportDestination>(DestinationOfText(text)));
    }
    // Without a Destination field the node may still hold rptdUnknown. It then gets 2, the number
    // for "Selector", and not the 1 that an unrecognised text gets.
    if (report.GetDestination() == rptdUnknown) {
        QBX_ASSERT(rptdUnknown != report.GetDestination());
        report.SetDestination(static_cast<EReportDestination>(2));
    }
    if (pReportText) {
        QBX_CONVLOG("Converting old format to RTF... ");
        // From here hr is the result of the text conversion. A failure does not keep the mail
        // headers from being set, but it is what the method returns.
        hr = pReportText->ConvertTextOut(doc, report, report.GetData(), CString());
        report.GetData().SetImportedFromOldVer(true);
    }
    // The addresses keep their commands; the subject loses them.
    if (auto* pTo = FieldOf<CStringField>(*this, "To"))
        report.SetTo(TextOf(*pTo));
    if (auto* pCC = FieldOf<CStringField>(*this, "CC"))
        report.SetCC(TextOf(*pCC));
    if (auto* pBCC = FieldOf<CStringField>(*this, "BCC"))
        report.SetBCC(TextOf(*pBCC));
    if (auto* pSubject = FieldOf<CStringField>(*this, "Subject"))
        report.SetSubject(WithoutCommands(pSubject->GetText()));
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CReportData::ConvertOutReportData"
                               : "Failed CReportData::ConvertOutReportData"));
    return hr;
}

namespace {

// The order carries meaning: entry n - 1 is the text that DestinationOfText turns into n, and
// ConvertIn picks its entry by that rule. Reordering the list would change the destination of
// exported reports.
constexpr const char* kDestinations[] = {"Printer", "Selector", "Clipboard", "E-Mail"};

// A text field of the caption appended to the report; its text is the
// note's and, as a form of 83 and later writes it, the cell's.
CStringField* AppendTextField(CReportData& report, const char* caption, const std::string& text)
{
    auto* field = new CStringField;
    field->SetCaption(caption);
    field->m_Cell.SetValueType(CCellProperty::cpvtText, false);
    field->m_Cell.SetCommonValue(text, false);
    CString stored = text;
    // The stored text must end with the end byte, but a text that already does gets no second one.
    // An empty text becomes the end byte alone, which TextOf cuts off again; the empty test comes
    // first because back() needs at least one character.
    if (stored.empty() || stored.back() != CDocData::kEnd)
        stored.push_back(CDocData::kEnd);
    field->SetStoredText(stored);
    report.AddChild(field);
    return field;
}

}  // namespace

HRESULT CReportData::ConvertIn(CQBX& doc, CNode* pNode)
{
    auto* pReportNode = dynamic_cast<CReportNode*>(pNode);
    if (!pReportNode) {
        QBX_ASSERT(pReportNode);
        return E_FAIL;
    }
    const CReportNode& report = *pReportNode;
    QBX_CONVLOG("CReportData::ConvertInReportData");
    const HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CReportData::ConvertInReportData Failed: " << static_cast<long>(hr));
        return hr;
    }
    AppendTextField(*this, "Marker", report.GetMarker());
    // The old text cannot hold the embedded objects: they stay behind.
    CMsgData text(report.GetData());
    text.DeleteAttachments();
    bool bRtf = false;
    CString old = CDocData::BodyToOldText(text, report.GetPlainText(), bRtf);
    AppendTextField(*this, "Report Text", old);

    auto* pDestination = new CComboBoxField;
    pDestination->SetCaption("Destination");
    pDestination->m_Cell.SetValueType(CCellProperty::cpvtCombo, true);
    pDestination->m_Cell.SetComboList(std::vector<std::string>(std::begin(kDestinations), std::end(kDestinations)), true);
    const int destination = static_cast<int>(report.GetDestination());
    // Destinations 1 to 4 become entries 0 to 3, so mail, 4, picks entry 3. Any other value passes
    // -1, which names no entry.
    pDestination->m_Cell.SetComboValue(destination >= 1 && destination <= 4 ? destination - 1 : -1, true);
    AddChild(pDestination);
    // Other destinations get no address fields; ConvertOut tests each of them for null, so such a
    // form still reads back.
    if (destination == 4) {
        AppendTextField(*this, "To", report.GetTo());
        AppendTextField(*this, "CC", report.GetCC());
        AppendTextField(*this, "BCC", report.GetBCC());
        AppendTextField(*this, "Subject", report.GetSubject());
    }
    // With all slots null Serialize writes a presence byte of 0 and no references, so none left
    // from an earlier read reaches the archive.
    m_FieldRefs.fill(nullptr);
    QBX_CONVLOG("CReportData::ConvertInReportData Ok");
    return S_OK;
}

}  // namespace old_qb
