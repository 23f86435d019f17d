// The print view of a calendar task, and the appointment list it shares
// with the calendar's own printing: a month header underlined ("%B, '%y"),
// then a line per appointment with the day ("%d %a"), the time range, a
// ticked box (U+2611) when it is done and its description ("(recur) "
// first when it recurs) wrapped in its column. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

#include <string>

class COleDateTime;
class CTask;

namespace printview {

// The list on the engine's printer, in the engine's printer font; the DC's
// font, text alignment and background mode come back when it goes.
class CAppointmentList {
public:
    // The time column is as wide as timeText is (x 1.2).
    CAppointmentList(CPrintEngine& engine, CDC& dc, const std::string& timeText);
    ~CAppointmentList();
    CAppointmentList(const CAppointmentList&) = delete;
    CAppointmentList& operator=(const CAppointmentList&) = delete;

    // Half a line down, a new page unless two lines are left, the month of
    // the date underlined; Y two lines further. False when the page fails.
    bool MonthHeader(const COleDateTime& date);
    // The task's line from Y down, on a new page unless all its lines fit;
    // with a day label the day of its start too. False when the page fails.
    bool Entry(const CTask& task, bool dayLabel);

    int GetLineHeight() const { return m_nLine; }

private:
    void SelectFont();

    CPrintEngine& m_Engine;
    CDC& m_dc;
    HGDIOBJ m_OldFont = nullptr;
    UINT m_OldAlign = 0;
    int m_OldMode = 0;
    int m_nLine = 0;
    int m_nDay = 0;
    int m_nText = 0;
};

// "HH:MM - HH:MM" of the task.
std::string TimeRange(const CTask& task);

}  // namespace printview

class CCalendarTaskPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

protected:
    int PrintTask(const CTask& task, CPrintEngine& engine);
};
