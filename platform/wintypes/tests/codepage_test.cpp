/*
 * Checks conversion between UTF-8 and code pages on exact bytes: full round trips, lossy
 * replacement, the legacy page used for stored bytes, and charset conversion that fails rather
 * than substitutes.
 */
#include "platform/wintypes/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Windows1252RoundTripsEveryByte)
{
    // The range includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined;
    // they must survive too.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = CodePageToUtf8(all, 1252);
    EXPECT_EQ(Utf8ToCodePage(utf8, 1252), all);
    EXPECT_EQ(CodePageToUtf8("\x80\xE9\x9F", 1252), "\xE2\x82\xAC\xC3\xA9\xC5\xB8");   // € é Ÿ
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    bool lossy = false;
    // The literal is split because "\xADb" would be read as one longer hex escape.
    EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8\xAD" "b", CP_ACP, &lossy), "a?b");   // a 中 b
    EXPECT_TRUE(lossy);
    // The flag is still true from the call before, so a lossless conversion has to clear it.
    EXPECT_EQ(Utf8ToCodePage("caf\xC3\xA9", CP_ACP, &lossy), "caf\xE9");
    EXPECT_FALSE(lossy);
}

TEST(CodePage, OtherCodePagesGoThroughIconv)
{
    // Cyrillic: 0xC0 is А in Windows-1251.
    EXPECT_EQ(CodePageToUtf8("\xC0", 1251), "\xD0\x90");
    EXPECT_EQ(Utf8ToCodePage("\xD0\x90\xC3\xA9", 1251), "\xC0?");
}

TEST(CodePage, StoredBytesKeepUtf8AndDecodeTheRest)
{
    EXPECT_EQ(StoredBytesToUtf8("\xC3\xA9"), "\xC3\xA9");
    // A lone 0xE9 is not valid UTF-8, so the legacy page decodes it.
    EXPECT_EQ(StoredBytesToUtf8("\xE9"), "\xC3\xA9");
    SetLegacyCodePage(1251);
    EXPECT_EQ(StoredBytesToUtf8("\xC0"), "\xD0\x90");
    SetLegacyCodePage(CP_ACP);
    EXPECT_EQ(GetLegacyCodePage(), 1252u);
}

}  // namespace

TEST(CodePage, CharsetsConvertExactlyOrNotAtAll)
{
    std::string out;
    // A stateful charset ends back in ASCII.
    ASSERT_TRUE(ConvertCharset("UTF-8", "ISO-2022-JP", "\xe6\x97\xa5", out));
    EXPECT_EQ(out, "\x1b$BF|\x1b(B");
    ASSERT_TRUE(ConvertCharset("KOI8-R", "UTF-8", "\xd0\xd2", out));
    EXPECT_EQ(out, "\xd0\xbf\xd1\x80");
    EXPECT_FALSE(ConvertCharset("UTF-8", "ISO-8859-1", "\xe2\x82\xac", out)) << "no euro sign in Latin-1";
    EXPECT_FALSE(ConvertCharset("UTF-8", "UTF-16LE", "\xc3", out)) << "a cut sequence";
    EXPECT_FALSE(ConvertCharset("UTF-8", "NO-SUCH-CHARSET", "a", out));
}
