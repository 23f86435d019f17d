// The numbering of items' children: the manager's settings and events, the
// "NUMBERS" stream of a data file read by python3-olefile (also a nested
// data file's, which carries its own item's setting), streams written
// before that still load, copies that keep the setting, and the number
// texts the caption lines and the Selector use.
#include "corestore/managers/NumberManager.h"

#include "corestore/managers/Undo.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/OlefileStreams.h"
#include "corestore/tests/support/PythonRun.h"
#include "corestore/tests/support/RawStreams.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;

// The "NUMBERS" stream of the file's first root: "version V" (1 without a
// header), then one line per record: identifier, style byte, prefix and
// suffix as numbers; "none" without the stream.
const char kDecode[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
name = [e for e in ole.listdir() if e[-1].startswith('NUMBERS')]
if not name:
    print('none'); sys.exit(0)
data = ole.openstream(name[0]).read()
pos, version = 0, 1
if data[:8] == b'NUMBERS\x00':
    version, = struct.unpack_from('<i', data, 8); pos = 12
print('version', version)
count, = struct.unpack_from('<i', data, pos); pos += 4
for i in range(count):
    item = '{' + str(uuid.UUID(bytes_le=data[pos:pos + 16])).upper() + '}'
    style, prefix, suffix = data[pos + 16], data[pos + 17], data[pos + 18]
    pos += 19
    print(item, style, prefix, suffix)
assert pos == len(data), (pos, len(data))
)";

// Runs the script above on a closed file and returns what it prints, one newline per line. The
// stream is thus checked by a reader that shares no code with the manager.
std::string Decode(const std::string& path)
{
    return testsupport::RunPythonProgram(QBX_PYTHON3, kDecode, {path});
}

// The setting as "style multi|flat prefix suffix", or "none".
std::string NumberOf(CQBX& doc, const CQBXID& id)
{
    // All four outputs start with values other than the cleared ones, so a GetNumber that fails
    // without writing them is noticed.
    NumberType style = ntArabic;
    bool bMulti = true;
    char prefix = 'x', suffix = 'x';
    if (!doc.GetNumberManager().GetNumber(id, style, bMulti, prefix, suffix)) {
        // Nothing set gives zeroes, whatever the outputs held.
        EXPECT_EQ(style, ntNone);
        EXPECT_FALSE(bMulti);
        EXPECT_EQ(prefix, 0);
        EXPECT_EQ(suffix, 0);
        return "none";
    }
    // Prefix and suffix are shown as character codes, which keeps an unset one visible as 0:
    // Arabic, flat, with a full stop behind gives "1 flat 0 46".
    return std::to_string(static_cast<int>(style)) + (bMulti ? " multi " : " flat ") +
           std::to_string(static_cast<int>(prefix)) + " " + std::to_string(static_cast<int>(suffix));
}

// The number events begun, as "type:caption".
class CNumberEvents : public CQBEventReceiver {
public:
    explicit CNumberEvents(CQBX& doc) : m_Doc(doc) { m_Doc.AddReceiver(this); }
    ~CNumberEvents() { m_Doc.RemoveReceiver(this); }
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        // The range takes in the three number events, 71 for a change, 72 for an addition and 73
        // for a removal; other events of the document are passed over.
        const int type = pEvent->GetType();
        if (type < CQBEvent::ET_NUMBER_CHANGED || type > CQBEvent::ET_NUMBER_DELETED)
            return;
        // The item is looked up while the event begins, so its caption can still be recorded for a
        // removal. An identifier that leads to no element is recorded as "?".
        const auto* pItem = dynamic_cast<const CElement*>(m_Doc.GetNodeByID(pEvent->ExtractEventNodeID(), true, true));
        m_Begun.push_back(std::to_string(type) + ":" + (pItem ? pItem->GetCaption() : "?"));
    }
    void OnEventEnd(const CQBEvent*) override {}

    CQBX& m_Doc;
    std::vector<std::string> m_Begun;
};

class Numbers : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list. The receiver
    // registers with a document that already exists and, being declared after m_File, unregisters
    // before that document is destroyed.
    Numbers() : m_Doc(m_File.GetDocument()), m_Events(m_Doc), m_Numbers(m_Doc.GetNumberManager()) {}

    ui::CScopedHeadlessPrompt m_Prompt;
    CDataFileDocument m_File;
    CQBX& m_Doc;
    CNumberEvents m_Events;
    CNumberManager& m_Numbers;
};

TEST_F(Numbers, ASettingIsAddedOnceChangedAndRemovedEachInItsEvent)
{
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    EXPECT_EQ(NumberOf(m_Doc, pA->GetID()), "none");
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntArabic, false, 0, '.'));
    // Setting the same four values again reports false and begins no event, which the single entry
    // in the list below confirms.
    EXPECT_FALSE(m_Numbers.SetNumber(pA->GetID(), ntArabic, false, 0, '.'));
    EXPECT_EQ(m_Events.m_Begun, (std::vector<std::string> {"72:A"}));
    EXPECT_TRUE(m_Numbers.HaveProperty(pA->GetID()));
    EXPECT_EQ(NumberOf(m_Doc, pA->GetID()), "1 flat 0 46");

    // Any one of the four values is a change.
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntArabic, true, 0, '.'));
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntArabic, true, '(', '.'));
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntArabic, true, '(', ')'));
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntLowerRoman, true, '(', ')'));
    // Style 5, with the codes 40 and 41 for the two parentheses: each of the four calls above
    // replaced one value and left the others as they were.
    EXPECT_EQ(NumberOf(m_Doc, pA->GetID()), "5 multi 40 41");
    EXPECT_EQ(m_Events.m_Begun, (std::vector<std::string> {"72:A", "71:A", "71:A", "71:A", "71:A"}));

    // Style 0 removes it; without a setting it does so silently.
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntNone, false, 0, 0));
    // Removing a setting that is not there still reports true. Callers therefore cannot tell from
    // the result whether anything was removed; only the event shows it.
    EXPECT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntNone, false, 0, 0));
    EXPECT_EQ(m_Events.m_Begun.back(), "73:A");
    // One addition, four changes and one removal; the second removal added nothing.
    EXPECT_EQ(m_Events.m_Begun.size(), 6u);
    EXPECT_FALSE(m_Numbers.HaveProperty(pA->GetID()));
    EXPECT_TRUE(m_Numbers.HoldsNoProperty());

    // Refused: no item, and a style its six bits cannot hold.
    EXPECT_FALSE(m_Numbers.SetNumber(CQBXID(), ntArabic, false, 0, 0));
    EXPECT_FALSE(m_Numbers.SetNumber(pA->GetID(), static_cast<NumberType>(40), false, 0, 0));
    EXPECT_EQ(NumberOf(m_Doc, pA->GetID()), "none");
    EXPECT_EQ(m_Events.m_Begun.size(), 6u);
}

TEST_F(Numbers, ADeletedItemLosesItsSetting)
{
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    // Taken as a copy, because the identifier is needed after the delete, when pA must no longer
    // be read.
    const CQBXID id = pA->GetID();
    ASSERT_TRUE(m_Numbers.SetNumber(id, ntUpperLetters, false, 0, 0));
    ASSERT_TRUE(m_Doc.DeleteNode(id, false, true, Undo::UA_NONE));
    EXPECT_FALSE(m_Numbers.HaveProperty(id));
}

TEST_F(Numbers, CopiesOfAnItemAndOfItsTreeKeepTheSettings)
{
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    CTopicNode* pInner = AddTopic(m_File, pA, "Inner");
    AddTopic(m_File, pInner, "Leaf");
    ASSERT_TRUE(m_Numbers.SetNumber(pA->GetID(), ntUpperRoman, true, '[', ']'));
    ASSERT_TRUE(m_Numbers.SetNumber(pInner->GetID(), static_cast<NumberType>(19), false, 0, 0));

    // Settings are stored by identifier and the copy gets a new one, so the manager has to enter
    // the setting a second time under it. It is already there before the copy has a place in the
    // tree.
    CNode* pCopy = m_Doc.CreateDuplicate(pA, nullptr);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetID(), pA->GetID());
    EXPECT_EQ(NumberOf(m_Doc, pCopy->GetID()), "4 multi 91 93");

    CNode* pTree = m_Doc.CreateTreeDuplicate(*pA, nullptr, nullptr);
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(pTree->GetChildrenCount(0), 1);
    EXPECT_EQ(NumberOf(m_Doc, pTree->GetID()), "4 multi 91 93");
    // The tree copy carries settings at each level, not just at its top; the child's style 19 is
    // found under the child's new identifier.
    EXPECT_EQ(NumberOf(m_Doc, pTree->GetNode(0)->GetID()), "19 flat 0 0");
    // The source keeps its own.
    EXPECT_EQ(NumberOf(m_Doc, pA->GetID()), "4 multi 91 93");
    // Putting the copied tree into the document must not drop or reset the setting it was given
    // while it stood alone.
    m_File.GetFileItem()->AddNode(pTree);
    EXPECT_EQ(NumberOf(m_Doc, pTree->GetID()), "4 multi 91 93");
}

// ---- number texts ---------------------------------------------------------------------

struct TextRow {
    const char* name;
    int style;
    bool bMulti;          // the child's parent's numbering
    char prefix, suffix;
    // Set on the data file item, this numbers the topics "First" and "Second", so the parent of
    // the tested child is number 2 in it.
    int outerStyle;       // the root's numbering (0: none)
    const char* third;    // the number text of the parent's third child ("-": none)
    // The two bullet groups are told apart here: style 17 gives 0x40, styles 18 and 23 give 0x80,
    // and number texts give 0.
    DWORD attributes;
    bool bBullet;
};
void PrintTo(const TextRow& row, std::ostream* os)
{
    *os << row.name;
}

class NumberTexts : public Numbers, public ::testing::WithParamInterface<TextRow> {};

// The third child of the second topic of the data file.
TEST_P(NumberTexts, OfTheThirdChildOfTheSecondTopic)
{
    const TextRow& row = GetParam();
    AddTopic(m_File, nullptr, "First");
    CTopicNode* pSecond = AddTopic(m_File, nullptr, "Second");
    for (const char* caption : {"a", "b", "c"})
        AddTopic(m_File, pSecond, caption);
    if (row.outerStyle) {
        ASSERT_TRUE(m_Numbers.SetNumber(m_File.GetFileItem()->GetID(), static_cast<NumberType>(row.outerStyle), false,
                                        0, '.'));
    }
    if (row.style) {
        ASSERT_TRUE(m_Numbers.SetNumber(pSecond->GetID(), static_cast<NumberType>(row.style), row.bMulti, row.prefix,
                                        row.suffix));
    }
    // The outputs start out used. bBullet in particular is true, so it has to be cleared for plain
    // numbers and also when there is no number text at all.
    std::string text = "left over";
    DWORD attributes = 0;
    bool bBullet = true;
    // Children are indexed from 0, so index 2 is the third child, "c", and its number is 3.
    const bool bText = m_Numbers.GetNumberText(*pSecond->GetNode(2), false, text, attributes, bBullet);
    EXPECT_EQ(bText ? text : "-", row.third);
    EXPECT_EQ(attributes, row.attributes);
    EXPECT_EQ(bBullet, row.bBullet);
}

// With several levels the parent's complete text comes first, its suffix included: "2." and "3."
// give "2.3.", and "II." and "c)" give "II.c)". The outer style is what counts for the first part,
// so letters can follow Roman numerals. If the outer level has no number text, or only a bullet,
// the child's own part stands alone.
INSTANTIATE_TEST_SUITE_P(
    Styles, NumberTexts,
    ::testing::Values(TextRow {"None", 0, false, 0, 0, 0, "-", 0, false},
                      TextRow {"Arabic", 1, false, 0, '.', 0, "3.", 0, false},
                      TextRow {"CapitalLetters", 2, false, 0, '.', 0, "C.", 0, false},
                      TextRow {"SmallLettersInParentheses", 3, false, '(', ')', 0, "(c)", 0, false},
                      TextRow {"CapitalRoman", 4, false, 0, 0, 0, "III", 0, false},
                      TextRow {"SmallRoman", 5, false, 0, ')', 0, "iii)", 0, false},
                      TextRow {"SymbolBullet", 17, false, 0, 0, 0, "\xB7", 0x40, true},
                      TextRow {"WingDingsCheck", 23, false, 0, 0, 0, "\xFC", 0x80, true},
                      // Multi-level: the parent's own number in front.
                      TextRow {"MultiLevelUnderArabic", 1, true, 0, '.', 1, "2.3.", 0, false},
                      TextRow {"MultiLevelLettersUnderRoman", 3, true, 0, ')', 4, "II.c)", 0, false},
                      // A parent not numbered itself gives nothing in front.
                      TextRow {"MultiLevelUnderNothing", 1, true, 0, '.', 0, "3.", 0, false},
                      // A bulleted level numbers nothing for the level below it.
                      TextRow {"MultiLevelUnderBullets", 1, true, 0, '.', 17, "3.", 0, false},
                      // A bullet style takes no parent's part.
                      TextRow {"BulletsUnderArabic", 18, true, 0, 0, 1, "\xA7", 0x80, true},
                      TextRow {"NotMultiLevelUnderArabic", 1, false, 0, '.', 1, "3.", 0, false},
                      // A style BuildNumber does not know.
                      TextRow {"UnknownStyle", 6, false, 0, 0, 0, "-", 0, false}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

// ---- the stream -----------------------------------------------------------------------

class NumbersFile : public ::testing::TestWithParam<testsupport::FileVersion> {
protected:
    // m_Path is built from m_Folder and relies on m_Folder being declared first.
    NumbersFile() : m_Folder(testsupport::MakeTempFolder("numbers")), m_Path(m_Folder + "/n.wd3") {}

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder, m_Path;
};

TEST_P(NumbersFile, RecordsGoToTheStreamInIdentifierOrderAndComeBack)
{
    std::vector<CQBXID> ids;
    std::string expected;
    {
        // The document lives only in this block. It is closed before the stream is decoded and the
        // file opened again, so both look at what was really written.
        CDataFileDocument file;
        CQBX& qbx = file.GetDocument();
        for (const char* caption : {"One", "Two", "Three", "Plain"})
            ids.push_back(AddTopic(file, nullptr, caption)->GetID());
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(ids[0], ntArabic, true, '(', ')'));
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(ids[1], ntLowerLetters, false, 0, '.'));
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(ids[2], static_cast<NumberType>(21), false, 0, 0));
        ASSERT_EQ(file.Create(m_Path, GetParam().version), S_OK);
        // The header is expected to hold the version the save actually used, which is asked of the
        // document instead of being taken from the test parameter.
        const int version = file.GetSaveLoad().GetSavingVersion();
        expected = "version " + std::to_string(version) + "\n";
        // The style byte holds the style shifted left by one, with the multi-level setting in bit
        // 0: Arabic with levels is 1 * 2 + 1 = 3, small letters 3 * 2 = 6 and style 21 gives 42.
        std::vector<std::pair<CQBXID, std::string>> records = {
            {ids[0], " 3 40 41\n"}, {ids[1], " 6 0 46\n"}, {ids[2], " 42 0 0\n"}};
        // The order in which the items were made says nothing about the order of their
        // identifiers, so the expected records are sorted the way the stream must be.
        std::sort(records.begin(), records.end());
        for (const auto& [id, rest] : records)
            expected += id.GetIDString() + rest;
    }
    EXPECT_EQ(Decode(m_Path), expected);

    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    CQBX& qbx = again.GetDocument();
    EXPECT_EQ(NumberOf(qbx, ids[0]), "1 multi 40 41");
    EXPECT_EQ(NumberOf(qbx, ids[1]), "3 flat 0 46");
    EXPECT_EQ(NumberOf(qbx, ids[2]), "21 flat 0 0");
    // The fourth item never had a setting and must not gain one by the round trip.
    EXPECT_EQ(NumberOf(qbx, ids[3]), "none");

    // The last setting removed: the stream goes.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(ids[static_cast<std::size_t>(i)], ntNone, false, 0, 0));
    ASSERT_EQ(again.Save(), S_OK);
    // Not a stream with a count of 0 but no stream at all, which the script reports as "none".
    EXPECT_EQ(Decode(m_Path), "none\n");
}

INSTANTIATE_TEST_SUITE_P(Families, NumbersFile, testsupport::BothFileFamilies(),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes of a record: identifier, style byte, prefix, suffix.
std::string Record(const CQBXID& id, unsigned char style, char prefix, char suffix)
{
    // The identifier goes out as it lies in memory, which the script reads back with bytes_le.
    // With the three single bytes a record is 19 bytes long.
    const GUID& guid = id.GetGuid();
    return std::string(reinterpret_cast<const char*>(&guid), 16) + static_cast<char>(style) + prefix + suffix;
}

// Writes the low byte first whatever the host's byte order: 1104 is 0x450 and becomes 50 04 00 00.
// The cast to unsigned keeps the shifts well defined for negative values.
std::string Int32(std::int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

struct OldStreamRow {
    const char* name;
    // Without a header the stream starts directly with the record count.
    bool bHeader;
    // The style bytes of the two records.
    unsigned char first, second;
    const char* firstSetting;
    const char* secondSetting;
};
void PrintTo(const OldStreamRow& row, std::ostream* os)
{
    *os << row.name;
}

class NumbersWrittenBefore : public ::testing::TestWithParam<OldStreamRow> {};

// A stream put into the file by an earlier program (no manager of ours
// wrote it) reads, and a save that changes nothing leaves its bytes.
TEST_P(NumbersWrittenBefore, LoadAndStayByteForByte)
{
    const OldStreamRow& row = GetParam();
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("numbers_old") + "/old.wd3";
    CQBXID one, two;
    {
        CDataFileDocument file;
        one = AddTopic(file, nullptr, "One")->GetID();
        two = AddTopic(file, nullptr, "Two")->GetID();
        ASSERT_EQ(file.Create(path, -1), S_OK);
    }
    // The zero is added as a character of its own, since one inside the literal would end the
    // string there. Name, zero and version make a header of 12 bytes.
    std::string bytes = row.bHeader ? std::string("NUMBERS") + '\0' + Int32(1104) : std::string();
    // The smaller identifier comes first, the order the manager itself writes. The row's first
    // style byte therefore belongs to the smaller identifier, not to the item named "One".
    bytes += Int32(2) + Record(std::min(one, two), row.first, 0, '.') + Record(std::max(one, two), row.second, '<', '>');
    testsupport::WriteRawStream(path, "NUMBERS1", bytes);
    {
        CDataFileDocument file;
        ASSERT_TRUE(file.Open(path));
        CQBX& qbx = file.GetDocument();
        EXPECT_EQ(NumberOf(qbx, std::min(one, two)), row.firstSetting);
        EXPECT_EQ(NumberOf(qbx, std::max(one, two)), row.secondSetting);
        // Gives the save a real change to write while the number settings stay untouched.
        AddTopic(file, nullptr, "Three");
        ASSERT_EQ(file.Save(), S_OK);
    }
    EXPECT_EQ(testsupport::ReadRawStream(path, "NUMBERS1"), bytes);
}

// Shifting the byte right by one gives the style: 0x05 is style 2 with levels and 0x22 is 17
// without. A record with style 0 reads as no setting yet has to survive the save. Bit 7 is left
// out of the style, so 0x82 reads as 1 flat, but it must be written back as well.
INSTANTIATE_TEST_SUITE_P(
    Streams, NumbersWrittenBefore,
    ::testing::Values(OldStreamRow {"WithHeader", true, 0x05, 0x22, "2 multi 0 46", "17 flat 60 62"},
                      OldStreamRow {"WithoutHeader", false, 0x08, 0x03, "4 flat 0 46", "1 multi 60 62"},
                      // A style of 0 is kept but numbers nothing.
                      OldStreamRow {"StyleZero", true, 0x01, 0x02, "none", "1 flat 60 62"},
                      // Bit 7, which no setting uses, stays with its record.
                      OldStreamRow {"BitSeven", true, 0x82, 0x83, "1 flat 0 46", "1 multi 60 62"}),
    [](const ::testing::TestParamInfo<OldStreamRow>& info) { return std::string(info.param.name); });

TEST(NumbersDamaged, AnItemReadTwiceFailsTheManagerAndItsBytesGoBackAsTheyCame)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("numbers_twice") + "/twice.wd3";
    CQBXID one;
    {
        CDataFileDocument file;
        one = AddTopic(file, nullptr, "One")->GetID();
        ASSERT_EQ(file.Create(path, -1), S_OK);
    }
    // Both records carry the same identifier with different styles, so there is no single setting
    // to read from them.
    const std::string bytes = std::string("NUMBERS") + '\0' + Int32(1104) + Int32(2) + Record(one, 2, 0, 0) +
                              Record(one, 4, 0, 0);
    testsupport::WriteRawStream(path, "NUMBERS1", bytes);
    {
        CDataFileDocument file;
        // The file as a whole still opens, although its number records cannot be used.
        ASSERT_TRUE(file.Open(path, CDataFileDocument::Questions::DontAsk));
        AddTopic(file, nullptr, "Two");
        // Has the save write everything anew. The unread bytes must then be carried over by the
        // program; they would not survive merely by being left in place.
        file.GetSaveLoad().ForceCompleteSave(true);
        ASSERT_EQ(file.Save(), S_OK);
    }
    EXPECT_EQ(testsupport::ReadRawStream(path, "NUMBERS1"), bytes);
}

// A data-file item's setting lives in its own file, with the settings of
// the items inside it; the outer file holds only its own items'.
TEST(NumbersNested, ADataFileItemCarriesItsOwnSettingInsideItsFile)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string folder = testsupport::MakeTempFolder("numbers_nested");
    const std::string main = folder + "/main.wd3", nested = folder + "/nested.wd3";
    ASSERT_TRUE(testsupport::WriteWithNested(main, nested));
    CQBXID outside, inside;
    {
        CDataFileDocument doc;
        CFileNode* pNested = testsupport::OpenWithNested(doc, main, nested);
        ASSERT_NE(pNested, nullptr);
        CQBX& qbx = doc.GetDocument();
        // The main file holds two items: an ordinary one at index 0 and the data file item at
        // index 1, whose children come from the nested file.
        outside = doc.GetFileItem()->GetNode(0)->GetID();
        inside = pNested->GetNode(0)->GetID();
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(pNested->GetID(), ntUpperLetters, false, 0, ')'));
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(inside, ntArabic, true, 0, '.'));
        ASSERT_TRUE(qbx.GetNumberManager().SetNumber(outside, ntLowerRoman, false, 0, 0));
        // The setting of the data file item counts as a change to the nested file, which must be
        // marked or the save below could pass it over.
        EXPECT_TRUE(qbx.GetNumberManager().IsFileDirty(pNested->GetID()));
        ASSERT_TRUE(qbx.GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    }
    const std::string outer = Decode(main);
    EXPECT_NE(outer.find(outside.GetIDString() + " 10 0 0"), std::string::npos) << outer;
    // The version line and one record. A third line would mean that a setting of the nested file
    // had leaked into the outer one.
    EXPECT_EQ(std::count(outer.begin(), outer.end(), '\n'), 2) << outer;
    const std::string inner = Decode(nested);
    EXPECT_NE(inner.find(inside.GetIDString() + " 3 0 46"), std::string::npos) << inner;
    // Letters, flat, with a closing parenthesis: 2 * 2 = 4 and code 41. Only the values are
    // searched for, not the identifier.
    EXPECT_NE(inner.find(" 4 0 41"), std::string::npos) << "the data-file item's own: " << inner;
    // The version line, the record of the item inside and the record of the data file item itself.
    EXPECT_EQ(std::count(inner.begin(), inner.end(), '\n'), 3) << inner;

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(main, CDataFileDocument::Questions::DontAsk));
    CQBX& qbx = doc.GetDocument();
    CNode* pNested = doc.GetFileItem()->GetNode(1);
    // Stops the test if the item is of another kind, because the same cast is passed on to
    // LoadFile below.
    ASSERT_NE(dynamic_cast<CFileNode*>(pNested), nullptr);
    EXPECT_EQ(NumberOf(qbx, outside), "5 flat 0 0");
    EXPECT_EQ(NumberOf(qbx, pNested->GetID()), "none") << "not before its file is open";
    ASSERT_TRUE(qbx.GetSaveLoadManager().LoadFile(dynamic_cast<CFileNode*>(pNested), nested.c_str(), false, false,
                                                  nullptr, false));
    // Loading the nested file brings in both settings, and the file's own is found under the
    // identifier its item has in the outer document.
    EXPECT_EQ(NumberOf(qbx, pNested->GetID()), "2 flat 0 41");
    EXPECT_EQ(NumberOf(qbx, inside), "1 multi 0 46");
}

}  // namespace
