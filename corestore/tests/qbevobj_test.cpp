/*
 * Checks the payload objects that events carry and what CQBEvent draws out of them. A
 * parameterised test sends each row of one table through an event, which takes the payload over
 * and answers its kind, node identifier and node. The other tests mostly build payloads directly
 * and look at their defaults, copies and subtree lists. Nodes are linked before a payload walks
 * them, and a log capture has to be alive before a call that is expected to assert.
 */
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/ReleasedTree.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/TestNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

CQBXID NewID()
{
    CQBXID id;
    id.Create();
    return id;
}

// Item payloads read the identifier of their node for its path.
testsupport::CTestElement g_NodeA;
testsupport::CTestElement g_NodeB;
CNode* const kNodeA = &g_NodeA;
CNode* const kNodeB = &g_NodeB;

// Initialisation within a file runs from top to bottom, so these and the two nodes must stay above
// kPayloads, whose rows copy kItem and kNodeA->GetID() while the program starts.
const CQBXID kChain = NewID();
const CQBXID kItem = NewID();

struct PayloadCase {
    const char* name;
    // A factory instead of a payload: GoogleTest copies its parameters, which a unique_ptr does
    // not allow, and the event takes over the payload it is given.
    std::function<std::unique_ptr<CQBEvObj>()> make;
    CQBEvObj::Type kind;
    // What an event carrying the payload answers.
    CQBXID nodeID;
    CNode* node;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing row would be
// shown as raw bytes.
void PrintTo(const PayloadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holding a node or identifier does not mean the event hands it out. The window row is built on
// kNodeA and the pair on kItem and kChain, yet both expect a null identifier and no node. A link
// answers with its second argument: (kChain, kItem) gives kItem, kChain alone gives null.
const PayloadCase kPayloads[] = {
    {"window", [] { return std::make_unique<CQBEvWnd>(nullptr, kNodeA); }, CQBEvObj::EOT_WND, CQBXID(), nullptr},
    {"emptyNode", [] { return std::make_unique<CQBEvNode>(); }, CQBEvObj::EOT_NODE, CQBXID(), nullptr},
    {"node", [] { return std::make_unique<CQBEvNode>(kNodeA, kNodeA, kNodeB); }, CQBEvObj::EOT_NODE,
     kNodeA->GetID(), kNodeA},
    {"chainOnly", [] { return std::make_unique<CQBEvLink>(kChain); }, CQBEvObj::EOT_LINK, CQBXID(), nullptr},
    {"linkOfAnItem", [] { return std::make_unique<CQBEvLink>(kChain, kItem); }, CQBEvObj::EOT_LINK, kItem, nullptr},
    {"identifierPair", [] { return std::make_unique<CQBEvIDs>(kItem, kChain); }, CQBEvObj::EOT_IDS, CQBXID(),
     nullptr},
    {"folderOfAnItem", [] { return std::make_unique<CQBEvFolder>(kChain, kItem); }, CQBEvObj::EOT_FOLDER, CQBXID(),
     nullptr},
    {"folderMove", [] { return std::make_unique<CQBEvFolder>(2u, 5u); }, CQBEvObj::EOT_FOLDER, CQBXID(), nullptr},
    {"identifier", [] { return std::make_unique<CQBEvID>(kItem); }, CQBEvObj::EOT_ID, kItem, nullptr},
    {"selection", [] { return std::make_unique<CQBEvSelection>(); }, CQBEvObj::EOT_SELECTION, CQBXID(), nullptr},
    {"undo", [] { return std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(1), &kItem); },
     CQBEvObj::EOT_UNDO, CQBXID(), nullptr},
    // A tree payload is an identifier payload by class but not by kind.
    {"tree", [] { return std::make_unique<CQBEvTree>(kItem, 12u); }, CQBEvObj::EOT_TREE, CQBXID(), nullptr},
};

class Payload : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(Payload, KindAndWhatTheEventExtracts)
{
    const PayloadCase& c = GetParam();
    CQBEvent event(nullptr, CQBEvent::ET_PROPERTY_CHANGED, c.make(), false, true);
    ASSERT_NE(event.GetObj(), nullptr);
    EXPECT_EQ(event.GetObj()->GetType(), c.kind);
    EXPECT_EQ(event.ExtractEventNodeID(), c.nodeID);
    EXPECT_EQ(event.ExtractEventNode(), c.node);
}

// The row names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Payload, ::testing::ValuesIn(kPayloads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Payload, EventWithoutPayloadExtractsNothing)
{
    CQBEvent event(nullptr, CQBEvent::ET_NODES_PASTED, nullptr, false, true);
    EXPECT_EQ(event.GetObj(), nullptr);
    EXPECT_TRUE(event.ExtractEventNodeID().IsNull());
    EXPECT_EQ(event.ExtractEventNode(), nullptr);
}

TEST(Payload, MainNodeIsTheNodeOrAbsent)
{
    EXPECT_TRUE(CQBEvNode(kNodeA).IsMainNode());
    EXPECT_TRUE(CQBEvNode(kNodeA, kNodeA).IsMainNode());
    EXPECT_FALSE(CQBEvNode(kNodeA, kNodeB).IsMainNode());
    // Here the node is absent while the main node is kNodeB and its parent kNodeA. Identifier and
    // path follow the node, not the main node, so they stay empty until SetNode supplies kNodeB.
    CQBEvNode payload(nullptr, kNodeB, kNodeA);
    EXPECT_TRUE(payload.GetID().IsNull());
    EXPECT_FALSE(payload.GetNodePath().IsValid());
    payload.SetNode(kNodeB);
    EXPECT_TRUE(payload.IsMainNode());
    EXPECT_EQ(payload.GetMainParentNode(), kNodeA);
    EXPECT_EQ(payload.GetID(), kNodeB->GetID());
}

TEST(Payload, PathOutlivesTheNodeItNamed)
{
    CQBEvNode payload(kNodeA);
    // Clearing the node drops the pointer alone; the identifier recorded from kNodeA must still be
    // answered.
    payload.SetNode(nullptr);
    EXPECT_EQ(payload.GetNode(), nullptr);
    EXPECT_EQ(payload.GetID(), kNodeA->GetID());
}

TEST(Payload, AllNodesOfAMainNodeAreItsSubtreeInPreorder)
{
    testsupport::CTestElement top, first, grandchild, second;
    top.AdoptChild(&first);
    first.AdoptChild(&grandchild);
    top.AdoptChild(&second);
    // The subtree is listed only when the main node is named as well. The one-argument payload
    // below lists first alone, although first has a child.
    CQBEvNode tree(&top, &top);
    EXPECT_EQ(tree.GetAllNodes(), (std::vector<CNode*>{&top, &first, &grandchild, &second}));
    CQBEvNode single(&first);
    EXPECT_EQ(single.GetAllNodes(), (std::vector<CNode*>{&first}));
    // Made after the two valid calls, so the assertion found can only come from the payload
    // without a node.
    testsupport::CLogCapture log;
    CQBEvNode empty;
    EXPECT_TRUE(empty.GetAllNodes().empty());
    EXPECT_TRUE(log.HasAssertion("m_pNode"));
}

TEST(Payload, TheSubtreeOfAnItemPayloadIsGatheredOnceForEveryReceiver)
{
    testsupport::CTestElement top, first, grandchild, second;
    top.AdoptChild(&first);
    first.AdoptChild(&grandchild);
    // One argument is enough here: the event gathers the whole subtree, where GetAllNodes on such
    // a payload gives the single node.
    CQBEvent event(nullptr, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(&top), false, true);
    const std::vector<CNode*>* pItems = event.ExtractEventSubtree();
    ASSERT_NE(pItems, nullptr);
    EXPECT_EQ(*pItems, (std::vector<CNode*>{&top, &first, &grandchild}));
    // A later receiver gets the same list, not a walk of its own.
    top.AdoptChild(&second);
    EXPECT_EQ(event.ExtractEventSubtree(), pItems);
    EXPECT_EQ(pItems->size(), 3u);
    // Null, not an empty list, is the answer for a payload of another kind and for a node payload
    // without a node.
    CQBEvent other(nullptr, CQBEvent::ET_TREE_RELEASING, std::make_unique<CQBEvTree>(kItem, 12u), false, true);
    EXPECT_EQ(other.ExtractEventSubtree(), nullptr);
    CQBEvent empty(nullptr, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(), false, true);
    EXPECT_EQ(empty.ExtractEventSubtree(), nullptr);
}

TEST(Payload, PropertyListIsMadeOnceAndKeepsOrderAndRepeats)
{
    CQBEvNode payload(kNodeA);
    CPropertyList<ELEM_PROPERTY>& list = payload.GetPropertyList();
    EXPECT_TRUE(list.empty());
    list.push_back(EP_HOT_SPOT);
    list.push_back(EP_CHECK_MARK);
    list.push_back(EP_HOT_SPOT);
    // The same address shows that the second call returns the existing list, so receivers may add
    // to it through the reference.
    EXPECT_EQ(&payload.GetPropertyList(), &list);
    EXPECT_EQ(payload.GetPropertyList(),
              (CPropertyList<ELEM_PROPERTY>{EP_HOT_SPOT, EP_CHECK_MARK, EP_HOT_SPOT}));
}

TEST(Payload, MissingIdentifiersAreNull)
{
    CQBEvIDs none;
    EXPECT_TRUE(none.GetID1().IsNull());
    EXPECT_TRUE(none.GetID2().IsNull());
    CQBEvIDs one(kItem);
    EXPECT_EQ(one.GetID1(), kItem);
    EXPECT_TRUE(one.GetID2().IsNull());
    one.SetID2(kChain);
    EXPECT_EQ(one.GetID2(), kChain);

    CQBEvFolder folder(kChain);
    EXPECT_EQ(folder.GetFolderID(), kChain);
    EXPECT_TRUE(folder.GetNodeID().IsNull());
    // Starting at 9 proves that the call writes both values: a folder payload built from an
    // identifier reports 0 and 0, not what the caller had.
    unsigned from = 9, to = 9;
    folder.GetMoveParameters(from, to);
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 0u);
    CQBEvFolder move(3u, 1u);
    move.GetMoveParameters(from, to);
    EXPECT_EQ(from, 3u);
    EXPECT_EQ(to, 1u);
    EXPECT_TRUE(move.GetFolderID().IsNull());
}

TEST(Payload, UndoCopiesItsIdentifiersAndNeedsTheFirst)
{
    CQBXID first = NewID();
    CQBXID second = NewID();
    CQBEvUndo both(static_cast<Undo::UndoAction>(12), &first, &second);
    CQBXID keptFirst = first;
    // Clearing the caller's variable after construction shows that the payload holds a copy and
    // not the pointer it was given.
    first.SetNull();
    EXPECT_EQ(both.GetID1(), keptFirst);
    EXPECT_EQ(both.GetID2(), second);
    EXPECT_EQ(static_cast<int>(both.GetAction()), 12);

    CQBEvUndo single(static_cast<Undo::UndoAction>(5), &second);
    EXPECT_TRUE(single.GetID2().IsNull());

    testsupport::CLogCapture log;
    // A missing first identifier asserts and reads as null, but the second one is still taken
    // over.
    CQBEvUndo missing(static_cast<Undo::UndoAction>(1), nullptr, &second);
    EXPECT_TRUE(log.HasAssertion("pID1"));
    EXPECT_TRUE(missing.GetID1().IsNull());
    EXPECT_EQ(missing.GetID2(), second);
}

TEST(Payload, TreeCarriesItsFileItemAndSize)
{
    // Above 2147483647, so a size kept as a signed 32-bit number anywhere on the way would come
    // back negative.
    CQBEvTree tree(kItem, 4000000000u);
    EXPECT_EQ(tree.GetID(), kItem);
    EXPECT_EQ(tree.GetTreeSize(), 4000000000u);
    EXPECT_EQ(tree.GetType(), CQBEvObj::EOT_TREE);
}

// A release gathers the items below once: parents before children, their
// identifiers alongside, its size counted as the tree's.
TEST(Payload, AReleasedTreeGathersItsItemsOnce)
{
    testsupport::CTestElement top, first, grandchild, second;
    top.AdoptChild(&first);
    first.AdoptChild(&grandchild);
    top.AdoptChild(&second);
    CQBEvReleasedTree tree(top);
    EXPECT_EQ(tree.GetID(), top.GetID());
    EXPECT_EQ(tree.GetType(), CQBEvObj::EOT_TREE);
    EXPECT_EQ(tree.GetTreeSize(), static_cast<std::uint32_t>(top.CalcTreeSize(false)));
    EXPECT_EQ(tree.GetTreeSize(), 4u);
    // The released node itself is left out, and the order is not the preorder of GetAllNodes:
    // second comes before first, though adopted later. Only parent before child holds, as first
    // precedes grandchild. Three items and top make the size of 4.
    EXPECT_EQ(tree.GetItems(), (std::vector<CNode*>{&second, &first, &grandchild}));
    EXPECT_FALSE(tree.HasDataFileBelow());
    CQBEvReleasedTree leaf(grandchild);
    EXPECT_TRUE(leaf.GetItems().empty());
    EXPECT_EQ(leaf.GetTreeSize(), 1u);
}

}  // namespace
