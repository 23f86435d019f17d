/*
 * Turns the text of a remote directory listing into entries, line by line, from either the
 * fact-based MLSD form or the Unix and DOS styles of a plain list. ParseListing splits the bytes
 * and picks the line parser; each line comes back as an entry, as one to skip, or as unreadable,
 * which is only counted. The line parsers clear the entry first, check each field before
 * converting it, and pass the name through TakeName at the end, so a name that could lead to
 * another folder never becomes an entry. ShownName and FormatSize prepare results for display and
 * take no part in parsing.
 */
#include "widgetkit/RemoteListing.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <strings.h>

namespace remotelisting {

namespace {

bool AllDigits(const std::string& text)
{
    // Empty text is refused, so callers may pass what is accepted to stoi or stoull, which throw
    // when there is no digit.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Digits only, within 64 bits.
bool ReadSize(const std::string& text, std::uint64_t& size)
{
    // Nineteen digits always fit in 64 bits, so stoull cannot overflow; longer text is refused
    // even where its value would fit.
    if (!AllDigits(text) || text.size() > 19)
        return false;
    size = std::stoull(text);
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ValidDate(int year, int month, int day, int hour, int minute, int second)
{
    // February is allowed 29 days in any year here; SetTime leaves the leap year to the status of
    // COleDateTime. The month is tested before it is used as an index.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

bool SetTime(CEntry& entry, int year, int month, int day, int hour, int minute, int second)
{
    if (!ValidDate(year, month, day, hour, minute, second))
        return false;
    // A leap second, 60, is stored as 59, the highest second the date type takes.
    entry.modified = COleDateTime(year, month, day, hour, minute, second == 60 ? 59 : second);
    entry.bHasTime = entry.modified.GetStatus() == COleDateTime::valid;
    return entry.bHasTime;
}

LineKind TakeName(const std::string& name, CEntry& entry)
{
    // The folder itself and its parent are ordinary parts of a listing, so they are skipped before
    // IsPlainName would make them count as unreadable.
    if (name == "." || name == "..")
        return LineKind::kSkipped;
    if (!IsPlainName(name))
        return LineKind::kUnreadable;
    entry.name = name;
    return LineKind::kEntry;
}

std::string WithoutLineEnd(const std::string& line)
{
    std::string text = line;
    // Splitting at "\n" leaves the "\r" of a "\r\n" ending, which would otherwise become part of
    // the name.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// "YYYYMMDDHHMMSS[.sss]", UTC, as local time.
bool ReadMlsdTime(const std::string& value, CEntry& entry)
{
    if (value.size() < 14 || !AllDigits(value.substr(0, 14)))
        return false;
    // A fraction is checked but not kept; a dot with no digit after it makes the value unreadable.
    if (value.size() > 14 && (value[14] != '.' || !AllDigits(value.substr(15))))
        return false;
    std::tm utc {};
    utc.tm_year = std::stoi(value.substr(0, 4)) - 1900;
    utc.tm_mon = std::stoi(value.substr(4, 2)) - 1;
    utc.tm_mday = std::stoi(value.substr(6, 2));
    utc.tm_hour = std::stoi(value.substr(8, 2));
    utc.tm_min = std::stoi(value.substr(10, 2));
    utc.tm_sec = std::stoi(value.substr(12, 2));
    // Checked before timegm, which would quietly carry a month 13 over into the next year.
    if (!ValidDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec))
        return false;
    // timegm reads the fields as UTC and localtime_r gives the local ones: 23:30 on 2 January
    // becomes 00:30 on 3 January where the clock is one hour ahead.
    const std::time_t t = ::timegm(&utc);
    std::tm local {};
    if (!::localtime_r(&t, &local))
        return false;
    return SetTime(entry, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec);
}

int MonthOf(const std::string& token)
{
    static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    // The comparison below looks at three characters only, so without this test "March" would pass
    // as "mar".
    if (token.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (::strncasecmp(token.c_str(), kMonths[i], 3) == 0)
            return i + 1;
    }
    return 0;
}

struct CToken {
    std::string text;
    // Lets a parser take the rest of the line as the name, with the blanks inside it intact.
    std::size_t end;   // one past its last byte in the line
};

// The blank-separated tokens of the line, at most `most`.
std::vector<CToken> Tokens(const std::string& line, std::size_t most)
{
    std::vector<CToken> tokens;
    std::size_t at = 0;
    while (tokens.size() < most) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            break;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ')
            ++at;
        tokens.push_back({line.substr(start, at - start), at});
    }
    return tokens;
}

bool IsUnixMode(const std::string& mode)
{
    // Ten characters as in "drwxr-xr-x", with room for one mark after them, as in "-rw-r--r--+".
    if (mode.size() < 10 || mode.size() > 11 || !std::strchr("-dlbcps", mode[0]))
        return false;
    for (std::size_t i = 1; i < 10; ++i) {
        if (!std::strchr("-rwxsStTl", mode[i]))
            return false;
    }
    return mode.size() == 10 || std::strchr("+@.", mode[10]);
}

LineKind ParseUnix(const std::string& line, std::time_t now, CEntry& entry)
{
    // Nine tokens cover mode, link count, owner, group, size, month, day, clock and the first word
    // of the name. The name itself is cut from the line, not put together from tokens.
    const std::vector<CToken> tokens = Tokens(line, 9);
    if (tokens.empty() || !IsUnixMode(tokens[0].text))
        return LineKind::kUnreadable;
    // The size, month, day and time or year; the owner and group between
    // the mode and the size may be one or two (or, with numbers, absent).
    for (std::size_t i = 1; i + 3 < tokens.size(); ++i) {
        // The columns are found by their shape. In "-rw-r--r-- 1 ann users 1024 Mar 5 2023 a.txt"
        // i = 1 fails because "ann" is no month, and i = 4 fits with 1024, Mar, 5 and 2023.
        const int month = MonthOf(tokens[i + 1].text);
        const std::string& day = tokens[i + 2].text;
        const std::string& clock = tokens[i + 3].text;
        if (!AllDigits(tokens[i].text) || month == 0 || !AllDigits(day) || day.size() > 2)
            continue;
        // Skips exactly one blank, so further blanks belong to the name.
        const std::size_t nameStart = tokens[i + 3].end + 1;
        if (nameStart >= line.size())
            return LineKind::kUnreadable;
        int year = 0;
        int hour = 0;
        int minute = 0;
        if (clock.size() == 4 && AllDigits(clock)) {
            year = std::stoi(clock);
        } else if (clock.size() == 5 && clock[2] == ':' && AllDigits(clock.substr(0, 2)) &&
                   AllDigits(clock.substr(3))) {
            hour = std::stoi(clock.substr(0, 2));
            minute = std::stoi(clock.substr(3));
            // A line with a clock gives no year, so the current local one is tried first.
            std::tm local {};
            ::localtime_r(&now, &local);
            year = local.tm_year + 1900;
            std::tm then {};
            then.tm_year = year - 1900;
            then.tm_mon = month - 1;
            then.tm_mday = std::stoi(day);
            then.tm_hour = hour;
            then.tm_min = minute;
            // Lets mktime work out whether summer time applies on that date.
            then.tm_isdst = -1;
            // More than a day ahead means last year: read on 10 January 2024, "Dec 31 23:50"
            // becomes 2023. The day of slack keeps a file just written on a server whose clock
            // runs ahead in this year.
            if (std::mktime(&then) > now + 24 * 3600)
                --year;
        } else {
            continue;
        }
        if (!ReadSize(tokens[i].text, entry.size) || !SetTime(entry, year, month, std::stoi(day), hour, minute, 0))
            return LineKind::kUnreadable;
        entry.bHasSize = true;
        std::string name = line.substr(nameStart);
        entry.bDirectory = tokens[0].text[0] == 'd';
        entry.bLink = tokens[0].text[0] == 'l';
        if (entry.bLink) {
            // The list shows a link as "current -> v2"; only "current" is its name. Other entries
            // keep an arrow in theirs.
            const std::size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos)
                name.erase(arrow);
        }
        return TakeName(name, entry);
    }
    return LineKind::kUnreadable;
}

// "MM-DD-YY  HH:MMAM  <DIR>  name" or with the size instead of <DIR>; a
// four-digit year and the 24-hour clock too.
LineKind ParseDos(const std::string& line, CEntry& entry)
{
    const std::vector<CToken> tokens = Tokens(line, 3);
    if (tokens.size() < 3)
        return LineKind::kUnreadable;
    int month = 0;
    int day = 0;
    int year = 0;
    char dateRest = 0;
    const std::string& date = tokens[0].text;
    // The count must be exactly 3: a fourth value means text was left after the year. sscanf also
    // takes signs and blanks, so the dashes and digits are checked separately.
    if ((date.size() != 8 && date.size() != 10) ||
        std::sscanf(date.c_str(), "%2d-%2d-%4d%c", &month, &day, &year, &dateRest) != 3 || date[2] != '-' ||
        date[5] != '-' || !AllDigits(date.substr(0, 2) + date.substr(3, 2) + date.substr(6)))
        return LineKind::kUnreadable;
    // Two-digit years turn at 70: 69 is 2069 and 70 is 1970.
    if (date.size() == 8)
        year += year < 70 ? 2000 : 1900;
    const std::string clock = Lower(tokens[1].text);
    if (clock.size() < 5 || clock[2] != ':' || !AllDigits(clock.substr(0, 2)) || !AllDigits(clock.substr(3, 2)))
        return LineKind::kUnreadable;
    int hour = std::stoi(clock.substr(0, 2));
    const int minute = std::stoi(clock.substr(3, 2));
    const std::string marker = clock.substr(5);
    if (marker == "am" || marker == "pm") {
        if (hour < 1 || hour > 12)
            return LineKind::kUnreadable;
        // The remainder makes 12 the zero hour: 12am is 0, 12pm is 12 and 3pm is 15.
        hour = hour % 12 + (marker == "pm" ? 12 : 0);
    } else if (!marker.empty()) {
        return LineKind::kUnreadable;
    }
    const std::string& kind = tokens[2].text;
    if (kind == "<DIR>") {
        entry.bDirectory = true;
    } else if (ReadSize(kind, entry.size)) {
        entry.bHasSize = true;
    } else {
        return LineKind::kUnreadable;
    }
    // The name starts after a run of blanks of any length, so leading blanks of its own cannot be
    // told apart and are dropped.
    std::size_t nameStart = tokens[2].end;
    while (nameStart < line.size() && line[nameStart] == ' ')
        ++nameStart;
    if (nameStart >= line.size() || !SetTime(entry, year, month, day, hour, minute, 0))
        return LineKind::kUnreadable;
    return TakeName(line.substr(nameStart), entry);
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

LineKind ParseMlsdLine(const std::string& rawLine, CEntry& entry)
{
    // Clears what a reused entry held, since the facts below set only the fields they name.
    entry = CEntry();
    const std::string line = WithoutLineEnd(rawLine);
    if (IsBlank(line))
        return LineKind::kSkipped;
    const std::size_t blank = line.find(' ');
    // The facts end with a semicolon right before the first blank, and the name follows:
    // "type=file;size=12; a b.txt" gives "a b.txt". The loop relies on this, as its search for the
    // next semicolon then always succeeds.
    if (blank == std::string::npos || blank == 0 || line[blank - 1] != ';')
        return LineKind::kUnreadable;
    const std::string facts = line.substr(0, blank);
    bool bTyped = false;
    for (std::size_t at = 0; at < facts.size();) {
        const std::size_t semicolon = facts.find(';', at);
        const std::string fact = facts.substr(at, semicolon - at);
        at = semicolon + 1;
        const std::size_t equals = fact.find('=');
        if (equals == std::string::npos || equals == 0)
            return LineKind::kUnreadable;
        // Fact names are compared without case, and facts other than the three below are passed
        // over.
        const std::string name = Lower(fact.substr(0, equals));
        const std::string value = fact.substr(equals + 1);
        if (name == "type") {
            const std::string type = Lower(value);
            if (type == "cdir" || type == "pdir")
                return LineKind::kSkipped;
            bTyped = true;
            if (type == "dir") {
                entry.bDirectory = true;
            } else if (type.rfind("os.unix=slink", 0) == 0 || type.rfind("os.unix=symlink", 0) == 0) {
                // Other "os." types are accepted too, as entries that are neither folder nor link.
                entry.bLink = true;
            } else if (type != "file" && type.rfind("os.", 0) != 0) {
                return LineKind::kUnreadable;
            }
        } else if (name == "size") {
            if (!ReadSize(value, entry.size))
                return LineKind::kUnreadable;
            entry.bHasSize = true;
        } else if (name == "modify") {
            if (!ReadMlsdTime(value, entry))
                return LineKind::kUnreadable;
        }
    }
    if (!bTyped)
        return LineKind::kUnreadable;
    // Done after the loop because the size may come before or after the type. The number can
    // remain in entry.size, so bHasSize must be asked first.
    if (entry.bDirectory)
        entry.bHasSize = false;
    return TakeName(line.substr(blank + 1), entry);
}

LineKind ParseListLine(const std::string& rawLine, std::time_t now, CEntry& entry)
{
    entry = CEntry();
    const std::string line = WithoutLineEnd(rawLine);
    if (IsBlank(line))
        return LineKind::kSkipped;
    const std::vector<CToken> first = Tokens(line, 3);
    if (first.size() == 2 && first[0].text == "total" && AllDigits(first[1].text))
        return LineKind::kSkipped;
    // A Unix line starts with a mode, whose first character is never a digit, so a long first
    // token starting with one is taken for a DOS date.
    if (!first.empty() && first[0].text.size() >= 8 && std::isdigit(static_cast<unsigned char>(first[0].text[0])))
        return ParseDos(line, entry);
    const LineKind kind = ParseUnix(line, now, entry);
    // ParseUnix may have filled in size and time before it refused the name; the caller gets an
    // empty entry instead.
    if (kind != LineKind::kEntry)
        entry = CEntry();
    return kind;
}

CListing ParseListing(const std::string& bytes, bool bMlsd, std::time_t now)
{
    CListing listing;
    std::istringstream in(bytes);
    // A last line without a line end is read as well.
    for (std::string line; std::getline(in, line);) {
        CEntry entry;
        const LineKind kind = bMlsd ? ParseMlsdLine(line, entry) : ParseListLine(line, now, entry);
        if (kind == LineKind::kEntry)
            listing.entries.push_back(std::move(entry));
        else if (kind == LineKind::kUnreadable)
            ++listing.nUnreadable;
    }
    return listing;
}

bool IsPlainName(const std::string& raw)
{
    // The length 3 is needed to get the zero byte into the set; without it the string would end
    // before that byte.
    return !raw.empty() && raw != "." && raw != ".." && raw.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Keeps readable UTF-8 as it is and writes each other byte as "\x" and two hex digits. The result
// is for display only: a backslash is not escaped, so two different names can look alike.
std::string ShownName(const std::string& raw)
{
    std::string shown;
    auto escape = [&shown](unsigned char c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
    };
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        // Stays 0 for a byte that cannot begin a character, such as a stray 0x80, and so leads to
        // the escape.
        std::size_t length = 0;
        unsigned long code = 0;
        if (c < 0x80) {
            length = 1;
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        }
        // Settles that the whole sequence lies within the name before the loop reads its further
        // bytes.
        bool bValid = length > 0 && i + length <= raw.size();
        for (std::size_t k = 1; bValid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(raw[i + k]);
            bValid = (next & 0xC0) == 0x80;
            // Each further byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The least code for each length, indexed by it. C0 AF would give 0x2F, below the 0x80 for
        // two bytes, and so is refused as an overlong form. The test below also refuses surrogates
        // and control characters.
        static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        bValid = bValid && code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                 code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
        if (!bValid) {
            escape(c);
            // Moves on by one byte only, so a good character right after a bad byte is still
            // shown.
            ++i;
            continue;
        }
        shown.append(raw, i, length);
        i += length;
    }
    return shown;
}

std::string FormatSize(std::uint64_t size)
{
    const std::string digits = std::to_string(size);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever a multiple of three digits is left: 1234567 gets one before the
        // 2 (six left) and one before the 5 (three left), giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ' ';
        text += digits[i];
    }
    return text;
}

}  // namespace remotelisting
