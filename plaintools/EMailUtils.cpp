/*
 * Recognises addresses by walking zero-terminated text up to sets of ending characters.
 * MatchMailAddress and IsValidURL both rely on HostTest to find a dotted host and its end;
 * CollectEMails tries MatchMailAddress at word starts and uses its stopping point to skip ahead.
 * GetAddress reads one list entry and tells where the next begins, which drives the map form of
 * ExtractEMailAddresses; the vector form cuts at semicolons and uses GetMailAddress.
 * CreateEMailReference writes the quoting that GetAddress reads, so their escaping must change
 * together.
 */
#include "plaintools/EMailUtils.h"
#include "plaintools/EMailUtils_p.h"

#include "plaintools/StringUtils.h"
#include "plaintools/TextChars_p.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Bytes outside '!'..0x7F end every walk, like a control character.
bool OutsidePrintableAscii(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < '!' || u >= 0x80;
}

bool InSet(const char* set, char c)
{
    // strchr also finds the set's own terminating zero, so without the first test the end of a
    // text would count as a member of every set.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool EndsLocalPart(char c)
{
    return OutsidePrintableAscii(c) || InSet(",/\\#?%;'\"<>[]():", c);
}

bool EndsHostName(char c)
{
    return OutsidePrintableAscii(c) || InSet("<>\"{}|^`;", c);
}

bool EndsFileAddress(char c)
{
    return OutsidePrintableAscii(c) || InSet(",?#;", c);
}

// The word separators of free text. LF and 0x17 end lines as CR does, so an
// address at the start of a line is found whatever ends the line before.
bool SeparatesWords(char c)
{
    return InSet(" ,.'()\"?!\t\r\n\x17:;$-+=&`/\\_|[]{}<>~#%^*", c);
}

constexpr const char* kWebPrefixes[] = {
    "http://", "https://", "ftp://",  "ftp.",        "nntp://",        "news:",  "SMTP:",
    "wais://", "gopher://", "telnet://", "prospero://", "Mk:@MSITStore:", "Ms-its",
};

constexpr std::string_view kMailTo = "mailto:";

// A host name with at least one dot at text, then (pathAllowed) the rest of
// its token; characters that end a sentence or enclose an address are taken
// off the end.
bool HostTest(const char* text, bool pathAllowed, std::size_t& length)
{
    std::size_t i = 0;
    int dots = 0;
    while (!EndsHostName(text[i]) && text[i] != '/' && text[i] != '\\') {
        if (text[i] == '.')
            ++dots;
        ++i;
    }
    if (dots == 0)
        return false;
    const std::size_t hostEnd = i;
    if (pathAllowed) {
        while (!EndsHostName(text[i]))
            ++i;
    } else if (text[i] == '/' || text[i] == '\\') {
        return false;
    }
    while (i > 0 && InSet("()<>.,;'[]", text[i - 1])) {
        // A dot trimmed off the host no longer counts, so "host." drops to zero dots and fails.
        // Dots trimmed off the path were never counted and must not be subtracted.
        if (text[i - 1] == '.' && i - 1 < hostEnd)
            --dots;
        --i;
    }
    length = i;
    return dots > 0;
}

// A display name as it stands before "<": trimmed of blanks, tabs, quotes,
// CR and LF, without angle brackets, backslash escapes resolved.
std::string DisplayName(std::string_view raw)
{
    constexpr std::string_view kTrimmed = " \t\"\r\n";
    std::size_t start = raw.find_first_not_of(kTrimmed);
    if (start == std::string_view::npos)
        return std::string();
    std::size_t end = raw.find_last_not_of(kTrimmed) + 1;
    // A quote escaped at the name's end is part of the name, not its close.
    std::size_t slashes = 0;
    // An odd run of backslashes means that the quote trimmed after it was escaped, so it is put
    // back; after an even run the backslashes escape each other and the quote was the closing one.
    while (end > start + slashes && raw[end - 1 - slashes] == '\\')
        ++slashes;
    if (slashes % 2 == 1 && end < raw.size() && raw[end] == '"')
        ++end;
    raw = raw.substr(start, end - start);
    std::string name;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '<' || c == '>')
            continue;
        if (c == '\\' && i + 1 < raw.size())
            c = raw[++i];
        name += c;
    }
    return name;
}

}  // namespace

bool MatchMailAddress(const char* text, std::size_t& length, std::size_t* localEnd)
{
    std::size_t skip = textchars::StartsWithNoCase(text, kMailTo) ? kMailTo.size() : 0;
    std::size_t i = skip;
    while (!EndsLocalPart(text[i]) && text[i] != '@')
        ++i;
    // Set before the first failing return, because CollectEMails needs the stopping point of
    // failed matches too.
    if (localEnd)
        *localEnd = i;
    // Stopping where the walk began means an empty local part, as in "@b.cd".
    if (text[i] != '@' || i == skip)
        return false;
    std::size_t host = 0;
    if (!HostTest(text + i + 1, false, host))
        return false;
    length = i + 1 + host;
    return true;
}

std::string GetAddress(const char* list, std::string& name, const char** next, bool removeComments)
{
    name.clear();
    if (next)
        *next = nullptr;
    if (!list)
        return std::string();

    const char* p = list;
    const char* behind = nullptr;
    bool quoted = false;
    bool sawAt = false;
    for (; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\') {
            // An escaped character is stepped over, so an escaped quote does not toggle the
            // quoting. The test of p[1] keeps a backslash at the very end from carrying the walk
            // past the terminator.
            if (p[1])
                ++p;
        } else if (c == '@') {
            sawAt = true;
        } else if ((c == ',' || c == ';') && !quoted && sawAt) {
            behind = p + 1;
            break;
        }
    }
    if (next)
        *next = behind;

    std::string_view entry(list, static_cast<std::size_t>(p - list));
    std::string address;
    // An entry with ">" but no "<" leaves both address and name empty.
    if (entry.find('>') != std::string_view::npos) {
        std::size_t open = entry.rfind('<');
        if (open != std::string_view::npos) {
            name = DisplayName(entry.substr(0, open));
            std::size_t close = entry.find('>', open);
            // The last "<" may have no ">" behind it; the address then runs to the end of the
            // entry.
            if (close == std::string_view::npos)
                close = entry.size();
            address = std::string(entry.substr(open + 1, close - open - 1));
        }
    } else {
        address = std::string(entry);
    }
    if (removeComments)
        address = RemoveComments(address.c_str());
    else
        textchars::TrimWhiteSpace(address);
    return address;
}

std::string GetMailAddress(const std::string& text)
{
    std::string word(text.c_str());
    textchars::TrimWhiteSpace(word);
    std::size_t blank = word.rfind(' ');
    if (blank != std::string::npos)
        word.erase(0, blank + 1);
    if (textchars::CountChars(word) >= 3) {
        if (word.front() == '<')
            word.erase(0, 1);
        if (!word.empty() && word.back() == '>')
            word.pop_back();
    }
    return word;
}

void ExtractEMailAddresses(const std::string& list, std::map<std::string, std::string>& out)
{
    out.clear();
    const char* cursor = list.c_str();
    // GetAddress sets next to null at the end of the list and otherwise places it behind a
    // separator, so each round moves forward and the loop ends.
    while (cursor) {
        std::string name;
        const char* next = nullptr;
        std::string address = GetAddress(cursor, name, &next, true);
        if (!address.empty())
            out.emplace(std::move(address), std::move(name));
        cursor = next;
    }
}

void ExtractEMailAddresses(const std::string& list, std::vector<std::string>& out)
{
    out.clear();
    std::string_view rest(list.c_str());
    for (;;) {
        // Only ";" separates here; a piece with commas stays whole and is reduced to its last
        // word.
        std::size_t semicolon = rest.find(';');
        std::string_view piece = rest.substr(0, semicolon);
        if (textchars::CountChars(piece) > 4) {
            std::string address = GetMailAddress(std::string(piece));
            if (!address.empty())
                out.push_back(std::move(address));
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
}

int CollectEMails(std::string text, CStringSet& out)
{
    const char* p = text.c_str();
    while (*p) {
        if (SeparatesWords(*p)) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        std::size_t localEnd = 0;
        if (MatchMailAddress(p, length, &localEnd)) {
            std::string_view found(p, length);
            // The match includes a leading "mailto:", which is taken off so that the set holds
            // bare addresses. The jump below still uses the full length.
            if (textchars::StartsWithNoCase(p, kMailTo))
                found.remove_prefix(kMailTo.size());
            out.emplace(found);
            p += length;
            continue;
        }
        // A word that starts before localEnd runs into the same end of its
        // local part and fails the same way, unless it is a "mailto" whose
        // colon stopped this one; skipping them keeps long runs of dotted
        // words linear.
        const char* stop = p + localEnd;
        const std::size_t word = kMailTo.size() - 1;
        if (*stop == ':' && localEnd > word && SeparatesWords(stop[-word - 1]) &&
            textchars::StartsWithNoCase(stop - word, kMailTo)) {
            p = stop - word;
            continue;
        }
        p = std::max(p, stop);
        // Also guarantees progress when the local part ended at once, for example on a byte of
        // 0x80 or more, which separates no words.
        while (*p && !SeparatesWords(*p))
            ++p;
    }
    return 0;
}

bool CreateEMailReference(const char* address, const char* name, std::string& out)
{
    std::string_view bare = address ? address : "";
    std::string_view display = name ? name : "";
    out.clear();
    if (!display.empty()) {
        // Escaped, so that a quote in a name cannot end it early and smuggle
        // in another recipient; GetAddress reads the escapes back.
        out += '"';
        for (char c : display) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    if (!bare.empty()) {
        if (display.empty()) {
            out += bare;
        } else {
            out += " <";
            out += bare;
            out += '>';
        }
    }
    // With a name but no address, out still holds the quoted name although the result is false.
    return !bare.empty();
}

bool IsLooksLikeEmailAddress(const char* text)
{
    if (!text) {
        _brassert_("ptr_address", __FILE__, __LINE__);
        return false;
    }
    std::string_view t(text);
    if (t.empty() || t.front() == '.' || t.back() == '.')
        return false;
    if (t.find('.') == std::string_view::npos || t.find(' ') != std::string_view::npos)
        return false;
    return std::count(t.begin(), t.end(), '@') == 1;
}

bool IsValidURL(const char* text, int& length, bool& isMail)
{
    if (!text)
        return false;
    char first = text[0];
    if (!textchars::IsAsciiLetter(first) && !textchars::IsAsciiDigit(first) && first != '_')
        return false;
    std::size_t found = 0;
    for (std::string_view prefix : kWebPrefixes) {
        if (!textchars::StartsWithNoCase(text, prefix))
            continue;
        if (!HostTest(text + prefix.size(), true, found))
            return false;
        length = static_cast<int>(prefix.size() + found);
        return true;
    }
    isMail = MatchMailAddress(text, found, nullptr);
    if (isMail) {
        length = static_cast<int>(found);
        return true;
    }
    if (textchars::StartsWithNoCase(text, "file://")) {
        std::size_t i = 7;
        while (!EndsFileAddress(text[i]))
            ++i;
        if (i == 7)
            return false;
        length = static_cast<int>(i);
        return true;
    }
    if (textchars::StartsWithNoCase(text, "www.") && HostTest(text, true, found)) {
        length = static_cast<int>(found);
        return true;
    }
    return false;
}

bool IsExternalLink(const char*)
{
    return false;
}

int ExtractAddress(std::string& text, std::string& address)
{
    address.clear();
    // Counts up to the first zero byte; whatever the string holds behind it is not searched.
    const std::size_t size = std::string_view(text.c_str()).size();
    auto endsLine = [&](std::size_t i) { return text[i] == '\r' || text[i] == kSoftLineEnd; };
    std::size_t search = 0;
    for (;;) {
        std::size_t start = search;
        while (start < size && OutsidePrintableAscii(text[start]))
            ++start;
        if (start >= size)
            return 0;

        // Offsets into text, which stay usable when the final "'" is overwritten below.
        std::vector<std::pair<std::size_t, std::size_t>> lines;   // [begin, end)
        std::size_t blockEnd = size;
        for (std::size_t pos = start;;) {
            std::size_t end = pos;
            while (end < size && !endsLine(end))
                ++end;
            lines.emplace_back(pos, end);
            if (end >= size)
                break;
            std::size_t next = end + 1;
            if (text[end] == '\r' && next < size && text[next] == '\n')
                ++next;
            if (next >= size || endsLine(next) || text[next] == '.') {
                blockEnd = next;
                break;
            }
            pos = next;
        }

        std::size_t characters = 0;
        for (auto [begin, end] : lines)
            characters += textchars::CountChars(std::string_view(text).substr(begin, end - begin));
        const std::size_t count = lines.size();
        const std::size_t last = lines.back().second;
        // Multiplying by the line count compares averages without division: three lines need 21 to
        // 765 characters in total.
        bool shaped = count >= 3 && count <= 6 && characters >= 7 * count && characters <= 255 * count;
        if (shaped && last > lines.back().first &&
            (textchars::IsAsciiDigit(text[last - 1]) || text[last - 1] == '\'')) {
            // Replaced before the lines are copied, so address receives the blank as well.
            if (text[last - 1] == '\'')
                text[last - 1] = ' ';
            for (std::size_t n = 0; n < count; ++n) {
                std::string_view line = std::string_view(text).substr(lines[n].first, lines[n].second - lines[n].first);
                if (n > 0) {
                    // A further line without any letter or digit is cut to nothing but still adds
                    // its CR, so address keeps one CR for each line of the block.
                    std::size_t from = line.size();
                    for (std::size_t pos = 0; pos < line.size();) {
                        std::size_t at = pos;
                        char32_t c = textchars::Next(line, pos);
                        if (textchars::IsLetter(c) || (c < 0x80 && textchars::IsAsciiDigit(static_cast<char>(c)))) {
                            from = at;
                            break;
                        }
                    }
                    line.remove_prefix(from);
                }
                address.append(line);
                address += '\r';
            }
            return 1;
        }
        // The search resumes behind the rejected block, so no later line of it is tried as a
        // beginning. A line starting with "." ends one block and can open the next.
        search = std::max(blockEnd, start + 1);
    }
}
