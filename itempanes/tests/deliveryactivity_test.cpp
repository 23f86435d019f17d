// The activity of a delivery on the manual clock: messages of today,
// yesterday, over a year ago, tomorrow and of a busy day (past 255), each
// day's count or "no information" (-1), and the log's start.
#include "itempanes/DeliveryActivity.h"
#include "itempanes/DeliveryDialogs.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/managers/ContextMgr.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ctime>
#include <string>

using namespace itempanes_test;

namespace {

// The local time of the day that lies that many days from the manual
// clock's today, at the hour.
std::time_t DayAt(std::time_t now, int days, int hour)
{
    // The day offset is added to tm_mday unchecked, since mktime carries an out-of-range day into
    // the neighbouring months: 15 March with -20 gives day -5, which becomes 23 February. The -1
    // in tm_isdst lets the library decide on summer time for the resulting day instead of keeping
    // today's flag, which could shift the hour.
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_mday += days;
    local.tm_hour = hour;
    local.tm_min = 30;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A calendar day with the month counted from 1 and the year in full, as GetActivity takes them;
// struct tm counts from 0 and from 1900.
struct DayOf {
    int day, month, year;
};
DayOf Calendar(std::time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

class DeliveryActivity : public WindowFixture {
protected:
    // The clock must be set before m_Now is read from it, and m_Now before any message is dated.
    // The 73 days lead from 1 January to 15 March: 31 + 28 + 14.
    DeliveryActivity()
    {
        // The captions of deliveries ask the default context.
        Doc().GetContextManager().GetDefaultContext();
        // 15 March 2026, 10:00 UTC.
        m_Clock.SetUtcTicks(wintypes::CManualClock::kStartUtcTicks + (73ull * 86400 + 10 * 3600) * 10000000ull);
        // The clock's ticks are ten-millionths of a second; the subtraction moves them to the
        // epoch of time_t before the division makes seconds of them.
        m_Now = static_cast<std::time_t>((m_Clock.NowUtcTicks() - 116444736000000000ull) / 10000000ull);
        m_pDelivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
        m_pDelivery->SetCaption("Ann");
        m_File.GetFileItem()->AddNode(m_pDelivery);
        auto* folder = dynamic_cast<CElement*>(Doc().CreateNode(NT_TOPIC, true));
        folder->SetCaption("old");
        m_pFolder = folder;
        m_pDelivery->AddNode(m_pFolder);
    }
    // Adds the messages to the delivery itself, or to the node given as the last argument.
    void Mail(int days, bool incoming, int count = 1, CNode* in = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            auto* mail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, true));
            // The hours run from 9:30 to 20:30 and start again after twelve messages, so that even
            // 300 of them stay within the one day.
            mail->SetTime(CTime(DayAt(m_Now, days, 9 + i % 12)));
            mail->SetIncoming(incoming);
            (in ? in : m_pDelivery)->AddNode(mail);
        }
    }
    // Asks by calendar date, not by index into the log, so a day outside the log can be asked for
    // too and gives -1.
    int At(int days, bool received, const CDeliveryActivity& activity)
    {
        const DayOf d = Calendar(DayAt(m_Now, days, 12));
        return activity.GetActivity(d.day, d.month, d.year, received);
    }

    wintypes::CScopedManualClock m_Clock;
    std::time_t m_Now = 0;
    CDeliveryNode* m_pDelivery = nullptr;
    CNode* m_pFolder = nullptr;
};

// The message of 400 days ago stretches the log to its full length without being counted itself.
// Quiet days inside it are therefore 0, not -1.
TEST_F(DeliveryActivity, CountsEachDayReceivedAndSentApart)
{
    Mail(0, true);
    Mail(-1, false);
    Mail(-1, false, 1, m_pFolder);   // in a topic of the delivery
    Mail(-9, true, 300);             // a busy day
    Mail(-400, true);                // over a year ago
    Mail(1, true);                   // tomorrow
    CDeliveryActivity activity(m_Now);
    activity.Collect(*m_pDelivery);

    struct Row {
        const char* name;
        int days;
        bool received;
        int count;
    };
    // YesterdaySent is 2 because the message in the topic counts with the one directly in the
    // delivery. The last rows pin the border: today and the 364 days before it make 365 entries,
    // so -364 is known and -365 is not.
    const Row rows[] = {
        {"TodayReceived", 0, true, 1},     {"TodaySent", 0, false, 0},        {"YesterdaySent", -1, false, 2},
        {"YesterdayReceived", -1, true, 0}, {"BusyDay", -9, true, 300},       {"QuietDay", -5, true, 0},
        {"Tomorrow", 1, true, -1},         {"AYearAndMoreAgo", -400, true, -1}, {"LastDayKept", -364, true, 0},
        {"FirstDayDropped", -365, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(At(row.days, row.received, activity), row.count);
    }
    EXPECT_EQ(activity.GetReceived().size(), 365u);
    // Both sides are reduced to the start of their day, as only the date of the log's start
    // matters here.
    EXPECT_EQ(CDeliveryActivity::DayStart(activity.GetLogStart()), CDeliveryActivity::DayStart(DayAt(m_Now, -364, 0)));
}

// The log reaches from the oldest message to today, so with no message it holds today alone. A
// message 20 days back makes 21 entries, as both ends count.
TEST_F(DeliveryActivity, WithoutMailOnlyTodayIsKnown)
{
    CDeliveryActivity activity(m_Now);
    activity.Collect(*m_pDelivery);
    EXPECT_EQ(At(0, true, activity), 0);
    EXPECT_EQ(At(0, false, activity), 0);
    EXPECT_EQ(At(-1, true, activity), -1);
    Mail(-20, false);
    CDeliveryActivity later(m_Now);
    later.Collect(*m_pDelivery);
    EXPECT_EQ(later.GetSent().size(), 21u) << "from the oldest message to today";
    EXPECT_EQ(At(-20, false, later), 1);
    EXPECT_EQ(At(-21, false, later), -1);
}

// The plot dialog of the delivery, run headless; the script looks at it.
class ActivityPlot : public DeliveryActivity {
protected:
    // The script has to be queued before DoModal, which runs it; the checks in look are thus done
    // by the time Plot returns.
    void Plot(const std::function<void(CDeliveryActivityPlotDlg&)>& look)
    {
        m_Prompt.QueueDialogScript([&](CDialog& dialog) {
            look(dynamic_cast<CDeliveryActivityPlotDlg&>(dialog));
            return IDOK;
        });
        CDeliveryActivityPlotDlg dialog(*m_pDelivery, &m_Main);
        dialog.DoModal();
    }
    // The cell of the day in the grid that shows its month; the day column
    // plus 1 received, 2 sent.
    static CDeliveryActivityPlotDlg::Cell CellOfDay(CDeliveryActivityPlotDlg& plot, std::time_t day, int part)
    {
        const DayOf d = Calendar(day);
        for (int g = 0; g < 3; ++g) {
            CActivityCtrl* grid = plot.Grid(g);
            if (!grid || grid->m_nMonth != d.month || grid->m_nYear != d.year)
                continue;
            // mktime is called for tm_wday alone. Noon keeps the date right even if an hour of
            // summer time is added or taken.
            struct tm first {};
            first.tm_mday = 1;
            first.tm_mon = d.month - 1;
            first.tm_year = d.year - 1900;
            first.tm_hour = 12;
            std::mktime(&first);
            // The grid's weeks start on Sunday and each day takes three columns. 1 March 2026 is a
            // Sunday (0), so the 14th is cell 13: row 1, seventh day, columns 18 to 20.
            const int cell = first.tm_wday + d.day - 1;
            return plot.CellOf(*grid, cell / 7, (cell % 7) * 3 + part);
        }
        ADD_FAILURE() << "no grid shows " << d.day << "." << d.month << "." << d.year;
        return {};
    }
};

// The oldest message is of yesterday, so the day before it lies outside the log and gets the grey
// of no information, while tomorrow keeps the plain window colour. The first grid shows the
// current month and the third the one two months earlier.
TEST_F(ActivityPlot, TodayYesterdayAndTheirColours)
{
    Mail(0, true);
    Mail(-1, false);
    Plot([&](CDeliveryActivityPlotDlg& plot) {
        EXPECT_EQ(plot.GetWindowText(), "Plot of Activity for Ann");
        const auto received = CellOfDay(plot, DayAt(m_Now, 0, 12), 1);
        EXPECT_EQ(received.text, "1");
        EXPECT_EQ(received.background, RGB(255, 0, 255));
        const auto sent = CellOfDay(plot, DayAt(m_Now, -1, 12), 2);
        EXPECT_EQ(sent.text, "1");
        EXPECT_EQ(sent.background, RGB(128, 128, 255));
        EXPECT_EQ(CellOfDay(plot, DayAt(m_Now, 0, 12), 0).background, RGB(220, 220, 220)) << "the day column";
        EXPECT_EQ(CellOfDay(plot, DayAt(m_Now, -2, 12), 1).background, RGB(128, 128, 128)) << "no information";
        EXPECT_EQ(CellOfDay(plot, DayAt(m_Now, 1, 12), 1).background, GetSysColor(COLOR_WINDOW)) << "after now";
        EXPECT_EQ(plot.GetMonthsToScroll(), 0);
        EXPECT_FALSE(plot.GetDlgItem(CDeliveryActivityPlotDlg::ID_SCROLL)->IsWindowVisible())
            << "mail of this month only: nothing to scroll";
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 3);
        EXPECT_EQ(plot.Grid(2)->m_nMonth, 1);
    });
}

// 150 days before 15 March 2026 is 16 October 2025, five months back. Three grids show at once, so
// the first one goes back no further than December, when the third reaches October. Thumb position
// 1 is one month newer than that end, which is January.
TEST_F(ActivityPlot, ScrollsBackToTheOldestMonth)
{
    Mail(-150, true);   // October of the year before
    Plot([&](CDeliveryActivityPlotDlg& plot) {
        EXPECT_EQ(plot.GetMonthsToScroll(), 5);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 3);
        plot.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 3) << "not past the current month";
        plot.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 2);
        EXPECT_EQ(plot.Grid(2)->m_nMonth, 12);
        plot.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 12) << "as far as the log allows";
        EXPECT_EQ(plot.Grid(2)->m_nMonth, 10);
        EXPECT_EQ(plot.Grid(2)->m_nYear, 2025);
        EXPECT_EQ(CellOfDay(plot, DayAt(m_Now, -150, 12), 1).text, "1");
        plot.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 3);
        plot.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
        EXPECT_EQ(plot.Grid(0)->m_nMonth, 1);
    });
}

}  // namespace
