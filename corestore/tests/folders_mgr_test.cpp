// The folder manager: visible and hidden folders, the special folder for
// the hidden ones, static items and their events, moves, the settings file,
// the stream "FOLDERS" through data files, and folders turned into filters.
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/search/Search.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/PythonRun.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The folder events with their payload: "B32 <item caption> last".
class FolderEventLog : public CQBEventReceiver {
public:
    // Registers itself with the document for its whole lifetime, so the document must outlive the
    // log. The fixture meets this because its document belongs to the base class and is destroyed
    // after the members.
    explicit FolderEventLog(CQBX& doc) : m_Doc(doc) { doc.AddReceiver(this); }
    ~FolderEventLog() { m_Doc.RemoveReceiver(this); }
    void OnEventBegin(const CQBEvent* pEvent) override { Note(pEvent, "B"); }
    void OnEventEnd(const CQBEvent* pEvent) override { Note(pEvent, "E"); }
    std::vector<std::string> m_Lines;
    // Filled by the test, not by the events. An identifier that is missing here logs as an empty
    // caption, which leaves the line ending in a blank.
    std::map<CQBXID, std::string> m_Names;

private:
    // Builds one line per event step: the step letter, the event number and then a payload that
    // depends on the type. Events of other kinds are dropped, so node changes made by a test do
    // not disturb the expected lines.
    void Note(const CQBEvent* pEvent, const char* step)
    {
        const int type = pEvent->GetType();
        // The range test relies on the folder events being numbered consecutively, with
        // ET_FOLDER_MOVED (37 in the expected lines) as the highest.
        if (type < CQBEvent::ET_FOLDER_CHANGED || type > CQBEvent::ET_FOLDER_MOVED)
            return;
        std::string line = step + std::to_string(type);
        // A move carries two positions instead of a node, so it is kept out of this branch
        // although its payload has the same class; pObj stays in scope for the else branch.
        if (auto* pObj = dynamic_cast<const CQBEvFolder*>(pEvent->GetObj()); pObj && type != CQBEvent::ET_FOLDER_MOVED) {
            // Events about the folder as a whole carry a null identifier and log as the bare
            // number, such as "B36" for a clearing.
            if (!pObj->GetNodeID().IsNull())
                line += " " + m_Names[pObj->GetNodeID()];
        } else if (pObj) {
            unsigned from = 0, to = 0;
            pObj->GetMoveParameters(from, to);
            line += " " + std::to_string(from) + ">" + std::to_string(to);
        }
        if (type == CQBEvent::ET_FOLDER_ITEM_ADDED || type == CQBEvent::ET_FOLDER_ITEM_REMOVED)
            line += pEvent->IsLastInBatch() ? " last" : "";
        m_Lines.push_back(line);
    }
    CQBX& m_Doc;
};

class FolderMgrTest : public testsupport::ModelTest {
protected:
    // Members are initialised in declaration order after the base class, so the document already
    // exists when the log registers with it.
    FolderMgrTest() : m_Mgr(m_Doc.GetFolderMgr()), m_Log(m_Doc), m_pRoot(m_Doc.GetRootElement()) {}

    // Creates the node through the base fixture and records its caption, so that later log lines
    // show "A" instead of an identifier.
    CNoteNode* Note(CNode* parent, const std::string& caption, const std::string& text = {})
    {
        auto* note = dynamic_cast<CNoteNode*>(Add(parent, NT_NOTE, caption));
        note->SetText(text);
        m_Log.m_Names[note->GetID()] = caption;
        return note;
    }
    // Returns a folder that no list holds yet. The tests hand it to AddVisibleFolder and do not
    // delete it themselves.
    CFolder* Named(const std::string& name)
    {
        auto* pFolder = new CFolder();
        pFolder->SetName(name);
        return pFolder;
    }
    // Reads the display names, not the stored ones: a folder with neither items nor conditions
    // gets " (empty)" appended, which lets a test check order and content in one comparison.
    std::vector<std::string> VisibleNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_Mgr.GetVisibleFolderCount(); ++i)
            out.push_back(m_Mgr.GetVisibleFolderUIName(i));
        return out;
    }

    CFolderMgr& m_Mgr;
    FolderEventLog m_Log;
    CElement* m_pRoot;
};

TEST_F(FolderMgrTest, ABatchIsHandledLastFirstAndItsFirstIdentifierCarriesTheLastFlag)
{
    CNoteNode* a = Note(m_pRoot, "A");
    CNoteNode* b = Note(m_pRoot, "B");
    CNoteNode* c = Note(m_pRoot, "C");
    m_Mgr.AddVisibleFolder(Named("F"));
    // Drops what adding the folder itself may have logged, so the comparison below starts from
    // nothing.
    m_Log.m_Lines.clear();
    CNodeIDArray ids;
    ids.push_back(a->GetID());
    ids.push_back(b->GetID());
    ids.push_back(c->GetID());
    EXPECT_TRUE(m_Mgr.AddStaticItemsToVisibleFolder(0, ids));
    // The identifiers went in as A, B, C and are worked off from the back: C, B, A. The flag marks
    // the final event of the batch, and that belongs to A at index 0. Begin and end of one item
    // stay adjacent.
    EXPECT_EQ(m_Log.m_Lines, (std::vector<std::string>{"B32 C", "E32 C", "B32 B", "E32 B", "B32 A last", "E32 A last"}));
    EXPECT_FALSE(m_Mgr.AddStaticItemsToVisibleFolder(0, ids)) << "nothing new";
    EXPECT_TRUE(m_Mgr.HaveProperty(b->GetID()));

    m_Log.m_Lines.clear();
    EXPECT_TRUE(m_Mgr.ClearVisibleFolder(0));
    // Eight lines: begin and end for each of the three removals, plus the pair of the clearing
    // that encloses them.
    ASSERT_EQ(m_Log.m_Lines.size(), 8u);
    EXPECT_EQ(m_Log.m_Lines.front(), "B36");
    EXPECT_EQ(m_Log.m_Lines.back(), "E36") << "the removals nest inside the clearing";
    EXPECT_EQ(m_Mgr.GetVisibleFolderUIName(0), "F (empty)");
}

TEST_F(FolderMgrTest, MovesAreLimitedToTheLastPosition)
{
    m_Mgr.AddVisibleFolder(Named("one"));
    m_Mgr.AddVisibleFolder(Named("two"));
    m_Mgr.AddVisibleFolder(Named("three"));
    m_Log.m_Lines.clear();
    // With three folders the highest position is 2, so 99 becomes 2 and "one" lands at the end.
    // The event reports the limited target, 0>2, not the requested one.
    EXPECT_TRUE(m_Mgr.MoveVisibleFolder(0, 99));
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"two (empty)", "three (empty)", "one (empty)"}));
    EXPECT_EQ(m_Log.m_Lines, (std::vector<std::string>{"B37 0>2", "E37 0>2"}));
    // Two moves that change nothing are refused: one onto its own position, one from a position
    // that does not exist.
    EXPECT_FALSE(m_Mgr.MoveVisibleFolder(1, 1));
    EXPECT_FALSE(m_Mgr.MoveVisibleFolder(7, 0));
    m_Log.m_Lines.clear();
    // The overload by identifier takes the folder to move and the folder whose place it gets. Here
    // "one" goes from position 2 back to 0; the last argument turns the events off.
    EXPECT_TRUE(m_Mgr.MoveVisibleFolder(m_Mgr.GetVisibleFolderID(2), m_Mgr.GetVisibleFolderID(0), false));
    EXPECT_TRUE(m_Log.m_Lines.empty()) << "an unannounced move raises nothing";
    EXPECT_EQ(VisibleNames().front(), "one (empty)");
}

TEST_F(FolderMgrTest, HiddenFoldersComeWithTheSpecialFolderAndGoWithTheirDataFile)
{
    CNoteNode* a = Note(m_pRoot, "A");
    // Stands in for the data-file item whose closing the event announces.
    CElement* pFile = Add(m_pRoot, NT_NOTE, "file");
    m_Mgr.AddVisibleFolder(Named("Kept"));
    CQBXID hiddenID;
    hiddenID.Create();
    {
        // A data file names a folder the settings do not know.
        CComPtr<IStream> pStream;
        // TRUE ties the memory to the stream, so it is freed when the smart pointer releases the
        // last reference.
        CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
        CQBXStreamHelper sh(nullptr, pStream);
        // One record is the item count, the folder name, the folder identifier and then that many
        // item identifiers. A count of zero in place of a next record ends the list.
        sh << std::int32_t(1);
        sh.Write(std::string("Elsewhere"));
        sh << hiddenID << a->GetID() << std::int32_t(0);
        // Writing left the position at the end; reading has to start at the first record.
        sh.Seek(0);
        m_Mgr.LoadRecords(nullptr, sh, 1, true, pFile->GetID());
    }
    CFolder* pLoaded = m_Mgr.GetFolder(hiddenID);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_TRUE(pLoaded->IsHidden());
    EXPECT_EQ(pLoaded->GetName(), "Elsewhere");
    EXPECT_TRUE(pLoaded->Have(a->GetID()));
    // The identifier passed as the last argument of LoadRecords is remembered as a source of the
    // folder. The closing event below is matched against it.
    EXPECT_EQ(pLoaded->GetDataFiles(), std::set<CQBXID>{pFile->GetID()});
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Kept (empty)", "[Hidden Folders] (empty)"}));

    // The event is announced by the object's lifetime alone: it is built and destroyed within the
    // call, and nothing else is needed for the manager to react.
    auto close = [&] { CQBEvent closing(&m_Doc, CQBEvent::ET_FILE_CLOSING, std::make_unique<CQBEvNode>(pFile), false, true); };
    close();
    ASSERT_NE(m_Mgr.GetFolder(hiddenID), nullptr) << "it still holds an item";
    EXPECT_TRUE(m_Mgr.GetFolder(hiddenID)->GetDataFiles().empty());
    // Takes away the last reason to keep the folder. Its data file was already struck off by the
    // first closing, so the second one finds neither items nor files.
    m_Mgr.RemoveProperty(a->GetID());
    close();
    EXPECT_EQ(m_Mgr.GetFolder(hiddenID), nullptr) << "hidden, empty and without data files";
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Kept (empty)"})) << "the special folder went with it";
}

TEST_F(FolderMgrTest, SettingsKeepTheFirstOfTwoNamesAndGiveMissingIdentifiersNewOnes)
{
    const std::string path = testsupport::MakeTempFolder("foldersini") + "/Quillbox.ini";
    {
        CIniFile out(path, true);
        out.SetSection("Folders");
        int three = 3;
        out.Serialize("NumberOfFolders", three, 0);
        const char* names[] = {"Roses", "Roses", "Tulips"};
        for (int i = 0; i < 3; ++i) {
            out.SetSection("Folder" + std::to_string(i));
            std::string name = names[i];
            out.Serialize("Name", name, std::string());
            // Only the first "Roses" gets a condition. That makes the duplicates distinguishable:
            // had the second one been kept, its display name would read "Roses (empty)".
            int conditions = i == 0 ? 1 : 0;
            out.Serialize("NumberOfConditions", conditions, 0);
        }
        // The section name is built from the folder index and the condition index; the search
        // options of that condition sit in a further section with a suffix.
        out.SetSection("Folder0C0");
        unsigned char flags = 0x01 | (1 << 3);
        out.Serialize("Flags", flags, static_cast<unsigned char>(0));
        out.SetSection("Folder0C0SearchOptions");
        std::string key = "thorn";
        out.Serialize("m_sKey", key, std::string());
        ASSERT_TRUE(out.Save(path));
    }
    CIniFile in(path, false);
    ASSERT_TRUE(in.Load(path));
    // Reading replaces the visible folders instead of adding to them, so this one must not show up
    // in the names afterwards.
    m_Mgr.AddVisibleFolder(Named("Gone after reading"));
    m_Mgr.ReadWriteINI(in);
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Roses", "Tulips (empty)"}));
    ASSERT_NE(m_Mgr.GetVisibleFolder(0), nullptr);
    // No identifier was written to the sections above, so both must have been made during reading,
    // and they must differ.
    EXPECT_FALSE(m_Mgr.GetVisibleFolderID(0).IsNull());
    EXPECT_NE(m_Mgr.GetVisibleFolderID(0), m_Mgr.GetVisibleFolderID(1));
    EXPECT_EQ(m_Mgr.GetVisibleFolder(0)->GetCondition(0)->GetSearchOptions()->m_sKey, "thorn");

    // And back: what is written reads to the same folders.
    const std::string path2 = path + ".2";
    // ReadWriteINI serves both directions; the flag given to the file object decides whether it
    // writes or reads.
    CIniFile out(path2, true);
    m_Mgr.ReadWriteINI(out);
    ASSERT_TRUE(out.Save(path2));
    CIniFile again(path2, false);
    ASSERT_TRUE(again.Load(path2));
    // Taken before the second reading. Equality afterwards shows that the identifier was stored
    // this time, since a missing one would have been replaced by a new one.
    const CQBXID first = m_Mgr.GetVisibleFolderID(0);
    m_Mgr.ReadWriteINI(again);
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Roses", "Tulips (empty)"}));
    EXPECT_EQ(m_Mgr.GetVisibleFolderID(0), first);
}

TEST_F(FolderMgrTest, AFolderBecomesAFilterOfStaticItemsAndConditionsLeftToRight)
{
    CElement* topic = Add(m_pRoot, NT_TOPIC, "topic");
    CNoteNode* rose = Note(topic, "rose", "a red rose");
    CNoteNode* tulip = Note(topic, "tulip", "a yellow tulip");
    CNoteNode* both = Note(m_pRoot, "both", "rose and tulip");
    auto* pFolder = Named("Garden");
    // The tulip is a static item because the condition below would not find it; its presence in
    // the result proves that static items are counted in.
    pFolder->Add(tulip->GetID());
    auto* pOr = new CFolderCondition(CFolderCondition::CT_Search);
    pOr->GetSearchOptions()->m_sKey = "rose";
    pFolder->AddCondition(pOr);
    m_Mgr.AddVisibleFolder(pFolder);
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    // Counted after pFilter was created, so the target filter is part of the baseline and only
    // leftovers would raise the number.
    const std::size_t filters = m_Doc.GetFilterManager().GetCount();

    // The static items give {tulip}; the condition, joined by OR as no flag is set, adds {rose,
    // both}. All three nodes are therefore matches.
    ASSERT_TRUE(m_Mgr.GetFilterFromVisibleFolder(0, *pFilter, nullptr));
    CFilterData data;
    for (CNode* p : std::initializer_list<CNode*>{rose, tulip, both})
        EXPECT_TRUE(pFilter->GetFilterData(p->GetID(), data) && data.IsMatched()) << p->GetID().GetIDString();
    // The topic contains no search word and is no static item. It is in the filter only as the
    // parent of matches, which is why IsInFilter is asked here and not IsMatched.
    EXPECT_TRUE(pFilter->IsInFilter(topic->GetID())) << "validated: ancestors are in";
    EXPECT_EQ(pFilter->GetType(), CQBFilter::FT_FOLDER);
    EXPECT_EQ(pFilter->GetFolderID(), m_Mgr.GetVisibleFolderID(0));
    EXPECT_EQ(pFilter->GetName(), "Garden");
    EXPECT_EQ(m_Doc.GetFilterManager().GetCount(), filters) << "the scratch filters are removed";

    // An AND condition narrows: only what has "tulip" among the above.
    auto* pAnd = new CFolderCondition(CFolderCondition::CT_Search);
    pAnd->SetAnd(true);
    pAnd->GetSearchOptions()->m_sKey = "tulip";
    m_Mgr.GetVisibleFolder(0)->AddCondition(pAnd);
    // Evaluated in order: ({tulip} or {rose, both}) and {tulip, both} leaves {tulip, both}. The
    // same filter object is used again, so the earlier match of the rose must be gone too.
    ASSERT_TRUE(m_Mgr.GetFilterFromVisibleFolder(0, *pFilter, nullptr));
    EXPECT_TRUE(pFilter->GetFilterData(tulip->GetID(), data) && data.IsMatched());
    EXPECT_TRUE(pFilter->GetFilterData(both->GetID(), data) && data.IsMatched());
    EXPECT_FALSE(pFilter->IsInFilter(rose->GetID()));
}

TEST_F(FolderMgrTest, AnOrNotConditionOnAnEmptyFolderGivesWhatTheSearchDoesNotFind)
{
    CElement* topic = Add(m_pRoot, NT_TOPIC, "topic");
    CNoteNode* rose = Note(topic, "rose", "a red rose");
    CNoteNode* tulip = Note(topic, "tulip", "a yellow tulip");
    auto* pFolder = Named("Not roses");
    auto* pCondition = new CFolderCondition(CFolderCondition::CT_Search);
    // With no static items the start is the empty set. Adding everything the search for "rose"
    // does not find brings in the tulip and leaves the rose out.
    pCondition->SetNot(true);
    pCondition->GetSearchOptions()->m_sKey = "rose";
    pFolder->AddCondition(pCondition);
    auto* pBroken = new CFolderCondition(CFolderCondition::CT_Search);
    pBroken->GetSearchOptions()->m_eSearchType = CSearchOptions::stQuery;
    // The open parenthesis makes the query unparsable. Such a condition contributes nothing and
    // does not make the whole folder fail.
    pBroken->GetSearchOptions()->m_sKey = "(rose";
    pFolder->AddCondition(pBroken);
    auto* pDisabled = new CFolderCondition(CFolderCondition::CT_Search);
    // If it were evaluated, this condition would add the rose and break the last expectation.
    pDisabled->SetEnabled(false);
    pDisabled->GetSearchOptions()->m_sKey = "rose";
    pFolder->AddCondition(pDisabled);
    m_Mgr.AddVisibleFolder(pFolder);
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    ASSERT_TRUE(m_Mgr.GetFilterFromVisibleFolder(0, *pFilter, nullptr));
    EXPECT_TRUE(pFilter->IsInFilter(tulip->GetID()));
    EXPECT_FALSE(pFilter->IsInFilter(rose->GetID()))
        << "neither the query that does not parse nor the disabled condition adds it";
}

TEST_F(FolderMgrTest, ACopyJoinsTheFoldersOfItsSource)
{
    CNoteNode* a = Note(m_pRoot, "A");
    m_Mgr.AddVisibleFolder(Named("one"));
    m_Mgr.AddVisibleFolder(Named("two"));
    CNodeIDArray ids;
    ids.push_back(a->GetID());
    m_Mgr.AddStaticItemsToVisibleFolder(0, ids);
    m_Mgr.AddStaticItemsToVisibleFolder(1, ids);
    CNode* pCopy = m_Doc.CreateDuplicate(a, nullptr);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(m_Mgr.GetVisibleFolder(0)->Have(pCopy->GetID()));
    EXPECT_TRUE(m_Mgr.GetVisibleFolder(1)->Have(pCopy->GetID()));
    // The copy is a member of both folders before this line puts it under the root, so membership
    // comes from the duplication and not from joining the tree.
    m_pRoot->AddNode(pCopy);
}

TEST_F(FolderMgrTest, SpecialFolderAndMissingPositionsAreRefused)
{
    m_Mgr.AddVisibleFolder(new CFolder(CFolder::SFT_HIDDEN_FOLDERS));
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    // The special folder has no filter of its own and throws, while a position beyond the list is
    // an ordinary failure reported as false.
    EXPECT_THROW(m_Mgr.GetFilterFromVisibleFolder(0, *pFilter, nullptr), CQBXException);
    EXPECT_FALSE(m_Mgr.GetFilterFromVisibleFolder(5, *pFilter, nullptr));
    EXPECT_EQ(m_Mgr.GetVisibleFolder(5), nullptr);
    EXPECT_EQ(m_Mgr.GetVisibleFolderPosition(CQBXID()), -1);
    // The folder exists but is already visible, which is an error just like the unknown identifier
    // below.
    EXPECT_THROW(m_Mgr.MakeFolderVisible(m_Mgr.GetVisibleFolderID(0)), CQBXException) << "not hidden";
    CQBXID unknown;
    unknown.Create();
    EXPECT_THROW(m_Mgr.MakeFolderVisible(unknown), CQBXException);
}

// Prints one line per FOLDERS stream, trailing digits of the name ignored. An optional header of 8
// + 4 bytes is skipped. The name length counts UTF-16 units without the terminator, and an empty
// name has no terminator. "Garden" with one item takes 4 + 4 + 14 + 16 + 16 = 54 bytes, and the
// closing zero count makes 58. The assertion fails if bytes are left over.
const char kListFolders[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
for e in sorted(ole.listdir()):
    if e[-1].rstrip('0123456789') != 'FOLDERS':
        continue
    data = ole.openstream(e).read()
    pos = 0
    head = b'FOLDERS\x00'
    if data[:len(head)] == head:
        pos = len(head) + 4
    out = [e[-1]]
    while True:
        n, = struct.unpack_from('<i', data, pos); pos += 4
        if n == 0:
            break
        c, = struct.unpack_from('<i', data, pos); pos += 4
        name = data[pos:pos + 2 * c].decode('utf-16-le'); pos += 2 * (c + 1) if c else 0
        fid = g(data[pos:pos + 16]); pos += 16
        items = [g(data[pos + 16 * k:pos + 16 * k + 16]) for k in range(n)]; pos += 16 * n
        out.append('%s %s %s' % (name, fid, ' '.join(items)))
    assert pos == len(data), (pos, len(data))
    print(' | '.join(out))
)";

TEST(FolderMgrFile, TheStreamHoldsOnlyFoldersWithItemsOfTheFileAndMakesHiddenFoldersWhenRead)
{
    // Declared first so that it is destroyed after both documents.
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("foldersfile") + "/main.wd3";
    // Both identifiers outlive the first document, because the second one is checked against them.
    CQBXID a, folderID;
    {
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        auto* pNote = dynamic_cast<CElement*>(qbx.CreateNode(NT_NOTE, true));
        pNote->SetCaption("A");
        doc.GetFileItem()->AddNode(pNote);
        a = pNote->GetID();
        CFolderMgr& mgr = qbx.GetFolderMgr();
        // Occupies position 0, so "Garden" is at position 1 when it gets its item below.
        auto* pEmpty = new CFolder();
        pEmpty->SetName("Nothing here");
        mgr.AddVisibleFolder(pEmpty);
        auto* pFolder = new CFolder();
        pFolder->SetName("Garden");
        folderID = pFolder->GetID();
        mgr.AddVisibleFolder(pFolder);
        ASSERT_EQ(doc.Create(path), S_OK);
        // The script prints a stream's name even when its list is empty, so no output means that
        // no such stream was written at all.
        EXPECT_EQ(testsupport::RunPythonProgram(QBX_PYTHON3, kListFolders, {path}), "")
            << "no folder holds items of the file";
        CNodeIDArray ids;
        ids.push_back(a);
        ASSERT_TRUE(mgr.AddStaticItemsToVisibleFolder(1, ids));
        ASSERT_EQ(doc.Save(), S_OK);
    }
    // "Nothing here" is missing from the line: a folder without items of this file gets no record.
    EXPECT_EQ(testsupport::RunPythonProgram(QBX_PYTHON3, kListFolders, {path}),
              "FOLDERS1 | Garden " + folderID.GetIDString() + " " + a.GetIDString() + "\n");

    // A new document starts without the folder, so name, identifier and item can come only from
    // the stream.
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
    CFolderMgr& mgr = doc.GetDocument().GetFolderMgr();
    CFolder* pRead = mgr.GetFolder(folderID);
    ASSERT_NE(pRead, nullptr) << "the settings do not know it: it is made hidden";
    EXPECT_TRUE(pRead->IsHidden());
    EXPECT_EQ(pRead->GetName(), "Garden");
    EXPECT_TRUE(pRead->Have(a));
    EXPECT_EQ(mgr.GetVisibleFolderUIName(0), "[Hidden Folders] (empty)");

    // Saving after another change keeps the folder's record.
    auto* pOther = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_NOTE, true));
    doc.GetFileItem()->AddNode(pOther);
    ASSERT_EQ(doc.Save(), S_OK);
    // The hidden folder is written back with the same identifier and item, so saving in a document
    // whose settings lack the folder does not lose it.
    EXPECT_EQ(testsupport::RunPythonProgram(QBX_PYTHON3, kListFolders, {path}),
              "FOLDERS1 | Garden " + folderID.GetIDString() + " " + a.GetIDString() + "\n");
}

}  // namespace
