/*
 * Checks how RTF is turned into plain text and how plain text is turned into RTF. Tables of small
 * documents settle what counts as visible text and how line ends, characters and code pages come
 * out; expected texts are UTF-8 with CR LF line ends. Other tests check properties instead of
 * fixed results: deep nesting, reading in pieces, and a bound on the length of the output. The
 * opposite direction, CPlainTextToRTF, is mostly judged by reading its RTF back with
 * RtfToPlainText.
 */
#include "platform/rtfshift/rtfshift.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace rtf_shift;

// The name is printed on failure and also becomes the test's name, so it has to be unique and made
// of letters, digits or underscores.
struct PlainCase {
    const char* name;
    std::string rtf;
    std::string text;
    friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }
};

class RtfToPlainTextCases : public ::testing::TestWithParam<PlainCase> {};

TEST_P(RtfToPlainTextCases, GiveTheVisibleText)
{
    EXPECT_EQ(RtfToPlainText(GetParam().rtf), GetParam().text);
}

// Font 0 names no charset, font 1 has charset 204 (Cyrillic, page 1251) and font 2 has charset 2
// (symbols). The same escaped byte therefore reads differently by font: \'cf under \f1 is U+041F,
// and \'b7 under \f2 is U+F0B7.
const char kFonts[] = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset204 Cyr;}{\\f2\\fnil\\fcharset2 Symbol;}}";

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfToPlainTextCases,
    ::testing::Values(
        PlainCase{"paragraphs", "{\\rtf1 one\\par two\\par}", "one\r\ntwo\r\n"},
        PlainCase{"lineBreakTabAndPage", "{\\rtf1 a\\line b\\tab c\\page d}", "a\r\nb\tc\r\nd"},
        PlainCase{"formattingGroupsKeepText", "{\\rtf1 x{\\b bold}{\\i it}y}", "xboldity"},
        PlainCase{"headerTablesGiveNothing",
                  std::string("{\\rtf1\\ansi\\deff0") + kFonts +
                      "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                      "{\\info{\\title T}{\\author A}}text}",
                  "text"},
        PlainCase{"starredDestinationsAreSkipped", "{\\rtf1 a{\\*\\unknown hidden {nested}}b}", "ab"},
        PlainCase{"unknownPlainGroupIsText", "{\\rtf1 a{\\unknownword seen}b}", "aseenb"},
        PlainCase{"hiddenText", "{\\rtf1 show{\\v hide}\\v no\\v0 yes}", "showyes"},
        PlainCase{"fieldResultOnly",
                  "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} end}", "link end"},
        PlainCase{"unicodeSkipsFallback", "{\\rtf1\\uc1 \\u1046?\\u-3913\\'b7z}", "\xD0\x96\xEF\x82\xB7z"},
        PlainCase{"unicodeCountZero", "{\\rtf1\\uc0\\u1046 x}", "\xD0\x96x"},
        PlainCase{"unicodeCountTwo", "{\\rtf1\\uc2\\u1046\\'81\\'82x}", "\xD0\x96x"},
        PlainCase{"skipStopsAtGroupEnd", "{\\rtf1{\\uc3\\u1046}x}", "\xD0\x96x"},
        PlainCase{"ansiCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}", "\xD0\x9F\xD1\x80"},
        PlainCase{"fontCharsetDecides",
                  std::string("{\\rtf1\\ansi\\deff0") + kFonts + "\\f1 \\'cf\\f0 \\'e9{\\f2 \\'b7}}",
                  "\xD0\x9F\xC3\xA9\xEF\x82\xB7"},
        PlainCase{"plainReturnsToDefaultFont",
                  std::string("{\\rtf1\\ansi\\deff0") + kFonts + "\\f1 \\'cf\\plain \\'e9}", "\xD0\x9F\xC3\xA9"},
        PlainCase{"picturesAndObjects",
                  "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\object{\\*\\objdata 0102}{\\result{\\pict 00}}}b}", "ab"},
        PlainCase{"binaryInsidePicture", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"},
        PlainCase{"listLabelsAreText",
                  "{\\rtf1 {\\listtext 1.\\tab}item\\par{\\pntext\\'b7\\tab}next}", "1.\titem\r\n\xC2\xB7\tnext"},
        PlainCase{"tableCellsAndRows", "{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}",
                  "a\tb\t\r\nc"},
        PlainCase{"specialCharacters",
                  "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\-\\_\\\\\\{\\}}",
                  "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xC2\xA0"
                  "\xE2\x80\x91\\{}"},
        PlainCase{"headersAndFootnotesAreNotBody", "{\\rtf1{\\header head}a{\\footnote note}b}", "ab"},
        PlainCase{"missingCloseBraces", "{\\rtf1 a{\\b b", "ab"},
        PlainCase{"textAfterTheDocumentIsIgnored", "{\\rtf1 a}garbage", "a"},
        PlainCase{"extraCloseBrace", "{\\rtf1 a}}b", "a"},
        PlainCase{"notRtfAtAll", "just words", "just words"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text lies under a hundred thousand open groups and still has to come out, so the reader can
// neither refuse at a depth limit nor spend much stack on each group.
TEST(RtfToPlainText, DeepNestingIsFlattenedNotRefused)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        rtf += "{";
    rtf += "deep";
    for (int i = 0; i < 100000; ++i)
        rtf += "}";
    rtf += "}";
    EXPECT_EQ(RtfToPlainText(rtf), "deep");
}

// Pieces handed out one after the other make the whole text, never more
// characters than asked for.
TEST(RtfToPlainText, ReadsInPieces)
{
    // Gives 14 characters, with the CR and LF of \par counted as two. Pieces of 1 therefore also
    // split a line end between two calls.
    std::string rtf = "{\\rtf1 \\u1046?abc\\par d\\'e9f{\\b ghi}\\tab j}";
    std::string whole = RtfToPlainText(rtf);
    for (std::size_t piece : {1u, 2u, 3u, 7u}) {
        // A fresh parser for each piece size, because Read goes on from where the last call
        // stopped.
        CBytePtrRTFToPlainTextPtrParser parser(reinterpret_cast<const BYTE*>(rtf.data()), rtf.size());
        std::string joined;
        bool bMore = true;
        int calls = 0;
        // Read sets bMore to false once nothing is left, and that alone ends the loop.
        while (bMore) {
            std::string part;
            std::size_t n = parser.Read(part, piece, bMore);
            std::size_t pos = 0, chars = 0;
            // The limit is in characters, not bytes, so the piece is counted by decoding it: the
            // first character, U+0416, takes two bytes.
            while (pos < part.size()) {
                DecodeUtf8(part, pos);
                ++chars;
            }
            EXPECT_EQ(n, chars);
            EXPECT_LE(chars, piece);
            joined += part;
            // Makes a reader that never clears bMore fail here instead of looping forever.
            ASSERT_LT(++calls, 100);
        }
        EXPECT_EQ(joined, whole) << "pieces of " << piece;
    }
}

// The bound holds for characters, not for UTF-8 bytes: the two bytes of \~ give one character that
// takes two bytes in UTF-8. The tightest piece is a backslash before a line end, three bytes that
// give CR and LF.
TEST(RtfToPlainText, NeverMoreCharactersThanBytes)
{
    std::mt19937 random(7);
    const char* pieces[] = {"\\par ", "\\line", "\\tab", "\\u1046?", "\\'e9", "a", "{", "}", "\\cell", "\\row",
                            "\\~", "\\emdash ", "\\uc0", "\\*", "\\\r\n", "\\v0"};
    for (int round = 0; round < 300; ++round) {
        // The outer group is never closed on purpose, and random braces may leave more groups open
        // or end the document early.
        std::string rtf = "{\\rtf1 ";
        int n = static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i)
            rtf += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        std::string text = RtfToPlainText(rtf);
        std::size_t pos = 0, chars = 0;
        while (pos < text.size()) {
            DecodeUtf8(text, pos);
            ++chars;
        }
        EXPECT_LE(chars, rtf.size()) << rtf;
    }
}

// Source text and the text expected after the trip through RTF; they differ only in the line ends.
struct LineEndCase {
    const char* name;
    std::string text;
    std::string backAsText;
    friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class PlainTextToRtfCases : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(PlainTextToRtfCases, ReadsBackWithUniformLineEnds)
{
    CPlainTextToRTF converter;
    // No font is passed, so the RTF must name none.
    ASSERT_TRUE(converter.Convert(GetParam().text, nullptr));
    std::string rtf;
    ASSERT_TRUE(converter.Export(rtf));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(rtf.find("\\f0"), std::string::npos);   // no font asked for, none named
    EXPECT_EQ(RtfToPlainText(rtf), GetParam().backAsText);
}

// CR LF counts as one line end, and so does each lone CR or LF. Hence CR CR LF is a lone CR and a
// pair, and LF CR is two lone ones; both come back as two line ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainTextToRtfCases,
    ::testing::Values(LineEndCase{"crLf", "a\r\nb", "a\r\nb"}, LineEndCase{"loneCr", "a\rb", "a\r\nb"},
                      LineEndCase{"loneLf", "a\nb", "a\r\nb"}, LineEndCase{"crCrLf", "a\r\r\nb", "a\r\n\r\nb"},
                      LineEndCase{"lfCr", "a\n\rb", "a\r\n\r\nb"}, LineEndCase{"trailingLineEnd", "a\n", "a\r\n"},
                      LineEndCase{"rtfCharactersEscaped", "{\\b x}", "{\\b x}"},
                      LineEndCase{"tabs", "a\tb", "a\tb"},
                      LineEndCase{"nonLatinAndAstral", "caf\xC3\xA9 \xD0\x96 \xE6\x97\xA5 \xF0\x9F\x98\x80",
                                  "caf\xC3\xA9 \xD0\x96 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
                      LineEndCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextToRtf, AppliesTheFont)
{
    LOGFONT font;
    SetLogFontFaceName(font, "Courier New");
    font.lfHeight = -16;   // 12 points at 96 pixels per inch
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    font.lfCharSet = 204;
    CPlainTextToRTF converter;
    converter.Convert("\xD0\x96", &font);
    std::string rtf;
    converter.Export(rtf);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset204 Courier New;}}"), std::string::npos) << rtf;
    // \fs counts half points, so 12 points are written as 24.
    EXPECT_NE(rtf.find("\\f0\\fs24\\b\\i"), std::string::npos) << rtf;
    // The fallback byte after \u is in the font's own page.
    EXPECT_NE(rtf.find("\\u1046\\'c6"), std::string::npos) << rtf;
    // The fallback byte must be skipped on reading, or the letter would come back twice.
    EXPECT_EQ(RtfToPlainText(rtf), "\xD0\x96");
}

}  // namespace
