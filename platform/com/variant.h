// The automation variant as the compiler's COM support wraps it
// (`_variant_t`): a value of one of a few types, tagged by its type, with
// the conversions between them that the system's variant support makes.
// Text is UTF-8; numbers are read and written in the C locale. A
// conversion that cannot be made throws `_com_error` (DISP_E_TYPEMISMATCH,
// DISP_E_OVERFLOW or DISP_E_BADVARTYPE), as the wrapper does.
#pragma once

#include "platform/com/com.h"

#include <cstdint>
#include <string>

using VARTYPE = WORD;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;


// The integer and real types (not VT_DATE, not VT_BOOL).
bool IsNumericVarType(VARTYPE type) noexcept;

class _variant_t {
public:
    _variant_t() noexcept = default;
    _variant_t(bool value) noexcept : vt(VT_BOOL), boolVal(value ? VARIANT_TRUE : VARIANT_FALSE) {}
    _variant_t(short value) noexcept : vt(VT_I2), m_nInteger(value) {}
    _variant_t(int value) noexcept : vt(VT_I4), m_nInteger(value) {}
    // VT_I4, or VT_BOOL (non-zero true).
    _variant_t(long value, VARTYPE type = VT_I4);
    _variant_t(unsigned char value) noexcept : vt(VT_UI1), m_nInteger(value) {}
    _variant_t(unsigned int value) noexcept : vt(VT_UI4), m_nInteger(value) {}
    _variant_t(unsigned long value) noexcept : vt(VT_UI4), m_nInteger(static_cast<std::uint32_t>(value)) {}
    _variant_t(float value) noexcept : vt(VT_R4), m_dValue(value) {}
    // VT_R8 or VT_DATE.
    _variant_t(double value, VARTYPE type = VT_R8);
    _variant_t(const char* text) : vt(VT_BSTR), m_strText(text ? text : "") {}
    _variant_t(const std::string& text) : vt(VT_BSTR), m_strText(text) {}

    // Empties the value (VT_EMPTY).
    void Clear() noexcept;
    // Converts this value (or source's, taken as this one's) to the type;
    // throws `_com_error` when it cannot.
    void ChangeType(VARTYPE type, const _variant_t* source = nullptr);

    // The value converted as ChangeType does (throwing the same way).
    operator bool() const;
    operator short() const;
    operator long() const;
    operator int() const { return static_cast<int>(static_cast<long>(*this)); }
    operator unsigned long() const;
    operator float() const { return static_cast<float>(static_cast<double>(*this)); }
    operator double() const;
    operator std::string() const;

    // The same type and value (texts byte for byte).
    bool operator==(const _variant_t& other) const noexcept;
    bool operator!=(const _variant_t& other) const noexcept { return !(*this == other); }

    VARTYPE vt = VT_EMPTY;
    VARIANT_BOOL boolVal = VARIANT_FALSE;   // VT_BOOL

private:
    // The value in the type, false when it cannot be converted (the error
    // code given).
    bool Convert(VARTYPE type, _variant_t& result, HRESULT& error) const;

    long long m_nInteger = 0;   // the integer types
    double m_dValue = 0;        // VT_R4, VT_R8, VT_DATE
    std::string m_strText;      // VT_BSTR
};
