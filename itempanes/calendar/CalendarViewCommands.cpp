// The calendar view's commands, their menu states and its context menus.
#include "itempanes/calendar/BCGCalendarView.h"

#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/GotoDayDialog.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/LinkMgr.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/menu.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "widgetkit/dMessage.h"

#include <memory>

namespace {

using namespace calendarcmd;

// Registering the menu templates and loading them in OnContextMenu both go through this handle, so
// the module name has to stay the same for LoadMenu to find what RegisterMenus stored.
HMODULE Module() { return RegisterModule("itempanes"); }

// These entries open every context menu except the one for an appointment. Their command
// identifiers are the ones listed in the table at the end of MapCalendarCommands, so an entry
// added here needs a row there as well.
std::vector<MenuTemplate> NewEntries()
{
    return {MenuTemplate("New &Appointment", kNewAppointment), MenuTemplate("New All Day &Event", kNewAllDay),
            MenuTemplate("", 0, MF_SEPARATOR), MenuTemplate("New Recurring A&ppointment", kNewRecurring),
            MenuTemplate("New Recurring E&vent", kNewRecurringEvent)};
}

// Delete here carries kEditDelete, which removes the selection without a question from this view.
// The appointment menu uses kDeleteConfirmed instead, which goes through DeleteSelectionConfirmed.
MenuTemplate EditPopup()
{
    return MenuTemplate("Edit", 0, MF_POPUP,
                        {MenuTemplate("Cu&t", kCut), MenuTemplate("&Copy", kCopy),
                         MenuTemplate("&Paste\tCtrl+V", kPaste), MenuTemplate("&Delete", kEditDelete)});
}

// Each menu is a single popup wrapped in an outer template, because OnContextMenu shows submenu 0
// of whatever it loads. A template without that wrapper would have no submenu there and nothing
// would appear.
void RegisterMenus()
{
    // The initialiser of a static local runs once per process, so each further view that maps its
    // commands finds the templates already registered.
    static const bool registered = [] {
        std::vector<MenuTemplate> steps;
        // The order is the contract: a text's index is added to kTimeStep60 to form its command,
        // and the same index goes to SetTimeStep and is compared with GetTimeDelta. The mnemonic
        // of the first entry sits on the 0 so that the key 6 stays free for "&6 Minutes".
        const char* texts[] = {"6&0 Minutes", "&30 Minutes", "&20 Minutes", "&15 Minutes",
                               "10 &Minutes", "&6 Minutes", "&5 Minutes"};
        // For example "&15 Minutes" at index 3 becomes kTimeStep60 + 3, and the range handler
        // subtracts the base again and calls SetTimeStep(3).
        for (UINT i = 0; i < 7; ++i)
            steps.emplace_back(texts[i], kTimeStep60 + i);
        std::vector<MenuTemplate> slots = NewEntries();
        slots.emplace_back("", 0, MF_SEPARATOR);
        slots.insert(slots.end(), steps.begin(), steps.end());
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(kMenuSlots), {MenuTemplate("Planner", 0, MF_POPUP, slots)});

        // Builds the menu shared by the week and month views. Only the month variant gets the
        // weekend entry, in line with the update handler that enables that command in the month
        // view alone.
        auto days = [](bool month) {
            std::vector<MenuTemplate> items = NewEntries();
            items.push_back(EditPopup());
            items.emplace_back("Go to This &Day", kGotoThisDay);
            items.emplace_back("T&oday", kToday);
            items.emplace_back("Go &to Date...", kGotoDate);
            items.emplace_back("Show End Time", kShowEndTime);
            items.emplace_back("Show Time As Clocks", kShowClocks);
            if (month)
                items.emplace_back("&Compress &Weekend Days", kCompressWeekend);
            return std::vector<MenuTemplate>{MenuTemplate("Planner", 0, MF_POPUP, items)};
        };
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(kMenuMonth), days(true));
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(kMenuWeek), days(false));
        std::vector<MenuTemplate> headers = NewEntries();
        headers.push_back(EditPopup());
        headers.emplace_back("T&oday", kToday);
        headers.emplace_back("Go &to Date...", kGotoDate);
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(kMenuWorkWeekHeaders),
                             {MenuTemplate("Planner", 0, MF_POPUP, headers)});
        // The day view and the work week share one list of header entries under two identifiers;
        // ContextMenuAt picks between them by view type.
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(kMenuDayHeaders), {MenuTemplate("Planner", 0, MF_POPUP, headers)});
        RegisterMenuTemplate(
            Module(), MAKEINTRESOURCE(kMenuAppointment),
            {MenuTemplate("Appointment", 0, MF_POPUP,
                          {MenuTemplate("&Open", kOpen), MenuTemplate("", 0, MF_SEPARATOR), MenuTemplate("Cu&t", kCut),
                           MenuTemplate("&Copy", kCopy), MenuTemplate("Set &Done", kSetDone),
                           MenuTemplate("Go to link", kGotoLink), MenuTemplate("", 0, MF_SEPARATOR),
                           MenuTemplate("&Delete", kDeleteConfirmed)})});
        return true;
    }();
    (void)registered;
}

// The views in which the time step commands are enabled.
bool IsDayOrWorkWeek(int type) { return type == BCGP_PLANNER_TYPE_DAY || type == BCGP_PLANNER_TYPE_WORK_WEEK; }
// The views in which "Go to This Day" and the two time display switches are enabled.
bool IsWeekOrMonthType(int type) { return type == BCGP_PLANNER_TYPE_WEEK || type == BCGP_PLANNER_TYPE_MONTH; }

// The clock is read once and its parts taken from that one value, so a call around midnight cannot
// combine the day of one date with the month of another.
COleDateTime TodayAtMidnight()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

}  // namespace

// Connects each command with its action and with the handler that sets its menu state. The menus
// are registered first. The lambdas hold this view's pointer and ask for the planner when they
// run, so they work on its state at that moment.
void CBCGCalendarView::MapCalendarCommands()
{
    RegisterMenus();
    // The view commands follow kViewDay in the order of the planner's type numbers: kViewDay + 2
    // selects type 2. The type is captured by value because the loop variable is gone when the
    // command runs.
    for (int type = 0; type < 4; ++type) {
        MapCommand(kViewDay + static_cast<UINT>(type), [this, type] { GetCalendarCtrl().SetType(type, TRUE); });
        MapUpdate(kViewDay + static_cast<UINT>(type),
                  [this, type](CCmdUI* ui) { ui->SetRadio(GetCalendarCtrl().GetType() == type); });
    }
    MapCommandRange(kTimeStep60, kTimeStep60 + 6, [this](UINT id) {
        SetTimeStep(static_cast<int>(id - kTimeStep60));
        PropagateOptions(TRUE);
    });
    MapUpdateRange(kTimeStep60, kTimeStep60 + 6, [this](CCmdUI* ui) {
        const CBCGPCalendarCtrl& planner = GetCalendarCtrl();
        ui->Enable(IsDayOrWorkWeek(planner.GetType()));
        // The radio mark goes to the entry whose offset from kTimeStep60 equals the planner's time
        // delta, so delta 3 marks kTimeStep60 + 3.
        ui->SetRadio(static_cast<UINT>(planner.GetTimeDelta()) == ui->m_nID - kTimeStep60);
    });
    MapCommand(kToday, [this] { GetCalendarCtrl().SetDate(TodayAtMidnight(), TRUE); });
    MapUpdate(kToday, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapCommand(kGotoThisDay, [this] { GotoThisDay(); });
    MapUpdate(kGotoThisDay, [this](CCmdUI* ui) { ui->Enable(IsWeekOrMonthType(GetCalendarCtrl().GetType())); });
    MapCommand(kGotoDate, [this] { GotoDate(); });
    MapUpdate(kGotoDate, [](CCmdUI* ui) { ui->Enable(TRUE); });

    MapCommand(kCompressWeekend, [this] {
        CBCGPCalendarCtrl& planner = GetCalendarCtrl();
        planner.SetCompressWeekend(!planner.IsCompressWeekend());
        // The option takes the value read back from the planner after the switch, so both hold the
        // same state before it is propagated.
        if (CCalendarOptions* pOptions = GetCalendarOptions())
            pOptions->SetCompressWeekend(planner.IsCompressWeekend());
        PropagateOptions(FALSE);
    });
    MapUpdate(kCompressWeekend, [this](CCmdUI* ui) {
        const CBCGPCalendarCtrl& planner = GetCalendarCtrl();
        ui->Enable(planner.GetType() == BCGP_PLANNER_TYPE_MONTH);
        ui->SetCheck(planner.IsCompressWeekend() ? 1 : 0);
    });
    MapCommand(kShowClocks, [this] { ToggleWeekSwitch(true); });
    MapUpdate(kShowClocks, [this](CCmdUI* ui) {
        ui->Enable(IsWeekOrMonthType(GetCalendarCtrl().GetType()));
        ui->SetCheck(GetCalendarCtrl().IsDrawTimeAsIcons() ? 1 : 0);
    });
    MapCommand(kShowEndTime, [this] { ToggleWeekSwitch(false); });
    MapUpdate(kShowEndTime, [this](CCmdUI* ui) {
        ui->Enable(IsWeekOrMonthType(GetCalendarCtrl().GetType()));
        ui->SetCheck(GetCalendarCtrl().IsDrawTimeFinish() ? 1 : 0);
    });

    MapCommand(kOpen, [this] {
        // The count is tested here as well as in the update handler, because element 0 may be read
        // only when something is selected, and opening makes sense for just one appointment.
        CBCGPCalendarCtrl& planner = GetCalendarCtrl();
        if (planner.GetSelectedAppointmentsCount() == 1)
            EditAppointment(planner.GetSelectedAppointments()[0], planner.GetDate(), FALSE, FALSE);
    });
    MapUpdate(kOpen, [this](CCmdUI* ui) { ui->Enable(GetCalendarCtrl().GetSelectedAppointmentsCount() == 1); });
    MapCommand(kDeleteConfirmed, [this] { DeleteSelectionConfirmed(); });
    MapUpdate(kDeleteConfirmed, [this](CCmdUI* ui) { ui->Enable(GetCalendarCtrl().GetSelectedAppointmentsCount() > 0); });
    MapCommand(kSetDone, [this] { SetSelectionDone(); });
    MapUpdate(kSetDone, [this](CCmdUI* ui) { UpdateByFirstTask(ui); });
    MapCommand(kGotoLink, [this] { GotoLink(); });
    MapUpdate(kGotoLink, [this](CCmdUI* ui) { UpdateByFirstTask(ui); });

    MapCommand(kCut, [this] { GetCalendarCtrl().EditCut(); });
    MapUpdate(kCut, [this](CCmdUI* ui) { ui->Enable(GetCalendarCtrl().IsEditCutEnabled()); });
    MapCommand(kCopy, [this] { GetCalendarCtrl().EditCopy(); });
    MapUpdate(kCopy, [this](CCmdUI* ui) { ui->Enable(GetCalendarCtrl().IsEditCopyEnabled()); });
    // Both paste commands do the same thing. The context date is handed over as the target and
    // then set back to 0, the mark for "no date" that GotoThisDay tests for, so a later paste does
    // not reuse the day of an earlier right click.
    for (UINT paste : {kPaste, kPastePlain}) {
        MapCommand(paste, [this] {
            GetCalendarCtrl().EditPaste(GetContextDate());
            SetContextDate(COleDateTime(0.0));
        });
        MapUpdate(paste, [this](CCmdUI* ui) { ui->Enable(GetCalendarCtrl().IsEditPasteEnabled()); });
    }
    // Deleting follows the same condition as cutting: what cannot be cut is not deleted here
    // either.
    MapCommand(kEditDelete, [this] {
        if (GetCalendarCtrl().IsEditCutEnabled())
            GetCalendarCtrl().DeleteSelection();
    });
    MapUpdate(kEditDelete, [this](CCmdUI* ui) {
        ui->Enable(GetCalendarCtrl().GetSafeHwnd() && GetCalendarCtrl().IsEditCutEnabled());
    });

    // One row per command that creates an appointment, with the two flags passed on to
    // EditAppointment. kNew and kNewAppointment act alike; kNewRecurringEvent sets both flags.
    const struct {
        UINT id;
        BOOL allDay;
        BOOL recurring;
    } news[] = {{kNew, FALSE, FALSE},
                {kNewAppointment, FALSE, FALSE},
                {kNewAllDay, TRUE, FALSE},
                {kNewRecurring, FALSE, TRUE},
                {kNewRecurringEvent, TRUE, TRUE}};
    for (const auto& entry : news) {
        // Copied into locals so that the lambda captures plain values that outlive the table.
        const BOOL allDay = entry.allDay, recurring = entry.recurring;
        MapCommand(entry.id, [this, allDay, recurring] {
            // The null appointment asks for a new one, in contrast to kOpen, which passes the
            // selected one.
            EditAppointment(nullptr, GetCalendarCtrl().GetDate(), allDay, recurring);
            SetContextDate(COleDateTime(0.0));
        });
        MapUpdate(entry.id, [this](CCmdUI* ui) { ui->Enable(!IsCalendarReadOnly()); });
    }
}

// Only the first selected appointment decides, whatever else is selected. With no selection the
// entry is disabled; when that task is done on its start day the entry is disabled and checked.
void CBCGCalendarView::UpdateByFirstTask(CCmdUI* ui)
{
    const CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    if (planner.GetSelectedAppointmentsCount() == 0) {
        ui->Enable(FALSE);
        return;
    }
    // An appointment that is not a CTask gives a null pointer here and counts as not done, so the
    // entry stays enabled.
    auto* pTask = dynamic_cast<CTask*>(planner.GetSelectedAppointments()[0]);
    const bool done = pTask && pTask->GetIsDone(CDate(pTask->GetStart()));
    ui->Enable(!done);
    ui->SetCheck(done ? 1 : 0);
}

// The planner has one switch for clocks and one for end times, while the options keep separate
// values for week and month. The new value is therefore stored under the view now showing: turning
// clocks on in the month view sets the month option and leaves the week option alone.
void CBCGCalendarView::ToggleWeekSwitch(bool clocks)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // In a day or work week view neither branch below applies, so the planner changes but no
    // option does.
    const int type = planner.GetType();
    const BOOL on = clocks ? !planner.IsDrawTimeAsIcons() : !planner.IsDrawTimeFinish();
    if (clocks)
        planner.SetDrawTimeAsIcons(on);
    else
        planner.SetDrawTimeFinish(on);
    if (CCalendarOptions* pOptions = GetCalendarOptions()) {
        if (type == BCGP_PLANNER_TYPE_WEEK) {
            if (clocks)
                pOptions->SetWeekDrawTimeIcons(on);
            else
                pOptions->SetWeekDrawTimeFinish(on);
        } else if (type == BCGP_PLANNER_TYPE_MONTH) {
            if (clocks)
                pOptions->SetMonthDrawTimeIcons(on);
            else
                pOptions->SetMonthDrawTimeFinish(on);
        }
    }
    PropagateOptions(FALSE);
}

void CBCGCalendarView::GotoThisDay()
{
    // The context date is the day under the last right click on the grid. When it is 0 the
    // planner's current date is used instead.
    COleDateTime date = GetContextDate();
    if (static_cast<double>(date) == 0)
        date = GetCalendarCtrl().GetDate();
    // Cleared once used, so that the next command does not start from this day again.
    SetContextDate(COleDateTime(0.0));
    GetCalendarCtrl().SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    // With a document the date goes through its range, here one day long because start and end are
    // equal. Without one the planner is set directly.
    if (CBCGCalendarDoc* pDoc = GetCalendarDoc())
        pDoc->SetDateRange(date, date);
    else
        GetCalendarCtrl().SetDate(date, TRUE);
}

void CBCGCalendarView::GotoDate()
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    int first = planner.GetFirstDayOfWeek();
    // The dialog gets a day number from 0 to 6; anything else, such as -1, is replaced by 1.
    if (first < 0 || first > 6)
        first = 1;
    CGotoDayDialog dialog(planner.GetDate(), planner.GetType(), first, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The comparison comes before the type is changed, so that confirming the dialog with nothing
    // altered leaves the planner and the options untouched.
    const bool sameDate = IsSameTime(dialog.GetDate(), planner.GetDate());
    if (dialog.GetViewType() == planner.GetType() && sameDate)
        return;
    // Options are stored and propagated only when the view type differs. The date is set after
    // that, so it is applied to the view type that was chosen.
    if (dialog.GetViewType() != planner.GetType()) {
        planner.SetType(dialog.GetViewType(), FALSE);
        if (CCalendarOptions* pOptions = GetCalendarOptions())
            pOptions->SetPlannerType(dialog.GetViewType());
        PropagateOptions(FALSE);
    }
    planner.SetDate(dialog.GetDate(), FALSE);
    planner.Invalidate();
    planner.UpdateWindow();
}

void CBCGCalendarView::DeleteSelectionConfirmed()
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    const int count = planner.GetSelectedAppointmentsCount();
    if (count == 0)
        return;
    // All the selected appointments are checked before any is removed, so one locked task stops
    // the whole deletion: with three selected and the second locked, none goes. An appointment
    // without a task node does not count as locked.
    for (CBCGPAppointment* pApp : planner.GetSelectedAppointments()) {
        CCalendarTaskNode* pNode = FindTaskNode(pApp);
        if (pNode && pNode->LockedFromDelete()) {
            dlgMessage box(this, FALSE);
            box.SetIcon(MAKEINTRESOURCE(32516));
            box.SetText(kLockedWarning);
            box.AddButton("O&K", IDOK, TRUE);
            box.DoModal();
            return;
        }
    }
    // The longer text needs at most 41 characters with a ten-digit count and the closing null, so
    // it fits.
    char question[64];
    if (count == 1)
        std::snprintf(question, sizeof question, "Delete selected appointment?");
    else
        std::snprintf(question, sizeof question, "Delete %d selected appointments?", count);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        planner.RemoveSelectedAppointments(TRUE, TRUE);
}

// Marks tasks as done and never takes the mark away: those already done on their start day are
// skipped, as are appointments that are not tasks.
void CBCGCalendarView::SetSelectionDone()
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // The selection changes as the appointments are replaced.
    const std::vector<CBCGPAppointment*> selected = planner.GetSelectedAppointments();
    for (CBCGPAppointment* pApp : selected) {
        auto* pTask = dynamic_cast<CTask*>(pApp);
        if (!pTask || pTask->GetIsDone(CDate(pTask->GetStart())))
            continue;
        // The day is taken from the selected occurrence, while the change is made on the original
        // task. For a weekly series that began on the 3rd with the occurrence of the 17th
        // selected, the 17th is marked done on the series, and UpdateAppointment receives the
        // series' own start, the 3rd.
        const CDate date(pTask->GetStart());
        CTask* pTarget = pTask->IsRecurrenceClone() ? planner.GetOriginalTask(pTask) : pTask;
        if (!pTarget)
            continue;
        pTarget->SetIsDone(true, date);
        // A series too changes in place: one change of the same task item,
        // which keeps its identifier.
        if (!planner.UpdateAppointment(pTarget, pTarget->GetStart(), TRUE, FALSE))
            planner.QueryAppointments();
    }
    // The layout is adjusted once after the loop instead of after each task.
    planner.AdjustLayout(TRUE);
}

// Goes from the first selected task to the next node in its link chain. Having no selection, no
// chain or no partner is an ordinary case and ends quietly; states that should not occur assert
// and then return.
void CBCGCalendarView::GotoLink()
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    if (planner.GetSelectedAppointmentsCount() == 0)
        return;
    CCalendarTaskNode* pTaskNode = FindTaskNode(planner.GetSelectedAppointments()[0]);
    if (!pTaskNode) {
        QBX_ASSERT(!"pTaskNode");
        return;
    }
    CQBX* pQBX = pTaskNode->GetQBX();
    if (!pQBX)
        return;
    CLinkMgr& links = pQBX->GetLinkMgr();
    CQBXID chain;
    // A false result means the task belongs to no chain. A true result with a null identifier is a
    // contradiction, which is why that case asserts.
    if (!links.GetChainID(pTaskNode->GetID(), chain))
        return;
    if (chain.IsNull()) {
        QBX_ASSERT(!"!ChainID.IsNull()");
        return;
    }
    // A chain of one holds just this task, so there is nowhere to go.
    if (links.GetChainSize(chain) < 2)
        return;
    std::unique_ptr<CLinkedNodeIterator> pLinkIterator(links.CreateLinkedNodeIterator());
    if (!pLinkIterator) {
        QBX_ASSERT(!"NULL != pLinkIterator");
        return;
    }
    *pLinkIterator = pTaskNode;
    // The iterator is first placed on the task itself, so one step forward is needed to reach the
    // linked node.
    ++*pLinkIterator;
    CNode* pNextNode = **pLinkIterator;
    if (!pNextNode) {
        QBX_ASSERT(!"NULL != pNextNode");
        return;
    }
    // Posted and not sent, so this command finishes before the main window changes the current
    // node. The message carries the bare node pointer, which must still be valid when it is
    // handled.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(pNextNode), 0);
}

// Turns a client point into a menu identifier, 0 meaning no menu. On the grid it also stores the
// date under the point, which the chosen command then uses, so calling it is not free of side
// effects.
UINT CBCGCalendarView::ContextMenuAt(CPoint point)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    const int hit = planner.HitTest(point);
    // Appointment codes are tested first and with "at least", so every code from there upwards
    // gets the appointment menu and the range test below sees only lower ones.
    if (hit >= BCGP_PLANNER_HITTEST_APPOINTMENT)
        return kMenuAppointment;
    // Answered before the date is read from the point, so a click on the time bar leaves the
    // context date as it was.
    if (hit == BCGP_PLANNER_HITTEST_TIMEBAR)
        return kMenuSlots;
    if (hit < BCGP_PLANNER_HITTEST_HEADER || hit > 7)
        return 0;
    if (CBCGPPlannerView* pView = planner.GetCurrentView())
        SetContextDate(pView->GetDateFromPoint(point));
    // Codes up to and including the day caption count as header. In the day and work week views
    // this separates the header menu from the time slots; the week view shows the same menu for
    // both.
    const bool header = hit <= BCGP_PLANNER_HITTEST_DAY_CAPTION;
    switch (planner.GetType()) {
    case BCGP_PLANNER_TYPE_DAY: return header ? kMenuDayHeaders : kMenuSlots;
    case BCGP_PLANNER_TYPE_WORK_WEEK: return header ? kMenuWorkWeekHeaders : kMenuSlots;
    case BCGP_PLANNER_TYPE_WEEK: return kMenuWeek;
    // The month view has no menu on its header, but a day caption there does get the month menu.
    case BCGP_PLANNER_TYPE_MONTH: return hit == BCGP_PLANNER_HITTEST_HEADER ? 0 : kMenuMonth;
    default: return 0;
    }
}

void CBCGCalendarView::OnContextMenu(CWnd*, CPoint screenPoint)
{
    CBCGPCalendarCtrl& planner = GetCalendarCtrl();
    // The hit test needs client coordinates and the popup needs screen coordinates, so a copy is
    // converted and the original kept.
    CPoint point = screenPoint;
    planner.ScreenToClient(&point);
    const UINT id = ContextMenuAt(point);
    if (!id)
        return;
    CMenu menu;
    HMENU loaded = LoadMenu(Module(), MAKEINTRESOURCE(id));
    if (!loaded)
        return;
    // From here the CMenu owns the handle and destroys it, with its submenus, when the function
    // ends, so the popup must not be kept beyond that.
    menu.Attach(loaded);
    // No return flag is passed, so the choice reaches this view as an ordinary command message and
    // runs through the handlers mapped above.
    if (HMENU popup = menu.GetSubMenu(0))
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, GetSafeHwnd(),
                         nullptr);
}
