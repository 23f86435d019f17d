/*
 * Extracts numbers from free text and formats a total for insertion back into text. NumbersOfText
 * cuts the text at blanks, tabs and line breaks and lets ReadLeadingNumber judge each token by its
 * start. The functions keep no state, and the adding up is left to the caller.
 */
#include "itempanes/StampSum.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace stampsum {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

}  // namespace

// Returns how many characters the number takes, sign included, or 0 when there is none, with value
// then untouched. For "-.5x" it returns 3 and sets -0.5.
std::size_t ReadLeadingNumber(std::string_view token, double& value)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    bool negative = false;
    if (i < n && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < n && IsDigit(token[i]))
        ++i, ++digits;
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && IsDigit(token[i]))
            ++i, ++digits;
    }
    // A sign or a point alone is no number; at least one digit must stand before or after the
    // point.
    if (digits == 0)
        return 0;
    std::size_t end = i;
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (token[j] == '+' || token[j] == '-'))
            ++j;
        // The exponent counts only if a digit follows. In "2e+" end stays at 1, so the value is 2
        // and the rest is left over.
        if (j < n && IsDigit(token[j])) {
            while (j < n && IsDigit(token[j]))
                ++j;
            end = j;
        }
    }
    // from_chars takes neither a '+' nor a lone trailing '.', which "%lf"
    // reads as part of the number.
    std::string digitsText(token.substr(mantissa, end - mantissa));
    double parsed = 0;
    auto result = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), parsed,
                                  std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double's range "%lf" gives HUGE_VAL, or 0 for a tiny one.
        std::size_t e = digitsText.find_first_of("eE");
        bool tiny = e != std::string::npos && e + 1 < digitsText.size() && digitsText[e + 1] == '-';
        // from_chars leaves parsed unchanged on a range error, so it is set here; the sign is
        // applied below.
        parsed = tiny ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        return 0;
    }
    value = negative ? -parsed : parsed;
    return end;
}

std::vector<double> NumbersOfText(std::string_view text)
{
    std::vector<double> values;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        double value = 0;
        // A token gives at most one value, and what follows its number is dropped: "3 apples
        // 4.5kg" gives 3 and 4.5, and "1,234" gives 1, as a comma does not separate.
        if (ReadLeadingNumber(text.substr(i, end - i), value) > 0)
            values.push_back(value);
        i = end;
    }
    return values;
}

bool IsNumberCharacter(std::string_view character)
{
    // Takes one character as its bytes, so an empty text or a multi-byte character gives false.
    if (character.size() != 1)
        return false;
    char c = character[0];
    return IsDigit(c) || c == '$' || c == '-' || c == '+' || c == '.';
}

std::string FormatTotal(double total)
{
    // Always with a '.', whatever the locale, as the editor's callers read it.
    char buffer[400];
    // The largest double needs 309 digits, a sign, a point and six decimals, 317 characters, so
    // the buffer is large enough.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, total, std::chars_format::fixed, 6);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // Zeros are trimmed only behind a point, and the loop stops there: 12.5 goes from "12.500000"
    // to "12.5", and 100 from "100.000000" to "100". The closing space is added in every case.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text + ' ';
}

std::string Question(std::size_t count)
{
    return "Sum " + std::to_string(count) + " items?";
}

}  // namespace stampsum
