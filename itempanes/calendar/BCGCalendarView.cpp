/*
 * Ties a planner control to a calendar of the item model: the planner holds copies of the
 * calendar's tasks, and the task identifier links each copy to its item. The first OnInitialUpdate
 * applies the options, loads the copies and restores the selection. Later edits reach WindowProc
 * as planner notifications, are passed to the calendar in at most one model call each, and the
 * returned value tells the planner whether the edit stands. EditAppointment therefore works on the
 * planner alone and leaves the model to those notifications. The type and settings live in the
 * calendar options, the current date and task in the view data, and both are kept in step with the
 * planner.
 */
#include "itempanes/calendar/BCGCalendarView.h"

#include "itempanes/calendar/AppointmentDlg.h"
#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/RecurrenceConfirmDlg.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/ViewDataManager.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/sound.h"
#include "platform/ui/timechange.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kSource[] = "BCGCalendarView.cpp";

COleDateTime DateOnly(const COleDateTime& t)
{
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

// h.mm as a time of day on the date.
COleDateTime AtHours(const COleDateTime& date, double hmm)
{
    const int hours = static_cast<int>(hmm);
    // The fraction is read as two decimal digits of minutes, not as part of an hour: 8.3 gives 8
    // hours and 0.3 * 100 + 0.5 = 30.5, cut to 30 minutes. The added 0.5 keeps a fraction stored
    // slightly low from losing a minute.
    const int minutes = static_cast<int>((hmm - hours) * 100 + 0.5);
    return DateOnly(date) + COleDateTimeSpan(0, hours, minutes, 0);
}

bool SameMonth(const COleDateTime& a, const COleDateTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}

bool SameDay(const COleDateTime& a, const COleDateTime& b)
{
    // The year must match too, since the day of the year repeats every year.
    return a.GetYear() == b.GetYear() && a.GetDayOfYear() == b.GetDayOfYear();
}

bool IsWeekOrMonth(int type)
{
    return type == BCGP_PLANNER_TYPE_WEEK || type == BCGP_PLANNER_TYPE_MONTH;
}

}  // namespace

// ---- One model call ---------------------------------------------------------------------------

CBCGCalendarView::CModelCall::CModelCall(CBCGCalendarView& view)
    : m_View(view), m_bWasUpdating(view.m_bUpdatingModel), m_bWasSuspended(CCalendarNode::SuspendUndo(false))
{
    // The earlier flag and undo state were saved in the initialisers above, before this
    // assignment, so a nested call puts back its outer call's values and not the defaults.
    view.m_bUpdatingModel = TRUE;
}

// Runs on every way out of the scope, including a CQBXException raised by the model, so neither
// the flag nor the undo switch stays changed after a failed call.
CBCGCalendarView::CModelCall::~CModelCall()
{
    CCalendarNode::SuspendUndo(m_bWasSuspended);
    m_View.m_bUpdatingModel = m_bWasUpdating;
}

// ---- The view ---------------------------------------------------------------------------------

CBCGCalendarView::CBCGCalendarView() : m_ContextDate(0.0)
{
    // GetCalendarCtrl casts the manager control with an unchecked static_cast, so the control set
    // here must be a CBCGPCalendarCtrl.
    SetManagerCtrl(std::make_unique<CBCGPCalendarCtrl>());
    MapCalendarCommands();
}

CBCGCalendarView::~CBCGCalendarView() = default;

CBCGCalendarDoc* CBCGCalendarView::GetCalendarDoc() const { return dynamic_cast<CBCGCalendarDoc*>(GetDocument()); }

CCalendarNode* CBCGCalendarView::GetCalendarNode() const
{
    CBCGCalendarDoc* pDoc = GetCalendarDoc();
    return pDoc ? pDoc->GetCalendar() : nullptr;
}

BOOL CBCGCalendarView::IsCalendarReadOnly() const
{
    CCalendarNode* pCalendar = GetCalendarNode();
    // GetIsReadOnly answers with a pointer, and not null means read-only. Without a calendar the
    // view counts as writable.
    return pCalendar && pCalendar->GetIsReadOnly() != nullptr;
}

CCalendarViewData* CBCGCalendarView::GetViewData() const
{
    CCalendarNode* pCalendar = GetCalendarNode();
    CQBX* pQBX = pCalendar ? pCalendar->GetQBX() : nullptr;
    if (!pQBX)
        return nullptr;
    CCalendarViewDataManager& manager = pQBX->GetViewDataManager().GetCalendarViewData();
    CCalendarViewData* pData = manager.GetViewData(pCalendar->GetID());
    // View data are made on first request, so even a plain read may create them and send the
    // "created" notification. That notification goes out only on the call that made them.
    if (!pData) {
        pData = manager.CreateViewData(pCalendar->GetID());
        QBX_ASSERT(pData);
        manager.Notify(pCalendar->GetID(), true);
    }
    return pData;
}

void CBCGCalendarView::NotifyViewData(bool created) const
{
    if (CCalendarNode* pCalendar = GetCalendarNode())
        if (CQBX* pQBX = pCalendar->GetQBX())
            pQBX->GetViewDataManager().GetCalendarViewData().Notify(pCalendar->GetID(), created);
}

int CBCGCalendarView::OnCreate(LPCREATESTRUCT create)
{
    if (CBCGPPlannerManagerView::OnCreate(create) == -1)
        return -1;
    // -1 stands for the system's first day of the week; the control's own setting is left alone
    // here and ApplyOptions resolves the value later.
    if (const CCalendarOptions* pOptions = GetCalendarOptions())
        if (pOptions->GetFirstDayOfWeek() != -1)
            GetCalendarCtrl().SetFirstDayOfWeek(pOptions->GetFirstDayOfWeek());
    return 0;
}

// ---- Loading and updates ----------------------------------------------------------------------

void CBCGCalendarView::LoadTasks(BOOL redraw)
{
    CCalendarNode* pCalendar = GetCalendarNode();
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    if (pCalendar) {
        // With notifications on, each added copy could come back through OnAddAppointment and be
        // inserted into the calendar a second time. They must be switched on again after the loop,
        // or later edits would not reach the model.
        planner.SetNotifyParent(FALSE);
        // The planner is not emptied first, so this is meant to run once per view; m_nFirstUpdate
        // sees to that in OnInitialUpdate.
        const int count = pCalendar->GetTaskCount();
        for (int i = 0; i < count; ++i) {
            const CTask& task = pCalendar->GetTaskAt(i);
            // Occurrences are skipped because the planner expands them itself from the stored
            // series.
            if (task.IsRecurrenceClone())
                continue;
            // The planner owns a copy, not the calendar's task. Edits change that copy first and
            // reach the item only through the notifications.
            planner.AddAppointment(std::make_unique<CTask>(task), FALSE, FALSE);
        }
        planner.SetNotifyParent(TRUE);
    }
    planner.QueryAppointments();
    planner.AdjustLayout(redraw);
    // The scroll position applies to the day view alone, and a first value of 0 means none was
    // saved.
    if (CCalendarViewData* pData = GetViewData())
        if (pData->m_nWindowValue1 != 0)
            if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay2*>(planner.GetCurrentView()))
                pDay->RestoreFirstRow(pData->m_nWindowValue1, pData->m_nWindowValue2);
    // Loading is not an edit, so a modified flag raised while the copies were added is dropped.
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->SetModifiedFlag(FALSE);
}

void CBCGCalendarView::OnInitialUpdate()
{
    CBCGCalendarDoc* pDoc = GetCalendarDoc();
    // GetCalendarNode is virtual, so a derived view may supply a calendar the document does not
    // know yet. It is handed over before the base step, so that whatever runs from there finds it
    // in the document.
    if (pDoc && GetCalendarNode())
        pDoc->SetCalendar(GetCalendarNode());
    CBCGPPlannerManagerView::OnInitialUpdate();
    // The base step runs on each call, but options, tasks and selection are set up only once.
    // Until the flag is cleared below, OnUpdate does not write the planner's type into the
    // options.
    if (!m_nFirstUpdate)
        return;
    m_nFirstUpdate = 0;
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    if (const CCalendarOptions* pOptions = GetCalendarOptions())
        ApplyOptions(*pOptions, FALSE);
    LoadTasks(TRUE);
    planner.SetDrawFlags(267, FALSE);
    CCalendarViewData* pData = GetViewData();
    const CDate current = pData ? pData->m_CurrentDate : CDate();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // A null stored date, as in view data just made, opens the planner on today at midnight.
    planner.SetDate(current.IsNull() ? DateOnly(now) : static_cast<COleDateTime>(current), FALSE);
    planner.ClearAppointmentSelection(FALSE);
    // The date is passed along so that for a series the occurrence of that day is selected when it
    // is shown, and not the series itself.
    if (pData)
        if (CBCGPAppointment* pApp = FindAppointment(pData->m_CurrentTask, pData->m_CurrentDate))
            planner.SelectAppointment(pApp, TRUE, TRUE);
    planner.SetReadOnly(IsCalendarReadOnly());
}

void CBCGCalendarView::OnUpdate(CView*, LPARAM, CObject*)
{
    CBCGCalendarDoc* pDoc = GetCalendarDoc();
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // Setting the interval needs a live window; an update that comes before the control is created
    // changes nothing in the planner.
    if (pDoc && planner.GetSafeHwnd())
        planner.SetDateInterval(pDoc->GetRangeStart(), pDoc->GetRangeEnd(), TRUE);
    if (!m_nFirstUpdate)
        if (CCalendarOptions* pOptions = GetCalendarOptions())
            if (pOptions->GetPlannerType() != planner.GetType()) {
                // After the first update the planner's type wins over the options. Only the
                // property bar is refreshed (FALSE), since a full apply would run through the
                // document's views again from inside an update.
                pOptions->SetPlannerType(planner.GetType());
                PropagateOptions(FALSE);
            }
}

// ---- Finding ----------------------------------------------------------------------------------

CBCGPAppointment* CBCGCalendarView::FindAppointment(const CQBXID& id, const CDate& date) const
{
    if (id.IsNull())
        return nullptr;
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    const CBCGPAppointmentStorage& storage = planner.GetStorage();
    CBCGPAppointment* pFound = nullptr;
    // The storage holds single appointments and series, not occurrences. Entries that are not a
    // CTask are passed over, and the first match ends the search.
    for (std::size_t i = 0; i < storage.GetCount() && !pFound; ++i)
        if (auto* pTask = dynamic_cast<CTask*>(storage.GetAt(i)); pTask && pTask->GetID() == id)
            pFound = pTask;
    // For a series and a date, the occurrences the current view has expanded are searched. With a
    // weekly series and a date of 12 May, the shown occurrence starting on 12 May is returned; if
    // that day is not on view, the series itself is.
    if (pFound && pFound->IsRecurrence() && !date.IsNull() && planner.GetCurrentView()) {
        const CBCGPAppointmentArray& shown = planner.GetCurrentView()->GetQueryedAppointments();
        for (std::size_t i = 0; i < shown.GetSize(); ++i)
            if (shown.GetSeries(shown[i]) == pFound && CDate(shown[i]->GetStart()) == date)
                return shown[i];
    }
    return pFound;
}

CCalendarTaskNode* CBCGCalendarView::FindTaskNode(CBCGPAppointment* pApp) const
{
    auto* pTask = dynamic_cast<CTask*>(pApp);
    QBX_ASSERT(pTask != nullptr);
    if (!pTask)
        return nullptr;
    // An occurrence has no item of its own, so the lookup goes through the stored series it was
    // expanded from.
    if (pTask->IsRecurrenceClone()) {
        pTask = GetCalendarCtrl().GetOriginalTask(pTask);
        QBX_ASSERT(pTask != nullptr);
        if (!pTask)
            return nullptr;
    }
    CCalendarNode* pCalendar = GetCalendarNode();
    return pCalendar ? pCalendar->GetTaskNode(pTask->GetID()) : nullptr;
}

// ---- The notifications ------------------------------------------------------------------------

LRESULT CBCGCalendarView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool add = message == BCGP_PLANNER_ADD_APPOINTMENT;
    const bool before = message == BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT;
    const bool update = message == BCGP_PLANNER_UPDATE_APPOINTMENT;
    const bool remove = message == BCGP_PLANNER_REMOVE_APPOINTMENT;
    if (message == WM_TIMECHANGE) {
        // Today has moved: the planner marks another day.
        CBCGPCalendarCtrl& planner = GetCalendarCtrl();
        if (planner.GetSafeHwnd())
            planner.Invalidate();
        return 0;
    }
    // Everything except the four planner notifications and the time change goes to the base class
    // unchanged.
    if (!add && !before && !update && !remove)
        return CBCGPPlannerManagerView::WindowProc(message, wParam, lParam);
    auto* pApp = reinterpret_cast<CBCGPAppointment*>(lParam);
    // The Checked functions and the model report faults by raising. The exception is turned into
    // -1 here, because the planner waits for a return value.
    try {
        if (add)
            return OnAddAppointment(pApp);
        if (before)
            return OnBeforeUpdateAppointment(pApp);
        if (update)
            return OnUpdateAppointment(pApp);
        return OnRemoveAppointment(pApp);
    } catch (const CQBXException&) {
        // Traced where raised; the planner keeps its own state.
        return -1;
    }
}

// The dereference at the end relies on RaiseError not returning; the assertion before it only
// reports.
CTask& CBCGCalendarView::CheckedTask(CBCGPAppointment* pApp) const
{
    auto* pTask = dynamic_cast<CTask*>(pApp);
    if (!pTask) {
        _brassert_("pTask != 0", kSource, __LINE__);
        CQBXException::RaiseError("pTask != 0", nullptr, kSource, __LINE__);
    }
    return *pTask;
}

CCalendarNode& CBCGCalendarView::CheckedCalendar() const
{
    CCalendarNode* pCalendar = GetCalendarNode();
    if (!pCalendar) {
        _brassert_("pCalendarNode != NULL", kSource, __LINE__);
        CQBXException::RaiseError("pCalendarNode != NULL", nullptr, kSource, __LINE__);
    }
    return *pCalendar;
}

LRESULT CBCGCalendarView::OnAddAppointment(CBCGPAppointment* pApp)
{
    CTask& task = CheckedTask(pApp);
    CCalendarNode& calendar = CheckedCalendar();
    CModelCall call(*this);
    // A pasted or copied appointment may still carry its source's identifier. It is cleared first,
    // so that the insertion does not start from another task's identity.
    task.SetID(CQBXID());
    CCalendarTaskNode* pNode = calendar.InsertTask(task);
    if (!pNode)
        return -1;
    // Later updates, removals and FindTaskNode look the item up by this identifier, so the
    // planner's copy has to take it before the answer goes back.
    task.SetID(pNode->GetID());
    return 0;
}

LRESULT CBCGCalendarView::OnBeforeUpdateAppointment(CBCGPAppointment* pApp)
{
    // Both calls are made only for their raise: a missing task or calendar becomes -1 in
    // WindowProc, and the planner keeps the old state before anything is changed.
    CheckedTask(pApp);
    CheckedCalendar();
    return 0;
}

LRESULT CBCGCalendarView::OnUpdateAppointment(CBCGPAppointment* pApp)
{
    CTask& task = CheckedTask(pApp);
    CCalendarNode& calendar = CheckedCalendar();
    CModelCall call(*this);
    return calendar.ChangeTask(task) ? 0 : -1;
}

LRESULT CBCGCalendarView::OnRemoveAppointment(CBCGPAppointment* pApp)
{
    // Tested ahead of CheckedTask, which would raise for a null pointer and turn the answer into
    // -1.
    if (!pApp)
        return 0;
    CTask* pTask = &CheckedTask(pApp);
    CCalendarNode& calendar = CheckedCalendar();
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    if (pTask->IsRecurrenceClone()) {
        // During a running change operation an occurrence is refused at once, so the question
        // below never appears in the middle of it.
        if (planner.GetChangeOperation() != BCGP_PLANNER_CHANGE_OPERATION_NONE)
            return -1;
        CTask* pTask2 = planner.GetOriginalTask(pTask);
        if (!pTask2) {
            _brassert_("pTask2", kSource, __LINE__);
            return -1;
        }
        CRecurrenceConfirmDlg dlg(pTask->GetDescription(), false, this);
        if (dlg.DoModal() != IDOK)
            return -1;
        // Result 1 stands for the single occurrence. Any other confirmed result falls through to
        // the removal of the whole series.
        if (dlg.GetResult() == 1) {
            // One cancelled date of the series: a change of its task item,
            // so that it is an undo step and other windows hear of it.
            CCalendarTaskNode* pNode = calendar.GetTaskNode(pTask2->GetID());
            if (!pNode)
                return -1;
            // The exception is added to a copy of the item's task, so a failure in DoException
            // returns with the model untouched; only ChangeTask below commits it.
            CTask changed(pNode->GetTask());
            CBCGPAppointmentPropertyList props;
            pTask->GetProperties(props);
            if (!changed.GetRecurrence() || !changed.GetRecurrence()->DoException(pTask->GetCloneDate(), props, true))
                return -1;
            // Created after the dialog has closed, so the updating flag and the undo switch are
            // not held while the user decides.
            CModelCall call(*this);
            if (!calendar.ChangeTask(changed))
                return -1;
            // This path answers 0 and not the 1 of a removal, so the document is marked here
            // directly.
            if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
                pDoc->SetModifiedFlag();
            return 0;
        }
        // From here on the series stands in for the occurrence, and the common removal below
        // deletes its item.
        pTask = pTask2;
    }
    CCalendarTaskNode* pNode = calendar.GetTaskNode(pTask->GetID());
    // The lock is tested before the model is touched, and -1 keeps the appointment in the planner
    // as well.
    if (!pNode || pNode->IsLockedForDelete())
        return -1;
    CModelCall call(*this);
    return calendar.RemoveTask(pTask->GetID()) ? 1 : -1;
}

// ---- Editing ----------------------------------------------------------------------------------

void CBCGCalendarView::EditAppointment(CBCGPAppointment* pApp, const COleDateTime& date, BOOL allDay,
                                       BOOL recurring)
{
    if (IsCalendarReadOnly()) {
        MessageBeep(static_cast<UINT>(-1));
        return;
    }
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    std::unique_ptr<CTask> pNew;
    CBCGPAppointment* pEdit = pApp;
    const CBCGPRecurrenceBaseRule* pRule = nullptr;
    BOOL hasExceptions = FALSE;
    COleDateTime oldStart;
    if (pApp) {
        // An occurrence is edited through its series; a series that cannot be found ends the edit
        // without a dialog.
        if (pApp->IsRecurrenceClone())
            pEdit = planner.GetOriginalTask(pApp);
        if (!pEdit)
            return;
        if (pEdit->IsRecurrence()) {
            pRule = pEdit->GetRecurrence()->GetRule();
            hasExceptions = !pEdit->GetRecurrence()->GetExceptionDays().empty();
        }
        // Kept from before the dialog, because UpdateAppointment below needs the start the
        // appointment had before the change.
        oldStart = pEdit->GetStart();
    } else {
        COleDateTime start = planner.GetSelectionStart();
        COleDateTime end = planner.GetSelectionEnd();
        // A selection made backwards has its end before its start.
        if (end < start)
            std::swap(start, end);
        if (!allDay) {
            // Week and month cells are whole days without a time. One selected day becomes an hour
            // from the first working hour, so 8.3 gives 8:30 to 9:30; several days become an
            // all-day appointment.
            if (IsWeekOrMonth(planner.GetType())) {
                if (SameDay(start, end)) {
                    start = AtHours(start, planner.GetFirstWorkingHour());
                    end = start + COleDateTimeSpan(0, 1, 0, 0);
                } else {
                    allDay = TRUE;
                }
            } else {
                // In the other views one second is added to close the selection on the full
                // minute: an end of 9:29:59 becomes 9:30:00.
                end = end + COleDateTimeSpan(0, 0, 0, 1);
            }
        }
        pNew = std::make_unique<CTask>(start, end, "", BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                                       allDay ? BCGP_PLANNER_DEFAULT_COLOR : 0xFF0000);
        if (allDay)
            pNew->SetAllDay(true);
        pEdit = pNew.get();
    }

    CCalendarNode* pCalendar = GetCalendarNode();
    CCalendarManager* pManager = pCalendar && pCalendar->GetQBX() ? &pCalendar->GetQBX()->GetCalendarManager() : nullptr;
    // The lock must be released exactly once on each path out of the dialog, which is why the
    // handler below unlocks and rethrows.
    if (pManager)
        pManager->LockCheckAlarm();
    // The recurring wish counts only for a new appointment; an existing one shows its own rule, if
    // it has one.
    CAppointmentDlg dlg(GetCalendarDoc(), *pEdit, date, pRule, hasExceptions, pApp ? FALSE : recurring,
                        IsCalendarReadOnly(), this);
    INT_PTR result = IDCANCEL;
    try {
        result = dlg.DoModal();
    } catch (...) {
        if (pManager)
            pManager->UnLockCheckAlarm();
        throw;
    }
    if (pManager)
        pManager->UnLockCheckAlarm();

    // Read-only is asked again, because the calendar's state may have changed while the dialog was
    // open.
    if (result == IDOK && !IsCalendarReadOnly()) {
        const CBCGPRecurrenceBaseRule* pResult = dlg.GetRecurrenceRule();
        if (pNew) {
            // The rule is set before the planner takes the appointment, so the add notification
            // already carries a series and one insertion is enough. The planner owns the object
            // after the move.
            if (pResult)
                pNew->SetRecurrenceRule(*pResult);
            planner.AddAppointment(std::move(pNew), TRUE, TRUE);
            return;
        }
        // A series, or an appointment that becomes one, changes in place:
        // one change of the same task item, which keeps its identifier,
        // its links and its reminders.
        if (pEdit->IsRecurrence() || pResult) {
            // No rule from the dialog turns a series back into a single appointment.
            if (pResult)
                pEdit->SetRecurrenceRule(*pResult);
            else
                pEdit->RemoveRecurrence();
        }
        // When the update is refused, the view's appointments are queried again so that the
        // display matches the storage; the layout is adjusted in both cases.
        if (!planner.UpdateAppointment(pEdit, oldStart, TRUE, FALSE))
            planner.QueryAppointments();
        planner.AdjustLayout(TRUE);
        return;
    }
    // Deletion works on the planner's selection and not on pEdit, so the edited appointment has to
    // be the selected one. A new appointment was never added, so there is nothing to delete.
    if (!pNew && dlg.IsDeleted())
        planner.RemoveSelectedAppointments(TRUE, TRUE);
}

// ---- Hooks ------------------------------------------------------------------------------------

void CBCGCalendarView::OnAppointmentAdded(CBCGPAppointment*)
{
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->SetModifiedFlag();
}

void CBCGCalendarView::OnAppointmentUpdated(CBCGPAppointment*)
{
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->SetModifiedFlag();
}

void CBCGCalendarView::OnAppointmentDeleted(CBCGPAppointment*)
{
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->SetModifiedFlag();
}

void CBCGCalendarView::OnSelectAppointment(CBCGPAppointment* pApp, BOOL selected)
{
    auto* pTask = dynamic_cast<CTask*>(pApp);
    // Losing the selection is ignored, so the view data keep the last selected task for the next
    // opening.
    if (!selected || !pTask)
        return;
    if (CCalendarViewData* pData = GetViewData()) {
        pData->m_CurrentTask = pTask->GetID();
        NotifyViewData(false);
    }
}

BOOL CBCGCalendarView::OnDblClkCtrl(UINT, CPoint point)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    const int hit = planner.HitTest(point);
    const int type = planner.GetType();
    // A double click outside the grid or on the month view's header is taken as handled but opens
    // nothing.
    if (hit == BCGP_PLANNER_HITTEST_NOWHERE || (hit == BCGP_PLANNER_HITTEST_HEADER && type == BCGP_PLANNER_TYPE_MONTH))
        return TRUE;
    // This matters only on an empty spot: GetAppointmentFromPoint then gives null and
    // EditAppointment makes a new appointment, while for an existing one it ignores allDay.
    const BOOL allDay = IsWeekOrMonth(type) || hit == BCGP_PLANNER_HITTEST_HEADER ||
                        hit == BCGP_PLANNER_HITTEST_HEADER_ALLDAY;
    EditAppointment(planner.GetAppointmentFromPoint(point), planner.GetDate(), allDay, FALSE);
    return TRUE;
}

BOOL CBCGCalendarView::OnKeyDownCtrl(UINT key, UINT, UINT)
{
    // Virtual keys 112 to 123 are F1 to F12, left for others to handle.
    if (key >= 112 && key <= 123)
        return FALSE;
    if (IsCalendarReadOnly())
        return FALSE;
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // Esc (27) goes to the parent of the frame, the window that hosts it, and counts as handled
    // even when there is none.
    if (key == 27) {
        if (CFrameWnd* pFrame = GetParentFrame())
            if (CWnd* pWindow = pFrame->GetParent())
                pWindow->SendMessage(WM_COMMAND, ID_CALENDAR_ESCAPE, 0);
        return TRUE;
    }
    // The bound comes first because isalnum is defined only for unsigned char values and EOF. With
    // exactly one appointment selected the key opens it; with none or several it starts a new one.
    if ((key < 256 && std::isalnum(static_cast<unsigned char>(key))) || key == 13) {
        if (planner.GetSelectedAppointmentsCount() == 1)
            EditAppointment(planner.GetSelectedAppointments()[0], planner.GetDate(), FALSE, FALSE);
        else
            EditAppointment(nullptr, planner.GetDate(), IsWeekOrMonth(planner.GetType()), FALSE);
        return TRUE;
    }
    if (key == 46) {
        planner.RemoveSelectedAppointments(TRUE, TRUE);
        return TRUE;
    }
    return FALSE;
}

void CBCGCalendarView::OnTypeChanged(int, int newType)
{
    // Printing switches the type for a moment and back; without this test the switch would land in
    // the options and in the other views.
    if (m_bFrozenForPrint)
        return;
    if (CCalendarOptions* pOptions = GetCalendarOptions())
        pOptions->SetPlannerType(newType);
    PropagateOptions(TRUE);
    UpdateCaption();
}

// ---- Options ----------------------------------------------------------------------------------

void CBCGCalendarView::ApplyOptions(const CCalendarOptions& options, BOOL redraw)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // Painting is off while the settings change one by one and comes back on near the end, so a
    // return added in between would leave the control frozen.
    if (planner.GetSafeHwnd())
        planner.SendMessage(WM_SETREDRAW, 0, 0);
    const int type = options.GetPlannerType();
    // The comparison also ends a loop: SetType can lead to OnTypeChanged, which applies the
    // options to the document's views again, and there the types already agree.
    if (type != planner.GetType()) {
        planner.SetType(type, FALSE);
        UpdateCaption();
    }
    planner.SetBackgroundColor(options.GetBackColor(), TRUE);
    int first = options.GetFirstDayOfWeek();
    if (first == -1)
        first = CBCGPPlannerManagerCtrl::GetSystemFirstDayOfWeek();
    if (first != planner.GetFirstDayOfWeek()) {
        planner.SetFirstDayOfWeek(first);
        UpdateCaption();
    }
    planner.SetWorkingHourMinuteInterval(options.GetWorkHourFirst(), options.GetWorkHourLast(), FALSE);
    // Only the settings of the current type are applied; those of another type follow when it is
    // chosen, since OnTypeChanged applies the options again.
    switch (planner.GetType()) {
    case BCGP_PLANNER_TYPE_DAY:
    case BCGP_PLANNER_TYPE_WORK_WEEK:
        // The value is cast to an enumeration, so anything outside 0 to 6 is pulled in first: 9
        // becomes 6 and -1 becomes 0.
        planner.SetTimeDelta(static_cast<BCGP_PLANNER_TIME_DELTA>(std::clamp(options.GetDayTimeDelta(), 0, 6)), FALSE);
        break;
    case BCGP_PLANNER_TYPE_WEEK:
        planner.SetDrawTimeFinish(options.GetWeekDrawTimeFinish() != 0);
        planner.SetDrawTimeAsIcons(options.GetWeekDrawTimeIcons() != 0);
        break;
    case BCGP_PLANNER_TYPE_MONTH:
        planner.SetDrawTimeFinish(options.GetMonthDrawTimeFinish() != 0);
        planner.SetDrawTimeAsIcons(options.GetMonthDrawTimeIcons() != 0);
        planner.SetCompressWeekend(options.GetCompressWeekend() != 0);
        break;
    default:
        break;
    }
    // The reload flags are the shared options' own: cleared there once the
    // planner has what they ask for. Every screen here has more than 8 bits
    // per pixel.
    CCalendarOptions* pShared = GetCalendarOptions();
    if (options.GetCustomImages()) {
        // Without the program's own strip the planner keeps its marks.
        if (options.GetDefaultImages() || !planner.SetImages(IDB_CALENDAR_TASK_IMAGES, 16, RGB(255, 0, 255)))
            planner.SetImages(0, 16, RGB(255, 0, 255));
    }
    if (options.GetCustomClockIcons()) {
        if (options.GetDefaultClockIcons())
            planner.SetClockIconsRTC(std::make_unique<CBCGPPlannerClockIcons>());
        else
            planner.SetClockIconsRTC(std::make_unique<CBCGPPlannerClockIconsDemo>());
    }
    // The test is by address: options passed as a separate copy leave the shared flags set.
    if (pShared == &options) {
        pShared->SetCustomImages(0);
        pShared->SetCustomClockIcons(0);
    }
    if (planner.GetSafeHwnd()) {
        planner.SendMessage(WM_SETREDRAW, 1, 0);
        if (redraw) {
            planner.Invalidate();
            planner.UpdateWindow();
        }
    }
    if (planner.GetShowToolTip() != options.GetShowToolTip())
        planner.SetShowToolTip(options.GetShowToolTip());
}

void CBCGCalendarView::PropagateOptions(BOOL apply)
{
    auto* pFrame = dynamic_cast<CCalendarFrame*>(GetParentFrame());
    // The property bar is refreshed even without apply. The frame is null when the view sits in
    // some other kind of frame, and the document's views are then still served.
    if (pFrame)
        pFrame->GetPropertyBar().UpdatePropertiesFromOptions();
    if (!apply)
        return;
    const CCalendarOptions* pOptions = GetCalendarOptions();
    if (!pOptions)
        return;
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->ApplyOptions(*pOptions);
    if (pFrame)
        pFrame->GetCalendarBar().ApplyCalendarOptions(*pOptions);
}

void CBCGCalendarView::SetTimeStep(int step)
{
    // Clamped before it is stored, so the options and the planner get the same value. Other views
    // are not told from here.
    step = std::clamp(step, 0, 6);
    if (CCalendarOptions* pOptions = GetCalendarOptions())
        pOptions->SetDayTimeDelta(step);
    GetCalendarCtrl().SetTimeDelta(static_cast<BCGP_PLANNER_TIME_DELTA>(step), TRUE);
}

// ---- Caption ----------------------------------------------------------------------------------

void CBCGCalendarView::UpdateCaption()
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // The planner's date goes to the view data first, and listeners are told only when it differs.
    // During a print the view data are left out, though the caption is still built.
    if (CCalendarViewData* pData = m_bFrozenForPrint ? nullptr : GetViewData()) {
        const CDate date(planner.GetDate());
        if (pData->m_CurrentDate != date) {
            pData->m_CurrentDate = date;
            NotifyViewData(false);
        }
    }
    if (!planner.GetCurrentView()) {
        m_strCaption.clear();
        return;
    }
    COleDateTime first = planner.GetFirstShownDate();
    COleDateTime last = planner.GetLastShownDate();
    switch (planner.GetType()) {
    case BCGP_PLANNER_TYPE_DAY:
    case BCGP_PLANNER_TYPE_WORK_WEEK:
    case BCGP_PLANNER_TYPE_WEEK:
        // One day reads "5 April 2025"; a range within one year leaves the year out, "31 March - 6
        // April"; a range across two years names both, "29 December 2025 - 4 January 2026".
        if (SameDay(first, last))
            m_strCaption = FormatPlannerDate(first, "d MMMM yyyy");
        else if (first.GetYear() == last.GetYear())
            m_strCaption = FormatPlannerDate(first, "d MMMM") + " - " + FormatPlannerDate(last, "d MMMM");
        else
            m_strCaption = FormatPlannerDate(first, "d MMMM yyyy") + " - " + FormatPlannerDate(last, "d MMMM yyyy");
        break;
    case BCGP_PLANNER_TYPE_MONTH: {
        const COleDateTimeSpan week(7, 0, 0, 0);
        // The month grid starts and ends with days of the neighbouring months. For 29 September to
        // 2 November 2025, a week inward gives 6 October and 26 October, so both ends move and the
        // caption is "October 2025". An end already inside its month stays.
        if (!SameMonth(first + week, first))
            first = first + week;
        if (!SameMonth(last - week, last))
            last = last - week;
        m_strCaption = FormatPlannerDate(first, "MMMM yyyy");
        if (!SameMonth(first, last))
            m_strCaption += " - " + FormatPlannerDate(last, "MMMM yyyy");
        break;
    }
    default:
        m_strCaption.clear();
        break;
    }
    // The frame's caption bar shows the period on view.
    if (auto* pFrame = dynamic_cast<CCalendarFrame*>(GetParentFrame())) {
        // An empty caption leaves the frame's previous text in place.
        if (!m_strCaption.empty())
            pFrame->SetCaptionText(m_strCaption);
        // The calendar bar's grid follows the planner's date.
        pFrame->GetCalendarBar().ShowDate(CDate(planner.GetDate()));
    }
}

// ---- Printing and ranges ---------------------------------------------------------------------

int CBCGCalendarView::PrintPlanner(CPrintEngine& engine)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    CDC* pDC = engine.GetPrinterDC();
    // Without a printer context nothing is drawn and the engine's position stays, yet the result
    // is the same 1.
    if (!pDC)
        return 1;
    CPrintInfo info;
    planner.OnPreparePrinting(&info);
    planner.OnBeginPrinting(pDC, &info);
    // The page range is read only after the prepare and begin steps, which are given the info to
    // fill in.
    info.m_pd.nFromPage = info.m_pd.nMinPage;
    info.m_pd.nToPage = info.m_pd.nMaxPage;
    info.m_pd.nCopies = 1;
    // The top is the engine's current position, so the planner is drawn below whatever was printed
    // before it.
    info.m_rectDraw = CRect(engine.GetXMin(), engine.GetY(), engine.GetXMax(), engine.GetYMax());
    planner.OnPrint(pDC, &info);
    planner.OnEndPrinting(pDC, &info);
    // The planner takes the rest of the page, so later output finds no room left on it.
    engine.SetY(engine.GetYMax());
    return 1;
}

void CBCGCalendarView::GetAppointmentsDateRange(COleDateTime& earliest, COleDateTime& latest) const
{
    earliest = COleDateTime();
    // The null status serves as "nothing found yet", so the first appointment sets both ends and
    // an empty storage returns null for both.
    earliest.SetStatus(COleDateTime::null);
    latest = earliest;
    const CBCGPAppointmentStorage& storage = GetCalendarCtrl().GetStorage();
    for (std::size_t i = 0; i < storage.GetCount(); ++i) {
        const CBCGPAppointment* pAppointment = storage.GetAt(i);
        QBX_ASSERT(pAppointment);
        if (!pAppointment)
            continue;
        const COleDateTime& start = pAppointment->GetStart();
        if (earliest.GetStatus() == COleDateTime::null || start < earliest)
            earliest = start;
        // The latest start is kept, not the latest end. Starts on 3, 1 and 9 May give 1 May and 9
        // May; a series counts once, with its own start, since occurrences are not stored.
        if (latest.GetStatus() == COleDateTime::null || latest < start)
            latest = start;
    }
}

BOOL CBCGCalendarView::GetAppointmentsInRange(const COleDateTime& from, const COleDateTime& to,
                                              CBCGPAppointmentArray& list) const
{
    GetCalendarCtrl().QueryAppointments(list, from, to);
    // TRUE says nothing about the number found; the caller has to look at the list.
    return TRUE;
}
