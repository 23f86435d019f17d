// Forms and databases: the fields and the records kept in step, the current
// record and field, sorting, copies, record captions, and whole databases
// through data files of both families read back in a fresh process, with
// protoc reading the item tree's field list.
#include "corestore/kinds/FormBase.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeVector.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/date.h"

#include "corestore/tests/support/DecodedTree.h"
#include "corestore/tests/support/DefaultFolder.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "tests/support/faultfs.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using testsupport::ModelTest;

// Renders a value as the text it gives out, so the tests compare what a reader would see, not the
// stored form. Two values count as equal here when they give the same text. That is why expected
// dates are passed through a CDBValue first instead of being spelled out in the tests.
std::string Text(const CDBValue& value)
{
    std::string text;
    value.GetValue(text);
    return text;
}

// Base of the form and database tests. Items are built inside the fixture's m_Doc and hung under
// its root element, so a test holds plain pointers and deletes an item itself only after taking it
// out of its table. The parameterised fixtures and FormTables further down derive from it to share
// these helpers.
class FormBaseTest : public ModelTest {
protected:
    // Checks with EXPECT because a fatal gtest assertion compiles only in a function returning
    // void. A null result is therefore reported here but still handed to the caller.
    CDataBaseNode* Database()
    {
        auto* pBase = dynamic_cast<CDataBaseNode*>(Add(m_Doc.GetRootElement(), NT_DATABASE, "base"));
        EXPECT_NE(pBase, nullptr);
        return pBase;
    }
    // A text field holding the texts, one record per text.
    CDataBaseNode* Filled(const std::vector<std::string>& texts)
    {
        CDataBaseNode* pBase = Database();
        CDBField* pField = pBase->AddField(static_cast<NODETYPE>(15));
        pField->SetCaption("T");
        // The loop tests the record count instead of adding one record per text, because the first
        // field has already brought one. For {"a", "b"} the count starts at 1 and a single
        // AddRecord follows. An empty list would still leave that one record.
        while (pBase->GetCountRecord() < static_cast<int>(texts.size()))
            pBase->AddRecord();
        for (std::size_t i = 0; i < texts.size(); ++i)
            Set(pField, static_cast<int>(i), texts[i]);
        return pBase;
    }
    // Dates as YYYY-MM-DD, anything else as the user types it.
    static void Set(CDBField* pField, int row, const std::string& text)
    {
        CDBValue value = pField->GetDBValue(row);
        // Kind 21 holds dates. They are set as a CDate, so the outcome does not hang on how typed
        // date text is parsed. The other kinds take the text through SetCommonValue, so "-2.5" in
        // a number field is read as a typed number.
        if (pField->GetNodeType() == 21)
            value.SetValue(IsoDate(text), false);
        else
            value.SetCommonValue(text);
        pField->SetDBValue(row, value);
    }
    static CDate IsoDate(const std::string& text)
    {
        // Cuts at fixed places: characters 0 to 3, 5 to 6 and 8 to 9, so "1999-12-31" gives 1999,
        // 12 and 31. The two separators are not looked at. Months and days need their leading
        // zero, and std::stoi throws when a part does not start with a number.
        return CDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
    }
    // Reads one column by way of the record items, whereas Rows in FormTables asks the fields.
    // Using both in the tests checks that a record finds its own row in a field. The field index
    // must exist, since the result is dereferenced at once. For a form the list is empty, because
    // a form counts no records.
    static std::vector<std::string> Column(const CFormBase& base, int iField)
    {
        std::vector<std::string> out;
        for (int i = 0; i < base.GetCountRecord(); ++i)
            out.push_back(Text(*base.GetRecord(i)->GetDBValue(iField)));
        return out;
    }
};

// Fixes what an empty database turns into when it gets its first field: one record appears by
// itself, and both current indexes go from -1 to 0. Code that fills a table has to reckon with
// this record, as Filled, Table and the import tests do by counting up to a total or removing it
// first.
TEST_F(FormBaseTest, TheFirstFieldOfAnEmptyDatabaseBringsOneRecordAndOneValue)
{
    CDataBaseNode* pBase = Database();
    EXPECT_EQ(pBase->GetCurRecordI(), -1);
    EXPECT_EQ(pBase->GetCurFieldI(), -1);
    CDBField* pField = pBase->AddField(static_cast<NODETYPE>(16));
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->GetParent(), pBase);
    EXPECT_EQ(pBase->GetCountRecord(), 1);
    EXPECT_EQ(pField->GetCountRecord(), 1);
    EXPECT_EQ(pBase->GetCurFieldI(), 0);
    EXPECT_EQ(pBase->GetCurRecordI(), 0);
    // The fields are collection 1, not children of the item tree.
    EXPECT_EQ(pBase->GetChildrenCount(0), 1);
    EXPECT_EQ(pBase->GetChildrenCount(1), 1);
    // The count and the index run across both collections, records first. With one record and one
    // field there are 2 children, the record at 0 and the field at 1. FindIndex below answers in
    // the same numbering, so its 1 is not the field's place among the fields, which is 0.
    EXPECT_EQ(pBase->GetChildrenAllCount(), 2);
    EXPECT_EQ(pBase->GetNodeAll(1), pField);
    EXPECT_EQ(pBase->FindIndex(pField, 0, static_cast<unsigned>(-1)), 1);
    // A second field comes after the first and gets a value for the record.
    CDBField* pSecond = pBase->AddField(static_cast<NODETYPE>(15));
    EXPECT_EQ(pBase->GetFieldIndex(pSecond), 1);
    EXPECT_EQ(pSecond->GetCountRecord(), 1);
    EXPECT_EQ(pBase->GetCountRecord(), 1);
}

// A form has no record items and still holds one value per field. Its record count is 0 while its
// current record index is 0, so a loop bounded by GetCountRecord visits nothing on a form; take
// the count from a field instead. Its shown collection is the fields, and a request for record
// mode is turned down.
TEST_F(FormBaseTest, AFormIsOneRowWithoutRecordItems)
{
    auto* pForm = dynamic_cast<CFormNode*>(Add(m_Doc.GetRootElement(), NT_FORM, "card"));
    ASSERT_NE(pForm, nullptr);
    CDBField* pField = pForm->AddField(static_cast<NODETYPE>(15));
    pForm->AddField(static_cast<NODETYPE>(20));
    EXPECT_EQ(pForm->GetCountRecord(), 0);
    EXPECT_EQ(pForm->GetCurRecordI(), 0);
    EXPECT_EQ(pForm->GetCurRecord(), nullptr);
    EXPECT_FALSE(pForm->SetRecordMode(true, false));
    EXPECT_FALSE(pForm->GetRecordMode());
    EXPECT_FALSE(pForm->IsChildCompatible(NT_DB_RECORD));
    EXPECT_EQ(pForm->GetActiveChildrenCollection(), 1u);
    EXPECT_EQ(pField->GetCountRecord(), 1);
    EXPECT_EQ(pForm->GetField(1)->GetCountRecord(), 1);
}

TEST_F(FormBaseTest, ADateFieldStartsWithToday)
{
    CDataBaseNode* pBase = Database();
    CDBField* pDate = pBase->AddField(static_cast<NODETYPE>(21));
    ASSERT_NE(pDate, nullptr);
    ASSERT_TRUE(pDate->GetDBValue(0).GetIncludeValue());
    // The expected text comes from a copy of the same value with today's date put in. Both sides
    // are thus formatted by the same rules, and the test need not know what a date looks like as
    // text.
    EXPECT_EQ(Text(pDate->GetDBValue(0)), Text(CDBValue(pDate->GetDBValue(0)).SetValue(Today(), false)));
    EXPECT_EQ(pBase->InsertField(0, static_cast<NODETYPE>(25)), nullptr) << "a record is no field kind";
}

// One case of removing a field while some field is current. Fields are captioned F0, F1 and so on
// by their first position, which lets a case name the expected field even though indexes shift
// when one goes.
struct RemovalRow {
    const char* name;
    int nFields;
    int current;
    int removed;
    const char* expected;   // caption of the current field afterwards, "" for none
};

class CurrentFieldAfterRemoval : public FormBaseTest, public ::testing::WithParamInterface<RemovalRow> {};

TEST_P(CurrentFieldAfterRemoval, FollowsTheRules)
{
    const RemovalRow& row = GetParam();
    CDataBaseNode* pBase = Database();
    for (int i = 0; i < row.nFields; ++i)
        pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("F" + std::to_string(i));
    pBase->SetCurField(row.current);
    // The pointer has to be fetched before RemoveField, because afterwards the index means another
    // field or none. RemoveField takes the item out of the table without deleting it;
    // DeleteNodeRaw then does that.
    CDBField* pGone = pBase->GetField(row.removed);
    pBase->RemoveField(row.removed);
    m_Doc.DeleteNodeRaw(pGone, false, true);
    const int i = pBase->GetCurFieldI();
    // Compares captions, not indexes. With F2 current and F0 removed, F2 sits at index 1
    // afterwards and is still expected. Once the last field is gone the index is -1, and GetField
    // is not asked.
    EXPECT_EQ(i < 0 ? std::string() : pBase->GetField(i)->GetCaption(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CurrentFieldAfterRemoval,
                         ::testing::Values(RemovalRow {"current_goes_previous_comes", 3, 2, 2, "F1"},
                                           RemovalRow {"first_current_goes_new_first", 3, 0, 0, "F1"},
                                           RemovalRow {"one_before_keeps_the_same", 3, 2, 0, "F2"},
                                           RemovalRow {"one_after_keeps_the_same", 3, 0, 2, "F0"},
                                           RemovalRow {"the_only_field", 1, 0, 0, ""}),
                         RowName<RemovalRow>);

// The items that each record-mode event names, by caption.
class CRecordModeEvents : public CQBEventReceiver {
public:
    // Registers with the document on construction and leaves it on destruction, so a receiver must
    // be destroyed before its document. Declaring it after the document in the same scope sees to
    // that. It hears nothing raised before it was made, which is why tests build their tables
    // first.
    explicit CRecordModeEvents(CQBX& doc) : m_Doc(doc) { m_Doc.AddReceiver(this); }
    ~CRecordModeEvents() { m_Doc.RemoveReceiver(this); }
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        if (pEvent->GetType() != CQBEvent::ET_RECORD_MODE_CHANGED)
            return;
        const auto* pItem = dynamic_cast<const CElement*>(pEvent->ExtractEventNode());
        m_Shown.push_back(!pItem ? "<none>" : pItem->GetNodeType() == NT_DB_RECORD ? "record" : pItem->GetCaption());
    }
    // Hands over the list and leaves an empty one behind, so each call reports just what came
    // since the call before. A check after every step can then count that step's events alone.
    std::vector<std::string> Take() { return std::exchange(m_Shown, {}); }

private:
    CQBX& m_Doc;
    std::vector<std::string> m_Shown;
};

TEST_F(FormBaseTest, WithoutContextsADatabaseShowsItsRecordsAndKeepsItsMode)
{
    CDataBaseNode* pBase = Filled({"a", "b"});
    CRecordModeEvents events(m_Doc);
    // No default context has been asked for in this test, which is the difference from the next
    // one, so there is no place to keep the switch. The false that comes back does not describe
    // the database: GetRecordMode still says true. Callers that need the mode in force should ask
    // for it.
    EXPECT_FALSE(pBase->SetRecordMode(false, false));
    EXPECT_EQ(pBase->GetActiveChildrenCollection(), 0u);
    EXPECT_TRUE(pBase->GetRecordMode());
    EXPECT_TRUE(events.Take().empty());
}

// The default context keeps what a database shows: its records (collection
// 0) or its fields (1); every switch names what the window shows next.
TEST_F(FormBaseTest, WithContextsTheDefaultContextKeepsWhetherADatabaseShowsRecordsOrFields)
{
    CDataBaseNode* pBase = Filled({"a", "b"});
    pBase->GetField(0)->SetCaption("Name");
    CQBXContext* pDefault = m_Doc.GetContextManager().GetDefaultContext();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_TRUE(pBase->GetRecordMode()) << "a database starts with its records";
    CRecordModeEvents events(m_Doc);

    EXPECT_FALSE(pBase->SetRecordMode(false, false));
    EXPECT_EQ(pBase->GetActiveChildrenCollection(), 1u);
    EXPECT_FALSE(pBase->GetRecordMode());
    EXPECT_FALSE(pBase->GetRecordModeByte());
    EXPECT_EQ(events.Take(), std::vector<std::string>{"Name"}) << "the current field is shown";
    {
        // Reads the index straight from the context, which shows that the mode lives there and not
        // in the database item. GetActiveChildrenCollection on the database gives the same 1 by
        // way of the default context.
        CSelectorContextKeeper selector(pDefault, pBase);
        ASSERT_TRUE(selector.HaveContext());
        EXPECT_EQ(selector->GetActiveChildrenCollectionIdx(), 1u);
    }

    EXPECT_TRUE(pBase->SetRecordMode(true, false));
    EXPECT_EQ(pBase->GetActiveChildrenCollection(), 0u);
    EXPECT_TRUE(pBase->GetRecordModeByte());
    EXPECT_EQ(events.Take(), std::vector<std::string>{"record"}) << "the current record is shown";

    // Silent switches raise nothing; a switch toggles; so does a double
    // click on a record.
    EXPECT_FALSE(pBase->SetRecordMode(false, true));
    EXPECT_TRUE(events.Take().empty());
    // The state is the fields, set silently just above. This switch brings the records with an
    // event naming the current record, and the double click brings the fields back with one naming
    // the current field. Hence "record" and then "Name", although the clicked record was number 1.
    pBase->SwitchRecordMode();
    EXPECT_TRUE(pBase->GetRecordMode());
    EXPECT_TRUE(pBase->GetRecord(1)->OnDblClickInSelector());
    EXPECT_FALSE(pBase->GetRecordMode());
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"record", "Name"}));

    // A field added while the records are shown switches to the fields.
    EXPECT_TRUE(pBase->SetRecordMode(true, true));
    ASSERT_NE(pBase->AddField(static_cast<NODETYPE>(16)), nullptr);
    EXPECT_FALSE(pBase->GetRecordMode());
    EXPECT_EQ(events.Take().size(), 1u);
    // So does one inserted as a drop, a paste or the program's new field.
    EXPECT_TRUE(pBase->SetRecordMode(true, true));
    CNode* pDropped = m_Doc.CreateNode(static_cast<NODETYPE>(17), true);
    // The index is the number of fields, which appends, and the 1 names the field collection. The
    // item goes in by the generic path here, not by AddField, and must have the same effect on the
    // mode.
    ASSERT_NE(pBase->InsertNodeWithUndo(pBase->GetCountField(), pDropped, 1, false), nullptr);
    EXPECT_FALSE(pBase->GetRecordMode());
    EXPECT_EQ(events.Take().size(), 1u);

    // Another context keeps its own: a fresh one shows the records.
    CQBXContext* pOther = m_Doc.GetContextManager().CreateContext(-1);
    // The switches above went through the default context. The new context has index 0 for the
    // same database, so none of them leaked into it and it did not inherit the fields from the
    // default one.
    CSelectorContextKeeper other(pOther, pBase);
    ASSERT_TRUE(other.HaveContext());
    EXPECT_EQ(other->GetActiveChildrenCollectionIdx(), 0u);
}

// What a database shows is kept with the main file's contexts and comes
// back with them.
TEST(RecordModeFile, WhatADatabaseShowsComesBackWithTheContexts)
{
    const std::string path = testsupport::MakeTempFolder("recordmode") + "/main.wd3";
    {
        // The inner block ends the first document before the second opens the same path. What is
        // checked afterwards can then come only from the file, not from anything left in memory.
        CDataFileDocument doc;
        auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetDocument().CreateNode(NT_DATABASE, true));
        ASSERT_NE(pBase, nullptr);
        doc.GetFileItem()->AddNode(pBase);
        ASSERT_NE(pBase->AddField(static_cast<NODETYPE>(15)), nullptr);
        // Asking for the default context has to come before SetRecordMode. Without a context the
        // switch would not be kept, as an earlier test shows, and the file would bring back a
        // database showing its records.
        ASSERT_NE(doc.GetDocument().GetContextManager().GetDefaultContext(), nullptr);
        pBase->SetRecordMode(false, true);
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetFileItem()->GetNode(0));
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(doc.GetDocument().GetContextManager().GetContextCount(), 1);
    EXPECT_EQ(pBase->GetActiveChildrenCollection(), 1u);
    EXPECT_FALSE(pBase->GetRecordMode());
    EXPECT_FALSE(pBase->GetRecordModeByte());
    EXPECT_EQ(pBase->GetCountRecord(), 1);
}

// The collection a context shows of the item: 0 the records, 1 the fields.
unsigned ShownIn(CQBXContext* pContext, CNode* pItem)
{
    CSelectorContextKeeper selector(pContext, pItem);
    EXPECT_TRUE(selector.HaveContext());
    return selector.HaveContext() ? selector->GetActiveChildrenCollectionIdx() : 99u;
}

// Constructing the event is what performs the switch; the object is a temporary and is gone at the
// end of the statement. The identifiers go in as from, then to. After the call, GetRecordMode on a
// database answers for the second context.
void SwitchContext(CQBX& qbx, CQBXContext* pFrom, CQBXContext* pTo)
{
    CQBEvent(&qbx, CQBEvent::ET_CONTEXT_SWITCH, std::make_unique<CQBEvIDs>(pFrom->GetID(), pTo->GetID()), false, true);
}

// A pair of modes, one per context. The four rows cover every combination, so a mode that was
// shared between the contexts, or that came back from the file swapped, would fail in the mixed
// rows.
struct ContextModeRow {
    const char* name;
    bool firstShowsRecords;
    bool secondShowsRecords;
};

class RecordModeContexts : public ::testing::TestWithParam<ContextModeRow> {};

// Each context keeps what the database shows: a switch made while one
// context is the default leaves the other as it was and raises one event,
// and the file brings back each context's.
TEST_P(RecordModeContexts, EachContextKeepsItsOwnThroughSwitchesAndAReload)
{
    const ContextModeRow& row = GetParam();
    const std::string path = testsupport::MakeTempFolder("recordcontexts") + "/main.wd3";
    // Identifiers are kept outside the block because the context pointers die with the first
    // document. After the reload the contexts are found again by these.
    CQBXID firstID, secondID;
    {
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        auto* pBase = dynamic_cast<CDataBaseNode*>(qbx.CreateNode(NT_DATABASE, true));
        ASSERT_NE(pBase, nullptr);
        doc.GetFileItem()->AddNode(pBase);
        ASSERT_NE(pBase->AddField(static_cast<NODETYPE>(15)), nullptr);
        CContextMgr& mgr = qbx.GetContextManager();
        CQBXContext* pFirst = mgr.GetDefaultContext();
        CQBXContext* pSecond = mgr.CreateContext(-1);
        ASSERT_TRUE(pFirst && pSecond);
        firstID = pFirst->GetID();
        secondID = pSecond->GetID();
        CRecordModeEvents events(qbx);

        // One event is expected even in the rows where the first context is told to show records,
        // which it does already. Setting the present mode again is therefore not filtered out; a
        // caller that wants no event has to pass true as the second argument, as other tests do.
        EXPECT_EQ(pBase->SetRecordMode(row.firstShowsRecords, false), row.firstShowsRecords);
        EXPECT_EQ(events.Take().size(), 1u);
        EXPECT_EQ(ShownIn(pFirst, pBase), row.firstShowsRecords ? 0u : 1u);
        EXPECT_EQ(ShownIn(pSecond, pBase), 0u) << "the other context is unchanged";

        SwitchContext(qbx, pFirst, pSecond);
        EXPECT_TRUE(pBase->GetRecordMode()) << "the second context shows the records until told otherwise";
        pBase->SetRecordMode(row.secondShowsRecords, false);
        EXPECT_EQ(events.Take().size(), 1u);
        EXPECT_EQ(ShownIn(pSecond, pBase), row.secondShowsRecords ? 0u : 1u);
        EXPECT_EQ(ShownIn(pFirst, pBase), row.firstShowsRecords ? 0u : 1u) << "the other context is unchanged";

        // Back to the first context before saving, so the file has it as the default. The reload
        // checks this by comparing the default identifier with firstID before it looks at the
        // modes.
        SwitchContext(qbx, pSecond, pFirst);
        EXPECT_EQ(pBase->GetRecordMode(), row.firstShowsRecords);
        EXPECT_TRUE(events.Take().empty()) << "a context switch is no record-mode switch";
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetFileItem()->GetNode(0));
    ASSERT_NE(pBase, nullptr);
    CContextMgr& mgr = doc.GetDocument().GetContextManager();
    ASSERT_EQ(mgr.GetContextCount(), 2);
    EXPECT_EQ(mgr.GetDefaultContextID(), firstID);
    EXPECT_EQ(pBase->GetRecordMode(), row.firstShowsRecords);
    EXPECT_EQ(ShownIn(mgr.GetContext(secondID), pBase), row.secondShowsRecords ? 0u : 1u);
    // Switching after the reload proves that the second context's mode is not just stored but also
    // takes effect. Up to here it was read from the context directly.
    SwitchContext(doc.GetDocument(), mgr.GetContext(firstID), mgr.GetContext(secondID));
    EXPECT_EQ(pBase->GetRecordMode(), row.secondShowsRecords);
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordModeContexts,
                         ::testing::Values(ContextModeRow{"FieldsInTheFirstRecordsInTheSecond", false, true},
                                           ContextModeRow{"RecordsInTheFirstFieldsInTheSecond", true, false},
                                           ContextModeRow{"FieldsInBoth", false, false},
                                           ContextModeRow{"RecordsInBoth", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a database shows its records, every way in puts a record among the
// records at its place, and a field among the fields (the database then
// shows its fields, with one event); another context sees none of it.
TEST_F(FormBaseTest, InsertsWhileTheRecordsAreShownLandInTheRecordCollection)
{
    // The default context must exist for a database to be able to change to its fields. The second
    // is there as a witness: after each row it still has to show the records, even when the
    // default has gone over to the fields.
    CQBXContext* pDefault = m_Doc.GetContextManager().GetDefaultContext();
    CQBXContext* pOther = m_Doc.GetContextManager().CreateContext(-1);
    ASSERT_TRUE(pDefault && pOther);
    CDataBaseNode* pSource = Filled({"x"});
    // Each row holds a function, not a ready item, because an item can be put into one table only.
    // Make runs inside the function, so the item is new for the database that the loop builds for
    // that row. Records go in at place 1, between "a" and "b".
    const struct {
        const char* name;
        std::function<CNode*(CDataBaseNode*)> insert;
        std::vector<std::string> column;   // the first field's values after
        int fields;
        bool recordsShown;
    } rows[] = {
        {"a record by the generic insert",
         [&](CDataBaseNode* p) { return p->InsertNode(1, Make(NT_DB_RECORD), p->GetActiveChildrenCollection()); },
         {"a", "", "b"}, 1, true},
        {"a record with undo",
         [&](CDataBaseNode* p) {
             return p->InsertNodeWithUndo(1, Make(NT_DB_RECORD), p->GetActiveChildrenCollection(), true);
         },
         {"a", "", "b"}, 1, true},
        {"a copy of a record dropped",
         [&](CDataBaseNode* p) { return p->AcceptNodeFrom(1, p->GetRecord(0), DROPEFFECT_COPY, nullptr); },
         {"a", "a", "b"}, 1, true},
        {"another database's records dropped",
         [&](CDataBaseNode* p) { return p->AcceptNodeFrom(1, pSource, DROPEFFECT_COPY, nullptr); },
         {"a", "x", "b"}, 1, true},
        {"a field with undo",
         [&](CDataBaseNode* p) {
             // The place 0 is counted in the shown collection, which is the records, and so is not
             // taken as a place among the fields. The first column is still expected to read "a",
             // "b", which means the new field went behind the text field and not in front of it.
             return p->InsertNodeWithUndo(0, Make(static_cast<NODETYPE>(16), "N"), p->GetActiveChildrenCollection(),
                                          true);
         },
         {"a", "b"}, 2, false},
        {"a new field", [&](CDataBaseNode* p) { return p->AddField(static_cast<NODETYPE>(16)); }, {"a", "b"}, 2,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDataBaseNode* pBase = Filled({"a", "b"});
        pBase->SetRecordMode(true, true);
        ASSERT_EQ(pBase->GetActiveChildrenCollection(), 0u);
        // Made after the database is filled and set to its records, so the count at the end covers
        // the insert alone: none for a record, one for a field, since that changes what is shown.
        CRecordModeEvents events(m_Doc);
        EXPECT_NE(row.insert(pBase), nullptr);
        EXPECT_EQ(Column(*pBase, 0), row.column);
        EXPECT_EQ(pBase->GetCountField(), row.fields);
        // The rule that holds tables together: every field has as many values as there are
        // records. An inserted record must add a value to each field, and an inserted field must
        // bring a value for each record. A path that forgot either would show here.
        for (int i = 0; i < pBase->GetCountField(); ++i)
            EXPECT_EQ(pBase->GetField(i)->GetCountRecord(), pBase->GetCountRecord());
        EXPECT_EQ(pBase->GetRecordMode(), row.recordsShown);
        EXPECT_EQ(events.Take().size(), row.recordsShown ? 0u : 1u);
        EXPECT_EQ(ShownIn(pOther, pBase), 0u);
    }
}

// While a database shows its fields, what the generic paths insert into its
// shown collection still goes where its kind belongs.
TEST_F(FormBaseTest, InsertsIntoADatabaseShowingItsFieldsGoWhereTheirKindBelongs)
{
    CDataBaseNode* pBase = Filled({"a", "b"});
    // Called for its effect, so that a default context exists to keep the mode. Without it the
    // switch to the fields would not hold and the check of collection 1 below would fail.
    m_Doc.GetContextManager().GetDefaultContext();
    pBase->SetRecordMode(false, true);
    ASSERT_EQ(pBase->GetActiveChildrenCollection(), 1u);

    auto* pRecord = dynamic_cast<CDBRecordNode*>(Make(NT_DB_RECORD));
    // The record is aimed at place 1 of the field collection, since that is what the database
    // shows. Its kind decides all the same: the records go from 2 to 3, the fields stay at 1, and
    // the field gains a third value.
    ASSERT_NE(pBase->InsertNode(1, pRecord, pBase->GetActiveChildrenCollection()), nullptr);
    EXPECT_EQ(pBase->GetCountRecord(), 3);
    EXPECT_EQ(pBase->GetCountField(), 1);
    EXPECT_EQ(pBase->GetField(0)->GetCountRecord(), 3);

    auto* pField = dynamic_cast<CDBField*>(Make(static_cast<NODETYPE>(16), "Amount"));
    // Here the shown collection and the item's kind agree, so the place is honoured and the field
    // lands at 0, in front of the text field. It also gets 3 values at once, one for each record
    // already there.
    ASSERT_NE(pBase->InsertNode(0, pField, pBase->GetActiveChildrenCollection()), nullptr);
    EXPECT_EQ(pBase->GetFieldIndex(pField), 0);
    EXPECT_EQ(pBase->GetCountRecord(), 3);
    EXPECT_EQ(pField->GetCountRecord(), 3);

    // A copy of a field dropped at a place of the shown fields lands there.
    CNode* pDropped = pBase->AcceptNodeFrom(1, pField, DROPEFFECT_COPY, nullptr);
    // A copy is a new item, so the count goes from 2 fields to 3 and the place must be asked for
    // the returned pointer, not for pField. The records are untouched at 3.
    ASSERT_NE(pDropped, nullptr);
    EXPECT_EQ(pBase->GetFieldIndex(dynamic_cast<CDBField*>(pDropped)), 1);
    EXPECT_EQ(pBase->GetCountField(), 3);
    EXPECT_EQ(pBase->GetCountRecord(), 3);
}

TEST_F(FormBaseTest, ARecordInsertedInTheMiddleMovesTheValuesAndItsRemovalClosesTheGap)
{
    CDataBaseNode* pBase = Filled({"a", "b", "c"});
    // The current record is "c" at row 2. After the insert at 1 it stands at row 3, and after the
    // removal at 2 again. The item is compared both times, because an index left at 2 would have
    // meant "b" in between.
    pBase->SetCurRecord(2);
    CNode* pCurrent = pBase->GetCurRecord();
    ASSERT_TRUE(pBase->InsertRecord(1));
    EXPECT_EQ(Column(*pBase, 0), (std::vector<std::string> {"a", "", "b", "c"}));
    EXPECT_EQ(pBase->GetCurRecord(), pCurrent) << "the current record moved with its row";
    CDBRecordNode* pNew = pBase->GetRecord(1);
    // Taking the record out also takes its value out of the field, which is what closes the gap in
    // the column. The item itself stays alive until DeleteNodeRaw, so the pointer is fetched
    // beforehand.
    pBase->RemoveRecord(1);
    m_Doc.DeleteNodeRaw(pNew, false, true);
    EXPECT_EQ(Column(*pBase, 0), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_EQ(pBase->GetCurRecord(), pCurrent);
    EXPECT_EQ(pBase->GetField(0)->GetCountRecord(), 3);
}

TEST_F(FormBaseTest, AStoredCurrentRecordBeyondTheRecordsReadsAsTheFirst)
{
    CDataBaseNode* pBase = Filled({"a", "b"});
    // True is returned even for an index past the end, so the result is no test of the index.
    // Reading gives 0 afterwards, the first record, and not the 5 that was asked for.
    EXPECT_TRUE(pBase->SetCurRecord(5));
    EXPECT_EQ(pBase->GetCurRecordI(), 0) << "an invalid index is stored as none, read as 0";
    pBase->SetCurField(7);
    // The two getters differ for a stored field index that fits no field: the one for the item
    // gives null, the one for the index gives 0. Code that wants a field to work with should go
    // through the index, or check for null.
    EXPECT_EQ(pBase->GetCurField(), nullptr) << "no correction when the field is asked for";
    EXPECT_EQ(pBase->GetCurFieldI(), 0);
}

// One case of sorting by a key column. Values and expected order are written in the form that Set
// takes, so dates stand as YYYY-MM-DD and are converted before they are compared.
struct SortRow {
    const char* name;
    int kind;
    bool ascending;
    std::vector<std::string> values;
    std::vector<std::string> sorted;
};

class SortRows : public FormBaseTest, public ::testing::WithParamInterface<SortRow> {};

TEST_P(SortRows, OrdersTheRowsAndKeepsTheCurrentRecord)
{
    const SortRow& row = GetParam();
    CDataBaseNode* pBase = Database();
    // The label column remembers the row each record started in. Sorting is by the second column,
    // so a sort that moved keys without the rest of the row would leave the labels behind.
    CDBField* pLabel = pBase->AddField(static_cast<NODETYPE>(15));
    CDBField* pKey = pBase->AddField(static_cast<NODETYPE>(row.kind));
    while (pBase->GetCountRecord() < static_cast<int>(row.values.size()))
        pBase->AddRecord();
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        Set(pLabel, static_cast<int>(i), "row" + std::to_string(i));
        Set(pKey, static_cast<int>(i), row.values[i]);
    }
    // Record 1 is made current so that its item can be followed. In the descending numbers its key
    // 9 goes from row 1 to row 2, and the current record must still be that item, label included.
    // The current field is 0, not the sort key, and has to stay 0.
    pBase->SetCurRecord(1);
    pBase->SetCurField(0);
    CDBRecordNode* pCurrent = pBase->GetCurRecord();
    const std::string currentLabel = Text(*pCurrent->GetDBValue(0));
    pBase->Sort(1, row.ascending);
    std::vector<std::string> sorted = row.sorted;
    // The expected dates are put through the key field's default value to get the text the field
    // itself would give. The other kinds are compared as written.
    if (row.kind == 21) {
        for (std::string& text : sorted)
            text = Text(CDBValue(pKey->GetDefaultDBValue()).SetValue(IsoDate(text), false));
    }
    EXPECT_EQ(Column(*pBase, 1), sorted);
    EXPECT_EQ(pBase->GetCurRecord(), pCurrent);
    EXPECT_EQ(Text(*pCurrent->GetDBValue(0)), currentLabel) << "the rows moved as a whole";
    EXPECT_EQ(pBase->GetCurFieldI(), 0);
    EXPECT_EQ(pBase->GetSyncState(), 2);
    EXPECT_EQ(pBase->GetField(0)->GetCountRecord(), pBase->GetCountRecord());
}

// The number rows tell a numeric order from a textual one: as text "10" would come before "9", and
// here it comes after. In the text row "Apple" starts with a capital in the middle of the input,
// and sorts by its letters without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Rows, SortRows,
    ::testing::Values(SortRow {"numbers_ascending", 16, true, {"10", "9", "-2.5", "100"}, {"-2.5", "9", "10", "100"}},
                      SortRow {"numbers_descending", 16, false, {"10", "9", "-2.5", "100"}, {"100", "10", "9", "-2.5"}},
                      SortRow {"texts_ignore_case", 15, true, {"pear", "Apple", "banana"}, {"Apple", "banana", "pear"}},
                      SortRow {"dates", 21, true, {"2024-03-01", "1999-12-31", "2010-06-15"},
                               {"1999-12-31", "2010-06-15", "2024-03-01"}}),
    RowName<SortRow>);

TEST_F(FormBaseTest, SortingByAFieldOutsideTheFieldsOrAnEmptyDatabaseChangesNothing)
{
    CDataBaseNode* pBase = Filled({"b", "a"});
    // There is one field, so 1 is just past the end and -1 is before the start. Both calls must
    // return without touching the rows, which stay in their unsorted order "b", "a".
    pBase->Sort(1, true);
    pBase->Sort(-1, true);
    EXPECT_EQ(Column(*pBase, 0), (std::vector<std::string> {"b", "a"}));
    CDataBaseNode* pEmpty = Database();
    pEmpty->AddField(static_cast<NODETYPE>(15));
    // The first field brought a record, so it has to be removed to get a table with a field and no
    // rows. The sort by a valid field then has nothing to order.
    pEmpty->RemoveRecord(0);
    pEmpty->Sort(0, true);
    EXPECT_EQ(pEmpty->GetCountRecord(), 0);
}

TEST_F(FormBaseTest, ARecordsCaptionIsTheCurrentFieldsFirstLine)
{
    CDataBaseNode* pBase = Filled({"first line\r\nsecond", "b"});
    CDBRecordNode* pRecord = pBase->GetRecord(0);
    // The only field is the current one, so the record's caption stands for its value. Setting the
    // caption replaces the whole value: "second" on the next line is lost and the field holds just
    // "kept".
    pRecord->SetCaption("kept");
    EXPECT_EQ(pRecord->GetEditCaption(), "kept");
    EXPECT_EQ(Text(pBase->GetField(0)->GetDBValue(0)), "kept") << "renaming writes the value";
    CDBField* pField = pBase->GetField(0);
    // A lone carriage return ends the first line as well, so "one\rtwo" shows as "one". The text
    // in row 0 used the pair of carriage return and line feed.
    Set(pField, 1, "one\rtwo");
    EXPECT_EQ(pBase->GetRecord(1)->GetTextForDisplayCaption(false), "one");
}

TEST_F(FormBaseTest, RecordsAreEqualByTheirValues)
{
    CDataBaseNode* pBase = Filled({"same", "same", "other"});
    pBase->GetRecord(0)->SetCaptionInfo(CCaptionInfo());
    EXPECT_TRUE(pBase->GetRecord(0)->IsDataEqual(pBase->GetRecord(1), false));
    EXPECT_FALSE(pBase->GetRecord(0)->IsDataEqual(pBase->GetRecord(2), false));
    CDataBaseNode* pWider = Filled({"same"});
    // The first column of both records reads "same", so the added empty field is what tells them
    // apart. Equality needs the same number of fields as well as the same values.
    pWider->AddField(static_cast<NODETYPE>(15));
    EXPECT_FALSE(pBase->GetRecord(0)->IsDataEqual(pWider->GetRecord(0), false)) << "other field counts";
}

TEST_F(FormBaseTest, ACopyHasTheFieldsAndTheRecordsWithTheirValues)
{
    CDataBaseNode* pBase = Filled({"x", "y", "z"});
    pBase->AddField(static_cast<NODETYPE>(16))->SetCaption("N");
    Set(pBase->GetField(1), 2, "42");
    pBase->SetGridMode(true);
    pBase->SetCurField(1);
    // DuplicateTree returns a copy that is in no tree yet, so the test hangs it under the root
    // before using it. Fields, records, the grid mode and the current field are all checked on the
    // copy, and the field pointers must differ so that the two tables do not share a field.
    auto* pCopy = dynamic_cast<CDataBaseNode*>(pBase->DuplicateTree(nullptr, nullptr));
    ASSERT_NE(pCopy, nullptr);
    m_Doc.GetRootElement()->AddNode(pCopy);
    EXPECT_EQ(pCopy->GetCountField(), 2);
    EXPECT_EQ(pCopy->GetCountRecord(), 3);
    EXPECT_EQ(Column(*pCopy, 0), (std::vector<std::string> {"x", "y", "z"}));
    EXPECT_EQ(Text(pCopy->GetField(1)->GetDBValue(2)), "42");
    EXPECT_NE(pCopy->GetField(0), pBase->GetField(0));
    EXPECT_TRUE(pCopy->GetGridMode());
    EXPECT_EQ(pCopy->GetCurFieldI(), 1);
    EXPECT_TRUE(pCopy->IsDataEqual(pBase, true));
    // A record added to the copy is a new row.
    pCopy->AddRecord();
    EXPECT_EQ(pCopy->GetField(0)->GetCountRecord(), 4);
    EXPECT_FALSE(pCopy->IsDataEqual(pBase, true));
}

TEST_F(FormBaseTest, CopyingValuesFallsBackToTheFieldOfTheSameKindAndCaption)
{
    CDataBaseNode* pSource = Filled({"from the source"});
    CDataBaseNode* pTarget = Filled({""});
    CNodeConversionMap map;
    CQBXID gone;
    gone.Create();
    // The map leads the target field to a freshly made identifier that belongs to no field.
    // Looking up the source field through the map must therefore fail, and what is left is the
    // search by kind and caption: both tables have a text field named "T".
    map.SetAt(pTarget->GetField(0)->GetID(), gone);
    pTarget->GetRecord(0)->CopyFieldValues(*pSource->GetRecord(0), map);
    EXPECT_EQ(Text(pTarget->GetField(0)->GetDBValue(0)), "from the source");
}

// --- Data files -------------------------------------------------------------------------

std::string Self()
{
    // On Linux this link names the running program. readlink writes no terminating zero and
    // returns the length, so the string is cut to it. On failure it returns -1, and the path
    // becomes empty.
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

// Everything a database keeps, as text.
std::string Dump(const CFileNode& file)
{
    // Makes two documents comparable as plain text, one in this process and one in a child. It
    // therefore holds no pointers or identifiers, just things that must survive saving. Children
    // of the file that are neither forms nor databases are skipped.
    std::string out;
    for (int i = 0; i < file.GetChildrenCount(0); ++i) {
        const auto* pBase = dynamic_cast<const CFormBase*>(file.GetNode(i, 0));
        if (!pBase)
            continue;
        // The const_cast is there because GetCurFieldI is not a const method. A form is dumped
        // with 0 records, although its fields have a value each.
        out += pBase->NodeTypeName() + " " + pBase->GetCaption() + " flags " +
               std::to_string(pBase->GetFormFlags().GetFlags()) + " height " +
               std::to_string(pBase->GetHeightInGrid()) + " field " +
               std::to_string(const_cast<CFormBase*>(pBase)->GetCurFieldI()) + " record " +
               std::to_string(pBase->GetCurRecordI()) + " records " + std::to_string(pBase->GetCountRecord()) + "\n";
        for (int f = 0; f < pBase->GetCountField(); ++f) {
            const CDBField* pField = pBase->GetField(f);
            // The values of a field read from a file may still be on disk, so they are loaded
            // before being counted and written out.
            const_cast<CDBField*>(pField)->MakeSureLoaded();
            out += " field " + std::to_string(pField->GetNodeType()) + " " + pField->GetCaption() + " flags " +
                   std::to_string(pField->GetFieldFlags()) + " values " + std::to_string(pField->GetCountRecord()) +
                   ":";
            // Bounded by the field's own count, not by the database's records. A form's single
            // value is thus included, and a field with too few or too many values would make the
            // dumps differ.
            for (int r = 0; r < pField->GetCountRecord(); ++r)
                out += " " + Text(pField->GetDBValue(r));
            out += "\n";
        }
    }
    return out;
}

// Run by the tests in a fresh process: opens QBX_FORMS_FILE and writes its
// databases to QBX_FORMS_DUMP.
TEST(FormsDataFileReader, DumpsTheDatabasesOfTheFile)
{
    const char* pFile = std::getenv("QBX_FORMS_FILE");
    const char* pDump = std::getenv("QBX_FORMS_DUMP");
    // In a normal run of the test program the variables are not set and the test skips. Its real
    // use is through DumpInFreshProcess, which sets both.
    if (!pFile || !pDump)
        GTEST_SKIP() << "runs in a child process only";
    // In place before the document opens, because Open is called here without telling it not to
    // ask, and a child process has nobody to answer a prompt.
    ui::CScopedHeadlessPrompt prompt;
    testsupport::CFakeOptions options;
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(pFile));
    testsupport::WriteFile(pDump, Dump(*doc.GetFileItem()));
}

// Starts the same test program again with a filter for the one reader test. Passing the variables
// through env gives them to the child alone and leaves this process as it was. Reading in a new
// process shows that the file is enough by itself, with no state carried over from the writer.
std::string DumpInFreshProcess(const std::string& file, const std::string& dump)
{
    std::string output;
    int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_FORMS_FILE=" + file, "QBX_FORMS_DUMP=" + dump, Self(),
                                      "--gtest_filter=FormsDataFileReader.DumpsTheDatabasesOfTheFile"},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    // The exit code alone would not do: gtest also exits with 0 when a test skips or when the
    // filter finds nothing. The line with one passed test shows that the reader really ran. A
    // missing dump comes back as an empty string, which fails the caller's comparison.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return testsupport::FileExists(dump) ? testsupport::ReadFile(dump) : std::string();
}

// Counts occurrences by searching on from one character after each find, so overlapping ones count
// too: "aa" is in "aaa" twice. The markers looked for below cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct FileRow {
    const char* name;
    int version;
};

// Uses no shared document: each test makes its own and gets a new temporary folder for the file
// and the dump. The prompt stays installed for the whole test.
class DatabaseFile : public ::testing::TestWithParam<FileRow> {
protected:
    DatabaseFile() : m_Folder(testsupport::MakeTempFolder("formsfile")) {}

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
};

// Three fields by a thousand records, with field flags, form flags and the
// current field and record, come back equal in a fresh process.
TEST_P(DatabaseFile, ThreeFieldsByAThousandRecordsComeBackInAFreshProcess)
{
    const std::string path = m_Folder + "/forms.wd3";
    // Declared outside the block, so the text outlives the document it was taken from. That
    // document is gone before the child process opens the file.
    std::string expected;
    {
        testsupport::CFakeOptions options;
        CDataFileDocument doc(&options);
        CQBX& qbx = doc.GetDocument();
        auto* pBase = dynamic_cast<CDataBaseNode*>(qbx.CreateNode(NT_DATABASE, false));
        pBase->SetCaption("People");
        doc.GetFileItem()->AddNode(pBase);
        CDBField* pName = pBase->AddField(static_cast<NODETYPE>(15));
        pName->SetCaption("Name");
        // The flags differ from field to field, one with skip-search and one with incremental
        // values, so flags that were lost or given to the wrong field show up in the dump and in
        // the decoded tree.
        pName->SetSkipSearch(true);
        CDBField* pNumber = pBase->AddField(static_cast<NODETYPE>(16));
        pNumber->SetCaption("Number");
        pNumber->SetIncludeIncrementalValue(true);
        pNumber->SetIncrementalValue(1);
        CDBField* pBorn = pBase->AddField(static_cast<NODETYPE>(21));
        pBorn->SetCaption("Born");
        while (pBase->GetCountRecord() < 1000)
            pBase->AddRecord();
        for (int r = 0; r < 1000; ++r) {
            CDBValue name = pName->GetDBValue(r);
            name.SetCommonValue("N\xC3\xA4me " + std::to_string(r));
            pName->SetDBValue(r, name);
            CDBValue born = pBorn->GetDBValue(r);
            // The remainders make varied dates that all exist, since the day is at most 28. Record
            // 998 gets year 1900 + 38, month 1 + 2 and day 1 + 18, that is 1938-03-19. The names
            // contain a letter outside ASCII, so text encoding is covered too.
            born.SetValue(CDate(1900 + r % 120, 1 + r % 12, 1 + r % 28), false);
            pBorn->SetDBValue(r, born);
        }
        // Neither index is the one a new table would start with, so a reader that fell back to the
        // first field or record would be noticed.
        pBase->SetCurField(2);
        pBase->SetCurRecord(998);
        pBase->SetGridMode(true);
        pBase->SetHeightInGrid(33);
        // A form beside it, one row.
        auto* pForm = dynamic_cast<CFormNode*>(qbx.CreateNode(NT_FORM, false));
        doc.GetFileItem()->AddNode(pForm);
        pForm->SetCaption("Card");
        CDBField* pCheck = pForm->AddField(static_cast<NODETYPE>(20));
        pCheck->SetCaption("Done");
        CDBValue done = pCheck->GetDBValue(0);
        done.SetCommonValue("1");
        pCheck->SetDBValue(0, done);
        ASSERT_EQ(doc.Create(path, GetParam().version), S_OK);
        // Taken from the same document after writing it. If saving changed something in memory,
        // the dump would show that changed state.
        expected = Dump(*doc.GetFileItem());
    }
    // Guards for the comparison that follows: two dumps that were both empty or cut short would be
    // equal. They make sure that the thousand records and the current field and record are really
    // in the text.
    ASSERT_NE(expected.find("records 1000"), std::string::npos) << expected;
    ASSERT_NE(expected.find("field 2 record 998"), std::string::npos) << expected;
    EXPECT_EQ(DumpInFreshProcess(path, m_Folder + "/dump.txt"), expected);
    if (GetParam().version >= 1103) {
        const std::string tree = testsupport::DecodedTree(path);
        // Four fields are the three of the database and the one of the form. The thousand entries
        // of type 25 below are the database's records alone, as a form adds none.
        EXPECT_EQ(Count(tree, "Fields {"), 4u) << tree;
        EXPECT_EQ(Count(tree, "FieldType: "), 4u);
        EXPECT_NE(tree.find("FieldFlags: 16"), std::string::npos) << "the skip-search flag";
        EXPECT_NE(tree.find("FieldFlags: 4"), std::string::npos) << "the incremental flag";
        EXPECT_NE(tree.find("CurrentRecord: 998"), std::string::npos);
        EXPECT_NE(tree.find("CurrentFieldId {"), std::string::npos);
        EXPECT_EQ(Count(tree, "Type: 25"), 1000u) << "the records are the tree's children";
    }
}

// Both versions go through the dump comparison, but only 1104 passes the check for 1103 or later
// and has its item tree decoded. The row for 1102 keeps the older layout covered by reading it
// back.
INSTANTIATE_TEST_SUITE_P(Versions, DatabaseFile,
                         ::testing::Values(FileRow {"node_streams_1102", 1102}, FileRow {"item_tree_1104", 1104}),
                         RowName<FileRow>);

}  // namespace

namespace {

// --- Captions, merging, delimited text ---------------------------------------------------

using testsupport::ModelTest;

// Adds tables with several columns to the base fixture. Table builds them from literal rows and
// Rows reads them back in the same shape, so a test can compare a whole table in one expression.
class FormTables : public FormBaseTest {
protected:
    // A database of text fields with those captions and rows of values.
    CDataBaseNode* Table(const std::vector<std::string>& captions, const std::vector<std::vector<std::string>>& rows)
    {
        CDataBaseNode* pBase = Database();
        for (const std::string& caption : captions)
            pBase->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
        // No rows asked for must mean no records, so the one that came with the first field is
        // removed. Without captions there is no field, no record came, and nothing is removed.
        if (rows.empty() && pBase->GetCountRecord() == 1)
            pBase->RemoveRecord(0);
        while (pBase->GetCountRecord() < static_cast<int>(rows.size()))
            pBase->AddRecord();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Runs over the values given for the row, so a row may be shorter than the captions
            // and the remaining fields keep their starting value. It must not be longer, because
            // each value needs a field.
            for (std::size_t f = 0; f < rows[r].size(); ++f)
                Set(pBase->GetField(static_cast<int>(f)), static_cast<int>(r), rows[r][f]);
        }
        return pBase;
    }
    // Reads by field and then row, the other way round from Column. A form gives an empty result,
    // as its record count is 0.
    static std::vector<std::vector<std::string>> Rows(const CFormBase& base)
    {
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < base.GetCountRecord(); ++r) {
            out.emplace_back();
            for (int f = 0; f < base.GetCountField(); ++f)
                out.back().push_back(Text(base.GetField(f)->GetDBValue(r)));
        }
        return out;
    }
};

// The number counts the fields with the same caption before this one, ignoring case: "Name",
// "name", "Name" get 0, 1 and 2, and each keeps its own spelling. "Other" starts again at 0. Even
// a caption that occurs once gets a number.
TEST_F(FormTables, FieldsOfOneCaptionGetNumberedUniqueCaptions)
{
    CDataBaseNode* pBase = Table({"Name", "name", "Name", "Other"}, {});
    EXPECT_EQ(pBase->GetFieldUniqueCaption(0), "Name##DuplicateNumber(0)");
    EXPECT_EQ(pBase->GetFieldUniqueCaption(1), "name##DuplicateNumber(1)");
    EXPECT_EQ(pBase->GetFieldUniqueCaption(2), "Name##DuplicateNumber(2)");
    EXPECT_EQ(pBase->GetFieldUniqueCaption(3), "Other##DuplicateNumber(0)");
}

struct TemplateRow {
    const char* name;
    const char* caption;
    std::vector<std::string> values;   // Last, First, Phone
    const char* expected;
};

class RecordTemplates : public FormTables, public ::testing::WithParamInterface<TemplateRow> {};

TEST_P(RecordTemplates, ExpandForTheRow)
{
    const TemplateRow& row = GetParam();
    CDataBaseNode* pBase = Table({"Last", "First", "Phone"}, {row.values});
    // The database's caption has two parts around "::". The title in front is what the database
    // shows, and the template behind it is filled in for each record. Both checks below read this
    // one caption.
    pBase->SetCaption(row.caption);
    EXPECT_EQ(pBase->GetRecord(0)->GetTextForDisplayCaption(false), row.expected);
    EXPECT_EQ(pBase->GetTextForDisplayCaption(false), "Contacts") << "the title alone for the database";
}

// A name in angle brackets gives that field's value, with case ignored. A second "<" starts a
// format: with Phone "123", "_^_" in " (Tel. _^_)" becomes "123", and without that mark the format
// follows the value, giving "123!". An empty value drops its format too. An unknown name gives
// nothing, leaving "[]", and an unclosed one stops there, leaving "Smith ".
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordTemplates,
    ::testing::Values(
        TemplateRow {"empty_phone_skips_its_format", "Contacts::<Last>, <First><Phone< (Tel. _^_)>",
                     {"Smith", "Ann", ""}, "Smith, Ann"},
        TemplateRow {"phone_fills_the_format", "Contacts::<Last>, <First><Phone< (Tel. _^_)>", {"Smith", "Ann", "123"},
                     "Smith, Ann (Tel. 123)"},
        TemplateRow {"format_without_mark_follows", "Contacts::<phone<!>", {"Smith", "Ann", "123"}, "123!"},
        TemplateRow {"unknown_name_is_nothing", "Contacts::[<Middle>]", {"Smith", "Ann", ""}, "[]"},
        TemplateRow {"unclosed_name_ends_it", "Contacts::<Last> <First", {"Smith", "Ann", ""}, "Smith "},
        TemplateRow {"no_template_shows_current_field", "Contacts", {"Smith\rJr", "Ann", ""}, "Smith"},
        TemplateRow {"first_line_only", "Contacts::<Last>.", {"Smith\r\nJr", "Ann", ""}, "Smith."}),
    RowName<TemplateRow>);

TEST_F(FormTables, AFormWithoutCaptionShowsNothingAndWithATemplateItsValues)
{
    auto* pForm = dynamic_cast<CFormNode*>(Add(m_Doc.GetRootElement(), NT_FORM));
    pForm->AddField(static_cast<NODETYPE>(15))->SetCaption("Who");
    Set(pForm->GetField(0), 0, "Ann");
    // A form without a caption shows nothing, though its field has a value; it does not fall back
    // to a field as a record does. With a template the form shows the filled-in text and not the
    // title "Card".
    EXPECT_EQ(pForm->GetTextForDisplayCaption(false), "");
    pForm->SetCaption("Card::<Who>!");
    EXPECT_EQ(pForm->GetTextForDisplayCaption(false), "Ann!");
}

TEST_F(FormTables, AFormMergedIntoADatabaseAppendsOneRecordAndAnUnmatchedFieldArrivesEmpty)
{
    CDataBaseNode* pBase = Table({"Name", "City"}, {{"Ann", "Rome"}, {"Bob", "Oslo"}});
    auto* pForm = dynamic_cast<CFormNode*>(Add(m_Doc.GetRootElement(), NT_FORM, "card"));
    // "city" meets "City" in spite of the case, so "Lima" goes into the existing column. "Phone"
    // has no partner and becomes a third column, in which Ann and Bob have empty values. The new
    // row has no name, because the form has no such field.
    pForm->AddField(static_cast<NODETYPE>(15))->SetCaption("city");
    pForm->AddField(static_cast<NODETYPE>(15))->SetCaption("Phone");
    Set(pForm->GetField(0), 0, "Lima");
    Set(pForm->GetField(1), 0, "555");
    pForm->SetTodoLevel(2);
    // Cleared right before the merge, so the events looked through below belong to it and not to
    // building the tables.
    m_Checker.ClearJournal();
    // The item that comes back is the new record at row 2, not the form passed in. A caller that
    // goes on with the form's pointer would not be holding what is now in the table.
    CNode* pNew = pBase->InsertNodeWithUndo(2, pForm, 1, true);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew, pBase->GetRecord(2));
    // The record is made from the form: its item data, not its caption.
    EXPECT_EQ(pBase->GetRecord(2)->GetTodoLevel(), 2);
    EXPECT_EQ(pBase->GetRecord(2)->GetCaption(), "");
    ASSERT_EQ(pBase->GetCountField(), 3);
    EXPECT_EQ(pBase->GetField(2)->GetCaption(), "Phone");
    EXPECT_EQ(Rows(*pBase), (std::vector<std::vector<std::string>> {{"Ann", "Rome", ""}, {"Bob", "Oslo", ""},
                                                                     {"", "Lima", "555"}}));
    const std::vector<std::string> events = Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "B83"), events.end()) << "the merge is undoable";
}

TEST_F(FormTables, ADatabaseMergedIntoAnEmptyOneUsesTheRecordItsFirstFieldBrought)
{
    CDataBaseNode* pSource = Table({"A", "B"}, {{"1", "2"}, {"3", "4"}});
    CDataBaseNode* pTarget = Table({}, {});
    // The target has neither fields nor records. Its first copied field brings a record, which
    // must be filled with the first source row; if both source rows were added after it, the
    // result would be 3 rows with an empty one in front.
    pTarget->InsertDatabase(-1, pSource, true, false);
    EXPECT_EQ(Rows(*pTarget), Rows(*pSource));
    EXPECT_NE(pTarget->GetRecord(1), pSource->GetRecord(1)) << "a database's records arrive as duplicates";
    EXPECT_EQ(pSource->GetCountRecord(), 2);
    CDataBaseNode* pFields = Table({"X"}, {{"x"}});
    // With the third argument false just the fields come, placed at 0, so "A" and "B" stand before
    // "X". Their values follow the target's one record, not the two rows of the source.
    pFields->InsertDatabase(0, pSource, false, false);
    ASSERT_EQ(pFields->GetCountField(), 3);
    EXPECT_EQ(pFields->GetField(0)->GetCaption(), "A");
    EXPECT_EQ(pFields->GetField(2)->GetCaption(), "X");
    EXPECT_EQ(pFields->GetField(0)->GetCountRecord(), 1) << "the copies take the table's rows";
}

TEST_F(FormTables, ARangeBecomesANewDatabase)
{
    CDataBaseNode* pBase = Table({"F0", "F1", "F2", "F3"}, {{"a0", "a1", "a2", "a3"}, {"b0", "b1", "b2", "b3"},
                                                           {"c0", "c1", "c2", "c3"}, {"d0", "d1", "d2", "d3"},
                                                           {"e0", "e1", "e2", "e3"}});
    pBase->SetCurRecord(4);
    pBase->SetCurField(2);
    // The bounds are first and last field, then first and last record, both ends included: fields
    // 1 to 2 and records 3 to 4 give a table of two by two. The current record 4 becomes 4 - 3 = 1
    // and the current field 2 becomes 2 - 1 = 1.
    CDataBaseNode* pNew = pBase->CopyRangeToNewDB(1, 2, 3, 4);
    ASSERT_NE(pNew, nullptr);
    m_Doc.GetRootElement()->AddNode(pNew);
    ASSERT_EQ(pNew->GetCountField(), 2);
    EXPECT_EQ(pNew->GetField(0)->GetCaption(), "F1");
    EXPECT_EQ(pNew->GetField(1)->GetCaption(), "F2");
    EXPECT_EQ(Rows(*pNew), (std::vector<std::vector<std::string>> {{"d1", "d2"}, {"e1", "e2"}}));
    EXPECT_EQ(pNew->GetCurRecordI(), 1);
    EXPECT_EQ(pNew->GetCurFieldI(), 1);
}

TEST_F(FormTables, OneCopiedRecordBecomesAFormAndSeveralADatabaseOfThoseRows)
{
    CDataBaseNode* pBase = Table({"Name", "City"}, {{"Ann", "Rome"}, {"Bob", "Oslo"}, {"Cy", "Lima"}});
    pBase->SetCurRecord(2);
    CNodeVector one;
    one.push_back(pBase->GetRecord(1));
    // A single record comes out as a form whose fields have that row's values. One value per field
    // is expected, "Oslo" in City, and not the three rows of the table.
    auto* pForm = dynamic_cast<CFormNode*>(pBase->ConvertOnCopyChild(one, false));
    ASSERT_NE(pForm, nullptr);
    m_Doc.GetRootElement()->AddNode(pForm);
    ASSERT_EQ(pForm->GetCountField(), 2);
    EXPECT_EQ(pForm->GetField(1)->GetCaption(), "City");
    EXPECT_EQ(pForm->GetField(0)->GetCountRecord(), 1);
    EXPECT_EQ(Text(pForm->GetField(1)->GetDBValue(0)), "Oslo");

    CNodeVector several;
    // The records are picked in the order 2, 0, but the copy has them in table order, Ann before
    // Cy. Cy was the current record of the source, so index 1 is current in the copy.
    several.push_back(pBase->GetRecord(2));
    several.push_back(pBase->GetRecord(0));
    auto* pCopy = dynamic_cast<CDataBaseNode*>(pBase->ConvertOnCopyChild(several, false));
    ASSERT_NE(pCopy, nullptr);
    m_Doc.GetRootElement()->AddNode(pCopy);
    EXPECT_EQ(Rows(*pCopy), (std::vector<std::vector<std::string>> {{"Ann", "Rome"}, {"Cy", "Lima"}}));
    EXPECT_EQ(pCopy->GetCurRecordI(), 1) << "the current record was copied";
    pCopy->AddRecord();
    EXPECT_EQ(pCopy->GetField(0)->GetCountRecord(), 3) << "a record added later is a new row";
    EXPECT_EQ(Rows(*pBase).size(), 3u) << "the source is left as it was";

    CNodeVector fields;
    // Picking fields instead of records gives a database with those columns and all the rows. The
    // copy is selective because fields are marked to be skipped while copying; a mark left behind
    // would make the next copy lose that field.
    fields.push_back(pBase->GetField(1));
    auto* pColumns = dynamic_cast<CDataBaseNode*>(pBase->ConvertOnCopyChild(fields, false));
    ASSERT_NE(pColumns, nullptr);
    m_Doc.GetRootElement()->AddNode(pColumns);
    EXPECT_EQ(Rows(*pColumns), (std::vector<std::vector<std::string>> {{"Rome"}, {"Oslo"}, {"Lima"}}));
    EXPECT_FALSE(pBase->GetField(0)->GetBlockFromCopy1Time()) << "the skip marks are cleared";
}

TEST_F(FormTables, TheCaptionSuffixCountsTheRecords)
{
    CDataBaseNode* pBase = Table({"A"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    pBase->SetCurRecord(1);
    // The number in front counts from one, so the current index 1 of five records reads "2/5". An
    // empty table has no current record to count and gets its own wording.
    EXPECT_EQ(pBase->GetCaptionSuffix(), "2/5");
    CDataBaseNode* pEmpty = Table({"A"}, {});
    EXPECT_EQ(pEmpty->GetCaptionSuffix(), "(0 Records)");
}

TEST_F(FormTables, TheExportQuotesValuesWithTheSeparatorAndDoublesQuotes)
{
    CDataBaseNode* pBase = Table({"A", "B"}, {{"x,y", "plain"}, {"say \"hi\"", "two\nlines"}});
    std::string text;
    pBase->ExportToText(text, ',');
    // The first line holds the captions. A value is put in quotes when it contains the separator,
    // a quote or a line break, and quotes inside it are doubled; "plain" stays bare. Lines are
    // parted by a carriage return and line feed, with none after the last.
    EXPECT_EQ(text, "A,B\r\n\"x,y\",plain\r\n\"say \"\"hi\"\"\",\"two\nlines\"");
}

// The delimited export over an older one with the Nth step of the disk
// failing: an export that fails raises and leaves a whole file (the older
// one, unless only the last flush failed) and nothing beside it; one that
// succeeds leaves the new text.
TEST_F(FormTables, AFailedExportKeepsTheOlderFile)
{
    CDataBaseNode* pBase = Table({"A", "B"}, {{"1", "2"}, {"3", "4"}});
    std::string expected;
    pBase->ExportToText(expected, ',');
    const std::string folder = testsupport::MakeTempFolder("dbexport");
    const std::string path = folder + "/out.csv";
    int failedRuns = 0;
    const auto run = [&](testsupport::CFailingFileSystem& fs, int n) {
        // Written anew for every run, since an earlier run may have replaced it. It happens
        // outside the failing file system, so the setup itself cannot fail.
        testsupport::WriteFile(path, "the older export");
        bool bExported = false;
        {
            // The failing file system is installed for the export alone. When the block ends the
            // real one is back, and the file can be read and the folder listed without failures of
            // their own.
            testsupport::CInstalledFileSystem installed(fs);
            try {
                bExported = pBase->ExportToTextFile(path, ',');
            } catch (const CQBXException&) {
            }
        }
        if (fs.GetFailures() == 0) {
            EXPECT_TRUE(bExported) << "run " << n << " met no failure";
        }
        const std::string now = testsupport::ReadFile(path);
        if (bExported) {
            EXPECT_EQ(now, expected) << "run " << n;
        } else {
            ++failedRuns;
            // The older file; or, when only the flush of the folder failed
            // after the new file took the name, the new one whole.
            EXPECT_TRUE(now == "the older export" || now == expected) << "run " << n << ": " << now;
        }
        // Nothing but the one file may remain, whether the export succeeded or not. A temporary
        // file left behind by a failed step would show up in this listing.
        EXPECT_EQ(testsupport::ListFolder(folder), std::set<std::string>{"out.csv"}) << "run " << n;
    };
    // Makes sure the test really did something: more than two steps were tried, and at least one
    // of them led to a failed export. Otherwise an export that bypassed the installed file system
    // would pass without any failure having been met.
    EXPECT_GT(testsupport::RunFailingEachStep(testsupport::EFailure::Once, run), 2);
    EXPECT_GT(failedRuns, 0);
}

using testsupport::ShowFolderOf;

TEST_F(FormTables, UnderTheDefaultContextsFolderTheExportsWriteOnlyWhatItHolds)
{
    CDataBaseNode* pBase = Table({"A", "B", "C"}, {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}});
    std::string all;
    pBase->ExportToText(all, ';');
    // The folder holds the table, records 0 and 2 and the fields B and C. Record 1 and field A are
    // left out, so both directions of the filter are tested at once.
    ShowFolderOf(m_Doc, {pBase, pBase->GetRecord(0), pBase->GetRecord(2), pBase->GetField(1), pBase->GetField(2)});
    ASSERT_NE(forms::GetDefaultFilter(*pBase), nullptr);
    std::string text;
    pBase->ExportToText(text, ';');
    // A field left out keeps the separator of the fields after it.
    EXPECT_EQ(text, ";B;C\r\n;b1;c1\r\n;b3;c3");

    const std::string path = testsupport::MakeTempFolder("dbffilter") + "/t.dbf";
    ui::CScopedHeadlessPrompt prompt;
    ASSERT_TRUE(CExportDBF(pBase, path).Export());
    std::string table;
    {
        std::FILE* pFile = std::fopen(path.c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;)
            table.append(buffer, n);
        std::fclose(pFile);
    }
    ASSERT_GE(table.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(table[4]), 2u) << "the header counts the records written";
    // The DBF header has the number of records from byte 4, its own length in bytes 8 and 9 and
    // the length of a record in 10 and 11, low byte first. The casts to unsigned char keep bytes
    // above 127 from turning negative. The shift binds tighter than the "or", so the high byte
    // alone is moved.
    const std::size_t nHeader = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
    const std::size_t nRecord = static_cast<unsigned char>(table[10]) | static_cast<unsigned char>(table[11]) << 8;
    // Header and two records make up the whole file; an extra or missing byte would fail here
    // before the rows are cut out.
    ASSERT_EQ(table.size(), nHeader + 2 * nRecord);
    // A DBF record starts with its deletion flag, a blank for a record in use, and the first
    // column follows. The rows written are those of records 0 and 2. Column A opens each of them
    // although it is not in the folder, so here the filter shows in the records.
    EXPECT_EQ(table.substr(nHeader, nRecord).substr(0, 3), " a1");
    EXPECT_EQ(table.substr(nHeader + nRecord, nRecord).substr(0, 3), " a3");

    // A filter that is switched off, or of a search, limits nothing.
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    pContext->SetFiltering(false);
    text.clear();
    pBase->ExportToText(text, ';');
    EXPECT_EQ(text, all);
    pContext->SetFiltering(true);
    // Filtering is switched on again first, so the type of the filter is the one thing that
    // differs from the first, limited export. A search filter must leave the text equal to the
    // unfiltered one.
    m_Doc.GetFilterManager().GetFilter(pContext->GetFilterID())->SetType(CQBFilter::FT_SEARCH);
    text.clear();
    pBase->ExportToText(text, ';');
    EXPECT_EQ(text, all);
}

TEST_F(FormTables, DropsCopyFieldsAndRecordsFromOtherTablesAndRefuseMovingThemOut)
{
    CDataBaseNode* pTarget = Table({"Name", "City"}, {{"Ann", "Rome"}});
    CDataBaseNode* pSource = Table({"City", "Name", "Phone"}, {{"Oslo", "Bob", "55"}, {"Riga", "Cid", "66"}});

    // A record arrives as a row, its values matched by caption.
    CNode* pRow = pTarget->AcceptNodeFrom(1, pSource->GetRecord(1), DROPEFFECT_COPY, nullptr);
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->GetNodeType(), NT_DB_RECORD);
    ASSERT_EQ(pTarget->GetCountField(), 3) << "the unmatched field arrives empty";
    EXPECT_EQ(Rows(*pTarget), (std::vector<std::vector<std::string>> {{"Ann", "Rome", ""}, {"Cid", "Riga", "66"}}));

    // A field arrives, shown with the records, after the last field.
    CNode* pField = pTarget->AcceptNodeFrom(1, pSource->GetField(2), DROPEFFECT_COPY, nullptr);
    ASSERT_NE(pField, nullptr);
    EXPECT_NE(pField, pSource->GetField(2));
    EXPECT_EQ(pField->GetParent(), pTarget);
    // This makes a second field next to the one that came with the record. A dropped field is
    // added as it is and not matched by caption, unlike the fields of a dropped record.
    EXPECT_EQ(pTarget->GetCountField(), 4);
    EXPECT_EQ(pTarget->GetField(3), pField);
    EXPECT_EQ(pTarget->GetField(3)->GetCountRecord(), 2) << "every field keeps a value per record";

    // Moving one out would leave its values behind.
    EXPECT_EQ(pTarget->AcceptNodeFrom(0, pSource->GetRecord(0), DROPEFFECT_MOVE, nullptr), nullptr);
    EXPECT_EQ(pTarget->AcceptNodeFrom(0, pSource->GetField(0), DROPEFFECT_MOVE, nullptr), nullptr);
    EXPECT_EQ(pTarget->GetCountRecord(), 2);
    EXPECT_EQ(pTarget->GetCountField(), 4);
    EXPECT_EQ(Rows(*pSource), (std::vector<std::vector<std::string>> {{"Oslo", "Bob", "55"}, {"Riga", "Cid", "66"}}));
}

// A field or record dropped with a move inside its own table goes to the
// place with its values, as one undo step; undo and redo take it back and
// forth.
TEST_F(FormTables, ARowMovedInsideItsTableTakesItsValuesInOneUndoStep)
{
    using Rows_ = std::vector<std::vector<std::string>>;
    const Rows_ start = {{"Ann", "Rome"}, {"Bob", "Oslo"}, {"Cid", "Riga"}};
    const struct {
        const char* name;
        bool field;
        int from;
        // Counted before the moved item is taken out. For three rows 3 is the place behind the
        // last one, and the first record dropped there ends up at index 2. Dropping record 1 at 1
        // leaves the order as it was but still counts as one undo step.
        int dropAt;   // the place among the rows before the move
        Rows_ rows;
        std::vector<std::string> captions;
    } rows[] = {
        {"the first record to the end", false, 0, 3, {{"Bob", "Oslo"}, {"Cid", "Riga"}, {"Ann", "Rome"}},
         {"Name", "City"}},
        {"the last record to the front", false, 2, 0, {{"Cid", "Riga"}, {"Ann", "Rome"}, {"Bob", "Oslo"}},
         {"Name", "City"}},
        {"a record onto its own place", false, 1, 1, start, {"Name", "City"}},
        {"the second field to the front", true, 1, 0, {{"Rome", "Ann"}, {"Oslo", "Bob"}, {"Riga", "Cid"}},
         {"City", "Name"}},
    };
    // A default context is needed for the row that moves a field, as the database must show its
    // fields then and would otherwise stay with its records.
    ASSERT_NE(m_Doc.GetContextManager().GetDefaultContext(), nullptr);
    CUndoManager& undo = m_Doc.GetUndoManager();
    auto captions = [](CFormBase& base) {
        std::vector<std::string> out;
        for (int i = 0; i < base.GetCountField(); ++i)
            out.push_back(base.GetField(i)->GetCaption());
        return out;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDataBaseNode* pBase = Table({"Name", "City"}, start);
        // Shows the collection the moved item belongs to, because the place of a drop is counted
        // in the shown collection.
        pBase->SetRecordMode(!row.field, true);
        CNode* pMoved = row.field ? static_cast<CNode*>(pBase->GetField(row.from)) : pBase->GetRecord(row.from);
        pBase->SetCurRecord(row.field ? 0 : row.from);
        const std::size_t undoSteps = undo.GetUndoList().size();
        {
            // The bracket gathers what the move does into one step and is closed by the end of the
            // block. The length of the undo list is therefore compared after the block and not
            // inside it.
            CUndoBracket bracket(&undo, Undo::UA_MOVE, true);
            EXPECT_EQ(pBase->AcceptNodeFrom(row.dropAt, pMoved, DROPEFFECT_MOVE, nullptr), pMoved);
        }
        EXPECT_EQ(undo.GetUndoList().size(), undoSteps + 1) << "one step";
        EXPECT_EQ(Rows(*pBase), row.rows);
        EXPECT_EQ(captions(*pBase), row.captions);
        for (int i = 0; i < pBase->GetCountField(); ++i)
            EXPECT_EQ(pBase->GetField(i)->GetCountRecord(), 3);
        if (!row.field) {
            EXPECT_EQ(pBase->GetCurRecord(), pMoved) << "the moved record stays current";
        }
        // Undo has to restore rows and captions, not just the order of the items: values are kept
        // in the fields by row, so a record that moved back without them would show another
        // record's values. Redo then has to arrive at the same table as the move did.
        ASSERT_TRUE(undo.Undo(true));
        EXPECT_EQ(Rows(*pBase), start);
        EXPECT_EQ(captions(*pBase), (std::vector<std::string>{"Name", "City"}));
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Rows(*pBase), row.rows);
    }
}

// The same move in a database read back from its file, whose values stay
// on disk until asked for (here first by the move itself): each record
// keeps its own values through undo, redo, a save and a reload.
TEST(FormFile, ARecordMovedInADatabaseReadFromItsFileKeepsItsValues)
{
    using Rows_ = std::vector<std::vector<std::string>>;
    const Rows_ start = {{"Ann", "Rome"}, {"Bob", "Oslo"}, {"Cid", "Riga"}};
    const Rows_ moved = {{"Bob", "Oslo"}, {"Cid", "Riga"}, {"Ann", "Rome"}};
    // The same reading as the fixture's Rows, repeated because this test builds its own documents
    // and has no fixture.
    auto rows = [](const CFormBase& base) {
        Rows_ out;
        for (int r = 0; r < base.GetCountRecord(); ++r) {
            out.emplace_back();
            for (int f = 0; f < base.GetCountField(); ++f)
                out.back().push_back(Text(base.GetField(f)->GetDBValue(r)));
        }
        return out;
    };
    const std::string path = testsupport::MakeTempFolder("recordmove") + "/main.wd3";
    {
        CDataFileDocument doc;
        auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetDocument().CreateNode(NT_DATABASE, true));
        ASSERT_NE(pBase, nullptr);
        doc.GetFileItem()->AddNode(pBase);
        for (const char* caption : {"Name", "City"})
            pBase->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
        while (pBase->GetCountRecord() < 3)
            pBase->AddRecord();
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < 2; ++f) {
                CDBValue value = pBase->GetField(f)->GetDBValue(r);
                value.SetCommonValue(start[static_cast<std::size_t>(r)][static_cast<std::size_t>(f)]);
                pBase->GetField(f)->SetDBValue(r, value);
            }
        ASSERT_NE(doc.GetDocument().GetContextManager().GetDefaultContext(), nullptr);
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
        auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetFileItem()->GetNode(0));
        ASSERT_NE(pBase, nullptr);
        CUndoManager& undo = doc.GetDocument().GetUndoManager();
        // No value is read between opening and moving. A check of the rows at this point would
        // load them and take away the case under test, in which the move itself is the first to
        // need them.
        CNode* pAnn = pBase->GetRecord(0);
        {
            CUndoBracket bracket(&undo, Undo::UA_MOVE, true);
            EXPECT_EQ(pBase->AcceptNodeFrom(3, pAnn, DROPEFFECT_MOVE, nullptr), pAnn);
        }
        EXPECT_EQ(rows(*pBase), moved);
        ASSERT_TRUE(undo.Undo(true));
        EXPECT_EQ(rows(*pBase), start);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(rows(*pBase), moved);
        // Saved in the state after the redo, so the reload below expects the moved order. The
        // comparison there would also catch records written in the new order with values still in
        // the old one.
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetFileItem()->GetNode(0));
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(rows(*pBase), moved);
}

// One case of reading delimited text: the number of fields the table starts with, the text and its
// separator, and the full table expected afterwards.
struct ImportRow {
    const char* name;
    int nFields;
    const char* text;
    char separator;
    std::vector<std::vector<std::string>> rows;
};

class AddRecordsRows : public FormTables, public ::testing::WithParamInterface<ImportRow> {};

TEST_P(AddRecordsRows, ReadTheLines)
{
    const ImportRow& row = GetParam();
    std::vector<std::string> captions;
    for (int i = 0; i < row.nFields; ++i)
        captions.push_back("F" + std::to_string(i));
    // Starts with fields and no record, so the rows found later all come from the text.
    CDataBaseNode* pBase = Table(captions, {});
    pBase->AddRecords(row.text, row.nFields, row.separator);
    EXPECT_EQ(Rows(*pBase), row.rows);
    // Looks at the fields beyond those the table began with. In the row with one field and "a,b,c"
    // these are fields 1 and 2, which the import had to add to hold the extra values.
    for (int f = row.nFields; f < pBase->GetCountField(); ++f)
        EXPECT_EQ(pBase->GetField(f)->GetCaption(), "") << "an added field has no caption";
    if (!row.rows.empty()) {
        EXPECT_EQ(pBase->GetCurRecordI(), pBase->GetCountRecord() - 1) << "the last one is current";
    }
}

// A break parts records and does not end them, so a final one adds nothing, while an empty line
// between two others is a record with an empty value. Blanks and tabs before a value are skipped,
// but inner ones stay: " b c" is read as "b c". Inside quotes, separators and line feeds belong to
// the value, and text after the closing quote is joined on, so "ab" and cd give abcd.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddRecordsRows,
    ::testing::Values(ImportRow {"empty_text_adds_nothing", 2, "", ',', {}},
                      ImportRow {"two_lines", 2, "a,b\r\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
                      ImportRow {"final_break_adds_no_record", 2, "a,b\r\n", ',', {{"a", "b"}}},
                      ImportRow {"more_values_add_text_fields", 1, "a,b,c", ',', {{"a", "b", "c"}}},
                      ImportRow {"empty_line_is_an_empty_record", 1, "a\r\n\r\nb", ',', {{"a"}, {""}, {"b"}}},
                      ImportRow {"quotes_doubled_and_separators", 2, "\"say \"\"hi\"\"\",\"x,y\"", ',',
                                 {{"say \"hi\"", "x,y"}}},
                      ImportRow {"line_feed_inside_quotes", 2, "\"two\nlines\",z", ',', {{"two\nlines", "z"}}},
                      ImportRow {"blanks_before_values", 2, "  a,\tb", ',', {{"a", "b"}}},
                      ImportRow {"tab_separated", 2, "a\t b c\r\nd\te", '\t', {{"a", "b c"}, {"d", "e"}}},
                      ImportRow {"after_closing_quote_belongs", 1, "\"ab\"cd", ',', {{"abcd"}}}),
    RowName<ImportRow>);

TEST_F(FormTables, ANotesTextBecomesTheRecords)
{
    CElement* pNote = Make(NT_NOTE, "list");
    pNote->SetBodyAsPlainText("Name,City\r\nAnn,Rome\r\n\"Bob, Jr\",Oslo");
    CDataBaseNode* pBase = Table({"Old"}, {{"gone"}});
    // With true the first line supplies the captions and the other two become records. The former
    // field "Old" and its row are gone, so this replaces the table and does not add to it. The
    // quoted comma keeps "Bob, Jr" one value.
    ASSERT_TRUE(pBase->CopyNoteData(*pNote, true));
    ASSERT_EQ(pBase->GetCountField(), 2);
    EXPECT_EQ(pBase->GetField(1)->GetCaption(), "City");
    EXPECT_EQ(Rows(*pBase), (std::vector<std::vector<std::string>> {{"Ann", "Rome"}, {"Bob, Jr", "Oslo"}}));
    // Called on the table filled just before, and again the old contents give way: 3 records, not
    // 2 + 3. Without captions in the text the fields have none.
    ASSERT_TRUE(pBase->CopyNoteData(*pNote, false));
    EXPECT_EQ(pBase->GetField(0)->GetCaption(), "");
    EXPECT_EQ(pBase->GetCountRecord(), 3) << "the first line is a record too";
}

// Python's csv module reads the delimited export, and the import reads it
// back into a table equal to the first.
TEST_F(FormTables, PythonsCsvReadsTheExportAndTheImportReadsItBack)
{
    const std::string folder = testsupport::MakeTempFolder("dbcsv");
    CDataBaseNode* pBase = Database();
    // The captions contain a comma and quotes, and the rows add a line feed, a semicolon, a
    // non-ASCII letter and outer blanks. With each of the three separators some of these need
    // quoting and others do not.
    pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Name, full");
    pBase->AddField(static_cast<NODETYPE>(16))->SetCaption("Count");
    pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Note \"quoted\"");
    const std::vector<std::vector<std::string>> rows {{"Ann \"the first\"", "12.5", "line one\nline two"},
                                                      {"Bj\xC3\xB6rn, Sr", "-3", "semi;colon"},
                                                      {"", "0", "  padded  "}};
    while (pBase->GetCountRecord() < static_cast<int>(rows.size()))
        pBase->AddRecord();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t f = 0; f < rows[r].size(); ++f)
            Set(pBase->GetField(static_cast<int>(f)), static_cast<int>(r), rows[r][f]);
    }
    for (char separator : {',', ';', '\t'}) {
        const std::string path = folder + "/out.csv";
        ASSERT_TRUE(pBase->ExportToTextFile(path, separator));
        std::string output;
        // Python opens the file with newline='' so that its csv module sees line breaks inside
        // quotes unchanged. It joins fields and rows with two control characters that do not occur
        // in the data, since commas and line breaks do and could not serve as marks here.
        const int rc = testsupport::RunProcess(
            {QBX_PYTHON3, "-c",
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
             "    rows = list(csv.reader(f, delimiter=sys.argv[2]))\n"
             "sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in rows))\n",
             path, std::string(1, separator)},
            &output);
        ASSERT_EQ(rc, 0) << output;
        // The string is split after the first \x1f because a hexadecimal escape takes in as many
        // hex digits as follow, and the C of "Count" is one. The N of "Note" is not, so no split
        // is needed there.
        std::string expected = "Name, full\x1f" "Count\x1fNote \"quoted\"";
        for (int r = 0; r < pBase->GetCountRecord(); ++r) {
            expected += "\x1e";
            for (int f = 0; f < pBase->GetCountField(); ++f)
                expected += (f ? "\x1f" : "") + Text(pBase->GetField(f)->GetDBValue(r));
        }
        EXPECT_EQ(output, expected) << "separator " << static_cast<int>(separator);

        std::string text;
        pBase->ExportToText(text, separator);
        CDataBaseNode* pBack = Database();
        pBack->AddField(static_cast<NODETYPE>(15));
        pBack->AddField(static_cast<NODETYPE>(16));
        pBack->AddField(static_cast<NODETYPE>(15));
        // Removes the record that came with the first field; it would otherwise stay in front of
        // the imported rows as an empty one.
        pBack->RemoveRecord(0);
        // Starts two characters after the first line break, which skips the caption line. This
        // works because no caption contains a line break. The fields were added by hand, so the
        // second one is a number field as in the source.
        pBack->AddRecords(text.c_str() + text.find("\r\n") + 2, 3, separator);
        std::vector<std::vector<std::string>> back = Rows(*pBack), original = Rows(*pBase);
        // Leading blanks before a value are skipped by the import.
        original[2][2] = "padded  ";
        EXPECT_EQ(back, original) << "separator " << static_cast<int>(separator);
        // The number column is compared again as values, not as text, so that "12.5" must have
        // come back as the same number and not just as the same letters.
        for (int r = 0; r < pBack->GetCountRecord(); ++r)
            EXPECT_TRUE(pBack->GetField(1)->GetDBValue(r) == pBase->GetField(1)->GetDBValue(r)) << r;
    }
}

}  // namespace

TEST_F(FormTables, UndoingAnInsertedRecordOrFieldTakesOutTheItemItself)
{
    CDataBaseNode* pBase = Table({"Name"}, {{"Ann"}, {"Bob"}});
    CUndoManager& undo = m_Doc.GetUndoManager();
    auto* pRecord = dynamic_cast<CDBRecordNode*>(m_Doc.CreateNode(NT_DB_RECORD, true));
    // The last argument is false here, and the test adds the undo step itself with undo.Add. The
    // step names the item and its parent by identifier, and these are copied first because the
    // undo takes the item out of the tree.
    ASSERT_NE(pBase->InsertNodeWithUndo(1, pRecord, 0, false), nullptr);
    const CQBXID recordID = pRecord->GetID(), baseID = pBase->GetID();
    ASSERT_TRUE(undo.Add(Undo::UA_INSERT, &recordID, &baseID));
    // Written after the insert was noted. Undoing must take out the row with this later value,
    // leaving "Ann" and "Bob" next to each other and not "Cy" in the place of one of them.
    Set(pBase->GetField(0), 1, "Cy");
    ASSERT_EQ(pBase->GetCountRecord(), 3);
    ASSERT_TRUE(undo.Undo(true));
    EXPECT_EQ(Rows(*pBase), (std::vector<std::vector<std::string>>{{"Ann"}, {"Bob"}})) << "the new row went, values and all";

    auto* pField = dynamic_cast<CDBField*>(m_Doc.CreateNode(static_cast<NODETYPE>(16), true));
    ASSERT_NE(pBase->InsertNodeWithUndo(1, pField, 1, false), nullptr);
    const CQBXID fieldID = pField->GetID();
    ASSERT_TRUE(undo.Add(Undo::UA_INSERT, &fieldID, &baseID));
    ASSERT_EQ(pBase->GetCountField(), 2);
    ASSERT_TRUE(undo.Undo(true));
    EXPECT_EQ(pBase->GetCountField(), 1);
    EXPECT_EQ(m_Doc.GetNodeByID(fieldID, true, true), nullptr) << "it left the tree";
}
namespace {

// A database with a text and a number field in the document's file.
CDataBaseNode* AddTextAndNumberTable(CDataFileDocument& doc)
{
    // Returns null on any failure instead of asserting, since it has a result to return; the
    // callers assert on it. The table comes back with one record, brought by the first field.
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetDocument().CreateNode(NT_DATABASE, true));
    if (!pBase)
        return nullptr;
    doc.GetFileItem()->AddNode(pBase);
    if (!pBase->AddField(static_cast<NODETYPE>(15)) || !pBase->AddField(static_cast<NODETYPE>(16)))
        return nullptr;
    return pBase;
}

// The database of the identifier in the file opened anew; null when none.
CDataBaseNode* OpenTable(CDataFileDocument& doc, const std::string& path, const CQBXID& id)
{
    // The document belongs to the caller and has to live as long as the returned pointer is used.
    // A file that does not open is reported here with its reason. Null also comes back when the
    // identifier names no item or one that is not a database, so callers must check it.
    if (!doc.Open(path, CDataFileDocument::Questions::DontAsk)) {
        ADD_FAILURE() << doc.GetFailureText();
        return nullptr;
    }
    return dynamic_cast<CDataBaseNode*>(doc.GetDocument().GetNodeByID(id, true, true));
}

}  // namespace

// A field that no record gave a value still holds one per record in the
// file: records added in later sessions are saved with every field's.
TEST(FieldValuesFile, AFieldNeverGivenAValueKeepsOnePerRecordThroughSessions)
{
    const std::string path = testsupport::MakeTempFolder("fieldvalues") + "/main.wd3";
    CQBXID baseID;
    {
        CDataFileDocument doc;
        CDataBaseNode* pBase = AddTextAndNumberTable(doc);
        ASSERT_NE(pBase, nullptr);
        baseID = pBase->GetID();
        // No record yet, as qbx leaves a new database.
        CNode* pFirst = pBase->GetRecord(0);
        pBase->RemoveRecord(0);
        doc.GetDocument().DeleteNodeRaw(pFirst, false, true);
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    const std::vector<std::string> names = {"Ann", "Bob"};
    // Every name is a session of its own: open, add one record, save, close. Just the text field
    // is given a value, so the number field has to grow in the file merely because a record was
    // added.
    for (const std::string& name : names) {
        CDataFileDocument doc;
        CDataBaseNode* pBase = OpenTable(doc, path, baseID);
        ASSERT_NE(pBase, nullptr);
        ASSERT_TRUE(pBase->AddRecord());
        const int row = pBase->GetCountRecord() - 1;
        CDBValue value = pBase->GetField(0)->GetDBValue(row);
        value.SetCommonValue(name);
        pBase->GetField(0)->SetDBValue(row, value);
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CDataFileDocument doc;
    CDataBaseNode* pBase = OpenTable(doc, path, baseID);
    ASSERT_NE(pBase, nullptr);
    ASSERT_EQ(pBase->GetCountRecord(), 2);
    // Looks at the stored values themselves and not at GetCountRecord. A field could answer for a
    // record without having a value stored for it, and it is the stored number that the file must
    // have right.
    EXPECT_EQ(pBase->GetField(0)->GetaDBValue().size(), 2u);
    EXPECT_EQ(pBase->GetField(1)->GetaDBValue().size(), 2u) << "one value per record";
    EXPECT_EQ(Text(pBase->GetField(0)->GetDBValue(1)), "Bob");
    // A value given to one record stays that record's.
    CDBValue number = pBase->GetField(1)->GetDBValue(0);
    number.SetValue(4.5, false);
    pBase->GetField(1)->SetDBValue(0, number);
    // Record 0 has been given 4.5 and record 1 must still be without a value. If both rows stood
    // on one shared value, the number would appear in each.
    EXPECT_FALSE(pBase->GetField(1)->GetDBValue(1).HasValue());
}

// A file written before a changed count of values was saved holds fewer
// values than records. Read, each record has its own value again (one
// typed into a record stays that record's), and the field is saved whole,
// so that the next session reads it without mending.
TEST(FieldValuesFile, AFieldWrittenWithFewerValuesIsMendedOnLoadForGood)
{
    // Both passes need the mended field written back. The first has no other change to the table,
    // so saving must happen because of the mending alone; the second also has a typed value to
    // carry over.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a value typed" : "nothing typed");
        const std::string path = testsupport::MakeTempFolder("shortvalues") + "/main.wd3";
        CQBXID baseID;
        {
            CDataFileDocument doc;
            CDataBaseNode* pBase = AddTextAndNumberTable(doc);
            ASSERT_NE(pBase, nullptr);
            baseID = pBase->GetID();
            while (pBase->GetCountRecord() < 3)
                ASSERT_TRUE(pBase->AddRecord());
            const char* names[] = {"Ann", "Bob", "Cy"};
            for (int r = 0; r < 3; ++r) {
                CDBValue value = pBase->GetField(0)->GetDBValue(r);
                value.SetCommonValue(names[r]);
                pBase->GetField(0)->SetDBValue(r, value);
            }
            // As such a file holds it: the number field without values.
            pBase->GetField(1)->GetaDBValue().clear();
            pBase->GetField(1)->SetDirty(true, true, true);
            ASSERT_EQ(doc.Create(path), S_OK);
        }
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "first session" : "next session");
            CDataFileDocument doc;
            CDataBaseNode* pBase = OpenTable(doc, path, baseID);
            ASSERT_NE(pBase, nullptr);
            ASSERT_EQ(pBase->GetCountRecord(), 3);
            CDBField* pNumber = pBase->GetField(1);
            EXPECT_EQ(pNumber->GetaDBValue().size(), 3u);
            // In the first session the field counts as changed although nobody edited it, because
            // loading filled in the missing values. After that session's save the next one finds
            // three values and has nothing to mend, so the field is unchanged.
            EXPECT_EQ(pNumber->IsDirty(), first) << "mended once, then saved whole";
            EXPECT_EQ(Text(pBase->GetField(0)->GetDBValue(2)), "Cy");
            if (first && typed) {
                CDBValue number = pNumber->GetDBValue(1);
                number.SetValue(4.5, false);
                pNumber->SetDBValue(1, number);
            }
            double shown = 0;
            // The number is looked at only if GetFloatValue says there is one. Typed in the first
            // session, 4.5 has to be there in both; with nothing typed it must be in neither.
            EXPECT_EQ(pNumber->GetDBValue(1).GetFloatValue(shown) && shown == 4.5, typed);
            EXPECT_FALSE(pNumber->GetDBValue(0).HasValue()) << "not shared with record 1";
            EXPECT_FALSE(pNumber->GetDBValue(2).HasValue());
            if (first) {
                // Saved in the first session only. The second is there to see whether the file is
                // now complete by itself.
                ASSERT_EQ(doc.Save(), S_OK);
            }
        }
    }
}
