// What a copy of an item takes over from the managers: the contexts'
// records, its place in the default context's filter, the bookmark, the
// links and the reminder. Each manager announces the copy's own record (the
// event-contract checker stays attached), the source keeps its own, and the
// bookmark and reminder of a copy placed in the data file come back from
// disk.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/EventContractChecker.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;

// Puts a property on an item, copies the item and compares source and copy as text. Each table row
// pairs a function that gives the property with one that spells out what an item holds of it, and
// a single parameterised test runs every row through a plain copy, a tree copy and a copy of an
// item without the property. The checker's journal is cleared before each of these copies, so the
// events compared belong to that copy alone. Two further tests cover the filter's conditions and a
// saved and reopened file.
const COleDateTime kDue {2026, 5, 4, 9, 15, 0};

std::string TimeText(const COleDateTime& t)
{
    // COleDateTime counts days as a double, so six decimals resolve about a tenth of a second.
    // kDue becomes "46146.385417", 9:15 being 9.25/24 of a day, and 32 characters hold that
    // easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", t.m_dt);
    return buffer;
}

// One row of the table. The test treats the word "none" from `of` as the absence of the property,
// so a new row must answer exactly that for an item without it.
struct PropertyCase {
    const char* name;
    // Gives the item the property.
    void (*give)(CQBX& doc, const CQBXID& item);
    // What the item holds of it, "none" without.
    std::string (*of)(CQBX& doc, const CQBXID& item);
    // The kinds of the manager's events and those a copy raises, in order.
    std::set<int> kinds;
    // Each kind here stands for a begin and an end. A kind listed in `kinds` but missing here must
    // not occur, which is how a row demands silence.
    std::vector<int> raised;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the struct's raw bytes.
void PrintTo(const PropertyCase& row, std::ostream* os)
{
    *os << row.name;
}

void GiveContexts(CQBX& doc, const CQBXID& item)
{
    // Gives the item a selector and a view record in each of two contexts. The values depend on
    // the context's index, so that a copy which repeated one context's records in the other shows
    // up in the text.
    CContextMgr& contexts = doc.GetContextManager();
    contexts.GetDefaultContext();
    contexts.CreateContext(-1);
    // A fatal assertion leaves only this helper, so the parameterised test wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(contexts.GetContextCount(), 2);
    CNodePath path;
    path.SetTargetNodeID(item);
    for (int i = 0; i < contexts.GetContextCount(); ++i) {
        CQBXContext* pContext = contexts.GetContext(i);
        pContext->CreateSelectorContextData(path)->m_nState =
            static_cast<std::uint8_t>(SELECTOR_CONTEXT::kExpanded | (i ? SELECTOR_CONTEXT::kCaptionColorBit : 0));
        pContext->CreateViewContextData(path)->m_dwFlags = VIEW_CONTEXT::kPinupMode | static_cast<std::uint32_t>(i);
    }
}
std::string ContextsOf(CQBX& doc, const CQBXID& item)
{
    // Joins the records in context order, selector before view. A context without a record adds
    // nothing, so a copy that misses one of the two contexts gives a shorter text than its source.
    CContextMgr& contexts = doc.GetContextManager();
    CNodePath path;
    path.SetTargetNodeID(item);
    std::string out;
    for (int i = 0; i < contexts.GetContextCount(); ++i) {
        const CQBXContext* pContext = contexts.GetContext(i);
        const SELECTOR_CONTEXT* pSelector = pContext->GetSelectorContextData(path);
        const VIEW_CONTEXT* pView = pContext->GetViewContextData(path);
        if (pSelector)
            out += "selector " + std::to_string(pSelector->m_nState) + " ";
        if (pView)
            out += "view " + std::to_string(pView->m_dwFlags) + " ";
    }
    return out.empty() ? "none" : out;
}

void GiveFilter(CQBX& doc, const CQBXID& item)
{
    // Uses the default context's filter if there is one, so a second item would join the same
    // filter. Otherwise it creates one, assigns it and switches filtering on, since a copy joins
    // only while the context is filtering.
    CQBXContext* pContext = doc.GetContextManager().GetDefaultContext();
    CQBFilter* pFilter = doc.GetFilterManager().GetFilter(pContext->GetFilterID());
    if (!pFilter) {
        pFilter = doc.GetFilterManager().CreateFilter();
        pContext->SetFilterID(pFilter->GetID());
        pContext->SetFiltering(true);
    }
    CFilterData data(CFilterData::kMatched);
    pFilter->AddNode(item, &data);
}
std::string FilterOf(CQBX& doc, const CQBXID& item)
{
    // Reads the filter whether or not filtering is on, and treats a missing context, an unknown
    // filter and an item outside the filter alike as "none".
    const CQBXContext* pContext = doc.GetContextManager().FindDefaultContext();
    const CQBFilter* pFilter = pContext ? doc.GetFilterManager().GetFilter(pContext->GetFilterID()) : nullptr;
    CFilterData data;
    if (!pFilter || !pFilter->GetFilterData(item, data))
        return "none";
    return "in " + std::to_string(data.GetWord());
}

void GiveBookmark(CQBX& doc, const CQBXID& item)
{
    ASSERT_TRUE(doc.GetBookmarkMgr().AddBookmark(item));
}
std::string BookmarkOf(CQBX& doc, const CQBXID& item)
{
    return doc.GetBookmarkMgr().HaveBookmark(item) ? "bookmarked" : "none";
}

void GiveLink(CQBX& doc, const CQBXID& item)
{
    // CreateNewChain fills in the ID that AddLink then needs.
    CQBXID chain;
    doc.GetLinkMgr().CreateNewChain(chain);
    ASSERT_TRUE(doc.GetLinkMgr().AddLink(item, chain));
}
std::string LinkOf(CQBX& doc, const CQBXID& item)
{
    // The chain's ID is part of the text, so a copy passes only when it sits in the source's own
    // chain, not in a new one.
    CQBXID chain = doc.GetLinkMgr().GetChainOf(item);
    return chain.IsNull() ? "none" : "chain " + chain.GetIDString();
}

void GiveReminder(CQBX& doc, const CQBXID& item)
{
    // SetTicklerTime has to come first, because the calls after it dereference the reminder it
    // creates. The other fields get values of their own so that a copy of the due time alone would
    // not match.
    CTicklerManager& manager = doc.GetTicklerManager();
    ASSERT_TRUE(manager.SetTicklerTime(item, kDue));
    manager.GetTickler(item)->SetRecurDays(4);
    manager.GetTickler(item)->SetMoveToTopOfSelector(true);
    manager.GetTickler(item)->SetLastDoneTime(COleDateTime(2025, 1, 1, 0, 0, 0));
}
std::string ReminderOf(CQBX& doc, const CQBXID& item)
{
    const CTicklerData* pReminder = doc.GetTicklerManager().GetTickler(item);
    if (!pReminder)
        return "none";
    return "due " + TimeText(pReminder->GetDueTime()) + " done " + TimeText(pReminder->GetLastDoneTime()) +
           " recur " + std::to_string(pReminder->GetRecurDays()) + " move " +
           std::to_string(pReminder->GetMoveToTopOfSelector());
}

// The kinds include removals and deletions that no row expects, so a copy that added a record and
// took it away again would fail. The reminder's row asks for two complete pairs, created and then
// changed.
const PropertyCase kCases[] = {
    // The contexts announce nothing of their records (the checker still
    // watches the copy's own events).
    {"Contexts", GiveContexts, ContextsOf, {}, {}},
    {"Filter", GiveFilter, FilterOf, {CQBEvent::ET_FILTER_ITEM_ADDED, CQBEvent::ET_FILTER_ITEM_REMOVED},
     {CQBEvent::ET_FILTER_ITEM_ADDED}},
    {"Bookmark", GiveBookmark, BookmarkOf, {CQBEvent::ET_BOOKMARK_ADDED, CQBEvent::ET_BOOKMARK_REMOVED},
     {CQBEvent::ET_BOOKMARK_ADDED}},
    // Copying links is silent.
    {"Links", GiveLink, LinkOf, {CQBEvent::ET_LINK_ADDED, CQBEvent::ET_CHAIN_CREATED}, {}},
    {"Reminder", GiveReminder, ReminderOf,
     {CQBEvent::ET_TICKLER_CREATED, CQBEvent::ET_TICKLER_CHANGED, CQBEvent::ET_TICKLER_DELETED},
     {CQBEvent::ET_TICKLER_CREATED, CQBEvent::ET_TICKLER_CHANGED}},
};

class CopyProperties : public ::testing::TestWithParam<PropertyCase> {
protected:
    // The tests of this fixture read the journal of probe calls, hence the probe. The filter
    // fixture further down reads no journal and adds none.
    CopyProperties() : m_Doc(m_File.GetDocument()), m_Checker(m_Doc) { m_Checker.AddProbe("probe"); }

    // Begins and ends of the case's kinds since the last clear.
    std::vector<std::string> Events() const
    {
        // Drops events of other kinds, such as those of the new item itself, and keeps the order
        // of the rest.
        std::vector<std::string> out;
        for (const testsupport::ProbeCall& call : m_Checker.GetJournal())
            if (GetParam().kinds.count(call.type))
                out.push_back((call.bBegin ? "B" : "E") + std::to_string(static_cast<int>(call.type)));
        return out;
    }
    static std::vector<std::string> Brackets(const std::vector<int>& kinds)
    {
        // Kinds 5 and 6 would give B5, E5, B6, E6. Events nested in one another, B5, B6, E6, E5,
        // therefore do not match.
        std::vector<std::string> out;
        for (int kind : kinds) {
            out.push_back("B" + std::to_string(kind));
            out.push_back("E" + std::to_string(kind));
        }
        return out;
    }

    // The order of the members matters: m_Doc refers into m_File and m_Checker is built on m_Doc,
    // so each must be declared after what it uses. The prompt comes first and so outlives the
    // document.
    ui::CScopedHeadlessPrompt m_Prompt;
    CDataFileDocument m_File;
    CQBX& m_Doc;
    testsupport::CEventContractChecker m_Checker;
};

TEST_P(CopyProperties, ACopyOfTheItemAndOfItsTreeTakesTheSourcesAndOneWithoutGivesNone)
{
    const PropertyCase& row = GetParam();
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    CTopicNode* pInner = AddTopic(m_File, pA, "Inner");
    CTopicNode* pPlain = AddTopic(m_File, nullptr, "Plain");
    ASSERT_NO_FATAL_FAILURE(row.give(m_Doc, pA->GetID()));
    const std::string held = row.of(m_Doc, pA->GetID());
    // Without this check, a give function that did nothing would let every comparison of "none"
    // with "none" pass.
    ASSERT_NE(held, "none");
    // The child must start without the property, else the check on the copied child below would
    // prove nothing.
    ASSERT_EQ(row.of(m_Doc, pInner->GetID()), "none");

    // Giving the property raised events too, and these must not count as the copy's.
    m_Checker.ClearJournal();
    CNode* pCopy = m_Doc.CreateDuplicate(pA, nullptr);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(row.of(m_Doc, pCopy->GetID()), held);
    EXPECT_EQ(Events(), Brackets(row.raised));

    m_Checker.ClearJournal();
    CNode* pTree = m_Doc.CreateTreeDuplicate(*pA, nullptr, nullptr);
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(pTree->GetChildrenCount(0), 1);
    EXPECT_EQ(row.of(m_Doc, pTree->GetID()), held);
    EXPECT_EQ(row.of(m_Doc, pTree->GetNode(0)->GetID()), "none");
    EXPECT_EQ(Events(), Brackets(row.raised)) << "only the item with the property has its copy announced";
    // The tree copy is placed only after its events were compared, so what the placing raises
    // stays out of that check. The property has to survive the placing.
    m_File.GetFileItem()->AddNode(pTree);
    EXPECT_EQ(row.of(m_Doc, pTree->GetID()), held);

    m_Checker.ClearJournal();
    CNode* pPlainCopy = m_Doc.CreateDuplicate(pPlain, nullptr);
    ASSERT_NE(pPlainCopy, nullptr);
    EXPECT_EQ(row.of(m_Doc, pPlainCopy->GetID()), "none");
    EXPECT_EQ(Events(), std::vector<std::string> {});

    // The source keeps its own.
    EXPECT_EQ(row.of(m_Doc, pA->GetID()), held);
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Managers, CopyProperties, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) { return info.param.name; });

class CopyPropertiesFilter : public ::testing::Test {
protected:
    CopyPropertiesFilter() : m_Doc(m_File.GetDocument()), m_Checker(m_Doc) {}

    ui::CScopedHeadlessPrompt m_Prompt;
    CDataFileDocument m_File;
    CQBX& m_Doc;
    testsupport::CEventContractChecker m_Checker;
};

TEST_F(CopyPropertiesFilter, AFilterSwitchedOffOrUnknownTakesNoCopy)
{
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    GiveFilter(m_Doc, pA->GetID());
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    CQBFilter* pFilter = m_Doc.GetFilterManager().GetFilter(pContext->GetFilterID());
    ASSERT_NE(pFilter, nullptr);

    // The filter stays assigned and the source stays in it; only the switch differs, so the copy's
    // absence comes from the switch.
    pContext->SetFiltering(false);
    CNode* pOff = m_Doc.CreateDuplicate(pA, nullptr);
    EXPECT_FALSE(pFilter->IsInFilter(pOff->GetID()));

    pContext->SetFiltering(true);
    // Kept in order to put the real filter back after the context has pointed to a freshly made ID
    // that belongs to no filter.
    const CQBXID filterID = pContext->GetFilterID();
    CQBXID unknown;
    unknown.Create();
    pContext->SetFilterID(unknown);
    CNode* pUnknown = m_Doc.CreateDuplicate(pA, nullptr);
    EXPECT_FALSE(pFilter->IsInFilter(pUnknown->GetID()));

    pContext->SetFilterID(filterID);
    // The counterpart of the two refusals: with the switch on and the real ID back, the same call
    // does add the copy.
    CNode* pOn = m_Doc.CreateDuplicate(pA, nullptr);
    EXPECT_TRUE(pFilter->IsInFilter(pOn->GetID()));

    // The filter of a folder view stays one when a copy joins it.
    pFilter->SetType(CQBFilter::FT_FOLDER);
    CNode* pInFolder = m_Doc.CreateDuplicate(pA, nullptr);
    EXPECT_TRUE(pFilter->IsInFilter(pInFolder->GetID()));
    EXPECT_EQ(pFilter->GetType(), CQBFilter::FT_FOLDER);
}

TEST(CopyPropertiesFile, ABookmarkedAndRemindedCopyPlacedInTheFileKeepsBothOnDisk)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("copyprops") + "/c.wd3";
    CQBXID source, copy;
    std::string reminder;
    {
        CDataFileDocument file;
        CQBX& doc = file.GetDocument();
        CTopicNode* pA = AddTopic(file, nullptr, "A");
        source = pA->GetID();
        GiveBookmark(doc, source);
        GiveReminder(doc, source);
        CNode* pCopy = doc.CreateDuplicate(pA, nullptr);
        ASSERT_NE(pCopy, nullptr);
        // The copy joins the tree before Create writes the file. The block then ends and destroys
        // the first document, so the one below can know only what was read from disk.
        file.GetFileItem()->AddNode(pCopy);
        copy = pCopy->GetID();
        ASSERT_EQ(file.Create(path), S_OK);
    }
    CDataFileDocument file;
    ASSERT_TRUE(file.Open(path, CDataFileDocument::Questions::DontAsk));
    CQBX& doc = file.GetDocument();
    ASSERT_NE(doc.GetNodeByID(copy), nullptr);
    EXPECT_TRUE(doc.GetBookmarkMgr().HaveBookmark(copy));
    EXPECT_TRUE(doc.GetBookmarkMgr().HaveBookmark(source));
    for (const CQBXID& id : {source, copy}) {
        const CTicklerData* pReminder = doc.GetTicklerManager().GetTickler(id);
        ASSERT_NE(pReminder, nullptr) << id.GetIDString();
        // Comparing the rounded text avoids demanding that a double come back from the file bit
        // for bit.
        EXPECT_EQ(TimeText(pReminder->GetDueTime()), TimeText(kDue));
        EXPECT_TRUE(pReminder->GetMoveToTopOfSelector());
    }
}

}  // namespace
