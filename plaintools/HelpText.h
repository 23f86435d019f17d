// A program's help for a terminal: lines wrapped to its width, continuations
// where a reader of help (and help2man, and completion scripts) expects
// them. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Help text wrapped so that no line is wider than the columns (characters,
// not bytes): at blanks, and after a comma of a list in braces (an option's
// choices). A line whose description starts at the hanging column (a term
// before it, blanks up to it) and an option row too long for that column go
// on at the hanging column; any other line goes on at its own indentation.
// A word wider than the room stays whole on a line of its own.
std::string WrapHelp(std::string_view text, std::size_t columns, std::size_t hangingColumn);
