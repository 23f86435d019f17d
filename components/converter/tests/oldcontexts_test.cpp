// What old items keep about the file-wide structures: their records (search
// keys, filter expressions, context records, former places) written and
// read back with the byte counts the layout gives; and through files the
// builder writes: the file's contexts with their paths and filters, the
// items' view state in them, recycled items' former places (and back on
// export), link chains, bookmarks and folders.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/ContextData.h"
#include "components/converter/elements/ElementData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/search/Folder.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodePath.h"
#include "platform/mfcfile/afxfile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

using convtest::ReadRecord;
using convtest::WriteRecord;

// A key as entered, the length left after the cut, and the index of the last wildcard, with -1 for
// none. The wildcard is the character 0x1F.
struct KeyRow {
    std::string name;
    std::string key;
    std::size_t length;
    int wildcard;
};

class OldSearchKey : public ::testing::TestWithParam<KeyRow> {};

// Sets the key, writes it and checks the copy that was read, so the cut length and the wildcard
// index have to hold after the record and not just in the object that was set.
TEST_P(OldSearchKey, IsCutAndFindsTheLastWildcardThroughItsRecord)
{
    const KeyRow& row = GetParam();
    CLegacyImport converter;
    old_qb::CSearchKey key;
    key.SetKey(row.key);
    const std::string bytes = WriteRecord([&](CArchive& ar) { key.Serialize(ar); }, 93);
    // The flag byte with nothing optional, then the key's text.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0u);
    old_qb::CSearchKey read;
    ReadRecord([&](CArchive& ar) { read.Serialize(ar); }, bytes, 93);
    EXPECT_EQ(read.GetKeyLength(), static_cast<int>(row.length));
    // The cut drops characters from the end: what remains is the beginning of the entered key,
    // without any mark for the loss.
    EXPECT_EQ(read.GetKey(), row.key.substr(0, row.length));
    EXPECT_EQ(read.GetWildcardIndex(), row.wildcard);
}

// In "a", 0x1F, "b", 0x1F, "c" the wildcards sit at 1 and 3, and the last one counts. In the last
// row the wildcard is at index 255, just past the 255 characters kept, so the key ends up with
// none.
INSTANTIATE_TEST_SUITE_P(Rows, OldSearchKey,
                         ::testing::Values(KeyRow{"LongKeyCutTo255", std::string(300, 'k'), 255, -1},
                                           KeyRow{"WildcardThird", std::string("ab\x1F" "cd"), 5, 2},
                                           KeyRow{"NoWildcard", "abcde", 5, -1},
                                           KeyRow{"TwoWildcardsTheLast", std::string("a\x1F" "b\x1F" "c"), 5, 3},
                                           KeyRow{"WildcardPast255IsCutAway", std::string(255, 'k') + "\x1F", 255, -1}),
                         RowName<KeyRow>);

TEST(OldSearchKeyValues, OnlyValuesOffTheirDefaultsAreWritten)
{
    CLegacyImport converter;
    old_qb::CSearchKey key;
    // B, C and E leave their defaults while A and D keep theirs, which gives a record with gaps.
    // The reader must use the flag byte to know which values follow.
    key.m_bOptionB = true;
    key.m_dwValueC = 7;
    key.m_dwValueE = 9;
    key.SetKey("k");
    const std::string bytes = WriteRecord([&](CArchive& ar) { key.Serialize(ar); }, 93);
    // Flag byte B | C | E, C, E, then the key; the empty text D is left out.
    EXPECT_EQ(convtest::Hex(bytes), "16" "07000000" "09000000" "016b");
    old_qb::CSearchKey read;
    ReadRecord([&](CArchive& ar) { read.Serialize(ar); }, bytes, 93);
    // The two values that were left out must read as their defaults, and E must not slip into the
    // place of D.
    EXPECT_FALSE(read.m_bOptionA);
    EXPECT_TRUE(read.m_bOptionB);
    EXPECT_EQ(read.m_dwValueC, 7u);
    EXPECT_EQ(read.m_strTextD, "");
    EXPECT_EQ(read.m_dwValueE, 9u);
}

TEST(OldFilterExpression, AnEmptyOneWritesNoCountAndCommandsSetTheFlags)
{
    CLegacyImport converter;
    old_qb::CRegularExpression empty;
    empty.m_strExpression = "x";
    // A zero flag byte, then the length 1 and the letter x (0x78). With no commands there is
    // neither a count nor a flag announcing one.
    EXPECT_EQ(convtest::Hex(WriteRecord([&](CArchive& ar) { empty.Serialize(ar); }, 93)), "000178");

    // One and two commands are both tried because HasCommands and HasSeveralCommands part exactly
    // there.
    for (int n : {1, 2}) {
        old_qb::CRegularExpression expression;
        expression.m_strExpression = "a and b";
        for (int i = 0; i < n; ++i) {
            old_qb::CRegularExpression::CRegExpCmd cmd;
            cmd.SetKey(i ? "b" : "a");
            // Gives -1 to the first command and -2 to the second, so the last command's value is
            // -n in both rounds. A negative number also shows that the 16-bit value keeps its
            // sign.
            cmd.m_nValue1 = static_cast<SHORT>(-1 - i);
            cmd.m_nValue2 = 3;
            expression.m_Commands.push_back(cmd);
        }
        const std::string bytes = WriteRecord([&](CArchive& ar) { expression.Serialize(ar); }, 93);
        // The flag is the same for one command and for two. It says that commands follow, and how
        // many is left to the count.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x20u);
        old_qb::CRegularExpression read;
        // Text from an earlier use must be replaced by the read and not extended.
        read.m_strExpression = "left over";
        ReadRecord([&](CArchive& ar) { read.Serialize(ar); }, bytes, 93);
        EXPECT_EQ(read.m_strExpression, "a and b");
        ASSERT_EQ(read.m_Commands.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(read.m_Commands.back().GetKey(), n == 1 ? "a" : "b");
        EXPECT_EQ(read.m_Commands.back().m_nValue1, -n);
        EXPECT_EQ(read.m_Commands.back().m_nValue2, 3);
        EXPECT_TRUE(read.HasCommands());
        EXPECT_EQ(read.HasSeveralCommands(), n > 1);
    }
}

struct ContextRow {
    std::string name;
    int version;
    SHORT x, y;
    DWORD flags;
    // The total size pins the layout: a point or count stored differently would change it even if
    // the values still read back correctly.
    std::size_t bytes;     // of the list of one record
};

class OldContextRecord : public ::testing::TestWithParam<ContextRow> {};

// The count is 32 bits below 90 and 16 from 90; a point (0, 0) is left out.
TEST_P(OldContextRecord, ReadsBackWithItsCountAndPoint)
{
    const ContextRow& row = GetParam();
    CLegacyImport converter;
    // An empty element, there because the list's Serialize asks for its owner. Writing and reading
    // use the same one.
    old_qb::CElementData owner;
    old_qb::CContexts list;
    auto record = std::make_unique<old_qb::CElementContext>();
    record->m_pt[0] = row.x;
    record->m_pt[1] = row.y;
    // The two numbers need different widths, one byte for -3 and two for 300, while the sides left
    // alone take none. With a header byte the rectangle comes to 4 bytes.
    record->m_rc[0] = -3;
    record->m_rc[2] = 300;
    record->m_dwFlags = row.flags;
    list.m_Records.push_back(std::move(record));
    const std::string bytes = WriteRecord([&](CArchive& ar) { list.Serialize(ar, owner, row.version); }, row.version);
    // For version 89 this is 4 + 2 + 1 + 4 = 11 bytes, and from 90 the shorter count makes it 9.
    // The point (5, -200) adds a header, one byte and two bytes, which gives 13.
    EXPECT_EQ(bytes.size(), row.bytes) << convtest::Hex(bytes);
    old_qb::CContexts read;
    ReadRecord([&](CArchive& ar) { read.Serialize(ar, owner, row.version); }, bytes, row.version);
    // Stops here if the count was misread, since the next line takes the first record.
    ASSERT_EQ(read.m_Records.size(), 1u);
    const old_qb::CElementContext& got = *read.m_Records[0];
    EXPECT_EQ(got.m_pt[0], row.x);
    EXPECT_EQ(got.m_pt[1], row.y);
    EXPECT_EQ(got.m_rc[0], -3);
    EXPECT_EQ(got.m_rc[2], 300);
    // Flags X and Y are each one bit in the record and two in the word.
    const DWORD expected = (row.flags & 0xFFFF) | ((row.flags & (1u << 17)) ? 0x30000u : 0) |
                           ((row.flags & (1u << 19)) ? 0xC0000u : 0);
    // For 0xA0001 bits 17 and 19 are set, and each comes back as a pair: 0x1 + 0x30000 + 0xC0000 =
    // 0xF0001. Flags within the low 16 bits, such as 0x1234, return unchanged.
    EXPECT_EQ(got.m_dwFlags, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, OldContextRecord,
                         ::testing::Values(
                             // count 4, flags 2, B 1, rectangle 1 + 1 + 2
                             ContextRow{"V89PointZeroLeftOut", 89, 0, 0, 0x10, 11},
                             ContextRow{"V90PointZeroLeftOut", 90, 0, 0, 0x10, 9},
                             // the point: header, one byte, two bytes
                             ContextRow{"V93Point", 93, 5, -200, 0x1234, 13},
                             ContextRow{"V93FlagsXAndY", 93, 0, 0, 0xA0001, 9}),
                         RowName<ContextRow>);

TEST(OldRecycleInfoRecord, KeepsEveryPlaceInOrder)
{
    CLegacyImport converter;
    std::vector<old_qb::CRecycleInfo> places{{2, 77, "Parent"}, {0, 0, "Last"}};
    const std::string bytes = WriteRecord([&](CArchive& ar) { old_qb::SerializeRecycleInfo(ar, places); }, 93);
    // A 16-bit count of 2, then for each place the index, the parent's number (77 is 0x4d) and the
    // caption behind its length byte. The numbers are 32 bits wide, low byte first.
    EXPECT_EQ(convtest::Hex(bytes), "0200" "02000000" "4d000000" "06506172656e74" "00000000" "00000000" "044c617374");
    // Starts with a stale entry, so a reader that appends would end up with three places instead
    // of two.
    std::vector<old_qb::CRecycleInfo> read{{9, 9, "old"}};
    ReadRecord([&](CArchive& ar) { old_qb::SerializeRecycleInfo(ar, read); }, bytes, 93);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_nIndex, 2u);
    EXPECT_EQ(read[0].m_dwParentNumber, 77u);
    EXPECT_EQ(read[0].m_strCaption, "Parent");
    EXPECT_EQ(read[1].m_strCaption, "Last");
}

// ---- Through files ---------------------------------------------------------------------

const char kTopicUuid[] = "11111111-2222-3333-4444-555555555555";
// The note's identifier appears twice in the recipe, on the item and in the paths, which is how a
// path finds the item it names.
const char kNoteUuid[] = "66666666-7777-8888-9999-000000000000";
const char kFirstContext[] = "aaaaaaaa-0000-0000-0000-000000000001";
const char kSecondContext[] = "aaaaaaaa-0000-0000-0000-000000000002";

// Gives null for a null parent, an index past the end or a child that is no element. Calls can
// therefore be nested, and one check on the innermost result is enough.
CElement* ChildOf(CNode* pNode, int index)
{
    return pNode && index < pNode->GetChildrenCount(0) ? dynamic_cast<CElement*>(pNode->GetNode(index, 0)) : nullptr;
}

struct FileContextRow {
    std::string name;
    int version;
};

class OldContextImport : public ::testing::TestWithParam<FileContextRow> {};

// Two definitions become two contexts (a third with the first one's
// identifier makes none); the items' records give the Selector states and
// the filter its items; the paths name the converted items.
TEST_P(OldContextImport, TheFilesContextsBecomeTheDocumentsWithTheItemsState)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("oldcontexts");
    // One path to the note, used for both the current path and the filter path of the first
    // context. Both must later lead to the converted note.
    const std::string path = std::string(R"({"guids": [")") + kNoteUuid + R"("], "top": 3, "bottom": 4})";
    // The items' context records go by position: the first belongs to "Arbeit", the second to
    // "Privat". Topic and note have flag 16 in the first and 0 in the second, so the same item
    // must show a different state in each context.
    const std::string recipe = std::string(R"({"version": )") + std::to_string(v) + R"(, "context_ids": [
          {"name": "Arbeit", "uuid": ")" + kFirstContext + R"(", "flags": 1, "comment": "c",
           "current_path": )" + path + R"(, "filter_path": )" + path + R"(,
           "expression": {"text": "a", "commands": [{"key": "a"}]}},
          {"name": "Privat", "uuid": ")" + kSecondContext + R"(", "flags": 4},
          {"name": "Doppelt", "uuid": ")" + kFirstContext + R"("}],
        "root": {"caption": "R", "children": [
          {"kind": "topic", "caption": "T", "uuid": ")" + kTopicUuid + R"(",
           "contexts": [{"flags": 16, "word": 3, "origin": [5, -6]}, {"flags": 0, "word": 0}],
           "children": [
             {"kind": "note", "caption": "N", "text": "t", "uuid": ")" + kNoteUuid + R"(",
              "contexts": [{"flags": 16, "point": [4, 5], "rect": [1, 2, 30, 40]}, {"flags": 0, "x": true}]}]}]}})";
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CQBX& doc = import.File().GetDocument();
    CElement* pTopic = ChildOf(import.File().GetFileItem(), 0);
    CElement* pNote = ChildOf(pTopic, 0);
    // A topic that was not found gives a null note too, so this one check covers both pointers.
    ASSERT_NE(pNote, nullptr);

    CContextMgr& contexts = doc.GetContextManager();
    CQBXContext* pWork = contexts.FindContext("Arbeit");
    CQBXContext* pHome = contexts.FindContext("Privat");
    ASSERT_NE(pWork, nullptr);
    ASSERT_NE(pHome, nullptr);
    // This definition repeats the identifier of "Arbeit", so its name must not turn up. The first
    // definition wins.
    EXPECT_EQ(contexts.FindContext("Doppelt"), nullptr);
    // Flags 1 give a filtering context with files mode 0, while flags 4 give one that does not
    // filter and has files mode 1.
    EXPECT_TRUE(pWork->IsFiltering());
    EXPECT_TRUE(pWork->IsManual());
    EXPECT_EQ(pWork->GetFilesMode(), 0);
    EXPECT_FALSE(pHome->IsFiltering());
    EXPECT_EQ(pHome->GetFilesMode(), 1);

    // The paths come from version 92 on.
    const CNodePath notePath(pNote);
    // Compares against the version in both directions: below 92 the path must not be the note's,
    // even though the recipe names one.
    EXPECT_EQ(pWork->GetCurrentNodePath() == notePath, v >= 92);

    CQBFilter* pFilter = doc.GetFilterManager().GetFilter(pWork->GetFilterID());
    ASSERT_NE(pFilter, nullptr);
    // The filter is filled from the items' first records, so the topic and the note below it both
    // belong to it. The topic is expanded there as well.
    EXPECT_TRUE(pFilter->IsInFilter(pTopic->GetID()));
    EXPECT_TRUE(pFilter->IsInFilter(pNote->GetID()));
    EXPECT_TRUE(pFilter->IsExpandedInFilter(pTopic->GetID()));
    EXPECT_EQ(pFilter->GetCurrentNodePath() == notePath, v >= 92);
    // The second context filters nothing: it has no filter of its own.
    EXPECT_TRUE(pHome->GetFilterID().IsNull());

    // Each Selector context obtained is given back to the context it came from, and before the
    // pointer is used again for the second one.
    CSelectorContext* pSelector = pWork->GetSelectorContext(pTopic);
    ASSERT_NE(pSelector, nullptr);
    EXPECT_TRUE(pSelector->IsExpanded());
    pWork->ReleaseContext(pSelector);
    pSelector = pHome->GetSelectorContext(pTopic);
    ASSERT_NE(pSelector, nullptr);
    // The topic's second record has flags 0, so it is collapsed here although the first context
    // shows it expanded.
    EXPECT_FALSE(pSelector->IsExpanded());
    pHome->ReleaseContext(pSelector);
}

// The range takes in both boundaries that matter here: the record count that narrows at 90 and the
// paths that arrive at 92.
INSTANTIATE_TEST_SUITE_P(Versions, OldContextImport,
                         ::testing::Values(FileContextRow{"V88", 88}, FileContextRow{"V89", 89},
                                           FileContextRow{"V90", 90}, FileContextRow{"V91", 91},
                                           FileContextRow{"V92", 92}, FileContextRow{"V93", 93}),
                         RowName<FileContextRow>);

// A path whose item is not in the file converts to an empty path.
TEST(OldContextPaths, APathToNoConvertedItemIsEmpty)
{
    // The path names an identifier that no item in the recipe has. The import must still succeed
    // and create the context, leaving just its current path invalid.
    const std::string folder = testsupport::MakeTempFolder("oldcontextpath");
    const std::string recipe = std::string(R"({"version": 93, "context_ids": [
          {"name": "Leer", "uuid": ")") + kFirstContext + R"(",
           "current_path": {"guids": ["12345678-0000-0000-0000-000000000000"]}}],
        "root": {"caption": "R", "children": [{"kind": "note", "caption": "N", "text": "t"}]}})";
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CQBXContext* pContext = import.File().GetDocument().GetContextManager().FindContext("Leer");
    ASSERT_NE(pContext, nullptr);
    EXPECT_FALSE(pContext->GetCurrentNodePath().IsValid());
}

struct RecycleRow {
    std::string name;
    int version;
};

// Follows the former places in both directions: from the file into the recycle bin node, and from
// there into a newly exported file that the builder reads.
class OldRecycleInfo : public ::testing::TestWithParam<RecycleRow> {};

// Each recycled item's former places reach the current bin, the parent
// named by number; exported, the places go out again with the parent's
// number, which its record carries.
TEST_P(OldRecycleInfo, TheFormerPlacesReachTheBinAndGoOutAgain)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("oldrecycle");
    // Each place is index, parent number and caption. [2, 41, "Home"] points to the topic numbered
    // 41, while number 0 names no parent.
    const std::string recipe = RootRecipe(v, R"(
        {"kind": "topic", "caption": "Home", "number": 41},
        {"kind": "recyclebin", "caption": "Bin", "children": [
           {"kind": "note", "caption": "one", "text": "1", "recycle": [[2, 41, "Home"], [0, 0, "R"]]},
           {"kind": "note", "caption": "two", "text": "2", "recycle": [[5, 0, "last"]]},
           {"kind": "note", "caption": "kept", "text": "3"}]})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CFileNode* pRoot = import.File().GetFileItem();
    CElement* pHome = ChildOf(pRoot, 0);
    auto* pBin = dynamic_cast<CRecycleBinNode*>(ChildOf(pRoot, 1));
    ASSERT_NE(pBin, nullptr);
    ASSERT_NE(pHome, nullptr);
    CElement* pOne = ChildOf(pBin, 0);
    CElement* pTwo = ChildOf(pBin, 1);
    ASSERT_NE(pTwo, nullptr);

    // Both places of the first item must arrive, in the order of the file: entry 0 is the one in
    // "Home", entry 1 the one without a parent.
    ASSERT_EQ(pBin->GetRecycleInfoSize(pOne->GetID()), 2);
    CRecycleBinNode::CRecycleLink link;
    ASSERT_TRUE(pBin->GetRecycleLink(pOne->GetID(), link, 0));
    EXPECT_EQ(link.GetParentID(), pHome->GetID());
    EXPECT_EQ(link.GetIndexInParent(), 2);
    EXPECT_EQ(link.GetCaption(), "Home");
    ASSERT_TRUE(pBin->GetRecycleLink(pOne->GetID(), link, 1));
    // The number 0 turns into a null identifier and must not be matched with some item that has no
    // number.
    EXPECT_TRUE(link.GetParentID().IsNull());
    ASSERT_EQ(pBin->GetRecycleInfoSize(pTwo->GetID()), 1);
    ASSERT_TRUE(pBin->GetRecycleLink(pTwo->GetID(), link, 0));
    EXPECT_TRUE(link.GetParentID().IsNull());
    EXPECT_EQ(link.GetIndexInParent(), 5);
    // An item without former places gets no entry, not an empty one.
    EXPECT_EQ(pBin->GetRecycleInfoSize(ChildOf(pBin, 2)->GetID()), 0);

    CLegacyImport writer;
    ASSERT_EQ(writer.SaveFile(*pRoot, folder + "/out.wd2", false), S_OK);
    // The exported file is read by the builder and not by the importer, so an error shared by
    // export and import cannot hide itself.
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    // The search includes the caption key, so it finds the topic's own record and not the places,
    // where "Home" stands without that key.
    const std::size_t home = dump.find("\"caption\": \"Home\"");
    ASSERT_NE(home, std::string::npos) << dump;
    const std::size_t number = dump.find("\"number\": ", home);
    ASSERT_NE(number, std::string::npos) << dump;
    // Skips the 10 characters of the key with its colon and space, then takes everything up to the
    // next comma or brace. The number is looked up because the export need not use 41 again.
    const std::string homeNumber = dump.substr(number + 10, dump.find_first_of(",}", number) - number - 10);
    EXPECT_NE(homeNumber, "0");
    // The item's place must carry the very number found on "Home". Places without a parent go out
    // with an empty caption, so "R" and "last" do not return.
    EXPECT_NE(dump.find("\"recycle\": [[2, " + homeNumber + ", \"Home\"], [0, 0, \"\"]]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"recycle\": [[5, 0, \"\"]]"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(Versions, OldRecycleInfo,
                         ::testing::Values(RecycleRow{"V73", 73}, RecycleRow{"V88", 88}, RecycleRow{"V90", 90},
                                           RecycleRow{"V93", 93}),
                         RowName<RecycleRow>);

struct LinkRow {
    std::string name;
    int version;
};

class OldLinkChain : public ::testing::TestWithParam<LinkRow> {};

// Three items of number 7 and one of 9: two chains, the first named after
// the first of the three in the file; number 0 links nothing.
TEST_P(OldLinkChain, OneChainPerNumberNamedAfterItsFirstMember)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("oldlinks");
    // The file is built before the log size is taken, so the log text examined at the end comes
    // from the import and not from the builder.
    convtest::BuildOldFile(RootRecipe(v, R"(
        {"kind": "note", "caption": "Erster", "text": "a", "link": 7},
        {"kind": "note", "caption": "Zweiter", "text": "b", "link": 7},
        {"kind": "note", "caption": "Andere", "text": "c", "link": 9},
        {"kind": "note", "caption": "Dritter", "text": "d", "link": 7},
        {"kind": "note", "caption": "Ohne", "text": "e", "link": 0})"),
                           folder + "/old.wd2");
    const std::uint64_t log = convtest::LogSize();
    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CFileNode* pRoot = import.File().GetFileItem();
    CLinkMgr& links = import.File().GetDocument().GetLinkMgr();
    // Numbers 7 and 9 make two chains. A third would mean that 0 was taken for a number, or that
    // the members of 7 were split because another item stands between them.
    EXPECT_EQ(links.GetChainsCount(), 2u);
    const CQBXID seven = links.GetChainOf(ChildOf(pRoot, 0)->GetID());
    ASSERT_FALSE(seven.IsNull());
    EXPECT_EQ(links.GetChainOf(ChildOf(pRoot, 1)->GetID()), seven);
    EXPECT_EQ(links.GetChainOf(ChildOf(pRoot, 3)->GetID()), seven);
    EXPECT_EQ(links.GetChainSize(seven), 3u);
    std::string name;
    ASSERT_TRUE(links.GetChainName(seven, name));
    // The name comes from the caption of the first member in file order, not from the one met
    // last.
    EXPECT_EQ(name, "Erster");
    const CQBXID nine = links.GetChainOf(ChildOf(pRoot, 2)->GetID());
    ASSERT_FALSE(nine.IsNull());
    EXPECT_NE(nine, seven);
    // A number used by a single item still makes a chain, with one member.
    EXPECT_EQ(links.GetChainSize(nine), 1u);
    EXPECT_FALSE(links.HaveLink(ChildOf(pRoot, 4)->GetID()));
    // The import reports this in the log and nevertheless returns S_OK, so it is a message and not
    // a failure.
    EXPECT_NE(convtest::LogSince(log).find("Link ID fault"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldLinkChain,
                         ::testing::Values(LinkRow{"V52", 52}, LinkRow{"V87", 87}, LinkRow{"V88", 88},
                                           LinkRow{"V90", 90}, LinkRow{"V93", 93}),
                         RowName<LinkRow>);

// Folder names: none empty, an existing one reused, an item in it once.
TEST(OldFolderMembership, FoldersByNameNoneEmptyOrDoubled)
{
    const std::string folder = testsupport::MakeTempFolder("oldfoldernames");
    // The escapes are doubled so that they reach the builder as JSON, where they become the
    // character 0x01 that separates folder names. The first list has an empty name in the middle
    // and another at the end.
    const std::string recipe = RootRecipe(93, "{\"kind\": \"note\", \"caption\": \"a\", \"text\": \"a\", "
                                              "\"folders\": \"Post\\u0001\\u0001Privat\\u0001\"},"
                                              "{\"kind\": \"note\", \"caption\": \"b\", \"text\": \"b\", "
                                              "\"folders\": \"Privat\\u0001Privat\", \"bookmark\": true}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CQBX& doc = import.File().GetDocument();
    CFileNode* pRoot = import.File().GetFileItem();
    const CQBXID a = ChildOf(pRoot, 0)->GetID();
    const CQBXID b = ChildOf(pRoot, 1)->GetID();
    CFolderMgr& folders = doc.GetFolderMgr();
    // Two separators in a row and the one at the end must not create a folder without a name.
    EXPECT_EQ(folders.FindFolderByName(""), nullptr);
    CFolder* pPost = folders.FindFolderByName("Post");
    CFolder* pPrivate = folders.FindFolderByName("Privat");
    ASSERT_NE(pPost, nullptr);
    ASSERT_NE(pPrivate, nullptr);
    EXPECT_TRUE(pPost->Have(a));
    EXPECT_FALSE(pPost->Have(b));
    EXPECT_TRUE(pPrivate->Have(a));
    EXPECT_TRUE(pPrivate->Have(b));
    // The first item names "Privat" once and the second names it twice, yet the folder counts 2
    // members: it is shared between the items and holds each of them once.
    EXPECT_EQ(pPrivate->GetCount(), 2u);
    EXPECT_FALSE(doc.GetBookmarkMgr().HaveBookmark(a));
    EXPECT_TRUE(doc.GetBookmarkMgr().HaveBookmark(b));
}

}  // namespace
