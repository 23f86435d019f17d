// The splitter window without a face: the shapes it takes, where it lays
// its panes (the last one taking the rest, one under its minimum hidden),
// each pane told its size, a sash set by the program, and the panes'
// commands going on to the splitter's parent.
#include "platform/ui/splitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CPane : public CWnd {
public:
    int m_cx = -1;

protected:
    void OnSize(UINT, int cx, int) override { m_cx = cx; }
};

class CCommandParent : public CWnd {
public:
    std::vector<UINT> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class Splitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, WS_POPUP, "", CRect(0, 0, 500, 200), nullptr, 0));
    }
    void TearDown() override { m_parent.DestroyWindow(); }
    void MakePanes(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(m_panes[i].CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 1, 1), &m_splitter,
                                            static_cast<UINT>(m_splitter.IdFromRowCol(0, i))));
    }
    CRect Place(int i) const
    {
        CRect rect;
        m_panes[i].GetWindowRect(&rect);
        m_splitter.ScreenToClient(&rect);
        return rect;
    }

    CCommandParent m_parent;
    CSplitterWnd m_splitter;
    CPane m_panes[3];
};

TEST_F(Splitter, TakesOneRowOrOneColumnOfPanesOnly)
{
    struct Row {
        int rows;
        int cols;
        bool made;
    };
    for (const Row row : {Row{1, 2, true}, Row{3, 1, true}, Row{1, 1, true}, Row{2, 2, false}, Row{0, 2, false},
                          Row{1, CSplitterWnd::kMaxPanes + 1, false}}) {
        CSplitterWnd splitter;
        EXPECT_EQ(splitter.CreateStatic(&m_parent, row.rows, row.cols) != FALSE, row.made)
            << row.rows << " x " << row.cols;
        if (row.made) {
            CRect rect;
            splitter.GetClientRect(&rect);
            EXPECT_EQ(rect.Width(), 500);
            EXPECT_EQ(splitter.GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
        }
        splitter.DestroyWindow();
    }
}

TEST_F(Splitter, LaysThePanesOutByTheirSizesTheLastTakingTheRest)
{
    struct Row {
        int ideal0, min0, ideal1, min1;
        int width0, width1, width2;
    };
    const int sash = CSplitterWnd::kSashWidth;
    const Row rows[] = {
        {100, 0, 150, 0, 100, 150, 500 - 250 - 2 * sash},
        // Under its minimum a pane is hidden; the others keep their sizes.
        {100, 120, 150, 0, 0, 150, 500 - 150 - 2 * sash},
        // Wider than the window: the next ones get nothing.
        {600, 0, 150, 0, 500 - 2 * sash, 0, 0},
    };
    ASSERT_TRUE(m_splitter.CreateStatic(&m_parent, 1, 3));
    MakePanes(3);
    for (const Row& row : rows) {
        m_splitter.SetColumnInfo(0, row.ideal0, row.min0);
        m_splitter.SetColumnInfo(1, row.ideal1, row.min1);
        m_splitter.RecalcLayout();
        const int widths[] = {row.width0, row.width1, row.width2};
        int left = 0;
        for (int i = 0; i < 3; ++i) {
            int cur = -1, min = -1;
            m_splitter.GetColumnInfo(i, cur, min);
            EXPECT_EQ(cur, widths[i]) << "column " << i << " of ideal " << row.ideal0;
            EXPECT_EQ(Place(i), CRect(left, 0, left + widths[i], 200)) << "column " << i;
            EXPECT_EQ(m_panes[i].m_cx, widths[i]) << "column " << i;
            left += widths[i] + sash;
        }
    }
    EXPECT_EQ(m_splitter.GetPane(0, 1), &m_panes[1]);
    EXPECT_EQ(m_splitter.GetPane(1, 0), nullptr);
    EXPECT_EQ(m_splitter.GetPane(0, 3), nullptr);
}

TEST_F(Splitter, ASashSetByTheProgramMovesThePanesAndAWiderWindowKeepsIt)
{
    ASSERT_TRUE(m_splitter.CreateStatic(&m_parent, 1, 2));
    MakePanes(2);
    m_splitter.SetColumnInfo(0, 100, 0);
    m_splitter.RecalcLayout();
    m_splitter.TrackColumnSize(320, 0);
    EXPECT_EQ(Place(0).Width(), 320);
    EXPECT_EQ(Place(1).left, 320 + CSplitterWnd::kSashWidth);
    // The sash after the last pane is none: nothing moves.
    m_splitter.TrackColumnSize(50, 1);
    EXPECT_EQ(Place(0).Width(), 320);
    m_splitter.MoveWindow(0, 0, 700, 200, FALSE);
    m_splitter.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 200));
    EXPECT_EQ(Place(0).Width(), 320);
    EXPECT_EQ(m_panes[1].m_cx, 700 - 320 - CSplitterWnd::kSashWidth);
}

TEST_F(Splitter, APanesCommandGoesOnToTheSplittersParent)
{
    ASSERT_TRUE(m_splitter.CreateStatic(&m_parent, 1, 2));
    MakePanes(1);
    m_splitter.SendMessage(WM_COMMAND, MAKEWPARAM(4711, 0), reinterpret_cast<LPARAM>(m_panes[0].GetSafeHwnd()));
    EXPECT_EQ(m_parent.m_commands, std::vector<UINT>{4711});
}

}  // namespace
