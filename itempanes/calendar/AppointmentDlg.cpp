#include "itempanes/calendar/AppointmentDlg.h"

#include "itempanes/DialogTemplates.h"
#include "platform/ui/prompt.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

void RegisterAppointmentTemplate()
{
    static const bool registered = [] {
        DialogTemplate dialog = itempanes::ModalTemplate(332, 255, "Edit Appointment");
        dialog.fontFace = "MS Sans Serif";
        dialog.items.emplace_back("Button", "&Save and Close", IDOK, kChild | BS_DEFPUSHBUTTON, 4, 4, 64, 14);
        dialog.items.emplace_back("Button", "&Delete", CAppointmentDlg::kDeleteId, kChild, 72, 4, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild, 278, 236, 50, 14);
        itempanes::RegisterTemplate(CAppointmentDlg::kTemplateId, dialog);
        return true;
    }();
    (void)registered;
}

}  // namespace

CAppointmentDlg::CAppointmentDlg(CBCGCalendarDoc* pDoc, CBCGPAppointment& appointment, const COleDateTime& date,
                                 const CBCGPRecurrenceBaseRule* pRule, BOOL seriesHasExceptions,
                                 BOOL openRecurrence, BOOL readOnly, CBCGCalendarView* pView)
    : CDialog(kTemplateId, nullptr), m_pDoc(pDoc), m_Appointment(appointment), m_Date(date),
      m_pRule(pRule ? pRule->CreateCopy() : nullptr), m_bSeriesHasExceptions(seriesHasExceptions),
      m_bOpenRecurrence(openRecurrence), m_bReadOnly(readOnly), m_pView(pView)
{
    RegisterAppointmentTemplate();
}

void CAppointmentDlg::SetRecurrenceRule(const CBCGPRecurrenceBaseRule* pRule)
{
    m_pRule = pRule ? pRule->CreateCopy() : nullptr;
}

void CAppointmentDlg::Delete()
{
    m_bDeleted = TRUE;
    EndDialog(IDCANCEL);
}

BOOL CAppointmentDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_bReadOnly) {
        if (CWnd* save = GetDlgItem(IDOK))
            save->EnableWindow(FALSE);
        if (CWnd* remove = GetDlgItem(kDeleteId))
            remove->EnableWindow(FALSE);
    }
    return TRUE;
}

BOOL CAppointmentDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kDeleteId) {
        Delete();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
