// Internal to ter: counting and cutting UTF-8 text by characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ter::detail {

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Text goes eight bytes at a time: within a word, a byte's high bit marks
// what it is, and the marks are summed by one multiplication.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

inline std::size_t CountMarks(std::uint64_t marks)
{
    return static_cast<std::size_t>(((marks >> 7) * kEveryByte) >> 56);
}

inline std::uint64_t LoadWord(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

// Bytes 10xxxxxx.
inline std::uint64_t ContinuationMarks(std::uint64_t word)
{
    return word & ~(word << 1) & kHighBits;
}

inline std::size_t CountChars(std::string_view s)
{
    std::size_t continuations = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8)
        continuations += CountMarks(ContinuationMarks(LoadWord(s.data() + i)));
    for (; i < s.size(); ++i)
        continuations += IsContinuation(s[i]);
    return s.size() - continuations;
}

struct STextCounts {
    std::size_t nChars = 0;
    std::size_t nLineBreaks = 0;   // U+000B
};

inline STextCounts CountText(std::string_view s)
{
    std::size_t continuations = 0;
    STextCounts counts;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word = LoadWord(s.data() + i);
        continuations += CountMarks(ContinuationMarks(word));
        // Bytes that are 0x0B: zero after the xor, and only those.
        std::uint64_t x = word ^ (0x0B * kEveryByte);
        counts.nLineBreaks += CountMarks(~(((x & kLowBits) + kLowBits) | x | kLowBits));
    }
    for (; i < s.size(); ++i) {
        continuations += IsContinuation(s[i]);
        counts.nLineBreaks += s[i] == '\x0B';
    }
    counts.nChars = s.size() - continuations;
    return counts;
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
