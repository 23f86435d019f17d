// One character of the program's UTF-8 text at a time, with the Unicode
// classes and simple case mapping of C.UTF-8 (the same in every locale the
// process runs under). Matchers that walk a text themselves use these; a
// byte that does not begin a well-formed character is a character of its
// own that equals no other. Any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace charclass {

// The character at text[pos]; pos moves behind it (at least one byte).
char32_t Next(std::string_view text, std::size_t& pos);
char32_t Upper(char32_t c);
char32_t Lower(char32_t c);
bool IsSpace(char32_t c);
// Punctuation and symbols: ASCII's !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~ and
// the other scripts' marks.
bool IsPunct(char32_t c);
// A letter or a digit of any script.
bool IsAlnum(char32_t c);
bool IsDigit(char32_t c);

}  // namespace charclass
