/*
 * Prints single tasks, whole calendars and calendar topics through a print engine. A calendar goes
 * out either as a picture of its planner, switched to the wanted type and dates while it prints,
 * or as a text list day by day; tasks and topics use the same list. CAppointmentList writes the
 * list, moving the engine's position down and starting pages as they fill. The list returns 1 when
 * it is done, also with nothing to print, and 0 when it had to stop. Once ItemPrintingStart has
 * agreed, ItemPrintingEnd must follow on every path.
 */
#include "itempanes/CalendarPrintViews.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "itempanes/AppointmentStorage2.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "platform/logbook/logbook.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "CalendarPrintViews";

// The done mark: a ticked ballot box.
constexpr const char* kTicked = "\xE2\x98\x91";

// COleDateTime counts in days, so one second is 1/86400.
constexpr double kHalfSecond = 0.5 / 86400.0;

int Width(CDC& dc, const std::string& text) { return dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx; }

// Drops the time of day, so that ranges can be built from whole days.
COleDateTime Midnight(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0); }

COleDateTime Midnight(const CDate& d) { return COleDateTime(d.GetYear(), d.GetMonth(), d.GetDay(), 0, 0, 0); }

// December is handled apart because there is no month 13: any day in December 2024 gives 1 January
// 2025. The result is the first of the month at 00:00, whatever day came in.
COleDateTime NextMonth(const COleDateTime& t)
{
    return t.GetMonth() == 12 ? COleDateTime(t.GetYear() + 1, 1, 1, 0, 0, 0)
                              : COleDateTime(t.GetYear(), t.GetMonth() + 1, 1, 0, 0, 0);
}

// Gives 00:00 of the month's last day, not the end of that day.
COleDateTime LastOfMonth(const COleDateTime& t)
{
    return COleDateTime(t.GetYear(), t.GetMonth(), CDate::dpm(t.GetYear(), t.GetMonth()), 0, 0, 0);
}

// A first date that is not valid counts as another month, which is how the callers get a header
// before their first entry. The year is compared too, so March 2024 and March 2025 differ.
bool OtherMonth(const COleDateTime& a, const COleDateTime& b)
{
    return a.GetStatus() != COleDateTime::valid || a.GetMonth() != b.GetMonth() || a.GetYear() != b.GetYear();
}

const COleDateTimeSpan kOneDay(1.0);

}  // namespace

namespace printview {

// Gives the fixed text "12:22 - 12:22", used to measure the time column when many tasks are
// listed, so that the column has one width for all of them.
std::string CAppointmentList::SampleTimeRange()
{
    const COleDateTime sample(2000, 1, 1, 12, 22, 0);
    return sample.Format("%H:%M") + " - " + sample.Format("%H:%M");
}

// Holds times without dates: a task from 22:00 to 02:00 the next day reads "22:00 - 02:00".
std::string TimeRange(const CTask& task)
{
    return task.GetStart().Format("%H:%M") + " - " + task.GetFinish().Format("%H:%M");
}

// Sets the DC up for the list and measures its columns. The old mode, font and alignment are kept
// for the destructor, so the DC and the engine must outlive the list.
CAppointmentList::CAppointmentList(CPrintEngine& engine, CDC& dc, const std::string& timeText)
    : m_Engine(engine), m_dc(dc)
{
    m_OldMode = dc.SetBkMode(TRANSPARENT);
    m_OldFont = dc.SelectObject(&engine.GetPrinterFont());
    m_OldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    TEXTMETRICA metrics {};
    dc.GetTextMetrics(&metrics);
    // At least 1, so that a line still moves the position down if the metrics stay at zero.
    m_nLine = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
    // Both are offsets from the left margin, with a fifth added to each column as space. If the
    // day sample measures 100 and the time text 200, the times start at 120 and the descriptions
    // at 360.
    m_nDay = Width(dc, "00 XXX ") * 120 / 100;
    m_nText = m_nDay + Width(dc, timeText) * 120 / 100;
}

CAppointmentList::~CAppointmentList()
{
    m_dc.SetTextAlign(m_OldAlign);
    if (m_OldFont)
        m_dc.SelectObject(m_OldFont);
    m_dc.SetBkMode(m_OldMode);
}

// Used after a page start, so that the list does not depend on the font the new page left
// selected. The font returned is ignored, because m_OldFont already holds the one to restore.
void CAppointmentList::SelectFont() { m_dc.SelectObject(&m_Engine.GetPrinterFont()); }

// Writes the month with a line under it and moves on by two lines. False means that a page was
// needed and could not be started, and the caller has to stop.
bool CAppointmentList::MonthHeader(const COleDateTime& date)
{
    // Half a line sets the header off from the entry above it. It is added before the check for
    // room, so it counts in that check.
    m_Engine.IncY(m_nLine / 2);
    if (m_Engine.GetY() + 2 * m_nLine > m_Engine.GetYMax()) {
        if (!m_Engine.StartNewPage())
            return false;
        SelectFont();
    }
    const std::string month = date.Format("%B, '%y");
    m_dc.SetTextColor(RGB(0, 0, 0));
    m_dc.TextOut(m_Engine.GetXMin(), m_Engine.GetY(), month.c_str(), static_cast<int>(month.size()));
    // The underline: a line L/4 thick at Y + L + L/8.
    const int y = m_Engine.GetY() + m_nLine + m_nLine / 8;
    // With a line height of 16 the rule is centred on Y + 18 and runs from Y + 16 to Y + 20,
    // inside the 32 that the header takes up. The minimum of 1 keeps it from vanishing with a tiny
    // font.
    const int half = std::max(1, m_nLine / 8);
    m_dc.FillSolidRect(CRect(m_Engine.GetXMin(), y - half, m_Engine.GetXMin() + Width(m_dc, month), y + half),
                       RGB(0, 0, 0));
    m_Engine.IncY(2 * m_nLine);
    return true;
}

// Writes the done mark, the times, the description and, if asked, the day label, all from the same
// top line. False has the same meaning as in MonthHeader.
bool CAppointmentList::Entry(const CTask& task, bool dayLabel, const COleDateTime& day)
{
    const int xMin = m_Engine.GetXMin();
    std::string text = (task.IsRecurrence() ? "(recur) " : "") + task.GetDescription();
    // The text is wrapped before anything is drawn, because the number of lines decides whether a
    // page is needed: three lines of 16 need 48. The width is kept at 1 or more for a page
    // narrower than the columns.
    const int lines = WordWrapString(text, std::max(1, m_Engine.GetXMax() - xMin - m_nText), &m_dc, nullptr);
    // An entry that does not fit in the rest of the page moves to the next one as a whole. The
    // check is not repeated there, so one taller than a page is still drawn.
    if (m_Engine.GetY() + lines * m_nLine > m_Engine.GetYMax()) {
        if (!m_Engine.StartNewPage())
            return false;
        SelectFont();
    }
    // Read only now, because a page start changes the position.
    const int y = m_Engine.GetY();
    m_dc.SetTextColor(RGB(0, 0, 0));
    if (task.GetIsDone(CDate())) {
        // The mark is measured so that it ends 5 units before the description column, whatever the
        // font.
        const int mark = Width(m_dc, kTicked);
        m_dc.TextOut(xMin + m_nText - 5 - mark, y, kTicked, -1);
    }
    const std::string times = TimeRange(task);
    m_dc.TextOut(xMin + m_nDay, y, times.c_str(), static_cast<int>(times.size()));
    CRect column(xMin + m_nText, y, m_Engine.GetXMax(), m_Engine.GetYMax());
    // The lines are wrapped already; the DC's text lines take tabs and
    // leading as they come.
    const int height = m_dc.DrawText(text.c_str(), static_cast<int>(text.size()), &column, DT_NOPREFIX);
    int labelHeight = 0;
    if (dayLabel) {
        const std::string label = day.Format("%d %a");
        CRect box(xMin, y, m_Engine.GetXMax(), m_Engine.GetYMax());
        labelHeight = m_dc.DrawText(label.c_str(), static_cast<int>(label.size()), &box, DT_SINGLELINE);
    }
    // The label and the description start at the same height, so the taller of them sets the
    // advance. With an empty description the next entry still clears the label.
    m_Engine.IncY(std::max(height, labelHeight));
    return true;
}

}  // namespace printview

int CCalendarTaskPrintView::Print(CPrintEngine& engine)
{
    // When the start is refused, neither the base's printing nor the end call is made. A node of
    // the wrong kind still goes on to the end call.
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    int result = 0;
    if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(&GetNode()))
        result = PrintTask(pTask->GetTask(), engine);
    else
        _brassert_("pCalendarTaskNode", kSource, __LINE__);
    engine.ItemPrintingEnd();
    return result;
}

int CCalendarTaskPrintView::PrintTask(const CTask& task, CPrintEngine& engine)
{
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        _brassert_("pdc", kSource, __LINE__);
        return 0;
    }
    // The time column is measured from the task's own times here, since there is no other entry to
    // line up with.
    printview::CAppointmentList list(engine, *pdc, printview::TimeRange(task));
    if (!list.MonthHeader(task.GetStart()) || !list.Entry(task, true, task.GetStart()))
        return 0;
    return 1;
}

// --- The calendar ---------------------------------------------------------------------

int CCalendarPrintView::Print(CPrintEngine& engine)
{
    auto* pCalendarWnd = dynamic_cast<CCalendarWnd*>(GetElementWnd());
    // The job goes on without the window: the caption says what was not.
    if (!pCalendarWnd)
        return PrintCaptionInstead(engine, "has no calendar window to print through");
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    int result = 0;
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    CCalendarFrame* pFrame = pCalendarWnd->GetCalendarFrame();
    auto* pView = pFrame ? dynamic_cast<CBCGCalendarView*>(pFrame->GetActiveView()) : nullptr;
    // The checks form one chain instead of returning, so that ItemPrintingEnd is reached whichever
    // object is absent.
    if (!pQBX)
        _brassert_("pQBX", kSource, __LINE__);
    else if (!pOptions)
        _brassert_("pOptions", kSource, __LINE__);
    else if (!pFrame)
        _brassert_("pCalendarWnd->m_pCalendarFrame", kSource, __LINE__);
    else if (!pView)
        _brassert_("pCalendarView", kSource, __LINE__);
    else
        result = Print(*pView, *pOptions, engine);
    engine.ItemPrintingEnd();
    return result;
}

// GetDayOfWeek gives 1 for Sunday, so weeks run from Sunday to Saturday. Wednesday is 4, and 3
// days are taken off. The time of day stays in the result.
COleDateTime CCalendarPrintView::GetWeekStart(const COleDateTime& date)
{
    return date - COleDateTimeSpan(static_cast<double>(date.GetDayOfWeek() - 1));
}

// For Wednesday this adds 6 - 3 = 3 days and gives Saturday.
COleDateTime CCalendarPrintView::GetWeekEnd(const COleDateTime& date)
{
    return date + COleDateTimeSpan(static_cast<double>(6 - (date.GetDayOfWeek() - 1)));
}

// One option picks the form, and each form then reads the range option itself. The numbers mean
// the same in both: 0 year, 1 month, 2 week, 3 day, 4 all appointments, 5 what the planner shows.
// A new range has to be added to both switches.
int CCalendarPrintView::Print(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine)
{
    return options.GetFlag("Calendar", "CalendarPrintGraphicLayout") ? PrintGraphic(view, options, engine)
                                                                     : PrintSimple(view, options, engine);
}

int CCalendarPrintView::PrintGraphic(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine)
{
    switch (options.GetNumber("Calendar", "CalendarPrintRange")) {
    case 0: return PrintYear(view, engine);
    case 1: return PrintMonth(view, engine);
    case 2: return PrintWeek(view, engine);
    case 3: return PrintDay(view, engine);
    case 4: return PrintAll(view, engine);
    case 5: return PrintCurrentView(view, engine);
    // An unlisted number prints nothing and counts as a failure.
    default: return 0;
    }
}

namespace {

// The planner's type and date, back when it goes (the date redrawn); in
// between the view's options and view data do not follow the planner.
class CPlannerState {
public:
    // Type and date are read here, so the object has to be made before the caller's first change
    // to the planner.
    explicit CPlannerState(CBCGCalendarView& view)
        : m_View(view), m_nType(view.GetCalendarCtrl().GetType()), m_Date(view.GetCalendarCtrl().GetDate())
    {
        view.SetFrozenForPrint(true);
    }
    ~CPlannerState()
    {
        CBCGPPlannerManagerCtrl& planner = m_View.GetCalendarCtrl();
        // The type goes back without a redraw and the date with one, so the redraw finds both in
        // place. The freeze is lifted last, so that the options and view data do not follow the
        // restoring either.
        planner.SetType(m_nType, FALSE);
        planner.SetDate(m_Date, TRUE);
        m_View.SetFrozenForPrint(false);
    }
    // A copy would restore the planner and lift the freeze a second time.
    CPlannerState(const CPlannerState&) = delete;
    CPlannerState& operator=(const CPlannerState&) = delete;

private:
    CBCGCalendarView& m_View;
    int m_nType;
    COleDateTime m_Date;
};

}  // namespace

int CCalendarPrintView::PrintPlanner(CBCGCalendarView& view, CPrintEngine& engine)
{
    // The planner takes the rest of the page: the next one needs a page.
    if (engine.GetY() >= engine.GetYMax() && !engine.StartNewPage())
        return 0;
    return view.PrintPlanner(engine);
}

// Serves day, week and month alike: only the type changes, so the planner prints the period around
// the date it already has. The state goes back after the printing, when the function returns.
int CCalendarPrintView::PrintType(CBCGCalendarView& view, int type, CPrintEngine& engine)
{
    CPlannerState state(view);
    view.GetCalendarCtrl().SetType(type, FALSE);
    return PrintPlanner(view, engine);
}

int CCalendarPrintView::PrintDay(CBCGCalendarView& view, CPrintEngine& engine)
{
    return PrintType(view, BCGP_PLANNER_TYPE_DAY, engine);
}

int CCalendarPrintView::PrintWeek(CBCGCalendarView& view, CPrintEngine& engine)
{
    return PrintType(view, BCGP_PLANNER_TYPE_WEEK, engine);
}

int CCalendarPrintView::PrintMonth(CBCGCalendarView& view, CPrintEngine& engine)
{
    return PrintType(view, BCGP_PLANNER_TYPE_MONTH, engine);
}

// Neither type nor date is changed, so no CPlannerState is needed.
int CCalendarPrintView::PrintCurrentView(CBCGCalendarView& view, CPrintEngine& engine)
{
    return PrintPlanner(view, engine);
}

int CCalendarPrintView::PrintYear(CBCGCalendarView& view, CPrintEngine& engine)
{
    CBCGPPlannerManagerCtrl& planner = view.GetCalendarCtrl();
    CPlannerState state(view);
    planner.SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    // Read once before the loop, so that setting the intervals cannot change which year is
    // printed.
    const int year = planner.GetDate().GetYear();
    int result = 0;
    for (int month = 1; month <= 12; ++month) {
        const COleDateTime first(year, month, 1, 0, 0, 0);
        planner.SetDateInterval(first, LastOfMonth(first), FALSE);
        result = PrintPlanner(view, engine);
        // A month that fails ends the year, and its 0 is the result. Otherwise the result is
        // December's.
        if (!result) {
            _brassert_("bRes", kSource, __LINE__);
            break;
        }
    }
    return result;
}

int CCalendarPrintView::PrintAll(CBCGCalendarView& view, CPrintEngine& engine)
{
    COleDateTime first, last;
    view.GetAppointmentsDateRange(first, last);
    // No appointment: nothing to print.
    if (first.GetStatus() != COleDateTime::valid || last.GetStatus() != COleDateTime::valid)
        return 1;
    if (last < first) {
        _brassert_("FirstDate <= LastDate", kSource, __LINE__);
        return 0;
    }
    CBCGPPlannerManagerCtrl& planner = view.GetCalendarCtrl();
    CPlannerState state(view);
    planner.SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
    int result = 0;
    // The first interval begins on the day of the first appointment, not on the 1st: from 10 March
    // it covers 10 to 31 March. Later intervals are whole months.
    COleDateTime start = Midnight(first);
    // The test for the end comes after the printing, so a month is printed even when the first and
    // last dates are the same.
    for (;;) {
        planner.SetDateInterval(start, LastOfMonth(start), FALSE);
        result = PrintPlanner(view, engine);
        if (!result) {
            _brassert_("bRes", kSource, __LINE__);
            break;
        }
        start = NextMonth(start);
        if (!(start < last))
            break;
    }
    return result;
}

// Turns the range number into a start and an end, the end itself not included, and lists the days
// between them. The year 2025, for example, runs from 1 January 2025 to 1 January 2026.
int CCalendarPrintView::PrintSimple(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine)
{
    const CBCGPPlannerManagerCtrl& planner = view.GetCalendarCtrl();
    const COleDateTime d = planner.GetDate();
    COleDateTime start, end;
    switch (options.GetNumber("Calendar", "CalendarPrintRange")) {
    case 0:
        start = COleDateTime(d.GetYear(), 1, 1, 0, 0, 0);
        end = COleDateTime(d.GetYear() + 1, 1, 1, 0, 0, 0);
        break;
    case 1:
        start = COleDateTime(d.GetYear(), d.GetMonth(), 1, 0, 0, 0);
        end = NextMonth(d);
        break;
    case 2:
        // For Wednesday 15 January 2025 this is Sunday the 12th up to, but not including, Sunday
        // the 19th.
        start = GetWeekStart(d);
        end = start + COleDateTimeSpan(7.0);
        break;
    case 3:
        start = d;
        end = d + kOneDay;
        break;
    case 4:
        view.GetAppointmentsDateRange(start, end);
        if (start.GetStatus() != COleDateTime::valid || end.GetStatus() != COleDateTime::valid)
            return 1;
        // Whole days, so that the latest day is among them.
        start = Midnight(start);
        // A last date of 5 April 14:00 gives an end of 6 April 00:00.
        end = Midnight(end) + kOneDay;
        break;
    case 5:
        // The last day shown is among them.
        start = planner.GetFirstShownDate();
        end = Midnight(planner.GetLastShownDate()) + kOneDay;
        break;
    default: break;
    }
    return PrintAppointments(view, start, end, engine);
}

// Asks the view for the appointments of one day after another. A day without any leaves no mark on
// the page, and a month's header is written only once an entry of that month is due.
int CCalendarPrintView::PrintAppointments(CBCGCalendarView& view, const COleDateTime& start, const COleDateTime& end,
                                          CPrintEngine& engine)
{
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        _brassert_("pdc", kSource, __LINE__);
        return 0;
    }
    printview::CAppointmentList list(engine, *pdc, printview::CAppointmentList::SampleTimeRange());
    COleDateTime header;
    header.SetStatus(COleDateTime::null);
    // The day may carry a time, as the planner's date is taken over as it is. The queries use its
    // midnight, so they begin with a whole day.
    for (COleDateTime day = start; day < end; day = day + kOneDay) {
        CBCGPAppointmentArray appointments;
        if (!view.GetAppointmentsInRange(Midnight(day), Midnight(day) + kOneDay, appointments)) {
            _brassert_("!bError", kSource, __LINE__);
            return 0;
        }
        // Starts anew for each day, so that the first entry written for it carries the label.
        bool labelled = false;
        for (std::size_t i = 0; i < appointments.GetSize(); ++i) {
            const auto* pTask = dynamic_cast<const CTask*>(appointments[i]);
            if (!pTask) {
                _brassert_("pAppointment", kSource, __LINE__);
                // An appointment that is not a CTask is skipped, and the rest of the day is still
                // printed.
                continue;
            }
            // The month is that of the day being listed, not of the task's own start.
            if (OtherMonth(header, day)) {
                if (!list.MonthHeader(day))
                    return 0;
                header = day;
            }
            if (!list.Entry(*pTask, !labelled, day))
                return 0;
            labelled = true;
        }
    }
    return 1;
}

// --- The calendar topic -------------------------------------------------------------

int CCalendarTopicPrintView::Print(CPrintEngine& engine)
{
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    int result = 0;
    if (auto* pTopic = dynamic_cast<CCalendarTopicNode*>(&GetNode()))
        result = PrintTopic(*pTopic, engine);
    else
        _brassert_("pCalendarTopic", kSource, __LINE__);
    engine.ItemPrintingEnd();
    return result;
}

// Files copies of the calendar's tasks in a storage of its own and lists what falls within the
// topic's dates, with one query for the whole range. No calendar or no appointment counts as done,
// since there is nothing to print.
int CCalendarTopicPrintView::PrintTopic(CCalendarTopicNode& topic, CPrintEngine& engine)
{
    CCalendarNode* pCalendar = topic.GetCalendar();
    if (!pCalendar)
        return 1;
    // The storage deletes what it is given, as auto-delete is on from the start. It therefore gets
    // clones, and the calendar keeps its own tasks.
    CBCGPAppointmentStorage2 storage;
    for (int i = 0; i < pCalendar->GetTaskCount(); ++i) {
        const CTask& task = pCalendar->GetTaskAt(i);
        // Recurrence clones are left out because the storage works out the occurrences of each
        // series in the range by itself.
        if (!task.IsRecurrenceClone())
            storage.AddAppointment(task.Clone().release());
    }
    // Declared after the storage and so destroyed before it: the array also points to appointments
    // that the storage owns.
    CBCGPAppointmentArray appointments;
    // QueryRange includes the day of its second date, so the end date goes in without a day added.
    storage.QueryRange(appointments, Midnight(topic.GetBeginDate()), Midnight(topic.GetEndDate()));
    if (appointments.IsEmpty())
        return 1;
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        _brassert_("pdc", kSource, __LINE__);
        return 0;
    }
    printview::CAppointmentList list(engine, *pdc, printview::CAppointmentList::SampleTimeRange());
    COleDateTime header, labelled;
    header.SetStatus(COleDateTime::null);
    labelled.SetStatus(COleDateTime::null);
    for (std::size_t i = 0; i < appointments.GetSize(); ++i) {
        const auto* pTask = dynamic_cast<const CTask*>(appointments[i]);
        if (!pTask) {
            _brassert_("pTask", kSource, __LINE__);
            continue;
        }
        const COleDateTime& start = pTask->GetStart();
        // The header follows the task's start, so one that began in February and reaches into a
        // range in March stands under February. The sorted result keeps each month's tasks
        // together under one header.
        if (OtherMonth(header, start)) {
            if (!list.MonthHeader(start))
                return 0;
            header = start;
        }
        const bool label = labelled.GetStatus() != COleDateTime::valid || std::fabs(start.m_dt - labelled.m_dt) > kHalfSecond;
        if (!list.Entry(*pTask, label, start))
            return 0;
        if (label)
            labelled = start;
    }
    return 1;
}
