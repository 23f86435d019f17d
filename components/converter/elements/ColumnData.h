// CColumnData: one column of an old database (type code 53): a cell with
// the column's value type, formatting and default value, one cell per
// record, and the field settings; converted into a current database field
// (CDBField) and back. CColData and its kinds (CStringCol, CNumericCol,
// CCurrencyCol, CDateCol, CComboCol; type code 1) are the earlier column
// format, a typed array of values per column: read only to be upgraded into
// a CColumnData at once. Runs on the converting thread.
//
// CColumnData's part of the record (after the note's):
//
// | field               | bytes | present when                                 |
// |---------------------|-------|----------------------------------------------|
// | format word         | 4     | always (bit 1 from 86; bits 2, 3 from 88)    |
// | field flags         | 4     | format bit 1                                 |
// | size in grid        | 4     | always                                       |
// | incremental value   | 4     | format bit 2 and field flag bit 2            |
// | default text        | var   | format bits 2 and 3                          |
// | kind                | 4     | always                                       |
// | the column's cell   | var   | always                                       |
// | the record cells    | var   | always (a cell list)                         |
//
// CColData's part (after the note's): a byte (read from 39), the size in
// grid (read from 59), the formula and extra texts (from 74), the kind's
// values (strings; doubles from 39, else 32-bit words; dates, times below
// 47; combo entries, indices and from 72 to 73 the extra texts again).
#pragma once

#include "components/converter/elements/CellProperty.h"
#include "components/converter/elements/DocData.h"

#include <memory>
#include <vector>

namespace old_qb {

class CColData;

class CColumnData : public CDocData {
    QBX_DECLARE_SERIAL(CColumnData)
public:
    // Column kinds.
    enum : DWORD { kCommon = 1, kText = 2, kNumber = 3, kDate = 4, kCombo = 6, kCheck = 8, kCurrency = 9,
                   kTime = 10, kImage = 11 };

    CColumnData() = default;
    // A new column of that many records.
    explicit CColumnData(int nRecords);
    // The upgrade of an earlier column.
    explicit CColumnData(CColData& old);

    void Serialize(CArchive& ar) override;
    // The column's part of the record, after the note's.
    void SerializeOwnPart(CArchive& ar);
    int GetTypeCode() const override { return 53; }
    bool CanBeDefault() const override { return false; }

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    DWORD GetKind() const { return m_dwKind; }
    void SetRecordCount(int nRecords);
    int GetRecordCount() const { return static_cast<int>(m_Cells.m_Cells.size()); }
    // Outside the records: a shared empty cell (asserted).
    const CCellProperty& GetCell(int nRecord) const;
    CCellProperty& GetCell(int nRecord);
    // The note text becomes the first cell's value text.
    void RefreshNoteText();

    // The cell's value type for a column kind, and back.
    static CCellProperty::CValueType ValueTypeOfKind(DWORD kind);
    static DWORD KindOfValueType(const CCellProperty& cell);

    // Reads an earlier text column without its class tag (old databases
    // below 52) and gives its upgrade.
    static std::unique_ptr<CColumnData> ReadOldTextColumn(CArchive& ar);

    CCellProperty m_Cell;
    DWORD m_dwKind = kCommon;
    CCellPropertyList m_Cells;
    CString m_strDefaultText;
    LONG m_nIncrementalValue = 0;
    DWORD m_dwFieldFlags = 0;
    LONG m_nSizeInGrid = -1;

private:
    void AssignLabelPosition(DWORD position);
};

class CColData : public CDocData {
    QBX_DECLARE_SERIAL(CColData)
public:
    void Serialize(CArchive& ar) override;
    // The column's part of the record, after the note's.
    void SerializeOwnPart(CArchive& ar);
    int GetTypeCode() const override { return 1; }
    virtual DWORD GetKind() const { return CColumnData::kCommon; }
    int GetRecordCount() const { return static_cast<int>(m_Formulas.size()); }
    // The record's value text: its formula, else the text of its value.
    CString GetValueText(int nRecord) const;
    // Stored without its commands and its end byte.
    void SetFormula(int nRecord, const CString& text);
    const CString& GetFormula(int nRecord) const;
    const CString& GetExtraText(int nRecord) const;

    std::vector<CString> m_Formulas;
    std::vector<CString> m_ExtraTexts;
    LONG m_nSizeInGrid = -1;
    // The kinds' values.
    std::vector<CString> m_Strings;
    std::vector<double> m_Numbers;
    std::vector<CDate> m_Dates;
    std::vector<LONG> m_Selected;
    std::vector<CString> m_Entries;

protected:
    // The kind's values and the number of records they hold.
    virtual void SerializeValues(CArchive&) {}
    virtual std::size_t ValueCount() const { return 0; }
    // The kind's own text of a record, before the finishing step.
    virtual CString KindText(int) const { return {}; }
};

class CStringCol : public CColData {
    QBX_DECLARE_SERIAL(CStringCol)
public:
    DWORD GetKind() const override { return CColumnData::kText; }
protected:
    void SerializeValues(CArchive& ar) override;
    std::size_t ValueCount() const override { return m_Strings.size(); }
    CString KindText(int nRecord) const override;
};

class CNumericCol : public CColData {
    QBX_DECLARE_SERIAL(CNumericCol)
public:
    DWORD GetKind() const override { return CColumnData::kNumber; }
protected:
    void SerializeValues(CArchive& ar) override;
    std::size_t ValueCount() const override { return m_Numbers.size(); }
    CString KindText(int nRecord) const override;
};

class CCurrencyCol : public CNumericCol {
    QBX_DECLARE_SERIAL(CCurrencyCol)
public:
    DWORD GetKind() const override { return CColumnData::kCurrency; }
};

class CDateCol : public CColData {
    QBX_DECLARE_SERIAL(CDateCol)
public:
    DWORD GetKind() const override { return CColumnData::kDate; }
protected:
    void SerializeValues(CArchive& ar) override;
    std::size_t ValueCount() const override { return m_Dates.size(); }
    CString KindText(int nRecord) const override;
};

class CComboCol : public CColData {
    QBX_DECLARE_SERIAL(CComboCol)
public:
    DWORD GetKind() const override { return CColumnData::kCombo; }
protected:
    void SerializeValues(CArchive& ar) override;
    std::size_t ValueCount() const override { return m_Selected.size(); }
    CString KindText(int nRecord) const override;
};

}  // namespace old_qb
