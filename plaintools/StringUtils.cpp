#include "plaintools/StringUtils.h"

#include "plaintools/StringUtils_p.h"
#include "plaintools/TextChars_p.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

using textchars::IsInvisible;

namespace {

constexpr long long kMaxTextLength = 2147483645;

// Calls hit(pos, length) for each occurrence of find in text, left to right
// without overlaps, until it returns false.
template <class Hit>
void ForEachOccurrence(std::string_view text, std::string_view find, bool exactCase, Hit&& hit)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = textchars::MatchAt(text, pos, find, exactCase);
        if (length != std::string_view::npos && length > 0) {
            if (!hit(pos, length))
                return;
            pos += length;
        } else {
            textchars::Next(text, pos);
        }
    }
}

// Replaces the first `limit` occurrences (all when limit is negative).
void ReplaceOccurrences(std::string& text, std::string_view find, std::string_view replace, bool exactCase,
                        long long limit)
{
    std::string out;
    std::size_t copied = 0;
    long long done = 0;
    ForEachOccurrence(text, find, exactCase, [&](std::size_t pos, std::size_t length) {
        if (limit >= 0 && done >= limit)
            return false;
        out.append(text, copied, pos - copied);
        out.append(replace);
        copied = pos + length;
        ++done;
        return true;
    });
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

// The byte length of a text that ends at its first zero.
std::string_view UpToZero(const std::string& text)
{
    return std::string_view(text.c_str());
}

}  // namespace

int ReplaceStringUpTo(std::string& text, const std::string& find, const std::string& replace, int partial,
                      int exactCase, long long maxLength)
{
    if (text.empty())
        return 0;
    if (find.empty())
        return -1;
    bool exact = exactCase != 0;
    long long count = 0;
    long long grown = static_cast<long long>(text.size()) + 1;
    long long fits = -1;
    ForEachOccurrence(text, find, exact, [&](std::size_t, std::size_t length) {
        long long delta = static_cast<long long>(replace.size()) - static_cast<long long>(length);
        grown += delta;
        if (fits < 0 && delta > 0 && grown > maxLength)
            fits = count;
        ++count;
        return true;
    });
    if (count == 0)
        return 0;
    if (fits >= 0) {
        if (partial == 0)
            return -1;
        if (fits > 0)
            ReplaceOccurrences(text, find, replace, exact, fits);
        return static_cast<int>(fits);
    }
    ReplaceOccurrences(text, find, replace, exact, -1);
    return static_cast<int>(std::min<long long>(count, 0x7FFFFFFF));
}

int ReplaceString(std::string& text, std::string find, std::string replace, int partial, int exactCase)
{
    return ReplaceStringUpTo(text, find, replace, partial, exactCase, kMaxTextLength);
}

std::string SubStringReplace(const std::string& text, const std::string& find, const std::string& replace)
{
    std::string out = text;
    if (!find.empty())
        ReplaceOccurrences(out, find, replace, true, -1);
    return out;
}

void ReplaceLiteralsInString(std::string& text, int toCharacters)
{
    if (toCharacters) {
        ReplaceString(text, "\\t", "\t", 0, 0);
        ReplaceString(text, "\\r", "\r", 0, 0);
    } else {
        ReplaceString(text, "\t", "\\t", 0, 0);
        ReplaceString(text, "\r", "\\r", 0, 0);
    }
}

void ReplaceEOLAndNL(std::string& text)
{
    if (text.find_first_of("\r\n") == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    text = std::move(out);
}

void InsertString(const std::string& inserted, std::string& text, int pos)
{
    if (inserted.empty())
        _brassert_("Inserted.GetLength() != 0", __FILE__, __LINE__);
    std::size_t at = std::clamp<long long>(pos, 0, static_cast<long long>(text.size()));
    text.insert(at, inserted);
}

void InsertString(char c, std::string& text, int pos)
{
    std::size_t at = std::clamp<long long>(pos, 0, static_cast<long long>(text.size()));
    text.insert(at, 1, c);
}

const char* InString(const char* find, const char* text)
{
    if (!find || !text)
        return nullptr;
    std::string_view pattern(find);
    std::string_view haystack(text);
    if (pattern.empty())
        return text;
    const char* found = nullptr;
    ForEachOccurrence(haystack, pattern, false, [&](std::size_t pos, std::size_t) {
        found = text + pos;
        return false;
    });
    return found;
}

namespace {

// Moves p past a command that starts at it; false when it is not ended.
bool SkipCommand(const char*& p)
{
    const char* end = std::strchr(p, kCommandEnd);
    if (!end)
        return false;
    p = end + 1;
    return true;
}

}  // namespace

const char* InStringSkipCommands(const char* find, const char* text)
{
    if (!find || !text)
        return nullptr;
    std::string_view pattern(find);
    if (pattern.empty())
        return text;
    const char* start = text;
    while (*start) {
        if (*start == kCommandStart) {
            if (!SkipCommand(start)) {
                _brassert_("*s2", __FILE__, __LINE__);
                return nullptr;
            }
            continue;
        }
        const char* p = start;
        std::size_t f = 0;
        bool matched = true;
        while (f < pattern.size()) {
            if (*p == kCommandStart) {
                if (!SkipCommand(p)) {
                    _brassert_("*p2", __FILE__, __LINE__);
                    return nullptr;
                }
                continue;
            }
            if (*p == '\0' ||
                textchars::ToUpper(textchars::Next(p)) != textchars::ToUpper(textchars::Next(pattern, f))) {
                matched = false;
                break;
            }
        }
        if (matched)
            return start;
        textchars::Next(start);
    }
    return nullptr;
}

int LineContaining(const std::string& text, std::string& line, int pos, int wholeLine)
{
    std::size_t length = text.size();
    std::size_t at = std::clamp<long long>(pos, 0, static_cast<long long>(length));
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    if (at < length && isEnd(text[at])) {
        line.clear();
        return static_cast<int>(at);
    }
    std::size_t start = at;
    if (wholeLine) {
        while (start > 0 && !isEnd(text[start - 1]))
            --start;
    }
    std::size_t end = at;
    while (end < length && !isEnd(text[end]))
        ++end;
    line = text.substr(start, end - start);
    line += '\r';
    return static_cast<int>(start);
}

int next_eol(const std::string& text, int pos)
{
    std::size_t from = pos < 0 ? 0 : static_cast<std::size_t>(pos) + 1;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == kSoftLineEnd)
            return static_cast<int>(i);
    }
    return static_cast<int>(text.size());
}

int GetAcceleratorPos(const std::string& label)
{
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '&')
            continue;
        if (i + 1 < label.size() && label[i + 1] == '&') {
            ++i;
            continue;
        }
        return i + 1 < label.size() ? static_cast<int>(i + 1) : -1;
    }
    return -1;
}

bool IsRTFText(const char* text, int len)
{
    return text && len > 4 && textchars::StartsWithNoCase(text, "{\\rtf");
}

int WordCount(const char* text)
{
    if (!text)
        return 0;
    int count = 0;
    bool inWord = false;
    while (*text) {
        bool space = textchars::IsSpace(textchars::Next(text));
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

bool IsSpaceOrEmpty(const char* text)
{
    if (!text)
        return true;
    while (*text) {
        if (!textchars::IsSpace(textchars::Next(text)))
            return false;
    }
    return true;
}

bool ContainsAlpha(const char* text)
{
    if (!text)
        return false;
    while (*text) {
        if (textchars::IsLetter(textchars::Next(text)))
            return true;
    }
    return false;
}

bool ContainsAlpha(const std::string& text)
{
    return ContainsAlpha(text.c_str());
}

bool GetToken(const char** cursor, std::string& token)
{
    token.clear();
    if (!cursor || !*cursor)
        return false;
    const char* p = *cursor;
    while (IsInvisible(*p))
        ++p;
    const char* start = p;
    while (*p && !IsInvisible(*p))
        ++p;
    token.assign(start, p);
    *cursor = p;
    return !token.empty();
}

bool nth_token_cpy(std::string& token, const std::string& text, int n)
{
    token.clear();
    const char* cursor = text.c_str();
    for (int i = 0; i < n; ++i)
        GetToken(&cursor, token);
    return !token.empty();
}

std::string& GetStrUpTo(const char*& cursor, char stop, std::string& out)
{
    out.clear();
    if (!cursor)
        return out;
    const char* start = cursor;
    while (*cursor && *cursor != stop)
        ++cursor;
    out.assign(start, cursor);
    return out;
}

std::string& GetFirstLine(const char* text, std::string& out)
{
    out.clear();
    if (!text)
        return out;
    out.assign(text, std::strcspn(text, "\r\n"));
    return out;
}

void SkipInvisible(const char*& cursor)
{
    if (!cursor)
        return;
    while (IsInvisible(*cursor))
        ++cursor;
}

void SkipSpaces(const char*& cursor)
{
    if (!cursor)
        return;
    while (*cursor) {
        const char* p = cursor;
        if (!textchars::IsSpace(textchars::Next(p)))
            return;
        cursor = p;
    }
}

void SkipToDigit(const char*& cursor)
{
    if (!cursor)
        return;
    while (*cursor && !textchars::IsAsciiDigit(*cursor))
        ++cursor;
}

void SkipToEOL(const char*& cursor)
{
    if (!cursor)
        return;
    while (*cursor && *cursor != '\n' && *cursor != '\r' && *cursor != kSoftLineEnd)
        ++cursor;
}

void SkipVisible(const char*& cursor)
{
    if (!cursor)
        return;
    while (*cursor && !IsInvisible(*cursor))
        ++cursor;
}

std::string& TrimEdges(std::string& text)
{
    std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(end + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string RemoveComments(const char* text)
{
    std::string out;
    if (!text)
        return out;
    int depth = 0;
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (depth > 0) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (c == '(' && !quoted) {
            depth = 1;
            continue;
        }
        out += c;
    }
    textchars::TrimWhiteSpace(out);
    return out;
}

void RemoveEmptyLines(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : UpToZero(text)) {
        if (c == '\n')
            continue;
        if (c == '\r' && !out.empty() && out.back() == '\r')
            continue;
        out += c;
    }
    text = std::move(out);
}

void InsureEolAtEnd(std::string& text)
{
    if (text.empty() || text.back() != '\r')
        text += '\r';
}

void CenterText(std::string& text, int width, int charWidth)
{
    long long used = static_cast<long long>(textchars::CountChars(text)) * charWidth;
    long long blanks = (static_cast<long long>(width) - used) / 2;
    if (blanks > 0)
        text.insert(0, static_cast<std::size_t>(blanks), ' ');
}

void classify(std::string& text, char keep)
{
    std::string out;
    out.reserve(text.size());
    std::string_view view(text);
    for (std::size_t pos = 0; pos < view.size();) {
        std::size_t start = pos;
        char32_t c = textchars::Next(view, pos);
        if (pos - start == 1 && view[start] == keep)
            out += keep;
        else if (textchars::IsLetter(c))
            out += 'A';
        else if (c < 0x80 && textchars::IsAsciiDigit(static_cast<char>(c)))
            out += '0';
        else
            out += ' ';
    }
    text = std::move(out);
}

void AlphaFormat(char* buffer, int n, int upper)
{
    if (!buffer)
        return;
    if (n < 1) {
        *buffer = '\0';
        return;
    }
    char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    int times = (n - 1) / 26 + 1;
    std::memset(buffer, letter, static_cast<std::size_t>(times));
    buffer[times] = '\0';
}

void ValidMutexName(std::string& name)
{
    if (name.empty()) {
        _brassert_("!mutex_name.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    std::string out;
    std::string_view view(name);
    for (std::size_t pos = 0; pos < view.size();) {
        char32_t c = textchars::Next(view, pos);
        if (c == '\\')
            out += '|';
        else
            textchars::Append(out, textchars::ToLower(c));
    }
    name = std::move(out);
}

std::string ConvertStringIntoContextString(const std::string& text)
{
    std::string out = "c_";
    std::string_view view = UpToZero(text);
    view = view.substr(0, view.find(' '));
    for (std::size_t pos = 0; pos < view.size();) {
        std::size_t start = pos;
        char32_t c = textchars::Next(view, pos);
        bool digit = c < 0x80 && textchars::IsAsciiDigit(static_cast<char>(c));
        if (digit || textchars::IsLetter(c))
            out.append(view.substr(start, pos - start));
        else
            out += '_';
    }
    return out;
}

DWORD GenerateIdentity()
{
    static std::once_flag s_seeded;
    std::call_once(s_seeded, [] { std::srand(static_cast<unsigned>(GetTickCount64())); });
    DWORD id = (static_cast<DWORD>(std::rand()) << 8) | static_cast<DWORD>(GetTickCount64() & 0xFF);
    if (id == 0)
        _brassert_("0 != dwID", __FILE__, __LINE__);
    return id;
}

namespace {
constexpr UINT kKeyFirst = 0x0100;   // WM_KEYDOWN
constexpr UINT kKeyLast = 0x0109;    // WM_UNICHAR
constexpr WPARAM kEscapeKey = 27;    // VK_ESCAPE
}  // namespace

bool EscapeKeyWasPressed()
{
    MSG message;
    if (!PeekMessage(&message, nullptr, kKeyFirst, kKeyLast, PM_REMOVE))
        return false;
    return message.wParam == kEscapeKey;
}

std::string MakeUpperText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += textchars::AsciiUpper(c);
            ++pos;
            continue;
        }
        textchars::Append(out, textchars::ToUpper(textchars::Next(text, pos)));
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (textchars::ToUpper(textchars::Next(a, i)) != textchars::ToUpper(textchars::Next(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}
