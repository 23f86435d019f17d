// The calendar window's document: the range of dates its views show when
// the calendar's view data hold none, and the calendar shown (set by the
// view at its initial update, not owned). User-interface thread only.
#pragma once

#include "platform/ui/document.h"
#include "platform/wintypes/timetypes.h"

#include <vector>

class CBCGCalendarView;
class CCalendarNode;
class CCalendarOptions;

class CBCGCalendarDoc : public CDocument {
public:
    // Both dates today at midnight.
    CBCGCalendarDoc();

    // Both dates, in the document and (with a calendar) in its view data;
    // then every view updates.
    void SetDateRange(const COleDateTime& start, const COleDateTime& end);
    // The view data's date when valid and not zero, else the document's.
    COleDateTime GetRangeStart() const;
    COleDateTime GetRangeEnd() const;
    // Every calendar view applies the options and repaints.
    void ApplyOptions(const CCalendarOptions& options);

    CCalendarNode* GetCalendar() const { return m_pCalendar; }
    void SetCalendar(CCalendarNode* pCalendar) { m_pCalendar = pCalendar; }
    std::vector<CBCGCalendarView*> GetCalendarViews() const;

    // After the base, every calendar view's planner is emptied.
    BOOL OnNewDocument() override;
    // Each calendar view's planner, raw (its appointments, not the model).
    void Serialize(CArchive& ar) override;

private:
    COleDateTime m_RangeStart;
    COleDateTime m_RangeEnd;
    CCalendarNode* m_pCalendar = nullptr;
};
