// An item deleted for good leaves the file's storage with the next save of
// the tree, in the same transaction: a file closed without saving, or whose
// waiting changes were committed, still holds the content of every item its
// stored tree lists, and a deletion undone before the save keeps the content
// of an item that was never loaded. An item taken out and kept for undo
// (a cut, an undone insertion) leaves as a deleted one does.
#include "corestore/datafile/QBXStorage.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/UndoManager.h"

#include "corestore/tests/support/DataFileItems.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::Outline;

enum class After { CloseWithoutSaving, CommitWaitingChanges, Save, UndoThenSave, ConfidentialCopy };

// The names of the item streams in the file's storage that its stream map
// does not hand to any item: bytes no reader reaches again.
std::vector<std::string> OrphanItemStreams(CDataFileDocument& doc, const std::string& path)
{
    std::set<std::string> named;
    for (const auto& [id, number] : doc.GetSaveLoad().GetStreamNameDispatcher().GetEntries())
        named.insert(CQBXStreamNameDispatcher::FormatName(number));
    const std::u16string wide = Utf8ToUtf16(path);
    IStorage* pRaw = nullptr;
    if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pRaw)))
        return {"(the file cannot be opened)"};
    CComPtr<IStorage> pStorage;
    pStorage.Attach(pRaw);
    std::vector<std::string> orphans;
    for (CStorageElementItr it(pStorage); it.IsValid(); it.Next()) {
        const std::string name = it.GetName();
        if (it.GetType() == STGTY_STREAM && !name.empty() &&
            name.find_first_not_of("0123456789") == std::string::npos && !named.count(name))
            orphans.push_back(name);
    }
    return orphans;
}

struct DeletedRow {
    const char* name;
    After after;
    bool noteStays;   // the note is in the file read afterwards
};

class StreamsTest : public ::testing::Test {
protected:
    StreamsTest() : m_Folder(testsupport::MakeTempFolder("deletedstreams")), m_Path(m_Folder + "/main.wd3") {}

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
};

class DeletedStreams : public StreamsTest, public ::testing::WithParamInterface<DeletedRow> {};

TEST_P(DeletedStreams, TheStoredTreesItemsKeepTheirContent)
{
    const DeletedRow& row = GetParam();
    const std::string text = "The ledger of the north shed, page one.";
    CQBXID note;
    {
        CDataFileDocument doc;
        AddTopic(doc, nullptr, "Stays");
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Ledger");
        pNote->SetText(text);
        doc.GetFileItem()->AddNode(pNote);
        note = pNote->GetID();
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    {
        // The note is not loaded: its content lives in its stream only.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path));
        const bool undoable = row.after == After::UndoThenSave;
        ASSERT_TRUE(doc.GetDocument().DeleteNode(note, false, true, static_cast<Undo::UndoAction>(undoable ? 1 : 0)));
        // An undoable deletion keeps the item with its step, out of the file:
        // its stream goes too, unless the item comes back before the save.
        EXPECT_EQ(doc.GetSaveLoad().GetDeletedStreamCount(), 1u);
        switch (row.after) {
        case After::CloseWithoutSaving:
            break;
        case After::CommitWaitingChanges:
            doc.GetDocument().GetSaveLoadManager().CommitPendingChanges();
            doc.GetSaveLoad().CommitChanges();
            break;
        case After::Save:
            ASSERT_EQ(doc.Save(), S_OK);
            EXPECT_EQ(doc.GetSaveLoad().GetDeletedStreamCount(), 0u);
            break;
        case After::UndoThenSave:
            ASSERT_TRUE(doc.GetDocument().GetUndoManager().Undo(false));
            ASSERT_EQ(doc.Save(), S_OK);
            break;
        case After::ConfidentialCopy:
            ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveConfidentialFileAs(doc.GetFileItem(),
                                                                                     m_Folder + "/copy.wd3", -1));
            break;
        }
        doc.Close();
    }
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_TRUE(again.CheckContents().empty());
    EXPECT_EQ(OrphanItemStreams(again, m_Path), std::vector<std::string>{});
    EXPECT_EQ(Outline(again), row.noteStays ? "Stays,Ledger" : "Stays");
    std::string name;
    EXPECT_EQ(again.GetSaveLoad().GetStreamNameDispatcher().GetExistingStreamName(name, note), row.noteStays);
    if (row.noteStays) {
        auto* pNote = dynamic_cast<CNoteNode*>(again.Find(note));
        ASSERT_NE(pNote, nullptr);
        ASSERT_TRUE(pNote->MakeSureLoaded());
        EXPECT_EQ(pNote->GetPlainText(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DeletedStreams,
                         ::testing::Values(DeletedRow{"CloseWithoutSaving", After::CloseWithoutSaving, true},
                                           DeletedRow{"CommitWaitingChanges", After::CommitWaitingChanges, true},
                                           DeletedRow{"Save", After::Save, false},
                                           DeletedRow{"UndoThenSave", After::UndoThenSave, true},
                                           DeletedRow{"ConfidentialCopy", After::ConfidentialCopy, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An item taken out and kept for undo (a cut, an undone insertion) leaves
// the stream map and the storage with the next save, as a deleted one does:
// a file whose stream map names an item its tree lacks is damaged. An undo
// after that save puts the item back with its content, written anew.
enum class HeldBy { Cut, UndoneInsertion };

struct HeldRow {
    const char* name;
    HeldBy by;
    bool undoAfterSave;
    bool noteStays;
};

class HeldForUndo : public StreamsTest, public ::testing::WithParamInterface<HeldRow> {};

TEST_P(HeldForUndo, LeavesTheStreamMapWithTheNextSave)
{
    const HeldRow& row = GetParam();
    const std::string text = "The ledger of the north shed, page two.";
    CQBXID note;
    {
        CDataFileDocument doc;
        AddTopic(doc, nullptr, "Stays");
        ASSERT_EQ(doc.Create(m_Path), S_OK);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Ledger");
        pNote->SetText(text);
        doc.GetFileItem()->AddNode(pNote);
        note = pNote->GetID();
        const CQBXID parent = doc.GetFileItem()->GetID();
        CUndoManager& undo = doc.GetDocument().GetUndoManager();
        if (row.by == HeldBy::UndoneInsertion) {
            ASSERT_TRUE(undo.Add(Undo::UA_INSERT, &note, &parent));
        }
        ASSERT_EQ(doc.Save(), S_OK);
        if (row.by == HeldBy::Cut)
            ASSERT_TRUE(doc.GetDocument().DeleteNode(note, false, true, Undo::UA_CUT));
        else
            ASSERT_TRUE(undo.Undo(true));
        ASSERT_EQ(doc.GetDocument().GetNodeByID(note, true, true), nullptr) << "held for undo, out of the tree";
        ASSERT_EQ(doc.Save(), S_OK);
        if (row.undoAfterSave) {
            ASSERT_TRUE(row.by == HeldBy::Cut ? undo.Undo(true) : undo.Redo());
            ASSERT_EQ(doc.Save(), S_OK);
        }
        doc.Close();
    }
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(again.GetSaveLoad().GetDamage(), std::vector<std::string>{}) << "as qbx check reads it";
    EXPECT_EQ(again.CheckContents(), std::vector<std::string>{});
    EXPECT_EQ(OrphanItemStreams(again, m_Path), std::vector<std::string>{});
    EXPECT_EQ(Outline(again), row.noteStays ? "Stays,Ledger" : "Stays");
    if (row.noteStays) {
        auto* pNote = dynamic_cast<CNoteNode*>(again.Find(note));
        ASSERT_NE(pNote, nullptr);
        ASSERT_TRUE(pNote->MakeSureLoaded());
        EXPECT_EQ(pNote->GetPlainText(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldForUndo,
                         ::testing::Values(HeldRow{"Cut", HeldBy::Cut, false, false},
                                           HeldRow{"CutUndoneAfterTheSave", HeldBy::Cut, true, true},
                                           HeldRow{"UndoneInsertion", HeldBy::UndoneInsertion, false, false},
                                           HeldRow{"UndoneInsertionRedoneAfterTheSave", HeldBy::UndoneInsertion,
                                                   true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
