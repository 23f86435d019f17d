// A database item as delimited text: a header line of the field captions,
// then one line per record ("\r\n" between lines, none after the last). A
// value holding the separator, a double quote or a line break is written
// between double quotes, inner quotes doubled; carriage returns inside
// values are dropped. Texts are UTF-8. Model's thread.
#pragma once

#include <string>

class CElement;

namespace forms {

// Appends the table to the text.
void ExportToText(const CElement& dataBase, std::string& text, char cSeparator);
// Writes the table into the file (replaced whole); raises when the file
// cannot be made or written.
bool ExportToTextFile(const CElement& dataBase, const std::string& path, char cSeparator);

}  // namespace forms
