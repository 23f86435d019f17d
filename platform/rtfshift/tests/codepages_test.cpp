/*
 * Checks the conversion between code page bytes and Unicode in both directions, along with the
 * charset and lead byte lookups that go with it. A table of named cases fixes known results, a
 * round trip ties decoding to encoding, and a sweep over positions compares a character inside a
 * longer text with the same character decoded alone. Expected strings are spelled as UTF-8 bytes,
 * so the results don't depend on the encoding of the source.
 */
#include "platform/rtfshift/codepages.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rtf_shift;

struct DecodeCase {
    const char* name;
    int codePage;
    std::string bytes;
    std::string utf8;
    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
    // place of its raw bytes.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeCodePageTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCodePageTest, GivesTheCharacters)
{
    std::string out;
    DecodeCodePage(GetParam().codePage, GetParam().bytes, out);
    EXPECT_EQ(out, GetParam().utf8);
}

// The table mixes ordinary characters with edge cases: a byte page 1252 leaves undefined passes
// through as U+0081, a lead byte with nothing after it becomes U+FFFD, and an unknown page reads
// as Western. Symbol bytes move to the private use area, 0xB7 to U+F0B7, while ASCII letters stay.
// The Shift-JIS literal is split before "a" because a hex escape would take that letter as another
// digit. The lambda turns the names into test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Pages, DecodeCodePageTest,
    ::testing::Values(DecodeCase{"westernEuroSign", 1252, "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9"},
                      DecodeCase{"westernUndefinedPassesThrough", 1252, "\x81", "\xC2\x81"},
                      DecodeCase{"cyrillic", 1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
                      DecodeCase{"greek", 1253, "\xC1\xE2", "\xCE\x91\xCE\xB2"},
                      DecodeCase{"centralEuropean", 1250, "\x8A\xB9", "\xC5\xA0\xC4\x85"},
                      DecodeCase{"macRoman", 10000, "\x8E", "\xC3\xA9"},
                      DecodeCase{"dosLatin", 437, "\x82", "\xC3\xA9"},
                      DecodeCase{"japaneseShiftJis", 932, "\x82\xA0" "a", "\xE3\x81\x82" "a"},
                      DecodeCase{"simplifiedChinese", 936, "\xC4\xE3", "\xE4\xBD\xA0"},
                      DecodeCase{"korean", 949, "\xB0\xA1", "\xEA\xB0\x80"},
                      DecodeCase{"traditionalChinese", 950, "\xA4\xA4", "\xE4\xB8\xAD"},
                      DecodeCase{"leadByteCutOff", 932, "a\x82", "a\xEF\xBF\xBD"},
                      DecodeCase{"symbolFont", kSymbolCodePage, "\xB7", "\xEF\x82\xB7"},
                      DecodeCase{"symbolFontKeepsAscii", kSymbolCodePage, "ab", "ab"},
                      DecodeCase{"utf8Page", 65001, "\xC3\xA9\xFF", "\xC3\xA9\xEF\xBF\xBD"},
                      DecodeCase{"unknownPageReadsAsWestern", 12345678, "\xE9", "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A result of 0 means that the charset names no page of its own, as for 0, 1 and the unknown 999;
// the caller then picks a default.
TEST(CodePages, CharsetsNameTheirPages)
{
    EXPECT_EQ(CodePageOfCharset(0), 0);
    EXPECT_EQ(CodePageOfCharset(1), 0);
    EXPECT_EQ(CodePageOfCharset(2), kSymbolCodePage);
    EXPECT_EQ(CodePageOfCharset(204), 1251);
    EXPECT_EQ(CodePageOfCharset(238), 1250);
    EXPECT_EQ(CodePageOfCharset(128), 932);
    EXPECT_EQ(CodePageOfCharset(77), 10000);
    EXPECT_EQ(CodePageOfCharset(999), 0);
}

// Every byte a single-byte page defines encodes back to itself: the writer's
// fallback bytes read as the characters they stand for.
TEST(CodePages, SingleBytePagesEncodeWhatTheyDecode)
{
    for (int page : {437, 850, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 10007}) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            std::string decoded;
            DecodeCodePage(page, std::string(1, static_cast<char>(b)), decoded);
            // A byte that decodes to U+FFFD has no character in the page, so there is nothing to
            // encode back.
            if (decoded == "\xEF\xBF\xBD")
                continue;
            std::size_t pos = 0;
            char32_t code = DecodeUtf8(decoded, pos);
            // One byte must give exactly one character; otherwise the comparison below would check
            // only the first of them.
            ASSERT_EQ(pos, decoded.size());
            EXPECT_EQ(EncodeCodePoint(page, code), std::string(1, static_cast<char>(b)))
                << "page " << page << " byte " << b;
        }
    }
}

// Runs of ASCII go eight bytes at a time: a character anywhere in a text,
// at the edges of those eight bytes too, alone or twice in a row, decodes
// as it does on its own, after what the output already held.
TEST(CodePages, ACharacterDecodesAnywhereInATextAsItDoesAlone)
{
    // The UTF-8 row holds sequences of two, three and four bytes, then malformed input: an
    // impossible byte, a lone continuation byte and a lead byte without its continuation. The last
    // must not swallow the ASCII or the second copy that follows it.
    const struct {
        int codePage;
        std::vector<std::string> pieces;
    } kPages[] = {
        {1252, {"\xE9", "\x80", "\x81"}},
        {1251, {"\xCF"}},
        {437, {"\x82"}},
        {10000, {"\x8E"}},
        {12345678, {"\xE9"}},
        {kSymbolCodePage, {"\xB7"}},
        {65001, {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x80", "\xC3"}},
    };
    const std::string ascii = "The quick brown fox jumps";
    for (const auto& page : kPages) {
        for (const std::string& piece : page.pieces) {
            std::string alone;
            DecodeCodePage(page.codePage, piece, alone);
            // An empty result would make the expected text lack the character, and the comparisons
            // could then pass without showing that it was decoded.
            ASSERT_FALSE(alone.empty());
            // Up to 20 ASCII bytes cover two blocks of eight and a tail. With at = 7, a one-byte
            // piece takes the last place of the first block, and its second copy opens the next.
            // The sample text has 25 characters, so substr stays in range.
            for (std::size_t length = 0; length <= 20; ++length) {
                for (std::size_t at = 0; at <= length; ++at) {
                    for (int times : {1, 2}) {
                        std::string bytes = ascii.substr(0, at);
                        std::string expected = "out:" + bytes;
                        for (int i = 0; i < times; ++i) {
                            bytes += piece;
                            expected += alone;
                        }
                        bytes += ascii.substr(at, length - at);
                        expected += ascii.substr(at, length - at);
                        // The output starts with text already in it, so a decoder that overwrites
                        // instead of appending fails here.
                        std::string out = "out:";
                        DecodeCodePage(page.codePage, bytes, out);
                        EXPECT_EQ(out, expected) << "page " << page.codePage << " length " << length << " at " << at;
                    }
                }
            }
        }
    }
}

// An empty string is the answer for a character the page lacks, such as Cyrillic U+0416 in page
// 1252. Page 932 answers with two bytes, which PutUnicode in the writer replaces by '?'. The
// symbol page takes U+F0B7 back to 0xB7 but refuses U+00E9.
TEST(CodePages, EncodesOrSaysItCannot)
{
    EXPECT_EQ(EncodeCodePoint(1252, 0x20AC), "\x80");
    EXPECT_EQ(EncodeCodePoint(1252, 0x0416), "");
    EXPECT_EQ(EncodeCodePoint(1251, 0x0416), "\xC6");
    EXPECT_EQ(EncodeCodePoint(932, 0x3042), "\x82\xA0");
    EXPECT_EQ(EncodeCodePoint(kSymbolCodePage, 0xF0B7), "\xB7");
    EXPECT_EQ(EncodeCodePoint(kSymbolCodePage, 0x00E9), "");
    EXPECT_EQ(EncodeCodePoint(1251, 'A'), "A");
}

// Whether a byte leads a pair depends on the page: 0xC4 does in 936 and is a whole character in
// 1252.
TEST(CodePages, LeadBytes)
{
    EXPECT_TRUE(IsDoubleByteCodePage(932));
    EXPECT_FALSE(IsDoubleByteCodePage(1252));
    EXPECT_TRUE(IsLeadByte(932, 0x82));
    EXPECT_FALSE(IsLeadByte(932, 0xA0));   // half-width katakana stand alone
    EXPECT_TRUE(IsLeadByte(936, 0xC4));
    EXPECT_FALSE(IsLeadByte(1252, 0xC4));
}

}  // namespace
