// The tree control: where items go and how they relate, what deleting does
// to the selection, check boxes by state image, what the user's clicks and
// keys do and what the parent hears of them (and may refuse), scrolling,
// and what a painted row shows.
#include "platform/ui/treectrl.h"

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/sysmetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(x, y));
}

// What a tree's parent hears, as "code:item text" lines; it refuses the
// changes a test asks it to.
class CTreeParent : public CWnd {
public:
    std::vector<std::string> m_heard;
    bool m_bRefuseSelection = false;
    bool m_bRefuseExpansion = false;
    CTreeCtrl* m_pTree = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        auto text = [this](HTREEITEM item) { return item ? m_pTree->GetItemText(item) : std::string("-"); };
        const auto* view = reinterpret_cast<const NMTREEVIEW*>(lParam);
        switch (header->code) {
        case TVN_SELCHANGING:
            m_heard.push_back("selchanging:" + text(view->itemNew.hItem) + " by " + std::to_string(view->action));
            return m_bRefuseSelection ? 1 : 0;
        case TVN_SELCHANGED:
            m_heard.push_back("selchanged:" + text(view->itemOld.hItem) + ">" + text(view->itemNew.hItem));
            return 0;
        case TVN_ITEMEXPANDING:
            m_heard.push_back(std::string(view->action == TVE_EXPAND ? "expanding:" : "collapsing:") +
                              text(view->itemNew.hItem));
            return m_bRefuseExpansion ? 1 : 0;
        case TVN_ITEMEXPANDED: m_heard.push_back("expanded:" + text(view->itemNew.hItem)); return 0;
        case TVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<const NMTVITEMCHANGE*>(lParam);
            m_heard.push_back("checked:" + text(change->hItem) + "=" +
                              std::to_string((change->uStateNew & TVIS_STATEIMAGEMASK) >> 12));
            return 0;
        }
        case NM_CLICK: m_heard.push_back("click"); return 0;
        case NM_DBLCLK: m_heard.push_back("dblclick"); return 0;
        case TVN_KEYDOWN: return 0;
        default: return 0;
        }
    }
};

// A tree of a parent "Mail" with "Inbox" and "Sent", and "Notes", in a
// window 200 by 85 (five rows).
class TreeCtrl : public ::testing::Test {
public:
    void Make(DWORD style)
    {
        ASSERT_TRUE(m_parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_tree.CreateEx(0, WS_CHILD | style, "", CRect(0, 0, 200, 5 * CTreeCtrl::kRowHeight), &m_parent,
                                    314));
        m_parent.m_pTree = &m_tree;
        m_mail = m_tree.InsertItem("Mail");
        m_notes = m_tree.InsertItem("Notes");
        m_inbox = m_tree.InsertItem("Inbox", m_mail);
        m_sent = m_tree.InsertItem("Sent", m_mail);
    }
    void SetUp() override { Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES); }
    // The point inside a row's part: its button, its check box, its text.
    CPoint OnText(HTREEITEM item) const
    {
        CRect row;
        EXPECT_TRUE(m_tree.GetItemRect(item, &row, TRUE));
        return CPoint(row.left + CTreeCtrl::kBoxSize + 10, row.top + 5);
    }
    CPoint OnBox(HTREEITEM item) const
    {
        CRect row;
        EXPECT_TRUE(m_tree.GetItemRect(item, &row, TRUE));
        return CPoint(row.left + 4, row.top + 8);
    }
    CPoint OnButton(HTREEITEM item) const
    {
        CRect row;
        EXPECT_TRUE(m_tree.GetItemRect(item, &row, TRUE));
        return CPoint(row.left - 8, row.top + 8);
    }
    void Click(CPoint point) { m_tree.SendMessage(WM_LBUTTONDOWN, 0, PointParam(point.x, point.y)); }
    void Key(UINT key) { m_tree.SendMessage(WM_KEYDOWN, key, 0); }
    std::vector<std::string> Children(HTREEITEM parent) const
    {
        std::vector<std::string> texts;
        for (HTREEITEM i = m_tree.GetChildItem(parent); i; i = m_tree.GetNextSiblingItem(i))
            texts.push_back(m_tree.GetItemText(i));
        return texts;
    }

    CTreeParent m_parent;
    CTreeCtrl m_tree;
    HTREEITEM m_mail = nullptr, m_notes = nullptr, m_inbox = nullptr, m_sent = nullptr;
};

TEST_F(TreeCtrl, ItemsGoWhereTheInsertionSaysAndKnowTheirRelations)
{
    EXPECT_NE(m_tree.InsertItem("Drafts", m_mail, TVI_FIRST), nullptr);
    EXPECT_NE(m_tree.InsertItem("Outbox", m_mail, m_inbox), nullptr);
    EXPECT_NE(m_tree.InsertItem("archive", m_mail, TVI_SORT), nullptr);
    EXPECT_EQ(Children(m_mail), (std::vector<std::string>{"archive", "Drafts", "Inbox", "Outbox", "Sent"}));
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"Mail", "Notes"}));
    EXPECT_EQ(m_tree.InsertItem("x", m_mail, m_notes), nullptr) << "the sibling to follow is not the parent's child";
    CTreeCtrl other;
    HTREEITEM foreign = other.InsertItem("elsewhere");
    EXPECT_EQ(m_tree.InsertItem("x", foreign), nullptr) << "a parent of another tree";
    EXPECT_EQ(m_tree.GetItemText(foreign), "");
    EXPECT_EQ(m_tree.GetCount(), 7u);

    EXPECT_EQ(m_tree.GetRootItem(), m_mail);
    EXPECT_EQ(m_tree.GetParentItem(m_sent), m_mail);
    EXPECT_EQ(m_tree.GetParentItem(m_mail), nullptr);
    EXPECT_EQ(m_tree.GetPrevSiblingItem(m_notes), m_mail);
    EXPECT_EQ(m_tree.GetNextSiblingItem(m_notes), nullptr);
    EXPECT_EQ(m_tree.GetPrevSiblingItem(m_mail), nullptr);
    EXPECT_TRUE(m_tree.ItemHasChildren(m_mail));
    EXPECT_FALSE(m_tree.ItemHasChildren(m_notes));
    EXPECT_EQ(m_tree.GetNextItem(m_inbox, TVGN_PARENT), m_mail);

    // Visible rows follow the expansion.
    EXPECT_EQ(m_tree.GetNextVisibleItem(m_mail), m_notes);
    EXPECT_EQ(m_tree.GetNextVisibleItem(m_inbox), nullptr) << "under a collapsed item";
    EXPECT_TRUE(m_tree.Expand(m_mail, TVE_EXPAND));
    EXPECT_NE(m_tree.GetItemState(m_mail, TVIS_EXPANDED), 0u);
    EXPECT_EQ(m_tree.GetNextItem(nullptr, TVGN_LASTVISIBLE), m_notes);
    EXPECT_FALSE(m_tree.Expand(m_notes, TVE_EXPAND)) << "no children";

    EXPECT_TRUE(m_tree.DeleteItem(m_mail));
    EXPECT_EQ(m_tree.GetCount(), 1u) << "the item and all below it";
    EXPECT_EQ(m_tree.GetItemText(m_inbox), "") << "a deleted handle is no item";
    EXPECT_FALSE(m_tree.DeleteItem(m_inbox));
    EXPECT_TRUE(m_tree.DeleteAllItems());
    EXPECT_EQ(m_tree.GetRootItem(), nullptr);
}

TEST_F(TreeCtrl, ChecksAreStateImagesTheUserTogglesByClickOrSpace)
{
    EXPECT_EQ(m_tree.GetItemState(m_notes, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << "starts unchecked";
    EXPECT_FALSE(m_tree.GetCheck(m_notes));
    EXPECT_TRUE(m_tree.SetCheck(m_notes, TRUE));
    EXPECT_TRUE(m_tree.GetCheck(m_notes));
    EXPECT_EQ(m_tree.GetItemState(m_notes, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_TRUE(m_parent.m_heard.empty()) << "a programmatic check is not told";

    Click(OnBox(m_notes));
    EXPECT_FALSE(m_tree.GetCheck(m_notes));
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr) << "a click on the box does not select";
    Click(OnText(m_mail));
    Key(VK_SPACE);
    EXPECT_TRUE(m_tree.GetCheck(m_mail));
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::string>{"checked:Notes=1", "click", "selchanging:Mail by 1",
                                                          "selchanged:->Mail", "click", "checked:Mail=2"}));

    // Without the style there are no boxes to click.
    CTreeCtrl plain;
    ASSERT_TRUE(plain.CreateEx(0, WS_CHILD, "", CRect(0, 0, 100, 50), &m_parent, 5));
    HTREEITEM item = plain.InsertItem("plain");
    EXPECT_EQ(plain.GetItemState(item, TVIS_STATEIMAGEMASK), 0u);
    UINT where = 0;
    EXPECT_EQ(plain.HitTest(CPoint(30, 5), &where), item);
    EXPECT_EQ(where, TVHT_ONITEMLABEL);
}

TEST_F(TreeCtrl, TheSelectionIsToldAndMayBeRefused)
{
    EXPECT_TRUE(m_tree.SelectItem(m_sent));
    EXPECT_EQ(m_tree.GetSelectedItem(), m_sent);
    EXPECT_NE(m_tree.GetItemState(m_mail, TVIS_EXPANDED), 0u) << "the selected item is brought into sight";
    EXPECT_NE(m_tree.GetItemState(m_sent, TVIS_SELECTED), 0u);
    EXPECT_EQ(m_tree.GetItemState(m_inbox, TVIS_SELECTED), 0u);
    m_parent.m_bRefuseSelection = true;
    Click(OnText(m_notes));
    EXPECT_EQ(m_tree.GetSelectedItem(), m_sent) << "the parent refused";
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::string>{"selchanging:Sent by 0", "selchanged:->Sent",
                                                          "selchanging:Notes by 1", "click"}));
    m_parent.m_bRefuseSelection = false;
    EXPECT_TRUE(m_tree.SetItemState(m_inbox, TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(m_tree.GetSelectedItem(), m_inbox);
}

// Deleting the selected item selects its next sibling, else the one before,
// else its parent; a deletion above the selection takes it along.
TEST_F(TreeCtrl, DeletingTheSelectionMovesItToANeighbour)
{
    struct Row {
        const char* what;
        HTREEITEM TreeCtrl::*selected;
        HTREEITEM TreeCtrl::*deleted;
        const char* after;
    };
    const Row rows[] = {
        {"next sibling", &TreeCtrl::m_inbox, &TreeCtrl::m_inbox, "Sent"},
        {"sibling before", &TreeCtrl::m_sent, &TreeCtrl::m_sent, "Inbox"},
        {"an ancestor deleted", &TreeCtrl::m_sent, &TreeCtrl::m_mail, "Notes"},
        {"another item deleted", &TreeCtrl::m_sent, &TreeCtrl::m_inbox, "Sent"},
    };
    for (const Row& row : rows) {
        m_tree.DeleteAllItems();
        m_mail = m_tree.InsertItem("Mail");
        m_notes = m_tree.InsertItem("Notes");
        m_inbox = m_tree.InsertItem("Inbox", m_mail);
        m_sent = m_tree.InsertItem("Sent", m_mail);
        m_tree.SelectItem(this->*row.selected);
        m_parent.m_heard.clear();
        EXPECT_TRUE(m_tree.DeleteItem(this->*row.deleted)) << row.what;
        EXPECT_EQ(m_tree.GetItemText(m_tree.GetSelectedItem()), row.after) << row.what;
    }
    // The only child goes: its parent is selected.
    HTREEITEM only = m_tree.InsertItem("only", m_notes);
    m_tree.SelectItem(only);
    m_tree.DeleteItem(only);
    EXPECT_EQ(m_tree.GetSelectedItem(), m_notes);
}

TEST_F(TreeCtrl, TheUserExpandsAndCollapsesByButtonDoubleClickAndArrows)
{
    Click(OnButton(m_mail));
    EXPECT_NE(m_tree.GetItemState(m_mail, TVIS_EXPANDED), 0u);
    m_tree.SendMessage(WM_LBUTTONDBLCLK, 0, PointParam(OnText(m_mail).x, OnText(m_mail).y));
    EXPECT_EQ(m_tree.GetItemState(m_mail, TVIS_EXPANDED), 0u);
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::string>{"expanding:Mail", "expanded:Mail", "click", "collapsing:Mail",
                                                          "expanded:Mail", "dblclick"}));
    m_parent.m_bRefuseExpansion = true;
    Click(OnButton(m_mail));
    EXPECT_EQ(m_tree.GetItemState(m_mail, TVIS_EXPANDED), 0u) << "the parent refused";
    m_parent.m_bRefuseExpansion = false;

    // The keys walk the rows shown: Right opens, then goes in; Left comes
    // out, then closes.
    m_tree.SelectItem(m_mail);
    struct Press {
        UINT key;
        const char* selected;
        bool mailOpen;
    };
    const Press presses[] = {
        {VK_RIGHT, "Mail", true},  {VK_RIGHT, "Inbox", true}, {VK_DOWN, "Sent", true},  {VK_DOWN, "Notes", true},
        {VK_DOWN, "Notes", true},  {VK_HOME, "Mail", true},   {VK_END, "Notes", true},  {VK_UP, "Sent", true},
        {VK_LEFT, "Mail", true},   {VK_LEFT, "Mail", false},  {VK_DOWN, "Notes", false},
    };
    for (const Press& press : presses) {
        Key(press.key);
        EXPECT_EQ(m_tree.GetItemText(m_tree.GetSelectedItem()), press.selected) << press.key;
        EXPECT_EQ(m_tree.GetItemState(m_mail, TVIS_EXPANDED) != 0, press.mailOpen) << press.key;
    }
    // Collapsing over the selection brings it up to the collapsed item.
    m_tree.SelectItem(m_sent);
    EXPECT_TRUE(m_tree.Expand(m_mail, TVE_COLLAPSE));
    EXPECT_EQ(m_tree.GetSelectedItem(), m_mail);
}

TEST(TreeCtrlScroll, TheRowsScrollToKeepTheSelectionInSight)
{
    CTreeParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
    CTreeCtrl tree;
    parent.m_pTree = &tree;
    ASSERT_TRUE(tree.CreateEx(0, WS_CHILD, "", CRect(0, 0, 200, 4 * CTreeCtrl::kRowHeight), &parent, 1));
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 20; ++i)
        items.push_back(tree.InsertItem(("row " + std::to_string(i)).c_str()));
    EXPECT_EQ(tree.GetVisibleCount(), 4u);
    EXPECT_NE(tree.GetStyle() & WS_VSCROLL, 0u);
    tree.SelectItem(items[10]);
    EXPECT_EQ(tree.GetTopIndex(), 7) << "the selected row is the last one in sight";
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[7]);
    tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(tree.GetTopIndex(), 16) << "the last page stays full";
    CRect place;
    EXPECT_TRUE(tree.GetItemRect(items[17], &place, FALSE));
    EXPECT_EQ(place.top, CTreeCtrl::kRowHeight);
    EXPECT_EQ(tree.HitTest(CPoint(40, CTreeCtrl::kRowHeight + 3)), items[17]);
    tree.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(tree.GetTopIndex(), 0);
    for (int i = 15; i < 20; ++i)
        tree.DeleteItem(items[static_cast<size_t>(i)]);
    tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(tree.GetTopIndex(), 11);
}

// What the painted rows show: a tick in a checked box only, and the
// selected row in the highlight colour while the tree has the focus.
TEST_F(TreeCtrl, PaintedRowsShowTheChecksAndTheSelection)
{
    m_tree.SetCheck(m_notes, TRUE);
    m_tree.SelectItem(m_notes);
    m_tree.SetFocus();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 85);
    HGDIOBJ old = SelectObject(dc, bitmap);
    m_tree.Paint(dc);
    auto inkInBox = [&](HTREEITEM item) {
        const CPoint box = OnBox(item);
        int ink = 0;
        for (int y = box.y - 4; y < box.y + 4; ++y)
            for (int x = box.x - 2; x < box.x + 6; ++x)
                ink += GetRValue(GetPixel(dc, x, y)) < 100 ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkInBox(m_notes), 6) << "a tick";
    EXPECT_EQ(inkInBox(m_mail), 0) << "an empty box";
    const CPoint text = OnText(m_notes);
    EXPECT_EQ(GetPixel(dc, text.x - 6, text.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(GetPixel(dc, OnText(m_mail).x - 6, OnText(m_mail).y), GetSysColor(COLOR_HIGHLIGHT));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(TreeCtrlTemplate, ADialogTemplateMakesATreeControl)
{
    std::unique_ptr<CWnd> made = ui::MakeControl("SysTreeView32");
    EXPECT_NE(dynamic_cast<CTreeCtrl*>(made.get()), nullptr);
}

}  // namespace
