// The search engine over an item tree: the scope and its description, the
// ranges at their edges, refinement, a query that does not parse, and what
// the item kinds offer to a key.
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/search/Search.h"
#include "foundation/QBXException.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small item trees in a model document, runs a CSearch over them and compares the
// identifiers found, the description and the counters with what the tree should give. A search
// goes through StartSearch, which takes the base and options and can refuse the key, then
// RunSearch, then GetSearchResult or AcceptSearch, and that order matters. Each fixture holds one
// CSearch, so a second search in the same test can build on the matches of the first. Later
// fixtures pass results into filters and check which texts the mail, database, form, report and
// task kinds offer.
class SearchEngine : public testsupport::ModelTest {
protected:
    SearchEngine() : m_pRoot(m_Doc.GetRootElement()) {}

    CNoteNode* Note(CNode* parent, const std::string& caption, const std::string& text)
    {
        // The cast is not checked, so a tree that gave back something other than a note would
        // crash here and not fail an expectation.
        auto* note = dynamic_cast<CNoteNode*>(Add(parent, NT_NOTE, caption));
        note->SetText(text);
        return note;
    }
    // The identifiers a search from the base finds, in the order found.
    std::vector<CQBXID> Found(CElement* base, const CSearchOptions& options)
    {
        // ASSERT cannot be used in a function that returns a value, so a refused key is recorded
        // and the code goes on to GetSearchResult, which throws when no search has finished. Tests
        // of refused keys therefore call StartSearch themselves. The final true asks for a fresh
        // search; the refinement tests pass false.
        EXPECT_TRUE(m_Search.StartSearch(base, options, true)) << DescribeQueryError(m_Search.GetKeyError());
        EXPECT_TRUE(m_Search.RunSearch());
        std::vector<CQBXID> ids;
        m_Search.GetSearchResult(ids);
        return ids;
    }
    static CSearchOptions Phrase(const std::string& key)
    {
        CSearchOptions options;
        options.m_sKey = key;
        return options;
    }
    static CSearchOptions Query(const std::string& key)
    {
        // Differs from Phrase in the search type alone, so "rose AND" is parsed as an expression
        // here and not looked up as literal text.
        CSearchOptions options = Phrase(key);
        options.m_eSearchType = CSearchOptions::stQuery;
        return options;
    }

    CElement* m_pRoot;
    CSearch m_Search;
};

TEST_F(SearchEngine, ABaseWithoutChildrenIsAListOfItself)
{
    CNoteNode* note = Note(m_pRoot, "alone", "rose");
    EXPECT_EQ(Found(note, Phrase("rose")), std::vector<CQBXID>{note->GetID()});
    // The note is its own base and has no children, so the list holds that one entry and not zero.
    EXPECT_EQ(m_Search.GetListSize(), 1);
}

TEST_F(SearchEngine, BarriersBlockBothWaysUnlessPassed)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    CElement* barrier = Add(top, NT_TOPIC, "rose barrier");
    barrier->SetSearchBarrier(true);
    CNoteNode* inside = Note(barrier, "inside", "rose");
    CNoteNode* outside = Note(top, "outside", "rose");
    // The barrier's own caption contains the key as well, so a result with just the outside note
    // shows that the barrier item is left out together with what lies below it.
    EXPECT_EQ(Found(top, Phrase("rose")), std::vector<CQBXID>{outside->GetID()});
    EXPECT_EQ(m_Search.GetDescription(), "Searching \"Base\"\rNot Searching 1 Barrier(s), 1 Item(s)");
    CSearchOptions passing = Phrase("rose");
    passing.m_bPassBarriers = true;
    // The order is part of the check: a parent comes before its children, and siblings follow in
    // the order they were added, hence barrier, inside, outside.
    EXPECT_EQ(Found(top, passing), (std::vector<CQBXID>{barrier->GetID(), inside->GetID(), outside->GetID()}));
    EXPECT_EQ(m_Search.GetDescription(), "Searching \"Base\"");
}

TEST_F(SearchEngine, TheTypeSetChoosesWhatIsSearchedNotWhereItDescends)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "rose topic");
    CNoteNode* note = Note(top, "n", "rose");
    CSearchOptions notes = Phrase("rose");
    notes.m_bSearchForTypes = true;
    // The set does not start out empty, so it is cleared before the one type is switched on. The
    // topic's caption matches too, yet its type is off, so it is passed over while the note below
    // it is still reached.
    notes.m_setSearchForTypes.reset();
    notes.m_setSearchForTypes.set(SET_NOTE);
    EXPECT_EQ(Found(m_pRoot, notes), std::vector<CQBXID>{note->GetID()});
}

// What each kind is and holds, as the scope sees it: a kind is searched
// only where the type set holds its type, and the search goes inside a
// container only where the inside set holds what it holds; one left out
// is named in the description.
struct KindScopeCase {
    // Becomes the test's name through the generator of the suite, so it must be unique among the
    // rows and hold only characters that googletest accepts in a name.
    const char* name;
    NODETYPE type;
    bool bOpen;               // a data-file item: open
    // A position in the type set, apart from contentType, which is a position in the inside set.
    // Open and closed data files share this value and differ in the other.
    int elementType;
    int contentType;          // -1: what every kind not listed holds
    const char* notSearched;  // the description's part for it when not gone into
};

// SearchEngine already brings the googletest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class KindScope : public SearchEngine, public ::testing::WithParamInterface<KindScopeCase> {};

TEST_P(KindScope, TheKindIsSearchedAndGoneIntoAsItsSetsSay)
{
    const KindScopeCase& row = GetParam();
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    // The caption carries the key, so the item can be found by itself even when the search is told
    // not to go inside it.
    CElement* item = Add(top, row.type, "rose");
    // Other kinds have no open state, so their cast gives null and the row's flag is ignored. For
    // a file the flag decides whether the open or the closed content position applies.
    if (auto* file = dynamic_cast<CFileNode*>(item))
        file->SetOpen(row.bOpen);
    CSearchFilter scope;
    scope.m_bSearchForTypes = true;
    scope.m_setTypes.set(static_cast<std::size_t>(row.elementType));
    EXPECT_TRUE(scope.IsInSearchFilter(*item));
    // First just the kind's own position is on, then every position but that one. The two answers
    // together prove that this single position decides, and that no neighbour stands in for it.
    scope.m_setTypes.flip();
    EXPECT_FALSE(scope.IsInSearchFilter(*item));
    // For these rows the checks end here. Cast to size_t, -1 would become a huge position outside
    // the set.
    if (row.contentType < 0)
        return;
    scope.m_bSearchInside = true;
    scope.m_setInside.set(static_cast<std::size_t>(row.contentType));
    EXPECT_TRUE(scope.IsSearchInside(*item));
    scope.m_setInside.flip();
    EXPECT_FALSE(scope.IsSearchInside(*item));

    CSearchOptions options = Phrase("rose");
    options.m_bSearchInside = true;
    options.m_setSearchInside.set();
    // Everything may be entered except the content of this kind. The item must still be found by
    // its caption, and the description must name what was not gone into, for example "1
    // Database(s)".
    options.m_setSearchInside.reset(static_cast<std::size_t>(row.contentType));
    EXPECT_EQ(Found(top, options), std::vector<CQBXID>{item->GetID()});
    EXPECT_EQ(m_Search.GetDescription(), std::string("Searching \"Base\"\rNot Searching ") + row.notSearched);
    // The identifiers do not matter here; the run is needed because the description belongs to the
    // latest search. With the inside option left at its default, nothing is reported as left out.
    Found(top, Phrase("rose"));
    EXPECT_EQ(m_Search.GetDescription(), "Searching \"Base\"");
}

// The last three rows carry -1 and end after the type checks. The two NT_FILE rows are the same
// type in both states, so they differ in the content position and in the wording of the
// description.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindScope,
    ::testing::Values(KindScopeCase{"Delivery", NT_DELIVERY, false, SET_DELIVERY, SCT_DELIVERY, "1 Delivery(s)"},
                      KindScopeCase{"GroupDelivery", NT_GROUP_DELIVERY, false, SET_GROUP_DELIVERY,
                                    SCT_GROUP_DELIVERY, "1 Group Delivery(s)"},
                      KindScopeCase{"EmailFilter", NT_EMAIL_FILTER, false, SET_EMAIL_FILTER, SCT_EMAIL_FILTER,
                                    "content of 1 collection(s)"},
                      KindScopeCase{"Database", NT_DATABASE, false, SET_DATABASE, SCT_DATABASE, "1 Database(s)"},
                      KindScopeCase{"OpenDataFile", NT_FILE, true, SET_DATA_FILE, SCT_OPEN_FILE, "1 File(s)"},
                      KindScopeCase{"ClosedDataFile", NT_FILE, false, SET_DATA_FILE, SCT_CLOSED_FILE,
                                    "1 Closed File(s)"},
                      KindScopeCase{"Form", NT_FORM, false, SET_FORM, -1, ""},
                      KindScopeCase{"Divider", NT_DIVIDER, false, SET_DIVIDER, -1, ""},
                      KindScopeCase{"Record", NT_DB_RECORD, false, SET_RECORD, -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchEngine, ModifiedRangeIncludesTheWholeLastDay)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    CNoteNode* late = Note(top, "late", "x");
    CNoteNode* after = Note(top, "after", "x");
    CNoteNode* first = Note(top, "first", "x");
    CNoteNode* before = Note(top, "before", "x");
    // The upper limit below is midnight at the start of 3 March, yet 23:00 on that day must count.
    // One second past the next midnight must not. At the lower end the exact limit, 1 March
    // 00:00:00, counts, and one second earlier does not.
    late->SetModificationTime(COleDateTime(2010, 3, 3, 23, 0, 0));
    after->SetModificationTime(COleDateTime(2010, 3, 4, 0, 0, 1));
    first->SetModificationTime(COleDateTime(2010, 3, 1, 0, 0, 0));
    before->SetModificationTime(COleDateTime(2010, 2, 28, 23, 59, 59));
    // The base is searched too, so it gets a date far outside the range to keep it out of the
    // result. It is set after the notes have been added below it.
    top->SetModificationTime(COleDateTime(2000, 1, 1, 0, 0, 0));
    CSearchOptions options = Phrase("");
    options.m_bWhenWasItModified = true;
    options.m_odtModifiedFrom = COleDateTime(2010, 3, 1, 0, 0, 0);
    options.m_odtModifiedTo = COleDateTime(2010, 3, 3, 0, 0, 0);
    EXPECT_EQ(Found(top, options), (std::vector<CQBXID>{late->GetID(), first->GetID()}));
}

TEST_F(SearchEngine, ASizeRangeOfMinusOnesAddsNoCondition)
{
    CNoteNode* note = Note(m_pRoot, "n", "rose");
    CSearchOptions options = Phrase("rose");
    options.m_bItemSizeRange = true;
    options.m_iItemSize_Min = -1;
    options.m_iItemSize_Max = -1;
    EXPECT_EQ(Found(note, options), std::vector<CQBXID>{note->GetID()});
    // The minimum stays at -1, so one real bound is enough to make the range count.
    options.m_iItemSize_Max = 1;
    EXPECT_TRUE(Found(note, options).empty()) << "no item is one byte in memory";
}

// The context is the address of an int, which has to stay alive as long as runs may report to it.
// Calls flagged as a revisit are left out, so the number compares with the count of entries and
// not with the count of calls.
void CountCall(void* context, int, bool, bool bRevisit)
{
    if (!bRevisit)
        ++*static_cast<int*>(context);
}

TEST_F(SearchEngine, RefiningAPhraseEvaluatesOnlyThePreviousMatches)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    // Notes 0 to 2 hold "abcd", 3 to 5 hold "abc" and 6 to 9 hold "xyz". The key "abc" thus
    // matches 3 + 3 = 6 notes, and "abcd" matches 3.
    for (int i = 0; i < 10; ++i)
        Note(top, "n" + std::to_string(i), i < 3 ? "abcd" : (i < 6 ? "abc" : "xyz"));
    int calls = 0;
    m_Search.SetCallBack(CountCall, &calls);
    EXPECT_EQ(Found(top, Phrase("abc")).size(), 6u);
    // Ten notes and the base itself make 11 entries, matching or not.
    EXPECT_EQ(calls, 11);
    calls = 0;
    ASSERT_TRUE(m_Search.StartSearch(top, Phrase("abcd"), false));
    // Text that contains "abcd" also contains "abc", so the new matches must lie among the six old
    // ones and the rest need no second look.
    EXPECT_TRUE(m_Search.GetRestrictSearch());
    ASSERT_TRUE(m_Search.RunSearch());
    EXPECT_EQ(m_Search.GetMatchCount(), 3);
    EXPECT_EQ(calls, 11) << "every searched entry is reported";
    // Shortening re-evaluates everything.
    ASSERT_TRUE(m_Search.StartSearch(top, Phrase("abc"), false));
    // The three notes holding just "abc" are not among the matches of "abcd". If this search were
    // restricted to those, it would count 3 and miss the other three.
    EXPECT_FALSE(m_Search.GetRestrictSearch());
    ASSERT_TRUE(m_Search.RunSearch());
    EXPECT_EQ(m_Search.GetMatchCount(), 6);
}

TEST_F(SearchEngine, RefinementDoesNotEvaluateTheOthersAgain)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    CNoteNode* keep = Note(top, "keep", "abc");
    CNoteNode* other = Note(top, "other", "xyz");
    ASSERT_EQ(Found(top, Phrase("abc")), std::vector<CQBXID>{keep->GetID()});
    // An item changed behind a restricted search is not looked at again.
    other->SetText("abcd");
    ASSERT_TRUE(m_Search.StartSearch(top, Phrase("abcd"), false));
    ASSERT_TRUE(m_Search.RunSearch());
    // By now the text of other contains the key, so a full evaluation would count 1. Zero shows
    // that it was skipped for not matching "abc" before, while keep was looked at and does not
    // contain "abcd".
    EXPECT_EQ(m_Search.GetMatchCount(), 0);
}

TEST_F(SearchEngine, AQueryThatDoesNotParseRunsNothing)
{
    Note(m_pRoot, "n", "rose");
    // The operator has no right-hand side. The refusal must leave the object idle: not in
    // progress, not finished, with RunSearch answering false and the result unavailable.
    EXPECT_FALSE(m_Search.StartSearch(m_pRoot, Query("rose AND"), true));
    EXPECT_EQ(m_Search.GetKeyError(), QE_MALFORMED);
    EXPECT_FALSE(m_Search.IsSearchInProgress());
    EXPECT_FALSE(m_Search.RunSearch());
    EXPECT_FALSE(m_Search.IsSearchFinished());
    EXPECT_THROW(
        {
            std::vector<CQBXID> ids;
            m_Search.GetSearchResult(ids);
        },
        CQBXException);
}

TEST_F(SearchEngine, StartingAgainWithoutARunDoesNotWait)
{
    CNoteNode* note = Note(m_pRoot, "n", "rose");
    ASSERT_TRUE(m_Search.StartSearch(note, Phrase("rose"), true));
    // Nothing in this test would ever run the first search, so a start that waited for it to end
    // would hang here. The note matches "rose" and not "tulip", so a count of 0 proves that the
    // second key replaced the first.
    ASSERT_TRUE(m_Search.StartSearch(note, Phrase("tulip"), true));
    ASSERT_TRUE(m_Search.RunSearch());
    EXPECT_EQ(m_Search.GetMatchCount(), 0);
}

TEST_F(SearchEngine, AnUnloadedNoteIsFoundByItsKeptTextAnEncryptedOneIsNot)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    CNoteNode* note = Note(top, "n", "hidden rose");
    note->FreeContent();
    // Without this check the note might still have its content in memory, and finding it would say
    // nothing about the kept text.
    ASSERT_FALSE(note->IsFullyLoaded());
    // This text holds the key as well, so its absence from the result comes from the encryption
    // mark set next.
    CNoteNode* secret = Note(top, "s", "secret rose");
    secret->SetIsEncrypted(true);
    CSearchOptions options = Phrase("rose");
    options.m_bCaption = false;
    EXPECT_EQ(Found(top, options), std::vector<CQBXID>{note->GetID()});
}

// The positions in clear are switched off from the default type set and not from a full or an
// empty one, so rows with an empty list test the defaults.
struct EmailScopeCase {
    const char* name;
    std::string key;
    std::vector<int> clear;  // positions of the type set switched off
    bool bFound;
};

class EmailScope : public SearchEngine, public ::testing::WithParamInterface<EmailScopeCase> {};

TEST_P(EmailScope, HeaderFieldsAndBodyOnlyWhereTheScopeAllows)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    auto* mail = dynamic_cast<CEmailNode*>(Add(top, NT_EMAIL, "caption"));
    ASSERT_NE(mail, nullptr);
    // Each key of the rows occurs in one field alone: alice in From, bob in To, garden in the
    // subject and roses in the body. A hit or a miss therefore points to a single field.
    mail->SetFrom("alice@example.org");
    mail->SetTo("bob@example.org");
    mail->SetSubject("garden plans");
    mail->SetBodyAsPlainText("prune the roses");
    mail->SetIncoming(true);
    CSearchOptions options = Phrase(GetParam().key);
    options.m_bCaption = false;
    options.m_bSearchForTypes = true;
    for (int position : GetParam().clear)
        options.m_setSearchForTypes.reset(static_cast<std::size_t>(position));
    EXPECT_EQ(Found(top, options), GetParam().bFound ? std::vector<CQBXID>{mail->GetID()} : std::vector<CQBXID>{});
}

// With the header position off, "bob" is lost while "garden" in the subject is still found. The
// last two rows differ in SET_EMAIL_READ alone: with it on, the mail stays in scope although the
// incoming position is off; with both off, it drops out, even though its body holds the key.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmailScope,
    ::testing::Values(EmailScopeCase{"FromField", "alice", {}, true},
                      EmailScopeCase{"FromSwitchedOff", "alice", {SET_EMAIL_FROM}, false},
                      EmailScopeCase{"HeaderSwitchedOff", "bob", {SET_EMAIL_HEADER}, false},
                      EmailScopeCase{"SubjectStillWithoutHeader", "garden", {SET_EMAIL_HEADER}, true},
                      EmailScopeCase{"Body", "roses", {}, true},
                      EmailScopeCase{"BodySwitchedOff", "roses", {SET_EMAIL_BODY}, false},
                      EmailScopeCase{"NoEmailTexts", "garden", {SET_EMAIL_ITEMS}, false},
                      EmailScopeCase{"NotIncomingNorRead", "roses", {SET_EMAIL_INCOMING, SET_EMAIL_READ}, false},
                      EmailScopeCase{"ReadThoughNotIncoming", "roses", {SET_EMAIL_INCOMING}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An e-mail is searched when one of its states has its condition on.
struct EmailStateCase {
    // Used as the test name, so it has to differ from row to row.
    const char* name;
    bool bIncoming, bRead, bSent, bNew;
    std::vector<int> on;  // of the four conditions; the others are off
    bool bFound;
};

class EmailState : public SearchEngine, public ::testing::WithParamInterface<EmailStateCase> {};

TEST_P(EmailState, OneStateWithItsConditionOnIsEnough)
{
    const EmailStateCase& row = GetParam();
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    auto* mail = dynamic_cast<CEmailNode*>(Add(top, NT_EMAIL, "caption"));
    ASSERT_NE(mail, nullptr);
    mail->SetBodyAsPlainText("prune the roses");
    mail->SetIncoming(row.bIncoming);
    mail->SetWasRead(row.bRead);
    mail->SetWasSent(row.bSent);
    mail->SetNewMail(row.bNew);
    CSearchOptions options = Phrase("roses");
    options.m_bCaption = false;
    options.m_bSearchForTypes = true;
    // Some of these positions are on by default, so all four go off first and just the row's own
    // come back on. Otherwise a state the row does not list could bring the mail into scope.
    for (int position : {SET_EMAIL_INCOMING, SET_EMAIL_READ, SET_EMAIL_SENT, SET_EMAIL_NEW})
        options.m_setSearchForTypes.reset(static_cast<std::size_t>(position));
    for (int position : row.on)
        options.m_setSearchForTypes.set(static_cast<std::size_t>(position));
    EXPECT_EQ(Found(top, options), row.bFound ? std::vector<CQBXID>{mail->GetID()} : std::vector<CQBXID>{});
}

// In the Sent row the mail is both read and sent, but just the sent condition is on, and that
// suffices. In the last row all four states hold, yet with no condition on nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmailState,
    ::testing::Values(EmailStateCase{"UnreadNewMail", false, false, false, true, {SET_EMAIL_NEW}, true},
                      EmailStateCase{"NewMailWithoutItsCondition", false, false, false, true, {SET_EMAIL_READ}, false},
                      EmailStateCase{"Read", false, true, false, false, {SET_EMAIL_READ}, true},
                      EmailStateCase{"UnreadIsNotRead", true, false, false, false, {SET_EMAIL_READ}, false},
                      EmailStateCase{"Sent", false, true, true, false, {SET_EMAIL_SENT}, true},
                      EmailStateCase{"NoConditionOn", true, true, true, true, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Serves tests that need to look between the steps of a search or pass a filter to it, so they
// call StartSearch, RunSearch and AcceptSearch directly. The notes and the search object are set
// up as in the first fixture.
class SearchAccept : public testsupport::ModelTest {
protected:
    SearchAccept() : m_pRoot(m_Doc.GetRootElement()) {}
    CNoteNode* Note(CNode* parent, const std::string& caption, const std::string& text)
    {
        auto* note = dynamic_cast<CNoteNode*>(Add(parent, NT_NOTE, caption));
        note->SetText(text);
        return note;
    }
    CElement* m_pRoot;
    CSearch m_Search;
};

TEST_F(SearchAccept, AFinishedSearchFillsAFilterOfTypeSearchResult)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "top");
    CElement* mid = Add(top, NT_TOPIC, "mid");
    CNoteNode* hit = Note(mid, "hit", "a red rose");
    CNoteNode* miss = Note(top, "miss", "a tulip");
    CSearchOptions options;
    options.m_eSearchType = CSearchOptions::stQuery;
    options.m_sKey = "red AND rose";
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    // This new identifier belongs to no item of the tree. Its place in the filter shows whether
    // accepting a search left the old content alone or replaced it.
    CQBXID stale;
    stale.Create();
    pFilter->AddNode(stale);

    ASSERT_TRUE(m_Search.StartSearch(top, options, true));
    EXPECT_FALSE(m_Search.AcceptSearch(pFilter)) << "no pass has ended: it answers at once";
    EXPECT_TRUE(pFilter->IsInFilter(stale)) << "and leaves the filter alone";
    ASSERT_TRUE(m_Search.RunSearch());
    // Drops the events from building the tree and filling the filter, so that the count further
    // down covers AcceptSearch alone.
    ClearEvents();
    ASSERT_TRUE(m_Search.AcceptSearch(pFilter));
    EXPECT_FALSE(pFilter->IsInFilter(stale));
    CFilterData data;
    ASSERT_TRUE(pFilter->GetFilterData(hit->GetID(), data));
    EXPECT_TRUE(data.IsMatched());
    // Being in the filter and being a match are separate: mid is there so that hit can be reached
    // from the top, and its data says it did not match. The sibling miss is on no such path and
    // stays out.
    ASSERT_TRUE(pFilter->GetFilterData(mid->GetID(), data)) << "on the path to a match";
    EXPECT_FALSE(data.IsMatched());
    EXPECT_TRUE(pFilter->IsInFilter(top->GetID()));
    EXPECT_TRUE(pFilter->IsInFilter(m_pRoot->GetID())) << "the base's ancestors too";
    EXPECT_FALSE(pFilter->IsInFilter(miss->GetID()));
    EXPECT_EQ(pFilter->GetType(), CQBFilter::FT_SEARCH);
    // The words of the query are kept without the operator that joins them.
    EXPECT_EQ(pFilter->GetSearchTextKey(), (std::vector<std::string>{"red", "rose"}));
    EXPECT_EQ(pFilter->GetCurrentNodePath().GetTargetNodeID(), top->GetID());
    const std::vector<std::string> added = EventsOf({CQBEvent::ET_FILTER_ITEM_ADDED});
    EXPECT_EQ(added.size(), 4u) << "events 64 only for the base and its ancestor";

    // A search that found nothing leaves the base and its ancestors only.
    options.m_sKey = "lily";
    ASSERT_TRUE(m_Search.StartSearch(top, options, true));
    ASSERT_TRUE(m_Search.RunSearch());
    ASSERT_TRUE(m_Search.AcceptSearch(pFilter));
    // The two are top, which was the base, and the root above it. The entries for hit and mid from
    // the first acceptance are gone, so filling the filter a second time replaces its content too.
    EXPECT_EQ(pFilter->GetSize(), 2u);
    EXPECT_EQ(pFilter->GetSearchText(), "lily");
}

TEST_F(SearchAccept, WithinTheCurrentFilterOnlyItsItemsAreSearched)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "Base");
    CNoteNode* inside = Note(top, "inside", "rose");
    // Holds the same text as inside but is not added to the view, so the view alone can tell the
    // two apart.
    Note(top, "outside", "rose");
    CQBFilter* pView = m_Doc.GetFilterManager().CreateFilter();
    pView->AddNode(top->GetID());
    pView->AddNode(inside->GetID());
    CSearchOptions options;
    options.m_sKey = "rose";
    options.m_bWithinCurrentFilter = true;
    ASSERT_TRUE(m_Search.StartSearch(top, pView, options, true));
    ASSERT_TRUE(m_Search.RunSearch());
    std::vector<CQBXID> ids;
    m_Search.GetSearchResult(ids);
    EXPECT_EQ(ids, std::vector<CQBXID>{inside->GetID()});
    // A result of 0 from rfind with start position 0 means that the description begins with this
    // text; whatever follows is left open.
    EXPECT_EQ(m_Search.GetDescription().rfind("Searching \"Base\"\r    (WITHIN FILTER)", 0), 0u)
        << m_Search.GetDescription();
    options.m_bWithinCurrentFilter = false;
    // The key is unchanged and the last argument permits building on the earlier run, which had
    // one match. Two results show that dropping the filter option widens the search again and does
    // not reuse the narrower one.
    ASSERT_TRUE(m_Search.StartSearch(top, pView, options, false));
    ASSERT_TRUE(m_Search.RunSearch());
    m_Search.GetSearchResult(ids);
    EXPECT_EQ(ids.size(), 2u) << "without the option the view's filter does not limit";
}

}  // namespace

namespace {

// Searches from the root with captions switched off, so a result of exactly one identifier means
// that no other item in the document offered the text.
class SearchMailKinds : public testsupport::ModelTest {
protected:
    SearchMailKinds() : m_pRoot(m_Doc.GetRootElement()) {}
    // Texts alone, not captions.
    static CSearchOptions InTexts(const std::string& phrase)
    {
        CSearchOptions options;
        options.m_sKey = phrase;
        options.m_bCaption = false;
        return options;
    }
    std::vector<CQBXID> Found(const std::string& phrase) { return Found(InTexts(phrase)); }
    std::vector<CQBXID> Found(const CSearchOptions& options)
    {
        EXPECT_TRUE(m_Search.StartSearch(m_pRoot, options, true));
        EXPECT_TRUE(m_Search.RunSearch());
        std::vector<CQBXID> ids;
        m_Search.GetSearchResult(ids);
        return ids;
    }
    CElement* m_pRoot;
    CSearch m_Search;
};

TEST_F(SearchMailKinds, ADeliveryByAnAddressAGroupByAMemberAFilterByItsRule)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "people");
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(Add(top, NT_DELIVERY, "Ann"));
    ASSERT_NE(pDelivery, nullptr);
    pDelivery->SetFirstName("Annabel");
    pDelivery->AddAddress("ann@example.org");
    pDelivery->SetNotes("met at the rose show");
    auto* pGroup = dynamic_cast<CGroupDeliveryNode*>(Add(top, NT_GROUP_DELIVERY, "Club"));
    ASSERT_NE(pGroup, nullptr);
    auto pMember = std::make_unique<CDeliveryItem>();
    pMember->SetName("Bob Gardener");
    pMember->SetEmail("bob@example.net");
    // The move hands the recipient over to the group, and pMember is empty afterwards.
    pGroup->GetRecipients().push_back(std::move(pMember));
    auto* pFilter = dynamic_cast<CEmailFilterNode*>(Add(m_pRoot, NT_EMAIL_FILTER, "rules"));
    ASSERT_NE(pFilter, nullptr);
    pFilter->SetText("subject contains tulip");
    pFilter->SetReplyText("thanks for the bulbs");

    EXPECT_EQ(Found("ann@example.org"), std::vector<CQBXID>{pDelivery->GetID()});
    // Captions are off, so the delivery's caption plays no part: this hit comes from the first
    // name, the one before from the address and the next from the notes. The same holds for the
    // group's member and for the two texts of the filter.
    EXPECT_EQ(Found("Annabel"), std::vector<CQBXID>{pDelivery->GetID()});
    EXPECT_EQ(Found("rose show"), std::vector<CQBXID>{pDelivery->GetID()});
    EXPECT_EQ(Found("bob@example.net"), std::vector<CQBXID>{pGroup->GetID()});
    EXPECT_EQ(Found("Gardener"), std::vector<CQBXID>{pGroup->GetID()});
    EXPECT_EQ(Found("tulip"), std::vector<CQBXID>{pFilter->GetID()});
    EXPECT_EQ(Found("bulbs"), std::vector<CQBXID>{pFilter->GetID()});
}

using SearchItemKinds = SearchMailKinds;

// A database's records answer with their own row's values; its fields and
// the database itself offer nothing. A field marked to be skipped is skipped
// only when the search honours the mark.
TEST_F(SearchItemKinds, ARecordByItsRowAFormByItsValuesAndSkippedFieldsOnlyWhenHonoured)
{
    auto* pBase = dynamic_cast<CDataBaseNode*>(Add(m_pRoot, NT_DATABASE, "plants"));
    ASSERT_NE(pBase, nullptr);
    CDBField* pName = pBase->AddField(static_cast<NODETYPE>(15));
    pName->SetCaption("Name");
    CDBField* pNotes = pBase->AddField(static_cast<NODETYPE>(15));
    pNotes->SetCaption("Notes");
    pNotes->SetSkipSearch(true);
    pBase->AddRecord();
    pBase->AddRecord();
    auto set = [](CDBField* pField, int row, const std::string& text) {
        CDBValue value = pField->GetDBValue(row);
        value.SetCommonValue(text);
        pField->SetDBValue(row, value);
    };
    set(pName, 0, "crimson rose");
    set(pName, 1, "amber tulip");
    set(pNotes, 1, "private remark");
    auto* pForm = dynamic_cast<CFormNode*>(Add(m_pRoot, NT_FORM, "order"));
    ASSERT_NE(pForm, nullptr);
    CDBField* pItem = pForm->AddField(static_cast<NODETYPE>(15));
    // Row 0 is written next, so it has to exist.
    ASSERT_EQ(pItem->GetCountRecord(), 1) << "a form's fields hold one value each";
    set(pItem, 0, "seed packets");

    // The hit is the record whose index equals the row written: row 0 gives record 0, row 1 gives
    // record 1. Neither the database nor the field that stores the value is reported.
    EXPECT_EQ(Found("crimson"), std::vector<CQBXID>{pBase->GetRecord(0)->GetID()});
    EXPECT_EQ(Found("amber"), std::vector<CQBXID>{pBase->GetRecord(1)->GetID()});
    EXPECT_EQ(Found("seed packets"), std::vector<CQBXID>{pForm->GetID()});
    // Notes is marked to be skipped, yet by default its text is still found. The same phrase with
    // the option on finds nothing.
    EXPECT_EQ(Found("private"), std::vector<CQBXID>{pBase->GetRecord(1)->GetID()});
    CSearchOptions honouring = InTexts("private");
    honouring.m_bHonourSkipSearch = true;
    EXPECT_EQ(Found(honouring), std::vector<CQBXID>{});
}

TEST_F(SearchItemKinds, AcceptingAFoundRecordPutsItsDatabasesFieldsInTheFilterAndShowsTheRecords)
{
    auto* pBase = dynamic_cast<CDataBaseNode*>(Add(m_pRoot, NT_DATABASE, "plants"));
    ASSERT_NE(pBase, nullptr);
    CDBField* pName = pBase->AddField(static_cast<NODETYPE>(15));
    CDBField* pColour = pBase->AddField(static_cast<NODETYPE>(15));
    pBase->AddRecord();
    CDBValue value = pName->GetDBValue(1);
    value.SetCommonValue("crimson rose");
    pName->SetDBValue(1, value);
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    CSelectorContext* pSelector = pContext->GetSelectorContext(pBase);
    ASSERT_NE(pSelector, nullptr);
    // Puts the selector on another collection first, so that the 0 read at the end must have come
    // from accepting the search. Each context fetched is released again, and the later check
    // therefore fetches a new one.
    pSelector->SetActiveChildrenCollection(1);
    pContext->ReleaseContext(pSelector);

    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    ASSERT_EQ(Found("crimson"), std::vector<CQBXID>{pBase->GetRecord(1)->GetID()});
    ASSERT_TRUE(m_Search.AcceptSearch(pFilter));
    CFilterData data;
    // The value sits in the first field alone, but both columns have to be in the filter, each
    // with a data word of 0. Record 0 does not match and stays out.
    for (const CDBField* pField : {pName, pColour}) {
        ASSERT_TRUE(pFilter->GetFilterData(pField->GetID(), data));
        EXPECT_EQ(data.GetWord(), 0u);
    }
    EXPECT_FALSE(pFilter->IsInFilter(pBase->GetRecord(0)->GetID()));
    EXPECT_TRUE(pBase->GetRecordModeByte());
    pSelector = pContext->GetSelectorContext(pBase);
    EXPECT_EQ(pSelector->GetActiveChildrenCollectionIdx(), 0u);
    pContext->ReleaseContext(pSelector);
}

TEST_F(SearchItemKinds, AReportByItsBccAndMarkerATaskByItsMemoAndLocation)
{
    auto* pReport = dynamic_cast<CReportNode*>(Add(m_pRoot, NT_REPORT, "weekly"));
    ASSERT_NE(pReport, nullptr);
    // The body contains none of the phrases looked for, so the report can be found just by its BCC
    // line and its marker.
    pReport->SetBodyAsPlainText("the body");
    pReport->SetBCC("hidden@example.org");
    pReport->SetMarker("<<roses>>");
    auto* pCalendar = dynamic_cast<CCalendarNode*>(Add(m_pRoot, NT_CALENDAR, "Work"));
    ASSERT_NE(pCalendar, nullptr);
    const COleDateTime begin(2024, 5, 6, 9, 0, 0);
    CTask task(begin, begin + COleDateTimeSpan(0, 0, 30, 0), "Prune", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetMemo("bring the shears");
    task.SetLocation("greenhouse");
    CCalendarTaskNode* pTask = pCalendar->InsertTask(task);
    ASSERT_NE(pTask, nullptr);

    EXPECT_EQ(Found("hidden@example.org"), std::vector<CQBXID>{pReport->GetID()});
    EXPECT_EQ(Found("<<roses>>"), std::vector<CQBXID>{pReport->GetID()});
    EXPECT_EQ(Found("shears"), std::vector<CQBXID>{pTask->GetID()});
    EXPECT_EQ(Found("greenhouse"), std::vector<CQBXID>{pTask->GetID()});
    // The name given to the task is found although captions are switched off, so it counts as one
    // of the task's texts. Each hit is the task node, not the calendar that holds it.
    EXPECT_EQ(Found("Prune"), std::vector<CQBXID>{pTask->GetID()});
}

}  // namespace
