// The phone copy of a data file: the mark survives the file, the copy's
// records, the to-do marks that come back by the items' identifiers, and
// copies that are not whole change nothing.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/AndroidCopy.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/RawStreams.h"
#include "fuzz/datafile_exercise.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The byte offset of the to-do byte in the record of the item with the
// caption (captions are unique in these files).
std::size_t TodoByteOf(const std::string& copy, const std::string& caption)
{
    // The caption is searched together with its four length bytes, so a caption that is merely
    // part of some longer text does not match.
    const std::size_t at = copy.find(testsupport::PutInt32(std::string(4, '\0'), 0,
                                                           static_cast<std::int32_t>(caption.size())) +
                                     caption);
    // EXPECT is used here because the function returns a value, and gtest's ASSERT macros work
    // only in functions that return void.
    EXPECT_NE(at, std::string::npos) << caption;
    // The to-do byte follows the caption directly. For "Garden" it lies 4 + 6 = 10 bytes after the
    // start of the match; the four-byte child count comes next, so the following record starts 5
    // bytes after the to-do byte.
    return at + 4 + caption.size();
}

// Each test starts from a data file on disk with a topic "Garden" that holds the notes "Seeds" and
// "Tools", in that order. The tests open the file with documents of their own and reach the items
// by identifier.
class AndroidCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = testsupport::MakeTempFolder("android");
        m_Path = m_Folder + "/Work.wd3";
        // The sync folder lies in the data folder.
        ::setenv("XDG_DATA_HOME", (m_Folder + "/data").c_str(), 1);
        // This document ends with SetUp, and its nodes with it, so only identifiers are kept in
        // the members and no node pointers.
        CDataFileDocument doc(&m_Options);
        auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
        pTopic->SetCaption("Garden");
        doc.GetFileItem()->AddNode(pTopic);
        for (const char* caption : {"Seeds", "Tools"}) {
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            pTopic->AddNode(pNote);
            m_Notes.push_back(pNote->GetID());
        }
        m_Topic = pTopic->GetID();
        // The mark has to be set before Create writes the file; the tests read it back from disk
        // and depend on it.
        doc.GetFileItem()->SetAndroidFile(true);
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    // The environment belongs to the whole process, so the variable is taken away again before the
    // next test runs.
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    // The copy takes the data file's name with another extension: Work.wd3 becomes Work.wda.
    std::string SyncedCopy() const { return m_Folder + "/data/Quillbox/Phone/Work.wda"; }

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    std::string m_Folder, m_Path;
    CQBXID m_Topic;
    std::vector<CQBXID> m_Notes;
};

TEST_F(AndroidCopy, TheMarkIsKeptAndTheCopyHoldsEveryItemDepthFirst)
{
    CDataFileDocument doc(&m_Options);
    ASSERT_TRUE(doc.Open(m_Path));
    CFileNode* pFile = doc.GetFileItem();
    ASSERT_TRUE(pFile->IsAndroidFile());
    EXPECT_FALSE(pFile->IsAndroidFileDirty());
    EXPECT_EQ(pFile->GetAndroidSyncInfo()->csSyncFolder, m_Folder + "/data/Quillbox/Phone");
    EXPECT_EQ(pFile->GetAndroidCopyPath(), m_Folder + "/Work.wda");
    // Only topics and notes go into a file kept for the phone.
    EXPECT_TRUE(pFile->IsChildCompatible(NT_NOTE));
    EXPECT_FALSE(pFile->IsChildCompatible(NT_DB_RECORD));

    std::string why;
    // One call writes two copies, one beside the data file and one in the sync folder. They are
    // compared byte for byte below.
    ASSERT_TRUE(pFile->SaveAndroidData(why)) << why;
    const std::string copy = testsupport::ReadFile(pFile->GetAndroidCopyPath());
    EXPECT_TRUE(testsupport::ReadFile(SyncedCopy()) == copy);
    // The length 10 is given because the text holds NUL characters, at which a plain C string
    // would end: 6 signature bytes and 4 bytes of version, low byte first.
    EXPECT_EQ(copy.substr(0, 10), std::string("QBA_01\x02\0\0\0", 10));
    std::vector<android::CRecordMark> marks;
    ASSERT_TRUE(android::ParseCopy(copy, marks, why)) << why;
    // Four records: the file item itself at index 0, then the topic, then its two notes in the
    // order in which they were added.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[1].id, m_Topic);
    EXPECT_EQ(marks[2].id, m_Notes[0]);
    EXPECT_EQ(marks[3].id, m_Notes[1]);
    // Kinds: the file 1, the topic 2, the notes 3.
    EXPECT_EQ(testsupport::Int32At(copy, 10), 1);
    // Five bytes past Garden's to-do byte, one for the byte itself and four for the child count,
    // begins the record of Seeds with its kind. The first record begins at byte 10, right behind
    // signature and version.
    EXPECT_EQ(testsupport::Int32At(copy, TodoByteOf(copy, "Garden") + 5), 3);
    EXPECT_EQ(copy[TodoByteOf(copy, "Seeds")], 0);
}

TEST_F(AndroidCopy, MarksComeBackToTheItemsTheRecordsName)
{
    std::string copy;
    {
        CDataFileDocument doc(&m_Options);
        ASSERT_TRUE(doc.Open(m_Path));
        // Tools had level 3: a mark from the phone gives level 2 all the same.
        ASSERT_TRUE(dynamic_cast<CElement*>(doc.Find(m_Notes[1]))->SetTodoLevel(3));
        std::string why;
        ASSERT_TRUE(doc.GetFileItem()->SaveAndroidData(why)) << why;
        ASSERT_EQ(doc.Save(), S_OK);
        copy = testsupport::ReadFile(m_Folder + "/Work.wda");
    }
    // The copy holds a yes or no and not the level: level 3 is written as 1.
    EXPECT_EQ(copy[TodoByteOf(copy, "Tools")], 1);
    // This byte plays the part of a mark made on the phone. The byte of Tools stays at 1 as it was
    // saved.
    copy[TodoByteOf(copy, "Seeds")] = 1;
    testsupport::WriteFile(m_Folder + "/Work.wda", copy);
    {
        // Seeds moved out of the topic meanwhile: it is found by its identifier.
        CDataFileDocument doc(&m_Options);
        ASSERT_TRUE(doc.Open(m_Path));
        CElement* pSeeds = doc.Find(m_Notes[0]);
        // The record of Seeds still stands below Garden in the copy, so a lookup by position in
        // the tree would miss the item.
        ASSERT_NE(doc.GetFileItem()->MoveNode(0, pSeeds), nullptr);
        ASSERT_EQ(pSeeds->GetParent(), doc.GetFileItem());
        int nMarked = 0, nUnknown = 0;
        std::string why;
        ASSERT_TRUE(doc.GetFileItem()->LoadAndroidData(nMarked, nUnknown, why)) << why;
        // Both records with a set byte count: Seeds, which goes from 0 to 2, and Tools, which goes
        // from 3 to 2.
        EXPECT_EQ(nMarked, 2);
        EXPECT_EQ(nUnknown, 0);
        EXPECT_EQ(doc.Find(m_Notes[0])->GetTodoLevel(), 2);
        EXPECT_EQ(doc.Find(m_Notes[1])->GetTodoLevel(), 2);
        EXPECT_EQ(doc.Find(m_Topic)->GetTodoLevel(), 0);
        ASSERT_EQ(doc.Save(), S_OK);
    }
    // A third document shows that the level was saved with the file and did not just change in
    // memory.
    CDataFileDocument doc(&m_Options);
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(doc.Find(m_Notes[0])->GetTodoLevel(), 2);
}

TEST_F(AndroidCopy, ARecordOfNoItemOfTheFileMarksNothing)
{
    CDataFileDocument doc(&m_Options);
    ASSERT_TRUE(doc.Open(m_Path));
    std::string why;
    ASSERT_TRUE(doc.GetFileItem()->SaveAndroidData(why)) << why;
    std::string copy = testsupport::ReadFile(m_Folder + "/Work.wda");
    // The mark is set first, so that the unknown identifier is what keeps the record from marking
    // an item.
    copy[TodoByteOf(copy, "Seeds")] = 1;
    CQBXID stranger;
    stranger.Create();
    const std::string seeds = m_Notes[0].GetIDString();
    // The identifier's length stands before it and is not rewritten, so the new text must be as
    // long as the old one.
    copy.replace(copy.find(seeds), seeds.size(), stranger.GetIDString());
    testsupport::WriteFile(m_Folder + "/Work.wda", copy);
    int nMarked = 0, nUnknown = 0;
    ASSERT_TRUE(doc.GetFileItem()->LoadAndroidData(nMarked, nUnknown, why)) << why;
    EXPECT_EQ(nMarked, 0);
    // An unknown identifier is counted and does not make the load fail.
    EXPECT_EQ(nUnknown, 1);
    EXPECT_EQ(doc.Find(m_Notes[0])->GetTodoLevel(), 0);
}

TEST_F(AndroidCopy, SyncWritesWhenDirtyMissingOrOlderThanTheFile)
{
    CDataFileDocument doc(&m_Options);
    ASSERT_TRUE(doc.Open(m_Path));
    CFileNode* pFile = doc.GetFileItem();
    bool bWritten = false;
    std::string why;
    ASSERT_TRUE(pFile->AndroidSync(bWritten, why)) << why;
    EXPECT_TRUE(bWritten) << "no copy in the sync folder";
    // With the copy in place, not older than the data file and nothing marked dirty, the second
    // call has no reason to write.
    ASSERT_TRUE(pFile->AndroidSync(bWritten, why)) << why;
    EXPECT_FALSE(bWritten) << "up to date";
    // A reminder saved with the file marks the copy out of date.
    ASSERT_TRUE(doc.GetDocument().GetTicklerManager().SetTicklerTime(m_Notes[0], COleDateTime(2030, 1, 2, 9, 0, 0)));
    ASSERT_EQ(doc.Save(), S_OK);
    EXPECT_TRUE(pFile->IsAndroidFileDirty());
    ASSERT_TRUE(pFile->AndroidSync(bWritten, why)) << why;
    EXPECT_TRUE(bWritten) << "dirty";
    EXPECT_TRUE(pFile->IsAndroidFileDirty()) << "only the caller clears it";
    // The flag has to be cleared before the next step, or the write there would be explained by it
    // and not by the file times.
    pFile->SetAndroidFileDirty(false);
    // The data file changed after the copy was made.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
    // UTIME_OMIT leaves the access time alone, and the modification time becomes one second after
    // the start of 1970, long before that of the data file.
    ASSERT_EQ(::utimensat(AT_FDCWD, SyncedCopy().c_str(), times, 0), 0);
    ASSERT_TRUE(pFile->AndroidSync(bWritten, why)) << why;
    EXPECT_TRUE(bWritten) << "older than the data file";
}

TEST_F(AndroidCopy, OffTakesTheMarkAndTheRecordAway)
{
    {
        CDataFileDocument doc(&m_Options);
        ASSERT_TRUE(doc.Open(m_Path));
        doc.GetFileItem()->SetAndroidFile(false);
        EXPECT_EQ(doc.GetFileItem()->GetAndroidSyncInfo(), nullptr);
        EXPECT_FALSE(doc.GetFileItem()->IsAndroidFileDirty());
        // The item is marked dirty so that the save below writes the changed mark.
        doc.GetFileItem()->SetDirty(true, true, true);
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc(&m_Options);
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_FALSE(doc.GetFileItem()->IsAndroidFile());
    EXPECT_TRUE(doc.GetFileItem()->IsChildCompatible(NT_DB_RECORD));
    // It starts as true, so the check below shows that a refused sync sets it to false itself.
    bool bWritten = true;
    std::string why;
    EXPECT_FALSE(doc.GetFileItem()->AndroidSync(bWritten, why));
    EXPECT_FALSE(bWritten);
}

// A copy as SaveAndroidData writes it for a file item and one note, then
// changed by the row.
struct CopyDamage {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* why;   // the start of the reason
};

class AndroidCopyDamage : public ::testing::TestWithParam<CopyDamage> {};

TEST_P(AndroidCopyDamage, IsRefusedWithItsReasonAndMarksNothing)
{
    std::string copy(android::kSignature);
    copy += std::string("\x02\0\0\0", 4);
    // Appends one record: kind, identifier with its length, four zero bytes, caption with its
    // length, to-do byte and child count. The rows below count their offsets by this order.
    auto record = [&copy](std::int32_t kind, const std::string& id, const std::string& caption, char todo,
                          std::int32_t children) {
        copy += testsupport::PutInt32(std::string(4, '\0'), 0, kind);
        copy += testsupport::PutInt32(std::string(4, '\0'), 0, static_cast<std::int32_t>(id.size())) + id;
        copy += std::string(4, '\0');
        copy += testsupport::PutInt32(std::string(4, '\0'), 0, static_cast<std::int32_t>(caption.size())) + caption;
        copy += todo;
        copy += testsupport::PutInt32(std::string(4, '\0'), 0, children);
    };
    record(1, "{00000000-0000-0000-0000-0000000000A1}", "", 0, 1);
    record(3, "{00000000-0000-0000-0000-0000000000B2}", "Note", 1, 0);
    std::vector<android::CRecordMark> marks;
    std::string why;
    // The undamaged copy must parse first, so the later refusal comes from the damage alone. It
    // also fills the list, which makes the check for an empty list at the end meaningful.
    ASSERT_TRUE(android::ParseCopy(copy, marks, why)) << why;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[1].bTodo);
    GetParam().damage(copy);
    EXPECT_FALSE(android::ParseCopy(copy, marks, why));
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // of the reason; the byte offset that may follow is left open.
    EXPECT_EQ(why.rfind(GetParam().why, 0), 0u) << why;
    EXPECT_TRUE(marks.empty());
}

// Byte 5 is the signature's last character and byte 6 the version's low byte. The four bytes
// before "Note" are its caption length, set to 268435455 and to -2. From "A1}" the child count is
// reached over 3 characters, 4 zero bytes, the 4 length bytes of the empty caption and the to-do
// byte; it becomes 1073741824.
INSTANTIATE_TEST_SUITE_P(
    Copies, AndroidCopyDamage,
    ::testing::Values(
        CopyDamage {"AnotherSignature", [](std::string& c) { c[5] = '2'; }, "it does not begin with \"QBA_01\""},
        CopyDamage {"AnotherVersion", [](std::string& c) { c[6] = 3; }, "its version is not 2"},
        CopyDamage {"CutInTheLastRecord", [](std::string& c) { c.resize(c.size() - 3); },
                    "it is damaged at byte"},
        CopyDamage {"ACaptionLongerThanTheFile",
                    [](std::string& c) { c.replace(c.rfind("Note") - 4, 4, std::string("\xff\xff\xff\x0f", 4)); },
                    "it is damaged at byte"},
        CopyDamage {"ANegativeLength",
                    [](std::string& c) { c.replace(c.rfind("Note") - 4, 4, std::string("\xfe\xff\xff\xff", 4)); },
                    "it is damaged at byte"},
        CopyDamage {"MoreChildrenThanBytes",
                    [](std::string& c) { c.replace(c.find("A1}") + 3 + 4 + 4 + 1, 4, std::string("\0\0\0\x40", 4)); },
                    "it is damaged at byte"},
        CopyDamage {"ANonsenseIdentifier", [](std::string& c) { c[c.find("B2}")] = 'Z'; },
                    "it is damaged at byte"},
        CopyDamage {"BytesAfterTheLastRecord", [](std::string& c) { c += "x"; }, "it is damaged at byte"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuzz target's seeds read cleanly.
TEST(AndroidCopySeeds, EveryInputEndsCleanly)
{
    const std::string folder = std::string(QBX_FUZZ_CORPUS_DIR) + "/androidcopy";
    const auto names = testsupport::ListFolder(folder);
    // With an empty folder the loop would check nothing and the test would still pass.
    ASSERT_FALSE(names.empty()) << folder;
    for (const std::string& name : names) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        EXPECT_TRUE(ExerciseAndroidCopy(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << name;
    }
}

}  // namespace
