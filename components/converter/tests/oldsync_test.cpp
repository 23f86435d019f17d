// Old synchronisation records, workgroup synchronisation bases and recycle
// bins: an item's synchronisation record is read past at every layout that
// holds one and written back as it was; a workgroup base becomes a topic
// with its children; the active recycle bin becomes the document's active
// bin and goes out marked again. Damaged counts end the read cleanly.
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/SyncData.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "foundation/QBXException.h"
#include "platform/mfcfile/afxfile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

// The builder's record of one item at the version.
std::string ItemRecord(int version, const std::string& item)
{
    const std::string folder = testsupport::MakeTempFolder("olditem");
    convtest::RunBuilder({"item",
                          convtest::WriteRecipeFile("{\"version\": " + std::to_string(version) + ", \"item\": " +
                                                    item + "}"),
                          folder + "/item.bin"});
    return testsupport::ReadFile(folder + "/item.bin");
}

// Reads the record into the object at the version; the bytes left over.
template <class T>
ULONGLONG ReadRecord(T& object, std::string bytes, int version)
{
    old_qb::GetConverterParameters().CurrentArchiveVersion = version;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    old_qb::CQuillboxArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    return ar.GetRemaining();
}

template <class T>
std::string WriteRecord(T& object)
{
    old_qb::GetConverterParameters().WriteArchiveVersion = 93;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    return convtest::BytesOf(file);
}

// ---- Synchronisation records ------------------------------------------------------------

struct SyncRow {
    std::string name;
    int version;
    std::string sync;                 // the note's "sync" (JSON)
    std::size_t historyEntries;
};

class OldSyncRecord : public ::testing::TestWithParam<SyncRow> {};

TEST_P(OldSyncRecord, IsReadPastAndWrittenBackAsItWas)
{
    const SyncRow& row = GetParam();
    const std::string note =
        R"({"kind": "note", "caption": "synced", "text": "body", "sync": )" + row.sync + "}";
    const std::string folder = testsupport::MakeTempFolder("oldsync");
    const std::string recipe = RootRecipe(row.version, note + R"(, {"kind": "note", "caption": "next", "text": "n"})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), "note synced\n| body\nnote next\n| n\n");

    // The record alone: read at its version, written at 93 with the same
    // synchronisation words and history, which the builder reads back.
    CLegacyImport converter;
    old_qb::CDocData item;
    EXPECT_EQ(ReadRecord(item, ItemRecord(row.version, note), row.version), 0u);
    ASSERT_NE(item.m_pSync, nullptr);
    EXPECT_EQ(item.m_pSync->GetElement(), &item);
    const std::size_t entries = item.m_pSync->m_pHistory ? item.m_pSync->m_pHistory->m_Entries.size() : 0;
    EXPECT_EQ(entries, row.historyEntries);
    const std::string again = WriteRecord(*item.m_pSync);
    EXPECT_EQ(again.size(), 28 + (item.m_pSync->HasHistory() ? 2 + 8 * entries : 0));
    old_qb::COldSyncItem copy(&item);
    EXPECT_EQ(ReadRecord(copy, again, 93), 0u);
    EXPECT_EQ(copy.m_dwWords, item.m_pSync->m_dwWords);
    EXPECT_EQ(WriteRecord(copy), again);
}

const char kWords[] = R"([4216066, 2004, 7, 1100000000, 1, 1, 9])";
const char kWordsHistory[] = R"([4216066, 10196, 7, 1100000000, 1, 1, 9])";

INSTANTIATE_TEST_SUITE_P(
    Rows, OldSyncRecord,
    ::testing::Values(
        // From 62 below 90 a flag byte announces the record.
        SyncRow{"V62", 62, std::string("{\"words\": ") + kWords + "}", 0},
        SyncRow{"V85WithHistory", 85,
                std::string("{\"words\": ") + kWordsHistory + R"(, "history": ["0102030405060708", "1112131415161718"]})",
                2},
        SyncRow{"V89", 89, std::string("{\"words\": ") + kWords + "}", 0},
        // From 91 bit 11 of the presence word does.
        SyncRow{"V91", 91, std::string("{\"words\": ") + kWords + "}", 0},
        SyncRow{"V93EmptyHistory", 93, std::string("{\"words\": ") + kWordsHistory + R"(, "history": []})", 0},
        SyncRow{"V93WithHistory", 93,
                std::string("{\"words\": ") + kWordsHistory + R"(, "history": ["a1a2a3a4a5a6a7a8"]})", 1}),
    RowName<SyncRow>);

// The history's count is checked against what the file still holds, which
// a compressed or enciphered file tells through its layer too.
TEST(OldSyncRecord, AHistoryInACompressedOrEncipheredFileIsRead)
{
    const std::string note = std::string(R"({"kind": "note", "caption": "s", "text": "t", "sync": {"words": )") +
                             kWordsHistory + R"(, "history": ["0102030405060708", "1112131415161718"]}})";
    const std::string children = RootRecipe(93, note);
    for (const auto& [form, password] : {std::pair<std::string, const char*>{R"("compressed": true)", nullptr},
                                         {R"("password": "pw")", "pw"},
                                         {R"("password": "pw", "plain_encrypted": true)", "pw"}}) {
        const std::string recipe = "{" + form + ", " + children.substr(1);
        const std::string folder = testsupport::MakeTempFolder("oldsynclayer");
        CImport import;
        ASSERT_EQ(import.RunRecipe(recipe, folder, password), S_OK) << form << ": " << import.ErrorMessage();
        EXPECT_EQ(import.Tree(), "note s\n| t\n") << form;
    }
}

TEST(OldSyncRecord, AHistoryShorterThanItsCountFailsTheFile)
{
    const std::string folder = testsupport::MakeTempFolder("oldsyncshort");
    convtest::BuildOldFile(RootRecipe(93, std::string(R"({"kind": "note", "caption": "s", "text": "t", "sync": {"words": )") +
                                        kWordsHistory + R"(, "history": ["0102030405060708"], "count": 60000}})"),
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
}

TEST(OldSyncRecord, NeedsItsItem)
{
    EXPECT_THROW(old_qb::COldSyncItem(nullptr), CQBXException);
}

// ---- Workgroup synchronisation base ------------------------------------------------------

struct WorkgroupRow {
    std::string name;
    int version;
    std::string fields;   // after "kind" and "caption", each with its comma
    bool bLocation;
};

class OldWorkgroupSyncBase : public ::testing::TestWithParam<WorkgroupRow> {};

TEST_P(OldWorkgroupSyncBase, BecomesATopicWithItsChildren)
{
    const WorkgroupRow& row = GetParam();
    const std::string base = R"({"kind": "workgroup", "caption": "Shared", "children": [
        {"kind": "note", "caption": "inside", "text": "x"}])" + row.fields + "}";
    const std::string folder = testsupport::MakeTempFolder("oldworkgroup");
    const std::string recipe = RootRecipe(row.version, base + R"(, {"kind": "note", "caption": "after", "text": "y"})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), "topic Shared\n  note inside\n  | x\nnote after\n| y\n");
    EXPECT_EQ(import.File().GetFileItem()->GetNode(0, 0)->GetNodeType(), NT_TOPIC);

    CLegacyImport converter;
    old_qb::CWorkgroupSyncBase old;
    EXPECT_EQ(ReadRecord(old, ItemRecord(row.version, base), row.version), 0u);
    EXPECT_EQ(old.GetChildCount(), 1);
    EXPECT_EQ(old.m_pLocation != nullptr, row.bLocation);
    if (row.bLocation) {
        EXPECT_EQ(old.m_pLocation->m_strUrl, "ftp://files.example/shared.wd2");
        EXPECT_EQ(old.m_pLocation->m_strUser, "anna");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldWorkgroupSyncBase,
    ::testing::Values(
        // Below 74 there is no location field at all.
        WorkgroupRow{"V73", 73, R"(, "text": "t", "collisions": [["PC1", 0]])", false},
        WorkgroupRow{"V74NoLocation", 74, R"(, "flags": 3, "values": [5, 6])", false},
        WorkgroupRow{"V88Schema2", 88,
                     R"(, "location": {"url": "ftp://files.example/shared.wd2", "user": "anna", "password": "pw", "schema": 2}, "collisions": [["PC1", 0], ["PC2", 1]])",
                     true},
        WorkgroupRow{"V93", 93,
                     R"(, "location": {"url": "ftp://files.example/shared.wd2", "user": "anna", "password": "pw", "port": 2121}, "collisions": [["PC1", 0]])",
                     true}),
    RowName<WorkgroupRow>);

TEST(OldWorkgroupSyncBase, ACollisionCountPastTheFileFailsItCleanly)
{
    const std::string folder = testsupport::MakeTempFolder("oldworkgroupcount");
    convtest::BuildOldFile(RootRecipe(93, R"({"kind": "workgroup", "caption": "S", "count": 2000000000})"),
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
}

TEST(OldRemoteFile, WritesTheSchemaItsVersionHolds)
{
    CLegacyImport converter;
    old_qb::CRemoteFile file;
    file.m_strUrl = "ftp://h/f";
    file.m_wPort = 2121;
    file.m_bPassive = 1;
    const std::string at93 = WriteRecord(file);
    old_qb::GetConverterParameters().WriteArchiveVersion = 88;
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        file.Serialize(ar);
        ar.Close();
    }
    // Schema 4 adds the reserved word and the passive byte to schema 2.
    EXPECT_EQ(at93.size(), static_cast<std::size_t>(memory.GetLength()) + 5);
    old_qb::CRemoteFile read;
    EXPECT_EQ(ReadRecord(read, at93, 93), 0u);
    EXPECT_EQ(read.m_dwSchema, 4u);
    EXPECT_EQ(read.m_wPort, 2121);
    EXPECT_EQ(read.m_bPassive, 1);
    EXPECT_EQ(read.m_strUrl, "ftp://h/f");
}

// ---- Recycle bins ---------------------------------------------------------------------------

struct BinRow {
    std::string name;
    int version;
    bool bFirstActive;
    bool bSecondActive;
    // The caption of the document's active bin after the import; empty for
    // none.
    std::string active;
};

class OldRecycleBin : public ::testing::TestWithParam<BinRow> {};

TEST_P(OldRecycleBin, TheActiveBinBecomesTheDocumentsAndGoesOutMarked)
{
    const BinRow& row = GetParam();
    auto bin = [](const char* caption, bool active) {
        return std::string(R"({"kind": "recyclebin", "caption": ")") + caption + "\"" +
               (active ? ", \"active\": true" : "") + R"(, "children": [{"kind": "note", "caption": "gone", "text": "g"}]})";
    };
    const std::string folder = testsupport::MakeTempFolder("oldbin");
    const std::string recipe = RootRecipe(row.version, bin("Bin A", row.bFirstActive) + ", " + bin("Bin B", row.bSecondActive));
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CFileNode* pRoot = import.File().GetFileItem();
    ASSERT_EQ(pRoot->GetChildrenCount(0), 2);
    EXPECT_EQ(pRoot->GetNode(0, 0)->GetNodeType(), NT_RECYCLE);
    EXPECT_EQ(pRoot->GetNode(1, 0)->GetNodeType(), NT_RECYCLE);
    EXPECT_EQ(import.Tree(), "topic Bin A\n  note gone\n  | g\ntopic Bin B\n  note gone\n  | g\n");
    CDeletionMgr* pDeletion = import.File().GetDocument().GetDeletionMgr();
    ASSERT_NE(pDeletion, nullptr);
    CRecycleBinNode* pActive = pDeletion->GetActiveRecycleBin(false);
    EXPECT_EQ(pActive ? pActive->GetCaption() : std::string(), row.active);

    CLegacyImport writer;
    ASSERT_EQ(writer.SaveFile(*pRoot, folder + "/out.wd2", false), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    const std::size_t a = dump.find("\"caption\": \"Bin A\"");
    const std::size_t b = dump.find("\"caption\": \"Bin B\"");
    ASSERT_NE(a, std::string::npos) << dump;
    ASSERT_NE(b, std::string::npos) << dump;
    const std::size_t marked = dump.find("\"active\": true");
    if (row.active.empty()) {
        EXPECT_EQ(marked, std::string::npos) << dump;
    } else {
        ASSERT_NE(marked, std::string::npos) << dump;
        EXPECT_EQ(dump.find("\"active\": true", marked + 1), std::string::npos) << dump;
        // The mark follows the bin's children, before the next bin.
        EXPECT_EQ(marked > b, row.active == "Bin B") << dump;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OldRecycleBin,
                         ::testing::Values(
                             // Below 74 no bin says it is active.
                             BinRow{"V73", 73, true, true, ""},
                             BinRow{"V74First", 74, true, false, "Bin A"},
                             BinRow{"V93Second", 93, false, true, "Bin B"},
                             // Both marked: the one read last wins.
                             BinRow{"V93BothMarked", 93, true, true, "Bin B"},
                             BinRow{"V93None", 93, false, false, ""}),
                         RowName<BinRow>);

}  // namespace
