// The calendar bar lives apart from the frame: the date grid's headers
// and the item model's both name the drop effects.
#include "itempanes/calendar/CalendarFrame.h"

#include "itempanes/calendar/CalendarWnd.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/plannerui/plannerctrl.h"
#include "widgetkit/DateWnd.h"

#include <algorithm>

namespace {

COleDateTime AtMidnight(const CDate& date)
{
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

}  // namespace

// ---- The calendar bar -----------------------------------------------------------------------

CCalendarBar::CCalendarBar() : m_pCalendar(std::make_unique<CDateWnd>()) {}

CCalendarBar::~CCalendarBar() = default;

CWnd& CCalendarBar::GetCalendarWindow() { return *m_pCalendar; }

int CCalendarBar::OnCreate(LPCREATESTRUCT create)
{
    const int result = CBCGPDockingControlBar::OnCreate(create);
    if (result == -1)
        return result;
    if (!m_pCalendar->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 1))
        return -1;
    if (const CCalendarOptions* pOptions = GetCalendarOptions())
        ApplyCalendarOptions(*pOptions);
    return result;
}

void CCalendarBar::OnDestroy()
{
    if (auto* pFrame = dynamic_cast<CCalendarFrame*>(GetDockSite()))
        pFrame->StoreBarSwitches();
    CBCGPDockingControlBar::OnDestroy();
}

void CCalendarBar::OnSize(UINT type, int cx, int cy)
{
    CBCGPDockingControlBar::OnSize(type, cx, cy);
    PlaceCalendar();
}

void CCalendarBar::PlaceCalendar()
{
    if (!GetSafeHwnd() || !m_pCalendar->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Below the bar's title band.
    const int top = CBCGPTabWnd::kTabHeight + 4;
    const int cx = std::max(0, client.Width() - 20);
    const int cy = std::max(0, client.Height() - top - 6);
    CRect before;
    m_pCalendar->GetClientRect(&before);
    m_pCalendar->SetWindowPos(nullptr, 10, top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
    // The grid lays itself out on its size, which a hidden face does not
    // report.
    if (before.Width() != cx || before.Height() != cy)
        m_pCalendar->SendMessage(WM_SIZE, 0, MAKELPARAM(cx, cy));
}

void CCalendarBar::ApplyCalendarOptions(const CCalendarOptions& options)
{
    int first = options.GetFirstDayOfWeek();
    if (first == -1)
        first = CBCGPPlannerManagerCtrl::GetSystemFirstDayOfWeek();
    if (first != m_pCalendar->GetFirstDayOfWeek())
        m_pCalendar->SetFirstDayOfWeek(first);
}

int CCalendarBar::GetFirstDayOfWeek() const { return m_pCalendar->GetFirstDayOfWeek(); }

void CCalendarBar::ShowDate(const CDate& date)
{
    if (m_pCalendar->GetSafeHwnd() && !date.IsNull() && date != m_pCalendar->GetDate())
        m_pCalendar->SetDate(date, false);
}

bool CCalendarBar::SelectDays(const CDate& first, const CDate& last)
{
    const COleDateTime from = AtMidnight(first);
    const COleDateTime to = AtMidnight(last);
    const double days = static_cast<double>(to) - static_cast<double>(from) + 1;
    if (from.GetStatus() != COleDateTime::valid || to.GetStatus() != COleDateTime::valid || days < 1 ||
        days > kMaxSelectedDays)
        return false;
    auto* pFrame = dynamic_cast<CCalendarFrame*>(GetDockSite());
    if (!pFrame)
        return false;
    pFrame->SetPlannerDateRange(from, to);
    return true;
}

BOOL CCalendarBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1 && HIWORD(wParam) == dategrid::DWN_DATECHANGED) {
        const CDate date = m_pCalendar->GetDate();
        SelectDays(date, date);
        return TRUE;
    }
    return CBCGPDockingControlBar::OnCommand(wParam, lParam);
}

