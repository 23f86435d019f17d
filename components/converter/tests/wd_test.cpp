// Note files of the oldest generation (".wd"), built by the builder: notes
// numbered in file order, a note cut at the converter's size, topics once a
// topic's limit is passed, runs of zero bytes, and short headers refused;
// the older text's font and dot commands made into the note format's.
#include "components/converter/tests/converter_support.h"

#include "components/converter/LegacyImport.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/FileData.h"
#include "platform/rtfshift/oldnote.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using old_qb::CCollectionData;
using old_qb::CDocData;
using old_qb::CFileData;

class WdFiles : public ::testing::Test {
protected:
    // Builds the file and reads it into m_Root; the reading's code.
    LONG Read(const std::string& recipe, const std::string& extension = ".wd")
    {
        const std::string path = testsupport::MakeTempFolder("wd") + "/notes" + extension;
        convtest::RunBuilder({"wd", convtest::WriteRecipeFile(recipe), path});
        m_Root.SetPath(path);
        return m_Root.LoadByKind(1);
    }
    static const CDocData& Note(const CCollectionData& parent, int index)
    {
        return dynamic_cast<const CDocData&>(*parent.GetChild(index));
    }

    CLegacyImport m_Converter;   // publishes the parameters
    CFileData m_Root;
};

TEST_F(WdFiles, ShortNotesAreNumberedInTheOrderOfTheFile)
{
    ASSERT_EQ(Read(R"({"notes": [{"text": "first\nline two", "attributes": [50, 7, 1]}, {"text": "second"},
                                 {"text": "third"}]})"),
              0);
    ASSERT_EQ(m_Root.GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Note(m_Root, i).m_dwNumber, static_cast<DWORD>(i));
    EXPECT_EQ(Note(m_Root, 0).GetPlainText(), "first\r\nline two");
    EXPECT_EQ(Note(m_Root, 1).GetPlainText(), "second");
    // The window from the attribute bytes: 50 + 50 / 10 wide, 2 × 7 high.
    EXPECT_EQ(Note(m_Root, 0).GetWindowRect().right, 55);
    EXPECT_EQ(Note(m_Root, 0).GetWindowRect().bottom, 14);
    // The file is closed again.
    EXPECT_FALSE(m_Root.IsFileOpen());
}

TEST_F(WdFiles, RunsOfZeroBytesSeparateNotesLikeOne)
{
    ASSERT_EQ(Read(R"({"separator": 5, "notes": [{"text": "a"}, {"text": "b"}]})"), 0);
    ASSERT_EQ(m_Root.GetChildCount(), 2);
    EXPECT_EQ(Note(m_Root, 1).GetPlainText(), "b");
}

TEST_F(WdFiles, ANoteLongerThanTheConverterTakesIsCutAndGoesOnInTheNext)
{
    const std::string longText(CDocData::kMaxConvertedText + 1000, 'x');
    ASSERT_EQ(Read("{\"notes\": [{\"text\": \"" + longText + "\"}, {\"text\": \"after\"}]}"), 0);
    ASSERT_EQ(m_Root.GetChildCount(), 3);
    EXPECT_EQ(Note(m_Root, 0).GetPlainText().size(), CDocData::kMaxConvertedText);
    EXPECT_EQ(Note(m_Root, 1).GetPlainText(), std::string(1000, 'x'));
    EXPECT_EQ(Note(m_Root, 1).m_dwNumber, 1u);
    EXPECT_EQ(Note(m_Root, 2).m_dwNumber, 2u);
}

TEST_F(WdFiles, MoreNotesThanATopicTakesGoIntoTopicsTheLastFirst)
{
    std::string recipe = "{\"notes\": [";
    const int count = 32401 + 50;
    for (int i = 0; i < count; ++i)
        recipe += std::string(i ? "," : "") + "{\"text\": \"n" + std::to_string(i) + "\"}";
    recipe += "]}";
    ASSERT_EQ(Read(recipe), 0);
    ASSERT_EQ(m_Root.GetChildCount(), 2);
    const auto& last = dynamic_cast<const CCollectionData&>(*m_Root.GetChild(0));
    const auto& full = dynamic_cast<const CCollectionData&>(*m_Root.GetChild(1));
    EXPECT_EQ(full.GetChildCount(), 32401);
    EXPECT_EQ(last.GetChildCount(), 50);
    EXPECT_EQ(Note(full, 0).GetPlainText(), "n0");
    EXPECT_EQ(Note(last, 49).m_dwNumber, static_cast<DWORD>(count - 1));
}

TEST_F(WdFiles, AHeaderOfThirtyTwoBytesIsRefused)
{
    EXPECT_EQ(Read(R"({"header_length": 32})"), static_cast<LONG>(0x801F0007));
    EXPECT_FALSE(m_Root.IsFileOpen());
    EXPECT_EQ(m_Root.GetChildCount(), 0);
}

TEST_F(WdFiles, ANameWithoutItsZeroIsRefused)
{
    EXPECT_EQ(Read("{\"header_hex\": \"" + std::string(66, '4') + "\", \"notes\": [{\"text\": \"x\"}]}"),
              static_cast<LONG>(0x801F0007));
}

TEST_F(WdFiles, ATnFileIsRecognisedAndNothingIsRead)
{
    EXPECT_EQ(Read(R"({"notes": [{"text": "x"}]})", ".tn"), 0);
    EXPECT_EQ(m_Root.GetChildCount(), 0);
}

TEST_F(WdFiles, AnImportOfANoteFileGivesItsNotes)
{
    const std::string folder = testsupport::MakeTempFolder("wdimport");
    convtest::RunBuilder({"wd", convtest::WriteRecipeFile(R"({"notes": [{"text": "alpha"}, {"text": "beta"}]})"),
                          folder + "/old.wd"});
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    // The old array holds the file's first note at index 0, and the last
    // index comes first in the tree.
    EXPECT_EQ(import.Tree(), "note \n| beta\nnote \n| alpha\n");
}


struct OldStyleRow {
    std::string name;
    std::string source;     // the oldest generation's text
    std::string expected;   // the old note text it becomes
};

// The font command of the default font with the changes applied in order.
std::string Font(const std::vector<std::function<void(rtf_shift::CFontCmd&)>>& changes)
{
    rtf_shift::CFontCmd font;
    for (const auto& change : changes)
        change(font);
    return font.GetCmd();
}

std::function<void(rtf_shift::CFontCmd&)> Color(char letter)
{
    return [letter](rtf_shift::CFontCmd& f) { f.SetColor(letter, 0); };
}

const std::function<void(rtf_shift::CFontCmd&)> kBold = [](rtf_shift::CFontCmd& f) {
    f.SetBold(true);
    f.SetUnderline(false);
};
const std::function<void(rtf_shift::CFontCmd&)> kUnderline = [](rtf_shift::CFontCmd& f) {
    f.SetUnderline(true);
    f.SetBold(false);
};

class OldStyleCommands : public ::testing::TestWithParam<OldStyleRow> {};

TEST_P(OldStyleCommands, BecomeTheNoteFormatsCommands)
{
    const OldStyleRow& row = GetParam();
    old_qb::CString text;
    const auto* source = reinterpret_cast<const BYTE*>(row.source.data());
    for (std::size_t at = 0; at < row.source.size();)
        ASSERT_TRUE(CDocData::ConvertOldStyleCommands(text, source, row.source.size(), at));
    EXPECT_EQ(convtest::Hex(text), convtest::Hex(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldStyleCommands,
    ::testing::Values(
        OldStyleRow{"LineEnd", "a\x01" "b", "a\rb"},
        OldStyleRow{"Colour1", "\x02" "1red", Font({Color('M')}) + "red"},
        OldStyleRow{"Colour2", "\x02" "2x", Font({Color('C')}) + "x"},
        OldStyleRow{"Colour3", "\x02" "3x", Font({Color('O')}) + "x"},
        OldStyleRow{"Colour4", "\x02" "4x", Font({Color('J')}) + "x"},
        OldStyleRow{"Colour5", "\x02" "5x", Font({Color('N')}) + "x"},
        OldStyleRow{"Colour6", "\x02" "6x", Font({Color('L')}) + "x"},
        OldStyleRow{"ColourH", "\x02" "hx", Font({Color('K')}) + "x"},
        // A style keeps the colour set before it; another letter is the
        // default font again.
        OldStyleRow{"BoldAfterColour", "\x02" "1a\x02" "Bb", Font({Color('M')}) + "a" + Font({Color('M'), kBold}) + "b"},
        OldStyleRow{"UnderlineEndsBold", "\x02" "Ba\x02" "Ub", Font({kBold}) + "a" + Font({kBold, kUnderline}) + "b"},
        OldStyleRow{"OtherIsDefault", "\x02" "1a\x02" "Zb", Font({Color('M')}) + "a" + rtf_shift::CFontCmd::DefaultCmd + "b"},
        OldStyleRow{"Eject", ".E\rtext", std::string("\x01" "PE" "\x02") + "text"},
        OldStyleRow{"PrintOff", ".I \rtext", std::string("\x01" "PF" "\x02") + "text"},
        OldStyleRow{"PrintOn", ".p\rtext", std::string("\x01" "PN" "\x02") + "text"},
        OldStyleRow{"LeftMargin", ".L 2.5\rtext",
                    [] {
                        rtf_shift::CLayoutCmd layout;
                        layout.SetLeftMargin(" 2.5");
                        return layout.GetCmd();
                    }() + "text"},
        // Only at the start of the text is a dot a command.
        OldStyleRow{"DotLater", "a.E\r", "a.E\r"}),
    RowName<OldStyleRow>);

struct NoteFromTextRow {
    std::string name;
    std::string block;
    bool added;
    std::string caption;
    bool form;              // a template with note flag bit 0
    std::string text;       // the stored text, 0x17 at its end
};

class OldNoteFromText : public ::testing::TestWithParam<NoteFromTextRow> {};

// A text block of the oldest generation fills a new note: the old
// program's own lists are no notes, "[FORM:" makes a template, line ends
// become CR and the text ends with one 0x17.
TEST_P(OldNoteFromText, FillsANoteAsItsHeaderSays)
{
    const NoteFromTextRow& row = GetParam();
    CLegacyImport converter;   // publishes the parameters
    CCollectionData topic;
    const BYTE attributes[3] = {40, 7, 0};
    EXPECT_EQ(topic.AddNoteFromText(row.block, "old.wd", 12, attributes), row.added);
    if (!row.added) {
        EXPECT_EQ(topic.GetChildCount(), 0);
        return;
    }
    ASSERT_EQ(topic.GetChildCount(), 1);
    auto* pNote = dynamic_cast<CDocData*>(topic.GetChild(0));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->m_strCaption, row.caption);
    EXPECT_EQ((pNote->m_dwFlagsB & CDocData::FB_TEMPLATE) != 0, row.form);
    EXPECT_EQ((pNote->m_nNoteFlags & 1) != 0, row.form);
    EXPECT_EQ(convtest::Hex(pNote->GetText()), convtest::Hex(row.text));
    EXPECT_EQ(pNote->m_wFlagsA & CDocData::FA_MAXIMIZED, 0);
    EXPECT_EQ(pNote->m_rcWindow.right, 44);
    EXPECT_EQ(pNote->m_rcWindow.bottom, 14);
    EXPECT_EQ(pNote->m_dwNumber, 12u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldNoteFromText,
    ::testing::Values(
        NoteFromTextRow{"PlainLines", "one\ntwo", true, "", false, "one\rtwo\x17"},
        NoteFromTextRow{"EndMarkInsideIsABlank", "a\x17" "b\x17", true, "", false, "a b\x17"},
        NoteFromTextRow{"Empty", "", true, "", false, "\x17"},
        NoteFromTextRow{"FormWithClosingBracket", "[form:Card] x\rbody\nmore", true, "Card", true, "body\rmore\x17"},
        NoteFromTextRow{"FormUpToTheLineEnd", "[FORM:Card\rbody", true, "Card", true, "body\x17"},
        NoteFromTextRow{"FormWithoutBody", "[FORM:Card", true, "Card", true, "\x17"},
        NoteFromTextRow{"FormAfterCommandsAndBlanks", "\x01" "B\x02  [FORM:K]\rz", true, "K", true, "z\x17"},
        NoteFromTextRow{"FormMenuIsNoNote", "[FORMMENU]\rx", false, "", false, ""},
        NoteFromTextRow{"StackNamesIsNoNote", " [stacknames]", false, "", false, ""},
        NoteFromTextRow{"LinkNamesIsNoNote", "[LINKNAMES]", false, "", false, ""},
        NoteFromTextRow{"PointersIsNoNote", "[POINTERS]", false, "", false, ""},
        // Only the first 12 bytes after the commands make the header.
        NoteFromTextRow{"ListPastTheHeaderIsText", "0123456789[POINTERS]", true, "", false, "0123456789[POINTERS]\x17"}),
    RowName<NoteFromTextRow>);

}  // namespace
