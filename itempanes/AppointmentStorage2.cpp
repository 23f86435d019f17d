/*
 * Files the planner's appointments for lookup by date: single ones under the year and day of year
 * of their start, those longer than a day also in m_MultiDay, and series by their recurrence ID.
 * Adding, refiling and removing first branch on whether the appointment recurs. Occurrences are
 * not filed with their series but written into it as exceptions, and QueryRange has them made anew
 * for the range asked for. With m_bAutoDelete set the storage deletes what it removes, and
 * m_MultiDay only repeats pointers that the day lists hold.
 */
#include "itempanes/AppointmentStorage2.h"

#include "platform/logbook/logbook.h"
#include "platform/plannerui/plannerctrl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "AppointmentStorage2";
// Dates count in days as doubles, so this is half a second in days, the margin for rounding
// errors.
constexpr double kHalfSecond = 0.5 / 86400.0;

COleDateTime Midnight(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0); }

// Compares times of day alone: seconds and dates do not count, so two that end on different days
// can still match.
bool SameHourAndMinute(const CBCGPAppointment& a, const CBCGPAppointment& b)
{
    return a.GetStart().GetHour() == b.GetStart().GetHour() && a.GetStart().GetMinute() == b.GetStart().GetMinute() &&
           a.GetFinish().GetHour() == b.GetFinish().GetHour() && a.GetFinish().GetMinute() == b.GetFinish().GetMinute();
}

// Asserted: only series and their occurrences come here.
bool IsSeries(const CBCGPAppointment* pApp)
{
    if (pApp && pApp->IsRecurrence())
        return true;
    _brassert_("pApp->IsRecurrence ()", kSource, __LINE__);
    return false;
}

bool StartsLater(const CBCGPAppointment& app, const CBCGPAppointment& than)
{
    const int hour = app.GetStart().GetHour(), thanHour = than.GetStart().GetHour();
    return hour > thanHour || (hour == thanHour && app.GetStart().GetMinute() > than.GetStart().GetMinute());
}

}  // namespace

CBCGPAppointmentStorage2::~CBCGPAppointmentStorage2() { RemoveAllAppointments(); }

BOOL CBCGPAppointmentStorage2::AddAppointment(CBCGPAppointment* pApp)
{
    if (!pApp)
        return FALSE;
    if (pApp->IsRecurrence() && AddRecurrence(pApp))
        return TRUE;
    DayList& day = m_Years[pApp->GetStart().GetYear()][pApp->GetStart().GetDayOfYear()];
    // After the last one of the same times; else before the first that
    // starts later; else at the end.
    auto place = day.end();
    // The base of a reverse iterator is the element behind it, so the new one goes after the
    // match. With A and B both 9:00 to 10:00 and C at 11:00, another 9:00 to 10:00 matches B and
    // lands before C.
    for (auto it = day.rbegin(); it != day.rend(); ++it) {
        if (SameHourAndMinute(**it, *pApp)) {
            place = it.base();
            break;
        }
    }
    // The end also stands here for a match in the last place. As the day is kept in order of
    // start, nothing in it starts later then, and the place stays the end.
    if (place == day.end()) {
        for (auto it = day.begin(); it != day.end(); ++it) {
            if (StartsLater(**it, *pApp)) {
                place = it;
                break;
            }
        }
    }
    day.insert(place, pApp);
    if (!CBCGPPlannerView::IsOneDay(pApp->GetStart(), pApp->GetFinish()))
        AddMultiDay(pApp);
    return TRUE;
}

void CBCGPAppointmentStorage2::AddMultiDay(CBCGPAppointment* pApp)
{
    m_MultiDay.Add(pApp);
    // QueryRange stops at the first entry that does not start before its range, so the array must
    // stay sorted.
    m_MultiDay.Sort();
}

BOOL CBCGPAppointmentStorage2::RefileAppointment(CBCGPAppointment* pApp, const COleDateTime& oldDate, BOOL bForce)
{
    if (!pApp)
        return FALSE;
    if (pApp->IsRecurrence())
        return UpdateRecurrence(pApp, oldDate);
    const COleDateTime start = pApp->GetStart(), finish = pApp->GetFinish();
    const bool bAutoDelete = m_bAutoDelete;
    // RemoveAppointment would otherwise delete the object that is to be filed again; the flag gets
    // its old value back below.
    m_bAutoDelete = false;
    // Found where it was filed.
    if (oldDate.m_dt != 0.0)
        pApp->SetInterval(oldDate, oldDate);
    const BOOL removed = RemoveAppointment(pApp);
    pApp->SetInterval(start, finish);
    m_bAutoDelete = bAutoDelete;
    // Without bForce, an appointment that was not filed stays out, though it keeps its new times.
    if (!removed && !bForce)
        return FALSE;
    AddAppointment(pApp);
    return TRUE;
}

BOOL CBCGPAppointmentStorage2::RemoveAppointment(CBCGPAppointment* pApp)
{
    if (!pApp)
        return FALSE;
    if (pApp->IsRecurrence() && RemoveRecurrence(pApp))
        return TRUE;
    // The lookup goes by the present start, so an appointment whose start day was changed must go
    // through RefileAppointment with its old date, or it is not found.
    auto year = m_Years.find(pApp->GetStart().GetYear());
    if (year == m_Years.end())
        return FALSE;
    auto day = year->second.find(pApp->GetStart().GetDayOfYear());
    if (day == year->second.end())
        return FALSE;
    DayList& list = day->second;
    auto found = std::find(list.begin(), list.end(), pApp);
    if (found == list.end())
        return FALSE;
    list.erase(found);
    // Emptied days and years go too. The list lives inside the day's entry, so it must not be used
    // after this.
    if (list.empty()) {
        year->second.erase(day);
        if (year->second.empty())
            m_Years.erase(year);
    }
    // This must come before the delete, as the array would otherwise keep a pointer to a deleted
    // object.
    m_MultiDay.RemoveIf([pApp](const CBCGPAppointment& app) { return &app == pApp; });
    if (m_bAutoDelete)
        delete pApp;
    return TRUE;
}

BOOL CBCGPAppointmentStorage2::RemoveAllAppointments()
{
    RemoveAllRecurrences();
    // The day lists hold the multi-day appointments too, so deleting through these alone frees
    // each once.
    if (m_bAutoDelete) {
        for (auto& [year, days] : m_Years)
            for (auto& [day, list] : days)
                for (CBCGPAppointment* pApp : list)
                    delete pApp;
    }
    m_Years.clear();
    m_MultiDay.RemoveAll();
    return TRUE;
}

void CBCGPAppointmentStorage2::QueryRange(CBCGPAppointmentArray& result, const COleDateTime& from,
                                          const COleDateTime& to) const
{
    result.RemoveAll();
    for (const auto& [id, pSeries] : m_Recurrences) {
        // Occurrences are created for this query and handed over to the result, whereas the single
        // appointments added below still belong to the storage.
        for (std::unique_ptr<CBCGPAppointment>& pClone : pSeries->GetRecurrenceClones(from, to))
            result.AddOccurrence(std::move(pClone), pSeries);
    }
    const double span = (to - from).GetTotalDays();
    // Counts both end days. Midnight of the 1st to midnight of the 3rd is a span of 2 and gives 3
    // days; the half second keeps a span computed as 1.9999999 from losing the last one.
    const long days = static_cast<long>(span < 0 ? span - kHalfSecond : span + kHalfSecond) + 1;
    for (long i = 0; i < days; ++i) {
        const COleDateTime date = from + COleDateTimeSpan(static_cast<double>(i));
        auto year = m_Years.find(date.GetYear());
        if (year == m_Years.end())
            continue;
        auto day = year->second.find(date.GetDayOfYear());
        if (day == year->second.end())
            continue;
        // A day's list is taken whole; the times of day in from and to filter nothing here.
        for (CBCGPAppointment* pApp : day->second)
            result.Add(pApp);
    }
    // Those that began before the range (the later ones came with their
    // start day) and reach into it; one that ends at the midnight the range
    // starts on does not reach it, unless it takes whole days.
    const COleDateTime fromDay = Midnight(from);
    for (std::size_t i = 0; i < m_MultiDay.GetSize(); ++i) {
        CBCGPAppointment* pApp = m_MultiDay[i];
        if (!(pApp->GetStart() < from))
            break;
        if (pApp->GetFinish() < from)
            continue;
        if (std::fabs(pApp->GetFinish().m_dt - fromDay.m_dt) < kHalfSecond && !pApp->IsAllDay())
            continue;
        result.Add(pApp);
    }
    // The result was filled group by group, so only this sort brings occurrences and single
    // appointments into one order.
    if (!result.IsEmpty())
        result.Sort();
}

// Appends to the result without clearing it. A series comes once, as itself and not as
// occurrences, and the pointers still belong to the storage.
void CBCGPAppointmentStorage2::QueryAllAppointments(std::vector<CBCGPAppointment*>& result) const
{
    for (const auto& [year, days] : m_Years)
        for (const auto& [day, list] : days)
            result.insert(result.end(), list.begin(), list.end());
    for (const auto& [id, pSeries] : m_Recurrences)
        result.push_back(pSeries);
}

CBCGPAppointment* CBCGPAppointmentStorage2::FindRecurrence(DWORD id) const
{
    auto found = m_Recurrences.find(id);
    return found == m_Recurrences.end() ? nullptr : found->second;
}

void CBCGPAppointmentStorage2::ChangeSeries(CBCGPAppointment& series, const CBCGPAppointment& occurrence, bool bDelete)
{
    CBCGPAppointmentPropertyList props;
    occurrence.GetProperties(props);
    series.GetRecurrence()->DoException(occurrence.GetCloneDate(), props, bDelete);
}

BOOL CBCGPAppointmentStorage2::AddRecurrence(CBCGPAppointment* pApp)
{
    if (!IsSeries(pApp))
        return FALSE;
    // The series takes over the occurrence's properties and the object is deleted whatever
    // m_bAutoDelete says, so the caller must not touch it after TRUE.
    if (pApp->IsRecurrenceClone()) {
        CBCGPAppointment* pSeries = FindRecurrence(pApp->GetRecurrenceID());
        if (!pSeries)
            return FALSE;
        ChangeSeries(*pSeries, *pApp, false);
        delete pApp;
        return TRUE;
    }
    // A series that brings its own ID lifts the counter, so new numbers do not collide with it:
    // after one with 7, the next without an ID gets 8 if the counter stood below 7.
    if (pApp->GetRecurrenceID() == 0)
        pApp->SetRecurrenceID(++m_nLastRecurrenceID);
    else if (pApp->GetRecurrenceID() > m_nLastRecurrenceID)
        m_nLastRecurrenceID = pApp->GetRecurrenceID();
    m_Recurrences[pApp->GetRecurrenceID()] = pApp;
    return TRUE;
}

// A series is filed by ID and not by date, so a change of its times needs no refiling and the old
// date is not used. An occurrence is written to its series but, unlike in AddRecurrence, stays
// alive.
BOOL CBCGPAppointmentStorage2::UpdateRecurrence(CBCGPAppointment* pApp, const COleDateTime&)
{
    if (!IsSeries(pApp))
        return FALSE;
    if (pApp->IsRecurrenceClone()) {
        if (CBCGPAppointment* pSeries = FindRecurrence(pApp->GetRecurrenceID()))
            ChangeSeries(*pSeries, *pApp, false);
    }
    return TRUE;
}

BOOL CBCGPAppointmentStorage2::RemoveRecurrence(CBCGPAppointment* pApp)
{
    if (!IsSeries(pApp))
        return FALSE;
    // An occurrence is deleted even when its series is not found, and whatever m_bAutoDelete says.
    if (pApp->IsRecurrenceClone()) {
        if (CBCGPAppointment* pSeries = FindRecurrence(pApp->GetRecurrenceID()))
            ChangeSeries(*pSeries, *pApp, true);
        delete pApp;
        return TRUE;
    }
    auto found = m_Recurrences.find(pApp->GetRecurrenceID());
    // The pointer is compared too, so another series filed under the same ID is not removed by
    // mistake. TRUE comes back either way, which keeps RemoveAppointment from searching the day
    // lists.
    if (found != m_Recurrences.end() && found->second == pApp) {
        m_Recurrences.erase(found);
        if (m_bAutoDelete)
            delete pApp;
    }
    return TRUE;
}

BOOL CBCGPAppointmentStorage2::RemoveAllRecurrences()
{
    if (m_bAutoDelete) {
        for (auto& [id, pSeries] : m_Recurrences)
            delete pSeries;
    }
    // The ID counter runs on, so numbers given out before are not used again for new series.
    m_Recurrences.clear();
    return TRUE;
}
