/*
 * Most tests here parse RTF into a CDocument, write it with WriteRtf, parse the result again and
 * expect the second document to match the first. Plain and Looks reduce a document to text and to
 * a list of per-character strings, so comparisons do not depend on table numbering or on how runs
 * are split. Some tests also write twice and compare bytes, which shows that the output has
 * settled. Parameterized suites run one such body over many short inputs: encodings, damaged
 * files, section words and character borders. Two tests build the document by other means and
 * start from the writer, and a few bound what the reader keeps or refuses.
 */
#include "platform/ter/terrtf.h"

#include "platform/rtfshift/rtfshift.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/tests/testimages.h"

#include <gtest/gtest.h>

namespace {

using namespace ter;

// Objects appear as "[obj]", so one that is lost or moved changes the text, and bLabels adds list
// labels, such as the middle dot and tab before "first item". The one-character paragraph end
// replaces the default "\r\n" that other tests expect.
std::string Plain(const CDocument& doc)
{
    SPlainTextOptions options;
    options.sParaEnd = "\n";
    options.sObject = "[obj]";
    options.bLabels = true;
    return doc.GetPlainText(options);
}

// Each position's look: font name, size, style bits, colour; objects by
// their format and bytes.
std::vector<std::string> Looks(const CDocument& doc)
{
    std::vector<std::string> out;
    for (const CParagraph& para : doc.m_vParas) {
        for (const CRun& run : para.vRuns) {
            // Raw runs give no entry, so a raw run that was lost or moved does not show up in this
            // list. Their content has to be checked in the written RTF, as the round trip test
            // does with its list of kept strings.
            if (run.eKind == ERunKind::Raw)
                continue;
            const CCharFormat& f = doc.GetFormat(run.nFormat);
            // A negative font number means the document's default font. The look holds the font's
            // name and not its number, so a writer that renumbers the font table still compares
            // equal; a font that is not found gives "-".
            const CFontDef* font = doc.FindFont(f.nFont < 0 ? doc.m_nDefaultFont : f.nFont);
            // The TS_PICT bit is masked out, so a difference in that bit alone does not count as a
            // different look.
            std::string look = (font ? font->sName : std::string("-")) + "/" + std::to_string(f.nHalfPoints) + "/" +
                               std::to_string(f.nStyle & ~TS_PICT) + "/";
            // The colour is compared by its rgb value, so a reordered colour table makes no
            // difference. Index 0, negative indexes and indexes past the table add nothing and
            // therefore look alike.
            if (f.nColor > 0 && static_cast<std::size_t>(f.nColor) < doc.m_vColors.size())
                look += std::to_string(doc.m_vColors[static_cast<std::size_t>(f.nColor)].rgb);
            if (run.eKind == ERunKind::Object) {
                // For an object run, nFormat serves twice: GetFormat above takes it for the look,
                // and here it is the object's id.
                const CEmbeddedObject* object = doc.GetObjectById(run.nFormat);
                look += "/object:" + std::to_string(static_cast<int>(object->pict.eFormat)) + ":" +
                        std::to_string(object->pict.sData.size()) + ":" + object->sClass + ":" +
                        std::to_string(object->sObjData.size()) + ":" + object->sFilePath;
                out.push_back(look);
                continue;
            }
            // One entry per character makes the list independent of run boundaries: "bold" gives
            // four equal entries whether it is one run or two. The field number is part of the
            // entry, so text that slips out of its field is noticed.
            for (std::uint32_t i = 0; i < run.nChars; ++i)
                out.push_back(look + "/field" + std::to_string(run.nField));
        }
        // The paragraph end is an entry of its own, so an empty paragraph still counts and text
        // cannot move across a boundary unseen.
        out.push_back("end" + std::to_string(static_cast<int>(para.eEnd)));
    }
    return out;
}

std::string Sample()
{
    // The round trip test calls MakePng with the same arguments to get the expected bytes, and
    // \picw3\pich2 below repeat the size, so the three places change together.
    std::string png = testimages::MakePng(3, 2, 200, 10, 10);
    // The sample mixes words the model holds, such as fonts, colours, tabs and cells, with ones it
    // only carries along, such as the header, the footnote and the bookmarks. Nearly each piece is
    // matched by an expectation in the round trip test, down to its exact spelling, so an edit
    // here needs one there.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
           "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times Cyr;}{\\f2\\fmodern Courier New;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Heading 1;}}"
           "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}}}}"
           "{\\info{\\title A title}{\\author Someone}}"
           "{\\*\\someunknownheader keep me}"
           "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\\viewkind4"
           "\\sectd\\sbknone\\marglsxn1134{\\header \\pard header text\\par}"
           "\\pard\\s1\\qc\\sb240 {\\b\\fs32 Title}\\par"
           "\\pard\\li360\\tx720\\tqr\\tldot\\tx5000 plain {\\b bold} {\\i\\cf1 red italic} {\\ul under}"
           " {\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} {\\f2\\fs20 mono}\\tab x\\kerning2 kern{\\*\\bkmkstart mark}here"
           "{\\*\\bkmkend mark}\\par"
           "{\\listtext\\pard\\plain \\'b7\\tab}\\pard\\ls7\\ilvl0\\li720\\fi-360 first item\\par"
           "{\\pntext\\pard\\plain\\f1 \\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
           "\\fi-360\\li720 legacy item\\par"
           "\\pard {\\v hidden}shown{\\footnote \\pard note text}\\par"
           "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt {\\ul\\cf2 the link}}} after\\par"
           "{\\field{\\*\\fldinst PAGE}{\\fldrslt }}\\par"
           "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx3000\\cellx6000"
           "\\pard\\intbl one\\cell two\\cell\\row"
           "\\pard picture {\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30{\\*\\blipuid 0123}" + testimages::Hex(png) + "}"
           " and {\\*\\shppict{\\pict\\jpegblip\\picw1\\pich1 ffd8ffe0}}{\\nonshppict{\\pict\\wmetafile8 0100}}"
           " and {\\object\\objemb\\objw1000\\objh500{\\*\\objclass Package}{\\*\\objdata 0102030405}"
           "{\\result{\\pict\\wmetafile8\\picw100\\pich100 0a0b}}}"
           "\\sect\\sectd\\sbkpage second section\\par}";
}

TEST(RtfRoundTrip, KeepsTextFontsPicturesObjectsAndUnknownDestinations)
{
    std::string input = Sample();
    CDocument first;
    ASSERT_TRUE(ReadRtf(input, first));
    // Carried text must come back letter for letter, but words the model holds are written in the
    // writer's own order: \tqr\tldot\tx5000 in the sample becomes \tldot\tqr\tx5000, and the list
    // of kept strings below expects the latter.
    std::string written = WriteRtf(first);
    CDocument second;
    ASSERT_TRUE(ReadRtf(written, second));

    // The six hex bytes after \f1 come out as Cyrillic because that font has \fcharset204,
    // although the document's code page is 1252. Header and footnote text are absent, while hidden
    // text is present. Each cell and each row end is a paragraph, so the table gives "one", "two"
    // and an empty line; the empty PAGE result gives another empty line.
    EXPECT_EQ(Plain(first),
              "Title\nplain bold red italic under \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 mono\txkernhere\n"
              "\xC2\xB7\tfirst item\n\xC2\xB7\tlegacy item\nhiddenshown\nthe link after\n\none\ntwo\n\npicture [obj] and [obj] and "
              "[obj]\nsecond section\n");
    EXPECT_EQ(Plain(second), Plain(first));
    EXPECT_EQ(Looks(second), Looks(first));
    // The three objects are the PNG, the \shppict picture and the embedded object. The \nonshppict
    // group makes no fourth one: it is held as sAlternative of the JPEG before it.
    ASSERT_EQ(second.m_vObjects.size(), 3u);
    EXPECT_EQ(second.m_vObjects[0].pict.eFormat, EPictFormat::Png);
    EXPECT_EQ(second.m_vObjects[0].pict.sData, testimages::MakePng(3, 2, 200, 10, 10));
    EXPECT_EQ(second.m_vObjects[1].pict.eFormat, EPictFormat::Jpeg);
    EXPECT_TRUE(second.m_vObjects[1].bShpPict);
    EXPECT_EQ(second.m_vObjects[1].sAlternative, "{\\nonshppict{\\pict\\wmetafile8 0100}}");
    EXPECT_FALSE(second.m_vObjects[2].bPicture);
    EXPECT_EQ(second.m_vObjects[2].sClass, "Package");
    EXPECT_EQ(second.m_vObjects[2].sObjData, "\x01\x02\x03\x04\x05");
    // The picture inside \result becomes the embedded object's pict, while bPicture stays false,
    // so a pict alone does not tell a picture from an embedded object.
    EXPECT_EQ(second.m_vObjects[2].pict.eFormat, EPictFormat::Wmf);

    // What the model does not read comes back as it came.
    for (const char* kept : {"{\\*\\someunknownheader keep me}", "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Heading 1;}}",
                             "{\\info{\\title A title}{\\author Someone}}", "{\\*\\bkmkstart mark}", "{\\*\\bkmkend mark}",
                             "{\\footnote \\pard note text}", "{\\header \\pard header text\\par}", "\\kerning2",
                             "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}}}}",
                             "{\\*\\blipuid 0123}", "\\viewkind4", "\\deflang1033", "\\sbkpage", "\\sbknone",
                             "\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx3000\\cellx6000",
                             "{\\*\\fldinst HYPERLINK \"http://example.org/\"}", "{\\*\\fldinst PAGE}",
                             "{\\result{\\pict\\wmetafile8\\picw100\\pich100 0a0b}}", "\\margl1134", "\\margt1417",
                             "\\ls7\\ilvl0", "{\\listtext\\pard\\plain \\'b7\\tab}", "{\\pntext\\pard\\plain\\f1 \\'b7\\tab}",
                             "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}", "\\tldot\\tqr\\tx5000"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    // Writing again gives the same bytes.
    EXPECT_EQ(WriteRtf(second), written);
    // Another reader sees the same text (cell ends aside, which it shows as tabs).
    SPlainTextOptions options;
    // The sample contains the hidden word "hidden", which the other reader leaves out, so it must
    // be left out here for the texts to agree.
    options.bHidden = false;
    options.bLabels = true;
    std::string ours = second.GetPlainText(options);
    std::string theirs = rtf_shift::RtfToPlainText(written);
    // The texts are compared up to "one" and from "picture" on, which cuts out the table. Both
    // words have to stay unique enough in the sample that find stops at the table's edges.
    EXPECT_EQ(theirs.substr(0, theirs.find("one")), ours.substr(0, ours.find("one")));
    EXPECT_EQ(theirs.substr(theirs.find("picture")), ours.substr(ours.find("picture")));
}

TEST(RtfRoundTrip, TableStructure)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                        "\\trowd\\cellx1500\\intbl c\\par d\\cell\\row\\pard after}",
                        doc));
    // The seven paragraphs are a, b, the first row end, c, d, the second row end, and "after". A
    // row end is a paragraph by itself, and a \par inside a cell splits the cell into paragraphs
    // without ending it.
    ASSERT_EQ(doc.m_vParas.size(), 7u);
    std::vector<EParaEnd> ends;
    for (const CParagraph& p : doc.m_vParas)
        ends.push_back(p.eEnd);
    EXPECT_EQ(ends, (std::vector<EParaEnd>{EParaEnd::Cell, EParaEnd::Cell, EParaEnd::Row, EParaEnd::Par,
                                           EParaEnd::Cell, EParaEnd::Row, EParaEnd::None}));
    // Paragraph 3 is "c", covered by the second \intbl; paragraph 6 is "after", where \pard has
    // cleared the table flag.
    EXPECT_TRUE(doc.GetParaFormat(doc.m_vParas[3].nParaFormat).bInTable);
    EXPECT_FALSE(doc.GetParaFormat(doc.m_vParas[6].nParaFormat).bInTable);
    // Cell edges hang on the row end paragraph through nRowDef. The second \trowd starts a fresh
    // definition, so row two has the single edge 1500 and not 1000, 2000, 1500.
    EXPECT_EQ(doc.m_vRowDefs[static_cast<std::size_t>(doc.m_vParas[2].nRowDef)].vCellRight,
              (std::vector<int>{1000, 2000}));
    EXPECT_EQ(doc.m_vRowDefs[static_cast<std::size_t>(doc.m_vParas[5].nRowDef)].vCellRight, (std::vector<int>{1500}));
    std::string written = WriteRtf(doc);
    CDocument back;
    ASSERT_TRUE(ReadRtf(written, back));
    EXPECT_EQ(Plain(back), Plain(doc));
    EXPECT_EQ(Looks(back), Looks(doc));
}

struct EncodingCase {
    // This becomes the test's name suffix through the lambda at the instantiation, so it may hold
    // only letters, digits and underscores and must be unique in the suite.
    const char* name;
    std::string rtf;
    std::string text;
    // Found by GoogleTest through argument lookup; failures then show the case's name in place of
    // a dump of the struct.
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class RtfEncodings : public ::testing::TestWithParam<EncodingCase> {};

// The writer may choose any escape it likes: only the decoded UTF-8 text is compared after the
// second read, not the RTF.
TEST_P(RtfEncodings, DecodeAndSurviveWriting)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf(GetParam().rtf, doc));
    EXPECT_EQ(doc.GetPlainText(), GetParam().text);
    CDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    EXPECT_EQ(back.GetPlainText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RtfEncodings,
    ::testing::Values(
        EncodingCase{"westernHex", "{\\rtf1\\ansi caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC"},
        EncodingCase{"ansiCodePage1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\xD0\x9F\xD1\x80\xD0\xB8"},
        EncodingCase{"fontCharsetGreek", "{\\rtf1{\\fonttbl{\\f0\\fcharset161 Gr;}}\\f0 \\'c1\\'e2}", "\xCE\x91\xCE\xB2"},
        EncodingCase{"fontCodePage", "{\\rtf1{\\fonttbl{\\f0\\cpg1250 Ce;}}\\f0 \\'8a}", "\xC5\xA0"},
        EncodingCase{"shiftJisPairs", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0\\'82\\'a2}",
                     "\xE3\x81\x82\xE3\x81\x84"},
        EncodingCase{"unicodeWithFallback", "{\\rtf1\\uc1 \\u1046?\\u26085\\'3f}", "\xD0\x96\xE6\x97\xA5"},
        EncodingCase{"unicodeTwoFallbackBytes", "{\\rtf1\\uc2 \\u26085\\'93\\'fa!}", "\xE6\x97\xA5!"},
        EncodingCase{"surrogatePair", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        EncodingCase{"macRoman", "{\\rtf1\\mac \\'8e}", "\xC3\xA9"},
        EncodingCase{"symbolFont", "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 \\'b7}", "\xEF\x82\xB7"},
        EncodingCase{"escapedCharacters", "{\\rtf1 \\\\ \\{ \\} \\~ \\emdash}", "\\ { } \xC2\xA0 \xE2\x80\x94"},
        EncodingCase{"controlCharacter", "{\\rtf1 a\\'01b}", "a\x01" "b"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    std::string rtf;
    std::string text;
    std::string textWritten = "";   // when writing mends it: the text then
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedRtf : public ::testing::TestWithParam<DamageCase> {};

// Damaged RTF gives the text that can be had, and writing it gives RTF that
// reads back the same.
TEST_P(DamagedRtf, GivesABestEffortDocument)
{
    CDocument doc;
    // Damage is no reason for ReadRtf to fail: once the RTF signature is there, it returns true
    // and leaves what could be read.
    ASSERT_TRUE(ReadRtf(GetParam().rtf, doc));
    EXPECT_EQ(doc.GetPlainText(), GetParam().text);
    CDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    // An empty textWritten means that the text must not change. Only cellsWithoutRowEnd sets it:
    // the writer completes the row, so "a\r\n" comes back with a second line end for the row end
    // paragraph.
    EXPECT_EQ(back.GetPlainText(), GetParam().textWritten.empty() ? doc.GetPlainText() : GetParam().textWritten);
}

// Joins n copies of s; zero or a negative n gives an empty string. It builds the deeply nested and
// very long inputs.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedRtf,
    ::testing::Values(
        DamageCase{"missingCloses", "{\\rtf1 a{\\b b{\\i c", "abc"},
        DamageCase{"extraCloses", "{\\rtf1 a}}}b", "a"},
        DamageCase{"cutInsidePicture", "{\\rtf1 a{\\pict\\pngblip 89504e47", "a"},
        DamageCase{"oddHexDigits", "{\\rtf1 {\\pict\\pngblip 8950z4e4}b}", "b"},
        DamageCase{"binaryLongerThanInput", "{\\rtf1 a{\\pict\\bin999999999 xyz}}", "a"},
        DamageCase{"hugeNumbers", "{\\rtf1\\fs99999999999\\li-99999999999\\uc99999 x\\u99999999 y}", "x\xEE\x83\xBF"},
        DamageCase{"deepNesting", "{\\rtf1 " + Repeat("{\\b ", 50000) + "deep" + Repeat("}", 50000) + "}", "deep"},
        DamageCase{"deepNestingNeverClosed", "{\\rtf1 " + Repeat("{", 50000) + "open", "open"},
        DamageCase{"fieldWithoutResult", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}}z}", "z"},
        DamageCase{"fieldCutOff", "{\\rtf1 {\\field{\\*\\fldinst HYPER", ""},
        DamageCase{"rowWithoutDefinition", "{\\rtf1 a\\cell b\\cell\\row}", "a\r\nb\r\n\r\n"},
        DamageCase{"cellsWithoutRowEnd", "{\\rtf1\\trowd\\cellx100 a\\cell}", "a\r\n", "a\r\n\r\n"},
        DamageCase{"brokenHexEscape", "{\\rtf1 a\\'zz b}", "azz b"},
        DamageCase{"lonelySurrogate", "{\\rtf1 \\u-10179?x}", "\xEF\xBF\xBDx"},
        DamageCase{"nulBytes", std::string("{\\rtf1 a\0b}", 11), "ab"},
        DamageCase{"fontTableCutOff", "{\\rtf1{\\fonttbl{\\f0 Ari", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Text is counted eight bytes at a time: a line break (a raw U+000B) and
// two-byte characters anywhere in a text, at the edges of those eight
// bytes too, give the characters, lines and line starts they are.
TEST(RtfReader, CharactersAndLineBreaksAreCountedAnywhereInAText)
{
    const std::string ascii = "The quick brown fox jumps";
    // Lengths up to 20 with the break at each position cover both block edges, at 8 and 16, and
    // the remainder after the last whole block. The source string must keep at least 20
    // characters.
    for (std::size_t length = 0; length <= 20; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (std::size_t accents : {0, 1, 3}) {
                // Each \xE9 is one character and two bytes of UTF-8.
                std::string text = ascii.substr(0, at) + std::string(accents, '\xE9') + "\x0B" + ascii.substr(at, length - at);
                CDocument doc;
                ASSERT_TRUE(ReadRtf("{\\rtf1\\ansi " + text + "}", doc));
                SCOPED_TRACE("length " + std::to_string(length) + " at " + std::to_string(at) + " accents " +
                             std::to_string(accents));
                // The break counts as one character. With length 8, at 7 and one accent, the text
                // has 10 characters in 11 bytes; the second line starts at 9 and has length 1.
                // Code that counted bytes would say 11 and 10.
                EXPECT_EQ(doc.GetLength(), length + accents + 1);
                ASSERT_EQ(doc.GetLineCount(), 2u);
                EXPECT_EQ(doc.GetLineStart(1), at + accents + 1);
                EXPECT_EQ(doc.GetLineLength(1), length - at);
            }
        }
    }
}

TEST(RtfReader, NotRtfIsRefused)
{
    CDocument doc;
    // The document is filled first so that the check after the three refusals shows that a failed
    // ReadRtf leaves its target untouched.
    doc.InsertText(0, "stays", 0);
    EXPECT_FALSE(ReadRtf("plain text", doc));
    EXPECT_FALSE(ReadRtf("", doc));
    EXPECT_FALSE(ReadRtf("{\\rt", doc));
    EXPECT_EQ(doc.GetPlainText(), "stays");
    // Detection skips leading blanks and line ends and ignores letter case.
    EXPECT_TRUE(LooksLikeRtf("  \r\n{\\RTF1 x}"));
}

// A file that gives every run a new kept word cannot make the kept words
// grow faster than the file.
TEST(RtfReader, KeptWordsStayWithinTheBudget)
{
    std::string rtf = "{\\rtf1 ";
    // \plain drops the words of the run before, so each run carries just its own two, and the
    // changing numbers make each run's format a new one.
    for (int i = 0; i < 60000; ++i)
        rtf += "\\plain\\kerning" + std::to_string(i) + "\\lang" + std::to_string(i) + " x";
    rtf += "}";
    CDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    // The sum runs over the document's format table and not over runs, so a format shared by
    // several runs counts once.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < doc.GetFormatCount(); ++i)
        kept += doc.GetFormat(static_cast<std::uint32_t>(i)).sExtra.size();
    // The limit is the larger of 4 MiB and twice the input, with 4096 bytes of slack. The input
    // here is about 1.8 MB, so the 4 MiB side applies.
    EXPECT_LE(kept, std::max<std::size_t>(4u << 20, 2 * rtf.size()) + 4096);
    // A limit on kept words must not cost text: each of the 60000 rounds adds one x.
    EXPECT_EQ(doc.GetLength(), 60000u);

    // Without \plain the words pile up on a single format, about 900000 bytes of them, which tests
    // the separate limit of 2048 bytes for one format.
    std::string grow = "{\\rtf1 " + Repeat("\\kerning1", 100000) + " x}";
    CDocument one;
    ASSERT_TRUE(ReadRtf(grow, one));
    EXPECT_LE(one.GetFormat(one.GetFormatAt(0)).sExtra.size(), 2048u);
}

// Once the budget is spent, text after a group keeps no words either,
// though the looks from before the group had some.
TEST(RtfReader, PastTheBudgetTextAfterAGroupKeepsNoWords)
{
    std::string rtf = "{\\rtf1 x\\kerning5 a{";
    // Within a block each run adds a word to those before it, so 150 runs would keep 1 + 2 + ... +
    // 150 = 11325 words. At around ten bytes each, 60 blocks come to over 6 million bytes, well
    // past 4 MiB, from a short input. The \plain at each block's start keeps a single format below
    // its own limit, and block * 1000 + word never repeats a number.
    for (int block = 0; block < 60; ++block) {
        rtf += "\\plain";
        for (int word = 0; word < 150; ++word)
            rtf += "\\lang" + std::to_string(block * 1000 + word) + " x";
    }
    rtf += "} b}";
    CDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    ASSERT_EQ(doc.m_vParas.size(), 1u);
    const std::vector<CRun>& runs = doc.m_vParas[0].vRuns;
    // Run 0 is "x", run 1 is "a" with its word, and the last is the text after the group; fewer
    // than three would make the checks below look at the same run twice.
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1].sText, "a");
    EXPECT_EQ(doc.GetFormat(runs[1].nFormat).sExtra, "\\kerning5");
    ASSERT_EQ(runs.back().sText.back(), 'b');
    EXPECT_EQ(doc.GetFormat(runs.back().nFormat).sExtra, "");
}

// A kept character word ended by a blank or by a line end (after which a
// blank is text) is one format: the two runs are one, and what is written
// reads back the same.
TEST(RtfReader, AKeptWordWithOrWithoutItsBlankIsOneFormat)
{
    CDocument doc;
    // The \n in the literal is a real line end. It ends the first \o, so the blank after it is
    // text and the group gives " x"; the blank after the second \o only ends the word, leaving
    // "y". Both have the same format and join to " xy" behind the run "n".
    ASSERT_TRUE(ReadRtf("{\\rtf1 n{\\o\n x}\\o y}", doc));
    ASSERT_EQ(doc.m_vParas.size(), 1u);
    ASSERT_EQ(doc.m_vParas[0].vRuns.size(), 2u);
    EXPECT_EQ(doc.m_vParas[0].vRuns[1].sText, " xy");
    const std::string written = WriteRtf(doc);
    CDocument back;
    ASSERT_TRUE(ReadRtf(written, back));
    EXPECT_EQ(WriteRtf(back), written);
}

TEST(RtfReader, ProgramsOwnObjectDataTravelsUnseenByOthers)
{
    CDocument doc;
    CEmbeddedObject object;
    ASSERT_TRUE(MakePicture(testimages::MakePng(2, 2, 0, 0, 0), object.pict));
    // The path has non-ASCII letters, a blank and braces, which would end or open groups if they
    // were written without escaping.
    object.sFilePath = "/home/u/\xC3\xA9t\xC3\xA9 {1}.png";
    object.bAsIcon = true;
    object.nAttachmentId = 42;
    doc.InsertText(0, "ab", 0);
    // AddObject comes first because InsertObject needs the id it returns. Position 1 puts the
    // picture between "a" and "b".
    std::uint32_t id = doc.AddObject(object, CCharFormat());
    doc.InsertObject(1, id);
    std::string rtf = WriteRtf(doc);
    CDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    ASSERT_EQ(back.m_vObjects.size(), 1u);
    EXPECT_EQ(back.m_vObjects[0].sFilePath, object.sFilePath);
    EXPECT_TRUE(back.m_vObjects[0].bAsIcon);
    EXPECT_EQ(back.m_vObjects[0].nAttachmentId, 42);
    // The other reader sees just the two letters: neither the path nor the attachment number may
    // turn up as text.
    EXPECT_EQ(rtf_shift::RtfToPlainText(rtf), "ab");
}

TEST(RtfReader, SectionsAndMargins)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\margl1000\\margr900\\margt800\\margb700\\paperw11000\\paperh15000\\landscape"
                        "\\sectd\\cols2 one\\sect\\sectd\\sbkpage two}",
                        doc));
    EXPECT_EQ(doc.m_format.nMargL, 1000);
    EXPECT_EQ(doc.m_format.nMargR, 900);
    EXPECT_EQ(doc.m_format.nMargT, 800);
    EXPECT_EQ(doc.m_format.nMargB, 700);
    EXPECT_EQ(doc.m_format.nPaperW, 11000);
    EXPECT_TRUE(doc.m_format.bLandscape);
    ASSERT_EQ(doc.m_vSections.size(), 2u);
    // A section's kept words include the blank that ends them but not the \sectd before them.
    EXPECT_EQ(doc.m_vSections[0].sRaw, "\\cols2 ");
    EXPECT_EQ(doc.m_vSections[1].sRaw, "\\sbkpage ");
    // \sect ends the paragraph as well as the section, so "one" needs no \par and reads back with
    // a line end after it.
    EXPECT_EQ(doc.m_vParas[0].eEnd, EParaEnd::Sect);
    EXPECT_EQ(doc.m_vParas[1].nSection, 1);
    CDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    EXPECT_EQ(back.m_vSections.size(), 2u);
    EXPECT_EQ(back.m_format.nMargL, 1000);
    EXPECT_EQ(back.GetPlainText(), "one\r\ntwo");
}

TEST(RtfReader, ParagraphFormats)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\pard\\qj\\li100\\ri200\\fi-50\\sb10\\sa20\\sl360\\slmult1\\keepn\\tqc\\tx900 a\\par"
                        "\\pard b}",
                        doc));
    const CParaFormat& f = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    EXPECT_EQ(f.eAlign, EAlign::Justify);
    EXPECT_EQ(f.nLeft, 100);
    EXPECT_EQ(f.nRight, 200);
    EXPECT_EQ(f.nFirst, -50);
    EXPECT_EQ(f.nBefore, 10);
    EXPECT_EQ(f.nAfter, 20);
    EXPECT_EQ(f.nLine, 360);
    EXPECT_TRUE(f.bLineMult);
    EXPECT_TRUE(f.bKeepNext);
    ASSERT_EQ(f.vTabs.size(), 1u);
    // \tqc sets the kind of the next \tx only, and the pair becomes one tab of kind 1 at 900.
    EXPECT_EQ(f.vTabs[0].nKind, 1);
    EXPECT_EQ(f.vTabs[0].nPos, 900);
    // \pard must reset each property the first paragraph set, so the second equals a default-built
    // format.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat), CParaFormat());
    CDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    EXPECT_EQ(back.GetParaFormat(back.m_vParas[0].nParaFormat), f);
}

TEST(RtfWriter, PlainTextDocumentsReadBack)
{
    CDocument doc;
    // The text has what a writer must escape or encode: braces, a backslash, a tab, a character
    // that needs a surrogate pair, a Cyrillic letter and a control character.
    ReadPlainText("line {one}\r\n\\two\tthree \xF0\x9F\x98\x80 \xD0\x96\x01", doc);
    std::string rtf = WriteRtf(doc);
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
    CDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    EXPECT_EQ(back.GetPlainText(), doc.GetPlainText());
    EXPECT_EQ(rtf_shift::RtfToPlainText(rtf), doc.GetPlainText());
}

}  // namespace

namespace {

// A field whose result spans paragraphs was written with the next
// paragraph's words inside the field's group, which lost them where the
// field closed.
TEST(RtfRegression, ParagraphFormatSurvivesAFieldSpanningParagraphs)
{
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf("{\\rtf1 {\\field{\\*\\fldinst TOC}{\\fldrslt one\\par\\pard\\qc\\li720 two}} rest\\par"
                             "\\pard\\qr {\\field{\\*\\fldinst X}{\\fldrslt a\\par\\pard\\ls3 b\\par}}\\sect c}",
                             doc));
    std::string rtf = ter::WriteRtf(doc);
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(rtf, back));
    // The paragraphs are "one", "two rest", "a", "b", an empty one ended by \sect, and "c". The
    // count is asserted first because the loop indexes both documents.
    ASSERT_EQ(back.m_vParas.size(), doc.m_vParas.size());
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p)
        EXPECT_EQ(back.GetParaFormat(back.m_vParas[p].nParaFormat), doc.GetParaFormat(doc.m_vParas[p].nParaFormat))
            << "paragraph " << p;
    // A paragraph ended inside the field has the field's words; one ended
    // after it, the words outside.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).eAlign, ter::EAlign::Left);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[3].nParaFormat).nList, 3);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[4].nParaFormat).eAlign, ter::EAlign::Right);
    EXPECT_EQ(ter::WriteRtf(back), rtf);
}

// The writer puts a section's kept words right after its \sectd; a later
// section read them back as the words of its first characters and lost them.
struct SectionHeadCase {
    const char* name;
    const char* rtf;
    // The exact sRaw expected for the second section, including the closing blank where the input
    // had one.
    const char* kept;
};

class SectionHead : public ::testing::TestWithParam<SectionHeadCase> {};

TEST_P(SectionHead, KeptWordsStayWithTheirSection)
{
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(GetParam().rtf, doc));
    // Two sections are expected even where nothing follows \sect, since the second one's words are
    // the subject.
    ASSERT_EQ(doc.m_vSections.size(), 2u);
    EXPECT_EQ(doc.m_vSections[1].sRaw, GetParam().kept);
    std::string rtf = ter::WriteRtf(doc);
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(rtf, back));
    ASSERT_EQ(back.m_vSections.size(), 2u);
    EXPECT_EQ(back.m_vSections[1].sRaw, GetParam().kept) << rtf;
    EXPECT_EQ(back.GetPlainText(), doc.GetPlainText());
    EXPECT_EQ(ter::WriteRtf(back), rtf);
}

// The first case gives its second section no \sectd, so that section takes over \c from the one
// before. In the others \sectd starts afresh and the words after it belong to the section until
// \pard or text comes.
INSTANTIATE_TEST_SUITE_P(
    RtfRegression, SectionHead,
    ::testing::Values(
        SectionHeadCase{"inheritedUnknownWord", "{\\rtf1\\ansi \\sectd\\c\\sect}", "\\c"},
        SectionHeadCase{"ownUnknownWord", "{\\rtf1 one\\sect\\sectd\\xyz5 \\pard two}", "\\xyz5 "},
        SectionHeadCase{"starredGroup", "{\\rtf1 one\\sect\\sectd{\\*\\ftnsep\\chftnsep}\\pard two}",
                        "{\\*\\ftnsep\\chftnsep}"},
        SectionHeadCase{"unknownWordThenText", "{\\rtf1 one\\sect\\sectd\\xyz two}", "\\xyz "}),
    [](const ::testing::TestParamInfo<SectionHeadCase>& info) { return std::string(info.param.name); });

// Border words follow the characters only while their format has a border;
// after a group's end or \plain took it away they were kept on characters
// that write no border, and what was written read back otherwise.
struct CharBorderCase {
    const char* name;
    const char* rtf;
    // True if the last run must have both a border and border words; having one without the other
    // counts as false.
    bool lastHasBorder;
};

class CharBorderOwner : public ::testing::TestWithParam<CharBorderCase> {};

// The search includes the backslash, so \brdrs, \brdrw10 and \brdrdb match while \chbrdr, which
// turns the border on, does not.
bool HasBorderWords(const CCharFormat& format)
{
    return format.sExtra.find("\\brdr") != std::string::npos || format.sExtra.find("\\brsp") != std::string::npos;
}

TEST_P(CharBorderOwner, BorderWordsStayWithABorder)
{
    CDocument doc;
    ASSERT_TRUE(ReadRtf(GetParam().rtf, doc));
    for (const CParagraph& para : doc.m_vParas)
        for (const CRun& run : para.vRuns) {
            const CCharFormat& format = doc.GetFormat(run.nFormat);
            // The rule goes one way: border words need a border, but a border may stand without
            // words.
            EXPECT_TRUE(HasCharBorder(format) || !HasBorderWords(format)) << format.sExtra;
        }
    ASSERT_FALSE(doc.m_vParas.back().vRuns.empty());
    const CCharFormat& last = doc.GetFormat(doc.m_vParas.back().vRuns.back().nFormat);
    EXPECT_EQ(HasCharBorder(last) && HasBorderWords(last), GetParam().lastHasBorder) << last.sExtra;

    const std::string written = WriteRtf(doc);
    CDocument back;
    ASSERT_TRUE(ReadRtf(written, back));
    EXPECT_EQ(Looks(back), Looks(doc));
    EXPECT_EQ(Plain(back), Plain(doc));
    ASSERT_EQ(back.m_vParas.size(), doc.m_vParas.size());
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p) {
        EXPECT_EQ(back.GetParaFormat(back.m_vParas[p].nParaFormat), doc.GetParaFormat(doc.m_vParas[p].nParaFormat));
        // Run counts must agree before runs are compared by index. Looks does not include sExtra,
        // so the kept words are compared separately here.
        ASSERT_EQ(back.m_vParas[p].vRuns.size(), doc.m_vParas[p].vRuns.size());
        for (std::size_t r = 0; r < doc.m_vParas[p].vRuns.size(); ++r)
            EXPECT_EQ(back.GetFormat(back.m_vParas[p].vRuns[r].nFormat).sExtra,
                      doc.GetFormat(doc.m_vParas[p].vRuns[r].nFormat).sExtra);
    }
    EXPECT_EQ(WriteRtf(back), written);
}

// In groupEnd the border goes with the closing group, so the \brdr after it finds no border and
// must not stay on "e". In innerGroupEndKeepsIt the border was set before the inner group, so it
// is still there at the group's end and \brdrdb belongs to it. The plain cases do the same with
// \plain in place of a closing brace.
INSTANTIATE_TEST_SUITE_P(
    RtfRegression, CharBorderOwner,
    ::testing::Values(
        CharBorderCase{"groupEnd", "{\\rtf1\\ansi { \\chbrdr}\\brdr e}", false},
        CharBorderCase{"groupEndThenGroup", "{\\rtf1\\ansi 5{ \\chbrdr}\\brdr{b}}", false},
        CharBorderCase{"plain", "{\\rtf1\\ansi 5\\chbrdr\\plain\\brdrs x}", false},
        CharBorderCase{"plainInGroup", "{\\rtf1 a{\\chbrdr\\brdrs b\\plain\\brdrw10 c}d}", false},
        CharBorderCase{"innerGroupEndKeepsIt", "{\\rtf1 a\\chbrdr{\\b b}\\brdrdb c}", true},
        CharBorderCase{"borderAgainAfterPlain", "{\\rtf1 \\chbrdr\\plain\\chbrdr\\brdrs x}", true}),
    [](const ::testing::TestParamInfo<CharBorderCase>& info) { return std::string(info.param.name); });

}  // namespace
