/*
 * Scans and rewrites HTML held in byte strings, without building a document tree. Blocking and
 * unblocking work with the same prefix, which PictureSourcePath also checks so that a blocked
 * source never yields a file path. Searches that ignore letter case go through StartsNoCase or a
 * lowered copy, while the output keeps the case of the input's own text. The functions share no
 * state, and their results depend only on their arguments and, for letter tests, on the C locale.
 */
#include "itempanes/HTMLMailText.h"

#include "wintools/TextHelpers.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace htmlmail {

namespace {

bool StartsNoCase(const std::string& text, std::size_t at, const char* with)
{
    const std::size_t length = std::strlen(with);
    if (at + length > text.size())
        return false;
    // The casts matter: std::tolower is undefined for negative values, which bytes above 127 have
    // where char is signed.
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(with[i])))
            return false;
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
int ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    int count = 0;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

}  // namespace

std::string BlockExternalReferences(const std::string& html)
{
    std::string out;
    out.reserve(html.size() + 64);
    bool inTag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (!inTag) {
            if (html[i] == '<' && (StartsNoCase(html, i, "<link") || StartsNoCase(html, i, "<img")))
                inTag = true;
        } else if (html[i] == '>') {
            inTag = false;
        } else if (StartsNoCase(html, i, "http://") || StartsNoCase(html, i, "https://")) {
            // The prefix is put in before the current character, which is then copied as usual.
            // The scan goes on one character later, at "ttp", so an address gets the prefix once.
            // Addresses in other tags, such as a link's "<a", and in running text stay as they
            // are.
            out += kBlockedPrefix;
        }
        out += html[i];
    }
    return out;
}

std::string RemoveBlockedPrefix(const std::string& html)
{
    std::string out = html;
    ReplaceAll(out, kBlockedPrefix, std::string());
    return out;
}

bool IsCharsetToken(const std::string& charset)
{
    if (charset.empty() || charset.size() > 40)
        return false;
    for (unsigned char c : charset)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != ':' && c != '+')
            return false;
    return true;
}

bool DeclareCharset(std::string& html, const std::string& charsetIn)
{
    // A received name is outside input: only a plain token enters the page.
    if (!IsCharsetToken(charsetIn))
        return false;
    const std::string charset = Lower(charsetIn);
    // Lowering keeps the length, so a position found in this copy is valid in the HTML itself.
    const std::string lower = Lower(html);
    const std::string declaration = "charset=" + charset;
    if (lower.find(declaration) != std::string::npos)
        return false;
    if (std::size_t at = lower.find("charset="); at != std::string::npos) {
        // Eight is the length of "charset=". An opening quote is skipped and the value ends before
        // the closing one, so both stay: charset="ISO-8859-1" becomes charset="utf-8".
        at += 8;
        if (at < html.size() && html[at] == '"')
            ++at;
        std::size_t end = at;
        while (end < html.size() && html[end] != ' ' && html[end] != '>' && html[end] != '"')
            ++end;
        // A quoted declaration of the same charset is one already.
        if (Lower(html.substr(at, end - at)) == charset)
            return false;
        html.replace(at, end - at, charset);
        return true;
    }
    const std::string meta = "<META " + declaration + ">";
    if (std::size_t head = lower.find("</head>"); head != std::string::npos)
        html.insert(head, meta);
    else
        html.insert(0, "<head>" + meta + "</head>");
    return true;
}

int PointNameAt(std::string& html, const std::string& name, const std::string& url)
{
    if (name.empty())
        return 0;
    // One pass over both quotes, and a closing quote may open the next
    // name: in "a.png"a.png" both names are quoted, and replacing them one
    // after the other left the second one quoted by the first URL's quote.
    std::string out;
    out.reserve(html.size());
    int count = 0;
    std::size_t i = 0;
    while (i < html.size()) {
        const char quote = html[i];
        const std::size_t close = i + 1 + name.size();
        if ((quote == '"' || quote == '\'') && close < html.size() && html[close] == quote &&
            html.compare(i + 1, name.size(), name) == 0) {
            out += quote;
            out += url;
            // The scan continues on the closing quote, not behind it, so that quote is written by
            // the next round. In "a.png"a.png" the first match starts at 0 and closes at 6, the
            // second starts at 6 and closes at 12, and the count is 2.
            i = close;
            ++count;
            continue;
        }
        out += html[i++];
    }
    html = std::move(out);
    return count;
}

std::string PictureSourcePath(const std::string& src)
{
    if (src.find(kBlockedPrefix) != std::string::npos || !StartsNoCase(src, 0, "file:"))
        return std::string();
    return Url2Path(src);
}

std::string PlainTextAsHTML(const std::string& text)
{
    std::string out = "<html><body>";
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r':
            // A carriage return and line feed pair counts as one line ending, so "a\r\nb" gives
            // one <br>; either character alone gives one as well.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n': out += "<br>"; break;
        default: out += text[i];
        }
    }
    return out + "</body></html>";
}

}  // namespace htmlmail
