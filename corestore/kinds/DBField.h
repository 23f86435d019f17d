// CDBField: one column of a form or a database, one class for every field
// kind (NT_DBFIELD_FIRST to NT_DBFIELD_LAST_RUN, and NT_DBFIELD_24), told its
// kind by the factory. It keeps one value per record of its form, in record
// order, and a default value that new records copy and that carries the
// field's value type (its combo list and number format); a field of kind
// NT_DBFIELD_24 lets each value keep a type of its own.
//
// Values block (little-endian): text default text, int32 incremental value,
// the default value's record, int32 count, count value records.
// Content (node stream): the element's content, int32 size in grid (a value
// below 1 reads as 80), byte label position, and from version 1102 the
// values block. Up to version 1102 the common data end with int32 kind,
// int32 field flags and the values block again; from 1103 the kind and the
// flags travel in the item tree. The model's thread uses fields.
#pragma once

#include "corestore/kinds/DBValue.h"
#include "corestore/tree/Element.h"

#include <cstdint>
#include <string>
#include <vector>

// The field's values, one per record.
class CaDBValue : public std::vector<CDBValue> {
public:
    // The index of that very value object, or -1.
    int GetDBValuePosition(const CDBValue* pValue) const;
};

enum FieldLabelPos : std::uint8_t { flpNone = 0, flpTop = 1, flpLeft = 2 };

class CDBField : public CElement {
public:
    // Field flags.
    enum : std::uint32_t {
        FF_CURRENT_DATE = 0x1,    // a new record of a date field gets today's date
        FF_NOT_NULL = 0x2,        // empty values are not allowed
        FF_INCREMENTAL = 0x4,     // new records take automatic numbers
        FF_UNIQUE_KEY = 0x8,      // no default text for new records
        FF_SKIP_SEARCH = 0x10,
    };

    CDBField() = default;
    explicit CDBField(const CQBXID& id) : CElement(id) {}
    CDBField(const CDBField& other);

    CNode* Duplicate() const override;
    NODETYPE GetNodeType() const override { return m_Type; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    // Converts the values to the kind's value type (not for NT_DBFIELD_24).
    bool SetNodeType(NODETYPE type);
    std::string NodeTypeName() const override;
    static std::string NodeTypeNameStatic() { return "Database Field"; }
    static std::string NodeTypeNameStatic(NODETYPE) { return "Field"; }
    bool IsField() const override { return true; }
    bool IsExpandable() const override { return false; }
    CNode* GetNodeForView() override { return GetParent(); }
    bool CanBeSentToRecycleBin() const override { return false; }
    bool CanBeHotSpot() const override { return false; }
    bool CanBePinUp() const override { return false; }
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CDBField); }
    // The record's value, unless the search skips fields marked so and this
    // one is; a field as an item offers nothing.
    using CElement::FillSearchKeyBody;
    bool FillSearchKeyBody(int iRecord, CSearchKey& key);

    static CValueType NodeType2DBValueType(NODETYPE type);
    static NODETYPE DBValueType2NodeType(const CValueType& type) { return type.GetNodeType(); }

    // --- Values ---------------------------------------------------------------------
    bool IsInDatabase() const;
    int GetCountRecord() const { return static_cast<int>(m_Values.size()); }
    CaDBValue& GetaDBValue();
    const CaDBValue& GetaDBValue() const { return m_Values; }
    int GetDBValuePosition(const CDBValue* pValue) const { return m_Values.GetDBValuePosition(pValue); }
    // The value of the record, or the default value outside the records.
    const CDBValue& GetDBValue(int nRecord) const;
    const CDBValue& GetDefaultDBValue() const { return m_DefaultValue; }
    CDBValue& GetDefaultDBValue() { return m_DefaultValue; }
    bool SetDefaultDBValue(const CDBValue& value);
    // The record's value; marks the field dirty and notifies EP_ITEM_DATA.
    bool SetDBValue(int nRecord, const CDBValue& value);
    // Count copies of the default value at the position, given their
    // new-record values (InsertValueRaw: nothing more).
    void InsertValue(int nPos, int nCount);
    void InsertValueRaw(int nPos, int nCount);
    // A negative count removes to the end.
    void RemoveValue(int nPos, int nCount);
    // One value per record: appends new records' values or drops the last.
    void AdjustSize(int nRecords);
    void AssignDefaultValue(int nPos, int nCount);
    // Gives the field and every value the new choices; oldIndexes[i] is the
    // former index of choice i (-1 for a new one).
    bool ChangeAllComboValue(const std::vector<std::string>& choices, const std::vector<std::int32_t>& oldIndexes,
                             int nDefault, bool bSort);

    // --- Layout and text ------------------------------------------------------------
    int GetSizeInGrid() const { return m_nSizeInGrid; }
    void SetSizeInGrid(int nSize);
    FieldLabelPos GetLabelPos() const { return m_eLabelPos; }
    void SetLabelPos(FieldLabelPos ePos);
    int GetMaxTextLength() const;
    void GetMaxFieldLengthAndPrecision(int& nLength, int& nPrecision) const;
    // The first value whose text breaks a line anywhere but at its end, or -1.
    int ContainsCRLF() const;

    // --- Flags --------------------------------------------------------------------------
    std::uint32_t GetFieldFlags() const { return m_nFlags; }
    void SetFieldFlags(std::uint32_t flags) { m_nFlags = flags; }
    bool GetIncludeCurrentDateForNewRecord() const { return (m_nFlags & FF_CURRENT_DATE) != 0; }
    void SetIncludeCurrentDateForNewRecord(bool b) { SetFlag(FF_CURRENT_DATE, b); }
    bool GetAllowNull() const { return (m_nFlags & FF_NOT_NULL) == 0; }
    void SetAllowNull(bool b) { SetFlag(FF_NOT_NULL, !b); }
    bool GetIncludeIncrementalValue() const { return (m_nFlags & FF_INCREMENTAL) != 0; }
    void SetIncludeIncrementalValue(bool b) { SetFlag(FF_INCREMENTAL, b); }
    bool GetUniqueKey() const { return (m_nFlags & FF_UNIQUE_KEY) != 0; }
    void SetUniqueKey(bool b) { SetFlag(FF_UNIQUE_KEY, b); }
    bool GetSkipSearch() const { return (m_nFlags & FF_SKIP_SEARCH) != 0; }
    void SetSkipSearch(bool b);
    const std::string& GetDefaultValue() const { return m_sDefaultValue; }
    void SetDefaultValue(const std::string& text) { m_sDefaultValue = text; }
    int GetIncrementalValue() const { return m_nIncrementalValue; }
    void SetIncrementalValue(int n) { m_nIncrementalValue = n; }

    // The other field's data; a field that has a kind keeps it and converts
    // the copied values. Without values the field has none: for a copy
    // that takes a few rows of the source's values itself.
    void Copy(const CDBField& source, bool bValues = true);
    // The source's element data (caption and all), then Copy; raises "bRes"
    // when the element data cannot be copied.
    bool CopyFieldData(const CDBField& source, bool bValues = true);

    // --- Streams ------------------------------------------------------------------------
    void SaveValues(CQBXStreamHelper& sh);
    // A count beyond the stream raises before anything is allocated.
    void LoadValues(CQBXStreamHelper& sh);
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

private:
    void SetFlag(std::uint32_t mask, bool on) { m_nFlags = on ? m_nFlags | mask : m_nFlags & ~mask; }
    void MendMissingValues();
    // The values, loaded first.
    const CaDBValue& Loaded() const { return const_cast<CDBField*>(this)->GetaDBValue(); }

    int m_nSizeInGrid = 80;
    FieldLabelPos m_eLabelPos = flpLeft;
    CaDBValue m_Values;
    CDBValue m_DefaultValue;
    NODETYPE m_Type = static_cast<NODETYPE>(0);
    std::uint32_t m_nFlags = 0;
    std::string m_sDefaultValue;
    std::int32_t m_nIncrementalValue = -1;
};
