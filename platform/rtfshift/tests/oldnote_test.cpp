/*
 * Checks the conversion of old notes, whose commands run from byte 0x01 to 0x02, into RTF and
 * back. One table of cases goes through COldToRTF, and the resulting RTF is read by the library's
 * own readers and, for the ASCII rows, by the external unrtf program, so that a mistake shared by
 * writer and reader can still show. Further tests cover UTF-8 notes, attachments and OLE objects,
 * the parsing of single commands, random bytes, and the files of the OLDNOTE_CORPUS folder.
 */
#include "fuzz/oldnote_body.h"
#include "platform/rtfshift/oldnote.h"
#include "platform/rtfshift/rtfshift.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

using namespace rtf_shift;

// The bytes come from the library's own CFontCmd, so rows using this check that a command survives
// the round trip, not how its bytes are laid out.
std::string Font(char color, bool bold, bool underline)
{
    CFontCmd f;
    f.SetColor(color, 0);
    f.SetBold(bold);
    f.SetUnderline(underline);
    return f.GetCmd();
}

// A comment: type byte, one more byte, the hidden part, 03, the visible text.
std::string Comment(char type, const std::string& hidden, const std::string& visible)
{
    // The literal is split after \x01 because 'C' is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    std::string c = std::string("\x01" "C") + type + 'x' + hidden;
    // Type 'N' gets neither the 03 nor a visible part; its row below expects the hidden part
    // itself to show as text.
    if (type != 'N')
        c += '\x03' + visible;
    return c + '\x02';
}

// One note in both forms. PrintTo makes a failing test print the row's name instead of the raw
// bytes.
struct OldNoteCase {
    const char* name;
    std::string old;     // without the end byte
    std::string plain;   // the visible text, CR LF line ends
    friend void PrintTo(const OldNoteCase& c, std::ostream* os) { *os << c.name; }
};

// The old text must come back byte for byte, so a row may only hold forms that the way back writes
// again. In lineEnds each lone CR gives CR LF in the plain text: "c\r\rd" becomes "c\r\n\r\nd".
const OldNoteCase kCases[] = {
    {"lineEnds", "ab\rc\r\rd", "ab\r\nc\r\n\r\nd"},
    {"fontAndColour", "x" + Font('M', true, false) + "red bold" + Font('0', false, true) + " under", "xred bold under"},
    {"defaultFont",
     [] {
         // Colour and bold are set before SetDefault(kAll). Whatever bytes GetCmd then gives must
         // return unchanged, and none of them may show in the text.
         CFontCmd f;
         f.SetColor('C', 0);
         f.SetBold(true);
         f.SetDefault(CFontCmd::kAll);
         return "a" + f.GetCmd() + "b";
     }(),
     "ab"},
    {"commentShownText", "see " + Comment('L', "a\tb", "shown") + " end", "see shown end"},
    {"commentOfTypeN", "see " + Comment('N', "hidden", "") + " end", "see hidden end"},
    {"layoutAndPrint",
     [] {
         // One command stands before the text and one directly before a CR; neither may add to the
         // visible text or disturb the line end.
         CLayoutCmd l;
         l.SetCmd(CLayoutCmd::DefaultCmd);
         l.SetLeftMargin("2.5");
         CPrintCmd p;
         p.Eject();
         return l.GetCmd() + "one" + p.GetCmd() + "\rtwo";
     }(),
     "one\r\ntwo"},
    {"ansiBytes", "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
    {"rtfSpecials", "a{b}c\\d", "a{b}c\\d"},
};

class OldNoteToRtf : public ::testing::TestWithParam<OldNoteCase> {};

TEST_P(OldNoteToRtf, GivesTheVisibleTextAndComesBackAsItWas)
{
    COldToRTF conv;
    // The end byte 0x17 stops the note: neither expectation below holds it or the words after it.
    ASSERT_EQ(conv.Convert(GetParam().old + '\x17' + "after the end", nullptr), S_OK);
    EXPECT_EQ(RtfToPlainText(conv.GetRtf()), GetParam().plain);
    EXPECT_EQ(RtfToOldText(conv.GetRtf()), GetParam().old);
}

// unrtf's text output writes characters outside ASCII in an 8-bit set of
// its own: it reads the rows whose text is ASCII.
std::vector<OldNoteCase> AsciiCases()
{
    std::vector<OldNoteCase> rows;
    for (const OldNoteCase& c : kCases) {
        // Without the cast, a signed char such as 0xC3 would be negative and pass as ASCII.
        if (std::all_of(c.plain.begin(), c.plain.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            rows.push_back(c);
    }
    return rows;
}

class OldNoteToRtfUnrtf : public ::testing::TestWithParam<OldNoteCase> {};

TEST_P(OldNoteToRtfUnrtf, ReadsTheSameText)
{
    COldToRTF conv;
    ASSERT_EQ(conv.Convert(GetParam().old, nullptr), S_OK);
    // The converted note goes through a real file because unrtf is given a path to read. The test
    // needs the program installed at /usr/bin/unrtf.
    std::string path = testsupport::MakeTempFolder("unrtf") + "/note.rtf";
    testsupport::WriteFile(path, conv.GetRtf());
    std::string out;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--text", path}, &out), 0);
    // unrtf's own header ends with a line of dashes.
    std::string text;
    // Lines are dropped up to and including the one that starts with five dashes. If no such line
    // came, the text would stay empty and the comparison would fail.
    bool header = true;
    for (const std::string& line : testsupport::SplitLines(out)) {
        if (!header)
            text += line + "\n";
        else if (line.rfind("-----", 0) == 0)
            header = false;
    }
    // The output is joined with bare LF above, so the CRs are taken out of the expected text too.
    std::string want;
    for (char c : GetParam().plain) {
        if (c != '\r')
            want.push_back(c);
    }
    // The loop above puts a newline after the last line as well. No row's text ends in a blank or
    // a line end, so the trimming cannot eat wanted characters.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(text, want) << conv.GetRtf();
}

INSTANTIATE_TEST_SUITE_P(Notes, OldNoteToRtf, ::testing::ValuesIn(kCases));
// Of the rows above, only ansiBytes falls out of this run.
INSTANTIATE_TEST_SUITE_P(Notes, OldNoteToRtfUnrtf, ::testing::ValuesIn(AsciiCases()));

TEST(OldNoteToRtf, Utf8TextsPassAsTheyAre)
{
    const std::string old = "caf\xc3\xa9\r\xe2\x82\xac \xe4\xb8\xad";
    COldToRTF conv;
    // Has to be set before Convert. By default a byte is one Windows-1252 character, as the
    // ansiBytes row shows with e9 turning into c3 a9.
    conv.SetCodePage(old_note::kUtf8CodePage);
    conv.Convert(old, nullptr);
    EXPECT_EQ(RtfToPlainText(conv.GetRtf()), "caf\xc3\xa9\r\n\xe2\x82\xac \xe4\xb8\xad");
    EXPECT_EQ(RtfToOldText(conv.GetRtf(), {}, old_note::kUtf8CodePage), old);
    // In Windows-1252 the character it lacks becomes '?'.
    EXPECT_EQ(RtfToOldText(conv.GetRtf()), "caf\xe9\r\x80 ?");
}

TEST(OldNoteToRtf, FontCommandsSetColourAndStyle)
{
    COldToRTF conv;
    conv.Convert("a" + Font('M', true, true) + "b", nullptr);
    const std::string& rtf = conv.GetRtf();
    // 'M' is the thirteenth old colour: red.
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos);
    // 'M' is counted from 'A' as 1, which gives \cf13. Italic, which Font leaves unset, is written
    // out as \i0.
    EXPECT_NE(rtf.find("\\cf13\\b\\i0\\ul"), std::string::npos) << rtf;
}

// The filter is asked once per command, in text order, and its return value decides whether the
// attachment is kept. Number 7 is asked about but refused, so GetAttachments holds only number 8,
// with the name the filter filled in.
TEST(OldNoteToRtf, AttachmentCommandsAskTheFilter)
{
    const std::string old = "a" + CAttachmentCmd::Make(7) + "b" + CAttachmentCmd::Make(8) + "c";
    COldToRTF conv;
    std::vector<int> asked;
    conv.SetAttachmentFilter([&](std::string_view cmd, AttachmentInfo& info) {
        // The kind is already preset when the filter is called; the filter may then overwrite it.
        EXPECT_EQ(info.nKind, 12);
        int id = CAttachmentCmd::ParseId(cmd);
        asked.push_back(id);
        info.nKind = 11;
        info.sName = "file" + std::to_string(id);
        return id == 8;
    });
    conv.Convert(old, nullptr);
    EXPECT_EQ(asked, (std::vector<int>{7, 8}));
    ASSERT_EQ(conv.GetAttachments().size(), 1u);
    EXPECT_EQ(conv.GetAttachments()[0].sName, "file8");
    // The refused one is left out; the accepted one comes back.
    EXPECT_EQ(RtfToOldText(conv.GetRtf()), "ab" + CAttachmentCmd::Make(8) + "c");
}

// A packed bitmap at 32 bits, every byte of its rows the given one.
std::string PackedDib(int width, int height, char fill)
{
    // A 40-byte BITMAPINFOHEADER; the fields not set below stay zero, which means uncompressed
    // rows and no colour table.
    std::string dib(40, '\0');
    // Writes a 32-bit value with its lowest byte first, as the header needs.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            dib[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    // Offsets 0, 4 and 8 hold the header size, width and height; 12 and 14 hold the plane count
    // and the bits per pixel.
    put(0, 40);
    put(4, static_cast<std::uint32_t>(width));
    put(8, static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[14] = 32;
    // A negative height means that the rows are stored from the top down, so its absolute value
    // counts them. At four bytes a pixel no row needs padding: 2 by -3 gives 2 * 3 * 4 = 24 bytes.
    const int rows = height < 0 ? -height : height;
    return dib + std::string(static_cast<std::size_t>(width * rows * 4), fill);
}

TEST(OldNoteToRtf, AnOleObjectWithAPictureBecomesAnEmbeddedObjectShowingIt)
{
    const std::string old = "x" + CAttachmentCmd::Make(3) + "y";
    // In the header the height -3 is stored as fd ff ff ff, which is what the hexadecimal search
    // below looks for.
    const std::string dib = PackedDib(2, -3, '\x5a');
    COldToRTF conv;
    conv.SetAttachmentFilter([&](std::string_view, AttachmentInfo& info) {
        info.nKind = 7;
        // The length is given because the data ends in zero bytes, at which a plain C string would
        // stop.
        info.sData = std::string("\x01\x05\0\0", 4);
        info.sPicture = dib;
        return true;
    });
    conv.Convert(old, nullptr);
    // Hexadecimal data is broken into lines.
    std::string rtf = conv.GetRtf();
    rtf.erase(std::remove_if(rtf.begin(), rtf.end(), [](char c) { return c == '\r' || c == '\n'; }), rtf.end());
    // Sizes are in twips, 15 to a pixel at 96 pixels per inch: 2 pixels give 30 and 3 give 45.
    const std::size_t object = rtf.find("{\\object\\objemb\\objw30\\objh45");
    ASSERT_NE(object, std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\*\\objdata 01050000}", object), std::string::npos) << rtf;
    const std::size_t pict = rtf.find("{\\result{\\pict\\dibitmap0\\picw2\\pich3\\picwgoal30\\pichgoal45", object);
    ASSERT_NE(pict, std::string::npos) << rtf;
    // The picture's bytes whole: the header (width 2, height -3), then the rows.
    EXPECT_NE(rtf.find("2800000002000000fdffffff01002000", pict), std::string::npos) << rtf.substr(pict, 200);
    // The 24 bytes of the rows, two hexadecimal digits each.
    std::string rows;
    for (int i = 0; i < 24; ++i)
        rows += "5a";
    EXPECT_NE(rtf.find(rows, pict), std::string::npos) << rtf.substr(pict, 300);
    // Read back, the object gives no text: the command comes back alone.
    EXPECT_EQ(RtfToOldText(conv.GetRtf()), old);
}

TEST(OldNoteToRtf, AnOleObjectWithoutAUsablePictureIsOnlyItsCommand)
{
    // No picture at all, one byte less than the 40-byte header, and a complete header whose width
    // is 0. The size in the failure message, 0, 39 or 40, tells which one it was.
    for (const std::string& picture : {std::string(), std::string(39, '\0'), PackedDib(0, 4, '\0')}) {
        COldToRTF conv;
        conv.SetAttachmentFilter([&](std::string_view, AttachmentInfo& info) {
            info.nKind = 7;
            info.sData = "abc";
            info.sPicture = picture;
            return true;
        });
        conv.Convert("a" + CAttachmentCmd::Make(1), nullptr);
        EXPECT_EQ(conv.GetRtf().find("\\object"), std::string::npos) << picture.size();
        // The attachment still counts as accepted; only the picture is missing from the RTF.
        EXPECT_EQ(conv.GetAttachments().size(), 1u);
    }
}

// The number is written as two digits, so it runs from 1 to 99: 7 becomes "07", while 0 and 100
// give an empty command. ParseId answers 0 for digits it cannot read, a number that Make never
// writes.
TEST(OldNoteCommands, AttachmentCommandBytes)
{
    std::string cmd = CAttachmentCmd::Make(7);
    ASSERT_EQ(cmd.size(), static_cast<std::size_t>(CAttachmentCmd::CmdLength));
    EXPECT_EQ(cmd[CAttachmentCmd::posIndex], '0');
    EXPECT_EQ(cmd[CAttachmentCmd::posIndex + 1], '7');
    EXPECT_EQ(cmd[CAttachmentCmd::posEnd], old_note::kEnd);
    EXPECT_EQ(CAttachmentCmd::ParseId(cmd), 7);
    EXPECT_EQ(CAttachmentCmd::Make(0), "");
    EXPECT_EQ(CAttachmentCmd::Make(100), "");
    EXPECT_EQ(CAttachmentCmd::ParseId("\x01" "A7x\x02"), 0);
    EXPECT_EQ(OldCommandLength(cmd + "rest", 0), static_cast<std::size_t>(CAttachmentCmd::CmdLength));
}

// OldCommandLength counts from the 0x01 through the closing 0x02. The font command below is nine
// bytes long, though its first 0x02 is already the third byte, so a plain search for the end byte
// would stop too early. Text that does not start with a command has length 0.
TEST(OldNoteCommands, LengthsOfVariableCommands)
{
    // A font command's five fixed bytes may hold 0x02.
    std::string font = std::string("\x01" "F\x02\x02\x02\x02\x02" "x\x02");
    EXPECT_EQ(OldCommandLength(font + "tail", 0), font.size());
    EXPECT_EQ(OldCommandLength(std::string("\x01" "Labc\x02" "z"), 0), 6u);
    // A zero byte ends a command that lacks its 0x02.
    EXPECT_EQ(OldCommandLength(std::string("\x01" "Lab\0cd", 7), 0), 4u);
    EXPECT_EQ(OldCommandLength("plain", 0), 0u);
}

// The hidden part is split at tabs into numbered fields, and a number past the last field gives an
// empty text. The visible part is reached through GetDescription(1).
TEST(OldNoteCommands, CommentFields)
{
    std::string c = Comment('L', "one\ttwo", "seen");
    CCommentCmd cmd(c.data(), -1);
    EXPECT_EQ(cmd.GetType(), 'L');
    EXPECT_EQ(cmd.GetDescription(1), "seen");
    EXPECT_EQ(cmd.GetData(0), "one");
    EXPECT_EQ(cmd.GetData(1), "two");
    EXPECT_EQ(cmd.GetData(2), "");
}

// The colour red in the RTF's own table is mapped to the old letter 'M'. The close brace ends both
// bold and colour, so a second command with '0' has to follow "red".
TEST(RtfToOldText, FormattingWithoutKeptCommandsBecomesFontCommands)
{
    std::string rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}plain {\\b\\cf1 red}\\par next}";
    std::string want = "plain " + Font('M', true, false) + "red" + Font('0', false, false) + "\rnext";
    EXPECT_EQ(RtfToOldText(rtf), want);
}

TEST(RtfToOldText, FilterMapsEveryTextByte)
{
    std::string rtf = "{\\rtf1 a\\'01b\\'17c}";
    // Turns bytes 0 to 2 and 0x17 into blanks, since in an old note they would read as command
    // marks or as the end of the note.
    auto filter = [](char c) { return (static_cast<unsigned char>(c) < 3 || c == 0x17) ? ' ' : c; };
    EXPECT_EQ(RtfToOldText(rtf, filter), "a b c");
    CRTFPtrImport import(rtf);
    import.SetCharFilter(filter);
    char buf[4];
    // Starts as true so that the check below proves Read cleared it: four of the five characters
    // fit in the buffer and one is left.
    bool done = true;
    EXPECT_EQ(import.Read(buf, sizeof buf, done), 4u);
    EXPECT_FALSE(done);
    // The buffer is filled to its last byte and has no room for a closing zero, so the length is
    // given.
    EXPECT_EQ(std::string(buf, 4), "a b ");
}

TEST(RtfToOldText, AnyBytesEndCleanly)
{
    // The fixed seed makes each run use the same bytes, so a failure can be repeated.
    std::mt19937 rng(38);
    // One converter serves the rounds, so Convert is also tried after earlier, broken input.
    COldToRTF conv;
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 200, '\0');
        // About one byte in eight is a mark the formats react to. The literal has eight
        // characters, and % 9 also reaches its closing zero byte.
        for (char& c : bytes)
            c = static_cast<char>(rng() % 8 == 0 ? "\x01\x02\x03\r{}\\F"[rng() % 9] : rng());
        conv.Convert(bytes, nullptr);
        std::string back = RtfToOldText(conv.GetRtf());
        EXPECT_LE(back.size(), conv.GetRtf().size());
        // The raw bytes also go straight into the RTF reader, without a check on the result: the
        // call only has to return.
        RtfToOldText(bytes);
    }
}

// Runs while the tests are being registered, before the first one starts, and directory_iterator
// throws if the folder is missing. The order of the names is not specified.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(OLDNOTE_CORPUS))
        names.push_back(entry.path().filename().string());
    return names;
}

class OldNoteCorpus : public ::testing::TestWithParam<std::string> {};

// Hands a stored file to the same checks that the fuzzing header provides. An empty file counts as
// a failure.
TEST_P(OldNoteCorpus, KeepsItsInvariants)
{
    std::string bytes = testsupport::ReadFile(std::string(OLDNOTE_CORPUS) + "/" + GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(oldnotefuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, OldNoteCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores. Two files
                             // that differ only in punctuation, such as a-b and a.b, would both
                             // become a_b, and GoogleTest rejects duplicate names.
                             std::string name;
                             for (char c : info.param)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return name;
                         });

}  // namespace
