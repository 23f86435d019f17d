/*
 * Drives the stopwatch through its two COM interfaces and its buttons, on a manual clock. SetUp
 * registers the class and makes an object without a window; a test calls Create before it uses
 * Dialog, Display or Press. Wait advances the clock and pumps messages so that ticks reach the
 * dialog, and the checks look at the displayed text and the stored span. The control ids are
 * written as the numbers of the dialog template.
 */
#include "platform/com/com.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "servers/stopwatch/IQuillboxTimer.h"
#include "servers/stopwatch/QuillboxTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kSecond = 1.0 / 86400.0;

class StopwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStopwatchClasses();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID("Stopwatch.QuillboxTimer", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_INonmodalDialog,
                                   reinterpret_cast<void**>(&m_dialog)),
                  S_OK);
        ASSERT_EQ(m_dialog->QueryInterface(IID_IQuillboxTimer, reinterpret_cast<void**>(&m_timer)), S_OK);
    }
    void Create() { ASSERT_EQ(m_dialog->CreateDlg(nullptr), S_OK); }
    // Lets the time pass and the dialog's timer run.
    void Wait(std::uint64_t ms)
    {
        // Steps of 250 ms are half the timer's period, so a long wait delivers its ticks in turn
        // and not in one jump. Wait(600) would go 250, 250, 100.
        for (std::uint64_t done = 0; done < ms; done += 250) {
            m_clock.Advance(std::min<std::uint64_t>(250, ms - done));
            wintypes::PumpMessages();
        }
    }
    CWnd& Dialog()
    {
        HWND window = nullptr;
        EXPECT_EQ(m_dialog->GetDlgHWND(&window), S_OK);
        return *CWnd::FromHandlePermanent(window);
    }
    std::string Display() { return Dialog().GetDlgItemText(1592); }
    // Sent, not posted, so the button's work is done on return. The high word 0 is BN_CLICKED.
    void Press(UINT id) { SendMessage(Dialog().GetSafeHwnd(), WM_COMMAND, id, 0); }
    double Span()
    {
        // Not a value the tests expect, so an untouched out parameter shows.
        DATE span = -1;
        EXPECT_EQ(m_timer->get_TimeSpan(&span), S_OK);
        return span;
    }
    bool On()
    {
        BOOL on = FALSE;
        EXPECT_EQ(m_timer->IsTimerOn(&on), S_OK);
        return on != FALSE;
    }

    // Declared first and so destroyed last: the dialog goes while the manual clock is still in
    // place.
    wintypes::CScopedManualClock m_clock;
    CComPtr<INonmodalDialog> m_dialog;
    CComPtr<IQuillboxTimer> m_timer;
};

TEST_F(StopwatchTest, SpansAddUpOverStops)
{
    Create();
    EXPECT_EQ(Display(), "00 : 00 : 00");
    EXPECT_EQ(m_timer->Start(), S_OK);
    Wait(3000);
    EXPECT_EQ(Display(), "00 : 00 : 03");   // the timer shows the running time
    EXPECT_EQ(Span(), 0.0);                  // not yet what was measured
    EXPECT_EQ(m_timer->Stop(), S_OK);
    // The ten seconds at rest must not count: 3 s and 2 s make 5.
    Wait(10000);
    EXPECT_EQ(Display(), "00 : 00 : 03");
    m_timer->Start();
    Wait(2000);
    // Two seconds into the second segment the stored span is still that of the first stop. The
    // tolerance of 1e-9 days is less than 0.1 ms.
    EXPECT_NEAR(Span(), 3 * kSecond, 1e-9);
    m_timer->Stop();
    EXPECT_NEAR(Span(), 5 * kSecond, 1e-9);
    EXPECT_EQ(Display(), "00 : 00 : 05");
}

TEST_F(StopwatchTest, TogglesTwiceAreOnce)
{
    Create();
    m_timer->Start();
    Wait(1000);
    // If this start began a new segment, the span below would be 1 s and not 2.
    m_timer->Start();
    Wait(1000);
    m_timer->Stop();
    // A second stop that added the segment again would make 4 s.
    m_timer->Stop();
    Wait(1000);
    EXPECT_NEAR(Span(), 2 * kSecond, 1e-9);
    EXPECT_FALSE(On());
    // The button toggles and names what it will do next.
    Press(1129);
    EXPECT_TRUE(On());
    EXPECT_EQ(Dialog().GetDlgItemText(1129), "Stop");
    Wait(1000);
    Press(1129);
    EXPECT_FALSE(On());
    EXPECT_EQ(Dialog().GetDlgItemText(1129), "Start");
    EXPECT_NEAR(Span(), 3 * kSecond, 1e-9);
}

TEST_F(StopwatchTest, ResetWhileRunningRunsOnFromZero)
{
    Create();
    m_timer->Start();
    Wait(4000);
    EXPECT_EQ(m_timer->Reset(), S_OK);
    EXPECT_TRUE(On());
    EXPECT_EQ(Display(), "00 : 00 : 00");
    Wait(2000);
    EXPECT_EQ(Display(), "00 : 00 : 02");
    Press(1593);
    EXPECT_EQ(Display(), "00 : 00 : 00");
}

struct SpanRow {
    const char* name;
    double days;
    const char* shown;
};

class StopwatchSpan : public StopwatchTest, public ::testing::WithParamInterface<SpanRow> {};

TEST_P(StopwatchSpan, Shows)
{
    Create();
    EXPECT_EQ(m_timer->put_TimeSpan(GetParam().days), S_OK);
    EXPECT_EQ(Display(), GetParam().shown);
}

// 1.5 days lose the whole day and leave 12 hours; 25/24 days leave 1 hour; 59.6 s rounds to 60 and
// carries into the minutes; 3615898 is one day past the limit and shows nothing. The row names
// become part of the test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Rows, StopwatchSpan,
                         ::testing::Values(SpanRow{"DayAndAHalf", 1.5, "12 : 00 : 00"},
                                           SpanRow{"HoursStartAgainAfter23", 25.0 / 24, "01 : 00 : 00"},
                                           SpanRow{"NearestSecond", 59.6 * kSecond, "00 : 01 : 00"},
                                           SpanRow{"OutOfRange", 3615898.0, ""}),
                         [](const ::testing::TestParamInfo<SpanRow>& info) { return std::string(info.param.name); });

TEST_F(StopwatchTest, NothingBeforeTheDialogExists)
{
    EXPECT_EQ(m_timer->Start(), S_FALSE);
    EXPECT_EQ(m_timer->Stop(), S_FALSE);
    EXPECT_EQ(m_timer->Reset(), S_FALSE);
    EXPECT_EQ(m_timer->put_TimeSpan(1.0), S_FALSE);
    EXPECT_FALSE(On());
    EXPECT_EQ(Span(), 0.0);
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(m_dialog->GetDlgRect(&rect), S_FALSE);
    // The null check comes before the check for a dialog, hence E_POINTER and not S_FALSE.
    EXPECT_EQ(m_dialog->GetDlgRect(nullptr), E_POINTER);
    EXPECT_EQ(m_dialog->ShowDlg(SW_SHOW), S_FALSE);
    EXPECT_EQ(m_dialog->MoveDlg(10, 10), S_FALSE);
    // Not null beforehand, so the check proves that null was written.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(m_dialog->GetDlgHWND(&window), S_OK);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(m_timer->IsTimerOn(nullptr), E_POINTER);
}

TEST_F(StopwatchTest, DialogIsMadeHiddenAndPlaced)
{
    Create();
    BOOL exists = FALSE, visible = TRUE;
    EXPECT_EQ(m_dialog->GetDlgExist(&exists), S_OK);
    EXPECT_TRUE(exists);
    EXPECT_EQ(m_dialog->GetDlgVisible(&visible), S_OK);
    EXPECT_FALSE(visible);
    EXPECT_EQ(m_dialog->ShowDlg(SW_SHOW), S_OK);
    EXPECT_EQ(m_dialog->GetDlgVisible(&visible), S_OK);
    EXPECT_TRUE(visible);
    RECT before{};
    ASSERT_EQ(m_dialog->GetDlgRect(&before), S_OK);
    EXPECT_EQ(m_dialog->MoveDlg(40, 50), S_OK);
    RECT after{};
    ASSERT_EQ(m_dialog->GetDlgRect(&after), S_OK);
    EXPECT_EQ(after.left, 40);
    EXPECT_EQ(after.top, 50);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    BSTR caption = nullptr;
    EXPECT_EQ(m_dialog->get_DlgCaption(&caption), S_OK);
    EXPECT_EQ(BstrToUtf8(caption), "Timer");
    SysFreeString(caption);
    // Escape closes it; the next one measures anew.
    m_timer->put_TimeSpan(0.5);
    // Had the half day survived, the next dialog would show 12 : 00 : 00.
    Press(IDCANCEL);
    EXPECT_EQ(m_dialog->GetDlgExist(&exists), S_OK);
    EXPECT_FALSE(exists);
    Create();
    EXPECT_EQ(Display(), "00 : 00 : 00");
    EXPECT_EQ(m_dialog->DestroyDlg(), S_OK);
    EXPECT_EQ(m_dialog->DestroyDlg(), S_OK);
}

TEST_F(StopwatchTest, CopiesTheShownTimeAsText)
{
    Create();
    // 3723 s is 1 h (3600), 2 min (120) and 3 s.
    m_timer->put_TimeSpan(3723 * kSecond);
    Press(1324);
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string bytes = GlobalBlockBytes(GetClipboardData(CF_TEXT));
    // Closed before the check, so that a mismatch does not leave the clipboard open; the bytes are
    // already copied.
    CloseClipboard();
    EXPECT_EQ(bytes, std::string("01 : 02 : 03") + '\0');
}

}  // namespace
