// The four views: dates, layout, hit testing, keys and the drawing of days,
// captions and time bars.
#include "platform/plannerui/plannerctrl.h"
#include "platform/plannerui/plannerdraw_p.h"

#include "platform/ui/keyboard.h"
#include "platform/wintypes/userlocale.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace plannerui;

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, so the index is GetDayOfWeek (1 for Sunday) less one.
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The edge of an appointment that a press takes, in pixels.
constexpr int kEdge = 4;

}  // namespace

namespace plannerui {

// Rebuilds midnight from the calendar fields instead of cutting the fraction off the number.
// Before 30 December 1899 the two differ: -1.25 is 06:00 on 29 December 1899, whose midnight is
// -1, while rounding down would give -2.
COleDateTime DateOnly(const COleDateTime& t)
{
    // An invalid date has no usable fields, so it goes back as it came, with its status for the
    // caller to test.
    if (t.GetStatus() != COleDateTime::valid)
        return t;
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

// Moves by calendar days and keeps the time of day: the midnight is moved first and the time put
// back on it, so 31 December 18:00 plus 1 is 1 January 18:00. A negative count goes back.
COleDateTime AddDays(const COleDateTime& t, int days)
{
    // Midnights are whole numbers from 1900 on, so a day is exactly 1.
    COleDateTime d = DateOnly(t);
    const COleDateTimeSpan time = t - d;
    COleDateTime r(d.m_dt + days);
    // As soon as either end is negative the plain sum is dropped and the step is made through the
    // span arithmetic of COleDateTime instead.
    if (d.m_dt < 0 || r.m_dt < 0)
        r = d + COleDateTimeSpan(static_cast<double>(days));
    return r + time;
}

// Counts midnights passed, not hours: 23:00 to 01:00 of the next day is 1, and 01:00 to 23:00 of
// one day is 0. The result is negative when b lies on an earlier day. Rounding keeps a tiny error
// in the double from losing a day, which a plain cast would do.
int DaysBetween(const COleDateTime& a, const COleDateTime& b)
{
    return static_cast<int>(std::lround((DateOnly(b) - DateOnly(a)).GetTotalDays()));
}

// Seconds are dropped: 09:30:59 gives 570.
int MinutesOfDay(const COleDateTime& t) { return t.GetHour() * 60 + t.GetMinute(); }

// The last day an appointment covers: a finish at midnight ends the day
// before, unless the appointment has no length.
COleDateTime LastDay(const CBCGPAppointment& app)
{
    // From 29 December 00:00 to 31 December 00:00 the last day is the 30th. The test on the length
    // keeps an appointment that starts and finishes at the same midnight on its own day.
    const COleDateTime finish = DateOnly(app.GetFinish());
    if (finish.m_dt == app.GetFinish().m_dt && app.GetStart() < app.GetFinish())
        return AddDays(finish, -1);
    return finish;
}

// Sorts appointments into the two kinds that the layouts treat differently: the day view puts
// these in the time columns and the others in the all-day strip, while the week and month cells
// list these below the others. One from 22:00 to midnight still counts as timed on one day.
bool IsTimedOneDay(const CBCGPAppointment& app)
{
    return !app.IsAllDay() && CBCGPPlannerView::IsOneDay(app.GetStart(), app.GetFinish());
}

}  // namespace plannerui

// The 12-hour form keeps the leading zero and puts no blank before the suffix: 00:05 gives
// "12:05AM" and 13:30 gives "01:30PM". Hour 0 of the remainder is written as 12.
std::string GetFormattedTimeString(const COleDateTime& time, bool b24Hours)
{
    char buf[16];
    if (b24Hours) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", time.GetHour(), time.GetMinute());
    } else {
        int h = time.GetHour() % 12;
        std::snprintf(buf, sizeof buf, "%02d:%02d%s", h == 0 ? 12 : h, time.GetMinute(), time.GetHour() < 12 ? "AM" : "PM");
    }
    return buf;
}

// Reads the picture in runs of one repeated character, the length of a run choosing the form of
// the field. With English names "ddd, d MMM" gives "Tue, 29 Dec" for 29 December 2026. Characters
// other than d, M, y and the quote are copied as they stand. The date must be valid, as the month
// indexes a table.
std::string FormatPlannerDate(const COleDateTime& date, const std::string& picture)
{
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        std::size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        // Quoted text is copied without its quotes, so letters in it are not taken for fields. The
        // run length plays no part here: the index jumps past the closing quote, or to the end of
        // the picture when there is none. Two quotes in a row give nothing.
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            out += picture.substr(i + 1, (end == std::string::npos ? picture.size() : end) - i - 1);
            i = end == std::string::npos ? picture.size() : end + 1;
            continue;
        }
        char buf[16];
        if (c == 'd') {
            if (n == 1)
                out += std::to_string(date.GetDay());
            else if (n == 2) {
                std::snprintf(buf, sizeof buf, "%02d", date.GetDay());
                out += buf;
            } else {
                const int weekday = date.GetDayOfWeek();
                // Adding 6 modulo 7 turns 1 (Sunday) into index 0 and 7 (Saturday) into index 6.
                const std::string english = kDays[(weekday + 6) % 7];
                // Three letters ask for the abbreviation, four or more for the full name. Where
                // the locale has no name, or an empty one, the English name stands in, cut to
                // three letters for the short form.
                const std::optional<std::string> name = n == 3 ? GetUserLocale().GetDayAbbreviation(weekday)
                                                               : GetUserLocale().GetDayName(weekday);
                out += name && !name->empty() ? *name : n == 3 ? english.substr(0, 3) : english;
            }
        } else if (c == 'M') {
            if (n == 1)
                out += std::to_string(date.GetMonth());
            else if (n == 2) {
                std::snprintf(buf, sizeof buf, "%02d", date.GetMonth());
                out += buf;
            } else {
                const std::string english = kMonths[date.GetMonth() - 1];
                const std::optional<std::string> name = n == 3 ? GetUserLocale().GetMonthAbbreviation(date.GetMonth())
                                                               : GetUserLocale().GetMonthName(date.GetMonth());
                out += name && !name->empty() ? *name : n == 3 ? english.substr(0, 3) : english;
            }
        } else if (c == 'y') {
            // One or two letters give two digits, so 2005 becomes "05"; three or more give the
            // full year.
            if (n <= 2) {
                std::snprintf(buf, sizeof buf, "%02d", date.GetYear() % 100);
                out += buf;
            } else {
                out += std::to_string(date.GetYear());
            }
        } else {
            out.append(n, c);
        }
        i += n;
    }
    return out;
}

// ---- CBCGPPlannerView ------------------------------------------------------------

COleDateTime CBCGPPlannerView::CalculateDateStart(const COleDateTime& date) const { return DateOnly(date); }

// Moves the shown range to the one that holds the date and keeps the selection where it still
// fits. A range of slots already on that day survives; otherwise the selection shrinks to one unit
// on the day. Nothing is laid out or redrawn here: that is left to the caller.
void CBCGPPlannerView::SetDate(const COleDateTime& date)
{
    // The start comes first because the month's CalculateDateStart also sets its number of weeks,
    // which has to match the new range before the range is tested.
    m_DateStart = CalculateDateStart(date);
    const COleDateTime day = DateOnly(date);
    // When the moving end of the selection is already on this day its time is kept, so the day
    // view does not fall back to midnight.
    const COleDateTime unit = DateOnly(m_SelLast).m_dt == day.m_dt ? m_SelLast : day;
    // An anchor of 0 is taken as no selection made yet.
    if (DaysBetween(m_DateStart, day) < 0 || DaysBetween(m_DateStart, day) >= GetViewDuration() ||
        m_SelAnchor.m_dt == 0.0 || DateOnly(m_SelAnchor).m_dt != day.m_dt)
        SetSelection(unit, unit, FALSE);
}

// The last shown day itself, unlike the end that QueryAppointments passes, which is the midnight
// after it.
COleDateTime CBCGPPlannerView::GetDateEnd() const { return AddDays(m_DateStart, GetViewDuration() - 1); }

// Goes back from the date to the nearest firstDay, which counts as GetDayOfWeek does, 1 for
// Sunday. A date that falls on firstDay is its own answer.
COleDateTime CBCGPPlannerView::GetFirstWeekDay(const COleDateTime& date, int firstDay)
{
    const COleDateTime d = DateOnly(date);
    const int weekday = d.GetDayOfWeek();   // 1 Sunday
    // The second modulo is needed because % keeps the sign in C++: for a Sunday (1) in a week from
    // Monday (2), -1 becomes 6 days back.
    const int back = ((weekday - firstDay) % 7 + 7) % 7;
    return AddDays(d, -back);
}

// A finish at exactly the next midnight still belongs to the day of the start: 22:00 to 00:00 is
// one day, 22:00 to 00:30 is not. A finish on an earlier day gives false.
bool CBCGPPlannerView::IsOneDay(const COleDateTime& start, const COleDateTime& finish)
{
    const int days = DaysBetween(start, finish);
    if (days == 0)
        return true;
    return days == 1 && DateOnly(finish).m_dt == finish.m_dt;
}

// The unit here is a whole day; the day view overrides this with its time slots.
COleDateTime CBCGPPlannerView::UnitOf(const COleDateTime& moment) const { return DateOnly(moment); }

// Both ends are snapped to the start of their unit. The first is the anchor, which stays put while
// the selection is extended, and the second is the end that moves. It may lie before the anchor,
// so readers should go through GetSelectionStart and GetSelectionEnd, which put the two in order.
void CBCGPPlannerView::SetSelection(const COleDateTime& first, const COleDateTime& last, BOOL redraw)
{
    m_SelAnchor = UnitOf(first);
    m_SelLast = UnitOf(last);
    if (redraw)
        m_Planner.Redraw();
}

COleDateTime CBCGPPlannerView::GetSelectionStart() const
{
    return m_SelLast < m_SelAnchor ? m_SelLast : m_SelAnchor;
}

COleDateTime CBCGPPlannerView::GetSelectionEnd() const
{
    const COleDateTime last = m_SelLast < m_SelAnchor ? m_SelAnchor : m_SelLast;
    // The last moment inside the selection, one second short of the next unit: the 09:00 slot with
    // a step of 30 minutes ends at 09:29:59. This lets callers test with "not after the end"
    // without catching the next slot, and keeps the end on the last selected day.
    return last + GetSelectionUnit() - COleDateTimeSpan(0, 0, 0, 1);
}

// Compares whole days, so in the day view a single selected slot is enough for its day to count.
BOOL CBCGPPlannerView::IsDateInSelection(const COleDateTime& date) const
{
    const COleDateTime d = DateOnly(date);
    return !(d < DateOnly(GetSelectionStart())) && !(DateOnly(GetSelectionEnd()) < d);
}

// Fills m_Apps for the shown days, up to but not including the midnight after the last. The pieces
// hold pointers to these appointments, and occurrences of a series belong to the array, so a
// layout has to follow before the old pieces are drawn or hit again.
void CBCGPPlannerView::QueryAppointments()
{
    const COleDateTime from = m_DateStart;
    const COleDateTime to = AddDays(m_DateStart, GetViewDuration());
    m_Planner.QueryAppointments(m_Apps, from, to);
}

// Rebuilds day rectangles and pieces from the appointments already in m_Apps; it does not query
// them. The days must come first, since the pieces are placed inside m_DayRects.
void CBCGPPlannerView::AdjustLayout(CDC* pDC, const CRect& rectClient)
{
    m_rectClient = rectClient;
    TEXTMETRICA tm;
    // The row heights follow the font that the DC holds. Without a DC or its metrics the earlier
    // heights stay in use.
    if (pDC && pDC->GetTextMetrics(&tm) && tm.tmHeight > 0) {
        m_nCaptionHeight = tm.tmHeight + 4;
        m_nRowHeight = tm.tmHeight + 5;
    }
    m_DayRects.clear();
    m_Pieces.clear();
    LayoutDays(pDC, rectClient);
    LayoutPieces(pDC);
}

void CBCGPPlannerView::AdjustLayout(BOOL redraw) { m_Planner.AdjustLayout(redraw); }

// Answers -1 for a day that is not shown, and for every day while no layout has been made, as the
// count is taken from m_DayRects.
int CBCGPPlannerView::DayIndex(const COleDateTime& date) const
{
    const int i = DaysBetween(m_DateStart, date);
    return i >= 0 && i < static_cast<int>(m_DayRects.size()) ? i : -1;
}

// The first piece of the appointment, which in the week and month views is its box on the earliest
// day that has one. An appointment without a piece gives an empty rectangle.
CRect CBCGPPlannerView::GetAppointmentRect(const CBCGPAppointment* pApp) const
{
    for (const Piece& piece : m_Pieces)
        if (piece.pApp == pApp)
            return piece.ds.m_rect;
    return CRect();
}

int CBCGPPlannerView::HitTest(CPoint point) const
{
    // Pieces are drawn in order, so the last one lies on top; walking backwards finds the one that
    // the user sees.
    for (auto it = m_Pieces.rbegin(); it != m_Pieces.rend(); ++it) {
        const CRect& r = it->ds.m_rect;
        // A piece may reach beyond m_rectApps, where drawing clips it, so the point has to lie in
        // both.
        if (!r.PtInRect(point) || !m_rectApps.PtInRect(point))
            continue;
        // Only timed boxes in the day and work week columns run downwards, with start and finish
        // at the top and bottom; the others have them at the left and right. The comparison relies
        // on these two view types having the lowest values.
        const bool vertical = GetType() <= BCGP_PLANNER_TYPE_WORK_WEEK && IsTimedOneDay(*it->pApp);
        const int from = vertical ? point.y - r.top : point.x - r.left;
        // The right and bottom of a rectangle lie outside it, hence the 1: on the last pixel the
        // distance is 0.
        const int to = vertical ? r.bottom - 1 - point.y : r.right - 1 - point.x;
        // An edge counts only where the piece has that border, so the cut end of an appointment
        // that goes on elsewhere is not taken for its start or finish. In a box too small for both
        // edges the start wins.
        if ((it->ds.m_Border & CBCGPAppointmentDrawStruct::BORDER_START) && from < kEdge)
            return BCGP_PLANNER_HITTEST_APPOINTMENT_START;
        if ((it->ds.m_Border & CBCGPAppointmentDrawStruct::BORDER_FINISH) && to < kEdge)
            return BCGP_PLANNER_HITTEST_APPOINTMENT_FINISH;
        return BCGP_PLANNER_HITTEST_APPOINTMENT;
    }
    for (std::size_t i = 0; i < m_DayRects.size(); ++i) {
        const CRect& r = m_DayRects[i];
        if (!r.PtInRect(point))
            continue;
        return point.y < r.top + m_nCaptionHeight ? BCGP_PLANNER_HITTEST_DAY_CAPTION : BCGP_PLANNER_HITTEST_CLIENT;
    }
    return BCGP_PLANNER_HITTEST_NOWHERE;
}

CBCGPAppointment* CBCGPPlannerView::GetAppointmentFromPoint(CPoint point) const
{
    for (auto it = m_Pieces.rbegin(); it != m_Pieces.rend(); ++it)
        if (it->ds.m_rect.PtInRect(point) && m_rectApps.PtInRect(point))
            return it->pApp;
    return nullptr;
}

// A point outside the days gives a date with invalid status, which the caller has to test before
// using it.
COleDateTime CBCGPPlannerView::GetDateFromPoint(CPoint point) const
{
    for (std::size_t i = 0; i < m_DayRects.size(); ++i)
        if (m_DayRects[i].PtInRect(point))
            return AddDays(m_DateStart, static_cast<int>(i));
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    return none;
}

bool CBCGPPlannerView::IsCaptureOrEdit() const
{
    return m_Planner.IsCaptured() || m_Planner.GetInPlaceEdit() != nullptr;
}

BOOL CBCGPPlannerView::OnKeyDown(UINT, UINT, UINT) { return FALSE; }

void CBCGPPlannerView::OnVScroll(UINT, UINT, CScrollBar*) {}

// The base state puts the thumb in the middle of three places, so there is room to scroll both
// ways although dates have no first or last position. The day view answers with its real rows
// instead.
void CBCGPPlannerView::GetScrollState(SCROLLINFO& info) const
{
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 2;
    info.nPage = 1;
    info.nPos = 1;
}

void CBCGPPlannerView::OnActivate(CBCGPPlannerManagerCtrl&, const CBCGPPlannerView*) {}

void CBCGPPlannerView::OnDeactivate(CBCGPPlannerManagerCtrl&) {}

BOOL CBCGPPlannerView::IsDrawAppsShadow() const { return m_Planner.IsDrawAppsShadow(); }
BOOL CBCGPPlannerView::IsDrawTimeAsIcons() const { return m_Planner.IsDrawTimeAsIcons(); }
BOOL CBCGPPlannerView::IsDrawTimeFinish() const { return m_Planner.IsDrawTimeFinish(); }

// Stacks boxes of one row each in every day cell, starting rowsTop below its top. An appointment
// over several days gets a separate piece in each cell that it meets.
void CBCGPPlannerView::LayoutBoxesInCells(int rowsTop)
{
    for (std::size_t i = 0; i < m_DayRects.size(); ++i) {
        const CRect& cell = m_DayRects[i];
        const COleDateTime day = AddDays(m_DateStart, static_cast<int>(i));
        const COleDateTime next = AddDays(day, 1);
        std::vector<CBCGPAppointment*> longOnes, timed;
        for (std::size_t k = 0; k < m_Apps.GetSize(); ++k) {
            CBCGPAppointment* p = m_Apps[k];
            // The day is tested as a range without its closing midnight, so an appointment that
            // finishes at 00:00 leaves no box on the day that begins there.
            if (!IsAppointmentInRange(*p, day, next))
                continue;
            (IsTimedOneDay(*p) ? timed : longOnes).push_back(p);
        }
        int y = cell.top + rowsTop;
        // Long and all-day appointments come above the timed ones; within each group the order of
        // m_Apps stays.
        for (const auto* list : {&longOnes, &timed}) {
            for (CBCGPAppointment* p : *list) {
                // Only whole rows are placed. With rowsTop 18, rows of 18 and a cell 80 high,
                // boxes start at 18, 36 and 54, and a fourth would end at 90. The break leaves y
                // as it is, so the second list stops at once as well. What does not fit gets no
                // piece and cannot be hit.
                if (y + m_nRowHeight > cell.bottom)
                    break;
                Piece piece;
                piece.pApp = p;
                piece.ds.m_rect = CRect(cell.left + 2, y, cell.right - 2, y + m_nRowHeight - 1);
                int border = 0;
                // The borders mark the real ends: a middle day of a long appointment has neither,
                // which also keeps HitTest from offering an edge there.
                if (DateOnly(p->GetStart()).m_dt == day.m_dt)
                    border |= CBCGPAppointmentDrawStruct::BORDER_START;
                if (LastDay(*p).m_dt == day.m_dt)
                    border |= CBCGPAppointmentDrawStruct::BORDER_FINISH;
                piece.ds.m_Border = border;
                m_Pieces.push_back(piece);
                y += m_nRowHeight;
            }
        }
    }
}

// ---- Drawing shared by the views ------------------------------------------------------

void CBCGPPlannerView::PrepareDayBackground(bool today, bool selected)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    // The colour is kept for the OnFillPlanner call that follows, so this has to run before each
    // cell whose state differs from the last.
    m_clrPreparedBack = vm.GetDayBackColor(vm.GetPlannerBackColor(m_Planner.GetBackgroundColor()), true, today, selected);
}

void CBCGPPlannerView::PrepareCaption(bool) {}

// Paints with the colour left by PrepareDayBackground, toned with the grid line colour when
// working is FALSE. The month view passes the parity of the month here, which makes neighbouring
// months differ.
void CBCGPPlannerView::OnFillPlanner(CDC* pDC, const CRect& rect, BOOL working)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    COLORREF color = m_clrPreparedBack;
    if (!working)
        color = CBCGPDrawManager::PixelAlpha(color, vm.GetGridLineColor(), 25);
    pDC->FillSolidRect(rect, color);
}

// Returns the text colour that goes with the background just painted, for the caller to hand to
// DrawCaptionText.
COLORREF CBCGPPlannerView::OnFillPlannerCaption(CDC* pDC, const CRect& rect, BOOL today, BOOL selected, BOOL noBorder)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    pDC->FillSolidRect(rect, vm.GetCaptionBackColor(today, selected));
    if (!noBorder)
        DrawFrame(pDC, rect, vm.GetGridLineColor());
    return vm.GetCaptionTextColor(today, selected);
}

void CBCGPPlannerView::DrawHeader(CDC* pDC, const CRect& rect, int dxColumn)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    pDC->FillSolidRect(rect, vm.GetCaptionBackColor(false, false));
    // A width of 0 means no separators; without the test the loop would never advance.
    if (dxColumn > 0)
        for (int x = rect.left + dxColumn; x < rect.right; x += dxColumn)
            DrawLine(pDC, x, rect.top, x, rect.bottom, vm.GetGridLineColor());
    DrawLine(pDC, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, vm.GetGridLineColor());
}

void CBCGPPlannerView::DrawCaptionText(CDC* pDC, const CRect& rect, const COleDateTime& date, COLORREF color,
                                       int alignment, BOOL highlight)
{
    // The picture in m_strCaptionFormat must already be chosen; the day view's OnDrawHeader sets
    // it by the width it has.
    DrawCaptionText(pDC, rect, FormatPlannerDate(date, m_strCaptionFormat), color, alignment, highlight);
}

// Alignment 1 centres, 2 sets to the right, any other value to the left. The former text colour is
// put back, while the background mode stays transparent. An ampersand in the text is drawn as it
// is.
void CBCGPPlannerView::DrawCaptionText(CDC* pDC, const CRect& rect, const std::string& text, COLORREF color,
                                       int alignment, BOOL highlight)
{
    (void)highlight;
    CRect r = rect;
    r.DeflateRect(2, 0);
    const UINT align = alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
    pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(color);
    pDC->DrawText(text.c_str(), -1, &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetTextColor(old);
}

// Paints from the back to the front: background, day cells, then the appointment boxes over them.
// It uses the rectangles of the last AdjustLayout.
void CBCGPPlannerView::OnPaint(CDC* pDC, const CRect& rectClient)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    pDC->FillSolidRect(rectClient, vm.GetPlannerBackColor(m_Planner.GetBackgroundColor()));
    OnDrawClient(pDC, m_rectApps);
    OnDrawAppointments(pDC);
}

void CBCGPPlannerView::OnDrawClient(CDC*, const CRect&) {}
void CBCGPPlannerView::OnDrawHeader(CDC*, const CRect&) {}
void CBCGPPlannerView::OnDrawTimeBar(CDC*, const CRect&) {}

void CBCGPPlannerView::OnDrawAppointments(CDC* pDC)
{
    CClipScope clip(pDC, m_rectApps);
    for (Piece& piece : m_Pieces) {
        // Drawing works on a copy, and only the edit rectangles and the tooltip flag are taken
        // back, so whatever it does to the box's rectangle or borders cannot disturb the layout.
        CBCGPAppointmentDrawStruct ds = piece.ds;
        DrawAppointmentBox(pDC, piece.pApp, &ds);
        piece.ds.m_rectEdit = ds.m_rectEdit;
        piece.ds.m_rectEditHitTest = ds.m_rectEditHitTest;
        piece.ds.m_bToolTipNeeded = ds.m_bToolTipNeeded;
    }
}

void CBCGPPlannerView::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBoxAppointment(pDC, pApp, pDS, false);
}

// ---- Day and work week --------------------------------------------------------------------

COleDateTimeSpan CBCGPPlannerViewDay::GetSelectionUnit() const
{
    return COleDateTimeSpan(0, 0, CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta()), 0);
}

// Rounds down to the start of the time slot: with a step of 30 minutes 09:47 is minute 587, and
// 587 / 30 * 30 gives 570, so 09:30.
COleDateTime CBCGPPlannerViewDay::UnitOf(const COleDateTime& moment) const
{
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    const int minutes = MinutesOfDay(moment) / step * step;
    return DateOnly(moment) + COleDateTimeSpan(0, minutes / 60, minutes % 60, 0);
}

// The rows of a full day: 48 for a step of 30 minutes. The count covers the day exactly only for a
// step that divides 1440.
int CBCGPPlannerViewDay::GetRowCount() const
{
    return 1440 / CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
}

// Keeps the top row where the last page still fills the view: with 48 rows and 20 visible it lies
// between 0 and 28. Callers may therefore pass a row out of range. It does not lay out or redraw.
void CBCGPPlannerViewDay::SetFirstViewRow(int row)
{
    m_nFirstRow = std::clamp(row, 0, std::max(0, GetRowCount() - std::max(1, m_nVisibleRows)));
}

// Cuts the client area into the header, the all-day strip, the time bar and the slots. The strip
// grows with the long appointments in m_Apps, so these must be queried before the layout.
// m_rectApps covers strip and slots together, since pieces lie in both.
void CBCGPPlannerViewDay::LayoutDays(CDC*, const CRect& rectClient)
{
    const int n = GetViewDuration();
    m_rectHeader = CRect(rectClient.left + m_nTimeBarWidth, rectClient.top, rectClient.right,
                         rectClient.top + m_nCaptionHeight);
    int allDayRows = 0;
    {
        // Rows for the long appointments: one per appointment that meets
        // any shown day, at least one.
        for (std::size_t k = 0; k < m_Apps.GetSize(); ++k)
            if (!IsTimedOneDay(*m_Apps[k]))
                ++allDayRows;
    }
    // The 4 pixels leave 2 above the first row, where LayoutPieces starts, and 2 below the last:
    // three long appointments at a row height of 18 need 58.
    const int allDayHeight = std::max(1, allDayRows) * m_nRowHeight + 4;
    m_rectAllDay = CRect(m_rectHeader.left, m_rectHeader.bottom, m_rectHeader.right, m_rectHeader.bottom + allDayHeight);
    m_rectTimeBar = CRect(rectClient.left, m_rectAllDay.bottom, rectClient.left + m_nTimeBarWidth, rectClient.bottom);
    m_rectSlots = CRect(m_rectHeader.left, m_rectAllDay.bottom, rectClient.right, rectClient.bottom);
    m_rectApps = CRect(m_rectHeader.left, m_rectHeader.bottom, rectClient.right, rectClient.bottom);
    // Counts only rows that fit completely; the drawing loops go one row further for the one cut
    // off at the bottom.
    m_nVisibleRows = std::max(0, m_rectSlots.Height() / std::max(1, m_nRowHeight));
    // A negative first row means that the view has not been placed yet, so it opens at the first
    // working hour.
    if (m_nFirstRow < 0) {
        const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
        const double first = m_Planner.GetFirstWorkingHour();
        // The digits after the point are minutes, not a fraction of the hour: 8.30 is 08:30, so
        // 510 minutes and row 17 at a step of 30. Rounding is needed because the fraction of 8.30
        // times 100 may come out just under 30.
        const int minutes = static_cast<int>(first) * 60 + static_cast<int>(std::lround((first - std::floor(first)) * 100));
        m_nFirstRow = minutes / step;
    }
    // Clamped again at each layout, as the height of the view or the time step may have changed
    // since.
    SetFirstViewRow(m_nFirstRow);
    const int width = std::max(0, m_rectSlots.Width());
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing makes each column end where the next begins and spreads the
        // odd pixels: a width of 100 over three days gives edges at 0, 33, 66 and 100.
        const int l = m_rectSlots.left + width * i / n;
        const int r = m_rectSlots.left + width * (i + 1) / n;
        m_DayRects.emplace_back(l, m_rectSlots.top, r, m_rectSlots.bottom);
    }
}

// The row counts from midnight, not from the top of the view, so a row scrolled away gives a
// rectangle above or below the slots. A day that is not shown gives an empty one.
CRect CBCGPPlannerViewDay::GetSlotRect(int day, int row) const
{
    if (day < 0 || day >= static_cast<int>(m_DayRects.size()))
        return CRect();
    const int y = m_rectSlots.top + (row - m_nFirstRow) * m_nRowHeight;
    return CRect(m_DayRects[day].left, y, m_DayRects[day].right, y + m_nRowHeight);
}

// Works in two passes: long appointments as bars across the strip, then the timed ones of each day
// in its column. Both use the rectangles and the first row that LayoutDays has just set.
void CBCGPPlannerViewDay::LayoutPieces(CDC*)
{
    const int n = static_cast<int>(m_DayRects.size());
    if (n == 0)
        return;
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    // Long appointments in the all-day strip, one row each.
    int row = 0;
    for (std::size_t k = 0; k < m_Apps.GetSize(); ++k) {
        CBCGPAppointment* p = m_Apps[k];
        // The same test as in LayoutDays, so the bars take exactly as many rows as the strip was
        // made for.
        if (IsTimedOneDay(*p))
            continue;
        int first = DaysBetween(m_DateStart, p->GetStart());
        int last = DaysBetween(m_DateStart, LastDay(*p));
        int border = CBCGPAppointmentDrawStruct::BORDER_BOTH;
        // A bar is cut to the shown days and loses the border on the cut side. In a view of five
        // days, an appointment from two days before the start to its second day runs over columns
        // 0 and 1 with a finish border only.
        if (first < 0) {
            first = 0;
            border &= ~CBCGPAppointmentDrawStruct::BORDER_START;
        }
        if (last >= n) {
            last = n - 1;
            border &= ~CBCGPAppointmentDrawStruct::BORDER_FINISH;
        }
        Piece piece;
        piece.pApp = p;
        const int y = m_rectAllDay.top + 2 + row * m_nRowHeight;
        piece.ds.m_rect = CRect(m_DayRects[first].left + 2, y, m_DayRects[last].right - 2, y + m_nRowHeight - 1);
        piece.ds.m_Border = border;
        m_Pieces.push_back(piece);
        ++row;
    }
    // Timed appointments in their day's column, side by side where they
    // overlap.
    for (int day = 0; day < n; ++day) {
        const COleDateTime date = AddDays(m_DateStart, day);
        struct Slot {
            CBCGPAppointment* p;
            int top, bottom, lane;
        };
        std::vector<Slot> slots;
        for (std::size_t k = 0; k < m_Apps.GetSize(); ++k) {
            CBCGPAppointment* p = m_Apps[k];
            if (!IsTimedOneDay(*p) || DateOnly(p->GetStart()).m_dt != date.m_dt)
                continue;
            const int startMin = MinutesOfDay(p->GetStart());
            // A finish at the next midnight would read as minute 0 and turn the box upside down,
            // so it counts as 1440, the end of the day.
            int endMin = DaysBetween(p->GetStart(), p->GetFinish()) > 0 ? 1440 : MinutesOfDay(p->GetFinish());
            // Minutes become pixels below the top row, multiplied first so that little is lost:
            // with the view starting at 08:00, a step of 30 and rows of 18, 09:15 gives 75 * 18 /
            // 30 = 45.
            const int top = m_rectSlots.top + (startMin - m_nFirstRow * step) * m_nRowHeight / step;
            int bottom = m_rectSlots.top + (endMin - m_nFirstRow * step) * m_nRowHeight / step;
            // A zero-length or very short appointment takes one row, the
            // shortest the view shows.
            bottom = std::max(bottom, top + m_nRowHeight);
            // Lanes are worked out from these pixel edges, not from the times. With a step of 30,
            // 09:00-09:05 and 09:10-09:15 do not overlap in time, but their boxes of one row do,
            // so they stand side by side.
            slots.push_back({p, top, bottom, 0});
        }
        // Lanes: each takes the first lane free at its top.
        std::vector<int> laneEnds;
        // A cluster is a run of slots linked by overlaps. Its members share one number of lanes
        // and so one width.
        std::vector<std::size_t> cluster;
        int clusterEnd = INT32_MIN;
        // Turns the collected cluster into pieces, which can happen only once its number of lanes
        // is final. It must not run on an empty cluster's lanes, hence the tests before both
        // calls.
        auto flush = [&]() {
            const int lanes = static_cast<int>(laneEnds.size());
            const CRect& col = m_DayRects[day];
            // 8 pixels of the column are kept out of the lanes. In a column 108 wide, two lanes
            // share 100: the first runs from 1 to 50, the second from 51 to 100.
            const int width = std::max(1, col.Width() - 8);
            for (std::size_t idx : cluster) {
                Slot& s = slots[idx];
                Piece piece;
                piece.pApp = s.p;
                const int l = col.left + 1 + width * s.lane / lanes;
                const int r = col.left + 1 + width * (s.lane + 1) / lanes - 1;
                piece.ds.m_rect = CRect(l, s.top, r, s.bottom - 1);
                piece.ds.m_Border = CBCGPAppointmentDrawStruct::BORDER_BOTH;
                m_Pieces.push_back(piece);
            }
            // clusterEnd need not be reset: the next slot begins at or below it, so its own bottom
            // goes past it at once.
            cluster.clear();
            laneEnds.clear();
        };
        // Relies on m_Apps being in order of start, so that a slot never begins above an earlier
        // one. For 09:00-11:00, 09:30-10:00 and 10:00-11:00 the lanes are 0, 1 and 1: the third
        // takes over the second's lane, and two lanes are enough.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            // A slot that begins at or below the lowest bottom so far overlaps nothing before it,
            // so the cluster is complete and gets its widths.
            if (s.top >= clusterEnd && !cluster.empty())
                flush();
            std::size_t lane = 0;
            // A lane that ends exactly at the slot's top counts as free, so appointments that
            // follow each other directly share one.
            while (lane < laneEnds.size() && laneEnds[lane] > s.top)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(s.bottom);
            else
                laneEnds[lane] = s.bottom;
            s.lane = static_cast<int>(lane);
            cluster.push_back(i);
            clusterEnd = std::max(clusterEnd == INT32_MIN ? s.bottom : clusterEnd, s.bottom);
        }
        // The last cluster has no later slot to close it.
        if (!cluster.empty())
            flush();
    }
    // Pieces scrolled out of the slots are not shown.
    m_Pieces.erase(std::remove_if(m_Pieces.begin(), m_Pieces.end(),
                                  [this](const Piece& piece) {
                                      CRect meet;
                                      const CRect& r = piece.ds.m_rect;
                                      return r.bottom <= m_rectApps.top || r.top >= m_rectApps.bottom;
                                  }),
                   m_Pieces.end());
}

// The base class divides each day rectangle into caption and client, but the columns here have no
// caption of their own. Only its appointment answers, from the APPOINTMENT code upwards, are kept;
// the rest is decided by this view's own areas.
int CBCGPPlannerViewDay::HitTest(CPoint point) const
{
    const int hit = CBCGPPlannerView::HitTest(point);
    if (hit >= BCGP_PLANNER_HITTEST_APPOINTMENT)
        return hit;
    if (m_rectHeader.PtInRect(point))
        return BCGP_PLANNER_HITTEST_HEADER;
    if (m_rectAllDay.PtInRect(point))
        return BCGP_PLANNER_HITTEST_HEADER_ALLDAY;
    if (m_rectTimeBar.PtInRect(point))
        return BCGP_PLANNER_HITTEST_TIMEBAR;
    if (m_rectSlots.PtInRect(point))
        return BCGP_PLANNER_HITTEST_CLIENT;
    return BCGP_PLANNER_HITTEST_NOWHERE;
}

// The header and the all-day strip give the bare date, the slots the start of the slot under the
// point. A point on the time bar gives an invalid date, as the columns begin to its right.
COleDateTime CBCGPPlannerViewDay::GetDateFromPoint(CPoint point) const
{
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    const CRect columns(m_rectHeader.left, m_rectHeader.top, m_rectHeader.right, m_rectSlots.bottom);
    if (!columns.PtInRect(point) || m_DayRects.empty())
        return none;
    int day = 0;
    // Stops at the last column, so a point past its right edge still gives the last day.
    while (day + 1 < static_cast<int>(m_DayRects.size()) && point.x >= m_DayRects[day].right)
        ++day;
    const COleDateTime date = AddDays(m_DateStart, day);
    if (point.y < m_rectSlots.top)
        return date;
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    // Space below the last row counts as that row. With top row 16, rows of 18 and a point 40
    // pixels down, the row is 16 + 2 = 18, which is 09:00 at a step of 30.
    const int row = std::min(GetRowCount() - 1, m_nFirstRow + (point.y - m_rectSlots.top) / std::max(1, m_nRowHeight));
    const int minutes = row * step;
    return date + COleDateTimeSpan(0, minutes / 60, minutes % 60, 0);
}

// Moves the active end of the selection by a slot or a day and brings date range, scrolling and
// layout after it. Page keys only scroll, leaving the selection alone. FALSE means that the key
// was not used.
BOOL CBCGPPlannerViewDay::OnKeyDown(UINT key, UINT, UINT)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const COleDateTimeSpan unit = GetSelectionUnit();
    COleDateTime cur = m_SelLast;
    switch (key) {
    // Steps run across midnight: up from 00:00 leads to the last slot of the day before, which may
    // change the shown range below.
    case VK_UP: cur = cur - unit; break;
    case VK_DOWN: cur = cur + unit; break;
    case VK_LEFT: cur = AddDays(cur, -1); break;
    case VK_RIGHT: cur = AddDays(cur, 1); break;
    case VK_PRIOR: OnVScroll(SB_PAGEUP, 0, nullptr); return TRUE;
    case VK_NEXT: OnVScroll(SB_PAGEDOWN, 0, nullptr); return TRUE;
    default: return FALSE;
    }
    const int day = DaysBetween(m_DateStart, cur);
    if (day < 0 || day >= GetViewDuration()) {
        // The date is set before the selection, because the view's SetDate may set a selection of
        // its own, which the lines at the end then replace.
        m_Planner.SetDate(cur, FALSE);
    }
    // Keep the slot in view.
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    const int row = MinutesOfDay(cur) / step;
    // Scrolls by the least that shows the row: above the view it becomes the top one, below it the
    // last whole one. Row 40 with 20 visible makes row 21 the top.
    if (row < m_nFirstRow)
        SetFirstViewRow(row);
    else if (row >= m_nFirstRow + m_nVisibleRows)
        SetFirstViewRow(row - m_nVisibleRows + 1);
    // With Shift only the moving end follows and the anchor stays, so the range grows or shrinks;
    // otherwise both ends meet on the new slot.
    if (shift)
        m_SelLast = UnitOf(cur);
    else
        m_SelAnchor = m_SelLast = UnitOf(cur);
    m_Planner.AdjustLayout(TRUE);
    return TRUE;
}

void CBCGPPlannerViewDay::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    int row = m_nFirstRow;
    switch (code) {
    case SB_LINEUP: --row; break;
    case SB_LINEDOWN: ++row; break;
    case SB_PAGEUP: row -= std::max(1, m_nVisibleRows); break;
    case SB_PAGEDOWN: row += std::max(1, m_nVisibleRows); break;
    case SB_THUMBTRACK:
    // The position is a row number, the same scale that GetScrollState reports.
    case SB_THUMBPOSITION: row = static_cast<int>(position); break;
    default: return;
    }
    // Steps past either end need no check above, as SetFirstViewRow limits the row.
    SetFirstViewRow(row);
    m_Planner.AdjustLayout(TRUE);
}

// The bar counts in rows. With 48 rows and a page of 20 its highest position is 47 - 20 + 1 = 28,
// the same limit that SetFirstViewRow sets.
void CBCGPPlannerViewDay::GetScrollState(SCROLLINFO& info) const
{
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = GetRowCount() - 1;
    info.nPage = static_cast<UINT>(std::max(1, m_nVisibleRows));
    info.nPos = std::max(0, m_nFirstRow);
}

// The appointments are drawn last so that their boxes lie over the slots. The corner above the
// time bar belongs to none of the other areas and is filled on its own.
void CBCGPPlannerViewDay::OnPaint(CDC* pDC, const CRect& rectClient)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    pDC->FillSolidRect(rectClient, vm.GetPlannerBackColor(m_Planner.GetBackgroundColor()));
    OnDrawClient(pDC, m_rectSlots);
    OnDrawTimeBar(pDC, m_rectTimeBar);
    pDC->FillSolidRect(CRect(rectClient.left, rectClient.top, m_rectHeader.left, m_rectAllDay.bottom),
                       vm.GetTimeBarColor());
    OnDrawHeader(pDC, m_rectHeader);
    OnDrawAppointments(pDC);
}

void CBCGPPlannerViewDay::OnDrawClient(CDC* pDC, const CRect& rect)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    CClipScope clip(pDC, rect);
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    const double wf = m_Planner.GetFirstWorkingHour(), wl = m_Planner.GetLastWorkingHour();
    // Read as in LayoutDays, with minutes after the point: 17.30 is minute 1050.
    const int workFirst = static_cast<int>(wf) * 60 + static_cast<int>(std::lround((wf - std::floor(wf)) * 100));
    const int workLast = static_cast<int>(wl) * 60 + static_cast<int>(std::lround((wl - std::floor(wl)) * 100));
    const COleDateTime today = DateOnly(COleDateTime::GetCurrentTime());
    const COleDateTime selStart = GetSelectionStart(), selEnd = GetSelectionEnd();
    for (std::size_t day = 0; day < m_DayRects.size(); ++day) {
        const COleDateTime date = AddDays(m_DateStart, static_cast<int>(day));
        const bool isToday = date.m_dt == today.m_dt;
        // One row more than fits completely, for the one cut off at the bottom edge.
        for (int row = m_nFirstRow; row < std::min(GetRowCount(), m_nFirstRow + m_nVisibleRows + 1); ++row) {
            const CRect slot = GetSlotRect(static_cast<int>(day), row);
            const COleDateTime t = date + COleDateTimeSpan(0, row * step / 60, row * step % 60, 0);
            // A slot is judged by its start. The selection's end lies a second before the next
            // slot, so that one stays out.
            const bool selected = !(t < selStart) && !(selEnd < t);
            const int minutes = row * step;
            PrepareDayBackground(isToday, selected);
            // The slot that starts at the last working hour is already outside the working time.
            OnFillPlanner(pDC, slot, minutes >= workFirst && minutes < workLast);
            // The line is in the full grid colour where the row ends on a full hour and paler
            // elsewhere: at a step of 30, row 17 ends at 09:00 and gets the strong one.
            DrawLine(pDC, slot.left, slot.bottom - 1, slot.right, slot.bottom - 1,
                     (minutes + step) % 60 == 0 ? vm.GetGridLineColor()
                                                : CBCGPDrawManager::PixelAlpha(vm.GetGridLineColor(), RGB(255, 255, 255), 50));
        }
        DrawLine(pDC, m_DayRects[day].left, rect.top, m_DayRects[day].left, rect.bottom, vm.GetGridLineColor());
    }
    // The all-day strip.
    pDC->FillSolidRect(m_rectAllDay, CBCGPDrawManager::PixelAlpha(vm.GetGridLineColor(), RGB(255, 255, 255), 60));
    for (std::size_t day = 0; day < m_DayRects.size(); ++day) {
        const COleDateTime date = AddDays(m_DateStart, static_cast<int>(day));
        if (IsDateInSelection(date) && !(selEnd - selStart < COleDateTimeSpan(0.999)))
            pDC->FillSolidRect(CRect(m_DayRects[day].left, m_rectAllDay.top, m_DayRects[day].right, m_rectAllDay.bottom),
                               vm.GetSelectionColor());
    }
}

void CBCGPPlannerViewDay::OnDrawHeader(CDC* pDC, const CRect& rect)
{
    if (m_DayRects.empty())
        return;
    DrawHeader(pDC, rect, m_DayRects[0].Width());
    const COleDateTime today = DateOnly(COleDateTime::GetCurrentTime());
    // The longest picture that fits every caption.
    for (const char* picture : {"dddd, d MMMM", "ddd, d MMM", "d MMM", "d"}) {
        m_strCaptionFormat = picture;
        // The text of the first shown day and the width of the first column are what is measured,
        // with 6 pixels to spare. If not even the day number fits, it stays in use as the last
        // picture tried.
        const CSize size = pDC->GetTextExtent(FormatPlannerDate(AddDays(m_DateStart, 0), picture).c_str());
        if (size.cx + 6 <= m_DayRects[0].Width())
            break;
    }
    COleDateTime date = m_DateStart;
    for (std::size_t i = 0; i < m_DayRects.size(); ++i) {
        const CRect caption(m_DayRects[i].left, rect.top, m_DayRects[i].right, rect.bottom);
        PrepareCaption(true);
        const COLORREF color = OnFillPlannerCaption(pDC, caption, date.m_dt == today.m_dt, FALSE, FALSE);
        DrawCaptionText(pDC, caption, date, color, 1, FALSE);
        date = AddDays(date, 1);
    }
}

void CBCGPPlannerViewDay::OnDrawTimeBar(CDC* pDC, const CRect& rect)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    CClipScope clip(pDC, rect);
    pDC->FillSolidRect(rect, vm.GetTimeBarColor());
    const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
    pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(RGB(0, 0, 0));
    // The same rows as in OnDrawClient, so each label stands level with its slot.
    for (int row = m_nFirstRow; row < std::min(GetRowCount(), m_nFirstRow + m_nVisibleRows + 1); ++row) {
        const int minutes = row * step;
        const int y = m_rectSlots.top + (row - m_nFirstRow) * m_nRowHeight;
        // Only rows that begin a full hour get a line and a label.
        if (minutes % 60 == 0) {
            DrawLine(pDC, rect.left + 4, y, rect.right - 4, y, vm.GetGridLineColor());
            CRect text(rect.left, y, rect.right - 6, y + m_nRowHeight);
            // The date is only a carrier for the hour; the text shows nothing but the time.
            const std::string label = GetFormattedTimeString(COleDateTime(2005, 1, 1, minutes / 60, 0, 0), m_Planner.Is24Hours());
            pDC->DrawText(label.c_str(), -1, &text, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    pDC->SetTextColor(old);
    DrawLine(pDC, rect.right - 1, rect.top, rect.right - 1, rect.bottom, vm.GetGridLineColor());
}

void CBCGPPlannerViewDay::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBoxAppointment(pDC, pApp, pDS, IsTimedOneDay(*pApp));
}

// The 2 stands for Monday in the count of GetDayOfWeek. A Sunday goes back six days, to the Monday
// before it.
COleDateTime CBCGPPlannerViewWorkWeek::CalculateDateStart(const COleDateTime& date) const
{
    // Monday of the week of the date.
    return GetFirstWeekDay(date, 2);
}

// ---- Week ---------------------------------------------------------------------------------

COleDateTime CBCGPPlannerViewWeek::CalculateDateStart(const COleDateTime& date) const
{
    // The control counts its first day of the week from 0 for Sunday, GetFirstWeekDay from 1,
    // hence the 1 added.
    return GetFirstWeekDay(date, m_Planner.GetFirstDayOfWeek() + 1);
}

// Two columns of three rows: the first three days on the left, the fourth and fifth on the right,
// and the last two sharing the lower right place in halves. The rectangles must be added in the
// order of the days, because their index is used as the offset from m_DateStart.
void CBCGPPlannerViewWeek::LayoutDays(CDC*, const CRect& rectClient)
{
    m_rectApps = rectClient;
    const int mid = rectClient.left + rectClient.Width() / 2;
    const int h = rectClient.Height();
    auto row = [&](int k) { return rectClient.top + h * k / 3; };
    for (int i = 0; i < 3; ++i)
        m_DayRects.emplace_back(rectClient.left, row(i), mid, row(i + 1));
    m_DayRects.emplace_back(mid, row(0), rectClient.right, row(1));
    m_DayRects.emplace_back(mid, row(1), rectClient.right, row(2));
    const int half = row(2) + (row(3) - row(2)) / 2;
    m_DayRects.emplace_back(mid, row(2), rectClient.right, half);
    m_DayRects.emplace_back(mid, half, rectClient.right, row(3));
}

void CBCGPPlannerViewWeek::LayoutPieces(CDC*) { LayoutBoxesInCells(m_nCaptionHeight + 1); }

void CBCGPPlannerViewWeek::OnDrawClient(CDC* pDC, const CRect& rect)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    const COleDateTime today = DateOnly(COleDateTime::GetCurrentTime());
    COleDateTime date = m_DateStart;
    for (std::size_t i = 0; i < m_DayRects.size(); ++i) {
        const CRect& r = m_DayRects[i];
        const bool isToday = date.m_dt == today.m_dt;
        const bool selected = IsDateInSelection(date);
        PrepareDayBackground(isToday, selected);
        OnFillPlanner(pDC, r, TRUE);
        CRect caption = r;
        // In a very low cell the caption ends with the cell and does not run into the one below.
        caption.bottom = std::min(r.bottom, r.top + m_nCaptionHeight);
        PrepareCaption(false);
        const COLORREF color = OnFillPlannerCaption(pDC, caption, isToday, selected, FALSE);
        DrawCaptionText(pDC, caption, date, color, 2, isToday && selected);
        date = AddDays(date, 1);
    }
    // One line goes down the middle between the columns, and one above each cell that does not
    // touch the top.
    if (m_DayRects.size() == 7) {
        DrawLine(pDC, m_DayRects[0].right, rect.top, m_DayRects[0].right, rect.bottom, vm.GetGridLineColor());
        for (int i = 1; i < 7; ++i)
            if (m_DayRects[i].top != m_rectApps.top)
                DrawLine(pDC, m_DayRects[i].left, m_DayRects[i].top - 1, m_DayRects[i].right, m_DayRects[i].top - 1,
                         vm.GetGridLineColor());
    }
}

// Moves through the two-column layout that LayoutDays makes: up and down go a day, left and right
// change the column within the same row.
BOOL CBCGPPlannerViewWeek::OnKeyDown(UINT key, UINT, UINT)
{
    // During a drag or an edit in place a key press only cancels it and is used up.
    if (IsCaptureOrEdit()) {
        m_Planner.SendMessage(WM_CANCELMODE);
        return TRUE;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int firstDay = m_Planner.GetFirstDayOfWeek() + 1;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        // The selection is read after the scroll, which may have moved it, and shrinks to its
        // first day.
        SetSelection(GetSelectionStart(), GetSelectionStart(), TRUE);
        return TRUE;
    case VK_HOME:
    case VK_END: {
        // The week meant is that of the selection's start. With Shift, Home selects from the first
        // day of that week to the old start, and End from the old end to the week's last day.
        COleDateTime first = GetFirstWeekDay(GetSelectionStart(), firstDay);
        if (key == VK_END)
            first = AddDays(first, 6);
        if (!shift)
            SetSelection(first, first, TRUE);
        else if (key == VK_HOME)
            SetSelection(first, GetSelectionStart(), TRUE);
        else
            SetSelection(DateOnly(GetSelectionEnd()), first, TRUE);
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: break;
    default: return FALSE;
    }
    COleDateTime cur = DateOnly(m_SelLast);
    const COleDateTime lastShown = AddDays(m_DateStart, 6);
    if (key == VK_UP)
        cur = AddDays(cur, -1);
    else if (key == VK_DOWN)
        cur = AddDays(cur, 1);
    else {
        // The last day shares its place with the one before it, so it moves as that one does: from
        // index 6 by way of 5 to 2 with the left key.
        if (cur.m_dt == lastShown.m_dt)
            cur = AddDays(cur, -1);
        // Three days lead to the same row of the other column. Beyond the week one more is needed,
        // as a week has seven days in six places: left from index 1 gives -2, then -3, which is
        // index 4 of the week before, again in the second row.
        cur = AddDays(cur, key == VK_LEFT ? -3 : 3);
        if (cur < m_DateStart)
            cur = AddDays(cur, -1);
        else if (lastShown < cur)
            cur = AddDays(cur, 1);
    }
    bool scrolled = false;
    // The scroll brings the week that holds the new day into view and changes m_DateStart, so it
    // has to come before the selection is set.
    if (cur < m_DateStart) {
        OnVScroll(SB_LINEUP, 0, nullptr);
        scrolled = true;
    } else if (!(cur < AddDays(m_DateStart, GetViewDuration()))) {
        OnVScroll(SB_LINEDOWN, 0, nullptr);
        scrolled = true;
    }
    // A selection is extended only within the shown week; a step into another one starts afresh on
    // the new day.
    if (shift && !scrolled)
        SetSelection(m_SelAnchor, cur, TRUE);
    else
        SetSelection(cur, cur, TRUE);
    m_Planner.AdjustLayout(TRUE);
    return TRUE;
}

// Line and page both move a whole week. Thumb positions are ignored, as the bar has no real range
// in this view.
void CBCGPPlannerViewWeek::OnVScroll(UINT code, UINT, CScrollBar*)
{
    int days = 0;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: days = -7; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: days = 7; break;
    default: return;
    }
    m_Planner.SetDate(AddDays(m_Planner.GetDate(), days), FALSE);
    m_Planner.AdjustLayout(TRUE);
}

// ---- Month --------------------------------------------------------------------------------

COleDateTime CBCGPPlannerViewMonth::CalculateDateStart(const COleDateTime& date) const
{
    // The first shown day is the start of the week that holds the 1st, so days of the month before
    // may lead the grid.
    const COleDateTime first(date.GetYear(), date.GetMonth(), 1, 0, 0, 0);
    const COleDateTime start = GetFirstWeekDay(first, m_Planner.GetFirstDayOfWeek() + 1);
    const int nextMonth = date.GetMonth() == 12 ? 1 : date.GetMonth() + 1;
    const COleDateTime next(date.GetYear() + (nextMonth == 1 ? 1 : 0), nextMonth, 1, 0, 0, 0);
    const int days = DaysBetween(start, next);
    // Rounds up to whole weeks: December 2026 in a week from Monday starts on 30 November, 32 days
    // before 1 January, which gives 5. The count is stored although the method is const, so asking
    // for the start of another month also changes what LayoutDays builds.
    const_cast<CBCGPPlannerViewMonth*>(this)->m_nWeeks = (days + 6) / 7;
    return start;
}

BOOL CBCGPPlannerViewMonth::IsCompressWeekend() const
{
    // Saturday and Sunday share a column only where they stand together.
    return m_Planner.IsCompressWeekend() && m_Planner.GetFirstDayOfWeek() != 0;
}

// Makes seven rectangles for each week in the order of the days, also with a compressed weekend,
// so day d of week w stays at index w * 7 + d for drawing, hit testing and dates.
void CBCGPPlannerViewMonth::LayoutDays(CDC*, const CRect& rectClient)
{
    m_rectHeader = CRect(rectClient.left, rectClient.top, rectClient.right, rectClient.top + m_nCaptionHeight);
    m_rectApps = CRect(rectClient.left, m_rectHeader.bottom, rectClient.right, rectClient.bottom);
    const bool compress = IsCompressWeekend();
    const int columns = compress ? 6 : 7;
    // Saturday's place in the row.
    const int saturday = ((7 - 1) - m_Planner.GetFirstDayOfWeek() + 7) % 7;
    const int h = m_rectApps.Height();
    for (int w = 0; w < m_nWeeks; ++w) {
        const int top = m_rectApps.top + h * w / m_nWeeks;
        const int bottom = m_rectApps.top + h * (w + 1) / m_nWeeks;
        int col = 0;
        for (int d = 0; d < 7; ++d) {
            const int l = m_rectApps.left + m_rectApps.Width() * col / columns;
            const int r = m_rectApps.left + m_rectApps.Width() * (col + 1) / columns;
            if (compress && d == saturday) {
                // Saturday takes the upper half of its column. The column then advances, so Sunday
                // goes back one for its lower half and leaves the count alone, which lets a
                // following weekday use the next free column.
                m_DayRects.emplace_back(l, top, r, top + (bottom - top) / 2);
            } else if (compress && d == saturday + 1) {
                const int cl = m_rectApps.left + m_rectApps.Width() * (col - 1) / columns;
                const int cr = m_rectApps.left + m_rectApps.Width() * col / columns;
                m_DayRects.emplace_back(cl, top + (bottom - top) / 2, cr, bottom);
                continue;
            } else {
                m_DayRects.emplace_back(l, top, r, bottom);
            }
            ++col;
        }
    }
}

void CBCGPPlannerViewMonth::LayoutPieces(CDC*) { LayoutBoxesInCells(m_nCaptionHeight + 1); }

int CBCGPPlannerViewMonth::HitTest(CPoint point) const
{
    // The base class knows only pieces and day cells; the strip of weekday names lies above them
    // and is tested afterwards.
    const int hit = CBCGPPlannerView::HitTest(point);
    if (hit != BCGP_PLANNER_HITTEST_NOWHERE)
        return hit;
    return m_rectHeader.PtInRect(point) ? BCGP_PLANNER_HITTEST_HEADER : BCGP_PLANNER_HITTEST_NOWHERE;
}

void CBCGPPlannerViewMonth::OnPaint(CDC* pDC, const CRect& rectClient)
{
    CBCGPPlannerView::OnPaint(pDC, rectClient);
    // The weekday names over the columns of the first row.
    DrawHeader(pDC, m_rectHeader, 0);
    const bool compress = IsCompressWeekend();
    const int saturday = ((7 - 1) - m_Planner.GetFirstDayOfWeek() + 7) % 7;
    // The seven cells of the first week supply the column edges and the weekdays.
    for (int d = 0; d < 7 && d < static_cast<int>(m_DayRects.size()); ++d) {
        // Sunday has no column of its own when compressed; the name over Saturday stands for both.
        if (compress && d == saturday + 1)
            continue;
        const CRect& cell = m_DayRects[d];
        const CRect caption(cell.left, m_rectHeader.top, cell.right, m_rectHeader.bottom);
        const COleDateTime date = AddDays(m_DateStart, d);
        std::string name = FormatPlannerDate(date, "dddd");
        if (compress && d == saturday)
            name = "Sat/Sun";
        else if (pDC->GetTextExtent(name.c_str()).cx + 6 > caption.Width())
            name = FormatPlannerDate(date, "ddd");
        DrawCaptionText(pDC, caption, name, RGB(0, 0, 0), 1, FALSE);
    }
}

void CBCGPPlannerViewMonth::OnDrawClient(CDC* pDC, const CRect& rect)
{
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    const COleDateTime today = DateOnly(COleDateTime::GetCurrentTime());
    COleDateTime date = m_DateStart;
    for (std::size_t i = 0; i < m_DayRects.size(); ++i) {
        const CRect& r = m_DayRects[i];
        const bool isToday = date.m_dt == today.m_dt;
        const bool selected = IsDateInSelection(date);
        // A cell clearly lower than a caption is left with the plain background. The date still
        // advances below, so later cells keep their own day.
        if (m_nCaptionHeight <= r.Height() + 2) {
            PrepareDayBackground(isToday, selected);
            // The parity of the month goes in as the working flag, so days of neighbouring months
            // get a different shade.
            OnFillPlanner(pDC, r, date.GetMonth() % 2);
            CRect caption = r;
            caption.bottom = r.top + m_nCaptionHeight + 1;
            // The month is named only in the first cell and on the 1st of a month, the year only
            // on 1 January.
            std::string picture = (i == 0 || date.GetDay() == 1) ? "d MMMM" : "d";
            if (date.GetDay() == 1 && date.GetMonth() == 1)
                picture += " yyyy";
            // Names that are too wide are shortened; the bare day number has no shorter form.
            if (pDC->GetTextExtent(FormatPlannerDate(date, picture).c_str()).cx > caption.Width() - 4 && picture != "d")
                picture = date.GetMonth() == 1 && date.GetDay() == 1 ? "d MMM yy" : "d MMM";
            PrepareCaption(false);
            const COLORREF color = OnFillPlannerCaption(pDC, caption, isToday, selected, TRUE);
            DrawCaptionText(pDC, caption, FormatPlannerDate(date, picture), color, 2, isToday && selected);
        }
        date = AddDays(date, 1);
    }
    // A line is drawn only where a new column begins: a compressed Sunday has the same left edge
    // as Saturday and gets none.
    for (int i = 1; i < 7 && i < static_cast<int>(m_DayRects.size()); ++i)
        if (m_DayRects[i].left != m_DayRects[i - 1].left)
            DrawLine(pDC, m_DayRects[i].left - 1, rect.top, m_DayRects[i].left - 1, rect.bottom, vm.GetGridLineColor());
    // The seventh day reaches the bottom of its week with or without compression, so its edge
    // serves for the whole row.
    for (int w = 0; w * 7 + 6 < static_cast<int>(m_DayRects.size()); ++w) {
        const CRect& last = m_DayRects[w * 7 + 6];
        DrawLine(pDC, rect.left, last.bottom - 1, rect.right, last.bottom - 1, vm.GetGridLineColor());
        if (IsCompressWeekend()) {
            const int saturday = ((7 - 1) - m_Planner.GetFirstDayOfWeek() + 7) % 7;
            const CRect& sat = m_DayRects[w * 7 + saturday];
            DrawLine(pDC, sat.left, sat.bottom - 1, sat.right, sat.bottom - 1, vm.GetGridLineColor());
        }
    }
}

// Arrows move by a day or a week and page keys by a month. When the new day is not shown, the
// control's date follows it first.
BOOL CBCGPPlannerViewMonth::OnKeyDown(UINT key, UINT, UINT)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int days = 0;
    switch (key) {
    case VK_UP: days = -7; break;
    case VK_DOWN: days = 7; break;
    case VK_LEFT: days = -1; break;
    case VK_RIGHT: days = 1; break;
    case VK_PRIOR:
    case VK_NEXT: OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr); return TRUE;
    default: return FALSE;
    }
    const COleDateTime cur = AddDays(DateOnly(m_SelLast), days);
    // Copied before SetDate, which may replace the selection, so that with Shift the range can
    // grow on into another month from its old anchor.
    const COleDateTime anchor = m_SelAnchor;
    if (cur < m_DateStart || !(cur < AddDays(m_DateStart, GetViewDuration())))
        m_Planner.SetDate(cur, FALSE);
    if (shift)
        SetSelection(anchor, cur, FALSE);
    else
        SetSelection(cur, cur, FALSE);
    m_Planner.AdjustLayout(TRUE);
    return TRUE;
}

// Moves one month for both line and page codes and ignores the others.
void CBCGPPlannerViewMonth::OnVScroll(UINT code, UINT, CScrollBar*)
{
    const COleDateTime date = m_Planner.GetDate();
    int months = 0;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: months = -1; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: months = 1; break;
    default: return;
    }
    // A step of one month needs a single wrap: December 2026 plus one gives 13, so January 2027.
    int y = date.GetYear(), m = date.GetMonth() + months;
    if (m < 1) {
        m = 12;
        --y;
    } else if (m > 12) {
        m = 1;
        ++y;
    }
    // Goes to the 1st because the old day number may not exist in the new month, such as the 31st.
    m_Planner.SetDate(COleDateTime(y, m, 1, 0, 0, 0), FALSE);
    m_Planner.AdjustLayout(TRUE);
}
