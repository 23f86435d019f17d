// The appointment dialog "Edit Appointment" (template 2233): subject,
// location, label and show-as colours, start and end, all day, memo and,
// for a task, its alarm, done state on the dialog's date, Selector and
// e-mail switches, advance warning, program to run and recurrence. It
// writes into the appointment it was given on "&Save and Close" and
// changes nothing in the item model; the view reads its rule and its
// deleted switch afterwards. User-interface thread only.
#pragma once

#include "itempanes/calendar/CalendarColorComboBox.h"
#include "corestore/kinds/CalExec.h"
#include "platform/planner/planner.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>
#include <vector>

class CBCGCalendarDoc;
class CBCGCalendarView;
class CTask;

// The date-time control that tells its parent EN_CHANGE when it loses the
// focus with another value than it had when it got it.
class CBCGPDateTimeCtrl3 : public CBCGPDateTimeCtrl {
protected:
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;

private:
    double m_dFocusDate = 0;
};

class CAppointmentDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2233;
    static constexpr UINT kRecurrenceId = 1049;
    static constexpr UINT kDeleteId = 1050;
    static constexpr UINT kExecId = 1053;
    static constexpr UINT kSubjectId = 422;
    static constexpr UINT kLocationId = 1043;
    static constexpr UINT kLabelId = 346;
    static constexpr UINT kStartDateId = 1075;
    static constexpr UINT kStartTimeId = 1077;
    static constexpr UINT kEndDateId = 287;
    static constexpr UINT kEndTimeId = 439;
    static constexpr UINT kAllDayId = 1088;
    static constexpr UINT kShowAsId = 1045;
    static constexpr UINT kPrivateId = 1046;
    static constexpr UINT kMeetingId = 1047;
    static constexpr UINT kPhoneCallId = 1048;
    static constexpr UINT kMemoId = 1087;
    static constexpr UINT kAlarmId = 1051;
    static constexpr UINT kInSelectorId = 269;
    static constexpr UINT kByEMailId = 271;
    static constexpr UINT kDoneId = 1052;
    static constexpr UINT kWarningId = 462;
    static constexpr UINT kWarningDateId = 463;
    static constexpr UINT kWarningTimeId = 1078;
    static constexpr UINT kStartLabelId = 1055;
    static constexpr UINT kEndLabelId = 1056;
    // The warning list's "Custom..." entry.
    static constexpr int kCustomWarning = 1;
    // "The end date you entered occured before the start date."
    static constexpr UINT kEndBeforeStartId = 61446;

    // The rule is copied when given.
    CAppointmentDlg(CBCGCalendarDoc* pDoc, CBCGPAppointment& appointment, const COleDateTime& date,
                    const CBCGPRecurrenceBaseRule* pRule, BOOL seriesHasExceptions, BOOL openRecurrence,
                    BOOL readOnly, CBCGCalendarView* pView);
    ~CAppointmentDlg() override;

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
    // The program record the dialog holds; null for none.
    const CCalExec* GetExec() const { return m_pExec.get(); }
    // The advance warning as the controls stand.
    const COleDateTimeSpan& GetWarning() const { return m_Warning; }

    // The warning list's texts and spans (index 0 "None", 1 "Custom...").
    static const std::vector<std::string>& WarningTexts();
    static const std::vector<COleDateTimeSpan>& WarningSpans();
    // The label and show-as lists: texts and colours, by index.
    struct ColorEntry {
        const char* text;
        COLORREF color;
    };
    static const std::vector<ColorEntry>& Labels();
    static const std::vector<ColorEntry>& ShowAs();

    CCalendarCalendarColorComboBox& GetLabelList() { return m_Label; }
    CCalendarCalendarColorComboBox& GetShowAsList() { return m_ShowAs; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CTask* GetTask() const;
    // The date of the date control with the hour and minute of the time
    // control (second 0).
    static COleDateTime Combine(const CBCGPDateTimeCtrl& date, const CBCGPDateTimeCtrl& time);
    // For the duration and the warning: midnight for an all-day
    // appointment, the rule's time of day with a rule.
    COleDateTime CombinedStart() const;
    COleDateTime CombinedEnd() const;
    void OnAllDay();
    void OnStartChanged();
    void OnEndChanged();
    void OnWarningChoice();
    void OnWarningMoment();
    void OnRecurrence();
    void OnProgram();
    void SetWarningControls(COleDateTimeSpan span, bool forced);
    void ShowWarningMoment();
    void ShowTimeControls();

    CEdit m_MemoEdit;
    CEdit m_LocationEdit;
    CStatic m_StartLabel;
    CStatic m_EndLabel;
    CCalendarCalendarColorComboBox m_ShowAs;
    CCalendarCalendarColorComboBox m_Label;
    CComboBox m_WarningList;
    CBCGPDateTimeCtrl3 m_StartDate;
    CBCGPDateTimeCtrl3 m_StartTime;
    CBCGPDateTimeCtrl3 m_EndDate;
    CBCGPDateTimeCtrl3 m_EndTime;
    CBCGPDateTimeCtrl3 m_WarningDate;
    CBCGPDateTimeCtrl3 m_WarningTime;

    std::string m_strSubject;
    std::string m_strLocation;
    int m_bAllDay = 0;
    int m_bMeeting = 0;
    int m_bPrivate = 0;
    int m_bPhoneCall = 0;
    int m_nLabel = 0;
    int m_nShowAs = -1;
    int m_nWarning = 0;
    std::string m_strMemo;

    CBCGCalendarDoc* m_pDoc;
    CBCGPAppointment& m_Appointment;
    std::unique_ptr<CBCGPRecurrenceBaseRule> m_pRule;
    BOOL m_bSeriesHasExceptions;
    BOOL m_bOpenRecurrence;
    BOOL m_bReadOnly;
    BOOL m_bDeleted = FALSE;
    COleDateTimeSpan m_Duration;
    COleDateTimeSpan m_Warning;
    int m_bAlarm = 0;
    int m_bDone = 0;
    int m_bShowInSelector = 0;
    int m_bEMailByAlarm = 0;
    COleDateTime m_Date;
    std::unique_ptr<CCalExec> m_pExec;
    CBCGCalendarView* m_pView;
};
