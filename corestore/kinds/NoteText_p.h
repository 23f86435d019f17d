// Internal to corestore: the text helper the note's assembly shares with the
// window layer, behind a header of its own (the window layer's list type
// and the model's cannot meet in one file).
#pragma once

#include <string>

namespace notetext {

// Tabs at the start of the text and after every carriage return (with its
// line feed); nothing for a count below 1.
void IndentLines(std::string& text, int count);

}  // namespace notetext
