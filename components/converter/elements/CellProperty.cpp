#include "components/converter/elements/CellProperty.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/ElementData.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/TimeTypes.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"

#include <charconv>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CCellProperty, CObject, 0)
QBX_IMPLEMENT_SERIAL(CCellPropertyList, CObject, 0)

namespace {

constexpr DWORD kNoFormula = 0x1;
constexpr DWORD kNoValue = 0x2;

// The 4-byte date of records from 85: day, month, signed year.
DWORD PackDate(const CDate& date)
{
    return static_cast<DWORD>(date.GetDay() & 0xFF) | (static_cast<DWORD>(date.GetMonth() & 0xFF) << 8) |
           (static_cast<DWORD>(static_cast<WORD>(date.GetYear())) << 16);
}

CDate UnpackDate(DWORD packed)
{
    if (packed == 0)
        return {};
    return CDate(static_cast<short>(packed >> 16), static_cast<int>((packed >> 8) & 0xFF),
                 static_cast<int>(packed & 0xFF));
}

std::string WithoutLineEnds(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n')
            out.push_back(c);
    }
    return out;
}

std::string WithoutFontCommands(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 0x01 && i + 1 < text.size() && text[i + 1] == 'F') {
            std::size_t end = text.find('\x02', i);
            if (end == std::string::npos)
                break;
            i = end;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

template <class T>
void Exchange(CArchive& ar, T& value)
{
    ArchiveExchange(ar, value);
}

}  // namespace

// ---- The value type ---------------------------------------------------------------------

bool CCellProperty::CValueType::operator==(const CValueType& other) const
{
    if (m_wSwitch != other.m_wSwitch)
        return false;
    const auto bits = [](DWORD packed, DWORD mask) { return packed & mask; };
    if ((m_wSwitch & VT_TYPE) && bits(m_dwPacked, 0x0F) != bits(other.m_dwPacked, 0x0F))
        return false;
    if ((m_wSwitch & VT_NUMBER_TYPE) && bits(m_dwPacked, 0xF0) != bits(other.m_dwPacked, 0xF0))
        return false;
    if ((m_wSwitch & 0x008) && bits(m_dwPacked, 0xF00) != bits(other.m_dwPacked, 0xF00))
        return false;
    if ((m_wSwitch & 0x010) && bits(m_dwPacked, 0x7000) != bits(other.m_dwPacked, 0x7000))
        return false;
    if ((m_wSwitch & 0x080) && bits(m_dwPacked, 0x8000) != bits(other.m_dwPacked, 0x8000))
        return false;
    if ((m_wSwitch & VT_DELIMITER) && m_cDelimiter != other.m_cDelimiter)
        return false;
    if ((m_wSwitch & VT_GROUPING) && m_cGroupingSymbol != other.m_cGroupingSymbol)
        return false;
    if ((m_wSwitch & VT_CURRENCY) && m_dwCurrencySymbol != other.m_dwCurrencySymbol)
        return false;
    if ((m_wSwitch & VT_COMBO_LIST) && m_ComboList != other.m_ComboList)
        return false;
    return !(m_wSwitch & VT_COMBO_DEFAULT) || m_nComboDefault == other.m_nComboDefault;
}

void CCellProperty::CValueType::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCellProperty::CValueType::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        const WORD sw = v < 88 ? static_cast<WORD>(m_wSwitch & ~VT_LOOKUP) : m_wSwitch;
        ar << sw << m_dwPacked;
        const bool numeric = (sw & VT_TYPE) && GetType() == cpvtNumeric;
        if (numeric && (sw & VT_DELIMITER))
            ar << static_cast<BYTE>(m_cDelimiter);
        if (numeric && (sw & VT_GROUPING))
            ar << static_cast<BYTE>(m_cGroupingSymbol);
        if (numeric && (sw & VT_NUMBER_TYPE) && GetNumberType() == cpntCurrency && (sw & VT_CURRENCY))
            ar << static_cast<WORD>(m_dwCurrencySymbol);
        const bool combo = (sw & VT_TYPE) && GetType() == cpvtCombo;
        if (combo && (sw & VT_LOOKUP)) {
            ar << m_dwLookupColumn;
        } else {
            if (combo && (sw & VT_COMBO_LIST)) {
                ar.WriteCount(static_cast<DWORD>(m_ComboList.size()));
                for (const std::string& entry : m_ComboList)
                    ar << entry;
            }
            if (combo && (sw & VT_COMBO_DEFAULT))
                ar << m_nComboDefault;
        }
    } else {
        ar >> m_wSwitch >> m_dwPacked;
        const bool numeric = Is(cpvtNumeric);
        BYTE b = 0;
        if (numeric && (m_wSwitch & VT_DELIMITER)) {
            ar >> b;
            m_cDelimiter = static_cast<char>(b);
        }
        if (numeric && (m_wSwitch & VT_GROUPING)) {
            ar >> b;
            m_cGroupingSymbol = static_cast<char>(b);
        }
        if (numeric && (m_wSwitch & VT_NUMBER_TYPE) && GetNumberType() == cpntCurrency && (m_wSwitch & VT_CURRENCY)) {
            WORD symbol = 0;
            ar >> symbol;
            m_dwCurrencySymbol = symbol;
        }
        if (IsLookupCombo()) {
            ar >> m_dwLookupColumn;
            m_nComboDefault = -1;
        } else {
            const bool combo = Is(cpvtCombo);
            if (combo && (m_wSwitch & VT_COMBO_LIST)) {
                m_ComboList.assign(ar.ReadCount(), std::string());
                for (std::string& entry : m_ComboList)
                    ar >> entry;
            }
            if (combo && (m_wSwitch & VT_COMBO_DEFAULT))
                ar >> m_nComboDefault;
            else
                m_nComboDefault = -1;
            m_dwLookupColumn = 0;
        }
    }
    QBX_CONVLOG("Finished CCellProperty::CValueType::Serialize");
}

// ---- The cell ---------------------------------------------------------------------------

int CCellProperty::GetValueType() const
{
    return (m_dwSwitch & PS_VALUE_TYPE) && m_ValueType.IncludesType() ? m_ValueType.GetType() : cpvtCommon;
}

bool CCellProperty::IsFormula() const
{
    const bool inForm = (m_dwSwitch & PS_IN_FORM) && (m_dwValue & VW_IN_FORM);
    return !m_strFormula.empty() && m_strFormula[0] == '=' && !inForm;
}

std::string CCellProperty::NumberText(double value, char separator)
{
    if (value == kNoNumber)
        return {};
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    if (result.ec != std::errc())
        return {};
    std::string text(buffer, result.ptr);
    std::size_t point = text.find('.');
    if (point != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        else
            text[point] = separator ? separator : GetDecimalSeparator();
    }
    if (text == "-0")
        text = "0";
    return text;
}

std::string CCellProperty::GetCommonValue(bool bKeepCommands) const
{
    if (IsFormula() || m_strFormula == "@d")
        return (m_dwSwitch & PS_VALUE) ? m_strFormula : std::string();
    const bool hasValue = (m_dwSwitch & PS_VALUE_TYPE) && (m_dwSwitch & PS_VALUE) && m_ValueType.IncludesType();
    if (!hasValue)
        return {};
    switch (m_ValueType.GetType()) {
    case cpvtCommon:
    case cpvtText:
        return bKeepCommands ? m_strText : WithoutFontCommands(m_strText);
    case cpvtDate:
        return m_Date.IsNull() ? std::string() : WinDateTime::GetDate(m_Date, 0);
    case cpvtTime:
        return WinDateTime::GetTime(CTime(m_tTime));
    case cpvtNumeric: {
        const char separator = (m_ValueType.m_wSwitch & VT_DELIMITER) ? m_ValueType.m_cDelimiter : 0;
        if (m_ValueType.GetNumberType() == 2 && m_dNumber != kNoNumber)
            return NumberText(static_cast<double>(static_cast<long long>(m_dNumber + (m_dNumber < 0 ? -0.5 : 0.5))),
                              separator);
        return NumberText(m_dNumber, separator);
    }
    case cpvtCombo:
        return m_nCombo >= 0 && static_cast<std::size_t>(m_nCombo) < m_ValueType.m_ComboList.size()
                   ? m_ValueType.m_ComboList[static_cast<std::size_t>(m_nCombo)]
                   : std::string();
    case cpvtCheck:
        return (m_dwValue & VW_CHECK) ? "1" : "0";
    default:
        return {};
    }
}

void CCellProperty::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCellProperty::Serialize");
    if (ar.IsStoring()) {
        const int v = CElementData::GetVersion(ar);
        if (v < 88 && GetValueType() == cpvtImage && m_ValueType.IncludesType()) {
            // An image cell is written as an empty common cell.
            CCellProperty common(*this);
            common.m_dwSwitch &= ~(PS_IMAGE_ZOOM | PS_EXTRA_NUMBER);
            common.m_ValueType.m_wSwitch = VT_TYPE;
            common.m_ValueType.m_dwPacked &= ~0x0Fu;
            common.m_strText.clear();
            common.m_strFormula.clear();
            common.Store(ar, v);
        } else if (v < 88) {
            CCellProperty adapted(*this);
            adapted.m_dwSwitch &= ~(PS_IMAGE_ZOOM | PS_EXTRA_NUMBER);
            adapted.Store(ar, v);
        } else {
            Store(ar, v);
        }
    } else {
        Load(ar);
    }
    QBX_CONVLOG("Finished CCellProperty::Serialize");
}

void CCellProperty::SerializeValue(CArchive& ar, bool bFourByteDate, int type, bool bLookup)
{
    switch (type) {
    case cpvtCommon:
    case cpvtText:
        Exchange(ar, m_strText);
        break;
    case cpvtDate:
        if (bFourByteDate) {
            DWORD packed = PackDate(m_Date);
            if (ar.IsStoring()) {
                ar << packed;
            } else {
                ar >> packed;
                m_Date = UnpackDate(packed);
            }
        } else {
            LONGLONG t = 0;
            if (ar.IsStoring()) {
                if (!m_Date.IsNull())
                    t = CTime(m_Date.GetYear(), m_Date.GetMonth(), m_Date.GetDay(), 0, 0, 0).GetTime();
                ar << t;
            } else {
                ar >> t;
                m_Date = t == 0 ? CDate() : CDate(CTime(t));
            }
        }
        break;
    case cpvtTime:
        Exchange(ar, m_tTime);
        break;
    case cpvtNumeric:
        Exchange(ar, m_dNumber);
        break;
    case cpvtCombo:
        if (bLookup)
            Exchange(ar, m_dwLookupValue);
        else
            Exchange(ar, m_nCombo);
        break;
    case cpvtImage:
        // Only an empty image is written (none is ever read).
        if (ar.IsLoading())
            RaiseUnreadablePart("image value", "CCellProperty::Serialize");
        break;
    default:
        break;
    }
}

void CCellProperty::Store(CArchive& ar, int v) const
{
    CCellProperty& self = const_cast<CCellProperty&>(*this);
    DWORD sw = m_dwSwitch;
    if (!m_ValueType.IncludesType())
        sw &= ~PS_VALUE_TYPE;
    const DWORD value = v >= 85 ? (m_dwValue | VW_RECORD_FLAGS) : (m_dwValue & ~VW_RECORD_FLAGS);
    ar << sw << value;
    DWORD flags = 0;
    const bool hasType = (sw & PS_VALUE_TYPE) && m_ValueType.IncludesType();
    const int type = hasType ? m_ValueType.GetType() : cpvtCommon;
    if (v >= 85) {
        if (!IsFormula() && m_strFormula != "@d")
            flags |= kNoFormula;
        if (type == cpvtImage)
            flags |= kNoValue;
        ar << flags;
    }
    if (sw & PS_VALUE_TYPE)
        self.m_ValueType.Serialize(ar);
    const bool lookup = type == cpvtCombo && v >= 88 && (m_ValueType.m_wSwitch & VT_LOOKUP);
    if (!(flags & kNoValue) && hasType && ((sw & PS_VALUE) || lookup)) {
        self.SerializeValue(ar, v >= 85, type, lookup);
        if (!(flags & kNoFormula))
            ar << m_strFormula;
    }
    if (sw & PS_BACK_COLOR)
        ar << m_crBack;
    if (sw & PS_EXTRA_TEXT)
        ar << m_strExtraText;
    if (sw & PS_MAX_LENGTH)
        ar << m_nMaxLength;
    if (hasType && type == cpvtImage && (sw & PS_IMAGE_ZOOM))
        ar << m_nImageZoom;
    if (sw & PS_EXTRA_NUMBER)
        ar << m_dwExtraNumber;
}

void CCellProperty::Load(CArchive& ar)
{
    ar >> m_dwSwitch >> m_dwValue;
    DWORD flags = 0;
    if (m_dwValue & VW_RECORD_FLAGS)
        ar >> flags;
    if (m_dwSwitch & PS_VALUE_TYPE)
        m_ValueType.Serialize(ar);
    const bool hasType = (m_dwSwitch & PS_VALUE_TYPE) && m_ValueType.IncludesType();
    const bool lookup = hasType && m_ValueType.IsLookupCombo();
    if (!(flags & kNoValue) && hasType && ((m_dwSwitch & PS_VALUE) || lookup)) {
        SerializeValue(ar, (m_dwValue & VW_RECORD_FLAGS) != 0, m_ValueType.GetType(), lookup);
        if (!(flags & kNoFormula)) {
            ar >> m_strFormula;
        } else {
            m_strFormula.clear();
            if (m_dwSwitch & PS_VALUE)
                m_strFormula = WithoutLineEnds(GetCommonValue(true));
        }
    }
    if (m_dwSwitch & PS_BACK_COLOR)
        ar >> m_crBack;
    if (m_dwSwitch & PS_EXTRA_TEXT)
        ar >> m_strExtraText;
    if (m_dwSwitch & PS_MAX_LENGTH)
        ar >> m_nMaxLength;
    if (hasType && m_ValueType.GetType() == cpvtImage && (m_dwSwitch & PS_IMAGE_ZOOM))
        ar >> m_nImageZoom;
    if (m_dwSwitch & PS_EXTRA_NUMBER)
        ar >> m_dwExtraNumber;
}

// ---- The list ---------------------------------------------------------------------------

void CCellPropertyList::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCellPropertyList::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        const DWORD format = v >= 85 ? 1 : 0;
        ar << format << static_cast<LONG>(m_Cells.size());
        for (std::size_t i = 0; i < m_Cells.size(); ++i) {
            QBX_CONVLOG("Serializing property # " << i);
            if (format)
                m_Cells[i].Serialize(ar);
            else
                ar.WriteObject(&m_Cells[i]);
        }
    } else {
        DWORD format = 0;
        LONG count = 0;
        ar >> format >> count;
        QBX_CONVLOG("The number of items is " << count);
        if (count < 0)
            throw CArchiveException(CArchiveException::badIndex);
        m_Cells.clear();
        for (LONG i = 0; i < count; ++i) {
            QBX_CONVLOG("Serializing property # " << i);
            if (format) {
                CCellProperty cell;
                cell.Serialize(ar);
                m_Cells.push_back(std::move(cell));
            } else {
                std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CCellProperty));
                if (!object)
                    throw CArchiveException(CArchiveException::badClass);
                m_Cells.push_back(*static_cast<CCellProperty*>(object.get()));
            }
        }
    }
    QBX_CONVLOG("Finished CCellPropertyList::Serialize");
}

}  // namespace old_qb
