#include "itempanes/CalendarPrintViews.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "platform/logbook/logbook.h"
#include "wintools/TextHelpers.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "CalendarPrintViews";

// The done mark: a ticked ballot box.
constexpr const char* kTicked = "\xE2\x98\x91";

int Width(CDC& dc, const std::string& text) { return dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx; }

}  // namespace

namespace printview {

std::string TimeRange(const CTask& task)
{
    return task.GetStart().Format("%H:%M") + " - " + task.GetFinish().Format("%H:%M");
}

CAppointmentList::CAppointmentList(CPrintEngine& engine, CDC& dc, const std::string& timeText)
    : m_Engine(engine), m_dc(dc)
{
    m_OldMode = dc.SetBkMode(TRANSPARENT);
    m_OldFont = dc.SelectObject(&engine.GetPrinterFont());
    m_OldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    TEXTMETRICA metrics {};
    dc.GetTextMetrics(&metrics);
    m_nLine = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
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

void CAppointmentList::SelectFont() { m_dc.SelectObject(&m_Engine.GetPrinterFont()); }

bool CAppointmentList::MonthHeader(const COleDateTime& date)
{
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
    const int half = std::max(1, m_nLine / 8);
    m_dc.FillSolidRect(CRect(m_Engine.GetXMin(), y - half, m_Engine.GetXMin() + Width(m_dc, month), y + half),
                       RGB(0, 0, 0));
    m_Engine.IncY(2 * m_nLine);
    return true;
}

bool CAppointmentList::Entry(const CTask& task, bool dayLabel)
{
    const int xMin = m_Engine.GetXMin();
    std::string text = (task.IsRecurrence() ? "(recur) " : "") + task.GetDescription();
    const int lines = WordWrapString(text, std::max(1, m_Engine.GetXMax() - xMin - m_nText), &m_dc, nullptr);
    if (m_Engine.GetY() + lines * m_nLine > m_Engine.GetYMax()) {
        if (!m_Engine.StartNewPage())
            return false;
        SelectFont();
    }
    const int y = m_Engine.GetY();
    m_dc.SetTextColor(RGB(0, 0, 0));
    if (task.GetIsDone(CDate())) {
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
        const std::string day = task.GetStart().Format("%d %a");
        CRect box(xMin, y, m_Engine.GetXMax(), m_Engine.GetYMax());
        labelHeight = m_dc.DrawText(day.c_str(), static_cast<int>(day.size()), &box, DT_SINGLELINE);
    }
    m_Engine.IncY(std::max(height, labelHeight));
    return true;
}

}  // namespace printview

int CCalendarTaskPrintView::Print(CPrintEngine& engine)
{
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
    printview::CAppointmentList list(engine, *pdc, printview::TimeRange(task));
    if (!list.MonthHeader(task.GetStart()) || !list.Entry(task, true))
        return 0;
    return 1;
}
