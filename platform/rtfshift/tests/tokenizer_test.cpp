/*
 * Checks the RTF tokenizer together with two users of its output, the font table parser and the
 * text decoder. Describe turns a token stream into one line of text, which table rows compare with
 * the expected line. CaptureGroup and ParseFontTable work on a tokenizer that is already under
 * way: the caller first takes the opening token, the helper reads to the end of the group, and
 * Next then carries on behind it. A random test checks that tokens move forward and that the
 * stream ends.
 */
#include "platform/rtfshift/rtftokenizer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace rtf_shift;

// A compact picture of a token stream: one line per token.
std::string Describe(std::string_view input)
{
    CRtfTokenizer tokenizer(input);
    std::string out;
    for (;;) {
        SRtfToken t = tokenizer.Next();
        switch (t.kind) {
        // The only way out of the loop, so a tokenizer that never gave End would hang here.
        case ERtfToken::End: return out;
        case ERtfToken::GroupOpen: out += "{ "; break;
        case ERtfToken::GroupClose: out += "} "; break;
        case ERtfToken::Word:
            out += "\\" + std::string(t.text);
            // Keeps a word without a number apart from one with 0: \b gives "\b" and \b0 gives
            // "\b=0".
            if (t.bHasParam)
                out += "=" + std::to_string(t.nParam);
            out += " ";
            break;
        case ERtfToken::Symbol: out += std::string("sym(") + t.cSymbol + ") "; break;
        case ERtfToken::Hex: out += "hex(" + std::to_string(t.nParam) + ") "; break;
        case ERtfToken::Text: out += "text(" + std::string(t.text) + ") "; break;
        // Only the size is shown, since the data may hold any bytes, braces included.
        case ERtfToken::Binary: out += "bin(" + std::to_string(t.text.size()) + ") "; break;
        }
    }
}

// The expected line keeps the blank that Describe puts after each token, the last one included.
struct TokenCase {
    const char* name;
    std::string input;
    std::string tokens;
    friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }
};

class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, GiveTheTokens)
{
    EXPECT_EQ(Describe(GetParam().input), GetParam().tokens);
}

// One blank after a word belongs to the word, so of the two in "\par  two" the second stays as
// text. Numbers are held within the range of a 32-bit int. \bin4 takes the four bytes {}\} as
// data, and \bin999999 is cut to the two bytes that are there. An escape that cannot be read gives
// its symbol, and the characters after it stay text.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TokenizerCases,
    ::testing::Values(
        TokenCase{"wordsAndText", "{\\rtf1\\b bold\\b0 x}", "{ \\rtf=1 \\b text(bold) \\b=0 text(x) } "},
        TokenCase{"delimiterBlankIsEaten", "\\par  two", "\\par text( two) "},
        TokenCase{"negativeParameter", "\\li-360x", "\\li=-360 text(x) "},
        TokenCase{"minusWithoutDigitsIsText", "\\b-x", "\\b text(-x) "},
        TokenCase{"hugeParameterIsClamped", "\\fs99999999999999 ", "\\fs=2147483647 "},
        TokenCase{"hugeNegativeIsClamped", "\\fs-99999999999999", "\\fs=-2147483648 "},
        TokenCase{"hexEscape", "\\'e9\\'E9", "hex(233) hex(233) "},
        TokenCase{"brokenHexLeavesText", "\\'g1", "sym(') text(g1) "},
        TokenCase{"hexCutOffAtEnd", "\\'e", "sym(') text(e) "},
        TokenCase{"lineEndsAreNothing", "a\r\nb\n", "text(a) text(b) "},
        TokenCase{"backslashLineEndIsParagraph", "a\\\r\nb", "text(a) \\par text(b) "},
        TokenCase{"controlSymbols", "\\~\\-\\_\\*\\\\\\{\\}", "sym(~) sym(-) sym(_) sym(*) sym(\\) sym({) sym(}) "},
        TokenCase{"binaryDataMayHoldBraces", "\\bin4 {}\\}x", "bin(4) text(x) "},
        TokenCase{"binaryLongerThanInputIsCut", "\\bin999999 ab", "bin(2) "},
        TokenCase{"negativeBinaryIsEmpty", "\\bin-5 ab", "bin(0) text(ab) "},
        TokenCase{"trailingBackslash", "ab\\", "text(ab) sym(\\) "},
        TokenCase{"nulBytesAreDropped", std::string("a\0b", 3), "text(a) text(b) "}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters past kMaxWordLength are read but dropped. The number 5 still belongs to the word, and
// the next token is the text after the blank, not the rest of the letters.
TEST(Tokenizer, LongWordsAreCutToTheLimit)
{
    std::string word(100, 'a');
    std::string input = "\\" + word + "5 x";
    CRtfTokenizer t2(input);
    SRtfToken token = t2.Next();
    EXPECT_EQ(token.text.size(), kMaxWordLength);
    EXPECT_EQ(token.nParam, 5);
    EXPECT_EQ(t2.Next().text, "x");
}

TEST(Tokenizer, SkipAndCaptureGroups)
{
    std::string input = "{\\*\\x {a}\\bin2 }}b}rest";
    CRtfTokenizer tokenizer(input);
    // The opening brace has to be taken first; its offset tells CaptureGroup where the copy
    // starts.
    SRtfToken open = tokenizer.Next();
    std::string captured;
    tokenizer.CaptureGroup(open.nOffset, captured);
    // The group comes back as its raw bytes. The two braces behind \bin2 are data and do not close
    // it.
    EXPECT_EQ(captured, "{\\*\\x {a}\\bin2 }}b}");
    EXPECT_EQ(tokenizer.Next().text, "rest");

    // Cut off in a lone backslash or in binary data: those go, so that the
    // braces added close the group when it is read again.
    std::string lone = "{\\*\\x a\\";
    CRtfTokenizer t3(lone);
    t3.Next();
    std::string closed;
    t3.CaptureGroup(0, closed);
    EXPECT_EQ(closed, "{\\*\\x a}");
    // Only two of the nine announced bytes are there. If \bin9 were kept, it would swallow the
    // brace that is added to close the group.
    std::string binary = "{\\*\\x a\\bin9 xy";
    CRtfTokenizer t4(binary);
    t4.Next();
    std::string closed2;
    t4.CaptureGroup(0, closed2);
    EXPECT_EQ(closed2, "{\\*\\x a}");

    // Two groups are open when the input ends, so two braces are added.
    std::string cut = "{\\*\\x {a";
    CRtfTokenizer t2(cut);
    t2.Next();
    std::string balanced;
    t2.CaptureGroup(0, balanced);
    EXPECT_EQ(balanced, "{\\*\\x {a}}");
}

// Whatever the bytes, tokens move forward and the stream ends.
TEST(Tokenizer, RandomBytesEndInFewerTokensThanBytes)
{
    std::mt19937 random(12345);
    const char alphabet[] = "\\{}'ab01-9 \r\nbinuc*~\xE9";
    for (int round = 0; round < 500; ++round) {
        std::string input;
        int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            input.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
        CRtfTokenizer tokenizer(input);
        std::size_t count = 0;
        std::size_t last = 0;
        for (;;) {
            SRtfToken t = tokenizer.Next();
            if (t.kind == ERtfToken::End)
                break;
            // A token may start later than the last one ended, because line ends between them give
            // no token. Since each token covers at least one byte, there cannot be more tokens
            // than bytes.
            ASSERT_GE(t.nOffset, last);
            ASSERT_GT(t.nEnd, t.nOffset);
            ASSERT_LE(t.nEnd, input.size());
            last = t.nEnd;
            ASSERT_LE(++count, input.size());
        }
    }
}

TEST(FontTable, ReadsEntriesWithAndWithoutGroups)
{
    // Holds entries in groups of their own and, at the end, two that are only ended by a
    // semicolon. The second entry for font 0 is dropped, which leaves five. No brace opens the
    // table, and the single one before "after" closes it.
    std::string input =
        "\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset204{\\*\\panose 020b0604020202020204}{\\*\\falt Helv} \\'c0\\'f0\\'e8\\'e0\\'eb;}"
        "{\\f2\\fnil\\cpg1253 \\u915?re\\'0cek;}"
        "{\\f0\\fswiss Duplicate;}"
        "\\f3\\fmodern Cou\\-rier;\\f4 Plain;}"
        "after";
    CRtfTokenizer tokenizer(input);
    // ParseFontTable expects the word \fonttbl to be taken already.
    tokenizer.Next();   // \fonttbl
    std::vector<SRtfFont> fonts = ParseFontTable(tokenizer, 1252);
    ASSERT_EQ(fonts.size(), 5u);
    EXPECT_EQ(fonts[0].sName, "Times New Roman");
    EXPECT_EQ(fonts[0].sFamily, "froman");
    EXPECT_EQ(fonts[0].nPitch, 2);
    EXPECT_EQ(fonts[0].nCharset, 0);
    EXPECT_EQ(fonts[1].nNumber, 1);
    EXPECT_EQ(fonts[1].sName, "\xD0\x90\xD1\x80\xD0\xB8\xD0\xB0\xD0\xBB");   // Arial in Cyrillic letters
    // Inner groups are kept as they were written and stay out of the name.
    EXPECT_EQ(fonts[1].sExtra, "{\\*\\panose 020b0604020202020204}{\\*\\falt Helv}");
    // Charset 204 decides over the page passed in, and so does \cpg1253 for the next font. The
    // last font has neither and gets the page it was given.
    EXPECT_EQ(fonts[1].EffectiveCodePage(1252), 1251);
    EXPECT_EQ(fonts[2].sName, "\xCE\x93reek");
    EXPECT_EQ(fonts[2].EffectiveCodePage(1252), 1253);
    EXPECT_EQ(fonts[3].sName, "Cou\xC2\xADrier");
    EXPECT_EQ(fonts[3].nNumber, 3);
    EXPECT_EQ(fonts[4].sName, "Plain");
    // The entry names no family, so it gets "fnil" and not the \fmodern of the entry before it.
    EXPECT_EQ(fonts[4].sFamily, "fnil");
    EXPECT_EQ(fonts[4].EffectiveCodePage(1250), 1250);
    EXPECT_EQ(tokenizer.Next().text, "after");
}

TEST(TextDecoder, JoinsSurrogatesAndSplitDoubleBytes)
{
    std::string out;
    CRtfTextDecoder decoder;
    // Negative values are 16-bit units: 65536 - 10179 is D83D and 65536 - 8704 is DE00. Together
    // the two make U+1F600, one character of four bytes.
    decoder.AddUnicode(-10179, out);   // D83D
    decoder.AddUnicode(-8704, out);    // DE00
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");

    out.clear();
    // The first half of a pair is held until the next character. As 'x' cannot complete it, it
    // becomes U+FFFD.
    decoder.AddUnicode(-10179, out);
    decoder.AddUnicode('x', out);
    EXPECT_EQ(out, "\xEF\xBF\xBDx");

    out.clear();
    decoder.SetCodePage(932, out);
    // AddByte only collects. In code page 932 the bytes 82 and A0 form one character, U+3042,
    // which Flush writes out.
    decoder.AddByte(0x82);
    decoder.AddByte(0xA0);
    decoder.Flush(out);
    EXPECT_EQ(out, "\xE3\x81\x82");
}

}  // namespace
