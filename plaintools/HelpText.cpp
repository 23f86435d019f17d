#include "plaintools/HelpText.h"

#include <algorithm>

namespace {

// Characters of a UTF-8 text: bytes that start one.
std::size_t Columns(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

void WrapLine(std::string_view line, std::size_t columns, std::size_t hanging, std::string& out)
{
    if (Columns(line) <= columns) {
        out += line;
        return;
    }
    const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
    // A term, blanks, then the description at the hanging column.
    const bool term = hanging >= 2 && lead + 2 < hanging && hanging < line.size() && line[hanging - 2] == ' ' &&
                      line[hanging - 1] == ' ' && line[hanging] != ' ';
    // An option too long for the term column goes on where descriptions do,
    // so that no continuation reads as another option.
    const bool option = !term && lead < hanging && lead < line.size() && line[lead] == '-';
    const std::size_t firstStart = term ? hanging : lead;
    const std::size_t indent = term || option ? hanging : lead;
    std::string_view rest = line.substr(firstStart);
    out += line.substr(0, firstStart);
    bool first = true;
    int depth = 0;   // of braces, where the line goes on
    while (!rest.empty()) {
        const std::size_t at = first ? firstStart : indent;
        const std::size_t room = columns > at ? columns - at : 1;
        // Breaks: at a blank, and after a comma of a list in braces.
        std::size_t end = std::string_view::npos;
        std::size_t resume = rest.size();
        int depthAtEnd = depth;
        for (std::size_t i = 0; i <= rest.size(); ++i) {
            std::size_t breakEnd = std::string_view::npos;
            if (i == rest.size() || rest[i] == ' ')
                breakEnd = i;
            else if (rest[i] == ',' && depth > 0)
                breakEnd = i + 1;
            if (i < rest.size())
                depth += rest[i] == '{' ? 1 : rest[i] == '}' ? -1 : 0;
            if (breakEnd == std::string_view::npos || breakEnd == 0)
                continue;
            if (end != std::string_view::npos && Columns(rest.substr(0, breakEnd)) > room)
                break;
            end = breakEnd;
            resume = i + 1;
            depthAtEnd = depth;
        }
        depth = depthAtEnd;
        if (!first)
            out += "\n" + std::string(indent, ' ');
        std::string_view chunk = rest.substr(0, std::min(end, rest.size()));
        while (!chunk.empty() && chunk.back() == ' ')
            chunk.remove_suffix(1);
        out += chunk;
        first = false;
        const std::size_t following = resume < rest.size() ? rest.find_first_not_of(' ', resume) : std::string_view::npos;
        rest = following == std::string_view::npos ? std::string_view() : rest.substr(following);
    }
}

}  // namespace

std::string WrapHelp(std::string_view text, std::size_t columns, std::size_t hangingColumn)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool broken = end != std::string_view::npos;
        if (!broken)
            end = text.size();
        WrapLine(text.substr(start, end - start), columns, hangingColumn, out);
        if (broken)
            out += '\n';
        start = end + 1;
    }
    return out;
}

