// The register over all of a document's data files: idle files closed or made
// read-only on the manual clock, storages let go, files reloaded read-only and
// writable with the nested ones saved first, the old-version question's
// answers for all files, and confidential copies of every open file.
#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"

#include "corestore/tests/support/DataFileItems.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::FileExists;
using testsupport::Outline;
using testsupport::ReadFile;

// Milliseconds in a minute, for the manual clock. Being 64-bit, it widens an int count of minutes
// in a product: 10 minutes give 600000.
constexpr std::uint64_t kMinuteMs = 60 * 1000;

// A main file holding a topic and a nested data file with a topic of its own.
class Registry : public ::testing::Test {
protected:
    // m_Main and m_Nested are built from m_Root, so m_Root must stay declared before them; members
    // are initialised in order of declaration, not in the order of this list.
    Registry()
        : m_Root(testsupport::MakeTempFolder("registry")), m_Main(m_Root + "/main.wd3"), m_Nested(m_Root + "/nested.wd3")
    {
    }

    // A failed ASSERT in a helper returns from the helper alone, so the test body runs on after
    // it. The tests meet a missing file again at their own null or Open checks.
    void Write() { ASSERT_TRUE(testsupport::WriteWithNested(m_Main, m_Nested)); }

    // Opens the main file and loads the nested one; the nested item.
    CFileNode* Open(CDataFileDocument& doc) { return testsupport::OpenWithNested(doc, m_Main, m_Nested); }

    // The manager is reached through the document, so the reference must not be used after doc has
    // gone.
    static CSaveLoadManager& Manager(CDataFileDocument& doc) { return doc.GetDocument().GetSaveLoadManager(); }

    // Declared in the fixture, it outlives the documents of the test bodies, so a message shown
    // while one of them is closed is still recorded rather than put on a screen.
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Root, m_Main, m_Nested;
};

// Vetoes every idle close.
class CVeto : public CQBEventReceiver {
public:
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        // Other events pass through unanswered. Setting the return flag is what refuses the close:
        // in the VetoedKeeps row the file stays open after 30 minutes although its limit is 10.
        if (pEvent->GetType() == CQBEvent::ET_FILE_AUTO_CLOSING) {
            ++m_nSeen;
            pEvent->SetReturnFlag(true);
        }
    }
    void OnEventEnd(const CQBEvent*) override {}
    // Counts the closes asked about, which shows that the sweep did reach the file and was turned
    // down, and did not simply pass it by.
    int m_nSeen = 0;
};

// One sweep over the nested file: the first fields set it up, open and readOnly are its expected
// state afterwards.
struct IdleRow {
    const char* name;
    // 0 leaves an idle file alone, 1 closes it, 2 keeps its items loaded but makes it read-only.
    int method;
    int idleMinutes;          // of the item's 10
    // Such a file is closed without waiting for its minutes: the row has 0 idle minutes against a
    // limit of 10.
    bool sharedReadOnly;
    bool veto;
    bool open;                // after the sweep
    // False also for the shared row, which starts read-only: once the file is closed, its item no
    // longer reports that state.
    bool readOnly;
};

class IdleFiles : public Registry, public ::testing::WithParamInterface<IdleRow> {};

TEST_P(IdleFiles, AreClosedOrMadeReadOnlyAfterTheirMinutes)
{
    const IdleRow& row = GetParam();
    Write();
    // Must come before the document is opened and before GetCurrentTime is called below, so that
    // the access times and the sweep are measured on the same clock.
    wintypes::CScopedManualClock clock;
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    CVeto veto;
    if (row.veto)
        doc.GetDocument().AddReceiver(&veto);
    // The limit stays at 10 minutes for all rows; the rows vary the method and the time that
    // passes.
    pNested->SetReleaseIdleMethod(static_cast<BYTE>(row.method));
    pNested->SetReleaseIdleMinutes(10);
    if (row.sharedReadOnly) {
        pNested->SetShared(true);
        pNested->SetFileReadOnly(true);
    }
    // Idle time is counted from here, whatever the set-up above did to the item, so the sweep
    // finds it idle for exactly row.idleMinutes.
    pNested->SetLastAccess(CTime::GetCurrentTime());
    // The main file gets the strictest setting, close after 0 minutes, so it would be due in every
    // row. That it stays open below comes from its being the document's own file and not from its
    // idle time.
    doc.GetFileItem()->SetReleaseIdleMethod(1);
    doc.GetFileItem()->SetReleaseIdleMinutes(0);
    clock.Advance(row.idleMinutes * kMinuteMs);
    // True is expected in all rows, also where a veto or method 0 leaves the file open: the result
    // does not tell whether something was closed.
    EXPECT_TRUE(Manager(doc).AutoCloseInactiveFiles());
    EXPECT_EQ(pNested->IsOpen(), row.open);
    EXPECT_EQ(pNested->IsFileReadOnly(), row.readOnly);
    // The document's main file is never let go.
    EXPECT_TRUE(doc.GetFileItem()->IsOpen());
    // The count is 1 although the main file was due as well, so no closing event is raised for
    // that one. The receiver is a local that dies before doc, so it has to be taken off the list
    // here.
    if (row.veto) {
        EXPECT_EQ(veto.m_nSeen, 1);
        doc.GetDocument().RemoveReceiver(&veto);
    }
    // Method 2 gives up the storage and not the content: the register still has an entry for the
    // item, its storage is closed, and the items can still be read from memory.
    if (row.method == 2 && row.readOnly && !row.sharedReadOnly) {
        // Read-only now, its file is free for other writers.
        EXPECT_FALSE(Manager(doc).GetSaveLoad(pNested, true)->IsStorageOpen());
        EXPECT_EQ(Outline(pNested), "Inside");
    }
}

// The 10 and 9 minute rows mark the boundary for both methods: a file is due when its idle time
// reaches the limit, not first when it passes it.
INSTANTIATE_TEST_SUITE_P(
    Rows, IdleFiles,
    ::testing::Values(IdleRow{"ExactMinutesClose", 1, 10, false, false, false, false},
                      IdleRow{"OneLessKeeps", 1, 9, false, false, true, false},
                      IdleRow{"SharedReadOnlyAtOnce", 1, 0, true, false, false, false},
                      IdleRow{"VetoedKeeps", 1, 30, false, true, true, false},
                      IdleRow{"NoMethodKeeps", 0, 60, false, false, true, false},
                      IdleRow{"MethodTwoMakesReadOnly", 2, 10, false, false, true, true},
                      IdleRow{"MethodTwoOneLessKeeps", 2, 9, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike IdleRow there is no limit to set: the 14 and 15 minute rows show that the manager lets a
// storage go from 15 minutes on.
struct ReleaseRow {
    const char* name;
    int idleMinutes;
    bool force;
    bool released;
};

class ReleaseStorages : public Registry, public ::testing::WithParamInterface<ReleaseRow> {};

TEST_P(ReleaseStorages, LetIdleFilesGoAndEveryFileWhenForced)
{
    const ReleaseRow& row = GetParam();
    Write();
    wintypes::CScopedManualClock clock;
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Main));
    // The storage has to be open at the start, otherwise a closed one after ReleaseStorage would
    // prove nothing.
    ASSERT_NE(doc.GetSaveLoad().ReopenedStorage(), nullptr);
    doc.GetFileItem()->SetLastAccess(CTime::GetCurrentTime());
    clock.Advance(row.idleMinutes * kMinuteMs);
    // With force the idle time does not count: that row lets the storage go after 0 minutes.
    Manager(doc).ReleaseStorage(row.force);
    EXPECT_EQ(doc.GetSaveLoad().IsStorageOpen(), !row.released);
    // Released or not, the file goes on being saved.
    AddTopic(doc, nullptr, "Later");
    ASSERT_EQ(doc.Save(), S_OK);
    // Inspect access can read the file while doc still has it open. The nested file is not loaded
    // here, so it shows as a plain item without children.
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Main));
    EXPECT_EQ(Outline(again), "Outside,nested,Later");
}

INSTANTIATE_TEST_SUITE_P(Rows, ReleaseStorages,
                         ::testing::Values(ReleaseRow{"InUseKeeps", 14, false, false},
                                           ReleaseRow{"IdleLetsGo", 15, false, true},
                                           ReleaseRow{"ForcedLetsGo", 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether another opener could take the file for writing now.
bool WritableByOthers(const std::string& path)
{
    // Opened for reading and writing, as a write lock needs a writable descriptor. A file that is
    // missing or may not be written counts as not free.
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    // The braces zero the rest of the structure, which matters twice: start 0 with length 0 means
    // the whole file, and the process id must be 0 for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The call takes no lock. It sets l_type to F_UNLCK if the lock could be had, and otherwise
    // describes the one in the way. Locks of the OFD kind belong to the open file and not to the
    // process, so one held by a document in this same test program is seen too; plain F_GETLK
    // would pass over the process's own locks.
    const bool bFree = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
    ::close(fd);
    return bFree;
}

// The reload is asked for the main item, yet the nested file follows it: both have unsaved topics,
// both must reach the disk, and both end up read-only with their storages closed.
TEST_F(Registry, AReloadReadOnlySavesTheNestedFileFirstAndAWritableOneReadsTheFileAgain)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    AddTopic(doc, pNested, "Unsaved inside");
    AddTopic(doc, nullptr, "Unsaved outside");
    // The second argument asks for read-only; the call further down passes false to become
    // writable again.
    ASSERT_TRUE(Manager(doc).ReloadFile(doc.GetFileItem(), true, false, nullptr));
    EXPECT_TRUE(doc.GetFileItem()->IsFileReadOnly());
    EXPECT_TRUE(pNested->IsFileReadOnly());
    EXPECT_TRUE(pNested->IsOpen());
    EXPECT_FALSE(doc.GetSaveLoad().IsStorageOpen());
    EXPECT_FALSE(Manager(doc).GetSaveLoad(pNested, true)->IsStorageOpen());
    // A closed storage must also mean that no lock is left on the file, which is asked of the
    // system here and not of the document.
    EXPECT_TRUE(WritableByOthers(m_Main));
    {
        // Both were saved before they went read-only.
        CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(nested.Open(m_Nested));
        EXPECT_EQ(Outline(nested), "Inside,Unsaved inside");
        CDataFileDocument main(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(main.Open(m_Main));
        EXPECT_EQ(Outline(main), "Outside,nested,Unsaved outside");
    }
    // Another writer changes the nested file meanwhile; going writable reads it.
    {
        // Opened with the default access, which allows saving. This works because doc has let go
        // of the nested file's storage.
        CDataFileDocument other;
        ASSERT_TRUE(other.Open(m_Nested));
        AddTopic(other, nullptr, "From elsewhere");
        ASSERT_EQ(other.Save(), S_OK);
    }
    // Going writable has to drop the items in memory and read the file anew. If the old ones were
    // kept, the next save would overwrite the topic that the other writer added.
    ASSERT_TRUE(Manager(doc).ReloadFile(pNested, false, false, nullptr));
    EXPECT_FALSE(pNested->IsFileReadOnly());
    EXPECT_EQ(Outline(pNested), "Inside,Unsaved inside,From elsewhere");
    AddTopic(doc, pNested, "Written again");
    // Saves the nested file by itself. The result below holds the topics of both writers, with the
    // new one last.
    ASSERT_EQ(Manager(doc).SaveFile(pNested, false, true, -1, false), S_OK);
    CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(nested.Open(m_Nested));
    EXPECT_EQ(Outline(nested), "Inside,Unsaved inside,From elsewhere,Written again");
}

TEST_F(Registry, AClosedItemIsLoadedInTheAskedState)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    // With the item closed there is nothing in memory to save first, so the reload comes down to a
    // plain load that ends read-only.
    ASSERT_TRUE(Manager(doc).CloseFile(pNested, false, false, true));
    ASSERT_TRUE(Manager(doc).ReloadFile(pNested, true, false, nullptr));
    EXPECT_TRUE(pNested->IsOpen());
    EXPECT_TRUE(pNested->IsFileReadOnly());
    EXPECT_EQ(Outline(pNested), "Inside");
}

// What a nested file holds is its own file's to save: a change there leaves
// the outer file clean and unwritten, while a change of the nested item's
// own record in the outer file does not.
TEST_F(Registry, AChangeInsideANestedFileIsThatFilesNotTheOuterOnes)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    // Both files are saved first and found clean, so a dirty mark seen later can come only from
    // the changes made below.
    ASSERT_EQ(doc.Save(), S_OK);
    ASSERT_TRUE(Manager(doc).SaveDescendants(*doc.GetFileItem()));
    ASSERT_FALSE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    ASSERT_FALSE(Manager(doc).AreDescendantsDirty(*doc.GetFileItem()));

    AddTopic(doc, pNested, "Kept");
    // IsTreeDirty stops at the border of a nested file, so the outer one stays clean, while
    // AreDescendantsDirty looks across that border and finds the change.
    EXPECT_FALSE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    EXPECT_TRUE(CSaveLoad::IsTreeDirty(pNested));
    EXPECT_TRUE(Manager(doc).AreDescendantsDirty(*doc.GetFileItem()));
    const std::string before = ReadFile(m_Main);
    ASSERT_EQ(doc.Save(), S_OK);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the whole binary content of both
    // files on a failure.
    EXPECT_TRUE(ReadFile(m_Main) == before) << "the outer file was written for the nested one's change";
    ASSERT_TRUE(Manager(doc).SaveDescendants(*doc.GetFileItem()));
    EXPECT_FALSE(Manager(doc).AreDescendantsDirty(*doc.GetFileItem()));
    {
        CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(nested.Open(m_Nested));
        EXPECT_EQ(Outline(nested), "Inside,Kept");
    }

    // The caption is part of the record the outer file keeps for the nested item, so this edit
    // makes the outer file dirty and the next save writes it.
    pNested->SetCaption("Renamed");
    EXPECT_TRUE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    ASSERT_EQ(doc.Save(), S_OK);
    EXPECT_FALSE(CSaveLoad::IsTreeDirty(doc.GetFileItem()));
    EXPECT_FALSE(ReadFile(m_Main) == before);
}

TEST_F(Registry, ClosingTheFilesInsideAnItemSavesThemAndLeavesItOpen)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    AddTopic(doc, pNested, "Kept");
    // Saves the nested file without closing it, so another topic can be added to it right after.
    EXPECT_TRUE(Manager(doc).SaveDescendants(*doc.GetFileItem()));
    {
        CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(nested.Open(m_Nested));
        EXPECT_EQ(Outline(nested), "Inside,Kept");
    }
    AddTopic(doc, pNested, "On close");
    // The topic just added has not been saved, so closing with true must write it first. The item
    // passed in is not closed itself, only the files below it are.
    Manager(doc).CloseFilesInside(doc.GetFileItem(), true);
    EXPECT_FALSE(pNested->IsOpen());
    EXPECT_TRUE(doc.GetFileItem()->IsOpen());
    CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(nested.Open(m_Nested));
    EXPECT_EQ(Outline(nested), "Inside,Kept,On close");
}

// The rows differ in how far one answer reaches: with OkToAll, one press of IDYES gives true for
// three files and one record, while OneByOne needs three presses and leaves three records.
struct OldVersionRow {
    const char* name;
    std::vector<UINT> presses;   // one per question shown
    std::vector<bool> answers;   // of three files in a row
    std::size_t asked;
};

class OldVersionQuestion : public ::testing::TestWithParam<OldVersionRow> {};

TEST_P(OldVersionQuestion, InsideALongOperationHoldsForAllFiles)
{
    const OldVersionRow& row = GetParam();
    ui::CScopedHeadlessPrompt prompt;
    // The answers for all files belong to the process and not to a document, so one left by an
    // earlier test would keep the question from being shown. They are cleared again at the end for
    // the tests that follow.
    CSaveLoadManager::ResetProcessAnswers();
    for (UINT press : row.presses)
        prompt.QueuePress(press);
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    std::vector<bool> answers;
    {
        // While this event object lives, the document is inside a long operation, and an answer
        // for all files given in it holds for the files after it.
        CQBEvent operation(&qbx, CQBEvent::ET_CONTEXT_SWITCH, nullptr, false, true);
        for (int i = 0; i < 3; ++i) {
            auto* pFile = dynamic_cast<CFileNode*>(qbx.CreateNode(NT_FILE, false));
            pFile->SetFilePath("/data/old" + std::to_string(i) + ".wd3");
            answers.push_back(qbx.GetSaveLoadManager().ConfirmLoadingOldVersionFile(pFile));
            // The item was never put into the tree, so the test deletes it itself.
            qbx.DeleteNodeRaw(pFile, false, true);
        }
    }
    EXPECT_EQ(answers, row.answers);
    const auto records = prompt.GetRecords();
    // Has to be an ASSERT: front() on an empty list is undefined, and no row expects fewer than
    // one question.
    ASSERT_EQ(records.size(), row.asked);
    ASSERT_TRUE(records.front().dialog);
    std::vector<std::string> captions;
    for (const auto& button : records.front().dialog->buttons)
        captions.push_back(button.caption);
    // The two buttons for all files return IDYES and IDNO, the single ones IDOK and IDCANCEL,
    // which is what the rows press.
    EXPECT_EQ(captions, (std::vector<std::string>{"OK", "&Skip", "OK to &All Files", "&Not To All Files"}));
    EXPECT_NE(records.front().text.find("File: /data/old0.wd3\r\nYour data will be converted"), std::string::npos);
    CSaveLoadManager::ResetProcessAnswers();
}

INSTANTIATE_TEST_SUITE_P(Rows, OldVersionQuestion,
                         ::testing::Values(OldVersionRow{"OkToAll", {IDYES}, {true, true, true}, 1},
                                           OldVersionRow{"NotToAll", {IDNO}, {false, false, false}, 1},
                                           OldVersionRow{"OneByOne", {IDOK, IDCANCEL, IDOK}, {true, false, true}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OldVersionQuestionAlone, OutsideALongOperationAsksEachTimeAndForgetsTheAllAnswers)
{
    ui::CScopedHeadlessPrompt prompt;
    CSaveLoadManager::ResetProcessAnswers();
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    auto* pFile = dynamic_cast<CFileNode*>(qbx.CreateNode(NT_FILE, false));
    pFile->SetFilePath("/data/old.wd3");
    {
        CQBEvent operation(&qbx, CQBEvent::ET_CONTEXT_SWITCH, nullptr, false, true);
        // Refuses for all files, so there is a remembered answer to be forgotten.
        prompt.QueuePress(IDNO);
        EXPECT_FALSE(qbx.GetSaveLoadManager().ConfirmLoadingOldVersionFile(pFile));
    }
    // Outside an operation the question is a plain one without the buttons for all files, so it
    // takes a queued answer instead of a button press.
    prompt.QueueAnswer(IDOK);
    EXPECT_TRUE(qbx.GetSaveLoadManager().ConfirmLoadingOldVersionFile(pFile));
    {
        // The refusal for all files was forgotten by the plain question.
        CQBEvent operation(&qbx, CQBEvent::ET_CONTEXT_SWITCH, nullptr, false, true);
        // Were the earlier refusal still held, this press would stay unused and the result would
        // be false.
        prompt.QueuePress(IDOK);
        EXPECT_TRUE(qbx.GetSaveLoadManager().ConfirmLoadingOldVersionFile(pFile));
    }
    // One record for each of the three calls: none was answered from memory.
    EXPECT_EQ(prompt.GetRecords().size(), 3u);
    qbx.DeleteNodeRaw(pFile, false, true);
}

TEST_F(Registry, ConfidentialCopiesOfEveryOpenFileTakeTheirTechNames)
{
    Write();
    const std::string folder = testsupport::MakeTempFolder("confidential");
    std::vector<std::string> written;
    {
        CDataFileDocument doc;
        CFileNode* pNested = Open(doc);
        ASSERT_NE(pNested, nullptr);
        // The note gives the nested file a caption and a text of its own, so both kinds of content
        // have to be masked in the copy.
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Hidden caption");
        pNote->SetText("Quartermaster words");
        pNested->AddNode(pNote);
        ASSERT_TRUE(Manager(doc).SaveConfidentialAll(folder, -1, &written));
        // Writing the copies must not move the files to new paths, or later saves would go into
        // the confidential folder.
        EXPECT_EQ(pNested->GetFilePath(), m_Nested);
        EXPECT_EQ(doc.GetFileItem()->GetFilePath(), m_Main);
    }
    // Sorted because the order in which the copies are written is not part of what is tested.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{folder + "/Tech 0.wd3", folder + "/Tech 1.wd3"}));
    for (const std::string& path : written) {
        const std::string bytes = ReadFile(path);
        // Searched in the raw bytes, not through the outline, so a word left in any part of the
        // copy that is stored as plain text is found.
        for (const char* word : {"Hidden", "Quartermaster", "Inside", "Outside"})
            EXPECT_EQ(bytes.find(word), std::string::npos) << path << " " << word;
    }
    CDataFileDocument main(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(main.Open(folder + "/Tech 0.wd3"));
    // Letters become x and the length stays: Outside gives seven, nested gives six. In the second
    // copy the space of the note's caption is kept, so it reads as six and seven.
    EXPECT_EQ(Outline(main), "xxxxxxx,xxxxxx");
    CDataFileDocument nested(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(nested.Open(folder + "/Tech 1.wd3"));
    EXPECT_EQ(Outline(nested), "xxxxxx,xxxxxx xxxxxxx");
    // The files themselves go on as they were.
    CDataFileDocument own(nullptr, CDataFileDocument::Access::Inspect);
    // The test itself never calls Save, yet the note is in the nested file under its real caption:
    // the masking touched the copies alone.
    ASSERT_TRUE(own.Open(m_Nested));
    EXPECT_EQ(Outline(own), "Inside,Hidden caption");
}

TEST_F(Registry, AConfidentialCopyThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten)
{
    Write();
    const std::string folder = testsupport::MakeTempFolder("confidential");
    // A folder where the main file's copy should go blocks it.
    ASSERT_EQ(::mkdir((folder + "/Tech 0.wd3").c_str(), 0700), 0);
    std::vector<std::string> written;
    CDataFileDocument doc;
    ASSERT_NE(Open(doc), nullptr);
    // One failed copy makes the whole result false but does not stop the run, and the list names
    // just the copies that were written.
    EXPECT_FALSE(Manager(doc).SaveConfidentialAll(folder, -1, &written));
    EXPECT_EQ(written, (std::vector<std::string>{folder + "/Tech 1.wd3"}));
    EXPECT_TRUE(FileExists(folder + "/Tech 1.wd3"));
}

TEST_F(Registry, AFileInTheProgramsFolderIsAdvisedAgainstOncePerRun)
{
    const std::string programs = m_Root + "/programs";
    ASSERT_EQ(::mkdir(programs.c_str(), 0700), 0);
    // The folder is set for the whole process, so it is emptied again at the end; otherwise later
    // tests would run with it.
    CSaveLoad::SetProgramsFolder(programs);
    // Counts the records that hold the advice; the comparison adds 1 or 0, so other messages do
    // not disturb the count.
    auto advised = [&] {
        std::size_t n = 0;
        for (const auto& record : m_Prompt.GetRecords())
            n += record.text.find("It is NOT recommended to keep data files in Program Files") != std::string::npos;
        return n;
    };
    {
        // Beside the folder, with a name that starts like it: no advice.
        CDataFileDocument doc;
        AddTopic(doc, nullptr, "Elsewhere");
        // The path begins with the same letters as the programs folder but is not in it. A bare
        // comparison of prefixes, without the separator, would take it for a file inside.
        ASSERT_EQ(doc.Create(m_Root + "/programsx.wd3"), S_OK);
    }
    EXPECT_EQ(advised(), 0u);
    // Both files lie in the folder, but the second adds no record, so the count stays at 1.
    for (int i = 0; i < 2; ++i) {
        CDataFileDocument doc;
        AddTopic(doc, nullptr, "Inside");
        ASSERT_EQ(doc.Create(programs + "/file" + std::to_string(i) + ".wd3"), S_OK);
    }
    EXPECT_EQ(advised(), 1u);
    bool bNamed = false;
    // With start position 0, rfind matches at the very beginning or not at all, so this asks
    // whether the text starts with the path of the first file.
    for (const auto& record : m_Prompt.GetRecords())
        bNamed = bNamed || record.text.rfind(programs + "/file0.wd3\n\nIt is NOT", 0) == 0;
    EXPECT_TRUE(bNamed);
    CSaveLoad::SetProgramsFolder({});
}

// The host's side of a conversion: the "converted" file is a copy of a
// prepared one (or garbage), written where the host likes.
struct CConverterHost {
    // The window handler is a plain function with no object to hold its state, hence the statics.
    // They last from row to row, so the test sets source, target and s_bConverts anew each time.
    // An empty source means the written file is garbage.
    static inline std::string s_Source;
    static inline std::string s_Written;
    static inline std::string s_Seen;
    static inline bool s_bConverts = true;
    static LRESULT Handle(HWND, UINT message, WPARAM wParam, LPARAM)
    {
        if (message != WM_QBX_CONVERT_WD || !wParam)
            return 0;
        // The request travels as a pointer in wParam. It is filled in place, and the return value
        // 1 tells the sender that convertedPath holds an answer.
        auto* pRequest = reinterpret_cast<CConvertWDRequest*>(wParam);
        // Noted before the host may decline, so the row without a converter can still compare what
        // was asked.
        s_Seen = pRequest->path + "|" + pRequest->text;
        if (!s_bConverts)
            return 0;
        testsupport::WriteFile(s_Written, s_Source.empty() ? std::string("no data file") : ReadFile(s_Source));
        pRequest->convertedPath = s_Written;
        return 1;
    }
};

// Position -1 appends and 0 puts the topic first. For the failing rows the outline is that of the
// untouched parent.
struct InsertRow {
    const char* name;
    int position;
    bool converts;
    bool whole;              // the converted copy is a data file
    const char* outline;     // of the parent afterwards
};

class InsertConverted : public Registry, public ::testing::WithParamInterface<InsertRow> {};

TEST_P(InsertConverted, PutsTheFilesItemsUnderTheParentAsATopicAndRemovesTheCopy)
{
    const InsertRow& row = GetParam();
    Write();
    // The nested file stands in for a converted one, so a successful insert brings in its single
    // topic, Inside.
    CConverterHost::s_Source = row.whole ? m_Nested : std::string();
    CConverterHost::s_Written = m_Root + "/converted.wd3";
    CConverterHost::s_bConverts = row.converts;
    HWND hHost = CreateMessageWindow(&CConverterHost::Handle);
    // The conversion request goes to the main window, so the host must be registered before the
    // insert is called.
    SetMainWindow(hHost);
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Main));
        CNode* pTopic = InsertFileDataInto(doc.GetFileItem(), row.position, m_Root + "/old.wd2", "hint");
        // A topic comes back only if the host converted and its file could be read; either failure
        // gives null and leaves the parent as it was.
        EXPECT_EQ(pTopic != nullptr, row.converts && row.whole);
        EXPECT_EQ(CConverterHost::s_Seen, m_Root + "/old.wd2|hint");
        EXPECT_EQ(Outline(doc), row.outline);
        if (pTopic) {
            EXPECT_EQ(pTopic->GetParent(), doc.GetFileItem());
            EXPECT_EQ(pTopic->GetNodeType(), NT_TOPIC);
            // It belongs to the document's file now: saved, it comes back.
            ASSERT_EQ(doc.Save(), S_OK);
        }
    }
    // Holds for the garbage file too, which was written but could not be loaded: the copy must go
    // on failure as well as on success.
    EXPECT_FALSE(FileExists(CConverterHost::s_Written));
    // Unregistered before it is destroyed, so the main window never names a window that is gone.
    SetMainWindow(nullptr);
    DestroyWindow(hHost);
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Main));
    // Read from disk after doc has closed: the inserted topic was saved with the main file, and a
    // failed insert left nothing behind in it.
    EXPECT_EQ(Outline(again), row.outline);
}

INSTANTIATE_TEST_SUITE_P(Rows, InsertConverted,
                         ::testing::Values(InsertRow{"AtTheEnd", -1, true, true, "Outside,nested,Data(Inside)"},
                                           InsertRow{"First", 0, true, true, "Data(Inside),Outside,nested"},
                                           InsertRow{"NotADataFile", -1, true, false, "Outside,nested"},
                                           InsertRow{"NoConverter", -1, false, true, "Outside,nested"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(Registry, AnOpenFileIsFoundByItsPathAndTheFilesBelowAnItemAreSeen)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    CSaveLoadManager& manager = Manager(doc);
    EXPECT_EQ(manager.IsFileAlreadyOpen(m_Main), doc.GetFileItem());
    // Paths compare without regard to letter case, as the register keeps them.
    std::string upper = m_Nested;
    // The file name nested.wd3 has 10 characters, so just that part is put in capitals and the
    // folder stays as it was.
    upper.replace(upper.size() - 10, 10, "NESTED.WD3");
    EXPECT_EQ(manager.IsFileAlreadyOpen(upper), pNested);
    EXPECT_EQ(manager.IsFileAlreadyOpen(m_Root + "/other.wd3"), nullptr);
    EXPECT_TRUE(manager.HaveEnclosedFiles(*doc.GetFileItem()));
    EXPECT_FALSE(manager.HaveEnclosedFiles(*pNested));

    // A storage let go opens again for its item.
    manager.ReleaseStorage(true);
    EXPECT_FALSE(manager.GetSaveLoad(pNested, false)->IsStorageOpen());
    // The argument is a topic inside the nested file and not the file's own item: the storage is
    // found from any item it holds. Null is refused with false.
    EXPECT_TRUE(manager.ReopenNodeStorage(pNested->GetChildren(0).GetNode(0)));
    EXPECT_TRUE(manager.GetSaveLoad(pNested, false)->IsStorageOpen());
    EXPECT_FALSE(manager.ReopenNodeStorage(nullptr));

    ASSERT_TRUE(manager.CloseFile(pNested, true, false, true));
    // The lookup by path covers open files, so a closed one is no longer found by it.
    EXPECT_EQ(manager.IsFileAlreadyOpen(m_Nested), nullptr);
    // Closed, the nested item is still registered below the main one.
    EXPECT_TRUE(manager.HaveEnclosedFiles(*doc.GetFileItem()));
}

// The main window's side of an access check that fails: what it was told.
struct CAccessHost {
    static inline std::vector<std::string> s_Told;
    static LRESULT Handle(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR && lParam)
            s_Told.push_back(std::to_string(wParam) + " " + reinterpret_cast<const char*>(lParam));
        return 0;
    }
};

// A data file gone from its place: the check before a save the user asked
// for (backup on save) shows him the error; one he did not ask for tells
// the main window, with the failures in a row, which start again once the
// file is back.
TEST_F(Registry, AnAccessCheckOfAFileThatIsGoneTellsTheUserOrTheMainWindow)
{
    Write();
    HWND hHost = CreateMessageWindow(&CAccessHost::Handle);
    SetMainWindow(hHost);
    // The list is static and would otherwise still hold the reports of an earlier run.
    CAccessHost::s_Told.clear();
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Main));
        std::shared_ptr<CSaveLoad> file = Manager(doc).GetSaveLoad(doc.GetFileItem(), false);
        ASSERT_NE(file, nullptr);
        // Renaming takes the path away while the document stays open, so the check has to look at
        // the path and not at what it already holds open.
        ASSERT_EQ(rename(m_Main.c_str(), (m_Main + ".away").c_str()), 0);
        // Error 2 is ENOENT. The same text is expected on both ways, in the window message and in
        // the prompt.
        const std::string text = "Can't save " + m_Main +
                                 "\r\nThe file or directoty is not accessible\nError 2: No such file or directory";
        EXPECT_FALSE(file->CheckAccessToFile());
        EXPECT_FALSE(file->CheckAccessToFile());
        EXPECT_EQ(CAccessHost::s_Told, (std::vector<std::string>{"1 " + text, "2 " + text}));
        EXPECT_TRUE(m_Prompt.GetRecords().empty());
        // From here the failure goes to the prompt, and the main window's list has to stay at 2
        // entries.
        file->SetBackupOnSave(true);
        EXPECT_FALSE(file->CheckAccessToFile());
        EXPECT_EQ(CAccessHost::s_Told.size(), 2u);
        ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
        EXPECT_EQ(m_Prompt.GetRecords()[0].text, text);
        file->SetBackupOnSave(false);
        ASSERT_EQ(rename((m_Main + ".away").c_str(), m_Main.c_str()), 0);
        // One successful check ends the row of failures, so the next one is reported as 1 again
        // and not as 3.
        EXPECT_TRUE(file->CheckAccessToFile());
        ASSERT_EQ(rename(m_Main.c_str(), (m_Main + ".away").c_str()), 0);
        EXPECT_FALSE(file->CheckAccessToFile());
        EXPECT_EQ(CAccessHost::s_Told.back(), "1 " + text);
        // Put back so that the document is closed with its file in place.
        ASSERT_EQ(rename((m_Main + ".away").c_str(), m_Main.c_str()), 0);
    }
    SetMainWindow(nullptr);
    DestroyWindow(hHost);
}

TEST_F(Registry, AnItemOutsideTheTreeUsesTheCustomParentFileUntilThatGoes)
{
    Write();
    CDataFileDocument doc;
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    CSaveLoadManager& manager = Manager(doc);
    CNode* pLoose = doc.GetDocument().CreateNode(NT_TOPIC, false);
    ASSERT_NE(pLoose, nullptr);
    // Without a parent there is no data file to find, so the answer is null until a custom parent
    // is set.
    EXPECT_EQ(manager.GetSaveLoad(pLoose, false), nullptr);
    manager.SetCustomParentFile(pNested);
    EXPECT_EQ(manager.GetCustomParentFile(), pNested);
    // Both calls must give the same object and not merely an equal one: the loose item shares the
    // nested file's entry.
    EXPECT_EQ(manager.GetSaveLoad(pLoose, false), manager.GetSaveLoad(pNested, false));
    // An item in the tree keeps its own data file.
    EXPECT_EQ(manager.GetSaveLoad(doc.GetFileItem()->GetChildren(0).GetNode(0), false),
              manager.GetSaveLoad(doc.GetFileItem(), false));
    // Deleting the nested item must also clear the custom parent, or the manager would go on
    // pointing at an item no longer in the document.
    ASSERT_TRUE(doc.GetDocument().DeleteNode(pNested->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    EXPECT_EQ(manager.GetCustomParentFile(), nullptr);
    EXPECT_EQ(manager.GetSaveLoad(pLoose, false), nullptr);
    // Still outside the tree, the loose item is deleted by hand while its document exists.
    doc.GetDocument().DeleteNodeRaw(pLoose, false, true);
}

}  // namespace
