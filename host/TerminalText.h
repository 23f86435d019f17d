// Texts of a data file on their way to a terminal: a caption or a note may
// hold any character, and an escape sequence or a line break printed as it
// is would recolour the user's terminal or break the layout of what qbx
// prints. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace qbxhost {

enum class LineBreaks {
    Escape,   // one line: every control character escaped (a caption, a path)
    Keep,     // lines of a text: line breaks (CR LF as LF) and tabs kept, other controls escaped
};

// The text with control characters written out: "\e", "\n", "\r", "\t",
// "\a", "\b", "\f", "\v", other bytes below 32 and DEL as "\xNN", the C1
// controls (U+0080 to U+009F) and the bidirectional embeddings, overrides
// and isolates (U+202A to U+202E, U+2066 to U+2069) as "\uNNNN", and bytes
// that are not UTF-8 as "\xNN". A backslash stays as it is: the aim is a safe terminal, not a
// text to read back.
std::string EscapeControls(std::string_view text, LineBreaks breaks = LineBreaks::Escape);

}  // namespace qbxhost
