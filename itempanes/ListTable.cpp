/*
 * Reads the list and list override tables of an RTF document and writes list definitions and
 * visible labels for three list styles. The readers never build a tree: Walk passes over one group
 * at its own depth and hands nested groups to a callback, which may walk them in turn, with
 * GroupEnd finding where each closes. Positions in the results are byte offsets into the table
 * passed in. MakeList and MakeLabel draw on the same bullet and outline tables, so a change there
 * affects the definition and the label together.
 */
#include "itempanes/ListTable.h"

#include <charconv>

namespace listtable {

namespace {

// The end of the group that opens at text[start] ('{'), after its '}';
// the text's end when it does not close. Escaped braces do not count.
std::size_t GroupEnd(std::string_view text, std::size_t start)
{
    // A backslash takes the next character with it, so in "{a\}b}c" the brace at 3 is skipped and
    // the result is 6, just past the one at 5.
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return text.size();
}

// Whether a control word (without its backslash) stands at i, not followed
// by another letter.
bool WordAt(std::string_view text, std::size_t i, std::string_view word)
{
    // The letter test keeps "list" from matching "\listid". A text that ends within the word gives
    // a shorter substr and simply compares unequal; i itself must not lie beyond the text's end.
    if (text.substr(i, word.size() + 1) != std::string(1, '\\') + std::string(word))
        return false;
    std::size_t after = i + word.size() + 1;
    return after >= text.size() || !((text[after] >= 'a' && text[after] <= 'z') || (text[after] >= 'A' && text[after] <= 'Z'));
}

// The number after a control word at i; 0 without one.
long NumberAfter(std::string_view text, std::size_t i, std::string_view word)
{
    // Call it only where WordAt has matched, as the start is computed from the word's length. A
    // minus sign is read, but a leading space is not skipped, and a number too large for long
    // leaves 0.
    std::size_t from = i + word.size() + 1;
    long value = 0;
    std::from_chars(text.data() + from, text.data() + text.size(), value);
    return value;
}

// The words of a group at its own depth (not inside groups within it),
// from the position after its opening brace, as (position, word) pairs
// seen through a visitor: groups within are offered by their start.
template <class Word, class Group>
void Walk(std::string_view text, std::size_t start, std::size_t end, Word onWord, Group onGroup)
{
    // Expects an opening brace at start. After a backslash only two characters are skipped: that
    // is enough to pass an escaped brace, and the remaining letters of a control word go by as
    // plain text. The callback therefore also sees escaped characters and must test for its word.
    for (std::size_t i = start + 1; i < end;) {
        char c = text[i];
        if (c == '{') {
            std::size_t close = GroupEnd(text, i);
            onGroup(i, std::min(close, end));
            i = close;
        } else if (c == '\\') {
            onWord(i);
            i += 2;
        } else {
            ++i;
        }
    }
}

// One entry for each of the nine RTF list levels; levels 5 to 8 repeat the bullets of levels 0 to
// 3.
const char* const kBullets[9] = {"\xE2\x97\x8F", "\xE2\x96\xA0", "\xE2\x9D\x91", "\xE2\x9D\x96", "\xE2\xAC\xA5",
                                 "\xE2\x97\x8F", "\xE2\x96\xA0", "\xE2\x9D\x91", "\xE2\x9D\x96"};
// Outline numbering: the format of each level (RTF \levelnfc) and the text
// around its number.
const int kOutlineFormats[9] = {1, 3, 0, 2, 4, 0, 2, 4, 4};
// Only level 8 has text before its number: a 3 there, in lower-case letters, reads "(c.)".
const char* const kOutlineBefore[9] = {"", "", "", "", "", "", "", "", "("};
const char* const kOutlineAfter[9] = {".", ".", ".", ".", ".", ".)", ".)", ".)", ".)"};

std::string Roman(int n, bool upper)
{
    static const std::pair<int, const char*> kParts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                         {1, "i"}};
    // Takes the largest part that still fits, with the subtractive pairs listed as parts of their
    // own: 14 gives "x", then "iv". Zero and negative numbers give an empty text, and the length
    // limit stops huge numbers from growing it without end.
    std::string out;
    for (const auto& [value, text] : kParts)
        for (; n >= value && out.size() < 64; n -= value)
            out += text;
    if (upper)
        for (char& c : out)
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Letters(int n, bool upper)
{
    // a..z, then aa, bb, ... as word processors count.
    if (n <= 0)
        return {};
    // For 28 the letter is 27 % 26 = 1, a "b", repeated 27 / 26 + 1 = 2 times: "bb". The
    // repetition stops at 16 letters.
    char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    return std::string(static_cast<std::size_t>(std::min((n - 1) / 26 + 1, 16)), letter);
}

std::string Number(int format, int n)
{
    switch (format) {
    case 1: return Roman(n, true);
    case 2: return Roman(n, false);
    case 3: return Letters(n, true);
    case 4: return Letters(n, false);
    default: return std::to_string(n);
    }
}

std::string Hex(int byte)
{
    // Builds RTF's \'hh escape from the low eight bits. Level texts need it because their lengths
    // and level placeholders are raw byte values.
    static const char kDigits[] = "0123456789abcdef";
    return std::string("\\'") + kDigits[(byte >> 4) & 0xF] + kDigits[byte & 0xF];
}

// RTF for UTF-8 text of the level texts: ASCII as it is, the rest as \uN?.
std::string RtfText(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t n = 1;
        // A lead byte is decoded only if enough bytes follow it; otherwise it is taken alone as
        // its own value, so the loop never reads past the end.
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else
            out += "\\u" + std::to_string(static_cast<std::int16_t>(cp)) + "?";
        i += n;
    }
    return out;
}

}  // namespace

bool IsListTable(std::string_view group)
{
    // Both spellings are accepted, with and without the \* that lets readers skip a destination
    // they do not know. The group must begin exactly at its brace.
    return group.rfind("{\\*\\listtable", 0) == 0 || group.rfind("{\\listtable", 0) == 0;
}

bool IsOverrideTable(std::string_view group)
{
    return group.rfind("{\\*\\listoverridetable", 0) == 0 || group.rfind("{\\listoverridetable", 0) == 0;
}

// The outer walk picks the list groups, the inner one collects id, level count and name from each.
// A table that does not start with a brace gives no lists, and other groups in it are passed over.
std::vector<SList> ReadLists(std::string_view table)
{
    std::vector<SList> lists;
    if (table.empty() || table[0] != '{')
        return lists;
    std::size_t tableEnd = GroupEnd(table, 0);
    Walk(
        table, 0, tableEnd, [](std::size_t) {},
        [&](std::size_t start, std::size_t end) {
            if (!WordAt(table, start + 1, "list"))
                return;
            SList list;
            list.nStart = start;
            list.nEnd = end;
            bool simple = false;
            Walk(
                table, start, end,
                [&](std::size_t at) {
                    if (WordAt(table, at, "listid"))
                        list.nId = NumberAfter(table, at, "listid");
                    else if (WordAt(table, at, "listsimple")) {
                        // A bare \listsimple means 1.
                        std::size_t next = at + 11;
                        // The digit has to be checked apart, since NumberAfter answers 0 both for
                        // "\listsimple0" and for the bare word, which mean opposite things.
                        bool digit = next < table.size() && table[next] >= '0' && table[next] <= '9';
                        simple = !digit || NumberAfter(table, at, "listsimple") != 0;
                    }
                },
                [&](std::size_t inner, std::size_t innerEnd) {
                    if (WordAt(table, inner + 1, "listlevel")) {
                        ++list.nLevels;
                    } else if (WordAt(table, inner + 1, "listname")) {
                        std::size_t from = inner + 1 + 9;
                        while (from < innerEnd && table[from] == ' ')
                            ++from;
                        // The name runs to its semicolon, so "{\listname first;}" gives "first".
                        // The search covers the rest of the table, so a hit behind this group is
                        // dropped and the name then ends before the closing brace.
                        std::size_t to = table.find(';', from);
                        if (to == std::string_view::npos || to > innerEnd)
                            to = innerEnd > 0 ? innerEnd - 1 : innerEnd;
                        list.sName = std::string(table.substr(from, to > from ? to - from : 0));
                    }
                });
            // Applied after the walk, because the word and the level groups may come in either
            // order.
            if (simple)
                list.nLevels = 1;
            lists.push_back(std::move(list));
        });
    return lists;
}

// Links each override number to a list id: "{\listoverride\listid7\ls2}" gives list 7 and number
// 2. Groups nested in an override are ignored, so words inside them cannot replace its own values.
// A missing word leaves the entry's initial value.
std::vector<SOverride> ReadOverrides(std::string_view table)
{
    std::vector<SOverride> overrides;
    if (table.empty() || table[0] != '{')
        return overrides;
    Walk(
        table, 0, GroupEnd(table, 0), [](std::size_t) {},
        [&](std::size_t start, std::size_t end) {
            if (!WordAt(table, start + 1, "listoverride"))
                return;
            SOverride entry;
            Walk(
                table, start, end,
                [&](std::size_t at) {
                    if (WordAt(table, at, "listid"))
                        entry.nListId = NumberAfter(table, at, "listid");
                    else if (WordAt(table, at, "ls"))
                        entry.nNumber = NumberAfter(table, at, "ls");
                },
                [](std::size_t, std::size_t) {});
            overrides.push_back(entry);
        });
    return overrides;
}

const char* StyleName(int style)
{
    static const char* const kNames[kStyleCount] = {"first", "second", "third"};
    return style >= 0 && style < kStyleCount ? kNames[style] : "";
}

// Writes a complete list group with nine levels. Style 2 makes bullets, style 1 numbers that
// include the levels above, and any other value the outline. A level text starts with its length
// in characters, and \levelnumbers gives the positions of its placeholders, counted from 1; both
// must agree with the text or readers misplace the numbers.
std::string MakeList(int style, long listId, int bulletFont)
{
    std::string out = "{\\list\\listtemplateid" + std::to_string(listId);
    for (int level = 0; level < 9; ++level) {
        // In twips, 1440 to the inch: level 2 is indented by 1080, and the fixed \fi-360 hangs the
        // label to the left of the text.
        const int indent = 360 * (level + 1);
        std::string text, numbers;
        int format = 0;
        if (style == 2) {
            format = 23;
            text = Hex(1) + RtfText(kBullets[level]);
        } else if (style == 1) {
            // "~1~.~2~...": the numbers of levels 0 to this one joined by
            // full stops; each placeholder is one character of the text.
            text = Hex(2 * level + 1);
            // Level 2 gives \'05\'00.\'01.\'02 as its text and \'01\'03\'05 as the positions.
            for (int k = 0; k <= level; ++k) {
                text += (k ? "." : "") + Hex(k);
                numbers += Hex(2 * k + 1);
            }
        } else {
            format = kOutlineFormats[level];
            std::string before = kOutlineBefore[level], after = kOutlineAfter[level];
            // At level 8 the parts "(" and ".)" add up to a length of 4, with the placeholder at
            // position 2.
            text = Hex(static_cast<int>(before.size() + 1 + after.size())) + before + Hex(level) + after;
            numbers = Hex(static_cast<int>(before.size()) + 1);
        }
        out += "{\\listlevel\\levelnfc" + std::to_string(format) + "\\levelnfcn" + std::to_string(format) +
               "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{\\leveltext" + text +
               ";}{\\levelnumbers" + numbers + ";}" + (style == 2 ? "\\f" + std::to_string(bulletFont) : "") +
               "\\fi-360\\li" + std::to_string(indent) + "}";
    }
    // The style's name is stored with the list, where ReadLists finds it again as sName.
    out += "{\\listname " + std::string(StyleName(style)) + ";}\\listid" + std::to_string(listId) + "}";
    return out;
}

std::string MakeLabel(int style, const std::vector<int>& numbers)
{
    // The numbers run from the outermost level to the item's own, so their count tells the level;
    // anything deeper than nine is treated as level 8. For 2, 3, 1 style 1 gives "2.3.1", while
    // the outline shows only the item's own number, "1.". Bullets use the level alone.
    if (numbers.empty())
        return {};
    const std::size_t level = std::min<std::size_t>(numbers.size() - 1, 8);
    if (style == 2)
        return kBullets[level];
    if (style == 1) {
        std::string out;
        for (std::size_t k = 0; k <= level; ++k)
            out += (k ? "." : "") + std::to_string(numbers[k]);
        return out;
    }
    return kOutlineBefore[level] + Number(kOutlineFormats[level], numbers[level]) + kOutlineAfter[level];
}

}  // namespace listtable
