// CDBValue: one value of a form or database field (the value of one record,
// or a field's default value): a value type (ValueType.h), the value in the
// storage of that type, and display properties. Every property and the value
// itself have an include switch, so a value can carry only some of them and
// act as a set of changes applied to others (ChangeProperty).
//
// Values meet text through their common text form (conversions between
// types, search, text and dBASE export): numbers in it and in every parse
// are read and written in the C locale whatever the process locale, only the
// value type's own delimiter and grouping changing them; dates and times use
// the user's layouts (WinDateTime). Display texts are fitted to a width
// counted over characters; a text that does not fit becomes a row of '#'.
//
// Value record (little-endian, through CQBXStreamHelper):
//   int32  property switch
//   int32  property bits (bit 10 set by Save: the record flags follow)
//   int32  record flags             with bit 10: 0x1 no formula written,
//                                   0x2 empty image, 0x4 no plain-text copy
//   value type record               switch 0x80
//   value by type                   not 0x2, 0x80, type switch, 0x200
//   text formula                    with the value, unless 0x1
//   int32  text colour              version above 1101, switch 0x8000
//   int32  background colour        switch 0x8
//   text   old text                 version below 1101, switch 0x100
//   int32  maximum length           switch 0x400
//   int32  image zoom               image type, switch 0x2000
//   int32  old number               version below 1101, switch 0x4000
// The model's thread uses values.
#pragma once

#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/ValueType.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/Content.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CElement;
class CQBXStreamHelper;

enum EHorizontalAlignment : std::int32_t { cphaNone = 0, cphaLeft = 1, cphaCenter = 2, cphaRight = 3 };
enum EVerticalAlignment : std::int32_t { cpvaNone = 0, cpvaTop = 1, cpvaCenter = 2, cpvaBottom = 3 };

class CDBValue : public CContent {
public:
    using CValueType = ::CValueType;

    // Property switch bits.
    enum : std::uint32_t {
        PS_HORZ_ALIGN = 0x1,
        PS_VERT_ALIGN = 0x2,
        PS_READ_ONLY = 0x4,
        PS_BACK_COLOR = 0x8,
        PS_WRAP_TEXT = 0x10,
        PS_ALLOW_ENTER = 0x20,
        PS_VALUE_TYPE = 0x80,
        PS_OLD_TEXT = 0x100,
        PS_VALUE = 0x200,
        PS_MAX_LENGTH = 0x400,
        PS_ENABLED = 0x800,
        PS_IN_FORM = 0x1000,
        PS_IMAGE_ZOOM = 0x2000,
        PS_OLD_NUMBER = 0x4000,
        PS_TEXT_COLOR = 0x8000,
    };
    // Property bits.
    enum : std::uint32_t {
        PB_HORZ_ALIGN = 0x3,
        PB_VERT_ALIGN = 0xC,
        PB_READ_ONLY = 0x10,
        PB_WRAP_TEXT = 0x20,
        PB_ALLOW_ENTER = 0x40,
        PB_CHECK = 0x80,
        PB_ENABLED = 0x100,
        PB_IN_FORM = 0x200,
        PB_EXTENDED = 0x400,
    };
    // Record flags.
    enum : std::uint32_t { RF_NO_FORMULA = 0x1, RF_EMPTY_IMAGE = 0x2, RF_NO_PLAIN_TEXT = 0x4 };

    // The smallest normal double: marks a missing number.
    static constexpr double kNoNumber = 2.2250738585072014e-308;
    static const std::string s_sPit;      // "#", the fill pattern
    static const std::string s_sEnding;   // "..."

    CDBValue() = default;
    CDBValue(const CDBValue& other);
    virtual CDBValue& operator=(const CDBValue& other);
    ~CDBValue() override = default;

    CDBValue& Clear();
    // Clears every storage but the current type's (all: every one).
    void ClearValue(bool bAll);

    // --- Type -------------------------------------------------------------------
    EValueType GetValueType() const { return m_ValueType.GetValueType(); }
    NODETYPE GetNodeType() const { return m_ValueType.GetNodeType(); }
    const CValueType& GetValueTypeAll() const { return m_ValueType; }
    bool IsStringValueType() const;
    bool IsValueTypeIdentical(const CDBValue& other) const { return m_ValueType == other.m_ValueType; }
    bool IsComboListIdentical(const CDBValue& other) const
    {
        return m_ValueType.IsComboListIdentical(other.m_ValueType);
    }
    bool GetIncludeValueType() const { return Has(PS_VALUE_TYPE) && m_ValueType.GetIncludeValueType(); }
    void SetIncludeValueType(bool bInclude);
    CDBValue& SetValueType(EValueType eType, bool bClear);
    CDBValue& SetValueTypeAll(const CValueType& type, bool bClear);
    bool IsSafeChangeToType(EValueType eType) const;
    bool IsSafeChangeToType(const CValueType& type) const;
    EValueType GetExactValueTypeFromCommon() const;
    bool ConvertCommonToExactValueType();

    // --- Format, passed on to the value type ---------------------------------
    void GetComboList(std::vector<std::string>& out) const { m_ValueType.GetComboList(out); }
    void GetComboList(std::list<std::string>& out) const { m_ValueType.GetComboList(out); }
    CDBValue& SetComboList(const std::vector<std::string>& list, bool bChangeType);
    CDBValue& SetComboList(const std::list<std::string>& list, bool bChangeType);
    int GetComboListSize() const { return m_ValueType.GetComboListSize(); }
    std::string GetComboListValueAt(int i) const { return m_ValueType.GetComboListValueAt(i); }
    int FindInComboList(const std::string& text) const { return m_ValueType.FindInComboList(text); }
    bool GetIncludeComboList() const { return m_ValueType.GetIncludeComboList(); }
    // Turning the list off on a combo value also removes the value.
    void SetIncludeComboList(bool bInclude);
    int GetComboDefaultValue() const { return m_ValueType.GetComboDefaultValue(); }
    void SetComboDefaultValue(int n) { m_ValueType.SetComboDefaultValue(n); }
    bool GetSortComboList() const { return m_ValueType.GetSortComboList(); }
    void SetSortComboList(bool b) { m_ValueType.SetSortComboList(b); }
    ENumberType GetNumberType() const { return m_ValueType.GetNumberType(); }
    void SetNumberType(ENumberType e) { m_ValueType.SetNumberType(e); }
    int GetNumberPrecision() const { return m_ValueType.GetNumberPrecision(); }
    void SetNumberPrecision(int n) { m_ValueType.SetNumberPrecision(n); }
    char GetNumberDelimiter() const { return m_ValueType.GetNumberDelimiter(); }
    void SetNumberDelimiter(char c) { m_ValueType.SetNumberDelimiter(c); }
    int GetNumberGrouping() const { return m_ValueType.GetNumberGrouping(); }
    void SetNumberGrouping(int n) { m_ValueType.SetNumberGrouping(n); }
    char GetNumberGroupingSymbol() const { return m_ValueType.GetNumberGroupingSymbol(); }
    void SetNumberGroupingSymbol(char c) { m_ValueType.SetNumberGroupingSymbol(c); }
    ECurrencySymbol GetCurrencySymbol() const { return m_ValueType.GetCurrencySymbol(); }
    void SetCurrencySymbol(ECurrencySymbol e) { m_ValueType.SetCurrencySymbol(e); }
    CValueType& GetValueTypeForChange() { return m_ValueType; }

    // --- Properties -----------------------------------------------------------
    bool GetIncludeHorizontalAlignment() const { return Has(PS_HORZ_ALIGN); }
    void SetIncludeHorizontalAlignment(bool b) { SetSwitch(PS_HORZ_ALIGN, b); }
    EHorizontalAlignment GetHorizontalAlignment() const;
    void SetHorizontalAlignment(EHorizontalAlignment e);
    EHorizontalAlignment GetRealHorizontalAlignment() const;
    bool GetIncludeVerticalAlignment() const { return Has(PS_VERT_ALIGN); }
    void SetIncludeVerticalAlignment(bool b) { SetSwitch(PS_VERT_ALIGN, b); }
    EVerticalAlignment GetVerticalAlignment() const;
    void SetVerticalAlignment(EVerticalAlignment e);
    bool GetIncludeReadOnly() const { return Has(PS_READ_ONLY); }
    void SetIncludeReadOnly(bool b) { SetSwitch(PS_READ_ONLY, b); }
    bool GetReadOnly() const;
    void SetReadOnly(bool b);
    bool GetIncludeTextColor() const { return Has(PS_TEXT_COLOR); }
    void SetIncludeTextColor(bool b) { SetSwitch(PS_TEXT_COLOR, b); }
    std::uint32_t GetTextColor() const;
    void SetTextColor(std::uint32_t c);
    bool GetIncludeBackColor() const { return Has(PS_BACK_COLOR); }
    void SetIncludeBackColor(bool b) { SetSwitch(PS_BACK_COLOR, b); }
    std::uint32_t GetBackColor() const;
    void SetBackColor(std::uint32_t c);
    bool GetIncludeWrapText() const { return Has(PS_WRAP_TEXT); }
    void SetIncludeWrapText(bool b) { SetSwitch(PS_WRAP_TEXT, b); }
    bool GetWrapText() const;
    void SetWrapText(bool b);
    bool GetIncludeAllowEnter() const { return Has(PS_ALLOW_ENTER); }
    void SetIncludeAllowEnter(bool b) { SetSwitch(PS_ALLOW_ENTER, b); }
    bool GetAllowEnter() const;
    void SetAllowEnter(bool b);
    bool GetIncludeEnabled() const { return Has(PS_ENABLED); }
    void SetIncludeEnabled(bool b) { SetSwitch(PS_ENABLED, b); }
    bool GetEnabled() const;
    void SetEnabled(bool b);
    bool GetIncludeInForm() const { return Has(PS_IN_FORM); }
    void SetIncludeInForm(bool b) { SetSwitch(PS_IN_FORM, b); }
    bool GetInForm() const;
    void SetInForm(bool b);
    bool GetIncludeMaxLength() const { return Has(PS_MAX_LENGTH); }
    void SetIncludeMaxLength(bool b) { SetSwitch(PS_MAX_LENGTH, b); }
    int GetMaxLength() const { return Has(PS_MAX_LENGTH) ? m_nMaxLength : -1; }
    void SetMaxLength(int n);
    bool GetIncludeImageZoom() const { return Has(PS_IMAGE_ZOOM); }
    void SetIncludeImageZoom(bool b);
    int GetImageZoom() const;
    void SetImageZoom(int n);

    // --- Reading the value ---------------------------------------------------
    // Type, its type switch and the value switch.
    bool HasValue() const { return GetIncludeValueType() && Has(PS_VALUE); }
    bool GetIncludeValue() const { return Has(PS_VALUE); }
    void SetIncludeValue(bool bInclude);
    bool GetValue(std::string& out) const { return GetCommonValue(out, true); }
    bool GetCommonValue(std::string& out, bool bFont) const;
    std::string GetCommonValue(bool bFont) const;
    bool GetCheckValue() const;
    int GetComboValue() const;
    bool GetFloatValue(double& out) const;
    bool GetIntValue(int& out) const;
    bool GetDateValue(CDate& out) const;
    // Raises the date conversion's exception for a date before 1900.
    bool GetTimeValue(CTime& out) const;
    bool GetImageValue(CCompressedImage& out) const;
    const CCompressedImage& GetImageValue() const { return m_Image; }
    CCompressedImage& GetImageValue() { return m_Image; }
    const CMsgData& GetMsgValue() const { return m_Body; }
    CMsgData& GetMsgValue() { return m_Body; }
    bool GetDisplayValue(std::string& out, int nUnused) const;
    std::string GetFormula() const { return Has(PS_VALUE) ? m_sFormula : std::string(); }
    std::string GetFormulaFromValue() const;
    bool IsStamp() const { return m_sFormula == "@d"; }
    bool IsFormula() const { return false; }
    int GetLengthByValue() const;
    const std::string& GetOldText() const { return m_sOldText; }
    std::int32_t GetOldNumber() const { return m_nOldNumber; }

    // --- Setting the value (change type: replace another type instead of
    // converting the argument into it) ---------------------------------------
    CDBValue& SetCheckValue(bool b, bool bChangeType);
    CDBValue& SetComboValue(int index, bool bChangeType);
    CDBValue& SetIntValue(int n, bool bChangeType);
    CDBValue& SetValue(double d, bool bChangeType);
    CDBValue& SetValue(const CDate& date, bool bChangeType);
    CDBValue& SetValue(const CTime& time, bool bChangeType);
    CDBValue& SetValue(const CCompressedImage& image, bool bChangeType);
    CDBValue& SetMsgValue(const CMsgData& body, bool bChangeType);
    CDBValue& SetValue(const std::string& text, bool bChangeType);
    CDBValue& SetCommonValue(const std::string& text, bool bUnused = false);
    void SetFormula(const std::string& text);
    void SetFormulaFromValue() { SetFormula(GetFormulaFromValue()); }

    bool ChangeProperty(const CDBValue& source, EDBValueModifyType eModifyType);

    // --- Text forms ------------------------------------------------------------
    std::string Check2StrCommon(bool b) const { return b ? "1" : "0"; }
    std::string Date2StrCommon(const CDate& date) const;
    std::string Time2StrCommon(const CTime& time) const;
    std::string Float2StrCommon(double d) const;
    std::string Int2StrCommon(int n) const;
    bool Date2StrDisplay(const CDate& date, std::string& out, int nMaxWidth, const std::vector<std::uint32_t>& widths) const;
    bool Time2StrDisplay(const CTime& time, std::string& out, int nMaxWidth, const std::vector<std::uint32_t>& widths) const;
    bool Float2StrDisplay(double d, std::string& out, int nMaxWidth, const std::vector<std::uint32_t>& widths) const;
    static bool Str2Check(const std::string& text, bool& out, bool bUnused = false);
    static bool Str2Date(const std::string& text, CDate& out, bool bUnused = false);
    bool Str2Float(const std::string& text, double& out, bool bUnused = false) const;
    bool Str2Int(const std::string& text, int& out, bool bUnused = false) const;
    static bool Str2Time(const std::string&, CTime& out, bool = false) { out = CTime(); return false; }
    static bool Str2Image(const std::string&, CCompressedImage&, bool = false) { return false; }
    static std::string ApplyFontCommand(const std::string& text) { return text; }
    // A separator 0 means '.', a negative precision 3, a negative grouping
    // none, a group separator 0 ','. The digits are correctly rounded.
    static std::string FormatNumber(double d, char cSeparator, int nPrecision, bool bKeepZeros, int nGrouping,
                                    char cGroupSeparator);
    // The width of a text over its characters; 0 for one beyond the table.
    static long TextWidth(const std::string& text, const std::vector<std::uint32_t>& widths);
    // The row of s_sPit that fills the width.
    static std::string FillText(int nMaxWidth, const std::vector<std::uint32_t>& widths);

    // --- Comparison -------------------------------------------------------------
    bool operator==(const CDBValue& other) const;
    bool operator!=(const CDBValue& other) const { return !(*this == other); }
    // Below 0, 0 or above 0, by the sort order of two values.
    static int CompareDBValues(const CDBValue& a, const CDBValue& b);
    // The locale's case-insensitive collation.
    static int CollateNoCase(const std::string& a, const std::string& b);

    // --- Streams ------------------------------------------------------------------
    // Save marks the value's bits with the extended layout.
    virtual void Save(CElement* pOwner, CQBXStreamHelper& sh);
    virtual void Load(CElement* pOwner, CQBXStreamHelper& sh);

    std::uint32_t GetPropertySwitch() const { return m_nSwitch; }
    std::uint32_t GetPropertyBits() const { return m_nBits; }

    // The switch, the bits and the value slots as stored, whatever the
    // switches say: for importers that carry a value bit for bit. The text
    // body and the image have their own accessors.
    struct CStoredParts {
        std::uint32_t nSwitch = 0;
        std::uint32_t nBits = 0;
        CValueType::CStoredParts valueType;
        std::uint32_t nBackColor = 0;
        CDate date;
        CTime time;
        double dNumber = 0.0;
        std::int32_t nCombo = -1;
        std::string sFormula;
        std::string sOldText;
    };
    CStoredParts GetStoredParts() const;
    void SetStoredParts(const CStoredParts& parts);

private:
    bool Has(std::uint32_t mask) const { return (m_nSwitch & mask) != 0; }
    void SetSwitch(std::uint32_t mask, bool on) { m_nSwitch = on ? m_nSwitch | mask : m_nSwitch & ~mask; }
    void SetBit(std::uint32_t mask, bool on) { m_nBits = on ? m_nBits | mask : m_nBits & ~mask; }
    bool Bit(std::uint32_t mask) const { return (m_nBits & mask) != 0; }
    void AssertSwitch(std::uint32_t mask, const char* pText) const;
    // Type switches on, the type given, storages cleared.
    void TakeType(EValueType eType);
    // Whether a typed setter's type stands as it is (date and time stand in
    // for each other).
    bool IsOwnType(EValueType eType) const;
    bool HasValueTypeImage() const { return GetIncludeValueType() && GetValueType() == cpvtImage; }

    std::uint32_t m_nSwitch = 0;
    std::uint32_t m_nBits = 0;
    CValueType m_ValueType;
    std::uint32_t m_TextColor = 0;
    std::uint32_t m_BackColor = 0;
    CMsgData m_Body;
    CDate m_Date;
    CTime m_Time;
    double m_dNumber = 0.0;
    std::int32_t m_nCombo = -1;
    std::uint32_t m_nLookUp = 0;
    CCompressedImage m_Image;
    std::string m_sFormula;
    std::string m_sOldText;
    std::int32_t m_nMaxLength = -1;
    std::int32_t m_nImageZoom = 0;
    std::int32_t m_nOldNumber = 0;
};
