// Internal to plaintools: walking the program's UTF-8 text character by
// character, with case mapping and character classes that are the same
// whatever locale the process runs under (the desktop toolkit sets its
// own). Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textchars {

// The character at text[pos]; pos moves behind it. A byte that does not
// begin a well-formed UTF-8 character counts as one character of its own
// and gives 0x110000 + the byte, so that two different stray bytes never
// compare equal and no character of the text is lost.
char32_t Next(std::string_view text, std::size_t& pos);
// The same on a zero-terminated text; the cursor moves behind the
// character. Never reads past the terminating zero.
char32_t Next(const char*& cursor);

// Unicode simple case mapping; stray bytes map to themselves.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
// A letter of any script.
bool IsLetter(char32_t c);
// White space of any script (blank, tab, CR, LF, vertical tab, form feed
// and the Unicode spaces).
bool IsSpace(char32_t c);

// Appends a character as Next gave it (a stray byte as that byte).
void Append(std::string& out, char32_t c);

// The number of characters of a text.
std::size_t CountChars(std::string_view text);

// Blank, tab, CR or LF: the white space of the walking functions.
constexpr bool IsInvisible(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// The C library's white space in the C locale.
constexpr bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of text from pos that match `find` when both are compared
// character by character, after upper-casing unless exactCase; npos when
// they do not match.
std::size_t MatchAt(std::string_view text, std::size_t pos, std::string_view find, bool exactCase);

// Removes the C locale's white space from both ends.
void TrimWhiteSpace(std::string& text);

// Whether text begins with prefix, ASCII letters compared ignoring case.
bool StartsWithNoCase(const char* text, std::string_view prefix);

}  // namespace textchars
