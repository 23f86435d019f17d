#include "corestore/kinds/ValueType.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/kinds/DBImageField.h"

namespace {

constexpr const char* kSource = "DBValue";

constexpr int kTypeShift = 0, kNumberTypeShift = 4, kPrecisionShift = 8, kGroupingShift = 12, kSortShift = 15;

}  // namespace

void CValueTypeSwitch::Load(CQBXStreamHelper& sh)
{
    std::int16_t all = 0;
    sh >> all;
    m_nAll = static_cast<std::uint16_t>(all);
}

void CValueTypeSwitch::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int16_t>(m_nAll);
}

CValueType& CValueType::Clear()
{
    *this = CValueType();
    return *this;
}

void CValueType::SetPacked(int shift, unsigned mask, unsigned value)
{
    m_nPacked = (m_nPacked & ~(mask << shift)) | ((value & mask) << shift);
}

EValueType CValueType::GetValueType() const
{
    return GetIncludeValueType() ? static_cast<EValueType>(Packed(kTypeShift, 0xF)) : cpvtCommon;
}

NODETYPE CValueType::GetNodeType() const
{
    if (!GetIncludeValueType())
        return NT_DBFIELD_24;
    switch (GetValueType()) {
    case cpvtText: return static_cast<NODETYPE>(15);
    case cpvtDate: return static_cast<NODETYPE>(21);
    case cpvtNumeric: return static_cast<NODETYPE>(GetNumberType() == cpntCurrency ? 17 : 16);
    case cpvtCombo: return static_cast<NODETYPE>(19);
    case cpvtCheck: return static_cast<NODETYPE>(20);
    case cpvtImage: return NT_DBFIELD_IMAGE;
    default: return NT_DBFIELD_24;
    }
}

ENumberType CValueType::GetNumberType() const
{
    return GetIncludeNumberType() ? static_cast<ENumberType>(Packed(kNumberTypeShift, 0xF)) : cpntGeneral;
}

int CValueType::GetNumberPrecision() const
{
    if (GetIncludeNumberPrecision())
        return static_cast<int>(Packed(kPrecisionShift, 0xF));
    return IsNumeric() && GetNumberType() == cpntCurrency ? 2 : 3;
}

char CValueType::GetNumberDelimiter() const
{
    return GetIncludeNumberDelimiter() ? m_cDelimiter : ',';
}

int CValueType::GetNumberGrouping() const
{
    return GetIncludeNumberGrouping() ? static_cast<int>(Packed(kGroupingShift, 0x7)) : 0;
}

char CValueType::GetNumberGroupingSymbol() const
{
    return GetIncludeNumberGroupingSymbol() ? m_cGroupingSymbol : ',';
}

bool CValueType::GetIncludeCurrencySymbol() const
{
    return IsNumeric() && GetNumberType() == cpntCurrency && m_Switch.Has(VTS_CURRENCY);
}

ECurrencySymbol CValueType::GetCurrencySymbol() const
{
    return GetIncludeCurrencySymbol() ? m_eCurrencySymbol : cpcsNone;
}

bool CValueType::GetSortComboList() const
{
    return GetIncludeSortComboList() && Packed(kSortShift, 1) != 0;
}

int CValueType::GetComboDefaultValue() const
{
    return GetIncludeComboDefaultValue() ? m_nComboDefault : -1;
}

int CValueType::GetComboListSize() const
{
    return GetIncludeComboList() ? static_cast<int>(m_ComboList.size()) : 0;
}

std::string CValueType::GetComboListValueAt(int index) const
{
    if (index < 0 || index >= GetComboListSize())
        return {};
    return m_ComboList[static_cast<std::size_t>(index)];
}

void CValueType::GetComboList(std::vector<std::string>& out) const
{
    out.clear();
    if (GetIncludeComboList())
        out = m_ComboList;
}

void CValueType::GetComboList(std::list<std::string>& out) const
{
    out.clear();
    if (GetIncludeComboList())
        out.assign(m_ComboList.begin(), m_ComboList.end());
}

int CValueType::FindInComboList(const std::string& text) const
{
    for (int i = GetComboListSize() - 1; i >= 0; --i) {
        if (m_ComboList[static_cast<std::size_t>(i)] == text)
            return i;
    }
    return -1;
}

bool CValueType::IsComboListIdentical(const CValueType& other) const
{
    return GetIncludeComboList() && other.GetIncludeComboList() && m_ComboList == other.m_ComboList;
}

CValueType& CValueType::SetValueType(EValueType eType)
{
    if (GetIncludeValueType() && GetValueType() == eType)
        return *this;
    m_Switch.SetAll(VTS_TYPE);
    SetPacked(kTypeShift, 0xF, static_cast<unsigned>(eType));
    return *this;
}

CValueType& CValueType::SetIncludeValueType(bool bInclude)
{
    if (bInclude)
        m_Switch.Set(VTS_TYPE, true);
    else
        m_Switch.ClearAll();
    return *this;
}

// The setters store their part all the same when the type does not fit: the
// assertion tells of the caller's mistake, the stored part stays unread.
void CValueType::CheckNumeric() const
{
    if (!GetIncludeValueType())
        corestore::Assert("GetIncludeValueType ()", kSource, __LINE__);
    else if (GetValueType() != cpvtNumeric)
        corestore::Assert("GetValueType () == cpvtNumeric", kSource, __LINE__);
}

void CValueType::CheckCombo() const
{
    if (!GetIncludeValueType())
        corestore::Assert("GetIncludeValueType ()", kSource, __LINE__);
    else if (GetValueType() != cpvtCombo)
        corestore::Assert("GetValueType () == cpvtCombo", kSource, __LINE__);
}

CValueType& CValueType::SetNumberType(ENumberType eType)
{
    if (!IsNumeric())
        return *this;
    m_Switch.Set(VTS_NUMBER_TYPE, true);
    SetPacked(kNumberTypeShift, 0xF, static_cast<unsigned>(eType));
    return *this;
}

CValueType& CValueType::SetNumberDelimiter(char c)
{
    CheckNumeric();
    m_Switch.Set(VTS_DELIMITER, true);
    m_cDelimiter = c;
    return *this;
}

CValueType& CValueType::SetNumberGroupingSymbol(char c)
{
    CheckNumeric();
    m_Switch.Set(VTS_GROUPING_SYMBOL, true);
    m_cGroupingSymbol = c;
    return *this;
}

CValueType& CValueType::SetNumberPrecision(int n)
{
    CheckNumeric();
    m_Switch.Set(VTS_PRECISION, true);
    SetPacked(kPrecisionShift, 0xF, static_cast<unsigned>(n));
    return *this;
}

CValueType& CValueType::SetNumberGrouping(int n)
{
    CheckNumeric();
    m_Switch.Set(VTS_GROUPING, true);
    SetPacked(kGroupingShift, 0x7, static_cast<unsigned>(n));
    return *this;
}

CValueType& CValueType::SetCurrencySymbol(ECurrencySymbol e)
{
    CheckNumeric();
    if (GetNumberType() != cpntCurrency)
        corestore::Assert("GetNumberType () == cpntCurrency", kSource, __LINE__);
    m_Switch.Set(VTS_CURRENCY, true);
    m_eCurrencySymbol = e;
    return *this;
}

CValueType& CValueType::SetSortComboList(bool bSort)
{
    CheckCombo();
    m_Switch.Set(VTS_SORT, true);
    SetPacked(kSortShift, 1, bSort ? 1 : 0);
    return *this;
}

CValueType& CValueType::SetComboDefaultValue(int n)
{
    CheckCombo();
    m_Switch.Set(VTS_COMBO_DEFAULT, true);
    m_nComboDefault = n;
    return *this;
}

CValueType& CValueType::SetComboLookUpColumnID(std::uint32_t id)
{
    CheckCombo();
    m_Switch.Set(VTS_LOOKUP, true);
    m_nLookUpColumn = id;
    return *this;
}

#define QBX_INCLUDE_SETTER(Name, Mask, Check)                                                                  \
    CValueType& CValueType::Name(bool bInclude)                                                                \
    {                                                                                                          \
        if (bInclude)                                                                                          \
            Check();                                                                                           \
        m_Switch.Set(Mask, bInclude);                                                                          \
        return *this;                                                                                          \
    }
QBX_INCLUDE_SETTER(SetIncludeNumberType, VTS_NUMBER_TYPE, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeNumberDelimiter, VTS_DELIMITER, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeNumberPrecision, VTS_PRECISION, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeNumberGrouping, VTS_GROUPING, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeNumberGroupingSymbol, VTS_GROUPING_SYMBOL, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeCurrencySymbol, VTS_CURRENCY, CheckNumeric)
QBX_INCLUDE_SETTER(SetIncludeSortComboList, VTS_SORT, CheckCombo)
QBX_INCLUDE_SETTER(SetIncludeComboDefaultValue, VTS_COMBO_DEFAULT, CheckCombo)
QBX_INCLUDE_SETTER(SetIncludeComboLookUpColumnID, VTS_LOOKUP, CheckCombo)
#undef QBX_INCLUDE_SETTER

CValueType& CValueType::SetIncludeComboList(bool bInclude)
{
    if (bInclude && !IsCombo())
        corestore::Assert("GetIncludeValueType () && GetValueType () == cpvtCombo || !bInclude", kSource, __LINE__);
    if (m_Switch.Has(VTS_COMBO_LIST) == bInclude)
        return *this;
    m_Switch.Set(VTS_COMBO_LIST, bInclude);
    m_ComboList.clear();
    return *this;
}

void CValueType::TakeComboList(std::vector<std::string> list, bool bChangeType)
{
    if (GetIncludeValueType() && GetValueType() != cpvtCombo && !bChangeType)
        return;
    if (!GetIncludeValueType() || GetValueType() != cpvtCombo) {
        m_Switch.ClearAll();
        m_Switch.Set(VTS_TYPE, true);
        SetPacked(kTypeShift, 0xF, cpvtCombo);
    }
    SetIncludeComboList(true);
    m_ComboList = std::move(list);
}

CValueType& CValueType::SetComboList(const std::vector<std::string>& list, bool bChangeType)
{
    TakeComboList(list, bChangeType);
    return *this;
}

CValueType& CValueType::SetComboList(const std::list<std::string>& list, bool bChangeType)
{
    TakeComboList(std::vector<std::string>(list.begin(), list.end()), bChangeType);
    return *this;
}

bool CValueType::ChangeProperty(const CValueType& source, EDBValueModifyType eModifyType)
{
    if (eModifyType == 3) {
        corestore::Assert("false", kSource, __LINE__);
        return false;
    }
    if (eModifyType > cpIntersect) {
        corestore::Assert("eModifyType == cpOverride || eModifyType == cpApplyNew", kSource, __LINE__);
        if (GetIncludeValueType() && source.GetIncludeValueType())
            return false;
    }
    if (eModifyType == cpCopyAll || (eModifyType != cpIntersect && !GetIncludeValueType())) {
        *this = source;
        return true;
    }
    if (eModifyType == cpIntersect) {
        if (!source.GetIncludeValueType() || source.GetValueType() != GetValueType()) {
            m_Switch.ClearAll();
            return true;
        }
        auto keep = [&](std::uint16_t mask, bool bSame) {
            if (m_Switch.Has(mask) && !(source.m_Switch.Has(mask) && bSame))
                m_Switch.Set(mask, false);
        };
        // The delimiter and grouping symbol of a side that does not carry
        // them count as their default.
        const char delimiter = m_Switch.Has(VTS_DELIMITER) ? m_cDelimiter : ',';
        const char otherDelimiter = source.m_Switch.Has(VTS_DELIMITER) ? source.m_cDelimiter : ',';
        const char symbol = m_Switch.Has(VTS_GROUPING_SYMBOL) ? m_cGroupingSymbol : ',';
        const char otherSymbol = source.m_Switch.Has(VTS_GROUPING_SYMBOL) ? source.m_cGroupingSymbol : ',';
        keep(VTS_NUMBER_TYPE, GetNumberType() == source.GetNumberType());
        keep(VTS_DELIMITER, delimiter == otherDelimiter);
        keep(VTS_GROUPING_SYMBOL, symbol == otherSymbol);
        keep(VTS_PRECISION, GetNumberPrecision() == source.GetNumberPrecision());
        keep(VTS_GROUPING, GetNumberGrouping() == source.GetNumberGrouping());
        keep(VTS_CURRENCY, m_eCurrencySymbol == source.m_eCurrencySymbol);
        keep(VTS_SORT, GetSortComboList() == source.GetSortComboList());
        if (m_Switch.Has(VTS_COMBO_LIST) && !IsComboListIdentical(source)) {
            m_Switch.Set(VTS_COMBO_LIST, false);
            m_ComboList.clear();
        }
        keep(VTS_COMBO_DEFAULT, m_nComboDefault == source.m_nComboDefault);
        return false;
    }
    // cpApplyNew and cpOverride.
    if (!source.GetIncludeValueType())
        return true;
    if (source.GetValueType() != GetValueType()) {
        if (eModifyType == cpOverride)
            *this = source;
        return true;
    }
    const bool bOverride = eModifyType == cpOverride;
    auto take = [&](std::uint16_t mask, auto assign) {
        if (source.m_Switch.Has(mask) && (bOverride || !m_Switch.Has(mask))) {
            assign();
            m_Switch.Set(mask, true);
        }
    };
    take(VTS_NUMBER_TYPE, [&] { SetPacked(kNumberTypeShift, 0xF, source.Packed(kNumberTypeShift, 0xF)); });
    take(VTS_DELIMITER, [&] { m_cDelimiter = source.m_cDelimiter; });
    take(VTS_PRECISION, [&] { SetPacked(kPrecisionShift, 0xF, source.Packed(kPrecisionShift, 0xF)); });
    take(VTS_GROUPING, [&] { SetPacked(kGroupingShift, 0x7, source.Packed(kGroupingShift, 0x7)); });
    take(VTS_GROUPING_SYMBOL, [&] { m_cGroupingSymbol = source.m_cGroupingSymbol; });
    take(VTS_CURRENCY, [&] { m_eCurrencySymbol = source.m_eCurrencySymbol; });
    take(VTS_SORT, [&] { SetPacked(kSortShift, 1, source.Packed(kSortShift, 1)); });
    take(VTS_COMBO_LIST, [&] { m_ComboList = source.m_ComboList; });
    take(VTS_COMBO_DEFAULT, [&] { m_nComboDefault = source.m_nComboDefault; });
    return true;
}

bool CValueType::operator==(const CValueType& other) const
{
    if (!(m_Switch == other.m_Switch))
        return false;
    const auto has = [&](std::uint16_t mask) { return m_Switch.Has(mask); };
    if (has(VTS_TYPE) && Packed(kTypeShift, 0xF) != other.Packed(kTypeShift, 0xF))
        return false;
    if (has(VTS_NUMBER_TYPE) && Packed(kNumberTypeShift, 0xF) != other.Packed(kNumberTypeShift, 0xF))
        return false;
    if (has(VTS_DELIMITER) && m_cDelimiter != other.m_cDelimiter)
        return false;
    if (has(VTS_PRECISION) && Packed(kPrecisionShift, 0xF) != other.Packed(kPrecisionShift, 0xF))
        return false;
    if (has(VTS_GROUPING) && Packed(kGroupingShift, 0x7) != other.Packed(kGroupingShift, 0x7))
        return false;
    if (has(VTS_GROUPING_SYMBOL) && m_cGroupingSymbol != other.m_cGroupingSymbol)
        return false;
    if (has(VTS_CURRENCY) && m_eCurrencySymbol != other.m_eCurrencySymbol)
        return false;
    if (has(VTS_SORT) && Packed(kSortShift, 1) != other.Packed(kSortShift, 1))
        return false;
    if (has(VTS_COMBO_LIST) && m_ComboList != other.m_ComboList)
        return false;
    if (has(VTS_COMBO_DEFAULT) && m_nComboDefault != other.m_nComboDefault)
        return false;
    if (has(VTS_LOOKUP) && m_nLookUpColumn != other.m_nLookUpColumn)
        return false;
    return true;
}

void CValueType::Save(CQBXStreamHelper& sh) const
{
    m_Switch.Save(sh);
    sh << static_cast<std::int32_t>(m_nPacked);
    if (!GetIncludeValueType())
        return;
    const EValueType eType = GetValueType();
    if (eType == cpvtNumeric) {
        if (m_Switch.Has(VTS_DELIMITER))
            sh << m_cDelimiter;
        if (m_Switch.Has(VTS_GROUPING_SYMBOL))
            sh << m_cGroupingSymbol;
        if (m_Switch.Has(VTS_NUMBER_TYPE) && Packed(kNumberTypeShift, 0xF) == cpntCurrency && m_Switch.Has(VTS_CURRENCY))
            sh << static_cast<std::int16_t>(m_eCurrencySymbol);
    } else if (eType == cpvtCombo) {
        if (m_Switch.Has(VTS_COMBO_LIST)) {
            sh << static_cast<std::int32_t>(m_ComboList.size());
            for (const std::string& choice : m_ComboList)
                sh << choice;
        }
        if (m_Switch.Has(VTS_COMBO_DEFAULT))
            sh << static_cast<std::int32_t>(m_nComboDefault);
    }
}

void CValueType::Load(CQBXStreamHelper& sh)
{
    m_Switch.Load(sh);
    std::int32_t packed = 0;
    sh >> packed;
    m_nPacked = static_cast<std::uint32_t>(packed);
    m_nLookUpColumn = 0;
    m_nComboDefault = -1;
    if (!GetIncludeValueType())
        return;
    const EValueType eType = GetValueType();
    if (eType == cpvtNumeric) {
        if (m_Switch.Has(VTS_DELIMITER))
            sh >> m_cDelimiter;
        if (m_Switch.Has(VTS_GROUPING_SYMBOL))
            sh >> m_cGroupingSymbol;
        if (m_Switch.Has(VTS_NUMBER_TYPE) && Packed(kNumberTypeShift, 0xF) == cpntCurrency && m_Switch.Has(VTS_CURRENCY)) {
            std::int16_t symbol = 0;
            sh >> symbol;
            m_eCurrencySymbol = static_cast<ECurrencySymbol>(symbol);
        }
    } else if (eType == cpvtCombo) {
        if (m_Switch.Has(VTS_COMBO_LIST)) {
            std::int32_t n = 0;
            sh >> n;
            // Every choice takes at least its four-byte length.
            corestore::RaiseUnless(n >= 0 && static_cast<std::uint64_t>(n) * 4 <= sh.GetRemaining(),
                                   "n >= 0 && n * 4 <= remaining", "The choice count of a value type is damaged",
                                   kSource);
            std::vector<std::string> list(static_cast<std::size_t>(n));
            for (std::string& choice : list)
                sh >> choice;
            m_ComboList = std::move(list);
        }
        if (m_Switch.Has(VTS_COMBO_DEFAULT)) {
            std::int32_t n = 0;
            sh >> n;
            m_nComboDefault = n;
        }
    }
}

CValueType::CStoredParts CValueType::GetStoredParts() const
{
    CStoredParts parts;
    parts.nSwitch = m_Switch.GetAll();
    parts.nPacked = m_nPacked;
    parts.cDelimiter = m_cDelimiter;
    parts.cGroupingSymbol = m_cGroupingSymbol;
    parts.nCurrencySymbol = static_cast<std::int16_t>(m_eCurrencySymbol);
    parts.comboList = m_ComboList;
    parts.nComboDefault = m_nComboDefault;
    parts.nLookUpColumn = m_nLookUpColumn;
    return parts;
}

void CValueType::SetStoredParts(const CStoredParts& parts)
{
    m_Switch.SetAll(parts.nSwitch);
    m_nPacked = parts.nPacked;
    m_cDelimiter = parts.cDelimiter;
    m_cGroupingSymbol = parts.cGroupingSymbol;
    m_eCurrencySymbol = static_cast<ECurrencySymbol>(parts.nCurrencySymbol);
    m_ComboList = parts.comboList;
    m_nComboDefault = parts.nComboDefault;
    m_nLookUpColumn = parts.nLookUpColumn;
}
