/*
 * Checks the item tree from two sides: what its operations answer and announce, and how much work
 * they do on large trees. The behaviour tests start from one small tree, root over A (with A1 and
 * A2) and B, whose build-up events are dropped before the test body runs. Probes registered as
 * event receivers look at the state while an operation is under way. The cost tests read a model
 * counter before and after an operation and bound the difference, so that building the tree does
 * not count. The identifier map is compared with a std::map driven by the same random operations.
 */
#include "corestore/tree/GridHeader.h"
#include "corestore/tree/NodeIterator.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "wintools/TempListInstance.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/TestNodes.h"
#include "corestore/managers/Undo.h"
#include "corestore/tree/ModelCounters_p.h"

#include "foundation/QBXException.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

class NodeTree : public ModelTest {
protected:
    NodeTree()
    {
        m_pRoot = m_Doc.GetRootElement();
        // Add appends, so the order of these calls is the order of the siblings. Expected
        // positions such as A1 at 0 and A2 at 1 rest on it.
        m_pA = Add(m_pRoot, NT_TOPIC, "A");
        m_pA1 = Add(m_pA, NT_NOTE, "A1");
        m_pA2 = Add(m_pA, NT_NOTE, "A2");
        m_pB = Add(m_pRoot, NT_TOPIC, "B");
        // Building the tree leaves events in the fixture's record. Tests that expect Events() to
        // be empty rely on them being dropped here.
        ClearEvents();
    }

    // Notes the item reached after each step, so the root, where the iterator starts, shows up
    // only after a full round. The step count ends the loop, because the iterator wraps and does
    // not run out.
    std::vector<std::string> Walk(bool bForward, int steps)
    {
        std::vector<std::string> captions;
        CNodeIterator it(m_pRoot);
        for (int i = 0; i < steps; ++i) {
            bForward ? ++it : --it;
            auto* pElement = dynamic_cast<CElement*>(*it);
            captions.push_back(pElement == m_pRoot ? "root" : pElement->GetCaption());
        }
        return captions;
    }

    CElement* m_pRoot;
    CElement* m_pA;
    CElement* m_pA1;
    CElement* m_pA2;
    CElement* m_pB;
};

TEST_F(NodeTree, IteratorWalksPreorderAndWrapsAtBothEnds)
{
    // Five items make one round: the fifth step is back at the root in both directions, and the
    // four before it are the same items in reverse order.
    EXPECT_EQ(Walk(true, 5), (std::vector<std::string>{"A", "A1", "A2", "B", "root"}));
    EXPECT_EQ(Walk(false, 5), (std::vector<std::string>{"B", "A2", "A1", "A", "root"}));
}

TEST_F(NodeTree, IteratorStepsCountOneMoreThanAsked)
{
    CNodeIterator it(m_pRoot);
    // An offset of n moves n + 1 steps: += 0 goes from the root to A, += 2 passes A1 and A2 to
    // reach B, and -= 1 goes back over A2 to A1.
    it += 0;
    EXPECT_EQ(*it, m_pA);
    it += 2;
    EXPECT_EQ(*it, m_pB);
    it -= 1;
    EXPECT_EQ(*it, m_pA1);
    // An iterator made without a root stands on null, and stepping it has to leave it there.
    CNodeIterator none;
    ++none;
    EXPECT_EQ(*none, nullptr);
}

TEST_F(NodeTree, RemovingAllChildrenRemovesFromTheLastPosition)
{
    CElement* pA3 = Add(m_pA, NT_NOTE, "A3");
    ClearEvents();
    std::vector<CNode*> removed;
    class CRemovalProbe : public CQBEventReceiver {
    public:
        explicit CRemovalProbe(std::vector<CNode*>& out) : m_Out(out) {}
        // Collected at the begin of the event, so the vector holds the items in the order their
        // removals are announced.
        void OnEventBegin(const CQBEvent* pEvent) override
        {
            if (pEvent->GetType() == CQBEvent::ET_NODE_REMOVED)
                m_Out.push_back(pEvent->ExtractEventNode());
        }
        void OnEventEnd(const CQBEvent*) override {}

    private:
        std::vector<CNode*>& m_Out;
    } probe(removed);
    m_Doc.AddReceiver(&probe);
    // Going from position 2 down to 0 leaves the positions of the children still to be removed
    // unchanged: A3, then A2, then A1.
    m_pA->GetChildren(0).RemoveAll();
    // The probe lives in this function while the document belongs to the fixture, so it is taken
    // off before it goes out of scope.
    m_Doc.RemoveReceiver(&probe);
    EXPECT_EQ(removed, (std::vector<CNode*>{pA3, m_pA2, m_pA1}));
    EXPECT_EQ(EventsOf({CQBEvent::ET_NODE_REMOVED}),
              Brackets({CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_REMOVED}));
    EXPECT_EQ(m_pA1->GetParent(), nullptr) << "removed items stay alive outside the tree";
}

TEST_F(NodeTree, MoveWithinAFileIsMovedOutThenInserted)
{
    ASSERT_TRUE(m_pA->MoveItemInsideSameFile(*m_pA1, m_pB->GetChildren(0), 0));
    // The filter lets ET_NODE_REMOVED through as well, so a move that announced itself as a plain
    // removal would fail here.
    EXPECT_EQ(EventsOf({CQBEvent::ET_NODE_INSERTED, CQBEvent::ET_NODE_REMOVED, CQBEvent::ET_NODE_MOVED_OUT}),
              Brackets({CQBEvent::ET_NODE_MOVED_OUT, CQBEvent::ET_NODE_INSERTED}));
    EXPECT_EQ(m_pA1->GetParent(), m_pB);
    EXPECT_EQ(m_pA->GetChildrenCount(), 1);
}

TEST_F(NodeTree, MoveWithinTheSameCollectionCountsWithoutTheMovedItem)
{
    CElement* pA3 = Add(m_pA, NT_NOTE, "A3");
    // The target position is counted as if A1 were already taken out: A2 and A3 then stand at 0
    // and 1, and 2 is the place behind them.
    ASSERT_TRUE(m_pA->MoveItemInsideSameFile(*m_pA1, m_pA->GetChildren(0), 2));
    EXPECT_EQ(m_pA->GetIndexOf(*m_pA1), 2);
    EXPECT_EQ(m_pA->GetIndexOf(*pA3), 1);
}

TEST_F(NodeTree, MoveOfANodeAnotherParentHoldsChangesNothing)
{
    testsupport::CLogCapture log;
    // The call goes to B's collection although A holds A1. The mismatch is logged as an assertion
    // and answered with false, before anything moves or an event goes out.
    EXPECT_FALSE(m_pB->GetChildren(0).MoveItemInsideSameFile(*m_pA1, m_pB->GetChildren(0), 0));
    EXPECT_TRUE(log.HasAssertion("pSrcParent == GetParent()"));
    EXPECT_EQ(m_pA1->GetParent(), m_pA);
    EXPECT_TRUE(Events().empty());
}

TEST_F(NodeTree, InsertionAtZeroUnderAGridHeaderItemLandsBehindIt)
{
    CElement* pHeader = Make(NT_GRID_HEADER);
    m_pB->InsertNode(0, pHeader, 0);
    CElement* pNew = Make(NT_NOTE, "new");
    // The header keeps position 0, so the note asked for at 0 ends up at 1.
    m_pB->InsertNode(0, pNew, 0);
    EXPECT_EQ(m_pB->GetNode(0), pHeader);
    EXPECT_EQ(m_pB->GetNode(1), pNew);
}

TEST_F(NodeTree, AddAnswersThePositionItUsed)
{
    CElement* pNew = Make(NT_NOTE, "C");
    EXPECT_EQ(m_pA->GetChildren(0).Add(pNew), 2);
}

TEST_F(NodeTree, InsertionOutsideTheRootSendsNoEventButParentsAndDirties)
{
    CElement* pLoose = Make(NT_TOPIC, "loose");
    CElement* pChild = Make(NT_NOTE, "child");
    // Cleared first, so that the dirty flag seen at the end can only come from AddNode.
    pLoose->SetDirty(false, false, false);
    ClearEvents();
    pLoose->AddNode(pChild);
    EXPECT_TRUE(EventsOf({CQBEvent::ET_NODE_INSERTED}).empty());
    EXPECT_EQ(pChild->GetParent(), pLoose);
    EXPECT_TRUE(pLoose->IsDirty());
}

TEST_F(NodeTree, InsertionWhileADataFileLoadsLeavesTheParentClean)
{
    m_pB->SetDirty(false, false, false);
    {
        // The event object stands for the loading as long as it lives, and the closing brace ends
        // it. AddNode is told nothing; it is this surrounding event that keeps the parent clean.
        CQBEvent loading(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pRoot), false, true);
        m_pB->AddNode(Make(NT_NOTE, "loaded"));
    }
    EXPECT_FALSE(m_pB->IsDirty());
    m_pB->RemoveChild(m_pB->GetNode(0));
    EXPECT_TRUE(m_pB->IsDirty()) << "removal marks the parent also while loading";
}

TEST_F(NodeTree, RemovingANodeTheCollectionDoesNotHoldIsFalseWithoutEvent)
{
    // This overload takes the item itself. An item that is not held is an ordinary answer of
    // false, whereas a position out of range raises.
    EXPECT_FALSE(m_pB->GetChildren(0).RemoveItem(m_pA1));
    EXPECT_TRUE(Events().empty());
}

TEST_F(NodeTree, ReplacingSendsNoEvent)
{
    CElement* pNew = Make(NT_NOTE, "new");
    ClearEvents();
    // The replaced item is handed back and has lost its parent. Receivers get neither an insertion
    // nor a removal to learn of the exchange from.
    EXPECT_EQ(m_pA->GetChildren(0).ReplaceItem(0, pNew), m_pA1);
    EXPECT_TRUE(EventsOf({CQBEvent::ET_NODE_INSERTED, CQBEvent::ET_NODE_REMOVED}).empty());
    EXPECT_EQ(pNew->GetParent(), m_pA);
    EXPECT_EQ(m_pA1->GetParent(), nullptr);
}

TEST_F(NodeTree, PositionsOutOfRangeRaise)
{
    testsupport::CLogCapture log;
    // A holds two children, so 0 and 1 can be removed, while insertion also takes 2, the place
    // behind the last. That is why 2 fails here but it takes 3 to fail in the next line.
    EXPECT_THROW(m_pA->GetChildren(0).RemoveItem(2), CQBXException);
    EXPECT_THROW(m_pA->InsertNode(3, Make(NT_NOTE), 0), CQBXException);
    EXPECT_TRUE(log.HasAssertion("0 <= iChild && NodeCollection.GetCount() >= iChild"));
    EXPECT_THROW(m_pA->GetNode(7), CQBXException);
}

TEST_F(NodeTree, InsertionEventCarriesTheWholeSubtree)
{
    CElement* pLoose = Make(NT_TOPIC, "loose");
    CElement* pChild = Add(pLoose, NT_NOTE, "child");
    std::vector<CNode*> all;
    class CAllProbe : public CQBEventReceiver {
    public:
        explicit CAllProbe(std::vector<CNode*>& out) : m_Out(out) {}
        void OnEventBegin(const CQBEvent*) override {}
        void OnEventEnd(const CQBEvent* pEvent) override
        {
            // The static_cast checks nothing itself, so the test of the event's type has to come
            // before it.
            if (pEvent->GetType() == CQBEvent::ET_NODE_INSERTED)
                m_Out = static_cast<CQBEvNode*>(pEvent->GetObj())->GetAllNodes();
        }

    private:
        std::vector<CNode*>& m_Out;
    } probe(all);
    m_Doc.AddReceiver(&probe);
    // The child was attached while its parent was still loose. The insertion of the parent must
    // therefore list both, the parent first.
    m_pB->AddNode(pLoose);
    m_Doc.RemoveReceiver(&probe);
    EXPECT_EQ(all, (std::vector<CNode*>{pLoose, pChild}));
}

TEST_F(NodeTree, SearchesAndWalks)
{
    EXPECT_EQ(m_pRoot->GetNodeByID(m_pA2->GetID()), m_pA2);
    EXPECT_EQ(m_pRoot->FindNodeByType(NT_NOTE, false, false), m_pA1);
    // The answer is an item and not a flag: the child of the given ancestor on the path down. From
    // A1 to the root that is A; B is not above A1, so the answer there is null.
    EXPECT_EQ(m_pA1->IsSelfOrDescendantOf(m_pRoot), m_pA);
    EXPECT_EQ(m_pA1->IsSelfOrDescendantOf(m_pB), nullptr);
    EXPECT_EQ(m_pRoot->CalcTreeSize(true), 5);
    // The item's own level counts: root, A and A1 make 3, and a leaf alone makes 1.
    EXPECT_EQ(m_pRoot->GetTreeDepth(), 3);
    EXPECT_EQ(m_pA1->GetTreeDepth(), 1);
    EXPECT_EQ(m_pA2->GetLeftSibling(), m_pA1);
    EXPECT_EQ(m_pA2->GetRightSibling(), nullptr);
    CNodeVector level2;
    m_pRoot->GetNodesAtLevel(2, level2, CT_OWN, 0);
    EXPECT_EQ(std::vector<CNode*>(level2.begin(), level2.end()), (std::vector<CNode*>{m_pA1, m_pA2}));
    CNodeVector none;
    // Level 1 holds A and B, so the empty result is owed to the children type 5 alone.
    m_pRoot->GetNodesAtLevel(1, none, static_cast<ChildrenType>(5), 0);
    EXPECT_TRUE(none.empty());
    // Built from an item, the vector takes in the whole subtree in preorder, beginning with the
    // item itself.
    CNodeVector tree(*static_cast<CNode*>(m_pA));
    EXPECT_EQ(std::vector<CNode*>(tree.begin(), tree.end()), (std::vector<CNode*>{m_pA, m_pA1, m_pA2}));
}

TEST_F(NodeTree, AcceptanceAnswersAreTextsInTheirOrder)
{
    EXPECT_STREQ(m_pA->CanAcceptNode(nullptr), "Item is null");
    EXPECT_STREQ(m_pA1->CanAcceptNode(m_pB), "Item type is incompatible");
    EXPECT_STREQ(m_pA->CanAcceptNode(m_pRoot), "Item type is incompatible") << "the type check comes first";
    // A topic may lie in a topic, as the accepted B shows below, so the type check passes here and
    // the check for the item itself gives the answer.
    EXPECT_STREQ(m_pA->CanAcceptNode(m_pA), "Can't add item into itself");
    EXPECT_STREQ(m_pA1->CanAccept(NT_TOPIC), "Item type is incompatible");
    EXPECT_EQ(m_pA->CanAcceptNode(m_pB), nullptr);
    testsupport::CLogCapture log;
    // A type past the last one is raised as an error instead of being answered with a text, unlike
    // the refusals above.
    EXPECT_THROW(m_pA->CanAccept(static_cast<NODETYPE>(NT_LASTTYPE + 1)), CQBXException);
}

TEST_F(NodeTree, ChildrenCompatibleForLoadAdmitsTheGridHeaderAndCalendarItemsOnlyInCalendars)
{
    EXPECT_TRUE(m_pA->IsChildCompatibleForLoad(NT_GRID_HEADER));
    EXPECT_FALSE(m_pA1->IsChildCompatibleForLoad(NT_NOTE));
    EXPECT_TRUE(m_pA1->IsChildCompatibleForLoad(NT_GRID_HEADER)) << "a note takes no children, but its header row";
    EXPECT_FALSE(m_pA->IsChildCompatibleForLoad(NT_CALENDAR_TOPIC));
    EXPECT_FALSE(m_pA->IsChildCompatibleForLoad(NT_CALENDAR_TASK));
    auto* pCalendar = Make(NT_CALENDAR);
    EXPECT_TRUE(pCalendar->IsChildCompatible(NT_CALENDAR_TOPIC));
    EXPECT_TRUE(pCalendar->IsChildCompatibleForLoad(NT_CALENDAR_TOPIC));
    // Lying in a calendar is not enough: on loading, the calendar takes NT_CALENDAR_TOPIC and
    // still refuses NT_CALENDAR_TASK.
    EXPECT_FALSE(pCalendar->IsChildCompatibleForLoad(NT_CALENDAR_TASK));
}

TEST_F(NodeTree, DuplicatingATreeLeavesOutABlockedChildOnce)
{
    // The mark works once. The copying that skips A1 also clears it, so the first copy holds A2
    // alone and the second holds both children.
    m_pA1->SetBlockFromCopy1Time(true);
    CNodeConversionMap map;
    CNode* pCopy = m_pA->DuplicateTree(&map, nullptr);
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetChildrenCount(), 1);
    EXPECT_EQ(dynamic_cast<CElement*>(pCopy->GetNode(0))->GetCaption(), "A2");
    EXPECT_FALSE(m_pA1->GetBlockFromCopy1Time());
    CQBXID copied;
    EXPECT_TRUE(map.FindDestinationID(m_pA->GetID(), copied));
    EXPECT_EQ(copied, pCopy->GetID());
    EXPECT_NE(pCopy->GetID(), m_pA->GetID());
    // The copy has an identifier of its own, and the document already finds it by that, although
    // this test inserts the copy nowhere.
    EXPECT_EQ(m_Doc.GetNodeByID(copied, false, false), pCopy);
    CNode* pSecond = m_pA->DuplicateTree(nullptr, nullptr);
    EXPECT_EQ(pSecond->GetChildrenCount(), 2);
}

TEST_F(NodeTree, DeepDataEqualityComparesChildrenByPosition)
{
    CNode* pCopy = m_pA->DuplicateTree(nullptr, nullptr);
    EXPECT_TRUE(m_pA->IsDataEqual(pCopy, true));
    CNode* pFirst = pCopy->GetNode(0);
    // The long literal matches the overload for a position exactly. A plain 0 would convert just
    // as well to a null item pointer and leave the call ambiguous.
    pCopy->GetChildren(0).RemoveItem(0L);
    pCopy->AddNode(pFirst);
    // The copy now holds A2, A1 against A1, A2, so position 0 already differs. Without the deep
    // flag the children do not enter the comparison.
    EXPECT_FALSE(m_pA->IsDataEqual(pCopy, true));
    EXPECT_TRUE(m_pA->IsDataEqual(pCopy, false));
}

TEST(NodeMap, ConversionMapFindsTheSourceThatSortsFirst)
{
    CQBXID a("{00000002-0000-0000-0000-000000000000}");
    CQBXID b("{00000001-0000-0000-0000-000000000000}");
    CQBXID copy("{000000FF-0000-0000-0000-000000000000}");
    CNodeConversionMap map;
    map.SetAt(a, copy);
    // Both sources lead to the same copy. This one is set second but sorts first (1 before 2 in
    // the leading field), so an answer by order of insertion would fail.
    map.SetAt(b, copy);
    CQBXID source;
    ASSERT_TRUE(map.FindSourceID(copy, source));
    EXPECT_EQ(source, b);
}

TEST(NodeMap, SettingAnotherItemUnderAnIdentifierAssertsAndReplaces)
{
    testsupport::CTestElement first, second;
    CNodeMap map;
    map.SetAt(first.GetID(), &first);
    testsupport::CLogCapture log;
    // The assertion is logged and the call still goes through: the later item takes over the
    // identifier.
    map.SetAt(first.GetID(), &second);
    EXPECT_TRUE(log.HasAssertion("!pExistingNode || pExistingNode == pNode"));
    EXPECT_EQ(map.Lookup(first.GetID()), &second);
    map.SetAt(CQBXID(), &first);
    EXPECT_TRUE(log.HasAssertion("!ID.IsNull()"));
}

// Entries made and removed (by identifier, or by identifier and item) in any
// order, inside bulk removals and outside, are found as an ordered map finds
// them, also right after a bulk removal's tombstones were swept: with few
// identifiers the table stays small and full, so that entries probe past its
// end and back to its start.
class NodeMapEntries : public ::testing::TestWithParam<int> {};

TEST_P(NodeMapEntries, AreFoundAsAnOrderedMapFindsThem)
{
    // The items are never touched: the map holds their addresses only.
    std::vector<testsupport::CTestElement> items(64);
    // The fixed seed gives the same run of operations every time, so a failing step can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<CQBXID> ids;
    for (int i = 0; i < GetParam(); ++i) {
        GUID guid {};
        guid.Data1 = random();
        guid.Data2 = static_cast<WORD>(random());
        // With 12 identifiers this byte alone keeps them apart. With 3000 it starts again at 0
        // after 255, and the random fields have to differ.
        guid.Data4[7] = static_cast<BYTE>(i);
        ids.emplace_back(guid);
    }
    CNodeMap map;
    std::map<CQBXID, CNode*> expected;
    bool bBulk = false;
    auto lookUpAll = [&] {
        for (const CQBXID& each : ids) {
            auto it = expected.find(each);
            ASSERT_EQ(map.Lookup(each), it == expected.end() ? nullptr : it->second);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const CQBXID& id = ids[random() % ids.size()];
        CNode* pNode = &items[random() % items.size()];
        // Of the six values, 0 and 1 set, 2 and 3 remove, and 4 claims and fills. A 5 switches
        // bulk removal on or off, but only one time in eight, so about 48 steps lie between two
        // switches and removals can pile up.
        const unsigned what = random() % 6;
        if (what == 5) {
            if (random() % 8 != 0)
                continue;
            if (bBulk) {
                map.EndBulkRemoval();
                ASSERT_EQ(map.GetCount(), expected.size());
                lookUpAll();
            } else {
                map.BeginBulkRemoval();
            }
            bBulk = !bBulk;
            continue;
        }
        switch (what) {
        case 0:
        case 1:
            // Another item under an identifier in use would trip the map's assertion, so such
            // draws are skipped. The count comes first, because expected[id] would otherwise
            // create an empty entry in the model.
            if (!expected.count(id) || expected[id] == pNode) {
                map.SetAt(id, pNode);
                expected[id] = pNode;
            }
            break;
        case 2:
            // Also drawn for identifiers the map does not hold; the removal then has to leave the
            // count as it is.
            map.RemoveKey(id);
            expected.erase(id);
            break;
        case 3:
            // Removed only when the identifier names that very item.
            map.RemoveKey(id, pNode);
            if (expected.count(id) && expected[id] == pNode)
                expected.erase(id);
            break;
        default:
            // A slot is given only for a free identifier, and kNoSlot is the refusal of one in
            // use. Both answers are held against the model.
            if (const std::size_t nSlot = map.Claim(id); nSlot != CNodeMap::kNoSlot) {
                ASSERT_FALSE(expected.count(id)) << "claimed an identifier in use";
                // The slot claimed, none, or one that may be another's.
                const std::size_t hints[] = {nSlot, CNodeMap::kNoSlot, nSlot + 1};
                // The slot is no more than a hint: whichever is passed, the entry must be found
                // under its identifier afterwards. Step 4 passes kNoSlot and step 5 the
                // neighbouring slot.
                map.Fill(id, pNode, hints[step % 3]);
                expected[id] = pNode;
            } else {
                ASSERT_TRUE(expected.count(id)) << "refused a free identifier";
            }
        }
        // This also runs inside a bulk removal, so entries removed but not yet swept must not be
        // counted.
        ASSERT_EQ(map.GetCount(), expected.size());
        // With 12 identifiers all are looked up after every edit. With 3000 this is limited to
        // steps divisible by 1000, as one pass costs 3000 lookups.
        if (step % 1000 == 0 || ids.size() < 100)
            lookUpAll();
    }
    std::size_t visited = 0;
    // The loop may end inside a bulk removal, and the walk must pass over removed entries even
    // then. at() raises for an identifier the model lacks, and the count catches entries left out.
    map.ForEach([&](const CQBXID& id, CNode* pNode) {
        ++visited;
        EXPECT_EQ(expected.at(id), pNode);
    });
    EXPECT_EQ(visited, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Identifiers, NodeMapEntries, ::testing::Values(12, 3000),
                         [](const auto& info) { return "of" + std::to_string(info.param); });

}  // namespace

namespace {

TEST_F(NodeTree, CopiesHoldTheTemporaryFileListUntilTheOutermostIsDone)
{
    std::vector<int> holds;
    class CHoldProbe : public CQBEventReceiver {
    public:
        explicit CHoldProbe(std::vector<int>& out) : m_Out(out) {}
        void OnEventBegin(const CQBEvent* pEvent) override
        {
            // Sampled as each item is created, which is in the middle of the copying.
            if (pEvent->GetType() == CQBEvent::ET_NODE_CREATED)
                m_Out.push_back(GetTempListInstance().m_nSaveLockCount);
        }
        void OnEventEnd(const CQBEvent*) override {}

    private:
        std::vector<int>& m_Out;
    } probe(holds);
    int before = GetTempListInstance().m_nSaveLockCount;
    m_Doc.AddReceiver(&probe);
    m_Doc.CreateTreeDuplicate(*m_pA, nullptr, nullptr);
    m_Doc.RemoveReceiver(&probe);
    // A, A1 and A2 give three creations. Each sample only has to lie above the earlier count,
    // which leaves open how deep the holds are nested; afterwards the count must be back exactly.
    ASSERT_EQ(holds.size(), 3u);
    for (int hold : holds)
        EXPECT_GT(hold, before);
    EXPECT_EQ(GetTempListInstance().m_nSaveLockCount, before);
}

}  // namespace

namespace {

// Siblings handled in order are each found where the last one was: the
// children a collection looks at grow with the siblings, not with their
// square.
struct SiblingsCase {
    const char* name;
    std::function<void(CQBX&, CElement* pParent)> handle;
};

const SiblingsCase kSiblingsCases[] = {
    {"parentDeleted", [](CQBX& doc, CElement* pParent) {
         doc.DeleteNode(pParent->GetID(), false, true, static_cast<Undo::UndoAction>(0));
     }},
    {"childrenDeletedAsASelection", [](CQBX& doc, CElement* pParent) {
         CNodeVector children(pParent->GetChildren(0));
         doc.DeleteNodes(&children, false, true, static_cast<Undo::UndoAction>(0), false);
     }},
    {"childrenRemovedFromTheFirst", [](CQBX&, CElement* pParent) {
         // Removing position 0 moves the next sibling there, so the same position is used until
         // the count, asked anew each round, is 0.
         while (pParent->GetChildrenCount(0) > 0)
             pParent->RemoveChild(pParent->GetNode(0, 0));
     }},
    {"siblingsWalkedRightAndLeft", [](CQBX&, CElement* pParent) {
         CNode* pNode = pParent->GetNode(0, 0);
         while (CNode* pRight = pNode->GetRightSibling())
             pNode = pRight;
         while (CNode* pLeft = pNode->GetLeftSibling())
             pNode = pLeft;
     }},
};

class ManySiblings : public ModelTest, public ::testing::WithParamInterface<SiblingsCase> {};

TEST_P(ManySiblings, AreEachFoundWhereTheLastWas)
{
    constexpr int kChildren = 2000;
    CElement* pParent = Add(m_Doc.GetRootElement(), NT_TOPIC, "folder");
    for (int i = 0; i < kChildren; ++i)
        Add(pParent, NT_TOPIC);
    // Read once the children are in place, so that adding them is not charged to the operation.
    const std::uint64_t before = corestore::GetModelCounters().m_nChildrenExamined.load();
    GetParam().handle(m_Doc, pParent);
    const std::uint64_t examined = corestore::GetModelCounters().m_nChildrenExamined.load() - before;
    // The bound is 8 * 2000 = 16000, while searching from the first child each time comes to 2000
    // * 2001 / 2 = 2001000.
    EXPECT_LE(examined, 8u * kChildren) << "searches from the first child look at about "
                                         << kChildren * (kChildren + 1) / 2;
}

INSTANTIATE_TEST_SUITE_P(Cases, ManySiblings, ::testing::ValuesIn(kSiblingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Siblings far apart among very many, deleted into the bin one after the
// other as a user picks them: each is looked for where it stands, not from
// where the last search ended.
TEST_F(ModelTest, SiblingsFarApartAreEachFoundWhereTheyStand)
{
    constexpr int kChildren = 20000;
    constexpr int kDeleted = 40;
    CElement* pParent = Add(m_Doc.GetRootElement(), NT_TOPIC, "folder");
    for (int i = 0; i < kChildren; ++i)
        Add(pParent, NT_TOPIC);
    const std::uint64_t before = corestore::GetModelCounters().m_nChildrenExamined.load();
    for (int k = 0; k < kDeleted; ++k) {
        // The count shrinks with each deletion, so the position is worked out anew: 20000 / 4 =
        // 5000, then 3 * 19999 / 4 = 14999, and so on in turn, about half the list apart.
        const int count = pParent->GetChildrenCount(0);
        CNodeVector one;
        one.push_back(pParent->GetNode(k % 2 == 0 ? count / 4 : 3 * count / 4, 0));
        ASSERT_TRUE(m_Doc.GetDeletionMgr()->DeleteNodes(&one, false, false, Undo::UA_DELETE));
    }
    const std::uint64_t examined = corestore::GetModelCounters().m_nChildrenExamined.load() - before;
    ASSERT_EQ(pParent->GetChildrenCount(0), kChildren - kDeleted);
    // This leaves about 500 looks for each of the 40 deletions. Walking from one place to the
    // other takes about 10000 each time, 400000 in all.
    EXPECT_LE(examined, static_cast<std::uint64_t>(kChildren))
        << "searches from the last one found look at about " << kDeleted * kChildren / 2;
}


// A group of items handed to a command as one: the first that is given
// twice, or lies inside or above one given before it, is named by its place.
struct NestedCase {
    const char* name;
    std::vector<const char*> items;
    // Counted from 0, and -1 when no two items clash.
    long expected;
};

// In the last case A, at place 1, lies above A1 at place 0, so the answer is 1 although A1 comes
// again at place 2. Siblings such as A1 and A2 do not clash.
const NestedCase kNestedCases[] = {
    {"none", {"A1", "A2", "B"}, -1},
    {"oneItem", {"A"}, -1},
    {"givenTwice", {"A1", "B", "A1"}, 2},
    {"childAfterItsParent", {"A", "B", "A2"}, 2},
    {"parentAfterItsChild", {"B", "A1", "A"}, 2},
    {"grandchildAfterItsGrandparent", {"root", "A1"}, 1},
    {"grandparentAfterItsGrandchildren", {"A2", "A1", "root"}, 2},
    {"theFirstClashIsNamed", {"A1", "A", "A1"}, 1},
};

class NestedItems : public NodeTree, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedItems, TheFirstItemThatClashesWithAnEarlierOneIsNamed)
{
    const std::map<std::string, CNode*> named {{"root", m_pRoot}, {"A", m_pA}, {"A1", m_pA1}, {"A2", m_pA2}, {"B", m_pB}};
    CNodeVector items;
    // at() raises for a name that is not in the tree, so a misspelt case fails instead of putting
    // a null item into the list.
    for (const char* name : GetParam().items)
        items.push_back(named.at(name));
    EXPECT_EQ(FindNestedItem(items), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NestedItems, ::testing::ValuesIn(kNestedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many siblings of a deep parent given at once: the ancestors visited grow
// with the items and the depth, not with the square of the items.
TEST_F(NodeTree, ManyItemsAreToldApartWithoutComparingEveryPair)
{
    constexpr int kDepth = 50, kItems = 3000;
    CElement* pParent = m_pB;
    for (int i = 0; i < kDepth; ++i)
        pParent = Add(pParent, NT_TOPIC);
    CNodeVector items;
    for (int i = 0; i < kItems; ++i)
        items.push_back(Add(pParent, NT_TOPIC));
    const std::uint64_t before = corestore::GetModelCounters().m_nAncestorSteps.load();
    EXPECT_EQ(FindNestedItem(items), -1);
    // The common parent comes last and lies above all 3000 items before it, so the clash is found
    // at place 3000, at the very end of the list.
    items.push_back(pParent);
    EXPECT_EQ(FindNestedItem(items), kItems);
    const std::uint64_t steps = corestore::GetModelCounters().m_nAncestorSteps.load() - before;
    // The steps of both calls are counted together. The bound is 8 * (3000 + 50) = 24400, against
    // 225000000 for every pair.
    EXPECT_LE(steps, 8u * (kItems + kDepth)) << "comparing every pair walks about " << kItems * kItems / 2 * kDepth;
}

// A change at the bottom of a deep chain tells every ancestor, and asks once
// whether the item lies in a recycle bin: the ancestors visited grow with
// the depth, not with its square.
struct DeepChainCase {
    const char* name;
    std::function<void(CQBX&, CElement* pDeepest)> change;
};

const DeepChainCase kDeepChainCases[] = {
    {"itemAddedBelow", [](CQBX& doc, CElement* pDeepest) {
         pDeepest->AddNode(doc.CreateNode(NT_TOPIC, false));
     }},
    {"deepestRemoved", [](CQBX&, CElement* pDeepest) { pDeepest->GetParent()->RemoveChild(pDeepest); }},
    {"deepestMovedUp", [](CQBX&, CElement* pDeepest) {
         CNode* pParent = pDeepest->GetParent();
         // The deepest item goes one level up, to the first place in its grandparent. The call is
         // made on its parent, because a move asked of a holder other than the item's own is
         // refused.
         pParent->MoveItemInsideSameFile(*pDeepest, pParent->GetParent()->GetChildren(0), 0);
     }},
    {"todoLevelOfTheDeepestSet", [](CQBX&, CElement* pDeepest) { pDeepest->SetTodoLevel(2); }},
};

class DeepChain : public ModelTest, public ::testing::WithParamInterface<DeepChainCase> {};

TEST_P(DeepChain, AsksOnceWhetherTheItemLiesInARecycleBin)
{
    constexpr int kDepth = 300;
    CElement* pDeepest = m_Doc.GetRootElement();
    for (int i = 0; i < kDepth; ++i)
        pDeepest = Add(pDeepest, NT_TOPIC);
    // Read after the chain is built, since each Add on the way down may count steps as well.
    const std::uint64_t before = corestore::GetModelCounters().m_nRecycleBinSteps.load();
    GetParam().change(m_Doc, pDeepest);
    const std::uint64_t steps = corestore::GetModelCounters().m_nRecycleBinSteps.load() - before;
    // 4 * 300 = 1200 leaves room for four walks from the deepest item to the root; asking again at
    // each ancestor would come to 45000.
    EXPECT_LE(steps, 4u * kDepth) << "asking at every ancestor walks about " << kDepth * kDepth / 2;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepChain, ::testing::ValuesIn(kDeepChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
