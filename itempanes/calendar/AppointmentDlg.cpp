#include "itempanes/calendar/AppointmentDlg.h"

#include "itempanes/DialogTemplates.h"
#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/ExecTaskOptionsDlg.h"
#include "itempanes/calendar/RecurrenceDlg.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/date.h"

#include <cmath>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX;
constexpr DWORD kColorList = kChild | WS_VSCROLL | 0x0003 /* CBS_DROPDOWNLIST */ | 0x0010 /* CBS_OWNERDRAWFIXED */ |
                             0x0200 /* CBS_HASSTRINGS */;
constexpr DWORD kList = kChild | WS_VSCROLL | 0x0003 /* CBS_DROPDOWNLIST */;
constexpr const char* kDateClass = "BCGPDateTimeCtrl";
constexpr const char* kEndBeforeStart = "The end date you entered occured before the start date.";

void RegisterAppointmentTemplate()
{
    static const bool registered = [] {
        DialogTemplate d = itempanes::ModalTemplate(332, 255, "Edit Appointment");
        d.fontFace = "MS Sans Serif";
        auto& i = d.items;
        i.emplace_back("Static", "Sub&ject:", 0xFFFF, kLabel, 6, 8, 42, 8);
        i.emplace_back("Edit", "", CAppointmentDlg::kSubjectId, kChild | WS_BORDER | ES_AUTOHSCROLL, 52, 6, 274, 12);
        i.emplace_back("Static", "&Location:", 0xFFFF, kLabel, 6, 24, 42, 8);
        i.emplace_back("Edit", "", CAppointmentDlg::kLocationId, kChild | WS_BORDER | ES_AUTOHSCROLL, 52, 22, 150, 12);
        i.emplace_back("Static", "La&bel:", 0xFFFF, kLabel, 210, 24, 26, 8);
        i.emplace_back("ComboBox", "", CAppointmentDlg::kLabelId, kColorList, 238, 22, 88, 120);
        i.emplace_back("Static", "S&tart time:", CAppointmentDlg::kStartLabelId, kLabel, 6, 42, 42, 8);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kStartDateId, kChild, 52, 40, 84, 12);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kStartTimeId, kChild, 140, 40, 52, 12);
        i.emplace_back("Button", "All da&y event", CAppointmentDlg::kAllDayId, kCheck, 200, 41, 80, 10);
        i.emplace_back("Static", "E&nd time:", CAppointmentDlg::kEndLabelId, kLabel, 6, 58, 42, 8);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kEndDateId, kChild, 52, 56, 84, 12);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kEndTimeId, kChild, 140, 56, 52, 12);
        i.emplace_back("Static", "Sho&w time as:", 0xFFFF, kLabel, 6, 76, 50, 8);
        i.emplace_back("ComboBox", "", CAppointmentDlg::kShowAsId, kColorList, 60, 74, 90, 80);
        // Not shown: they carry the appointment's images through the dialog.
        i.emplace_back("Button", "&Private", CAppointmentDlg::kPrivateId, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 160,
                       75, 40, 10);
        i.emplace_back("Button", "&Meeting", CAppointmentDlg::kMeetingId, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 204,
                       75, 44, 10);
        i.emplace_back("Button", "Phone &call", CAppointmentDlg::kPhoneCallId, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX,
                       252, 75, 50, 10);
        i.emplace_back("Edit", "", CAppointmentDlg::kMemoId,
                       kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 6, 92, 320, 80);
        i.emplace_back("Button", "Upon Alarm", 0xFFFF, kLabel | BS_GROUPBOX, 6, 176, 320, 52);
        i.emplace_back("Button", "&Alarm", CAppointmentDlg::kAlarmId, kCheck, 12, 188, 40, 10);
        i.emplace_back("Button", "Display Task In Selector", CAppointmentDlg::kInSelectorId, kCheck, 56, 188, 96, 10);
        i.emplace_back("Button", "Send task by E-mail", CAppointmentDlg::kByEMailId, kCheck, 156, 188, 84, 10);
        i.emplace_back("Button", "&Done", CAppointmentDlg::kDoneId, kCheck, 250, 188, 40, 10);
        i.emplace_back("Static", "Warning", 0xFFFF, kLabel, 12, 208, 32, 8);
        i.emplace_back("ComboBox", "", CAppointmentDlg::kWarningId, kList, 46, 206, 92, 160);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kWarningDateId, kChild, 144, 206, 84, 12);
        i.emplace_back(kDateClass, "", CAppointmentDlg::kWarningTimeId, kChild, 232, 206, 52, 12);
        i.emplace_back("Button", "&Save and Close", IDOK, kChild | BS_DEFPUSHBUTTON, 6, 236, 64, 14);
        i.emplace_back("Button", "Rec&urrence...", CAppointmentDlg::kRecurrenceId, kChild, 74, 236, 60, 14);
        i.emplace_back("Button", "&Executable", CAppointmentDlg::kExecId, kChild, 138, 236, 52, 14);
        i.emplace_back("Button", "&Delete", CAppointmentDlg::kDeleteId, kChild, 194, 236, 50, 14);
        i.emplace_back("Button", "Cancel", IDCANCEL, kChild, 276, 236, 50, 14);
        itempanes::RegisterTemplate(CAppointmentDlg::kTemplateId, d);
        return true;
    }();
    (void)registered;
}

COleDateTime Midnight(const COleDateTime& t)
{
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

COleDateTimeSpan TimeOfDay(const COleDateTime& t)
{
    return COleDateTimeSpan(0, t.GetHour(), t.GetMinute(), t.GetSecond());
}

bool IsValid(const COleDateTime& t) { return t.GetStatus() == COleDateTime::valid; }

}  // namespace

// ---- The date-time control that reports a change when left ----------------------------------

void CBCGPDateTimeCtrl3::OnSetFocus(CWnd* oldFocus)
{
    CBCGPDateTimeCtrl::OnSetFocus(oldFocus);
    m_dFocusDate = GetDate();
}

void CBCGPDateTimeCtrl3::OnKillFocus(CWnd* newFocus)
{
    if (static_cast<double>(GetDate()) != m_dFocusDate)
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE),
                                reinterpret_cast<LPARAM>(GetSafeHwnd()));
    CBCGPDateTimeCtrl::OnKillFocus(newFocus);
}

// ---- The lists ------------------------------------------------------------------------------

const std::vector<std::string>& CAppointmentDlg::WarningTexts()
{
    static const std::vector<std::string> texts = {
        "None",     "Custom...",         "5 Minutes", "10 Minutes", "15 Minutes", "20 Minutes", "30 Minutes", "45 Minutes",
        "1 Hour",   "1 Hour 30 Minutes", "2 Hours",   "3 Hours",    "4 Hours",    "6 Hours",    "8 Hours",    "12 Hours",
        "1 Day",    "2 Days",            "4 Days",    "1 Week",     "2 Weeks",    "4 Weeks"};
    return texts;
}

const std::vector<COleDateTimeSpan>& CAppointmentDlg::WarningSpans()
{
    static const std::vector<COleDateTimeSpan> spans = [] {
        std::vector<COleDateTimeSpan> s(2, COleDateTimeSpan(0.0));
        for (int minutes : {5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 720})
            s.push_back(COleDateTimeSpan(0, minutes / 60, minutes % 60, 0));
        for (int days : {1, 2, 4, 7, 14, 28})
            s.push_back(COleDateTimeSpan(days, 0, 0, 0));
        return s;
    }();
    return spans;
}

const std::vector<CAppointmentDlg::ColorEntry>& CAppointmentDlg::Labels()
{
    static const std::vector<ColorEntry> labels = {
        {"None", 0xFFFFFF},           {"Important", 0x8494FF},         {"Business", 0xE79C84},
        {"Personal", 0x63DEA5},       {"Vacation", 0xD6E7E7},          {"Must Attend", 0x73B5FF},
        {"Travel Required", 0xF7EF84}, {"Needs Preparation", 0x84CED6}, {"Birthday", 0xF7A5C6},
        {"Anniversary", 0xC6CEA5},    {"Phone Call", 0x73E7FF}};
    return labels;
}

const std::vector<CAppointmentDlg::ColorEntry>& CAppointmentDlg::ShowAs()
{
    static const std::vector<ColorEntry> showAs = {
        {"Free", 0xFFFFFF}, {"Tentative", 0xFBCFB2}, {"Busy", 0xFF0000}, {"Out of office", 0x800080}};
    return showAs;
}

// ---- The dialog -----------------------------------------------------------------------------

CAppointmentDlg::CAppointmentDlg(CBCGCalendarDoc* pDoc, CBCGPAppointment& appointment, const COleDateTime& date,
                                 const CBCGPRecurrenceBaseRule* pRule, BOOL seriesHasExceptions,
                                 BOOL openRecurrence, BOOL readOnly, CBCGCalendarView* pView)
    : CDialog(kTemplateId, nullptr), m_strSubject(appointment.GetDescription()), m_bAllDay(appointment.IsAllDay()),
      m_pDoc(pDoc), m_Appointment(appointment), m_pRule(pRule ? pRule->CreateCopy() : nullptr),
      m_bSeriesHasExceptions(seriesHasExceptions), m_bOpenRecurrence(openRecurrence), m_bReadOnly(readOnly),
      m_Date(date), m_pView(pView)
{
    RegisterAppointmentTemplate();
    for (int image : appointment.GetImages()) {
        if (image == 2)
            m_bPrivate = 1;
        else if (image == 3)
            m_bMeeting = 1;
        else if (image == 5)
            m_bPhoneCall = 1;
    }
}

CAppointmentDlg::~CAppointmentDlg() = default;

void CAppointmentDlg::SetRecurrenceRule(const CBCGPRecurrenceBaseRule* pRule)
{
    m_pRule = pRule ? pRule->CreateCopy() : nullptr;
}

void CAppointmentDlg::Delete()
{
    m_bDeleted = TRUE;
    EndDialog(IDCANCEL);
}

CTask* CAppointmentDlg::GetTask() const { return dynamic_cast<CTask*>(&m_Appointment); }

void CAppointmentDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kMemoId, m_MemoEdit);
    DDX_Control(dx, kLocationId, m_LocationEdit);
    DDX_Control(dx, kStartLabelId, m_StartLabel);
    DDX_Control(dx, kEndLabelId, m_EndLabel);
    DDX_Control(dx, kShowAsId, m_ShowAs);
    DDX_Control(dx, kLabelId, m_Label);
    DDX_Control(dx, kWarningId, m_WarningList);
    DDX_Control(dx, kStartDateId, m_StartDate);
    DDX_Control(dx, kStartTimeId, m_StartTime);
    DDX_Control(dx, kEndDateId, m_EndDate);
    DDX_Control(dx, kEndTimeId, m_EndTime);
    DDX_Control(dx, kWarningDateId, m_WarningDate);
    DDX_Control(dx, kWarningTimeId, m_WarningTime);
    DDX_Text(dx, kSubjectId, m_strSubject);
    DDX_Text(dx, kLocationId, m_strLocation);
    DDX_Check(dx, kAllDayId, m_bAllDay);
    DDX_Check(dx, kMeetingId, m_bMeeting);
    DDX_Check(dx, kPrivateId, m_bPrivate);
    DDX_Check(dx, kPhoneCallId, m_bPhoneCall);
    DDX_CBIndex(dx, kLabelId, m_nLabel);
    DDX_CBIndex(dx, kShowAsId, m_nShowAs);
    DDX_CBIndex(dx, kWarningId, m_nWarning);
    DDX_Text(dx, kMemoId, m_strMemo);
    DDX_Check(dx, kAlarmId, m_bAlarm);
    DDX_Check(dx, kDoneId, m_bDone);
    DDX_Check(dx, kInSelectorId, m_bShowInSelector);
    DDX_Check(dx, kByEMailId, m_bEMailByAlarm);
}

BOOL CAppointmentDlg::OnInitDialog()
{
    SetHelpContext((GetHelpSiteAddress() + "/software/Calendar/calendar.html").c_str());
    CDialog::OnInitDialog();

    const UINT dateParts = CBCGPDateTimeCtrl::DTM_DROPCALENDAR | CBCGPDateTimeCtrl::DTM_DATE |
                           CBCGPDateTimeCtrl::DTM_SPIN | CBCGPDateTimeCtrl::DTM_CHECKED;
    const UINT timeParts = CBCGPDateTimeCtrl::DTM_TIME | CBCGPDateTimeCtrl::DTM_SPIN | CBCGPDateTimeCtrl::DTM_CHECKED;
    const UINT all = 0xFF;
    for (CBCGPDateTimeCtrl* date : {&m_StartDate, &m_EndDate, &m_WarningDate})
        date->SetState(dateParts, all);
    for (CBCGPDateTimeCtrl* time : {&m_StartTime, &m_EndTime, &m_WarningTime})
        time->SetState(timeParts, all);

    COleDateTime start = m_Appointment.GetStart();
    COleDateTime end = m_Appointment.GetFinish();
    if (m_pRule) {
        const COleDateTime day = Midnight(m_pRule->GetDateStart());
        start = day + m_pRule->GetTimeStart();
        end = day + m_pRule->GetTimeStart() + m_pRule->GetDuration();
    }
    m_StartDate.SetDate(start);
    m_StartTime.SetDate(start);
    m_EndDate.SetDate(end);
    m_EndTime.SetDate(end);
    m_Duration = end - start;

    m_WarningList.ResetContent();
    for (const std::string& text : WarningTexts())
        m_WarningList.AddString(text.c_str());

    m_Label.ResetContent();
    for (const ColorEntry& entry : Labels())
        m_Label.AddColor(entry.color, entry.text);
    const COLORREF background = m_Appointment.GetBackgroundColor();
    m_nLabel = background == BCGP_PLANNER_DEFAULT_COLOR ? 0 : m_Label.FindColor(background);
    m_ShowAs.ResetContent();
    for (const ColorEntry& entry : ShowAs())
        m_ShowAs.AddColor(entry.color, entry.text);
    const COLORREF duration = m_Appointment.GetDurationColor();
    m_nShowAs = duration == BCGP_PLANNER_DEFAULT_COLOR ? 0 : m_ShowAs.FindColor(duration);

    if (CTask* task = GetTask()) {
        m_strLocation = task->GetLocation();
        m_strMemo = task->GetMemo();
        m_bAlarm = task->GetAlarm();
        m_bDone = task->GetIsDone(CDate(m_Date));
        m_bShowInSelector = task->GetShowTaskInSelector();
        m_bEMailByAlarm = task->GetEMailByAlarm();
        if (task->HaveExec())
            m_pExec = std::make_unique<CCalExec>(task->GetExec());
        m_Warning = task->GetWarning();
    } else {
        m_LocationEdit.EnableWindow(FALSE);
        m_MemoEdit.EnableWindow(FALSE);
    }
    if (m_bReadOnly) {
        if (CWnd* save = GetDlgItem(IDOK))
            save->EnableWindow(FALSE);
        if (CWnd* remove = GetDlgItem(kDeleteId))
            remove->EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    SetWarningControls(m_Warning, false);
    if (!m_Appointment.IsRecurrence() || m_bAllDay)
        OnAllDay();
    return TRUE;
}

LRESULT CAppointmentDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // A new recurring appointment starts in the recurrence dialog.
    if (message == WM_SHOWWINDOW && wParam && m_bOpenRecurrence)
        PostMessage(WM_COMMAND, MAKEWPARAM(kRecurrenceId, BN_CLICKED), 0);
    return result;
}

BOOL CAppointmentDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kRecurrenceId: OnRecurrence(); return TRUE;
        case kAllDayId: OnAllDay(); return TRUE;
        case kDeleteId:
            Delete();
            return TRUE;
        case kExecId: OnProgram(); return TRUE;
        default: break;
        }
    }
    if (code == EN_CHANGE) {
        switch (id) {
        case kStartDateId:
        case kStartTimeId: OnStartChanged(); return TRUE;
        case kEndDateId:
        case kEndTimeId: OnEndChanged(); return TRUE;
        case kWarningDateId:
        case kWarningTimeId: OnWarningMoment(); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && id == kWarningId) {
        OnWarningChoice();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

COleDateTime CAppointmentDlg::Combine(const CBCGPDateTimeCtrl& date, const CBCGPDateTimeCtrl& time)
{
    const COleDateTime d = date.GetDate();
    const COleDateTime t = time.GetDate();
    if (!IsValid(d) || !IsValid(t)) {
        COleDateTime none;
        none.SetStatus(COleDateTime::invalid);
        return none;
    }
    return COleDateTime(d.GetYear(), d.GetMonth(), d.GetDay(), t.GetHour(), t.GetMinute(), 0);
}

COleDateTime CAppointmentDlg::CombinedStart() const
{
    const COleDateTime day = Midnight(m_StartDate.GetDate());
    if (m_bAllDay)
        return day;
    if (m_pRule)
        return day + m_pRule->GetTimeStart();
    return Combine(m_StartDate, m_StartTime);
}

COleDateTime CAppointmentDlg::CombinedEnd() const
{
    const COleDateTime day = Midnight(m_EndDate.GetDate());
    if (m_bAllDay)
        return day;
    if (m_pRule)
        return day + m_pRule->GetTimeStart() + m_pRule->GetDuration();
    return Combine(m_EndDate, m_EndTime);
}

void CAppointmentDlg::ShowTimeControls()
{
    for (CWnd* control : {static_cast<CWnd*>(&m_StartTime), static_cast<CWnd*>(&m_EndTime)}) {
        control->ShowWindow(m_bAllDay ? SW_HIDE : SW_SHOW);
        control->EnableWindow(!m_bAllDay);
    }
}

void CAppointmentDlg::OnAllDay()
{
    UpdateData(TRUE);
    ShowTimeControls();
    SetWarningControls(m_Warning, false);
}

void CAppointmentDlg::OnStartChanged()
{
    const COleDateTime end = Combine(m_StartDate, m_StartTime) + m_Duration;
    m_EndDate.SetDate(end);
    m_EndTime.SetDate(end);
    SetWarningControls(m_Warning, false);
}

void CAppointmentDlg::OnEndChanged()
{
    const COleDateTime start = Combine(m_StartDate, m_StartTime);
    const COleDateTime end = Combine(m_EndDate, m_EndTime);
    if (IsValid(end) && end < start + COleDateTimeSpan(0, 0, 0, 1)) {
        const COleDateTime moved = end - COleDateTimeSpan(0, 1, 0, 0);
        m_StartDate.SetDate(moved);
        m_StartTime.SetDate(moved);
    }
    m_Duration = Combine(m_EndDate, m_EndTime) - Combine(m_StartDate, m_StartTime);
}

void CAppointmentDlg::ShowWarningMoment()
{
    const bool custom = m_nWarning == kCustomWarning;
    for (CWnd* control : {static_cast<CWnd*>(&m_WarningDate), static_cast<CWnd*>(&m_WarningTime)}) {
        control->ShowWindow(custom ? SW_SHOW : SW_HIDE);
        control->EnableWindow(custom);
    }
}

void CAppointmentDlg::OnWarningChoice()
{
    UpdateData(TRUE);
    if (m_nWarning == kCustomWarning) {
        m_Warning = COleDateTimeSpan(0, 0, 15, 0);
        SetWarningControls(m_Warning, true);
        return;
    }
    const std::vector<COleDateTimeSpan>& spans = WarningSpans();
    m_Warning = m_nWarning >= 0 && m_nWarning < static_cast<int>(spans.size()) ? spans[m_nWarning]
                                                                               : COleDateTimeSpan(0.0);
    ShowWarningMoment();
}

void CAppointmentDlg::OnWarningMoment()
{
    UpdateData(TRUE);
    if (m_nWarning != kCustomWarning)
        return;
    const COleDateTime moment = Combine(m_WarningDate, m_WarningTime);
    m_Warning = CombinedStart() - moment;
    if (m_Warning.GetTotalSeconds() < 0) {
        m_Warning = COleDateTimeSpan(0.0);
        SetWarningControls(m_Warning, true);
    }
}

void CAppointmentDlg::SetWarningControls(COleDateTimeSpan span, bool forced)
{
    UpdateData(TRUE);
    const double seconds = std::round(span.GetTotalSeconds());
    span = COleDateTimeSpan(seconds / 86400.0);
    const std::vector<COleDateTimeSpan>& spans = WarningSpans();
    int choice = -1;
    if (!forced && seconds < 1) {
        choice = 0;
    } else if (!forced) {
        for (std::size_t i = 2; i < spans.size(); ++i)
            if (std::fabs(spans[i].GetTotalSeconds() - seconds) < 3) {
                choice = static_cast<int>(i);
                break;
            }
    }
    if (choice < 0) {
        choice = kCustomWarning;
        const COleDateTime moment = CombinedStart() - span;
        m_WarningDate.SetDate(moment);
        m_WarningTime.SetDate(moment);
    }
    m_nWarning = choice;
    ShowWarningMoment();
    UpdateData(FALSE);
}

void CAppointmentDlg::OnRecurrence()
{
    UpdateData(TRUE);
    const COleDateTime start = CombinedStart();
    const COleDateTime end = CombinedEnd();
    const bool bHadRule = m_pRule != nullptr;
    std::unique_ptr<CBCGPRecurrenceBaseRule> pEdit =
        bHadRule ? m_pRule->CreateCopy() : CBCGPRecurrenceBaseRule::CreateRule(BCGP_PLANNER_RULE_DAILY);
    pEdit->SetDateStart(Midnight(m_StartDate.GetDate()));
    if (IsValid(start) && IsValid(end))
        pEdit->SetTimeInterval(TimeOfDay(start), end - start);
    CRecurrenceDlg dialog(*pEdit, bHadRule, m_bSeriesHasExceptions, this);
    if (dialog.DoModal() == IDOK) {
        m_bSeriesHasExceptions = FALSE;
        const CBCGPRecurrenceBaseRule* pResult = dialog.GetRule();
        if (!pResult) {
            m_pRule.reset();
            if (m_bAllDay)
                OnAllDay();
        } else {
            m_pRule = pResult->CreateCopy();
            // The range start goes to the start date as well: Save takes
            // the rule's start from that control.
            const COleDateTime day = Midnight(m_pRule->GetDateStart());
            const COleDateTime first = day + m_pRule->GetTimeStart();
            const COleDateTime last = first + m_pRule->GetDuration();
            m_StartDate.SetDate(first);
            m_StartTime.SetDate(first);
            m_EndDate.SetDate(last);
            m_EndTime.SetDate(last);
            m_Duration = last - first;
            if (m_bAllDay) {
                m_bAllDay = 0;
                UpdateData(FALSE);
                OnAllDay();
            }
        }
    }
    SetWarningControls(m_Warning, false);
}

void CAppointmentDlg::OnProgram()
{
    UpdateData(TRUE);
    const std::string title = m_strSubject.empty() ? std::string("Untitled") : m_strSubject;
    CQBX* pQBX = m_pDoc && m_pDoc->GetCalendar() ? m_pDoc->GetCalendar()->GetQBX() : nullptr;
    CdExecTaskOptions dialog(pQBX, this, title, m_pExec ? *m_pExec : CCalExec());
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        m_pExec = std::make_unique<CCalExec>(dialog.GetExec());
        if (dialog.GetTaskText() != m_strSubject) {
            m_strSubject = dialog.GetTaskText();
            UpdateData(FALSE);
        }
    } else if (result == CdExecTaskOptions::kRemoveId) {
        m_strSubject = dialog.GetTaskText();
        m_pExec.reset();
        UpdateData(FALSE);
    }
}

void CAppointmentDlg::OnOK()
{
    UpdateData(TRUE);
    m_Appointment.SetAllDay(m_bAllDay != 0);
    const COleDateTime start = Combine(m_StartDate, m_StartTime);
    const COleDateTime end = Combine(m_EndDate, m_EndTime);
    if (IsValid(start) && IsValid(end) && end < start) {
        AfxMessageBox(kEndBeforeStart, MB_ICONEXCLAMATION);
        return;
    }
    m_Appointment.SetInterval(start, end);
    if (m_pRule) {
        m_pRule->SetDateStart(Midnight(start));
        m_pRule->SetTimeInterval(TimeOfDay(start), end - start);
    }
    m_Appointment.SetDescription(m_strSubject);
    COLORREF color = 0xFFFFFF;
    if (m_nLabel == 0)
        color = BCGP_PLANNER_DEFAULT_COLOR;
    else if (!m_Label.GetColor(m_nLabel, color))
        color = 0xFFFFFF;
    m_Appointment.SetBackgroundColor(color);
    color = 0xFFFFFF;
    if (m_nShowAs <= 0)
        color = BCGP_PLANNER_DEFAULT_COLOR;
    else if (!m_ShowAs.GetColor(m_nShowAs, color))
        color = 0xFFFFFF;
    m_Appointment.SetDurationColor(color);
    m_Appointment.RemoveAllImages();
    if (m_bPrivate)
        m_Appointment.AddImage(2);
    if (m_bMeeting)
        m_Appointment.AddImage(3);
    if (m_bPhoneCall)
        m_Appointment.AddImage(5);
    if (CTask* task = GetTask()) {
        if (task->GetLocation() != m_strLocation)
            task->SetLocation(m_strLocation);
        if (task->GetMemo() != m_strMemo)
            task->SetMemo(m_strMemo);
        task->SetAlarm(m_bAlarm != 0);
        task->SetIsDone(m_bDone != 0, CDate(m_Date));
        task->SetShowTaskInSelector(m_bShowInSelector != 0);
        task->SetEMailByAlarm(m_bEMailByAlarm != 0);
        if (m_pExec)
            task->SetExec(*m_pExec);
        else
            task->ClearExec();
        const std::vector<COleDateTimeSpan>& spans = WarningSpans();
        task->SetWarning(m_nWarning == kCustomWarning ? m_Warning
                         : m_nWarning >= 0 && m_nWarning < static_cast<int>(spans.size()) ? spans[m_nWarning]
                                                                                         : COleDateTimeSpan(0.0));
    }
    EndDialog(IDOK);
}
