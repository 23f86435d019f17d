/*
 * Checks the UTF-8 and UTF-16 conversions and the search for malformed bytes in three ways: known
 * text there and back, a table of broken sequences with their expected offsets, and bulk
 * comparison. The bulk tests hold no expected values of their own. They take the answer of a slow
 * walk with DecodeUtf8 as the truth for FindInvalidUtf8, so a change to the decoder's rules moves
 * both sides of the comparison.
 */
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(Unicode, RoundTripsEveryPlane)
{
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";   // a é € 😀 z
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_TRUE(IsValidUtf8(text));
}

struct BadUtf8 {
    const char* name;
    std::string bytes;
    size_t offset;   // of the first byte that is wrong
};

class MalformedUtf8 : public ::testing::TestWithParam<BadUtf8> {};

TEST_P(MalformedUtf8, IsRejectedAndReplaced)
{
    const std::string& bytes = GetParam().bytes;
    EXPECT_FALSE(IsValidUtf8(bytes));
    EXPECT_EQ(FindInvalidUtf8(bytes), GetParam().offset);
    // A valid two-byte character in front must move the reported offset by exactly 2, which shows
    // that it counts bytes, not characters.
    EXPECT_EQ(FindInvalidUtf8("\xC3\xA9" + bytes), GetParam().offset + 2);
    std::u16string wide = Utf8ToUtf16(bytes);
    EXPECT_NE(wide.find(char16_t(0xFFFD)), std::u16string::npos);
}

// The offset is that of the sequence's first byte: "truncated" expects 2, where E2 stands, not 4,
// where the text breaks off. The names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedUtf8,
                         ::testing::Values(BadUtf8{"cp1252Byte", "caf\xE9", 3}, BadUtf8{"overlong", "\xC0\xAF", 0},
                                           BadUtf8{"surrogate", "\xED\xA0\x80", 0},
                                           BadUtf8{"truncated", "ab\xE2\x82", 2},
                                           BadUtf8{"aboveMax", "\xF4\x90\x80\x80", 0},
                                           BadUtf8{"loneContinuation", "\x80", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset a character-by-character reading finds: a character is well
// formed when DecodeUtf8 takes it whole, U+FFFD only when spelled out.
size_t FirstMalformedByDecoding(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t before = pos;
        // A spelled-out U+FFFD is EF BF BD and moves pos by 3; a replacement that moved it by
        // another amount came from malformed bytes.
        if (DecodeUtf8(text, pos) == 0xFFFD && pos - before != 3)
            return before;
    }
    return std::string_view::npos;
}

TEST(Unicode, EveryShortSequenceIsJudgedAsDecodingJudgesIt)
{
    // Behind seven ASCII bytes, so that the sequence straddles a word of eight.
    std::string text(10, 'a');
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            for (int third : {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
                text[7] = static_cast<char>(lead);
                text[8] = static_cast<char>(second);
                text[9] = static_cast<char>(third);
                // The nine-byte view drops the third byte, so sequences cut off by the end of the
                // text are covered too.
                for (std::string_view bytes : {std::string_view(text).substr(0, 9), std::string_view(text)}) {
                    ASSERT_EQ(FindInvalidUtf8(bytes), FirstMalformedByDecoding(bytes))
                        << std::hex << lead << " " << second << " " << third << " of " << bytes.size();
                }
            }
        }
    }
}

TEST(Unicode, MixedTextIsJudgedAsDecodingJudgesIt)
{
    const std::string pieces[] = {"\xF0\x9F\x98\x80", "\xE2\x82\xAC", "\xC3\xA9", "\xEF\xBF\xBD", "\xED\x9F\xBF",
                                  "\xF4\x8F\xBF\xBF", "\x80", "\xC3", "\xF8", "\xE0\x80\x80", "\xF0\x8F\xBF\xBF"};
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        while (text.size() < 40) {
            // The run may be empty, so pieces can touch: "\xC3" followed by "\x80" is a
            // well-formed character. The expected offset is therefore decoded from the finished
            // text, not taken from the pieces chosen.
            text.append(random() % 20, 'x');
            // The first six are well formed; the others come seldom, so that
            // the first fault lies anywhere.
            const std::size_t n = random() % std::size(pieces);
            if (n < 6 || random() % 8 == 0)
                text += pieces[n];
        }
        ASSERT_EQ(FindInvalidUtf8(text), FirstMalformedByDecoding(text)) << round;
    }
}

TEST(Unicode, UnpairedSurrogateBecomesReplacement)
{
    std::u16string wide{u'x', 0xD800, u'y'};
    EXPECT_EQ(Utf16ToUtf8(wide), "x\xEF\xBF\xBDy");
}

}  // namespace
