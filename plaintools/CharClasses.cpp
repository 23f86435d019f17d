/*
 * Classifies and maps single characters, leaving decoding, case mapping and white space to
 * textchars. Punctuation and letters are decided by ASCII rules below 0x80 and by one shared
 * C.UTF-8 locale above.
 */
#include "plaintools/CharClasses.h"

#include "plaintools/TextChars_p.h"

#include <locale.h>
#include <wctype.h>

namespace charclass {
namespace {

constexpr char32_t kStrayBase = 0x110000;

locale_t Utf8Locale()
{
    // Created on first use and kept for the life of the process. If creation fails it stays null,
    // and IsWide then keeps the null locale away from the isw calls: characters beyond ASCII
    // belong to neither class.
    static const locale_t s_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return s_locale;
}

bool IsWide(char32_t c)
{
    return c >= 0x80 && c < kStrayBase && Utf8Locale();
}

}  // namespace

char32_t Next(std::string_view text, std::size_t& pos)
{
    return textchars::Next(text, pos);
}

char32_t Upper(char32_t c)
{
    return textchars::ToUpper(c);
}

char32_t Lower(char32_t c)
{
    return textchars::ToLower(c);
}

bool IsSpace(char32_t c)
{
    return textchars::IsSpace(c);
}

bool IsPunct(char32_t c)
{
    if (c < 0x80)
        return c > 0x20 && c < 0x7F && !textchars::IsAsciiLetter(static_cast<char>(c)) &&
               !textchars::IsAsciiDigit(static_cast<char>(c));
    return IsWide(c) && iswpunct_l(static_cast<wint_t>(c), Utf8Locale()) != 0;
}

bool IsAlnum(char32_t c)
{
    if (c < 0x80)
        return textchars::IsAsciiLetter(static_cast<char>(c)) || textchars::IsAsciiDigit(static_cast<char>(c));
    return IsWide(c) && iswalnum_l(static_cast<wint_t>(c), Utf8Locale()) != 0;
}

bool IsDigit(char32_t c)
{
    return c < 0x80 && textchars::IsAsciiDigit(static_cast<char>(c));
}

}  // namespace charclass
