/*
 * Puts values into form texts in one left-to-right pass per marker: the text is copied into a new
 * string, and at each match the value, blanks or nothing goes out instead. InspectValue runs first
 * and settles how many visible characters the value has and whether it counts as empty; these
 * answers choose the branch taken at a match. ReplaceFields cuts a source into lines and runs one
 * such merge for each, so a later merge also sees what an earlier one inserted.
 */
#include "plaintools/FieldMerge.h"

#include "plaintools/StringUtils.h"
#include "plaintools/TextChars_p.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

struct SValue {
    std::string text;         // without a final 0x17
    bool empty = true;        // nothing visible
    long long visible = 0;    // characters outside commands
};

SValue InspectValue(const std::string& value)
{
    SValue result;
    // The view ends at the first NUL, so whatever follows one in the value is dropped.
    std::string_view view(value.c_str());
    bool inCommand = false;
    for (std::size_t pos = 0; pos < view.size();) {
        char32_t c = textchars::Next(view, pos);
        if (inCommand) {
            inCommand = c != static_cast<unsigned char>(kCommandEnd);
            continue;
        }
        if (c == static_cast<unsigned char>(kCommandStart)) {
            inCommand = true;
            continue;
        }
        ++result.visible;
        if (c != static_cast<unsigned char>(kSoftLineEnd) && !textchars::IsSpace(c))
            result.empty = false;
    }
    result.text = std::string(view);
    // The loop counted the soft line end as visible, so the count goes down with it and the
    // padding of a field stays right.
    if (!result.text.empty() && result.text.back() == kSoftLineEnd) {
        result.text.pop_back();
        --result.visible;
    }
    return result;
}

void DropBraceBefore(std::string& out)
{
    if (!out.empty() && out.back() == '{')
        out.pop_back();
}

}  // namespace

void MergeFieldIntoText(std::string& text, std::string marker, std::string value)
{
    if (marker.empty()) {
        _brassert_("!marker.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    const bool open = marker.size() >= 2 && marker.front() == '{' && marker.back() != '}';
    const SValue field = InspectValue(value);
    std::string_view in(text.c_str());
    std::string out;
    out.reserve(in.size() + field.text.size());

    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t length = textchars::MatchAt(in, i, marker, false);
        if (length == std::string_view::npos) {
            std::size_t start = i;
            textchars::Next(in, i);
            // Whole characters are copied, so that no match is tried from the middle of a
            // multi-byte one.
            out.append(in.substr(start, i - start));
            continue;
        }
        std::size_t behind = i + length;
        if (open) {
            std::size_t close = behind;
            while (close < in.size() && in[close] == ' ')
                ++close;
            // Blanks without a "}" behind them are no field: just the "{" is copied, and the scan
            // resumes right after it.
            if (close >= in.size() || in[close] != '}') {
                out += in[i++];
                continue;
            }
            long long width = static_cast<long long>(close - behind);
            if (field.empty) {
                out.append(static_cast<std::size_t>(width), ' ');
                i = close + 1;
                continue;
            }
            DropBraceBefore(out);
            out += field.text;
            // "{Name", six blanks and "}" with the value "Bob" give "Bob" and 6 - 3 = 3 blanks. A
            // value wider than the field is written in full.
            if (field.visible < width)
                out.append(static_cast<std::size_t>(width - field.visible), ' ');
            i = close + 1;
            if (i < in.size() && in[i] == '}')
                ++i;
            continue;
        }
        if (!field.empty) {
            DropBraceBefore(out);
            out += field.text;
            i = behind;
            if (i < in.size() && in[i] == '}')
                ++i;
            continue;
        }
        // A closed marker with nothing to put in.
        bool braced = i >= 2 && in[i - 1] == '{' && behind < in.size() && in[behind] == '}';
        if (!braced) {
            i = behind;
            continue;
        }
        // In "a\rb {@1} c\rd" the output is cut back to "a" and the scan resumes at the second CR,
        // which gives "a\rd": one of the line's two breaks stays.
        std::size_t lineStart = out.rfind('\r');
        out.erase(lineStart == std::string::npos ? 0 : lineStart);
        std::size_t next = in.find_first_of("\r\x17", behind);
        if (next == std::string_view::npos) {
            i = in.size();
            break;
        }
        i = next;
    }
    text = std::move(out);
}

void ReplaceFields(const char* marker, const char* source, std::string& text)
{
    if (!marker || !source || !*source || text.empty())
        return;
    const char* first = InStringSkipCommands(marker, source);
    if (!first)
        return;
    const char* stop = InStringSkipCommands(marker, first + std::max<std::size_t>(std::strlen(marker), 1));
    const char* value = std::strchr(first, '\n');
    if (!value)
        return;
    ++value;
    for (int n = 1; n <= 9; ++n) {
        const char* end = std::strchr(value, '\n');
        if (!end)
            end = std::strchr(value, kSoftLineEnd);
        // A value has to end before the next marker, so the line holding that marker is not
        // merged. Numbers without a value keep their "@n" in the text.
        if (!end || (stop && end >= stop))
            return;
        std::string fieldMarker = "@" + std::to_string(n);
        MergeFieldIntoText(text, fieldMarker, std::string(value, end));
        value = end + 1;
    }
}
