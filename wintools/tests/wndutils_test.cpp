// The desktop alert, headless: its caption and icon by kind, its place at
// the work area's corner only for a thread with a main window, its settings,
// and its end by itself after ten seconds on the manual clock.
#include "wintools/WndUtils.h"

#include "platform/ui/bcgp.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

struct AlertCase {
    const char* name;
    int type;
    const char* caption;
    LPCSTR icon;
};

class Alert : public ::testing::TestWithParam<AlertCase> {};

TEST_P(Alert, KindGivesCaptionAndIconAndTheAlertEndsByItself)
{
    const AlertCase& row = GetParam();
    wintypes::CScopedManualClock clock;
    ui::CScopedHeadlessPrompt prompt;
    WndUtils::ShowAlert(static_cast<WndUtils::AlertType>(row.type), "Drag and drop must wait");
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].popup.has_value());
    const ui::PopupContent& popup = *records[0].popup;
    EXPECT_EQ(popup.text, "Drag and drop must wait");
    EXPECT_EQ(popup.linkText, "");
    EXPECT_EQ(popup.linkCommand, 101u);
    EXPECT_EQ(popup.animation, 3);
    EXPECT_EQ(popup.animationSpeed, 30u);
    EXPECT_EQ(popup.transparency, 200);
    EXPECT_FALSE(popup.smallCaption);
    EXPECT_EQ(popup.autoCloseMs, 10000u);
    ASSERT_NE(popup.icon, nullptr);
    EXPECT_EQ(AsIconResource(popup.icon)->name, CResName(row.icon));
    CWnd* window = CWnd::FromHandlePermanent(popup.window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowText(), row.caption);

    clock.Advance(9999);
    wintypes::PumpMessages();
    EXPECT_NE(CWnd::FromHandlePermanent(popup.window), nullptr);
    clock.Advance(1);
    wintypes::PumpMessages();
    EXPECT_EQ(CWnd::FromHandlePermanent(popup.window), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Alert,
                         ::testing::Values(AlertCase{"Message", 1, "Message", IDI_APPLICATION},
                                           AlertCase{"Warning", 2, "Warning", IDI_EXCLAMATION},
                                           AlertCase{"Error", 3, "Error", IDI_HAND},
                                           AlertCase{"UnknownKindIsAMessage", 7, "Message", IDI_APPLICATION}),
                         RowName<AlertCase>);

TEST(Alert, StandsAtTheWorkAreasCornerOnlyForAThreadWithAMainWindow)
{
    ui::CScopedHeadlessPrompt prompt;
    WndUtils::ShowAlert(WndUtils::Warning, "no owner");
    CWnd main;
    main.CreateEx(0, WS_POPUP, "Main", CRect(0, 0, 400, 300), nullptr, 0);
    AfxSetMainWnd(&main);
    WndUtils::ShowAlert(WndUtils::Warning, "owned");
    AfxSetMainWnd(nullptr);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].popup->owner, nullptr);
    EXPECT_EQ(records[0].popup->position.x, -1);
    EXPECT_EQ(records[0].popup->position.y, -1);
    EXPECT_EQ(records[1].popup->owner, main.GetSafeHwnd());
    EXPECT_EQ(records[1].popup->position.x, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(records[1].popup->position.y, GetSystemMetrics(SM_CYSCREEN));
    for (const auto& record : records) {
        if (CWnd* alert = CWnd::FromHandlePermanent(record.popup->window))
            alert->DestroyWindow();
    }
}

}  // namespace
