// Data files end to end inside one process: made, filled with topics, saved
// in place and completely, closed and opened again in fresh documents; the
// older format family converted; newer files refused; files held by another
// opener; the state streams; kept manager streams; and the faults that would
// lose data.
#include "corestore/managers/DeletionMgr.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/IDRemapTable.h"
#include "corestore/datafile/QBXStorage.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/datafile/ZipBlock.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/RawStreams.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::FileExists;
using testsupport::MakeTempFolder;
using testsupport::Outline;
using testsupport::Int32At;
using testsupport::OpenRaw;
using testsupport::PutInt32;
using testsupport::ReadFile;
using testsupport::ReadRawStream;
using testsupport::WriteRawStream;

// Fixture for tests that work on a real file. The temporary folder is made first and the file path
// is built from it, so m_Folder has to stay declared above m_Path. Nothing exists at m_Path until
// a test creates it, usually through MakeSample.
class DataFileTest : public ::testing::Test {
protected:
    // Each test stands for a program run of its own: no answer about damaged
    // or uncleanly closed files carries over from the one before.
    DataFileTest() : m_Folder(MakeTempFolder("datafile")), m_Path(m_Folder + "/main.wd3")
    {
        CSaveLoadManager::ResetProcessAnswers();
    }

    // A file with "Grüße" (with "子" under it) and "Two".
    void MakeSample(int nVersion = -1)
    {
        // The document is local, so it is gone when the helper returns and the test can open the
        // file from disk in a document of its own. An nVersion of -1 yields a file of version
        // 1104, as the first test confirms; 1102 gives the older per-node family.
        CDataFileDocument doc;
        CTopicNode* pA = AddTopic(doc, nullptr, "Grüße");
        AddTopic(doc, pA, "子");
        AddTopic(doc, nullptr, "Two");
        // A fatal assertion in a helper leaves only the helper. If creation fails the test body
        // still goes on, and its own asserted Open is what then stops it.
        ASSERT_EQ(doc.Create(m_Path, nVersion), S_OK);
    }

    // Answers questions without a user and keeps a record of each text shown. Tests read these
    // records to check that a question was asked, or that none was.
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
};

// Outline writes children in parentheses after their parent and separates siblings with commas, so
// "Grüße(子),Two" is two top-level topics with one child under the first. The non-ASCII captions
// check that text survives the trip through the file.
TEST_F(DataFileTest, TopicsComeBackInAFreshDocument)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(Outline(doc), "Grüße(子),Two");
    // The MAIN stream begins with the file version as a 32-bit integer. ReadRawStream gives
    // "<missing>" for a stream that is not there, so the next check shows that a 1104 file carries
    // its items in TREE.
    EXPECT_EQ(Int32At(ReadRawStream(m_Path, "MAIN"), 0), 1104);
    EXPECT_NE(ReadRawStream(m_Path, "TREE"), "<missing>");
}

// The identifier is taken from one document, the file is changed and saved, and a second document
// must report the same value. A save that made a new identifier would pass the outline tests and
// be caught here.
TEST_F(DataFileTest, TheFilesIdentifierStaysTheSameAcrossDocuments)
{
    MakeSample();
    CQBXID first, second;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        first = doc.GetFileItem()->GetInternalFileID();
        AddTopic(doc, nullptr, "Three");
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    second = doc.GetFileItem()->GetInternalFileID();
    // Two null identifiers would also compare equal, so the comparison below means something only
    // together with this check.
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(first, second);
    std::string main = ReadRawStream(m_Path, "MAIN");
    BYTE guid[16];
    second.GetGuid().ToBytes(guid);
    // MAIN ends with the 16 raw bytes of the identifier. Measuring from the end keeps the check
    // independent of the length of what comes before them.
    EXPECT_EQ(main.substr(main.size() - 16), std::string(reinterpret_cast<char*>(guid), 16));
}

TEST_F(DataFileTest, ASaveWithNothingChangedWritesNothing)
{
    MakeSample();
    {
        // The first load of a fresh file settles its state streams.
        CDataFileDocument doc;
        // Opening can itself write to the file, so it is opened and closed once before the bytes
        // and the time stamp are recorded. Taken earlier, the snapshot would differ from the later
        // state for reasons that have nothing to do with Save.
        ASSERT_TRUE(doc.Open(m_Path));
    }
    const std::string before = ReadFile(m_Path);
    struct stat stBefore {};
    ASSERT_EQ(::stat(m_Path.c_str(), &stBefore), 0);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(doc.Save(), S_OK);
    // The manager's save of the open files is a second route to the same file and must find
    // nothing to write either.
    EXPECT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    struct stat stAfter {};
    ASSERT_EQ(::stat(m_Path.c_str(), &stAfter), 0);
    EXPECT_EQ(ReadFile(m_Path), before);
    // Equal bytes alone would not reveal a file rewritten with the same content. The modification
    // time does, and its seconds and nanoseconds are both compared so that a quick rewrite within
    // one second shows too.
    EXPECT_EQ(stAfter.st_mtim.tv_sec, stBefore.st_mtim.tv_sec);
    EXPECT_EQ(stAfter.st_mtim.tv_nsec, stBefore.st_mtim.tv_nsec);
}

// Topics live in the tree alone: once it is written they are saved, and the
// next save has nothing to write. A copy for the clipboard saves nothing of
// the file.
TEST_F(DataFileTest, ASaveInPlaceLeavesTheTopicsItWroteUnchangedAndTheNextWritesNothing)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // Positions count from zero, so index 1 is "Two", the topic after "Grüße".
    auto* pTwo = dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(1, 0));
    pTwo->SetCaption("Zwei");
    CTopicNode* pThree = AddTopic(doc, nullptr, "Drei");
    CNodeVector copied;
    copied.push_back(pThree);
    // Copying goes through the save code but writes to a storage of its own. The caller owns the
    // returned reference and has to release it. If this route cleared the dirty marks, the save of
    // the file further down could miss "Drei".
    IStorage* pCopy =
        doc.GetDocument().GetSaveLoadManager().SaveToStorage(copied, CQBEvent::ET_NODE_SAVED_TO_CLIPBOARD, false);
    ASSERT_NE(pCopy, nullptr);
    pCopy->Release();
    EXPECT_TRUE(pThree->IsDirty()) << "the copy is not the file";
    ASSERT_EQ(doc.Save(), S_OK);
    EXPECT_FALSE(pTwo->IsDirty());
    EXPECT_FALSE(pThree->IsDirty());
    // The items' own marks and the state of the tree as a whole are separate answers. Both have to
    // be clear after a save, since the tree is what holds the topics in the file.
    EXPECT_FALSE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));

    const std::string before = ReadFile(m_Path);
    struct stat stBefore {};
    ASSERT_EQ(::stat(m_Path.c_str(), &stBefore), 0);
    ASSERT_EQ(doc.Save(), S_OK);
    struct stat stAfter {};
    ASSERT_EQ(::stat(m_Path.c_str(), &stAfter), 0);
    // The comparison is done inside EXPECT_TRUE, so a mismatch prints the short message and not
    // two whole binary files.
    EXPECT_TRUE(ReadFile(m_Path) == before) << "the second save wrote the file again";
    EXPECT_EQ(stAfter.st_mtim.tv_nsec, stBefore.st_mtim.tv_nsec);

    // A change after a clean save has to mark the tree again. Otherwise the rule that an unchanged
    // file is not written would swallow this edit.
    pThree->SetCaption("Drei ✓");
    EXPECT_TRUE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    ASSERT_EQ(doc.Save(), S_OK);
    CDataFileDocument reopened;
    ASSERT_TRUE(reopened.Open(m_Path));
    EXPECT_EQ(Outline(reopened), "Grüße(子),Zwei,Drei ✓");
}

// A complete save writes a new file beside the old one and renames it into place, so the new file
// would have default permissions unless they are carried over. With mode 0600 a loss would
// typically show as group or other bits being set.
TEST_F(DataFileTest, ACompleteSaveKeepsThePermissionsOfTheFile)
{
    MakeSample();
    ASSERT_EQ(::chmod(m_Path.c_str(), 0600), 0);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, nullptr, "Three");
    ASSERT_EQ(doc.GetSaveLoad().Save(true, false, -1, m_Path.c_str(), false), S_OK);
    struct stat st {};
    ASSERT_EQ(::stat(m_Path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission bits together with
    // the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

// Renaming a new file onto the path of a symbolic link would replace the link itself and leave the
// real file with its old content. The save has to resolve the link first and replace the file it
// points to.
TEST_F(DataFileTest, ACompleteSaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink)
{
    MakeSample();
    const std::string link = MakeTempFolder("links") + "/link.wd3";
    ASSERT_EQ(::symlink(m_Path.c_str(), link.c_str()), 0);
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(link));
        AddTopic(doc, nullptr, "Three");
        ASSERT_EQ(doc.GetSaveLoad().Save(true, false, -1, link.c_str(), false), S_OK);
    }
    struct stat st {};
    // lstat looks at the link; stat would follow it and report a regular file even when the link
    // is intact.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The folder of the real file holds nothing but the data file, so no temporary file was left
    // behind next to the target.
    EXPECT_EQ(testsupport::ListFolder(m_Folder), std::set<std::string>{"main.wd3"});
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

// A hard link is a second name for the same inode. Replacing the file by rename would give one
// name the new content and leave the other with the old, so here the complete save has to write
// into the existing file.
TEST_F(DataFileTest, ACompleteSaveOfAFileWithAnotherNameWritesItInPlace)
{
    MakeSample();
    const std::string other = MakeTempFolder("links") + "/other.wd3";
    ASSERT_EQ(::link(m_Path.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(m_Path.c_str(), &before), 0);
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        AddTopic(doc, nullptr, "Three");
        ASSERT_EQ(doc.GetSaveLoad().Save(true, false, -1, nullptr, false), S_OK);
    }
    struct stat after {};
    ASSERT_EQ(::stat(m_Path.c_str(), &after), 0);
    // The same inode and a link count of 2 show that the two names still belong together. Opening
    // through the other name below then confirms that it sees the new topic.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(testsupport::ListFolder(m_Folder), std::set<std::string>{"main.wd3"});
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(other));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

// How a changed caption is saved before the whole save of the file.
struct CaptionCase {
    const char* name;
    // True saves the changed item by itself before the file as a whole, which clears its dirty
    // mark.
    bool bSaveNodeFirst;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CaptionReachesTree : public DataFileTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionReachesTree, AtTheNextWholeSave)
{
    MakeSample();
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        auto* pTwo = dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(1, 0));
        pTwo->SetCaption("Zwei");
        // After SaveNode the item counts as clean although the tree in the file still says "Two".
        // A whole save that went by the items' marks alone would skip the tree and lose the
        // caption, which is what this branch guards against.
        if (GetParam().bSaveNodeFirst) {
            ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveNode(pTwo));
            EXPECT_FALSE(pTwo->IsDirty());
        }
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(Outline(doc), "Grüße(子),Zwei");
}

// Both rows expect the same outline; they differ only in whether the item was saved singly
// beforehand.
INSTANTIATE_TEST_SUITE_P(Saves, CaptionReachesTree,
                         ::testing::Values(CaptionCase {"WholeSaveOnly", false},
                                           CaptionCase {"AfterSingleItemSave", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, AVersion1102FileLoadsAndIsConvertedWithACopyOfTheOldOne)
{
    MakeSample(1102);
    // Confirms that the sample really is of the older family, with no TREE stream, before the
    // conversion is judged. Without this the test could pass on a file that was new from the
    // start.
    ASSERT_EQ(Int32At(ReadRawStream(m_Path, "MAIN"), 0), 1102);
    ASSERT_EQ(ReadRawStream(m_Path, "TREE"), "<missing>");
    // Read before opening, because opening for writing is what converts the file. These bytes are
    // later compared with the ".copy" file.
    const std::string old = ReadFile(m_Path);

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(Outline(doc), "Grüße(子),Two");
    ASSERT_TRUE(FileExists(m_Path + ".copy"));
    EXPECT_EQ(ReadFile(m_Path + ".copy"), old);
    EXPECT_EQ(Int32At(ReadRawStream(m_Path, "MAIN"), 0), 1104);
    EXPECT_NE(ReadRawStream(m_Path, "TREE"), "<missing>");
    // The conversion asked first, through the prompt (answered OK here).
    ASSERT_FALSE(m_Prompt.GetRecords().empty());
    EXPECT_NE(m_Prompt.GetRecords().front().text.find("Your data will be converted into a newer format"),
              std::string::npos);

    // The first document proves the conversion in memory; this one proves that the converted file
    // on disk loads by itself.
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two");
}

// CopyAside looks for a free name by adding a number. With ".copy" taken by other bytes the first
// call gives ".copy1", the repeated call finds identical bytes there and returns the same name,
// and once the file has changed the third call moves on to ".copy2".
TEST_F(DataFileTest, ACopyAsideNeverReplacesAnEarlierOneAndIsNotMadeTwice)
{
    MakeSample();
    testsupport::WriteFile(m_Path + ".copy", "an earlier copy");
    EXPECT_EQ(CSaveLoad::CopyAside(m_Path), m_Path + ".copy1");
    // The same bytes again: the copy there serves.
    EXPECT_EQ(CSaveLoad::CopyAside(m_Path), m_Path + ".copy1");
    testsupport::WriteFile(m_Path, "other bytes");
    EXPECT_EQ(CSaveLoad::CopyAside(m_Path), m_Path + ".copy2");
    EXPECT_EQ(ReadFile(m_Path + ".copy"), "an earlier copy");
    EXPECT_EQ(ReadFile(m_Path + ".copy2"), "other bytes");
    // A source that does not exist yields an empty path, which callers can tell apart from the
    // name of a copy.
    EXPECT_EQ(CSaveLoad::CopyAside(m_Folder + "/missing.wd3"), "");
}

TEST_F(DataFileTest, AConversionThatWouldLeaveItemsBehindIsNotMade)
{
    MakeSample(1102);
    // The stream map names one more item than the file's items: its node
    // stream is lost, say.
    std::string map = ReadRawStream(m_Path, "StreamMap");
    // The stream map is a 32-bit count followed by entries of 20 bytes: a 16-byte identifier and
    // the 32-bit number of the node stream. The sample has a root and three topics, so raising the
    // count by one and appending one entry keeps the map well formed.
    const std::int32_t nCount = Int32At(map, 0);
    map = PutInt32(map, 0, nCount + 1);
    // The added entry has an identifier of sixteen 0xFF bytes and stream number 999. Neither
    // belongs to the sample, so the loader meets a named item that it cannot read.
    map.append(16, '\xFF');
    map += PutInt32(std::string(4, '\0'), 0, 999);
    WriteRawStream(m_Path, "StreamMap", map);
    const std::string before = ReadFile(m_Path);

    // With reports going to the caller, the reason is read from GetFailure and GetFailureText
    // after Open has returned false.
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    EXPECT_FALSE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    EXPECT_EQ(doc.GetFailure(), CSaveLoad::Failure::Damaged);
    EXPECT_NE(doc.GetFailureText().find("is damaged: 1 of the items its stream map names cannot be read"),
              std::string::npos)
        << doc.GetFailureText();
    // Refusal has to come before the first write: the file keeps its bytes and no copy has been
    // set aside.
    EXPECT_EQ(ReadFile(m_Path), before);
    EXPECT_FALSE(FileExists(m_Path + ".copy"));

    // Read, it is damaged, and says so.
    CDataFileDocument reader(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(reader.Open(m_Path));
    EXPECT_EQ(Outline(reader), "Grüße(子),Two");
    EXPECT_TRUE(reader.GetSaveLoad().IsCorrupted());
    // The readable items are still shown, while the count of one tells how many named items are
    // absent from the outline. A reader can therefore open what a writer refuses to convert.
    EXPECT_EQ(reader.GetSaveLoad().GetMissingItems(), 1);
    EXPECT_EQ(ReadFile(m_Path), before);
}

// Damage to a file of the per-node family that its node streams can mend.
struct PerNodeDamage {
    const char* name;
    // Sets the first 32-bit value of the root's node stream to zero, after which the loader finds
    // no children listed there.
    bool bRootLosesChildren;
    // Cuts the stream map down to the entry of the root, so the topics' streams are present but no
    // longer named.
    bool bMapKeepsOnlyTheRoot;
    const char* outline;
    // The damage reports expected from the loader, compared as a whole list, so wording, number
    // and order all count.
    std::vector<std::string> damage;
};

class PerNodeRecovery : public DataFileTest, public ::testing::WithParamInterface<PerNodeDamage> {
protected:
    // The number of each node stream and the kind its header gives.
    std::map<std::string, std::int32_t> NodeStreams()
    {
        // Maps the name of each node stream to the kind of item it holds. Names are collected
        // first with a placeholder of 0 and the kinds are filled in afterwards.
        std::map<std::string, std::int32_t> kinds;
        CComPtr<IStorage> p = OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_WRITE);
        for (CStorageElementItr it(p); it.IsValid(); it.Next()) {
            const std::string name = it.GetName();
            // Node streams are named by their number in decimal digits, which separates them from
            // named streams such as MAIN and StreamMap.
            if (it.GetType() == STGTY_STREAM && name.find_first_not_of("0123456789") == std::string::npos)
                kinds[name] = 0;
        }
        // The storage is let go before the loop below, where ReadRawStream opens the file by its
        // path again for each stream.
        p.Release();
        for (auto& [name, kind] : kinds)
            kind = Int32At(ReadRawStream(m_Path, name), 8);
        return kinds;
    }
};

TEST_P(PerNodeRecovery, LoadsEveryItemAndSaysWhatWasMended)
{
    const PerNodeDamage& row = GetParam();
    MakeSample(1102);
    std::map<std::string, std::string> ids;  // caption -> identifier
    {
        // Opened for inspection, the file stays in the 1102 format. Opening it for writing would
        // convert it and take away the node streams that the rest of the test damages.
        CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(doc.Open(m_Path));
        CElement::TraverseElements(doc.GetFileItem(), [&](CElement* p) {
            ids[p->GetCaption()] = p->GetID().GetIDString();
            return true;
        });
    }
    // The damage is done to StreamMap, so the test first makes sure that no separate stream of
    // changes to the map is there to complicate it.
    ASSERT_EQ(ReadRawStream(m_Path, "StreamMap_Changes"), "<missing>");
    std::string root;
    // Stream numbers are not assumed: the root is found as the stream whose header gives the kind
    // NT_FILE.
    for (const auto& [name, kind] : NodeStreams())
        if (kind == NT_FILE)
            root = name;
    ASSERT_FALSE(root.empty());
    // One stream for the file item and one each for "Grüße", "子" and "Two".
    ASSERT_EQ(NodeStreams().size(), 4u);
    if (row.bRootLosesChildren)
        WriteRawStream(m_Path, root, PutInt32(ReadRawStream(m_Path, root), 0, 0));
    if (row.bMapKeepsOnlyTheRoot) {
        const std::string map = ReadRawStream(m_Path, "StreamMap");
        // The shortened map starts with a count of 1. The loop copies the one entry whose stream
        // number, 16 bytes into the entry, equals the root's name, which gives 4 + 20 = 24 bytes.
        std::string kept = PutInt32(std::string(4, '\0'), 0, 1);
        for (std::size_t at = 4; at + 20 <= map.size(); at += 20)
            if (std::to_string(static_cast<std::uint32_t>(Int32At(map, at + 16))) == root)
                kept += map.substr(at, 20);
        ASSERT_EQ(kept.size(), 24u);
        WriteRawStream(m_Path, "StreamMap", kept);
    }
    // Taken once the damage is complete, to be compared after the inspection and again with the
    // copy set aside by the writer.
    const std::string damaged = ReadFile(m_Path);

    CDataFileDocument reader(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(reader.Open(m_Path)) << reader.GetFailureText();
    EXPECT_EQ(Outline(reader), row.outline);
    EXPECT_EQ(reader.GetSaveLoad().GetDamage(), row.damage);
    EXPECT_TRUE(reader.GetSaveLoad().IsCorrupted());
    // The file counts as damaged although nothing is missing: the items could be gathered from
    // their node streams, so corruption and missing items have to be judged separately.
    EXPECT_EQ(reader.GetSaveLoad().GetMissingItems(), 0);
    // The items keep the identifiers their streams hold.
    CElement::TraverseElements(reader.GetFileItem(), [&](CElement* p) {
        if (p->GetCaption() == "Recovered Data") {
            EXPECT_EQ(p->GetTodoLevel(), 3);
        } else if (p != reader.GetFileItem()) {
            // Looking up an unknown caption in ids inserts an empty string, which then fails to
            // match, so an unexpected item is reported and not passed over.
            EXPECT_EQ(ids[p->GetCaption()], p->GetID().GetIDString()) << p->GetCaption();
        }
        return true;
    });
    EXPECT_EQ(ReadFile(m_Path), damaged);

    // Opened for writing it is rewritten whole, the damaged bytes kept aside.
    {
        // Opening alone does the rewriting; no Save is called. The block ends before the file is
        // examined, so the document is gone by then.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path)) << doc.GetFailureText();
    }
    EXPECT_EQ(ReadFile(m_Path + ".copy"), damaged);
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), row.outline);
    // After the rewrite the recovered arrangement is the regular content of a 1104 file, and
    // loading it again reports no damage.
    EXPECT_FALSE(again.GetSaveLoad().IsCorrupted()) << again.GetSaveLoad().DescribeDamage();
    EXPECT_EQ(Int32At(ReadRawStream(m_Path, "MAIN"), 0), 1104);
}

// When the root loses its children, "Grüße" and "Two" have no parent left, while "子" is still held
// by "Grüße". That is why two items, not three, go under "Recovered Data". With the map cut down
// as well, the three topics' streams are reported missing from it. If the root keeps its children,
// no "Recovered Data" is needed.
INSTANTIATE_TEST_SUITE_P(
    Damage, PerNodeRecovery,
    ::testing::Values(
        PerNodeDamage {"RootLostItsChildren", true, false, "Recovered Data(Grüße(子),Two)",
                       {"its root item had lost its children", "its item tree was rebuilt from its node streams",
                        "2 items that no item held were put under \"Recovered Data\""}},
        PerNodeDamage {"StreamMapLostEntriesAndRootItsChildren", true, true, "Recovered Data(Grüße(子),Two)",
                       {"its root item had lost its children", "its item tree was rebuilt from its node streams",
                        "3 of its node streams were missing from its stream map",
                        "2 items that no item held were put under \"Recovered Data\""}},
        PerNodeDamage {"StreamMapLostEntries", false, true, "Grüße(子),Two",
                       {"its item tree was rebuilt from its node streams",
                        "3 of its node streams were missing from its stream map",
                        "2 items were put back under their items after the others"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PLFRow {
    const char* name;
    const char* path;
    const char* expected;
};

class ExchangeName : public ::testing::TestWithParam<PLFRow> {};

// MakePLFPath works on the path text alone; none of these files exist.
TEST_P(ExchangeName, TakesThePLFExtension)
{
    EXPECT_EQ(CSaveLoadManager::MakePLFPath(GetParam().path), GetParam().expected);
}

// A three-letter extension is replaced, while a missing one or a longer one such as ".backup" has
// ".plf" appended. A path that already ends in ".plf" becomes ".qlf", in matching case, so the
// result differs from the input. A dot in a folder name does not count as the start of an
// extension.
INSTANTIATE_TEST_SUITE_P(Rows, ExchangeName,
                         ::testing::Values(PLFRow {"ThreeLetters", "/d/work.wd3", "/d/work.plf"},
                                           PLFRow {"NoExtension", "/d/work", "/d/work.plf"},
                                           PLFRow {"PLFAlready", "/d/work.plf", "/d/work.qlf"},
                                           PLFRow {"UpperCasePLF", "/d/work.PLF", "/d/work.QLF"},
                                           PLFRow {"DotAtTheEnd", "/d/work.", "/d/work.plf"},
                                           PLFRow {"LongExtension", "/d/work.backup", "/d/work.backup.plf"},
                                           PLFRow {"DotInTheFolderOnly", "/d.x/work", "/d.x/work.plf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, ARevertKeepingTheCurrentFileExchangesTheTwo)
{
    MakeSample();
    // Both files are read before the revert, so that afterwards the exchange can be shown byte for
    // byte.
    const std::string mine = ReadFile(m_Path);
    const std::string source = m_Folder + "/backup.wd3";
    {
        CDataFileDocument other;
        AddTopic(other, nullptr, "From the backup");
        ASSERT_EQ(other.Create(source), S_OK);
    }
    const std::string theirs = ReadFile(source);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // The last argument asks to keep the current file. The two files then swap contents: m_Path
    // holds the backup and the backup's path holds what the document had before.
    ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().RevertFile(doc.GetFileItem(), source.c_str(), true));
    EXPECT_EQ(Outline(doc), "From the backup");
    EXPECT_TRUE(doc.GetFileItem()->IsOpen());
    EXPECT_TRUE(ReadFile(source) == mine);
    // Exact equality also shows that loading the reverted file did not rewrite it.
    EXPECT_TRUE(ReadFile(m_Path) == theirs);
    // Without keeping, the former file goes and the source takes its name.
    ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().RevertFile(doc.GetFileItem(), source.c_str(), false));
    EXPECT_EQ(Outline(doc), "Grüße(子),Two");
    EXPECT_FALSE(FileExists(source));
    // No file remains under the exchange name that MakePLFPath gives for m_Path.
    EXPECT_FALSE(FileExists(CSaveLoadManager::MakePLFPath(m_Path)));
}

TEST_F(DataFileTest, ARevertFromWhatIsNoDataFileLeavesBothAsTheyWere)
{
    MakeSample();
    const std::string mine = ReadFile(m_Path);
    const std::string source = m_Folder + "/cut.wd3";
    // Half of a data file begins like a real one but cannot be read as a whole, so the refusal has
    // to come from trying to load it and not from its name or first bytes.
    testsupport::WriteFile(source, mine.substr(0, mine.size() / 2));
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // Keeping is off here, the mode in which a successful revert removes the former file. A source
    // that cannot be loaded has to be noticed before that happens; both files and the loaded items
    // are checked afterwards.
    EXPECT_FALSE(doc.GetDocument().GetSaveLoadManager().RevertFile(doc.GetFileItem(), source.c_str(), false));
    EXPECT_TRUE(ReadFile(m_Path) == mine);
    EXPECT_EQ(ReadFile(source), mine.substr(0, mine.size() / 2));
    EXPECT_TRUE(doc.GetFileItem()->IsOpen());
    EXPECT_EQ(Outline(doc), "Grüße(子),Two");
}

TEST_F(DataFileTest, AConfidentialCopyMasksEveryTextAndTheFileGoesOnAsItWas)
{
    MakeSample();
    const std::string copy = m_Folder + "/Tech 0.wd3";
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        // The note has both a caption and a body, so masking is tested on the two places where its
        // text can be kept.
        pNote->SetCaption("Secret plans");
        pNote->SetText("Meet at 10.30 behind the mill");
        doc.GetFileItem()->AddNode(pNote);
        ASSERT_TRUE(doc.GetSaveLoad().SaveConfidential(copy, -1));
        // Writing the copy must not turn the document over to it. The path still names the
        // original, and the topic added next has to arrive there.
        EXPECT_EQ(doc.GetFileItem()->GetFilePath(), m_Path);
        EXPECT_TRUE(doc.GetFileItem()->IsOpen());
        // The file goes on: its stream names agree with its streams.
        AddTopic(doc, nullptr, "After");
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Secret plans,After");
    // An empty result means that the check of the file's contents had nothing to report.
    EXPECT_TRUE(again.CheckContents().empty());

    const std::string bytes = ReadFile(copy);
    for (const std::string& word : {std::string("Secret"), std::string("plans"), std::string("mill"),
                                    std::string("Two"), std::string("Grüße")}) {
        EXPECT_EQ(bytes.find(word), std::string::npos) << word;
        // Each word is looked for in UTF-8 and again as UTF-16 code units, two bytes each, because
        // text in either encoding would be readable in the raw file.
        const std::u16string wide = Utf8ToUtf16(word);
        EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)),
                  std::string::npos)
            << word;
    }
    CDataFileDocument masked(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(masked.Open(copy));
    // Masking puts one "x" for each character and keeps spaces. "Grüße" becomes five of them
    // although it takes seven bytes in UTF-8, "子" becomes one, and "Secret plans" becomes "xxxxxx
    // xxxxx". The shape of the outline is preserved.
    EXPECT_EQ(Outline(masked), "xxxxx(x),xxx,xxxxxx xxxxx");
    auto* pNote = dynamic_cast<CNoteNode*>(masked.GetFileItem()->GetNode(2, 0));
    ASSERT_NE(pNote, nullptr);
    // The body is requested explicitly before its lines are read, so that the loop does not pass
    // merely because the text had not been loaded yet.
    pNote->MakeSureLoaded();
    // The body is a blank placeholder; the item tree keeps no text for it.
    for (const std::string& line : pNote->GetTextLines())
        EXPECT_EQ(line.find_first_not_of(" \t\r\n"), std::string::npos) << line;
    EXPECT_TRUE(masked.CheckContents().empty());
}

// Refuse turns the need for a conversion into an ordinary failure with its own code. The caller
// can tell it from damage, and the file, the folder and the prompt records stay as they were.
TEST_F(DataFileTest, AnOlderFileOpenedWithoutRewritingIsNotConverted)
{
    MakeSample(1102);
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    EXPECT_FALSE(doc.Open(m_Path, CDataFileDocument::Questions::Refuse));
    EXPECT_EQ(doc.GetFailure(), CSaveLoad::Failure::NeedsConversion);
    EXPECT_EQ(ReadFile(m_Path), before);
    EXPECT_FALSE(FileExists(m_Path + ".copy"));
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}

TEST_F(DataFileTest, AVersion1105FileIsRefusedAndNothingLoads)
{
    MakeSample();
    // Only the version number at the start of MAIN is raised; the rest is a valid 1104 file. The
    // refusal therefore rests on the number alone.
    WriteRawStream(m_Path, "MAIN", PutInt32(ReadRawStream(m_Path, "MAIN"), 0, 1105));
    CDataFileDocument doc;
    EXPECT_FALSE(doc.Open(m_Path));
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 0);
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    ASSERT_FALSE(m_Prompt.GetRecords().empty());
    const std::string text = m_Prompt.GetRecords().back().text;
    // rfind with position 0 can match only at the beginning, so this tests the opening words of
    // the message while leaving the rest free.
    EXPECT_EQ(text.rfind("Unable to read file generated\nby a newer release of Quillbox.\n", 0), 0u) << text;
    // The message shows the version divided by 100, so 1105 reads as 11.05.
    EXPECT_NE(text.find("File Version:11.05"), std::string::npos) << text;
}

TEST_F(DataFileTest, ADamagedCompoundStructureIsRefusedNamingTheCheckThatFoundIt)
{
    MakeSample();
    // The directory's first sector is made to follow itself in the FAT.
    std::string bytes = ReadFile(m_Path);
    // In the header of a compound file, offset 48 gives the first sector of the directory and
    // offset 76 the sector that holds the first part of the FAT.
    const std::int32_t directory = Int32At(bytes, 48);
    // Sectors are 4096 bytes and sector 0 follows the header sector, hence the + 1. FAT entries
    // are 4 bytes each. With the FAT in sector 0 and the directory in sector 1, the entry would
    // lie at 4096 + 4 = 4100. This holds while the directory's entry is in the first FAT sector,
    // which covers 1024 sectors.
    const std::size_t link = static_cast<std::size_t>(Int32At(bytes, 76) + 1) * 4096 + 4 * directory;
    bytes = PutInt32(bytes, link, directory);
    testsupport::WriteFile(m_Path, bytes);
    CDataFileDocument doc;
    EXPECT_FALSE(doc.Open(m_Path));
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    ASSERT_FALSE(m_Prompt.GetRecords().empty());
    char offset[16];
    // The message names the place of the altered FAT entry in hexadecimal without leading zeros;
    // 4100 would appear as 0x1004. Formatting it from the same variable ties the expectation to
    // the damage actually made.
    std::snprintf(offset, sizeof offset, "0x%zX", link);
    EXPECT_EQ(m_Prompt.GetRecords().back().text, "Error opening " + m_Path +
                                                     "\nFailed to read or write the file.\nThe compound file is "
                                                     "damaged: FAT chain loops at offset " +
                                                     offset + "\nError code: 0x80030109");
    // Refusing a damaged file must not alter it, so its bytes stay available for recovery.
    EXPECT_EQ(ReadFile(m_Path), bytes);
}

TEST_F(DataFileTest, AFileHeldExclusivelyByAnotherOpenerOpensReadOnly)
{
    MakeSample();
    // The holder lives to the end of the test, so opening, reading and the attempted save all
    // happen while the file is held.
    CComPtr<IStorage> pHolder = OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    ASSERT_TRUE(pHolder);
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // A document with the default reporting falls back to reading. The test of the default waiting
    // time uses the same kind of holder but sends reports to the caller, and there Open fails as
    // busy.
    EXPECT_TRUE(doc.GetFileItem()->IsFileReadOnly());
    EXPECT_EQ(Outline(doc), "Grüße(子),Two");
    AddTopic(doc, nullptr, "not saved");
    // The edit is accepted in memory, but Save has to return a failure, so that the caller does
    // not take the topic for saved.
    EXPECT_TRUE(FAILED(doc.Save()));
    EXPECT_EQ(ReadFile(m_Path), before);
}

// Options in which a writer waits that long for a busy file.
testsupport::CFakeOptions BusyWait(const char* ms)
{
    testsupport::CFakeOptions options;
    // The option is stored as text in milliseconds; "0" makes a writer give up at once.
    options.SetText("SavingGroup", "BusyFileWaitMilliseconds", ms);
    return options;
}

TEST_F(DataFileTest, AWriterWaitsAsLongAsTheSettingSaysForAFileAnotherWriterHoldsThenSaysItIsBusy)
{
    MakeSample();
    const std::string before = ReadFile(m_Path);
    CComPtr<IStorage> pHolder = OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED);
    ASSERT_TRUE(pHolder);
    testsupport::CFakeOptions options = BusyWait("300");
    // Time is measured on a manual clock, so the waiting inside Open shows up as an advance of
    // this clock and the test does not depend on the speed of the machine.
    wintypes::CScopedManualClock clock;
    const std::uint64_t start = clock.NowMs();
    CDataFileDocument doc(&options, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    EXPECT_FALSE(doc.Open(m_Path));
    EXPECT_GE(clock.NowMs() - start, 300u);
    // The upper bound allows for a last waiting step beyond the 300 ms, but not for a second full
    // round.
    EXPECT_LT(clock.NowMs() - start, 400u);
    EXPECT_EQ(doc.GetFailure(), CSaveLoad::Failure::Busy);
    // The text names the file and the reason, and since reports go to the caller it reaches
    // GetFailureText without any prompt.
    EXPECT_EQ(doc.GetFailureText(), "The data file " + m_Path + " is in use by another process");
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    pHolder.Release();
    EXPECT_EQ(ReadFile(m_Path), before);

    // Let go, it opens at once.
    const std::uint64_t released = clock.NowMs();
    CDataFileDocument next(&options, CDataFileDocument::Access::Write);
    ASSERT_TRUE(next.Open(m_Path));
    EXPECT_FALSE(next.GetFileItem()->IsFileReadOnly());
    // The clock has not moved at all: a file that is free is opened on the first try, without a
    // waiting step beforehand.
    EXPECT_EQ(clock.NowMs(), released);
}

// With no options given, the limit comes from kBusyWaitMs. The bounds are written in terms of that
// constant, so they follow if it is changed.
TEST_F(DataFileTest, WithoutTheSettingAWriterWaitsFiveSeconds)
{
    MakeSample();
    CComPtr<IStorage> pHolder = OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    ASSERT_TRUE(pHolder);
    wintypes::CScopedManualClock clock;
    const std::uint64_t start = clock.NowMs();
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    EXPECT_FALSE(doc.Open(m_Path));
    EXPECT_GE(clock.NowMs() - start, CDataFileDocument::kBusyWaitMs);
    EXPECT_LT(clock.NowMs() - start, CDataFileDocument::kBusyWaitMs + 100);
    EXPECT_EQ(doc.GetFailure(), CSaveLoad::Failure::Busy);
}

TEST_F(DataFileTest, AReaderAndAWriterOfOneFileDoNotKeepEachOtherOut)
{
    MakeSample();
    // With no waiting time the second writer below is refused immediately and does not wait for
    // the first.
    testsupport::CFakeOptions options = BusyWait("0");
    {
        // A reader holds the file while a writer changes it.
        CComPtr<IStorage> pReader = OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_NONE);
        ASSERT_TRUE(pReader);
        CDataFileDocument writer(&options, CDataFileDocument::Access::Write);
        ASSERT_TRUE(writer.Open(m_Path));
        AddTopic(writer, nullptr, "Three");
        ASSERT_EQ(writer.Save(), S_OK);
        // The writer holds it while another reader looks.
        CDataFileDocument reader(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(reader.Open(m_Path));
        EXPECT_EQ(Outline(reader), "Grüße(子),Two,Three");
        // A second writer is kept out while the first holds it.
        CDataFileDocument second(&options, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
        EXPECT_FALSE(second.Open(m_Path));
        EXPECT_EQ(second.GetFailure(), CSaveLoad::Failure::Busy);
    }
    // Opened after the holders are gone, to show that the refused second writer left the saved
    // content alone.
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

TEST_F(DataFileTest, AnEditStateOfOneIsSeenAsNotClosedCleanlyAndRewritten)
{
    MakeSample();
    std::string state = ReadRawStream(m_Path, "EditState");
    // The size is pinned because the test changes a byte by position. The byte at offset 4 tells
    // whether the file was left open; 1 stands for a session that did not close it.
    ASSERT_EQ(state.size(), 13u);
    state[4] = 1;
    WriteRawStream(m_Path, "EditState", state);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_FALSE(doc.GetSaveLoad().GetClosedProperlyInPreviousSession());
    // Checked while the document is still open: opening has already put the byte back to 0,
    // without waiting for a save or a close. The next document accordingly finds a proper close.
    EXPECT_EQ(ReadRawStream(m_Path, "EditState").at(4), 0);

    CDataFileDocument next;
    ASSERT_TRUE(next.Open(m_Path));
    EXPECT_TRUE(next.GetSaveLoad().GetClosedProperlyInPreviousSession());
}

// The parameter is the name of a manager stream. A complete save builds a new file, so a stream
// that is not carried over would simply vanish.
class ManagerStreamSurvives : public DataFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ManagerStreamSurvives, ACompleteSaveByteForByte)
{
    MakeSample();
    std::string bytes;
    // Successive values differ by 37 modulo 256, and as 37 is odd the first 256 bytes take each
    // value once: 11, 48, 85 and so on. Zero bytes are among them, so code that treats the stream
    // as a terminated string would cut it short.
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    WriteRawStream(m_Path, GetParam(), bytes);
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        // Forces the complete route. A save in place could leave the stream untouched and would
        // prove nothing about copying it.
        doc.GetSaveLoad().ForceCompleteSave(true);
        AddTopic(doc, nullptr, "Three");
        ASSERT_EQ(doc.Save(), S_OK);
    }
    EXPECT_EQ(ReadRawStream(m_Path, GetParam()), bytes);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(Outline(doc), "Grüße(子),Two,Three");
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagerStreamSurvives,
                         ::testing::Values("LINKS1", "FOLDERS1", "BOOKMARKS1", "TICKLER1", "NUMBERS1",
                                           "DEFAULTTEMPLATES1", "TEMPLATES1", "ViewData1", "CALENDAR_MANAGER1",
                                           "STAMPS1", "FILTERS1"),
                         [](const auto& info) { return std::string(info.param); });

// --- The faults that lose data --------------------------------------------------------

TEST_F(DataFileTest, ASaveAfterTheStorageWasReleasedReopensTheFile)
{
    MakeSample();
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        // The condition under test: after loading, the document does not hold its storage open. A
        // save in place must therefore open the file again and may not take a closed storage to
        // mean there is nothing to do.
        ASSERT_FALSE(doc.GetSaveLoad().IsStorageOpen());
        AddTopic(doc, nullptr, "Three");
        ASSERT_EQ(doc.GetSaveLoad().Save(false, false, -1, nullptr, false), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(Outline(doc), "Grüße(子),Two,Three");
}

TEST_F(DataFileTest, ASaveThatCannotReachTheFileFails)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // The file is moved away under the open document, so its path no longer leads anywhere.
    ASSERT_EQ(::rename(m_Path.c_str(), (m_Path + ".moved").c_str()), 0);
    AddTopic(doc, nullptr, "Three");
    EXPECT_TRUE(FAILED(doc.Save()));
    // The two layers report differently: the document's Save returns a failing result, while the
    // save in place beneath it throws. Code that calls the lower one directly has to be ready for
    // the exception.
    EXPECT_THROW(doc.GetSaveLoad().Save(false, false, -1, nullptr, false), CQBXException);
    // A failed save must not leave a new, partial file at the old path.
    EXPECT_FALSE(FileExists(m_Path));
}

TEST_F(DataFileTest, AFailedSaveAsKeepsThePathAndTheNextSaveStillWorks)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, nullptr, "Three");
    const std::string nowhere = m_Folder + "/missing/folder/copy.wd3";
    // The call may report failure or not, but it must not report success for a file that exists;
    // the target folder is absent, so no such file can appear.
    EXPECT_FALSE(doc.GetDocument().GetSaveLoadManager().SaveFileAs(doc.GetFileItem(), nowhere.c_str(), -1) &&
                 FileExists(nowhere));
    // If the path had already moved on to the unreachable target, the next save would fail as well
    // and the new topic could not reach the original file.
    EXPECT_EQ(doc.GetFileItem()->GetFilePath(), m_Path);
    ASSERT_EQ(doc.Save(), S_OK);
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

TEST_F(DataFileTest, AFailedCompleteSaveLeavesTheFileAndMakesTheNextSaveComplete)
{
    MakeSample();
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, nullptr, "Three");
    // A folder in the way of the ".temp" file.
    ASSERT_EQ(::mkdir((m_Path + ".temp").c_str(), 0700), 0);
    EXPECT_TRUE(FAILED(doc.GetSaveLoad().Save(true, false, -1, nullptr, false)));
    EXPECT_EQ(ReadFile(m_Path), before);
    // The obstacle has to go first, since the following save is a complete one again and needs the
    // same ".temp" name.
    ASSERT_EQ(::rmdir((m_Path + ".temp").c_str()), 0);
    // The failure is remembered as a demand for a complete save, so the plain Save below rewrites
    // the whole file and does not rely on a state that the failed attempt may have left half done.
    EXPECT_TRUE(doc.GetSaveLoad().IsForceCompleteSave());
    ASSERT_EQ(doc.Save(), S_OK);
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

// The new file written whole and then not put in the old one's place: what
// it holds is saved nowhere, and the items say so.
TEST_F(DataFileTest, ACompleteSaveThatCannotReplaceTheFileLeavesItsItemsChanged)
{
    MakeSample();
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    auto* pTwo = dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(1, 0));
    pTwo->SetCaption("Zwei");
    AddTopic(doc, nullptr, "Three");
    {
        // Makes renames fail for as long as it is installed. The wrapper declared next is
        // destroyed before it at the end of the block, so the usual file system is back in place
        // before the second save.
        testsupport::CFailingFileSystem failing(1, testsupport::EFailure::ForGood, testsupport::EFileStep::Rename);
        testsupport::CInstalledFileSystem installed(failing);
        EXPECT_TRUE(FAILED(doc.GetSaveLoad().Save(true, false, -1, nullptr, false)));
        // Shows that the save got as far as the rename. Without this, a failure at some earlier
        // step would satisfy the checks too.
        EXPECT_GT(failing.GetFailures(), 0);
    }
    EXPECT_TRUE(ReadFile(m_Path) == before);
    // Writing the new file may not settle the dirty marks; that has to wait until the file is in
    // place. Otherwise the next save would find nothing to do and the caption would be lost.
    EXPECT_TRUE(pTwo->IsDirty());
    EXPECT_FALSE(dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(0, 0))->IsDirty()) << "it was not changed";
    EXPECT_TRUE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    ASSERT_EQ(doc.Save(), S_OK);
    EXPECT_FALSE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Zwei,Three");
}

TEST_F(DataFileTest, TheOldBackupStaysWhenTheNewOneCannotBeMade)
{
    MakeSample();
    testsupport::WriteFile(m_Path + ".bak", "the last backup");
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // With the data file moved away there is nothing to copy from. The old backup must still be
    // there afterwards, so it may not be removed before the new one is complete.
    ASSERT_EQ(::rename(m_Path.c_str(), (m_Path + ".moved").c_str()), 0);
    EXPECT_FALSE(doc.GetSaveLoad().CreareBackup());
    EXPECT_EQ(ReadFile(m_Path + ".bak"), "the last backup");
    ASSERT_EQ(::rename((m_Path + ".moved").c_str(), m_Path.c_str()), 0);
    // Once the file is back, the same call succeeds and replaces the old backup with the file's
    // current bytes.
    EXPECT_TRUE(doc.GetSaveLoad().CreareBackup());
    EXPECT_EQ(ReadFile(m_Path + ".bak"), ReadFile(m_Path));
}

TEST_F(DataFileTest, NoBackupIsMadeOfAnotherProgramsFilePutInThePlaceOfTheOneRead)
{
    MakeSample();
    testsupport::WriteFile(m_Path + ".bak", "the last backup");
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    testsupport::WriteFile(m_Path + ".other", "another program's file");
    // The rename puts a different file under the same path. Going by the path alone, a backup
    // would copy foreign content over the last good one, so the file has to be compared with the
    // one that was read.
    ASSERT_EQ(::rename((m_Path + ".other").c_str(), m_Path.c_str()), 0);
    EXPECT_FALSE(doc.GetSaveLoad().CreareBackup());
    EXPECT_EQ(ReadFile(m_Path + ".bak"), "the last backup");
    EXPECT_EQ(ReadFile(m_Path), "another program's file");
    EXPECT_NE(doc.GetSaveLoad().GetBackupFailure().find("another program put a file in its place"), std::string::npos)
        << doc.GetSaveLoad().GetBackupFailure();
}

TEST_F(DataFileTest, ATreeThatFailsToBuildLeavesNoItemsBehind)
{
    MakeSample();
    CQBXID id;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        // This identifier is reused for the faulty record, so that the document can later be asked
        // for exactly the item that was under construction.
        id = doc.GetFileItem()->GetNode(0, 0)->GetID();
    }
    // A tree whose first record is a topic cannot be the tree of a file.
    PBElements elements;
    PBElement& record = *elements.add_nodes();
    CTreeSerializer::GuidToPB(id, *record.mutable_data()->mutable_guid());
    record.mutable_data()->set_type(NT_TOPIC);
    std::vector<BYTE> tree = CTreeSerializer::EncodeTree(elements);
    // The TREE stream is a 32-bit length followed by that many bytes of encoded tree. Both are
    // valid here; only the kind of the first record is wrong, so the failure occurs while items
    // are being built and not while decoding.
    std::string stream = PutInt32(std::string(4, '\0'), 0, static_cast<std::int32_t>(tree.size()));
    stream.append(tree.begin(), tree.end());
    WriteRawStream(m_Path, "TREE", stream);

    CDataFileDocument doc;
    // This fault reaches the caller as an exception, unlike the refusals elsewhere where Open
    // returns false. The document is used again right after it and has to be in order.
    EXPECT_ANY_THROW(doc.Open(m_Path));
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 0);
    // An item can be out of the tree and still be registered under its identifier, so the lookup
    // is checked as well as the number of children.
    EXPECT_EQ(doc.Find(id), nullptr);
}

// Records the order of the file steps of a complete save.
class CRecordingFileSystem : public testsupport::CFileSystemWrapper {
public:
    // Notes each flush under the path the file was opened with and then passes it on. The path is
    // not updated by a later rename, so the temporary file stays recognisable. The owner is held
    // by reference and has to outlive the files it wraps.
    class CFile : public testsupport::CFileWrapper {
    public:
        CFile(std::unique_ptr<fsutil::IFile> inner, std::string path, CRecordingFileSystem& owner)
            : CFileWrapper(std::move(inner)), m_Path(std::move(path)), m_Owner(owner)
        {
        }
        int Sync() override
        {
            m_Owner.m_Steps.push_back("sync " + m_Path);
            return Inner().Sync();
        }

    private:
        std::string m_Path;
        CRecordingFileSystem& m_Owner;
    };

    // The step is recorded before it is carried out, so the list shows the order of the attempts
    // whatever their results.
    int Rename(const std::string& from, const std::string& to) override
    {
        m_Steps.push_back("rename " + from + " " + to);
        return CFileSystemWrapper::Rename(from, to);
    }
    int SyncFolder(const std::string& folder) override
    {
        m_Steps.push_back("syncfolder " + folder);
        return CFileSystemWrapper::SyncFolder(folder);
    }

    std::vector<std::string> m_Steps;

protected:
    // Puts the recording wrapper around the files this file system hands out; without it their
    // Sync calls would not appear in the list.
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path) override
    {
        return std::make_unique<CFile>(std::move(file), path, *this);
    }
};

TEST_F(DataFileTest, ACompleteSaveFlushesTheNewFileBeforeTheRenameAndTheFolderAfter)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    CRecordingFileSystem fs;
    // The file system is set for the whole process and points to a local object. It is reset
    // before the result is asserted, because a failing ASSERT returns at once and would leave
    // later tests with a dangling pointer.
    fsutil::SetFileSystem(&fs);
    HRESULT hr = doc.GetSaveLoad().Save(true, false, -1, nullptr, false);
    fsutil::SetFileSystem(nullptr);
    ASSERT_EQ(hr, S_OK);
    const std::string rename = "rename " + m_Path + ".temp " + m_Path;
    auto itRename = std::find(fs.m_Steps.begin(), fs.m_Steps.end(), rename);
    ASSERT_NE(itRename, fs.m_Steps.end());
    // The search ends at the rename, so a flush that came afterwards does not count and itRename
    // stands for "not found". Without an earlier flush, a crash could leave the new name on a file
    // whose data never reached the disk.
    auto itSync = std::find(fs.m_Steps.begin(), itRename, "sync " + m_Path + ".temp");
    EXPECT_NE(itSync, itRename) << "no flush of the new file before its rename";
    // The search starts at the rename. Flushing the folder after it is what makes the changed
    // directory entry itself durable.
    auto itFolder = std::find(itRename, fs.m_Steps.end(), "syncfolder " + m_Folder);
    EXPECT_NE(itFolder, fs.m_Steps.end()) << "no flush of the folder after the rename";
}

TEST_F(DataFileTest, AnEncryptedFileWithoutItsPasswordIsRefusedAndLeftUntouched)
{
    MakeSample();
    // Adding this stream is the only difference from the sample that other tests open, so the
    // refusal comes from its presence.
    WriteRawStream(m_Path, "3899E6F2D6A74A10AD05A19DE6E9ED", std::string(8, 'x'));
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc;
    EXPECT_FALSE(doc.Open(m_Path));
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    // The refused attempt must not write, not even to state streams that opening otherwise
    // updates.
    EXPECT_EQ(ReadFile(m_Path), before);
    ASSERT_FALSE(m_Prompt.GetRecords().empty());
    EXPECT_EQ(m_Prompt.GetRecords().back().text, "Password can not be empty.");
}

TEST_F(DataFileTest, ClosingSavesAndDeletesTheItems)
{
    MakeSample();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, nullptr, "Three");
    ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().CloseFile(doc.GetFileItem(), true, false, true));
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 0);
    // A second close finds the file no longer open and returns false, so closing twice does no
    // harm but can be told from a real close.
    EXPECT_FALSE(doc.GetDocument().GetSaveLoadManager().CloseFile(doc.GetFileItem(), true, false, true));
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Grüße(子),Two,Three");
}

// Counts the events of each kind and keeps the items of the deletions.
class CEventCounter : public CQBEventReceiver {
public:
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        ++m_Begun[pEvent->GetType()];
        // Deletions are kept by identifier and not by pointer, since the items are gone when the
        // test looks at the list.
        if (pEvent->GetType() == CQBEvent::ET_NODE_DELETED)
            m_Deleted.push_back(pEvent->ExtractEventNodeID());
        // Events that carry a tree are recognised by the type of their object, whatever the kind
        // of event. The list of sizes therefore also shows whether more than one such event was
        // sent.
        if (auto* pTree = dynamic_cast<const CQBEvTree*>(pEvent->GetObj()))
            m_TreeSizes.push_back(pTree->GetTreeSize());
    }
    void OnEventEnd(const CQBEvent*) override {}
    // at() is needed because operator[] cannot be used on a const map. A type that did not occur
    // gives 0.
    int Begun(CQBEvent::Type type) const { return m_Begun.count(type) ? m_Begun.at(type) : 0; }
    std::vector<CQBXID> m_Deleted;
    std::vector<std::uint32_t> m_TreeSizes;

private:
    std::map<CQBEvent::Type, int> m_Begun;
};

// With a data file below and without: the items below are gathered once
// for the release (its size counts the nested file as one item).
TEST_F(DataFileTest, ClosingLetsGoOfTheItemsInOneEventAndLeavesTheFileUnchanged)
{
    // Both variants use files of their own, so the second round does not see anything of the
    // first.
    for (bool bNested : {true, false}) {
        SCOPED_TRACE(bNested);
        const std::string path = m_Path + (bNested ? ".nested.wd3" : ".plain.wd3");
        CQBXID nestedID;
        std::vector<CQBXID> ids;
        {
            CDataFileDocument doc;
            for (int t = 0; t < 5; ++t) {
                CTopicNode* pTopic = AddTopic(doc, nullptr, "topic " + std::to_string(t));
                ids.push_back(pTopic->GetID());
                // Each of the four steps adds "below" under the topic and "deeper" under that, but
                // only the identifier of "deeper" is kept. The list ends up with 5 topics and 20
                // deepest items.
                for (int n = 0; n < 4; ++n)
                    ids.push_back(AddTopic(doc, AddTopic(doc, pTopic, "below"), "deeper")->GetID());
            }
            if (bNested) {
                auto* pNested = dynamic_cast<CFileNode*>(doc.GetDocument().CreateNode(NT_FILE, false));
                pNested->SetCaption("nested data file");
                doc.GetFileItem()->AddNode(pNested);
                nestedID = pNested->GetID();
            }
            ASSERT_EQ(doc.Create(path), S_OK);
        }
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(path));
        std::vector<CFileNode*> files;
        // Two data files are known when one is nested, the open file and the nested item,
        // otherwise one. The count is taken again after closing to show that the nested entry has
        // gone.
        ASSERT_EQ(doc.GetDocument().GetSaveLoadManager().GetFileByPath("", files), bNested ? 2 : 1);
        // The file has to be clean before closing; otherwise the check for cleanness at the end
        // could not be blamed on the closing.
        ASSERT_FALSE(doc.GetFileItem()->IsDirty());
        const long nTreeSize = doc.GetFileItem()->CalcTreeSize(false);
        // Each of the 5 topics brings itself and 4 pairs, so 5 * 9 = 45 items. The file item makes
        // 46, and the nested data file, counted as one, makes 47.
        ASSERT_EQ(nTreeSize, bNested ? 47 : 46);
        testsupport::CEventContractChecker checker(doc.GetDocument());
        CEventCounter counter;
        // Added after loading, so the counts cover the closing alone, and removed right after it
        // because the counter is local to the loop.
        doc.GetDocument().AddReceiver(&counter);
        doc.Close();
        doc.GetDocument().RemoveReceiver(&counter);
        EXPECT_EQ(counter.Begun(CQBEvent::ET_FILE_CLOSING), 1);
        EXPECT_EQ(counter.Begun(CQBEvent::ET_TREE_RELEASING), 1);
        // Comparing the whole list checks two things: one tree event was sent, and it gave the
        // size calculated beforehand.
        EXPECT_EQ(counter.m_TreeSizes, std::vector<std::uint32_t> {static_cast<std::uint32_t>(nTreeSize)});
        // The items leave as a group, so receivers get no event for a single removal or property
        // change. Code that keeps its own references to items has to react to the release of the
        // tree.
        EXPECT_EQ(counter.Begun(CQBEvent::ET_NODE_REMOVED), 0);
        EXPECT_EQ(counter.Begun(CQBEvent::ET_PROPERTY_CHANGED), 0);
        EXPECT_EQ(counter.m_Deleted, bNested ? std::vector<CQBXID> {nestedID} : std::vector<CQBXID> {})
            << "a data-file item alone leaves with its event";
        // Items at different depths must no longer be found by identifier, which shows that the
        // release went down through the whole tree.
        for (const CQBXID& id : ids)
            EXPECT_EQ(doc.GetDocument().GetNodeByID(id, false, true), nullptr);
        EXPECT_EQ(doc.GetDocument().GetSaveLoadManager().GetFileByPath("", files), 1) << "the nested one is forgotten";
        EXPECT_FALSE(doc.GetFileItem()->IsDirty()) << "its items leaving changes nothing of the file";
        EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 0);
    }
}

TEST_F(DataFileTest, TheNodeStreamFamilyKeepsCommonDataAndOrder)
{
    {
        CDataFileDocument doc;
        CTopicNode* pA = AddTopic(doc, nullptr, "A");
        pA->SetTodoLevel(2);
        pA->SetCheckMark(true);
        for (int i = 0; i < 5; ++i)
            AddTopic(doc, pA, "A" + std::to_string(i));
        // Kept in the previous format: no conversion on loading.
        doc.GetFileItem()->SetSaveInPreviousVersion(true);
        ASSERT_EQ(doc.Create(m_Path, 1102), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // The wish to stay in the older format is itself read back from the file. It is what keeps
    // this writer from converting the file as it does in the conversion test.
    EXPECT_TRUE(doc.GetFileItem()->IsSaveInPreviousVersion());
    EXPECT_EQ(Outline(doc), "A(A0,A1,A2,A3,A4)");
    auto* pA = dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(0, 0));
    EXPECT_EQ(pA->GetTodoLevel(), 2);
    EXPECT_TRUE(pA->IsCheckMark());
    EXPECT_FALSE(FileExists(m_Path + ".copy"));
    EXPECT_EQ(Int32At(ReadRawStream(m_Path, "MAIN"), 0), 1102);
}

TEST(SaveLoadRegister, ADataFileFollowsItsItemToANewIdentifierAndGoesWithIt)
{
    // A bare CQBX with its own deletion manager is enough here; no file is opened or written.
    CQBX doc;
    doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    auto* pFile = dynamic_cast<CFileNode*>(doc.CreateNode(NT_FILE, false));
    doc.GetRootElement()->AddNode(pFile);
    CSaveLoadManager& manager = doc.GetSaveLoadManager();
    std::shared_ptr<CSaveLoad> p = manager.GetSaveLoad(pFile, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetNode(), pFile);
    CQBXID newID;
    newID.Create();
    // The register has to follow the new identifier. Getting the same object back shows that the
    // entry moved and that no second one was made for the same item.
    doc.ReplaceNodeID(pFile->GetID(), newID);
    EXPECT_EQ(manager.GetSaveLoad(pFile, true), p);
    const std::size_t nBefore = manager.GetCount();
    doc.DeleteNode(newID, false, true, static_cast<Undo::UndoAction>(0));
    // The count concerns the register's entries. The object itself is still held by p, so the
    // check does not depend on when it is destroyed.
    EXPECT_EQ(manager.GetCount(), nBefore - 1);
}

// The reverse search answers what a walk through the table in key order
// would have found first, also after keys were given other values.
TEST(IDRemapTable, TheReverseSearchFindsTheFirstKeyOfAValueAsTheTableStands)
{
    // Makes identifiers that differ only in the first field of the GUID, so that small numbers can
    // stand for keys and values.
    auto id = [](unsigned n) {
        GUID guid {};
        guid.Data1 = n;
        return CQBXID(guid);
    };
    CIDRemapTable table;
    table.Set(id(5), id(100));
    table.Set(id(3), id(100));
    table.Set(id(7), id(200));
    table.Set(id(3), id(300));   // 3 no longer gives 100
    struct Case {
        unsigned value;
        bool bFound;
        unsigned key;
    };
    // Key 3 was set to 100 and then to 300, so 100 is left with key 5 alone. The value 5 occurs as
    // a key but not as a value and must not be found.
    for (const Case& c : {Case {100, true, 5}, Case {300, true, 3}, Case {200, true, 7}, Case {5, false, 0}}) {
        CQBXID key;
        EXPECT_EQ(table.FindKeyOf(id(c.value), key), c.bFound) << c.value;
        if (c.bFound) {
            EXPECT_EQ(key, id(c.key)) << c.value;
        }
        // The plain walk through the table serves as the reference: the first match in iteration
        // order is kept, and the reverse search has to agree with it both on the key and on there
        // being none.
        std::optional<CQBXID> walked;
        for (const auto& [k, v] : table) {
            if (v == id(c.value) && !walked)
                walked = k;
        }
        EXPECT_EQ(walked.has_value(), c.bFound) << c.value;
        if (walked) {
            EXPECT_EQ(*walked, key) << c.value;
        }
    }
    // Added after searches have been made, so an answer remembered from before would still be 5.
    // The new key 1 comes earlier in the order and has to be found.
    table.Set(id(1), id(100));
    CQBXID key;
    ASSERT_TRUE(table.FindKeyOf(id(100), key));
    EXPECT_EQ(key, id(1)) << "the smallest key of the value";
    table.Clear();
    EXPECT_TRUE(table.empty());
    // Clearing has to empty the reverse search as well as the table, or a key that no longer
    // exists would be returned.
    EXPECT_FALSE(table.FindKeyOf(id(100), key));
}

}  // namespace
