// The Selector's rows against the model: depth-first order, expanding and
// collapsing, the states of the list that shift with insertions and
// deletions, and the reactions to the model's events.
#include "selector/tests/SelectorFixture.h"

#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tests/support/EventHook.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <tuple>
#include <vector>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace selectortest {
namespace {

TEST_F(SelectorTest, RowsAreTheExpandedTreeDepthFirstWithTheirLevels)
{
    // Beds has the child North in the model but is closed, so North has no row. The row numbers in
    // the tests below follow from this list: Garden 1, Roses 2, Beds 3, Tools 4, Spade 5, Kitchen
    // 6, Bread 7.
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                             "    Bread"}));
    ExpectCountsAgree();
    EXPECT_EQ(Current(), "root") << "RebuildAll(true) makes row 0 current";
    // Two different counts: 4 rows below Garden, with Spade at the deeper level, against 3 direct
    // children. In the same way the last child is Tools, though the last row below Garden is
    // Spade.
    EXPECT_EQ(m_wnd.CalcChildren(Row(m_pGarden)), 4);
    EXPECT_EQ(m_wnd.GetChildrenCount(m_pGarden->GetID()), 3);
    EXPECT_EQ(m_wnd.GetNextSibling(Row(m_pGarden)), Row(m_pKitchen));
    EXPECT_EQ(m_wnd.GetPrevSibling(Row(m_pKitchen)), Row(m_pGarden));
    EXPECT_EQ(m_wnd.GetLastChild(Row(m_pGarden)), Row(m_pTools));
    EXPECT_FALSE(m_wnd.HasVisibleChildren(Row(m_pBeds)));
}

TEST_F(SelectorTest, ExpandingRecordsTheStateInsertsTheChildrenAndTwiceChangesNothing)
{
    const int nBeds = Row(m_pBeds);
    ASSERT_TRUE(m_wnd.Expand(nBeds, true));
    EXPECT_TRUE(m_host.IsNodeExpanded(m_pBeds->GetID()));
    EXPECT_EQ(m_wnd.GetItem(nBeds + 1)->GetNodeID(), m_pNorth->GetID());
    EXPECT_EQ(Current(), "Beds");
    const int nCalls = m_host.m_nExpandCalls;
    const int nRows = m_wnd.GetCount();
    EXPECT_TRUE(m_wnd.Expand(nBeds, true));
    EXPECT_EQ(m_wnd.GetCount(), nRows);
    EXPECT_EQ(m_host.m_nExpandCalls, nCalls) << "an expanded row is left alone";

    EXPECT_EQ(m_wnd.Collapse(nBeds, true), 1);
    EXPECT_FALSE(m_host.IsNodeExpanded(m_pBeds->GetID()));
    EXPECT_EQ(m_wnd.Collapse(nBeds, true), 0) << "a collapsed row removes nothing";
    EXPECT_FALSE(m_wnd.Expand(Row(m_pRoses), true)) << "a note has no children here";
    ExpectCountsAgree();
}

TEST_F(SelectorTest, ItsOwnExpansionEventsCauseNoSecondReaction)
{
    // With this on, the host sends its event while Expand is still recording the state, so the
    // window hears of its own change before it has finished. A reaction to it would show as 2 rows
    // below Beds.
    m_host.m_bSendExpandEvents = true;
    const int nBeds = Row(m_pBeds);
    ASSERT_TRUE(m_wnd.Expand(nBeds, false));
    EXPECT_EQ(m_wnd.CalcChildren(nBeds), 1) << "the event sent while recording did not insert North again";
    m_wnd.Collapse(nBeds, false);
    EXPECT_EQ(m_wnd.CalcChildren(nBeds), 0);

    // An expansion by someone else is followed.
    m_host.m_bSendExpandEvents = false;
    // The set is changed directly, without a call from the window, and before the event is sent,
    // so the window finds Beds recorded as expanded when the event arrives.
    m_host.m_expanded.insert(m_pBeds->GetID());
    {
        // The object's life is the send: it begins with the constructor and ends with the
        // destructor. The block closes it before the checks.
        CQBEvent event(&m_Doc, CQBEvent::ET_NODE_EXPANDED, std::make_unique<CQBEvNode>(m_pBeds), false, true);
    }
    EXPECT_EQ(m_wnd.CalcChildren(nBeds), 1);
    EXPECT_TRUE(m_wnd.GetItem(nBeds)->IsExpanded());
    ExpectCountsAgree();
}

TEST_F(SelectorTest, SelectedFocusedAnchorAndRangeShiftWithAnInsertionAbove)
{
    ASSERT_GE(m_wnd.MakeCurrent(m_pSpade->GetID(), false), 0);
    const int nSpade = Row(m_pSpade);
    ASSERT_TRUE(m_wnd.IsSelected(nSpade));
    // Seeds takes row 2, so Spade moves from 5 to 6. Row 5 now holds Tools and must not have
    // inherited the selection.
    m_pGarden->InsertNode(0, Make(NT_NOTE, "Seeds"), 0);

    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Seeds", "    Roses", "    Beds", "    Tools", "      Spade",
                             "  Kitchen", "    Bread"}));
    EXPECT_EQ(Current(), "Spade");
    EXPECT_EQ(m_wnd.GetCurrentIndex(), nSpade + 1);
    EXPECT_TRUE(m_wnd.IsSelected(nSpade + 1));
    EXPECT_FALSE(m_wnd.IsSelected(nSpade));
    EXPECT_EQ(m_wnd.GetAnchor(), nSpade + 1);
    EXPECT_EQ(m_wnd.GetRangeEnd(), nSpade + 1);
    ExpectCountsAgree();
}

TEST_F(SelectorTest, ExpandingARowAboveShiftsTheCurrentRowAndItsMarksByTheWholeCollection)
{
    m_wnd.Collapse(Row(m_pGarden), false);
    m_wnd.MakeCurrent(Row(m_pBread));
    const int nBread = Row(m_pBread);
    // Closed, Garden leaves Bread at row 3. Opening it brings back Roses, Beds, Tools and Spade at
    // one go, so Bread and the marks on it move by 4 to row 7, not by the 3 direct children.
    ASSERT_TRUE(m_wnd.Expand(Row(m_pGarden), false));
    EXPECT_EQ(Row(m_pBread), nBread + 4);
    EXPECT_EQ(m_wnd.GetCurrentIndex(), nBread + 4);
    EXPECT_EQ(m_wnd.GetAnchor(), nBread + 4);
    EXPECT_EQ(m_wnd.GetRangeEnd(), nBread + 4);
    EXPECT_EQ(m_wnd.GetSelectedCount(), 1);
    ExpectCountsAgree();
}

TEST_F(SelectorTest, ACaptionOrReadOnlyChangeInTheModelRepaintsItsRow)
{
    const int nRoses = Row(m_pRoses);
    m_wnd.GetItem(nRoses)->ClearModified();
    m_view.m_redraws.clear();
    m_pRoses->SetCaption("Climbing roses");
    EXPECT_TRUE(m_wnd.GetItem(nRoses)->IsModified());
    EXPECT_NE(std::find(m_view.m_redraws.begin(), m_view.m_redraws.end(), std::make_pair(nRoses, nRoses)),
              m_view.m_redraws.end());

    const int nTools = Row(m_pTools);
    ASSERT_FALSE(m_wnd.GetItem(nTools)->IsReadOnly());
    m_view.m_redraws.clear();
    ASSERT_TRUE(m_pTools->SetReadOnly(true));
    EXPECT_TRUE(m_wnd.GetItem(nTools)->IsReadOnly());
    // A repaint is noted as its first and last row. Tools at 4 has Spade at 5 below it, so the
    // pair is 4 and 5; the caption change above repaints one row and gives the same number twice.
    EXPECT_NE(std::find(m_view.m_redraws.begin(), m_view.m_redraws.end(), std::make_pair(nTools, nTools + 1)),
              m_view.m_redraws.end())
        << "the row and its collection";
}

TEST_F(SelectorTest, AnInsertionUnderACollapsedParentAddsNoRowAndRepaintsTheParent)
{
    const int nRows = m_wnd.GetCount();
    m_view.m_redraws.clear();
    Add(m_pBeds, NT_NOTE, "South");
    EXPECT_EQ(m_wnd.GetCount(), nRows);
    const int nBeds = Row(m_pBeds);
    EXPECT_NE(std::find(m_view.m_redraws.begin(), m_view.m_redraws.end(), std::make_pair(nBeds, nBeds)),
              m_view.m_redraws.end());
    EXPECT_TRUE(m_wnd.GetItem(nBeds)->IsModified());
}

TEST_F(SelectorTest, AnInsertionLandsBehindTheEarlierSiblingsDescendants)
{
    // Position 3 among Garden's children is not row 1 + 1 + 3 = 5: Spade, below Tools, takes a row
    // too, so Shed lands at 6.
    m_pGarden->InsertNode(3, Make(NT_NOTE, "Shed"), 0);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "    Shed",
                             "  Kitchen", "    Bread"}));
    ExpectCountsAgree();
}

TEST_F(SelectorTest, AnInsertionUnderAnAutoSortedParentTakesItsPlaceInTheSortedOrder)
{
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    ASSERT_NE(pContext, nullptr);
    pContext->GetAutosortMgr().SetQBX(&m_Doc);
    // Sorts Garden's children by caption in descending order, as the rows below show: Tools,
    // Roses, Beds. The rebuild makes the rows take up the order. Shed later belongs between Tools
    // and Roses, hence behind Spade at row 4.
    pContext->GetAutosortMgr().SetAutoSortData(m_pGarden->GetID(),
                                               CAutoSortData(CAutoSortData::SB_CAPTION, true, false));
    m_wnd.RebuildAll(false);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Tools", "      Spade", "    Roses", "    Beds", "  Kitchen",
                             "    Bread"}));
    // Added last in the model, shown where the order puts it.
    Add(m_pGarden, NT_NOTE, "Shed");
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Tools", "      Spade", "    Shed", "    Roses", "    Beds",
                             "  Kitchen", "    Bread"}));
    ExpectCountsAgree();
    // Its rows cannot be moved among each other by hand.
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pBeds)), 0);
    EXPECT_FALSE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Up));
    EXPECT_FALSE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Top));
    // An unsorted parent keeps the model's order.
    Add(m_pKitchen, NT_NOTE, "Apples");
    EXPECT_EQ(Rows().back(), "    Apples");
}

TEST_F(SelectorTest, DeletingRowsHoldingTheAnchorForgetsItAndRowsBeforeItMoveItUp)
{
    m_wnd.MakeCurrent(Row(m_pSpade));
    ASSERT_EQ(m_wnd.GetAnchor(), Row(m_pSpade));
    // Roses at 2 goes, so Spade and the anchor move from 5 to 4. Then Tools at 3 goes with the row
    // after it, which is Spade and holds the anchor, so both ends of the range become -1.
    m_wnd.DeleteSelectorItems(Row(m_pRoses), 1);
    EXPECT_EQ(m_wnd.GetAnchor(), Row(m_pSpade)) << "moved up with the row";
    m_wnd.DeleteSelectorItems(Row(m_pTools), 2);
    EXPECT_EQ(m_wnd.GetAnchor(), -1);
    EXPECT_EQ(m_wnd.GetRangeEnd(), -1);
    ExpectCountsAgree();
}

TEST_F(SelectorTest, DeletingTheLastRowsScrolledToTheBottomKeepsThePageFull)
{
    m_view.SetCountPerPage(4);
    // Eight rows on a page of four allow a top row of at most 4, where a scroll by 100 stops. With
    // two rows gone the limit is 2; staying at 4 would leave half the page empty.
    m_view.ScrollRows(100);
    ASSERT_EQ(m_view.GetTopIndex(), m_wnd.GetCount() - 4);
    m_wnd.DeleteSelectorItems(m_wnd.GetCount() - 2, 2);
    EXPECT_EQ(m_view.GetTopIndex(), m_wnd.GetCount() - 4);
}

struct RemovalCase {
    const char* name;
    const char* current;     // made current before the removal
    const char* removed;     // the item deleted from the model
    const char* expected;    // current afterwards
};

class SelectorRemoval : public SelectorTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SelectorRemoval, TheCurrentRowMovesToTheNextSiblingElseAboveElseTheParent)
{
    const RemovalCase& c = GetParam();
    ASSERT_GE(m_wnd.MakeCurrent(ByCaption(c.current)->GetID(), false), 0);
    ASSERT_TRUE(m_Doc.DeleteNode(ByCaption(c.removed)->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    EXPECT_EQ(Current(), c.expected);
    EXPECT_EQ(m_wnd.GetItemIndexByNodeID(ByCaption(c.removed) ? ByCaption(c.removed)->GetID() : CQBXID()), -1);
    ExpectCountsAgree();
}

// Roses has Beds after it. Tools is the last child, so the choice goes up to Beds. Bread has no
// sibling and leaves Kitchen. With Tools removed while Spade is current, the place of Tools
// counts, the top of what goes, and the choice is Beds again.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectorRemoval,
    ::testing::Values(RemovalCase {"CurrentWithANextSibling", "Roses", "Roses", "Beds"},
                      RemovalCase {"CurrentLastSibling", "Tools", "Tools", "Beds"},
                      RemovalCase {"OnlyChild", "Bread", "Bread", "Kitchen"},
                      RemovalCase {"CurrentInsideTheRemovedCollection", "Spade", "Tools", "Beds"},
                      RemovalCase {"AnotherRowStaysCurrent", "Bread", "Roses", "Bread"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, ALongOperationShowsNothingNewUntilItsEndAndRebuildsOnce)
{
    const int nRows = m_wnd.GetCount();
    const int nUpdates = m_view.m_nUpdates;
    {
        CQBXID context;
        context.Create();
        // The event stays open until the brace below, and what is added meanwhile counts as part
        // of the long operation. Kitchen and Garden are both open, so without the delay two rows
        // would appear at once.
        CQBEvent event(&m_Doc, CQBEvent::ET_CONTEXT_SWITCH, std::make_unique<CQBEvIDs>(CQBXID(), context), false,
                       true);
        Add(m_pKitchen, NT_NOTE, "Soup");
        Add(m_pGarden, NT_NOTE, "Hose");
        EXPECT_EQ(m_wnd.GetCount(), nRows) << "no row during the operation";
        EXPECT_FALSE(m_view.IsRedrawOn());
    }
    EXPECT_EQ(m_wnd.GetCount(), nRows + 2);
    EXPECT_EQ(m_view.m_nUpdates, nUpdates + 1) << "one repaint at the end";
    EXPECT_TRUE(m_view.IsRedrawOn());
    EXPECT_FALSE(m_wnd.IsExternalEventsLocked());
    ExpectCountsAgree();
}

TEST_F(SelectorTest, FindingByIdentifierWrapsAndAStartPastTheEndSearchesFromTheFirst)
{
    // Garden is at row 1, before the start at 5, so the search has to pass the end and begin
    // again. 1000 lies beyond the eight rows and must not be used as an index.
    EXPECT_EQ(m_wnd.GetItemIndexByNodeID(m_pGarden->GetID(), 5), 1);
    EXPECT_EQ(m_wnd.GetItemIndexByNodeID(m_pGarden->GetID(), 1000), 1);
    CQBXID unknown;
    unknown.Create();
    EXPECT_EQ(m_wnd.GetItemIndexByNodeID(unknown, 0), -1);
}

TEST_F(SelectorTest, MakingCurrentAnItemUnderCollapsedAncestorsExpandsThem)
{
    // Two ancestors are now closed: Garden by this call and Beds from the start. The lookup goes
    // by identifier, because North has no row number to give.
    m_wnd.Collapse(Row(m_pGarden), false);
    ASSERT_EQ(Row(m_pNorth), -1);
    ASSERT_GE(m_wnd.MakeCurrent(m_pNorth->GetID(), false), 0);
    EXPECT_EQ(Current(), "North");
    EXPECT_TRUE(m_host.IsNodeExpanded(m_pGarden->GetID()));
    EXPECT_TRUE(m_host.IsNodeExpanded(m_pBeds->GetID()));
    ExpectCountsAgree();
}

// Kitchen's database "Stock" with the fields Name and Price and two records,
// open in the Selector, in a document with contexts (where a database keeps
// what it shows).
class SelectorDatabaseTest : public SelectorTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Doc.GetContextManager().GetDefaultContext(), nullptr);
        m_pBase = dynamic_cast<CFormBase*>(Add(m_pKitchen, NT_DATABASE, "Stock"));
        ASSERT_NE(m_pBase, nullptr);
        for (const auto& [type, caption] : {std::pair{15, "Name"}, std::pair{16, "Price"}}) {
            CDBField* pField = m_pBase->AddField(static_cast<NODETYPE>(type));
            ASSERT_NE(pField, nullptr);
            pField->SetCaption(caption);
        }
        ASSERT_TRUE(m_pBase->AddRecord());
        ASSERT_EQ(m_pBase->GetCountRecord(), 2);
        m_pBase->SetRecordMode(true, true);
        // The host's set is filled by hand, which sends no event, so the rebuild is what opens the
        // database in the rows.
        m_host.m_expanded.insert(m_pBase->GetID());
        m_wnd.RebuildAll(false);
    }
    // The rows under the database: its records or its fields' captions.
    RowList Shown() const
    {
        RowList out;
        const int i = Row(m_pBase);
        // Rows below the database are the ones with a deeper indent, up to the first that is not
        // or to the end of the list. Without a row for the database i is -1, and the test of i
        // stops the loop before it is used as an index.
        for (int k = i + 1; i >= 0 && k < m_wnd.GetCount() && m_wnd.GetItem(k)->GetIndent() > m_wnd.GetItem(i)->GetIndent(); ++k) {
            const CNode* pNode = m_wnd.GetItem(k)->GetNode();
            out.push_back(pNode->GetNodeType() == NT_DB_RECORD ? "record " + std::to_string(m_pBase->GetRecordIndex(
                                                                                   dynamic_cast<const CDBRecordNode*>(pNode)))
                                                               : dynamic_cast<const CElement*>(pNode)->GetCaption());
        }
        return out;
    }
    CFormBase* m_pBase = nullptr;
};

TEST_F(SelectorDatabaseTest, ARecordModeSwitchShowsTheOtherCollectionWithTheNamedItemCurrent)
{
    ASSERT_EQ(Shown(), (RowList{"record 0", "record 1"}));
    // The current field is chosen while the records are shown and has no row yet. The switch then
    // has to make that one current, not the first: field 1 is Price.
    m_pBase->SetCurField(1);
    m_pBase->SetRecordMode(false, false);
    EXPECT_EQ(Shown(), (RowList{"Name", "Price"}));
    EXPECT_EQ(Current(), "Price");
    m_pBase->SetCurRecord(1);
    m_pBase->SetRecordMode(true, false);
    EXPECT_EQ(Shown(), (RowList{"record 0", "record 1"}));
    EXPECT_EQ(m_wnd.GetCurrentNode(), m_pBase->GetRecord(1));
    EXPECT_EQ(Row(m_pKitchen), 6) << "the rows above stay";
    ExpectCountsAgree();

    // A closed database row is only repainted.
    m_wnd.Collapse(Row(m_pBase), false);
    const RowList closed = Rows();
    m_view.m_redraws.clear();
    m_pBase->SetRecordMode(false, false);
    EXPECT_EQ(Rows(), closed);
    EXPECT_NE(std::find(m_view.m_redraws.begin(), m_view.m_redraws.end(), std::pair{Row(m_pBase), Row(m_pBase)}),
              m_view.m_redraws.end());
    ExpectCountsAgree();
}

// An item that has no row because its database shows the other collection
// is reached by switching the database.
TEST_F(SelectorDatabaseTest, MakingCurrentARecordOrFieldTheDatabaseDoesNotShowSwitchesIt)
{
    // recordsShown is the mode before the call, and target is from the collection then hidden. The
    // pointers are fetched once, so they have to survive the switches of mode made in the loop.
    const struct {
        const char* name;
        bool recordsShown;
        CNode* target;
        RowList shown;
    } rows[] = {
        {"record while fields are shown", false, m_pBase->GetRecord(1), {"record 0", "record 1"}},
        {"field while records are shown", true, m_pBase->GetField(0), {"Name", "Price"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pBase->SetRecordMode(row.recordsShown, false);
        ASSERT_LT(Row(row.target), 0);
        EXPECT_GE(m_wnd.MakeCurrent(row.target->GetID(), false), 0);
        EXPECT_EQ(m_wnd.GetCurrentNode(), row.target);
        EXPECT_EQ(m_pBase->GetRecordMode(), !row.recordsShown);
        EXPECT_EQ(Shown(), row.shown);
        ExpectCountsAgree();
    }
}

TEST_F(SelectorTest, ExpandingAllOpensTheWholeSubtreeAndCollapsingAllRecordsIt)
{
    // Closing from the root also records Tools as closed, though its row disappears with Garden's.
    // Opening from row 0 then has to reach down to North, which was hidden at first.
    m_wnd.SetAllExpanded(Row(m_pRoot), false);
    EXPECT_EQ(Rows(), (RowList {"root"}));
    EXPECT_FALSE(m_host.IsNodeExpanded(m_pTools->GetID()));
    m_wnd.SetAllExpanded(0, true);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "      North", "    Tools", "      Spade",
                             "  Kitchen", "    Bread"}));
    ExpectCountsAgree();
}

TEST_F(SelectorTest, TheCurrentNodeNotificationComesOncePerChangeAndNotWhileDeleting)
{
    struct CRecorder : CSelectorEvents {
        void CurrentNodeChanging(const CQBXID&) override {}
        void CurrentNodeChanged(const CQBXID& id) override { ids.push_back(id); }
        void NodeExpanded(const CQBXID&) override {}
        void SelectorCommand(SEL_COMMAND, const CQBXID&, void*) override {}
        bool ElementDblClick(CElement*) override { return false; }
        void ReplaceID(const CQBXID&, const CQBXID&) override {}
        std::vector<CQBXID> ids;
    } recorder;
    m_wnd.AddEventRecipient(&recorder);
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pRoses));
    // Two calls for one row give two notifications: the second MakeCurrent reports again though
    // Roses is current already.
    ASSERT_EQ(recorder.ids.size(), 2u);
    EXPECT_EQ(recorder.ids[0], m_pRoses->GetID());
    recorder.ids.clear();
    m_pGarden->InsertNode(0, Make(NT_NOTE, "Seeds"), 0);
    EXPECT_TRUE(recorder.ids.empty()) << "the focus shifted with its row, the item stayed current";
    // The recorder is local to the test and the window is not, so its address has to be taken out
    // before the test ends.
    m_wnd.RemoveEventRecipient(&recorder);
}

// Deleting a long run of siblings and undoing it: each row leaves or comes
// back near where the last one did, so the rows looked at grow with the run,
// not with its square.
struct ManySiblingsCase {
    const char* name;
    bool bNoRecycleBin;
};

// The bin the deletion may make at the top is no row of the run.
bool IsRecycleBinRow(const std::string& row) { return row.rfind("  Recycle Bin", 0) == 0; }

class SelectorManySiblings : public SelectorTest, public ::testing::WithParamInterface<ManySiblingsCase> {};

TEST_P(SelectorManySiblings, DeletingAndUndoingThemVisitsRowsInProportionToTheRun)
{
    constexpr int kNotes = 3000;
    // Detached from the document, the window takes no part in the 3000 additions. It sees them in
    // one rebuild, and the count of visits starts after that.
    m_wnd.SetDocument(nullptr);
    CNodeVector notes;
    for (int i = 0; i < kNotes; ++i)
        notes.push_back(Add(m_pKitchen, NT_NOTE, "n" + std::to_string(i)));
    m_wnd.SetDocument(&m_host);
    m_wnd.RebuildAll(false);
    const RowList before = Rows();
    ASSERT_EQ(before.size(), 8u + kNotes);
    // The current row is the first of the run, so the current place has to be passed on as the
    // rows go. The notes stand behind Bread, Kitchen's first child, which is why it ends there.
    ASSERT_GE(m_wnd.MakeCurrent(Row(notes[0])), 0);

    const std::uint64_t nStart = m_wnd.GetRowsVisited();
    ASSERT_TRUE(m_Doc.DeleteNodes(&notes, false, GetParam().bNoRecycleBin, Undo::UA_DELETE, false));
    const std::uint64_t nDelete = m_wnd.GetRowsVisited() - nStart;
    RowList after = Rows();
    after.erase(std::remove_if(after.begin(), after.end(), IsRecycleBinRow), after.end());
    EXPECT_EQ(after, (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                               "    Bread"}));
    EXPECT_EQ(Current(), "Bread");
    ExpectCountsAgree();
    // The limit is 20 * 3000 = 60000 visits. One walk of the run for each row would need about
    // 3000 * 3000 = 9000000, so the limit tells linear from quadratic work with room to spare.
    EXPECT_LE(nDelete, 20u * kNotes) << "a search and a walk of the siblings per row visit about "
                                     << kNotes * kNotes;

    const std::uint64_t nUndoStart = m_wnd.GetRowsVisited();
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    const std::uint64_t nUndo = m_wnd.GetRowsVisited() - nUndoStart;
    RowList restored = Rows();
    restored.erase(std::remove_if(restored.begin(), restored.end(), IsRecycleBinRow), restored.end());
    EXPECT_EQ(restored, before);
    ExpectCountsAgree();
    EXPECT_LE(nUndo, 20u * kNotes) << "a walk of the siblings per row visits about " << kNotes * kNotes / 2;
}

INSTANTIATE_TEST_SUITE_P(Deletions, SelectorManySiblings,
                         ::testing::Values(ManySiblingsCase {"Fully", true}, ManySiblingsCase {"ToTheRecycleBin", false}),
                         [](const ::testing::TestParamInfo<ManySiblingsCase>& info) {
                             return std::string(info.param.name);
                         });

// The row view's states against a plain list of them that scans every row,
// as a list view behaves: seeded runs of insertions, deletions, counts and
// state changes (single rows and every row) leave the same states, the same
// next-item answers and the same notifications, whatever the view keeps
// besides.
class CStateLog : public ISelectorRowNotify {
public:
    void OnRowStateChanged(int nRow, unsigned oldState, unsigned newState) override
    {
        changes.push_back({nRow, oldState, newState});
    }
    std::vector<std::tuple<int, unsigned, unsigned>> changes;
};

// The reference: one number of states per row and no shortcuts. Inserting and deleting work on
// states directly and add nothing to changes, so the view must not notify for them either.
struct CPlainRows {
    std::vector<unsigned> states;
    std::vector<std::tuple<int, unsigned, unsigned>> changes;

    void Set(int nRow, unsigned state, unsigned mask)
    {
        mask &= LVIS_FOCUSED | LVIS_SELECTED;
        // A negative row means every row, and focus can belong to one row alone, so it is taken
        // out of the new state but left in the mask: state 3 with mask 3 selects every row and
        // clears the focus everywhere.
        if (nRow < 0)
            state &= ~LVIS_FOCUSED;
        auto apply = [&](int i, unsigned bits, unsigned m) {
            // Bits outside the mask keep their value: a state of 1 with the bits 2 and the mask 2
            // becomes 3. No change is noted when the result is the same.
            const unsigned now = (states[i] & ~m) | (bits & m);
            if (now != states[i])
                changes.push_back({i, states[i], now});
            states[i] = now;
        };
        // Setting the focus first takes it from the row that had it, so the loss is noted before
        // the gain. The view must send its notifications in this order too.
        if (nRow >= 0 && (mask & state & LVIS_FOCUSED))
            for (int i = 0; i < static_cast<int>(states.size()); ++i)
                if (i != nRow)
                    apply(i, 0, LVIS_FOCUSED);
        for (int i = 0; i < static_cast<int>(states.size()); ++i)
            if (nRow < 0 || i == nRow)
                apply(i, state, mask);
    }
    int Next(int nStart, unsigned flags) const
    {
        // The start itself is left out, so -1 begins at row 0. Flags of 0 match any row, and with
        // both flags one row has to carry both states.
        for (int i = std::max(nStart + 1, 0); i < static_cast<int>(states.size()); ++i)
            if ((states[i] & flags) == flags)
                return i;
        return -1;
    }
};

TEST(SelectorRowStates, AgreeWithAPlainListThatScansEveryRow)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The standard fixes the sequence of mt19937 for a seed, and the plain remainder is the
        // same everywhere too, so a seed and step named in a failure can be run again.
        std::mt19937 random(seed);
        // n must be above zero, since it is the divisor; the cases that pick a row first check
        // that there is one.
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        CSelectorRowView view;
        CStateLog log;
        view.SetNotify(&log);
        CPlainRows plain;
        for (int step = 0; step < 300; ++step) {
            const int n = static_cast<int>(plain.states.size());
            switch (pick(10)) {
            case 0: {
                const int at = pick(n + 1), count = 1 + pick(4);
                view.InsertItems(at, count);
                plain.states.insert(plain.states.begin() + at, count, 0u);
                break;
            }
            case 1:
                if (n > 0) {
                    const int at = pick(n), count = std::min(1 + pick(4), n - at);
                    view.DeleteItems(at, count);
                    plain.states.erase(plain.states.begin() + at, plain.states.begin() + at + count);
                }
                break;
            case 2: {
                const int count = std::max(n - 3 + pick(7), 0);
                view.SetItemCount(count);
                plain.states.resize(count, 0u);
                break;
            }
            case 3: {
                const unsigned state = static_cast<unsigned>(pick(4)), mask = static_cast<unsigned>(pick(4));
                EXPECT_TRUE(view.SetItemState(-1, state, mask));
                plain.Set(-1, state, mask);
                break;
            }
            default:
                if (n > 0) {
                    const int row = pick(n);
                    const unsigned state = static_cast<unsigned>(pick(4)), mask = static_cast<unsigned>(1 + pick(3));
                    EXPECT_TRUE(view.SetItemState(row, state, mask));
                    plain.Set(row, state, mask);
                }
                break;
            }
            ASSERT_EQ(view.GetItemCount(), static_cast<int>(plain.states.size())) << "step " << step;
            for (int i = 0; i < view.GetItemCount(); ++i)
                ASSERT_EQ(view.GetItemState(i, LVIS_FOCUSED | LVIS_SELECTED), plain.states[i])
                    << "step " << step << " row " << i;
            // The lists grow over the whole run and are compared in order, so an extra, lost or
            // swapped notification shows at the step where it happens.
            ASSERT_EQ(log.changes, plain.changes) << "step " << step;
            const int from = pick(view.GetItemCount() + 1) - 1;
            for (unsigned flags : {LVNI_ALL, LVNI_FOCUSED, LVNI_SELECTED, LVNI_FOCUSED | LVNI_SELECTED}) {
                ASSERT_EQ(view.GetNextItem(from, flags), plain.Next(from, flags))
                    << "step " << step << " from " << from << " flags " << flags;
            }
            ASSERT_EQ(view.GetSelectedCount(),
                      std::count_if(plain.states.begin(), plain.states.end(),
                                    [](unsigned s) { return (s & LVIS_SELECTED) != 0; }))
                << "step " << step;
        }
    }
}

// An earlier receiver of a send destroys a Selector (its pane closes): the
// send goes on to the later receivers and never calls it. Its storage
// stays, filled with garbage, so a call would crash at once.
TEST_F(SelectorTest, DestroyedDuringASendItIsNotCalledByIt)
{
    testsupport::CEventHook before, after;
    m_Doc.AddReceiver(&before);
    CRecordingRowView view;
    // Raw storage lets the test end the window's life itself and still own the bytes. No
    // destructor runs for it at the end of the scope, so the one called by hand in onBegin remains
    // the only one.
    alignas(CSelectorWnd) unsigned char storage[sizeof(CSelectorWnd)];
    auto* selector = new (storage) CSelectorWnd(view);
    selector->SetDocument(&m_host);
    // The order of joining matters: the window joins the document in SetDocument, so it stands
    // between before and after, and is destroyed before its turn comes.
    m_Doc.AddReceiver(&after);
    before.onBegin = [&] {
        selector->~CSelectorWnd();
        std::memset(storage, 0xA5, sizeof storage);
    };
    { CQBEvent event(&m_Doc, CQBEvent::ET_NODE_EXPANDED, nullptr, false, true); }
    EXPECT_EQ(before.begins, 1);
    EXPECT_EQ(after.begins, 1);
    EXPECT_EQ(after.ends, 1);
    m_Doc.RemoveReceiver(&before);
    m_Doc.RemoveReceiver(&after);
}

}  // namespace
}  // namespace selectortest
