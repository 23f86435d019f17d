/*
 * Sorts short lists of nodes by caption, number, kind, due time and data marker, and compares the
 * captions in the order that results. The nodes are created under one topic that the fixture adds
 * to the model, and most tests sort a separate vector of them, which leaves the topic's own child
 * collection out of it. The last test sorts that collection itself and looks at the events the
 * model raises. Expected orders are written so that a neighbouring rule, such as text order
 * instead of number order, would give another list.
 */
#include "corestore/tree/NodeVector.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/tree/SortData.h"

#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

class Sorting : public ModelTest {
protected:
    Sorting() { m_pParent = Add(m_Doc.GetRootElement(), NT_TOPIC, "parent"); }

    // Adds a note per caption under the parent and returns them in the order given. The notes
    // belong to the model as well, so the collection test can ignore the returned vector.
    CNodeVector Children(const std::vector<std::string>& captions)
    {
        CNodeVector nodes;
        for (const std::string& caption : captions)
            nodes.push_back(Add(m_pParent, NT_NOTE, caption));
        return nodes;
    }
    static std::vector<std::string> Captions(const CNodeVector& nodes)
    {
        std::vector<std::string> out;
        // The cast is unchecked and holds because the vectors passed in contain just elements made
        // by Add.
        for (CNode* pNode : nodes)
            out.push_back(static_cast<CElement*>(pNode)->GetCaption());
        return out;
    }
    // Sorts by what follows the marker text in a caption: with "cost:" the caption "cost:12.5"
    // counts as 12.5.
    static CSortData Marker(const char* marker, bool bDescending)
    {
        CSortData data;
        data.SetSortBy(CSortData::SB_DATA_MARKER);
        data.SetDataMarker(marker);
        data.SetDescending(bDescending);
        return data;
    }

    CElement* m_pParent;
};

TEST_F(Sorting, ByCaptionIgnoresLetterCaseAndCanKeepTheFirst)
{
    // The second argument of CAutoSortData asks for descending order, the third keeps the first
    // item in place. So "zeta" stays ahead while the rest sort upwards, and "alpha" precedes
    // "Beta" although a capital B has the lower character code.
    CNodeVector nodes = Children({"zeta", "Beta", "alpha", "Gamma"});
    nodes.Sort(CAutoSortData(CAutoSortData::SB_CAPTION, false, true));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"zeta", "alpha", "Beta", "Gamma"}));
    nodes.Sort(CAutoSortData(CAutoSortData::SB_CAPTION, true, false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"zeta", "Gamma", "Beta", "alpha"}));
}

TEST_F(Sorting, TooFewItemsStayAsTheyAre)
{
    CNodeVector one = Children({"b"});
    one.Sort(CAutoSortData(CAutoSortData::SB_CAPTION, false, false));
    EXPECT_EQ(Captions(one), (std::vector<std::string>{"b"}));
    // With the first item kept, two items leave a single one to order, so there is nothing to
    // move.
    CNodeVector two = Children({"z", "a"});
    two.Sort(CAutoSortData(CAutoSortData::SB_CAPTION, true, true));
    EXPECT_EQ(Captions(two), (std::vector<std::string>{"z", "a"}));
}

TEST_F(Sorting, CaptionsAsNumbersOrderByValueAndAsTextByCharacters)
{
    // By value the order is 0 for "x", then 9, then 10. As text "10" comes first, because '1'
    // sorts before '9'.
    CNodeVector nodes = Children({"10", "9", "x"});
    nodes.Sort(CAutoSortData(CAutoSortData::SB_CAPTION_AS_NUMBER, false, false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"x", "9", "10"})) << "no number reads as 0";
    nodes.Sort(CAutoSortData(CAutoSortData::SB_CAPTION, false, false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"10", "9", "x"}));
}

TEST_F(Sorting, ByKindAndAKindAboveFiveLeavesTheOrder)
{
    CNodeVector nodes;
    nodes.push_back(Add(m_pParent, NT_NOTE, "note"));
    nodes.push_back(Add(m_pParent, NT_TOPIC, "topic"));
    nodes.Sort(CAutoSortData(CAutoSortData::SB_NODE_TYPE, false, false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"topic", "note"}));
    // The value 6 names no sort order. The descending flag is set so that a sort by kind would
    // show up as note, topic.
    nodes.Sort(CAutoSortData(static_cast<CAutoSortData::ESortBy>(6), true, false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"topic", "note"}));
}

TEST_F(Sorting, WithoutRemindersEveryItemIsEqualByDueTime)
{
    // Items that compare equal keep their places, so the unsorted captions come back unchanged.
    CNodeVector nodes = Children({"b", "a", "c"});
    CSortData data;
    data.SetSortBy(CSortData::SB_TICKLER_DUE_TIME);
    nodes.Sort(data);
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(Sorting, DataMarkerNumbersAscendingPutTheMarkedFirst)
{
    // As text the values would run 100, 12.5, 3. An item without the marker goes behind the marked
    // ones.
    CNodeVector nodes = Children({"plain", "cost:12.5", "cost:3", "cost:100"});
    nodes.Sort(Marker("cost:", false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"cost:3", "cost:12.5", "cost:100", "plain"}));
}

TEST_F(Sorting, DataMarkerNumbersDescendingPutTheUnmarkedFirst)
{
    // Descending is the full mirror of the ascending order, so the unmarked item moves to the
    // front.
    CNodeVector nodes = Children({"cost:3", "plain", "cost:100", "cost:12.5"});
    nodes.Sort(Marker("cost:", true));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"plain", "cost:100", "cost:12.5", "cost:3"}));
}

TEST_F(Sorting, DataMarkerTextsCompareByteByByte)
{
    // Capital B is 0x42 and small a is 0x61, so "B" comes first here, unlike in a sort by caption.
    CNodeVector nodes = Children({"id:b", "id:B", "id:a"});
    nodes.Sort(Marker("id:", false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"id:B", "id:a", "id:b"}));
}

TEST_F(Sorting, WithoutAnyMarkedItemNothingMoves)
{
    // There is no falling back to the captions, which would give a, b.
    CNodeVector nodes = Children({"b", "a"});
    nodes.Sort(Marker("none:", false));
    EXPECT_EQ(Captions(nodes), (std::vector<std::string>{"b", "a"}));
}

TEST(SortData, KindOfAMarkedValue)
{
    // Null and empty values count as text. Leading spaces do not keep a value from being a number.
    EXPECT_EQ(CSortData::GetSortByDataMarkerType(nullptr), CSortData::SBDM_TEXT);
    EXPECT_EQ(CSortData::GetSortByDataMarkerType("  12.5"), CSortData::SBDM_NUMBER);
    EXPECT_EQ(CSortData::GetSortByDataMarkerType("abc"), CSortData::SBDM_TEXT);
    EXPECT_EQ(CSortData::GetSortByDataMarkerType(""), CSortData::SBDM_TEXT);
}

TEST_F(Sorting, ACollectionResortIsARemovalAndInsertionOfEveryChild)
{
    Children({"c", "a", "b"});
    // Adding the three children raises insertion events too, so they are dropped before the sort
    // is watched.
    ClearEvents();
    // A default CSortData orders by caption, ascending, as the result below shows.
    CSortData data;
    m_pParent->GetChildren(0).Sort(data);
    const CQBEvent::Type removed = CQBEvent::ET_NODE_REMOVED, inserted = CQBEvent::ET_NODE_INSERTED;
    // The three removals come before the first insertion; the children are not moved one at a
    // time.
    EXPECT_EQ(EventsOf({inserted, removed}), Brackets({removed, removed, removed, inserted, inserted, inserted}));
    CNodeVector after(m_pParent->GetChildren(0));
    EXPECT_EQ(Captions(after), (std::vector<std::string>{"a", "b", "c"}));
    // Removing must not stay locked once the sort is over.
    EXPECT_FALSE(m_Doc.GetSaveLoadManager().IsRemovingLocked());
}

}  // namespace
