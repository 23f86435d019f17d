/*
 * Drives CElementPropertyManager through element moves, deletions, file closings and releases,
 * then checks which files it reports dirty and which elements keep their properties. The fixture
 * opens two files below the document's root and registers CMarks managers with the document, whose
 * events the base class turns into calls of the virtual RemoveProperty. Another test puts the
 * document's own managers through the same release by way of a table of setters. The stream tests
 * need no document: they check names, version headers and kept bytes on a bare CTemplates.
 */
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/document/QBX.h"
#include "platform/wintypes/timetypes.h"

#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

// A manager of a plain set of marked items, so that the base's handling
// of moves, deletions and closings can be watched.
class CMarks : public CElementPropertyManager {
public:
    explicit CMarks(SaveProperty mode) : CElementPropertyManager(mode) {}
    std::string GetStreamName() const override { return "MARKS"; }
    // The marks live in memory only here.
    void Load(CSaveLoad&, unsigned) override {}
    bool Save(CSaveLoad&, unsigned, bool) override { return false; }
    bool HaveProperty(const CQBXID& id) const override { return m_Marked.count(id) != 0; }
    // The base gets here through the virtual call when an element is released or its file closes.
    // The identifier is recorded even if it was not marked, so an empty list proves that no
    // removal was asked for. The base version runs last, when HaveProperty already answers false.
    void RemoveProperty(const CQBXID& id) override
    {
        m_Marked.erase(id);
        removed.push_back(id);
        CElementPropertyManager::RemoveProperty(id);
    }
    // The identifier goes into the set before AddProperty runs, so HaveProperty already answers
    // true while the base handles the addition.
    void Mark(const CQBXID& id)
    {
        m_Marked.insert(id);
        AddProperty(id);
    }
    // Holds one entry per call in call order, repeats included, so comparing the whole vector also
    // catches a double removal.
    std::vector<CQBXID> removed;

private:
    std::set<CQBXID> m_Marked;
};

class PropertyManager : public ModelTest {
protected:
    PropertyManager()
    {
        m_pFileA = OpenFile("A");
        m_pFileB = OpenFile("B");
    }
    ~PropertyManager() override
    {
        for (CMarks* p : m_Attached)
            m_Doc.RemoveReceiver(p);
    }
    // The static_cast relies on Add giving a CFileNode for NT_FILE. The file is marked open here
    // because the tests work on loaded files and close them themselves.
    CFileNode* OpenFile(const char* caption)
    {
        auto* pFile = static_cast<CFileNode*>(Add(m_Doc.GetRootElement(), NT_FILE, caption));
        pFile->SetOpen(true);
        return pFile;
    }
    // SetQBX gives the manager its document and AddReceiver lets it hear that document's events;
    // the tests on moves and closings need both. The pointer is noted so that the destructor can
    // take the receiver off again.
    void Attach(CMarks& marks)
    {
        marks.SetQBX(&m_Doc);
        m_Doc.AddReceiver(&marks);
        m_Attached.push_back(&marks);
    }

    CFileNode* m_pFileA;
    CFileNode* m_pFileB;
    std::vector<CMarks*> m_Attached;
};

TEST_F(PropertyManager, AMarkedItemDirtiesTheFileThatStoresIt)
{
    CMarks marks(CElementPropertyManager::SP_PARENT_FILE);
    Attach(marks);
    CElement* pItem = Add(m_pFileA, NT_NOTE, "n");
    marks.Mark(pItem->GetID());
    EXPECT_TRUE(marks.IsFileDirty(m_pFileA->GetID()));
    EXPECT_FALSE(marks.IsFileDirty(m_pFileB->GetID()));
}

// Removing and adding again are two steps, and the manager must judge them as one move. Between
// them the element has no file and counts as removed; where it lands decides whether any file has
// changed.
TEST_F(PropertyManager, MovingToAnotherFileDirtiesBothAndWithinOneFileNeither)
{
    CMarks marks(CElementPropertyManager::SP_PARENT_FILE);
    Attach(marks);
    CElement* pTopic = Add(m_pFileA, NT_TOPIC, "t");
    CElement* pItem = Add(pTopic, NT_NOTE, "n");
    marks.Mark(pItem->GetID());
    // Marking has already made A dirty, so the flag is cleared to let the checks below show the
    // effect of the moves alone.
    marks.SetFileDirty(m_pFileA->GetID(), false);

    pTopic->RemoveChild(pItem);
    m_pFileA->AddNode(pItem);
    EXPECT_FALSE(marks.IsFileDirty(m_pFileA->GetID()));
    EXPECT_FALSE(marks.Removed(pItem->GetID()));

    // The element leaves A and is reported as removed until AddNode gives it a file again. Landing
    // in B then dirties both: A has lost the property and B has gained it.
    m_pFileA->RemoveChild(pItem);
    EXPECT_TRUE(marks.Removed(pItem->GetID()));
    m_pFileB->AddNode(pItem);
    EXPECT_TRUE(marks.IsFileDirty(m_pFileA->GetID()));
    EXPECT_TRUE(marks.IsFileDirty(m_pFileB->GetID()));
    EXPECT_FALSE(marks.Removed(pItem->GetID()));
}

// Make gives an element outside the tree, so there is no file to mark dirty yet. The manager lists
// it as removed, and insertion into B takes it off that list.
TEST_F(PropertyManager, AnItemWithoutAFileWaitsUntilItIsInserted)
{
    CMarks marks(CElementPropertyManager::SP_PARENT_FILE);
    Attach(marks);
    CElement* pLoose = Make(NT_NOTE, "loose");
    marks.Mark(pLoose->GetID());
    EXPECT_TRUE(marks.Removed(pLoose->GetID()));
    m_pFileB->AddNode(pLoose);
    EXPECT_FALSE(marks.Removed(pLoose->GetID()));
}

TEST_F(PropertyManager, DeletingAFileItemTakesItOutOfTheDirtySet)
{
    CMarks marks(CElementPropertyManager::SP_BOTH_FILES);
    Attach(marks);
    // Set by hand, so that the deletion has a flag to clear.
    marks.SetFileDirty(m_pFileA->GetID(), true);
    m_pFileA->SetOpen(false);
    m_Doc.DeleteNode(m_pFileA->GetID(), false, true, static_cast<Undo::UndoAction>(0));
    EXPECT_FALSE(marks.IsFileDirty(m_pFileA->GetID()));
}

TEST_F(PropertyManager, TheItemsAClosingFileLetsGoOfLoseTheirPropertiesAndNoOthers)
{
    CMarks marks(CElementPropertyManager::SP_PARENT_FILE);
    Attach(marks);
    CElement* pTopic = Add(m_pFileA, NT_TOPIC, "t");
    CElement* pDeep = Add(pTopic, NT_NOTE, "deep");
    CElement* pOther = Add(m_pFileB, NT_NOTE, "other");
    // The marks sit at two depths below A, to show that the release reaches past the direct
    // children, and on one element in B that must keep its mark.
    for (CElement* p : {pTopic, pDeep, pOther})
        marks.Mark(p->GetID());
    // Copied by value beforehand, so that the checks after ReleaseChildren need not touch pTopic
    // or pDeep.
    const CQBXID topic = pTopic->GetID(), deep = pDeep->GetID();
    {
        CQBEvent releasing(&m_Doc, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvTree>(m_pFileA->GetID(), 3),
                           false, true);
        m_Doc.ReleaseChildren(m_pFileA);
    }
    EXPECT_FALSE(marks.HaveProperty(topic));
    EXPECT_FALSE(marks.HaveProperty(deep));
    EXPECT_TRUE(marks.HaveProperty(pOther->GetID()));
}

// The document's own managers: one that holds no item's property skips the
// items a closing file lets go of; one that holds some drops those of the
// released items alone, and holds none once they were its only ones.
TEST_F(PropertyManager, TheDocumentsManagersDropTheReleasedItemsPropertiesAndSayWhenTheyHoldNone)
{
    EXPECT_TRUE(m_Doc.GetViewDataManager().HoldsNoProperty());
    // Each manager has its own call for giving an element a property, so the case pairs the
    // manager with a setter while the checks go through the common base interface.
    struct Case {
        const char* name;
        CElementPropertyManager& manager;
        std::function<void(CElement*)> set;
    };
    const COleDateTime due(2030, 1, 2, 3, 4, 5);
    const Case cases[] = {
        {"templates", m_Doc.GetTemplates(), [&](CElement* p) { m_Doc.GetTemplates().AddTemplate(p->GetID()); }},
        {"reminders", m_Doc.GetTicklerManager(),
         [&](CElement* p) { m_Doc.GetTicklerManager().SetTicklerTime(p->GetID(), due); }},
        {"default templates", m_Doc.GetDefaultTemplates(),
         [&](CElement* p) { m_Doc.GetDefaultTemplates().SetDefaultTemplate(p, true); }},
        {"bookmarks", m_Doc.GetBookmarkMgr(), [&](CElement* p) { m_Doc.GetBookmarkMgr().AddBookmark(p->GetID()); }},
        {"folders", m_Doc.GetFolderMgr(),
         [&](CElement* p) {
             // The items go into the visible folder at index 0, so one must exist before this
             // setter runs; the block after the table sees to that.
             CNodeIDArray ids;
             ids.push_back(p->GetID());
             m_Doc.GetFolderMgr().AddStaticItemsToVisibleFolder(0, ids);
         }},
    };
    EXPECT_TRUE(m_Doc.GetCalendarManager().HoldsNoProperty()) << "alarms are the items' own";
    if (m_Doc.GetFolderMgr().GetVisibleFolderCount() == 0) {
        auto* pFolder = new CFolder();
        pFolder->SetName("F");
        m_Doc.GetFolderMgr().AddVisibleFolder(pFolder);
    }
    // Every case must leave its manager empty, because the same managers come round again in the
    // second pass and are checked for emptiness at the start.
    for (bool bOtherFile : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bOtherFile ? ", with one in the other file" : ""));
            CFileNode* pFile = OpenFile("released");
            // For the folder manager this also shows that a visible folder without items does not
            // count as a property.
            EXPECT_TRUE(c.manager.HoldsNoProperty());
            CElement* pTopic = Add(pFile, NT_TOPIC, "t");
            CElement* pOther = bOtherFile ? Add(m_pFileB, NT_NOTE, "other") : nullptr;
            c.set(pTopic);
            if (pOther)
                c.set(pOther);
            const CQBXID topic = pTopic->GetID();
            // Stops here if the setter had no effect; otherwise the check after the release would
            // pass without proving anything.
            ASSERT_TRUE(c.manager.HaveProperty(topic));
            EXPECT_FALSE(c.manager.HoldsNoProperty());
            {
                CQBEvent releasing(&m_Doc, CQBEvent::ET_TREE_RELEASING,
                                   std::make_unique<CQBEvTree>(pFile->GetID(), 2), false, true);
                m_Doc.ReleaseChildren(pFile);
            }
            EXPECT_FALSE(c.manager.HaveProperty(topic));
            // With an element in the other file the manager still holds one property, so the
            // answer is false; without it the released topic was the last one and the answer is
            // true.
            EXPECT_EQ(c.manager.HoldsNoProperty(), !bOtherFile);
            if (pOther) {
                EXPECT_TRUE(c.manager.HaveProperty(pOther->GetID()));
                // The element in B outlives the case, so its property is taken away by hand to
                // leave the manager empty for the next pass.
                c.manager.RemoveProperty(pOther->GetID());
                EXPECT_TRUE(c.manager.HoldsNoProperty());
            }
        }
    }
}

// The marked element is the file itself. With SP_OWN_FILE its mark belongs to the closing file and
// goes with it; with SP_PARENT_FILE it belongs to the file above, which stays open, so no removal
// may be asked for.
TEST_F(PropertyManager, ClosingAFileDropsItsOwnPropertiesInModeOne)
{
    CMarks own(CElementPropertyManager::SP_OWN_FILE);
    CMarks above(CElementPropertyManager::SP_PARENT_FILE);
    Attach(own);
    Attach(above);
    own.Mark(m_pFileA->GetID());
    above.Mark(m_pFileA->GetID());
    m_pFileA->SetOpen(false);
    {
        CQBEvent closing(&m_Doc, CQBEvent::ET_FILE_CLOSING, std::make_unique<CQBEvNode>(m_pFileA), false, true);
    }
    // Equality of the whole vector means exactly one removal, for A and nothing else.
    EXPECT_EQ(own.removed, (std::vector<CQBXID>{m_pFileA->GetID()}));
    EXPECT_TRUE(above.removed.empty());
    EXPECT_FALSE(own.IsFileDirty(m_pFileA->GetID()));
}

TEST(PropertyManagerStream, NamesCarryTheRootNumber)
{
    CTemplates templates;
    EXPECT_EQ(templates.GetStreamNameFor(1), "TEMPLATES1");
    EXPECT_EQ(templates.GetStreamNameFor(2), "TEMPLATES2");
}

TEST(PropertyManagerStream, TheHeaderIsTheNameAZeroAndTheVersion)
{
    CTemplates templates;
    std::vector<BYTE> header = templates.MakeStreamHeader(1104);
    // Nine letters, a zero byte and the version in four bytes, lowest first: 1104 is 0x450, hence
    // 0x50, 0x04, 0, 0. That makes 14 bytes.
    std::vector<BYTE> expected = {'T', 'E', 'M', 'P', 'L', 'A', 'T', 'E', 'S', 0, 0x50, 0x04, 0, 0};
    EXPECT_EQ(header, expected);
    EXPECT_TRUE(templates.MakeStreamHeader(1).empty()) << "version 1 streams have no header";

    std::vector<BYTE> stream = header;
    // One byte of content behind the header shows that the offset stops at 14, where the content
    // begins, and not at the end of the stream.
    stream.push_back(7);
    std::size_t offset = 0;
    EXPECT_EQ(templates.LoadStreamVersion(stream, offset), 1104);
    EXPECT_EQ(offset, header.size());
    EXPECT_EQ(templates.GetStreamVersion(), 1104);
}

// Without a matching header the stream counts as version 1 and the offset stays at 0, so no byte
// of content is skipped.
TEST(PropertyManagerStream, AForeignOrShortStartIsReadFromItsFirstByte)
{
    CTemplates templates;
    // As long as a real header and different only in the ninth letter, so it is the name that
    // fails and not the length.
    std::vector<BYTE> foreign = {'T', 'E', 'M', 'P', 'L', 'A', 'T', 'E', 'X', 0, 1, 2, 3, 4};
    std::size_t offset = 0;
    EXPECT_EQ(templates.LoadStreamVersion(foreign, offset), 1);
    EXPECT_EQ(offset, 0u);
    std::vector<BYTE> shortStream = {'T', 'E'};
    EXPECT_EQ(templates.LoadStreamVersion(shortStream, offset), 1);
    EXPECT_EQ(templates.LoadStreamVersion(shortStream, offset, 0), 0) << "a file's lower version wins";
}

// Kept bytes are found by file and root number together: root 2 gives null although root 1 of the
// same file has bytes. ForgetFile drops what was kept for the file.
TEST(PropertyManagerStream, KeptBytesComeBackUnchangedPerFileAndRoot)
{
    CTemplates templates;
    CQBXID file;
    file.Create();
    templates.KeepStream(file, 1, {1, 2, 3});
    ASSERT_NE(templates.GetKeptStream(file, 1), nullptr);
    EXPECT_EQ(*templates.GetKeptStream(file, 1), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(templates.GetKeptStream(file, 2), nullptr);
    templates.ForgetFile(file);
    EXPECT_EQ(templates.GetKeptStream(file, 1), nullptr);
}

}  // namespace
