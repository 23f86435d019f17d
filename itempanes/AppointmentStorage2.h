// The appointment storage of the calendar topic's print view: appointments
// filed by year and day of the year, each day's list in order of start
// hour and minute (equal ones as they came), the ones that run over
// several days also in a sorted list of their own, and the series by a
// number of the storage. A query of a range gives each series' occurrences
// in it, each day's list, and the appointments that began before the
// range and reach into it, sorted. User-interface thread only.
#pragma once

#include "platform/plannerui/plannerstorage.h"

#include <list>
#include <map>
#include <vector>

class CBCGPAppointmentStorage2 {
public:
    CBCGPAppointmentStorage2() = default;
    // Removes (and with auto-delete deletes) everything.
    ~CBCGPAppointmentStorage2();
    CBCGPAppointmentStorage2(const CBCGPAppointmentStorage2&) = delete;
    CBCGPAppointmentStorage2& operator=(const CBCGPAppointmentStorage2&) = delete;

    // With auto-delete on (the start) the storage owns what it is given:
    // what it removes or drops, it deletes.
    void SetAutoDelete(bool bAutoDelete) { m_bAutoDelete = bAutoDelete; }
    bool IsAutoDelete() const { return m_bAutoDelete; }

    // A series goes to AddRecurrence; any other is filed under its start.
    // FALSE for null.
    BOOL AddAppointment(CBCGPAppointment* pApp);
    // Files the appointment anew after its start changed: a series through
    // UpdateRecurrence; any other is looked for where oldDate filed it (a
    // zero oldDate: where its start files it). FALSE, nothing changed, when
    // it is not found there and force is off.
    BOOL RefileAppointment(CBCGPAppointment* pApp, const COleDateTime& oldDate, BOOL bForce);
    // FALSE for null or for one that is not filed under its start.
    BOOL RemoveAppointment(CBCGPAppointment* pApp);
    BOOL RemoveAllAppointments();
    // The array emptied, then filled with the range's appointments from the
    // day of `from` through the day of `to`, sorted; occurrences are owned
    // by the array.
    void QueryRange(CBCGPAppointmentArray& result, const COleDateTime& from, const COleDateTime& to) const;
    // Appends every filed appointment (year by year, day by day, in list
    // order), then every series.
    void QueryAllAppointments(std::vector<CBCGPAppointment*>& result) const;
    // No year filed (series not counted).
    BOOL IsEmpty() const { return m_Years.empty(); }

    CBCGPAppointment* FindRecurrence(DWORD id) const;
    // A series is numbered (unless it has a number) and kept; an occurrence
    // changes its series at its date and is deleted (FALSE: no series).
    BOOL AddRecurrence(CBCGPAppointment* pApp);
    // An occurrence changes its series at its date; a series: nothing.
    BOOL UpdateRecurrence(CBCGPAppointment* pApp, const COleDateTime& date);
    // An occurrence cancels its date in its series and is deleted; a series
    // leaves the index (deleted with auto-delete).
    BOOL RemoveRecurrence(CBCGPAppointment* pApp);
    BOOL RemoveAllRecurrences();

private:
    using DayList = std::list<CBCGPAppointment*>;
    using DayMap = std::map<int, DayList>;

    // Applies the occurrence's properties to its series at its date.
    static void ChangeSeries(CBCGPAppointment& series, const CBCGPAppointment& occurrence, bool bDelete);
    void AddMultiDay(CBCGPAppointment* pApp);

    bool m_bAutoDelete = true;
    // By year, then by day of the year (1 = 1 January).
    std::map<int, DayMap> m_Years;
    // Borrowed from the day lists, sorted by start.
    CBCGPAppointmentArray m_MultiDay;
    DWORD m_nLastRecurrenceID = 0;
    std::map<DWORD, CBCGPAppointment*> m_Recurrences;
};
