// CValueType: what kind of value a field value holds and how it is
// formatted. Every part has a bit in a 16-bit switch word, so a value type
// can carry only some parts (a set of changes to apply to others); a part
// that is not carried, or that does not fit the type, reads as its default.
// The model's thread uses it.
//
// Stream form (little-endian):
//   int16  switch
//   int32  packed parts: bits 0-3 type, 4-7 number type, 8-11 precision,
//          12-14 grouping size, 15 sort the combo list
//   byte   number delimiter        type switch, numeric, bit 0x4
//   byte   grouping symbol         type switch, numeric, bit 0x20
//   int16  currency symbol         type switch, numeric, bit 0x2, currency,
//                                  bit 0x40
//   int32 n, n texts  choices      type switch, combo, bit 0x100
//   int32  combo default           type switch, combo, bit 0x200
// The look-up column is never written; it reads back as 0.
#pragma once

#include "corestore/tree/NodeType.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CQBXStreamHelper;

enum EValueType : std::int32_t {
    cpvtCommon = 0,
    cpvtText = 1,
    cpvtDate = 2,
    cpvtTime = 3,
    cpvtNumeric = 4,
    cpvtCombo = 5,
    cpvtCheck = 6,
    cpvtImage = 7,
};

enum ENumberType : std::int32_t {
    cpntGeneral = 0,
    cpntInteger = 2,
    cpntPercent = 3,
    cpntFloat = 4,
    cpntCurrency = 6,
};

enum ECurrencySymbol : std::int16_t {
    cpcsNone = 0,
    cpcsDollarBefore = 1,
    cpcsDollarAfter = 2,
    cpcsEuroBefore = 3,
    cpcsEuroAfter = 4,
};

// How ChangeProperty merges a source into a target; 3 is refused.
enum EDBValueModifyType : std::int32_t {
    cpApplyNew = 0,
    cpOverride = 1,
    cpCopyAll = 2,
    cpIntersect = 4,
};

// The 16-bit word of carried parts.
class CValueTypeSwitch {
public:
    void ClearAll() { m_nAll = 0; }
    std::uint16_t GetAll() const { return m_nAll; }
    void SetAll(std::uint16_t all) { m_nAll = all; }
    bool IsAllEmpty() const { return m_nAll == 0; }
    bool Has(std::uint16_t mask) const { return (m_nAll & mask) != 0; }
    void Set(std::uint16_t mask, bool on) { m_nAll = static_cast<std::uint16_t>(on ? m_nAll | mask : m_nAll & ~mask); }
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;
    bool operator==(const CValueTypeSwitch& other) const { return m_nAll == other.m_nAll; }

private:
    std::uint16_t m_nAll = 0;
};

class CValueType {
public:
    // The switch bits.
    enum : std::uint16_t {
        VTS_TYPE = 0x1,
        VTS_NUMBER_TYPE = 0x2,
        VTS_DELIMITER = 0x4,
        VTS_PRECISION = 0x8,
        VTS_GROUPING = 0x10,
        VTS_GROUPING_SYMBOL = 0x20,
        VTS_CURRENCY = 0x40,
        VTS_SORT = 0x80,
        VTS_COMBO_LIST = 0x100,
        VTS_COMBO_DEFAULT = 0x200,
        VTS_LOOKUP = 0x400,
    };

    CValueType() = default;
    virtual ~CValueType() = default;
    CValueType(const CValueType&) = default;
    CValueType& operator=(const CValueType&) = default;
    CValueType& Clear();

    EValueType GetValueType() const;
    bool GetIncludeValueType() const { return m_Switch.Has(VTS_TYPE); }
    NODETYPE GetNodeType() const;
    ENumberType GetNumberType() const;
    int GetNumberPrecision() const;
    char GetNumberDelimiter() const;
    int GetNumberGrouping() const;
    char GetNumberGroupingSymbol() const;
    ECurrencySymbol GetCurrencySymbol() const;
    bool GetSortComboList() const;
    int GetComboDefaultValue() const;
    int GetComboListSize() const;
    std::string GetComboListValueAt(int index) const;
    void GetComboList(std::vector<std::string>& out) const;
    void GetComboList(std::list<std::string>& out) const;
    // The last choice equal to the text (case matters), or -1.
    int FindInComboList(const std::string& text) const;
    bool IsComboListIdentical(const CValueType& other) const;
    std::uint32_t GetComboLookUpColumnID() const { return 0; }

    bool GetIncludeNumberType() const { return IsNumeric() && m_Switch.Has(VTS_NUMBER_TYPE); }
    bool GetIncludeNumberDelimiter() const { return IsNumeric() && m_Switch.Has(VTS_DELIMITER); }
    bool GetIncludeNumberPrecision() const { return IsNumeric() && m_Switch.Has(VTS_PRECISION); }
    bool GetIncludeNumberGrouping() const { return IsNumeric() && m_Switch.Has(VTS_GROUPING); }
    bool GetIncludeNumberGroupingSymbol() const { return IsNumeric() && m_Switch.Has(VTS_GROUPING_SYMBOL); }
    bool GetIncludeCurrencySymbol() const;
    bool GetIncludeSortComboList() const { return IsCombo() && m_Switch.Has(VTS_SORT); }
    bool GetIncludeComboList() const { return IsCombo() && m_Switch.Has(VTS_COMBO_LIST); }
    bool GetIncludeComboDefaultValue() const { return IsCombo() && m_Switch.Has(VTS_COMBO_DEFAULT); }
    bool GetIncludeComboLookUpColumnID() const { return false; }

    // A change of type drops every other part.
    CValueType& SetValueType(EValueType eType);
    CValueType& SetIncludeValueType(bool bInclude);
    // Only on a numeric type.
    CValueType& SetNumberType(ENumberType eType);
    CValueType& SetNumberDelimiter(char c);
    CValueType& SetNumberGroupingSymbol(char c);
    CValueType& SetNumberPrecision(int n);
    CValueType& SetNumberGrouping(int n);
    CValueType& SetCurrencySymbol(ECurrencySymbol e);
    CValueType& SetSortComboList(bool bSort);
    CValueType& SetComboDefaultValue(int n);
    CValueType& SetComboLookUpColumnID(std::uint32_t id);
    CValueType& SetIncludeNumberType(bool bInclude);
    CValueType& SetIncludeNumberDelimiter(bool bInclude);
    CValueType& SetIncludeNumberPrecision(bool bInclude);
    CValueType& SetIncludeNumberGrouping(bool bInclude);
    CValueType& SetIncludeNumberGroupingSymbol(bool bInclude);
    CValueType& SetIncludeCurrencySymbol(bool bInclude);
    CValueType& SetIncludeSortComboList(bool bInclude);
    CValueType& SetIncludeComboDefaultValue(bool bInclude);
    CValueType& SetIncludeComboLookUpColumnID(bool bInclude);
    // Turning the list on or off empties it.
    CValueType& SetIncludeComboList(bool bInclude);
    CValueType& SetComboList(const std::vector<std::string>& list, bool bChangeType);
    CValueType& SetComboList(const std::list<std::string>& list, bool bChangeType);

    bool ChangeProperty(const CValueType& source, EDBValueModifyType eModifyType);

    bool operator==(const CValueType& other) const;
    bool operator!=(const CValueType& other) const { return !(*this == other); }

    const CValueTypeSwitch& GetSwitch() const { return m_Switch; }

    // Every part as stored, whatever the switches say: for importers that
    // carry a value type bit for bit.
    struct CStoredParts {
        std::uint16_t nSwitch = 0;
        std::uint32_t nPacked = 0;
        char cDelimiter = 0;
        char cGroupingSymbol = 0;
        std::int16_t nCurrencySymbol = 0;
        std::vector<std::string> comboList;
        std::int32_t nComboDefault = -1;
        std::uint32_t nLookUpColumn = 0;
    };
    CStoredParts GetStoredParts() const;
    void SetStoredParts(const CStoredParts& parts);

    // Raise the stream helper's errors; a choice count beyond the stream
    // raises before anything is allocated.
    virtual void Save(CQBXStreamHelper& sh) const;
    virtual void Load(CQBXStreamHelper& sh);

private:
    bool IsNumeric() const { return GetIncludeValueType() && GetValueType() == cpvtNumeric; }
    bool IsCombo() const { return GetIncludeValueType() && GetValueType() == cpvtCombo; }
    unsigned Packed(int shift, unsigned mask) const { return (m_nPacked >> shift) & mask; }
    void SetPacked(int shift, unsigned mask, unsigned value);
    void CheckNumeric() const;
    void CheckCombo() const;
    void TakeComboList(std::vector<std::string> list, bool bChangeType);

    CValueTypeSwitch m_Switch;
    std::uint32_t m_nPacked = 0;
    char m_cDelimiter = 0;
    char m_cGroupingSymbol = 0;
    ECurrencySymbol m_eCurrencySymbol = cpcsNone;
    std::vector<std::string> m_ComboList;
    std::int32_t m_nComboDefault = -1;
    std::uint32_t m_nLookUpColumn = 0;
};
