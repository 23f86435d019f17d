// Internal to ter: counting and cutting UTF-8 text by characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace ter::detail {

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline std::size_t CountChars(std::string_view s)
{
    std::size_t n = 0;
    for (char c : s)
        n += !IsContinuation(c);
    return n;
}

// The byte offset of the character with index chars (the size when past the end).
inline std::size_t ByteOffset(std::string_view s, std::size_t chars, std::size_t totalChars)
{
    if (totalChars == s.size())
        return chars < s.size() ? chars : s.size();
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if (!IsContinuation(s[i])) {
            if (chars == 0)
                return i;
            --chars;
        }
    }
    return s.size();
}

}  // namespace ter::detail
