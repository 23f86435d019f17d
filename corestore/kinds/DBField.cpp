/*
 * Keeps one column of a database or form: a value for each record, plus a default value that
 * serves as pattern for new records and as the answer for record numbers out of range. Methods
 * that change the list of values call MakeSureLoaded first, since the content may not have been
 * read yet. InsertValue, RemoveValue and AdjustSize keep the list in step with the records, and
 * SetNodeType and ChangeAllComboValue convert the values when the kind or the choices change.
 * SaveValues and LoadValues are shared by two stream layouts, chosen by the stream version.
 */
#include "corestore/kinds/DBField.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/FormBase.h"
#include "platform/logbook/logbook.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "DBField";

// Properties notified by the field.
constexpr int kPropertyLabelPos = 2;
constexpr int kPropertySizeInGrid = 18;
constexpr int kPropertyValue = 48;

bool BreaksInside(const std::string& text, char c)
{
    // Looking at the first occurrence is enough: if that one is the last character, there is none
    // further in. "a\nb" gives true, "ab\n" gives false.
    const std::size_t at = text.find(c);
    return at != std::string::npos && at + 1 != text.size();
}

}  // namespace

int CaDBValue::GetDBValuePosition(const CDBValue* pValue) const
{
    for (std::size_t i = 0; i < size(); ++i) {
        // Addresses are compared, not contents, so an equal copy gives -1. The pointer must be
        // fresh, because inserting or removing values can move the elements.
        if (&(*this)[i] == pValue)
            return static_cast<int>(i);
    }
    return -1;
}

CDBField::CDBField(const CDBField& other) : CElement(other)
{
    Copy(other);
}

CNode* CDBField::Duplicate() const
{
    // Loading has to come before the copy constructor, whose base part is copied before Copy gets
    // to load the source.
    const_cast<CDBField*>(this)->MakeSureLoaded();
    return new CDBField(*this);
}

std::string CDBField::NodeTypeName() const
{
    return IsInDatabase() ? "Database Field" : "Form Field";
}

bool CDBField::IsInDatabase() const
{
    // A field without a parent counts as a form field.
    const CNode* pParent = GetParent();
    return pParent && (pParent->GetNodeType() == NT_DATABASE || pParent->GetNodeType() == NT_DATABASE_27);
}

CValueType CDBField::NodeType2DBValueType(NODETYPE type)
{
    CValueType t;
    t.SetIncludeValueType(true);
    // Switched as int because several kinds are given by number only. 16 and 17 are both numeric,
    // 17 with the currency format added; a kind not listed becomes cpvtCommon.
    switch (static_cast<int>(type)) {
    case 15: t.SetValueType(cpvtText); break;
    case 16: t.SetValueType(cpvtNumeric); break;
    case 17: t.SetValueType(cpvtNumeric).SetNumberType(cpntCurrency); break;
    case NT_DBFIELD_IMAGE: t.SetValueType(cpvtImage); break;
    case 19: t.SetValueType(cpvtCombo); break;
    case 20: t.SetValueType(cpvtCheck); break;
    case 21: t.SetValueType(cpvtDate); break;
    default: t.SetValueType(cpvtCommon); break;
    }
    return t;
}

bool CDBField::SetNodeType(NODETYPE type)
{
    if (type == m_Type)
        return true;
    m_Type = type;
    m_DefaultValue.SetValueTypeAll(NodeType2DBValueType(type), false);
    // For this kind the stored values stay as they are; only the type and the default change.
    if (type == NT_DBFIELD_24)
        return true;
    // The default is the pattern applied to the records below. Its value is switched off first, so
    // that they take over its type and not its content.
    m_DefaultValue.SetIncludeValue(false);
    for (CDBValue& value : m_Values) {
        if (value.GetNodeType() == type)
            continue;
        value.ChangeProperty(m_DefaultValue, cpOverride);
        // A record left without a value becomes an unticked check box, so that it has a definite
        // state.
        if (value.GetIncludeValueType() && value.GetValueType() == cpvtCheck && !value.GetIncludeValue()) {
            value.SetIncludeValueType(true);
            value.SetCheckValue(false, false);
        }
    }
    return true;
}

CaDBValue& CDBField::GetaDBValue()
{
    // The caller gets the live list. Changes made through it are neither marked dirty nor notified
    // here, as SetDBValue would do.
    MakeSureLoaded();
    return m_Values;
}

const CDBValue& CDBField::GetDBValue(int nRecord) const
{
    const_cast<CDBField*>(this)->MakeSureLoaded();
    // Any number out of range, such as -1, means the default value. The reference returned for a
    // record lasts only until values are inserted or removed.
    if (nRecord < 0 || nRecord >= GetCountRecord())
        return m_DefaultValue;
    return m_Values[static_cast<std::size_t>(nRecord)];
}

bool CDBField::SetDefaultDBValue(const CDBValue& value)
{
    // Only stores the value; setting the default through SetDBValue with a record out of range
    // also marks the field dirty and notifies.
    m_DefaultValue = value;
    return true;
}

bool CDBField::SetDBValue(int nRecord, const CDBValue& value)
{
    MakeSureLoaded();
    // The same rule as in GetDBValue, so what is set under a number is also what is read back
    // under it.
    if (nRecord < 0 || nRecord >= GetCountRecord())
        m_DefaultValue = value;
    else
        m_Values[static_cast<std::size_t>(nRecord)] = value;
    SetDirty(true, true, true);
    NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(kPropertyValue));
    return true;
}

void CDBField::InsertValueRaw(int nPos, int nCount)
{
    MakeSureLoaded();
    if (nCount <= 0)
        return;
    // A position past the end appends: with 3 records, position 10 becomes 3.
    nPos = std::clamp(nPos, 0, GetCountRecord());
    m_Values.insert(m_Values.begin() + nPos, static_cast<std::size_t>(nCount), m_DefaultValue);
    // The values are stored with the field: a value count changed must be
    // saved, or the file keeps fewer values than records.
    SetDirty(true, true, true);
}

void CDBField::InsertValue(int nPos, int nCount)
{
    InsertValueRaw(nPos, nCount);
    // The count has grown by nCount, so taking it off again gives the position InsertValueRaw
    // used. With 3 records and InsertValue(10, 2), the count is now 5 and the position 5 - 2 = 3.
    if (nCount > 0)
        AssignDefaultValue(std::clamp(nPos, 0, GetCountRecord() - nCount), nCount);
}

void CDBField::RemoveValue(int nPos, int nCount)
{
    MakeSureLoaded();
    if (nPos < 0 || nPos >= GetCountRecord())
        return;
    // A negative count removes everything from nPos on, and one too large stops at the end. With 5
    // records, RemoveValue(3, -1) erases records 3 and 4.
    const int nEnd = nCount < 0 ? GetCountRecord() : std::min(GetCountRecord(), nPos + nCount);
    if (nEnd <= nPos)
        return;
    m_Values.erase(m_Values.begin() + nPos, m_Values.begin() + nEnd);
    SetDirty(true, true, true);
}

void CDBField::AdjustSize(int nRecords)
{
    MakeSureLoaded();
    // Missing records are filled through InsertValue, so they get the defaults of a new record and
    // use up incremental numbers. Surplus ones are cut from the end.
    if (GetCountRecord() < nRecords)
        InsertValue(GetCountRecord(), nRecords - GetCountRecord());
    else if (GetCountRecord() > nRecords)
        RemoveValue(nRecords, GetCountRecord() - nRecords);
}

void CDBField::AssignDefaultValue(int nPos, int nCount)
{
    if (nPos < 0) {
        corestore::Assert("iPos >= 0", kSource, __LINE__);
        return;
    }
    // The whole range is tested before anything is assigned, so a bad call changes no value.
    if (nPos + nCount - 1 >= GetCountRecord()) {
        corestore::Assert("iPos + nCount - 1 < nSize", kSource, __LINE__);
        return;
    }
    const int kind = static_cast<int>(GetNodeType());
    for (int i = nPos; i < nPos + nCount; ++i) {
        CDBValue& value = m_Values[static_cast<std::size_t>(i)];
        // The kind decides first: a date field gets today's date or nothing, and the incremental
        // number and the default text are not considered for it.
        if (kind == 21) {
            if (GetIncludeCurrentDateForNewRecord())
                value.SetValue(Today(), true);
        } else if (kind == 19) {
            value.SetComboValue(value.GetComboDefaultValue(), false);
        } else if (GetIncludeIncrementalValue()) {
            // The counter is stored with the field and only moves forward here, so numbers of
            // removed records are not given out again. Starting at 7, three new records get 7, 8
            // and 9 and the counter stands at 10.
            value.SetIntValue(m_nIncrementalValue, false);
            ++m_nIncrementalValue;
        } else if (!GetUniqueKey() && !m_sDefaultValue.empty()) {
            // A unique key gets no default text, since the same text in each new record would not
            // be unique.
            value.SetValue(m_sDefaultValue, false);
        }
    }
}

bool CDBField::ChangeAllComboValue(const std::vector<std::string>& choices,
                                   const std::vector<std::int32_t>& oldIndexes, int nDefault, bool bSort)
{
    MakeSureLoaded();
    std::vector<std::string> oldList;
    // The old list must be fetched before the default gets the new one, because both the index map
    // and the comparison below depend on it.
    m_DefaultValue.GetComboList(oldList);
    // Turns "new choice i was old choice n" into a table from old to new, with -1 for dropped
    // choices. For old choices A, B, C, new choices C, A and old indexes 2, 0, the table is 1, -1,
    // 0. A negative old index marks a choice that is new.
    std::vector<int> map(oldList.size(), -1);
    for (std::size_t i = 0; i < choices.size() && i < oldIndexes.size(); ++i) {
        const std::int32_t nOld = oldIndexes[i];
        if (nOld < 0)
            continue;
        if (static_cast<std::size_t>(nOld) >= oldList.size()) {
            corestore::Assert("iOld < nOldCombo", kSource, __LINE__);
            continue;
        }
        map[static_cast<std::size_t>(nOld)] = static_cast<int>(i);
    }
    m_DefaultValue.SetComboList(choices, true);
    m_DefaultValue.SetComboDefaultValue(nDefault);
    m_DefaultValue.SetSortComboList(bSort);
    m_DefaultValue.SetIncludeValue(false);
    for (CDBValue& value : m_Values) {
        std::vector<std::string> list;
        value.GetComboList(list);
        if (value.GetIncludeValueType() && value.GetValueType() == cpvtCombo && value.GetIncludeComboList() &&
            list == oldList) {
            // A record whose choice was dropped gets -1 from the table; one that had no valid
            // choice before gets nDefault.
            const int nOld = value.GetComboValue();
            const int nNew = nOld >= 0 && static_cast<std::size_t>(nOld) < map.size() ? map[static_cast<std::size_t>(nOld)]
                                                                                     : nDefault;
            value.SetComboList(choices, false);
            value.SetComboValue(nNew, false);
        } else {
            // This record's list differs from the field's old one, so its index means nothing in
            // the table. Its text is taken before the list is replaced and set again afterwards.
            const std::string text = value.GetCommonValue(true);
            value.SetComboList(choices, true);
            value.SetCommonValue(text);
        }
        value.SetComboDefaultValue(nDefault);
        value.SetSortComboList(bSort);
    }
    return true;
}

void CDBField::SetSizeInGrid(int nSize)
{
    // Setting the same size again is silent, so views are not told of a change that did not
    // happen.
    if (nSize == m_nSizeInGrid)
        return;
    m_nSizeInGrid = nSize;
    NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(kPropertySizeInGrid));
}

void CDBField::SetLabelPos(FieldLabelPos ePos)
{
    if (ePos == m_eLabelPos)
        return;
    m_eLabelPos = ePos;
    NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(kPropertyLabelPos));
}

void CDBField::SetSkipSearch(bool b)
{
    SetFlag(FF_SKIP_SEARCH, b);
    SetDirty(true, true, true);
}

int CDBField::GetMaxTextLength() const
{
    // The result is at least 1, even without records. Lengths are in bytes, and one line end at
    // the close is not counted: "abc\r\n" gives 3.
    int nMax = 1;
    for (const CDBValue& value : Loaded()) {
        std::string text;
        value.GetValue(text);
        int n = static_cast<int>(text.size());
        if (n >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            n -= 2;
        nMax = std::max(nMax, n);
    }
    return nMax;
}

void CDBField::GetMaxFieldLengthAndPrecision(int& nLength, int& nPrecision) const
{
    nLength = 1;
    nPrecision = 0;
    for (const CDBValue& value : Loaded()) {
        // A negative maximum length means no limit is set, and the value's own length is used.
        // Length and precision are maximised separately and may come from different records.
        const int n = value.GetMaxLength() >= 0 ? value.GetMaxLength() : value.GetLengthByValue();
        nLength = std::max(nLength, n);
        nPrecision = std::max(nPrecision, value.GetNumberPrecision());
    }
}

int CDBField::ContainsCRLF() const
{
    const CaDBValue& values = Loaded();
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string text;
        values[i].GetValue(text);
        // The result is the index of the first such record, so 0 is a hit; callers must compare
        // with -1.
        if (BreaksInside(text, '\r') || BreaksInside(text, '\n'))
            return static_cast<int>(i);
    }
    return -1;
}

void CDBField::Copy(const CDBField& source, bool bValues)
{
    MakeSureLoaded();
    const_cast<CDBField&>(source).MakeSureLoaded();
    SetSizeInGrid(source.m_nSizeInGrid);
    if (bValues)
        m_Values = source.m_Values;
    else
        m_Values.clear();
    // A field that already has a kind keeps it, and one with kind 0 takes the source's. The
    // source's kind is still set first, because it fits the copied values and SetNodeType does
    // nothing when the kind is unchanged. Copying a field of kind 15 into one of kind 16 sets 15,
    // then converts the values to 16.
    const NODETYPE kept = m_Type == 0 ? source.m_Type : m_Type;
    m_Type = source.m_Type;
    m_sDefaultValue = source.m_sDefaultValue;
    m_nIncrementalValue = source.m_nIncrementalValue;
    m_nFlags = source.m_nFlags;
    m_DefaultValue = source.m_DefaultValue;
    m_eLabelPos = source.m_eLabelPos;
    SetNodeType(kept);
}

bool CDBField::CopyFieldData(const CDBField& source, bool bValues)
{
    const bool bRes = CElement::CopyNodeData(source, nullptr);
    corestore::RaiseUnless(bRes, "bRes", kSource);
    Copy(source, bValues);
    return bRes;
}

bool CDBField::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pField = dynamic_cast<const CDBField*>(pOther);
    // Only the default value is compared here; the records' values are left to IsSimilarTo.
    return CElement::IsDataEqual(pOther, bDeep) && pField && m_DefaultValue == pField->m_DefaultValue;
}

bool CDBField::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    const auto* pField = dynamic_cast<const CDBField*>(pOther);
    if (!pField || !CElement::IsSimilarTo(pOther, bDeep, bStrict) || !(m_DefaultValue == pField->m_DefaultValue))
        return false;
    // The comparison is one-sided: the other field may have more records. Two values match a field
    // with three that begins with the same two, but not the other way round.
    if (pField->m_Values.size() < m_Values.size())
        return false;
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        if (!(m_Values[i] == pField->m_Values[i]))
            return false;
    }
    return true;
}

// --- Streams --------------------------------------------------------------------------------

void CDBField::SaveValues(CQBXStreamHelper& sh)
{
    // LoadValues reads in exactly this order, so a change here needs the same change there.
    sh << m_sDefaultValue << m_nIncrementalValue;
    m_DefaultValue.Save(this, sh);
    sh << static_cast<std::int32_t>(m_Values.size());
    for (CDBValue& value : m_Values)
        value.Save(this, sh);
}

void CDBField::LoadValues(CQBXStreamHelper& sh)
{
    sh >> m_sDefaultValue >> m_nIncrementalValue;
    m_DefaultValue.Load(this, sh);
    std::int32_t n = 0;
    // The count is tested before anything is allocated, in 64 bits so that the product cannot
    // overflow. With 1000 bytes left, at most 125 values are accepted.
    sh >> n;
    // Every value record takes at least its eight bytes of switch and bits.
    corestore::RaiseUnless(n >= 0 && static_cast<std::uint64_t>(n) * 8 <= sh.GetRemaining(), "nValue >= 0",
                           "The value count of a field is damaged", kSource);
    // The values are read into a local list, so an error halfway leaves the former values in
    // place, though the defaults read above are already replaced.
    CaDBValue values;
    values.resize(static_cast<std::size_t>(n));
    for (CDBValue& value : values)
        value.Load(this, sh);
    m_Values = std::move(values);
    // For this kind the choices of the first record become the default's, so that new records
    // offer the same list.
    if (static_cast<int>(m_Type) == 19 && !m_Values.empty()) {
        std::vector<std::string> list;
        m_Values.front().GetComboList(list);
        m_DefaultValue.SetComboList(list, false);
    }
    MendMissingValues();
}

void CDBField::MendMissingValues()
{
    // Files written before a changed count of values was saved hold fewer
    // values than their database has records (none for a field added before
    // the first record); read so, every record shared the default value.
    // Each missing one is the default's, and the field is marked changed so
    // that the next save writes it whole. Values read before the records
    // are mended when the form has them (AdjustSize).
    const auto* form = dynamic_cast<const CFormBase*>(GetParent());
    if (!form || !form->IsDatabase() || form->GetCountRecord() <= GetCountRecord())
        return;
    // The missing values go at the end: with 10 records and 7 values, 3 are added. They are
    // inserted directly and not through InsertValue, which would assign today's date or use up
    // incremental numbers for old records.
    const auto missing = static_cast<std::size_t>(form->GetCountRecord() - GetCountRecord());
    m_Values.insert(m_Values.end(), missing, m_DefaultValue);
    _brtrace_("CDBField: %zu missing values of \"%s\" mended\n", missing, GetCaption().c_str());
    SetDirty(true, false, true);
    // A field that is not yet part of a file has no file node to mark.
    if (CNode* file = GetClosestFileNode(true))
        file->SetFileChanged();
}

void CDBField::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    sh << static_cast<std::int32_t>(m_nSizeInGrid) << static_cast<std::uint8_t>(m_eLabelPos);
    // Older streams get no values here; SaveCommonExtraData can write those. LoadContent makes the
    // same version test, as otherwise reading would lose its place.
    if (sh.GetStreamVersion() >= CSaveLoad::SV_1102)
        SaveValues(sh);
}

void CDBField::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    // Earlier builds of this program wrote fields without content.
    if (sh.GetRemaining() == 0)
        return;
    std::int32_t nSize = 0;
    std::uint8_t nLabel = 0;
    sh >> nSize >> nLabel;
    // A width below 1 would make the column unusable, so 80 is taken instead.
    m_nSizeInGrid = nSize < 1 ? 80 : nSize;
    m_eLabelPos = static_cast<FieldLabelPos>(nLabel);
    if (sh.GetStreamVersion() >= CSaveLoad::SV_1102)
        LoadValues(sh);
}

void CDBField::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // The loading side makes the same test, so for a newer stream nothing is written and nothing
    // is read.
    if (sh.GetStreamVersion() > CSaveLoad::SV_1102) {
        corestore::Assert("oSh.GetStreamVersion()<=SV_1102", kSource, __LINE__);
        return;
    }
    sh << static_cast<std::int32_t>(m_Type) << static_cast<std::int32_t>(m_nFlags);
    SaveValues(sh);
}

void CDBField::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() > CSaveLoad::SV_1102) {
        corestore::Assert("oSh.GetStreamVersion()<=SV_1102", kSource, __LINE__);
        return;
    }
    std::int32_t nType = 0, nFlags = 0;
    sh >> nType >> nFlags;
    // Assigned directly and not through SetNodeType, since the values that follow are already
    // stored in this kind. It must be set before LoadValues, which tests for kind 19.
    m_Type = static_cast<NODETYPE>(nType);
    m_nFlags = static_cast<std::uint32_t>(nFlags);
    LoadValues(sh);
}
