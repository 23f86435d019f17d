/*
 * Gives the planner control the program's view classes, a blink phase driven by a timer, and copy,
 * cut and delete rules that act on the selected appointments or, with none selected, on the plain
 * ones in the selected time range. That fallback goes through PlainInSelection for the enable
 * check, the copy and the removal alike, so the three agree on what they touch. The array passed
 * to it as the holder has to outlive the pointers it returns.
 */
#include "itempanes/calendar/BCGPCalendarCtrl.h"
#include "itempanes/calendar/BCGCalendarView.h"

#include "corestore/kinds/CalendarTask.h"
#include "platform/logbook/logbook.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"

const char* const kPlannerPasteFailedText =
    "The appointments on the clipboard could not be pasted: their data are damaged or incomplete.";

std::unique_ptr<CBCGPPlannerView> CBCGPCalendarCtrl::OnCreateView(int type)
{
    switch (type) {
    case BCGP_PLANNER_TYPE_DAY: return std::make_unique<CBCGPPlannerViewDay2>(*this);
    case BCGP_PLANNER_TYPE_WORK_WEEK: return std::make_unique<CBCGPPlannerViewWorkWeek2>(*this);
    case BCGP_PLANNER_TYPE_WEEK: return std::make_unique<CBCGPPlannerViewWeek2>(*this);
    case BCGP_PLANNER_TYPE_MONTH: return std::make_unique<CBCGPPlannerViewMonth2>(*this);
    default: QBX_ASSERT(FALSE); return nullptr;
    }
}

int CBCGPCalendarCtrl::OnCreate(LPCREATESTRUCT create)
{
    if (CBCGPPlannerManagerCtrl::OnCreate(create) == -1)
        return -1;
    // The phase starts in its visible part, and the timer is set only once the base has made the
    // window.
    m_nBlinkPhase = 0;
    SetTimer(kBlinkTimer, kBlinkStepMs);
    return 0;
}

void CBCGPCalendarCtrl::OnTimer(UINT_PTR id)
{
    if (id != kBlinkTimer) {
        CBCGPPlannerManagerCtrl::OnTimer(id);
        return;
    }
    const bool wasOn = IsBlinkOn();
    // The phase wraps at the cycle's length: 1300 + 100 gives 1400, which becomes 0. The visible
    // state flips on the steps 700 to 800 and 1300 to 0, so a cycle of fourteen ticks asks for two
    // repaints.
    m_nBlinkPhase = (m_nBlinkPhase + static_cast<int>(kBlinkStepMs)) % kBlinkCycleMs;
    if (wasOn != static_cast<bool>(IsBlinkOn()))
        Invalidate();
}

void CBCGPCalendarCtrl::QueryStoredAppointments(CBCGPAppointmentArray& list, const COleDateTime& from,
                                                const COleDateTime& to, BOOL plainOnly) const
{
    QueryAppointments(list, from, to);
    // Both the series itself and its generated occurrences go, which leaves the single
    // appointments.
    if (plainOnly)
        list.RemoveIf([](const CBCGPAppointment& a) { return a.IsRecurrence() || a.IsRecurrenceClone(); });
}

std::vector<CBCGPAppointment*> CBCGPCalendarCtrl::PlainInSelection(CBCGPAppointmentArray& holder) const
{
    // The selection's end is its last second: the range runs to just after.
    QueryStoredAppointments(holder, GetSelectionStart(), GetSelectionEnd() + COleDateTimeSpan(0, 0, 0, 1), TRUE);
    std::vector<CBCGPAppointment*> out;
    for (std::size_t i = 0; i < holder.GetSize(); ++i)
        out.push_back(holder[i]);
    return out;
}

CTask* CBCGPCalendarCtrl::GetOriginalTask(CBCGPAppointment* pApp) const
{
    if (!pApp)
        return nullptr;
    // A clone stands for one occurrence, so the task behind it is that of its series.
    if (pApp->IsRecurrenceClone()) {
        CTask* pOrigTask = dynamic_cast<CTask*>(GetRecurrenceSeries(pApp));
        QBX_ASSERT(pOrigTask);
        return pOrigTask;
    }
    CTask* pOrigTask = dynamic_cast<CTask*>(pApp);
    QBX_ASSERT(pOrigTask);
    return pOrigTask;
}

std::unique_ptr<CBCGPAppointment> CBCGPCalendarCtrl::CreateAppointment() const { return std::make_unique<CTask>(); }

BOOL CBCGPCalendarCtrl::IsEditCopyEnabled() const
{
    if (GetInPlaceEdit())
        return TRUE;
    // Without a clipboard format copying is off even when appointments are selected.
    if (GetClipboardFormat() == 0)
        return FALSE;
    if (GetSelectedAppointmentsCount() > 0)
        return TRUE;
    CBCGPAppointmentArray holder;
    return !PlainInSelection(holder).empty();
}

std::vector<const CBCGPAppointment*> CBCGPCalendarCtrl::GetAppointmentsToCopy(CBCGPAppointmentArray& holder) const
{
    // The same test as in IsEditCopyEnabled and RemoveCopiedAppointments: a cut must remove what
    // was copied.
    if (GetSelectedAppointmentsCount() > 0)
        return CBCGPPlannerManagerCtrl::GetAppointmentsToCopy(holder);
    std::vector<const CBCGPAppointment*> list;
    for (CBCGPAppointment* p : PlainInSelection(holder))
        list.push_back(p);
    return list;
}

void CBCGPCalendarCtrl::RemoveCopiedAppointments()
{
    if (GetSelectedAppointmentsCount() > 0)
        RemoveSelectedAppointments(TRUE, TRUE);
    else
        RemoveAppointmentsInSelection();
}

BOOL CBCGPCalendarCtrl::DeleteSelection()
{
    if (GetInPlaceEdit() || !IsEditCutEnabled())
        return FALSE;
    // The removal runs inside one change operation. When it cannot begin, nothing is removed, and
    // the result is set only after the removal.
    CChangeOperation operation(*this, BCGP_PLANNER_CHANGE_OPERATION_CUT);
    if (!operation.IsBegun())
        return FALSE;
    RemoveCopiedAppointments();
    operation.SetResult(TRUE);
    return TRUE;
}

void CBCGPCalendarCtrl::RemoveAppointmentsInSelection()
{
    CBCGPAppointmentArray holder;
    for (CBCGPAppointment* p : PlainInSelection(holder))
        RemoveAppointment(p, TRUE, TRUE);
    Invalidate();
    UpdateWindow();
}

void CBCGPCalendarCtrl::OnPasteFailed() { AfxMessageBox(kPlannerPasteFailedText, MB_ICONEXCLAMATION); }

CBCGCalendarView* CBCGPCalendarCtrl::GetCalendarView() const
{
    auto* pView = dynamic_cast<CBCGCalendarView*>(GetParent());
    QBX_ASSERT(pView);
    return pView;
}

void CBCGPCalendarCtrl::OnContextMenu(CWnd*, CPoint screenPoint)
{
    // The message carries both screen coordinates as 16-bit words in one parameter, so a negative
    // one, as left of the main screen, travels as its low word: -1 becomes 0xFFFF.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                            MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y)));
}
