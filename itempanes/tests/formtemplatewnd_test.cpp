// The template window base: a template larger than its window scrolls by a
// tenth of it a page and a tenth of that a line, the controls stand below
// the caption once however often the window is reset, find goes from
// control to control and replace leaves combo boxes and fixed texts alone,
// the item is written only when the controls changed, and the item menu
// keeps what applies to its item.
#include "itempanes/FormWnd.h"

#include "itempanes/FormMenus.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/search/SearchFind.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// CFormWnd is tested through a small subclass whose four controls come from a dialog template
// registered in memory. The fixture registers the template and adds a note, Open makes the window
// on that note, and the tests then scroll, reset, search or save it and read back positions, texts
// and call counters. The template has to be registered before the window is made, and its control
// ids must match those in GetFindItems. A second, table-driven part gives FitItemMenu a menu of
// twelve commands and compares what is left for each kind of item.
constexpr UINT kTemplate = 64901;
constexpr UINT kFirst = 11, kSecond = 12, kCombo = 13, kFixed = 14;

// A test form: two edit controls, a combo box and a static text; it counts
// its loads and saves.
class CTestFormWnd : public CFormWnd {
public:
    CTestFormWnd() : CFormWnd(kTemplate) {}
    // The order of the list is the order of the search, and the index in it is what Find leaves in
    // m_nBodyState. The combo box is marked replaceable like the edit controls, so it is the
    // window base that spares it in a replace; the static text is excluded by its flag.
    bool GetFindItems(CFindNextInfo& items) override
    {
        for (UINT id : {kFirst, kSecond, kCombo, kFixed}) {
            CFindNextItem item;
            // Read from the control on each call, so a search after a replace sees the new text.
            item.m_sText = GetDlgItem(id)->GetWindowText();
            item.m_nControlID = id;
            item.m_bReplaceable = id != kFixed;
            items.push_back(item);
        }
        return true;
    }
    // Loading and saving do nothing but count, which lets the tests tell a real load or save from
    // a skipped one.
    void LoadForm() override { ++loads; }
    void SaveForm() override { ++saves; }
    int loads = 0;
    int saves = 0;
};

class TemplateWnd : public WindowFixture {
protected:
    TemplateWnd()
    {
        DialogTemplate dialog;
        // Template sizes are in dialog units and become pixels when the window is made; tests
        // compare with GetTotalSize instead of these numbers.
        dialog.cx = 400;
        dialog.cy = 300;
        dialog.items = {{"Edit", "apple pie, apple tart", kFirst, WS_VISIBLE, 10, 10, 100, 12},
                        {"Edit", "green apple", kSecond, WS_VISIBLE, 10, 30, 100, 12},
                        {"ComboBox", "apple", kCombo, WS_VISIBLE, 10, 50, 100, 12},
                        {"Static", "apple", kFixed, WS_VISIBLE, 10, 70, 100, 12}};
        // m_Wnd already exists at this point, but it holds just the template's id. The template
        // itself must be there by the time Open creates the window.
        RegisterDialogTemplate(AfxGetResourceHandle(), MAKEINTRESOURCE(kTemplate), dialog);
        m_pNote = AddNote("form");
        // A window that is not maximised shows its caption bar, which the tests of the control
        // shift start from.
        static_cast<CElement*>(m_pNote)->GetViewData().SetMaximized(false);
    }
    CTestFormWnd* Open(RECT rect)
    {
        // A failed creation gives null, which the ASSERT at the start of each test stops on.
        return Make(m_Wnd, m_pNote, rect) ? &m_Wnd : nullptr;
    }
    int TopOf(UINT id)
    {
        CRect r;
        m_Wnd.GetDlgItem(id)->GetWindowRect(&r);
        // Screen coordinates are turned into client ones, so the value changes with scrolling and
        // not with the place of the window.
        m_Wnd.ScreenToClient(&r);
        return r.top;
    }
    static CSearchSubKey Term(const char* term)
    {
        CSearchSubKey key;
        key.CreateTextSubKey(term, false, false, true, false);
        return key;
    }

    CNoteNode* m_pNote = nullptr;
    CTestFormWnd m_Wnd;
};

TEST_F(TemplateWnd, ALargerTemplateScrollsByATenthAPageAndATenthOfThatALine)
{
    ASSERT_NE(Open(RECT{0, 0, 120, 90}), nullptr);
    const SIZE total = m_Wnd.GetTotalSize();
    // The template must exceed the window in both directions, or the checks for the two scroll
    // bars would mean nothing.
    ASSERT_GT(total.cx, 120);
    ASSERT_GT(total.cy, 90);
    EXPECT_EQ(m_Wnd.GetPageSize().cy, total.cy / 10);
    // Integer division rounds down at both steps: a total height of 487 would give a page of 48
    // and a line of 4.
    EXPECT_EQ(m_Wnd.GetLineSize().cy, total.cy / 10 / 10);
    EXPECT_NE(m_Wnd.GetStyle() & WS_VSCROLL, 0u);
    EXPECT_NE(m_Wnd.GetStyle() & WS_HSCROLL, 0u);
    const int top = TopOf(kSecond);
    m_Wnd.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_Wnd.GetScrollPosition().y, m_Wnd.GetLineSize().cy);
    m_Wnd.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(m_Wnd.GetScrollPosition().y, m_Wnd.GetLineSize().cy + m_Wnd.GetPageSize().cy);
    EXPECT_EQ(TopOf(kSecond), top - m_Wnd.GetScrollPosition().y) << "the controls move with the template";
    m_Wnd.SendMessage(WM_VSCROLL, SB_BOTTOM);
    // The end position is taken from the window and not computed; the test needs it to be above 0
    // and to hold against a further page down.
    const int bottom = m_Wnd.GetScrollPosition().y;
    EXPECT_GT(bottom, 0);
    m_Wnd.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(m_Wnd.GetScrollPosition().y, bottom) << "not past the end";
    // The wheel delta sits in the high word; -120 is one notch towards the user, which would
    // scroll down if the window handled it.
    EXPECT_FALSE(m_Wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0));
    EXPECT_EQ(m_Wnd.GetScrollPosition().y, bottom) << "the wheel does not scroll";

    // Large enough: no bars, and the template back at its start.
    m_Wnd.MoveWindow(CRect(0, 0, total.cx + 60, total.cy + 60), TRUE);
    // Headless, the window layer sends no WM_SIZE of its own.
    CRect client;
    m_Wnd.GetClientRect(&client);
    // The new client size travels as in a real WM_SIZE, width in the low word and height in the
    // high word.
    m_Wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    EXPECT_EQ(m_Wnd.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
    EXPECT_EQ(m_Wnd.GetScrollPosition().y, 0);
    // The value from before the first scroll: the controls have moved back with the template.
    EXPECT_EQ(TopOf(kSecond), top);
}

TEST_F(TemplateWnd, TheControlsStandBelowTheCaptionOnceHoweverOftenItIsReset)
{
    ASSERT_NE(Open(RECT{0, 0, 700, 600}), nullptr);
    RECT caption{};
    m_Wnd.GetCaptionRect(&caption);
    const int shift = caption.bottom - caption.top;
    EXPECT_EQ(m_Wnd.GetControlShift(), shift);
    const int top = TopOf(kFirst);
    // Reset twice without a change in between: a shift added to controls that are already shifted
    // would move them down by another caption height.
    m_Wnd.ResetWindow();
    m_Wnd.ResetWindow();
    EXPECT_EQ(TopOf(kFirst), top);
    // Maximised, the window shows no caption bar: the controls move up by
    // it, and down again when it is restored.
    m_Wnd.SetMaximized(true);
    m_Wnd.ResetWindow();
    EXPECT_EQ(m_Wnd.GetControlShift(), 0);
    EXPECT_EQ(TopOf(kFirst), top - shift);
    m_Wnd.SetMaximized(false);
    m_Wnd.ResetWindow();
    // The second reset after restoring guards against the same double shift on the way back down.
    m_Wnd.ResetWindow();
    EXPECT_EQ(TopOf(kFirst), top);
    EXPECT_EQ(m_Wnd.loads, 1) << "the item was loaded into the controls once";
}

TEST_F(TemplateWnd, FindGoesOnWithTheNextControlAndReplaceSkipsCombosAndFixedTexts)
{
    ASSERT_NE(Open(RECT{0, 0, 700, 600}), nullptr);
    // The find object carries the place reached from one call to the next, so the same one is used
    // until the search ends.
    CSearchFind find(Term("apple"));
    find.m_nMode = CSearchFind::ModeFind;
    ASSERT_TRUE(m_Wnd.Find(find));
    EXPECT_EQ(find.m_nBodyState, 0);
    int start = -1, end = -1;
    dynamic_cast<CEdit*>(m_Wnd.GetDlgItem(kFirst))->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // The end of a selection is exclusive, so 0 to 5 covers the five letters of "apple".
    EXPECT_EQ(end, 5);
    ASSERT_TRUE(m_Wnd.Find(find));
    EXPECT_EQ(find.m_nBodyState, 1) << "the next control, not the second hit in the first";
    ASSERT_TRUE(m_Wnd.Find(find));
    EXPECT_EQ(find.m_nBodyState, 2) << "a find stops in the combo box";
    ASSERT_TRUE(m_Wnd.Find(find));
    EXPECT_EQ(find.m_nBodyState, 3) << "and in a fixed text";
    // All four entries have been visited, so the search ends and does not start again at the first
    // control.
    EXPECT_FALSE(m_Wnd.Find(find));

    // A new object starts at the first control again.
    CSearchFind all(Term("apple"));
    all.m_nMode = CSearchFind::ModeReplaceAll;
    all.m_sReplacement = "pear";
    ASSERT_TRUE(m_Wnd.Find(all));
    EXPECT_EQ(m_Wnd.GetDlgItem(kFirst)->GetWindowText(), "pear pie, pear tart");
    // One call of replace all deals with one control: both hits in the first edit control are
    // replaced, and "green apple" in the second is still there for the next search.
    EXPECT_EQ(all.m_nReplaceCount, 2);
    CSearchFind one(Term("apple"));
    one.m_nMode = CSearchFind::ModeReplace;
    one.m_sReplacement = "fig";
    // The first control has no "apple" left, so the single replace lands in the second.
    ASSERT_TRUE(m_Wnd.Find(one));
    EXPECT_EQ(m_Wnd.GetDlgItem(kSecond)->GetWindowText(), "green fig");
    EXPECT_FALSE(m_Wnd.Find(one)) << "the combo box and the fixed text are left alone";
    EXPECT_EQ(m_Wnd.GetDlgItem(kCombo)->GetWindowText(), "apple");
    EXPECT_EQ(m_Wnd.GetDlgItem(kFixed)->GetWindowText(), "apple");
}

TEST_F(TemplateWnd, TheItemIsWrittenOnlyWhenTheControlsChanged)
{
    ASSERT_NE(Open(RECT{0, 0, 700, 600}), nullptr);
    m_Wnd.SaveContent();
    EXPECT_EQ(m_Wnd.saves, 0);
    m_Wnd.SetDirty(true);
    m_Wnd.SaveContent();
    EXPECT_EQ(m_Wnd.saves, 1);
    EXPECT_FALSE(m_Wnd.IsDirty());
    // Opening the window was the first load. An explicit LoadContent loads again, even though the
    // controls have not changed.
    m_Wnd.LoadContent();
    EXPECT_EQ(m_Wnd.loads, 2);
}

// ---- The item context menu ------------------------------------------------------------------------

struct MenuRow {
    const char* name;
    NODETYPE kind;
    // The expected ids in menu order, since the comparison is of whole lists.
    std::vector<UINT> kept;
};

class ItemMenu : public WindowFixture, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(ItemMenu, KeepsOnlyWhatAppliesToTheItem)
{
    const MenuRow& row = GetParam();
    auto* item = dynamic_cast<CElement*>(Doc().CreateNode(row.kind, true));
    ASSERT_NE(item, nullptr);
    // The item joins the file's tree first, so the menu is fitted to a node that has its place in
    // a file.
    m_File.GetFileItem()->AddNode(item);
    CMenu menu;
    menu.CreatePopupMenu();
    // Each kind starts with the same twelve commands, so the ids read back show exactly which ones
    // were removed.
    for (UINT id : {40106u, 57635u, 40009u, 40056u, 40088u, 57602u, 40167u, 40166u, 40365u, 40355u, 40350u, 40500u})
        menu.AppendMenu(MF_STRING, id, "x");
    itempanes::FitItemMenu(menu, *item);
    std::vector<UINT> kept;
    // Read by position, which also checks that the commands left keep their order.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        kept.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(kept, row.kept);
}

// Three ids stay for every kind in the table. 40365 stays for a topic and a group delivery but not
// for a note, and 40350 for the group delivery alone.
INSTANTIATE_TEST_SUITE_P(Kinds, ItemMenu,
                         ::testing::Values(MenuRow{"Note", NT_NOTE, {57635, 40009, 40500}},
                                           MenuRow{"Topic", NT_TOPIC, {57635, 40009, 40365, 40500}},
                                           MenuRow{"GroupDelivery", NT_GROUP_DELIVERY, {57635, 40009, 40365, 40350, 40500}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
