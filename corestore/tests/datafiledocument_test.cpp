// The front door of the model: a document with one data file, created,
// opened for edit or for inspection, saved, searched and let go.
#include "corestore/document/DataFileDocument.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/datafile/ZipBlock.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/DataFileItems.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "platform/fsutil/fsutil.h"
#include "tests/support/faultfs.h"
#include "corestore/tests/support/RawStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::FileExists;
using testsupport::ReadFile;

// Gives each test its own temporary folder and a path in it where no file exists yet. Tests that
// need a file call MakeFile first and then work with documents of their own.
class DataFileDocument : public ::testing::Test {
protected:
    DataFileDocument() : m_Folder(testsupport::MakeTempFolder("frontdoor")), m_Path(m_Folder + "/doc.wd3") {}

    // A file holding one topic "One", in the given version.
    CQBXID MakeFile(int nVersion = -1)
    {
        // The topic is added before Create, which writes what the document holds at that moment.
        // The document goes at the return, so the file is free when the caller opens it; only the
        // id outlives it.
        CDataFileDocument doc;
        CQBXID id = AddTopic(doc, doc.GetFileItem(), "One")->GetID();
        EXPECT_EQ(doc.Create(m_Path, nVersion), S_OK);
        return id;
    }

    // Stands in for the user for as long as the fixture lives and records what was asked, which
    // the tests of older files look at.
    ui::CScopedHeadlessPrompt m_Prompt;
    // Must stay declared before m_Path, which the constructor builds from it: members are
    // initialized in the order of their declaration.
    std::string m_Folder;
    std::string m_Path;
};

TEST_F(DataFileDocument, CreateNeverWritesOverAFileThatIsThere)
{
    testsupport::WriteFile(m_Path, "someone else's bytes");
    CDataFileDocument doc;
    AddTopic(doc, doc.GetFileItem(), "One");
    // The refusal must leave no trace: the bytes at the path are the same, and no .temp file stays
    // beside it.
    EXPECT_EQ(doc.Create(m_Path), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(ReadFile(m_Path), "someone else's bytes");
    EXPECT_FALSE(FileExists(m_Path + ".temp"));
}

TEST_F(DataFileDocument, ACreationTriedAgainReplacesWhatTheFailedOneLeft)
{
    CDataFileDocument doc;
    AddTopic(doc, doc.GetFileItem(), "One");
    {
        // The new file is in place, but the folder cannot be flushed.
        testsupport::CFailingFileSystem fs(1, testsupport::EFailure::Once, testsupport::EFileStep::SyncFolder);
        testsupport::CInstalledFileSystem installed(fs);
        // The failure may come back as a result or as an exception. Both are turned into one
        // failed HRESULT, so the test does not depend on which it is.
        HRESULT hr = S_OK;
        try {
            hr = doc.Create(m_Path);
        } catch (const CQBXException&) {
            hr = E_FAIL;
        }
        ASSERT_TRUE(FAILED(hr));
        // Makes sure that the folder flush was reached and failed once; otherwise the second
        // Create would prove nothing.
        ASSERT_EQ(fs.GetFailures(), 1);
    }
    ASSERT_TRUE(FileExists(m_Path));
    // The file is there now, as in the test above, but this object put it there itself and may
    // replace it. A different object gets the usual refusal for the same path.
    EXPECT_EQ(doc.Create(m_Path), S_OK);
    CDataFileDocument other;
    EXPECT_EQ(other.Create(m_Path), STG_E_FILEALREADYEXISTS) << "another object did not write it";
}

TEST_F(DataFileDocument, WhatWasNotSavedIsGoneAndTheFileIsFreeWhenTheObjectGoes)
{
    MakeFile();
    {
        // This document goes without Save or Close, so its destructor alone has to drop the change
        // and free the file.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        AddTopic(doc, doc.GetFileItem(), "never saved");
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // A file still held by someone else would open as read-only, so this shows that the first
    // object let go.
    EXPECT_FALSE(doc.GetFileItem()->IsFileReadOnly()) << "the first object still held the file";
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 1);
}

TEST_F(DataFileDocument, ASavedChangeComesBackInTheNextDocument)
{
    MakeFile();
    CQBXID id;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        // Only the id is kept, as the item itself goes with its document at the end of the block.
        id = AddTopic(doc, doc.GetFileItem(), "Two")->GetID();
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    CElement* pTwo = doc.Find(id);
    ASSERT_NE(pTwo, nullptr);
    EXPECT_EQ(pTwo->GetCaption(), "Two");
}

TEST_F(DataFileDocument, AClosedFileOpensAgainInTheSameObject)
{
    MakeFile();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, doc.GetFileItem(), "never saved");
    // Close empties the file item but leaves the item itself in the document, so GetFileItem can
    // still be used and the next Open fills it again.
    doc.Close();
    EXPECT_FALSE(doc.GetFileItem()->IsOpen());
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 0);
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 1);
}

// A complete save writes the whole file beside the old one and renames it
// over it; a save in place does not.
struct SavingCase {
    const char* name;
    CDataFileDocument::Saving saving;
    bool bRenamedOver;
};

void PrintTo(const SavingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Records the renames.
class CRenameRecorder : public testsupport::CFileSystemWrapper {
public:
    // Notes the call before passing it on, so a rename that fails is recorded as well.
    int Rename(const std::string& from, const std::string& to) override
    {
        m_Renames.push_back(from + " -> " + to);
        return CFileSystemWrapper::Rename(from, to);
    }
    std::vector<std::string> m_Renames;
};

class DataFileDocumentSaving : public DataFileDocument, public ::testing::WithParamInterface<SavingCase> {};

TEST_P(DataFileDocumentSaving, WritesTheChangeInPlaceOrAsANewFile)
{
    MakeFile();
    CQBXID id;
    // Declared outside the block because it is read after the document has gone. It is installed
    // only after Open, so that just the renames of the save are recorded, and taken out again
    // before the document is destroyed.
    CRenameRecorder fs;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        id = AddTopic(doc, doc.GetFileItem(), "Two")->GetID();
        testsupport::CInstalledFileSystem installed(fs);
        ASSERT_EQ(doc.Save(GetParam().saving), S_OK);
    }
    const std::string complete = m_Path + ".temp -> " + m_Path;
    // Looks for this one rename, doc.wd3.temp to doc.wd3, and ignores others. InPlace must not
    // make it, and Complete must.
    EXPECT_EQ(std::find(fs.m_Renames.begin(), fs.m_Renames.end(), complete) != fs.m_Renames.end(),
              GetParam().bRenamedOver);
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_NE(doc.Find(id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, DataFileDocumentSaving,
    ::testing::Values(SavingCase {"InPlace", CDataFileDocument::Saving::InPlace, false},
                      SavingCase {"Complete", CDataFileDocument::Saving::Complete, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileDocument, FindAnswersOnlyForItemsOfItsOwnFile)
{
    CQBXID one = MakeFile();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    CFileNode* pFile = doc.GetFileItem();
    // The file item can be found too, by its internal file id.
    EXPECT_EQ(doc.Find(pFile->GetInternalFileID()), pFile);
    ASSERT_NE(doc.Find(one), nullptr);
    EXPECT_EQ(doc.Find(one)->GetCaption(), "One");
    // An item below another data-file item of the tree is that file's.
    auto* pOther = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_FILE, false));
    // The second file item now hangs in the same tree, so a search by tree alone would find the
    // topic below it. Find must answer nullptr for it, as for an unknown id and for an empty one.
    pFile->AddNode(pOther);
    CElement* pInOther = AddTopic(doc, pOther, "in the other file");
    EXPECT_EQ(doc.Find(pInOther->GetID()), nullptr);
    CQBXID unknown;
    unknown.Create();
    EXPECT_EQ(doc.Find(unknown), nullptr);
    EXPECT_EQ(doc.Find(CQBXID()), nullptr);
}

// Opening a file of the older format, for edit or for inspection.
struct OldFileCase {
    const char* name;
    CDataFileDocument::Access access;
    CDataFileDocument::Questions questions;
    // Conversion is seen from outside by two signs that must agree: a .copy file beside the path,
    // and changed bytes at the path itself.
    bool bConverted;
    bool bAsked;
};

void PrintTo(const OldFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataFileDocumentOldFile : public DataFileDocument, public ::testing::WithParamInterface<OldFileCase> {};

TEST_P(DataFileDocumentOldFile, IsConvertedOnlyForEditAndAsksOnlyWhenTold)
{
    const OldFileCase& c = GetParam();
    // Written in version 1102, so opening it for edit calls for a conversion.
    CQBXID one = MakeFile(CSaveLoad::SV_1102);
    const std::string before = ReadFile(m_Path);
    // Drops whatever making the file may have recorded, so that the records below come from Open
    // alone.
    m_Prompt.Clear();
    CDataFileDocument doc(nullptr, c.access);
    ASSERT_TRUE(doc.Open(m_Path, c.questions));
    // The content must be readable in all the cases, converted or not.
    ASSERT_NE(doc.Find(one), nullptr);
    EXPECT_EQ(FileExists(m_Path + ".copy"), c.bConverted);
    EXPECT_EQ(ReadFile(m_Path) != before, c.bConverted);
    EXPECT_EQ(!m_Prompt.GetRecords().empty(), c.bAsked);
}

// The last case allows questions and still expects none: where nothing is converted there is
// nothing to ask. The second shows that DontAsk leaves out the question but not the conversion.
INSTANTIATE_TEST_SUITE_P(
    Opening, DataFileDocumentOldFile,
    ::testing::Values(OldFileCase {"EditAsking", CDataFileDocument::Access::Edit,
                                   CDataFileDocument::Questions::Ask, true, true},
                      OldFileCase {"EditWithoutAsking", CDataFileDocument::Access::Edit,
                                   CDataFileDocument::Questions::DontAsk, true, false},
                      OldFileCase {"InspectionWritesNothing", CDataFileDocument::Access::Inspect,
                                   CDataFileDocument::Questions::Ask, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileDocument, AFileOpenedForInspectionIsNotSaved)
{
    MakeFile();
    {
        // The first open settles the file's state streams.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
    }
    const std::string before = ReadFile(m_Path);
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(doc.Open(m_Path));
    EXPECT_TRUE(doc.GetFileItem()->IsFileReadOnly());
    // The tree in memory can still be changed; it is the save that refuses, and the file keeps its
    // bytes.
    AddTopic(doc, doc.GetFileItem(), "not saved");
    EXPECT_TRUE(FAILED(doc.Save()));
    EXPECT_EQ(ReadFile(m_Path), before);
}


// The file put in another's place, or changed by another writer, while the
// document let go of it between its uses: a save in place would write the
// document's changes into bytes it never read, so it fails and the file
// stays as the other left it. Put in its place while the document holds it
// (as qbx opens a file), the save would go into the file read, which no name
// reaches any more: it fails too.
struct UnderneathCase {
    const char* name;
    // Picks the access: true opens with Write and keeps the file open while it is changed, false
    // opens with Edit and releases the storage first.
    bool bHeld;
    // Does the change to the file at the path; returns the caption of a
    // topic the file holds afterwards.
    std::function<std::string(const std::string& path, const std::string& folder)> change;
};

// Makes a complete data file under another name and renames it over the path. The path then leads
// to a different file, while a document that has the old one open still reads and writes the old
// one.
std::string PutAnotherDataFileAt(const std::string& path, const std::string& folder)
{
    const std::string other = folder + "/other.wd3";
    CDataFileDocument doc;
    AddTopic(doc, doc.GetFileItem(), "Other's");
    EXPECT_EQ(doc.Create(other), S_OK);
    EXPECT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    return "Other's";
}

const UnderneathCase kUnderneathCases[] = {
    {"replacedByAnotherDataFile", false, PutAnotherDataFileAt},
    {"heldWhileReplacedByAnotherDataFile", true, PutAnotherDataFileAt},
    {"changedByAnotherWriter", false,
     [](const std::string& path, const std::string&) {
         // Here the file at the path stays the same one and only its content changes, so comparing
         // which file it is would not be enough to notice.
         CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
         EXPECT_TRUE(doc.Open(path));
         AddTopic(doc, doc.GetFileItem(), "Theirs");
         EXPECT_EQ(doc.Save(), S_OK);
         return std::string("Theirs");
     }},
};

class DataFileDocumentUnderneath : public DataFileDocument, public ::testing::WithParamInterface<UnderneathCase> {};

TEST_P(DataFileDocumentUnderneath, ASaveInPlaceFailsAndLeavesTheOthersFile)
{
    MakeFile();
    CDataFileDocument doc(nullptr, GetParam().bHeld ? CDataFileDocument::Access::Write : CDataFileDocument::Access::Edit);
    ASSERT_TRUE(doc.Open(m_Path));
    if (!GetParam().bHeld) {
        // Lets go of the file without closing the document, whose items stay in memory. The
        // assertion after it makes sure that the change below really meets a file nobody holds.
        doc.GetSaveLoad().ReleaseStorage(false);
        ASSERT_FALSE(doc.GetSaveLoad().IsStorageOpen());
    }
    AddTopic(doc, doc.GetFileItem(), "Mine");
    const std::string theirs = GetParam().change(m_Path, m_Folder);
    // Read after the change, since the other's bytes are what must survive the save.
    const std::string before = ReadFile(m_Path);
    HRESULT hr = S_OK;
    try {
        hr = doc.Save();
    } catch (const CQBXException&) {
        hr = E_FAIL;
    }
    EXPECT_TRUE(FAILED(hr));
    // Compared inside EXPECT_TRUE, so a failure prints the message and not two whole binary files.
    EXPECT_TRUE(ReadFile(m_Path) == before) << "the save wrote into a file it did not read";
    // The two are "One" from the file and "Mine", so the user's work is still there after the
    // failed save.
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 2) << "the document keeps its items";

    CDataFileDocument after(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(after.Open(m_Path));
    std::vector<std::string> captions;
    // Collects the captions directly below the file item. After a replacement that is "Other's"
    // alone; after the other writer's save it is "One" and "Theirs". "Mine" must be in neither.
    for (long i = 0; i < after.GetFileItem()->GetChildrenCount(0); ++i)
        captions.push_back(dynamic_cast<CElement*>(after.GetFileItem()->GetNode(i, 0))->GetCaption());
    EXPECT_NE(std::find(captions.begin(), captions.end(), theirs), captions.end());
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Mine"), captions.end());
    EXPECT_TRUE(after.CheckContents().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileDocumentUnderneath, ::testing::ValuesIn(kUnderneathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The document's own saves, in place and complete, between which it lets go
// of the file, are not taken for another's change.
TEST_F(DataFileDocument, SavesBetweenReleasesOfTheFileGoOn)
{
    MakeFile();
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path));
    // The order matters: the complete save puts a new file at the path, and the save in place
    // after it must know that file as the document's own.
    const CDataFileDocument::Saving savings[] = {CDataFileDocument::Saving::InPlace,
                                                 CDataFileDocument::Saving::Complete,
                                                 CDataFileDocument::Saving::InPlace};
    std::vector<CQBXID> ids;
    for (CDataFileDocument::Saving saving : savings) {
        // Released before each save, so each one has to open the file again and decide whether it
        // is still the one the document knows.
        doc.GetSaveLoad().ReleaseStorage(false);
        ids.push_back(AddTopic(doc, doc.GetFileItem(), "Saved")->GetID());
        EXPECT_EQ(doc.Save(saving), S_OK);
    }
    doc.Close();
    CDataFileDocument after(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(after.Open(m_Path));
    // Looks for all three topics, so a save that succeeded but dropped an earlier one would be
    // noticed.
    for (const CQBXID& id : ids)
        EXPECT_NE(after.Find(id), nullptr);
}

// A complete save renames a whole new file over the path: where another
// program put its own file there since the document read it, the other's
// file would be lost without a word, so the save fails as one in place
// does. The document's own saves (complete, or as another file) are no
// such change.
enum class Holding {
    Released,                // let go before the change, as the desktop does when idle
    ReleasedAfterTheChange,  // held while the change is made, let go after it
    Held,                    // written as qbx does: held from Open to Close
};

struct CompleteSaveCase {
    const char* name;
    Holding holding;
    // Does the change; returns the path the complete save then writes.
    std::function<std::string(CDataFileDocument& doc, const std::string& path, const std::string& folder)> change;
    // Whether the complete save is expected to succeed. If not, the file at the path must keep its
    // bytes.
    bool bSaved;
};

void PrintTo(const CompleteSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Does for a complete save what PutAnotherDataFileAt does above. It returns the path unchanged, as
// that is still where the document would save.
std::string PutAnotherDataFile(CDataFileDocument&, const std::string& path, const std::string& folder)
{
    const std::string other = folder + "/other.wd3";
    CDataFileDocument doc;
    AddTopic(doc, doc.GetFileItem(), "Other's");
    EXPECT_EQ(doc.Create(other), S_OK);
    EXPECT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    return path;
}

// Here the new file at the path comes from the document itself, so the next complete save must not
// take it for a stranger's.
std::string SaveCompletelyFirst(CDataFileDocument& doc, const std::string& path, const std::string&)
{
    AddTopic(doc, doc.GetFileItem(), "Earlier");
    EXPECT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    return path;
}

// Four cases are refused and three are saved. What decides is who put the file there, not when the
// document let go of it: replacing before and after the release are both refused, and the
// document's own saves pass held or released.
const CompleteSaveCase kCompleteSaveCases[] = {
    {"releasedThenReplacedByAnotherDataFile", Holding::Released, PutAnotherDataFile, false},
    {"replacedByAnotherDataFileThenReleased", Holding::ReleasedAfterTheChange, PutAnotherDataFile, false},
    {"releasedThenReplacedByAFileOfAnotherKind", Holding::Released,
     [](CDataFileDocument&, const std::string& path, const std::string& folder) {
         // This one is no data file at all, so the save cannot count on finding a header in it to
         // compare.
         const std::string other = folder + "/notes.txt";
         testsupport::WriteFile(other, "a note of another program");
         EXPECT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         return path;
     },
     false},
    {"heldWhileReplacedByAnotherDataFile", Holding::Held, PutAnotherDataFile, false},
    {"afterItsOwnCompleteSave", Holding::Released, SaveCompletelyFirst, true},
    {"heldAfterItsOwnCompleteSave", Holding::Held, SaveCompletelyFirst, true},
    {"afterSaveAsToANewPath", Holding::Released,
     [](CDataFileDocument& doc, const std::string&, const std::string& folder) {
         // Saving under another name moves the document to copy.wd3. The next complete save
         // belongs there, and the file at the old path must not be touched.
         const std::string copy = folder + "/copy.wd3";
         AddTopic(doc, doc.GetFileItem(), "Earlier");
         EXPECT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveFileAs(doc.GetFileItem(), copy.c_str(), -1));
         return copy;
     },
     true},
};

class DataFileDocumentCompleteSave : public DataFileDocument,
                                     public ::testing::WithParamInterface<CompleteSaveCase> {};

TEST_P(DataFileDocumentCompleteSave, NeverWritesOverAFileItDidNotRead)
{
    const CompleteSaveCase& c = GetParam();
    MakeFile();
    CDataFileDocument doc(nullptr, c.holding == Holding::Held ? CDataFileDocument::Access::Write
                                                              : CDataFileDocument::Access::Edit,
                          CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(doc.Open(m_Path));
    if (c.holding == Holding::Released)
        doc.GetSaveLoad().ReleaseStorage(false);
    const std::string target = c.change(doc, m_Path, m_Folder);
    // Released again even if that was done before the change, because a change that saves through
    // the document may have opened the storage once more. The check after it pins down the state
    // in which the save starts.
    if (c.holding != Holding::Held)
        doc.GetSaveLoad().ReleaseStorage(false);
    EXPECT_EQ(doc.GetSaveLoad().IsStorageOpen(), c.holding == Holding::Held);
    CElement* pMine = AddTopic(doc, doc.GetFileItem(), "Mine");
    const CQBXID mine = pMine->GetID();
    // Counted rather than fixed, as the cases differ: "One" and "Mine" make 2, and with "Earlier"
    // it is 3.
    const long nItems = doc.GetFileItem()->GetChildrenCount(0);
    // Taken from the original path even where the save goes elsewhere, since in the case of a new
    // path that old file must stay as it is.
    const std::string before = ReadFile(m_Path);
    HRESULT hr = S_OK;
    try {
        hr = doc.Save(CDataFileDocument::Saving::Complete);
    } catch (const CQBXException&) {
        hr = E_FAIL;
    }
    if (!c.bSaved) {
        EXPECT_TRUE(FAILED(hr));
        EXPECT_TRUE(ReadFile(m_Path) == before) << "the other program's file was written over";
        EXPECT_FALSE(FileExists(m_Path + ".temp"));
        EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), nItems) << "the document keeps its items";
        // A released document has only its items in memory, so it stops here with the change still
        // marked as unsaved. A held one goes on below, because it could save beside the path.
        if (c.holding != Holding::Held) {
            EXPECT_TRUE(pMine->IsDirty()) << "the change is still to be saved";
            return;
        }
        // The file still held was read whole: the changes went beside the
        // other program's file, under a free name the document now has.
        EXPECT_EQ(doc.GetSaveLoad().GetFailure(), CSaveLoad::Failure::Replaced);
        // The save failed for the path asked for, but the file item now names a new file in the
        // same folder. The document is closed before that file is opened to look for "Mine" in it.
        const std::string beside = doc.GetFileItem()->GetFilePath();
        EXPECT_NE(beside, m_Path);
        EXPECT_EQ(fsutil::FolderOf(beside), fsutil::FolderOf(m_Path));
        doc.Close();
        CDataFileDocument kept(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
        ASSERT_TRUE(kept.Open(beside));
        EXPECT_NE(kept.Find(mine), nullptr);
        EXPECT_TRUE(kept.CheckContents().empty());
        return;
    }
    ASSERT_EQ(hr, S_OK);
    if (target != m_Path) {
        EXPECT_TRUE(ReadFile(m_Path) == before) << "a save under another name wrote the old file";
    }
    doc.Close();
    CDataFileDocument after(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    // Opens what the save wrote, which is the copy where the document moved and the original path
    // otherwise.
    ASSERT_TRUE(after.Open(target));
    EXPECT_NE(after.Find(mine), nullptr);
    EXPECT_EQ(after.GetFileItem()->GetChildrenCount(0), nItems);
    EXPECT_TRUE(after.CheckContents().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileDocumentCompleteSave, ::testing::ValuesIn(kCompleteSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Renames a file made beforehand over the path as the complete save makes
// its new file beside it: another program's file put there meanwhile.
class CRenameInWhileSaving : public testsupport::CFileSystemWrapper {
public:
    CRenameInWhileSaving(std::string other, std::string path) : m_Other(std::move(other)), m_Path(std::move(path)) {}
    // Creating the .temp file marks the moment: the save has begun, but its rename over the path
    // is still to come. A check made only at the start of the save would miss the file put there
    // now.
    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        if (path == m_Path + ".temp" && !m_bRenamed) {
            // Set first, so the swap happens once even if the .temp file is created again. The
            // rename goes through Real() and so passes by this wrapper.
            m_bRenamed = true;
            EXPECT_EQ(Real().Rename(m_Other, m_Path), 0);
        }
        return CFileSystemWrapper::Create(path, mode, file);
    }
    // Tests assert this, for without the swap their other checks would pass for the wrong reason.
    bool m_bRenamed = false;

private:
    std::string m_Other, m_Path;
};

// Another program's data file, made beside the file; its bytes.
std::string MakeOthersFile(const std::string& other)
{
    CDataFileDocument theirs;
    AddTopic(theirs, theirs.GetFileItem(), "Other's");
    EXPECT_EQ(theirs.Create(other), S_OK);
    return ReadFile(other);
}

TEST_F(DataFileDocument, AFileRenamedInWhileACompleteSaveWritesIsNotWrittenOver)
{
    MakeFile();
    const std::string other = m_Folder + "/other.wd3";
    const std::string theirs = MakeOthersFile(other);
    // Write access keeps the file held from Open on, so the swap happens under a document that has
    // the old file open.
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, doc.GetFileItem(), "Mine");
    HRESULT hr = S_OK;
    {
        CRenameInWhileSaving fs(other, m_Path);
        testsupport::CInstalledFileSystem installed(fs);
        try {
            hr = doc.Save(CDataFileDocument::Saving::Complete);
        } catch (const CQBXException&) {
            hr = E_FAIL;
        }
        // Checked inside the block, while the wrapper still exists.
        ASSERT_TRUE(fs.m_bRenamed);
    }
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(ReadFile(m_Path) == theirs) << "the other program's file was written over";
    EXPECT_FALSE(FileExists(m_Path + ".temp"));
    EXPECT_EQ(doc.GetFileItem()->GetChildrenCount(0), 2) << "the document keeps its items";
    // After the failure the document cannot rely on what the file at the path holds, so a save of
    // changes alone would not be enough.
    EXPECT_TRUE(doc.GetSaveLoad().IsForceCompleteSave()) << "the next save writes everything again";
}

// Another writer of the file tries its add when the confidential copy is in
// place, before the file is written back under its own name.
class CWriterAfterTheCopy : public testsupport::CFileSystemWrapper {
public:
    CWriterAfterTheCopy(std::string copy, std::string path) : m_Copy(std::move(copy)), m_Path(std::move(path)) {}
    // Arms the writer only once a rename onto the copy's name has succeeded. RenameNew does the
    // same, so it does not matter which of the two puts the copy in place.
    int Rename(const std::string& from, const std::string& to) override
    {
        const int error = CFileSystemWrapper::Rename(from, to);
        m_bArmed = m_bArmed || (error == 0 && to == m_Copy);
        return error;
    }
    int RenameNew(const std::string& from, const std::string& to) override
    {
        const int error = CFileSystemWrapper::RenameNew(from, to);
        m_bArmed = m_bArmed || (error == 0 && to == m_Copy);
        return error;
    }
    // Opening the path, or creating the .temp file beside it, is a sign that the write back has
    // begun. The other writer tries just before that call goes through.
    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        if (path == m_Path)
            Write();
        return CFileSystemWrapper::Open(path, mode, file);
    }
    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        if (path == m_Path + ".temp")
            Write();
        return CFileSystemWrapper::Create(path, mode, file);
    }

    // Tells that the other writer made its try, not that it succeeded; m_bOtherSaved tells that.
    bool m_bWritten = false;
    bool m_bOtherSaved = false;
    CQBXID m_Added;

private:
    void Write()
    {
        if (!m_bArmed || m_bWritten)
            return;
        // Must be set before the document below opens the path: that Open comes through this same
        // file system and would otherwise call Write again without end.
        m_bWritten = true;
        CDataFileDocument other(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
        // While the first document still holds the file this is expected to fail or to give no
        // save, and m_bOtherSaved then stays false.
        if (!other.Open(m_Path))
            return;
        m_Added = AddTopic(other, other.GetFileItem(), "Another writer's")->GetID();
        m_bOtherSaved = other.Save() == S_OK;
        other.Close();
    }

    std::string m_Copy, m_Path;
    bool m_bArmed = false;
};

// A copy without confidential content is made under another name, then the
// file is written again under its own: the file stays this document's from
// before the copy until it is written back, so that no other writer's add
// is lost in between, and a file put at its path meanwhile is never written
// over.
TEST_F(DataFileDocument, AConfidentialCopyWritesBackOnlyOverTheFileItRead)
{
    MakeFile();
    const std::string copy = m_Folder + "/copy.wd3";
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(doc.Open(m_Path));
    const CQBXID mine = AddTopic(doc, doc.GetFileItem(), "Mine")->GetID();
    bool bOk = false;
    CQBXID added;
    bool bOtherSaved = false;
    {
        CWriterAfterTheCopy fs(copy, m_Path);
        testsupport::CInstalledFileSystem installed(fs);
        bOk = doc.GetSaveLoad().SaveConfidential(copy, -1);
        ASSERT_TRUE(fs.m_bWritten);
        // Copied out because the wrapper ends with the block, and the checks come after the real
        // file system is back.
        added = fs.m_Added;
        bOtherSaved = fs.m_bOtherSaved;
    }
    EXPECT_TRUE(FileExists(copy));
    EXPECT_TRUE(bOk);
    EXPECT_FALSE(bOtherSaved) << "another writer came in between the two saves";
    doc.Close();
    CDataFileDocument after(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(after.Open(m_Path));
    EXPECT_NE(after.Find(mine), nullptr);
    // Does not run when the check above holds. If another writer did get in, this tells further
    // whether its add was lost.
    if (bOtherSaved) {
        EXPECT_NE(after.Find(added), nullptr) << "the other writer's add was lost";
    }
    EXPECT_TRUE(after.CheckContents().empty());
}

TEST_F(DataFileDocument, AFileRenamedInBeforeAConfidentialCopyIsWrittenBackIsKept)
{
    MakeFile();
    const std::string other = m_Folder + "/other.wd3";
    const std::string copy = m_Folder + "/copy.wd3";
    const std::string theirs = MakeOthersFile(other);
    CDataFileDocument doc(nullptr, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(doc.Open(m_Path));
    AddTopic(doc, doc.GetFileItem(), "Mine");
    // The copy's own first save then has nothing to write.
    ASSERT_EQ(doc.Save(), S_OK);
    {
        // The wrapper waits for doc.wd3.temp. With the document saved beforehand, that file is
        // first created by the write back, when the copy has already been made.
        CRenameInWhileSaving fs(other, m_Path);
        testsupport::CInstalledFileSystem installed(fs);
        EXPECT_FALSE(doc.GetSaveLoad().SaveConfidential(copy, -1));
        ASSERT_TRUE(fs.m_bRenamed);
    }
    // The copy is finished although the call as a whole answers false: only the write back was
    // refused.
    EXPECT_TRUE(FileExists(copy));
    EXPECT_TRUE(ReadFile(m_Path) == theirs) << "the other program's file was written over";
    EXPECT_FALSE(FileExists(m_Path + ".temp"));
}

// What the document keeps of its items besides the tree: the lists of
// deliveries, e-mail containers, reports and recycle bins, and the
// summaries every item keeps of what lies below it.
struct SKept {
    // Captions rather than pointers, so two documents can be compared. Sorted sets leave out the
    // order of the lists, and multisets keep an item that was listed twice from passing as one.
    std::multiset<std::string> deliveries, containers, reports, bins;
    // Keyed by caption, so an item needs a caption of its own: a second one of the same name would
    // replace the first one's entry.
    std::map<std::string, std::string> summaries;
};

std::string CaptionOf(const CNode* pNode)
{
    // The cast gives null for a null node as well as for one that is no CElement. Both become "?",
    // which then shows up as a difference between the lists.
    auto* pElement = dynamic_cast<const CElement*>(pNode);
    return pElement ? pElement->GetCaption() : std::string("?");
}

void CollectSummaries(const CElement* pItem, SKept& kept)
{
    // One line of text for each item, such as "2 lock 1 unread 1 new 1", so a mismatch prints
    // readably. The recursion begins at the item given, so the file item's own summary is
    // included.
    kept.summaries[pItem->GetCaption()] = std::to_string(pItem->HasTodoLevel()) + " lock " +
                                          std::to_string(pItem->HasLockFromDel()) + " unread " +
                                          std::to_string(pItem->GetUnreadMailCount()) + " new " +
                                          std::to_string(pItem->HasNewMail());
    for (int i = 0; i < pItem->GetChildrenCount(0); ++i)
        CollectSummaries(dynamic_cast<const CElement*>(pItem->GetNode(i, 0)), kept);
}

SKept KeptOf(CDataFileDocument& doc)
{
    SKept kept;
    const CQBX& qbx = doc.GetDocument();
    for (const CNode* pNode : qbx.GetDeliveries())
        kept.deliveries.insert(CaptionOf(pNode));
    for (const CNode* pNode : qbx.GetEMailContainers())
        kept.containers.insert(CaptionOf(pNode));
    CNodeIDList reports;
    // Reports come as ids and not as nodes, so each is looked up before its caption can be taken.
    doc.GetDocument().GetReportNodeIDs(reports);
    for (const CQBXID& id : reports)
        kept.reports.insert(CaptionOf(qbx.GetNodeByID(id, false, true)));
    for (const CNode* pBin : doc.GetDocument().GetDeletionMgr()->GetRecycleBins())
        kept.bins.insert(CaptionOf(pBin));
    CollectSummaries(doc.GetFileItem(), kept);
    return kept;
}

CElement* AddItem(CDataFileDocument& doc, CNode* pParent, NODETYPE type, const std::string& caption)
{
    auto* pItem = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(type, false));
    pItem->SetCaption(caption);
    pParent->AddNode(pItem);
    return pItem;
}

class LoadedLists : public DataFileDocument, public ::testing::WithParamInterface<int> {};

TEST_P(LoadedLists, AreThoseOfTheItemsInsertedOneByOne)
{
    SKept made;
    {
        CDataFileDocument doc;
        CElement* pTopic = AddItem(doc, doc.GetFileItem(), NT_TOPIC, "topic");
        AddItem(doc, pTopic, NT_DELIVERY, "delivery");
        AddItem(doc, pTopic, NT_GROUP_DELIVERY, "group");
        AddItem(doc, doc.GetFileItem(), NT_EMAIL_FILTER, "filter");
        AddItem(doc, pTopic, NT_REPORT, "report");
        CElement* pBin = AddItem(doc, doc.GetFileItem(), NT_RECYCLE, "bin");
        // Put in the bin with a higher level than the one below "topic". How the bin and the file
        // item count it is not stated here, only that a load must arrive at the same.
        AddItem(doc, pBin, NT_TOPIC, "trashed")->SetTodoLevel(3);
        // Sits two levels below "topic", so its values have to pass through "middle" to be seen
        // there. They are set after the item is inserted, so the summaries are brought up to date
        // change by change.
        CElement* pDeep = AddItem(doc, AddItem(doc, pTopic, NT_TOPIC, "middle"), NT_NOTE, "deep");
        pDeep->SetTodoLevel(2);
        pDeep->SetLockedForDelete(true);
        pDeep->SetNewMail(true);
        AddItem(doc, pTopic, NT_NOTE, "unread")->SetWasRead(false);
        ASSERT_EQ(doc.Create(m_Path, GetParam()), S_OK);
        made = KeptOf(doc);
    }
    // Guards the comparisons below, which two empty results would also pass. "topic" has level 2,
    // the lock and the new mail from "deep", and the unread mail from the note "unread".
    ASSERT_EQ(made.deliveries.size(), 2u);
    ASSERT_EQ(made.summaries.at("topic"), "2 lock 1 unread 1 new 1");
    CDataFileDocument doc;
    // Attached before Open and detached after Close, so it sees the events of both.
    testsupport::CEventContractChecker checker(doc.GetDocument());
    // The file in version 1102 would bring up the question about converting it; DontAsk lets both
    // versions run through the same code.
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    SKept loaded = KeptOf(doc);
    EXPECT_EQ(loaded.deliveries, made.deliveries);
    EXPECT_EQ(loaded.containers, made.containers);
    EXPECT_EQ(loaded.reports, made.reports);
    EXPECT_EQ(loaded.bins, made.bins);
    EXPECT_EQ(loaded.summaries, made.summaries);
    doc.Close();
    checker.Detach();
    EXPECT_TRUE(doc.GetDocument().GetDeliveries().empty()) << "closing takes them out again";
    EXPECT_TRUE(doc.GetDocument().GetDeletionMgr()->GetRecycleBins().empty());
}

// A test name cannot hold a minus sign, so -1 becomes "newest" and 1102 becomes "v1102".
INSTANTIATE_TEST_SUITE_P(Versions, LoadedLists, ::testing::Values(-1, 1102),
                         [](const auto& info) { return info.param < 0 ? std::string("newest") : "v" + std::to_string(info.param); });

}  // namespace

namespace {

// A file large enough that its tree is zipped in many segments: topics of
// sub-topics, and a note with a text below the first topic.
constexpr int kSegmentTopics = 100;
// 100 topics of 80 items make 8000 items. The number also serves as an index: the note is added
// after items 0 to 79 of the first topic and so is its child 80.
constexpr int kSegmentItems = 80;

struct SegmentEdit {
    const char* name;
    std::function<void(CDataFileDocument&)> edit;
};

void PrintTo(const SegmentEdit& edit, std::ostream* pOut)
{
    *pOut << edit.name;
}

// Both indexes count from 0 in the present order of the tree, so an edit should fetch its item
// before it moves or deletes anything in front of it.
CElement* ItemAt(CDataFileDocument& doc, int nTopic, int nItem)
{
    return dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(nTopic, 0)->GetNode(nItem, 0));
}

const SegmentEdit kSegmentEdits[] = {
    {"caption", [](CDataFileDocument& doc) { ItemAt(doc, 5, 7)->SetCaption("a caption changed"); }},
    {"add", [](CDataFileDocument& doc) { AddTopic(doc, doc.GetFileItem()->GetNode(9, 0), "added at the end"); }},
    {"delete",
     [](CDataFileDocument& doc) {
         // A failed assertion leaves only this function, not the test. The test then stops by
         // itself, because the content has not changed.
         ASSERT_TRUE(doc.GetDocument().DeleteNode(ItemAt(doc, 12, 3)->GetID(), false, true,
                                                  static_cast<Undo::UndoAction>(0)));
     }},
    {"deleteTopicWithItsItems",
     [](CDataFileDocument& doc) {
         ASSERT_TRUE(doc.GetDocument().DeleteNode(doc.GetFileItem()->GetNode(20, 0)->GetID(), false, true,
                                                  static_cast<Undo::UndoAction>(0)));
     }},
    {"move",
     [](CDataFileDocument& doc) {
         ASSERT_NE(doc.GetFileItem()->GetNode(30, 0)->MoveNode(0, ItemAt(doc, 3, 4)), nullptr);
     }},
    {"noteText",
     [](CDataFileDocument& doc) {
         auto* pNote = dynamic_cast<CNoteNode*>(ItemAt(doc, 0, kSegmentItems));
         ASSERT_NE(pNote, nullptr);
         pNote->SetPlainText("the note's new text");
     }},
};

class SegmentedTreeSave : public DataFileDocument, public ::testing::WithParamInterface<SegmentEdit> {
protected:
    // The document goes at the end, so the file can be opened, or removed and made anew, right
    // afterwards.
    void MakeBigFile()
    {
        // A file made before is made again, not refused.
        std::remove(m_Path.c_str());
        CDataFileDocument doc;
        for (int t = 0; t < kSegmentTopics; ++t) {
            CElement* pTopic = AddTopic(doc, doc.GetFileItem(), "Topic " + std::to_string(t));
            for (int i = 0; i < kSegmentItems; ++i)
                AddTopic(doc, pTopic, "Item " + std::to_string(i) + " of topic " + std::to_string(t) +
                                          ", with words enough to fill a record");
        }
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("the note");
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "line " + std::to_string(i) + " of the note\r";
        pNote->SetPlainText(text);
        // Has to come after the loop, as the note is looked up later by its place behind the
        // items.
        doc.GetFileItem()->GetNode(0, 0)->AddNode(pNote);
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }

    // The outline and the note's text.
    static std::string Content(CDataFileDocument& doc)
    {
        // A missing note becomes a text of its own, so losing it shows as a difference instead of
        // ending in a null pointer.
        auto* pNote = dynamic_cast<CNoteNode*>(ItemAt(doc, 0, kSegmentItems));
        return testsupport::Outline(doc) + "|" + (pNote ? pNote->GetPlainText() : "no note");
    }
};

// A save after an edit deflates only the segments of the tree the edit
// reached, the rest taken from what the load read; yet the stored tree is
// byte for byte what a full encode of its content makes, any zlib reader
// reads it whole, and the file opens again with the edit and all else.
TEST_P(SegmentedTreeSave, StoresWhatAFullEncodeMakesAndDeflatesOnlyWhatChanged)
{
    // Where segments end follows the items' random identifiers: a file
    // with too few to tell reuse from a full deflate is made again.
    auto segmentsLoaded = [this] {
        // Opens the file just to count. The answer is 0 if it does not open or keeps no segments,
        // which leads to another try like a count that is too small.
        CDataFileDocument doc;
        const auto& pLoaded = doc.Open(m_Path) ? doc.GetSaveLoad().GetTreeSegments() : nullptr;
        return pLoaded ? pLoaded->GetCount() : 0;
    };
    MakeBigFile();
    // At most 20 more files are made. If none has 5 segments, the assertion on the count below
    // ends the test.
    for (int nTry = 0; nTry < 20 && segmentsLoaded() < 5; ++nTry)
        MakeBigFile();
    std::string saved;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        // A copy of the shared pointer and not a reference, so the segments of the load stay
        // available for comparison after the save has set its own.
        const std::shared_ptr<const CZipSegments> pLoaded = doc.GetSaveLoad().GetTreeSegments();
        ASSERT_NE(pLoaded, nullptr);
        ASSERT_GE(pLoaded->GetCount(), 5u);
        const std::string before = Content(doc);
        GetParam().edit(doc);
        saved = Content(doc);
        ASSERT_NE(saved, before);
        ASSERT_EQ(doc.Save(), S_OK);
        const std::shared_ptr<const CZipSegments> pSaved = doc.GetSaveLoad().GetTreeSegments();
        ASSERT_NE(pSaved, nullptr);
        const std::size_t nTaken = pSaved->CountTakenFrom(*pLoaded);
        // At most 4 segments of the load may go unused: of 12, at least 8 must be taken over.
        // Adding 4 on the left avoids a subtraction that would wrap around for unsigned counts
        // below 4.
        EXPECT_GE(nTaken + 4, pLoaded->GetCount()) << "taken from the load";
        // At least one new segment is required in all the cases, the change of the note's text
        // included. With 13 saved and 10 taken over, 3 are new, within the limit of 4.
        EXPECT_GE(pSaved->GetCount() - nTaken, 1u) << "deflated anew";
        EXPECT_LE(pSaved->GetCount() - nTaken, 4u) << "deflated anew";
    }
    const std::string stream = testsupport::ReadRawStream(m_Path, "TREE");
    // Makes sure that there is something left after the two steps of 4 bytes that are skipped, one
    // here and one before the zlib data.
    ASSERT_GT(stream.size(), 8u);
    const std::vector<BYTE> stored(stream.begin() + 4, stream.end());
    CRowBytes inflated;
    ASSERT_TRUE(UnZip(stored.data(), static_cast<unsigned long>(stored.size()), inflated));
    // Decoding and encoding again starts from the content alone, without segments from a load.
    // Equal bytes mean that reuse leaves no trace in the file.
    EXPECT_TRUE(CTreeSerializer::EncodeTree(CTreeSerializer::DecodeTree(stored)) == stored)
        << "the bytes of a full encode";
    const std::string zlibFile = m_Folder + "/tree.zlib";
    // Leaves out the 4 bytes in front of the zlib data, which a plain zlib reader would not
    // accept.
    testsupport::WriteFile(zlibFile, std::string(stored.begin() + 4, stored.end()));
    std::string output;
    // Python's zlib serves as the independent reader. It raises on damaged or incomplete data,
    // which ends the process with a code other than 0, and the output is then shown with the
    // failure.
    EXPECT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys, zlib\n"
                                       "open(sys.argv[1] + '.out', 'wb').write(zlib.decompress(open(sys.argv[1], 'rb').read()))",
                                       zlibFile},
                                      &output),
              0)
        << output;
    EXPECT_TRUE(ReadFile(zlibFile + ".out") ==
                std::string(reinterpret_cast<const char*>(inflated.GetBuffer()), inflated.GetBufferSize()));
    // The document that saved went with its block, so this one reads what is in the file and
    // nothing left in memory.
    CDataFileDocument reopened;
    ASSERT_TRUE(reopened.Open(m_Path));
    EXPECT_TRUE(Content(reopened) == saved);
}

TEST_F(DataFileDocument, OnlyADocumentThatMaySaveKeepsItsTreesDeflatedSegments)
{
    MakeFile();
    for (auto access : {CDataFileDocument::Access::Edit, CDataFileDocument::Access::Inspect}) {
        CDataFileDocument doc(nullptr, access, CDataFileDocument::Reports::ToCaller);
        ASSERT_TRUE(doc.Open(m_Path));
        const std::shared_ptr<const CZipSegments>& pKept = doc.GetSaveLoad().GetTreeSegments();
        // Compares two truths: segments are there exactly when the access is Edit. A document
        // opened for inspection never saves, so keeping them would only cost memory.
        EXPECT_EQ(pKept != nullptr && pKept->GetCount() > 0, access == CDataFileDocument::Access::Edit);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, SegmentedTreeSave, ::testing::ValuesIn(kSegmentEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
