// Notes through a data file on disk: the body, its plain text and its
// embedded files are saved by one document and come back in another, in both
// families of the file format; and a check of the file finds each of them
// damaged.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/RawStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Options that put the embedded files of the notes into the folder.
testsupport::CFakeOptions AttachmentsIn(const std::string& folder)
{
    testsupport::CFakeOptions options;
    // A note's files go into a subfolder named by the note's identifier, as the paths expected
    // further down show. Giving each document a folder of its own shows which of them unpacked a
    // file.
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder);
    return options;
}

// The version is the one the file is written in; the name appears in the test's name and in
// failure messages.
struct FamilyCase {
    const char* name;
    int version;
};

// Google Test finds this function through the namespace of its argument, so it has to stay beside
// FamilyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.name;
}

// A folder of the test's own with the data file's path in it.
class NoteFolder {
protected:
    // No test fixture by itself, so that it can be combined with Test or with TestWithParam.
    // m_Path is built from m_Folder, which therefore has to be declared before it.
    NoteFolder() : m_Folder(testsupport::MakeTempFolder("notefile")), m_Path(m_Folder + "/notes.wd3") {}

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
};

class NoteFile : public NoteFolder, public ::testing::TestWithParam<FamilyCase> {};

// One document writes the note and is gone before another opens the file, so nothing held in
// memory can stand in for what was saved.
TEST_P(NoteFile, BodyTextAndEmbeddedFilesComeBackInAFreshDocument)
{
    std::string rtf = "{\\rtf1\\ansi ";
    while (rtf.size() < 70000)
        rtf += "A paragraph of the note that makes the body large.\\par ";
    // The sentence occurs nowhere else in the body. Finding it in the plain text later shows that
    // the text was not cut off on the way.
    rtf += "The end.}";
    const std::string picture = m_Folder + "/source/Picture.PNG";
    ::mkdir((m_Folder + "/source").c_str(), 0700);
    testsupport::WriteFile(picture, "picture bytes");
    CQBXID id;
    {
        // The document is given a pointer to the options, so they are declared before it and
        // destroyed after it.
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-first");
        CDataFileDocument doc(&options);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Notiz");
        doc.GetFileItem()->AddNode(pNote);
        // Only the identifier is carried out of the block; the second document finds its own note
        // by it.
        id = pNote->GetID();
        CMsgData& data = pNote->GetData();
        data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
        data.GetAttachments().Add(new CTXPictureAttachment(pNote, data.GetNextAttID(), picture));
        pNote->SetHasRuler(true);
        // The version is given for writing only. Open gets just the path and has to cope with
        // either family.
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
    }
    // Another folder than the first document's, so the file expected in it below cannot be a
    // leftover of the first one.
    testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-second");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(m_Path));
    auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetCaption(), "Notiz");
    EXPECT_TRUE(pNote->HasRuler());
    EXPECT_NE(pNote->GetPlainText().find("The end."), std::string::npos);
    const CMsgData& data = pNote->GetData();
    // No loading is asked for beforehand: opening the file for changes must already have brought
    // the body in.
    ASSERT_TRUE(pNote->IsFullyLoaded());
    EXPECT_EQ(data.GetType(), CMsgData::MDT_RTF);
    CRowBytes body;
    data.GetBuffer(body);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two bodies of more than 70000
    // bytes. The comparison covers the length too.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()) == rtf);
    ASSERT_EQ(data.GetAttachments().Count(), 1);
    const CTXAttachment* pObject = data.GetAttachments()[0];
    // The stream's name is in lower case, while the unpacked file keeps the spelling of the
    // original, Picture.PNG.
    EXPECT_EQ(pObject->GetStreamName(), "picture.png");
    const std::string deployed = m_Folder + "/att-second/" + id.GetIDString() + "/Picture.PNG";
    EXPECT_EQ(pObject->GetFilePath(), deployed);
    EXPECT_EQ(testsupport::ReadFile(deployed), "picture bytes");
}

// A note's node stream, or its embedded file's stream, damaged in one place.
struct ContentDamage {
    // The name also chooses the target: one containing "Zip" is aimed at the large note, any other
    // at the small one. Renaming a case can therefore change which note is damaged.
    const char* name;
    // Damages the file; the note's stream number is given.
    std::function<void(const std::string& path, const std::string& stream)> damage;
    const char* fault;   // what the check says of the note; empty: nothing
};

class NoteContentCheck : public NoteFolder, public ::testing::TestWithParam<ContentDamage> {};

// The first occurrence of the text in the stream changed by one byte.
void FlipIn(const std::string& path, const std::string& stream, const std::string& text, std::size_t offset)
{
    std::string bytes = testsupport::ReadRawStream(path, stream);
    std::size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    // XOR with a value other than zero is sure to change the byte and leaves the length alone. On
    // an ASCII letter 0x20 swaps the case: offset 1 in "own words" turns w into W.
    bytes[at + offset] = static_cast<char>(bytes[at + offset] ^ 0x20);
    testsupport::WriteRawStream(path, stream, bytes);
}

// The stream of one embedded file taken out of an item's storage in
// "Attachments" (named by the item's stream number).
void DestroyEmbeddedStream(const std::string& path, const std::string& stream, const char16_t* name)
{
    // The root is opened transacted, so the file on disk stays as it is until the root itself is
    // committed at the end.
    CComPtr<IStorage> pRoot = testsupport::OpenRaw(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    ASSERT_TRUE(pRoot);
    CComPtr<IStorage> pAttachments, pItem;
    ASSERT_EQ(pRoot->OpenStorage(u"Attachments", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                 &pAttachments),
              S_OK);
    // The stream number is kept as UTF-8, but storage names are UTF-16.
    ASSERT_EQ(pAttachments->OpenStorage(Utf8ToUtf16(stream).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                        nullptr, 0, &pItem),
              S_OK);
    ASSERT_EQ(pItem->DestroyElement(name), S_OK);
    // Committed from the inside out, the item's storage, then "Attachments", then the root, with
    // each inner one released before its parent is committed.
    pItem->Commit(STGC_DEFAULT);
    pItem.Release();
    pAttachments->Commit(STGC_DEFAULT);
    pAttachments.Release();
    ASSERT_EQ(pRoot->Commit(STGC_DEFAULT), S_OK);
}

// Builds a large and a small note, checks the file while it is whole, damages one note and expects
// the check to name that note and no other.
TEST_P(NoteContentCheck, NamesTheNoteAndWritesNothing)
{
    const std::string attached = m_Folder + "/source/Attached.txt";
    ::mkdir((m_Folder + "/source").c_str(), 0700);
    testsupport::WriteFile(attached, "the bytes of the attached file");
    CQBXID large, small;
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-first");
        CDataFileDocument doc(&options);
        auto* pLarge = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pLarge->SetCaption("Large");
        std::string text;
        // Ends once the text has 80000 characters or more. The running number makes the lines
        // differ from one another.
        for (int i = 0; text.size() < 80000; ++i)
            text += "Line " + std::to_string(i) + " of a note that is zipped when saved\n";
        pLarge->SetText(text);
        doc.GetFileItem()->AddNode(pLarge);
        large = pLarge->GetID();
        auto* pSmall = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pSmall->SetCaption("Small");
        // The cases that damage the body search the raw stream for "own words", so this text has
        // to contain them and be short enough to be stored readable.
        pSmall->SetText("A small note with its own words");
        CMsgData& data = pSmall->GetData();
        data.GetAttachments().Add(new CTXFileAttachment(pSmall, data.GetNextAttID(), attached));
        doc.GetFileItem()->AddNode(pSmall);
        small = pSmall->GetID();
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    std::string largeStream, smallStream;
    {
        // The stream numbers are taken while the file is still whole. The block then closes the
        // document, as the damage opens the file for exclusive use.
        CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(doc.Open(m_Path));
        ASSERT_TRUE(doc.GetSaveLoad().GetStreamNameDispatcher().GetExistingStreamName(largeStream, large));
        ASSERT_TRUE(doc.GetSaveLoad().GetStreamNameDispatcher().GetExistingStreamName(smallStream, small));
        // Without this, a fault the file had from the start could pass for the effect of the
        // damage.
        EXPECT_EQ(doc.CheckContents(), std::vector<std::string>()) << "the file as made";
    }
    const std::string name = GetParam().name;
    GetParam().damage(m_Path, name.find("Zip") != std::string::npos ? largeStream : smallStream);
    // Taken after the damage, so that the comparison at the end covers only what the opening and
    // the check do.
    const std::string before = testsupport::ReadFile(m_Path);

    testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-second");
    CDataFileDocument doc(&options, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(doc.Open(m_Path));
    // Damage inside a note's content must not keep the file from opening; it comes out only when
    // the contents are checked.
    std::vector<std::string> faults = doc.CheckContents();
    if (*GetParam().fault == '\0') {
        EXPECT_EQ(faults, std::vector<std::string>());
    } else {
        const CQBXID& id = name.find("Zip") != std::string::npos ? large : small;
        const char* caption = name.find("Zip") != std::string::npos ? "Large" : "Small";
        // The whole list is compared, so a second fault, or one laid to the undamaged note, would
        // fail as well.
        EXPECT_EQ(faults, std::vector<std::string> {"the Note " + id.GetIDString() + " \"" + caption + "\": " +
                                                   GetParam().fault});
    }
    EXPECT_TRUE(testsupport::ReadFile(m_Path) == before) << "the check wrote";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, NoteContentCheck,
    ::testing::Values(
        ContentDamage {"NoDamage", [](const std::string&, const std::string&) {}, ""},
        ContentDamage {"AFlippedLetterInTheBody",
                       [](const std::string& path, const std::string& stream) {
                           // The body then reads "oWn words", which still loads but differs from
                           // the text kept in the tree.
                           FlipIn(path, stream, "own words", 1);
                       },
                       "its body does not render to the text the item tree keeps for it"},
        ContentDamage {"AFlippedByteInTheZipBlock",
                       [](const std::string& path, const std::string& stream) {
                           // The length is given because the text ends in a zero byte, which would
                           // otherwise be taken for the end of the string. The byte changed lies
                           // 200 behind the start of the match.
                           FlipIn(path, stream, std::string("\x04\x03\x08\x00", 4), 200);
                       },
                       "its body's zip block does not inflate"},
        ContentDamage {"ABodyCutShort",
                       [](const std::string& path, const std::string& stream) {
                           std::string bytes = testsupport::ReadRawStream(path, stream);
                           // Only what stands before the words is kept, so the stream breaks off
                           // within the note's text.
                           testsupport::WriteRawStream(path, stream, bytes.substr(0, bytes.find("own words")));
                       },
                       "its content in its node stream cannot be read whole"},
        ContentDamage {"AnEmbeddedFileWithoutItsStream",
                       [](const std::string& path, const std::string& stream) {
                           // The stream is addressed by its lower-case name, while the fault
                           // expected also gives the file's own spelling.
                           DestroyEmbeddedStream(path, stream, u"attached.txt");
                       },
                       "its embedded file \"Attached.txt\" (stream \"attached.txt\") is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

class NoteUnpacking : public NoteFolder, public ::testing::Test {
protected:
    // The contents of the files in a folder; none when it is missing.
    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error code passed in, a missing folder gives an empty walk instead of an
        // exception. The walk has no fixed order, which does not matter where one file at most is
        // expected.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            out.push_back(testsupport::ReadFile(entry.path().string()));
        return out;
    }
};

// A file opened to be read unpacks an embedded file only when a reader asks
// for it; one opened to be changed unpacks them as it loads.
TEST_F(NoteUnpacking, AReadOnlyOpenUnpacksOnlyWhatIsAskedFor)
{
    ::mkdir((m_Folder + "/source").c_str(), 0700);
    testsupport::WriteFile(m_Folder + "/source/Plan.txt", "the plan's bytes");
    CQBXID id;
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-first");
        CDataFileDocument doc(&options);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        CMsgData& data = pNote->GetData();
        data.GetAttachments().Add(new CTXFileAttachment(pNote, data.GetNextAttID(), m_Folder + "/source/Plan.txt"));
        doc.GetFileItem()->AddNode(pNote);
        id = pNote->GetID();
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    // Worked out from the identifier, so that the folder can be looked at before the document has
    // made it.
    const std::string folder = m_Folder + "/att-read/" + id.GetIDString();
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-read");
        // Opened with Inspect access, unlike the document at the end of the test. That difference
        // decides when the embedded file is unpacked.
        CDataFileDocument doc(&options, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(doc.Open(m_Path));
        auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
        ASSERT_NE(pNote, nullptr);
        // Finding the note does not unpack its file either; that happens only with the
        // DeployForReading call that follows.
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>()) << "unpacked without being asked";
        ASSERT_TRUE(pNote->GetData().DeployForReading(pNote));
        EXPECT_EQ(FilesIn(folder), std::vector<std::string> {"the plan's bytes"});
    }
    // The same data file opened for changes, with a fresh folder: here the file must be there
    // right after Open, without a request.
    testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-edit");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(FilesIn(m_Folder + "/att-edit/" + id.GetIDString()), std::vector<std::string> {"the plan's bytes"});
}

class NoteRecovery : public NoteFolder, public ::testing::Test {};

// A file whose item tree cannot be read: the notes rebuilt from their node
// streams bring their embedded files into the new file; one whose stream is
// gone is named and left out; the damaged file is not written.
TEST_F(NoteRecovery, EmbeddedFilesComeAlongIntoTheNewFile)
{
    ::mkdir((m_Folder + "/source").c_str(), 0700);
    testsupport::WriteFile(m_Folder + "/source/Plan.txt", "the plan's bytes");
    testsupport::WriteFile(m_Folder + "/source/Gone.txt", "bytes that will be lost");
    CQBXID kept, lost;
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-first");
        CDataFileDocument doc(&options);
        // Two notes of the same make with different fates: the file of "Plan" stays whole and the
        // stream of "Gone" is destroyed. Neither is given a caption, on which the caption check
        // near the end relies.
        for (const char* name : {"Plan", "Gone"}) {
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
            pNote->SetText(std::string("The note with ") + name);
            CMsgData& data = pNote->GetData();
            data.GetAttachments().Add(new CTXFileAttachment(pNote, data.GetNextAttID(),
                                                            m_Folder + "/source/" + name + ".txt"));
            doc.GetFileItem()->AddNode(pNote);
            (std::string(name) == "Plan" ? kept : lost) = pNote->GetID();
        }
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    std::string lostStream;
    {
        CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(doc.Open(m_Path));
        // Asked while the tree can still be read. The number is needed twice, to find the storage
        // to damage and to spell out the expected fault.
        ASSERT_TRUE(doc.GetSaveLoad().GetStreamNameDispatcher().GetExistingStreamName(lostStream, lost));
    }
    DestroyEmbeddedStream(m_Path, lostStream, u"gone.txt");
    std::string tree = testsupport::ReadRawStream(m_Path, "TREE");
    ASSERT_GT(tree.size(), 16u);
    // Changes one byte in the middle of the tree and keeps its length. The size check above makes
    // sure that there is a middle to change.
    tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
    testsupport::WriteRawStream(m_Path, "TREE", tree);
    // Taken after both kinds of damage, as the state the recovery has to leave untouched.
    const std::string damaged = testsupport::ReadFile(m_Path);

    const std::string recovered = m_Folder + "/recovered.wd3";
    std::vector<std::string> faults;
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-second");
        CDataFileDocument doc(&options);
        const CDataFileDocument::CRecovery recovery = doc.Recover(m_Path);
        // Both notes count: losing an embedded file costs a note that file, but not its place in
        // the new document.
        EXPECT_EQ(recovery.m_nItems, 2);
        faults = recovery.m_Faults;
        // Recover only fills the document in memory; Create writes the result, under another path
        // than the damaged file's.
        ASSERT_EQ(doc.Create(recovered), S_OK);
    }
    EXPECT_EQ(faults, std::vector<std::string> {"the note " + lost.GetIDString() + " from the node stream \"" +
                                               lostStream + "\": its embedded file \"Gone.txt\" cannot be read and "
                                               "is left out"});
    EXPECT_TRUE(testsupport::ReadFile(m_Path) == damaged) << "the recovery wrote the damaged file";

    testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-third");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(recovered));
    // The new file has to hold together by itself, so the lost file must not remain as an entry
    // whose stream is missing.
    EXPECT_EQ(doc.CheckContents(), std::vector<std::string>());
    auto* pKept = dynamic_cast<CNoteNode*>(doc.Find(kept));
    auto* pLost = dynamic_cast<CNoteNode*>(doc.Find(lost));
    ASSERT_NE(pKept, nullptr);
    ASSERT_NE(pLost, nullptr);
    // Loaded before the embedded files are counted, so that an empty list means there are none and
    // not that the content is still to come.
    ASSERT_TRUE(pKept->MakeSureLoaded());
    ASSERT_TRUE(pLost->MakeSureLoaded());
    // Its record, when the tree yields it before the damage, keeps the
    // caption it had (none); else the caption is its text's first line.
    EXPECT_TRUE(pKept->GetCaption().empty() || pKept->GetCaption() == "The note with Plan") << pKept->GetCaption();
    EXPECT_EQ(pLost->GetData().GetAttachments().Count(), 0);
    ASSERT_EQ(pKept->GetData().GetAttachments().Count(), 1);
    const std::string deployed = pKept->GetData().GetAttachments()[0]->GetFilePath();
    // The folder is named by the old identifier, so this also shows that the note kept it through
    // the recovery.
    EXPECT_EQ(fsutil::FolderOf(deployed), m_Folder + "/att-third/" + kept.GetIDString());
    EXPECT_EQ(testsupport::ReadFile(deployed), "the plan's bytes");
}

// The item tree keeps each note's text beside its body, for search and the
// previews. A recovery takes the records from the backup and the bodies from
// the damaged file: a note written after the backup, or a body damaged where
// it still reads, must not come back with a text its body does not show.
TEST_F(NoteRecovery, TheTextKeptInTheTreeIsTheRecoveredBodys)
{
    CQBXID id;
    {
        CDataFileDocument doc;
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetText("The text the backup holds");
        doc.GetFileItem()->AddNode(pNote);
        id = pNote->GetID();
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    // A copy of the file taken before the change. It has to stand beside the data file under this
    // name for the recovery to find it.
    testsupport::WriteFile(m_Path + ".bak", testsupport::ReadFile(m_Path));
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
        ASSERT_NE(pNote, nullptr);
        // The content is loaded before it is replaced, and the note is marked as changed before
        // Save.
        ASSERT_TRUE(pNote->MakeSureLoaded());
        pNote->SetText("Written after the backup was made");
        pNote->SetDirty(true, false, true);
        // From here on the backup and the file disagree about the note: the backup has the old
        // text, the file the new one.
        ASSERT_EQ(doc.Save(), S_OK);
    }
    std::string tree = testsupport::ReadRawStream(m_Path, "TREE");
    ASSERT_GT(tree.size(), 16u);
    // With the newer tree damaged, the recovery turns to the backup for the records, and those
    // carry the older text.
    tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
    testsupport::WriteRawStream(m_Path, "TREE", tree);

    const std::string recovered = m_Folder + "/recovered.wd3";
    {
        CDataFileDocument doc;
        const CDataFileDocument::CRecovery recovery = doc.Recover(m_Path);
        EXPECT_EQ(recovery.m_Backup, m_Path + ".bak");
        ASSERT_EQ(doc.Create(recovered), S_OK);
    }
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(doc.Open(recovered));
    EXPECT_EQ(doc.CheckContents(), std::vector<std::string>());
    auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
    ASSERT_NE(pNote, nullptr);
    // The check above would also be content if body and tree both held the old text. Only this
    // comparison shows that the newer body won.
    EXPECT_EQ(pNote->GetPlainText(), "Written after the backup was made");
}

// The same round trip runs once for each version number, so a change to the saving or loading of
// notes has to keep both working.
INSTANTIATE_TEST_SUITE_P(Families, NoteFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
