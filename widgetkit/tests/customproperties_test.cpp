// The property items on a headless property list: the check-box cascade's
// notifications and update states in their order, clicks on enabled and
// disabled boxes, the exclude flag; a duration edited by less than half a
// second tells nothing; icon values that are no number draw nothing; a
// password shows stars only; the combo box with images, the slider, the
// two buttons and the dialog button.
#include "platform/gdi/afxgdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/CustomProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Stands in for the window that owns the list and logs the change notifications in the order they
// arrive. The tests compare this log with an expected sequence, so a missing, extra or reordered
// notification fails them.
class CParent : public CWnd {
public:
    // The window is 100 pixels taller than the list, which leaves room below the list for a
    // control that lies outside it.
    CParent() { CreateEx(0, WS_POPUP | WS_VISIBLE, "Parent", CRect(0, 0, 400, 500), nullptr, 0); }
    // The item told and, for a check box, its update state then.
    std::vector<std::pair<std::string, int>> m_changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam carries the property itself. The update state has to be read here, while the
        // notification is being handled: a cascade changes it between notifications, and it is
        // back at eUpdateNone when the click returns. A property that is no check box is logged
        // with -1, which keeps it apart from the states 0, 1 and 2.
        if (message == BCGM_PROPERTY_CHANGED) {
            auto* prop = reinterpret_cast<CBCGPProp*>(lParam);
            auto* box = dynamic_cast<CCheckBoxProp*>(prop);
            m_changes.emplace_back(prop->GetName(), box ? static_cast<int>(box->GetUpdateState()) : -1);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Items : public ::testing::Test {
protected:
    // The header control is switched off, and the assertion ends a test at once when the list has
    // no window, since the tests go on to send it messages.
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_VISIBLE, CRect(0, 0, 300, 400), &m_parent, 1));
        m_list.EnableHeaderCtrl(FALSE);
    }
    // SendMessage returns after the list has handled the message, so a test can look at the log
    // right after the click.
    void Mouse(UINT message, CPoint point) { m_list.SendMessage(message, MK_LBUTTON, MakePointParam(point.x, point.y)); }
    // Paints the rows into a memory DC, as the list does, so that the check
    // boxes know where they are.
    void PaintRows()
    {
        // The walk is depth first with an explicit stack. Siblings are pushed from last to first,
        // so they are popped in display order, and a parent is drawn before its sub-items.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 300, 400);
        // The bitmap is declared after the DC and so destroyed before it. It must be out of the DC
        // by then, which is why the old object is kept and selected back at the end.
        HGDIOBJ old = dc.SelectObject(&bitmap);
        std::vector<CBCGPProp*> stack;
        for (int i = m_list.GetPropertyCount() - 1; i >= 0; --i)
            stack.push_back(m_list.GetProperty(i));
        while (!stack.empty()) {
            CBCGPProp* prop = stack.back();
            stack.pop_back();
            // A property with an empty rectangle has no row to draw, but its sub-items are still
            // pushed and judged by their own rectangles.
            if (!prop->GetRect().IsRectEmpty()) {
                // The name is indented by one row height per level, a top-level property counting
                // as level 1. With rows 20 high, a top-level name starts 20 pixels in and its
                // sub-item's name 40 pixels in, and the check box is placed from there.
                int level = 1;
                for (CBCGPProp* up = prop->GetParent(); up; up = up->GetParent())
                    ++level;
                CRect name = prop->GetRect();
                name.left += level * m_list.GetRowHeight();
                prop->OnDrawName(&dc, name);
            }
            for (int i = prop->GetSubItemsCount() - 1; i >= 0; --i)
                stack.push_back(prop->GetSubItem(i));
        }
        dc.SelectObject(old);
    }
    // Needs PaintRows to have run since the box was added, because drawing the name is what gives
    // the check rectangle its place.
    CPoint InBox(CCheckBoxProp* box) const { return CPoint(box->GetCheckRect().left + 2, box->GetCheckRect().top + 2); }
    // Five pixels left of the column border and halfway down the row: still in the name column,
    // but away from the check box at its left end.
    CPoint OnName(CBCGPProp* prop) const
    {
        return CPoint(m_list.GetPropertyColumnWidth() - 5, prop->GetRect().top + m_list.GetRowHeight() / 2);
    }
    CPoint OnValue(CBCGPProp* prop) const
    {
        return CPoint(m_list.GetPropertyColumnWidth() + 10, prop->GetRect().top + m_list.GetRowHeight() / 2);
    }
    // Finds the open editor as the visible child of the list with control ID 3, or returns null
    // when there is none. Callers put the result through dynamic_cast, which passes null on, so a
    // single assertion catches both a missing editor and one of the wrong type.
    CWnd* InPlace() const
    {
        for (CWnd* child : m_list.GetChildren()) {
            if (child->GetDlgCtrlID() == 3 && child->IsWindowVisible())
                return child;
        }
        return nullptr;
    }

    // The order of these members matters. The prompt is in place before any window exists, and the
    // list, declared last, is destroyed first, while its parent window is still there.
    ui::CScopedHeadlessPrompt m_prompt;
    CParent m_parent;
    CBCGPPropList m_list;
};

using Changes = std::vector<std::pair<std::string, int>>;

// Covers the cascade in both directions: from a group down to its sub-items, and from a sub-item
// up to its group.
TEST_F(Items, ACascadeTheUserStartsIsToldInItsOrder)
{
    auto* group = new CCheckBoxProp("Reminders", false, 1);
    group->SetCheckSubItemOnCheck(true);
    auto* sound = new CCheckBoxProp("Sound", FALSE, nullptr, 2);
    auto* popup = new CCheckBoxProp("Pop-up", FALSE, nullptr, 3);
    popup->SetExcludeFromCheckSubItemOnCheck(true);
    auto* mail = new CCheckBoxProp("Mail", FALSE, nullptr, 4);
    group->AddSubItem(sound);
    group->AddSubItem(popup);
    group->AddSubItem(mail);
    m_list.AddProperty(group);
    PaintRows();

    // A box whose click changes others tells twice: with state 1 before them and with state 2
    // after them. Those it changes tell once, with state 0. Here Reminders opens and closes the
    // sequence, Sound and Mail come between, and the excluded Pop-up is missing from it.
    Mouse(WM_LBUTTONDOWN, InBox(group));
    EXPECT_EQ(m_parent.m_changes, (Changes{{"Reminders", 1}, {"Sound", 0}, {"Mail", 0}, {"Reminders", 2}}));
    EXPECT_TRUE(group->GetCheck());
    EXPECT_TRUE(sound->GetCheck());
    EXPECT_FALSE(popup->GetCheck());   // excluded
    EXPECT_TRUE(mail->GetCheck());
    // The state belongs to the running cascade: the last notification carried 2, yet after the
    // click it is reset.
    EXPECT_EQ(group->GetUpdateState(), CCheckBoxProp::eUpdateNone);
    EXPECT_EQ(sound->GetValue().vt, VT_BOOL);

    // A sub-item checked under an unchecked parent checks the parent, and
    // the parent's other sub-items stay as they are.
    group->SetCheckV(false, CCheckBoxProp::eUpdateFromUser);
    // Unchecking the group from code with eUpdateFromUser notifies as well, so the log is emptied
    // to hold nothing but the click that follows.
    m_parent.m_changes.clear();
    Mouse(WM_LBUTTONDOWN, InBox(popup));
    // The same bracket seen from below: Pop-up tells with 1, the group it checks tells with 0, and
    // Pop-up closes with 2.
    EXPECT_EQ(m_parent.m_changes, (Changes{{"Pop-up", 1}, {"Reminders", 0}, {"Pop-up", 2}}));
    EXPECT_TRUE(group->GetCheck());
    EXPECT_FALSE(sound->GetCheck());
    // Unchecking it leaves the parent checked: one notification.
    m_parent.m_changes.clear();
    Mouse(WM_LBUTTONDOWN, InBox(popup));
    // A click that changes no other box has nothing to bracket and tells once, with state 0.
    EXPECT_EQ(m_parent.m_changes, (Changes{{"Pop-up", 0}}));
    EXPECT_TRUE(group->GetCheck());
}

// Checks that the group's check drives whether its sub-item is enabled and whether the group is
// unfolded.
TEST_F(Items, AGroupEnablesAndUnfoldsItsSubItemsWithItsCheck)
{
    auto* group = new CCheckBoxProp("Alarm", false, 1);
    group->SetEnableSubItemOnCheck(true);
    group->SetExpandOnCheck(true);
    auto* minutes = new CBCGPProp("Minutes before", _variant_t(15L), nullptr, 2);
    group->AddSubItem(minutes);
    m_list.AddProperty(group);
    group->SetCheckV(false, CCheckBoxProp::eUpdateFromUser);   // no change: nothing but its notification
    EXPECT_EQ(m_parent.m_changes, (Changes{{"Alarm", 0}}));
    // The call above changed no check and so left the sub-items alone. This one applies the
    // unchecked state to them explicitly, disabling Minutes before and folding the group.
    group->UpdateSubItemState();
    EXPECT_FALSE(minutes->IsEnabled());
    EXPECT_FALSE(group->IsExpanded());
    // A real change from false to true needs no such call: enabling and unfolding come with it.
    group->SetCheckV(true, CCheckBoxProp::eUpdateFromUser);
    EXPECT_TRUE(minutes->IsEnabled());
    EXPECT_TRUE(group->IsExpanded());
    // A folded sub-item has an empty rectangle, so this shows that the rows were laid out again
    // and not just that the flag was set.
    EXPECT_FALSE(minutes->GetRect().IsRectEmpty());
}

TEST_F(Items, ClicksAndTheSpaceKeyOnEnabledAndDisabledBoxes)
{
    // One row is a series of inputs to a fresh, unchecked box, with the check and the number of
    // notifications expected afterwards. For WM_CHAR the second half of an input pair is ignored.
    struct Case {
        const char* what;
        bool enabled;
        std::vector<std::pair<UINT, bool>> input;   // message, in the box (else on the name)
        bool checked;
        std::size_t changes;
    };
    // A double click arrives as a press followed by WM_LBUTTONDBLCLK. In an enabled box the press
    // toggles and the second message must not toggle back, hence one change. On the name the press
    // does nothing and the second message toggles. A disabled box ignores the single press but
    // still answers the double click and the space key.
    const Case cases[] = {
        {"click in the box", true, {{WM_LBUTTONDOWN, true}}, true, 1},
        {"click on the name", true, {{WM_LBUTTONDOWN, false}}, false, 0},
        {"double click in the box", true, {{WM_LBUTTONDOWN, true}, {WM_LBUTTONDBLCLK, true}}, true, 1},
        {"double click on the name", true, {{WM_LBUTTONDOWN, false}, {WM_LBUTTONDBLCLK, false}}, true, 1},
        {"space", true, {{WM_CHAR, false}}, true, 1},
        {"disabled: click in the box", false, {{WM_LBUTTONDOWN, true}}, false, 0},
        {"disabled: double click in the box", false, {{WM_LBUTTONDOWN, true}, {WM_LBUTTONDBLCLK, true}}, true, 1},
        {"disabled: space", false, {{WM_CHAR, false}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_list.RemoveAll();
        m_parent.m_changes.clear();
        auto* box = new CCheckBoxProp("Private", FALSE, "Hide the details", 9);
        m_list.AddProperty(box);
        box->Enable(c.enabled);
        // Each case has a new box whose check rectangle is unset until it is drawn, so painting
        // has to come before InBox is asked for a point.
        PaintRows();
        // The space key is sent to the list and carries no position, so the box must be the
        // selected item to receive it.
        m_list.SetCurSel(box);
        for (const auto& [message, inBox] : c.input) {
            if (message == WM_CHAR)
                m_list.SendMessage(WM_CHAR, ' ', 1);
            else
                Mouse(message, inBox ? InBox(box) : OnName(box));
        }
        EXPECT_EQ(box->GetCheck() != FALSE, c.checked);
        EXPECT_EQ(m_parent.m_changes.size(), c.changes);
        EXPECT_FALSE(box->IsInPlaceEditing());
    }
}

// Runs edits through the in-place control and counts the notifications. Durations are fractions of
// a day here, so a number of seconds is divided by 86400.
TEST_F(Items, ADurationChangedByLessThanHalfASecondTellsNothing)
{
    auto* span = new CDurationProp("Duration", COleDateTimeSpan(0, 1, 30, 0), "How long", 5);
    m_list.AddProperty(span);
    const double start = span->GetDuration().GetTotalDays();
    const double outside = 5e6;   // beyond the range: an invalid span
    struct Case {
        double before;
        double typed;
        bool valid;
        std::size_t changes;
    };
    // The first edit moves the value by 0.4 seconds, under the half second, and stays silent; the
    // second moves it by 60.4 seconds and tells. Going from valid to invalid tells as well,
    // whatever the distance.
    const Case cases[] = {
        {start, start + 0.4 / 86400, true, 0},
        {start, start + 60.4 / 86400, true, 1},
        {start, 2.0, false, 1},
        {outside, 2.0, false, 0},   // invalid both
        {outside, 1.0, true, 1},    // invalid to valid always tells
    };
    for (const Case& c : cases) {
        span->SetDuration(COleDateTimeSpan(c.before));
        // Emptied after the starting value is set, so that the count covers the edit alone.
        m_parent.m_changes.clear();
        Mouse(WM_LBUTTONDOWN, OnValue(span));
        auto* control = dynamic_cast<CBCGPDurationCtrl*>(InPlace());
        ASSERT_NE(control, nullptr);
        COleDateTimeSpan typed(c.typed);
        // The status is forced because 2.0 days by itself makes a valid span. An invalid one has
        // to be marked as such.
        typed.SetStatus(c.valid ? COleDateTimeSpan::valid : COleDateTimeSpan::invalid);
        control->SetDuration(typed);
        EXPECT_TRUE(m_list.EndEditItem(TRUE));
        EXPECT_EQ(m_parent.m_changes.size(), c.changes) << c.typed;
        // The value stays a double even when the span is invalid, so readers of the variant need
        // no second type.
        EXPECT_EQ(span->GetValue().vt, VT_R8);
    }
    // A digit typed on the item goes to the control's current field.
    m_list.SetCurSel(span);
    span->SetDuration(COleDateTimeSpan(0, 0, 0, 0));
    // No click comes before this: the character itself opens the editor and is then passed on to
    // it. The 7 ends up in the hours, so a zero duration reads 07:00.
    m_list.SendMessage(WM_CHAR, '7', 1);
    auto* control = dynamic_cast<CBCGPDurationCtrl*>(InPlace());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetText(), "0 Days 07:00");
}

// A duration edited in place ends, taking its value, when the focus goes
// to a window outside the list, as an edit in place does; the focus going
// to the list itself keeps it.
TEST_F(Items, ADurationInPlaceEndsWhenTheFocusLeavesTheList)
{
    auto* span = new CDurationProp("Duration", COleDateTimeSpan(0, 1, 30, 0), "How long", 5);
    m_list.AddProperty(span);
    // A child of the parent window and not of the list, placed below the list's 400 pixels, so
    // focus moving here really leaves the list.
    CEdit other;
    ASSERT_TRUE(other.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 450, 100, 470), &m_parent, 9));
    // Handles what is queued and returns when the queue is empty. The edit is ended by a queued
    // message, so its effect shows only after this has run.
    const auto pump = [] {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
    };
    Mouse(WM_LBUTTONDOWN, OnValue(span));
    auto* control = dynamic_cast<CBCGPDurationCtrl*>(InPlace());
    ASSERT_NE(control, nullptr);
    control->SetFocus();
    control->SetDuration(COleDateTimeSpan(0, 2, 15, 0));
    m_parent.m_changes.clear();

    // As the face tells it: the focus went to the list.
    m_list.SetFocus();
    // The message is sent by hand, with the window that receives the focus in wParam; that window
    // decides whether the edit goes on.
    control->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_list.GetSafeHwnd()));
    // Pumped before the check, since an end wrongly queued by the handler would otherwise go
    // unnoticed.
    pump();
    ASSERT_TRUE(span->IsInPlaceEditing());

    // The focus is put back first, so the second loss starts from the same state as the first.
    control->SetFocus();
    other.SetFocus();
    control->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(other.GetSafeHwnd()));
    EXPECT_TRUE(span->IsInPlaceEditing()) << "not inside the handler that moved the focus";
    pump();
    EXPECT_FALSE(span->IsInPlaceEditing());
    // The tolerance is in days: 1e-9 of a day is less than a tenth of a millisecond, enough for
    // rounding and far below the control's minutes.
    EXPECT_NEAR(span->GetDuration().GetTotalDays(), COleDateTimeSpan(0, 2, 15, 0).GetTotalDays(), 1e-9);
    ASSERT_EQ(m_parent.m_changes.size(), 1u);
    EXPECT_EQ(m_parent.m_changes[0].first, "Duration");
}

// Writes the stored variant directly, which lets a test draw values of a type or range that the
// icon list does not offer as options.
class CTestIcons : public CIconListProp {
public:
    using CIconListProp::CIconListProp;
    void ForceValue(const _variant_t& value) { m_varValue = value; }
};

TEST_F(Items, IconValuesThatAreNoNumberDrawNothing)
{
    CImageList icons;
    icons.Create(8, 8, ILC_MASK, 0, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Leaves a red image at index 0 and a blue one at index 1. The transparent colour passed to
    // Add occurs in neither, so both are opaque throughout.
    for (const COLORREF color : {RGB(200, 0, 0), RGB(0, 0, 200)}) {
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 8, 8);
        HGDIOBJ old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 8, 8), color);
        // A bitmap can be selected into one DC at a time, so it is released before the image list
        // reads it.
        dc.SelectObject(old);
        icons.Add(&bitmap, RGB(255, 0, 255));
    }
    const std::vector<std::string> names = {"Red", "Blue"};
    auto* prop = new CTestIcons("Icon", icons, 1, &names, "Pick one", 3);
    m_list.AddProperty(prop);
    // There is one option per image, and its text is the image's index; the names given do not
    // replace it.
    EXPECT_EQ(prop->GetOptionCount(), 2);
    EXPECT_STREQ(prop->GetOption(1), "1");
    EXPECT_FALSE(prop->IsAllowEdit());

    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, 120, 12);
    HGDIOBJ old = dc.SelectObject(&canvas);
    // Repaints the canvas white, draws the value and counts the pixels that are no longer white.
    // The canvas is two rows taller than the rectangle drawn into, so ink spilling below it is
    // counted too.
    auto draw = [&](const _variant_t& value) {
        dc.FillSolidRect(CRect(0, 0, 120, 12), RGB(255, 255, 255));
        prop->ForceValue(value);
        prop->OnDrawValue(&dc, CRect(0, 0, 120, 10));
        int inked = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 120; ++x)
                inked += GetPixel(dc.GetSafeHdc(), x, y) != RGB(255, 255, 255);
        }
        return inked;
    };
    // Besides the two texts, a number without an image is covered: -1 must leave the canvas white
    // as well.
    EXPECT_EQ(draw(_variant_t(-1L)), 0);
    EXPECT_EQ(draw(_variant_t("x1")), 0);
    EXPECT_EQ(draw(_variant_t("")), 0);
    EXPECT_GT(draw(_variant_t(1L)), 40);
    EXPECT_EQ(GetPixel(dc.GetSafeHdc(), 3, 3), RGB(0, 0, 200));   // the icon at the left square
    dc.SelectObject(old);
}

TEST_F(Items, APasswordShowsStarsOnly)
{
    // Stars are counted by character and not by byte: the last sample takes 2 + 2 + 3 = 7 bytes in
    // UTF-8 but shows three stars.
    for (const auto& [password, shown] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "***"}, {"", ""}, {"ñé€", "***"}}) {
        CPasswordProp prop("Password", password);
        EXPECT_EQ(prop.FormatProperty(), shown);
    }
    auto* prop = new CPasswordProp("Password", "s3cret", "The account's", 8);
    m_list.AddProperty(prop);
    Mouse(WM_LBUTTONDOWN, OnValue(prop));
    CWnd* edit = InPlace();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetStyle() & ES_PASSWORD);
    // Even the editor's own text is stars, six for the six characters of the value, so reading the
    // window does not give the password.
    EXPECT_EQ(edit->GetWindowText(), "******");
}

TEST_F(Items, AComboWithImagesListsItsOptionsWithTheirImagesAndIndents)
{
    CImageList images;
    images.Create(16, 16, ILC_MASK, 0, 0);
    auto* prop = new CComboBoxExProp("Folder", "Work", "Where it goes", 4, &images);
    // AddOption returns 1 when the option is added and 0 when its text is already listed, as with
    // the second Work.
    EXPECT_EQ(prop->AddOption("Inbox", 0, 0), 1);
    EXPECT_EQ(prop->AddOption("Work", 1, 1), 1);
    EXPECT_EQ(prop->AddOption("Work", 2, 2), 0);
    EXPECT_EQ(prop->GetOptionCount(), 2);
    m_list.AddProperty(prop);
    m_list.EditItem(prop);
    CComboBoxEx* combo = nullptr;
    // Looked up by type among all the children, without relying on the control ID or visibility
    // that InPlace asks for.
    for (CWnd* child : m_list.GetChildren()) {
        if (auto* found = dynamic_cast<CComboBoxEx*>(child))
            combo = found;
    }
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItems(), (std::vector<std::string>{"Inbox", "Work"}));
    // Work keeps the image and indent of its first entry. A 2 here would mean that the rejected
    // duplicate had overwritten them.
    EXPECT_EQ(combo->GetItemImage(1), 1);
    EXPECT_EQ(combo->GetItemSelectedImage(1), 1);
    EXPECT_EQ(combo->GetItemIndent(1), 1);
    // The combo box uses the very image list handed to the property, not a copy.
    EXPECT_EQ(combo->GetImageList(), &images);
    // The property's value, Work, selects the matching entry when the editor opens.
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(Items, TheSliderTakesItsPositionWhenMoved)
{
    auto* prop = new CSliderProp("Volume", 40, "How loud", 6);
    m_list.AddProperty(prop);
    Mouse(WM_LBUTTONDOWN, OnValue(prop));
    auto* slider = dynamic_cast<CPropSliderCtrl*>(InPlace());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 40);
    EXPECT_EQ(slider->GetBackgroundColor(), m_list.GetBkColor());
    CRect place;
    slider->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, while the column width is measured in the list,
    // so the rectangle is converted first.
    m_list.ScreenToClient(&place);
    // The slider leaves free a square as wide as the row is high, plus five pixels. With a column
    // of 120 and a row height of 20 it would start at 145.
    EXPECT_EQ(place.left, m_list.GetPropertyColumnWidth() + prop->GetRect().Height() + 5);
    slider->SetPos(70);
    // As the slider tells its parent; the list offers it back to the slider.
    m_list.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
    EXPECT_EQ(static_cast<long>(prop->GetValue()), 70);
    // One notification for the move, logged with -1 because a slider has no update state.
    EXPECT_EQ(m_parent.m_changes, (Changes{{"Volume", -1}}));
}

TEST_F(Items, TwoButtonsAndADialogButtonAnswerTheirClicks)
{
    auto* two = new CTwoButtonsProp("Two", _variant_t("value"));
    auto* dialog = new CCustomDlgProp("Dialog", _variant_t("old"));
    m_list.AddProperty(two);
    m_list.AddProperty(dialog);
    // The button area holds two squares, each as wide as the row is high, so a point near its left
    // end hits one button and a point near its right end the other.
    const CRect buttons = two->GetButtonRect();
    EXPECT_EQ(buttons.Width(), 2 * two->GetRect().Height());
    Mouse(WM_LBUTTONDOWN, CPoint(buttons.left + 2, buttons.top + 3));
    Mouse(WM_LBUTTONDOWN, CPoint(buttons.right - 2, buttons.top + 3));
    const CRect dialogButton = dialog->GetButtonRect();
    Mouse(WM_LBUTTONDOWN, CPoint(dialogButton.left + 2, dialogButton.top + 3));
    // The headless prompt keeps a record of each message in order, so the three texts show both
    // which button answered and in what sequence.
    std::vector<std::string> texts;
    for (const ui::CHeadlessPrompt::Record& record : m_prompt.GetRecords())
        texts.push_back(record.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Left button clicked", "Right button clicked", "Show your dialog here..."}));
    // The dialog button also changes the value, from old to New value, which the item then shows.
    EXPECT_EQ(dialog->FormatProperty(), "New value");
}

// Draws the description straight into a bitmap; the property is in no list and needs no window.
TEST_F(Items, AnOwnDescriptionIsAGradientWithItsText)
{
    COwnerDrawDescrProp prop("Described", _variant_t("x"));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, 200, 60);
    HGDIOBJ old = dc.SelectObject(&canvas);
    prop.OnDrawDescription(&dc, CRect(0, 0, 200, 60));
    // From the light blue at the bottom left to the dark one at the top right.
    EXPECT_EQ(GetPixel(dc.GetSafeHdc(), 0, 59), RGB(102, 200, 238));
    EXPECT_EQ(GetPixel(dc.GetSafeHdc(), 199, 0), RGB(0, 129, 185));
    // Counts pixels in the middle of the area that have exactly one of two text colours. Blended
    // pixels at the edges of letters do not count, so the threshold is low.
    int text = 0;
    for (int x = 40; x < 160; ++x) {
        for (int y = 20; y < 40; ++y) {
            const COLORREF pixel = GetPixel(dc.GetSafeHdc(), x, y);
            text += pixel == RGB(0, 65, 117) || pixel == RGB(155, 251, 255);
        }
    }
    EXPECT_GT(text, 20);
    dc.SelectObject(old);
}

}  // namespace
