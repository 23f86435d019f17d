/*
 * Keeps one typed value with its display properties and moves it between typed storage, text and
 * the record stream. A bit in m_nSwitch says whether a property, type or value is present, while
 * m_nBits holds the small settings themselves. Changes between types go through text: the value or
 * argument is formatted, then SetCommonValue parses it for the current type and drops the value
 * when it cannot. m_sFormula mirrors the value as one line, so setters refresh it after storing.
 * Save and Load must test the same switches in the same order.
 */
#include "corestore/kinds/DBValue.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <locale.h>

namespace {

constexpr const char* kSource = "DBValue";
// Shown for currency symbols 3 and 4.
constexpr const char* kEuro = "\xE2\x82\xAC";

// The next character of UTF-8 text (a byte that is not UTF-8 stands for
// itself); the cursor moves past it.
char32_t NextChar(const std::string& text, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give n, the number of continuation bytes to follow: 0xE2 is
    // 1110 0010, so n is 2. An ASCII byte or a stray continuation byte gives 0 and is returned
    // alone.
    const std::size_t n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    // The whole sequence must lie inside the text: with i at 0 and n at 2 the size must be at
    // least 3. Callers pass an i below the size, so size() - 1 cannot wrap.
    if (n == 0 || i + n > text.size() - 1) {
        ++i;
        return b;
    }
    // The mask strips the length bits from the first byte, and each following byte adds six bits:
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = b & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // A broken sequence moves the cursor by a single byte, so the bytes after it are decoded
        // on their own.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += n + 1;
    return c;
}

std::wstring Folded(const std::string& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size();)
        out.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(NextChar(text, i)))));
    return out;
}

locale_t CLocale()
{
    // Made once, on the first call, and kept from then on. Str2Float passes it to strtod_l so that
    // '.' is the decimal point whatever locale the program runs in.
    static locale_t s_C = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_C;
}

// Line breaks are dropped, not replaced by blanks: "a\r\nb" becomes "ab". Formulas pass through
// here so that they stay on one line.
std::string WithoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n')
            out.push_back(c);
    }
    return out;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& text)
{
    std::size_t from = 0, to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

}  // namespace

const std::string CDBValue::s_sPit = "#";
const std::string CDBValue::s_sEnding = "...";

// --- Construction --------------------------------------------------------------------

CDBValue::CDBValue(const CDBValue& other) : CContent(other)
{
    *this = other;
}

// The copy constructor calls this too, so a member added to the class needs a line here to survive
// either kind of copy.
CDBValue& CDBValue::operator=(const CDBValue& other)
{
    if (this == &other)
        return *this;
    m_nSwitch = other.m_nSwitch;
    m_nBits = other.m_nBits;
    m_ValueType = other.m_ValueType;
    m_TextColor = other.m_TextColor;
    m_BackColor = other.m_BackColor;
    m_Body.CopyData(other.m_Body);
    m_Date = other.m_Date;
    m_Time = other.m_Time;
    m_dNumber = other.m_dNumber;
    m_nCombo = other.m_nCombo;
    m_nLookUp = other.m_nLookUp;
    if (other.m_Image.GetData().empty())
        m_Image.Init();
    else
        m_Image = other.m_Image;
    m_nImageZoom = other.m_nImageZoom;
    m_sFormula = other.m_sFormula;
    m_sOldText = other.m_sOldText;
    m_nMaxLength = other.m_nMaxLength;
    return *this;
}

// With the switches off there is no type, no value and no property. The combo index goes back to
// -1, not 0, because 0 is a valid choice.
CDBValue& CDBValue::Clear()
{
    m_nSwitch = 0;
    m_nBits = 0;
    m_TextColor = 0;
    m_BackColor = 0;
    m_ValueType.Clear();
    m_Body.Clear();
    m_Date = CDate();
    m_Time = CTime();
    m_dNumber = 0.0;
    m_nCombo = -1;
    m_nLookUp = 0;
    m_Image.Init();
    m_nImageZoom = -1;
    m_sFormula.clear();
    m_sOldText.clear();
    m_nMaxLength = -1;
    return *this;
}

// Resets stored data but leaves PS_VALUE and the type as they are, so callers switch the value off
// themselves where it must go. Without bAll the data of the current type stay and only leftovers
// of other types go: a numeric value keeps m_dNumber while date, time and combo index are reset.
void CDBValue::ClearValue(bool bAll)
{
    const bool bKeep = !bAll && GetIncludeValueType();
    const EValueType eType = GetValueType();
    auto clears = [&](EValueType owner) { return !bKeep || eType != owner; };
    if (!bKeep || (eType != cpvtCommon && eType != cpvtText))
        m_Body.Clear();
    if (clears(cpvtDate))
        m_Date = CDate();
    if (clears(cpvtTime))
        m_Time = CTime();
    if (clears(cpvtNumeric))
        m_dNumber = 0.0;
    if (clears(cpvtCombo)) {
        m_nCombo = -1;
        m_nLookUp = 0;
    }
    if (clears(cpvtCheck))
        SetBit(PB_CHECK, false);
    if (!(GetIncludeValueType() && eType == cpvtImage))
        SetSwitch(PS_IMAGE_ZOOM, false);
    if (bAll)
        m_sFormula.clear();
}

// --- Type --------------------------------------------------------------------------------

bool CDBValue::IsStringValueType() const
{
    return GetIncludeValueType() && (GetValueType() == cpvtCommon || GetValueType() == cpvtText);
}

// The presence of a type is recorded twice, in PS_VALUE_TYPE and inside m_ValueType, and the two
// must agree. Data cannot be read without their type, so switching the type off removes the value
// too.
void CDBValue::SetIncludeValueType(bool bInclude)
{
    SetSwitch(PS_VALUE_TYPE, bInclude);
    m_ValueType.SetIncludeValueType(bInclude);
    if (!bInclude) {
        SetSwitch(PS_VALUE, false);
        ClearValue(true);
    }
}

// Switches to the type without converting. PS_VALUE is not touched: a value that was present stays
// present with cleared data, such as 0.0 for a number, until a setter stores its own.
void CDBValue::TakeType(EValueType eType)
{
    SetSwitch(PS_VALUE_TYPE, true);
    m_ValueType.SetIncludeValueType(true);
    m_ValueType.SetValueType(eType);
    ClearValue(true);
}

// An untyped value takes the type, and the same type is left alone unless bClear is set. A
// different type converts a present value, or starts with cleared data when bClear is set or there
// is no value.
CDBValue& CDBValue::SetValueType(EValueType eType, bool bClear)
{
    if (!GetIncludeValueType()) {
        TakeType(eType);
        return *this;
    }
    if (GetValueType() == eType) {
        if (bClear)
            TakeType(eType);
        return *this;
    }
    if (!bClear && Has(PS_VALUE)) {
        // The text must be taken before ClearValue wipes the data and parsed after the new type is
        // set. "12" becomes the number 12; "abc" is no number, so SetCommonValue leaves no value.
        const std::string text = GetCommonValue(true);
        ClearValue(true);
        m_ValueType.SetValueType(eType);
        SetCommonValue(text);
        return *this;
    }
    TakeType(eType);
    return *this;
}

CDBValue& CDBValue::SetValueTypeAll(const CValueType& type, bool bClear)
{
    if (GetIncludeValueType() && type.GetIncludeValueType()) {
        // Two combos count as the same type only with identical lists, because an index means
        // nothing in another list. With a different list the choice travels as text and is looked
        // up again.
        const bool bSame = GetValueType() == type.GetValueType() &&
                           (GetValueType() != cpvtCombo || m_ValueType.IsComboListIdentical(type));
        if (!bSame && !bClear && Has(PS_VALUE)) {
            const std::string text = GetCommonValue(true);
            ClearValue(true);
            m_ValueType = type;
            SetCommonValue(text);
            return *this;
        }
    }
    if ((GetIncludeValueType() && !type.GetIncludeValueType()) || bClear)
        ClearValue(true);
    SetSwitch(PS_VALUE_TYPE, type.GetIncludeValueType());
    if (m_ValueType == type)
        return *this;
    m_ValueType = type;
    // Another number format or delimiter can change how the same value prints, so the formula is
    // rebuilt.
    if (type.GetIncludeValueType())
        SetFormulaFromValue();
    return *this;
}

// Tries the conversion on a full copy and checks whether a value survived, so it follows the
// parsing rules of SetCommonValue without repeating them. With no value there is nothing to lose.
bool CDBValue::IsSafeChangeToType(EValueType eType) const
{
    if (!Has(PS_VALUE))
        return true;
    CDBValue copy(*this);
    copy.SetValueType(eType, false);
    return copy.Has(PS_VALUE);
}

bool CDBValue::IsSafeChangeToType(const CValueType& type) const
{
    if (!Has(PS_VALUE))
        return true;
    CDBValue copy(*this);
    copy.SetValueTypeAll(type, false);
    return copy.Has(PS_VALUE);
}

// Only a common value is examined; other types answer themselves. The date is tried before the
// number, so a text that both would accept counts as a date.
EValueType CDBValue::GetExactValueTypeFromCommon() const
{
    if (!(HasValue() && GetValueType() == cpvtCommon))
        return GetValueType();
    std::string text;
    m_Body.GetTextData(text);
    CDate date;
    if (Str2Date(text, date))
        return cpvtDate;
    double d = 0;
    if (Str2Float(text, d))
        return cpvtNumeric;
    return cpvtCommon;
}

bool CDBValue::ConvertCommonToExactValueType()
{
    const EValueType eType = GetExactValueTypeFromCommon();
    if (eType == cpvtCommon)
        return false;
    SetValueType(eType, false);
    return true;
}

// A typed value that is not a combo ignores the list unless bChangeType is set. A combo gets its
// list replaced and loses its choice, whose index counted in the old list. An untyped value
// becomes a combo.
CDBValue& CDBValue::SetComboList(const std::vector<std::string>& list, bool bChangeType)
{
    if (GetIncludeValueType() && GetValueType() != cpvtCombo && !bChangeType)
        return *this;
    if (GetIncludeValueType() && GetValueType() == cpvtCombo && !bChangeType) {
        if (Has(PS_VALUE)) {
            SetSwitch(PS_VALUE, false);
            ClearValue(true);
        }
        m_ValueType.SetComboList(list, false);
        return *this;
    }
    SetSwitch(PS_VALUE_TYPE, true);
    m_ValueType.SetIncludeValueType(true);
    m_ValueType.SetValueType(cpvtCombo);
    ClearValue(true);
    m_ValueType.SetComboList(list, bChangeType);
    return *this;
}

CDBValue& CDBValue::SetComboList(const std::list<std::string>& list, bool bChangeType)
{
    return SetComboList(std::vector<std::string>(list.begin(), list.end()), bChangeType);
}

// A combo choice is an index into the list, so it cannot outlive the list.
void CDBValue::SetIncludeComboList(bool bInclude)
{
    m_ValueType.SetIncludeComboList(bInclude);
    if (!bInclude && GetIncludeValueType() && GetValueType() == cpvtCombo) {
        SetSwitch(PS_VALUE, false);
        ClearValue(true);
    }
}

// --- Properties --------------------------------------------------------------------------

void CDBValue::AssertSwitch(std::uint32_t mask, const char* pText) const
{
    // The switch must be on before the property is read; pText names the switch in the report.
    if (!Has(mask))
        corestore::Assert(pText, kSource, __LINE__);
}

EHorizontalAlignment CDBValue::GetHorizontalAlignment() const
{
    return Has(PS_HORZ_ALIGN) ? static_cast<EHorizontalAlignment>(m_nBits & PB_HORZ_ALIGN) : cphaNone;
}

void CDBValue::SetHorizontalAlignment(EHorizontalAlignment e)
{
    SetSwitch(PS_HORZ_ALIGN, true);
    // The alignment is stored unshifted in the lowest bits, and the mask keeps an oversized value
    // from touching its neighbours.
    m_nBits = (m_nBits & ~PB_HORZ_ALIGN) | (static_cast<std::uint32_t>(e) & PB_HORZ_ALIGN);
}

EHorizontalAlignment CDBValue::GetRealHorizontalAlignment() const
{
    const EHorizontalAlignment e = GetHorizontalAlignment();
    if (e != cphaNone)
        return e;
    return GetIncludeValueType() && GetValueType() == cpvtCheck ? cphaRight : cphaLeft;
}

EVerticalAlignment CDBValue::GetVerticalAlignment() const
{
    AssertSwitch(PS_VERT_ALIGN, "m_PropertySwitch.m_bVertAlign");
    return static_cast<EVerticalAlignment>((m_nBits & PB_VERT_ALIGN) >> 2);
}

void CDBValue::SetVerticalAlignment(EVerticalAlignment e)
{
    SetSwitch(PS_VERT_ALIGN, true);
    // Vertical alignment sits two bits up, so 1 is stored as 4 and the getter shifts it back. The
    // mask applies after the shift.
    m_nBits = (m_nBits & ~PB_VERT_ALIGN) | ((static_cast<std::uint32_t>(e) << 2) & PB_VERT_ALIGN);
}

bool CDBValue::GetReadOnly() const
{
    AssertSwitch(PS_READ_ONLY, "m_PropertySwitch.m_bReadOnly");
    return Bit(PB_READ_ONLY);
}

void CDBValue::SetReadOnly(bool b)
{
    SetSwitch(PS_READ_ONLY, true);
    SetBit(PB_READ_ONLY, b);
}

std::uint32_t CDBValue::GetTextColor() const
{
    AssertSwitch(PS_TEXT_COLOR, "m_PropertySwitch.m_bTextColor");
    return m_TextColor;
}

void CDBValue::SetTextColor(std::uint32_t c)
{
    SetSwitch(PS_TEXT_COLOR, true);
    m_TextColor = c;
}

std::uint32_t CDBValue::GetBackColor() const
{
    AssertSwitch(PS_BACK_COLOR, "m_PropertySwitch.m_bBackColor");
    return m_BackColor;
}

void CDBValue::SetBackColor(std::uint32_t c)
{
    SetSwitch(PS_BACK_COLOR, true);
    m_BackColor = c;
}

bool CDBValue::GetWrapText() const
{
    AssertSwitch(PS_WRAP_TEXT, "m_PropertySwitch.m_bWrapText");
    return Bit(PB_WRAP_TEXT);
}

void CDBValue::SetWrapText(bool b)
{
    SetSwitch(PS_WRAP_TEXT, true);
    SetBit(PB_WRAP_TEXT, b);
}

bool CDBValue::GetAllowEnter() const
{
    AssertSwitch(PS_ALLOW_ENTER, "m_PropertySwitch.m_bAllowEnter");
    return Bit(PB_ALLOW_ENTER);
}

void CDBValue::SetAllowEnter(bool b)
{
    SetSwitch(PS_ALLOW_ENTER, true);
    SetBit(PB_ALLOW_ENTER, b);
}

bool CDBValue::GetEnabled() const
{
    AssertSwitch(PS_ENABLED, "m_PropertySwitch.m_bEnabled");
    return Bit(PB_ENABLED);
}

void CDBValue::SetEnabled(bool b)
{
    SetSwitch(PS_ENABLED, true);
    SetBit(PB_ENABLED, b);
}

bool CDBValue::GetInForm() const
{
    // A value never told answers false without an assertion. SetCommonValue asks the same question
    // before it treats "=" as the start of a formula.
    return Has(PS_IN_FORM) && Bit(PB_IN_FORM);
}

void CDBValue::SetInForm(bool b)
{
    SetSwitch(PS_IN_FORM, true);
    SetBit(PB_IN_FORM, b);
}

void CDBValue::SetMaxLength(int n)
{
    SetSwitch(PS_MAX_LENGTH, true);
    m_nMaxLength = n;
}

void CDBValue::SetIncludeImageZoom(bool b)
{
    if (b && !(GetIncludeValueType() && GetValueType() == cpvtImage))
        corestore::Assert("GetIncludeValueType () && GetValueType () == cpvtImage || !bInclude", kSource, __LINE__);
    SetSwitch(PS_IMAGE_ZOOM, b);
}

int CDBValue::GetImageZoom() const
{
    // -1 means no zoom applies: the switch is off or the type is not an image.
    if (!Has(PS_IMAGE_ZOOM) || !(GetIncludeValueType() && GetValueType() == cpvtImage))
        return -1;
    return m_nImageZoom;
}

void CDBValue::SetImageZoom(int n)
{
    if (!(GetIncludeValueType() && GetValueType() == cpvtImage))
        return;
    SetSwitch(PS_IMAGE_ZOOM, true);
    m_nImageZoom = n;
}

// --- Reading the value ------------------------------------------------------------------

void CDBValue::SetIncludeValue(bool bInclude)
{
    if (Has(PS_VALUE) == bInclude)
        return;
    if (!bInclude) {
        SetSwitch(PS_VALUE, false);
        ClearValue(true);
        return;
    }
    // A newly present combo starts at its list's default choice and a check starts unchecked.
    // Setters therefore call SetIncludeValue(true) first and store their data afterwards; the
    // other order could lose what they stored.
    SetSwitch(PS_VALUE, true);
    if (GetIncludeValueType() && GetValueType() == cpvtCombo && m_ValueType.GetIncludeComboDefaultValue())
        m_nCombo = m_ValueType.GetComboDefaultValue();
    if (GetIncludeValueType() && GetValueType() == cpvtCheck)
        SetBit(PB_CHECK, false);
}

bool CDBValue::GetCommonValue(std::string& out, bool bFont) const
{
    out.clear();
    const bool bHas = HasValue();
    // "@d" wins over the stored value, whatever the type. SetCommonValue recognises the same text,
    // so the mark survives a conversion through text.
    if (m_sFormula == "@d") {
        out = "@d";
    } else if (bHas) {
        switch (GetValueType()) {
        case cpvtCommon:
        case cpvtText: out = m_Body.GetPlainText(); break;
        case cpvtDate: out = Date2StrCommon(m_Date); break;
        case cpvtTime: out = Time2StrCommon(m_Time); break;
        case cpvtNumeric:
            if (GetNumberType() == cpntInteger) {
                int n = 0;
                GetIntValue(n);
                out = Int2StrCommon(n);
            } else {
                out = Float2StrCommon(m_dNumber);
            }
            break;
        case cpvtCombo: out = m_ValueType.GetComboListValueAt(m_nCombo); break;
        case cpvtCheck: out = Check2StrCommon(Bit(PB_CHECK)); break;
        default: break;
        }
    }
    if (bFont && !IsStringValueType())
        out = ApplyFontCommand(out);
    // The result tells whether a value is present, not whether out has text; an image value is
    // present but has no text of its own.
    return bHas;
}

std::string CDBValue::GetCommonValue(bool bFont) const
{
    std::string out;
    GetCommonValue(out, bFont);
    return out;
}

bool CDBValue::GetCheckValue() const
{
    return HasValue() && GetValueType() == cpvtCheck && Bit(PB_CHECK);
}

int CDBValue::GetComboValue() const
{
    return HasValue() && GetValueType() == cpvtCombo ? m_nCombo : -1;
}

bool CDBValue::GetFloatValue(double& out) const
{
    // Set first, so that a caller that ignores the result, such as CompareDBValues, finds
    // kNoNumber when there is no value.
    out = kNoNumber;
    if (!HasValue())
        return false;
    if (GetValueType() == cpvtNumeric) {
        out = m_dNumber;
        return true;
    }
    std::string text;
    if (!GetCommonValue(text, false))
        return false;
    // Other types are read through their text, so a combo choice "3.5" gives 3.5.
    return Str2Float(text, out);
}

bool CDBValue::GetIntValue(int& out) const
{
    out = 0;
    if (!HasValue())
        return false;
    if (GetValueType() == cpvtNumeric) {
        // Truncated toward zero; a number beyond the range of int is none.
        const double t = std::trunc(m_dNumber);
        // Both limits of int are exact as doubles, so the cast below is defined for whatever
        // passes: 2147483647.9 truncates into range, 2147483648 does not. The negated test also
        // turns away not-a-number.
        if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
            return false;
        out = static_cast<int>(t);
        return true;
    }
    return Str2Int(GetCommonValue(false), out);
}

bool CDBValue::GetDateValue(CDate& out) const
{
    out = CDate();
    if (!HasValue())
        return false;
    if (GetValueType() == cpvtDate) {
        out = m_Date;
        return true;
    }
    if (GetValueType() == cpvtTime) {
        out = CDate(m_Time);
        return true;
    }
    return Str2Date(GetCommonValue(false), out);
}

// Only date and time types convert; text is not parsed here, in contrast to GetDateValue.
bool CDBValue::GetTimeValue(CTime& out) const
{
    out = CTime();
    if (!HasValue())
        return false;
    if (GetValueType() == cpvtDate) {
        out = static_cast<CTime>(m_Date);
        return true;
    }
    if (GetValueType() == cpvtTime) {
        out = m_Time;
        return true;
    }
    return false;
}

bool CDBValue::GetImageValue(CCompressedImage& out) const
{
    if (!(HasValue() && GetValueType() == cpvtImage))
        return false;
    out = m_Image;
    return true;
}

bool CDBValue::GetDisplayValue(std::string& out, int) const
{
    out.clear();
    if (!Has(PS_VALUE))
        return false;
    char buffer[400];
    // Currency prints two fixed decimals, so 3.5 gives "3.50"; other kinds print six significant
    // digits, so 1234567 gives "1.23457e+06". A double has at most 309 digits before the point, so
    // the buffer is large enough.
    const auto result = GetNumberType() == cpntCurrency
                            ? std::to_chars(buffer, buffer + sizeof buffer, m_dNumber, std::chars_format::fixed, 2)
                            : std::to_chars(buffer, buffer + sizeof buffer, m_dNumber, std::chars_format::general, 6);
    out.assign(buffer, result.ptr);
    return true;
}

std::string CDBValue::GetFormulaFromValue() const
{
    if (!Has(PS_VALUE))
        return {};
    return WithoutLineBreaks(GetCommonValue(false));
}

// Counts the bytes of the UTF-8 text, font command included, not its characters. -1 tells a
// missing value from an empty text.
int CDBValue::GetLengthByValue() const
{
    std::string text;
    if (!GetCommonValue(text, true))
        return -1;
    return static_cast<int>(text.size());
}

void CDBValue::SetFormula(const std::string& text)
{
    m_sFormula = Has(PS_VALUE) ? WithoutLineBreaks(text) : std::string();
}

// --- Setting the value -------------------------------------------------------------------

bool CDBValue::IsOwnType(EValueType eType) const
{
    const EValueType eMine = GetValueType();
    // Date and time accept each other: a date given to a time value is stored converted instead of
    // going through text, which a time type cannot parse.
    if (eType == cpvtDate || eType == cpvtTime)
        return eMine == cpvtDate || eMine == cpvtTime;
    return eMine == eType;
}

// The typed setters below follow the same pattern. An existing foreign type is kept and gets the
// value as text, unless bChangeType forces the setter's own type. An untyped value takes the type
// with cleared data, while a matching type keeps its format.
CDBValue& CDBValue::SetCheckValue(bool b, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtCheck) && !bChangeType)
        return SetCommonValue(Check2StrCommon(b));
    if (!(GetIncludeValueType() && IsOwnType(cpvtCheck) && !bChangeType))
        TakeType(cpvtCheck);
    SetIncludeValue(true);
    SetBit(PB_CHECK, b);
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetComboValue(int index, bool bChangeType)
{
    // A foreign type gets the index itself as text, so 2 arrives as "2" and not as the caption of
    // the choice.
    if (GetIncludeValueType() && !IsOwnType(cpvtCombo) && !bChangeType)
        return SetCommonValue(Int2StrCommon(index));
    if (!(GetIncludeValueType() && IsOwnType(cpvtCombo) && !bChangeType))
        SetValueType(cpvtCombo, true);
    // Only 0 up to the list size less one is a choice; anything else, -1 included, leaves a combo
    // without a value.
    if (index >= 0 && index < GetComboListSize()) {
        SetIncludeValue(true);
        m_nCombo = index;
    } else {
        SetSwitch(PS_VALUE, false);
        ClearValue(true);
        m_nCombo = -1;
    }
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetIntValue(int n, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtNumeric) && !bChangeType)
        return SetCommonValue(Int2StrCommon(n));
    // cpntInteger is set only when the type is newly taken. An existing numeric type keeps its
    // format, so 5 stored in a currency value is still currency.
    if (!(GetIncludeValueType() && IsOwnType(cpvtNumeric) && !bChangeType)) {
        TakeType(cpvtNumeric);
        m_ValueType.SetNumberType(cpntInteger);
    }
    SetIncludeValue(true);
    m_dNumber = n;
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetValue(double d, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtNumeric) && !bChangeType)
        return SetCommonValue(Float2StrCommon(d));
    if (!(GetIncludeValueType() && IsOwnType(cpvtNumeric) && !bChangeType)) {
        TakeType(cpvtNumeric);
        m_ValueType.SetNumberType(cpntFloat);
    }
    SetIncludeValue(true);
    m_dNumber = d;
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetValue(const CDate& date, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtDate) && !bChangeType)
        return SetCommonValue(Date2StrCommon(date));
    if (!(GetIncludeValueType() && IsOwnType(cpvtDate) && !bChangeType))
        TakeType(cpvtDate);
    SetIncludeValue(true);
    if (GetValueType() == cpvtTime) {
        // A date on a time value is that day at local midnight; a date the
        // time cannot hold leaves no value.
        try {
            m_Time = static_cast<CTime>(date);
        } catch (...) {
            // This also clears the formula, so returning before SetFormulaFromValue leaves no
            // stale text behind.
            SetIncludeValue(false);
            return *this;
        }
    } else {
        m_Date = date;
    }
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetValue(const CTime& time, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtTime) && !bChangeType)
        return SetCommonValue(Time2StrCommon(time));
    if (!(GetIncludeValueType() && IsOwnType(cpvtTime) && !bChangeType))
        TakeType(cpvtTime);
    SetIncludeValue(true);
    if (GetValueType() == cpvtDate)
        m_Date = CDate(time);
    else
        m_Time = time;
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetValue(const CCompressedImage& image, bool bChangeType)
{
    // A picture has no text form, so other types receive an empty text; a number, for one, is left
    // without a value.
    if (GetIncludeValueType() && !IsOwnType(cpvtImage) && !bChangeType)
        return SetCommonValue(std::string());
    if (!(GetIncludeValueType() && IsOwnType(cpvtImage) && !bChangeType))
        TakeType(cpvtImage);
    SetIncludeValue(true);
    m_Image = image;
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetMsgValue(const CMsgData& body, bool bChangeType)
{
    if (GetIncludeValueType() && !IsOwnType(cpvtText) && !bChangeType) {
        std::string text;
        body.GetTextData(text);
        return SetCommonValue(text);
    }
    if (!(GetIncludeValueType() && IsOwnType(cpvtText) && !bChangeType))
        TakeType(cpvtText);
    SetIncludeValue(true);
    m_Body.CopyData(body);
    SetFormulaFromValue();
    return *this;
}

CDBValue& CDBValue::SetValue(const std::string& text, bool bChangeType)
{
    if (!(GetIncludeValueType() && !bChangeType))
        TakeType(cpvtCommon);
    return SetCommonValue(text);
}

CDBValue& CDBValue::SetCommonValue(const std::string& text, bool)
{
    // Foreign-type setters, type changes and merges all end in this method, so a parsing rule
    // changed here changes them too. An untyped value becomes common before parsing.
    if (!GetIncludeValueType())
        SetValueType(cpvtCommon, false);
    const EValueType eType = GetValueType();
    // Text types have a value even for an empty text, whereas a number, combo or check has none
    // for it.
    if (eType == cpvtCommon || eType == cpvtText)
        SetIncludeValue(true);
    // A leading "=" starts a formula except in a form, where it is ordinary text; "@d" counts in
    // both. ClearValue(true) erases m_sFormula, so the new formula must be stored after it.
    if ((!text.empty() && text[0] == '=' && !(Has(PS_IN_FORM) && Bit(PB_IN_FORM))) || text == "@d") {
        SetIncludeValue(true);
        ClearValue(true);
        m_sFormula = WithoutLineBreaks(text);
        return *this;
    }
    std::string formula = text;
    switch (eType) {
    case cpvtCommon:
    case cpvtText: m_Body.SetTextData(text.c_str(), true, true); break;
    case cpvtDate: {
        CDate date;
        // Blank text passes as the null date, so the value stays present and prints as an empty
        // text.
        if (Str2Date(text, date)) {
            SetIncludeValue(true);
            m_Date = date;
        } else {
            SetIncludeValue(false);
        }
        break;
    }
    // Neither type can be read from text, so turning ordinary text into a time or an image loses
    // the value, and IsSafeChangeToType answers false for it.
    case cpvtTime:
    case cpvtImage: SetIncludeValue(false); break;
    case cpvtNumeric: {
        std::string number = Trimmed(text);
        const bool bCurrency = GetNumberType() == cpntCurrency;
        const std::size_t euro = std::strlen(kEuro);
        auto setSymbol = [&](ECurrencySymbol e) {
            if (bCurrency)
                m_ValueType.SetCurrencySymbol(e);
        };
        // One currency symbol at either end is removed before parsing: "5 $" leaves "5 ", and
        // Str2Float accepts the blank. A currency value also switches to cpcsDollarAfter, so it is
        // shown the way it was typed; other number formats just lose the symbol.
        if (!number.empty() && number.front() == '$') {
            number.erase(0, 1);
            setSymbol(cpcsDollarBefore);
        } else if (number.compare(0, euro, kEuro) == 0) {
            number.erase(0, euro);
            setSymbol(cpcsEuroBefore);
        } else if (!number.empty() && number.back() == '$') {
            number.pop_back();
            setSymbol(cpcsDollarAfter);
        } else if (number.size() >= euro && number.compare(number.size() - euro, euro, kEuro) == 0) {
            number.erase(number.size() - euro);
            setSymbol(cpcsEuroAfter);
        }
        double d = 0;
        if (Str2Float(number, d)) {
            SetIncludeValue(true);
            m_dNumber = d;
        } else {
            SetIncludeValue(false);
        }
        break;
    }
    case cpvtCombo: {
        int index = text.empty() ? -1 : FindInComboList(text);
        // With an empty list the text becomes its only choice: "Red" gives a list of one entry and
        // index 0. Once the list has entries, an unknown text leaves no value.
        if (!text.empty() && index < 0 && GetComboListSize() == 0) {
            m_ValueType.SetIncludeComboList(true);
            m_ValueType.SetComboList(std::vector<std::string> {text}, false);
            index = 0;
        }
        if (index >= GetComboListSize())
            index = -1;
        // The type is already a combo here, so this call stores the index directly and does not
        // come back through text.
        SetComboValue(index, false);
        formula = Has(PS_VALUE) ? GetComboListValueAt(m_nCombo) : std::string();
        break;
    }
    case cpvtCheck: {
        bool b = false;
        if (Str2Check(text, b)) {
            SetIncludeValue(true);
            SetBit(PB_CHECK, b);
            // The formula takes the standard form of the state, so "yes" and "1" end up alike.
            formula = Check2StrCommon(b);
        } else {
            SetIncludeValue(false);
        }
        break;
    }
    }
    if (Has(PS_VALUE))
        m_sFormula = WithoutLineBreaks(formula);
    return *this;
}

// --- Merging --------------------------------------------------------------------------------

bool CDBValue::ChangeProperty(const CDBValue& source, EDBValueModifyType eModifyType)
{
    if (eModifyType == 3) {
        corestore::Assert("false", kSource, __LINE__);
        return false;
    }
    if (eModifyType > cpIntersect) {
        corestore::Assert("eModifyType == cpOverride || eModifyType == cpApplyNew", kSource, __LINE__);
        if (m_nSwitch != 0 && source.m_nSwitch != 0)
            return false;
    }
    // A target with no switch on has nothing to protect, so merging is a plain copy. An intersect
    // is exempt, because what one side lacks must stay absent.
    if (eModifyType == cpCopyAll || (eModifyType != cpIntersect && m_nSwitch == 0)) {
        *this = source;
        return true;
    }
    if (eModifyType == cpIntersect) {
        // Intersect keeps a property only if the source carries it with the same setting: two
        // equal colours stay, two different ones leave the colour unset. Only the switch goes off;
        // the stored setting is left.
        auto keep = [&](std::uint32_t mask, bool bSame) {
            if (Has(mask) && !(source.Has(mask) && bSame))
                SetSwitch(mask, false);
        };
        keep(PS_HORZ_ALIGN, (m_nBits & PB_HORZ_ALIGN) == (source.m_nBits & PB_HORZ_ALIGN));
        keep(PS_VERT_ALIGN, (m_nBits & PB_VERT_ALIGN) == (source.m_nBits & PB_VERT_ALIGN));
        keep(PS_READ_ONLY, Bit(PB_READ_ONLY) == source.Bit(PB_READ_ONLY));
        keep(PS_TEXT_COLOR, m_TextColor == source.m_TextColor);
        keep(PS_BACK_COLOR, m_BackColor == source.m_BackColor);
        keep(PS_WRAP_TEXT, Bit(PB_WRAP_TEXT) == source.Bit(PB_WRAP_TEXT));
        keep(PS_ALLOW_ENTER, Bit(PB_ALLOW_ENTER) == source.Bit(PB_ALLOW_ENTER));
        keep(PS_MAX_LENGTH, m_nMaxLength == source.m_nMaxLength);
        keep(PS_ENABLED, Bit(PB_ENABLED) == source.Bit(PB_ENABLED));
        // The type is intersected before the value. If that removes the type, the value must go
        // with it, because its data cannot be read any more.
        const bool bHadType = m_ValueType.GetIncludeValueType();
        m_ValueType.ChangeProperty(source.m_ValueType, cpIntersect);
        if (bHadType && !m_ValueType.GetIncludeValueType()) {
            SetSwitch(PS_VALUE_TYPE, false);
            SetSwitch(PS_VALUE, false);
            ClearValue(true);
        }
        if (Has(PS_VALUE) && !(source.Has(PS_VALUE) && GetCommonValue(true) == source.GetCommonValue(true))) {
            SetSwitch(PS_VALUE, false);
            ClearValue(true);
        }
        if (Has(PS_IMAGE_ZOOM) &&
            !(source.GetIncludeValueType() && source.GetValueType() == cpvtImage && source.Has(PS_IMAGE_ZOOM) &&
              source.m_nImageZoom == m_nImageZoom))
            SetSwitch(PS_IMAGE_ZOOM, false);
        return false;
    }
    // cpApplyNew and cpOverride.
    if (source.m_nSwitch == 0)
        return true;
    const bool bOverride = eModifyType == cpOverride;
    // cpApplyNew fills gaps, cpOverride replaces: with left here and right in the source, the
    // first keeps left and the second takes right. Neither removes a property that the source
    // lacks.
    auto takes = [&](std::uint32_t mask) { return source.Has(mask) && (bOverride || !Has(mask)); };
    auto takeBits = [&](std::uint32_t mask, std::uint32_t bits) {
        if (takes(mask)) {
            m_nBits = (m_nBits & ~bits) | (source.m_nBits & bits);
            SetSwitch(mask, true);
        }
    };
    takeBits(PS_HORZ_ALIGN, PB_HORZ_ALIGN);
    takeBits(PS_VERT_ALIGN, PB_VERT_ALIGN);
    takeBits(PS_READ_ONLY, PB_READ_ONLY);
    if (takes(PS_TEXT_COLOR))
        SetTextColor(source.m_TextColor);
    if (takes(PS_BACK_COLOR))
        SetBackColor(source.m_BackColor);
    takeBits(PS_WRAP_TEXT, PB_WRAP_TEXT);
    takeBits(PS_ALLOW_ENTER, PB_ALLOW_ENTER);
    // Worked out before SetValueTypeAll, which can change PS_VALUE. It also serves as bClear
    // there: a value about to be replaced is discarded, while one that stays is converted to the
    // new type.
    const bool bTakeValue = source.Has(PS_VALUE) && (bOverride || !Has(PS_VALUE));
    if (source.GetIncludeValueType() && (bOverride || !GetIncludeValueType()))
        SetValueTypeAll(source.m_ValueType, bTakeValue);
    if (bTakeValue)
        SetCommonValue(source.GetCommonValue(true));
    if (takes(PS_MAX_LENGTH))
        SetMaxLength(source.m_nMaxLength);
    takeBits(PS_ENABLED, PB_ENABLED);
    if (takes(PS_IMAGE_ZOOM)) {
        m_nImageZoom = source.m_nImageZoom;
        SetSwitch(PS_IMAGE_ZOOM, true);
    }
    return true;
}

// --- Text forms ---------------------------------------------------------------------------

std::string CDBValue::FormatNumber(double d, char cSeparator, int nPrecision, bool bKeepZeros, int nGrouping,
                                   char cGroupSeparator)
{
    // A zero separator, a negative precision and a zero group symbol ask for the defaults.
    if (cSeparator == 0)
        cSeparator = '.';
    if (nPrecision < 0)
        nPrecision = 3;
    if (cGroupSeparator == 0)
        cGroupSeparator = ',';
    // With 309 digits before the point, a sign, the point and at most 30 decimals, the longest
    // text has 341 characters.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, std::min(nPrecision, 30));
    if (result.ec != std::errc())
        return {};
    std::string digits(buffer, result.ptr);
    // The sign is set aside so that grouping counts digits only; otherwise -123456 would come out
    // as "-,123,456".
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    if (nGrouping > 0 && whole.size() > static_cast<std::size_t>(nGrouping)) {
        std::string grouped;
        // first is the length of the leading group: 1234567 by 3 gives 7 % 3 = 1, so separators go
        // before index 1 and 4, giving 1,234,567. With six digits it is 0, and the test of i
        // against 0 keeps a separator off the front.
        const std::size_t first = whole.size() % static_cast<std::size_t>(nGrouping);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i != 0 && i >= first && (i - first) % static_cast<std::size_t>(nGrouping) == 0)
                grouped.push_back(cGroupSeparator);
            grouped.push_back(whole[i]);
        }
        whole = std::move(grouped);
    }
    if (!bKeepZeros) {
        // Only the fraction is trimmed: 2.500 becomes 2.5, while 100 keeps its zeros.
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    }
    // A number without decimals has no separator.
    return fraction.empty() ? sign + whole : sign + whole + cSeparator + fraction;
}

std::string CDBValue::Date2StrCommon(const CDate& date) const
{
    return date.IsNull() ? std::string() : date.AsString(0);
}

std::string CDBValue::Time2StrCommon(const CTime& time) const
{
    return WinDateTime::GetTime(time);
}

std::string CDBValue::Float2StrCommon(double d) const
{
    if (d == kNoNumber)
        return {};
    // The same separator rule as in Str2Float, so the text can be read back. At most five decimals
    // survive: 0.000001 gives "0".
    const char separator = m_ValueType.GetIncludeNumberDelimiter() ? m_ValueType.GetNumberDelimiter() : '.';
    return FormatNumber(d, separator, 5, false, -1, 0);
}

std::string CDBValue::Int2StrCommon(int n) const
{
    return FormatNumber(n, '.', 0, false, -1, 0);
}

long CDBValue::TextWidth(const std::string& text, const std::vector<std::uint32_t>& widths)
{
    long width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        // A character beyond the table adds no width.
        if (c < widths.size())
            width += static_cast<long>(widths[c]);
    }
    return width;
}

std::string CDBValue::FillText(int nMaxWidth, const std::vector<std::uint32_t>& widths)
{
    const std::string pattern = s_sPit.empty() ? std::string("#") : s_sPit;
    std::string out;
    long running = 0;
    // Repeats the pattern while the width stays below the limit: with "#" 5 wide and a limit of 12
    // the result is "##". The test is strict, so a limit of 10 gives only "#".
    while (running < nMaxWidth) {
        bool bAdded = false;
        for (std::size_t i = 0; i < pattern.size() && running < nMaxWidth;) {
            const std::size_t from = i;
            const char32_t c = NextChar(pattern, i);
            const long w = c < widths.size() ? static_cast<long>(widths[c]) : 0;
            bAdded = bAdded || w > 0;
            running += w;
            if (running < nMaxWidth)
                out += pattern.substr(from, i - from);
        }
        // A pattern without width would never reach the limit, so a pass without progress ends the
        // loop.
        if (!bAdded)
            break;
    }
    // At least one character comes back even where none fits, so the result is never empty.
    if (out.empty()) {
        std::size_t i = 0;
        NextChar(pattern, i);
        out = pattern.substr(0, i);
    }
    return out;
}

bool CDBValue::Date2StrDisplay(const CDate& date, std::string& out, int nMaxWidth,
                               const std::vector<std::uint32_t>& widths) const
{
    out = Date2StrCommon(date);
    // A negative width means no limit. On false, out holds filler and not a date.
    if (nMaxWidth >= 0 && TextWidth(out, widths) > nMaxWidth) {
        out = FillText(nMaxWidth, widths);
        return false;
    }
    return true;
}

bool CDBValue::Time2StrDisplay(const CTime& time, std::string& out, int nMaxWidth,
                               const std::vector<std::uint32_t>& widths) const
{
    out = Time2StrCommon(time);
    if (nMaxWidth >= 0 && TextWidth(out, widths) > nMaxWidth) {
        out = FillText(nMaxWidth, widths);
        return false;
    }
    return true;
}

bool CDBValue::Float2StrDisplay(double d, std::string& out, int nMaxWidth,
                                const std::vector<std::uint32_t>& widths) const
{
    out.clear();
    if (d == kNoNumber)
        return nMaxWidth >= 0;
    int nPrecision = GetNumberPrecision();
    const char separator = GetNumberDelimiter();
    const int nGrouping = GetNumberGrouping();
    const char groupSymbol = GetNumberGroupingSymbol();
    const bool bCurrency = GetIncludeValueType() && GetValueType() == cpvtNumeric && GetNumberType() == cpntCurrency;
    std::string sign;
    bool bBefore = false;
    switch (GetCurrencySymbol()) {
    case cpcsDollarBefore: sign = "$"; bBefore = true; break;
    case cpcsDollarAfter: sign = "$"; break;
    case cpcsEuroBefore: sign = kEuro; bBefore = true; break;
    case cpcsEuroAfter: sign = kEuro; break;
    default: break;
    }
    // The stored number is the fraction, so 0.25 shows as 25%.
    if (GetNumberType() == cpntPercent)
        d *= 100;
    // Each pass gives up one decimal until the text fits: 3.14159 at precision 2 tries 3.14, then
    // 3.1, then 3. If even that is too wide, filler is shown rather than a cut number.
    while (nPrecision >= 0) {
        std::string text = FormatNumber(d, separator, nPrecision, bCurrency, nGrouping, groupSymbol);
        if (GetNumberType() == cpntPercent)
            text += "%";
        if (!sign.empty()) {
            if (bBefore) {
                // The minus goes before the symbol: -5 with two decimals gives "-$ 5.00".
                text = !text.empty() && text[0] == '-' ? "-" + sign + " " + text.substr(1) : sign + " " + text;
            } else {
                text = text + " " + sign;
            }
        }
        if (nMaxWidth < 0 || TextWidth(text, widths) <= nMaxWidth) {
            out = std::move(text);
            return true;
        }
        // Currency does not give up decimals; an amount that is too wide goes straight to filler.
        if (bCurrency)
            break;
        --nPrecision;
    }
    out = FillText(nMaxWidth, widths);
    return false;
}

bool CDBValue::Str2Check(const std::string& text, bool& out, bool)
{
    out = false;
    if (text.empty())
        return false;
    // Any text but "0" counts as checked, "no" included.
    out = text != "0";
    return true;
}

bool CDBValue::Str2Date(const std::string& text, CDate& out, bool)
{
    out = CDate();
    if (IsSpaceOrEmpty(text.c_str()))
        return true;
    const char* cursor = text.c_str();
    const CDate date = WinDateTime::ScanDate(cursor);
    if (date.IsNull())
        return false;
    // The date must fill the text: only blanks or the byte 0x17 may follow it, so a date followed
    // by words is refused.
    for (; *cursor; ++cursor) {
        if (!IsBlank(*cursor) && *cursor != 0x17)
            return false;
    }
    out = date;
    return true;
}

bool CDBValue::Str2Float(const std::string& text, double& out, bool) const
{
    out = kNoNumber;
    const char separator = m_ValueType.GetIncludeNumberDelimiter() ? m_ValueType.GetNumberDelimiter() : '.';
    std::string copy = text;
    // strtod_l with the "C" locale knows only '.', so another delimiter is replaced first: with
    // ',' the text "1,5" gives 1.5.
    if (separator != '.') {
        for (char& c : copy) {
            if (c == separator)
                c = '.';
        }
    }
    if (copy.empty())
        return false;
    char* end = nullptr;
    const double d = ::strtod_l(copy.c_str(), &end, CLocale());
    // A text without a number (blank, or words) is no number, not 0.
    if (end == copy.c_str())
        return false;
    // Set before the tail is checked: for "12 pcs" the result is false but out is 12. Grouped
    // digits are not read either, so with '.' as delimiter "1,234" is refused.
    out = d;
    for (const char* p = end; *p; ++p) {
        if (!IsBlank(*p))
            return false;
    }
    return true;
}

bool CDBValue::Str2Int(const std::string& text, int& out, bool) const
{
    out = 0;
    double d = 0;
    if (!Str2Float(text, d))
        return false;
    const double t = std::trunc(d);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(t);
    return true;
}

// --- Comparison -----------------------------------------------------------------------------

bool CDBValue::operator==(const CDBValue& other) const
{
    // The type comes first, because the data compared at the end are read by this value's type.
    if (!(m_ValueType == other.m_ValueType))
        return false;
    const std::pair<std::uint32_t, std::uint32_t> parts[] = {{PS_HORZ_ALIGN, PB_HORZ_ALIGN},
                                                             {PS_VERT_ALIGN, PB_VERT_ALIGN},
                                                             {PS_READ_ONLY, PB_READ_ONLY},
                                                             {PS_WRAP_TEXT, PB_WRAP_TEXT},
                                                             {PS_ALLOW_ENTER, PB_ALLOW_ENTER}};
    for (const auto& [mask, bits] : parts) {
        if (Has(mask) && (m_nBits & bits) != (other.m_nBits & bits))
            return false;
    }
    if (Has(PS_BACK_COLOR) != other.Has(PS_BACK_COLOR) || m_BackColor != other.m_BackColor)
        return false;
    if (Has(PS_TEXT_COLOR) != other.Has(PS_TEXT_COLOR) || m_TextColor != other.m_TextColor)
        return false;
    if (Has(PS_VALUE) && m_sFormula != other.m_sFormula)
        return false;
    if (Has(PS_OLD_TEXT) && m_sOldText != other.m_sOldText)
        return false;
    if (Has(PS_MAX_LENGTH) && m_nMaxLength != other.m_nMaxLength)
        return false;
    if (Has(PS_IMAGE_ZOOM) && m_nImageZoom != other.m_nImageZoom)
        return false;
    if (Has(PS_VALUE) != other.Has(PS_VALUE))
        return false;
    if (!Has(PS_VALUE))
        return true;
    switch (GetValueType()) {
    case cpvtCommon:
    case cpvtText: return m_Body == other.m_Body;
    case cpvtDate: return m_Date == other.m_Date;
    case cpvtTime: return m_Time.GetTime() == other.m_Time.GetTime();
    case cpvtNumeric: return m_dNumber == other.m_dNumber;
    case cpvtCombo: return m_nCombo == other.m_nCombo;
    case cpvtCheck: return Bit(PB_CHECK) == other.Bit(PB_CHECK);
    case cpvtImage: return m_Image.IsDataEqual(other.m_Image);
    }
    return true;
}

int CDBValue::CollateNoCase(const std::string& a, const std::string& b)
{
    // The order follows the current collation locale, so a list sorted under one locale may be out
    // of order under another.
    return std::wcscoll(Folded(a).c_str(), Folded(b).c_str());
}

int CDBValue::CompareDBValues(const CDBValue& a, const CDBValue& b)
{
    auto typed = [](const CDBValue& v, EValueType e) { return v.GetIncludeValueType() && v.GetValueType() == e; };
    auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    if (typed(a, cpvtNumeric) && typed(b, cpvtNumeric)) {
        double x = 0, y = 0;
        // The results are not tested: a missing value leaves kNoNumber, which takes its place in
        // the order like any number.
        a.GetFloatValue(x);
        b.GetFloatValue(y);
        // Not-a-number sorts first, so the order stays strict.
        if (std::isnan(x) || std::isnan(y))
            return order(!std::isnan(x), !std::isnan(y));
        return order(x, y);
    }
    if (typed(a, cpvtDate) && typed(b, cpvtDate)) {
        CDate x, y;
        a.GetDateValue(x);
        b.GetDateValue(y);
        // Compared as signed numbers, so a date whose DWORD has the top bit set sorts before the
        // others.
        return order(static_cast<std::int32_t>(x.AsDWORD()), static_cast<std::int32_t>(y.AsDWORD()));
    }
    if (typed(a, cpvtTime) && typed(b, cpvtTime)) {
        CTime x, y;
        const bool bX = a.GetTimeValue(x), bY = b.GetTimeValue(y);
        // A missing time sorts before a present one, and two missing times are equal.
        if (bX != bY)
            return bX ? 1 : -1;
        return bX ? order(x.GetTime(), y.GetTime()) : 0;
    }
    if (typed(a, cpvtCheck) && typed(b, cpvtCheck))
        return order(a.GetCheckValue(), b.GetCheckValue());
    if (typed(a, cpvtImage) && typed(b, cpvtImage)) {
        const bool bX = a.HasValue() && !a.m_Image.GetData().empty();
        const bool bY = b.HasValue() && !b.m_Image.GetData().empty();
        if (bX != bY)
            return bX ? 1 : -1;
        if (!bX)
            return 0;
        const CSize x = a.m_Image.GetDimensions(), y = b.m_Image.GetDimensions();
        // Images are ordered by area, so 0 does not mean the same picture. The product is a long
        // long because 60000 by 60000 exceeds a 32-bit int.
        return order(static_cast<long long>(x.cx) * x.cy, static_cast<long long>(y.cx) * y.cy);
    }
    return CollateNoCase(a.GetCommonValue(true), b.GetCommonValue(true));
}

// --- Streams --------------------------------------------------------------------------------

void CDBValue::Save(CElement* pOwner, CQBXStreamHelper& sh)
{
    // The switches are settled before they are written, because Load decides by them what to read.
    if (!m_ValueType.GetIncludeValueType())
        SetSwitch(PS_VALUE_TYPE, false);
    // PB_EXTENDED announces the flags word after the bits. Load finds no such word in a record
    // without it and takes the flags as 0.
    SetBit(PB_EXTENDED, true);
    const int nVersion = sh.GetStreamVersion();
    const EValueType eType = GetValueType();
    // Of the formulas only "@d" is written; otherwise Load rebuilds the formula from the value.
    std::uint32_t flags = RF_NO_PLAIN_TEXT;
    if (m_sFormula != "@d")
        flags |= RF_NO_FORMULA;
    if (GetIncludeValueType() && eType == cpvtImage && m_Image.GetData().empty())
        flags |= RF_EMPTY_IMAGE;
    sh << static_cast<std::int32_t>(m_nSwitch) << static_cast<std::int32_t>(m_nBits)
       << static_cast<std::int32_t>(flags);
    if (Has(PS_VALUE_TYPE))
        m_ValueType.Save(sh);
    // An image without data is stored as the flag alone, with neither picture nor formula after
    // it.
    if (!(flags & RF_EMPTY_IMAGE) && HasValue()) {
        switch (eType) {
        case cpvtCommon:
        case cpvtText: m_Body.Save(pOwner, sh, true); break;
        case cpvtDate: sh << m_Date; break;
        case cpvtTime: sh << m_Time; break;
        case cpvtNumeric: sh << m_dNumber; break;
        case cpvtCombo: sh << m_nCombo; break;
        // The state already went out with m_nBits.
        case cpvtCheck: break;
        case cpvtImage: m_Image.Save(sh); break;
        }
        if (!(flags & RF_NO_FORMULA))
            sh << m_sFormula;
    }
    // The version tests must match those in Load, or later fields would be read from the wrong
    // place. Version 1101 itself carries neither the text colour nor the old text and number.
    if (nVersion > 1101 && Has(PS_TEXT_COLOR))
        sh << static_cast<std::int32_t>(m_TextColor);
    if (Has(PS_BACK_COLOR))
        sh << static_cast<std::int32_t>(m_BackColor);
    if (nVersion < 1101 && Has(PS_OLD_TEXT))
        sh << m_sOldText;
    if (Has(PS_MAX_LENGTH))
        sh << m_nMaxLength;
    if (HasValueTypeImage() && Has(PS_IMAGE_ZOOM))
        sh << m_nImageZoom;
    if (nVersion < 1101 && Has(PS_OLD_NUMBER))
        sh << m_nOldNumber;
}

void CDBValue::Load(CElement* pOwner, CQBXStreamHelper& sh)
{
    const int nVersion = sh.GetStreamVersion();
    std::int32_t n = 0;
    sh >> n;
    m_nSwitch = static_cast<std::uint32_t>(n);
    sh >> n;
    m_nBits = static_cast<std::uint32_t>(n);
    std::uint32_t flags = 0;
    if (Bit(PB_EXTENDED)) {
        sh >> n;
        flags = static_cast<std::uint32_t>(n);
    }
    if (Has(PS_VALUE_TYPE))
        m_ValueType.Load(sh);
    else
        m_ValueType.Clear();
    const bool bValue = !(flags & RF_EMPTY_IMAGE) && HasValue();
    if (GetIncludeValueType() && GetValueType() == cpvtImage && (flags & RF_EMPTY_IMAGE))
        m_Image.Init();
    if (bValue) {
        switch (GetValueType()) {
        case cpvtCommon:
        case cpvtText: {
            m_Body.Load(pOwner, sh, nullptr, true);
            // Without the flag the plain text follows the body and must be read, or the stream
            // would stand before it at the next field.
            if (!(flags & RF_NO_PLAIN_TEXT)) {
                std::string plain;
                sh >> plain;
                m_Body.SetPlainText(plain);
            }
            break;
        }
        case cpvtDate:
            // Records without PB_EXTENDED hold the date as a time, which is converted after
            // reading.
            if (Bit(PB_EXTENDED)) {
                sh >> m_Date;
            } else {
                CTime time;
                sh >> time;
                m_Date = CDate(time);
            }
            break;
        case cpvtTime: sh >> m_Time; break;
        case cpvtNumeric: sh >> m_dNumber; break;
        case cpvtCombo: sh >> m_nCombo; break;
        case cpvtCheck: break;
        case cpvtImage: m_Image.Load(sh); break;
        }
        if (!(flags & RF_NO_FORMULA))
            sh >> m_sFormula;
        else
            m_sFormula = GetFormulaFromValue();
    }
    if (nVersion > 1101 && Has(PS_TEXT_COLOR)) {
        sh >> n;
        m_TextColor = static_cast<std::uint32_t>(n);
    }
    if (Has(PS_BACK_COLOR)) {
        sh >> n;
        m_BackColor = static_cast<std::uint32_t>(n);
    }
    if (nVersion < 1101 && Has(PS_OLD_TEXT))
        sh >> m_sOldText;
    if (Has(PS_MAX_LENGTH))
        sh >> m_nMaxLength;
    if (HasValueTypeImage() && Has(PS_IMAGE_ZOOM))
        sh >> m_nImageZoom;
    if (nVersion < 1101 && Has(PS_OLD_NUMBER))
        sh >> m_nOldNumber;
}

CDBValue::CStoredParts CDBValue::GetStoredParts() const
{
    // The parts leave out the body, the image, the text colour, the zoom and the maximum length,
    // so a full transfer needs Save or a copy.
    CStoredParts parts;
    parts.nSwitch = m_nSwitch;
    parts.nBits = m_nBits;
    parts.valueType = m_ValueType.GetStoredParts();
    parts.nBackColor = m_BackColor;
    parts.date = m_Date;
    parts.time = m_Time;
    parts.dNumber = m_dNumber;
    parts.nCombo = m_nCombo;
    parts.sFormula = m_sFormula;
    parts.sOldText = m_sOldText;
    return parts;
}

void CDBValue::SetStoredParts(const CStoredParts& parts)
{
    // Stores the parts as they come, without parsing or clearing, so switches and data must belong
    // together. Members outside the parts keep their contents.
    m_nSwitch = parts.nSwitch;
    m_nBits = parts.nBits;
    m_ValueType.SetStoredParts(parts.valueType);
    m_BackColor = parts.nBackColor;
    m_Date = parts.date;
    m_Time = parts.time;
    m_dNumber = parts.dNumber;
    m_nCombo = parts.nCombo;
    m_sFormula = parts.sFormula;
    m_sOldText = parts.sOldText;
}
