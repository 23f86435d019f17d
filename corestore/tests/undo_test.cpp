// Undo and redo: a row per kind of record puts the tree (captions, colours,
// order and identifiers) back as it was before the action and again as it
// was after it; the manager's brackets, locks and histories; items deleted
// for good leave the records.
#include "corestore/managers/UndoManager.h"

#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/SortData.h"

#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Undo::UndoAction;

// Runs the document's undo manager against one small tree: Garden holding c, a and b in that
// order, and Shed holding x. Tests change the tree or a manager's data, then undo and redo, and
// compare text made from the tree with text taken earlier. Records reach the manager in two ways:
// the caller adds one by hand before the change, or the model supplies them while a recording
// bracket is open. The order c, a, b is unsorted on purpose of the sort row, and building the tree
// must leave no undo step, since later checks count the batches.
class UndoFixture : public testsupport::ModelTest {
public:
    // The rows of the table reach the fixture from outside.
    using testsupport::ModelTest::Add;
    using testsupport::ModelTest::Make;
    using testsupport::ModelTest::m_Doc;

    UndoFixture() : m_pRoot(m_Doc.GetRootElement()), m_Undo(m_Doc.GetUndoManager())
    {
        m_pGarden = Add(m_pRoot, NT_TOPIC, "Garden");
        m_pC = Add(m_pGarden, NT_NOTE, "c");
        m_pA = Add(m_pGarden, NT_NOTE, "a");
        m_pB = Add(m_pGarden, NT_NOTE, "b");
        m_pShed = Add(m_pRoot, NT_TOPIC, "Shed");
        m_pX = Add(m_pShed, NT_NOTE, "x");
    }

    // The tree below the root: caption, identifier, caption colour, each
    // item's children in order.
    std::string Tree() const { return Describe(*m_pRoot); }
    // Works depth first and leaves out the node it is called for, so a change to the root's own
    // caption or colour would not show. Garden comes out as "Garden#id/colour(" followed by its
    // children in order and ")".
    static std::string Describe(const CNode& node)
    {
        std::string out;
        for (long i = 0; i < node.GetChildren(0).GetCount(); ++i) {
            const auto* pChild = dynamic_cast<const CElement*>(node.GetChildren(0).GetNode(i));
            if (!pChild)
                continue;
            // The identifier is part of the text so that an item recreated with the same caption
            // but a new identifier does not pass as restored.
            out += pChild->GetCaption() + "#" + pChild->GetID().GetIDString() + "/" +
                   std::to_string(static_cast<int>(pChild->GetCaptionColor())) + "(" + Describe(*pChild) + ")";
        }
        return out;
    }
    // The second argument is the whole difference from InTree: with false an item is found even
    // when it has left the tree and is only kept for undo.
    bool Exists(const CQBXID& id) const { return m_Doc.GetNodeByID(id, false, true) != nullptr; }
    bool InTree(const CQBXID& id) const { return m_Doc.GetNodeByID(id, true, true) != nullptr; }
    // A record added by the caller for the item, then the change, in one bracket.
    void Recorded(UndoAction action, CNode* pItem, const std::function<void()>& change)
    {
        // The second argument is false here and true in Recording; here the record comes from the
        // Add below.
        m_Undo.Start(action, false, false);
        const CQBXID id = pItem->GetID();
        // The record is added before the change runs, while the item still has the state that undo
        // must bring back.
        EXPECT_TRUE(m_Undo.Add(action, &id, nullptr));
        change();
        m_Undo.End(false);
    }
    // The undoable operations the model announces inside one recording bracket.
    void Recording(UndoAction action, const std::function<void()>& change)
    {
        // No Add follows: with true as second argument the changes themselves supply the records,
        // so the change must go through calls that announce them.
        m_Undo.Start(action, true, false);
        change();
        m_Undo.End(false);
    }

    // Plain pointers into the tree of m_Doc. An item deleted as an undo step can still be reached
    // through its pointer while a record keeps it; one that has gone for good can only be asked
    // about by a copied identifier.
    CElement* m_pRoot;
    CUndoManager& m_Undo;
    CElement* m_pGarden;
    CElement* m_pC;
    CElement* m_pA;
    CElement* m_pB;
    CElement* m_pShed;
    CElement* m_pX;
};

// One case of the table. The row must leave exactly one batch, and whatever setUp does must leave
// none.
struct ActionRow {
    const char* name;
    // Compared with the description of the step both when it can be undone and when it can be
    // redone.
    const char* description;
    // May be null; runs before the first state is taken, so its changes count as the state to
    // return to.
    std::function<void(UndoFixture&)> setUp;
    std::function<void(UndoFixture&)> act;
    // What the tree does not show (a manager's entry), compared alike.
    std::function<std::string(UndoFixture&)> state = nullptr;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ActionRow. A failing row is then printed by its name.
void PrintTo(const ActionRow& row, std::ostream* os)
{
    *os << row.name;
}

// The due time is written as a day number with the time as its fraction: 4 March 2027, 9:00,
// recurring every 7 days, gives "due 46450.375000 every 7". An item without a tickler gives
// "none", which lets creation and its undo be compared as text.
std::string TicklerOf(UndoFixture& f, CNode* pItem)
{
    const CTicklerData* pTickler = f.m_Doc.GetTicklerManager().GetTickler(pItem->GetID());
    return pTickler ? "due " + std::to_string(static_cast<DATE>(pTickler->GetDueTime())) + " every " +
                          std::to_string(pTickler->GetRecurDays())
                    : "none";
}

// The item's numbering: style, multi-level flag, prefix and suffix.
std::string NumberOf(UndoFixture& f, CNode* pItem)
{
    // Set beforehand so that the text is well defined even if the lookup finds nothing and leaves
    // them alone.
    NumberType style = ntNone;
    bool bMulti = false;
    char prefix = 0, suffix = 0;
    const bool bHas = f.m_Doc.GetNumberManager().GetNumber(pItem->GetID(), style, bMulti, prefix, suffix);
    // Prefix and suffix are written as character codes, because 0 stands for an absent one and
    // would put a null character into the text. The pair '(' and ')' reads "40/41".
    return (bHas ? "numbered " : "plain ") + std::to_string(static_cast<int>(style)) + (bMulti ? " multi " : " flat ") +
           std::to_string(static_cast<int>(prefix)) + "/" + std::to_string(static_cast<int>(suffix));
}

// The captions of the only filter's items, in identifier order.
std::string FilterMembers(UndoFixture& f)
{
    // Takes the first filter without a check, so a row using this must create one in its setUp.
    std::string out;
    for (const auto& [id, data] : f.m_Doc.GetFilterManager().GetFilters().begin()->second->GetMap())
        if (const auto* pItem = dynamic_cast<const CElement*>(f.m_Doc.GetNodeByID(id, false, true)))
            out += pItem->GetCaption() + " ";
    return out;
}

// The test base already comes in through UndoFixture, so only the parameter interface is added.
// GoogleTest builds a new fixture for each row, so rows do not see one another's changes.
class UndoRedoActions : public UndoFixture, public ::testing::WithParamInterface<ActionRow> {};

// Takes the state before and after the action, then walks undo, redo, undo, redo and expects these
// two states in turn. The second round matters because the records it uses are those made by the
// first undo and redo, not by the action.
TEST_P(UndoRedoActions, UndoRestoresTheTreeAsBeforeAndRedoAsAfter)
{
    const ActionRow& row = GetParam();
    if (row.setUp)
        row.setUp(*this);
    // Evaluated anew at each call; the row's own state is joined on behind " | " only where the
    // row has one.
    auto state = [this, &row] { return Tree() + (row.state ? " | " + row.state(*this) : std::string()); };
    const std::string before = state();
    row.act(*this);
    const std::string after = state();
    // Without this an action that did nothing would pass, as the comparisons below would hold
    // trivially.
    ASSERT_NE(before, after) << "the action changed nothing";
    // One batch is required because a single Undo below has to take back the whole action.
    ASSERT_EQ(m_Undo.GetUndoList().size(), 1u);
    EXPECT_STREQ(m_Undo.GetUndoDescription(), row.description);
    EXPECT_FALSE(m_Undo.IsRedoAvailable());

    // The argument true keeps the opposite step for redo; with false there would be nothing to
    // redo.
    ASSERT_TRUE(m_Undo.Undo(true));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
    EXPECT_STREQ(m_Undo.GetRedoDescription(), row.description);

    ASSERT_TRUE(m_Undo.Redo());
    EXPECT_EQ(state(), after);
    EXPECT_STREQ(m_Undo.GetUndoDescription(), row.description);

    // And once more: the opposites of the opposites hold.
    ASSERT_TRUE(m_Undo.Undo(true));
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(m_Undo.Redo());
    EXPECT_EQ(state(), after);
}

// The columns are name, description, setUp, act and state. A row whose change does not show in
// captions, colours, order or identifiers needs a state function, or the check that something
// changed fails.
const ActionRow kActionRows[] = {
    {"RemoveForGood", "Delete", nullptr,
     [](UndoFixture& f) { EXPECT_TRUE(f.m_Doc.DeleteNode(f.m_pA->GetID(), false, true, Undo::UA_DELETE)); }},
    {"MoveIntoRecycleBin", "Delete",
     // The bin exists before, so that only the move is the step.
     [](UndoFixture& f) { ASSERT_NE(f.m_Doc.GetDeletionMgr()->GetActiveRecycleBin(true), nullptr); },
     [](UndoFixture& f) { EXPECT_TRUE(f.m_Doc.DeleteNode(f.m_pGarden->GetID(), false, false, Undo::UA_NONE)); }},
    {"InsertCopy", "Paste", nullptr,
     [](UndoFixture& f) {
         f.Recording(Undo::UA_PASTE,
                     [&f] { EXPECT_NE(f.m_pGarden->AcceptNodeFrom(1, f.m_pX, DROPEFFECT_COPY, nullptr), nullptr); });
     }},
    {"MoveLaterInOneParent", "Move", nullptr,
     [](UndoFixture& f) {
         // Garden has three children and c stands at 0, so 3 is the position past the last,
         // counted with c still in place. Taking c out moves a and b down by one, which is where
         // an index recorded for undo or redo could be off by one.
         f.Recording(Undo::UA_MOVE,
                     [&f] { EXPECT_NE(f.m_pGarden->AcceptNodeFrom(3, f.m_pC, DROPEFFECT_MOVE, nullptr), nullptr); });
     }},
    {"MoveToAnotherParent", "Move", nullptr,
     [](UndoFixture& f) {
         // x is the only child of Shed, so the move empties one parent and puts x before c in the
         // other; undo has to mend both.
         f.Recording(Undo::UA_MOVE,
                     [&f] { EXPECT_NE(f.m_pGarden->AcceptNodeFrom(0, f.m_pX, DROPEFFECT_MOVE, nullptr), nullptr); });
     }},
    {"CaptionColor", "Caption Color", nullptr,
     [](UndoFixture& f) {
         // The value must differ from the colour a new item has, or the row changes nothing.
         f.Recorded(Undo::UA_CAPTION_COLOR, f.m_pB, [&f] { f.m_pB->SetCaptionColor(static_cast<OURCOLOR>(4)); });
     }},
    {"Sort", "Sort", nullptr,
     [](UndoFixture& f) {
         // The children start as c, a, b, so the sort has something to reorder and undo has an
         // unsorted order to restore.
         f.Recorded(Undo::UA_SORT, f.m_pGarden, [&f] { f.m_pGarden->GetChildren(0).Sort(CSortData()); });
     }},
    {"Edit", "Edit", nullptr,
     [](UndoFixture& f) {
         const CQBXID id = f.m_pC->GetID();
         // StartEditing and EndEditing stand in for Start, Add and End. An edit that leaves the
         // item as it was makes no step, so the caption has to change in between.
         f.m_Undo.StartEditing(Undo::UA_EDIT, &id);
         f.m_pC->SetCaption("changed");
         f.m_Undo.EndEditing();
     }},
    {"Split", "Split", nullptr,
     [](UndoFixture& f) {
         // One record for Garden has to cover three changes: a new child, Garden's own caption and
         // the caption of its child c.
         f.Recorded(Undo::UA_SPLIT, f.m_pGarden, [&f] {
             f.Add(f.m_pGarden, NT_NOTE, "d");
             f.m_pGarden->SetCaption("Garden, split");
             f.m_pC->SetCaption("c, split");
         });
     }},
    {"TicklerCreated", "Tickler", nullptr,
     [](UndoFixture& f) {
         // The item has no tickler when the record is added, so undo must remove the new one
         // rather than reset its values.
         f.Recorded(Undo::UA_TICKLER, f.m_pB, [&f] {
             CTicklerData* pTickler = f.m_Doc.GetTicklerManager().CreateTickler(f.m_pB->GetID());
             pTickler->SetDueTime(COleDateTime(2027, 3, 4, 9, 0, 0));
             pTickler->SetRecurDays(7);
         });
     },
     [](UndoFixture& f) { return TicklerOf(f, f.m_pB); }},
    {"TicklerChanged", "Tickler",
     [](UndoFixture& f) {
         // Done outside a bracket and before the action, so undo has an earlier due time to return
         // to instead of no tickler.
         f.m_Doc.GetTicklerManager().CreateTickler(f.m_pA->GetID())->SetDueTime(COleDateTime(2027, 1, 1, 8, 0, 0));
     },
     [](UndoFixture& f) {
         f.Recorded(Undo::UA_TICKLER, f.m_pA, [&f] {
             f.m_Doc.GetTicklerManager().GetTickler(f.m_pA->GetID())->SetDueTime(COleDateTime(2027, 2, 2, 8, 0, 0));
         });
     },
     [](UndoFixture& f) { return TicklerOf(f, f.m_pA) + " " + f.m_pA->GetCaption(); }},
    {"BookmarkWithLink", "Bookmark",
     // A chain of two the item joins.
     [](UndoFixture& f) {
         CLinkMgr& links = f.m_Doc.GetLinkMgr();
         CQBXID chain;
         links.CreateNewChain(chain);
         ASSERT_TRUE(links.AddLink(f.m_pB->GetID(), chain));
         ASSERT_TRUE(links.AddLink(f.m_pX->GetID(), chain));
     },
     [](UndoFixture& f) {
         // One record covers two managers: the bookmark and the link both have to go on undo and
         // come back on redo.
         f.Recorded(Undo::UA_BOOKMARK, f.m_pA, [&f] {
             CLinkMgr& links = f.m_Doc.GetLinkMgr();
             ASSERT_TRUE(f.m_Doc.GetBookmarkMgr().AddBookmark(f.m_pA->GetID()));
             ASSERT_TRUE(links.AddLink(f.m_pA->GetID(), links.GetChainOf(f.m_pB->GetID())));
         });
     },
     [](UndoFixture& f) {
         CLinkMgr& links = f.m_Doc.GetLinkMgr();
         // The size is asked of b's chain, which exists before and after: it goes from 2 to 3 when
         // a joins and must return to 2 on undo.
         return std::string(f.m_Doc.GetBookmarkMgr().HaveBookmark(f.m_pA->GetID()) ? "bookmarked" : "plain") +
                " chain " + links.GetChainOf(f.m_pA->GetID()).GetIDString() + " of " +
                std::to_string(links.GetChainSize(links.GetChainOf(f.m_pB->GetID())));
     }},
    {"Template", "Template", nullptr,
     [](UndoFixture& f) {
         // Making a template leaves the tree text as it was; only the state function shows it.
         f.Recorded(Undo::UA_TEMPLATE, f.m_pA,
                    [&f] { ASSERT_TRUE(f.m_Doc.GetTemplates().AddTemplate(f.m_pA->GetID())); });
     },
     [](UndoFixture& f) { return std::string(f.m_Doc.GetTemplates().IsTemplate(f.m_pA->GetID()) ? "template" : "plain"); }},
    {"NumberingSet", "Numbering", nullptr,
     [](UndoFixture& f) {
         f.Recorded(Undo::UA_NUMBERING, f.m_pGarden, [&f] {
             ASSERT_TRUE(f.m_Doc.GetNumberManager().SetNumber(f.m_pGarden->GetID(), ntUpperRoman, true, '(', ')'));
         });
     },
     [](UndoFixture& f) { return NumberOf(f, f.m_pGarden); }},
    // Each of the four values alone comes back: style, flag, prefix, suffix.
    {"NumberingChanged", "Numbering",
     [](UndoFixture& f) { f.m_Doc.GetNumberManager().SetNumber(f.m_pGarden->GetID(), ntArabic, false, 0, '.'); },
     [](UndoFixture& f) {
         // All four values differ from those set up, so a value the record failed to carry would
         // show in the text.
         f.Recorded(Undo::UA_NUMBERING, f.m_pGarden, [&f] {
             ASSERT_TRUE(f.m_Doc.GetNumberManager().SetNumber(f.m_pGarden->GetID(), ntLowerLetters, true, '[', ']'));
         });
     },
     [](UndoFixture& f) { return NumberOf(f, f.m_pGarden); }},
    {"NumberingRemoved", "Numbering",
     [](UndoFixture& f) {
         // The style is a bare number put through a cast; undoing the removal has to bring back
         // this very value.
         f.m_Doc.GetNumberManager().SetNumber(f.m_pGarden->GetID(), static_cast<NumberType>(17), false, 0, 0);
     },
     [](UndoFixture& f) {
         f.Recorded(Undo::UA_NUMBERING, f.m_pGarden, [&f] {
             ASSERT_TRUE(f.m_Doc.GetNumberManager().SetNumber(f.m_pGarden->GetID(), ntNone, false, 0, 0));
         });
     },
     [](UndoFixture& f) { return NumberOf(f, f.m_pGarden); }},
    {"RemoveDefaultTemplate", "Delete",
     [](UndoFixture& f) { f.m_Doc.GetDefaultTemplates().SetDefaultTemplate(f.m_pA, true); },
     [](UndoFixture& f) { EXPECT_TRUE(f.m_Doc.DeleteNode(f.m_pA->GetID(), false, true, Undo::UA_DELETE)); },
     [](UndoFixture& f) { return f.m_Doc.GetDefaultTemplates().GetTemplateID(NT_NOTE).GetIDString(); }},
    {"AddToFilter", "Add to Filter",
     // A filter that holds x already: undo takes out only what was added.
     [](UndoFixture& f) { f.m_Doc.GetFilterManager().CreateFilter()->AddNode(f.m_pX->GetID()); },
     [](UndoFixture& f) {
         // The filter made in setUp is the only one, so the first entry is the right one.
         CQBFilter* pFilter = f.m_Doc.GetFilterManager().GetFilters().begin()->second.get();
         const CQBXID filter = pFilter->GetID();
         const CQBXID first = f.m_pA->GetID();
         f.m_Undo.Start(Undo::UA_ADD_TO_FILTER, true, false);
         // Add names only the first item, with the filter as the second identifier. Item b, added
         // to the filter later within the bracket, must still leave on undo, while x, which was
         // there before, must stay.
         EXPECT_TRUE(f.m_Undo.Add(Undo::UA_ADD_TO_FILTER, &first, &filter));
         pFilter->AddNode(f.m_pA->GetID());
         pFilter->AddNode(f.m_pB->GetID());
         pFilter->AddNode(f.m_pX->GetID());
         f.m_Undo.End(false);
     },
     [](UndoFixture& f) { return FilterMembers(f); }},
};

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, UndoRedoActions, ::testing::ValuesIn(kActionRows),
                         [](const ::testing::TestParamInfo<ActionRow>& info) { return std::string(info.param.name); });

using UndoManagerTest = UndoFixture;

// The deletion asks for a step of its own while a bracket is already open. The two must merge into
// one batch holding one record, not two steps.
TEST_F(UndoManagerTest, ADeletionInsideARecordingBracketIsOneDeleteStep)
{
    m_Undo.Start(Undo::UA_DELETE, true, false);
    ASSERT_TRUE(m_Doc.DeleteNode(m_pA->GetID(), false, true, Undo::UA_DELETE));
    m_Undo.End(false);
    ASSERT_EQ(m_Undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_Undo.GetUndoList().front()->GetCount(), 1u);
    EXPECT_STREQ(m_Undo.GetUndoDescription(), "Delete");
    EXPECT_FALSE(m_Undo.IsRedoAvailable());
    // The item left the tree but is kept for undo.
    EXPECT_TRUE(Exists(m_pA->GetID()));
    EXPECT_FALSE(InTree(m_pA->GetID()));
}

TEST_F(UndoManagerTest, AnItemDeletedWithAnActionGoesForGoodWithItsLastRecord)
{
    const CQBXID id = m_pA->GetID();
    // With true as third argument the item skips the bin; the action UA_DELETE makes a record that
    // keeps it alive for undo, whereas UA_NONE leaves nothing behind to undo.
    ASSERT_TRUE(m_Doc.DeleteNode(id, false, true, Undo::UA_DELETE));
    ASSERT_TRUE(Exists(id));
    // Dropping the records removes the last thing that keeps the item, so even the lookup outside
    // the tree no longer finds it.
    m_Undo.ClearAll();
    EXPECT_FALSE(Exists(id));
    EXPECT_FALSE(m_Undo.IsUndoAvailable());

    // Undone without keeping the redo: the insertion's opposite goes and
    // the item stays in the tree.
    const CQBXID b = m_pB->GetID();
    ASSERT_TRUE(m_Doc.DeleteNode(b, false, true, Undo::UA_DELETE));
    ASSERT_TRUE(m_Undo.Undo(false));
    EXPECT_TRUE(InTree(b));
    EXPECT_FALSE(m_Undo.IsRedoAvailable());
}

TEST_F(UndoManagerTest, UndoOfADeletionWhoseParentWentPutsTheItemUnderTheRootAndLeavesItsTime)
{
    const COleDateTime gardenTime(2020, 1, 2, 3, 4, 5);
    m_pGarden->SetModificationTime(gardenTime);
    const CQBXID a = m_pA->GetID();
    ASSERT_TRUE(m_Doc.DeleteNode(a, false, true, Undo::UA_DELETE));
    // The parent goes for good without an undo step.
    m_Undo.Lock();
    // The order matters: a was taken out first, so it does not go with Garden, and its record now
    // names a parent that cannot be found. The lock keeps this deletion from becoming a newer step
    // that Undo would take first.
    ASSERT_TRUE(m_Doc.DeleteNode(m_pGarden->GetID(), false, true, Undo::UA_NONE));
    m_Undo.Unlock();
    ASSERT_TRUE(m_Undo.Undo(true));
    CNode* pA = m_Doc.GetNodeByID(a, true, true);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->GetParent(), m_pRoot);
    // a stood at 1 among c, a, b. With Garden gone the root holds only Shed at 0, so the same
    // index 1 puts a behind it.
    EXPECT_EQ(m_pRoot->GetIndexOf(*pA), 1) << "at its recorded index, behind Shed";
    // The root does not take the time of the parent that went.
    EXPECT_NE(m_pRoot->GetModificationTime(), gardenTime);
}

TEST_F(UndoManagerTest, UndoOfADeletionSetsTheParentsTimeBack)
{
    const COleDateTime gardenTime(2021, 5, 6, 7, 8, 9);
    m_pGarden->SetModificationTime(gardenTime);
    ASSERT_TRUE(m_Doc.DeleteNode(m_pB->GetID(), false, true, Undo::UA_DELETE));
    // A later time is set after the deletion, so the check below can only hold if undo really
    // writes the recorded time back.
    m_pGarden->SetModificationTime(COleDateTime(2022, 1, 1, 0, 0, 0));
    ASSERT_TRUE(m_Undo.Undo(true));
    EXPECT_EQ(m_pGarden->GetModificationTime(), gardenTime);
    // b was last of c, a, b, so its index must be 2 again.
    EXPECT_EQ(m_pGarden->GetIndexOf(*m_pB), 2);
}

TEST_F(UndoManagerTest, BracketsWithoutRecordsOrDiscardedLeaveNoBatch)
{
    m_Undo.Start(Undo::UA_DELETE, true, false);
    m_Undo.End(false);
    EXPECT_FALSE(m_Undo.IsUndoAvailable());

    // A step to redo survives a discarded bracket, even one with records.
    ASSERT_TRUE(m_Doc.DeleteNode(m_pA->GetID(), false, true, Undo::UA_DELETE));
    ASSERT_TRUE(m_Undo.Undo(true));
    ASSERT_TRUE(m_Undo.IsRedoAvailable());
    m_Undo.Start(Undo::UA_DELETE, true, false);
    ASSERT_TRUE(m_Doc.DeleteNode(m_pB->GetID(), false, true, Undo::UA_DELETE));
    // The argument true throws away what the bracket recorded. The redo list must therefore not be
    // cleared as early as Start or the first record, but only when a batch is really kept.
    m_Undo.End(true);
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
    EXPECT_TRUE(m_Undo.IsRedoAvailable());

    // A new step with a record clears what could be redone.
    ASSERT_TRUE(m_Doc.DeleteNode(m_pC->GetID(), false, true, Undo::UA_DELETE));
    EXPECT_TRUE(m_Undo.IsUndoAvailable());
    EXPECT_FALSE(m_Undo.IsRedoAvailable());
}

TEST_F(UndoManagerTest, ALockOrAnUnchangedEditLeavesNoBatch)
{
    const CQBXID id = m_pA->GetID();
    m_Undo.StartEditing(Undo::UA_EDIT, &id);
    // The count shows how many brackets are open; an edit opens one just as Start does, and
    // EndEditing must close it even when no batch results.
    EXPECT_EQ(m_Undo.GetStartCount(), 1);
    m_Undo.EndEditing();
    EXPECT_EQ(m_Undo.GetStartCount(), 0);
    EXPECT_FALSE(m_Undo.IsUndoAvailable());

    m_Undo.Lock();
    m_Undo.Start(Undo::UA_DELETE, true, false);
    // While locked, Start does not count, so the End below comes without an open bracket and must
    // neither fail nor push the count below zero.
    EXPECT_EQ(m_Undo.GetStartCount(), 0);
    EXPECT_FALSE(m_Undo.Add(Undo::UA_CAPTION_COLOR, &id, nullptr));
    ASSERT_TRUE(m_Doc.DeleteNode(m_pB->GetID(), false, true, Undo::UA_DELETE));
    m_Undo.End(false);
    m_Undo.Unlock();
    EXPECT_FALSE(m_Undo.IsLocked());
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
    EXPECT_FALSE(InTree(m_pB->GetID()));
}

TEST_F(UndoManagerTest, AnItemDeletedForGoodLeavesTheRecordsAndEmptyOlderBatchesGo)
{
    const CQBXID a = m_pA->GetID(), b = m_pB->GetID();
    // Add outside a bracket makes a batch of its own, so these two calls give two batches, with
    // that of b as the newest.
    ASSERT_TRUE(m_Undo.Add(Undo::UA_CAPTION_COLOR, &a, nullptr));
    ASSERT_TRUE(m_Undo.Add(Undo::UA_CAPTION_COLOR, &b, nullptr));
    ASSERT_EQ(m_Undo.GetUndoList().size(), 2u);

    // The older batch, left empty, goes.
    m_Undo.Lock();
    // Deleted for good, a takes its only record with it; the lock keeps the deletion itself out of
    // the list being counted.
    ASSERT_TRUE(m_Doc.DeleteNode(a, false, true, Undo::UA_NONE));
    EXPECT_EQ(m_Undo.GetUndoList().size(), 1u);
    // The newest stays, empty.
    ASSERT_TRUE(m_Doc.DeleteNode(b, false, true, Undo::UA_NONE));
    m_Undo.Unlock();
    ASSERT_EQ(m_Undo.GetUndoList().size(), 1u);
    EXPECT_TRUE(m_Undo.GetUndoList().front()->IsEmpty());
    // The failed Undo still uses up the empty batch, as the next check shows, so it cannot block
    // later calls.
    EXPECT_FALSE(m_Undo.Undo(true)) << "a batch without records fails";
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
}

TEST_F(UndoManagerTest, AnAddToFilterGoesWhenOneOfItsItemsGoesForGood)
{
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    const CQBXID filter = pFilter->GetID();
    const CQBXID first = m_pA->GetID();
    m_Undo.Start(Undo::UA_ADD_TO_FILTER, true, false);
    ASSERT_TRUE(m_Undo.Add(Undo::UA_ADD_TO_FILTER, &first, &filter));
    pFilter->AddNode(m_pA->GetID());
    pFilter->AddNode(m_pB->GetID());
    m_Undo.End(false);
    ASSERT_EQ(m_Undo.GetUndoList().size(), 1u);

    // Leaving the filter changes it: the step no longer fits what is there.
    const CQBXID b = m_pB->GetID();
    // Only a was named in Add, yet the loss of b drops the whole step. Unlike the emptied newest
    // batch of the test above, nothing stays in the list, and a remains in the filter.
    ASSERT_TRUE(m_Doc.DeleteNode(b, false, true, Undo::UA_NONE));
    EXPECT_FALSE(pFilter->IsInFilter(b));
    EXPECT_TRUE(m_Undo.GetUndoList().empty());
    EXPECT_TRUE(pFilter->IsInFilter(m_pA->GetID()));
}

TEST_F(UndoManagerTest, DescriptionsAndTheirLongest)
{
    // With no step the description is a null pointer, not an empty text, so callers must check
    // before using it.
    EXPECT_EQ(m_Undo.GetUndoDescription(), nullptr);
    EXPECT_EQ(m_Undo.GetRedoDescription(), nullptr);
    EXPECT_EQ(CUndoManager::GetMaxUndoDescriptionLength(), 18);
    std::size_t longest = 0;
    // Building a string from a null pointer is undefined, so this also relies on GetDescription
    // giving a text for every value from 0 to 60, even those without a record class.
    for (int a = 0; a <= 60; ++a)
        longest = std::max(longest, std::string(Undo::GetDescription(static_cast<UndoAction>(a))).size());
    // Ties the fixed maximum above to the real texts: "Remove from Folder" has 6 + 1 + 4 + 1 + 6 =
    // 18 characters. A longer description needs the maximum raised with it.
    EXPECT_EQ(longest, 18u);
    EXPECT_STREQ(Undo::GetDescription(Undo::UA_DELETE_TO_BIN), "Delete");
    EXPECT_STREQ(Undo::GetDescription(Undo::UA_REMOVE_FROM_FOLDER), "Remove from Folder");
}

TEST_F(UndoManagerTest, ActionsWithoutARecordClass)
{
    // Two values inside the range of descriptions, one just past it and one below zero; Create
    // must answer null for them rather than fail.
    for (int action : {0, 56, 61, -1})
        EXPECT_EQ(CUndo::Create(static_cast<UndoAction>(action), &m_Doc), nullptr) << action;
    const CQBXID id = m_pA->GetID();
    EXPECT_FALSE(m_Undo.Add(Undo::UA_CHANGE, &id, nullptr));
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
}

TEST_F(UndoManagerTest, InsertingAFormIntoADatabaseIsNoStepOfItsOwn)
{
    CElement* pDatabase = Add(m_pRoot, NT_DATABASE, "db");
    // Make is given no parent, so the form is not placed under the database; only the records are
    // tested here.
    CElement* pForm = Make(NT_FORM, "form");
    const CQBXID form = pForm->GetID(), database = pDatabase->GetID();
    // The refusal hangs on the action together with the kinds of both items, as the same pair is
    // accepted below with another action.
    EXPECT_FALSE(m_Undo.Add(Undo::UA_INSERT, &form, &database));
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
    // Another action on the same items is recorded.
    EXPECT_TRUE(m_Undo.Add(Undo::UA_PASTE, &form, &database));
    EXPECT_TRUE(m_Undo.IsUndoAvailable());
}

TEST_F(UndoManagerTest, UndoneStepsPutItemsBackAfterTheirSiblingsWhenABinCameInBeforeThem)
{
    // Shed moved above Garden, then deleted: the deletion makes the recycle
    // bin at the root's top without a record of its own, and the bin stays
    // when the deletion is undone.
    Recording(Undo::UA_MOVE, [this] { EXPECT_NE(m_pRoot->AcceptNodeFrom(0, m_pShed, DROPEFFECT_MOVE, nullptr), nullptr); });
    // The root goes from Shed, Garden to bin, Garden, with Shed inside the bin.
    ASSERT_TRUE(m_Doc.DeleteNode(m_pShed->GetID(), false, false, Undo::UA_DELETE));
    ASSERT_EQ(m_pShed->GetParent()->GetNodeType(), NT_RECYCLE);
    ASSERT_TRUE(m_Undo.Undo(true));
    EXPECT_EQ(m_pShed->GetParent(), m_pRoot);
    ASSERT_TRUE(m_Undo.Undo(true));
    // Before the move Shed stood at 1, behind Garden. With the bin now at 0, a plain return to
    // index 1 would put Shed between bin and Garden, so undo must place it by its neighbours: bin,
    // Garden, Shed.
    EXPECT_EQ(m_pRoot->GetIndexOf(*m_pShed), m_pRoot->GetIndexOf(*m_pGarden) + 1) << Tree();
    ASSERT_TRUE(m_Undo.Redo());
    EXPECT_EQ(m_pRoot->GetIndexOf(*m_pShed) + 1, m_pRoot->GetIndexOf(*m_pGarden)) << Tree();
}

TEST_F(UndoManagerTest, ManySiblingsStandInTheirOrderAndAreFoundThereAfterADeletionItsUndoAndRedo)
{
    // Enough siblings that they are kept in runs, a selection spread over
    // them deleted into the bin as one step.
    constexpr int kChildren = 7000;
    CElement* pFolder = Add(m_pRoot, NT_TOPIC, "Folder");
    std::vector<CNode*> all;
    for (int i = 0; i < kChildren; ++i)
        all.push_back(Add(pFolder, NT_NOTE, std::to_string(i)));
    CNodeVector chosen;
    std::vector<CNode*> kept;
    for (int i = 0; i < kChildren; ++i) {
        // Mixes scattered single items with one solid block. Every seventh item gives 1000, the
        // block 2001 to 2099 gives 99, and 14 belong to both, so 1085 are deleted and 5915 kept.
        if (i % 7 == 3 || (i > 2000 && i < 2100))
            chosen.push_back(all[i]);
        else
            kept.push_back(all[i]);
    }
    // Checks both directions, position to item and item to position, since the two lookups could
    // disagree after a bulk change. Pointers are compared, so the same objects must return, not
    // copies. A failed assertion leaves only this lambda, not the test.
    auto standInOrder = [pFolder](const std::vector<CNode*>& expected) {
        ASSERT_EQ(pFolder->GetChildrenCount(0), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(pFolder->GetNode(static_cast<int>(i), 0), expected[i]) << "at " << i;
            ASSERT_EQ(pFolder->GetIndexOf(*expected[i]), static_cast<long>(i)) << "found at another place";
        }
    };
    // The selection goes in one call, so a single Undo must put 1085 items back into the gaps they
    // left.
    ASSERT_TRUE(m_Doc.GetDeletionMgr()->DeleteNodes(&chosen, false, false, Undo::UA_DELETE));
    standInOrder(kept);
    ASSERT_TRUE(m_Undo.Undo(true));
    standInOrder(all);
    ASSERT_TRUE(m_Undo.Redo());
    standInOrder(kept);
}

TEST_F(UndoManagerTest, AMoveIntoTheBinThatTheBinRefusesRecordsNothing)
{
    // A read-only root without a bin: nothing takes the item.
    m_pRoot->SetReadOnly(true);
    // The deletion has to report failure and leave neither a step nor a moved item: a record kept
    // here would make a later undo act on a move that never took place.
    EXPECT_FALSE(m_Doc.DeleteNode(m_pA->GetID(), false, false, Undo::UA_NONE));
    m_pRoot->SetReadOnly(false);
    EXPECT_FALSE(m_Undo.IsUndoAvailable());
    EXPECT_EQ(m_pA->GetParent(), m_pGarden);
}

}  // namespace
