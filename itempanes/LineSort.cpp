/*
 * Finds the sort marker and the data lines in a list of text lines, then sorts that range in
 * place. MakePlan changes nothing and returns line indexes and a column; Question words that plan
 * for the user, and Sort carries it out, so the lines must not change in between. Columns count
 * UTF-8 characters and are turned into byte offsets line by line.
 */
#include "itempanes/LineSort.h"

#include "platform/wintypes/date.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"

#include <algorithm>

namespace {

bool IsContinuation(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, 0x80 to 0xBF. Skipping them makes a
    // two-byte letter such as C3 A9 count as one character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset of a character; npos past the end.
std::size_t ByteOfCharacter(const std::string& text, int character)
{
    std::size_t at = 0;
    for (int n = 0; n < character; ++n) {
        if (at >= text.size())
            return std::string::npos;
        ++at;
        while (at < text.size() && IsContinuation(text[at]))
            ++at;
    }
    // A column just behind the last character also gives npos: "abc" has no character 3.
    return at < text.size() ? at : std::string::npos;
}

// The character index of the first occurrence of the mark, -1 without one.
int CharacterOf(const std::string& text, char mark)
{
    const std::size_t at = text.find(mark);
    if (at == std::string::npos)
        return -1;
    return static_cast<int>(std::count_if(text.begin(), text.begin() + static_cast<long>(at),
                                          [](char c) { return !IsContinuation(c); }));
}

// Changes ASCII letters only; bytes of other UTF-8 characters stay as they are.
std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

CLines::CLines(std::vector<std::string> lines)
{
    m_lines.reserve(lines.size());
    for (std::string& line : lines)
        m_lines.emplace_back(std::move(line));
}

CLines::Plan CLines::MakePlan() const
{
    Plan plan;
    const long count = Count();
    if (count < 2)
        return plan;
    long firstBlank = -1, lastFilled = -1;
    for (long i = 0; i < count; ++i) {
        if (Text(i).empty()) {
            if (firstBlank < 0)
                firstBlank = i;
        } else {
            lastFilled = i;
        }
    }
    // Blank lines after the last filled one separate nothing.
    if (lastFilled < firstBlank)
        firstBlank = -1;
    const long afterBlank = firstBlank >= 0 ? firstBlank + 1 : 1;
    long first = 0;
    if (int minus = CharacterOf(Text(0), '-'); minus >= 0) {
        plan.nColumn = minus;
        plan.bDescending = true;
        first = afterBlank;
    } else if (int plus = CharacterOf(Text(0), '+'); plus >= 0) {
        plan.nColumn = plus;
        first = afterBlank;
    } else if (firstBlank >= 0 && firstBlank + 1 < count) {
        const std::string& marker = Text(firstBlank + 1);
        if (int m = CharacterOf(marker, '-'); m >= 0) {
            plan.nColumn = m;
            plan.bDescending = true;
            first = firstBlank + 2;
        } else if (int p = CharacterOf(marker, '+'); p >= 0) {
            plan.nColumn = p;
            first = firstBlank + 2;
        } else {
            first = firstBlank + 1;
        }
    }
    plan.nFirst = first;
    plan.nLast = lastFilled;
    // Blank lines between data lines belong to the range. If every line is blank, lastFilled is -1
    // and the count is 0, so nothing is sorted.
    plan.bSort = lastFilled - first + 1 >= 2;
    return plan;
}

std::string CLines::Question(const Plan& plan)
{
    return "Sort " + std::to_string(plan.nLast - plan.nFirst + 1) + " data lines by column " +
           std::to_string(plan.nColumn + 1) + "?";
}

CLines::SortType CLines::Sort(const Plan& plan)
{
    if (!plan.bSort)
        return NoType;
    SortType type = NoType;
    for (long i = plan.nFirst; i <= plan.nLast; ++i) {
        CSortable& line = m_lines[static_cast<std::size_t>(i)];
        const std::size_t at = ByteOfCharacter(line.m_sText, plan.nColumn);
        // Lines too short for the column get an empty key, and the type is decided by the first
        // line with a key that is not empty.
        line.m_sKeyText = at == std::string::npos ? std::string() : line.m_sText.substr(at);
        if (type == NoType && !line.m_sKeyText.empty())
            type = static_cast<SortType>(DetermineSortType(line.m_sKeyText.c_str()));
    }
    auto begin = m_lines.begin() + plan.nFirst;
    auto end = m_lines.begin() + plan.nLast + 1;
    for (auto it = begin; it != end; ++it) {
        const char* cursor = it->m_sKeyText.c_str();
        SkipInvisible(cursor);
        if (type == ByDate) {
            const CDate date = it->m_sKeyText.empty() ? CDate() : WinDateTime::ScanDate(cursor);
            // Lines without a date get the highest key, which puts them last ascending and first
            // descending.
            it->m_nKey = date.IsNull() ? 0xFFFFFFFFu : date.AsDWORD();
        } else if (type == ByNumber) {
            it->m_nKey = it->m_sKeyText.empty() ? 0 : static_cast<DWORD>(ScanIntLong(cursor));
        }
    }
    const bool down = plan.bDescending;
    switch (type) {
    case ByDate:
        // Equal keys keep their order in both directions, since descending uses a strict "greater"
        // instead of reversing the result.
        std::stable_sort(begin, end, [down](const CSortable& a, const CSortable& b) {
            return down ? a.m_nKey > b.m_nKey : a.m_nKey < b.m_nKey;
        });
        break;
    case ByNumber:
        std::stable_sort(begin, end, [down](const CSortable& a, const CSortable& b) {
            // The key was stored unsigned; the cast back lets -5, kept as 0xFFFFFFFB, sort below
            // 0.
            const auto x = static_cast<LONG>(a.m_nKey), y = static_cast<LONG>(b.m_nKey);
            return down ? x > y : x < y;
        });
        break;
    case ByText:
        // Lowering the keys once makes the comparison ignore ASCII case; m_sText keeps its
        // spelling.
        for (auto it = begin; it != end; ++it)
            it->m_sKeyText = LowerCase(it->m_sKeyText);
        std::stable_sort(begin, end, [down](const CSortable& a, const CSortable& b) {
            return down ? a.m_sKeyText > b.m_sKeyText : a.m_sKeyText < b.m_sKeyText;
        });
        break;
    case NoType: QBX_ASSERT(!"a line of the range reaches the column"); break;
    }
    return type;
}
