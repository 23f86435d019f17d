// The property list driven by its messages, headless: rows of groups and
// sub-items placed and hit, choices made through the drop-down list and
// by double clicks, texts typed and taken or refused, a change the parent
// takes back shown again, keys that move and fold, and the focus leaving
// the in-place edit.
#include "platform/ui/keyboard.h"
#include "platform/ui/proplist.h"
#include "platform/ui/tooltip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP | WS_VISIBLE, "Parent", CRect(0, 0, 400, 500), nullptr, 0); }
    struct Change {
        UINT id;
        CBCGPProp* prop;
        std::string shown;
    };
    std::vector<Change> m_changes;
    // The parent takes the change back, as a handler that refuses it does.
    CBCGPProp* m_pRefuse = nullptr;
    _variant_t m_refusedValue;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == BCGM_PROPERTY_CHANGED) {
            auto* prop = reinterpret_cast<CBCGPProp*>(lParam);
            m_changes.push_back({static_cast<UINT>(wParam), prop, prop->FormatProperty()});
            if (prop == m_pRefuse) {
                prop->SetValue(m_refusedValue);
                return static_cast<LRESULT>(-1);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void Pump()
{
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&message);
}

class PropList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_VISIBLE, CRect(0, 0, 300, 400), &m_parent, 1));
        m_list.EnableHeaderCtrl(FALSE);
        m_list.EnableDescriptionArea();

        m_view = new CBCGPProp("View", _variant_t("Week"), "Modify type", 0);
        for (const char* option : {"Day", "Work Week", "Week", "Month"})
            m_view->AddOption(option);
        m_view->AllowEdit(FALSE);
        m_list.AddProperty(m_view);

        m_week = new CBCGPProp("Work week", 100);
        m_count = new CBCGPProp("Days", _variant_t(5L), "Working days", 5);
        m_week->AddSubItem(m_count);
        m_interval = new CBCGPProp("Working interval", 101);
        m_start = new CBCGPProp("Start time", _variant_t("8:00"), "Start hour", 7);
        m_interval->AddSubItem(m_start);
        m_week->AddSubItem(m_interval);
        m_list.AddProperty(m_week);

        m_flag = new CBCGPProp("Week numbers", _variant_t(false), "Show week numbers", 15);
        m_list.AddProperty(m_flag);
        m_row = m_list.GetRowHeight();
    }
    CPoint NameOf(CBCGPProp* prop) const
    {
        return CPoint(prop->GetRect().left + m_list.GetPropertyColumnWidth() - 10, prop->GetRect().top + m_row / 2);
    }
    CPoint ValueOf(CBCGPProp* prop) const
    {
        return CPoint(prop->GetRect().left + m_list.GetPropertyColumnWidth() + 10, prop->GetRect().top + m_row / 2);
    }
    void Mouse(UINT message, CPoint point) { m_list.SendMessage(message, MK_LBUTTON, MakePointParam(point.x, point.y)); }
    void Key(UINT key) { m_list.SendMessage(WM_KEYDOWN, key, 1); }
    // The in-place edit of the selected item (the list's child of id 3 that is an edit).
    CEdit* InPlaceEdit() const
    {
        for (CWnd* child : m_list.GetChildren()) {
            if (auto* edit = dynamic_cast<CEdit*>(child); edit && child->GetDlgCtrlID() == 3)
                return edit;
        }
        return nullptr;
    }
    CComboBox* InPlaceCombo() const
    {
        for (CWnd* child : m_list.GetChildren()) {
            if (auto* combo = dynamic_cast<CComboBox*>(child))
                return combo;
        }
        return nullptr;
    }
    void Choose(int index)
    {
        CComboBox* combo = InPlaceCombo();
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(index);
        m_list.SendMessage(WM_COMMAND, MAKEWPARAM(3, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }

    CParent m_parent;
    CBCGPPropList m_list;
    CBCGPProp* m_view = nullptr;
    CBCGPProp* m_week = nullptr;
    CBCGPProp* m_count = nullptr;
    CBCGPProp* m_interval = nullptr;
    CBCGPProp* m_start = nullptr;
    CBCGPProp* m_flag = nullptr;
    int m_row = 0;
};

TEST_F(PropList, RowsFollowTheTreeAndFoldWithTheirGroups)
{
    const std::vector<CBCGPProp*> order = {m_view, m_week, m_count, m_interval, m_start, m_flag};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]->GetName());
        EXPECT_EQ(order[i]->GetRect().top, m_list.GetListRect().top + static_cast<int>(i) * m_row);
        EXPECT_EQ(m_list.HitTest(ValueOf(order[i])), order[i]);
    }
    EXPECT_EQ(m_list.FindItemByData(7), m_start);
    EXPECT_EQ(m_list.FindItemByData(7, FALSE), nullptr);
    EXPECT_EQ(m_start->GetParent(), m_interval);

    // A click on the expand box folds the group; its rows go, the rest move up.
    Mouse(WM_LBUTTONDOWN, CPoint(m_list.GetListRect().left + m_row / 2, m_week->GetRect().top + m_row / 2));
    EXPECT_FALSE(m_week->IsExpanded());
    EXPECT_TRUE(m_count->GetRect().IsRectEmpty());
    EXPECT_TRUE(m_start->GetRect().IsRectEmpty());
    EXPECT_FALSE(m_start->IsVisible());
    EXPECT_EQ(m_flag->GetRect().top, m_list.GetListRect().top + 2 * m_row);
    // A double click on a group's name unfolds it.
    Mouse(WM_LBUTTONDBLCLK, NameOf(m_week));
    EXPECT_TRUE(m_week->IsExpanded());
    EXPECT_EQ(m_flag->GetRect().top, m_list.GetListRect().top + 5 * m_row);
}

TEST_F(PropList, AChoiceFromTheDropDownListChangesTheValueOnce)
{
    Mouse(WM_LBUTTONDOWN, ValueOf(m_view));
    EXPECT_EQ(m_list.GetCurSel(), m_view);
    ASSERT_TRUE(m_view->IsInPlaceEditing());
    CComboBox* combo = InPlaceCombo();
    ASSERT_NE(combo, nullptr);
    // An item that only chooses shows its list, not the edit.
    EXPECT_TRUE(combo->IsWindowVisible());
    EXPECT_FALSE(InPlaceEdit()->IsWindowVisible());
    EXPECT_EQ(combo->GetItems(), (std::vector<std::string>{"Day", "Work Week", "Week", "Month"}));
    EXPECT_EQ(combo->GetCurSel(), 2);

    Choose(3);
    ASSERT_EQ(m_parent.m_changes.size(), 1u);
    EXPECT_EQ(m_parent.m_changes[0].id, 1u);
    EXPECT_EQ(m_parent.m_changes[0].prop, m_view);
    EXPECT_EQ(m_parent.m_changes[0].shown, "Month");
    EXPECT_EQ(static_cast<std::string>(m_view->GetValue()), "Month");
    EXPECT_TRUE(m_view->IsModified());
    // The same choice again changes nothing.
    Choose(3);
    EXPECT_EQ(m_parent.m_changes.size(), 1u);
    // Another row ends the editing; the list's windows go with it.
    Mouse(WM_LBUTTONDOWN, NameOf(m_flag));
    EXPECT_FALSE(m_view->IsInPlaceEditing());
    EXPECT_EQ(InPlaceCombo(), nullptr);
    EXPECT_EQ(m_list.GetCurSel(), m_flag);
}

TEST_F(PropList, TypedTextsAreTakenAsTheValuesTypeOrKeptForMending)
{
    struct Case {
        const char* typed;
        UINT key;
        bool editingEnds;
        long value;
        std::size_t changes;
    };
    const Case cases[] = {
        {"7", VK_RETURN, true, 7, 1},
        {"4x2", VK_RETURN, false, 5, 0},   // no number: the text stays for mending
        {"9", VK_ESCAPE, true, 5, 0},      // Escape drops it
        {"5", VK_RETURN, true, 5, 0},      // the same value tells nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_count->SetValue(_variant_t(5L));
        m_parent.m_changes.clear();
        Mouse(WM_LBUTTONDOWN, ValueOf(m_count));
        CEdit* edit = InPlaceEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText(), "5");
        EXPECT_EQ(InPlaceCombo(), nullptr);
        edit->SetWindowText(c.typed);
        edit->SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(m_count->IsInPlaceEditing(), !c.editingEnds);
        EXPECT_EQ(m_count->GetValue().vt, VT_I4);
        EXPECT_EQ(static_cast<long>(m_count->GetValue()), c.value);
        EXPECT_EQ(m_parent.m_changes.size(), c.changes);
        if (!c.editingEnds) {
            EXPECT_EQ(InPlaceEdit()->GetWindowText(), c.typed);
            EXPECT_FALSE(m_list.EndEditItem(TRUE));
            m_list.EndEditItem(FALSE);
        }
    }
}

TEST_F(PropList, AChangeTheParentTakesBackShowsTheOldValueAgain)
{
    m_parent.m_pRefuse = m_view;
    m_parent.m_refusedValue = _variant_t("Week");
    Mouse(WM_LBUTTONDOWN, ValueOf(m_view));
    Choose(0);
    ASSERT_EQ(m_parent.m_changes.size(), 1u);
    EXPECT_EQ(m_parent.m_changes[0].shown, "Day");
    EXPECT_EQ(m_view->FormatProperty(), "Week");
    EXPECT_EQ(InPlaceEdit()->GetWindowText(), "Week");
    EXPECT_EQ(InPlaceCombo()->GetCurSel(), 2);
    EXPECT_FALSE(m_view->IsModified());
}

TEST_F(PropList, DoubleClicksTurnOverChoicesOfEnabledItemsOnly)
{
    Mouse(WM_LBUTTONDOWN, ValueOf(m_flag));
    Mouse(WM_LBUTTONDBLCLK, ValueOf(m_flag));
    EXPECT_TRUE(static_cast<bool>(m_flag->GetValue()));
    EXPECT_EQ(m_flag->FormatProperty(), "True");
    Mouse(WM_LBUTTONDBLCLK, ValueOf(m_flag));
    EXPECT_FALSE(static_cast<bool>(m_flag->GetValue()));
    EXPECT_EQ(m_parent.m_changes.size(), 2u);

    // The options go round from the last to the first.
    m_view->SetValue(_variant_t("Month"));
    Mouse(WM_LBUTTONDOWN, ValueOf(m_view));
    Mouse(WM_LBUTTONDBLCLK, ValueOf(m_view));
    EXPECT_EQ(m_view->FormatProperty(), "Day");

    m_list.SetCurSel(nullptr);
    m_flag->Enable(FALSE);
    m_parent.m_changes.clear();
    Mouse(WM_LBUTTONDOWN, ValueOf(m_flag));
    EXPECT_EQ(m_list.GetCurSel(), m_flag);
    EXPECT_FALSE(m_flag->IsInPlaceEditing());
    Mouse(WM_LBUTTONDBLCLK, ValueOf(m_flag));
    EXPECT_FALSE(static_cast<bool>(m_flag->GetValue()));
    EXPECT_TRUE(m_parent.m_changes.empty());
}

TEST_F(PropList, KeysMoveTheSelectionFoldGroupsAndChooseByFirstLetter)
{
    m_list.SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(m_list.GetCurSel(), m_view);
    Key(VK_DOWN);
    EXPECT_EQ(m_list.GetCurSel(), m_week);
    Key(VK_LEFT);
    EXPECT_FALSE(m_week->IsExpanded());
    Key(VK_DOWN);
    EXPECT_EQ(m_list.GetCurSel(), m_flag);
    Key(VK_HOME);
    EXPECT_EQ(m_list.GetCurSel(), m_view);
    // A letter picks the next option that starts with it.
    m_list.SendMessage(WM_CHAR, 'd', 1);
    EXPECT_EQ(m_view->FormatProperty(), "Day");
    m_list.SendMessage(WM_CHAR, 'W', 1);
    EXPECT_EQ(m_view->FormatProperty(), "Work Week");
    m_list.SendMessage(WM_CHAR, 'w', 1);
    EXPECT_EQ(m_view->FormatProperty(), "Week");
    EXPECT_EQ(m_parent.m_changes.size(), 3u);
    // Folding a group whose sub-item is selected selects the group.
    m_week->Expand(TRUE);
    m_list.SetCurSel(m_start);
    m_week->Expand(FALSE);
    EXPECT_EQ(m_list.GetCurSel(), m_week);
}

TEST_F(PropList, TheFocusLeavingTheEditTakesItsText)
{
    CEdit other;
    ASSERT_TRUE(other.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 450, 100, 470), &m_parent, 9));
    Mouse(WM_LBUTTONDOWN, ValueOf(m_start));
    CEdit* edit = InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CWnd::GetFocus(), edit);
    edit->SetWindowText("9:30");
    // As the face tells it: the focus went, to the other window.
    other.SetFocus();
    edit->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(other.GetSafeHwnd()));
    EXPECT_TRUE(m_start->IsInPlaceEditing());   // not inside the handler that moved it
    Pump();
    EXPECT_FALSE(m_start->IsInPlaceEditing());
    EXPECT_EQ(m_start->FormatProperty(), "9:30");
    ASSERT_EQ(m_parent.m_changes.size(), 1u);
    EXPECT_EQ(m_parent.m_changes[0].prop, m_start);
}

// A value cut off where it was drawn shows whole as the tip where the
// pointer rests on it, as the list formats it; a value shown whole, a name
// and an item being edited show none.
TEST_F(PropList, ACutOffValueShowsWholeAsTheTipOverIt)
{
    static const std::string kSecret = "a rather long secret that does not fit";
    class CStarredProp : public CBCGPProp {
    public:
        CStarredProp() : CBCGPProp("Key", _variant_t(kSecret.c_str()), "Hidden", 40) {}
        std::string FormatProperty() override { return std::string(kSecret.size(), '*'); }
    };
    const std::string longText = "From eight in the morning until the very last train has left the station";
    m_start->SetValue(_variant_t(longText.c_str()));
    m_week->Expand(TRUE);
    auto* key = new CStarredProp;
    m_list.AddProperty(key);
    m_list.SetPropertyColumnWidth(120);
    m_list.SendMessage(WM_PAINT);
    CToolTipCtrl* tip = m_list.GetToolTip();
    ASSERT_NE(tip, nullptr);
    const auto rest = [this, tip](CPoint at) {
        m_list.SendMessage(WM_MOUSEMOVE, 0, MakePointParam(at.x, at.y));
        const CToolTipCtrl::Tool* tool = tip->HitTest(&m_list, POINT{at.x, at.y});
        // An empty text shows no tip.
        return tool ? tool->text : std::string();
    };
    EXPECT_EQ(rest(ValueOf(m_start)), longText);
    EXPECT_EQ(rest(ValueOf(m_view)), "") << "a value shown whole";
    EXPECT_EQ(rest(NameOf(m_start)), "");
    const std::string starred = rest(ValueOf(key));
    EXPECT_EQ(starred, std::string(kSecret.size(), '*'));
    EXPECT_EQ(tip->GetText(&m_list, 1).find("secret"), std::string::npos);
    Mouse(WM_LBUTTONDOWN, ValueOf(m_start));
    ASSERT_TRUE(m_start->IsInPlaceEditing());
    EXPECT_EQ(rest(ValueOf(m_start)), "") << "the edit shows the text itself";
}

TEST_F(PropList, DeletingAnItemTakesItsSelectionAlong)
{
    m_list.SetCurSel(m_start);
    CBCGPProp* week = m_week;
    EXPECT_TRUE(m_list.DeleteProperty(week));
    EXPECT_EQ(week, nullptr);
    EXPECT_EQ(m_list.GetCurSel(), nullptr);
    EXPECT_EQ(m_list.GetPropertyCount(), 2);
    EXPECT_EQ(m_flag->GetRect().top, m_list.GetListRect().top + m_row);
    EXPECT_EQ(m_list.FindItemByData(7), nullptr);
}

}  // namespace
