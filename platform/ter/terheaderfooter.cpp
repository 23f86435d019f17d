/*
 * Reads a section's header or footer out of its raw RTF words as plain text, and builds new words
 * with that text put in. Both directions first find the group by matching braces. Reading then
 * walks it once, dropping control words and turning some of them into characters, while writing
 * escapes the text into a fresh group and splices it in. Nothing here changes the document: the
 * writer returns a new string for the caller to store.
 */
#include "platform/ter/terheaderfooter.h"

#include "platform/ter/terdocument.h"
#include "platform/wintypes/unicode.h"

#include <cctype>
#include <cstdlib>

namespace ter {

namespace {

bool IsLetter(char c)
{
    // isalpha is undefined for negative values, which a plain char holding a UTF-8 byte can have.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The end of the group that opens at begin (past its closing brace; the
// text's end when it is cut short).
std::size_t GroupEnd(std::string_view s, std::size_t begin)
{
    int depth = 0;
    for (std::size_t k = begin; k < s.size(); ++k) {
        // An escaped \{ or \} must not count towards the depth, so the character after a backslash
        // is passed over.
        if (s[k] == '\\') {
            ++k;
            continue;
        }
        if (s[k] == '{')
            ++depth;
        else if (s[k] == '}' && --depth == 0)
            return k + 1;
    }
    return s.size();
}

// Where the section's own header (or footer) group stands in its words:
// only \header and \footer, the pages' common one, at the words' top level.
bool FindGroup(std::string_view raw, bool bFooter, std::size_t& begin, std::size_t& end)
{
    const std::string_view word = bFooter ? "\\footer" : "\\header";
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '\\') {
            ++k;
            continue;
        }
        if (raw[k] != '{')
            continue;
        const std::size_t after = k + 1 + word.size();
        // A letter right after the match means a longer word, such as \headerl or \headerf, which
        // is another group.
        if (raw.substr(k + 1, word.size()) == word && (after >= raw.size() || !IsLetter(raw[after]))) {
            begin = k;
            end = GroupEnd(raw, k);
            return true;
        }
        // Stepping over the whole group keeps a match nested inside it from being found; the -1
        // makes up for the loop's ++k.
        k = GroupEnd(raw, k) - 1;
    }
    return false;
}

}   // namespace

std::string PlainTextOfGroup(std::string_view group)
{
    std::string text;
    int skip = 0;        // characters to leave out after \u
    char32_t high = 0;   // the first half of a character beyond the first plane
    for (std::size_t k = 0; k < group.size(); ++k) {
        const char c = group[k];
        if (c == '{') {
            // Fields show their result; pictures and starred destinations nothing.
            std::size_t word = k + 1;
            if (word + 1 < group.size() && group[word] == '\\' && group[word + 1] == '*') {
                k = GroupEnd(group, k) - 1;
                continue;
            }
            // A group not listed here is entered, and its text joins the result as if the braces
            // were absent.
            for (const std::string_view hidden : {"\\fldinst", "\\pict", "\\object", "\\fonttbl"}) {
                if (group.substr(word, hidden.size()) == hidden) {
                    k = GroupEnd(group, k) - 1;
                    break;
                }
            }
            continue;
        }
        if (c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (skip > 0)
                --skip;
            else
                text += c;
            continue;
        }
        if (k + 1 >= group.size())
            break;
        const char next = group[k + 1];
        if (!IsLetter(next)) {
            ++k;
            if (next == '\'' && k + 2 < group.size()) {
                const std::string hex(group.substr(k + 1, 2));
                k += 2;
                if (skip > 0)
                    --skip;
                else
                    AppendUtf8(text, static_cast<char32_t>(std::strtoul(hex.c_str(), nullptr, 16)));
            } else if (next == '\\' || next == '{' || next == '}') {
                text += next;
            } else if (next == '~') {
                text += ' ';
            }
            continue;
        }
        std::size_t end = k + 1;
        while (end < group.size() && IsLetter(group[end]))
            ++end;
        const std::string_view word = group.substr(k + 1, end - k - 1);
        const bool bNegative = end < group.size() && group[end] == '-';
        std::size_t digits = end + (bNegative ? 1 : 0);
        long value = 0;
        bool bValue = false;
        // The bound keeps value below 10000000, so it cannot overflow a long.
        while (digits < group.size() && std::isdigit(static_cast<unsigned char>(group[digits])) && value < 1000000) {
            value = value * 10 + (group[digits++] - '0');
            bValue = true;
        }
        // One space after a control word belongs to the word and is swallowed; otherwise k stays
        // on the word's last character, so that ++k reaches the next one.
        k = digits < group.size() && group[digits] == ' ' ? digits : digits - 1;
        if (word == "par" || word == "line")
            text += '\n';
        else if (word == "tab")
            text += '\t';
        else if (word == "u" && bValue) {
            long code = bNegative ? -value : value;
            if (code < 0)
                code += 65536;
            // Set before the surrogate test, so that the substitute after a first half is left out
            // too.
            skip = 1;
            if (code >= 0xD800 && code < 0xDC00) {
                high = static_cast<char32_t>(code);
                continue;
            }
            if (high && code >= 0xDC00 && code < 0xE000)
                code = 0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00);
            high = 0;
            AppendUtf8(text, static_cast<char32_t>(code));
        }
    }
    // The paragraph mark that ends the group's last line ends no line of its own.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::optional<std::string> GetHeaderFooterText(const CDocument& doc, std::size_t section, bool bFooter)
{
    if (section >= doc.m_vSections.size())
        return std::nullopt;
    const std::string& raw = doc.m_vSections[section].sRaw;
    std::size_t begin = 0, end = 0;
    // A missing group gives nullopt, while a group without text gives an empty string.
    if (!FindGroup(raw, bFooter, begin, end))
        return std::nullopt;
    return PlainTextOfGroup(std::string_view(raw).substr(begin, end - begin));
}

std::string WithHeaderFooterText(const std::string& raw, bool bFooter, std::string_view text)
{
    // The space ends \plain; without it the text's first letters would run into the word.
    std::string group = bFooter ? "{\\footer\\pard\\plain " : "{\\header\\pard\\plain ";
    for (std::size_t k = 0; k < text.size();) {
        const char32_t c = DecodeUtf8(text, k);
        if (c == '\n')
            group += "\\par ";
        else if (c == '\t')
            group += "\\tab ";
        else if (c == '\\' || c == '{' || c == '}')
            group += {'\\', static_cast<char>(c)};
        else if (c < 0x80)
            group += static_cast<char>(c);
        else if (c < 0x10000)
            group += "\\u" + std::to_string(c < 0x8000 ? static_cast<long>(c) : static_cast<long>(c) - 65536) + "?";
        else {
            // Beyond the first plane as its two UTF-16 halves.
            const char32_t v = c - 0x10000;
            group += "\\u" + std::to_string(static_cast<long>(0xD800 + (v >> 10)) - 65536) + "?";
            group += "\\u" + std::to_string(static_cast<long>(0xDC00 + (v & 0x3FF)) - 65536) + "?";
        }
    }
    // The reader takes this last \par off again, so "a\nb" comes back unchanged and empty text
    // comes back empty.
    group += "\\par}";
    std::size_t begin = 0, end = 0;
    if (!FindGroup(raw, bFooter, begin, end))
        return raw + group;
    return raw.substr(0, begin) + group + raw.substr(end);
}

}   // namespace ter
