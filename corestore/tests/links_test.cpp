// Chains of links, bookmarks and automatic sort settings in memory: the
// chain events and how chains dissolve, the names chains take from items,
// the iterators over the tree, and the sort settings' stream form.
#include "corestore/managers/AutoSortManager.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/LinkMgr.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/events/QBEvent.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests of links, bookmarks and automatic sort settings run on a small tree in memory: the root
// holds the topic and, after it, Gamma, and the topic holds Alpha and Beta. A test links some of
// these items, clears the recorded events, acts, and compares the events and the managers'
// answers. The events come as text, B for begin and E for end with the event's number, so that
// nesting can be checked too. The sort settings have a fixture of their own further down.
class Links : public testsupport::ModelTest {
protected:
    Links() : m_Links(m_Doc.GetLinkMgr())
    {
        CElement* pRoot = m_Doc.GetRootElement();
        m_pTopic = Add(pRoot, NT_TOPIC, "Topic");
        m_pA = Add(m_pTopic, NT_NOTE, "Alpha");
        m_pB = Add(m_pTopic, NT_NOTE, "Beta");
        m_pC = Add(pRoot, NT_NOTE, "Gamma");
    }
    // Creates a chain and links the items in the given order. AddLink is checked with EXPECT, so a
    // refused item marks the test as failed but the chain's identifier is still returned.
    CQBXID Chain(std::initializer_list<CElement*> items)
    {
        CQBXID chain;
        m_Links.CreateNewChain(chain);
        for (CElement* pItem : items)
            EXPECT_TRUE(m_Links.AddLink(pItem->GetID(), chain));
        return chain;
    }

    // The document's own manager, not a copy: removing nodes from m_Doc acts on the chains seen
    // through it.
    CLinkMgr& m_Links;
    CElement* m_pTopic;
    CElement* m_pA;
    CElement* m_pB;
    CElement* m_pC;
};

TEST(ChainSelfTest, HoldsItsExpectations)
{
    EXPECT_NO_THROW(CChain::Test());
}

TEST_F(Links, AnItemIsInOneChainOnlyAndLinkingItAgainSendsNothing)
{
    const CQBXID first = Chain({m_pA, m_pB});
    CQBXID second;
    m_Links.CreateNewChain(second);
    EXPECT_EQ(m_Links.GetChainsCount(), 2u);
    ClearEvents();
    // Alpha is already in the first chain, so the call returns false and, as the checks below
    // show, Alpha is not moved.
    EXPECT_FALSE(m_Links.AddLink(m_pA->GetID(), second));
    EXPECT_FALSE(m_Links.AddLink(m_pC->GetID(), CQBXID()));
    EXPECT_TRUE(EventsOf({CQBEvent::ET_LINK_ADDED}).empty());
    EXPECT_EQ(m_Links.GetChainOf(m_pA->GetID()), first);
    EXPECT_EQ(m_Links.GetChainSize(first), 2u);
    // A chain without items counts as a chain: CreateNewChain alone made the count 2.
    EXPECT_EQ(m_Links.GetChainSize(second), 0u);
    std::string name;
    ASSERT_TRUE(m_Links.GetChainName(second, name));
    EXPECT_EQ(name, "Unnamed Chain");
    // A chain's own identifier may not be linked as an item.
    EXPECT_THROW(m_Links.AddLink(m_pC->GetID(), m_pA->GetID()), CQBXException);
}

TEST_F(Links, AnItemLeavingTheTreeDissolvesAChainOfTwo)
{
    const CQBXID chain = Chain({m_pA, m_pB});
    ClearEvents();
    ASSERT_TRUE(m_Doc.RemoveNode(m_pA->GetID(), true));
    // Read as brackets: one event 30 closes by itself, then a 27 opens, and inside it lie the
    // second 30 and another 27. The order matters to listeners, which get the second link's event
    // while the chain's is still open.
    EXPECT_EQ(EventsOf({CQBEvent::ET_LINK_REMOVED, CQBEvent::ET_CHAIN_REMOVED}),
              (std::vector<std::string> {"B30", "E30", "B27", "B30", "E30", "B27", "E27", "E27"}));
    EXPECT_FALSE(m_Links.HaveChain(chain));
    EXPECT_FALSE(m_Links.HaveLink(m_pB->GetID()));
}

TEST_F(Links, AChainOfThreeLosesOnlyTheItemThatLeft)
{
    const CQBXID chain = Chain({m_pA, m_pB, m_pC});
    // The topic is not in the chain itself; its removal counts for Alpha and Beta below it, which
    // leaves Gamma alone.
    ASSERT_TRUE(m_Doc.RemoveNode(m_pTopic->GetID(), true));
    // The topic took both of its notes along; one item in the tree is too few.
    EXPECT_FALSE(m_Links.HaveChain(chain));

    // The topic has been out of the tree since RemoveNode, and AddLink still accepts it.
    const CQBXID next = Chain({m_pC, m_pTopic});
    m_Links.RemoveLink(m_pTopic->GetID(), false);
    EXPECT_TRUE(m_Links.HaveChain(next)) << "without the small-chain rule one item keeps the chain";
    EXPECT_EQ(m_Links.GetChainSize(next), 1u);
}

TEST_F(Links, ChainsTakeTheirNamesFromCaptionsAndFollowThem)
{
    m_pA->SetCaption("A caption of 25 letters.");
    const CQBXID first = Chain({m_pA, m_pB});
    // The last argument makes Alpha the chain's name item. The renaming further down depends on
    // it.
    ASSERT_TRUE(m_Links.SetChainName(first, m_Links.GenerateChainName(m_pA), m_pA->GetID()));
    std::string name;
    ASSERT_TRUE(m_Links.GetChainName(first, name));
    // The first 20 characters of the caption are kept, so "ers." is cut off.
    EXPECT_EQ(name, "A caption of 25 lett");
    m_pC->SetCaption(m_pA->GetCaption());
    // Gamma's caption gives the same 20 characters, which are taken by the first chain. The number
    // is added after the cut, so this name has 22 characters.
    EXPECT_EQ(m_Links.GenerateChainName(m_pC), "A caption of 25 lett 1");

    // The name item's caption changes: the chain's name follows at the end
    // of the caption's event.
    ClearEvents();
    CCaptionInfo info = m_pA->GetCaptionInfo();
    info.SetCaption("Renamed");
    m_pA->SetCaptionInfoWithNotify(info);
    ASSERT_TRUE(m_Links.GetChainName(first, name));
    EXPECT_EQ(name, "Renamed");
    // Renamed once, at the end of the caption's event (the marks of dirty
    // data files it makes raise property events of their own).
    const std::vector<std::string> events = EventsOf({CQBEvent::ET_PROPERTY_CHANGED, CQBEvent::ET_CHAIN_RENAMED});
    EXPECT_EQ(EventsOf({CQBEvent::ET_CHAIN_RENAMED}), Brackets({CQBEvent::ET_CHAIN_RENAMED}));
    // Counts the 19 events still open when the first 28 begins. B19 B28 gives 1, while B19 E19 B28
    // gives 0 and fails, as the rename would then come after the caption's event.
    int nOpen = 0;
    for (const std::string& event : events) {
        if (event == "B28")
            break;
        nOpen += event == "B19" ? 1 : event == "E19" ? -1 : 0;
    }
    EXPECT_GT(nOpen, 0) << "inside the caption's event";

    // Unlinking the name item gives the chain its default name back.
    const CQBXID third = Chain({m_pC});
    ASSERT_TRUE(m_Links.AddLink(m_pTopic->GetID(), third));
    // With false the chain lives on with Beta alone, so there is still a name to ask for.
    m_Links.RemoveLink(m_pA->GetID(), false);
    ASSERT_TRUE(m_Links.GetChainName(first, name));
    EXPECT_EQ(name, "Unnamed Chain");
}

TEST_F(Links, MergingMovesEveryItemIntoTheMainChain)
{
    const CQBXID main = Chain({m_pA});
    const CQBXID other = Chain({m_pB, m_pC});
    EXPECT_TRUE(m_Links.MergeChains(main, other));
    EXPECT_FALSE(m_Links.HaveChain(other));
    EXPECT_EQ(m_Links.GetChainSize(main), 3u);
    // The other chain ended with the first merge, so the same call now throws instead of returning
    // false.
    EXPECT_THROW(m_Links.MergeChains(main, other), CQBXException);
}

TEST_F(Links, TheLinkedIteratorStopsAtTheChainsItemsInTreeOrder)
{
    // Linked with Gamma first, but the iterator goes by the tree, where Alpha comes before Gamma.
    Chain({m_pC, m_pA});
    // Beta lies between Alpha and Gamma, and the topic before Alpha. Being linked in another
    // chain, they must be passed over.
    Chain({m_pB, m_pTopic});
    std::unique_ptr<CLinkedNodeIterator> it(m_Links.CreateLinkedNodeIterator());
    *it = m_pA;
    ++*it;
    EXPECT_EQ(**it, m_pC);
    ++*it;
    EXPECT_EQ(**it, m_pA) << "round the tree back to the first";
    --*it;
    EXPECT_EQ(**it, m_pC);

    CBookmarkMgr& bookmarks = m_Doc.GetBookmarkMgr();
    bookmarks.AddBookmark(m_pB->GetID());
    CBookmarkIterator marks(&bookmarks.GetBookmarks());
    // The iterator may start on an item without a bookmark. Gamma is the last item in the tree, so
    // the step to Beta goes round the end.
    marks = m_pC;
    ++marks;
    EXPECT_EQ(*marks, m_pB);
    ++marks;
    EXPECT_EQ(*marks, m_pB) << "the only bookmark stays";
}

TEST_F(Links, BookmarkEventsGoOutAlsoWhenNothingChanges)
{
    CBookmarkMgr& bookmarks = m_Doc.GetBookmarkMgr();
    ClearEvents();
    EXPECT_TRUE(bookmarks.AddBookmark(m_pA->GetID()));
    EXPECT_FALSE(bookmarks.AddBookmark(m_pA->GetID()));
    EXPECT_FALSE(bookmarks.RemoveBookmark(m_pB->GetID()));
    // Two calls to add give two pairs of 25 though the second returns false, and removing a
    // bookmark that Beta never had still gives a pair of 24.
    EXPECT_EQ(EventsOf({CQBEvent::ET_BOOKMARK_ADDED, CQBEvent::ET_BOOKMARK_REMOVED}),
              (std::vector<std::string> {"B25", "E25", "B25", "E25", "B24", "E24"}));
    EXPECT_TRUE(bookmarks.HaveBookmark(m_pA->GetID()));
    // Moving the item keeps its bookmark; deleting it for good drops it.
    m_Doc.RemoveNode(m_pA->GetID(), true);
    EXPECT_TRUE(bookmarks.HaveBookmark(m_pA->GetID()));
    // RemoveNode took Alpha out of the tree without destroying it, so it can be put below Gamma
    // and then deleted.
    m_pC->AddNode(m_pA);
    ASSERT_TRUE(m_Doc.DeleteNode(m_pA->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    EXPECT_EQ(bookmarks.GetBookmarks().GetCount(), 0u);
}

// Fixture for the sort settings. The manager is the fixture's own and must be attached to the
// document with SetQBX, whose events the tests record; the two topics supply two different
// identifiers as keys.
class AutoSort : public testsupport::ModelTest {
protected:
    AutoSort()
    {
        m_Manager.SetQBX(&m_Doc);
        m_pA = Add(m_Doc.GetRootElement(), NT_TOPIC, "a");
        m_pB = Add(m_Doc.GetRootElement(), NT_TOPIC, "b");
    }
    CAutoSortManager m_Manager;
    CElement* m_pA;
    CElement* m_pB;
};

TEST_F(AutoSort, SettingTwiceKeepsTheLaterSettingsWithAnEventEach)
{
    ClearEvents();
    m_Manager.SetAutoSortData(m_pA->GetID(), CAutoSortData(CAutoSortData::SB_CAPTION, false, false));
    m_Manager.SetAutoSortData(m_pA->GetID(), CAutoSortData(CAutoSortData::SB_NODE_TYPE, true, true));
    // The events follow one another, one pair for each call, while the map below keeps a single
    // entry for the topic.
    EXPECT_EQ(EventsOf({CQBEvent::ET_AUTOSORT_CHANGED}), Brackets({CQBEvent::ET_AUTOSORT_CHANGED, CQBEvent::ET_AUTOSORT_CHANGED}));
    ASSERT_EQ(m_Manager.GetMap().size(), 1u);
    EXPECT_EQ(m_Manager.GetAutoSortData(m_pA->GetID()).GetSortBy(), CAutoSortData::SB_NODE_TYPE);
    EXPECT_TRUE(m_Manager.GetAutoSortData(m_pA->GetID()).GetDescending());
    m_Manager.RemoveAutoSort(m_pA->GetID());
    EXPECT_FALSE(m_Manager.HaveAutoSort(m_pA->GetID()));
    EXPECT_THROW(m_Manager.RemoveAutoSort(m_pA->GetID()), CQBXException);
}

TEST_F(AutoSort, TheStreamFormReadsBackAndReplacesSettings)
{
    m_Manager.SetAutoSortData(m_pA->GetID(), CAutoSortData(CAutoSortData::SB_TREE_SIZE, true, false));
    m_Manager.SetAutoSortData(m_pB->GetID(), CAutoSortData(CAutoSortData::SB_CAPTION_AS_NUMBER, false, true));
    CComPtr<IStream> pStream = testsupport::NewMemoryStream();
    {
        CQBXStreamHelper sh(nullptr, pStream);
        sh << m_Manager;
    }
    // Two versions and a count, then 29 bytes an entry, in identifier order.
    const std::vector<BYTE> bytes = testsupport::BytesOf(pStream);
    ASSERT_EQ(bytes.size(), 8u + 2 * 29);
    // Entries are written in identifier order, and which topic has the lower identifier is not
    // fixed, so the expected first entry is chosen at run time.
    const bool bAFirst = m_pA->GetID() < m_pB->GetID();
    // Byte 28 holds the first entry's sort key: 8 bytes of head, then 20 bytes into the entry. The
    // flag for descending starts at byte 29, its lowest byte first.
    EXPECT_EQ(bytes[8 + 16 + 4], bAFirst ? CAutoSortData::SB_TREE_SIZE : CAutoSortData::SB_CAPTION_AS_NUMBER);
    EXPECT_EQ(bytes[8 + 16 + 4 + 1], bAFirst ? 1 : 0) << "descending, 32 bits";

    CAutoSortManager other;
    other.SetQBX(&m_Doc);
    // Alpha's counterpart here, the first topic, already has other settings, so reading must
    // replace that entry and add the second: two entries, not three.
    other.SetAutoSortData(m_pA->GetID(), CAutoSortData(CAutoSortData::SB_CAPTION, false, false));
    {
        CComPtr<IStream> pIn = testsupport::MemoryStreamOf(bytes);
        CQBXStreamHelper sh(nullptr, pIn);
        sh >> other;
    }
    ASSERT_EQ(other.GetMap().size(), 2u);
    EXPECT_EQ(other.GetAutoSortData(m_pA->GetID()).GetSortBy(), CAutoSortData::SB_TREE_SIZE);
    EXPECT_TRUE(other.GetAutoSortData(m_pA->GetID()).GetDescending());
    EXPECT_EQ(other.GetAutoSortData(m_pB->GetID()).GetSortBy(), CAutoSortData::SB_CAPTION_AS_NUMBER);
    EXPECT_TRUE(other.GetAutoSortData(m_pB->GetID()).GetExcludeFirstItem());

    // Source and target are the same map here; integrating must neither double nor lose entries.
    other.Integrate(other);
    EXPECT_EQ(other.GetMap().size(), 2u);
}

TEST_F(AutoSort, ACountPastTheStreamIsRefused)
{
    CComPtr<IStream> pStream = testsupport::NewMemoryStream();
    {
        CQBXStreamHelper sh(nullptr, pStream);
        // A head that announces 1000 entries, with nothing after it. At 29 bytes an entry that
        // would take 29000 bytes, so the reader must throw and leave the manager's map empty.
        sh << std::int32_t(0) << std::int32_t(1000);
    }
    CComPtr<IStream> pIn = testsupport::MemoryStreamOf(testsupport::BytesOf(pStream));
    CQBXStreamHelper sh(nullptr, pIn);
    EXPECT_THROW(sh >> m_Manager, CQBXException);
    EXPECT_TRUE(m_Manager.GetMap().empty());
}

}  // namespace
