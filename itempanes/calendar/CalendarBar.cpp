// The calendar bar lives apart from the frame: the date grid's headers
// and the item model's both name the drop effects.
#include "itempanes/calendar/CalendarFrame.h"

#include "itempanes/calendar/CalendarWnd.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/plannerui/plannerctrl.h"
#include "platform/ui/bcgpdraw.h"
#include "platform/ui/keyboard.h"
#include "widgetkit/DateWnd.h"

#include <algorithm>
#include <string>

namespace {

// The result's status tells whether the date was valid, which SelectDays tests before it uses the
// value.
COleDateTime AtMidnight(const CDate& date)
{
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

// The date grid choosing a run of days: the day first clicked (or reached
// without Shift) anchors the run, the grid's date ends it; a run never
// grows past the bar's limit. With week numbers on, a column at the left
// numbers each row's week, and a click there chooses the row.
class CRunDateWnd : public CDateWnd {
public:
    void GetRun(CDate& first, CDate& last) const
    {
        // Without an anchor the run is the grid's date alone, and both ends are null when that
        // date is.
        first = last = m_dtDate;
        if (m_dtAnchor.IsNull() || m_dtDate.IsNull())
            return;
        // The anchor may lie on either side of the date: anchor 10 and date 5 give the run 5 to
        // 10.
        first = std::min(m_dtAnchor, m_dtDate);
        last = std::max(m_dtAnchor, m_dtDate);
    }

    bool ShowsWeekNumbers() const { return m_bWeekNumbers; }
    // ISO weeks when the week starts on Monday (the week holding the
    // year's first Thursday is its first); else the week holding 1 January.
    int WeekNumberOfRow(int row) const
    {
        // Each row holds seven days, so row 2 starts 14 days after the first cell.
        const CDate start = m_dtFirstCell + row * 7;
        return start.GetWeekNumber(m_nFirstDayOfWeek == 1 ? 1 : 0, m_nFirstDayOfWeek);
    }

    void SetWeekNumbers(bool on)
    {
        if (on == m_bWeekNumbers)
            return;
        m_bWeekNumbers = on;
        // The column takes its width from the day cells, so the grid is laid out again before the
        // repaint. Without a window the switch is just kept for the layout to come.
        if (GetSafeHwnd()) {
            CRect client;
            GetClientRect(&client);
            SetDimensionsFor(client);
            Invalidate();
        }
    }

    bool FillsWithGradient() const { return m_bGradient; }
    void SetGradientFill(bool on)
    {
        if (on == m_bGradient)
            return;
        m_bGradient = on;
        if (GetSafeHwnd())
            Invalidate();
    }

    // Outside an extension the anchor is dropped and the run shrinks to the new date. During one
    // the anchor stays and the date is pulled back to the bar's limit, in either direction.
    void SetDate(CDate date, bool notify) override
    {
        if (!m_bExtending) {
            m_dtAnchor = CDate();
        } else if (!m_dtAnchor.IsNull() && !date.IsNull()) {
            // Both ends count as chosen, so the distance may be one less than the limit: dates 6
            // apart make a run of 7 days.
            constexpr int reach = CCalendarBar::kMaxSelectedDays - 1;
            if (date - m_dtAnchor > reach)
                date = m_dtAnchor + reach;
            else if (m_dtAnchor - date > reach)
                date = m_dtAnchor - reach;
        }
        const bool wasRun = m_bRunShown;
        CDate first, last;
        // The base sets the date without notifying, because the parent reads the run on the
        // notification and must find the date and the run state settled.
        CDateWnd::SetDate(date, false);
        GetRun(first, last);
        m_bRunShown = first != last;
        // A run covers cells besides the old and the new date, so the whole grid is redrawn when a
        // run was shown before or is shown now.
        if ((wasRun || m_bRunShown) && GetSafeHwnd())
            Invalidate();
        if (notify)
            NotifyParent(dategrid::DWN_DATECHANGED);
    }

protected:
    // Gradient fill: the header band runs from a light tint at the top to
    // the header colour at the bottom.
    void FillHeader(CDC* dc, const CRect& band) override
    {
        if (!m_bGradient) {
            CDateWnd::FillHeader(dc, band);
            return;
        }
        const COLORREF colour = GetHeaderColor();
        // Moves a colour part three fifths of the way to 255: 0 becomes 153, 100 becomes 193 and
        // 255 stays.
        const auto tint = [](BYTE part) { return static_cast<BYTE>(part + (255 - part) * 3 / 5); };
        const COLORREF light = RGB(tint(GetRValue(colour)), tint(GetGValue(colour)), tint(GetBValue(colour)));
        CBCGPDrawManager(*dc).FillGradient(band, light, colour, TRUE);
    }

    void SetDimensionsFor(const CRect& client) override
    {
        CDateWnd::SetDimensionsFor(client);
        if (!m_bWeekNumbers)
            return;
        // Room for two digits and a margin, never more than a day's column.
        const int width = static_cast<int>(client.Width());
        // For a width of 210 and characters 6 wide, the column gets the smaller of 26 and 30, so
        // 26. The day cells are then (210 - 26) / 7 = 26 wide.
        const int numbers = std::min(width / 8, 4 * m_nAveCharWidth + 6);
        m_nCellWidth = std::max(4, (width - numbers) / 7);
        m_nWeekColumn = std::min(numbers, width - 7 * m_nCellWidth);
        // Pixels left over by the division are shared between the two sides. In the example 210 -
        // 182 = 28 remain, 2 more than the column needs, so the grid starts at 28 - 1 = 27.
        m_nGridLeft = width - 7 * m_nCellWidth - (width - 7 * m_nCellWidth - m_nWeekColumn) / 2;
    }

    // Marks each day of the run as selected, not just the grid's own date.
    bool DrawingSelection() override
    {
        CDate first, last;
        GetRun(first, last);
        return m_dtDraw.InRange(first, last);
    }

    void OnPaint() override
    {
        CPaintDC dc(this);
        m_bPrinting = 0;
        if (!dc.m_hDC)
            return;
        Paint(&dc, CRect(dc.m_ps.rcPaint));
        // The numbers come after the grid, so that its painting does not cover them.
        if (m_bWeekNumbers)
            DrawWeekNumbers(&dc);
    }

    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
        // GetKeyState is negative while a key is down. The run is extended just for an arrow with
        // Shift and without Ctrl; other keys go to the base as they are.
        if (!arrow || GetKeyState(VK_SHIFT) >= 0 || GetKeyState(VK_CONTROL) < 0) {
            CDateWnd::OnKeyDown(key, repeat, flags);
            return;
        }
        // The first Shift step fixes the day it starts from; later ones keep that anchor.
        if (m_dtAnchor.IsNull())
            m_dtAnchor = m_dtDate;
        // The flag is raised around the base call, so that a SetDate made during it keeps the
        // anchor and applies the limit.
        m_bExtending = true;
        CDateWnd::OnKeyDown(key, repeat, flags);
        m_bExtending = false;
    }

    void OnLButtonDown(UINT flags, CPoint point) override
    {
        if (Map2Where(point) != 1 || m_dtFirstCell.IsNull()) {
            CDateWnd::OnLButtonDown(flags, point);
            return;
        }
        // The number column ends just before the grid's left edge: with the edge at 27 and a
        // column of 26, x from 1 to 26 is a hit.
        if (m_bWeekNumbers && point.x < m_nGridLeft && point.x >= m_nGridLeft - m_nWeekColumn) {
            // The point at the grid's left edge on the same height lies in the row's first day.
            const CDate first = Map2Date(CPoint(m_nGridLeft, point.y));
            if (first.IsNull())
                return;
            SetFocus();
            m_bExtending = true;
            // The anchor must stand before SetDate, which measures the run from it. The first day
            // plus 6 makes the full row of seven days and notifies the parent once.
            m_dtAnchor = first;
            m_bSyncOnSetDate = false;
            SetDate(first + 6, true);
            m_bSyncOnSetDate = true;
            m_bExtending = false;
            return;
        }
        const CDate clicked = Map2Date(point);
        const bool wasRun = m_bRunShown;
        // A plain click starts a new run at the clicked day. A Shift click keeps the anchor, or
        // takes the current date when there is none yet.
        if (!(flags & MK_SHIFT) || m_dtAnchor.IsNull())
            m_dtAnchor = (flags & MK_SHIFT) ? m_dtDate : clicked;
        // Stays set until the button is released, so that dates set while dragging extend the run
        // instead of dropping its anchor.
        m_bExtending = true;
        const CDate before = m_dtDate;
        CDateWnd::OnLButtonDown(flags, point);
        CDate first, last;
        GetRun(first, last);
        m_bRunShown = first != last;
        // The run can change while the date does not. With the run 5 to 10 and the date 10, a
        // plain click on 10 moves the anchor there, and days 5 to 9 must lose their marking.
        if (before == m_dtDate && (wasRun || m_bRunShown))
            Invalidate();
    }

    void OnLButtonUp(UINT flags, CPoint point) override
    {
        CDateWnd::OnLButtonUp(flags, point);
        m_bExtending = false;
    }

private:
    void DrawWeekNumbers(CDC* dc)
    {
        // No row height means the grid has not been laid out, so there is no place for the
        // numbers.
        if (m_nRowHeight <= 0)
            return;
        HGDIOBJ oldFont = dc->SelectObject(&m_font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(TA_CENTER);
        dc->SetTextColor(GetGrayColor());
        const int x = m_nGridLeft - m_nWeekColumn / 2;
        for (int row = 0; row < 6; ++row) {
            // The weekly view shows a single row, drawn directly below the header, so the other
            // rows are skipped and the row's offset is dropped.
            if (m_bWeeklyView && row != m_nWeekRow)
                continue;
            const int top = hhTotal() + (m_bWeeklyView ? 0 : row * m_nRowHeight);
            const std::string week = std::to_string(WeekNumberOfRow(row));
            dc->TextOut(x, top, week.c_str(), static_cast<int>(week.size()));
        }
        dc->SelectObject(oldFont);
    }

    // Null means that no run is being built and the date stands alone.
    CDate m_dtAnchor;
    bool m_bExtending = false;
    // Whether the last state had more than one day; it tells the next change that marked cells may
    // have to be cleared.
    bool m_bRunShown = false;
    bool m_bWeekNumbers = true;
    int m_nWeekColumn = 0;
    bool m_bGradient = false;
};

}  // namespace

// ---- The calendar bar -----------------------------------------------------------------------

CCalendarBar::CCalendarBar() : m_pCalendar(std::make_unique<CRunDateWnd>()) {}

CCalendarBar::~CCalendarBar() = default;

CWnd& CCalendarBar::GetCalendarWindow() { return *m_pCalendar; }

int CCalendarBar::OnCreate(LPCREATESTRUCT create)
{
    const int result = CBCGPDockingControlBar::OnCreate(create);
    if (result == -1)
        return result;
    // The child's id 1 is what OnCommand looks for in the grid's notifications. The size is empty
    // here and is set by PlaceCalendar.
    if (!m_pCalendar->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 1))
        return -1;
    if (const CCalendarOptions* pOptions = GetCalendarOptions())
        ApplyCalendarOptions(*pOptions);
    return result;
}

void CCalendarBar::OnDestroy()
{
    // The switches are stored before the base handles the destruction, while the bars can still be
    // asked for their state.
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
    // Leaves 10 pixels at each side and 6 at the bottom. A bar smaller than its margins gives a
    // size of 0, not a negative one.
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
    // The option value -1 stands for the system's own first day of the week.
    if (first == -1)
        first = CBCGPPlannerManagerCtrl::GetSystemFirstDayOfWeek();
    if (first != m_pCalendar->GetFirstDayOfWeek())
        m_pCalendar->SetFirstDayOfWeek(first);
    // The cast holds because the constructor makes the grid a CRunDateWnd.
    static_cast<CRunDateWnd&>(*m_pCalendar).SetWeekNumbers(options.GetWeekNumbers());
    static_cast<CRunDateWnd&>(*m_pCalendar).SetGradientFill(options.GetGradientFill());
}

int CCalendarBar::GetFirstDayOfWeek() const { return m_pCalendar->GetFirstDayOfWeek(); }

bool CCalendarBar::FillsWithGradient() const
{
    return static_cast<const CRunDateWnd&>(*m_pCalendar).FillsWithGradient();
}

bool CCalendarBar::ShowsWeekNumbers() const
{
    return static_cast<const CRunDateWnd&>(*m_pCalendar).ShowsWeekNumbers();
}

CDate CCalendarBar::GetFirstShownDay() const { return m_pCalendar->GetFirstCell(); }

CRect CCalendarBar::GetDayRect(const CDate& date) const { return m_pCalendar->Map2Rect(date); }

int CCalendarBar::GetWeekNumberWidth() const
{
    return ShowsWeekNumbers() ? m_pCalendar->GetGridLeft() : 0;
}

int CCalendarBar::GetShownWeekNumber(int row) const
{
    return static_cast<const CRunDateWnd&>(*m_pCalendar).WeekNumberOfRow(row);
}

void CCalendarBar::GetChosenDays(CDate& first, CDate& last) const
{
    static_cast<const CRunDateWnd&>(*m_pCalendar).GetRun(first, last);
}

void CCalendarBar::ShowDate(const CDate& date)
{
    if (!m_pCalendar->GetSafeHwnd() || date.IsNull() || date == m_pCalendar->GetDate())
        return;
    // The planner showing the run chosen here leaves the run as it is.
    CDate first, last;
    GetChosenDays(first, last);
    // A date outside the run replaces it without a notification, so the planner is not told to
    // show what it has just reported.
    if (!date.InRange(first, last))
        m_pCalendar->SetDate(date, false);
}

bool CCalendarBar::SelectDays(const CDate& first, const CDate& last)
{
    const COleDateTime from = AtMidnight(first);
    const COleDateTime to = AtMidnight(last);
    // Both ends count: from the 3rd to the 5th is a difference of 2 and so 3 days. Ends in the
    // wrong order give less than 1 and are refused below.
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
    // The low word is the child's id and the high word the notification code. The message counts
    // as handled even when SelectDays refuses the run.
    if (LOWORD(wParam) == 1 && HIWORD(wParam) == dategrid::DWN_DATECHANGED) {
        CDate first, last;
        GetChosenDays(first, last);
        SelectDays(first, last);
        return TRUE;
    }
    return CBCGPDockingControlBar::OnCommand(wParam, lParam);
}

