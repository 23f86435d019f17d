#include "host/TerminalText.h"

#include "platform/wintypes/unicode.h"

#include <cstdio>

namespace qbxhost {

namespace {

void AppendHex(std::string& out, const char* form, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, form, value);
    out += buffer;
}

// The embeddings, overrides and isolates of the bidirectional algorithm:
// printed as they are, they reorder what follows on the line, so that a
// name can show another than it is.
bool IsBidiControl(char32_t cp)
{
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string EscapeControls(std::string_view text, LineBreaks breaks)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        char32_t cp = DecodeUtf8(text, pos);
        bool bMalformed = cp == 0xFFFD && pos - start != 3;
        if (bMalformed) {
            AppendHex(out, "\\x%02X", static_cast<unsigned char>(text[start]));
            continue;
        }
        // A carriage return before a line feed is half of a Windows line
        // end: the line feed alone ends the line here.
        if (cp == '\r' && breaks == LineBreaks::Keep && pos < text.size() && text[pos] == '\n')
            continue;
        if ((cp == '\n' || cp == '\t') && breaks == LineBreaks::Keep) {
            out += static_cast<char>(cp);
            continue;
        }
        switch (cp) {
        case 0x1B: out += "\\e"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\a': out += "\\a"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\v': out += "\\v"; continue;
        default: break;
        }
        if (cp < 0x20 || cp == 0x7F)
            AppendHex(out, "\\x%02X", static_cast<unsigned>(cp));
        else if ((cp >= 0x80 && cp <= 0x9F) || IsBidiControl(cp))
            AppendHex(out, "\\u%04X", static_cast<unsigned>(cp));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace qbxhost
