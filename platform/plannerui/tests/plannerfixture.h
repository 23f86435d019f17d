// A planner control for the tests: a child of a plain window, laid out at
// a fixed size, that records the notifications its parent gets.
#pragma once

#include "platform/plannerui/plannerctrl.h"

#include <memory>
#include <string>
#include <vector>

namespace plannertest {

inline COleDateTime At(int y, int m, int d, int h = 0, int min = 0) { return COleDateTime(y, m, d, h, min, 0); }

// The parent: every notification of the planner, in order, and the answer
// it gives to each kind.
class CRecordingParent : public CWnd {
public:
    // The dates are copied when the message arrives, so a note still tells them after the
    // appointment has been changed or deleted. pApp is for comparing addresses and may dangle by
    // the time a test looks at it.
    struct Note {
        std::string name;
        const CBCGPAppointment* pApp;
        COleDateTime start, finish;
    };
    std::vector<Note> notes;
    // What WindowProc returns for the before-update and remove messages; a test sets them before
    // the action whose answer it wants to steer.
    LRESULT beforeUpdateAnswer = 0;
    LRESULT removeAnswer = 1;

    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Note& n : notes)
            out.push_back(n.name);
        return out;
    }

protected:
    // The four planner messages are recorded and answered here without reaching CWnd; anything
    // else goes on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const char* name = message == BCGP_PLANNER_ADD_APPOINTMENT               ? "add"
                           : message == BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT ? "before-update"
                           : message == BCGP_PLANNER_UPDATE_APPOINTMENT        ? "update"
                           : message == BCGP_PLANNER_REMOVE_APPOINTMENT        ? "remove"
                                                                                : nullptr;
        if (!name)
            return CWnd::WindowProc(message, wParam, lParam);
        const auto* p = reinterpret_cast<const CBCGPAppointment*>(lParam);
        // A message without an appointment is still recorded, with default dates.
        notes.push_back({name, p, p ? p->GetStart() : COleDateTime(), p ? p->GetFinish() : COleDateTime()});
        if (message == BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT)
            return beforeUpdateAnswer;
        if (message == BCGP_PLANNER_REMOVE_APPOINTMENT)
            return removeAnswer;
        return 0;
    }
};

struct CPlannerFixture {
    CRecordingParent parent;
    std::unique_ptr<CBCGPPlannerManagerCtrl> pPlanner;

    // A test can pass in a planner of a derived class; with none, a plain one is made. The parent
    // window is created first because the planner's Create needs it.
    explicit CPlannerFixture(std::unique_ptr<CBCGPPlannerManagerCtrl> planner = nullptr, int width = 700,
                             int height = 520)
    {
        parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "Planner", CRect(0, 0, width, height), nullptr, 0);
        pPlanner = planner ? std::move(planner) : std::make_unique<CBCGPPlannerManagerCtrl>();
        pPlanner->Create(WS_VISIBLE, CRect(0, 0, width, height), &parent, 1);
    }
    ~CPlannerFixture()
    {
        // The planner goes first, while its parent window still exists.
        pPlanner.reset();
        parent.DestroyWindow();
    }
    CBCGPPlannerManagerCtrl& Planner() { return *pPlanner; }

    // Adds without a note in the parent: notifications are switched off for the call and then put
    // back as they were, so a test that turned them off keeps them off. The planner owns the
    // appointment, and the returned pointer is only borrowed.
    CBCGPAppointment* Add(const COleDateTime& start, const COleDateTime& finish, const std::string& text,
                          bool allDay = false)
    {
        auto p = std::make_unique<CBCGPAppointment>(start, finish, text);
        p->SetAllDay(allDay);
        const BOOL notify = pPlanner->IsNotifyParent();
        pPlanner->SetNotifyParent(FALSE);
        CBCGPAppointment* added = pPlanner->AddAppointment(std::move(p));
        pPlanner->SetNotifyParent(notify);
        return added;
    }
};

}  // namespace plannertest
