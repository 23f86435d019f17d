// The arranger on windows of our own: places nearest the host's top-left
// corner to the right of or below the windows placed, one-pixel gaps, the
// lowest bottom as the limit for places below, a window too wide for the
// host at the left edge below all, the items' order within one parent, and
// one window placed among others that keep their places.
#include "widgetkit/WndArranger.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

class CTile : public IArrangedWindow {
public:
    CTile(int width, int height, const void* parent = nullptr, long index = 0)
        : m_rect(0, 0, width, height), m_parent(parent), m_index(index)
    {
    }
    CRect GetTileRect() const override { return m_rect; }
    void SetTileRect(const CRect& rect) override { m_rect = rect; }
    const void* GetItemParent() const override { return m_parent; }
    long GetItemIndex() const override { return m_index; }
    CRect m_rect;

private:
    const void* m_parent;
    long m_index;
};

class CHost : public CWnd {};

class WndArranger : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, WS_POPUP, "", CRect(0, 0, m_width, 400), nullptr, 0));
    }
    int m_width = 250;
    CHost m_host;
    const int m_parentA = 0;
    const int m_parentB = 0;
};

TEST_F(WndArranger, ThreeWindowsForTwoAcrossGoTopLeftRightAndBelow)
{
    CTile a(100, 50, &m_parentA, 0), b(100, 50, &m_parentA, 1), c(100, 50, &m_parentA, 2);
    CWndArranger::WindowList windows{&c, &a, &b};   // the tree's order wins
    CWndArranger arranger;
    ASSERT_TRUE(arranger.ArrangeAll(&m_host, &windows, 10));
    EXPECT_EQ(a.m_rect, CRect(0, 10, 100, 60));
    EXPECT_EQ(b.m_rect, CRect(101, 10, 201, 60));
    EXPECT_EQ(c.m_rect, CRect(0, 61, 100, 111));
}

TEST_F(WndArranger, ATallerNeighbourLetsASmallWindowGoBelowTheFirst)
{
    // b is taller: the place below a lies above the lowest bottom and is
    // nearer than the one right of b.
    CTile a(100, 50, &m_parentA, 0), b(100, 200, &m_parentA, 1), c(60, 40, &m_parentA, 2);
    CWndArranger::WindowList windows{&a, &b, &c};
    CWndArranger arranger;
    ASSERT_TRUE(arranger.ArrangeAll(&m_host, &windows, 0));
    EXPECT_EQ(b.m_rect, CRect(101, 0, 201, 200));
    EXPECT_EQ(c.m_rect, CRect(0, 51, 60, 91));
}

TEST_F(WndArranger, AWindowWiderThanTheHostGoesToTheLeftEdgeBelowAll)
{
    CTile a(100, 50, &m_parentA, 0), wide(400, 30, &m_parentA, 1);
    CWndArranger::WindowList windows{&a, &wide};
    CWndArranger arranger;
    ASSERT_TRUE(arranger.ArrangeAll(&m_host, &windows, 0));
    EXPECT_EQ(wide.m_rect, CRect(0, 51, 400, 81));
}

TEST_F(WndArranger, ItemsOfOtherParentsKeepTheListsOrder)
{
    CTile x(50, 20, &m_parentB, 5), a1(50, 20, &m_parentA, 1), a0(50, 20, &m_parentA, 0), loose(50, 20);
    CWndArranger::WindowList windows{&x, &a1, &a0, &loose};
    EXPECT_FALSE(CWndArranger::NodeOrderLess(&x, &a0));
    EXPECT_FALSE(CWndArranger::NodeOrderLess(&a0, &x));
    EXPECT_TRUE(CWndArranger::NodeOrderLess(&a0, &a1));
    EXPECT_FALSE(CWndArranger::NodeOrderLess(&loose, &loose));
    CWndArranger arranger;
    ASSERT_TRUE(arranger.ArrangeAll(&m_host, &windows, 0));
    // Four across fit: the order across is the order they were placed in.
    EXPECT_EQ(x.m_rect.left, 0);
    EXPECT_EQ(a0.m_rect.left, 51);
    EXPECT_EQ(a1.m_rect.left, 102);
    EXPECT_EQ(loose.m_rect.left, 153);
}

TEST_F(WndArranger, OneWindowIsPlacedAmongOthersThatStay)
{
    CTile a(100, 50, &m_parentA, 0), b(100, 50, &m_parentA, 1), added(100, 50, &m_parentA, 2);
    a.m_rect = CRect(0, 0, 100, 50);
    b.m_rect = CRect(0, 51, 100, 101);   // the user put b below a
    CWndArranger::WindowList windows{&a, &b, &added};
    CWndArranger arranger;
    ASSERT_TRUE(arranger.PlaceWindow(&added, &m_host, &windows, 0));
    EXPECT_EQ(a.m_rect, CRect(0, 0, 100, 50));
    EXPECT_EQ(b.m_rect, CRect(0, 51, 100, 101));
    EXPECT_EQ(added.m_rect, CRect(101, 0, 201, 50));
}

TEST_F(WndArranger, NothingToArrangeIsDoneAndNoHostOrListIsRefused)
{
    CWndArranger::WindowList none;
    CWndArranger arranger;
    EXPECT_TRUE(arranger.ArrangeAll(&m_host, &none, 0));
    EXPECT_FALSE(arranger.ArrangeAll(nullptr, &none, 0));
    EXPECT_FALSE(arranger.ArrangeAll(&m_host, nullptr, 0));
    CTile a(10, 10);
    EXPECT_FALSE(arranger.PlaceWindow(&a, nullptr, &none, 0));
}

struct FreeRow {
    const char* name;
    CRect rect;
    bool free;
};

class WndArrangerFree : public ::testing::TestWithParam<FreeRow> {};

TEST_P(WndArrangerFree, TouchingCounts)
{
    CHost host;
    ASSERT_TRUE(host.CreateEx(0, WS_POPUP, "", CRect(0, 0, 500, 500), nullptr, 0));
    CTile placed(100, 50);
    CWndArranger::WindowList windows{&placed};
    CWndArranger arranger;
    ASSERT_TRUE(arranger.ArrangeAll(&host, &windows, 0));   // (0, 0, 100, 50)
    EXPECT_EQ(arranger.IsFree(GetParam().rect), GetParam().free);
}

INSTANTIATE_TEST_SUITE_P(Rows, WndArrangerFree,
                         ::testing::Values(FreeRow{"Overlapping", CRect(50, 20, 150, 70), false},
                                           FreeRow{"TouchingTheRightEdge", CRect(100, 0, 150, 50), false},
                                           FreeRow{"OnePixelRight", CRect(101, 0, 150, 50), true},
                                           FreeRow{"TouchingTheBottom", CRect(0, 50, 100, 80), false},
                                           FreeRow{"OnePixelBelow", CRect(0, 51, 100, 80), true}),
                         RowName<FreeRow>);

}  // namespace
