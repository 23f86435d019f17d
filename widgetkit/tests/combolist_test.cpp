// CComboList headless: sorted order, the default mark, renaming that keeps
// the renamed element selected, and where each element ended up.
#include "foundation/QBXException.h"
#include "widgetkit/ComboList.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "Parent", CRect(0, 0, 300, 300), nullptr, 0); }
};

class ComboList : public ::testing::Test {
protected:
    // ASSERT_TRUE in SetUp keeps the test body from running on a list without a window.
    void SetUp() override { ASSERT_TRUE(m_list.Create(CRect(0, 0, 200, 150), &m_parent, 5)); }
    void Add(int id, const char* text) { m_list.Add(new CComboListElem(id, text)); }
    // Gives each row as displayed, so the default row ends in " (Default)"; GetStringAt gives the
    // text without the mark.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_list.GetCount(); ++i) {
            std::string text;
            m_list.GetAsString(i, text);
            rows.push_back(text);
        }
        return rows;
    }
    // Declared before the list, so it is destroyed after its child.
    CParent m_parent;
    CComboList m_list;
};

TEST_F(ComboList, IsASortedFixedHeightListWithASunkenEdge)
{
    // Every bit of the mask must be set; further style bits are allowed.
    EXPECT_EQ(m_list.GetStyle() & 0x10230103u, 0x10230103u);
    EXPECT_TRUE(m_list.GetStyle() & LBS_OWNERDRAWFIXED);
    EXPECT_TRUE(m_list.GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(m_list.GetItemHeight(0), m_list.MeasureString("pf") + 4);
}

TEST_F(ComboList, AddedElementsSortWithoutRegardToCase)
{
    Add(0, "beta");
    Add(1, "Alpha");
    Add(2, "gamma");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // The id belongs to the element, not the row: Alpha was added second with id 1 and sorts to
    // row 0.
    EXPECT_EQ(m_list.GetItem(0)->m_nID, 1);
}

TEST_F(ComboList, SettingTheDefaultRowAgainClearsIt)
{
    Add(0, "one");
    Add(1, "two");
    EXPECT_EQ(m_list.GetDefault(), -1);
    m_list.SetDefault(1);
    EXPECT_EQ(m_list.GetDefault(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"one", "two (Default)"}));
    EXPECT_EQ(m_list.GetStringAt(1), "two");
    // Choosing another row moves the mark; only choosing the same row again clears it.
    m_list.SetDefault(0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"one (Default)", "two"}));
    m_list.SetDefault(0);
    EXPECT_EQ(m_list.GetDefault(), -1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ComboList, RenamedElementStaysSelectedInItsNewRow)
{
    m_list.SetSort(true);
    Add(0, "apple");
    Add(1, "banana");
    Add(2, "cherry");
    m_list.SetCurSel(0);
    EXPECT_TRUE(m_list.SetStringAt(0, "date"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"banana", "cherry", "date"}));
    // Asks the CListBox base directly for the selected row. "date" moved from row 0 to row 2 and
    // took the selection along.
    EXPECT_EQ(m_list.CListBox::GetCurSel(), 2);
    EXPECT_EQ(m_list.GetItem(2)->m_nID, 0);

    // One row placed again alone; the selection follows its element.
    m_list.GetItem(0)->m_strText = "zucchini";
    m_list.SetCurSel(0);
    // Changing m_strText directly does not move the row. Sort(0) does: "zucchini" goes from row 0
    // to row 2.
    m_list.Sort(0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"cherry", "date", "zucchini"}));
    EXPECT_EQ(m_list.CListBox::GetCurSel(), 2);
}

TEST_F(ComboList, ListSortsAgainOnlyWithTheSortFlag)
{
    // The sorted list box places added rows; sorting again happens only
    // with the flag, and turning it on sorts at once.
    Add(0, "b");
    Add(1, "a");
    m_list.GetItem(0)->m_strText = "c";
    // The rows are "c" and "b" now, and without the flag this call leaves them so.
    m_list.Sort(-1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c", "b"}));
    m_list.SetSort(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(ComboList, RearrangeComboGivesEachElementsRow)
{
    m_list.SetSort(true);
    Add(2, "a");
    Add(0, "b");
    Add(1, "c");
    std::vector<int> rows;
    // The result is indexed by id and holds rows: id 0 is "b" in row 1, id 1 is "c" in row 2, id 2
    // is "a" in row 0.
    m_list.RearrangeCombo(3, rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 0}));
    Add(-1, "d");
    m_list.RearrangeCombo(4, rows);
    // The element with id -1 gets no slot, and slot 3, whose id no element has, stays -1.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 0, -1}));
    // A size of 2 has no slot for id 2, so the call throws.
    EXPECT_THROW(m_list.RearrangeCombo(2, rows), CQBXException);
}

TEST_F(ComboList, IndexesOutsideTheRowsGiveNothing)
{
    testsupport::CExpectedAssertions provoked({"!\"bInRange\""});   // on purpose
    Add(0, "only");
    EXPECT_EQ(m_list.GetItem(3), nullptr);
    EXPECT_EQ(m_list.GetStringAt(-1), "");
    // Starts filled to show that a bad index empties the text and does not leave it alone.
    std::string text = "x";
    m_list.GetAsString(9, text);
    EXPECT_EQ(text, "");
    // Returns true even for a row that does not exist, and changes nothing.
    EXPECT_TRUE(m_list.SetStringAt(4, "nothing"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"only"});
}

}  // namespace
