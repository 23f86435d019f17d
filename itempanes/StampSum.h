// The sum stamp's reading of numbers: the numbers of a selected text, the
// characters of a number written in a column, and the total as the stamp
// puts it in. Pure functions of their texts (they also read received
// mail); any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace stampsum {

// The number at the start of a token as the C library's "%lf" reads it:
// an optional sign, digits with at most one '.', an optional exponent.
// Infinities, NaNs and hexadecimal numbers are not read (a word such as
// "information" must not count). The characters read, 0 when none.
std::size_t ReadLeadingNumber(std::string_view token, double& value);
// The numbers that begin the tokens of a text; tokens are separated by CR,
// LF, tab and space. A token that does not begin with a number counts
// nothing.
std::vector<double> NumbersOfText(std::string_view text);
// A character that may belong to a number written in a column: an ASCII
// digit or one of "$-+.".
bool IsNumberCharacter(std::string_view character);
// The total with six decimals, trailing zeros and a trailing '.' dropped,
// then one space.
std::string FormatTotal(double total);
// "Sum N items?".
std::string Question(std::size_t count);

}  // namespace stampsum
