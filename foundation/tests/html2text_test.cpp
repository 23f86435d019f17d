// HTML to plain text, through the real libxml2.
#include "foundation/HTML2Text.h"

#include "platform/wintypes/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The input is a std::string because one case holds a zero byte. An empty expected text also means
// that HTML2Text must return false.
struct TextCase {
    const char* name;
    std::string html;
    const char* text;
};

// Each piece of text between tags is trimmed and followed by one blank, and pieces of white space
// alone vanish, so "<p>Hello</p><p>World</p>" gives "Hello World " with the blank at the end. The
// case with the zero byte passes its length, 8 + 1 + 8 = 17, since a plain literal would end at
// the zero. The split literal before "A " keeps the A from being read as another hex digit.
const TextCase kTextCases[] = {
    {"twoParagraphs", "<p>Hello</p><p>World</p>", "Hello World "},
    {"wholePage", "<html><head><title>Mail</title></head><body><h1>Hi</h1><p>there</p></body></html>",
     "Hi there "},
    {"withoutBodyTheRootsText", "<html><head><title>Only a title</title></head></html>", "Only a title "},
    {"emptyText", "", ""},
    {"whiteSpaceBetweenTags", "<p> </p>\r\n<p>\t</p>\n<br>", ""},
    {"onlyWhiteSpace", " \r\n\t ", ""},
    {"unclosedTags", "<p>one<p>two<b>three<div>four", "one two three four "},
    {"piecesTrimmed", "<p>  padded\r\n</p><td>\tcell </td>", "padded cell "},
    {"lineBreaksInsideAPieceStay", "<p>one\ntwo</p>", "one\ntwo "},
    {"tableCellsAndBreaks", "<table><tr><td>a</td><td>b</td></tr><tr><td>c<br>d</td></tr></table>", "a b c d "},
    {"inlineMarkupSplitsPieces", "<p>bold<b>er</b> text</p>", "bold er text "},
    {"entitiesAsCharacters", "<p>a &amp; b &lt;c&gt; &eacute;&#8364;&#x41;</p>", "a & b <c> \xC3\xA9\xE2\x82\xAC" "A "},
    {"scriptStyleAndCommentsAreNotText",
     "<head><style>p{color:red}</style></head><body><script>var s = '<p>x</p>';</script><!-- note --><p>t</p></body>",
     "t "},
    {"textAfterBodyEndStillRead", "<body><p>a</p></body>tail</html>more", "a tail more "},
    {"bodyFoundBelowTheTop", "<html><head><title>T</title></head><!-- c --></html>x", "x "},
    {"charactersOutsideTheLegacyCodePageKept", "<p>\xE6\xBC\xA2\xE5\xAD\x97 \xCE\xA9</p>", "\xE6\xBC\xA2\xE5\xAD\x97 \xCE\xA9 "},
    {"legacyBytesDecoded", "<p>caf\xE9 \x80</p>", "caf\xC3\xA9 \xE2\x82\xAC "},
    {"pageCharsetDoesNotReinterpret",
     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
     "<body>caf\xC3\xA9</body></html>",
     "caf\xC3\xA9 "},
    {"metaCharsetDoesNotReinterpret", "<meta charset=\"windows-1251\"><p>\xC3\xA9\xC3\xA8</p>", "\xC3\xA9\xC3\xA8 "},
    {"zeroByteEndsTheText", std::string("<p>a</p>\0<p>b</p>", 17), "a "},
    {"plainTextWithoutMarkup", "just words", "just words "},
};

class HTML2TextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(HTML2TextCases, GivesTheBodyText)
{
    const TextCase& c = GetParam();
    std::string text;
    // The output starts empty here, so the result is true exactly when some text was found.
    EXPECT_EQ(HTML2Text(c.html, text), *c.text != '\0');
    EXPECT_EQ(text, c.text);
}

// The names label the tests and must be unique, without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, HTML2TextCases, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HTML2Text, AppendsToWhatTheOutputHeld)
{
    std::string text = "before ";
    EXPECT_TRUE(HTML2Text("<p>after</p>", text));
    EXPECT_EQ(text, "before after ");
    // Nothing to append still reports the text that was there.
    EXPECT_TRUE(HTML2Text("", text));
    EXPECT_TRUE(HTML2Text("<p> </p>", text));
    // Input without text must not add a separating blank either.
    EXPECT_EQ(text, "before after ");
}

// The legacy code page decides how bytes that are not UTF-8 read.
TEST(HTML2Text, NonUtf8BytesReadInTheLegacyCodePage)
{
    // The code page is a setting of the whole process, so it is put back before the checks and
    // other tests find it unchanged.
    const UINT saved = GetLegacyCodePage();
    SetLegacyCodePage(1251);
    std::string text;
    const bool result = HTML2Text("<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", text);
    SetLegacyCodePage(saved);
    EXPECT_TRUE(result);
    // Each of the six bytes is one Cyrillic letter in code page 1251 and takes two bytes in UTF-8:
    // CF becomes D0 9F.
    EXPECT_EQ(text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ");
}

// libxml2 stops nesting at its depth limit: the text above it is read and
// nothing crashes, however deep the page goes.
TEST(HTML2Text, DeepNestingIsCutNotFatal)
{
    std::string html = "<p>top</p>";
    // None of these is closed, so each one nests a level deeper.
    for (int i = 0; i < 100000; ++i)
        html += "<div>";
    html += "bottom";
    std::string text;
    EXPECT_TRUE(HTML2Text(html, text));
    // Only the start is compared, because whether "bottom" is still read depends on the depth
    // limit of libxml2.
    EXPECT_EQ(text.substr(0, 4), "top ");
}

}  // namespace
