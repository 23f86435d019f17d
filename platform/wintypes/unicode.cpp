/*
 * Converts text between UTF-8 and UTF-16 and checks UTF-8. Both conversions go through a char32_t
 * code point: DecodeUtf8 feeds Utf8ToUtf16, and Utf16ToUtf8 joins surrogate pairs before handing
 * each result to AppendUtf8. FindInvalidUtf8 does not use the decoder; it accepts the same
 * sequences by testing byte ranges, so a change to what counts as well-formed has to be made in
 * both. No state is kept between calls.
 */
#include "platform/wintypes/unicode.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// The caller must pass pos < text.size(), since the lead byte is read unchecked. Every path
// advances pos by at least 1, which is what ends a caller's loop.
char32_t DecodeUtf8(std::string_view text, size_t& pos)
{
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int length = 0;
    char32_t value = 0;
    // The smallest code point that needs this length; a smaller value is an overlong form. C0 80
    // decodes to 0, below 0x80, so it is refused.
    char32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2; value = c & 0x1F; minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3; value = c & 0x0F; minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4; value = c & 0x07; minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(next)) {
            // Stepping over the lead byte alone lets the next call start at the byte that broke
            // the sequence: E2 41 gives U+FFFD and then 'A'.
            ++pos;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return value;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Replaced before the length is chosen, so an invalid value is written as the three bytes EF
    // BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t FindInvalidUtf8(std::string_view text)
{
    // Whole buffers: runs of ASCII go eight bytes at a time, and a sequence
    // is checked by the ranges its lead byte allows (no overlong forms, no
    // surrogates, nothing above U+10FFFF) without decoding it.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        while (n - i >= 8) {
            std::uint64_t word;
            // memcpy reads the word at any alignment, and the mask tests the top bit of every
            // byte, so byte order does not matter.
            std::memcpy(&word, p + i, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 80..BF cannot start a character, C0 and C1 could only start overlong forms, and F5
        // upwards would exceed U+10FFFF.
        if (c < 0xC2 || c > 0xF4)
            return i;
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The leads whose second byte has a narrower range than 80..BF.
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        // The length test comes first and keeps p[i + 1] and the loop below inside the buffer.
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (size_t k = 2; k < length; ++k) {
            if (!IsContinuation(p[i + k]))
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

bool IsValidUtf8(std::string_view text)
{
    return FindInvalidUtf8(text) == std::string_view::npos;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = DecodeUtf8(text, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half was consumed with the high one; without this step it would be seen
            // again as unpaired.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = kReplacement;
        }
        AppendUtf8(out, unit);
    }
    return out;
}
