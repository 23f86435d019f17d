/*
 * Turns a text into a list of lines and then either measures that list or draws it. DrawTextA
 * drops the prefix marks first, splits the rest at hard breaks and, when asked, passes each piece
 * through Wrap. Measuring and drawing both work from the resulting list, so a rectangle sized by
 * one matches the lines put out by the other. Nothing is kept between calls; widths come from
 * whatever font the DC holds at the time.
 */
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

int WidthOf(HDC dc, const std::string& text)
{
    SIZE size{};
    if (!text.empty())
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Scans left to right and takes marks in pairs: "a&&b&c" gives "a&bc", and a lone mark at the end
// vanishes.
std::string WithoutPrefixes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

std::vector<std::string> HardLines(const std::string& text, bool single)
{
    // Starting with one line means a closing break leaves an empty last line: "a\r\nb\n" gives
    // "a", "b" and "".
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (single || (c != '\r' && c != '\n')) {
            lines.back() += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.emplace_back();
    }
    return lines;
}

// Greedy: as many words as fit, blanks between them kept; the blanks at a
// break go.
void Wrap(HDC dc, const std::string& line, int width, std::vector<std::string>& out)
{
    std::size_t pos = 0;
    // A blank line must still yield an entry, or it would lose its height.
    if (line.empty()) {
        out.emplace_back();
        return;
    }
    while (pos < line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string::npos)
            end = line.size();
        // The first word is taken unmeasured, so one wider than the width still goes out and the
        // loop moves on.
        std::string current = line.substr(pos, end - pos);
        pos = end;
        while (pos < line.size()) {
            std::size_t next = line.find_first_not_of(' ', pos);
            if (next == std::string::npos) {
                pos = line.size();
                break;
            }
            std::size_t wordEnd = line.find(' ', next);
            if (wordEnd == std::string::npos)
                wordEnd = line.size();
            // pos still stands at the end of the last word, so the blanks between come along. With
            // 10-pixel characters and a width of 50, "aa bb cc" gives "aa bb" (exactly 50 fits),
            // then "cc".
            const std::string longer = current + line.substr(pos, wordEnd - pos);
            if (WidthOf(dc, longer) > width)
                break;
            current = longer;
            pos = wordEnd;
        }
        out.push_back(current);
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
    }
}

}  // namespace

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format)
{
    TEXTMETRICA metrics{};
    if (!rect || !GetTextMetricsA(dc, &metrics))
        return 0;
    std::string all = text ? (count < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(count)))
                           : std::string();
    if (!(format & DT_NOPREFIX))
        all = WithoutPrefixes(all);
    std::vector<std::string> lines;
    const int width = rect->right - rect->left;
    // No text is no line.
    const std::vector<std::string> hard =
        all.empty() ? std::vector<std::string>() : HardLines(all, (format & DT_SINGLELINE) != 0);
    for (const std::string& line : hard) {
        if (format & DT_WORDBREAK)
            Wrap(dc, line, width, lines);
        else
            lines.push_back(line);
    }
    const int lineHeight = metrics.tmHeight;
    const int height = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, WidthOf(dc, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Bottom wins over centre when both are set. Centring a height of 16 between 10 and 50 gives
    // 10 + 24 / 2 = 22.
    if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - height;
    else if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - height) / 2;
    for (const std::string& line : lines) {
        const int lineWidth = WidthOf(dc, line);
        int x = rect->left;
        // A line wider than the rectangle makes the offset negative and sticks out on both sides.
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        // Empty lines draw nothing but still move y down.
        if (!line.empty())
            TextOutA(dc, x, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight;
    }
    return height;
}
