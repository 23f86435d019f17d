// The engine against real producers and readers of RTF: LibreOffice writes
// RTF of documents made here and exports their text; the engine's text of
// that RTF must have the same words in the same order, and so must
// LibreOffice's and unrtf's text of the RTF the engine writes. Differences
// known today are counted in a record, so that a regression and a silent
// fix both show.
#include "platform/rtfshift/rtfshift.h"
#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Decides what counts as part of a word when the texts of different tools are compared.
// Punctuation, bullets and other symbols separate words, so tools that render them differently
// still agree.
bool IsWordChar(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    // Drops U+2000 to U+2BFF (punctuation, currency, arrows, symbols; € is U+20AC), the private
    // use area where symbol fonts keep their bullets, and U+FE00 to U+FEFF. The last bound also
    // removes every plane above U+FFFF, so the emoji U+1F600 is no word, while 日本語 is one.
    return !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0xE000 && c <= 0xF8FF) && !(c >= 0xFE00 && c <= 0xFEFF) &&
           c < 0xFFF0;
}

// Cuts the text at each character IsWordChar refuses, so runs of blanks and punctuation make no
// empty words. "Grüße naïve café ½ €" gives three words, an empty text none.
std::vector<std::string> Words(const std::string& utf8)
{
    std::vector<std::string> words;
    std::string current;
    // The loop has no step of its own: DecodeUtf8 moves pos past the character it reads.
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, pos);
        if (IsWordChar(c)) {
            AppendUtf8(current, c);
        } else if (!current.empty()) {
            words.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        words.push_back(current);
    return words;
}

// What a reader that knows only Latin-1 shows: other characters as '?'.
std::string FoldToLatin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, pos);
        // The '?' is a separator to Words, so a Greek or Cyrillic word disappears whole from the
        // folded list, while "Grüße" stays because its letters lie below U+0100.
        if (c < 0x100)
            AppendUtf8(out, c);
        else
            out.push_back('?');
    }
    return out;
}

std::string Latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    // The byte has to be unsigned: as a signed char, 0xFC for ü would be negative and turn into a
    // huge code point.
    for (unsigned char b : bytes)
        AppendUtf8(out, b);
    return out;
}

// Wraps a body in a single-file ODF text with a bold style "B" and a numbered list style "N",
// which the bodies refer to by name. The body goes in as it is, so it has to be well-formed XML.
std::string FlatOdt(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:automatic-styles>"
           "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
           "</style:style>"
           "<text:list-style style:name=\"N\"><text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
           "style:num-format=\"1\"/></text:list-style>"
           "</office:automatic-styles><office:body><office:text>" +
           body + "</office:text></office:body></office:document>";
}

// The documents, by name.
std::map<std::string, std::string> Documents()
{
    std::string png = testimages::Base64(testimages::MakePng(6, 4, 20, 120, 220));
    // The keys become file names in unquoted shell commands, so they have to be plain words
    // without blanks. In the nonascii text the literal is split before "e" because the escape \x9F
    // would otherwise take the e as a further hex digit.
    return {
        {"bold", FlatOdt("<text:p>Plain start <text:span text:style-name=\"B\">bold words</text:span> end.</text:p>"
                         "<text:p>Second <text:span text:style-name=\"B\">strong</text:span> line</text:p>")},
        {"list", FlatOdt("<text:p>Before the list</text:p>"
                         "<text:list><text:list-item><text:p>first bullet</text:p></text:list-item>"
                         "<text:list-item><text:p>second bullet</text:p></text:list-item></text:list>"
                         "<text:list text:style-name=\"N\"><text:list-item><text:p>numbered one</text:p>"
                         "</text:list-item><text:list-item><text:p>numbered two</text:p></text:list-item></text:list>"
                         "<text:p>After the list</text:p>")},
        {"table", FlatOdt("<text:p>Above</text:p><table:table><table:table-column table:number-columns-repeated=\"2\"/>"
                          "<table:table-row><table:table-cell><text:p>north west</text:p></table:table-cell>"
                          "<table:table-cell><text:p>north east</text:p></table:table-cell></table:table-row>"
                          "<table:table-row><table:table-cell><text:p>south west</text:p></table:table-cell>"
                          "<table:table-cell><text:p>south east</text:p><text:p>second paragraph</text:p>"
                          "</table:table-cell></table:table-row></table:table><text:p>Below</text:p>")},
        {"picture", FlatOdt("<text:p>Picture <draw:frame svg:width=\"2cm\" svg:height=\"1.3cm\" "
                            "text:anchor-type=\"as-char\"><draw:image><office:binary-data>" + png +
                            "</office:binary-data></draw:image></draw:frame> after</text:p>")},
        {"nonascii", FlatOdt("<text:p>Gr\xC3\xBC\xC3\x9F" "e na\xC3\xAFve caf\xC3\xA9 \xC2\xBD \xE2\x82\xAC</text:p>"
                             "<text:p>\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                             "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                             "\xF0\x9F\x98\x80 end</text:p>")},
        {"link", FlatOdt("<text:p>See <text:a xlink:type=\"simple\" xlink:href=\"http://example.org/page\">the "
                         "site</text:a> now</text:p>")},
    };
}

// Zero means that the command succeeded; one stopped by timeout gives a non-zero status too, so
// callers compare with 0 only.
int RunCommand(const std::string& command)
{
    return std::system(command.c_str());
}

bool HaveTool(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0;
}

// Asks for the list labels and leaves hidden text out. Without a separator between paragraphs, the
// last word of one would join the first of the next. A failed read is recorded with EXPECT, since
// ASSERT cannot be used in a function that returns a value.
std::string EngineText(const std::string& rtf)
{
    ter::CDocument doc;
    EXPECT_TRUE(ter::ReadRtf(rtf, doc));
    ter::SPlainTextOptions options;
    options.sParaEnd = "\n";
    options.bLabels = true;
    options.bHidden = false;
    return doc.GetPlainText(options);
}

// unrtf's text without its banner, its picture lines and the names of the
// picture files it writes.
std::string UnrtfText(const std::string& folder, const std::string& rtfPath)
{
    std::string out = folder + "/unrtf.out";
    // unrtf runs inside the folder because its picture files land in the current directory. On
    // failure the returned words match no document, so the comparing test fails and shows the
    // reason.
    if (RunCommand("cd " + folder + " && timeout 60 unrtf --text " + rtfPath + " > " + out + " 2>/dev/null") != 0)
        return "unrtf failed";
    std::istringstream lines(Latin1ToUtf8(testsupport::ReadFile(out)));
    std::string text, line;
    bool bBody = false;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests only the start of the line. The dashed line ends the banner,
        // and what stands before it is skipped.
        if (line.rfind("-----------------", 0) == 0) {
            bBody = true;
            continue;
        }
        if (!bBody)
            continue;
        // Its notes ("### picture data found, ...") run to the line's end.
        line = line.substr(0, line.find("###"));
        std::string kept;
        std::istringstream tokens(line);
        std::string token;
        // A token goes only if it starts with "pict" and has a dot, as "pict1.png" would; the
        // document's own word "Picture" has a capital and stays.
        while (tokens >> token)
            if (!(token.rfind("pict", 0) == 0 && token.find('.') != std::string::npos))
                kept += token + " ";
        text += kept + "\n";
    }
    return text;
}

struct SKnown {
    int nEngineMissing = 0;     // words of LibreOffice's text the engine does not give
    int nEngineExtra = 0;       // words the engine gives beyond them
};

// Words of b that a does not have at the same place, by a longest common
// subsequence; gives (missing from b, extra in b).
std::pair<int, int> WordDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // lcs[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 for the empty tails, and both loops run downwards because a
    // cell needs its neighbours at i + 1 and j + 1.
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    // With a = {north, west, end} and b = {north, east, end} two words are common, giving {1, 1}:
    // a replaced word counts once on each side.
    int common = lcs[0][0];
    return {static_cast<int>(a.size()) - common, static_cast<int>(b.size()) - common};
}

// A word holds no blank, so two joined strings are equal exactly when the lists are, and a failure
// shows both texts in full.
std::string Join(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += w + " ";
    return out;
}

// The conversions happen once for the suite, and the tests then read the shared folder: lo holds
// LibreOffice's RTF, lotext its text, ours the engine's RTF and ourstext LibreOffice's text of
// that.
class LibreOfficeInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pFolder = new std::string(testsupport::MakeTempFolder("interop"));
        const std::string& f = *s_pFolder;
        std::string sources;
        for (const auto& [name, body] : Documents()) {
            testsupport::WriteFile(f + "/" + name + ".fodt", body);
            sources += " " + f + "/" + name + ".fodt";
        }
        // LibreOffice keeps its profile under HOME, which the test main made private.
        s_bConverted = HaveTool("/usr/bin/soffice") &&
                       RunCommand("cd " + f + " && timeout 300 soffice --headless --convert-to rtf --outdir " + f + "/lo" +
                           sources + " >/dev/null 2>&1") == 0 &&
                       RunCommand("cd " + f + " && timeout 300 soffice --headless --convert-to \"txt:Text (encoded):UTF8\""
                           " --outdir " + f + "/lotext" + sources + " >/dev/null 2>&1") == 0;
        // The flag stays false, and SetUp then fails each test with a message before it can look
        // for files that were not made.
        if (!s_bConverted)
            return;
        // The engine's own RTF of each, and LibreOffice's text of that.
        RunCommand("mkdir -p " + f + "/ours");
        std::string ours;
        for (const auto& [name, body] : Documents()) {
            // The engine's RTF is a round trip: LibreOffice's RTF is read and written again, so
            // ours carries the losses of reader and writer alike. The read's result is not looked
            // at here; EngineText checks it for the same files.
            ter::CDocument doc;
            std::string rtf = testsupport::ReadFile(f + "/lo/" + name + ".rtf");
            ter::ReadRtf(rtf, doc);
            testsupport::WriteFile(f + "/ours/" + name + ".rtf", ter::WriteRtf(doc));
            ours += " " + f + "/ours/" + name + ".rtf";
        }
        s_bConverted = RunCommand("cd " + f + " && timeout 300 soffice --headless --convert-to \"txt:Text (encoded):UTF8\""
                           " --outdir " + f + "/ourstext" + ours + " >/dev/null 2>&1") == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_pFolder;
        s_pFolder = nullptr;
    }

    // A fatal failure here keeps the test body from running, so a machine without the tools fails
    // and does not skip.
    void SetUp() override
    {
        ASSERT_TRUE(HaveTool("/usr/bin/soffice")) << "libreoffice-writer-nogui is not installed";
        ASSERT_TRUE(HaveTool("/usr/bin/unrtf")) << "unrtf is not installed";
        ASSERT_TRUE(s_bConverted) << "LibreOffice could not convert the documents";
    }

    static std::string Folder() { return *s_pFolder; }

    static std::string* s_pFolder;
    static bool s_bConverted;
};

std::string* LibreOfficeInterop::s_pFolder = nullptr;
bool LibreOfficeInterop::s_bConverted = false;

// Known differences, per document (none so far).
const std::map<std::string, SKnown> kKnown = {};

TEST_F(LibreOfficeInterop, EngineReadsLibreOfficesRtfWithItsWords)
{
    for (const auto& [name, body] : Documents()) {
        SCOPED_TRACE(name);
        std::string rtf = testsupport::ReadFile(Folder() + "/lo/" + name + ".rtf");
        std::vector<std::string> theirs = Words(testsupport::ReadFile(Folder() + "/lotext/" + name + ".txt"));
        std::vector<std::string> ours = Words(EngineText(rtf));
        // Two empty lists would agree, so an empty export has to fail here.
        ASSERT_FALSE(theirs.empty());
        auto [missing, extra] = WordDifferences(theirs, ours);
        SKnown known = kKnown.count(name) ? kKnown.at(name) : SKnown();
        EXPECT_EQ(missing, known.nEngineMissing) << "LibreOffice: " << Join(theirs) << "\nengine: " << Join(ours);
        EXPECT_EQ(extra, known.nEngineExtra) << "LibreOffice: " << Join(theirs) << "\nengine: " << Join(ours);
    }
}

// Both sides are texts exported by LibreOffice, one from the ODF source and one from the engine's
// RTF, so the engine's own text extraction plays no part.
TEST_F(LibreOfficeInterop, LibreOfficeReadsTheEnginesRtfWithTheSameWords)
{
    for (const auto& [name, body] : Documents()) {
        SCOPED_TRACE(name);
        std::vector<std::string> original = Words(testsupport::ReadFile(Folder() + "/lotext/" + name + ".txt"));
        std::vector<std::string> again = Words(testsupport::ReadFile(Folder() + "/ourstext/" + name + ".txt"));
        EXPECT_EQ(Join(again), Join(original));
    }
}

TEST_F(LibreOfficeInterop, UnrtfAgreesOnTheWords)
{
    for (const auto& [name, body] : Documents()) {
        SCOPED_TRACE(name);
        std::string engine = EngineText(testsupport::ReadFile(Folder() + "/lo/" + name + ".rtf"));
        // unrtf's output is taken as Latin-1, so the engine's text is folded likewise before it is
        // split; otherwise the Greek, Cyrillic and Japanese words would be expected too.
        std::vector<std::string> expected = Words(FoldToLatin1(engine));
        std::vector<std::string> ofOurs = Words(UnrtfText(Folder(), Folder() + "/ours/" + name + ".rtf"));
        std::vector<std::string> ofTheirs = Words(UnrtfText(Folder(), Folder() + "/lo/" + name + ".rtf"));
        EXPECT_EQ(Join(ofOurs), Join(expected));
        EXPECT_EQ(Join(ofTheirs), Join(expected));
    }
}

TEST_F(LibreOfficeInterop, PictureOfLibreOfficeIsReadAndWrittenBack)
{
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(testsupport::ReadFile(Folder() + "/lo/picture.rtf"), doc));
    ASSERT_EQ(doc.m_vObjects.size(), 1u);
    const ter::CPicture& pict = doc.m_vObjects[0].pict;
    ASSERT_EQ(pict.eFormat, ter::EPictFormat::Png);
    int width = 0, height = 0;
    // LibreOffice's copy is checked by decoding and not by its bytes: the size has to be that of
    // the 6 by 4 picture put in.
    ASSERT_TRUE(testimages::ReadPng(pict.sData, width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(testsupport::ReadFile(Folder() + "/ours/picture.rtf"), back));
    ASSERT_EQ(back.m_vObjects.size(), 1u);
    // The engine has to leave the picture as it is: what it read and wrote again is compared byte
    // for byte.
    EXPECT_EQ(back.m_vObjects[0].pict.sData, pict.sData);
    EXPECT_EQ(back.m_vObjects[0].sAlternative, doc.m_vObjects[0].sAlternative);
}

}  // namespace
