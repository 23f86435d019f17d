/*
 * Turns list file text into entries and back: SplitLines cuts the text, ParseLine checks and
 * decodes one line, FormatLine writes one. Escaping keeps line breaks out of paths, so a record
 * stays on one line; blanks need no escape because the path comes last and runs to the line's end.
 */
#include "wintools/TempList_p.h"

#include "platform/wintypes/hexdigit.h"

#include <charconv>
#include <climits>

namespace templist {
namespace {

std::string Escape(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        // The percent sign is escaped as well, "a%b" becoming "a%25b", so that Unescape can read
        // every % as the start of a code. Without the unsigned cast, UTF-8 bytes above 127 could
        // be negative and pass for control characters.
        if (c < 32 || c == 127 || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i < 3)
            return false;
        int high = HexDigitValue(text[i + 1]);
        int low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Reads a decimal number followed by one blank.
template <typename T>
bool ReadField(std::string_view& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The blank is required, so a number that ends the line is refused; "12 7 /a" leaves "7 /a".
    if (ec != std::errc() || ptr == text.data() || ptr == end || *ptr != ' ')
        return false;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()) + 1);
    return true;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        while (!line.empty() && static_cast<unsigned char>(line.back()) < 32)
            line.remove_suffix(1);
        if (!line.empty())
            lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

bool ParseLine(std::string_view line, Entry& entry)
{
    // from_chars accepts a minus sign for a signed type, hence the lower bound.
    if (!ReadField(line, entry.owner.pid) || entry.owner.pid <= 0 || entry.owner.pid > INT_MAX)
        return false;
    if (!ReadField(line, entry.owner.start))
        return false;
    return Unescape(line, entry.path) && !entry.path.empty();
}

std::string FormatLine(const Owner& owner, const std::string& path)
{
    return std::to_string(owner.pid) + " " + std::to_string(owner.start) + " " + Escape(path) + "\r\n";
}

}  // namespace templist
