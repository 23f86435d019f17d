// The list control's label editing (what ends an edit, what the parent
// hears and decides) and its report of changed item states.
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/listctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hears the label edits as "begin:row:text" and "end:row:text" ("end:row:-"
// for a cancelled one) and the state changes as "changed:row:old>new";
// answers as a test asks.
class CLabelParent : public CWnd {
public:
    // Tests compare this list as a whole, so an extra, missing or reordered notification fails
    // them, not just a wrong text.
    std::vector<std::string> m_heard;
    // 0 lets the edit open; any other value makes EditLabel return null.
    LRESULT m_nBeginAnswer = 0;
    LRESULT m_nEndAnswer = TRUE;
    std::string m_sReplaceAtBegin;
    // Not owned. It is used only when m_sReplaceAtBegin is not empty, and SetUp sets it before any
    // test body runs.
    CListCtrl* m_pList = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        // Both pointers view the same lParam. NMLVDISPINFO begins with an NMHDR, so the code can
        // be read first, and info is used only under the two label codes.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
        switch (header->code) {
        case LVN_BEGINLABELEDIT:
            m_heard.push_back("begin:" + std::to_string(info->item.iItem) + ":" + info->item.pszText);
            // The edit control must already exist while the parent hears the beginning, or there
            // would be nothing here whose text could be replaced.
            if (!m_sReplaceAtBegin.empty() && m_pList->GetEditControl())
                m_pList->GetEditControl()->SetWindowText(m_sReplaceAtBegin);
            return m_nBeginAnswer;
        case LVN_ENDLABELEDIT:
            m_heard.push_back("end:" + std::to_string(info->item.iItem) + ":" +
                              (info->item.pszText ? info->item.pszText : "-"));
            return m_nEndAnswer;
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The states are written as decimal bit masks: focused is 1, selected is 2, so a row
            // with both reads 3.
            m_heard.push_back("changed:" + std::to_string(change->iItem) + ":" + std::to_string(change->uOldState) +
                              ">" + std::to_string(change->uNewState));
            return 0;
        }
        default: return 0;
        }
    }
};

class ListLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // windows without checking them again.
        ASSERT_TRUE(m_parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_list.CreateEx(0, WS_CHILD | LVS_REPORT | LVS_EDITLABELS, "", CRect(0, 0, 200, 150), &m_parent, 244));
        ASSERT_TRUE(m_other.CreateEx(0, WS_CHILD, "", CRect(0, 160, 100, 180), &m_parent, 5));
        m_parent.m_pList = &m_list;
        m_list.InsertColumn(0, "E-mail Address", LVCFMT_LEFT, 180);
        m_list.InsertItem(0, "ann@example.org");
        m_list.InsertItem(1, "bo@example.org");
    }
    // An edit must be open, as the pointer is not checked. The key may end the edit during the
    // call, so callers ask the list again for its edit control afterwards.
    void Press(UINT key) { m_list.GetEditControl()->SendMessage(WM_KEYDOWN, key, 0); }

    // Members are destroyed in reverse order, so declaring the parent first makes it outlive its
    // two children.
    CLabelParent m_parent;
    CListCtrl m_list;
    CEdit m_other;
};

// How an edit of row 1 ends, typed "cy@example.org", and whether the row
// takes it: Return and the focus going elsewhere keep the text, Escape and
// a parent that does not take it leave the row.
struct EndRow {
    const char* name;
    int how;   // 0 Return, 1 Escape, 2 the focus moves away, 3 CancelEditLabel
    LRESULT answer;
    // Only the second entry expected in m_heard; the first, the beginning of the edit on row 1, is
    // the same for every row of the table.
    const char* heard;
    const char* label;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ListLabelEnds : public ListLabels, public ::testing::WithParamInterface<EndRow> {};

TEST_P(ListLabelEnds, TheParentHearsTheEndAndDecides)
{
    const EndRow& row = GetParam();
    m_parent.m_nEndAnswer = row.answer;
    CEdit* edit = m_list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "bo@example.org");
    EXPECT_EQ(CWnd::GetFocus(), edit);
    CRect place, cell;
    edit->GetWindowRect(&place);
    // GetSubItemRect answers in the list's client coordinates and GetWindowRect in screen
    // coordinates, so the cell has to be converted before the two can be compared.
    m_list.GetSubItemRect(1, 0, LVIR_BOUNDS, cell);
    m_list.ClientToScreen(&cell);
    EXPECT_EQ(place, cell) << "over the row's first cell";
    edit->SetWindowText("cy@example.org");
    switch (row.how) {
    case 0: Press(VK_RETURN); break;
    case 1: Press(VK_ESCAPE); break;
    case 2:
        // As the face tells a window that loses the focus.
        m_other.SetFocus();
        // The message is sent by hand, with the window that gains the focus in wParam.
        edit->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_other.GetSafeHwnd()), 0);
        break;
    default: m_list.CancelEditLabel(); break;
    }
    EXPECT_EQ(m_list.GetEditControl(), nullptr);
    // The exact list also shows that each way of ending tells the parent once, not a second time
    // when the edit control goes away.
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::string>{"begin:1:bo@example.org", row.heard}));
    EXPECT_EQ(m_list.GetItemText(1, 0), row.label);
    EXPECT_EQ(m_list.GetItemText(0, 0), "ann@example.org");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListLabelEnds,
    ::testing::Values(EndRow{"ReturnKeepsTheText", 0, TRUE, "end:1:cy@example.org", "cy@example.org"},
                      EndRow{"EscapeCancels", 1, TRUE, "end:1:-", "bo@example.org"},
                      EndRow{"LeavingKeepsTheText", 2, TRUE, "end:1:cy@example.org", "cy@example.org"},
                      EndRow{"CancelEditLabelCancels", 3, TRUE, "end:1:-", "bo@example.org"},
                      EndRow{"AParentThatDoesNotTakeItLeavesTheRow", 0, FALSE, "end:1:cy@example.org",
                             "bo@example.org"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListLabels, TheParentMayRefuseTheEditOrChangeItsText)
{
    m_parent.m_nBeginAnswer = 1;
    EXPECT_EQ(m_list.EditLabel(0), nullptr);
    EXPECT_EQ(m_list.GetEditControl(), nullptr);
    // The list holds rows 0 and 1 only. The parent is not asked about row 7, which is why no
    // "begin:7" stands in the list checked below.
    EXPECT_EQ(m_list.EditLabel(7), nullptr) << "no such row";
    m_parent.m_nBeginAnswer = 0;
    m_parent.m_sReplaceAtBegin = "ann";
    CEdit* edit = m_list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "ann");
    // Another edit ends the first one with its text.
    m_parent.m_sReplaceAtBegin.clear();
    // No key is pressed for row 0. Opening row 1 ends that edit first, and since m_nEndAnswer is
    // still TRUE, "ann" becomes the label.
    ASSERT_NE(m_list.EditLabel(1), nullptr);
    EXPECT_EQ(m_list.GetItemText(0, 0), "ann");
    // The first beginning is the refused one and has no end of its own. "end:0" comes before
    // "begin:1", so two edits never overlap for the parent.
    EXPECT_EQ(m_parent.m_heard,
              (std::vector<std::string>{"begin:0:ann@example.org", "begin:0:ann@example.org", "end:0:ann",
                                        "begin:1:bo@example.org"}));
}

TEST_F(ListLabels, F2EditsTheFocusedRowOnlyWhereLabelsAreEditable)
{
    m_list.SetItemState(1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    m_list.SendMessage(WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(m_list.GetEditControl(), nullptr);
    EXPECT_EQ(m_list.GetEditControl()->GetWindowText(), "bo@example.org");
    // The first edit has to be gone before the second key press, or the null check at the end
    // would be looking at a leftover edit.
    m_list.CancelEditLabel();
    m_list.ModifyStyle(LVS_EDITLABELS, 0);
    m_list.SendMessage(WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(m_list.GetEditControl(), nullptr);
}

TEST_F(ListLabels, ChangedStatesAreToldRowByRow)
{
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);   // no change
    m_list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);      // the focus moves
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    // Row 0 gains both bits (0>3), and setting the selection again reports nothing. Moving the
    // focus tells the loser first (3>2), then the new row (0>1). Row -1 stands for all rows, yet
    // only row 0 had the selected bit to lose (2>0), so row 1 is not reported.
    EXPECT_EQ(m_parent.m_heard, (std::vector<std::string>{"changed:0:0>3", "changed:0:3>2", "changed:1:0>1",
                                                          "changed:0:2>0"}));
}

}  // namespace
