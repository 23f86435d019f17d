/*
 * Checks the conversion between HTML and the document model in both directions, and the
 * recognition of picture files from their bytes. Most reader tests feed a snippet to ReadHtml and
 * look at the plain text or at the format of single positions. The writer test starts from RTF,
 * checks pieces of the HTML and then reads that HTML back, so it depends on both readers as well.
 */
#include "platform/ter/terhtml.h"

#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"

#include <gtest/gtest.h>

namespace {

using namespace ter;

// Makes structure visible in a short string: paragraph ends become "\n", objects "[img]", and list
// labels are written out, so a numbered item reads "1.\tc". Without the labels the list rows could
// not tell a list from plain paragraphs.
std::string Plain(const CDocument& doc)
{
    SPlainTextOptions options;
    options.sParaEnd = "\n";
    options.sObject = "[img]";
    options.bLabels = true;
    return doc.GetPlainText(options);
}

struct HtmlCase {
    const char* name;
    std::string html;
    std::string text;
    friend void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }
};

class HtmlText : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlText, ReadsAsText)
{
    CDocument doc;
    ReadHtml(GetParam().html, doc);
    EXPECT_EQ(Plain(doc), GetParam().text);
}

// "blanksCollapse" drops blanks at the start of a paragraph but keeps one at its end. In "table"
// each cell ends a line and the row end adds an empty one. "latin1WithoutCharset" has a byte that
// is not valid UTF-8 by itself and must be taken as Latin-1, while "declaredCharset" goes by the
// meta tag.
INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlText,
    ::testing::Values(
        HtmlCase{"paragraphs", "<p>one</p><p>two</p>", "one\ntwo"},
        HtmlCase{"blanksCollapse", "<p>  a \n\t b  </p>", "a b "},
        HtmlCase{"preKeepsBlanks", "<pre>a  b\nc</pre>", "a  b\nc"},
        HtmlCase{"lineBreak", "<p>a<br>b</p>", "a\nb"},
        HtmlCase{"headAndScriptsAreNotText",
                 "<html><head><title>T</title><style>p{}</style><script>x()</script></head><body>b</body></html>", "b"},
        HtmlCase{"lists", "<ul><li>a</li><li>b</li></ul><ol><li>c</li><li>d</li></ol>",
                 "\xE2\x80\xA2\ta\n\xE2\x80\xA2\tb\n1.\tc\n2.\td"},
        HtmlCase{"table", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table><p>e</p>",
                 "a\nb\n\nc\nd\n\ne"},
        HtmlCase{"entities", "<p>&lt;&amp;&gt; caf&eacute; &#x416;</p>", "<&> caf\xC3\xA9 \xD0\x96"},
        HtmlCase{"latin1WithoutCharset", "<p>caf\xE9</p>", "caf\xC3\xA9"},
        HtmlCase{"declaredCharset", "<meta charset=\"windows-1251\"><p>\xCF\xF0</p>", "\xD0\x9F\xD1\x80"},
        HtmlCase{"linkWithoutTextShowsItsTarget", "<p><a href=\"http://x\"></a></p>", "http://x"},
        HtmlCase{"remoteImageGivesItsAltText", "<p><img src=\"http://e.org/a.png\" alt=\"pic\"></p>", "pic"},
        HtmlCase{"unclosedTags", "<p><b>bold<i>both", "boldboth"},
        HtmlCase{"notHtmlAtAll", "just text", "just text"},
        HtmlCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlReader, FormattingBecomesCharacterFormats)
{
    CDocument doc;
    // Each element holds one letter, so positions 0 to 6 pick out the elements in order; adding a
    // letter would shift the checks below.
    ReadHtml("<p><b>b</b><i>i</i><u>u</u><s>s</s><sup>p</sup>"
             "<span style=\"font-weight:bold; color:#ff0000; font-family:'Courier New', monospace; font-size:18pt\">x"
             "</span><font face=\"Arial\" color=\"blue\" size=\"5\">f</font></p>",
             doc);
    auto look = [&](std::size_t pos) { return doc.GetFormat(doc.GetFormatAt(pos)); };
    EXPECT_EQ(look(0).nStyle, TS_BOLD);
    EXPECT_EQ(look(1).nStyle, TS_ITALIC);
    EXPECT_EQ(look(2).nStyle, TS_ULINE);
    EXPECT_EQ(look(3).nStyle, TS_STRIKE);
    EXPECT_EQ(look(4).nStyle, TS_SUPSCR);
    CCharFormat x = look(5);
    EXPECT_EQ(x.nStyle, TS_BOLD);
    // 18pt is kept as 36 half points. The old size="5" of the font element below stands for 18pt
    // too and must give the same number.
    EXPECT_EQ(x.nHalfPoints, 36);
    ASSERT_NE(doc.FindFont(x.nFont), nullptr);
    // The first family in the list is taken, and its name is stored without the quotes.
    EXPECT_EQ(doc.FindFont(x.nFont)->sName, "Courier New");
    EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(x.nColor)].rgb, RGB(255, 0, 0));
    CCharFormat f = look(6);
    EXPECT_EQ(doc.FindFont(f.nFont)->sName, "Arial");
    EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(f.nColor)].rgb, RGB(0, 0, 255));
    EXPECT_EQ(f.nHalfPoints, 36);
}

TEST(HtmlReader, DataPicturesAndLinks)
{
    std::string png = testimages::MakePng(2, 3, 0, 0, 0);
    std::string encoded = testimages::Base64(png);
    CDocument doc;
    ReadHtml("<p>x <a href=\"http://a.b/?q=1&amp;r=2\"><img src=\"data:image/png;base64," + encoded +
                 "\" width=\"20\" height=\"30\"> text</a></p>",
             doc);
    EXPECT_EQ(Plain(doc), "x [img] text");
    ASSERT_EQ(doc.m_vObjects.size(), 1u);
    EXPECT_EQ(doc.m_vObjects[0].pict.sData, png);
    // The shown size comes from the attributes, not from the picture's own 2 by 3 pixels. A pixel
    // is 15 twips at 96 per inch, so 20 gives 300 and 30 gives 450.
    EXPECT_EQ(doc.m_vObjects[0].GetShownWidth(), 300);
    EXPECT_EQ(doc.m_vObjects[0].GetShownHeight(), 450);
    ASSERT_EQ(doc.m_vFields.size(), 1u);
    // The target must come out with &amp; decoded to a plain ampersand.
    EXPECT_EQ(doc.m_vFields[0].GetHyperlinkTarget(), "http://a.b/?q=1&r=2");
    EXPECT_EQ(doc.GetInsertField(3), 0);   // the picture is inside the link
    // The RTF it gives keeps the picture inside the link.
    CDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    EXPECT_EQ(Plain(back), Plain(doc));
    EXPECT_EQ(back.m_vObjects.size(), 1u);
    EXPECT_EQ(back.m_vFields.size(), 1u);
}

TEST(HtmlReader, DeepNestingIsCutNotFollowed)
{
    std::string html;
    // The spans are left open on purpose, so each one nests a level deeper. A reader that recursed
    // without a limit could run out of stack.
    for (int i = 0; i < 5000; ++i)
        html += "<span>";
    html += "deep";
    CDocument doc;
    ReadHtml(html, doc);   // must return
    // Either outcome is accepted: the four letters of "deep" may survive or be dropped with the
    // levels that are cut.
    EXPECT_LE(doc.GetPlainText().size(), 4u);
}

TEST(HtmlWriter, WritesPagesReadBackAlike)
{
    CDocument doc;
    // One document covers alignment, bold, a colour, characters that HTML must escape, a list
    // label, a table row and hidden text.
    ASSERT_TRUE(ReadRtf("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\qc {\\b bold} {\\cf1 green} <x>&\\par "
                        "{\\listtext \\'95\\tab}item\\par\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row\\pard "
                        "{\\v hidden}shown}",
                        doc));
    std::string html = WriteHtml(doc);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("text-align:center"), std::string::npos);
    EXPECT_NE(html.find("<b>bold</b>"), std::string::npos);
    EXPECT_NE(html.find("color:#008000"), std::string::npos);
    EXPECT_NE(html.find("&lt;x&gt;&amp;"), std::string::npos);
    // Text marked \v is left out of the page altogether and not just styled as invisible, so it
    // does not come back on reading either.
    EXPECT_EQ(html.find("hidden"), std::string::npos);
    EXPECT_NE(html.find("<table"), std::string::npos);
    CDocument back;
    ReadHtml(html, back);
    EXPECT_EQ(Plain(back), "bold green <x>&\n\xE2\x80\xA2\titem\na\nb\n\nshown");
}

TEST(PictureFiles, FormatsAndSizesFromTheBytes)
{
    std::string png = testimages::MakePng(7, 5, 1, 1, 1);
    EXPECT_EQ(DetectPictureFormat(png), EPictFormat::Png);
    int w = 0, h = 0;
    ASSERT_TRUE(GetPictureSize(EPictFormat::Png, png, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    // A BMP file becomes a device-independent bitmap and back.
    std::string bmp = "BM";
    // Appends the low byte first, as BMP requires: 58 becomes 3A 00 00 00.
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(static_cast<char>(v >> (8 * i)));
    };
    // A file header of 14 bytes, an info header of 40 and one row of 4 bytes make 58. The pixels
    // begin right after both headers, at 54.
    le32(14 + 40 + 4);
    le32(0);
    le32(54);
    le32(40);
    le32(1);
    le32(1);
    // The explicit length is needed because the bytes include zeros, where a plain literal would
    // end. These are two 16-bit values, 1 plane and 24 bits per pixel.
    bmp += std::string("\x01\x00\x18\x00", 4);
    le32(0);
    le32(4);
    le32(0);
    le32(0);
    le32(0);
    le32(0);
    // One pixel of three bytes, with a fourth because BMP rows are padded to a multiple of four.
    bmp += std::string("\x10\x20\x30\x00", 4);
    CPicture pict;
    ASSERT_TRUE(MakePicture(bmp, pict));
    EXPECT_EQ(pict.eFormat, EPictFormat::Dib);
    EXPECT_EQ(pict.nPicW, 1);
    std::string file, extension;
    ASSERT_TRUE(GetPictureFile(pict, file, extension));
    EXPECT_EQ(extension, ".bmp");
    // Byte for byte equality means the file header is rebuilt with the same size and pixel offset.
    EXPECT_EQ(file, bmp);
    EXPECT_EQ(DetectPictureFormat("GIF89a......"), EPictFormat::Gif);
    // Being recognised is not enough: GIF is detected, yet it cannot be made into a picture for
    // the document.
    EXPECT_FALSE(MakePicture("GIF89a......", pict));
    EXPECT_EQ(DetectPictureFormat("not a picture"), EPictFormat::None);
    // A byte order mark and blanks before the first tag must not hide the page, while a lone "<"
    // in ordinary text must not pass for one.
    EXPECT_TRUE(LooksLikeHtml("\xEF\xBB\xBF <!DOCTYPE html><p>"));
    EXPECT_FALSE(LooksLikeHtml("a < b"));
}

}  // namespace
