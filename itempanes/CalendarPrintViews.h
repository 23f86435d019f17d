// The print views of a calendar, a calendar topic and a calendar task, and
// the appointment list they share: a month header underlined ("%B, '%y"),
// then a line per appointment with the day ("%d %a"), the time range, a
// ticked box (U+2611) when it is done and its description ("(recur) "
// first when it recurs) wrapped in its column. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

#include <string>

class CBCGCalendarView;
class CCalendarTopicNode;
class COleDateTime;
class CQBXOptions;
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
    // with a day label that day ("%d %a") too. False when the page fails.
    bool Entry(const CTask& task, bool dayLabel, const COleDateTime& day);

    int GetLineHeight() const { return m_nLine; }

    // "HH:MM - HH:MM" of 12:22, the width of any time range.
    static std::string SampleTimeRange();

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

// A calendar through its window's planner: the planner's pictures (graphic
// layout) or the appointment list, of the range "CalendarPrintRange" of
// "Calendar" names (0 year, 1 month, 2 week, 3 day, 4 all, 5 what the
// planner shows). Without the window: its caption and a trace.
class CCalendarPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

    // The Sunday and the Saturday of the date's week, at its time of day.
    static COleDateTime GetWeekStart(const COleDateTime& date);
    static COleDateTime GetWeekEnd(const COleDateTime& date);

protected:
    int Print(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine);
    int PrintGraphic(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine);
    int PrintSimple(CBCGCalendarView& view, const CQBXOptions& options, CPrintEngine& engine);
    int PrintYear(CBCGCalendarView& view, CPrintEngine& engine);
    int PrintMonth(CBCGCalendarView& view, CPrintEngine& engine);
    int PrintWeek(CBCGCalendarView& view, CPrintEngine& engine);
    int PrintDay(CBCGCalendarView& view, CPrintEngine& engine);
    int PrintAll(CBCGCalendarView& view, CPrintEngine& engine);
    int PrintCurrentView(CBCGCalendarView& view, CPrintEngine& engine);
    // The days from start (its day) while earlier than end.
    int PrintAppointments(CBCGCalendarView& view, const COleDateTime& start, const COleDateTime& end,
                          CPrintEngine& engine);

private:
    // The planner in its type and dates, on a new page when the last one
    // used this page up.
    static int PrintPlanner(CBCGCalendarView& view, CPrintEngine& engine);
    static int PrintType(CBCGCalendarView& view, int type, CPrintEngine& engine);
};

// The appointments of the topic's days, occurrences of its calendar's
// series among them, as the list; no window needed.
class CCalendarTopicPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

protected:
    int PrintTopic(CCalendarTopicNode& topic, CPrintEngine& engine);
};
