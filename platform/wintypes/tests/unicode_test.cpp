#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(FindInvalidUtf8("\xC3\xA9" + bytes), GetParam().offset + 2);
    std::u16string wide = Utf8ToUtf16(bytes);
    EXPECT_NE(wide.find(char16_t(0xFFFD)), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedUtf8,
                         ::testing::Values(BadUtf8{"cp1252Byte", "caf\xE9", 3}, BadUtf8{"overlong", "\xC0\xAF", 0},
                                           BadUtf8{"surrogate", "\xED\xA0\x80", 0},
                                           BadUtf8{"truncated", "ab\xE2\x82", 2},
                                           BadUtf8{"aboveMax", "\xF4\x90\x80\x80", 0},
                                           BadUtf8{"loneContinuation", "\x80", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Unicode, UnpairedSurrogateBecomesReplacement)
{
    std::u16string wide{u'x', 0xD800, u'y'};
    EXPECT_EQ(Utf16ToUtf8(wide), "x\xEF\xBF\xBDy");
}

}  // namespace
