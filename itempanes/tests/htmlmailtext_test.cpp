// The text steps of an HTML e-mail body: blocking and unblocking web
// references, declaring the charset, attachment names in quotes.
#include "itempanes/HTMLMailText.h"

#include "fuzz/htmlmailtext_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using namespace htmlmail;

// Each row runs there and back: the marked text must equal the expected one, and taking the mark
// off must give the input again byte for byte, including the letter case of tag and scheme.
TEST(HTMLMailText, WebReferencesOfPicturesAndLinksAreBlockedAndComeBackWhole)
{
    // The mark goes directly before the web address, inside the quote if there is one. In the
    // second row the alt value is marked as well as the src, so any attribute of a picture tag
    // counts. A tag cut off before its closing quote is still marked, and an empty body stays
    // empty.
    const struct {
        const char* html;
        const char* blocked;
    } rows[] = {
        {"<img src=\"http://a/x.png\">", "<img src=\"ExternalImageBlocked\\http://a/x.png\">"},
        {"<IMG SRC='HTTPS://a/x.png' alt=http://b>",
         "<IMG SRC='ExternalImageBlocked\\HTTPS://a/x.png' alt=ExternalImageBlocked\\http://b>"},
        {"<link rel=stylesheet href=https://a/s.css>", "<link rel=stylesheet href=ExternalImageBlocked\\https://a/s.css>"},
        // Outside those tags nothing changes: a link's address, the text.
        {"<a href=\"http://a/\">http://a/</a>", "<a href=\"http://a/\">http://a/</a>"},
        {"<p>see <img src=cid:x> then http://a</p>", "<p>see <img src=cid:x> then http://a</p>"},
        {"<img src=\"http://a", "<img src=\"ExternalImageBlocked\\http://a"},
        {"", ""},
    };
    for (const auto& row : rows) {
        const std::string blocked = BlockExternalReferences(row.html);
        EXPECT_EQ(blocked, row.blocked) << row.html;
        EXPECT_EQ(RemoveBlockedPrefix(blocked), row.html);
    }
}

// DeclareCharset edits the string in place and answers whether it changed it, so both the answer
// and the text are checked.
TEST(HTMLMailText, TheCharsetIsDeclaredOnceAndOnlyAsAToken)
{
    // Names are compared without regard to case: CHARSET=ISO-8859-1 against iso-8859-1 answers
    // false and leaves the page's spelling alone. A name that differs is written in lower case, so
    // ISO-8859-2 arrives as iso-8859-2. With no declaration a META goes in just before the closing
    // head tag, and a page with no head gets one in front.
    const struct {
        const char* html;
        const char* charset;
        bool changed;
        const char* expected;
    } rows[] = {
        {"<head><meta content=\"text/html; CHARSET=ISO-8859-1\"></head>", "iso-8859-1", false,
         "<head><meta content=\"text/html; CHARSET=ISO-8859-1\"></head>"},
        {"<head><meta content=\"text/html; charset=utf-8\"></head>", "ISO-8859-2", true,
         "<head><meta content=\"text/html; charset=iso-8859-2\"></head>"},
        {"<head><meta charset=\"utf-8\"></head>", "koi8-r", true, "<head><meta charset=\"koi8-r\"></head>"},
        {"<head><meta charset=\"UTF-8\"></head>", "utf-8", false, "<head><meta charset=\"UTF-8\"></head>"},
        {"<html><head><title>x</title></head><body>y</body></html>", "windows-1252", true,
         "<html><head><title>x</title><META charset=windows-1252></head><body>y</body></html>"},
        {"<p>no head</p>", "utf-8", true, "<head><META charset=utf-8></head><p>no head</p>"},
        // A received name that is no token never enters the page.
        {"<p>x</p>", "utf-8\"><script>alert(1)</script>", false, "<p>x</p>"},
        {"<p>x</p>", "utf 8", false, "<p>x</p>"},
        {"<p>x</p>", "", false, "<p>x</p>"},
    };
    for (const auto& row : rows) {
        std::string html = row.html;
        EXPECT_EQ(DeclareCharset(html, row.charset), row.changed) << row.html << " " << row.charset;
        EXPECT_EQ(html, row.expected) << row.charset;
    }
}

// PointNameAt replaces the name in place wherever the same kind of quote stands directly on both
// sides, and returns how many it replaced. So mypic.png and the bare pic.png in the text stay as
// they are.
TEST(HTMLMailText, AnAttachmentNameInQuotesPointsAtItsFile)
{
    // In the second row the quote that closes the first name also opens the next, which gives 2.
    // In the third the last name opens with a single quote and closes with a double one, so the
    // count stops at 2. An empty name matches nothing, although two quotes could stand around it.
    const struct {
        const char* html;
        const char* name;
        int count;
        const char* expected;
    } rows[] = {
        {"<img src=\"pic.png\"><img src='pic.png'> pic.png <img src=\"mypic.png\">", "pic.png", 2,
         "<img src=\"U\"><img src='U'> pic.png <img src=\"mypic.png\">"},
        // Two names sharing a quote are both quoted names.
        {"<img src=\"pic.png\"pic.png\">", "pic.png", 2, "<img src=\"U\"U\">"},
        {"'pic.png'pic.png'pic.png\"", "pic.png", 2, "'U'U'pic.png\""},
        // A quote of one kind does not close a name opened by the other.
        {"\"pic.png' 'pic.png\"", "pic.png", 0, "\"pic.png' 'pic.png\""},
        {"\"pic.png", "pic.png", 0, "\"pic.png"},
        {"<img src=\"pic.png\">", "", 0, "<img src=\"pic.png\">"},
    };
    for (const auto& row : rows) {
        std::string html = row.html;
        EXPECT_EQ(PointNameAt(html, row.name, "U"), row.count) << row.html;
        EXPECT_EQ(html, row.expected);
    }
    // The URL holding the name is not searched again.
    std::string html = "<img src=\"pic.png\">";
    EXPECT_EQ(PointNameAt(html, "pic.png", "file:///att/7/pic.png"), 1);
    EXPECT_EQ(html, "<img src=\"file:///att/7/pic.png\">");
}

// The scheme is matched in any letter case and %20 is decoded to a space. An empty path means that
// the source names no local file, and a file address behind the blocking mark counts as such.
TEST(HTMLMailText, OnlyAFileAddressNamesAPictureFile)
{
    const struct {
        const char* src;
        const char* path;
    } rows[] = {
        {"file:///tmp/att/pic.png", "/tmp/att/pic.png"},
        {"FILE:///tmp/a%20b/pic.png", "/tmp/a b/pic.png"},
        {"ExternalImageBlocked\\file:///tmp/pic.png", ""},
        {"http://a/pic.png", ""},
        {"cid:part1@example.org", ""},
        {"pic.png", ""},
        {"data:image/png;base64,AAAA", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PictureSourcePath(row.src), row.path) << row.src;
}

// The line break pair and the single line feed each become one br, and the double quote is escaped
// along with the angle brackets and the ampersand.
TEST(HTMLMailText, PlainTextShowsAsTextNotAsMarkup)
{
    EXPECT_EQ(PlainTextAsHTML("a <b>&\"c\"\r\nnext\nlast"),
              "<html><body>a &lt;b&gt;&amp;&quot;c&quot;<br>next<br>last</body></html>");
    EXPECT_EQ(PlainTextAsHTML(""), "<html><body></body></html>");
}

constexpr const char* kCorpusTargets[] = {"htmlmailtext"};

// Holds no state: each corpus file is the parameter of a test of its own, so a failure names the
// file.
class HTMLMailTextCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(HTMLMailTextCorpus, GoesThroughCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    // The target serves as the folder name under the corpus directory. The bytes stay in a string
    // that outlives the call below, and its size is passed along, so zero bytes inside a file do
    // not cut it short.
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseHTMLMailText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, HTMLMailTextCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets)),
                         testsupport::CorpusFileName());

}  // namespace
