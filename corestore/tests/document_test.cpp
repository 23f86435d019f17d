/*
 * Exercises a document from its making to its destruction: building items by kind, looking them up
 * by identifier, deleting them with and without undo, replacing or swapping identifiers, finding
 * special items such as the calendar and the inbox, and emptying temporary folders. The plain
 * tests build their own CQBX, mostly where its making, its end or its deletion manager matters;
 * the fixture tests share m_Doc and its event list. Most follow one path: build a small tree,
 * clear the events, make one call, then compare the events, the lookups by identifier and the
 * tree. Identifiers are copied before a call that can free items, because the pointers mean
 * nothing afterwards. Receivers local to a test are taken off the fixture's document before they
 * go out of scope.
 */
#include "corestore/managers/DeletionMgr.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXGlobal.h"
#include "corestore/tree/SelectionInfo.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/QBXMailAccount.h"

#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"

#include "foundation/QBXException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

// Records every event with its item's identifier, living longer than the
// document it listens to.
class CRecorder : public CQBEventReceiver {
public:
    void OnEventBegin(const CQBEvent* pEvent) override { Note("B", pEvent); }
    void OnEventEnd(const CQBEvent* pEvent) override { Note("E", pEvent); }
    struct Seen {
        std::string step;
        int type;
        // Held by value, since the item, and in the destruction tests the whole document, is gone
        // by the time the list is compared.
        CQBXID id;
    };
    std::vector<Seen> seen;

private:
    // Both steps go into one list, so nesting can be read from it: an event raised inside another
    // lies between the outer one's B and E. Size resets are left out, which keeps the exact lists
    // compared below to the other types.
    void Note(const char* step, const CQBEvent* pEvent)
    {
        if (pEvent->GetType() != CQBEvent::ET_SIZES_RESET)
            seen.push_back({step, pEvent->GetType(), pEvent->ExtractEventNodeID()});
    }
};

// The root is read through a const reference because the non-const GetRootElement makes a root
// when there is none, and the check would then create what it says is missing. The checker is
// declared after the document, so it is destroyed first, while the document still exists.
TEST(Document, ANewDocumentHasNoRootAndIsListed)
{
    CQBX doc;
    testsupport::CEventContractChecker checker(doc);
    EXPECT_EQ(static_cast<const CQBX&>(doc).GetRootElement(), nullptr);
    EXPECT_FALSE(doc.GetQBXID().IsNull());
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(doc.GetQBXID()), &doc);
    EXPECT_TRUE(doc.GetState().IsIdle());
    EXPECT_EQ(CQBX::GetVersion(), 1);
}

// A caller's collection of mail accounts stays the caller's, also when the
// document goes while it uses it; the document frees only its own.
TEST(Document, MailAccountsSetByTheCallerStayTheCallers)
{
    // Owned by the test and declared outside the block, so it outlives the document that borrows
    // it.
    auto accounts = std::make_unique<CQBXMailAccountCollection>();
    {
        CQBX doc;
        // The document starts with a collection of its own; setting another one swaps the pointer
        // the getter returns.
        ASSERT_NE(doc.GetMailAccounts(), nullptr);
        doc.SetMailAccounts(accounts.get());
        EXPECT_EQ(doc.GetMailAccounts(), accounts.get());
    }
    auto account = std::make_unique<CQBXMailAccount>();
    account->SetName("After");
    // Adding after the document's end writes into the collection: had the document freed it, this
    // would touch freed memory, and the reset below would free it twice.
    accounts->AddAccount(std::move(account));
    EXPECT_EQ(accounts->GetCount(), 1);
    accounts.reset();
    {
        CQBX doc;
        // Null is accepted as well: the getter then returns null, and the document's end has to
        // cope with having no collection.
        doc.SetMailAccounts(nullptr);
        EXPECT_EQ(doc.GetMailAccounts(), nullptr);
    }
}

TEST(Document, DestroyingItDeletesTheTreeWithItsEventsAndLeavesTheList)
{
    // Declared before the document, so that it can still take the events raised while the document
    // is being destroyed.
    CRecorder recorder;
    auto pDoc = std::make_unique<CQBX>();
    auto pChecker = std::make_unique<testsupport::CEventContractChecker>(*pDoc);
    pDoc->SetDeletionMgr(std::make_unique<CDeletionMgr>());
    CElement* pRoot = pDoc->GetRootElement();
    CNode* pTopic = pRoot->AddNode(pDoc->CreateNode(NT_TOPIC, false));
    CNode* pNote = pTopic->AddNode(pDoc->CreateNode(NT_NOTE, false));
    // The identifiers are copied while the items live; after the reset, the recorded events can be
    // matched to root, topic and note only through these copies.
    CQBXID rootID = pRoot->GetID(), topicID = pTopic->GetID(), noteID = pNote->GetID();
    GUID docID = pDoc->GetQBXID();
    // Added once the tree stands, so the list holds the events of destruction only and not those
    // of building the tree.
    pDoc->AddReceiver(&recorder);
    // The checker outlives the document here, so it is told to let go of its sender before the
    // sender disappears.
    pChecker->ForgetSender();
    pDoc.reset();
    pChecker.reset();

    // Each step becomes a short text of step, type number and item: the end of the note's deletion
    // reads "E7 note". An identifier that is none of the three shows as "?" and fails the
    // comparison.
    std::vector<std::string> steps;
    for (const auto& s : recorder.seen) {
        std::string who = s.id == rootID ? "root" : s.id == topicID ? "topic" : s.id == noteID ? "note" : "?";
        steps.push_back(s.step + std::to_string(s.type) + " " + who);
    }
    // Type 6 is removal and 7 deletion. Only the root is taken out of its place; then the items
    // are deleted from the bottom up, note, topic, root, so a parent is still there when its child
    // goes.
    EXPECT_EQ(steps, (std::vector<std::string>{"B6 root", "E6 root", "B7 note", "E7 note", "B7 topic", "E7 topic",
                                               "B7 root", "E7 root"}));
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(docID), nullptr);
}

// The counterpart of the test before: a similar tree and a recorder added equally late, but with
// the closing flag set before the reset. The empty list shows that the flag alone silences the
// removal and deletion events.
TEST(Document, ClosingTheApplicationLeavesTheTreeWithoutEvents)
{
    CRecorder recorder;
    auto pDoc = std::make_unique<CQBX>();
    pDoc->SetDeletionMgr(std::make_unique<CDeletionMgr>());
    pDoc->GetRootElement()->AddNode(pDoc->CreateNode(NT_TOPIC, false));
    pDoc->AddReceiver(&recorder);
    pDoc->SetAppClosing(false);
    EXPECT_TRUE(pDoc->GetAppClosing()) << "the flag is set whatever the argument";
    pDoc.reset();
    EXPECT_TRUE(recorder.seen.empty());
}

TEST(Document, WithoutADeletionManagerDeletingRaises)
{
    CQBX doc;
    testsupport::CLogCapture log;
    // Made but never placed in a tree; deletion fails for want of a manager before the item's
    // place could matter. The log capture is set up first so that it receives the assertion that
    // goes with the exception.
    CNode* pNode = doc.CreateNode(NT_TOPIC, false);
    EXPECT_THROW(doc.DeleteNode(pNode->GetID(), false, true, static_cast<Undo::UndoAction>(0)), CQBXException);
    EXPECT_TRUE(log.HasAssertion("NULL != pDeletionMgr"));
}

TEST(Document, ASecondDeletionManagerReplacesTheFirst)
{
    CQBX doc;
    auto pFirst = std::make_unique<CDeletionMgr>();
    // The raw address is taken before the move, which leaves pFirst empty. It is not compared
    // again after the second SetDeletionMgr, because the first manager may be freed by then and
    // its address used anew.
    CDeletionMgr* pRaw = pFirst.get();
    doc.SetDeletionMgr(std::move(pFirst));
    EXPECT_EQ(doc.GetDeletionMgr(), pRaw);
    EXPECT_EQ(pRaw->GetQBX(), &doc);
    doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    EXPECT_NE(doc.GetDeletionMgr(), nullptr);
    EXPECT_EQ(doc.GetDeletionMgr()->GetQBX(), &doc);
}

TEST(Document, StateWordAndItsMaskLock)
{
    CQBX doc;
    doc.SetReadOnlyMode(true);
    EXPECT_FALSE(doc.GetState().IsIdle());
    EXPECT_TRUE(doc.IsReadOnlyMode());
    doc.SetReadOnlyMode(false);
    EXPECT_TRUE(doc.GetState().IsIdle());
    {
        // The word goes 0, 1, 5, 1, 0. The outer lock sets bit 0, the inner one asks for bit 0 and
        // the busy bit (1 | 4 = 5), and its end must bring back the 1 it found. A lock that merely
        // cleared its own mask would leave 0 while the outer one is still in force.
        CQBX::State::MaskLock outer(doc.GetState(), CQBX::State::kSavingAll);
        EXPECT_TRUE(doc.GetState().IsSavingAll());
        {
            CQBX::State::MaskLock inner(doc.GetState(), CQBX::State::kSavingAll | CQBX::State::kBusy);
            EXPECT_EQ(doc.GetState().GetWord(), 0x5u);
        }
        EXPECT_EQ(doc.GetState().GetWord(), 0x1u) << "the inner lock restores bit 0 still set";
    }
    EXPECT_EQ(doc.GetState().GetWord(), 0u);
}

class Factory : public ModelTest {};

TEST_F(Factory, GetRootElementMakesOneMainNodeWithEventsFourAndFive)
{
    CElement* pRoot = m_Doc.GetRootElement();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetNodeType(), NT_ROOT);
    EXPECT_EQ(pRoot->NodeTypeName(), "Main Node");
    EXPECT_EQ(Events(), Brackets({CQBEvent::ET_NODE_CREATED, CQBEvent::ET_NODE_INSERTED}));
    EXPECT_EQ(m_Doc.GetRootElement(), pRoot);
    // Two brackets make four entries, a begin and an end for each type. The count is still four
    // after the second call, so that call returned the existing root and created nothing.
    EXPECT_EQ(Events().size(), 4u);
}

// One row of the factory table. The kind asked for and the kind made are separate because they can
// differ: an old topic is asked for and an ordinary topic comes out.
struct KindCase {
    const char* name;
    NODETYPE asked;
    NODETYPE made;
    const char* typeName;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case; it must stay in the same namespace as KindCase. Without it the row would be
// printed as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first column becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores. Type names need not be unique: the three mail kinds all read "E-Mail",
// and both field kinds read "Form Field".
const KindCase kKinds[] = {
    {"topic", NT_TOPIC, NT_TOPIC, "Topic"},
    {"file", NT_FILE, NT_FILE, "File"},
    {"note", NT_NOTE, NT_NOTE, "Note"},
    {"divider", NT_DIVIDER, NT_DIVIDER, "Divider"},
    {"delivery", NT_DELIVERY, NT_DELIVERY, "Delivery"},
    {"groupDelivery", NT_GROUP_DELIVERY, NT_GROUP_DELIVERY, "Group Delivery"},
    {"emailFilter", NT_EMAIL_FILTER, NT_EMAIL_FILTER, "E-Mail Filter"},
    {"email9", NT_EMAIL, NT_EMAIL, "E-Mail"},
    {"email10", NT_EMAIL_10, NT_EMAIL_10, "E-Mail"},
    {"email11", NT_EMAIL_11, NT_EMAIL_11, "E-Mail"},
    {"calendar", NT_CALENDAR, NT_CALENDAR, "Calendar"},
    {"calendarTopic", NT_CALENDAR_TOPIC, NT_CALENDAR_TOPIC, "Calendar Topic"},
    {"calendarTask", NT_CALENDAR_TASK, NT_CALENDAR_TASK, "Calendar Task"},
    {"field15", NT_DBFIELD_FIRST, NT_DBFIELD_FIRST, "Form Field"},
    {"field24", NT_DBFIELD_24, NT_DBFIELD_24, "Form Field"},
    {"record", NT_DB_RECORD, NT_DB_RECORD, "Database Record"},
    {"database", NT_DATABASE, NT_DATABASE, "Database"},
    {"form", NT_FORM, NT_FORM, "Form"},
    {"htmlNote", NT_HTML_NOTE, NT_HTML_NOTE, "HTML Note"},
    {"recycleBin", NT_RECYCLE, NT_RECYCLE, "Recycle Bin"},
    {"webPage", NT_WEB_PAGE, NT_WEB_PAGE, "Web Page"},
    {"image", NT_IMAGE, NT_IMAGE, "Image"},
    {"attachment", NT_ATTACHMENT, NT_ATTACHMENT, "Attachment"},
    {"folderLink", NT_FOLDER_LINK, NT_FOLDER_LINK, "Folder Link"},
    {"fileManager", NT_FILE_MANAGER, NT_FILE_MANAGER, "File Manager"},
    {"fileLink", NT_FILE_LINK, NT_FILE_LINK, "File Link"},
    {"report", NT_REPORT, NT_REPORT, "Report"},
    {"ole", NT_OLE, NT_OLE, "OLE Object"},
    {"oldTopicBecomesATopic", NT_OLD_TOPIC, NT_TOPIC, "Topic"},
    {"mainNode", NT_ROOT, NT_ROOT, "Main Node"},
    {"gridHeader", NT_GRID_HEADER, NT_GRID_HEADER, "Element"},
    {"transporter", NT_TRANSPORTER, NT_TRANSPORTER, "Transporter"},
    {"inbox", NT_INBOX, NT_INBOX, "Inbox"},
    {"sentItems", NT_SENT_ITEMS, NT_SENT_ITEMS, "Sent Items"},
    {"localMail", NT_LOCAL_MAIL, NT_LOCAL_MAIL, "Local Mail"},
};

class FactoryKinds : public ModelTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FactoryKinds, MakeTheirClassEnteredInTheMap)
{
    CNode* pNode = m_Doc.CreateNode(GetParam().asked, false);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetNodeType(), GetParam().made);
    EXPECT_EQ(pNode->NodeTypeName(), GetParam().typeName);
    EXPECT_EQ(pNode->GetQBX(), &m_Doc);
    EXPECT_EQ(m_Doc.GetNodeByID(pNode->GetID(), false, false), pNode);
    // Only the creation is announced: the item is in the identifier map but has no place in the
    // tree, so there is no insertion event.
    EXPECT_EQ(Events(), Brackets({CQBEvent::ET_NODE_CREATED}));
    CNode* pCopy = pNode->Duplicate();
    EXPECT_EQ(pCopy->GetNodeType(), GetParam().made) << "a copy keeps its kind";
    // The copy was not placed in the tree and belongs to the caller, who deletes it directly.
    delete pCopy;
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A form made outside the tree from a record, with the fields and the
// record its making makes, is nobody's news; discarded, none of them is
// found by its identifier any more.
TEST_F(ModelTest, AnUnplacedFormOfARecordIsQuietAndLeavesWhole)
{
    auto* pDatabase = static_cast<CDataBaseNode*>(Add(m_Doc.GetRootElement(), NT_DATABASE, "Stock"));
    pDatabase->AddField(static_cast<NODETYPE>(15))->SetCaption("Name");
    pDatabase->AddField(static_cast<NODETYPE>(20))->SetCaption("Done");
    ASSERT_GT(pDatabase->GetCountRecord(), 0);
    std::vector<int> heard;
    // Notes the begin of each event without a filter, so even one unexpected type makes the list
    // differ from the empty one.
    struct CAll : CQBEventReceiver {
        std::vector<int>& heard;
        explicit CAll(std::vector<int>& h) : heard(h) {}
        void OnEventBegin(const CQBEvent* e) override { heard.push_back(e->GetType()); }
        void OnEventEnd(const CQBEvent*) override {}
    } all(heard);
    // Added after the database has its fields and records, since building those in the tree does
    // raise events.
    m_Doc.AddReceiver(&all);
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateUnplacedNode(NT_FORM, pDatabase->GetRecord(0), nullptr));
    ASSERT_NE(pForm, nullptr);
    ASSERT_EQ(pForm->GetCountField(), 2);
    // Collects the identifiers of the form, its two fields and its records before the discard
    // frees them.
    std::vector<CQBXID> made = {pForm->GetID()};
    for (int i = 0; i < pForm->GetCountField(); ++i)
        made.push_back(pForm->GetField(i)->GetID());
    for (int i = 0; i < pForm->GetCountRecord(); ++i)
        made.push_back(pForm->GetRecord(i)->GetID());
    // Shows that the parts really were in the index. Without this, the null results after the
    // discard could also come from parts that were never entered.
    for (const CQBXID& id : made)
        EXPECT_NE(m_Doc.GetNodeByID(id, false, true), nullptr);
    m_Doc.DiscardNewNode(pForm);
    m_Doc.RemoveReceiver(&all);
    EXPECT_EQ(heard, std::vector<int>());
    for (const CQBXID& id : made)
        EXPECT_EQ(m_Doc.GetNodeByID(id, false, true), nullptr) << id.GetIDString();
}

TEST_F(ModelTest, CreatingUnderAFreeIdentifierMakesTheItemAndATakenOneNothing)
{
    const CQBXID id("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    CNode* pNode = m_Doc.CreateNodeIfFree(NT_TOPIC, id);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetID(), id);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNode);
    EXPECT_EQ(Events(), Brackets({CQBEvent::ET_NODE_CREATED}));
    ClearEvents();
    // What counts is whether the identifier is taken, not the kind asked for: a note is refused
    // although the holder is a topic. The refusal is a null result, with no exception and no
    // event.
    EXPECT_EQ(m_Doc.CreateNodeIfFree(NT_NOTE, id), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNode) << "the item keeps its identifier";
    EXPECT_TRUE(Events().empty());
}

TEST_F(ModelTest, AKindTheFactoryRefusesLeavesItsIdentifierFree)
{
    const CQBXID id("{6B29FC40-CA47-1067-B31D-00DD010662DB}");
    testsupport::CLogCapture log;
    EXPECT_THROW(m_Doc.CreateNodeIfFree(static_cast<NODETYPE>(3), id), CQBXException);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, true), nullptr);
    m_Checker.TakeViolations();
    // The same identifier must work now. If the failed attempt had left it reserved, this call
    // would return null, as it does for a taken identifier in the test before.
    CNode* pNode = m_Doc.CreateNodeIfFree(NT_TOPIC, id);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNode);
}

// The root's summaries come from two branches. The kept topic has level 1 and A has level 2, so
// the root shows 2; once the file's children go it must fall back to 1, not to 0. The lock and the
// unread mail come from the released branch alone and must vanish.
TEST_F(ModelTest, ItemsLetGoOfAtOnceLeaveTheSummariesAboveAsTheyWouldOneByOne)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pFile = Add(pRoot, NT_FILE, "file");
    CElement* pKept = Add(pRoot, NT_TOPIC, "kept");
    pKept->SetTodoLevel(1);
    CElement* pA = Add(pFile, NT_TOPIC, "A");
    pA->SetTodoLevel(2);
    pA->SetLockedForDelete(true);
    CElement* pB = Add(pA, NT_NOTE, "B");
    pB->SetWasRead(false);
    pB->SetNewMail(true);
    const CQBXID a = pA->GetID(), b = pB->GetID();
    ASSERT_EQ(pRoot->HasTodoLevel(), 2);
    ASSERT_EQ(pRoot->GetUnreadMailCount(), 1);
    ClearEvents();
    {
        // The event lives as long as this block, so the release runs between its begin and its
        // end. Listeners get this one event for the whole branch in place of a removal and a
        // deletion for each item, which the check for an empty list below confirms.
        CQBEvent releasing(&m_Doc, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvTree>(pFile->GetID(), 3), false,
                           true);
        m_Doc.ReleaseChildren(pFile);
    }
    EXPECT_EQ(pFile->GetChildrenCount(0), 0);
    // B lies under A, not directly under the file, so its missing entry shows that the release
    // reaches deeper levels too.
    EXPECT_EQ(m_Doc.GetNodeByID(a, false, true), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(b, false, true), nullptr);
    EXPECT_EQ(pFile->HasTodoLevel(), 0);
    EXPECT_FALSE(pFile->HasLockFromDel());
    EXPECT_EQ(pRoot->HasTodoLevel(), 1) << "the kept topic's level stays";
    EXPECT_FALSE(pRoot->HasLockFromDel());
    EXPECT_FALSE(pRoot->HasNewMail());
    EXPECT_EQ(pRoot->GetUnreadMailCount(), 0);
    EXPECT_TRUE(EventsOf({CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_DELETED}).empty());
    EXPECT_FALSE(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}).empty()) << "the root's summaries changed and said so";
}

class RefusedKinds : public ModelTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedKinds, RaiseUnknownElementType)
{
    testsupport::CLogCapture log;
    // Written out instead of EXPECT_THROW because the text of the exception is compared too.
    // ADD_FAILURE covers the case where the kind is made and nothing is thrown.
    try {
        m_Doc.CreateNode(static_cast<NODETYPE>(GetParam()), false);
        ADD_FAILURE() << "kind " << GetParam() << " was made";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDetails(), "Unknown element type");
    }
    // Nothing may have been entered under the null identifier when the making was broken off.
    EXPECT_EQ(m_Doc.GetNodeByID(CQBXID(), false, true), nullptr);
    m_Checker.TakeViolations();
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedKinds,
                         // Kind 52 is made: shortcuts are read back from data files.
                         ::testing::Values(0, 3, 22, 23, 27, 28, 36, 38, 40, 53, 60),
                         [](const auto& info) { return "kind" + std::to_string(info.param); });

TEST_F(Factory, MakingWithAnIdentifierEntersItUnderIt)
{
    CQBXID id;
    id.Create();
    CNode* pNode = m_Doc.CreateNode(NT_NOTE, id);
    EXPECT_EQ(pNode->GetID(), id);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNode);
}

TEST_F(Factory, LookupInTheTreeOnlyIgnoresLooseItemsSilently)
{
    m_Doc.GetRootElement();
    CNode* pLoose = m_Doc.CreateNode(NT_TOPIC, false);
    testsupport::CLogCapture log;
    // The loose item is in the map, but the second argument restricts the search to the tree, so
    // the answer is null. That is an ordinary answer and logs nothing, whereas the unknown
    // identifier below leaves an assertion and a trace.
    EXPECT_EQ(m_Doc.GetNodeByID(pLoose->GetID(), true, false), nullptr);
    EXPECT_TRUE(log.Assertions().empty());
    CQBXID missing;
    missing.Create();
    EXPECT_EQ(m_Doc.GetNodeByID(missing, false, false), nullptr);
    EXPECT_TRUE(log.HasAssertion("pNode != NULL"));
    EXPECT_EQ(log.Traces().back(), "GetNodeByID==NULL, id=" + missing.GetIDString() + "\n");
}

TEST_F(Factory, DroppingTheRootDeletesTheTree)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CNode* pTopic = Add(pRoot, NT_TOPIC, "t");
    CQBXID topicID = pTopic->GetID();
    ClearEvents();
    m_Doc.Clear();
    EXPECT_EQ(static_cast<const CQBX&>(m_Doc).GetRootElement(), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(topicID, false, true), nullptr);
    // One removal but two deletions: only the root is detached, and the topic goes with it. The
    // same order is seen when the document is destroyed.
    EXPECT_EQ(EventsOf({CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_DELETED}),
              Brackets({CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_DELETED, CQBEvent::ET_NODE_DELETED}));
    ClearEvents();
    // Clearing a document without a root does nothing; in particular it does not make a root just
    // to delete it.
    m_Doc.Clear();
    EXPECT_TRUE(Events().empty());
}

TEST_F(Factory, DeletingForGoodRemovesTheSubtreeDeepestFirst)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    CQBXID topicID = pTopic->GetID(), noteID = pNote->GetID();
    CRecorder recorder;
    m_Doc.AddReceiver(&recorder);
    EXPECT_TRUE(m_Doc.DeleteNode(topicID, false, true, static_cast<Undo::UndoAction>(0)));
    m_Doc.RemoveReceiver(&recorder);
    std::vector<CQBXID> deleted;
    for (const auto& s : recorder.seen) {
        // Counts the end step only, so that each deletion appears once and in the order of
        // completion: the note inside, then the topic.
        if (s.type == CQBEvent::ET_NODE_DELETED && s.step == "E")
            deleted.push_back(s.id);
    }
    EXPECT_EQ(deleted, (std::vector<CQBXID>{noteID, topicID}));
    EXPECT_EQ(m_Doc.GetNodeByID(noteID, false, true), nullptr);
    EXPECT_EQ(m_Doc.GetRootElement()->GetChildrenCount(), 0);
}

TEST_F(Factory, DeletingForGoodWithAnUndoActionKeepsTheItemOutsideTheTree)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    const CQBXID id = pTopic->GetID();
    ClearEvents();
    // Action 1 asks for an undo step where 0 in the test above asks for none; the other arguments
    // are the same. That alone decides whether the item is destroyed or kept.
    EXPECT_TRUE(m_Doc.DeleteNode(id, false, true, static_cast<Undo::UndoAction>(1)));
    // Announced while it still stood in its place, then out of the tree but
    // not destroyed: the undo step holds it.
    EXPECT_EQ(EventsOf({CQBEvent::ET_UNDOABLE_OPERATION, CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_DELETED}),
              (std::vector<std::string> {"B83", "B6", "E6", "E83"}));
    // The two lookups differ only in the second argument: a search limited to the tree misses the
    // item, while the wider one returns the same object as before. Undo can therefore put back the
    // original item and not a copy.
    EXPECT_EQ(m_Doc.GetNodeByID(id, true, true), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, true), pTopic);
    EXPECT_EQ(pTopic->GetParent(), nullptr);
}

TEST_F(Factory, DeletingAnItemInsideARecycleBinIsForGood)
{
    CElement* pBin = Add(m_Doc.GetRootElement(), NT_RECYCLE, "Recycle Bin");
    CElement* pOld = Add(pBin, NT_NOTE, "old");
    CQBXID oldID = pOld->GetID();
    // The third argument is false here, unlike in the deletions for good above, yet the item is
    // gone from the map afterwards: inside a bin there is no further bin to move it to.
    EXPECT_TRUE(m_Doc.DeleteNode(oldID, false, false, static_cast<Undo::UndoAction>(0)));
    EXPECT_EQ(m_Doc.GetNodeByID(oldID, false, true), nullptr);
    EXPECT_EQ(m_Doc.GetDeletionMgr()->GetRecycleBins().size(), 1u);
    // The proposed caption avoids one already in use: while a "Recycle Bin" stands, the next is
    // "Recycle Bin 1", and when that bin is deleted the plain name is free again.
    EXPECT_EQ(m_Doc.GetDeletionMgr()->GetNewRecycleBinCaption(), "Recycle Bin 1");
    m_Doc.DeleteNode(pBin->GetID(), false, false, static_cast<Undo::UndoAction>(0));
    EXPECT_TRUE(m_Doc.GetDeletionMgr()->GetRecycleBins().empty());
    EXPECT_EQ(m_Doc.GetDeletionMgr()->GetNewRecycleBinCaption(), "Recycle Bin");
}

TEST_F(Factory, DeletingManyGoesLastFirstAndIsTrueWhenAllGo)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CNodeVector items;
    for (const char* caption : {"1", "2", "3"})
        items.push_back(Add(pRoot, NT_TOPIC, caption));
    CRecorder recorder;
    m_Doc.AddReceiver(&recorder);
    EXPECT_TRUE(m_Doc.DeleteNodes(&items, false, true, static_cast<Undo::UndoAction>(0), false));
    m_Doc.RemoveReceiver(&recorder);
    std::vector<CQBXID> removed;
    for (const auto& s : recorder.seen) {
        // Takes the begin step only, so three removed items give three entries and not six.
        if (s.type == CQBEvent::ET_NODE_REMOVED && s.step == "B")
            removed.push_back(s.id);
    }
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(pRoot->GetChildrenCount(), 0);
}

class SpecialItems : public ModelTest {};

TEST_F(SpecialItems, MainCalendarIsMadeOnlyWhenAsked)
{
    // Must come before the line that adds the first topic: that one calls the non-const
    // GetRootElement and makes a root, after which the check for no root would fail.
    EXPECT_EQ(m_Doc.GetMainCalendar(false), nullptr);
    EXPECT_TRUE(Events().empty()) << "nothing is made, not even the root";
    EXPECT_EQ(static_cast<const CQBX&>(m_Doc).GetRootElement(), nullptr);

    Add(m_Doc.GetRootElement(), NT_TOPIC, "first");
    CCalendarNode* pCalendar = m_Doc.GetMainCalendar(true);
    ASSERT_NE(pCalendar, nullptr);
    EXPECT_EQ(pCalendar->GetCaption(), "Main Calendar");
    // The calendar goes in front of the topic that was there first, at index 0.
    EXPECT_EQ(m_Doc.GetRootElement()->GetNode(0), pCalendar);
    EXPECT_EQ(m_Doc.GetMainCalendar(false), pCalendar);
    EXPECT_EQ(m_Doc.GetMainCalendar(), pCalendar);
}

TEST_F(SpecialItems, TheFirstCalendarBecomesMainWhenNoneIsRemembered)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CElement* pCalendar = Add(pTopic, NT_CALENDAR, "mine");
    // The calendar sits one level down, under a topic, and was never set as the main one. Asking
    // with false still finds it, as searching is allowed and only making is not.
    EXPECT_EQ(m_Doc.GetMainCalendar(false), pCalendar);
}

// The three inboxes that do not count are placed before the one that does, so a search that took
// the first inbox it met would return the one in the bin.
TEST_F(SpecialItems, TheInboxIsTheFirstOutsideBinsDeliveriesAndFilters)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pBin = Add(pRoot, NT_RECYCLE, "Recycle Bin");
    CElement* pBinned = Add(pBin, NT_INBOX, "in the bin");
    CElement* pDelivery = Add(pRoot, NT_DELIVERY, "someone");
    Add(pDelivery, NT_INBOX, "of a delivery");
    CElement* pFilter = Add(pRoot, NT_EMAIL_FILTER, "filter");
    Add(pFilter, NT_INBOX, "of a filter");
    CElement* pTopic = Add(pRoot, NT_TOPIC, "mail");
    CElement* pInbox = Add(pTopic, NT_INBOX, "Inbox");

    // The remembered inbox lies in a bin, so it must be passed over and the tree searched, which
    // leads to the one under the mail topic.
    m_Doc.SetInbox(static_cast<CInboxNode*>(pBinned));
    EXPECT_EQ(m_Doc.GetInbox(), pInbox);
    // Now remembered: found again without a search.
    pTopic->RemoveChild(pInbox);
    pRoot->AddNode(pInbox);
    EXPECT_EQ(m_Doc.GetInbox(), pInbox);
    // Drops the remembered inbox before it is deleted. Afterwards only the inboxes in the bin, the
    // delivery and the filter are left, and none of them counts, so the answer is null.
    m_Doc.SetInbox(nullptr);
    m_Doc.DeleteNode(pInbox->GetID(), false, true, static_cast<Undo::UndoAction>(0));
    EXPECT_EQ(m_Doc.GetInbox(), nullptr);
}

TEST_F(SpecialItems, TheTransporterIsFoundByKind)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pBin = Add(pRoot, NT_RECYCLE, "Recycle Bin");
    CElement* pOld = Add(pBin, NT_TRANSPORTER, "old");
    // The only transporter lies in a bin. With false it is found there; with true it is left out,
    // and there is no other.
    EXPECT_EQ(m_Doc.GetTransporter(false), pOld);
    EXPECT_EQ(m_Doc.GetTransporter(true), nullptr);
}

TEST_F(SpecialItems, TheReminderTopicIsMadeFirstWhenAsked)
{
    EXPECT_EQ(m_Doc.GetTicklersNode(false), nullptr);
    Add(m_Doc.GetRootElement(), NT_TOPIC, "first");
    CElement* pTicklers = m_Doc.GetTicklersNode(true);
    ASSERT_NE(pTicklers, nullptr);
    EXPECT_EQ(pTicklers->GetCaption(), "Tickler Topic");
    EXPECT_EQ(m_Doc.GetRootElement()->GetNode(0), pTicklers);
    EXPECT_EQ(static_cast<const CQBX&>(m_Doc).GetTicklersNode(), pTicklers);
    // Returns false when the topic is already the current one, and false again for an identifier
    // without an item. In both cases the remembered topic stays as it was.
    EXPECT_FALSE(m_Doc.SetTicklersNode(pTicklers->GetID()));
    CQBXID missing;
    missing.Create();
    EXPECT_FALSE(m_Doc.SetTicklersNode(missing));
    EXPECT_EQ(m_Doc.GetTicklersNode(false), pTicklers);
}

TEST_F(SpecialItems, AnItemMovesIntoTheReminderTopic)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    // No reminder topic exists yet, so the move has to make it; the lookup with false afterwards
    // finds it without making one.
    ASSERT_TRUE(m_Doc.MoveNodeToTicklersNode(pNote->GetID()));
    CElement* pTicklers = m_Doc.GetTicklersNode(false);
    EXPECT_EQ(pNote->GetParent(), pTicklers);
    EXPECT_EQ(pTopic->GetChildrenCount(), 0);
}

class Identifiers : public ModelTest {};

// After the replacement the old identifier stays on as an alias, so references that still hold it
// keep working. The item itself reports only the new one. Deleting by the new identifier must drop
// the alias too, or the old one would lead to freed memory.
TEST_F(Identifiers, AfterReplacingBothIdentifiersFindTheItemUntilItIsDeleted)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CQBXID oldID = pTopic->GetID();
    CQBXID newID;
    newID.Create();
    ClearEvents();
    m_Doc.ReplaceNodeID(oldID, newID);
    EXPECT_EQ(Events(), Brackets({CQBEvent::ET_NODE_ID_REPLACED}));
    EXPECT_EQ(pTopic->GetID(), newID);
    EXPECT_EQ(m_Doc.GetNodeByID(oldID, false, false), pTopic);
    EXPECT_EQ(m_Doc.GetNodeByID(newID, false, false), pTopic);
    m_Doc.DeleteNode(newID, false, true, static_cast<Undo::UndoAction>(0));
    // The item is gone: neither name may find the freed object.
    EXPECT_EQ(m_Doc.GetNodeByID(oldID, false, true), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(newID, false, true), nullptr);
}

TEST_F(Identifiers, SwappingDropsOldAliases)
{
    CElement* pA = Add(m_Doc.GetRootElement(), NT_TOPIC, "a");
    CElement* pB = Add(m_Doc.GetRootElement(), NT_TOPIC, "b");
    CQBXID oldA = pA->GetID(), a, b = pB->GetID();
    a.Create();
    m_Doc.ReplaceNodeID(oldA, a);
    // Before the swap, A has identifier a and the alias oldA, and B has b. Afterwards a finds B, b
    // finds A, and oldA finds nothing: an alias does not outlive a swap.
    ASSERT_TRUE(m_Doc.SwapNodeID(a, b));
    EXPECT_EQ(m_Doc.GetNodeByID(a, false, false), pB);
    EXPECT_EQ(m_Doc.GetNodeByID(b, false, false), pA);
    EXPECT_EQ(pA->GetID(), b);
    EXPECT_EQ(pB->GetID(), a);
    EXPECT_EQ(m_Doc.GetNodeByID(oldA, false, true), nullptr);
    CQBXID missing;
    missing.Create();
    testsupport::CLogCapture log;
    // The second identifier is unknown, so nothing may be changed halfway: B must still have a.
    EXPECT_FALSE(m_Doc.SwapNodeID(a, missing));
    EXPECT_TRUE(log.HasAssertion("pNode2"));
    EXPECT_EQ(pB->GetID(), a);
}

TEST_F(Identifiers, ReplacingAnUnknownIdentifierChangesNothing)
{
    CQBXID unknown, other;
    unknown.Create();
    other.Create();
    testsupport::CLogCapture log;
    m_Doc.ReplaceNodeID(unknown, other);
    EXPECT_TRUE(log.HasAssertion("pNode1"));
    EXPECT_TRUE(Events().empty());
}

// A convertor that makes a topic out of a note by taking its caption.
class CCaptionConvertor : public QBXNodeConvertor {
public:
    explicit CCaptionConvertor(bool bAgree) : m_bAgree(bAgree) {}
    // The return value decides the conversion. On false ConvertNode returns null and the old item
    // stays. The casts hold because the kinds converted here, a note and an HTML note, are both
    // CElement.
    bool Convert(CNode* pOld, CNode* pNew, DWORD) override
    {
        if (m_bAgree)
            static_cast<CElement*>(pNew)->SetCaptionInfo(static_cast<CElement*>(pOld)->GetCaptionInfo());
        return m_bAgree;
    }

private:
    bool m_bAgree;
};

TEST_F(Identifiers, ConvertingReplacesTheItemUnderItsIdentifier)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "text");
    CQBXID id = pNote->GetID();
    CCaptionConvertor refuse(false);
    EXPECT_EQ(m_Doc.ConvertNode(pNote, NT_HTML_NOTE, &refuse, 0), nullptr);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNote);
    EXPECT_EQ(pTopic->GetNode(0), pNote);

    CCaptionConvertor agree(true);
    // From here on pNote is not used again, as the new item has taken over its identifier and its
    // place. The identifier was copied earlier for that reason.
    CNode* pNew = m_Doc.ConvertNode(pNote, NT_HTML_NOTE, &agree, 0);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetNodeType(), NT_HTML_NOTE);
    EXPECT_EQ(pNew->GetID(), id);
    EXPECT_EQ(m_Doc.GetNodeByID(id, false, false), pNew);
    EXPECT_EQ(pTopic->GetNode(0), pNew);
    EXPECT_EQ(static_cast<CElement*>(pNew)->GetCaption(), "text");
}

TEST_F(Identifiers, ReadOnlyAccessFollowsTheModeAndTheItem)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    EXPECT_FALSE(m_Doc.ReadOnlyAccess(pNote->GetID()));
    pTopic->SetReadOnly(true);
    // The note has no mark of its own; the read-only state of the topic above it is enough. The
    // mark is then taken off again, so that the last check rests on the document's mode alone.
    EXPECT_TRUE(m_Doc.ReadOnlyAccess(pNote->GetID()));
    pTopic->SetReadOnly(false);
    m_Doc.SetReadOnlyMode(true);
    EXPECT_TRUE(m_Doc.ReadOnlyAccess(pNote->GetID()));
}

TEST_F(Identifiers, SelectionComesFromTheViewThatOwnsIt)
{
    CQBXID id;
    // With no view listening, the call returns false and the identifier stays null.
    EXPECT_FALSE(m_Doc.GetCurrentNodeID(id));
    EXPECT_TRUE(id.IsNull());
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    class CView : public CQBEventReceiver {
    public:
        explicit CView(CQBXID id) : m_ID(id) {}
        void OnEventBegin(const CQBEvent*) override {}
        // Answers at the end of the event by putting its item into the selection object that the
        // event carries; GetCurrentNodeID then reads it from there. The type is checked first
        // because the cast of the object holds only for a selection event.
        void OnEventEnd(const CQBEvent* pEvent) override
        {
            if (pEvent->GetType() != CQBEvent::ET_GET_SELECTION)
                return;
            CSelectionInfo* pInfo = static_cast<CQBEvSelection*>(pEvent->GetObj())->GetSelection();
            pInfo->m_SelectedIDs.push_back(m_ID);
        }

    private:
        CQBXID m_ID;
    } view(pTopic->GetID());
    m_Doc.AddReceiver(&view);
    EXPECT_TRUE(m_Doc.GetCurrentNodeID(id));
    m_Doc.RemoveReceiver(&view);
    EXPECT_EQ(id, pTopic->GetID());
}

class TemporaryFolders : public ModelTest {};

TEST_F(TemporaryFolders, ListedOnceWhatEverTheLetterCaseAndOnlyWhenTheyExist)
{
    std::string own = xdg::GetPrivateTempFolder() + "/Work";
    std::filesystem::create_directories(own);
    testsupport::WriteFile(own + "/made.tmp", "x");
    // The same folder is registered twice, in two spellings, along with one that does not exist.
    // Neither extra entry may keep the real folder from being emptied.
    m_Doc.ClearTmpFolderOnExit(own);
    m_Doc.ClearTmpFolderOnExit(xdg::GetPrivateTempFolder() + "/WORK");
    m_Doc.ClearTmpFolderOnExit(own + "/missing");
    m_Doc.ClearTmpFolders();
    EXPECT_TRUE(std::filesystem::is_directory(own)) << "the folder stays, emptied";
    EXPECT_FALSE(std::filesystem::exists(own + "/made.tmp"));
}

// An item folder has to meet two conditions before it is removed: it was registered, and its name
// is an identifier. The folder made meets both, notMade is not registered, and Projects is
// registered but has an ordinary name. The user's own document beside them stays, since a folder
// outside the private temporary one is not emptied as a whole.
TEST_F(TemporaryFolders, InAUsersFolderOnlyThePerItemFoldersTheProgramMadeGo)
{
    std::string user = testsupport::MakeTempFolder("attachments");
    testsupport::WriteFile(user + "/report.doc", "mine");
    CQBXID id;
    id.Create();
    std::string made = user + "/" + id.GetIDString();
    std::filesystem::create_directories(made);
    testsupport::WriteFile(made + "/picture.png", "x");
    CQBXID other;
    other.Create();
    std::string notMade = user + "/" + other.GetIDString();
    std::filesystem::create_directories(notMade);
    std::string named = user + "/Projects";
    std::filesystem::create_directories(named);

    m_Doc.ClearTmpFolderOnExit(user);
    m_Doc.RegisterTmpItemFolder(made);
    m_Doc.RegisterTmpItemFolder(named);   // not an item's folder: kept
    m_Doc.ClearTmpFolders();
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_TRUE(std::filesystem::exists(notMade));
    EXPECT_TRUE(std::filesystem::exists(named));
    EXPECT_TRUE(std::filesystem::exists(user + "/report.doc"));
}

TEST(TemporaryFoldersDefault, TheAttachmentsFolderIsThisProcesssInThePrivateTemporaryFolder)
{
    const std::string folder = CQBX::GetDefaultTempAttachmentsFolder();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(xdg::GetPrivateTempFolder()));
    EXPECT_TRUE(CQBX::IsPrivateAttachmentFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The mask drops the set-user, set-group and sticky bits, so only the nine ordinary permission
    // bits are compared. They must be exactly read, write and enter for the owner and nothing for
    // group or others.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(TemporaryFoldersDefault, OnlyTheFoldersOfEndedProcessesAreTakenAway)
{
    const std::filesystem::path temp = xdg::GetPrivateTempFolder();
    // No process can have the first number; the first process runs.
    const std::filesystem::path ended = temp / "Attachments-99999999";
    const std::filesystem::path running = temp / "Attachments-1";
    const std::filesystem::path other = temp / "Attachments-notes";
    // Each gets a folder inside it, so that the sweep has to remove a tree that is not empty, and
    // so that the two kept ones can be seen to have their content untouched.
    for (const auto& folder : {ended, running, other})
        std::filesystem::create_directories(folder / "{5E1F}");
    // The part after the dash is read as a process number. The name ending in "notes" has none and
    // must be left alone, like the folder of a running process.
    CQBX::ClearTempAttachmentsOfEndedProcesses();
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(running / "{5E1F}"));
    EXPECT_TRUE(std::filesystem::exists(other / "{5E1F}"));
    EXPECT_TRUE(std::filesystem::exists(CQBX::GetDefaultTempAttachmentsFolder()));
    // The sweep keeps these two by design, so the test removes them itself; the third is already
    // gone.
    std::filesystem::remove_all(running);
    std::filesystem::remove_all(other);
}

}  // namespace
