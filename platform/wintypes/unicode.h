// Conversions between the program's UTF-8 text and UTF-16, the form that
// stored formats and component interfaces use. Invalid input never fails:
// an unpaired surrogate or a malformed UTF-8 sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The offset of the first byte that starts no well-formed character, or
// std::string_view::npos when the bytes are well-formed UTF-8.
size_t FindInvalidUtf8(std::string_view text);

// Decodes the UTF-8 character at text[pos]: returns its code point and
// advances pos by its length; a malformed byte gives U+FFFD and advances by 1.
char32_t DecodeUtf8(std::string_view text, size_t& pos);
// Appends the UTF-8 form of a code point (U+FFFD for an invalid one).
void AppendUtf8(std::string& out, char32_t codePoint);
