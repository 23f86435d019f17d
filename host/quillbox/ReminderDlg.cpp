/*
 * Shows one reminder time in a text box and hands it back as read, cleared or unchanged. The due
 * time is stored on construction and written to the box on opening; after that m_due changes only
 * in OnOK, once the text has been accepted. Remove closes the dialog with a result of its own, so
 * the caller can tell it from OK.
 */
#include "host/quillbox/ReminderDlg.h"

#include "host/common/LocalTime.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <optional>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void RegisterTemplate()
{
    using D = CReminderDlg;
    widgetkit::RegisterModalTemplateOnce(D::kTemplateId, 240, 76, "Reminder", [](DialogTemplate& dialog) {
        dialog.items.emplace_back("Static", "", D::kItemId, kChild, 6, 6, 228, 16);
        dialog.items.emplace_back("Static", "&Due (YYYY-MM-DD HH:MM):", 0xFFFF, kChild, 6, 28, 100, 8);
        dialog.items.emplace_back("Edit", "", D::kTimeId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 110, 26,
                                  124, 12);
        dialog.items.emplace_back("Button", "&Remove", D::kRemoveId, kChild | WS_TABSTOP, 6, 58, 50, 14);
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 126, 58, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, 58, 50, 14);
    });
}

}  // namespace

CReminderDlg::CReminderDlg(std::string caption, const COleDateTime& due, CWnd* parent)
    : CDialog(kTemplateId, parent), m_sCaption(std::move(caption)), m_due(due)
{
    RegisterTemplate();
}

BOOL CReminderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kItemId, "Remind of \"" + m_sCaption + "\" at:");
    // A due time that is not valid leaves the box empty, which OnOK reads back as no reminder.
    if (m_due.GetStatus() == COleDateTime::valid)
        SetDlgItemText(kTimeId, qbxhost::LocalTimeText(m_due));
    return TRUE;
}

BOOL CReminderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != kRemoveId)
        return CDialog::OnCommand(wParam, lParam);
    // The time box is not read here, so a malformed text cannot hold up a removal.
    EndDialog(kRemoveId);
    return TRUE;
}

void CReminderDlg::OnOK()
{
    const std::string text = GetDlgItemText(kTimeId);
    if (text.empty()) {
        m_due.SetStatus(COleDateTime::null);
        EndDialog(IDOK);
        return;
    }
    std::string why;
    const std::optional<COleDateTime> due = qbxhost::ReadLocalTime(text, why);
    if (!due) {
        // The reason is joined on without a space, so it has to bring its own; m_due keeps its old
        // value.
        MessageStop("The reminder" + why + ".");
        return;
    }
    m_due = *due;
    EndDialog(IDOK);
}

}  // namespace quillbox
