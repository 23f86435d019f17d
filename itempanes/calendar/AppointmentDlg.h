// The appointment dialog "Edit Appointment" (template 2233) as far as the
// calendar view calls it: made with what the view hands it, run modally
// through the prompt seam, and read back for its rule and its deleted
// switch. The dialog writes into the appointment it was given; the
// calendar window's issue gives it its controls. User-interface thread
// only.
#pragma once

#include "platform/planner/planner.h"
#include "platform/ui/wnd.h"

#include <memory>

class CBCGCalendarDoc;
class CBCGCalendarView;

class CAppointmentDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2233;
    static constexpr UINT kDeleteId = 1050;

    // The rule is copied when given.
    CAppointmentDlg(CBCGCalendarDoc* pDoc, CBCGPAppointment& appointment, const COleDateTime& date,
                    const CBCGPRecurrenceBaseRule* pRule, BOOL seriesHasExceptions, BOOL openRecurrence,
                    BOOL readOnly, CBCGCalendarView* pView);

    CBCGPAppointment& GetAppointment() const { return m_Appointment; }
    const COleDateTime& GetDate() const { return m_Date; }
    BOOL IsSeriesWithExceptions() const { return m_bSeriesHasExceptions; }
    BOOL IsOpenRecurrence() const { return m_bOpenRecurrence; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    CBCGCalendarDoc* GetCalendarDoc() const { return m_pDoc; }
    CBCGCalendarView* GetCalendarView() const { return m_pView; }

    // The rule after the dialog: null when the appointment does not recur.
    const CBCGPRecurrenceBaseRule* GetRecurrenceRule() const { return m_pRule.get(); }
    void SetRecurrenceRule(const CBCGPRecurrenceBaseRule* pRule);
    // Set by "&Delete", which ends the dialog as cancelled.
    BOOL IsDeleted() const { return m_bDeleted; }
    void Delete();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CBCGCalendarDoc* m_pDoc;
    CBCGPAppointment& m_Appointment;
    COleDateTime m_Date;
    std::unique_ptr<CBCGPRecurrenceBaseRule> m_pRule;
    BOOL m_bSeriesHasExceptions;
    BOOL m_bOpenRecurrence;
    BOOL m_bReadOnly;
    CBCGCalendarView* m_pView;
    BOOL m_bDeleted = FALSE;
};
