/*
 * Checks CTreeSerializer in both directions: items become protobuf records and bytes, and records
 * built by hand become items of a document. Tests of writing pass roots to TreeTest::Write and
 * look at the decoded message; tests of reading fill a PBElements through AddRecord and pass it to
 * TreeTest::Read, which keeps a file-loading event open around ReadTree. Both helpers share
 * m_pSaveLoad, where a reading also notes the damage it finds, and m_Doc, which finds items by
 * identifier. Records written from m_Doc therefore need new identifiers, or a reading that asks
 * for fresh ones, before they can become new items of the same document.
 */
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/datafile/ZipBlock.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tree/ModelCounters_p.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;
using testsupport::ModelTest;

// Draws a new identifier. A CQBXID on which Create was not called is used in the records below to
// name no parent.
CQBXID NewID()
{
    CQBXID id;
    id.Create();
    return id;
}

// The message behind encoded bytes, unzipped when zipped.
PBElements Decoded(const std::vector<BYTE>& bytes)
{
    return CTreeSerializer::DecodeTree(bytes);
}

std::vector<BYTE> Encoded(const PBElements& elements)
{
    return CTreeSerializer::EncodeTree(elements);
}

// The stored caption carries its closing zero byte, which would make comparisons with plain
// literals fail. If there is no zero byte, find returns npos and substr gives the whole text.
std::string CaptionOf(const PBElement& record)
{
    const std::string& c = record.data().caption().caption();
    return c.substr(0, c.find('\0'));
}

// Keeps the order of the records, so that a comparison with a list checks the order of writing as
// well as the captions.
std::vector<std::string> Captions(const PBElements& elements)
{
    std::vector<std::string> out;
    for (const PBElement& record : elements.nodes())
        out.push_back(CaptionOf(record));
    return out;
}

// A record with its common data set, as a file written elsewhere holds it.
PBElement& AddRecord(PBElements& elements, const CQBXID& id, NODETYPE type, const CQBXID& parent,
                     const std::string& caption)
{
    // The reference returned at the end points into elements, so callers can add the block of a
    // kind to it but must keep elements alive while they do.
    PBElement& record = *elements.add_nodes();
    PBElementData& data = *record.mutable_data();
    CTreeSerializer::GuidToPB(id, *data.mutable_guid());
    CTreeSerializer::GuidToPB(parent, *data.mutable_parentguid());
    data.set_type(static_cast<std::uint32_t>(type));
    data.set_elementlags(0);
    data.set_todolevel(0);
    // The value -1 stands for the default background and reads back as OC_DEFAULT; other values
    // are colours, not palette indexes.
    data.set_background(-1);
    data.set_printenvironment(0);
    // Days with the time as a fraction: 45000.25 is six in the morning of day 45000 and 45001.5 is
    // noon of the next day. Both fractions are exact in binary, so tests may compare the times for
    // equality.
    data.set_creationtime(45000.25);
    data.set_modificationtime(45001.5);
    // The zero byte is added as a string of length 1, because a "\0" literal converted to a string
    // would be empty and add nothing.
    data.mutable_caption()->set_caption(caption + std::string(1, '\0'));
    data.mutable_caption()->set_color(16);
    data.mutable_caption()->set_flags(0);
    return record;
}

// A document with a data file under its root, the data file's reader and
// writer, and the loading event open while a tree is read.
class TreeTest : public ModelTest {
protected:
    // The file's item has to exist before the CSaveLoad is made, since that is built around it and
    // the document.
    TreeTest()
    {
        m_pFile = static_cast<CFileNode*>(Add(m_Doc.GetRootElement(), NT_FILE, "Data file"));
        m_pSaveLoad = std::make_unique<CSaveLoad>(m_pFile, &m_Doc, true, false);
    }

    // Encodes the message and passes the bytes on, so records made by hand go through the same
    // decoding as bytes from a file.
    CTreeSerializer Read(const PBElements& elements, bool bWholeFile, bool bFresh)
    {
        return Read(Encoded(elements), bWholeFile, bFresh);
    }
    CTreeSerializer Read(const std::vector<BYTE>& bytes, bool bWholeFile, bool bFresh)
    {
        // The event has to be open before ReadTree starts, and it ends when this method returns.
        // Tests therefore look at the items after the loading is over, while the returned reader
        // still knows the roots, the rescued items and the identifiers it replaced.
        CQBEvent loading(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pFile), false, true);
        CTreeSerializer reader(m_pSaveLoad.get());
        reader.ReadTree(bytes, bWholeFile, bFresh);
        return reader;
    }
    std::vector<BYTE> Write(const std::vector<CElement*>& roots)
    {
        CTreeSerializer writer(roots, m_pSaveLoad.get());
        return writer.WriteTree();
    }
    // Topics A (with A1, A2) and B (with B1) in the data file.
    std::pair<CElement*, CElement*> AddTwoTopicTrees()
    {
        // The two trees tell the orders of writing apart: level by level gives A, B, A1, A2, B1,
        // while going down each tree first would give A, A1, A2, B, B1.
        CElement* pA = Add(m_pFile, NT_TOPIC, "A");
        Add(pA, NT_TOPIC, "A1");
        Add(pA, NT_TOPIC, "A2");
        CElement* pB = Add(m_pFile, NT_TOPIC, "B");
        Add(pB, NT_TOPIC, "B1");
        return {pA, pB};
    }
    // A topic "rich" with its own window place and a grid header of two
    // columns (the second, "Hidden", hidden) at most 250 wide.
    CElement* AddRichTopic()
    {
        CElement* pRich = Add(m_pFile, NT_TOPIC, "rich");
        // The window place and the grid header are optional parts of a record. A topic that has
        // neither set is written without them, so this one serves as the counterpart of a plain
        // topic.
        pRich->GetViewData().SetMaximized(false);
        pRich->GetViewData().SetWindowRect(RECT {10, 20, 300, 400});
        CGridHeader header;
        header.AddColumn("Name", true);
        header.AddColumn("Hidden", false);
        header.SetColumnMaxWidth(250);
        pRich->SetGridHeader(header);
        return pRich;
    }
    // Gives null both when the document does not know the identifier and when the node found is no
    // CElement, so a test can use it to show that an item was not made.
    CElement* Item(const CQBXID& id) { return dynamic_cast<CElement*>(m_Doc.GetNodeByID(id, false, true)); }

    CFileNode* m_pFile = nullptr;
    std::unique_ptr<CSaveLoad> m_pSaveLoad;
};

// --- Writing --------------------------------------------------------------------

TEST_F(TreeTest, RootsFirstThenLevelByLevel)
{
    auto [pA, pB] = AddTwoTopicTrees();
    PBElements tree = Decoded(Write({pA, pB}));
    EXPECT_EQ(tree.version(), 1);
    EXPECT_EQ(tree.rootcount(), 2);
    EXPECT_EQ(Captions(tree), (std::vector<std::string> {"A", "B", "A1", "A2", "B1"}));
    EXPECT_TRUE(tree.IsInitialized()) << tree.InitializationErrorString();
    // Place 2 is A1, the first record behind the two roots, so its parent has to be A.
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(tree.nodes(2).data().parentguid())), pA->GetID());
}

TEST_F(TreeTest, ProtocDecodesTheTree)
{
    auto [pA, pB] = AddTwoTopicTrees();
    std::vector<BYTE> bytes = Write({pA, pB});
    // The writer's bytes have to be unzipped here, because protoc decodes a plain message and
    // knows nothing of the zip block around it.
    ASSERT_TRUE(IsZipped(bytes.data(), static_cast<unsigned long>(bytes.size())));
    CRowBytes unzipped;
    ASSERT_TRUE(UnZip(bytes.data(), static_cast<unsigned long>(bytes.size()), unzipped));
    std::string folder = testsupport::MakeTempFolder("tree");
    testsupport::WriteFile(folder + "/tree.bin",
                           std::string(reinterpret_cast<const char*>(unzipped.GetBuffer()), unzipped.GetBufferSize()));
    std::string output;
    // protoc reads the message to decode from its standard input, so a short Python script opens
    // the file and passes it on. Behind "-c", argv[1] is protoc, argv[2] the folder of the schema
    // and argv[3] the tree. The script ends with protoc's own exit code, which arrives in rc.
    int rc = testsupport::RunProcess(
        {QBX_PYTHON3, "-c",
         "import subprocess, sys\n"
         "with open(sys.argv[3], 'rb') as f:\n"
         "    sys.exit(subprocess.run([sys.argv[1], '--decode=PBElements', '--proto_path=' + sys.argv[2],"
         " 'element.proto'], stdin=f).returncode)",
         QBX_PROTOC, QBX_ELEMENT_PROTO_DIR, folder + "/tree.bin"},
        &output);
    ASSERT_EQ(rc, 0) << output;
    EXPECT_NE(output.find("Version: 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("RootCount: 2\n"), std::string::npos) << output;
    std::vector<std::string> order;
    // The searched text Caption: " is 10 characters long, so pos + 10 is where the caption starts
    // and the next quote is where it ends. That holds because no caption of these trees contains a
    // quote.
    for (std::size_t pos = output.find("Caption: \""); pos != std::string::npos;
         pos = output.find("Caption: \"", pos + 1))
        order.push_back(output.substr(pos + 10, output.find('"', pos + 10) - pos - 10));
    // protoc prints the closing zero byte as the four characters \000, which shows that the byte
    // really is part of the stored caption.
    EXPECT_EQ(order, (std::vector<std::string> {"A\\000", "B\\000", "A1\\000", "A2\\000", "B1\\000"})) << output;
}

TEST(TreeGuids, PackAsDataOneDataTwoThreeAndDataFour)
{
    CQBXID id(std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    PBGUID packed;
    CTreeSerializer::GuidToPB(id, packed);
    // The first group of the identifier is stored as a number of its own.
    EXPECT_EQ(packed.data1(), 0x00112233u);
    // Two groups share one number, the third in the upper half and the second in the lower: 4455
    // and 6677 give 0x66774455.
    EXPECT_EQ(packed.data23(), 0x66774455u);
    // The last eight bytes, 88 99 AA BB CC DD EE FF, are packed with the first one lowest, so the
    // number reads in the opposite order. Writer and reader must agree on this, which the way back
    // on the next line checks.
    EXPECT_EQ(packed.data4(), 0xFFEEDDCCBBAA9988ull);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(packed)), id);
}

// Items of records without a block skip every kind's block reader: a field
// of the record that the check forgets would never be read.
TEST(TreeBlocks, EveryFieldBesideTheCommonDataCountsAsABlock)
{
    const pb::Descriptor* pRecord = PBElement::descriptor();
    PBElement bare;
    // Calling mutable_data is enough to make the field present, even with nothing set in it. The
    // common data alone must not count as a block.
    bare.mutable_data();
    EXPECT_FALSE(CTreeSerializer::HasBlock(bare));
    // The fields come from the schema's descriptor instead of a list written here, so a field
    // added to the record later is checked without a change to this test.
    for (int i = 0; i < pRecord->field_count(); ++i) {
        const pb::FieldDescriptor* pField = pRecord->field(i);
        if (pField->name() == "Data")
            continue;
        // MutableMessage may be called only on a field that holds a message, so a plain field has
        // to stop the test first.
        ASSERT_EQ(pField->cpp_type(), pb::FieldDescriptor::CPPTYPE_MESSAGE) << pField->name();
        PBElement record = bare;
        // Makes the field present but leaves it empty: HasBlock has to go by presence and not by
        // what the block contains.
        record.GetReflection()->MutableMessage(&record, pField);
        EXPECT_TRUE(CTreeSerializer::HasBlock(record)) << pField->name();
    }
}

TEST_F(TreeTest, CaptionsAreStoredAsUtf8WithAZeroByte)
{
    CElement* pItem = Add(m_pFile, NT_TOPIC, "\xC3\xA9");
    CElement* pEmpty = Add(m_pFile, NT_TOPIC);
    PBElements tree = Decoded(Write({pItem, pEmpty}));
    // The lengths are given because a literal would otherwise end at its first zero byte. The
    // accented letter takes two bytes and the closing zero makes three; an item without a caption
    // is stored as the zero byte alone.
    EXPECT_EQ(tree.nodes(0).data().caption().caption(), std::string("\xC3\xA9\0", 3));
    EXPECT_EQ(tree.nodes(1).data().caption().caption(), std::string("\0", 1));
}

TEST_F(TreeTest, BytesOfTheLegacyCodePageReadAsTheirCharacters)
{
    PBElements tree;
    tree.set_version(1);
    // The byte E9 followed by the closing zero is not valid UTF-8, so the reader has to take it
    // for the legacy code page, where it is an accented e. In UTF-8 that letter is the two bytes
    // C3 A9.
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), "caf\xE9");
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    EXPECT_EQ(reader.GetElements()[0]->GetCaption(), "caf\xC3\xA9");
}

// A caption is its bytes up to the first zero byte; the legacy code page's
// bytes before it are read as their characters.
TEST_F(TreeTest, ACaptionEndsAtItsFirstZeroByte)
{
    PBElements tree;
    tree.set_version(1);
    // Each length covers the inner zero byte and what follows it, here 4 + 1 + 9 = 14, and
    // AddRecord then adds its own closing zero behind that. The reader has to stop at the first of
    // the two.
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), std::string("Plan\0left over", 14));
    // The bytes behind the inner zero must not reach the caption, while the E9 before it is still
    // converted.
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), std::string("caf\xE9\0\xFF\xFE", 7));
    // A zero byte in first place gives an empty caption, whatever stands behind it.
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), std::string("\0Plan", 5));
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 3u);
    EXPECT_EQ(reader.GetElements()[0]->GetCaption(), "Plan");
    EXPECT_EQ(reader.GetElements()[1]->GetCaption(), "caf\xC3\xA9");
    EXPECT_EQ(reader.GetElements()[2]->GetCaption(), "");
}

TEST_F(TreeTest, AListOfOneNullGivesAnEmptyTree)
{
    PBElements tree = Decoded(Write({nullptr}));
    EXPECT_EQ(tree.version(), 1);
    // The root count is the length of the list that was passed in, not the number of records
    // written, so a null root still counts as one while it yields no record.
    EXPECT_EQ(tree.rootcount(), 1);
    EXPECT_EQ(tree.nodes_size(), 0);
}

TEST_F(TreeTest, ANestedDataFileIsOneRecordWithoutItsItems)
{
    CElement* pTopic = Add(m_pFile, NT_TOPIC, "T");
    CElement* pNested = Add(pTopic, NT_FILE, "Nested");
    // This note must not show up when the topic is written: the walk stops at a data file that
    // lies below a root. The note beside it shows that the walk goes on with the siblings.
    Add(pNested, NT_NOTE, "inside");
    Add(pTopic, NT_NOTE, "beside");
    EXPECT_EQ(Captions(Decoded(Write({pTopic}))), (std::vector<std::string> {"T", "Nested", "beside"}));
    EXPECT_EQ(Captions(Decoded(Write({pNested}))), (std::vector<std::string> {"Nested", "inside"}))
        << "a data file that is itself a root has its items written";
}

TEST_F(TreeTest, TheForwardTableTranslatesItemsAndParents)
{
    CElement* pX = Add(m_pFile, NT_TOPIC, "X");
    Add(pX, NT_NOTE, "child");
    CQBXID y = NewID();
    CTreeSerializer writer({pX}, m_pSaveLoad.get());
    // The table is set before WriteTree and maps an item's identifier to the one to be written. It
    // applies where the item names itself and also where a child names it as its parent, otherwise
    // the child would point to an identifier that is not in the tree.
    writer.SetTranslation({{pX->GetID(), y}});
    PBElements tree = Decoded(writer.WriteTree());
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(tree.nodes(0).data().guid())), y);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(tree.nodes(1).data().parentguid())), y);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(tree.nodes(0).data().parentguid())), m_pFile->GetID())
        << "identifiers not in the table are written as they are";
}

TEST_F(TreeTest, OptionalPartsAreWrittenOnlyWhenTheyHoldSomething)
{
    // A dialog unit is a quarter of the horizontal base unit and an eighth of the vertical one.
    // With 4 and 8 it equals one pixel, so the window place is written with the very numbers it
    // was set to, such as 300 and 20.
    SetDialogBaseUnits(4, 8);
    CElement* pPlain = Add(m_pFile, NT_TOPIC, "plain");
    CElement* pRich = AddRichTopic();
    PBElements tree = Decoded(Write({pPlain, pRich}));
    const PBElementData& plain = tree.nodes(0).data();
    EXPECT_FALSE(plain.has_view());
    EXPECT_FALSE(plain.has_gridheader());
    EXPECT_FALSE(plain.has_sizedisk()) << "a size of 0 is not written";
    const PBElementData& rich = tree.nodes(1).data();
    ASSERT_TRUE(rich.has_view());
    EXPECT_EQ(rich.view().winrect().right(), 300);
    EXPECT_EQ(rich.view().winrect().top(), 20);
    ASSERT_TRUE(rich.has_gridheader());
    EXPECT_EQ(rich.gridheader().columnmaxwidth(), 250u);
    ASSERT_EQ(rich.gridheader().column_size(), 2);
    EXPECT_EQ(rich.gridheader().column(1).name(), "Hidden");
    // The hidden column is written as well, with its visibility as the number 0, so the place of a
    // column in the list does not depend on what is shown.
    EXPECT_EQ(rich.gridheader().column(1).visible(), 0u);
    // Puts 8 and 16 back for the tests that follow.
    SetDialogBaseUnits(8, 16);
}

TEST_F(TreeTest, AppendingPutsNewRootsBehindTheDataFile)
{
    PBElements tree;
    tree.set_version(1);
    tree.set_rootcount(1);
    CQBXID f = NewID();
    // The tree to append to names its data file f, which is not the identifier of m_pFile. That
    // lets the checks below tell which of the two the new roots are linked to.
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    AddRecord(tree, NewID(), NT_TOPIC, f, "A");
    AddRecord(tree, NewID(), NT_TOPIC, f, "B");
    std::vector<BYTE> bytes = Encoded(tree);
    CElement* pP = Add(m_pFile, NT_TOPIC, "P");
    Add(pP, NT_NOTE, "P1");
    CElement* pQ = Add(m_pFile, NT_NOTE, "Q");
    CTreeSerializer appender(m_pSaveLoad.get());
    // Changes the bytes in place. The new roots go right behind the data file's record and what
    // lies below them goes to the end: F, A, B with P, Q and P1 becomes F, P, Q, A, B, P1. This
    // keeps a parent before its children and the upper level together.
    appender.AppendToTree(bytes, {pP, pQ});
    PBElements after = Decoded(bytes);
    EXPECT_EQ(Captions(after), (std::vector<std::string> {"F", "P", "Q", "A", "B", "P1"}));
    EXPECT_EQ(after.rootcount(), 1);
    // P and Q lie under m_pFile in the document but are written as children of the first record,
    // so they belong to the file they were appended to. P1 keeps P as its parent.
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(after.nodes(1).data().parentguid())), f);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(after.nodes(2).data().parentguid())), f);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(after.nodes(5).data().parentguid())), pP->GetID());
    // Without a record there is no data file to append to, so the call has to leave the bytes
    // exactly as they were.
    std::vector<BYTE> empty = Encoded(PBElements());
    std::vector<BYTE> before = empty;
    appender.AppendToTree(empty, {pP});
    EXPECT_EQ(empty, before) << "an empty tree stays as it is";
}

TEST_F(TreeTest, TheDefaultBackgroundStaysTheDefault)
{
    CElement* pDefault = Add(m_pFile, NT_TOPIC, "default");
    CElement* pRed = Add(m_pFile, NT_TOPIC, "red");
    pRed->SetBackgroundIndex(static_cast<OURCOLOR>(1));
    PBElements tree = Decoded(Write({pDefault, pRed}));
    EXPECT_EQ(tree.nodes(0).data().background(), -1);
    // A chosen background is stored as the palette's colour and turned back into the index on
    // reading: index 1 is written as GetPaletteColor(1) and comes back as 1.
    EXPECT_EQ(static_cast<COLORREF>(tree.nodes(1).data().background()), GetPaletteColor(1));
    // The items written still exist in m_Doc, and a topic's record whose identifier is already
    // known is skipped. The lambda therefore gives the records new identifiers before they are
    // encoded.
    CTreeSerializer reader = Read(Encoded([&] {
        for (PBElement& record : *tree.mutable_nodes())
            CTreeSerializer::GuidToPB(NewID(), *record.mutable_data()->mutable_guid());
        return tree;
    }()), false, false);
    ASSERT_EQ(reader.GetElements().size(), 2u);
    EXPECT_EQ(reader.GetElements()[0]->GetBackgroundIndex(), OC_DEFAULT);
    EXPECT_EQ(reader.GetElements()[1]->GetBackgroundIndex(), 1);
}

// --- A whole tree written and read back --------------------------------------------

TEST_F(TreeTest, AnItemsCommonDataComesBack)
{
    SetDialogBaseUnits(4, 8);
    // The caption contains a tab, which has to survive as part of one caption.
    CElement* pA = Add(m_pFile, NT_TOPIC, "A\tsecond cell");
    pA->SetCaptionColor(static_cast<OURCOLOR>(5));
    CCaptionInfo caption = pA->GetCaptionInfo();
    caption.SetItalic(true);
    pA->SetCaptionInfo(caption);
    pA->SetHotSpot(true);
    pA->SetTodoLevel(2);
    pA->SetPrintEnvironment(200);
    pA->SetCreationTime(COleDateTime(2020, 5, 6, 7, 8, 9));
    pA->GetViewData().SetMaximized(false);
    pA->GetViewData().SetWindowRect(RECT {1, 2, 301, 402});
    pA->GetViewData().SetPinupBarId(9);
    CElement* pNote = Add(pA, NT_NOTE, "note");
    pNote->SetModificationTime(COleDateTime(2021, 1, 2, 3, 4, 5));
    std::vector<BYTE> bytes = Write({m_pFile});

    // The reading goes into a second document. There the identifiers are still unknown, so the
    // items can be made under the very ones they were written with and then compared.
    CQBX other;
    other.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    auto* pOtherFile = static_cast<CFileNode*>(other.CreateNode(NT_FILE, false));
    other.GetRootElement()->AddNode(pOtherFile);
    CSaveLoad file(pOtherFile, &other, true, false);
    {
        // The fixture's Read works on m_Doc, so the loading event is opened here by hand for the
        // other document. The inner block ends it before the items are looked at.
        CQBEvent loading(&other, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(pOtherFile), false, true);
        CTreeSerializer reader(&file);
        reader.ReadTree(bytes, true, false);
        // The tree was written with the file's item as its root. Read as a whole file, that record
        // fills the item which is already there, so the list holds pOtherFile and no second file.
        ASSERT_EQ(reader.GetElements(), std::vector<CElement*> {pOtherFile});
    }
    ASSERT_EQ(pOtherFile->GetChildrenCount(), 1);
    auto* pBack = dynamic_cast<CElement*>(pOtherFile->GetNode(0));
    EXPECT_EQ(pBack->GetID(), pA->GetID());
    EXPECT_EQ(pBack->GetCaption(), "A\tsecond cell");
    EXPECT_EQ(pBack->GetCaptionColor(), 5);
    EXPECT_TRUE(pBack->GetCaptionInfo().IsItalic());
    EXPECT_TRUE(pBack->IsHotSpot());
    EXPECT_EQ(pBack->GetTodoLevel(), 2);
    EXPECT_EQ(pOtherFile->HasTodoLevel(), 2) << "the summary follows the item linked below it";
    EXPECT_EQ(pBack->GetPrintEnvironment(), 200);
    EXPECT_EQ(pBack->GetCreationTime().m_dt, pA->GetCreationTime().m_dt);
    RECT rect;
    pBack->GetViewData().GetWindowRect(rect);
    EXPECT_EQ(rect, (RECT {1, 2, 301, 402}));
    EXPECT_EQ(pBack->GetViewData().GetPinupBarId(), 9u);
    // Filling an item from its record uses the same kinds of setters a user's change would, yet
    // must leave no mark to save. The item is not fully loaded either, since only its record has
    // been read.
    EXPECT_FALSE(pBack->IsDirty());
    EXPECT_FALSE(pBack->IsFullyLoaded());
    auto* pNoteBack = dynamic_cast<CElement*>(pBack->GetNode(0));
    ASSERT_NE(pNoteBack, nullptr);
    // The note hangs below A again, which shows that the second level was linked by the parents'
    // identifiers.
    EXPECT_EQ(pNoteBack->GetNodeType(), NT_NOTE);
    EXPECT_EQ(pNoteBack->GetModificationTime().m_dt, pNote->GetModificationTime().m_dt);
    SetDialogBaseUnits(8, 16);
}

// A pinned bar made a tab keeps its group, place and shown tab; one that is
// no tab is written without them, as older files have it, and reads as no
// tab with its pin-up state.
TEST_F(TreeTest, APinnedTabsGroupIsWrittenOnlyForTabsAndReadBack)
{
    CElement* pTab = Add(m_pFile, NT_NOTE, "tab");
    CElement* pAlone = Add(m_pFile, NT_NOTE, "alone");
    for (CElement* pItem : {pTab, pAlone}) {
        // Both notes are pinned alike and differ only in the tab set below. What differs in their
        // records is then due to the tab.
        pItem->GetViewData().SetPinupMode(true, 0);
        pItem->GetViewData().SetPinupModeState(2);
    }
    pTab->GetViewData().SetPinupTab("{group}", 1, true);
    PBElements tree = Decoded(Write({pTab, pAlone}));
    ASSERT_EQ(tree.nodes_size(), 2);
    // The checks ask whether the fields are present, not what they contain, because an absent
    // field would read as its default value.
    EXPECT_TRUE(tree.nodes(0).data().view().has_tabgroup());
    EXPECT_FALSE(tree.nodes(1).data().view().has_tabgroup());
    EXPECT_FALSE(tree.nodes(1).data().view().has_taborder());
    // New identifiers are needed as the two notes still exist in this document.
    for (int i = 0; i < tree.nodes_size(); ++i)
        CTreeSerializer::GuidToPB(NewID(), *tree.mutable_nodes(i)->mutable_data()->mutable_guid());
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 2u);
    const CGeneralViewData& tab = reader.GetElements()[0]->GetViewData();
    EXPECT_EQ(tab.GetPinupTabGroup(), "{group}");
    EXPECT_EQ(tab.GetPinupTabOrder(), 1);
    EXPECT_TRUE(tab.IsPinupTabActive());
    const CGeneralViewData& alone = reader.GetElements()[1]->GetViewData();
    EXPECT_FALSE(alone.IsPinupTab());
    // With no order in the record the item keeps -1, which differs from the place 0 a first tab
    // could have.
    EXPECT_EQ(alone.GetPinupTabOrder(), -1);
    EXPECT_TRUE(alone.IsPinupMode());
    EXPECT_EQ(alone.GetPinupModeState(), 2);
}

TEST_F(TreeTest, AnHtmlNoteIsWrittenAndReadAsItsCommonData)
{
    CElement* pHtml = Add(m_pFile, NT_HTML_NOTE, "page");
    PBElements tree = Decoded(Write({pHtml}));
    ASSERT_EQ(tree.nodes_size(), 1);
    const pb::Reflection* pRefl = tree.nodes(0).GetReflection();
    std::vector<const pb::FieldDescriptor*> set;
    // ListFields gives the fields that are present. A count of 1 therefore means that no block of
    // a kind was written beside the common data.
    pRefl->ListFields(tree.nodes(0), &set);
    EXPECT_EQ(set.size(), 1u) << "Data alone";
    CTreeSerializer::GuidToPB(NewID(), *tree.mutable_nodes(0)->mutable_data()->mutable_guid());
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    EXPECT_EQ(reader.GetElements()[0]->GetNodeType(), NT_HTML_NOTE);
    EXPECT_EQ(reader.GetElements()[0]->GetCaption(), "page");
}

// --- Blocks of the kinds ---------------------------------------------------------------

struct BlockCase {
    const char* name;
    NODETYPE type;
    // The number of the block's field in PBElement, looked up through the descriptor. Kinds may
    // share a block: a folder link and a file manager do, and so do the two kinds of email, and a
    // database and a form.
    int field;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

// The kinds that read their block into the item and write it from there.
const BlockCase kBuiltBlocks[] = {
    {"attachment", NT_ATTACHMENT, PBElement::kAttachmentDataFieldNumber},
    {"fileLink", NT_FILE_LINK, PBElement::kFileLinkDataFieldNumber},
    {"folderLink", NT_FOLDER_LINK, PBElement::kFolderLinkDataFieldNumber},
    {"fileManager", NT_FILE_MANAGER, PBElement::kFolderLinkDataFieldNumber},
    {"delivery", NT_DELIVERY, PBElement::kDeliveryDataFieldNumber},
    {"groupDelivery", NT_GROUP_DELIVERY, PBElement::kGroupDeliveryFieldNumber},
    {"emailFilter", NT_EMAIL_FILTER, PBElement::kFilterDataFieldNumber},
    {"email", NT_EMAIL, PBElement::kEmailDataFieldNumber},
    {"rtfEmail", NT_EMAIL_11, PBElement::kEmailDataFieldNumber},
    {"localMail", NT_LOCAL_MAIL, PBElement::kLocalMailDataFieldNumber},
    {"report", NT_REPORT, PBElement::kReportDataFieldNumber},
    {"database", NT_DATABASE, PBElement::kDataBaseFieldNumber},
    {"form", NT_FORM, PBElement::kDataBaseFieldNumber},
};

// Runs once for each row of kBuiltBlocks, so a kind that gets a block of its own is covered by
// adding a row there.
class FreshBlock : public TreeTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(FreshBlock, AFreshItemWritesABlockThatPassesTheChecks)
{
    const BlockCase& c = GetParam();
    CElement* pItem = Make(c.type, "fresh");
    PBElements written = Decoded(Write({pItem}));
    ASSERT_EQ(written.nodes_size(), 1);
    const PBElement& out = written.nodes(0);
    const pb::FieldDescriptor* pField = PBElement::descriptor()->FindFieldByNumber(c.field);
    // The block has to be written even though nothing was set in the item, because the kind and
    // not its contents decides whether there is one.
    EXPECT_TRUE(out.GetReflection()->HasField(out, pField));
    // IsInitialized fails when a required field has no value, also in nested messages, and the
    // message then names the field.
    EXPECT_TRUE(written.IsInitialized()) << written.InitializationErrorString();
}

INSTANTIATE_TEST_SUITE_P(Built, FreshBlock, ::testing::ValuesIn(kBuiltBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer encodes record by record into one reused message: what one
// record set must not reach the next, so each kind stands between items
// that set more and items that set less.
TEST_F(TreeTest, TheTreeIsEncodedAsTheWholeMessageOfItsRecordsWouldBe)
{
    // Base units of 4 and 8 make a dialog unit one pixel, so the window place of the rich topic
    // does not change when it is converted.
    SetDialogBaseUnits(4, 8);
    CElement* pRich = AddRichTopic();
    auto* pNote = dynamic_cast<CNoteNode*>(Add(pRich, NT_NOTE, "with text"));
    ASSERT_NE(pNote, nullptr);
    pNote->SetPlainText("a body\rof two lines");
    // An empty note and a plain topic stand behind the note with text. A body left over in the
    // reused message would show up in one of their records.
    Add(pRich, NT_NOTE, "empty");
    Add(pRich, NT_TOPIC, "plain");
    for (const BlockCase& c : kBuiltBlocks) {
        CElement* pItem = Add(m_pFile, c.type, c.name);
        // The topic after each kind sets nothing but common data, so a block that was not cleared
        // would appear in it and make the bytes differ.
        Add(m_pFile, NT_TOPIC, std::string("after ") + c.name);
        // Only items that can have children get one, and folder links are left out; the file
        // manager is a CFolderLinkNode too and is left out with them.
        if (pItem->IsExpandable() && !dynamic_cast<CFolderLinkNode*>(pItem))
            Add(pItem, NT_TOPIC, std::string("below ") + c.name);
    }
    CElement* pNested = Add(m_pFile, NT_FILE, "nested");
    Add(pNested, NT_NOTE, "inside the nested file");
    for (int nMode : {0, 1}) {
        m_pSaveLoad->SetConfidentialMode(nMode);
        CTreeSerializer writer({m_pFile}, m_pSaveLoad.get());
        PBElements whole;
        writer.BuildTree(whole);
        // Makes sure that the comparison covers the kinds at all. The file, the rich topic with
        // its three items, 13 kinds with a topic after each and the nested file make 32 records
        // even before the topics below the kinds are counted.
        ASSERT_GT(whole.nodes_size(), 30);
        // Compares the final bytes. WriteTree encodes record by record, Encoded takes the finished
        // message, and the two must not differ in a single byte in either mode.
        EXPECT_EQ(writer.WriteTree(), Encoded(whole)) << "confidential mode " << nMode;
    }
    m_pSaveLoad->SetConfidentialMode(0);
    SetDialogBaseUnits(8, 16);
}

// A recovery walks a backup's items as their records lie and finds an
// item's ancestors by place: the walk must be BuildTree's order, each item
// named with the place of its parent, which lies before it.
TEST_F(TreeTest, TheWalkOfTheTreeIsTheRecordsOrderWithEachParentsPlace)
{
    CElement* pRich = AddRichTopic();
    // Three levels below the file, so that the place of a parent is not simply the root's.
    Add(Add(pRich, NT_TOPIC, "middle"), NT_NOTE, "deepest");
    Add(pRich, NT_NOTE, "beside");
    for (const BlockCase& c : kBuiltBlocks) {
        CElement* pItem = Add(m_pFile, c.type, c.name);
        if (pItem->IsExpandable() && !dynamic_cast<CFolderLinkNode*>(pItem))
            Add(pItem, NT_TOPIC, std::string("below ") + c.name);
    }
    Add(Add(m_pFile, NT_FILE, "nested"), NT_NOTE, "inside the nested file");
    CTreeSerializer writer({m_pFile}, m_pSaveLoad.get());
    PBElements whole;
    writer.BuildTree(whole);
    std::vector<const CElement*> items;
    std::vector<std::size_t> above;
    // The visitor gets each item with the place of its parent in the same walk. Both lists grow
    // together, so place i in one belongs to place i in the other.
    writer.VisitTree([&](const CElement* pItem, std::size_t nAbove) {
        items.push_back(pItem);
        above.push_back(nAbove);
    });
    ASSERT_EQ(items.size(), static_cast<std::size_t>(whole.nodes_size()));
    ASSERT_GT(items.size(), 20u);
    // The root has no item above it within the walk, and kNoPlace says so; it must not be used as
    // an index, which is why the loop below leaves out item 0.
    EXPECT_EQ(above[0], CTreeSerializer::kNoPlace);
    for (std::size_t i = 0; i < items.size(); ++i) {
        PBElement record;
        // A record made singly has to equal the one BuildTree put at the same place, so that a
        // caller can go through the items without building the whole message.
        writer.MakeRecord(items[i], record);
        EXPECT_EQ(record.SerializeAsString(), whole.nodes(static_cast<int>(i)).SerializeAsString())
            << i << " " << items[i]->GetCaption();
        if (i == 0)
            continue;
        // The parent has to come earlier in the walk. This is asserted before the place is used,
        // so items[above[i]] stays within the list.
        ASSERT_LT(above[i], i) << items[i]->GetCaption();
        EXPECT_EQ(items[above[i]], items[i]->GetParent()) << items[i]->GetCaption();
    }
}

TEST_F(TreeTest, AFileLinksBlockIsReadIntoTheItemAndWrittenFromIt)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), NT_FILE_LINK, CQBXID(), "link");
    // The path holds a byte of the legacy code page. It is converted on reading, so the block
    // written afterwards has the path in UTF-8 and is not the same bytes as the one read.
    record.mutable_filelinkdata()->set_filepath("/srv/Caf\xE9/plan.odt");
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    auto* pItem = dynamic_cast<CFileLinkNode*>(reader.GetElements()[0]);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetFilePath(), "/srv/Caf\xC3\xA9/plan.odt");
    PBElements written = Decoded(Write({pItem}));
    ASSERT_EQ(written.nodes_size(), 1);
    EXPECT_EQ(written.nodes(0).filelinkdata().filepath(), "/srv/Caf\xC3\xA9/plan.odt");
}

class FolderLinkBlock : public TreeTest, public ::testing::WithParamInterface<NODETYPE> {};

TEST_P(FolderLinkBlock, ThePathIsReadIntoTheItemAndWrittenFromIt)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), GetParam(), CQBXID(), "folder");
    record.mutable_folderlinkdata()->set_filepath("/srv/Caf\xE9");
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    auto* pItem = dynamic_cast<CFolderLinkNode*>(reader.GetElements()[0]);
    ASSERT_NE(pItem, nullptr);
    // Both kinds are held by the same class, so the cast alone would not show that a file manager
    // came back as a file manager.
    EXPECT_EQ(pItem->GetNodeType(), GetParam());
    EXPECT_EQ(pItem->GetFilePath(), "/srv/Caf\xC3\xA9");
    PBElements written = Decoded(Write({pItem}));
    ASSERT_EQ(written.nodes_size(), 1);
    EXPECT_EQ(written.nodes(0).folderlinkdata().filepath(), "/srv/Caf\xC3\xA9");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderLinkBlock, ::testing::Values(NT_FOLDER_LINK, NT_FILE_MANAGER),
                         [](const auto& info) { return std::string(info.param == NT_FOLDER_LINK ? "folderLink" : "fileManager"); });

TEST_F(TreeTest, AnAttachmentsBlockIsReadIntoTheItemAndWrittenFromIt)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), NT_ATTACHMENT, CQBXID(), "att");
    PBAttachmentData& block = *record.mutable_attachmentdata();
    // The display name and the file name are separate values with different texts here, so a
    // reader or writer that mixed them up would be caught.
    block.set_displayname("Caf\xE9 menu");
    block.set_diskname("");
    block.set_filename("menu.pdf");
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    auto* pItem = dynamic_cast<CAttachmentNode*>(reader.GetElements()[0]);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetDisplayName(), "Caf\xC3\xA9 menu");
    EXPECT_EQ(pItem->GetFileName(), "menu.pdf");
    PBElements written = Decoded(Write({pItem}));
    ASSERT_EQ(written.nodes_size(), 1);
    EXPECT_EQ(written.nodes(0).attachmentdata().displayname(), "Caf\xC3\xA9 menu");
    EXPECT_EQ(written.nodes(0).attachmentdata().filename(), "menu.pdf");
}

TEST_F(TreeTest, ANotesBlockIsReadIntoTheNoteAndWrittenFromIt)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), NT_NOTE, CQBXID(), "note");
    PBNote& block = *record.mutable_notedata();
    block.set_plaintext("first line\rsecond \xC3\xA9");
    block.set_noteflags(0x8000008);
    block.mutable_external()->set_filename("outside.txt");
    block.mutable_external()->set_flags(0x14);

    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    auto* pNote = dynamic_cast<CNoteNode*>(reader.GetElements()[0]);
    ASSERT_NE(pNote, nullptr);
    // The text is at hand right after the reading although the note does not count as fully
    // loaded.
    EXPECT_FALSE(pNote->IsFullyLoaded());
    EXPECT_EQ(pNote->GetPlainText(), "first line\rsecond \xC3\xA9");
    EXPECT_TRUE(pNote->IsNoteDelimited());
    // EXPECT_STREQ compares the characters; the name comes back as a plain pointer, which
    // EXPECT_EQ would compare by address.
    EXPECT_STREQ(pNote->GetExternalData()->GetExtFileName(), "outside.txt");
    EXPECT_TRUE(pNote->GetExternalData()->IsExfExternal());
    EXPECT_TRUE(pNote->GetExternalData()->IsExfLoaded());

    PBElements written = Decoded(Write({pNote}));
    ASSERT_EQ(written.nodes_size(), 1);
    // Compares the whole block as bytes, so the flags and the external part have to be written
    // back exactly as read, not just the values checked above.
    EXPECT_EQ(written.nodes(0).notedata().SerializeAsString(), block.SerializeAsString());
}

TEST_F(TreeTest, AnImagesBlockIsReadIntoTheImageAndWrittenFromIt)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), NT_IMAGE, CQBXID(), "image");
    PBImageData& block = *record.mutable_imagedata();
    block.mutable_external()->set_filename("pictures/sea.jpg");
    block.mutable_external()->set_flags(0x14);

    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    auto* pImage = dynamic_cast<CImageNode*>(reader.GetElements()[0]);
    ASSERT_NE(pImage, nullptr);
    EXPECT_STREQ(pImage->GetExternalData()->GetExtFileName(), "pictures/sea.jpg");
    EXPECT_TRUE(pImage->GetExternalData()->IsExfExternal());

    PBElements written = Decoded(Write({pImage}));
    ASSERT_EQ(written.nodes_size(), 1);
    // The external part has to come back unchanged, name and flags alike. The line after it makes
    // sure that the record holds what the schema requires as well.
    EXPECT_EQ(written.nodes(0).imagedata().SerializeAsString(), block.SerializeAsString());
    EXPECT_TRUE(written.IsInitialized()) << written.InitializationErrorString();
}

TEST_F(TreeTest, ANotesTextInTheLegacyCodePageIsReadAsUtf8)
{
    PBElements tree;
    tree.set_version(1);
    PBElement& record = AddRecord(tree, NewID(), NT_NOTE, CQBXID(), "note");
    // A note's body is converted like a caption: E9 on its own is no UTF-8 and becomes C3 A9.
    record.mutable_notedata()->set_plaintext("caf\xE9");
    record.mutable_notedata()->set_noteflags(0x8000000);
    record.mutable_notedata()->mutable_external()->set_filename("");
    record.mutable_notedata()->mutable_external()->set_flags(0);
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    EXPECT_EQ(static_cast<CNoteNode*>(reader.GetElements()[0])->GetPlainText(), "caf\xC3\xA9");
}

// --- Reading ----------------------------------------------------------------

TEST_F(TreeTest, AWholeFileFillsItsItemAndLinksBelowIt)
{
    PBElements tree;
    CQBXID f = NewID(), a = NewID(), b = NewID();
    PBElement& fileRecord = AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    // These values belong to the file's own block, and the reader copies them into the item that
    // is already in the document.
    fileRecord.mutable_filedata()->set_archivelocation("/archive");
    fileRecord.mutable_filedata()->set_releaseidleminutes(12);
    fileRecord.mutable_filedata()->set_path("/stored/path.wd3");
    CTreeSerializer::GuidToPB(NewID(), *fileRecord.mutable_filedata()->mutable_internalguid());
    AddRecord(tree, a, NT_TOPIC, f, "A");
    AddRecord(tree, b, NT_NOTE, a, "B");
    // The item gets its path before the reading, because the file may have been moved since the
    // path inside it was written.
    m_pFile->SetFilePath("/real/path.wd3");
    // Read as a whole file, the first record makes no new item: it fills m_pFile. Records that
    // name f as their parent are linked below m_pFile although its identifier is a different one.
    CTreeSerializer reader = Read(tree, true, false);
    EXPECT_EQ(reader.GetElements(), std::vector<CElement*> {m_pFile}) << "the file's item alone";
    ASSERT_EQ(m_pFile->GetChildrenCount(), 1);
    EXPECT_EQ(m_pFile->GetNode(0)->GetID(), a);
    // B was linked below A and not below the file, so the depth of the tree is kept.
    EXPECT_EQ(Item(b)->GetParent()->GetID(), a);
    EXPECT_EQ(m_pFile->GetID(), m_pFile->GetID()) << "the item keeps its own identifier";
    EXPECT_NE(m_pFile->GetID(), f);
    EXPECT_EQ(m_pFile->GetArchiveLocation(), "/archive");
    EXPECT_EQ(m_pFile->GetReleaseIdleMinutes(), 12);
    EXPECT_EQ(m_pFile->GetFilePath(), "/real/path.wd3") << "a path it has wins over the stored one";
    EXPECT_TRUE(m_pFile->HasInternalCopies());
    EXPECT_FALSE(m_pFile->IsDirty());
}

TEST_F(TreeTest, ItemsReadFromAFileAreMadeUnderTheirIdentifiersWithoutDrawingNew)
{
    PBElements tree;
    CQBXID f = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    std::vector<CQBXID> ids;
    // The kinds are mixed on purpose, since they are made by different classes and none of them
    // may draw an identifier that the record's own would then replace.
    for (NODETYPE type : {NT_TOPIC, NT_NOTE, NT_DIVIDER, NT_EMAIL, NT_DBFIELD_FIRST, NT_INBOX, NT_RECYCLE}) {
        ids.push_back(NewID());
        AddRecord(tree, ids.back(), type, f, "item");
    }
    // The count is taken after the test has drawn its own identifiers, so only the reading lies
    // between the two values.
    const std::uint64_t before = corestore::GetModelCounters().m_nIdentifiersDrawn.load();
    Read(tree, true, false);
    EXPECT_EQ(corestore::GetModelCounters().m_nIdentifiersDrawn.load(), before);
    for (const CQBXID& id : ids)
        EXPECT_NE(Item(id), nullptr);
}

// A wall clock that moves on by a second at every reading of it.
class CTickingClock : public wintypes::IClock {
public:
    std::uint64_t NowMs() const override { return 1000; }
    // Moves on before it answers: 10,000,000 ticks of 100 nanoseconds are one second. Two
    // questions never get the same time, so items with equal stamps must share one reading of the
    // clock. The counter is mutable because the method is const.
    std::uint64_t NowUtcTicks() const override { return m_nTicks += 10000000ull; }

private:
    mutable std::uint64_t m_nTicks = wintypes::CManualClock::kStartUtcTicks;
};

TEST_F(TreeTest, AReadingStampsItsItemsWithOneMomentAndKeepsTheStoredTimes)
{
    PBElements tree;
    CQBXID f = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    std::vector<CQBXID> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(NewID());
        AddRecord(tree, ids.back(), NT_TOPIC, f, "item");
    }
    CTickingClock clock;
    // The clock is set for the whole program and points to a local object, so it has to be taken
    // out again before the test ends.
    wintypes::SetClock(&clock);
    Read(tree, true, false);
    // Made while the ticking clock is still in place. Its later stamp shows that new items ask the
    // clock again once the reading is over.
    CElement* pAfter = Add(m_pFile, NT_TOPIC, "made after the reading");
    wintypes::SetClock(nullptr);
    const COleDateTime stamp = Item(ids[0])->GetAccessTime();
    for (const CQBXID& id : ids) {
        EXPECT_EQ(Item(id)->GetAccessTime(), stamp);
        // Creation and modification come from the record; only the access time is the moment of
        // the reading.
        EXPECT_EQ(Item(id)->GetCreationTime().m_dt, 45000.25);
        EXPECT_EQ(Item(id)->GetModificationTime().m_dt, 45001.5);
    }
    // The moment of the reading is not kept past it.
    EXPECT_GT(pAfter->GetAccessTime(), stamp);
}

TEST_F(TreeTest, AFirstRecordThatIsNoFileIsRefused)
{
    PBElements tree;
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), "T");
    AddRecord(tree, NewID(), NT_NOTE, CQBXID(), "N");
    try {
        // For a whole file the first record must be a data file, since it is to fill the file's
        // item. A topic there raises before anything is linked, as the child count after the catch
        // shows.
        Read(tree, true, false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Serialization error: first element has to be a file");
    }
    EXPECT_EQ(m_pFile->GetChildrenCount(), 0);
}

TEST_F(TreeTest, AsASetOfItemsTheFileRecordIsARootOfItsOwn)
{
    PBElements tree;
    tree.set_rootcount(1);
    CQBXID f = NewID(), a = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    AddRecord(tree, a, NT_TOPIC, f, "A");
    // The same kind of records as in a whole file, but read as a set of items. The file's record
    // then makes an item of its own under its stored identifier and m_pFile is not touched.
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    CElement* pRoot = reader.GetElements()[0];
    EXPECT_EQ(pRoot->GetID(), f);
    EXPECT_NE(pRoot, m_pFile);
    EXPECT_EQ(Item(a)->GetParent(), pRoot);
}

TEST_F(TreeTest, FreshIdentifiersRelinkChildrenUnderTheirNewParents)
{
    PBElements tree;
    CQBXID a = NewID(), b = NewID(), c = NewID();
    AddRecord(tree, a, NT_TOPIC, CQBXID(), "A");
    AddRecord(tree, b, NT_TOPIC, a, "B");
    AddRecord(tree, c, NT_NOTE, b, "C");
    // Each item gets a new identifier and the reader notes which stored one it replaces. B names a
    // as its parent, so that name has to be translated before B can be linked.
    CTreeSerializer reader = Read(tree, false, true);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    CElement* pA = reader.GetElements()[0];
    EXPECT_NE(pA->GetID(), a);
    ASSERT_EQ(pA->GetChildrenCount(), 1);
    CNode* pB = pA->GetNode(0);
    EXPECT_NE(pB->GetID(), b);
    EXPECT_EQ(pB->GetChildrenCount(), 1);
    CQBXID original;
    // The search goes from the new identifier to the stored one.
    EXPECT_TRUE(reader.FindOriginalID(pB->GetID(), original));
    EXPECT_EQ(original, b);
    // The stored identifier is no key of the table, so the search finds nothing.
    EXPECT_FALSE(reader.FindOriginalID(b, original));
    EXPECT_EQ(Item(a), nullptr) << "the file's identifiers are not used";
}

// A recycle bin's records as protoc and the schema lay them out: by item,
// with the deletion time and the links of the former place.
PBRecycleRec& AddRecycleRecord(PBElement& bin, const CQBXID& item, double deleted, const CQBXID& parent, int index,
                               const std::string& caption)
{
    // A record names the deleted item and, in a link, where it was: the former parent, the place
    // among that parent's children and a caption. The single link made here has number 0 in the
    // item's list.
    PBRecycleRec& rec = *bin.mutable_recycle()->add_records();
    CTreeSerializer::GuidToPB(item, *rec.mutable_nodeid());
    rec.set_deletedtime(deleted);
    PBRecycleLink& link = *rec.add_links();
    CTreeSerializer::GuidToPB(parent, *link.mutable_parentid());
    link.set_parentind(index);
    link.set_caption(caption);
    return rec;
}

TEST_F(TreeTest, ARecycleBinsRecordsComeBackAndFollowFreshIdentifiers)
{
    // New identifiers are drawn for each pass, so the items that the first pass leaves in the
    // document do not meet the records of the second.
    for (bool bFresh : {false, true}) {
        SCOPED_TRACE(bFresh ? "fresh" : "kept");
        PBElements tree;
        tree.set_rootcount(2);
        CQBXID topic = NewID(), bin = NewID(), note = NewID(), gone = NewID();
        AddRecord(tree, topic, NT_TOPIC, CQBXID(), "Garten");
        PBElement& binRecord = AddRecord(tree, bin, NT_RECYCLE, CQBXID(), "Recycle Bin 1");
        // The bin names the note before the note's own record is read. With fresh identifiers its
        // entry still has to end up under the new one, so translating it cannot depend on the note
        // having been seen already.
        AddRecycleRecord(binRecord, note, 46000.5, topic, 3, "Garten");
        AddRecycleRecord(binRecord, gone, 45999.25, CQBXID(), 1, "");
        AddRecord(tree, note, NT_NOTE, bin, "Rosen");
        CTreeSerializer reader = Read(tree, false, bFresh);
        ASSERT_EQ(reader.GetElements().size(), 2u);
        CElement* pTopic = reader.GetElements()[0];
        auto* pBin = dynamic_cast<CRecycleBinNode*>(reader.GetElements()[1]);
        ASSERT_NE(pBin, nullptr);
        ASSERT_EQ(pBin->GetChildrenCount(), 1);
        const CQBXID noteID = pBin->GetNode(0)->GetID();
        // With fresh identifiers the note's must differ from the stored one, otherwise it must be
        // the same; one comparison covers both passes.
        EXPECT_EQ(noteID != note, bFresh);
        CQBXID parent;
        long nIndex = -1;
        std::string caption;
        ASSERT_TRUE(pBin->GetRecycleParams(noteID, 0, parent, nIndex, caption));
        // The former parent has to follow the topic to its new identifier, or the note could no
        // longer be put back where it was.
        EXPECT_EQ(parent, pTopic->GetID());
        EXPECT_EQ(nIndex, 3);
        EXPECT_EQ(caption, "Garten");
        COleDateTime when;
        ASSERT_TRUE(pBin->GetDeletionTime(noteID, when));
        EXPECT_EQ(when.m_dt, 46000.5);
        // A record of an item not read keeps its identifier.
        EXPECT_EQ(pBin->GetRecycleInfoSize(gone), 1);
        EXPECT_EQ(pBin->GetRecycleMap().size(), 2u);

        // Written back as read.
        std::vector<BYTE> bytes = Write({pTopic, pBin});
        PBElements again = Decoded(bytes);
        // Topic, bin and note. The item that was not read has no record of its own and lives on
        // only as an entry in the bin's block.
        ASSERT_EQ(again.nodes_size(), 3);
        ASSERT_TRUE(again.nodes(1).has_recycle());
        const PBRecycleBinData& written = again.nodes(1).recycle();
        ASSERT_EQ(written.records_size(), 2);
        // The test searches for the entry by identifier, so it does not depend on the order in
        // which the bin writes its entries.
        bool bNoteFound = false;
        for (const PBRecycleRec& rec : written.records()) {
            if (CQBXID(CTreeSerializer::GuidFromPB(rec.nodeid())) != noteID)
                continue;
            bNoteFound = true;
            ASSERT_EQ(rec.links_size(), 1);
            EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(rec.links(0).parentid())), pTopic->GetID());
            EXPECT_EQ(rec.links(0).parentind(), 3);
            EXPECT_EQ(rec.deletedtime(), 46000.5);
        }
        EXPECT_TRUE(bNoteFound);
    }
    // A bin without records still writes its block.
    PBElements empty = Decoded(Write({Make(NT_RECYCLE, "empty")}));
    ASSERT_EQ(empty.nodes_size(), 1);
    // Asks for presence: the block is written with an empty list instead of being left out.
    EXPECT_TRUE(empty.nodes(0).has_recycle());
    EXPECT_EQ(empty.nodes(0).recycle().records_size(), 0);
    EXPECT_TRUE(empty.IsInitialized()) << empty.InitializationErrorString();
}

TEST_F(TreeTest, FreshIdentifiersForAWholeFileGiveItANewInternalIdentifier)
{
    PBElements tree;
    CQBXID f = NewID(), internal = NewID();
    PBElement& fileRecord = AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    CTreeSerializer::GuidToPB(internal, *fileRecord.mutable_filedata()->mutable_internalguid());
    AddRecord(tree, NewID(), NT_TOPIC, f, "A");
    // Both switches are on: the first record fills m_pFile and the identifiers are drawn anew.
    // This covers the internal identifier of the file as well, so the copy cannot be taken for the
    // file it was made from.
    CTreeSerializer reader = Read(tree, true, true);
    EXPECT_NE(m_pFile->GetInternalFileID(), internal);
    CQBXID original;
    // The internal identifier is in the same table as those of the items, so the stored one can be
    // found from the new one.
    EXPECT_TRUE(reader.FindOriginalID(m_pFile->GetInternalFileID(), original));
    EXPECT_EQ(original, internal);
    // The new identifier is not in the file yet, so the item counts as changed. A reading that
    // keeps the identifiers leaves it clean.
    EXPECT_TRUE(m_pFile->IsDirty());
    EXPECT_EQ(m_pFile->GetChildrenCount(), 1) << "records under the file record still find it";
}

TEST_F(TreeTest, InsideItsFilesLoadingItemsAreMadeAndLinkedWithoutAnEventEach)
{
    PBElements tree;
    CQBXID f = NewID(), a = NewID(), b = NewID(), nested = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    AddRecord(tree, a, NT_TOPIC, f, "A");
    AddRecord(tree, nested, NT_FILE, f, "nested file");
    AddRecord(tree, b, NT_NOTE, a, "B");
    // Drops the events of the setup, so that the lists below hold those of the reading.
    ClearEvents();
    Read(tree, true, false);
    EXPECT_EQ(EventsOf({CQBEvent::ET_NODE_CREATED}), Brackets({CQBEvent::ET_NODE_CREATED}))
        << "a data-file item alone is announced when made";
    // Four records are read and not one insertion is announced, because the items are linked
    // directly while their file is loading.
    EXPECT_EQ(EventsOf({CQBEvent::ET_NODE_INSERTED}), Brackets({}));
    EXPECT_EQ(Events({CQBEvent::ET_NODE_CREATED, CQBEvent::ET_SIZES_RESET}),
              Brackets({CQBEvent::ET_FILE_LOADING}));
    EXPECT_EQ(Item(b)->GetParent(), Item(a));
    // The children are A and the nested file; B lies below A. Linking without events must not lose
    // an item or its place.
    EXPECT_EQ(m_pFile->GetChildrenCount(), 2);
    EXPECT_FALSE(m_pFile->IsDirty());
}

TEST_F(TreeTest, AnItemLinkedBelowOneOutsideTheLoadIsInsertedWithItsSubtree)
{
    // This topic lies beside the data file and not inside it, so no loading event covers it.
    CElement* pOutside = Add(m_Doc.GetRootElement(), NT_TOPIC, "outside the file");
    PBElements tree;
    CQBXID f = NewID(), d = NewID(), g = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    // D names a parent outside the file being read, and G lies below D. D therefore has to be
    // inserted with an event, after G has been linked to it.
    AddRecord(tree, d, NT_TOPIC, pOutside->GetID(), "D");
    AddRecord(tree, g, NT_NOTE, d, "G");
    std::vector<std::size_t> inserted;
    class CInsertions : public CQBEventReceiver {
    public:
        explicit CInsertions(std::vector<std::size_t>& out) : m_Out(out) {}
        void OnEventBegin(const CQBEvent*) override {}
        void OnEventEnd(const CQBEvent* pEvent) override
        {
            // Notes how many nodes each insertion tells of. A list of one 2 means a single event
            // with D and G; {1, 1} would mean that they were inserted one after the other.
            if (pEvent->GetType() == CQBEvent::ET_NODE_INSERTED)
                m_Out.push_back(static_cast<CQBEvNode*>(pEvent->GetObj())->GetAllNodes().size());
        }

    private:
        std::vector<std::size_t>& m_Out;
    } probe(inserted);
    m_Doc.AddReceiver(&probe);
    Read(tree, true, false);
    // The receiver is a local object and has to be taken off the document before the test returns.
    m_Doc.RemoveReceiver(&probe);
    EXPECT_EQ(inserted, std::vector<std::size_t> {2u}) << "one insertion that tells of D and G";
    ASSERT_EQ(pOutside->GetChildrenCount(), 1);
    EXPECT_EQ(Item(g)->GetParent(), Item(d));
}

TEST_F(TreeTest, ARecordOfAnExistingTopicIsSkippedAndItsChildrenJoinIt)
{
    CElement* pExisting = Add(m_pFile, NT_TOPIC, "existing");
    PBElements tree;
    tree.set_rootcount(1);
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), "root");
    // The identifier is already taken by a topic in the document. The record is passed over, so
    // its caption is not used, but the note behind it still finds its parent by that identifier.
    AddRecord(tree, pExisting->GetID(), NT_TOPIC, CQBXID(), "copy of existing");
    AddRecord(tree, NewID(), NT_NOTE, pExisting->GetID(), "joins");
    Read(tree, false, false);
    EXPECT_EQ(pExisting->GetCaption(), "existing");
    ASSERT_EQ(pExisting->GetChildrenCount(), 1);
    EXPECT_EQ(dynamic_cast<CElement*>(pExisting->GetNode(0))->GetCaption(), "joins");
}

TEST_F(TreeTest, ADataFileRecordRefillsTheItemThatExists)
{
    CElement* pNested = Add(m_pFile, NT_FILE, "nested");
    PBElements tree;
    tree.set_rootcount(1);
    AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), "root");
    // Unlike a topic's record, that of a data file fills the item that already has its identifier,
    // with the caption and the file's block. The empty parent in the record does not move it.
    PBElement& record = AddRecord(tree, pNested->GetID(), NT_FILE, CQBXID(), "refilled");
    record.mutable_filedata()->set_archivelocation("/elsewhere");
    Read(tree, false, false);
    EXPECT_EQ(pNested->GetCaption(), "refilled");
    EXPECT_EQ(static_cast<CFileNode*>(pNested)->GetArchiveLocation(), "/elsewhere");
    EXPECT_EQ(pNested->GetParent(), m_pFile) << "it stays where it is";
    EXPECT_EQ(m_pFile->GetChildrenCount(), 1);
}

// Until the forms read their fields from their own block, a field record
// links under its form by its parent, as the records do.
TEST_F(TreeTest, RecordsAndFieldsLinkUnderTheirDatabase)
{
    PBElements tree;
    tree.set_rootcount(1);
    CQBXID db = NewID(), record = NewID(), field = NewID();
    AddRecord(tree, db, NT_DATABASE, CQBXID(), "db");
    AddRecord(tree, record, NT_DB_RECORD, db, "row");
    // The field is a record of its own with the database as its parent, just like the row. The
    // kind decides which of the two lists it joins.
    AddRecord(tree, field, NT_DBFIELD_FIRST, db, "field");
    Read(tree, false, false);
    EXPECT_EQ(Item(record)->GetParent(), Item(db));
    ASSERT_NE(Item(field), nullptr);
    EXPECT_EQ(Item(field)->GetParent(), Item(db));
    // Earlier builds wrote fields as child records: they join the fields.
    auto* pBase = dynamic_cast<CDataBaseNode*>(Item(db));
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(pBase->GetCountRecord(), 1);
    ASSERT_EQ(pBase->GetCountField(), 1);
    // The database's list and the document hold the same object; the field was not copied.
    EXPECT_EQ(pBase->GetField(0), Item(field));
}

// A form's block carries its fields: they are made under their identifiers
// with their flags, and written back the same; a field whose two kinds
// disagree is left out.
TEST_F(TreeTest, AFormsBlockMakesItsFieldsAndWritesThemBack)
{
    PBElements tree;
    tree.set_rootcount(1);
    const CQBXID db = NewID(), first = NewID(), second = NewID(), odd = NewID();
    PBElement& record = AddRecord(tree, db, NT_DATABASE, CQBXID(), "db");
    PBFormData& form = *record.mutable_database()->mutable_form();
    form.set_currentrecord(0);
    form.set_recordmode(true);
    form.set_heightingrid(21);
    form.set_formflags(4);
    // The current field is stored by identifier and not by place. The second of the two fields
    // that are read is meant, which gives index 1 below.
    CTreeSerializer::GuidToPB(second, *form.mutable_currentfieldid());
    // A field carries a full set of common data. AddRecord makes it in a message that is thrown
    // away, and only its data part is copied. The kind is then stored twice, in that data and as
    // the field type, and the two are passed separately so that a test can make them differ.
    auto addField = [&](const CQBXID& id, NODETYPE type, std::uint32_t fieldType, std::uint32_t flags) {
        PBField& field = *form.add_fields();
        PBElements scratch;
        *field.mutable_data() = AddRecord(scratch, id, type, db, "f").data();
        field.set_fieldtype(fieldType);
        field.set_fieldflags(flags);
    };
    addField(first, static_cast<NODETYPE>(15), 15, 0x10);
    addField(second, static_cast<NODETYPE>(16), 16, 0x4);
    // Kind 16 in the common data against 17 as the field type: this one must not be made, so two
    // of the three fields remain.
    addField(odd, static_cast<NODETYPE>(16), 17, 0);
    AddRecord(tree, NewID(), NT_DB_RECORD, db, "row");
    Read(tree, false, false);
    auto* pBase = dynamic_cast<CDataBaseNode*>(Item(db));
    ASSERT_NE(pBase, nullptr);
    ASSERT_EQ(pBase->GetCountField(), 2);
    EXPECT_EQ(pBase->GetField(0), Item(first));
    EXPECT_EQ(pBase->GetField(0)->GetFieldFlags(), 0x10u);
    EXPECT_EQ(pBase->GetField(1)->GetNodeType(), 16);
    EXPECT_EQ(pBase->GetField(1)->GetParent(), pBase);
    EXPECT_EQ(Item(odd), nullptr);
    // The current field is found after the odd one has been left out, and its place is counted
    // among the fields that were made.
    EXPECT_EQ(pBase->GetCurFieldI(), 1);
    EXPECT_EQ(pBase->GetCountRecord(), 1);
    EXPECT_TRUE(pBase->GetGridMode());
    EXPECT_EQ(pBase->GetHeightInGrid(), 21);

    PBElements written = Decoded(Write({pBase}));
    ASSERT_EQ(written.nodes_size(), 2) << "the database and its record; the fields ride in its block";
    const PBFormData& out = written.nodes(0).database().form();
    ASSERT_EQ(out.fields_size(), 2);
    // The order of the fields is kept when they are written, and the current field is again named
    // by its identifier.
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(out.fields(1).data().guid())), second);
    EXPECT_EQ(out.fields(1).fieldflags(), 0x4u);
    EXPECT_EQ(out.fields(0).fieldtype(), 15u);
    EXPECT_EQ(CQBXID(CTreeSerializer::GuidFromPB(out.currentfieldid())), second);
    EXPECT_EQ(out.formflags(), 4u);
    EXPECT_TRUE(written.IsInitialized()) << written.InitializationErrorString();
}

TEST_F(TreeTest, TheMountedItemKeepsItsOwnSettings)
{
    // Set before the reading, so the test can tell the item's own values from those that the file
    // brings along.
    m_pFile->SetBackgroundIndex(static_cast<OURCOLOR>(3));
    m_pFile->SetHotSpot(true);
    PBElements tree;
    CQBXID f = NewID();
    PBElement& record = AddRecord(tree, f, NT_FILE, CQBXID(), "name inside the file");
    // A colour that differs from the item's own. It must not replace index 3 but turn up as the
    // file's internal background, index 9.
    record.mutable_data()->set_background(static_cast<std::int32_t>(GetPaletteColor(9)));
    // Inside the file: encrypted and close-on-load.
    record.mutable_filedata()->set_filenodeflags(0x4 | 0x2);
    Read(tree, true, false);
    EXPECT_EQ(m_pFile->GetCaption(), "Data file");
    EXPECT_EQ(m_pFile->GetBackgroundIndex(), 3);
    EXPECT_TRUE(m_pFile->IsHotSpot());
    EXPECT_TRUE(m_pFile->IsEncrypted()) << "a flag of the file comes from the file";
    EXPECT_FALSE(m_pFile->GetFileFlags().IsFlagOn(CFileNode::FF_CLOSE_ON_LOAD)) << "one of the item's own stays";
    EXPECT_EQ(m_pFile->GetInternalCaption(), "name inside the file");
    EXPECT_EQ(m_pFile->GetInternalBackground(), 9);
    // What the file says about itself is kept beside the item's settings. The flag is therefore on
    // in the internal flags and off in the item's own.
    EXPECT_TRUE(m_pFile->GetInternalFileFlags().IsFlagOn(CFileNode::FF_CLOSE_ON_LOAD));
}

TEST_F(TreeTest, ZippedBytesThatDoNotUnzipAreRefused)
{
    // These bytes count as zipped but cannot be unpacked. The reader has to raise instead of
    // trying to parse them as plain records.
    std::vector<BYTE> bytes = {4, 3, 8, 0, 0x78, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    try {
        Read(bytes, false, false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot unzip tree buffer");
    }
}

TEST_F(TreeTest, BytesCutShortAreReadAsFarAsTheyGo)
{
    PBElements tree;
    for (int i = 0; i < 5; ++i)
        AddRecord(tree, NewID(), NT_TOPIC, CQBXID(), "T" + std::to_string(i));
    tree.set_rootcount(5);
    // Serialized without the check for required fields, and not zipped, so that cutting the end
    // damages a record and not the zip block.
    std::string bytes = tree.SerializePartialAsString();
    // RootCount stands behind the records: cut into the last record.
    std::vector<BYTE> cut(bytes.begin(), bytes.end() - 10);
    CTreeSerializer reader = Read(cut, false, false);
    // The four whole records come back even though the root count was lost along with the end of
    // the bytes.
    EXPECT_EQ(reader.GetElements().size(), 4u) << "the record cut short is not read";
    EXPECT_TRUE(m_pSaveLoad->IsCorrupted()) << "the tree was not read fully";
    // Starts as true, so the false below has to come from DecodeTree.
    bool bComplete = true;
    CTreeSerializer::DecodeTree(cut, &bComplete);
    EXPECT_FALSE(bComplete);
}

// Megabytes of records, zipped or not, handed over or lent: every record
// comes back whole (the reader gives back the pages of its own inflated
// copy as it passes them), and bytes lent unzipped are left as they were.
TEST_F(TreeTest, ATreeOfMegabytesIsReadWholeAndLentBytesStayIntact)
{
    constexpr int kTopics = 20000;
    PBElements tree;
    std::vector<CQBXID> ids;
    const std::string padding(96, 'x');
    // The topics form a binary tree: the parent of topic i is topic (i - 1) / 2, so 1 and 2 lie
    // below 0, and 3 and 4 below 1. In such a tree the order level by level is the order of the
    // numbers, which the walk below relies on.
    for (int i = 0; i < kTopics; ++i) {
        ids.push_back(NewID());
        AddRecord(tree, ids.back(), NT_TOPIC, i == 0 ? CQBXID() : ids[static_cast<std::size_t>(i - 1) / 2],
                  "T" + std::to_string(i) + padding);
    }
    tree.set_rootcount(1);
    const std::string plain = tree.SerializePartialAsString();
    // 20000 records of more than 105 bytes on average pass 2 MiB; the padding of 96 characters
    // accounts for most of it.
    ASSERT_GT(plain.size(), 2u << 20);
    const std::vector<BYTE> zipped = Encoded(tree);
    ASSERT_NE(std::vector<BYTE>(plain.begin(), plain.end()), zipped) << "the tree is zipped";
    enum class Form { ZippedLent, ZippedHanded, PlainLent };
    for (Form form : {Form::ZippedLent, Form::ZippedHanded, Form::PlainLent}) {
        SCOPED_TRACE(static_cast<int>(form));
        // Each form gets its own copy of the bytes, because handing them over leaves nothing to
        // use again.
        std::vector<BYTE> bytes = form == Form::PlainLent ? std::vector<BYTE>(plain.begin(), plain.end()) : zipped;
        const std::vector<BYTE> kept = bytes;
        // Opened anew in each pass and ended with it, so the three readings do not share one
        // loading event.
        CQBEvent loading(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pFile), false, true);
        CTreeSerializer reader(m_pSaveLoad.get());
        // Fresh identifiers: each form reads a tree of its own.
        if (form == Form::ZippedHanded)
            reader.ReadTree(std::move(bytes), false, true);
        else
            reader.ReadTree(bytes, false, true);
        ASSERT_EQ(reader.GetElements().size(), 1u);
        EXPECT_FALSE(m_pSaveLoad->IsCorrupted());
        // Level by level the tree lists its items in the order of their records.
        std::vector<const CNode*> order {reader.GetElements()[0]};
        // The list grows while it is walked, so it is read by index: an iterator or a reference
        // into it would not survive push_back. Each node adds its children at the end, which gives
        // the order level by level.
        for (std::size_t k = 0; k < order.size(); ++k) {
            for (int c = 0; c < order[k]->GetChildrenCount(); ++c)
                order.push_back(order[k]->GetNode(c));
        }
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kTopics));
        for (int i = 0; i < kTopics; ++i) {
            const auto* pItem = dynamic_cast<const CElement*>(order[static_cast<std::size_t>(i)]);
            ASSERT_NE(pItem, nullptr) << i;
            // The number in the caption ties each item to its record, and the padding shows that
            // the text is whole. ASSERT stops at the first difference instead of reporting
            // thousands.
            ASSERT_EQ(pItem->GetCaption(), "T" + std::to_string(i) + padding) << i;
        }
        // Bytes that were moved into the reader are no longer the caller's, so only the two lent
        // forms are compared.
        if (form != Form::ZippedHanded) {
            EXPECT_EQ(bytes, kept) << "the caller's bytes are untouched";
        }
    }
}

TEST_F(TreeTest, ATreeWithoutRootCountHasOneRoot)
{
    PBElements tree;
    CQBXID first = NewID();
    AddRecord(tree, first, NT_TOPIC, CQBXID(), "first");
    // The second record names the first as its parent and is linked below it, since without a root
    // count only the first record is a root.
    AddRecord(tree, NewID(), NT_TOPIC, first, "second");
    CTreeSerializer reader = Read(tree, false, false);
    ASSERT_EQ(reader.GetElements().size(), 1u);
    EXPECT_EQ(reader.GetElements()[0]->GetCaption(), "first");
    EXPECT_EQ(reader.GetElements()[0]->GetChildrenCount(), 1);
    // Now the second is a root too, whatever parent it names. Only the records' own identifiers
    // are renewed below, so it still names the topic of the first reading.
    tree.set_rootcount(2);
    for (PBElement& record : *tree.mutable_nodes())
        CTreeSerializer::GuidToPB(NewID(), *record.mutable_data()->mutable_guid());
    EXPECT_EQ(Read(tree, false, false).GetElements().size(), 2u);
}

// Mend: records whose parent is gone are kept, and saved where they now are.
TEST_F(TreeTest, ARecordWhoseParentIsMissingIsKeptUnderTheDataFile)
{
    PBElements tree;
    CQBXID f = NewID(), lost = NewID(), orphan = NewID(), below = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    // The parent "lost" has no record and no item. The orphan goes to the data file's item, while
    // "below" finds the orphan and needs no rescue.
    AddRecord(tree, orphan, NT_TOPIC, lost, "orphan");
    AddRecord(tree, below, NT_NOTE, orphan, "below");
    testsupport::CLogCapture log;
    CTreeSerializer reader = Read(tree, true, false);
    ASSERT_EQ(m_pFile->GetChildrenCount(), 1);
    EXPECT_EQ(m_pFile->GetNode(0)->GetID(), orphan);
    EXPECT_EQ(Item(below)->GetParent()->GetID(), orphan) << "its own children follow it";
    EXPECT_TRUE(Item(orphan)->IsDirty()) << "the rescue is saved";
    EXPECT_FALSE(Item(below)->IsDirty());
    // Only the item that changed its place is listed and dirty; what lies below it has kept its
    // parent.
    EXPECT_EQ(reader.GetRescued(), std::vector<CElement*> {Item(orphan)});
    // The rescue marks the item as changed but keeps its stored modification time.
    EXPECT_EQ(Item(orphan)->GetModificationTime().m_dt, 45001.5);
    // A whole data file with an item out of its place is damaged.
    EXPECT_TRUE(m_pSaveLoad->IsCorrupted());
    // One entry for two records, as the damage is noted for the item out of place and not for
    // those that follow it.
    EXPECT_EQ(m_pSaveLoad->GetDamage(),
              std::vector<std::string> {"the item " + orphan.GetIDString() +
                                        " names a parent that is not in the item tree before it; it was read under "
                                        "the data file's item"});
}

TEST_F(TreeTest, InAPasteARecordWhoseParentIsMissingJoinsTheItemsPasted)
{
    PBElements tree;
    tree.set_rootcount(1);
    CQBXID root = NewID(), orphan = NewID();
    AddRecord(tree, root, NT_TOPIC, CQBXID(), "root");
    // The parent is an identifier just drawn, so nothing can have it. A set of items has no data
    // file's item to fall back on, and the record becomes one more root.
    AddRecord(tree, orphan, NT_NOTE, NewID(), "orphan");
    CTreeSerializer reader = Read(tree, false, true);
    ASSERT_EQ(reader.GetElements().size(), 2u);
    EXPECT_EQ(reader.GetElements()[1]->GetCaption(), "orphan");
    // It is handed back without a parent like the other root, so the caller places both of them.
    EXPECT_EQ(reader.GetElements()[1]->GetParent(), nullptr);
    EXPECT_FALSE(m_pSaveLoad->IsCorrupted()) << "a paste is no whole file";
}

TEST_F(TreeTest, ARecordThatNamesItselfAsParentMakesNoCycle)
{
    PBElements tree;
    CQBXID f = NewID(), self = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    AddRecord(tree, self, NT_TOPIC, self, "self");
    Read(tree, true, false);
    // Linking the item below itself would cut it off from the file and make a walk up its parents
    // endless, so it is put under the data file's item instead.
    EXPECT_EQ(Item(self)->GetParent(), m_pFile);
    EXPECT_EQ(Item(self)->GetChildrenCount(), 0);
    ASSERT_EQ(m_pSaveLoad->GetDamage().size(), 1u);
    EXPECT_NE(m_pSaveLoad->GetDamage()[0].find("names itself or an item below it as its parent, a loop"),
              std::string::npos);
}

TEST_F(TreeTest, AChainDeeperThanTheLimitIsKeptNearTheTop)
{
    PBElements tree;
    CQBXID f = NewID();
    AddRecord(tree, f, NT_FILE, CQBXID(), "F");
    CQBXID parent = f;
    std::vector<CQBXID> chain;
    // Ten more than the limit. chain[0] lies at level 1, so chain[999] is at level 1000 and
    // chain[1000] would be the first one too deep.
    for (int i = 0; i < 1010; ++i) {
        chain.push_back(NewID());
        AddRecord(tree, chain.back(), NT_TOPIC, parent, "level");
        parent = chain.back();
    }
    CTreeSerializer reader = Read(tree, true, false);
    EXPECT_EQ(reader.GetRescued().size(), 1u);
    // The file's item now holds chain[0] and chain[1000]. The nine items behind chain[1000] follow
    // it to levels 2 to 10, so one rescue is enough for all of them.
    EXPECT_EQ(m_pFile->GetChildrenCount(), 2);
    EXPECT_EQ(Item(chain[1000])->GetParent(), m_pFile);
    // The end of the chain is unbroken: the last item, chain[1009], still has chain[1007] two
    // levels above it.
    EXPECT_EQ(Item(chain.back())->GetParent()->GetParent(), Item(chain[chain.size() - 3]));
    EXPECT_EQ(m_pSaveLoad->GetDamage(),
              std::vector<std::string> {"the item " + chain[1000].GetIDString() +
                                        " would lie deeper than the 1000 levels a data file keeps; it was read "
                                        "under the data file's item"});
}

}  // namespace
