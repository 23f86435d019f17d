/*
 * Writes numbers as text and reads them back independently of the process's C locale:
 * std::to_chars does the writing, digit loops or strtod_l with a fixed "C" locale the reading. The
 * one shared setting is the decimal separator, which Double2Str, StrToDouble and IsValidDouble
 * fetch afresh on each call. The size texts are built from Double2Str and WholeText, the integer
 * writers from UnsignedText. StrToDouble and the integer scanners report failure as a special
 * value, so callers must compare with it before they calculate.
 */
#include "plaintools/NumberUtils.h"

#include "plaintools/TextChars_p.h"
#include "platform/wintypes/userlocale.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/hexdigit.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace {

// Zero stands for "not set", which sends GetDecimalSeparator to the user's locale on each call.
std::atomic<char> g_cDecimalSeparator{0};

constexpr const char* kSizeSuffixes[] = {"", "K", "M", "G", "T"};

// Created on first use and kept for the life of the process, so callers must not free it.
locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// The digits of a whole-numbered double, however large ("nan" and "inf" as
// they are).
std::string WholeText(double whole)
{
    // Catches negative zero too, which to_chars would write as "-0".
    if (whole == 0)
        return "0";
    // The largest double has 309 digits before the point, so the buffer has room for it with its
    // sign.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// Pads on the left up to width and does not cut a longer number: 42 with width 5 gives "00042",
// with width 1 "42".
std::string UnsignedText(unsigned long long value, int base, int width)
{
    char digits[72];
    auto result = std::to_chars(digits, digits + sizeof digits, value, base);
    std::string text(digits, result.ptr);
    if (base == 16)
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return textchars::AsciiUpper(c); });
    if (width > static_cast<int>(text.size()))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// Negating the most negative long would overflow, so the subtraction is done unsigned, where it
// wraps: -5 becomes 2^64 - 5, and 0 minus that is 5.
unsigned long long Magnitude(long n)
{
    return n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
}

}  // namespace

char GetDecimalSeparator()
{
    // Read once into a local, so that the value tested is the value returned even if another
    // thread changes the setting in between.
    char set = g_cDecimalSeparator.load();
    if (set)
        return set;
    // A separator of several bytes cannot be returned as one char, so such a locale gets the
    // point.
    std::optional<std::string> separator = GetUserLocale().GetDecimalSeparator();
    if (separator && separator->size() == 1)
        return (*separator)[0];
    return '.';
}

char SetDecimalSeparator(char c)
{
    return g_cDecimalSeparator.exchange(c);
}

int GetNumOfDigitAfterDec(eREG_OPT_GROUP group)
{
    if (group != roNUMBERS && group != roCURRENCY)
        _brassert_("eRegOptGroup == roNUMBERS || eRegOptGroup == roCURRENCY", __FILE__, __LINE__);
    const IUserLocale& locale = GetUserLocale();
    std::optional<int> digits = group == roNUMBERS ? locale.GetNumberDigits() : locale.GetCurrencyDigits();
    return digits.value_or(2);
}

// Sign, whole part, separator and fraction are put together separately from the magnitude. A whole
// part of 0 is left out, and the sign is kept even when the digits shown are all zero: -0.001 with
// 2 decimals gives "-.00".
std::string& Double2Str(double x, std::string& out, int decimals)
{
    if (decimals > 4)
        _brassert_("Decimals < 5", __FILE__, __LINE__);
    out.clear();
    if (x == 0) {
        out = "0";
        return out;
    }
    // Infinity and NaN have no fraction to cut, so they leave before the separator is added.
    if (!std::isfinite(x)) {
        out = WholeText(x);
        return out;
    }
    double magnitude = std::fabs(x);
    double whole = std::trunc(magnitude);
    if (x < 0)
        out += '-';
    if (whole != 0)
        out += WholeText(whole);
    out += GetDecimalSeparator();
    if (decimals > 0) {
        // The fraction is cut from the shortest decimal text that reads back
        // as x, so 2.3 shows as 2.3 and not as the 2.2999... that the double
        // holds in binary.
        char buffer[1200];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
        std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        std::size_t point = text.find('.');
        std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        // Copies the digits there are and fills up with zeros: 2.5 with 3 decimals takes "5" and
        // adds "00".
        std::size_t take = std::min(fraction.size(), static_cast<std::size_t>(decimals));
        out.append(fraction.substr(0, take));
        out.append(static_cast<std::size_t>(decimals) - take, '0');
    }
    return out;
}

std::string& fltstr(double x, int digits, std::string& out)
{
    char buffer[64];
    int precision = std::clamp(digits, 1, 17);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, precision);
    out.assign(buffer, result.ptr);
    return out;
}

// Widening to double is exact, so many digits show what the float really holds: 0.1f with 9 digits
// gives "0.100000001".
std::string& fltstr(float x, int digits, std::string& out)
{
    return fltstr(static_cast<double>(x), digits, out);
}

std::string& numstr_formatted(long n, std::string& out)
{
    std::string digits = UnsignedText(Magnitude(n), 10, 0);
    out.clear();
    if (n < 0)
        out += '-';
    // The first group takes what is left over from groups of three: "1234567" has 7 digits, so 1
    // leads and "234" and "567" follow; "123456" starts with a full group.
    std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    return out;
}

// The sign does not count towards width: -5 with width 3 gives "-005".
char* numstr(long n, char* out, int width)
{
    if (n < 0)
        *out++ = '-';
    std::string digits = UnsignedText(Magnitude(n), 10, width);
    return std::copy(digits.begin(), digits.end(), out);
}

char* numstrx(unsigned long n, char* out, int width)
{
    std::string digits = UnsignedText(n, 16, width);
    return std::copy(digits.begin(), digits.end(), out);
}

std::string kmgSize(long long bytes)
{
    double value = static_cast<double>(bytes);
    int divisions = 0;
    // The limit of four keeps the index inside kSizeSuffixes. A value of exactly 1024 is not
    // divided, 1025 becomes "1.0K" because the decimals are truncated, and a negative count is
    // written whole.
    while (value > 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    std::string text;
    if (divisions == 0)
        text = WholeText(std::trunc(value));
    else
        Double2Str(value, text, 1);
    if (!text.empty())
        text += kSizeSuffixes[divisions];
    return text;
}

void GetSizeText(std::string& out, double bytes)
{
    int divisions = 0;
    if (bytes > 1024) {
        double value = bytes;
        while (value > 1024 && divisions < 3) {
            value /= 1024;
            ++divisions;
        }
        Double2Str(value, out, 1);
    } else {
        out = WholeText(std::trunc(bytes));
    }
    if (out.empty() || out.front() != '0')
        out += kSizeSuffixes[divisions];
}

const char* NumSuffix(int n)
{
    // The remainder is taken before the sign is dropped, since negating the most negative int
    // would overflow.
    int m = n % 100;
    if (m < 0)
        m = -m;
    // The teens take "th" whatever their last digit: 111 leaves 11 and gives "th", 121 leaves 21
    // and gives "st".
    if (m >= 10 && m <= 20)
        return "th";
    switch (m % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

int GetCountDiskSizeEstimate(unsigned long n)
{
    return n < 0xFFFF ? 2 : 6;
}

namespace plaintools {

double round(double x)
{
    // Comparing the distance from the floor avoids adding 0.5 to x, a sum that can itself round
    // up: the largest double below 0.5 would then give 1 instead of 0.
    double below = std::floor(x);
    return x - below < 0.5 ? below : std::ceil(x);
}

// Scales, rounds and scales back: 1.25 with n = 1 becomes 12.5, then 13, then 1.3.
float round(float x, int n)
{
    float scale = std::pow(10.0f, static_cast<float>(n));
    float scaled = x * scale;
    float below = std::floor(scaled);
    float rounded = scaled - below < 0.5f ? below : std::ceil(scaled);
    return rounded / scale;
}

}  // namespace plaintools

// With "," as separator "$12,50" becomes "$12.50", then "12.50", and gives 12.5 with decimals 2.
// The separator is replaced first because both strtod_l and the count of decimals look for a
// point.
double StrToDouble(const std::string& text, int& decimals)
{
    decimals = 0;
    std::string copy(text.c_str());
    char separator = GetDecimalSeparator();
    if (separator != '.')
        std::replace(copy.begin(), copy.end(), separator, '.');
    textchars::TrimWhiteSpace(copy);
    if (!copy.empty() && (copy.front() == '$' || copy.front() == '?'))
        copy.erase(0, 1);
    else if (!copy.empty() && (copy.back() == '$' || copy.back() == '?'))
        copy.pop_back();
    if (copy.empty())
        return kStrToDoubleInvalid;
    char* end = nullptr;
    double value = strtod_l(copy.c_str(), &end, CLocale());
    // Dropping a sign at the end can uncover a blank: "12 $" leaves "12 " here.
    while (textchars::IsCSpace(*end))
        ++end;
    // Leftover characters, as in "12 34", or nothing consumed at all mean that the text is no
    // number; decimals is still 0 then.
    if (*end != '\0' || end == copy.c_str())
        return kStrToDoubleInvalid;
    std::size_t dot = copy.find('.');
    decimals = dot == std::string::npos ? 0 : static_cast<int>(copy.size() - dot - 1);
    return value;
}

bool IsNumeric(const char* text)
{
    if (!text || !*text)
        return false;
    for (; *text; ++text) {
        if (!textchars::IsAsciiDigit(*text))
            return false;
    }
    return true;
}

// One budget counts down the digits and is refilled with fracDigits at the separator. With 3 and
// 2, "123.45" passes and "1234" stops at the 4. No digit is required, so "", "-" and "12." pass as
// well.
bool IsValidDouble(const char* text, int intDigits, int fracDigits)
{
    if (!text)
        return false;
    const char separator = GetDecimalSeparator();
    int budget = intDigits;
    bool fraction = false;
    const char* p = text;
    for (; *p; ++p) {
        char c = *p;
        if ((c == '+' || c == '-') && p == text)
            continue;
        if (textchars::IsAsciiDigit(c)) {
            if (budget <= 0)
                break;
            --budget;
            continue;
        }
        if ((c == '.' || c == separator) && !fraction && fracDigits > 0) {
            fraction = true;
            budget = fracDigits;
            continue;
        }
        break;
    }
    return *p == '\0';
}

DWORD Str2DWORD(std::string text)
{
    DWORD value = 0;
    // Unsigned arithmetic wraps beyond 32 bits: "4294967296" gives 0.
    for (char c : text)
        value = value * 10 + static_cast<DWORD>(static_cast<unsigned char>(c) - '0');
    return value;
}

// The cursor is moved as characters are read and is not put back on failure, so a caller who wants
// to try something else must keep its own copy.
LONG ScanIntLong(const char*& cursor)
{
    if (!cursor)
        return kScanIntLongNone;
    while (textchars::IsInvisible(*cursor))
        ++cursor;
    bool negative = false;
    if (*cursor == '-' || *cursor == '+') {
        negative = *cursor == '-';
        ++cursor;
    }
    if (!textchars::IsAsciiDigit(*cursor))
        return kScanIntLongNone;
    long long value = 0;
    int digits = 0;
    for (;;) {
        if (textchars::IsAsciiDigit(*cursor)) {
            // Leading zeros count too. The limit also keeps value far from overflowing 64 bits.
            if (++digits > 10)
                return kScanIntLongNone;
            value = value * 10 + (*cursor - '0');
            ++cursor;
        } else if (*cursor == ',' && textchars::IsAsciiDigit(cursor[1])) {
            // The size of the groups is not checked, so "1,2,3" reads as 123; in "12, 34" the
            // comma has no digit behind it and ends the number.
            ++cursor;
        } else {
            break;
        }
    }
    // Ten digits can pass 32 bits; such a number is no number here.
    if (value > (negative ? 2147483648LL : 2147483647LL))
        return kScanIntLongNone;
    return static_cast<LONG>(negative ? -value : value);
}

// Demanding a digit first rules out the blanks and signs that ScanIntLong would skip. Its failure
// value is negative and so falls outside the range; the cursor has moved by then, also for a
// number such as 65535.
DWORD ScanInt(const char*& cursor)
{
    if (!cursor || !textchars::IsAsciiDigit(*cursor))
        return kScanIntNone;
    LONG value = ScanIntLong(cursor);
    return value >= 0 && value <= 65534 ? static_cast<DWORD>(value) : kScanIntNone;
}

void* ScanPtr(char*& cursor)
{
    if (!cursor || HexDigitValue(*cursor) < 0)
        return nullptr;
    char* start = cursor;
    std::uintptr_t value = 0;
    auto readDigits = [&] {
        for (int digit; (digit = HexDigitValue(*cursor)) >= 0; ++cursor)
            value = value * 16 + static_cast<std::uintptr_t>(digit);
    };
    readDigits();
    if (*cursor != ':') {
        cursor = start;
        return nullptr;
    }
    ++cursor;
    // Goes on with the same value, so each digit behind the colon shifts the earlier ones up by
    // four bits. None is required there: "12:" gives 0x12.
    readDigits();
    return reinterpret_cast<void*>(value);
}

bool InRange(int value, int low, int high)
{
    return low <= value && value <= high;
}
