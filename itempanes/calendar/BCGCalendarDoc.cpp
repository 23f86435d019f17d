#include "itempanes/calendar/BCGCalendarDoc.h"

#include "itempanes/calendar/BCGCalendarView.h"
#include "corestore/kinds/CalendarViewData.h"

namespace {

COleDateTime TodayAtMidnight()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    COleDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    if (now.GetStatus() != COleDateTime::valid)
        today.SetStatus(COleDateTime::invalid);
    return today;
}

// Valid and more than half a second away from zero.
bool IsSet(const COleDateTime& t)
{
    return t.GetStatus() == COleDateTime::valid && (t.m_dt > 0.5 / 86400 || t.m_dt < -0.5 / 86400);
}

}  // namespace

CBCGCalendarDoc::CBCGCalendarDoc() : m_RangeStart(TodayAtMidnight()), m_RangeEnd(m_RangeStart) {}

std::vector<CBCGCalendarView*> CBCGCalendarDoc::GetCalendarViews() const
{
    std::vector<CBCGCalendarView*> out;
    for (CView* pView : GetViews())
        if (auto* p = dynamic_cast<CBCGCalendarView*>(pView))
            out.push_back(p);
    return out;
}

void CBCGCalendarDoc::SetDateRange(const COleDateTime& start, const COleDateTime& end)
{
    m_RangeStart = start;
    m_RangeEnd = end;
    if (m_pCalendar)
        for (CBCGCalendarView* pView : GetCalendarViews())
            if (CCalendarViewData* pData = pView->GetViewData()) {
                pData->m_odtRangeBegin = start;
                pData->m_odtRangeEnd = end;
                break;
            }
    UpdateAllViews(nullptr);
}

COleDateTime CBCGCalendarDoc::GetRangeStart() const
{
    for (CBCGCalendarView* pView : GetCalendarViews())
        if (CCalendarViewData* pData = pView->GetViewData())
            if (IsSet(pData->m_odtRangeBegin))
                return pData->m_odtRangeBegin;
    return m_RangeStart;
}

COleDateTime CBCGCalendarDoc::GetRangeEnd() const
{
    for (CBCGCalendarView* pView : GetCalendarViews())
        if (CCalendarViewData* pData = pView->GetViewData())
            if (IsSet(pData->m_odtRangeEnd))
                return pData->m_odtRangeEnd;
    return m_RangeEnd;
}

void CBCGCalendarDoc::ApplyOptions(const CCalendarOptions& options)
{
    for (CBCGCalendarView* pView : GetCalendarViews())
        pView->ApplyOptions(options, TRUE);
}

BOOL CBCGCalendarDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    for (CBCGCalendarView* pView : GetCalendarViews())
        pView->GetCalendarCtrl().RemoveAllAppointments(TRUE);
    return TRUE;
}

void CBCGCalendarDoc::Serialize(CArchive& ar)
{
    for (CBCGCalendarView* pView : GetCalendarViews())
        pView->GetCalendarCtrl().SerializeRaw(ar);
}
