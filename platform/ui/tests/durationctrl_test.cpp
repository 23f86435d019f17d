// The duration control and the combo box with images, headless: the text
// each set of parts shows, the fields stepped and typed with their
// carries and limits, every user change told to the parent, and entries
// whose images and indents stay with them as others come and go.
#include "platform/ui/comboex.h"
#include "platform/ui/durationctrl.h"
#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "Parent", CRect(0, 0, 300, 200), nullptr, 0); }
    int m_clicks = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_clicks += HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 5;
        return TRUE;
    }
};

COleDateTimeSpan Span(LONG days, int hours, int minutes) { return COleDateTimeSpan(days, hours, minutes, 0); }

TEST(DurationCtrl, ThePartsShownMakeTheText)
{
    struct Case {
        UINT state;
        COleDateTimeSpan span;
        const char* text;
    };
    const Case cases[] = {
        {DRTN_DAYS | DRTN_HOURS_MINS, Span(2, 3, 30), "2 Days 03:30"},
        {DRTN_DAYS | DRTN_HOURS_MINS, Span(0, 0, 5), "0 Days 00:05"},
        {DRTN_HOURS_MINS, Span(2, 3, 30), "51:30"},
        {DRTN_DAYS, Span(4, 0, 0), "4 Days"},
        {DRTN_DAYS | DRTN_HOURS_MINS, COleDateTimeSpan(-1.5), "-1 Days 12:00"},
    };
    for (const Case& c : cases) {
        CBCGPDurationCtrl control;
        control.SetState(c.state, DRTN_DAYS | DRTN_HOURS_MINS);
        control.SetDuration(c.span);
        EXPECT_EQ(control.GetText(), c.text);
    }
}

TEST(DurationCtrl, KeysStepAndFillTheFieldsAndTellTheParent)
{
    CParent parent;
    CBCGPDurationCtrl control;
    ASSERT_TRUE(control.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 150, 20), &parent, 5));
    control.SetDuration(Span(1, 23, 59));
    auto key = [&control](UINT k) { control.SendMessage(WM_KEYDOWN, k, 1); };

    EXPECT_EQ(control.GetCurrentField(), 1);
    key(VK_UP);   // hours go round within the day
    EXPECT_EQ(control.GetText(), "1 Days 00:59");
    key(VK_RIGHT);
    key(VK_UP);
    EXPECT_EQ(control.GetText(), "1 Days 00:00");
    key(VK_LEFT);
    key(VK_LEFT);
    EXPECT_EQ(control.GetCurrentField(), 0);
    key(VK_DOWN);
    key(VK_DOWN);   // no fewer than no days, and nothing to tell
    EXPECT_EQ(control.GetText(), "0 Days 00:00");
    // Two digits fill the hours and go on to the minutes; a digit past the
    // field's limit starts it again.
    key(VK_RIGHT);
    key('1');
    key('7');
    EXPECT_EQ(control.GetCurrentField(), 2);
    key('9');
    key('5');
    EXPECT_EQ(control.GetText(), "0 Days 17:05");
    EXPECT_NEAR(control.GetDuration().GetTotalDays(), (17 * 60 + 5) / 1440.0, 1e-9);
    EXPECT_EQ(control.GetDuration().GetStatus(), COleDateTimeSpan::valid);
    EXPECT_EQ(parent.m_clicks, 7);
    // Moving between fields changes nothing to tell.
    key(VK_LEFT);
    EXPECT_EQ(parent.m_clicks, 7);
}

TEST(DurationCtrl, AnInvalidSpanStaysSoUntilTheUserChangesIt)
{
    CParent parent;
    CBCGPDurationCtrl control;
    ASSERT_TRUE(control.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 150, 20), &parent, 5));
    COleDateTimeSpan invalid(2.0);
    invalid.SetStatus(COleDateTimeSpan::invalid);
    control.SetDuration(invalid);
    EXPECT_EQ(control.GetDuration().GetStatus(), COleDateTimeSpan::invalid);
    control.SendMessage(WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(control.GetDuration().GetStatus(), COleDateTimeSpan::valid);
    // Beyond the range the span is kept at its end.
    control.SetDuration(COleDateTimeSpan(1e9));
    EXPECT_DOUBLE_EQ(control.GetDuration().GetTotalDays(), 3615897.0);
}

TEST(ComboBoxEx, EntriesKeepTheirImagesAndIndents)
{
    CParent parent;
    CComboBoxEx combo;
    ASSERT_TRUE(combo.CreateEx(0, WS_CHILD | CBS_DROPDOWNLIST, "", CRect(0, 0, 100, 200), &parent, 3));
    CImageList images;
    images.Create(16, 16, ILC_MASK, 0, 0);
    EXPECT_EQ(combo.SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)), 0);
    auto insert = [&combo](INT_PTR at, const char* text, int image, int indent) {
        std::string copy = text;
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
        item.iItem = at;
        item.pszText = copy.data();
        item.iImage = item.iSelectedImage = image;
        item.iIndent = indent;
        return combo.SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    };
    EXPECT_EQ(insert(0, "Inbox", 0, 0), 0);
    EXPECT_EQ(insert(1, "Work", 1, 1), 1);
    EXPECT_EQ(insert(1, "Home", 2, 2), 1);   // before Work
    EXPECT_EQ(insert(7, "Beyond", 3, 0), -1);
    EXPECT_EQ(combo.GetItems(), (std::vector<std::string>{"Inbox", "Home", "Work"}));
    EXPECT_EQ(combo.GetItemImage(2), 1);
    EXPECT_EQ(combo.GetItemIndent(2), 1);
    EXPECT_EQ(combo.GetImageList(), &images);

    EXPECT_EQ(combo.SendMessage(CBEM_DELETEITEM, 1), 2);
    char text[3] = {};
    COMBOBOXEXITEM item;
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_INDENT;
    item.iItem = 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(combo.SendMessage(CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "Wo");   // cut to the room given
    EXPECT_EQ(item.iImage, 1);
    EXPECT_EQ(item.iIndent, 1);

    combo.SendMessage(CB_RESETCONTENT);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetItemImage(0), -1);
}

}  // namespace
