#pragma once
// A section's page header and footer: the RTF groups \header and \footer
// kept in the section's words, read as plain text and written back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ter {

class CDocument;

// The text of the section's header (or footer) group, lines joined by '\n';
// nullopt when the section has none.
std::optional<std::string> GetHeaderFooterText(const CDocument& doc, std::size_t section, bool bFooter);
// The plain text of one RTF group (its words and inner destinations left out).
std::string PlainTextOfGroup(std::string_view group);
// The section words with the header (or footer) group set to the text: the
// group is replaced where it stands, else added at the end.
std::string WithHeaderFooterText(const std::string& raw, bool bFooter, std::string_view text);

}   // namespace ter
