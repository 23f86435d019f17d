// The calendar window's view: a planner view whose control is the
// calendar's planner control (BCGPCalendarCtrl.h). It puts the calendar's
// tasks into the planner once, and carries every change the user makes in
// the planner back into the item model as one model call (InsertTask,
// ChangeTask, RemoveTask) with the calendars' undo switch on, so that each
// is one undo step; it opens the appointment dialog, applies the calendar
// options, writes the caption of the dates shown and prints the planner
// for the print engine. User-interface thread only.
//
// Notifications of the control (plannerctrl.h) and what they answer:
//   add            0, the copy taking the identifier of the task item made;
//                  -1 for no task or no calendar (the control drops it)
//   before update  0, or -1 on the same faults (the control keeps the old)
//   update         0, -1 on those faults
//   remove         1 removed, 0 one occurrence cancelled (a change of the
//                  series' task item), -1 refused: a fault, a locked item,
//                  an occurrence while cut, paste or a drag runs, Cancel
#pragma once

#include "itempanes/calendar/BCGPCalendarCtrl.h"
#include "platform/plannerui/plannerview.h"

#include <string>

class CBCGCalendarDoc;
class CCalendarNode;
class CCalendarOptions;
class CCalendarTaskNode;
class CCalendarViewData;
class CPrintEngine;
class CQBXID;
class CDate;

// The view's commands and its context menus.
namespace calendarcmd {
constexpr UINT kViewDay = 43079, kViewWorkWeek = 43080, kViewWeek = 43081, kViewMonth = 43082;
constexpr UINT kTimeStep60 = 32848;   // to 32854, the steps 0 to 6
constexpr UINT kToday = 43078, kGotoThisDay = 43077, kGotoDate = 43076;
constexpr UINT kCompressWeekend = 32857, kShowClocks = 32868, kShowEndTime = 32869;
constexpr UINT kOpen = 32872, kDeleteConfirmed = 32870, kSetDone = 126, kGotoLink = 32862;
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kPastePlain = 42958, kEditDelete = 40100;
constexpr UINT kNew = 32875, kNewAppointment = 43069, kNewAllDay = 43071, kNewRecurring = 43070,
               kNewRecurringEvent = 43072;
constexpr UINT kMenuSlots = 2216, kMenuMonth = 2219, kMenuWeek = 2220, kMenuWorkWeekHeaders = 2221,
               kMenuAppointment = 2222, kMenuDayHeaders = 2223;
constexpr const char* kLockedWarning =
    "Warning:\r\nThe selected items can not be deleted because one of the items was locked from deletion,\r\n"
    "or contains a sub-item which was locked from deletion.\r\n";
}  // namespace calendarcmd

// The calendar window's command that its Esc key sends (WM_COMMAND).
constexpr UINT ID_CALENDAR_ESCAPE = 42798;
// The program's strip of 16-pixel task images.
constexpr UINT IDB_CALENDAR_TASK_IMAGES = 2235;

class CBCGCalendarView : public CBCGPPlannerManagerView {
public:
    CBCGCalendarView();
    ~CBCGCalendarView() override;

    CBCGCalendarDoc* GetCalendarDoc() const;
    CBCGPCalendarCtrl& GetCalendarCtrl() const { return static_cast<CBCGPCalendarCtrl&>(GetManagerCtrl()); }
    // The calendar shown: the document's (the calendar window sets it).
    virtual CCalendarNode* GetCalendarNode() const;

    // The appointment dialog for an appointment (an occurrence: its
    // series), or for a new one over the selection (pApp null); see the
    // source for the rules of a new one's times.
    void EditAppointment(CBCGPAppointment* pApp, const COleDateTime& date, BOOL allDay, BOOL recurring);
    // The stored appointment of the task; for a series and a date, the
    // occurrence of that date the control shows, when it shows one.
    CBCGPAppointment* FindAppointment(const CQBXID& id, const CDate& date) const;
    // The task item of the appointment (an occurrence: of its series).
    virtual CCalendarTaskNode* FindTaskNode(CBCGPAppointment* pApp) const;

    void ApplyOptions(const CCalendarOptions& options, BOOL redraw);
    // The frame's property bar shows the options anew; with apply the
    // document's views and the calendar bar apply them too.
    void PropagateOptions(BOOL apply);
    // The day views' time step (0 to 6), into the options too.
    void SetTimeStep(int step);
    // The view data take the planner's date; the caption text follows the
    // dates shown (GetCaptionText).
    void UpdateCaption();
    const std::string& GetCaptionText() const { return m_strCaption; }

    // The planner of the current view drawn from the engine's position to
    // its bottom; the engine's position then stands at its bottom. 1.
    int PrintPlanner(CPrintEngine& engine);
    // The earliest and the latest start of the stored appointments; both
    // null (status null) when there are none.
    void GetAppointmentsDateRange(COleDateTime& earliest, COleDateTime& latest) const;
    // The appointments of [from, to), occurrences expanded.
    BOOL GetAppointmentsInRange(const COleDateTime& from, const COleDateTime& to, CBCGPAppointmentArray& list) const;

    // While frozen the planner's type and date are moved for a print and
    // put back after: neither the calendar options nor the view data
    // follow them (the data file stays as it was).
    void SetFrozenForPrint(bool frozen) { m_bFrozenForPrint = frozen; }

    BOOL IsUpdatingModel() const { return m_bUpdatingModel; }
    BOOL IsCalendarReadOnly() const;
    // The calendar's view data, made when absent; null without a calendar.
    CCalendarViewData* GetViewData() const;
    // The calendar's tasks into the planner, nothing told back.
    void LoadTasks(BOOL redraw);

    // The context menu for a point of the planner (client coordinates):
    // its resource, 0 for none; a point on the dates sets the context date.
    UINT ContextMenuAt(CPoint point);
    // "&Delete" (32870): the locked-item warning, else the question.
    void DeleteSelectionConfirmed();
    // "Set &Done" (126): each selected task not done on its date is.
    void SetSelectionDone();

    const COleDateTime& GetContextDate() const { return m_ContextDate; }
    void SetContextDate(const COleDateTime& date) { m_ContextDate = date; }

    // --- The document/view steps ------------------------------------------------
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo*) override { return FALSE; }

    // --- The planner's hooks --------------------------------------------------------
    void OnAppointmentAdded(CBCGPAppointment*) override;
    void OnAppointmentUpdated(CBCGPAppointment*) override;
    void OnAppointmentDeleted(CBCGPAppointment*) override;
    void OnSelectAppointment(CBCGPAppointment* pApp, BOOL selected) override;
    BOOL OnDblClkCtrl(UINT flags, CPoint point) override;
    BOOL OnKeyDownCtrl(UINT key, UINT repeat, UINT flags) override;
    void OnTypeChanged(int oldType, int newType) override;
    void OnDateChanged() override { UpdateCaption(); }

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

private:
    void MapCalendarCommands();
    void UpdateByFirstTask(CCmdUI* ui);
    void ToggleWeekSwitch(bool clocks);
    void GotoThisDay();
    void GotoDate();
    void GotoLink();

    // The notifications; each raises CQBXException for no task or no
    // calendar, which WindowProc answers with -1.
    LRESULT OnAddAppointment(CBCGPAppointment* pApp);
    LRESULT OnBeforeUpdateAppointment(CBCGPAppointment* pApp);
    LRESULT OnUpdateAppointment(CBCGPAppointment* pApp);
    LRESULT OnRemoveAppointment(CBCGPAppointment* pApp);
    // The task and the calendar of a notification, or the raise.
    CTask& CheckedTask(CBCGPAppointment* pApp) const;
    CCalendarNode& CheckedCalendar() const;
    void NotifyViewData(bool created) const;

    // For one model call: the flag set and the calendars' undo on.
    class CModelCall {
    public:
        explicit CModelCall(CBCGCalendarView& view);
        ~CModelCall();
        CModelCall(const CModelCall&) = delete;
        CModelCall& operator=(const CModelCall&) = delete;

    private:
        CBCGCalendarView& m_View;
        BOOL m_bWasUpdating;
        bool m_bWasSuspended;
    };

    COleDateTime m_ContextDate;
    int m_nFirstUpdate = 1;
    BOOL m_bUpdatingModel = FALSE;
    bool m_bFrozenForPrint = false;
    std::string m_strCaption;
};
