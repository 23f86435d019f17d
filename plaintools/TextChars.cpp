#include "plaintools/TextChars_p.h"

#include "platform/wintypes/unicode.h"

#include <cstring>
#include <locale.h>
#include <wctype.h>

namespace textchars {
namespace {

constexpr char32_t kStrayBase = 0x110000;

// C.UTF-8 is built into glibc; its tables give the Unicode classes and
// case mappings without depending on the locales installed or chosen.
locale_t Utf8Locale()
{
    static const locale_t s_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return s_locale;
}

bool IsStray(char32_t c)
{
    return c >= kStrayBase;
}

}  // namespace

char32_t Next(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size())
        return 0;
    std::size_t start = pos;
    unsigned char first = static_cast<unsigned char>(text[start]);
    if (first < 0x80) {
        ++pos;
        return first;
    }
    char32_t c = DecodeUtf8(text, pos);
    if (c == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD") {
        pos = start + 1;
        return kStrayBase + first;
    }
    return c;
}

char32_t Next(const char*& cursor)
{
    std::string_view view(cursor, ::strnlen(cursor, 4));
    std::size_t pos = 0;
    char32_t c = Next(view, pos);
    cursor += pos;
    return c;
}

char32_t ToUpper(char32_t c)
{
    if (c < 0x80)
        return static_cast<char32_t>(AsciiUpper(static_cast<char>(c)));
    if (IsStray(c) || !Utf8Locale())
        return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), Utf8Locale()));
}

char32_t ToLower(char32_t c)
{
    if (c < 0x80)
        return static_cast<char32_t>(AsciiLower(static_cast<char>(c)));
    if (IsStray(c) || !Utf8Locale())
        return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale()));
}

bool IsLetter(char32_t c)
{
    if (c < 0x80)
        return IsAsciiLetter(static_cast<char>(c));
    if (IsStray(c) || !Utf8Locale())
        return false;
    return iswalpha_l(static_cast<wint_t>(c), Utf8Locale()) != 0;
}

bool IsSpace(char32_t c)
{
    if (c < 0x80)
        return IsCSpace(static_cast<char>(c));
    if (IsStray(c) || !Utf8Locale())
        return false;
    return iswspace_l(static_cast<wint_t>(c), Utf8Locale()) != 0;
}

void Append(std::string& out, char32_t c)
{
    if (IsStray(c))
        out.push_back(static_cast<char>(c - kStrayBase));
    else
        AppendUtf8(out, c);
}

void TrimWhiteSpace(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && IsCSpace(text[end - 1]))
        --end;
    std::size_t start = 0;
    while (start < end && IsCSpace(text[start]))
        ++start;
    text = text.substr(start, end - start);
}

std::size_t CountChars(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        Next(text, pos);
    return count;
}

std::size_t MatchAt(std::string_view text, std::size_t pos, std::string_view find, bool exactCase)
{
    if (exactCase)
        return text.substr(pos).starts_with(find) ? find.size() : std::string_view::npos;
    std::size_t t = pos;
    std::size_t f = 0;
    while (f < find.size()) {
        if (t >= text.size())
            return std::string_view::npos;
        if (ToUpper(Next(text, t)) != ToUpper(Next(find, f)))
            return std::string_view::npos;
    }
    return t - pos;
}

bool StartsWithNoCase(const char* text, std::string_view prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] == '\0' || AsciiUpper(text[i]) != AsciiUpper(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace textchars
