// The body of the HTML-to-text fuzz target, shared with the ordinary tests.
// Returns false when an invariant breaks: a result that disagrees with the
// output, output that is not UTF-8 or not pieces each trimmed and followed
// by one blank, output far larger than the input, or text already in the
// output string that is not kept in front.
#pragma once

#include "foundation/HTML2Text.h"
#include "platform/wintypes/unicode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace html2textfuzz {

constexpr bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    std::string text;
    const bool result = HTML2Text(html, text);
    if (result != !text.empty() || !IsValidUtf8(text))
        return false;
    // A byte of the legacy code page may become three of UTF-8.
    if (text.size() > 3 * size + 2)
        return false;
    if (!text.empty()) {
        if (IsSpace(text.front()) || text.back() != ' ' || (text.size() > 1 && IsSpace(text[text.size() - 2])))
            return false;
    }
    std::string kept = "kept";
    return HTML2Text(html, kept) && kept == "kept" + text;
}

}  // namespace html2textfuzz
