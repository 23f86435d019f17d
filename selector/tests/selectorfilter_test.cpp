// The Selector over a tree filter: the rows the filter holds, the filter's
// own expanded bits while it is on, the context's states back when it goes
// off, and items added to and removed from the filter as they come.
#include "SelectorFixture.h"

#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using selectortest::RowList;

class SelectorFilterTest : public selectortest::SelectorTest {
protected:
    SelectorFilterTest()
    {
        m_pContext = m_Doc.GetContextManager().GetDefaultContext();
        m_pFilter = m_Doc.GetFilterManager().CreateFilter();
        m_pContext->SetFilterID(m_pFilter->GetID());
    }

    // Entries as "caption" (shown expanded) or "caption-" (collapsed in the
    // filter); no events, as a search fills the filter before it is shown.
    void Fill(CQBFilter& filter, const std::vector<std::string>& entries)
    {
        for (const std::string& entry : entries) {
            const bool bCollapsed = entry.back() == '-';
            CElement* pItem = ByCaption(bCollapsed ? entry.substr(0, entry.size() - 1) : entry);
            ASSERT_NE(pItem, nullptr) << entry;
            CFilterData data;
            data.SetExpanded(!bCollapsed);
            filter.AddNode(pItem->GetID(), &data, true);
        }
    }
    void Switch(bool bOn, CQBEvent::Type offType = CQBEvent::ET_FILTER_OFF)
    {
        m_pContext->SetFiltering(bOn);
        CQBEvent event(&m_Doc, bOn ? CQBEvent::ET_FILTER_ON : offType, nullptr, false, true);
    }

    CQBXContext* m_pContext = nullptr;
    CQBFilter* m_pFilter = nullptr;
};

const RowList kWholeTree = {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                            "    Bread"};

struct FilterCase {
    const char* name;
    std::vector<std::string> entries;
    RowList rows;
};

TEST_F(SelectorFilterTest, TheRowsAreWhatTheFilterHoldsOpenByItsOwnBits)
{
    const FilterCase cases[] = {
        {"a leaf and its ancestors", {"root", "Garden", "Tools", "Spade"}, {"root", "  Garden", "    Tools", "      Spade"}},
        // Open in the context, closed in the filter: the filter's bit counts.
        {"closed in the filter", {"root", "Garden", "Tools-", "Spade"}, {"root", "  Garden", "    Tools"}},
        // Closed in the context, open in the filter.
        {"open in the filter only", {"root", "Garden", "Beds", "North"}, {"root", "  Garden", "    Beds", "      North"}},
        // An open item none of whose children is in the filter shows no children.
        {"children left out", {"root", "Garden-", "Roses", "Kitchen"}, {"root", "  Garden", "  Kitchen"}},
        {"the root closed", {"root-", "Garden", "Roses"}, {"root"}},
        // An item whose parent is not in the filter has no row.
        {"without its parent", {"root", "Kitchen", "Spade"}, {"root", "  Kitchen"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pFilter->Clear();
        Fill(*m_pFilter, c.entries);
        Switch(true);
        EXPECT_TRUE(m_wnd.IsFiltering());
        EXPECT_EQ(Rows(), c.rows);
        ExpectCountsAgree();
        Switch(false);
        EXPECT_FALSE(m_wnd.IsFiltering());
        EXPECT_EQ(Rows(), kWholeTree);
    }
}

TEST_F(SelectorFilterTest, ExpandingWhileFilteringChangesTheFilterNotTheContext)
{
    Fill(*m_pFilter, {"root", "Garden", "Beds-", "North", "Tools", "Spade", "Kitchen-", "Bread"});
    Switch(true);
    ASSERT_EQ(Rows(), (RowList {"root", "  Garden", "    Beds", "    Tools", "      Spade", "  Kitchen"}));
    const int nCalls = m_host.m_nExpandCalls;
    EXPECT_TRUE(m_wnd.Expand(Row(m_pBeds), false));
    EXPECT_GT(m_wnd.Collapse(Row(m_pTools), false), 0);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Beds", "      North", "    Tools", "  Kitchen"}));
    EXPECT_TRUE(m_pFilter->IsExpandedInFilter(m_pBeds->GetID()));
    EXPECT_FALSE(m_pFilter->IsExpandedInFilter(m_pTools->GetID()));
    EXPECT_EQ(m_host.m_nExpandCalls, nCalls) << "the context's states are left as they were";
    EXPECT_TRUE(m_wnd.IsExpanded(m_pBeds->GetID()));
    EXPECT_FALSE(m_wnd.IsExpanded(m_pKitchen->GetID()));

    // Expand all under the root: the filter's bits of the whole subtree.
    m_wnd.SetAllExpanded(0, true);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Beds", "      North", "    Tools", "      Spade", "  Kitchen",
                                "    Bread"}));
    EXPECT_EQ(m_host.m_nExpandCalls, nCalls);

    Switch(false);
    EXPECT_EQ(Rows(), kWholeTree) << "Beds closed and Tools open, as the context has them";
    EXPECT_FALSE(m_wnd.IsExpanded(m_pBeds->GetID()));
    EXPECT_TRUE(m_wnd.IsExpanded(m_pKitchen->GetID()));
}

TEST_F(SelectorFilterTest, AnItemAddedToOrRemovedFromTheFilterComesAndGoes)
{
    Fill(*m_pFilter, {"root", "Garden", "Tools", "Kitchen"});
    Switch(true);
    ASSERT_EQ(Rows(), (RowList {"root", "  Garden", "    Tools", "  Kitchen"}));

    struct Step {
        const char* caption;
        bool bAdd;
        RowList rows;
    };
    const Step steps[] = {
        {"Spade", true, {"root", "  Garden", "    Tools", "      Spade", "  Kitchen"}},
        // Before Tools, whose earlier sibling Beds is left out.
        {"Roses", true, {"root", "  Garden", "    Roses", "    Tools", "      Spade", "  Kitchen"}},
        {"Bread", true, {"root", "  Garden", "    Roses", "    Tools", "      Spade", "  Kitchen", "    Bread"}},
        // Its row goes, with its children's.
        {"Tools", false, {"root", "  Garden", "    Roses", "  Kitchen", "    Bread"}},
        {"Roses", false, {"root", "  Garden", "  Kitchen", "    Bread"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.caption);
        const CQBXID id = ByCaption(step.caption)->GetID();
        if (step.bAdd)
            m_pFilter->AddNode(id);
        else
            m_pFilter->RemoveNode(id);
        EXPECT_EQ(Rows(), step.rows);
        ExpectCountsAgree();
    }
}

TEST_F(SelectorFilterTest, ChangesOfAnotherFilterOrWhileNotFilteringLeaveTheRows)
{
    Fill(*m_pFilter, {"root", "Garden", "Tools"});
    CQBFilter* pOther = m_Doc.GetFilterManager().CreateFilter();
    Fill(*pOther, {"root", "Garden", "Tools"});
    Switch(true);
    const RowList filtered = {"root", "  Garden", "    Tools"};
    ASSERT_EQ(Rows(), filtered);
    pOther->AddNode(m_pSpade->GetID());
    pOther->RemoveNode(m_pTools->GetID());
    EXPECT_EQ(Rows(), filtered);

    Switch(false);
    m_pFilter->RemoveNode(m_pTools->GetID());
    EXPECT_EQ(Rows(), kWholeTree);
}

TEST_F(SelectorFilterTest, TheCurrentItemWhenTheFilterGoesOnAndOff)
{
    Fill(*m_pFilter, {"root", "Garden", "Tools", "Spade", "Kitchen", "Bread"});
    CNodePath path(m_pSpade);
    m_pFilter->SetCurrentNodePath(path);
    m_pContext->SetCurrentNodePath(CNodePath(m_pRoses));
    Switch(true);
    EXPECT_EQ(Current(), "Spade") << "the filter's current item";
    // An item the filter does not hold cannot be made current without force.
    EXPECT_LT(m_wnd.MakeCurrent(m_pRoses->GetID(), false), 0);
    EXPECT_EQ(Current(), "Spade");

    struct OffCase {
        CQBEvent::Type type;
        std::string current;
    };
    const OffCase offs[] = {
        {CQBEvent::ET_FILTER_OFF, "-"},
        {CQBEvent::ET_FILTER_OFF_KEEP_CURRENT, "Bread"},
        {CQBEvent::ET_FILTER_OFF_GO_TO_CONTEXT_CURRENT, "Roses"},
    };
    for (const OffCase& off : offs) {
        SCOPED_TRACE(off.type);
        Switch(true);
        ASSERT_GE(m_wnd.MakeCurrent(m_pBread->GetID(), false), 0);
        Switch(false, off.type);
        EXPECT_EQ(Rows(), kWholeTree);
        EXPECT_EQ(Current(), off.current);
    }

    // A filter whose current item is gone starts at the root.
    m_pFilter->SetCurrentNodePath(CNodePath());
    Switch(true);
    EXPECT_EQ(Current(), "root");
}

TEST_F(SelectorFilterTest, AContextSwitchShowsTheFilterOfAFilteringContext)
{
    Fill(*m_pFilter, {"root", "Kitchen", "Bread"});
    m_pContext->SetFiltering(true);
    {
        CQBEvent begin(&m_Doc, CQBEvent::ET_CONTEXT_SWITCH,
                       std::make_unique<CQBEvIDs>(CQBXID(), m_pContext->GetID()), false, true);
    }
    EXPECT_EQ(Rows(), (RowList {"root", "  Kitchen", "    Bread"}));
    EXPECT_FALSE(m_wnd.HasSearchKey(m_pBread->GetID())) << "filled as ancestors, not as matches";
    CFilterData matched(CFilterData::kExpanded | CFilterData::kMatched);
    m_pFilter->RemoveNode(m_pBread->GetID(), true);
    m_pFilter->AddNode(m_pBread->GetID(), &matched, true);
    EXPECT_TRUE(m_wnd.HasSearchKey(m_pBread->GetID()));
    EXPECT_FALSE(m_wnd.HasSearchKey(m_pSpade->GetID()));
}

TEST_F(SelectorFilterTest, AContextWithoutAFilterGetsOneNamedInIt)
{
    m_pContext->SetFilterID(CQBXID());
    CQBFilter* pMade = m_wnd.GetFilter();
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(m_pContext->GetFilterID(), pMade->GetID());
    EXPECT_EQ(m_wnd.GetFilter(), pMade) << "made once";

    // A context naming a filter the manager lost gets one of that name.
    CQBXID lost;
    lost.Create();
    m_pContext->SetFilterID(lost);
    EXPECT_EQ(m_wnd.GetFilter()->GetID(), lost);
}

}  // namespace
