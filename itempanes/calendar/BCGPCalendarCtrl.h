// The calendar's planner control: the planner control of platform/plannerui
// with the program's four views, a clipboard that falls back to the plain
// appointments of the selected time range when none is selected, a query
// that can leave out series, a deletion that does not touch the clipboard,
// and the blink timer whose phase the program's views read for their
// blinking marks. Its appointments are calendar tasks (CTask), known here
// only as planner appointments. User-interface thread only.
#pragma once

#include "platform/plannerui/plannerctrl.h"

#include "platform/wintypes/date.h"

#include <memory>

class CTask;

// The text of the message shown when a paste fails (resource 16008).
constexpr UINT IDS_PLANNER_PASTE_FAILED = 16008;
extern const char* const kPlannerPasteFailedText;

class CBCGCalendarView;

// The task images of the planner's strip the program's drawing uses.
enum : int {
    PLANNER_IMAGE_OCCURRENCE = 0,
    PLANNER_IMAGE_CHANGED_OCCURRENCE = 1,
    PLANNER_IMAGE_ALARM = 6,
    PLANNER_IMAGE_ALARM_DUE = 7,
    PLANNER_IMAGE_DONE = 8,
};
// The caption colour of a day with a holiday.
constexpr COLORREF kHolidayCaptionColor = RGB(128, 0, 0);

// Before each drawing: the appointment's images from its series task (the
// task itself when it is none): the alarm (due and blinking on: 7, else
// 6) and done for the date of the begin.
void SetTaskImages(CBCGPAppointment* pApp, const CTask* pSeriesTask, const CDate& date, BOOL blinkOn);

// The program's views: holiday captions, the week's own grid, captions and
// keys, the day view's first row kept in the calendar's view data, and
// the appointment boxes of both variants.
class CBCGPPlannerViewDay2 : public CBCGPPlannerViewDay {
public:
    using CBCGPPlannerViewDay::CBCGPPlannerViewDay;
    void OnDrawHeader(CDC* pDC, const CRect& rect) override;
    void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS) override;
    void OnDeactivate(CBCGPPlannerManagerCtrl& planner) override;
    // The stored first row comes back when the time step is the same.
    void RestoreFirstRow(int row, int timeStep);
};
class CBCGPPlannerViewWorkWeek2 : public CBCGPPlannerViewWorkWeek {
public:
    using CBCGPPlannerViewWorkWeek::CBCGPPlannerViewWorkWeek;
    void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS) override;
};
class CBCGPPlannerViewWeek2 : public CBCGPPlannerViewWeek {
public:
    using CBCGPPlannerViewWeek::CBCGPPlannerViewWeek;
    // The first day of the week that holds the date, per the planner.
    COleDateTime CalculateDateStart(const COleDateTime& date) const override;
    void OnDrawClient(CDC* pDC, const CRect& rect) override;
    void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS) override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
};
class CBCGPPlannerViewMonth2 : public CBCGPPlannerViewMonth {
public:
    using CBCGPPlannerViewMonth::CBCGPPlannerViewMonth;
    void OnDrawClient(CDC* pDC, const CRect& rect) override;
    void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS) override;
};

// The program's clock icons: the planner's drawing, and whether the set
// is prepared already.
class CBCGPPlannerClockIconsDemo : public CBCGPPlannerClockIcons {
public:
    bool IsInitialized() const override { return m_bInitialized; }
};

class CBCGPCalendarCtrl : public CBCGPPlannerManagerCtrl {
public:
    // The blink timer's id and step, and the phase's turn.
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkStepMs = 100;
    static constexpr int kBlinkCycleMs = 1400;
    static constexpr int kBlinkVisibleMs = 800;

    CBCGPCalendarCtrl() = default;

    // The appointments of [from, to) (the planner's query); with plainOnly
    // only those that are neither a series nor an occurrence of one.
    void QueryStoredAppointments(CBCGPAppointmentArray& list, const COleDateTime& from, const COleDateTime& to,
                                 BOOL plainOnly) const;
    // Removes the selected appointments, or with none selected the plain
    // ones of the selected range, without the clipboard. FALSE while the
    // in-place editor exists, when cutting is not possible or another
    // change runs; else TRUE.
    virtual BOOL DeleteSelection();
    // The plain appointments of the selected range, one by one, then a
    // repaint.
    void RemoveAppointmentsInSelection();
    // An occurrence's series, else the appointment, as a task; null (after
    // the assertion "pOrigTask") when it is no task.
    CTask* GetOriginalTask(CBCGPAppointment* pApp) const;
    // The calendar view above the control; null (after the assertion
    // "pView") when the parent is none.
    CBCGCalendarView* GetCalendarView() const;

    // The blink phase in milliseconds, 0 to 1300 in steps of 100; its
    // visible part is below 800.
    int GetBlinkPhase() const { return m_nBlinkPhase; }
    BOOL IsBlinkOn() const { return m_nBlinkPhase < kBlinkVisibleMs; }

    BOOL IsEditCopyEnabled() const override;
    // A task, so that pasted data read as tasks.
    std::unique_ptr<CBCGPAppointment> CreateAppointment() const override;

protected:
    // As the system does for a control: the menu is the parent's (the view's).
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;
    std::unique_ptr<CBCGPPlannerView> OnCreateView(int type) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnTimer(UINT_PTR id) override;
    // The selected appointments, or with none the plain ones of the range.
    std::vector<const CBCGPAppointment*> GetAppointmentsToCopy(CBCGPAppointmentArray& holder) const override;
    void RemoveCopiedAppointments() override;
    // The message of resource 16008.
    void OnPasteFailed() override;

private:
    // The plain appointments from the selection start to its end.
    std::vector<CBCGPAppointment*> PlainInSelection(CBCGPAppointmentArray& holder) const;

    int m_nBlinkPhase = 0;
};
