/*
 * Recognises a PGP/MIME signed message by its Content-Type value and cuts its text into the signed
 * entity and the signature. Split takes the boundary from that value, collects the delimiter lines
 * in one pass over the text, and accepts the message only when exactly three of them, the last a
 * closing one, follow the header block. Both parts are then cut between those lines by offset. The
 * signed entity gets CR LF line ends, because the signature is computed over that form.
 */
#include "postoffice/SignedMime.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace signedmime {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The value of a parameter of a header value ("type; name=value"), quotes
// removed; empty when absent.
std::string Parameter(const std::string& value, const std::string& name)
{
    // Walks from semicolon to semicolon. Names are lowered before the comparison, so the caller
    // must pass the wanted name in lower case; the value keeps its case, which matters for a
    // boundary.
    size_t at = value.find(';');
    while (at != std::string::npos) {
        const size_t begin = at + 1;
        const size_t equals = value.find('=', begin);
        if (equals == std::string::npos)
            return {};
        const std::string key = Lower(Trim(std::string_view(value).substr(begin, equals - begin)));
        size_t end;
        std::string found;
        // A quoted value may itself hold semicolons, so the search for the next parameter starts
        // only at its closing quote: boundary="a;b" gives a;b, not "a.
        if (equals + 1 < value.size() && Trim(value.substr(equals + 1)).rfind('"', 0) == 0) {
            size_t i = value.find('"', equals + 1) + 1;
            for (; i < value.size() && value[i] != '"'; ++i) {
                // A backslash stands for the character after it, so an escaped quote does not end
                // the value.
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                found += value[i];
            }
            end = value.find(';', i);
        } else {
            end = value.find(';', equals + 1);
            found = std::string(Trim(std::string_view(value).substr(equals + 1, end == std::string::npos
                                                                                        ? std::string::npos
                                                                                        : end - equals - 1)));
        }
        if (key == name)
            return found;
        at = end;
    }
    return {};
}

std::string Canonical(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only an LF without its CR gets one: "a\nb\r\n" becomes "a\r\nb\r\n". The test for index
        // 0 comes first, since there is no character before it.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// The length of the line end at the end of text (CR LF or LF), else 0.
size_t LineEndBefore(std::string_view text, size_t at)
{
    // Looks at the characters just before the offset, and at CR LF first, so that its CR is not
    // left behind as part of the content.
    if (at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n')
        return 2;
    return at >= 1 && text[at - 1] == '\n' ? 1 : 0;
}

}  // namespace

bool IsPGPSigned(const std::string& contentType)
{
    // Without a semicolon find gives npos, and substr then takes the whole value.
    return Lower(Trim(contentType.substr(0, contentType.find(';')))) == "multipart/signed" &&
           Lower(Parameter(contentType, "protocol")) == "application/pgp-signature";
}

bool Split(const std::string& contentType, const std::string& mime, Parts& parts)
{
    const std::string boundary = Parameter(contentType, "boundary");
    if (!IsPGPSigned(contentType) || boundary.empty())
        return false;
    const std::string_view text(mime);
    // The delimiter lines of the body, each "--boundary" (the last with
    // "--" after it) with nothing but blanks after, at a line's start.
    const std::string dashes = "--" + boundary;
    std::vector<size_t> starts;   // where each delimiter line begins
    std::vector<size_t> ends;     // where the line after it begins
    bool closed = false;
    // Goes line by line and stops after the closing delimiter, so whatever follows it is not
    // looked at.
    for (size_t line = 0; line < text.size() && !closed;) {
        size_t next = text.find('\n', line);
        next = next == std::string::npos ? text.size() : next + 1;
        std::string_view content = text.substr(line, next - line);
        if (content.rfind(dashes, 0) == 0) {
            std::string_view rest = content.substr(dashes.size());
            closed = rest.rfind("--", 0) == 0;
            if (closed)
                rest.remove_prefix(2);
            // Only blanks and the line end may remain. With boundary "abc" the line "--abcd"
            // leaves "d" and is no delimiter, and "--abc--x" does not close the message.
            if (Trim(rest).empty()) {
                starts.push_back(line);
                ends.push_back(next);
            } else {
                closed = false;
            }
        }
        line = next;
    }
    // The header block's blank line comes first: a delimiter before it is none.
    const size_t headerEnd = std::min(text.find("\r\n\r\n"), text.find("\n\n"));
    // npos is the largest size_t, so the smaller of the two results is the first blank line found,
    // and npos only when there is neither kind.
    if (headerEnd == std::string::npos)
        return false;
    while (!starts.empty() && starts.front() <= headerEnd) {
        starts.erase(starts.begin());
        ends.erase(ends.begin());
    }
    // Three delimiters enclose two parts: one before each part and the closing one.
    if (!closed || starts.size() != 3)
        return false;
    // The line end before a delimiter belongs to the delimiter in MIME, so it is not part of the
    // signed content; with it the signature would not match.
    const size_t contentEnd = starts[1] - LineEndBefore(text, starts[1]);
    const size_t signatureEnd = starts[2] - LineEndBefore(text, starts[2]);
    // Delimiters on adjacent lines leave no part between them. For "--b\r\n--b" the second starts
    // at 5, its content would end at 3, and the length computed below would wrap around.
    if (contentEnd < ends[0] || signatureEnd < ends[1])
        return false;
    const std::string_view second = text.substr(ends[1], signatureEnd - ends[1]);
    size_t body = second.find("\r\n\r\n");
    body = body == std::string::npos ? second.find("\n\n") : body;
    if (body == std::string::npos)
        return false;
    // The result is written only after all checks, so a false return leaves the caller's parts
    // untouched.
    parts.content = Canonical(text.substr(ends[0], contentEnd - ends[0]));
    parts.signature = std::string(second.substr(body));
    return true;
}

}  // namespace signedmime
