// Old synchronisation records, workgroup synchronisation bases and recycle
// bins: an item's synchronisation record is read past at every layout that
// holds one and written back as it was; a workgroup base becomes a topic
// with its children; the active recycle bin becomes the document's active
// bin and goes out marked again. Damaged counts end the read cleanly.
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/FileData.h"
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
    // The recipe holds a version and a single item, not a whole document, so the builder's output
    // can be handed straight to ReadRecord. The tests that do so expect 0 bytes left over, which
    // makes the file's length part of the check.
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
    // Serialize takes no version, so the layout is chosen through the shared converter parameters,
    // and they must be set before the object reads. The value stays set after the return. The
    // tests calling this declare a CLegacyImport first; keep that order.
    old_qb::GetConverterParameters().CurrentArchiveVersion = version;
    // The memory file works on the caller's buffer without copying or owning it. That is why bytes
    // is taken by value: the copy is writable and, being a parameter, outlives both the file and
    // the archive.
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    old_qb::CQuillboxArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    // A result of 0 means the object used up exactly its own record. A field skipped at this
    // version would leave bytes over, even where the values compared afterwards happen to be
    // right.
    return ar.GetRemaining();
}

// Returns the bytes the object writes at 93, whatever version it was read at, so a caller must
// read them back with version 93. The write version stays at 93 afterwards; a test that wants
// another one has to set it after this call and serialize by itself.
template <class T>
std::string WriteRecord(T& object)
{
    old_qb::GetConverterParameters().WriteArchiveVersion = 93;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        // The archive buffers what it is given, so it is closed before the bytes are taken from
        // the file. The inner block also ends the archive's life while the file it points to still
        // exists.
        ar.Close();
    }
    return convtest::BytesOf(file);
}

// ---- Synchronisation records ------------------------------------------------------------

struct SyncRow {
    std::string name;
    int version;
    std::string sync;                 // the note's "sync" (JSON)
    // The number of entries expected after reading. It is 0 both for a record without a history
    // and for one whose history is empty; the size check in the test allows for the difference.
    std::size_t historyEntries;
};

class OldSyncRecord : public ::testing::TestWithParam<SyncRow> {};

TEST_P(OldSyncRecord, IsReadPastAndWrittenBackAsItWas)
{
    const SyncRow& row = GetParam();
    const std::string note =
        R"({"kind": "note", "caption": "synced", "text": "body", "sync": )" + row.sync + "}";
    const std::string folder = testsupport::MakeTempFolder("oldsync");
    // The second note is the probe for the whole-file import: if the synchronisation record were
    // read a few bytes too short or too long, "next" would start at the wrong place and the tree
    // would not match.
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
    // The record keeps a pointer back to the item that holds it, and reading must set it to this
    // very item, not to a temporary one.
    EXPECT_EQ(item.m_pSync->GetElement(), &item);
    // The history is a separate object and the pointer may be null, which counts here as no
    // entries.
    const std::size_t entries = item.m_pSync->m_pHistory ? item.m_pSync->m_pHistory->m_Entries.size() : 0;
    EXPECT_EQ(entries, row.historyEntries);
    const std::string again = WriteRecord(*item.m_pSync);
    // Seven words of four bytes make 28. A history adds a two-byte count and eight bytes an entry:
    // V85WithHistory gives 28 + 2 + 16 = 46, V93EmptyHistory 28 + 2 = 30, and V62, with no
    // history, stays at 28.
    EXPECT_EQ(again.size(), 28 + (item.m_pSync->HasHistory() ? 2 + 8 * entries : 0));
    old_qb::COldSyncItem copy(&item);
    EXPECT_EQ(ReadRecord(copy, again, 93), 0u);
    EXPECT_EQ(copy.m_dwWords, item.m_pSync->m_dwWords);
    // Comparing the words leaves the history entries unchecked, so the copy is written once more:
    // equal bytes show that the entries, too, came through the write and the read unchanged.
    EXPECT_EQ(WriteRecord(copy), again);
}

// The two word lists differ just in the second word, 2004 against 10196, which is 8192 more. The
// recipes with a "history" list use kWordsHistory, even when that list is empty; keep the pairing
// when adding a row.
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
    // The first element spells out the pair type because the list's type is deduced from it; the
    // plain braces after it could not supply one. The null password goes with the file that is
    // compressed but not enciphered.
    for (const auto& [form, password] : {std::pair<std::string, const char*>{R"("compressed": true)", nullptr},
                                         {R"("password": "pw")", "pw"},
                                         {R"("password": "pw", "plain_encrypted": true)", "pw"}}) {
        // The form's members are spliced into the finished recipe: substr(1) drops its opening
        // brace, and a new brace, the form and a comma take its place. This relies on RootRecipe
        // returning text that starts with the brace.
        const std::string recipe = "{" + form + ", " + children.substr(1);
        const std::string folder = testsupport::MakeTempFolder("oldsynclayer");
        CImport import;
        ASSERT_EQ(import.RunRecipe(recipe, folder, password), S_OK) << form << ": " << import.ErrorMessage();
        EXPECT_EQ(import.Tree(), "note s\n| t\n") << form;
    }
}

// The count says 60000 while one entry follows. That many entries would need 480000 bytes, far
// more than the file holds, yet 60000 still fits the two-byte count, so the mismatch really
// reaches the reader. Any result but S_OK passes.
TEST(OldSyncRecord, AHistoryShorterThanItsCountFailsTheFile)
{
    const std::string folder = testsupport::MakeTempFolder("oldsyncshort");
    convtest::BuildOldFile(RootRecipe(93, std::string(R"({"kind": "note", "caption": "s", "text": "t", "sync": {"words": )") +
                                        kWordsHistory + R"(, "history": ["0102030405060708"], "count": 60000}})"),
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
}

// The constructor itself refuses a null item, so a record without an owner never comes into being.
// This is why the round trip above hands its copy the address of the item.
TEST(OldSyncRecord, NeedsItsItem)
{
    EXPECT_THROW(old_qb::COldSyncItem(nullptr), CQBXException);
}

// ---- Workgroup synchronisation base ------------------------------------------------------

struct WorkgroupRow {
    std::string name;
    int version;
    std::string fields;   // after "kind" and "caption", each with its comma
    // Whether the object must hold a location after reading. False covers two cases: a version
    // without the field (V73) and a version that has it but with none given (V74NoLocation).
    bool bLocation;
};

class OldWorkgroupSyncBase : public ::testing::TestWithParam<WorkgroupRow> {};

TEST_P(OldWorkgroupSyncBase, BecomesATopicWithItsChildren)
{
    const WorkgroupRow& row = GetParam();
    // The row's fields are appended behind the children array, which is why they start with a
    // comma; an empty string would also give a valid recipe.
    const std::string base = R"({"kind": "workgroup", "caption": "Shared", "children": [
        {"kind": "note", "caption": "inside", "text": "x"}])" + row.fields + "}";
    const std::string folder = testsupport::MakeTempFolder("oldworkgroup");
    const std::string recipe = RootRecipe(row.version, base + R"(, {"kind": "note", "caption": "after", "text": "y"})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    // The expected tree is the same for all rows: the base's own text, flags, values, collisions
    // and location leave no line in it. The "after" note shows that reading went on at the right
    // place behind them.
    EXPECT_EQ(import.Tree(), "topic Shared\n  note inside\n  | x\nnote after\n| y\n");
    // The tree alone does not settle the type, since a recycle bin is printed as "topic" as well,
    // so the node type is asked for directly.
    EXPECT_EQ(import.File().GetFileItem()->GetNode(0, 0)->GetNodeType(), NT_TOPIC);

    CLegacyImport converter;
    old_qb::CWorkgroupSyncBase old;
    // The import drops the location, so the old object is read by itself to see it. Nothing left
    // over also proves that the collision list was read to its end.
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

// The recipe gives a count of two billion and no collisions. The number still fits a signed 32-bit
// integer, so it arrives as a large positive count, not a negative one. The import has to come
// back with an error.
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
    // The same object is now written at 88. WriteRecord cannot be used for this because it would
    // set the version back to 93, and the assignment has to come after the call above for the same
    // reason.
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
    // The test never sets a schema on the object it writes, so the 4 read back was chosen by the
    // write version alone.
    EXPECT_EQ(read.m_dwSchema, 4u);
    EXPECT_EQ(read.m_wPort, 2121);
    EXPECT_EQ(read.m_bPassive, 1);
    EXPECT_EQ(read.m_strUrl, "ftp://h/f");
}

// ---- Remote files into and out of the current model ------------------------------------------

struct RemoteFlagsRow {
    std::string name;
    DWORD anonymous;
    DWORD savePassword;
    BYTE passive;
    // These three are checked twice: as flags of the current file after ConvertOut, and as 1 or 0
    // in the old object that ConvertIn fills from it.
    bool bAnonymous;      // the current file's flags
    bool bSavePassword;
    bool bPassive;
};

class OldRemoteFileFlags : public ::testing::TestWithParam<RemoteFlagsRow> {};

TEST_P(OldRemoteFileFlags, GoOutWithTheFileAndComeBackAsOneOrZero)
{
    const RemoteFlagsRow& row = GetParam();
    CLegacyImport converter;
    old_qb::CRemoteFile old;
    old.m_strUrl = "ftp://files.example/shared.wd2";
    old.m_strUser = "anna";
    old.m_strPassword = "pw";
    old.m_dwSize = 4096;
    old.m_wPort = 2121;
    // The time is built from local date parts and compared below as local text, so the result does
    // not depend on the time zone of the machine.
    old.m_tTime = CTime(2021, 3, 4, 5, 6, 7).GetTime();
    old.m_bAnonymous = row.anonymous;
    old.m_bSavePassword = row.savePassword;
    old.m_bPassive = row.passive;

    ::CRemoteFile current;
    ASSERT_EQ(old.ConvertOut(current), S_OK);
    EXPECT_EQ(current.GetUrl(), "ftp://files.example/shared.wd2");
    EXPECT_EQ(current.GetUserID(), "anna");
    EXPECT_EQ(current.GetPassword(), "pw");
    EXPECT_EQ(current.GetSize(), 4096u);
    EXPECT_EQ(current.GetPort(), 2121);
    EXPECT_EQ(current.IsFlag(::CRemoteFile::kAnonymous), row.bAnonymous);
    EXPECT_EQ(current.IsFlag(::CRemoteFile::kSavePassword), row.bSavePassword);
    EXPECT_EQ(current.IsFlag(::CRemoteFile::kPassiveMode), row.bPassive);
    const COleDateTime time = current.GetTime();
    ASSERT_EQ(time.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(time.Format("%Y-%m-%d %H:%M:%S"), "2021-03-04 05:06:07");

    // A fresh object starts with anonymous set to 1 and port 21, so the AllClear row also shows
    // that ConvertIn writes a 0 and does not just leave a default standing.
    old_qb::CRemoteFile back;
    ASSERT_EQ(back.ConvertIn(current), S_OK);
    EXPECT_EQ(back.m_strUrl, old.m_strUrl);
    EXPECT_EQ(back.m_strUser, "anna");
    EXPECT_EQ(back.m_strPassword, "pw");
    EXPECT_EQ(back.m_dwSize, 4096u);
    EXPECT_EQ(back.m_wPort, 2121);
    EXPECT_EQ(back.m_tTime, old.m_tTime);
    // The original number is not kept, just its meaning. In OtherValues, anonymous 7 comes back as
    // 1, save password 2 as 0 and passive 5 as 1.
    EXPECT_EQ(back.m_bAnonymous, row.bAnonymous ? 1u : 0u);
    EXPECT_EQ(back.m_bSavePassword, row.bSavePassword ? 1u : 0u);
    EXPECT_EQ(back.m_bPassive, row.bPassive ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldRemoteFileFlags,
    ::testing::Values(RemoteFlagsRow{"AllClear", 0, 0, 0, false, false, false},
                      RemoteFlagsRow{"AllSet", 1, 1, 1, true, true, true},
                      // Anonymous and passive are any value but 0, the password
                      // is kept only for exactly 1.
                      RemoteFlagsRow{"OtherValues", 7, 2, 5, true, false, true}),
    RowName<RemoteFlagsRow>);

TEST(OldRemoteFile, ATimeThatCannotBeTurnedStaysInvalidAndGoesOutAsZero)
{
    CLegacyImport converter;
    old_qb::CRemoteFile fresh;
    EXPECT_EQ(fresh.m_bAnonymous, 1u);
    EXPECT_EQ(fresh.m_wPort, 21);
    EXPECT_EQ(CTime(fresh.m_tTime).Format("%Y-%m-%d %H:%M"), "1970-01-02 00:00");

    old_qb::CRemoteFile old;
    // One second past the largest time CTime takes. ConvertOut must still succeed; the time alone
    // is marked invalid. The 0 expected from ConvertIn afterwards differs from the default of 2
    // January 1970, so it must have been written.
    old.m_tTime = CTime::kMaxTime + 1;
    ::CRemoteFile current;
    ASSERT_EQ(old.ConvertOut(current), S_OK);
    EXPECT_NE(current.GetTime().GetStatus(), COleDateTime::valid);
    old_qb::CRemoteFile back;
    back.ConvertIn(current);
    EXPECT_EQ(back.m_tTime, 0);

    // Before 1900 the old time has no value for it.
    current.SetTime(COleDateTime(1850, 6, 1, 12, 0, 0));
    // Makes sure the date is a proper one for COleDateTime, so that the 0 below comes from the
    // narrower range of the old time and not from the invalid case already tested.
    ASSERT_EQ(current.GetTime().GetStatus(), COleDateTime::valid);
    // The field is already 0 from the conversion above. Setting it to 5 first makes the 0
    // afterwards proof that ConvertIn wrote it.
    back.m_tTime = 5;
    back.ConvertIn(current);
    EXPECT_EQ(back.m_tTime, 0);
}

struct NestedRemoteRow {
    std::string name;
    int version;
    std::string remote;   // the "remote" (JSON)
    // The port expected after reading, not the one in the recipe: a layout without a port leaves
    // the constructor's 21, as in V68Schema1.
    WORD port;            // read
    BYTE passive;
    DWORD reserved;
};

class OldNestedRemoteFile : public ::testing::TestWithParam<NestedRemoteRow> {};

TEST_P(OldNestedRemoteFile, ANestedDataFileKeptOnAServerReadsAndIsWrittenBack)
{
    const NestedRemoteRow& row = GetParam();
    const std::string item = R"({"kind": "datafile", "caption": "Shared", "path": "/srv/shared.wd2", "remote": )" +
                             row.remote + "}";
    CLegacyImport converter;
    old_qb::CFileData nested;
    ASSERT_EQ(ReadRecord(nested, ItemRecord(row.version, item), row.version), 0u);
    ASSERT_NE(nested.m_pRemote, nullptr);
    EXPECT_EQ(nested.m_pRemote->m_strUrl, "ftp://files.example/shared.wd2");
    EXPECT_EQ(nested.m_pRemote->m_strUser, "anna");
    EXPECT_EQ(nested.m_pRemote->m_wPort, row.port);
    EXPECT_EQ(nested.m_pRemote->m_bPassive, row.passive);
    EXPECT_EQ(nested.m_pRemote->m_dwReserved, row.reserved);

    // Written at 93 (schema 4) and read again: the same description.
    const std::string written = WriteRecord(nested);
    old_qb::CFileData again;
    ASSERT_EQ(ReadRecord(again, written, 93), 0u);
    ASSERT_NE(again.m_pRemote, nullptr);
    // The row may have been read with schema 1, 3 or 4; the write at 93 raises it to 4. A port
    // that was just the default, like the 21 of V68Schema1, is then stored as a real value and
    // must come back the same.
    EXPECT_EQ(again.m_pRemote->m_dwSchema, 4u);
    EXPECT_EQ(again.m_pRemote->m_strUrl, nested.m_pRemote->m_strUrl);
    EXPECT_EQ(again.m_pRemote->m_strPassword, "pw");
    EXPECT_EQ(again.m_pRemote->m_wPort, row.port);
    EXPECT_EQ(again.m_pRemote->m_bPassive, row.passive);
    // Size 77 and time 1600000000 stand in the recipes of all rows, so they are fixed here and not
    // part of the row. Change them together.
    EXPECT_EQ(again.m_pRemote->m_dwSize, 77u);
    EXPECT_EQ(again.m_pRemote->m_tTime, 1600000000);

    // The whole file imports with the item and what follows it.
    const std::string folder = testsupport::MakeTempFolder("oldnestedremote");
    CImport import;
    ASSERT_EQ(import.RunRecipe(RootRecipe(row.version, item + R"(, {"kind": "note", "caption": "after", "text": "y"})"),
                               folder),
              S_OK)
        << import.ErrorMessage();
    EXPECT_NE(import.Tree().find("note after\n| y\n"), std::string::npos) << import.Tree();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldNestedRemoteFile,
    ::testing::Values(
        // Schema 1 has no port: the port stays 21; schema 3 has no passive byte.
        NestedRemoteRow{"V68Schema1", 68,
                        R"({"schema": 1, "url": "ftp://files.example/shared.wd2", "user": "anna", "password": "pw", "size": 77, "time": 1600000000})",
                        21, 0, 0},
        NestedRemoteRow{"V89Schema3", 89,
                        R"({"schema": 3, "url": "ftp://files.example/shared.wd2", "user": "anna", "password": "pw", "size": 77, "time": 1600000000, "port": 990, "reserved": 9})",
                        990, 0, 9},
        NestedRemoteRow{"V93Schema4", 93,
                        R"({"url": "ftp://files.example/shared.wd2", "user": "anna", "password": "pw", "size": 77, "time": 1600000000, "port": 2121, "passive": 1})",
                        2121, 1, 0}),
    RowName<NestedRemoteRow>);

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
    // Builds a bin with one note. An inactive bin leaves the "active" key out instead of giving it
    // as false, and both bins hold the same note, so the caption alone tells them apart.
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
    // No active bin counts as an empty caption, which is what V73 and V93None expect. V73 marks
    // both bins in the recipe, but its layout cannot carry the mark.
    EXPECT_EQ(pActive ? pActive->GetCaption() : std::string(), row.active);

    CLegacyImport writer;
    ASSERT_EQ(writer.SaveFile(*pRoot, folder + "/out.wd2", false), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    // The captions serve as landmarks in the builder's dump. Which bin is marked is judged below
    // by where the mark stands relative to them.
    const std::size_t a = dump.find("\"caption\": \"Bin A\"");
    const std::size_t b = dump.find("\"caption\": \"Bin B\"");
    ASSERT_NE(a, std::string::npos) << dump;
    ASSERT_NE(b, std::string::npos) << dump;
    const std::size_t marked = dump.find("\"active\": true");
    if (row.active.empty()) {
        EXPECT_EQ(marked, std::string::npos) << dump;
    } else {
        ASSERT_NE(marked, std::string::npos) << dump;
        // Searching on from just behind the first mark shows that there is no second one. This
        // matters for V93BothMarked, where two marks came in and one may go out.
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
