/*
 * Reads, writes, edits and converts a typed table cell and lists of such cells. The switch bits in
 * m_dwSwitch say which parts are present, m_ValueType says which typed field counts, and
 * m_strFormula carries the value's text form, or the formula or "@d" entered in its place. The
 * setters therefore update the switch, the typed field and the text in that order. Store and Load
 * must keep the same field order, and the archive version picks the layout on writing. ConvertOut
 * and ConvertIn move the same state to and from a CDBValue, with text and image going through
 * their own converters.
 */
#include "components/converter/elements/CellProperty.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/ElementData.h"
#include "corestore/kinds/DBValue.h"
#include "plaintools/NumberUtils.h"
#include "platform/wintypes/timetypes.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"
#include "platform/rtfshift/oldnote.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CCellProperty, CObject, 0)
QBX_IMPLEMENT_SERIAL(CCellPropertyList, CObject, 0)

namespace {

// Bits of the extra flag word that Store writes from version 85 on. Each one tells Load that a
// part was left out of the record, so both sides must agree on them.
constexpr DWORD kNoFormula = 0x1;
constexpr DWORD kNoValue = 0x2;

std::string WithoutLineEnds(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n')
            out.push_back(c);
    }
    return out;
}

// Drops each run from 0x01 followed by 'F' up to and including the next 0x02. A 0x01 not followed
// by 'F' is kept as ordinary text.
std::string WithoutFontCommands(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 0x01 && i + 1 < text.size() && text[i + 1] == 'F') {
            // A command with no closing 0x02 swallows the rest of the text.
            std::size_t end = text.find('\x02', i);
            if (end == std::string::npos)
                break;
            // The loop's own increment then steps past the 0x02.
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

// Packs day, month and year from the low byte up: 15 March 2004 gives 0x07D4030F. Zero is kept for
// the null date, which UnpackDate relies on.
DWORD PackDate(const CDate& date)
{
    if (date.IsNull())
        return 0;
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

// ---- The value type ---------------------------------------------------------------------

bool CCellProperty::CValueType::operator==(const CValueType& other) const
{
    // The switches must match first. After that a field counts only if its switch bit is on, so
    // two types may be equal while fields they both leave unused differ.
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

// The switch and packed words go first because they decide which optional fields follow. Both
// branches must test the same conditions in the same order, or the reader loses its place in the
// stream.
void CCellProperty::CValueType::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCellProperty::CValueType::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        // Before version 88 the lookup bit is taken out of the written switch. The tests below use
        // sw and not m_wSwitch, so such a combo goes out with its list and default, as the written
        // switch announces.
        const WORD sw = v < 88 ? static_cast<WORD>(m_wSwitch & ~VT_LOOKUP) : m_wSwitch;
        ar << sw << m_dwPacked;
        const bool numeric = (sw & VT_TYPE) && GetType() == cpvtNumeric;
        if (numeric && (sw & VT_DELIMITER))
            ar << static_cast<BYTE>(m_cDelimiter);
        if (numeric && (sw & VT_GROUPING))
            ar << static_cast<BYTE>(m_cGroupingSymbol);
        // The symbol takes 16 bits in the stream although the member is a DWORD, so the upper half
        // is not stored.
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
            // A lookup combo has no default in the stream. Setting -1 keeps a value from an
            // earlier load from lingering.
            m_nComboDefault = -1;
        } else {
            const bool combo = Is(cpvtCombo);
            if (combo && (m_wSwitch & VT_COMBO_LIST)) {
                // Grown as the entries come: a count beyond the bytes runs short first.
                const DWORD n = ar.ReadCount();
                m_ComboList.clear();
                for (DWORD i = 0; i < n; ++i) {
                    std::string entry;
                    ar >> entry;
                    m_ComboList.push_back(std::move(entry));
                }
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
    // A cell without a usable type counts as a common cell.
    return (m_dwSwitch & PS_VALUE_TYPE) && m_ValueType.IncludesType() ? m_ValueType.GetType() : cpvtCommon;
}

bool CCellProperty::IsFormula() const
{
    // Both in-form bits must be on to turn formulas off. Then a leading '=' is plain text.
    const bool inForm = (m_dwSwitch & PS_IN_FORM) && (m_dwValue & VW_IN_FORM);
    return !m_strFormula.empty() && m_strFormula[0] == '=' && !inForm;
}

// Writes five decimals, then trims: 2.5 becomes "2.50000" and then "2.5", while 3 becomes
// "3.00000", "3." and then "3". A separator of zero means the one from GetDecimalSeparator.
// kNoNumber gives an empty string.
std::string CCellProperty::NumberText(double value, char separator)
{
    if (value == kNoNumber)
        return {};
    // Fixed notation of the largest double needs 309 digits before the point, so 400 characters
    // leave room for the sign, point and decimals.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    if (result.ec != std::errc())
        return {};
    std::string text(buffer, result.ptr);
    std::size_t point = text.find('.');
    if (point != std::string::npos) {
        // Trimming happens only when there is a point, and stops at it, so the zeros of 100 stay.
        // Since only the tail is cut, the index in point stays valid while the point itself
        // remains.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        else
            text[point] = separator ? separator : GetDecimalSeparator();
    }
    // A tiny negative such as -0.000001 rounds to "-0.00000" and is trimmed to "-0", which would
    // show a sign on zero.
    if (text == "-0")
        text = "0";
    return text;
}

// Gives the cell's value as text, whatever its type. The setters and type changes use it as the
// common form when a value moves from one type to another. With bKeepCommands off, font commands
// are cut from text values.
std::string CCellProperty::GetCommonValue(bool bKeepCommands) const
{
    // A formula or "@d" stands in for the typed value, so it is returned before the type is looked
    // at.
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
        // Number type 2 shows whole numbers, rounded half away from zero: 2.5 gives "3" and -2.5
        // gives "-3". The stored m_dNumber keeps its fraction.
        if (m_ValueType.GetNumberType() == 2 && m_dNumber != kNoNumber)
            return NumberText(static_cast<double>(static_cast<long long>(m_dNumber + (m_dNumber < 0 ? -0.5 : 0.5))),
                              separator);
        return NumberText(m_dNumber, separator);
    }
    case cpvtCombo:
        // The index may be -1 or lie beyond a list that was replaced since, so it is checked
        // before use.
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
        // Before version 88 the zoom and extra number have no place in the record. Their bits are
        // cleared on a copy, so Store skips the fields and the live cell stays as it was.
        const int v = CElementData::GetVersion(ar);
        if (v < 88 && GetValueType() == cpvtImage && m_ValueType.IncludesType()) {
            // An image cell is written as an empty common cell.
            CCellProperty common(*this);
            common.m_dwSwitch &= ~(PS_IMAGE_ZOOM | PS_EXTRA_NUMBER);
            common.m_ValueType.m_wSwitch = VT_TYPE;
            common.m_ValueType.m_dwPacked &= ~0x0Fu;
            common.m_strText.clear();
            common.m_strFormula.clear();
            common.m_Image.Destroy();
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

// Moves the single field that belongs to the type, in either direction. The type and the two flags
// must match those used when the record was written, as nothing in these bytes identifies them.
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
            // The older date form is a 64-bit time at midnight of that day, with zero for no date.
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
        m_Image.Serialize(ar);
        break;
    default:
        break;
    }
}

void CCellProperty::Store(CArchive& ar, int v) const
{
    // The serializers called below serve both directions and so are not const. Here the archive is
    // storing.
    CCellProperty& self = const_cast<CCellProperty&>(*this);
    DWORD sw = m_dwSwitch;
    // Without an included type the bit must not be written, or Load would expect a value type that
    // says nothing.
    if (!m_ValueType.IncludesType())
        sw &= ~PS_VALUE_TYPE;
    // This bit travels in the value word and marks the newer record: the flag word follows and
    // dates are packed into four bytes. Load goes by this bit and not by the archive version.
    const DWORD value = v >= 85 ? (m_dwValue | VW_RECORD_FLAGS) : (m_dwValue & ~VW_RECORD_FLAGS);
    ar << sw << value;
    DWORD flags = 0;
    const bool hasType = (sw & PS_VALUE_TYPE) && m_ValueType.IncludesType();
    const int type = hasType ? m_ValueType.GetType() : cpvtCommon;
    if (v >= 85) {
        // Ordinary text can be rebuilt from the typed value, so only a real formula or "@d" is
        // written from version 85 on. Below that, flags stays zero and the formula string follows
        // each value written.
        if (!IsFormula() && m_strFormula != "@d")
            flags |= kNoFormula;
        if (type == cpvtImage && m_Image.IsEmpty())
            flags |= kNoValue;
        ar << flags;
    }
    if (sw & PS_VALUE_TYPE)
        self.m_ValueType.Serialize(ar);
    // A lookup combo writes its lookup value even when PS_VALUE is off. The version test matches
    // the one in CValueType::Serialize, which drops the lookup bit below 88.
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

// Mirrors Store field by field. The switch, value word, flags and type are read first since every
// later read depends on them.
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
            // The old text must go first. GetCommonValue returns m_strFormula itself when that
            // holds a formula or "@d", so a leftover would hide the value just read.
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
        // Format 1 writes the cells one after another as plain records. Format 0, used below
        // version 85, writes them through WriteObject, and the reader picks its branch by this
        // word.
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
        // The count is signed in the stream. A negative one is refused before the current cells
        // are cleared.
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
                // The cell is copied into the list, as the object read from the archive is freed
                // at the end of this pass.
                m_Cells.push_back(*static_cast<CCellProperty*>(object.get()));
            }
        }
    }
    QBX_CONVLOG("Finished CCellPropertyList::Serialize");
}

// ---- The value setters -------------------------------------------------------------------

char CCellProperty::Separator() const
{
    // Zero means that the cell sets no separator of its own. NumberText and ReadNumber then fall
    // back on GetDecimalSeparator.
    return (m_ValueType.Is(cpvtNumeric) && (m_ValueType.m_wSwitch & VT_DELIMITER)) ? m_ValueType.m_cDelimiter : 0;
}

// Empties the typed fields. With bAll false, the field of the current type and the formula text
// survive; with bAll true nothing is kept. For a combo that is not kept, this also turns PS_VALUE
// off.
void CCellProperty::ClearValue(bool bAll)
{
    const int kept = (!bAll && HasValueType()) ? m_ValueType.GetType() : -1;
    if (kept != cpvtCommon && kept != cpvtText)
        m_strText.clear();
    if (kept != cpvtDate)
        m_Date = CDate();
    if (kept != cpvtTime)
        m_tTime = 0;
    if (kept != cpvtNumeric)
        m_dNumber = 0.0;
    if (kept != cpvtCombo) {
        // A lookup combo keeps its list and list bit here.
        if (!IsLookupCombo()) {
            m_ValueType.m_ComboList.clear();
            m_ValueType.m_wSwitch &= static_cast<WORD>(~VT_COMBO_LIST);
        }
        // SetIncludeValue(false) calls back into ClearValue(true). The recursion ends there,
        // because the second call finds PS_VALUE already off and returns at once.
        if (HasValueType() && m_ValueType.GetType() == cpvtCombo)
            SetIncludeValue(false);
        m_nCombo = -1;
    }
    if (kept != cpvtCheck)
        m_dwValue &= ~VW_CHECK;
    if (kept < 0)
        m_strFormula.clear();
}

// Turning the value on gives a combo its default entry and a check cell the unchecked state.
// Turning it off clears all typed fields. Setters must therefore call this before they assign the
// new value, or it would be overwritten.
void CCellProperty::SetIncludeValue(bool bInclude)
{
    // Without a change nothing happens, so repeated calls with true do not reset a value already
    // there.
    if (((m_dwSwitch & PS_VALUE) != 0) == bInclude)
        return;
    m_dwSwitch = bInclude ? (m_dwSwitch | PS_VALUE) : (m_dwSwitch & ~PS_VALUE);
    if (!bInclude) {
        ClearValue(true);
        return;
    }
    if (HasValueType() && m_ValueType.GetType() == cpvtCombo && (m_ValueType.m_wSwitch & VT_COMBO_DEFAULT) &&
        !IsLookupCombo())
        m_nCombo = m_ValueType.m_nComboDefault;
    if (HasValueType() && m_ValueType.GetType() == cpvtCheck)
        m_dwValue &= ~VW_CHECK;
}

// Call this after the typed field has been set. The text comes from GetCommonValue, so a formula
// or "@d" already in m_strFormula comes back as it was.
void CCellProperty::RefreshFormula()
{
    m_strFormula = (m_dwSwitch & PS_VALUE) ? WithoutLineEnds(GetCommonValue(true)) : std::string();
}

// Changes the type. Without bForce an existing value is carried over as text: "12" in a text cell
// becomes the number 12, while "abc" cannot be read and leaves the cell without a value. With
// bForce the old value is discarded.
void CCellProperty::SetValueType(int type, bool bForce)
{
    if (HasValueType() && m_ValueType.GetType() == type && !bForce)
        return;
    // A real change of type resets the switch to VT_TYPE alone, which drops options such as
    // delimiter, grouping and currency. The same type keeps them.
    const auto setType = [this, type] {
        if (!HasValueType() || m_ValueType.GetType() != type) {
            m_ValueType.m_wSwitch = VT_TYPE;
            m_ValueType.m_dwPacked = (m_ValueType.m_dwPacked & ~0x0Fu) | static_cast<DWORD>(type & 0x0F);
        }
    };
    if (HasValueType() && !bForce && (m_dwSwitch & PS_VALUE)) {
        // The text must be taken before clearing, and the new type must be in place before
        // SetCommonValue, which parses by the current type.
        const std::string text = GetCommonValue(true);
        ClearValue(true);
        setType();
        SetCommonValue(text, false);
        return;
    }
    setType();
    m_dwSwitch |= PS_VALUE_TYPE;
    m_ValueType.m_wSwitch |= VT_TYPE;
    ClearValue(true);
}

void CCellProperty::SetValueTypeAll(const CValueType& type, bool bNoConversion)
{
    // The equality operator looks at the lists only when VT_COMBO_LIST is on, so the lists of two
    // combos are compared here as well.
    const bool differs = !(m_ValueType == type) ||
                         (type.Is(cpvtCombo) && m_ValueType.Is(cpvtCombo) && m_ValueType.m_ComboList != type.m_ComboList);
    if (HasValueType() && type.IncludesType() && differs && !bNoConversion && (m_dwSwitch & PS_VALUE)) {
        // A combo choice is carried over by its text and not its index. With {"A","B"} and "B"
        // chosen, a new list {"B","C"} gives index 0 in place of 1.
        const std::string text = GetCommonValue(true);
        ClearValue(true);
        m_ValueType = type;
        m_dwSwitch |= PS_VALUE_TYPE;
        SetCommonValue(text, false);
        return;
    }
    if ((HasValueType() && !type.IncludesType()) || bNoConversion)
        ClearValue(true);
    m_dwSwitch = type.IncludesType() ? (m_dwSwitch | PS_VALUE_TYPE) : (m_dwSwitch & ~PS_VALUE_TYPE);
    if (differs) {
        m_ValueType = type;
        if (type.IncludesType())
            RefreshFormula();
    }
}

// Shared start of the typed setters. True means that the cell now has the wanted type and the
// caller should store its value. False means that the value has already been stored as text in the
// cell's own type, and the caller must stop.
bool CCellProperty::TakeSetterType(int type, bool bForce, const std::string& asText)
{
    if (HasValueType() && m_ValueType.GetType() != type && !bForce) {
        // Setting 7 on a text cell without bForce thus leaves a text cell holding "7". Passing
        // true keeps the extra text.
        SetCommonValue(asText, true);
        return false;
    }
    m_dwSwitch |= PS_VALUE_TYPE;
    if (!HasValueType() || m_ValueType.GetType() != type) {
        m_ValueType.m_wSwitch = VT_TYPE;
        m_ValueType.m_dwPacked = (m_ValueType.m_dwPacked & ~0x0Fu) | static_cast<DWORD>(type);
        // A cell that newly becomes numeric gets number type 4, placed in bits 4 to 7 of the
        // packed word. A cell that was numeric before keeps its number type.
        if (type == cpvtNumeric) {
            m_ValueType.m_wSwitch |= VT_NUMBER_TYPE;
            m_ValueType.m_dwPacked = (m_ValueType.m_dwPacked & ~0xF0u) | (4u << 4);
        }
        // A new type starts empty; the same type keeps its list and settings.
        ClearValue(true);
    }
    return true;
}

void CCellProperty::SetFloatValue(double value, bool bForce)
{
    if (!TakeSetterType(cpvtNumeric, bForce, NumberText(value, Separator())))
        return;
    SetIncludeValue(true);
    m_dNumber = value;
    RefreshFormula();
}

void CCellProperty::SetDateValue(const CDate& date, bool bForce)
{
    // A time cell stays a time cell and takes midnight of the given date.
    const int type = HasValueType() && m_ValueType.GetType() == cpvtTime ? cpvtTime : cpvtDate;
    if (!TakeSetterType(type, bForce, date.IsNull() ? std::string() : WinDateTime::GetDate(date, 0)))
        return;
    SetIncludeValue(true);
    if (type == cpvtDate)
        m_Date = date;
    else
        m_tTime = date.IsNull() ? 0 : CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0).GetTime();
    RefreshFormula();
}

void CCellProperty::SetComboValue(LONG index, bool bForce)
{
    if (!TakeSetterType(cpvtCombo, bForce, std::to_string(index)))
        return;
    if (index < 0 || static_cast<std::size_t>(index) >= m_ValueType.m_ComboList.size()) {
        // The bit is cleared directly. SetIncludeValue(false) would run ClearValue(true), and that
        // empties the list of an ordinary combo.
        m_dwSwitch &= ~PS_VALUE;
        m_nCombo = -1;
    } else {
        // Turning the value on may load the default entry, so the index is assigned afterwards.
        SetIncludeValue(true);
        m_nCombo = index;
    }
    RefreshFormula();
}

void CCellProperty::SetComboList(const std::vector<std::string>& list, bool bForce)
{
    if (HasValueType() && m_ValueType.GetType() != cpvtCombo && !bForce)
        return;
    if (IsLookupCombo()) {
        QBX_ASSERT(false);
        return;
    }
    if (!HasValueType() || m_ValueType.GetType() != cpvtCombo) {
        m_dwSwitch |= PS_VALUE_TYPE;
        m_ValueType.m_wSwitch = VT_TYPE;
        m_ValueType.m_dwPacked = (m_ValueType.m_dwPacked & ~0x0Fu) | cpvtCombo;
        ClearValue(true);
    }
    // This follows ClearValue, which would drop both the list and its bit.
    m_ValueType.m_wSwitch |= VT_COMBO_LIST;
    m_ValueType.m_ComboList = list;
    // m_nCombo is not changed for a cell that was already a combo, so the text now comes from the
    // same position in the new list. It is empty if that list is too short.
    RefreshFormula();
}

void CCellProperty::SetCheckValue(bool bChecked, bool bForce)
{
    if (!TakeSetterType(cpvtCheck, bForce, bChecked ? "1" : "0"))
        return;
    SetIncludeValue(true);
    m_dwValue = bChecked ? (m_dwValue | VW_CHECK) : (m_dwValue & ~VW_CHECK);
    RefreshFormula();
}

void CCellProperty::SetExtraText(const std::string& text)
{
    m_dwSwitch |= PS_EXTRA_TEXT;
    m_strExtraText = text;
}

void CCellProperty::SetCurrencySymbol(DWORD symbol)
{
    // The symbol has meaning only for a numeric cell of the currency number type, so callers set
    // that up first.
    QBX_ASSERT(m_ValueType.Is(cpvtNumeric) && m_ValueType.GetNumberType() == cpntCurrency);
    m_ValueType.m_wSwitch |= VT_CURRENCY;
    m_ValueType.m_dwCurrencySymbol = symbol;
}

void CCellProperty::SetInForm(bool bInForm)
{
    // Both bits change together because IsFormula and SetCommonValue require both.
    m_dwSwitch = bInForm ? (m_dwSwitch | PS_IN_FORM) : (m_dwSwitch & ~PS_IN_FORM);
    m_dwValue = bInForm ? (m_dwValue | VW_IN_FORM) : (m_dwValue & ~VW_IN_FORM);
}

namespace {

std::string Trimmed(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool ReadDate(const std::string& text, CDate& out)
{
    // Blank text counts as success with a null date, so the caller stores an empty date and does
    // not treat it as an error.
    if (Trimmed(text).empty()) {
        out = CDate();
        return true;
    }
    const char* cursor = text.c_str();
    out = WinDateTime::ScanDate(cursor);
    if (out.IsNull())
        return false;
    // ScanDate leaves the cursor behind the date. Only white space and 0x17 may follow.
    for (; *cursor; ++cursor) {
        if (*cursor != 0x17 && !std::isspace(static_cast<unsigned char>(*cursor)))
            return false;
    }
    // The loop stops at the first zero byte. If the string goes on after it, the text is refused.
    return static_cast<std::size_t>(cursor - text.c_str()) == text.size();
}

// Succeeds only if the whole text is one number. With '.' as separator, "1,234" stops at the comma
// and fails, as grouping is not accepted. On failure out holds kNoNumber.
bool ReadNumber(std::string text, char separator, double& out)
{
    out = CCellProperty::kNoNumber;
    const char sep = separator ? separator : GetDecimalSeparator();
    if (sep != '.')
        std::replace(text.begin(), text.end(), sep, '.');
    if (text.empty())
        return false;
    // Read in the C locale whatever the process locale says.
    const char* begin = text.c_str();
    const char* last = begin + text.size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand.
    while (begin < last && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin < last && *begin == '+')
        ++begin;
    double value = 0.0;
    auto [end, ec] = std::from_chars(begin, last, value);
    if (ec != std::errc())
        return false;
    for (; end < last; ++end) {
        if (!std::isspace(static_cast<unsigned char>(*end)))
            return false;
    }
    out = value;
    return true;
}

}  // namespace

// Parses text according to the cell's type. Input that does not fit leaves the cell without a
// value. With bPlain false the extra text is emptied too.
void CCellProperty::SetCommonValue(const std::string& source, bool bPlain)
{
    // An untyped cell becomes a common cell first, so that the code below has a type to go by.
    if (!HasValueType())
        SetValueType(cpvtCommon, false);
    const int type = m_ValueType.GetType();
    // Any text is valid for these types, so the value is turned on at once. The others turn it on
    // only after the input has been accepted.
    if (type == cpvtCommon || type == cpvtText)
        SetIncludeValue(true);
    const bool inForm = (m_dwSwitch & PS_IN_FORM) && (m_dwValue & VW_IN_FORM);
    const bool formula = !source.empty() && source[0] == '=' && !inForm;
    const bool stamp = source == "@d";
    if (!bPlain) {
        m_dwSwitch |= PS_EXTRA_TEXT;
        m_strExtraText.clear();
    }
    std::string text = source;
    // SetIncludeValue(false) would return early if the bit were already off, so the clearing is
    // done here in any case.
    const auto reset = [this] {
        m_dwSwitch &= ~PS_VALUE;
        ClearValue(true);
    };
    if (formula || stamp) {
        SetIncludeValue(true);
        ClearValue(true);
    } else {
        switch (type) {
        case cpvtCommon:
        case cpvtText:
            m_strText = text;
            break;
        case cpvtDate: {
            CDate date;
            if (ReadDate(text, date)) {
                SetIncludeValue(true);
                m_Date = date;
            } else {
                reset();
            }
            break;
        }
        case cpvtNumeric: {
            text = Trimmed(text);
            const bool currency = m_ValueType.GetNumberType() == cpntCurrency;
            const auto isSymbol = [](char c) { return c == '$' || static_cast<unsigned char>(c) == 0x88; };
            // One leading or trailing symbol is taken off even when the number type is not
            // currency, but only a currency cell records it. "$12" gives symbol 1 and the number
            // 12; "12$" gives symbol 2. Blanks left next to the symbol are skipped by ReadNumber.
            if (!text.empty() && isSymbol(text.front())) {
                if (currency)
                    SetCurrencySymbol(text.front() == '$' ? 1 : 3);
                text.erase(0, 1);
            } else if (!text.empty() && isSymbol(text.back())) {
                if (currency)
                    SetCurrencySymbol(text.back() == '$' ? 2 : 4);
                text.pop_back();
            }
            double number = kNoNumber;
            if (ReadNumber(text, Separator(), number)) {
                SetIncludeValue(true);
                m_dNumber = number;
            } else {
                reset();
            }
            break;
        }
        case cpvtCombo: {
            const auto& list = m_ValueType.m_ComboList;
            LONG index = -1;
            if (!text.empty()) {
                // The search runs backwards, so the last of several equal entries is chosen.
                for (std::size_t i = list.size(); i-- > 0;) {
                    if (list[i] == text) {
                        index = static_cast<LONG>(i);
                        break;
                    }
                }
            }
            // With no list at all, the text itself becomes the only entry. With a list, unknown
            // text leaves index at -1 and SetComboValue turns the value off.
            if (index < 0 && list.empty() && !text.empty()) {
                m_ValueType.m_wSwitch |= VT_COMBO_LIST;
                m_ValueType.m_ComboList = {text};
                index = 0;
            }
            SetComboValue(index, false);
            text = (m_dwSwitch & PS_VALUE) ? m_ValueType.m_ComboList[static_cast<std::size_t>(m_nCombo)] : std::string();
            break;
        }
        case cpvtCheck:
            if (!text.empty()) {
                SetIncludeValue(true);
                // Any text other than "0" checks the cell, and the stored text is brought to "1"
                // or "0".
                const bool checked = text != "0";
                m_dwValue = checked ? (m_dwValue | VW_CHECK) : (m_dwValue & ~VW_CHECK);
                text = checked ? "1" : "0";
            } else {
                reset();
            }
            break;
        default:
            break;
        }
    }
    // Line ends are removed only from this copy: "a\r\nb" stays whole in m_strText and becomes
    // "ab" here.
    if (m_dwSwitch & PS_VALUE)
        m_strFormula = WithoutLineEnds(text);
}

// ---- Conversion ------------------------------------------------------------------------

namespace {

// The switch and value-word bits that both generations share.
constexpr DWORD kSharedSwitch = 0x1FFF;
constexpr DWORD kSharedValueBits = 0x7FF;
constexpr DWORD kPackedShared = 0xFFFF;

}  // namespace

// Fills the fields of value first and converts text and image afterwards, so after a failure value
// may already be partly changed.
HRESULT CCellProperty::ConvertOut(CQBX&, CDBValue& value) const
{
    QBX_CONVLOG("Starting CCellProperty::ConvertOut");
    // The stored parts are read, changed and written back so that whatever is not assigned below
    // survives.
    CDBValue::CStoredParts parts = value.GetStoredParts();
    parts.nBits = (parts.nBits & ~kSharedValueBits) | (m_dwValue & kSharedValueBits);
    // Bits outside the mask stay as the target had them: 0x2001 there and 0x6004 here give 0x2004.
    parts.nSwitch = (parts.nSwitch & ~kSharedSwitch) | (m_dwSwitch & kSharedSwitch);
    auto& type = parts.valueType;
    type.nSwitch = m_ValueType.m_wSwitch;
    type.nPacked = (type.nPacked & ~kPackedShared) | (m_ValueType.m_dwPacked & kPackedShared);
    type.cDelimiter = m_ValueType.m_cDelimiter;
    type.cGroupingSymbol = m_ValueType.m_cGroupingSymbol;
    type.nCurrencySymbol = static_cast<std::int16_t>(m_ValueType.m_dwCurrencySymbol & 0xFFFF);
    type.comboList = m_ValueType.m_ComboList;
    type.nComboDefault = m_ValueType.m_nComboDefault;
    type.nLookUpColumn = m_ValueType.m_dwLookupColumn;
    parts.nBackColor = m_crBack;
    parts.date = m_Date;
    parts.time = CTime(m_tTime);
    parts.dNumber = m_dNumber;
    parts.nCombo = m_nCombo;
    parts.sFormula = m_strFormula;
    parts.sOldText = m_strExtraText;
    value.SetStoredParts(parts);
    QBX_CONVLOG("Converting to RTF...");
    rtf_shift::COldToRTF toRtf;
    toRtf.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
    const HRESULT hr = CDocData::OldTextToBody(toRtf, m_strText, value.GetMsgValue());
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CCellProperty::ConvertOut");
        return hr;
    }
    // A picture that does not decode is a fault of the cell, not an empty
    // image.
    if (FAILED(m_Image.ConvertOut(value.GetImageValue()))) {
        QBX_CONVLOG("Failed CCellProperty::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Finished CCellProperty::ConvertOut");
    return S_OK;
}

HRESULT CCellProperty::ConvertIn(const CDBValue& value)
{
    QBX_CONVLOG("CCellProperty::ConvertIn");
    const CDBValue::CStoredParts parts = value.GetStoredParts();
    // The same masks as in ConvertOut, applied the other way: bits above them stay as this cell
    // had them.
    m_dwValue = (m_dwValue & ~kSharedValueBits) | (parts.nBits & kSharedValueBits);
    m_dwSwitch = (m_dwSwitch & ~kSharedSwitch) | (parts.nSwitch & kSharedSwitch);
    const auto& type = parts.valueType;
    m_ValueType.m_wSwitch = type.nSwitch;
    m_ValueType.m_dwPacked = (m_ValueType.m_dwPacked & ~kPackedShared) | (type.nPacked & kPackedShared);
    m_ValueType.m_cDelimiter = type.cDelimiter;
    m_ValueType.m_cGroupingSymbol = type.cGroupingSymbol;
    // The cast to WORD prevents sign extension. A stored -1 becomes 0xFFFF and not 0xFFFFFFFF.
    m_ValueType.m_dwCurrencySymbol = static_cast<WORD>(type.nCurrencySymbol);
    m_ValueType.m_ComboList = type.comboList;
    m_ValueType.m_nComboDefault = type.nComboDefault;
    m_ValueType.m_dwLookupColumn = type.nLookUpColumn;
    m_crBack = parts.nBackColor;
    m_Date = parts.date;
    m_tTime = parts.time.GetTime();
    m_dNumber = parts.dNumber;
    m_nCombo = parts.nCombo;
    m_strFormula = parts.sFormula;
    m_strExtraText = parts.sOldText;
    QBX_CONVLOG("CCellProperty::ConvertInDoc");
    bool bRtf = false;
    const CMsgData& body = value.GetMsgValue();
    CString text = CDocData::BodyToOldText(body, body.GetPlainText(), bRtf);
    // The old text must end in kEnd, which is added only if it is not there yet. An empty result
    // leaves m_strText unchanged.
    if (!text.empty()) {
        if (text.back() != CDocData::kEnd)
            text.push_back(CDocData::kEnd);
        m_strText = text;
    }
    QBX_CONVLOG("CCellProperty::ConvertInDoc Ok");
    if (FAILED(m_Image.ConvertIn(value.GetImageValue()))) {
        QBX_CONVLOG("CCellProperty::ConvertIn Failed");
        return E_FAIL;
    }
    QBX_CONVLOG("CCellProperty::ConvertIn Ok");
    return S_OK;
}

}  // namespace old_qb
