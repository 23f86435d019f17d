// CCellProperty: the typed value of one old cell (a column's value in one
// record, a column's default, a form field's value) with its formatting
// switches, its value type and one value slot per type; CCellPropertyList
// the cells of one record. Only the records are built here: the old
// columns, fields, records and forms that hold cells are not read yet.
// ConvertOut fills a current value (CDBValue) bit for bit, the text as RTF;
// ConvertIn takes one back.
// Runs on the converting thread, whose parameters give the versions.
//
// | field                 | bytes | present when                                    |
// |-----------------------|-------|-------------------------------------------------|
// | property switch       | 4     | always                                          |
// | value word            | 4     | always (bit 10: written for 85 or later)        |
// | record flags          | 4     | value word bit 10 (bit 0 no formula, 1 no value)|
// | value type            | var   | switch bit 7                                    |
// | value, formula        | var   | a value type and switch bit 9 (or a lookup)     |
// | back colour           | 4     | switch bit 3                                    |
// | extra text            | var   | switch bit 8                                    |
// | maximum length        | 4     | switch bit 10                                   |
// | image zoom            | 4     | an image cell with switch bit 13                |
// | extra number          | 4     | switch bit 14                                   |
//
// An image value is the old compressed image; an empty one is not stored
// (record flags bit 1). Writing for a version below 88 writes image cells
// as empty common cells and lookup combos as plain combos.
#pragma once

#include "components/converter/elements/ImageData.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBValue;
class CQBX;

namespace old_qb {

// The 4-byte date of records from 85 (day, month, signed year); 0 is no
// date.
DWORD PackDate(const CDate& date);
CDate UnpackDate(DWORD packed);

class CCellProperty : public CObject {
    QBX_DECLARE_SERIAL(CCellProperty)
public:
    enum EValueType { cpvtCommon = 0, cpvtText = 1, cpvtDate = 2, cpvtTime = 3, cpvtNumeric = 4, cpvtCombo = 5,
                      cpvtCheck = 6, cpvtImage = 7 };
    static constexpr int cpntCurrency = 6;
    // Property switch bits.
    static constexpr DWORD PS_BACK_COLOR = 0x0008, PS_VALUE_TYPE = 0x0080, PS_EXTRA_TEXT = 0x0100,
                           PS_VALUE = 0x0200, PS_MAX_LENGTH = 0x0400, PS_IN_FORM = 0x1000,
                           PS_IMAGE_ZOOM = 0x2000, PS_EXTRA_NUMBER = 0x4000;
    // Value word bits.
    static constexpr DWORD VW_CHECK = 1u << 7, VW_IN_FORM = 1u << 9, VW_RECORD_FLAGS = 1u << 10;
    // Value-type switch bits.
    static constexpr WORD VT_TYPE = 0x001, VT_NUMBER_TYPE = 0x002, VT_DELIMITER = 0x004, VT_GROUPING = 0x020,
                          VT_CURRENCY = 0x040, VT_COMBO_LIST = 0x100, VT_COMBO_DEFAULT = 0x200, VT_LOOKUP = 0x400;
    // The number that stands for none.
    static constexpr double kNoNumber = 2.2250738585072014e-308;

    class CValueType {
    public:
        void Serialize(CArchive& ar);
        bool IncludesType() const { return (m_wSwitch & VT_TYPE) != 0; }
        int GetType() const { return static_cast<int>(m_dwPacked & 0x0F); }
        int GetNumberType() const { return static_cast<int>((m_dwPacked >> 4) & 0x0F); }
        bool Is(int type) const { return IncludesType() && GetType() == type; }
        bool IsLookupCombo() const { return Is(cpvtCombo) && (m_wSwitch & VT_LOOKUP); }
        bool operator==(const CValueType& other) const;

        WORD m_wSwitch = 0;
        DWORD m_dwPacked = 0;
        char m_cDelimiter = 0;
        char m_cGroupingSymbol = 0;
        DWORD m_dwCurrencySymbol = 0;
        std::vector<std::string> m_ComboList;
        LONG m_nComboDefault = -1;
        DWORD m_dwLookupColumn = 0;
    };

    void Serialize(CArchive& ar) override;

    // The value type when the cell has one, else common.
    int GetValueType() const;
    bool IsLookupCombo() const { return (m_dwSwitch & PS_VALUE_TYPE) && m_ValueType.IsLookupCombo(); }
    // A non-empty formula that starts with '=' and is not of a cell that
    // is both switched and set in form.
    bool IsFormula() const;
    // The value as text (the formula of a formula cell); font commands of
    // a text left out unless kept.
    std::string GetCommonValue(bool bKeepCommands) const;
    // The number as the old program wrote it: 5 decimals at most, trailing
    // zeros left out, the separator given (0: the system's).
    static std::string NumberText(double value, char separator);

    // The value setters (a typed setter on a cell of another type sets the
    // value's text instead unless forced).
    void ClearValue(bool bAll);
    void SetIncludeValue(bool bInclude);
    void SetValueType(int type, bool bForce);
    // The value type of a column's cell: the whole type taken, the value
    // reset (or carried over through its text unless no conversion).
    void SetValueTypeAll(const CValueType& type, bool bNoConversion);
    void SetCommonValue(const std::string& text, bool bPlain);
    void SetFloatValue(double value, bool bForce);
    void SetDateValue(const CDate& date, bool bForce);
    void SetComboValue(LONG index, bool bForce);
    void SetComboList(const std::vector<std::string>& list, bool bForce);
    void SetCheckValue(bool bChecked, bool bForce);
    void SetExtraText(const std::string& text);
    // Value-type bit 6 and the symbol (numeric currency cells).
    void SetCurrencySymbol(DWORD symbol);
    void SetInForm(bool bInForm);
    bool HasValueType() const { return (m_dwSwitch & PS_VALUE_TYPE) && m_ValueType.IncludesType(); }

    // The cell into the current value: switches, value word bits 0-10,
    // the value type, the slots, the text as an RTF body, the image.
    HRESULT ConvertOut(CQBX& doc, CDBValue& value) const;
    // The current value into the cell; an RTF body comes back as old text.
    HRESULT ConvertIn(const CDBValue& value);

    DWORD m_dwSwitch = 0;
    DWORD m_dwValue = 0;
    CValueType m_ValueType;
    DWORD m_crBack = 0;
    std::string m_strText;
    CDate m_Date;
    LONGLONG m_tTime = 0;
    double m_dNumber = kNoNumber;
    LONG m_nCombo = -1;
    DWORD m_dwLookupValue = 0;
    std::string m_strFormula;
    std::string m_strExtraText;
    LONG m_nMaxLength = -1;
    LONG m_nImageZoom = 0;
    DWORD m_dwExtraNumber = 0;
    CCompressedImage m_Image;

private:
    void Store(CArchive& ar, int version) const;
    void Load(CArchive& ar);
    void SerializeValue(CArchive& ar, bool bFourByteDate, int type, bool bLookup);
    // The typed setters' common frame: false when the value went in as text.
    bool TakeSetterType(int type, bool bForce, const std::string& asText);
    void RefreshFormula();
    char Separator() const;
};

class CCellPropertyList : public CObject {
    QBX_DECLARE_SERIAL(CCellPropertyList)
public:
    void Serialize(CArchive& ar) override;
    std::vector<CCellProperty> m_Cells;
};

}  // namespace old_qb
