/*
 * Carries the fields of old forms between the archive and the current database fields, in both
 * directions. A field's value sits in its cell: Serialize reads or writes the cell in the layout
 * of the archive version, ConvertCellOut hands it to the current field, and ConvertIn fetches it
 * back. The form drives this work. ConvertChildrenOut has the current form add a field of the kind
 * that FieldKindOfTypeCode names and lets the child fill it, while ConvertChildrenIn makes an old
 * item for each kind it knows. Both walk from the last index down, since the child array runs
 * against the column order.
 */
#include "components/converter/elements/FormData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/EMailData.h"
#include "components/converter/elements/ImageData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "platform/logbook/logbook.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CFieldData, CDocData, 0)
QBX_IMPLEMENT_SERIAL(CStringField, CFieldData, 0)
QBX_IMPLEMENT_SERIAL(CNumericField, CFieldData, 0)
QBX_IMPLEMENT_SERIAL(CCurrencyField, CNumericField, 0)
QBX_IMPLEMENT_SERIAL(CDateField, CFieldData, 0)
QBX_IMPLEMENT_SERIAL(CCheckBoxField, CElementData, 0)
QBX_IMPLEMENT_SERIAL(CComboBoxField, CElementData, 0)
QBX_IMPLEMENT_SERIAL(CFormData, CCollectionData, 0)

namespace {

constexpr DWORD kOnlyText = 0x1;
// Ends a field's note text. Text taken from a cell gets it appended when it is empty or ends
// otherwise, so "abc" is stored as those three characters and 0x17, and text that has it already
// is not given a second one.
constexpr char kEndOfText = 0x17;
constexpr NODETYPE kTextField = static_cast<NODETYPE>(15);

// A field's value: the form's row when it has one, else the default.
void SetFieldValue(CDBField& field, const CDBValue& value)
{
    // Row 0 is the only row written here; a form that has no record yet takes the value as the
    // field's default instead.
    if (field.GetCountRecord() > 0)
        field.SetDBValue(0, value);
    else
        field.SetDefaultDBValue(value);
}

}  // namespace

// The field receives the value even when the cell's conversion fails; the failure reaches the
// caller only through the result, so callers must pass it on.
HRESULT ConvertCellOut(CQBX& doc, const CCellProperty& cell, CDBField& field)
{
    CDBValue value;
    const HRESULT hr = cell.ConvertOut(doc, value);
    SetFieldValue(field, value);
    return hr;
}

// Codes 1 and 10 share kind 15, so a plain note and a text field become the same sort of field,
// and ConvertChildrenIn makes a CStringField of either. A kind added here needs its counterpart in
// that switch, or the field will not come back. Zero means no field, which ConvertChildrenOut
// relies on.
NODETYPE FieldKindOfTypeCode(int code)
{
    switch (code) {
    case 1:
    case 10: return static_cast<NODETYPE>(15);
    case 11: return static_cast<NODETYPE>(16);
    case 12: return static_cast<NODETYPE>(21);
    case 22: return NT_DBFIELD_IMAGE;
    case 25: return static_cast<NODETYPE>(17);
    case 26: return static_cast<NODETYPE>(19);
    case 27: return static_cast<NODETYPE>(20);
    default: return static_cast<NODETYPE>(0);
    }
}

void ConvertLabelPositionOut(DWORD flagsB, CDBField& field)
{
    // The position is held in place from bit 5 on: flags with 0x40 set in the masked bits give
    // 0x40 >> 5 = 2. The mask can also yield 3, which leaves the field's position as it was.
    const DWORD label = (flagsB & CElementData::FB_LABEL_POSITION) >> 5;
    if (label <= 2)
        field.SetLabelPos(static_cast<FieldLabelPos>(label));
    else
        QBX_ASSERT(FALSE);
}

// ---- Field family ----------------------------------------------------------------------

void CFieldData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CFieldData::Serialize");
    CDocData::Serialize(ar);
    if (ar.IsStoring()) {
        const int v = GetConverterParameters().WriteArchiveVersion;
        // Below 83 a field adds nothing to the note's part; its value then travels as the note
        // text alone, and the loading side rebuilds the cell from that text.
        if (v >= 83) {
            // A header or body field of an e-mail keeps its text alone.
            const bool onlyText = v >= 86 && IsEMailParent();
            // The word tells the reader which form follows. Under an e-mail, version 86 writes 1
            // and the text, while version 84 writes 0 and the cell; outside an e-mail it is 0 and
            // the cell at both.
            const DWORD flags = onlyText ? kOnlyText : 0;
            ar << flags;
            if (onlyText)
                ar << GetText();
            else
                m_Cell.Serialize(ar);
        }
    } else if (GetConverterParameters().CurrentArchiveVersion >= 83) {
        DWORD flags = 0;
        ar >> flags;
        // Loading goes by the flag and not by the parent or the version, so it follows what was
        // really written. In this branch only the note text is set; the cell is not filled from
        // it.
        if (flags & kOnlyText) {
            CString text;
            ar >> text;
            SetStoredText(text);
        } else {
            m_Cell.Serialize(ar);
            // The note text is derived again from the cell, replacing what the note's part has
            // just read, so that the two agree after loading.
            CString text = m_Cell.GetCommonValue(true);
            if (text.empty() || text.back() != kEndOfText)
                text.push_back(kEndOfText);
            SetStoredText(text);
        }
    } else {
        // Runs after the note's part has been read, because the cell takes its value from that
        // text.
        m_Cell.SetCommonValue(GetText(), false);
    }
    QBX_CONVLOG("Finished CFieldData::Serialize");
}

bool CFieldData::IsEMailParent() const
{
    // A field without a parent gives false too, since a dynamic_cast of null is null. The answer
    // therefore depends on the field being attached to its parent before it is serialized.
    return dynamic_cast<const CEMailData*>(parent) != nullptr;
}

HRESULT CFieldData::CreateCurrentElement(CQBX&, CElement*& pNode)
{
    pNode = nullptr;
    // The e-mail takes its fields itself; a form makes its fields.
    if (IsEMailParent())
        return S_OK;
    // A form never needs this call: it adds the field itself and goes straight to ConvertOut. Any
    // parent other than an e-mail that gets here is a mistake in the calling order.
    QBX_ASSERT(FALSE);
    return E_FAIL;
}

HRESULT CFieldData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField) {
        QBX_CONVLOG("dynamic_cast failed in CFieldData::ConvertOut");
        return E_FAIL;
    }
    // The call goes to CElementData and passes over CDocData on purpose of the value: the target
    // is a database field, and its content comes from the cell, not from the note's document.
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr))
        return hr;
    QBX_CONVLOG("Starting CFieldData::ConvertOutCellProperty");
    hr = ConvertCellOut(doc, m_Cell, *pField);
    // The label is set whether or not the cell was converted, so a field with a bad value still
    // has its caption in the right place.
    ConvertLabelPositionOut(m_dwFlagsB, *pField);
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CFieldData::ConvertOutCellProperty"
                               : "Failed CFieldData::ConvertOutCellProperty"));
    return hr;
}

HRESULT CFieldData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CFieldData::ConvertIn");
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField)
        return E_FAIL;
    QBX_CONVLOG("CFieldData::ConvertInFieldData");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    const DWORD label = static_cast<DWORD>(pField->GetLabelPos());
    QBX_ASSERT(label <= 2);
    // The old position bits are cleared before the new ones go in; otherwise changing 1 (0x20) to
    // 2 (0x40) would leave 0x60, which reads as 3. The other flags stay untouched.
    if (label <= 2)
        m_dwFlagsB = (m_dwFlagsB & ~FB_LABEL_POSITION) | (label << 5);
    if (SUCCEEDED(hr))
        hr = m_Cell.ConvertIn(pField->GetDBValue(0));
    // The note text is the value's text, as reading makes it.
    CString text = m_Cell.GetCommonValue(true);
    if (text.empty() || text.back() != kEndOfText)
        text.push_back(kEndOfText);
    SetStoredText(text);
    QBX_CONVLOG((SUCCEEDED(hr) ? "CFieldData::ConvertIn Ok" : "CFieldData::ConvertIn Failed: ") << (SUCCEEDED(hr) ? "" : std::to_string(hr)));
    return hr;
}

// ---- Check box and combo box -------------------------------------------------------------

CCheckBoxField::CCheckBoxField()
{
    // Takes the three groups of bits out of the inherited flags and then puts in label position 2,
    // which is 0x40. The clearing must come first, as the inherited value may hold another
    // position.
    m_dwFlagsB = (m_dwFlagsB & ~FB_LABEL_POSITION & ~(1u << 15) & ~(1u << 28)) | (2u << 5);
    m_Cell.SetValueType(CCellProperty::cpvtCheck, false);
}

void CCheckBoxField::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCheckBoxField::Serialize");
    CElementData::Serialize(ar);
    // The cell follows the item's part directly in every version; unlike the other fields, a check
    // box has no flags word and no older layout.
    m_Cell.Serialize(ar);
    QBX_CONVLOG("Finished CCheckBoxField::Serialize for " << m_strCaption);
}

HRESULT CCheckBoxField::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField) {
        QBX_CONVLOG("CCheckBoxField::ConvertOut: dynamic cast failed!");
        return E_FAIL;
    }
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr))
        return hr;
    QBX_CONVLOG("Starting CCheckBoxField::ConvertOutCheckBoxField");
    hr = ConvertCellOut(doc, m_Cell, *pField);
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CCheckBoxField::ConvertOutCheckBoxField"
                               : "Failed CCheckBoxField::ConvertOutCheckBoxField"));
    return hr;
}

HRESULT CCheckBoxField::ConvertIn(CQBX& doc, CNode* pNode)
{
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField)
        return E_FAIL;
    QBX_CONVLOG("CCheckBoxField::ConvertInCheckBoxField");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    // There is no note text to renew as in CFieldData, so the cell is all that is read, and only
    // after the item's own part succeeded.
    if (SUCCEEDED(hr))
        hr = m_Cell.ConvertIn(pField->GetDBValue(0));
    QBX_CONVLOG((SUCCEEDED(hr) ? "CCheckBoxField::ConvertInCheckBoxField Ok" : "CCheckBoxField::ConvertInCheckBoxField Failed: "));
    return hr;
}

CComboBoxField::CComboBoxField()
{
    m_Cell.SetValueType(CCellProperty::cpvtCombo, false);
}

void CComboBoxField::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CComboBoxField::Serialize");
    CElementData::Serialize(ar);
    const int v = GetVersion(ar);
    if (v >= 83) {
        // Zero is written, and what is read is dropped: a combo box has no text-only form, so the
        // cell follows whatever the word says. It must still be read to keep the archive in step.
        DWORD flags = 0;
        if (ar.IsStoring())
            ar << flags;
        else
            ar >> flags;
        m_Cell.Serialize(ar);
        QBX_ASSERT(m_Cell.GetValueType() == CCellProperty::cpvtCombo);
    } else if (ar.IsStoring()) {
        // The index counts only if the cell is a combo cell with a value set; in other cases -1
        // goes out, the same number the loading branch starts from.
        LONG selected = m_Cell.GetValueType() == CCellProperty::cpvtCombo && (m_Cell.m_dwSwitch & CCellProperty::PS_VALUE)
                            ? m_Cell.m_nCombo
                            : -1;
        ar << selected;
        const auto& list = m_Cell.m_ValueType.m_ComboList;
        ar << static_cast<DWORD>(list.size());
        for (const std::string& entry : list)
            ar << entry;
        if (v >= 72)
            ar << ((m_Cell.m_dwSwitch & CCellProperty::PS_EXTRA_TEXT) ? m_Cell.m_strExtraText : std::string());
    } else {
        // Reads in exactly the order written above: index, count, entries, then the extra text
        // from 72. A change to one branch must be made in the other.
        LONG selected = -1;
        DWORD count = 0;
        ar >> selected >> count;
        std::vector<std::string> list;
        for (DWORD i = 0; i < count; ++i) {
            std::string entry;
            ar >> entry;
            list.push_back(std::move(entry));
        }
        m_Cell.SetValueType(CCellProperty::cpvtCombo, true);
        m_Cell.SetComboList(list, true);
        // Set after the list, because the index refers to the entries just read. With three
        // entries, 0 to 2 name one of them and -1 means no selection.
        m_Cell.SetComboValue(selected, false);
        m_Cell.m_ValueType.m_wSwitch |= 0x080;   // the list is sorted
        m_Cell.m_ValueType.m_dwPacked |= 1u << 15;
        m_Cell.m_ValueType.m_nComboDefault = -1;
        if (v >= 72) {
            std::string extra;
            ar >> extra;
            // Empty text and no text look alike in this layout, so an empty string clears the
            // switch. Writing the cell again then gives an empty string once more.
            if (!extra.empty())
                m_Cell.SetExtraText(extra);
            else
                m_Cell.m_dwSwitch &= ~CCellProperty::PS_EXTRA_TEXT;
        }
    }
    // Applies to both layouts, hence its place after the branches.
    if (ar.IsLoading())
        m_Cell.SetInForm(true);
    QBX_CONVLOG("Finished CComboBoxField::Serialize");
}

HRESULT CComboBoxField::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField) {
        QBX_CONVLOG("Failed dynamic_cast in CComboBoxField::ConvertOut");
        return E_FAIL;
    }
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr))
        return hr;
    QBX_CONVLOG("Starting CComboBoxField::ConvertOutComboBoxField");
    hr = ConvertCellOut(doc, m_Cell, *pField);
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CComboBoxField::ConvertOutComboBoxField"
                               : "Failed CComboBoxField::ConvertOutComboBoxField"));
    return hr;
}

HRESULT CComboBoxField::ConvertIn(CQBX& doc, CNode* pNode)
{
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField)
        return E_FAIL;
    QBX_CONVLOG("CComboBoxField::ConvertInComboBoxField");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (SUCCEEDED(hr))
        hr = m_Cell.ConvertIn(pField->GetDBValue(0));
    QBX_CONVLOG("CComboBoxField::ConvertInComboBoxField Ok");
    return hr;
}

// ---- The form -------------------------------------------------------------------------------

CString CFormData::GetTypeName() const
{
    // Bit 23 hands the name over to the collection; without it the name is the fixed word.
    return (m_dwFlagsB & (1u << 23)) ? CCollectionData::GetTypeName() : CString("Form");
}

// On cancelling, it returns before touching the archive, so the settings byte stays unread and the
// archive is no longer at the end of the form's part. A class that reads on after this must check
// for false.
bool CFormData::SerializeFormPart(CArchive& ar)
{
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CFormData::Serialize");
        return false;
    }
    QBX_CONVLOG("Starting CFormData::Serialize");
    if (ar.IsStoring()) {
        // Both settings on give 3, only the second gives 2. The bits must match the tests in the
        // loading branch.
        const BYTE settings = static_cast<BYTE>((m_bPrintAsBoxes ? 1 : 0) | (m_bDisableMovingAndDeleting ? 2 : 0));
        ar << settings;
    } else {
        // Overrides what the collection's part may have set, at every version, so it has to come
        // after that part.
        m_bAutoArrange = false;
        if (GetVersion(ar) >= 55) {
            BYTE settings = 0;
            ar >> settings;
            m_bPrintAsBoxes = (settings & 1) != 0;
            m_bDisableMovingAndDeleting = (settings & 2) != 0;
        } else {
            // Older forms have no byte to read; only the box setting gets a value, and the other
            // keeps the one it had.
            m_bPrintAsBoxes = true;
        }
    }
    QBX_CONVLOG("Finished CFormData::Serialize");
    return true;
}

void CFormData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    SerializeFormPart(ar);
}

HRESULT CFormData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_FORM, pNode);
}

HRESULT CFormData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CFormData::ConvertOut");
    const HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CFormData::ConvertOut");
        return hr;
    }
    if (auto* pForm = dynamic_cast<CFormNode*>(pNode)) {
        // The settings exist on CFormNode alone. Another kind of node keeps the collection's
        // result and asserts, without receiving them.
        pForm->SetPrintAsBoxes(m_bPrintAsBoxes);
        pForm->SetDisableMovingAndDeleting(m_bDisableMovingAndDeleting);
    } else {
        QBX_ASSERT(pForm);
        QBX_CONVLOG("dynamic_cast failed in CFormData::ConvertOut");
    }
    QBX_CONVLOG("Finished CFormData::ConvertOut");
    return hr;
}

HRESULT CFormData::ConvertChildrenOut(CQBX& doc, CElement* pNode)
{
    // Only CFormBase is asked for here, which is wider than the CFormNode that ConvertOut needs
    // for the settings.
    auto* pForm = dynamic_cast<CFormBase*>(pNode);
    if (!pForm) {
        QBX_ASSERT(pForm);
        return E_FAIL;
    }
    CConverterParameters& params = GetConverterParameters();
    // The child array holds the file's last record first.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CElementData* child = m_children.GetAt(i);
        if (!child) {
            QBX_ASSERT(child);
            return E_FAIL;
        }
        // Named before any work on the child, so that the conversion manager knows which item is
        // in hand if something goes wrong.
        params.ConvertMgr.SetCurrentElement(child, CConvertMgr::PhaseConverting);
        const NODETYPE kind = FieldKindOfTypeCode(child->GetTypeCode());
        // The type code alone is not enough: the object must also be of a class that can fill a
        // field. The typeid test takes a CDocData itself and no class derived from it; of those,
        // only CFieldData and its kinds pass, by the first cast.
        const bool isField = kind != 0 && (dynamic_cast<CFieldData*>(child) || dynamic_cast<CCheckBoxField*>(child) ||
                                           dynamic_cast<CComboBoxField*>(child) || dynamic_cast<CImageData*>(child) ||
                                           typeid(*child) == typeid(CDocData));
        if (!isField) {
            QBX_CONVLOG("A child of the form is no field");
            params.ConvertMgr.AddFault(child, CConvertMgr::PhaseConverting);
            // The child is left out and the rest go on, so the later fields move up one column:
            // with A, X, B and X refused, B becomes the second field.
            continue;
        }
        CDBField* pField = pForm->AddField(kind);
        if (!pField) {
            QBX_ASSERT(pField);
            return E_FAIL;
        }
        HRESULT hr = S_OK;
        if (typeid(*child) == typeid(CDocData)) {
            // A note used as a field: its text is the value.
            CFieldData note;
            note.m_strCaption = child->m_strCaption;
            note.m_dwFlagsB = child->m_dwFlagsB;
            note.m_Cell.SetCommonValue(static_cast<CDocData*>(child)->GetText(), false);
            hr = note.ConvertOut(doc, pField);
        } else {
            hr = child->ConvertOut(doc, pField);
        }
        // Unlike a child that is no field, a failed conversion ends the loop. The fields added so
        // far, this one included, stay in the form.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CFormData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CFormData::ConvertIn");
    const HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CFormData::ConvertIn Failed: " << hr);
        return hr;
    }
    if (auto* pForm = dynamic_cast<CFormNode*>(pNode)) {
        m_bPrintAsBoxes = pForm->IsPrintAsBoxes();
        m_bDisableMovingAndDeleting = pForm->IsDisableMovingAndDeleting();
    } else {
        QBX_ASSERT(pForm);
    }
    QBX_CONVLOG("CFormData::ConvertIn Ok");
    return S_OK;
}

HRESULT CFormData::ConvertChildrenIn(CQBX& doc, CNode* pNode)
{
    auto* pForm = dynamic_cast<CFormBase*>(pNode);
    if (!pForm) {
        QBX_ASSERT(pForm);
        return E_FAIL;
    }
    HRESULT hr = E_FAIL;
    // Mirrors ConvertChildrenOut: for columns A, B, C the items are added as C, B, A, and the walk
    // from the end there gives A, B, C again.
    for (int k = pForm->GetCountField() - 1; k >= 0; --k) {
        CDBField* pField = pForm->GetField(k);
        if (!pField) {
            QBX_ASSERT(pField);
            continue;
        }
        CElementData* pItem = nullptr;
        switch (static_cast<int>(pField->GetNodeType())) {
        case 15: pItem = new CStringField; break;
        case 16: pItem = new CNumericField; break;
        case 17: pItem = new CCurrencyField; break;
        case NT_DBFIELD_IMAGE: pItem = new CImageData; break;
        case 19: pItem = new CComboBoxField; break;
        case 20: pItem = new CCheckBoxField; break;
        case 21: pItem = new CDateField; break;
        default:
            QBX_CONVLOG("A field of this kind is not exported: " << static_cast<int>(pField->GetNodeType()));
            // The fault is put on the form, since no old item was made for this field.
            GetConverterParameters().ConvertMgr.AddFault(this, CConvertMgr::PhaseConverting);
            continue;
        }
        // The item joins the form before it is converted, so a failed conversion leaves it among
        // the children and not without an owner.
        AddChild(pItem);
        hr = pItem->ConvertIn(doc, pField);
        QBX_ASSERT(SUCCEEDED(hr));
    }
    return hr;
}

}  // namespace old_qb
