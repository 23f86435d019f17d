/*
 * Asks whether opening or deleting a recurring appointment means one occurrence or the whole
 * series. The constructor registers both templates, and its open flag picks the template id and
 * later the wording. OnInitDialog puts the subject into the question and preselects the
 * occurrence, and OnOK turns the radio state into the number that GetResult returns. Cancel never
 * reaches OnOK, so the caller has to look at how the dialog ended before using the result.
 */
#include "itempanes/calendar/RecurrenceConfirmDlg.h"

#include "itempanes/DialogTemplates.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Both forms share this layout and differ only in caption and radio texts, so one set of control
// ids serves either. WS_GROUP on the first radio and again on OK bounds the pair within which the
// radio buttons exclude each other.
DialogTemplate ConfirmTemplate(const char* caption, const char* occurrence, const char* series)
{
    DialogTemplate dialog = itempanes::ModalTemplate(200, 90, caption);
    dialog.items.emplace_back("Static", "", 1050, kChild | SS_ICON, 7, 7, 20, 20);
    dialog.items.emplace_back("Static", "", CRecurrenceConfirmDlg::kTextId, kChild, 34, 7, 159, 30);
    dialog.items.emplace_back("Button", occurrence, CRecurrenceConfirmDlg::kOccurrenceId,
                              kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 34, 40, 159, 10);
    dialog.items.emplace_back("Button", series, CRecurrenceConfirmDlg::kSeriesId, kChild | BS_AUTORADIOBUTTON, 34,
                              52, 159, 10);
    dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 89, 70, 50, 14);
    dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 143, 70, 50, 14);
    return dialog;
}

void RegisterConfirmTemplates()
{
    // The function-local static makes the lambda run on the first call only, however many dialogs
    // are constructed.
    static const bool registered = [] {
        itempanes::RegisterTemplate(CRecurrenceConfirmDlg::kOpenTemplateId,
                                    ConfirmTemplate("Open Recurring Item", "Open this &occurrence.", "Open the &series."));
        itempanes::RegisterTemplate(CRecurrenceConfirmDlg::kDeleteTemplateId,
                                    ConfirmTemplate("Confirm Delete", "Delete this &occurrence.", "Delete the &series."));
        return true;
    }();
    (void)registered;
}

}  // namespace

CRecurrenceConfirmDlg::CRecurrenceConfirmDlg(const std::string& subject, bool open, CWnd* parent)
    : CDialog(open ? kOpenTemplateId : kDeleteTemplateId, parent), m_strSubject(subject), m_bOpen(open)
{
    RegisterConfirmTemplates();
}

BOOL CRecurrenceConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The subject goes in as it stands, never as a format of its own.
    const std::string text =
        m_bOpen ? "\"" + m_strSubject + "\" is a recurring appointment. Do you want to open only this occurrence or "
                                        "the series?"
                : "Do you want to delete all occurrences of the recurring appointment \"" + m_strSubject +
                      "\", or just this one?";
    if (CWnd* label = GetDlgItem(kTextId))
        label->SetWindowText(text.c_str());
    SetRadio(true);
    return TRUE;
}

void CRecurrenceConfirmDlg::OnOK()
{
    // The radio is read before the base call, which ends the dialog. A missing button counts as
    // the series, 0.
    auto* pOccurrence = dynamic_cast<CButton*>(GetDlgItem(kOccurrenceId));
    m_nResult = pOccurrence && pOccurrence->GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

void CRecurrenceConfirmDlg::SetRadio(bool occurrence)
{
    if (auto* p = dynamic_cast<CButton*>(GetDlgItem(kOccurrenceId)))
        p->SetCheck(occurrence ? BST_CHECKED : BST_UNCHECKED);
    if (auto* p = dynamic_cast<CButton*>(GetDlgItem(kSeriesId)))
        p->SetCheck(occurrence ? BST_UNCHECKED : BST_CHECKED);
}
