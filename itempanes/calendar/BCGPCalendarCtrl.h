// The calendar's planner control: the planner control of platform/plannerui
// with the program's four views, a clipboard that falls back to the plain
// appointments of the selected time range when none is selected, a query
// that can leave out series, a deletion that does not touch the clipboard,
// and the blink timer whose phase the program's views read for their
// blinking marks. Its appointments are calendar tasks (CTask), known here
// only as planner appointments. User-interface thread only.
#pragma once

#include "platform/plannerui/plannerctrl.h"

#include <memory>

class CTask;

// The text of the message shown when a paste fails (resource 16008).
constexpr UINT IDS_PLANNER_PASTE_FAILED = 16008;
extern const char* const kPlannerPasteFailedText;

// The program's views; the calendar view's issue fills them.
class CBCGPPlannerViewDay2 : public CBCGPPlannerViewDay {
public:
    using CBCGPPlannerViewDay::CBCGPPlannerViewDay;
};
class CBCGPPlannerViewWorkWeek2 : public CBCGPPlannerViewWorkWeek {
public:
    using CBCGPPlannerViewWorkWeek::CBCGPPlannerViewWorkWeek;
};
class CBCGPPlannerViewWeek2 : public CBCGPPlannerViewWeek {
public:
    using CBCGPPlannerViewWeek::CBCGPPlannerViewWeek;
};
class CBCGPPlannerViewMonth2 : public CBCGPPlannerViewMonth {
public:
    using CBCGPPlannerViewMonth::CBCGPPlannerViewMonth;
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

    // The blink phase in milliseconds, 0 to 1300 in steps of 100; its
    // visible part is below 800.
    int GetBlinkPhase() const { return m_nBlinkPhase; }
    BOOL IsBlinkOn() const { return m_nBlinkPhase < kBlinkVisibleMs; }

    BOOL IsEditCopyEnabled() const override;
    // A task, so that pasted data read as tasks.
    std::unique_ptr<CBCGPAppointment> CreateAppointment() const override;

protected:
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
