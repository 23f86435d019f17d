// CFormData: the form of the previous generation (type code 5), a
// collection whose children are field items, with its two settings (print
// as boxes, no moving and deleting of fields); converted into a current
// form whose fields are current database fields, and back. The fields:
// CFieldData and its kinds (text, number, currency, date; the note's record
// and a cell), CCheckBoxField and CComboBoxField (the item base and a cell).
// Runs on the converting thread.
//
// The form's part (after the collection's): one byte from 55 (bit 0 print
// as boxes, bit 1 no moving and deleting); below 55 none (print as boxes).
// A field's part (after the note's), from 83: a flags word (bit 0: only the
// note text follows), then the note text or the cell. A combo box below 83:
// the selected index, the entries, from 72 an extra text.
#pragma once

#include "components/converter/elements/CellProperty.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/DocData.h"

class CDBField;

namespace old_qb {

// The field kind a form makes for an old type code, or 0 for none.
NODETYPE FieldKindOfTypeCode(int code);
// The cell into a fresh current value that becomes the field's value (the
// form's row when it has one, else the default).
HRESULT ConvertCellOut(CQBX& doc, const CCellProperty& cell, CDBField& field);

// Label positions 0, 1, 2 go to the field; 3 asserts.
void ConvertLabelPositionOut(DWORD flagsB, CDBField& field);

class CFieldData : public CDocData {
    QBX_DECLARE_SERIAL(CFieldData)
public:
    void Serialize(CArchive& ar) override;
    bool CanBeDefault() const override { return false; }
    // The form makes the field itself.
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // Under an old e-mail (Serialize, the conversion).
    bool IsEMailParent() const;

    CCellProperty m_Cell;
};

class CStringField : public CFieldData {
    QBX_DECLARE_SERIAL(CStringField)
public:
    int GetTypeCode() const override { return 10; }
    CString GetTypeName() const override { return "Text Field"; }
};

class CNumericField : public CFieldData {
    QBX_DECLARE_SERIAL(CNumericField)
public:
    int GetTypeCode() const override { return 11; }
    CString GetTypeName() const override { return "Numeric Field"; }
};

class CCurrencyField : public CNumericField {
    QBX_DECLARE_SERIAL(CCurrencyField)
public:
    int GetTypeCode() const override { return 25; }
};

class CDateField : public CFieldData {
    QBX_DECLARE_SERIAL(CDateField)
public:
    int GetTypeCode() const override { return 12; }
    CString GetTypeName() const override { return "Date Field"; }
};

class CCheckBoxField : public CElementData {
    QBX_DECLARE_SERIAL(CCheckBoxField)
public:
    CCheckBoxField();
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 27; }
    CString GetTypeName() const override { return "CheckBox Field"; }
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    CCellProperty m_Cell;
};

class CComboBoxField : public CElementData {
    QBX_DECLARE_SERIAL(CComboBoxField)
public:
    CComboBoxField();
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 26; }
    CString GetTypeName() const override { return "List Field"; }
    HRESULT CreateCurrentElement(CQBX&, CElement*& pNode) override
    {
        pNode = nullptr;
        return S_OK;
    }
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    CCellProperty m_Cell;
};

class CFormData : public CCollectionData {
    QBX_DECLARE_SERIAL(CFormData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return ET_FORM; }
    CString GetTypeName() const override;
    bool CanBeDefault() const override { return false; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The fields in file order, as columns go; a child that makes no field
    // is a fault.
    HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertChildrenIn(CQBX& doc, CNode* pNode) override;

    bool m_bPrintAsBoxes = false;
    bool m_bDisableMovingAndDeleting = false;

protected:
    // The form's own part: the cancel check and the settings byte. False
    // when cancelled.
    bool SerializeFormPart(CArchive& ar);
};

}  // namespace old_qb
