/*
 * Converts RTF to HTML and back, through byte buffers and strings, and checks the text, the markup
 * and the picture files that result. Helpers build an RTF document around a generated PNG, move
 * strings in and out of buffers and list a folder, so a test can compare the output with what is
 * on disk. The converter keeps the picture list of its last conversion, which is why the count and
 * path queries follow a successful call on the same object. One parameterized test repeats a
 * conversion while file operations fail and holds folder, list and HTML against each other.
 */
#include "corestore/texts/RTFHtmlConverter.h"

#include "corestore/tests/support/LogCapture.h"
#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A folder that can't be opened gives an empty list, just like an empty one. Names starting with a
// dot are left out, which drops "." and ".." too, and sorting removes the dependence on readdir's
// unspecified order.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// No closing zero is added: "plain words" asks for exactly 11 bytes. The converter therefore has
// to go by the buffer's size on input, while its outputs do carry a zero.
CRowBytes Bytes(const std::string& text)
{
    CRowBytes bytes;
    bytes.AllocBuffer(static_cast<DWORD>(text.size()));
    std::memcpy(bytes.GetBuffer(), text.data(), text.size());
    return bytes;
}

std::string Text(const CRowBytes& bytes)
{
    // Outputs end with a zero after their length.
    EXPECT_GT(bytes.GetBufferSize(), 0u);
    EXPECT_EQ(bytes.GetBuffer()[bytes.GetBufferSize() - 1], 0);
    // The buffer size counts the closing zero, so one is taken off: a 5-byte buffer gives back 4
    // characters.
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize() - 1);
}

// The goal sizes are in twips, 15 to a pixel: 5 by 4 pixels become 75 by 60. They stay fixed even
// where a test passes a 2 by 2 or 3 by 3 image. The words around the picture let tests check that
// the text on both sides survives.
std::string PictureRtf(const std::string& png)
{
    return "{\\rtf1\\ansi before {\\pict\\pngblip\\picw5\\pich4\\picwgoal75\\pichgoal60 " + testimages::Hex(png) + "} after\\par}";
}

TEST(RTFHtmlConverter, PictureGoesIntoTheFolderAndTheImgRefersToIt)
{
    std::string folder = testsupport::MakeTempFolder("pictures");
    CRowBytes buffer = Bytes(PictureRtf(testimages::MakePng(5, 4, 255, 0, 0)));
    CRTFHtmlConverter converter;
    ASSERT_TRUE(converter.RTFToHtml(buffer, folder.c_str()));
    std::string html = Text(buffer);

    DWORD count = 0;
    ASSERT_TRUE(converter.GetPictureCount(count));
    ASSERT_EQ(count, 1u);
    std::string path;
    ASSERT_TRUE(converter.GetPictureName(0, path));
    ASSERT_EQ(FilesIn(folder).size(), 1u);
    EXPECT_EQ(path, folder + "/" + FilesIn(folder)[0]);
    int width = 0, height = 0;
    ASSERT_TRUE(testimages::ReadPng(testsupport::ReadFile(path), width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
    // The list holds full paths but the HTML holds the bare file name, so the page finds its
    // pictures only when it is read relative to that folder.
    std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_NE(html.find("<img src=\"" + name + "\""), std::string::npos) << html;
    EXPECT_NE(html.find("before"), std::string::npos);
    EXPECT_NE(html.find("after"), std::string::npos);
    // Indexes start at zero, so with one picture 1 is already past the end and gives false.
    EXPECT_FALSE(converter.GetPictureName(1, path));

    // The next conversion ends that session; with no pictures it lists none.
    CRowBytes plain = Bytes("{\\rtf1 no pictures}");
    ASSERT_TRUE(converter.RTFToHtml(plain, folder.c_str()));
    ASSERT_TRUE(converter.GetPictureCount(count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(converter.GetPictureName(0, path));
}

TEST(RTFHtmlConverter, EmptyFolderMeansThePrivateTemporaryFolder)
{
    CRowBytes buffer = Bytes(PictureRtf(testimages::MakePng(2, 2, 0, 0, 255)));
    CRTFHtmlConverter converter;
    ASSERT_TRUE(converter.RTFToHtml(buffer, ""));
    std::string path;
    ASSERT_TRUE(converter.GetPictureName(0, path));
    std::string temp;
    CRTFHtmlConverter::GetDefaultDownloadDir(temp);
    EXPECT_EQ(temp, xdg::GetPrivateTempFolder());
    // Searching backwards from position 0 can match only there, so a result of 0 means the path
    // begins with the temporary folder.
    EXPECT_EQ(path.rfind(temp + "/", 0), 0u) << path;
}

TEST(RTFHtmlConverter, PicturesOfTwoConversionsDoNotOverwriteEachOther)
{
    std::string folder = testsupport::MakeTempFolder("pictures");
    std::string first, second;
    {
        // This converter is gone before the second one starts, so its file must outlive it and the
        // second must pick a name not yet taken in the folder.
        CRTFHtmlConverter converter;
        CRowBytes a = Bytes(PictureRtf(testimages::MakePng(3, 3, 1, 2, 3)));
        ASSERT_TRUE(converter.RTFToHtml(a, folder.c_str()));
        ASSERT_TRUE(converter.GetPictureName(0, first));
    }
    CRTFHtmlConverter converter;
    CRowBytes b = Bytes(PictureRtf(testimages::MakePng(3, 3, 4, 5, 6)));
    ASSERT_TRUE(converter.RTFToHtml(b, folder.c_str()));
    ASSERT_TRUE(converter.GetPictureName(0, second));
    EXPECT_NE(first, second);
    EXPECT_EQ(FilesIn(folder).size(), 2u);
}

// The picture's creation and its write failing in turn, once and for good.
class RTFHtmlConverterFaults : public ::testing::TestWithParam<testsupport::EFailure> {};

TEST_P(RTFHtmlConverterFaults, APictureIsWrittenWholeOrLeavesNothingAndTheTextStays)
{
    const std::string folder = testsupport::MakeTempFolder("pictures");
    // A failed ASSERT inside the lambda leaves the lambda, not the test, so the messages carry n
    // to show which run broke.
    int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // The runs share one folder. A picture left from an earlier run would make the file count
        // differ from the converter's own, so the folder is emptied before the failing file system
        // is put in place.
        for (const std::string& name : FilesIn(folder))
            std::remove((folder + "/" + name).c_str());
        CRowBytes buffer = Bytes(PictureRtf(testimages::MakePng(5, 4, 255, 0, 0)));
        CRTFHtmlConverter converter;
        {
            // The failures last just for this block; listing the folder and reading the picture
            // back below must work normally.
            testsupport::CInstalledFileSystem installed(fs);
            // A picture that can't be stored doesn't fail the conversion: the result is still true
            // and the text is still there.
            ASSERT_TRUE(converter.RTFToHtml(buffer, folder.c_str())) << "run " << n;
        }
        const std::string html = Text(buffer);
        EXPECT_NE(html.find("after"), std::string::npos) << "run " << n;
        DWORD count = 0;
        ASSERT_TRUE(converter.GetPictureCount(count));
        // A half-written file left behind would show here as one file against a count of zero.
        ASSERT_EQ(FilesIn(folder).size(), count) << "run " << n;
        if (count == 1) {
            int width = 0, height = 0;
            EXPECT_TRUE(testimages::ReadPng(testsupport::ReadFile(folder + "/" + FilesIn(folder)[0]), width, height))
                << "run " << n;
            EXPECT_NE(html.find("<img src=\"" + FilesIn(folder)[0] + "\""), std::string::npos) << "run " << n;
        } else {
            // Without a stored picture the HTML must not refer to one, or the page would show a
            // broken image.
            EXPECT_EQ(html.find("<img"), std::string::npos) << "run " << n << ": " << html;
        }
    });
    // The number of runs depends on how many file steps the conversion takes, so a step added to
    // or dropped from picture writing shows up here.
    EXPECT_EQ(runs, 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, RTFHtmlConverterFaults, testsupport::BothFailures(), testsupport::FailureName);

TEST(RTFHtmlConverter, TextFormKeepsFormattingAndLinks)
{
    // Colour 1 is the red entry because the bare semicolon opening the table is entry 0, the
    // default colour. The escaped byte e9 is an accented e in the ANSI code page and must come out
    // as the two UTF-8 bytes C3 A9.
    std::string text =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 "
        "{\\b bold} {\\i it} {\\cf1 red} <&> caf\\'e9 {\\field{\\*\\fldinst HYPERLINK \"http://example.org/x?a=1&b=2\"}"
        "{\\fldrslt site}}\\par\\trowd\\cellx1000\\cellx2000 c1\\cell c2\\cell\\row}";
    CRTFHtmlConverter converter;
    ASSERT_TRUE(converter.RTFToHtml(text, testsupport::MakeTempFolder("pictures").c_str()));
    EXPECT_NE(text.find("<b>bold</b>"), std::string::npos) << text;
    EXPECT_NE(text.find("<i>it</i>"), std::string::npos);
    EXPECT_NE(text.find("color:#ff0000"), std::string::npos);
    EXPECT_NE(text.find("&lt;&amp;&gt; caf\xC3\xA9"), std::string::npos);
    // The ampersand in the address is escaped inside the attribute as well, as it is in the text.
    EXPECT_NE(text.find("<a href=\"http://example.org/x?a=1&amp;b=2\">"), std::string::npos);
    EXPECT_NE(text.find("font-family:'Arial'"), std::string::npos);
    EXPECT_NE(text.find("<td>"), std::string::npos);
    EXPECT_NE(text.find("c2"), std::string::npos);
    // The string form holds no zero at all, unlike the byte form, whose size includes one.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(RTFHtmlConverter, EmptyTextIsTrueAndStaysEmpty)
{
    testsupport::CLogCapture log;
    std::string text;
    CRTFHtmlConverter converter;
    EXPECT_TRUE(converter.RTFToHtml(text, ""));
    EXPECT_TRUE(text.empty());
    // The assertion is matched by the text of its expression, so renaming that parameter in the
    // converter breaks this check. An empty input is reported in the log although the call returns
    // true.
    EXPECT_TRUE(log.HasAssertion("0 < csBuffer.size()"));
}

TEST(RTFHtmlConverter, HtmlBecomesRtfWithItsDataPicturesAsFiles)
{
    std::string folder = testsupport::MakeTempFolder("pictures");
    std::string png = testimages::MakePng(6, 2, 9, 9, 9);
    std::string encoded = testimages::Base64(png);
    std::string html = "<html><body><p>One <b>two</b></p><p><img src=\"data:image/png;base64," + encoded +
                       "\"></p><ul><li>item</li></ul><p><a href=\"http://x.org\">link</a></p></body></html>";
    CRTFHtmlConverter converter;
    CRowBytes rtf;
    ASSERT_TRUE(converter.HTMLToRtf(html.c_str(), rtf, folder.c_str()));
    std::string out = Text(rtf);
    DWORD count = 0;
    ASSERT_TRUE(converter.GetPictureCount(count));
    ASSERT_EQ(count, 1u);
    std::string path;
    ASSERT_TRUE(converter.GetPictureName(0, path));
    // The stored file equals the decoded Base64 data byte for byte, so the picture is not encoded
    // anew on its way.
    EXPECT_EQ(testsupport::ReadFile(path), png);
    // The RTF shows the picture and names its file.
    ter::CDocument doc;
    // Reading the RTF back checks what it means instead of how it is spelled, so the writer may
    // change its layout without breaking the test.
    ASSERT_TRUE(ter::ReadRtf(out, doc));
    ASSERT_EQ(doc.m_vObjects.size(), 1u);
    EXPECT_EQ(doc.m_vObjects[0].pict.sData, png);
    EXPECT_EQ(doc.m_vObjects[0].sFilePath, path);
    ter::SPlainTextOptions options;
    options.bLabels = true;
    options.sParaEnd = "\n";
    // Traced by paragraph: "One two", then an empty line for the paragraph holding just the
    // picture, then the bullet and tab that bLabels adds before "item", then the link text. The
    // last paragraph gets no end mark.
    EXPECT_EQ(doc.GetPlainText(options), "One two\n\n\xE2\x80\xA2\titem\nlink");
    ASSERT_EQ(doc.m_vFields.size(), 1u);
    EXPECT_EQ(doc.m_vFields[0].GetHyperlinkTarget(), "http://x.org");
}

// A page may name files of its own folder, and nothing else.
TEST(RTFHtmlConverter, HtmlPicturesComeOnlyFromThePictureFolder)
{
    std::string folder = testsupport::MakeTempFolder("pictures");
    std::string outside = testsupport::MakeTempFolder("outside");
    testsupport::WriteFile(folder + "/inside.png", testimages::MakePng(1, 1, 1, 1, 1));
    testsupport::WriteFile(outside + "/secret.png", testimages::MakePng(1, 1, 2, 2, 2));
    // Four sources are tried: a name in the folder, an absolute path outside it, a climb through
    // ".." and a web address. The third reaches the outside folder when both temporary folders
    // share a parent. Only the first may be taken.
    std::string html = "<p><img src=\"inside.png\"><img src=\"" + outside + "/secret.png\" alt=\"[secret]\">"
                       "<img src=\"../" + outside.substr(outside.find_last_of('/') + 1) + "/secret.png\">"
                       "<img src=\"http://example.org/remote.png\" alt=\"[remote]\"></p>";
    CRTFHtmlConverter converter;
    CRowBytes rtf;
    ASSERT_TRUE(converter.HTMLToRtf(html.c_str(), rtf, folder.c_str()));
    DWORD count = 0;
    ASSERT_TRUE(converter.GetPictureCount(count));
    ASSERT_EQ(count, 1u);
    std::string path;
    ASSERT_TRUE(converter.GetPictureName(0, path));
    // A file the page names in the folder joins the picture list under its own name.
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "inside.png");
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(Text(rtf), doc));
    EXPECT_EQ(doc.m_vObjects.size(), 1u);
    // A refused picture leaves its alternative text in its place. The one with ".." has none and
    // so adds nothing, and neither does the accepted picture.
    EXPECT_EQ(doc.GetPlainText(), "[secret][remote]");
}

TEST(RTFHtmlConverter, NullHtmlAndQueriesWithoutSessionFail)
{
    testsupport::CLogCapture log;
    CRTFHtmlConverter converter;
    CRowBytes rtf;
    EXPECT_FALSE(converter.HTMLToRtf(nullptr, rtf, ""));
    EXPECT_TRUE(log.HasAssertion("sHTML"));
    DWORD count = 0;
    // Before any successful conversion the count query fails, which differs from a conversion
    // without pictures, where it succeeds and gives 0.
    EXPECT_FALSE(converter.GetPictureCount(count));
    std::string name;
    EXPECT_FALSE(converter.GetPictureName(0, name));
    EXPECT_TRUE(log.HasAssertion("0 != m_dwSessionId"));
}

TEST(RTFHtmlConverter, BytesThatAreNotRtfFail)
{
    testsupport::CLogCapture log;
    CRowBytes buffer = Bytes("plain words");
    CRTFHtmlConverter converter;
    // Input that isn't RTF is refused with false and a logged assertion; it is not passed through
    // as plain text.
    EXPECT_FALSE(converter.RTFToHtml(buffer, testsupport::MakeTempFolder("p").c_str()));
    EXPECT_TRUE(log.HasAssertion("hGlobal"));
}

TEST(RTFHtmlConverter, InPlaceHtmlBufferBecomesRtf)
{
    CRowBytes buffer = Bytes("<p>Hello <i>world</i></p>");
    CRTFHtmlConverter converter;
    // This overload reads the HTML from the buffer and puts the RTF into the same one, so the
    // caller's HTML is gone afterwards.
    ASSERT_TRUE(converter.HTMLToRtf(buffer, testsupport::MakeTempFolder("p").c_str()));
    std::string rtf = Text(buffer);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The space after the control word ends it and is not part of the text, so "world" follows
    // directly in italics.
    EXPECT_NE(rtf.find("\\i world"), std::string::npos) << rtf;
}

}  // namespace
