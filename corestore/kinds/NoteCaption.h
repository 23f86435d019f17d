// The caption of a note made of text from outside (a paste, a recovery).
#pragma once

#include <string>

// The first line that holds more than white space, trimmed, tabs as blanks
// (no grid cells by accident), control characters left out; a line longer
// than kNoteCaptionLength characters is cut at its last blank in reach, or
// at the limit, and ends in "...". Empty for a blank text.
std::string NoteCaptionOfText(const std::string& text);
constexpr int kNoteCaptionLength = 80;
