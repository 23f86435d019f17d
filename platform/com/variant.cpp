/*
 * Converts variants between their types and compares them. The tag vt decides which of boolVal,
 * m_nInteger, m_dValue and m_strText holds the value. Conversions run through Convert, which
 * reports failure by a code that ChangeType throws as `_com_error`; the cast operators read their
 * field directly when the tag already matches and otherwise go through Converted. Convert settles
 * empty and null first, then text targets, and finally reduces the source to a whole number or a
 * double that it fits to the target.
 */
#include "platform/com/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool IsInteger(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

// VT_DATE counts as real here because its value lives in m_dValue, so dates convert like plain
// numbers; IsNumericVarType leaves it out.
bool IsReal(VARTYPE type) { return type == VT_R4 || type == VT_R8 || type == VT_DATE; }

// Types outside this set, such as VT_DISPATCH, make Convert fail with DISP_E_BADVARTYPE.
bool IsKnown(VARTYPE type)
{
    return type == VT_EMPTY || type == VT_NULL || type == VT_BOOL || type == VT_BSTR || IsInteger(type) || IsReal(type);
}

// The range of an integer type.
void RangeOf(VARTYPE type, long long& low, long long& high)
{
    switch (type) {
    case VT_I2: low = -32768; high = 32767; break;
    case VT_UI1: low = 0; high = 255; break;
    case VT_UI2: low = 0; high = 65535; break;
    case VT_UI4:
    case VT_UINT: low = 0; high = 4294967295LL; break;
    // VT_I4 and VT_INT come here. Convert calls this for integer types only, so no other type gets
    // this range.
    default: low = -2147483648LL; high = 2147483647LL; break;
    }
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    // The cast matters: bytes of UTF-8 text above 127 can be negative as char, and isspace is
    // undefined for those.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

bool ParseNumber(const std::string& text, double& value)
{
    const std::string trimmed = Trimmed(text);
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const auto parsed = std::from_chars(begin, end, value);
    // The whole text must be used up, which refuses "4x2" after the 4, and the value must be
    // finite, which refuses "nan" although from_chars reads it.
    return parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Equal only if both texts end together; a mere prefix such as "tru" does not match "true".
    return i == a.size() && !b[i];
}

std::string FormatReal(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);   // the C locale: the process never sets LC_NUMERIC
    return buffer;
}

}  // namespace

bool IsNumericVarType(VARTYPE type) noexcept { return IsInteger(type) || type == VT_R4 || type == VT_R8; }

_variant_t::_variant_t(long value, VARTYPE type)
{
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    }
    // Any type other than VT_BOOL ends up as VT_I4.
    vt = VT_I4;
    m_nInteger = value;
}

_variant_t::_variant_t(double value, VARTYPE type) : vt(type == VT_DATE ? VT_DATE : VT_R8), m_dValue(value) {}

void _variant_t::Clear() noexcept
{
    vt = VT_EMPTY;
    boolVal = VARIANT_FALSE;
    m_nInteger = 0;
    m_dValue = 0;
    m_strText.clear();
}

bool _variant_t::Convert(VARTYPE type, _variant_t& result, HRESULT& error) const
{
    // Set in advance, so a plain `return false` below means a type mismatch. It stays set on
    // success too, so callers must go by the returned bool.
    error = DISP_E_TYPEMISMATCH;
    if (!IsKnown(type) || !IsKnown(vt)) {
        error = DISP_E_BADVARTYPE;
        return false;
    }
    // The result is wiped before the source is read, so it must not be this same object;
    // ChangeType passes a local one.
    result.Clear();
    result.vt = type;
    if (type == VT_EMPTY)
        return true;
    // Comes after the VT_EMPTY test, because null may still become empty.
    if (vt == VT_NULL)
        return type == VT_NULL;
    if (type == VT_NULL)
        return vt == VT_EMPTY;

    // Every source type left at this point has a text form, so this branch cannot fail.
    if (type == VT_BSTR) {
        if (vt == VT_BSTR)
            result.m_strText = m_strText;
        else if (vt == VT_EMPTY)
            result.m_strText.clear();
        else if (vt == VT_BOOL)
            result.m_strText = boolVal ? "-1" : "0";
        else if (IsInteger(vt))
            result.m_strText = std::to_string(m_nInteger);
        else
            result.m_strText = FormatReal(m_dValue, vt == VT_R4 ? 7 : 15);
        return true;
    }

    // A number from the source: integers exactly, the rest as a double.
    double real = 0;
    // Says which of the two holds the number: whole when true, real when false.
    bool integral = false;
    long long whole = 0;
    if (vt == VT_EMPTY) {
        integral = true;
    } else if (vt == VT_BOOL) {
        integral = true;
        whole = boolVal ? -1 : 0;
    } else if (IsInteger(vt)) {
        integral = true;
        whole = m_nInteger;
    } else if (IsReal(vt)) {
        real = m_dValue;
    } else if (type == VT_BOOL && (EqualsNoCase(Trimmed(m_strText), "true") || EqualsNoCase(Trimmed(m_strText), "false"))) {
        result.boolVal = EqualsNoCase(Trimmed(m_strText), "true") ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    } else if (!ParseNumber(m_strText, real)) {
        // Only texts get this far; one that is not a number leaves with the mismatch code set at
        // the top.
        return false;
    }

    if (type == VT_BOOL) {
        // Tested before any rounding, so 0.5 is true although it would round to 0 as an integer.
        result.boolVal = (integral ? whole != 0 : real != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    if (IsReal(type)) {
        result.m_dValue = integral ? static_cast<double>(whole) : real;
        // Only the range is checked; the value stays a double and is not rounded to float
        // precision.
        if (type == VT_R4 && std::fabs(result.m_dValue) > std::numeric_limits<float>::max()) {
            error = DISP_E_OVERFLOW;
            return false;
        }
        return true;
    }
    // Number texts pass through here even when they look whole: "42" was parsed as 42.0. In the
    // default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!integral) {
        // Halves go to the even neighbour, as the system's variant support rounds.
        const double rounded = std::nearbyint(real);
        // Casting a double outside the range of long long is undefined, so this limit, just inside
        // that range, comes before the cast. The negated form also refuses NaN.
        if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) {
            error = DISP_E_OVERFLOW;
            return false;
        }
        whole = static_cast<long long>(rounded);
    }
    long long low, high;
    RangeOf(type, low, high);
    // For example, 40000 exceeds the 32767 of VT_I2, and -1 is below the 0 of VT_UI4.
    if (whole < low || whole > high) {
        error = DISP_E_OVERFLOW;
        return false;
    }
    result.m_nInteger = whole;
    return true;
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* source)
{
    const _variant_t& from = source ? *source : *this;
    // Converting into a local lets the source be this object itself and leaves the old value
    // untouched when the conversion throws.
    _variant_t result;
    HRESULT error = S_OK;
    if (!from.Convert(type, result, error))
        throw _com_error(error);
    *this = std::move(result);
}

namespace {
_variant_t Converted(const _variant_t& value, VARTYPE type)
{
    _variant_t result;
    result.ChangeType(type, &value);
    return result;
}
}  // namespace

_variant_t::operator bool() const
{
    return (vt == VT_BOOL ? *this : Converted(*this, VT_BOOL)).boolVal != VARIANT_FALSE;
}

_variant_t::operator short() const
{
    // Converted has already refused values outside -32768 to 32767, so the narrowing keeps the
    // number.
    return static_cast<short>((vt == VT_I2 ? *this : Converted(*this, VT_I2)).m_nInteger);
}

_variant_t::operator long() const
{
    return static_cast<long>((vt == VT_I4 ? *this : Converted(*this, VT_I4)).m_nInteger);
}

_variant_t::operator unsigned long() const
{
    return static_cast<unsigned long>((vt == VT_UI4 ? *this : Converted(*this, VT_UI4)).m_nInteger);
}

_variant_t::operator double() const
{
    return (vt == VT_R8 ? *this : Converted(*this, VT_R8)).m_dValue;
}

_variant_t::operator std::string() const
{
    return (vt == VT_BSTR ? *this : Converted(*this, VT_BSTR)).m_strText;
}

bool _variant_t::operator==(const _variant_t& other) const noexcept
{
    if (vt != other.vt)
        return false;
    // Compares truth, not bits, since boolVal is public and may hold a non-zero value other than
    // VARIANT_TRUE.
    if (vt == VT_BOOL)
        return (boolVal != VARIANT_FALSE) == (other.boolVal != VARIANT_FALSE);
    if (vt == VT_BSTR)
        return m_strText == other.m_strText;
    if (IsReal(vt))
        return m_dValue == other.m_dValue;
    // Empty and null values also end here; Clear and the defaults leave their m_nInteger at 0, so
    // two of a kind are equal.
    return m_nInteger == other.m_nInteger;
}
