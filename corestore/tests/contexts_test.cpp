// Document contexts: the records a context lends to the tree window, the
// manager's list and events, the insert position they decide, and their
// streams in a data file (decoded field by field by python3-olefile, and
// read back in a fresh process of this program).
#include "corestore/managers/ContextMgr.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/tree/Element.h"

#include "corestore/tests/support/PythonRun.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Creates an item through the document, captions it, then hangs it under pParent. The cast is not
// checked, so type must be a kind whose class derives from CElement. Callers keep using the
// returned pointer after the item is in the tree.
CElement* AddItem(CQBX& qbx, CNode* pParent, NODETYPE type, const char* caption)
{
    auto* p = dynamic_cast<CElement*>(qbx.CreateNode(type, true));
    p->SetCaption(caption);
    pParent->AddNode(p);
    return p;
}

// Each test starts from the tree file item > Topic > Note. The constructor creates no context, and
// the tests count on that: one of them expects FindDefaultContext to give null before the first
// GetDefaultContext.
class Contexts : public ::testing::Test {
protected:
    Contexts()
    {
        m_pTopic = AddItem(Qbx(), m_Doc.GetFileItem(), NT_TOPIC, "Topic");
        m_pNote = AddItem(Qbx(), m_pTopic, NT_NOTE, "Note");
    }
    CQBX& Qbx() { return m_Doc.GetDocument(); }
    CContextMgr& Mgr() { return Qbx().GetContextManager(); }

    // Declared before m_Doc, so it is in place before the document is built and goes away only
    // after the document is gone.
    ui::CScopedHeadlessPrompt m_Prompt;
    CDataFileDocument m_Doc;
    CElement* m_pTopic;
    CElement* m_pNote;
};

TEST_F(Contexts, ExpandingAndCollapsingAgainLeavesNoRecordOnceGivenBack)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    CSelectorContext* pSel = pContext->GetSelectorContext(m_pTopic);
    pSel->SetExpanded(true);
    EXPECT_EQ(pContext->GetSelectorRecordCount(), 1u);
    EXPECT_TRUE(pContext->IsNodeExpanded(m_pTopic->GetID()));
    pSel->SetExpanded(false);
    // The return value is the lock count left. At 0 the borrow is over, and a record that holds
    // nothing but defaults, as this one does after collapsing, goes with it.
    EXPECT_EQ(pContext->ReleaseContext(pSel), 0u);
    EXPECT_EQ(pContext->GetSelectorRecordCount(), 0u);
    EXPECT_FALSE(pContext->IsNodeExpanded(m_pTopic->GetID()));
    EXPECT_EQ(pContext->GetActiveContextCount(), 0u);
}

TEST_F(Contexts, TwoBorrowsOfOneItemShareItsRecord)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    CSelectorContext* pOne = pContext->GetSelectorContext(m_pTopic);
    CSelectorContext* pTwo = pContext->GetSelectorContext(m_pTopic);
    // The two borrows are separate objects, so the state set through one and seen through the
    // other below must live in the record, not in the object.
    ASSERT_NE(pOne, pTwo);
    pOne->SetExpanded(true);
    EXPECT_TRUE(pTwo->IsExpanded());
    pContext->ReleaseContext(pOne);
    pContext->ReleaseContext(pTwo);
    // Expanded is not the default: the record stays.
    EXPECT_TRUE(pContext->IsNodeExpanded(m_pTopic->GetID()));
}

TEST_F(Contexts, ReleasingALockCountOfTwoOnlyLowersIt)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    CSelectorContext* pSel = pContext->GetSelectorContext(m_pTopic);
    // A fresh borrow counts as one lock, so this makes two. The first release returns 1 and the
    // object stays active; the second returns 0 and ends the borrow.
    pSel->Lock();
    EXPECT_EQ(pContext->ReleaseContext(pSel), 1u);
    EXPECT_EQ(pContext->GetActiveContextCount(), 1u);
    EXPECT_EQ(pContext->ReleaseContext(pSel), 0u);
    EXPECT_EQ(pContext->GetActiveContextCount(), 0u);
}

TEST_F(Contexts, TheEleventhReleasedObjectIsDeletedNotQueued)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    std::vector<CSelectorContext*> lent;
    // All eleven are borrowed before the first is released, otherwise one queued object could
    // serve every turn of the loop. The number has to stay above kMaxFreeContexts for the last
    // release to find the queue full.
    for (int i = 0; i < 11; ++i)
        lent.push_back(pContext->GetSelectorContext(m_pNote));
    for (CSelectorContext* p : lent)
        pContext->ReleaseContext(p);
    EXPECT_EQ(pContext->GetFreeContextCount(COT_SELECTOR), CQBXContext::kMaxFreeContexts);
    // A queued object is lent again, with the record of its new item.
    pContext->CreateSelectorContextData(CNodePath(m_pTopic))->m_nState = SELECTOR_CONTEXT::kExpanded;
    // The queued objects last served Note, which was never expanded. The expanded state read here
    // can therefore come only from the record just written for Topic.
    CSelectorContext* pAgain = pContext->GetSelectorContext(m_pTopic);
    EXPECT_TRUE(pAgain->IsExpanded());
    pContext->ReleaseContext(pAgain);
}

TEST_F(Contexts, AStoredCollectionTheItemLacksGivesItsDefaultOne)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    // Writes the index straight into the record, before any borrow, so that the getter below meets
    // a stored value Topic has no collection for. It must answer with the default index instead of
    // 3.
    pContext->CreateSelectorContextData(CNodePath(m_pTopic))->m_nActiveCollection = 3;
    CSelectorContext* pSel = pContext->GetSelectorContext(m_pTopic);
    EXPECT_EQ(pSel->GetActiveChildrenCollectionIdx(), m_pTopic->ChildrenCollectionIdxByDefault());
    pContext->ReleaseContext(pSel);
}

TEST_F(Contexts, TheDefaultContextIsMadeOnceAndMovingInPlaceChangesNothing)
{
    // Has to come before the first GetDefaultContext call: FindDefaultContext only looks, whereas
    // GetDefaultContext creates the context when there is none.
    EXPECT_EQ(Mgr().FindDefaultContext(), nullptr);
    CQBXContext* pFirst = Mgr().GetDefaultContext();
    EXPECT_EQ(Mgr().GetDefaultContext(), pFirst);
    EXPECT_EQ(Mgr().GetContextCount(), 1);
    // Index -1 appends, so "Second" lands at position 1 behind the default context. The moves
    // below rely on that.
    Mgr().CreateContext(-1)->SetName("Second");
    // Clears the flag after the setup, so that what IsChanged reports next is due to the move
    // alone.
    Mgr().SetChanged(false);
    EXPECT_FALSE(Mgr().MoveContext(1, 1));
    EXPECT_FALSE(Mgr().IsChanged());
    EXPECT_TRUE(Mgr().MoveContext(1, 0));
    EXPECT_TRUE(Mgr().IsChanged());
    EXPECT_EQ(Mgr().FindContext("Second"), Mgr().GetContext(0));
    // Names are matched with regard to case.
    EXPECT_EQ(Mgr().FindContext("second"), nullptr);
}

TEST_F(Contexts, SwitchingTheContextMakesItTheDefault)
{
    CQBXContext* pFirst = Mgr().GetDefaultContext();
    CQBXContext* pSecond = Mgr().CreateContext(-1);
    // Creating the contexts must not be what the last check sees, so the flag is cleared just
    // before the switch.
    Mgr().SetChanged(false);
    {
        // The identifiers are given as old, then new. The braces end the event's life before the
        // checks, so the switch has been delivered by then whichever end of the event's life does
        // it.
        CQBEvent event(&Qbx(), CQBEvent::ET_CONTEXT_SWITCH, std::make_unique<CQBEvIDs>(pFirst->GetID(), pSecond->GetID()),
                       false, true);
    }
    EXPECT_EQ(Mgr().GetDefaultContext(), pSecond);
    EXPECT_TRUE(Mgr().IsChanged());
}

TEST_F(Contexts, AReplacedIdentifierCarriesTheRecordAndADeletedItemDropsIt)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    pContext->CreateSelectorContextData(CNodePath(m_pTopic))->m_nState = SELECTOR_CONTEXT::kExpanded;
    pContext->SetCurrentNodePath(CNodePath(m_pTopic));
    CQBXID fresh;
    fresh.Create();
    Qbx().ReplaceNodeID(m_pTopic->GetID(), fresh);
    // Stops here if the item did not take the new identifier, since the two checks below look
    // things up by it.
    ASSERT_EQ(m_pTopic->GetID(), fresh);
    EXPECT_TRUE(pContext->IsNodeExpanded(fresh));
    EXPECT_EQ(pContext->GetCurrentNodePath().GetTargetNodeID(), fresh);

    // Now there are two records, Topic's under its new identifier and this one for Note.
    pContext->CreateSelectorContextData(CNodePath(m_pNote))->m_nState = SELECTOR_CONTEXT::kExpanded;
    CNodeVector gone;
    gone.push_back(m_pNote);
    ASSERT_TRUE(Qbx().GetDeletionMgr()->DeleteNodes(&gone, true, true, static_cast<Undo::UndoAction>(0)));
    // Two records before the deletion, one after: Note's is gone and Topic's, carried over above,
    // is still there.
    EXPECT_EQ(pContext->GetSelectorRecordCount(), 1u);
}

TEST_F(Contexts, APlainDropOntoAnExpandedTopicMakesItsFirstChild)
{
    CElement* pOther = AddItem(Qbx(), m_Doc.GetFileItem(), NT_NOTE, "Other");
    // Collapsed (and without any context): after the topic.
    ASSERT_EQ(m_pTopic->AcceptNode(pOther, 0, DROPEFFECT_MOVE, nullptr), pOther);
    EXPECT_EQ(pOther->GetParent(), m_Doc.GetFileItem());
    CQBXContext* pContext = Mgr().GetDefaultContext();
    // Keeps the selector borrowed until the end of the test, so the drop below meets Topic in its
    // expanded state.
    CSelectorContextKeeper keeper(pContext, m_pTopic);
    keeper->SetExpanded(true);
    ASSERT_EQ(m_pTopic->AcceptNode(pOther, 0, DROPEFFECT_MOVE, nullptr), pOther);
    EXPECT_EQ(pOther->GetParent(), m_pTopic);
    // Topic already held Note, so index 0 shows that the dropped item went in front: Note alone
    // before, Other and then Note after.
    EXPECT_EQ(m_pTopic->GetNode(0), pOther);
}

// One case: the sort set on the parent, the property that changed on the child, and the expected
// answer. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct SortRow {
    const char* name;
    CAutoSortData::ESortBy sortBy;
    int property;
    bool need;
};

// Contexts already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class NeedAutosort : public Contexts, public ::testing::WithParamInterface<SortRow> {};

TEST_P(NeedAutosort, FollowsTheParentsSortKind)
{
    CQBXContext* pContext = Mgr().GetDefaultContext();
    // Without sort data on the parent, a change of property 1 asks for no sorting. This guards the
    // rows that expect true against an answer that is always true.
    EXPECT_FALSE(pContext->NeedAutosort(*m_pNote, 1));
    // The sort belongs to the parent, Topic, while the question below is asked about its child,
    // Note.
    pContext->GetAutosortMgr().SetAutoSortData(m_pTopic->GetID(), CAutoSortData(GetParam().sortBy, false, false));
    EXPECT_EQ(pContext->NeedAutosort(*m_pNote, GetParam().property), GetParam().need);
}

INSTANTIATE_TEST_SUITE_P(Rows, NeedAutosort,
                         ::testing::Values(SortRow{"CaptionOnCaption", CAutoSortData::SB_CAPTION, 1, true},
                                           SortRow{"CaptionOnOther", CAutoSortData::SB_CAPTION, 2, false},
                                           SortRow{"SizeAlways", CAutoSortData::SB_TREE_SIZE, 2, true},
                                           SortRow{"KindNever", CAutoSortData::SB_NODE_TYPE, 1, false},
                                           SortRow{"DueOnCaption", CAutoSortData::SB_TICKLER_DUE_TIME, 1, true},
                                           SortRow{"DueOnOther", CAutoSortData::SB_TICKLER_DUE_TIME, 31, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- In data files ------------------------------------------------------------------------

// The contexts of the file: the list stream, then each context's stream
// found through the stream map (its number, "N1"), decoded by the tables.
const char kDecode[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
def text(d, p):
    c, = struct.unpack_from('<i', d, p); p += 4
    s = d[p:p + 2 * c].decode('utf-16-le')
    return s, p + (2 * (c + 1) if c else 0)
def path(d, p):
    c, = struct.unpack_from('<i', d, p); p += 4
    ids = [g(d[p + 16 * k:p + 16 * k + 16]) for k in range(c)]
    return (ids[-1] if ids else '-'), p + 16 * c
m = ole.openstream('StreamMap').read()
n, = struct.unpack_from('<i', m, 0)
numbers = {g(m[4 + 20 * i:20 + 20 * i]): struct.unpack_from('<I', m, 20 + 20 * i)[0] for i in range(n)}
if ole.exists('StreamMap_Changes'):
    c = ole.openstream('StreamMap_Changes').read()
    k, = struct.unpack_from('<i', c, 0)
    for i in range(k):
        removed, = struct.unpack_from('<B', c, 4 + 21 * i)
        ident = g(c[5 + 21 * i:21 + 21 * i])
        if removed:
            numbers.pop(ident, None)
        else:
            numbers[ident] = struct.unpack_from('<I', c, 21 + 21 * i)[0]
d = ole.openstream('CONTEXTS1').read()
assert d[:9] == b'CONTEXTS\x00'
version, count = struct.unpack_from('<ii', d, 9)
print('list', version, count, 'default', g(d[17:33]))
ids = [g(d[33 + 16 * k:49 + 16 * k]) for k in range(count)]
assert 33 + 16 * count == len(d)
for ident in ids:
    s = ole.openstream('%dN1' % numbers[ident]).read()
    assert s[:12] == b'CQBXContext\x00'
    p = 16
    end, ns, nv = struct.unpack_from('<iii', s, p); p += 12
    recs = []
    for i in range(ns):
        target, p = path(s, p)
        state, coll = struct.unpack_from('<Bi', s, p); p += 5
        recs.append('%s:%d:%d' % (target, state, coll))
    assert nv == 0
    ff, = struct.unpack_from('<B', s, p); p += 1
    filt = g(s[p:p + 16]); p += 16
    cur, p = path(s, p)
    ws, p = path(s, p)
    places, p = text(s, p)
    mv, m2 = struct.unpack_from('<ii', s, p); p += 8
    sorts = []
    for i in range(m2):
        item = g(s[p:p + 16]); p += 16
        sv, kind, desc, excl = struct.unpack_from('<iBii', s, p); p += 13
        sorts.append('%s:%d:%d' % (item, kind, desc))
    assert p == end, (p, end)
    name, p = text(s, p)
    flags, = struct.unpack_from('<B', s, p); p += 1
    assert p == len(s), (p, len(s))
    print(ident, repr(name), 'flags', flags, 'current', cur, 'records', ' '.join(sorted(recs)),
          'sorts', ' '.join(sorts), 'places', repr(places))
)";

// What the document's contexts say, with captions for identifiers.
std::string Dump(CDataFileDocument& doc)
{
    CQBX& qbx = doc.GetDocument();
    CContextMgr& mgr = qbx.GetContextManager();
    // Gives "-" when the identifier leads to no element, which is how a context without a current
    // item shows up in the dump.
    auto caption = [&qbx](const CQBXID& id) {
        auto* p = dynamic_cast<CElement*>(qbx.GetNodeByID(id, true, true));
        return p ? p->GetCaption() : std::string("-");
    };
    // Uses FindDefaultContext so that dumping a document without contexts does not add one to it.
    std::string out = "default " + (mgr.FindDefaultContext() ? mgr.FindDefaultContext()->GetName() : "-") + "\n";
    for (int i = 0; i < mgr.GetContextCount(); ++i) {
        CQBXContext* p = mgr.GetContext(i);
        out += p->GetName() + ": current " + caption(p->GetCurrentNodePath().GetTargetNodeID()) + ", expanded";
        std::size_t pos = p->GetFirstContextPosition(COT_SELECTOR);
        // The walk moves pos on by itself and ends with null. Each object it hands out is locked,
        // hence the Unlock at the end of every turn, also for items that are not expanded.
        while (CContext* pNode = p->GetNextContext(COT_SELECTOR, pos)) {
            if (static_cast<CSelectorContext*>(pNode)->IsExpanded())
                out += " " + caption(pNode->GetNodePath().GetTargetNodeID());
            pNode->Unlock();
        }
        out += ", sorted";
        // Sorts are printed as caption/kind number, in the order of the map. With more than one
        // sorted item in a context, an expected text would depend on that order.
        for (const auto& [id, data] : p->GetAutosortMgr().GetMap())
            out += " " + caption(id) + "/" + std::to_string(data.GetSortBy());
        out += "\n";
    }
    return out;
}

// The reading half of DumpInFreshProcess. In an ordinary run the variable is unset and the test
// skips itself; in the child it opens the named file and leaves the dump beside it. If opening
// fails, the ASSERT ends the test before a dump is written.
TEST(ContextsFileReader, DumpsTheContextsOfTheFile)
{
    const char* pPath = std::getenv("QBX_CONTEXTS_FILE");
    if (!pPath)
        GTEST_SKIP() << "runs in a child process only";
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(pPath, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    testsupport::WriteFile(std::string(pPath) + ".dump", Dump(doc));
}

// Write builds and stores the file and fills in the identifiers. Decode and DumpInFreshProcess
// then look at it from outside, so they are only useful after Write.
class ContextsFile : public ::testing::Test {
protected:
    ContextsFile() : m_Path(testsupport::MakeTempFolder("contexts") + "/main.wd3") {}

    // "Work" (current Topic, Topic expanded, Topic sorted by kind) and
    // "Home" (Inner expanded), Home the default.
    void Write()
    {
        // Local on purpose: the document is gone when Write returns, so later checks depend on the
        // file alone. That is also why identifiers, not pointers, are kept in the members.
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        CElement* pTopic = AddItem(qbx, doc.GetFileItem(), NT_TOPIC, "Topic");
        CElement* pInner = AddItem(qbx, pTopic, NT_TOPIC, "Inner");
        AddItem(qbx, pInner, NT_NOTE, "Note");
        m_Topic = pTopic->GetID();
        m_Inner = pInner->GetID();
        CContextMgr& mgr = qbx.GetContextManager();
        CQBXContext* pWork = mgr.CreateContext(-1);
        pWork->SetName("Work");
        pWork->SetCurrentNodePath(CNodePath(pTopic));
        pWork->SetWindowPlacements("left=1");
        pWork->GetAutosortMgr().SetAutoSortData(m_Topic, CAutoSortData(CAutoSortData::SB_NODE_TYPE, true, false));
        // The keeper is a temporary and gives the selector back at the end of the statement. The
        // record outlives it because expanded is not the default state.
        CSelectorContextKeeper(pWork, pTopic)->SetExpanded(true);
        CQBXContext* pHome = mgr.CreateContext(-1);
        pHome->SetName("Home");
        CSelectorContextKeeper(pHome, pInner)->SetExpanded(true);
        m_Work = pWork->GetID();
        m_Home = pHome->GetID();
        // The event is a temporary too, so the switch from Work to Home is done before the file is
        // created.
        CQBEvent(&qbx, CQBEvent::ET_CONTEXT_SWITCH, std::make_unique<CQBEvIDs>(m_Work, m_Home), false, true);
        // A failed ASSERT only returns from Write, not from the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }

    // Runs this same program again with a filter for the one reader test, so nothing held in
    // memory here can help the reading. A bad exit code is reported with the child's output.
    std::string DumpInFreshProcess()
    {
        std::string output;
        int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_CONTEXTS_FILE=" + m_Path, testsupport::SelfPath(),
                                          "--gtest_filter=ContextsFileReader.DumpsTheContextsOfTheFile"},
                                         &output);
        EXPECT_EQ(rc, 0) << output;
        return testsupport::ReadFile(m_Path + ".dump");
    }

    // Reads the bytes without any of the program's own loading code, so a mistake made alike in
    // saving and loading still shows.
    std::string Decode() { return testsupport::RunPythonProgram(QBX_PYTHON3, kDecode, {m_Path}); }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path;
    CQBXID m_Topic, m_Inner, m_Work, m_Home;
};

TEST_F(ContextsFile, ContextsAreStoredAsTheTablesSayAndComeBackInAFreshProcess)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    const std::string decoded = Decode();
    EXPECT_NE(decoded.find("list 1104 2 default " + m_Home.GetIDString() + "\n"), std::string::npos) << decoded;
    // A record prints as item:state:collection, so ":2:0" is an expanded Topic with collection 0.
    // A sort prints as item:kind:descending, so ":3:1" is SB_NODE_TYPE with the first flag passed
    // as true in Write.
    EXPECT_NE(decoded.find(m_Work.GetIDString() + " 'Work' flags 0 current " + m_Topic.GetIDString() + " records " +
                           m_Topic.GetIDString() + ":2:0 sorts " + m_Topic.GetIDString() + ":3:1 places 'left=1'\n"),
              std::string::npos)
        << decoded;
    // Home has no current item, so its path has no identifiers and prints as "-". The two spaces
    // after "sorts" are right: print puts a separator on both sides of the empty list.
    EXPECT_NE(decoded.find(m_Home.GetIDString() + " 'Home' flags 0 current - records " + m_Inner.GetIDString() +
                           ":2:0 sorts  places ''\n"),
              std::string::npos)
        << decoded;
    EXPECT_EQ(DumpInFreshProcess(),
              "default Home\nWork: current Topic, expanded Topic, sorted Topic/3\nHome: current -, expanded Inner, sorted\n");
}

TEST_F(ContextsFile, ADeletedContextLeavesTheFileWithItsStream)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    {
        // The inner scope closes the document before Python opens the same file.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
        CContextMgr& mgr = doc.GetDocument().GetContextManager();
        ASSERT_EQ(mgr.GetContextCount(), 2);
        mgr.DeleteContext(mgr.GetContext(m_Work));
        ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    }
    const std::string decoded = Decode();
    EXPECT_NE(decoded.find("list 1104 1 default " + m_Home.GetIDString() + "\n"), std::string::npos) << decoded;
    EXPECT_EQ(decoded.find("'Work'"), std::string::npos) << decoded;
    // Decode follows only the identifiers in the list, so it would not notice a stream left behind
    // by Work. Counting the streams whose names end in N1 does.
    const std::string streams = testsupport::RunPythonProgram(
        QBX_PYTHON3, "import sys, olefile\nprint(len([e for e in olefile.OleFileIO(sys.argv[1]).listdir() if e[-1].endswith('N1')]))",
        {m_Path});
    EXPECT_EQ(streams, "1\n");
    EXPECT_EQ(DumpInFreshProcess(), "default Home\nHome: current -, expanded Inner, sorted\n");
}

TEST_F(ContextsFile, AContextThatCannotBeReadDiscardsThemAllAndTheFileStillOpens)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    // Each context's stream claims more records than it holds.
    const std::string cut = R"(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1], write_mode=True)
for e in ole.listdir():
    if e[-1].endswith('N1'):
        s = ole.openstream(e).read()
        ole.write_stream(e, s[:20] + b'\xff\xff\xff\x7f' + s[24:])
ole.close()
)";
    // Bytes 20 to 23 hold the number of selector records, after the 12-byte class name, 4 more
    // bytes and the end offset. They become 0x7FFFFFFF, or 2147483647 records. The length stays
    // the same, as olefile's write_stream requires.
    testsupport::RunPythonProgram(QBX_PYTHON3, cut, {m_Path});
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    // The file held two contexts; none of them is kept, and the manager counts as changed. The
    // item lookup at the end shows that the tree itself was still loaded.
    EXPECT_EQ(doc.GetDocument().GetContextManager().GetContextCount(), 0);
    EXPECT_TRUE(doc.GetDocument().GetContextManager().IsChanged());
    EXPECT_NE(doc.GetDocument().GetNodeByID(m_Inner), nullptr);
}

}  // namespace
